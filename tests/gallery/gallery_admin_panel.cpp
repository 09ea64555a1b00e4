// The staff's panel over the sample backend: pushed and as a tab with a filter, a search without a
// match, the quick actions and the deactivation sheet.

#include "app/admin/admin_api.h"
#include "app/admin/managers_activity_state.h"
#include "app/admin/super_admin_panel_state.h"
#include "app/admin/ui/manager_activity_detail.h"
#include "app/admin/ui/manager_collectors_view.h"
#include "app/admin/ui/manager_edit_screen.h"
#include "app/admin/ui/managers_activity_screen.h"
#include "app/admin/ui/super_admin_panel_screen.h"
#include "app/base/texts.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/gallery/gallery.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Shows the staff's panel, the manager form and the activity screen over one sample backend,
// started and signed in to on first use and shared through this client. Builders make a screen
// and, where more than the loaded view is wanted, pair an action with a condition through
// whenSettled: a click, a search text, a sheet or a scroll. The registrars carry predicates that
// take either the screen or a root around it, since pages with sheets are wrapped by hosted.
std::shared_ptr<BackendClient> staffClient()
{
    // Initialised once by the lambda and then reused, so the pages share one server and one
    // sign-in. A failed start or sign-in leaves an empty address or token, not an early return.
    static std::shared_ptr<BackendClient> client = [] {
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        const QString base = sample->start() ? sample->baseUrl() : QString();
        auto signIn
            = SessionApi(BackendClient::configure(base, [] { return QString(); })).signIn(u"staff"_s, u"staff123"_s);
        // Waits in a local event loop, which lets the server in this process answer the sign-in.
        const auto result = QCoro::waitFor(std::move(signIn));
        const QString token = result.isSuccess() ? result.value().token : QString();
        return BackendClient::configure(base, [token] { return token; });
    }();
    return client;
}

// The optional status is the filter the state starts with; without it none is passed. The flag
// tells the screen whether it is a tab (true) or a pushed page (false).
SuperAdminPanelScreen* panel(bool embedded, std::optional<QString> status = std::nullopt)
{
    auto* screen = new SuperAdminPanelScreen(
        new SuperAdminPanelState([] { return staffClient(); }, nullptr, std::move(status)), embedded);
    return screen;
}

// False when no panel is found at all, so a wrongly built page never counts as loaded.
bool loaded(QWidget* w)
{
    auto* screen = qobject_cast<SuperAdminPanelScreen*>(w);
    if (!screen)
        screen = w->findChild<SuperAdminPanelScreen*>();
    return screen && !screen->state().loading();
}

// The screen under an overlay host, for its sheets.
QWidget* hosted(QWidget* screen)
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    OverlayHost::install(root);
    return root;
}

const QSize kWindow{420, 900};

GalleryRegistrar pushed{{u"admin_panel"_s, [] { return panel(false); }, kWindow, loaded}};
// Two filters reach the panel by different ways: the status goes into the state when it is made,
// and the system is chosen by clicking its chip after the load. If there is no chip of that name,
// the status filter stays alone.
GalleryRegistrar tabFiltered{{u"admin_panel_tab_earthlink_inactive"_s,
    [] {
        auto* screen = panel(true, u"inactive"_s);
        whenSettled(
            screen,
            [screen] {
                if (auto* chip = screen->findChild<QAbstractButton*>(u"chip-earthlink"_s))
                    chip->click();
            },
            [screen] { return loaded(screen); });
        return screen;
    },
    kWindow, loaded}};
GalleryRegistrar noMatch{{u"admin_panel_no_match"_s,
    [] {
        auto* screen = panel(false);
        whenSettled(
            screen, [screen] { screen->searchField()->setText(u"zzz"_s); }, [screen] { return loaded(screen); });
        return screen;
    },
    kWindow, loaded}};
// Clicks the real button, so the page goes through the same handler as a user's press; the screen
// is hosted because the actions need an overlay to open in.
GalleryRegistrar quick{{u"admin_panel_quick_actions"_s,
    [] {
        auto* screen = panel(false);
        whenSettled(
            screen,
            [screen] {
                if (auto* b = screen->findChild<QAbstractButton*>(u"quickActions"_s))
                    b->click();
            },
            [screen] { return loaded(screen); });
        return hosted(screen);
    },
    kWindow, loaded}};
GalleryRegistrar deactivate{{u"admin_panel_deactivate_sheet"_s,
    [] {
        auto* screen = panel(false);
        whenSettled(
            screen,
            [screen] {
                // managers() is dereferenced, which is why this waits for the load. If the
                // username is not in the list, no sheet opens and the plain panel is shown.
                for (const ManagerSummary& m : screen->state().managers()->admins)
                    if (m.username == u"basra.fiber")
                        (void)screen->runAction(m, u"deactivate"_s);
            },
            [screen] { return loaded(screen); });
        return hosted(screen);
    },
    kWindow, loaded}};

// A tap on the row of `username` opens his sheet.
QWidget* sheetOf(const QString& username)
{
    // Rows are named by id and not by username, so the manager is looked up first: if the id were
    // 7, the row clicked would be manager-7.
    auto* screen = panel(false);
    whenSettled(
        screen,
        [screen, username] {
            for (const ManagerSummary& m : screen->state().managers()->admins)
                if (m.username == username)
                    if (auto* row = screen->findChild<QAbstractButton*>(u"manager-"_s + m.id))
                        row->click();
        },
        [screen] { return loaded(screen); });
    return hosted(screen);
}

// The form over the sample's managers: adding, and editing the sample manager with his collectors.
QWidget* formOf(const QString& username)
{
    // An empty username skips the request and leaves manager unset, which opens the adding form. A
    // failed request or an unknown username ends the same way, so an adding form on the edit page
    // means the manager was not found.
    std::optional<ManagerSummary> manager;
    if (!username.isEmpty()) {
        const ApiResult<ManagerList> list = QCoro::waitFor(AdminApi(staffClient()).listManagers());
        // Both branches have the list type, so the loop holds a copy or an empty list, and a
        // failed result's value is never read.
        for (const ManagerSummary& m : list.isSuccess() ? list.value().admins : QList<ManagerSummary>())
            if (m.username == username)
                manager = m;
    }
    return hosted(new ManagerEditScreen(manager, [] { return staffClient(); }));
}

// Unlike the panel's predicate, this one is true when there is no collectors view, so a form
// without that section is not waited for in vain.
bool formLoaded(QWidget* w)
{
    auto* view = w->findChild<ManagerCollectorsView*>();
    return !view || !view->card().loading;
}

GalleryRegistrar formAdd{{u"admin_manager_form_add"_s, [] { return formOf(QString()); }, kWindow, formLoaded}};
// Scrolling waits for the collectors to load, because the view's height, and so the place to
// scroll to, can change as they arrive.
GalleryRegistrar formEdit{{u"admin_manager_form_edit"_s,
    [] {
        QWidget* root = formOf(u"manager"_s);
        // Scrolled to the collectors at the bottom.
        whenSettled(
            root,
            [root] {
                if (auto* view = root->findChild<ManagerCollectorsView*>())
                    if (auto* scroll = root->findChild<QScrollArea*>())
                        scroll->ensureWidgetVisible(view);
            },
            [root] { return formLoaded(root); });
        return root;
    },
    kWindow, formLoaded}};
// The activity screen over the sample's report, and one manager's detail over it.
ManagersActivityScreen* activity()
{
    // The client and the language are passed as functions, so they are read when the state asks
    // for them and not while the page is being built.
    return new ManagersActivityScreen(new ManagersActivityState(
        [] { return staffClient(); }, [] { return languageCodeOf(); }, nullptr, std::nullopt));
}

// Needs the report, and also the loaded detail when the widget carries the withDetail property. A
// property that was never set reads as false, so the plain activity page is ready with the report
// alone.
bool activityShown(QWidget* w)
{
    auto* screen = qobject_cast<ManagersActivityScreen*>(w);
    if (!screen)
        screen = w->findChild<ManagersActivityScreen*>();
    if (!screen || !screen->state().report())
        return false;
    // A detail asked for is loaded too.
    auto* detail = w->findChild<ManagerActivityDetail*>();
    return !w->property("withDetail").toBool() || (detail && detail->detail());
}

GalleryRegistrar activityPage{{u"admin_activity"_s, [] { return activity(); }, kWindow, activityShown}};
GalleryRegistrar activityDetail{{u"admin_activity_detail"_s,
    [] {
        auto* screen = activity();
        QWidget* root = hosted(screen);
        // Set before anything loads; otherwise the page would count as ready with the report,
        // before the detail is there.
        root->setProperty("withDetail", true);
        // The condition is the report alone. Using activityShown here would wait for a detail that
        // opens only through this very action.
        whenSettled(
            screen,
            [screen] {
                const QList<ActivityRow>& rows = screen->state().visibleRows();
                // openRow takes a position among the visible rows, so the loop goes by index and
                // finds the member by username.
                for (int i = 0; i < rows.size(); ++i)
                    if (rows.at(i).member.username == u"tikrit.link")
                        screen->openRow(i);
            },
            [screen] { return screen->state().report().has_value(); });
        return root;
    },
    kWindow, activityShown}};
GalleryRegistrar sheetWithApp{{u"admin_manager_sheet"_s, [] { return sheetOf(u"basra.fiber"_s); }, kWindow, loaded}};
GalleryRegistrar sheetWithoutApp{
    {u"admin_manager_sheet_no_app"_s, [] { return sheetOf(u"najaf.wifi"_s); }, kWindow, loaded}};

} // namespace

} // namespace orvex::gallery
