#pragma once

// The reseller's EarthLink support tickets: the list read ten at a time as it scrolls, narrowed by
// status on the device, with EarthLink's total and the "New ticket" button; one ticket in full with
// its replies (or the way to EarthLink's portal, where the replies are); the row of actions under
// every ticket (replies, rating, comment).

#include "app/base/json.h"
#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_tickets.h"
#include "app/earthlink/ui/el_ticket_sheets.h"
#include "app/kit/page_frames.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class ElListFooterView;
class GradientButton;

// The status chip, the number and the creation time of a ticket.
class TicketHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit TicketHeader(const JsonObject& ticket, QWidget* parent = nullptr);
};

// Under a ticket: its replies (opens the ticket; disabled without an action), its rating or "Rate",
// and "Comment".
class TicketActionsRow final : public QWidget
{
    Q_OBJECT
public:
    TicketActionsRow(
        TicketClientSource client, JsonObject ticket, std::function<void()> open = {}, QWidget* parent = nullptr);
    QAbstractButton* repliesButton() const { return m_replies; }
    QAbstractButton* rateButton() const { return m_rate; }
    QAbstractButton* commentButton() const { return m_comment; }

private:
    QAbstractButton* m_replies;
    QAbstractButton* m_rate;
    QAbstractButton* m_comment;
};

// One reply: a round badge, its date and its text.
class TicketResponseCard final : public QWidget
{
    Q_OBJECT
public:
    explicit TicketResponseCard(const JsonObject& reply, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One ticket on its own page.
class TicketView final : public PageFrame
{
    Q_OBJECT
public:
    TicketView(TicketClientSource client, JsonObject ticket, QWidget* parent = nullptr);
    // "See the replies on Earthlink's portal"; nullptr when the ticket has replies.
    QAbstractButton* portalButton() const { return m_portal; }
    int replyCards() const { return m_replyCards; }

private:
    QAbstractButton* m_portal = nullptr;
    int m_replyCards = 0;
};

// The content of the status sheet: "All", "Open" and "Closed", the current one checked.
class TicketStatusSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit TicketStatusSheet(TicketFilter current, QWidget* parent = nullptr);
};

class TicketsPage final : public PageFrame
{
    Q_OBJECT
public:
    // `openNewTicket` opens the new ticket form and tells whether a ticket was sent.
    TicketsPage(
        TicketClientSource client, std::function<QCoro::Task<bool>(QWidget*)> openNewTicket, QWidget* parent = nullptr);

    ElPagedList& list() const { return *m_list; }
    TicketFilter filter() const { return m_filter; }
    void setFilter(TicketFilter filter);
    int shownRows() const { return m_shown; }
    ElListFooterView* footer() const { return m_footer; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QAbstractButton* newTicketButton() const;
    QString totalText() const;

    // The pull-down: the first page again, unless a page is loading.
    void refresh();
    // The filter button and chip: the status sheet, then the filter chosen (no load).
    QCoro::Task<> openTicketSheet();
    // "New ticket": the form, then the list from the start when a ticket was sent.
    QCoro::Task<> openNewTicketPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderHeader();
    QString text(const QString& arabic, const QString& english) const;

    TicketClientSource m_client;
    std::function<QCoro::Task<bool>(QWidget*)> m_openNewTicket;
    QString m_lang;
    ElPagedList* m_list;
    TicketFilter m_filter = TicketFilter::all;
    int m_shown = 0;
    bool m_loadAsked = false;
    QScrollArea* m_scroll;
    QWidget* m_header;
    QLabel* m_total;
    QWidget* m_rows;
    QVBoxLayout* m_rowList;
    ElListFooterView* m_footer;
    GradientButton* m_new;
};

} // namespace orvex
