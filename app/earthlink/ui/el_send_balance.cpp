/*
 * Lets the reseller choose a target and an amount, then hands both to the deposit charge sheet,
 * which collects the password and runs the transfer. The chosen target is kept as a copy of its
 * JSON record, and the amount lives only in the text field and is parsed when needed. submit()
 * checks the two, waits for the charge sheet and closes the route with true on success, which is
 * what openSendBalanceSheet() gives back to its caller. Picking a target, typing or tapping a chip
 * clears the last error.
 */
#include "app/earthlink/ui/el_send_balance.h"

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/flow_row.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/popup_menu.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The charge setup wants its cost as a task, since a cost may have to be fetched. Here it is the
// amount itself, so the task finishes at once.
QCoro::Task<std::optional<double>> knownTransferCost(double amount)
{
    co_return amount;
}

} // namespace

const QList<qint64>& SendBalanceSheet::quickAmounts()
{
    static const QList<qint64> amounts = {10'000, 25'000, 50'000, 100'000};
    return amounts;
}

// The session is asked of m_hooks and not of the parameter, which has been moved from by then.
// This needs m_hooks to stay declared before m_session, as members are initialised in the order of
// declaration.
SendBalanceSheet::SendBalanceSheet(
    ElSalesHooks hooks, QList<JsonObject> targets, std::optional<JsonObject> preselected, QWidget* parent)
    : QWidget(parent),
      m_hooks(std::move(hooks)),
      m_targets(std::move(targets)),
      m_lang(languageCodeOf()),
      m_session(m_hooks.session ? m_hooks.session() : nullptr)
{
    setObjectName(u"sendBalanceSheet"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    // A given target wins, even over a list of one. With several targets and none given, nothing
    // is chosen and the field stays without a value.
    if (preselected)
        m_selected = preselected;
    else if (m_targets.size() == 1)
        m_selected = m_targets.first();

    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 22);
    column->setSpacing(10);
    column->addWidget(new SheetHandle(18, 6, this));
    QLabel* title = plainTextLabel(text(u"تحويل رصيد"_s, u"Send balance"_s), 17, 800, c.text, this);
    alignToLanguageStart(title);
    column->addWidget(title);
    m_balance = plainTextLabel(QString(), 13, 600, c.secondaryText, this);
    m_balance->setObjectName(u"sheetBalance"_s);
    alignToLanguageStart(m_balance);
    column->addWidget(m_balance);
    showBalance();
    // The label follows the session while the sheet is open. A sheet made without a session keeps
    // the dash.
    if (m_session)
        connect(m_session, &EarthlinkSession::changed, this, &SendBalanceSheet::showBalance);

    m_target = new ElPickField(text(u"إلى الوكيل"_s, u"To the affiliate"_s), Icon::group, this);
    m_target->setObjectName(u"targetField"_s);
    connect(m_target, &QAbstractButton::clicked, this, &SendBalanceSheet::chooseTarget);
    column->addWidget(m_target);
    if (m_selected)
        m_target->setValue(isolateNonArabic(readJsonString(*m_selected, {"affiliateName"})));

    m_amount
        = new DecoratedTextField(fieldDecoration(text(u"المبلغ (د.ع)"_s, u"Amount (IQD)"_s), Icon::payments), this);
    m_amount->setObjectName(u"amountField"_s);
    // textEdited comes from the user's typing only, not from setText(), so code that sets the
    // amount has to clear the error itself.
    connect(m_amount->lineEdit(), &QLineEdit::textEdited, this, [this] { setError({}); });
    column->addWidget(m_amount);

    auto* chips = new QWidget(this);
    auto* flow = new FlowRow(chips, 8);
    for (const qint64 amount : quickAmounts()) {
        auto* chip = new ElTintChip(
            formatIqdForLang(m_lang, double(amount)), [] { return appColors().accent; }, chips);
        chip->setTapAction([this, amount] { takeQuickAmount(amount); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);

    m_errorLabel = wrappedTextLabel(QString(), 13, 700, c.error, this);
    m_errorLabel->setObjectName(u"sheetError"_s);
    alignToLanguageStart(m_errorLabel);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_continue = new GradientButton(text(u"متابعة"_s, u"Continue"_s), this);
    m_continue->setObjectName(u"continueButton"_s);
    connect(m_continue, &QAbstractButton::clicked, this, [this] { detach(submit()); });
    column->addWidget(m_continue);
}

QString SendBalanceSheet::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

void SendBalanceSheet::showBalance()
{
    const std::optional<double> balance = m_session ? m_session->state().balance : std::nullopt;
    m_balance->setText(
        text(u"رصيدك"_s, u"Your balance"_s) + u": "_s + (balance ? formatIqdForLang(m_lang, *balance) : u"—"_s));
}

void SendBalanceSheet::setError(const QString& error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

// An index that no target has leaves the earlier choice in place; the error is cleared either way.
void SendBalanceSheet::select(qint64 index)
{
    for (const JsonObject& target : m_targets) {
        if (elAffiliateIndexOf(target) == index) {
            m_selected = target;
            m_target->setValue(isolateNonArabic(readJsonString(target, {"affiliateName"})));
            break;
        }
    }
    setError({});
}

// The menu hands the choice back as an index, so a target without one is left out: it could not be
// found again by select().
void SendBalanceSheet::chooseTarget()
{
    QMenu menu;
    for (const JsonObject& target : m_targets) {
        const std::optional<qint64> index = elAffiliateIndexOf(target);
        if (!index)
            continue;
        QAction* action = menu.addAction(textOf(member(target, "affiliateName")).trimmed());
        action->setData(*index);
        action->setCheckable(true);
        // Both sides are optionals. A chosen record without an index equals none of the listed
        // ones, so no entry is ticked.
        action->setChecked(m_selected && elAffiliateIndexOf(*m_selected) == index);
    }
    // A menu closed without a choice gives null and changes nothing.
    if (QAction* picked = execMenuFor(m_target, menu, m_target->mapToGlobal(QPoint(0, m_target->height()))))
        select(picked->data().toLongLong());
}

qint64 SendBalanceSheet::amountValue() const
{
    return sendAmountValue(m_amount->text());
}

// The English locale gives Western digits with comma groups in either language of the sheet: 25000
// becomes "25,000".
void SendBalanceSheet::takeQuickAmount(qint64 amount)
{
    m_amount->setText(QLocale(QLocale::English).toString(amount));
    setError({});
}

// Everything the transfer needs is copied into locals before the wait, because the sheet can be
// closed while the charge sheet is open.
QCoro::Task<> SendBalanceSheet::submit()
{
    const QString failed = sendBalanceCheck(m_lang, m_selected, m_amount->text());
    if (!failed.isEmpty()) {
        setError(failed);
        co_return;
    }
    const qint64 amount = amountValue();
    // Both dereferences need a chosen target that has an index, so the check above must keep
    // refusing a selection without one.
    const qint64 index = *elAffiliateIndexOf(*m_selected);
    const QString name = readJsonString(*m_selected, {"affiliateName"});
    // The session is asked for again here, so the transfer uses the one that is current now and
    // not the one the sheet was opened with. Without a session nothing is sent.
    EarthlinkSession* session = m_hooks.session ? m_hooks.session() : nullptr;
    if (!session)
        co_return;
    const std::shared_ptr<EarthlinkClient> client = session->client();
    ElChargeSetup setup;
    setup.title = text(u"تحويل رصيد"_s, u"Send balance"_s);
    setup.rows
        = {{text(u"إلى"_s, u"To"_s), name}, {text(u"المبلغ"_s, u"Amount"_s), formatIqdForLang(m_lang, double(amount))}};
    setup.cost = [amount] { return knownTransferCost(double(amount)); };
    setup.confirmLabel = text(u"تحويل"_s, u"Send"_s);
    // The action holds the client, amount and index by value and not the sheet, so a transfer
    // under way does not depend on the sheet being alive.
    setup.action = [client, amount, index](
                       QString password) { return transferBalance(client, amount, std::move(password), index); };
    QPointer<SendBalanceSheet> guard(this);
    auto charging = runDepositCharge(this, m_hooks, std::move(setup));
    const bool sent = co_await charging;
    // The guard has to be tested before any member is used again: m_lang and closeRoute() below
    // both need a living sheet. If the sheet has gone, a transfer that went through shows no toast
    // from here.
    if (!sent || !guard)
        co_return;
    const QString shown = formatIqdForLang(m_lang, double(amount));
    showToast(m_lang == u"ar"_s ? u"تم تحويل "_s + shown + u" إلى "_s + name : u"Sent "_s + shown + u" to "_s + name);
    closeRoute(this, QVariant(true));
}

QCoro::Task<bool> openSendBalanceSheet(
    QWidget* context, ElSalesHooks hooks, QList<JsonObject> targets, std::optional<JsonObject> preselected)
{
    auto* frame = new BottomSheetFrame(appColors().card, 22);
    auto* scroll = makePlainScroll();
    auto* sheet = new SendBalanceSheet(std::move(hooks), std::move(targets), std::move(preselected));
    sheet->setAutoFillBackground(false);
    scroll->setWidget(sheet);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, 0.9});
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await showing;
    // A sheet dismissed without a result gives no value, which counts as false, the same as no
    // transfer.
    co_return result && result->toBool();
}

} // namespace orvex
