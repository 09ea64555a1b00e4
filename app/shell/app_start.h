#pragma once

#include "app/base/providers.h"
#include "app/session/startup_providers.h"
#include "app/session/startup_state.h"
#include "app/shell/store_problem_screen.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace orvex {

class AppRoot;
class RootModel;

// Decodes the logos of the first screens into the pixmap cache, each given at most 2 s, so the
// first frame draws them without popping in. Never fails.
QCoro::Task<> precacheLogos();

// The content widget of the window: owns the provider scope of the run and the application root
// inside it. Children go before the scope, so no screen outlives the controller it watches.
class AppFrame final : public QWidget
{
    Q_OBJECT
public:
    explicit AppFrame(QWidget* parent = nullptr);
    ~AppFrame() override;

    ProviderScope& scope() { return *m_scope; }
    AppRoot* root() const { return m_root; }
    // Builds the root over `model`, with the splash hand-over on top.
    AppRoot* showRoot(RootModel* model);

private:
    std::unique_ptr<ProviderScope> m_scope;
    AppRoot* m_root = nullptr;
};

// The session of a frame that went while a debt operation the disk refused was still on its way
// (the window closed, SIGTERM): it stays until that operation was answered, at most `limit`, and
// goes then with the calls it left. The end of the run calls it before the last writes.
void endLingeringSession(std::chrono::milliseconds limit);

// Builds the model the root watches from the scope; set by the entry point (the controller's
// adapter), replaceable in tests.
using RootModelFactory = std::function<RootModel*(ProviderScope& scope, QObject* parent)>;

// `main`: notifier, last run, root inside the scope, logo precache, splash removal, in this order.
// `present` hands the frame to the window; `releaseSplash` lets the first frame show. Completes
// after the splash has been removed; returns false when even the fallback store could not open.
QCoro::Task<bool> runApplication(QString preferencesPath, std::function<void(QWidget*)> present,
    std::function<void()> releaseSplash, RootModelFactory makeModel);

} // namespace orvex
