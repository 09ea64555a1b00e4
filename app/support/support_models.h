#pragma once

#include "app/support/support_records.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// The session's client when the support screens ask (none: nothing is sent).
using SupportClient = std::function<std::shared_ptr<BackendClient>()>;

// The support centre's list: a manager's own tickets, or every manager's for the staff with their
// filter by state. Loads on demand only; an answer older than the newest load is dropped.
class SupportCenterModel final : public QObject
{
    Q_OBJECT
public:
    SupportCenterModel(SupportClient client, bool staffView, QObject* parent = nullptr);

    bool staffView() const { return m_staffView; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const std::optional<SupportTicketList>& tickets() const { return m_tickets; }
    const QString& filter() const { return m_filter; }
    // "all", or a state the staff's list keeps exactly; a manager's list is never filtered.
    void setFilter(const QString& filter);
    QList<SupportTicket> visibleTickets() const;

    QCoro::Task<> load();
    // The staff's operations: the result as a toast (a failure as an error), then a reload.
    QCoro::Task<> setTicketStatus(QString ticketId, QString status);
    QCoro::Task<> deleteTicket(QString ticketId);

signals:
    void changed();
    void toast(const QString& text, bool error);

private:
    SupportClient m_client;
    bool m_staffView;
    bool m_loading = true;
    QString m_error;
    std::optional<SupportTicketList> m_tickets;
    QString m_filter = QStringLiteral("all");
    int m_generation = 0;
};

// One ticket's chat: the detail, a poll every 3 s (one at a time, a tick that finds one running is
// skipped; a poll that brings nothing new redraws nothing), this side's typing flag for 4 s after
// each change of the reply, and the send. Polls run as long as the model lives.
class SupportChatModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollEvery{3000};
    static constexpr std::chrono::milliseconds kTypingFor{4000};

    SupportChatModel(SupportClient client, QString ticketId, bool staffView, QObject* parent = nullptr);

    const QString& ticketId() const { return m_ticketId; }
    bool staffView() const { return m_staffView; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool pollInFlight() const { return m_pollInFlight; }
    const QString& loadError() const { return m_loadError; }
    const QString& sendError() const { return m_sendError; }
    const std::optional<SupportTicketThread>& thread() const { return m_thread; }
    const QList<SupportReply>& replies() const { return m_replies; }
    const QString& status() const { return m_status; }
    const QString& otherSeenAt() const { return m_otherSeenAt; }
    bool otherTyping() const { return m_otherTyping; }
    const QString& replyText() const { return m_replyText; }
    // Whether this side counts as typing now.
    bool typingNow() const;
    // The viewer's own message: the staff's in the staff's view, the manager's in his.
    bool isMine(const SupportReply& reply) const { return reply.isFromStaff() == m_staffView; }
    bool showsComposer() const { return m_staffView || m_status != u"resolved"; }
    bool showsCloseButton() const { return m_staffView && m_status != u"resolved"; }

    // Loads the detail and starts the poll's timer.
    void start();
    QCoro::Task<> loadTicket();
    QCoro::Task<> poll();
    QCoro::Task<> send(bool close);
    void onReplyChanged(const QString& text);

signals:
    // What the list shows changed (the thread, the replies, the state, the seen stamp, typing): redraw.
    void changed();
    // The reply's text, the send's progress or error, or the state the composer follows changed.
    void composerChanged();
    void scrollToBottom();
    // The send went through: the field empties.
    void replyCleared();
    void toast(const QString& text);

private:
    SupportClient m_client;
    QString m_ticketId;
    bool m_staffView;
    bool m_loading = true;
    bool m_sending = false;
    bool m_pollInFlight = false;
    QString m_loadError;
    QString m_sendError;
    std::optional<SupportTicketThread> m_thread;
    QList<SupportReply> m_replies;
    QString m_status = QStringLiteral("open");
    QString m_otherSeenAt;
    bool m_otherTyping = false;
    QString m_replyText;
    std::optional<QDateTime> m_typingUntil;
    QTimer m_pollTimer;
};

} // namespace orvex
