/*
 * Holds one SAS panel sign-in: restores it from the host's store, signs in, loads the lists and
 * publishes each new state through setState. The client calls back here when its session ends or
 * needs a new login. Coroutines can outlive the session object, so they check a QPointer after
 * waiting, and m_generation tells them whether the sign-in they began under is still the current
 * one. Start with start() or ready(); the clock offset is read after the state has its username
 * and panel, which form its key.
 */
#include "app/sas4/s4_session.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/detach.h"
#include "app/data/local_notifier.h"
#include "app/earthlink/el_session.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_directory.h"
#include "app/sas4/s4_texts.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <QFuture>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace orvex {

namespace {

// Outcome of one load: a value, a panel error, or neither, in which case the failure's text is in
// other and may itself be empty.
template <typename T> struct S4Loaded
{
    std::optional<T> value;
    std::optional<Sas4Error> error;
    // Anything else that went wrong, as its text.
    QString other;
};

// Turns exceptions into data, so refresh() can await several loads in turn and judge them
// together; a throw from the first would otherwise skip the results of the rest.
template <typename T> QCoro::Task<S4Loaded<T>> s4LoadCaught(QCoro::Task<T> task)
{
    S4Loaded<T> out;
    try {
        out.value = co_await task;
    } catch (const Sas4Error& e) {
        out.error = e;
    } catch (const std::exception& e) {
        out.other = QString::fromUtf8(e.what());
    }
    co_return out;
}

QString unexpectedText(const QString& detail)
{
    QString text = sas4Text(QStringLiteral("حدث خطأ غير متوقع."), QStringLiteral("Something unexpected went wrong."));
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + u')';
    return text;
}

QString addressText()
{
    return sas4Text(QStringLiteral("أدخل عنوان لوحة SAS."), QStringLiteral("Enter the SAS panel address."));
}

// Yes is true, the number 1 or the text "1"; anything else, such as 2 or the text "true", means
// no.
bool requiresCaptcha(const JsonObject& resources)
{
    const JsonValue* v = member(resources, "requires_captcha");
    if (!v)
        return false;
    if (v->is_bool())
        return v->get_bool();
    if (v->is_number())
        return realNumberOr(v) == 1;
    return v->is_string() && textOf(v).trimmed() == u"1";
}

QString siteName(const JsonObject& resources)
{
    const JsonValue* site = member(resources, "site");
    if (!site || !site->is_object())
        return {};
    // Tried in this order: the title is used only when the company name is blank.
    for (const std::string_view key : {"company_name", "title"}) {
        const QString t = textOf(member(site->get_object(), key)).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// A bare host name without a scheme parses as a path and has no host, so the text itself is
// returned.
QString hostOrText(const QString& panel)
{
    const QUrl url(panel);
    return url.host().isEmpty() ? panel : url.host();
}

} // namespace

QString Sas4Session::sessionEndedText()
{
    return sas4Text(QStringLiteral("انتهت جلسة اللوحة ورُفض الدخول المحفوظ. سجّل الدخول من جديد."),
        QStringLiteral("The panel session ended and the kept sign-in was refused. Sign in again."));
}

Sas4Session::Sas4Session(std::shared_ptr<ElSessionHost> host, std::shared_ptr<Sas4Client> client, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_client(client ? std::move(client) : Sas4Client::create())
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        // m_retryDelay has a value only while a retry is waiting, so it is cleared before the
        // refresh, which may schedule the next one.
        m_retryDelay.reset();
        if (m_state.signedIn())
            detach(refresh());
    });
    // The client is shared and may outlive this object, so its callbacks hold the session weakly.
    QPointer<Sas4Session> self(this);
    m_client->onSessionEnded = [self] {
        // Neither wipes nor forgets: the address, username and remembered login stay for the next
        // sign-in.
        if (self)
            self->signOut(false, false, sessionEndedText());
    };
    m_client->onRelogin = [self]() -> QCoro::Task<std::optional<bool>> {
        if (!self)
            co_return false;
        auto relogging = self->reloginOnce();
        co_return co_await relogging;
    };
}

Sas4Session::~Sas4Session()
{
    // A call still running may keep the client: its callbacks end with the session.
    m_client->onSessionEnded = nullptr;
    m_client->onRelogin = nullptr;
}

// The new state is in place before changed goes out, so a slot that reads the session already sees
// it. A subscriber list carried over unchanged is still shared by both states, so only a replaced
// list of more than 1000 goes to the worker.
void Sas4Session::setState(Sas4SessionState next)
{
    Sas4SessionState previous = std::exchange(m_state, std::move(next));
    emit changed(previous, m_state);
    // The screens have let the replaced lists go: freeing thousands of records is itself a stall,
    // so the last hold of them ends in a worker.
    if (!previous.subscribers.isSharedWith(m_state.subscribers) && previous.subscribers.size() > 1000)
        static_cast<void>(
            QtConcurrent::run(&dataWorkers(), [held = std::move(previous)]() mutable { held = Sas4SessionState(); }));
}

QString Sas4Session::ownerId() const
{
    // Without the hook there is no owner, and belongsToCurrentUser then turns down whatever is
    // stored.
    return ownerIdOf ? ownerIdOf() : QString();
}

bool Sas4Session::belongsToCurrentUser(const QString& storedOwner) const
{
    // A stored owner of nobody serves nobody: it would serve whoever signs in on this device.
    const QString current = ownerId();
    return !current.isEmpty() && storedOwner == current;
}

// Ends the busy state and keeps the rest, lists included. An empty message is used to stop being
// busy without showing an error.
void Sas4Session::fail(const QString& message, const QString& boundAccount)
{
    Sas4SessionState next = m_state;
    next.busy = false;
    next.error = message;
    next.boundAccount = boundAccount;
    setState(std::move(next));
}

void Sas4Session::start()
{
    if (m_started)
        return;
    m_started = true;
    detach(restoreStep());
}

QCoro::Task<> Sas4Session::ready()
{
    start();
    // Checked after start(), because restoreStep can finish without suspending, for example when
    // the stored owner is someone else. The signal has then already gone out, and waiting for it
    // would never end.
    if (m_restored)
        co_return;
    auto restoring = qCoro(this, &Sas4Session::restored);
    co_await restoring;
}

QCoro::Task<> Sas4Session::restoreStep()
{
    QPointer<Sas4Session> self(this);
    const std::shared_ptr<ElSessionHost> host = m_host;
    s4pins::load(host->storedText(s4pins::storeKey).value_or(QString()));
    // Pins are loaded and their writer set before the owner check, so they work for a new sign-in
    // too. The writer holds the host weakly and doesn't keep it alive.
    s4pins::setWriter([weak = std::weak_ptr<ElSessionHost>(host)](const QString& json) {
        if (const auto h = weak.lock())
            h->storeText(s4pins::storeKey, json);
    });
    // Each way out of this coroutine must call this, or callers waiting in ready() stay suspended.
    // The flag is set before the signal, so a later ready() returns at once.
    const auto finish = [self] {
        if (!self)
            return;
        self->m_restored = true;
        emit self->restored();
    };
    if (!belongsToCurrentUser(host->storedText(s4keys::owner).value_or(QString()))) {
        finish();
        co_return;
    }
    const QString token = host->storedText(s4keys::token).value_or(QString());
    const QString username = host->storedText(s4keys::username).value_or(QString());
    QString panel = host->storedText(s4keys::panel).value_or(QString());
    if (!panel.isEmpty()) {
        try {
            // The client's own form of the address is read back and kept; one it rejects counts as
            // no address.
            m_client->setPanel(panel);
            panel = m_client->panel();
        } catch (const PanelAddressError&) {
            panel.clear();
        }
    }
    m_client->setToken(token);
    Sas4SessionState next = m_state;
    next.token = token;
    next.username = username;
    next.panel = panel;
    next.site = host->storedText(s4keys::site).value_or(QString());
    next.currency = host->storedText(s4keys::currency).value_or(QString());
    setState(std::move(next));
    loadClockOffset();
    // The refresh isn't awaited: ready() promises a restored sign-in, not loaded lists.
    if (m_state.signedIn()) {
        detach(refresh());
        finish();
        co_return;
    }
    // With no kept session to resume, the remembered login is tried, and the restore waits for its
    // outcome.
    auto relogging = relogin();
    const std::optional<bool> signedIn = co_await relogging;
    if (self && signedIn && *signedIn) {
        // Read again because relogin() may have just filled in the username and panel that form
        // the key.
        loadClockOffset();
        detach(refresh());
    }
    finish();
}

QCoro::Task<std::optional<QString>> Sas4Session::signIn(QString typed, QString username, QString password)
{
    auto signingIn = signIn(std::move(typed), std::move(username), std::move(password), SignInOptions{});
    co_return co_await signingIn;
}

// Resolves the address, reads the login page's settings, logs in, fetches the account and links it
// with the backend; only then is anything stored. Returns nullopt on success and otherwise a text
// to show, which is empty when this object is gone or the sign-in was overtaken by another.
QCoro::Task<std::optional<QString>> Sas4Session::signIn(
    QString typed, QString username, QString password, SignInOptions options)
{
    QPointer<Sas4Session> self(this);
    const std::shared_ptr<Sas4Client> client = m_client;
    Sas4SessionState busy = m_state;
    busy.busy = true;
    busy.error.clear();
    busy.notice.clear();
    busy.boundAccount.clear();
    setState(std::move(busy));
    // Compared again just before the sign-in is kept; signOut, a proxy session or another finished
    // sign-in raises the number in between.
    const quint64 generation = m_generation;
    const QString user = username.trimmed();
    QString base;
    // The reference stays valid across the waits, because options is a by-value parameter and
    // lives in the coroutine's frame.
    const auto stage = [&options](Sas4SignInStage next) {
        if (options.onStage)
            options.onStage(next);
    };
    stage(Sas4SignInStage::reachingPanel);
    try {
        auto resolving = m_resolver.resolve(typed, options.ask);
        base = co_await resolving;
    } catch (const PanelAddressError&) {
        if (self)
            fail(addressText());
        co_return addressText();
    } catch (const Sas4Error& e) {
        if (self)
            fail(e.message);
        co_return e.message;
    } catch (const std::exception& e) {
        const QString text = unexpectedText(QString::fromUtf8(e.what()));
        if (self)
            fail(text);
        co_return text;
    }
    if (!self)
        co_return QString();
    bool captchaRequired = false;
    std::optional<Sas4Error> failed;
    try {
        if (client->panel() != base)
            client->setPanel(base);
        JsonObject resources;
        // These settings are optional. Unless the error shows that the address isn't a usable
        // panel or can't be reached, login goes on with an empty object: no captcha, no site name,
        // no currency.
        try {
            auto fetching = client->fetchLoginResources();
            resources = co_await fetching;
        } catch (const Sas4Error& e) {
            if (e.kind == u"not_sas" || e.kind == u"cloudflare" || e.network)
                throw;
        }
        if (!self)
            co_return QString();
        captchaRequired = requiresCaptcha(resources);
        // The first pass ends here: the image goes to the caller, who signs in again with the
        // typed code in options.captcha. The state gets no error text, as the returned one tells
        // what to do.
        if (captchaRequired && options.captcha.isEmpty() && options.onCaptcha) {
            auto fetching = client->fetchCaptcha();
            const QString image = co_await fetching;
            if (!self)
                co_return QString();
            options.onCaptcha(image);
            fail(QString());
            co_return sas4Text(
                QStringLiteral("اكتب الرمز الظاهر في الصورة."), QStringLiteral("Type the code shown in the image."));
        }
        const QString company = siteName(resources);
        const QString currency = textOf(member(resources, "site_currency"));
        stage(Sas4SignInStage::signingIn);
        auto loggingIn = client->login(user, password, options.otp, options.captcha);
        const QString token = co_await loggingIn;
        if (!self)
            co_return QString();
        stage(Sas4SignInStage::checkingAccount);
        // An account that can't be read fails the sign-in before anything is stored.
        auto fetching = fetchSas4Account(client);
        const Sas4Account account = co_await fetching;
        if (!self)
            co_return QString();
        const QString key = sas4AccountKey(user, base);
        // Without a hook there is no backend to ask and the panel's login alone decides.
        if (linkHook) {
            auto linking = linkHook(key, base, user, token, company);
            const Sas4LinkResult link = co_await linking;
            if (!self)
                co_return link.ok ? QString() : link.message;
            if (!link.ok) {
                // Nothing is kept of an account the backend refused.
                client->setToken({});
                fail(link.message, link.boundAccount);
                co_return link.message;
            }
        }
        if (generation != m_generation) {
            // Signed out or into another account meanwhile: this sign-in is not kept.
            client->setToken({});
            fail(QString());
            co_return QString();
        }
        const QString owner = ownerId();
        // Without an owner these keys aren't written, as belongsToCurrentUser would never accept
        // them on a later start.
        if (!owner.isEmpty()) {
            m_host->storeText(s4keys::token, token);
            m_host->storeText(s4keys::username, user);
            m_host->storeText(s4keys::panel, base);
            m_host->storeText(s4keys::site, company);
            m_host->storeText(s4keys::currency, currency);
            m_host->storeText(s4keys::owner, owner);
        }
        rememberSas4Login(*m_host, base, user, password, owner);
        // Raised before the refresh below starts, so that one runs under the new number while a
        // refresh of the previous sign-in drops its result.
        ++m_generation;
        // Built from scratch instead of copied, so no lists of the previous account remain.
        Sas4SessionState next;
        next.panel = base;
        next.token = token;
        next.username = user;
        next.account = account;
        next.site = company;
        next.currency = currency;
        setState(std::move(next));
        loadClockOffset();
        detach(refresh());
        co_return std::nullopt;
    } catch (const Sas4Error& e) {
        // Copied out because C++ doesn't allow co_await inside a catch handler, and the captcha
        // image below has to be awaited.
        failed = e;
    } catch (const PanelAddressError&) {
        if (self)
            fail(addressText());
        co_return addressText();
    } catch (const std::exception& e) {
        const QString text = unexpectedText(QString::fromUtf8(e.what()));
        if (self)
            fail(text);
        co_return text;
    }
    // The other ways out of the try block return, so failed has a value here.
    const Sas4Error error = *failed;
    if (!self)
        co_return error.message;
    // The next attempt resolves the typed address afresh instead of reusing one that couldn't be
    // reached.
    if (error.network)
        m_resolver.forget(typed);
    // On code -10 the caller is asked for a one-time code. The state shows no error for it, though
    // the message is still returned.
    if (error.code == -10 && options.onOtpRequired)
        options.onOtpRequired();
    // Offers a new image for the next try after a refused login. If it can't be fetched, the
    // login's own error still stands.
    if (captchaRequired && error.code != -10 && !error.network && options.onCaptcha) {
        try {
            auto fetching = client->fetchCaptcha();
            const QString image = co_await fetching;
            if (self)
                options.onCaptcha(image);
        } catch (const std::exception&) { }
    }
    if (self)
        fail(error.code == -10 ? QString() : error.message);
    co_return error.message;
}

// Also returns nullopt when no login is remembered for the current user, so nullopt alone doesn't
// mean signed in; the state tells.
QCoro::Task<std::optional<QString>> Sas4Session::autoSignIn(S4TrustAsker ask)
{
    const std::optional<RememberedSas4Login> login = readRememberedSas4Login(*m_host);
    if (!login || !belongsToCurrentUser(login->owner))
        co_return std::nullopt;
    SignInOptions options;
    options.ask = std::move(ask);
    auto signingIn = signIn(login->url, login->username, login->password, std::move(options));
    co_return co_await signingIn;
}

// Logs in again with the remembered login. True means signed in; false means refused, not allowed
// or overtaken; nullopt means a network failure, so the login was neither accepted nor refused.
QCoro::Task<std::optional<bool>> Sas4Session::relogin()
{
    QPointer<Sas4Session> self(this);
    const std::shared_ptr<Sas4Client> client = m_client;
    if (client->proxy())
        co_return false;
    const quint64 generation = m_generation;
    const std::optional<RememberedSas4Login> login = readRememberedSas4Login(*m_host);
    if (!login || !belongsToCurrentUser(login->owner))
        co_return false;
    // The remembered login must be for the account and panel in the state, or this would switch
    // accounts unnoticed. Empty fields, as on a first restore, accept whichever login is
    // remembered.
    if (!m_state.username.isEmpty() && m_state.username.compare(login->username, Qt::CaseInsensitive) != 0)
        co_return false;
    if (!m_state.panel.isEmpty() && m_state.panel != login->url)
        co_return false;
    QString token;
    try {
        if (client->panel() != login->url)
            client->setPanel(login->url);
        auto loggingIn = client->login(login->username, login->password);
        token = co_await loggingIn;
    } catch (const Sas4Error& e) {
        if (e.network)
            co_return std::nullopt;
        co_return false;
    } catch (const std::exception&) {
        co_return false;
    }
    if (!self || generation != m_generation) {
        client->setToken({});
        co_return false;
    }
    m_host->storeText(s4keys::token, token);
    m_host->storeText(s4keys::username, login->username);
    m_host->storeText(s4keys::panel, login->url);
    m_host->storeText(s4keys::owner, login->owner);
    // The state is copied and m_generation left alone, as the account is the same: its lists stay
    // on screen, and a refresh that was waiting for this login still counts.
    Sas4SessionState next = m_state;
    next.panel = client->panel();
    next.username = login->username;
    next.token = token;
    setState(std::move(next));
    co_return true;
}

// Lets simultaneous callers share one login. If several requests of one refresh find the session
// ended, the first runs relogin() and the rest wait for its result through reloginFinished.
QCoro::Task<std::optional<bool>> Sas4Session::reloginOnce()
{
    QPointer<Sas4Session> self(this);
    if (m_reloginRunning) {
        auto sharing = qCoro(this, &Sas4Session::reloginFinished);
        co_return co_await sharing;
    }
    m_reloginRunning = true;
    auto relogging = relogin();
    const std::optional<bool> result = co_await relogging;
    if (!self)
        co_return result;
    // Cleared before the signal, so a caller resumed by it that asks again starts a new login
    // instead of waiting for a signal already sent.
    m_reloginRunning = false;
    emit reloginFinished(result);
    co_return result;
}

QCoro::Task<> Sas4Session::refresh()
{
    QPointer<Sas4Session> self(this);
    if (!m_state.signedIn())
        co_return;
    const quint64 generation = m_generation;
    Sas4SessionState busy = m_state;
    busy.busy = true;
    busy.error.clear();
    setState(std::move(busy));
    const std::shared_ptr<Sas4Client> client = m_client;
    // QCoro tasks start when created, so the four loads run side by side and the awaits below only
    // collect them. The whole takes about as long as the slowest.
    auto account = s4LoadCaught(fetchSas4Account(client));
    auto subscribers = s4LoadCaught(fetchSas4Subscribers(client));
    auto online = s4LoadCaught(fetchSas4Online(client));
    auto plans = s4LoadCaught(fetchSas4Plans(client));
    const S4Loaded<Sas4Account> accountLoaded = co_await account;
    const S4Loaded<QList<Sas4Subscriber>> subscribersLoaded = co_await subscribers;
    const S4Loaded<QList<Sas4OnlineSession>> onlineLoaded = co_await online;
    const S4Loaded<QList<Sas4Plan>> plansLoaded = co_await plans;
    // A sign-out or another sign-in during the loads makes these results belong to a session that
    // is gone, so they are dropped.
    if (!self || generation != m_generation || !m_state.signedIn())
        co_return;
    // Copied anew, not from before the waits: a relogin may have put another token in the state
    // meanwhile.
    Sas4SessionState next = m_state;
    next.busy = false;
    // A 401 of the account fails the refresh as the list's failure does.
    std::optional<Sas4Error> failure = subscribersLoaded.error;
    if (accountLoaded.error && accountLoaded.error->code == 401)
        failure = accountLoaded.error;
    if (!failure && subscribersLoaded.value) {
        // The screens' views and figures are made here, off the UI thread, before the lists are shown.
        const QDateTime now = appClock().now();
        const QList<Sas4Subscriber> lists = *subscribersLoaded.value;
        // A failed online load keeps the sessions already shown, and account and plans likewise
        // keep their old values below; the subscribers are what a refresh can't do without.
        const QList<Sas4OnlineSession> online = onlineLoaded.value ? *onlineLoaded.value : m_state.online;
        // The lists are captured by value, which is cheap as Qt shares them, so the worker never
        // reads m_state.
        QFuture<std::shared_ptr<const Sas4ListViews>> making
            = QtConcurrent::run(&dataWorkers(), [lists, online, now] { return makeSas4ListViews(lists, online, now); });
        co_await making;
        // Making the views was another wait, so the session is checked and its state copied once
        // more.
        if (!self || generation != m_generation || !m_state.signedIn())
            co_return;
        Sas4SessionState done = m_state;
        done.busy = false;
        // The same moment the views were computed for, so the two agree.
        done.lastRefresh = now;
        if (accountLoaded.value)
            done.account = accountLoaded.value;
        done.subscribers = lists;
        done.online = online;
        // Doesn't block: the future was awaited above and has finished.
        done.views = making.result();
        if (plansLoaded.value)
            done.plans = *plansLoaded.value;
        setState(std::move(done));
        co_return;
    }
    // Neither a list nor a panel error, so only the caught exception's text is left to show.
    if (!failure) {
        next.error = unexpectedText(subscribersLoaded.other);
        setState(std::move(next));
        co_return;
    }
    if (failure->code == 401) {
        // In direct mode the client has signed out or re-logged in already.
        if (proxyMode())
            next.error = failure->message;
        setState(std::move(next));
        co_return;
    }
    if (failure->network) {
        // With subscribers on screen an outage shows no error and the old lists stay; only an
        // empty screen gets the connecting text. A retry follows either way.
        next.error = m_state.subscribers.isEmpty()
            ? sas4Text(QStringLiteral("جارٍ الاتصال بلوحة SAS…"), QStringLiteral("Connecting to the SAS panel…"))
            : QString();
        setState(std::move(next));
        scheduleRetry();
        co_return;
    }
    next.error = failure->message;
    setState(std::move(next));
}

// Restarts the single-shot timer, so at most one retry is pending. The delay is 20,000 ms, or 20
// seconds, and doesn't grow with repeated failures.
void Sas4Session::scheduleRetry()
{
    m_retryTimer.stop();
    m_retryDelay = std::chrono::milliseconds(20'000);
    setTimerInterval(m_retryTimer, *m_retryDelay);
    m_retryTimer.start();
}

void Sas4Session::loadClockOffset()
{
    std::optional<QString> stored
        = m_host->storedText(s4keys::clockOffsetPrefix + sas4AccountKey(m_state.username, m_state.panel));
    // Second try under a key made from the trimmed username and the panel's host alone.
    if (!stored)
        stored = m_host->storedText(
            s4keys::clockOffsetPrefix + m_state.username.trimmed() + u'@' + hostOrText(m_state.panel));
    // Nothing stored, or a text that isn't a number, means no offset; "90" means 90 minutes.
    const int minutes = stored ? int(parseDecimalInt(*stored).value_or(0)) : 0;
    m_clockOffsetMinutes = minutes;
    m_client->setClockOffsetMinutes(minutes);
}

// Stored under the current account and panel, so one page's offset doesn't apply to another.
void Sas4Session::setClockOffset(int minutes)
{
    m_clockOffsetMinutes = minutes;
    m_client->setClockOffsetMinutes(minutes);
    m_host->storeText(
        s4keys::clockOffsetPrefix + sas4AccountKey(m_state.username, m_state.panel), QString::number(minutes));
}

void Sas4Session::setRemindersIn(LocalNotifier* notifier)
{
    m_remindersIn = notifier;
}

// The token always goes. wipe also removes the stored username, panel, site, currency and owner;
// forget drops the remembered login. The two are independent: with both false, a later start can
// still log in again with the remembered login.
void Sas4Session::signOut(bool wipe, bool forget, const QString& message)
{
    if (forget)
        forgetRememberedSas4Login(*m_host);
    // Raised at once, so refreshes and logins still waiting see that their session is over.
    ++m_generation;
    m_retryTimer.stop();
    m_retryDelay.reset();
    m_host->removeText(s4keys::token);
    if (wipe)
        for (const QString& key : {s4keys::username, s4keys::panel, s4keys::site, s4keys::currency, s4keys::owner})
            m_host->removeText(key);
    // Cancels the expiry reminders, which belong to the account signing out, in the notifier given
    // by setRemindersIn or else in the current one.
    if (LocalNotifier* notifier = m_remindersIn ? m_remindersIn.data() : currentLocalNotifier())
        notifier->cancelRange(notifyblocks::sas4Expiry);
    m_client->setToken({});
    // Ends proxy mode too, so the next sign-in goes straight to the panel.
    m_client->setProxy(std::nullopt);
    Sas4SessionState next;
    if (!wipe) {
        next.panel = m_state.panel;
        next.username = m_state.username;
        next.site = m_state.site;
        next.currency = m_state.currency;
    }
    next.notice = message;
    setState(std::move(next));
}

QCoro::Task<> Sas4Session::startProxySession(QString account, QString panel, Sas4ProxyConfig config)
{
    QPointer<Sas4Session> self(this);
    // Waits for the restore first; otherwise its stored sign-in could overwrite the proxy session
    // set up below.
    auto waiting = ready();
    co_await waiting;
    if (!self)
        co_return;
    QString base;
    try {
        base = normalizePanelUrl(panel);
    } catch (const PanelAddressError&) {
        // An unusable address leaves the present session untouched, as nothing has been changed
        // yet.
        co_return;
    }
    m_client->setProxy(std::move(config));
    if (m_client->panel() != base)
        m_client->setPanel(base);
    // A fixed word instead of a panel token. Nothing here is written to the host, so a proxy
    // session isn't restored on the next start.
    m_client->setToken(QStringLiteral("proxy"));
    // "reseller@host" gives "reseller"; a text without "@", or starting with it, is kept whole.
    const qsizetype at = account.indexOf(u'@');
    const QString username = at > 0 ? account.left(at) : account;
    ++m_generation;
    m_retryTimer.stop();
    m_retryDelay.reset();
    Sas4SessionState next;
    next.panel = base;
    next.token = QStringLiteral("proxy");
    next.username = username;
    setState(std::move(next));
    loadClockOffset();
    detach(refresh());
}

// Asks the backend again whether this account may stay linked. Proxy sessions are left out.
QCoro::Task<> Sas4Session::verifyLink()
{
    QPointer<Sas4Session> self(this);
    auto waiting = ready();
    co_await waiting;
    if (!self || !linkHook || !m_state.signedIn() || proxyMode())
        co_return;
    const quint64 generation = m_generation;
    // A copy, since m_state may be replaced while the answer is awaited.
    const Sas4SessionState s = m_state;
    auto linking = linkHook(sas4AccountKey(s.username, s.panel), s.panel, s.username, s.token, s.site);
    const Sas4LinkResult result = co_await linking;
    // Only an outright refusal signs out; a check that failed in another way leaves the session
    // alone, as does an answer that arrives after the sign-in has changed.
    if (self && !result.ok && result.refused && generation == m_generation)
        signOut(false, false, result.message);
}

std::optional<std::pair<QString, QString>> Sas4Session::rememberedAddressFor(const QString& userId) const
{
    return readRememberedSas4Address(*m_host, userId);
}

// The running session stays signed in; autoSignIn and relogin just find no login to use
// afterwards.
void Sas4Session::forgetRemembered()
{
    forgetRememberedSas4Login(*m_host);
}

} // namespace orvex
