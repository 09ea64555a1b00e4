#pragma once

#include "app/base/data_workers.h"
#include "app/base/deployment.h"
#include "app/data/whatsapp_templates_feed.h"
#include "app/debts/debts_notifier.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/subscribers/subscribers_notifier.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/shell_areas.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex::test {

using namespace Qt::StringLiterals;

// The subscribers' operations the session keeps for the controller's screens.
inline SubscribersNotifier& subscribersOf(const AppController& controller)
{
    return orvex::subscribersOf(controller.registry());
}

inline WhatsAppTemplatesFeed& whatsAppTemplatesOf(const AppController& controller)
{
    return orvex::whatsAppTemplatesOf(controller.registry());
}

inline QByteArray quoted(const char* json)
{
    return QByteArray(json).replace('\'', '"');
}

inline JsonValue js(const char* json)
{
    auto v = parseJson(quoted(json));
    if (!v)
        qFatal("bad fixture: %s", json);
    return *v;
}

// How long a task or a condition may take before the test calls it hung: far above what a loaded
// machine takes for a durable store write or a first connection under the sanitizers.
inline constexpr int kHungAfterMs = 30000;

// Runs a task to its end on the event loop.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = kHungAfterMs)
{
    std::optional<T> out;
    auto runner = [](QCoro::Task<T> t, std::optional<T>* o) -> QCoro::Task<> { *o = co_await std::move(t); };
    auto running = runner(std::move(task), &out);
    if (!QTest::qWaitFor([&] { return out.has_value(); }, timeoutMs))
        qFatal("task did not finish");
    return std::move(*out);
}

inline void await(QCoro::Task<> task, int timeoutMs = kHungAfterMs)
{
    bool done = false;
    auto runner = [](QCoro::Task<> t, bool* d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
    };
    auto running = runner(std::move(task), &done);
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qFatal("task did not finish");
}

// A connectivity look-up whose answer the test sets; counts the look-ups.
struct ScriptedProbe
{
    bool answer = true;
    int calls = 0;

    InternetProbe probe()
    {
        return [this]() -> QCoro::Task<bool> { return answer_(this); };
    }

private:
    static QCoro::Task<bool> answer_(ScriptedProbe* self)
    {
        ++self->calls;
        co_return self->answer;
    }
};

inline JsonValue userJson(
    const QString& id, const QString& role, const QString& lang = u"en"_s, const QString& theme = u"light"_s)
{
    JsonObject u;
    u["id"] = jsonString(id);
    u["username"] = jsonString(u"user"_s + id);
    u["display_name"] = jsonString(u"Name "_s + id);
    u["role"] = jsonString(role);
    u["lang"] = jsonString(lang);
    u["theme_mode"] = jsonString(theme);
    u["collectors_enabled"] = true;
    return u;
}

inline JsonValue routerJson(const QString& id, const QString& name)
{
    JsonObject r;
    r["id"] = jsonString(id);
    r["name"] = jsonString(name);
    return r;
}

inline JsonValue debtsJson(const QString& routerId, const QStringList& usernames)
{
    JsonObject router;
    router["id"] = jsonString(routerId);
    router["name"] = jsonString(u"Router "_s + routerId);
    JsonArray debts;
    for (const QString& name : usernames) {
        JsonObject d;
        d["username"] = jsonString(name);
        d["total_debt_full"] = 10000;
        debts.push_back(d);
    }
    JsonObject summary;
    summary["debtors_count"] = qint64(usernames.size());
    JsonObject data;
    data["router"] = router;
    data["summary"] = summary;
    data["debts"] = debts;
    return data;
}

// A saved account of the switcher; `routerId` also names its router "Router <id>".
inline SavedAccount savedAccount(const QString& userId, const QString& token, qint64 lastUsedAt,
    const QString& role = u"admin"_s, const QString& routerId = {})
{
    SavedAccount a;
    a.userId = userId;
    a.username = u"user"_s + userId;
    a.displayName = u"Name "_s + userId;
    a.role = role;
    a.token = token;
    a.routerId = routerId;
    a.routerName = routerId.isEmpty() ? QString() : u"Router "_s + routerId;
    a.lastUsedAt = lastUsedAt;
    return a;
}

inline PendingOperation operation(
    const QString& id, qint64 attempts = 0, bool replaySafe = true, const QString& label = u"Ali"_s)
{
    PendingOperation op;
    op.opId = id;
    op.kind = u"markMonthPaid"_s;
    op.routerId = u"7"_s;
    op.username = u"ali"_s;
    op.label = label;
    op.args["month_key"] = "2026-11";
    op.createdAt = 1;
    op.attempts = attempts;
    op.replaySafe = replaySafe;
    return op;
}

// A fresh store in a temporary folder, a fake backend the deployment points at,
// the scaled clock and a scripted probe; builds the controller from a start-up
// state the test fills.
class ControllerFixture
{
public:
    // `scale`: how much faster than real time logical time runs (1 for throttle
    // tests).
    explicit ControllerFixture(double scale = 10.0) : clock(scale)
    {
        DeploymentSettings settings;
        settings.backendBaseUrl = backend.baseUrl();
        overrideDeploymentSettingsForTests(settings);
        store = await(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), nullptr));
        if (!store)
            qFatal("store did not open");
        backend.setDefault(u"orvex-api/collectors/pending.php"_s, FakeReply::success(js("{'collections':[]}")));
        backend.setDefault(u"orvex-api/locations/list.php"_s, FakeReply::success(js("{}")));
        backend.setDefault(u"orvex-api/auth/ui_prefs.php"_s, FakeReply::success(js("{'prefs':{}}")));
        backend.setDefault(u"orvex-api/admin/announcements.php"_s, FakeReply::success(js("{'items':[]}")));
        backend.setDefault(u"orvex-api/whatsapp/get_settings.php"_s, FakeReply::success(js("{}")));
        backend.setDefault(u"orvex-api/devices/alert_settings.php"_s, FakeReply::success(js("{}")));
        backend.setDefault(
            u"orvex-api/reseller/users.php"_s, FakeReply::success(js("{'view':'users','total':0,'users':[]}")));
    }

    // As the program does when it quits: the workers still saving caches finish before the store
    // goes, never while the process exits and the SQL driver is already gone.
    ~ControllerFixture()
    {
        notices.reset();
        controller.reset();
        QThreadPool::globalInstance()->waitForDone();
        dataWorkers().waitForDone();
        LocalStore::finishBackgroundWrites();
    }

    // Starts a controller as a run with this stored session would.
    AppController& start(
        const QString& token = {}, const QString& routerId = {}, std::optional<SessionUser> user = std::nullopt)
    {
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        startup->settings.token = token;
        startup->settings.routerId = routerId;
        startup->settings.language = u"en"_s;
        startup->user = user;
        if (!token.isEmpty())
            store->saveToken(token);
        AppController::Options options;
        options.probe = probe.probe();
        controller = std::make_unique<AppController>(store, startup, shellAreas(), options);
        notices = std::make_unique<QSignalSpy>(controller.get(), &AppController::noticePosted);
        return *controller;
    }

    QList<Notice> postedNotices() const
    {
        QList<Notice> out;
        for (const auto& args : *notices)
            out.append(args.at(0).value<Notice>());
        return out;
    }

    QTemporaryDir dir;
    ScaledClock clock;
    FakeBackend backend;
    ScriptedProbe probe;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QSignalSpy> notices;
};

} // namespace orvex::test
