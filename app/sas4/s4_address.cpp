/*
 * Reduces a typed or pasted panel address to one base URL and decides which certificates that fail
 * normal verification may still be used. normalizePanelUrl() asks isLocalHost() for a scheme when
 * the text has none. The pin functions share one process-wide store, and pin() and pinOf() build
 * their keys with keyFor() so that they agree on host and port. load() should run before the first
 * connection, and setWriter() before pin(), or a new entry stays in memory only.
 */
#include "app/sas4/s4_address.h"

#include "app/base/json.h"
#include "app/base/json_read.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QUrl>

namespace orvex {

namespace {

struct PinStore
{
    // Keys have the "host:port" form of keyFor() and values are hex fingerprints, both lower-cased
    // on entry so that plain string comparison works.
    QHash<QString, QString> pins;
    std::function<void(const QString&)> writer;
};

PinStore& pinStore()
{
    static PinStore store;
    return store;
}

} // namespace

QString normalizePanelUrl(const QString& input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        throw PanelAddressError("empty");
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.truncate(hash);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    text.remove(spaces);
    static const QRegularExpression userInfo(
        QStringLiteral("^(https?://)([^/@]+@)"), QRegularExpression::CaseInsensitiveOption);
    text.replace(userInfo, QStringLiteral("\\1"));
    static const QRegularExpression scheme(
        QStringLiteral("^[a-z][a-z0-9+\\-.]*://"), QRegularExpression::CaseInsensitiveOption);
    // A text without a scheme gets one from its host, the part before the first "/" and ":": http
    // for local and private hosts, https for others. Without a scheme QUrl would read the host as
    // a path.
    if (!scheme.match(text).hasMatch()) {
        QString hostPart = text.section(u'/', 0, 0);
        hostPart = hostPart.section(u':', 0, 0);
        text = (isLocalHost(hostPart) ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
    }
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw PanelAddressError("bad url");
    // Whole trailing segments of the panel's API path only: ".../sasadmin/" keeps its folder.
    QString path = url.path();
    static const QRegularExpression apiTail(
        QStringLiteral("(^|/)(admin/?)?(api/?)?(index\\.php/?)?(api/?)?$"), QRegularExpression::CaseInsensitiveOption);
    // Example: "/sas/admin/api" matches from the second slash, so "/sas" is kept and becomes
    // "/sas/".
    const QRegularExpressionMatch tail = apiTail.match(path);
    if (tail.hasMatch())
        path = path.left(tail.capturedStart()) + u'/';
    if (!path.endsWith(u'/'))
        path += u'/';
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    const QString lowerScheme = url.scheme().toLower();
    const int defaultPort = lowerScheme == u"https" ? 443 : lowerScheme == u"http" ? 80 : -1;
    QString host = url.host().toLower();
    // QUrl gives an IPv6 host without its brackets, which have to be back before a port can
    // follow.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString out = lowerScheme + QStringLiteral("://") + host;
    if (url.port() > 0 && url.port() != defaultPort)
        out += u':' + QString::number(url.port());
    return out + path;
}

bool isLocalHost(const QString& host)
{
    const QString h = host.toLower();
    if (h == u"localhost" || h.endsWith(u".local"))
        return true;
    // The 172 range is private only from 172.16 to 172.31, hence the three alternatives.
    static const QRegularExpression privateStart(
        QStringLiteral("^(10\\.|192\\.168\\.|127\\.|169\\.254\\.|172\\.(1[6-9]|2\\d|3[01])\\.)"));
    return privateStart.match(h).hasMatch();
}

bool isIpLiteral(const QString& host)
{
    static const QRegularExpression quad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return quad.match(host).hasMatch() || host.contains(u':');
}

QString certificateFingerprint(const QSslCertificate& certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

namespace s4pins {

// Brackets are dropped and a port of 0 or below becomes 443, so "[::1]" with -1 and "::1" with 443
// both give "::1:443".
QString keyFor(const QString& host, int port)
{
    QString h = host.toLower();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    return h + u':' + QString::number(port > 0 ? port : 443);
}

void load(const QString& storedJson)
{
    const std::optional<JsonValue> v = parseJson(storedJson.toUtf8());
    if (!v || !v->is_object())
        return;
    // Entries are merged over those already held, and the writer is not called.
    for (const auto& m : v->get_object())
        pinStore().pins.insert(
            toQString(std::string_view(m.key().data(), m.key().size())).toLower(), textOf(&m.value()).toLower());
}

QString pinOf(const QString& host, int port)
{
    return pinStore().pins.value(keyFor(host, port));
}

QString storedForm()
{
    JsonObject o;
    QByteArray holder;
    QStringList keys = pinStore().pins.keys();
    keys.sort();
    for (const QString& k : keys)
        o[jsonKey(k, holder)] = jsonString(pinStore().pins.value(k));
    return writeJsonText(o);
}

void pin(const QString& host, int port, const QString& fingerprint)
{
    // The entry goes in first because the writer is handed the whole store, this pin included.
    pinStore().pins.insert(keyFor(host, port), fingerprint.toLower());
    if (pinStore().writer)
        pinStore().writer(storedForm());
}

void setWriter(std::function<void(const QString& json)> writer)
{
    pinStore().writer = std::move(writer);
}

void clearForTests()
{
    pinStore().pins.clear();
}

} // namespace s4pins

bool checkPanelCertificate(const QSslCertificate& certificate, const QString& host, int port)
{
    // An unpinned host yields an empty string, which must be refused before the comparison.
    const QString pinned = s4pins::pinOf(host, port);
    return !pinned.isEmpty() && !certificate.isNull() && pinned == certificateFingerprint(certificate);
}

} // namespace orvex
