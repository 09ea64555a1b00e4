/*
 * Gathers one sync body from EarthLink and posts it to the backend. buildElSyncBody pages through
 * the invoices, turns the recent ones into refill entries, adds the plan prices and has a worker
 * write the bytes, which ElDebtsSyncApi::push then sends. ElDebtsSync::sync puts both steps into
 * one closure for runSync, so EarthLink is read only when that closure is run. A failed invoice
 * read or a refused push ends the task with an exception, while failed prices do not.
 */
#include "app/earthlink/el_debts_sync.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"

#include <QFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kInvoiceRows = 100;
// Exclusive bound on the start index: 0, 100 and so on to 2900, so one sync asks for at most 30
// pages.
constexpr int kInvoiceStartCap = 3000;

const QString kSyncPath = u"orvex-api/earthlink/debts_sync.php"_s;

// Compared exactly, letter case included; an invoice of any other kind never becomes a refill.
bool countedInvoiceKind(const QString& kind)
{
    return kind == u"Refill_Deposit" || kind == u"Create_Deposit" || kind == u"Refill_Prepay"
        || kind == u"Create_Prepay";
}

// A number, or an object's numeric "value"; none for anything else.
JsonValue planPriceOf(const JsonObject& row, std::string_view key)
{
    const JsonValue* v = row.if_contains(key);
    if (v && v->is_number())
        return v->to_number<double>();
    if (v && v->is_object())
        if (const JsonValue* inner = v->get_object().if_contains("value"); inner && inner->is_number())
            return inner->to_number<double>();
    // A price sent as text, such as "25000", also ends here as null, and elSyncPrices then leaves
    // that plan out.
    return nullptr;
}

JsonValue asSent(const JsonObject& row, std::string_view key)
{
    const JsonValue* v = row.if_contains(key);
    return v ? *v : JsonValue(nullptr);
}

// Used only to decide where paging ends. A row that gives no date here does not stop it and goes
// on to invoiceToRefill, which checks the date itself.
std::optional<QDateTime> invoiceDate(const JsonObject& row)
{
    const JsonValue* v = jsonFirstField(row, {"recordDate", "RecordDate"});
    return parseEarthlinkDate(v && v->is_string() ? toQString(v->get_string()).trimmed() : QString());
}

} // namespace

// The client is taken by value so that the coroutine keeps it alive while the request is pending.
QCoro::Task<ElInvoicePage> fetchInvoices(std::shared_ptr<EarthlinkClient> client, int startIndex)
{
    JsonObject fields;
    fields["StartIndex"] = startIndex;
    fields["RowCount"] = kInvoiceRows;
    // Newest first is what lets buildElSyncBody stop at the first page holding an invoice older
    // than the cutoff; in another order recent ones would be missed.
    fields["OrderByDesc"] = "true";
    auto asking = client->postForm(u"userpayment/usersInvoice"_s, std::move(fields));
    const JsonValue value = co_await asking;
    ElInvoicePage page;
    page.rows = unwrapEarthlinkList(value);
    page.total = totalCountOf(value, page.rows.size());
    co_return page;
}

QCoro::Task<QList<JsonObject>> fetchResellerPlanPrices(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(u"prepaycard/prices/forreseller"_s);
    const JsonValue value = co_await asking;
    QList<JsonObject> out;
    for (const JsonObject& row : unwrapEarthlinkList(value)) {
        // Each row gets the same eight keys, with null where EarthLink sent nothing usable;
        // elSyncPrices reads just "accountName" and "userPrice".
        JsonObject o;
        o["accountName"] = asSent(row, "accountName");
        o["accountDescription"] = asSent(row, "accountDescription");
        o["resellerPrice"] = planPriceOf(row, "accountPrice");
        o["userPrice"] = planPriceOf(row, "sellingEndUserAccountPrice");
        o["defaultUserPrice"] = planPriceOf(row, "defaultEndUserAccountPrice");
        o["minUserPrice"] = planPriceOf(row, "minimumEndUserPrice");
        o["maxUserPrice"] = planPriceOf(row, "maximumEndUserPrice");
        o["isCustomPrice"] = asSent(row, "isCustomPrice");
        out.append(std::move(o));
    }
    co_return out;
}

QString formatTimestamp(const QDateTime& at)
{
    // Written from the fields: the locale's formatter parses its pattern on every call, which a
    // body of thousands of expiries pays for each of them.
    const QDate date = at.date();
    // The fixed 19 places below fit only a four-digit year; an invalid date gives an empty string
    // here.
    if (!at.isValid() || date.year() < 1000 || date.year() > 9999)
        return at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QTime time = at.time();
    char16_t text[19];
    // Fills the places from the right and pads with zeros: put(5, 3, 2) writes '3' at 6, then '0'
    // at 5.
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QDateTime elSyncCutoff(const QDateTime& now)
{
    const QDate today = now.date();
    // Going to day 1 before stepping back gives the month's start: 2024-05-03 becomes 2024-05-01,
    // then 2024-04-01 00:00. January steps into December of the year before.
    const QDate first(today.year(), today.month(), 1);
    return QDateTime(first.addMonths(-1), QTime(0, 0));
}

std::optional<JsonObject> invoiceToRefill(const JsonObject& invoice)
{
    const QString kind = readJsonString(invoice, {"invoiceType", "InvoiceType"});
    if (!countedInvoiceKind(kind))
        return std::nullopt;
    const QString status = readJsonString(invoice, {"invoiceStatus", "InvoiceStatus"});
    // Part of the word is enough, so "Refunded" and "Cancelled" both match; an empty status
    // matches neither and the invoice is kept.
    if (status.toLower().contains(u"refund") || status.toLower().contains(u"cancel"))
        return std::nullopt;
    const std::optional<QDateTime> recorded = parseEarthlinkDate(readJsonString(invoice, {"recordDate", "RecordDate"}));
    const QString userId = readJsonString(invoice, {"userID", "UserID", "userId"});
    if (!recorded || userId.isEmpty())
        return std::nullopt;
    const QString description = readJsonString(invoice, {"invoiceDescription", "InvoiceDescription"});
    QString plan;
    // "Home 50 for period [...]" has the phrase at 7, which leaves "Home 50". With no phrase, or
    // nothing before it, the account name is used.
    if (const qsizetype at = description.indexOf(u" for period"); at >= 0)
        plan = description.left(at).trimmed();
    if (plan.isEmpty())
        plan = readJsonString(invoice, {"accountName", "AccountName"});

    // Takes everything up to the next white space. Static, so the pattern is compiled once and not
    // for each invoice.
    static const QRegularExpression serialPattern(u"serial\\s+(\\S+)"_s);
    QString serial = serialPattern.match(description).captured(1);
    // "invoinceID" is a key to look up as spelled here; changing it would change which field is
    // read.
    if (serial.isEmpty())
        serial = readJsonString(invoice, {"referenceRecord", "invoinceID", "invoiceID"});
    if (serial.isEmpty())
        return std::nullopt;

    // Groups 4 to 6 are the period's second date, the only one used.
    static const QRegularExpression periodPattern(
        u"\\[(\\d{4})/(\\d{2})/(\\d{2})\\s*-\\s*(\\d{4})/(\\d{2})/(\\d{2})\\]"_s);
    QString periodEnd;
    if (const QRegularExpressionMatch m = periodPattern.match(description); m.hasMatch()) {
        const QDate last(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks digits only, so 2024/02/31 matches but is no date and leaves the
        // period end empty. A valid end takes the invoice's time of day: recorded at 14:05:09 and
        // ending 2024/06/02 gives "2024-06-02 14:05:09".
        if (last.isValid())
            periodEnd = formatTimestamp(QDateTime(last, recorded->time()));
    }

    // The invoice's own index comes first, the nested user object's only when that is absent.
    std::optional<qint64> index = readJsonInt(invoice, {"userIndex", "UserIndex"});
    if (!index)
        if (const JsonValue* user = invoice.if_contains("userObject"); user && user->is_object())
            index = readJsonInt(user->get_object(), {"userIndex", "UserIndex"});

    JsonObject entry;
    entry["serial"] = jsonString(serial);
    entry["kind"] = jsonString(kind);
    entry["subscriber_id"] = jsonString(userId);
    // An index of zero or below is left out, whereas the text fields below are sent even when
    // empty.
    if (index && *index > 0)
        entry["subscriber_index"] = jsonString(QString::number(*index));
    entry["subscriber_name"] = jsonString(readJsonString(invoice, {"displayName", "DisplayName"}));
    entry["plan"] = jsonString(plan);
    entry["recorded_at"] = jsonString(formatTimestamp(*recorded));
    entry["period_end"] = jsonString(periodEnd);
    entry["status"] = jsonString(status);
    return entry;
}

JsonArray elSyncSubscribers(const QList<ElSubscriber>& subscribers)
{
    JsonArray out;
    out.reserve(std::size_t(subscribers.size()));
    for (const ElSubscriber& s : subscribers) {
        if (s.userId.isEmpty())
            continue;
        // Room made once: an object grown member by member reallocates its table each time.
        JsonObject o;
        // Five is the most a row can hold; "index" and "expiry" are omitted when there is no
        // value.
        o.reserve(5);
        o.emplace("id", jsonString(s.userId));
        if (s.userIndex > 0)
            o.emplace("index", jsonString(QString::number(s.userIndex)));
        o.emplace("name", jsonString(s.displayName));
        o.emplace("phone", jsonString(s.mobile));
        if (s.expiresAt)
            o.emplace("expiry", jsonString(formatTimestamp(*s.expiresAt)));
        out.push_back(std::move(o));
    }
    return out;
}

JsonObject elSyncPrices(const QList<JsonObject>& rows)
{
    JsonObject prices;
    for (const JsonObject& row : rows) {
        const JsonValue* name = row.if_contains("accountName");
        const QString text = name && name->is_string() ? toQString(name->get_string()).trimmed()
            : name && !name->is_null()                 ? readJsonString(row, {"accountName"})
                                                       : QString();
        const JsonValue* price = row.if_contains("userPrice");
        // A plan without a price above zero is left out, not sent as 0.
        if (text.isEmpty() || !price || !price->is_number() || price->to_number<double>() <= 0)
            continue;
        prices[text.toStdString()] = price->to_number<double>();
    }
    return prices;
}

QByteArray writeElSyncBody(
    const QString& routerId, JsonArray refills, const QList<ElSubscriber>& subscribers, JsonObject prices)
{
    JsonObject body;
    body.reserve(4);
    body.emplace("router_id", jsonString(routerId));
    body.emplace("refills", std::move(refills));
    body.emplace("subscribers", elSyncSubscribers(subscribers));
    body.emplace("prices", std::move(prices));
    return writeJson(body);
}

QCoro::Task<CommandResult> ElDebtsSyncApi::push(QString routerId, QByteArray body) const
{
    // The router id travels with the request as well as inside the body, so both must name the
    // same router; sync passes one value to both.
    return runCommand(call(forRouter(ApiRequest::postWritten(kSyncPath, std::move(body)).idempotent(), routerId)));
}

QCoro::Task<QByteArray> buildElSyncBody(
    std::shared_ptr<EarthlinkClient> client, QString routerId, QList<ElSubscriber> subscribers)
{
    // Taken once, so all pages are measured against the same date even if the month changes
    // meanwhile.
    const QDateTime cutoff = elSyncCutoff(appClock().now());
    // Held by shared pointer because the worker's closure has const captures: it can still move
    // the array out instead of copying it.
    auto refills = std::make_shared<JsonArray>();
    for (int start = 0; start < kInvoiceStartCap; start += kInvoiceRows) {
        // A failure here is not caught, so no body is made from a partial list of refills.
        auto reading = fetchInvoices(client, start);
        const ElInvoicePage page = co_await reading;
        bool reachedOlder = false;
        for (const JsonObject& row : page.rows) {
            const std::optional<QDateTime> at = invoiceDate(row);
            if (at && *at < cutoff) {
                reachedOlder = true;
                // The rest of the page is still read; only the next page is not asked for.
                continue;
            }
            if (std::optional<JsonObject> refill = invoiceToRefill(row))
                refills->push_back(std::move(*refill));
        }
        // A short page is the last one: 250 invoices give 100, 100 and 50 rows, then stop.
        if (reachedOlder || page.rows.size() < kInvoiceRows)
            break;
    }
    QList<JsonObject> priceRows;
    try {
        auto reading = fetchResellerPlanPrices(client);
        priceRows = co_await reading;
    } catch (const EarthlinkError&) {
        // The prices stay as the backend has them.
    }
    auto prices = std::make_shared<JsonObject>(elSyncPrices(priceRows));
    // Thousands of subscribers' rows are made, written and freed in a worker, so that the UI thread
    // keeps its frames; the list is shared and only read there. What comes back is the bytes alone.
    QFuture<QByteArray> writing = QtConcurrent::run(&dataWorkers(), [routerId, refills, subscribers, prices] {
        // Empties both shared objects, so the coroutine must not use them after starting the
        // worker.
        return writeElSyncBody(routerId, std::move(*refills), subscribers, std::move(*prices));
    });
    co_return co_await writing;
}

ElDebtsSync::ElDebtsSync(QObject* parent) : PanelSyncEngine(parent) { }

ElDebtsSync::~ElDebtsSync() = default;

QCoro::Task<> ElDebtsSync::sync(std::shared_ptr<EarthlinkClient> client, bool force, QString routerId,
    QList<ElSubscriber> subscribers, std::shared_ptr<BackendClient> backend)
{
    // Must be read before the closure below moves the list away.
    const bool withSubscribers = !subscribers.isEmpty();
    // The closure is itself a coroutine that reads its captures after suspending, so the Push must
    // stay alive until its task ends.
    Push push = [client = std::move(client), routerId = std::move(routerId), subscribers = std::move(subscribers),
                    backend = std::move(backend)]() -> QCoro::Task<> {
        auto building = buildElSyncBody(client, routerId, subscribers);
        QByteArray body = co_await building;
        auto pushing = ElDebtsSyncApi(backend).push(routerId, std::move(body));
        const CommandResult answer = co_await pushing;
        // The push reports refusal as a value; throwing it makes the sync end as failed, as an
        // EarthLink error does.
        if (answer.isFailure())
            throw ElDebtsSyncError(answer.error());
    };
    auto running = runSync(force, withSubscribers, std::move(push));
    co_await running;
}

} // namespace orvex
