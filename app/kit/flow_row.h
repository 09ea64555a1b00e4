#pragma once

#include <QLayout>
#include <QList>

namespace orvex {

// Items in a row at their preferred widths that wraps onto further rows where the width ends,
// each row at the start side (mirrored for right to left) or centred. For chips that must never be
// cut in a narrow column.
class FlowRow final : public QLayout
{
public:
    explicit FlowRow(QWidget* parent = nullptr, int spacing = 6, bool centred = false);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    // Its width comes from the layout around it; the height from heightForWidth.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
    bool m_centred;
};

} // namespace orvex
