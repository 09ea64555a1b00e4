// The reseller's EarthLink money pages over the sample EarthLink API on 127.0.0.1, in a window with
// a navigator and an overlay: the payments with their months, chips, search and invoice details;
// the balance statement behind its gate, with its signs and pages; the prepaid cards needed; the
// records pages (errors by pages with the subscribers' names, the lists of one call, the orders
// behind the deposit-password gate) and the activity log by day and kind.
// ORVEX_SHOTS_DIR=<folder> saves every page loaded, empty and failing, and the details, in Arabic and
// English, light and dark.

#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_record_pages.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_activity_item.h"
#include "app/earthlink/ui/el_activity_page.h"
#include "app/earthlink/ui/el_deposit_gate.h"
#include "app/earthlink/ui/el_invoice_sheet.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_payments_page.h"
#include "app/earthlink/ui/el_prepaid_needed_page.h"
#include "app/earthlink/ui/el_record_view.h"
#include "app/earthlink/ui/el_records_page.h"
#include "app/earthlink/ui/el_statement_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/invoice_row.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/subscribers/ui/subscribers_list_controls.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/fake_backend.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The constructor leaves a signed-in session and a shown window, so a test can push its page as
// its first step. The client is set to English here whatever the look, so the Arabic pictures also
// run with an English client.
struct Window : ElScreenWindow
{
    explicit Window(int subscribers = 620) : ElScreenWindow({.clockFromNow = true, .world = world(subscribers)})
    {
        auto client = panelClient();
        client->setLanguage(u"en"_s);
        openSession(client);
        signInSession();
        showWindow();
    }

    // Static because it is called for the base class's argument, before any member of Window
    // exists.
    static sample::SampleBackend::Options world(int subscribers)
    {
        sample::SampleBackend::Options o;
        o.earthlinkSubscribers = subscribers;
        return o;
    }

    // Pages take a getter, not a client, so the session's client is looked up at each call. It
    // captures this window, which therefore has to outlive its use.
    std::function<std::shared_ptr<EarthlinkClient>()> client()
    {
        return [this] { return session->client(); };
    }

    // How many calls of the EarthLink panel's `path` have arrived since this was asked.
    std::shared_ptr<int> countCalls(const QString& path)
    {
        // The count is shared between the observer and the test. Paths are matched by their
        // ending, so the address in front does not matter, but a longer path with the same ending
        // would count too.
        auto calls = std::make_shared<int>(0);
        server.setObserver([calls, path](const sample::SampleRequest& request) {
            if (request.path().endsWith(path))
                ++*calls;
        });
        return calls;
    }

    // Pushes the page without waiting for it.
    template <typename Page> Page* push(Page* page)
    {
        [[maybe_unused]] auto pushed = navigator->push(page);
        return page;
    }
};

// A panel that refuses every call with EarthLink's text.
struct RefusingPanel
{
    // Declared before the client, whose initializer reads this server's address.
    FakeBackend server;
    std::shared_ptr<EarthlinkClient> client
        = EarthlinkClient::create(u"el-token"_s, {server.baseUrl() + u"api/reseller/"_s, nullptr});
    explicit RefusingPanel(const QString& message)
    {
        // The refusal is told both ways, by status 400 and by isSuccessful false, with the text
        // under "error". A test can set another fallback later to make the same panel answer.
        server.setFallback(FakeReply::json(
            JsonObject{{"isSuccessful", false}, {"error", jsonString(message)}, {"value", nullptr}}, 400));
    }
};

// The ending of a picture's name: "ar" with light false gives "_ar_dark".
QString lookName(const QString& lang, bool light)
{
    return u"_"_s + lang + (light ? u"_light"_s : u"_dark"_s);
}

// Takes a row of the model, not an index into the state's entries. The click lands in the middle
// of the card drawn inside the row, and the row must be scrolled into view, since visualRect is in
// viewport coordinates.
void tapInvoice(QListView* view, int row)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, invoicerow::cardRect(rect).center());
}

} // namespace

// Each test builds its own Window with its own backend and session, so a kept password or a
// changed filter does not reach the next test.
class TestElMoneyScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a dark or Arabic look set by pictures() does
    // not carry over into pictures named en_light.
    void init() { applyElLook(u"en"_s, true); }

    void paymentsGroupFilterAndSearch()
    {
        Window w;
        ElPaymentsPage* page = w.push(new ElPaymentsPage(w.client()));
        // Both conditions are needed: a load that failed would also have stopped loading, but with
        // no invoices.
        QVERIFY(
            QTest::qWaitFor([&] { return !page->state().loading() && !page->state().invoices().isEmpty(); }, 10000));
        // A reference to the page's live state, so the checks after each click and search read the
        // current view.
        const ElPaymentsState& st = page->state();
        QCOMPARE(st.invoices().size(), 155);
        QCOMPARE(st.error(), QString());
        // Newest first, each month one header whose count and sum are its invoices'.
        for (qsizetype i = 1; i < st.invoices().size(); ++i)
            QVERIFY(*st.invoices()[i - 1].date >= *st.invoices()[i].date);
        // The months' counts must add up to all the invoices: one left out of its month, or
        // counted in two, would change the sum.
        int counted = 0;
        for (const ElInvoiceMonth& m : st.view().months)
            counted += m.count;
        QCOMPARE(counted, 155);
        QVERIFY(st.view().shownSum > 0);
        // The model has two rows besides the entries. One of them stands ahead of the entries, so
        // entry 1 is row 2 of the model, as the tap in the next test uses it.
        QCOMPARE(page->view()->model()->rowCount(), int(st.view().rows.size()) + 2);

        // "All" and three kinds present: refills from the balance and by card, new from the balance.
        QCOMPARE(page->chips().size(), 4);
        QVERIFY(page->chips()[0]->isSelected());
        QTest::mouseClick(page->chips()[2], Qt::LeftButton);
        // Read straight after the click, with no wait: a filter works on the invoices already held
        // and does not load.
        QCOMPARE(st.kindFilter(), std::optional(ElInvoiceKind::refillPrepay));
        QVERIFY(page->chips()[2]->isSelected());
        // Entries are month headers or invoices, and index is followed only for the invoices. The
        // kinds are compared as int so that a failure prints their values.
        for (const ElPaymentsView::Entry& e : st.view().rows)
            if (!e.header)
                QCOMPARE(int(st.invoices()[e.index].kind), int(ElInvoiceKind::refillPrepay));
        w.shoot(u"el_payments_card_refills_en_light"_s);

        // A search that matches nothing under the filter: the summary at 0 and the empty state.
        QTest::keyClicks(page->searchField(), u"nobody-here"_s);
        QCOMPARE(st.view().shownCount, 0);
        QCOMPARE(page->footerText(), u"No operations."_s);
        w.shoot(u"el_payments_empty_en_light"_s);
        // The search and the kind narrow the list together, so both are undone before all 155
        // invoices count again.
        page->searchField()->clear();
        QTest::mouseClick(page->chips()[0], Qt::LeftButton);
        QCOMPARE(st.view().shownCount, 155);
    }

    void anInvoiceOpensItsDetails()
    {
        Window w;
        ToastLog toasts;
        ElPaymentsPage* page = w.push(new ElPaymentsPage(w.client()));
        QVERIFY(
            QTest::qWaitFor([&] { return !page->state().loading() && !page->state().invoices().isEmpty(); }, 10000));
        // Entry 0 is the header of the newest month, so entry 1 is the first invoice.
        const ElPaymentsView::Entry first = page->state().view().rows[1];
        QVERIFY(!first.header);
        // Copied, so the expected texts do not depend on the page's state once the sheet is open.
        const ElInvoice invoice = page->state().invoices()[first.index];
        // Row 2 of the model is entry 1 of the view, because of the row ahead of the entries.
        tapInvoice(page->view(), 2);
        ElInvoiceSheet* sheet = nullptr;
        // The sheet is searched for from the window's root, not from the page, and polled for
        // because it need not be there as soon as the click returns.
        QVERIFY(QTest::qWaitFor([&] { return (sheet = w.root.findChild<ElInvoiceSheet*>()) != nullptr; }, 3000));
        // Every detail with a value, in order; the seeded invoices carry each of them.
        QCOMPARE(sheet->lines().size(), 10);
        QCOMPARE(sheet->lines()[0]->accessibleName(), u"Invoice no."_s);
        QCOMPARE(sheet->lines()[6]->accessibleName(), u"Serial"_s);
        QCOMPARE(w.root.findChild<QLabel*>(u"title"_s)->text(), invoice.displayName);
        w.shoot(u"el_invoice_details_en_light"_s);
        QTest::mouseClick(sheet->lines()[6], Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), invoice.serial);
        QVERIFY(toasts.has(u"Copied"_s));
    }

    void aFailedLoadShowsItsReason()
    {
        Window w;
        RefusingPanel panel(u"Access denied for this list"_s);
        // Only this page is given the refusing panel. The window's session stays signed in to the
        // sample.
        ElPaymentsPage* page = w.push(new ElPaymentsPage([&] { return panel.client; }));
        QVERIFY(QTest::qWaitFor([&] { return !page->state().loading() && !page->state().error().isEmpty(); }, 10000));
        // The panel's own words reach the footer unchanged, not a general failure text.
        QCOMPARE(page->footerText(), u"Access denied for this list"_s);
        w.shoot(u"el_payments_error_en_light"_s);
    }

    void theStatementAsksForThePasswordOnce()
    {
        Window w;
        ElStatementPage* page = w.push(new ElStatementPage(w.client(), w.session.get()));
        // gate() is non-null just while the page asks for the password, so it serves throughout as
        // the test for which of the two is shown.
        QVERIFY(page->gate());
        // The balance appears while the gate still stands, so it does not wait for the deposit
        // password.
        QVERIFY(QTest::qWaitFor([&] { return page->balanceText() == u"12,500,000 د.ع"_s; }, 10000));
        w.shoot(u"el_statement_gate_en_light"_s);
        // A wrong password comes back to the gate with EarthLink's reason.
        QTest::keyClicks(page->gate()->field()->lineEdit(), u"1111"_s);
        QTest::mouseClick(page->gate()->button(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !page->state().loading() && page->gate(); }, 10000));
        // The gate can be back before its error label is visible, so the label is waited for
        // separately.
        QVERIFY(QTest::qWaitFor([&] { return page->gate()->errorLabel()->isVisible(); }, 5000));
        QCOMPARE(page->gate()->errorLabel()->text(), u"The deposit password is incorrect."_s);
        // The refused digits must be gone: the keys typed next are added to what the field holds,
        // and "1111" left there would make "11114321".
        QCOMPARE(page->gate()->field()->text(), QString());
        w.shoot(u"el_statement_refused_en_light"_s);

        QTest::keyClicks(page->gate()->field()->lineEdit(), u"4321"_s);
        // The Return key submits as the button did, so both ways in are covered.
        QTest::keyClick(page->gate()->field()->lineEdit(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !page->gate() && page->movementRows().size() == 50; }, 10000));
        // An accepted password stays with the session, not the page, which is what lets a second
        // page open without a gate.
        QCOMPARE(w.session->keptDepositPassword(), u"4321"_s);
        // Signs and colours by the amount: the first drawn top-up and a refill.
        bool sawIn = false;
        bool sawOut = false;
        // The left-to-right mark U+200E keeps the sign in front of the number beside the Arabic
        // currency text. The minus is U+2212, not a hyphen, so the comparisons spell both out.
        for (QWidget* row : page->movementRows()) {
            const QString amount = row->findChild<QLabel*>(u"amount"_s)->text();
            sawIn = sawIn || amount == u"\u200E+500,000 د.ع"_s;
            sawOut = sawOut || amount.startsWith(u"\u200E\u2212"_s);
            QVERIFY(row->findChild<QLabel*>(u"after"_s)->text().startsWith(u"Balance "_s));
        }
        // Both flags are needed: a page that drew every amount with one sign would pass with only
        // one of them.
        QVERIFY(sawIn && sawOut);
        w.shoot(u"el_statement_en_light"_s);

        // Near the end the next page comes, from the rows held; the drawn ledger ends in the third.
        QScrollBar* bar = page->scroll()->verticalScrollBar();
        // The bar has no range until the rows are laid out. Setting it to a maximum of 0 would
        // change nothing, so no scroll would be signalled and no page asked for.
        QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 3000));
        bar->setValue(bar->maximum());
        QVERIFY(QTest::qWaitFor([&] { return page->movementRows().size() == 100; }, 10000));
        // Waits for the second page's load to finish before scrolling again, so that the next
        // scroll can ask for the third.
        QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0 && !page->state().loading(); }, 3000));
        bar->setValue(bar->maximum());
        QVERIFY(QTest::qWaitFor([&] { return page->state().reachedEnd(); }, 10000));
        // Two full pages of 50 and a last one of 20.
        QCOMPARE(page->movementRows().size(), 120);

        // A second opening in the same run goes straight to the statement.
        w.navigator->pop();
        ElStatementPage* again = w.push(new ElStatementPage(w.client(), w.session.get()));
        // The session still holds 4321 from the first page, so this one is built without a gate.
        QVERIFY(!again->gate());
        QVERIFY(QTest::qWaitFor([&] { return again->movementRows().size() == 50; }, 10000));
    }

    void theStatementWithoutABalanceOrRows()
    {
        Window w;
        RefusingPanel panel(u"Statement is not available now"_s);
        // Kept before the page is made, so the page starts loading at once instead of asking.
        w.session->keepDepositPassword(u"4321"_s);
        ElStatementPage* page = w.push(new ElStatementPage([&] { return panel.client; }, w.session.get()));
        QVERIFY(QTest::qWaitFor([&] { return !page->state().loading() && !page->state().error().isEmpty(); }, 10000));
        QCOMPARE(page->footerText(), u"Statement is not available now"_s);
        // A refusal that is not about the password stays in the footer and does not bring the gate
        // back, unlike the wrong password in the test above.
        QVERIFY(!page->gate());
        w.shoot(u"el_statement_error_en_light"_s);
        // No session at all: no balance to show.
        ElStatementPage* lone = w.push(new ElStatementPage([&] { return panel.client; }, nullptr));
        // With a null session the page still has to be built, and it shows a dash instead of an
        // amount such as 0.
        QCOMPARE(lone->balanceText(), u"—"_s);
    }

    void prepaidNeededShowsEachPlan()
    {
        Window w;
        ElPrepaidNeededPage* page = w.push(new ElPrepaidNeededPage(w.client()));
        // rows() is an optional: having a value means that an answer came, even one with no plans.
        // The check after it rules out the empty answer.
        QVERIFY(QTest::qWaitFor([&] { return page->state().rows().has_value(); }, 10000));
        QVERIFY(!page->cards().isEmpty());
        QCOMPARE(page->cards().size(), page->state().rows()->size());
        // Each card: its plan, its figures and, last, the cost of the cards needed in amber.
        const QList<QLabel*> values = page->cards().first()->findChildren<QLabel*>(u"value"_s);
        // The labels are found by object name and come in the order they were added, so last() is
        // the card's bottom figure.
        QVERIFY(values.size() >= 5);
        QVERIFY(values.last()->text().endsWith(u" IQD"_s));
        w.shoot(u"el_prepaid_needed_en_light"_s);

        RefusingPanel panel(u"Prepaid list unavailable"_s);
        // Pushed over the loaded page with its own client, so the failure is seen on a page that
        // never held rows.
        ElPrepaidNeededPage* failing = w.push(new ElPrepaidNeededPage([&] { return panel.client; }));
        QVERIFY(QTest::qWaitFor([&] { return !failing->state().error().isEmpty(); }, 10000));
        QCOMPARE(failing->noticeText(), u"Prepaid list unavailable"_s);
        w.shoot(u"el_prepaid_needed_error_en_light"_s);
    }

    void errorsByPagesWithNamesAndSearch()
    {
        Window w;
        // The names come from the session's subscribers, so these must be loaded before the errors
        // page can match them to its rows.
        QVERIFY(QTest::qWaitFor([&] { return !w.session->state().subscribers.isEmpty(); }, 10000));
        ElRecordsPage* errors = w.push(new ElRecordsPage(errorsRecordsPage(), w.client(), w.session.get()));
        QVERIFY(
            QTest::qWaitFor([&] { return errors->list().rows().size() == 50 && !errors->list().loading(); }, 10000));
        // No count until the end is known.
        QCOMPARE(errors->titleText(), u"Errors"_s);
        // The app bar must show the same bare title: 50 rows are held, but "Errors (50)" would be
        // wrong while more may follow.
        QCOMPARE(errors->appBar()->title(), u"Errors"_s);
        // Every error names a subscriber of the session: his name is filled in and drawn as the title.
        for (const JsonObject& row : errors->list().rows())
            QVERIFY(row.contains("displayName"));
        QVERIFY(errors->findChildren<RecordView*>().first()->card().title.contains(
            textOf(member(errors->list().rows().first(), "displayName"))));
        w.shoot(u"el_errors_en_light"_s);

        // As on the statement, the bar needs a range before it can be moved to its end to ask for
        // the next page.
        QScrollBar* bar = errors->scroll()->verticalScrollBar();
        QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 3000));
        bar->setValue(bar->maximum());
        QVERIFY(QTest::qWaitFor([&] { return errors->list().reachedEnd() && !errors->list().loading(); }, 10000));
        // 50 rows from the first page and 25 from the second, which ends the list and lets the
        // title give the count.
        QCOMPARE(errors->list().rows().size(), 75);
        QCOMPARE(errors->appBar()->title(), u"Errors (75)"_s);

        // The search leaves the rows held and the count alone; no match shows the empty state.
        QTest::keyClicks(errors->searchField(), u"nobody at all"_s);
        // Only the drawn rows fall to 0. The 75 held stay, as the title two lines down shows.
        QCOMPARE(errors->visibleRowCount(), 0);
        QCOMPARE(errors->footer()->shown(), ElListFooter::empty);
        QCOMPARE(errors->appBar()->title(), u"Errors (75)"_s);
        w.shoot(u"el_errors_no_match_en_light"_s);
        // Cleared first, as typed keys are added to the text already in the field.
        errors->searchField()->clear();
        QTest::keyClicks(errors->searchField(), u"691"_s);
        // 25 of the 75 rows held match, found without another load. With rows to show and the end
        // reached, the footer is a plain gap, not the empty note.
        QCOMPARE(errors->visibleRowCount(), 25);
        QCOMPARE(errors->footer()->shown(), ElListFooter::gap);
    }

    // Lists of one call: the count in the title at once, and scrolling to the end asks no more.
    void listsOfOneCall_data()
    {
        // 0 stands for the phones page and 1 for the card prices; the test body turns the number
        // into the page's description.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("phones") << 0 << u"support/phones"_s << u"Phones (4)"_s;
        // The count in this title is taken from the sample's own price list, so the row still
        // holds when plans are added there.
        QTest::newRow("card prices") << 1 << u"prepaycard/prices/forreseller"_s
                                     << u"Prepaid cards (%1)"_s.arg(sample::earthlinkSamplePlanPrices().size());
    }
    void listsOfOneCall()
    {
        QFETCH(int, page);
        QFETCH(QString, path);
        QFETCH(QString, title);
        Window w;
        // The counter must be in place before the page is pushed, since the page asks as soon as
        // it opens.
        const std::shared_ptr<int> calls = w.countCalls(path);
        ElRecordsPage* records = w.push(
            new ElRecordsPage(page == 0 ? phonesRecordsPage() : cardPricesRecordsPage(), w.client(), w.session.get()));
        QVERIFY(QTest::qWaitFor([&] { return records->list().reachedEnd() && !records->list().loading(); }, 10000));
        QCOMPARE(records->appBar()->title(), title);
        // With no search typed, every row held is drawn.
        QCOMPARE(records->visibleRowCount(), int(records->list().rows().size()));
        QScrollBar* bar = records->scroll()->verticalScrollBar();
        // A load would start at once.
        bar->setValue(bar->maximum());
        QVERIFY(!records->list().loading());
        // One call in all, counting both the opening and the scroll to the end.
        QCOMPARE(*calls, 1);
        // The tag becomes part of the picture's name, with spaces replaced: "card prices" gives
        // el_records_card_prices_en_light.
        w.shoot(u"el_records_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u"_en_light"_s);
    }

    void ordersAskForThePasswordOnce()
    {
        Window w;
        // Set before the page exists, so that a call made too early, behind the gate, would be
        // counted.
        const std::shared_ptr<int> calls = w.countCalls(u"prepaycard/order/list"_s);
        ElRecordsPage* orders = w.push(new ElRecordsPage(ordersRecordsPage(), w.client(), w.session.get()));
        QVERIFY(orders->gate());
        // There is no search field while the gate stands, as there are no rows to search.
        QVERIFY(!orders->searchField());
        // Nothing is asked while the gate stands, nor for an empty answer (a load would start at once).
        QVERIFY(!orders->list().loading());
        // Pressed with the field empty, which must neither start a load nor send a call.
        QTest::mouseClick(orders->gate()->button(), Qt::LeftButton);
        QVERIFY(!orders->list().loading());
        QCOMPARE(*calls, 0);
        w.shoot(u"el_orders_gate_en_light"_s);

        // Refused: the password is forgotten and the gate is back, its field empty, no error on it.
        QTest::keyClicks(orders->gate()->field()->lineEdit(), u"1111"_s);
        QTest::mouseClick(orders->gate()->button(), Qt::LeftButton);
        // The call count belongs in this condition: before the request the gate also stands and
        // nothing loads, so without it the wait could pass on the old state.
        QVERIFY(QTest::qWaitFor([&] { return *calls == 1 && !orders->list().loading() && orders->gate(); }, 10000));
        QCOMPARE(w.session->keptDepositPassword(), QString());
        QCOMPARE(orders->gate()->field()->text(), QString());
        // The statement's gate shows EarthLink's reason here, but this one stays plain. Visibility
        // is asked relative to the page, so the answer does not depend on whether the page itself
        // is on screen.
        QVERIFY(!orders->gate()->errorLabel()->isVisibleTo(orders));

        QTest::keyClicks(orders->gate()->field()->lineEdit(), u"4321"_s);
        QTest::keyClick(orders->gate()->field()->lineEdit(), Qt::Key_Return);
        // The gate goes and the five orders come only after the password is accepted.
        QVERIFY(QTest::qWaitFor([&] { return !orders->gate() && orders->list().rows().size() == 5; }, 10000));
        QCOMPARE(orders->appBar()->title(), u"Orders (5)"_s);
        QCOMPARE(orders->visibleRowCount(), 5);
        QCOMPARE(w.session->keptDepositPassword(), u"4321"_s);
        w.shoot(u"el_orders_en_light"_s);

        // A second opening in the same run goes straight to the list.
        ElRecordsPage* again = w.push(new ElRecordsPage(ordersRecordsPage(), w.client(), w.session.get()));
        // The password is read from the session when the page is built, so no gate is made.
        QVERIFY(!again->gate());
        QVERIFY(QTest::qWaitFor([&] { return again->list().rows().size() == 5; }, 10000));
    }

    void aRecordsFailureShowsWithRetry()
    {
        Window w;
        RefusingPanel panel(u"Phones are not available now"_s);
        // The refusing panel stands in for the client alone, while the page still gets the
        // window's session.
        ElRecordsPage* phones = w.push(new ElRecordsPage(
            phonesRecordsPage(), [&] { return panel.client; }, w.session.get()));
        QVERIFY(QTest::qWaitFor([&] { return phones->footer()->shown() == ElListFooter::error; }, 10000));
        QCOMPARE(phones->footer()->findChild<QLabel*>(u"listError"_s)->text(), u"Phones are not available now"_s);
        // No count in the title after a failure: "Phones (0)" would claim an empty list.
        QCOMPARE(phones->appBar()->title(), u"Phones"_s);
        w.shoot(u"el_phones_error_en_light"_s);
        // Retry asks again, here of a panel that now answers.
        panel.server.setFallback(
            FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", JsonArray{JsonObject{{"name", "Sales"}}}}}));
        // The page keeps the same client. Only the server's answer has changed, so the row that
        // follows comes from the second request.
        QTest::mouseClick(phones->footer()->findChild<QAbstractButton*>(u"listRetry"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return phones->visibleRowCount() == 1; }, 10000));
        QCOMPARE(phones->appBar()->title(), u"Phones (1)"_s);
    }

    // The sample log's fourteen events over ten days: one heading per day, newest first; each filter
    // shows its kind, and the count under the list stays the rows held.
    void activityByDayAndKind_data()
    {
        // The filter is an int that serves both as the enum's value and as the chip's position.
        // The kinds' events add up to the whole, 3 + 7 + 2 + 2 = 14, but their days add up to 12,
        // not 10, because some days hold events of more than one kind.
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("days");
        QTest::newRow("all") << int(ActivityLogFilter::all) << 14 << 10;
        QTest::newRow("sign-ins") << int(ActivityLogFilter::login) << 3 << 2;
        QTest::newRow("subscribers") << int(ActivityLogFilter::users) << 7 << 6;
        QTest::newRow("balance") << int(ActivityLogFilter::money) << 2 << 2;
        QTest::newRow("cards") << int(ActivityLogFilter::cards) << 2 << 2;
    }
    void activityByDayAndKind()
    {
        QFETCH(int, filter);
        QFETCH(int, shown);
        QFETCH(int, days);
        Window w;
        ElActivityPage* page = w.push(new ElActivityPage(w.client()));
        QCOMPARE(page->filter(), ActivityLogFilter::all);
        // The full log is loaded under "all" first, and the filter is then applied to the rows
        // held.
        QVERIFY(QTest::qWaitFor([&] { return !page->list().rows().isEmpty() && !page->list().loading(); }, 10000));
        QCOMPARE(page->list().rows().size(), 14);
        QVERIFY(page->list().reachedEnd());
        // The chips must stand in the order of ActivityLogFilter's values, or this would press
        // another kind's chip.
        QTest::mouseClick(page->chips()[filter], Qt::LeftButton);
        QCOMPARE(int(page->filter()), filter);
        QVERIFY(page->chips()[filter]->isSelected());
        QCOMPARE(page->shownEvents(), shown);
        const QStringList headings = page->headings();
        QCOMPARE(headings.size(), days);
        // A set drops repeats, so an equal size proves that no day has two headings.
        QCOMPARE(QSet<QString>(headings.begin(), headings.end()).size(), days);
        QStringList newestFirst = headings;
        // The headings are sorted as text, so this check relies on headings whose order as text is
        // also their order in time.
        std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
        QCOMPARE(headings, newestFirst);
        QCOMPARE(page->footerText(), u"14 of 14"_s);
        // findChildren also returns hidden widgets, so an equal count means that the filtered-out
        // events have no items left, rather than hidden ones.
        QCOMPARE(page->findChildren<ActivityLogItem*>().size(), shown);
        // With the newest first, the last item is the oldest sign-in event, and it has to be
        // marked as failed.
        if (filter == int(ActivityLogFilter::login))
            QCOMPARE(page->findChildren<ActivityLogItem*>().last()->failed(), true);
        w.shoot(u"el_activity_"_s + QString::fromLatin1(QTest::currentDataTag()) + u"_en_light"_s);
    }

    void activityFailureAndEmpty()
    {
        Window w;
        RefusingPanel panel(u"The log is not available"_s);
        ElActivityPage* page = w.push(new ElActivityPage([&] { return panel.client; }));
        // Waits for the error too, as not loading is also true of a load that succeeded.
        QVERIFY(QTest::qWaitFor([&] { return !page->list().loading() && !page->list().error().isEmpty(); }, 10000));
        QCOMPARE(page->footerText(), u"The log is not available"_s);
        w.shoot(u"el_activity_error_en_light"_s);
        // An empty log: the empty note, and no count.
        panel.server.setFallback(FakeReply::json(
            JsonObject{{"isSuccessful", true}, {"value", JsonObject{{"itemsList", JsonArray()}, {"totalCount", 0}}}}));
        // The refresh is waited for to its end, so the checks after it need no polling.
        QCoro::waitFor(page->list().refresh());
        QCOMPARE(page->shownEvents(), 0);
        // An empty log has its own note instead of "0 of 0", and the earlier error text is gone.
        QCOMPARE(page->footerText(), u"No activity."_s);
        w.shoot(u"el_activity_empty_en_light"_s);
    }

    void pictures_data()
    {
        // All four pairs of language and brightness are listed, and each row runs pictures() once
        // in a fresh window.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("ar dark") << u"ar"_s << false;
        QTest::newRow("en dark") << u"en"_s << false;
        QTest::newRow("en light") << u"en"_s << true;
    }
    // The pages in each look, for the eye; each must at least come up loaded in every look.
    void pictures()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        // Replaces the look set by init() and comes before the window is built, so every widget is
        // made in the look being pictured.
        applyElLook(lang, light);
        const QString look = lookName(lang, light);
        Window w;
        ElPaymentsPage* payments = w.push(new ElPaymentsPage(w.client()));
        QVERIFY(QTest::qWaitFor(
            [&] { return !payments->state().loading() && !payments->state().invoices().isEmpty(); }, 10000));
        w.shoot(u"el_payments"_s + look);
        // Opens the sheet directly. It takes the invoice's index in the state, not a row of the
        // list, so entry 1 is followed to its index.
        payments->openInvoice(payments->state().view().rows[1].index);
        QVERIFY(QTest::qWaitFor([&] { return w.root.findChild<ElInvoiceSheet*>() != nullptr; }, 3000));
        w.shoot(u"el_invoice_details"_s + look);
        closeRoute(w.root.findChild<ElInvoiceSheet*>());
        // The sheet has to be gone before the next page is pictured, or it could still lie over
        // it.
        QVERIFY(QTest::qWaitFor([&] { return w.root.findChild<ElInvoiceSheet*>() == nullptr; }, 3000));

        // The kept password takes the statement past its gate, so its rows can be pictured without
        // typing.
        w.session->keepDepositPassword(u"4321"_s);
        ElStatementPage* statement = w.push(new ElStatementPage(w.client(), w.session.get()));
        QVERIFY(QTest::qWaitFor([&] { return statement->movementRows().size() == 50; }, 10000));
        w.shoot(u"el_statement"_s + look);
        // Forgotten before the next statement is made, since a page decides on its gate when it is
        // opened. It stays forgotten for the orders page below, which shows its gate for the same
        // reason.
        w.session->forgetDepositPassword();
        w.push(new ElStatementPage(w.client(), w.session.get()));
        w.shoot(u"el_statement_gate"_s + look);

        ElPrepaidNeededPage* prepaid = w.push(new ElPrepaidNeededPage(w.client()));
        QVERIFY(QTest::qWaitFor([&] { return prepaid->state().rows().has_value(); }, 10000));
        w.shoot(u"el_prepaid_needed"_s + look);

        ElRecordsPage* orders = w.push(new ElRecordsPage(ordersRecordsPage(), w.client(), w.session.get()));
        w.shoot(u"el_orders_gate"_s + look);
        // Keeping the password does not serve the orders page already open, so a new one is pushed
        // over it for the picture with rows.
        w.session->keepDepositPassword(u"4321"_s);
        orders = w.push(new ElRecordsPage(ordersRecordsPage(), w.client(), w.session.get()));
        QVERIFY(QTest::qWaitFor([&] { return orders->list().rows().size() == 5; }, 10000));
        w.shoot(u"el_orders"_s + look);
        ElRecordsPage* errors = w.push(new ElRecordsPage(errorsRecordsPage(), w.client(), w.session.get()));
        // The first 50 rows are enough for the picture, and the second page is not asked for.
        QVERIFY(QTest::qWaitFor([&] { return errors->list().rows().size() == 50; }, 10000));
        w.shoot(u"el_errors"_s + look);
        ElRecordsPage* prices = w.push(new ElRecordsPage(cardPricesRecordsPage(), w.client(), w.session.get()));
        // Waits for the end of the list, not for a number of rows, as the count of prices is the
        // sample's to choose.
        QVERIFY(QTest::qWaitFor([&] { return prices->list().reachedEnd(); }, 10000));
        w.shoot(u"el_card_prices"_s + look);
        ElActivityPage* activity = w.push(new ElActivityPage(w.client()));
        // Waits for all fourteen events, so the picture is not taken of a page still loading.
        QVERIFY(QTest::qWaitFor([&] { return activity->shownEvents() == 14; }, 10000));
        w.shoot(u"el_activity"_s + look);
    }
};

// Widgets, the clipboard and the mouse events need a full QApplication, so the guiless main of the
// EarthLink tests without windows would not do here.
QTEST_MAIN(TestElMoneyScreens)
#include "tst_el_money_screens.moc"
