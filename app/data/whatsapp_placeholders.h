#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace orvex {

// A placeholder of the WhatsApp texts and its Arabic alias.
struct PlaceholderAlias
{
    const char16_t* placeholder;
    const char16_t* alias;
};

// The fifteen placeholders in the order every conversion walks them.
const QList<PlaceholderAlias>& placeholderAliases();

// Every Arabic alias replaced by its placeholder: the form stored, compared, previewed and filled.
QString canonicalPlaceholders(const QString& text);
// For "ar" every placeholder replaced by its alias; any other language: the text unchanged.
QString localizedPlaceholders(const QString& text, const QString& language);
// What a chip shows and inserts: the alias in Arabic, else the placeholder.
QString placeholderToken(const QString& placeholder, const QString& language);

// The three texts of the message settings, in tab order.
enum class WhatsAppTemplateKind { reminder, partial, clear };

inline constexpr WhatsAppTemplateKind kWhatsAppTemplateKinds[]
    = {WhatsAppTemplateKind::reminder, WhatsAppTemplateKind::partial, WhatsAppTemplateKind::clear};

// The tab's text key.
const char* templateKindTextKey(WhatsAppTemplateKind kind);

// A chip of the message-settings editor: the placeholder and the text key of its description.
struct PlaceholderChip
{
    QString token;
    const char* labelKey;
};

// The chips a kind offers, in order.
QList<PlaceholderChip> placeholderChipsOf(WhatsAppTemplateKind kind);
// The chips of the campaign's reminder editor.
QStringList reminderPlaceholders();
// The activation alert's placeholders; the password only when the caller asks for it.
QStringList activationAlertPlaceholders(bool withPassword);

// An editor's text with its selection, as a field reports it (below 0: never focused).
struct TemplateEdit
{
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
};

// The token in place of the selection (at the end when the field never had the focus), with a
// collapsed cursor right after it.
TemplateEdit insertAtCursor(const TemplateEdit& edit, const QString& token);

// An alert text filled with the preview samples of the language; the date is `today` + 30 days.
QString fillAlertPreview(const QString& language, const QString& tmpl, const QDate& today);

// A preview runs right to left when the text holds a letter of the Arabic block.
bool previewIsRightToLeft(const QString& text);

} // namespace orvex
