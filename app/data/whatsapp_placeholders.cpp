/*
 * Converts message texts between the brace placeholders and their Arabic aliases, and builds on
 * that the chips, the cursor insertion and the preview of the template editors. Both directions
 * walk the same table, so a pair added there works both ways. The preview first brings its text to
 * the canonical form, because its samples are keyed by that form only. Apart from the table, built
 * once on first use, nothing here keeps state.
 */
#include "app/data/whatsapp_placeholders.h"

#include "app/base/texts.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isArabicInterface(const QString& language)
{
    return normalizeLanguage(language) == u"ar";
}

// The placeholder is copied into a QString, but the key stays a bare pointer in the chip, so
// callers must pass string literals or other text that outlives the list.
QList<PlaceholderChip> chipsOf(std::initializer_list<std::pair<const char16_t*, const char*>> rows)
{
    QList<PlaceholderChip> chips;
    for (const auto& [placeholder, key] : rows)
        chips.append({QString::fromUtf16(placeholder), key});
    return chips;
}

} // namespace

const QList<PlaceholderAlias>& placeholderAliases()
{
    // The braces belong to each entry, so a short name cannot match inside a longer one: "{paid}"
    // is not found in "{paid_total}", and the order of the rows does not change the result.
    static const QList<PlaceholderAlias> table = {
        {u"{name}", u"{الاسم}"},
        {u"{username}", u"{اليوزر}"},
        {u"{password}", u"{كلمة المرور}"},
        {u"{profile}", u"{الباقة}"},
        {u"{price}", u"{السعر}"},
        {u"{expiration_date}", u"{تاريخ الانتهاء}"},
        {u"{expiration_time}", u"{وقت الانتهاء}"},
        {u"{months_count}", u"{عدد الأشهر}"},
        {u"{details}", u"{التفاصيل}"},
        {u"{total}", u"{المجموع}"},
        {u"{currency}", u"{العملة}"},
        {u"{paid_total}", u"{مجموع المدفوع}"},
        {u"{paid}", u"{المبلغ الواصل}"},
        {u"{remaining}", u"{المتبقي}"},
        {u"{date}", u"{التاريخ}"},
    };
    return table;
}

QString canonicalPlaceholders(const QString& text)
{
    // Works on a copy and leaves braces it does not know as they are. A text that is already
    // canonical comes back equal, so converting twice does no harm.
    QString out = text;
    for (const PlaceholderAlias& row : placeholderAliases())
        out.replace(QString::fromUtf16(row.alias), QString::fromUtf16(row.placeholder));
    return out;
}

QString localizedPlaceholders(const QString& text, const QString& language)
{
    // Only the Arabic interface gets aliases. This early return does not turn aliases already in
    // the text back into placeholders; canonicalPlaceholders does that.
    if (!isArabicInterface(language))
        return text;
    QString out = text;
    for (const PlaceholderAlias& row : placeholderAliases())
        out.replace(QString::fromUtf16(row.placeholder), QString::fromUtf16(row.alias));
    return out;
}

QString placeholderToken(const QString& placeholder, const QString& language)
{
    return localizedPlaceholders(placeholder, language);
}

const char* templateKindTextKey(WhatsAppTemplateKind kind)
{
    switch (kind) {
    case WhatsAppTemplateKind::reminder:
        return "reminder";
    case WhatsAppTemplateKind::partial:
        return "partial_receipt_tab";
    case WhatsAppTemplateKind::clear:
        return "clear";
    }
    // Reached only by a value outside the three enumerators, which then counts as a reminder.
    return "reminder";
}

QList<PlaceholderChip> placeholderChipsOf(WhatsAppTemplateKind kind)
{
    switch (kind) {
    case WhatsAppTemplateKind::reminder:
        return chipsOf({{u"{name}", "placeholder_name"}, {u"{username}", "placeholder_user"},
            {u"{months_count}", "placeholder_months_count"}, {u"{details}", "placeholder_details"},
            {u"{total}", "placeholder_total"}, {u"{currency}", "placeholder_currency"}});
    case WhatsAppTemplateKind::partial:
        return chipsOf(
            {{u"{name}", "placeholder_name"}, {u"{username}", "placeholder_user"}, {u"{paid}", "placeholder_paid"},
                {u"{remaining}", "placeholder_remaining"}, {u"{paid_total}", "placeholder_paid_total"},
                {u"{total}", "placeholder_total"}, {u"{details}", "placeholder_details"},
                {u"{date}", "placeholder_date"}, {u"{currency}", "placeholder_currency"}});
    case WhatsAppTemplateKind::clear:
        return chipsOf({{u"{name}", "placeholder_name"}, {u"{username}", "placeholder_user"}});
    }
    return {};
}

QStringList reminderPlaceholders()
{
    return {u"{name}"_s, u"{username}"_s, u"{months_count}"_s, u"{details}"_s, u"{total}"_s, u"{currency}"_s};
}

QStringList activationAlertPlaceholders(bool withPassword)
{
    QStringList list = {u"{name}"_s, u"{username}"_s};
    // Added at this point so that the password comes third, right after the user name: seven
    // entries with it, six without.
    if (withPassword)
        list.append(u"{password}"_s);
    list.append({u"{profile}"_s, u"{price}"_s, u"{expiration_date}"_s, u"{expiration_time}"_s});
    return list;
}

TemplateEdit insertAtCursor(const TemplateEdit& edit, const QString& token)
{
    const int length = int(edit.text.size());
    // Brings a reported position into the text: with a length of 5, -1 becomes 5, 9 becomes 5 and
    // 3 stays 3.
    const auto clamped = [length](int at) { return at < 0 ? length : std::min(at, length); };
    const int a = clamped(edit.selectionStart);
    const int b = clamped(edit.selectionEnd);
    // The two ends may arrive in either order, so they are sorted before cutting. In "Hi you" with
    // 3 and 6 selected, "{name}" gives "Hi {name}" and puts the cursor at 9.
    const int start = std::min(a, b);
    const int end = std::max(a, b);
    TemplateEdit out;
    out.text = edit.text.left(start) + token + edit.text.mid(end);
    out.selectionStart = out.selectionEnd = start + int(token.size());
    return out;
}

QString fillAlertPreview(const QString& language, const QString& tmpl, const QDate& today)
{
    const bool arabic = isArabicInterface(language);
    // Covers the same seven placeholders as activationAlertPlaceholders(true). Others, such as
    // "{total}", stay visible in the preview as typed.
    const std::pair<const char16_t*, QString> samples[] = {
        {u"{name}", arabic ? u"أحمد علي"_s : u"Ahmed Ali"_s},
        {u"{username}", u"ahmed.ali"_s},
        {u"{password}", u"••••••"_s},
        {u"{profile}", u"Plus"_s},
        {u"{price}", u"35,000"_s},
        {u"{expiration_date}", today.addDays(30).toString(u"yyyy/MM/dd"_s)},
        {u"{expiration_time}", arabic ? u"10:30 م"_s : u"10:30 PM"_s},
    };
    QString out = canonicalPlaceholders(tmpl);
    for (const auto& [placeholder, value] : samples)
        out.replace(QString::fromUtf16(placeholder), value);
    return out.trimmed();
}

bool previewIsRightToLeft(const QString& text)
{
    // A single hit decides, so a mostly Latin text with one Arabic name runs right to left. Digits
    // and punctuation of the block count too, and an empty text gives false.
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    }
    return false;
}

} // namespace orvex
