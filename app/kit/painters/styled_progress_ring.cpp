#include "app/kit/painters/styled_progress_ring.h"

#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"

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
    p.translate(square.topLeft());
    const qreal scale = square.width() / HeroRingFrame::kSide;
    p.scale(scale, scale);
}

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
    const qreal inset = (style == u"gauge" ? 16 : 13) * square.width() / kSide;
    return square.adjusted(inset, inset, -inset, -inset);
}

void HeroRingFrame::paintUnder(QPainter& p, const QRectF& square) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    enterSquare(p, square);
    const QPointF c(kSide / 2, kSide / 2);

    if (style == u"pulse") {
        // A ring that grows to 1.14 times the square while it fades.
        p.save();
        p.translate(c);
        p.scale(1 + 0.14 * phase, 1 + 0.14 * phase);
        p.translate(-c);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(color, (1 - phase) * 0.4), 2));
        p.drawEllipse(c, kSide / 2 - 1, kSide / 2 - 1);
        p.restore();
    }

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
    p.drawEllipse(disc);
    if (style == u"liquid") {
        QPainterPath clip;
        clip.addEllipse(disc);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.translate(disc.topLeft());
        LiquidWavePainter{value, color, phase}.paint(p, disc.size());
        p.restore();
    }
    // The border last, over the liquid's edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, 0.35), 1));
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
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
    repaintOnThemeChange(this);
}

void StyledProgressRing::setStyle(const QString& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_phase->setStyle(style);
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

void StyledProgressRing::setCentre(QWidget* content)
{
    if (m_centre == content)
        return;
    delete m_centre;
    m_centre = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    placeCentre();
}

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

void StyledProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const HeroRingFrame f = frame();
    f.paintUnder(p, square());
    f.paintOver(p, square());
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
    size = size.expandedTo(QSize(0, 0));
    const QPointF topLeft = disc.center() - QPointF(size.width() / 2.0, size.height() / 2.0);
    m_centre->setGeometry(QRect(topLeft.toPoint(), size));
}

} // namespace orvex
