/*
 * Asks for the deposit password, runs a sale's action with it and deals with the outcome.
 * chargeFromBalance shows the dialog and waits for its answer; the dialog's confirm runs the
 * action and closes, or stays open for another try. The outcome has three kinds: done, refused,
 * and unknown because no answer came. An unknown one goes through handleElFailure, which warns and
 * reloads the session, as the charge may have happened.
 */
#include "app/earthlink/ui/el_sale_steps.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session_part.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The sale's confirmation with the deposit password: the rows, the password, the error of a refused
// try, "Cancel" and the confirm button. It closes with true once the action went through, with
// false when its outcome is unknown.
class SaleChargeDialog final : public QWidget
{
public:
    // The charge is moved in and kept as a member, since its action runs only when confirm is
    // clicked, and again for each new try.
    SaleChargeDialog(ElSaleCharge charge, EarthlinkSessionPart* part, QWidget* parent = nullptr)
        : QWidget(parent), m_charge(std::move(charge)), m_part(part)
    {
        const AppColors& c = appColors();
        setObjectName(u"saleChargeDialog"_s);
        // The window draws no background of its own, so the corners outside the rounded shape in
        // paintEvent stay see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(22, 22, 22, 16);
        column->setSpacing(10);
        QLabel* title = wrappedTextLabel(m_charge.title, 17, 900, c.text, this);
        alignToLanguageStart(title);
        column->addWidget(title);
        for (const auto& [label, value] : m_charge.rows) {
            auto* row = new QHBoxLayout;
            row->addWidget(plainTextLabel(label, 13, 700, c.secondaryText, this));
            row->addStretch(1);
            row->addWidget(plainTextLabel(value.isEmpty() ? u"—"_s : value, 13.5, 800, c.text, this));
            column->addLayout(row);
        }
        m_password = new PasswordField(pickByLanguage(u"كلمة مرور الإيداع"_s, u"Deposit password"_s), this);
        m_password->setObjectName(u"depositPassword"_s);
        column->addSpacing(6);
        column->addWidget(m_password);
        m_error = wrappedTextLabel(QString(), 12.5, 700, c.error, this);
        m_error->setObjectName(u"chargeError"_s);
        // Hidden, it takes no room in the column until there is something to say.
        m_error->hide();
        column->addWidget(m_error);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        m_cancel = new GradientButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), this);
        m_cancel->setObjectName(u"chargeCancel"_s);
        m_cancel->setColors(QList<QColor>{c.secondaryText, c.secondaryText});
        m_cancel->setButtonHeight(42);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
        actions->addWidget(m_cancel);
        m_confirm = new GradientButton(m_charge.confirmLabel, this);
        m_confirm->setObjectName(u"chargeConfirm"_s);
        m_confirm->setButtonHeight(42);
        connect(m_confirm, &QAbstractButton::clicked, this, [this] { detach(confirm()); });
        actions->addWidget(m_confirm);
        column->addLayout(actions);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
        p.fillPath(shape, appColors().surface);
    }

private:
    QCoro::Task<> confirm()
    {
        // A click that comes while a charge is running must not start a second one.
        if (m_confirm->isBusy())
            co_return;
        // Held as a local of the coroutine, so the text lives on through the wait below.
        const QString password = m_password->text();
        if (password.isEmpty()) {
            showError(pickByLanguage(u"اكتب كلمة مرور الإيداع."_s, u"Type the deposit password."_s));
            co_return;
        }
        QPointer<SaleChargeDialog> guard(this);
        setBusy(true);
        // Clears the message of the last try, so that it does not stand beside the running one.
        showError({});
        try {
            auto acting = m_charge.action(password);
            co_await acting;
            if (guard)
                closeRoute(this, QVariant(true));
        } catch (const EarthlinkError& e) {
            // Past this point the members are used again, and the dialog may have gone during the
            // wait.
            if (!guard)
                co_return;
            // The dialog must not stay open here: a second click could charge twice. The true
            // passed on chooses the warning that speaks of a charge.
            if (e.outcomeUnknown) {
                closeRoute(this, QVariant(false));
                handleElFailure(parentWidget(), m_part, e, true);
                co_return;
            }
            // A definite refusal keeps the dialog and the typed password, so a wrong one can be
            // corrected and sent again.
            setBusy(false);
            showError(e.message);
        }
    }
    void setBusy(bool busy)
    {
        m_confirm->setBusy(busy);
        // Cancel is off while the charge runs; otherwise the dialog could answer false for a sale
        // that then goes through.
        m_cancel->setEnabled(!busy);
        m_password->setEnabled(!busy);
    }
    void showError(const QString& error)
    {
        m_error->setText(error);
        m_error->setVisible(!error.isEmpty());
    }

    ElSaleCharge m_charge;
    QPointer<EarthlinkSessionPart> m_part;
    PasswordField* m_password;
    QLabel* m_error;
    GradientButton* m_cancel;
    GradientButton* m_confirm;
};

} // namespace

// True means the action went through. False covers both a cancel and an unknown outcome, so
// callers must not read it as proof that nothing was charged.
QCoro::Task<bool> chargeFromBalance(QWidget* context, EarthlinkSessionPart* part, ElSaleCharge charge)
{
    auto* dialog = new SaleChargeDialog(std::move(charge), part);
    ModalLook look;
    look.maxWidth = 400;
    auto shown = showAppDialog(context, dialog, false, look);
    const std::optional<QVariant> answer = co_await shown;
    // A dialog that closed without an answer counts as false.
    co_return answer && answer->toBool();
}

QCoro::Task<> addDebtAfterSale(QWidget* context, EarthlinkSessionPart* part, QDateTime, QString)
{
    Q_UNUSED(context);
    showToast(pickByLanguage(u"تم التجديد، ويظهر في الديون عند المزامنة القادمة."_s,
                  u"Done; it shows in the debts at the next sync."_s),
        ToastType::info);
    // Started but not waited for: the task ends at once, and a caller that awaits it may go on
    // before the new data is in.
    refreshAfterElChange(part);
    co_return;
}

void handleElFailure(QWidget* context, EarthlinkSessionPart* part, const EarthlinkError& error, bool charged)
{
    Q_UNUSED(context);
    // A definite failure shows its own message and needs no reload; only an unknown outcome may
    // have changed something on the other side.
    if (!error.outcomeUnknown) {
        showToast(error.message, ToastType::error);
        return;
    }
    refreshAfterElChange(part);
    showToast(pickByLanguage(u"لا رد من إيرثلنك"_s, u"No answer from Earthlink"_s) + u"\n"_s
            + (charged ? pickByLanguage(
                   u"ربما تمت العملية وخُصمت. تحقق من الانتهاء ومن رصيدك قبل المحاولة مجدداً، حتى لا تتكرر."_s,
                   u"It may have gone through and been charged. Check the expiry and your balance before trying again, so it is not done twice."_s)
                       : pickByLanguage(u"ربما تمت العملية. تحقق قبل المحاولة مجدداً."_s,
                           u"It may have gone through. Check before trying again."_s)),
        ToastType::warning);
}

void refreshAfterElChange(EarthlinkSessionPart* part)
{
    // A null part is allowed and does nothing, which suits callers whose part has gone during a
    // wait.
    if (part)
        detach(part->session().refresh());
}

} // namespace orvex
