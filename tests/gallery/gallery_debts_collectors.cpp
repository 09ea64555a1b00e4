// Gallery pages of the collectors: the manager's three tabs, the collector editor, the collector's
// own requests with a running cancel countdown, and the debts options sheet.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/collector_editor.h"
#include "app/debts/ui/collectors_manager_page.h"
#include "app/debts/ui/debts_options_sheet.h"
#include "app/debts/ui/my_collections_page.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/settings.h"
#include "app/session/startup_state.h"
#include "sample_backend/sample_backend.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/shell_areas.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// The sample backend's world, as run.sh shows it; the collector's newest request gets a cancel
// window of a quarter of an hour on the server's clock.
AppController* sampleController(QWidget* owner, const QString& username)
{
    sample::SampleBackend::Options options;
    // The server is a child of owner, so it lives as long as the page that talks to it.
    auto* server = new sample::SampleBackend(options, owner);
    // A start that yields 0 is taken as failure and ends in a null controller; pageWith tests for
    // this and leaves its page empty.
    if (server->start() == 0)
        return nullptr;
    // The base URL is read after the server has started, and the override comes before the
    // controller is made, because the controller is not given an address itself.
    DeploymentSettings deployment;
    deployment.backendBaseUrl = server->baseUrl();
    overrideDeploymentSettingsForTests(deployment);
    // The username has to be one of the sample world's users, since the record found here supplies
    // the id, role, token and permissions below. It points into the server's own data and is not a
    // copy.
    const sample::User* who = nullptr;
    for (const sample::User& u : server->world().users())
        if (u.username == username)
            who = &u;
    // Looping by reference changes the request inside the server's world. The break limits this to
    // the first pending request of collector 2 in list order.
    for (sample::Collection& c : server->world().collections())
        if (c.collectorId == 2 && c.status == u"pending") {
            // The window is 14 x 60 + 47 = 887 seconds from the server's own time, so a server
            // clock of 12:00:00 gives 12:14:47.
            c.cancelUntil = server->world().now().addSecs(14 * 60 + 47).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            break;
        }
    SessionUser user;
    user.id = QString::number(who->id);
    user.username = who->username;
    user.displayName = who->displayName;
    user.role = who->role;
    user.lang = languageCodeOf();
    // The granted flag is copied as it is, so a refused permission stays in the map as false.
    for (const sample::Permission& p : who->permissions)
        user.permissions.insert(p.key, p.granted);
    // The controller starts from this prepared state, so no sign-in step is needed: the token
    // comes from the same record as the user and is one the sample server holds.
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = who->token;
    startup->settings.routerId = u"1"_s;
    startup->settings.language = languageCodeOf();
    startup->user = user;
    AppController::Options controllerOptions;
    // The probe answers true at once without checking anything, so its result does not depend on
    // the machine's network.
    controllerOptions.probe = []() -> QCoro::Task<bool> { co_return true; };
    return new AppController(freshGalleryStore(), startup, test::shellAreas(), controllerOptions, owner);
}

// Builds the shared frame and calls make only when there is a controller. The controller belongs
// to root, and the layout puts the made widget under root too, so deleting root removes both.
QWidget* pageWith(const QString& username, const std::function<QWidget*(AppController*)>& make)
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    if (AppController* controller = sampleController(root, username))
        column->addWidget(make(controller));
    return root;
}

// The number goes straight to setTab; the registrars below use 0 for pending, 1 for people and 2
// for history.
QWidget* managerTab(int tab)
{
    return pageWith(u"manager"_s, [tab](AppController* controller) {
        auto* screen = new CollectorsManagerScreen(controller);
        screen->setTab(tab);
        return screen;
    });
}

const GalleryRegistrar pendingTab{{u"collectors-manager-pending"_s, [] { return managerTab(0); }, {480, 900}}};
const GalleryRegistrar peopleTab{{u"collectors-manager-people"_s, [] { return managerTab(1); }, {480, 900}}};
const GalleryRegistrar historyTab{{u"collectors-manager-history"_s, [] { return managerTab(2); }, {480, 1000}}};

// The edited collector is filled in by hand and not read from the server, so a change to the
// sample world does not reach these fields.
const GalleryRegistrar editor{{u"collector-editor"_s,
    [] {
        return pageWith(u"manager"_s, [](AppController* controller) {
            Collector c;
            c.id = u"2"_s;
            c.username = u"collector"_s;
            c.displayName = u"حيدر كريم"_s;
            c.phone = u"07809876543"_s;
            // The keys are plain ASCII, which fromLatin1 converts unchanged. Permissions not
            // listed here have no entry in the map.
            for (const char* key : {"pay_items", "pay_partial", "send_messages", "edit_location"})
                c.permissions.insert(QString::fromLatin1(key), true);
            return new CollectorEditorScreen(controller, c);
        });
    },
    {480, 1500}}};

// Signed in as the collector, whose first pending request has the cancel window set in
// sampleController.
const GalleryRegistrar mine{{u"my-collections"_s,
    [] { return pageWith(u"collector"_s, [](AppController* c) { return new MyCollectionsScreen(c); }); }, {480, 1000}}};

// The argument named role is passed on as a username, so it works only for values that are also
// usernames in the sample world, as "manager" and "collector" are.
QWidget* optionsPage(const QString& role)
{
    QWidget* root = makeScreenRoot(tr2("الديون", "Debts"));
    AppController* controller = sampleController(root, role);
    // The zero timer opens the sheet on a later turn of the event loop, after this function has
    // handed root to its caller. With root as the context object, the call is dropped if root is
    // destroyed first.
    QTimer::singleShot(0, root, [root, controller] { detach(showDebtsOptions(root, controller)); });
    return root;
}

const GalleryRegistrar optionsManager{
    {u"debts-options-manager"_s, [] { return optionsPage(u"manager"_s); }, {480, 900}}};
const GalleryRegistrar optionsCollector{
    {u"debts-options-collector"_s, [] { return optionsPage(u"collector"_s); }, {480, 900}}};

} // namespace
