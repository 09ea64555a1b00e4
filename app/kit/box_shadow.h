#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QPainter;
class QPainterPath;

namespace orvex {

// One soft shadow under a rounded box: colour, offset, blur radius (the visual extent of the
// blur, as the design gives it) and spread (grows or shrinks the box before blurring).
struct BoxShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spread = 0;
    bool operator==(const BoxShadow&) const = default;
};

// Paints `shadows` for a rounded box at `box` (the box itself is not filled). Blurred masks are
// cached, so repainting an unchanged shadow costs one image draw.
void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const QList<BoxShadow>& shadows);

// Paints `path` blurred like a Gaussian of `sigma` logical pixels: stroked `width` wide with `cap`
// and round joins, or filled. The colour's alpha becomes the drawing's opacity. The blurred masks
// are cached by shape and colour, so a glow that keeps its shape costs one image draw.
void paintBlurredStroke(QPainter& painter, const QPainterPath& path, const QColor& color, qreal width, qreal sigma,
    Qt::PenCapStyle cap = Qt::RoundCap);
void paintBlurredFill(QPainter& painter, const QPainterPath& path, const QColor& color, qreal sigma);
// The same glow for a shape that changes every frame (a moving trail): not kept, since it never
// comes again.
void paintMovingBlurredStroke(QPainter& painter, const QPainterPath& path, const QColor& color, qreal width,
    qreal sigma, Qt::PenCapStyle cap = Qt::RoundCap);
// A disc of `radius` blurred like a Gaussian of `sigma`, centred on the nearest whole pixel: a small
// picture kept by size and colour, so a moving dot costs one image draw.
void paintBlurredDisc(QPainter& painter, const QPointF& centre, qreal radius, const QColor& color, qreal sigma);

// How far the shadows reach outside their box on each side.
QMarginsF shadowExtent(const QList<BoxShadow>& shadows);

// Draws a widget's shadows outside its bounds, the way a design's box shadow does, without
// changing the widget's layout size: a transparent sibling right under the widget in the parent's
// stacking order, following its geometry and visibility.
class ShadowCaster final : public QWidget
{
    Q_OBJECT
public:
    explicit ShadowCaster(QWidget* target);
    ~ShadowCaster() override;

    void setShadows(const QList<BoxShadow>& shadows, qreal radius);
    // Scale of the drawn box around its centre (press feedback of buttons).
    void setBoxScale(qreal scale);
    const QList<BoxShadow>& shadows() const { return m_shadows; }
    // What its drawing depends on, its place and its target's included.
    struct Look
    {
        QRect geometry;
        QRect target;
        qreal radius = 0;
        qreal scale = 1;
        bool opaqueBox = false;
        QList<BoxShadow> shadows;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    QList<BoxShadow> m_shadows;
    qreal m_radius = 0;
    qreal m_scale = 1;
};

} // namespace orvex
