// Gallery pages of the payment dialog with its amount in words, the partial payments of a debt
// card, the add-debt sheet and the payment confirmation.

#include "app/debts/ui/add_debt_sheet.h"
#include "app/debts/ui/partial_payments_section.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/debts/ui/payment_dialog.h"
#include "app/kit/amount_field.h"
#include "app/kit/app_theme.h"
#include "tests/gallery/gallery.h"

#include <QLineEdit>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Shared by both dialog pages, so a new limit here changes the plain example as well as the two
// that show the limits.
PaymentRequest partialRequest()
{
    PaymentRequest r;
    r.title = tr2("دفعة جزئية · علي حسن", "Partial payment · Ali Hassan");
    r.confirmLabel = tr2("تأكيد", "Confirm");
    r.minAmount = 1000;
    r.step = 1000;
    // The maximum, the owed amount and the quick amount are the same 45000; changing one alone
    // would offer a whole debt that differs from the limit.
    r.maxAmount = 45000;
    r.maxLabel = tr2("الدين المتبقي", "the debt still owed");
    r.owedAmount = 45000;
    r.quickAmounts = {{tr2("كل الدين", "The whole debt"), 45000}};
    return r;
}

QWidget* paymentDialogPage()
{
    // canvas sets l through its reference parameter, so the layout may be used only after that
    // call.
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    auto* typed = new PaymentDialog(partialRequest());
    // 25000 lies between 1000 and 45000 and is a multiple of the step, so this dialog shows an
    // accepted amount.
    typed->putAmount(25000);
    l->addWidget(typed);
    // This request leaves the minimum, maximum and step at their defaults, and starts with an
    // amount and a note already filled in.
    PaymentRequest special;
    special.title = tr2("إضافة دين خاص", "Add special debt");
    special.confirmLabel = tr2("إضافة دين", "Add debt");
    special.withNote = true;
    special.initialAmount = 12500000;
    special.initialNote = tr2("راوتر جديد", "New router");
    l->addWidget(new PaymentDialog(special));
    l->addStretch(1);
    return page;
}

QWidget* paymentDialogMessagePage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    auto* dialog = new PaymentDialog(partialRequest());
    // The text is set on the line edit itself, leaving the field to work out its value, while the
    // second dialog receives its amount as a number.
    dialog->amountField()->lineEdit()->setText(u"5"_s);
    l->addWidget(dialog);
    auto* above = new PaymentDialog(partialRequest());
    // 60000 is 15000 above the request's maximum of 45000, which brings up the upper limit.
    above->putAmount(60000);
    l->addWidget(above);
    l->addStretch(1);
    return page;
}

QWidget* partialPaymentsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    Debtor debtor;
    debtor.username = u"ali.hassan"_s;
    debtor.displayName = tr2("علي حسن", "Ali Hassan");
    // The saved total equals the two log entries below, 25 + 10 = 35, so the heading and the list
    // agree.
    debtor.partialPaidK = 35;
    debtor.partialOverDebtFull = 5000;
    // The section gets null as its first argument and its entries through showLog, so this page
    // needs no session.
    auto* section = new PartialPaymentsSection(nullptr, debtor);
    PartialPaymentLog log;
    // The two entries carry different date forms, one with T and Z and one with a space and no
    // zone, so the page covers both.
    log.entries = {{u"11"_s, 25, 25000, u"2024-03-05T14:07:00Z"_s}, {u"12"_s, 10, 10000, u"2024-03-18 09:30:00"_s}};
    section->showLog(log);
    l->addWidget(section);
    // Copied from the first debtor to keep the name, then given 15 paid and an empty log: a saved
    // total with no entries behind it.
    Debtor empty = debtor;
    empty.partialOverDebtFull = 0;
    empty.partialPaidK = 15;
    auto* saved = new PartialPaymentsSection(nullptr, empty);
    saved->showLog({});
    l->addWidget(saved);
    l->addStretch(1);
    return page;
}

QWidget* addDebtSheetPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 0);
    auto* sheet = new AddDebtSheet(nullptr, {});
    // The minimum height keeps the sheet tall inside the 600 high page even though its list has
    // only four people.
    sheet->setMinimumHeight(520);
    // omar_77 has no display name and zainab.k has no phone, so the list shows rows with either
    // part missing.
    sheet->showSubscribers({{u"ali.hassan"_s, tr2("علي حسن كريم", "Ali Hassan Kareem"), u"07701234567"_s},
        {u"omar_77"_s, QString(), u"07801112233"_s}, {u"zainab.k"_s, tr2("زينب كاظم", "Zainab Kadhim"), QString()},
        {u"mustafa.j"_s, tr2("مصطفى جاسم", "Mustafa Jasim"), u"07501234567"_s}});
    l->addWidget(sheet);
    return page;
}

// Shows the actions twice: once with a phone in international form with spaces, and once for a
// subscriber with only a username.
QWidget* quickActionsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    auto* withPhone = new SubscriberQuickActions(
        {u"ali.hassan"_s, tr2("علي حسن كريم", "Ali Hassan Kareem"), u"+964 770 123 4567"_s}, {});
    l->addWidget(withPhone);
    auto* withoutPhone = new SubscriberQuickActions({u"omar_77"_s, QString(), QString()}, {});
    l->addWidget(withoutPhone);
    l->addStretch(1);
    return page;
}

QWidget* confirmationPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    // The price is text with a k suffix, not a number, and the month key names the same month as
    // the expiration date. Keep those two in step when changing the draft.
    DebtDraft draft;
    draft.name = tr2("علي حسن كريم", "Ali Hassan Kareem");
    draft.username = u"ali.hassan"_s;
    draft.expiration = u"2025-01-31 23:59"_s;
    draft.routerId = u"1"_s;
    draft.monthKey = u"2025-01"_s;
    draft.price = u"12.5k"_s;
    draft.discounted = true;
    auto* confirmation = new PaymentConfirmation(nullptr, draft);
    // The fixed 380 is narrower than the 420 wide page, and the centre alignment shares the rest
    // between both sides.
    confirmation->setFixedWidth(380);
    l->addWidget(confirmation, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return page;
}

// The page functions take no arguments, so they are registered directly without a lambda around
// them.
GalleryRegistrar paymentDialog{{u"debts-payment-dialog"_s, paymentDialogPage, {440, 0}}};
GalleryRegistrar paymentMessage{{u"debts-payment-dialog-limits"_s, paymentDialogMessagePage, {440, 0}}};
GalleryRegistrar partialPayments{{u"debts-partial-payments"_s, partialPaymentsPage, {420, 0}}};
GalleryRegistrar addDebt{{u"debts-add-debt-sheet"_s, addDebtSheetPage, {420, 600}}};
GalleryRegistrar quickActions{{u"debts-quick-actions"_s, quickActionsPage, {420, 0}}};
GalleryRegistrar confirmation{{u"debts-payment-confirmation"_s, confirmationPage, {420, 0}}};

} // namespace
