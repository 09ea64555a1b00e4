// The debts tab with thousands of debtors, opened from the own system's frame of the running
// program (offscreen, the sample backend on 127.0.0.1 started by bench/debts_tab_figures.sh).
// One round a process, so that every figure of a first time is a process's first. Prints one
// line of figures, name=value:
//   open_ms        from the tab's choice until its first frame is painted;
//   open_stall_ms  the longest stall of the event loop in the 3 s after (a 10 ms heartbeat);
//   key_ms         a search keystroke, the worst of 34 (five words typed and taken back letter by letter);
//   key_cpu_ms     the UI thread's own time in the worst keystroke;
//   key_instr_k    the UI thread's instructions in the worst keystroke, in thousands, and
//   key_instr_med_k  the median of the 34: a worst keystroke that ran no more than the others
//                  waited for the machine (-1 where the processor's counter is not offered);
//   key_rows_ms    of a keystroke's own time, the text's change and the rows put anew (before the
//                  layout and paint that follow), the worst of the 34;
//   key_paced_ms   a keystroke typed as a person types (other words, a key every 90 ms, through the
//                  event loop), from when the key was due until its frame, the worst of 36,
//   key_paced_med_ms  their median, key_paced_cpu_ms the UI thread's own time in the worst,
//   key_paced_wait_ms  the longest wait for the event loop before a key, and
//   key_paced_drawn  the looks of one item (heads, avatars, numbers) the 36 drew in place, without
//                  a picture at hand;
//   scroll_ms      one scrolling frame, the worst of 300 steps of 24 px (step and painted strip;
//                  BENCH_SCROLL_REPEAT=N takes the 300 steps N times, for a profiler), and
//   scroll_worst_step  the step of that frame (0 the first),
//   scroll_med_ms  their median, and
//   scrolled_px    how far the steps took the list (7200 when each moved it; -1 when the list of
//                  every debtor was not back before them);
//   rss_mb         the memory the open tab added: RSS after the 3 s less RSS before the choice, each
//                  read once the workers are idle and the C library has handed back its free pages;
//   pay_stall_ms   the longest stall from a payment's optimistic change through its reload;
//   pay_cpu_ms     the UI thread's own work between two heartbeats there, at most (what a loaded
//                  machine's waiting for a core does not explain);
//   pdf_first_ms   the process's first debts report, of the first 2,000 debtors, to PDF bytes, on
//                  the report writer as the reports section asks for it;
//   pdf_stall_ms   the longest stall of the event loop meanwhile;
//   pdf_ms         then the debts report of every debtor.
// XDG_DATA_HOME names the data folder, ORVEX_BASE_URL the backend; BENCH_PAINTS prints what the first
// keystrokes paint; BENCH_KEY_ROUNDS=N types the keystrokes' words N times (for a profiler);
// BENCH_OPEN_PAINTS prints what the window paints from the tab's choice until the list's first frame;
// BENCH_SCROLL_PAINTS=N what the first N scroll steps paint; BENCH_PACED_PAINTS=N the first N paced keystrokes
// (BENCH_PACE_MS=N types them N ms apart);
// BENCH_TURNS prints the event loop's longest turns in the opening and payment phases with their events; BENCH_VERBOSE
// also whether the program is online at each phase (offline, it repaints everything); BENCH_SLIDE_SHOTS=<folder> keeps
// pictures of the window at the tab's first frame and the slide's next three frames (slide-0.png ...).

#include "app/base/data_workers.h"
#include "app/base/seen_tours.h"
#include "app/debts/debt_reports.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/report_document.h"
#include "app/debts/ui/debts_screen.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/shell_page_stack.h"
#include "app/platform/plugin_registry.h"
#include "app/store/guide_seen_store.h"
#include "app/store/prefs_store.h"
#include "bench/program_driver.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

using namespace orvex;
using namespace orvex::bench;
using namespace Qt::StringLiterals;

namespace {

// Notes when a widget has painted.
class PaintWatch final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// With BENCH_PAINTS, prints each widget a keystroke paints, the area it paints and the UI thread's
// time until the next widget's paint (its own paint and what Qt does between): what a keystroke
// makes the window paint beyond the rows that changed, and what each costs.
// A keystroke's two halves, each a function of its own: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*keystrokeText*' --toggle-collect='*keystrokeShown*' counts the keystrokes' work
// alone, the same from run to run where the clock is not.
[[gnu::noinline]] void keystrokeText(QLineEdit* search, const QString& text)
{
    search->setText(text);
}
[[gnu::noinline]] void keystrokeShown()
{
    QCoreApplication::sendPostedEvents();
}

// A paced keystroke: `letter` typed, or a Backspace where it is empty, through the application as a
// person's key goes (what waits for the user to rest sees it), until its frame is painted. A
// Backspace sent straight to the field leaves its text here, so the field is then told. Its own
// function for callgrind's --toggle-collect='*pacedKeystroke*' (BENCH_PACE_MS then spaces the keys
// as far apart as the slowed program needs).
[[gnu::noinline]] void pacedKeystroke(QLineEdit* search, const QString& letter)
{
    if (!letter.isEmpty()) {
        QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, letter, Qt::NoModifier);
    } else {
        const QString before = search->text();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(search, &press);
        QCoreApplication::sendEvent(search, &release);
        if (search->text() == before)
            search->backspace();
    }
    keystrokeShown();
}

class PaintLog final : public QObject
{
public:
    // What each paint was, kept as it came and put in words only in `report`: formatting inside the
    // paint walk counted into the times beside it.
    struct Entry
    {
        const QMetaObject* type;
        QString name;
        QRegion region;
        qint64 cpuAt;
    };
    QList<Entry> entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            entries.append(Entry{watched->metaObject(), watched->objectName(),
                static_cast<QPaintEvent*>(event)->region(), threadCpuNs()});
        return QObject::eventFilter(watched, event);
    }

public:
    // The lines with each paint's time, the last one's until `end`.
    QString report(qint64 end) const
    {
        QStringList out;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry& e = entries.at(i);
            const qint64 us = ((i + 1 < entries.size() ? entries[i + 1].cpuAt : end) - e.cpuAt) / 1000;
            const QRect r = e.region.boundingRect();
            QString rects;
            for (const QRect& part : e.region)
                rects += u" [%1x%2+%3+%4]"_s.arg(part.width()).arg(part.height()).arg(part.x()).arg(part.y());
            out.append(u"%1 us  %2 %3 %4x%5+%6+%7%8"_s.arg(us, 6).arg(QString::fromLatin1(e.type->className()), e.name,
                QString::number(r.width()), QString::number(r.height()), QString::number(r.x()), QString::number(r.y()),
                rects.left(200)));
        }
        return out.join(u"\n  "_s);
    }
};

// The UI thread's time waiting for a core, in ns (/proc's schedstat: on a core, waiting, slices).
qint64 waitedForCoreNs()
{
    QFile f(u"/proc/thread-self/schedstat"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(1).toLongLong() : 0;
}

// BENCH_TURNS: a phase's longest turns of the event loop, from a turn's first event until
// the loop is about to wait again, with their own time, their wait for a core and each event that
// took 0.2 ms or more until the next: a stall of little own time waited (for a core, Qt's pool).
class TurnLog final : public QObject
{
public:
    void start()
    {
        m_block = connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { end(); });
        qApp->installEventFilter(this);
    }
    void stop()
    {
        end();
        disconnect(m_block);
        qApp->removeEventFilter(this);
    }
    QString report() const
    {
        QStringList out;
        for (const Turn& t : m_longest) {
            out.append(u"turn %1 ms (own %2, waiting for a core %3) at %4 s"_s
                           .arg(double(t.endNs - t.startNs) / 1e6, 0, 'f', 2)
                           .arg(double(t.cpuNs) / 1e6, 0, 'f', 2)
                           .arg(double(t.waitNs) / 1e6, 0, 'f', 2)
                           .arg(double(t.startNs) / 1e9, 0, 'f', 6));
            for (qsizetype i = 0; i < t.events.size(); ++i) {
                const qint64 next = i + 1 < t.at.size() ? t.at[i + 1] : t.endNs;
                if (next - t.at[i] >= 200'000)
                    out.append(u"    %1 us %2"_s.arg((next - t.at[i]) / 1000).arg(t.events[i]));
            }
        }
        return out.join(u"\n"_s);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QThread::currentThread() == thread() && m_current.events.size() < 400) {
            if (m_current.events.isEmpty()) {
                m_current.startNs = nowNs();
                m_current.cpuNs = threadCpuNs();
                m_current.waitNs = waitedForCoreNs();
            }
            m_current.at.append(nowNs());
            m_current.events.append(u"%1 %2 type %3"_s.arg(QString::fromLatin1(watched->metaObject()->className()),
                watched->objectName(), QString::number(int(event->type()))));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Turn
    {
        qint64 startNs = 0;
        qint64 endNs = 0;
        qint64 cpuNs = 0;
        qint64 waitNs = 0;
        QList<qint64> at;
        QStringList events;
    };
    void end()
    {
        if (m_current.events.isEmpty())
            return;
        m_current.endNs = nowNs();
        m_current.cpuNs = threadCpuNs() - m_current.cpuNs;
        m_current.waitNs = waitedForCoreNs() - m_current.waitNs;
        m_longest.append(std::exchange(m_current, {}));
        std::sort(m_longest.begin(), m_longest.end(),
            [](const Turn& a, const Turn& b) { return a.endNs - a.startNs > b.endNs - b.startNs; });
        if (m_longest.size() > 6)
            m_longest.resize(6);
    }
    QMetaObject::Connection m_block;
    Turn m_current;
    QList<Turn> m_longest;
};

// The resident memory with nothing in flight: the caches' merges and writes on disk, the workers
// idle, the heap's use steady for a second (what their answers let go gone), and the free pages
// of every heap handed back, so that two readings differ by what is held.
double settledRssMb()
{
    const qint64 from = nowNs();
    LocalStore::finishBackgroundWrites();
    PrefsStore::flushAll();
    std::ignore = QTest::qWaitFor(
        [] {
            return QThreadPool::globalInstance()->activeThreadCount() == 0 && dataWorkers().activeThreadCount() == 0;
        },
        10000);
    double steadyAt = heapInUseMb();
    for (int steady = 0, tries = 0; steady < 10 && tries < 300; ++tries) {
        QTest::qWait(100);
        const double now = heapInUseMb();
        steady = std::abs(now - steadyAt) < 1.0 ? steady + 1 : 0;
        if (steady == 0)
            steadyAt = now;
    }
    malloc_trim(0);
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::fprintf(stderr, "RSS %.1f MB (heap in use %.1f) after %.0f ms\n", procStatusMb("VmRSS:"), heapInUseMb(),
            double(nowNs() - from) / 1e6);
    return procStatusMb("VmRSS:");
}

DebtsScreen* shownDebtsScreen()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* screen = qobject_cast<DebtsScreen*>(w); screen && screen->isVisible())
            return screen;
    return nullptr;
}

// Undoes a round's payment in full at the backend: each paid month (one undo brings back every item
// of a month and row) and each special debt back among the unpaid ones.
bool putBackPaidDebt(AppController& controller, const Debtor& debtor)
{
    const DebtsApi api(controller.client());
    const QString routerId = controller.state().routerId;
    QSet<QString> months;
    bool ok = true;
    const auto await = [&ok](QCoro::Task<CommandResult> undo) {
        std::optional<bool> done;
        detach([](QCoro::Task<CommandResult> undoing, std::optional<bool>* into) -> QCoro::Task<> {
            const CommandResult result = co_await undoing;
            *into = result.isSuccess();
        }(std::move(undo), &done));
        ok = QTest::qWaitFor([&] { return done.has_value(); }, 10000) && *done && ok;
    };
    for (const DebtItem& item : debtor.unpaidItems) {
        if (item.type != u"monthly") {
            await(api.undoSpecialPaid(routerId, debtor.username, item.id.value_or(QString())));
            continue;
        }
        const QString month = item.monthKey.value_or(QString());
        const QString row = item.rowUsername.value_or(QString());
        if (!months.contains(month + u'|' + row)) {
            months.insert(month + u'|' + row);
            await(api.undoMonthPaid(routerId, debtor.username, month, row));
        }
    }
    return ok;
}

int run()
{
    Program program;
    program.start();
    QWidget* card = nullptr;
    if (const int failed = signInSampleManager(&card))
        return failed;
    AppController* controller = program.controller();
    // The guided tours count as seen: a user who works in the tab every day (a dashboard tour left
    // running would paint over the tab's first frame).
    {
        GuideSeenStore seen(controller->store().prefs());
        const QString userId = controller->state().user ? controller->state().user->id : QString();
        for (const QLatin1StringView tour : {kGuideIntroId, "chooser"_L1, "orvex_dashboard"_L1, "subscribers_card"_L1,
                 "devices"_L1, "devices_card"_L1, "debts"_L1, "debts_card"_L1})
            seen.markGuideSeen(userId, QString(tour));
    }
    // The dashboard first, so that the debts tab is opened once everything is in.
    controller->setTab(AppTab::reseller);
    QTest::qWait(300);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    if (!QTest::qWaitFor(
            [&] {
                return !debtsOf(controller->registry()).state().debts.isEmpty()
                    && !debtsOf(controller->registry()).state().loading;
            },
            120000))
        return 4;
    QTest::qWait(3000); // the caches written, the dashboard settled
    // What the sign-in opened over the frame (the backup e-mail question) is closed.
    resetToHome();
    QTest::qWait(1500);
    const double rssBefore = settledRssMb();

    // With BENCH_VERBOSE the phases' starts on the monotonic clock (perf record -k CLOCK_MONOTONIC
    // then shows one phase with --time).
    const auto mark = [](const char* what) {
        if (!qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            return;
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::fprintf(stderr, "PHASE %s %ld.%09ld online=%d\n", what, long(t.tv_sec), long(t.tv_nsec),
            int(!AppTheme::instance().isOffline()));
        // BENCH_PAUSE_PHASE=<phase>: a second's pause before it, for a profiler to attach.
        if (qEnvironmentVariable("BENCH_PAUSE_PHASE") == QLatin1StringView(what)) {
            QTest::qWait(1000);
            clock_gettime(CLOCK_MONOTONIC, &t);
            std::fprintf(stderr, "PHASE %s-go %ld.%09ld\n", what, long(t.tv_sec), long(t.tv_nsec));
        }
    };

    // Opening the tab.
    mark("open");
    const bool logTurns = qEnvironmentVariableIsSet("BENCH_TURNS");
    TurnLog openTurns;
    if (logTurns)
        openTurns.start();
    Heartbeat heartbeat;
    heartbeat.start();
    // The window as each of the slide's first frames left it.
    const QString slideShots = qEnvironmentVariable("BENCH_SLIDE_SHOTS");
    int slideFrame = 0;
    QPointer<ShellPageStack> pages;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* stack = qobject_cast<ShellPageStack*>(w); stack && stack->isVisible())
            pages = stack;
    const auto shootSlide = [&] {
        if (slideShots.isEmpty() || slideFrame > 3 || !pages)
            return;
        pages->window()->grab().save(QDir(slideShots).filePath(u"slide-%1.png"_s.arg(slideFrame++)));
    };
    // The first frame as the choice laid it out; the next ones after each step of the slide.
    QMetaObject::Connection slideSteps;
    if (pages && !slideShots.isEmpty())
        slideSteps = QObject::connect(pages, &ShellPageStack::positionChanged, pages, [&] {
            if (slideFrame > 0)
                QTimer::singleShot(0, pages, shootSlide);
        });
    PaintLog openPaints;
    const bool logOpenPaints = qEnvironmentVariableIsSet("BENCH_OPEN_PAINTS");
    if (logOpenPaints)
        qApp->installEventFilter(&openPaints);
    const qint64 chosen = nowNs();
    controller->setTab(AppTab::debts);
    shootSlide();
    DebtsScreen* screen = nullptr;
    PaintWatch watch;
    qint64 painted = 0;
    // The measured phases run the event loop as the program does: no sleeps between its passes.
    const bool opened = spinUntil(
        [&] {
            if (!screen && (screen = shownDebtsScreen()))
                screen->list()->widget()->installEventFilter(&watch);
            if (watch.painted && !painted)
                painted = nowNs();
            return painted != 0;
        },
        60000);
    if (logOpenPaints) {
        qApp->removeEventFilter(&openPaints);
        std::fprintf(
            stderr, "open paints until the list's first:\n  %s\n", qPrintable(openPaints.report(threadCpuNs())));
    }
    if (!opened || !screen)
        return 5;
    spinFor(3000);
    QObject::disconnect(slideSteps);
    heartbeat.stop();
    if (logTurns) {
        openTurns.stop();
        std::fprintf(stderr, "open stall %.1f ms ended at %.6f; longest turns:\n%s\n", heartbeat.worstMs(),
            heartbeat.worstEndedS(), qPrintable(openTurns.report()));
    }
    const double openMs = double(painted - chosen) / 1e6;
    const double openStall = heartbeat.worstMs();
    const double rssGrowth = settledRssMb() - rssBefore;

    // The backup e-mail question waits until no guided tour runs and may come up over the tab:
    // a user closes it before he types or scrolls under it.
    const auto closeOverlays = [] {
        resetToHome();
        QTest::qWait(500); // its way out
    };
    closeOverlays();
    mark("keys");
    // Search keystrokes: words grown a letter at a time and taken back.
    QList<double> keys;
    QList<double> keysCpu; // the UI thread's own time: what a loaded machine does not explain
    QList<double> keysRows; // of its CPU time the text's change and the rows put anew, before the paint
    QList<qint64> keysInstr;
    const ThreadInstructions instructions;
    QLineEdit* search = screen->searchField();
    QStringList words;
    for (int round = std::max(1, qEnvironmentVariableIntValue("BENCH_KEY_ROUNDS")); round > 0; --round)
        words << u"ali"_s << u"user1"_s << u"حسين"_s << u"077"_s << u"zz"_s;
    for (const QString& word : std::as_const(words)) {
        for (int i = 1; i <= word.size() * 2; ++i) {
            const QString text = word.left(i <= word.size() ? i : word.size() * 2 - i);
            const qint64 t = nowNs();
            const qint64 cpu = threadCpuNs();
            const qint64 instr = instructions.read();
            PaintLog paints;
            const bool logPaints = qEnvironmentVariableIsSet("BENCH_PAINTS")
                && keys.size() < std::max(1, qEnvironmentVariableIntValue("BENCH_PAINTS"));
            if (logPaints)
                qApp->installEventFilter(&paints);
            keystrokeText(search, text);
            keysRows.append(double(threadCpuNs() - cpu) / 1e6);
            keystrokeShown();
            if (logPaints) {
                qApp->removeEventFilter(&paints);
                std::fprintf(stderr, "keystroke %d (\"%s\") paints:\n  %s\n", int(keys.size()), qPrintable(text),
                    qPrintable(paints.report(threadCpuNs())));
            }
            keys.append(double(nowNs() - t) / 1e6);
            keysCpu.append(double(threadCpuNs() - cpu) / 1e6);
            keysInstr.append(instr < 0 ? -1000 : instructions.read() - instr);
            QCoreApplication::processEvents();
        }
    }
    search->setText(QString());
    QTest::qWait(200);

    // Keystrokes as a person types them, a key every 90 ms through the event loop: each figure
    // runs from when its key was due, a turn of other work in its way counted, until its frame is
    // painted. Other words than above, whose rows those keystrokes did not show.
    const int pace
        = qEnvironmentVariableIntValue("BENCH_PACE_MS") > 0 ? qEnvironmentVariableIntValue("BENCH_PACE_MS") : 90;
    QList<double> paced;
    QList<double> pacedWait;
    QList<double> pacedCpu;
    const bool logPaced = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    const qint64 drawnBefore = oneItemLooksDrawnInPlace();
    for (const QString& word : {u"huda"_s, u"zaid4"_s, u"محمد"_s, u"079"_s, u"qj"_s}) {
        for (int i = 1; i <= word.size() * 2; ++i) {
            // Turn by turn until the key is due, never blocked in a wait the dispatcher rounds to a
            // millisecond: a turn that runs past it is what a key then waits for.
            const qint64 due = nowNs() + qint64(pace) * 1000000;
            while (nowNs() < due)
                QCoreApplication::processEvents();
            const qint64 started = nowNs();
            const qint64 cpu = threadCpuNs();
            PaintLog paints;
            const bool logPaints = paced.size() < qEnvironmentVariableIntValue("BENCH_PACED_PAINTS");
            if (logPaints)
                qApp->installEventFilter(&paints);
            pacedKeystroke(search, i <= word.size() ? word.mid(i - 1, 1) : QString());
            if (logPaints) {
                qApp->removeEventFilter(&paints);
                std::fprintf(stderr, "paced keystroke %d paints:\n  %s\n", int(paced.size()),
                    qPrintable(paints.report(threadCpuNs())));
            }
            paced.append(double(nowNs() - due) / 1e6);
            pacedWait.append(double(started - due) / 1e6);
            pacedCpu.append(double(threadCpuNs() - cpu) / 1e6);
        }
    }
    const qint64 pacedDrawn = oneItemLooksDrawnInPlace() - drawnBefore;
    QList<double> pacedSorted = paced;
    std::sort(pacedSorted.begin(), pacedSorted.end());
    if (logPaced) {
        std::fprintf(stderr, "paced keystrokes (ms from due / of it waiting / own time):");
        for (qsizetype i = 0; i < paced.size(); ++i)
            std::fprintf(stderr, " %.2f/%.2f/%.2f", paced[i], pacedWait[i], pacedCpu[i]);
        std::fprintf(stderr, "\n");
    }
    search->setText(QString());
    QTest::qWait(200);
    // The list of every debtor back, room for every step below.
    const bool listedAgain = spinUntil(
        [&] {
            return screen->list()->verticalScrollBar()->maximum() >= 300 * 24 + screen->list()->viewport()->height();
        },
        10000);
    const qsizetype worstKey = std::max_element(keys.cbegin(), keys.cend()) - keys.cbegin();
    QList<qint64> instrSorted = keysInstr;
    std::sort(instrSorted.begin(), instrSorted.end());

    closeOverlays();
    mark("scroll");
    // Scrolling frames: the step, then the strip that came into view painted.
    AnchoredRowList* list = screen->list();
    QList<double> frames;
    QList<double> stepMs;
    QList<double> framesCpu;
    const int scrolledFrom = list->verticalScrollBar()->value();
    const int scrollSteps = 300 * std::max(1, qEnvironmentVariableIntValue("BENCH_SCROLL_REPEAT"));
    const int loggedSteps = qEnvironmentVariableIntValue("BENCH_SCROLL_PAINTS");
    for (int i = 0; i < scrollSteps; ++i) {
        if (i > 0 && i % 300 == 0)
            list->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        PaintLog paints;
        const bool logPaints = i < loggedSteps;
        const qint64 t = nowNs();
        const qint64 cpu = threadCpuNs();
        if (logPaints)
            qApp->installEventFilter(&paints);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 24);
        stepMs.append(double(nowNs() - t) / 1e6);
        QCoreApplication::sendPostedEvents();
        list->viewport()->repaint(QRect(0, list->viewport()->height() - 24, list->viewport()->width(), 24));
        if (logPaints) {
            qApp->removeEventFilter(&paints);
            std::fprintf(stderr, "scroll step %d paints:\n  %s\n", i, qPrintable(paints.report(threadCpuNs())));
        }
        frames.append(double(nowNs() - t) / 1e6);
        framesCpu.append(double(threadCpuNs() - cpu) / 1e6);
    }

    const int scrolledPx = list->verticalScrollBar()->value() - scrolledFrom;
    QList<double> sortedFrames = frames;
    std::sort(sortedFrames.begin(), sortedFrames.end());

    closeOverlays();
    mark("pay");
    // A payment: the optimistic change, the request and the reload that follows it.
    // The backend keeps what a round pays: the debtor's items are put back once the round is done,
    // so every round pays the same debt out of the same list. One without part-payments, which a
    // payment in full drops for good.
    const QList<Debtor>& shownDebts = debtsOf(controller->registry()).state().debts;
    qsizetype payAt = shownDebts.size() / 2;
    while (payAt + 1 < shownDebts.size()
        && (shownDebts.at(payAt).partialPaidK != 0 || shownDebts.at(payAt).partialLocked || shownDebts.at(payAt).deleted
            || shownDebts.at(payAt).unpaidItems.isEmpty()))
        ++payAt;
    const Debtor debtor = shownDebts.at(payAt);
    const auto before = debtsOf(controller->registry()).state().debts.constData();
    Heartbeat payBeat;
    TurnLog turns;
    if (logTurns)
        turns.start();
    payBeat.start();
    const qint64 paid = nowNs();
    auto paying = debtsOf(controller->registry())
                      .payRemaining(controller->state().routerId, debtor.username, debtor.totalDebtFull);
    detach(std::move(paying));
    const bool reloaded = spinUntil(
        [&] {
            return debtsOf(controller->registry()).state().debts.constData() != before
                && !debtsOf(controller->registry()).state().loading
                && debtsOf(controller->registry()).state().busyKeys.isEmpty();
        },
        30000);
    const double payMs = double(nowNs() - paid) / 1e6;
    spinFor(500);
    payBeat.stop();
    if (logTurns) {
        turns.stop();
        std::fprintf(stderr, "pay stall %.1f ms ended at %.6f; longest turns:\n%s\n", payBeat.worstMs(),
            payBeat.worstEndedS(), qPrintable(turns.report()));
    }

    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        std::fprintf(stderr, "open stall %.1f ms ended at %.6f; pay stall %.1f ms (own work %.1f) ended at %.6f\n",
            heartbeat.worstMs(), heartbeat.worstEndedS(), payBeat.worstMs(), payBeat.worstBusyMs(),
            payBeat.worstEndedS());
        std::fprintf(stderr, "keystrokes:");
        for (qsizetype i = 0; i < keys.size(); ++i)
            std::fprintf(stderr, " %.2f/%.2f/%.2f", keys[i], keysCpu[i], keysRows[i]);
        std::fprintf(stderr, "\nscroll steps:");
        for (int i = 0; i < 40; ++i)
            std::fprintf(stderr, " %.1f/%.1f/%.1f", stepMs[i], frames[i], framesCpu[i]);
        QList<qsizetype> byCost(frames.size());
        std::iota(byCost.begin(), byCost.end(), 0);
        std::sort(byCost.begin(), byCost.end(), [&](qsizetype a, qsizetype b) { return frames[a] > frames[b]; });
        std::fprintf(stderr, "\nscroll's worst frames (step: step/frame/own ms):");
        for (qsizetype k = 0; k < std::min<qsizetype>(8, byCost.size()); ++k)
            std::fprintf(stderr, " %d: %.2f/%.2f/%.2f", int(byCost[k]), stepMs[byCost[k]], frames[byCost[k]],
                framesCpu[byCost[k]]);
        std::fprintf(stderr, "\nscroll frames median %.2f, 90th %.2f ms", sortedFrames.at(sortedFrames.size() / 2),
            sortedFrames.at(sortedFrames.size() * 9 / 10));
        std::fprintf(stderr, "\nscroll frames over 8 ms: %d of %d\n",
            int(std::count_if(frames.cbegin(), frames.cend(), [](double f) { return f > 8; })), int(frames.size()));
    }

    mark("pdf");
    // The first report of the process: every debtor.
    ReportHeaderInfo header;
    header.title = u"Debts"_s;
    header.manager = u"manager"_s;
    header.generatedAt = QDateTime::currentDateTime();
    header.arabic = controller->state().language == u"ar";
    // As the reports section does: the rows laid out and written on the report writer while the
    // event loop runs.
    const auto written = [&](const QList<Debtor>& debtors, Heartbeat* beat) {
        if (beat)
            beat->start();
        QFuture<ReportPdf> writing = QtConcurrent::run(
            &reportWriter(), [header, debtors] { return buildAccumulatedDebtsPdf(header, debtors); });
        QFutureWatcher<ReportPdf> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(writing);
        if (!writing.isFinished())
            loop.exec();
        if (beat)
            beat->stop();
        return writing.result();
    };
    Heartbeat pdfBeat;
    const qint64 firstStart = nowNs();
    const ReportPdf first = written(debtsOf(controller->registry()).state().debts.mid(0, 2000), &pdfBeat);
    const double firstMs = double(nowNs() - firstStart) / 1e6;
    const qint64 pdfStart = nowNs();
    const ReportPdf pdf = written(debtsOf(controller->registry()).state().debts, nullptr);
    const double pdfMs = double(nowNs() - pdfStart) / 1e6;

    const bool restored = putBackPaidDebt(*controller, debtor);

    std::printf(
        "debtors=%d open_ms=%.1f open_stall_ms=%.1f key_ms=%.2f key_cpu_ms=%.2f key_instr_k=%lld key_instr_med_k=%lld "
        "key_rows_ms=%.2f key_paced_ms=%.2f key_paced_med_ms=%.2f key_paced_cpu_ms=%.2f key_paced_wait_ms=%.2f "
        "key_paced_drawn=%lld scroll_ms=%.2f scroll_worst_step=%d "
        "scroll_med_ms=%.2f scrolled_px=%d "
        "scroll_cpu_ms=%.2f rss_mb=%.1f pay_stall_ms=%.1f pay_cpu_ms=%.1f "
        "pay_ms=%.0f reloaded=%d pdf_first_ms=%.0f pdf_stall_ms=%.1f pdf_ms=%.0f pdf_kb=%lld built_rows=%d "
        "paid=%s restored=%d\n",
        int(debtsOf(controller->registry()).state().debts.size()), openMs, openStall, keys[worstKey],
        *std::max_element(keysCpu.cbegin(), keysCpu.cend()), static_cast<long long>(keysInstr[worstKey] / 1000),
        static_cast<long long>(instrSorted[instrSorted.size() / 2] / 1000),
        *std::max_element(keysRows.cbegin(), keysRows.cend()), pacedSorted.constLast(),
        pacedSorted.at(pacedSorted.size() / 2), *std::max_element(pacedCpu.cbegin(), pacedCpu.cend()),
        *std::max_element(pacedWait.cbegin(), pacedWait.cend()), static_cast<long long>(pacedDrawn),
        *std::max_element(frames.cbegin(), frames.cend()),
        int(std::max_element(frames.cbegin(), frames.cend()) - frames.cbegin()),
        sortedFrames.at(sortedFrames.size() / 2), listedAgain ? scrolledPx : -1,
        *std::max_element(framesCpu.cbegin(), framesCpu.cend()), rssGrowth, payBeat.worstMs(), payBeat.worstBusyMs(),
        payMs, reloaded ? 1 : 0, first.ok() ? firstMs : -1, pdfBeat.worstMs(), pdfMs,
        static_cast<long long>(pdf.bytes.size() / 1024), int(list->widget()->children().size()),
        qPrintable(debtor.username), restored ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return orvex::bench::runOffscreenProgram(argc, argv, [] { return run(); });
}
