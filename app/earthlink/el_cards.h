#pragma once

// The reseller's prepaid cards as EarthLink lists them, page by page, and what the cards page makes
// of the rows held: each card's texts, the statuses met and the rows a search and a status show.

#include "app/base/json.h"
#include "app/earthlink/el_paged_list.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

inline constexpr int kElCardPageRows = 50;

// One page of "prepaycard/all" from `start`; read-only, so repeated like a read.
QCoro::Task<ElListPage> fetchPrepaidCards(std::shared_ptr<EarthlinkClient> client, qint64 start);

// The row's value under exactly `key` as trimmed text; empty for none.
QString cardText(const JsonObject& row, std::string_view key);
bool cardIsUsed(const JsonObject& row);
// The distinct non-empty statuses, in the order first met.
QStringList cardStatuses(const QList<JsonObject>& rows);
// The rows of that status (empty: every status) whose serial, user or plan holds the query, in
// small letters.
QList<JsonObject> visibleCards(const QList<JsonObject>& rows, const QString& status, const QString& search);

} // namespace orvex
