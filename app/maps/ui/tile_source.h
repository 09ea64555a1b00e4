#pragma once

#include "app/maps/tile_math.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <memory>

namespace orvex {

// One XYZ tile layer of the map: pictures from a bounded disk cache or over the network (the
// program's User-Agent), decoded in workers, kept as pixmaps for painting. UI thread.
class TileSource final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultDiskBytes = 96LL * 1024 * 1024;

    // `urlTemplate` holds "{z}", "{x}" and "{y}" (and may hold "{s}", taken as "a"); `cacheFolder`
    // holds this layer's files, pruned, oldest first, to `maxDiskBytes`.
    TileSource(
        QString urlTemplate, QString cacheFolder, qint64 maxDiskBytes = kDefaultDiskBytes, QObject* parent = nullptr);
    ~TileSource() override;

    // An http or https address with a host and the three place holders.
    static bool isUsableTemplate(const QString& urlTemplate);
    // The layer of a deployment's address, cached under the program's cache folder; nullptr for an
    // unusable address. One per address for the run, shared by the views.
    static std::shared_ptr<TileSource> forTemplate(const QString& urlTemplate);

    QUrl urlOf(const TileId& tile) const;
    QString cacheFileOf(const TileId& tile) const;

    // The tile when it is decoded; else null, and it is fetched (disk, then network) unless it
    // failed a moment ago. `tileArrived` says when it is there.
    QPixmap tile(const TileId& tile);
    // Only what is decoded already; never starts a fetch.
    QPixmap cachedTile(const TileId& tile) const;
    // The tiles the views want now: fetches still waiting for a free connection that are not among
    // them are dropped.
    void keepOnly(const QList<TileId>& wanted);

    int networkFetches() const { return m_networkFetches; }
    qint64 diskBytes() const { return m_diskBytes; }

signals:
    void tileArrived();

private:
    void startFetch(quint64 key);
    void pumpNetwork();
    void onDecoded(quint64 key, const QImage& image, bool fromNetwork, qint64 bytesWritten);
    void pruneDisk();

    QString m_template;
    QString m_folder;
    qint64 m_maxDiskBytes;
    qint64 m_diskBytes = 0;
    qint64 m_writtenWhilePruning = 0;
    QCache<quint64, QPixmap> m_pixmaps;
    QSet<quint64> m_pending; // on disk or network, not yet decoded
    QList<quint64> m_networkQueue; // newest last
    QSet<quint64> m_networkRunning;
    QHash<quint64, qint64> m_failedAt; // ms, to wait before asking again
    int m_networkFetches = 0;
    bool m_pruning = false;
};

} // namespace orvex
