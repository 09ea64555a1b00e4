#pragma once

#include <QColor>
#include <QFont>
#include <QString>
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
    // A filled button at work: the spinner alone in the middle of `box`, or, with a text, a smaller
    // spinner before the text in reading order, the two centred together and the text elided to fit.
    static void paintBusyRow(QPainter& painter, const QRectF& box, qreal phase, const QString& text, const QFont& font,
        const QColor& color, Qt::LayoutDirection direction, qreal strokeWidth);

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
