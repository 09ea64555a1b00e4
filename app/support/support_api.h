#pragma once

#include "app/net/area_api.h"
#include "app/support/support_records.h"

namespace orvex {

// The support tickets' endpoints. The staff's operations (a state, a deletion, a reply that closes)
// are sent only from the staff's view; the backend decides who may do what.
class SupportApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<SupportTicketList>> tickets() const;
    QCoro::Task<ApiResult<SupportTicketThread>> ticketDetails(const QString& ticketId) const;
    // `typing` travels as "1" only while set; otherwise the ticket id goes alone.
    QCoro::Task<ApiResult<SupportPollResult>> poll(const QString& ticketId, bool typing) const;
    QCoro::Task<ApiResult<bool>> createTicket(
        const QString& category, const QString& subject, const QString& body) const;
    // An empty body is left out (only a close sends none); "close" goes only when set.
    QCoro::Task<ApiResult<SupportReplyOutcome>> reply(const QString& ticketId, const QString& body, bool close) const;
    QCoro::Task<ApiResult<bool>> setTicketStatus(const QString& ticketId, const QString& status) const;
    QCoro::Task<ApiResult<bool>> deleteTicket(const QString& ticketId) const;
};

} // namespace orvex
