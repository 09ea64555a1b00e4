/*
 * Feeds small JSON fixtures through parseObject into AccountSystemsStatus::fromJson, then
 * questions the resulting map with collectorMayUse and systemRecordFor. The round trip runs the
 * other way as well: a status built by hand is written to exact text, parsed and compared with the
 * original. Stored names and key strings are compared literally, because they have to match values
 * saved earlier. The tests keep no shared state, so their order does not matter.
 */
#include "app/net/system_membership.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A fixture that does not parse, or whose top level is not an object, ends the whole run through
// qFatal, so a typo in a fixture cannot pass for a failed expectation. The text must be
// null-terminated, since the string_view measures its length that way.
JsonObject parseObject(const char* text)
{
    auto v = parseJson(std::string_view(text));
    if (!v || !v->is_object())
        qFatal("bad fixture");
    return v->get_object();
}

} // namespace

// Reading the systems record from the reply, the cache round trip and the collector rule.
class TestSystemMembership : public QObject
{
    Q_OBJECT

private slots:
    void namesReadBack_data()
    {
        // The optional separates a value that was never stored from one that was stored but is not
        // recognised; both read back as none.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<int>("expected"); // -1: none
        // The numbers are the enumerators' own values, so reordering ManagementSystem breaks these
        // rows.
        QTest::newRow("orvex") << std::optional<QString>(u"orvex"_s) << 0;
        QTest::newRow("earthlink") << std::optional<QString>(u"earthlink"_s) << 1;
        QTest::newRow("sas4") << std::optional<QString>(u"sas4"_s) << 2;
        QTest::newRow("old name own") << std::optional<QString>(u"own"_s) << -1;
        QTest::newRow("different case") << std::optional<QString>(u"SAS4"_s) << -1;
        QTest::newRow("empty") << std::optional<QString>(u""_s) << -1;
        QTest::newRow("absent") << std::optional<QString>() << -1;
    }
    void namesReadBack()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(int, expected);
        const auto system = managementSystemByName(stored);
        // Casting to int lets one column cover both outcomes, with -1 free to mean none because
        // the values start at 0.
        QCOMPARE(system.has_value() ? int(*system) : -1, expected);
    }

    void keysCarryTheUserId()
    {
        // The user id is the last part of the key, so two users never share an entry. The version
        // in the prefix is part of the match too: a changed prefix no longer finds what was saved
        // under the present one.
        QCOMPARE(lastSystemKeyFor(u"42"_s), u"management_system_last_v3_42"_s);
        QCOMPARE(defaultSystemKeyFor(u"42"_s), u"management_system_default_v3_42"_s);
        QCOMPARE(accountSystemsKeyFor(u"42"_s), u"account_systems_v1_42"_s);
    }

    void readsReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("hasOrvex");
        QTest::addColumn<bool>("hasEarthlink");
        QTest::addColumn<bool>("hasSas4");
        // The order is fixed, as readsReply picks the flags by index 0, 1 and 2.
        QTest::addColumn<QList<bool>>("mayUse"); // orvex, earthlink, sas4

        QTest::newRow("systems member, earthlink only")
            << QByteArray("{\"systems\":{\"earthlink\":{\"account\":\"el1\",\"collector_access\":true}}}") << false
            << true << false << QList<bool>{false, true, false};
        // Without a "systems" member the object itself is searched. The empty orvex record is
        // enough for a collector to use orvex, while earthlink and sas4 also need
        // collector_access.
        QTest::newRow("inner object directly, text under sas4 skipped") << QByteArray(
            "{\"orvex\":{},\"sas4\":\"yes\"}") << true << false << false << QList<bool>{true, false, false};
        QTest::newRow("systems not an object: data itself")
            << QByteArray("{\"systems\":[1],\"earthlink\":{\"collector_access\":true}}") << false << true << false
            << QList<bool>{false, true, false};
        // Both entries exist, yet the number 1 and the text "true" leave the access flag off, so
        // having an entry and having access are separate results.
        QTest::newRow("only boolean true grants access") << QByteArray(
            "{\"systems\":{\"earthlink\":{\"collector_access\":1},\"sas4\":{\"collector_access\":\"true\"}}}")
                                                         << false << true << true << QList<bool>{false, false, false};
        QTest::newRow("null entries give none") << QByteArray("{\"systems\":{\"orvex\":null}}") << false << false
                                                << false << QList<bool>{false, false, false};
    }
    void readsReply()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, hasOrvex);
        QFETCH(bool, hasEarthlink);
        QFETCH(bool, hasSas4);
        QFETCH(QList<bool>, mayUse);

        const AccountSystemsStatus status = AccountSystemsStatus::fromJson(parseObject(data.constData()));
        QCOMPARE(status.systems.contains(ManagementSystem::orvex), hasOrvex);
        QCOMPARE(status.systems.contains(ManagementSystem::earthlink), hasEarthlink);
        QCOMPARE(status.systems.contains(ManagementSystem::sas4), hasSas4);
        // collectorMayUse takes an optional, where an empty one means the status is not known yet.
        const std::optional<AccountSystemsStatus> known = status;
        QCOMPARE(collectorMayUse(known, ManagementSystem::orvex), mayUse[0]);
        QCOMPARE(collectorMayUse(known, ManagementSystem::earthlink), mayUse[1]);
        QCOMPARE(collectorMayUse(known, ManagementSystem::sas4), mayUse[2]);
    }

    void unknownStatusAllowsNothing()
    {
        // This includes orvex, which needs no access flag once its record is there: an unknown
        // status is not read as membership.
        for (ManagementSystem s : enumValues<ManagementSystem>())
            QVERIFY(!collectorMayUse(std::nullopt, s));
    }

    void fieldsTakeScalarsAsText()
    {
        // The number 123 must arrive as the text "123", and the unknown member "extra" must not
        // disturb the rest.
        const auto status = AccountSystemsStatus::fromJson(
            parseObject("{\"sas4\":{\"account\":123,\"panel_url\":\"https://panel.example/"
                        "\",\"extra\":\"x\"},\"earthlink\":{\"account\":null}}"));
        const SystemMembership sas4 = systemRecordFor(status, ManagementSystem::sas4);
        QCOMPARE(sas4.account, u"123"_s);
        QCOMPARE(sas4.panelUrl, u"https://panel.example/"_s);
        QVERIFY(!sas4.collectorAccess);
        // An entry holding nothing but null equals the default record, so systemRecordFor cannot
        // tell it from a missing entry; systems.contains can.
        QCOMPARE(systemRecordFor(status, ManagementSystem::earthlink), SystemMembership{});
        // No entry: the default record.
        const SystemMembership none = systemRecordFor(status, ManagementSystem::orvex);
        QVERIFY(none.account.isEmpty() && none.panelUrl.isEmpty() && !none.collectorAccess);
    }

    void cacheRoundTrip()
    {
        AccountSystemsStatus status;
        status.systems.insert(ManagementSystem::orvex, {});
        // The braces fill the fields by position, which is not the JSON order: the account "r1"
        // comes first here but third in the written text.
        status.systems.insert(ManagementSystem::sas4, {u"r1"_s, true, u"https://p.example/"_s, true, u"active"_s});
        const QString text = writeJsonText(status.toJson());
        // Defaults are written out in full, as the orvex record shows with its "none" status and
        // empty texts. Member order counts, because the comparison is on the whole string.
        const QString expected
            = u"{\"systems\":{\"orvex\":{\"member\":false,\"status\":\"none\",\"account\":\"\",\"collector_access\":"
              u"false,"
              u"\"panel_url\":\"\"},\"sas4\":{\"member\":true,\"status\":\"active\",\"account\":\"r1\","
              u"\"collector_access\":true,\"panel_url\":\"https://p.example/\"}}}"_s;
        QCOMPARE(text, expected);
        const auto back = parseJson(text.toUtf8());
        QVERIFY(back && back->is_object());
        QCOMPARE(AccountSystemsStatus::fromJson(back->get_object()), status);
    }
};

} // namespace orvex

// No GUI application is created, so nothing here may need a window or a screen. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(orvex::TestSystemMembership)
#include "tst_system_membership.moc"
