#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QImage>

#include <functional>

class QPainter;
class QWidget;

namespace orvex {

// A widget's drawing kept as a picture while what it draws stays the same. Whatever moves over
// the widget (an overlay's animation, a glow) makes Qt repaint what lies under it; with the
// picture kept, that repaint copies pixels instead of drawing gradients, text and blurs again.
class PaintCache
{
public:
    // Puts the kept picture of `widget` on `painter`, drawn afresh with `draw` when `key`, the
    // widget's size, its pixel ratio or the theme changed. `draw` paints in the widget's
    // coordinates, as its paintEvent would.
    void paint(
        QPainter& painter, const QWidget& widget, const QByteArray& key, const std::function<void(QPainter&)>& draw);
    void invalidate() { m_picture = QImage(); }
    // How many times the picture was drawn (a repaint from the cache draws nothing).
    int draws() const { return m_draws; }

private:
    QImage m_picture;
    QByteArray m_key;
    int m_draws = 0;
};

// Builds a cache key from the values a drawing depends on: `paintKey(a, b, c)`.
template <typename... Parts> QByteArray paintKey(const Parts&... parts)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    (out << ... << parts);
    return key;
}

} // namespace orvex
