/*
 * Converts between coordinates, pixels of a square Mercator world and map tiles, and lays tiles
 * and pins out in a view. World pixels start at the north-west corner, with x growing east and y
 * growing south. The world repeats sideways but ends at the top and bottom, so x values are
 * wrapped and y values clamped throughout. tilesCovering and viewPixelOf clamp the zoom alike and
 * measure from the same centre, which keeps pins on their tiles.
 */
#include "app/maps/tile_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex {

double clampMapLatitude(double latitude)
{
    // At a pole the projection in worldPixelOf would run to infinity.
    return std::clamp(latitude, -kMapMaxLatitude, kMapMaxLatitude);
}

double clampMapZoom(double zoom)
{
    return std::clamp(zoom, kMapMinZoom, kMapMaxZoom);
}

double wrapLongitude(double longitude)
{
    // fmod keeps the sign, hence the correction: 190 gives -170, -190 gives 170, and 180 itself
    // gives -180.
    const double wrapped = std::fmod(longitude + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}

double mapWorldSize(double zoom)
{
    return kMapTileSize * std::exp2(zoom);
}

QPointF worldPixelOf(const GeoPoint& point, double zoom)
{
    const double size = mapWorldSize(zoom);
    const double x = (wrapLongitude(point.longitude) + 180.0) / 360.0 * size;
    const double sinLat = std::sin(clampMapLatitude(point.latitude) * std::numbers::pi / 180.0);
    // The equator has a sine of 0 and lands at half the size; northern points come out smaller.
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi)) * size;
    return {x, std::clamp(y, 0.0, size)};
}

GeoPoint geoPointOf(const QPointF& worldPixel, double zoom)
{
    const double size = mapWorldSize(zoom);
    // A pixel above or below the world reads as its edge, whereas x wraps round.
    const double y = std::clamp(worldPixel.y(), 0.0, size);
    const double n = std::numbers::pi * (1 - 2 * y / size);
    return {clampMapLatitude(std::atan(std::sinh(n)) * 180.0 / std::numbers::pi),
        wrapLongitude(worldPixel.x() / size * 360.0 - 180.0)};
}

int wrapTileX(int x, int zoom)
{
    const int count = 1 << zoom;
    // At zoom 2 there are 4 columns: 5 becomes 1, and -1 stays -1 under % and is lifted to 3.
    const int wrapped = x % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

TileId tileOf(const GeoPoint& point, int zoom)
{
    zoom = static_cast<int>(clampMapZoom(zoom));
    const QPointF pixel = worldPixelOf(point, zoom);
    // At zoom 2 the last index is 3, while a pixel at the full world size would divide to 4.
    const int last = (1 << zoom) - 1;
    // The southern limit and the date line's eastern side fall on the edge of the world.
    return {zoom, std::min(static_cast<int>(pixel.x() / kMapTileSize), last),
        std::min(static_cast<int>(pixel.y() / kMapTileSize), last)};
}

QList<TilePlacement> tilesCovering(const GeoPoint& centre, double zoom, const QSizeF& viewSize)
{
    zoom = clampMapZoom(zoom);
    const int tileZoom = static_cast<int>(std::floor(zoom));
    // Tiles exist for whole zooms, so zoom 3.5 draws level 3 enlarged by about 1.41.
    const double tileSide = kMapTileSize * std::exp2(zoom - tileZoom);
    const QPointF centrePixel = worldPixelOf(centre, zoom);
    const QPointF origin = centrePixel - QPointF(viewSize.width() / 2, viewSize.height() / 2);
    const int firstX = static_cast<int>(std::floor(origin.x() / tileSide));
    // A view ending exactly on the edge after three tiles gives 3 - 1 = 2, so no unseen column is
    // added.
    const int lastX = static_cast<int>(std::ceil((origin.x() + viewSize.width()) / tileSide)) - 1;
    const int rows = 1 << tileZoom;
    const int firstY = std::max(0, static_cast<int>(std::floor(origin.y() / tileSide)));
    const int lastY = std::min(rows - 1, static_cast<int>(std::ceil((origin.y() + viewSize.height()) / tileSide)) - 1);
    QList<TilePlacement> tiles;
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            // The id uses the wrapped column, the rectangle the unwrapped one; a tile repeated in
            // a wide view thus gets separate positions.
            tiles.append({{tileZoom, wrapTileX(x, tileZoom), y},
                QRectF(x * tileSide - origin.x(), y * tileSide - origin.y(), tileSide, tileSide)});
        }
    }
    return tiles;
}

QPointF viewPixelOf(const GeoPoint& point, const GeoPoint& centre, double zoom, const QSizeF& viewSize)
{
    zoom = clampMapZoom(zoom);
    const double size = mapWorldSize(zoom);
    const QPointF centrePixel = worldPixelOf(centre, zoom);
    QPointF offset = worldPixelOf(point, zoom) - centrePixel;
    // Takes the nearest copy of the point: from a centre at -179, a point at 179 is 358 degrees
    // off, which becomes -2.
    offset.setX(offset.x() - size * std::round(offset.x() / size));
    return QPointF(viewSize.width() / 2, viewSize.height() / 2) + offset;
}

} // namespace orvex
