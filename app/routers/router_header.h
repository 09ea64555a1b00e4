#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvex {

// "37" gives "37%"; an empty text or one that ends with "%" stays.
QString cpuLoadText(const QString& text);
// RouterOS uptimes in two parts: "1w2d3h4m5s" gives "1w 2d", "05:30:00" gives "5h 30m"; a text
// that totals under a second comes back unchanged.
QString compactUptime(const QString& text);

// Slugs of a board name for the device pictures: "RB4011iGS+RM" gives rb4011igsplusrm,
// rb4011igs-rm, rb4011igsrm.
QStringList boardSlugCandidates(const QString& boardName);
// The ordered keys tried for the candidates, with the base of each (a market or mount suffix
// removed) and their "-rm", "-in" and "-out" forms.
QStringList boardLookupKeys(const QStringList& candidates);

// A board picture among the assets.
struct BoardLogo
{
    QString path; // ":/assets/images/devices/..."
    bool isSvg = false;
    bool operator==(const BoardLogo&) const = default;
};

// Slug to picture path from a list of asset paths ("assets/images/devices/mikrotik-<slug>.<ext>");
// a WebP picture wins over a PNG of the same slug. Ordered by path.
QList<std::pair<QString, QString>> buildDeviceLogoIndex(QStringList assetPaths);

// The picture for a board: the index's match, else the generic router picture; none when even
// that is missing. Each board is looked up once per run.
std::optional<BoardLogo> boardLogoFor(const QString& boardName);

} // namespace orvex
