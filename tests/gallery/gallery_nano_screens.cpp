// Gallery pages of the Nano screens: the live panel, the login prompt, a subscriber's setup with
// its IP search and test, the view-only setup, and the discovery of the subscribers' Nano IPs.
// Each page answers from its own scripted server on 127.0.0.1.

#include "app/base/detach.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_settings.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/nano/ui/nano_panel.h"
#include "app/nano/ui/nano_setup_sheet.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kNano = u"orvex-api/reseller/nano.php"_s;

JsonValue json(const QByteArray& text)
{
    return *parseJson(std::string_view(text.constData(), size_t(text.size())));
}

// A sheet's frame as the window shows it: the surface with rounded top corners.
class SheetStage final : public QWidget
{
public:
    explicit SheetStage(QWidget* content)
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 14, 0, 0);
        l->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), appColors().pageBackground);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 4, 0, 30), 22, 22);
    }
};

// A server with its script, a client of it, a readings notifier and a login holder; `adopt` hands
// the server and the notifier to the page they live with.
struct NanoWorld
{
    FakeBackend* backend;
    std::shared_ptr<BackendClient> client;
    NanoReadingsNotifier* readings;
    NanoSettingsAccess settings;

    explicit NanoWorld(const std::function<void(FakeBackend&)>& script) : backend(new FakeBackend)
    {
        script(*backend);
        client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
        readings = new NanoReadingsNotifier([c = client] { return c; });
        auto held = std::make_shared<std::optional<NanoSettings>>(NanoSettings{u"ubnt"_s, u"secret"_s, u"router"_s});
        settings = {[held] { return *held; }, [held](const NanoSettings& s) { *held = s; }};
    }
    NanoScreenContext context(bool collector) const
    {
        return {client, readings, settings, collector, !collector, u"7"_s};
    }
    void adopt(QObject* root) const
    {
        backend->setParent(root);
        readings->setParent(root);
    }
};

// A page over its own world, all living with it.
template <typename Make>
QWidget* page(Make make, const std::function<void(FakeBackend&)>& script, bool collector = false)
{
    const NanoWorld world(script);
    auto* root = new SheetStage(make(world.context(collector)));
    world.adopt(root);
    return root;
}

const QByteArray kReading = R"({"status": "online", "latency": 4, "signal": "-63", "noise_floor": "-96",
    "ccq": "94", "tx_rate": "130", "rx_rate": "117", "ether_speed": "100Mbps", "mac": "F4:92:BF:11:22:33",
    "signal_dbm": -63, "ccq_pct": 94, "ether_mbps": 100, "ether_duplex": "full", "model": "NanoStation M5",
    "firmware": "XM.v6.3.11", "ssid": "Sector-North", "ap_name": "AP-North-2", "brand": "airos", "snr_db": 33})";

QWidget* panelPage()
{
    return page(
        [](NanoScreenContext c) {
            NanoPanelParams p{u"7"_s, u"ali.hassan"_s, tr2("علي حسن", "Ali Hassan"), {},
                NanoTarget{u"orvex"_s, QString(), u"7"_s, u"ali.hassan"_s}};
            auto* panel = new NanoPanel(c, p);
            return panel;
        },
        [](FakeBackend& b) {
            b.setDefault(kNano, FakeReply::success(json(kReading)));
            b.enqueue(kNano, FakeReply::success(json(R"({"nano_ip": "10.77.12.40"})")));
            b.setDefault(u"orvex-api/reseller/user_status.php"_s,
                FakeReply::success(json(R"({"status": "online", "data": {"address": "10.20.0.14",
                    "caller_id": "4C:5E:0C:11:22:33"}})")));
        });
}

QWidget* panelLoginPage()
{
    return page(
        [](NanoScreenContext c) {
            c.settings = {[] { return std::optional<NanoSettings>(); }, [](const NanoSettings&) {}};
            NanoPanelParams p{u"7"_s, u"ali.hassan"_s, tr2("علي حسن", "Ali Hassan"), {}, std::nullopt};
            return new NanoPanel(c, p);
        },
        [](FakeBackend& b) { b.setDefault(kNano, FakeReply::success(json(R"({"username": "", "mode": "nano"})"))); });
}

QWidget* promptPage()
{
    return page(
        [](NanoScreenContext c) {
            auto* sheet = new NanoSettingsSheet(c.client, NanoSettings{}, c.readings, c.settings, u"7"_s);
            sheet->model().setMode(u"router"_s);
            return sheet;
        },
        [](FakeBackend&) {});
}

QWidget* setupPage(bool viewOnly)
{
    return page(
        [viewOnly](NanoScreenContext c) {
            NanoReading refused;
            refused.status = u"auth_error"_s;
            NanoSetupParams p{u"orvex"_s, u"7"_s, u"ali.hassan"_s, tr2("علي حسن", "Ali Hassan"), u"10.20.0.14"_s,
                u"4C:5E:0C:11:22:33"_s, viewOnly ? std::optional<NanoReading>() : refused};
            auto* sheet = new NanoSetupSheet(c, p);
            if (!viewOnly) {
                whenSettled(sheet, [sheet] {
                    sheet->model().setUserText(u"admin"_s);
                    sheet->model().setPasswordText(u"pass1234"_s);
                    detach(sheet->model().findIp());
                });
                whenSettled(sheet, [sheet] { detach(sheet->model().test()); });
            }
            return sheet;
        },
        [](FakeBackend& b) {
            b.enqueue(kNano, FakeReply::success(json(R"({"cfg": {"placement": "router", "nano_ip": "10.77.12.9",
                "brand": "auto", "own_login": true, "login_user": "admin", "has_password": true},
                "legacy_ip": "", "mode": "router"})")));
            b.enqueue(kNano, FakeReply::success(json(R"({"candidates": [
                {"ip": "10.77.12.40", "answers": "tplink", "answers_model": "CPE510", "source": "sector",
                 "via": "Sector-North", "sector": "Sector-North", "signal": "-64"},
                {"ip": "10.77.12.41", "answers": "offline", "source": "neighbor", "via": "Switch-3", "signal": "-"}],
                "searched": {"sectors": 12}})")));
            b.enqueue(kNano,
                FakeReply::success(json(QByteArray(R"({"reading": )") + kReading
                    + R"(, "detected": {"brand": "tplink", "model": "CPE510"}})")));
        },
        viewOnly);
}

QWidget* discoverPage()
{
    return page([](NanoScreenContext c) { return new NanoDiscoverSheet(c, u"7"_s); },
        [](FakeBackend& b) {
            b.setDefault(kNano, FakeReply::success(json(R"({"rows": [
                {"u": "ali.hassan", "name": "علي حسن", "status": "found", "ip": "10.77.12.40", "brand": "tplink",
                 "model": "CPE510", "sector": "Sector-North", "signal": "-64"},
                {"u": "omar", "name": "Omar Saleh", "status": "found", "ip": "10.77.12.52", "brand": "airos",
                 "model": "LiteBeam 5AC", "sector": "برج الشمال A", "signal": "-58", "saved_ip": "10.77.3.3"},
                {"u": "zaid", "name": "", "status": "maybe", "ip": "10.77.14.2", "brand": "", "sector": "Sector-East"},
                {"u": "huda", "name": "Huda", "status": "none"},
                {"u": "sara", "name": "Sara", "status": "ok", "ip": "10.77.9.9", "saved_ip": "10.77.9.9"}],
                "counts": {"online": 34, "found": 2, "maybe": 1, "none": 1, "ok": 1}, "devices": 12})")));
        });
}

// The same sheets as the window shows them: over a page, as high as they need.
template <typename Make>
QWidget* sheetPage(const char* ar, const char* en, Make make, const std::function<void(FakeBackend&)>& script)
{
    const NanoWorld world(script);
    QWidget* root = makeScreenRoot(tr2(ar, en));
    world.adopt(root);
    const NanoScreenContext context = world.context(false);
    QTimer::singleShot(
        0, root, [root, context, make] { detach(showModalBottomSheet(root, nanoSheetFrame(make(context), 0.92))); });
    return root;
}

// A press on a tile and a chip of the setup, held half way through their change and ink.
QWidget* setupTapPage()
{
    QWidget* stage = page(
        [](NanoScreenContext c) -> QWidget* {
            return new NanoSetupSheet(c,
                {u"orvex"_s, u"7"_s, u"ali.hassan"_s, tr2("علي حسن", "Ali Hassan"), u"10.20.0.14"_s, QString(),
                    std::nullopt});
        },
        [](FakeBackend& b) {
            b.enqueue(kNano, FakeReply::success(json(R"({"cfg": null, "legacy_ip": "10.77.12.9", "mode": "router"})")));
        });
    whenSettled(stage, [stage] {
        for (const QString& name : {u"placementNano"_s, u"make_mikrotik"_s}) {
            auto* surface = stage->findChild<NanoTapSurface*>(name);
            if (!surface)
                continue;
            const QPointF at(surface->width() * 0.3, surface->height() * 0.5);
            QMouseEvent press(
                QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &press);
            QMouseEvent release(
                QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &release);
            surface->holdAt(0.45);
        }
    });
    return stage;
}

QWidget* panelSheetPage()
{
    return sheetPage(
        "المشتركون", "Subscribers",
        [](NanoScreenContext c) -> QWidget* {
            NanoPanelParams p{u"7"_s, u"ali.hassan"_s, tr2("علي حسن", "Ali Hassan"), {},
                NanoTarget{u"orvex"_s, u"10.20.0.14"_s, u"7"_s, u"ali.hassan"_s}};
            return new NanoPanel(c, p);
        },
        [](FakeBackend& b) {
            b.setDefault(
                kNano, FakeReply::success(json(QByteArray(kReading).replace("\"ssid\": \"Sector-North\", ", ""))));
        });
}

QWidget* discoverSheetPage()
{
    return sheetPage(
        "الوكيل", "Agent tools", [](NanoScreenContext c) -> QWidget* { return new NanoDiscoverSheet(c, u"7"_s); },
        [](FakeBackend& b) {
            b.setDefault(kNano, FakeReply::success(json(R"({"rows": [
                {"u": "ali.hassan", "name": "علي حسن", "status": "found", "ip": "10.77.12.40", "brand": "tplink",
                 "model": "CPE510", "sector": "Sector-North", "signal": "-64"}],
                "counts": {"online": 9, "found": 1, "maybe": 0, "none": 0, "ok": 0}, "devices": 12})")));
        });
}

GalleryRegistrar nanoPanel{{u"nano_panel"_s, panelPage, {420, 760}}};
GalleryRegistrar nanoPanelLogin{{u"nano_panel_login"_s, panelLoginPage, {420, 700}}};
GalleryRegistrar nanoPrompt{{u"nano_login_prompt"_s, promptPage, {420, 640}}};
GalleryRegistrar nanoSetup{{u"nano_setup"_s, [] { return setupPage(false); }, {420, 1500}}};
GalleryRegistrar nanoSetupView{{u"nano_setup_view_only"_s, [] { return setupPage(true); }, {420, 900}}};
GalleryRegistrar nanoDiscover{{u"nano_discover"_s, discoverPage, {420, 1100}}};
GalleryRegistrar nanoSetupTap{{u"nano_setup_tap_held"_s, setupTapPage, {420, 900}}};
GalleryRegistrar nanoPanelSheet{{u"nano_panel_sheet"_s, panelSheetPage, {420, 860}}};
GalleryRegistrar nanoDiscoverSheet{{u"nano_discover_sheet"_s, discoverSheetPage, {420, 860}}};

} // namespace
