/*
 * Types into and clicks the real payment widgets, then checks what they show, what they hand back
 * to their caller and what they send to a scripted backend. Dialogs are opened by small coroutines
 * that store the result in a shared Outcome, which the test polls while the event loop runs. Tests
 * that open dialogs over a page need a Window, whose overlay host must be in place first; tests
 * that talk to the backend start a controller from a ControllerFixture and build the widgets on
 * it. The language and the plugin registry are shared by the whole process, so they are set back
 * between tests.
 */
#include "../controller/controller_fixture.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/debts/ui/add_debt_sheet.h"
#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/ui/debt_status_pieces.h"
#include "app/debts/ui/partial_payments_section.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/debts/ui/payment_dialog.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/amount_field.h"
#include "app/kit/boxed_field.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/session/app_state_provider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeZone>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;

namespace {

// A launcher that records what it was asked to open and answers as told.
class FakeLauncher final : public UrlLauncher
{
public:
    // One answer for both questions: whether a link can be opened and whether opening it worked.
    bool answer = true;
    // The links in the order they were opened, recorded whatever the answer is.
    QList<QUrl> opened;

    bool canOpen(const QUrl&) const override { return answer; }
    QCoro::Task<bool> open(QUrl url, LaunchMode) override
    {
        opened.append(url);
        co_return answer;
    }
};

// Goes through SessionUser::fromJson, so the role takes effect the way it does when read from a
// reply. The tests use "admin" and "collector", which see different texts and banners.
SessionUser userOf(const QString& role)
{
    return SessionUser::fromJson(userJson(u"15"_s, role).get_object());
}

// Amounts from 1,000 to 1,000,000 in steps of 1,000, against a debt of 25,000. The expected lines
// in the tests follow from these: paying 5,000 leaves 20,000.
PaymentRequest partialRequest()
{
    PaymentRequest r;
    r.title = u"Partial payment"_s;
    r.minAmount = 1000;
    r.step = 1000;
    r.maxAmount = 1'000'000;
    r.owedAmount = 25000;
    return r;
}

// A page that can carry dialogs. Whatever is opened with root as its context turns up below it in
// the widget tree, where the tests look for it with findChild.
struct Window
{
    QWidget root;
    Window()
    {
        root.resize(420, 760);
        OverlayHost::install(&root);
        root.show();
    }
};

// A cancelled dialog also ends with an empty value, so done is what tells "closed with nothing"
// from "still open".
template <typename T> struct Outcome
{
    bool done = false;
    std::optional<T> value;
};

// The arguments are taken by value because the coroutine runs on after its caller's full
// expression has ended. The tests drop the returned task: a QCoro task starts at once and
// continues without it. The shared pointer keeps the result alive even when a failed check leaves
// the test early.
QCoro::Task<> confirmPayment(QWidget* context, AppController* controller, DebtDraft draft,
    std::shared_ptr<Outcome<PaymentConfirmationOutcome>> out)
{
    out->value = co_await showPaymentConfirmDialog(context, controller, std::move(draft));
    // Set after the value, so a test that sees done can read the value.
    out->done = true;
}

QCoro::Task<> askAmount(QWidget* context, PaymentRequest request, std::shared_ptr<Outcome<PaymentDialogResult>> out)
{
    out->value = co_await askPaymentAmount(context, std::move(request));
    out->done = true;
}

// The price is text in thousands, so "25" is shown as 25,000. The expiration is the part that
// varies: a readable time or any other text.
DebtDraft draft(const QString& expiration)
{
    DebtDraft d;
    d.name = u"Ali Hassan"_s;
    d.username = u"ali"_s;
    d.expiration = expiration;
    d.routerId = u"7"_s;
    d.monthKey = u"2025-01"_s;
    d.price = u"25"_s;
    return d;
}

} // namespace

// The payment dialogs and the pieces of the debts screen, as a user meets them, over a backend on
// 127.0.0.1.
class TestPaymentDialogs : public QObject
{
    Q_OBJECT
private slots:
    // digitsAreNormalisedAndSpelledInArabic switches the language, and the texts expected
    // elsewhere are English.
    void init() { LanguageScope::current().setCode(u"en"_s); }

    // Typing 5 under a least amount of 1,000 offers 5,000; the chip makes the amount acceptable.
    void suggestionLeadsToAnAcceptedAmount()
    {
        PaymentDialog dialog(partialRequest());
        QLineEdit* edit = dialog.amountField()->lineEdit();
        // 5 is below the least amount, so it is refused, and the offer is the same number read as
        // thousands: 5 x 1,000 = 5,000.
        QTest::keyClicks(edit, u"5"_s);
        QVERIFY(!dialog.messageLine().isEmpty());
        QVERIFY(dialog.leftLine().isEmpty()); // the message replaces the left-after line
        QVERIFY(!dialog.confirmButton()->isEnabled());
        QVERIFY(dialog.suggestionChip());
        QCOMPARE(dialog.suggestionChip()->text(), u"Did you mean 5,000?"_s);
        dialog.suggestionChip()->click();
        QCOMPARE(edit->text(), u"5,000"_s);
        QVERIFY(dialog.confirmButton()->isEnabled());
        QVERIFY(dialog.messageLine().isEmpty());
        QCOMPARE(dialog.wordsLine(), u"five thousand dinars"_s);
        // 25,000 owed less 5,000 paid.
        QCOMPARE(dialog.leftLine(), u"Left after it: 20,000 IQD"_s);
        QCOMPARE(dialog.owedLine(), u"Still owed: 25,000 IQD"_s);

        // Paying exactly what is owed gets a sentence of its own instead of "0 left".
        edit->setText(u"25000"_s);
        QCOMPARE(dialog.leftLine(), u"Clears the whole debt"_s);
    }

    void suggestionStaysWithinTheLimits_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("expected"); // 0: none
        // 999 x 1,000 = 999,000 fits under the limit. With the limit at 900,000 the next row
        // expects no offer at all, not one cut down to the limit. In the last row 1,000 already
        // meets the least amount.
        QTest::newRow("999 under a million") << qint64(999) << qint64(1'000'000) << qint64(999'000);
        QTest::newRow("999 above 900,000") << qint64(999) << qint64(900'000) << qint64(0);
        QTest::newRow("1000 needs none") << qint64(1000) << qint64(1'000'000) << qint64(0);
    }
    void suggestionStaysWithinTheLimits()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, max);
        QFETCH(qint64, expected);
        PaymentRequest r = partialRequest();
        r.maxAmount = max;
        // No offer comes back as an empty optional, which value_or turns into the 0 of the table.
        QCOMPARE(PaymentDialog::suggestionFor(value, r).value_or(0), expected);
    }

    // Arabic-Indic digits become ASCII ones in groups, leading zeros go, a 13th digit is refused;
    // the words follow the language.
    void digitsAreNormalisedAndSpelledInArabic()
    {
        LanguageScope::current().setCode(u"ar"_s);
        PaymentRequest r;
        r.minAmount = 0;
        r.maxAmount = 0;
        r.step = 0;
        PaymentDialog dialog(r);
        QLineEdit* edit = dialog.amountField()->lineEdit();
        // QTest::keyClicks sends Latin-1 characters, so the Arabic digits go in as hand-made key
        // events that carry the character as their text.
        for (const QChar digit : u"٥٠٠٠"_s) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(digit));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), u"5,000"_s);
        QCOMPARE(dialog.wordsLine(), u"خمسة آلاف دينار"_s);
        edit->clear();
        // Both leading zeros go, and the number 12 is left.
        QTest::keyClicks(edit, u"0012"_s);
        QCOMPARE(edit->text(), u"12"_s);
        edit->clear();
        // Thirteen digits are typed and the last one, 3, is not taken: the twelve before it stay
        // as they were, in groups.
        QTest::keyClicks(edit, u"1234567890123"_s);
        QCOMPARE(edit->text(), u"123,456,789,012"_s);
    }

    // What the user types is the amount or is refused with the dialog's message: never another
    // amount made by dropping a sign or a decimal point.
    void typedAmountsAreWholeOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("amount"); // 0: refused
        QTest::newRow("plain") << u"5000"_s << u"5,000"_s << qint64(5000);
        // The text keeps its point and gives no amount. Dropping the point would turn 5000.00 into
        // 500,000.
        QTest::newRow("decimal point") << u"5000.00"_s << u"5,000.00"_s << qint64(0);
        QTest::newRow("minus") << u"-5000"_s << u"-5000"_s << qint64(0);
        QTest::newRow("plus") << u"+5000"_s << u"+5000"_s << qint64(0);
        // Letters and blanks are left out without a refusal, because the digits around them still
        // give the number that was meant.
        QTest::newRow("letters dropped as before") << u"5k000"_s << u"5,000"_s << qint64(5000);
        // U+2212, the typographic minus, is kept and refused like the ASCII hyphen.
        QTest::newRow("minus sign") << u"\u22125000"_s << u"\u22125000"_s << qint64(0);
        // The digits before the separator are still converted and grouped, but the separator stays
        // in the text and the amount is refused.
        QTest::newRow("arabic decimal separator") << u"٥٠٠٠٫٥"_s << u"5,000٫٥"_s << qint64(0);
        QTest::newRow("space") << u"5 000"_s << u"5,000"_s << qint64(5000);
        QTest::newRow("no-break space") << u"5\u00a0000"_s << u"5,000"_s << qint64(5000);
        QTest::newRow("arabic-indic") << u"٥٠٠٠"_s << u"5,000"_s << qint64(5000);
        // The Arabic thousands separator only groups digits, so it is dropped, unlike the decimal
        // separator above.
        QTest::newRow("persian with arabic separator") << u"۵٬۰۰۰"_s << u"5,000"_s << qint64(5000);
    }
    void typedAmountsAreWholeOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, amount);
        PaymentDialog dialog(partialRequest());
        QLineEdit* edit = dialog.amountField()->lineEdit();
        // One key event for each character, so the field has to treat the text at every step of
        // typing and not just at the end.
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), shown);
        // A refused text has no amount at all, which value_or turns into the 0 of the table.
        QCOMPARE(dialog.amountField()->amount().value_or(0), amount);
        QCOMPARE(dialog.confirmButton()->isEnabled(), amount > 0);
        // All refused rows share one message, the one about whole amounts. 5,000 lies within the
        // limits of the request, so no other message can be due in the accepted rows.
        if (amount == 0)
            QCOMPARE(dialog.messageLine(), appText(u"en"_s, "amount_whole_only"));
        else
            QVERIFY(dialog.messageLine().isEmpty());
    }

    // Confirm closes with the amount and the trimmed note; with a note field Enter in the amount
    // does not close; cancel gives nothing.
    void confirmNoteAndCancel()
    {
        Window w;
        PaymentRequest r = partialRequest();
        r.withNote = true;
        auto out = std::make_shared<Outcome<PaymentDialogResult>>();
        askAmount(&w.root, r, out);
        // The dialog is there as soon as the call returns, because the coroutine runs up to its
        // first wait before it gives control back.
        auto* dialog = w.root.findChild<PaymentDialog*>();
        QVERIFY(dialog);
        dialog->putAmount(7000);
        QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Return);
        // Gives a close the time to happen; checking at once would prove nothing.
        QTest::qWait(30);
        QVERIFY(!out->done);
        dialog->noteField()->setText(u"  router  "_s);
        dialog->confirmButton()->click();
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value->amount, qint64(7000));
        QCOMPARE(out->value->note, u"router"_s);

        auto cancelled = std::make_shared<Outcome<PaymentDialogResult>>();
        askAmount(&w.root, partialRequest(), cancelled);
        QTRY_VERIFY(w.root.findChild<PaymentDialog*>());
        w.root.findChild<PaymentDialog*>()->cancelButton()->click();
        QTRY_VERIFY(cancelled->done);
        // Cancelled means finished without a value, not a result with the amount 0.
        QVERIFY(!cancelled->value);
    }

    // The section's total and rows: amount_k only from numbers; an empty log falls back to the
    // debtor's own total; a failed load shows its message.
    void partialPaymentsFromTheBackend()
    {
        ControllerFixture f;
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        // The first entry sends amount_k as the text '10', which is not counted. The total is
        // therefore 5,000 from the second entry alone, while both entries still get their row.
        f.backend.enqueue(u"orvex-api/debts/partial_log.php"_s,
            FakeReply::success(js("{'entries':[{'id':'1','amount_k':'10','amount_full':10000,'date':''},"
                                  "{'id':'2','amount_k':5,'amount_full':5000,'date':'2024-03-05 14:07:00'}]}")));
        Debtor debtor;
        debtor.username = u"ali"_s;
        debtor.partialPaidK = 15;
        debtor.partialOverDebtFull = 5000;
        // The section loads by itself once it is built. It is declared after the fixture, so it
        // goes away before the controller it uses.
        PartialPaymentsSection section(&c, debtor);
        QTRY_VERIFY(!section.isLoading());
        const RecordedRequest sent = f.backend.requestsTo(u"orvex-api/debts/partial_log.php"_s).value(0);
        QCOMPARE(sent.queryValue(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.queryValue(u"username"_s), u"ali"_s);
        QCOMPARE(section.totalText(), u"5,000  IQD"_s);
        QCOMPARE(section.cancelOneButtons().size(), 2);
        QVERIFY(section.warningText().contains(u"5,000 IQD more than the debt"_s));

        // A new partial total reloads silently; the reply is empty now.
        f.backend.enqueue(u"orvex-api/debts/partial_log.php"_s, FakeReply::success(js("{'entries':null}")));
        // The total moves from 15 to 12, and that change is what makes setDebtor ask the backend
        // again.
        debtor.partialPaidK = 12;
        debtor.partialOverDebtFull = 0;
        section.setDebtor(debtor);
        QTRY_COMPARE(f.backend.count(u"orvex-api/debts/partial_log.php"_s), 2);
        QTRY_COMPARE(section.cancelOneButtons().size(), 0);
        // With no entries the total comes from the debtor: 12 thousand is shown as 12,000.
        QCOMPARE(section.totalText(), u"12,000  IQD"_s);
        QVERIFY(section.warningText().isEmpty());

        // The backend's own words are what the section keeps as its error.
        f.backend.enqueue(u"orvex-api/debts/partial_log.php"_s, FakeReply::failure(u"Router offline"_s, 422));
        auto reload = section.load(false);
        QTRY_COMPARE(section.error(), u"Router offline"_s);
        QVERIFY(section.cancelAllButton()->isVisible() || !section.isVisible());
    }

    // The expected text is built from the local form of the same moment, so the test holds in any
    // time zone.
    void partialDatesInLocalTime()
    {
        const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7), QTimeZone::utc());
        const QDateTime local = utc.toLocalTime();
        const int h = local.time().hour();
        // On a 12-hour clock both 0 and 12 are shown as 12. In a zone equal to UTC, hour 14 gives
        // "2:07", with the minutes kept at two digits.
        const QString clock = QString::number(h % 12 == 0 ? 12 : h % 12) + u':' + local.toString(u"mm"_s);
        QCOMPARE(formatPartialDate(u"2024-03-05T14:07:00Z"_s, u"en"_s),
            local.toString(u"yyyy-MM-dd"_s) + u"  •  "_s + clock + (h < 12 ? u" AM"_s : u" PM"_s));
        QVERIFY(formatPartialDate(u"2024-03-05T14:07:00Z"_s, u"ar"_s).endsWith(h < 12 ? u"ص"_s : u"م"_s));
        // Text that is no date is shown as it came; an empty one becomes a dash.
        QCOMPARE(formatPartialDate(u"yesterday"_s, u"en"_s), u"yesterday"_s);
        QCOMPARE(formatPartialDate(QString(), u"en"_s), u"—"_s);
    }

    // Paid is sent once however fast it is pressed; a collector hears that it waits for his
    // manager; not paid is an info; a failure is a warning with the backend's words.
    void paymentConfirmationAnswers()
    {
        ControllerFixture f;
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"collector"_s));
        Window w;
        const QString path = u"orvex-api/reseller/mark_payment.php"_s;
        // The delay keeps the first request open while the next clicks come in.
        f.backend.enqueue(path, FakeReply::success(js("{}")).after(std::chrono::milliseconds(500)));
        auto out = std::make_shared<Outcome<PaymentConfirmationOutcome>>();
        confirmPayment(&w.root, &c, draft(u"UP-2030"_s), out);
        auto* dialog = w.root.findChild<PaymentConfirmation*>();
        QVERIFY(dialog);
        // "UP-2030" cannot be read as a date, so a dash stands in its place.
        QCOMPARE(dialog->expirationDateText(), u"—"_s);
        QCOMPARE(dialog->priceText(), u"25,000"_s);
        dialog->paidButton()->click();
        dialog->paidButton()->click();
        // The opposite answer is ignored too while the first is on its way; the count of 1 below
        // covers all three clicks.
        dialog->unpaidButton()->click();
        QTRY_VERIFY(out->done);
        QCOMPARE(f.backend.count(path), 1);
        const RecordedRequest sent = f.backend.requestsTo(path).first();
        // The answer goes out as a body of four parts, and the last one carries "true" because
        // Paid was pressed.
        QCOMPARE(sent.parts.size(), 4);
        QCOMPARE(QString::fromUtf8(sent.parts.value(3).data), u"true"_s);
        QCOMPARE(out->value->text, appText(u"en", "col_sent"));

        f.backend.enqueue(path, FakeReply::failure(u"This month is closed"_s, 422));
        auto failed = std::make_shared<Outcome<PaymentConfirmationOutcome>>();
        // This expiration can be read, so it is split into a date and a 12-hour time: 23:59
        // becomes 11:59 PM.
        confirmPayment(&w.root, &c, draft(u"2025-01-31 23:59"_s), failed);
        QTRY_VERIFY(w.root.findChild<PaymentConfirmation*>());
        auto* second = w.root.findChild<PaymentConfirmation*>();
        QCOMPARE(second->expirationDateText(), u"2025-01-31"_s);
        QCOMPARE(second->expirationTimeText(), u"11:59 PM"_s);
        second->unpaidButton()->click();
        QTRY_VERIFY(failed->done);
        // A failure ends the dialog as well, with an outcome the caller can show, so done is set
        // in both cases.
        QCOMPARE(failed->value->kind, ToastType::warning);
        QCOMPARE(failed->value->text, u"This month is closed"_s);
    }

    // The search sheet: the state's list, titles without names, and choosing closes it first.
    void addDebtSheetListsAndChooses()
    {
        ControllerFixture f;
        // A default reply answers every request to its path, so both sheets of this test get the
        // same list. The bare 7 is no object and is skipped, which leaves two rows.
        f.backend.setDefault(u"orvex-api/debts/subscribers.php"_s,
            FakeReply::success(js("{'subscribers':[{'ppp_username':'ali','subscriber_name':'Ali'},"
                                  "{'ppp_username':'omar','subscriber_name':null,'phone_number':'0770'},7]}")));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        Window w;
        QList<std::pair<DebtSubscriber, qint64>> added;
        showAddDebtSheet(&w.root, &c, [&](const DebtSubscriber& s, const PaymentDialogResult& r) {
            added.append({s, r.amount});
        });
        AddDebtSheet* sheet = nullptr;
        // The pointer is assigned inside the condition, so the retried check also leaves it set
        // for the lines below. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((sheet = w.root.findChild<AddDebtSheet*>()));
        QTRY_COMPARE(sheet->rows().size(), 2);
        // Without a name the user name moves up to the title and the subtitle stays empty, so it
        // is not shown twice. ali has a name, so his user name is the subtitle.
        QCOMPARE(sheet->rows().at(1)->title(), u"omar"_s);
        QVERIFY(sheet->rows().at(1)->subtitle().isEmpty());
        QCOMPARE(sheet->rows().at(0)->subtitle(), u"ali"_s);
        QVERIFY(!sheet->showsEmpty());

        // Choosing works as a chain: this sheet closes, the quick actions open, and from there the
        // amount dialog. Each step is waited for before the next click.
        sheet->rows().at(1)->click();
        QTRY_VERIFY(!w.root.findChild<AddDebtSheet*>());
        SubscriberQuickActions* actions = nullptr;
        QTRY_VERIFY((actions = w.root.findChild<SubscriberQuickActions*>()));
        actions->specialDebtButton()->click();
        PaymentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.root.findChild<PaymentDialog*>()));
        dialog->putAmount(3000);
        dialog->confirmButton()->click();
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(added.first().first.pppUsername, u"omar"_s);
        QCOMPARE(added.first().second, qint64(3000));
        // Confirming the amount also closes the quick actions below the dialog. The second round
        // needs them gone, as it looks for new ones by type.
        QTRY_VERIFY(!w.root.findChild<SubscriberQuickActions*>());

        // The debts screen's own sheet: a subscriber without a name gets his special debt with an
        // empty display name, as stored (the backend shows the user name for it).
        f.backend.setDefault(u"orvex-api/debts/add_special.php"_s, FakeReply::success(js("{}")));
        ProviderScope scope;
        // The aliasing constructor with an empty owner gives a pointer to the controller that does
        // not own it. The fixture keeps the controller, and nothing is deleted when the scope
        // ends.
        scope.overrideWithValue(appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), &c));
        // No controller and no callback are passed here: the sheet gets the controller through the
        // provider set above and sends the debt itself.
        openAddDebtSheet(&w.root);
        QTRY_VERIFY((sheet = w.root.findChild<AddDebtSheet*>()));
        QTRY_COMPARE(sheet->rows().size(), 2);
        sheet->rows().at(1)->click();
        QTRY_VERIFY((actions = w.root.findChild<SubscriberQuickActions*>()));
        actions->specialDebtButton()->click();
        QTRY_VERIFY((dialog = w.root.findChild<PaymentDialog*>()));
        dialog->putAmount(5000);
        dialog->confirmButton()->click();
        QTRY_COMPARE(f.backend.count(u"orvex-api/debts/add_special.php"_s), 1);
        const RecordedRequest sent = f.backend.requestsTo(u"orvex-api/debts/add_special.php"_s).first();
        // Read whatever the body's encoding.
        const auto sentText = [&sent](const char* key) {
            const QString name = QString::fromLatin1(key);
            // Tests for null and not for empty: a field that was sent empty is already the answer,
            // and only a missing one leads on to the JSON body and then to the URL-encoded one.
            if (const QString part = sent.field(name); !part.isNull())
                return part;
            if (const std::optional<JsonValue> json = sent.json())
                return textOf(member(&*json, key));
            return QUrlQuery(QString::fromUtf8(sent.body)).queryItemValue(name, QUrl::FullyDecoded);
        };
        QCOMPARE(sentText("username"), u"omar"_s);
        QCOMPARE(sentText("display_name"), QString());
    }

    // The quick actions of a found subscriber: call and WhatsApp only with a phone; the call takes
    // the trimmed text as it stands, WhatsApp its digits alone; the sheet closes whether or not the
    // platform could open the link.
    void quickActionsOfAFoundSubscriber_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("called"); // "": no phone tiles
        QTest::addColumn<QString>("chatted");
        // Trimming leaves nothing, so the number counts as missing and both phone tiles are left
        // out.
        QTest::newRow("blanks only") << u"   "_s << true << QString() << QString();
        // The call drops just the outer blanks and keeps plus, inner blank and hyphen. The chat
        // link takes the digits: 964, 770 and 123 become 964770123.
        QTest::newRow("plus, blanks, hyphen")
            << u" +964 770-123 "_s << true << u"tel:+964 770-123"_s << u"https://wa.me/964770123"_s;
        QTest::newRow("a note in the field") << u"call 0770"_s << true << u"tel:call 0770"_s << u"https://wa.me/0770"_s;
        // The "-" is not compared with anything. It is there because an empty text would mean that
        // no phone tiles are expected, while here they exist and lead nowhere.
        QTest::newRow("platform cannot open") << u"0770"_s << false << QString(u"-"_s) << QString(u"-"_s);
    }
    void quickActionsOfAFoundSubscriber()
    {
        QFETCH(QString, phone);
        QFETCH(bool, canOpen);
        QFETCH(QString, called);
        QFETCH(QString, chatted);
        PluginRegistry registry;
        auto launcher = std::make_unique<FakeLauncher>();
        // The registry takes ownership, so this plain pointer is the way to look at the launcher
        // later. It is valid as long as the registry, which lives to the end of the test.
        FakeLauncher* fake = launcher.get();
        fake->answer = canOpen;
        registry.add(std::move(launcher));
        setPluginRegistry(&registry);
        Window w;
        DebtSubscriber subscriber;
        subscriber.pppUsername = u"omar"_s;
        subscriber.phoneNumber = phone;
        // A click closes the sheet, so it is opened once for each of the two actions, the call
        // first.
        for (const bool whatsApp : {false, true}) {
            showSubscriberQuickActions(&w.root, subscriber, {});
            SubscriberQuickActions* actions = nullptr;
            QTRY_VERIFY((actions = w.root.findChild<SubscriberQuickActions*>()));
            QCOMPARE(actions->title(), u"omar"_s);
            // Right to left although the language is English, so the sheet sets its direction
            // itself.
            QCOMPARE(actions->layoutDirection(), Qt::RightToLeft);
            if (called.isEmpty()) {
                QVERIFY(!actions->callButton() && !actions->whatsAppButton());
                // There is no phone tile to click, so the sheet is closed by hand. The loop stops
                // here, as a second round would find the same.
                closeRoute(actions);
                QTRY_VERIFY(!w.root.findChild<SubscriberQuickActions*>());
                break;
            }
            (whatsApp ? actions->whatsAppButton() : actions->callButton())->click();
            QTRY_VERIFY(!w.root.findChild<SubscriberQuickActions*>());
        }
        // The global pointer must not outlive the local registry it points to.
        setPluginRegistry(nullptr);
        if (called.isEmpty() || !canOpen) {
            // When the platform says it cannot open the link, the launcher is not asked to open it
            // at all.
            QVERIFY(fake->opened.isEmpty());
            return;
        }
        QCOMPARE(fake->opened.size(), 2);
        // toString gives the readable form of a link, with an encoded blank shown as a blank, so
        // it can be compared with the text of the table.
        QCOMPARE(fake->opened.at(0).toString(), called);
        QCOMPARE(fake->opened.at(1).toString(), chatted);
    }

    void statusPiecesFollowTheState()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        // Stopped before the controller starts, so queued operations cannot be delivered and
        // remain for the chip to count.
        f.backend.stopListening();
        auto& c = f.start(u"tok"_s, u"el-3"_s, userOf(u"admin"_s));
        PendingSyncChip chip(&c);
        QVERIFY(chip.isHidden());
        QVERIFY(await(c.enqueueOperation(operation(u"a"_s))));
        QVERIFY(!chip.isHidden());
        // One waiting operation has a text of its own without a number; from two on, the count is
        // put in front.
        QCOMPARE(chip.text(), appText(u"en", "pending_sync_one"));
        QVERIFY(await(c.enqueueOperation(operation(u"b"_s))));
        QCOMPARE(chip.text(), u"2 "_s + appText(u"en", "pending_sync_many"));

        // Both states are copies. The changes below feed the static text and count functions and
        // do not touch the controller.
        AppState s = c.state();
        DebtsState debts = debtsOf(c.registry()).state();
        debts.pendingByUser.insert(u"ali"_s, 25000);
        QCOMPARE(DebtorPendingChip::textFor(s, debts, u"ali"_s),
            appText(u"en", "col_pending_chip_manager").replace(u"%s"_s, u"25,000 IQD"_s));
        QVERIFY(DebtorPendingChip::textFor(s, debts, u"omar"_s).isEmpty());
        // The manager's banner counts the waiting requests; a collector is not asked to confirm.
        debts.pendingCollections = 3;
        QCOMPARE(CollectorsPendingBanner::countFor(s, debts), qint64(3));
        // The same three requests wait, only the role has changed, and the count drops to 0.
        s.user = SessionUser::fromJson(userJson(u"16"_s, u"collector"_s).get_object());
        QCOMPARE(CollectorsPendingBanner::countFor(s, debts), qint64(0));

        // An EarthLink user name with its "~12" ending is found by its plain name; another
        // router's set says nothing.
        const QString router = s.debtsRouterId();
        std::optional<LocatedSet> located;
        // The result is an optional bool, so the exclamation mark asks whether there is an answer
        // at all and not whether the answer is false.
        QVERIFY(!locatedStatus(located, router, u"ali~12"_s));
        located = LocatedSet{u"el-3"_s, {u"ali"_s}, true};
        // The blanks and the "~12" are removed before the name is looked up in the set.
        QCOMPARE(locatedStatus(located, router, u" ali~12 "_s), std::optional<bool>(true));
        // A name missing from this router's set is a definite no, unlike the empty result for a
        // set of another router below.
        QCOMPARE(locatedStatus(located, router, u"omar"_s), std::optional<bool>(false));
        located->routerId = u"el-4"_s;
        QVERIFY(!locatedStatus(located, router, u"ali~12"_s));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPaymentDialogs)
#include "tst_payment_dialogs.moc"
