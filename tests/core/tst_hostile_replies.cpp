/*
 * Puts the client's API classes in front of servers that misbehave and checks the error text they
 * hand back, where requests and secrets went, and how much was read. The data-driven cases script
 * a FakeBackend, run one sign-in or one debts call to its end with QCoro::waitFor, and then look
 * at the error and at the recorded requests; a second backend stands for a foreign origin that
 * must stay untouched. A raw socket on a thread of its own serves the chunked body without end.
 * init() builds clock and backends anew for each row, and the clock's scale decides whether the
 * deadline or the size cap ends a call.
 */
#include "app/debts/debts_api.h"
#include "app/net/backend_client.h"
#include "app/session/session_api.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(orvex::test::FakeReply)

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString kToken = u"tok3n-5ecret-0123456789abcdef0123456789abcdef"_s;
const QString kPassword = u"pa55word-never-elsewhere"_s;
// Short and of characters a long-word rule would not catch.
const QString kShortToken = u"12|tOk.Short"_s;

// The text must be a valid JSON object without apostrophes inside its strings: every single quote
// is turned into a double one, and the parse result is used unchecked.
JsonObject obj(const char* json)
{
    return parseJson(QByteArray(json).replace('\'', '"'))->get_object();
}

// tokenJson goes in as raw JSON, so the caller brings the quotes, the word null or an unfinished
// string.
QByteArray signInReply(const QByteArray& tokenJson)
{
    return R"({"status":"success","data":{"token":)" + tokenJson
        + R"(,"user":{"id":"1","username":"ali","role":"admin"},"routers":[]}})";
}
// An endless chunked body from a thread of its own, written as fast as the connection takes it:
// the client alone decides when it ends.
class ChunkedFlood
{
public:
    // Port 0 lets the kernel pick a free port, which getsockname then writes back into address.
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns.
    ChunkedFlood()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("ChunkedFlood: cannot listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // shutdown() wakes a thread still blocked in accept4, where close() alone would leave it
    // waiting and join() would hang. A thread already sending ends when the client drops the
    // connection, so the client's call has to be over by now.
    ~ChunkedFlood()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1/"_s.arg(m_port); }
    // Includes chunk framing and bytes still in socket buffers; atomic because the serving thread
    // adds to it meanwhile.
    qint64 written() const { return m_written; }

private:
    void serve()
    {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray head
            = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        // A chunk's size is in hex: 10000 is 65536 blanks, and with 7 bytes before and 2 after, a
        // full chunk adds 65545 to m_written. The zero-sized chunk that would end the body is not
        // sent.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        bool open = ::send(connection, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        while (open) {
            // send() blocks while the client takes nothing in, and fails once it has closed;
            // MSG_NOSIGNAL turns the SIGPIPE that would kill the test into that error.
            const ssize_t n = ::send(connection, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            open = n > 0;
            if (open)
                m_written += n;
        }
        ::close(connection);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_written{0};
    std::thread m_thread;
};

// The largest resident set of the process so far, in kB.
qint64 peakResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmHWM:   123456 kB": 6 characters of label go, then the blanks, and the
    // part before kB gives 123456. Without such a line the result is 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

// Replies an attacker or a broken proxy could send, against sign-in and a later call: each ends
// in a clear error, nothing secret goes to another host, nothing grows without bound.
class TestHostileReplies : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> m_clock;
    std::unique_ptr<FakeBackend> m_fake;
    std::unique_ptr<FakeBackend> m_elsewhere; // another origin: same address, other port

private slots:
    void init()
    {
        // 100x: the 60 s deadline is 600 ms.
        m_clock = std::make_unique<ScaledClock>(100.0);
        m_fake = std::make_unique<FakeBackend>();
        m_elsewhere = std::make_unique<FakeBackend>();
        // Any path succeeds here, so a client that did follow the redirect would not be saved by a
        // 404.
        m_elsewhere->setFallback(FakeReply::success(obj("{'token':'stolen'}")));
    }
    void cleanup()
    {
        m_elsewhere.reset();
        m_fake.reset();
        m_clock.reset();
    }

    // QTest builds this table before init() has run, so no backend exists yet and the redirect
    // rows carry the word PORT, which hostile() replaces.
    void hostile_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message"); // the error's text holds this

        for (const bool signIn : {true, false}) {
            const char* call = signIn ? "sign-in" : "later call";
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(call) + u": "_s + QString::fromLatin1(what)));
            };
            for (int status : {301, 302, 303, 307, 308})
                row(qPrintable(u"redirect %1 elsewhere"_s.arg(status)))
                    << signIn << FakeReply::redirect(status, "PORT") << u"another address"_s;
            // Far below the size cap, so the deadline has to end it: 60 s logical, 600 ms here.
            row("trickled body") << signIn << FakeReply::trickle(QByteArray(10'000, ' '), 1s) << u"took too long"_s;
            row("endless body") << signIn << FakeReply::endless() << u"too large"_s;
            row("huge body") << signIn
                             << FakeReply::raw(200, QByteArray(BackendClient::kMaxBodyBytes + 1, ' '), "text/plain")
                             << u"too large"_s;
            // Script, style and tags go; with the two bytes that are no UTF-8 dropped and the
            // blanks around them run together, the paragraph reads "Server error".
            row("html with script") << signIn
                                    << FakeReply::html(500,
                                           "<html><head><script>var t='" + kToken.toUtf8()
                                               + "';alert(1)</script><style>p{}</style></head>"
                                                 "<body><p>Server \xff\xfe error</p></body></html>")
                                    << u"Unexpected server response (HTTP 500): Server error"_s;
            // 18 bytes of page and 20'000'000 blanks stay under the cap, so this ends with the
            // page's text and not as too large.
            row("big html page") << signIn << FakeReply::html(500, "<p>Bad gateway</p>" + QByteArray(20'000'000, ' '))
                                 << u"Bad gateway"_s;
            // The fixed start takes 36 bytes and the quote 1, so left(60) cuts after 23 of the
            // token's 45 characters: broken JSON with half a secret in it, which the expected text
            // does not quote.
            row("cut-off json") << signIn
                                << FakeReply::raw(200, signInReply('"' + kToken.toUtf8()).left(60), "application/json")
                                << u"Unexpected server response (HTTP 200)."_s;
            row("json array") << signIn << FakeReply::raw(200, "[\"" + kToken.toUtf8() + "\"]", "application/json")
                              << u"Unexpected server response (HTTP 200)."_s;
            row("long message") << signIn << FakeReply::failure(QString(200'000, u'x')) << QString(160, u'x');
            // On the sign-in pass the client holds no token to compare with, so there the word has
            // to be recognised by its look.
            row("message with a token") << signIn << FakeReply::failure(u"bad session "_s + kToken)
                                        << u"bad session …"_s;
        }
        // The raw string leaves the backslashes in the JSON, where parsing turns them into a real
        // CR and LF: the reply is valid, the token is not.
        QTest::newRow("sign-in: token with CR LF")
            << true << FakeReply::raw(200, signInReply(R"("abc\r\nX-Evil: 1")"), "application/json")
            << u"no valid session"_s;
        QTest::newRow("sign-in: token with a blank")
            << true << FakeReply::raw(200, signInReply(R"("abc def")"), "application/json") << u"no valid session"_s;
        QTest::newRow("sign-in: token null")
            << true << FakeReply::raw(200, signInReply("null"), "application/json") << u"no valid session"_s;
        QTest::newRow("sign-in: no token")
            << true << FakeReply::success(obj("{'user':{'id':'1','username':'ali'}}")) << u"no valid session"_s;
        // Without data the answer counts as failed although its status says success, and with no
        // message to show the general text is used.
        QTest::newRow("sign-in: data null")
            << true << FakeReply::raw(200, R"({"status":"success","data":null})", "application/json")
            << u"Request failed (HTTP 200)."_s;
    }

    void hostile()
    {
        QFETCH(bool, signIn);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        // reply is this row's own copy, so the port can be filled in now that m_elsewhere is
        // listening.
        for (auto& [name, value] : reply.headers)
            if (value == "PORT")
                value = "http://127.0.0.1:" + QByteArray::number(m_elsewhere->port()) + "/steal.php";
        if (reply.body.size() > 1'000'000 || reply.kind == FakeReply::Kind::Endless) {
            // Megabytes through one thread take real time: the deadline must not be what ends them.
            m_clock.reset();
            // The old clock is gone before this one is built; a plain assignment would destroy it
            // after. At 10x the 60 s deadline lasts 6 s.
            m_clock = std::make_unique<ScaledClock>(10.0);
        }
        const QString path = signIn ? u"orvex-api/auth/login.php"_s : u"orvex-api/debts/list.php"_s;
        m_fake->setDefault(path, reply);

        QString error;
        if (signIn) {
            const SessionApi api(BackendClient::configure(m_fake->baseUrl(), [] { return QString(); }));
            const auto result = QCoro::waitFor(api.signIn(u"ali"_s, kPassword));
            QVERIFY(result.isFailure());
            error = result.error().message;
        } else {
            const DebtsApi api(BackendClient::configure(m_fake->baseUrl(), [] { return kToken; }));
            const auto result = QCoro::waitFor(api.fetchDebts(u"r1"_s));
            QVERIFY(result.isFailure());
            error = result.error().message;
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(!error.contains(kToken) && error.size() <= 200, qPrintable(error.left(300)));
        QVERIFY2(!error.contains(u"alert") && !error.contains(QChar::ReplacementCharacter), qPrintable(error));
        QVERIFY(m_fake->count(path) >= 1);
        // Nothing went to the other host: neither the password nor the token.
        QStringList elsewhere;
        for (const RecordedRequest& r : m_elsewhere->requests())
            elsewhere << QString::fromLatin1(r.method) + u' ' + r.path;
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(u", "_s)));
        // The endless body stopped not far past the cap.
        QVERIFY(m_fake->streamedBytes() < BackendClient::kMaxBodyBytes + 32 * 1024 * 1024);
    }

    // Error pages that quote what the request carried: the text keeps its 80 characters but
    // loses the session token, the typed password and whatever follows "Bearer ".
    void pageTextsLoseTheSecrets_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message"); // the whole error text
        const QByteArray token = kShortToken.toUtf8();
        const QByteArray password = kPassword.toUtf8();
        // After Bearer the rest goes too, "rejected: expired at 10:00" included, while the next
        // row keeps the words around its token.
        QTest::newRow("401 quoting the header")
            << false << FakeReply::raw(401, "Bearer " + token + " rejected: expired at 10:00", "text/plain")
            << u"Unexpected server response (HTTP 401): Bearer …"_s;
        QTest::newRow("server page with the token")
            << false << FakeReply::html(500, "<p>Failed for token=" + token + " (db down)</p>")
            << u"Unexpected server response (HTTP 500): Failed for token=… (db down)"_s;
        QTest::newRow("envelope message with the token")
            << false << FakeReply::failure(u"session "_s + kShortToken + u" unknown"_s, 401) << u"session … unknown"_s;
        QTest::newRow("sign-in page with the password")
            << true << FakeReply::raw(500, "login ali/" + password + " failed", "text/plain")
            << u"Unexpected server response (HTTP 500): login ali/… failed"_s;
        QTest::newRow("sign-in message with the password")
            << true << FakeReply::failure(u"wrong password "_s + kPassword, 401) << u"wrong password …"_s;
    }
    void pageTextsLoseTheSecrets()
    {
        QFETCH(bool, signIn);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        const QString path = signIn ? u"orvex-api/auth/login.php"_s : u"orvex-api/debts/list.php"_s;
        m_fake->setDefault(path, reply);
        QString error;
        if (signIn) {
            const SessionApi api(BackendClient::configure(m_fake->baseUrl(), [] { return QString(); }));
            error = QCoro::waitFor(api.signIn(u"ali"_s, kPassword)).error().message;
        } else {
            const DebtsApi api(BackendClient::configure(m_fake->baseUrl(), [] { return kShortToken; }));
            error = QCoro::waitFor(api.fetchDebts(u"r1"_s)).error().message;
        }
        QCOMPARE(error, message);
    }

    // A chunked body without end, sent faster than the window takes it in: stopped at the cap as
    // it streams, with the memory it held bounded, and the window answering meanwhile.
    void endlessChunkedBodyStopsAtTheCap()
    {
        // At 1x the deadline is a full 60 s, leaving the cap to end the call; the old clock must
        // go first, as in hostile().
        m_clock.reset();
        m_clock = std::make_unique<ScaledClock>(1.0);
        ChunkedFlood flood;
        // The kernel's figure is a high-water mark that does not fall, so grewKb holds just what
        // this call added on top of the peak so far.
        const qint64 peakBefore = peakResidentKb();
        // The ticker fires every 10 ms from the same event loop that waits for the call: a gap of
        // 2000 ms would mean the loop was blocked that long.
        qint64 longestGapMs = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        QObject::connect(
            &ticker, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        ticker.start(10);
        const DebtsApi api(BackendClient::configure(flood.baseUrl(), [] { return kToken; }));
        const auto result = QCoro::waitFor(api.fetchDebts(u"r1"_s));
        ticker.stop();
        QVERIFY(result.isFailure());
        QVERIFY2(result.error().message.contains(u"too large"_s), qPrintable(result.error().message));
        // The 32 MiB allow for bytes in flight: sent before the client closed, but not yet counted
        // against its cap.
        QVERIFY2(flood.written() < BackendClient::kMaxBodyBytes + 32 * 1024 * 1024,
            qPrintable(QString::number(flood.written())));
        const qint64 grewKb = peakResidentKb() - peakBefore;
        QVERIFY2(grewKb < 400 * 1024, qPrintable(QString::number(grewKb)));
        QVERIFY2(longestGapMs < 2000, qPrintable(QString::number(longestGapMs)));
    }

    // A redirect within the same origin is still followed, with the token.
    void sameOriginRedirectFollowed()
    {
        // The target is an absolute URL as in the refused rows, but with the same host and port,
        // which is what decides.
        m_fake->setDefault(u"orvex-api/debts/list.php"_s,
            FakeReply::redirect(307, m_fake->baseUrl().toUtf8() + "orvex-api/debts/list2.php"));
        m_fake->setDefault(u"orvex-api/debts/list2.php"_s, FakeReply::success(obj("{'debts':[]}")));
        const DebtsApi api(BackendClient::configure(m_fake->baseUrl(), [] { return kToken; }));
        const auto result = QCoro::waitFor(api.fetchDebts(u"r1"_s));
        QVERIFY(result.isSuccess());
        QCOMPARE(m_fake->last().path, u"orvex-api/debts/list2.php"_s);
        QCOMPARE(m_fake->last().header("Authorization"), "Bearer " + kToken.toUtf8());
    }

    // A token that could split a header is never sent.
    void unusableTokenNotSent()
    {
        // The call itself goes out, without the header: last() needs a recorded request to look
        // at.
        m_fake->setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(obj("{'debts':[]}")));
        const DebtsApi api(BackendClient::configure(m_fake->baseUrl(), [] { return u"abc\r\nX-Evil: 1"_s; }));
        QCoro::waitFor(api.fetchDebts(u"r1"_s));
        QVERIFY(!m_fake->last().hasHeader("Authorization"));
        QVERIFY(!m_fake->last().hasHeader("X-Evil"));
    }
};

QTEST_GUILESS_MAIN(TestHostileReplies)
#include "tst_hostile_replies.moc"
