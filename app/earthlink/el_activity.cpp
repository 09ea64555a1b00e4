/*
 * Turns the rows of the audit log into what a screen shows: labels, glyphs, tones, day keys and
 * times. ElAuditRow::fromJson reads a row, and the free functions then work on its strings without
 * any shared state. The category decides which filter a row falls under, while the sub-category
 * gives the label and, where it holds a known word, the look. Unknown values fall back to readable
 * text or a neutral look, so a new kind of event still shows.
 */
#include "app/earthlink/el_activity.h"

#include "app/base/panel_json.h"
#include "app/base/texts.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvex {

ElAuditRow ElAuditRow::fromJson(const JsonObject& row)
{
    ElAuditRow r;
    r.category = readJsonString(row, {"eventCategory"});
    r.subCategory = readJsonString(row, {"eventSubCategory"});
    r.description = readJsonString(row, {"eventDesc"});
    r.user = readJsonString(row, {"userID", "userId"});
    r.ip = readJsonString(row, {"userIP"});
    // Both spellings of the key are accepted, the one without the second "e" first.
    r.reference = readJsonString(row, {"refrenceRecord", "referenceRecord"});
    r.date = readJsonString(row, {"eventDate"});
    return r;
}

// The text is compared whole and not trimmed here; activityShownUnder trims it first. The result
// "all" stands for a category that has no filter of its own.
ActivityLogFilter activityCategoryKind(const QString& category)
{
    const QString c = category.toLower();
    if (c == u"admin")
        return ActivityLogFilter::login;
    if (c == u"user")
        return ActivityLogFilter::users;
    if (c == u"deposit")
        return ActivityLogFilter::money;
    if (c == u"prepaycard" || c == u"affiliate")
        return ActivityLogFilter::cards;
    return ActivityLogFilter::all;
}

QString activityDayKey(const QString& date)
{
    if (date.size() < 10)
        return date;
    // QString::replace edits in place, so it works on a copy: "2024-05-01T10:23:45" gives
    // "2024/05/01".
    QString day = date.left(10);
    return day.replace(u'-', u'/');
}

QString activityTimeOf(const QString& date)
{
    // The time sits at positions 11 to 15, so 16 characters are the least that hold it; a bare
    // "2024-05-01" comes back whole.
    return date.size() >= 16 ? date.mid(11, 5) : date;
}

bool activityFailed(const QString& subCategory)
{
    return subCategory.toLower().contains(u"failed");
}

QString activityEventLabel(const QString& lang, const QString& subCategory)
{
    // Keys must be in lower case, since the lookup lowers the sub-category. The table is built
    // once, on the first call.
    static const QHash<QString, std::pair<QString, QString>> labels = {
        {u"admin_login"_s, {u"تسجيل دخول"_s, u"Signed in"_s}},
        {u"admin_failedlogin"_s, {u"محاولة دخول فاشلة"_s, u"Failed sign-in"_s}},
        {u"user_extended"_s, {u"تمديد 24 ساعة"_s, u"Extended 24 h"_s}},
        {u"user_refill_deposit"_s, {u"تجديد من الرصيد"_s, u"Refill from balance"_s}},
        {u"user_refill_prepay"_s, {u"تجديد بكارت"_s, u"Refill with a card"_s}},
        {u"user_create_deposit"_s, {u"مشترك جديد من الرصيد"_s, u"New subscriber (balance)"_s}},
        {u"user_create_prepay"_s, {u"مشترك جديد بكارت"_s, u"New subscriber (card)"_s}},
        {u"user_create_test"_s, {u"مستخدم تجربة"_s, u"Test user"_s}},
        {u"user_changeaccounttype"_s, {u"تغيير الباقة"_s, u"Plan changed"_s}},
        {u"user_edit"_s, {u"تعديل مشترك"_s, u"Subscriber edited"_s}},
        {u"user_changepassword"_s, {u"تغيير كلمة المرور"_s, u"Password changed"_s}},
        {u"deposit_transfer"_s, {u"تحويل رصيد"_s, u"Balance transfer"_s}},
        {u"deposit_cancel"_s, {u"إلغاء تحويل"_s, u"Transfer cancelled"_s}},
        {u"prepaycard_changeaffiliate"_s, {u"نقل كارتات إلى وكيل"_s, u"Cards moved to an affiliate"_s}},
        {u"prepaycard_changeresellerprice"_s, {u"تغيير سعر الكارت"_s, u"Card price changed"_s}},
        {u"affiliate_transfertests"_s, {u"تحويل تجارب"_s, u"Tests transferred"_s}},
    };
    const auto it = labels.constFind(subCategory.toLower());
    if (it != labels.cend())
        return pickByLanguage(lang, it->first, it->second);
    // An unlisted event keeps its own case and only loses the underscores: "User_New_Event" shows
    // as "User New Event".
    QString shown = subCategory;
    return shown.replace(u'_', u' ');
}

ActivityLook activityEventIcon(const QString& category, const QString& subCategory)
{
    // The order of these tests matters: "admin_failedlogin" holds both "failed" and "login" and
    // must come out as an error. The category is asked only when no word matches, so
    // "deposit_transfer" gets its look from "deposit".
    const QString sub = subCategory.toLower();
    if (sub.contains(u"failed"))
        return {ActivityGlyph::failed, ActivityTone::error};
    if (sub.contains(u"login"))
        return {ActivityGlyph::login, ActivityTone::accent};
    if (sub.contains(u"refill"))
        return {ActivityGlyph::refill, ActivityTone::success};
    if (sub.contains(u"extend"))
        return {ActivityGlyph::extend, ActivityTone::warning};
    if (sub.contains(u"create"))
        return {ActivityGlyph::create, ActivityTone::success};
    if (sub.contains(u"accounttype"))
        return {ActivityGlyph::plan, ActivityTone::accent};
    switch (activityCategoryKind(category)) {
    case ActivityLogFilter::money:
        return {ActivityGlyph::money, ActivityTone::warning};
    case ActivityLogFilter::cards:
        return {ActivityGlyph::cards, ActivityTone::accent};
    case ActivityLogFilter::users:
        return {ActivityGlyph::users, ActivityTone::accent};
    // An admin event without "login" in its sub-category ends here too and gets the neutral look.
    case ActivityLogFilter::all:
    case ActivityLogFilter::login:
        break;
    }
    return {ActivityGlyph::other, ActivityTone::grey};
}

QString activityFilterLabel(const QString& lang, ActivityLogFilter filter)
{
    switch (filter) {
    case ActivityLogFilter::all:
        return pickByLanguage(lang, u"الكل"_s, u"All"_s);
    case ActivityLogFilter::login:
        return pickByLanguage(lang, u"الدخول"_s, u"Sign-ins"_s);
    case ActivityLogFilter::users:
        return pickByLanguage(lang, u"المشتركون"_s, u"Subscribers"_s);
    case ActivityLogFilter::money:
        return pickByLanguage(lang, u"الرصيد"_s, u"Balance"_s);
    // Cards leave the switch for the last return, which also gives the function a result on every
    // path.
    case ActivityLogFilter::cards:
        break;
    }
    return pickByLanguage(lang, u"الكارتات والوكلاء"_s, u"Cards & affiliates"_s);
}

// A row of an unknown category appears under "all" only, because no other filter equals its kind.
bool activityShownUnder(ActivityLogFilter filter, const ElAuditRow& row)
{
    return filter == ActivityLogFilter::all || activityCategoryKind(row.category.trimmed()) == filter;
}

} // namespace orvex
