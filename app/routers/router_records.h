#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// One router of the list reply.
struct Router
{
    QString id;
    QString name;
    QString ipAddress;

    static Router fromJson(const JsonObject& json);
    bool operator==(const Router&) const = default;
};

struct RouterList
{
    QList<Router> routers;

    // Throws JsonFormatError when "routers" is not a list or holds a non-object.
    static RouterList fromJson(const JsonObject& json);
};

// The router as details, add and update return it.
struct RouterIdentity
{
    QString name;
    QString ipAddress;
    QString apiUsername;
    QString monitorInterface;

    static RouterIdentity fromJson(const JsonObject& json);
    bool operator==(const RouterIdentity&) const = default;
};

struct ConnectionTestResult
{
    bool reachable = false;
    qint64 latencyMs = 0;
    QString identity;
    QString routerOsVersion;
    QString boardName;

    static ConnectionTestResult fromJson(const JsonObject& json);
    bool operator==(const ConnectionTestResult&) const = default;
};

// One checked group of settings: what the system needs on the router and what was found.
struct RouterCheckGroup
{
    QStringList required;
    QStringList present;
    QStringList missing;
    qint64 countTotal = 0;

    static RouterCheckGroup fromJson(const JsonObject& json);
    bool operator==(const RouterCheckGroup&) const = default;
};

struct RouterValidation
{
    bool allOk = false;
    RouterCheckGroup profiles;
    RouterCheckGroup pools;
    RouterCheckGroup queueTypes;
    QString routerName;
    QString routerIp;

    static RouterValidation fromJson(const JsonObject& json);
};

struct RouterLogEntry
{
    QString time;
    QStringList topics;
    QString level = QStringLiteral("info");
    QString message;

    static RouterLogEntry fromJson(const JsonObject& json);
    bool operator==(const RouterLogEntry&) const = default;
};

struct RouterLogs
{
    QList<RouterLogEntry> logs;

    static RouterLogs fromJson(const JsonObject& json);
};

// The log lines of `logs` shown under `filter` ("all", "critical", "error" or "warning"): a line
// belongs to a severity when its level equals it exactly.
QList<RouterLogEntry> logsForFilter(const QList<RouterLogEntry>& logs, const QString& filter);

// The error key of the router forms' address field, or none when `text` is a valid IPv4 address.
std::optional<QString> validateRouterIpKey(const QString& text);
// The same, translated in the language in effect.
std::optional<QString> validateRouterIp(const QString& text);

// A list member read as texts; absent or null gives the empty list, another kind throws.
QStringList textListOf(const JsonObject& parent, std::string_view key);

} // namespace orvex
