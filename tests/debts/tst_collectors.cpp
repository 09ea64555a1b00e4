// The collectors' records and the rules the screens run on: who may be granted what, what an edit
// sends, and how long a request can still be cancelled on the server's clock.

#include "../controller/controller_fixture.h"

#include "app/debts/collectors.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// The rules are called directly, without a backend or a window. Input is built in place from JSON
// text or a filled struct, and the cancel window takes the device's time as an argument, so its
// rows do not depend on the machine's clock.
class TestCollectors : public QObject
{
    Q_OBJECT
private slots:
    // The editor's groups, as a table: every right in exactly one group, in the group's order.
    void permissionGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("money") << u"col_perm_group_money"_s
                               << QStringList{u"pay_full"_s, u"pay_partial"_s, u"pay_items"_s};
        QTest::newRow("subscribers") << u"col_perm_group_subs"_s
                                     << QStringList{u"activate"_s, u"add_subscriber"_s, u"edit_subscriber"_s,
                                            u"toggle_subscriber"_s, u"delete_subscriber"_s, u"manage_debts"_s,
                                            u"edit_location"_s, u"show_phone"_s};
        QTest::newRow("other") << u"col_perm_group_other"_s
                               << QStringList{u"send_messages"_s, u"view_devices"_s, u"view_logs"_s};
    }
    void permissionGroups()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, keys);
        const auto& groups = collectorPermissionGroups();
        // The group is looked up by its title key, so the groups may change places without failing
        // this test; the order of the keys inside a group may not.
        const auto it = std::find_if(
            groups.cbegin(), groups.cend(), [&](const CollectorPermissionGroup& g) { return g.titleKey == group; });
        // A failed QVERIFY returns from the test, which keeps the end iterator from being
        // dereferenced below.
        QVERIFY(it != groups.cend());
        QCOMPARE(it->keys, keys);
    }
    void everyRightSitsInOneGroup()
    {
        QStringList grouped;
        for (const CollectorPermissionGroup& g : collectorPermissionGroups())
            grouped += g.keys;
        QCOMPARE(grouped.size(), collectorPermissionKeys().size());
        QStringList sorted = grouped;
        sorted.sort();
        QStringList all = collectorPermissionKeys();
        all.sort();
        // Equal sorted lists mean that no right is left out of the groups and none is there that
        // the key list lacks. A key repeated in both lists would still pass, which is why the set
        // is counted next.
        QCOMPARE(sorted, all);
        QCOMPARE(QSet<QString>(grouped.cbegin(), grouped.cend()).size(), grouped.size());
    }

    // Only the JSON true grants; a missing or empty status is active, other spellings are not.
    void collectorReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("granted");
        // Of the four flags only pay_full is granted: the number 1 and the text '1' do not count
        // as true. The status is absent, so the collector is active.
        QTest::newRow("mixed flags") << QByteArray("{'id':42,'permissions':{'pay_full':true,'pay_partial':1,"
                                                   "'view_logs':'1','activate':false}}")
                                     << true << QStringList{u"pay_full"_s};
        // Permissions may arrive as an empty array instead of an object; that has to read as no
        // rights.
        QTest::newRow("empty status") << QByteArray("{'status':'','permissions':[]}") << true << QStringList{};
        QTest::newRow("inactive") << QByteArray("{'status':'inactive'}") << false << QStringList{};
        QTest::newRow("capital A") << QByteArray("{'status':'Active'}") << false << QStringList{};
    }
    void collectorReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(QStringList, granted);
        const Collector c = Collector::fromJson(js(json.constData()).as_object());
        QCOMPARE(c.isActive(), active);
        // Granted keys are gathered in the order of collectorPermissionKeys, so a row with several
        // rights must list them in that order.
        QStringList got;
        for (const QString& key : collectorPermissionKeys())
            if (c.granted(key))
                got << key;
        QCOMPARE(got, granted);
    }
    void collectorLabelsAndIds()
    {
        const Collector c = Collector::fromJson(js("{'id':42,'username':'ali','display_name':''}").as_object());
        // The JSON holds the number 42, and the record keeps it as text.
        QCOMPARE(c.id, u"42"_s);
        // An empty display name counts as none, and the label falls back to the username.
        QCOMPARE(c.label(), u"ali"_s);
        const CollectionRequest r = CollectionRequest::fromJson(
            js("{'id':7,'router_id':'s4-9','router_name':'Tower','created_at':'2024-05-01 14:30:59'}").as_object());
        // The seconds are cut, not rounded: 14:30:59 becomes 14:30. With the router id s4-9 the
        // line names the SAS4 management and leaves out the router's own name, Tower.
        QCOMPARE(collectionMetaLine(r, u"en"), u"2024-05-01 14:30 · SAS4 management"_s);
        // A stamp with a date alone has no seconds to cut and comes back unchanged.
        QCOMPARE(shortStamp(u"2024-05-01"_s), u"2024-05-01"_s);
    }

    // Name and phone trimmed, the password only when typed (blanks kept), every right as 1 or 0.
    void updateFields()
    {
        CollectorEdit edit;
        edit.name = u"  علي  "_s;
        edit.phone = u" 0770 "_s;
        edit.active = false;
        edit.permissions[u"show_phone"_s] = true;
        QList<std::pair<QString, QString>> fields = collectorUpdateFields(edit);
        // Three fields for name, phone and status, then one for each right: the groups above hold
        // 3 + 8 + 3 = 14. A new right changes this count.
        QCOMPARE(fields.size(), 3 + 14);
        QCOMPARE(fields[0], std::pair(u"display_name"_s, u"علي"_s));
        QCOMPARE(fields[1], std::pair(u"phone"_s, u"0770"_s));
        QCOMPARE(fields[2], std::pair(u"status"_s, u"inactive"_s));
        // pay_full was not put in the map, yet it is sent, as 0: a right missing from the edit is
        // a right refused.
        QCOMPARE(fields[3], std::pair(u"perm_pay_full"_s, u"0"_s));
        QCOMPARE(fields.last(), std::pair(u"perm_show_phone"_s, u"1"_s));
        edit.newPassword = u" secret "_s;
        fields = collectorUpdateFields(edit);
        // A typed password goes between the status and the rights, so perm_pay_full moves from
        // index 3 to 4.
        QCOMPARE(fields[3], std::pair(u"password"_s, u" secret "_s));
    }

    // The cancel window on the server's clock: the device's clock may be off either way.
    void cancelWindowOnServerClock_data()
    {
        QTest::addColumn<int>("deviceSkewSeconds"); // device clock minus the server's
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cancelUntil");
        QTest::addColumn<qint64>("left");
        // The server answers at 12:00:00 in each row, so this deadline leaves 90 seconds at that
        // moment.
        const QString until = u"2026-12-01 12:01:30"_s;
        QTest::newRow("right clock") << 0 << 0 << u"pending"_s << until << qint64(90);
        QTest::newRow("device 10 min fast") << 600 << 0 << u"pending"_s << until << qint64(90);
        QTest::newRow("device 10 min slow") << -600 << 0 << u"pending"_s << until << qint64(90);
        QTest::newRow("slow, 30 s later") << -600 << 30 << u"pending"_s << until << qint64(60);
        // 90 - 91 would be -1; a window that has passed reports 0, not a negative number.
        QTest::newRow("fast, window passed") << 600 << 91 << u"pending"_s << until << qint64(0);
        // The deadline is still ahead, but only a pending request can be cancelled, so nothing is
        // left.
        QTest::newRow("confirmed") << 0 << 0 << u"confirmed"_s << until << qint64(0);
        QTest::newRow("no deadline") << 0 << 0 << u"pending"_s << QString() << qint64(0);
        QTest::newRow("not a date") << 0 << 0 << u"pending"_s << u"soon"_s << qint64(0);
    }
    void cancelWindowOnServerClock()
    {
        QFETCH(int, deviceSkewSeconds);
        QFETCH(int, secondsLater);
        QFETCH(QString, status);
        QFETCH(QString, cancelUntil);
        QFETCH(qint64, left);
        const QDateTime serverAnswer(QDate(2026, 12, 1), QTime(12, 0));
        // The extra 250 ms make the device's time fall between whole seconds, while the server's
        // stamp has none. The offset has to absorb both this and the skew, so that the result is
        // still exactly 90.
        const QDateTime deviceAtAnswer = serverAnswer.addSecs(deviceSkewSeconds).addMSecs(250);
        const qint64 offset = serverClockOffsetMs(u"2026-12-01 12:00:00"_s, deviceAtAnswer);
        CollectionRequest r;
        r.status = status;
        r.cancelUntil = cancelUntil;
        // Time passes on the device's clock only, while the offset stays as measured at the
        // answer. Ten minutes slow and 30 s later gives 12:00:30 on the server's clock, hence 60 s
        // left.
        QCOMPARE(cancelSecondsLeft(r, offset, deviceAtAnswer.addSecs(secondsLater)), left);
    }
    void unreadableServerTimeMeansNoOffset()
    {
        // An empty or unreadable stamp gives 0, which leaves the device's clock as it is.
        QCOMPARE(serverClockOffsetMs(QString(), QDateTime::currentDateTime()), qint64(0));
        QCOMPARE(serverClockOffsetMs(u"yesterday"_s, QDateTime::currentDateTime()), qint64(0));
    }

    void countdownText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"00:00"_s;
        QTest::newRow("125") << qint64(125) << u"02:05"_s;
        // Minutes run on past 59, as there is no hours part: 6000 / 60 = 100.
        QTest::newRow("6000") << qint64(6000) << u"100:00"_s;
    }
    void countdownText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The qualifier is needed: inside the class the plain name means this test slot, which
        // hides the function.
        QCOMPARE(orvex::countdownText(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestCollectors)
#include "tst_collectors.moc"
