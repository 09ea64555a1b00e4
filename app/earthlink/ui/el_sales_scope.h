#pragma once

#include "app/earthlink/el_sales_hooks.h"

namespace orvex {

class AppController;
class ProviderScope;

// The sales' hooks over the running program: the EarthLink session of the Orvex session, its
// backend client, user and router id, and the debts' sync and reload.
ElSalesHooks elSalesHooksOf(ProviderScope& scope);
AppController* elControllerOf(ProviderScope& scope);

} // namespace orvex
