#pragma once

#include "app/base/json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// A month key as the backend writes it: "YYYY-MM" (ASCII digits, month 01 to 12). Keys reach file
// names and requests, so anything else read from a reply is dropped.
bool isMonthKey(const QString& text);
// The key of the month that holds `date`.
QString monthKeyOf(const QDate& date);
// True for a well-formed key of a month before the month of `today`.
bool isHistoricalMonthKey(const QString& monthKey, const QDate& today);
bool isHistoricalMonthKey(const QString& monthKey);

// One month that has an inventory.
struct ArchiveMonthEntry
{
    QString monthKey;
    bool isHistorical = false;

    static ArchiveMonthEntry fromJson(const JsonObject& json);
    bool operator==(const ArchiveMonthEntry&) const = default;
};

// The months that have an inventory, in the backend's order; entries without a well-formed key
// are left out.
struct ArchiveMonthIndex
{
    QList<ArchiveMonthEntry> months;
    QString currentMonthKey; // empty when the backend sent no well-formed key

    static ArchiveMonthIndex fromJson(const JsonObject& json);
    bool operator==(const ArchiveMonthIndex&) const = default;
};

// A count of users at one price.
struct ArchiveCodeTotal
{
    double amountK = 0.0;
    qint64 amountFull = 0;
    qint64 count = 0;

    static ArchiveCodeTotal fromJson(const JsonObject& json);
    bool operator==(const ArchiveCodeTotal&) const = default;
};

// One subscriber billed in a month.
struct ArchiveUser
{
    QString username;
    QString displayName;
    QString profileName;
    double amountK = 0.0;
    qint64 amountFull = 0;
    bool isPaid = false;
    QString originalCode;
    QString activationDate; // "yyyy-MM-dd HH:mm:ss" or ""
    bool isDiscounted = false;
    double basePriceK = 0.0;
    qint64 basePriceFull = 0;
    QString phoneNumber;

    static ArchiveUser fromJson(const JsonObject& json);
    // display_name, or the user name when there is none.
    QString shownName() const { return displayName.isEmpty() ? username : displayName; }
    // The activation time when it reads as "yyyy-MM-dd HH:mm:ss".
    std::optional<QDateTime> activationTime() const;
    bool operator==(const ArchiveUser&) const = default;
};

// The inventory of one month with its totals as the backend sent them.
struct ArchiveMonth
{
    QString monthKey; // empty when the backend sent no well-formed key
    QList<ArchiveUser> users;
    qint64 paid = 0;
    qint64 unpaid = 0;
    double paidAmountK = 0.0;
    double unpaidAmountK = 0.0;
    double totalAmountK = 0.0;
    QList<ArchiveCodeTotal> profileCounts;
    bool isLocked = false;
    bool isHistorical = false;
    bool effectiveLocked = false;

    static ArchiveMonth fromJson(const JsonObject& json);
    // The month with the user's paid mark changed and the totals recounted from the users.
    ArchiveMonth withUserPaid(const QString& username, bool isPaid) const;
    // The month with the one user's row taken from `source` (the other rows stay as they are).
    ArchiveMonth withUserFrom(const ArchiveMonth& source, const QString& username) const;
    const ArchiveUser* user(const QString& username) const;
    bool operator==(const ArchiveMonth&) const = default;
};

// The filters of the inventory screen; they survive a change of month.
struct InventoryFilters
{
    QString status = QStringLiteral("all"); // "all", "paid" or "unpaid"
    std::optional<double> priceK;
    std::optional<int> day;
    QString query;
};

// The month's users that pass the filters, in the month's order.
QList<ArchiveUser> visibleArchiveUsers(const ArchiveMonth* month, const InventoryFilters& filters);
// Users above 0 grouped by exact price, ascending; each group's amount_full is its last user's.
QList<ArchiveCodeTotal> archivePriceGroups(const ArchiveMonth& month);
// The days of the month on which someone was activated, ascending.
QList<int> archiveActivationDays(const ArchiveMonth& month);

// One row of the inventory list: a day header (none: no readable time, shown "—") or a user.
struct InventoryListRow
{
    bool isHeader = false;
    std::optional<int> day; // headers
    int userIndex = -1; // users: index into the visible users
    int position = 0; // users: 1, 2, ... over the whole list
    QString timeText; // users: "h:mm a", empty when the time does not read
};
// The visible users with a header before each run of one activation day, in the given order.
QList<InventoryListRow> inventoryListRows(const QList<ArchiveUser>& users, QStringView language);
// "h:mm a" with "ص"/"م" for Arabic.
QString inventoryTimeText(const QDateTime& time, QStringView language);

} // namespace orvex
