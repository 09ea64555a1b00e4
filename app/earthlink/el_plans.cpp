/*
 * Sorts an account's plans into a main list and titled groups by reading their names, and picks a
 * colour for a plan name. Grouping first splits the plans with the name patterns, then orders the
 * main list, and uses that order to place the several-month plans. The rest converts prices: from
 * the backend's JSON into plan records, from a number into grouped digits with the currency, and
 * from typed text into a number.
 */
#include "app/earthlink/el_plans.h"

#include "app/base/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QRegularExpression& manasaPlanPattern()
{
    static const QRegularExpression re(u"manasa|منص"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& ta3leemPlanPattern()
{
    static const QRegularExpression re(u"ta3leem|ta'?leem|تعليم"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& monthsPlanPattern()
{
    static const QRegularExpression re(
        u"(\\d+)\\s*(months?|شهر|اشهر|أشهر)"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& planNumberPattern()
{
    // The number must open the name or follow a space: in "ta3leem 35,000" the 3 is passed over
    // and "35,000" is captured.
    static const QRegularExpression re(u"(?:^|\\s)(\\d[\\d,]*)"_s);
    return re;
}

const QRegularExpression& anyDigit()
{
    static const QRegularExpression re(u"\\d"_s);
    return re;
}

// The position is the rank itself: "plus" gives 1, and a name that is not listed gives 6, after
// all of these.
constexpr std::array<const char16_t*, 6> kTierWords{
    u"economy", u"plus", u"standard", u"turbo", u"more", u"business pro"};

QString pick(const QString& lang, const QString& arabic, const QString& english)
{
    return lang == u"ar"_s ? arabic : english;
}

// Code-unit order, as the names compare.
bool nameLess(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

QColor hex(const char* light, const char* dark, bool isDark)
{
    return QColor(QLatin1String(isDark ? dark : light));
}

} // namespace

bool isUnnumberedPlanName(const QString& name)
{
    // "Ta3leem" has a digit of its own, but the spelling "taleem" and the Arabic words have none,
    // so the patterns are tested as well.
    return !name.contains(anyDigit()) && !name.contains(manasaPlanPattern()) && !name.contains(ta3leemPlanPattern());
}

int planTierRank(const QString& name)
{
    const QString s = name.trimmed().toLower();
    for (int i = 0; i < int(kTierWords.size()); ++i)
        if (s == QStringView(kTierWords[size_t(i)]))
            return i;
    return int(kTierWords.size());
}

double planNumberOf(const QString& name)
{
    const QRegularExpressionMatch m = planNumberPattern().match(name);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    // The conversion rejects group commas, so "35,000" loses its comma first and gives 35000.
    const double value = m.captured(1).remove(u',').toDouble(&ok);
    return ok ? value : 0;
}

int planBaseIndex(const QString& name, const QStringList& bases)
{
    const QRegularExpressionMatch m = monthsPlanPattern().match(name);
    const QString prefix = (m.hasMatch() ? name.left(m.capturedStart()) : name).trimmed().toLower();
    // A name such as "3 months" leaves no prefix. Every string starts with an empty one, so
    // without this test the name would match the first base.
    if (prefix.isEmpty())
        return int(bases.size());
    // The comparison works both ways and the first match wins: "eco 6 months" finds the base
    // "economy", and so does "economy extra 6 months". The bases must come trimmed and
    // lower-cased, as the prefix is.
    for (int i = 0; i < bases.size(); ++i)
        if (bases[i].startsWith(prefix) || prefix.startsWith(bases[i]))
            return i;
    return int(bases.size());
}

ElGroupedPlans groupEarthlinkPlans(const QString& lang, const QList<ElAccountType>& plans)
{
    ElGroupedPlans out;
    QList<ElAccountType> manasa, ta3leem, months, other;
    for (const ElAccountType& plan : plans) {
        const QString& name = plan.accountName;
        // The order of the tests decides: "Manasa 3 months" fits two patterns and goes to the
        // manasa plans.
        if (isUnnumberedPlanName(name))
            out.main.append(plan);
        else if (name.contains(manasaPlanPattern()))
            manasa.append(plan);
        else if (name.contains(ta3leemPlanPattern()))
            ta3leem.append(plan);
        else if (name.contains(monthsPlanPattern()))
            months.append(plan);
        else
            other.append(plan);
    }
    // One known price is enough to order the main list by price; with none, the tier words decide.
    const bool pricesKnown
        = std::any_of(out.main.cbegin(), out.main.cend(), [](const ElAccountType& p) { return p.price > 0; });
    std::stable_sort(out.main.begin(), out.main.end(), [pricesKnown](const ElAccountType& a, const ElAccountType& b) {
        if (pricesKnown && a.price != b.price)
            return a.price < b.price;
        const int ra = planTierRank(a.accountName);
        const int rb = planTierRank(b.accountName);
        if (ra != rb)
            return ra < rb;
        return nameLess(a.accountName, b.accountName);
    });
    // Taken after the sort, so that the several-month plans follow the order of the main list.
    QStringList bases;
    for (const ElAccountType& plan : out.main)
        bases.append(plan.accountName.trimmed().toLower());

    // Compares numbers before names, because code-unit order would put "35,000" ahead of "5,000".
    const auto byNumber = [](const ElAccountType& a, const ElAccountType& b) {
        const double na = planNumberOf(a.accountName);
        const double nb = planNumberOf(b.accountName);
        if (na != nb)
            return na < nb;
        return nameLess(a.accountName, b.accountName);
    };
    std::stable_sort(manasa.begin(), manasa.end(), byNumber);
    std::stable_sort(ta3leem.begin(), ta3leem.end(), byNumber);
    std::stable_sort(months.begin(), months.end(), [&bases, &byNumber](const ElAccountType& a, const ElAccountType& b) {
        const int ia = planBaseIndex(a.accountName, bases);
        const int ib = planBaseIndex(b.accountName, bases);
        if (ia != ib)
            return ia < ib;
        return byNumber(a, b);
    });
    std::stable_sort(other.begin(), other.end(),
        [](const ElAccountType& a, const ElAccountType& b) { return nameLess(a.accountName, b.accountName); });

    const auto add = [&out](QString title, QList<ElAccountType> list) {
        if (!list.isEmpty())
            out.groups.append({std::move(title), std::move(list)});
    };
    add(pick(lang, u"المنصة"_s, u"AlManasa"_s), std::move(manasa));
    add(pick(lang, u"تعليم"_s, u"Ta3leem"_s), std::move(ta3leem));
    add(pick(lang, u"اشتراك لعدة أشهر"_s, u"Several months"_s), std::move(months));
    add(pick(lang, u"أخرى"_s, u"Other"_s), std::move(other));
    return out;
}

QColor planTierColor(const QString& name, bool dark, const QColor& accent)
{
    const QString s = name.trimmed().toLower();
    if (s.isEmpty())
        return hex("#52525B", "#A1A1AA", dark);
    // A prefix is enough here, unlike in planTierRank: "Turbo 2" gets the turbo colour but ranks
    // as unknown. These tests come before the two patterns, so a tier word at the start of a name
    // wins over them.
    if (s.startsWith(u"eco"_s))
        return hex("#F59E0B", "#FBBF24", dark);
    if (s.startsWith(u"plus"_s))
        return accent;
    if (s.startsWith(u"standard"_s))
        return QColor(u"#14B8A6"_s);
    if (s.startsWith(u"turbo"_s))
        return QColor(u"#FB7185"_s);
    if (s.startsWith(u"more"_s))
        return QColor(u"#06B6D4"_s);
    if (s.startsWith(u"business"_s))
        return hex("#22C55E", "#34D399", dark);
    if (s.contains(ta3leemPlanPattern()))
        return QColor(u"#F97316"_s);
    if (s.contains(manasaPlanPattern()))
        return QColor(u"#A78BFA"_s);
    // Derives the colour from the name alone, so it stays the same in every run and at every place
    // in a list: "vip" adds up to 335, which leaves 5. Remainders 0 and 3 take the accent.
    qint64 sum = 0;
    for (const QChar c : s)
        sum += c.unicode();
    switch (sum % 6) {
    case 1:
        return hex("#22C55E", "#34D399", dark);
    case 2:
        return hex("#F59E0B", "#FBBF24", dark);
    case 4:
        return QColor(u"#06B6D4"_s);
    case 5:
        return QColor(u"#FB7185"_s);
    default:
        return accent;
    }
}

QList<ElPlanPrice> planPricesFromData(const JsonObject& data)
{
    QList<ElPlanPrice> out;
    const JsonArray* list = arrayIfAny(data, "plans");
    // A missing list reads as no plans, not as a failure.
    if (!list)
        return out;
    for (const JsonValue& element : *list) {
        if (!element.is_object())
            continue;
        const JsonObject& row = element.get_object();
        ElPlanPrice plan;
        plan.plan = textOf(member(row, "plan"));
        const JsonValue* price = member(row, "price_iqd");
        plan.priceText = price && !price->is_null() ? textOf(price) : QString();
        plan.price = intFromNumberOrText(price);
        plan.priceNumber = realNumberOr(price, 0);
        plan.companyPrice = intFromNumberOrText(member(row, "company_price_iqd"));
        plan.edited = isJsonTrue(member(row, "edited"));
        out.append(std::move(plan));
    }
    return out;
}

QString planPriceText(const QString& lang, qint64 value)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    // Runs from right to left so that an inserted comma does not shift the places still to come:
    // 1250000 gets one at 4, then one at 1. Stopping before 0 keeps 125000 from starting with a
    // comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return (negative ? u"-"_s : QString()) + digits + u' ' + pick(lang, u"د.ع"_s, u"IQD"_s);
}

std::optional<qint64> typedPlanPrice(const QString& text)
{
    // Arabic-Indic digits read as theirs; the Arabic thousands separator counts as a comma.
    QString plain;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The distance from the block's zero is the digit: 0x0662 lies 2 above 0x0660 and becomes
        // "2".
        if (u >= 0x0660 && u <= 0x0669)
            plain.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            plain.append(QChar(u'0' + (u - 0x06F0)));
        else if (u != u',' && u != 0x066C)
            plain.append(c);
    }
    const std::optional<qint64> value = parseDecimalInt(plain);
    // Zero, a negative number and unreadable text all give nullopt. ElPlanPricesApi::savePlanPrice
    // takes nullopt as a reset, so a caller has to tell the two apart before saving.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace orvex
