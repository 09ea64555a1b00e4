/*
 * Finds out which scheme of a typed panel address works, by sending one request over https and one
 * over http and comparing the answers. The address first becomes two URLs; each is probed
 * separately and yields a result holding success, an error and possibly a certificate fingerprint.
 * A decision step without network access turns both results into a choice and an optional
 * question, and when there is a question only a yes lets the address through. The resolver on top
 * remembers the addresses that got that far, so a repeat asks and sends nothing.
 */
#include "app/sas4/s4_probe.h"

#include "app/base/json_read.h"
#include "app/net/api_request.h"
#include "app/net/http_transport.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_texts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>

#include <memory>

namespace orvex {

namespace {

Sas4Error untrusted()
{
    return Sas4Error(sas4Text(QStringLiteral("لم يتم تسجيل الدخول: لم تُقبل هوية اللوحة."),
                         QStringLiteral("Not signed in: the panel's identity was not accepted.")),
        0, QStringLiteral("untrusted"));
}

QString hostOf(const QString& base)
{
    return QUrl(base).host().toLower();
}

} // namespace

std::pair<QString, QString> panelUrlCandidates(const QString& typed)
{
    const QUrl url(normalizePanelUrl(typed));
    // QUrl::host() returns an IPv6 literal without its brackets. They must go back on before a
    // port is added: "::1" and 8080 have to give "[::1]:8080".
    QString host = url.host();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString rest = host;
    // port() is -1 when the address names none, and each form then uses its own scheme's default,
    // 80 or 443.
    if (url.port() > 0)
        rest += u':' + QString::number(url.port());
    // probePanelOnce appends "admin/api/..." directly to the form, so the path has to end in a
    // slash.
    rest += url.path();
    return {QStringLiteral("http://") + rest, QStringLiteral("https://") + rest};
}

Sas4Error pickProbeError(const std::optional<Sas4Error>& https, const std::optional<Sas4Error>& http)
{
    // The kind is the outer loop, so a Cloudflare block on either form beats "not_sas" on either,
    // and https wins a tie. With a timeout on https and "not_sas" on http the http error is
    // returned; with a timeout on https and a redirect on http, the https one.
    for (const QLatin1StringView kind : {QLatin1StringView("cloudflare"), QLatin1StringView("not_sas")})
        for (const auto* e : {&https, &http})
            if (*e && (*e)->kind == kind)
                return **e;
    if (https)
        return *https;
    if (http)
        return *http;
    return Sas4Error(sas4Text(QStringLiteral("تعذّر الوصول إلى لوحة SAS. تحقق من العنوان والإنترنت."),
                         QStringLiteral("Cannot reach the SAS panel. Check the address and the internet.")),
        0, {}, true);
}

QCoro::Task<S4ProbeResult> probePanelOnce(QString candidate)
{
    // Its own connections: any certificate is accepted here only to read its fingerprint, and they
    // are closed when the probe ends, so no later request rides on them.
    auto network = std::make_shared<QNetworkAccessManager>();
    // Stays empty unless sslErrors fires, which happens only when normal verification fails.
    // decideProbe relies on this: a successful https probe without a fingerprint means a
    // certificate that passed.
    auto fingerprint = std::make_shared<std::optional<QString>>();
    QObject::connect(network.get(), &QNetworkAccessManager::sslErrors, network.get(),
        [fingerprint](QNetworkReply* reply, const QList<QSslError>& errors) {
            QSslCertificate presented = reply->sslConfiguration().peerCertificate();
            if (presented.isNull() && !errors.isEmpty())
                presented = errors.first().certificate();
            *fingerprint = certificateFingerprint(presented);
            // Has to be called inside the slot; otherwise Qt ends the handshake and the probe
            // could not tell whether a panel answers behind this certificate.
            reply->ignoreSslErrors(errors);
        });
    HttpExchange x;
    x.baseUrl = candidate + QStringLiteral("admin/api/index.php/api/");
    x.connectTimeout = std::chrono::seconds(10);
    x.sendTimeout = std::chrono::seconds(10);
    x.receiveTimeout = std::chrono::seconds(15);
    x.totalTimeout = std::chrono::seconds(30);
    x.defaultHeaders = sas4DefaultHeaders(candidate);
    // A redirect must come back as an answer itself, so that it reaches the "redirect" error below
    // instead of probing another address.
    x.followRedirects = false;
    x.logTag = "sas4-probe";
    x.captureHeaders = {"cf-mitigated", "server"};
    auto captured = std::make_shared<QList<std::pair<QByteArray, QByteArray>>>();
    x.capturedHeaders = captured;
    ApiRequest request = ApiRequest::get(QStringLiteral("resources/login"));
    request.extras.retry = false;
    auto sending = sendHttp(*network, std::move(x), std::move(request));
    const HttpResult result = co_await sending;
    network->clearConnectionCache();
    S4ProbeResult out;
    out.fingerprint = *fingerprint;
    if (const auto* failure = std::get_if<TransportError>(&result)) {
        out.error = Sas4Error(sas4TransportErrorText(*failure), 0, {}, true);
        co_return out;
    }
    const HttpResponse& response = std::get<HttpResponse>(result);
    QByteArray cf, server;
    // Just two headers are captured, so a name other than cf-mitigated is taken as server. A third
    // entry in captureHeaders would need its own case here.
    for (const auto& [k, v] : *captured)
        (k == "cf-mitigated" ? cf : server) = v;
    const std::optional<JsonObject> object = tryDecodeJsonObject(response.body);
    if (object) {
        const JsonValue* data = member(*object, "data");
        const JsonValue* status = member(*object, "status");
        // A missing status passes, as do 200 and "200"; {"status":401,"data":{}} does not. The
        // HTTP code plays no part in success.
        const bool statusOk = !status || (status->is_number() && status->to_number<double>() == 200)
            || (status->is_string() && toQString(std::string_view(status->get_string())) == u"200");
        if (data && data->is_object() && statusOk) {
            out.ok = true;
            co_return out;
        }
    }
    const int code = response.status;
    if (isCloudflareChallenge(response, cf, server))
        out.error
            = Sas4Error(sas4Text(QStringLiteral("اللوحة خلف حماية Cloudflare تمنع التطبيق. اطلب من الشركة السماح له، "
                                                "أو استعمل العنوان المباشر للوحة."),
                            QStringLiteral("The panel sits behind a Cloudflare challenge that blocks the app. Ask "
                                           "the company to allow it, or use the panel's direct address.")),
                code, QStringLiteral("cloudflare"));
    else if (code >= 300 && code <= 399)
        out.error = Sas4Error(sas4Text(QStringLiteral("جواب غير مفهوم من اللوحة (HTTP %1).").arg(code),
                                  QStringLiteral("Unreadable answer from the panel (HTTP %1).").arg(code)),
            code, QStringLiteral("redirect"));
    else
        out.error = Sas4Error(
            sas4Text(QStringLiteral("هذا العنوان ليس لوحة SAS4."), QStringLiteral("This address is not a SAS4 panel.")),
            code, QStringLiteral("not_sas"));
    co_return out;
}

S4ProbeDecision decideProbe(const S4ProbeResult& https, const S4ProbeResult& http, const QString& host, int httpsPort,
    int httpPort, const QString& pinned)
{
    S4ProbeDecision d;
    if (https.ok && !https.fingerprint) {
        d.choice = S4PanelChoice::https;
        return d;
    }
    if (https.ok) {
        d.choice = S4PanelChoice::httpsPinned;
        // A matching pin raises no question, yet the choice stays httpsPinned. An empty pin cannot
        // match a real fingerprint and is asked as a first pin.
        if (pinned != *https.fingerprint) {
            S4TrustQuestion q;
            q.kind = pinned.isEmpty() ? S4TrustQuestion::Kind::firstPin : S4TrustQuestion::Kind::changedPin;
            q.host = host;
            q.port = httpsPort;
            q.fingerprint = *https.fingerprint;
            q.previous = pinned;
            d.question = q;
        }
        return d;
    }
    if (http.ok) {
        d.choice = S4PanelChoice::http;
        if (!isLocalHost(host)) {
            S4TrustQuestion q;
            q.kind = S4TrustQuestion::Kind::unencrypted;
            q.host = host;
            q.port = httpPort;
            d.question = q;
        }
    }
    return d;
}

QCoro::Task<QString> probePanelAddress(QString typed, S4TrustAsker ask)
{
    const auto [httpForm, httpsForm] = panelUrlCandidates(typed);
    auto httpsProbe = probePanelOnce(httpsForm);
    auto httpProbe = probePanelOnce(httpForm);
    // Both run at once; the second is awaited after the first, whichever ends first.
    const S4ProbeResult https = co_await httpsProbe;
    const S4ProbeResult http = co_await httpProbe;
    const QString host = hostOf(httpsForm);
    const int port = QUrl(httpsForm).port(443);
    const S4ProbeDecision d = decideProbe(https, http, host, port, QUrl(httpForm).port(80), s4pins::pinOf(host, port));
    if (d.choice == S4PanelChoice::none)
        throw pickProbeError(https.error, http.error);
    if (d.question) {
        // Stays false without an asker, so a question then ends as "untrusted".
        bool accepted = false;
        if (ask) {
            auto asking = ask(*d.question);
            accepted = co_await asking;
        }
        if (!accepted)
            throw untrusted();
        // A yes to an unencrypted sign-in stores nothing here, so a later probe of that address
        // asks again.
        if (d.choice == S4PanelChoice::httpsPinned)
            s4pins::pin(host, port, d.question->fingerprint);
    }
    co_return d.choice == S4PanelChoice::http ? httpForm : httpsForm;
}

namespace {
QString resolverKey(const QString& typed)
{
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString key = normalizePanelUrl(typed);
    key.remove(scheme);
    return key;
}
} // namespace

void PanelBaseResolver::forget(const QString& typed)
{
    try {
        // An address that cannot be normalized has no cache entry, since resolve computes the key
        // first, so there is nothing to remove.
        m_cache.remove(resolverKey(typed));
    } catch (const PanelAddressError&) { }
}

QCoro::Task<QString> PanelBaseResolver::resolve(QString typed, S4TrustAsker ask)
{
    const QString key = resolverKey(typed);
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return *it;
    auto probing = probePanelAddress(typed, std::move(ask));
    const QString base = co_await probing;
    // Reached only after a successful probe, as failures throw out of the co_await. The resolver
    // must outlive the task, because m_cache is used after the wait.
    m_cache.insert(key, base);
    co_return base;
}

} // namespace orvex
