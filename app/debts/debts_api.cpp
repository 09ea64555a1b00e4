#include "app/debts/debts_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<DebtsSnapshot>> DebtsApi::fetchDebts(const QString& routerId) const
{
    // Thousands of debtors are parsed in a worker, so the UI thread keeps drawing.
    const auto manyDebtors = [](const JsonObject& data) {
        const JsonArray* debts = arrayIfAny(data, "debts");
        return debts && debts->size() > 50;
    };
    return runRequestIsolated<DebtsSnapshot>(
        call(forRouter(ApiRequest::get(u"orvex-api/debts/list.php"_s, {{u"router_id"_s, routerId}}), routerId)),
        manyDebtors, &DebtsSnapshot::fromJson, &DebtsSnapshot::fromJson, true);
}

QCoro::Task<ApiResult<PendingCollections>> DebtsApi::fetchPendingCollections(bool all) const
{
    QList<std::pair<QString, QString>> query;
    if (all)
        query.append({u"status"_s, u"all"_s});
    return runRequest<PendingCollections>(
        call(ApiRequest::get(u"orvex-api/collectors/pending.php"_s, query)), &PendingCollections::fromJson);
}

QCoro::Task<CommandResult> DebtsApi::markMonthPaid(const QString& routerId, const QString& username,
    const QString& monthKey, const QString& rowUsername, const QString& clientOpId) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    body["month_key"] = jsonString(monthKey);
    if (!rowUsername.isEmpty())
        body["row_username"] = jsonString(rowUsername);
    if (!clientOpId.isEmpty())
        body["client_op_id"] = jsonString(clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/mark_month_paid.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::markSpecialPaid(
    const QString& routerId, const QString& username, const QString& debtId, const QString& clientOpId) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    body["debt_id"] = jsonString(debtId);
    body["client_op_id"] = jsonString(clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/mark_special_paid.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::payRemaining(const QString& routerId, const QString& username,
    const QString& clientOpId, std::optional<qint64> expectedFull) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    body["client_op_id"] = jsonString(clientOpId);
    if (expectedFull)
        body["expected_full"] = *expectedFull;
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/pay_remaining.php"_s, std::move(body)), routerId)));
}

QCoro::Task<ApiResult<QString>> DebtsApi::applyPartialPayment(const QString& routerId, const QString& username,
    qint64 amountFull, const QString& clientOpId, const QString& waPhone, const QString& waMessage) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    body["amount_full"] = amountFull;
    body["client_op_id"] = jsonString(clientOpId);
    if (!waPhone.isEmpty() && !waMessage.isEmpty()) {
        body["wa_phone"] = jsonString(waPhone);
        body["wa_message"] = jsonString(waMessage);
    }
    return runCommandParsed<QString>(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/apply_partial_payment.php"_s, std::move(body)), routerId)),
        [](const JsonObject& data) { return textOf(member(data, "wa")); });
}

QCoro::Task<CommandResult> DebtsApi::addSpecialDebt(const QString& routerId, const QString& username, qint64 amountFull,
    const QString& note, const QString& displayName, const QString& phoneNumber, const QString& clientOpId) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    body["amount_full"] = amountFull;
    body["note"] = jsonString(note);
    body["display_name"] = jsonString(displayName);
    body["phone_number"] = jsonString(phoneNumber);
    body["client_op_id"] = jsonString(clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/add_special.php"_s, std::move(body)), routerId)));
}

namespace {
JsonObject debtorBody(const QString& routerId, const QString& username)
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["username"] = jsonString(username);
    return body;
}
} // namespace

QCoro::Task<CommandResult> DebtsApi::deleteSpecialDebt(
    const QString& routerId, const QString& username, const QString& debtId) const
{
    JsonObject body = debtorBody(routerId, username);
    body["debt_id"] = jsonString(debtId);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/delete_special.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::undoMonthPaid(
    const QString& routerId, const QString& username, const QString& monthKey, const QString& rowUsername) const
{
    JsonObject body = debtorBody(routerId, username);
    body["month_key"] = jsonString(monthKey);
    if (!rowUsername.isEmpty())
        body["row_username"] = jsonString(rowUsername);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/undo_mark_paid.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::undoSpecialPaid(
    const QString& routerId, const QString& username, const QString& debtId) const
{
    JsonObject body = debtorBody(routerId, username);
    body["debt_id"] = jsonString(debtId);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/undo_special_paid.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::editSpecialDebt(const QString& routerId, const QString& username,
    const QString& debtId, qint64 amountFull, const QString& note) const
{
    JsonObject body = debtorBody(routerId, username);
    body["debt_id"] = jsonString(debtId);
    body["amount_full"] = amountFull;
    body["note"] = jsonString(note);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/debts/edit_special.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::toggleDebtorUser(const QString& routerId, const QString& username) const
{
    return runCommand(call(
        forRouter(ApiRequest::post(u"orvex-api/debts/toggle_user.php"_s, debtorBody(routerId, username)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::hideRefillKeep(const QString& routerId, const QString& username) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"username"_s, username);
    form.addField(u"action"_s, u"keep"_s);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/sas4/hide_refill.php"_s, std::move(form)).idempotent()));
}

QCoro::Task<CommandResult> DebtsApi::hideRefill(const QString& routerId, const QString& username) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"username"_s, username);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/sas4/hide_refill.php"_s, std::move(form)).idempotent()));
}

QCoro::Task<CommandResult> DebtsApi::answerTransfer(const QString& routerId, const QString& serial, bool move) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"serial"_s, serial);
    form.addField(u"answer"_s, move ? u"move"_s : u"renewal"_s);
    return runCommand(
        call(ApiRequest::postForm(u"orvex-api/sas4/transfer_answer.php"_s, std::move(form)).idempotent()));
}

} // namespace orvex
