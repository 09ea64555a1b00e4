/*
 * Reads the backend's replies on managers' activity into plain records and turns those records
 * into the texts, rows and order a screen shows. A person of the report passes through
 * activityRow, which fixes the wording and the search text; visibleActivityRows then filters and
 * sorts the finished rows without going back to the JSON. Ages are measured from a reference the
 * caller passes, not from the device's clock. activityViewText and restoredActivityView are two
 * halves of one text format and have to change together.
 */
#include "app/admin/manager_activity.h"

#include "app/base/bidi_text.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

qint64 intOf(const JsonObject& o, std::string_view key)
{
    return intFromNumberOrText(member(o, key));
}

QString textIn(const JsonObject& o, std::string_view key)
{
    return textOf(member(o, key));
}

// The list's map items read with `read`; a list field of another kind reads as empty.
template <typename T, typename Read> QList<T> mapsOf(const JsonObject& o, std::string_view key, Read read)
{
    return readObjectList<T>(arrayIfAny(o, key), read);
}

} // namespace

// The match is exact, so a name in other letter case ends as signupOnly too. Such a member also
// drops out of the outdated filter and its count.
ActivityLevel activityLevelFromName(const QString& name)
{
    if (name == u"today")
        return ActivityLevel::today;
    if (name == u"week")
        return ActivityLevel::week;
    if (name == u"month")
        return ActivityLevel::month;
    if (name == u"dormant")
        return ActivityLevel::dormant;
    return ActivityLevel::signupOnly;
}

// Zero and negative values count as no value, so a stamp sent as 0 leads agoText to "Never seen"
// and not to an age reckoned from 1970. The number 12.9 gives 12, while 0.5 truncates to 0 and
// gives none.
std::optional<qint64> positiveIntFromJson(const JsonValue* v)
{
    if (!v || v->is_null())
        return std::nullopt;
    qint64 value = 0;
    if (v->is_number()) {
        value = truncatedNumberOr(v);
    } else {
        const std::optional<qint64> parsed = parseDecimalInt(textOf(v));
        if (!parsed)
            return std::nullopt;
        value = *parsed;
    }
    return value >= 1 ? std::optional(value) : std::nullopt;
}

ActivityMember ActivityMember::fromJson(const JsonObject& json)
{
    ActivityMember m;
    m.id = textIn(json, "id");
    m.name = textIn(json, "name");
    m.username = textIn(json, "username");
    m.status = textIn(json, "status");
    m.registeredAt = positiveIntFromJson(member(json, "registered_at"));
    m.lastSeenAt = positiveIntFromJson(member(json, "last_seen_at"));
    m.lastSource = textIn(json, "last_source");
    m.level = activityLevelFromName(textIn(json, "level"));
    m.activeDays30 = intOf(json, "active_days_30");
    m.minutes30 = intOf(json, "minutes_30");
    m.opsToday = intOf(json, "ops_today");
    m.ops30 = intOf(json, "ops_30");
    m.opsEver = intOf(json, "ops_ever");
    m.routers = intOf(json, "routers");
    m.bound = isJsonTrue(member(json, "bound"));
    m.appVersion = textIn(json, "app_version");
    m.appOutdated = isJsonTrue(member(json, "app_outdated"));
    m.strip = textIn(json, "strip");
    return m;
}

ActivityReport ActivityReport::fromJson(const JsonObject& data)
{
    ActivityReport r;
    r.generatedAt = intOf(data, "generated_at");
    // Absent or null keeps the record's default system; another value replaces it even when
    // activitySystemLabel has no wording for it.
    if (const JsonValue* system = member(data, "system"); system && !system->is_null())
        r.system = textOf(system);
    if (const JsonObject* tabs = objectIfAny(data, "tabs")) {
        for (const auto& entry : *tabs) {
            // A tab that is not an object gets no entry at all, which a reader of the map can tell
            // from a tab with zero members.
            if (!entry.value().is_object())
                continue;
            const JsonObject& counts = entry.value().get_object();
            r.tabs.insert(toQString(entry.key()), {intOf(counts, "members"), intOf(counts, "active_today")});
        }
    }
    const JsonObject* summary = objectIfAny(data, "summary");
    r.summary.managers = summary ? intOf(*summary, "managers") : 0;
    const JsonObject* levels = summary ? objectIfAny(*summary, "levels") : nullptr;
    // Walks the enum and not the reply's keys, so each level gets an entry and keys the enum does
    // not know are ignored.
    for (ActivityLevel level : enumValues<ActivityLevel>()) {
        // The backend spells this one level differently from the enumerator; the other levels
        // share one spelling on both sides.
        const QString key = level == ActivityLevel::signupOnly ? u"signup_only"_s : enumName(level);
        r.summary.levels.insert(level, levels ? intFromNumberOrText(member(*levels, key.toStdString())) : 0);
    }
    r.people = mapsOf<ActivityMember>(data, "people", &ActivityMember::fromJson);
    // The braces fill FailedLoginGroup by position, so its fields must keep the order name, count,
    // lastAt. The day, device, app and operation records below depend on their declarations in the
    // same way.
    r.failedLogins = mapsOf<FailedLoginGroup>(data, "failed_logins", [](const JsonObject& o) {
        return FailedLoginGroup{textIn(o, "name"), intOf(o, "count"), positiveIntFromJson(member(o, "last_at"))};
    });
    return r;
}

ManagerActivity ManagerActivity::fromJson(const JsonObject& data)
{
    ManagerActivity a;
    a.days = mapsOf<ActivityDay>(data, "days", [](const JsonObject& o) {
        return ActivityDay{textIn(o, "day"), intOf(o, "minutes"), intOf(o, "ops")};
    });
    a.devices = mapsOf<SignedInDevice>(data, "devices", [](const JsonObject& o) {
        return SignedInDevice{
            intOf(o, "id"), textIn(o, "name"), intOf(o, "created_at"), positiveIntFromJson(member(o, "last_used_at"))};
    });
    a.apps = mapsOf<AppInstall>(data, "apps", [](const JsonObject& o) {
        return AppInstall{textIn(o, "platform"), textIn(o, "version"), textIn(o, "build"),
            positiveIntFromJson(member(o, "updated_at"))};
    });
    a.recentOps = mapsOf<RecentOperation>(data, "recent_ops", [](const JsonObject& o) {
        // Only a JSON number becomes an amount. An amount sent as text reads as none, which stays
        // distinct from an amount of 0.
        const JsonValue* amount = member(o, "amount");
        return RecentOperation{textIn(o, "type"), textIn(o, "system"), textIn(o, "subscriber"),
            amount && amount->is_number() ? std::optional(realNumberOr(amount)) : std::nullopt, textIn(o, "source"),
            textIn(o, "actor"), positiveIntFromJson(member(o, "at"))};
    });
    // Here the key holds plain numbers, while the report's list of the same name holds objects.
    // Each entry adds one element, so the length matches the reply's.
    if (const JsonArray* failed = arrayIfAny(data, "failed_logins")) {
        for (const JsonValue& v : *failed)
            a.failedLogins.append(intFromNumberOrText(&v));
    }
    return a;
}

AdminOverview AdminOverview::fromJson(const JsonObject& data)
{
    AdminOverview o;
    const JsonObject* activity = objectIfAny(data, "activity");
    // Leaving before any field is set keeps activeToday at -1, the mark for a reply without
    // activity.
    if (!activity)
        return o;
    o.activeToday = truncatedNumberOr(member(*activity, "active_today"));
    o.activeYesterday = truncatedNumberOr(member(*activity, "active_yesterday"));
    o.active7 = truncatedNumberOr(member(*activity, "active_7"));
    o.new7 = truncatedNumberOr(member(*activity, "new_7"));
    if (const JsonObject* levels = objectIfAny(*activity, "levels"))
        o.signupOnly = truncatedNumberOr(member(*levels, "signup_only"));
    return o;
}

// With English, 12 active days, 40 operations of which 3 today, version 2.1 and a sign-up five
// days before generatedAt, the details read "Active days 12/30  ·  Ops 40 (today 3)  ·  v2.1  ·
// Joined 5 d ago".
ActivityRow activityRow(const QString& language, const ActivityMember& m, qint64 generatedAt)
{
    const auto pick = [&](const QString& ar, const QString& en) { return pickByLanguage(language, ar, en); };
    QStringList parts;
    parts.append(pick(u"أيام النشاط"_s, u"Active days"_s) + u' ' + QString::number(m.activeDays30) + u"/30"_s);
    QString ops = pick(u"عمليات"_s, u"Ops"_s) + u' ' + QString::number(m.ops30);
    if (m.opsToday >= 1)
        ops += u" ("_s + pick(u"اليوم"_s, u"today"_s) + u' ' + QString::number(m.opsToday) + u')';
    parts.append(ops);
    // The version wins over the source, and "Web" appears only without one. The isolation keeps
    // the version's letters, digits and dots in order inside an Arabic line.
    if (!m.appVersion.isEmpty())
        parts.append(leftToRightIsolated(u"v"_s + m.appVersion));
    else if (m.lastSource == u"web")
        parts.append(pick(u"الويب"_s, u"Web"_s));
    // The check is needed because agoText answers a missing stamp with "Never seen", which makes
    // no sense after "Joined".
    if (m.registeredAt)
        parts.append(pick(u"سجّل"_s, u"Joined"_s) + u' ' + agoText(language, m.registeredAt, generatedAt));
    // The search text is lowered here and the query in visibleActivityRows; both must fold case
    // alike or matches are lost.
    return ActivityRow{m, (m.name + u' ' + m.username).toLower(), agoText(language, m.lastSeenAt, generatedAt),
        parts.join(u"  ·  "_s)};
}

QList<ActivityRow> visibleActivityRows(const QList<ActivityRow>& rows, const ActivityView& view, const QString& search)
{
    const QString q = search.trimmed().toLower();
    QList<ActivityRow> out;
    for (const ActivityRow& r : rows) {
        const ActivityMember& m = r.member;
        // outdatedOnly overrides the period. Its condition is the same as in outdatedCount, so a
        // change to one belongs in the other, or the chip's number and the rows listed drift
        // apart.
        const bool inFilter = view.outdatedOnly ? m.appOutdated && m.level != ActivityLevel::signupOnly
                                                : !view.period || m.level == *view.period;
        if (inFilter && (q.isEmpty() || r.haystack.contains(q)))
            out.append(r);
    }
    // A missing stamp counts as 0.
    const auto key = [&](const ActivityMember& m) -> std::pair<qint64, qint64> {
        // Pairs compare by their first part and use the second only on a tie: under work, 40
        // operations with 300 minutes come before 40 with 120.
        switch (view.sort) {
        case ActivitySort::last:
            return {m.lastSeenAt.value_or(0), 0};
        case ActivitySort::work:
            return {m.ops30, m.minutes30};
        case ActivitySort::days:
            return {m.activeDays30, m.lastSeenAt.value_or(0)};
        case ActivitySort::newest:
            break;
        }
        return {m.registeredAt.value_or(0), 0};
    };
    // Largest key first, so rows without a stamp sink to the end. Equal keys keep the order they
    // came in, and the comparison has to stay strict, as std::stable_sort requires.
    std::stable_sort(out.begin(), out.end(),
        [&](const ActivityRow& a, const ActivityRow& b) { return key(a.member) > key(b.member); });
    return out;
}

qint64 outdatedCount(const QList<ActivityRow>& rows)
{
    // Counts over all the rows passed, whatever the period or search in use.
    return std::count_if(rows.cbegin(), rows.cend(),
        [](const ActivityRow& r) { return r.member.appOutdated && r.member.level != ActivityLevel::signupOnly; });
}

QString activityViewText(const ActivityView& view)
{
    // Outdated hides a period set at the same time, so that period is not stored. The default view
    // gives "last|all|orvex".
    const QString filter = view.outdatedOnly ? u"outdated"_s : view.period ? enumName(*view.period) : u"all"_s;
    return enumName(view.sort) + u'|' + filter + u'|' + view.system;
}

// "work|outdated|sas4" sorts by work, sets outdatedOnly and leaves no period, since "outdated"
// names no level; "all" clears both in the same way. With openedOnLevel the filter of `current`
// stays, but order and system are still restored.
ActivityView restoredActivityView(const QString& stored, ActivityView current, bool openedOnLevel)
{
    const QStringList parts = stored.split(u'|');
    if (parts.size() < 2)
        return current;
    // An unknown order becomes last, not the order `current` had.
    current.sort = enumFromName<ActivitySort>(parts[0]).value_or(ActivitySort::last);
    // A text of two parts, or one naming another system, keeps the system of `current`.
    if (parts.size() >= 3 && (parts[2] == u"orvex" || parts[2] == u"earthlink" || parts[2] == u"sas4"))
        current.system = parts[2];
    if (!openedOnLevel) {
        current.outdatedOnly = parts[1] == u"outdated";
        current.period = enumFromName<ActivityLevel>(parts[1]);
    }
    return current;
}

QString activitySystemLabel(const QString& language, const QString& system)
{
    if (system == u"orvex")
        return u"Orvex"_s;
    if (system == u"earthlink")
        return pickByLanguage(language, u"إيرثلنك"_s, u"Earthlink"_s);
    if (system == u"sas4")
        return pickByLanguage(language, u"ساس 4"_s, u"SAS4"_s);
    return system;
}

QString levelLabel(const QString& language, ActivityLevel level)
{
    switch (level) {
    case ActivityLevel::today:
        return pickByLanguage(language, u"نشط اليوم"_s, u"Active today"_s);
    case ActivityLevel::week:
        return pickByLanguage(language, u"خلال 7 أيام"_s, u"Within 7 days"_s);
    case ActivityLevel::month:
        return pickByLanguage(language, u"خلال 30 يوماً"_s, u"Within 30 days"_s);
    case ActivityLevel::dormant:
        return pickByLanguage(language, u"متوقف (+30 يوماً)"_s, u"Dormant (30+ days)"_s);
    case ActivityLevel::signupOnly:
        break;
    }
    return pickByLanguage(language, u"سجّل فقط"_s, u"Signed up only"_s);
}

QString agoText(const QString& language, std::optional<qint64> stamp, qint64 reference)
{
    const bool ar = language == u"ar";
    if (!stamp)
        return ar ? u"لم يُرَ أبداً"_s : u"Never seen"_s;
    // A stamp later than the reference gives 0 and so "Just now". The upper bound caps the answer
    // at 24855 days.
    const qint64 d = std::clamp<qint64>(reference - *stamp, 0, 2'147'483'648LL);
    if (d < 120)
        return ar ? u"الآن"_s : u"Just now"_s;
    // Arabic counts above ten take the singular noun, three to ten the plural; one and two of
    // hours and days have words of their own.
    const auto arabic = [](qint64 n, const QString& one, const QString& two, const QString& many, const QString& few) {
        // An empty word means the unit has no form of its own, and the number is written out.
        if (n == 1 && !one.isEmpty())
            return one;
        if (n == 2 && !two.isEmpty())
            return two;
        return u"منذ %1 %2"_s.arg(n).arg(n > 10 ? many : few);
    };
    if (d < 3'600) {
        // Ages under two minutes have already returned, so m lies between 2 and 59.
        const qint64 m = d / 60;
        return ar ? arabic(m, {}, {}, u"دقيقة"_s, u"دقائق"_s) : u"%1 min ago"_s.arg(m);
    }
    if (d < 86'400) {
        const qint64 h = d / 3'600;
        return ar ? arabic(h, u"منذ ساعة"_s, u"منذ ساعتين"_s, u"ساعة"_s, u"ساعات"_s) : u"%1 h ago"_s.arg(h);
    }
    // Whole days, rounded down: 93,600 seconds are 26 hours and read "1 d ago".
    const qint64 n = d / 86'400;
    return ar ? arabic(n, u"منذ يوم"_s, u"منذ يومين"_s, u"يوماً"_s, u"أيام"_s) : u"%1 d ago"_s.arg(n);
}

QString stampText(std::optional<qint64> stamp)
{
    if (!stamp)
        return u"—"_s;
    // Uses the zone of the device, so one stamp can read differently on two of them.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(*stamp, QTimeZone::systemTimeZone());
    return leftToRightIsolated(local.toString(u"yyyy-MM-dd HH:mm"_s));
}

// 59 gives "59 m", 60 gives "1 h 0 m" and 135 gives "2 h 15 m".
QString minutesText(const QString& language, qint64 minutes)
{
    const QString m = pickByLanguage(language, u"د"_s, u"m"_s);
    if (minutes < 60)
        return u"%1 %2"_s.arg(minutes).arg(m);
    return u"%1 %2 %3 %4"_s.arg(minutes / 60).arg(pickByLanguage(language, u"س"_s, u"h"_s)).arg(minutes % 60).arg(m);
}

QString operationLabel(const QString& language, const QString& type)
{
    struct Label
    {
        // These must be null-terminated literals: QStringView and fromUtf16 get no length and read
        // up to the terminator.
        const char16_t* type;
        const char16_t* ar;
        const char16_t* en;
    };
    static constexpr Label kLabels[] = {
        {u"activate", u"تفعيل", u"Activate"},
        {u"extend", u"تمديد", u"Extend"},
        {u"pay_month", u"دفع شهر", u"Month paid"},
        {u"pay_remaining", u"تسديد", u"Paid"},
        {u"partial_payment", u"دفعة جزئية", u"Partial"},
        {u"disable", u"تعطيل", u"Disable"},
        {u"enable", u"تمكين", u"Enable"},
        {u"edit", u"تعديل", u"Edit"},
        {u"delete", u"حذف", u"Delete"},
        {u"create", u"إضافة مشترك", u"Create"},
        {u"profile_change", u"تغيير باقة", u"Plan change"},
        {u"add_special", u"دين خاص", u"Special debt"},
        {u"disconnect", u"فصل", u"Disconnect"},
        {u"undo_payment", u"تراجع عن دفعة", u"Undo payment"},
    };
    for (const Label& l : kLabels) {
        if (type == QStringView(l.type))
            return pickByLanguage(language, QString::fromUtf16(l.ar), QString::fromUtf16(l.en));
    }
    // A type without a label is shown under its raw name, so a new operation still appears.
    return type;
}

} // namespace orvex
