#include "app/admin/announcement_feed.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/net/session_registry.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/session_areas.h"
#include "app/session/startup_providers.h"
#include "app/session/startup_state.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_notifier.h"
#include "tests/support/memory_vault.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvex;

namespace {
std::optional<QString> json(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The text the start-up reader of the part `name` reads.
void setAreaText(StartupCacheStrings& in, const char* name, std::optional<QString> text)
{
    const QList<StartupReader>& readers = startupReaders();
    in.areaTexts.resize(readers.size());
    for (qsizetype i = 0; i < readers.size(); ++i)
        if (readers[i].name == name)
            in.areaTexts[i] = text;
}

const AnnouncementBoard* boardOf(const StartupState& s)
{
    return s.areaValue<AnnouncementBoard>(AnnouncementFeed::kSessionPartName);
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
        const StartupState s
            = parseStartupState(StartupCacheStrings{QString(), defaultSettings(), {}, {}, {}, {}, {}, {}});
        QCOMPARE(s.settings, defaultSettings());
        QVERIFY(!s.debts && !s.resellerDashboard && !s.user && s.areaValues.isEmpty());
        QVERIFY(s.subscriberViews.isEmpty());
        QCOMPARE(s.appSettings, AppSettings{});
        QCOMPARE(defaultStartupState().get(), defaultStartupState().get());
    }

    void caches()
    {
        StartupCacheStrings in;
        in.routerId = QStringLiteral("7");
        // The signed-in account's entry; the router's entry of no account is not his.
        in.debts = json("{'3|7':{'router':{'id':'7','name':'Seven'},'debts':[{'username':'a'}]},'7':{'router':{'id':"
                        "'7','name':'Nobody'}},'9':{'router':{'id':'9'}}}");
        in.reseller = json("{'7':{'router':{'name':'R7'}}}");
        in.ppp = json("{'7':{'users':{'view':'users','total':3},'online':5,'expired':{'users':'bad'}}}");
        in.user = json("{'id':3,'role':'admin'}");
        setAreaText(in, AnnouncementFeed::kSessionPartName, json("{'orvex':[{'id':1}]}"));
        in.appSettings = json("{'hero_style':'pulse'}");
        const StartupState s = parseStartupState(in);
        QCOMPARE(s.debts->router.name, QStringLiteral("Seven"));
        QCOMPARE(s.debts->debts.size(), 1);
        QCOMPARE(s.resellerDashboard->router.name, QStringLiteral("R7"));
        QCOMPARE(s.subscriberViews.keys(), (QStringList{QStringLiteral("expired"), QStringLiteral("users")}));
        QCOMPARE(s.subscriberViews.value(QStringLiteral("users")).total, 3);
        QCOMPARE(s.user->id, QStringLiteral("3"));
        QCOMPARE(boardOf(s)->items.value(QStringLiteral("orvex")).size(), 1);
        QCOMPARE(s.appSettings.chartStyle, QStringLiteral("ecg"));

        // One corrupt cache leaves the others.
        in.debts = json("{'7':{'debts':'not a list'}}"); // no account below: the bare entry
        in.user = json("[]");
        setAreaText(in, AnnouncementFeed::kSessionPartName, json("{'orvex':[1]}"));
        in.appSettings = json("   ");
        const StartupState broken = parseStartupState(in);
        QVERIFY(!broken.debts);
        QVERIFY(broken.resellerDashboard);
        QCOMPARE(broken.subscriberViews.size(), 2);
        QVERIFY(!broken.user);
        QVERIFY(!boardOf(broken));
        QCOMPARE(broken.appSettings, AppSettings{});

        in.routerId.clear();
        const StartupState noRouter = parseStartupState(in);
        QVERIFY(!noRouter.debts && !noRouter.resellerDashboard);
        QVERIFY(noRouter.subscriberViews.isEmpty());
    }

    void providers()
    {
        ProviderScope bare;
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
        const StartupBundle b = QCoro::waitFor(restoreLastRun(dir.filePath(QStringLiteral("p.sqlite")), &vault));
        ProviderScope scope;
        overrideStartupProviders(scope, b);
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
        QTest::newRow("object") << json("{'a':1,'b':[]}") << 2;
    }

    void decodeCacheMapFallbacks()
    {
        QFETCH(std::optional<QString>, text);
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
        d.router = {QStringLiteral("7"), QStringLiteral("Tower")};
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
        QTRY_VERIFY(writer.expired());
        const StartupBundle b = QCoro::waitFor(loadStartup(path, &vault));
        QVERIFY(b.store);
        QVERIFY(b.state.get() != defaultStartupState().get());
        QCOMPARE(b.state->settings.token, QStringLiteral("tok"));
        QCOMPARE(b.state->settings.routerName, QStringLiteral("Seven"));
        QCOMPARE(b.store->prefs()->lazyReads(), 0);
        QVERIFY(b.state->routerCachesPending);
        QVERIFY(!b.state->debts);

        AppController::Options options;
        options.probe = []() -> QCoro::Task<bool> { co_return false; };
        AppController controller(b.store, b.state, options);
        QCOMPARE(controller.state().routerName, QStringLiteral("Seven"));
        QTRY_COMPARE(debtsOf(controller.registry()).state().debts.size(), 400);
        QCOMPARE(controller.state().routerName, QStringLiteral("Tower"));
        QCOMPARE(orvex::subscribersOf(controller.registry()).state().views.value(QStringLiteral("online")).users.size(),
            400);

        // A folder that cannot be created gives no store.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!QCoro::waitFor(loadStartup(dir.filePath(QStringLiteral("file/sub/prefs.sqlite")), &vault)).store);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
