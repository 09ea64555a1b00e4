// A device's closer views: the connected clients (short MAC, signal colour, the live watch through
// the tab's state against the sample backend), the switch ports (speed and rate texts, the port
// colours, the map's cells, the filter, the chips and the empty hint) and the history (uptime tiles,
// range texts, the axis clamp, the banner, the outage rows, failures and the read against the
// sample backend).

#include "app/base/texts.h"
#include "app/devices/device_history.h"
#include "app/devices/device_readings.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/ui/connected_clients_dialog.h"
#include "app/devices/ui/device_cards.h"
#include "app/devices/ui/device_history_sheet.h"
#include "app/devices/ui/device_pieces.h"
#include "app/devices/ui/switch_ports_sheet.h"
#include "app/kit/app_theme.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Returns a copy that outlives the temporary parse result. It serves both the history reader and
// the replies queued on the fake backend.
JsonObject object(const QByteArray& text)
{
    return ownedCopy(parseJson(text).value().as_object());
}

// The defaults make a port with no speed, duplex or errors, so a test names just what it is about.
// The name is the same for each, so tests that tell ports apart set their own.
SwitchPort port(const QString& state, qint64 speed = 0, const QString& duplex = {}, qint64 errors = 0)
{
    SwitchPort p;
    p.name = u"Gi0/1"_s;
    p.state = state;
    p.speed = speed;
    p.duplex = duplex;
    p.errors = errors;
    return p;
}

// Visibility is judged relative to root, because the dialogs checked with it are never put on
// screen. The texts come in the order findChildren gives, which the expected lists rely on.
QStringList labelTexts(const QWidget* root, const QString& name)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>(name))
        if (!l->isHidden() || !l->parentWidget() || l->parentWidget()->isVisibleTo(root))
            out.append(l->text());
    return out;
}

// Paint events of a widget and everything in it.
class PaintTally final : public QObject
{
public:
    int paints = 0;

protected:
    // A filter sees only the events of objects it is installed on, so it has to be put on a card
    // and on each of its children. It counts and passes the event on, so painting goes ahead as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A hook pair that records the watch and hands the view its callback.
struct FakeWatch
{
    // The id the view asked for, which shows that it watched the right device.
    QString watched;
    // Calling this plays the part of a poll's result. It is set by the view's watch call and
    // belongs to that view, so it must not be called once the view is gone.
    DeviceWatchHooks::StatusCallback callback;
    int unwatched = 0;
    // The hooks point back at this object, and a view calls unwatch when it is destroyed, so the
    // FakeWatch has to be declared before the view and outlive it.
    DeviceWatchHooks hooks()
    {
        DeviceWatchHooks h;
        h.watch = [this](const QString& id, DeviceWatchHooks::StatusCallback cb) {
            watched = id;
            callback = std::move(cb);
            // The number identifies the watch. One value is enough as no test opens two views on
            // the same fake.
            return quint64(1);
        };
        h.unwatch = [this](const QString&, quint64) { ++unwatched; };
        return h;
    }
};

// Time stands still until a test moves it, so an age such as "14s" can be compared exactly. Real
// durations are passed through unscaled.
class ManualClock final : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    std::chrono::milliseconds realDuration(std::chrono::milliseconds logical) const override { return logical; }
    void advance(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
};

// Runs what a rebuild left: queued filter changes and the old page's deletion.
void settle()
{
    // The order matters: running the queued changes can rebuild the page and schedule the old one
    // for deletion. processEvents leaves such deletions pending when called outside an event loop,
    // so they are sent by hand afterwards. Without both, findChild could return a widget of the
    // old page.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rows the sheet shows now (a rebuild hides the old page before it goes).
int shownRows(const QWidget* sheet)
{
    int n = 0;
    // The sheet itself is never shown, so isVisible would be false for each row. isVisibleTo asks
    // whether the row would appear if the sheet did.
    for (const PortRow* row : sheet->findChildren<PortRow*>())
        n += row->isVisibleTo(sheet) ? 1 : 0;
    return n;
}

// A JsonFormatError passes straight through, which the tests of bad shapes rely on.
DeviceHistory historyOf(const QByteArray& json)
{
    return DeviceHistory::fromJson(object(json));
}

} // namespace

// The views are built from plain data and hooks, so most tests drive them with a FakeWatch and a
// ManualClock. The ones that name a backend run the real request path and wait for replies that
// arrive through the event loop.
class TestDeviceViews : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Many of the calls take no language argument and the expected
    // texts are English, so the language is fixed here.
    void initTestCase() { LanguageScope::current().setCode(u"en"_s); }

    void shortMac_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("shown");
        // Dashes and colons both part the groups. The result always uses colons and capitals, and
        // keeps the first two groups and the fifth and sixth.
        QTest::newRow("dashes") << u"aa-bb-cc-dd-ee-ff"_s << u"AA:BB:…:EE:FF"_s;
        QTest::newRow("colons") << u"aa:bb:cc:dd:ee:ff"_s << u"AA:BB:…:EE:FF"_s;
        // The tail is the fifth and sixth group, not the last two, so the seventh is dropped.
        QTest::newRow("more groups") << u"aa:bb:cc:dd:ee:ff:11"_s << u"AA:BB:…:EE:FF"_s;
        // Without separators there are no groups to shorten, so the address is only capitalised.
        QTest::newRow("no separators") << u"aabbccddeeff"_s << u"AABBCCDDEEFF"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void shortMac()
    {
        QFETCH(QString, mac);
        QTEST(formatClientMac(mac), "shown");
    }

    // Good ends above -75 and fair above -85, so the rows sit on both sides of each limit. The
    // enum is stored as an int so that it can be a plain table column.
    void signalStrength_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("strength");
        // The unit after the number is ignored.
        QTest::newRow("-74 dBm") << u"-74 dBm"_s << int(SignalStrength::good);
        QTest::newRow("-75") << u"-75"_s << int(SignalStrength::fair);
        QTest::newRow("-84") << u"-84"_s << int(SignalStrength::fair);
        QTest::newRow("-85") << u"-85"_s << int(SignalStrength::weak);
        // A positive figure is compared like the others and so ranks as good.
        QTest::newRow("45") << u"45"_s << int(SignalStrength::good);
        QTest::newRow("empty") << QString() << int(SignalStrength::unknown);
        QTest::newRow("lone minus") << u"-"_s << int(SignalStrength::unknown);
        // Two readings in one text are not a single number, so the strength is unknown instead of
        // being taken from the first.
        QTest::newRow("two chains") << u"-67/-70"_s << int(SignalStrength::unknown);
    }
    void signalStrength()
    {
        QFETCH(QString, signal);
        QTEST(int(clientSignalStrength(signal)), "strength");
    }

    // A poll sets every built card again: one whose reading says what it showed repaints
    // nothing, and the clock still reaches it (a mute running out, the minutes since it went down).
    void cardRepaintsOnlyForWhatItShows()
    {
        MonitoredDevice device;
        device.id = u"7"_s;
        device.name = u"North"_s;
        device.type = u"ubnt"_s;
        const qint64 now = 1'700'000'000;
        // The mute ends 30 seconds after the first reading, between the later calls at +20 and
        // +40.
        device.mutedUntil = now + 30;
        DeviceCard card(device, true, {});
        card.resize(440, 160);
        DeviceStatus down;
        down.status = u"offline"_s;
        down.since = now - 5 * 60;
        card.setReading(&down, false, false, u"en"_s, now);
        card.show();
        // Paint events reach only a window that is exposed, so counting before this would prove
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* muted = card.findChild<QWidget*>(u"mutedMark"_s);
        QVERIFY(muted->isVisible());
        const QString fiveMinutes = card.statusLine()->mainText();
        PaintTally tally;
        // The children present now get the filter, and the card gets it separately because
        // findChildren leaves out the widget it is called on.
        for (QWidget* w : card.findChildren<QWidget*>())
            w->installEventFilter(&tally);
        card.installEventFilter(&tally);
        // A paint is requested and awaited so that the first frame cannot arrive late and be
        // counted against the unchanged reading. What is still queued is then drained before the
        // tally goes back to zero.
        card.update();
        QTRY_VERIFY(tally.paints > 0); // the first frame is painted
        QCoreApplication::processEvents();
        tally.paints = 0;

        // A separate object with equal contents, as a new poll would deliver: the card has to
        // compare values, not addresses.
        DeviceStatus same = down;
        // At +20 the device has been down 320 seconds, still 5 minutes, and the mute has 10
        // seconds left, so nothing on the card may change.
        card.setReading(&same, false, false, u"en"_s, now + 20);
        QCoreApplication::processEvents();
        QCOMPARE(tally.paints, 0);

        // The reading is the same but the clock has passed the mute's end at +30, so the mark must
        // go. Skipping equal readings outright would leave it there.
        card.setReading(&same, false, false, u"en"_s, now + 40);
        QTRY_VERIFY(!muted->isVisible());
        // 300 + 70 = 370 seconds make 6 full minutes, so the line changes although the status does
        // not.
        card.setReading(&same, false, false, u"en"_s, now + 70);
        const QString sixMinutes = card.statusLine()->mainText();
        QVERIFY(sixMinutes != fiveMinutes);

        DeviceStatus up;
        up.status = u"online"_s;
        up.uptime = u"0d 00:02:00"_s;
        tally.paints = 0;
        // A changed status must repaint, which also shows that the tally still works after the
        // zero above.
        card.setReading(&up, false, false, u"en"_s, now + 70);
        QTRY_VERIFY(tally.paints > 0);
        QVERIFY(card.statusLine()->mainText() != sixMinutes);
    }

    void portTexts()
    {
        QCOMPARE(formatLinkSpeed(100), u"100 Mbps"_s);
        QCOMPARE(formatLinkSpeed(999), u"999 Mbps"_s);
        // From 1000 the speed is given in Gbps, with a decimal only when there is one to show.
        QCOMPARE(formatLinkSpeed(1000), u"1 Gbps"_s);
        QCOMPARE(formatLinkSpeed(1500), u"1.5 Gbps"_s);
        QCOMPARE(formatLinkSpeed(10000), u"10 Gbps"_s);
        QCOMPARE(formatPortBitRate(999), u"999 bps"_s);
        // Below 100 of a unit there is one decimal, from 100 up there is none: 12345678 gives 12.3
        // Mbps and 123456 gives 123 Kbps. Plain bps never has one.
        QCOMPARE(formatPortBitRate(1000), u"1.0 Kbps"_s);
        QCOMPARE(formatPortBitRate(1500), u"1.5 Kbps"_s);
        QCOMPARE(formatPortBitRate(100000), u"100 Kbps"_s);
        QCOMPARE(formatPortBitRate(123456), u"123 Kbps"_s);
        QCOMPARE(formatPortBitRate(1000000), u"1.0 Mbps"_s);
        QCOMPARE(formatPortBitRate(12345678), u"12.3 Mbps"_s);
        // Tbps is the largest unit, so bigger rates grow in digits.
        QCOMPARE(formatPortBitRate(5'000'000'000'000'000), u"5000 Tbps"_s);
    }

    void portLooksAndStateTexts()
    {
        QCOMPARE(portLook(port(u"up"_s, 1000, u"full"_s)), PortLook::up);
        // Half duplex, a speed of 10 or a single error is enough to mark a port that is up as
        // degraded. The next two lines take the speed and the error each on its own.
        QCOMPARE(portLook(port(u"up"_s, 100, u"half"_s)), PortLook::degraded);
        QCOMPARE(portLook(port(u"up"_s, 10)), PortLook::degraded);
        QCOMPARE(portLook(port(u"up"_s, 1000, {}, 1)), PortLook::degraded);
        // Errors on a down port do not make it amber.
        QCOMPARE(portLook(port(u"down"_s, 0, {}, 5)), PortLook::down);
        QCOMPARE(portLook(port(u"off"_s)), PortLook::shutDown);
        // A state the code does not know is treated as down.
        QCOMPARE(portLook(port(u"dormant"_s)), PortLook::down);
        // With no speed known, an up port has no text at all, even when its duplex is given.
        QCOMPARE(PortRow::stateText(port(u"up"_s, 0, u"full"_s)), QString());
        QCOMPARE(PortRow::stateText(port(u"up"_s, 100, u"half"_s)), u"100 Mbps · half duplex"_s);
        QCOMPARE(PortRow::stateText(port(u"off"_s)), u"Shut down"_s);
        // The text follows the state alone, and the error count does not enter it.
        QCOMPARE(PortRow::stateText(port(u"down"_s, 0, {}, 3)), u"No link"_s);
    }

    void portMapCells()
    {
        QList<SwitchPort> ports;
        for (int i = 0; i < 5; ++i) {
            SwitchPort p = port(u"up"_s);
            p.name = QString::number(i + 1);
            ports.append(p);
        }
        // Ports alternate between the rows as on a switch's front: 1, 3 and 5 on top, 2 and 4
        // below. A single port leaves the lower row empty.
        const PortMapRows rows = portMapRows(ports);
        QCOMPARE(rows.top.size(), 3);
        QCOMPARE(rows.top[1].name, u"3"_s);
        QCOMPARE(rows.bottom.size(), 2);
        QCOMPARE(rows.bottom[0].name, u"2"_s);
        QVERIFY(portMapRows(ports.mid(0, 1)).bottom.isEmpty());
        // One column could take all 300 pixels but the size stops at 22.
        QCOMPARE(portMapCellSize(300, 1), 22.0);
        // Twelve cells have eleven gaps of 3, which leaves 167 of 200 pixels, about 13.9 each.
        QCOMPARE(portMapCellSize(200, 12), (200.0 - 11 * 3) / 12);
        // 48 cells would get (300 - 141) / 48, about 3.3, so the lower limit of 8 applies and the
        // row is wider than the space given.
        QCOMPARE(portMapCellSize(300, 48), 8.0);

        PortMap map(ports);
        map.resize(200, map.heightForWidth(200));
        QCOMPARE(map.cellSize(), 22.0);
        // Two rows of cells 0.8 as high as wide, 3 apart, in the frame's padding.
        QCOMPARE(map.height(), int(std::ceil(22 * 1.6 + 3 + 20)));
    }

    void portsSheetFiltersChipsAndHints()
    {
        FakeWatch watch;
        DeviceStatus status;
        status.status = u"online"_s;
        status.model = u"WS-C2960X-24PS-L"_s;
        status.cpu = 79;
        status.temp = 60;
        // One port is up, one shut down and one without link. With the LAG added below, the counts
        // of the chips and the rows come out different.
        status.ports = {port(u"up"_s, 1000), port(u"off"_s), port(u"down"_s, 0, {}, 2)};
        SwitchPort lag = port(u"up"_s, 2000);
        lag.name = u"Po1"_s;
        lag.lag = true;
        status.ports.append(lag);
        SwitchPortsSheet sheet(u"Core"_s, u"21"_s, status, watch.hooks());
        // The sheet starts its watch while it is being built, even when it is given an opening
        // status.
        QCOMPARE(watch.watched, u"21"_s);
        // The opening status shows at once; the LAG entry is in the rows, not the map.
        QVERIFY(!sheet.findChild<QWidget*>(u"portsReading"_s));
        QCOMPARE(shownRows(&sheet), 4);
        // The chip counts physical ports only, one up of three.
        QCOMPARE(sheet.findChild<DeviceChip*>(u"chip:ports"_s)->text(), u"1/3"_s);
        QCOMPARE(sheet.findChild<DeviceChip*>(u"chip:cpu"_s)->text(), u"CPU 79%"_s);
        QCOMPARE(sheet.findChild<DeviceChip*>(u"chip:temp"_s)->text(), u"60°C"_s);
        // The filter counts the rows, so here the LAG is included and two are up.
        QCOMPARE(sheet.findChild<QAbstractButton*>(u"filter:1"_s)->text(), u"Up  2"_s);
        // The down filter takes in the shut-down port as well as the one without link.
        sheet.setFilter(PortFilter::down);
        // The sheet rebuilds through queued events, so it must settle before its rows are counted.
        settle();
        QCOMPARE(shownRows(&sheet), 2);
        // The figures on the filter buttons come from the full list and do not shrink with the
        // filter chosen.
        QCOMPARE(sheet.findChild<QAbstractButton*>(u"filter:0"_s)->text(), u"All  4"_s);

        // A later status without ports: the backend's words, else the SNMP hint.
        DeviceStatus bare;
        bare.errorDetail = u"SNMP timeout"_s;
        watch.callback(bare);
        settle();
        QVERIFY(sheet.loaded());
        QCOMPARE(sheet.findChild<QLabel*>(u"portsMessage"_s)->text(), u"SNMP timeout"_s);
        // The new status leaves cpu at its default of -1, so the chip disappears instead of
        // keeping the earlier 79%.
        QVERIFY(!sheet.findChild<DeviceChip*>(u"chip:cpu"_s));
        watch.callback(DeviceStatus{});
        settle();
        QCOMPARE(sheet.findChild<QLabel*>(u"portsMessage"_s)->text(),
            u"The switch sent no port list. Make sure SNMP is on."_s);

        // All LAG entries: no map, no count chip, rows still listed.
        DeviceStatus lagOnly;
        lagOnly.ports = {lag};
        watch.callback(lagOnly);
        // The down filter is still set from before and would hide the LAG, which is up.
        sheet.setFilter(PortFilter::all);
        settle();
        QVERIFY(!sheet.findChild<PortMap*>());
        QVERIFY(!sheet.findChild<DeviceChip*>(u"chip:ports"_s));
        QCOMPARE(shownRows(&sheet), 1);
    }

    void portsSheetWaitsForItsFirstReading()
    {
        FakeWatch watch;
        {
            // Without an opening status the sheet shows that it is reading, and stays so because
            // the fake never calls back. The inner block destroys the sheet before the unwatch is
            // counted.
            SwitchPortsSheet sheet(u"Core"_s, u"21"_s, std::nullopt, watch.hooks());
            QVERIFY(sheet.findChild<QWidget*>(u"portsReading"_s));
        }
        QCOMPARE(watch.unwatched, 1);
    }

    void clientsDialogFollowsItsWatch()
    {
        ManualClock clock;
        FakeWatch watch;
        // Allocated by hand so that the test can delete it and then check the watch. The clock and
        // the fake are declared first, as the dialog uses both until it is gone.
        auto* dialog = new ConnectedClientsDialog(u"10.0.0.9"_s, u"9"_s, std::nullopt, watch.hooks(), clock);
        QCOMPARE(watch.watched, u"9"_s);
        QVERIFY(dialog->findChild<QWidget*>(u"clientsLoading"_s));
        QCOMPARE(dialog->findChild<QLabel*>(u"clientsCount"_s)->text(), u"0"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"clientsTitle"_s)->text(), u"10.0.0.9"_s);

        DeviceStatus status;
        // The fields are filled by position: name, address, MAC, signal and rate, with the last
        // two left empty.
        ConnectedClient named{u"Ali"_s, u"10.1.1.2"_s, u"aa-bb-cc-dd-ee-ff"_s, u"-80"_s, u"130Mbps"_s, {}, {}};
        ConnectedClient bare{{}, {}, u"11:22:33:44:55:66"_s, {}, {}, {}, {}};
        status.clientsList = {named, bare};
        // Until a status arrives the age runs from the opening of the dialog, so 14 seconds show.
        // The callback below starts it again from zero.
        clock.advance(14);
        QCOMPARE(dialog->ageText(), u"14s"_s);
        watch.callback(status);
        settle();
        QCOMPARE(dialog->ageText(), u"0s"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"clientsCount"_s)->text(), u"2"_s);
        // A client without a name is titled with its shortened MAC.
        QCOMPARE(labelTexts(dialog, u"clientTitle"_s), (QStringList{u"Ali"_s, u"11:22:…:55:66"_s}));
        // An empty address makes no label at all, so only the first client has one.
        QCOMPARE(labelTexts(dialog, u"clientIp"_s), (QStringList{u"10.1.1.2"_s}));
        QCOMPARE(labelTexts(dialog, u"clientMac"_s), (QStringList{u"AA:BB:…:EE:FF"_s, u"11:22:…:55:66"_s}));

        // An empty list is an answer too: the dialog says there are no clients and does not go
        // back to loading.
        watch.callback(DeviceStatus{});
        settle();
        QVERIFY(dialog->findChild<QWidget*>(u"clientsNone"_s));
        QCOMPARE(dialog->findChild<QLabel*>(u"clientsCount"_s)->text(), u"0"_s);
        delete dialog;
        QCOMPARE(watch.unwatched, 1);
    }

    void clientsDialogWatchesThroughTheTab()
    {
        ScaledClock clock(100);
        sample::SampleBackend sample({});
        QVERIFY(sample.start() != 0);
        const std::shared_ptr<BackendClient> client
            = signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client;
        // The state asks for its client through a function each time it needs one. It is declared
        // before the dialogs because their hooks point at it.
        DevicesScreenState state([client] { return client; });
        auto* dialog
            = new ConnectedClientsDialog(u"Sector North 5G"_s, u"11"_s, std::nullopt, deviceWatchHooks(&state));
        QVERIFY(state.isWatched(u"11"_s));
        // Watching fetches at once; the sample's sector has clients.
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->status().has_value(); }, 10000));
        QVERIFY(!dialog->status()->clientsList.isEmpty());
        QVERIFY(!dialog->findChildren<ClientRow*>().isEmpty());
        // A second view of the same device takes over; the first closing late leaves it watched.
        auto* newer = new ConnectedClientsDialog(u"Sector North 5G"_s, u"11"_s, std::nullopt, deviceWatchHooks(&state));
        // The older dialog's unwatch must not end the newer one's watch. Only the deletion of the
        // last one stops it.
        delete dialog;
        QVERIFY(state.isWatched(u"11"_s));
        delete newer;
        QVERIFY(!state.isWatched(u"11"_s));
    }

    void historyReads()
    {
        // Numbers given as text are accepted here too. Quality is left out, one uptime is null and
        // the second day point has an unreadable rtt.
        const DeviceHistory h
            = historyOf(R"({"status":"online","since":"100","rtt":"7.4","loss":2,)"
                        R"("uptime":{"d1":99.95,"d7":"99.949","d30":null},)"
                        R"("outages":[{"start":10,"end":0,"duration":"600"}],)"
                        R"("day":[{"t":5,"rtt":1,"loss":0},{"t":6,"rtt":"x","loss":"3"}],)"
                        R"("signal":[{"t":7,"signal":-60,"clients":4}],"tracked_since":0,"now":999})");
        QCOMPARE(h.since, 100);
        QCOMPARE(h.rtt, 7.4);
        QCOMPARE(h.quality, u"ok"_s);
        QCOMPARE(h.uptime7d, 99.949);
        // A null percentage is no value, not 0%, which would read as a device that was never up.
        QVERIFY(!h.uptime30d);
        QCOMPARE(h.outages.first().duration, 600);
        // An end of 0 means the outage still goes on.
        QVERIFY(!h.outages.first().ended());
        QCOMPARE(h.rttSeries.size(), 2);
        // The unreadable rtt keeps its point without a value, so the rtt and loss series, both
        // filled from "day", keep the same times.
        QVERIFY(!h.rttSeries[1].value);
        QCOMPARE(h.lossSeries[1].value, 3.0);
        QCOMPARE(h.clientsSeries.first().value, 4.0);
        // Shapes the sheet cannot read fail the read.
        for (const char* bad : {R"({"uptime":[1]})", R"({"outages":{"a":1}})", R"({"day":[1]})", R"({"signal":"x"})"}) {
            // The exception is caught by hand so that a failing check can name the text that was
            // accepted. An exception of another type is not caught and fails the test.
            bool threw = false;
            try {
                historyOf(bad);
            } catch (const JsonFormatError&) {
                threw = true;
            }
            QVERIFY2(threw, bad);
        }
    }

    void uptimeTiles_data()
    {
        QTest::addColumn<double>("percent"); // below 0: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // From 99.95 up the tile says 100% without decimals. Just below, two decimals are used:
        // 99.949 shows as 99.95%.
        QTest::newRow("99.95") << 99.95 << u"100%"_s << int(UptimeTone::good);
        QTest::newRow("99.949") << 99.949 << u"99.95%"_s << int(UptimeTone::good);
        QTest::newRow("98.96") << 98.96 << u"99.0%"_s << int(UptimeTone::fair);
        // 95 itself is still fair, and the tone turns poor below it.
        QTest::newRow("95") << 95.0 << u"95.0%"_s << int(UptimeTone::fair);
        QTest::newRow("94.9") << 94.9 << u"94.9%"_s << int(UptimeTone::poor);
        QTest::newRow("none") << -1.0 << u"—"_s << int(UptimeTone::none);
    }
    void uptimeTiles()
    {
        QFETCH(double, percent);
        // A table column holds a plain double, so a negative figure stands for none and is turned
        // into an empty optional here.
        const std::optional<double> value = percent < 0 ? std::nullopt : std::optional<double>(percent);
        QTEST(uptimeTileText(value), "text");
        QTEST(int(uptimeTileTone(value)), "tone");
    }

    void rangeTexts()
    {
        // 7.0 and 7.4 both round to 7, so a single figure is shown instead of a range of equal
        // ends. The point without a value is skipped.
        const DeviceHistorySeries sevens{{1, 7.0}, {2, 7.4}, {3, std::nullopt}};
        QCOMPARE(seriesRangeText(sevens, u"ms"_s), u"7 ms"_s);
        QCOMPARE(seriesRangeText({{1, 12.5}, {2, 48.2}}, u"ms"_s), u"13 – 48 ms"_s);
        // Halves round away from zero, so -70.5 becomes -71 as 12.5 became 13 above.
        QCOMPARE(seriesRangeText({{1, -70.5}, {2, -52.0}}, u"dBm"_s), u"-71 – -52 dBm"_s);
        QCOMPARE(seriesRangeText({{1, 3.0}, {2, 9.0}}, {}), u"3 – 9"_s);
        QCOMPARE(seriesRangeText({{1, std::nullopt}}, u"ms"_s), QString());
        // A highest loss of 0 is a result and is shown. Only a series without points gives an
        // empty text.
        QCOMPARE(seriesMaxPercentText({{1, 0.0}, {2, 0.0}}, u"Max %s"_s), u"Max 0%"_s);
        QCOMPARE(seriesMaxPercentText({{1, 12.6}}, u"Max %s"_s), u"Max 13%"_s);
        QCOMPARE(seriesMaxPercentText({}, u"Max %s"_s), QString());
        // The limit is exclusive, and a missing value does not count as above it.
        QVERIFY(!seriesHasValueAbove({{1, 0.0}, {2, std::nullopt}}, 0));
    }

    void axisClampsToTheLastDayAndHour()
    {
        DeviceHistory h;
        h.now = 1'000'000;
        // With no points at all the axis still covers an hour, so it never has zero width.
        QCOMPARE(historyAxis(h).start, h.now - 3600);
        QCOMPARE(historyAxis(h).end, h.now);
        h.rttSeries = {{h.now - 200'000, 1.0}};
        // A point 200,000 seconds old lies beyond a day, so the axis starts 86400 seconds back and
        // that point falls outside.
        QCOMPARE(historyAxis(h).start, h.now - 86400);
        h.rttSeries = {{h.now - 7200, 1.0}};
        h.signalSeries = {{h.now - 9000, -60.0}};
        // The oldest point of the two series decides, here the signal's at 9000 seconds rather
        // than the rtt's at 7200.
        QCOMPARE(historyAxis(h).start, h.now - 9000);
        h.rttSeries = {{h.now - 60, 1.0}};
        h.signalSeries.clear();
        // A point a minute old would make a very narrow axis, so the start moves back to a full
        // hour.
        QCOMPARE(historyAxis(h).start, h.now - 3600);
    }

    void bannerDuration()
    {
        DeviceHistory h;
        h.now = 100'000;
        h.status = u"offline"_s;
        h.since = 100'000 - 3 * 3600;
        QCOMPARE(bannerMinutes(h), 180);
        h.since = 0;
        QVERIFY(!bannerMinutes(h));
        h.status = u"online"_s;
        h.since = 99'000;
        QVERIFY(!bannerMinutes(h)); // no outages
        // An end of 0 marks the outage as running, which contradicts a device that is online, so
        // no duration is given.
        h.outages = {{98'000, 0, 1'000}};
        QVERIFY(!bannerMinutes(h)); // the first outage goes on
        h.outages = {{98'000, 98'900, 900}};
        // The time counts from since, 1000 seconds or 16 full minutes. Counting from the outage's
        // end would give 18.
        QCOMPARE(bannerMinutes(h), 16);
    }

    void historySheetAgainstTheSampleBackend()
    {
        ScaledClock clock(100);
        sample::SampleBackend sample({});
        QVERIFY(sample.start() != 0);
        const std::shared_ptr<BackendClient> client
            = signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client;
        MonitoredDevice south;
        south.id = u"13"_s; // flapping: more outages than the sheet lists
        south.name = u"Sector South"_s;
        // The sheet requests its history as soon as it is built, so loading is what it shows until
        // the reply comes in.
        DeviceHistorySheet sheet(south, [client] { return client; });
        QVERIFY(sheet.findChild<QWidget*>(u"historyLoading"_s));
        QVERIFY(QTest::qWaitFor([&sheet] { return sheet.history().has_value(); }, 10000));
        settle();
        // Checked first, because the row count below proves the limit only when there are more
        // outages than rows.
        QVERIFY(sheet.history()->outages.size() > kHistoryOutageRows);
        QCOMPARE(sheet.findChildren<QWidget*>(u"outageRow"_s).size(), kHistoryOutageRows);
        QVERIFY(sheet.findChild<QWidget*>(u"chart:dm_signal"_s));
        QVERIFY(sheet.findChild<QLabel*>(u"historyFooter"_s)->text().startsWith(u"Tracked since "_s));

        MonitoredDevice market;
        market.id = u"16"_s; // pending: no history yet
        DeviceHistorySheet none(market, [client] { return client; });
        QVERIFY(QTest::qWaitFor([&none] { return none.history().has_value(); }, 10000));
        settle();
        QVERIFY(none.findChild<QWidget*>(u"historyNoOutages"_s));
        // A chart is left out when its series has nothing to draw, so its absence is expected here
        // and its presence above.
        QVERIFY(!none.findChild<QWidget*>(u"chart:dm_signal"_s));
        QCOMPARE(none.findChild<QLabel*>(u"historyFooter"_s)->text(), u"No history recorded yet"_s);
        QCOMPARE(none.findChildren<QLabel*>(u"uptimeValue"_s).first()->text(), u"—"_s);
    }

    void historyFailureAndLateReply()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const std::shared_ptr<BackendClient> client
            = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        const QString path = u"orvex-api/devices/history.php"_s;
        MonitoredDevice d;
        d.id = u"5"_s;
        // The backend reports success but the outages are a text. The failure therefore comes from
        // reading the reply and must show in the same way as a failed request.
        backend.enqueue(path, FakeReply::success(object(R"({"outages":"bad"})")));
        DeviceHistorySheet failed(d, [client] { return client; });
        QVERIFY(QTest::qWaitFor([&failed] { return failed.failed(); }, 10000));
        settle();
        QVERIFY(failed.findChild<QWidget*>(u"historyFailed"_s));
        QCOMPARE(backend.last().query.toString(), u"id=5"_s);

        // The reply is held back for 200 milliseconds so that the sheet can be deleted while its
        // request is still under way.
        backend.enqueue(
            path, FakeReply::success(object(R"({"status":"online","now":5})")).after(std::chrono::milliseconds(200)));
        auto* closing = new DeviceHistorySheet(d, [client] { return client; });
        // The count includes the first sheet's request. Waiting for it makes sure that the request
        // has really left before the sheet is deleted.
        QVERIFY(backend.waitForRequests(2));
        delete closing;
        // The reply lands on nothing: a third read still answers normally.
        backend.enqueue(path, FakeReply::success(object(R"({"status":"offline","now":5})")));
        DeviceHistorySheet after(d, [client] { return client; });
        QVERIFY(QTest::qWaitFor([&after] { return after.history().has_value(); }, 10000));
        // The delayed reply said online, so offline shows that this sheet received its own answer.
        QCOMPARE(after.history()->status, u"offline"_s);
    }
};

// These tests build real widgets, so they need a full application object and a Qt platform plugin
// to run on.
QTEST_MAIN(TestDeviceViews)
#include "tst_device_views.moc"
