#include "app/data/push_service.h"

namespace orvex {

PushService& PushService::instance()
{
    static PushService* service = new PushService; // lives for the whole run
    return *service;
}

QCoro::Task<std::optional<QString>> PushService::currentToken()
{
    co_return std::nullopt;
}

} // namespace orvex
