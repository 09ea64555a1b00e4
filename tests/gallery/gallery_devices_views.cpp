// Gallery pages of a device's closer views over the sample backend's network: the picture
// diagnostics before and after a test, the connected clients, the switch ports and the history.

#include "app/base/detach.h"
#include "app/devices/device_image_diagnostics.h"
#include "app/devices/devices_api.h"
#include "app/devices/ui/connected_clients_dialog.h"
#include "app/devices/ui/device_history_sheet.h"
#include "app/devices/ui/device_image_diagnostics_dialog.h"
#include "app/devices/ui/switch_ports_sheet.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/gallery/gallery.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// One sample backend for the run, signed in as the manager.
std::shared_ptr<BackendClient> sampleClient()
{
    // The initialiser runs once, on the first call, and every later page gets the same signed-in
    // client. The sample backend is parented to the application, so it keeps serving after this
    // lambda returns. If it can't start, the base stays empty; if the sign-in fails, the token
    // stays empty. A client is returned either way, so a failure shows up in the pages and not
    // here.
    static std::shared_ptr<BackendClient> client = [] {
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        const QString base = sample->start() ? sample->baseUrl() : QString();
        // Signing in needs a client before there is a token, so this first one gets a provider
        // that returns an empty string. It is used for this one call, and the client that is kept
        // is configured below.
        auto signIn = SessionApi(BackendClient::configure(base, [] {
            return QString();
        })).signIn(u"manager"_s, u"manager123"_s);
        // waitFor runs a nested event loop until the task ends, so objects of this thread, the
        // sample backend among them, can go on handling events while this line blocks.
        const auto result = QCoro::waitFor(std::move(signIn));
        const QString token = result.isSuccess() ? result.value().token : QString();
        // The provider holds its own copy of the token, because the local one is gone once the
        // initialiser returns.
        return BackendClient::configure(base, [token] { return token; });
    }();
    return client;
}

// The views take a function that yields a client, not the client itself. Each call of it returns
// the one shared client, and the sign-in happens at the first call if nothing asked earlier.
std::function<std::shared_ptr<BackendClient>()> clients()
{
    return [] { return sampleClient(); };
}

// Blocks until the device's details have arrived. A failed read becomes nullopt, the same value
// the waiting pages pass on purpose, so a page built on a failed read looks as if its first status
// had not come yet.
std::optional<DeviceStatus> detailsOf(const QString& id)
{
    auto reading = DevicesApi(sampleClient()).deviceDetails(id);
    const ApiResult<DeviceStatus> result = QCoro::waitFor(std::move(reading));
    return result.isSuccess() ? std::optional<DeviceStatus>(result.value()) : std::nullopt;
}

MonitoredDevice device(const QString& id, const QString& name, const QString& type, const QString& ip)
{
    MonitoredDevice d;
    d.id = id;
    d.name = name;
    d.type = type;
    d.ipAddress = ip;
    return d;
}

// Builds the screen at once and opens the dialog over it from the event loop, after the caller has
// received the root. With `test` set, the dialog's API test is started too, once the page has
// settled.
QWidget* diagnosticsPage(MonitoredDevice d, bool test)
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    // This blocking read has to come before the timer is set. waitFor runs the event loop, so a
    // zero timer set earlier could fire inside it and open the dialog before the status is known.
    const std::optional<DeviceStatus> status = detailsOf(d.id);
    QTimer::singleShot(0, root, [root, d, status, test] {
        detach(showDeviceImageDiagnostics(root, d, status, clients()));
        if (!test)
            return;
        // The dialog is looked up by its type under the root, because the call that shows it does
        // not hand back the widget. If it isn't there, no test is started.
        whenSettled(root, [root] {
            if (auto* dialog = root->findChild<DeviceImageDiagnostics*>())
                detach(dialog->state().testApi());
        });
    });
    return root;
}

// `status` picks the face: a full status gives the client list, a status without clients the empty
// list, and nullopt the waiting view. The last argument is left empty, so no watch is supplied
// that could bring a status later.
QWidget* clientsPage(std::optional<DeviceStatus> status)
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    QTimer::singleShot(0, root,
        [root, status] { detach(showConnectedClientsDialog(root, u"Sector North 5G"_s, u"11"_s, status, {})); });
    return root;
}

// Hooks that hand the view `status` once, as the tab's first detail read would.
DeviceWatchHooks deliverOnce(std::optional<DeviceStatus> status)
{
    DeviceWatchHooks hooks;
    // The device id is ignored and the watch number is 1 each time, which is enough for a page
    // with a single watcher. The callback waits for the next turn of the event loop, so the view
    // has its watch number before the status arrives. Without a status the callback is never
    // called.
    hooks.watch = [status](const QString&, DeviceWatchHooks::StatusCallback callback) -> quint64 {
        if (status)
            QTimer::singleShot(0, qApp, [callback, status] { callback(*status); });
        return 1;
    };
    return hooks;
}

// The same status goes in twice, as the sheet's starting value and through the hooks. The filter
// is set after the page has settled, because the sheet does not exist until the timer has opened
// it.
QWidget* portsPage(std::optional<DeviceStatus> status, PortFilter filter)
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    QTimer::singleShot(0, root, [root, status, filter] {
        detach(showSwitchPortsSheet(root, u"Core switch"_s, u"21"_s, status, deliverOnce(status)));
        whenSettled(root, [root, filter] {
            if (auto* sheet = root->findChild<SwitchPortsSheet*>())
                sheet->setFilter(filter);
        });
    });
    return root;
}

QWidget* historyPage(MonitoredDevice d, int scrollBy = 0)
{
    QWidget* root = makeScreenRoot(tr2("الأجهزة", "Devices"));
    QTimer::singleShot(0, root, [root, d, scrollBy] {
        detach(showDeviceHistorySheet(root, d, clients()));
        whenSettled(
            root,
            [root, scrollBy] {
                // The scroll area is found by its object name, so renaming it in the sheet would
                // leave this page at the top. A scroll bar clamps its value to its range, so 400
                // on a short history stops at the end.
                if (auto* scroll = root->findChild<QScrollArea*>(u"historyScroll"_s))
                    scroll->verticalScrollBar()->setValue(scrollBy);
            },
            [root] {
                // Scrolling before the history is in would have no content to move over. A failed
                // read counts as done too, so the wait also ends when there is no history to show.
                auto* sheet = root->findChild<DeviceHistorySheet*>();
                return sheet && (sheet->history() || sheet->failed());
            });
    });
    return root;
}

// The registrars below copy this size while they are being constructed, and objects in one source
// file are initialised from top to bottom, so it has to stay above them.
const QSize kWindow{420, 860};

// Registrars are globals, constructed before the program has made its application object. The page
// is therefore given as a lambda to be called later; building a widget right here would fail. No
// test is run, so no readiness check is given.
GalleryRegistrar diagKnown{{u"devices_diag_known"_s,
    [] { return diagnosticsPage(device(u"11"_s, u"Sector North 5G"_s, u"mikrotik"_s, u"10.10.1.11"_s), false); },
    kWindow}};
// The test is asynchronous, so the fourth value tells when the page is ready: the dialog exists
// and its state holds a raw payload.
GalleryRegistrar diagKnownTested{{u"devices_diag_known_tested"_s,
    [] { return diagnosticsPage(device(u"11"_s, u"Sector North 5G"_s, u"mikrotik"_s, u"10.10.1.11"_s), true); },
    kWindow,
    [](QWidget* root) {
        auto* dialog = root->findChild<DeviceImageDiagnostics*>();
        return dialog && dialog->state().rawPayload().has_value();
    }}};
GalleryRegistrar diagOffline{{u"devices_diag_offline"_s,
    [] { return diagnosticsPage(device(u"14"_s, u"Old sector"_s, u"ruijie"_s, u"10.10.2.14"_s), true); }, kWindow,
    [](QWidget* root) {
        auto* dialog = root->findChild<DeviceImageDiagnostics*>();
        return dialog && dialog->state().rawPayload().has_value();
    }}};
GalleryRegistrar diagNoMatch{{u"devices_diag_nomatch"_s,
    [] { return diagnosticsPage(device(u"35"_s, u"Farm link"_s, u"mikrotik"_s, u"10.20.2.1"_s), true); }, kWindow,
    [](QWidget* root) {
        auto* dialog = root->findChild<DeviceImageDiagnostics*>();
        return dialog && dialog->state().rawPayload().has_value();
    }}};
GalleryRegistrar clientsMany{{u"devices_clients"_s, [] { return clientsPage(detailsOf(u"11"_s)); }, kWindow}};
// An online status with nothing else filled in: the status has arrived but lists no clients. That
// differs from the waiting page below, which has no status at all.
GalleryRegistrar clientsNone{{u"devices_clients_none"_s,
    [] {
        DeviceStatus empty;
        empty.status = u"online"_s;
        return clientsPage(empty);
    },
    kWindow}};
GalleryRegistrar clientsWaiting{{u"devices_clients_waiting"_s, [] { return clientsPage(std::nullopt); }, kWindow}};
GalleryRegistrar portsAll{{u"devices_ports"_s, [] { return portsPage(detailsOf(u"21"_s), PortFilter::all); }, kWindow}};
GalleryRegistrar portsDown{
    {u"devices_ports_down"_s, [] { return portsPage(detailsOf(u"21"_s), PortFilter::down); }, kWindow}};
GalleryRegistrar portsHint{
    {u"devices_ports_snmp_hint"_s, [] { return portsPage(detailsOf(u"23"_s), PortFilter::all); }, kWindow}};
GalleryRegistrar historyOnline{{u"devices_history_online"_s,
    [] { return historyPage(device(u"11"_s, u"Sector North 5G"_s, u"mikrotik"_s, u"10.10.1.11"_s)); }, kWindow}};
GalleryRegistrar historyUnstable{{u"devices_history_unstable"_s,
    [] { return historyPage(device(u"12"_s, u"Sector East"_s, u"ubnt"_s, u"10.10.1.12"_s)); }, kWindow}};
// Scrolled by 400 so that the lower part of the history is in view; the other history pages keep
// the default 0 and show the top.
GalleryRegistrar historyOffline{{u"devices_history_offline"_s,
    [] { return historyPage(device(u"22"_s, u"Tower switch"_s, u"mikrotik"_s, u"10.10.0.3"_s), 400); }, kWindow}};
// The name is left empty to show how the sheet presents a device that has none.
GalleryRegistrar historyNone{{u"devices_history_none"_s,
    [] { return historyPage(device(u"16"_s, QString(), u"airmax"_s, u"10.10.3.16"_s)); }, kWindow}};

} // namespace
