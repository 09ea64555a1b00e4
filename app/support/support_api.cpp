/*
 * Turns each support operation into one backend request and its answer into a typed result. The
 * methods share one pattern: gather the fields, build a GET or a form POST, pass it through
 * call(), and give runRequest the parser for the data. Nothing is kept between calls, and ids and
 * texts are sent as given, so checks such as a required reply belong to the caller.
 */
#include "app/support/support_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Status changes and deletions go to this one endpoint; the "action" field tells them apart.
const QString kManagePath = u"orvex-api/support/manage.php"_s;

// Parser for operations whose answer holds nothing the caller needs: it ignores the object and
// yields true. The value therefore says nothing by itself; callers look at whether the ApiResult
// is a success.
bool supportDataAccepted(const JsonObject&)
{
    return true;
}

} // namespace

QCoro::Task<ApiResult<SupportTicketList>> SupportApi::tickets() const
{
    return runRequest<SupportTicketList>(
        call(ApiRequest::get(u"orvex-api/support/list.php"_s)), &SupportTicketList::fromJson);
}

QCoro::Task<ApiResult<SupportTicketThread>> SupportApi::ticketDetails(const QString& ticketId) const
{
    return runRequest<SupportTicketThread>(
        call(ApiRequest::get(u"orvex-api/support/details.php"_s, {{u"ticket_id"_s, ticketId}})),
        &SupportTicketThread::fromJson);
}

QCoro::Task<ApiResult<SupportPollResult>> SupportApi::poll(const QString& ticketId, bool typing) const
{
    MultipartForm form;
    form.addField(u"ticket_id"_s, ticketId);
    if (typing)
        form.addField(u"typing"_s, u"1"_s);
    ApiRequest request = ApiRequest::postForm(u"orvex-api/support/poll.php"_s, std::move(form));
    // The next tick asks afresh.
    request.once();
    return runRequest<SupportPollResult>(call(std::move(request)), &SupportPollResult::fromJson);
}

QCoro::Task<ApiResult<bool>> SupportApi::createTicket(
    const QString& category, const QString& subject, const QString& body) const
{
    MultipartForm form;
    form.addField(u"category"_s, category);
    form.addField(u"subject"_s, subject);
    form.addField(u"body"_s, body);
    return runRequest<bool>(
        call(ApiRequest::postForm(u"orvex-api/support/create.php"_s, std::move(form))), &supportDataAccepted);
}

QCoro::Task<ApiResult<SupportReplyOutcome>> SupportApi::reply(
    const QString& ticketId, const QString& body, bool close) const
{
    MultipartForm form;
    form.addField(u"ticket_id"_s, ticketId);
    if (!body.isEmpty())
        form.addField(u"body"_s, body);
    // Text and close can travel in one request, so a staff member's last words and the closing
    // arrive together.
    if (close)
        form.addField(u"close"_s, u"1"_s);
    return runRequest<SupportReplyOutcome>(
        call(ApiRequest::postForm(u"orvex-api/support/reply.php"_s, std::move(form))), &SupportReplyOutcome::fromJson);
}

QCoro::Task<ApiResult<bool>> SupportApi::setTicketStatus(const QString& ticketId, const QString& status) const
{
    MultipartForm form;
    form.addField(u"ticket_id"_s, ticketId);
    form.addField(u"action"_s, u"set_status"_s);
    form.addField(u"status"_s, status);
    return runRequest<bool>(call(ApiRequest::postForm(kManagePath, std::move(form))), &supportDataAccepted);
}

QCoro::Task<ApiResult<bool>> SupportApi::deleteTicket(const QString& ticketId) const
{
    MultipartForm form;
    form.addField(u"ticket_id"_s, ticketId);
    form.addField(u"action"_s, u"delete"_s);
    return runRequest<bool>(call(ApiRequest::postForm(kManagePath, std::move(form))), &supportDataAccepted);
}

} // namespace orvex
