#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace orvex {

// Web-Mercator arithmetic of the tile map: the world at zoom z is a square of 256 * 2^z pixels,
// x growing eastwards from the date line, y southwards from the projection's northern limit.

inline constexpr int kMapTileSize = 256;
// The latitude at which the projected world becomes square; the map shows nothing beyond it.
inline constexpr double kMapMaxLatitude = 85.0511287798066;
inline constexpr double kMapMinZoom = 0;
inline constexpr double kMapMaxZoom = 19;

struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint&) const = default;
};

struct TileId
{
    int zoom = 0;
    int x = 0; // always in [0, 2^zoom)
    int y = 0;

    bool operator==(const TileId&) const = default;
};

// A tile and where it lands in the view; the same tile may land more than once on a view wider
// than the world.
struct TilePlacement
{
    TileId tile;
    QRectF target;
};

double clampMapLatitude(double latitude);
double clampMapZoom(double zoom);
// Into [-180, 180).
double wrapLongitude(double longitude);
// Width (and height) of the world in pixels at a zoom, which may be fractional.
double mapWorldSize(double zoom);

// The point's world pixel; latitudes beyond the limit are clamped, longitudes wrapped.
QPointF worldPixelOf(const GeoPoint& point, double zoom);
// The place of a world pixel: x wraps around the date line, y is clamped to the world.
GeoPoint geoPointOf(const QPointF& worldPixel, double zoom);

// The tile holding a point at a whole zoom.
TileId tileOf(const GeoPoint& point, int zoom);
// A tile column wrapped into the world, so that a view across the date line fetches real tiles.
int wrapTileX(int x, int zoom);

// The tiles that cover a view of `viewSize` pixels centred on `centre` at `zoom`: drawn from the
// whole zoom at or below it, scaled up to the fractional part. Rows above and below the world are
// left out, columns wrap.
QList<TilePlacement> tilesCovering(const GeoPoint& centre, double zoom, const QSizeF& viewSize);

// Where a place appears in that view (pixels from its top left); of the world's copies, the one
// nearest the centre.
QPointF viewPixelOf(const GeoPoint& point, const GeoPoint& centre, double zoom, const QSizeF& viewSize);

} // namespace orvex
