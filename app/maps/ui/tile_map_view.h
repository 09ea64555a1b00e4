#pragma once

#include "app/maps/tile_math.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class TileSource;

// A pin on the map: where, its colour and what a tap on it names.
struct MapPin
{
    GeoPoint point;
    QColor color;
    QString id;
    bool emphasised = false;
};

// The map: tiles of a `TileSource` under the pins, a route line and the user's position; without
// a source a plain grid. Drag, wheel and pinch move the camera; every move of the camera (the
// program's too) calls the move-start, position and move-end callbacks, move-end 260 ms after the
// last move. A move the program started (`setCamera`, `fitPoints`) is marked by
// `programmaticMove()` until the user moves the map.
class TileMapView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMoveEndDelay{260};

    explicit TileMapView(QWidget* parent = nullptr);
    ~TileMapView() override;

    // Street tiles are drawn for the day: in the dark theme the view lays a shade over them, as
    // map apps do. `imagery` (a satellite layer) is shown as it is.
    static constexpr qreal kDarkStreetShade = 0.38;
    void setTileSource(std::shared_ptr<TileSource> source, bool imagery = false);
    bool shadesTiles() const;
    TileSource* tileSource() const { return m_source.get(); }
    void setAttribution(const QString& text);

    GeoPoint centre() const { return m_centre; }
    double zoom() const { return m_zoom; }
    void setCamera(const GeoPoint& centre, double zoom);
    // Centres the points with `padding` pixels around them, at most at `maxZoom`.
    void fitPoints(const QList<GeoPoint>& points, int padding = 48, double maxZoom = 17);

    void setPins(QList<MapPin> pins);
    const QList<MapPin>& pins() const { return m_pins; }
    void setPinSize(const QSize& size);
    void setRoute(QList<GeoPoint> route, const QColor& color);
    void setUserPosition(const std::optional<GeoPoint>& position);

    bool isMoving() const { return m_moving; }
    bool programmaticMove() const { return m_programmatic; }

    std::function<void()> onMoveStart;
    std::function<void(const GeoPoint& centre, double zoom)> onPosition;
    std::function<void()> onMoveEnd;

    // The user's own moves, as the view's input makes them (tests drive these too).
    void panBy(const QPointF& pixels);
    void zoomAround(double steps, const QPointF& viewPoint);

signals:
    void pinTapped(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void moveCamera(const GeoPoint& centre, double zoom, bool byProgram);
    void paintTiles(QPainter& p);
    void paintGrid(QPainter& p);
    const QPixmap& pinPixmap(const QColor& color, bool emphasised);
    std::optional<int> pinAt(const QPointF& viewPoint) const;

    std::shared_ptr<TileSource> m_source;
    bool m_imagery = false;
    QMetaObject::Connection m_sourceConnection;
    QString m_attribution;
    GeoPoint m_centre{33.3152, 44.3661};
    double m_zoom = 12;
    QList<MapPin> m_pins;
    QSize m_pinSize{30, 38};
    QHash<quint64, QPixmap> m_pinPixmaps;
    QList<GeoPoint> m_route;
    QColor m_routeColor;
    std::optional<GeoPoint> m_user;
    bool m_moving = false;
    bool m_programmatic = false;
    QTimer m_moveEnd;
    std::optional<QPointF> m_pressAt;
    QPointF m_lastDrag;
    bool m_dragged = false;
    double m_pinchStartZoom = 0;
};

} // namespace orvex
