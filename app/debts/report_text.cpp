/*
 * Turns raw strings into text the PDF reports can lay out, and builds their labels and file names.
 * Text is first normalised and then split: the splitter classes every code point as Arabic, Latin
 * or neutral and cuts where the script changes, handing the neutrals in between to one side. The
 * formatters put numbers together by hand from plain digits, apart from the grouping of amounts.
 * The functions keep no state, so the one order to respect is normalising before splitting.
 */
#include "app/debts/report_text.h"

#include "app/debts/inventory.h"
#include "app/subscribers/subscriber_list.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isArabicMark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

// Pads but never cuts: 7 gives "07", 14 stays "14" and 123 would stay "123".
QString twoDigitText(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString normalizeReportText(const QString& text)
{
    // Marks, dashes and the three letters are all in the basic plane: a pass over the UTF-16 units
    // leaves surrogate pairs as they stand.
    const auto widens = [](QChar c) { return c == QChar(0x0631) || c == QChar(0x0632) || c == QChar(0x0648); };
    const auto changes = [&](qsizetype i) {
        const char16_t c = text.at(i).unicode();
        return isArabicMark(c) || c == 0x2013 || c == 0x2014 || c == 0x2022
            || (c == u' ' && i > 0 && widens(text.at(i - 1)));
    };
    qsizetype first = 0;
    // Finds the first unit that needs work, so that text without any is returned as it came, with
    // no new string built.
    while (first < text.size() && !changes(first))
        ++first;
    if (first == text.size())
        return text;
    QString out;
    out.reserve(text.size() + 4);
    out.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isArabicMark(c.unicode()))
            continue;
        if (c.unicode() == 0x2013 || c.unicode() == 0x2014 || c.unicode() == 0x2022) {
            // Not to be run twice on a text: the first space after reh, zain or waw is doubled on
            // each pass, so a second pass would leave three.
            out.append(u'-');
        } else if (c == u' ' && !out.isEmpty() && widens(out.back())) {
            // After the marks are gone, so that a marked letter before a space counts too.
            out.append(u"  "_s);
        } else {
            out.append(c);
        }
    }
    return out;
}

ReportScript reportScriptOf(char32_t c)
{
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return ReportScript::arabic;
    // European digits count as Latin, so a number inside Arabic text becomes a left-to-right run
    // of its own, while Arabic-Indic digits fall in the Arabic range above.
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || (c >= 0x00C0 && c <= 0x024F))
        return ReportScript::latin;
    return ReportScript::neutral;
}

QList<ReportTextRun> splitReportRuns(
    const QString& text, Qt::LayoutDirection document, std::optional<Qt::LayoutDirection> direction)
{
    if (direction)
        return {{text, direction}};
    const QList<uint> codePoints = text.toUcs4();
    bool hasArabic = false;
    bool hasLatin = false;
    for (const uint c : codePoints) {
        const ReportScript script = reportScriptOf(c);
        hasArabic = hasArabic || script == ReportScript::arabic;
        hasLatin = hasLatin || script == ReportScript::latin;
    }
    // Digits and punctuation decide nothing here beyond their script: Arabic alone, neutrals alone
    // and an empty text all give one piece without a direction.
    if (!hasLatin)
        return {{text, std::nullopt}};
    if (!hasArabic)
        return {{text, Qt::LeftToRight}};

    const auto isOpening = [](uint c) { return c == u'(' || c == u'[' || c == u'{'; };
    const auto isClosing = [](uint c) { return c == u')' || c == u']' || c == u'}'; };
    const auto directionOf
        = [](ReportScript script) { return script == ReportScript::latin ? Qt::LeftToRight : Qt::RightToLeft; };
    QList<ReportTextRun> runs;
    // The range is half open and counts code points, not UTF-16 units. A piece that is blank after
    // trimming is dropped.
    const auto closeRun = [&](qsizetype from, qsizetype to, ReportScript kind) {
        const QString piece
            = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData() + from), to - from).trimmed();
        if (!piece.isEmpty())
            runs.append({piece, directionOf(kind)});
    };
    qsizetype runStart = 0;
    qsizetype lastStrong = -1;
    ReportScript current = ReportScript::neutral;
    int open = 0; // brackets opened in the current run and not yet closed
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const uint c = codePoints[i];
        const ReportScript kind = reportScriptOf(c);
        if (kind == ReportScript::neutral)
            continue;
        if (current != ReportScript::neutral && kind != current) {
            // The neutrals between the two runs read in the document's direction: they go with the
            // run that has it. A bracket stays with its pair.
            qsizetype split = lastStrong + 1;
            int unclosed = open;
            // Moves the cut past the brackets that close the old run: in "(abc) " before an Arabic
            // letter, one bracket is open after "c", so the cut falls behind ")".
            for (qsizetype k = lastStrong + 1; k < i && unclosed > 0; ++k)
                if (isClosing(codePoints[k])) {
                    --unclosed;
                    split = k + 1;
                }
            // With two directions only, a new run against the document means that the old one
            // follows it and takes the neutrals up to the first opening bracket. In a
            // left-to-right document "Special: " before Arabic is cut at 9, not at 7, and gives
            // "Special:".
            if (directionOf(kind) != document) {
                qsizetype opener = split;
                while (opener < i && !isOpening(codePoints[opener]))
                    ++opener;
                split = opener;
            }
            closeRun(runStart, split, current);
            runStart = split;
            open = 0;
            // Brackets after the cut belong to the new run, so its count starts from them.
            for (qsizetype k = split; k < i; ++k)
                open += isOpening(codePoints[k]) ? 1 : isClosing(codePoints[k]) ? -1 : 0;
        } else {
            for (qsizetype k = lastStrong + 1; k < i; ++k)
                open += isOpening(codePoints[k]) ? 1 : isClosing(codePoints[k]) ? -1 : 0;
        }
        // A closing bracket without an opener must not cancel one that is opened later.
        open = std::max(open, 0);
        current = kind;
        lastStrong = i;
    }
    // Neutrals at the end stay with the last run, as those at the start do with the first.
    closeRun(runStart, codePoints.size(), current);
    return runs;
}

QString formatMonthKeyLabel(const QString& key)
{
    const QStringList parts = key.split(u'-');
    if (parts.size() < 2)
        return key;
    bool ok = false;
    int month = parts[1].toInt(&ok);
    if (!ok)
        month = 0;
    // A month that is not a number has become 0 and fails here too, so "2025-xx" and "2025-13"
    // both come back whole.
    if (month < 1 || month > 12)
        return key;
    return twoDigitText(month) + u'/' + parts[0];
}

QString formatIqd(qint64 amount, bool arabic)
{
    return groupThousands(amount) + u' ' + (arabic ? u"د.ع"_s : u"IQD"_s);
}

QString formatReportDateTime(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::number(d.year()) + u'-' + twoDigitText(d.month()) + u'-' + twoDigitText(d.day()) + u"  "_s
        + twoDigitText(t.hour()) + u':' + twoDigitText(t.minute());
}

QString currentMonthKey(const QDate& today)
{
    return monthKeyOf(today);
}

std::optional<QString> inventoryReportFileName(const QString& monthKey)
{
    // The key goes into the name as it stands, so it has to pass this check first.
    if (!isMonthKey(monthKey))
        return std::nullopt;
    return u"inventory_"_s + monthKey + u".pdf"_s;
}

std::optional<QString> monthDebtsReportFileName(const QString& monthKey)
{
    if (!isMonthKey(monthKey))
        return std::nullopt;
    return u"debts_"_s + monthKey + u".pdf"_s;
}

QString allDebtsReportFileName(const QDate& day)
{
    // Padding keeps the names equally long and in date order, as in "debts_all_2025-03-05.pdf".
    return u"debts_all_"_s + QString::number(day.year()).rightJustified(4, u'0') + u'-' + twoDigitText(day.month())
        + u'-' + twoDigitText(day.day()) + u".pdf"_s;
}

} // namespace orvex
