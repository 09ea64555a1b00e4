/*
 * Finds coordinates in pasted text by trying forms from the plainest to the loosest. parseMapLink
 * tries bare coordinates, then a geo: address, then the first web link within the text. Whatever
 * the form, the numbers end up in parseCoordinates, which decides whether they make a place, and
 * fromLink then stamps the source. Nothing is fetched: a link is judged by its own text.
 */
#include "app/maps/map_link.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

std::optional<LocationDraft> fromLink(std::optional<LocationDraft> place)
{
    if (place)
        place->source = u"link"_s;
    return place;
}

// A query value such as "33.3,44.4", "loc:33.3+44.4" or "33.3,44.4(Home)".
std::optional<LocationDraft> coordinatesValue(QString value)
{
    // The label goes first, since it stands at the end: "loc:33.3,44.4(Home)" becomes
    // "loc:33.3,44.4", then "33.3,44.4".
    static const QRegularExpression kLabel(u"\\(.*\\)\\s*$"_s);
    value.remove(kLabel);
    if (value.startsWith(u"loc:"_s))
        value = value.mid(4);
    return parseCoordinates(value);
}

std::optional<LocationDraft> geoUri(const QString& text)
{
    // geo:lat,lon[,alt][;u=metres][;...][?q=lat,lon(label)]
    static const QRegularExpression kGeo(
        u"^geo:([-+]?\\d{1,3}(?:\\.\\d+)?),([-+]?\\d{1,3}(?:\\.\\d+)?)(?:,[-+]?\\d+(?:\\.\\d+)?)?((?:;[^?]*)?)(?:\\?(.*))?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Groups 1 and 2 are the coordinates, 3 the ";" parameters and 4 the query; an altitude is
    // matched but not captured.
    const QRegularExpressionMatch match = kGeo.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::optional<LocationDraft> place = parseCoordinates(match.captured(1) + u", "_s + match.captured(2));
    // "geo:0,0?q=..." names its place in the query.
    const QUrlQuery query(match.captured(4));
    // Coordinates in "q" win over those before the "?". With a name in "q", "geo:33.3,44.4?q=Home"
    // keeps its own pair, while "geo:0,0?q=Home" gives none.
    if (query.hasQueryItem(u"q"_s)) {
        if (auto named = coordinatesValue(query.queryItemValue(u"q"_s, QUrl::FullyDecoded)))
            place = named;
        else if (place && place->latitude == 0 && place->longitude == 0)
            return std::nullopt; // a search by name, no place
    }
    if (!place)
        return std::nullopt;
    // "geo:33.3,44.4;u=35" gives an accuracy of 35; a negative or unreadable value leaves the
    // accuracy as it was.
    for (const QString& parameter : match.captured(3).split(u';', Qt::SkipEmptyParts)) {
        if (!parameter.startsWith(u"u="_s, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const double metres = parameter.mid(2).toDouble(&ok);
        if (ok && metres >= 0 && std::isfinite(metres))
            place->accuracy = metres;
    }
    return fromLink(place);
}

std::optional<LocationDraft> webLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    // A place page marks its place apart from the camera's "@" position.
    static const QRegularExpression kPlaceMark(u"!3d([-+]?\\d{1,3}(?:\\.\\d+)?)!4d([-+]?\\d{1,3}(?:\\.\\d+)?)"_s);
    // Tried before the query and the "@" position, because the camera may be centred away from the
    // place. Once a mark matches, its result is final.
    if (const QRegularExpressionMatch mark = kPlaceMark.match(path); mark.hasMatch())
        return fromLink(parseCoordinates(mark.captured(1) + u", "_s + mark.captured(2)));
    const QUrlQuery query(url);
    // The order of the keys is their priority. A value that holds no coordinates passes on to the
    // next key: "q=Cafe&ll=33.3,44.4" is read from "ll".
    for (const QString& key : {u"q"_s, u"query"_s, u"ll"_s, u"center"_s, u"destination"_s, u"daddr"_s}) {
        if (!query.hasQueryItem(key))
            continue;
        // "+" in a query stands for a space.
        QString value = query.queryItemValue(key, QUrl::FullyDecoded).replace(u'+', u' ');
        if (auto place = coordinatesValue(value))
            return fromLink(place);
    }
    // The comma or end after the second number stops a longer number from matching in part; in
    // "@33.31,44.36,15z" the rest is ignored.
    static const QRegularExpression kAt(u"@([-+]?\\d{1,3}(?:\\.\\d+)?),([-+]?\\d{1,3}(?:\\.\\d+)?)(?:,|$)"_s);
    if (const QRegularExpressionMatch at = kAt.match(path); at.hasMatch())
        return fromLink(parseCoordinates(at.captured(1) + u", "_s + at.captured(2)));
    return std::nullopt;
}

} // namespace

std::optional<LocationDraft> parseMapLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Comes first so that a bare pair needs no scheme.
    if (auto plain = parseCoordinates(trimmed))
        return fromLink(plain);
    if (trimmed.startsWith(u"geo:"_s, Qt::CaseInsensitive))
        return geoUri(trimmed);
    // A shared place often comes as a name followed by its link.
    static const QRegularExpression kLink(u"https?://\\S+"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch link = kLink.match(trimmed);
    if (!link.hasMatch())
        return std::nullopt;
    return webLink(link.captured(0));
}

} // namespace orvex
