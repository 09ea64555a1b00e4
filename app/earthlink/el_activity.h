#pragma once

// The reseller's EarthLink audit log ("log/audit"): every sign-in, sale, change, transfer and card
// move under his account, grouped by day and narrowed by kind of event. Each event's label, glyph
// and tone come from its category and sub-category.

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

enum class ActivityLogFilter { all, login, users, money, cards };
inline constexpr ActivityLogFilter kActivityLogFilters[] = {ActivityLogFilter::all, ActivityLogFilter::login,
    ActivityLogFilter::users, ActivityLogFilter::money, ActivityLogFilter::cards};

// What an event is drawn with; the screens pick the icon and colour of each.
enum class ActivityGlyph { failed, login, refill, extend, create, plan, money, cards, users, other };
enum class ActivityTone { error, accent, success, warning, grey };
struct ActivityLook
{
    ActivityGlyph glyph = ActivityGlyph::other;
    ActivityTone tone = ActivityTone::grey;
};

struct ElAuditRow
{
    QString category;
    QString subCategory;
    QString description;
    QString user;
    QString ip;
    QString reference;
    QString date;

    static ElAuditRow fromJson(const JsonObject& row);
};

// "admin" → login, "user" → users, "deposit" → money, "prepaycard" and "affiliate" → cards, in any
// case; anything else → all.
ActivityLogFilter activityCategoryKind(const QString& category);
// The date's first ten characters with "-" as "/"; a shorter date as it is.
QString activityDayKey(const QString& date);
// "10:23" of "2024-05-01T10:23:45"; a shorter text as it is.
QString activityTimeOf(const QString& date);
QString activityEventLabel(const QString& lang, const QString& subCategory);
ActivityLook activityEventIcon(const QString& category, const QString& subCategory);
bool activityFailed(const QString& subCategory);
QString activityFilterLabel(const QString& lang, ActivityLogFilter filter);
// The rows a filter shows, by their trimmed category.
bool activityShownUnder(ActivityLogFilter filter, const ElAuditRow& row);

} // namespace orvex
