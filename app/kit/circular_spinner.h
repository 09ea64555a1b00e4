#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace orvex {

// An indeterminate circular progress indicator: a rotating arc that grows and shrinks. It only
// animates while shown.
class CircularSpinner final : public QWidget
{
    Q_OBJECT
public:
    explicit CircularSpinner(qreal diameter = 24, qreal strokeWidth = 2.4, QWidget* parent = nullptr);

    // Invalid colour: the accent of the palette.
    void setColor(const QColor& color);
    void setDiameter(qreal diameter);
    void setStrokeWidth(qreal width);
    QSize sizeHint() const override;

    // Paints one frame (phase 0..1 of the 1.4 s cycle) into `rect`; used by painted buttons too.
    static void paintSpinner(
        QPainter& painter, const QRectF& rect, qreal phase, const QColor& color, qreal strokeWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_cycle;
    QColor m_color;
    qreal m_diameter;
    qreal m_stroke;
};

} // namespace orvex
