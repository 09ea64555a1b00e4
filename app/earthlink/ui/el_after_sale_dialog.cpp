/*
 * Carries a finished sale over to the debts and asks about payment. addDebtAfterSale() is the
 * outer path: it awaits showSaleDebtDialog(), then either opens the payment question for the month
 * found or shows a toast, and at the end starts the debts reload. Inside ElSaleDebtDialog the
 * search and a time limit race towards finish(), and the first to get there decides the result.
 */
#include "app/earthlink/ui/el_after_sale_dialog.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debts_api.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/subscribers/ppp_user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace orvex {

// Starts both the time limit and the search, so the cap counts from construction and not from the
// moment the dialog appears.
ElSaleDebtDialog::ElSaleDebtDialog(ElSalesHooks hooks, QString username, QDateTime saleTime, QWidget* parent)
    : QWidget(parent)
{
    const QString lang = languageCodeOf();
    setObjectName(u"elSaleDebtDialog"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(lang));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(14);
    auto* ring = new CircularSpinner(24, 2.6, this);
    ring->setColor(appColors().success);
    row->addWidget(ring, 0, Qt::AlignVCenter);
    QLabel* label = wrappedTextLabel(
        pickByLanguage(lang, u"تم بنجاح. جارٍ تسجيله في الديون…"_s, u"Done. Recording it in the debts…"_s), 14, 700,
        appColors().text, this);
    alignToLanguageStart(label);
    row->addWidget(label, 1);
    runAfter(this, kSaleDebtCap, [this] { finish(); });
    detach(load(std::move(hooks), std::move(username), std::move(saleTime)));
}

// The dialog may be destroyed during the wait, so self is tested first and m_done, a member, is
// read only after that. A result that comes after the cap is dropped, which keeps m_result equal
// to what the route was closed with.
QCoro::Task<> ElSaleDebtDialog::load(ElSalesHooks hooks, QString username, QDateTime saleTime)
{
    QPointer<ElSaleDebtDialog> self(this);
    auto loading = loadSaleDebt(std::move(hooks), std::move(username), std::move(saleTime), this);
    std::optional<ElSaleDebt> found = co_await loading;
    if (!self || m_done)
        co_return;
    m_result = std::move(found);
    finish();
}

// Reached from the timer and from load(); the flag lets the first call through and turns the other
// into a no-op. The route closes with the ElSaleDebt itself, or with false when none was found.
void ElSaleDebtDialog::finish()
{
    if (m_done)
        return;
    m_done = true;
    closeRoute(this, m_result ? QVariant::fromValue(*m_result) : QVariant(false));
}

// The window background is translucent, so the surface is painted here and the area outside the
// rounded corners stays clear.
void ElSaleDebtDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

QCoro::Task<std::optional<ElSaleDebt>> showSaleDebtDialog(
    QWidget* context, ElSalesHooks hooks, QString username, QDateTime saleTime)
{
    auto* dialog = new ElSaleDebtDialog(std::move(hooks), std::move(username), std::move(saleTime));
    auto shown = showAppDialog(context, dialog, false);
    // It closes itself; the back action is refused while it waits.
    if (ModalRoute* route = ModalRoute::of(dialog))
        route->setCloseGuard([] { return false; });
    const std::optional<QVariant> result = co_await shown;
    // Tests the exact type because QVariant::value() would turn the false of an unsuccessful
    // search into a default ElSaleDebt, which would look like a month found.
    if (!result || result->metaType() != QMetaType::fromType<ElSaleDebt>())
        co_return std::nullopt;
    co_return result->value<ElSaleDebt>();
}

// Both waits can outlast the context widget and the controller, hence the two QPointers. If the
// context is gone after the first wait, the function ends there, with no toast, question or
// reload.
QCoro::Task<> addDebtAfterSale(
    QWidget* context, ElSalesHooks hooks, QDateTime saleTime, QString username, AppController* controller)
{
    QPointer<QWidget> alive(context);
    QPointer<AppController> controllerAlive(controller);
    auto finding = showSaleDebtDialog(context, hooks, username, saleTime);
    const std::optional<ElSaleDebt> debt = co_await finding;
    if (!alive)
        co_return;
    if (!debt) {
        showToast(pickByLanguage(u"تم. سيظهر في الديون عند المزامنة القادمة."_s,
                      u"Done; it shows in the debts at the next sync."_s),
            ToastType::info);
    } else {
        DebtDraft draft;
        draft.name = debt->displayName;
        draft.username = debt->username;
        draft.expiration = debt->expiryText;
        draft.routerId = debt->routerId;
        draft.monthKey = debt->monthKey;
        draft.price = debt->amountText;
        draft.discounted = false;
        const auto backend = hooks.backend;
        // Returns no text for success and a message for failure; answering "not paid" succeeds
        // without a call. A lambda's captures live in the lambda object and not in the coroutine's
        // frame, so the holder of mark must keep it until the task ends.
        PaymentMark mark = [backend, draft](bool paid) -> QCoro::Task<std::optional<QString>> {
            if (!paid)
                co_return std::nullopt;
            // The client is fetched when the answer is given, not when the question opens, since
            // the connection may have changed in between.
            std::shared_ptr<BackendClient> client = backend ? backend() : nullptr;
            if (!client)
                co_return pickByLanguage(u"لا يوجد اتصال بالخادم."_s, u"Not connected to the server."_s);
            const DebtsApi api(client);
            // Each marking carries a newly made UUID, written without braces.
            auto marking = api.markMonthPaid(draft.routerId, draft.username, draft.monthKey, QString(),
                QUuid::createUuid().toString(QUuid::WithoutBraces));
            const CommandResult result = co_await marking;
            if (result.isFailure())
                co_return result.error().message;
            co_return std::nullopt;
        };
        auto asking = showPaymentConfirmDialog(alive, controllerAlive, draft, std::move(mark));
        const std::optional<PaymentConfirmationOutcome> outcome = co_await asking;
        if (outcome && alive)
            showToast(outcome->text, outcome->kind);
    }
    // Reached after both the toast and the question, whatever the answer was. The reload is
    // detached, so the caller does not wait for it.
    if (hooks.refreshDebts)
        detach(hooks.refreshDebts());
}

} // namespace orvex
