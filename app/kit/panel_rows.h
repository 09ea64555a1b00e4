#pragma once

// Small building blocks of the panel systems' (EarthLink and SAS4) plan lists.

#include <QAbstractButton>
#include <QColor>

namespace orvex {

class ElidedLabel;
class IconLabel;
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

// One plan of a plan list: its tier dot, its name on at most two lines and, when selected, a check
// mark on a tinted row.
class PanelPlanChip final : public QAbstractButton
{
    Q_OBJECT
public:
    PanelPlanChip(const QString& name, const QColor& tierColor, bool selected, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    QString name() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_selected;
    PlanTierDot* m_dot;
    ElidedLabel* m_name;
    IconLabel* m_check = nullptr;
    InkRipple* m_ink;
};

} // namespace orvex
