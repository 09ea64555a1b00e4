#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// Who the router of a dashboard is.
struct DashboardRouter
{
    QString id;
    QString name;
    QString ipAddress;
    QString monitorInterface;

    static DashboardRouter fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const DashboardRouter&) const = default;
};

// How the router's system is doing, texts as the backend sends them.
struct RouterHealth
{
    QString uptime;
    QString cpuLoad;
    QString mikrotikDatetime;
    QString boardName;
    QString version;

    static RouterHealth fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const RouterHealth&) const = default;
};

// The router's subscriber counts, shown as the backend sends them.
struct SubscriberStats
{
    qint64 total = 0;
    qint64 allExceptExpired = 0;
    qint64 totalActive = 0;
    qint64 online = 0;
    qint64 offline = 0;
    qint64 expired = 0;
    double onlineRatio = 0.0;

    static SubscriberStats fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const SubscriberStats&) const = default;
};

struct RouterInterface
{
    QString name;
    QString type;
    bool running = false;
    bool disabled = false;

    static RouterInterface fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const RouterInterface&) const = default;
};

struct ExpiringSubscriber
{
    QString id;
    QString username;
    QString displayName;
    QString profile;
    QString expirationDate;

    static ExpiringSubscriber fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const ExpiringSubscriber&) const = default;
};

// The one summary of the current own router: reply of reseller/dashboard.php and its cache form.
struct ResellerDashboard
{
    DashboardRouter router;
    RouterHealth system;
    SubscriberStats stats;
    QList<ExpiringSubscriber> expiringSoon;
    QList<ExpiringSubscriber> recentlyExpired;
    QList<RouterInterface> interfaces;

    // Throws JsonFormatError when "router", "system" or "stats" is neither an object nor null.
    static ResellerDashboard fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const ResellerDashboard&) const = default;
};

} // namespace orvex
