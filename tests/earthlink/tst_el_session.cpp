// The EarthLink session against the sample EarthLink API and scripted servers on 127.0.0.1 with a
// scaled clock: restore for the token's owner only, the manual sign-in with its link, the one shared
// automatic sign-in and its throttles, the refresh and its retry, sign-out and proxy mode.

#include "app/base/detach.h"
#include "app/earthlink/el_session.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kToken = u"api/reseller/token"_s;
const QString kUsers = u"api/reseller/user/all"_s;
const QString kBalance = u"api/reseller/affiliate/deposit/balance"_s;

QCoro::Task<> settle(QCoro::Task<JsonValue> task, int* answered, int* failed)
{
    try {
        co_await task;
        ++*answered;
    } catch (const EarthlinkError&) {
        ++*failed;
        ++*answered;
    }
}

// QCoro's waitFor never returns when the task throws: the error is caught inside.
QCoro::Task<std::optional<JsonValue>> valueOrError(QCoro::Task<JsonValue> task, QString* error)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError& e) {
        *error = e.message;
    }
    co_return std::nullopt;
}

JsonValue json(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

FakeReply tokenReply(const char* token)
{
    return FakeReply::json(JsonObject{{"access_token", token}});
}

void answerLists(FakeBackend& el)
{
    el.setDefault(kBalance, FakeReply::json(json(R"({"value":"1,000"})")));
    el.setDefault(
        kUsers, FakeReply::json(json(R"({"value":{"itemsList":[{"userIndex":1,"userID":"a"}],"totalCount":1}})")));
    el.setDefault(u"api/reseller/usersession/active"_s, FakeReply::json(json(R"({"value":{"itemsList":[]}})")));
    el.setDefault(u"api/reseller/accounts/all"_s, FakeReply::json(json(R"({"value":[]})")));
}

struct Fixture
{
    explicit Fixture(double scale = 100) : clock(scale) { }
    ScaledClock clock;
    FakeBackend el;
    std::shared_ptr<test::MemoryElHost> host = std::make_shared<test::MemoryElHost>();
    std::unique_ptr<EarthlinkSession> session;
    QString owner = u"7"_s;

    void make(const QString& base = {})
    {
        auto client = EarthlinkClient::create({}, {base.isEmpty() ? el.baseUrl() + u"api/reseller/"_s : base, nullptr});
        client->setLanguage(u"en"_s);
        session = std::make_unique<EarthlinkSession>(host, client);
        session->ownerIdOf = [this] { return owner; };
    }
    void remember(const char* user = "ali", const char* pass = "pw", const char* by = "7")
    {
        host->keys.insert(elkeys::rememberUser, QString::fromLatin1(user));
        host->keys.insert(elkeys::rememberPass, QString::fromLatin1(pass));
        host->keys.insert(elkeys::rememberOwner, QString::fromLatin1(by));
    }
};

} // namespace

class TestElSession : public QObject
{
    Q_OBJECT

private slots:
    void restoresOnlyForTheTokensOwner()
    {
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        Fixture f;
        f.make(sample.baseUrl() + u"earthlink/api/reseller/"_s);
        // A sign-in gives a token the sample API knows; a new session restores it from the keys.
        QCOMPARE(QCoro::waitFor(f.session->signInWithPassword(u"  elreseller "_s, u"el123"_s)), std::nullopt);
        QCOMPARE(f.host->keys.value(elkeys::username), u"elreseller"_s);
        QCOMPARE(f.host->keys.value(elkeys::rememberUser), u"elreseller"_s);
        QCOMPARE(f.host->keys.value(elkeys::tokenOwner), u"7"_s);
        QTRY_COMPARE(f.session->state().subscribers.size(), 620);
        QCOMPARE(f.session->state().balance, std::optional<double>(12'500'000));

        f.make(sample.baseUrl() + u"earthlink/api/reseller/"_s);
        f.session->start();
        QVERIFY(!f.session->state().token.isEmpty());
        QCOMPARE(f.session->state().username, u"elreseller"_s);
        QTRY_COMPARE(f.session->state().subscribers.size(), 620);

        // Another Orvex user on this device: the token is not his.
        f.make(sample.baseUrl() + u"earthlink/api/reseller/"_s);
        f.owner = u"9"_s;
        f.session->start();
        QVERIFY(f.session->state().token.isEmpty());
        QVERIFY(!f.host->keys.contains(elkeys::token));
    }

    void nothingToRestoreAsksNothing()
    {
        Fixture f;
        f.make();
        f.session->start();
        QCoro::waitFor(f.session->ready());
        QVERIFY(f.session->state().token.isEmpty());
        QVERIFY(f.el.requests().isEmpty());
        // A login remembered without its owner serves nobody.
        f.session->rememberLogin(u"ali"_s, u"pw"_s, QString());
        QVERIFY(!f.session->readRememberedLogin());
        f.remember("ali", "pw", "");
        QVERIFY(!f.session->readRememberedLogin());
        // Another user's login is neither offered nor used.
        f.remember("ali", "pw", "9");
        QCOMPARE(f.session->rememberedUserFor(u"7"_s), std::nullopt);
        QCOMPARE(QCoro::waitFor(f.session->signInWithRemembered()), std::nullopt);
        QCOMPARE(QCoro::waitFor(f.session->autoSignIn()), std::optional<bool>(false));
        QCOMPARE(f.el.count(kToken), 0);
    }

    void aRefusedLinkStoresNothing()
    {
        Fixture f;
        f.make();
        f.el.setDefault(kToken, tokenReply("t1"));
        f.session->linkHook = [](QString, QString) -> QCoro::Task<EarthlinkLinkResult> {
            co_return EarthlinkLinkResult{false, true, u"Linked to A"_s, u"A"_s};
        };
        QCOMPARE(
            QCoro::waitFor(f.session->signInWithPassword(u"ali"_s, u"pw"_s)), std::optional<QString>(u"Linked to A"_s));
        QCOMPARE(f.session->state().boundAccount, u"A"_s);
        QCOMPARE(f.session->state().message, u"Linked to A"_s);
        QVERIFY(f.session->client()->token().isEmpty());
        QVERIFY(!f.host->keys.contains(elkeys::token));
        QVERIFY(!f.session->readRememberedLogin());
    }

    // Fifty requests meeting a 401 together share one automatic sign-in; a second one within ten
    // minutes is not tried, and the retry then waits for the throttle's end.
    void oneSharedReloginAndItsThrottle()
    {
        // Slower than the others: fifty requests queue for the pool's few connections, and the
        // connect time-out runs while they wait.
        Fixture f(10);
        f.make();
        f.remember();
        f.host->keys.insert(elkeys::token, u"old"_s);
        f.host->keys.insert(elkeys::username, u"ali"_s);
        f.host->keys.insert(elkeys::tokenOwner, u"7"_s);
        f.el.setDefault(kToken, tokenReply("new").after(1s));
        f.el.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path == kToken || r.header("Authorization") != "Bearer old")
                return std::nullopt;
            return FakeReply::raw(401, "", "text/plain");
        });
        answerLists(f.el);
        f.session->start();
        int answered = 0;
        int failed = 0;
        for (int i = 0; i < 50; ++i)
            detach(settle(f.session->client()->getJson(u"accounts/all"_s), &answered, &failed));
        QTRY_COMPARE(answered, 50);
        QCOMPARE(failed, 0);
        QTRY_VERIFY(f.session->state().lastRefresh);
        QCOMPARE(f.el.count(kToken), 1);
        QCOMPARE(f.session->client()->token(), u"new"_s);

        // Within ten minutes of that sign-in none is tried: the caller reads that it comes.
        f.session->client()->setToken(u"old"_s);
        QString error;
        QVERIFY(!QCoro::waitFor(valueOrError(f.session->client()->getJson(u"accounts/all"_s), &error)));
        QCOMPARE(error, u"The Earthlink session ended; signing in again shortly."_s);
        QCOMPARE(f.el.count(kToken), 1);
        f.session->scheduleRetry();
        QVERIFY(*f.session->retryDelay() > 500s);
    }

    void aRefusedSavedPasswordBlocksHalfAnHour()
    {
        Fixture f;
        f.make();
        f.remember();
        f.el.setDefault(kToken, FakeReply::json(JsonObject{{"error", "invalid_grant"}}, 400));
        f.session->start();
        QCoro::waitFor(f.session->ready());
        QCOMPARE(f.el.count(kToken), 1);
        QVERIFY(f.session->passwordRefusedRecently());
        f.clock.advance(11min);
        QCOMPARE(QCoro::waitFor(f.session->autoSignIn()), std::optional<bool>(false));
        QCOMPARE(f.el.count(kToken), 1);
        f.clock.advance(20min);
        QVERIFY(!f.session->passwordRefusedRecently());
    }

    void refreshKeepsListsOnANetworkFailureAndRetries()
    {
        Fixture f;
        f.make();
        answerLists(f.el);
        f.el.setDefault(kToken, tokenReply("t"));
        QCOMPARE(QCoro::waitFor(f.session->signInWithPassword(u"ali"_s, u"pw"_s)), std::nullopt);
        QTRY_COMPARE(f.session->state().subscribers.size(), 1);
        // The lists' host goes away: the old lists stay, no message, a retry in 20 s.
        f.el.stopListening();
        QCoro::waitFor(f.session->refresh());
        QCOMPARE(f.session->state().subscribers.size(), 1);
        QVERIFY(f.session->state().message.isEmpty());
        QCOMPARE(f.session->retryDelay(), std::optional<std::chrono::milliseconds>(20s));
    }

    void signOutDropsARunningRefreshAndLeavesProxyMode()
    {
        Fixture f;
        FakeBackend backend;
        f.make();
        answerLists(f.el);
        f.el.setDefault(kToken, tokenReply("t"));
        QCOMPARE(QCoro::waitFor(f.session->signInWithPassword(u"ali"_s, u"pw"_s)), std::nullopt);
        QTRY_COMPARE(f.session->state().subscribers.size(), 1);
        // A refresh still loading when the reseller signs out writes nothing into the next session.
        f.el.setDefault(kUsers,
            FakeReply::json(json(R"({"value":{"itemsList":[{"userIndex":1},{"userIndex":2}],"totalCount":2}})"))
                .after(2s));
        auto running = f.session->refresh();
        f.session->signOut();
        QVERIFY(!f.host->keys.contains(elkeys::token));
        QCoro::waitFor(std::move(running));
        QVERIFY(f.session->state().subscribers.isEmpty());
        QVERIFY(f.session->state().token.isEmpty());
        QCOMPARE(f.session->state().username, u"ali"_s);

        // A collector's proxy mode ends with his session: the next sign-in goes to EarthLink.
        backend.setDefault(u"orvex-api/earthlink/proxy.php"_s, FakeReply::json(json(R"({"value":[]})")));
        QCoro::waitFor(f.session->enterProxyMode(u"manager-el"_s, {backend.baseUrl(), [] { return u"b"_s; }}));
        QVERIFY(f.session->proxyMode());
        QCOMPARE(f.session->state().token, u"proxy"_s);
        f.session->appUserChanged();
        QVERIFY(!f.session->proxyMode());
        QVERIFY(!f.session->client()->proxyRoute());
        f.el.clearRequests();
        QCOMPARE(QCoro::waitFor(f.session->signInWithPassword(u"boss"_s, u"secret"_s)), std::nullopt);
        QCOMPARE(f.el.count(kToken), 1);
        QVERIFY(!backend.last().body.contains("secret"));
    }
};

QTEST_GUILESS_MAIN(TestElSession)
#include "tst_el_session.moc"
