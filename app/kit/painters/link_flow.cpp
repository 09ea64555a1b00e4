/*
 * Shows links as a row of boxes with curved lines up to one source point, along which dots run
 * faster as the rate grows. While the strip is active, the shared ticker calls frame(), which
 * advances one phase per link key and asks to repaint only around the dots. paintEvent() then
 * draws from a fresh LinkFlowPainter, a snapshot of boxes, rates, phases and colours. The sampled
 * lines are costly, so the strip caches them until width, source or keys change. The boxes are
 * child widgets, rebuilt for new items and only moved on a resize.
 */
#include "app/kit/painters/link_flow.h"

#include "app/base/clock.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/rate_pieces.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

// The plain box of a link: its key over its shown rate, tappable.
class LinkBox final : public QAbstractButton
{
public:
    LinkBox(const LinkRate& item, QWidget* parent) : QAbstractButton(parent), m_item(item)
    {
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the border's stroke stays inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.border, 0.8));
        p.setBrush(c.card);
        p.drawRoundedRect(box, 10, 10);
        const QFont keyFont = appFont(10, 800);
        const auto [figure, unit] = formatRate(m_item.shownRate());
        p.setFont(keyFont);
        p.setPen(c.secondaryText);
        p.drawText(QRectF(4, 4, width() - 8, 16), Qt::AlignCenter,
            QFontMetricsF(keyFont).elidedText(m_item.key, Qt::ElideRight, width() - 8));
        // The rate shrinks to a narrow box rather than being cut.
        const QString rate = figure + u' ' + unit;
        const qreal natural = QFontMetricsF(appFont(11, 900)).horizontalAdvance(rate);
        const qreal room = width() - 8;
        // Scales the font by the ratio of room to text width, down to 6: text of 65 in a room of
        // 52 gets 8.8 instead of 11.
        p.setFont(appFont(natural > room && natural > 0 ? std::max(6.0, 11 * room / natural) : 11, 900));
        p.setPen(c.text);
        p.drawText(QRectF(4, 20, room, 18), Qt::AlignCenter, rate);
    }

private:
    // A copy that does not change here, so the box shows the rate it was built with until
    // rebuildBoxes() makes a new one.
    LinkRate m_item;
};

} // namespace

// Speed in path lengths per second. The root keeps fast links from racing away: a rate of 4 gives
// 0.845, and the cap of 2.4 is met near 49. The smallest shown rate still moves at about 0.25. The
// negated test also stops NaN.
qreal linkFlowSpeed(qreal rate)
{
    if (!(rate >= 0.01))
        return 0;
    return std::min(std::sqrt(rate) / 3.2 + 0.22, 2.4);
}

bool LinkFlowPhases::step(const QList<LinkRate>& items, qreal dt)
{
    // A pause over half a second is dropped, so that the dots go on from where they were instead
    // of leaping.
    if (!(dt > 0) || dt > 0.5)
        return false; // only the clock moves
    bool moved = false;
    for (const LinkRate& item : items) {
        const qreal speed = linkFlowSpeed(item.shownRate());
        // An idle link loses its phase and starts again from 0 when traffic returns.
        if (speed == 0) {
            m_phases.remove(item.key);
            continue;
        }
        // The remainder keeps the phase below 1. Holding it by key lets the items be reordered
        // without moving the dots.
        m_phases[item.key] = std::fmod(m_phases.value(item.key, 0) + speed * dt, 1.0);
        moved = true;
    }
    return moved;
}

// Builds the line from the box's top centre to the source. A first-row box needs one curve; a
// lower one first gets a curve and a straight piece through the row above.
QPainterPath LinkFlowPainter::linePath(int j) const
{
    const QRectF box = boxes[j];
    const QPointF start(box.center().x(), box.top());
    QPainterPath path(start);
    if (box.top() > firstRowTop + 0.5) {
        // A lower box rises through the gap of the first row nearest to it.
        QList<QRectF> firstRow;
        for (const QRectF& b : boxes) {
            if (std::abs(b.top() - firstRowTop) < 0.5)
                firstRow.append(b);
        }
        std::sort(
            firstRow.begin(), firstRow.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        // With fewer than two boxes in the first row there is no gap, and the line goes straight
        // up from its own centre.
        qreal x = start.x();
        if (firstRow.size() >= 2) {
            qreal best = std::numeric_limits<qreal>::max();
            for (int i = 0; i + 1 < firstRow.size(); ++i) {
                // The middle of the space between neighbours, which is why the row is sorted by
                // its left edge: boxes ending at 50 and starting at 56 give 53.
                const qreal middle = (firstRow[i].right() + firstRow[i + 1].left()) / 2;
                if (std::abs(middle - start.x()) < best) {
                    best = std::abs(middle - start.x());
                    x = middle;
                }
            }
        }
        const qreal rowBottom = firstRowTop + (firstRow.isEmpty() ? rowPitch - 8 : firstRow.first().height());
        // The control points lie straight above the start and below the end, so the line enters
        // the gap vertically and joins the straight piece without a kink.
        path.cubicTo(QPointF(start.x(), start.y() - 6), QPointF(x, rowBottom + 6), QPointF(x, rowBottom));
        path.lineTo(x, firstRowTop);
    }
    const QPointF from = path.currentPosition();
    // Leaves the box or gap vertically and reaches the source from straight below.
    path.cubicTo(QPointF(from.x(), (from.y() + source.y()) / 2), QPointF(source.x(), source.y() + 16), source);
    return path;
}

// Places two dots half a line apart: phase 0.75 puts them at 0.75 and 0.25. The second number is
// the strength, a sine that is zero at both ends, so the jump from the end back to the start is
// not seen.
std::array<std::pair<QPointF, qreal>, 2> LinkFlowPainter::dotsOn(const Line& line, qreal phase)
{
    std::array<std::pair<QPointF, qreal>, 2> dots;
    const qsizetype steps = line.even.size() - 1;
    for (int k = 0; k < 2; ++k) {
        const qreal m = std::fmod(0.5 * k + phase, 1.0);
        QPointF at = line.even.value(0);
        if (steps > 0) {
            const qreal f = m * qreal(steps);
            // At m = 0.3 over 48 steps, f is 14.4: point 14 and 0.4 of the way to 15. The min
            // keeps i + 1 inside the list if f rounds up to the last point.
            const qsizetype i = std::min<qsizetype>(qsizetype(f), steps - 1);
            at = line.even[i] + (line.even[i + 1] - line.even[i]) * (f - qreal(i));
        }
        dots[k] = {at, std::clamp<qreal>(std::sin(std::numbers::pi * m), 0, 1)};
    }
    return dots;
}

QList<LinkFlowPainter::Line> LinkFlowPainter::makeLines() const
{
    // Enough points that a dot's straight step between two is not seen on a strip's curves.
    constexpr int kSteps = 48;
    QList<Line> out;
    const int n = int(std::min(boxes.size(), items.size()));
    for (int j = 0; j < n; ++j) {
        Line line{linePath(j), {}};
        const qreal length = line.path.length();
        line.even.reserve(kSteps + 1);
        // A curve's percent does not advance evenly with its length, so each length is converted
        // first. Points at equal distances let a dot keep a steady speed.
        for (int i = 0; i <= kSteps; ++i)
            line.even.append(line.path.pointAtPercent(line.path.percentAtLength(length * i / kSteps)));
        out.append(std::move(line));
    }
    return out;
}

// Gives the area that each moving dot touches. The count and the 0.01 threshold must match
// paint(), or dots would leave traces or stand still.
QList<QRectF> LinkFlowPainter::dotRects() const
{
    QList<QRectF> out;
    // `made` has to be a named local, because `shown` is only a reference to it when no lines were
    // supplied.
    const QList<Line> made = lines.isEmpty() ? makeLines() : QList<Line>();
    const QList<Line>& shown = lines.isEmpty() ? made : lines;
    const int n = int(std::min({boxes.size(), items.size(), shown.size()}));
    for (int j = 0; j < n; ++j) {
        if (items[j].shownRate() < 0.01)
            continue;
        for (const auto& dot : dotsOn(shown[j], phases.value(items[j].key, 0)))
            out.append(QRectF(dot.first - QPointF(5.6, 5.6), QSizeF(11.2, 11.2)));
    }
    return out;
}

void LinkFlowPainter::paint(QPainter& p, const QSizeF&) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QList<Line> made = lines.isEmpty() ? makeLines() : QList<Line>();
    const QList<Line>& shown = lines.isEmpty() ? made : lines;
    const int n = int(std::min({boxes.size(), items.size(), shown.size()}));
    for (int j = 0; j < n; ++j) {
        const LinkRate& item = items[j];
        const QColor colour = item.mode == u"tx" ? txColour : otherColour;
        const bool active = item.shownRate() >= 0.01;
        const Line& line = shown[j];
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(colour, active ? 0.42 : 0.16), 1.3));
        p.drawPath(line.path);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, active ? 0.7 : 0.25));
        p.drawEllipse(line.even.value(0, line.path.pointAtPercent(0)), 2, 2);
        // An idle link keeps a faint line and foot but has no dots.
        if (!active)
            continue;
        for (const auto& [at, s] : dotsOn(line, phases.value(item.key, 0))) {
            p.setBrush(withAlpha(colour, 0.16 * s));
            p.drawEllipse(at, 4.6, 4.6);
            p.setBrush(withAlpha(colour, 0.85 * s));
            p.drawEllipse(at, 2.2, 2.2);
        }
    }
    // The source comes last, so it covers the ends of all lines.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(txColour, 0.9));
    p.drawEllipse(source, 3.2, 3.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(txColour, 0.32), 1.1));
    p.drawEllipse(source, 6.4, 6.4);
    p.restore();
}

// ---- strip -----------------------------------------------------------------------------------

LinkFlowStrip::LinkFlowStrip(QWidget* parent) : QWidget(parent), m_activity(new AnimationActivity(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) { follow(active); });
    // The signal reports changes only, so the present state has to be applied once by hand.
    follow(m_activity->isActive());
}

LinkFlowStrip::~LinkFlowStrip()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
    // The ticker holds a callback that captures this strip, so it must be dropped before the strip
    // is gone.
    SharedTicker::instance().remove(this);
}

void LinkFlowStrip::follow(bool active)
{
    // Paused off screen; the first frame back only resets the clock.
    if (active) {
        SharedTicker::instance().add(this, [this] { frame(nowMs()); });
    } else {
        SharedTicker::instance().remove(this);
        m_lastElapsed = -1;
    }
}

// Replaces every box, so it suits a changed set of links; updateRates() is the cheap way when only
// rates differ.
void LinkFlowStrip::setItems(const QList<LinkRate>& items)
{
    m_items = items;
    rebuildBoxes();
    update();
}

// Accepts the list only if keys and modes match in the same order. On false nothing has changed
// and the caller needs setItems(). It asks for no repaint itself; the next frame reads the new
// rates.
bool LinkFlowStrip::updateRates(const QList<LinkRate>& items)
{
    if (items.size() != m_items.size())
        return false;
    for (qsizetype j = 0; j < items.size(); ++j)
        if (items[j].key != m_items[j].key || items[j].mode != m_items[j].mode)
            return false;
    m_items = items;
    return true;
}

void LinkFlowStrip::setSourceAt(qreal fraction)
{
    // A fraction of the width, so the source keeps its relative place on a resize; the line cache
    // notices the change through its key.
    m_sourceAt = fraction;
    update();
}

void LinkFlowStrip::setOnTap(std::function<void(const LinkRate&)> onTap)
{
    // The boxes look this up at the moment of a click, so it can be set after they are built.
    m_onTap = std::move(onTap);
}

void LinkFlowStrip::setBackdrop(std::function<QColor()> backdrop)
{
    m_backdrop = std::move(backdrop);
    update();
}

void LinkFlowStrip::setBoxFactory(BoxFactory factory)
{
    m_factory = std::move(factory);
    // The present boxes came from the former factory, so they are made again.
    rebuildBoxes();
}

// Shares the width equally in one centred row, with smaller gaps for more boxes. The divisor is at
// least 2, so a single box does not stretch: at width 206 it is 100 wide and starts at 53.
QList<QRectF> LinkFlowStrip::layoutBoxes(int count, qreal width)
{
    const qreal gap = count <= 4 ? 6 : (count <= 6 ? 4 : 3);
    const int m = std::max(count, 2);
    const qreal f = (width - (m - 1) * gap) / m;
    const qreal pitch = f + gap;
    const qreal left = (width - (count * f + (count - 1) * gap)) / 2;
    QList<QRectF> boxes;
    for (int j = 0; j < count; ++j)
        boxes.append(QRectF(j * pitch + left, kRowTop, f, kHeight - kRowTop));
    return boxes;
}

void LinkFlowStrip::frame(qint64 elapsedMs)
{
    // A negative value marks the first frame after a pause; it only stores the time, so the hidden
    // period is not counted as movement.
    if (m_lastElapsed < 0) {
        m_lastElapsed = elapsedMs;
        return;
    }
    const qreal dt = (elapsedMs - m_lastElapsed) / 1000.0;
    m_lastElapsed = elapsedMs;
    // Must be taken before step(), since it gives the places where the old dots have to be erased.
    const QList<QRectF> before = painter().dotRects();
    if (m_phases.step(m_items, dt)) {
        ++m_revision;
        // Only the dots move: where they were and where they are now, never the boxes under them.
        QRegion moved;
        for (const QList<QRectF>& rects : {before, painter().dotRects()})
            for (const QRectF& r : rects)
                moved += r.toAlignedRect();
        // The backdrop may have changed with the theme since the last frame.
        setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop && m_backdrop().alpha() == 255);
        // Cut off at the row's top, so the boxes are not repainted on every frame.
        update(moved & QRect(0, 0, width(), int(kRowTop)));
    }
}

void LinkFlowStrip::rebuildBoxes()
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
    const QList<QRectF> rects = layoutBoxes(int(m_items.size()), width());
    for (int j = 0; j < m_items.size(); ++j) {
        // Copied into the click handler, so a tap passes the item as it was when its box was
        // built.
        const LinkRate item = m_items[j];
        QWidget* box = m_factory ? m_factory(item, rects[j].width(), this) : new LinkBox(item, this);
        // A factory may return a widget that is not a button; it is placed like the others but
        // reports no taps through the strip.
        if (auto* button = qobject_cast<QAbstractButton*>(box)) {
            connect(button, &QAbstractButton::clicked, this, [this, item] {
                if (m_onTap)
                    m_onTap(item);
            });
        }
        box->setGeometry(rects[j].toRect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        box->show();
        m_boxes.append(box);
    }
}

// Only moves the boxes and does not call the factory again, so a factory box must cope with a
// width other than the one it was given.
void LinkFlowStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QList<QRectF> rects = layoutBoxes(int(m_boxes.size()), width());
    for (int j = 0; j < m_boxes.size(); ++j)
        m_boxes[j]->setGeometry(rects[j].toRect());
}

// Serves both frame() and paintEvent(), so the repainted area and the drawn dots come from the
// same numbers. Colours are read anew each time and follow the theme.
LinkFlowPainter LinkFlowStrip::painter() const
{
    const AppColors& c = appColors();
    LinkFlowPainter painter;
    painter.boxes = layoutBoxes(int(m_items.size()), width());
    painter.source = QPointF(width() * m_sourceAt, 0);
    painter.items = m_items;
    painter.phases = m_phases.phases();
    painter.txColour = c.success;
    painter.otherColour = c.secondAccent;
    painter.lines = lines();
    return painter;
}

const QList<LinkFlowPainter::Line>& LinkFlowStrip::lines() const
{
    // Holds all that shapes a line here: width, source and the keys in order. Rates are left out,
    // as they change the dots and colours but not the curves.
    QString key = QString::number(width()) + u'|' + QString::number(m_sourceAt);
    for (const LinkRate& item : m_items)
        key += u'|' + item.key;
    if (key != m_linesKey) {
        // Filled by hand rather than by painter(), which calls lines() itself and would recurse
        // without end.
        LinkFlowPainter shape;
        shape.boxes = layoutBoxes(int(m_items.size()), width());
        shape.source = QPointF(width() * m_sourceAt, 0);
        shape.items = m_items;
        m_lines = shape.makeLines();
        m_linesKey = key;
    }
    return m_lines;
}

void LinkFlowStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // With this attribute set Qt does not clear the background first, so the old dots must be
    // painted over with the backdrop.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        p.fillRect(event->rect(), m_backdrop());
    painter().paint(p, QSizeF(size()));
}

} // namespace orvex
