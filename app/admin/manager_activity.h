#pragma once

#include "app/base/enums.h"
#include "app/base/json.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// How the staff follow the managers' use of the system. The backend computes every figure; these
// records only carry them. Timestamps are seconds since the epoch on the server's clock.

ORVEX_ENUM(ActivityLevel, "ActivityLevel", today, week, month, dormant, signupOnly)
// The orders of the staff's activity screen; their names are stored in its view.
ORVEX_ENUM(ActivitySort, "ActivitySort", last, work, days, newest)

// "today", "week", "month", "dormant"; anything else (the backend's "signup_only" too) is signupOnly.
ActivityLevel activityLevelFromName(const QString& name);

struct ActivityTabCounts
{
    qint64 members = 0;
    qint64 activeToday = 0;
};

struct ActivitySummary
{
    qint64 managers = 0;
    QMap<ActivityLevel, qint64> levels; // every level present, 0 when the reply lacks it

    qint64 count(ActivityLevel level) const { return levels.value(level, 0); }
};

struct ActivityMember
{
    QString id;
    QString name;
    QString username;
    QString status; // anything but "active" is an inactive account
    std::optional<qint64> registeredAt;
    std::optional<qint64> lastSeenAt;
    QString lastSource; // "web", else the application
    ActivityLevel level = ActivityLevel::signupOnly;
    qint64 activeDays30 = 0;
    qint64 minutes30 = 0;
    qint64 opsToday = 0;
    qint64 ops30 = 0;
    qint64 opsEver = 0;
    qint64 routers = 0;
    bool bound = false;
    QString appVersion;
    bool appOutdated = false;
    QString strip; // a character a day, oldest first: '2' operations, '1' opened only

    static ActivityMember fromJson(const JsonObject& json);
};

struct FailedLoginGroup
{
    QString name;
    qint64 count = 0;
    std::optional<qint64> lastAt;
};

struct ActivityReport
{
    qint64 generatedAt = 0;
    QString system = QStringLiteral("orvex");
    QMap<QString, ActivityTabCounts> tabs;
    ActivitySummary summary;
    QList<ActivityMember> people;
    QList<FailedLoginGroup> failedLogins;

    // Never fails: a wrong type inside reads as its default.
    static ActivityReport fromJson(const JsonObject& data);
};

struct ActivityDay
{
    QString day; // yyyy-MM-dd
    qint64 minutes = 0;
    qint64 ops = 0;
};

struct SignedInDevice
{
    qint64 id = 0; // the token id that signs this device out
    QString name;
    qint64 createdAt = 0;
    std::optional<qint64> lastUsedAt;
};

struct AppInstall
{
    QString platform; // "ios" or another platform
    QString version;
    QString build;
    std::optional<qint64> updatedAt;
};

struct RecentOperation
{
    QString type;
    QString system;
    QString subscriber;
    std::optional<double> amount;
    QString source;
    QString actor;
    std::optional<qint64> at;
};

struct ManagerActivity
{
    QList<ActivityDay> days; // oldest first, the last one today
    QList<SignedInDevice> devices;
    QList<AppInstall> apps;
    QList<RecentOperation> recentOps;
    QList<qint64> failedLogins;

    static ManagerActivity fromJson(const JsonObject& data);
};

// The panel's two activity cards. activeToday is -1 when the reply had no activity: no cards then.
struct AdminOverview
{
    qint64 activeToday = -1;
    qint64 activeYesterday = 0;
    qint64 active7 = 0;
    qint64 signupOnly = 0;
    qint64 new7 = 0;

    static AdminOverview fromJson(const JsonObject& data);
};

// One manager of the report as the screen lists him, prepared once per report.
struct ActivityRow
{
    ActivityMember member;
    QString haystack; // name and username, lower case
    QString lastSeenText;
    QString detailsLine;
};

ActivityRow activityRow(const QString& language, const ActivityMember& member, qint64 generatedAt);

// What the screen filters and orders by.
struct ActivityView
{
    ActivitySort sort = ActivitySort::last;
    std::optional<ActivityLevel> period;
    bool outdatedOnly = false;
    QString system = QStringLiteral("orvex");
};

// The rows passing the view's filter and the search, in the view's order.
QList<ActivityRow> visibleActivityRows(const QList<ActivityRow>& rows, const ActivityView& view, const QString& search);
// The "Old app" chip's count: outdated apps of managers who did more than sign up.
qint64 outdatedCount(const QList<ActivityRow>& rows);

// The stored view "sort|period-or-outdated-or-all|system".
inline constexpr const char* kActivityViewKey = "super_admin_activity_view_v1";
QString activityViewText(const ActivityView& view);
// The view restored from its stored text over `current`; the period and the outdated flag only
// when the screen was not opened on a level. A text of fewer than two parts changes nothing.
ActivityView restoredActivityView(const QString& stored, ActivityView current, bool openedOnLevel);

// A number truncated, else the text parsed; none when absent, unreadable or below 1.
std::optional<qint64> positiveIntFromJson(const JsonValue* v);

// The activity screens' texts, in `language` ("ar" reads Arabic, anything else English).
QString activitySystemLabel(const QString& language, const QString& system);
QString levelLabel(const QString& language, ActivityLevel level);
// How long before `reference` the stamp lies, with Arabic number agreement.
QString agoText(const QString& language, std::optional<qint64> stamp, qint64 reference);
// The local date and time, left to right inside any line; "—" without a stamp.
QString stampText(std::optional<qint64> stamp);
QString minutesText(const QString& language, qint64 minutes);
QString operationLabel(const QString& language, const QString& type);

} // namespace orvex
