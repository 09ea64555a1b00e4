#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// The router-wide night settings of the speed tool.
struct SpeedSettings
{
    qint64 percentage = 35;
    qint64 dayBurstPercentage = 30;
    qint64 nightBurstPercentage = 5;
    QString nightStartTime = QStringLiteral("00:30");
    QString nightEndTime = QStringLiteral("07:00");

    static SpeedSettings fromJson(const JsonObject& json);
    bool operator==(const SpeedSettings&) const = default;
};

// One PPPoE profile with its queues, as the backend reads them from the router.
struct SpeedProfile
{
    QString profile;
    bool found = false;
    QString dlId;
    QString ulId;
    QString dlRate = QStringLiteral("0");
    QString ulRate = QStringLiteral("Unlimited");
    QString nightRate = QStringLiteral("0");
    QString dayBurst = QStringLiteral("0");
    QString nightBurst = QStringLiteral("0");

    static SpeedProfile fromJson(const JsonObject& json);
    bool operator==(const SpeedProfile&) const = default;
};

struct SpeedProfiles
{
    QList<SpeedProfile> profiles;
    SpeedSettings settings;
    bool operator==(const SpeedProfiles&) const = default;
};

// The one login of all subscribers' Nano radios, and where the subscriptions are put.
struct NanoCredentials
{
    QString username;
    QString password;
    QString mode = QStringLiteral("nano"); // "nano" or "router"
    bool operator==(const NanoCredentials&) const = default;
};

// What the agent tools keep of agent/info.php. A member of the wrong kind ("speed" that is no
// object, "profiles" that is no list, ...) throws JsonFormatError: the whole load fails.
struct AgentInfo
{
    SpeedProfiles speed;
    NanoCredentials nano;

    static AgentInfo fromJson(const JsonObject& data);
    bool operator==(const AgentInfo&) const = default;
};

// One subscriber of the backup picker.
struct BackupSubscriber
{
    QString name; // the user name: the key of the selection
    QString label; // the name when the reply has none
    QString profile;

    static BackupSubscriber fromJson(const JsonObject& json);
    bool operator==(const BackupSubscriber&) const = default;
};

// The "subscribers" of a backup list reply; an element that is no object throws.
QList<BackupSubscriber> parseBackupSubscribers(const JsonObject& data);

} // namespace orvex
