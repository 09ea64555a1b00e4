/*
 * Checks how the last run is put back together at start-up, first from cache strings in memory and
 * then from a store file on disk. Small helpers build JSON text, place it in the slot of a named
 * reader and pull typed values back out of the parsed state. The later tests write entries to a
 * LocalStore, then read them through an AppController's registry or through provider overrides.
 * The last test runs the whole path in order: write, release the store, load again without the
 * large entries, then let the controller fetch them from its event loop.
 */
#include "app/admin/announcement_feed.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/debts_snapshot.h"
#include "app/net/session_registry.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/session/startup_state.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_notifier.h"
#include "tests/support/memory_vault.h"
#include "tests/support/shell_areas.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvex;

namespace {
// Single quotes stand for double ones, so {'a':1} becomes valid JSON without escapes. The text
// itself therefore cannot hold an apostrophe. The result always has a value, even for blank text.
std::optional<QString> json(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The text the start-up reader of the part `name` reads.
void setAreaText(StartupCacheStrings& in, const char* name, std::optional<QString> text)
{
    const QList<StartupReader>& readers = test::shellAreas().startupReaders;
    // Texts are matched to readers by position. Resizing keeps what earlier calls set, so calls
    // for different parts add up. A name that no reader has changes nothing and raises no error.
    in.areaTexts.resize(readers.size());
    for (qsizetype i = 0; i < readers.size(); ++i)
        if (readers[i].name == name)
            in.areaTexts[i] = text;
}

// Null when the part has no board, which is how the tests tell a rejected text from an empty
// board.
const AnnouncementBoard* boardOf(const StartupState& s)
{
    return s.areaValue<AnnouncementBoard>(AnnouncementFeed::kSessionPartName);
}

// None when no sort mode was read.
std::optional<SortMode> sortModeOf(const StartupState& s)
{
    const SortMode* mode = s.areaValue<SortMode>(DebtsNotifier::kSessionPartName);
    return mode ? std::optional<SortMode>(*mode) : std::nullopt;
}
} // namespace

// Start-up restores the last run from the caches: only the stored router's entries, each cache on
// its own, defaults for whatever is missing or broken.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstRun()
    {
        // The list of area texts is empty here, shorter than the list of readers, so the parser
        // has to take an absent slot as no text.
        const StartupState s = parseStartupState(
            StartupCacheStrings{QString(), defaultSettings(), {}, {}, {}}, test::shellAreas().startupReaders);
        QCOMPARE(s.settings, defaultSettings());
        QVERIFY(!s.user && s.areaValues.isEmpty() && s.routerCaches.isEmpty());
        QCOMPARE(s.appSettings, AppSettings{});
        // Both calls must return the same object, because later tests recognise the default state
        // by its address.
        QCOMPARE(defaultStartupState().get(), defaultStartupState().get());
    }

    void caches()
    {
        StartupCacheStrings in;
        in.routerId = QStringLiteral("7");
        in.user = json("{'id':3,'role':'admin'}");
        setAreaText(in, AnnouncementFeed::kSessionPartName, json("{'orvex':[{'id':1}]}"));
        setAreaText(in, DebtsNotifier::kSessionPartName, QStringLiteral("NameAsc"));
        in.appSettings = json("{'hero_style':'pulse'}");
        const StartupState s = parseStartupState(in, test::shellAreas().startupReaders);
        // The id is a JSON number, 3, but is held as the text "3".
        QCOMPARE(s.user->id, QStringLiteral("3"));
        QCOMPARE(boardOf(s)->items.value(QStringLiteral("orvex")).size(), 1);
        QVERIFY(sortModeOf(s) == SortMode::nameAsc);
        // The stored 'hero_style' of 'pulse' comes out as the chart style "ecg", so neither the
        // key nor the value is carried over as written.
        QCOMPARE(s.appSettings.chartStyle, QStringLiteral("ecg"));

        // One corrupt cache leaves the others.
        in.user = json("[]");
        // The list is there but its item is a number, not an object, and that rejects the whole
        // board. The sort mode text from above stays in its slot and must still be read.
        setAreaText(in, AnnouncementFeed::kSessionPartName, json("{'orvex':[1]}"));
        in.appSettings = json("   ");
        const StartupState broken = parseStartupState(in, test::shellAreas().startupReaders);
        QVERIFY(!broken.user);
        QVERIFY(!boardOf(broken));
        QVERIFY(sortModeOf(broken) == SortMode::nameAsc);
        QCOMPARE(broken.appSettings, AppSettings{});
    }

    // The areas' caches of a router: only the stored router's entries of the signed-in account, each
    // cache on its own.
    void routerCaches()
    {
        // Declared first so that it is destroyed last, after the controller and the store that use
        // the file in it. The vault is passed as a plain pointer and has to outlive the store too.
        QTemporaryDir dir;
        test::MemoryVault vault;
        const auto store = QCoro::waitFor(LocalStore::open(dir.filePath(QStringLiteral("p.sqlite")), &vault));
        AppController::Options options;
        options.probe = []() -> QCoro::Task<bool> { co_return false; };
        AppController controller(store, nullptr, test::shellAreas(), options);
        const auto read = [&](const QString& routerId, const QString& userId) {
            RouterCacheValues out;
            // Only reads that gave a value are kept, so contains() on the result tells whether
            // that cache could be read.
            for (const RouterCache& cache : controller.registry().routerCaches())
                if (std::any value = cache.read(*store->prefs(), routerId, userId); value.has_value())
                    out.insert(cache.name, std::move(value));
            return out;
        };
        const QByteArray debts(DebtsNotifier::kSessionPartName);
        const QByteArray subscribers(SubscribersNotifier::kSessionPartName);
        // The signed-in account's entry; the router's entry of no account is not his.
        store->setText(QStringLiteral("debts_cache_v1"),
            *json("{'3|7':{'router':{'id':'7','name':'Seven'},'debts':[{'username':'a'}]},'7':{'router':{'id':"
                  "'7','name':'Nobody'}},'9':{'router':{'id':'9'}}}"));
        store->setText(QStringLiteral("reseller_cache_v1"), *json("{'7':{'router':{'name':'R7'}}}"));
        // Of the four members only two become views: 'online' is a number and is dropped, while
        // 'expired' is an object and stays although its 'users' is not a list.
        store->setText(QStringLiteral("ppp_cache_v1"),
            *json("{'7':{'users':{'view':'users','total':3},'online':5,'expired':{'users':'bad'}}}"));
        RouterCacheValues v = read(QStringLiteral("7"), QStringLiteral("3"));
        // The pointer form of any_cast gives null for a missing or differently typed value instead
        // of throwing. The pointer leads into v, so it must not be used once v is assigned again
        // below.
        const auto* snapshot = std::any_cast<DebtsSnapshot>(&v[debts]);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->router.name, QStringLiteral("Seven"));
        QCOMPARE(snapshot->debts.size(), 1);
        SubscribersCaches held = cachedSubscribersIn(v.value(subscribers));
        QCOMPARE(held.dashboard->router.name, QStringLiteral("R7"));
        QCOMPARE(held.views.keys(), (QStringList{QStringLiteral("expired"), QStringLiteral("users")}));
        QCOMPARE(held.views.value(QStringLiteral("users")).total, 3);

        // One corrupt cache leaves the others.
        store->setText(QStringLiteral("debts_cache_v1"), *json("{'7':{'debts':'not a list'}}"));
        v = read(QStringLiteral("7"), QString()); // no account: the bare entry
        QVERIFY(!v.contains(debts));
        held = cachedSubscribersIn(v.value(subscribers));
        QVERIFY(held.dashboard);
        QCOMPARE(held.views.size(), 2);

        // With no router id nothing may match, even though entries for router 7 are still stored.
        v = read(QString(), QString());
        QVERIFY(!v.contains(debts));
        held = cachedSubscribersIn(v.value(subscribers));
        QVERIFY(!held.dashboard && held.views.isEmpty());
    }

    void providers()
    {
        ProviderScope bare;
        // Without an override the state falls back to the shared default, while the store has no
        // fallback and reading it throws.
        QCOMPARE(&bare.read(startupStateProvider), defaultStartupState().get());
        bool failed = false;
        try {
            bare.read(localStoreProvider);
        } catch (const ProviderError& e) {
            failed = QString::fromUtf8(e.what()).endsWith(QLatin1String("Override in main()"));
        }
        QVERIFY(failed);

        QTemporaryDir dir;
        test::MemoryVault vault;
        const StartupBundle b
            = QCoro::waitFor(restoreLastRun(dir.filePath(QStringLiteral("p.sqlite")), &vault, test::shellAreas()));
        ProviderScope scope;
        overrideStartupProviders(scope, b);
        // Addresses are compared, so the scope must hand out the bundle's own objects and not
        // copies.
        QCOMPARE(&scope.read(localStoreProvider), b.store.get());
        QCOMPARE(&scope.read(startupStateProvider), b.state.get());
    }

    void decodeCacheMapFallbacks_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("none") << std::optional<QString>() << 0;
        QTest::newRow("blank") << json(" \n ") << 0;
        QTest::newRow("not json") << json("{'a':") << 0;
        QTest::newRow("list") << json("[1]") << 0;
        // Members count whatever their type: a number and an empty list give 2.
        QTest::newRow("object") << json("{'a':1,'b':[]}") << 2;
    }

    void decodeCacheMapFallbacks()
    {
        QFETCH(std::optional<QString>, text);
        // QTEST needs the same type on both sides, hence the cast to the column's int.
        QTEST(int(decodeCacheMap(text).size()), "size");
    }

    // The first screen shows none of the router's large caches: start-up leaves them in the file
    // (a counting store: nothing large is read), and the controller brings them in afterwards.
    void loadsFromTheStoreLeavingTheRouterCaches()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        test::MemoryVault vault;
        DebtsSnapshot d;
        // The cached name differs from the "Seven" saved as the router below, so the name shown
        // later tells which source it came from.
        d.router = {QStringLiteral("7"), QStringLiteral("Tower")};
        // 400 rows are meant to push the entry past kLazyBytes. The size checks below fail if the
        // limit outgrows them.
        for (int i = 0; i < 400; ++i) {
            Debtor debtor;
            debtor.username = QStringLiteral("user%1").arg(i);
            debtor.displayName = QStringLiteral("Debtor number %1").arg(i);
            d.debts.append(debtor);
        }
        SubscriberView v;
        v.view = QStringLiteral("online");
        for (int i = 0; i < 400; ++i) {
            Subscriber sub;
            sub.username = QStringLiteral("user%1").arg(i);
            v.users.append(sub);
        }
        // Watches the writing store without keeping it alive. The inner block drops the test's own
        // reference at its end.
        std::weak_ptr<LocalStore> writer;
        {
            auto store = QCoro::waitFor(LocalStore::open(path, &vault));
            writer = store;
            store->saveToken(QStringLiteral("tok"));
            store->saveRouter(QStringLiteral("7"), QStringLiteral("Seven"));
            saveDebtsCache(*store->prefs(), QStringLiteral("7"), d);
            QCoro::waitFor(store->mergeCacheEntryInBackground(QString(storekeys::pppCache), QStringLiteral("7"),
                subscriberViewMembers({{QStringLiteral("online"), v}})));
            QCoro::waitFor(store->settle());
            QVERIFY(store->prefs()->bytes(QStringLiteral("debts_cache_v1"))->size() > PrefsStore::kLazyBytes);
            QVERIFY(store->prefs()->bytes(QStringLiteral("ppp_cache_v1"))->size() > PrefsStore::kLazyBytes);
        }
        // A worker of the writing store may still hold it on a loaded machine; opened again meanwhile,
        // the start-up would get that store back, with the two reads above counted.
        LocalStore::finishBackgroundWrites();
        // Keeps the event loop running while it waits, and passes only once the last owner has let
        // go.
        QTRY_VERIFY(writer.expired());
        const StartupBundle b = QCoro::waitFor(loadStartup(path, &vault, test::shellAreas()));
        QVERIFY(b.store);
        QVERIFY(b.state.get() != defaultStartupState().get());
        QCOMPARE(b.state->settings.token, QStringLiteral("tok"));
        QCOMPARE(b.state->settings.routerName, QStringLiteral("Seven"));
        // Has to come before the controller is built, since that is what reads the large entries.
        QCOMPARE(b.store->prefs()->lazyReads(), 0);
        QVERIFY(b.state->routerCachesPending);
        QVERIFY(b.state->routerCaches.isEmpty());

        AppController::Options options;
        options.probe = []() -> QCoro::Task<bool> { co_return false; };
        AppController controller(b.store, b.state, test::shellAreas(), options);
        // No event loop has run since the constructor, so the saved name still shows. The waiting
        // check below lets the load finish, and then the cached "Tower" replaces it.
        QCOMPARE(controller.state().routerName, QStringLiteral("Seven"));
        QTRY_COMPARE(debtsOf(controller.registry()).state().debts.size(), 400);
        QCOMPARE(controller.state().routerName, QStringLiteral("Tower"));
        QCOMPARE(orvex::subscribersOf(controller.registry()).state().views.value(QStringLiteral("online")).users.size(),
            400);

        // A folder that cannot be created gives no store.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        // A plain file now sits where the path below needs a folder, so 'file/sub' cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!QCoro::waitFor(
            loadStartup(dir.filePath(QStringLiteral("file/sub/prefs.sqlite")), &vault, test::shellAreas()))
                     .store);
    }
};

// Supplies the application object that waitFor and the QTRY checks need for their event loop,
// without a display. The moc include follows because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
