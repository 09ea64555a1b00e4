// Gallery pages of the store-review demo's sample world as the EarthLink side's screens show it:
// the debts tab over the demo's debts answer, a sector's connected clients, and a device's history
// and EarthLink's debt prices answered by the demo's own hook.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debts_screen.h"
#include "app/demo/demo_backend.h"
#include "app/demo/demo_devices.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_world.h"
#include "app/devices/device_records.h"
#include "app/devices/ui/connected_clients_dialog.h"
#include "app/devices/ui/device_history_sheet.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The world and the answers built in this code take this fixed time, so dates and ages do not
// shift with the day of the run.
const QDateTime kDemoNow(QDate(2026, 12, 10), QTime(12, 0));

// Built on the first call and then shared by reference, so a change made through one page would be
// seen by the others in the same run.
DemoEarthlinkState& demoWorld()
{
    static std::unique_ptr<DemoEarthlinkState> world = DemoEarthlinkState::build(kDemoNow);
    return *world;
}

// Puts a hand-made request to the demo's own answering function. The result serves as the whole
// reply body, with no envelope added around it.
QByteArray demoDebtsReply()
{
    DemoRequest request;
    request.path = u"orvex-api/debts/list.php"_s;
    request.query = {{u"router_id"_s, u"7"_s}};
    return writeJson(answerDemoBackend(request, demoWorld(), kDemoNow));
}

// Shows the ordinary debts screen over the demo's answer; the demo's hook takes no part, since
// galleryController's fake backend does the replying.
QWidget* demoDebtsPage()
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    SessionUser user;
    user.id = u"g6"_s;
    user.username = u"storereview"_s;
    user.role = u"admin"_s;
    AppController* controller = galleryController(
        root, freshGalleryStore(), user,
        [](FakeBackend& backend) {
            // The demo's answer is worked out once, while the backend is being prepared, and
            // repeated requests then get the same bytes.
            backend.setDefault(
                u"orvex-api/debts/list.php"_s, FakeReply::raw(200, demoDebtsReply(), "application/json"));
            backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        },
        onGalleryTower);
    detach(debtsOf(controller->registry()).refreshDebts(true));
    column->addWidget(new DebtsScreen(controller));
    return root;
}

// A client whose every EarthLink-marked request the demo answers: nothing leaves the machine.
std::shared_ptr<BackendClient> demoClient()
{
    // The static makes one client on the first call, and later calls share it along with its
    // context and hook.
    static std::shared_ptr<BackendClient> client = [] {
        auto context = std::make_shared<ClientContext>();
        context->systemName = u"earthlink"_s;
        // The demo flag and the hook are both set before configure receives the context, so the
        // client has them from its first request.
        context->demoMode = true;
        context->demoHook = std::make_shared<BackendDemoHook>();
        return BackendClient::configure(
            u"http://127.0.0.1:9/"_s, [] { return u"demo"_s; }, nullptr, context);
    }();
    return client;
}

const DemoDevice& firstSector()
{
    // The list must not be empty, as first() needs an element; the clients and history pages both
    // depend on it.
    return demoWorld().devices.first();
}

QWidget* demoClientsPage()
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    const DemoDevice& d = firstSector();
    // The status is computed up front for the fixed time and copied into the lambda below,
    // together with the name and id, so the delayed call holds no reference to the device.
    const DeviceStatus status = DeviceStatus::fromJson(demoDeviceStatus(demoWorld(), d, kDemoNow, true));
    // The dialog opens from the event loop once root has been returned, and not at all if root is
    // gone by then.
    QTimer::singleShot(0, root,
        [root, status, name = d.name, id = d.id] { detach(showConnectedClientsDialog(root, name, id, status, {})); });
    return root;
}

// The sheet receives a function that yields the client, not the client itself, so demoClient first
// runs when the sheet asks for it.
QWidget* demoHistoryPage()
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    MonitoredDevice device = MonitoredDevice::fromJson(demoDeviceRecord(firstSector()));
    QTimer::singleShot(
        0, root, [root, device] { detach(showDeviceHistorySheet(root, device, [] { return demoClient(); })); });
    return root;
}

QWidget* demoPlanPricesPage()
{
    // The two debt callbacks are left empty, so this page has no debts list to keep in step.
    // Designated initialisers must keep the order in which the fields are declared.
    return new ElPlanPricesPage({.client = [] { return demoClient(); },
        .routerId = [] { return u"el-g6"_s; },
        .debtsSync = {},
        .refreshDebts = {}});
}

// Shot once the demo's answer, which comes after its simulated delay, is on screen.
const GalleryRegistrar planPrices{{u"demo-plan-prices"_s, [] { return demoPlanPricesPage(); }, {480, 900},
    [](QWidget* root) {
        // The page is itself the root widget here, so a cast finds it where findChild, which
        // searches only below root, would not.
        auto* page = qobject_cast<ElPlanPricesPage*>(root);
        return page && page->state()->plans().has_value();
    }}};
const GalleryRegistrar debts{{u"demo-debts"_s, [] { return demoDebtsPage(); }, {480, 900}}};
const GalleryRegistrar clients{{u"demo-sector-clients"_s, [] { return demoClientsPage(); }, {480, 900}}};
const GalleryRegistrar history{{u"demo-device-history"_s, [] { return demoHistoryPage(); }, {480, 900},
    [](QWidget* root) {
        // A failed load counts as finished too, so the page does not wait on for a history that
        // will not come.
        auto* sheet = root->findChild<DeviceHistorySheet*>();
        return sheet && (sheet->history() || sheet->failed());
    }}};

} // namespace
