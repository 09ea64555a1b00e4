/*
 * Asks EarthLink for the prepaid card needs and turns the answer into rows, titles and labelled
 * fields. ElPrepaidNeededState::load drives it: it gets a client from the stored function, awaits
 * fetchPrepaidNeeded, which passes the answer through prepaidNeededRows, and stores the rows or
 * the error's message. The title, field and label functions keep no state and work on one row or
 * key at a time, so a view can call them after changed().
 */
#include "app/earthlink/el_prepaid_needed.h"

#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Must hold the same keys as the list in prepaidNeededTitle: a key only there would show the name
// again as a line, a key only here would hide a field that no title shows.
constexpr std::string_view kPrepaidNameKeys[]
    = {"accountName", "AccountName", "packageName", "PackageName", "planName", "name", "Name"};

const JsonValue* presentMember(const JsonObject& object, std::string_view key)
{
    const JsonValue* v = object.if_contains(key);
    return v && !v->is_null() ? v : nullptr;
}

} // namespace

QList<JsonObject> prepaidNeededRows(const JsonValue& answer)
{
    const JsonArray* list = nullptr;
    if (answer.is_array()) {
        list = &answer.get_array();
    } else if (answer.is_object()) {
        const JsonObject& o = answer.get_object();
        // A key holding null counts as absent and the next is tried, but a present key that is no
        // list ends the search with no rows. So {"itemsList": null, "items": [{}, 5]} gives one
        // row, and {"itemsList": 5, "items": [{}]} none.
        if (const JsonValue* v = presentMember(o, "itemsList"))
            list = v->if_array();
        else if (const JsonValue* items = presentMember(o, "items"))
            list = items->if_array();
        else
            for (const auto& member : o)
                if (member.value().is_array()) {
                    list = &member.value().get_array();
                    break;
                }
    }
    QList<JsonObject> rows;
    if (list)
        for (const JsonValue& v : *list)
            if (v.is_object())
                rows.append(v.get_object());
    return rows;
}

QCoro::Task<QList<JsonObject>> fetchPrepaidNeeded(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(u"home/PrepaidNeeded"_s);
    const JsonValue answer = co_await asking;
    co_return prepaidNeededRows(answer);
}

QString prepaidNeededTitle(const JsonObject& row)
{
    const QString name
        = readJsonString(row, {"accountName", "AccountName", "packageName", "PackageName", "planName", "name", "Name"});
    return name.isEmpty() ? u"—"_s : name;
}

bool prepaidFieldShown(std::string_view key, const JsonValue& value)
{
    for (std::string_view name : kPrepaidNameKeys)
        if (key == name)
            return false;
    if (value.is_null() || value.is_object() || value.is_array())
        return false;
    const QString lower = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    return !lower.endsWith(u"index") && !lower.endsWith(u"id");
}

QString prepaidFieldLabel(const QString& lang, const QString& key)
{
    const QString lower = key.toLower();
    if (lower == u"count")
        return pickByLanguage(lang, u"ينتهون ويحتاجون تجديد"_s, u"Expiring, need renewal"_s);
    if (lower == u"available")
        return pickByLanguage(lang, u"البطاقات المتوفرة"_s, u"Cards available"_s);
    if (lower == u"needed")
        return pickByLanguage(lang, u"البطاقات المطلوبة"_s, u"Cards needed"_s);
    if (lower == u"accountcost")
        return pickByLanguage(lang, u"سعر البطاقة"_s, u"Card price"_s);
    // The lookbehind keeps the small letter out of the match, so only the capital is replaced:
    // "cardType" reads "card Type", and "UserID" reads "User ID" because D follows a capital.
    static const QRegularExpression camel(u"(?<=[a-z])([A-Z])"_s);
    QString label = key;
    return label.replace(camel, u" \\1"_s);
}

ElPrepaidNeededState::ElPrepaidNeededState(std::function<std::shared_ptr<EarthlinkClient>()> client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{ }

QCoro::Task<> ElPrepaidNeededState::load()
{
    // The object may be destroyed while the answer is awaited; after the co_await no member may be
    // touched before this guard is tested, in the catch as well.
    QPointer<ElPrepaidNeededState> guard(this);
    m_error.clear();
    emit changed();
    try {
        const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
        if (!client)
            throw EarthlinkError(arOrEn(u"لست مسجلاً في إيرثلنك."_s, u"Not signed in to Earthlink."_s));
        auto reading = fetchPrepaidNeeded(client);
        QList<JsonObject> rows = co_await reading;
        if (!guard)
            co_return;
        // An answer without rows stores an empty list, which differs from the unset value before
        // the first answer. A failure leaves m_rows as it was and sets only m_error.
        m_rows = std::move(rows);
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_error = e.message;
    }
    emit changed();
}

} // namespace orvex
