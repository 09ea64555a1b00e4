// Gallery pages of the own system's shell: the shell on the dashboard with sample data, on the
// device and debts tabs, the dashboard's states, the view, user type and menu sheets, and the
// pending operations page.

#include "app/admin/ui/admin_registration.h"
#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/devices/ui/devices_registration.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/shell/area_registration.h"
#include "app/shell/own_shell.h"
#include "app/shell/pending_operations_page.h"
#include "app/shell/shell_menu_sheet.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/dashboard_actions.h"
#include "app/subscribers/ui/reseller_tab_page.h"
#include "app/subscribers/ui/subscribers_registration.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/own_frame_tabs.h"
#include "tests/support/shell_areas.h"

#include <QDateTime>
#include <QStackedLayout>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::gallery;

namespace {

ExpiringSubscriber person(const char* ar, const char* en, const QString& username)
{
    ExpiringSubscriber s;
    s.username = username;
    s.displayName = tr2(ar, en);
    return s;
}

ResellerDashboard sampleDashboard()
{
    ResellerDashboard d;
    d.router = {u"1"_s, tr2("برج الكرادة", "Karrada tower"), u"10.20.0.1"_s, u"ether1"_s};
    d.system = {u"3d 4h 12m"_s, u"14%"_s, {}, u"CCR2004-1G-12S+2XS"_s, u"7.14.2"_s};
    d.stats.total = 284;
    d.stats.allExceptExpired = 251;
    d.stats.totalActive = 236;
    d.stats.online = 188;
    d.stats.offline = 63;
    d.stats.expired = 33;
    d.stats.onlineRatio = 0.749;
    d.expiringSoon = {person("علي حسن", "Ali Hassan", u"ali.h"_s), person("زينب كريم", "Zainab Karim", u"zainab"_s),
        person("مصطفى جبار", "Mustafa Jabbar", u"mustafa"_s), person("نور الهدى", "Noor Alhuda", u"noor"_s),
        person("حيدر سالم", "Haider Salem", u"haider"_s), person("سارة", "Sara", u"sara"_s),
        person("عمر", "Omar", u"omar12"_s)};
    d.interfaces = {{u"ether1"_s, u"ether"_s, true, false}};
    return d;
}

struct Session
{
    AppController* controller = nullptr;
    ProviderScope* scope = nullptr;
};

// A controller on router 1 with a dashboard held and two queued operations, and a provider scope
// whose page table builds the subscriber pages over it; both live with `owner`.
Session session(QWidget* owner, bool withDashboard, QString role = u"admin"_s)
{
    auto* backend = new test::FakeBackend(owner);
    backend->setFallback(test::FakeReply::failure(u"offline sample"_s, 503));
    DeploymentSettings deployment;
    deployment.backendBaseUrl = backend->baseUrl();
    overrideDeploymentSettingsForTests(deployment);
    auto store = freshGalleryStore();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    PendingOperation month;
    month.opId = u"a"_s;
    month.kind = u"markMonthPaid"_s;
    month.username = u"ali.h"_s;
    month.label = tr2("علي حسن", "Ali Hassan");
    month.createdAt = now - 3600 * 1000;
    month.attempts = 2;
    month.replaySafe = true;
    PendingOperation special;
    special.opId = u"b"_s;
    special.kind = u"addSpecialDebt"_s;
    special.username = u"zainab"_s;
    special.args["amount_full"] = 25000;
    special.createdAt = now - 600 * 1000;
    store->saveOutbox({month, special});
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = u"tok-a"_s;
    startup->settings.routerId = u"1"_s;
    startup->settings.language = languageCodeOf();
    startup->settings.themeMode = appColors().light ? u"light"_s : u"dark"_s;
    SessionUser user;
    user.id = u"15"_s;
    user.username = u"boss"_s;
    user.displayName = tr2("أحمد", "Ahmed");
    user.role = role;
    user.lang = languageCodeOf();
    startup->user = user;
    if (withDashboard)
        startup->routerCaches.insert(
            QByteArray(SubscribersNotifier::kSessionPartName), SubscribersCaches{sampleDashboard(), {}});
    AppController::Options options;
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    Session s;
    s.controller = new AppController(std::move(store), startup, test::shellAreas(), options, owner);
    auto* holder = new QObject(owner);
    s.scope = new ProviderScope;
    QObject::connect(holder, &QObject::destroyed, [scope = s.scope] { delete scope; });
    s.scope->overrideWithValue(
        appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), s.controller));
    AreaRegistry& registry = s.scope->read(areaRegistryProvider);
    test::registerOwnFrameWithoutDebts(registry);
    return s;
}

QWidget* shellOn(AppTab tab, int width = 430)
{
    auto* root = makeScreenRoot(QString());
    Session s = session(root, true);
    s.controller->setTab(tab);
    auto* shell = new OwnShell(*s.controller, *s.scope, root);
    shell->setGeometry(0, 0, width, 900);
    shell->raise(); // over the stand-in screen: the shell is the whole window
    return root;
}

QWidget* dashboardStates()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    Session s = session(page, false);
    auto* empty = new ResellerTabPage(*s.controller);
    empty->setFixedHeight(300);
    l->addWidget(empty);
    return page;
}

QWidget* sheetOver(QWidget* (*make)())
{
    QWidget* root = makeScreenRoot(tr2("لوحة التحكم", "Dashboard"));
    QTimer::singleShot(0, root, [root, make] {
        auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
        frame->setContent(make());
        [[maybe_unused]] auto shown = showModalBottomSheet(root, frame);
    });
    return root;
}

QWidget* viewSheet()
{
    return sheetOver([]() -> QWidget* { return new ViewOptionsSheet(languageCodeOf()); });
}

QWidget* userTypeSheet()
{
    return sheetOver([]() -> QWidget* { return new UserTypeSheet(languageCodeOf()); });
}

QWidget* menuSheet()
{
    return sheetOver([]() -> QWidget* {
        ProviderScope scope;
        AreaRegistry& registry = scope.read(areaRegistryProvider);
        registerAreas(registry);
        return new ShellMenuSheet(
            languageCodeOf(), registry.menuOf(QString(kOwnSystem), MenuAudience{false, false, 2}), u"v2.4.0 (31)"_s);
    });
}

QWidget* pendingOperations()
{
    auto* root = new QWidget;
    root->resize(430, 700);
    auto* layout = new QStackedLayout(root);
    Session s = session(root, true);
    layout->addWidget(new PendingOperationsScreen(*s.controller));
    return root;
}

const GalleryRegistrar shellReseller{{u"own-shell-dashboard"_s, [] { return shellOn(AppTab::reseller); }, {430, 900}}};
const GalleryRegistrar shellDevices{{u"own-shell-devices"_s, [] { return shellOn(AppTab::devices); }, {430, 900}}};
// The program's own window width and a narrow one: the header's controls leave the title its room.
const GalleryRegistrar shellDevicesWindow{
    {u"own-shell-devices-480"_s, [] { return shellOn(AppTab::devices, 480); }, {480, 900}}};
const GalleryRegistrar shellDevicesNarrow{
    {u"own-shell-devices-360"_s, [] { return shellOn(AppTab::devices, 360); }, {360, 900}}};
const GalleryRegistrar shellDebts{{u"own-shell-debts"_s, [] { return shellOn(AppTab::debts); }, {430, 900}}};
const GalleryRegistrar states{{u"own-shell-dashboard-no-data"_s, dashboardStates, {430, 0}}};
const GalleryRegistrar views{{u"own-shell-view-options"_s, viewSheet, {430, 900}}};
const GalleryRegistrar types{{u"own-shell-user-type"_s, userTypeSheet, {430, 900}}};
const GalleryRegistrar menu{{u"own-shell-menu"_s, menuSheet, {430, 900}}};
const GalleryRegistrar pending{{u"own-shell-pending-operations"_s, pendingOperations, {430, 700}}};

} // namespace
