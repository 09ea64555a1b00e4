// The EarthLink client against scripted servers on 127.0.0.1 with a scaled clock: the answer
// envelope, the runner's retries and give-ups, the re-login on 401, the token call, the form body,
// and the relay and proxy through the backend.

#include "app/earthlink/el_client.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Paths as the fake servers count them, without a leading slash. Tests hand the client just the
// part after api/reseller/, since the base address brings the rest.
const QString kUsers = u"api/reseller/user/all"_s;
const QString kAccounts = u"api/reseller/accounts/all"_s;
const QString kSale = u"api/reseller/user/newuser"_s;
const QString kToken = u"api/reseller/token"_s;
// Relay and proxy paths belong to the backend, so their requests are counted on f.backend, not on
// f.el.
const QString kRelay = u"orvex-api/earthlink/relay.php"_s;
const QString kProxy = u"orvex-api/earthlink/proxy.php"_s;

JsonValue json(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

// Exactly one of the two is set once caught() has returned. A JSON null answer still fills value,
// so a test must ask whether it is set, not what it holds.
struct Outcome
{
    std::optional<JsonValue> value;
    std::optional<EarthlinkError> error;
};

// The task is taken by value, so this coroutine owns it for as long as it is suspended. Exceptions
// other than EarthlinkError are not caught here and would leave the caller waiting.
QCoro::Task<Outcome> caught(QCoro::Task<JsonValue> task)
{
    Outcome out;
    try {
        out.value = co_await task;
    } catch (const EarthlinkError& e) {
        out.error = e;
    }
    co_return out;
}

// QCoro's waitFor never returns when the task throws: the error is caught inside the task.
Outcome run(QCoro::Task<JsonValue> task)
{
    // A QCoro task can only be moved. waitFor runs an event loop until it is finished, which is
    // what lets the network traffic proceed meanwhile.
    return QCoro::waitFor(caught(std::move(task)));
}

// Returns nothing when the sign-in succeeds, so a test that expects a failure notices an
// unexpected success. The shared pointer by value keeps the client alive across the await.
QCoro::Task<std::optional<EarthlinkError>> signInFailure(std::shared_ptr<EarthlinkClient> client)
{
    try {
        co_await client->signIn(u"ali"_s, u"p+w d&"_s);
    } catch (const EarthlinkError& e) {
        co_return e;
    }
    co_return std::nullopt;
}

// Members are built in this order and destroyed in reverse: the clock is there before the servers
// and the client, and the client goes first, while the servers it talks to still exist.
struct Fixture
{
    ScaledClock clock{100};
    FakeBackend el;
    FakeBackend backend;
    std::shared_ptr<EarthlinkClient> client;

    Fixture()
    {
        // The base must end in a slash because request paths are appended without one. English is
        // set because the tests compare the messages word for word.
        client = EarthlinkClient::create(u"el-token"_s, {el.baseUrl() + u"api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
    }
    // The token is handed over as a function, so the client asks for it instead of holding a fixed
    // text.
    BackendRoute route() const
    {
        return {backend.baseUrl(), [] { return u"backend-token"_s; }};
    }
    // A base address nothing listens on: the connection is refused, as when EarthLink is blocked.
    void makeUnreachable()
    {
        // This puts a new client in place of the old one, so routes and callbacks set earlier are
        // lost. Call it before setRelayRoute.
        client = EarthlinkClient::create(u"el-token"_s, {u"http://127.0.0.1:9/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
    }
};

} // namespace

class TestElClient : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("value"); // the answer as JSON text; empty when it fails
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("rateLimited");
        const QByteArray j = "application/json";
        // On success the envelope is taken off and the caller gets what is under "value".
        QTest::newRow("value") << 200 << QByteArray(R"({"isSuccessful":true,"value":{"n":1}})") << j << u"{\"n\":1}"_s
                               << QString() << 0 << false;
        // A value key holding null is still an answer. It is not mistaken for an absent key, which
        // would return the whole body.
        QTest::newRow("value null") << 200 << QByteArray(R"({"isSuccessful":true,"value":null})") << j << u"null"_s
                                    << QString() << 0 << false;
        QTest::newRow("no value key: the body")
            << 200 << QByteArray(R"({"a":1})") << j << u"{\"a\":1}"_s << QString() << 0 << false;
        // The envelope outranks the HTTP status: a 200 marked unsuccessful is an error, and its
        // code remains 200.
        QTest::newRow("unsuccessful with a message")
            << 200 << QByteArray(R"({"isSuccessful":false,"responseMessage":"Nope"})") << j << QString() << u"Nope"_s
            << 200 << false;
        // The error may be an object with a message inside or, as in the next row, a plain text.
        // Both forms are read.
        QTest::newRow("error object") << 400 << QByteArray(R"({"error":{"message":"Bad card"}})") << j << QString()
                                      << u"Bad card"_s << 400 << false;
        // The words "too many", in any case, turn a 400 into a rate limit: code 429, the flag set,
        // and a fixed text in place of the server's.
        QTest::newRow("too many in the error")
            << 400 << QByteArray(R"({"error":"Too Many tries"})") << j << QString()
            << u"Earthlink asks to slow down (too many requests). Try again in a moment."_s << 429 << true;
        QTest::newRow("error without text") << 500 << QByteArray(R"({"isSuccessful":false})") << j << QString()
                                            << u"Earthlink server error (500)."_s << 500 << false;
        QTest::newRow("not retried: 503") << 503 << QByteArray("busy") << QByteArray("text/plain") << QString()
                                          << u"Earthlink server error (503)."_s << 503 << false;
        // A body that is not JSON comes back as a JSON string, hence the quotes in the expected
        // text.
        QTest::newRow("text answer") << 200 << QByteArray("plain") << QByteArray("text/plain") << u"\"plain\""_s
                                     << QString() << 0 << false;
        QTest::newRow("list answer") << 200 << QByteArray("[1,2]") << j << u"[1,2]"_s << QString() << 0 << false;
    }

    // One non-retryable POST per row: what the runner makes of each answer, sent once.
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(bool, rateLimited);
        Fixture f;
        // A default answers any number of requests, so an unwanted retry would get the same answer
        // and show up in the count below.
        f.el.setDefault(kSale, FakeReply::raw(status, body, contentType));
        const Outcome o = run(f.client->postForm(u"user/newuser"_s, JsonObject{{"a", 1}}));
        QCOMPARE(f.el.count(kSale), 1);
        // An empty expectation marks a failing row. The "value null" row expects the text "null",
        // which is not empty, and so is checked as a success.
        if (!value.isEmpty()) {
            QVERIFY(o.value);
            QCOMPARE(writeJsonText(*o.value), value);
            return;
        }
        QVERIFY(o.error);
        QCOMPARE(o.error->message, message);
        QCOMPARE(o.error->statusCode, code);
        QCOMPARE(o.error->rateLimited, rateLimited);
        // EarthLink answered, so the outcome is known, even for a 500 or 503.
        QVERIFY(!o.error->outcomeUnknown);
    }

    void retriesReadsWithTheLongBackoff()
    {
        // Eight answers of 503 use up the eight waits, and the ninth request gets the value: nine
        // requests in all.
        Fixture f;
        for (int i = 0; i < 8; ++i)
            f.el.enqueue(kAccounts, FakeReply::raw(503, "busy", "text/plain"));
        f.el.enqueue(kAccounts, FakeReply::json(json(R"({"value":[{"accountIndex":1}]})")));
        const Outcome o = run(f.client->getJson(u"accounts/all"_s));
        QVERIFY(o.value);
        QCOMPARE(f.el.count(kAccounts), 9);
        QList<std::chrono::milliseconds> expected;
        // The wait doubles up to 8 s, then goes to 15 and stays at 20, which makes 90 s together.
        // The clock records the waits as asked for, not as shortened for the test.
        for (int s : {1, 2, 4, 8, 15, 20, 20, 20})
            expected.append(std::chrono::seconds(s));
        QCOMPARE(f.clock.waits(), expected);

        // Nine answers of 429: the ninth is judged as it stands.
        Fixture g;
        // user/all is sent by POST but only reads, so it is retried like a GET. The method alone
        // does not make a request a change.
        g.el.setDefault(kUsers, FakeReply::raw(429, "", "text/plain"));
        const Outcome limited = run(g.client->postForm(u"user/all"_s, {}));
        QCOMPARE(g.el.count(kUsers), 9);
        QVERIFY(limited.error && limited.error->rateLimited);
        QCOMPARE(limited.error->statusCode, 429);
    }

    void transportFailures()
    {
        // A change that may have reached EarthLink is not sent again and is an unknown outcome.
        {
            Fixture f;
            // The request arrives and is never answered, so the client cannot tell whether the
            // sale was made.
            f.el.setDefault(kSale, FakeReply::stall());
            const Outcome o = run(f.client->postForm(u"user/newuser"_s, {}));
            QCOMPARE(f.el.count(kSale), 1);
            QVERIFY(o.error);
            QCOMPARE(o.error->message, u"Earthlink did not answer in time."_s);
            QVERIFY(o.error->network && o.error->outcomeUnknown);
        }
        // A change that surely never left is repeated after 1, 2 and 4 s.
        {
            Fixture f;
            f.makeUnreachable();
            const Outcome o = run(f.client->postForm(u"user/newuser"_s, {}));
            QVERIFY(o.error);
            QCOMPARE(o.error->message, u"Cannot reach Earthlink. Check the internet."_s);
            QVERIFY(o.error->network && !o.error->outcomeUnknown);
            // Three waits mean four attempts. Repeating is allowed because a refused connection
            // proves nothing was sent, so the outcome is known: no sale.
            QCOMPARE(f.clock.waits(), (QList<std::chrono::milliseconds>{1s, 2s, 4s}));
        }
        // A change whose connection timed out may have gone out all the same (on a busy machine the
        // network thread's word that it connected comes after the deadline): it is neither sent
        // again nor relayed, and its outcome is unknown. A read is still sent again.
        {
            Fixture f;
            // The relay is offered on purpose, to show that this failure does not lead to it.
            f.client->setRelayRoute(f.route());
            f.el.setAccepting(false);
            const Outcome o = run(f.client->postForm(u"user/newuser"_s, {}));
            QVERIFY(o.error && o.error->network && o.error->outcomeUnknown);
            QVERIFY(f.clock.waits().isEmpty());
            QCOMPARE(f.backend.count(kRelay), 0);
        }
        {
            Fixture f;
            f.el.setAccepting(false);
            const Outcome o = run(f.client->getJson(u"accounts/all"_s));
            // Reading twice changes nothing, so a failed read is not reported as an unknown
            // outcome.
            QVERIFY(o.error && !o.error->outcomeUnknown);
            QVERIFY(!f.clock.waits().isEmpty());
        }
        // A read that times out twice gives up after one wait.
        {
            Fixture f;
            f.el.setDefault(kAccounts, FakeReply::stall());
            const Outcome o = run(f.client->getJson(u"accounts/all"_s));
            // Time-outs have a much shorter limit than 503 answers: two requests and one wait of 1
            // s, against nine requests and eight waits.
            QCOMPARE(f.el.count(kAccounts), 2);
            QVERIFY(o.error && !o.error->outcomeUnknown);
            QCOMPARE(f.clock.waits(), (QList<std::chrono::milliseconds>{1s}));
        }
    }

    void reloginOnce()
    {
        Fixture f;
        int signIns = 0;
        bool ended = false;
        // The callback must store the new token itself before it returns true, because the
        // repeated request takes its token from the client. It refers to locals by reference, so
        // they have to outlive the client's requests.
        f.client->relogin = [&]() -> QCoro::Task<std::optional<bool>> {
            ++signIns;
            f.client->setToken(u"renewed"_s);
            co_return true;
        };
        f.client->onSessionEnded = [&] { ended = true; };
        // Queued answers are used in order: the first request is turned away and its repetition
        // succeeds.
        f.el.enqueue(kAccounts, FakeReply::raw(401, "", "text/plain"));
        f.el.enqueue(kAccounts, FakeReply::json(json(R"({"value":7})")));
        const Outcome ok = run(f.client->getJson(u"accounts/all"_s));
        QVERIFY(ok.value);
        // The repetition must carry the renewed token. With the old one it would run into another
        // 401.
        QCOMPARE(f.el.requestsTo(kAccounts).last().header("Authorization"), QByteArray("Bearer renewed"));
        // 401 again after the re-login: the session ends, no second sign-in.
        f.el.setDefault(kAccounts, FakeReply::raw(401, "", "text/plain"));
        // The same client is used again, so the limit of one sign-in holds per request, not for
        // the client's lifetime.
        signIns = 0;
        const Outcome gone = run(f.client->getJson(u"accounts/all"_s));
        QCOMPARE(signIns, 1);
        QVERIFY(ended);
        QVERIFY(gone.error);
        QCOMPARE(gone.error->statusCode, 401);
        QCOMPARE(gone.error->message, u"Earthlink session ended, sign in again."_s);

        // A sign-in not tried now gives the session's notice.
        Fixture g;
        // nullopt means that no sign-in was tried at this time, which is different from a renewed
        // session.
        g.client->relogin = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        g.client->sessionNoticeText = [] { return u"Signing in again shortly"_s; };
        g.el.setDefault(kAccounts, FakeReply::raw(401, "", "text/plain"));
        const Outcome pending = run(g.client->getJson(u"accounts/all"_s));
        // It is reported as a network failure with the session's own text, so the caller sees
        // something passing and not an ended session.
        QVERIFY(pending.error && pending.error->network);
        QCOMPARE(pending.error->message, u"Signing in again shortly"_s);
    }

    void tokenCall_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("rateLimited");
        // The description is preferred to the bare "error" and shown as the server wrote it. Its
        // wording still raises the code from 400 to 429.
        QTest::newRow("too many in the description")
            << 400 << QByteArray(R"({"error_description":"Too many attempts","error":"x"})") << QByteArray()
            << u"Too many attempts"_s << 429 << true;
        // The wait is given in seconds and rounded up to whole minutes: 150 s is 2.5 min and is
        // shown as 3, so nobody is told to come back too early.
        QTest::newRow("429 with a wait")
            << 429 << QByteArray("{}") << QByteArray("150")
            << u"Earthlink paused sign-ins for too many attempts. Wait 3 min and try again."_s << 429 << true;
        QTest::newRow("429 without a wait")
            << 429 << QByteArray("{}") << QByteArray()
            << u"Earthlink paused sign-ins for too many attempts. Wait a few minutes and try again."_s << 429 << true;
        QTest::newRow("refused without a text")
            << 400 << QByteArray(R"({"error":null})") << QByteArray()
            << u"Sign-in failed. Check the username and password."_s << 400 << false;
        // A 200 is a sign-in only if it brings an access token. Otherwise it fails like a refusal
        // but keeps code 200.
        QTest::newRow("200 without a token") << 200 << QByteArray(R"({"token_type":"bearer"})") << QByteArray()
                                             << u"Sign-in failed. Check the username and password."_s << 200 << false;
    }

    void tokenCall()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(bool, rateLimited);
        Fixture f;
        FakeReply reply = FakeReply::raw(status, body, "application/json");
        // An empty column stands for no header at all, which is not the same as an empty
        // Retry-After.
        if (!retryAfter.isEmpty())
            reply.headers.append({"Retry-After", retryAfter});
        f.el.setDefault(kToken, reply);
        const std::optional<EarthlinkError> e = QCoro::waitFor(signInFailure(f.client));
        QVERIFY(e);
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, code);
        QCOMPARE(e->rateLimited, rateLimited);
        // A failed sign-in leaves the earlier token in place.
        QCOMPARE(f.client->token(), u"el-token"_s);
        // Sent once, whatever the answer. Even a 429 is not retried, unlike an ordinary read.
        QCOMPARE(f.el.count(kToken), 1);
    }

    void tokenCallSendsAnEncodedForm()
    {
        Fixture f;
        f.el.setDefault(kToken, FakeReply::json(json(R"({"access_token":"new-one"})")));
        // The new token is both returned and stored in the client, so the requests that follow use
        // it without a further call.
        QCOMPARE(QCoro::waitFor(f.client->signIn(u"ali"_s, u"p+w d&=é"_s)), u"new-one"_s);
        QCOMPARE(f.client->token(), u"new-one"_s);
        const RecordedRequest r = f.el.last();
        // Values are percent-encoded as UTF-8: + becomes %2B, a space %20 and é %C3%A9. Left as
        // they are, & and = would split the password into further fields, and + would be read as a
        // space.
        QCOMPARE(r.body, QByteArray("username=ali&password=p%2Bw%20d%26%3D%C3%A9&loginType=1&grant_type=password"));
        // The client already holds el-token, but a sign-in must not send it along.
        QVERIFY(!r.hasHeader("Authorization"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r.header("User-Agent"), QByteArray("Android 9; Resellers 40001; KotlinCompose"));
    }

    void relayAfterABlockedConnection()
    {
        Fixture f;
        f.makeUnreachable();
        // Set after makeUnreachable(), which replaced the client.
        f.client->setRelayRoute(f.route());
        f.backend.setDefault(kRelay, FakeReply::json(json(R"({"isSuccessful":true,"value":{"via":"relay"}})")));
        const Outcome o
            = run(f.client->postForm(u"user/all"_s, JsonObject{{"StartIndex", 0}, {"OrderDescending", true}}));
        QVERIFY(o.value);
        QCOMPARE(writeJsonText(*o.value), u"{\"via\":\"relay\"}"_s);
        const RecordedRequest r = f.backend.last();
        // Two tokens travel together: Authorization belongs to the backend, so the EarthLink token
        // needs a header of its own.
        QCOMPARE(r.header("X-El-Token"), QByteArray("el-token"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer backend-token"));
        // This header marks requests to the proxy, and the relay must go without it.
        QVERIFY(!r.hasHeader("X-Orvex-System"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("en"));
        // The original request is wrapped as JSON with its method, path, query and body. Numbers
        // and booleans keep their types, and "ct" records that the body was meant to be a form.
        QCOMPARE(r.body,
            QByteArray(
                R"({"m":"POST","p":"user/all","q":{},"b":{"StartIndex":0,"OrderDescending":true},"ct":"form"})"));
        // The window is open: the next request goes to the relay at once.
        QVERIFY(f.client->relayWindowOpen());
        // A GET has no body, so "b" is null and its parameters go into "q".
        QVERIFY(run(f.client->getJson(u"accounts/all"_s, JsonObject{{"x", "1"}})).value);
        QCOMPARE(
            f.backend.last().body, QByteArray(R"({"m":"GET","p":"accounts/all","q":{"x":"1"},"b":null,"ct":"json"})"));
        QCOMPARE(f.backend.count(kRelay), 2);
        // The window is closed again by 601 s, after which the direct way is no longer passed
        // over.
        f.clock.advance(601s);
        QVERIFY(!f.client->relayWindowOpen());
    }

    // A sale whose relayed copy may have reached EarthLink ends as unknown, never sent again.
    void aRelayedSaleThatMayHaveRunIsNotRepeated()
    {
        Fixture f;
        f.makeUnreachable();
        f.client->setRelayRoute(f.route());
        f.backend.setDefault(kRelay, FakeReply::stall());
        const Outcome o = run(f.client->postForm(u"user/newuser"_s, {}));
        // The direct connection was refused, so handing the sale to the relay was allowed. The
        // relay took it and stayed silent, and from then on a second copy could sell twice.
        QCOMPARE(f.backend.count(kRelay), 1);
        QVERIFY(o.error && o.error->outcomeUnknown);
        // The relay gave no answer, so it has not proved that it works, and later requests are not
        // sent straight to it.
        QVERIFY(!f.client->relayWindowOpen());
    }

    void noRelayForFilesTimeOutsOrTheProxy()
    {
        // A receive time-out is not a blocked connection.
        {
            Fixture f;
            f.client->setRelayRoute(f.route());
            f.el.setDefault(kAccounts, FakeReply::stall());
            // The result is dropped on purpose. What counts is that the silent server was reached,
            // so the read is retried directly and not relayed.
            run(f.client->getJson(u"accounts/all"_s));
            QCOMPARE(f.backend.count(kRelay), 0);
            QVERIFY(!f.client->relayWindowOpen());
        }
        // Files would be lost on the way.
        {
            Fixture f;
            // A refused connection would normally lead to the relay, so the count of 0 below is
            // due to the file alone.
            f.makeUnreachable();
            f.client->setRelayRoute(f.route());
            ElRequest r;
            r.method = "POST";
            r.path = u"ticket/create"_s;
            r.body = ElRequest::Body::multipart;
            r.multipart.addField(u"title"_s, u"x"_s);
            r.multipart.addFile(u"file"_s, u"a.jpg"_s, "image/jpeg", "jpeg");
            run(f.client->send(r, false));
            QCOMPARE(f.backend.count(kRelay), 0);
        }
        // In proxy mode everything goes to the proxy and nothing is relayed.
        {
            Fixture f;
            // Both routes are set, to show that the proxy takes precedence.
            f.client->setProxyRoute(f.route());
            f.client->setRelayRoute(f.route());
            f.backend.setDefault(kProxy, FakeReply::json(json(R"({"value":3})")));
            const Outcome o = run(f.client->getJson(u"accounts/all"_s));
            QVERIFY(o.value);
            const RecordedRequest r = f.backend.last();
            QCOMPARE(r.path, kProxy);
            // Tells the backend which system the proxied request is for.
            QCOMPARE(r.header("X-Orvex-System"), QByteArray("earthlink"));
            QCOMPARE(r.header("X-Orvex-Fg"), QByteArray("1"));
            // The direct server is running and would have answered, so a count of 0 proves it was
            // not tried first.
            QCOMPARE(f.el.count(kAccounts), 0);
        }
    }
};

// No display is needed. The waits in these tests are run by QCoro's event loop on top of the core
// application made here.
QTEST_GUILESS_MAIN(TestElClient)
#include "tst_el_client.moc"
