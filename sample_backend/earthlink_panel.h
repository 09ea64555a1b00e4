#pragma once

#include "sample_backend/reply.h"
#include "sample_backend/sample_request.h"
#include "sample_backend/world.h"

#include <optional>

namespace orvex::sample {

// The sample EarthLink reseller API, under "earthlink/api/reseller/" of the sample backend's own
// address: its own tokens and envelope {"value", "isSuccessful", "responseMessage", "error",
// "statusCode"}. None for a path outside it.
std::optional<Reply> answerEarthlinkPanel(World& world, const SampleRequest& request);

// The relay's and the proxy's work: the wrapped request {"m", "p", "q", "b", "ct"} performed against
// the sample API with the EarthLink token given, answered with the API's own status and body.
Reply performWrappedEarthlinkRequest(World& world, const json::object& wrapped, const QByteArray& elToken);

// The account of that name (any case), seeding the panel's world first; none when there is none.
ElSampleAccount* earthlinkSampleAccount(World& world, const QString& username);
// Whether the sample API gave `token` to that account.
bool earthlinkTokenIsFor(World& world, const QString& token, const QString& username);
QString issueEarthlinkToken(World& world, const QString& username);
// One subscriber as "user/all" lists him: camel-case keys and numbers, or Pascal-case keys and texts.
json::object earthlinkSubscriberRow(const ElSampleSubscriber& s, bool pascal, const QDateTime& now);
// One subscriber's own calls: "user/<index>" and "activesessions/disconnect"; none for another path.
std::optional<Reply> answerEarthlinkSubscriberCalls(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path);
// Every plan of the sample API with its end-user price in dinars, in the API's order.
QList<std::pair<QString, qint64>> earthlinkSamplePlanPrices();
// The API's success envelope around a value, and one page of rows ("StartIndex", "RowCount").
Reply earthlinkOk(json::value value);
Reply earthlinkPage(const QList<json::object>& rows, const SampleRequest& request);
// The account's invoices ("userpayment/usersInvoice") and plan prices for resellers
// ("prepaycard/prices/forreseller"); none for another path.
std::optional<Reply> answerEarthlinkAccountReads(
    World& world, const ElSampleAccount& account, const QString& path, const SampleRequest& request);
// The account's statement, error log, support phones, card orders and prepaid cards
// needed (earthlink_ledger.cpp); none for another path.
std::optional<Reply> answerEarthlinkLedger(
    World& world, const ElSampleAccount& account, const QString& path, const SampleRequest& request);
// The router that holds the debts of the EarthLink router id `routerId`, when it names the
// caller's linked account ("el-" + owner id + "-" + account); made on first use when `create`.
Router* earthlinkDebtsRouter(World& world, qint64 ownerId, const QString& routerId, bool create);

// Leaves the invoice of a sale ("refillDeposit", "createDeposit" or "refillPrepay"), which
// "userpayment/usersInvoice" lists before the seeded ones, so the debts sync makes it a month owed.
void addEarthlinkSampleInvoice(
    World& world, ElSampleAccount& account, const ElSampleSubscriber& s, const QString& kind, qint64 price);

// The sample API's envelope: a value, or a refusal with EarthLink's error text.
Reply earthlinkPanelOk(json::value value);
Reply earthlinkPanelRefused(int status, const QString& message);
// The sales and the actions on one subscriber (earthlink_sales.cpp); none for another path.
std::optional<Reply> answerEarthlinkSales(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path);
struct ElSamplePlan
{
    int index = 0;
    QString name;
    qint64 price = 0;
    bool canTest = false;
};
QList<ElSamplePlan> earthlinkSamplePlans();

// The new subscribers and the prepaid cards (earthlink_customers.cpp): customers by phone and their
// creation, the affiliates and their test credit, the username check, the new subscriber from the
// balance and the test user, and the cards. None for another path.
std::optional<Reply> answerEarthlinkCustomerCalls(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request);

// The business calls (earthlink_business.cpp): the affiliate group, sub-affiliates, transfer
// targets, permissions, balance transfers, the activity log, the prepaid cards and moving a run of
// them to another affiliate. None for another path.
std::optional<Reply> answerEarthlinkBusiness(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request);

// The support tickets (earthlink_tickets.cpp): departments (one closed to resellers, one kind closed
// too), rating criteria, the paged list, replies, ratings (one ticket not yet rateable) and new
// tickets that keep their photos. None for another path.
std::optional<Reply> answerEarthlinkTickets(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request);
// A ticket of the account by number; nullptr when there is none.
const ElSampleTicket* earthlinkSampleTicket(World& world, ElSampleAccount& account, int id);

} // namespace orvex::sample
