/*
 * Makes the tour launchers of a screen and hands each the current user's id with one shared store
 * of seen tours. A state change reaches the launchers only when the user id differs, and being
 * signed out counts as an empty id.
 */
#include "app/routers/ui/screen_tours.h"

#include "app/kit/guide_tour_runner.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/store/guide_seen_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

void installScreenTours(QWidget* screen, AppController* controller, const QList<GuideTour>& tours)
{
    if (!controller)
        return;
    const auto store = std::make_shared<GuideSeenStore>(controller->store().prefs());
    const QString userId = controller->state().user ? controller->state().user->id : QString();
    // Guarded pointers, because a launcher may be deleted while the connection below still lists
    // it.
    QList<QPointer<GuideTourLauncher>> launchers;
    for (const GuideTour& tour : tours) {
        auto* launcher = new GuideTourLauncher(tour, screen);
        launcher->setObjectName(u"tour:"_s + tour.id);
        launcher->setViewer(GuideViewer{userId, store});
        launchers.append(launcher);
    }
    // With the screen as context, the connection ends when the screen is destroyed.
    QObject::connect(controller, &AppController::changed, screen,
        [launchers, store](const AppState& previous, const AppState& next) {
            const QString before = previous.user ? previous.user->id : QString();
            const QString now = next.user ? next.user->id : QString();
            if (before == now)
                return;
            for (const QPointer<GuideTourLauncher>& launcher : launchers)
                if (launcher)
                    launcher->setViewer(GuideViewer{now, store});
        });
}

} // namespace orvex
