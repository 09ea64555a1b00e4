/*
 * Turns each debts operation into one HTTP request and awaits its typed answer. A method collects
 * its arguments as query parameters or form fields, `call` gets the finished request, and a
 * `runRequest` or `runCommand` variant turns the reply into a result. Methods keep no state
 * between calls. The `orvex-api/debts/` requests also pass through `forRouter` with the router id,
 * while the pending collections and the `sas4` requests go to `call` directly.
 */
#include "app/debts/debts_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

// The other form methods add their own fields after these two; `answerTransfer` builds its form by
// hand because it has no username.
MultipartForm debtorForm(const QString& routerId, const QString& username)
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"username"_s, username);
    return form;
}

QCoro::Task<ApiResult<DebtsSnapshot>> DebtsApi::fetchDebts(const QString& routerId) const
{
    // Thousands of debtors are parsed in a worker, so the UI thread keeps drawing.
    const auto manyDebtors = [](const JsonObject& data) {
        // The test is strict: 50 debts answer false and 51 answer true. A null array pointer
        // answers false too, so the size is read after the null check.
        const JsonArray* debts = arrayIfAny(data, "debts");
        return debts && debts->size() > 50;
    };
    // The router id is used twice: as the query parameter the endpoint reads and as the argument
    // of `forRouter`.
    return runRequestIsolated<DebtsSnapshot>(
        call(forRouter(ApiRequest::get(u"orvex-api/debts/list.php"_s, {{u"router_id"_s, routerId}}), routerId)),
        manyDebtors, &DebtsSnapshot::fromJson, &DebtsSnapshot::fromJson, true);
}

QCoro::Task<ApiResult<PendingCollections>> DebtsApi::fetchPendingCollections(bool all) const
{
    // Without `all` the query stays empty, so the choice of status is left to the endpoint.
    QList<std::pair<QString, QString>> query;
    if (all)
        query.append({u"status"_s, u"all"_s});
    return runRequest<PendingCollections>(
        call(ApiRequest::get(u"orvex-api/collectors/pending.php"_s, query)), &PendingCollections::fromJson);
}

// The debt operations post form fields, as every endpoint of the debts does unless it names JSON.
QCoro::Task<CommandResult> DebtsApi::markMonthPaid(const QString& routerId, const QString& username,
    const QString& monthKey, const QString& rowUsername, const QString& clientOpId) const
{
    // Both `row_username` and `client_op_id` are left out when empty, so the endpoint sees a
    // missing field and not an empty one.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"month_key"_s, monthKey);
    if (!rowUsername.isEmpty())
        form.addField(u"row_username"_s, rowUsername);
    if (!clientOpId.isEmpty())
        form.addField(u"client_op_id"_s, clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/mark_month_paid.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::markSpecialPaid(
    const QString& routerId, const QString& username, const QString& debtId, const QString& clientOpId) const
{
    // Unlike in `markMonthPaid`, `client_op_id` is added without a test, so an empty id is sent as
    // an empty field.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"debt_id"_s, debtId);
    form.addField(u"client_op_id"_s, clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/mark_special_paid.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::payRemaining(const QString& routerId, const QString& username,
    const QString& clientOpId, std::optional<qint64> expectedFull) const
{
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"client_op_id"_s, clientOpId);
    // The test is for presence, not for value: an expected amount of 0 is still sent as "0", and
    // only an unset optional drops the field.
    if (expectedFull)
        form.addField(u"expected_full"_s, QString::number(*expectedFull));
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/pay_remaining.php"_s, std::move(form)), routerId)));
}

QCoro::Task<ApiResult<QString>> DebtsApi::applyPartialPayment(const QString& routerId, const QString& username,
    qint64 amountFull, const QString& clientOpId, const QString& waPhone, const QString& waMessage) const
{
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"amount_full"_s, QString::number(amountFull));
    form.addField(u"client_op_id"_s, clientOpId);
    // The receipt needs both a phone and a message. With one of them empty, neither field is sent
    // and the payment goes through without receipt data.
    if (!waPhone.isEmpty() && !waMessage.isEmpty()) {
        form.addField(u"wa_phone"_s, waPhone);
        form.addField(u"wa_message"_s, waMessage);
    }
    // This call needs a value out of the reply, so it passes a parser that picks "wa", where the
    // other operations just report the command's result.
    return runCommandParsed<QString>(
        call(
            forRouter(ApiRequest::postForm(u"orvex-api/debts/apply_partial_payment.php"_s, std::move(form)), routerId)),
        [](const JsonObject& data) { return textOf(member(data, "wa")); });
}

QCoro::Task<CommandResult> DebtsApi::addSpecialDebt(const QString& routerId, const QString& username, qint64 amountFull,
    const QString& note, const QString& displayName, const QString& phoneNumber, const QString& clientOpId) const
{
    // Empty texts are sent as empty fields here; note, display name and phone are not dropped the
    // way `markMonthPaid` drops an empty row username.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"amount_full"_s, QString::number(amountFull));
    form.addField(u"note"_s, note);
    form.addField(u"display_name"_s, displayName);
    form.addField(u"phone_number"_s, phoneNumber);
    form.addField(u"client_op_id"_s, clientOpId);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/add_special.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::deleteSpecialDebt(
    const QString& routerId, const QString& username, const QString& debtId) const
{
    // The debt is named by router, username and debt id together, and no `client_op_id` goes with
    // it, as this operation is not replayed from the outbox.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"debt_id"_s, debtId);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/delete_special.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::undoMonthPaid(
    const QString& routerId, const QString& username, const QString& monthKey, const QString& rowUsername) const
{
    // Sends the same month and optional row username as `markMonthPaid`, so an undo must be given
    // the values that the payment was made with.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"month_key"_s, monthKey);
    if (!rowUsername.isEmpty())
        form.addField(u"row_username"_s, rowUsername);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/undo_mark_paid.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::undoSpecialPaid(
    const QString& routerId, const QString& username, const QString& debtId) const
{
    // Mirrors `markSpecialPaid` without the operation id; the same `debt_id` selects the debt.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"debt_id"_s, debtId);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/undo_special_paid.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::editSpecialDebt(const QString& routerId, const QString& username,
    const QString& debtId, qint64 amountFull, const QString& note) const
{
    // Amount and note are both sent on every edit, so a caller changing one must pass the current
    // value of the other.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"debt_id"_s, debtId);
    form.addField(u"amount_full"_s, QString::number(amountFull));
    form.addField(u"note"_s, note);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/debts/edit_special.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::toggleDebtorUser(const QString& routerId, const QString& username) const
{
    // The form carries no wanted state, just the debtor. A repeated request could therefore switch
    // the user back, and it is not marked `idempotent` as the panel's answers below are.
    return runCommand(call(forRouter(
        ApiRequest::postForm(u"orvex-api/debts/toggle_user.php"_s, debtorForm(routerId, username)), routerId)));
}

QCoro::Task<CommandResult> DebtsApi::hideRefillKeep(const QString& routerId, const QString& username) const
{
    // The "keep" action is the sole difference from `hideRefill`, which posts to the same endpoint
    // without an "action" field.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"action"_s, u"keep"_s);
    // Marked `idempotent` because repeating this answer is acceptable. The router id travels in
    // the form alone.
    return runCommand(call(ApiRequest::postForm(u"orvex-api/sas4/hide_refill.php"_s, std::move(form)).idempotent()));
}

QCoro::Task<CommandResult> DebtsApi::hideRefill(const QString& routerId, const QString& username) const
{
    MultipartForm form = debtorForm(routerId, username);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/sas4/hide_refill.php"_s, std::move(form)).idempotent()));
}

QCoro::Task<CommandResult> DebtsApi::answerTransfer(const QString& routerId, const QString& serial, bool move) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"serial"_s, serial);
    // Both answers are sent as words, so false is an explicit "renewal" and not a missing field.
    form.addField(u"answer"_s, move ? u"move"_s : u"renewal"_s);
    return runCommand(
        call(ApiRequest::postForm(u"orvex-api/sas4/transfer_answer.php"_s, std::move(form)).idempotent()));
}

} // namespace orvex
