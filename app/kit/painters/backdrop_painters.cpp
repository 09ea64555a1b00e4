/*
 * Paints decorative layers from a size and a few values, holding no state between calls.
 * Proportions mostly follow the width, so the circles stay round whatever the height. Each `paint`
 * wraps its changes in save and restore, while the shared glow helper leaves its pen and brush set
 * on the painter.
 */
#include "app/kit/painters/backdrop_painters.h"

#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/formatting.h"
#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace orvex {

using style::withAlpha;

void paintRadialGlow(QPainter& p, const QPointF& centre, const QColor& colour, qreal radius)
{
    if (radius <= 0)
        return;
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, colour);
    glow.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

qreal LogoRipplePainter::ringRadius(const QSizeF& size, int k) const
{
    // At least 230, so narrow screens still get wide ripples: a width of 400 gives 264, a width of
    // 300 gives 230 instead of 198.
    const qreal outer = std::max(0.66 * size.width(), 230.0);
    // The rings run a third of a cycle apart and wrap at 1: at `animation` 0.5 their phases are
    // 0.5, 0.83 and 0.17.
    const qreal phase = std::fmod(animation + k / 3.0, 1.0);
    return startRadius + phase * (outer - startRadius);
}

qreal LogoRipplePainter::ringOpacity(int k) const
{
    const qreal phase = std::fmod(animation + k / 3.0, 1.0);
    qreal e = std::clamp<qreal>(phase / 0.18, 0, 1);
    if (e > 0 && e < 1)
        e = easingCurve(Curve::easeOut).valueForProgress(e);
    // Zero at both ends of the cycle, which hides the jump from the outer radius back to the
    // start. Halfway, the light theme gives 0.34 * 0.25 = 0.085.
    return e * (light ? 0.34 : 0.48) * (1 - phase) * (1 - phase);
}

void LogoRipplePainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c(size.width() / 2, size.height() / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen pen(colour, 1.3);
    for (int k = 0; k < 3; ++k) {
        pen.setColor(withAlpha(colour, ringOpacity(k)));
        p.setPen(pen);
        const qreal r = ringRadius(size, k);
        p.drawEllipse(c, r, r);
    }
    p.restore();
}

void SignInBackgroundPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const bool light = AppPalette::light;
    const QColor top = light ? QColor(0xF6F7FA) : QColor(0x0A0B0F);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, h);
    wash.setColorAt(0, top);
    wash.setColorAt(0.52, withAlpha(light ? QColor(0xEDEFF3) : QColor(0x11131A), 0.92));
    wash.setColorAt(1, withAlpha(light ? QColor(0xE2E4EA) : QColor(0x181B23), 0.88));
    p.fillRect(QRectF(0, 0, w, h), wash);

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(light ? QColor(0x18181B) : QColor(0xEEF0F4), 0.024));
    // Starts one step in and stops before the far edge: a width of 90 has columns at 30 and 60.
    for (qreal x = 30; x < w; x += 30) {
        for (qreal y = 30; y < h; y += 30)
            p.drawEllipse(QPointF(x, y), 1.1, 1.1);
    }
    paintRadialGlow(p, QPointF(0.2 * w, 0.16 * h), withAlpha(accentColor(), 0.2), 0.95 * w);
    paintRadialGlow(
        p, QPointF(0.88 * w, 0.42 * h), withAlpha(light ? QColor(0x22C55E) : QColor(0x34D399), 0.11), 0.8 * w);
    // Above the middle the gradient keeps its first, fully transparent stop, so filling the whole
    // area changes only the lower half. It comes last in order to cover the dots and glows too.
    QLinearGradient fade(0, h / 2, 0, h);
    fade.setColorAt(0, withAlpha(top, 0));
    fade.setColorAt(1, withAlpha(top, 0.66));
    p.fillRect(QRectF(0, 0, w, h), fade);
    p.restore();
}

void DebtsHeaderPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, w, h), 24, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps any clip the painter already has. The rings overrun the card (the right
    // one reaches 1.18 of its width) and are cut at its rounded corners.
    p.setClipPath(card, Qt::IntersectClip);
    paintRadialGlow(p, QPointF(w / 2, 32), withAlpha(Qt::white, 0.1), 0.42 * w);
    // The glow left its gradient as the brush, which would otherwise fill the rings.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, 0.06), 1));
    p.drawEllipse(QPointF(0.12 * w, 0.15 * h), 0.32 * w, 0.32 * w);
    p.drawEllipse(QPointF(0.92 * w, 0.95 * h), 0.26 * w, 0.26 * w);
    p.restore();
}

} // namespace orvex
