#pragma once

#include "app/admin/admin_announcement.h"
#include "app/kit/app_card.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <functional>

class QVBoxLayout;

namespace orvex {

class AnnouncementsCentreState;
class AppMenu;
class AppController;

// One announcement of the centre: status and flags, the preview as managers see it, the targeting
// and schedule chips, the counters and the push state, and the menu of what its status allows.
// Ended and paused ones are drawn faded.
class AnnouncementListItem final : public AppCard
{
    Q_OBJECT
public:
    AnnouncementListItem(const AdminAnnouncementItem& item, std::function<void()> onEdit,
        std::function<void(const QString& action)> onAction, QWidget* parent = nullptr);

    const AdminAnnouncementItem& item() const { return m_item; }
    // The menu's entries as (action key, label), in order.
    QList<std::pair<QString, QString>> menuEntries() const;
    // Fills `menu` with those entries, each carrying its key as data; "delete" is drawn in red.
    void fillMenu(AppMenu& menu) const;
    // Runs the menu's entry as a pick of it would.
    void choose(const QString& action);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu(QWidget* anchor);

    AdminAnnouncementItem m_item;
    std::function<void()> m_onEdit;
    std::function<void(const QString&)> m_onAction;
};

// The staff's announcements: filter chips by status and system, the cards, the way into the
// editor; reloads on a pull, after every action and after a save.
class AnnouncementsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit AnnouncementsScreen(AppController* controller, QWidget* parent = nullptr);
    // Over a state of the caller's making (tests, the gallery).
    AnnouncementsScreen(AnnouncementsCentreState* state, AppController* controller, QWidget* parent = nullptr);

    AnnouncementsCentreState& state() const { return *m_state; }
    QCoro::Task<> openEditor(std::optional<AdminAnnouncementItem> item);
    QCoro::Task<> runAction(AdminAnnouncementItem item, QString action);
    QList<AnnouncementListItem*> cards() const;

signals:
    // An action's answer has been shown and its reload has run.
    void actionFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* statusChips();
    QWidget* systemChips();
    QWidget* messagePanel(Icon icon, const QString& title, const QString& subtitle, bool retry);
    void refreshBoards();

    AnnouncementsCentreState* m_state;
    QPointer<AppController> m_controller;
    QVBoxLayout* m_column = nullptr;
    std::function<void()> m_placeButton;
};

// The editor page as a route's page: the item to edit, none for a new one.
QWidget* makeAnnouncementEditor(AppController* controller, std::optional<AdminAnnouncementItem> item);

} // namespace orvex
