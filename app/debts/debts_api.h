#pragma once

#include "app/debts/collection_request.h"
#include "app/debts/debts_snapshot.h"
#include "app/net/area_api.h"

#include <optional>

namespace orvex {

// The form of a call about one debtor of a router: "router_id", then "username".
MultipartForm debtorForm(const QString& routerId, const QString& username);

// The debts endpoints of the own system and the panels' debts: the list, the five operations that
// the outbox replays, and the collectors' pending collections.
class DebtsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<DebtsSnapshot>> fetchDebts(const QString& routerId) const;
    QCoro::Task<ApiResult<PendingCollections>> fetchPendingCollections(bool all = false) const;

    QCoro::Task<CommandResult> markMonthPaid(const QString& routerId, const QString& username, const QString& monthKey,
        const QString& rowUsername, const QString& clientOpId) const;
    QCoro::Task<CommandResult> markSpecialPaid(
        const QString& routerId, const QString& username, const QString& debtId, const QString& clientOpId) const;
    QCoro::Task<CommandResult> payRemaining(const QString& routerId, const QString& username, const QString& clientOpId,
        std::optional<qint64> expectedFull) const;
    // Success value: the WhatsApp receipt status ("wa"), empty when absent.
    QCoro::Task<ApiResult<QString>> applyPartialPayment(const QString& routerId, const QString& username,
        qint64 amountFull, const QString& clientOpId, const QString& waPhone, const QString& waMessage) const;
    QCoro::Task<CommandResult> addSpecialDebt(const QString& routerId, const QString& username, qint64 amountFull,
        const QString& note, const QString& displayName, const QString& phoneNumber, const QString& clientOpId) const;

    // Operations that are not queued: sent once, their failure reaches the user at once.
    QCoro::Task<CommandResult> deleteSpecialDebt(
        const QString& routerId, const QString& username, const QString& debtId) const;
    QCoro::Task<CommandResult> undoMonthPaid(
        const QString& routerId, const QString& username, const QString& monthKey, const QString& rowUsername) const;
    QCoro::Task<CommandResult> undoSpecialPaid(
        const QString& routerId, const QString& username, const QString& debtId) const;
    QCoro::Task<CommandResult> editSpecialDebt(const QString& routerId, const QString& username, const QString& debtId,
        qint64 amountFull, const QString& note) const;
    QCoro::Task<CommandResult> toggleDebtorUser(const QString& routerId, const QString& username) const;

    // The SAS4 panel's questions about deleted and moved subscribers (multipart, safe to repeat).
    QCoro::Task<CommandResult> hideRefillKeep(const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> hideRefill(const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> answerTransfer(const QString& routerId, const QString& serial, bool move) const;
};

} // namespace orvex
