#pragma once

#include "app/net/session_user.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace orvex {

class AppController;
class ManagementSystemNotifier;
class IconButton;
struct AppState;

// What the router choice screen draws from the application state.
struct RouterChoiceView
{
    bool isCollector = false;
    bool isSuperAdmin = false;
    QString language;
    QList<RouterEntry> routers;
    QString currentId;
    QString routersError;
    bool busy = false;

    static RouterChoiceView of(const AppState& state);
    bool operator==(const RouterChoiceView&) const = default;
};

// One router's card: its icon, name and address, a check mark while it is the current router and,
// for managers, a menu to edit, validate or delete it.
class RouterTile final : public QWidget
{
    Q_OBJECT
public:
    RouterTile(const RouterEntry& router, bool isCurrent, bool showActions, QWidget* parent = nullptr);

    const RouterEntry& router() const { return m_router; }
    bool isCurrent() const { return m_current; }
    IconButton* menuButton() const { return m_menu; }

signals:
    void chosen();
    // "edit", "validate" or "delete".
    void actionChosen(const QString& action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RouterEntry m_router;
    bool m_current;
    IconButton* m_menu = nullptr;
};

// Where a user of the own system picks the router he works on and a manager keeps his routers.
class RouterChoiceScreen final : public QWidget
{
    Q_OBJECT
public:
    RouterChoiceScreen(AppController& controller, ManagementSystemNotifier* systems, QWidget* parent = nullptr);

    const RouterChoiceView& view() const { return m_view; }
    QList<RouterTile*> tiles() const;
    // Tests reach the actions directly.
    QCoro::Task<> chooseRouter(RouterEntry router);
    QCoro::Task<> openAddRouter();
    QCoro::Task<> openEditRouter(QString routerId);
    void openValidation(const QString& routerId);
    QCoro::Task<> confirmDelete(RouterEntry router);
    // Deletes with a code already typed; the error, when any, shows on the screen.
    QCoro::Task<> deleteWithCode(RouterEntry router, QString code);
    QCoro::Task<> refresh();
    QString lastError() const { return m_lastError; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void buildTopBar(QVBoxLayout* layout);
    QWidget* buildBody();
    bool isStillShown() const;

    QPointer<AppController> m_controller;
    QPointer<ManagementSystemNotifier> m_systems;
    RouterChoiceView m_view;
    QVBoxLayout* m_layout;
    QWidget* m_topBar = nullptr;
    QWidget* m_body = nullptr;
    bool m_firstShown = false;
    bool m_refreshing = false;
    QString m_lastError;
};

// The dialog content that asks for the secret code of a delete; closes with the trimmed code.
class DeleteRouterDialog final : public QWidget
{
    Q_OBJECT
public:
    DeleteRouterDialog(const QString& language, const QString& routerName, QWidget* parent = nullptr);
    QString code() const;
    bool canDelete() const;
    void submit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class DecoratedTextField* m_field;
    class ActionButton* m_delete;
};

} // namespace orvex
