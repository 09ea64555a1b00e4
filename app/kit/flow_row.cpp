/*
 * Arranges items in rows, starting a new row when the next item no longer fits, and reports the
 * height this takes. The same pass, place, serves both jobs: heightForWidth runs it without moving
 * anything and setGeometry runs it to position the items, so the measured and the applied rows
 * agree. The layout owns its items until takeAt hands them back.
 */
#include "app/kit/flow_row.h"

#include <QWidget>

#include <algorithm>

namespace orvex {

FlowRow::FlowRow(QWidget* parent, int spacing, bool centred) : QLayout(parent), m_gap(spacing), m_centred(centred)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowRow::minimumSize() const
{
    // As narrow as its widest item: the rest wraps.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowRow::place(const QRect& rect, bool apply) const
{
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int lineHeight = 0;
    int y = rect.y();
    const auto flush = [&] {
        if (line.isEmpty())
            return;
        if (apply) {
            int x = m_centred ? (rect.width() - lineWidth) / 2 : 0;
            for (QLayoutItem* item : line) {
                const QSize hint = item->sizeHint();
                const int w = std::min(hint.width(), rect.width());
                // QRect::right() is the last pixel inside, so + 1 gives the edge from which x
                // counts back.
                const int left = rtl ? rect.right() + 1 - x - w : rect.x() + x;
                item->setGeometry(QRect(left, y + (lineHeight - hint.height()) / 2, w, hint.height()));
                x += w + m_gap;
            }
        }
        y += lineHeight + m_gap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // With width 100 and gap 6, items of 40 and 50 share a row (96); a further 30 would need
        // 132 and wraps.
        if (!line.isEmpty() && lineWidth + m_gap + hint.width() > rect.width())
            flush();
        lineWidth += (line.isEmpty() ? 0 : m_gap) + hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.append(item);
    }
    flush();
    // Each flush adds a gap below its row, so the last one comes off; without visible items that
    // would be negative, hence the floor of 0.
    return std::max(0, y - rect.y() - m_gap);
}

} // namespace orvex
