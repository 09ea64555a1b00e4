/*
 * Drives the backend client over HTTP against a scripted local server and checks what the server
 * received, how many requests left and which waits were asked for. A fresh clock, server and
 * network are built for each test, and client() joins them. A test scripts its replies by path
 * first, sends next, and reads the recorded requests and waits last. Later tests pass calls
 * through the runners, which turn a reply or a transport error into a value or an ApiError; the
 * classifying functions are also called directly.
 */
#include "app/base/deployment.h"
#include "app/debts/debts_api.h"
#include "app/devices/devices_api.h"
#include "app/maps/locations_api.h"
#include "app/net/backend_client.h"
#include "app/net/request_runner.h"
#include "app/net/session_user.h"
#include "app/subscribers/subscriber.h"
#include "tests/support/counting_network.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

// Needed so that both types can be columns of a test table and be read back by QFETCH and QTEST.
// The macro must stand outside any namespace.
Q_DECLARE_METATYPE(orvex::test::FakeReply)
Q_DECLARE_METATYPE(orvex::ApiError)

using namespace orvex;
using namespace Qt::StringLiterals;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {
// Lets a test write JSON with single quotes, each of which becomes a double quote before parsing.
// A text in it must therefore hold no apostrophe, and the top level must be an object.
JsonObject obj(const char* json)
{
    return parseJson(QByteArray(json).replace('\'', '"'))->get_object();
}

// Builds the expected value for the clock's list of waits, which holds them unscaled: seconds({1,
// 2}) is 1000 ms and 2000 ms, whether the clock runs at 10x or 100x.
QList<std::chrono::milliseconds> seconds(std::initializer_list<int> s)
{
    QList<std::chrono::milliseconds> out;
    for (int v : s)
        out.append(std::chrono::seconds(v));
    return out;
}

// Gives null when a reply came, whatever its status: a final 503 is an HttpResponse, not a
// TransportError.
const TransportError* failureOf(const HttpResult& r)
{
    return std::get_if<TransportError>(&r);
}

// Gives -1 for a transport failure, so a comparison with 200 simply fails instead of reading a
// reply that does not exist.
int statusOf(const HttpResult& r)
{
    const auto* resp = std::get_if<HttpResponse>(&r);
    return resp ? resp->status : -1;
}
} // namespace

// The backend client against a scripted server on 127.0.0.1 with a scaled clock: headers,
// base URL, the retry policy with its waits, the not-bound callbacks and the runners' texts.
class TestBackendClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> m_clock;
    std::unique_ptr<FakeBackend> m_fake;
    // Owned by the fixture: init() creates it, cleanup() deletes it, and clients merely borrow it,
    // so none may send after cleanup(). Its `sent` counts attempts that never reached the server
    // as well, which the server's own count cannot show.
    CountingNetwork* m_network = nullptr;

    // Without a base the client takes the address m_fake has at this moment, so a test that
    // replaces m_fake must make a new client. The token is captured by value and stays the same
    // for the client's life.
    std::shared_ptr<BackendClient> client(const QString& token = {}, std::optional<QString> base = {})
    {
        return BackendClient::configure(
            base ? base : m_fake->baseUrl(), [token] { return token; }, m_network);
    }
    // Blocks, with the event loop running, until the call is over with its retries, so counts and
    // waits are final when it returns.
    HttpResult send(const std::shared_ptr<BackendClient>& c, ApiRequest r)
    {
        return QCoro::waitFor(c->send(std::move(r)));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so scripted replies, request
    // counts and waits start empty.
    void init()
    {
        // 100x: the 15 s connect time-out is 150 ms, ample for a loaded machine.
        m_clock = std::make_unique<ScaledClock>(100.0);
        m_fake = std::make_unique<FakeBackend>();
        m_network = new CountingNetwork;
    }
    // Takes things down in the reverse order of init(): the network with its connections goes
    // before the server they lead to, and the clock goes last.
    void cleanup()
    {
        delete m_network;
        m_fake.reset();
        m_clock.reset();
    }

    void headers_data()
    {
        // `system` is what the request says of itself; the client turns it into the header.
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("auth");
        QTest::addColumn<QByteArray>("fg");
        QTest::addColumn<QByteArray>("sysHeader");
        QTest::newRow("no token") << "" << false << ""
                                  << "orvex-api/auth/me.php" << QByteArray() << QByteArray("1") << QByteArray();
        // The foreground header is the reverse of the context's background flag: true gives 0,
        // false gives 1.
        QTest::newRow("token, background")
            << "abc" << true << ""
            << "orvex-api/auth/me.php" << QByteArray("Bearer abc") << QByteArray("0") << QByteArray();
        QTest::newRow("panel debts") << "t" << false << "earthlink"
                                     << "orvex-api/debts/mark_month_paid.php" << QByteArray("Bearer t")
                                     << QByteArray("1") << QByteArray("earthlink");
        // Naming orvex gives an empty header value, just as naming no system does, while earthlink
        // and sas4 are passed on unchanged.
        QTest::newRow("own debts") << "t" << false << "orvex"
                                   << "orvex-api/debts/mark_month_paid.php" << QByteArray("Bearer t") << QByteArray("1")
                                   << QByteArray();
        QTest::newRow("sas4 locations") << "t" << false << "sas4"
                                        << "orvex-api/locations/save.php" << QByteArray("Bearer t") << QByteArray("1")
                                        << QByteArray("sas4");
        // The path wins over what the request says of itself: marked sas4 but sent to the
        // earthlink path, it goes out as earthlink.
        QTest::newRow("earthlink path") << "t" << false << "sas4"
                                        << "orvex-api/earthlink/proxy.php" << QByteArray("Bearer t") << QByteArray("1")
                                        << QByteArray("earthlink");
        // The path alone is enough to supply the system when the request names none.
        QTest::newRow("sas4 path") << "t" << false << ""
                                   << "orvex-api/sas4/proxy.php" << QByteArray("Bearer t") << QByteArray("1")
                                   << QByteArray("sas4");
    }

    void headers()
    {
        QFETCH(QString, token);
        QFETCH(bool, background);
        QFETCH(QString, system);
        QFETCH(QString, path);
        m_fake->setDefault(path, FakeReply::success());
        const auto c = client(token);
        // The context is shared with the client and read when a request goes out, so a change made
        // after the client was built still takes effect.
        c->context()->inBackground = background;
        QCOMPARE(statusOf(send(c, ApiRequest::post(path, {}).forSystem(system))), 200);
        const RecordedRequest r = m_fake->last();
        QTEST(r.header("Authorization"), "auth");
        QTEST(r.header("X-Orvex-Fg"), "fg");
        QTEST(r.header("X-Orvex-System"), "sysHeader");
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
    }

    // The area API classes name the system of what they build: a router's data its router's
    // system, devices and messages the session's.
    void areaApisNameTheSystem()
    {
        for (const char* path : {"orvex-api/debts/mark_month_paid.php", "orvex-api/debts/list.php",
                 "orvex-api/locations/list.php", "orvex-api/devices/alert_settings.php"})
            m_fake->setDefault(QString::fromLatin1(path), FakeReply::success());
        const auto c = client(u"t"_s);
        c->context()->systemName = u"sas4"_s;
        const DebtsApi debts(c);
        // The form of the router id picks the system, not the session, which is sas4 here: el-9
        // gives earthlink, s4-1 gives sas4, and the plain 12 further down gives an empty header in
        // spite of the session.
        QCoro::waitFor(debts.markMonthPaid(u"el-9"_s, u"u1"_s, u"2026-01"_s, {}, u"op1"_s));
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray("earthlink"));
        QCoro::waitFor(debts.fetchDebts(u"s4-1"_s));
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray("sas4"));
        QCOMPARE(m_fake->last().queryValue(u"router_id"_s), u"s4-1"_s);
        QCoro::waitFor(debts.fetchDebts(u"12"_s));
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray());
        QCoro::waitFor(LocationsApi(c).listLocations(u"el-3"_s));
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray("earthlink"));
        QCoro::waitFor(DevicesApi(c).fetchDeviceAlertSettings());
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray("sas4"));
        // The session's system is read again for each request: after this change the same client,
        // asking for the same settings, sends an empty header.
        c->context()->systemName = u"orvex"_s;
        QCoro::waitFor(DevicesApi(c).fetchDeviceAlertSettings());
        QCOMPARE(m_fake->last().header("X-Orvex-System"), QByteArray());
    }

    // The client keeps its base URL with one slash at the end, adding it when missing and leaving
    // a base that has it unchanged. Request paths carry no leading slash, so they rely on this.
    void baseUrlSlash()
    {
        m_fake->setDefault(QStringLiteral("orvex-api/auth/me.php"), FakeReply::success());
        QString bare = m_fake->baseUrl();
        bare.chop(1);
        const auto a = client({}, bare);
        QCOMPARE(a->baseUrl(), m_fake->baseUrl());
        QCOMPARE(statusOf(send(a, ApiRequest::get(QStringLiteral("orvex-api/auth/me.php")))), 200);
        QCOMPARE(client({}, m_fake->baseUrl())->baseUrl(), m_fake->baseUrl());
        QCOMPARE(m_fake->last().path, QStringLiteral("orvex-api/auth/me.php"));

        // forToken() takes its base from the deployment settings instead of an argument, and the
        // same slash rule must hold there. Nothing is sent, so the host need not exist.
        DeploymentSettings d;
        d.backendBaseUrl = QStringLiteral("https://backend.example/api");
        overrideDeploymentSettingsForTests(d);
        QCOMPARE(BackendClient::forToken(QString())->baseUrl(), QStringLiteral("https://backend.example/api/"));
    }

    // While the server does not accept, each attempt ends in a connect time-out, and a GET is sent
    // again after 1, 2, 4 and 8 s. The network counts five attempts; the server records just the
    // one it let through.
    void getRetriesConnectTimeouts()
    {
        m_fake->setDefault(QStringLiteral("r.php"), FakeReply::success());
        m_fake->setAccepting(false);
        auto c = client();
        // Started without waiting for it, because the server must begin to accept while the call
        // is still under way.
        auto task = c->send(ApiRequest::get(QStringLiteral("r.php")));
        // Let the fifth attempt through once the fourth wait has begun.
        QVERIFY(QTest::qWaitFor([&] { return m_clock->waits().size() >= 4; }, 10000));
        // The 8 s wait lasts 80 ms at this scale and the fifth attempt may take another 150 ms to
        // connect, so accepting must begin within that span.
        m_fake->setAccepting(true);
        const HttpResult r = QCoro::waitFor(std::move(task));
        QCOMPARE(statusOf(r), 200);
        QCOMPARE(m_clock->waits(), seconds({1, 2, 4, 8}));
        QCOMPARE(m_network->sent, 5);
        QCOMPARE(m_fake->count(QStringLiteral("r.php")), 1);
    }

    // A connect time-out empties the connection pool before the retry is sent, so the retry never
    // waits on the stuck handshake; the pool's idle connection to another backend shows it.
    void connectTimeOutClearsThePoolBeforeTheRetry()
    {
        // 10x: the 1 s wait before the retry is 100 ms, time enough to see the pool close first.
        m_clock.reset();
        // The old clock is already gone at this point. Assigning without the reset would build the
        // new one first, and the two would exist side by side for a moment.
        m_clock = std::make_unique<ScaledClock>(10.0);
        FakeBackend other;
        other.setDefault(QStringLiteral("a.php"), FakeReply::success());
        // Both clients send through m_network and so share its connection pool. Once a.php is
        // answered, its connection stays open and idle, ready to show when the pool is emptied.
        const auto kept = client({}, other.baseUrl());
        QCOMPARE(statusOf(send(kept, ApiRequest::get(QStringLiteral("a.php")))), 200);
        QCOMPARE(other.openConnections(), 1);

        m_fake->setDefault(QStringLiteral("r.php"), FakeReply::success());
        m_fake->setAccepting(false);
        int sentWhenPoolClosed = -1;
        // The idle connection closes when the pool is emptied. The first close notes how many
        // requests had left by then, -1 meaning none has closed yet, and lets the main server
        // accept so that the coming retry succeeds.
        connect(&other, &FakeBackend::connectionClosed, this, [&] {
            if (sentWhenPoolClosed < 0)
                sentWhenPoolClosed = m_network->sent;
            m_fake->setAccepting(true);
        });
        const HttpResult r = send(client(), ApiRequest::get(QStringLiteral("r.php")));
        QCOMPARE(statusOf(r), 200);
        QCOMPARE(sentWhenPoolClosed, 2); // a.php and the attempt that timed out; the retry came after
        QCOMPARE(m_network->sent, 3);
        QCOMPARE(m_clock->waits(), seconds({1}));
        // The other backend is reached again on a new connection.
        QCOMPARE(statusOf(send(kept, ApiRequest::get(QStringLiteral("a.php")))), 200);
        QCOMPARE(other.connectionsAccepted(), 2);
    }

    // A 503 makes a GET go out again: one send and five resends, after waits that double from 1 s
    // and stop at 15 s instead of reaching 16. When the retries are used up, the last 503 is
    // returned as an ordinary reply.
    void getRetries503SixTimesInAll()
    {
        m_fake->setDefault(QStringLiteral("r.php"), FakeReply::failure(QStringLiteral("busy"), 503));
        const HttpResult r = send(client(), ApiRequest::get(QStringLiteral("r.php")));
        QCOMPARE(statusOf(r), 503);
        QCOMPARE(m_fake->count(QStringLiteral("r.php")), 6);
        QCOMPARE(m_clock->waits(), seconds({1, 2, 4, 8, 15}));
    }

    // A GET whose reply never comes is sent once more and no further. The first path stalls once
    // and then succeeds; the second stalls twice and ends as a receive time-out after two sends.
    void getRetriesOneReceiveTimeout()
    {
        m_fake->enqueue(QStringLiteral("r.php"), FakeReply::stall());
        m_fake->enqueue(QStringLiteral("r.php"), FakeReply::success());
        QCOMPARE(statusOf(send(client(), ApiRequest::get(QStringLiteral("r.php")))), 200);
        QCOMPARE(m_clock->waits(), seconds({1}));

        // Both calls add their waits to the same list; without this the last check would find two
        // waits of 1 s instead of one.
        m_clock->clearWaits();
        m_fake->enqueue(QStringLiteral("s.php"), FakeReply::stall());
        m_fake->enqueue(QStringLiteral("s.php"), FakeReply::stall());
        const HttpResult r = send(client(), ApiRequest::get(QStringLiteral("s.php")));
        QVERIFY(failureOf(r));
        QCOMPARE(failureOf(r)->kind, TransportError::Kind::receiveTimeout);
        QCOMPARE(m_fake->count(QStringLiteral("s.php")), 2);
        QCOMPARE(m_clock->waits(), seconds({1}));
    }

    // A refused connection means the server never saw the POST, so sending it again cannot apply
    // it twice. It gets three resends, after 1, 2 and 4 s, where a GET can get five.
    void postRetriedOnlyWhenOffline()
    {
        // Refused: offline, so sent four times in all.
        m_fake->stopListening();
        const HttpResult refused = send(client(), ApiRequest::post(QStringLiteral("p.php"), {}));
        QVERIFY(failureOf(refused));
        QVERIFY(isOfflineError(*failureOf(refused)));
        // Counted at the network, since a server that is not listening records no requests.
        QCOMPARE(m_network->sent, 4);
        QCOMPARE(m_clock->waits(), seconds({1, 2, 4}));
    }

    // The end of the run (or of the window) ends a call waiting to retry at once: it gives up with
    // the failure it had instead of staying suspended, which kept its frames and client for ever.
    void abortEndsTheWaitBeforeARetry()
    {
        // The 1 s wait is 100 s here: however slow the machine, it cannot run out before the abort
        // (at 1x a stall of a second let the retry go first).
        m_clock.reset();
        m_clock = std::make_unique<ScaledClock>(0.01);
        m_fake->stopListening();
        QElapsedTimer elapsed;
        elapsed.start();
        auto call = client()->send(ApiRequest::get(QStringLiteral("g.php")));
        QVERIFY(QTest::qWaitFor([&] { return !m_clock->waits().isEmpty(); }));
        // The call must still be suspended here, or finding it ready after the abort would prove
        // nothing.
        QVERIFY(!call.isReady());

        abortAllRequests();
        QVERIFY(call.isReady()); // at once, with no event loop to run it
        const HttpResult r = QCoro::waitFor(call);
        QVERIFY(failureOf(r));
        QVERIFY(isOfflineError(*failureOf(r)));
        QCOMPARE(m_network->sent, 1);
        QVERIFY(elapsed.elapsed() < 100'000);

        // Later calls wait and retry as before.
        m_clock.reset();
        m_clock = std::make_unique<ScaledClock>(100.0);
        // The first server was told to stop listening, so a new one is needed; the client() call
        // below picks up its address.
        m_fake = std::make_unique<FakeBackend>();
        m_fake->enqueue(QStringLiteral("r.php"), FakeReply::failure(QStringLiteral("busy"), 503));
        m_fake->enqueue(QStringLiteral("r.php"), FakeReply::success());
        QCOMPARE(statusOf(send(client(), ApiRequest::get(QStringLiteral("r.php")))), 200);
        QCOMPARE(m_clock->waits(), seconds({1}));
    }

    // When the reply fails to come, the server may already have applied the POST. It is therefore
    // not sent again, even when marked idempotent, whereas a GET gets one more try.
    void postReceiveTimeoutNeverResent()
    {
        m_fake->setDefault(QStringLiteral("p.php"), FakeReply::stall());
        const HttpResult r = send(client(), ApiRequest::post(QStringLiteral("p.php"), {}).idempotent());
        QCOMPARE(failureOf(r)->kind, TransportError::Kind::receiveTimeout);
        QCOMPARE(m_fake->count(QStringLiteral("p.php")), 1);
        QVERIFY(m_clock->waits().isEmpty());
    }

    // A reply cut off midway shows that the server had the request, so a plain POST stops after
    // one send. Marked idempotent, it is sent four times in all, as many as when the connection is
    // refused.
    void postCutReplyRetriedOnlyWhenIdempotent()
    {
        m_fake->setDefault(QStringLiteral("p.php"), FakeReply::truncate());
        const HttpResult plain = send(client(), ApiRequest::post(QStringLiteral("p.php"), {}));
        QVERIFY(failureOf(plain));
        QCOMPARE(m_fake->count(QStringLiteral("p.php")), 1);

        // Drops the request recorded for the plain POST, so that the 4 below counts the second
        // call alone.
        m_fake->clearRequests();
        const HttpResult again = send(client(), ApiRequest::post(QStringLiteral("p.php"), {}).idempotent());
        QVERIFY(failureOf(again));
        QCOMPARE(m_fake->count(QStringLiteral("p.php")), 4);
    }

    // The first reply is cut, so the form goes out twice. Comparing the whole bodies covers the
    // boundary between the parts too, as it is part of the body: a retry must not build the form
    // anew with another one.
    void multipartRetrySendsTheSameForm()
    {
        m_fake->enqueue(QStringLiteral("u.php"), FakeReply::truncate());
        m_fake->enqueue(QStringLiteral("u.php"), FakeReply::success());
        MultipartForm form;
        form.addField(QStringLiteral("router_id"), QStringLiteral("7"));
        form.addField(QStringLiteral("note"), QStringLiteral("ملاحظة"));
        // The seven bytes are 0, 1, 2, two dashes, x and the literal's closing zero. The length
        // must be given, since the leading zero would otherwise end the data at once, and the
        // dashes resemble the start of a boundary.
        form.addFile(
            QStringLiteral("file"), QStringLiteral("b.bin"), "application/octet-stream", QByteArray("\0\1\2--x", 7));
        const HttpResult r = send(client(), ApiRequest::postForm(QStringLiteral("u.php"), form).idempotent());
        QCOMPARE(statusOf(r), 200);
        const auto sent = m_fake->requestsTo(QStringLiteral("u.php"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].body, sent[1].body);
        QCOMPARE(sent[1].parts.size(), 3);
        QCOMPARE(sent[1].field(QStringLiteral("note")), QStringLiteral("ملاحظة"));
        QCOMPARE(sent[1].parts[2].fileName, QStringLiteral("b.bin"));
        QCOMPARE(sent[1].parts[2].data, QByteArray("\0\1\2--x", 7));
    }

    void notBoundCallbacks()
    {
        int el = 0, s4 = 0;
        auto c = client();
        c->context()->onEarthlinkNotBound = [&] { ++el; };
        c->context()->onSas4NotBound = [&] { ++s4; };
        // Replies queued for a path are used in order: one for each callback, then a plain 403
        // that must call neither.
        m_fake->enqueue(QStringLiteral("a.php"),
            FakeReply::failure(QStringLiteral("Not linked"), 403, obj("{'blocked':'el_not_bound','account':'x1'}")));
        m_fake->enqueue(QStringLiteral("a.php"),
            FakeReply::failure(QStringLiteral("Not linked"), 403, obj("{'blocked':'s4_not_bound'}")));
        m_fake->enqueue(QStringLiteral("a.php"), FakeReply::failure(QStringLiteral("No"), 403));
        // This call goes through a runner, which also copies the blocked code and the account from
        // the reply's data into the error. The two sends after it use the client directly, which
        // shows that the client itself makes the callbacks.
        const auto r = QCoro::waitFor(runCommand([c] { return c->send(ApiRequest::get(QStringLiteral("a.php"))); }));
        QCOMPARE(r.error(),
            (ApiError{403, QStringLiteral("Not linked"), false, QStringLiteral("el_not_bound"), QStringLiteral("x1")}));
        send(c, ApiRequest::get(QStringLiteral("a.php")));
        send(c, ApiRequest::get(QStringLiteral("a.php")));
        QCOMPARE(el, 1);
        QCOMPARE(s4, 1);
    }

    // Each row gives one reply and what both runners make of it. They differ: runRequest needs
    // data and keeps the server's message as it came, while runCommand accepts a success without
    // data, trims the message and marks server errors as offline.
    void runnerTexts_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("requestOk");
        QTest::addColumn<ApiError>("requestError");
        QTest::addColumn<bool>("commandOk");
        QTest::addColumn<ApiError>("commandError");
        // The last field, the account, stays empty because no reply in this table carries one.
        const auto err = [](int code, const QString& m, bool offline = false, const QString& blocked = {}) {
            return ApiError{code, m, offline, blocked, {}};
        };
        QTest::newRow("success with data")
            << FakeReply::success(obj("{'id':1}")) << true << ApiError{} << true << ApiError{};
        // For runRequest a success without data is a failure, as there is nothing to parse; the
        // server's message, here Saved, becomes the error text.
        QTest::newRow("success without data") << FakeReply::envelope(QStringLiteral("success"), QStringLiteral("Saved"))
                                              << false << err(200, QStringLiteral("Saved")) << true << ApiError{};
        QTest::newRow("failure without message")
            << FakeReply::envelope(QStringLiteral("error"), QString(), std::nullopt, 422) << false
            << err(422, QStringLiteral("Request failed (HTTP 422).")) << false
            << err(422, QStringLiteral("Request failed (HTTP 422)."));
        // Two spaces still count as a message for runRequest. runCommand trims them, finds nothing
        // left and falls back to the text with the HTTP status.
        QTest::newRow("blank message") << FakeReply::envelope(QStringLiteral("error"), QStringLiteral("  "),
            std::nullopt, 422) << false << err(422, QStringLiteral("  "))
                                       << false << err(422, QStringLiteral("Request failed (HTTP 422)."));
        // runCommand sets the offline flag for this 500 and for the 502 below, but not for 422 or
        // 404, where the server has refused the request itself.
        QTest::newRow("server error message")
            << FakeReply::failure(QStringLiteral(" Down "), 500) << false << err(500, QStringLiteral(" Down ")) << false
            << err(500, QStringLiteral("Down"), true);
        // The HTTP status does not decide alone: with 200 the envelope still reports a failure,
        // and both runners keep the blocked code.
        QTest::newRow("blocked") << FakeReply::failure(QStringLiteral("x"), 200, obj("{'blocked':'el_not_bound'}"))
                                 << false << err(200, QStringLiteral("x"), false, QStringLiteral("el_not_bound"))
                                 << false << err(200, QStringLiteral("x"), false, QStringLiteral("el_not_bound"));
        // runRequest strips the tags and folds the line break and spaces into one space, which
        // leaves "Bad Gateway". runCommand shows neither the page's text nor the status.
        QTest::newRow("html 502") << FakeReply::html(502, "<html><body><h1>Bad</h1>\n  <p>Gateway</p></body></html>")
                                  << false
                                  << err(502, QStringLiteral("Unexpected server response (HTTP 502): Bad Gateway"))
                                  << false << err(502, QStringLiteral("Unexpected server response."), true);
        // With no text to quote, runRequest ends the sentence after the status. The JSON array in
        // the next row is handled the same way, as a reply must be an object.
        QTest::newRow("empty body") << FakeReply::raw(200, QByteArray(), "text/plain") << false
                                    << err(200, QStringLiteral("Unexpected server response (HTTP 200).")) << false
                                    << err(200, QStringLiteral("Unexpected server response."));
        QTest::newRow("json array") << FakeReply::raw(200, "[1,\n   2]", "application/json") << false
                                    << err(200, QStringLiteral("Unexpected server response (HTTP 200).")) << false
                                    << err(200, QStringLiteral("Unexpected server response."));
        // Quoted page text is limited to 80 characters. Here 80 fit whole; in the next row 81 are
        // cut to the first 80 and an ellipsis is added.
        QTest::newRow("page of 80") << FakeReply::html(404, QByteArray(80, 'a')) << false
                                    << err(404,
                                           QStringLiteral("Unexpected server response (HTTP 404): ")
                                               + QString(80, QLatin1Char('a')))
                                    << false << err(404, QStringLiteral("Unexpected server response."));
        QTest::newRow("page of 81") << FakeReply::html(404, QByteArray(81, 'a')) << false
                                    << err(404,
                                           QStringLiteral("Unexpected server response (HTTP 404): ")
                                               + QString(80, QLatin1Char('a')) + QChar(0x2026))
                                    << false << err(404, QStringLiteral("Unexpected server response."));
    }

    void runnerTexts()
    {
        QFETCH(FakeReply, reply);
        // Set as the default and not queued, because the same reply must serve both runners, one
        // after the other.
        m_fake->setDefault(QStringLiteral("x.php"), reply);
        auto c = client();
        // Each run of this function starts a new send, so each runner posts its own request. The
        // copied pointer keeps the client alive as long as the function.
        const RequestCall call = [c] { return c->send(ApiRequest::post(QStringLiteral("x.php"), {})); };
        const auto request = QCoro::waitFor(runRequest<JsonObject>(call, [](const JsonObject& o) { return o; }));
        QTEST(request.isSuccess(), "requestOk");
        // An error exists just when the runner failed; in rows that expect success the error
        // column is a blank filler.
        if (request.isFailure())
            QTEST(request.error(), "requestError");
        const auto command = QCoro::waitFor(runCommand(call));
        QTEST(command.isSuccess(), "commandOk");
        if (command.isFailure())
            QTEST(command.error(), "commandError");
    }

    void runnerTransportAndParseFailures()
    {
        auto c = client();
        // The user is a text where an object is expected, so parsing fails although the request
        // went well. The error has code 0, names the field and is not offline, because the server
        // did answer.
        m_fake->setDefault(QStringLiteral("me.php"), FakeReply::success(obj("{'user':'x'}")));
        const auto parsed = QCoro::waitFor(runRequest<CurrentAccount>(
            [c] { return c->send(ApiRequest::get(QStringLiteral("me.php"))); }, CurrentAccount::fromJson));
        QCOMPARE(parsed.error().code, 0);
        QVERIFY(parsed.error().message.contains(QLatin1String("\"user\"")));
        QVERIFY(!parsed.error().offline);

        m_fake->stopListening();
        const auto refused = QCoro::waitFor(
            runRequest<JsonObject>([c] { return c->send(ApiRequest::post(QStringLiteral("me.php"), {})); },
                [](const JsonObject& o) { return o; }));
        // Comparing the whole error checks the code and the offline flag along with the text,
        // which is the same whatever the socket reported.
        QCOMPARE(refused.error(), ApiError::transportFailure());
        QCOMPARE(refused.error().message, QStringLiteral("Could not connect to network"));
    }

    void commandParsedKeepsData()
    {
        m_fake->setDefault(
            QStringLiteral("pay.php"), FakeReply::envelope(QStringLiteral("success"), {}, obj("{'wa':'sent'}")));
        // A queued reply goes before the path's default, so the first call below gets a success
        // without data and the second gets the default. Missing data is no failure here, unlike in
        // runRequest: the value is then an empty text.
        m_fake->enqueue(
            QStringLiteral("pay.php"), FakeReply::envelope(QStringLiteral("success"), QStringLiteral("ok")));
        auto c = client();
        const RequestCall call = [c] { return c->send(ApiRequest::post(QStringLiteral("pay.php"), {})); };
        const auto wa = [](const JsonObject& o) { return textOf(member(o, "wa")); };
        QCOMPARE(QCoro::waitFor(runCommandParsed<QString>(call, wa)).value(), QString());
        QCOMPARE(QCoro::waitFor(runCommandParsed<QString>(call, wa)).value(), QStringLiteral("sent"));
    }

    void isolatedParsesInAWorkerAboveFiftyUsers()
    {
        // These two sizes sit on either side of the limit in the predicate below: 50 is parsed on
        // this thread, 51 in a worker.
        for (int n : {50, 51}) {
            JsonArray users;
            for (int i = 0; i < n; ++i)
                users.emplace_back(JsonObject{{"username", std::to_string(i)}});
            m_fake->enqueue(
                QStringLiteral("users.php"), FakeReply::success(JsonObject{{"total", n}, {"users", users}}));
            auto c = client();
            const QThread* mainThread = QThread::currentThread();
            // Holds the thread that ran the parser. It is shared because the lambda is copied and
            // may run in a worker; it is read after the call has finished, so the write is already
            // done.
            auto parsedOn = std::make_shared<const QThread*>(nullptr);
            const auto parse = [parsedOn](const JsonObject& o) {
                *parsedOn = QThread::currentThread();
                return SubscriberView::fromJson(o);
            };
            const auto r = QCoro::waitFor(runRequestIsolated<SubscriberView>(
                [c] { return c->send(ApiRequest::get(QStringLiteral("users.php"))); },
                [](const JsonObject& d) {
                    // The predicate sees the data before it is parsed, so the list may be missing;
                    // the null check then keeps the parsing on this thread.
                    const JsonArray* u = arrayIfAny(d, "users");
                    return u && u->size() > 50;
                },
                parse, parse));
            QCOMPARE(r.value().users.size(), n);
            // Both sides are true for 50 and false for 51, so one line covers both rounds.
            QCOMPARE(*parsedOn == mainThread, n == 50);
        }
        m_fake->enqueue(QStringLiteral("users.php"),
            FakeReply::failure(QStringLiteral("no"), 200, obj("{'blocked':'el_not_bound'}")));
        auto c = client();
        const auto failed = QCoro::waitFor(
            runRequestIsolated<JsonObject>([c] { return c->send(ApiRequest::get(QStringLiteral("users.php"))); },
                [](const JsonObject&) { return false; }, [](const JsonObject& o) { return o; },
                [](const JsonObject& o) { return o; }));
        // This runner leaves the blocked code out of its error, whereas runRequest keeps it for
        // the same kind of reply.
        QCOMPARE(failed.error(), (ApiError{200, QStringLiteral("no"), false, {}, {}}));
    }

    // A worker that cannot parse leaves the reply to this thread, and the log says so without
    // a word of the reply.
    void isolatedFallsBackWhenTheWorkerFails()
    {
        m_fake->enqueue(QStringLiteral("users.php"), FakeReply::success(obj("{'secret':'hunter2'}")));
        auto c = client();
        // The test fails if this warning is not logged word for word, so the check also shows that
        // the reply's content, hunter2, is not in it.
        QTest::ignoreMessage(QtWarningMsg,
            "request runner: a worker could not parse a reply (Malformed reply: \"users\" is not an array); "
            "parsing it here");
        // The first parser is for this thread and the second for the worker, where the predicate
        // sends each reply. As the second throws whenever it runs, the value can come from the
        // first alone.
        const auto r = QCoro::waitFor(
            runRequestIsolated<QString>([c] { return c->send(ApiRequest::get(QStringLiteral("users.php"))); },
                [](const JsonObject&) { return true; }, [](const JsonObject& o) { return textOf(member(o, "secret")); },
                [](const JsonObject&) -> QString {
                    throw JsonFormatError(QStringLiteral("Malformed reply: \"users\" is not an array"));
                }));
        QCOMPARE(r.value(), QStringLiteral("hunter2"));
    }

    // Missing and blank texts share one fallback, and long ones are cut to 160 characters plus an
    // ellipsis, so 200 become 161. This limit is apart from the 80 used for quoted pages.
    void errorTexts()
    {
        QCOMPARE(exceptionText(std::nullopt), QStringLiteral("Unexpected error"));
        QCOMPARE(exceptionText(QStringLiteral("   ")), QStringLiteral("Unexpected error"));
        QCOMPARE(exceptionText(QString(200, QLatin1Char('x'))), QString(160, QLatin1Char('x')) + QChar(0x2026));
        QCOMPARE(htmlErrorText(std::nullopt), QString());

        // An error of no particular kind shows the system's own text, cut at the same 160, and is
        // not marked offline.
        TransportError unclassified;
        unclassified.osMessage = QString(200, QLatin1Char('y'));
        QCOMPARE(
            toApiError(unclassified), (ApiError{0, QString(160, QLatin1Char('y')) + QChar(0x2026), false, {}, {}}));
        // A reply that came with the error supplies the code and the trimmed message. Once its
        // JSON is removed, the status alone makes the text.
        TransportError withReply;
        withReply.kind = TransportError::Kind::badResponse;
        withReply.response = HttpResponse{418, {}, {}, JsonValue(obj("{'message':' teapot '}")), {}};
        QCOMPARE(toApiError(withReply), (ApiError{418, QStringLiteral("teapot"), false, {}, {}}));
        withReply.response->json.reset();
        QCOMPARE(toApiError(withReply).message, QStringLiteral("HTTP 418"));
        TransportError timeout;
        timeout.kind = TransportError::Kind::sendTimeout;
        QCOMPARE(toApiError(timeout), ApiError::transportFailure());
    }

    void offlineAndRetryableClassification()
    {
        using K = TransportError::Kind;
        const auto socket = [](int code, const QString& msg) {
            return TransportError{K::connectionError, true, false, code, msg, {}, {}};
        };
        QVERIFY(isOfflineError(TransportError{K::connectionTimeout, false, false, 0, {}, {}, {}}));
        // On Linux 111 is a refused connection and 104 a reset one. Refusal and a failed name
        // lookup, known by its text with code 0, mean the server was not reached. A reset comes
        // from a connection that existed, so it is not offline, yet it may be retried.
        QVERIFY(isOfflineError(socket(111, {})));
        QVERIFY(isOfflineError(socket(0, QStringLiteral("Failed host lookup"))));
        QVERIFY(!isOfflineError(socket(104, QStringLiteral("Connection closed"))));
        QVERIFY(!isOfflineError(TransportError{K::receiveTimeout, false, false, 0, {}, {}, {}}));
        QVERIFY(isRetryableError(socket(104, {})));
        // For the unknown kind the third value decides: true here makes the error retryable, false
        // in the next line does not.
        QVERIFY(isRetryableError(TransportError{K::unknown, false, true, 0, {}, {}, {}}));
        QVERIFY(!isRetryableError(TransportError{K::unknown, false, false, 0, {}, {}, {}}));
        // A receive time-out is neither offline nor retryable by these two functions, so the
        // single resend that a GET gets after one follows a separate rule.
        QVERIFY(!isRetryableError(TransportError{K::receiveTimeout, false, false, 0, {}, {}, {}}));
    }

    void currentUser()
    {
        // The id comes as the number 15 and is kept as text. A permission given as 1 counts as
        // granted, and one that is not listed as refused.
        m_fake->setDefault(QStringLiteral("orvex-api/auth/me.php"),
            FakeReply::success(obj("{'user':{'id':15,'role':'collector','permissions':{'view_logs':1}},"
                                   "'routers':[{'id':3,'name':'R3','ip_address':'10.0.0.1'}]}")));
        auto c = client(QStringLiteral("tok"));
        const RequestCall me = [c] { return c->send(ApiRequest::get(QStringLiteral("orvex-api/auth/me.php"))); };
        const auto r = QCoro::waitFor(runRequest<CurrentAccount>(me, CurrentAccount::fromJson));
        QCOMPARE(r.value().user.id, QStringLiteral("15"));
        QVERIFY(hasPermission(r.value().user, QStringLiteral("view_logs")));
        QVERIFY(!hasPermission(r.value().user, QStringLiteral("view_devices")));
        QCOMPARE(r.value().routers.at(0).ipAddress, QStringLiteral("10.0.0.1"));
        QCOMPARE(m_fake->last().method, QByteArray("GET"));
        QCOMPARE(m_fake->last().header("Authorization"), QByteArray("Bearer tok"));

        // Replaces the default reply, so the same call now meets a 401. The error keeps the
        // server's own message and is not offline.
        m_fake->setDefault(
            QStringLiteral("orvex-api/auth/me.php"), FakeReply::failure(QStringLiteral("Session expired"), 401));
        QCOMPARE(QCoro::waitFor(runRequest<CurrentAccount>(me, CurrentAccount::fromJson)).error(),
            (ApiError{401, QStringLiteral("Session expired"), false, {}, {}}));
    }

    void probe()
    {
        // A real name lookup: its 4 s limit must not be scaled down to a few milliseconds.
        m_clock.reset();
        m_clock = std::make_unique<ScaledClock>(1.0);
        // This name resolves without an outside network, so the result does not depend on the
        // machine being online.
        setProbeHost(QStringLiteral("localhost"));
        QVERIFY(QCoro::waitFor(probeInternet()));
        setProbeHost(QString());
        QVERIFY(!QCoro::waitFor(probeInternet()));
    }
};

// Runs the tests under a QCoreApplication: sockets and waits need its event loop, but no display
// is needed. The moc include must follow because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestBackendClient)
#include "tst_backend_client.moc"
