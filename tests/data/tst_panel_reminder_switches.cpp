/*
 * Checks that a panel's reminder switch saves its state, plans when turned on and withdraws its
 * notifications when turned off. One body runs for EarthLink and for SAS4, with the roles of own
 * and other panel swapped. Recording planners are put into the service registry, where setEnabled
 * finds them without being handed them, and the lists they keep show which planner ran and whether
 * it was forced.
 */
#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/store/prefs_store.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Derives from whichever planner type it is given, so one class stands in for both panels. plan()
// finishes without waiting for anything and leaves an entry such as "en/forced".
template <typename Planner> class RecordingPlanner final : public Planner
{
public:
    QStringList calls;
    QCoro::Task<> plan(QString language, bool force) override
    {
        calls << language + (force ? u"/forced"_s : u"/unforced"_s);
        co_return;
    }
};

} // namespace

// The panel systems' reminder switches: stored under their keys, on plans through the system's
// planner (forced), off withdraws only that system's block.
class TestPanelReminderSwitches : public QObject
{
    Q_OBJECT

private slots:
    void switches_data()
    {
        QTest::addColumn<bool>("earthlink");
        QTest::newRow("EarthLink") << true;
        QTest::newRow("SAS4") << false;
    }
    void switches()
    {
        QFETCH(bool, earthlink);
        test::ScaledClock clock(1.0);
        QTemporaryDir dir;
        auto prefs = PrefsStore::open(dir.filePath(u"prefs.sqlite"_s));
        QVERIFY(prefs);
        ProviderScope scope;
        LocalNotifier notifier(nullptr);
        auto elPlanner = std::make_shared<RecordingPlanner<EarthlinkExpiryPlanner>>();
        auto s4Planner = std::make_shared<RecordingPlanner<Sas4ExpiryPlanner>>();
        scope.read(serviceRegistryProvider).provide<EarthlinkExpiryPlanner>(elPlanner);
        scope.read(serviceRegistryProvider).provide<Sas4ExpiryPlanner>(s4Planner);
        const QDateTime soon = clock.now().addDays(1);
        // The same key goes into three blocks, so the checks at the end can tell a withdrawal by
        // block from one by key. The time is a day ahead, which keeps the entries pending during
        // the test.
        for (int block : {notifyblocks::ownSubscriberExpiry, notifyblocks::earthlinkExpiry, notifyblocks::sas4Expiry})
            QVERIFY(notifier.scheduleAt(block, u"k"_s, u"t"_s, u"b"_s, soon, u"p"_s));

        PanelExpiryReminders panels(prefs, [&notifier] { return &notifier; });
        // The two accessors return different types, so the cast gives both branches the common
        // base and the reference binds to the notifier inside panels.
        PanelExpiryRemindersNotifier& chosen
            = earthlink ? static_cast<PanelExpiryRemindersNotifier&>(panels.earthlink()) : panels.sas4();
        const QString key
            = earthlink ? QString(storekeys::earthlinkExpiryReminders) : QString(storekeys::sas4ExpiryReminders);
        const int own = earthlink ? notifyblocks::earthlinkExpiry : notifyblocks::sas4Expiry;
        const int other = earthlink ? notifyblocks::sas4Expiry : notifyblocks::earthlinkExpiry;
        // The preferences file is new, and with nothing stored the switch reads as off.
        QVERIFY(!chosen.state());

        QCoro::waitFor(chosen.setEnabled(true, u"en"_s));
        QVERIFY(chosen.state());
        QCOMPARE(prefs->value(key), u"true"_s);
        QCOMPARE(earthlink ? elPlanner->calls : s4Planner->calls, QStringList{u"en/forced"_s});
        QVERIFY((earthlink ? s4Planner->calls : elPlanner->calls).isEmpty());
        // A new run starts from what was stored.
        PanelExpiryReminders again(prefs, [&notifier] { return &notifier; });
        QVERIFY((earthlink ? static_cast<PanelExpiryRemindersNotifier&>(again.earthlink()) : again.sas4()).state());

        QCoro::waitFor(chosen.setEnabled(false, u"en"_s));
        QVERIFY(!chosen.state());
        QCOMPARE(prefs->value(key), u"false"_s);
        // Only the chosen panel's block is emptied; the other panel's and the own system's entries
        // keep their key.
        QVERIFY(notifier.pendingKeys(own).isEmpty());
        QCOMPARE(notifier.pendingKeys(other), QSet<QString>{u"k"_s});
        QCOMPARE(notifier.pendingKeys(notifyblocks::ownSubscriberExpiry), QSet<QString>{u"k"_s});
    }
};

QTEST_GUILESS_MAIN(TestPanelReminderSwitches)
#include "tst_panel_reminder_switches.moc"
