/*
 * Reads one subscriber's overview from the panel and flattens it into labelled rows. The fetch and
 * the row building are separate: sas4OverviewRows needs no client and can be run again on the same
 * object, for instance in another language. Rows keep the order of the members, with nested ones
 * in their parent's place.
 */
#include "app/sas4/s4_overview.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/sas4/s4_client.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

struct S4OverviewLabel
{
    const char* key;
    const char* arabic;
    const char* english;
};

// The names the panel's overview is known to use; any other shows as its key in words.
constexpr S4OverviewLabel kS4OverviewLabels[] = {
    {"username", "اسم المستخدم", "Username"},
    {"name", "الاسم", "Name"},
    {"profile_name", "الباقة", "Plan"},
    {"profile", "الباقة", "Plan"},
    {"status", "الحالة", "Status"},
    {"expiration", "ينتهي", "Expires"},
    {"remaining_days", "الأيام المتبقية", "Days left"},
    {"balance", "الرصيد", "Balance"},
    {"parent_username", "المدير", "Manager"},
    {"last_online", "آخر اتصال", "Last online"},
    {"created_at", "أُنشئ", "Created"},
    {"framed_ip", "عنوان IP", "IP address"},
    {"static_ip", "IP ثابت", "Static IP"},
    {"mac", "MAC", "MAC"},
    {"download", "التنزيل", "Download"},
    {"upload", "الرفع", "Upload"},
    {"traffic", "الاستهلاك", "Traffic"},
    {"phone", "الهاتف", "Phone"},
    {"city", "المدينة", "City"},
    {"address", "العنوان", "Address"},
    {"notes", "ملاحظات", "Notes"},
};

QString overviewLabelOf(const QString& key, const QString& language)
{
    // Falls through to the key itself for a name not in the table: "last_seen_at" becomes "Last
    // seen at".
    for (const S4OverviewLabel& known : kS4OverviewLabels)
        if (key == QLatin1StringView(known.key))
            return pickByLanguage(language, QString::fromUtf8(known.arabic), QString::fromUtf8(known.english));
    QString words = key;
    words.replace(u'_', u' ');
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// An empty result means no row. False and 0 still give a text, so they are shown.
QString overviewValueOf(const JsonValue& v)
{
    if (v.is_bool())
        return v.get_bool() ? u"✓"_s : u"✗"_s;
    if (v.is_string() || v.is_number())
        return textOf(&v).trimmed();
    return {};
}

// Calls itself once per nested object, with `nested` set so that deeper objects are dropped.
// {"profile":{"name":"Gold"}} gives the key "profile.name" and value "Gold".
void addOverviewRows(
    QList<Sas4OverviewRow>& rows, const JsonObject& o, const QString& prefix, const QString& language, bool nested)
{
    for (const auto& member : o) {
        const QString key = QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        if (member.value().is_object()) {
            if (!nested)
                addOverviewRows(rows, member.value().get_object(), key + u'.', language, true);
            continue;
        }
        const QString value = overviewValueOf(member.value());
        if (value.isEmpty())
            continue;
        // The label comes from the bare key, as the table knows no prefixed names; the prefix
        // keeps row keys distinct.
        rows.append({prefix + key, overviewLabelOf(key, language), value});
    }
}

} // namespace

QCoro::Task<JsonObject> fetchSas4SubscriberOverview(std::shared_ptr<Sas4Client> client, qint64 id)
{
    auto reading = client->get(u"user/overview/"_s + QString::number(id));
    const JsonObject answer = co_await reading;
    const JsonValue* data = answer.if_contains("data");
    // The object is copied out, because `answer` ends with this coroutine.
    co_return data && data->is_object() ? data->get_object() : JsonObject();
}

QList<Sas4OverviewRow> sas4OverviewRows(const JsonObject& overview, const QString& language)
{
    QList<Sas4OverviewRow> rows;
    addOverviewRows(rows, overview, QString(), language, false);
    return rows;
}

} // namespace orvex
