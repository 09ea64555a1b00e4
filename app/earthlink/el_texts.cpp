/*
 * Formats what EarthLink sends, namely amounts, dates and HTML, as display text, and holds the one
 * process-wide language that arOrEn chooses by. The money functions take their language as a
 * parameter and don't look at that shared setting. Amounts in any form end up in groupedWhole,
 * which rounds and groups them. Values that can't be read as an amount or a date become "—".
 */
#include "app/earthlink/el_texts.h"

#include "app/base/json_read.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace orvex {

namespace {
QString& uiLanguage()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    // Arabic applies until setEarthlinkUiLanguage is called.
    static QString code = QStringLiteral("ar");
    return code;
}

QString groupedWhole(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    const long double rounded = std::round(static_cast<long double>(amount));
    const bool negative = rounded < 0;
    // The sign is set aside so that it can't disturb the grouping from the right. -1234567.5
    // rounds to -1234568; commas go in at 4 and then 1, giving "1,234,568", and the minus is put
    // back. -0.4 rounds to a zero that is not below 0, so it prints "0".
    QString digits = QString::number(static_cast<qint64>(std::fabs(static_cast<double>(rounded))));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}
} // namespace

QString earthlinkUiLanguage()
{
    return uiLanguage();
}

void setEarthlinkUiLanguage(const QString& code)
{
    uiLanguage() = code;
}

QString arOrEn(const QString& arabic, const QString& english)
{
    return uiLanguage() == u"ar" ? arabic : english;
}

QString formatIqdForLang(const QString& lang, double amount)
{
    return groupedWhole(amount) + (lang == u"ar" ? QStringLiteral(" د.ع") : QStringLiteral(" IQD"));
}

QString formatIqdValue(const QString& lang, const JsonValue* value)
{
    const JsonValue* v = value;
    // Inside an object only a real number counts: {"value": "500"} gives "—", while the bare text
    // "500" is read further down.
    if (v && v->is_object()) {
        v = member(v->get_object(), "value");
        if (!v || !v->is_number())
            return QStringLiteral("—");
    }
    if (v && v->is_number())
        return formatIqdForLang(lang, realNumberOr(v));
    const QString text = textOf(v).trimmed();
    if (const std::optional<qint64> whole = parseDecimalInt(text))
        return formatIqdForLang(lang, double(*whole));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok && std::isfinite(d) ? formatIqdForLang(lang, d) : QStringLiteral("—");
}

QString formatElDate(const std::optional<QDateTime>& date, bool longForm)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(*date, longForm ? QStringLiteral("yyyy/MM/dd  h:mm AP") : QStringLiteral("yyyy/MM/dd"));
}

QString htmlToPlainText(const QString& html)
{
    using RE = QRegularExpression;
    static const RE scripts(
        QStringLiteral(R"(<(script|style)[^>]*>.*?</\1>)"), RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE breaks(QStringLiteral(R"(<br\s*/?>)"), RE::CaseInsensitiveOption);
    static const RE items(QStringLiteral(R"(<li[^>]*>)"), RE::CaseInsensitiveOption);
    static const RE blockEnds(QStringLiteral(R"(</(p|div|h[1-6]|li|ul|ol|tr|table)>)"), RE::CaseInsensitiveOption);
    static const RE tags(QStringLiteral(R"(<[^>]+>)"));
    static const RE numeric(QStringLiteral(R"(&#(\d+);)"));
    static const RE blankRuns(QStringLiteral("\n{3,}"));
    QString t = html;
    // The order matters. Scripts and styles go first with their content, which plain tag removal
    // would leave behind as text. Breaks, items and block ends become line breaks before the
    // remaining tags are dropped. Named entities are decoded after that, so an escaped "&lt;b&gt;"
    // survives as the visible text "<b>".
    t.remove(scripts);
    t.replace(breaks, QStringLiteral("\n"));
    t.replace(items, QStringLiteral("\n•  "));
    t.replace(blockEnds, QStringLiteral("\n"));
    t.remove(tags);
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    t.replace(QStringLiteral("&rsquo;"), QStringLiteral("’"));
    // A reference to no character (past U+10FFFF, or too long to read) stays as written.
    QString decoded;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = numeric.globalMatch(t); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the last reference and this one; `from` marks how far the input
        // has been used. "&#8217;" becomes "’", while surrogate codes, which are no characters by
        // themselves, stay as written.
        decoded += QStringView(t).mid(from, m.capturedStart() - from);
        bool ok = false;
        const uint code = m.captured(1).toUInt(&ok);
        if (ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t c = code;
            decoded += QString::fromUcs4(&c, 1);
        } else {
            decoded += m.captured(0);
        }
        from = m.capturedEnd();
    }
    decoded += QStringView(t).mid(from);
    // Trimming comes before the shortening, since lines holding only spaces would otherwise break
    // up a run of line breaks.
    QStringList lines = decoded.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    QString joined = lines.join(u'\n');
    joined.replace(blankRuns, QStringLiteral("\n\n"));
    return joined.trimmed();
}

} // namespace orvex
