/*
 * Loads a table of keyed English and Arabic texts on first use, answers lookups from it and holds
 * the language code in effect. translate takes that code from LanguageScope and goes through
 * appText to lookupText, which does the falling back between languages. The other helpers choose
 * between two given texts, give a layout direction or read numbers written in several digit sets.
 * The table stays constant once loaded, while the code is shared mutable state behind a mutex.
 */
#include "app/base/texts.h"

#include <QFile>
#include <QMutexLocker>
#include <QtDebug>

namespace orvex {

namespace {

const QString kTablePath = QStringLiteral(":/texts/app_texts.tsv");

QString unescapeText(QStringView field)
{
    if (!field.contains(u'\\'))
        return field.toString();
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash that ends the field or precedes any character but n or a backslash is kept
        // as written, so \t stays two characters.
        if (c == u'\\' && i + 1 < field.size()) {
            const QChar next = field[i + 1];
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (next == u'\\') {
                // Consuming both characters here makes \\n read as a backslash and the letter n,
                // not as a line break.
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

AppTextTable loadBuiltInTable()
{
    QFile file(kTablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("texts: built-in text table missing");
        // With an empty table every lookup falls through to the key itself.
        return {};
    }
    AppTextParseResult parsed = parseAppTextTable(QString::fromUtf8(file.readAll()));
    for (const QString& error : std::as_const(parsed.errors))
        qWarning().noquote() << "texts:" << error;
    return std::move(parsed.table);
}

bool isArabic(QStringView language)
{
    return language.trimmed().compare(u"ar", Qt::CaseInsensitive) == 0;
}

} // namespace

AppTextParseResult parseAppTextTable(QStringView tsv)
{
    AppTextParseResult result;
    const auto lines = tsv.split(u'\n');
    result.table.keys.reserve(lines.size());
    result.table.en.reserve(lines.size());
    result.table.ar.reserve(lines.size());
    bool header = true;
    int lineNumber = 0;
    for (QStringView line : lines) {
        ++lineNumber;
        // Lines ending in CRLF would otherwise fail the header comparison and leave a carriage
        // return in the Arabic text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (header) {
            header = false;
            if (line == u"key\ten\tar")
                continue;
            // No continue follows: a first line that is not the header is reported and then read
            // as an ordinary row.
            result.errors << QStringLiteral("line 1: header \"key<TAB>en<TAB>ar\" missing");
        }
        if (line.isEmpty())
            continue;
        const auto fields = line.split(u'\t');
        // Only the key must be filled; a row with empty texts still splits into three fields and
        // is accepted.
        if (fields.size() != 3 || fields[0].isEmpty()) {
            result.errors << QStringLiteral("line %1: expected key, English and Arabic").arg(lineNumber);
            continue;
        }
        const QString key = fields[0].toString();
        // The first row of a key wins. Checking the English hash is enough, because both languages
        // are filled together for each accepted row.
        if (result.table.en.contains(key)) {
            result.errors << QStringLiteral("line %1: duplicate key %2").arg(lineNumber).arg(key);
            continue;
        }
        result.table.keys << key;
        result.table.en.insert(key, unescapeText(fields[1]));
        result.table.ar.insert(key, unescapeText(fields[2]));
    }
    return result;
}

const AppTextTable& appTextTable()
{
    // Initialisation of a local static runs once even when several threads arrive together; later
    // calls return the same table.
    static const AppTextTable table = loadBuiltInTable();
    return table;
}

QString normalizeLanguage(QStringView language)
{
    return isArabic(language) ? QStringLiteral("ar") : QStringLiteral("en");
}

QString normalizeThemeMode(QStringView mode)
{
    return mode.trimmed().compare(u"light", Qt::CaseInsensitive) == 0 ? QStringLiteral("light")
                                                                      : QStringLiteral("dark");
}

QString appText(QStringView language, const QString& key)
{
    return lookupText(appTextTable(), language, key);
}

QString lookupText(const AppTextTable& table, QStringView language, const QString& key)
{
    const QHash<QString, QString>& first = isArabic(language) ? table.ar : table.en;
    // For Arabic the order is ar, en, ar, and for other codes en, en, ar; the repeated step only
    // costs a second miss. An entry that exists with an empty text counts as found and ends the
    // search.
    for (const auto* sub : {&first, &table.en, &table.ar}) {
        const auto it = sub->constFind(key);
        if (it != sub->constEnd())
            return it.value();
    }
    return key;
}

QString appText(QStringView language, const char* key)
{
    return appText(language, QString::fromLatin1(key));
}

LanguageScope& LanguageScope::current()
{
    static LanguageScope scope;
    return scope;
}

QString LanguageScope::code() const
{
    QMutexLocker lock(&m_mutex);
    return m_code;
}

void LanguageScope::setCode(const QString& code)
{
    {
        // The inner block releases the mutex before the signal goes out. QMutex is not recursive,
        // so a directly connected slot calling code() would deadlock if the lock were still held.
        QMutexLocker lock(&m_mutex);
        if (m_code == code)
            return;
        m_code = code;
    }
    emit codeChanged(code);
}

QString languageCodeOf()
{
    return LanguageScope::current().code();
}

QString translate(const QString& key)
{
    return appText(languageCodeOf(), key);
}

QString translate(const char* key)
{
    return appText(languageCodeOf(), QString::fromLatin1(key));
}

QString pickByLanguage(QStringView language, const QString& arabic, const QString& english)
{
    return language == u"ar" ? arabic : english;
}

QString pickByLanguage(const QString& arabic, const QString& english)
{
    return pickByLanguage(languageCodeOf(), arabic, english);
}

QString englishOrArabic(QStringView language, const QString& arabic, const QString& english)
{
    return language == u"en" ? english : arabic;
}

QString englishOrArabic(const QString& arabic, const QString& english)
{
    return englishOrArabic(languageCodeOf(), arabic, english);
}

Qt::LayoutDirection textDirectionOf(QStringView language)
{
    return language.startsWith(u"ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::LayoutDirection textDirectionOf()
{
    return textDirectionOf(languageCodeOf());
}

QString toAsciiDigits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Each digit set is ten consecutive code points starting at its zero, so the offset is the
        // digit's value: 0x0665 - 0x0660 = 5 gives '5'.
        if (u >= u'0' && u <= u'9')
            out += c;
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return out;
}

std::optional<qint64> parseIntText(QStringView text)
{
    const QString digits = toAsciiDigits(text);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    // Digits beyond 9223372036854775807 clear ok, which tells an overflow from a real 0.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace orvex
