#pragma once

#include "app/kit/app_card.h"
#include "app/kit/page_frames.h"
#include "app/support/support_models.h"

#include <QCoro/QCoroTask>

#include <QTimer>

class QVBoxLayout;

namespace orvex {

// A card that takes a tap, and a long press (or the context menu, with a mouse).
class SupportTapCard : public AppCard
{
    Q_OBJECT
public:
    explicit SupportTapCard(QWidget* parent = nullptr);

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTimer m_hold;
    bool m_held = false;
};

// A ticket of the centre's list: a tap opens its chat, a long press its management in the staff's
// view.
class SupportTicketCard final : public SupportTapCard
{
    Q_OBJECT
public:
    SupportTicketCard(const SupportTicket& ticket, bool staffView, QWidget* parent = nullptr);

    const SupportTicket& ticket() const { return m_ticket; }

private:
    SupportTicket m_ticket;
};

// The support tickets: a manager's own with the way to a new one, or every manager's for the
// staff with their filter by state and their management. Reloads on a pull, after a new ticket,
// when a chat closes and after each change.
class SupportCenterScreen final : public PageFrame
{
    Q_OBJECT
public:
    SupportCenterScreen(SupportClient client, bool staffView, QWidget* parent = nullptr);

    SupportCenterModel& model() { return m_model; }
    QCoro::Task<> openTicket(SupportTicket ticket);
    QCoro::Task<> openNewTicket();
    QCoro::Task<> manageTicket(SupportTicket ticket);

private:
    void rebuild();
    QWidget* filterChips();
    QWidget* newTicketCard();

    SupportClient m_client;
    SupportCenterModel m_model;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvex
