/*
 * Reads the plans' debt prices from JSON, works out what the texts in the price fields mean, and
 * builds the body a save sends. The change check and the save body both read the texts through
 * typedPriceK, so they agree on which entries count as a price. A plan whose tag has no field, or
 * whose text is not a price, counts as its default price and not as its present custom one.
 */
#include "app/debts/debt_prices.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

DebtPlanPrice DebtPlanPrice::fromJson(const JsonObject& json)
{
    DebtPlanPrice p;
    p.profile = textOf(member(json, "profile"));
    p.tag = textOf(member(json, "tag"));
    p.defaultPriceK = truncatedNumberOr(member(json, "default_price_k"));
    // A missing, null or non-numeric custom price leaves customPriceK empty, so currentPriceK()
    // falls back to the default.
    const JsonValue* custom = member(json, "custom_price_k");
    if (custom && custom->is_number())
        p.customPriceK = truncatedNumberOr(custom);
    return p;
}

DebtPriceList DebtPriceList::fromJson(const JsonObject& json)
{
    return {readObjectList<DebtPlanPrice>(&arrayOrEmpty(json, "prices"), &DebtPlanPrice::fromJson)};
}

namespace {
// " 25 " gives 25; an absent field, "-5", "2 5", "0" and digits other than 0 to 9 give nothing.
std::optional<qint64> typedPriceK(const std::optional<QString>& fieldText)
{
    if (!fieldText)
        return std::nullopt;
    const QString trimmed = fieldText->trimmed();
    // Digits only: a sign or blanks inside are not a price.
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Empty text passes the digit loop and is caught here by ok, as is a number too long for 64
    // bits.
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

std::optional<QString> fieldOf(const QHash<QString, QString>& fieldTexts, const QString& tag)
{
    const auto it = fieldTexts.constFind(tag);
    return it == fieldTexts.cend() ? std::nullopt : std::optional<QString>(*it);
}
} // namespace

qint64 enteredPriceK(const DebtPlanPrice& plan, const std::optional<QString>& fieldText)
{
    return typedPriceK(fieldText).value_or(plan.defaultPriceK);
}

QStringList changedPriceTags(
    const QList<DebtPlanPrice>& prices, const QHash<QString, QString>& fieldTexts, const QHash<QString, qint64>& loaded)
{
    QStringList tags;
    for (const DebtPlanPrice& plan : prices) {
        // With default 25 and custom 30, a cleared field means 25 and counts as changed. A tag not
        // in loaded is compared with the plan's current price.
        if (enteredPriceK(plan, fieldOf(fieldTexts, plan.tag)) != loaded.value(plan.tag, plan.currentPriceK()))
            tags.append(plan.tag);
    }
    return tags;
}

JsonArray priceUpdateList(const QList<DebtPlanPrice>& prices, const QHash<QString, QString>& fieldTexts)
{
    JsonArray list;
    for (const DebtPlanPrice& plan : prices) {
        JsonObject o;
        o["tag"] = jsonString(plan.tag);
        const std::optional<qint64> typed = typedPriceK(fieldOf(fieldTexts, plan.tag));
        // A typed price equal to the default is sent as null, not as a custom price: with default
        // 25, "25" gives null and "30" gives 30.
        if (typed && *typed != plan.defaultPriceK)
            o["custom_price_k"] = *typed;
        else
            o["custom_price_k"] = nullptr;
        list.emplace_back(std::move(o));
    }
    return list;
}

QString changedPlanNames(const QList<DebtPlanPrice>& prices, const QStringList& tags)
{
    QStringList names;
    for (const QString& tag : tags) {
        // A tag that no plan has stands for itself; a plan with an empty profile is left out.
        QString name = tag;
        for (const DebtPlanPrice& plan : prices) {
            if (plan.tag == tag) {
                name = plan.profile;
                break;
            }
        }
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? QString() : u" ("_s + names.join(u"، "_s) + u')';
}

QCoro::Task<ApiResult<DebtPriceList>> DebtPricesApi::debtPrices(const QString& routerId) const
{
    QList<std::pair<QString, QString>> query;
    if (!routerId.isEmpty())
        query.append({u"router_id"_s, routerId});
    return runRequest<DebtPriceList>(
        call(ApiRequest::get(u"orvex-api/inventory/price_get.php"_s, query)), &DebtPriceList::fromJson);
}

QCoro::Task<CommandResult> DebtPricesApi::updateDebtPrices(const JsonArray& prices, const QString& routerId) const
{
    JsonObject body;
    body["prices"] = prices;
    if (!routerId.isEmpty())
        body["router_id"] = jsonString(routerId);
    return runCommand(call(ApiRequest::post(u"orvex-api/inventory/price_update.php"_s, std::move(body))));
}

} // namespace orvex
