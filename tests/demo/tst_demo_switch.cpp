// The demo's switch and hooks against scripted servers on 127.0.0.1: which requests the backend
// client's last hook and the EarthLink client's first hook take, the delays, the envelopes, the
// request fields, the review sign-in, the session calls that set and clear the flag (only for
// the review user who started the demo), and the subscriber actions and card list the mock panel
// answers through the real EarthLink calls.

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_panel.h"
#include "app/demo/demo_switch.h"
#include "app/demo/demo_world.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_subscriber_detail.h"
#include "app/net/area_api.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The fixture and the sign-in rows share these settings. The backend name is stored in lower case
// and the panel name in mixed case, so a row written in another case shows that both names are
// compared without regard to case.
DeploymentSettings reviewSettings()
{
    DeploymentSettings s;
    s.reviewBackendUsers = {u"storereview"_s};
    s.reviewEarthlinkUser = u"Review@Tamiq7.x"_s;
    s.reviewEarthlinkPassword = u"Pa55word"_s;
    return s;
}

// The area APIs' own marking rules, exposed.
class MarkingApi : public AreaApi
{
public:
    using AreaApi::AreaApi;
    // The request is taken by value and moved through the marking call, so the mark is on the
    // returned request and the caller must go on with that one.
    ApiRequest routed(ApiRequest r, const QString& routerId) const { return forRouter(std::move(r), routerId); }
    ApiRequest bySystem(ApiRequest r) const { return forSessionSystem(std::move(r)); }
};

// "now" stands still or leaps a second at every reading; every wait is noted and runs fast.
class HeldClock final : public Clock
{
public:
    // Installs itself as the program's clock for as long as it lives, so it must be created before
    // the code under test reads the time. The destructor sets null and not the clock that was
    // there before, so two of them must not overlap.
    explicit HeldClock(qint64 stepMs = 0) : m_stepMs(stepMs) { setAppClock(this); }
    ~HeldClock() override { setAppClock(nullptr); }
    QDateTime now() const override
    {
        // The step is added before the reading is returned: with 1000 ms the first reading is
        // 12:00:01 and the second 12:00:02, so two readings are at least a second apart. With 0
        // they are equal. The field is mutable because now() is const.
        m_now = m_now.addMSecs(m_stepMs);
        return m_now;
    }
    // The real length is 1 ms whatever was asked for, so a delay has to be checked through the
    // noted waits and not by timing the test.
    std::chrono::milliseconds realDuration(std::chrono::milliseconds) const override { return 1ms; }
    // Keeps the length the code asked for, in order of asking.
    void noteWait(std::chrono::milliseconds logical) override { waits << logical; }
    QList<std::chrono::milliseconds> waits;

private:
    qint64 m_stepMs;
    mutable QDateTime m_now = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
};

// Stands in for the session's stored texts. The map is public so that a test can plant keys before
// the session exists and read what the session has written or removed afterwards.
class MemoryHost final : public ElSessionHost
{
public:
    std::optional<QString> storedText(const QString& key) const override
    {
        // A missing key gives nullopt and a stored empty text gives an empty string. A plain
        // value() would return an empty string for both.
        return keys.contains(key) ? std::optional<QString>(keys.value(key)) : std::nullopt;
    }
    void storeText(const QString& key, const QString& value) override { keys.insert(key, value); }
    void removeText(const QString& key) override { keys.remove(key); }
    QHash<QString, QString> keys;
};

// The panel's refusal of an action, empty when it went through (QCoro's waitFor would hang on a
// task that throws).
template <typename T> QCoro::Task<QString> refusalOf(QCoro::Task<T> task)
{
    // An EarthlinkError is turned into its text, while another kind of exception would still
    // escape. Success is the empty string, so a refusal shows up here by its message. The task's
    // own result is dropped, which lets one template serve tasks of different types.
    try {
        co_await task;
    } catch (const EarthlinkError& e) {
        co_return e.message;
    }
    co_return QString();
}

// Like refusalOf, but keeps the answer. nullopt means that the call threw, and a JSON null inside
// the optional means that it was answered with null; the hook test needs to tell these apart.
QCoro::Task<std::optional<JsonValue>> caught(QCoro::Task<JsonValue> task)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError&) { }
    co_return std::nullopt;
}

// An EarthLink session over a scripted panel, for an Orvex user that the test names.
struct SessionFixture
{
    // The settings are in place before make() creates the session. The destructor puts back empty
    // ones, so the review account does not leak into the next test function.
    SessionFixture() { overrideDeploymentSettingsForTests(reviewSettings()); }
    ~SessionFixture() { overrideDeploymentSettingsForTests(DeploymentSettings()); }
    // The clock and the panel are declared before the session. Members are destroyed in reverse
    // order, so both still exist while the session goes away.
    ScaledClock clock{100};
    FakeBackend panel;
    // Shared with the session, so the test keeps its own handle and can look at the stored keys
    // without asking the session.
    std::shared_ptr<MemoryHost> host = std::make_shared<MemoryHost>();
    std::unique_ptr<EarthlinkSession> session;
    // The defaults describe the review user; the name matches "storereview" although its case
    // differs. The session gets at both through callbacks that read these fields at the time of
    // the call.
    QString ownerId = u"41"_s;
    QString ownerName = u"StoreReview"_s;

    // Kept apart from the constructor so that a test can first plant stored keys, choose the owner
    // and script the panel's replies. The owner callbacks have to be set before the session is
    // asked to start, sign in or restore.
    void make()
    {
        // The base address ends in api/reseller/, so a call to "token" is recorded by the fake
        // panel as api/reseller/token. Replies and counts must use that full path.
        auto client = EarthlinkClient::create({}, {panel.baseUrl() + u"api/reseller/"_s, nullptr});
        session = std::make_unique<EarthlinkSession>(host, client);
        session->ownerIdOf = [this] { return ownerId; };
        session->ownerNameOf = [this] { return ownerName; };
    }
};

} // namespace

class TestDemoSwitch : public QObject
{
    Q_OBJECT

private slots:
    void backendHookTakesOnlyEarthlinkMarkedRequests_data()
    {
        QTest::addColumn<bool>("demoOn");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("routerId");
        QTest::addColumn<bool>("answered");
        // The same path is answered in the vpn row, so here the flag alone sends the request to
        // the network.
        QTest::newRow("off, marked") << false << u"earthlink"_s << u"orvex-api/earthlink/vpn.php"_s << QString()
                                     << false;
        // Neither this request nor the vpn one gets a mark in the test body. The path alone
        // decides: signing in to the backend stays real even while the demo is on, and the vpn
        // call is taken even though the session's system is orvex.
        QTest::newRow("login") << true << u"earthlink"_s << u"orvex-api/auth/login.php"_s << QString() << false;
        QTest::newRow("vpn") << true << u"orvex"_s << u"orvex-api/earthlink/vpn.php"_s << QString() << true;
        // The device list belongs to whichever system the session uses, so the same path goes to
        // the network for sas4 and to the mock for earthlink.
        QTest::newRow("devices, sas4") << true << u"sas4"_s << u"orvex-api/devices/list.php"_s << QString() << false;
        QTest::newRow("devices, earthlink")
            << true << u"earthlink"_s << u"orvex-api/devices/list.php"_s << QString() << true;
        // In the debts rows the session's system is set against the router id on purpose. "el-5"
        // is answered although the system is orvex, while "s4-5" and the plain "12" go to the
        // network although it is earthlink, so the router's prefix outranks the system.
        QTest::newRow("debts el-") << true << u"orvex"_s << u"orvex-api/debts/list.php"_s << u"el-5"_s << true;
        QTest::newRow("debts s4-") << true << u"earthlink"_s << u"orvex-api/debts/list.php"_s << u"s4-5"_s << false;
        QTest::newRow("debts numeric") << true << u"earthlink"_s << u"orvex-api/debts/list.php"_s << u"12"_s << false;
    }
    void backendHookTakesOnlyEarthlinkMarkedRequests()
    {
        QFETCH(bool, demoOn);
        QFETCH(QString, system);
        QFETCH(QString, path);
        QFETCH(QString, routerId);
        QFETCH(bool, answered);
        ScaledClock clock(1000);
        FakeBackend backend;
        // The network's answer carries a "from" member, which is how the last check tells it from
        // the mock's answer.
        backend.setFallback(FakeReply::success(JsonObject{{"from", "network"}}));
        auto context = std::make_shared<ClientContext>();
        context->systemName = system;
        context->demoMode = demoOn;
        // The hook sits in the same context as the flag and the system name, so the client finds
        // what it needs for the decision in one place.
        context->demoHook = std::make_shared<BackendDemoHook>();
        auto client = BackendClient::configure(
            backend.baseUrl(), [] { return u"tok"_s; }, nullptr, context);
        const MarkingApi api(client);
        ApiRequest request = ApiRequest::get(path);
        // The router id goes into the query and into the mark. Device paths are marked with the
        // session's system instead, and the remaining paths are sent unmarked.
        if (!routerId.isEmpty())
            request = api.routed(ApiRequest::get(path, {{u"router_id"_s, routerId}}), routerId);
        else if (path.contains(u"devices/"))
            request = api.bySystem(std::move(request));

        const HttpResult result = QCoro::waitFor(client->send(request));
        const auto* response = std::get_if<HttpResponse>(&result);
        QVERIFY(response);
        QCOMPARE(response->status, 200);
        // The fake backend records what reaches it, so a count of 0 shows that the hook took the
        // request before it was sent.
        QCOMPARE(backend.requests().size(), answered ? 0 : 1);
        const JsonObject* body = response->object();
        QVERIFY(body);
        QCOMPARE(textOf(member(*body, "status")), u"success"_s);
        // Status and envelope look the same from both sources, so only "from" can separate them.
        // The mock's data has to be an object here as well, even for the lists.
        QCOMPARE(body->at("data").as_object().contains("from"), !answered);
    }

    void earthlinkHookAnswersEveryRequestWhileOn()
    {
        ScaledClock clock(1000);
        FakeBackend panel;
        // The network answers with a text and the mock with null for a path it does not know, so
        // the type of the value shows who answered.
        panel.setFallback(FakeReply::json(JsonObject{{"value", "network"}}));
        auto context = std::make_shared<ClientContext>();
        auto client = EarthlinkClient::create({}, {panel.baseUrl(), nullptr});
        client->setDemoHook(std::make_shared<EarthlinkDemoHook>(context));

        // The flag is still off, so the hook lets this one pass and the panel counts it.
        std::optional<JsonValue> value = QCoro::waitFor(caught(client->getJson(u"affiliate/deposit/balance"_s)));
        QVERIFY(value && value->is_string());
        QCOMPARE(panel.requests().size(), 1);

        // The flag is changed after the hook was built. The hook therefore has to look at the
        // shared context for each request and must not keep a copy of the flag.
        context->demoMode = true;
        // Even with the proxy set, nothing leaves the program.
        client->setProxyRoute(BackendRoute{panel.baseUrl(), [] { return u"t"_s; }});
        // An unknown path is answered with null and not passed on. The count below staying at 1
        // shows that neither the direct route nor the proxy route was used.
        value = QCoro::waitFor(caught(client->postForm(u"no/such/path"_s, JsonObject{{"a", 1}})));
        QVERIFY(value && value->is_null());
        QCOMPARE(panel.requests().size(), 1);
    }

    // The subscriber actions change the sample subscriber as the panel would, read back through the
    // program's own calls, and a short password is refused; nothing reaches the network.
    void subscriberActionsChangeTheSampleWorld()
    {
        ScaledClock clock(1000);
        FakeBackend panel;
        auto context = std::make_shared<ClientContext>();
        context->demoMode = true;
        auto client = EarthlinkClient::create({}, {panel.baseUrl(), nullptr});
        client->setDemoHook(std::make_shared<EarthlinkDemoHook>(context));
        // A reference to the live object that the mock panel changes, so the test can compare its
        // fields with what the calls return.
        DemoSubscriber& s = *DemoEarthlinkState::instance().subscribers[3];

        // The router password is changed first to "9876" and the account password then to
        // "acct-9876". The check after the loop relies on this order: it would catch an account
        // change that overwrote the router's password.
        for (const ElPasswordKind kind : {ElPasswordKind::router, ElPasswordKind::account}) {
            const bool account = kind == ElPasswordKind::account;
            // Before a change the shown password has six characters and equals what demoPasswordOf
            // gives for the same kind.
            const QString shown = QCoro::waitFor(showSubscriberPassword(client, s.index, s.userId, kind));
            QCOMPARE(shown.size(), 6);
            QCOMPARE(shown, demoPasswordOf(s, account));
            // "12" has two characters and is refused. The router's new password "9876" has exactly
            // four, so the smallest accepted length is tried as well.
            QVERIFY(QCoro::waitFor(refusalOf(changeSubscriberPassword(client, s.index, s.userId, u"12"_s, kind)))
                        .contains(u"4 characters"_s));
            const QString next = account ? u"acct-9876"_s : u"9876"_s;
            QCoro::waitFor(changeSubscriberPassword(client, s.index, s.userId, next, kind));
            QCOMPARE(QCoro::waitFor(showSubscriberPassword(client, s.index, s.userId, kind)), next);
        }
        // The other kind's password stays its own.
        QCOMPARE(s.routerPassword, u"9876"_s);

        // The argument says whether the subscriber is active, so false suspends and true, further
        // down, lifts the suspension.
        QCoro::waitFor(updateSubscriber(client, s.index, suspendChange(false)));
        QCoro::waitFor(updateSubscriber(client, s.index, deviceLockChange(u"AA:BB:CC:00:11:22"_s)));
        QCoro::waitFor(updateSubscriber(client, s.index, displayNameChange(u"علي الجديد"_s)));
        // One read after three separate updates: a later update must not undo the fields set by an
        // earlier one.
        ElSubscriberDetail detail = QCoro::waitFor(fetchSubscriberDetail(client, s.index));
        QCOMPARE(detail.raw.at("userActiveManage").as_bool(), false);
        QCOMPARE(deviceLockOf(detail.raw), u"AA:BB:CC:00:11:22"_s);
        QCOMPARE(detail.subscriber.displayName, u"علي الجديد"_s);
        QCOMPARE(demoAccountStatus(s, appClock().now()), u"Suspended"_s);
        QCoro::waitFor(updateSubscriber(client, s.index, suspendChange(true)));
        QVERIFY(!s.suspended);

        // An index that no sample subscriber has must be refused with a message. The call throws,
        // hence the wrapper.
        QCOMPARE(QCoro::waitFor(refusalOf(showSubscriberPassword(client, 999999, u"x"_s, ElPasswordKind::router))),
            u"User not found."_s);
        QCOMPARE(panel.requests().size(), 0);
    }

    void prepaidCardsComePageByPage_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("used");
        // There are 24 cards and the page asks for 50, so the end of the list sets the row count:
        // 24 from 0, 24 - 20 = 4 from 20, and none from 50. The last four are unused, so the nine
        // used cards lie among the first twenty.
        QTest::newRow("first page") << 0 << 24 << 9;
        QTest::newRow("last rows") << 20 << 4 << 0;
        QTest::newRow("past the end") << 50 << 0 << 0;
    }
    void prepaidCardsComePageByPage()
    {
        QFETCH(int, start);
        QFETCH(int, rows);
        QFETCH(int, used);
        ScaledClock clock(1000);
        FakeBackend panel;
        auto context = std::make_shared<ClientContext>();
        context->demoMode = true;
        auto client = EarthlinkClient::create({}, {panel.baseUrl(), nullptr});
        client->setDemoHook(std::make_shared<EarthlinkDemoHook>(context));
        const JsonValue page = QCoro::waitFor(
            client->postForm(u"prepaycard/all"_s, JsonObject{{"StartIndex", start}, {"RowCount", 50}}));
        // The total counts the whole list, so it stays 24 even for a page that starts past the
        // end.
        QCOMPARE(page.at("totalCount").to_number<int>(), 24);
        const JsonArray& list = page.at("itemsList").as_array();
        QCOMPARE(int(list.size()), rows);
        int usedRows = 0;
        QSet<QString> serials;
        for (const JsonValue& row : list) {
            const JsonObject& card = row.as_object();
            // A card counts as used when it names a user, and its status text has to agree with
            // that.
            const bool isUsed = !textOf(card.if_contains("userId")).isEmpty();
            usedRows += isUsed;
            QCOMPARE(textOf(card.if_contains("status")), isUsed ? u"Used"_s : u"Valid"_s);
            serials.insert(textOf(card.if_contains("serialNumber")));
        }
        QCOMPARE(usedRows, used);
        // A set drops duplicates, so equal sizes mean that no serial occurs twice on the page. The
        // empty page passes with 0 and 0.
        QCOMPARE(int(serials.size()), rows);
    }

    void delayByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // Equal bounds stand for a fixed delay, different ones for a delay that varies between
        // them, both ends included.
        QTest::newRow("panel token") << u"token"_s << 650 << 650;
        QTest::newRow("backend login") << u"orvex-api/auth/login.php"_s << 650 << 650;
        QTest::newRow("device status") << u"orvex-api/devices/status.php"_s << 90 << 90;
        QTest::newRow("cached statuses") << u"orvex-api/devices/cached_statuses.php"_s << 60 << 60;
        // This path differs from the cached statuses and the single device status by a few
        // letters, yet it must fall into the general range. A loose comparison of paths would give
        // it one of the fixed delays.
        QTest::newRow("statuses") << u"orvex-api/devices/statuses.php"_s << 110 << 229;
        QTest::newRow("other") << u"user/all"_s << 110 << 229;
    }
    void delayByPath()
    {
        QFETCH(QString, path);
        QFETCH(int, low);
        QFETCH(int, high);
        // The general delay varies from call to call, so a single reading would prove little.
        // Forty readings check the bounds, not that the whole range is used.
        for (int i = 0; i < 40; ++i) {
            const int ms = demoLatencyMs(path);
            QVERIFY2(ms >= low && ms <= high, qPrintable(QString::number(ms)));
        }
    }

    void delayCountsTheTimeSpentAnswering_data()
    {
        QTest::addColumn<qint64>("clockStepMs");
        QTest::addColumn<int>("waitedMs");
        // With the clock standing still no time is spent answering, so the whole 650 ms is left to
        // wait. At a second per reading at least 1000 ms have passed, more than 650, and no wait
        // may be noted; -1 marks that case.
        QTest::newRow("answered at once waits it all") << qint64(0) << 650;
        QTest::newRow("answered slower than the delay") << qint64(1000) << -1;
    }
    void delayCountsTheTimeSpentAnswering()
    {
        QFETCH(qint64, clockStepMs);
        QFETCH(int, waitedMs);
        // Must exist before the request is answered, because the answering code takes its time
        // from the installed clock.
        HeldClock clock(clockStepMs);
        DemoRequest request;
        request.path = u"token"_s;
        // Calls the answering function directly, past the clients and their hooks, so neither a
        // demo flag nor a server is needed.
        const HttpResult result = QCoro::waitFor(answerDemoRequest(request, DemoTarget::earthlinkPanel));
        QCOMPARE(std::get<HttpResponse>(result).status, 200);
        if (waitedMs < 0)
            QVERIFY(clock.waits.isEmpty());
        else
            QCOMPARE(clock.waits, QList<std::chrono::milliseconds>{std::chrono::milliseconds(waitedMs)});
    }

    void envelopes_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        // The rows compare written bytes, so the order of the members and the absence of blanks
        // count too.
        QTest::newRow("backend") << writeJson(demoEnvelope(JsonObject{{"a", 1}}))
                                 << QByteArray(R"({"status":"success","message":"","data":{"a":1}})");
        QTest::newRow("backend, message") << writeJson(demoEnvelope(JsonArray{}, u"ok"_s))
                                          << QByteArray(R"({"status":"success","message":"ok","data":[]})");
        QTest::newRow("panel")
            << writeJson(demoEarthlinkEnvelope(5))
            << QByteArray(R"({"value":5,"isSuccessful":true,"responseMessage":null,"error":null,"statusCode":200})");
        // Giving a total wraps the list in itemsList and totalCount. The total is passed through
        // as given: 9 here, although the list has one entry.
        QTest::newRow("panel, total") << writeJson(demoEarthlinkEnvelope(JsonArray{1}, 9))
                                      << QByteArray(R"({"value":{"itemsList":[1],"totalCount":9},)"
                                                    R"("isSuccessful":true,"responseMessage":null,"error":null,)"
                                                    R"("statusCode":200})");
    }
    void envelopes()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
    }

    void requestFieldsTakeTheBodyOverTheQuery()
    {
        DemoRequest form;
        form.method = "POST";
        form.path = u"orvex-api/debts/add_special.php"_s;
        // The user name stands in both the query and the form. The form's value wins, but the name
        // keeps its place from the query, which gives username, router_id, note.
        form.query = {{u"username"_s, u"from-query"_s}, {u"router_id"_s, u"el-1"_s}};
        MultipartForm parts;
        parts.addField(u"username"_s, u"from-form"_s);
        // A file part is not a field: "photo" appears neither in the names nor in the miss line.
        parts.addFile(u"photo"_s, u"a.png"_s, "image/png", "x");
        parts.addField(u"note"_s, u"n"_s);
        form.body = parts;
        const DemoFields fields = requestFields(form);
        QCOMPARE(fields.text(u"username"_s), u"from-form"_s);
        QCOMPARE(fields.names(), (QStringList{u"username"_s, u"router_id"_s, u"note"_s}));
        // The miss line names the fields, never their values.
        QCOMPARE(demoMissLine(form), u"[PROMO] miss POST orvex-api/debts/add_special.php username,router_id,note"_s);

        DemoRequest map;
        // Fields of a JSON body are read as text whatever their type, so 3 becomes "3" and true
        // becomes "true". A text that is no number gives the caller's default, 7 for "a@b".
        map.body = JsonObject{{"UserID", "a@b"}, {"AccountIndex", 3}, {"ok", true}};
        const DemoFields mapped = requestFields(map);
        QCOMPARE(mapped.text(u"AccountIndex"_s), u"3"_s);
        QCOMPARE(mapped.number(u"AccountIndex"_s, 0), 3);
        QCOMPARE(mapped.text(u"ok"_s), u"true"_s);
        QCOMPARE(mapped.number(u"UserID"_s, 7), 7);
    }

    void reviewSignIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("backendUser");
        QTest::addColumn<bool>("review");
        QTest::newRow("the pair") << u"Review@Tamiq7.x"_s << u"Pa55word"_s << u"storereview"_s << true;
        // Blanks around the names and their case are forgiven. The next rows show that the
        // password gets neither allowance.
        QTest::newRow("other case and blanks")
            << u"  REVIEW@tamiq7.X "_s << u"Pa55word"_s << u" StoreReview "_s << true;
        QTest::newRow("password with a trailing blank")
            << u"review@tamiq7.x"_s << u"Pa55word "_s << u"storereview"_s << false;
        QTest::newRow("password in other case") << u"review@tamiq7.x"_s << u"pa55word"_s << u"storereview"_s << false;
        // The right pair is not enough: the signed-in backend user has to be on the review list
        // too.
        QTest::newRow("not a review account") << u"review@tamiq7.x"_s << u"Pa55word"_s << u"manager1"_s << false;
        QTest::newRow("nobody signed in") << u"review@tamiq7.x"_s << u"Pa55word"_s << QString() << false;
    }
    void reviewSignIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, backendUser);
        QFETCH(bool, review);
        QCOMPARE(isReviewDemoSignIn(user, password, backendUser, reviewSettings()), review);
        // A deployment without review settings has no review sign-in at all.
        QVERIFY(!isReviewDemoSignIn(user, password, backendUser, DeploymentSettings()));
    }

    void demoSessionRunsOnTheMockPanelOnly()
    {
        SessionFixture f;
        f.make();
        auto context = std::make_shared<ClientContext>();
        // Has to come before the start, since the session switches the demo on through this shared
        // context.
        f.session->setClientContext(context);
        QVERIFY(f.session->startDemoSession());
        QVERIFY(context->demoMode);
        // A fixed sentinel is stored where a real token would be, next to the id of the user who
        // started the demo. A later restore compares that id.
        QCOMPARE(f.host->keys.value(elkeys::token), EarthlinkSession::demoTokenSentinel());
        QCOMPARE(f.host->keys.value(elkeys::tokenOwner), u"41"_s);
        QCOMPARE(f.host->keys.value(elkeys::username), u"Review@Tamiq7.x"_s);
        QCOMPARE(f.session->state().username, u"Review@Tamiq7.x"_s);
        // The session goes on working after the start has returned. The macro runs the event loop
        // until that is done; the count of requests means something only afterwards.
        QTRY_VERIFY(!f.session->state().busy);
        QCOMPARE(f.panel.requests().size(), 0);

        // The backend's clients of the same session are answered too, with the context shared.
        FakeBackend backend;
        context->demoHook = std::make_shared<BackendDemoHook>();
        auto client = BackendClient::configure(
            backend.baseUrl(), [] { return u"tok"_s; }, nullptr, context);
        QCoro::waitFor(client->send(ApiRequest::get(u"orvex-api/earthlink/vpn.php"_s)));
        QCOMPARE(backend.requests().size(), 0);

        // Signing out has to clear both the flag and the stored sentinel, or the next start could
        // find the demo again.
        f.session->signOut();
        QVERIFY(!context->demoMode);
        QVERIFY(!f.host->keys.contains(elkeys::token));
    }

    void demoIsOnlyForAReviewUser()
    {
        SessionFixture f;
        f.ownerName = u"manager1"_s;
        f.make();
        QVERIFY(!f.session->startDemoSession());
        QVERIFY(!f.session->demoModeActive());
        // A refused start leaves no trace: no sentinel, no owner and no user name.
        QVERIFY(f.host->keys.isEmpty());
    }

    void reviewPairOfAManagerGoesToThePanel()
    {
        SessionFixture f;
        f.ownerName = u"manager1"_s;
        // Answers the calls that follow a real sign-in; only the token path has a reply of its
        // own.
        f.panel.setFallback(FakeReply::json(JsonObject{{"value", nullptr}}));
        f.panel.setDefault(u"api/reseller/token"_s, FakeReply::json(JsonObject{{"access_token", "real"}}));
        f.make();
        // The pair is the review one but the Orvex user is a manager, so it is treated as an
        // ordinary sign-in: one token request, and the panel's token is kept.
        QCOMPARE(QCoro::waitFor(f.session->submitSignIn(u"Review@Tamiq7.x"_s, u"Pa55word"_s)), std::nullopt);
        QVERIFY(!f.session->demoModeActive());
        QCOMPARE(f.panel.count(u"api/reseller/token"_s), 1);
        QCOMPARE(f.session->state().token, u"real"_s);
    }

    void restoreTurnsTheDemoOnOnlyForItsReviewUser_data()
    {
        QTest::addColumn<QString>("storedOwner");
        QTest::addColumn<QString>("ownerId");
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<bool>("on");
        QTest::newRow("the review user who started it") << u"41"_s << u"41"_s << u"storereview"_s << true;
        // The name is on the review list but the id differs from the stored owner, so the name
        // alone does not bring the demo back.
        QTest::newRow("another review account") << u"41"_s << u"42"_s << u"storereview"_s << false;
        QTest::newRow("a manager after the reviewer") << u"41"_s << u"77"_s << u"manager1"_s << false;
        // A sentinel left by a build that stored no owner serves nobody.
        QTest::newRow("no owner stored") << QString() << u"41"_s << u"storereview"_s << false;
        QTest::newRow("nobody signed in") << u"41"_s << QString() << QString() << false;
    }
    void restoreTurnsTheDemoOnOnlyForItsReviewUser()
    {
        QFETCH(QString, storedOwner);
        QFETCH(QString, ownerId);
        QFETCH(QString, ownerName);
        QFETCH(bool, on);
        SessionFixture f;
        f.panel.setFallback(FakeReply::json(JsonObject{{"value", nullptr}}));
        // Planted before make(), so the session finds them as it would after a restart of the
        // program.
        f.host->keys.insert(elkeys::token, EarthlinkSession::demoTokenSentinel());
        f.host->keys.insert(elkeys::username, u"Review@Tamiq7.x"_s);
        // For the row without an owner the key is left out, not stored as an empty text.
        if (!storedOwner.isEmpty())
            f.host->keys.insert(elkeys::tokenOwner, storedOwner);
        f.ownerId = ownerId;
        f.ownerName = ownerName;
        f.make();
        // Restoring is asynchronous, so the state can be judged only after this.
        QCoro::waitFor(f.session->ready());
        QCOMPARE(f.session->demoModeActive(), on);
        // A sentinel that is not honoured is also removed from the store, so it cannot come back
        // for a later user.
        QCOMPARE(f.host->keys.contains(elkeys::token), on);
        QCOMPARE(f.session->state().token.isEmpty(), !on);
        QTRY_VERIFY(!f.session->state().busy);
        // The sentinel never travels to the real panel.
        for (const RecordedRequest& r : f.panel.requests())
            QVERIFY(!r.header("Authorization").contains(EarthlinkSession::demoTokenSentinel().toUtf8()));
        if (on) {
            // While the demo holds, restoring it must not cause even one request to the panel.
            QCOMPARE(f.panel.requests().size(), 0);
            // A change of Orvex user ends it, sentinel and all.
            f.session->appUserChanged();
            QVERIFY(!f.session->demoModeActive());
            QVERIFY(!f.host->keys.contains(elkeys::token));
        }
    }
};

// Runs the tests with an event loop but without a GUI application. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDemoSwitch)
#include "tst_demo_switch.moc"
