/*
 * Checks the lifetime rules of provider scopes, then the lookup of plug-ins and the bridge to the
 * host program. Probe objects write their creation and destruction into one shared log, and the
 * cases compare that log with the expected order. The log is cleared before each case. The
 * registry and the host API are process-wide pointers, so the cases that set them put null back
 * before their local objects go away.
 */
#include "app/base/providers.h"
#include "app/platform/host_bridge.h"
#include "app/platform/plugin_registry.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Records its creations and destructions by name.
struct Probe
{
    // The log is held by reference because the destructor writes to it as well, so it must outlive
    // the probe. g_log does, being a namespace-scope object, while the scopes are locals of the
    // cases.
    Probe(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) { m_log.append(u"+" + m_name); }
    ~Probe() { m_log.append(u"-" + m_name); }
    QStringList& m_log;
    QString m_name;
};

QStringList g_log;

// Has no factory, so a scope can read it only after an override.
const Provider<Probe> storeProvider{"storeProvider"};
// The value read here is dropped. The read itself records the dependency order: the store exists
// before the state and is destroyed after it.
const Provider<Probe> stateProvider{"stateProvider", [](ProviderScope& scope) {
                                        scope.read(storeProvider); // depends on the store
                                        return std::make_shared<Probe>(g_log, u"state"_s);
                                    }};
const ProviderFamily<Probe, QString> routerProvider{"routerProvider",
    [](ProviderScope&, const QString& id) { return std::make_shared<Probe>(g_log, u"router " + id); }};

struct FakeService : Plugin
{
    static constexpr const char* kPluginName = "fake";
};

} // namespace

class TestProviders : public QObject
{
    Q_OBJECT

private slots:
    void init() { g_log.clear(); }

    void missingOverrideFailsClearly()
    {
        ProviderScope scope;
        try {
            scope.read(storeProvider);
            QFAIL("reading a provider without an override must fail");
        } catch (const ProviderError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), u"storeProvider: Override in main()"_s);
        }
    }

    // Values are made once per scope, after their dependencies, and go in reverse order.
    void createsLazilyOnceAndTearsDownInReverse()
    {
        {
            // The scope sits in its own block so that its destructor has logged the teardown
            // before the log is compared below.
            ProviderScope scope;
            // This override takes a finished object, so "+store" is in the log before the first
            // read.
            scope.overrideWithValue(storeProvider, std::make_shared<Probe>(g_log, u"store"_s));
            QVERIFY(g_log == QStringList{u"+store"_s});
            Probe& first = scope.read(stateProvider);
            Probe& second = scope.read(stateProvider);
            QCOMPARE(&first, &second);
            scope.read(routerProvider, u"7"_s);
            scope.read(routerProvider, u"9"_s);
            // A family keeps one value per key: "7" and "9" made two probes, and reading "7" again
            // gives the same address and no new log entry.
            QCOMPARE(&scope.read(routerProvider, u"7"_s), &scope.read(routerProvider, u"7"_s));
        }
        const QStringList expected{u"+store"_s, u"+state"_s, u"+router 7"_s, u"+router 9"_s, u"-router 9"_s,
            u"-router 7"_s, u"-state"_s, u"-store"_s};
        QCOMPARE(g_log, expected);
    }

    void scopesAreIndependentAndNest()
    {
        ProviderScope outer;
        outer.overrideWith(storeProvider, [](ProviderScope&) { return std::make_shared<Probe>(g_log, u"outer"_s); });
        QCOMPARE(&ProviderScope::current(), &outer);
        {
            ProviderScope inner;
            inner.overrideWith(routerProvider,
                [](ProviderScope&, const QString& id) { return std::make_shared<Probe>(g_log, u"fake " + id); });
            QCOMPARE(&ProviderScope::current(), &inner);
            QCOMPARE(inner.read(routerProvider, u"1"_s).m_name, u"fake 1"_s);
            // Nesting does not mean inheriting: the outer scope overrides the store, yet the inner
            // one still throws.
            QVERIFY_THROWS_EXCEPTION(ProviderError, inner.read(storeProvider));
        }
        QCOMPARE(&ProviderScope::current(), &outer);
        QCOMPARE(outer.read(storeProvider).m_name, u"outer"_s);
        // Invalidating destroys the value at once rather than with the scope, hence "-outer" as
        // the last log entry.
        outer.invalidate(storeProvider);
        QVERIFY(!outer.contains(storeProvider));
        QCOMPARE(g_log.last(), u"-outer"_s);
    }

    void registryLookupAndSeam()
    {
        QVERIFY(!pluginRegistry().find<FakeService>());
        PluginRegistry registry;
        registry.add(std::make_unique<FakeService>());
        setPluginRegistry(&registry);
        QVERIFY(pluginRegistry().find<FakeService>());
        // The registry is a local object, so the global pointer must be reset before this function
        // returns.
        setPluginRegistry(nullptr);
        QVERIFY(!pluginRegistry().find<FakeService>());
    }

    // Without a host the bridge does nothing; with one, only the first splash removal counts.
    void hostBridge()
    {
        removeSplash();
        struct Host
        {
            int frames = 0;
        } host;
        const char* args[] = {"--foo", "bar"};
        OrvexHostApi api{};
        api.version = ORVEX_HOST_API_VERSION;
        api.argumentCount = 2;
        api.arguments = args;
        api.host = &host;
        // A lambda without captures converts to a plain function pointer, so the counter is
        // reached through the host pointer that the bridge passes back.
        api.firstFrameReady = [](void* h) { ++static_cast<Host*>(h)->frames; };
        setHostApi(&api);
        QCOMPARE(hostArguments(), (QStringList{u"--foo"_s, u"bar"_s}));
        removeSplash();
        removeSplash();
        // The call made before a host was set does not use up the single notification, and the
        // second call with a host adds nothing.
        QCOMPARE(host.frames, 1);
        setHostApi(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestProviders)
#include "test_providers.moc"
