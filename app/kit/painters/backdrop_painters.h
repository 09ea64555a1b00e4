#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

// Decorative backgrounds: the ripples behind a panel's logo on its sign-in screen, the sign-in
// screen's backdrop and the glow of the debts home's header card.
namespace orvex {

// A circle round `centre` filled from `colour` at its middle to the same colour fully transparent at
// its edge.
void paintRadialGlow(QPainter& painter, const QPointF& centre, const QColor& colour, qreal radius);

// Three rings that grow from the logo outwards, each fading in over the first 18 % of its cycle and
// out quadratically; `animation` is the repeating 0..1 value of the sign-in screen.
struct LogoRipplePainter
{
    qreal animation = 0;
    bool light = true;
    QColor colour;
    qreal startRadius = 96;

    // The radius ring `k` (0..2) has at `animation`, and its opacity.
    qreal ringRadius(const QSizeF& size, int k) const;
    qreal ringOpacity(int k) const;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const LogoRipplePainter& old) const { return old.light != light || old.animation != animation; }
};

struct EarthlinkLogoRipplePainter : LogoRipplePainter
{
    EarthlinkLogoRipplePainter(qreal animation, bool light) : LogoRipplePainter{animation, light, QColor(0x1C93D1), 96}
    { }
};

struct Sas4LogoRipplePainter : LogoRipplePainter
{
    Sas4LogoRipplePainter(qreal animation, bool light) : LogoRipplePainter{animation, light, QColor(0xFF7A45), 62} { }
};

// The application sign-in screen's backdrop: a soft vertical gradient, a faint dot grid, an accent
// glow (red while offline, read at paint time) and a green one, fading toward the bottom.
struct SignInBackgroundPainter
{
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const SignInBackgroundPainter&) const { return false; }
};

// The white glow and two thin rings over the debts home's header card (corners of 24).
struct DebtsHeaderPainter
{
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const DebtsHeaderPainter&) const { return false; }
};

} // namespace orvex
