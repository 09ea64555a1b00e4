#pragma once

#include "app/base/json.h"
#include "app/net/pending_operation.h"

#include <QLatin1StringView>
#include <QString>

namespace orvex {

class SessionRegistry;

// The debt operations that wait in the outbox while the backend cannot be reached. Their kind
// names are stored with them, so they never change.
namespace debtops {
inline constexpr QLatin1StringView markMonthPaid("markMonthPaid");
inline constexpr QLatin1StringView markSpecialPaid("markSpecialPaid");
inline constexpr QLatin1StringView payRemaining("payRemaining");
inline constexpr QLatin1StringView applyPartialPayment("applyPartialPayment");
inline constexpr QLatin1StringView addSpecialDebt("addSpecialDebt");
} // namespace debtops

// The glyphs the queue shows for them: members of the kit's `Icon` (the debts screens check that
// they stay equal).
namespace debtglyphs {
inline constexpr char16_t eventAvailable = 0xe614;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t payments = 0xef63;
inline constexpr char16_t savings = 0xe2eb;
inline constexpr char16_t requestQuote = 0xf1b6;
} // namespace debtglyphs

// What each operation carries to be sent again.
JsonObject monthPaidArgs(const QString& monthKey, const QString& rowUsername);
JsonObject specialPaidArgs(const QString& debtId);
JsonObject payRemainingArgs(qint64 expectedFull);
// The receipt goes with the payment only when both its phone and message are set.
JsonObject partialPaymentArgs(qint64 amountFull, const QString& waPhone, const QString& waMessage);
JsonObject addSpecialDebtArgs(qint64 amountFull, const QString& note, const QString& displayName, const QString& phone);

// A debt operation to queue under `opId`: safe to replay, not tried yet, created now.
PendingOperation newDebtOperation(QLatin1StringView kind, const QString& opId, const QString& routerId,
    const QString& username, const QString& label, JsonObject args);

// Hands the session the queued debt operations: how each is sent again and shown in the queue.
void registerDebtOutboxKinds(SessionRegistry& registry);

} // namespace orvex
