// Every request the program's code can send to the EarthLink panel, and every backend request that
// can carry the EarthLink mark, gets a sample answer in the demo (no "[PROMO] miss" line). The paths
// are read from the sources, so a screen that lands with a new call fails here until the demo
// answers it. And the reviewer's saves of the debts' prices hold for the run.

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/debts/debts_api.h"
#include "app/demo/demo_backend.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_panel.h"
#include "app/demo/demo_world.h"
#include "app/earthlink/el_plan_prices.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

struct SourcePath
{
    QByteArray method;
    QString path;
    QString where;
};

QStringList& missLines()
{
    static QStringList lines;
    return lines;
}

void catchMisses(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(u"[PROMO] miss"_s))
        missLines() << message;
    else if (type == QtFatalMsg)
        abort();
}

QList<std::pair<QString, QString>> sourceFiles()
{
    QList<std::pair<QString, QString>> out;
    const QString root = QStringLiteral(ORVEX_SOURCE_DIR "/app");
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The demo's own answers name the paths they answer.
        if (file.contains(u"/app/demo/"_s))
            continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            out.append({file.mid(root.size() + 1), QString::fromUtf8(f.readAll())});
    }
    return out;
}

// The statement around `at`: from the previous ';' or '{' on.
QString statementBefore(const QString& text, qsizetype at)
{
    const qsizetype from = std::max(text.lastIndexOf(u';', at), text.lastIndexOf(u'{', at));
    return text.mid(from + 1, at - from - 1);
}

// Backend paths ("orvex-api/...php", also through a file's "kBase + ..." constant) in a request
// that names a router's or the session's system, or in the EarthLink room of the backend.
QList<SourcePath> markableBackendPaths()
{
    static const QRegularExpression literal(uR"re("orvex-api/([a-z0-9_/]+\.php)")re"_s);
    static const QRegularExpression base(uR"re(const QString (?:\w+::)?(k\w+) = u"orvex-api/([a-z0-9_/.]*)"_s;)re"_s);
    QList<SourcePath> out;
    for (const auto& [file, text] : sourceFiles()) {
        QList<std::pair<QString, qsizetype>> found;
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            found.append({hit.captured(1), hit.capturedStart()});
        }
        for (auto b = base.globalMatch(text); b.hasNext();) {
            const QRegularExpressionMatch constant = b.next();
            const QString name = constant.captured(1);
            const QString prefix = constant.captured(2);
            const QRegularExpression use(
                QRegularExpression::escape(name) + uR"re(\b(?:\s*\+\s*u"([a-z0-9_/]+\.php)")?)re"_s);
            for (auto u = use.globalMatch(text, constant.capturedEnd()); u.hasNext();) {
                const QRegularExpressionMatch hit = u.next();
                const QString path = prefix + hit.captured(1);
                if (path.endsWith(u".php"_s))
                    found.append({path, hit.capturedStart()});
            }
        }
        for (const auto& [path, at] : found) {
            const QString statement = statementBefore(text, at);
            const bool marked = path.startsWith(u"earthlink/"_s) || statement.contains(u"forRouter("_s)
                || statement.contains(u"forSessionSystem("_s) || statement.contains(u".forSystem("_s);
            // The panel client's own ways through the backend: its demo hook answers before them.
            if (!marked || path == u"earthlink/proxy.php" || path == u"earthlink/relay.php")
                continue;
            // The own system's router tools and traffic: asked only with a MikroTik router's id.
            if (path.startsWith(u"agent/"_s) || path.startsWith(u"traffic/"_s) || path == u"reseller/traffic_usage.php"
                || path == u"reseller/net_alerts.php")
                continue;
            // A SAS4 page's own requests: asked only with its "s4-" router id, never EarthLink's.
            if (path.startsWith(u"sas4/"_s))
                continue;
            out.append({statement.contains(u"::get("_s) ? QByteArray("GET") : QByteArray("POST"), path, file});
        }
    }
    return out;
}

// Panel paths given to the EarthLink client's getJson, postForm or postJson; a literal ending in
// "/" is the start of a path that goes on with a subscriber's index.
QList<SourcePath> panelPaths()
{
    static const QRegularExpression call(
        uR"re(\b(getJson|postForm|postJson)\(\s*(?:QStringLiteral\()?u?"([A-Za-z0-9_/]+)")re"_s);
    QList<SourcePath> out{{"POST", u"token"_s, u"the sign-in"_s}};
    for (const auto& [file, text] : sourceFiles()) {
        if (!text.contains(u"EarthlinkClient"_s) && !file.startsWith(u"earthlink/"_s))
            continue;
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            QString path = hit.captured(2);
            if (path.startsWith(u"orvex-api/"_s))
                continue;
            if (path.endsWith(u'/'))
                path += u"1001"_s;
            out.append({hit.captured(1) == u"getJson"_s ? QByteArray("GET") : QByteArray("POST"), path, file});
        }
    }
    return out;
}

// Marked requests the demo leaves empty on purpose: it keeps no inventory months and no
// collectors, so their reads answer nothing and their writes have nothing to act on.
bool emptyOnPurpose(const QString& path)
{
    return path.startsWith(u"inventory/"_s) || path == u"collectors/decide.php";
}

} // namespace

class TestDemoReach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DeploymentSettings settings;
        settings.reviewBackendUsers = {u"storereview"_s};
        settings.reviewEarthlinkUser = u"review@tamiq7.x"_s;
        settings.reviewEarthlinkPassword = u"Pa55word"_s;
        overrideDeploymentSettingsForTests(settings);
    }

    void everyMarkedBackendCallIsAnswered()
    {
        const QList<SourcePath> paths = markableBackendPaths();
        // The scan itself still finds the calls it is there for.
        const auto has = [&paths](const QString& p) {
            return std::any_of(paths.cbegin(), paths.cend(), [&p](const SourcePath& s) { return s.path == p; });
        };
        QStringList found;
        for (const SourcePath& p : paths)
            found << p.path;
        for (const QString& p : {u"debts/list.php"_s, u"devices/status.php"_s, u"earthlink/plan_prices.php"_s,
                 u"inventory/archive_list.php"_s, u"reseller/nano.php"_s})
            QVERIFY2(has(p), qPrintable(p + u" not among "_s + found.join(u", "_s)));
        QVERIFY(!has(u"auth/login.php"_s));

        const QDateTime now = appClock().now();
        std::unique_ptr<DemoEarthlinkState> world = DemoEarthlinkState::build(now);
        const QString user = world->subscribers.first()->userId;
        QStringList unanswered;
        qInstallMessageHandler(catchMisses);
        for (const SourcePath& p : paths) {
            missLines().clear();
            DemoRequest request;
            request.method = p.method;
            request.path = u"orvex-api/"_s + p.path;
            request.query = {{u"router_id"_s, u"el-41"_s}, {u"username"_s, user}, {u"id"_s, u"x"_s}};
            answerDemoBackend(request, *world, now);
            if (!missLines().isEmpty() && !emptyOnPurpose(p.path))
                unanswered << p.path + u" ("_s + p.where + u')';
        }
        qInstallMessageHandler(nullptr);
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(u", "_s)));
    }

    void everyPanelCallIsAnswered()
    {
        const QList<SourcePath> paths = panelPaths();
        QVERIFY(paths.size() > 4);
        const QDateTime now = appClock().now();
        std::unique_ptr<DemoEarthlinkState> world = DemoEarthlinkState::build(now);
        QStringList unanswered;
        qInstallMessageHandler(catchMisses);
        for (const SourcePath& p : paths) {
            missLines().clear();
            DemoRequest request;
            request.method = p.method;
            request.path = p.path;
            request.body = JsonObject{{"UserID", jsonString(world->subscribers.first()->userId)}};
            answerEarthlinkPanel(request, *world, now);
            if (!missLines().isEmpty())
                unanswered << p.path + u" ("_s + p.where + u')';
        }
        qInstallMessageHandler(nullptr);
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(u", "_s)));
    }

    void debtsPriceSavesHoldForTheRun()
    {
        ScaledClock clock(1000);
        FakeBackend server;
        auto context = std::make_shared<ClientContext>();
        context->demoMode = true;
        context->demoHook = std::make_shared<BackendDemoHook>();
        auto client = BackendClient::configure(
            server.baseUrl(), [] { return u"tok"_s; }, nullptr, context);
        const ElPlanPricesApi prices(client);
        const QString router = u"el-41"_s;
        const auto priceOf = [](const QList<ElPlanPrice>& plans, const QString& plan) {
            for (const ElPlanPrice& p : plans)
                if (p.plan == plan)
                    return std::pair(p.price, p.edited);
            return std::pair(qint64(-1), false);
        };

        const ApiResult<QList<ElPlanPrice>> saved = QCoro::waitFor(prices.savePlanPrice(router, u"Plus"_s, 42000));
        QVERIFY(saved.isSuccess());
        QCOMPARE(priceOf(saved.value(), u"Plus"_s), std::pair(qint64(42000), true));
        QCOMPARE(priceOf(QCoro::waitFor(prices.planPrices(router)).value(), u"Plus"_s), std::pair(qint64(42000), true));

        // A Plus month among the debts costs the saved price.
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        DemoSubscriber& s = *w.subscribers[20];
        w.refills.removeIf([&s](const DemoRefill& r) { return r.userId == s.userId; });
        w.specialDebts.remove(s.userId);
        w.partialPayments.remove(s.userId);
        w.paidRefillKeys.remove(s.userId);
        w.refills.prepend({s.userId, s.userId, s.displayName, u"Plus"_s, appClock().now(), u"3"_s});
        const DebtsSnapshot debts = QCoro::waitFor(DebtsApi(client).fetchDebts(router)).value();
        const auto row = std::find_if(
            debts.debts.cbegin(), debts.debts.cend(), [&s](const Debtor& d) { return d.username == s.userId; });
        QVERIFY(row != debts.debts.cend());
        QCOMPARE(row->totalDebtFull, 42000);

        const ApiResult<QList<ElPlanPrice>> reset
            = QCoro::waitFor(prices.savePlanPrice(router, u"Plus"_s, std::nullopt));
        QCOMPARE(priceOf(reset.value(), u"Plus"_s), std::pair(planByName(u"Plus"_s).price, false));
        QCOMPARE(server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoReach)
#include "tst_demo_reach.moc"
