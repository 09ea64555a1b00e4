#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace orvex {

// The built-in texts: every keyed text of the interface in Arabic and English, in table order.
struct AppTextTable
{
    QStringList keys;
    QHash<QString, QString> ar;
    QHash<QString, QString> en;
};

struct AppTextParseResult
{
    AppTextTable table;
    QStringList errors; // one line per malformed row; such rows are skipped
};

// Reads the table's tab-separated form: a header "key\ten\tar", then one key a line, with line
// breaks written as \n and backslashes as \\ inside a text.
AppTextParseResult parseAppTextTable(QStringView tsv);

// The table compiled into the application, read once on first use.
const AppTextTable& appTextTable();

// "ar" for any spelling of "ar", "en" for every other code, the empty one included.
QString normalizeLanguage(QStringView language);
// "light" for any spelling of "light", "dark" for everything else.
QString normalizeThemeMode(QStringView mode);

// The text of a key in a language, falling back to English, then Arabic, then the key itself, so
// a missing text shows up on screen without failing anything.
QString appText(QStringView language, const QString& key);
QString appText(QStringView language, const char* key);
// The same lookup in a given table.
QString lookupText(const AppTextTable& table, QStringView language, const QString& key);

// The process-wide language in effect for screens. The controller sets it from the signed-in
// user's language or the stored one; screens read it and follow `codeChanged`.
class LanguageScope final : public QObject
{
    Q_OBJECT
public:
    static LanguageScope& current();

    QString code() const;
    // Emits `codeChanged` only when the code really changes.
    void setCode(const QString& code);

signals:
    void codeChanged(const QString& code);

private:
    LanguageScope() = default;
    mutable QMutex m_mutex;
    QString m_code = QStringLiteral("ar");
};

// The language code in effect (as set, not normalised).
QString languageCodeOf();

// `appText` in the language in effect.
QString translate(const QString& key);
QString translate(const char* key);

// The Arabic text when the code is exactly "ar", else the English one.
QString pickByLanguage(QStringView language, const QString& arabic, const QString& english);
QString pickByLanguage(const QString& arabic, const QString& english);
// The other fallback: the English text only when the code is exactly "en", else the Arabic one.
QString englishOrArabic(QStringView language, const QString& arabic, const QString& english);
QString englishOrArabic(const QString& arabic, const QString& english);

// Right to left for every code that starts with "ar" (regional ones included).
Qt::LayoutDirection textDirectionOf(QStringView language);
Qt::LayoutDirection textDirectionOf();

// Keeps the ASCII digits of a text and turns Arabic-Indic and Extended Arabic-Indic digits into
// ASCII ones; drops everything else (signs, separators, blanks, letters).
QString toAsciiDigits(QStringView text);

// The digits of a text read as one integer: none without any digit or beyond 64 bits. Signs and
// separators are ignored, so "-5" reads 5 and "1,250,000" reads 1250000.
std::optional<qint64> parseIntText(QStringView text);

// `parseIntText` of a text field's current text.
template <class TextField> std::optional<qint64> intFromTextField(const TextField& field)
{
    return parseIntText(field.text());
}

} // namespace orvex
