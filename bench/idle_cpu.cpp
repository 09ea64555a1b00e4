// The CPU an idle signed-in screen burns: the system choice screen of a manager, shown offscreen at
// the window's size, left alone. Prints the share of one core after a settling time, and how many
// paints reached widgets the guide pointer does not draw over.
//   bench_idle_cpu [seconds [picture.png]]

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/overlay_host.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/system_choice_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 4.0;
    QTemporaryDir dir;
    auto store = QCoro::waitFor(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), nullptr));
    DefaultSystemNotifier defaultSystem;
    SystemChoiceLoadedNotifier loaded;
    ManagementSystemNotifier systems(store, defaultSystem, loaded);
    AccountSystemsNotifier accountSystems(
        store, []() -> QCoro::Task<std::optional<AccountSystemsStatus>> { co_return std::nullopt; });
    SessionUser user;
    user.id = u"u1"_s;
    user.username = u"ahmed"_s;
    user.displayName = u"Ahmed Karim"_s;
    user.role = u"admin"_s;
    systems.followUserId(user.id);
    accountSystems.followUserId(user.id);
    QWidget window;
    window.resize(480, 900);
    window.setLayoutDirection(textDirectionOf());
    OverlayHost::install(&window);
    auto* screen = new SystemChoiceScreen(systems, defaultSystem, accountSystems, &window);
    screen->setGeometry(0, 0, 480, 900);
    screen->setUser(user);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(3000); // entrances and the pointer's start
    PaintCounter counter;
    for (QWidget* w : window.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    const double cpu0 = cpuSeconds();
    const auto threads0 = threadSeconds();
    QElapsedTimer wall;
    wall.start();
    // An event loop that sleeps until something wakes it (QTest::qWait would wake it every 10 ms).
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), &idle, &QEventLoop::quit);
    idle.exec();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double share = (cpuSeconds() - cpu0) / elapsed;
    const auto threads1 = threadSeconds();
    const QRect area = counter.painted.boundingRect();
    qInfo("idle signed-in screen: %.1f %% of one core over %.1f s; %d paints, painted area bounded by %dx%d "
          "(%.0f %% of the window)",
        100 * share, seconds, counter.paints, area.width(), area.height(),
        100.0 * double(area.width()) * area.height() / (480.0 * 900.0));
    qInfo("  UI thread %.1f %%, Qt's pooled threads %.1f %%", 100 * (threads1.first - threads0.first) / elapsed,
        100 * (threads1.second - threads0.second) / elapsed);
    if (argc > 2) // a picture of the screen as it idles, to look at the pointer's frame
        window.grab().save(QString::fromLocal8Bit(argv[2]));
    QList<std::pair<int, QByteArray>> classes;
    for (auto it = counter.byClass.cbegin(); it != counter.byClass.cend(); ++it)
        classes.append({it.value(), it.key()});
    std::sort(classes.begin(), classes.end(), std::greater<>());
    for (const auto& [count, name] : std::as_const(classes).first(std::min<qsizetype>(classes.size(), 8)))
        qInfo("  %6d paints of %s", count, name.constData());
    return 0;
}
