#include "../controller/controller_fixture.h"

#include "app/base/detach.h"
#include "app/base/run_end_holds.h"
#include "app/base/texts.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/store/prefs_store.h"

#include <QScopeGuard>
#include <QSemaphore>

using namespace orvex;
using namespace orvex::test;

namespace {

SessionUser userWithRole(const QString& role)
{
    JsonObject json = userJson(u"15"_s, role).get_object();
    JsonObject permissions;
    permissions["pay_items"] = true;
    json["permissions"] = permissions;
    return SessionUser::fromJson(json);
}

const QString kDebts = u"orvex-api/debts/list.php"_s;

// Ali owes two months (one with a row user name) and a special debt; Omar one month.
JsonValue debtsWithItems(const QString& routerId)
{
    return js(QStringLiteral(
        "{'router':{'id':'%1','name':'R'},'summary':{'debtors_count':2,'total_debts_k':87.0,'total_debts_full':87000},"
        "'debts':[{'username':'ali','display_name':'Ali','total_debt_k':57.0,'total_debt_full':57000,"
        "'monthly_debt_count':2,'special_debt_count':1,'unpaid_items':["
        "{'type':'monthly','month_key':'2026-10','amount_k':25.0,'amount_full':25000,'row_username':'ali-r1'},"
        "{'type':'monthly','month_key':'2026-11','amount_k':25.0,'amount_full':25000},"
        "{'type':'special','id':'s7','amount_k':7.0,'amount_full':7000}]},"
        "{'username':'omar','display_name':'Omar','total_debt_k':30.0,'total_debt_full':30000,"
        "'monthly_debt_count':1,'unpaid_items':[{'type':'monthly','month_key':'2026-11','amount_k':30.0,"
        "'amount_full':30000}]}]}")
                  .arg(routerId)
                  .toUtf8()
                  .constData());
}

// `count` debtors of one month each, "d0" to "d<count - 1>", less the one named `without`: a reply
// of more than half a megabyte at a few thousand.
JsonValue manyDebts(int count, const QString& without = {})
{
    JsonArray debts;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = u"d"_s + QString::number(i);
        if (name == without)
            continue;
        total += 25000;
        JsonObject item{{"type", "monthly"}, {"month_key", "2026-11"}, {"amount_k", 25.0}, {"amount_full", 25000}};
        debts.emplace_back(JsonObject{{"username", jsonString(name)},
            {"display_name", jsonString(u"Debtor number "_s + QString::number(i))}, {"total_debt_k", 25.0},
            {"total_debt_full", 25000}, {"monthly_debt_count", 1}, {"unpaid_items", JsonArray{item}}});
    }
    return JsonObject{{"router", JsonObject{{"id", "7"}, {"name", "R"}}},
        {"summary", JsonObject{{"debtors_count", debts.size()}, {"total_debts_full", total}}}, {"debts", debts}};
}

QStringList usernames(const DebtsState& s)
{
    QStringList out;
    for (const Debtor& d : s.debts)
        out.append(d.username);
    return out;
}

// A started controller of a manager (or another role) on router 7 with the debts loaded.
AppController& startWithDebts(ControllerFixture& f, const QString& role = u"admin"_s)
{
    f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
    f.backend.setDefault(kDebts, FakeReply::success(debtsWithItems(u"7"_s)));
    auto& c = f.start(u"tok"_s, u"7"_s, userWithRole(role));
    await(debtsOf(c.registry()).refreshDebts(true));
    if (!QTest::qWaitFor([&] { return debtsOf(c.registry()).state().debts.size() == 2; }, 5000))
        qFatal("debts did not load");
    return c;
}

QString text(const char* key)
{
    return appText(u"en"_s, key);
}

} // namespace

// The debt operations of the controller against a real HTTP fake: what each sends, the optimistic
// change and its rollback, the outbox, the busy keys and what the user is told.
class TestDebtOperations : public QObject
{
    Q_OBJECT
private slots:
    // Each operation posts its form fields in the order listed; the queued ones (0 to 5) add the
    // outbox's "client_op_id" where the list has "id".
    void operationsSendTheirFields_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        const QStringList debtor{u"router_id=7"_s, u"username=ali"_s};
        QTest::newRow("mark month, row user")
            << 0 << u"mark_month_paid"_s
            << debtor + QStringList{u"month_key=2026-10"_s, u"row_username=ali-r1"_s, u"id"_s};
        QTest::newRow("mark month, no row")
            << 1 << u"mark_month_paid"_s << debtor + QStringList{u"month_key=2026-11"_s, u"id"_s};
        QTest::newRow("mark special") << 2 << u"mark_special_paid"_s << debtor + QStringList{u"debt_id=s7"_s, u"id"_s};
        QTest::newRow("pay remaining") << 3 << u"pay_remaining"_s
                                       << debtor + QStringList{u"id"_s, u"expected_full=57000"_s};
        QTest::newRow("partial payment") << 4 << u"apply_partial_payment"_s
                                         << debtor + QStringList{u"amount_full=12000"_s, u"id"_s};
        QTest::newRow("add special") << 5 << u"add_special"_s
                                     << debtor
                + QStringList{u"amount_full=100000000000"_s, u"note=tv"_s, u"display_name=Ali"_s,
                    u"phone_number=0770"_s, u"id"_s};
        QTest::newRow("delete special") << 6 << u"delete_special"_s << debtor + QStringList{u"debt_id=s7"_s};
        QTest::newRow("undo month") << 7 << u"undo_mark_paid"_s
                                    << debtor + QStringList{u"month_key=2026-10"_s, u"row_username=ali-r1"_s};
        QTest::newRow("undo special") << 8 << u"undo_special_paid"_s << debtor + QStringList{u"debt_id=s7"_s};
        QTest::newRow("edit special") << 9 << u"edit_special"_s
                                      << debtor + QStringList{u"debt_id=s7"_s, u"amount_full=9000"_s, u"note=n"_s};
        QTest::newRow("toggle user") << 10 << u"toggle_user"_s << debtor;
    }

    void operationsSendTheirFields()
    {
        QFETCH(int, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        ControllerFixture f;
        auto& c = startWithDebts(f);
        const QString full = u"orvex-api/debts/"_s + path + u".php"_s;
        f.backend.setDefault(full, FakeReply::success());
        const QString r = u"7"_s;
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            switch (operation) {
            case 0:
                return debtsOf(c.registry()).markMonthPaid(r, u"ali"_s, u"2026-10"_s, u"Ali"_s, u"ali-r1"_s);
            case 1:
                return debtsOf(c.registry()).markMonthPaid(r, u"ali"_s, u"2026-11"_s, u"Ali"_s);
            case 2:
                return debtsOf(c.registry()).markSpecialPaid(r, u"ali"_s, u"s7"_s, u"Ali"_s);
            case 3:
                return debtsOf(c.registry()).payRemaining(r, u"ali"_s, 57000);
            case 4:
                return debtsOf(c.registry()).applyPartialPayment(r, u"ali"_s, 12000);
            case 5:
                return debtsOf(c.registry()).addSpecialDebt(r, 100'000'000'000, u"Ali"_s, u"tv"_s, u"0770"_s, u"ali"_s);
            case 6:
                return debtsOf(c.registry()).deleteSpecialDebt(r, u"s7"_s, u"ali"_s);
            case 7:
                return debtsOf(c.registry()).undoMonthPaid(r, u"ali"_s, u"2026-10"_s, u"ali-r1"_s);
            case 8:
                return debtsOf(c.registry()).undoSpecialPaid(r, u"ali"_s, u"s7"_s);
            case 9:
                return debtsOf(c.registry()).editSpecialDebt(r, 9000, u"s7"_s, u"n"_s, u"ali"_s);
            default:
                return debtsOf(c.registry()).toggleDebtorUser(u"ali"_s);
            }
        }();
        await(std::move(task));
        QCOMPARE(f.backend.count(full), 1);
        const RecordedRequest sent = f.backend.requestsTo(full).first();
        QVERIFY(!sent.json());
        const bool queued = operation <= 5;
        if (queued) {
            // An id of its own, so that a repeat can be recognised.
            const QString id = sent.field(u"client_op_id"_s);
            QVERIFY(!id.isEmpty());
            fields.replace(fields.indexOf(u"id"_s), u"client_op_id="_s + id);
            QVERIFY(c.state().outbox.isEmpty());
        }
        QCOMPARE(sent.fields(), fields);
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());
    }

    void panelAnswersAreMultipartAndIdempotent()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setDefault(u"orvex-api/sas4/hide_refill.php"_s, FakeReply::success());
        f.backend.setDefault(u"orvex-api/sas4/transfer_answer.php"_s, FakeReply::success());
        const DebtsApi api(c.client());
        QVERIFY(await(api.hideRefillKeep(u"s4-1"_s, u"ali"_s)).isSuccess());
        QVERIFY(await(api.hideRefill(u"s4-1"_s, u"ali"_s)).isSuccess());
        QVERIFY(await(api.answerTransfer(u"s4-1"_s, u"SER9"_s, true)).isSuccess());
        QVERIFY(await(api.answerTransfer(u"s4-1"_s, u"SER9"_s, false)).isSuccess());
        const auto hides = f.backend.requestsTo(u"orvex-api/sas4/hide_refill.php"_s);
        QCOMPARE(hides.size(), 2);
        QCOMPARE(hides.at(0).field(u"action"_s), u"keep"_s);
        QVERIFY(hides.at(1).field(u"action"_s).isNull());
        QCOMPARE(hides.at(1).field(u"router_id"_s), u"s4-1"_s);
        const auto answers = f.backend.requestsTo(u"orvex-api/sas4/transfer_answer.php"_s);
        QCOMPARE(answers.at(0).field(u"answer"_s), u"move"_s);
        QCOMPARE(answers.at(1).field(u"answer"_s), u"renewal"_s);
        QCOMPARE(answers.at(1).field(u"serial"_s), u"SER9"_s);
    }

    // Paying the only item removes the debtor at once; offline, it stays removed and one
    // operation waits on disk.
    void offlinePaymentStaysRemovedAndQueued()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setDefault(u"orvex-api/debts/mark_month_paid.php"_s, FakeReply::truncate());
        auto task = debtsOf(c.registry()).markMonthPaid(u"7"_s, u"omar"_s, u"2026-11"_s, u"Omar"_s);
        QCOMPARE(usernames(debtsOf(c.registry()).state()), QStringList{u"ali"_s}); // before any reply
        QCOMPARE(debtsOf(c.registry()).state().summary.totalDebtsFull, 57000);
        QVERIFY(debtsOf(c.registry()).isBusy(u"month:omar:2026-11:"_s));
        await(std::move(task));
        QCOMPARE(usernames(debtsOf(c.registry()).state()), QStringList{u"ali"_s});
        QCOMPARE(f.store->readOutbox().size(), 1);
        QCOMPARE(f.store->readOutbox().first().attempts, 0);
        QCOMPARE(f.store->readOutbox().first().kind, u"markMonthPaid"_s);
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());
        QCOMPARE(f.postedNotices().last().text, std::make_optional(text("op_queued_pending_sync")));
        // Nothing is done yet: told as information, never as a success.
        QCOMPARE(f.postedNotices().last().kind, NoticeKind::info);
    }

    // A full disk: an offline payment the disk could not take is not kept. The user is told so as
    // an error, never that it will be sent, the list comes back as it was and nothing waits.
    void offlinePaymentTheDiskRefusedIsNotKept_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("month, changed at once") << 0;
        QTest::newRow("part payment, changed on the answer") << 1;
    }

    void offlinePaymentTheDiskRefusedIsNotKept()
    {
        QFETCH(int, operation);
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setFallback(FakeReply::truncate());
        f.backend.setDefault(kDebts, FakeReply::truncate()); // no reload puts the list back
        const auto prefs = f.store->prefs();
        prefs->setFailWritesForTests(true);
        auto task = operation == 0 ? debtsOf(c.registry()).markMonthPaid(u"7"_s, u"omar"_s, u"2026-11"_s, u"Omar"_s)
                                   : debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 12000);
        await(std::move(task));
        QCOMPARE(usernames(debtsOf(c.registry()).state()), (QStringList{u"ali"_s, u"omar"_s}));
        QCOMPARE(debtsOf(c.registry()).state().summary.totalDebtsFull, 87000);
        QVERIFY(c.state().outbox.isEmpty());
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());
        const QList<Notice> told = f.postedNotices();
        const auto said = [&](const char* key) {
            return std::any_of(told.cbegin(), told.cend(), [&](const Notice& n) { return n.text == text(key); });
        };
        QVERIFY(!said("op_queued_pending_sync"));
        const auto error = std::find_if(
            told.cbegin(), told.cend(), [](const Notice& n) { return n.text == text("op_not_saved_offline"); });
        QVERIFY(error != told.cend());
        QCOMPARE(error->kind, NoticeKind::error);
        QVERIFY(error->shown());
        // What reaches the disk once it takes writes again holds no operation either.
        prefs->setFailWritesForTests(false);
        QVERIFY(prefs->flush());
        QVERIFY(f.store->readOutbox().isEmpty());
    }

    // A payment the disk refused lives only in memory: the end of the run (the window closed,
    // SIGTERM) waits until the backend has answered it, and for no longer than it is told to. One
    // the disk kept holds nothing up: a restart sends it.
    void theRunEndWaitsForAPaymentOnlyMemoryHolds()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        const QString path = u"orvex-api/debts/apply_partial_payment.php"_s;
        f.backend.setDefault(path, FakeReply::success().after(std::chrono::seconds(2)));
        const auto prefs = f.store->prefs();
        prefs->setFailWritesForTests(true);
        auto refused = debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 12000);
        QTRY_COMPARE(runEndHolds(), 1);
        QVERIFY(waitForRunEndHolds(std::chrono::seconds(30)));
        QCOMPARE(f.backend.count(path), 1);
        await(std::move(refused));

        prefs->setFailWritesForTests(false);
        auto kept = debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 1000);
        QTRY_COMPARE(f.backend.count(path), 2);
        QCOMPARE(runEndHolds(), 0);
        await(std::move(kept));

        RunEndHold stuck;
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!waitForRunEndHolds(std::chrono::milliseconds(50)));
        QVERIFY(waited.elapsed() >= 50);
    }

    // The optimistic change and its rollback are kept in the account's own cache entry, which every
    // read takes: after a restart the debtor paid offline is still paid. Another account of the
    // device reads nothing of it.
    void offlinePaymentIsKeptInTheAccountsCache()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        QTRY_VERIFY(readDebtsCache(*f.store->prefs(), u"7"_s, c.currentUserId()));
        f.backend.setDefault(u"orvex-api/debts/mark_month_paid.php"_s, FakeReply::truncate());
        await(debtsOf(c.registry()).markMonthPaid(u"7"_s, u"omar"_s, u"2026-11"_s, u"Omar"_s));
        // Written by the cache worker, after the entry the load wrote.
        std::optional<DebtsSnapshot> cached;
        QTRY_VERIFY(
            (cached = readDebtsCache(*f.store->prefs(), u"7"_s, c.currentUserId())) && cached->debts.size() == 1);
        QStringList names;
        for (const Debtor& d : cached->debts)
            names.append(d.username);
        QCOMPARE(names, QStringList{u"ali"_s});
        QCOMPARE(cached->summary.totalDebtsFull, 57000);
        QVERIFY(!readDebtsCache(*f.store->prefs(), u"7"_s, u"16"_s));
    }

    // A reload that brings back the list the cache was last given leaves the cache as it is; one
    // with other totals over the same debtors writes them.
    void reloadOfTheWrittenListWritesOnlyWhatChanged()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        LocalStore::finishBackgroundWrites();
        QVERIFY(readDebtsCache(*f.store->prefs(), u"7"_s, c.currentUserId()));
        const QString key(storekeys::debtsCache);
        f.store->prefs()->setBytes(key, "{}"); // written by nobody else: a rewrite replaces it
        await(debtsOf(c.registry()).refreshDebts(false));
        LocalStore::finishBackgroundWrites();
        QCOMPARE(f.store->prefs()->bytes(key), std::make_optional(QByteArray("{}")));

        JsonValue retotalled = debtsWithItems(u"7"_s);
        retotalled.as_object()["summary"].as_object()["total_debts_full"] = 88000;
        f.backend.setDefault(kDebts, FakeReply::success(retotalled));
        await(debtsOf(c.registry()).refreshDebts(false));
        QCOMPARE(debtsOf(c.registry()).state().summary.totalDebtsFull, 88000);
        LocalStore::finishBackgroundWrites();
        const std::optional<DebtsSnapshot> cached = readDebtsCache(*f.store->prefs(), u"7"_s, c.currentUserId());
        QVERIFY(cached);
        QCOMPARE(cached->summary.totalDebtsFull, 88000);
        QCOMPARE(cached->debts.size(), 2);
    }

    // A payment over thousands of debtors makes its change, reads the reload and merges it while
    // every thread of Qt's global pool is held: the UI thread waits there for the pieces of a large
    // fill, which must never queue behind a parse or a merge of the list.
    void paymentOverThousandsLeavesTheGlobalPoolAlone()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(manyDebts(3000)));
        auto& c = f.start(u"tok"_s, u"7"_s, userWithRole(u"admin"_s));
        await(debtsOf(c.registry()).refreshDebts(true));
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 3000);
        LocalStore::finishBackgroundWrites();

        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QSemaphore started;
        QSemaphore held;
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                started.release();
                held.acquire();
            });
        const auto release = qScopeGuard([&] {
            held.release(threads);
            pool->waitForDone();
        });
        QVERIFY(started.tryAcquire(threads, 10000));
        f.backend.setDefault(u"orvex-api/debts/pay_remaining.php"_s, FakeReply::success());
        f.backend.setDefault(kDebts, FakeReply::success(manyDebts(3000, u"d1500"_s)));
        const int loads = f.backend.count(kDebts);
        bool done = false;
        detach([](QCoro::Task<> paying, bool* d) -> QCoro::Task<> {
            co_await std::move(paying);
            *d = true;
        }(debtsOf(c.registry()).payRemaining(u"7"_s, u"d1500"_s, 25000), &done));
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(f.backend.count(kDebts), loads + 1);
        const DebtsState& s = debtsOf(c.registry()).state();
        QCOMPARE(s.debts.size(), 2999);
        QVERIFY(!usernames(s).contains(u"d1500"_s));
        QCOMPARE(s.summary.totalDebtsFull, 2999 * 25000);
        QVERIFY(s.busyKeys.isEmpty());
    }

    // A refusal puts the debtor back with the old totals, drops the entry and says why, where the
    // user sees it.
    void refusalRollsBackAndShowsTheError()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setDefault(u"orvex-api/debts/pay_remaining.php"_s, FakeReply::failure(u"Amount changed"_s, 422));
        const int loads = f.backend.count(kDebts);
        auto task = debtsOf(c.registry()).payRemaining(u"7"_s, u"ali"_s, 57000);
        QCOMPARE(usernames(debtsOf(c.registry()).state()), QStringList{u"omar"_s});
        await(std::move(task));
        QCOMPARE(usernames(debtsOf(c.registry()).state()), (QStringList{u"ali"_s, u"omar"_s}));
        QCOMPARE(debtsOf(c.registry()).state().summary.totalDebtsFull, 87000);
        QVERIFY(c.state().outbox.isEmpty());
        QVERIFY(f.store->readOutbox().isEmpty());
        const Notice last = f.postedNotices().last();
        QCOMPARE(last.text, std::make_optional(u"Amount changed"_s));
        QCOMPARE(last.kind, NoticeKind::error);
        QVERIFY(last.shown());
        QCOMPARE(f.backend.count(kDebts), loads + 1);
    }

    // Money operations without an optimistic change used to fail quietly, as if they had worked.
    void requestFailuresReachTheScreen_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("partial payment") << 0;
        QTest::newRow("add special") << 1;
        QTest::newRow("edit special") << 2;
        QTest::newRow("undo") << 3;
        QTest::newRow("toggle") << 4;
    }

    void requestFailuresReachTheScreen()
    {
        QFETCH(int, operation);
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setFallback(FakeReply::failure(u"Refused"_s, 422));
        const int loads = f.backend.count(kDebts);
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            switch (operation) {
            case 0:
                return debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 5000);
            case 1:
                return debtsOf(c.registry()).addSpecialDebt(u"7"_s, 5000, u"Ali"_s, {}, {}, u"ali"_s);
            case 2:
                return debtsOf(c.registry()).editSpecialDebt(u"7"_s, 5000, u"s7"_s, {}, u"ali"_s);
            case 3:
                return debtsOf(c.registry()).undoSpecialPaid(u"7"_s, u"ali"_s, u"s7"_s);
            default:
                return debtsOf(c.registry()).toggleDebtorUser(u"ali"_s);
            }
        }();
        await(std::move(task));
        const Notice last = f.postedNotices().last();
        QCOMPARE(last.text, std::make_optional(u"Refused"_s));
        QCOMPARE(last.kind, NoticeKind::error);
        QVERIFY(last.shown());
        QVERIFY(c.state().outbox.isEmpty());
        QCOMPARE(f.backend.count(kDebts), loads);
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 2);
    }

    void busyKeyHoldsOffASecondTap()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        const QString path = u"orvex-api/debts/mark_month_paid.php"_s;
        f.backend.setDefault(path, FakeReply::success().after(std::chrono::milliseconds(300)));
        auto first = debtsOf(c.registry()).markMonthPaid(u"7"_s, u"ali"_s, u"2026-10"_s, u"Ali"_s, u"ali-r1"_s);
        auto again = debtsOf(c.registry()).markMonthPaid(u"7"_s, u"ali"_s, u"2026-10"_s, u"Ali"_s, u"ali-r1"_s);
        auto other = debtsOf(c.registry()).markMonthPaid(u"7"_s, u"ali"_s, u"2026-11"_s, u"Ali"_s);
        QCOMPARE(debtsOf(c.registry()).state().busyKeys.size(), 2);
        await(std::move(first));
        await(std::move(again));
        await(std::move(other));
        QCOMPARE(f.backend.count(path), 2);
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());
    }

    void collectorSeesNoOptimisticChangeAndGetsColSent()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f, u"collector"_s);
        f.backend.setDefault(u"orvex-api/debts/mark_month_paid.php"_s, FakeReply::success());
        auto task = debtsOf(c.registry()).markMonthPaid(u"7"_s, u"omar"_s, u"2026-11"_s, u"Omar"_s);
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 2);
        await(std::move(task));
        QCOMPARE(f.postedNotices().last().text, std::make_optional(text("col_sent")));
    }

    // An operation confirmed for one router goes to that router even when the user has moved on;
    // the list now on screen is left alone.
    void operationKeepsTheRouterItWasConfirmedFor()
    {
        ControllerFixture f;
        auto& c = startWithDebts(f);
        f.backend.setDefault(u"orvex-api/debts/pay_remaining.php"_s, FakeReply::failure(u"No"_s, 422));
        const int loads = f.backend.count(kDebts);
        await(debtsOf(c.registry()).payRemaining(u"3"_s, u"ali"_s, 57000));
        const RecordedRequest sent = f.backend.requestsTo(u"orvex-api/debts/pay_remaining.php"_s).first();
        QCOMPARE(sent.field(u"router_id"_s), u"3"_s);
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 2);
        QCOMPARE(f.backend.count(kDebts), loads);
    }

    // WhatsApp receipts of the payments that succeed: the cleared receipt when the debt is paid
    // off (sent by the application), the part-payment receipt sent with the payment and the text
    // that follows the backend's answer about it.
    void receiptsFollowSuccessfulPayments_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("sendOnClear");
        QTest::addColumn<QString>("clearedTo"); // phone of the cleared receipt, "" none
        QTest::addColumn<QString>("sentWithPayment"); // wa_phone of a part payment, "" none
        QTest::addColumn<QString>("said"); // the last notice, "" not checked
        QTest::newRow("omar's last month") << 0 << u"admin"_s << true << u"0771"_s << QString() << QString();
        QTest::newRow("last month, receipts off") << 0 << u"admin"_s << false << QString() << QString() << QString();
        QTest::newRow("one of ali's three items") << 1 << u"admin"_s << true << QString() << QString() << QString();
        QTest::newRow("pay all") << 2 << u"admin"_s << true << u"0770 111"_s << QString()
                                 << text("payment_recorded_success");
        QTest::newRow("collector pays all")
            << 2 << u"collector"_s << true << QString() << QString() << text("col_sent");
        QTest::newRow("part payment") << 3 << u"admin"_s << true << QString() << u"0770 111"_s
                                      << text("partial_receipt_sent");
        QTest::newRow("part payment that clears")
            << 4 << u"admin"_s << true << u"0770 111"_s << QString() << text("partial_payment_recorded");
    }
    void receiptsFollowSuccessfulPayments()
    {
        QFETCH(int, operation);
        QFETCH(QString, role);
        QFETCH(bool, sendOnClear);
        QFETCH(QString, clearedTo);
        QFETCH(QString, sentWithPayment);
        QFETCH(QString, said);
        ControllerFixture f;
        JsonObject debts = debtsWithItems(u"7"_s).get_object();
        debts["debts"].get_array()[0].get_object()["phone_number"] = "0770 111";
        debts["debts"].get_array()[1].get_object()["phone_number"] = "0771";
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debts));
        JsonObject wa;
        wa["send_on_clear"] = sendOnClear;
        wa["send_on_partial"] = true;
        f.backend.setDefault(u"orvex-api/whatsapp/get_settings.php"_s, FakeReply::success(wa));
        const QString send = u"orvex-api/whatsapp/send_message.php"_s;
        f.backend.setDefault(send, FakeReply::success(js("{'later':false}")));
        f.backend.setFallback(FakeReply::success(js("{'wa':'queued'}")));
        auto& c = f.start(u"tok"_s, u"7"_s, userWithRole(role));
        await(debtsOf(c.registry()).refreshDebts(true));
        await(whatsAppTemplatesOf(c).load());
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 2);

        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            switch (operation) {
            case 0:
                return debtsOf(c.registry()).markMonthPaid(u"7"_s, u"omar"_s, u"2026-11"_s, u"Omar"_s);
            case 1:
                return debtsOf(c.registry()).markSpecialPaid(u"7"_s, u"ali"_s, u"s7"_s, u"Ali"_s);
            case 2:
                return debtsOf(c.registry()).payRemaining(u"7"_s, u"ali"_s, 57000);
            case 3:
                return debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 12000);
            default:
                return debtsOf(c.registry()).applyPartialPayment(u"7"_s, u"ali"_s, 57000);
            }
        }();
        await(std::move(task));
        if (!said.isEmpty())
            QCOMPARE(f.postedNotices().last().text, std::make_optional(said));
        if (clearedTo.isEmpty()) {
            QVERIFY(!QTest::qWaitFor([&] { return f.backend.count(send) > 0; }, 300));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return f.backend.count(send) == 1; }));
            QCOMPARE(f.backend.requestsTo(send).first().field(u"phone"_s), clearedTo);
        }
        if (operation >= 3) {
            const RecordedRequest paid = f.backend.requestsTo(u"orvex-api/debts/apply_partial_payment.php"_s).first();
            const bool withReceipt = !sentWithPayment.isEmpty();
            QCOMPARE(!paid.field(u"wa_phone"_s).isNull(), withReceipt);
            if (withReceipt) {
                QCOMPARE(paid.field(u"wa_phone"_s), sentWithPayment);
                QVERIFY(paid.field(u"wa_message"_s).contains(u"12,000"_s));
            }
        }
    }
};

QTEST_MAIN(TestDebtOperations)
#include "tst_debt_operations.moc"
