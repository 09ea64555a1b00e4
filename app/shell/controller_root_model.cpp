/*
 * Connects the session's controller and notifiers to the interfaces the root frame and the sign-in
 * screen work with. Changes from several sources are funnelled into the single signal
 * RootModel::changed, after which the root reads everything again through the getters; rootFrameOf
 * turns the controller's state into the plain values it compares. Commands go the other way,
 * mostly as detached tasks whose effect comes back as a state change. The model also builds the
 * home pages and turns tapped notifications and push messages into navigation or refreshes.
 */
#include "app/shell/controller_root_model.h"

#include "app/kit/area_registry.h"
#include "app/shell/area_registration.h"

#include "app/admin/announcement_feed.h"
#include "app/base/detach.h"
#include "app/data/background_tasks.h"
#include "app/data/local_notifier.h"
#include "app/data/notification_presenter.h"
#include "app/data/notification_routing.h"
#include "app/data/push_service.h"
#include "app/debts/debts_notifier.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_navigation.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/el_language_provider.h"
#include "app/kit/app_navigator.h"
#include "app/kit/haptics.h"
#include "app/kit/page_table.h"
#include "app/kit/toast_center.h"
#include "app/net/backend_client.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_session_part.h"
#include "app/session/app_controller.h"
#include "app/session/app_lifecycle.h"
#include "app/session/local_store.h"
#include "app/session/system_providers.h"
#include "app/shell/account_sheet.h"
#include "app/shell/saved_accounts_sheet.h"
#include "app/shell/shell_routes.h"
#include "app/shell/system_choice_screen.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The route of the page table that builds a home page of an area; empty for the shell's own.
QString routeOf(HomePage page)
{
    // An empty route makes createPage return null. The system choice never gets this far, since
    // createPage builds it itself, and the root makes splash and login without asking the model.
    switch (page) {
    case HomePage::routerChoice:
        return routes::routerChoice;
    case HomePage::ownSystemShell:
        return shell_routes::ownSystemShell;
    case HomePage::earthlinkGate:
        return routes::earthlinkGate;
    case HomePage::sas4Gate:
        return routes::sas4Gate;
    case HomePage::splash:
    case HomePage::login:
    case HomePage::systemChoice:
        break;
    }
    return {};
}

} // namespace

// Both the frame and the notifier take their language from here, so screens and notifications
// cannot disagree.
QString resolveAppLanguage(const AppState& state)
{
    return state.displayLanguage();
}

RootFrameState rootFrameOf(const AppState& state)
{
    RootFrameState frame;
    frame.themeMode = state.themeMode;
    frame.heroStyle = state.appSettings.heroStyle;
    frame.online = state.online;
    frame.appLanguage = resolveAppLanguage(state);
    // Being signed in rests on the token alone; the user record may still be absent, which is why
    // every use of it below is checked.
    frame.gate.signedIn = !state.token.isEmpty();
    frame.gate.hasRouters = !state.routers.isEmpty();
    frame.gate.hasRouter = !state.routerId.isEmpty();
    frame.gate.isCollector = state.user && state.user->isCollector();
    frame.userId = state.user ? state.user->id : QString();
    // Not the opposite of gate.isCollector: without a user both are false, so the root does not
    // run the session starts for an account it does not know yet.
    frame.nonCollectorUser = state.user && !state.user->isCollector();
    frame.welcome = state.welcome;
    return frame;
}

ControllerSignInPort::ControllerSignInPort(AppController& controller, QObject* parent)
    : SignInPort(parent), m_controller(&controller)
{
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        // The controller reports every state change, but the screen needs to hear only of the
        // three fields view() returns. A field added to the view has to be compared here too, or
        // the screen will miss its changes.
        if (previous.error != next.error || previous.busy != next.busy || previous.language != next.language)
            emit viewChanged();
    });
}

SignInView ControllerSignInPort::view() const
{
    if (!m_controller)
        return {};
    const AppState& s = m_controller->state();
    return {.error = s.error, .busy = s.busy, .language = s.language};
}

void ControllerSignInPort::signIn(const QString& username, const QString& password, bool rememberMe)
{
    // The task is not awaited and its result is not read; the screen follows the attempt through
    // the error and busy fields of view().
    if (m_controller)
        detach(m_controller->signIn(username, password, rememberMe));
}

void ControllerSignInPort::signInWithGoogle()
{
    if (m_controller)
        detach(m_controller->signInWithGoogle());
}

QCoro::Task<std::optional<std::pair<QString, QString>>> ControllerSignInPort::readRememberMe()
{
    if (!m_controller)
        co_return std::nullopt;
    // The store answers at once, so nothing is awaited; the task form is what the port's callers
    // expect.
    co_return m_controller->store().readRememberMe();
}

QString ControllerSignInPort::takePendingSignInUsername()
{
    if (!m_controller)
        return {};
    // No pending name and no controller look the same to the caller: an empty string.
    return m_controller->takePendingSignInUsername().value_or(QString());
}

int ControllerSignInPort::savedAccountsCount() const
{
    return m_controller ? int(m_controller->savedAccountsByRecency().size()) : 0;
}

void ControllerSignInPort::showSavedAccounts(QWidget* context)
{
    if (m_controller)
        showSavedAccountsSheet(context, *m_controller);
}

// The controller and notifiers are held by reference, so the scope they are read from must outlive
// this model.
ControllerRootModel::ControllerRootModel(ProviderScope& scope, QObject* parent)
    : RootModel(parent),
      m_controller(scope.read(appStateProvider)),
      m_systems(scope.read(managementSystemProvider)),
      m_default(scope.read(defaultSystemProvider)),
      m_loaded(scope.read(systemChoiceLoadedProvider)),
      m_accountSystems(scope.read(accountSystemsProvider)),
      m_signIn(new ControllerSignInPort(m_controller, this)),
      m_scope(scope)
{
    registerAreas(scope.read(areaRegistryProvider));
    // The signal carries no values, so any new source that a getter of this model reads needs its
    // own connection here; otherwise the root keeps showing the old value until something else
    // changes.
    connect(&m_controller, &AppController::changed, this, &RootModel::changed);
    connect(&m_systems, &ManagementSystemNotifier::changed, this, &RootModel::changed);
    connect(&m_loaded, &SystemChoiceLoadedNotifier::changed, this, &RootModel::changed);
    connect(&m_accountSystems, &AccountSystemsNotifier::changed, this, &RootModel::changed);
    connect(&scope.read(earthlinkLanguageProvider), &EarthlinkLanguage::changed, this, &RootModel::changed);
    // A session part may be missing from the registry. There is then nothing to connect, and
    // earthlinkSignedIn() answers false.
    if (EarthlinkSessionPart* earthlink = m_controller.registry().part<EarthlinkSessionPart>())
        connect(earthlink, &EarthlinkSessionPart::changed, this,
            [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
                // Only signing in or out matters to the root: a token going from "a" to "b" is
                // silent, from "a" to "" is reported.
                if (previous.token.isEmpty() != next.token.isEmpty())
                    emit changed();
            });
    if (Sas4SessionPart* sas4 = m_controller.registry().part<Sas4SessionPart>())
        connect(sas4, &Sas4SessionPart::changed, this,
            [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
                // The same filter as for EarthLink, so other changes of the SAS4 session do not
                // make the root rebuild.
                if (previous.signedIn() != next.signedIn())
                    emit changed();
            });
    connect(&m_controller, &AppController::noticePosted, this, [](const Notice& notice) { presentNotice(notice); });
    connect(&m_controller, &AppController::hapticRequested, this, [] { playHaptic(HapticKind::lightImpact); });
    // The root host's lifecycle observer: foreground flag, pause and resume of the periodic work.
    QPointer<AppController> controller(&m_controller);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [controller](Qt::ApplicationState state) { onAppLifecycleChanged(controller, lifecycleFromQt(state)); });
    startNotifications();
}

std::optional<QString> ControllerRootModel::panelLanguage() const
{
    return m_scope.read(earthlinkLanguageProvider).state();
}

void ControllerRootModel::startNotifications()
{
    LocalNotifier& notifier = m_scope.read(localNotifierProvider);
    // Set once by hand, because the connection below reports only later changes.
    notifier.setLanguage(resolveAppLanguage(m_controller.state()));
    connect(&m_controller, &AppController::changed, this,
        [&notifier](const AppState&, const AppState& next) { notifier.setLanguage(resolveAppLanguage(next)); });
    // Without a notification service a notification shows in the window.
    m_notifications = new NotificationPresenter(
        notifier,
        [](const ShownNotification& shown) {
            // The body names the subscriber; a toast has room for one sentence.
            showToast(shown.body.isEmpty() ? shown.title : shown.body, ToastType::info);
        },
        this);
    // What fell due while the program was closed shows once the window's overlay is there.
    QTimer::singleShot(0, this, [this, &notifier] {
        // Waits for the event loop because the model is built before the root: run directly,
        // routePayload would find no navigator and return, and the launch payload, already taken
        // from the notifier, would be lost.
        m_notifications->start();
        if (const QString launched = notifier.takeLaunchPayload(); !launched.isEmpty())
            routePayload(launched);
    });

    // The reminders from a fresh list, hourly while the program runs; its token is the keychain's.
    QPointer<AppController> controller(&m_controller);
    // Reads the store each time a value is asked for, so it sees the current one, and gives
    // nothing once the controller is gone.
    BackgroundRun run{[controller](const QString& key) -> std::optional<QString> {
                          return controller ? controller->store().text(key) : std::nullopt;
                      },
        &notifier, nullptr};
    // Parented to the model, which ends it; no pointer needs to be kept.
    new BackgroundTaskScheduler(std::move(run), this);

    // A tap while the program runs takes the same path as the payload it was launched with.
    connect(&notifier, &LocalNotifier::tapped, this, &ControllerRootModel::routePayload);
    connect(&PushService::instance(), &PushService::dataReceived, this, &ControllerRootModel::onPushData);
}

// Works in three steps: copy what the decision needs into plain values, let
// routeNotificationPayload choose an action, then carry it out. The decision never touches the
// controller, so a rule that needs more state needs another field in PayloadRoutingState.
void ControllerRootModel::routePayload(const QString& payload)
{
    // Without a navigator there is nowhere to go, and the payload is dropped rather than kept for
    // later.
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        return;
    const AppState& state = m_controller.state();
    PayloadRoutingState seen;
    seen.signedIn = !state.token.isEmpty();
    seen.system = m_systems.state();
    seen.earthlinkSignedIn = earthlinkSignedIn();
    seen.sas4Connected = sas4SignedIn();
    for (const RouterEntry& router : state.routers)
        seen.routerIds.append(router.id);
    seen.currentRouterId = state.routerId;
    seen.collectorsEnabled = state.user && state.user->collectorsEnabled;
    seen.role = state.user ? state.user->role : QString();
    const PayloadRoute route = routeNotificationPayload(payload, seen);
    switch (route.action) {
    case PayloadAction::drop:
        return;
    case PayloadAction::whatsAppLink:
        pushPageOrPlaceholder(routes::whatsAppLink, u"ربط الواتساب"_s, u"WhatsApp link"_s);
        return;
    case PayloadAction::earthlinkRecentlyExpired:
        // The filter is set before the page is pushed, so the list is built with the recently
        // expired subscribers already chosen. The SAS4 and own lists below keep the same order.
        m_scope.read(elUsersFilterProvider).set(ElUsersFilter::recent);
        pushPageOrPlaceholder(routes::earthlinkSubscribers, u"مشتركو إيرثلنك"_s, u"EarthLink subscribers"_s);
        return;
    case PayloadAction::sas4RecentlyExpired:
        m_scope.read(s4UsersFilterProvider).set(S4UsersFilter::recent);
        pushPageOrPlaceholder(routes::sas4Subscribers, u"مشتركو SAS4"_s, u"SAS4 subscribers"_s);
        return;
    case PayloadAction::earthlinkDevicesTab:
        // The tabs belong to the home page, so whatever covers it is popped and the tab switched;
        // no page is pushed.
        navigator->popToFirst();
        m_scope.read(elTabProvider).set(ElTab::devices);
        return;
    case PayloadAction::sas4DevicesTab:
        navigator->popToFirst();
        m_scope.read(s4TabProvider).set(S4Tab::devices);
        return;
    case PayloadAction::networkProblems:
        // Popping first puts the page directly over the home page, so going back from it leads
        // there and not to an unrelated screen.
        navigator->popToFirst();
        pushRegisteredPage(QString(routes::networkProblems), route.routerId);
        return;
    case PayloadAction::ownRecentlyExpired:
        // If the part is missing the list still opens, just without the view being chosen.
        if (SubscribersNotifier* subscribers = m_controller.registry().part<SubscribersNotifier>())
            subscribers->selectSubscriberListView(u"recently_expired"_s);
        pushPageOrPlaceholder(routes::subscribersList, u"قائمة المشتركين"_s, u"Subscribers list"_s);
        return;
    case PayloadAction::devicesPage:
        pushPageOrPlaceholder(routes::devicesTab, u"الأجهزة"_s, u"Devices"_s);
        return;
    case PayloadAction::pendingCollections:
        // Started but not awaited: the page opens at once and the fresh collections arrive while
        // it is showing.
        detach(debtsOf(m_controller.registry()).refreshPendingCollections());
        pushPageOrPlaceholder(routes::collectorsManager, u"المحصلون"_s, u"Collectors"_s);
        return;
    case PayloadAction::supportCentre:
        pushPageOrPlaceholder(routes::support, u"مركز الدعم"_s, u"Support centre"_s, route.staffView);
        return;
    }
}

// A push message only refreshes data and never navigates; types other than these two are ignored.
// New pending collections reach an open choice screen through DebtsNotifier::changed.
void ControllerRootModel::onPushData(const QString& type)
{
    if (type == u"collection_request") {
        detach(debtsOf(m_controller.registry()).refreshPendingCollections());
    } else if (type == u"announcement") {
        // Each system's announcements are fetched by a separate call, and no call waits for the
        // one before it.
        if (AnnouncementFeed* feed = m_controller.registry().part<AnnouncementFeed>())
            for (const char* system : {"orvex", "earthlink", "sas4"})
                detach(feed->refresh(true, QString::fromLatin1(system)));
    }
}

RootFrameState ControllerRootModel::frame() const
{
    return rootFrameOf(m_controller.state());
}

bool ControllerRootModel::systemChoiceLoaded() const
{
    return m_loaded.state();
}

std::optional<ManagementSystem> ControllerRootModel::currentSystem() const
{
    return m_systems.state();
}

std::optional<CollectorSystemAccess> ControllerRootModel::collectorAccess() const
{
    const std::optional<AccountSystemsStatus>& status = m_accountSystems.state();
    // No value means the account's systems are not known yet, which the home gate can tell apart
    // from a known answer with all three refused.
    if (!status)
        return std::nullopt;
    return CollectorSystemAccess{.earthlink = collectorMayUse(status, ManagementSystem::earthlink),
        .sas4 = collectorMayUse(status, ManagementSystem::sas4),
        .own = collectorMayUse(status, ManagementSystem::orvex)};
}

QWidget* ControllerRootModel::createPage(HomePage page)
{
    // The system choice is built by hand because it has to be wired to live state; the other pages
    // come from the page table. A null result makes the root fall back to a placeholder.
    if (page != HomePage::systemChoice) {
        const QString route = routeOf(page);
        return route.isEmpty() ? nullptr : m_scope.read(pageTableProvider).build(route, m_scope);
    }
    auto* screen = new SystemChoiceScreen(m_systems, m_default, m_accountSystems);
    screen->setGuideStore(m_controller.store());
    // The screen is the context of this and the connections below, so they end when HomeChooser
    // deletes it, although the controller lives on.
    connect(screen, &SystemChoiceScreen::accountRequested, screen,
        [this, screen] { openAccountSheet(screen, m_controller); });
    const auto follow = [screen, &controller = m_controller] {
        screen->setUser(controller.state().user);
        const qint64 pending = debtsOf(controller.registry()).state().pendingCollections;
        // The count is 64-bit and the screen takes an int, so it is capped: 3000000000 becomes
        // 2147483647, where a bare cast would turn it negative.
        screen->setPendingCollections(int(qMin<qint64>(pending, std::numeric_limits<int>::max())));
    };
    // Run once by hand for the present values, since the signals tell only of later changes. It
    // listens to both sources because the user and the pending count change separately.
    follow();
    connect(&m_controller, &AppController::changed, screen, follow);
    connect(&debtsOf(m_controller.registry()), &DebtsNotifier::changed, screen, follow);
    return screen;
}

QWidget* ControllerRootModel::createPlaceholderActions(HomePage page)
{
    // Until a system's own pages stand, its placeholder keeps the way back to the choice.
    switch (page) {
    case HomePage::routerChoice:
    case HomePage::ownSystemShell:
    case HomePage::earthlinkGate:
    case HomePage::sas4Gate:
        return new ChangeSystemButton(m_systems);
    case HomePage::splash:
    case HomePage::login:
    case HomePage::systemChoice:
        break;
    }
    return nullptr;
}

void ControllerRootModel::setActiveRouterId(const QString& id)
{
    // Not awaited, so the state may still hold the old router when this returns. The root passes
    // an empty id to clear the choice after a change of system or a panel sign-out.
    detach(m_controller.setActiveRouterId(id));
}

void ControllerRootModel::onSystemChosen()
{
    m_controller.runSessionStarts();
}

bool ControllerRootModel::earthlinkSignedIn() const
{
    // A missing part counts as signed out. The test must match the one in the constructor's
    // connection: if it came to rest on more than the token, the root would not be told of the
    // change.
    const EarthlinkSessionPart* earthlink = m_controller.registry().part<EarthlinkSessionPart>();
    return earthlink && !earthlink->state().token.isEmpty();
}

bool ControllerRootModel::sas4SignedIn() const
{
    const Sas4SessionPart* sas4 = m_controller.registry().part<Sas4SessionPart>();
    return sas4 && sas4->state().signedIn();
}

// The root calls this when a known user id changes, which includes signing out, so the panel
// sessions are told even when no new user follows.
void ControllerRootModel::onUserSwitched()
{
    // Nothing of the last user's panel sessions serves the next one.
    if (EarthlinkSessionPart* earthlink = m_controller.registry().part<EarthlinkSessionPart>())
        earthlink->appUserChanged();
    if (Sas4SessionPart* sas4 = m_controller.registry().part<Sas4SessionPart>())
        sas4->appUserChanged();
}

void ControllerRootModel::clearWelcome()
{
    m_controller.clearWelcome();
}

// The widget is not needed, because the notice toast is shown without a context.
void ControllerRootModel::showSuccessToast(QWidget*, const QString& text)
{
    showNoticeToast(text);
}

void ControllerRootModel::setCurrentSystemName(const QString& name)
{
    m_controller.setSystemName(name);
}

} // namespace orvex
