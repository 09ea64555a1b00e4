/*
 * Checks what the app keeps between runs: settings, accounts, the outbox and the caches. The tests
 * write through the store's calls or plant raw text under a key, then read it back through the
 * typed readers, from the same store or after a reopen. Values reach the file later than memory,
 * so a test that cares about the file first waits for settle() or flush() and lets go of its
 * handles, since a file still open is shared. Background merges are tasks that a test starts and
 * awaits with QCoro::waitFor, in some cases writing on its own thread in between.
 */
#include "app/admin/announcement_feed.h"
#include "app/base/json_read.h"
#include "app/debts/debts_cache.h"
#include "app/maps/located_subscribers.h"
#include "app/session/local_store.h"
#include "app/store/background_priority.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "tests/support/memory_vault.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace orvex;
using namespace orvex::test;

namespace {
// The subscriber views as their area saves and reads them, through the store's merge worker.
QCoro::Task<> saveViews(LocalStore& store, const QString& routerId, const QMap<QString, SubscriberView>& views)
{
    // Not a coroutine itself: views is turned into JSON members during the call, so a caller may
    // pass a temporary map and await the task later.
    return store.mergeCacheEntryInBackground(QString(storekeys::pppCache), routerId, subscriberViewMembers(views));
}

QMap<QString, SubscriberView> readViews(const LocalStore& store, const QString& routerId)
{
    return readSubscriberViews(*store.prefs(), routerId);
}

// Stored JSON written with single quotes for readability.
QString json(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// A keychain that answers a moment later, like the desktop's.
class SlowVault final : public SecretVault
{
public:
    // Key and value come by value, as the coroutine's frame has to own them across the wait. The
    // map is looked at after the wait, so the answer shows what is stored then; a missing key is a
    // successful read with no value.
    QCoro::Task<Read> read(QString key) override
    {
        QTimer t;
        t.start(1);
        co_await t;
        const auto it = m_values.constFind(key);
        co_return Read{true, it == m_values.cend() ? std::nullopt : std::optional<QString>(*it)};
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        QTimer t;
        t.start(1);
        co_await t;
        m_values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        QTimer t;
        t.start(1);
        co_await t;
        m_values.remove(key);
        co_return true;
    }
    // Belongs to the vault and not to a store, so secrets outlive a store that is closed and
    // opened again on the same vault.
    QHash<QString, QString> m_values;
};
} // namespace

// The store on a real SQLite file in a temporary folder: stored forms, the read defaults that
// matter, where secrets go, and that concurrent read-modify-writes of one key lose nothing.
class TestLocalStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    MemoryVault m_vault;

    // Opening is asynchronous, so the event loop runs here until it is done. qFatal ends the run
    // where QVERIFY could not: it returns no value, and this function has to.
    std::shared_ptr<LocalStore> open(SecretVault* vault)
    {
        auto store = QCoro::waitFor(LocalStore::open(m_path, vault));
        if (!store)
            qFatal("store did not open");
        return store;
    }
    std::shared_ptr<LocalStore> open() { return open(&m_vault); }

    static QByteArray fileBytes(const QString& path)
    {
        QByteArray all;
        // In WAL mode SQLite keeps recent commits in the -wal file until a checkpoint, so a search
        // of the main file alone could miss a secret; a file that cannot be opened is skipped.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile f(path + suffix);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Function and data tag give each test and row a folder of its own, such as
        // "wholeKeyReads-outbox object", so none finds another's file; the folder is left for the
        // open to create.
        m_path = m_dir.filePath(
            QStringLiteral("%1-%2/prefs.sqlite")
                .arg(QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag())));
        m_vault.m_values.clear();
    }

    void settingsDefaults()
    {
        auto store = open();
        Settings first = store->loadSettings();
        QCOMPARE(first, defaultSettings());
        // Blank text is judged per key: the language falls back to its default ar, while the token
        // comes back as its three blanks.
        store->setText(QStringLiteral("language"), QStringLiteral("   "));
        store->setText(QStringLiteral("theme_mode"), QStringLiteral("light"));
        store->saveToken(QStringLiteral("   "));
        store->setText(QStringLiteral("router_id"), QString());
        const Settings s = store->loadSettings();
        QCOMPARE(s.language, QStringLiteral("ar"));
        QCOMPARE(s.themeMode, QStringLiteral("light"));
        QCOMPARE(s.token, QStringLiteral("   "));
        QCOMPARE(s.lastTab, QStringLiteral("reseller"));
    }

    void wholeKeyReads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        // Damaged elements of the outbox are dropped one by one, so of three elements the middle
        // one is left.
        QTest::newRow("outbox skips empty op_id")
            << "debt_outbox_v1" << json("[{'op_id':''},{'op_id':'b','kind':'markMonthPaid'},5]") << 1;
        QTest::newRow("outbox object") << "debt_outbox_v1"
                                       << "{}" << 0;
        QTest::newRow("outbox not json") << "debt_outbox_v1"
                                         << "[{" << 0;
        // Here one bad element costs the whole list: last_used_at is text where a number belongs,
        // and the good account before it is not returned either.
        QTest::newRow("accounts one bad element")
            << "saved_accounts_v1" << json("[{'user_id':'1'},{'user_id':'2','last_used_at':'123'}]") << 0;
        QTest::newRow("accounts skip empty id") << "saved_accounts_v1" << json("[{'user_id':'1'},{'user_id':''}]") << 1;
    }

    void wholeKeyReads()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        auto store = open();
        store->setText(key, stored);
        const int n = key == QLatin1String("debt_outbox_v1") ? int(store->readOutbox().size())
                                                             : int(store->readSavedAccounts().size());
        QTEST(n, "count");
        // The stored operation had just op_id and kind; the other fields take these defaults, and
        // replaySafe stays false unless the stored form says otherwise.
        if (key == QLatin1String("debt_outbox_v1") && n == 1) {
            const PendingOperation op = store->readOutbox().first();
            QCOMPARE(op.opId, QStringLiteral("b"));
            QCOMPARE(op.args.size(), 0u);
            QCOMPARE(op.createdAt, 0);
            QVERIFY(!op.replaySafe);
        }
    }

    void userSettingsAndAnnouncements()
    {
        auto store = open();
        QVERIFY(!store->readUser());
        store->setText(QStringLiteral("user_cache_v1"), QStringLiteral("[]"));
        QVERIFY(!store->readUser());
        SessionUser u;
        u.id = QStringLiteral("4");
        u.role = QStringLiteral("collector");
        u.permissions.insert(QStringLiteral("view_logs"), true);
        store->saveUser(u);
        QCOMPARE(store->readUser(), std::optional<SessionUser>(u));
        store->setText(QStringLiteral("app_settings_v1"), QStringLiteral("   "));
        QCOMPARE(store->readAppSettings(), AppSettings{});
        store->setText(QStringLiteral("announcement_cache_v2"), json("{'orvex':[7]}"));
        QVERIFY(!readAnnouncementCache(*store->prefs()));
    }

    void perRouterCaches()
    {
        auto store = open();
        // Both routers share the key debts_cache_v1, a map by router id, so saving r2 has to leave
        // r1 in place.
        DebtsSnapshot r1;
        r1.router = {QStringLiteral("r1"), QStringLiteral("One")};
        r1.summary.totalDebtsK = 25.0;
        r1.pendingCollections = 3;
        r1.pendingByUser.insert(QStringLiteral("u"), 5000);
        saveDebtsCache(*store->prefs(), QStringLiteral("r1"), r1);
        DebtsSnapshot r2;
        r2.router.id = QStringLiteral("r2");
        saveDebtsCache(*store->prefs(), QStringLiteral("r2"), r2);
        saveDebtsCache(*store->prefs(), QString(), r2); // an empty router id writes nothing

        const auto back = readDebtsCache(*store->prefs(), QStringLiteral("r1"));
        QVERIFY(back);
        QCOMPARE(back->router.name, QStringLiteral("One"));
        QCOMPARE(back->summary.totalDebtsK, 25.0);
        // Collections waiting for approval survive a restart.
        QCOMPARE(back->pendingCollections, 3);
        QCOMPARE(back->pendingByUser, (QMap<QString, qint64>{{QStringLiteral("u"), 5000}}));
        QVERIFY(readDebtsCache(*store->prefs(), QStringLiteral("r2")));
        QVERIFY(!readDebtsCache(*store->prefs(), QString()));
        QCOMPARE(store->readJsonMap(QStringLiteral("debts_cache_v1")).size(), 2u);

        // The number 12 is read as the text "12"; the entry of r2 is text where a list belongs and
        // reads like the missing r3, as nothing.
        store->setText(QStringLiteral("located_cache_v1"), json("{'r1':[12,'ali'],'r2':'x'}"));
        QCOMPARE(readLocatedCache(*store->prefs(), QStringLiteral("r1")),
            std::optional<QSet<QString>>({QStringLiteral("12"), QStringLiteral("ali")}));
        QVERIFY(!readLocatedCache(*store->prefs(), QStringLiteral("r2")));
        QVERIFY(!readLocatedCache(*store->prefs(), QStringLiteral("r3")));
        // A saved empty set is not the same as no entry: it reads back as a set with nothing in
        // it, where a router not yet saved gives no set at all.
        saveLocatedCache(*store->prefs(), QStringLiteral("r3"), {});
        QCOMPARE(
            readLocatedCache(*store->prefs(), QStringLiteral("r3")), std::optional<QSet<QString>>(QSet<QString>{}));
        QVERIFY(readLocatedCache(*store->prefs(), QStringLiteral("r1")));
    }

    void pppCacheMergesViews()
    {
        auto store = open();
        // online holds a number and not a view: reading leaves it out, so users is the one key
        // returned.
        store->setText(QStringLiteral("ppp_cache_v1"),
            json("{'7':{'users':{'view':'users','total':2,'users':[{'username':'a'}]},'online':5}}"));
        auto views = readViews(*store, QStringLiteral("7"));
        QCOMPARE(views.keys(), QStringList{QStringLiteral("users")});
        QCOMPARE(views.value(QStringLiteral("users")).users.size(), 1);

        SubscriberView expired{QStringLiteral("expired"), 1, {}};
        SubscriberView users{QStringLiteral("users"), 9, {}};
        // A view of the same name is replaced as a whole, total 2 becoming 9, and one with a new
        // name is added beside it.
        QCoro::waitFor(saveViews(
            *store, QStringLiteral("7"), {{QStringLiteral("expired"), expired}, {QStringLiteral("users"), users}}));
        QCoro::waitFor(saveViews(*store, QStringLiteral("8"), {{QStringLiteral("users"), users}}));
        views = readViews(*store, QStringLiteral("7"));
        QCOMPARE(views.value(QStringLiteral("users")).total, 9);
        QCOMPARE(views.value(QStringLiteral("expired")), expired);
        // The merge goes by member name and keeps what the save did not name, so the odd online
        // entry is still in the raw map.
        QVERIFY(store->readJsonMap(QStringLiteral("ppp_cache_v1")).at("7").get_object().contains("online"));
        QCOMPARE(readViews(*store, QStringLiteral("8")).size(), 1);
    }

    void savedAccountsAndRememberMe()
    {
        auto store = open();
        SavedAccount a{QStringLiteral("1"), QStringLiteral("ali"), {}, {}, QStringLiteral("t1"), {}, {}, 10};
        SavedAccount b{QStringLiteral("2"), QStringLiteral("bob"), {}, {}, QStringLiteral("t2"), {}, {}, 20};
        store->upsertSavedAccount(a);
        store->upsertSavedAccount(b);
        // Saving a known id replaces the account: still two entries in the order a, b, and the
        // emptied token takes over from t1.
        a.token.clear();
        store->upsertSavedAccount(a);
        QCOMPARE(store->readSavedAccounts(), (QList<SavedAccount>{a, b}));
        store->removeSavedAccount(QStringLiteral("1"));
        QCOMPARE(store->readSavedAccounts(), QList<SavedAccount>{b});

        QVERIFY(!store->readRememberMe());
        store->saveRememberMe(QStringLiteral("ali"), QStringLiteral("pw"));
        QCOMPARE(store->readRememberMe(),
            (std::optional<std::pair<QString, QString>>({QStringLiteral("ali"), QStringLiteral("pw")})));
        store->clearRememberMe();
        QVERIFY(!store->readRememberMe());
        QVERIFY(!store->text(QStringLiteral("remember_me_password")));
    }

    void secretsNeverReachTheFile_data()
    {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain") << true;
        QTest::newRow("no keychain") << false;
    }

    void secretsNeverReachTheFile()
    {
        QFETCH(bool, keychain);
        MemoryVault vault(keychain);
        {
            // The block closes the store, so that the open below reads the file; while a handle
            // lives, another open would share its values in memory.
            auto store = open(&vault);
            store->saveToken(QStringLiteral("TOKEN-SECRET-1"));
            store->saveRememberMe(QStringLiteral("ali"), QStringLiteral("PASSWORD-SECRET-2"));
            store->upsertSavedAccount({QStringLiteral("1"), {}, {}, {}, QStringLiteral("ACCOUNT-SECRET-3"), {}, {}, 0});
            store->saveLanguage(QStringLiteral("en"));
            QCOMPARE(store->loadSettings().token, QStringLiteral("TOKEN-SECRET-1"));
            // Without settle() the file might not hold the writes yet, and the search for secrets
            // would find nothing for the wrong reason.
            QCoro::waitFor(store->settle());
            const QByteArray bytes = fileBytes(m_path);
            // Shows that the file does hold settings, without which the three checks below would
            // prove nothing.
            QVERIFY(bytes.contains("theme_mode") || bytes.contains("language"));
            QVERIFY(!bytes.contains("TOKEN-SECRET-1"));
            QVERIFY(!bytes.contains("PASSWORD-SECRET-2"));
            QVERIFY(!bytes.contains("ACCOUNT-SECRET-3"));
        }
        auto reopened = open(&vault);
        QCOMPARE(reopened->loadSettings().language, QStringLiteral("en"));
        // Without a keychain the secrets lived for that run only.
        QCOMPARE(reopened->loadSettings().token, keychain ? QStringLiteral("TOKEN-SECRET-1") : QString());
        QCOMPARE(reopened->readSavedAccounts().size(), keychain ? 1 : 0);
    }

    void legacySecretsMoveOutOfTheFile()
    {
        {
            // Plants the token in the file as an ordinary setting, which is the state the next
            // open has to tidy up.
            auto prefs = PrefsStore::open(m_path);
            prefs->set(QStringLiteral("token"), QStringLiteral("OLD-TOKEN"));
            prefs->set(QStringLiteral("language"), QStringLiteral("en"));
        }
        auto store = open();
        QCOMPARE(store->loadSettings().token, QStringLiteral("OLD-TOKEN"));
        QCOMPARE(m_vault.m_values.value(QStringLiteral("token")), QStringLiteral("OLD-TOKEN"));
        QVERIFY(!store->prefs()->contains(QStringLiteral("token")));
        // The checks above see memory; after settling and closing, PrefsStore reads the file
        // itself and shows that the removal got there.
        QCoro::waitFor(store->settle());
        store.reset();
        auto prefs = PrefsStore::open(m_path);
        QVERIFY(!prefs->contains(QStringLiteral("token")));
        QCOMPARE(prefs->value(QStringLiteral("language")), std::optional<QString>(QStringLiteral("en")));
    }

    void concurrentReadModifyWritesLoseNothing()
    {
        auto prefs = PrefsStore::open(m_path);
        constexpr int kThreads = 4;
        constexpr int kEach = 300;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&prefs, t] {
                for (int i = 0; i < kEach; ++i) {
                    // update() hands over the current value and stores the result as one step.
                    // Done as value() and then set(), two threads could both read 41 and both
                    // write 42, and the sum of 4 * 300 = 1200 would come out short.
                    prefs->update(QStringLiteral("counter"), [](const std::optional<QString>& v) {
                        return PrefsStore::Change::set(QString::number(v.value_or(QStringLiteral("0")).toInt() + 1));
                    });
                    // A plain write of another key in between, as the UI thread does.
                    prefs->set(QStringLiteral("other%1").arg(t), QString::number(i));
                }
            });
        for (auto& th : threads)
            th.join();
        // First in memory, then from the file: the handle is released before the last open, so
        // that one cannot answer from the old copy.
        QCOMPARE(prefs->value(QStringLiteral("counter")), std::optional<QString>(QString::number(kThreads * kEach)));
        prefs->flush();
        prefs.reset();
        QCOMPARE(PrefsStore::open(m_path)->value(QStringLiteral("counter")),
            std::optional<QString>(QString::number(kThreads * kEach)));
    }

    void workerMergeAndUiWriteBothSurvive()
    {
        auto store = open();
        // A large view, so that the worker's merge overlaps the writes below.
        SubscriberView big{QStringLiteral("users"), 0, {}};
        for (int i = 0; i < 4000; ++i) {
            Subscriber sub;
            sub.id = QString::number(i);
            sub.username = QStringLiteral("user%1").arg(i);
            big.users.append(sub);
        }
        // Neither merge is awaited yet, so both may still be running when the update below changes
        // the same key from this thread.
        auto first = saveViews(*store, QStringLiteral("r1"), {{QStringLiteral("users"), big}});
        auto second = saveViews(*store, QStringLiteral("r2"), {{QStringLiteral("online"), SubscriberView{}}});
        // A UI-thread read-modify-write of the same key while the merges run.
        store->prefs()->update(QStringLiteral("ppp_cache_v1"), [](const std::optional<QString>& v) {
            return PrefsStore::Change::set(
                mergePppCache(v, QStringLiteral("r3"), JsonObject{{"expired", JsonObject{}}}));
        });
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(readViews(*store, QStringLiteral("r1")).value(QStringLiteral("users")).users.size(), 4000);
        QCOMPARE(readViews(*store, QStringLiteral("r2")).size(), 1);
        QCOMPARE(readViews(*store, QStringLiteral("r3")).size(), 1);
    }

    // Lazy keys stay in the file until read, and large values leave memory again once written;
    // every read, read-modify-write and removal still sees the latest value, through a reopen too.
    void largeValuesStayInTheFileUntilRead()
    {
        const QString cache = QStringLiteral("cache");
        // Over the lazy limit by 6 bytes: two brackets, two quotes and an Arabic letter of two
        // bytes in UTF-8, which would show a mix-up of bytes and characters.
        const QByteArray big = "[\"" + QByteArray(PrefsStore::kLazyBytes, 'x') + "\u0645\"]";
        {
            auto prefs = PrefsStore::open(m_path);
            prefs->setBytes(cache, big);
            prefs->set(QStringLiteral("small"), QString());
            QCOMPARE(prefs->bytes(cache), big); // still in memory until written
            QVERIFY(prefs->flush());
            // After the flush the value has left memory, so the next read goes to the file and the
            // counter rises by 1.
            const int before = prefs->lazyReads();
            QCOMPARE(prefs->bytes(cache), big);
            QCOMPARE(prefs->lazyReads(), before + 1);
        }
        // Naming the key makes it lazy from the start: contains() knows of it with 0 reads, and
        // the value itself is fetched when first asked for.
        auto prefs = PrefsStore::open(m_path, nullptr, nullptr, {cache});
        QCOMPARE(prefs->value(QStringLiteral("small")), std::optional<QString>(QStringLiteral("")));
        QVERIFY(prefs->contains(cache));
        QCOMPARE(prefs->lazyReads(), 0);
        QCOMPARE(prefs->value(cache), std::optional<QString>(QString::fromUtf8(big)));

        // The key exists here, so v holds a value and may be dereferenced. The new text is checked
        // once before the flush and once after, when it may have left memory.
        prefs->update(cache, [](const std::optional<QString>& v) { return PrefsStore::Change::set(*v + u'!'); });
        QCOMPARE(prefs->bytes(cache), big + '!');
        QVERIFY(prefs->flush());
        QCOMPARE(prefs->bytes(cache), big + '!');
        // The removal counts at once, before it is written: a read must not fall through to the
        // old value still in the file.
        prefs->remove(cache);
        QVERIFY(!prefs->contains(cache));
        QVERIFY(!prefs->bytes(cache));
        QVERIFY(prefs->flush());
        prefs.reset();
        QVERIFY(!PrefsStore::open(m_path)->contains(cache));
    }

    // A burst of subscriber-list saves is merged one at a time and written once or twice, not once
    // per save; every view arrives and another router's entry stays.
    void pppSavesMergeOneAtATime()
    {
        auto store = open();
        SubscriberView big{QStringLiteral("users"), 0, {}};
        for (int i = 0; i < 3000; ++i) {
            Subscriber sub;
            sub.username = QStringLiteral("user%1").arg(i);
            big.users.append(sub);
        }
        // Makes the stored map large, so that a merge takes a while and the ten saves below pile
        // up behind it.
        QCoro::waitFor(saveViews(*store, QStringLiteral("r1"), {{QStringLiteral("users"), big}}));
        QCoro::waitFor(saveViews(*store, QStringLiteral("r2"), {{QStringLiteral("users"), big}}));
        // Taken before the burst, after the two large saves are done; a write per save would raise
        // it by 10.
        const quint64 before = store->prefs()->writeSequence();
        std::vector<QCoro::Task<>> saves;
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("view%1").arg(i);
            saves.push_back(saveViews(*store, QStringLiteral("r1"), {{name, SubscriberView{name, i, {}}}}));
        }
        for (auto& save : saves)
            QCoro::waitFor(std::move(save));
        QVERIFY(store->prefs()->writeSequence() - before <= 2);
        const auto r1 = readViews(*store, QStringLiteral("r1"));
        // The 11 are users and view0 to view9, so the burst left the older view in place.
        QCOMPARE(r1.size(), 11);
        QCOMPARE(r1.value(QStringLiteral("view7")).total, 7);
        QCOMPARE(readViews(*store, QStringLiteral("r2")).value(QStringLiteral("users")).users.size(), 3000);

        // A merge still waiting when the caches are cleared writes nothing after.
        auto late = saveViews(*store, QStringLiteral("r1"), {{QStringLiteral("late"), big}});
        // The clearing comes while the late merge is under way or waiting. Its task still has to
        // finish, or waitFor would not return, but the key stays gone.
        store->clearCaches({QString(storekeys::pppCache)});
        QCoro::waitFor(std::move(late));
        QVERIFY(!store->prefs()->contains(QStringLiteral("ppp_cache_v1")));
    }

    // The cache worker's encodes and merges give way to the UI thread on a shared core: they run
    // niced, and the UI thread keeps its own priority.
    void cacheWritesRunBelowTheUiThread()
    {
#ifndef Q_OS_LINUX
        QSKIP("thread nice values are Linux's");
#endif
        auto store = open();
        const int uiNice = thisThreadNice();
        // Starts at the UI value, so the check fails if the callback did not set it; a higher nice
        // value means a lower priority.
        int writerNice = uiNice;
        QCoro::waitFor(store->writeCacheInBackground(
            [&writerNice](PrefsStore&, const std::function<bool()>&) { writerNice = thisThreadNice(); }));
        QVERIFY2(writerNice > uiNice, qPrintable(QStringLiteral("%1 against %2").arg(writerNice).arg(uiNice)));
        // On Linux a nice value belongs to a thread, so the worker can lower its own priority
        // without touching this one.
        QCOMPARE(thisThreadNice(), uiNice);
    }

    // What the merge worker writes is what a restart reads: debts and views saved in the background
    // come back whole from the file opened afresh (Arabic text and reals such as 7.0 included), and
    // the entries of another router and account stay.
    void backgroundCachesAreWhatARestartReads()
    {
        DebtsSnapshot debts;
        debts.router = {QStringLiteral("7"), QStringLiteral("برج الشمال")};
        Debtor debtor;
        debtor.username = QStringLiteral("ali");
        debtor.displayName = QStringLiteral("علي \"الأول\"");
        debtor.totalDebtK = 7.0;
        debtor.totalDebtFull = 7000;
        DebtItem item;
        item.type = QStringLiteral("monthly");
        item.monthKey = QStringLiteral("2026-11");
        item.amountK = 7.0;
        item.amountFull = 7000;
        debtor.unpaidItems.append(item);
        debts.debts.append(debtor);
        debts.summary = {1, 7.0, 7000};
        Subscriber sub;
        sub.username = QStringLiteral("ali");
        sub.subscriberName = QStringLiteral("علي\n");
        const SubscriberView users{QStringLiteral("users"), 2, {sub, Subscriber{}}};
        const SubscriberView online{QStringLiteral("online"), 1, {sub}};
        DebtsSnapshot other;
        other.router.id = QStringLiteral("8");
        {
            auto store = open();
            saveDebtsCache(*store->prefs(), QStringLiteral("8"), other, QStringLiteral("15"));
            saveDebtsCache(*store->prefs(), QStringLiteral("7"), other); // before accounts were told apart
            QCoro::waitFor(store->writeCacheInBackground([&debts](PrefsStore& prefs, const auto& stillWanted) {
                saveDebtsCache(prefs, QStringLiteral("7"), debts, QStringLiteral("15"), stillWanted);
            }));
            QCoro::waitFor(saveViews(*store, QStringLiteral("8"), {{QStringLiteral("users"), users}}));
            // Two saves for router 7, one view each: the second has to keep users, and both have
            // to leave router 8 alone.
            QCoro::waitFor(saveViews(*store, QStringLiteral("7"), {{QStringLiteral("users"), users}}));
            QCoro::waitFor(saveViews(*store, QStringLiteral("7"), {{QStringLiteral("online"), online}}));
            // Written out before the block closes the store, so that the second open finds it in
            // the file.
            QVERIFY(store->prefs()->flush());
        }
        auto store = open();
        // Before an account's first write of a router, the router's entry without an account is read
        // for none: nothing tells whose it was.
        saveDebtsCache(*store->prefs(), QStringLiteral("9"), other);
        QVERIFY(!readDebtsCache(*store->prefs(), QStringLiteral("9"), QStringLiteral("15")));
        QCOMPARE(readDebtsCache(*store->prefs(), QStringLiteral("9")), std::optional(other));
        QCOMPARE(readDebtsCache(*store->prefs(), QStringLiteral("7"), QStringLiteral("15")), std::optional(debts));
        QVERIFY(!readDebtsCache(*store->prefs(), QStringLiteral("7"), QStringLiteral("16"))); // the bare entry went
        QCOMPARE(readDebtsCache(*store->prefs(), QStringLiteral("8"), QStringLiteral("15")), std::optional(other));
        const auto views = readViews(*store, QStringLiteral("7"));
        QCOMPARE(views.keys(), (QStringList{QStringLiteral("online"), QStringLiteral("users")}));
        QCOMPARE(views.value(QStringLiteral("users")), users);
        QCOMPARE(views.value(QStringLiteral("online")), online);
        QCOMPARE(readViews(*store, QStringLiteral("8")).value(QStringLiteral("users")), users);
        // Entries are keyed by account and router joined with a bar, here 15 and 7. The total 7.0
        // has to be stored as a real: written as 7, it would be read as an integer.
        QVERIFY(store->readJsonMap(QStringLiteral("debts_cache_v1"))
                    .at("15|7")
                    .at("summary")
                    .as_object()
                    .at("total_debts_k")
                    .is_double());
    }

    // A second open of a file that is still open: one copy of the preferences, so neither store's
    // writes are lost whichever settles or closes first; another keychain keeps its own secrets.
    void secondStoreOnTheSameFile()
    {
        // Its answers take about 1 ms, so the write of T1 may still be under way when second is
        // opened, and second must not miss it.
        SlowVault slow;
        DebtsSnapshot debts;
        auto first = open(&slow);
        first->saveToken(QStringLiteral("T1"));
        saveDebtsCache(*first->prefs(), QStringLiteral("r1"), debts);
        auto second = open(&slow);
        saveDebtsCache(*second->prefs(), QStringLiteral("r2"), debts);
        second->saveLanguage(QStringLiteral("en"));
        QVERIFY(readDebtsCache(*first->prefs(), QStringLiteral("r2")));
        QCOMPARE(second->loadSettings().token, QStringLiteral("T1"));

        // Same file, other vault: the settings are the very same object, but the token kept in
        // slow is not seen through m_vault.
        auto other = open(&m_vault);
        QCOMPARE(other->prefs(), first->prefs());
        QCOMPARE(other->loadSettings().token, QString());
        other->saveThemeMode(QStringLiteral("light"));
        QCOMPARE(first->loadSettings().themeMode, QStringLiteral("light"));

        // Closed while its settle still waits for the keychain.
        auto settling = first->settle();
        // The task has to finish after first and second are dropped, so it cannot rely on the
        // caller to keep the store alive.
        first.reset();
        second.reset();
        QCoro::waitFor(std::move(settling));
        // other is the last to hold the shared settings; with it gone, the open below reads the
        // file and finds the writes of three stores in it.
        QCoro::waitFor(other->settle());
        other.reset();

        auto reopened = open(&slow);
        QVERIFY(readDebtsCache(*reopened->prefs(), QStringLiteral("r1")));
        QVERIFY(readDebtsCache(*reopened->prefs(), QStringLiteral("r2")));
        const Settings s = reopened->loadSettings();
        QCOMPARE(s.token, QStringLiteral("T1"));
        QCOMPARE(s.language, QStringLiteral("en"));
        QCOMPARE(s.themeMode, QStringLiteral("light"));
    }

    // The same file reached by another spelling of its path is still the same file.
    void samePreferencesThroughAnotherPath()
    {
        auto prefs = PrefsStore::open(m_path);
        const QFileInfo info(m_path);
        // Goes up one folder and back down, as in a/b/../b/prefs.sqlite. The text differs from
        // m_path, so equal pointers show that a file is known by where it is and not by how its
        // path is spelled.
        const QString detour
            = info.absolutePath() + QStringLiteral("/../") + info.dir().dirName() + u'/' + info.fileName();
        auto again = PrefsStore::open(detour);
        QCOMPARE(again.get(), prefs.get());
        prefs.reset();
        again.reset();
        QVERIFY(PrefsStore::open(m_path));
    }

    void clearSessionKeepsSettings()
    {
        auto store = open();
        store->saveToken(QStringLiteral("t"));
        store->saveRouter(QStringLiteral("7"), QStringLiteral("R"));
        store->saveLanguage(QStringLiteral("en"));
        saveDebtsCache(*store->prefs(), QStringLiteral("7"), DebtsSnapshot{});
        PendingOperation op;
        op.opId = QStringLiteral("x");
        store->saveOutbox({op});
        // The caller names the caches to drop. Token and router go with the session, while the
        // language and the outbox stay, as its operations are still pending.
        store->clearSession({QString(storekeys::debtsCache)});
        const Settings s = store->loadSettings();
        QCOMPARE(s.token, QString());
        QCOMPARE(s.routerId, QString());
        QCOMPARE(s.language, QStringLiteral("en"));
        QVERIFY(!readDebtsCache(*store->prefs(), QStringLiteral("7")));
        QCOMPARE(store->readOutbox().size(), 1);
    }
};

// The guiless main provides the core event loop that waitFor and the timers need, without a
// display.
QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
