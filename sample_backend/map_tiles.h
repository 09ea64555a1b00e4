#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvex::sample {

// The plain labelled map tiles the sample backend draws, so that the maps show without the
// Internet: "sample-tiles/{z}/{x}/{y}.png" (streets) and "sample-tiles/satellite/{z}/{x}/{y}.png",
// each a 256 by 256 PNG with a grid and its "z/x/y" written in it. None for any other path or a
// tile outside the world.
std::optional<QByteArray> sampleTileOf(const QString& path);

// A PNG of `width` by `height` pixels from rows of RGB bytes (tests read the tiles back).
QByteArray encodeRgbPng(const QByteArray& rgb, int width, int height);

} // namespace orvex::sample
