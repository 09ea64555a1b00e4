#pragma once

#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace orvex {

// What the subscribers area holds of the own system's router: the reseller dashboard with its
// loading marks, the subscriber views with their load times and the list's chosen view. Held by
// the area's notifier and replaced whole on every change.
struct SubscribersState
{
    QMap<QString, SubscriberView> views;
    QSet<QString> viewsLoading;
    QMap<QString, qint64> viewsLoadedAt;
    QString listView = QStringLiteral("users");
    std::optional<ResellerDashboard> dashboard;
    bool dashboardLoading = false;
    bool dashboardRefreshing = false;
    QString dashboardError;
};

} // namespace orvex
