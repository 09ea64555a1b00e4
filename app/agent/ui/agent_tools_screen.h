#pragma once

#include "app/agent/agent_tools_model.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <QCoro/QCoroTask>

class QScrollArea;
class QStackedLayout;
class QLabel;

namespace orvex {

class AgentBusyLayer;
class AgentToolGrid;
class AppController;
class IconButton;

// One tile of the tools grid.
struct AgentToolBadge
{
    Icon icon;
    QString label;
    QColor color;
};
struct AgentToolEntry
{
    QString key;
    Icon icon;
    QColor color;
    QString title;
    QString description;
    std::function<void()> onTap;
    std::optional<AgentToolBadge> badge;
};

// The agent tools: the operations the backend runs on the manager's current router, each a tile
// that opens its sheet or page; the screen covers itself while an action runs.
class AgentToolsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit AgentToolsScreen(AppController& controller, QWidget* parent = nullptr);

    AgentToolsModel& model() { return m_model; }
    AgentToolGrid* grid() const { return m_grid; }
    QList<AgentToolEntry> entries();
    // The current router's name under the title.
    QString routerName() const;

    QCoro::Task<> showEmergencyStop();
    QCoro::Task<> emergencyStop(QWidget* sheet, QString action);
    QCoro::Task<> openNanoLogin(NanoCredentials loaded);
    QCoro::Task<> openTimeUnify();
    QCoro::Task<> openSpeedTool();
    QCoro::Task<bool> unlockSpeedTool();
    QCoro::Task<> openSpeedToolSheet(AgentInfo info);
    QCoro::Task<> openBackupSheet();
    QCoro::Task<> openIspOutage();
    QCoro::Task<> openRoutingSwitches();
    QCoro::Task<> openCompensation();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    QPointer<AppController> m_controller;
    AgentToolsModel m_model;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QLabel* m_errorView;
    QScrollArea* m_scroll;
    QLabel* m_routerLabel;
    IconButton* m_refresh;
    AgentToolGrid* m_grid;
    AgentBusyLayer* m_busy;
    bool m_started = false;
};

// The tiles laid out in two columns from 330 wide (each 1.28 times as wide as high), else in one
// (4 times as wide as high), 10 apart.
class AgentToolGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentToolGrid(QWidget* parent = nullptr);
    void setEntries(const QList<AgentToolEntry>& entries);
    static int columnsFor(int width) { return width >= 330 ? 2 : 1; }
    int columns() const { return columnsFor(width()); }
    QList<QAbstractButton*> tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    // Each tile's height at a grid `width`: the ratio of its column count, or more when a text
    // needs it.
    int tileHeightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QList<QAbstractButton*> m_tiles;
};

} // namespace orvex
