/*
 * Turns a picture file into a pixmap fitted to a box, through two shared caches that are never
 * emptied here. Rasters are decoded once per path and scaled from that copy for each box; SVGs are
 * rendered afresh for each new box or pixel ratio. Failures are cached too, so a file replaced
 * under the same path is not read again.
 */
#include "app/devices/ui/device_picture.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

struct PictureCaches
{
    QHash<QString, QImage> decoded; // raster path -> decoded at the one height; null when unreadable
    QHash<QString, QPixmap> fitted; // path|w|h|dpr -> the pixmap a card draws
    int decodes = 0;
};

PictureCaches& caches()
{
    static PictureCaches c;
    return c;
}

// The reference points into the hash, so use it before another path is decoded.
const QImage& decodedRaster(const QString& path)
{
    PictureCaches& c = caches();
    if (auto it = c.decoded.constFind(path); it != c.decoded.constEnd())
        return *it;
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (natural.isValid() && natural.height() > 0) {
        const int h = kDevicePictureDecodeHeight;
        // Keeps the proportions: 800 by 400 becomes twice as wide as the decode height. The 64-bit
        // product avoids overflow, and a very narrow picture keeps a width of 1.
        reader.setScaledSize(QSize(std::max(1, int(qint64(natural.width()) * h / natural.height())), h));
    }
    QImage image = reader.read();
    ++c.decodes;
    return *c.decoded.insert(path, image);
}

QPixmap renderSvg(const QString& path, QSize pixels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    bytes.replace("currentColor", "#FFFFFF");
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {};
    // An SVG without a size of its own fills the box; a 24 by 24 one in 100 by 60 becomes 60 by
    // 60.
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(pixels) : QSizeF(renderer.defaultSize());
    const QSize fitted = natural.scaled(QSizeF(pixels), Qt::KeepAspectRatio).toSize();
    QImage image(fitted.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&p);
    p.end();
    return QPixmap::fromImage(std::move(image));
}

} // namespace

QPixmap devicePicturePixmap(const QString& path, bool isSvg, QSize box, qreal dpr)
{
    if (box.isEmpty())
        return {};
    PictureCaches& c = caches();
    const QString key = u"%1|%2|%3|%4"_s.arg(path).arg(box.width()).arg(box.height()).arg(dpr);
    if (auto it = c.fitted.constFind(key); it != c.fitted.constEnd())
        return *it;
    // A 48 box at ratio 1.5 gets 72 pixels, and setting the ratio below makes it draw at 48 again.
    const QSize pixels = (QSizeF(box) * dpr).toSize();
    QPixmap pixmap;
    if (isSvg) {
        pixmap = renderSvg(path, pixels);
    } else {
        const QImage& image = decodedRaster(path);
        if (!image.isNull())
            pixmap = QPixmap::fromImage(image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(dpr);
    c.fitted.insert(key, pixmap);
    return pixmap;
}

void precacheDevicePicture(const QString& path)
{
    decodedRaster(path);
}

int devicePictureDecodes()
{
    return caches().decodes;
}

} // namespace orvex
