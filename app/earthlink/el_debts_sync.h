#pragma once

// The EarthLink debts sync: what the backend needs to keep the debts of a reseller's EarthLink
// subscribers under his "el-" router id, read from EarthLink with his own token (the refills and new
// activations since the first day of the previous month, the end-user price of each plan, the
// subscribers with their names, phones and expiries), pushed to "orvex-api/earthlink/debts_sync.php".
// One sync at a time; a sync the backend took is not repeated within 60 s unless forced.

#include "app/base/json.h"
#include "app/debts/panel_sync_engine.h"
#include "app/earthlink/el_records.h"
#include "app/net/area_api.h"

#include <QByteArray>
#include <QDateTime>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

struct ElInvoicePage
{
    QList<JsonObject> rows;
    qint64 total = 0;
};

// One page of "userpayment/usersInvoice", 100 rows, newest first.
QCoro::Task<ElInvoicePage> fetchInvoices(std::shared_ptr<EarthlinkClient> client, int startIndex);
// The reseller's plan prices of "prepaycard/prices/forreseller", each row as {"accountName",
// "accountDescription", "resellerPrice", "userPrice", "defaultUserPrice", "minUserPrice",
// "maxUserPrice", "isCustomPrice"}; a price is a number, an object's numeric "value", else null.
QCoro::Task<QList<JsonObject>> fetchResellerPlanPrices(std::shared_ptr<EarthlinkClient> client);

// "2024-05-03 14:05:09" from the date's own fields.
QString formatTimestamp(const QDateTime& at);
// The first day of the previous month at midnight.
QDateTime elSyncCutoff(const QDateTime& now);
// The refill entry of an invoice that counts (a refill or new activation, not refunded or
// cancelled, dated, with a user id and a serial); none for any other.
std::optional<JsonObject> invoiceToRefill(const JsonObject& invoice);
// The body's "subscribers": every subscriber with a user id.
JsonArray elSyncSubscribers(const QList<ElSubscriber>& subscribers);
// The body's "prices": plan name -> end-user price above 0 (a later row of a name wins).
JsonObject elSyncPrices(const QList<JsonObject>& rows);
// The whole body written: {"router_id", "refills", "subscribers", "prices"}, in that order.
QByteArray writeElSyncBody(
    const QString& routerId, JsonArray refills, const QList<ElSubscriber>& subscribers, JsonObject prices);

// What a failed sync throws: the backend refused it or could not be reached.
class ElDebtsSyncError : public std::exception
{
public:
    explicit ElDebtsSyncError(ApiError error) : m_error(std::move(error)), m_what(m_error.message.toUtf8()) { }
    const ApiError& error() const { return m_error; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ApiError m_error;
    QByteArray m_what;
};

class ElDebtsSyncApi : public AreaApi
{
public:
    using AreaApi::AreaApi;
    // POST the written body for that router, idempotent: a retry sends the same bytes.
    QCoro::Task<CommandResult> push(QString routerId, QByteArray body) const;
};

// Reads EarthLink and writes the body; the EarthLink client's errors are thrown (the prices'
// are not: they leave the prices empty).
QCoro::Task<QByteArray> buildElSyncBody(
    std::shared_ptr<EarthlinkClient> client, QString routerId, QList<ElSubscriber> subscribers);

// The sync's state for one running program (a background task keeps its own): the last sync the
// backend took, whether subscribers went once, and the sync in flight.
class ElDebtsSync final : public PanelSyncEngine
{
    Q_OBJECT
public:
    explicit ElDebtsSync(QObject* parent = nullptr);
    ~ElDebtsSync() override;

    // Completes when the sync it started or joined ends (throwing its failure), or at once when it
    // is throttled. A forced call, or the first with subscribers, runs after the one in flight.
    QCoro::Task<> sync(std::shared_ptr<EarthlinkClient> client, bool force, QString routerId,
        QList<ElSubscriber> subscribers, std::shared_ptr<BackendClient> backend);
};

} // namespace orvex
