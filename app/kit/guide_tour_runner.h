#pragma once

#include "app/base/seen_tours.h"
#include "app/kit/guide_tour.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvex {

class AnimationActivity;

// Who takes the tours and where the tours he has seen are kept.
struct GuideViewer
{
    QString userId; // empty while signed out
    std::shared_ptr<SeenTours> store; // none: only this run remembers
};

// Set while a tour, or the intro notice before it, is on screen: one tour at a time in the whole
// application.
bool guideTourInProgress();
// Runs `fn` now when no tour is on screen, else once the one on screen has ended; never after
// `context` is gone.
void whenNoGuideTour(QObject* context, std::function<void()> fn);

// Runs `tour` over the screen of `context` when it may start now: not while another runs, only for
// a signed-in user who has not seen it (and has seen its prerequisite), on the top page with its
// animations on, when its condition holds and its anchors are usable. Before the user's first tour
// the intro notice comes first. True: nothing more to try (it ran, was seen, or the screen went);
// false: try again later.
QCoro::Task<bool> runGuideTour(QWidget* context, GuideViewer viewer, GuideTour tour);

// Placed anywhere on a screen, it shows nothing: once the screen has settled (1.4 s) it runs the
// screen's tour, and tries again every 2 s while the screen is shown until the tour has run or has
// been seen.
class GuideTourLauncher final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettle{1400};
    static constexpr std::chrono::milliseconds kRetry{2000};

    GuideTourLauncher(GuideTour tour, QWidget* parent);
    ~GuideTourLauncher() override;

    void setViewer(GuideViewer viewer) { m_viewer = std::move(viewer); }
    const GuideViewer& viewer() const { return m_viewer; }
    const GuideTour& tour() const { return m_tour; }

    bool isDone() const { return m_done; }
    bool hasPendingAttempt() const { return m_timer.isActive(); }
    bool isRunning() const { return m_running; }

signals:
    // Each attempt's answer (tests and pictures follow the launcher through it).
    void attempted(bool finished);

private:
    void dependenciesChanged();
    void schedule(std::chrono::milliseconds wait);
    QCoro::Task<> attempt();

    GuideTour m_tour;
    GuideViewer m_viewer;
    AnimationActivity* m_activity;
    QTimer m_timer;
    bool m_done = false;
    bool m_running = false;
};

} // namespace orvex
