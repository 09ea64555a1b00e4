#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace orvex {

// The pictures of the device cards, drawn from the compiled resources. Rasters are decoded once, at
// one height for every size a card shows (three times the 84 px card), and kept for the run; a
// vector picture is drawn with white as its current colour. Pixmaps of the size a card asks are
// kept too, so a rebuilt card draws its picture in its first frame.
inline constexpr int kDevicePictureDecodeHeight = 288;

// The picture fitted inside `box` (logical pixels) at `dpr`, its proportions kept; a null pixmap
// when it cannot be read.
QPixmap devicePicturePixmap(const QString& path, bool isSvg, QSize box, qreal dpr);

// Decodes a raster ahead of the card that shows it.
void precacheDevicePicture(const QString& path);

// How many rasters have been decoded (tests read it).
int devicePictureDecodes();

} // namespace orvex
