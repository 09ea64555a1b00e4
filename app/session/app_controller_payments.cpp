// Payments around the debt operations: the add-debt search, cancelling partial payments and the
// WhatsApp receipts.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/debts/payments_api.h"
#include "app/debts/receipts.h"
#include "app/session/app_controller_p.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> AppController::loadDebtSubscribers()
{
    const QString token = m_state.token;
    const QString routerId = m_state.debtsRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    // A new number outdates the searches still out. With 4 and 5 running, the reply to 4 finds the
    // counter at 5 and leaves even the loading flag to search 5.
    const int generation = ++m_debtSubscribersGeneration;
    update([](AppState& s) { s.debtSubscribersLoading = true; });
    QPointer<AppController> guard(this);
    const PaymentsApi api(m_client);
    auto searching = api.debtSubscribers(routerId, m_state.debtSubscribersQuery);
    const auto result = co_await searching;
    // Only the latest search speaks; an older reply may come last.
    if (!guard || !m_alive || generation != m_debtSubscribersGeneration)
        co_return;
    // This is still the latest search, so no other would clear the flag. The reply itself belongs
    // to another session or router and is dropped.
    if (m_state.token != token || m_state.debtsRouterId() != routerId) {
        update([](AppState& s) { s.debtSubscribersLoading = false; });
        co_return;
    }
    if (!isOk(result)) {
        update([](AppState& s) { s.debtSubscribersLoading = false; });
        postNotice(errorOf(result).message, true);
        co_return;
    }
    update([&](AppState& s) {
        s.debtSubscribers = valueOf(result);
        s.debtSubscribersLoading = false;
    });
}

// Stores the text at once but searches only after 280 ms without another call, since start()
// restarts a running timer. Calls at 0, 100 and 200 ms give one search at 480 ms.
void AppController::setDebtSubscriberQuery(const QString& text)
{
    if (!m_alive)
        return;
    update([&](AppState& s) { s.debtSubscribersQuery = text; });
    // Created and connected once; a new connection on each call would run the search several times
    // per timeout.
    if (!m_debtSubscribersDebounce) {
        m_debtSubscribersDebounce = new QTimer(this);
        m_debtSubscribersDebounce->setSingleShot(true);
        setTimerInterval(*m_debtSubscribersDebounce, 280ms);
        connect(m_debtSubscribersDebounce, &QTimer::timeout, this, [this] { detach(loadDebtSubscribers()); });
    }
    appClock().noteWait(280ms);
    m_debtSubscribersDebounce->start();
}

// Waits for a command its caller has already started and reports how it ended. The busy key is
// held during the wait, so callers must test it before they make the command.
QCoro::Task<> AppController::runPaymentCommand(QString busyKey, QCoro::Task<CommandResult> command, QString successKey)
{
    const QString token = m_state.token;
    const QString routerId = m_state.debtsRouterId();
    update([&](AppState& s) { s.busyKeys.insert(busyKey); });
    QPointer<AppController> guard(this);
    const CommandResult result = co_await command;
    if (!guard || !m_alive)
        co_return;
    // Freed before the token is compared, or the key would stay busy after a change of session.
    update([&](AppState& s) { s.busyKeys.remove(busyKey); });
    if (m_state.token != token)
        co_return;
    if (!isOk(result)) {
        // A failed write is shown where the user looks, never only as a quiet notice.
        const QString message = errorOf(result).message;
        // A blank message is replaced, so the notice is never empty.
        pushNotice(
            Notice{message.trimmed().isEmpty() ? u"Unexpected error"_s : message, false, false, NoticeKind::error});
        co_return;
    }
    pushNotice(Notice{appText(m_state.language, successKey), false, false, NoticeKind::success});
    // The list is refreshed only if its router is still the current one, and nobody waits for it.
    if (m_state.debtsRouterId() == routerId)
        detach(refreshDebts(false));
}

QCoro::Task<> AppController::cancelPartial(QString username)
{
    const QString key = u"cancelPartial:"_s + username;
    // The request leaves as soon as it is made: the key is checked first.
    if (m_state.busyKeys.contains(key))
        co_return;
    const PaymentsApi api(m_client);
    auto command = api.cancelPartial(m_state.debtsRouterId(), username);
    auto running = runPaymentCommand(key, std::move(command), u"partial_payment_cancelled_success"_s);
    co_await running;
}

QCoro::Task<> AppController::cancelSinglePartial(QString logId, QString username)
{
    // The log id is part of the key, so two payments of one subscriber can be cancelled side by
    // side, but the same one not twice at once.
    const QString key = u"cancelSinglePartial:"_s + username + u':' + logId;
    if (m_state.busyKeys.contains(key))
        co_return;
    const PaymentsApi api(m_client);
    // The API takes the username before the log id, the reverse of this method. Both are strings,
    // so a swap would compile.
    auto command = api.cancelSinglePartial(m_state.debtsRouterId(), username, logId);
    auto running = runPaymentCommand(key, std::move(command), u"partial_payment_cancelled_success"_s);
    co_await running;
}

// Sends to a debtor with a phone number unless the user is a collector. It does not look at
// sendOnClear, so whether a receipt is wanted is up to the caller.
void AppController::sendClearReceipt(const Debtor& debtor)
{
    const QString phone = debtor.phoneNumber;
    if (phone.isEmpty() || isCollector())
        return;
    const QString language = m_state.language;
    QString tmpl = m_state.whatsAppTemplates.clearTemplate;
    if (tmpl.isEmpty())
        tmpl = appText(language, "default_clear_template");
    const QString name = debtor.displayName.isEmpty() ? debtor.username : debtor.displayName;
    const QString message
        = fillReceiptTemplate(tmpl, name, debtor.username, 0, QString(), u"0"_s, appText(language, "currency_symbol"));
    const PaymentsApi api(m_client);
    detach(api.sendWhatsAppMessage(phone, message));
}

// The result has three forms: not prepared when no partial receipt is due, prepared with empty
// fields when one is due but there is no phone or text, and prepared with both filled when it can
// be sent. It reads the debt from the state, so it must run before the payment is taken off. With
// a debt of 50 and a payment of 30, a later call would see 20 left and take the payment for a
// clearing one.
AppController::PartialReceipt AppController::preparePartialReceipt(const QString& username, qint64 amount) const
{
    PartialReceipt receipt;
    const WhatsAppTemplates& t = m_state.whatsAppTemplates;
    const auto debtor = std::find_if(
        m_state.debts.cbegin(), m_state.debts.cend(), [&](const Debtor& d) { return d.username == username; });
    if (isCollector() || debtor == m_state.debts.cend() || !t.sendOnPartial)
        return receipt;
    // A payment that clears the debt gets the cleared receipt instead.
    if (amount >= debtor->totalDebtFull && t.sendOnClear)
        return receipt;
    // Set before the phone is checked, so a missing number differs from a receipt that is not due.
    receipt.prepared = true;
    const QString phone = debtor->phoneNumber.trimmed();
    if (phone.isEmpty())
        return receipt;
    const QString language = m_state.language;
    const QString tmpl
        = t.partialTemplate.isEmpty() ? appText(language, "default_partial_template") : t.partialTemplate;
    const QString name = debtor->displayName.isEmpty() ? debtor->username : debtor->displayName;
    const QString message = buildPartialReceipt(debtor->unpaidItems, language, name, amount, tmpl, debtor->username,
        QDateTime::currentDateTime(), m_state.isPanelDebts());
    if (message.isEmpty())
        return receipt;
    receipt.phone = phone;
    receipt.message = message;
    return receipt;
}

} // namespace orvex
