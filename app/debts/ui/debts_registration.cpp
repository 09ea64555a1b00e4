/*
 * Announces the debts area to the registry: its tab with a badge, the page factories, a menu entry
 * for the operations log and two services offered by interface. The pages and the badge's number
 * are handed over as callbacks, so none of them is worked out while this runs. The number and the
 * signal to read it again are registered apart, and both rest on the debtors count in the debts
 * notifier's summary.
 */
#include "app/debts/ui/debts_registration.h"

#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/collectors_manager_page.h"
#include "app/debts/ui/debt_prices_page.h"
#include "app/debts/ui/debtors_map_people.h"
#include "app/debts/ui/debts_log_page.h"
#include "app/debts/ui/debts_routes.h"
#include "app/debts/ui/debts_screen.h"
#include "app/debts/ui/inventory_screen.h"
#include "app/debts/ui/my_collections_page.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/debts/ui/reports_section.h"
#include "app/kit/area_registry.h"
#include "app/kit/idle_warm_up.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/ui/payment_hand_over.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The subscriber screens ask about the first month of an activation or a new subscriber here.
class DebtsPaymentQuestion final : public ProposedPaymentQuestion
{
public:
    // The coroutine's frame owns the draft until it is moved into the dialog. The object itself
    // holds no state, so the answer travels through the frame alone; an empty outcome comes back
    // as no toast.
    QCoro::Task<std::optional<PaymentAnswerToast>> ask(
        QWidget* context, AppController* controller, DebtDraft draft) override
    {
        auto shown = showPaymentConfirmDialog(context, controller, std::move(draft));
        const std::optional<PaymentConfirmationOutcome> outcome = co_await shown;
        if (!outcome)
            co_return std::nullopt;
        co_return PaymentAnswerToast{outcome->text, outcome->kind};
    }
};

} // namespace

void registerDebts(AreaRegistry& registry)
{
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::debtsTab),
        .icon = Icon::accountBalanceWallet,
        .labelKey = "debts",
        .placeholderArabic = u"الديون"_s,
        .placeholderEnglish = u"Debts"_s,
        .position = 2,
        .shown = {},
        // The debtors count on the tab's badge.
        .badge =
            [](ProviderScope& scope) {
                // Clamped while still 64 bits wide, so the cast to int cannot overflow: a count of
                // -1 gives 0, 250 stays 250 and 3000000000 gives 100000.
                return int(std::clamp<qint64>(
                    debtsOf(scope.read(appStateProvider).registry()).state().summary.debtorsCount, 0, 100000));
            },
        .appBar = std::nullopt,
        .warmUp = [] { return fontWarmUpSlices(debtsFirstFrameFonts()); }});
    // The badge callback gives a number but does not tell when it went stale; this watch does. A
    // change that moves the total but leaves 12 debtors at 12 asks for no refresh. The connection
    // hangs on `context`, so it ends with that object, and the scope is read while connecting, not
    // kept in the slot.
    registry.addTabWatch(
        QString(kOwnSystem), [](QObject* context, ProviderScope& scope, std::function<void()> refresh) {
            QObject::connect(&debtsOf(scope.read(appStateProvider).registry()), &DebtsNotifier::changed, context,
                [refresh = std::move(refresh)](const DebtsState& before, const DebtsState& now) {
                    if (before.summary.debtorsCount != now.summary.debtorsCount)
                        refresh();
                });
        });
    // The same route as the tab above: the two must stay equal for the tab to find its page. No
    // parent is passed to the new page, so whoever calls the factory has to take ownership of it.
    registry.addPage(QString(routes::debtsTab),
        [](ProviderScope& scope) -> QWidget* { return new DebtsScreen(&scope.read(appStateProvider)); });
    registry.addPage(QString(debts_routes::debtsLog),
        [](ProviderScope& scope) -> QWidget* { return new DebtsLogPage(&scope.read(appStateProvider)); });
    registry.addPage(QString(debts_routes::monthlyInventory),
        [](ProviderScope& scope) -> QWidget* { return new MonthlyInventoryScreen(&scope.read(appStateProvider)); });
    // The agent tools' operations log shares the debts log's records, rows and sheets.
    registry.addPage(QString(debts_routes::operationsLog),
        [](ProviderScope& scope) -> QWidget* { return new OperationsLogPage(&scope.read(appStateProvider)); });
    registry.addPage(QString(debts_routes::debtPrices),
        [](ProviderScope& scope) -> QWidget* { return new DebtPricesPage(&scope.read(appStateProvider)); });
    registry.addPage(QString(routes::collectorsManager),
        [](ProviderScope& scope) -> QWidget* { return new CollectorsManagerScreen(&scope.read(appStateProvider)); });
    registry.addPage(QString(debts_routes::myCollections),
        [](ProviderScope& scope) -> QWidget* { return new MyCollectionsScreen(&scope.read(appStateProvider)); });
    registry.addPage(QString(debts_routes::reports),
        [](ProviderScope& scope) -> QWidget* { return new DebtReportsScreen(&scope.read(appStateProvider)); });
    // A viewer who is no collector sees the entry whatever `mayViewLogs` says; a collector needs
    // that permission.
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"operations_log"_s,
        .icon = Icon::history,
        .color = [] { return QColor(0x0E, 0xA5, 0xE9); },
        .label = [](const QString& language) { return appText(language, "operations_log_title"); },
        .position = 40,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector || audience.mayViewLogs; },
        .open =
            [](ProviderScope&) {
                // Both titles are passed, whatever the current language, while the entry's label
                // follows the language it is asked for.
                pushPageOrPlaceholder(debts_routes::operationsLog, appText(u"ar", "operations_log_title"),
                    appText(u"en", "operations_log_title"));
            }});
    // Unlike the pages, the two services are built right here and shared. They are registered
    // under their interfaces, so those who ask for them need not know the debts classes.
    registry.provide<ProposedPaymentQuestion>(std::make_shared<DebtsPaymentQuestion>());
    // The debtors map of the maps area (an area before this one) reads its people here.
    registry.provide<LocatedPeople>(std::make_shared<DebtorsMapPeople>());
}

} // namespace orvex
