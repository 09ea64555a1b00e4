/*
 * A map widget that paints tiles, a route, the user's position, pins and a credit around a camera
 * made of a centre and a zoom. Mouse, wheel, keys and pinches are turned into panBy() and
 * zoomAround(), and these, like setCamera(), end in moveCamera(), which keeps the camera in range
 * and reports the move. Places are converted to world pixels at a zoom for the arithmetic and to
 * view pixels for painting and hit tests. Nothing is drawn outside paintEvent(): the setters store
 * their value and ask for a repaint.
 */
#include "app/maps/ui/tile_map_view.h"

#include "app/base/clock.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/painters/map_pin_painter.h"
#include "app/kit/ui_style.h"
#include "app/maps/ui/tile_source.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// How many zoom levels below a missing tile may stand in for it, scaled up.
constexpr int kStandInLevels = 4;
// A press that moves less than this is a tap.
constexpr qreal kTapSlop = 6;

} // namespace

// The opaque attribute tells Qt not to clear the background, so paintEvent() has to fill the whole
// widget, with or without a tile source. The strong focus policy lets the map receive keys, and
// the pinch must be grabbed for event() to see it.
TileMapView::TileMapView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 120);
    grabGesture(Qt::PinchGesture);
    // The timer is restarted by each camera step, so a move ends once, when kMoveEndDelay has
    // passed without a step. m_moving is cleared before the callback: a camera change made inside
    // onMoveEnd then counts as a new move.
    m_moveEnd.setSingleShot(true);
    setTimerInterval(m_moveEnd, kMoveEndDelay);
    connect(&m_moveEnd, &QTimer::timeout, this, [this] {
        m_moving = false;
        if (onMoveEnd)
            onMoveEnd();
    });
    repaintOnThemeChange(this);
}

TileMapView::~TileMapView() = default;

// A null source is allowed and makes the map paint a grid. `imagery` is taken even when the source
// is the same, because shadesTiles() depends on it.
void TileMapView::setTileSource(std::shared_ptr<TileSource> source, bool imagery)
{
    m_imagery = imagery;
    if (source == m_source)
        return;
    // The source is shared and may live on after this map drops it; left connected, it would go on
    // causing repaints here.
    disconnect(m_sourceConnection);
    m_source = std::move(source);
    // An arriving tile only triggers a repaint, which asks the source for it again and this time
    // gets it.
    if (m_source)
        m_sourceConnection = connect(m_source.get(), &TileSource::tileArrived, this, qOverload<>(&QWidget::update));
    update();
}

void TileMapView::setAttribution(const QString& text)
{
    m_attribution = text;
    update();
}

void TileMapView::setCamera(const GeoPoint& centre, double zoom)
{
    moveCamera(centre, zoom, true);
}

// Chooses the camera that shows all the points with `padding` pixels free on each side. No points
// leave the camera as it is. A single point has no extent, so the zoom is raised to 15 if lower
// and capped by maxZoom: with a cap of 17, zoom 12 becomes 15 and zoom 18 becomes 17.
void TileMapView::fitPoints(const QList<GeoPoint>& points, int padding, double maxZoom)
{
    if (points.isEmpty())
        return;
    if (points.size() == 1) {
        setCamera(points.first(), std::min(maxZoom, std::max(m_zoom, 15.0)));
        return;
    }
    // Measured in world pixels at zoom 0, then scaled to fit.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const GeoPoint& g : points) {
        const QPointF w = worldPixelOf(g, 0);
        minX = std::min(minX, w.x());
        maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y());
        maxY = std::max(maxY, w.y());
    }
    // The floor avoids a division by zero when the points share a longitude or a latitude. The
    // logarithm then gets very large and the other axis or maxZoom decides.
    const double spanX = std::max(1e-9, maxX - minX);
    const double spanY = std::max(1e-9, maxY - minY);
    // At least one pixel, for a view smaller than its padding, since the logarithm needs a
    // positive value.
    const double w = std::max(1, width() - 2 * padding);
    const double h = std::max(1, height() - 2 * padding);
    // Each zoom level doubles the pixels, so the fitting zoom is the base 2 logarithm of room over
    // span. A view 400 wide with padding 40 leaves 320; a span of 5 gives log2(64) = 6. The
    // tighter axis wins.
    const double zoom = clampMapZoom(std::min({maxZoom, std::log2(w / spanX), std::log2(h / spanY)}));
    setCamera(geoPointOf(QPointF((minX + maxX) / 2, (minY + maxY) / 2), 0), zoom);
}

void TileMapView::setPins(QList<MapPin> pins)
{
    m_pins = std::move(pins);
    update();
}

// The cached pixmaps are dropped because their key holds only colour and emphasis, not the size.
void TileMapView::setPinSize(const QSize& size)
{
    m_pinSize = size;
    m_pinPixmaps.clear();
    update();
}

void TileMapView::setRoute(QList<GeoPoint> route, const QColor& color)
{
    m_route = std::move(route);
    m_routeColor = color;
    update();
}

void TileMapView::setUserPosition(const std::optional<GeoPoint>& position)
{
    m_user = position;
    update();
}

// The latitude and zoom are clamped and the longitude is wrapped first, so a step that ends at the
// same camera, such as zooming in at the limit, reports nothing and does not prolong a move.
void TileMapView::moveCamera(const GeoPoint& centre, double zoom, bool byProgram)
{
    const GeoPoint next{clampMapLatitude(centre.latitude), wrapLongitude(centre.longitude)};
    zoom = clampMapZoom(zoom);
    if (next == m_centre && zoom == m_zoom)
        return;
    // Stored before the callbacks run, so that they read the new camera.
    m_centre = next;
    m_zoom = zoom;
    if (!m_moving) {
        m_moving = true;
        m_programmatic = byProgram;
        if (onMoveStart)
            onMoveStart();
    } else if (!byProgram) {
        // The user taking over in the middle of a program's move makes it the user's. The reverse
        // does not happen: a setCamera() during a drag leaves the flag as it was.
        m_programmatic = false;
    }
    if (onPosition)
        onPosition(m_centre, m_zoom);
    m_moveEnd.start();
    update();
}

// `pixels` is how far the picture moves, so the centre goes the opposite way: a drag 10 to the
// right moves the centre 10 to the left.
void TileMapView::panBy(const QPointF& pixels)
{
    const QPointF c = worldPixelOf(m_centre, m_zoom) - pixels;
    moveCamera(geoPointOf(c, m_zoom), m_zoom, false);
}

void TileMapView::zoomAround(double steps, const QPointF& viewPoint)
{
    const double zoom = clampMapZoom(m_zoom + steps);
    if (zoom == m_zoom)
        return;
    // The place under the pointer stays under it.
    const QPointF half(width() / 2.0, height() / 2.0);
    const QPointF offset = viewPoint - half;
    // With the centre at world x 1000 and the pointer 100 to its right, the anchor is 1100. One
    // level in it lies at 2200, and taking off the same 100 puts the centre at 2100.
    const GeoPoint anchor = geoPointOf(worldPixelOf(m_centre, m_zoom) + offset, m_zoom);
    const QPointF centreAfter = worldPixelOf(anchor, zoom) - offset;
    moveCamera(geoPointOf(centreAfter, zoom), zoom, false);
}

const QPixmap& TileMapView::pinPixmap(const QColor& color, bool emphasised)
{
    // The 32 bits of the colour are shifted up by one to free the lowest bit for the emphasis,
    // which needs a 64-bit key: 0xFFE53935 emphasised gives 0x1FFCA726B.
    const quint64 key = (quint64(color.rgba()) << 1) | (emphasised ? 1 : 0);
    auto it = m_pinPixmaps.find(key);
    if (it != m_pinPixmaps.end())
        return *it;
    const qreal dpr = devicePixelRatioF();
    const QSize size = emphasised ? m_pinSize * 1.25 : m_pinSize;
    // Allocated in device pixels and then given the ratio, so that painting goes on in widget
    // units and stays sharp on dense screens.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintMapPin(p, QSizeF(size), color, emphasised);
    // Painting has to end before the pixmap is copied into the cache. The returned reference
    // points into that cache, so use it before the next call.
    p.end();
    return *m_pinPixmaps.insert(key, pixmap);
}

// Stands for the tiles when there is no source. The lines follow the tile borders, so panning and
// zooming remain visible.
void TileMapView::paintGrid(QPainter& p)
{
    const AppColors& c = appColors();
    p.fillRect(rect(), c.light ? QColor(0xEE, 0xF0, 0xF3) : QColor(0x1C, 0x20, 0x27));
    p.setPen(QPen(style::withAlpha(c.secondaryText, 0.22), 1));
    const QList<TilePlacement> tiles = tilesCovering(m_centre, m_zoom, QSizeF(size()));
    for (const TilePlacement& t : tiles)
        p.drawRect(t.target);
}

// Needs a source; paintEvent() calls it only when there is one.
void TileMapView::paintTiles(QPainter& p)
{
    const QList<TilePlacement> tiles = tilesCovering(m_centre, m_zoom, QSizeF(size()));
    QList<TileId> wanted;
    wanted.reserve(tiles.size());
    // Between whole zooms the tiles are drawn scaled and need smoothing. The tolerance lets
    // 14.0000001 count as whole.
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(m_zoom - std::round(m_zoom)) > 1e-6);
    for (const TilePlacement& t : tiles) {
        wanted.append(t.tile);
        const QPixmap tile = m_source->tile(t.tile);
        if (!tile.isNull()) {
            p.drawPixmap(t.target, tile, QRectF(QPointF(0, 0), QSizeF(tile.size())));
            continue;
        }
        // A lower zoom's tile stands in, scaled up, until this one is there.
        for (int up = 1; up <= kStandInLevels && t.tile.zoom - up >= 0; ++up) {
            const TileId parent{t.tile.zoom - up, t.tile.x >> up, t.tile.y >> up};
            const QPixmap stand = m_source->cachedTile(parent);
            if (stand.isNull())
                continue;
            // The parent covers `parts` tiles on each side, and only this tile's share is cut out.
            // For tile 19, 10 two levels up the parent is 4, 2 with four parts; in a 256 pixel
            // image each is 64 wide, so the cut starts at 192, 128.
            const int parts = 1 << up;
            const qreal side = qreal(stand.width()) / parts;
            const QRectF source((t.tile.x - (parent.x << up)) * side, (t.tile.y - (parent.y << up)) * side, side, side);
            p.drawPixmap(t.target, stand, source);
            break;
        }
    }
    // The list names the tiles that cover the view, found or not, but not the parents that stood
    // in.
    m_source->keepOnly(wanted);
}

// Painted from the bottom up: tiles, dark shade, route, user, pins, credit. The shade comes before
// the route so that only the tiles are darkened.
void TileMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppColors& c = appColors();
    if (m_source) {
        p.fillRect(rect(), c.light ? QColor(0xE5, 0xE7, 0xEB) : QColor(0x22, 0x26, 0x2E));
        paintTiles(p);
        if (shadesTiles())
            p.fillRect(rect(), QColor(0, 0, 0, int(255 * kDarkStreetShade)));
    } else {
        paintGrid(p);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF viewSize(size());
    // A line needs two points. It is drawn twice, white at width 7 and then coloured at width 4,
    // which leaves a light edge of 1.5 on each side.
    if (m_route.size() >= 2) {
        QPainterPath path;
        path.moveTo(viewPixelOf(m_route.first(), m_centre, m_zoom, viewSize));
        for (qsizetype i = 1; i < m_route.size(); ++i)
            path.lineTo(viewPixelOf(m_route.at(i), m_centre, m_zoom, viewSize));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(m_routeColor, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    if (m_user) {
        const QPointF at = viewPixelOf(*m_user, m_centre, m_zoom, viewSize);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x88, 0xE5, 50));
        p.drawEllipse(at, 16, 16);
        p.setPen(QPen(Qt::white, 2.5));
        p.setBrush(QColor(0x1E, 0x88, 0xE5));
        p.drawEllipse(at, 7, 7);
    }
    // The pins, tips on their places; those off the view are skipped.
    const QRectF bounds = QRectF(rect()).adjusted(-m_pinSize.width(), 0, m_pinSize.width(), m_pinSize.height() * 1.3);
    for (const MapPin& pin : m_pins) {
        const QPointF tip = viewPixelOf(pin.point, m_centre, m_zoom, viewSize);
        // The test looks at the tip, not at the pin's box, so the bounds are widened: by a pin's
        // width at the sides and by 1.3 heights below, because a pin stands above its tip and an
        // emphasised one is 1.25 times as tall. Above the top edge no margin is needed.
        if (!bounds.contains(tip))
            continue;
        const QPixmap& pixmap = pinPixmap(pin.color, pin.emphasised);
        const QSizeF s = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        p.drawPixmap(QPointF(tip.x() - s.width() / 2, tip.y() - s.height()), pixmap);
    }
    if (!m_attribution.isEmpty()) {
        p.setFont(appFont(10, 500));
        const QFontMetrics fm(p.font());
        // The credit reads left to right in either direction.
        const QString text = u"\u2066\u00A9 "_s + m_attribution + u"\u2069"_s;
        const QRectF box(0, 0, fm.horizontalAdvance(text) + 10, fm.height() + 4);
        // The credit sits in the bottom corner on the trailing side.
        const QRectF placed = QStyle::visualRect(
            layoutDirection(), rect(), box.translated(width() - box.width(), height() - box.height()).toRect());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        p.drawRect(placed);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(placed, Qt::AlignCenter, text);
    }
}

// Only street tiles are darkened in the dark theme; imagery keeps its own colours, and the grid
// has a dark variant.
bool TileMapView::shadesTiles() const
{
    return m_source && !m_imagery && !appColors().light;
}

// Gives the index in m_pins, valid until the pins are next set. A pin of 30 by 40 with its tip at
// 100, 100 is hit from 85 to 115 across and from 60 to 100 down.
std::optional<int> TileMapView::pinAt(const QPointF& viewPoint) const
{
    const QSizeF viewSize(size());
    // The topmost (last painted) pin whose box holds the point.
    for (qsizetype i = m_pins.size() - 1; i >= 0; --i) {
        const QPointF tip = viewPixelOf(m_pins.at(i).point, m_centre, m_zoom, viewSize);
        const QRectF box(
            tip.x() - m_pinSize.width() / 2.0, tip.y() - m_pinSize.height(), m_pinSize.width(), m_pinSize.height());
        if (box.contains(viewPoint))
            return int(i);
    }
    return std::nullopt;
}

void TileMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A set m_pressAt means that a left press is under way; the move and release handlers ignore
    // events without it.
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragged = false;
    setCursor(Qt::ClosedHandCursor);
}

void TileMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    // The slop is measured as the sum of both directions: 3 across and 2 down make 5, still a tap.
    // Once passed it is not tested again, so a drag back to its start does not turn into a tap.
    if (!m_dragged && (event->position() - *m_pressAt).manhattanLength() < kTapSlop)
        return;
    m_dragged = true;
    // On the first step m_lastDrag is still the press point, so the map makes up for the distance
    // held back by the slop.
    panBy(event->position() - m_lastDrag);
    m_lastDrag = event->position();
}

void TileMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const bool tap = !m_dragged;
    m_pressAt.reset();
    unsetCursor();
    if (tap) {
        if (const auto index = pinAt(event->position()))
            emit pinTapped(m_pins.at(*index).id);
    }
}

// The base handler is not called, so m_pressAt stays empty and the release that follows a double
// click is not taken for another tap.
void TileMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    zoomAround(1, event->position());
}

void TileMapView::wheelEvent(QWheelEvent* event)
{
    // One notch is half a zoom level; touchpads scroll in smaller steps.
    const double steps = event->angleDelta().y() / 240.0;
    // A purely sideways scroll has no vertical part and leaves the zoom alone.
    if (steps != 0)
        zoomAround(steps, event->position());
    // Accepted in either case, so that a scrolling page around the map does not move with it.
    event->accept();
}

void TileMapView::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    // The equals key is the plus key without Shift on many keyboards.
    case Qt::Key_Equal:
        zoomAround(1, middle);
        return;
    case Qt::Key_Minus:
        zoomAround(-1, middle);
        return;
    // The arrows move the view, so the picture goes the other way: left shifts it 80 pixels to the
    // right.
    case Qt::Key_Left:
        panBy(QPointF(80, 0));
        return;
    case Qt::Key_Right:
        panBy(QPointF(-80, 0));
        return;
    case Qt::Key_Up:
        panBy(QPointF(0, 80));
        return;
    case Qt::Key_Down:
        panBy(QPointF(0, -80));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool TileMapView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture gives the change of scale since its last event: 0.1 means 1.1 times as
            // large, which is log2(1.1), about 0.14 of a level.
            zoomAround(std::log2(1 + gesture->value()), gesture->position());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                m_pinchStartZoom = m_zoom;
            const QPointF at = mapFromGlobal(pinch->centerPoint().toPoint());
            // The total factor counts from the start of the pinch, so the target is the starting
            // zoom plus its logarithm, and zoomAround() gets what is left to go. Started at 14
            // with a factor of 2 the target is 15; from 14.6 the step is 0.4. The floor of 0.01
            // keeps the logarithm finite.
            zoomAround(m_pinchStartZoom + std::log2(std::max(0.01, pinch->totalScaleFactor())) - m_zoom, at);
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace orvex
