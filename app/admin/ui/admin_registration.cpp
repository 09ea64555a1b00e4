/*
 * Plugs the admin area into the app's registry: the announcement strips, the super admin's tab and
 * the pages behind three routes. The pages are made by callbacks that the registry keeps, so
 * registering creates no widget. The tab and the separate super admin route share one screen
 * class, told apart by its last argument.
 */
#include "app/admin/ui/admin_registration.h"

#include "app/admin/ui/announcement_strip.h"
#include "app/admin/ui/announcements_screen.h"
#include "app/admin/ui/super_admin_panel_screen.h"
#include "app/kit/announcement_strips.h"
#include "app/kit/area_registry.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Lets a caller get the banner through the AnnouncementStrips interface, without knowing the admin
// area's widget.
class AdminAnnouncementStrips final : public AnnouncementStrips
{
public:
    QWidget* makeStrip(ProviderScope& scope, const QString& systemKey, int bottomGap) const override
    {
        return new AnnouncementBanner(scope.read(appStateProvider), systemKey, bottomGap);
    }
};

} // namespace

void registerAdmin(AreaRegistry& registry)
{
    registry.provide<AnnouncementStrips>(std::make_shared<AdminAnnouncementStrips>());
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::adminTab),
        .icon = Icon::adminPanelSettings,
        .labelKey = "super_admin_tab",
        .placeholderArabic = u"المدير العام"_s,
        .placeholderEnglish = u"Super admin"_s,
        .position = 3,
        // Only a super admin sees it.
        .shown =
            [](ProviderScope& scope) {
                // Without a user the tab stays hidden, and testing for one first guards the read
                // of the role.
                const AppState& state = scope.read(appStateProvider).state();
                return state.user && state.user->role == u"super_admin";
            },
        .badge = {},
        .appBar = std::nullopt});
    registry.addPage(QString(routes::adminTab), [](ProviderScope& scope) -> QWidget* {
        return new SuperAdminPanelScreen(&scope.read(appStateProvider), true);
    });
    registry.addPage(QString(routes::superAdmin), [](ProviderScope& scope) -> QWidget* {
        return new SuperAdminPanelScreen(&scope.read(appStateProvider), false);
    });
    registry.addPage(QString(routes::announcements),
        [](ProviderScope& scope) -> QWidget* { return new AnnouncementsScreen(&scope.read(appStateProvider)); });
}

} // namespace orvex
