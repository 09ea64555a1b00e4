/*
 * Holds the state behind the support centre's list and one ticket's chat, and talks to the backend
 * through SupportApi. Each operation asks for the session's client afresh, awaits one request,
 * stores the answer and emits signals for the views to redraw. Either model may be destroyed
 * during an await, so a QPointer is checked before any member is touched again. The list reloads
 * after each staff operation, while the chat polls on a timer and merges in its own sends.
 */
#include "app/support/support_models.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/support/support_api.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

// ---- centre ----------------------------------------------------------------------------------

SupportCenterModel::SupportCenterModel(SupportClient client, bool staffView, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_staffView(staffView)
{ }

void SupportCenterModel::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit changed();
}

QList<SupportTicket> SupportCenterModel::visibleTickets() const
{
    if (!m_tickets)
        return {};
    // The filter counts only in the staff's view; for a manager a filter that was set is stored
    // but has no effect here.
    if (!m_staffView || m_filter == u"all")
        return m_tickets->tickets;
    QList<SupportTicket> out;
    for (const SupportTicket& t : m_tickets->tickets)
        if (t.status == m_filter)
            out.append(t);
    return out;
}

QCoro::Task<> SupportCenterModel::load()
{
    // Calling an empty std::function would throw, so an unset provider is treated like one that
    // returns no client.
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, the counter
    // stands at 2 and the answer to load 1 is dropped, whichever arrives first.
    const int generation = ++m_generation;
    QPointer<SupportCenterModel> self(this);
    auto reading = SupportApi(client).tickets();
    const ApiResult<SupportTicketList> result = co_await reading;
    // A later load (a pull, the reload after a chat or a change) has the newer list.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (result.isSuccess()) {
        m_tickets = result.value();
        m_error.clear();
    } else {
        // A failed reload keeps the tickets already held and shows no error; the message is stored
        // only while there is no list at all.
        m_error = m_tickets ? QString() : result.error().message;
    }
    emit changed();
}

// The strings are taken by value so that they live in the coroutine's frame; a reference could
// dangle once it suspends.
QCoro::Task<> SupportCenterModel::setTicketStatus(QString ticketId, QString status)
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    QPointer<SupportCenterModel> self(this);
    auto changing = SupportApi(client).setTicketStatus(ticketId, status);
    const ApiResult<bool> result = co_await changing;
    if (!self)
        co_return;
    if (result.isSuccess())
        emit toast(translate("support_status_changed"), false);
    else
        emit toast(result.error().message, true);
    // Runs after a failure too, so the list returns to what the backend holds.
    auto reloading = load();
    co_await reloading;
}

QCoro::Task<> SupportCenterModel::deleteTicket(QString ticketId)
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    QPointer<SupportCenterModel> self(this);
    auto deleting = SupportApi(client).deleteTicket(ticketId);
    const ApiResult<bool> result = co_await deleting;
    if (!self)
        co_return;
    if (result.isSuccess())
        emit toast(translate("support_deleted_ok"), false);
    else
        emit toast(result.error().message, true);
    auto reloading = load();
    co_await reloading;
}

// ---- chat ------------------------------------------------------------------------------------

SupportChatModel::SupportChatModel(SupportClient client, QString ticketId, bool staffView, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_ticketId(std::move(ticketId)), m_staffView(staffView)
{
    setTimerInterval(m_pollTimer, kPollEvery);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { detach(poll()); });
}

void SupportChatModel::start()
{
    detach(loadTicket());
    // Ticks may come before the detail has arrived, or after it failed to load; poll() ignores
    // them until there is a thread.
    m_pollTimer.start();
}

bool SupportChatModel::typingNow() const
{
    // With a change at 0 s the window ends at 4 s: the poll at 3 s reports typing, the one at 6 s
    // does not. At exactly 4 s it is already over.
    return m_typingUntil && appClock().now() < *m_typingUntil;
}

QCoro::Task<> SupportChatModel::loadTicket()
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    QPointer<SupportChatModel> self(this);
    auto reading = SupportApi(client).ticketDetails(m_ticketId);
    const ApiResult<SupportTicketThread> result = co_await reading;
    if (!self)
        co_return;
    m_loading = false;
    if (result.isSuccess()) {
        m_thread = result.value();
        // Replies and status are copied out because polls and sends update only these copies;
        // m_thread stays as the last load left it.
        m_replies = m_thread->replies;
        m_status = m_thread->ticket.status;
        m_loadError.clear();
    } else {
        m_loadError = m_thread ? QString() : result.error().message;
    }
    emit changed();
    emit composerChanged();
    emit scrollToBottom();
}

QCoro::Task<> SupportChatModel::poll()
{
    if (m_loading || !m_thread || m_pollInFlight)
        co_return;
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    m_pollInFlight = true;
    QPointer<SupportChatModel> self(this);
    auto polling = SupportApi(client).poll(m_ticketId, typingNow());
    const ApiResult<SupportPollResult> result = co_await polling;
    if (!self)
        co_return;
    // Cleared before the result is looked at, otherwise one failed poll would block all later
    // ones.
    m_pollInFlight = false;
    if (!result.isSuccess())
        co_return;
    const SupportPollResult& p = result.value();
    const bool chatChanged = supportChatChanged(m_replies, p.replies);
    if (!chatChanged && p.status == m_status && p.otherSeenAt == m_otherSeenAt && p.otherTyping == m_otherTyping)
        co_return;
    m_replies = p.replies;
    m_status = p.status;
    m_otherSeenAt = p.otherSeenAt;
    m_otherTyping = p.otherTyping;
    emit changed();
    emit composerChanged();
    // A new status or seen stamp alone redraws without moving the reader's position.
    if (chatChanged || p.otherTyping)
        emit scrollToBottom();
}

void SupportChatModel::onReplyChanged(const QString& text)
{
    // The field emptied by a send is no typing.
    if (text == m_replyText)
        return;
    m_typingUntil = appClock().now().addMSecs(kTypingFor.count());
    m_replyText = text;
    emit composerChanged();
}

QCoro::Task<> SupportChatModel::send(bool close)
{
    const QString text = m_replyText.trimmed();
    // An empty text is allowed only together with a close; otherwise the error is shown and
    // nothing is sent.
    if (text.isEmpty() && !close) {
        m_sendError = translate("support_reply_required");
        emit composerChanged();
        co_return;
    }
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client || m_sending)
        co_return;
    m_sending = true;
    m_sendError.clear();
    emit composerChanged();
    QPointer<SupportChatModel> self(this);
    auto sending = SupportApi(client).reply(m_ticketId, text, close);
    const ApiResult<SupportReplyOutcome> result = co_await sending;
    if (!self)
        co_return;
    m_sending = false;
    if (!result.isSuccess()) {
        const QString message = result.error().message;
        // The typed text stays in m_replyText after a failure, so it can be sent again.
        m_sendError = message.isEmpty() ? translate("support_reply_failed") : message;
        emit composerChanged();
        co_return;
    }
    const SupportReplyOutcome& outcome = result.value();
    // Must be emptied before replyCleared is emitted: when the field then reports its empty text,
    // onReplyChanged finds it equal and starts no new typing window.
    m_replyText.clear();
    m_typingUntil.reset();
    // An answer without a status leaves the current one in place.
    m_status = outcome.status.value_or(m_status);
    if (outcome.reply)
        m_replies.append(*outcome.reply);
    emit replyCleared();
    emit changed();
    emit composerChanged();
    emit scrollToBottom();
    if (close)
        emit toast(translate("support_closed_ok"));
}

} // namespace orvex
