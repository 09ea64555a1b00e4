/*
 * Prepares router facts for display: a load percentage, a shortened uptime and a picture of the
 * board. For the picture, the board name becomes slug candidates, these become lookup keys, and
 * the keys are matched against an index of the bundled device images. Exact keys are tried first,
 * then prefixes, then a generic image. The index is built once and each name's outcome is cached,
 * so later calls for the same name skip the search.
 */
#include "app/routers/router_header.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

QString cpuLoadText(const QString& text)
{
    // "12" becomes "12%", while "12%" and a blank text gain no sign.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.endsWith(u'%'))
        return t;
    return t + u'%';
}

QString compactUptime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString lower = trimmed.toLower();
    qint64 total = 0;
    // Adds up number and unit pairs wherever they stand, so "1w2d3h4m5s" gives 788645 seconds.
    static const QRegularExpression units(u"([0-9]+)\\s*([wdhms])"_s);
    for (auto it = units.globalMatch(lower); it.hasNext();) {
        const auto m = it.next();
        const qint64 n = m.captured(1).toLongLong();
        switch (m.captured(2).at(0).unicode()) {
        case 'w':
            total += n * 604800;
            break;
        case 'd':
            total += n * 86400;
            break;
        case 'h':
            total += n * 3600;
            break;
        case 'm':
            total += n * 60;
            break;
        default:
            total += n;
            break;
        }
    }
    // A clock part is added to the units: "3d 04:05:06" is 259200 + 14706 = 273906 seconds, shown
    // as "3d 4h".
    static const QRegularExpression clock(u"([0-9]+):([0-9]{2}):([0-9]{2})"_s);
    if (const auto m = clock.match(lower); m.hasMatch())
        total += m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
    // Nothing recognised, or a zero duration: the text is shown as it came, so "0s" stays "0s".
    if (total < 1)
        return trimmed;
    const qint64 weeks = total / 604800;
    const qint64 days = (total % 604800) / 86400;
    const qint64 hours = (total % 86400) / 3600;
    const qint64 minutes = (total % 3600) / 60;
    QStringList parts;
    if (weeks > 0)
        parts << QString::number(weeks) + u'w';
    if (days > 0)
        parts << QString::number(days) + u'd';
    if (hours > 0)
        parts << QString::number(hours) + u'h';
    if (minutes > 0)
        parts << QString::number(minutes) + u'm';
    // Reached for 1 to 59 seconds, since seconds have no part of their own.
    if (parts.isEmpty())
        parts << u"0m"_s;
    // Keeps the two largest units that are not zero; "1w5m" gives "1w 5m", with the empty days and
    // hours left out.
    return parts.mid(0, 2).join(u' ');
}

QStringList boardSlugCandidates(const QString& boardName)
{
    QString s = boardName.toLower().trimmed();
    // Superscripts must become digits before clean() runs, which would delete them: "hAP ac²" ends
    // up as "hap-ac2".
    s.replace(u"²"_s, u"2"_s).replace(u"³"_s, u"3"_s).replace(u"¹"_s, u"1"_s);
    s.replace(u"⁰"_s, u"0"_s).replace(u"⁴"_s, u"4"_s);
    static const QRegularExpression blanks(u"[\\s_]+"_s);
    s.replace(blanks, u"-"_s);
    const auto clean = [](QString v) {
        static const QRegularExpression other(u"[^a-z0-9-]"_s);
        static const QRegularExpression dashes(u"-+"_s);
        static const QRegularExpression ends(u"^-|-$"_s);
        v.remove(other);
        // Runs after the removal because that can leave dashes side by side: "a & b" is "a-&-b",
        // then "a--b", then "a-b".
        v.replace(dashes, u"-"_s);
        v.remove(ends);
        return v;
    };
    // A plus sign may be spelled out, turned into a dash or dropped in a file name. "4S+IN" gives
    // "4splusin", "4s-in" and "4sin", in that order of preference.
    const QStringList variants{clean(QString(s).replace(u'+', u"plus"_s)), clean(QString(s).replace(u'+', u'-')),
        clean(QString(s).remove(u'+'))};
    QStringList out;
    const auto add = [&out](const QString& v) {
        if (!v.isEmpty() && !out.contains(v))
            out.append(v);
    };
    for (const QString& v : variants)
        add(v);
    // Joined forms come after all the plain ones, so they only serve as a fallback: "rb5009-ug"
    // adds "rb5009ug".
    static const QRegularExpression digitDashLetter(u"([0-9])-([a-z])"_s);
    for (const QString& v : variants)
        add(QString(v).replace(digitDashLetter, u"\\1\\2"_s));
    return out;
}

QStringList boardLookupKeys(const QStringList& candidates)
{
    static const QRegularExpression suffix(u"-(rm|in|out|pc|us|eu|gl|ax|2024|2025)$"_s);
    QStringList keys;
    const auto add = [&keys](const QString& k) {
        if (!keys.contains(k))
            keys.append(k);
    };
    for (const QString& c : candidates) {
        // Drops one ending at most, as the pattern is tied to the end of the text. "hap-ac2-in"
        // therefore also yields "hap-ac2", "hap-ac2-rm" and "hap-ac2-out", after the keys built on
        // the full name.
        const QString base = QString(c).remove(suffix);
        for (const QString& k : QStringList{c, c + u"-rm"_s, c + u"-in"_s, c + u"-out"_s})
            add(k);
        if (base != c)
            for (const QString& k : QStringList{base, base + u"-rm"_s, base + u"-in"_s, base + u"-out"_s})
                add(k);
    }
    return keys;
}

QList<std::pair<QString, QString>> buildDeviceLogoIndex(QStringList assetPaths)
{
    // A fixed order makes the prefix search repeatable and puts "x.png" ahead of "x.webp", so that
    // the webp file replaces the png below.
    assetPaths.sort();
    static const QRegularExpression picture(
        u"^assets/images/devices/mikrotik-(.+)\\.(webp|png)$"_s, QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QString, QString>> index;
    for (const QString& path : std::as_const(assetPaths)) {
        const auto m = picture.match(path);
        if (!m.hasMatch())
            continue;
        const QString slug = m.captured(1).toLower();
        auto it = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == slug; });
        if (it == index.end())
            index.append({slug, path});
        else if (it->second.endsWith(u".png"_s, Qt::CaseInsensitive))
            it->second = path;
    }
    return index;
}

namespace {

const QList<std::pair<QString, QString>>& deviceLogoIndex()
{
    // Filled on the first call and kept for the run; images registered afterwards are not seen.
    static const QList<std::pair<QString, QString>> index = [] {
        QStringList paths;
        for (QDirIterator it(u":/assets/images/devices"_s, QDir::Files); it.hasNext();)
            paths.append(it.next().mid(2)); // without ":/"
        return buildDeviceLogoIndex(paths);
    }();
    return index;
}

std::optional<BoardLogo> lookUpBoardLogo(const QString& name)
{
    if (!name.isEmpty()) {
        const QStringList candidates = boardSlugCandidates(name);
        const QStringList keys = boardLookupKeys(candidates);
        const auto& index = deviceLogoIndex();
        // Keys form the outer loop so that an earlier, closer key wins regardless of its place in
        // the index.
        for (const QString& key : keys)
            for (const auto& [slug, path] : index)
                if (slug == key)
                    return BoardLogo{u":/"_s + path, false};
        // The added dash keeps the match on a whole name part: "hap-ac" accepts "hap-ac-lite" but
        // not "hap-ac2".
        for (const QString& c : candidates)
            for (const auto& [slug, path] : index)
                if (slug.startsWith(c + u'-'))
                    return BoardLogo{u":/"_s + path, false};
    }
    const QString generic = u":/assets/images/devices/mikrotik.svg"_s;
    if (QFile::exists(generic))
        return BoardLogo{generic, true};
    return std::nullopt;
}

} // namespace

std::optional<BoardLogo> boardLogoFor(const QString& boardName)
{
    static QHash<QString, std::optional<BoardLogo>> cache;
    const QString trimmed = boardName.trimmed();
    // Blank names share one entry, which leads straight to the generic image.
    const QString key = trimmed.isEmpty() ? u"__generic__"_s : trimmed;
    auto it = cache.find(key);
    // A result without a logo is stored too, so it is not searched for again.
    if (it == cache.end())
        it = cache.insert(key, lookUpBoardLogo(trimmed));
    return *it;
}

} // namespace orvex
