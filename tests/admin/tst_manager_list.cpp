// The staff's managers list: how a reply is read (each field by its own rule), which system a
// manager belongs to, his list status and the rows the panel keeps under its filters; and the
// sample backend's list over real HTTP on 127.0.0.1.

#include "app/admin/admin_api.h"
#include "app/base/json_read.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/signed_in_session.h"

#include <QTest>

#include <algorithm>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// Lets the optional system be a column of test data. The macro specialises a Qt template, so it
// stands outside every namespace and spells the type in full.
Q_DECLARE_METATYPE(std::optional<orvex::ManagementSystem>)

namespace {

// Turns a JSON literal into an object. A text that doesn't parse or isn't an object is a mistake
// in the test itself, so it ends the program instead of failing one check.
JsonObject object(const char* text)
{
    std::optional<JsonValue> v = parseJson(std::string_view(text));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    return v->get_object();
}

// Goes through the same reader as a real reply, so each test can write a manager as the panel
// would receive him.
ManagerSummary manager(const char* text)
{
    return ManagerSummary::fromJson(object(text));
}

// Reduces a list to its usernames in order, so a comparison checks both who is in it and where.
QStringList usernames(const QList<ManagerSummary>& managers)
{
    QStringList out;
    for (const ManagerSummary& m : managers)
        out.append(m.username);
    return out;
}

// Five managers that tell the filters apart: own system only by his account (no "systems"), an
// EarthLink member inactive there but active in his own system, a SAS4 member, one without any
// system yet, and one whose only record says he is no member.
QList<ManagerSummary> crowd()
{
    // The order matters: the tests below compare results place by place. "lost" has his status in
    // capitals for the search, and "sas" is inactive by his account but active in SAS4.
    return {
        manager(R"({"username":"own","display_name":"Own Net","status":"active","wa_phone":"0770111"})"),
        manager(R"({"username":"mixed","display_name":"شبكة","status":"active","systems":{
            "orvex":{"member":true,"status":"active"},"earthlink":{"member":true,"status":"inactive"}}})"),
        manager(R"({"username":"sas","status":"inactive","wa_phone":"0780","systems":{
            "sas4":{"member":true,"status":"active"}}})"),
        manager(R"({"username":"fresh","status":"pending","no_system":true,"systems":{}})"),
        manager(R"({"username":"lost","status":"ACTIVE","systems":{"orvex":{"member":false}}})"),
    };
}

} // namespace

class TestManagerList : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a reply and what should be read from it. A field left out reads like a null
    // one: 0, false or an empty text.
    void fieldsFollowTheirOwnRules_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("routers");
        QTest::addColumn<bool>("support");
        QTest::addColumn<QString>("id");
        // An id may come as a number or as a text, and is kept as a text either way.
        QTest::newRow("numbers") << u"{\"router_count\":3,\"has_support\":true,\"id\":17}"_s << qint64(3) << true
                                 << u"17"_s;
        // A real number loses its fraction, 3.9 giving 3, and support accepts the number 1 as well
        // as true.
        QTest::newRow("real truncated, support 1")
            << u"{\"router_count\":3.9,\"has_support\":1}"_s << qint64(3) << true << QString();
        // A number inside quotes is not converted: "3" routers read as 0 and support "1" as false.
        // Only the id takes a text as it is.
        QTest::newRow("texts are no numbers or flags")
            << u"{\"router_count\":\"3\",\"has_support\":\"1\",\"id\":\"a7\"}"_s << qint64(0) << false << u"a7"_s;
        QTest::newRow("nulls give defaults")
            << u"{\"router_count\":null,\"has_support\":null,\"id\":null}"_s << qint64(0) << false << QString();
    }
    void fieldsFollowTheirOwnRules()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, routers);
        QFETCH(bool, support);
        QFETCH(QString, id);
        // The temporary bytes live until the end of this statement, long enough for manager() to
        // parse them.
        const ManagerSummary m = manager(reply.toUtf8().constData());
        QCOMPARE(m.routerCount, routers);
        QCOMPARE(m.hasSupport, support);
        QCOMPARE(m.id, id);
        // Every other flag is true only as the boolean true.
        const ManagerSummary flags
            = manager(R"({"no_system":1,"is_manually_disabled":"true","disable_encryption":true})");
        QVERIFY(!flags.noSystem);
        QVERIFY(!flags.isManuallyDisabled);
        QVERIFY(flags.disableEncryption);
    }

    void membershipsAndNames()
    {
        // Without "systems": a member of the own system only, in his account's state.
        const ManagerSummary plain = manager(R"({"username":"u1","display_name":"","status":"pending"})");
        // An empty display name falls back to the username.
        QCOMPARE(plain.nameForUi(), u"u1"_s);
        QVERIFY(plain.isMemberOf(ManagementSystem::orvex));
        QVERIFY(!plain.isMemberOf(ManagementSystem::earthlink));
        QCOMPARE(plain.membershipOf(ManagementSystem::orvex).status, u"pending"_s);
        QVERIFY(plain.membershipOf(ManagementSystem::orvex).member);
        // A system without a record gives the default membership, which is no member with the
        // status "none", so callers need no separate case for a missing one.
        QCOMPARE(plain.membershipOf(ManagementSystem::sas4), SystemMembership{});
        QCOMPARE(SystemMembership{}.status, u"none"_s);

        // Only an EarthLink record (an unknown key and a text under "sas4" are skipped): the map is
        // no longer empty, so he is not a member of the own system.
        const ManagerSummary el = manager(R"({"username":"u2","display_name":"Two","status":"active","systems":{
            "earthlink":{"member":true,"status":"active","account":"two@el"},"wimax":{"member":true},"sas4":"yes"}})");
        QCOMPARE(el.nameForUi(), u"Two"_s);
        QVERIFY(el.isMemberOf(ManagementSystem::earthlink));
        QVERIFY(!el.isMemberOf(ManagementSystem::orvex));
        QVERIFY(!el.isMemberOf(ManagementSystem::sas4));
        // The skipped records leave nothing behind; only EarthLink is in the map.
        QCOMPARE(el.systems.systems.size(), 1);
        QCOMPARE(el.membershipOf(ManagementSystem::earthlink).account, u"two@el"_s);
        QCOMPARE(el.membershipOf(ManagementSystem::orvex), SystemMembership{});

        // The membership survives the cache form, its new fields too.
        const AccountSystemsStatus back = AccountSystemsStatus::fromJson(el.systems.toJson());
        QCOMPARE(back, el.systems);
    }

    void theListReadsItsShapes()
    {
        // A reply without "admins", or with null there, is an empty list and not an error.
        QVERIFY(ManagerList::fromJson(object("{}")).admins.isEmpty());
        QVERIFY(ManagerList::fromJson(object(R"({"admins":null})")).admins.isEmpty());
        // The list has two managers but claims 7 in the own system, so the chip check below can
        // tell a reported count from a counted one.
        const ManagerList list = ManagerList::fromJson(object(
            R"({"admins":[{"username":"a"},{"username":"b"}],"system_counts":{"orvex":7,"sas4":"2","earthlink":1.5},
                       "counts":{"total":99}})"));
        QCOMPARE(usernames(list.admins), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(list.systemCounts.value(u"orvex"_s), 7);
        // The default of -1 shows that the key is there: a count sent as a text is kept as 0, not
        // dropped. The real 1.5 becomes 1.
        QCOMPARE(list.systemCounts.value(u"sas4"_s, -1), 0);
        QCOMPARE(list.systemCounts.value(u"earthlink"_s), 1);
        // A list of something else, or an element that is not a manager, fails the whole read.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, ManagerList::fromJson(object(R"({"admins":{}})")));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, ManagerList::fromJson(object(R"({"admins":[{"username":"a"},3]})")));

        // A chip prefers the list's own count, else counts the members.
        QCOMPARE(systemChipCount(list, ManagementSystem::orvex), 7);
        // Without reported counts the members are counted: "own", "mixed" and "fresh" for the own
        // system, "mixed" for EarthLink and "sas" for SAS4. The record of "lost" says he is no
        // member, so he is in none of them.
        ManagerList counted;
        counted.admins = crowd();
        // "fresh" sends an empty systems map: a member of his own system by the rule for no records.
        QCOMPARE(systemChipCount(counted, ManagementSystem::orvex), 3);
        QCOMPARE(systemChipCount(counted, ManagementSystem::earthlink), 1);
        QCOMPARE(systemChipCount(counted, ManagementSystem::sas4), 1);
    }

    void listStatusUnderEachFilter()
    {
        const QList<ManagerSummary> c = crowd();
        // Gives the status of each manager in crowd() order under one filter; no system means the
        // view over all systems.
        const auto statuses = [&](std::optional<ManagementSystem> system) {
            QStringList out;
            for (const ManagerSummary& m : c)
                out.append(listStatus(m, system));
            return out;
        };
        // "sas" is active here through SAS4 although his account is inactive, "fresh" is new
        // because he has no system yet, and "lost" is inactive although his account says ACTIVE,
        // as he is a member nowhere.
        QCOMPARE(statuses(std::nullopt), (QStringList{u"active"_s, u"active"_s, u"active"_s, u"new"_s, u"inactive"_s}));
        // Under a system, someone who isn't a member shows "none". "fresh" counts as a member of
        // the own system, but his pending account is not active, so he shows as inactive and not
        // as new.
        QCOMPARE(statuses(ManagementSystem::orvex),
            (QStringList{u"active"_s, u"active"_s, u"none"_s, u"inactive"_s, u"none"_s}));
        // Inactive in EarthLink although active in his own system.
        QCOMPARE(statuses(ManagementSystem::earthlink),
            (QStringList{u"none"_s, u"inactive"_s, u"none"_s, u"none"_s, u"none"_s}));
        QCOMPARE(
            statuses(ManagementSystem::sas4), (QStringList{u"none"_s, u"none"_s, u"active"_s, u"none"_s, u"none"_s}));
    }

    // Each row is one filter: a system or none, a list status or "all", and a search text. The
    // expected names are in the order the list shows them.
    void visibleManagers_data()
    {
        QTest::addColumn<std::optional<ManagementSystem>>("system");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // An empty optional, which means no system filter.
        const std::optional<ManagementSystem> all;
        QTest::newRow("everyone, active first")
            << all << u"all"_s << QString() << QStringList{u"own"_s, u"mixed"_s, u"sas"_s, u"fresh"_s, u"lost"_s};
        // The status filter looks at the list status, not the account: "sas" has an inactive
        // account but is missing here, while "lost" is found although his says ACTIVE.
        QTest::newRow("inactive") << all << u"inactive"_s << QString() << QStringList{u"lost"_s};
        QTest::newRow("new") << all << u"new"_s << QString() << QStringList{u"fresh"_s};
        // "fresh" belongs to the own system, but his status there is inactive, so the new filter
        // finds nobody once a system is chosen.
        QTest::newRow("new never under a system")
            << std::optional(ManagementSystem::orvex) << u"new"_s << QString() << QStringList{};
        QTest::newRow("EarthLink members")
            << std::optional(ManagementSystem::earthlink) << u"all"_s << QString() << QStringList{u"mixed"_s};
        // "mixed" is the only EarthLink member and is inactive there. His active account doesn't
        // bring him in.
        QTest::newRow("EarthLink active")
            << std::optional(ManagementSystem::earthlink) << u"active"_s << QString() << QStringList{};
        // The search covers phone numbers: "07" is part of 0770111 and of 0780.
        QTest::newRow("phone digits") << all << u"all"_s << u"07"_s << QStringList{u"own"_s, u"sas"_s};
        // The search text is trimmed and case is ignored on both sides, so "lost", whose status is
        // written ACTIVE, is found as well.
        QTest::newRow("status in capitals, spaces around")
            << all << u"all"_s << u"  ACTIVE "_s // "inactive" holds "active": a plain substring.
            << QStringList{u"own"_s, u"mixed"_s, u"sas"_s, u"lost"_s};
        // The first letters of the display name of "mixed" are enough to find him.
        QTest::newRow("Arabic name") << all << u"all"_s << u"شبك"_s << QStringList{u"mixed"_s};
        QTest::newRow("no match") << all << u"all"_s << u"zzz"_s << QStringList{};
    }
    void visibleManagers()
    {
        QFETCH(std::optional<ManagementSystem>, system);
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        // The function needs its namespace here, since this test has the same name and would hide
        // it.
        QCOMPARE(usernames(orvex::visibleManagers(crowd(), ManagerFilter{system, status, search})), expected);
    }

    void theSampleBackendListsManagersToTheStaffOnly()
    {
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        // The session and the AdminApi are temporaries that live until the end of the whole
        // statement, so they outlast the request that waitFor runs.
        const ApiResult<ManagerList> list = QCoro::waitFor(
            AdminApi(signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client).listManagers());
        QVERIFY(list.isSuccess());
        // A reference into the result above, which stays alive for the rest of the test.
        const QList<ManagerSummary>& admins = list.value().admins;
        QVERIFY(admins.size() >= 25);
        QCOMPARE(admins.first().username, u"manager"_s);
        // Every status and system the panel tells apart is there.
        QSet<QString> seen;
        for (const ManagerSummary& m : admins) {
            seen.insert(listStatus(m, std::nullopt));
            // The own system is not looked for here; its entry in the reported counts is checked
            // instead.
            for (ManagementSystem s : {ManagementSystem::earthlink, ManagementSystem::sas4})
                if (m.isMemberOf(s))
                    seen.insert(enumName(s));
        }
        QCOMPARE(seen, (QSet<QString>{u"active"_s, u"inactive"_s, u"new"_s, u"earthlink"_s, u"sas4"_s}));
        QVERIFY(list.value().systemCounts.contains(u"orvex"_s));

        // A manager has a valid session but isn't staff, so the answer is 403 and not an empty
        // list. It must bring a message that the panel can show.
        const ApiResult<ManagerList> refused = QCoro::waitFor(
            AdminApi(signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client).listManagers());
        QVERIFY(!refused.isSuccess());
        QCOMPARE(refused.error().code, 403);
        QVERIFY(!refused.error().message.isEmpty());
    }

    void actionsCarryTheirFields()
    {
        // A fake backend answers each request with the fallback set last and remembers the
        // request, so these checks are about what the app sends and how it reads the reply.
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The number 1 is chosen for the support check below, where only a true counts. The other
        // calls just need a success with a data object.
        backend.setFallback(FakeReply::success(JsonObject{{"has_support", 1}}));
        // The last request as "POST <path>" and its form fields in order.
        const auto sent = [&] {
            return QStringList{QString::fromLatin1(backend.last().method) + u' ' + backend.last().path}
            + backend.last().fields();
        };

        // The message is trimmed, and a title of spaces only is left out instead of being sent
        // empty.
        QVERIFY(QCoro::waitFor(api.sendPushToManager(u"9"_s, u"  Hello  "_s, u"   "_s)).isSuccess());
        QCOMPARE(
            sent(), (QStringList{u"POST orvex-api/admin/send_push.php"_s, u"admin_id=9"_s, u"push_message=Hello"_s}));
        QVERIFY(QCoro::waitFor(api.sendPushToManager(u"9"_s, u"Hi"_s, u" News "_s)).isSuccess());
        QCOMPARE(sent(),
            (QStringList{
                u"POST orvex-api/admin/send_push.php"_s, u"admin_id=9"_s, u"push_message=Hi"_s, u"push_title=News"_s}));

        // Only the boolean true is support on: the number 1 in the reply is not.
        const ApiResult<bool> support = QCoro::waitFor(api.setManagerSupport(u"9"_s, true));
        QVERIFY(support.isSuccess() && !support.value());
        QCOMPARE(sent(), (QStringList{u"POST orvex-api/admin/support.php"_s, u"admin_id=9"_s, u"on=1"_s}));
        // Turning support off is sent as "0"; the field is not left out.
        QVERIFY(QCoro::waitFor(api.setManagerSupport(u"9"_s, false)).isSuccess());
        QCOMPARE(sent(), (QStringList{u"POST orvex-api/admin/support.php"_s, u"admin_id=9"_s, u"on=0"_s}));

        // Without a message the field is missing from the request, so no empty text is sent.
        QVERIFY(QCoro::waitFor(api.deactivateManager(u"9"_s, QString())).isSuccess());
        QCOMPARE(sent(), (QStringList{u"POST orvex-api/admin/deactivate.php"_s, u"admin_id=9"_s}));
        QVERIFY(QCoro::waitFor(api.deactivateManager(u"9"_s, u"Unpaid"_s)).isSuccess());
        QCOMPARE(sent(),
            (QStringList{u"POST orvex-api/admin/deactivate.php"_s, u"admin_id=9"_s, u"deactivation_message=Unpaid"_s}));
        QVERIFY(QCoro::waitFor(api.reactivateManager(u"9"_s)).isSuccess());
        QCOMPARE(sent(), (QStringList{u"POST orvex-api/admin/reactivate.php"_s, u"admin_id=9"_s}));
        QVERIFY(QCoro::waitFor(api.deleteManager(u"9"_s)).isSuccess());
        QCOMPARE(sent(), (QStringList{u"POST orvex-api/admin/delete.php"_s, u"admin_id=9"_s}));

        // The push needs a data object; the commands only the status.
        backend.setFallback(FakeReply::json(JsonObject{{"status", "success"}}));
        QVERIFY(!QCoro::waitFor(api.sendPushToManager(u"9"_s, u"Hi"_s, QString())).isSuccess());
        QVERIFY(QCoro::waitFor(api.deleteManager(u"9"_s)).isSuccess());
    }

    void theSampleBackendAppliesTheStaffsActions()
    {
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        const AdminApi api(signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client);
        // Reads the list again on every call, so it shows what the backend holds now and not what
        // an action claimed. Gives an empty optional when the username is gone.
        const auto find = [&](const QString& username) {
            const QList<ManagerSummary> all = QCoro::waitFor(api.listManagers()).value().admins;
            const auto it = std::find_if(
                all.cbegin(), all.cend(), [&](const ManagerSummary& m) { return m.username == username; });
            return it == all.cend() ? std::optional<ManagerSummary>() : std::optional(*it);
        };
        // Taken before anything changes. Its id serves all the steps below, while his current
        // state is always read again through find().
        const ManagerSummary kufa = *find(u"kufa.link"_s);
        QCOMPARE(listStatus(kufa, ManagementSystem::earthlink), u"active"_s);

        QVERIFY(QCoro::waitFor(api.deactivateManager(kufa.id, u"Unpaid"_s)).isSuccess());
        // The deactivation shows in three fields: the account status, the flag for having been
        // disabled by hand and the message given with it.
        const ManagerSummary off = *find(u"kufa.link"_s);
        QCOMPARE(off.status, u"inactive"_s);
        QVERIFY(off.isManuallyDisabled);
        QCOMPARE(off.inactiveMessage, u"Unpaid"_s);
        QCOMPARE(listStatus(off, std::nullopt), u"inactive"_s);
        // Deactivating someone who is already inactive is refused, with a message that can be
        // shown to the staff.
        const CommandResult twice = QCoro::waitFor(api.deactivateManager(kufa.id, QString()));
        QVERIFY(!twice.isSuccess() && !twice.error().message.isEmpty());

        // Reactivation must also bring his EarthLink membership back to active, as it was at the
        // start.
        QVERIFY(QCoro::waitFor(api.reactivateManager(kufa.id)).isSuccess());
        QCOMPARE(listStatus(*find(u"kufa.link"_s), ManagementSystem::earthlink), u"active"_s);

        // The sample backend answers with a real true, so here the value is on; the list read
        // afterwards agrees.
        const ApiResult<bool> support = QCoro::waitFor(api.setManagerSupport(kufa.id, true));
        QVERIFY(support.isSuccess() && support.value());
        QVERIFY(find(u"kufa.link"_s)->hasSupport);

        // The push goes only to a manager with the app.
        QVERIFY(QCoro::waitFor(api.sendPushToManager(kufa.id, u"Hello"_s, QString())).isSuccess());
        QVERIFY(!QCoro::waitFor(api.sendPushToManager(find(u"najaf.wifi"_s)->id, u"Hello"_s, QString())).isSuccess());

        // The delete comes last because the steps above need him. A second one with the same id
        // finds nobody and gets 404.
        QVERIFY(QCoro::waitFor(api.deleteManager(kufa.id)).isSuccess());
        QVERIFY(!find(u"kufa.link"_s));
        QCOMPARE(QCoro::waitFor(api.deleteManager(kufa.id)).error().code, 404);
    }

    // The email is optional, so an empty one or one of spaces only is valid. Anything else is
    // judged after trimming.
    void isValidManagerEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("spaces only") << u"   "_s << true;
        QTest::newRow("plain") << u"a@b.co"_s << true;
        QTest::newRow("trimmed") << u" ali@example.com "_s << true;
        // The part after the @ needs a dot, which also rules out plain host names.
        QTest::newRow("no dot after @") << u"ali@example"_s << false;
        QTest::newRow("space inside") << u"ali ali@example.com"_s << false;
        QTest::newRow("nothing before @") << u"@example.com"_s << false;
        QTest::newRow("two @") << u"a@b@c.com"_s << false;
    }
    void isValidManagerEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        // Named with its namespace, as this test would otherwise call itself.
        QCOMPARE(orvex::isValidManagerEmail(email), valid);
    }

    void theFormChecksAndSendsItsFields()
    {
        // Add mode with nothing typed: every required field complains.
        ManagerDraft add = ManagerDraft::of(nullptr);
        QCOMPARE(add.status, u"pending"_s);
        QCOMPARE(managerDraftErrors(add),
            (QMap<QString, QString>{{u"display_name"_s, u"required_field"_s}, {u"username"_s, u"required_field"_s},
                {u"password"_s, u"required_field"_s}, {u"confirm_password"_s, u"required_field"_s}}));
        add.displayName = u" Ali "_s;
        add.username = u" ali "_s;
        // Three spaces in both boxes are enough: they are neither missing nor different from each
        // other.
        add.password = u"   "_s; // spaces are a password: never trimmed
        add.confirmation = u"   "_s;
        add.phone = u" 123 "_s;
        add.email = u"bad"_s;
        // The names pass once trimmed, so the badly formed email is the only error left.
        QCOMPARE(managerDraftErrors(add), (QMap<QString, QString>{{u"email"_s, u"invalid_email"_s}}));
        add.email = QString();
        QVERIFY(managerDraftErrors(add).isEmpty());
        // The fields in the order they are sent, without an admin_id as there is no manager yet.
        // The names and the phone are trimmed, the password keeps its three spaces, and an empty
        // email or price note is sent as an empty text.
        QCOMPARE(managerSaveFields(add),
            (QList<std::pair<QString, QString>>{{u"mode"_s, u"add"_s}, {u"username"_s, u"ali"_s},
                {u"password"_s, u"   "_s}, {u"confirm_password"_s, u"   "_s}, {u"display_name"_s, u"Ali"_s},
                {u"wa_phone"_s, u"123"_s}, {u"email"_s, QString()}, {u"price_note"_s, QString()},
                {u"status"_s, u"pending"_s}, {u"disable_encryption"_s, u"0"_s}}));

        // Edit mode opens on the manager; empty passwords keep his own and are not sent.
        const ManagerSummary m = manager(
            R"({"id":"12","username":"sara","display_name":"Sara","status":"","email":"s@x.io","disable_encryption":true})");
        // The draft takes over the manager's fields, but his empty status becomes pending.
        const ManagerDraft edit = ManagerDraft::of(&m);
        QCOMPARE(edit.status, u"pending"_s);
        // The empty passwords that add mode complains about are fine here.
        QVERIFY(managerDraftErrors(edit).isEmpty());
        // The admin_id comes right after the mode, and both password fields are missing. The phone
        // goes out empty, not left out, and encryption switched off for him goes back as "1".
        QCOMPARE(managerSaveFields(edit),
            (QList<std::pair<QString, QString>>{{u"mode"_s, u"edit"_s}, {u"admin_id"_s, u"12"_s},
                {u"username"_s, u"sara"_s}, {u"display_name"_s, u"Sara"_s}, {u"wa_phone"_s, QString()},
                {u"email"_s, u"s@x.io"_s}, {u"price_note"_s, QString()}, {u"status"_s, u"pending"_s},
                {u"disable_encryption"_s, u"1"_s}}));
    }

    void collectorsOperationsSendJsonTexts()
    {
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The limit comes as a text and the collector's id as a number, and both are accepted. The
        // limit "4" reads as 4, while a system count sent as a text reads as 0.
        backend.setFallback(FakeReply::success(
            JsonObject{{"enabled", true}, {"limit", "4"}, {"collectors", JsonArray{JsonObject{{"id", 5}}}}}));
        const ApiResult<CollectorsOverview> loaded = QCoro::waitFor(api.managerCollectors(u"12"_s));
        QVERIFY(loaded.isSuccess());
        QVERIFY(loaded.value().enabled);
        QCOMPARE(loaded.value().limit, 4);
        QCOMPARE(backend.last().method, QByteArray("GET"));
        // Loading is a GET with the manager in the query. The operations are POSTs to the
        // collectors endpoint with everything in the body.
        QCOMPARE(backend.last().query.toString(), u"admin_id=12"_s);
        QVERIFY(QCoro::waitFor(
            api.managerCollectorsOp(u"12"_s, u"config"_s, {{u"enabled"_s, u"1"_s}, {u"limit"_s, u"7"_s}}))
                    .isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().path, u"orvex-api/admin/collectors.php"_s);
        // The value is compared as raw JSON, quotes included: "7" must stay a text and not turn
        // into the number 7. The fields of the operation stand next to admin_id and op in the same
        // object.
        QCOMPARE(backend.last().jsonMember("admin_id"), u"\"12\""_s);
        QCOMPARE(backend.last().jsonMember("op"), u"\"config\""_s);
        QCOMPARE(backend.last().jsonMember("limit"), u"\"7\""_s);
        QCOMPARE(backend.last().jsonMember("enabled"), u"\"1\""_s);
    }

    void theSampleBackendSavesManagersAndTheirCollectors()
    {
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        const AdminApi api(signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client);
        // Asks the backend again each time, so the checks below see what was really stored.
        const auto find = [&](const QString& username) {
            const QList<ManagerSummary> all = QCoro::waitFor(api.listManagers()).value().admins;
            const auto it = std::find_if(
                all.cbegin(), all.cend(), [&](const ManagerSummary& m) { return m.username == username; });
            return it == all.cend() ? std::optional<ManagerSummary>() : std::optional(*it);
        };
        ManagerDraft add;
        add.displayName = u"New Net"_s;
        add.username = u"new.net"_s;
        add.password = add.confirmation = u"secret1"_s;
        add.status = u"active"_s;
        QVERIFY(QCoro::waitFor(api.saveManager(add)).isSuccess());
        // The same draft a second time: the username now exists, so the save is refused with 409.
        const CommandResult taken = QCoro::waitFor(api.saveManager(add));
        QCOMPARE(taken.error().code, 409);
        const std::optional<ManagerSummary> added = find(u"new.net"_s);
        QVERIFY(added);
        // The new manager signs in with his password.
        QVERIFY(signedInSession(sample.baseUrl(), u"new.net"_s, u"secret1"_s).user);

        const std::optional<ManagerSummary> kirkuk = find(u"kirkuk.sky"_s);
        // The draft starts from all his current fields, and a save sends them all. Only the two
        // set below differ, and his empty passwords leave his own in place.
        ManagerDraft edit = ManagerDraft::of(&*kirkuk);
        edit.displayName = u"Kirkuk Sky 2"_s;
        edit.priceNote = u"30,000"_s;
        QVERIFY(QCoro::waitFor(api.saveManager(edit)).isSuccess());
        QCOMPARE(find(u"kirkuk.sky"_s)->displayName, u"Kirkuk Sky 2"_s);
        QCOMPARE(find(u"kirkuk.sky"_s)->priceNote, u"30,000"_s);

        // Collectors: allowed with a limit of one, one created, the second refused, one deleted.
        const QString id = added->id;
        QVERIFY(!QCoro::waitFor(api.managerCollectors(id)).value().enabled);
        // Sends one operation for the new manager. Each success answers with the whole overview,
        // so its value can be checked without loading it again.
        const auto op = [&](const QString& name, QList<std::pair<QString, QString>> fields) {
            return QCoro::waitFor(api.managerCollectorsOp(id, name, std::move(fields)));
        };
        QCOMPARE(op(u"config"_s, {{u"enabled"_s, u"1"_s}, {u"limit"_s, u"1"_s}}).value().limit, 1);
        const ApiResult<CollectorsOverview> created = op(u"create"_s,
            {{u"username"_s, u"new.col"_s}, {u"password"_s, u"pw1"_s}, {u"display_name"_s, u"Col"_s},
                {u"phone"_s, {}}});
        QCOMPARE(created.value().collectors.size(), 1);
        // With one collector and a limit of one there is no room, so this is refused whatever its
        // fields say.
        QVERIFY(!op(u"create"_s, {{u"username"_s, u"new.col2"_s}, {u"password"_s, u"pw"_s}}).isSuccess());
        // 51 is one over the highest limit, the same 50 at which the card's stepper stops.
        QVERIFY(!op(u"config"_s, {{u"enabled"_s, u"1"_s}, {u"limit"_s, u"51"_s}}).isSuccess());
        // The id is the one the backend gave the collector in its reply to the create.
        const ApiResult<CollectorsOverview> deleted
            = op(u"delete"_s, {{u"collector_id"_s, created.value().collectors.first().id}});
        QVERIFY(deleted.value().collectors.isEmpty());
    }

    void theSampleBackendReportsActivityAndSignsDevicesOut()
    {
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        const AdminApi api(signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client);
        // The report covers one system, so its total, its people and the count on that system's
        // tab must be the same number.
        const ApiResult<ActivityReport> report = QCoro::waitFor(api.managersActivity(u"earthlink"_s));
        QVERIFY(report.isSuccess());
        const ActivityReport& r = report.value();
        QCOMPARE(r.system, u"earthlink"_s);
        QVERIFY(r.generatedAt > 0);
        QCOMPARE(r.summary.managers, r.people.size());
        QCOMPARE(r.tabs.value(u"earthlink"_s).members, r.people.size());
        // The counts of all levels must add up to the number of managers: a manager missing from
        // the levels or counted in two of them would break the sum.
        qint64 levels = 0;
        for (ActivityLevel level : enumValues<ActivityLevel>())
            levels += r.summary.count(level);
        QCOMPARE(levels, r.summary.managers);
        QVERIFY(r.people.size() >= 5);

        // The panel's cards count the own system's managers.
        const AdminOverview cards = QCoro::waitFor(api.adminOverview()).value();
        const ActivityReport own = QCoro::waitFor(api.managersActivity(u"orvex"_s)).value();
        QCOMPARE(cards.activeToday, own.summary.count(ActivityLevel::today));
        QCOMPARE(cards.signupOnly, own.summary.count(ActivityLevel::signupOnly));
        // The seven-day count includes today, so it can't be the smaller one.
        QVERIFY(cards.active7 >= cards.activeToday);

        // A manager with two devices or more: one signed out, then the rest.
        const auto withDevices = std::find_if(r.people.cbegin(), r.people.cend(), [&](const ActivityMember& m) {
            const auto detail = QCoro::waitFor(api.managerActivity(m.id, r.system));
            return detail.isSuccess() && detail.value().devices.size() >= 2;
        });
        QVERIFY(withDevices != r.people.cend());
        const ManagerActivity before = QCoro::waitFor(api.managerActivity(withDevices->id, r.system)).value();
        // One entry for each of 30 days.
        QCOMPARE(before.days.size(), 30);
        QCOMPARE(before.devices.first().name, u"Orvex Pro desktop"_s);
        // With a device id only that device is signed out, and the value returned is the number
        // signed out.
        QCOMPARE(QCoro::waitFor(api.revokeManagerSessions(withDevices->id, before.devices.first().id)).value(), 1);
        const ManagerActivity after = QCoro::waitFor(api.managerActivity(withDevices->id, r.system)).value();
        QCOMPARE(after.devices.size(), before.devices.size() - 1);
        // Without an id all remaining devices go. For a manager who began with 3, the first call
        // returns 1, this one 2, and the details then show none.
        QCOMPARE(
            QCoro::waitFor(api.revokeManagerSessions(withDevices->id, std::nullopt)).value(), after.devices.size());
        QVERIFY(QCoro::waitFor(api.managerActivity(withDevices->id, r.system)).value().devices.isEmpty());
    }
};

// No widgets here, so a core application is enough; it supplies the event loop the requests need.
QTEST_GUILESS_MAIN(TestManagerList)
#include "tst_manager_list.moc"
