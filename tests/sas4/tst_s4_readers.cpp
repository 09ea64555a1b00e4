// The SAS4 records from the panel's loosely typed rows: alias keys, numbers as text, nested
// details, the panel's wall-clock times with the clock offset, the account key, and the plans
// merged from the panel's two plan lists (against a scripted panel on 127.0.0.1).

#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_payload.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_texts.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Feeds hand-written JSON to the SAS4 readers and checks the records that come back. Rows, sign-in
// answers, dates and account keys go straight to their reading functions, while the list and plan
// tests run a real Sas4Client against a ScriptedPanel whose replies they set beforehand. In the
// paged test the responder decrypts each request with pageOf to learn which page to answer, so the
// panel's passphrase and the one given to pageOf must agree. ScriptedPanel has to exist before the
// client is created, because it puts the settings and language in place.
JsonObject object(const char* text)
{
    return parseJson(std::string_view(text)).value().get_object();
}

// The page a list query asks for, from its encrypted body.
qint64 pageOf(const RecordedRequest& r, const QByteArray& passphrase)
{
    // Each step runs only if the one before gave something, so a body that is no JSON object, has
    // no payload or does not decrypt ends as page 0 instead of a crash.
    const std::optional<JsonValue> body = r.json();
    const JsonValue* payload = body && body->is_object() ? member(body->get_object(), "payload") : nullptr;
    const auto plain = payload ? decryptSas4Payload(textOf(payload).toLatin1(), passphrase) : std::nullopt;
    const auto v = plain ? parseJson(*plain) : std::nullopt;
    return v && v->is_object() ? truncatedNumberOr(member(v->get_object(), "page")) : 0;
}

// A scripted panel on 127.0.0.1 and the settings its client reads (passphrase "p").
struct ScriptedPanel
{
    // Declared first, so the clock is built before the panel and destroyed after it.
    ScaledClock clock{100};
    FakeBackend panel;
    // Put before a route to make the full path under which replies are set and requests are
    // counted; it has no leading slash.
    const QString api = u"admin/api/index.php/api/"_s;

    ScriptedPanel()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = u"p"_s;
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
    }
};

// Expected times are built in the machine's own zone, since the panel's wall-clock times are read
// as local ones; the tests then hold in whatever zone they run.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

// Qt Test runs each private slot as a test and fills its table from the slot of the same name
// ending in "_data", so the two must be renamed together.
class TestS4Readers : public QObject
{
    Q_OBJECT

private slots:
    void subscriber()
    {
        // The last argument is the clock offset in minutes, here 90; it is added to the times read
        // from the row.
        const Sas4Subscriber s = Sas4Subscriber::fromRow(object(R"({
            "id": "41", "username": " ali ", "phone": "  ", "mobile": 7701234567,
            "expiration": "2026-12-20 08:30:00.000Z", "remaining_days": "3.5", "balance": "12,500.5",
            "profile_details": {"id": 9, "name": ""}, "profile_name": "Fiber 50",
            "enabled": null, "online_status": "YES", "allowed_macs": "AA:BB", "created_at": "2026-01-02",
            "last_online": "0000-00-00 00:00:00"})"),
            90);
        QCOMPARE(s.id, 41);
        QCOMPARE(s.username, u"ali"_s);
        // The blank "phone" counts as missing, so "mobile" is taken, and its JSON number becomes
        // text.
        QCOMPARE(s.phone, u"7701234567"_s);
        // 08:30 plus 90 minutes is 10:00; the milliseconds and the "Z" change nothing.
        QCOMPARE(s.expiration, local(2026, 12, 20, 10, 0));
        // "3.5" is no whole number and is not cut down to 3, while the plain 12 in the second row
        // below is read.
        QVERIFY(!s.remainingDays);
        QCOMPARE(s.balance, 12500.5);
        // The nested details win for the id, but their empty name is passed over for the row's own
        // "profile_name".
        QCOMPARE(s.planId, 9);
        QCOMPARE(s.planName, u"Fiber 50"_s);
        QVERIFY(!s.enabled); // null counts as disabled
        QVERIFY(s.online);
        QCOMPARE(s.mac, u"AA:BB"_s);
        QCOMPARE(s.createdAt, local(2026, 1, 2, 1, 30)); // midnight, shifted by the offset
        QVERIFY(!s.lastOnline);
        const Sas4Subscriber bare = Sas4Subscriber::fromRow(object(R"({"profile_id": "4", "remaining_days": 12})"), 0);
        QVERIFY(bare.enabled); // no key: enabled
        QCOMPARE(bare.planId, 4);
        QCOMPARE(bare.remainingDays, 12);
    }

    void onlineSession_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("nas");
        // The session's own id 5 must not be taken for the user's; the nested 8 is.
        QTest::newRow("user details first")
            << QByteArray(R"({"id":5,"user_details":{"id":8,"username":"u8"},"shortname":"NAS-A"})") << qint64(8)
            << u"u8"_s << u"NAS-A"_s;
        QTest::newRow("nas name of the nas object")
            << QByteArray(R"({"user_id":"6","username":"r","nas_details":{"nasname":"10.0.0.1"}})") << qint64(6)
            << u"r"_s << u"10.0.0.1"_s;
        // An empty "shortname" does not stop the search, which goes on to the row's address. With
        // no user in the row the id is 0 and the name empty.
        QTest::newRow("nas address of the row")
            << QByteArray(R"({"nas_details":{"shortname":""},"nasipaddress":"10.9.9.9"})") << qint64(0) << QString()
            << u"10.9.9.9"_s;
    }

    void onlineSession()
    {
        QFETCH(QByteArray, row);
        QFETCH(qint64, userId);
        QFETCH(QString, username);
        QFETCH(QString, nas);
        const Sas4OnlineSession s = Sas4OnlineSession::fromRow(object(row.constData()));
        QCOMPARE(s.userId, userId);
        QCOMPARE(s.username, username);
        QCOMPARE(s.nasName, nas);
    }

    void panelTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("time"); // invalid: none
        QTest::newRow("blank") << u"  "_s << QDateTime();
        QTest::newRow("panel's empty date") << u"0000-00-00 00:00:00"_s << QDateTime();
        QTest::newRow("date only") << u"2026-03-04"_s << local(2026, 3, 4);
        QTest::newRow("no seconds") << u"2026-03-04T05:06"_s << local(2026, 3, 4, 5, 6);
        // The +03:00 is dropped, not converted: 05:06:07 stays 05:06:07 local. The panel's clock
        // offset is no part of this function; fromRow applies it.
        QTest::newRow("zone ignored") << u"2026-03-04 05:06:07+03:00"_s << local(2026, 3, 4, 5, 6, 7);
        QTest::newRow("not a date") << u"yesterday"_s << QDateTime();
    }

    void panelTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, time);
        const auto parsed = parsePanelDateTime(text);
        // An invalid QDateTime in the table stands for "no result", so this checks both ways
        // before the value is compared.
        QCOMPARE(parsed.has_value(), time.isValid());
        if (parsed)
            QCOMPARE(*parsed, time);
    }

    void accountKey_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("key");
        // The name is trimmed and both halves are lower-cased; of the address only the host stays,
        // without scheme, port or closing slash.
        QTest::newRow("port left out") << u"  Ali.Admin "_s << u"https://Panel.Example.IQ:8443/"_s
                                       << u"ali.admin@panel.example.iq"_s;
        // Text that gives no host is still used whole, in lower case, so the key is never left
        // without its panel half.
        QTest::newRow("not an address") << u"a"_s << u"Not A Url"_s << u"a@not a url"_s;
    }

    void accountKey()
    {
        QFETCH(QString, username);
        QFETCH(QString, panel);
        QFETCH(QString, key);
        QCOMPARE(sas4AccountKey(username, panel), key);
    }

    void account()
    {
        // The 7 among the permissions is no text and must not spoil the reading of the others.
        const Sas4Account a = Sas4Account::fromAuth(object(
            R"({"client":{"id":"12","username":"boss","balance":"1,000"},"permissions":["prm_users_create",7]})"));
        QCOMPARE(a.id, 12);
        QCOMPARE(a.balance, 1000.0);
        QVERIFY(a.can(u"prm_users_create"_s));
        QVERIFY(!a.can(u"prm_users_delete"_s));
        // The sysadmin permission alone grants every other one, and an answer without "client" is
        // still read.
        QVERIFY(Sas4Account::fromAuth(object(R"({"permissions":["prm_managers_sysadmin"]})")).can(u"anything"_s));
    }

    // The subscribers and sessions of every page in the panel's order, each page's rows made records
    // apart from the reading, with the client's offset; a page that fails fails the whole list.
    void listsOverPages()
    {
        ScriptedPanel f;
        FakeBackend& panel = f.panel;
        const QString& api = f.api;
        // Captured by reference, so changing it later changes the replies. Real pages start at 1,
        // so 0 fails none of them, yet a request whose page pageOf cannot read also gives 0 and is
        // refused.
        int failingPage = 0;
        panel.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            const qint64 page = pageOf(r, "p");
            if (page == failingPage)
                return FakeReply::json(JsonValue(object(R"({"status":-1,"message":"rsp_busy"})")));
            JsonArray rows;
            // Two rows a page: page 2 holds ids 3 and 4, expiring on 3 and 4 March.
            for (qint64 id = page * 2 - 1; id <= page * 2; ++id)
                rows.push_back(JsonObject{{"id", id}, {"username", jsonString(u"u%1"_s.arg(id))},
                    {"expiration", jsonString(u"2026-03-%1 10:00:00"_s.arg(id, 2, 10, QChar(u'0')))}});
            // A row that is no object; it must be skipped, or the counts below would be 9 and 6
            // instead of 6 and 4.
            rows.push_back(7);
            JsonObject answer;
            answer["data"] = std::move(rows);
            answer["last_page"] = r.path.endsWith(u"index/online") ? 2 : 3;
            return FakeReply::json(JsonValue(std::move(answer)));
        });
        auto client = Sas4Client::create({panel.baseUrl(), u"t"_s, 90});
        const QList<Sas4Subscriber> subscribers = QCoro::waitFor(fetchSas4Subscribers(client));
        QCOMPARE(subscribers.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(subscribers[i].id, qint64(i + 1));
            // The scripted 10:00 plus the client's 90 minutes.
            QCOMPARE(subscribers[i].expiration, local(2026, 3, i + 1, 11, 30));
        }
        const QList<Sas4OnlineSession> online = QCoro::waitFor(fetchSas4Online(client));
        QCOMPARE(online.size(), 4);
        QCOMPARE(online.last().username, u"u4"_s);
        // One request for each of the three pages: none is asked for twice and none after
        // "last_page".
        QCOMPARE(panel.count(api + u"index/user"_s), 3);

        // Page 1 still answers, so this shows that rows already read are not handed out as a short
        // list.
        failingPage = 2;
        // Caught inside a task: QCoro's waitFor never returns from one that throws.
        const auto kindOfFailure = [](std::shared_ptr<Sas4Client> c) -> QCoro::Task<QString> {
            // The client comes in as a parameter, not a capture, so the coroutine holds its own
            // reference while suspended. Without a throw the empty kind fails the comparison.
            try {
                co_await fetchSas4Subscribers(c);
            } catch (const Sas4Error& e) {
                co_return e.kind;
            }
            co_return QString();
        };
        QCOMPARE(QCoro::waitFor(kindOfFailure(client)), u"rsp_busy"_s);
    }

    // "list/profile/0" gives the plans and their names; "index/profile" their prices where it lists them.
    void plans()
    {
        ScriptedPanel f;
        FakeBackend& panel = f.panel;
        const QString& api = f.api;
        // The bare 3 is no plan and is skipped, which leaves two.
        panel.setDefault(api + u"list/profile/0"_s,
            FakeReply::json(JsonValue(object(
                R"({"data":[{"id":1,"name":"Home","price":5},{"id":2,"name":"Office","user_price":"30,000"}, 3]})"))));
        // The id is text here and a number in the first list, and the two must still match.
        panel.setDefault(api + u"index/profile"_s,
            FakeReply::json(JsonValue(
                object(R"({"data":[{"id":"1","name":"home-old","price":"25000","end_user_price":35000}]})"))));
        auto client = Sas4Client::create({panel.baseUrl(), u"t"_s, 0});
        const QList<Sas4Plan> plans = QCoro::waitFor(fetchSas4Plans(client));
        QCOMPARE(plans.size(), 2);
        // The first list's name stays although the price list says "home-old"; the prices are the
        // other way round, 25000 replacing 5.
        QCOMPARE(plans[0].name, u"Home"_s);
        QCOMPARE(plans[0].price, 25000.0);
        QCOMPARE(plans[0].userPrice, 35000.0);
        // Plan 2 is not in the price list, so it keeps its own user price and has no price at all
        // rather than 0.
        QCOMPARE(plans[1].userPrice, 30000.0);
        QVERIFY(!plans[1].price);

        // The price list failing keeps the plans as the first list gave them.
        panel.setDefault(api + u"index/profile"_s, FakeReply::json(JsonValue(object(R"({"status":-1})"))));
        const QList<Sas4Plan> kept = QCoro::waitFor(fetchSas4Plans(client));
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].price, 5.0);
    }
};

// No widgets are needed, but waitFor needs the event loop of the application object this creates.
QTEST_GUILESS_MAIN(TestS4Readers)
#include "tst_s4_readers.moc"
