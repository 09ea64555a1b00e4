#pragma once

#include "app/net/api_result.h"
#include "app/net/session_user.h"
#include "app/store/cache_maps.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;

// The subscribers' part of the session's state as their operations read it. The fields refer to
// the session's one state, so they always show it as it is now.
struct SubscribersReading
{
    const QString& token;
    const QString& routerId; // the own system's router the views and the dashboard belong to
    const std::optional<SessionUser>& user;
    const QString& language;
    const QMap<QString, SubscriberView>& views;
    const QSet<QString>& viewsLoading;
    const QMap<QString, qint64>& viewsLoadedAt;
    const QString& listView;
    const std::optional<ResellerDashboard>& dashboard;
    const bool& expiryRemindersOn;
};

// The same fields, to change in one replacement of the state.
struct SubscribersFields
{
    QMap<QString, SubscriberView>& views;
    QSet<QString>& viewsLoading;
    QMap<QString, qint64>& viewsLoadedAt;
    QString& listView;
    std::optional<ResellerDashboard>& dashboard;
    bool& dashboardLoading;
    bool& dashboardRefreshing;
    QString& dashboardError;
};

// What the subscribers' operations need of the session while it still holds their state.
class SubscribersHost
{
public:
    virtual ~SubscribersHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const SubscribersReading& subscribersReading() const = 0;
    virtual void changeSubscribers(const std::function<void(SubscribersFields&)>& change) = 0;
    // Merges `members` into the entry of the cache under `key` on the session's merge worker (a
    // burst of merges is written once; a merge begun before the caches were cleared writes nothing).
    virtual QCoro::Task<> mergeCacheInBackground(QString key, QString entry, CacheMembers members) = 0;
    // A collector's call refused with 401: his session is over.
    virtual QCoro::Task<> expireSession(ApiError error) = 0;
};

// The own system's subscribers as the session keeps them: the reseller dashboard, the subscriber
// views with their load times, the list's chosen view and the expiry reminders of what is held.
// A reply for another token or router than the one it was asked for is dropped. UI thread.
class SubscribersNotifier final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "SubscribersNotifier";

    SubscribersNotifier(
        SessionContext& session, SubscribersHost& host, std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);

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
    void debtTextsChanged();

private:
    bool alive() const;
    // False when the notifier or the session went meanwhile.
    QCoro::Task<bool> waitForIdleFrames();

    SessionContext& m_session;
    SubscribersHost& m_host;
    std::shared_ptr<PrefsStore> m_prefs;
    // Per view name: the latest load, so that only it clears the view's in-flight mark.
    QHash<QString, int> m_viewLoadGeneration;
    std::function<bool()> m_framePending;
    DebtTextsMaker m_makeDebtTexts;
    std::optional<QHash<QString, QString>> m_debtTexts;
};

// The subscribers area's part of the session: its sign-out keys and, given the host that holds its
// state, its notifier.
void registerSubscribersSession(
    SessionRegistry& registry, SessionContext& session, SubscribersHost* host, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
