#include "app/subscribers/text_scan.h"

namespace orvex {

void countTextChars(TextCharCounts& counts, QStringView text)
{
    for (const QChar c : text)
        ++counts[c.unicode() % counts.size()];
}

// A character at a time by its simple mapping, which is the full one for every character of the
// basic plane but U+0130 (lowered to two); that one and surrogate pairs take the full way.
void appendLowered(QString& out, const QString& field)
{
    const char16_t* src = reinterpret_cast<const char16_t*>(field.utf16());
    const qsizetype n = field.size();
    const qsizetype at = out.size();
    out.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (c == 0x130 || QChar::isSurrogate(c)) {
            out.resize(at);
            out += field.toLower();
            return;
        } else {
            dst[i] = QChar::toLower(c);
        }
    }
}

TextQueryFinder::TextQueryFinder(const QString& q, const TextCharCounts& counts) : m_q(q)
{
    for (qsizetype i = 1; i < q.size(); ++i)
        if (counts[q[i].unicode() % counts.size()] < counts[q[m_anchor].unicode() % counts.size()])
            m_anchor = i;
}

qsizetype TextQueryFinder::find(QStringView text, qsizetype from) const
{
    const QChar anchor = m_q[m_anchor];
    const qsizetype last = text.size() - m_q.size();
    qsizetype scan = from + m_anchor;
    while (true) {
        const qsizetype at = text.indexOf(anchor, scan);
        if (at < 0 || at - m_anchor > last)
            return -1;
        if (m_q.size() == 1 || QStringView(text.data() + at - m_anchor, m_q.size()) == m_q)
            return at - m_anchor;
        scan = at + 1;
    }
}

void markRowsHolding(
    QStringView text, const QList<qsizetype>& starts, const TextQueryFinder& finder, std::vector<quint8>& hits)
{
    const qsizetype rows = starts.isEmpty() ? 0 : starts.size() - 1;
    hits.assign(size_t(rows), 0);
    qsizetype row = 0;
    qsizetype from = 0;
    while (row < rows) {
        const qsizetype at = finder.find(text, from);
        if (at < 0)
            break;
        // Hits come in order: the row cursor only moves forward.
        while (starts[row + 1] <= at)
            ++row;
        hits[size_t(row)] = 1;
        from = starts[row + 1];
    }
}

} // namespace orvex
