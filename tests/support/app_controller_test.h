#pragma once

#include "app/session/app_controller.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace orvex {

// What the tests read and drive of the controller beside what the program calls: its timers,
// probes and replay, the held outbox, the UI-preference sync and the pending sign-in name.
class AppControllerTest
{
public:
    static std::optional<QString> pendingSignInUsername(const AppController& c) { return c.m_pendingSignInUsername; }
    static QCoro::Task<> checkConnectivity(AppController& c) { return c.checkConnectivity(); }
    static void setOnline(AppController& c, bool online) { c.setOnline(online); }
    static const QList<PendingOperation>& heldOperations(const AppController& c) { return c.m_heldOperations; }
    // Operations whose first write to the disk has not ended yet.
    static QList<PendingOperation>& queuedOperations(AppController& c) { return c.m_queuedOperations; }
    // Ids of the operations being sent right now; a replay skips them.
    static QSet<QString>& inFlightOperationIds(AppController& c) { return c.m_inFlightOperationIds; }
    static bool replayRunning(const AppController& c) { return c.m_replayRunning; }
    static int failedProbes(const AppController& c) { return c.m_failedProbes; }
    static bool connectivityTimerActive(const AppController& c) { return c.m_connectivityTimer != nullptr; }
    static bool refreshTimerActive(const AppController& c) { return c.m_refreshTimer != nullptr; }
    static QCoro::Task<> syncUiPrefs(AppController& c, JsonObject changes) { return c.syncUiPrefs(std::move(changes)); }
    static QCoro::Task<> loadUiPrefs(AppController& c) { return c.loadUiPrefs(); }
    static int uiPrefsRevision() { return AppController::uiPrefsRevision(); }
    static void runLater(AppController& c, std::function<void()> callback, std::chrono::milliseconds delay)
    {
        c.runLater(std::move(callback), delay);
    }
    static void postNotice(AppController& c, const QString& text, bool quiet = false) { c.postNotice(text, quiet); }
    // What the areas registered, for a test that adds a part of its own.
    static SessionRegistry& registry(AppController& c) { return c.m_registry; }
};

} // namespace orvex
