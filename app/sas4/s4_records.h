#pragma once

// What the SAS4 session keeps of a panel: the signed-in manager, the subscribers, the online
// sessions and the plans, read from the panel's loosely typed rows through the shared alias
// readers. Panel date-times are the panel's wall time; the clock offset turns them into local time.

#include "app/base/json.h"
#include "app/base/panel_json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class Sas4Client;

// A bool of the SAS4 rule: a bool as it is, a number true unless 0, a text true for "true", "1",
// "yes" (any case); false when absent.
bool sas4FieldBool(const JsonObject& object, JsonKeys keys);

// None for a blank text or the panel's empty date ("0000..."); the leading date and time are
// read as local wall time, anything after them ignored; otherwise ISO 8601.
std::optional<QDateTime> parsePanelDateTime(const QString& text);
std::optional<QDateTime> addMinutes(const std::optional<QDateTime>& time, int minutes);

// Trimmed lower-case username, "@", the panel's lower-case host (the whole panel text in lower
// case when it is no address).
QString sas4AccountKey(const QString& username, const QString& panel);

struct Sas4Account
{
    qint64 id = 0;
    QString username;
    QString firstname;
    QString lastname;
    double balance = 0;
    QStringList permissions;

    static Sas4Account fromAuth(const JsonObject& answer);
    bool isSysadmin() const;
    bool can(const QString& permission) const;
};

struct Sas4Subscriber
{
    qint64 id = 0;
    QString username;
    QString firstname;
    QString lastname;
    QString phone;
    std::optional<QDateTime> expiration;
    std::optional<qint64> remainingDays;
    qint64 planId = 0;
    QString planName;
    QString parentUsername;
    bool enabled = true;
    bool online = false;
    double balance = 0;
    QString staticIp;
    QString mac;
    QString notes;
    QString city;
    QString address;
    std::optional<QDateTime> lastOnline;
    std::optional<QDateTime> createdAt;

    static Sas4Subscriber fromRow(const JsonObject& row, int offsetMinutes);
};

struct Sas4OnlineSession
{
    qint64 userId = 0;
    QString username;
    QString framedIp;
    QString callingStationId;
    QString nasName;
    qint64 sessionSeconds = 0;
    qint64 downloadBytes = 0;
    qint64 uploadBytes = 0;

    static Sas4OnlineSession fromRow(const JsonObject& row);
};

struct Sas4Plan
{
    qint64 id = 0;
    QString name;
    std::optional<double> price;
    std::optional<double> userPrice;

    static Sas4Plan fromRow(const JsonObject& row);
};

// The four loads of the session; failures are the client's Sas4Errors.
QCoro::Task<Sas4Account> fetchSas4Account(std::shared_ptr<Sas4Client> client);
QCoro::Task<QList<Sas4Subscriber>> fetchSas4Subscribers(std::shared_ptr<Sas4Client> client);
QCoro::Task<QList<Sas4OnlineSession>> fetchSas4Online(std::shared_ptr<Sas4Client> client);
// "list/profile/0", with the prices of "index/profile" where that lists the plan too.
QCoro::Task<QList<Sas4Plan>> fetchSas4Plans(std::shared_ptr<Sas4Client> client);

} // namespace orvex
