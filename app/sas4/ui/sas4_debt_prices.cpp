/*
 * Builds the settings with which the shared plan prices page serves SAS4: pairs of Arabic and
 * English texts, and callbacks that give a plan its dot colour, read a typed price and write out
 * an amount.
 */
#include "app/sas4/ui/sas4_debt_prices.h"

#include "app/sas4/s4_money.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace orvex {

PlanPricesLook sas4PlanPricesLook()
{
    PlanPricesLook look;
    look.objectName = u"s4PlanPricesPage"_s;
    look.companyPrice = {u"سعر الشركة"_s, u"Company's price"_s};
    look.companyUserPrice = {u"سعر الشركة للمشترك"_s, u"Company's end-user price"_s};
    look.explanation = {
        u"سعر كل باقة في الديون، مأخوذ من سعر المشترك الذي حدّدته الشركة في اللوحة ويتحدّث معه. يمكنك تغييره هنا للديون فقط (لا تتغير اللوحة)، والتغيير يشمل ديون هذا الشهر والشهر الماضي. السعر المكتوب عند التفعيل في اللوحة يُحسب لذلك التفعيل ما لم يُحدَّد سعر هنا."_s,
        u"Each plan's price in the debts, taken from the end-user price the company set in the panel and kept in step with it. You can change it here for the debts only (the panel is not changed); the change applies to this month's and last month's debts. A price typed at activation in the panel counts for that activation unless a price is set here."_s};
    look.empty = {u"لا توجد باقات بعد. افتح تبويب الديون مرة لتصل أسعار اللوحة."_s,
        u"No plans yet. Open the debts tab once so the panel prices arrive."_s};
    look.grouped = false;
    // The colour follows from the plan's name alone, so a plan keeps its dot wherever it stands in
    // the list. fromRgb ignores the alpha part, which makes the dot opaque.
    look.dot = [](const QString& plan) { return QColor::fromRgb(planColor(plan)); };
    // The callbacks capture nothing, so the returned look can be copied and kept after this
    // function has ended.
    look.typedPrice = [](const QString& typed) { return typedSas4Price(typed); };
    look.amount = [](const QString& lang, qint64 amount) { return formatSas4Money(amount, lang); };
    return look;
}

} // namespace orvex
