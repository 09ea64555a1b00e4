#pragma once

#include "app/base/enums.h"
#include "app/subscribers/subscribers_state.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <any>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class CacheWriter;
class PrefsStore;
class SessionContext;
class SessionRegistry;

// The own system's subscribers as the session keeps them: the reseller dashboard, the subscriber
// views with their load times, the list's chosen view and the expiry reminders of what is held.
// A reply for another token or router than the one it was asked for is dropped. A part the area
// keeps for the session (`subscribersOf`). UI thread.
class SubscribersNotifier final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "SubscribersNotifier";

    // `expiryRemindersOn` reads the user's setting; the views' cache merges run on `cacheWriter`.
    SubscribersNotifier(SessionContext& session, std::function<bool()> expiryRemindersOn, CacheWriter& cacheWriter,
        std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);

    const SubscribersState& state() const { return m_state; }
    // The router's cached dashboard and views, shown while their loads run; loads in flight belong
    // to the router before and hold back none of this one's.
    void showRouterCaches(std::optional<ResellerDashboard> dashboard, QMap<QString, SubscriberView> views);
    // Caches decoded after the first frame: they fill only what no load has brought meanwhile.
    void fillFromCaches(const std::optional<ResellerDashboard>& dashboard, const QMap<QString, SubscriberView>& views);
    void clearDashboard();
    // Drops what the signed-out session held.
    void forget();

    // Forced (pull to refresh, retry, load) with a dashboard held: it stays on screen marked as
    // refreshing while it is reloaded.
    QCoro::Task<> refreshResellerDashboard(bool force = false);
    // One view of the router; a held view younger than `maxAge` is answered without a request, and
    // one already loading is answered as held unless forced. None when nothing was loaded.
    QCoro::Task<std::optional<SubscriberView>> loadSubscriberView(
        QString view, bool force = false, std::optional<std::chrono::milliseconds> maxAge = {});
    // Every view, three at a time, each after the screens drew their frames.
    QCoro::Task<> prefetchSubscriberViews();
    // After a subscriber changed: every view's next cached load goes to the backend.
    void forgetSubscriberViewLoadTimes();
    // The view the subscribers list opens on ("users", "online", ...).
    void selectSubscriberListView(const QString& view);
    // Hands the held views' subscribers to the expiry reminders while the setting is on.
    QCoro::Task<> scheduleExpiryReminders(bool force = false);
    // Screens' "is a frame still to be drawn" test the prefetch waits on; none: never busy.
    void setFramePendingProbe(std::function<bool()> probe) { m_framePending = std::move(probe); }

    // What the cards mark as owed (user name -> debt text), made by the area that keeps the
    // debts when first asked for after each change of its list.
    using DebtTextsMaker = std::function<QHash<QString, QString>()>;
    void setDebtTextsMaker(DebtTextsMaker make);
    // The debtors changed: the texts are made again when next asked for.
    void debtorsChanged();
    const QHash<QString, QString>& debtTexts();

signals:
    void changed(const orvex::SubscribersState& previous, const orvex::SubscribersState& next);
    void debtTextsChanged();

private:
    bool alive() const;
    void change(const std::function<void(SubscribersState&)>& edit);
    // False when the notifier or the session went meanwhile.
    QCoro::Task<bool> waitForIdleFrames();

    SessionContext& m_session;
    std::function<bool()> m_expiryRemindersOn;
    CacheWriter& m_cacheWriter;
    std::shared_ptr<PrefsStore> m_prefs;
    SubscribersState m_state;
    // Per view name: the latest load, so that only it clears the view's in-flight mark.
    QHash<QString, int> m_viewLoadGeneration;
    std::function<bool()> m_framePending;
    DebtTextsMaker m_makeDebtTexts;
    std::optional<QHash<QString, QString>> m_debtTexts;
};

SubscribersNotifier& subscribersOf(const SessionRegistry& registry);

// What the subscribers area caches of a router, as the session carries it between the read and the
// notifier (its value for the part's name).
struct SubscribersCaches
{
    std::optional<ResellerDashboard> dashboard;
    QMap<QString, SubscriberView> views;
};
// The value the session carries; empty ones for none or a value of another kind.
SubscribersCaches cachedSubscribersIn(const std::any& value);

// Switching to the dashboard starts one load when none is shown and none is running.
bool tabChangeLoadsDashboard(AppTab tab, bool hasDashboard, bool dashboardLoading);

// The subscribers area's part of the session: its sign-out keys and, given the store's cache
// worker, its notifier.
void registerSubscribersSession(SessionRegistry& registry, SessionContext& session,
    std::function<bool()> expiryRemindersOn, CacheWriter* cacheWriter, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
