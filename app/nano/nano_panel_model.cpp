/*
 * Finds the address of one subscriber's radio and then checks it again and again for the panel.
 * start() takes an address it already knows or has resolveAddress ask for one; startChecking then
 * sets the loop going, in which pumpLoop starts a step, loopStep awaits checkOnce and arms the
 * timer for the next. m_due says that a check is wanted, m_checking that one is in flight, and
 * m_generation tells a finished step whether the loop was restarted or stopped meanwhile. Methods
 * that wait for a reply test a QPointer before touching the model again.
 */
#include "app/nano/nano_panel_model.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_settings.h"
#include "app/nano/nano_text.h"
#include "app/net/router_ref.h"
#include "app/routers/routers_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Separates a read that failed from a session that is offline: `answered` is true for both online
// and offline, and `error` is filled only when the status request fails.
struct SessionRead
{
    bool answered = false;
    QString error;
    NanoSessionInfo info;
};

// Free of the model, so that nothing of it is touched after the wait.
QCoro::Task<SessionRead> readSessionOf(
    std::shared_ptr<BackendClient> client, QString routerId, QString username, NanoSessionLoader loader)
{
    SessionRead read;
    // A loader replaces the status request entirely and always counts as answered. It is a
    // by-value parameter, so it lives in this coroutine's frame, and its captures with it, until
    // its task has finished.
    if (loader) {
        auto loading = loader();
        read.info = co_await loading;
        read.answered = true;
        co_return read;
    }
    const RoutersApi api(std::move(client));
    auto status = api.userStatus(routerId, username);
    const ApiResult<PppSessionStatus> result = co_await status;
    if (result.isFailure()) {
        read.error = result.error().message;
        co_return read;
    }
    read.answered = true;
    read.info = {result.value().address, result.value().callerId, result.value().online};
    co_return read;
}

// The order decides the text: "auth_error" gets the login text even when a reason came along, then
// a reason or one of the two named statuses gets the detailed text. An empty result clears the
// message of an earlier check.
QString checkMessageOf(const NanoReading& reading)
{
    if (reading.status == u"auth_error"_s)
        return translate("nano_auth_failed");
    if (!reading.reason.isEmpty() || reading.status == u"no_login"_s || reading.status == u"unsupported"_s)
        return nanoCheckMessage(languageCodeOf(), reading);
    return {};
}

} // namespace

NanoPanelModel::NanoPanelModel(std::shared_ptr<BackendClient> client, NanoPanelParams params,
    NanoReadingsNotifier* readings, NanoSettingsAccess settings, bool collector, bool mayEditSubscriber,
    QObject* parent)
    : QObject(parent),
      m_api(std::move(client)),
      m_params(std::move(params)),
      m_readings(readings),
      m_settingsAccess(std::move(settings)),
      m_collector(collector),
      m_mayEdit(mayEditSubscriber)
{
    // The timeout starts no check itself; it only marks one as due, and pumpLoop decides whether
    // it may run now.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_due = true;
        pumpLoop();
    });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, &NanoPanelModel::pollingConditionsChanged);
}

QString NanoPanelModel::scope() const
{
    return m_params.target ? m_params.target->scope : RouterRef::fromId(m_params.routerId).scope();
}

// True while a first reading can still be expected: the address is being looked for, or it is
// known and no message has come. An error therefore takes the placeholder away.
bool NanoPanelModel::showsPlaceholder() const
{
    return !m_reading && !m_loginOpen && (m_resolving || (m_message.isEmpty() && !m_nanoIp.isEmpty()));
}

// Before the first reading the brand is unknown and the shorter pause of 2.5 seconds applies; a
// "tplink" reading stretches it to 6 seconds.
std::chrono::milliseconds NanoPanelModel::nextPause() const
{
    return m_reading && m_reading->brand == u"tplink"_s ? kTplinkCheckPause : kCheckPause;
}

void NanoPanelModel::start()
{
    const std::optional<NanoSettings> known = m_settingsAccess.value();
    // A reading kept for the lists is shown at once; m_live stays false until a check of this
    // panel succeeds.
    if (m_params.target && m_readings)
        m_reading = m_readings->readingFor(m_params.target->key());
    // A target lets the panel go on without a common user name; without a target, such settings
    // are loaded afresh from the backend first.
    if (!known || (!hasNanoUsername(*known) && !m_params.target)) {
        detach(loadSettings());
        return;
    }
    keepSettings(*known);
    QString address;
    if (m_params.target) {
        const NanoTarget& t = *m_params.target;
        address = !t.ip.isEmpty() ? t.ip
                                  : (m_readings ? m_readings->savedIpFor(t.scope, t.routerId, t.username) : QString());
    }
    // A known address is checked at once, while the quiet lookup runs beside it and restarts the
    // loop only if it finds another address.
    if (!address.isEmpty()) {
        m_nanoIp = address;
        setIpField(address);
        m_resolving = false;
        emit changed();
        startChecking();
        detach(resolveAddress(*known, true));
        return;
    }
    // The settings are copied into the lambda because `known` is gone when it runs on the next
    // turn of the event loop; with `this` as context, it is not run if the model is destroyed
    // first.
    const NanoSettings settings = *known;
    QTimer::singleShot(0, this, [this, settings] { detach(resolveAddress(settings, false)); });
}

// The revision must move whenever the field texts are replaced, since that is how the owner learns
// to load them into its fields.
void NanoPanelModel::keepSettings(const NanoSettings& settings)
{
    m_settings = settings;
    m_usernameField = settings.username;
    m_passwordField = settings.password;
    m_mode = settings.mode;
    ++m_fieldsRevision;
}

// Success emits nothing, so the caller must emit changed() once its own state is settled. An empty
// address is also a success and clears the one held.
bool NanoPanelModel::takeIpReply(const ApiResult<QString>& reply)
{
    if (reply.isFailure()) {
        m_message = reply.error().message;
        emit changed();
        return false;
    }
    m_nanoIp = normalizeNanoAddress(reply.value());
    setIpField(m_nanoIp);
    return true;
}

void NanoPanelModel::setIpField(const QString& text)
{
    m_ipField = text;
    ++m_fieldsRevision;
}

QCoro::Task<> NanoPanelModel::loadSettings()
{
    QPointer<NanoPanelModel> self(this);
    const NanoApi reads(m_api.client());
    auto loading = reads.settings();
    const ApiResult<NanoSettings> result = co_await loading;
    if (!self)
        co_return;
    if (result.isFailure()) {
        m_resolving = false;
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    const NanoSettings settings = result.value();
    keepSettings(settings);
    // A collector gets another text and a closed login form, because saveLogin refuses him.
    if (!hasNanoUsername(settings) && !m_params.target) {
        m_resolving = false;
        m_loginOpen = !m_collector;
        m_message = translate(m_collector ? "nano_missing_settings_collector" : "nano_missing_settings");
        emit changed();
        co_return;
    }
    auto resolving = resolveAddress(settings, false);
    co_await resolving;
}

// Works in two manners. Quiet: the panel and its loop go on, a failure is ignored and only a
// different, non-empty address is taken over. Otherwise the loop is stopped, the panel shows that
// it is resolving, and the outcome, good or bad, replaces address and message.
QCoro::Task<> NanoPanelModel::resolveAddress(NanoSettings settings, bool quiet)
{
    QPointer<NanoPanelModel> self(this);
    // Chooses the source: the saved Nano IP when the router does the dialing or the target has no
    // address of its own, otherwise the address of the subscriber's session.
    const bool savedIpWay = settings.dialsOnRouter() || targetBySubscriber();
    if (quiet) {
        QString found;
        if (savedIpWay) {
            auto asking = m_api.nanoSubscriberIp(m_params.routerId, m_params.username);
            const ApiResult<QString> saved = co_await asking;
            if (!self)
                co_return;
            if (saved.isSuccess())
                found = normalizeNanoAddress(saved.value());
        } else {
            auto reading = readSessionOf(m_api.client(), m_params.routerId, m_params.username, m_params.sessionLoader);
            const SessionRead session = co_await reading;
            if (!self)
                co_return;
            if (session.answered) {
                m_callerId = session.info.callerId;
                if (session.info.online)
                    found = normalizeNanoAddress(session.info.address);
            }
        }
        if (!found.isEmpty() && found != m_nanoIp) {
            m_nanoIp = found;
            setIpField(found);
            m_live = false;
            emit changed();
            startChecking();
        }
        co_return;
    }

    // Stopping does not cancel a check in flight; it only keeps that step from arming the timer.
    stopLoop();
    m_resolving = true;
    m_message.clear();
    m_live = false;
    emit changed();
    if (savedIpWay) {
        auto asking = m_api.nanoSubscriberIp(m_params.routerId, m_params.username);
        const ApiResult<QString> saved = co_await asking;
        if (!self)
            co_return;
        m_resolving = false;
        if (!takeIpReply(saved))
            co_return;
        m_message = m_nanoIp.isEmpty() ? translate("nano_ip_required") : QString();
        emit changed();
    } else {
        auto reading = readSessionOf(m_api.client(), m_params.routerId, m_params.username, m_params.sessionLoader);
        const SessionRead session = co_await reading;
        if (!self)
            co_return;
        m_resolving = false;
        if (!session.answered) {
            m_message = session.error;
            emit changed();
            co_return;
        }
        m_callerId = session.info.callerId;
        m_nanoIp = normalizeNanoAddress(session.info.address);
        setIpField(m_nanoIp);
        // An offline session's address is still put into the field, but no checks start; an online
        // session without an address gets the same message and stops at the last test of this
        // method.
        const bool reachable = session.info.online && !m_nanoIp.isEmpty();
        m_message = reachable ? QString() : translate("nano_address_unavailable");
        emit changed();
        if (!session.info.online)
            co_return;
    }
    if (!m_nanoIp.isEmpty())
        startChecking();
}

void NanoPanelModel::startChecking()
{
    m_timer.stop();
    // Example: a step of generation 3 is in flight when this makes it 4. pumpLoop returns because
    // m_checking is set; when the old step ends, 3 differs from 4, so it arms no timer, and its
    // closing pumpLoop starts the step of generation 4 at once.
    ++m_generation;
    m_loopRunning = true;
    m_due = true;
    pumpLoop();
}

void NanoPanelModel::stopLoop()
{
    m_timer.stop();
    ++m_generation;
    m_loopRunning = false;
    m_due = false;
}

bool NanoPanelModel::mayPoll() const
{
    return m_pageVisible && AppForeground::instance().value();
}

void NanoPanelModel::setPageVisible(bool visible)
{
    if (m_pageVisible == visible)
        return;
    m_pageVisible = visible;
    pollingConditionsChanged();
}

// When a check is in flight as the panel is hidden, no timer is active and nothing happens here;
// loopStep notes at its end that the next check is due.
void NanoPanelModel::pollingConditionsChanged()
{
    if (mayPoll()) {
        pumpLoop();
        return;
    }
    // The pause left is not kept: the next check runs as soon as the panel is back.
    if (m_timer.isActive()) {
        m_timer.stop();
        m_due = true;
    }
}

void NanoPanelModel::pumpLoop()
{
    // One check at a time: a step that falls due while one runs waits for its end.
    if (!m_loopRunning || !m_due || m_checking || !mayPoll())
        return;
    // Cleared before the step starts, so that m_due being true at its end can only mean that
    // someone asked for another check meanwhile.
    m_due = false;
    detach(loopStep(m_generation));
}

QCoro::Task<> NanoPanelModel::loopStep(int generation)
{
    QPointer<NanoPanelModel> self(this);
    m_checking = true;
    auto checking = checkOnce();
    co_await checking;
    if (!self)
        co_return;
    // Must be cleared before the closing pumpLoop, which would otherwise see a check running and
    // leave the loop standing.
    m_checking = false;
    if (generation == m_generation && m_loopRunning && !m_due) {
        // Hidden meanwhile: no timer runs; the next check waits for the panel to be back.
        if (mayPoll()) {
            setTimerInterval(m_timer, nextPause());
            m_timer.start();
        } else {
            m_due = true;
        }
    }
    // Does nothing in the usual case, where the timer now runs; it is needed when the loop was
    // restarted during the check.
    pumpLoop();
}

QCoro::Task<> NanoPanelModel::checkOnce()
{
    const QString address = normalizeNanoAddress(m_nanoIp);
    if (address.isEmpty())
        co_return;
    QPointer<NanoPanelModel> self(this);
    ++m_checksStarted;
    auto checking = m_api.nanoCheck(address, m_params.routerId, m_params.username);
    const ApiResult<NanoReading> result = co_await checking;
    // The address may have been replaced during the wait. Such a reply is dropped whole, errors
    // included, so that it cannot overwrite the state of the new address.
    if (!self || normalizeNanoAddress(m_nanoIp) != address)
        co_return;
    if (result.isFailure()) {
        // The last good reading stays on show after a failed check, only no longer marked live.
        m_live = false;
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    m_reading = result.value();
    m_live = true;
    // A successful request can still carry a message, for example when the radio refused the
    // login.
    m_message = checkMessageOf(result.value());
    emit changed();
    if (!m_params.target || !m_readings)
        co_return;
    // A reading of another address than the target's own is shown, not kept for the lists.
    if (!m_params.target->ip.isEmpty() && m_params.target->ip != address)
        co_return;
    m_readings->storeReading(m_params.target->key(), result.value());
}

QCoro::Task<> NanoPanelModel::saveNanoIp(QString typed)
{
    if (!m_mayEdit || m_busy)
        co_return;
    const QString address = normalizeNanoAddress(typed);
    if (address.isEmpty()) {
        m_message = translate("nano_ip_required");
        emit changed();
        co_return;
    }
    if (!isValidNanoIp(address)) {
        m_message = nanoInvalidIpText(false);
        emit changed();
        co_return;
    }
    QPointer<NanoPanelModel> self(this);
    m_busy = true;
    emit changed();
    auto saving = m_api.saveSubscriberNanoIp(address, m_params.routerId, m_params.username);
    const ApiResult<QString> result = co_await saving;
    if (!self)
        co_return;
    m_busy = false;
    // On failure takeIpReply has shown the error and emitted already. On success the address comes
    // from the reply, not from what was typed.
    if (!takeIpReply(result))
        co_return;
    m_message.clear();
    if (m_readings)
        m_readings->reset();
    emit changed();
    emit ipSaved();
    // Restarting comes last, when m_nanoIp holds the new address; a check of the old one still in
    // flight is dropped by checkOnce.
    startChecking();
}

QCoro::Task<> NanoPanelModel::saveLogin(QString username, QString password)
{
    if (m_busy || m_collector)
        co_return;
    QPointer<NanoPanelModel> self(this);
    m_busy = true;
    emit changed();
    // The password goes exactly as typed; the user name trimmed, empty or not: the backend decides.
    auto saving = m_api.saveNanoLogin(m_mode, password, username.trimmed());
    const ApiResult<NanoSettings> result = co_await saving;
    if (!self)
        co_return;
    m_busy = false;
    if (result.isFailure()) {
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    const NanoSettings saved = result.value();
    // Set directly and not through keepSettings, so the field texts and their revision stay as
    // they are.
    m_settings = saved;
    m_loginOpen = false;
    m_settingsAccess.set(saved);
    if (m_readings)
        m_readings->reset();
    emit changed();
    // The saved mode can change where the address comes from, so it is looked up again from the
    // start.
    auto resolving = resolveAddress(saved, false);
    co_await resolving;
}

QCoro::Task<> NanoPanelModel::prepareSetupOpening()
{
    // Emptied first, so that a failed or offline session read cannot leave the values of an
    // earlier opening.
    m_setupOpening = {};
    // With a target without address, m_nanoIp is the saved Nano IP and not the session's address,
    // so both values must come from the session.
    if (!targetBySubscriber())
        m_setupOpening = {m_nanoIp, m_callerId};
    if (!m_setupOpening.address.isEmpty() && !m_setupOpening.mac.isEmpty())
        co_return;
    QPointer<NanoPanelModel> self(this);
    auto reading = readSessionOf(m_api.client(), m_params.routerId, m_params.username, m_params.sessionLoader);
    const SessionRead session = co_await reading;
    // Address and MAC are replaced as a pair. If the read fails or the session is offline, what
    // was known stays, for instance an address with an empty MAC.
    if (self && session.answered && session.info.online)
        m_setupOpening = {normalizeNanoAddress(session.info.address), session.info.callerId};
}

QCoro::Task<> NanoPanelModel::afterSetup()
{
    QPointer<NanoPanelModel> self(this);
    std::optional<NanoSettings> settings = m_settings;
    if (!settings)
        settings = m_settingsAccess.value();
    if (settings) {
        auto resolving = resolveAddress(*settings, true);
        co_await resolving;
        if (!self)
            co_return;
    }
    // Needed even when the quiet lookup found the same address, since that alone triggers no
    // check; this one runs without waiting for the pause to end.
    startChecking();
}

void NanoPanelModel::toggleLogin()
{
    m_loginOpen = !m_loginOpen;
    m_message.clear();
    emit changed();
}

// Changes only the choice held here; saveLogin sends it to the backend.
void NanoPanelModel::setMode(const QString& mode)
{
    m_mode = mode == u"router"_s ? u"router"_s : u"nano"_s;
    emit changed();
}

} // namespace orvex
