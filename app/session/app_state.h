#pragma once

#include "app/base/enums.h"
#include "app/maps/located_set.h"
#include "app/net/pending_operation.h"
#include "app/net/session_user.h"
#include "app/session/app_settings.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace orvex {

// The fields of AppState in order, with their types and initial values. One list, so that the
// record and its copy-with cannot drift apart.
#define ORVEX_APP_STATE_FIELDS(X)                                                                                      \
    X(QString, token, )                                                                                                \
    X(std::optional<SessionUser>, user, )                                                                              \
    X(QList<RouterEntry>, routers, )                                                                                   \
    X(QString, routersError, )                                                                                         \
    X(QString, routerId, )                                                                                             \
    X(QString, routerName, )                                                                                           \
    X(QString, activeRouterId, )                                                                                       \
    X(QString, language, = QStringLiteral("ar"))                                                                       \
    X(QString, themeMode, = QStringLiteral("dark"))                                                                    \
    X(AppTab, currentTab, = AppTab::debts)                                                                             \
    X(QMap<QString COMMA SubscriberView>, subscriberViews, )                                                           \
    X(QSet<QString>, subscriberViewsLoading, )                                                                         \
    X(QMap<QString COMMA qint64>, subscriberViewsLoadedAt, )                                                           \
    X(QString, subscriberListView, = QStringLiteral("users"))                                                          \
    X(std::optional<ResellerDashboard>, resellerDashboard, )                                                           \
    X(bool, dashboardLoading, = false)                                                                                 \
    X(bool, dashboardRefreshing, = false)                                                                              \
    X(QString, dashboardError, )                                                                                       \
    X(AppSettings, appSettings, )                                                                                      \
    X(bool, busy, = false)                                                                                             \
    X(QString, error, )                                                                                                \
    X(QString, welcome, )                                                                                              \
    X(bool, online, = true)                                                                                            \
    X(QList<PendingOperation>, outbox, )                                                                               \
    X(std::optional<LocatedSet>, located, )

#define COMMA ,

// The one application-wide state, replaced whole on every change. It has no value equality:
// every replacement notifies, and selections compare the fields they watch.
struct AppState
{
#define ORVEX_DECLARE_FIELD(Type, name, init) Type name init;
    ORVEX_APP_STATE_FIELDS(ORVEX_DECLARE_FIELD)
#undef ORVEX_DECLARE_FIELD

    // The arguments of copyWith: a field is replaced when its argument is given. Optional fields
    // cannot be set back to none this way, except the dashboard through clearResellerDashboard.
    struct Changes
    {
#define ORVEX_DECLARE_CHANGE(Type, name, init) std::optional<Type> name;
        ORVEX_APP_STATE_FIELDS(ORVEX_DECLARE_CHANGE)
#undef ORVEX_DECLARE_CHANGE
        bool clearResellerDashboard = false;
    };

    AppState copyWith(const Changes& changes) const;

    // The router every router-bound load uses: the panel account's id while one is in use.
    const QString& effectiveRouterId() const
    {
        return activeRouterId.isEmpty() ? routerId : activeRouterId;
    }
    const QString& debtsRouterId() const
    {
        return effectiveRouterId();
    }
    // The language the screens speak: the signed-in user's when he has one, else the app's.
    QString displayLanguage() const
    {
        return user && !user->lang.trimmed().isEmpty() ? user->lang : language;
    }
    // An EarthLink or SAS4 account is worked in: its debts are meant.
    bool isPanelDebts() const
    {
        return !activeRouterId.isEmpty();
    }
};

#undef COMMA

} // namespace orvex
