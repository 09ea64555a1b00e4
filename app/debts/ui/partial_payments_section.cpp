/*
 * Shows what one debtor has paid in part and starts the cancelling of one payment or of the whole
 * lot. setDebtor(), load() and showLog() change the state, and rebuild() derives the warning, the
 * total and the rows from it. Loads are numbered so that only the newest reply reaches the list.
 * The two ask methods send nothing themselves: after the confirm dialog they hand an undo banner a
 * callback that runs the command through the debts notifier. That callback holds copies and a
 * guarded controller pointer, never the section, so it does not depend on the card staying open.
 */
#include "app/debts/ui/partial_payments_section.h"
#include "app/debts/debts_notifier.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/payments_api.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/icon_button.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/layout_reset.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// The total and the rows pass a gap of two spaces; the warning sentence and the banner use the
// single space.
QString money(qint64 amount, const QString& gap = u" "_s)
{
    return formatThousands(amount) + gap + translate("currency_symbol");
}

} // namespace

PartialPaymentsSection::PartialPaymentsSection(AppController* controller, const Debtor& debtor, QWidget* parent)
    : TintedPanel([] { return appColors().amber; }, 12, 0.08, 0.35, parent), m_controller(controller), m_debtor(debtor)
{
    setObjectName(u"partialPayments"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    m_warningBox = new TintedPanel([] { return appColors().error; }, 10, 0.1, 0.4, this);
    auto* warningRow = new QHBoxLayout(m_warningBox);
    warningRow->setContentsMargins(10, 8, 10, 8);
    warningRow->addWidget(iconLabel(
                              Icon::warning, 18, [] { return appColors().error; }, m_warningBox),
        0, Qt::AlignTop);
    m_warning = plainLabel(
        {}, 12, 600, [] { return appColors().error; }, m_warningBox);
    warningRow->addWidget(m_warning, 1);
    column->addWidget(m_warningBox);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(iconLabel(
        Icon::savings, 18, [] { return appColors().amber; }, this));
    header->addWidget(plainLabel(
                          translate("partial_payments_section"), 13, 800, [] { return appColors().amber; }, this),
        1);
    m_total = plainLabel(
        {}, 13, 800, [] { return appColors().text; }, this);
    m_total->setWordWrap(false);
    header->addWidget(m_total);
    column->addLayout(header);

    auto* divider = new TintedPanel([] { return appColors().amber; }, 0, 0.3, 0, this);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    // The only part of the panel that rebuild() empties and fills again; the header, the warning
    // box and the cancel-all chip are created once and stay.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    column->addLayout(m_rows);

    auto* cancelAll = new PillChip(
        translate("cancel_partial_payment"), [] { return appColors().error; }, Icon::undo, this);
    cancelAll->setObjectName(u"cancelAllPartial"_s);
    m_cancelAll = cancelAll;
    column->addWidget(cancelAll, 0, Qt::AlignLeading);
    connect(cancelAll, &QAbstractButton::clicked, this, [this] { detach(askCancelAll()); });

    // Noted before any setDebtor(), so that a first update with an unchanged total does not start
    // a second load.
    m_seenPartialPaid = debtor.partialPaidK;
    // m_loading is still true from its initialiser, so this draws the spinner that stands until
    // the first reply.
    rebuild();
    // The first load after the first frame, so that the card opens at once.
    QTimer::singleShot(0, this, [this] { detach(load(false)); });
}

void PartialPaymentsSection::setDebtor(const Debtor& debtor)
{
    // Stored before load() is called, because load() reads the username from m_debtor.
    m_debtor = debtor;
    if (debtor.partialPaidK != m_seenPartialPaid) {
        m_seenPartialPaid = debtor.partialPaidK;
        detach(load(true));
    }
    // Brings the new warning to the screen at once; after a silent load has started, the rows
    // remain those of the old log until its reply arrives.
    rebuild();
}

QCoro::Task<> PartialPaymentsSection::load(bool silent)
{
    if (!m_controller)
        co_return;
    // A silent load leaves the present rows, or a present error, visible while it waits. A loud
    // one clears the error and shows the spinner.
    if (!silent) {
        m_loading = true;
        m_error.clear();
        rebuild();
    }
    // Each load takes the next number and compares it after the wait. If load 1 is still out when
    // load 2 starts, the reply to 1 finds the counter at 2 and is dropped, whichever of them
    // answers first.
    const int generation = ++m_loadGeneration;
    QPointer<PartialPaymentsSection> self(this);
    const AppState& s = m_controller->state();
    const PaymentsApi api(m_controller->client());
    auto fetching = api.fetchPartialLog(s.debtsRouterId(), m_debtor.username);
    const auto result = co_await fetching;
    // A newer load speaks for the list.
    if (!self || generation != m_loadGeneration)
        co_return;
    // Cleared for silent loads as well: one that overtakes the first load causes that reply to be
    // dropped, and nothing else would then take the spinner away.
    m_loading = false;
    if (result.isFailure()) {
        // The last log is kept on a failure. The error takes the place of the rows, while
        // totalText() still works with the old log.
        m_error = result.error().message;
    } else {
        m_log = result.value();
        m_error.clear();
    }
    rebuild();
}

void PartialPaymentsSection::showLog(const PartialPaymentLog& log)
{
    // Makes the reply of a load that is still running out of date, so it cannot overwrite the log
    // given here.
    ++m_loadGeneration;
    m_loading = false;
    m_error.clear();
    m_log = log;
    rebuild();
}

QString PartialPaymentsSection::totalText() const
{
    // Passes a null log until one has been loaded, together with the debtor's own partial total.
    return money(partialPaymentsTotal(m_log ? &*m_log : nullptr, m_debtor.partialPaidK), u"  "_s);
}

QString PartialPaymentsSection::warningText() const
{
    // Zero or a negative value means no surplus; the empty text makes rebuild() hide the whole
    // warning box.
    if (m_debtor.partialOverDebtFull <= 0)
        return {};
    const QString surplus = money(m_debtor.partialOverDebtFull);
    return pickByLanguage(u"الدفعة الجزئية أكبر من دين المشترك بـ "_s + surplus
            + u": نقص دينه بعد أن دفع. ألغِ الزائد من الدفعات أدناه، وإلا سدّد الزائدُ أيَّ دين قادم دون أن يظهر."_s,
        u"The partial payment is "_s + surplus
            + u" more than the debt (it shrank after the money was taken). Cancel the surplus below, or it will "
              u"quietly pay the next debt."_s);
}

// Warning and total are refreshed in every state. The rows area then shows one thing, tested in
// this order: spinner, error, the note for an empty log, or the payments. Loading comes first, so
// a spinner wins over an older log.
void PartialPaymentsSection::rebuild()
{
    const QString warning = warningText();
    m_warning->setText(warning);
    m_warningBox->setVisible(!warning.isEmpty());
    m_total->setText(totalText());
    discardLayoutItems(m_rows);
    // The list holds plain pointers to buttons in the rows just discarded, so it must be emptied
    // along with them.
    m_cancelOne.clear();
    if (m_loading) {
        auto* spinner = new CircularSpinner(22, 2.4, this);
        m_rows->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (!m_error.isEmpty()) {
        m_rows->addWidget(plainLabel(
            m_error, 12, 600, [] { return appColors().error; }, this));
        return;
    }
    if (!m_log || m_log->entries.isEmpty()) {
        m_rows->addWidget(plainLabel(
            translate("partial_payment_saved"), 12, 500, [] { return appColors().secondaryText; }, this));
        return;
    }
    for (const PartialPaymentEntry& entry : m_log->entries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* tile = new TintedPanel([] { return appColors().amber; }, 8, 0.16, 0, this);
        tile->setFixedSize(30, 30);
        auto* tileIcon = new QHBoxLayout(tile);
        tileIcon->setContentsMargins(0, 0, 0, 0);
        tileIcon->addWidget(iconLabel(
                                Icon::payments, 16, [] { return appColors().amber; }, tile),
            0, Qt::AlignCenter);
        row->addWidget(tile);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(plainLabel(
            money(entry.amountFull, u"  "_s), 13, 800, [] { return appColors().text; }, this));
        auto* date = plainLabel(
            formatPartialDate(entry.date, languageCodeOf()), 11, 500, [] { return appColors().secondaryText; }, this);
        // Keeps the parts of the date in order on a right-to-left page. It also turns the leading
        // alignment below into the left edge of the label.
        date->setLayoutDirection(Qt::LeftToRight);
        date->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        lines->addWidget(date);
        row->addLayout(lines, 1);
        auto* cancel = new IconButton(Icon::close, 18, this);
        // Carries the payment's id, so the button of one particular payment can be found by name.
        cancel->setObjectName(u"cancelPartial:"_s + entry.id);
        cancel->setColor(appColors().error);
        cancel->setDiameter(30);
        row->addWidget(cancel);
        // The entry is copied into the handler, since m_log can be replaced while the button
        // exists.
        connect(cancel, &QAbstractButton::clicked, this, [this, entry] { detach(askCancelOne(entry)); });
        m_cancelOne.append(cancel);
        m_rows->addLayout(row);
    }
}

QCoro::Task<> PartialPaymentsSection::askCancelAll()
{
    QPointer<PartialPaymentsSection> self(this);
    auto asking = showConfirmDialog(this, appColors().error, Icon::undo, translate("cancel_partial_payment_confirm"),
        translate("cancel_partial_payment"), translate("cancel_partial_payment"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed || !m_controller)
        co_return;
    // The callback outlives this coroutine and maybe the section too, so it gets its own copies.
    // Router and username are fixed here and do not follow a later setDebtor().
    QPointer<AppController> controller = m_controller;
    const QString routerId = m_controller->state().debtsRouterId();
    const QString username = m_debtor.username;
    const QString name = m_debtor.displayName.isEmpty() ? username : m_debtor.displayName;
    showUndoBanner(
        name, u"cancelPartial:"_s + username, translate("cancel_partial_payment"),
        [controller, routerId, username] {
            if (controller)
                detach(debtsOf(controller->registry()).cancelPartial(routerId, username));
        },
        {}, Icon::undo, appColors().error);
}

// The entry is taken by value because it is needed after the dialog, when a reload may already
// have removed its row.
QCoro::Task<> PartialPaymentsSection::askCancelOne(PartialPaymentEntry entry)
{
    QPointer<PartialPaymentsSection> self(this);
    auto asking = showConfirmDialog(this, appColors().error, Icon::undo, translate("cancel_single_partial_confirm"),
        translate("cancel_single_partial"), translate("cancel_single_partial"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed || !m_controller)
        co_return;
    QPointer<AppController> controller = m_controller;
    const QString routerId = m_controller->state().debtsRouterId();
    const QString username = m_debtor.username;
    const QString id = entry.id;
    // The key contains the payment's id as well as the username, so two payments of one debtor get
    // different keys: ids 7 and 8 of user u1 end in "u1:7" and "u1:8".
    showUndoBanner(
        money(entry.amountFull), u"cancelSinglePartial:"_s + username + u':' + id, translate("cancel_single_partial"),
        [controller, routerId, username, id] {
            // The payment id comes before the username here, whereas cancelPartial() takes the
            // username right after the router.
            if (controller)
                detach(debtsOf(controller->registry()).cancelSinglePartial(routerId, id, username));
        },
        {}, Icon::undo, appColors().error);
}

} // namespace orvex
