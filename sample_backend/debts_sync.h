#pragma once

// What a panel's debts sync sends ("refills", "subscribers", "prices"), read alike for each
// panel, and the monthly debt a synced refill becomes on the panel's debts router.

#include "sample_backend/sample_request.h"
#include "sample_backend/world.h"

#include <QDateTime>
#include <QHash>

#include <optional>
#include <utility>

namespace orvex::sample {

struct DebtsSyncBody
{
    const json::array* refills = nullptr;
    const json::object* prices = nullptr;
    // The synced subscribers by id (lower case): name and phone.
    QHash<QString, std::pair<QString, QString>> people;
};

// None when one of the three is missing or of another shape.
std::optional<DebtsSyncBody> readDebtsSyncBody(const SampleRequest& request);

struct SyncedRefill
{
    const json::object* row = nullptr;
    QString serial;
    QString username; // trimmed, lower case
    QDateTime recorded;
    QString plan;
};

// None for a row that is no object or lacks its serial, its subscriber or a valid time.
std::optional<SyncedRefill> readSyncedRefill(const json::value& row);

// A string member's text; empty when it is missing or no string.
QString syncedText(const json::object& row, const char* key);

// The refill as a monthly debt of `price` for its subscriber on `routerId`, named from the synced
// subscribers (the refill's own name when he is not among them); the debt's id is `idPrefix` and
// the serial.
void addSyncedDebt(World& world, qint64 routerId, const DebtsSyncBody& body, const SyncedRefill& refill, qint64 price,
    const QString& idPrefix);

} // namespace orvex::sample
