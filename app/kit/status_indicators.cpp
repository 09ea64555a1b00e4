/*
 * Small painted status marks: a coloured dot with a breathing glow, a badge that crossfades
 * between a live sign and the age of cached data, and three typing dots, with the free functions
 * that work out their colours, phases and age text. The dot and the badge join one shared ticker
 * only while they have something to animate; the typing dots run a looping animation of their own
 * while shown. Each tick moves a stored phase, then either hands new shadows to the dot's caster
 * or repaints part of the badge. A change of status or of animation activity goes through
 * updateTicking, which keeps the ticker membership in step. Both ticking widgets must leave the
 * ticker before they die, because their step captures the widget.
 */
#include "app/kit/status_indicators.h"

#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace orvex {

namespace {
constexpr qreal kStatusDotSize = 14;
// Change of the glow phase per tick: 0.025, so 40 ticks lead from one end to the other.
constexpr qreal kPulseStep = 40.0 / 1600.0;
// A list moving faster than this (logical pixels per millisecond) is flinging: glows wait.
constexpr qreal kFlingSpeed = 3.0;

QColor dotRingColor()
{
    return appColors().light ? QColor(0xF6F7FA) : QColor(0x0A0B0F);
}

QFont statusBadgeFont()
{
    return appFont(11, 800);
}

// Joins or leaves the shared tick as `want` says; `ticking` remembers which, so a repeat is free.
void followTicker(QObject* owner, bool& ticking, bool want, SharedTicker::Step step)
{
    if (want == ticking)
        return;
    ticking = want;
    if (want)
        SharedTicker::instance().add(owner, std::move(step));
    else
        SharedTicker::instance().remove(owner);
}
} // namespace

// The divisions truncate, and hours are the largest unit: 59 gives "59s ago", 3599 gives "59m
// ago", 3600 gives "1h ago" and 172800 gives "48h ago".
QString formatAgeShort(const QString& language, qint64 seconds)
{
    const bool ar = language == u"ar";
    if (seconds < 60)
        return ar ? QStringLiteral("قبل %1 ث").arg(seconds) : QStringLiteral("%1s ago").arg(seconds);
    if (seconds / 60 < 60)
        return ar ? QStringLiteral("قبل %1 د").arg(seconds / 60) : QStringLiteral("%1m ago").arg(seconds / 60);
    return ar ? QStringLiteral("قبل %1 س").arg(seconds / 3600) : QStringLiteral("%1h ago").arg(seconds / 3600);
}

QString formatAgeShort(qint64 seconds)
{
    return formatAgeShort(languageCodeOf(), seconds);
}

// `unstable` matters only for "online"; a status that is neither "online" nor "offline" takes the
// accent colour.
QColor statusDotColor(const QString& status, bool unstable)
{
    const AppColors& c = appColors();
    if (status == u"online")
        return unstable ? c.amber : c.success;
    if (status == u"offline")
        return c.error;
    return c.accent;
}

// For "online" the eased pulse moves alpha from 0.45 to 0.75 and blur from 6 to 11 together. Other
// statuses ignore the pulse and get a fixed glow, which is why they need no ticks.
StatusDotGlow statusDotGlow(const QString& status, qreal pulse)
{
    if (status == u"online") {
        const qreal e = easingCurve(Curve::easeInOut).valueForProgress(std::clamp<qreal>(pulse, 0, 1));
        return {0.45 + 0.3 * e, 6 + 5 * e};
    }
    return {0.55, 5};
}

// The phase swings between 0 and 1 and turns at the ends. An overshoot is cut to the end value:
// rising from 0.99 gives 1.015, stored as 1, and the next call gives 0.975.
void stepStatusPulse(qreal& pulse, bool& rising)
{
    pulse += rising ? kPulseStep : -kPulseStep;
    if (pulse >= 1) {
        pulse = 1;
        rising = false;
    } else if (pulse <= 0) {
        pulse = 0;
        rising = true;
    }
}

// A triangle wave over one cycle, with each dot a third of a cycle apart: 0.25 at the ends of a
// dot's cycle, 1.0 in its middle. At t = 0, dot 0 has d = -0.5 and opacity 0.25, while dots 1 and
// 2 lie a sixth from the middle and both get 0.75.
qreal typingDotOpacity(qreal t, int index)
{
    const qreal d = std::fmod(t + index / 3.0, 1.0) - 0.5;
    return std::clamp((1 - 2 * std::abs(d)) * 0.75 + 0.25, 0.25, 1.0);
}

// ---------------------------------------------------------------------------------------------

StatusDot::StatusDot(const QString& status, bool unstable, QWidget* parent)
    : QWidget(parent), m_status(status), m_unstable(unstable)
{
    setFixedSize(14, 14);
    setAttribute(Qt::WA_TranslucentBackground);
    m_caster = new ShadowCaster(this);
    m_activity = new AnimationActivity(this);
    m_animationsEnabled = m_activity->isActive();
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) {
        m_animationsEnabled = active;
        updateTicking();
    });
    // Brings the glow back after a fling. Each fast scroll step restarts it, so it fires 150 ms
    // after the last fast one.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(150);
    connect(m_settle, &QTimer::timeout, this, [this] {
        m_deferGlow = false;
        refreshGlow();
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        refreshGlow();
        update();
    });
    refreshGlow();
    updateTicking();
}

StatusDot::~StatusDot()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
    // The ticker's step holds a bare `this`, so it must be gone before the object is.
    if (m_ticking)
        SharedTicker::instance().remove(this);
    delete m_caster;
}

void StatusDot::setStatus(const QString& status, bool unstable)
{
    if (status == m_status && unstable == m_unstable)
        return;
    m_status = status;
    m_unstable = unstable;
    // The phase returns to its faint end, so a dot that comes online again starts its glow from
    // there. A change of `unstable` alone keeps the beat.
    if (status != u"online") {
        m_pulse = 0;
        m_rising = true;
    }
    updateTicking();
    refreshGlow();
    update();
}

void StatusDot::updateTicking()
{
    followTicker(this, m_ticking, m_animationsEnabled && m_status == u"online", [this] { tick(); });
}

void StatusDot::tick()
{
    // The phase moves before the visibility test, so a dot scrolled back into view is still in
    // step with others that started with it.
    stepStatusPulse(m_pulse, m_rising);
    // A dot scrolled out of its list keeps its beat but leaves its glow alone: with hundreds of
    // devices the glow layers of the unseen dots were most of an idle tab's work.
    if (isVisible() && visibleRegion().isEmpty())
        return;
    refreshGlow();
}

// An empty list while a fling lasts takes the glow away altogether; the dot itself is still
// painted.
QList<BoxShadow> StatusDot::shadows() const
{
    if (m_deferGlow)
        return {};
    const StatusDotGlow glow = statusDotGlow(m_status, m_pulse);
    return {{style::withAlpha(statusDotColor(m_status, m_unstable), glow.alpha), QPointF(0, 0), glow.blur, 0}};
}

void StatusDot::refreshGlow()
{
    // A corner radius of half the dot's size makes the shadow's shape a circle.
    if (m_caster)
        m_caster->setShadows(shadows(), kStatusDotSize / 2);
}

bool StatusDot::event(QEvent* event)
{
    // ParentChange reports only a new direct parent. Looking again on Show also finds a scroll
    // area that came in higher up the chain.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchScrolling();
    return QWidget::event(event);
}

// Finds the nearest enclosing scroll area and follows its vertical bar. Finding the same area
// again changes nothing, so repeated shows don't add connections or reset the speed measurement.
void StatusDot::watchScrolling()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (area == m_scrollArea)
        return;
    QObject::disconnect(m_scrollConnection);
    m_scrollArea = area;
    if (!area)
        return;
    // The present value and a running clock are the baseline from which noteScroll measures its
    // first step.
    m_lastScrollValue = area->verticalScrollBar()->value();
    m_scrollClock.start();
    m_scrollConnection = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &StatusDot::noteScroll);
}

void StatusDot::noteScroll(int value)
{
    // At least 1 ms, since two changes within the same millisecond would otherwise divide by zero.
    const qint64 elapsed = std::max<qint64>(1, m_scrollClock.restart());
    const qreal speed = std::abs(value - m_lastScrollValue) / qreal(elapsed);
    m_lastScrollValue = value;
    // A step of 80 pixels in 16 ms is 5 per ms and drops the glow; 40 pixels in 16 ms is 2.5 and
    // does not. Slow steps leave a running timer alone, so the glow can return while the list
    // still creeps.
    if (speed > kFlingSpeed) {
        if (!m_deferGlow) {
            m_deferGlow = true;
            refreshGlow();
            update();
        }
        m_settle->start();
    }
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotRingColor());
    painter.drawEllipse(QRectF(0, 0, kStatusDotSize, kStatusDotSize));
    painter.setBrush(statusDotColor(m_status, m_unstable));
    // The inset of 2 leaves a ring of that width around a 10 pixel core.
    painter.drawEllipse(QRectF(2, 2, kStatusDotSize - 4, kStatusDotSize - 4));
}

// ---------------------------------------------------------------------------------------------

NanoLiveBadge::NanoLiveBadge(bool live, qint64 ageSeconds, QWidget* parent)
    : QWidget(parent),
      m_live(live),
      m_age(ageSeconds),
      m_fade(new ValueAnimation(this, live ? 1 : 0)),
      m_activity(new AnimationActivity(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { updateTicking(); });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] {
        updateTicking();
        update();
    });
    // The words change with the language, and the badge's width follows from them.
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] {
        updateGeometry();
        update();
    });
    repaintOnThemeChange(this);
    updateTicking();
}

NanoLiveBadge::~NanoLiveBadge()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
    if (m_ticking)
        SharedTicker::instance().remove(this);
}

void NanoLiveBadge::setLive(bool live, qint64 ageSeconds)
{
    const bool switched = live != m_live;
    m_live = live;
    m_age = ageSeconds;
    // Only a real switch starts the fade; a call that just brings a newer age leaves a running
    // fade undisturbed.
    if (switched)
        m_fade->animateTo(live ? 1 : 0, std::chrono::milliseconds(200));
    updateGeometry();
    update();
}

qreal NanoLiveBadge::liveShare() const
{
    return m_fade->value();
}

QString NanoLiveBadge::ageText() const
{
    return formatAgeShort(m_age);
}

// Room for the wider of the two states, so the badge keeps its width through the crossfade. The
// extra pixel covers the one geometry() adds to its text widths.
QSize NanoLiveBadge::sizeHint() const
{
    const QFontMetrics fm(statusBadgeFont());
    const int live = 7 + 5 + fm.horizontalAdvance(translate("nano_live"));
    const int cached = fm.horizontalAdvance(ageText()) + 6 + 11;
    return {std::max(live, cached) + 1, std::max(fm.height(), 12)};
}

NanoLiveBadge::Geometry NanoLiveBadge::geometry() const
{
    const QFontMetricsF fm(statusBadgeFont());
    const qreal h = height();
    // Each piece gets its logical x, mirrored for Arabic.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a badge 80 wide, the 7 wide dot at logical x 0 lands at 73 when mirrored.
    const auto place = [&](qreal x, qreal w, qreal y, qreal ph) { return QRectF(rtl ? width() - x - w : x, y, w, ph); };
    const qreal liveWidth = fm.horizontalAdvance(translate("nano_live")) + 1;
    const qreal ageWidth = fm.horizontalAdvance(ageText()) + 1;
    return {place(0, 7, (h - 7) / 2, 7), place(12, liveWidth, 0, h), place(0, ageWidth, 0, h),
        place(ageWidth + 5, 11, (h - 11) / 2, 11)};
}

// The extra pixel on each side takes in the antialiased edge, which a tighter repaint could leave
// stale.
QRect NanoLiveBadge::dotRect() const
{
    return geometry().dot.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect NanoLiveBadge::spinnerRect() const
{
    return geometry().spinner.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void NanoLiveBadge::updateTicking()
{
    followTicker(this, m_ticking, m_activity->isActive() && !reducedMotion(), [this] { tick(); });
}

// Moves just the halves that show: a settled badge repaints only its dot or only its spinner, and
// during the fade both move. Steps are the tick period over the cycle length, so the speed holds
// if the period changes.
void NanoLiveBadge::tick()
{
    const qreal share = m_fade->value();
    if (share > 0) {
        constexpr qreal step = qreal(SharedTicker::kPeriod.count()) / qreal(kPulseLeg.count());
        m_pulse += m_rising ? step : -step;
        if (m_pulse >= 1) {
            m_pulse = 1;
            m_rising = false;
        } else if (m_pulse <= 0) {
            m_pulse = 0;
            m_rising = true;
        }
        update(dotRect());
    }
    if (share < 1) {
        m_spin = std::fmod(m_spin + qreal(SharedTicker::kPeriod.count()) / qreal(kSpinCycle.count()), 1.0);
        update(spinnerRect());
    }
}

void NanoLiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(statusBadgeFont());
    const Geometry g = geometry();
    const qreal share = m_fade->value();
    if (share > 0) {
        const QColor green = appColors().success;
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        // With reduced motion no tick moves the pulse, so the dot is drawn steady instead of at
        // whatever opacity it stopped on.
        painter.setOpacity(share * (reducedMotion() ? 1.0 : dotOpacity()));
        painter.drawEllipse(g.dot);
        painter.setOpacity(share);
        painter.setPen(green);
        painter.drawText(g.liveText, Qt::AlignCenter, translate("nano_live"));
    }
    if (share < 1) {
        painter.setOpacity(1 - share);
        painter.setPen(appColors().secondaryText);
        painter.drawText(g.age, Qt::AlignCenter, ageText());
        CircularSpinner::paintSpinner(painter, g.spinner, m_spin, appColors().accent, 1.6);
    }
}

// ---------------------------------------------------------------------------------------------

TypingDots::TypingDots(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Three slots of 9, each a 6 wide dot with 1.5 on either side.
    setFixedSize(27, 9);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(900);
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this, [this] { update(); });
    repaintOnThemeChange(this);
}

void TypingDots::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TypingDots::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Running only between show and hide spares a hidden widget the endless updates; each show
    // starts the cycle from its beginning.
    m_cycle.start();
}

void TypingDots::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_cycle.stop();
}

void TypingDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An invalid colour stands for the theme's secondary text, looked up at each paint so that it
    // follows a theme change.
    const QColor color = m_color.isValid() ? m_color : appColors().secondaryText;
    const qreal t = m_cycle.currentValue().toReal();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int j = 0; j < 3; ++j) {
        const qreal x = 1.5 + 9 * j;
        painter.setOpacity(typingDotOpacity(t, j));
        painter.setBrush(color);
        // Left to right the dots start at 1.5, 10.5 and 19.5; mirrored, dot 0 moves to 27 - 1.5 -
        // 6 = 19.5, so the order of the wave turns round too.
        painter.drawEllipse(QRectF(rtl ? width() - x - 6 : x, 1.5, 6, 6));
    }
}

} // namespace orvex
