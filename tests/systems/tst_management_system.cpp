/*
 * Checks how a user's system choice and the account's systems record are loaded, kept and
 * forgotten, using a real store file and no widgets. The choice tests seed or read the store's
 * keys directly and drive the notifier through followUserId, choose and setDefault. The record
 * tests put a gate in place of the network, so a test decides when a reply arrives and can change
 * the user or destroy the notifier first. One test goes through the real client to a fake backend
 * instead. Keys end in the user's id, which is what keeps users apart.
 */
#include "app/net/backend_client.h"
#include "app/net/request_runner.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_vault.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;

namespace {

// Holds a fetch open until the test answers it, so replies can arrive after a user change.
class FetchGate final : public QObject
{
    Q_OBJECT
public:
    // Counts the fetches asked for, answered or not.
    int calls = 0;
    // Resumes every fetch waiting at this moment with the same status. The signal is not
    // remembered, so an answer given before a fetch waits is lost.
    void answer(std::optional<AccountSystemsStatus> status) { emit answered(status); }
signals:
    void answered(std::optional<orvex::AccountSystemsStatus> status);
};

// The count goes up before the wait begins, and QCoro starts a task when it is called, so `calls`
// is right as soon as followUserId or refresh returns.
QCoro::Task<std::optional<AccountSystemsStatus>> waitForAnswer(FetchGate* gate)
{
    ++gate->calls;
    co_return co_await qCoro(gate, &FetchGate::answered);
}

// The fetch the session makes: GET "orvex-api/systems/status.php" through the runner.
QCoro::Task<std::optional<AccountSystemsStatus>> fetchFrom(std::shared_ptr<BackendClient> client)
{
    // The request is wrapped in a callable because the runner may send it again. The client is
    // captured by value and so lives as long as the call does.
    RequestCall call = [client] { return client->send(ApiRequest::get(u"orvex-api/systems/status.php"_s)); };
    const ApiResult<AccountSystemsStatus> result
        = co_await runRequest<AccountSystemsStatus>(call, &AccountSystemsStatus::fromJson);
    // A refusal, a network error and an unreadable body all become nullopt, which the notifier
    // takes as "keep what is known".
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return result.value();
}

// A record with one entry. The account text is fixed, so two records differ only by system and
// access flag, and comparing whole records tells them apart.
AccountSystemsStatus statusWith(ManagementSystem system, bool collectorAccess = false)
{
    AccountSystemsStatus s;
    s.systems.insert(system, SystemMembership{u"acc"_s, collectorAccess, {}});
    return s;
}

} // namespace

// The per-user system choice and the account systems record on a real SQLite store.
class TestManagementSystem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MemoryVault m_vault;
    int m_run = 0;

    // Opens the store of a given name; the same name gives the same file, which is how a test
    // plays a second run of the program. A null store stops the whole run, because the callers use
    // the result unchecked.
    std::shared_ptr<LocalStore> openStore(const QString& name)
    {
        auto store = QCoro::waitFor(LocalStore::open(m_dir.filePath(name + u"/prefs.sqlite"_s), &m_vault));
        if (!store)
            qFatal("store did not open");
        return store;
    }
    // A name not used before, so the store starts empty.
    std::shared_ptr<LocalStore> freshStore() { return openStore(QString::number(++m_run)); }

    // The notifier is declared last because it is built on the other two; it is also destroyed
    // first, while they still exist.
    struct Choice
    {
        DefaultSystemNotifier defaultSystem;
        SystemChoiceLoadedNotifier loaded;
        ManagementSystemNotifier notifier;
        explicit Choice(std::shared_ptr<LocalStore> store) : notifier(std::move(store), defaultSystem, loaded) { }
    };

private slots:
    // The clean-up of old keys belongs to the first load and happens even when nobody is signed
    // in. Keys it does not know are left as they are.
    void firstStartWithoutUserRemovesLegacyKeysOnce()
    {
        auto store = freshStore();
        store->setText(u"management_system_last_v2"_s, u"earthlink"_s);
        store->setText(u"management_system_v1"_s, u"orvex"_s);
        store->setText(u"unrelated"_s, u"x"_s);

        Choice c(store);
        QVERIFY(c.notifier.firstLoad());
        c.notifier.followUserId(QString());
        QVERIFY(!c.notifier.firstLoad());
        QVERIFY(c.loaded.state());
        QCOMPARE(c.notifier.state(), std::nullopt);
        QCOMPARE(store->text(u"management_system_last_v2"_s), std::nullopt);
        QCOMPARE(store->text(u"management_system_v1"_s), std::nullopt);
        QCOMPARE(store->text(u"unrelated"_s), std::optional<QString>(u"x"_s));

        // Later loads leave such keys alone.
        store->setText(u"management_system_default_v2"_s, u"sas4"_s);
        // This is the second load, so the old key written just above survives it.
        c.notifier.followUserId(u"7"_s);
        QCOMPARE(store->text(u"management_system_default_v2"_s), std::optional<QString>(u"sas4"_s));
    }

    // The numbers are the enum's values: 0 for orvex, 1 for earthlink and 2 for sas4. A stored
    // default decides the current system, then the last choice, then nothing.
    void storedChoiceDecidesCurrentSystem_data()
    {
        QTest::addColumn<QString>("storedDefault"); // null: not stored
        QTest::addColumn<QString>("storedLast");
        QTest::addColumn<int>("current"); // -1: none
        QTest::addColumn<int>("defaultSystem");
        QTest::newRow("default wins over last") << u"sas4"_s << u"earthlink"_s << 2 << 2;
        QTest::newRow("only last") << QString() << u"earthlink"_s << 1 << -1;
        QTest::newRow("neither") << QString() << QString() << -1 << -1;
        QTest::newRow("unknown name reads as none") << u"own"_s << u""_s << -1 << -1;
        // Names are matched by exact case, so "ORVEX" is no default and the valid last choice
        // decides: current 0, default -1.
        QTest::newRow("unknown default, valid last") << u"ORVEX"_s << u"orvex"_s << 0 << -1;
    }
    void storedChoiceDecidesCurrentSystem()
    {
        QFETCH(QString, storedDefault);
        QFETCH(QString, storedLast);
        QFETCH(int, current);
        QFETCH(int, defaultSystem);
        auto store = freshStore();
        // A null column leaves the key absent altogether, which is a different case from a key
        // holding unusable text.
        if (!storedDefault.isNull())
            store->setText(u"management_system_default_v3_u1"_s, storedDefault);
        if (!storedLast.isNull())
            store->setText(u"management_system_last_v3_u1"_s, storedLast);

        Choice c(store);
        c.notifier.followUserId(u"u1"_s);
        QVERIFY(c.loaded.state());
        QCOMPARE(c.notifier.state() ? int(*c.notifier.state()) : -1, current);
        QCOMPARE(c.defaultSystem.state() ? int(*c.defaultSystem.state()) : -1, defaultSystem);
    }

    // User a chooses earthlink but sets sas4 as default, and user b chooses orvex. In the second
    // run a starts in sas4, because the default goes before the last choice.
    void choicesPersistPerUserAcrossRuns()
    {
        const QString name = u"persist"_s;
        {
            // Each block ends its notifier and its hold on the store, so the next one reads what
            // was really saved.
            Choice c(openStore(name));
            c.notifier.followUserId(u"a"_s);
            QCoro::waitFor(c.notifier.choose(ManagementSystem::earthlink));
            QCoro::waitFor(c.notifier.setDefault(ManagementSystem::sas4));
            // The default does not change the current system.
            QCOMPARE(c.notifier.state(), std::optional(ManagementSystem::earthlink));
            c.notifier.followUserId(u"b"_s);
            QCoro::waitFor(c.notifier.choose(ManagementSystem::orvex));
        }
        {
            Choice c(openStore(name));
            c.notifier.followUserId(u"a"_s);
            QCOMPARE(c.notifier.state(), std::optional(ManagementSystem::sas4));
            QCOMPARE(c.defaultSystem.state(), std::optional(ManagementSystem::sas4));

            // Clearing the default removes the key and keeps the current system.
            QCoro::waitFor(c.notifier.setDefault(std::nullopt));
            QCOMPARE(c.notifier.state(), std::optional(ManagementSystem::sas4));
            QCOMPARE(c.defaultSystem.state(), std::nullopt);
        }
        auto store = openStore(name);
        QCOMPARE(store->text(u"management_system_default_v3_a"_s), std::nullopt);
        // Still earthlink: starting in the default system does not rewrite the last choice, and
        // neither does clearing the default.
        QCOMPARE(store->text(u"management_system_last_v3_a"_s), std::optional<QString>(u"earthlink"_s));
        QCOMPARE(store->text(u"management_system_last_v3_b"_s), std::optional<QString>(u"orvex"_s));
    }

    void userChangeHidesShellsUntilLoaded()
    {
        auto store = freshStore();
        store->setText(u"management_system_last_v3_b"_s, u"sas4"_s);
        Choice c(store);
        c.notifier.followUserId(u"a"_s);
        QCoro::waitFor(c.notifier.choose(ManagementSystem::earthlink));

        // Recording starts once user a has settled, so the lists hold only what the change to b
        // causes.
        QList<std::optional<ManagementSystem>> states;
        QList<bool> loaded;
        connect(&c.notifier, &ManagementSystemNotifier::changed, this,
            [&](auto, std::optional<ManagementSystem> next) { states.append(next); });
        connect(&c.loaded, &SystemChoiceLoadedNotifier::changed, this, [&](bool, bool next) { loaded.append(next); });
        c.notifier.followUserId(u"b"_s);
        c.notifier.followUserId(u"b"_s); // the same id again does nothing
        // The current system goes to none before b's stored one appears, and loaded drops to false
        // and returns in step, so a's system is never shown as b's. The lists are full without
        // running the event loop: the load ends within followUserId.
        QCOMPARE(states, (QList<std::optional<ManagementSystem>>{std::nullopt, ManagementSystem::sas4}));
        QCOMPARE(loaded, (QList<bool>{false, true}));

        // Signing out: nothing current, no default, loaded.
        c.notifier.followUserId(QString());
        QCOMPARE(c.notifier.state(), std::nullopt);
        QCOMPARE(c.defaultSystem.state(), std::nullopt);
        QVERIFY(c.loaded.state());
    }

    // The choice still works for the running session, but without an id there is no user to keep
    // it for, so no key with an empty ending may appear.
    void signedOutChoiceStoresNothing()
    {
        auto store = freshStore();
        Choice c(store);
        c.notifier.followUserId(QString());
        QCoro::waitFor(c.notifier.choose(ManagementSystem::sas4));
        QCoro::waitFor(c.notifier.setDefault(ManagementSystem::sas4));
        QCOMPARE(c.notifier.state(), std::optional(ManagementSystem::sas4));
        QCOMPARE(store->text(u"management_system_last_v3_"_s), std::nullopt);
        QCOMPARE(store->text(u"management_system_default_v3_"_s), std::nullopt);
        c.notifier.resetToNull();
        QCOMPARE(c.notifier.state(), std::nullopt);
    }

    void accountSystemsCacheThenFetch()
    {
        auto store = freshStore();
        // The cache is written in the same JSON form that the notifier reads and writes.
        store->setText(u"account_systems_v1_u1"_s, writeJsonText(statusWith(ManagementSystem::orvex).toJson()));
        FetchGate gate;
        AccountSystemsNotifier n(store, [&gate] { return waitForAnswer(&gate); });
        n.followUserId(u"u1"_s);
        // The cached record shows while the fetch is out.
        QCOMPARE(n.state(), std::optional(statusWith(ManagementSystem::orvex)));
        // Showing the cached record does not replace the fetch; one has already been asked for.
        QCOMPARE(gate.calls, 1);

        gate.answer(statusWith(ManagementSystem::earthlink, true));
        QTRY_COMPARE(n.state(), std::optional(statusWith(ManagementSystem::earthlink, true)));
        // The cache is compared as a parsed record, not as text, so the order of JSON keys does
        // not matter.
        const auto cached = parseJson(store->text(u"account_systems_v1_u1"_s).value_or(QString()).toUtf8());
        QVERIFY(cached && cached->is_object());
        QCOMPARE(AccountSystemsStatus::fromJson(cached->get_object()), statusWith(ManagementSystem::earthlink, true));

        // A failed refresh keeps the record.
        n.refresh();
        QCOMPARE(gate.calls, 2);
        gate.answer(std::nullopt);
        // Nothing visible changes after a failed fetch, so there is no state to wait for. Running
        // the pending events lets the reply be handled before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(n.state(), std::optional(statusWith(ManagementSystem::earthlink, true)));
    }

    // Text that is no JSON, or JSON that is no object, must read as "no record yet" and must not
    // stop the fetch that will replace it.
    void damagedCacheIsSkippedAndFetchStillRuns_data()
    {
        QTest::addColumn<QString>("cached");
        QTest::newRow("not json") << u"{systems"_s;
        QTest::newRow("not an object") << u"[1,2]"_s;
        QTest::newRow("empty text") << u""_s;
    }
    void damagedCacheIsSkippedAndFetchStillRuns()
    {
        QFETCH(QString, cached);
        auto store = freshStore();
        store->setText(u"account_systems_v1_u1"_s, cached);
        FetchGate gate;
        AccountSystemsNotifier n(store, [&gate] { return waitForAnswer(&gate); });
        n.followUserId(u"u1"_s);
        // Checked before the gate is answered, so the state can come only from the cache.
        QCOMPARE(n.state(), std::nullopt);
        QCOMPARE(gate.calls, 1);
        gate.answer(statusWith(ManagementSystem::sas4));
        QTRY_COMPARE(n.state(), std::optional(statusWith(ManagementSystem::sas4)));
    }

    void replyForPreviousUserIsDropped()
    {
        auto store = freshStore();
        FetchGate gate;
        AccountSystemsNotifier n(store, [&gate] { return waitForAnswer(&gate); });
        // No answer comes between the two calls, so both fetches wait on the gate when it opens.
        n.followUserId(u"a"_s);
        n.followUserId(u"b"_s);
        QCOMPARE(gate.calls, 2);
        // One answer releases both waits: A's is dropped, B's is kept, and only B's is cached.
        gate.answer(statusWith(ManagementSystem::earthlink));
        QCOMPARE(n.userId(), u"b"_s);
        QTRY_COMPARE(n.state(), std::optional(statusWith(ManagementSystem::earthlink)));
        // Waiting for b's record above means that the replies were handled by now, and a's key
        // must still be missing.
        QCOMPARE(store->text(u"account_systems_v1_a"_s), std::nullopt);
        QVERIFY(store->text(u"account_systems_v1_b"_s));

        // Signing out forgets the record and fetches nothing.
        n.followUserId(QString());
        QCOMPARE(n.state(), std::nullopt);
        QCOMPARE(gate.calls, 2);
    }

    // The whole path for one record: the request's method, path and token header, the reply's
    // JSON, the parsed fields and the cached copy.
    void statusOverTheBackend()
    {
        // At 10x the client's 15 s connect time-out stays above a loaded machine's first
        // connection; faster, a slow first answer was asked again and counted twice.
        ScaledClock clock(10.0);
        FakeBackend backend;
        auto client = BackendClient::configure(backend.baseUrl(), [] { return u"tok"_s; });
        auto store = freshStore();
        const QString path = u"orvex-api/systems/status.php"_s;
        JsonObject systems;
        JsonObject earthlink;
        earthlink["account"] = "el-77";
        earthlink["collector_access"] = true;
        systems["earthlink"] = earthlink;
        systems["sas4"] = JsonObject{{"panel_url", "https://panel.example/"}};
        backend.enqueue(path, FakeReply::success(JsonObject{{"systems", systems}}));

        AccountSystemsNotifier n(store, [client] { return fetchFrom(client); });
        n.followUserId(u"u9"_s);
        QTRY_VERIFY(n.state().has_value());
        const RecordedRequest request = backend.last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, path);
        QVERIFY(request.query.isEmpty());
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        // A collector may use a system only where its entry grants access: earthlink has
        // collector_access true, and orvex has no entry at all.
        QVERIFY(collectorMayUse(n.state(), ManagementSystem::earthlink));
        QVERIFY(!collectorMayUse(n.state(), ManagementSystem::orvex));
        QCOMPARE(systemRecordFor(*n.state(), ManagementSystem::earthlink).account, u"el-77"_s);
        QCOMPARE(systemRecordFor(*n.state(), ManagementSystem::sas4).panelUrl, u"https://panel.example/"_s);
        QVERIFY(store->text(u"account_systems_v1_u9"_s));

        // A refused or broken reply keeps what is known.
        const auto known = n.state();
        backend.enqueue(path, FakeReply::failure(u"No"_s));
        QCoro::waitFor(n.refresh());
        QCOMPARE(n.state(), known);
        // Status 200 does not make a good reply: an HTML body cannot be read as the record and
        // counts as a failure.
        backend.enqueue(path, FakeReply::html(200, "<html>maintenance</html>"));
        QCoro::waitFor(n.refresh());
        QCOMPARE(n.state(), known);
        // One first fetch and two refreshes make three, so neither bad reply was sent for again.
        QCOMPARE(backend.count(path), 3);
    }

    void notifierGoneBeforeReply()
    {
        auto store = freshStore();
        FetchGate gate;
        auto n = std::make_unique<AccountSystemsNotifier>(store, [&gate] { return waitForAnswer(&gate); });
        n->followUserId(u"a"_s);
        // The fetch is still suspended in the gate here; its reply arrives after its notifier has
        // been destroyed.
        n.reset();
        gate.answer(statusWith(ManagementSystem::orvex)); // must not touch the dead notifier
        QCoreApplication::processEvents();
        // A reply without its notifier must leave no cached record either.
        QCOMPARE(store->text(u"account_systems_v1_a"_s), std::nullopt);
    }
};

// Nothing here draws, so an event loop without a GUI is enough.
QTEST_GUILESS_MAIN(TestManagementSystem)
#include "tst_management_system.moc"
