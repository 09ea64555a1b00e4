#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// Texts and small formats of the PDF reports. Reports pass every text through here before it is
// laid out, so the PDF gets neither vowel marks nor dashes the fonts lack.

// Without Arabic vowel and Quranic marks, with a double space after reh, zain and waw (their
// joining leaves too little room otherwise) and plain hyphens for en and em dashes and bullets.
QString normalizeReportText(const QString& text);

enum class ReportScript { neutral, arabic, latin };
ReportScript reportScriptOf(char32_t codePoint);

// One piece of a report text with its own direction; none takes the document's direction.
struct ReportTextRun
{
    QString text;
    std::optional<Qt::LayoutDirection> direction;
    bool operator==(const ReportTextRun&) const = default;
};

// Splits a normalised text into the pieces that are laid out one after another in the `document`'s
// direction: one piece when it holds one script only (or a direction is given), else alternating
// Arabic (right to left) and Latin (left to right) runs, trimmed. The neutrals between two runs go
// with the one in the document's direction (the colon after "Special" in an English report), but a
// closing bracket stays with the run that opened it and an opening one goes with the run it opens.
QList<ReportTextRun> splitReportRuns(
    const QString& text, Qt::LayoutDirection document, std::optional<Qt::LayoutDirection> direction = {});

// "2025-03" gives "03/2025" (also "2025-3", "2025-03-15"); anything else as it stands.
QString formatMonthKeyLabel(const QString& key);
// Grouped amount with the currency: "25,000 IQD" ("25,000 د.ع" in Arabic).
QString formatIqd(qint64 amount, bool arabic);
// "2025-03-05  14:07".
QString formatReportDateTime(const QDateTime& time);

// The local year and month, "YYYY-MM".
QString currentMonthKey(const QDate& today = QDate::currentDate());

// File names of the three reports; none for a month key that is not "YYYY-MM" (`isMonthKey`), so
// that nothing a reply sends can reach a path.
std::optional<QString> inventoryReportFileName(const QString& monthKey);
std::optional<QString> monthDebtsReportFileName(const QString& monthKey);
QString allDebtsReportFileName(const QDate& day);

} // namespace orvex
