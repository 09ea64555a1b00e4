// The devices tab with hundreds of watched devices, opened from the own system's frame of the
// running program (offscreen, the sample backend on 127.0.0.1 with --devices, started by
// bench/devices_tab_figures.sh). Prints one line of figures, name=value:
//   devices        the devices the tab holds;
//   idle_cpu_pct   the program's CPU over 10 s with the tab left alone (the poll every 3 s, the
//                  pulsing dots) once the fast polls after the fresh read are over, in per cent of
//                  one core;
//   idle_paints_s  paint events a second in that time; idle_max_paint the largest rectangle one
//                  of them repainted (w x h), and the widget class that painted it; idle_full_paints
//                  the paints of half the window or more; idle_dot_paint the largest square a
//                  status dot or its glow repainted;
//   apply_ms       a poll reply of 300 changed statuses merged and the window redrawn, the worst
//                  of 10 (apply_cpu_ms the UI thread's own time), apply_redraws the change
//                  signals it raised (one redraw each).
// BENCH_APPLY_ROUNDS=N adds N rounds of the apply after short waits, for a profiler to sample;
// BENCH_PAINTS=1 prints the paints of the apply's first redraws by widget class.
// XDG_DATA_HOME names the data folder, ORVEX_BASE_URL the backend; BENCH_SHOTS a folder for
// pictures of the tab afterwards, light and dark, in Arabic and English (the tab's own texts; the
// shell's header keeps the program's language).

#include "app/base/texts.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/ui/devices_screen.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_navigator.h"
#include "app/platform/plugin_registry.h"
#include "app/store/guide_seen_store.h"
#include "app/store/prefs_store.h"
#include "bench/program_driver.h"

#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStandardPaths>

#include <algorithm>

using namespace orvex;
using namespace orvex::bench;
using namespace Qt::StringLiterals;

namespace {

// Every paint event of the program while it counts: how many, and the largest rectangle.
class PaintCounter final : public QObject
{
public:
    int paints = 0;
    int fullWindow = 0; // paints of half the window or more
    QSize largest;
    QString largestBy;
    QSize largestDot; // the pulsing dots and their glow layers
    int m_firstFullAt = 0;
    // BENCH_PAINTS: paints by widget class (count and pixels) while `tally` is set.
    bool tally = false;
    QHash<QString, std::pair<int, qint64>> byClass;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints;
            const QSize size = static_cast<QPaintEvent*>(event)->rect().size();
            const QString by = QString::fromLatin1(watched->metaObject()->className());
            const QWidget* parent = static_cast<QWidget*>(watched)->parentWidget();
            if (tally) {
                auto& [count, pixels] = byClass[by];
                ++count;
                pixels += qint64(size.width()) * size.height();
            }
            if (by == u"orvex::StatusDot"
                || (by == u"orvex::ShadowCaster" && parent && parent->inherits("orvex::DeviceAvatar")))
                largestDot = largestDot.expandedTo(size);
            if (fullWindow >= 1 && paints < m_firstFullAt + 80 && qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::fprintf(stderr, "  then %s(%s) %dx%d\n", qPrintable(by), qPrintable(watched->objectName()),
                    size.width(), size.height());
            if (qint64(size.width()) * size.height() >= 480 * 450) {
                if (++fullWindow == 1)
                    m_firstFullAt = paints;
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE") && fullWindow < 4) {
                    QString chain;
                    for (QObject* o = watched; o; o = o->parent())
                        chain += QString::fromLatin1(o->metaObject()->className()) + u'(' + o->objectName() + u") "_s;
                    std::fprintf(stderr, "full paint %s\n", qPrintable(chain));
                }
            }
            if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height()) {
                largest = size;
                largestBy = by;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

DevicesScreen* shownDevicesScreen()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* screen = qobject_cast<DevicesScreen*>(w); screen && screen->isVisible())
            return screen;
    return nullptr;
}

int run()
{
    Program program;
    program.start();
    QWidget* card = nullptr;
    if (const int failed = signInSampleManager(&card))
        return failed;
    AppController* controller = program.controller();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    QTest::qWait(3000);
    resetToHome();
    GuideSeenStore seen(controller->store().prefs());
    const QString userId = controller->state().user ? controller->state().user->id : QString();
    seen.markGuideSeen(userId, u"devices"_s);
    seen.markGuideSeen(userId, u"devices_card"_s);
    controller->setTab(AppTab::devices);
    DevicesScreen* screen = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                screen = shownDevicesScreen();
                return screen && screen->state().devicesList() && !screen->state().loading();
            },
            60000))
        return 4;
    // The fresh read opens 20 s of polls every second; left alone means after them.
    QTest::qWait(qEnvironmentVariableIsSet("BENCH_APPLY_ROUNDS") ? 2000 : 22000);
    // What opened over the tab meanwhile (the backup e-mail question) is closed, as the user would.
    resetToHome();
    QTest::qWait(1000);
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::fprintf(stderr, "after the fast polls: tickers %d active %d visible %d covered %d\n",
            int(screen->state().tickersRunning()), int(screen->state().isActive()), int(screen->isVisible()),
            int(coveredByModal(screen)));
    DevicesScreenState& state = screen->state();
    const int devices = int(state.devicesList()->allDevices().size());

    // Left alone.
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const qint64 wall0 = nowNs();
    const qint64 cpu0 = processCpuNs();
    QTest::qWait(qEnvironmentVariableIsSet("BENCH_APPLY_ROUNDS") ? 500 : 10000);
    const double idleCpu = double(processCpuNs() - cpu0) * 100.0 / double(nowNs() - wall0);
    const double idlePaints = counter.paints / (double(nowNs() - wall0) / 1e9);
    const QSize idleLargest = counter.largest;
    const QSize idleDot = counter.largestDot;
    const int idleFull = counter.fullWindow;
    const QString idleLargestBy = counter.largestBy;

    // A poll reply of 300 changes: merged, one change signal, the window redrawn.
    QList<QString> ids = state.statuses().keys();
    ids.resize(std::min<qsizetype>(300, ids.size()));
    QList<double> apply;
    QList<double> applyCpu;
    int redraws = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&state, &DevicesScreenState::changed, [&redraws] { ++redraws; });
    for (int round = 0; round < qEnvironmentVariableIntValue("BENCH_APPLY_ROUNDS") + 10; ++round) {
        StatusEntries reply;
        for (const QString& id : std::as_const(ids)) {
            DeviceStatus s = *state.statusOf(id);
            // As the backend reports a turn: an uptime while online, none while offline.
            s.status = s.status == u"online" ? u"offline"_s : u"online"_s;
            s.uptime = s.status == u"online" ? u"0d 00:0%1:00"_s.arg(round % 10) : QString();
            s.since = state.nowSecs() - round;
            reply.append({id, s});
        }
        QCoreApplication::processEvents();
        const qint64 t = nowNs();
        const qint64 cpu = threadCpuNs();
        for (const auto& [id, s] : reply)
            state.mergeStatus(id, s);
        const qint64 merged = nowNs();
        emit state.changed();
        const qint64 signalled = nowNs();
        counter.tally = qEnvironmentVariableIsSet("BENCH_PAINTS");
        QCoreApplication::sendPostedEvents();
        counter.tally = false;
        const qint64 posted = nowNs();
        program.window.repaint();
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "merge %.1f cards %.1f first redraw %.1f second redraw %.1f ms at %.6f\n",
                double(merged - t) / 1e6, double(signalled - merged) / 1e6, double(posted - signalled) / 1e6,
                double(nowNs() - posted) / 1e6, double(t) / 1e9);
        apply.append(double(nowNs() - t) / 1e6);
        applyCpu.append(double(threadCpuNs() - cpu) / 1e6);
        QTest::qWait(100);
    }
    QObject::disconnect(counting);
    qApp->removeEventFilter(&counter);
    for (auto it = counter.byClass.cbegin(); it != counter.byClass.cend(); ++it)
        std::fprintf(stderr, "first redraws: %s %d paints %lld px\n", qPrintable(it.key()), it->first,
            static_cast<long long>(it->second));
    if (const QString shots = qEnvironmentVariable("BENCH_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString language = LanguageScope::current().code();
        for (const QString& theme : {u"light"_s, u"dark"_s}) {
            auto switching = controller->setThemeMode(theme);
            detach(std::move(switching));
            QTest::qWait(1500);
            for (const QString& lang : {u"ar"_s, u"en"_s}) {
                LanguageScope::current().setCode(lang);
                QTest::qWait(1500);
                program.window.grab().save(shots + u"/devices_"_s + lang + u'_' + theme + u".png"_s);
            }
        }
        LanguageScope::current().setCode(language);
    }

    std::printf(
        "devices=%d idle_cpu_pct=%.2f idle_paints_s=%.1f idle_max_paint=%dx%d idle_max_by=%s idle_full_paints=%d "
        "idle_dot_paint=%dx%d apply_ms=%.2f "
        "apply_median_ms=%.2f apply_cpu_ms=%.2f apply_redraws=%d\n",
        devices, idleCpu, idlePaints, idleLargest.width(), idleLargest.height(), qPrintable(idleLargestBy), idleFull,
        idleDot.width(), idleDot.height(), *std::max_element(apply.cbegin(), apply.cend()),
        [&] {
            QList<double> sorted = apply;
            std::sort(sorted.begin(), sorted.end());
            return sorted[sorted.size() / 2];
        }(),
        *std::max_element(applyCpu.cbegin(), applyCpu.cend()), redraws / 10);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return orvex::bench::runOffscreenProgram(argc, argv, [] { return run(); });
}
