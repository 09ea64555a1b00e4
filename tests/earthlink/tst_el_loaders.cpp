// The session's loaders against the sample EarthLink API on 127.0.0.1 (its loose keys, text
// numbers and pages), through the relay too; and the paging rule as a table.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_loaders.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

template <typename T> QCoro::Task<std::optional<T>> orNone(QCoro::Task<T> task, QString* error)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError& e) {
        *error = e.message;
    }
    co_return std::nullopt;
}

// QCoro's waitFor never returns when the task throws: the error is caught inside.
template <typename T> std::optional<T> wait(QCoro::Task<T> task, QString* error = nullptr)
{
    QString ignored;
    return QCoro::waitFor(orNone(std::move(task), error ? error : &ignored));
}

struct Fixture
{
    ScaledClock clock{100};
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<EarthlinkClient> client;

    explicit Fixture(const QString& base = {})
    {
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        client = EarthlinkClient::create(
            {}, {base.isEmpty() ? sample.baseUrl() + u"earthlink/api/reseller/"_s : base, nullptr});
        client->setLanguage(u"en"_s);
    }
};

} // namespace

class TestElLoaders : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheSampleAccount()
    {
        Fixture f;
        QString error;
        QVERIFY(!wait(f.client->signIn(u"elreseller"_s, u"wrong"_s), &error));
        QCOMPARE(error, u"The user name or password is incorrect."_s);
        QVERIFY(wait(f.client->signIn(u"elreseller"_s, u"el123"_s)));

        // Sent as "12,500,000": read whole, not as 0 (which would block every sale).
        QCOMPARE(wait(fetchBalance(f.client)), std::optional<double>(12'500'000));
        const auto plans = wait(fetchAccountTypes(f.client));
        QVERIFY(plans && plans->size() == sample::earthlinkSamplePlanPrices().size());
        QCOMPARE(plans->first().price, 25000.0);
        QVERIFY(plans->first().canTest);

        const auto all = wait(fetchAllSubscribers(f.client));
        QVERIFY(all);
        QCOMPARE(all->size(), 620);
        // Pascal-case rows with their numbers as text read like the camel-case ones.
        QCOMPARE(all->at(0).userIndex, 1001);
        QCOMPARE(all->at(1).userIndex, 1002);
        QCOMPARE(all->at(1).userId, u"el1002"_s);
        QVERIFY(all->at(1).expiresAt && all->at(0).expiresAt);
        QVERIFY(!all->at(1).displayName.isEmpty());
        int online = 0;
        for (const ElSubscriber& s : *all)
            online += s.online ? 1 : 0;
        const auto sessions = wait(fetchActiveSessions(f.client));
        QVERIFY(sessions);
        QCOMPARE(sessions->size(), online);
        QCOMPARE(sessions->first().userIndex, 1002);

        // A token the panel does not know ends the session.
        f.client->setToken(u"stale"_s);
        QVERIFY(!wait(fetchBalance(f.client), &error));
        QCOMPARE(error, u"Earthlink session ended, sign in again."_s);
    }

    // EarthLink blocked from here: the sign-in and the lists come through the backend's relay.
    void throughTheRelay()
    {
        Fixture f(u"http://127.0.0.1:9/api/reseller/"_s);
        const QString backendToken = f.sample.world().userByUsername(u"manager"_s)->token;
        f.client->setRelayRoute(BackendRoute{f.sample.baseUrl(), [backendToken] { return backendToken; }});
        QVERIFY(wait(f.client->signIn(u"elreseller"_s, u"el123"_s)));
        QVERIFY(f.client->relayWindowOpen());
        const auto all = wait(fetchAllSubscribers(f.client));
        QVERIFY(all);
        QCOMPARE(all->size(), 620);
    }

    void pagingRule_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("collected");
        QTest::addColumn<qint64>("total"); // -1: none given
        QTest::addColumn<int>("nextStart");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("short page ends") << 200 << qint64(1200) << qint64(1200) << 1500 << false;
        QTest::newRow("full page short of the total") << 500 << qint64(1000) << qint64(1200) << 1000 << true;
        QTest::newRow("total reached") << 500 << qint64(1000) << qint64(1000) << 1000 << false;
        // Without "totalCount" full pages keep the load going (a first page of 500 used to end it).
        QTest::newRow("no total, full page") << 500 << qint64(500) << qint64(-1) << 500 << true;
        QTest::newRow("the cap") << 500 << qint64(20000) << qint64(-1) << 20000 << false;
    }

    void pagingRule()
    {
        QFETCH(int, rows);
        QFETCH(qint64, collected);
        QFETCH(qint64, total);
        QFETCH(int, nextStart);
        QFETCH(bool, goesOn);
        QCOMPARE(elPagingGoesOn(rows, collected, total < 0 ? std::nullopt : std::optional<qint64>(total), nextStart),
            goesOn);
    }
};

QTEST_GUILESS_MAIN(TestElLoaders)
#include "tst_el_loaders.moc"
