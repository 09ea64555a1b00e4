#pragma once

// The loaders that fill the EarthLink session: the deposit balance, the plans, every subscriber and
// every active session, page by page. Failures are the client's EarthlinkErrors, not caught here.

#include "app/earthlink/el_records.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

// Pages of "user/all" and "usersession/active" hold this many rows; at most 40 pages are read.
inline constexpr int kElPageRows = 500;
inline constexpr int kElRowCap = 20'000;

// A number as it is; a text with its "," removed ("12,000" is twelve thousand); 0 otherwise.
double readElBalance(const JsonValue& value);

QCoro::Task<double> fetchBalance(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<QList<ElAccountType>> fetchAccountTypes(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<ElSubscribersPage> fetchSubscribersPage(std::shared_ptr<EarthlinkClient> client, int startIndex);
QCoro::Task<QList<ElSubscriber>> fetchAllSubscribers(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<QList<ElActiveSession>> fetchActiveSessions(std::shared_ptr<EarthlinkClient> client);

// Whether paging goes on after a page: only a full page, below the cap, and short of a total the
// answer gave (without one, full pages keep coming until one is short).
bool elPagingGoesOn(int pageRows, qint64 collected, std::optional<qint64> total, int nextStart);

} // namespace orvex
