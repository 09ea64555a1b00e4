/*
 * Turns a panel's JSON rows into typed records and loads the lists made of them. Each record is
 * read through alias readers that put a default or an empty optional where a field is missing, so
 * a sparse row still gives a record. The two long lists share one paged reader that converts rows
 * on worker threads and joins them in page order, while the account and the plans are converted in
 * the coroutine that awaits them. Subscriber times all get one clock offset, taken before the
 * first page is read.
 */
#include "app/sas4/s4_records.h"

#include "app/base/data_workers.h"
#include "app/base/json_read.h"
#include "app/sas4/s4_client.h"

#include <QFuture>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace orvex {

namespace {

qint64 intOr(const JsonObject& o, JsonKeys keys, qint64 fallback = 0)
{
    return readJsonInt(o, keys).value_or(fallback);
}

// Returns a reference, either into o, which must then outlive it, or to the static empty object
// when the key is missing or holds something other than an object. Callers can therefore read
// nested fields without a check and get their defaults.
const JsonObject& mapOf(const JsonObject& o, std::string_view key)
{
    static const JsonObject empty;
    const JsonValue* v = member(o, key);
    return v && v->is_object() ? v->get_object() : empty;
}

std::optional<QDateTime> panelTime(const JsonObject& row, std::string_view key, int offset)
{
    // A missing or unreadable time stays empty through both steps. With an offset of -60, a panel
    // time of 12:00 becomes 11:00.
    return addMinutes(parsePanelDateTime(readJsonString(row, {key})), offset);
}

} // namespace

bool sas4FieldBool(const JsonObject& object, JsonKeys keys)
{
    const JsonValue* v = jsonFirstField(object, keys);
    if (!v)
        return false;
    if (v->is_bool())
        return v->get_bool();
    if (v->is_number())
        return realNumberOr(v) != 0.0;
    // Text is compared with three words and not read as a number: "2" is false although the number
    // 2 is true.
    const QString t = textOf(v).toLower();
    return t == u"true" || t == u"1" || t == u"yes";
}

std::optional<QDateTime> parsePanelDateTime(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.startsWith(u"0000"))
        return std::nullopt;
    // Anchored only at the start, so "2024-05-01T10:00:00Z" is read as 10:00 wall time and its "Z"
    // is dropped. The ISO parse further down sees only text that does not begin with such a date.
    static const QRegularExpression wall(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?"));
    const QRegularExpressionMatch m = wall.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Groups that took no part in the match are empty, and toInt() gives 0 for them:
        // "2024-05-01" becomes midnight and "2024-05-01 13:45" gets 0 seconds.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // "2024-02-30" fits the pattern but is no day; it ends here and is not tried as ISO.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time, Qt::LocalTime);
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!iso.isValid())
        return std::nullopt;
    return iso.toLocalTime();
}

std::optional<QDateTime> addMinutes(const std::optional<QDateTime>& time, int minutes)
{
    if (!time || minutes == 0)
        return time;
    // Widened before the multiplication, so a large offset cannot overflow int.
    return time->addSecs(qint64(minutes) * 60);
}

QString sas4AccountKey(const QString& username, const QString& panel)
{
    const QUrl url(panel, QUrl::StrictMode);
    const QString host = url.isValid() && !url.scheme().isEmpty() ? url.host().toLower() : panel.toLower();
    return username.trimmed().toLower() + u'@' + host;
}

Sas4Account Sas4Account::fromAuth(const JsonObject& answer)
{
    const JsonObject& client = mapOf(answer, "client");
    Sas4Account a;
    a.id = intOr(client, {"id"});
    a.username = readJsonString(client, {"username"});
    a.firstname = readJsonString(client, {"firstname"});
    a.lastname = readJsonString(client, {"lastname"});
    a.balance = readJsonDouble(client, {"balance"}).value_or(0);
    // Without a permissions array the list stays empty, and can() then refuses everything.
    if (const JsonValue* list = member(answer, "permissions"); list && list->is_array())
        for (const JsonValue& p : list->get_array())
            a.permissions << textOf(&p);
    return a;
}

bool Sas4Account::isSysadmin() const
{
    return permissions.contains(u"prm_managers_sysadmin"_qs);
}

bool Sas4Account::can(const QString& permission) const
{
    // The sysadmin permission implies every other one, so checks should go through can() and not
    // search the list directly.
    return isSysadmin() || permissions.contains(permission);
}

Sas4Subscriber Sas4Subscriber::fromRow(const JsonObject& row, int offset)
{
    const JsonObject& profile = mapOf(row, "profile_details");
    Sas4Subscriber s;
    s.id = intOr(row, {"id"});
    s.username = readJsonString(row, {"username"});
    s.firstname = readJsonString(row, {"firstname"});
    s.lastname = readJsonString(row, {"lastname"});
    s.phone = readJsonString(row, {"phone", "mobile"});
    s.expiration = panelTime(row, "expiration", offset);
    s.remainingDays = readJsonInt(row, {"remaining_days"});
    // The row's own profile_id comes first, then the id inside profile_details, then 0.
    s.planId = readJsonInt(row, {"profile_id"}).value_or(intOr(profile, {"id"}));
    s.planName = readJsonString(profile, {"name"});
    if (s.planName.isEmpty())
        s.planName = readJsonString(row, {"profile_name", "name"});
    s.parentUsername = readJsonString(row, {"parent_username"});
    // sas4FieldBool gives false for an absent field, so the presence check is what keeps a
    // subscriber enabled when the row does not carry the field.
    s.enabled = !row.contains("enabled") || sas4FieldBool(row, {"enabled"});
    s.online = sas4FieldBool(row, {"online_status", "online"});
    s.balance = readJsonDouble(row, {"balance"}).value_or(0);
    s.staticIp = readJsonString(row, {"static_ip"});
    s.mac = readJsonString(row, {"mac", "allowed_macs"});
    s.notes = readJsonString(row, {"notes"});
    s.city = readJsonString(row, {"city"});
    s.address = readJsonString(row, {"address"});
    s.lastOnline = panelTime(row, "last_online", offset);
    s.createdAt = panelTime(row, "created_at", offset);
    return s;
}

Sas4OnlineSession Sas4OnlineSession::fromRow(const JsonObject& row)
{
    const JsonObject& user = mapOf(row, "user_details");
    const JsonObject& nas = mapOf(row, "nas_details");
    Sas4OnlineSession s;
    s.userId = readJsonInt(user, {"id"}).value_or(intOr(row, {"id", "user_id"}));
    s.username = readJsonString(row, {"username"});
    if (s.username.isEmpty())
        s.username = readJsonString(user, {"username"});
    s.framedIp = readJsonString(row, {"framedipaddress"});
    s.callingStationId = readJsonString(row, {"callingstationid"});
    s.nasName = readJsonString(row, {"shortname"});
    // The name falls back in steps, from the row's shortname to the nested NAS names to the NAS
    // address, and is empty only when all of them are.
    if (s.nasName.isEmpty())
        s.nasName = readJsonString(nas, {"shortname", "nasname"});
    if (s.nasName.isEmpty())
        s.nasName = readJsonString(row, {"nasipaddress"});
    s.sessionSeconds = intOr(row, {"acctsessiontime"});
    // RADIUS accounting counts from the access server's side: output octets went to the subscriber
    // and are his download, input octets are his upload.
    s.downloadBytes = intOr(row, {"acctoutputoctets"});
    s.uploadBytes = intOr(row, {"acctinputoctets"});
    return s;
}

Sas4Plan Sas4Plan::fromRow(const JsonObject& row)
{
    Sas4Plan p;
    p.id = intOr(row, {"id"});
    p.name = readJsonString(row, {"name"});
    // Stays optional, so that an absent price can be told from a price of 0.
    p.price = readJsonDouble(row, {"price"});
    p.userPrice = readJsonDouble(row, {"user_price", "end_user_price", "selling_price"});
    return p;
}

QCoro::Task<Sas4Account> fetchSas4Account(std::shared_ptr<Sas4Client> client)
{
    auto getting = client->get(QStringLiteral("auth"));
    const JsonObject answer = co_await getting;
    co_return Sas4Account::fromAuth(answer);
}

namespace {

// The records of every page, in page order. Each page's rows become records in a worker while the
// next page is read: a large list never holds the UI thread for its conversion, and the page's
// tree is let go there too.
template <typename T, typename Convert>
QCoro::Task<QList<T>> s4RecordsOfPages(
    std::shared_ptr<Sas4Client> client, QString path, QString sortKey, Sas4Client::PageOptions options, Convert convert)
{
    QList<QFuture<QList<T>>> pages;
    auto reading = client->forEachPage(
        std::move(path), std::move(sortKey), std::move(options), [&pages, convert](JsonObject answer) {
            // The closure owns the page's answer and its own copy of convert, so a job already
            // started can finish even when reading a later page throws. convert runs off the
            // calling thread, possibly for several pages at once, and must not touch shared state.
            pages.append(QtConcurrent::run(&dataWorkers(), [answer = std::move(answer), convert]() {
                QList<T> out;
                if (const JsonValue* data = member(answer, "data"); data && data->is_array()) {
                    out.reserve(qsizetype(data->get_array().size()));
                    for (const JsonValue& row : data->get_array())
                        if (row.is_object())
                            out.append(convert(row.get_object()));
                }
                return out;
            }));
        });
    co_await reading;
    QList<QList<T>> converted;
    converted.reserve(pages.size());
    // Awaited in the order the pages were read, not the order the jobs finish, which keeps the
    // panel's sorting in the result.
    for (QFuture<QList<T>>& page : pages) {
        co_await page;
        converted.append(page.takeResult());
    }
    // A single page needs no joining, and no page at all gives an empty list.
    if (converted.size() <= 1)
        co_return converted.isEmpty() ? QList<T>() : std::move(converted.first());
    // Joined in a worker too: moving tens of thousands of records is itself a stall.
    QFuture<QList<T>> joining = QtConcurrent::run(&dataWorkers(), [converted = std::move(converted)]() mutable {
        qsizetype total = 0;
        for (const QList<T>& page : std::as_const(converted))
            total += page.size();
        QList<T> records;
        records.reserve(total);
        for (QList<T>& page : converted) {
            for (T& record : page)
                records.append(std::move(record));
            // Frees each page's storage once its records have moved, instead of holding every page
            // until the end.
            page = {};
        }
        return records;
    });
    co_await joining;
    co_return joining.takeResult();
}

} // namespace

QCoro::Task<QList<Sas4Subscriber>> fetchSas4Subscribers(std::shared_ptr<Sas4Client> client)
{
    Sas4Client::PageOptions options;
    options.columns = {u"id"_qs, u"username"_qs, u"firstname"_qs, u"lastname"_qs, u"expiration"_qs,
        u"parent_username"_qs, u"name"_qs, u"balance"_qs, u"loan_balance"_qs, u"group_name"_qs, u"traffic"_qs,
        u"city"_qs, u"remaining_days"_qs, u"static_ip"_qs, u"notes"_qs, u"last_online"_qs, u"company"_qs,
        u"simultaneous_sessions"_qs, u"used_traffic"_qs, u"phone"_qs, u"address"_qs, u"contract_id"_qs,
        u"created_at"_qs, u"available_traffic"_qs, u"national_id"_qs, u"site_name"_qs, u"pin_tries"_qs,
        u"debt_days"_qs};
    // One offset for every page: the one of the moment the reading starts.
    const int offset = client->clockOffsetMinutes();
    // The offset is captured as a plain int, so the conversion on the workers does not reach into
    // the client.
    auto reading = s4RecordsOfPages<Sas4Subscriber>(client, QStringLiteral("index/user"), QStringLiteral("username"),
        std::move(options), [offset](const JsonObject& row) { return Sas4Subscriber::fromRow(row, offset); });
    co_return co_await reading;
}

QCoro::Task<QList<Sas4OnlineSession>> fetchSas4Online(std::shared_ptr<Sas4Client> client)
{
    Sas4Client::PageOptions options;
    options.direction = QStringLiteral("desc");
    options.columns = {u"id"_qs, u"username"_qs, u"firstname"_qs, u"lastname"_qs, u"expiration"_qs,
        u"acctoutputoctets"_qs, u"acctinputoctets"_qs, u"user_profile_name"_qs, u"shortname"_qs, u"parent_username"_qs,
        u"framedipaddress"_qs, u"callingstationid"_qs, u"daily_usage_percentage"_qs, u"acctsessiontime"_qs, u"oui"_qs,
        u"calledstationid"_qs, u"contract_id"_qs};
    auto reading
        = s4RecordsOfPages<Sas4OnlineSession>(client, QStringLiteral("index/online"), QStringLiteral("radacctid"),
            std::move(options), [](const JsonObject& row) { return Sas4OnlineSession::fromRow(row); });
    co_return co_await reading;
}

QCoro::Task<QList<Sas4Plan>> fetchSas4Plans(std::shared_ptr<Sas4Client> client)
{
    auto listing = client->get(QStringLiteral("list/profile/0"));
    const JsonObject answer = co_await listing;
    QList<Sas4Plan> plans;
    if (const JsonValue* data = member(answer, "data"); data && data->is_array())
        for (const JsonValue& row : data->get_array())
            if (row.is_object())
                plans.append(Sas4Plan::fromRow(row.get_object()));
    // The second request is optional: a Sas4Error in it ends in the empty catch, and the plans
    // already read are returned as they are. Other exceptions still leave the function.
    try {
        Sas4Client::PageOptions options;
        options.maxPages = 20;
        auto reading = client->fetchAllPages(QStringLiteral("index/profile"), QStringLiteral("name"), options);
        const JsonArray rows = co_await reading;
        // The map points into rows, so rows must stay alive and unchanged until the merge is done.
        QHash<qint64, const JsonObject*> byId;
        for (const JsonValue& row : rows) {
            const JsonValue* id = member(row.get_object(), "id");
            // A row without a usable id is filed under -1. A plan without an id has 0, so the two
            // do not meet. When two rows share an id, the later one replaces the earlier.
            qint64 key = -1;
            if (id && id->is_number())
                key = truncatedNumberOr(id);
            else if (id && id->is_string())
                key = parseDecimalInt(textOf(id)).value_or(-1);
            byId.insert(key, &row.get_object());
        }
        QList<Sas4Plan> merged;
        for (const Sas4Plan& plan : plans) {
            // The listing decides which plans exist and in what order; a plan found only in the
            // index rows is left out of the result.
            const JsonObject* row = byId.value(plan.id);
            if (!row) {
                merged.append(plan);
                continue;
            }
            // The index row is copied because rows is const, and the listing's name is put over
            // its own. If the listing calls plan 7 "Gold" and the index has it as "Gold old" at
            // 25, the result is "Gold" at 25.
            JsonObject copy = *row;
            copy["name"] = jsonString(plan.name);
            merged.append(Sas4Plan::fromRow(copy));
        }
        co_return merged;
    } catch (const Sas4Error&) { }
    co_return plans;
}

} // namespace orvex
