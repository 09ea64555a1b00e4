#pragma once

#include "app/kit/page_frames.h"
#include "app/support/support_models.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class TextArea;

class ValueAnimation;

// One ticket's chat: the ticket, the state's banner, the bubbles of both sides with the seen ticks
// on the viewer's own, the other side's typing, and the composer (always for the staff, while not
// resolved for a manager). The list is built again only when what it shows changed.
class SupportChatScreen final : public PageFrame
{
    Q_OBJECT
public:
    SupportChatScreen(SupportClient client, QString ticketId, bool staffView, QWidget* parent = nullptr);

    SupportChatModel& model() { return m_model; }
    // How many times the list was built (each poll that brought something new adds one).
    int listBuilds() const { return m_listBuilds; }
    TextArea* replyEdit() const { return m_reply; }

private:
    void rebuildList();
    void refreshComposer();
    void scrollToEnd();
    QWidget* ticketCard() const;
    QWidget* bubble(const SupportReply& reply) const;
    QWidget* typingPill() const;

    SupportChatModel m_model;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    QWidget* m_composer;
    QLabel* m_sendError;
    TextArea* m_reply;
    QAbstractButton* m_send;
    QPushButton* m_close;
    ValueAnimation* m_scrolling;
    int m_listBuilds = 0;
};

} // namespace orvex
