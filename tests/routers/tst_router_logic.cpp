/*
 * Checks the routers area's functions that turn text or JSON into values, with no session, backend
 * or window involved. The address and uptime checks run from data tables, one row for each rule,
 * while the others compare a few inputs directly. Since the functions work on plain arguments, the
 * tests share no state and can run in any order.
 */
#include "app/base/json_read.h"
#include "app/routers/ppp_user.h"
#include "app/routers/router_header.h"
#include "app/routers/router_records.h"
#include "app/routers/routing_switches.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Pure pieces of the routers area: the address check, the header's texts and picture keys, the
// routing groups and the subscriber form's expiry.
class TestRouterLogic : public QObject
{
    Q_OBJECT

private slots:
    void checksRouterAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: valid
        QTest::newRow("empty") << QString() << u"required_field"_s;
        QTest::newRow("spaces") << u"   "_s << u"required_field"_s;
        QTest::newRow("plain") << u"192.168.88.1"_s << QString();
        QTest::newRow("spaces around") << u" 10.0.0.1 "_s << QString();
        // Leading zeros are accepted as long as a group has at most three digits and stays within
        // 255.
        QTest::newRow("leading zeros") << u"010.001.000.255"_s << QString();
        QTest::newRow("above 255") << u"256.1.1.1"_s << u"router_ip_invalid"_s;
        QTest::newRow("three groups") << u"1.2.3"_s << u"router_ip_invalid"_s;
        QTest::newRow("five groups") << u"1.2.3.4.5"_s << u"router_ip_invalid"_s;
        QTest::newRow("letters") << u"a.b.c.d"_s << u"router_ip_invalid"_s;
        QTest::newRow("four digits") << u"1.2.3.1000"_s << u"router_ip_invalid"_s;
        QTest::newRow("space inside") << u"1.2. 3.4"_s << u"router_ip_invalid"_s;
        // These characters are digits to Unicode-aware checks such as QChar::isDigit, so the
        // address check must accept 0 to 9 only.
        QTest::newRow("arabic digits") << u"١.٢.٣.٤"_s << u"router_ip_invalid"_s;
    }
    void checksRouterAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // A valid address yields no key, which value_or turns into the empty text used in the
        // table.
        QCOMPARE(validateRouterIpKey(text).value_or(QString()), key);
    }

    void compactsUptimes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // Only the two leading units are kept, so hours, minutes and seconds drop out here.
        QTest::newRow("units") << u"1w2d3h4m5s"_s << u"1w 2d"_s;
        QTest::newRow("days and clock") << u"2d04:05:06"_s << u"2d 4h"_s;
        QTest::newRow("clock") << u"05:30:00"_s << u"5h 30m"_s;
        // Seconds are not shown: 45s becomes 0m. An uptime that is zero throughout comes back as
        // written, as the next two rows show.
        QTest::newRow("seconds only") << u"45s"_s << u"0m"_s;
        QTest::newRow("zero seconds") << u"0s"_s << u"0s"_s;
        QTest::newRow("zero clock") << u"00:00:00"_s << u"00:00:00"_s;
        QTest::newRow("both forms") << u"1w2d03:04:05"_s << u"1w 2d"_s;
        QTest::newRow("empty") << u"  "_s << QString();
        QTest::newRow("upper case") << u" 3H "_s << u"3h"_s;
    }
    void compactsUptimes()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(compactUptime(input), output);
    }

    void writesCpuLoads()
    {
        QCOMPARE(cpuLoadText(u"37"_s), u"37%"_s);
        // A percent sign already present is not doubled, and blank input gives an empty text
        // rather than a lone sign.
        QCOMPARE(cpuLoadText(u" 12% "_s), u"12%"_s);
        QCOMPARE(cpuLoadText(u" "_s), QString());
    }

    void findsBoardPictureKeys()
    {
        // Each plus sign is tried as the word plus, as a dash and left out. The order is part of
        // the result, since whole lists are compared.
        QCOMPARE(boardSlugCandidates(u"RB4011iGS+RM"_s),
            (QStringList{u"rb4011igsplusrm"_s, u"rb4011igs-rm"_s, u"rb4011igsrm"_s}));
        QCOMPARE(boardSlugCandidates(u"hAP ax²"_s), QStringList{u"hap-ax2"_s});
        // The lookup keys widen the slug rb5009ug-s-in: its last part is dropped, or replaced by
        // rm or out. The slug itself must appear only once.
        const QStringList keys = boardLookupKeys(boardSlugCandidates(u"RB5009UG+S+IN"_s));
        for (const QString& k : {u"rb5009ug-s-in"_s, u"rb5009ug-s"_s, u"rb5009ug-s-rm"_s, u"rb5009ug-s-out"_s})
            QVERIFY2(keys.contains(k), qPrintable(k));
        QCOMPARE(keys.count(u"rb5009ug-s-in"_s), 1);

        const auto index = buildDeviceLogoIndex(
            {u"assets/images/devices/mikrotik-rb4011.png"_s, u"assets/images/devices/mikrotik-rb4011.webp"_s,
                u"assets/images/devices/mikrotik-CCR2004-1G-12S.png"_s, u"assets/images/other/mikrotik-x.png"_s});
        // Four paths give two entries: the png and webp of rb4011 share one key, for which the
        // webp is kept, and the picture outside the devices folder is ignored. Keys are in lower
        // case and without the mikrotik prefix.
        QCOMPARE(index.size(), 2);
        QCOMPARE(index[0].first, u"ccr2004-1g-12s"_s);
        QCOMPARE(index[1].second, u"assets/images/devices/mikrotik-rb4011.webp"_s);
    }

    void readsRoutingGroups()
    {
        const auto parse = [](const char* text) {
            const auto v = parseJson(QByteArray(text).replace('\'', '"'));
            return parseRoutingSwitchGroups(&*v);
        };
        const auto groups = parse("[{'key':'tiktok','count':'7'},{'key':'nope'},{'count':3},"
                                  "{'key':'youtube','count':7.0,'state':'on'}]");
        // The entry with the key nope and the one without a key are skipped, which leaves two of
        // four.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].key, u"tiktok"_s); // the reply's order, not the table's
        // The count is read from the text '7', while the number 7.0 further down gives 0. A
        // missing state reads as off.
        QCOMPARE(groups[0].count, 7);
        QCOMPARE(groups[0].state, u"off"_s);
        QCOMPARE(groups[1].count, 0);
        QCOMPARE(groups[1].state, u"on"_s);
        // An object in place of the array, or no value at all, means no groups and is not an
        // error.
        QVERIFY(parse("{'key':'youtube'}").isEmpty());
        QVERIFY(parseRoutingSwitchGroups(nullptr).isEmpty());
        // A stray element is an error the caller turns into a failed load, not a crash.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parse("[{'key':'youtube'}, 5]"));
    }

    void readsSubscriberExpiry()
    {
        QVERIFY(!formExpiryOf(u"UP-2025"_s));
        QVERIFY(!formExpiryOf(QString()));
        // A date without a time is refused; with a time, the seconds may be left out.
        QVERIFY(!formExpiryOf(u"2025-03-01"_s));
        QCOMPARE(formExpiryOf(u"2025-03-01 14:30"_s)->time(), QTime(14, 30));
        QCOMPARE(formExpiryOf(u"2025-03-01 14:30:15"_s)->time(), QTime(14, 30, 15));
    }

    void filtersLogsByExactLevel()
    {
        QList<RouterLogEntry> logs(4);
        logs[0].level = u"critical"_s;
        logs[1].level = u"Critical"_s;
        logs[2].level = u"warning"_s;
        logs[3].level = u"info"_s;
        QCOMPARE(logsForFilter(logs, u"all"_s).size(), 4);
        // The level is compared with its case, so "Critical" is not counted and one entry remains.
        QCOMPARE(logsForFilter(logs, u"critical"_s).size(), 1);
        QCOMPARE(logsForFilter(logs, u"error"_s).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRouterLogic)
#include "tst_router_logic.moc"
