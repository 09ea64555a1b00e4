/*
 * Drives a FakeBackend with a QNetworkAccessManager and checks both ends: what the client gets
 * back and what the backend noted. The tests script replies per path first, then send, wait in the
 * event loop until the reply has finished, and last compare status, error, body and the recorded
 * requests. A test builds its own backend and manager, so no script or recorded request carries
 * over to another. Scripted delays run on a scaled clock, while the waits in the tests count real
 * milliseconds.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

// The fake backend is what every backend test stands on: check that it records faithfully and
// answers as scripted, including its failure modes.
class TestFakeBackend : public QObject
{
    Q_OBJECT

    QNetworkReply* get(QNetworkAccessManager& nam, const FakeBackend& fake, const QString& pathAndQuery)
    {
        // The path comes without a leading slash, as baseUrl() already ends in one.
        QNetworkRequest req(QUrl(fake.baseUrl() + pathAndQuery));
        req.setRawHeader("X-Test", "1");
        return nam.get(req);
    }

    // qWaitFor runs the event loop while it polls, which is what lets the reply make progress; a
    // reply not done after ms gives false, which the stall and hold tests rely on.
    static bool finished(QNetworkReply* r, int ms = 5000)
    {
        return QTest::qWaitFor([r] { return r->isFinished(); }, ms);
    }

private slots:
    void answersQueueThenDefaultThenFallback()
    {
        FakeBackend fake;
        QNetworkAccessManager nam;
        // One queued reply and one default for the same path: the first request uses up the queued
        // one, the second gets the 502, and a path with no script falls to the 404.
        fake.enqueue(QStringLiteral("a/b.php"), FakeReply::success(JsonObject{{"n", 1}}));
        fake.setDefault(QStringLiteral("a/b.php"), FakeReply::html(502, "<b>Bad</b> Gateway"));

        // The query is no part of the lookup: the script for a/b.php has to answer this one too.
        QNetworkReply* r1 = get(nam, fake, QStringLiteral("a/b.php?router_id=7&view=online"));
        QVERIFY(finished(r1));
        QCOMPARE(r1->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(r1->readAll(), QByteArray(R"({"status":"success","data":{"n":1}})"));

        QNetworkReply* r2 = get(nam, fake, QStringLiteral("a/b.php"));
        QVERIFY(finished(r2));
        QCOMPARE(r2->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 502);
        QVERIFY(r2->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/html")));

        QNetworkReply* r3 = get(nam, fake, QStringLiteral("other.php"));
        QVERIFY(finished(r3));
        QCOMPARE(r3->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        // The request answered with 404 is recorded as well, hence 3 here but 2 for a/b.php.
        QCOMPARE(fake.requests().size(), 3);
        const RecordedRequest first = fake.requests().first();
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.path, QStringLiteral("a/b.php"));
        QCOMPARE(first.queryValue(QStringLiteral("router_id")), QStringLiteral("7"));
        QCOMPARE(first.queryValue(QStringLiteral("view")), QStringLiteral("online"));
        QCOMPARE(first.header("x-test"), QByteArray("1"));
        QCOMPARE(fake.count(QStringLiteral("a/b.php")), 2);
        delete r1, delete r2, delete r3;
    }

    void recordsJsonAndMultipartBodies()
    {
        FakeBackend fake;
        QNetworkAccessManager nam;
        QNetworkRequest jreq(QUrl(fake.baseUrl() + QStringLiteral("j.php")));
        jreq.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> jr(nam.post(jreq, QByteArray(R"({"router_id":"el-3","n":7.0})")));
        QVERIFY(finished(jr.get()));
        // jsonMember gives a member's JSON text as it was sent: the string keeps its quotes, and
        // 7.0 is not shortened to 7, so a test can tell a real from an integer.
        QCOMPARE(fake.last().jsonMember("router_id"), QStringLiteral("\"el-3\""));
        QCOMPARE(fake.last().jsonMember("n"), QStringLiteral("7.0"));
        QVERIFY(fake.last().jsonMember("absent").isNull());

        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray(R"(form-data; name="router_id")"));
        field.setBody("r1");
        QHttpPart file;
        file.setHeader(
            QNetworkRequest::ContentDispositionHeader, QByteArray(R"(form-data; name="photo"; filename="a.png")"));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("image/png"));
        // 24 bytes with a non-ASCII first byte, line breaks and a line starting with two dashes:
        // splitting must go by the request's real boundary, or the part would be cut short.
        file.setBody(QByteArray("\x89PNG\r\n--not-a-boundary\r\n", 24));
        multi->append(field);
        multi->append(file);
        std::unique_ptr<QNetworkReply> mr(
            nam.post(QNetworkRequest(QUrl(fake.baseUrl() + QStringLiteral("m.php"))), multi));
        // The post reads from multi until it ends and does not take ownership, so the reply
        // becomes its parent and frees it.
        multi->setParent(mr.get());
        QVERIFY(finished(mr.get()));
        const RecordedRequest m = fake.last();
        QCOMPARE(m.parts.size(), 2);
        QCOMPARE(m.field(QStringLiteral("router_id")), QStringLiteral("r1"));
        QVERIFY(!m.parts[0].isFile());
        QVERIFY(m.parts[1].isFile());
        QCOMPARE(m.parts[1].fileName, QStringLiteral("a.png"));
        QCOMPARE(m.parts[1].contentType, QByteArray("image/png"));
        QCOMPARE(m.parts[1].data, QByteArray("\x89PNG\r\n--not-a-boundary\r\n", 24));
    }

    void delaysStallsAndFailures()
    {
        ScaledClock clock(1000.0);
        FakeBackend fake;
        QNetworkAccessManager nam;
        fake.enqueue(QStringLiteral("d.php"), FakeReply::success().after(30s));
        fake.enqueue(QStringLiteral("s.php"), FakeReply::stall());
        fake.enqueue(QStringLiteral("t.php"), FakeReply::truncate());
        fake.setDefault(QStringLiteral("x.php"), FakeReply::drop());

        QElapsedTimer t;
        t.start();
        // Declared after nam and so destroyed before it, as nam is the reply's parent and would
        // otherwise delete it first.
        std::unique_ptr<QNetworkReply> d(get(nam, fake, QStringLiteral("d.php")));
        QVERIFY(finished(d.get()));
        QVERIFY(t.elapsed() >= 25); // 30 s logical at 1000x
        QCOMPARE(d->error(), QNetworkReply::NoError);

        std::unique_ptr<QNetworkReply> s(get(nam, fake, QStringLiteral("s.php")));
        // Waiting for the second request shows that it did arrive, so the 100 ms without an end
        // below come from the stall and not from a slow connection.
        QVERIFY(fake.waitForRequests(2));
        QVERIFY(!finished(s.get(), 100));
        s->abort();

        std::unique_ptr<QNetworkReply> tr(get(nam, fake, QStringLiteral("t.php")));
        QVERIFY(finished(tr.get()));
        QCOMPARE(tr->error(), QNetworkReply::RemoteHostClosedError);
        QCOMPARE(fake.count(QStringLiteral("t.php")), 1);

        std::unique_ptr<QNetworkReply> x(get(nam, fake, QStringLiteral("x.php")));
        QVERIFY(finished(x.get()));
        QVERIFY(x->error() != QNetworkReply::NoError);
    }

    void refusesAndHoldsConnections()
    {
        FakeBackend fake;
        QNetworkAccessManager nam;
        fake.setAccepting(false);
        std::unique_ptr<QNetworkReply> held(get(nam, fake, QStringLiteral("h.php")));
        // The client may wait, but the backend must not have read anything: no end in 200 ms and
        // no request on record.
        QVERIFY(!finished(held.get(), 200));
        QCOMPARE(fake.requests().size(), 0);
        held->abort();

        fake.setAccepting(true);
        std::unique_ptr<QNetworkReply> ok(get(nam, fake, QStringLiteral("h.php")));
        QVERIFY(finished(ok.get()));
        QCOMPARE(ok->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        fake.stopListening();
        // A new manager has no open connection left from the calls above, so it has to connect
        // anew and meets the closed port.
        QNetworkAccessManager fresh;
        std::unique_ptr<QNetworkReply> refused(get(fresh, fake, QStringLiteral("h.php")));
        QVERIFY(finished(refused.get()));
        QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(TestFakeBackend)
#include "tst_fake_backend.moc"
