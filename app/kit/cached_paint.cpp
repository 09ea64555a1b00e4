#include "app/kit/cached_paint.h"

#include <QCache>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvex {

namespace {
// Pictures of one item each, by key: about eighty card heads, of which a search's likely next
// letters take up to half ahead. A picture dropped from the cache leaves its image, memory touched
// and paint engine made, to the next picture of its size: a new image's memory (its pages faulted in
// as it is cleared) and engine cost about as much as drawing the item. UI thread.
struct OneItemPicture;

struct OneItemStore
{
    static constexpr qsizetype kSpareBytes = 1024 * 1024;
    QHash<quint64, QList<QImage>> spares; // by device size
    qsizetype spareBytes = 0;
    QCache<QString, OneItemPicture> pictures{6144}; // in KiB

    ~OneItemStore();

    static quint64 sizeKey(QSize s) { return quint64(quint32(s.width())) << 32 | quint32(s.height()); }

    QImage take(QSize deviceSize)
    {
        const auto it = spares.find(sizeKey(deviceSize));
        if (it == spares.end() || it->isEmpty())
            return QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
        QImage image = it->takeLast();
        spareBytes -= image.sizeInBytes();
        return image;
    }
    bool giveBack(QImage image)
    {
        // Only an image no copy shares: painting it again must not detach it from its engine.
        if (image.isNull() || !image.isDetached() || spareBytes + image.sizeInBytes() > kSpareBytes)
            return false;
        spareBytes += image.sizeInBytes();
        spares[sizeKey(image.size())].append(std::move(image));
        return true;
    }
};

struct OneItemPicture
{
    OneItemStore* store;
    QImage image;
    ~OneItemPicture() { store->giveBack(std::move(image)); }
};

OneItemStore::~OneItemStore()
{
    pictures.clear(); // while the spares still take their images
}

OneItemStore& oneItemStore()
{
    static OneItemStore store;
    // The images and their paint engines go while the application still lives.
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] {
            oneItemStore().pictures.clear();
            oneItemStore().spares.clear();
            oneItemStore().spareBytes = 0;
        });
        return true;
    }();
    Q_UNUSED(emptiedAtExit);
    return store;
}

// Looks of one item painted once so far, whose picture a second paint makes. UI thread.
QSet<QString>& oncePainted()
{
    static QSet<QString> keys;
    return keys;
}

// What a painter on a new picture starts with.
struct PictureStart
{
    QPen pen;
    QBrush brush;
    QPainter::RenderHints hints;
    Qt::LayoutDirection direction;
};
const PictureStart& pictureStart()
{
    static const PictureStart start = [] {
        QPixmap pixmap(1, 1);
        QPainter p(&pixmap);
        return PictureStart{p.pen(), p.brush(), p.renderHints(), p.layoutDirection()};
    }();
    return start;
}

// Draws as into a new picture of the look, but in place.
void drawInPlace(QPainter& p, const QPointF& at, const std::function<void(QPainter&)>& draw)
{
    const PictureStart& start = pictureStart();
    p.save();
    p.translate(at);
    p.setPen(start.pen);
    p.setBrush(start.brush);
    p.setFont(QFont()); // the application's, as a picture's painter has it
    p.setRenderHints(~start.hints, false);
    p.setRenderHints(start.hints, true);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setLayoutDirection(start.direction);
    draw(p);
    p.restore();
}

qint64 sharedDrawn = 0; // UI thread
qint64 oneItemInPlace = 0; // UI thread

// The key a picture is kept under: the look's, its size and ratio. The ratio in thousandths:
// formatting a real cost more than the rest of a hit.
QString fullKey(const QString& key, QSize size, qreal dpr)
{
    return key + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@'
        + QString::number(qRound(dpr * 1000));
}

// Makes and keeps the picture of a look of one item, put down on `onto` at `at` first if given.
void makeOneItemPicture(const QString& full, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw,
    QPainter* onto = nullptr, QPointF at = {})
{
    OneItemStore& store = oneItemStore();
    auto* picture = new OneItemPicture{&store, store.take(size * dpr)};
    picture->image.setDevicePixelRatio(dpr);
    picture->image.fill(Qt::transparent);
    QPainter into(&picture->image);
    draw(into);
    into.end();
    if (onto)
        onto->drawImage(at, picture->image);
    store.pictures.insert(full, picture, std::max<qsizetype>(1, picture->image.sizeInBytes() / 1024));
}

enum class Painted { copied, drawnInPlace, drawn };

Painted paintLook(QPainter& p, const QPointF& at, QSize size, qreal dpr, const QString& full,
    const std::function<void(QPainter&)>& draw, PictureKeep keep)
{
    const bool oneItem = keep != PictureKeep::shared;
    if (oneItem) {
        if (const OneItemPicture* kept = oneItemStore().pictures.object(full)) {
            p.drawImage(at, kept->image);
            return Painted::copied;
        }
    }
    // Only where a picture would be put down as it is: whole, unscaled.
    const bool inPlace = keep == PictureKeep::oneItemWhenRepainted && p.opacity() == 1
        && p.compositionMode() == QPainter::CompositionMode_SourceOver
        && p.transform().type() <= QTransform::TxTranslate;
    if (inPlace && !oncePainted().remove(full)) {
        if (oncePainted().size() >= 2048) // a long session starts the table again
            oncePainted().clear();
        oncePainted().insert(full);
        ++oneItemInPlace;
        drawInPlace(p, at, draw);
        return Painted::drawnInPlace;
    }
    if (oneItem) {
        makeOneItemPicture(full, size, dpr, draw, &p, at);
        return Painted::drawn;
    }
    QPixmap pixmap;
    if (!QPixmapCache::find(full, &pixmap)) {
        QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter into(&image);
        draw(into);
        into.end();
        // A look without a see-through pixel (a card's box with its ground in its corners) is kept
        // without its alpha, and copying it copies lines instead of blending them.
        pixmap = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(full, pixmap);
        ++sharedDrawn;
        p.drawPixmap(at, pixmap);
        return Painted::drawn;
    }
    p.drawPixmap(at, pixmap);
    return Painted::copied;
}

// Looks of one item drawn in place whose pictures wait for the event loop to be idle: a zero timer,
// which runs when the events waiting have been handled, makes what fits in a short budget a turn.
// UI thread.
struct LaterPicture
{
    QPointer<QWidget> owner;
    QString key;
    QString full;
    QSize size;
    qreal dpr = 1;
    std::function<QString()> lookNow;
    std::function<void(QPainter&)> draw;
};

struct LaterPictures
{
    static constexpr qsizetype kMost = 128;
    static constexpr qint64 kTurnBudgetNs = 1'000'000;
    QList<LaterPicture> waiting;
    QPointer<QTimer> timer;

    void add(LaterPicture later)
    {
        // An owner drawn in place again shows its new look only.
        waiting.removeIf([&](const LaterPicture& w) { return w.owner == later.owner || !w.owner; });
        if (waiting.size() >= kMost)
            waiting.removeFirst();
        waiting.append(std::move(later));
        if (!timer) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            timer = new QTimer(app);
            timer->setSingleShot(true);
            timer->setInterval(0);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { turn(); });
        }
        if (!timer->isActive())
            timer->start();
    }

    void turn()
    {
        QElapsedTimer spent;
        spent.start();
        while (!waiting.isEmpty()) {
            make(waiting.takeFirst());
            if (spent.nsecsElapsed() >= kTurnBudgetNs)
                break;
        }
        if (!waiting.isEmpty() && timer)
            timer->start();
    }

    // Only for a look its owner still shows on screen, at the size and ratio it was drawn at.
    static void make(const LaterPicture& later)
    {
        QWidget* owner = later.owner;
        if (!owner || !owner->isVisible() || owner->size() != later.size
            || qRound(owner->devicePixelRatioF() * 1000) != qRound(later.dpr * 1000))
            return;
        if (oneItemStore().pictures.contains(later.full) || !oncePainted().contains(later.full))
            return;
        if (owner->visibleRegion().isEmpty() || later.lookNow() != later.key)
            return;
        oncePainted().remove(later.full);
        makeOneItemPicture(later.full, later.size, later.dpr, later.draw);
    }
};

LaterPictures& laterPictures()
{
    static LaterPictures later;
    return later;
}

} // namespace

qint64 sharedPicturesDrawn()
{
    return sharedDrawn;
}

qint64 oneItemLooksDrawnInPlace()
{
    return oneItemInPlace;
}

void pictureOneItemAhead(const QString& key, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw)
{
    if (size.isEmpty())
        return;
    const QString full = fullKey(key, size, dpr);
    if (oneItemStore().pictures.contains(full))
        return;
    oncePainted().remove(full);
    makeOneItemPicture(full, size, dpr, draw);
}

bool hasOneItemPicture(const QString& key, QSize size, qreal dpr)
{
    return !size.isEmpty() && oneItemStore().pictures.contains(fullKey(key, size, dpr));
}

void paintCached(QPainter& p, const QPointF& at, QSize size, qreal dpr, const QString& key,
    const std::function<void(QPainter&)>& draw, PictureKeep keep)
{
    if (size.isEmpty())
        return;
    paintLook(p, at, size, dpr, fullKey(key, size, dpr), draw, keep);
}

void paintOneItem(QPainter& p, QWidget* owner, const QString& key, std::function<QString()> lookNow,
    std::function<void(QPainter&)> draw)
{
    const QSize size = owner->size();
    if (size.isEmpty())
        return;
    const qreal dpr = owner->devicePixelRatioF();
    QString full = fullKey(key, size, dpr);
    if (paintLook(p, QPointF(0, 0), size, dpr, full, draw, PictureKeep::oneItemWhenRepainted) == Painted::drawnInPlace)
        laterPictures().add({owner, key, std::move(full), size, dpr, std::move(lookNow), std::move(draw)});
}

QList<bool> paintKeptPictures(QPainter& p, qreal dpr, const QList<PlacedLook>& looks)
{
    const qsizetype n = looks.size();
    QVarLengthArray<QImage, 8> images(n);
    QVarLengthArray<QPixmap, 8> pixmaps(n);
    QList<bool> put(n, true);
    for (qsizetype i = 0; i < n; ++i) {
        const PlacedLook& look = looks.at(i);
        if (look.size.isEmpty()) {
            put[i] = false;
        } else if (look.keep == PictureKeep::shared) {
            put[i] = QPixmapCache::find(fullKey(look.key, look.size, dpr), &pixmaps[i]);
        } else if (const OneItemPicture* kept = oneItemStore().pictures.object(fullKey(look.key, look.size, dpr))) {
            images[i] = kept->image;
        } else {
            put[i] = false;
        }
    }
    // A look left takes its group with it, and a look left covers the later ones over it; again
    // until nothing more is left (a handful of looks).
    for (bool changed = true; changed;) {
        changed = false;
        QVarLengthArray<QRectF, 8> left;
        for (qsizetype i = 0; i < n; ++i) {
            const PlacedLook& look = looks.at(i);
            const QRectF r(look.at, QSizeF(look.size));
            bool now = put.at(i);
            for (qsizetype j = 0; j < n && now && look.group >= 0; ++j)
                now = looks.at(j).group != look.group || put.at(j);
            for (qsizetype j = 0; j < left.size() && now; ++j)
                now = !left.at(j).intersects(r);
            if (!now)
                left.append(r);
            if (now != put.at(i)) {
                put[i] = now;
                changed = true;
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!put.at(i))
            continue;
        if (images.at(i).isNull())
            p.drawPixmap(looks.at(i).at, pixmaps.at(i));
        else
            p.drawImage(looks.at(i).at, images.at(i));
    }
    return put;
}

void reserveOneItemPictures(QSize size, qreal dpr, int count)
{
    OneItemStore& store = oneItemStore();
    const QSize deviceSize = size * dpr;
    const qsizetype have = store.spares.value(OneItemStore::sizeKey(deviceSize)).size();
    for (qsizetype i = have; i < count && !size.isEmpty(); ++i) {
        QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter(&image).end(); // its engine made
        if (!store.giveBack(std::move(image)))
            break;
    }
}

Qt::LayoutDirection pictureTextDirection()
{
    return pictureStart().direction;
}

namespace {

// Where a piece of `r` is drawn from: its picture's place, size and the piece's offset within it.
struct PiecePlace
{
    QPointF at;
    QSize size;
    QPointF fraction;
};

PiecePlace piecePlace(const QPainter& p, const QRectF& r)
{
    const QTransform transform = p.transform();
    const QPointF device = r.topLeft() + QPointF(transform.dx(), transform.dy());
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    // A margin for what a piece draws past its rectangle (a glyph's overhang).
    constexpr int kMargin = 2;
    const QPointF fraction = device - whole + QPointF(kMargin, kMargin);
    const QSize size(int(std::ceil(fraction.x() + r.width())) + kMargin + 1,
        int(std::ceil(fraction.y() + r.height())) + kMargin + 1);
    return {r.topLeft() - fraction, size, fraction};
}

qreal pixelRatioOf(const QPainter& p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

} // namespace

void paintCachedPiece(
    QPainter& p, const QRectF& r, const QString& key, const std::function<void(QPainter&, QRectF)>& draw)
{
    if (p.transform().type() > QTransform::TxTranslate || r.isEmpty()) {
        draw(p, r);
        return;
    }
    const PiecePlace place = piecePlace(p, r);
    const Qt::LayoutDirection direction = p.layoutDirection();
    paintCached(p, place.at, place.size, pixelRatioOf(p),
        key + u'|' + QString::number(int(direction)) + u'|' + QString::number(qRound(place.fraction.x() * 256)) + u','
            + QString::number(qRound(place.fraction.y() * 256)) + u',' + QString::number(qRound(r.width() * 256)) + u','
            + QString::number(qRound(r.height() * 256)),
        [&](QPainter& into) {
            into.setLayoutDirection(direction);
            draw(into, QRectF(place.fraction, r.size()));
        });
}

void paintPiece(QPainter& p, const QRectF& r, const std::function<void(QPainter&, QRectF)>& draw)
{
    // The pictures pieces are drawn through, by size in device pixels: the few sizes a card's amount
    // takes. One at a time (a piece drawn inside another gets its own). UI thread.
    static QHash<quint64, QImage> scratch;
    static bool drawing = false;
    if (p.transform().type() > QTransform::TxTranslate || r.isEmpty()) {
        draw(p, r);
        return;
    }
    const PiecePlace place = piecePlace(p, r);
    const qreal dpr = pixelRatioOf(p);
    const QSize deviceSize = place.size * dpr;
    const quint64 sizeKey = quint64(quint32(deviceSize.width())) << 32 | quint32(deviceSize.height());
    if (scratch.size() >= 16 && !scratch.contains(sizeKey))
        scratch.clear();
    QImage own;
    QImage& image = drawing ? own : scratch[sizeKey];
    if (image.isNull())
        image = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        const QScopedValueRollback busy(drawing, true);
        QPainter into(&image);
        into.setLayoutDirection(p.layoutDirection());
        draw(into, QRectF(place.fraction, r.size()));
    }
    p.drawImage(place.at, image);
}

} // namespace orvex
