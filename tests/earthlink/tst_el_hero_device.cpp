// The dashboards' device card over a controller signed in to the sample backend on 127.0.0.1: the
// device texts as a table, the EarthLink and SAS4 choices kept apart locally and on the backend,
// the readings it keeps, a reply for a device no longer shown dropped, no read while hidden or in
// the background, and the picker's rows.
// ORVEX_SHOTS_DIR=<folder> saves the card and the picker in Arabic and English, light and dark.

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/earthlink/el_hero_device.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "sample_backend/devices_world.h"
#include "tests/support/navigator_root.h"
#include "tests/support/sample_controller_fixture.h"

#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture is declared first and so destroyed last: the scope, the root widget and the cards in
// it all lean on its controller and store. The destructor takes the navigator down before any
// member goes.
struct CardWindow
{
    SampleControllerFixture f;
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;
    QWidget* home = nullptr;

    CardWindow()
    {
        scope.overrideWithValue(localStoreProvider, f.store);
        // This shared pointer has no owner behind it, so it hands out the controller without ever
        // deleting it; the fixture keeps the ownership.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), f.controller.get()));
        navigator = fillRootWithNavigator(root, 760);
        home = new QWidget;
        new QVBoxLayout(home);
        navigator->setHome(home);
    }
    // The global navigator pointer is cleared first, so nothing can reach the navigator through it
    // while it is being deleted.
    ~CardWindow()
    {
        setRootNavigator(nullptr);
        delete navigator;
    }
    // The suffix separates the choices: empty for the EarthLink dashboard, "|sas4" for the other.
    // Cards stack in the same home layout, so several can live side by side, and home owns them.
    HeroDeviceCard* addCard(const QString& suffix)
    {
        auto* card = new HeroDeviceCard(scope, suffix);
        card->setFixedHeight(132);
        home->layout()->addWidget(card);
        return card;
    }
    void show()
    {
        root.show();
        // In a helper a failing QVERIFY only leaves the helper; the test is marked failed, but its
        // body runs on.
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
    // Gives a reference into the sample world, so it shows the live list. The user "manager" must
    // exist there, as the lookup result isn't checked.
    QList<sample::SampleDevice>& devices()
    {
        const qint64 owner = f.sample.world().userByUsername(u"manager"_s)->id;
        return f.sample.world().devices().networkOf(owner, f.sample.world().now().toSecsSinceEpoch()).devices;
    }
    sample::SampleDevice onlineDevice()
    {
        for (const sample::SampleDevice& d : devices())
            if (d.behaviour == u"online")
                return d;
        // qFatal ends the process, so no return value is needed after it.
        qFatal("no online sample device");
    }
    QString userId() const { return f.controller->currentUserId(); }
    // Skips a route that is already closing, so a sheet on its way out isn't taken for an open
    // one.
    HeroDevicePickerSheet* picker() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* sheet = route->content()->findChild<HeroDevicePickerSheet*>())
                    return sheet;
        return nullptr;
    }
};

// Also waits until no read is out, so the caller starts from a quiet card.
void waitForReadings(HeroDeviceCard* card, qsizetype n)
{
    // At least: the card's own 3 s tick may add one.
    QVERIFY(QTest::qWaitFor([&] { return !card->polling() && card->rxSeries().size() >= n; }, 10'000));
}

} // namespace

class TestElHeroDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installAppFonts();
        applyLook({u"en"_s, true});
    }

    // Traffic rates use factors of 1024 and give megabits of 1e6: 1.5 Mb is 1.5 × 1024 × 1024 /
    // 1e6 = 1.572864, and 800kb is 800 × 1024 / 1e6 = 0.8192. Plain bps is only divided, and text
    // without a rate gives 0.
    void theDeviceTextsReadAsTheMonitorWritesThem()
    {
        QCOMPARE(rateToMbit(u"1.5 Mb"_s), 1.572864);
        QCOMPARE(rateToMbit(u"800kb"_s), 0.8192);
        QCOMPARE(rateToMbit(u"12 bps"_s), 0.000012);
        QCOMPARE(rateToMbit(u"2 GB/s"_s), 2.0 * 1024 * 1024 * 1024 / 1e6);
        QCOMPARE(rateToMbit(u"n/a"_s), 0.0);

        // Link speeds use factors of 1000 instead, so 1Gbps is 1000 and 500 kbps is 0.5. A speed
        // of zero counts as no link, the same as words without a number.
        const QList<std::pair<QString, std::optional<double>>> speeds{{u"1Gbps"_s, 1000.0}, {u"100Mbps"_s, 100.0},
            {u"500 kbps"_s, 0.5}, {u"unplugged"_s, std::nullopt}, {u"link down"_s, std::nullopt}, {u""_s, std::nullopt},
            {u"0Mbps"_s, std::nullopt}, {u"auto"_s, std::nullopt}};
        for (const auto& [text, mbps] : speeds)
            QVERIFY2(linkSpeedMbps(text) == mbps, qPrintable(text));

        // From 1000 Mbps up the chip counts whole gigabits, so 2500Mbps shows 2G. 100M is good and
        // 10M is not, and text without a speed gets the cross.
        const QList<std::tuple<QString, QString, bool>> chips{{u"100Mbps"_s, u"100M"_s, true},
            {u"10Mbps"_s, u"10M"_s, false}, {u"1Gbps"_s, u"1G"_s, true}, {u"2500Mbps"_s, u"2G"_s, true},
            {u"unplugged"_s, u"✕"_s, false}, {u"auto"_s, u"✕"_s, false}};
        for (const auto& [text, label, good] : chips) {
            const PortSpeedChip chip = portSpeedChip(text);
            QCOMPARE(chip.text, label);
            QCOMPARE(chip.good, good);
        }

        // Keeps the two largest units, in lower case and without blanks: "3w2d4h" becomes "3w2d".
        // Text that isn't an uptime is cut to eight characters, which for "forever and ever"
        // includes the blank.
        const QList<std::pair<QString, QString>> uptimes{{u"3w2d4h"_s, u"3w2d"_s}, {u"5H 10M"_s, u"5h10m"_s},
            {u"45s"_s, u"45s"_s}, {u"forever and ever"_s, u"forever "_s}, {u"short"_s, u"short"_s}};
        for (const auto& [text, shortText] : uptimes)
            QCOMPARE(shortUptime(text), shortText);
    }

    // Two cards with different scope keys share one window and one user; choosing on one must
    // leave the other without a device, both in the local store and on the backend.
    void theTwoDashboardsKeepTheirOwnDeviceAndReadIt()
    {
        CardWindow w;
        HeroDeviceCard* el = w.addCard(QString());
        HeroDeviceCard* s4 = w.addCard(u"|sas4"_s);
        w.show();
        QCOMPARE(el->scopeKey(), w.userId());
        QCOMPARE(s4->scopeKey(), w.userId() + u"|sas4"_s);
        // Signed in to the backend, no device chosen yet: both ask for one.
        QVERIFY(!el->promptText().isEmpty());
        QCOMPARE(s4->promptText(), el->promptText());

        const sample::SampleDevice device = w.onlineDevice();
        s4->choose(device.id, device.name);
        QCOMPARE(w.f.store->text(heroDeviceIdKey(w.userId() + u"|sas4"_s)), device.id);
        QCOMPARE(w.f.store->text(heroDeviceNameKey(w.userId() + u"|sas4"_s)), device.name);
        // The key without the suffix must stay unset, or the EarthLink card would take over the
        // SAS4 choice.
        QCOMPARE(w.f.store->text(heroDeviceIdKey(w.userId())), std::nullopt);
        QCOMPARE(el->deviceId(), QString());
        QVERIFY(s4->promptText().isEmpty());
        QCOMPARE(s4->pollInterval(), 3000);
        waitForReadings(s4, 1);
        QVERIFY(!s4->offline());

        // The backend keeps the choice under the scope, so it follows the user.
        const sample::User* user = w.f.sample.world().userByUsername(u"manager"_s);
        const std::string key = QString(u"hero_device|"_s + w.userId() + u"|sas4"_s).toStdString();
        // The local store is written at once, but the backend gets the choice over the network, so
        // this has to wait. For a user id of 7 the key would be "hero_device|7|sas4".
        QVERIFY(QTest::qWaitFor([&] { return user->uiPrefs.contains(key); }, 10'000));
        QCOMPARE(QString::fromStdString(std::string(user->uiPrefs.at(key).at("id").as_string())), device.id);
        QVERIFY(!user->uiPrefs.contains(QString(u"hero_device|"_s + w.userId()).toStdString()));

        // A card built later reads the kept choice of its own scope only.
        HeroDeviceCard* again = w.addCard(u"|sas4"_s);
        // Checked without waiting, so the kept choice has to be read while the card is being
        // built.
        QCOMPARE(again->deviceId(), device.id);
        QCOMPARE(again->deviceName(), device.name);
        QCOMPARE(w.addCard(QString())->deviceId(), QString());
    }

    void readingsAreKeptTwentyEightDeepAndAFailureMarksTheDeviceOffline()
    {
        CardWindow w;
        HeroDeviceCard* card = w.addCard(QString());
        w.show();
        const sample::SampleDevice device = w.devices().first();
        card->choose(device.id, device.name);
        waitForReadings(card, 1);
        // A read skipped because one is out still adds that one's reading.
        for (int i = 0; i < 30; ++i) {
            detach(card->poll());
            QVERIFY(QTest::qWaitFor([&] { return !card->polling(); }, 10'000));
        }
        QCOMPARE(card->rxSeries().size(), 28);
        QCOMPARE(card->txSeries().size(), 28);
        // New readings go to the end of the series.
        QCOMPARE(card->rxSeries().last(), card->rxNow());

        // An unknown device answers with an error: marked offline, readings kept.
        card->choose(u"no-such-device"_s, u"Gone"_s);
        // Choosing another device empties the series at once, before its first read answers.
        QVERIFY(card->rxSeries().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !card->polling() && card->offline(); }, 10'000));
        // A failed read adds no entry, not even a zero.
        QVERIFY(card->rxSeries().isEmpty());
    }

    void aReplyForTheLastDeviceIsDroppedAndNothingIsReadUnseen()
    {
        CardWindow w;
        HeroDeviceCard* card = w.addCard(QString());
        w.show();
        const QList<sample::SampleDevice> devices = w.devices();
        QVERIFY(devices.size() >= 2);
        card->choose(devices[0].id, devices[0].name);
        // choose() starts its read before returning, so the second choice below is sure to fall
        // while the first read is out.
        QVERIFY(card->polling());
        // Chosen while the first device's read is out: its answer must not land on the second.
        card->choose(devices[1].id, devices[1].name);
        QVERIFY(QTest::qWaitFor([&] { return !card->polling(); }, 10'000));
        // The only read that was out has ended, and the series is still empty, so its answer was
        // thrown away.
        QVERIFY(card->rxSeries().isEmpty());
        QCOMPARE(card->deviceId(), devices[1].id);

        // In the background and while hidden a tick reads nothing.
        AppForeground::instance().setValue(false);
        detach(card->poll());
        // A read that starts sets polling() before the call returns, so checking right after
        // poll() is enough to see that none did.
        QVERIFY(!card->polling());
        // The card is hidden before the foreground comes back, so the next poll tests hiding
        // alone. The foreground value is shared by the process and has to be true again for later
        // tests.
        card->hide();
        AppForeground::instance().setValue(true);
        detach(card->poll());
        QVERIFY(!card->polling());
        card->show();
        detach(card->poll());
        waitForReadings(card, 1);
    }

    // Goes the user's way for each look: a click on a card without a device opens the picker, and
    // a click on a row chooses that device.
    void thePickerListsTheMonitorsDevicesAndChoosesOne()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            CardWindow w;
            HeroDeviceCard* card = w.addCard(u"|sas4"_s);
            w.show();
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
            QVERIFY(QTest::qWaitFor([&] { return w.picker() != nullptr; }, 10'000));
            const QList<QAbstractButton*> rows
                = w.picker()->findChildren<QAbstractButton*>(QString(), Qt::FindChildrenRecursively);
            QVERIFY(!rows.isEmpty());
            const QString firstId = w.devices().first().id;
            // Rows are found by an object name made from the device id; changing that name in the
            // picker breaks this lookup.
            QAbstractButton* first = w.picker()->findChild<QAbstractButton*>(u"heroDeviceRow_"_s + firstId);
            QVERIFY(first);
            shoot(&w.root, u"hero_picker_"_s + look.suffix());
            QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
            QVERIFY(QTest::qWaitFor([&] { return card->deviceId() == firstId; }, 5000));
            waitForReadings(card, 1);
            // Asks for a second reading, so the pictured card has a series of at least two.
            detach(card->poll());
            waitForReadings(card, 2);
            shoot(&w.root, u"hero_card_"_s + look.suffix());
        }
        // Leaves the look as initTestCase set it instead of the loop's last one.
        applyLook({u"en"_s, true});
    }
};

QTEST_MAIN(TestElHeroDevice)
#include "tst_el_hero_device.moc"
