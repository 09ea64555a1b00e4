// The business pages over the sample EarthLink panel on 127.0.0.1, in a window with an overlay: a
// transfer from a sub-affiliate's card through the send sheet and the deposit charge sheet (the
// balance goes down, the affiliate's up, the page reloads with the transfer), the sheet's checks, a
// run of cards moved after its confirmation, the cards page's pages, chips, search and error footer,
// and the record card and sheet.
// ORVEX_SHOTS_DIR=<folder> saves every page loaded, empty and with its error footer, the sheets and
// the confirmation, in Arabic and English, light and dark.

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_affiliates_page.h"
#include "app/earthlink/ui/el_card_affiliate_page.h"
#include "app/earthlink/ui/el_cards_page.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_record_view.h"
#include "app/earthlink/ui/el_records_page.h"
#include "app/earthlink/ui/el_send_balance.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/fake_backend.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Without a base URL it signs the account in to the sample panel and waits for its balance. With
// one it points the session at that address and skips both, so the account name is not used.
struct Window : ElScreenWindow
{
    // Put before each picture's name, so that the four runs of pictures() do not overwrite one
    // another's files.
    QString tag;

    explicit Window(const QString& account = u"elreseller"_s, const QString& base = {})
        : ElScreenWindow({.shotPrefix = u"el_business_"_s})
    {
        // The session has to exist before signInSession() can use it, and the window is shown
        // last, once the balance is there.
        openSession(panelClient(base));
        if (base.isEmpty()) {
            signInSession(account);
            awaitBalance();
        }
        showWindow();
    }

    // Reads elreseller's record, even in a window signed in as another account. It is a reference
    // into the server's own data, so a later read sees what a transfer or card move changed.
    sample::ElSampleAccount& account() { return *sample::earthlinkSampleAccount(server.world(), u"elreseller"_s); }

    // The session is asked at each call, so a page gets the client of that moment. The lambda
    // holds this, so the window must outlive the pages using it.
    std::function<std::shared_ptr<EarthlinkClient>()> client()
    {
        return [this] { return session->client(); };
    }

    ElSalesHooks hooks()
    {
        ElSalesHooks h;
        h.session = [this] { return session.get(); };
        // The debts are not under test: the sync reports success and the refresh ends at once, so
        // a page's refresh has nothing to wait for there.
        h.debtsSync = [](bool) -> QCoro::Task<bool> { co_return true; };
        h.refreshDebts = []() -> QCoro::Task<> { co_return; };
        return h;
    }

    void shoot(const QString& name) { ElScreenWindow::shoot(tag + u"_"_s + name); }
};

// Searches at any depth and skips labels hidden themselves. isHidden() does not look at ancestors,
// so a label inside a hidden parent is still counted.
QStringList labelsOf(QWidget* in, const QString& name)
{
    QStringList out;
    for (QLabel* l : in->findChildren<QLabel*>(name))
        if (!l->isHidden())
            out.append(l->text());
    return out;
}

// Expected amounts go through the app's own formatter, so these checks compare the figure and do
// not fix its format.
QString iqd(qint64 amount)
{
    return formatIqdForLang(u"en"_s, double(amount));
}

} // namespace

class TestElBusinessScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so a language or theme set by pictures() does not
    // carry over into the next one.
    void init() { applyElLook(u"en"_s, true); }

    // From Karrada's card: the sheet opens with it, refuses an empty amount, then the charge sheet
    // sends 25,000 with the deposit password; the balances move and the page shows the transfer.
    void sendBalanceToAnAffiliate()
    {
        Window w;
        // Created before anything is clicked, since it has to be there when the toast appears.
        ToastLog toasts;
        // A copy, because account() returns live data that the transfer will change.
        const double before = w.account().balance;
        auto* page = w.push(new AffiliatesPage(w.hooks()));
        QTRY_VERIFY(page->state().group().has_value());
        // The group can have a value while the load is still running, so both are awaited before
        // the counts are read.
        QTRY_VERIFY(!page->state().loading());
        QCOMPARE(page->state().recentTransfers().size(), 2);
        QVERIFY(buttonNamed(page, u"sendBalanceButton"_s)->isEnabled());
        // The first "Send" is Karrada's card under "You can send to".
        buttonNamed(page, u"sendButton"_s)->click();
        QTRY_VERIFY(w.shown<SendBalanceSheet>() != nullptr);
        SendBalanceSheet* sheet = w.shown<SendBalanceSheet>();
        // Opening the sheet from a card has already chosen its affiliate: index 21, not merely the
        // first entry by chance.
        QCOMPARE(sheet->selected()->at("affiliateIndex").as_int64(), 21);
        // With no amount the submit ends at the check and opens nothing, so it can be awaited here
        // without blocking the test.
        QCoro::waitFor(sheet->submit());
        QCOMPARE(sheet->error(), u"Type the amount."_s);
        // A quick amount is written into the field with its separators, and it also clears the
        // error left by the refused submit.
        sheet->takeQuickAmount(25'000);
        QCOMPARE(sheet->amountField()->text(), u"25,000"_s);
        QVERIFY(sheet->error().isEmpty());
        // This submit stays pending while the charge sheet is open. Awaiting it would block the
        // test before it could type the password, so it is detached.
        detach(sheet->submit());
        QTRY_VERIFY(w.shown<DepositChargeSheet>() != nullptr);
        DepositChargeSheet* charge = w.shown<DepositChargeSheet>();
        // The cost settles asynchronously, so it is awaited before its text is read and the charge
        // confirmed.
        QTRY_VERIFY(charge->costSettled());
        QCOMPARE(charge->costText(), iqd(25'000));
        charge->passwordField()->setText(u"1111"_s);
        // A wrong password ends the confirm with an error and leaves the sheet open, so the same
        // sheet can be tried again below.
        QCoro::waitFor(charge->confirm());
        QCOMPARE(charge->errorText(), u"The deposit password is incorrect."_s);
        QCOMPARE(w.account().balance, before);
        // The second try succeeds and closes the sheets, so it is detached and the closing is
        // awaited instead.
        charge->passwordField()->setText(u"4321"_s);
        detach(charge->confirm());
        QTRY_VERIFY(w.shown<SendBalanceSheet>() == nullptr);
        QVERIFY(toasts.has(u"Sent 25,000 IQD to Karrada Net"_s));
        // Exact comparison of doubles is fine for these whole amounts, which a double holds
        // without rounding.
        QCOMPARE(w.account().balance, before - 25'000);
        QCOMPARE(w.account().affiliates.at(1).balance, 1'275'000.0);
        // Two confirms were made but one transfer is recorded, so the attempt with the wrong
        // password left nothing behind.
        QCOMPARE(w.account().transfers.size(), 1);
        QCOMPARE(w.account().transfers.first().targetIndex, 21);
        // The page reloaded: the transfer heads the recent ones, the balance follows the session.
        QTRY_COMPARE(page->state().recentTransfers().size(), 3);
        // The list must hold exactly one visible balance label, which also catches an old label
        // left beside the new one after the reload.
        QTRY_COMPARE(labelsOf(page, u"balanceValue"_s), QStringList{iqd(qint64(before) - 25'000)});
        QCOMPARE(textOf(member(page->state().recentTransfers().first(), "eventDesc")),
            u"Transferred 25,000 IQD to Karrada Net"_s);
    }

    // The account that may not send: the notice, the main button off, no "Send" anywhere.
    void transferForbidden()
    {
        Window w(u"elbound"_s);
        auto* page = w.push(new AffiliatesPage(w.hooks()));
        QTRY_VERIFY(page->state().group().has_value());
        // The notice depends on the permission read, which may finish after the group appears, so
        // it is awaited before the buttons are checked.
        QTRY_VERIFY(page->findChild<QLabel*>(u"transferNotice"_s) != nullptr);
        QVERIFY(!buttonNamed(page, u"sendBalanceButton"_s)->isEnabled());
        // With sending forbidden the cards have no send button at all, while the main button stays
        // in place but disabled.
        QVERIFY(buttonNamed(page, u"sendButton"_s) == nullptr);
    }

    // Seven cards from 8001000 to Karrada after the confirmation; a refused run keeps the fields.
    void moveCards()
    {
        Window w;
        ToastLog toasts;
        auto* page = w.push(new ChangeCardAffiliatePage(w.hooks()));
        QTRY_VERIFY(page->choices().has_value());
        QCOMPARE(page->choices()->size(), 6);
        // No affiliate is chosen in advance, so cards cannot be moved to the first entry by
        // oversight.
        QVERIFY(!page->selected());
        page->firstSerial()->setText(u"8001000"_s);
        page->cardCount()->setText(u"0"_s);
        // The check fails before any confirmation is opened, so the call returns and can be
        // awaited directly.
        QCoro::waitFor(page->changeCardAffiliate());
        QCOMPARE(page->error(), u"Enter the first card serial and the number of cards, and choose the affiliate."_s);
        QVERIFY(w.shown<ElConfirmSheet>() == nullptr);

        // The third choice is the sub-affiliate with index 21, as the checks after the move
        // confirm.
        page->select(page->choices()->at(2));
        page->cardCount()->setText(u"007"_s);
        // Detached because the call waits for the user's answer in the confirmation, which the
        // test has to click.
        detach(page->changeCardAffiliate());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        QCOMPARE(w.shown<ElConfirmSheet>()->message(),
            u"7 card(s) starting at serial 8001000 will move to the affiliate \"karrada NET\"."_s);
        // Cancel: nothing sent, nothing changed.
        w.shown<ElConfirmSheet>()->cancelButton()->click();
        QTRY_VERIFY(w.shown<ElConfirmSheet>() == nullptr);
        QCOMPARE(w.account().prepaidCards.at(0).affiliateIndex, 10);
        // The field keeps the text as typed; the 7 in the confirmation was read from it without
        // rewriting it.
        QCOMPARE(page->cardCount()->text(), u"007"_s);

        detach(page->changeCardAffiliate());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        w.shown<ElConfirmSheet>()->confirmButton()->click();
        QTRY_VERIFY(toasts.has(u"Card affiliate changed"_s));
        // The toast can come before the page has finished, so the fields are read once busy() is
        // off.
        QTRY_VERIFY(!page->busy());
        // The first seven cards, indexes 0 to 6, now belong to 21. The eighth still has 10, so the
        // run did not take one card too many.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(w.account().prepaidCards.at(i).affiliateIndex, i < 7 ? 21 : 10);
        // After a success the serial is cleared and the count returns to 1, but the affiliate
        // stays chosen, ready for another run to the same place.
        QVERIFY(page->firstSerial()->text().isEmpty());
        QCOMPARE(page->cardCount()->text(), u"1"_s);
        QCOMPARE(page->selected()->index, 21);

        // The panel has no run of nine cards from here. The form itself is valid, so the refusal
        // comes after the confirmation and not before it.
        page->firstSerial()->setText(u"8001125"_s);
        page->cardCount()->setText(u"9"_s);
        detach(page->changeCardAffiliate());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        w.shown<ElConfirmSheet>()->confirmButton()->click();
        QTRY_COMPARE(page->error(), u"No run of that many cards starts at this serial."_s);
        // After a refusal the serial stays, so the count can be corrected without typing it again.
        QCOMPARE(page->firstSerial()->text(), u"8001125"_s);
    }

    // 130 cards: 50, then 50 more near the end, then the last 30; chips, search and the title's count.
    void prepaidCards()
    {
        Window w;
        auto* page = w.push(new PrepaidCardsPage(w.hooks(), {}));
        QTRY_COMPARE(page->list().rows().size(), 50);
        QTRY_VERIFY(!page->list().loading());
        // The title gives the panel's total, 130, although just 50 rows have been loaded so far.
        QCOMPARE(page->appBar()->title(), u"Prepaid cards (130)"_s);
        QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
        // Far from the end nothing more is asked.
        QTRY_VERIFY(bar->maximum() > 2000);
        bar->setValue(100);
        QVERIFY(!page->list().loading());
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->list().rows().size(), 100);
        // The next scroll waits for this load to finish, so that it counts as a new request for
        // rows.
        QTRY_VERIFY(!page->list().loading());
        // Waits for the layout to cover all 100 rows; before that the maximum is still the old end
        // and not the real one.
        QTRY_VERIFY(bar->maximum() > 5000);
        bar->setValue(bar->maximum());
        // The last page brings 30 rows, 100 + 30 = 130, and that ends the list.
        QTRY_COMPARE(page->list().rows().size(), 130);
        QTRY_VERIFY(page->list().reachedEnd());
        QCOMPARE(page->shownRows(), 130);

        // All 130 rows are loaded by now, so the filter's 40 is a count over the whole list and
        // not over one page.
        page->setStatusFilter(u"Used"_s);
        QCOMPARE(page->shownRows(), 40);
        QCOMPARE(labelsOf(page, u"cardUse"_s).size(), 40);
        // The status filter is still on, so the search narrows the 40 used cards and leaves one.
        page->searchField()->setText(u"EL1002"_s);
        QCOMPARE(page->shownRows(), 1);
        page->searchField()->setText(u"nothing like it"_s);
        QCOMPARE(page->shownRows(), 0);
        // Rows are loaded but none match, and the footer says so with its empty state, not the gap
        // of a list that has rows.
        QCOMPARE(page->footer()->shown(), ElListFooter::empty);

        // The card prices: one call, a record card per plan with the reseller's price as its amount.
        auto* prices = w.push(new ElRecordsPage(cardPricesRecordsPage(), w.client(), w.session.get()));
        // Reaching the end and not loading are both awaited, so the rows and the title are final
        // when they are counted.
        QTRY_VERIFY(prices->list().reachedEnd() && !prices->list().loading());
        QCOMPARE(prices->titleText(),
            u"Prepaid cards ("_s + QString::number(sample::earthlinkSamplePlanPrices().size()) + u')');
        const QList<RecordView*> plans = prices->findChildren<RecordView*>();
        QCOMPARE(plans.size(), sample::earthlinkSamplePlanPrices().size());
        QVERIFY(plans.first()->card().amount.contains(u"IQD"_s));
        // The reseller's price is the card's amount, so the subscriber's price comes first among
        // the extras.
        QCOMPARE(plans.first()->card().extras.value(0).first, u"Subscriber price"_s);
        QCOMPARE(prices->footer()->shown(), ElListFooter::gap);

        // The reports: a card per row of the group, the reseller's own first.
        auto* reports = w.push(new ElAffiliateReportsScreen(w.hooks()));
        QTRY_VERIFY(reports->list().reachedEnd() && !reports->list().loading());
        QTRY_COMPARE(reports->findChildren<AffiliateDashboardCard*>().size(), 4);
    }

    // A refused first page shows as the footer; a refresh asks again from the start.
    void cardsErrorFooter()
    {
        // Declared before the window, so it is destroyed after it and the session does not outlive
        // its backend.
        FakeBackend el;
        // Queued once, so the first request is refused and the refresh below gets the default
        // answer with its one card.
        el.enqueue(u"api/reseller/prepaycard/all"_s,
            FakeReply::json(
                parseJson(std::string_view(R"({"isSuccessful":false,"responseMessage":"Cards refused"})")).value()));
        el.setDefault(u"api/reseller/prepaycard/all"_s,
            FakeReply::json(
                parseJson(std::string_view(R"({"isSuccessful":true,"value":{"itemsList":[{"serialNumber":"1"}]}})"))
                    .value()));
        // Passing a base URL skips the sign-in, which this backend has no script for.
        Window w(u"elreseller"_s, el.baseUrl() + u"api/reseller/"_s);
        auto* page = w.push(new PrepaidCardsPage(w.hooks(), {}));
        QTRY_COMPARE(page->footer()->shown(), ElListFooter::error);
        QCOMPARE(labelsOf(page, u"listError"_s), QStringList{u"Cards refused"_s});
        QCoro::waitFor(page->list().refresh());
        QCOMPARE(page->shownRows(), 1);
        QCOMPARE(page->footer()->shown(), ElListFooter::gap);
        // The answer carries no total, and the title shows 1, the number of rows loaded.
        QCOMPARE(page->appBar()->title(), u"Prepaid cards (1)"_s);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("ar dark") << u"ar"_s << false;
        QTest::newRow("en light") << u"en"_s << true;
        QTest::newRow("en dark") << u"en"_s << false;
    }

    void pictures()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        // Tested before the look is changed or a window is built, so an ordinary run skips all
        // four rows cheaply.
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only");
        applyElLook(lang, light);
        Window w;
        w.tag = lang + (light ? u"_light"_s : u"_dark"_s);
        auto* affiliates = w.push(new AffiliatesPage(w.hooks()));
        QTRY_VERIFY(affiliates->state().group().has_value() && !affiliates->state().loading());
        w.shoot(u"affiliates"_s);
        // A scroll bar clamps its value to its maximum, so a very large number means the end
        // whatever the page's height.
        affiliates->findChild<QScrollArea*>()->verticalScrollBar()->setValue(100000);
        w.shoot(u"affiliates_end"_s);
        // With nullopt the sheet opens without an affiliate, which is needed for the error picture
        // below.
        detach(affiliates->sendBalance(std::nullopt));
        QTRY_VERIFY(w.shown<SendBalanceSheet>() != nullptr);
        w.shown<SendBalanceSheet>()->takeQuickAmount(50'000);
        w.shoot(u"send_sheet"_s);
        detach(w.shown<SendBalanceSheet>()->submit());
        // The amount is set, so the error comes from the missing affiliate. It has to be on screen
        // before the picture is taken.
        QTRY_VERIFY(w.shown<SendBalanceSheet>()->error().size() > 0);
        w.shoot(u"send_sheet_error"_s);
        w.shown<SendBalanceSheet>()->select(21);
        detach(w.shown<SendBalanceSheet>()->submit());
        QTRY_VERIFY(w.shown<DepositChargeSheet>() != nullptr);
        w.shoot(u"send_charge"_s);
        // Closed with false, so the charge counts as not made and the send sheet is still open
        // underneath, to be closed next.
        closeRoute(w.shown<DepositChargeSheet>(), QVariant(false));
        QTRY_VERIFY(w.shown<DepositChargeSheet>() == nullptr);
        closeRoute(w.shown<SendBalanceSheet>());
        QTRY_VERIFY(w.shown<SendBalanceSheet>() == nullptr);
        closeRoute(affiliates);

        auto* cards = w.push(new ChangeCardAffiliatePage(w.hooks()));
        QTRY_VERIFY(cards->choices().has_value());
        w.shoot(u"card_affiliate"_s);
        cards->select(cards->choices()->at(2));
        cards->firstSerial()->setText(u"8001000"_s);
        cards->cardCount()->setText(u"5"_s);
        detach(cards->changeCardAffiliate());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        w.shoot(u"card_affiliate_confirm"_s);
        w.shown<ElConfirmSheet>()->cancelButton()->click();
        QTRY_VERIFY(w.shown<ElConfirmSheet>() == nullptr);
        cards->cardCount()->setText(u"0"_s);
        // The count of 0 fails the check at once, so this call can be awaited, unlike the one that
        // opened the confirmation.
        QCoro::waitFor(cards->changeCardAffiliate());
        w.shoot(u"card_affiliate_error"_s);
        closeRoute(cards);

        auto* prepaid = w.push(new PrepaidCardsPage(w.hooks(), [] {}));
        QTRY_VERIFY(prepaid->list().rows().size() == 50 && !prepaid->list().loading());
        w.shoot(u"prepaid"_s);
        prepaid->searchField()->setText(u"no such card"_s);
        w.shoot(u"prepaid_empty"_s);
        closeRoute(prepaid);
        auto* prices = w.push(new ElRecordsPage(cardPricesRecordsPage(), w.client(), w.session.get()));
        QTRY_VERIFY(prices->list().reachedEnd() && !prices->list().loading());
        w.shoot(u"card_prices"_s);
        closeRoute(prices);
        auto* reports = w.push(new ElAffiliateReportsScreen(w.hooks()));
        QTRY_VERIFY(reports->list().reachedEnd() && !reports->list().loading());
        w.shoot(u"reports"_s);
        closeRoute(reports);

        // The refusal is the default here, not a queued answer, so the error footer stays however
        // often the page asks.
        FakeBackend el;
        el.setDefault(u"api/reseller/prepaycard/all"_s,
            FakeReply::json(parseJson(
                std::string_view(R"({"isSuccessful":false,"responseMessage":"Earthlink is busy, try again."})"))
                                .value()));
        // A second window is needed because a session is tied to its base URL when the window is
        // built.
        Window failing(u"elreseller"_s, el.baseUrl() + u"api/reseller/"_s);
        failing.tag = w.tag;
        auto* broken = failing.push(new PrepaidCardsPage(failing.hooks(), [] {}));
        QTRY_COMPARE(broken->footer()->shown(), ElListFooter::error);
        failing.shoot(u"prepaid_error"_s);

        // The fields vary on purpose: notes with markup, a total as text with separators, numbers,
        // a boolean and a nested list, so the picture shows how each is drawn.
        const JsonObject order = parseJson(
            std::string_view(
                R"({"batchNo":"B-2041","accountName":"Plus","notes":"<p>For the <b>Karrada</b> shop</p>","totalPrice":"1,250,000","status":"Not Paid","orderDate":"19/12/2026 10:30 AM","quantity":50,"itemsCount":50,"isCustomPrice":false,"items":[{"accountName":"Plus","quantity":50}]})"))
                                     .value()
                                     .get_object();
        // The keys assign fields to the parts of the card. "items" is in none of them, so the list
        // is left to the details sheet.
        ElRecordKeys keys;
        keys.titleKeys = {u"batchNo"_s};
        keys.subtitleKeys = {u"accountName"_s, u"notes"_s};
        keys.amountKeys = {u"totalPrice"_s};
        keys.statusKeys = {u"status"_s};
        keys.dateKeys = {u"orderDate"_s};
        keys.extraKeys = {u"quantity"_s, u"itemsCount"_s, u"isCustomPrice"_s};
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->addWidget(new RecordView(order, keys));
        const JsonObject affiliate = parseJson(
            std::string_view(
                R"({"affiliateName":"Karrada Net","depositBalance":1250000,"affiliateHierarchy":"Earthlink › elreseller › Karrada Net","activeUsers":37,"online":21,"offline":16})"))
                                         .value()
                                         .get_object();
        column->addWidget(new AffiliateDashboardCard(affiliate, lang));
        // The stretch takes the spare height, so the two cards keep their own size at the top of
        // the page.
        column->addStretch(1);
        w.push(holder);
        w.shoot(u"record_view"_s);
        detach(showRecordDetails(holder, order, u"B-2041"_s));
        // Looked up from the window's root, because the details open above the page and need not
        // be children of the holder.
        QTRY_VERIFY(w.root.findChild<QWidget*>(u"recordDetails"_s) != nullptr);
        w.shoot(u"record_details"_s);
    }
};

// These tests build widgets, so they need a full QApplication, unlike tests that run on a core
// application.
QTEST_MAIN(TestElBusinessScreens)
#include "tst_el_business_screens.moc"
