/*
 * Decides whether a guided tour may start, runs it, and lets a launcher widget retry it. The
 * launcher's timer calls attempt(), which awaits runGuideTour(); that checks its conditions, then
 * holds the global flag through the intro notice and the tour. A true answer ends the launcher's
 * work, while a false one re-arms the timer if animations are still on. Callers of
 * whenNoGuideTour() queue up and are released when the flag clears.
 */
#include "app/kit/guide_tour_runner.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/kit/animation_switch.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_tour_overlay.h"

#include <utility>

namespace orvex {

namespace {

bool g_inProgress = false;

// Who waits for the tour on screen to end.
QList<std::pair<QPointer<QObject>, std::function<void()>>>& tourWaiters()
{
    static QList<std::pair<QPointer<QObject>, std::function<void()>>> waiters;
    return waiters;
}

// Clears the flag on every way out of a run, also when a step throws.
struct InProgressScope
{
    InProgressScope() { g_inProgress = true; }
    ~InProgressScope()
    {
        g_inProgress = false;
        // After the run has unwound, not inside it.
        const auto waiters = std::exchange(tourWaiters(), {});
        // Passing the context to the timer also drops the call if it dies before the event loop
        // gets there.
        for (const auto& [context, fn] : waiters)
            if (context)
                QTimer::singleShot(0, context, fn);
    }
    InProgressScope(const InProgressScope&) = delete;
    InProgressScope& operator=(const InProgressScope&) = delete;
};

} // namespace

bool guideTourInProgress()
{
    return g_inProgress;
}

void whenNoGuideTour(QObject* context, std::function<void()> fn)
{
    if (!context || !fn)
        return;
    if (!g_inProgress) {
        fn();
        return;
    }
    tourWaiters().append({QPointer<QObject>(context), std::move(fn)});
}

// The arguments are taken by value because the coroutine outlives the call that starts it. Nothing
// suspends between the flag test and InProgressScope, so a second run cannot slip in.
QCoro::Task<bool> runGuideTour(QWidget* context, GuideViewer viewer, GuideTour tour)
{
    if (g_inProgress)
        co_return false;
    const QString userId = viewer.userId;
    if (userId.isEmpty())
        co_return false;
    const std::shared_ptr<SeenTours> store = viewer.store ? viewer.store : runOnlySeenTours();
    if (store->isGuideSeen(userId, tour.id))
        co_return true;
    if (!tour.prerequisite.isEmpty() && !store->isGuideSeen(userId, tour.prerequisite))
        co_return false;
    QPointer<QWidget> screen(context);
    if (!screen)
        co_return true;
    QWidget* route = guideRouteOf(screen);
    if (!route || !isGuideRouteCurrent(route))
        co_return false;
    if (!animationsEnabledFor(screen))
        co_return false;
    if (tour.condition && !tour.condition())
        co_return false;
    for (const QString& key : std::as_const(tour.anchorKeys)) {
        if (!findGuideAnchor(key, route))
            co_return false;
    }

    // Taken only after the refusals above, so a launcher polling every 2 s neither raises the flag
    // nor releases the waiters in vain.
    InProgressScope busy;
    QPointer<QWidget> screenRoute(route);
    if (!store->isGuideSeen(userId, QString(kGuideIntroId))) {
        if (!screen)
            co_return false;
        auto intro = showGuideIntro(screen);
        co_await std::move(intro);
        // Recorded before the screen is checked again: if the page went away during the notice,
        // the notice still counts as seen.
        store->markGuideSeen(userId, QString(kGuideIntroId));
    }
    if (!screen || !screenRoute)
        co_return false;
    QList<GuideStep> steps = tour.buildSteps ? tour.buildSteps(screen) : QList<GuideStep>();
    auto shown = pushGuideTourRoute(screen, std::move(steps), screenRoute);
    const bool finished = co_await std::move(shown);
    // A tour broken off is not recorded, yet the answer is true: this launcher stops, but a new
    // one can run the tour again.
    if (finished)
        store->markGuideSeen(userId, tour.id);
    co_return true;
}

GuideTourLauncher::GuideTourLauncher(GuideTour tour, QWidget* parent)
    : QWidget(parent),
      m_tour(std::move(tour)),
      m_activity(new AnimationActivity(this, AnimationActivity::Follows::page))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    show(); // shown with its screen, so that it follows the screen's visibility
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(attempt()); });
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { dependenciesChanged(); });
    // Right after creation counts as a change too (the screen may already be shown).
    QTimer::singleShot(0, this, [this] { dependenciesChanged(); });
}

GuideTourLauncher::~GuideTourLauncher()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
}

// Every change restarts the full wait, so changes at 0 and 1.0 s lead to one attempt at 2.4 s.
void GuideTourLauncher::dependenciesChanged()
{
    if (m_done)
        return;
    m_timer.stop();
    if (!animationsEnabledFor(this))
        return;
    schedule(kSettle);
}

void GuideTourLauncher::schedule(std::chrono::milliseconds wait)
{
    m_timer.stop();
    appClock().noteWait(wait);
    setTimerInterval(m_timer, wait);
    m_timer.start();
}

QCoro::Task<> GuideTourLauncher::attempt()
{
    // The timer can fire again during a run; that call just leaves, as the running attempt
    // schedules any retry itself.
    if (m_done || m_running)
        co_return;
    m_running = true;
    // The launcher may be destroyed while the tour is awaited, so members are off limits
    // afterwards until this is checked.
    QPointer<GuideTourLauncher> guard(this);
    auto run = runGuideTour(this, m_viewer, m_tour);
    const bool finished = co_await std::move(run);
    if (!guard)
        co_return;
    m_running = false;
    if (finished)
        m_done = true;
    else if (animationsEnabledFor(this))
        schedule(kRetry);
    emit attempted(finished);
}

} // namespace orvex
