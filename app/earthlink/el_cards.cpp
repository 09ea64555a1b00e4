/*
 * Asks for prepaid cards one page at a time and derives what is shown from the raw JSON rows. The
 * helpers keep no state: cardText reads a field as trimmed text, and the used test, the status
 * list and the filter are built on it, so a blank field counts as a missing one.
 */
#include "app/earthlink/el_cards.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_client.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ElListPage> fetchPrepaidCards(std::shared_ptr<EarthlinkClient> client, qint64 start)
{
    auto asking
        = client->postForm(u"prepaycard/all"_s, JsonObject{{"StartIndex", start}, {"RowCount", kElCardPageRows}});
    const JsonValue answer = co_await asking;
    co_return elListPageOf(answer);
}

QString cardText(const JsonObject& row, std::string_view key)
{
    return textOf(member(row, key)).trimmed();
}

// A card counts as used once its row names a user.
bool cardIsUsed(const JsonObject& row)
{
    return !cardText(row, "userId").isEmpty();
}

QStringList cardStatuses(const QList<JsonObject>& rows)
{
    QStringList out;
    for (const JsonObject& row : rows) {
        const QString status = cardText(row, "status");
        if (!status.isEmpty() && !out.contains(status))
            out.append(status);
    }
    return out;
}

QList<JsonObject> visibleCards(const QList<JsonObject>& rows, const QString& status, const QString& search)
{
    // A blank search lets every row through. The search ignores case while the status must match
    // exactly, and a row has to pass both.
    const QString query = search.trimmed().toLower();
    QList<JsonObject> out;
    for (const JsonObject& row : rows) {
        if (!status.isEmpty() && cardText(row, "status") != status)
            continue;
        if (!query.isEmpty() && !cardText(row, "serialNumber").toLower().contains(query)
            && !cardText(row, "userId").toLower().contains(query)
            && !cardText(row, "accountName").toLower().contains(query))
            continue;
        out.append(row);
    }
    return out;
}

} // namespace orvex
