/*
 * Checks the requests a SubscribersApi sends and how it reads the replies, with a scripted HTTP
 * backend on the other end. A test scripts replies for one endpoint path, runs the API coroutine
 * to its end with QCoro::waitFor, then looks at the recorded request, the parsed value or both.
 * Queued replies are used up in the order they were added, so the calls in a test must follow the
 * order of its script. The backend and the client are built anew for each test, so no recorded
 * request or leftover reply passes from one to the next.
 */
#include "app/subscribers/subscribers_api.h"
#include "tests/support/fake_backend.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check.
JsonValue json(const char* text)
{
    return *parseJson(std::string_view(text));
}

// Keeps the order of the parts and any duplicates, so comparing the result with a list also
// catches a moved, repeated or extra field.
QStringList fieldNames(const RecordedRequest& request)
{
    QStringList names;
    for (const MultipartPart& part : request.parts)
        names << part.name;
    return names;
}

} // namespace

// One subscriber's record, live session and write operations against a scripted server.
class TestSubscriberWritePath : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Built from the backend's base URL, so it is made after the backend and released before it.
    std::unique_ptr<SubscribersApi> api;

private slots:
    // Qt Test runs this before each test function, and before each row of a data-driven one.
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        api = std::make_unique<SubscribersApi>(BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; }));
    }
    void cleanup()
    {
        api.reset();
        backend.reset();
    }

    // The first call gives a null user name and the key must be missing altogether; looking for
    // the key itself also catches one sent with an empty value. The second call gives spaces
    // around the name, and they must arrive untrimmed.
    void userDetailsSendsTheUserNameOnlyWhenGivenAndAsGiven()
    {
        const QString path = u"orvex-api/reseller/user.php"_s;
        backend->setDefault(path, FakeReply::success(JsonObject{}));

        QVERIFY(QCoro::waitFor(api->fetchUserDetails(u"7"_s, u"*1A"_s, QString())).isSuccess());
        auto request = backend->requestsTo(path).last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.queryValue(u"router_id"_s), u"7"_s);
        QCOMPARE(request.queryValue(u"id"_s), u"*1A"_s);
        QVERIFY(!request.query.hasQueryItem(u"username"_s));

        QVERIFY(QCoro::waitFor(api->fetchUserDetails(u"7"_s, u"*1A"_s, u" ali "_s)).isSuccess());
        request = backend->requestsTo(path).last();
        QCOMPARE(request.queryValue(u"username"_s), u" ali "_s);
    }

    void userDetailsReadsTheRecordWhateverItsShape()
    {
        const QString path = u"orvex-api/reseller/user.php"_s;
        // Mixes types on purpose: the text "1" and the number 1 both read as true, the number
        // 7701234 becomes the text "7701234", and the number 10 among the profiles becomes "10".
        // There is no user_note, which must read as an empty string.
        backend->enqueue(path, FakeReply::success(json(R"({"user": {"id": "*1", "username": "ali", "password": " p w ",
                "disabled": "1", "is_online": 1, "phone_number": 7701234, "profile": "Plus",
                "expiration_date": "5/1/2024 13:05:00"}, "profiles": ["Plus", 10, "default"],
                "mikrotik_datetime": "x"})")));
        // Text where the user object belongs and an object where the profile list belongs: the
        // call still succeeds and gives default details.
        backend->enqueue(path, FakeReply::success(json(R"({"user": "no", "profiles": {}})")));
        // Words are not flags: "yes" and "TRUE" both read as false.
        backend->enqueue(path, FakeReply::success(json(R"({"user": {"disabled": "yes", "is_online": "TRUE"}})")));

        const auto full = QCoro::waitFor(api->fetchUserDetails(u"7"_s, u"*1"_s, u"ali"_s));
        QVERIFY(full.isSuccess());
        const PppUserRecord& u = full.value().user;
        QVERIFY(u.disabled && u.isOnline);
        QCOMPARE(u.password, u" p w "_s); // as stored: the form must not trim it
        QCOMPARE(u.phoneNumber, u"7701234"_s);
        QCOMPARE(u.userNote, QString());
        QCOMPARE(full.value().profiles, (QStringList{u"Plus"_s, u"10"_s, u"default"_s}));

        const auto odd = QCoro::waitFor(api->fetchUserDetails(u"7"_s, u"*1"_s, u"ali"_s));
        QVERIFY(odd.isSuccess());
        QCOMPARE(odd.value(), PppUserDetails{});

        const auto words = QCoro::waitFor(api->fetchUserDetails(u"7"_s, u"*1"_s, u"ali"_s));
        QVERIFY(!words.value().user.disabled && !words.value().user.isOnline);
    }

    // A default-constructed update still sends all ten fields, so an empty value reaches the
    // server as an empty field instead of being left out.
    void updateSendsEveryFieldInOrderAndNeverDisconnects()
    {
        const QString path = u"orvex-api/reseller/user_update.php"_s;
        backend->setDefault(path, FakeReply::success(JsonObject{}));

        QVERIFY(QCoro::waitFor(api->updateUser(PppUserUpdate{})).isSuccess());
        auto request = backend->requestsTo(path).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(fieldNames(request),
            (QStringList{u"router_id"_s, u"id"_s, u"username"_s, u"profile"_s, u"password"_s, u"subscriber_name"_s,
                u"phone_number"_s, u"user_note"_s, u"expiration_date"_s, u"disconnect"_s}));
        // A null and an empty QString compare equal, so it is the list of names above that proves
        // the password field was sent.
        QCOMPARE(request.field(u"password"_s), QString(u""_s));
        QCOMPARE(request.field(u"disconnect"_s), u"false"_s);

        // The values are matched to members by position and are all strings, so reordering the
        // members of PppUserUpdate would still compile and put values under the wrong field names.
        PppUserUpdate update{u"7"_s, u"*1"_s, u"ali"_s, u"Turbo"_s, QString(), u"Ali"_s, u"0770"_s,
            u"line one  \nline two  "_s, u"2026-12-31 23:00:00"_s};
        QVERIFY(QCoro::waitFor(api->updateUser(update)).isSuccess());
        request = backend->requestsTo(path).last();
        QCOMPARE(request.field(u"router_id"_s), u"7"_s);
        QCOMPARE(request.field(u"profile"_s), u"Turbo"_s);
        QCOMPARE(request.field(u"user_note"_s), u"line one  \nline two  "_s);
        QCOMPARE(request.field(u"expiration_date"_s), u"2026-12-31 23:00:00"_s);
    }

    // Qt Test pairs this with the test of the same name by its _data suffix. The activate row
    // expects the profile after the four base fields.
    void actionSendsDaysAlwaysAndTheProfileOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("fields");
        const QStringList base{u"router_id"_s, u"id"_s, u"action"_s, u"days"_s};
        QTest::newRow("kick") << u"kick"_s << QString() << 0 << base;
        QTest::newRow("extend") << u"extend"_s << QString() << 1 << base;
        QTest::newRow("activate") << u"activate"_s << u"Turbo"_s << 0 << (base + QStringList{u"profile"_s});
    }
    void actionSendsDaysAlwaysAndTheProfileOnlyWhenGiven()
    {
        QFETCH(QString, action);
        QFETCH(QString, profile);
        QFETCH(int, days);
        QFETCH(QStringList, fields);
        const QString path = u"orvex-api/reseller/user_action.php"_s;
        backend->setDefault(path, FakeReply::success(JsonObject{}));

        QVERIFY(QCoro::waitFor(api->userAction(u"7"_s, u"*1"_s, action, profile, days)).isSuccess());
        const auto request = backend->requestsTo(path).last();
        // Compares the whole list, so a profile part sent empty for kick or extend fails too.
        QCOMPARE(fieldNames(request), fields);
        QCOMPARE(request.field(u"action"_s), action);
        QCOMPARE(request.field(u"days"_s), QString::number(days));
        if (!profile.isEmpty())
            QCOMPARE(request.field(u"profile"_s), profile);
    }

    void liveStatusReadsNestedFigures()
    {
        const QString path = u"orvex-api/reseller/user_status.php"_s;
        // Numbers may come as text: "1500" reads as 1500 and "2048" as 2048. The rate 1500.5 is
        // not a whole number and reads as 0, not as 1500.
        backend->enqueue(
            path, FakeReply::success(json(R"({"status": "online", "username": "ali", "data": {"address": "10.0.0.9",
                "rx_rate_bps": "1500", "tx_rate_bps": 1500.5, "session_rx_bytes": "2048", "session_tx_bytes": 1536}})")));
        backend->enqueue(path, FakeReply::success(json(R"({"status": "online"})")));
        // Without a status the subscriber counts as offline, and a rate that is no number reads as
        // 0.
        backend->enqueue(path, FakeReply::success(json(R"({"data": {"tx_rate_bps": "abc"}})")));

        const auto first = QCoro::waitFor(api->fetchUserStatus(u"7"_s, u"ali"_s));
        QVERIFY(first.isSuccess());
        QCOMPARE(backend->requestsTo(path).last().queryValue(u"username"_s), u"ali"_s);
        QVERIFY(first.value().online);
        QCOMPARE(first.value().address, u"10.0.0.9"_s);
        QCOMPARE(first.value().rxRateBps, qint64(1500));
        QCOMPARE(first.value().txRateBps, qint64(0));
        QCOMPARE(first.value().sessionRxBytes, 2048.0);
        QCOMPARE(first.value().sessionTxBytes, 1536.0);

        const auto bare = QCoro::waitFor(api->fetchUserStatus(u"7"_s, u"ali"_s));
        QVERIFY(bare.value().online);
        QCOMPARE(bare.value().address, QString());

        const auto noStatus = QCoro::waitFor(api->fetchUserStatus(u"7"_s, u"ali"_s));
        QVERIFY(!noStatus.value().online);
        QCOMPARE(noStatus.value().txRateBps, qint64(0));
    }

    void profilesReadTheNames()
    {
        const QString path = u"orvex-api/reseller/profiles.php"_s;
        backend->enqueue(path, FakeReply::success(json(R"({"profiles": ["Plus", "Basic"]})")));
        // Text in place of the list gives an empty list of names.
        backend->enqueue(path, FakeReply::success(json(R"({"profiles": "none"})")));
        QCOMPARE(QCoro::waitFor(api->fetchProfiles(u"7"_s)).value(), (QStringList{u"Plus"_s, u"Basic"_s}));
        QCOMPARE(QCoro::waitFor(api->fetchProfiles(u"7"_s)).value(), QStringList());
    }
};

// Runs without a GUI but with a QCoreApplication, whose event loop the network calls need. The moc
// include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSubscriberWritePath)
#include "tst_subscriber_write_path.moc"
