/*
 * Keeps one shared set of hooks, created on first use.
 */
#include "app/session/expiry_reminder_hooks.h"

namespace orvex {

ExpiryReminderHooks& expiryReminderHooks()
{
    static ExpiryReminderHooks hooks;
    return hooks;
}

} // namespace orvex
