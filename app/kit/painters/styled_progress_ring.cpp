/*
 * Draws the hero ring in layers and drives its motion. HeroRingPhase advances a phase on the
 * shared ticker and asks its owner to repaint only the region the widget's callback returns. On
 * each paint StyledProgressRing takes a HeroRingFrame, a snapshot of look, value, colour, theme
 * and phase, copies the ripple and the still layer from cached pictures, and draws just the liquid
 * and the overlays live. The frame's paint methods map their square to 132 units first, so their
 * numbers do not depend on the size drawn.
 */
#include "app/kit/painters/styled_progress_ring.h"

#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

constexpr QSizeF kSquare{HeroRingFrame::kSide, HeroRingFrame::kSide};

// Draws in the ring's own 132 units inside `square`.
void enterSquare(QPainter& p, const QRectF& square)
{
    // Moved before it is scaled, so the offset counts in the caller's units. The transform stays
    // on the painter, so callers save and restore around it.
    p.translate(square.topLeft());
    const qreal scale = square.width() / HeroRingFrame::kSide;
    p.scale(scale, scale);
}

void paintDiscBorder(QPainter& p, const QRectF& disc, const QColor& color)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, 0.35), 1));
    // The 1 wide pen straddles its path, so half a unit of inset keeps the whole stroke inside the
    // disc.
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The rectangles, in strips of 4, that cover the ring between radii `inner` and `outer` round `c`,
// inside `bounds`.
QRegion annulusRegion(const QPointF& c, qreal inner, qreal outer, const QRect& bounds)
{
    // Each strip must cover every ring pixel in its 4 rows, so the outer half-width is taken at
    // the row nearest the centre and the hole's at the farthest. With radii 30 and 50, a strip
    // from 18 to 14 above the centre has near 14 and far 18: out is 48 and in is 24, which gives
    // two rectangles from 24 to 48 on either side.
    QRegion band;
    for (qreal y = std::floor(c.y() - outer); y < c.y() + outer; y += 4) {
        const qreal top = y - c.y();
        const qreal bottom = top + 4;
        const qreal near = top <= 0 && bottom >= 0 ? 0 : std::min(std::abs(top), std::abs(bottom));
        const qreal far = std::max(std::abs(top), std::abs(bottom));
        // Keeps the root below from going negative.
        if (near >= outer)
            continue;
        const qreal out = std::sqrt(outer * outer - near * near);
        // A strip that reaches past the hole's top or bottom has a row with no gap, so it is
        // covered in one piece.
        const qreal in = far < inner ? std::sqrt(inner * inner - far * far) : 0;
        const int y0 = int(y);
        const auto strip = [&](qreal from, qreal to) {
            // QRect's second corner is inclusive: y0 + 3 makes 4 rows, and rounding outwards keeps
            // partly covered columns.
            band += QRect(QPoint(int(std::floor(from)), y0), QPoint(int(std::ceil(to)), y0 + 3));
        };
        if (in < 1) {
            strip(c.x() - out, c.x() + out);
        } else {
            strip(c.x() - out, c.x() - in);
            strip(c.x() + in, c.x() + out);
        }
    }
    return band & bounds;
}

// The painter applies the last transform first: the centre goes to the origin, is turned there and
// moved back. A quarter turn is 0.25.
void rotateAboutCentre(QPainter& p, qreal turns)
{
    const QPointF c(HeroRingFrame::kSide / 2, HeroRingFrame::kSide / 2);
    p.translate(c);
    p.rotate(360 * turns);
    p.translate(-c);
}

} // namespace

// ---- frame -----------------------------------------------------------------------------------

QRectF HeroRingFrame::discRect(const QRectF& square) const
{
    // The inset scales with the square: 13 on a side of 132 is 6.5 on a side of 66.
    const qreal inset = (style == u"gauge" ? 16 : 13) * square.width() / kSide;
    return square.adjusted(inset, inset, -inset, -inset);
}

// StyledProgressRing::paintEvent goes through the same layers in the same order from its pictures,
// so a change of order here belongs there too.
void HeroRingFrame::paintUnder(QPainter& p, const QRectF& square) const
{
    paintRipple(p, square);
    paintStill(p, square);
    paintLiquid(p, square);
}

// The opacity falls from 0.4 at phase 0 to nothing at 1, with 0.2 halfway.
void HeroRingFrame::paintRipple(QPainter& p, const QRectF& square) const
{
    if (style == u"pulse")
        paintRippleRing(p, square, phase, withAlpha(color, (1 - phase) * 0.4));
}

void HeroRingFrame::paintRippleRing(QPainter& p, const QRectF& square, qreal phase, const QColor& colour)
{
    // A ring that grows to 1.14 times the square while it fades.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    enterSquare(p, square);
    const QPointF c(kSide / 2, kSide / 2);
    p.translate(c);
    p.scale(1 + 0.14 * phase, 1 + 0.14 * phase);
    p.translate(-c);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(c, kSide / 2 - 1, kSide / 2 - 1);
    p.restore();
}

// Must not read the phase: the widget keeps this layer as a picture whose key leaves the phase
// out, so a moving part drawn here would stand still.
void HeroRingFrame::paintStill(QPainter& p, const QRectF& square) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    enterSquare(p, square);
    // Looks without a ring of their own, such as pulse, cockpit and orbital, fall through to the
    // classic ring.
    if (style == u"segments")
        SegmentsRingPainter{value, color, light}.paint(p, kSquare);
    else if (style == u"gauge")
        GaugeDialPainter{value, color, light}.paint(p, kSquare);
    else if (style == u"neon")
        NeonRingPainter{value, color, light}.paint(p, kSquare);
    else
        ClassicRingPainter{value, color, light, style == u"liquid" ? 5.0 : 8.0}.paint(p, kSquare);

    const QRectF disc = discRect(QRectF(QPointF(0, 0), kSquare));
    paintBoxShadows(p, disc, disc.width() / 2,
        {BoxShadow{withAlpha(Qt::black, light ? 0.06 : 0.4), QPointF(0, 2), 10, -2},
            BoxShadow{withAlpha(color, 0.16), QPointF(0, 0), 14, -6}});
    p.setPen(Qt::NoPen);
    p.setBrush(light ? QColor(Qt::white) : QColor(0x1B1E27));
    // Filled after the shadows, so that only what falls outside the disc remains visible.
    p.drawEllipse(disc);
    if (style != u"liquid")
        paintDiscBorder(p, disc, color);
    p.restore();
}

void HeroRingFrame::paintLiquid(QPainter& p, const QRectF& square) const
{
    if (style != u"liquid")
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    enterSquare(p, square);
    const QRectF disc = discRect(QRectF(QPointF(0, 0), kSquare));
    QPainterPath clip;
    clip.addEllipse(disc);
    // An inner save, so that the clip and the shift to the disc's corner are gone before the
    // border is drawn in the square's units.
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.translate(disc.topLeft());
    LiquidWavePainter{value, color, phase}.paint(p, disc.size());
    p.restore();
    // The border last, over the liquid's edge.
    paintDiscBorder(p, disc, color);
    p.restore();
}

void HeroRingFrame::paintOver(QPainter& p, const QRectF& square) const
{
    if (style != u"cockpit" && style != u"orbital" && style != u"neon")
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    enterSquare(p, square);
    if (style == u"cockpit") {
        CockpitBezelPainter{value, color, light}.paint(p, kSquare);
    } else {
        // The painter is turned rather than the shapes, so the two painters below need no phase.
        rotateAboutCentre(p, phase);
        if (style == u"orbital")
            OrbitalSatellitesPainter{color}.paint(p, kSquare);
        else
            NeonSparkPainter{color}.paint(p, kSquare);
    }
    p.restore();
}

// ---- phase -----------------------------------------------------------------------------------

HeroRingPhase::HeroRingPhase(QWidget* owner) : QObject(owner), m_owner(owner), m_activity(new AnimationActivity(owner))
{
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { updateTicking(); });
}

HeroRingPhase::~HeroRingPhase()
{
    // The ticker holds a callback to this object, so it has to be taken out before the object
    // goes.
    if (m_ticking)
        SharedTicker::instance().remove(this);
}

std::chrono::milliseconds HeroRingPhase::periodOf(const QString& rawStyle)
{
    using namespace std::chrono_literals;
    if (rawStyle == u"orbital")
        return 10000ms;
    if (rawStyle == u"neon")
        return 4000ms;
    if (rawStyle == u"liquid")
        return 2600ms;
    return 1400ms;
}

void HeroRingPhase::setStyle(const QString& rawStyle)
{
    if (rawStyle == m_style)
        return;
    m_style = rawStyle;
    m_period = periodOf(rawStyle); // the value stays: the motion goes on from where it is
    updateTicking();
}

void HeroRingPhase::step()
{
    // A step adds 40 ms over the period: 40 / 10000 is 0.004, or 250 steps a turn, for orbital.
    // fmod wraps the sum, so the phase stays below 1.
    const qreal period = m_period.count() > 0 ? qreal(m_period.count()) : 1000;
    m_value = std::fmod(m_value + qreal(SharedTicker::kPeriod.count()) / period, 1.0);
    if (m_owner) {
        if (m_dirty)
            m_owner->update(m_dirty());
        else
            m_owner->update();
    }
    emit changed(m_value);
}

void HeroRingPhase::updateTicking()
{
    // Both conditions must hold, and m_ticking keeps each add paired with one remove however often
    // this is called.
    const bool wanted = m_activity->isActive() && isAnimatedHeroStyle(m_style);
    if (wanted == m_ticking)
        return;
    m_ticking = wanted;
    if (wanted)
        SharedTicker::instance().add(this, [this] { step(); });
    else
        SharedTicker::instance().remove(this);
}

// ---- widget ----------------------------------------------------------------------------------

StyledProgressRing::StyledProgressRing(QWidget* parent)
    : QWidget(parent), m_style(u"classic"_s), m_color(appColors().accent), m_phase(new HeroRingPhase(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(HeroRingFrame::kSide + 2 * HeroRingFrame::kBleed);
    setFixedSize(side, side);
    m_phase->setStyle(m_style);
    m_phase->setDirtyRegion([this] {
        // Where the moving parts are now and where they were at the last step, to be cleared.
        const QRegion now = movingRegion(m_phase->value());
        const QRegion both = now + m_lastBand;
        // Asking for the region changes this state, so it is meant to run once per step. A second
        // call would lose the place still to be cleared.
        m_lastBand = now;
        return both;
    });
    repaintOnThemeChange(this);
    // The theme's colours are drawn into the still layer too.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_still = QPixmap();
        m_ripples.clear();
        // Has to go with the list: a default key has a pixel ratio of 0 and matches no real one,
        // so rippleLayer sizes the emptied list again before it indexes it.
        m_rippleKey = {};
    });
}

void StyledProgressRing::setStyle(const QString& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_phase->setStyle(style);
    // The gauge's disc is smaller than the others, so the content may have to move. It reads
    // m_style, which is therefore set first.
    placeCentre();
    update();
}

void StyledProgressRing::setValue(qreal value)
{
    // Not a number shows an empty ring.
    const qreal v = std::isnan(value) ? 0 : std::clamp<qreal>(value, 0, 1);
    if (v == m_value)
        return;
    m_value = v;
    update();
}

void StyledProgressRing::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

// Takes ownership and deletes the previous content; null just leaves the disc empty.
void StyledProgressRing::setCentre(QWidget* content)
{
    // Without this, setting the same widget again would delete it and then use it.
    if (m_centre == content)
        return;
    delete m_centre;
    m_centre = content;
    if (content) {
        content->setParent(this);
        // Qt hides a widget when its parent changes, so it is shown again.
        content->show();
    }
    placeCentre();
}

// The style is normalised here, while m_style keeps the text as it was set.
HeroRingFrame StyledProgressRing::frame() const
{
    return HeroRingFrame{normalizeHeroStyle(m_style), m_value, m_color, appColors().light, m_phase->value()};
}

QRectF StyledProgressRing::square() const
{
    return QRectF(HeroRingFrame::kBleed, HeroRingFrame::kBleed, HeroRingFrame::kSide, HeroRingFrame::kSide);
}

QSize StyledProgressRing::sizeHint() const
{
    const int side = int(HeroRingFrame::kSide + 2 * HeroRingFrame::kBleed);
    return {side, side};
}

void StyledProgressRing::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const HeroRingFrame f = frame();
    const QRectF sq = square();
    // Only the moving parts are drawn each frame: the ring and the disc with their blurred shadows
    // come from a picture drawn once for what they show.
    // Both come as pictures, copied rect by rect of what is repainted: the raster engine hands an
    // antialiased stroke, or a blit down many rows, to Qt's pooled threads, whose wake-ups cost more
    // than copying the band's short strips.
    const QRegion region = event->region();
    // The source rectangle is in the picture's own pixels: at a ratio of 2, a 30 by 4 strip at
    // (10, 20) is read as 60 by 8 at (20, 40).
    const auto blit = [&p, &region](const QPixmap& picture) {
        const qreal dpr = picture.devicePixelRatio();
        for (const QRect& r : region)
            p.drawPixmap(r, picture, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect());
    };
    if (f.style == u"pulse") {
        // The ripple fades as it grows: one picture per step of its growth, drawn at its opacity.
        p.save();
        // The picture already holds the 0.4, so this factor makes up the same fade as paintRipple.
        p.setOpacity(1 - f.phase);
        blit(rippleLayer(f));
        p.restore();
    }
    blit(stillLayer(f));
    f.paintLiquid(p, sq);
    f.paintOver(p, sq);
}

const QPixmap& StyledProgressRing::stillLayer(const HeroRingFrame& f)
{
    const qreal dpr = devicePixelRatioF();
    // Holds each input of paintStill and the picture's size. A new input has to join the key, or a
    // stale picture is shown.
    const StillKey key{f.style, f.value, f.color.rgba(), f.light, size(), dpr};
    if (!(key == m_stillKey) || m_still.isNull()) {
        m_still = QPixmap((QSizeF(size()) * dpr).toSize());
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter layer(&m_still);
        f.paintStill(layer, square());
        m_stillKey = key;
    }
    return m_still;
}

const QPixmap& StyledProgressRing::rippleLayer(const HeroRingFrame& f)
{
    const qreal dpr = devicePixelRatioF();
    // Look, value and theme get fixed entries because the ripple does not depend on them, so a new
    // value keeps its pictures.
    const StillKey key{QString(), 0, f.color.rgba(), false, size(), dpr};
    if (!(key == m_rippleKey)) {
        m_ripples.clear();
        // Steps run from 0 to 18, so there is one more picture than steps. They are drawn when
        // first needed.
        m_ripples.resize(kRippleSteps + 1);
        m_rippleKey = key;
    }
    // Steps of half a pixel of the ripple's radius.
    const int step = std::clamp(int(std::lround(f.phase * kRippleSteps)), 0, kRippleSteps);
    QPixmap& picture = m_ripples[step];
    if (picture.isNull()) {
        picture = QPixmap((QSizeF(size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter layer(&picture);
        // Only the growth comes from the step, so 9 of 18 draws the ripple at phase 0.5. The fade
        // is left to paintEvent.
        HeroRingFrame::paintRippleRing(layer, square(), qreal(step) / kRippleSteps, withAlpha(f.color, 0.4));
    }
    return picture;
}

QRegion StyledProgressRing::movingRegion(qreal phase) const
{
    HeroRingFrame f = frame();
    f.phase = phase;
    const QRectF disc = f.discRect(square());
    if (f.style == u"liquid") {
        // The waves rise 3.2 above their level; the disc's border is drawn again over them.
        const qreal level = disc.top() + disc.height() * (1 - f.value) - 5;
        // At value 0.5 the disc runs from 23 to 129, the level is 71 and the strip goes from there
        // to 130. The maximum keeps a full disc's strip from starting above the border.
        return QRectF(disc.left() - 1, std::max(disc.top() - 1, level), disc.width() + 2,
            disc.bottom() + 1 - std::max(disc.top() - 1, level))
            .toAlignedRect();
    }
    // The ripple, the satellites and the spark each run in a band round the disc (in the ring's
    // units: the ripple's width about its radius, the satellites from 62 out, the spark's glow
    // from 54 to 66): only that band is drawn again.
    const qreal scale = square().width() / HeroRingFrame::kSide;
    const QPointF c = disc.center();
    if (f.style == u"pulse") {
        // The middle of the stroke runs from 65 at phase 0 to 74.1 at 1, and 3 on each side takes
        // in its width and soft edge.
        const qreal radius = (HeroRingFrame::kSide / 2 - 1) * (1 + 0.14 * f.phase) * scale;
        return annulusRegion(c, radius - 3 * scale, radius + 3 * scale, rect());
    }
    if (f.style == u"orbital")
        return annulusRegion(c, 62 * scale, HeroRingFrame::kSide / 2 * scale + HeroRingFrame::kBleed, rect());
    if (f.style == u"neon")
        return annulusRegion(c, 53 * scale, 67 * scale, rect());
    return {};
}

void StyledProgressRing::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCentre();
}

void StyledProgressRing::placeCentre()
{
    if (!m_centre)
        return;
    const QRectF disc = frame().discRect(square());
    QSize size = m_centre->sizeHint().boundedTo(disc.size().toSize());
    // A widget without a size hint reports -1 by -1, which becomes an empty size here.
    size = size.expandedTo(QSize(0, 0));
    const QPointF topLeft = disc.center() - QPointF(size.width() / 2.0, size.height() / 2.0);
    m_centre->setGeometry(QRect(topLeft.toPoint(), size));
}

} // namespace orvex
