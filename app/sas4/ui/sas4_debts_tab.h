#pragma once

class QWidget;

namespace orvex {

class ProviderScope;

// The page of the SAS4 shell's debts tab: the debts screen, inside whatever keeps the SAS4 page's
// debts in step with the panel. This is the one place that wraps it.
QWidget* buildSas4DebtsTab(ProviderScope& scope);

} // namespace orvex
