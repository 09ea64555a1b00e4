/*
 * Reads and changes the state of an EarthLink VPN link through one backend path, and keeps the
 * last known state for its listeners. ElVpnApi makes the requests, and EarthlinkVpnNotifier turns
 * their answers into a status and emits changed() when it differs. The poller calls refresh() and
 * asks vpnPollPeriod how long to wait, so the status sets the pace of its own reading. Answers
 * that arrive after a switch to another user id, or after the notifier is gone, are dropped by a
 * generation count and a QPointer.
 */
#include "app/earthlink/el_vpn.h"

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
    // Ages are taken against the server's own clock, so the device's clock doesn't matter. With
    // server_time 1000 and since 940 the age is 60. A start that is missing, equal to or later
    // than the server's time leaves the field as it began.
    if (server >= 1 && since > 0 && since < server)
        s.sinceAge = server - since;
    if (server >= 1 && connectedAt > 0 && connectedAt < server)
        s.connectedFor = server - connectedAt;
    // Needs no server time, so it can be true while connectedFor is not set.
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

// Polls every 30 seconds where the link is at rest: not linked, connected, or waiting for the user
// to enter credentials. Every other state, and having no status yet, is read every 4 seconds so
// that progress shows soon.
std::chrono::milliseconds vpnPollPeriod(const std::optional<EarthlinkVpnStatus>& status)
{
    if (status && (!status->linked || isVpnConnected(*status) || vpnNeedsCredentials(*status)))
        return std::chrono::seconds(30);
    return std::chrono::seconds(4);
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
    // Makes any answer still under way for the previous user stale. Such a read returns without
    // clearing m_busy, so the flag is released here, or the new user's first refresh would be
    // refused. Both come before setStatus, whose listeners may call refresh() at once.
    ++m_generation;
    m_busy = false;
    setStatus(std::nullopt);
}

void EarthlinkVpnNotifier::setStatus(std::optional<EarthlinkVpnStatus> status)
{
    // An equal status emits nothing, so repeated polls with the same answer don't stir the
    // listeners. The new value is stored before the signal, as they read it back through status().
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit changed();
}

QCoro::Task<> EarthlinkVpnNotifier::refresh()
{
    // One read at a time: a tick during a running read is skipped, not queued.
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
    // The pointer is tested first, because m_generation can't be read once the object is gone. A
    // stale read must also leave m_busy alone, since the flag may by now belong to a read for the
    // new user.
    if (!guard || generation != m_generation)
        co_return;
    m_busy = false;
    // A failed read keeps the last known status, silently.
    if (result.isSuccess())
        setStatus(EarthlinkVpnStatus::fromJson(result.value()));
}

// Shared end of save and remove: the answer to either is itself a status and is taken over at
// once, without waiting for a poll. Returns the message on failure and none on success.
std::optional<QString> EarthlinkVpnNotifier::onResult(const ApiResult<JsonObject>& result)
{
    if (!result.isSuccess())
        return QString(result.error().message);
    setStatus(EarthlinkVpnStatus::fromJson(result.value()));
    return std::nullopt;
}

// Gives an error text, or none. None also covers an answer dropped because the user changed or the
// notifier was destroyed, so it doesn't prove that the save succeeded. It neither checks nor sets
// m_busy, so a poll in progress doesn't hold it up.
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

VpnLinkPoller* earthlinkVpnPoller(EarthlinkVpnNotifier* notifier, QObject* parent)
{
    // The poller may outlive the notifier: ticks then do nothing, and the period is the one for no
    // status.
    QPointer<EarthlinkVpnNotifier> guard(notifier);
    auto* poller = new VpnLinkPoller(
        [guard] {
            if (guard)
                detach(guard->refresh());
        },
        [guard] { return vpnPollPeriod(guard ? guard->status() : std::nullopt); }, parent);
    // The poller is the connection's context object, so the connection ends with it and the plain
    // `poller` pointer in the lambda can't be used after its deletion.
    if (notifier)
        QObject::connect(notifier, &EarthlinkVpnNotifier::changed, poller, [guard, poller] {
            // Only a change of the state or of the link moves the period.
            VpnLinkPoller::Key key;
            if (guard && guard->status())
                key = std::make_pair(guard->status()->state, guard->status()->linked);
            poller->watch(key);
        });
    return poller;
}

} // namespace orvex
