#pragma once

#include <QPointer>

namespace orvex {

class AppController;

// Lifecycle states of the application as the platform reports them.
enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

// Qt's application state in the platform's terms: active is resumed; inactive
// stays inactive (a dialog over the window); hidden and suspended leave the
// screen.
AppLifecycleState lifecycleFromQt(Qt::ApplicationState state);

// Whether the application counts as in the foreground in that state.
bool isForegroundState(AppLifecycleState state);

// The root host's lifecycle handler: sets `AppForeground`, pauses the
// controller's periodic work and removes the in-app banner when the application
// leaves the screen, and resumes the work when it comes back. A controller that
// is gone (the host unmounted) is left alone.
void onAppLifecycleChanged(const QPointer<AppController>& controller, AppLifecycleState state);

// Runs after every resume; nothing to do on the desktop.
void resumeHook(AppController& controller);
// Runs after the resume's refreshes; nothing to do on the desktop.
void afterRefreshHook(AppController& controller);

} // namespace orvex
