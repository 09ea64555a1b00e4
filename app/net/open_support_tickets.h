#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// How many support tickets of all managers are open. The staff's panel asks for it for its badge;
// the support area answers from its list and provides this service when it registers. Declared
// here, below both areas.
class OpenSupportTickets
{
public:
    static constexpr const char* kServiceName = "OpenSupportTickets";
    virtual ~OpenSupportTickets() = default;
    // None when the list could not be read.
    virtual QCoro::Task<std::optional<qint64>> openCount(std::shared_ptr<BackendClient> client) const = 0;
};

} // namespace orvex
