#pragma once

// The search of the big subscriber lists: the rows' fields lowered into one text, and a finder that
// scans it for a query by its rarest character. The own system's list and the panel lists share it.

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace orvex {

// How often characters occur in a text (folded into buckets): a query is looked for by its rarest one.
using TextCharCounts = std::array<quint32, 4096>;

void countTextChars(TextCharCounts& counts, QStringView text);

// Appends `field` in lower case, as QString::toLower makes it, without a string of its own.
void appendLowered(QString& out, const QString& field);

// Where q (not empty) first starts in text at or after `from`, or -1. It looks for the query's
// rarest character with Qt's vectorised search and compares the whole query around it, so that
// a common first letter ("0" of a phone, the Arabic alef) does not stop the scan at every row.
class TextQueryFinder
{
public:
    TextQueryFinder(const QString& q, const TextCharCounts& counts);
    qsizetype find(QStringView text, qsizetype from) const;

private:
    QStringView m_q;
    qsizetype m_anchor = 0;
};

// Sets hits[row] to 1 for each row of `text` that holds the finder's query and to 0 for the others.
// Row `i` is text[starts[i], starts[i + 1]); each row ends with a mark no query holds, so a match
// never spans two rows. One scan of the whole text: for a query that many rows may hold.
void markRowsHolding(
    QStringView text, const QList<qsizetype>& starts, const TextQueryFinder& finder, std::vector<quint8>& hits);

} // namespace orvex
