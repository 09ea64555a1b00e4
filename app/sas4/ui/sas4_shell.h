#pragma once

// The SAS4 shell: the frame of the systems' tabs (devices, dashboard, debts and, for a super admin,
// his panel) with the SAS4 app bar and the session's banner over the tabs. It brings the last tab
// back once a run, refreshes the session every 180 s while the program is in front, and after each
// new refresh hands the subscribers to the reminders.

#include "app/base/enums.h"
#include "app/sas4/s4_enums.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class AppController;
class ProviderScope;
class Sas4DebtsSyncHost;
class Sas4SessionPart;
class SystemShellFrame;
struct Sas4SessionState;

// The frame's key of the SAS4 tabs (`TabEntry::system`).
inline constexpr QLatin1StringView kSas4System("sas4");

QString sas4TabRoute(S4Tab tab);
std::optional<S4Tab> sas4TabOfRoute(const QString& route);
// `admin` shows the dashboard to anyone but a super admin.
S4Tab shownSas4Tab(S4Tab current, bool superAdmin);

class Sas4Shell final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshPeriod{180};

    Sas4Shell(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent = nullptr);
    ~Sas4Shell() override;

    S4Tab shownTab() const { return m_shownTab; }
    SystemShellFrame* frame() const { return m_frame; }
    Sas4DebtsSyncHost* syncHost() const { return m_syncHost; }
    const QTimer& refreshTimer() const { return m_refreshTimer; }
    // How many refreshes the timer started (tests).
    int timedRefreshes() const { return m_timedRefreshes; }

    // Runs after every refresh that brought a new refresh time (the expiry reminders).
    std::function<void(const Sas4SessionState&)> onRefreshed;

private:
    void follow();
    void firstFrame();
    void tick();
    void followForeground();

    ProviderScope& m_scope;
    QPointer<AppController> m_controller;
    QPointer<Sas4SessionPart> m_part;
    SystemShellFrame* m_frame = nullptr;
    Sas4DebtsSyncHost* m_syncHost = nullptr;
    S4Tab m_shownTab = S4Tab::dashboard;
    QTimer m_refreshTimer;
    int m_timedRefreshes = 0;
};

// The shell's menu: the account, "Leave the panel", unlink, and the way back to the choice of system.
QCoro::Task<> openSas4Menu(QWidget* context, ProviderScope& scope);
// Asks, then unlinks the signed-in account; a refusal shows as an error toast.
QCoro::Task<> unlinkSas4AccountFlow(QWidget* context, Sas4SessionPart* part);

} // namespace orvex
