/*
 * Serves decoded map tiles from memory, then disk, then network, without blocking the UI thread. A
 * request that misses the pixmap cache starts a disk read in a worker; if that gives no picture,
 * the key joins a queue that a few parallel requests empty. Downloaded bytes are decoded and
 * stored by another worker, and the finished picture goes into the cache before `tileArrived` is
 * emitted. A key stays in `m_pending` through all these stages, so repeated calls from painting
 * don't start a second fetch. Workers get copies of paths and bytes, while the members are touched
 * only from callbacks on the source's own thread.
 */
#include "app/maps/ui/tile_source.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/net/backend_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kParallelFetches = 4;
constexpr int kMaxQueuedFetches = 96;
constexpr qint64 kRetryAfterMs = 30'000;
constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;

// Packs a tile into one key: zoom from bit 48, x in bits 24 to 47, y in bits 0 to 23. Both x and y
// must lie in 0 to 2^24 - 1, or they spill into the neighbouring field. Zoom 1, x 1, y 0 gives
// 2^48 + 2^24.
quint64 tileKey(const TileId& t)
{
    return (quint64(quint32(t.zoom)) << 48) | (quint64(quint32(t.x)) << 24) | quint64(quint32(t.y));
}

// Exact inverse of `tileKey` while x and y keep to their 24 bits; the queue holds only keys, so
// paths and addresses are rebuilt through it.
TileId tileOfKey(quint64 key)
{
    return {int(key >> 48), int((key >> 24) & 0xFFFFFF), int(key & 0xFFFFFF)};
}

struct DecodeResult
{
    QImage image;
    qint64 bytesWritten = 0;
};

// Runs in a worker. A missing or undecodable file gives a null image, which sends the tile on to
// the network.
DecodeResult decodeTileFile(const QString& path)
{
    DecodeResult r;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        r.image.loadFromData(file.read(kMaxTileBytes));
        file.close();
        // Touched so that pruning takes the least recently used first.
        if (!r.image.isNull())
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    // Converted here, in the worker, so that making the pixmap on the UI thread has little left to
    // do.
    if (!r.image.isNull())
        r.image = std::move(r.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return r;
}

// Runs in a worker. Bytes that don't decode are never stored. When only the writing fails, the
// image is still returned with `bytesWritten` 0, so the tile is shown and the disk count stays
// unchanged.
DecodeResult decodeAndStore(const QByteArray& bytes, const QString& path)
{
    DecodeResult r;
    r.image.loadFromData(bytes);
    if (r.image.isNull())
        return r;
    r.image = std::move(r.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // `QSaveFile` puts the file in place only on commit, so a disk read of the same tile never
    // meets a half-written one.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        r.bytesWritten = bytes.size();
    return r;
}

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    // The pattern must match the suffix that `cacheFileOf` gives, here and in `pruneFolder`, or
    // files escape the count.
    QDirIterator it(folder, {u"*.tile"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Removes the least recently used files until the folder holds at most `target` bytes; what is left.
qint64 pruneFolder(const QString& folder, qint64 target)
{
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator it(folder, {u"*.tile"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(it.fileInfo());
        total += files.last().size();
    }
    std::sort(files.begin(), files.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    // With files of 40, 30 and 50 MB, oldest first, and a target of 72, the total goes 120, 80, 50
    // and the newest file stays.
    for (const QFileInfo& f : files) {
        if (total <= target)
            break;
        // A file that can't be removed stays in the total, and the next one is tried instead.
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
    return total;
}

} // namespace

TileSource::TileSource(QString urlTemplate, QString cacheFolder, qint64 maxDiskBytes, QObject* parent)
    : QObject(parent),
      m_template(std::move(urlTemplate)),
      m_folder(std::move(cacheFolder)),
      m_maxDiskBytes(maxDiskBytes)
{
    // About 400 tiles of 256 by 256.
    m_pixmaps.setMaxCost(400 * kMapTileSize * kMapTileSize);
    // Walks of the whole folder wait for the disk: on the program's own workers, not Qt's pool.
    auto counting = QtConcurrent::run(&dataWorkers(), folderBytes, m_folder);
    auto* watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher] {
        // Files written while counting may or may not be in the count.
        m_diskBytes = std::max(watcher->result(), m_diskBytes);
        watcher->deleteLater();
        pruneDisk();
    });
    // Set only after the connection is made, so that a count that ends quickly still reaches the
    // callback.
    watcher->setFuture(counting);
}

// The watchers are children of the source and the callbacks use it as their context, so none of
// them runs after it is gone.
TileSource::~TileSource() = default;

bool TileSource::isUsableTemplate(const QString& urlTemplate)
{
    if (!urlTemplate.contains(u"{z}") || !urlTemplate.contains(u"{x}") || !urlTemplate.contains(u"{y}"))
        return false;
    // The place holders are filled with sample values first, so that the check sees an address of
    // the same form as `urlOf` builds.
    const QUrl url(QString(urlTemplate)
                       .replace(u"{z}"_s, u"0"_s)
                       .replace(u"{x}"_s, u"0"_s)
                       .replace(u"{y}"_s, u"0"_s)
                       .replace(u"{s}"_s, u"a"_s));
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

std::shared_ptr<TileSource> TileSource::forTemplate(const QString& urlTemplate)
{
    // Weak pointers: a layer lives as long as something outside holds it. Once it has expired, the
    // next call builds a new one over the same folder and replaces the entry.
    static QHash<QString, std::weak_ptr<TileSource>> layers;
    if (!isUsableTemplate(urlTemplate))
        return nullptr;
    if (auto kept = layers.value(urlTemplate).lock())
        return kept;
    // The folder name comes from the template alone, so a later run finds the same files again and
    // two templates don't mix their tiles.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/map_tiles/"_s + name;
    auto layer = std::make_shared<TileSource>(urlTemplate, folder);
    layers.insert(urlTemplate, layer);
    return layer;
}

QUrl TileSource::urlOf(const TileId& t) const
{
    QString text = m_template;
    text.replace(u"{z}"_s, QString::number(t.zoom))
        .replace(u"{x}"_s, QString::number(t.x))
        .replace(u"{y}"_s, QString::number(t.y))
        .replace(u"{s}"_s, u"a"_s);
    return QUrl(text);
}

QString TileSource::cacheFileOf(const TileId& t) const
{
    return m_folder + u'/' + QString::number(t.zoom) + u'/' + QString::number(t.x) + u'_' + QString::number(t.y)
        + u".tile"_s;
}

QPixmap TileSource::cachedTile(const TileId& t) const
{
    if (const QPixmap* p = m_pixmaps.object(tileKey(t)))
        return *p;
    return {};
}

QPixmap TileSource::tile(const TileId& t)
{
    const quint64 key = tileKey(t);
    // A copy is returned because the cache owns the pixmap and may delete it at a later insert.
    if (const QPixmap* p = m_pixmaps.object(key))
        return *p;
    if (!m_pending.contains(key)) {
        const auto failed = m_failedAt.constFind(key);
        // A tile that failed at 100,000 ms is asked for again from 130,000 ms on; until then each
        // repaint gets a null pixmap without a new fetch.
        if (failed == m_failedAt.cend() || nowMs() - *failed >= kRetryAfterMs)
            startFetch(key);
    }
    return {};
}

void TileSource::keepOnly(const QList<TileId>& wanted)
{
    QSet<quint64> keys;
    for (const TileId& t : wanted)
        keys.insert(tileKey(t));
    for (auto it = m_networkQueue.begin(); it != m_networkQueue.end();) {
        if (keys.contains(*it)) {
            ++it;
        } else {
            // Taken out of `m_pending` too, or `tile` would take the key for one still on its way
            // and never fetch it again. Disk reads and requests already running are left alone.
            m_pending.remove(*it);
            it = m_networkQueue.erase(it);
        }
    }
}

void TileSource::startFetch(quint64 key)
{
    m_pending.insert(key);
    const QString path = cacheFileOf(tileOfKey(key));
    auto reading = QtConcurrent::run(&dataWorkers(), decodeTileFile, path);
    auto* watcher = new QFutureWatcher<DecodeResult>(this);
    connect(watcher, &QFutureWatcher<DecodeResult>::finished, this, [this, watcher, key] {
        const DecodeResult r = watcher->result();
        watcher->deleteLater();
        if (!r.image.isNull()) {
            onDecoded(key, r.image, false, 0);
            return;
        }
        if (!m_pending.contains(key))
            return;
        m_networkQueue.removeAll(key);
        m_networkQueue.append(key);
        // The oldest wishes go when the queue passes its limit; no longer pending, they can be
        // asked for again by `tile`.
        while (m_networkQueue.size() > kMaxQueuedFetches)
            m_pending.remove(m_networkQueue.takeFirst());
        pumpNetwork();
    });
    watcher->setFuture(reading);
}

void TileSource::pumpNetwork()
{
    while (m_networkRunning.size() < kParallelFetches && !m_networkQueue.isEmpty()) {
        // The newest wish first: what the user looks at now.
        const quint64 key = m_networkQueue.takeLast();
        m_networkRunning.insert(key);
        ++m_networkFetches;
        QNetworkReply* reply = startPlainGet(urlOf(tileOfKey(key)));
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
            reply->deleteLater();
            // The connection is free from here on, while the key stays pending until its bytes are
            // decoded.
            m_networkRunning.remove(key);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A network error, a status other than 200 and an empty body all end as empty bytes,
            // and so as one kind of failure.
            const QByteArray bytes
                = reply->error() == QNetworkReply::NoError && status == 200 ? reply->read(kMaxTileBytes) : QByteArray();
            if (bytes.isEmpty()) {
                m_pending.remove(key);
                m_failedAt.insert(key, nowMs());
                pumpNetwork();
                return;
            }
            auto decoding = QtConcurrent::run(&dataWorkers(), decodeAndStore, bytes, cacheFileOf(tileOfKey(key)));
            auto* watcher = new QFutureWatcher<DecodeResult>(this);
            connect(watcher, &QFutureWatcher<DecodeResult>::finished, this, [this, watcher, key] {
                const DecodeResult r = watcher->result();
                watcher->deleteLater();
                if (r.image.isNull()) {
                    m_pending.remove(key);
                    m_failedAt.insert(key, nowMs());
                } else {
                    onDecoded(key, r.image, true, r.bytesWritten);
                }
            });
            watcher->setFuture(decoding);
            pumpNetwork();
        });
    }
}

// The shared end of the disk and network paths. The cache cost is the picture's pixel count, so a
// 512 by 512 tile takes the room of four at 256 by 256. The signal comes last, so that a slot
// calling `tile` already finds the pixmap.
void TileSource::onDecoded(quint64 key, const QImage& image, bool fromNetwork, qint64 bytesWritten)
{
    m_pending.remove(key);
    m_failedAt.remove(key);
    // Wrapping a decoded picture is the one step left to the UI thread.
    m_pixmaps.insert(key, new QPixmap(QPixmap::fromImage(image)), image.width() * image.height());
    if (fromNetwork) {
        m_diskBytes += bytesWritten;
        // A prune running now may have listed the folder before this file was in it.
        if (m_pruning)
            m_writtenWhilePruning += bytesWritten;
        pruneDisk();
    }
    emit tileArrived();
}

// One prune at a time. With a limit of 96 MiB, it starts once the count is above 96 and aims for
// 72.
void TileSource::pruneDisk()
{
    if (m_pruning || m_diskBytes <= m_maxDiskBytes)
        return;
    m_pruning = true;
    // Down to three quarters, so that pruning runs seldom.
    auto pruning = QtConcurrent::run(&dataWorkers(), pruneFolder, m_folder, m_maxDiskBytes * 3 / 4);
    auto* watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher] {
        // Bytes written meanwhile are added to what the prune found. A file it had already listed
        // may count twice, which makes the sum too high rather than too low.
        m_diskBytes = watcher->result() + m_writtenWhilePruning;
        m_writtenWhilePruning = 0;
        m_pruning = false;
        watcher->deleteLater();
        // Checked again because the writes made during the prune may have passed the limit;
        // `m_pruning` must be cleared before this call.
        pruneDisk();
    });
    watcher->setFuture(pruning);
}

} // namespace orvex
