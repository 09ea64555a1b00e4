/*
 * Keeps a vertical layout in step with successive passes, reusing a widget when its key, inputs
 * and alignment are unchanged. placeBlock() queues blocks in m_next while m_blocks still holds the
 * last pass; finish() then drops what was not taken over, swaps the lists and orders the layout.
 * Block i is expected at layout index i, so nothing else may stand ahead of the blocks.
 */
#include "app/sectors/ui/keyed_column.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvex::sectorui {

namespace {

void dropBlockWidget(QVBoxLayout* layout, QWidget* widget)
{
    layout->removeWidget(widget);
    // The tapped control may be inside: it goes once its click has returned.
    widget->hide();
    widget->deleteLater();
}

} // namespace

KeyedColumn::KeyedColumn(QVBoxLayout* layout) : m_layout(layout) { }

KeyedColumn::~KeyedColumn() = default;

void KeyedColumn::placeBlock(
    const QString& key, std::any inputs, Same same, const std::function<QWidget*()>& build, Qt::Alignment alignment)
{
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        Block& old = m_blocks[*it];
        // A null widget means this pass has already taken the block, so a repeated key builds a
        // second widget instead of placing one twice.
        if (old.widget && old.same == same && old.alignment == alignment && same(old.inputs, inputs)) {
            m_next.append(Block{key, std::move(inputs), same, old.widget, alignment});
            // Marks the widget as taken over; finish() drops the old blocks that still hold one.
            old.widget = nullptr;
            return;
        }
    }
    QWidget* widget = build();
    ++m_built;
    m_next.append(Block{key, std::move(inputs), same, widget, alignment});
}

void KeyedColumn::finish()
{
    for (const Block& old : std::as_const(m_blocks))
        if (old.widget)
            dropBlockWidget(m_layout, old.widget);
    m_blocks = std::move(m_next);
    m_next.clear();
    m_index.clear();
    for (int i = 0; i < m_blocks.size(); ++i) {
        const Block& b = m_blocks[i];
        m_index.insert(b.key, i);
        QLayoutItem* item = m_layout->itemAt(i);
        if (item && item->widget() == b.widget && item->alignment() == b.alignment)
            continue;
        m_layout->removeWidget(b.widget);
        m_layout->insertWidget(i, b.widget, 0, b.alignment);
    }
}

void KeyedColumn::clear()
{
    for (const Block& b : std::as_const(m_blocks))
        if (b.widget)
            dropBlockWidget(m_layout, b.widget);
    m_blocks.clear();
    m_index.clear();
    m_next.clear();
}

QWidget* KeyedColumn::widget(const QString& key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : m_blocks[*it].widget;
}

} // namespace orvex::sectorui
