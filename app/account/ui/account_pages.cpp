/*
 * Fills a PageTable with the account's pages, one factory for each route. A page is built only
 * when its factory runs, and the four settings routes share SettingsPage, told apart by the
 * SettingsPageKind bound to the factory.
 */
#include "app/account/ui/account_pages.h"

#include "app/account/ui/backup_email_prompt.h"
#include "app/account/ui/profile_page.h"
#include "app/account/ui/register_page.h"
#include "app/account/ui/settings_page.h"
#include "app/kit/page_table.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

namespace orvex {

namespace {

// Binds the extra constructor arguments by copy, so the factory can run long after registration
// and more than once. Each run reads the application state from the scope it is given and returns
// a new page without a parent; taking ownership is up to the caller.
template <typename Page, typename... Args> PageTable::Factory pageOf(Args... args)
{
    return [args...](ProviderScope& scope) -> QWidget* { return new Page(scope.read(appStateProvider), args...); };
}

} // namespace

void registerAccountPages(PageTable& table)
{
    table.add(QString(routes::registration), pageOf<RegisterPage>());
    table.add(QString(routes::firstSetup), pageOf<SetupPage>());
    table.add(QString(routes::profile), pageOf<ProfilePage>());
    table.add(QString(routes::appSettings), pageOf<SettingsPage>(SettingsPageKind::appSettings));
    table.add(QString(routes::notifications), pageOf<SettingsPage>(SettingsPageKind::ownNotifications));
    table.add(QString(routes::earthlinkNotifications), pageOf<SettingsPage>(SettingsPageKind::earthlinkNotifications));
    table.add(QString(routes::sas4Notifications), pageOf<SettingsPage>(SettingsPageKind::sas4Notifications));
    table.add(QString(routes::backupEmailPrompt), pageOf<BackupEmailPromptHost>());
}

} // namespace orvex
