/*
 * Drives the debt pages through their real widgets and checks the page state, then what the sample
 * backend stored. A page test builds one signed-in controller, then for each look applies the
 * theme and language, shows a new page over that controller, waits for its rows and takes a
 * picture. Replies arrive through the event loop, so nearly every step after a click polls with a
 * timeout. The log list, entry descriptions and time formats are tested without a controller, on
 * entries made in the test. The look is shared by the whole process and is put back after each
 * test.
 */
#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/debts/ui/debt_prices_page.h"
#include "app/debts/ui/debts_log_page.h"
#include "app/debts/ui/inventory_screen.h"
#include "app/debts/ui/log_entry_card.h"
#include "app/debts/ui/log_filter_sheets.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/wheel_column.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/ink_span.h"
#include "tests/support/sample_controller_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>

using namespace orvex;
using namespace orvex::test;

namespace {

// The debts pages over a controller signed in to the sample backend as its manager, on router 1.
using PagesFixture = SampleControllerFixture;

// Shows a page in a window of the phone's size with an overlay for its sheets and dialogs.
template <typename Page> std::unique_ptr<Page> showPage(AppController* controller)
{
    auto page = std::make_unique<Page>(controller);
    page->resize(420, 860);
    OverlayHost::install(page.get());
    page->show();
    // QVERIFY cannot be used here: on failure it returns without a value, which a function
    // returning a page does not allow. So the run is aborted instead.
    if (!QTest::qWaitForWindowExposed(page.get()))
        qFatal("page not shown");
    return page;
}

// Waits up to 3 seconds for a visible descendant of type T and gives null if none shows, so
// callers check the result before using it. Without a name, a child of that type matches whatever
// it is called.
template <typename T> T* waitForChild(QWidget* root, const QString& name = {})
{
    T* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Looked up again on each poll, since a sheet may be created only some turns after the
            // click that opens it.
            found = root->findChild<T*>(name);
            return found && found->isVisible();
        },
        3000);
    // On a timeout `found` may still point to a hidden widget, so the wait's result decides, not
    // the pointer.
    return shown ? found : nullptr;
}

} // namespace

// The debts log, the monthly inventory and the debt prices over the sample backend, as a user
// works them.
class TestDebtsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }
    // Runs after each test function, also one that a failed check left early, so a dark or Arabic
    // look does not leak into the next test.
    void cleanup() { applyLook({u"en"_s, true}); }

    void inventoryShowsTheMonthAndMarksAUserPaid()
    {
        // Declared outside the loop, so each round's screen is destroyed before the controller it
        // points to. The rounds also share one backend world: what one round changes is still
        // there for the next.
        PagesFixture f;
        for (const Look& look : kLooks) {
            applyLook(look);
            auto screen = showPage<MonthlyInventoryScreen>(f.controller.get());
            QVERIFY(QTest::qWaitFor([&] { return !screen->userRows().isEmpty(); }, 5000));
            const QString monthKey = screen->state()->month()->monthKey;
            QCOMPARE(monthKey, screen->state()->index()->months.constFirst().monthKey);
            QCOMPARE(screen->userRows().size(), screen->visibleUsers().size());
            shoot(screen.get(), u"inventory_"_s + look.suffix());
            // Each look gets its picture, but the steps that change stored data run in light
            // English alone.
            if (look.language != u"en" || !look.light)
                continue;

            // A copy, so `first.isPaid` keeps the value from before the click for the comparisons
            // that follow.
            const ArchiveUser first = screen->visibleUsers().constFirst();
            screen->userRows().constFirst()->paidButton()->click();
            QCOMPARE(screen->state()->month()->user(first.username)->isPaid, !first.isPaid); // at once
            // The rows of router 1 for the month shown, held by reference so that each poll sees
            // what the backend has stored by then.
            const auto& stored = f.sample.world().inventoryBook.months[1][monthKey];
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return std::any_of(stored.cbegin(), stored.cend(), [&](const sample::InventoryRow& r) {
                        return r.username == first.username && r.paid != first.isPaid;
                    });
                },
                5000));

            // Filters by the status the user had before the click. If he was unpaid he is now
            // paid, so the "unpaid" filter must no longer list him.
            screen->setStatusFilter(first.isPaid ? u"paid"_s : u"unpaid"_s);
            for (const ArchiveUser& u : screen->visibleUsers())
                QVERIFY(u.username != first.username);
            screen->searchField()->setText(u"no such subscriber"_s);
            QVERIFY(waitForChild<QWidget>(screen.get(), u"inventoryEmpty"_s));

            // An earlier month is only viewed: its actions refuse with a warning.
            screen->searchField()->clear();
            // Search text and status filter are both reset before the month changes, because the
            // check below takes the first row and needs the list not to be empty.
            screen->setStatusFilter(u"all"_s);
            const QString past = screen->state()->index()->months.constLast().monthKey;
            screen->findChild<QAbstractButton*>(u"month_"_s + past)->click();
            QVERIFY(QTest::qWaitFor([&] { return screen->state()->month()->monthKey == past; }, 5000));
            QVERIFY(screen->state()->isHistoricalShown());
            QVERIFY(waitForChild<QWidget>(screen.get(), u"historicalBanner"_s));
            QVERIFY(!screen->userRows().constFirst()->moreButton()->isEnabled());
            shoot(screen.get(), u"inventory_past_month_en_light"_s);
        }
    }

    // The row's actions open on a sheet of their own (not over the rows), laid out right to left in
    // both languages: each label at the right, beside its icon.
    void userActionsSheetStandsOnItsOwnBackgroundRightToLeft()
    {
        PagesFixture f;
        for (const Look& look : {Look{u"en"_s, true}, Look{u"ar"_s, false}}) {
            applyLook(look);
            auto screen = showPage<MonthlyInventoryScreen>(f.controller.get());
            QVERIFY(QTest::qWaitFor([&] { return !screen->userRows().isEmpty(); }, 5000));
            screen->userRows().constFirst()->moreButton()->click();
            auto* entry = waitForChild<QAbstractButton>(screen.get(), u"action_delete"_s);
            QVERIFY(entry);
            // Climbs from the entry to the sheet's frame; the loop ends with null when the entry
            // stands in no such frame, which the next check reports.
            QWidget* frame = entry->parentWidget();
            while (frame && !qobject_cast<BottomSheetFrame*>(frame))
                frame = frame->parentWidget();
            QVERIFY(frame);
            QVERIFY(QTest::qWaitFor([&] { return !static_cast<BottomSheetFrame*>(frame)->isTracking(); }, 2000));
            shoot(screen.get(), u"inventory_actions_"_s + look.suffix());
            const QImage shown = entry->grab().toImage();
            // Looks for the label's colour left of the icon's area. For an entry 400 wide that is
            // columns 0 to 347, and the check below wants ink at column 338 or further right,
            // which a label laid out from the left would not be expected to reach.
            const auto ink = inkColumns(shown, appColors().error, QRect(0, 0, entry->width() - 52, entry->height()));
            QVERIFY(ink);
            // The label ends beside the icon box (10 + 32 from the right, then a gap of 12).
            QVERIFY2(ink->second >= entry->width() - 10 - 32 - 12 - 8, qPrintable(QString::number(ink->second)));
            closeRoute(entry);
            // findChild also finds hidden widgets, so this holds only once the sheet's entry has
            // left the screen's tree, not when it is merely out of sight.
            QVERIFY(QTest::qWaitFor([&] { return !screen->findChild<QAbstractButton*>(u"action_delete"_s); }, 3000));
        }
    }

    void debtsLogFiltersByKindThroughItsSheet()
    {
        PagesFixture f;
        for (const Look& look : kLooks) {
            applyLook(look);
            auto page = showPage<DebtsLogPage>(f.controller.get());
            OperationLogState* state = page->state();
            QVERIFY(QTest::qWaitFor([&] { return !state->loading() && !state->rows().isEmpty(); }, 5000));
            // The first page holds 60 rows while the total is larger, so the list on show is a
            // part of the log.
            QCOMPARE(state->rows().size(), qsizetype(60));
            QVERIFY(state->page().total > 60);
            shoot(page.get(), u"log_"_s + look.suffix());

            page->header()->monthChip()->click();
            auto* monthSheet = waitForChild<LogMonthDaySheet>(page.get());
            QVERIFY(monthSheet);
            QCOMPARE(monthSheet->title(), state->query().month);
            shoot(page.get(), u"log_month_sheet_"_s + look.suffix());
            monthSheet->cancelButton()->click();
            QVERIFY(QTest::qWaitFor([&] { return !page->findChild<LogMonthDaySheet*>(); }, 3000));

            page->header()->kindChip()->click();
            auto* kindSheet = waitForChild<LogKindPicker>(page.get());
            QVERIFY(kindSheet);
            // The wheel has one row ahead of the kinds, hence the 1: a kind at index 3 of the list
            // stands at row 4.
            kindSheet->wheel()->scrollToIndex(1 + int(debtLogKinds().indexOf(u"discount"_s)), false);
            QVERIFY(QTest::qWaitFor([&] { return kindSheet->chosenKind() == u"discount"; }, 3000));
            shoot(page.get(), u"log_kind_sheet_"_s + look.suffix());
            kindSheet->setButton()->click();
            // All three conditions are needed: the query may change before its rows arrive, and
            // the loop below would pass without checking anything on an empty list.
            QVERIFY(QTest::qWaitFor(
                [&] { return state->query().kind == u"discount" && !state->loading() && !state->rows().isEmpty(); },
                5000));
            for (const OperationLogEntry& e : state->rows())
                QCOMPARE(e.opType, u"discount"_s);
            QVERIFY(page->header()->clearButton()->isVisible());
            if (look.language == u"en" && look.light) {
                page->header()->clearButton()->click();
                QVERIFY(QTest::qWaitFor([&] { return state->query().kind.isEmpty() && !state->loading(); }, 5000));
                QVERIFY(!page->header()->clearButton()->isVisible());
            }
        }
    }

    void operationsLogSharesTheLogPieces()
    {
        PagesFixture f;
        for (const Look& look : {kLooks[0], kLooks[2]}) {
            applyLook(look);
            auto page = showPage<OperationsLogPage>(f.controller.get());
            OperationLogState* state = page->state();
            QVERIFY(QTest::qWaitFor([&] { return !state->loading() && !state->rows().isEmpty(); }, 5000));
            // This page shares the header type with the debts log, but its header has no search
            // field, so the accessor gives null.
            QVERIFY(!page->header()->searchField());
            QVERIFY(f.sample.requestsReceived() > 0);
            shoot(page.get(), u"operations_log_"_s + look.suffix());
        }
    }

    void logCardsAreMadeAsTheyScrollIntoView()
    {
        QList<OperationLogEntry> rows;
        for (int i = 0; i < 60; ++i) {
            OperationLogEntry e;
            e.opType = u"pay_month"_s;
            e.username = u"sub%1"_s.arg(i + 1);
            // Three rows share a day and the days run backwards: rows 0 to 2 fall on the 28th,
            // rows 57 to 59 on 28 - 19 = 9, written "09".
            e.createdAt = u"2025-03-%1 10:00:00"_s.arg(28 - i / 3, 2, 10, QLatin1Char('0'));
            e.name = u"Subscriber %1"_s.arg(i + 1);
            rows.append(e);
        }
        LogListView view(u"en"_s);
        view.resize(420, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<int> builtAtReport;
        // Connected before the rows are set, so a report sent too early is recorded too, with the
        // number of cards built at that moment.
        connect(&view, &LogListView::scrolled, this, [&] { builtAtReport.append(view.builtRows()); });
        view.setRows(rows, true);
        QVERIFY(view.builtRows() > 0);
        QVERIFY2(view.builtRows() < 40, qPrintable(QString::number(view.builtRows())));
        QVERIFY(!view.findChild<CircularSpinner*>()->isVisible());
        // Scrolling down makes the rest; only then does the list report reaching its end (the
        // next page's load hangs on that report).
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The maximum is read afresh on each poll, since the range can grow as cards are
                // made and one jump may not reach the real end.
                view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
                return view.builtRows() == 60;
            },
            5000));
        QVERIFY(QTest::qWaitFor([&] { return !builtAtReport.isEmpty(); }, 3000));
        // Each report counts, not just the last: one sent with fewer than 60 cards built fails the
        // test.
        for (int built : std::as_const(builtAtReport))
            QCOMPARE(built, 60);
        QVERIFY(view.findChild<CircularSpinner*>()->isVisible());
        // A page appended keeps the cards; a new filter's rows start again from the top.
        const int items = view.itemCount();
        view.setRows(rows.mid(0, 10), false);
        QVERIFY(view.itemCount() < items);
        // Checked with no wait in between: a list this short has all its cards as soon as setRows
        // returns.
        QCOMPARE(view.builtRows(), 10);
    }

    void describesLogEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        // The detail lines are joined with "|" in the order they are shown.
        QTest::addColumn<QString>("details");
        QTest::newRow("name and user name")
            << QByteArray("{'name':'Tower Cafe','username':'cafe12'}") << u"Tower Cafe (cafe12)"_s << QString();
        QTest::newRow("user name only") << QByteArray("{'name':'','username':'cafe12'}") << u"cafe12"_s << QString();
        QTest::newRow("same name") << QByteArray("{'name':'cafe12','username':'cafe12'}") << u"cafe12"_s << QString();
        // A previous profile of "Expired" is not told as a change: the new package stands alone.
        QTest::newRow("from expired") << QByteArray("{'previous_profile':'Expired','profile':'10M'}") << QString()
                                      << u"Package: 10M"_s;
        QTest::newRow("a change") << QByteArray("{'previous_profile':'5M','profile':'10m'}") << QString()
                                  << u"Package: from 5M to 10m"_s;
        // Plans are compared without regard to case, so 5m to 5M is no change, and the new
        // spelling is shown.
        QTest::newRow("same plan in another case")
            << QByteArray("{'previous_profile':'5m','profile':'5M'}") << QString() << u"Package: 5M"_s;
        // A deletion carries no new profile, so the previous one is named.
        QTest::newRow("deleted") << QByteArray("{'op_type':'delete','previous_profile':'5M'}") << QString()
                                 << u"Package: 5M"_s;
        // `remaining_k` counts thousands, so 12.5 reads as 12,500. The note loses its outer
        // spaces, and the router's name comes last.
        QTest::newRow("meta") << QByteArray("{'meta':{'days':30,'month':'2025-03','remaining_k':12.5},'note':' n ',"
                                            "'router_name':'R1'}")
                              << QString() << u"30 days|Month: 2025-03|Remaining: 12,500|n|R1"_s;
        // Names from outside stay on their line and reverse nothing after them.
        QTest::newRow("controls and an override in names")
            << QByteArray("{'name':'\\u202eTower\\r\\nCafe','username':'cafe\\t12','router_name':'R\\u202e1'}")
            << u"Tower  Cafe (cafe 12)"_s << u"R1"_s;
        // Zero days gives no line at all, rather than "0 days".
        QTest::newRow("no days") << QByteArray("{'meta':{'days':0}}") << QString() << QString();
    }
    void describesLogEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, title);
        QFETCH(QString, details);
        const OperationLogEntry e = OperationLogEntry::fromJson(js(entry.constData()).as_object());
        const LogEntrySummary summary = describeLogEntry(e, u"en"_s);
        // Direction isolates and the left-to-right mark (U+200E) are invisible and are taken out,
        // so the expected texts can be written plainly. Carriage return, line feed and tab each
        // become one space, hence the two spaces in "Tower  Cafe".
        QCOMPARE(withoutIsolates(summary.title).remove(QChar(0x200E)), title);
        QCOMPARE(withoutIsolates(summary.details.join(u'|')), details);
    }

    // An Arabic name with a Latin user name reads in the language's direction, name first.
    void logTitleFollowsTheLanguage()
    {
        const OperationLogEntry e
            = OperationLogEntry::fromJson(js("{'name':'نور الزيدي','username':'noor240'}").as_object());
        for (const QString& language : {u"en"_s, u"ar"_s}) {
            const QString title = describeLogEntry(e, language).title;
            // Qt judges direction by the first strongly directional character. The same Arabic
            // name must give both answers, so the title's direction cannot be left to the name
            // itself.
            QCOMPARE(title.isRightToLeft(), language == u"ar");
            // Compares positions in the stored string, which is reading order, not the place on
            // screen.
            QVERIFY(title.indexOf(u"نور"_s) < title.indexOf(u"noor240"_s));
        }
    }

    void formatsLogTimesAndAmounts()
    {
        // Hours lose their leading zero and midnight reads as 12. The language code is matched
        // without regard to case or outer spaces, and a text that is no time comes back unchanged.
        QCOMPARE(formatLogTime(u"2025-03-05 14:05:00"_s, u"en"_s), u"2:05 PM"_s);
        QCOMPARE(formatLogTime(u"2025-03-05 00:30:00"_s, u"en"_s), u"12:30 AM"_s);
        QCOMPARE(formatLogTime(u"2025-03-05 00:30:00"_s, u" AR "_s), u"12:30 ص"_s);
        QCOMPARE(formatLogTime(u"later"_s, u"en"_s), u"later"_s);
        // A template without places for both values falls back to the two joined by an ellipsis.
        QCOMPARE(formatLogChange(u"%s"_s, u"a"_s, u"b"_s), u"a … b"_s);
        OperationLogEntry e;
        e.amount = 0.00005;
        // A tiny remainder counts as no amount, while a negative amount does count, so the sign
        // must not decide.
        QVERIFY(!hasLogAmount(e));
        e.amount = -25000;
        QVERIFY(hasLogAmount(e));
    }

    void pricesAreSavedForTheRouterTheyWereReadFor()
    {
        PagesFixture f;
        for (const Look& look : kLooks) {
            applyLook(look);
            auto page = showPage<DebtPricesPage>(f.controller.get());
            QVERIFY(QTest::qWaitFor([&] { return page->field(u"basic"_s) != nullptr; }, 5000));
            QVERIFY(!page->saveButton()->isEnabled());
            QCOMPARE(page->field(u"turbo"_s)->text(), u"50"_s); // router 1's custom price
            shoot(page.get(), u"prices_"_s + look.suffix());
            if (look.language != u"en" || !look.light)
                continue;

            // Whether saving is offered depends on the difference from the loaded price, not on
            // the field having been touched: 20 enables the button, and typing 25 again disables
            // it.
            page->field(u"basic"_s)->setText(u"20"_s);
            QVERIFY(page->saveButton()->isEnabled());
            page->field(u"basic"_s)->setText(u"25"_s); // back to the loaded price
            QVERIFY(!page->saveButton()->isEnabled());
            page->field(u"basic"_s)->setText(u"20"_s);
            page->saveButton()->click();
            auto* dialog = waitForChild<ConfirmDialog>(page.get());
            QVERIFY(dialog);
            QVERIFY(dialog->message().contains(u"Basic"_s));
            shoot(page.get(), u"prices_confirm_en_light"_s);
            dialog->confirmButton()->click();
            // Custom prices are kept by router and then by plan name. The fields are looked up as
            // "basic", the stored key is "Basic".
            const auto& custom = f.sample.world().inventoryBook.customPrices;
            QVERIFY(QTest::qWaitFor([&] { return custom.value(1).value(u"Basic"_s) == 20; }, 5000));
            QCOMPARE(custom.value(1).value(u"Turbo"_s), 50); // unchanged plans keep theirs
            // The new price must land under router 1 alone, not under the key 0 as well.
            QVERIFY(!custom.value(0).contains(u"Basic"_s));
            // The store changes before the page has handled the reply, so the page's own return to
            // an unedited state is waited for separately.
            QVERIFY(QTest::qWaitFor(
                [&] { return !page->isDirty() && page->findChild<QWidget*>(u"discountBadge"_s); }, 5000));
        }
    }
};

// Runs the private slots as tests, with a `_data` slot supplying the rows of the test it is named
// after. The class is declared in a source file, so its generated moc code has to be included
// below.
QTEST_MAIN(TestDebtsPages)
#include "tst_debts_pages.moc"
