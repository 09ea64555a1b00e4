#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

class QPainter;
class QWidget;

namespace orvex {

// Where a picture is kept. Looks that many widgets show (a button's face, a card's box) stay in the
// process's pixmap cache; the look of one item (a debtor's head, a total shown for one search) goes
// to a small cache of its own, so that the thousands of them a long list shows push no shared look
// out, to be drawn again at its full cost. A look of one item that is mostly painted once (a card's
// head met while typing a search) is drawn in place at its first paint and its picture made only when
// the same look is painted again: a picture made and copied for one paint cost more than the paint.
enum class PictureKeep { shared, oneItem, oneItemWhenRepainted };

// Draws through the process's pixmap cache: the first paint of a look renders `draw` once into a
// pixmap of `size` at the device pixel ratio `dpr`, kept under `key` with the size and ratio; every
// later paint of that look (another widget of the same size and colours, a scrolled strip) copies
// the pixmap. The key must name everything else `draw` depends on. Drawn in place, `draw` gets the
// painter as a picture's painter starts: moved to `at`, with a new painter's pen, brush, font, hints
// and direction.
void paintCached(QPainter& p, const QPointF& at, QSize size, qreal dpr, const QString& key,
    const std::function<void(QPainter&)>& draw, PictureKeep keep = PictureKeep::shared);

// A look of one item over the whole of `owner` (a card's head), painted as `paintCached` paints with
// `PictureKeep::oneItemWhenRepainted`, whose picture is not left to a second paint: once the event
// loop is idle (between other events, a few pictures a turn) it is made if `owner` still shows that
// look on screen then (alive, shown, not out of view, of the same size and ratio, and `lookNow()`
// gives `key`). A look painted again, also when its widget comes back later, is then one copy.
// `draw` and `lookNow` are called only while `owner` lives.
void paintOneItem(QPainter& p, QWidget* owner, const QString& key, std::function<QString()> lookNow,
    std::function<void(QPainter&)> draw);

// A look that one widget paints through `paintCached` or `paintOneItem`, where its parent puts it down.
struct PlacedLook
{
    QPointF at;
    QSize size;
    QString key;
    PictureKeep keep = PictureKeep::shared;
    // Looks of one group (a widget's and those of the widgets inside it) are put down together or
    // left together; -1 stands alone.
    int group = -1;
};

// Puts down the pictures kept of `looks` in their order, as each one's own paint copies it: for a
// parent that puts its children's looks down itself (a debts card at rest). A group with a look whose
// picture is not kept now is left to its own paints, and so is any later look over a look left so
// (the widget's own paint comes after the parent's and would cover it). Per look, whether it was put
// down.
QList<bool> paintKeptPictures(QPainter& p, qreal dpr, const QList<PlacedLook>& looks);

// Readies up to `count` pictures of one item of `size` at `dpr` ahead (memory touched, engine made),
// taken by the next looks of that size before a new picture's memory is: for a warm-up. A picture
// dropped from the one-item cache is kept for the next the same way.
void reserveOneItemPictures(QSize size, qreal dpr, int count);

// Makes the picture of a look of one item ahead, as `paintOneItem` keeps it, unless it is kept
// already: a head that a likely next search shows, copied when it comes.
void pictureOneItemAhead(const QString& key, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw);
// Whether a look of one item is kept as a picture now.
bool hasOneItemPicture(const QString& key, QSize size, qreal dpr);
// How many looks of one item were drawn in place (no picture at hand) so far.
qint64 oneItemLooksDrawnInPlace();

// How many pictures of shared looks were drawn (not copied) so far: what a warm-up left undrawn.
qint64 sharedPicturesDrawn();

// The direction a new picture's painter lays text out in (a look drawn in place takes it too).
Qt::LayoutDirection pictureTextDirection();

// The same for a piece of a larger drawing that repeats from widget to widget (a chip, an amount):
// `draw` paints the piece into its picture at the rectangle it is given, which stands where `r`
// stands within a device pixel, so the copy looks as the piece drawn in place would. The key names
// the piece's look; the place within a pixel, the size and the painter's direction are added. Under
// a scaling or turning transform the piece is drawn in place.
void paintCachedPiece(
    QPainter& p, const QRectF& r, const QString& key, const std::function<void(QPainter&, QRectF)>& draw);

// A piece of one item only (a debtor's amount), drawn as `paintCachedPiece` would draw it, through a
// picture of its size that is used again for the next piece and keeps none: it looks as a kept piece
// does, and no look of one item takes a place in the shared cache.
void paintPiece(QPainter& p, const QRectF& r, const std::function<void(QPainter&, QRectF)>& draw);

} // namespace orvex
