/*
 * Builds the debts tab by looking its route up in the page table.
 */
#include "app/sas4/ui/sas4_debts_tab.h"

#include "app/kit/page_table.h"

#include <QWidget>

namespace orvex {

QWidget* buildSas4DebtsTab(ProviderScope& scope)
{
    return scope.read(pageTableProvider).build(QString(routes::debtsTab), scope);
}

} // namespace orvex
