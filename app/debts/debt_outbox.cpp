/*
 * Lets a debt operation wait as a PendingOperation and be sent again later. The args functions
 * write its values as JSON, newDebtOperation wraps them with the ids and the debtor, and the
 * replay functions read the same keys back and call DebtsApi. registerDebtOutboxKinds ties each
 * kind to its replay function, so it must run before the registry can know these kinds. A key
 * renamed on the writing side has to be renamed on the reading side, and operations already
 * waiting may still carry the old one.
 */
#include "app/debts/debt_outbox.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_cache.h"
#include "app/net/session_registry.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString debtArgText(const JsonObject& args, std::string_view key)
{
    return textOf(member(args, key));
}

// The client and the operation are taken by value because a coroutine's reference parameters could
// dangle once it is suspended. The local api stays alive in the coroutine's frame until the
// awaited call is done. op.opId is passed on unchanged, so a repeated attempt carries the same id;
// the other replay functions follow the same pattern.
QCoro::Task<CommandResult> replayMonthPaid(std::shared_ptr<BackendClient> client, PendingOperation op)
{
    const DebtsApi api(std::move(client));
    auto call = api.markMonthPaid(
        op.routerId, op.username, debtArgText(op.args, "month_key"), debtArgText(op.args, "row_username"), op.opId);
    co_return co_await call;
}

QCoro::Task<CommandResult> replaySpecialPaid(std::shared_ptr<BackendClient> client, PendingOperation op)
{
    const DebtsApi api(std::move(client));
    auto call = api.markSpecialPaid(op.routerId, op.username, debtArgText(op.args, "debt_id"), op.opId);
    co_return co_await call;
}

QCoro::Task<CommandResult> replayPayRemaining(std::shared_ptr<BackendClient> client, PendingOperation op)
{
    const DebtsApi api(std::move(client));
    const JsonValue* expected = member(op.args, "expected_full");
    // Stays unset when the key is missing or no number, so that an unknown total isn't sent as an
    // expected total of 0.
    std::optional<qint64> expectedFull;
    if (expected && expected->is_number())
        expectedFull = truncatedNumberOr(expected);
    auto call = api.payRemaining(op.routerId, op.username, op.opId, expectedFull);
    co_return co_await call;
}

QCoro::Task<CommandResult> replayPartialPayment(std::shared_ptr<BackendClient> client, PendingOperation op)
{
    const DebtsApi api(std::move(client));
    auto call = api.applyPartialPayment(op.routerId, op.username, truncatedNumberOr(member(op.args, "amount_full")),
        op.opId, debtArgText(op.args, "wa_phone"), debtArgText(op.args, "wa_message"));
    // This call answers with a text where the outbox expects a plain command result. The text is
    // dropped on success, and the error is passed on as it is on failure.
    const ApiResult<QString> result = co_await call;
    if (result.isSuccess())
        co_return CommandResult(ApiSuccess<NoValue>{});
    co_return CommandResult(ApiFailure{result.error()});
}

QCoro::Task<CommandResult> replayAddSpecialDebt(std::shared_ptr<BackendClient> client, PendingOperation op)
{
    const DebtsApi api(std::move(client));
    auto call = api.addSpecialDebt(op.routerId, op.username, truncatedNumberOr(member(op.args, "amount_full")),
        debtArgText(op.args, "note"), debtArgText(op.args, "display_name"), debtArgText(op.args, "phone_number"),
        op.opId);
    co_return co_await call;
}

} // namespace

JsonObject monthPaidArgs(const QString& monthKey, const QString& rowUsername)
{
    JsonObject args;
    args["month_key"] = jsonString(monthKey);
    // An empty row user name is left out rather than stored as empty text; replayMonthPaid asks
    // for the key in both cases.
    if (!rowUsername.isEmpty())
        args["row_username"] = jsonString(rowUsername);
    return args;
}

JsonObject specialPaidArgs(const QString& debtId)
{
    JsonObject args;
    args["debt_id"] = jsonString(debtId);
    return args;
}

JsonObject payRemainingArgs(qint64 expectedFull)
{
    JsonObject args;
    args["expected_full"] = expectedFull;
    return args;
}

JsonObject partialPaymentArgs(qint64 amountFull, const QString& waPhone, const QString& waMessage)
{
    JsonObject args;
    args["amount_full"] = amountFull;
    // Phone and message are stored together or not at all, since a message without a number, or a
    // number without a message, gives nothing to send.
    if (!waPhone.isEmpty() && !waMessage.isEmpty()) {
        args["wa_phone"] = jsonString(waPhone);
        args["wa_message"] = jsonString(waMessage);
    }
    return args;
}

JsonObject addSpecialDebtArgs(qint64 amountFull, const QString& note, const QString& displayName, const QString& phone)
{
    // These keys are written even when their text is empty, unlike the optional ones above.
    JsonObject args;
    args["amount_full"] = amountFull;
    args["note"] = jsonString(note);
    args["display_name"] = jsonString(displayName);
    args["phone_number"] = jsonString(phone);
    return args;
}

PendingOperation newDebtOperation(QLatin1StringView kind, const QString& opId, const QString& routerId,
    const QString& username, const QString& label, JsonObject args)
{
    PendingOperation op;
    op.opId = opId;
    op.kind = QString(kind);
    op.routerId = routerId;
    op.username = username;
    op.label = label;
    op.args = std::move(args);
    // The creation time is taken here, when the operation is built, and not when it is sent.
    op.createdAt = nowMs();
    op.attempts = 0;
    // Each replay function above sends the operation's own opId. A new kind built here is marked
    // replaySafe as well, so its replay has to pass the id on too.
    op.replaySafe = true;
    return op;
}

void registerDebtOutboxKinds(SessionRegistry& registry)
{
    using Tone = OutboxKind::Tone;
    // An operation finds its replay function through this kind text, so newDebtOperation must be
    // given the same debtops constant. A kind added to the args and replay functions also needs
    // its entry here.
    registry.addOutboxKind(
        {QString(debtops::markMonthPaid), replayMonthPaid, "op_kind_month", debtglyphs::eventAvailable, Tone::success});
    registry.addOutboxKind({QString(debtops::markSpecialPaid), replaySpecialPaid, "op_kind_special_paid",
        debtglyphs::checkCircle, Tone::success});
    registry.addOutboxKind({QString(debtops::payRemaining), replayPayRemaining, "op_kind_pay_remaining",
        debtglyphs::payments, Tone::success});
    registry.addOutboxKind({QString(debtops::applyPartialPayment), replayPartialPayment, "op_kind_partial",
        debtglyphs::savings, Tone::accent});
    registry.addOutboxKind({QString(debtops::addSpecialDebt), replayAddSpecialDebt, "op_kind_add_special",
        debtglyphs::requestQuote, Tone::amber});
    // Another account may share a router but not the right to see these debts.
    registry.addSignOutKeys({QString(storekeys::debtsCache)});
}

} // namespace orvex
