/*
 * Builds the HTTP requests of the inventory endpoints and turns their replies into typed results.
 * The methods put a path behind one shared base, pass the request through forRouter with the
 * router id, and send it with call. The two fetches are GET requests with query parameters; the
 * changes and the refresh are POST forms. Replies that carry data go through runRequest with the
 * matching fromJson as parser, the others through runCommand.
 */
#include "app/debts/inventory_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
const QString kBase = u"orvex-api/inventory/"_s;

// Holds the three fields that name one user in one month. It returns the form by value, so a
// caller can add its own field before moving it into the request.
MultipartForm userForm(const QString& routerId, const QString& monthKey, const QString& username)
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"month_key"_s, monthKey);
    form.addField(u"username"_s, username);
    return form;
}
} // namespace

QCoro::Task<ApiResult<ArchiveMonthIndex>> InventoryApi::fetchArchiveMonths(const QString& routerId) const
{
    return runRequest<ArchiveMonthIndex>(
        call(forRouter(ApiRequest::get(kBase + u"archive_list.php"_s, {{u"router_id"_s, routerId}}), routerId)),
        &ArchiveMonthIndex::fromJson);
}

QCoro::Task<ApiResult<ArchiveMonth>> InventoryApi::fetchArchiveMonth(
    const QString& routerId, const QString& monthKey) const
{
    return runRequest<ArchiveMonth>(call(forRouter(ApiRequest::get(kBase + u"archive_get.php"_s,
                                                       {{u"router_id"_s, routerId}, {u"month_key"_s, monthKey}}),
                                        routerId)),
        &ArchiveMonth::fromJson);
}

QCoro::Task<CommandResult> InventoryApi::setInventoryPaid(
    bool isPaid, const QString& monthKey, const QString& routerId, const QString& username) const
{
    MultipartForm form = userForm(routerId, monthKey, username);
    // The flag travels as the text "1" or "0", not as true or false.
    form.addField(u"is_paid"_s, isPaid ? u"1"_s : u"0"_s);
    return runCommand(call(forRouter(ApiRequest::postForm(kBase + u"set_paid.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> InventoryApi::setInventoryUserDiscount(
    qint64 amountFull, const QString& monthKey, const QString& routerId, const QString& username) const
{
    MultipartForm form = userForm(routerId, monthKey, username);
    form.addField(u"amount_full"_s, QString::number(amountFull));
    return runCommand(
        call(forRouter(ApiRequest::postForm(kBase + u"set_user_discount.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> InventoryApi::deleteInventoryUser(
    const QString& monthKey, const QString& routerId, const QString& username) const
{
    // Removal needs no field beyond the three shared ones, so the form is passed on directly.
    return runCommand(call(forRouter(
        ApiRequest::postForm(kBase + u"delete_user.php"_s, userForm(routerId, monthKey, username)), routerId)));
}

QCoro::Task<ApiResult<ArchiveMonth>> InventoryApi::refreshInventory(const QString& routerId) const
{
    // No month key is sent: the backend decides which month it returns, and the caller learns it
    // from the reply's key.
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    return runRequest<ArchiveMonth>(
        call(forRouter(ApiRequest::postForm(kBase + u"refresh.php"_s, std::move(form)), routerId)),
        &ArchiveMonth::fromJson);
}

} // namespace orvex
