// The SAS4 client against scripted servers on 127.0.0.1 that decrypt what they receive, with a
// scaled clock: the encrypted bodies (read back by the openssl tool), the answer judging, the one
// repeat of reads after a network failure, the re-login on 401, paging, the sign-in's texts and
// fields, the panel's words and the proxy through the backend.

#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_payload.h"
#include "app/sas4/s4_texts.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QProcess>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fixture puts this in the client's settings and decrypted uses it to read the bodies, so both
// sides must take it from here.
const QByteArray kPassphrase = "test-passphrase-4217";
// The client is called with short paths such as "auth" and requests them under this prefix, so the
// scripted answers and the counts must use the full path.
const QString kApi = u"admin/api/index.php/api/"_s;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// value() throws on text that is not JSON, so this is meant for the literals written in the tests.
JsonValue json(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

// After caught has returned, exactly one of the two is set; a test checks that before it reads
// through either.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::optional<Sas4Error> error;
};

// Takes the task by value so that it lives in this coroutine's frame while it is awaited. Only a
// Sas4Error is turned into a result; another exception would still pass through.
template <typename T> QCoro::Task<Outcome<T>> caught(QCoro::Task<T> task)
{
    Outcome<T> out;
    try {
        out.value = co_await task;
    } catch (const Sas4Error& e) {
        out.error = e;
    }
    co_return out;
}

// QCoro's waitFor never returns when the task throws: the error is caught inside the task.
template <typename T> Outcome<T> run(QCoro::Task<T> task)
{
    // waitFor runs an event loop until the task ends, so network events and timers are handled
    // while the test stands on this line.
    return QCoro::waitFor(caught(std::move(task)));
}

// What the panel read from an encrypted body; an empty object when it was not one.
JsonObject decrypted(const RecordedRequest& r)
{
    const std::optional<JsonValue> body = r.json();
    if (!body || !body->is_object())
        return {};
    const JsonValue* payload = member(body->get_object(), "payload");
    // The payload must be the only member. A plain field sent beside it makes the whole body count
    // as not encrypted, and the tests that read a field from it then fail.
    if (!payload || !payload->is_string() || body->get_object().size() != 1)
        return {};
    const auto plain = decryptSas4Payload(textOf(payload).toLatin1(), kPassphrase);
    if (!plain)
        return {};
    const auto v = parseJson(*plain);
    return v && v->is_object() ? v->get_object() : JsonObject{};
}

// Gives the value as JSON text, so a string keeps its quotes: the name ali reads as "ali" with
// them, and the number 7 as 7. A missing key gives an empty text, which differs from the two
// quotes of an empty string.
QString field(const JsonObject& o, std::string_view key)
{
    const JsonValue* v = member(o, key);
    return v ? writeJsonText(*v) : QString();
}

QByteArray openssl(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(u"openssl"_s, args);
    p.write(input);
    // The tool reads its input to the end, so without closing the channel it would wait for more
    // until the time below runs out. If the tool is not installed the output is empty and the
    // comparisons fail.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

// Members are destroyed in reverse order, so the client goes before the two servers it may still
// be connected to, and the clock goes last.
struct Fixture
{
    ScaledClock clock{100};
    FakeBackend panel;
    FakeBackend backend;
    std::shared_ptr<Sas4Client> client;

    Fixture()
    {
        // The settings and the language belong to the whole process and not to the client, so each
        // fixture sets them again, before it creates its client.
        DeploymentSettings s;
        s.sas4PayloadPassphrase = QString::fromLatin1(kPassphrase);
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
        client = Sas4Client::create({panel.baseUrl(), u"tok-1"_s, 0});
    }
    QString path(const QString& p) const { return kApi + p; }
};

} // namespace

// Except for payload, which calls the encryption directly, the tests build a Fixture of their own,
// so request counts start at zero and a token changed in one row does not reach the next.
class TestS4Client : public QObject
{
    Q_OBJECT

private slots:
    void payload_data()
    {
        QTest::addColumn<QString>("text");
        // The size after base64 is undone: 8 bytes of marker and 8 of salt, then the text padded
        // to whole blocks of 16. The 7 bytes of the short row fill one block, 16 + 16 = 32; the
        // next row needs 48, which makes 64.
        QTest::addColumn<int>("encodedBytes");
        QTest::newRow("short") << u"{\"a\":1}"_s << 32;
        // 32 bytes: two blocks and a whole block of padding.
        QTest::newRow("exactly 32 bytes") << u"0123456789abcdef0123456789abcdef"_s << 64;
        // The padding counts UTF-8 bytes, not letters: the three Arabic letters take two bytes
        // each, which makes 41 bytes, padded to 48, and 64 with the head.
        QTest::newRow("arabic") << u"{\"username\":\"علي\",\"password\":\"p@ss w\"}"_s << 64;
    }

    // The openssl tool reads every payload back with the same passphrase; the derived key and IV
    // are those it prints for the salt.
    void payload()
    {
        QFETCH(QString, text);
        QFETCH(int, encodedBytes);
        // A fixed salt makes the result repeatable, and the same eight bytes are given to the tool
        // below in hex so that both derive from the same input.
        const QByteArray salt = QByteArray::fromHex("0102030405060708");
        const QString payload = encryptSas4Payload(text, kPassphrase, salt);
        QCOMPARE(QByteArray::fromBase64(payload.toLatin1()).size(), encodedBytes);
        // The payload must be one line of base64, which is also the form the -A option below tells
        // the tool to expect.
        QVERIFY(!payload.contains(u'\n'));
        // The digest has to be named because newer openssl tools derive the key with another one
        // by default. The salt is not passed: the tool takes it from the head of the payload.
        const QByteArray plain = openssl({u"enc"_s, u"-d"_s, u"-aes-256-cbc"_s, u"-md"_s, u"md5"_s, u"-a"_s, u"-A"_s,
                                             u"-pass"_s, u"pass:"_s + QString::fromLatin1(kPassphrase)},
            payload.toLatin1());
        QCOMPARE(QString::fromUtf8(plain), text);

        // With -P the tool prints the salt, key and IV and stops without encrypting, so it needs
        // no input.
        const QByteArray printed
            = openssl({u"enc"_s, u"-aes-256-cbc"_s, u"-md"_s, u"md5"_s, u"-S"_s, u"0102030405060708"_s, u"-pass"_s,
                          u"pass:"_s + QString::fromLatin1(kPassphrase), u"-P"_s},
                {});
        const auto [key, iv] = deriveKeyAndIv(kPassphrase, salt);
        // The labels are spelled as the tool prints them, with a space after iv and none after
        // key, and its hex is in capitals, hence toUpper.
        QVERIFY2(printed.contains(QByteArray("key=" + key.toHex().toUpper())), printed.constData());
        QVERIFY(printed.contains(QByteArray("iv =" + iv.toHex().toUpper())));

        // A fresh salt each time, and the session ids are version-4 UUIDs.
        QVERIFY(encryptSas4Payload(text, kPassphrase) != encryptSas4Payload(text, kPassphrase));
        const QString id = newUuidV4();
        // The id must be in lower case and without braces. The third group starts with 4 for the
        // version, and the fourth with 8, 9, a or b for the variant.
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                     .match(id)
                     .hasMatch(),
            qPrintable(id));
    }

    void judging_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // For an answer read as JSON this is the status in the body, otherwise the HTTP status.
        // The rows that succeed have no error, so their 0 is not compared.
        QTest::addColumn<int>("code");
        // The panel's own key or message when it sent one, a fixed word of the client for the
        // cases it recognises, otherwise empty.
        QTest::addColumn<QString>("kind");
        const Headers none;
        // A body without a status is accepted, as are the text "200" and a plain true in the next
        // two rows.
        QTest::newRow("no status") << 200 << QByteArray(R"({"data":[]})") << none << true << QString() << 0
                                   << QString();
        QTest::newRow("status text 200") << 200 << QByteArray(R"({"status":"200"})") << none << true << QString() << 0
                                         << QString();
        QTest::newRow("status true") << 200 << QByteArray(R"({"status":true})") << none << true << QString() << 0
                                     << QString();
        QTest::newRow("status 0 refuses")
            << 200 << QByteArray(R"({"status":0,"message":"Nope"})") << none << false << u"Nope"_s << 0 << u"Nope"_s;
        // A failing HTTP status refuses the answer even when the body claims 200, and the code
        // still comes from the body: 200 here, not 500.
        QTest::newRow("any status with HTTP 500") << 500 << QByteArray(R"({"status":200})") << none << false
                                                  << u"The panel refused the request."_s << 200 << QString();
        // With no word for the key, the rsp_ in front is dropped and the underscores become
        // spaces, so the user reads "user not found" after the general text. The kind keeps the
        // key unchanged.
        QTest::newRow("a lower-case key without a word")
            << 200 << QByteArray(R"({"status":-1,"message":"rsp_user_not_found"})") << none << false
            << u"The panel refused the request. (user not found)"_s << -1 << u"rsp_user_not_found"_s;
        // A capital letter means it is not taken for a key, so the text is shown as it came.
        QTest::newRow("a key with a capital") << 200 << QByteArray(R"({"status":-1,"message":"Rsp_Bad"})") << none
                                              << false << u"Rsp_Bad"_s << -1 << u"Rsp_Bad"_s;
        // The reason is taken from the error member when there is no message, and its text from
        // the words that the panel serves for the language.
        QTest::newRow("the panel's word") << 200 << QByteArray(R"({"status":-2,"error":"rsp_has_word"})") << none
                                          << false << u"A word of the panel"_s << -2 << u"rsp_has_word"_s;
        // The first byte must be the brace. With a space before it the body counts as unreadable,
        // although a JSON parser would accept it, and the code is then the HTTP status.
        QTest::newRow("a space before the brace")
            << 200 << QByteArray(R"( {"status":200})") << none << false
            << u"Unreadable answer from the panel (HTTP 200)."_s << 200 << QString();
        QTest::newRow("404 page") << 404 << QByteArray("<html>nope</html>") << none << false
                                  << u"This address is not a SAS4 panel."_s << 404 << u"not_sas"_s;
        // The header is enough here; the page itself says nothing of a challenge.
        QTest::newRow("cloudflare header")
            << 403 << QByteArray("<html></html>") << Headers{{"cf-mitigated", "Challenge"}} << false
            << u"The panel sits behind a Cloudflare challenge that blocks the app. Ask the company to allow it, or use "
               "the panel's direct address."_s
            << 403 << u"cloudflare"_s;
        // Without that header it takes both the server's name and the words in the page. The next
        // row has the words alone and stays an ordinary unreadable answer.
        QTest::newRow("cloudflare page")
            << 503 << QByteArray("<p>Just a moment...</p>") << Headers{{"Server", "cloudflare"}} << false
            << u"The panel sits behind a Cloudflare challenge that blocks the app. Ask the company to allow it, or use "
               "the panel's direct address."_s
            << 503 << u"cloudflare"_s;
        QTest::newRow("just a moment elsewhere")
            << 503 << QByteArray("Just a moment") << none << false << u"Unreadable answer from the panel (HTTP 503)."_s
            << 503 << QString();
    }

    // One action POST per row, never repeated; the body arrives encrypted with the token beside it.
    void judging()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(QString, kind);
        Fixture f;
        f.panel.setDefault(f.path(u"resources/language/en"_s),
            FakeReply::json(json(R"({"words":{"rsp_has_word":"A word of the panel"}})")));
        // The JSON rows are also sent as text/html, so the judging has to rest on the body and not
        // on the declared type.
        FakeReply reply = FakeReply::raw(status, body, "text/html");
        reply.headers = headers;
        f.panel.setDefault(f.path(u"user/update"_s), reply);
        const auto o = run(f.client->post(u"user/update"_s, JsonObject{{"id", 7}}));
        QCOMPARE(o.value.has_value(), ok);
        QCOMPARE(f.panel.count(f.path(u"user/update"_s)), 1);
        const RecordedRequest sent = f.panel.requestsTo(f.path(u"user/update"_s)).first();
        // The field is read through decrypted, so this also proves that the body was one encrypted
        // payload and nothing else.
        QCOMPARE(field(decrypted(sent), "id"), u"7"_s);
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent.header("Referer"), f.panel.baseUrl().toUtf8());
        if (ok)
            return;
        QVERIFY(o.error);
        QCOMPARE(o.error->message, message);
        QCOMPARE(o.error->code, code);
        QCOMPARE(o.error->kind, kind);
        // An answer that arrived, however bad, is not a network failure. The body is kept in the
        // error only for answers that begin with a brace, the same test that makes them readable.
        QVERIFY(!o.error->network);
        QCOMPARE(o.error->body.has_value(), body.startsWith('{'));
    }

    // Reads are repeated once, 2 s after a network failure; an action is never repeated.
    void networkRepeat()
    {
        Fixture f;
        // Queued answers are used up in order: the first request is cut off and the repeat gets
        // the second answer.
        f.panel.enqueue(f.path(u"auth"_s), FakeReply::truncate());
        f.panel.enqueue(f.path(u"auth"_s), FakeReply::json(json(R"({"client":{"id":3}})")));
        const auto read = run(f.client->get(u"auth"_s));
        QVERIFY(read.value);
        QCOMPARE(f.panel.count(f.path(u"auth"_s)), 2);
        // The scaled clock records the wait as it was asked for, so the full 2 s are checked
        // without the test really taking them.
        QVERIFY(f.clock.waits().contains(2000ms));

        // This failure stays, so the count of 2 shows that the client gives up after one repeat.
        // The listing is sent as a POST but still counts as a read.
        f.panel.setDefault(f.path(u"index/user"_s), FakeReply::truncate());
        const auto list = run(f.client->listQuery(u"index/user"_s, {}, 10, u"asc"_s, u"id"_s, 1));
        QVERIFY(list.error && list.error->network);
        QCOMPARE(f.panel.count(f.path(u"index/user"_s)), 2);

        // A server that accepts and stays silent ends in the client's own time limit, with another
        // text than a refused connection below. The action may already have been carried out, so a
        // repeat could do it twice.
        f.panel.setDefault(f.path(u"user/activate"_s), FakeReply::stall());
        const auto action = run(f.client->post(u"user/activate"_s, JsonObject{{"id", 1}}));
        QVERIFY(action.error && action.error->network);
        QCOMPARE(action.error->message, u"The panel does not answer."_s);
        QCOMPARE(f.panel.count(f.path(u"user/activate"_s)), 1);

        // This client is pointed at a port where nothing listens, so the connection is refused at
        // once rather than timing out.
        Fixture closed;
        closed.client = Sas4Client::create({u"http://127.0.0.1:9/"_s, u"t"_s, 0});
        const auto refused = run(closed.client->get(u"auth"_s));
        QVERIFY(refused.error && refused.error->network);
        QCOMPARE(refused.error->message, u"Cannot reach the SAS panel. Check the address and the internet."_s);

        // With no panel set the call ends in an error of its own instead of trying an address.
        const auto noPanel = run(Sas4Client::create()->get(u"auth"_s));
        QVERIFY(noPanel.error);
        QCOMPARE(noPanel.error->message, u"No SAS panel address."_s);
    }

    void relogin_data()
    {
        QTest::addColumn<int>("outcome"); // 1 true, 0 false, -1 none, -2 no callback
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("sent");
        // Two requests: the one answered with 401 and its repeat.
        QTest::newRow("signed in again: repeated with the new token") << 1 << true << QString() << false << 2;
        QTest::newRow("refused: the session ends") << 0 << false << u"unauthorized"_s << true << 1;
        // When the re-login itself gets no answer, nothing is known about the credentials, so the
        // session is not ended and the caller sees a network error without a kind.
        QTest::newRow("no answer: a network failure") << -1 << false << QString() << false << 1;
        // With nobody to sign in again the 401 is reported as it is, and onSessionEnded is not
        // called; that needs a re-login that was refused.
        QTest::newRow("no callback") << -2 << false << u"unauthorized"_s << false << 1;
    }

    void relogin()
    {
        QFETCH(int, outcome);
        QFETCH(bool, ok);
        QFETCH(QString, kind);
        QFETCH(bool, ended);
        QFETCH(int, sent);
        Fixture f;
        // Only the new token is accepted, so a repeat that still carried the old one would get a
        // second 401 and fail the row.
        f.panel.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.header("Authorization") == "Bearer tok-2")
                return FakeReply::json(json(R"({"status":200,"data":[]})"));
            return FakeReply::raw(401, "{}", "application/json");
        });
        int relogins = 0;
        bool sessionEnded = false;
        if (outcome != -2) {
            // The callback is stored in the client, so it captures a plain pointer; a shared one
            // would make the client keep itself alive.
            f.client->onRelogin = [&relogins, outcome, c = f.client.get()]() -> QCoro::Task<std::optional<bool>> {
                ++relogins;
                // The new token must be in place before true is returned, because the repeat is
                // sent with the token the client holds then.
                if (outcome == 1)
                    c->setToken(u"tok-2"_s);
                co_return outcome == -1 ? std::nullopt : std::optional<bool>(outcome == 1);
            };
        }
        f.client->onSessionEnded = [&sessionEnded] { sessionEnded = true; };
        const auto o = run(f.client->post(u"index/user"_s, JsonObject{}, true));
        QCOMPARE(o.value.has_value(), ok);
        QCOMPARE(f.panel.count(f.path(u"index/user"_s)), sent);
        QCOMPARE(relogins, outcome == -2 ? 0 : 1);
        QCOMPARE(sessionEnded, ended);
        if (!ok) {
            QCOMPARE(o.error->kind, kind);
            QCOMPARE(o.error->network, outcome == -1);
        }
    }

    // A 401 on the repeat is not re-logged again; without a token there is no re-login at all.
    void reloginOnlyOnce()
    {
        Fixture f;
        f.panel.setDefault(f.path(u"auth"_s), FakeReply::raw(401, "{}", "application/json"));
        int relogins = 0;
        // It claims success without changing the token, so the repeat gets a 401 too. Without a
        // limit the two would go on forever.
        f.client->onRelogin = [&relogins]() -> QCoro::Task<std::optional<bool>> {
            ++relogins;
            co_return true;
        };
        const auto o = run(f.client->get(u"auth"_s));
        QVERIFY(o.error);
        QCOMPARE(o.error->kind, u"unauthorized"_s);
        QCOMPARE(o.error->message, u"The panel session ended. Sign in again."_s);
        QCOMPARE(relogins, 1);
        QCOMPARE(f.panel.count(f.path(u"auth"_s)), 2);
        // The counter is not reset, so the 1 checked below means that this call, made with an
        // empty token, added no re-login.
        f.client->setToken({});
        QVERIFY(run(f.client->get(u"auth"_s)).error);
        QCOMPARE(relogins, 1);
    }

    void paging_data()
    {
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("stopAtId"); // 0: none
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("rows");
        QTest::newRow("three pages") << 3 << 0 << 200 << 3 << 6;
        // The row that stops the reading is not kept itself: stopping at id 1 gives no rows at
        // all, and stopping at id 4 on page two gives 1, 2 and 3.
        QTest::newRow("stop at the first row") << 3 << 1 << 200 << 1 << 0;
        QTest::newRow("stop on page two") << 3 << 4 << 200 << 2 << 3;
        // The panel reports nine pages, but the limit of two ends the reading early with 4 rows
        // and no error.
        QTest::newRow("max pages") << 9 << 0 << 2 << 2 << 4;
        // A negative number leaves last_page out of the answer; the reading then takes the first
        // page as the only one.
        QTest::newRow("no last page: one") << -1 << 0 << 200 << 1 << 2;
    }

    // Two rows a page (and a number among them that is skipped), 300 asked for each time.
    void paging()
    {
        QFETCH(int, lastPage);
        QFETCH(int, stopAtId);
        QFETCH(int, maxPages);
        QFETCH(int, requests);
        QFETCH(int, rows);
        Fixture f;
        f.panel.setResponder([lastPage](const RecordedRequest& r) -> std::optional<FakeReply> {
            const JsonObject body = decrypted(r);
            const qint64 page = truncatedNumberOr(member(body, "page"));
            JsonObject answer;
            // Page n holds the ids 2n - 1 and 2n, so page 2 holds 3 and 4. The bare 5 between them
            // is no object and must be neither counted nor handed to stopAt.
            answer["data"] = JsonArray{JsonObject{{"id", page * 2 - 1}}, 5, JsonObject{{"id", page * 2}}};
            if (lastPage > 0)
                answer["last_page"] = jsonString(QString::number(lastPage));
            return FakeReply::json(answer);
        });
        Sas4Client::PageOptions options;
        options.maxPages = maxPages;
        options.columns = {u"id"_s, u"username"_s};
        // With 0 the function stays unset and the reading goes to the last page or the limit.
        if (stopAtId)
            options.stopAt
                = [stopAtId](const JsonObject& row) { return truncatedNumberOr(member(row, "id")) == stopAtId; };
        const auto o = run(f.client->fetchAllPages(u"index/user"_s, u"username"_s, options));
        QVERIFY(o.value);
        QCOMPARE(int(o.value->size()), rows);
        QCOMPARE(f.panel.count(f.path(u"index/user"_s)), requests);
        const JsonObject first = decrypted(f.panel.requestsTo(f.path(u"index/user"_s)).first());
        // Only the sort column and the columns are given by the test; the count, the direction and
        // the empty search are what the client fills in.
        QCOMPARE(field(first, "count"), u"300"_s);
        QCOMPARE(field(first, "sortBy"), u"\"username\""_s);
        QCOMPARE(field(first, "direction"), u"\"asc\""_s);
        QCOMPARE(field(first, "search"), u"\"\""_s);
        QCOMPARE(field(first, "columns"), u"[\"id\",\"username\"]"_s);
    }

    // A panel changed while a list is read ends the reading at its next page.
    void pagingPanelChanged()
    {
        Fixture f;
        FakeBackend other;
        // The panel is switched while the first page is being answered, and that answer announces
        // a second page. Read on, the list would mix rows of two panels, so it fails as a whole
        // and the new panel is asked nothing.
        f.panel.setResponder([&f, &other](const RecordedRequest&) -> std::optional<FakeReply> {
            f.client->setPanel(other.baseUrl());
            return FakeReply::json(json(R"({"data":[{"id":1}],"last_page":2})"));
        });
        const auto o = run(f.client->fetchAllPages(u"index/user"_s, u"id"_s));
        QVERIFY(o.error);
        QCOMPARE(o.error->kind, u"panel_changed"_s);
        QCOMPARE(other.count(kApi + u"index/user"_s), 0);
    }

    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: signed in
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("kind");
        QTest::newRow("token") << 200 << QByteArray(R"({"status":200,"token":"T-9"})") << QString() << 0 << QString();
        // These two statuses have texts and kinds of their own, so the caller can tell that a code
        // is wanted from a code that was wrong.
        QTest::newRow("otp wanted") << 200 << QByteArray(R"({"status":-10})") << u"Enter the one-time code (OTP)."_s
                                    << -10 << u"otp"_s;
        QTest::newRow("otp wrong") << 200 << QByteArray(R"({"status":-11})") << u"The one-time code is wrong."_s << -11
                                   << u"otp_wrong"_s;
        QTest::newRow("wrong password") << 200
                                        << QByteArray(R"({"status":-1,"message":"rsp_invalid_username_or_password"})")
                                        << u"Wrong username or password."_s << -1
                                        << u"rsp_invalid_username_or_password"_s;
        // HTTP 401 means wrong credentials here, not an ended session. The body has no status, so
        // the code is the HTTP one, while its message still becomes the kind.
        QTest::newRow("http 401") << 401 << QByteArray(R"({"message":"x"})") << u"Wrong username or password."_s << 401
                                  << u"x"_s;
        QTest::newRow("captcha") << 200 << QByteArray(R"({"status":-1,"message":"rsp_invalid_captcha"})")
                                 << u"The captcha is wrong."_s << -1 << u"rsp_invalid_captcha"_s;
        // A key without a text of its own is shown in readable form after the sign-in's general
        // text, where other calls would use the text for a refused request.
        QTest::newRow("another key") << 200 << QByteArray(R"({"status":-3,"message":"rsp_account_locked"})")
                                     << u"Sign-in failed. (account locked)"_s << -3 << u"rsp_account_locked"_s;
        // A good status alone is not a sign-in: without a token it fails, and the code stays 200.
        QTest::newRow("200 without a token")
            << 200 << QByteArray(R"({"status":200})") << u"Sign-in failed."_s << 200 << QString();
        // The text is the same as for other calls, but the sign-in leaves the kind empty where
        // they give not_sas.
        QTest::newRow("404 page") << 404 << QByteArray("missing") << u"This address is not a SAS4 panel."_s << 404
                                  << QString();
        QTest::newRow("page") << 502 << QByteArray("<html>") << u"Unreadable answer from the panel (HTTP 502)."_s << 502
                              << QString();
    }

    // The sign-in is encrypted, carries the session id and the codes only when given, never a
    // token, and is sent once.
    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(QString, kind);
        Fixture f;
        f.panel.setDefault(f.path(u"login"_s), FakeReply::raw(status, body, "application/json"));
        const auto o = run(f.client->login(u"ali"_s, u" p w "_s, u"123456"_s));
        QCOMPARE(f.panel.count(f.path(u"login"_s)), 1);
        const RecordedRequest sent = f.panel.requestsTo(f.path(u"login"_s)).first();
        // The fixture's client already holds a token, so this shows that the sign-in leaves it
        // out, not that there was none.
        QVERIFY(!sent.hasHeader("Authorization"));
        const JsonObject form = decrypted(sent);
        QCOMPARE(field(form, "username"), u"\"ali\""_s);
        // The blanks around the password are part of it and must arrive untrimmed.
        QCOMPARE(field(form, "password"), u"\" p w \""_s);
        QCOMPARE(field(form, "language"), u"\"en\""_s);
        QCOMPARE(field(form, "session_id"), u"\""_s + f.client->sessionId() + u'"');
        QCOMPARE(field(form, "otp"), u"\"123456\""_s);
        // No captcha was given, so its field is missing altogether rather than sent empty.
        QVERIFY(!member(form, "captcha_text"));
        if (message.isEmpty()) {
            QCOMPARE(o.value.value_or(QString()), u"T-9"_s);
            // The sign-in stores the new token in the client itself. After a failure, checked at
            // the end, the old one is still there.
            QCOMPARE(f.client->token(), u"T-9"_s);
            return;
        }
        QVERIFY(o.error);
        QCOMPARE(o.error->message, message);
        QCOMPARE(o.error->code, code);
        QCOMPARE(o.error->kind, kind);
        QCOMPARE(f.client->token(), u"tok-1"_s);
    }

    // The captcha belongs to the client's session id; resources and captcha go without a token.
    void captchaAndResources()
    {
        Fixture f;
        // The path carries the same session id that the sign-in sends, which is how the panel can
        // tie the solved captcha to the attempt.
        const QString captchaPath = f.path(u"login/captcha/"_s + f.client->sessionId());
        f.panel.setDefault(captchaPath, FakeReply::json(json(R"({"data":"data:image/png;base64,AAAA"})")));
        f.panel.setDefault(f.path(u"resources/login"_s),
            FakeReply::json(json(R"({"data":{"requires_captcha":1,"site_currency":"IQD"}})")));
        QCOMPARE(run(f.client->fetchCaptcha()).value.value_or(QString()), u"data:image/png;base64,AAAA"_s);
        const auto resources = run(f.client->fetchLoginResources());
        QVERIFY(resources.value);
        // The caller gets the inside of data, so its fields are read directly.
        QCOMPARE(field(*resources.value, "site_currency"), u"\"IQD\""_s);
        for (const RecordedRequest& r : f.panel.requests())
            QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(Sas4Client::create()->sessionId() != f.client->sessionId());
    }

    // In proxy mode every call goes plain and wrapped to the backend with its token; the sign-in
    // stays encrypted; a 401 there means the backend session ended.
    void proxy()
    {
        Fixture f;
        f.client->setToken(u"proxy"_s);
        // The bearer sent to the backend comes from this function, not from the token set on the
        // client above.
        f.client->setProxy(Sas4ProxyConfig{f.backend.baseUrl(), [] { return u"backend-token-77"_s; }});
        f.backend.setDefault(u"orvex-api/sas4/proxy.php"_s, FakeReply::json(json(R"({"status":200,"data":[]})")));
        QVERIFY(run(f.client->listQuery(u"index/user"_s, {}, 10, u"desc"_s, u"id"_s, 2)).value);
        QVERIFY(run(f.client->get(u"auth"_s)).value);
        QVERIFY(run(f.client->login(u"u"_s, u"p"_s)).error); // no token in the answer
        // Nothing may reach the panel directly. The three calls are found at the backend in the
        // order they were made, and the indexes below rely on that.
        QCOMPARE(f.panel.requests().size(), 0);
        const QList<RecordedRequest> sent = f.backend.requestsTo(u"orvex-api/sas4/proxy.php"_s);
        QCOMPARE(sent.size(), 3);
        for (const RecordedRequest& r : sent) {
            // Each call travels as a POST, even the read; its real method is inside the wrapper.
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer backend-token-77"));
            QCOMPARE(r.header("X-Orvex-System"), QByteArray("sas4"));
            QCOMPARE(r.header("X-Orvex-Fg"), QByteArray("1"));
        }
        const JsonObject list = sent[0].json()->get_object();
        QCOMPARE(field(list, "m"), u"\"POST\""_s);
        // The path is wrapped without the kApi prefix, and the page is read straight from the
        // wrapped body, with no payload to decrypt first.
        QCOMPARE(field(list, "p"), u"\"index/user\""_s);
        QCOMPARE(field(list, "q"), u"{}"_s);
        QCOMPARE(field(member(list, "b")->get_object(), "page"), u"2"_s);
        const JsonObject read = sent[1].json()->get_object();
        QCOMPARE(field(read, "m"), u"\"GET\""_s);
        // A read has no body, and the member is then sent as null; were it left out, field would
        // give an empty text.
        QCOMPARE(field(read, "b"), u"null"_s);
        const JsonObject signIn = sent[2].json()->get_object();
        const JsonValue* payload = member(member(signIn, "b")->get_object(), "payload");
        // Inside the plain wrapper the sign-in is still the payload a panel expects, encrypted
        // with the same passphrase.
        QVERIFY(payload && decryptSas4Payload(textOf(payload).toLatin1(), kPassphrase));

        // The kind differs from the panel's own unauthorized, so the caller can tell which of the
        // two sessions is over.
        f.backend.setDefault(u"orvex-api/sas4/proxy.php"_s, FakeReply::raw(401, "{}", "application/json"));
        const auto ended = run(f.client->get(u"auth"_s));
        QVERIFY(ended.error);
        QCOMPARE(ended.error->kind, u"orvex_unauthorized"_s);
        QCOMPARE(ended.error->message, u"The Orvex PRO session ended. Sign in again."_s);
    }
};

// The tests need an event loop for the network but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestS4Client)
#include "tst_s4_client.moc"
