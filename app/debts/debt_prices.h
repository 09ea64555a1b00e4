#pragma once

#include "app/base/json.h"
#include "app/net/area_api.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// A plan's debt price: its default and the manager's custom price, in thousands of dinars.
struct DebtPlanPrice
{
    QString profile;
    QString tag;
    qint64 defaultPriceK = 0;
    std::optional<qint64> customPriceK;

    static DebtPlanPrice fromJson(const JsonObject& json);
    QString shownName() const { return profile.isEmpty() ? tag : profile; }
    // The price the plan bills now.
    qint64 currentPriceK() const { return customPriceK.value_or(defaultPriceK); }
    bool operator==(const DebtPlanPrice&) const = default;
};

struct DebtPriceList
{
    QList<DebtPlanPrice> prices;

    static DebtPriceList fromJson(const JsonObject& json);
    bool operator==(const DebtPriceList&) const = default;
};

// The price a field's text stands for: a whole number of thousands of 1 or more, else the default.
qint64 enteredPriceK(const DebtPlanPrice& plan, const std::optional<QString>& fieldText);
// The tags, in list order, whose entered price differs from the price their field started with.
QStringList changedPriceTags(const QList<DebtPlanPrice>& prices, const QHash<QString, QString>& fieldTexts,
    const QHash<QString, qint64>& loaded);
// The body's "prices": every plan with its custom price, or null where the field means the default.
JsonArray priceUpdateList(const QList<DebtPlanPrice>& prices, const QHash<QString, QString>& fieldTexts);
// " (name، name)" for the confirmation, or "" when no names remain.
QString changedPlanNames(const QList<DebtPlanPrice>& prices, const QStringList& tags);

class DebtPricesApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // Both name the same router, so the prices read are the ones a save changes (no router: the
    // account's own prices).
    QCoro::Task<ApiResult<DebtPriceList>> debtPrices(const QString& routerId) const;
    QCoro::Task<CommandResult> updateDebtPrices(const JsonArray& prices, const QString& routerId) const;
};

} // namespace orvex
