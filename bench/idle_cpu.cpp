// The CPU that screens burn while only their own animation runs, each shown offscreen at the
// window's size and left alone: the system choice screen of a manager with its guide pointer, the
// same with the guide intro notice over it (its rings), the hero ring in each animated style on a
// dashboard card, a Nano reading's live badge and a device's pulsing status dot. Prints for each
// the share of one core after a settling time, how many paints there were and how much of the
// window they covered.
//   bench_idle_cpu [seconds [scene [picture.png]]]   (scene: all, choice, intro, ring, nano, dot,
//                                                     dashboard)
// "dashboard" runs the whole program signed in as the sample manager on its dashboard, the live
// chart sampling every second and two feeders' dots running; it needs the sample backend
// (ORVEX_BASE_URL, as bench/devices_tab_figures.sh starts it) and a data folder of its own
// (XDG_DATA_HOME); "all" leaves it out.
// BENCH_VERBOSE=1 lists every kind of widget that was painted, not only the four most painted.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/status_indicators.h"
#include "app/platform/plugin_registry.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/system_choice_screen.h"
#include "app/store/guide_seen_store.h"
#include "app/store/prefs_store.h"
#include "app/traffic/live_traffic_model.h"
#include "app/traffic/ui/dashboard_traffic.h"
#include "bench/program_driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process's threads: the UI thread's and those of Qt's pooled threads (which
// the raster engine wakes to fill large areas).
std::pair<double, double> threadSeconds()
{
    double ui = 0;
    double pooled = 0;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& tid : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/self/task/"_s + tid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        const double seconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
        if (tid.toLongLong() == getpid())
            ui += seconds;
        else if (name.startsWith("Thread (pooled)"))
            pooled += seconds;
    }
    return {ui, pooled};
}

// Counts paints of every widget in the window.
class PaintCounter final : public QObject
{
public:
    int paints = 0;
    QRegion painted;
    QHash<QByteArray, int> byClass;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints;
            ++byClass[watched->metaObject()->className()];
            auto* w = static_cast<QWidget*>(watched);
            painted += static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(w->window(), QPoint()));
        }
        return false;
    }
};

struct Figures
{
    double share = 0;
    double ui = 0;
    double pooled = 0;
    int paints = 0;
    double coverage = 0; // of the window, by the painted area's bounding box
    QList<std::pair<int, QByteArray>> classes;
};

// Leaves `window` alone for `seconds` after `settle` ms and measures what it burnt.
Figures idleOf(QWidget& window, double seconds, int settle)
{
    QTest::qWait(settle); // entrances, the pointer's start
    PaintCounter counter;
    for (QWidget* w : window.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    window.installEventFilter(&counter);
    const double cpu0 = cpuSeconds();
    const auto threads0 = threadSeconds();
    QElapsedTimer wall;
    wall.start();
    // An event loop that sleeps until something wakes it (QTest::qWait would wake it every 10 ms).
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), &idle, &QEventLoop::quit);
    idle.exec();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const auto threads1 = threadSeconds();
    Figures f;
    f.share = (cpuSeconds() - cpu0) / elapsed;
    f.ui = (threads1.first - threads0.first) / elapsed;
    f.pooled = (threads1.second - threads0.second) / elapsed;
    f.paints = counter.paints;
    const QRect area = counter.painted.boundingRect();
    f.coverage = double(area.width()) * area.height() / (double(window.width()) * window.height());
    for (auto it = counter.byClass.cbegin(); it != counter.byClass.cend(); ++it)
        f.classes.append({it.value(), it.key()});
    std::sort(f.classes.begin(), f.classes.end(), std::greater<>());
    return f;
}

void print(const char* scene, const Figures& f, double seconds)
{
    qInfo("%-22s %5.1f %% of one core over %.1f s (UI thread %.1f %%, pooled threads %.1f %%); %d paints, "
          "%.0f %% of the window",
        scene, 100 * f.share, seconds, 100 * f.ui, 100 * f.pooled, f.paints, 100 * f.coverage);
    for (const auto& [count, name] :
        f.classes.first(std::min<qsizetype>(f.classes.size(), qEnvironmentVariableIsSet("BENCH_VERBOSE") ? 40 : 4)))
        qInfo("    %6d paints of %s", count, name.constData());
}

// The signed-in system choice of a manager, with or without the guide intro notice over it.
struct ChoiceScene
{
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = QCoro::waitFor(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), nullptr));
    DefaultSystemNotifier defaultSystem;
    SystemChoiceLoadedNotifier loaded;
    ManagementSystemNotifier systems{store, defaultSystem, loaded};
    AccountSystemsNotifier accountSystems{
        store, []() -> QCoro::Task<std::optional<AccountSystemsStatus>> { co_return std::nullopt; }};

    void build(QWidget& window)
    {
        SessionUser user;
        user.id = u"u1"_s;
        user.username = u"ahmed"_s;
        user.displayName = u"Ahmed Karim"_s;
        user.role = u"admin"_s;
        systems.followUserId(user.id);
        accountSystems.followUserId(user.id);
        auto* screen = new SystemChoiceScreen(systems, defaultSystem, accountSystems, &window);
        screen->setGeometry(0, 0, window.width(), window.height());
        screen->setUser(user);
    }
};

// A dashboard card on the page's background holding what animates.
QWidget* cardOn(QWidget& window, QWidget* content)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 24, 16, 24);
    auto* card = new AppCard;
    card->contentLayout()->addWidget(content, 0, Qt::AlignHCenter);
    column->addWidget(card);
    column->addStretch(1);
    return card;
}

class PageWindow final : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), appColors().pageBackground);
    }
};

DashboardTraffic* shownDashboardTraffic()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* traffic = qobject_cast<DashboardTraffic*>(w); traffic && traffic->isVisible())
            return traffic;
    return nullptr;
}

// The signed-in dashboard of the running program, left alone with its chart sampling and two
// feeders under it.
int dashboardScene(double seconds, const std::function<void(QWidget&)>& shot)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    PluginRegistry registry;
    registry.add(std::make_unique<bench::FileSecureStorage>(dataFolder + u"/bench-secrets.txt"_s));
    setPluginRegistry(&registry);
    bench::Program program;
    program.start();
    QWidget* card = nullptr;
    if (const int failed = bench::signInSampleManager(&card))
        return failed;
    AppController* controller = program.controller();
    const QString userId = controller->state().user ? controller->state().user->id : QString();
    GuideSeenStore(controller->store().prefs()).markGuideSeen(userId, u"orvex_dashboard"_s);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    DashboardTraffic* traffic = nullptr;
    if (!QTest::qWaitFor([&] { return (traffic = shownDashboardTraffic()) && traffic->model().isSampling(); }, 60000))
        return 4;
    if (qEnvironmentVariableIntValue("BENCH_NO_FEEDERS") == 0)
        traffic->model().setFeeders(
            {TrafficFeeder{u"ether2"_s, u"Line A"_s, u"tx"_s}, TrafficFeeder{u"ether3"_s, u"Line B"_s, u"rx"_s}});
    QTest::qWait(3000);
    // What opened over the dashboard meanwhile (the backup e-mail question) is closed, as the user would.
    resetToHome();
    const double load = [] {
        QFile f(u"/proc/loadavg"_s);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
    }();
    print("dashboard, live chart", idleOf(program.window, seconds, 3000), seconds);
    qInfo("    load average %.2f; sampling %d, %d feeders", load, int(traffic->model().isSampling()),
        int(traffic->model().feeders().size()));
    shot(program.window);
    setPluginRegistry(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 4.0;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"all"_s;
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const auto wanted = [&](const QString& scene) { return only == u"all" || only == scene; };
    const auto shot = [&](QWidget& window, const QString& scene) {
        if (!picture.isEmpty()) // a picture of the screen as it idles, to look at its frame
            window.grab().save(only == u"all" ? scene + u'_' + picture : picture);
    };
    const auto show = [](QWidget& window) {
        window.resize(480, 900);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    };

    if (only == u"dashboard") {
        QApplication::setApplicationName(u"Orvex Pro"_s);
        QApplication::setOrganizationName(u"Orvex"_s);
        return dashboardScene(seconds, [&](QWidget& window) { shot(window, u"dashboard"_s); });
    }
    if (wanted(u"choice"_s)) {
        ChoiceScene scene;
        PageWindow window;
        window.resize(480, 900);
        OverlayHost::install(&window);
        scene.build(window);
        if (!show(window))
            return 1;
        print("system choice", idleOf(window, seconds, 3000), seconds);
        shot(window, u"choice"_s);
    }
    if (wanted(u"intro"_s)) {
        ChoiceScene scene;
        PageWindow window;
        window.resize(480, 900);
        OverlayHost::install(&window);
        scene.build(window);
        if (!show(window))
            return 1;
        detach(showGuideIntro(&window));
        // While its button counts the eight seconds down, then with only the rings moving.
        print("guide intro countdown", idleOf(window, seconds, 1500), seconds);
        print("guide intro notice", idleOf(window, seconds, 8000 - int(seconds * 1000)), seconds);
        shot(window, u"intro"_s);
    }
    if (wanted(u"ring"_s)) {
        for (const QString& style : {u"classic"_s, u"pulse"_s, u"orbital"_s, u"neon"_s, u"liquid"_s}) {
            PageWindow window;
            auto* ring = new StyledProgressRing;
            ring->setStyle(style);
            ring->setValue(0.62);
            ring->setColor(appColors().success);
            cardOn(window, ring);
            if (!show(window))
                return 1;
            print(qPrintable(u"hero ring, "_s + style), idleOf(window, seconds, 1500), seconds);
            shot(window, u"ring_"_s + style);
        }
    }
    if (wanted(u"nano"_s)) {
        PageWindow window;
        cardOn(window, new NanoLiveBadge(true, 0));
        if (!show(window))
            return 1;
        print("Nano live badge", idleOf(window, seconds, 1500), seconds);
        shot(window, u"nano"_s);
    }
    if (wanted(u"dot"_s)) {
        PageWindow window;
        cardOn(window, new StatusDot(u"online"_s, false));
        if (!show(window))
            return 1;
        print("status dot", idleOf(window, seconds, 1500), seconds);
        shot(window, u"dot"_s);
    }
    return 0;
}
