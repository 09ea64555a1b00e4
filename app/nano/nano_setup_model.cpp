/*
 * Holds the state behind the Nano setup sheet and runs its load, save, test, remove and address
 * search. open() starts the loading, fillForm() copies the reply into the form fields, and the
 * setters change them until buildConfig() turns them back into a config to send. Each coroutine
 * keeps a QPointer to the model and checks it after every wait, before touching a member, because
 * the sheet may have closed meanwhile. The saving and testing flags and the search phase keep a
 * running action from being started twice, and changed() tells the view to read the state again.
 */
#include "app/nano/nano_setup_model.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_settings.h"
#include "app/nano/nano_text.h"
#include "app/routers/routers_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

bool isNanoBrand(const QString& brand)
{
    return brand == u"airos"_s || brand == u"tplink"_s || brand == u"mikrotik"_s;
}

QString nanoIdentityLabel(const NanoIdentity& identity)
{
    QString name = identity.vendor;
    // The vendor text is preferred, and the make's name stands in only for a known brand. A vendor
    // "Abc" with model "ABC 5" gives "ABC 5", not "Abc ABC 5"; with model "X5" it gives "Abc X5".
    if (name.isEmpty() && isNanoBrand(identity.brand))
        name = nanoMakeName(identity.brand);
    if (identity.model.isEmpty())
        return name;
    if (identity.model.contains(name, Qt::CaseInsensitive))
        return identity.model;
    return QString(name + u' ' + identity.model).trimmed();
}

bool hasOtherNanoCandidate(const NanoIpSearchResult& result, const QString& currentIp)
{
    // Home routers, offline hosts and unconfirmed answers do not count, nor does a Nano at the
    // session's own address. findIp() uses this to decide whether a live search is still needed.
    return std::any_of(result.candidates.cbegin(), result.candidates.cend(),
        [&](const NanoIpCandidate& c) { return isNanoBrand(c.answers) && c.ip != currentIp; });
}

NanoSetupModel::NanoSetupModel(std::shared_ptr<BackendClient> client, NanoSetupParams params,
    NanoReadingsNotifier* readings, bool viewOnly, QObject* parent)
    : QObject(parent),
      m_api(std::move(client)),
      m_params(std::move(params)),
      m_readings(readings),
      m_viewOnly(viewOnly),
      m_mac(m_params.subscriptionMac.trimmed())
{ }

std::optional<NanoIdentity> NanoSetupModel::detection() const
{
    if (m_detected)
        return m_detected;
    return m_setup ? m_setup->detected : std::nullopt;
}

void NanoSetupModel::open()
{
    detach(loadRadioConfig());
    // The help line can name the MAC before the search button is tapped.
    if (m_mac.isEmpty() && !m_params.currentIp.isEmpty())
        detach(loadSubscriberStatus());
}

QCoro::Task<> NanoSetupModel::loadRadioConfig()
{
    QPointer<NanoSetupModel> self(this);
    const NanoApi api(m_api.client());
    auto loading = api.subscriberConfig(m_params.currentIp, m_params.routerId, m_params.username);
    const ApiResult<SubscriberNanoSetup> result = co_await loading;
    if (!self)
        co_return;
    if (result.isFailure()) {
        m_loadError = result.error().message;
        emit changed();
        co_return;
    }
    fillForm(result.value());
}

void NanoSetupModel::fillForm(const SubscriberNanoSetup& setup)
{
    m_setup = setup;
    const std::optional<NanoConfig>& cfg = setup.cfg;
    if (cfg)
        m_placement = cfg->onRouter() ? u"router"_s : u"nano"_s;
    else
        m_placement = setup.mode == u"router"_s ? u"router"_s : u"nano"_s;
    // Only a setup placed on the router supplies its own address; otherwise the field starts with
    // the legacy one.
    m_nanoIp = cfg && cfg->onRouter() ? cfg->nanoIp : setup.legacyIp;
    m_make = cfg ? cfg->brand : u"auto"_s;
    m_ownLogin = cfg && cfg->ownLogin;
    m_user = cfg ? cfg->loginUser : QString();
    // Only the fact that a password is stored is kept. The password field stays as it is, and
    // validate() relies on this flag to accept it empty.
    m_passwordSaved = cfg && cfg->hasPassword;
    m_loginPort = cfg ? cfg->loginPort : 0;
    if (m_params.reading && m_params.reading->status == u"auth_error"_s) {
        // The refused login is recorded before m_ownLogin is switched on below; the other order
        // would always blame the device's own login.
        m_refusal = m_ownLogin ? u"own"_s : u"one"_s;
        // The device's own user and password can be typed at once.
        if (!m_ownLogin && !m_viewOnly)
            m_ownLogin = true;
    }
    // Tells the view that the model replaced the texts, so that its input fields take them over.
    ++m_fieldsRevision;
    emit changed();
}

QCoro::Task<> NanoSetupModel::loadSubscriberStatus()
{
    // The panel systems' subscribers have only the MAC their opener passed.
    if (!m_mac.isEmpty() || m_params.systemKey != u"orvex"_s)
        co_return;
    QPointer<NanoSetupModel> self(this);
    const RoutersApi api(m_api.client());
    auto reading = api.userStatus(m_params.routerId, m_params.username);
    const ApiResult<PppSessionStatus> status = co_await reading;
    if (!self)
        co_return;
    // The caller id is taken only from an online session; otherwise, or on failure, m_mac stays
    // empty and nothing is signalled.
    if (status.isSuccess() && status.value().online && !status.value().callerId.trimmed().isEmpty()) {
        m_mac = status.value().callerId.trimmed();
        emit changed();
    }
}

void NanoSetupModel::clearTest()
{
    // Drops only the reading. m_detected stays, so detection() goes on naming the device last
    // found.
    m_testReading.reset();
}

void NanoSetupModel::setPlacement(const QString& placement)
{
    if (m_viewOnly)
        return;
    // Any value other than "router" is stored as "nano", so buildConfig() has only two placements
    // to deal with.
    m_placement = placement == u"router"_s ? u"router"_s : u"nano"_s;
    clearTest();
    emit changed();
}

void NanoSetupModel::setMake(const QString& make)
{
    if (m_viewOnly)
        return;
    m_make = make;
    clearTest();
    emit changed();
}

void NanoSetupModel::setOwnLogin(bool own)
{
    if (m_viewOnly)
        return;
    m_ownLogin = own;
    clearTest();
    emit changed();
}

// Typing redraws the sheet only when it takes away a test result or a message on show.
void NanoSetupModel::setNanoIpText(const QString& text)
{
    if (m_nanoIp == text)
        return;
    m_nanoIp = text;
    // Has to be worked out before clearTest(), which would wipe the reading it looks at.
    const bool shown = m_testReading.has_value() || (m_candidates && !m_candidates->isEmpty());
    clearTest();
    if (shown)
        emit changed();
}

void NanoSetupModel::setUserText(const QString& text)
{
    setLoginText(m_user, text);
}

void NanoSetupModel::setPasswordText(const QString& text)
{
    setLoginText(m_password, text);
}

// `field` refers to m_user or m_password, so both inputs share one rule: unchanged text does
// nothing, changed text drops the old test and message.
void NanoSetupModel::setLoginText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    // A test or a message about the old login no longer holds.
    const bool shown = m_testReading.has_value() || !m_message.isEmpty();
    clearTest();
    m_message.clear();
    if (shown)
        emit changed();
}

NanoConfig NanoSetupModel::buildConfig() const
{
    // Values that do not apply are blanked in the copy, not in the form. With port 8080 loaded and
    // the own login off, the config carries port 0 while m_loginPort stays 8080, so switching the
    // login back on restores it. The password travels separately, through ownPassword().
    NanoConfig c;
    c.placement = m_placement;
    c.nanoIp = m_placement == u"router"_s ? normalizeNanoAddress(m_nanoIp) : QString();
    c.brand = m_make;
    c.ownLogin = m_ownLogin;
    c.loginUser = m_ownLogin ? m_user.trimmed() : QString();
    c.loginPort = m_ownLogin ? m_loginPort : 0;
    c.hasPassword = false;
    return c;
}

std::optional<QString> NanoSetupModel::ownPassword() const
{
    // Nullopt leaves login_pass out of the request. That happens with the common login, and also
    // when a password is already saved and the field was left empty.
    if (m_ownLogin && !m_password.isEmpty())
        return m_password;
    return std::nullopt;
}

QString NanoSetupModel::validate() const
{
    // Checks the config as it would be sent, so a user name of blanks only is trimmed to empty and
    // refused. The password is not trimmed.
    const NanoConfig c = buildConfig();
    if (c.onRouter() && !isValidNanoIp(c.nanoIp))
        return nanoInvalidIpText(true);
    if (c.ownLogin && c.loginUser.isEmpty())
        return pickByLanguage(u"اكتب اسم المستخدم لهذا الجهاز."_s, u"Type the user name for this device."_s);
    if (c.ownLogin && m_password.isEmpty() && !m_passwordSaved)
        return pickByLanguage(u"اكتب كلمة المرور لهذا الجهاز."_s, u"Type the password for this device."_s);
    return {};
}

QCoro::Task<> NanoSetupModel::save()
{
    if (m_viewOnly || m_saving || m_testing)
        co_return;
    if (const QString problem = validate(); !problem.isEmpty()) {
        m_message = problem;
        emit changed();
        co_return;
    }
    QPointer<NanoSetupModel> self(this);
    // Set before the wait so that a second tap returns at the guard above. It is cleared again
    // only on failure; after a success finished() ends the sheet's work.
    m_saving = true;
    m_message.clear();
    emit changed();
    const NanoConfig config = buildConfig();
    auto saving
        = m_api.saveNanoSubConfig(config, m_params.currentIp, ownPassword(), m_params.routerId, m_params.username);
    const ApiResult<NanoConfig> result = co_await saving;
    if (!self)
        co_return;
    if (result.isFailure()) {
        m_saving = false;
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    // The notifier can be deleted while the request runs, for instance when the user changes, and
    // the QPointer is then null. It is given the config the backend returned, not the typed one.
    if (m_readings)
        m_readings->applySubscriberConfig(
            m_params.systemKey, m_params.routerId, m_params.username, result.value(), m_params.currentIp);
    emit finished(true);
}

QCoro::Task<> NanoSetupModel::test()
{
    if (m_viewOnly || m_saving || m_testing)
        co_return;
    if (const QString problem = validate(); !problem.isEmpty()) {
        m_message = problem;
        emit changed();
        co_return;
    }
    QPointer<NanoSetupModel> self(this);
    m_testing = true;
    m_message.clear();
    m_testReading.reset();
    emit changed();
    // The temporary config and password may end with this statement: testNanoSubConfig() copies
    // them into form fields before it returns its task.
    auto testing = m_api.testNanoSubConfig(
        buildConfig(), m_params.currentIp, ownPassword(), m_params.routerId, m_params.username);
    const ApiResult<NanoSetupTest> result = co_await testing;
    if (!self)
        co_return;
    m_testing = false;
    if (result.isFailure()) {
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    const NanoSetupTest& t = result.value();
    m_testReading = t.reading;
    if (t.detected)
        m_detected = t.detected;
    // A refusal notes which login was tried, then opens the own login fields for another. Only
    // "online" clears an earlier refusal; any other status leaves it on show.
    if (t.reading.status == u"auth_error"_s) {
        m_refusal = m_ownLogin ? u"own"_s : u"one"_s;
        m_ownLogin = true;
    } else if (t.reading.status == u"online"_s) {
        m_refusal.clear();
    }
    emit changed();
}

QCoro::Task<> NanoSetupModel::removeConfirmed()
{
    if (m_viewOnly || m_saving)
        co_return;
    QPointer<NanoSetupModel> self(this);
    m_saving = true;
    emit changed();
    auto removing = m_api.deleteNanoSubConfig(m_params.routerId, m_params.username);
    const CommandResult result = co_await removing;
    if (!self)
        co_return;
    if (result.isFailure()) {
        m_saving = false;
        m_message = result.error().message;
        emit changed();
        co_return;
    }
    // Nullopt in place of a config tells the notifier that this subscriber no longer has a setup
    // of its own.
    if (m_readings)
        m_readings->applySubscriberConfig(
            m_params.systemKey, m_params.routerId, m_params.username, std::nullopt, m_params.currentIp);
    emit finished(false);
}

QCoro::Task<> NanoSetupModel::findIp()
{
    // A non-empty phase means a search is running, so each way out for a living model must clear
    // it, here or in applySearch().
    if (m_viewOnly || !m_phase.isEmpty())
        co_return;
    QPointer<NanoSetupModel> self(this);
    m_phase = u"cache"_s;
    m_message.clear();
    m_candidates.reset();
    m_sector.clear();
    emit changed();
    auto macLoading = loadSubscriberStatus();
    co_await macLoading;
    if (!self)
        co_return;
    const QString mac = m_mac;
    if (mac.isEmpty()) {
        m_phase.clear();
        m_message = pickByLanguage(u"لم يُعرف ماك الاشتراك المتصل لهذا المشترك — اكتب آيبي النانو يدوياً."_s,
            u"The MAC this subscription is connected from is not known — type the Nano's IP."_s);
        emit changed();
        co_return;
    }
    auto searching = m_api.findNanoIp(mac, m_params.routerId);
    ApiResult<NanoIpSearchResult> result = co_await searching;
    if (!self)
        co_return;
    if (result.isSuccess() && !hasOtherNanoCandidate(result.value(), m_params.currentIp)) {
        m_phase = u"live"_s;
        emit changed();
        auto reading = m_api.findNanoIp(mac, m_params.routerId, true);
        const ApiResult<NanoIpSearchResult> live = co_await reading;
        if (!self)
            co_return;
        // A failed live search is ignored and the first result is shown instead.
        if (live.isSuccess())
            result = live;
    }
    applySearch(result);
}

void NanoSetupModel::applySearch(const ApiResult<NanoIpSearchResult>& result)
{
    m_phase.clear();
    if (result.isFailure()) {
        m_message = result.error().message;
        emit changed();
        return;
    }
    const NanoIpSearchResult& r = result.value();
    m_searched = r.sectors;
    QList<NanoIpCandidate> kept;
    for (const NanoIpCandidate& c : r.candidates) {
        // Leaves out entries that cannot be the Nano being looked for: no address, the session's
        // own address, or a home router.
        if (c.ip.isEmpty() || c.ip == m_params.currentIp || c.answers == u"home_router"_s)
            continue;
        kept.append(c);
    }
    m_sector.clear();
    // Goes through all candidates, including those dropped above, since they still tell where the
    // MAC was seen. The first name wins: an entry with an empty sector, source "sector" and via
    // "North" gives "North".
    for (const NanoIpCandidate& c : r.candidates) {
        const QString seenOn = !c.sector.isEmpty() ? c.sector : (c.source == u"sector"_s ? c.via : QString());
        if (!seenOn.isEmpty()) {
            m_sector = seenOn;
            break;
        }
    }
    // An empty list means the search found nothing to offer, while nullopt means there is no
    // finished search. It is stored before pickCandidate(), whose changed() already shows it.
    m_candidates = kept;
    QList<NanoIpCandidate> nanos;
    for (const NanoIpCandidate& c : kept)
        if (isNanoBrand(c.answers))
            nanos.append(c);
    // A single Nano is filled in at once; with two or more the choice is left to the user.
    if (nanos.size() == 1)
        pickCandidate(nanos.first());
    emit changed();
}

void NanoSetupModel::pickCandidate(const NanoIpCandidate& candidate)
{
    if (candidate.ip.isEmpty())
        return;
    emit candidatePicked();
    m_nanoIp = candidate.ip;
    ++m_fieldsRevision;
    // An address that did not answer as a known make keeps the earlier detection instead of
    // replacing it.
    if (isNanoBrand(candidate.answers))
        m_detected = NanoIdentity{candidate.answers, candidate.answersModel, QString()};
    m_testReading.reset();
    emit changed();
}

} // namespace orvex
