// The down-alerts sheet and the watched-devices page over a controller signed in to the sample
// backend as its manager: rows that follow the master switch, one key saved per change, the phone
// that keeps what is typed, the threshold choice, and the page's switches.

#include "app/devices/device_alerts.h"
#include "app/devices/monitored_devices.h"
#include "app/devices/ui/device_alerts_sheet.h"
#include "app/devices/ui/monitored_devices_page.h"
#include "app/kit/app_fonts.h"
#include "app/kit/form_fields.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/net/session_registry.h"
#include "tests/support/sample_controller_fixture.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QLineEdit>

using namespace orvex;
using namespace orvex::test;

namespace {

// Drives the alert sheet and the watched-devices page with simulated clicks and edits, against a
// controller signed in to the sample backend. The sheet tests share one pattern: a window is
// opened with an overlay, the sheet is shown in it, a row is changed, and the result is checked in
// the widget, in the controller's held settings and in the backend's own record. Checks made right
// after a click see what the screen shows before any answer; the retried ones wait for the answer.
// The task of the shown sheet is declared after its window, so it is destroyed first.
struct Host
{
    QWidget window;
    std::optional<QCoro::Task<std::optional<QVariant>>> showing;
    Host()
    {
        window.resize(440, 880);
        OverlayHost::install(&window);
        window.show();
        // A failed QVERIFY here would only return from the constructor and let the test run on, so
        // this aborts instead.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }
};

// The task is kept in the host so that it lives as long as the window does. The sheet is looked up
// inside the frame, and the result is null if the frame holds none.
DeviceAlertsSheet* openSheet(Host& host, AppController& controller)
{
    QWidget* frame = deviceAlertsSheetFrame(controller);
    host.showing.emplace(showModalBottomSheet(&host.window, frame));
    return frame->findChild<DeviceAlertsSheet*>();
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

class TestDeviceAlertsSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }
    // Runs after each test, also one that stopped early at a failed check, so a look set in a loop
    // does not leak into the next test.
    void cleanup() { applyLook({u"en"_s, true}); }

    void rowsFollowTheMasterAndEachChangeSavesOneKey()
    {
        // Declared before the host, so the controller outlives the sheet that uses it.
        SampleControllerFixture f;
        const qint64 owner = f.sample.world().userByUsername(u"manager"_s)->id;
        // A reference into the backend's world, not a copy: later checks on it read what the
        // backend has really stored.
        sample::AlertSettings& stored = f.sample.world().alertSettings(owner);
        stored.whatsappPhone = u"07701234567"_s;
        DeviceAlerts* alerts = f.controller->registry().part<DeviceAlerts>();
        QVERIFY(alerts);
        Host host;
        DeviceAlertsSheet* sheet = openSheet(host, *f.controller);
        QVERIFY(sheet);
        // Opened before anything is loaded: the master alone, off, while the load runs.
        QTRY_VERIFY(alerts->settings());
        QTRY_VERIFY(sheet->masterRow()->value());
        QVERIFY(sheet->whatsappRow()->isVisible() && sheet->thresholdRow()->isVisible());
        QTRY_COMPARE(sheet->phoneField()->text(), u"07701234567"_s);
        // The in-app channel is not offered, whatever the backend says.
        QVERIFY(!sheet->appRow()->value() && !sheet->appRow()->isEnabled());
        // Each look gets its own window and sheet over the same controller, while the first sheet
        // stays open for the steps below.
        for (const Look& look : kLooks) {
            applyLook(look);
            Host other;
            DeviceAlertsSheet* shown = openSheet(other, *f.controller);
            QTRY_VERIFY(shown->thresholdRow()->isVisible());
            shoot(shown, u"alerts_on_"_s + look.suffix());
        }
        applyLook({u"en"_s, true});

        // Typed text stays while another setting saves.
        sheet->phoneField()->lineEdit()->setText(u"0780"_s);
        // The phone edit is still unfinished here. The backend keeping 07701234567 afterwards
        // shows that the recovery change did not carry the typed 0780 along.
        click(sheet->recoveryRow());
        QVERIFY(!sheet->recoveryRow()->value());
        QTRY_VERIFY(!stored.notifyOnRecovery);
        QTRY_VERIFY(!alerts->settings()->notifyOnRecovery);
        QCOMPARE(sheet->phoneField()->text(), u"0780"_s);
        QCOMPARE(stored.whatsappPhone, u"07701234567"_s);
        // Finishing the edit saves it trimmed.
        sheet->phoneField()->lineEdit()->setText(u" 0780 "_s);
        // setText does not emit editingFinished, so the test emits it to stand for the user
        // leaving the field.
        emit sheet->phoneField()->lineEdit()->editingFinished();
        QTRY_COMPARE(stored.whatsappPhone, u"0780"_s);

        // The threshold choice sends the new one; the current one sends nothing.
        const qint64 stamp = stored.updatedAt;
        click(sheet->thresholdRow());
        QAbstractButton* same = nullptr;
        // The assignment sits inside the retried condition: the lookup repeats until the button
        // exists, and the pointer is then ready for the click.
        QTRY_VERIFY((same = host.window.findChild<QAbstractButton*>(u"choice:180"_s)));
        shoot(same, u"alerts_threshold_en_light"_s);
        click(same);
        // Waits until the choice has closed, so the stamp is compared after the pick was handled
        // and the next click reaches the row.
        QTRY_VERIFY(!host.window.findChild<QAbstractButton*>(u"choice:180"_s));
        QCOMPARE(stored.updatedAt, stamp);
        click(sheet->thresholdRow());
        QAbstractButton* tenMinutes = nullptr;
        QTRY_VERIFY((tenMinutes = host.window.findChild<QAbstractButton*>(u"choice:600"_s)));
        click(tenMinutes);
        QTRY_COMPARE(stored.offlineThresholdSec, 600);

        // Off: the master alone; on again, the stored settings return.
        click(sheet->masterRow());
        // Checked without waiting: the rows hide on the click itself, before the backend has
        // stored the change.
        QVERIFY(!sheet->whatsappRow()->isVisible() && !sheet->devicesRow()->isVisible());
        QTRY_VERIFY(!stored.enabled);
        shoot(sheet, u"alerts_off_en_light"_s);
        click(sheet->masterRow());
        QTRY_VERIFY(stored.enabled);
        QTRY_VERIFY(sheet->thresholdRow()->isVisible());
        // The 600 chosen earlier survives off and on, since switching the master does not reset
        // the other settings.
        QCOMPARE(alerts->settings()->offlineThresholdSec, 600);
    }

    void aRefusedSaveGoesBackAndSaysWhy()
    {
        SampleControllerFixture f;
        DeviceAlerts* alerts = f.controller->registry().part<DeviceAlerts>();
        Host host;
        DeviceAlertsSheet* sheet = openSheet(host, *f.controller);
        QTRY_VERIFY(alerts->settings() && sheet->phoneField()->isVisible());
        // Created before the edit so that it is already there when the refusal's toast appears.
        ToastLog toasts;
        const QString before = alerts->settings()->whatsappPhone;
        sheet->phoneField()->lineEdit()->setText(u"call me"_s);
        emit sheet->phoneField()->lineEdit()->editingFinished();
        QTRY_VERIFY(toasts.has(u"The WhatsApp number may hold only digits."_s, ToastType::error));
        // Needs no retry: by the time the toast is seen, the held settings are already back. The
        // field may follow a little later, so its check waits.
        QCOMPARE(alerts->settings()->whatsappPhone, before);
        // The field returns to the stored number, as a switch does.
        QTRY_COMPARE(sheet->phoneField()->text(), before);
    }

    void theWatchedDevicesPage()
    {
        SampleControllerFixture f;
        for (const Look& look : kLooks) {
            applyLook(look);
            // Scoped to the loop, so each look is applied before its page is built and the page is
            // gone before the next one.
            MonitoredDevicesPage page(*f.controller);
            page.resize(440, 880);
            OverlayHost::install(&page);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTRY_VERIFY(!page.rowsOf(u"12"_s).isEmpty());
            shoot(&page, u"monitored_"_s + look.suffix());
        }
        applyLook({u"en"_s, true});
        MonitoredDevicesPage page(*f.controller);
        page.resize(440, 880);
        page.show();
        QTRY_VERIFY(!page.rowsOf(u"12"_s).isEmpty());
        MonitoredDeviceRow* row = page.rowsOf(u"12"_s).first();
        QVERIFY(row->monitoredSwitch()->isChecked());
        click(row);
        // Must come before any waiting, since the busy state ends with the answer; the switch is
        // read only after that.
        QVERIFY(row->isBusy());
        QTRY_VERIFY(!row->isBusy());
        QVERIFY(!row->monitoredSwitch()->isChecked());
        // The far ends start unwatched; their header is there.
        QVERIFY(page.findChild<QWidget*>(u"header:link_slave"_s));
        QVERIFY(!page.rowsOf(u"32"_s).first()->monitoredSwitch()->isChecked());
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestDeviceAlertsSheet)
#include "tst_device_alerts_sheet.moc"
