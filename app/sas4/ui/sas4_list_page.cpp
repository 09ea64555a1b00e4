/*
 * Feeds a shared subscriber list page with the SAS4 session's data. sas4ListSource wraps the
 * session in callbacks that read its current state on each call, and buildSas4SubscriberList adds
 * hooks for debts, stored preferences, navigation and the Nano readings. Data is pulled by the
 * page; the watch callbacks only tell it when to pull again. The callbacks hold the session, the
 * part and the controller weakly and give empty results once these are gone, while the provider
 * scope is held by reference and must outlive the page.
 */
#include "app/sas4/ui/sas4_list_page.h"

#include "app/base/detach.h"
#include "app/data/panel_navigation.h"
#include "app/debts/debts_notifier.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/nano/ui/nano_providers.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_list_prefs.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_router_id.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_dashboard.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Finds the session's subscriber behind a list record, by a walk through the list. Both the index
// and the username must match, so a record left from an older list does not open another user's
// page. The pointer leads into the session's list and must be used before that list changes; no
// match gives null.
const Sas4Subscriber* sas4SubscriberOf(const Sas4SessionPart& part, const ElSubscriber& record)
{
    for (const Sas4Subscriber& s : part.state().subscribers)
        if (s.id == record.userIndex && s.username == record.userId)
            return &s;
    return nullptr;
}

} // namespace

// The source owns no session: each callback checks the guard first and answers with an empty list,
// null or false when the session is gone.
ElListSource sas4ListSource(Sas4Session& session)
{
    QPointer<Sas4Session> guard(&session);
    // Shared by the subscribers and sessions callbacks, so both draw on one set of records for as
    // long as the source lives.
    auto records = std::make_shared<Sas4ListRecords>();
    // The refresh's views of the session's lists, when it made them for the lists the session holds.
    const auto readyViews = [guard]() -> std::shared_ptr<const Sas4ListViews> {
        if (!guard)
            return nullptr;
        const Sas4SessionState& s = guard->state();
        // Views are used only when they were made of exactly the two lists held now. After either
        // list is replaced, older views are passed over and the callers work from the lists
        // themselves.
        return s.views && s.views->madeOf(s.subscribers, s.online) ? s.views : nullptr;
    };
    ElListSource source;
    source.subscribers = [guard, records, readyViews] {
        if (!guard)
            return QList<ElSubscriber>();
        // Ready views are handed over before recordsOf() is asked, so that call can use what the
        // refresh has already built. Without them it starts from the raw list.
        if (const std::shared_ptr<const Sas4ListViews> views = readyViews())
            records->take(*views);
        return records->recordsOf(guard->state().subscribers);
    };
    source.sessions
        = [guard, records] { return guard ? records->sessionsOf(guard->state().online) : QList<ElActiveSession>(); };
    source.prepared = [readyViews]() -> std::shared_ptr<const ElListPrepared> {
        const std::shared_ptr<const Sas4ListViews> views = readyViews();
        // The returned pointer aims at the list inside the views but shares ownership of the whole
        // views object, so the list stays alive as long as the page holds it.
        return views ? std::shared_ptr<const ElListPrepared>(views, &views->list) : nullptr;
    };
    source.busy = [guard] { return guard && guard->state().busy; };
    source.message = [guard] { return guard ? guard->state().error : QString(); };
    source.refresh = [guard] {
        if (guard)
            detach(guard->refresh());
    };
    source.watch = [guard](QObject* owner, std::function<void()> changed) {
        if (!guard)
            return;
        // The owner is the connection's context, so the callback stops with the owner and needs no
        // disconnect.
        QObject::connect(guard, &Sas4Session::changed, owner,
            [changed = std::move(changed)](const Sas4SessionState& previous, const Sas4SessionState& next) {
                // isSharedWith compares the storage and not the elements, which costs nothing on
                // long lists. A new list with equal content therefore counts as changed. Changes
                // to other parts of the state, such as the site, do not wake the page.
                if (!previous.subscribers.isSharedWith(next.subscribers) || !previous.online.isSharedWith(next.online)
                    || previous.busy != next.busy || previous.error != next.error)
                    changed();
            });
    };
    source.classifier = Sas4ListClassifier();
    return source;
}

// Gives null when the registry holds no SAS4 session part. Otherwise it fills the hooks, makes the
// page and ties its filter to the navigation choice.
QWidget* buildSas4SubscriberList(ProviderScope& scope)
{
    Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
    if (!part)
        return nullptr;
    AppController& controller = scope.read(appStateProvider);
    QPointer<AppController> guard(&controller);
    QPointer<Sas4SessionPart> partGuard(part);
    ElSubscriberListHooks hooks;
    // Debts are keyed by username, and the app state says whether the active page's debts are the
    // panel's. An empty hash stands for no controller.
    hooks.debts = [guard] {
        return guard ? sas4DebtsByUser(debtsOf(guard->registry()).state().debts, guard->state().isPanelDebts())
                     : QHash<QString, qint64>();
    };
    // Watches both inputs of the debts hook: the debts themselves and the active router. A switch
    // of router alone changes whose debts count, even when the debts notifier stays silent.
    hooks.watchDebts = [guard](QObject* owner, std::function<void()> changed) {
        if (!guard)
            return;
        QObject::connect(&debtsOf(guard->registry()), &DebtsNotifier::changed, owner, [changed] { changed(); });
        QObject::connect(
            guard, &AppController::changed, owner, [changed](const AppState& previous, const AppState& next) {
                if (previous.activeRouterId != next.activeRouterId)
                    changed();
            });
    };
    hooks.readPrefs = [guard] { return guard ? guard->store().text(s4keys::listPrefs) : std::nullopt; };
    hooks.writePrefs = [guard](const QString& text) {
        if (guard)
            guard->store().setText(s4keys::listPrefs, text);
    };
    // The panel offers no action on a subscriber: both open his page.
    hooks.openPage = [partGuard](const ElSubscriber& record) {
        // The record is looked up at the time of the tap, so the page opens with the session's
        // present data. A subscriber who has left the list opens nothing.
        if (partGuard)
            if (const Sas4Subscriber* s = sas4SubscriberOf(*partGuard, record))
                openSas4SubscriberPage(*s);
    };
    // Takes its own copy of openPage, because the hooks are moved into the page below.
    hooks.openActions = [open = hooks.openPage](QWidget*, const ElSubscriber& record) { open(record); };
    hooks.nanoReadings = &scope.read(nanoReadingsProvider);
    hooks.nanoSettings = &scope.read(nanoSettingsProvider);
    hooks.nanoScope = u"s4"_s;
    hooks.planFilter = true;
    hooks.routerId = [guard, partGuard]() -> QString {
        // Without a session token there is no panel account to name, so the router id is empty.
        if (!guard || !partGuard || partGuard->state().token.isEmpty())
            return {};
        const Sas4SessionState& s = partGuard->state();
        // The user is optional in the app state and is passed as a pointer, null when nobody is
        // signed in.
        return sas4RouterIdOf(guard->state().user ? &*guard->state().user : nullptr, s.username, s.panel);
    };
    hooks.loadNanoSettings = [&scope](QWidget* context) { detach(loadNanoSettings(context, scope)); };
    auto* page = new ElSubscriberListPage(sas4ListSource(part->session()), std::move(hooks));
    page->setObjectName(u"s4SubscriberListPage"_s);
    NavigationChoice<S4UsersFilter>& filter = scope.read(s4UsersFilterProvider);
    // Set once by hand, since the signal below reports only later changes and a choice made before
    // the page existed would be lost.
    page->setFilter(listFilterOf(filter.state()));
    QObject::connect(&filter, &NavigationChoiceBase::changed, page,
        [page, &filter] { page->setFilter(listFilterOf(filter.state())); });
    return page;
}

} // namespace orvex
