/*
 * Builds the requests of the payment endpoints and gives each reply its type. Calls whose reply
 * carries data go through runRequest with a parser, the others through runCommand. Methods that
 * concern a router use its id twice, to build the request and in forRouter; the POST ones among
 * them start from debtorForm and add the fields their endpoint needs.
 */
#include "app/debts/payments_api.h"

#include "app/base/json_read.h"
#include "app/debts/debts_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<PartialPaymentLog>> PaymentsApi::fetchPartialLog(
    const QString& routerId, const QString& username) const
{
    return runRequest<PartialPaymentLog>(call(forRouter(ApiRequest::get(u"orvex-api/debts/partial_log.php"_s,
                                                            {{u"router_id"_s, routerId}, {u"username"_s, username}}),
                                             routerId)),
        &PartialPaymentLog::fromJson);
}

QCoro::Task<CommandResult> PaymentsApi::cancelPartial(const QString& routerId, const QString& username) const
{
    return runCommand(call(forRouter(
        ApiRequest::postForm(u"orvex-api/debts/cancel_partial.php"_s, debtorForm(routerId, username)), routerId)));
}

QCoro::Task<CommandResult> PaymentsApi::cancelSinglePartial(
    const QString& routerId, const QString& username, const QString& logId) const
{
    // The same debtor form as in cancelPartial; the added log_id narrows the cancel to one
    // payment.
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"log_id"_s, logId);
    return runCommand(call(
        forRouter(ApiRequest::postForm(u"orvex-api/debts/cancel_single_partial.php"_s, std::move(form)), routerId)));
}

QCoro::Task<ApiResult<QList<DebtSubscriber>>> PaymentsApi::debtSubscribers(
    const QString& routerId, const QString& query) const
{
    QList<std::pair<QString, QString>> params{{u"router_id"_s, routerId}};
    if (!query.isEmpty())
        params.append({u"q"_s, query});
    return runRequest<QList<DebtSubscriber>>(
        call(forRouter(ApiRequest::get(u"orvex-api/debts/subscribers.php"_s, params), routerId)),
        [](const JsonObject& data) {
            // A reply without a subscribers array gives an empty list, not an error, and items
            // that are not objects are skipped, so one bad item does not lose the rest.
            QList<DebtSubscriber> list;
            const JsonValue* subscribers = member(data, "subscribers");
            if (subscribers && subscribers->is_array())
                for (const JsonValue& v : subscribers->get_array())
                    if (v.is_object())
                        list.append(DebtSubscriber::fromJson(v.get_object()));
            return list;
        });
}

QCoro::Task<CommandResult> PaymentsApi::markPayment(
    bool isPaid, const QString& monthKey, const QString& routerId, const QString& username) const
{
    MultipartForm form = debtorForm(routerId, username);
    form.addField(u"month_key"_s, monthKey);
    // The form field is text, so the flag goes as the word true or false.
    form.addField(u"is_paid"_s, isPaid ? u"true"_s : u"false"_s);
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/reseller/mark_payment.php"_s, std::move(form)), routerId)));
}

QCoro::Task<ApiResult<bool>> PaymentsApi::sendWhatsAppMessage(const QString& phone, const QString& message) const
{
    MultipartForm form;
    form.addField(u"phone"_s, phone);
    form.addField(u"message"_s, message);
    // No router takes part here, so the request does not pass through forRouter. The bool tells
    // only whether data.later is true, not whether the request succeeded.
    return runRequest<bool>(call(ApiRequest::postForm(u"orvex-api/whatsapp/send_message.php"_s, std::move(form))),
        [](const JsonObject& data) { return isJsonTrue(member(data, "later")); });
}

} // namespace orvex
