/*
 * Builds the debt-restore requests to one backend script and turns the answers into plain structs.
 * The two GET calls carry the router id in the query; the POST bodies start from restoreBody,
 * where the action selects the operation. All of them also pass through forRouter with the same
 * id. A restore is meant to run preview first, then commit, which repeats the preview's fields and
 * adds the hash that the preview returned. Reading is lenient: absent fields become empty texts,
 * zeros or false instead of failing the call.
 */
#include "app/sas4/s4_restore.h"

#include "app/base/json_read.h"
#include "app/sas4/s4_money.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kRestorePath = u"orvex-api/sas4/debts_restore.php"_s;

// T needs a static fromJson. Entries that aren't objects are skipped one by one, so a malformed
// row doesn't cost the caller the others, and a key without an array gives an empty list.
template <typename T> QList<T> restoreListOf(const JsonObject& data, std::string_view key)
{
    QList<T> out;
    if (const JsonArray* list = arrayIfAny(data, key))
        for (const JsonValue& v : *list)
            if (v.is_object())
                out.append(T::fromJson(v.get_object()));
    return out;
}

JsonObject restoreBody(const QString& routerId, const char* action)
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["action"] = action;
    return body;
}

// Plan names become UTF-8 keys. With no prices the result is still an object, an empty one.
JsonObject pricesObject(const QHash<QString, qint64>& prices)
{
    JsonObject o;
    for (auto it = prices.cbegin(); it != prices.cend(); ++it)
        o[it.key().toStdString()] = it.value();
    return o;
}

} // namespace

Sas4RestoreSource Sas4RestoreSource::fromJson(const JsonObject& o)
{
    // Filled by position, so the order must follow the struct's fields: people and total_iqd are
    // both numbers, and swapping them would still compile.
    return {textOf(member(o, "account")), jsonIntOrZero(member(o, "people")), jsonIntOrZero(member(o, "total_iqd")),
        textOf(member(o, "last_sync"))};
}

Sas4RestoreBatch Sas4RestoreBatch::fromJson(const JsonObject& o)
{
    Sas4RestoreBatch b;
    b.id = textOf(member(o, "id"));
    b.sourceAccount = textOf(member(o, "source_account"));
    b.createdAt = textOf(member(o, "created_at"));
    b.people = jsonIntOrZero(member(o, "people"));
    b.totalIqd = jsonIntOrZero(member(o, "total_iqd"));
    // Only the exact state "undone" counts; any other state, or none, leaves the batch as not
    // undone.
    b.undone = textOf(member(o, "state")) == u"undone";
    b.undoable = isJsonTrue(member(o, "undoable"));
    return b;
}

Sas4RestorePreview Sas4RestorePreview::fromJson(const JsonObject& o)
{
    Sas4RestorePreview p;
    if (const JsonArray* people = arrayIfAny(o, "people")) {
        for (const JsonValue& v : *people) {
            if (!v.is_object())
                continue;
            const JsonObject& po = v.get_object();
            Sas4RestorePerson person;
            person.name = textOf(member(po, "name"));
            person.username = textOf(member(po, "username"));
            person.nameDiffers = isJsonTrue(member(po, "name_differs"));
            person.nameHere = textOf(member(po, "name_here"));
            person.present = isJsonTrue(member(po, "present"));
            person.partialIqd = jsonIntOrZero(member(po, "partial_iqd"));
            person.netIqd = jsonIntOrZero(member(po, "net_iqd"));
            if (const JsonArray* lines = arrayIfAny(po, "lines")) {
                for (const JsonValue& l : *lines) {
                    if (!l.is_object())
                        continue;
                    const JsonObject& lo = l.get_object();
                    // Also filled by position: the order must match Sas4RestoreLine, where
                    // neighbouring fields share a type and a swap would go unnoticed.
                    person.lines.append({textOf(member(lo, "kind")) == u"special", textOf(member(lo, "note")),
                        textOf(member(lo, "plan")), textOf(member(lo, "at")), isJsonTrue(member(lo, "unpriced")),
                        jsonIntOrZero(member(lo, "amount_iqd")), jsonIntOrZero(member(lo, "net_iqd"))});
                }
            }
            p.people.append(std::move(person));
        }
    }
    // A plan listed here makes committable() false even with a count of 0, since that tests only
    // whether the list is empty.
    if (const JsonObject* unpriced = objectIfAny(o, "unpriced"))
        for (const auto& [plan, count] : *unpriced)
            p.unpriced.append({toQString(plan), jsonIntOrZero(&count)});
    // Only whether the object has entries is kept, not what they say.
    const JsonObject* blocked = objectIfAny(o, "blocked");
    p.blocked = blocked && !blocked->empty();
    p.lineCount = jsonIntOrZero(member(o, "line_count"));
    p.peopleCount = jsonIntOrZero(member(o, "people_count"));
    p.totalIqd = jsonIntOrZero(member(o, "total_iqd"));
    p.lastSync = textOf(member(o, "last_sync"));
    p.hash = textOf(member(o, "hash"));
    return p;
}

QCoro::Task<ApiResult<QList<Sas4RestoreSource>>> Sas4RestoreApi::sources(const QString& routerId) const
{
    // Without an action the script answers with the sources; batches() uses the same path and adds
    // one.
    return runRequest<QList<Sas4RestoreSource>>(
        call(forRouter(ApiRequest::get(kRestorePath, {{u"router_id"_s, routerId}}), routerId)),
        [](const JsonObject& data) { return restoreListOf<Sas4RestoreSource>(data, "sources"); });
}

QCoro::Task<ApiResult<QList<Sas4RestoreBatch>>> Sas4RestoreApi::batches(const QString& routerId) const
{
    return runRequest<QList<Sas4RestoreBatch>>(
        call(forRouter(
            ApiRequest::get(kRestorePath, {{u"router_id"_s, routerId}, {u"action"_s, u"batches"_s}}), routerId)),
        [](const JsonObject& data) { return restoreListOf<Sas4RestoreBatch>(data, "batches"); });
}

QCoro::Task<ApiResult<Sas4RestorePreview>> Sas4RestoreApi::preview(
    const QString& routerId, const QString& source, const QString& mode, const QHash<QString, qint64>& prices) const
{
    JsonObject body = restoreBody(routerId, "preview");
    body["source"] = jsonString(source);
    body["mode"] = jsonString(mode);
    // Sent as an empty array here and in commit(), so both describe the same selection.
    body["only"] = JsonArray();
    body["prices"] = pricesObject(prices);
    // An answer without a "preview" object gives a default preview, whose line count of 0 keeps it
    // from being committable.
    return runRequest<Sas4RestorePreview>(
        call(forRouter(ApiRequest::post(kRestorePath, std::move(body)).idempotent(), routerId)),
        [](const JsonObject& data) { return Sas4RestorePreview::fromJson(objectOrEmpty(data, "preview")); });
}

QCoro::Task<CommandResult> Sas4RestoreApi::commit(const QString& routerId, const QString& source, const QString& mode,
    const QHash<QString, qint64>& prices, const QString& hash) const
{
    JsonObject body = restoreBody(routerId, "commit");
    body["source"] = jsonString(source);
    body["mode"] = jsonString(mode);
    body["only"] = JsonArray();
    body["prices"] = pricesObject(prices);
    // Ties the commit to the preview it was decided on, so it must come from that preview's
    // answer.
    body["hash"] = jsonString(hash);
    return runCommand(call(forRouter(ApiRequest::post(kRestorePath, std::move(body)).idempotent(), routerId)));
}

QCoro::Task<CommandResult> Sas4RestoreApi::undo(const QString& routerId, const QString& batchId) const
{
    JsonObject body = restoreBody(routerId, "undo");
    body["batch"] = jsonString(batchId);
    return runCommand(call(forRouter(ApiRequest::post(kRestorePath, std::move(body)).idempotent(), routerId)));
}

QCoro::Task<ApiResult<Sas4RestoreSource>> Sas4RestoreApi::prove(const QString& routerId, const QString& account,
    const QString& panelUrl, const QString& username, const QString& token) const
{
    JsonObject body = restoreBody(routerId, "prove");
    body["account"] = jsonString(account);
    body["panel_url"] = jsonString(panelUrl);
    body["username"] = jsonString(username);
    body["token"] = jsonString(token);
    return runRequest<Sas4RestoreSource>(
        call(forRouter(ApiRequest::post(kRestorePath, std::move(body)).idempotent(), routerId)),
        [](const JsonObject& data) { return Sas4RestoreSource::fromJson(objectOrEmpty(data, "source")); });
}

// Grouping marks and currency words drop out: "25,000 IQD" gives 25000, while "1" gives none. Only
// the digits 0 to 9 count, so other scripts' digits are dropped too.
std::optional<qint64> restorePriceOf(const QString& typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    // Fifteen digits fit a qint64, so the conversion can't overflow; it fails only when no digit
    // was typed.
    const qint64 value = digits.left(15).toLongLong(&ok);
    if (!ok || value < 2)
        return std::nullopt;
    return value;
}

} // namespace orvex
