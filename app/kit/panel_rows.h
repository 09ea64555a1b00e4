#pragma once

// Small building blocks of the panel systems' (EarthLink and SAS4) plan lists.

#include <QAbstractButton>
#include <QColor>

namespace orvex {

class InkRipple;
class ValueAnimation;

// The header row that opens and closes the list of other plans: "Other plans", their count as a
// pill, and an arrow that turns to point up while the list is open.
class PlanPicker final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PlanPicker(QWidget* parent = nullptr);

    void setCount(int count);
    // The arrow turns only when this changes; a click itself only runs the action.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    int count() const { return m_count; }
    // The arrow's turn, 0 (down) to 0.5 (up).
    qreal turn() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_count = 0;
    bool m_expanded = false;
    ValueAnimation* m_turn;
    InkRipple* m_ink;
};

// A plan's tier dot: a filled circle in the plan's colour.
class PlanTierDot final : public QWidget
{
public:
    explicit PlanTierDot(const QColor& color, int size = 10, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace orvex
