/*
 * Attaches a guide tour to a screen and keeps its viewer in step with the signed-in user. The
 * launcher is a child of the screen and also the context of the connection, so both end with it.
 */
#include "app/subscribers/ui/tour_launchers.h"

#include "app/kit/guide_tour_runner.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/store/guide_seen_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString viewerIdOf(const AppState& state)
{
    // An empty id stands for nobody signed in.
    return state.user ? state.user->id : QString();
}

} // namespace

GuideTourLauncher* installTourLauncher(QWidget* screen, AppController* controller, GuideTour tour)
{
    if (!controller || !screen)
        return nullptr;
    // One store serves the first viewer and later ones; the connection's lambda shares its
    // ownership.
    const auto store = std::make_shared<GuideSeenStore>(controller->store().prefs());
    auto* launcher = new GuideTourLauncher(std::move(tour), screen);
    launcher->setObjectName(u"tour:"_s + launcher->tour().id);
    launcher->setViewer(GuideViewer{viewerIdOf(controller->state()), store});
    QPointer<GuideTourLauncher> guard(launcher);
    QObject::connect(
        controller, &AppController::changed, launcher, [guard, store](const AppState& previous, const AppState& next) {
            // Other state changes leave the viewer as it is.
            if (guard && viewerIdOf(previous) != viewerIdOf(next))
                guard->setViewer(GuideViewer{viewerIdOf(next), store});
        });
    return launcher;
}

} // namespace orvex
