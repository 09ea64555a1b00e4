#pragma once

#include "app/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// The rules every Nano parser follows; none of them fails.
// A JSON number as a real, anything else read as the text of a real; none when it is not one.
std::optional<double> parseNum(const JsonValue* v);
// parseNum rounded half away from zero.
std::optional<qint64> parseRounded(const JsonValue* v);
// True for the JSON true, the number 1 and the texts "1" and "true".
bool parseLooseBool(const JsonValue* v);
// "tplink" and "mikrotik" as they are; anything else is "airos".
QString parseNanoBrand(const JsonValue* v);

// The last good values of a radio that cannot be read now.
struct NanoLastOk
{
    double sig = 0;
    std::optional<double> ccq;
    std::optional<double> cap;
    std::optional<qint64> eth;
    qint64 age = 0;

    bool operator==(const NanoLastOk&) const = default;
};

// None unless the value is an object whose "sig" is a number.
std::optional<NanoLastOk> parseNanoLastOk(const JsonValue* v);

// One reading of one radio, as the backend took it.
struct NanoReading
{
    QString status = QStringLiteral("offline");
    qint64 latency = 0;
    QString signal = QStringLiteral("-");
    QString noiseFloor = QStringLiteral("-");
    QString ccq = QStringLiteral("-");
    QString txRate = QStringLiteral("-");
    QString rxRate = QStringLiteral("-");
    QString etherSpeed = QStringLiteral("-");
    QString mac;
    std::optional<double> signalDbm;
    std::optional<double> ccqPct;
    std::optional<double> capacityMbps;
    std::optional<qint64> etherMbps;
    QString etherDuplex;
    QString model;
    QString firmware;
    QString ssid;
    QString apName;
    qint64 age = 0;
    std::optional<NanoLastOk> lastOk;
    QString brand = QStringLiteral("airos");
    std::optional<double> snrDb;
    QString reason;

    bool isOnline() const { return status == QLatin1String("online"); }

    // The reply of action "reading".
    static NanoReading fromJson(const JsonObject& json);
    // An entry of a snapshot's "by_ip".
    static NanoReading fromShortJson(const JsonObject& json);

    bool operator==(const NanoReading&) const = default;
};

// The saved login of one make.
struct NanoLogin
{
    bool set = false;
    QString username;
    qint64 port = 0;
    bool hasPassword = false;

    static NanoLogin fromJson(const JsonValue* v);
    bool operator==(const NanoLogin&) const = default;
};

struct NanoBrandLogins
{
    NanoLogin airos;
    NanoLogin tplink;
    NanoLogin mikrotik;

    static NanoBrandLogins fromJson(const JsonValue* v);
    bool operator==(const NanoBrandLogins&) const = default;
};

// What answers at a radio's address.
struct NanoIdentity
{
    QString brand;
    QString model;
    QString vendor;

    static NanoIdentity fromJson(const JsonObject& json);
    bool operator==(const NanoIdentity&) const = default;
};

// A subscriber's own Nano setup. Placement "nano": the radio dials the subscription, so its address
// is the session's; "router": the subscriber's router dials and the radio has an address of its own.
struct NanoConfig
{
    QString placement = QStringLiteral("nano");
    QString nanoIp;
    QString brand = QStringLiteral("auto");
    bool ownLogin = false;
    QString loginUser;
    qint64 loginPort = 0;
    bool hasPassword = false;

    bool onRouter() const { return placement == QLatin1String("router"); }

    static NanoConfig fromJson(const JsonObject& json);
    static NanoConfig fromShortJson(const JsonObject& json);
    bool operator==(const NanoConfig&) const = default;
};

// The cached snapshot of one router (action "cached").
struct NanoSavedLogins
{
    QMap<QString, NanoReading> byIp;
    QMap<QString, QString> saved;
    QMap<QString, NanoConfig> cfg;
    QMap<QString, NanoIdentity> det;
    NanoBrandLogins logins;

    static NanoSavedLogins fromJson(const JsonObject& json);
    bool operator==(const NanoSavedLogins&) const = default;
};

// One subscriber's setup as action "sub_cfg" answers it.
struct SubscriberNanoSetup
{
    std::optional<NanoConfig> cfg;
    QString legacyIp;
    std::optional<NanoIdentity> detected;
    QString mode = QStringLiteral("nano");

    static SubscriberNanoSetup fromJson(const JsonObject& json);
    bool operator==(const SubscriberNanoSetup&) const = default;
};

struct NanoDiscoveryRow
{
    QString u;
    QString name;
    QString savedIp;
    QString status = QStringLiteral("none"); // "found", "maybe", "none" or "ok"
    QString ip;
    QString brand;
    QString model;
    QString sector;
    QString signal;

    static NanoDiscoveryRow fromJson(const JsonObject& json);
    bool operator==(const NanoDiscoveryRow&) const = default;
};

// The reply of action "find_all".
struct NanoDiscoveryResult
{
    QList<NanoDiscoveryRow> rows;
    qint64 online = 0;
    qint64 found = 0;
    qint64 maybe = 0;
    qint64 none = 0;
    qint64 ok = 0;
    qint64 devices = 0;

    static NanoDiscoveryResult fromJson(const JsonObject& json);
    bool operator==(const NanoDiscoveryResult&) const = default;
};

// The reseller's common Nano login. The password is held in memory only: it is never cached,
// written to a file or logged.
struct NanoSettings
{
    QString username;
    QString password;
    QString mode = QStringLiteral("nano"); // "router" or "nano"

    bool dialsOnRouter() const { return mode == QLatin1String("router"); }

    static NanoSettings fromJson(const JsonObject& json);
    bool operator==(const NanoSettings&) const = default;
};

// What to read: a radio by its address, or a subscriber whose address the backend knows.
struct NanoTarget
{
    QString scope; // "orvex", "el" or "s4"
    QString ip;
    QString routerId;
    QString username;

    // scope|ip|address, or scope|sub|router|user name when there is no address.
    QString key() const;
    bool operator==(const NanoTarget&) const = default;
};

// scope|router|user name
QString nanoSubscriberKey(const QString& scope, const QString& routerId, const QString& username);

// An address as typed or sent: trimmed, without a leading "http://" or "https://" (any case).
QString normalizeNanoAddress(const QString& address);

} // namespace orvex
