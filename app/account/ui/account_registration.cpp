/*
 * Registers the account area with the AreaRegistry: first a page factory for each route, then two
 * menu entries that open notification pages. The factories and the entries' functions run later,
 * when a page or a menu is needed, so nothing here depends on the current theme, language or user.
 * An entry opens its page by route name, so that name must match the one its page was added under.
 */
#include "app/account/ui/account_registration.h"

#include "app/account/ui/account_routes.h"
#include "app/account/ui/backup_email_prompt.h"
#include "app/account/ui/profile_page.h"
#include "app/account/ui/register_page.h"
#include "app/account/ui/settings_page.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Makes a factory that keeps copies of the extra arguments and takes the application state from
// the scope passed in at each call. For SettingsPage the extra argument is the kind, which lets
// one class serve four routes.
template <typename Page, typename... Args> PageTable::Factory pageOf(Args... args)
{
    return [args...](ProviderScope& scope) -> QWidget* { return new Page(scope.read(appStateProvider), args...); };
}

} // namespace

void registerAccount(AreaRegistry& registry)
{
    registry.addPage(QString(account_routes::registration), pageOf<RegisterPage>());
    registry.addPage(QString(account_routes::firstSetup), pageOf<SetupPage>());
    // Route names come from two places: account_routes holds those that this area also opens
    // itself, routes those that other areas open.
    registry.addPage(QString(routes::profile), pageOf<ProfilePage>());
    registry.addPage(QString(routes::appSettings), pageOf<SettingsPage>(SettingsPageKind::appSettings));
    registry.addPage(QString(account_routes::notifications), pageOf<SettingsPage>(SettingsPageKind::ownNotifications));
    registry.addPage(QString(account_routes::earthlinkNotifications),
        pageOf<SettingsPage>(SettingsPageKind::earthlinkNotifications));
    registry.addPage(
        QString(account_routes::sas4Notifications), pageOf<SettingsPage>(SettingsPageKind::sas4Notifications));
    registry.addPage(QString(routes::backupEmailPrompt), pageOf<BackupEmailPromptHost>());
    // The EarthLink menu's notifications: the settings of the EarthLink reminders.
    registry.addMenuEntry({.system = u"earthlink"_s,
        .key = u"notifications"_s,
        .icon = Icon::notifications,
        .color = [] { return appColors().amber; },
        .label = [](const QString& language) { return pickByLanguage(language, u"الإشعارات"_s, u"Notifications"_s); },
        .position = 90,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open =
            [](ProviderScope&) {
                // The two texts are the Arabic and the English title handed over with the route;
                // they repeat the entry's label and should change together with it.
                pushPageOrPlaceholder(account_routes::earthlinkNotifications, u"الإشعارات"_s, u"Notifications"_s);
            }});
    // This entry belongs to the application's own system. Its key is app_settings, but it opens
    // the account_routes::notifications page, which is built with
    // SettingsPageKind::ownNotifications; the page for routes::appSettings is not reached from
    // here.
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"app_settings"_s,
        .icon = Icon::notifications,
        .color = [] { return appColors().amber; },
        .label = [](const QString& language) { return pickByLanguage(language, u"الإشعارات"_s, u"Notifications"_s); },
        .position = 50,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open =
            [](ProviderScope&) {
                pushPageOrPlaceholder(account_routes::notifications, u"الإشعارات"_s, u"Notifications"_s);
            }});
}

} // namespace orvex
