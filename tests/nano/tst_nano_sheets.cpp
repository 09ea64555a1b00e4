// The Nano sheets as widgets: what the backend refuses reaches the screen, and the fields survive
// the redraws that follow every change.

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_settings.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/nano/ui/nano_panel.h"
#include "app/nano/ui/nano_setup_sheet.h"
#include "app/nano/ui/nano_signal_card.h"
#include "tests/support/fake_backend.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the Nano sheets as live widgets against a fake backend that answers the one path below. A
// test queues replies in the order the sheet will ask for them, builds the sheet from context(),
// and polls with qWaitFor because replies arrive through the event loop. The fixture is rebuilt
// around every test: the backend gives the client its address, the client feeds the readings
// notifier, and the optional settings stand in for stored login data. Checks read both what the
// widgets show and what the models hold.
const QString kNano = u"orvex-api/reseller/nano.php"_s;

// The parse result is dereferenced unchecked, so the text must be valid JSON; a typo in a literal
// is not reported as a test failure.
JsonValue json(const char* text)
{
    return *parseJson(std::string_view(text));
}

// A label that does not exist yet gives an empty string instead of a crash, so this can be polled
// while a sheet is still building its error line. An empty result therefore does not tell a
// missing label from a blank one.
QString labelText(const QWidget* root, const QString& name)
{
    const auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

class TestNanoSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<NanoReadingsNotifier> readings;
    // The login store of the running test: access() reads and writes it, and an empty optional
    // means that no login has been saved.
    std::optional<NanoSettings> held;

    // The values are matched by position. The collector flag goes in twice, plain and negated, so
    // context(true) yields a collector without edit rights, and a test that wants a collector with
    // them has to set that member afterwards.
    NanoScreenContext context(bool collector = false)
    {
        return {client, readings.get(), access(), collector, !collector, u"7"_s};
    }

    // Both lambdas capture the fixture and not the value, so a sheet sees whatever is held at the
    // moment it asks, even if that was set after the context was made.
    NanoSettingsAccess access()
    {
        return {[this] { return held; }, [this](const NanoSettings& s) { held = s; }};
    }

private slots:
    void initTestCase() { LanguageScope::current().setCode(u"en"_s); }
    // Qt Test calls this before every test function and again for every data row, so no queued
    // reply or saved login leaks from one row to the next. The backend must exist before the
    // client, which needs its base URL.
    void init()
    {
        AppForeground::instance().setValue(true);
        backend = std::make_unique<FakeBackend>();
        client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
        // The lambda captures this local copy of the shared pointer, so the notifier's source
        // keeps the client alive by itself and does not depend on the member.
        auto source = client;
        readings = std::make_unique<NanoReadingsNotifier>([source] { return source; });
        held.reset();
    }
    // Tears down in the reverse order of init, so the backend goes last, after the objects that
    // talk to it. Sheets on a test's stack are already gone by now, also when a QVERIFY fails,
    // because that returns from the test function.
    void cleanup()
    {
        readings.reset();
        client.reset();
        backend.reset();
    }

    // A refused check shows the backend's words in the panel; the typed IP stays through redraws.
    void panelShowsWhatTheBackendSaid()
    {
        held = NanoSettings{u"ubnt"_s, u"pw"_s, u"router"_s};
        // The queued reply is used up first and supplies the address; requests after it fall to
        // the default failure, so the test does not depend on how often the panel checks.
        backend->enqueue(kNano, FakeReply::success(json(R"({"nano_ip": "10.0.0.9"})")));
        backend->setDefault(kNano, FakeReply::failure(u"The radio did not answer"_s));
        NanoPanel panel(context(), {u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt});
        panel.resize(420, 800);
        panel.show();
        QVERIFY(QTest::qWaitFor([&] { return panel.messageText() == u"The radio did not answer"_s; }, 5000));
        QVERIFY(panel.ipEdit()->isVisible());
        QCOMPARE(panel.ipEdit()->text(), u"10.0.0.9"_s);
        // A login is held, so a failed check must not be mistaken for a missing one and bring up
        // the login fields.
        QVERIFY(!panel.loginFields()->isVisible());

        // 999 exceeds 255, the largest value of an IPv4 part. The message must change from the
        // backend's words to the invalid-address text while the field keeps the wrong entry for
        // correction.
        panel.ipEdit()->setText(u"10.0.0.999"_s);
        QTest::mouseClick(panel.ipSaveButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return panel.messageText() == nanoInvalidIpText(false); }, 2000));
        QCOMPARE(panel.ipEdit()->text(), u"10.0.0.999"_s);
    }

    // As a sheet the panel is as high as what it shows: it grows with the reading that arrives and
    // ends without a scroll bar once the change has run.
    void panelSheetFollowsItsContent()
    {
        held = NanoSettings{u"ubnt"_s, u"pw"_s, u"router"_s};
        backend->enqueue(kNano, FakeReply::success(json(R"({"nano_ip": "10.0.0.9"})")));
        backend->setDefault(kNano, FakeReply::success(json(R"({"status": "online", "signal": "-61",
            "signal_dbm": -61, "ccq": "93", "model": "NanoStation M5", "latency": 3})")));
        QWidget root;
        OverlayHost::install(&root);
        root.resize(420, 860);
        root.show();
        auto* panel = new NanoPanel(context(), {u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt});
        // Turns null when the panel is destroyed, which is how the end of the test sees that
        // closing the sheet also freed it.
        QPointer<NanoPanel> guard(panel);
        // Detached, not awaited, since the test has to go on working while the sheet is open.
        detach(showModalBottomSheet(&root, nanoSheetFrame(panel, 0.88)));
        QVERIFY(QTest::qWaitFor([&] { return panel->signalCard() && panel->signalCard()->isVisible(); }, 5000));
        // Heights mean nothing until the resize animation has ended, so this wait has to come
        // before the measurements.
        QVERIFY(QTest::qWaitFor([&] { return !panel->isResizing(); }, 3000));
        auto* scroll = panel->findChild<QScrollArea*>(u"nanoPanelScroll"_s);
        QVERIFY(QTest::qWaitFor([&] { return panel->height() == panel->heightForWidth(panel->width()); }, 2000));
        // The frame's limit is 860 * 0.88 = 756.8 pixels. Staying below it shows that the height
        // comes from the content and not from the cap; a scroll maximum of 0 then shows that
        // nothing is cut off.
        QVERIFY(panel->height() < root.height() * 0.88);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QVERIFY(panel->signalCard()->rowLabels().contains(u"latency"_s));

        QVERIFY(OverlayHost::of(&root)->handleBack());
        QVERIFY(QTest::qWaitFor([&] { return !guard; }, 3000));
    }

    // The panel's menu opens the discovery of the router's Nano IPs over it; a collector's panel
    // has no menu.
    void panelMenuOpensTheDiscovery()
    {
        held = NanoSettings{u"ubnt"_s, u"pw"_s, u"router"_s};
        backend->setDefault(kNano, FakeReply::failure(u"The radio did not answer"_s));
        {
            // The block destroys the collector's panel before the second one is made, so the two
            // never share the backend or the notifier.
            NanoPanel collectors(context(true), {u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt});
            QVERIFY(!collectors.menuButton());
        }
        QWidget root;
        OverlayHost::install(&root);
        root.resize(420, 860);
        root.show();
        auto* panel = new NanoPanel(context(), {u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt});
        detach(showModalBottomSheet(&root, nanoSheetFrame(panel, 0.88)));
        QVERIFY(panel->menuButton());
        QCOMPARE(panel->menuButton()->toolTip(), nanoFindByMacText());
        detach(panel->openDiscovery());
        NanoDiscoverSheet* discovery = nullptr;
        // The assignment inside the condition is intended: the search is repeated until the sheet
        // is in the tree, and the pointer found is kept for the next check.
        QVERIFY(QTest::qWaitFor([&] { return (discovery = root.findChild<NanoDiscoverSheet*>()) != nullptr; }));
        QVERIFY(ModalRoute::of(discovery) != ModalRoute::of(panel)); // a sheet of its own, over the panel
    }

    // A failed save of a setup keeps the form and shows why; the typed user name survives.
    void setupShowsASaveFailure()
    {
        backend->enqueue(
            kNano, FakeReply::success(json(R"({"cfg": null, "mode": "router", "legacy_ip": "10.0.0.7"})")));
        backend->enqueue(kNano, FakeReply::failure(u"Setup refused"_s, 422));
        NanoSetupSheet sheet(context(), {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, QString(), QString(), std::nullopt});
        sheet.resize(420, 1200);
        sheet.show();
        QVERIFY(QTest::qWaitFor([&] { return sheet.model().setup().has_value(); }, 3000));
        QCOMPARE(sheet.ipEdit()->text(), u"10.0.0.7"_s);
        auto* save = sheet.findChild<GradientButton*>(u"setupSave"_s);
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return sheet.messageText() == u"Setup refused"_s; }, 3000));
        QVERIFY(!sheet.model().saving());
        // The button is looked up again instead of using the earlier pointer, which a redraw after
        // the failure may have left behind.
        QVERIFY(sheet.findChild<GradientButton*>(u"setupSave"_s)->isEnabled());
    }

    // Even a collector allowed to edit subscribers only reads the setup: no test, save or remove.
    void setupOfACollectorIsReadOnly_data()
    {
        QTest::addColumn<bool>("mayEditSubscriber");
        QTest::newRow("without edit_subscriber") << false;
        QTest::newRow("with edit_subscriber") << true;
    }
    void setupOfACollectorIsReadOnly()
    {
        QFETCH(bool, mayEditSubscriber);
        backend->enqueue(kNano, FakeReply::success(json(R"({"cfg": {"placement": "router", "nano_ip": "10.0.0.7",
            "own_login": 1}})")));
        NanoScreenContext collector = context(true);
        // Overrides what context(true) set. In the second row the right is granted and the sheet
        // must still be view only, so being a collector outweighs it.
        collector.mayEditNano = mayEditSubscriber;
        NanoSetupSheet sheet(
            collector, {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, u"10.5.5.5"_s, QString(), std::nullopt});
        sheet.resize(420, 1200);
        sheet.show();
        QVERIFY(QTest::qWaitFor([&] { return sheet.model().setup().has_value(); }, 3000));
        QVERIFY(sheet.model().viewOnly());
        // The actions must be absent from the widget tree, not just disabled or hidden. The
        // address field does exist, but disabled.
        QVERIFY(!sheet.findChild<GradientButton*>(u"setupSave"_s));
        QVERIFY(!sheet.findChild<QWidget*>(u"setupTest"_s));
        QVERIFY(!sheet.findChild<QWidget*>(u"setupRemove"_s));
        QVERIFY(!sheet.findChild<QWidget*>(u"nanoIpSearch"_s));
        QVERIFY(!sheet.ipEdit()->isEnabled());
        QVERIFY(!sheet.userEdit()->isVisible());
    }

    // A tap changes the tile it hit in place: its ink spreads and its look turns over a short
    // animation that ends; a change made while the sheet is hidden lands at once.
    void setupChoicesChangeLookInPlace()
    {
        backend->enqueue(kNano, FakeReply::success(json(R"({"cfg": null, "mode": "nano"})")));
        NanoSetupSheet sheet(context(), {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, QString(), QString(), std::nullopt});
        sheet.resize(420, 1200);
        sheet.show();
        QVERIFY(QTest::qWaitFor([&] { return sheet.model().setup().has_value(); }, 3000));
        // QPointer becomes null if the tile is deleted, so the checks after the click prove that
        // the same widget changed its look and was not replaced by a rebuilt one.
        QPointer<NanoChoiceTile> router = sheet.findChild<NanoChoiceTile*>(u"placementRouter"_s);
        QPointer<NanoChoiceChip> tplink = sheet.findChild<NanoChoiceChip*>(u"make_tplink"_s);
        QVERIFY(router && tplink);
        QVERIFY(!router->isChosen());
        QVERIFY(QTest::qWaitFor([&] { return router->isVisible(); }, 2000));

        QTest::mouseClick(router, Qt::LeftButton, {}, router->rect().center());
        QVERIFY(router);
        // These checks follow the click without returning to the event loop; a wait in between
        // could let the animation finish and make them fail.
        QVERIFY(router->isChosen());
        QVERIFY(router->isChanging());
        QVERIFY(router->chosenShare() < 1);
        QVERIFY(router->ink().isRunning());
        QVERIFY(sheet.ipEdit()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !router->isChanging() && !router->ink().isRunning(); }, 2000));
        QCOMPARE(router->chosenShare(), 1.0);

        // Hiding comes first: the change of make then has no animation to run, and the chip is
        // fully chosen as soon as setMake returns.
        sheet.hide();
        sheet.model().setMake(u"tplink"_s);
        QVERIFY(tplink && tplink->isChosen());
        QVERIFY(!tplink->isChanging());
        QCOMPARE(tplink->chosenShare(), 1.0);
    }

    void promptSaysWhyItCannotSave()
    {
        NanoSettingsSheet sheet(client, NanoSettings{}, readings.get(), access());
        sheet.show();
        // Spaces alone must count as no user name. The refusal happens before anything is sent,
        // which the empty request list confirms.
        sheet.fields()->usernameEdit()->setText(u"  "_s);
        QTest::mouseClick(sheet.fields()->saveButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return labelText(&sheet, u"promptError"_s) == translate("nano_missing_settings"); }, 2000));
        QVERIFY(backend->requests().isEmpty());
        QVERIFY(!sheet.discoverButton()->isVisible()); // no router, no search by MAC
    }

    // The only queued reply is the failure, so the sheet must start searching by itself once
    // shown; no button is pressed here.
    void discoveryShowsAFailedSearch()
    {
        backend->enqueue(kNano, FakeReply::failure(u"Search timed out"_s));
        NanoDiscoverSheet sheet(context(), u"7"_s);
        sheet.show();
        QVERIFY(QTest::qWaitFor([&] { return labelText(&sheet, u"discoverError"_s) == u"Search timed out"_s; }, 3000));
    }
};

QTEST_MAIN(TestNanoSheets)
#include "tst_nano_sheets.moc"
