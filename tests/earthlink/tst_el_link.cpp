// Linking EarthLink accounts to Orvex accounts through the sample backend on 127.0.0.1: the link's
// refusals as the session sees them, unlinking, and a collector working through the proxy in his
// manager's linked account.

#include "app/base/detach.h"
#include "app/earthlink/el_link_api.h"
#include "app/earthlink/el_loaders.h"
#include "app/earthlink/el_session.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Turns a thrown EarthlinkError into std::nullopt inside the coroutine, because QCoro::waitFor
// does not return for a task that throws. The client is taken by value, so the coroutine holds its
// own share while it is suspended.
QCoro::Task<std::optional<double>> balanceOrNone(std::shared_ptr<EarthlinkClient> client)
{
    try {
        co_return co_await fetchBalance(client);
    } catch (const EarthlinkError&) { }
    co_return std::nullopt;
}

struct Fixture
{
    // Declared ahead of the backend, so the clock is built first and destroyed last.
    ScaledClock clock{100};
    sample::SampleBackend sample{sample::SampleBackend::Options{}};

    Fixture()
    {
        // A port of 0 means no server. A constructor cannot fail a QTest check, so the run stops
        // here.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
    }
    // The token is read once and captured by value. The user must exist in the sample world, as
    // the lookup is dereferenced unchecked.
    std::shared_ptr<BackendClient> backendFor(const QString& user)
    {
        const QString token = sample.world().userByUsername(user)->token;
        return BackendClient::configure(sample.baseUrl(), [token] { return token; });
    }
    // Each call makes a separate client with no token, so a sign-in on one leaves the others
    // signed out.
    std::shared_ptr<EarthlinkClient> elClient()
    {
        auto client = EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        return client;
    }
    // Signs in on a throwaway client and keeps only the token it was given.
    QString elToken(const QString& user) { return QCoro::waitFor(elClient()->signIn(user, u"el123"_s)); }
    // The session of a manager whose sign-ins link through the backend.
    std::unique_ptr<EarthlinkSession> sessionOf(const QString& user, std::shared_ptr<test::MemoryElHost> host)
    {
        auto session = std::make_unique<EarthlinkSession>(host, elClient());
        const ElLinkApi api(backendFor(user));
        // The hook outlives this function, so it holds its own copy of the api. After the co_await
        // it reads nothing captured, which matters because captures live in the closure, not in
        // the coroutine's frame.
        session->linkHook = [api](QString account, QString token) -> QCoro::Task<EarthlinkLinkResult> {
            auto linking = api.linkAccount(account, token);
            co_return linkResultOf(co_await linking, u"en"_s);
        };
        session->ownerIdOf = [] { return u"1"_s; };
        return session;
    }
};

} // namespace

class TestElLink : public QObject
{
    Q_OBJECT

private slots:
    void linkRefusalsAndUnlink()
    {
        Fixture f;
        // The steps share one backend state, so their order counts: elbound is refused below as
        // another account's, and after the link is made the same call is refused for the manager's
        // own link instead.
        const ElLinkApi manager(f.backendFor(u"manager"_s));
        // A token the sample EarthLink API never gave: not confirmed.
        EarthlinkLinkResult r
            = linkResultOf(QCoro::waitFor(manager.linkAccount(u"elreseller"_s, u"forged"_s)), u"en"_s);
        QVERIFY(!r.ok && r.refused);
        QCOMPARE(r.message, u"Earthlink did not confirm this account. Sign in again."_s);
        // Linked to another Orvex account.
        r = linkResultOf(QCoro::waitFor(manager.linkAccount(u"elbound"_s, f.elToken(u"elbound"_s))), u"en"_s);
        QVERIFY(!r.ok && r.refused);
        QVERIFY(r.message.startsWith(u"This Earthlink account is linked to another Orvex PRO account."_s));

        // The name goes out as "ElReseller" and comes back as "elreseller", the form that later
        // refusals quote.
        const ApiResult<QString> linked
            = QCoro::waitFor(manager.linkAccount(u"ElReseller"_s, f.elToken(u"elreseller"_s)));
        QVERIFY(linked.isSuccess());
        QCOMPARE(linked.value(), u"elreseller"_s);
        // Linked already: naming the account it is linked to, in both languages.
        const ApiResult<QString> second = QCoro::waitFor(manager.linkAccount(u"elbound"_s, f.elToken(u"elbound"_s)));
        // One kept answer is worded twice, in English and then in Arabic, without asking the
        // backend again.
        r = linkResultOf(second, u"en"_s);
        QCOMPARE(r.boundAccount, u"elreseller"_s);
        QCOMPARE(r.message,
            u"Your Orvex PRO account is linked to another Earthlink account (elreseller). Unlink it first, then sign in."_s);
        QVERIFY(linkResultOf(second, u"ar"_s).message.contains(u"(elreseller)"_s));

        // A refused link through the session: signed out, nothing kept.
        auto host = std::make_shared<test::MemoryElHost>();
        auto session = f.sessionOf(u"manager"_s, host);
        const std::optional<QString> error = QCoro::waitFor(session->signInWithPassword(u"elbound"_s, u"el123"_s));
        QVERIFY(error && !error->isEmpty());
        QCOMPARE(session->state().boundAccount, u"elreseller"_s);
        QVERIFY(host->keys.isEmpty());

        QVERIFY(QCoro::waitFor(manager.unlinkAccount()).isSuccess());
        // Looks in the backend's own table, keyed by the user's id, so the unlinking is proved
        // beyond the success reply.
        QVERIFY(!f.sample.world().earthlinkPanel.links.contains(f.sample.world().userByUsername(u"manager"_s)->id));
        QCOMPARE(elUnlinkedNotice(u"elreseller"_s, u"en"_s),
            u"Unlinked elreseller. Sign in to an Earthlink account to link it to your Orvex PRO account."_s);
    }

    void aCollectorWorksThroughTheProxy()
    {
        Fixture f;
        auto collector = f.elClient();
        const QString collectorToken = f.sample.world().userByUsername(u"collector"_s)->token;
        collector->setProxyRoute(BackendRoute{f.sample.baseUrl(), [collectorToken] { return collectorToken; }});
        // The collector never signs in to EarthLink. This text only fills the token's place, and
        // the route carries his backend token.
        collector->setToken(u"proxy"_s);
        // His manager has linked no EarthLink account yet.
        QCOMPARE(QCoro::waitFor(balanceOrNone(collector)), std::nullopt);
        const ElLinkApi manager(f.backendFor(u"manager"_s));
        QVERIFY(QCoro::waitFor(manager.linkAccount(u"elreseller"_s, f.elToken(u"elreseller"_s))).isSuccess());
        QCOMPARE(QCoro::waitFor(balanceOrNone(collector)), std::optional<double>(12'500'000));
        // The count of panel tokens must not grow over a second balance, so the proxy is seen to
        // reuse what it holds instead of signing in again for each call.
        const qsizetype tokens = f.sample.world().earthlinkPanel.tokens.size();
        QCOMPARE(QCoro::waitFor(balanceOrNone(collector)), std::optional<double>(12'500'000));
        QCOMPARE(f.sample.world().earthlinkPanel.tokens.size(), tokens);
    }
};

// No widgets are used, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestElLink)
#include "tst_el_link.moc"
