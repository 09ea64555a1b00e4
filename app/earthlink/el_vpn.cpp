#include "app/earthlink/el_vpn.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kVpnPath = u"orvex-api/earthlink/vpn.php"_s;

// A number truncated; any other value read from its text as a whole number; 0 otherwise.
qint64 vpnTime(const JsonObject& data, std::string_view key)
{
    const JsonValue* v = member(data, key);
    if (!v || v->is_null())
        return 0;
    if (v->is_number())
        return truncatedNumberOr(v, 0);
    return parseDecimalInt(textOf(v).trimmed()).value_or(0);
}

QString textOrEmpty(const JsonObject& data, std::string_view key)
{
    return textOf(member(data, key));
}

} // namespace

EarthlinkVpnStatus EarthlinkVpnStatus::fromJson(const JsonObject& data)
{
    EarthlinkVpnStatus s;
    s.linked = isJsonTrue(member(data, "linked"));
    s.state = textOr(member(data, "state"), u"unlinked"_s);
    s.error = textOrEmpty(data, "error");
    s.vpnUser = textOrEmpty(data, "vpn_user");
    s.tunnelIp = textOrEmpty(data, "tunnel_ip");
    const qint64 server = vpnTime(data, "server_time");
    const qint64 since = vpnTime(data, "since");
    const qint64 connectedAt = vpnTime(data, "connected_at");
    if (server >= 1 && since > 0 && since < server)
        s.sinceAge = server - since;
    if (server >= 1 && connectedAt > 0 && connectedAt < server)
        s.connectedFor = server - connectedAt;
    s.everConnected = connectedAt > 0;
    return s;
}

bool isVpnConnected(const EarthlinkVpnStatus& status)
{
    return status.state == u"connected"_s;
}

bool vpnNeedsCredentials(const EarthlinkVpnStatus& status)
{
    return status.state == u"auth_failed"_s || (status.state == u"error"_s && status.error == u"secret"_s);
}

std::chrono::milliseconds vpnPollPeriod(const std::optional<EarthlinkVpnStatus>& status)
{
    if (status && (!status->linked || isVpnConnected(*status) || vpnNeedsCredentials(*status)))
        return std::chrono::seconds(30);
    return std::chrono::seconds(4);
}

QString vpnAgeText(qint64 seconds, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    if (seconds < 60)
        return ar ? u"الآن"_s : u"just now"_s;
    const auto text = [ar](qint64 n, const QString& arUnit, const QString& enUnit) -> QString {
        if (ar)
            return u"منذ "_s + QString::number(n) + u' ' + arUnit;
        return QString::number(n) + enUnit;
    };
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return text(minutes, u"د"_s, u"m ago"_s);
    const qint64 hours = seconds / 3600;
    if (hours >= 24)
        return text(hours / 24, u"يوم"_s, u"d ago"_s);
    return text(hours, u"س"_s, u"h ago"_s);
}

QCoro::Task<ApiResult<JsonObject>> ElVpnApi::status() const
{
    ApiRequest request = ApiRequest::get(kVpnPath).forSystem(u"earthlink"_s);
    // A poller's read: the next tick asks afresh.
    request.once();
    return runRequest<JsonObject>(call(std::move(request)), [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> ElVpnApi::save(const QString& user, const QString& password) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"save"_s);
    form.addField(u"vpn_user"_s, user);
    form.addField(u"vpn_password"_s, password);
    return runRequest<JsonObject>(call(ApiRequest::postForm(kVpnPath, std::move(form)).forSystem(u"earthlink"_s)),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> ElVpnApi::remove() const
{
    MultipartForm form;
    form.addField(u"action"_s, u"remove"_s);
    return runRequest<JsonObject>(call(ApiRequest::postForm(kVpnPath, std::move(form)).forSystem(u"earthlink"_s)),
        [](const JsonObject& data) { return data; });
}

EarthlinkVpnNotifier::EarthlinkVpnNotifier(ClientSource client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{ }

void EarthlinkVpnNotifier::followUserId(const QString& id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    ++m_generation;
    m_busy = false;
    setStatus(std::nullopt);
}

void EarthlinkVpnNotifier::setStatus(std::optional<EarthlinkVpnStatus> status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit changed();
}

QCoro::Task<> EarthlinkVpnNotifier::refresh()
{
    if (m_busy)
        co_return;
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    QPointer<EarthlinkVpnNotifier> guard(this);
    const int generation = m_generation;
    m_busy = true;
    ++m_reads;
    ElVpnApi api(client);
    auto reading = api.status();
    const ApiResult<JsonObject> result = co_await reading;
    if (!guard || generation != m_generation)
        co_return;
    m_busy = false;
    // A failed read keeps the last known status, silently.
    if (result.isSuccess())
        setStatus(EarthlinkVpnStatus::fromJson(result.value()));
}

std::optional<QString> EarthlinkVpnNotifier::onResult(const ApiResult<JsonObject>& result)
{
    if (!result.isSuccess())
        return QString(result.error().message);
    setStatus(EarthlinkVpnStatus::fromJson(result.value()));
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> EarthlinkVpnNotifier::save(QString user, QString password)
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return std::optional<QString>(u"Not signed in"_s);
    QPointer<EarthlinkVpnNotifier> guard(this);
    const int generation = m_generation;
    ElVpnApi api(client);
    auto saving = api.save(user, password);
    const ApiResult<JsonObject> result = co_await saving;
    if (!guard || generation != m_generation)
        co_return std::nullopt;
    co_return onResult(result);
}

QCoro::Task<std::optional<QString>> EarthlinkVpnNotifier::remove()
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return std::optional<QString>(u"Not signed in"_s);
    QPointer<EarthlinkVpnNotifier> guard(this);
    const int generation = m_generation;
    ElVpnApi api(client);
    auto removing = api.remove();
    const ApiResult<JsonObject> result = co_await removing;
    if (!guard || generation != m_generation)
        co_return std::nullopt;
    co_return onResult(result);
}

VpnStatusPoller::VpnStatusPoller(EarthlinkVpnNotifier* notifier, QObject* parent)
    : QObject(parent), m_notifier(notifier)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_notifier)
            detach(m_notifier->refresh());
    });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this] { schedule(); });
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, [this] {
            // Only a change of the state or of the link moves the period.
            const auto& s = m_notifier->status();
            std::optional<std::pair<QString, bool>> seen;
            if (s)
                seen = std::make_pair(s->state, s->linked);
            if (seen != m_seen) {
                m_seen = seen;
                schedule();
            }
        });
}

void VpnStatusPoller::start()
{
    if (m_notifier && m_active && AppForeground::instance().value())
        detach(m_notifier->refresh());
    schedule();
}

void VpnStatusPoller::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active && m_notifier && AppForeground::instance().value())
        detach(m_notifier->refresh());
    schedule();
}

void VpnStatusPoller::schedule()
{
    m_timer.stop();
    if (!m_notifier || !m_active || !AppForeground::instance().value())
        return;
    m_period = vpnPollPeriod(m_notifier->status());
    setTimerInterval(m_timer, m_period);
    m_timer.start();
}

} // namespace orvex
