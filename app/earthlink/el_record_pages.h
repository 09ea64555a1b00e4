#pragma once

// The plain EarthLink lists that the generic records page shows: what each loads and which keys
// its rows are read by, the display names filled in from the session's subscribers, and the
// search over every simple field of a row.

#include "app/base/json.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/el_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

// One page of rows from a start index, with the deposit password when the list needs it.
using ElRecordLoader
    = std::function<QCoro::Task<QList<JsonObject>>(std::shared_ptr<EarthlinkClient>, int start, QString password)>;

// A records page: its title, loader and paging, and the keys its row cards are read by.
struct ElRecordsConfig : ElRecordKeys
{
    QString titleAr;
    QString titleEn;
    // A glyph of the kit's icon font, for the empty state.
    char16_t icon = 0;
    ElRecordLoader loader;
    // Rows a page asks for; 0: one call gives the whole list.
    int pageSize = 0;
    bool needsDepositPassword = false;
    // A row's key that holds a subscriber's user name: rows without "displayName" get his.
    std::optional<QString> userNameKey;
};

// "userlog/all" (a read-only POST) with StartIndex and RowCount 50.
QCoro::Task<QList<JsonObject>> fetchUserLog(std::shared_ptr<EarthlinkClient> client, int start);
QCoro::Task<QList<JsonObject>> fetchSupportPhones(std::shared_ptr<EarthlinkClient> client);
// "prepaycard/order/list" with the deposit password in the query, as EarthLink asks.
QCoro::Task<QList<JsonObject>> fetchCardOrders(std::shared_ptr<EarthlinkClient> client, QString password);

ElRecordsConfig errorsRecordsPage();
ElRecordsConfig phonesRecordsPage();
ElRecordsConfig ordersRecordsPage();
// The reseller's card prices in one call (`fetchResellerPlanPrices`), which the prepaid cards page opens.
ElRecordsConfig cardPricesRecordsPage();

// Rows without "displayName" (absent or null) whose `key` names a subscriber with a display name
// get his; the user names are compared in lower case.
QList<JsonObject> fillDisplayNames(QList<JsonObject> rows, const QString& key, const QList<ElSubscriber>& subscribers);
// Whether a field that is neither null, an object nor a list holds the query (trimmed, lower case)
// as text; an empty query matches every row.
bool recordMatchesQuery(const JsonObject& row, const QString& query);

} // namespace orvex
