/*
 * Runs the dialog that confirms a sale and reports whether it went through. The constructor lays
 * out the widgets and starts the cost load; after that the load, the session's change signal and
 * confirm() alter the state and call render(), which derives the display from it. confirm() takes
 * the kept or the typed password, runs the sale action and closes the route with true or false. An
 * unknown outcome goes into a cell shared with showDepositChargeSheet(), which reads it once the
 * route has completed.
 */
#include "app/earthlink/ui/deposit_charge_sheet.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Tests the range 0600 to 06FF, so Arabic digits and punctuation count as well as letters. "12:30"
// and an empty text give false.
bool hasArabicLetters(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF)
            return true;
    return false;
}

// Sets the palette role the text is drawn with and returns the same label, so it can wrap the call
// that makes it.
QLabel* forWindowText(QLabel* label)
{
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

// A label and its value on one line.
QWidget* chargeLine(const QString& label, QLabel* value, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* name = plainTextLabel(label, 12.5, 600, appColors().secondaryText, line);
    alignToLanguageStart(name);
    row->addWidget(name, 0);
    row->addStretch(1);
    // Callers make the value label without a parent; from here on the line owns it.
    value->setParent(line);
    row->addWidget(value, 0);
    return line;
}

QColor shortColor()
{
    return appColors().error;
}

QColor enoughColor()
{
    return appColors().success;
}

// The strip is 9 px high and the line starts at 4 with a thickness of 0.8, which leaves about the
// same space above and below (4 and 4.2).
class ChargeDivider final : public QWidget
{
public:
    explicit ChargeDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 4, width(), 0.8), appColors().border);
    }
};

} // namespace

// The cell for an unknown outcome is made here, empty, so confirm() can write to it without a
// check. render() runs last because it touches widgets made all through the body.
DepositChargeSheet::DepositChargeSheet(ElSalesHooks hooks, ElChargeSetup setup, QWidget* parent)
    : QWidget(parent),
      m_hooks(std::move(hooks)),
      m_setup(std::move(setup)),
      m_lang(languageCodeOf()),
      m_unknown(std::make_shared<std::optional<EarthlinkError>>())
{
    const AppColors& c = appColors();
    setObjectName(u"depositChargeSheet"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(m_lang));
    // Without a session the balance stays unknown and no password counts as kept, so the password
    // field is shown.
    m_session = m_hooks.session ? m_hooks.session() : nullptr;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 16);
    column->setSpacing(10);
    QLabel* title = wrappedTextLabel(m_setup.title, 17, 900, c.text, this);
    alignToLanguageStart(title);
    column->addWidget(title);
    for (const ElChargeRow& r : m_setup.rows) {
        QLabel* value = plainTextLabel(r.value, 13.5, 800, c.text);
        // A value such as a user name or a number keeps its left-to-right order in the Arabic
        // sheet too; otherwise its signs could jump to the other end.
        if (!hasArabicLetters(r.value))
            value->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(chargeLine(r.label, value, this));
    }
    column->addWidget(new ChargeDivider(this));

    m_costValue = plainTextLabel(QString(), 14.5, 900, c.amber);
    m_costValue->setObjectName(u"cost"_s);
    column->addWidget(chargeLine(text(u"الكلفة من رصيدك"_s, u"Cost from your balance"_s), m_costValue, this));
    m_balanceValue = plainTextLabel(QString(), 13.5, 800, c.text);
    m_balanceValue->setObjectName(u"balance"_s);
    column->addWidget(chargeLine(text(u"رصيدك الآن"_s, u"Your balance now"_s), m_balanceValue, this));
    m_afterValue = plainTextLabel(QString(), 14.5, 900, c.text);
    m_afterValue->setObjectName(u"after"_s);
    m_afterRow = chargeLine(text(u"بعد العملية"_s, u"After this"_s), m_afterValue, this);
    column->addWidget(m_afterRow);
    m_short = forWindowText(
        wrappedTextLabel(text(u"رصيدك لا يكفي."_s, u"Your balance is not enough."_s), 12.5, 800, shortColor(), this));
    m_short->setObjectName(u"short"_s);
    alignToLanguageStart(m_short);
    column->addWidget(m_short);

    column->addSpacing(4);
    m_kept = new QWidget(this);
    m_kept->setObjectName(u"keptPassword"_s);
    auto* keptRow = new QHBoxLayout(m_kept);
    keptRow->setContentsMargins(0, 0, 0, 0);
    keptRow->setSpacing(8);
    auto* lock = new IconLabel(Icon::lock, 18, m_kept);
    lock->setColor(c.secondaryText);
    keptRow->addWidget(lock, 0, Qt::AlignVCenter);
    QLabel* keptText
        = wrappedTextLabel(text(u"كلمة مرور الإيداع محفوظة لهذه الجلسة"_s, u"Deposit password kept for this session"_s),
            12.5, 600, c.secondaryText, m_kept);
    alignToLanguageStart(keptText);
    keptRow->addWidget(keptText, 1);
    auto* change = new DialogTextButton(text(u"تغيير"_s, u"Change"_s), m_kept);
    change->setObjectName(u"change"_s);
    connect(change, &QAbstractButton::clicked, this, [this] {
        // Forgetting comes first: it makes showsKeptPassword() false, so render() swaps the kept
        // row for the field, and only a visible field can take the focus.
        if (m_session)
            m_session->forgetDepositPassword();
        render();
        m_password->lineEdit()->setFocus();
    });
    m_change = change;
    keptRow->addWidget(change, 0, Qt::AlignVCenter);
    column->addWidget(m_kept);

    m_password = new PasswordField(text(u"كلمة مرور الإيداع"_s, u"Deposit password"_s), this);
    m_password->setObjectName(u"depositPassword"_s);
    column->addWidget(m_password);

    m_errorLabel = forWindowText(wrappedTextLabel(QString(), 12.5, 700, c.error, this));
    m_errorLabel->setObjectName(u"error"_s);
    alignToLanguageStart(m_errorLabel);
    column->addWidget(m_errorLabel);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new DialogTextButton(text(u"إلغاء"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"cancel"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // A running sale may still go through, so it must not be closed with "false".
        if (!m_busy)
            closeRoute(this, QVariant(false));
    });
    m_cancel = cancel;
    actions->addWidget(cancel);
    m_confirm = new GradientButton(m_setup.confirmLabel, this);
    m_confirm->setObjectName(u"confirm"_s);
    m_confirm->setButtonHeight(44);
    m_confirm->setColors(QList<QColor>{c.success, c.success});
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { detach(confirm()); });
    // Return goes through the button's click, which does nothing while the button is disabled, so
    // it cannot get past the cost and balance checks.
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, m_confirm, &QAbstractButton::click);
    actions->addWidget(m_confirm);
    column->addSpacing(4);
    column->addLayout(actions);

    if (m_session)
        connect(m_session, &EarthlinkSession::changed, this, [this] { render(); });
    // Started only after the widgets exist, because a load that ends without suspending reaches
    // render() inside this call. With no loader the cost is settled at once as unknown and does
    // not hold back the confirm button.
    if (m_setup.cost)
        detach(loadCost(m_setup.cost));
    else
        m_costSettled = true;
    render();
}

QString DepositChargeSheet::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

std::optional<double> DepositChargeSheet::balance() const
{
    return m_session ? m_session->state().balance : std::nullopt;
}

// A balance of 50000 and a cost of 35000 give 15000; a cost of 60000 gives -10000. An unknown
// balance or cost gives none and is not taken as 0.
std::optional<double> DepositChargeSheet::balanceAfter() const
{
    const std::optional<double> now = balance();
    if (!now || !m_cost)
        return std::nullopt;
    return *now - *m_cost;
}

// Needs a known result below 0. A cost equal to the balance leaves 0 and passes, and an unknown
// amount does not block the sale.
bool DepositChargeSheet::isShort() const
{
    const std::optional<double> after = balanceAfter();
    return after && *after < 0;
}

bool DepositChargeSheet::showsKeptPassword() const
{
    return m_session && !m_session->keptDepositPassword().isEmpty();
}

// Tells three states apart: "…" while the load runs, the amount once known, and "unknown" when the
// load ended without one.
QString DepositChargeSheet::costText() const
{
    if (!m_costSettled)
        return u"…"_s;
    return m_cost ? formatIqdForLang(m_lang, *m_cost) : text(u"غير معروفة"_s, u"unknown"_s);
}

QString DepositChargeSheet::afterText() const
{
    const std::optional<double> after = balanceAfter();
    return after ? formatIqdForLang(m_lang, *after) : QString();
}

QAbstractButton* DepositChargeSheet::confirmButton() const
{
    return m_confirm;
}

// The loader is taken by value, so it lives in the coroutine's frame for as long as the load runs.
// A failed load still settles the cost: its message is shown, and the sale can go on with the cost
// unknown.
QCoro::Task<> DepositChargeSheet::loadCost(ElCostLoad load)
{
    QPointer<DepositChargeSheet> self(this);
    std::optional<double> value;
    QString failure;
    try {
        auto loading = load();
        value = co_await loading;
    } catch (const EarthlinkError& e) {
        failure = e.message;
    }
    // The sheet may have been closed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    m_cost = value;
    m_costSettled = true;
    if (!failure.isEmpty())
        m_error = failure;
    render();
}

// Works from the fields and the session alone, so callers change the state first and call this
// last. Calling it again with nothing changed gives the same display.
void DepositChargeSheet::render()
{
    // Amounts read left to right in both languages, so a negative one keeps its sign in front.
    m_costValue->setText(leftToRightIsolated(costText()));
    const std::optional<double> now = balance();
    m_balanceValue->setText(now ? leftToRightIsolated(formatIqdForLang(m_lang, *now)) : u"—"_s);
    const std::optional<double> after = balanceAfter();
    m_afterRow->setVisible(after.has_value());
    m_afterValue->setText(leftToRightIsolated(afterText()));
    QPalette pal = m_afterValue->palette();
    pal.setColor(QPalette::WindowText, isShort() ? shortColor() : enoughColor());
    m_afterValue->setPalette(pal);
    m_short->setVisible(isShort());
    const bool kept = showsKeptPassword();
    m_kept->setVisible(kept);
    m_password->setVisible(!kept);
    m_change->setEnabled(!m_busy);
    m_password->setEnabled(!m_busy);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_cancel->setEnabled(!m_busy);
    m_confirm->setBusy(m_busy);
    // Waiting for the cost gives isShort() its chance to stop a sale the balance cannot cover.
    m_confirm->setEnabled(!m_busy && m_costSettled && !isShort());
    // Rows that appear or go change the sheet's height. The constructor's call comes before the
    // sheet has a route, hence the check.
    if (auto* route = ModalRoute::of(this))
        route->relayoutContent();
}

QCoro::Task<> DepositChargeSheet::confirm()
{
    // Repeats the button's conditions, because this method is public and can be called without the
    // button.
    if (m_busy || !m_costSettled || isShort())
        co_return;
    QPointer<DepositChargeSheet> self(this);
    // Held apart from the sheet, so a password that worked is kept even when the sheet is gone by
    // the time the sale ends.
    QPointer<EarthlinkSession> session = m_session;
    const QString kept = session ? session->keptDepositPassword() : QString();
    // Typed exactly: a blank at the end is part of the password.
    const QString password = kept.isEmpty() ? m_password->text() : kept;
    if (password.isEmpty()) {
        m_error = text(u"اكتب كلمة مرور الإيداع."_s, u"Type the deposit password."_s);
        render();
        co_return;
    }
    // Set before the action starts; from here a second confirm(), the cancel button and the close
    // guard are all held back.
    m_busy = true;
    m_error.clear();
    render();
    std::optional<EarthlinkError> failure;
    try {
        auto selling = m_setup.action(password);
        co_await selling;
    } catch (const EarthlinkError& e) {
        failure = e;
    }
    if (!failure) {
        if (session)
            session->keepDepositPassword(password);
        if (self)
            closeRoute(self, QVariant(true));
        co_return;
    }
    if (!self)
        co_return;
    // The balance may already have been charged, so the sheet closes instead of offering another
    // try. The error is stored before the route closes, since the waiting caller reads it right
    // after.
    if (failure->outcomeUnknown) {
        *m_unknown = *failure;
        closeRoute(this, QVariant(false));
        co_return;
    }
    // A refused password is dropped from both the session and the field, so the empty field is
    // shown again. After other failures the password stays for the next try.
    if (isDepositPasswordError(failure->message)) {
        if (session)
            session->forgetDepositPassword();
        m_password->setText(QString());
    }
    m_busy = false;
    m_error = failure->message;
    render();
}

void DepositChargeSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

QCoro::Task<bool> showDepositChargeSheet(QWidget* context, ElSalesHooks hooks, ElChargeSetup setup)
{
    QPointer<QWidget> alive(context);
    // The hooks are copied, not moved, because the failure notice below needs them after the sheet
    // has its own.
    auto* sheet = new DepositChargeSheet(hooks, std::move(setup));
    const std::shared_ptr<std::optional<EarthlinkError>> unknown = sheet->unknownOutcome();
    // Started here and awaited further down: the route must exist before the close guard can be
    // set on it.
    auto shown = showAppDialog(context, sheet, false);
    // The back action cancels like "Cancel", never while the sale runs.
    if (ModalRoute* route = ModalRoute::of(sheet)) {
        QPointer<DepositChargeSheet> guarded(sheet);
        route->setCloseGuard([guarded] { return !guarded || !guarded->isBusy(); });
    }
    const std::optional<QVariant> result = co_await shown;
    if (*unknown) {
        auto handling = handleElFailure(alive, hooks, **unknown, true);
        co_await handling;
        co_return false;
    }
    // A route closed without a result counts as not sold.
    co_return result && result->toBool();
}

} // namespace orvex
