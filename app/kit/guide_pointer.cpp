/*
 * Animates a comet that circles an origin widget, drops onto the first target, runs round its
 * outline and then flies from target to target. GuidePointer measures the widgets on every shared
 * tick and passes the rectangles with the elapsed seconds to GuidePointerModel::step(), which
 * moves the phase machine, trail, sparks and glows and then emits changed(). The widget answers by
 * asking GuidePointerPainter for the region touched and updating that plus the previous one;
 * paintEvent() then draws the model as it stands. dependenciesChanged() decides whether ticks run
 * at all, from reduced motion, activity and the start delay.
 */
#include "app/kit/guide_pointer.h"

#include "app/base/clock.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/easing.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace orvex {

namespace {

constexpr qreal kPi = std::numbers::pi;
// Distances here are in the container's logical pixels and times in seconds, except for the start
// delay.
constexpr qreal kTrailLength = 64;
constexpr qreal kBurstLife = 0.55;
constexpr std::chrono::milliseconds kStartDelay{1100};

qreal clamp01(qreal v)
{
    return std::clamp<qreal>(v, 0, 1);
}

qreal distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Undoes the sRGB transfer curve, which is a straight line near black and a power curve above it,
// because the Oklab matrices expect linear light.
qreal toLinear(qreal c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

qreal toGamma(qreal c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Lab
{
    qreal l, a, b;
};

// Goes from linear RGB to cone-like responses, takes their cube roots and turns them into
// lightness and two colour axes. White gives responses of 1, 1, 1 and so a lightness of about 1
// with both axes at about 0; every grey likewise has axes near 0.
Lab toOklab(const QColor& c)
{
    const qreal r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const qreal l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    const qreal m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    const qreal s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    const qreal l_ = std::cbrt(std::max<qreal>(0, l));
    const qreal m_ = std::cbrt(std::max<qreal>(0, m));
    const qreal s_ = std::cbrt(std::max<qreal>(0, s));
    return {0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
        1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
        0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_};
}

// The inverse of toOklab(): cubing undoes the cube roots. A mixture of two displayable colours can
// fall outside the RGB range, so each channel is clamped before the transfer curve is applied.
QColor fromOklab(const Lab& lab, qreal alpha)
{
    const qreal l_ = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const qreal m_ = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const qreal s_ = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    const qreal l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const qreal r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const qreal g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const qreal b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return QColor::fromRgbF(
        float(toGamma(clamp01(r))), float(toGamma(clamp01(g))), float(toGamma(clamp01(b))), float(clamp01(alpha)));
}

// A disc blurred like a Gaussian of `sigma`.
void blurredDisc(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour, qreal sigma)
{
    paintBlurredDisc(p, centre, radius, colour, sigma);
}

QPainterPath circlePath(const QPointF& centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedOutline(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// Mixes in Oklab so that the steps between two hues look even, while alpha is mixed linearly on
// its own. The factor is used as given: a value outside 0..1 extrapolates.
QColor lerpOklab(const QColor& a, const QColor& b, qreal t)
{
    const Lab x = toOklab(a);
    const Lab y = toOklab(b);
    const Lab mixed{x.l + (y.l - x.l) * t, x.a + (y.a - x.a) * t, x.b + (y.b - x.b) * t};
    return fromOklab(mixed, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// ---- model -----------------------------------------------------------------------------------

GuidePointerModel::GuidePointerModel(std::optional<quint32> seed, QObject* parent)
    : QObject(parent), m_random(seed ? *seed : QRandomGenerator::global()->generate())
{ }

// The next step() begins again with the circle. The fields of the single phases need no clearing,
// since each phase sets its own on entry. The signal lets a listener erase what was drawn before.
void GuidePointerModel::reset()
{
    m_phase = Phase::none;
    m_input.reset();
    m_head.reset();
    m_circleness = 0;
    m_trail.clear();
    m_sparks.clear();
    m_bursts.clear();
    m_highlight.clear();
    m_outlines.clear();
    m_orbitIndex = 0;
    emit changed();
}

// An index whose outline has not been built yet gives an empty path, because only outlineOf()
// fills the cache.
QPainterPath GuidePointerModel::outline(int index) const
{
    return m_outlines.value(index).path;
}

// Builds the outline on first use and again when the target's rectangle has moved or changed size,
// so the orbit follows layout changes. It needs m_input set and an index within its targets. The
// reference points into the cache, so use it before an entry is replaced or the cache is cleared.
const GuidePointerModel::Outline& GuidePointerModel::outlineOf(int index)
{
    const QRectF rect = m_input->targets[index].second;
    auto it = m_outlines.find(index);
    if (it == m_outlines.end() || it->rect != rect) {
        Outline o;
        o.rect = rect;
        o.path = roundedOutline(rect, m_input->cornerRadius);
        // The lower bound keeps an empty rectangle from giving fmod a divisor of 0, which would
        // turn the position into NaN.
        o.length = std::max<qreal>(1e-6, o.path.length());
        it = m_outlines.insert(index, o);
    }
    return *it;
}

// Accepts any distance, also negative or several laps long: on an outline of length 100, -10
// becomes 90 and 250 becomes 50. The orbit can therefore count on without wrapping its own
// position.
QPointF GuidePointerModel::outlinePoint(const Outline& outline, qreal d) const
{
    qreal wrapped = std::fmod(d, outline.length);
    if (wrapped < 0)
        wrapped += outline.length;
    return outline.path.pointAtPercent(outline.path.percentAtLength(wrapped));
}

// The unit direction of growing distance, taken from the points 1 before and 1 after. Where both
// coincide there is no direction, and pointing right avoids a division by 0.
QPointF GuidePointerModel::outlineTangent(const Outline& outline, qreal d) const
{
    const QPointF a = outlinePoint(outline, d - 1);
    const QPointF b = outlinePoint(outline, d + 1);
    const qreal n = distance(a, b);
    return n > 0 ? (b - a) / n : QPointF(1, 0);
}

qreal GuidePointerModel::trailLength() const
{
    qreal sum = 0;
    for (int j = 1; j < m_trail.size(); ++j)
        sum += distance(m_trail[j - 1].position, m_trail[j].position);
    return sum;
}

// Joins the outline at the point nearest to p, then draws a direction, a speed and a distance to
// run. With an outline of 600 the run is 450 to 1020 long, so the pointer leaves from a different
// place each time.
void GuidePointerModel::enterOrbit(int index, const QPointF& p)
{
    m_phase = Phase::orbit;
    m_orbitIndex = index;
    const Outline& o = outlineOf(index);
    qreal best = 0;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    // Steps of 4 find a point that lies on the outline to within about 2, too small a jump to
    // notice on arrival.
    for (qreal d = 0; d < o.length; d += 4) {
        const qreal dist = distance(outlinePoint(o, d), p);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = d;
        }
    }
    m_orbitPosition = best;
    m_orbitDirection = random() < 0.5 ? 1 : -1;
    m_orbitSpeed = randomIn(250, 340);
    m_orbitLeft = o.length * randomIn(0.75, 1.7);
}

// Called when an orbit has used up its distance. It either prepares a flight to another target or,
// with a single target, extends the orbit in place.
void GuidePointerModel::startFlight()
{
    const int count = int(m_input->targets.size());
    const Outline& current = outlineOf(m_orbitIndex);
    if (count < 2) {
        // Alone: another lap the other way round.
        m_orbitLeft = current.length * randomIn(0.75, 1.5);
        m_orbitDirection = -m_orbitDirection;
        return;
    }
    // Draws from one number fewer and skips over the current index, so the others are equally
    // likely and the current one cannot come up. With 4 targets and the pointer at 1, the draws 0,
    // 1, 2 become 0, 2, 3.
    int next = int(m_random.bounded(count - 1));
    if (next >= m_orbitIndex)
        ++next;
    // The tangent points towards growing distance; multiplying by the orbit's direction gives the
    // way the pointer is really moving.
    const QPointF departure = outlineTangent(current, m_orbitPosition) * m_orbitDirection;
    const QRectF from = m_input->targets[m_orbitIndex].second;
    const QRectF to = m_input->targets[next].second;
    // The flight lands on the edge facing the departure: the top when going down, the bottom
    // otherwise, also for targets at equal height.
    const bool down = to.center().y() > from.center().y();
    const qreal lo = to.left() + 36;
    // Landings stay 36 away from both ends. A target only 60 wide would give a range from 36 to
    // 24, so the upper end is moved to 37 to keep it valid.
    const qreal hi = std::max(lo + 1, to.right() - 36);
    const QPointF landing(randomIn(lo, hi), down ? to.top() : to.bottom());
    const QPointF head = m_head.value_or(landing);
    m_flyPath = QPainterPath(head);
    // The first control point lies ahead along the departure direction, so the curve leaves the
    // orbit without a kink. The second lies 90 outside the landing edge, straight above or below
    // the landing, so the pointer arrives at right angles to it.
    m_flyPath.cubicTo(head + 80 * departure, QPointF(landing.x(), landing.y() + (down ? -90 : 90)), landing);
    m_flyLength = std::max<qreal>(1e-6, m_flyPath.length());
    m_flown = 0;
    m_flySpeed = randomIn(380, 470);
    m_flyTarget = next;
    m_flyStartColour = m_tint;
    m_phase = Phase::fly;
}

// Throws n sparks from p and adds one expanding burst there. Upward sparks are faster, 70 to 260
// against 70 to 170, and each lives between 0.35 and 0.75 seconds.
void GuidePointerModel::spray(int n, const QPointF& p, const QColor& c, bool upward)
{
    for (int i = 0; i < n; ++i) {
        // Drawing the three numbers in separate initialisers fixes their order, so a seeded model
        // repeats the same sparks.
        const qreal u1 = random(), u2 = random(), u3 = random();
        // With y growing downwards, negative angles point up. The upward range runs from -(pi -
        // 0.25) to -0.25, a fan that stays 0.25 radians clear of the horizontal on both sides.
        const qreal angle = upward ? u1 * (kPi - 0.5) - (kPi - 0.25) : u1 * 2 * kPi;
        const qreal speed = 70 + u2 * (upward ? 190 : 100);
        const qreal life = 0.35 + 0.4 * u3;
        m_sparks.append(Spark{p, QPointF(std::cos(angle), std::sin(angle)) * speed, life, life, c});
    }
    m_bursts.append(Burst{p, c, 0});
}

// Advances everything by dt seconds: first the phase and head, then trail, sparks, bursts and
// glows, and the signal last so that listeners see one consistent state. Empty targets leave the
// model untouched and emit nothing.
void GuidePointerModel::step(const GuidePointerTargets& input, qreal dt)
{
    if (input.targets.isEmpty())
        return;
    // A different number of targets can shift the indexes, so outlines cached under them are
    // dropped. Mere movement is caught by outlineOf().
    if (!m_input || m_input->targets.size() != input.targets.size())
        m_outlines.clear();
    m_input = input;
    const int count = int(input.targets.size());
    // A shrunken list may have lost the target in use; falling back to the first keeps the lookups
    // below in range.
    if (m_orbitIndex >= count)
        m_orbitIndex = 0;
    if (m_flyTarget >= count)
        m_flyTarget = 0;

    const QRectF origin = input.origin;
    // The circle runs 7 outside the origin's shorter side. The painter repeats this formula in
    // paint(), bounds() and region(), so a change here has to be made there too.
    const qreal radius = std::min(origin.width(), origin.height()) / 2 + 7;
    const QPointF centre = origin.center();
    switch (m_phase) {
    case Phase::none: {
        m_circleDirection = random() < 0.5 ? 1 : -1;
        m_circleLeft = 2.5 * kPi;
        // The start is chosen so that two and a half pi of travel ends at pi / 2, the bottom of
        // the circle with y downwards. Clockwise it runs from -2 pi up to pi / 2, the other way
        // from 3 pi down to it.
        m_circleAngle = kPi / 2 - m_circleDirection * 2.5 * kPi;
        m_tint = input.originColour;
        m_head = centre + radius * QPointF(std::cos(m_circleAngle), std::sin(m_circleAngle));
        m_bursts.append(Burst{*m_head, m_tint, 0});
        m_phase = Phase::circle;
        break;
    }
    case Phase::circle: {
        // Dividing by the radius turns 230 pixels per second into radians, so the pointer is
        // equally fast round small and large origins. At a radius of 23 that is 10 radians per
        // second, and the whole circling takes about 0.79 seconds.
        const qreal d = 230 / radius * dt;
        m_circleAngle += m_circleDirection * d;
        m_circleLeft -= d;
        m_tint = input.originColour;
        if (m_circleLeft > 0) {
            m_head = centre + radius * QPointF(std::cos(m_circleAngle), std::sin(m_circleAngle));
        } else {
            // One and a quarter turns: the pointer is at the bottom of the circle and falls.
            m_dropFrom = centre + QPointF(0, radius);
            m_dropTo = QPointF(m_dropFrom.x(), input.targets[0].second.top());
            m_dropTime = 0;
            m_head = m_dropFrom;
            m_phase = Phase::drop;
        }
        break;
    }
    case Phase::drop: {
        m_dropTime += dt;
        // At least 1, as both the colour and the position divide by it.
        const qreal length = std::max<qreal>(1, distance(m_dropFrom, m_dropTo));
        // A fall with a starting speed of 90 and an acceleration of 2400: after 0.5 seconds it has
        // covered 45 + 300 = 345.
        const qreal fallen = 90 * m_dropTime + 1200 * m_dropTime * m_dropTime;
        m_tint = lerpOklab(input.originColour, input.targets[0].first, clamp01(fallen / length));
        if (fallen >= length) {
            m_head = m_dropTo;
            spray(14, m_dropTo, m_tint, true);
            enterOrbit(0, m_dropTo);
        } else {
            m_head = m_dropFrom + (m_dropTo - m_dropFrom) * (fallen / length);
        }
        break;
    }
    case Phase::orbit: {
        const Outline& o = outlineOf(m_orbitIndex);
        // The position moves either way and may leave the outline's range, which outlinePoint()
        // wraps. The distance left shrinks in both directions alike.
        m_orbitPosition += m_orbitDirection * m_orbitSpeed * dt;
        m_orbitLeft -= m_orbitSpeed * dt;
        m_tint = input.targets[m_orbitIndex].first;
        m_head = outlinePoint(o, m_orbitPosition);
        // The head has to be set before this call, because the flight path starts from it.
        if (m_orbitLeft <= 0)
            startFlight();
        break;
    }
    case Phase::fly: {
        m_flown += m_flySpeed * dt;
        // Easing shapes only the colour change. The movement below keeps a constant speed, since
        // percentAtLength() converts the distance flown into the curve's own parameter.
        const qreal e = easingCurve(Curve::easeInOut).valueForProgress(clamp01(m_flown / m_flyLength));
        m_tint = lerpOklab(m_flyStartColour, input.targets[m_flyTarget].first, e);
        m_head = m_flyPath.pointAtPercent(m_flyPath.percentAtLength(std::min(m_flown, m_flyLength)));
        if (m_flown >= m_flyLength) {
            spray(7, *m_head, input.targets[m_flyTarget].first, false);
            enterOrbit(m_flyTarget, *m_head);
        }
        break;
    }
    }

    if (m_head) {
        // The newest point comes first, so index 0 is always the head and the old end can be cut
        // off by resizing.
        m_trail.prepend(TrailPoint{*m_head, m_tint});
        qreal sum = 0;
        for (int j = 1; j < m_trail.size(); ++j) {
            sum += distance(m_trail[j - 1].position, m_trail[j].position);
            if (sum > kTrailLength) {
                // The point that crosses the limit is kept, so the trail reaches slightly past it.
                // With points 20 apart the sums are 20, 40, 60, 80: five points remain.
                m_trail.resize(j + 1);
                break;
            }
        }
    }

    for (Spark& s : m_sparks) {
        s.lifeLeft -= dt;
        // Gravity pulls the sparks down; the new velocity is already used for this step's move.
        s.velocity.ry() += 620 * dt;
        s.position += s.velocity * dt;
    }
    m_sparks.removeIf([](const Spark& s) { return s.lifeLeft <= 0; });

    for (Burst& b : m_bursts)
        b.age += dt;
    m_bursts.removeIf([](const Burst& b) { return b.age > kBurstLife; });

    // Each glow closes a fraction of its gap to the goal per step. At dt 0.04 the fraction is
    // 0.14, so a new glow goes 0, 0.14, 0.26 and so on. The cap at 1 prevents overshooting after a
    // long step.
    const qreal k = std::min<qreal>(1, 3.5 * dt);
    for (int j = 0; j < count; ++j) {
        const qreal goal = m_phase == Phase::orbit && j == m_orbitIndex ? 1 : 0;
        const qreal h = m_highlight.value(j, 0);
        m_highlight[j] = h + (goal - h) * k;
    }
    const qreal k2 = std::min<qreal>(1, 4 * dt);
    m_circleness += ((m_phase == Phase::circle ? 1 : 0) - m_circleness) * k2;
    emit changed();
}

// ---- painter ---------------------------------------------------------------------------------

void GuidePointerPainter::paint(QPainter& p) const
{
    if (!model || !model->input())
        return;
    const GuidePointerTargets& input = *model->input();
    const qreal f = lightTheme ? 0.75 : 1;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    const qreal circleness = model->circleness();
    // bounds() and region() use the same threshold; if they stopped earlier than this, the last
    // faint ring would not be repainted.
    if (circleness > 0.01) {
        const qreal radius = std::min(input.origin.width(), input.origin.height()) / 2 + 7;
        const QPainterPath ring = circlePath(input.origin.center(), radius);
        paintBlurredStroke(p, ring, style::withAlpha(input.originColour, circleness * 0.3 * f), 2.5, 6);
        // Unblurred, from the same kept pictures: stroking the path anew every frame costs more.
        paintBlurredStroke(p, ring, style::withAlpha(input.originColour, circleness * 0.22 * f), 0.8, 0);
    }

    for (auto it = model->highlights().cbegin(); it != model->highlights().cend(); ++it) {
        const int j = it.key();
        const qreal h = it.value();
        // Glows of targets that have since disappeared can remain in the hash, so the index is
        // checked before it is used.
        if (h < 0.01 || j >= input.targets.size())
            continue;
        const auto& [colour, rect] = input.targets[j];
        const QPainterPath outline = roundedOutline(rect, input.cornerRadius);
        paintBlurredStroke(p, outline, style::withAlpha(colour, 0.38 * h * f), 3, 7);
        paintBlurredStroke(p, outline, style::withAlpha(colour, 0.3 * h * f), 1, 0);
    }

    const QEasingCurve easeOut = easingCurve(Curve::easeOut);
    for (const auto& b : model->bursts()) {
        // Over its life a burst grows from radius 4 to 30 while its stroke thins from 2.5 to 0.5
        // and fades out. The box of 40 around it in region() leaves room for the blur.
        const qreal g = clamp01(b.age / kBurstLife);
        const qreal radius = 4 + 26 * easeOut.valueForProgress(g);
        paintMovingBlurredStroke(
            p, circlePath(b.position, radius), style::withAlpha(b.colour, (1 - g) * 0.8 * f), (1 - g) * 2 + 0.5, 2);
    }

    const auto& trail = model->trail();
    if (trail.size() >= 2) {
        QPainterPath path(trail[0].position);
        for (int j = 1; j < trail.size(); ++j)
            path.lineTo(trail[j].position);
        // The soft halo is one path in the head's colour, so overlapping segments do not add up;
        // the sharp core below is drawn per segment to allow tapering and changing colour.
        paintMovingBlurredStroke(p, path, style::withAlpha(trail[0].colour, 0.42 * f), 8, 8);
        qreal walked = 0;
        for (int j = 1; j < trail.size(); ++j) {
            const auto& a = trail[j - 1];
            const auto& b = trail[j];
            // 0 at the head and 1 at the trail's nominal end. Halfway, after 32, the core is 2
            // wide with an alpha factor of about 0.33.
            const qreal c = clamp01(walked / kTrailLength);
            p.setPen(
                QPen(style::withAlpha(a.colour, std::pow(1 - c, 1.6) * f), 3.2 - 2.4 * c, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a.position, b.position);
            // A whitish centre line covers the first 35 percent, about 22 behind the head, and
            // fades to nothing there.
            if (c < 0.35) {
                p.setPen(QPen(style::withAlpha(style::mixWithWhite(a.colour, 0.75), (1 - c / 0.35) * f), 1.3,
                    Qt::SolidLine, Qt::RoundCap));
                p.drawLine(a.position, b.position);
            }
            walked += distance(a.position, b.position);
        }
    }

    if (const auto head = model->head()) {
        blurredDisc(p, *head, 6, style::withAlpha(model->tint(), 0.65 * f), 6);
        p.setPen(Qt::NoPen);
        p.setBrush(style::mixWithWhite(model->tint(), 0.8));
        p.drawEllipse(*head, 2, 2);
    }

    for (const auto& s : model->sparks()) {
        const qreal q = clamp01(s.lifeLeft / s.life);
        blurredDisc(p, s.position, 2.2, style::withAlpha(s.colour, 0.7 * q * f), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(style::mixWithWhite(s.colour, 0.7), q));
        p.drawEllipse(s.position, 0.9, 0.9);
    }
    p.restore();
}

// One box around everything paint() draws, with margins for stroke widths and blur; it is null
// when there is nothing to show. Unlike region() it ignores what was painted before.
QRectF GuidePointerPainter::bounds() const
{
    if (!model || !model->input())
        return {};
    const GuidePointerTargets& input = *model->input();
    QRectF out;
    const auto add = [&out](const QRectF& r) { out = out.isNull() ? r : out.united(r); };
    const auto around = [](const QPointF& c, qreal r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); };
    if (model->circleness() > 0.01) {
        const qreal radius = std::min(input.origin.width(), input.origin.height()) / 2 + 7;
        add(around(input.origin.center(), radius + 20));
    }
    for (auto it = model->highlights().cbegin(); it != model->highlights().cend(); ++it) {
        if (it.value() >= 0.01 && it.key() < input.targets.size())
            add(input.targets[it.key()].second.adjusted(-24, -24, 24, 24));
    }
    for (const auto& b : model->bursts())
        add(around(b.position, 40));
    for (const auto& t : model->trail())
        add(around(t.position, 30));
    for (const auto& s : model->sparks())
        add(around(s.position, 10));
    return out;
}

// The area this frame needs repainted, given the glow strengths last drawn. The caller still has
// to add the previous frame's region so that moved pieces are erased.
QRegion GuidePointerPainter::region(const QHash<int, qreal>& paintedHighlights) const
{
    QRegion out;
    if (!model || !model->input())
        return out;
    const GuidePointerTargets& input = *model->input();
    // Rounds outwards to whole pixels and adds 2 for antialiased edges.
    const auto add = [&out](const QRectF& r) { out += r.toAlignedRect().adjusted(-2, -2, 2, 2); };
    const auto around = [](const QPointF& c, qreal r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); };
    if (model->circleness() > 0.01) {
        const qreal radius = std::min(input.origin.width(), input.origin.height()) / 2 + 7;
        add(around(input.origin.center(), radius + 20));
    }
    for (auto it = model->highlights().cbegin(); it != model->highlights().cend(); ++it) {
        // A glow that no longer changes visibly needs no repaint.
        const qreal painted = paintedHighlights.value(it.key(), 0);
        if (std::abs(it.value() - painted) < 0.004 || it.key() >= input.targets.size())
            continue;
        // A glow that has just dropped below the visible limit is included once more, otherwise
        // its last faint picture would stay on screen.
        if (it.value() >= 0.01 || painted >= 0.01)
            add(input.targets[it.key()].second.adjusted(-24, -24, 24, 24));
    }
    // The moving pieces as one box: under a clip of many small ones, every picture beneath (the
    // cards', the shadows') would go through the raster engine's span fills, not a plain copy.
    QRectF moving;
    const auto grow = [&moving](const QRectF& r) { moving = moving.isNull() ? r : moving.united(r); };
    for (const auto& b : model->bursts())
        grow(around(b.position, 40));
    for (const auto& t : model->trail())
        grow(around(t.position, 30));
    for (const auto& sp : model->sparks())
        grow(around(sp.position, 10));
    if (!moving.isNull())
        add(moving);
    return out;
}

// ---- widget ----------------------------------------------------------------------------------

GuidePointer::GuidePointer(
    QWidget* container, QWidget* origin, QColor originColour, QList<Target> targets, qreal cornerRadius)
    : QWidget(container),
      m_container(container),
      m_origin(origin),
      m_originColour(originColour),
      m_targets(std::move(targets)),
      m_radius(cornerRadius),
      m_model(new GuidePointerModel(std::nullopt, this)),
      m_activity(new AnimationActivity(this))
{
    // The overlay covers the whole container, so mouse events have to pass through to the widgets
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (container) {
        container->installEventFilter(this);
        setGeometry(container->rect());
    }
    raise();
    show();
    m_start.setSingleShot(true);
    connect(&m_start, &QTimer::timeout, this, [this] {
        if (m_ticking)
            return;
        m_started = true;
        dependenciesChanged();
    });
    connect(m_model, &GuidePointerModel::changed, this, [this] {
        // The pieces drawn last frame and this one's, never the whole overlay: everything under a
        // dirty area (cards, shadows) is painted again with it.
        const QRegion now = GuidePointerPainter{m_model, appColors().light}.region(m_paintedHighlights);
        // This has to follow region(), which compares against the old strengths. Changes under
        // 0.004 are not recorded, so a slow drift adds up until it is large enough to repaint.
        for (auto it = m_model->highlights().cbegin(); it != m_model->highlights().cend(); ++it) {
            if (std::abs(it.value() - m_paintedHighlights.value(it.key(), 0)) >= 0.004)
                m_paintedHighlights.insert(it.key(), it.value());
        }
        const QRegion dirty = now + m_lastRegion;
        m_lastRegion = now;
        if (!dirty.isEmpty())
            update(dirty);
    });
    m_retry.setSingleShot(true);
    m_retry.setInterval(250);
    connect(&m_retry, &QTimer::timeout, this, [this] { dependenciesChanged(); });
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { dependenciesChanged(); });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { dependenciesChanged(); });
    // Waits for the event loop, so the code building the page can finish before visibility and
    // geometry are examined.
    QTimer::singleShot(0, this, [this] { dependenciesChanged(); });
}

GuidePointer::~GuidePointer()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
    // The shared ticker holds a callback that captures this object; it must be removed before the
    // object goes.
    setTicking(false);
}

// The early return keeps each registration with the ticker matched by one removal.
void GuidePointer::setTicking(bool ticking)
{
    if (ticking == m_ticking)
        return;
    m_ticking = ticking;
    // The decorative animations' shared 40 ms tick, not every display frame: the comet looks the
    // same and every frame repaints what lies under its pieces.
    if (ticking)
        SharedTicker::instance().add(this, [this] { tick(); });
    else
        SharedTicker::instance().remove(this);
}

// While ticking, the next tick measures the new list anyway. Before the start delay has ended the
// list is only stored; afterwards a resting pointer is woken to look for something to point at.
void GuidePointer::setTargets(QList<Target> targets)
{
    m_targets = std::move(targets);
    if (m_started && !isTicking())
        dependenciesChanged();
}

bool GuidePointer::isTicking() const
{
    return m_ticking;
}

// The one place that decides between running, resting and waiting; timers, activity and the
// reduced-motion setting all lead here. Repeated calls do no harm, as a running tick or start
// delay is left as it is.
void GuidePointer::dependenciesChanged()
{
    if (reducedMotion()) {
        m_start.stop();
        m_retry.stop();
        setTicking(false);
        // Once motion is allowed again, the start delay and the opening circle are played anew.
        m_started = false;
        m_model->reset();
        update();
        return;
    }
    // The model keeps its state, so the comet later goes on from where it paused. A start delay
    // already running may end meanwhile; its timeout then comes back to this branch and ticking
    // still waits for activity.
    if (!m_activity->isActive()) {
        setTicking(false); // paused while its page is covered or off screen
        m_retry.stop();
        return;
    }
    if (isTicking() || m_start.isActive())
        return;
    if (m_started) {
        if (!measure()) {
            m_retry.start(); // nothing to point at yet: look again later, without a frame clock
            return;
        }
        // 0 marks that there is no previous tick, so the time spent paused does not count as
        // movement.
        m_lastTickMs = 0;
        setTicking(true);
        return;
    }
    appClock().noteWait(kStartDelay);
    setTimerInterval(m_start, kStartDelay);
    m_start.start();
}

void GuidePointer::tick()
{
    const qint64 now = nowMs();
    // The first step takes one nominal period. Later ones are limited to 50 ms, so a stall of 300
    // ms moves the comet by 50 ms only, and a clock set back gives 0.
    const qreal dt = m_lastTickMs == 0 ? std::chrono::duration<qreal>(SharedTicker::kPeriod).count()
                                       : std::clamp<qreal>((now - m_lastTickMs) / 1000.0, 0, 0.05);
    m_lastTickMs = now;
    // Measuring again on every tick lets the comet follow widgets that scroll or resize.
    const auto input = measure();
    if (!input) {
        // Nothing to point at (no targets, or none shown): the frame clock rests.
        setTicking(false);
        m_retry.start();
        return;
    }
    m_model->step(*input, dt);
}

// Collects the visible widgets' rectangles in the container's coordinates, or nothing if the
// container, the origin or every target is unusable. Hidden targets are left out, so the model's
// indexes count the shown targets and need not match m_targets.
std::optional<GuidePointerTargets> GuidePointer::measure() const
{
    if (!m_container || !m_container->isVisible() || m_container->width() <= 0 || m_container->height() <= 0)
        return std::nullopt;
    const auto rectOf = [this](const QWidget* w) -> std::optional<QRectF> {
        if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            return std::nullopt;
        // Going through global coordinates works wherever the widget sits in the hierarchy, not
        // just for descendants of the container.
        const QPointF topLeft = m_container->mapFromGlobal(w->mapToGlobal(QPointF(0, 0)));
        return QRectF(topLeft, QSizeF(w->size()));
    };
    const auto origin = rectOf(m_origin);
    if (!origin)
        return std::nullopt;
    GuidePointerTargets out;
    out.origin = *origin;
    out.originColour = m_originColour;
    out.cornerRadius = m_radius;
    for (const Target& t : m_targets) {
        if (const auto r = rectOf(t.widget))
            out.targets.append({t.colour, *r});
    }
    if (out.targets.isEmpty())
        return std::nullopt;
    return out;
}

bool GuidePointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize) {
        // The overlay is in no layout, so it follows the container's size by hand. The event is
        // only observed and still reaches the container.
        setGeometry(m_container->rect());
        raise();
    } else if (watched == m_container && event->type() == QEvent::ChildAdded) {
        raise(); // content added to the container later stays under the pointer
    }
    return QWidget::eventFilter(watched, event);
}

void GuidePointer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colours are read at paint time, so a theme change shows with the next repaint.
    GuidePointerPainter{m_model, appColors().light}.paint(p);
}

} // namespace orvex
