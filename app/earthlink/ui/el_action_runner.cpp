/*
 * Runs a change at EarthLink and turns its end into something the user sees and fresh data.
 * runElAction awaits the change, then either shows the success toast or passes the caught error to
 * handleElFailure, which chooses between a toast and the notice widget. A success and an unknown
 * outcome both lead to refreshAfterElChange, started detached so that neither the caller nor the
 * notice waits for it. The hooks travel by value through these coroutines, and the context widget
 * is held in a QPointer because it may be destroyed during an await.
 */
#include "app/earthlink/ui/el_action_runner.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_session.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// `hooks` is taken by value because callers start this detached: the coroutine's own copy has to
// outlive the function that started it. A missing session hook, or one that returns null, skips
// only the session's part.
QCoro::Task<> refreshAfterElChange(ElSalesHooks hooks)
{
    if (EarthlinkSession* session = hooks.session ? hooks.session() : nullptr) {
        auto refreshing = session->refresh();
        co_await refreshing;
    }
    if (!hooks.debtsSync)
        co_return;
    auto syncing = hooks.debtsSync(true);
    // The debts are reloaded only when the forced sync reports true; after a false the screen
    // keeps the debts it has.
    if (co_await syncing && hooks.refreshDebts) {
        auto reloading = hooks.refreshDebts();
        co_await reloading;
    }
}

QCoro::Task<> handleElFailure(QWidget* context, ElSalesHooks hooks, EarthlinkError error, bool charged)
{
    QPointer<QWidget> alive(context);
    // This check does not end the handling: the error still goes on to the notice or the toast
    // below.
    if (isDepositPasswordError(error.message))
        if (EarthlinkSession* session = hooks.session ? hooks.session() : nullptr)
            session->forgetDepositPassword();
    if (error.outcomeUnknown) {
        // Started before the notice and not awaited, so the session reloads while the notice is
        // open, and also when the context is already gone.
        detach(refreshAfterElChange(hooks));
        if (alive) {
            auto notice = showElNoAnswerNotice(alive, charged);
            co_await notice;
        }
        co_return;
    }
    if (alive)
        showToast(error.message, ToastType::error);
}

QCoro::Task<bool> runElAction(
    QWidget* context, ElSalesHooks hooks, std::function<QCoro::Task<>()> action, QString successText)
{
    QPointer<QWidget> alive(context);
    // The error is copied out of the handler because C++ does not allow co_await inside a catch
    // block. Exceptions of other types are not caught here and reach whoever awaits this task.
    std::optional<EarthlinkError> failure;
    try {
        auto running = action();
        co_await running;
    } catch (const EarthlinkError& e) {
        failure = e;
    }
    if (failure) {
        if (alive) {
            auto handling = handleElFailure(alive, hooks, *failure);
            co_await handling;
        }
        co_return false;
    }
    if (alive)
        showToast(successText, ToastType::success);
    // Not awaited: true is returned while the refresh may still be running, so a caller must not
    // expect updated session data yet.
    detach(refreshAfterElChange(hooks));
    co_return true;
}

ElNoAnswerNotice::ElNoAnswerNotice(bool charged, const QString& lang, QWidget* parent) : QWidget(parent)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return pickByLanguage(lang, ar, en); };
    const AppColors& c = appColors();
    setObjectName(u"elNoAnswerNotice"_s);
    // Leaves the corners outside the rounded shape of paintEvent see-through; the widget paints
    // its whole background itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(lang));
    m_body = charged ? pick(u"ربما تمّت العملية وخُصم المبلغ. تحقّق من تاريخ انتهاء المشترك ورصيدك قبل أي إعادة، حتى لا "
                            u"تُنفَّذ مرتين."_s,
                 u"It may have gone through and been charged. Check the expiry and your balance before "
                 u"trying again, so it is not done twice."_s)
                     : pick(u"ربما تمّت العملية. تحقّق من المشترك قبل إعادتها."_s,
                         u"It may have gone through. Check before trying again."_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* icon = new IconLabel(Icon::warning, 34, this);
    icon->setColor(c.amber);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title
        = wrappedTextLabel(pick(u"لم يصل رد من إيرثلنك"_s, u"No answer from Earthlink"_s), 17, 900, c.text, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* body = wrappedTextLabel(m_body, 13.5, 500, c.secondaryText, this);
    body->setObjectName(u"body"_s);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    auto* ok = new GradientButton(pick(u"حسناً"_s, u"OK"_s), this);
    ok->setObjectName(u"ok"_s);
    ok->setButtonHeight(44);
    connect(ok, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    m_ok = ok;
    column->addSpacing(4);
    column->addWidget(ok);
}

void ElNoAnswerNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

QCoro::Task<> showElNoAnswerNotice(QWidget* context, bool charged)
{
    auto shown = showAppDialog(context, new ElNoAnswerNotice(charged, languageCodeOf()));
    co_await shown;
}

} // namespace orvex
