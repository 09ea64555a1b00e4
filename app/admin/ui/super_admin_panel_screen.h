#pragma once

#include "app/admin/manager_activity.h"
#include "app/admin/manager_list.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvex {

class AppController;
class StaffListFrame;
class SuperAdminPanelState;

// The staff's home: the activity cards, then every manager under the system chips, the status
// counters and the search, each row with its menu of actions. A tab of the own shell when embedded
// (no back control), else a pushed page.
class SuperAdminPanelScreen final : public PageFrame
{
    Q_OBJECT
public:
    SuperAdminPanelScreen(AppController* controller, bool embedded, QWidget* parent = nullptr);
    // Over a state of the caller's making (tests, the gallery); the screen takes it and starts it.
    SuperAdminPanelScreen(SuperAdminPanelState* state, bool embedded, QWidget* parent = nullptr);

    SuperAdminPanelState& state() const { return *m_state; }
    QLineEdit* searchField() const { return m_search; }
    // The row menu's actions, by the entry's object name ("support", "deactivate", "reactivate",
    // "edit", "delete"), as the menu runs them.
    QCoro::Task<> runAction(ManagerSummary manager, QString action);

signals:
    // An action's call has been answered and its effects (toast, reload) have run.
    void actionFinished();

private:
    void rebuild();
    void rebuildRows();
    void openMenu(const ManagerSummary& manager, QWidget* anchor);
    QCoro::Task<> openQuickActions();
    QCoro::Task<> openActivity(std::optional<ActivityLevel> level);
    // The support centre in the staff's view; the panel reloads when it closes.
    QCoro::Task<> openSupport();
    // The manager form, adding without a manager; the panel reloads after a save.
    QCoro::Task<> openEditor(std::optional<ManagerSummary> manager);
    QWidget* buildCards();
    QWidget* buildChips();
    QWidget* buildCounters();
    QWidget* buildNewStrip();
    QWidget* buildRow(const ManagerSummary& manager);
    QString pick(const QString& arabic, const QString& english) const;

    SuperAdminPanelState* m_state;
    bool m_embedded;
    StaffListFrame* m_stack = nullptr;
    QVBoxLayout* m_top = nullptr;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_rows = nullptr;
    IconButton* m_refresh = nullptr;
    IconButton* m_support = nullptr;
    QLabel* m_badge = nullptr;
};

} // namespace orvex
