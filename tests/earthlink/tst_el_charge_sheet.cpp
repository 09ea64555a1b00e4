// The deposit charge sheet and the after-sale step, over the sample backend's EarthLink panel on
// 127.0.0.1 (and fake panels and backends where a fault must be scripted), in a window with an
// overlay: the cost and balance states, the balance followed live, the deposit password kept and
// forgotten, an unknown outcome closing the sheet with the notice and a refresh, and the sale's
// month found in the debts (or not within 40 s) with the payment question.
// ORVEX_SHOTS_DIR=<folder> saves the sheet, the notice and the payment question in Arabic and
// English, light and dark.

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_after_sale_dialog.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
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
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The shared fixture: a signed-in session on the sample panel plus a shown window. The two
// counters record what the code under test asks of the debts side, through the callbacks that
// hooks() builds.
struct Window : ElScreenWindow
{
    int forcedSyncs = 0;
    int reloads = 0;
    // hooks() copies this when it is called, so a test that wants a scripted backend must assign
    // it before that call; a later change does not reach hooks already handed out.
    QString backendBase;

    // The session is signed in and its balance awaited before the window shows, so a sheet opened
    // by a test starts from a known balance of 12,500,000 IQD.
    Window() : ElScreenWindow({.shotPrefix = u"el_charge_"_s})
    {
        backendBase = server.baseUrl();
        openSession(panelClient());
        signInSession();
        awaitBalance();
        showWindow();
    }
    // Closes the window here, while the counters that the hooks write to still exist; they are
    // gone once the base destructor runs.
    ~Window() { closeWindow(); }

    // A live reference into the sample server's data. Writing to it changes what the panel will
    // answer, not what the session already holds, so a refresh must follow before the sheet can
    // show it.
    sample::ElSampleAccount& account() { return *sample::earthlinkSampleAccount(server.world(), u"elreseller"_s); }

    // Builds the callbacks the sheet and the after-sale step work through. The session and debts
    // callbacks capture this Window, so the Window must outlive the tasks that hold them; the
    // address and token of the backend are copied instead.
    ElSalesHooks hooks()
    {
        ElSalesHooks h;
        h.session = [this] { return session.get(); };
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        const QString base = backendBase;
        h.backend = [base, token] { return BackendClient::configure(base, [token] { return token; }); };
        h.routerId = [] { return makeEarthlinkRouterId(u"1"_s, u"elreseller"_s); };
        h.debtsSync = [this](bool force) -> QCoro::Task<bool> {
            // Only forced syncs are counted, because a forced one is what a sale must cause.
            forcedSyncs += force ? 1 : 0;
            co_return true;
        };
        h.refreshDebts = [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
        return h;
    }

    DepositChargeSheet* sheet() const { return shown<DepositChargeSheet>(); }

    // Opens a sheet; `result` holds its answer once it closed.
    std::shared_ptr<std::optional<bool>> open(ElChargeSetup setup)
    {
        // The answer has three states: empty while the sheet or its notice is open, true for a
        // sale that went through, false for one that was cancelled or not confirmed. It is shared
        // because the detached coroutine writes it after this function has returned.
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes its data as parameters. Parameters are moved into
        // the coroutine frame, while captures would die with the temporary lambda at the end of
        // this statement, long before the sheet closes.
        detach([](QWidget* ctx, ElSalesHooks h, ElChargeSetup s,
                   std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            auto charging = runDepositCharge(ctx, std::move(h), std::move(s));
            *out = co_await charging;
        }(home, hooks(), std::move(setup), result));
        // QVERIFY returns without a value and so cannot be used in a function that returns one;
        // qFatal stops the run instead of letting a null sheet be used.
        if (!QTest::qWaitFor([&] { return sheet() != nullptr; }))
            qFatal("sheet did not open");
        return result;
    }

    // Describes a refill of one subscriber. With an account index the price is fetched from the
    // panel; with nullopt the cost loader stays unset, for tests that put in their own or need
    // none.
    ElChargeSetup refill(const QString& username, std::optional<qint64> accountIndex)
    {
        ElChargeSetup s;
        s.title = pickByLanguage(u"تجديد الاشتراك"_s, u"Refill subscription"_s);
        s.rows = {{pickByLanguage(u"المشترك"_s, u"Subscriber"_s), u"علي الساعدي"_s},
            {pickByLanguage(u"اسم المستخدم"_s, u"Username"_s), username},
            {pickByLanguage(u"الباقة"_s, u"Plan"_s), u"Fiber 25"_s}};
        // Both lambdas below hold their own copy of the client handle, so the setup does not
        // depend on this function's locals.
        auto client = session->client();
        if (accountIndex)
            s.cost = [client, index = *accountIndex]() { return fetchAccountCost(client, index); };
        s.confirmLabel = pickByLanguage(u"تجديد"_s, u"Refill"_s);
        // The password is a parameter, not a capture: the sheet supplies it at the moment of
        // confirming, so a retry can carry a different one.
        s.action = [client, username](QString password) { return refillFromBalance(client, username, password); };
        return s;
    }
};

// A loader that answers without waiting. nullopt stands for a panel that gives no price, which is
// a different case from a failed load.
ElCostLoad fixedCost(std::optional<double> cost)
{
    return [cost]() -> QCoro::Task<std::optional<double>> { co_return cost; };
}

// Keeps the sheet in its pending state for as long as a test looks at it; the hour is only there
// to be longer than that.
ElCostLoad neverCost()
{
    return []() -> QCoro::Task<std::optional<double>> {
        auto waiting = delay(std::chrono::hours(1), qApp);
        co_await waiting;
        co_return std::nullopt;
    };
}

// The co_return after the throw is never reached, but it is what makes the lambda a coroutine.
// Without it the error would leave the call itself instead of being stored in the task and raised
// where the sheet awaits it.
ElCostLoad failingCost()
{
    return []() -> QCoro::Task<std::optional<double>> {
        throw EarthlinkError(u"Cost refused by Earthlink"_s, 400);
        co_return std::nullopt;
    };
}

// Returns an empty string for a label that is hidden or missing, so a test expects QString() for
// "not shown". Bidi isolates are stripped, otherwise the amounts would not equal the plain
// literals they are compared with.
QString labelText(QWidget* in, const QString& name)
{
    auto* l = in->findChild<QLabel*>(name);
    return l && l->isVisibleTo(in) ? withoutIsolates(l->text()) : QString();
}

} // namespace

// Each test builds its own Window, so balance, invoices, kept password and counters start afresh
// and the tests do not depend on their order.
class TestElChargeSheet : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too. The expected texts below are English, so the look must be put
    // back after a row of pictures() has switched to Arabic or dark.
    void init() { applyElLook(u"en"_s, true); }

    // Expected figures follow from the balance of 12,500,000: a cost of 25,000 leaves 12,475,000,
    // while 13,000,000 leaves -500,000 and counts as short. Confirming is blocked only while the
    // cost is pending or when the balance falls short.
    void costAndBalanceStates_data()
    {
        QTest::addColumn<int>("costKind"); // 0 pending, 1 value, 2 none, 3 failing
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("costText");
        QTest::addColumn<QString>("afterText");
        QTest::addColumn<bool>("isShort");
        QTest::addColumn<bool>("confirmEnabled");
        QTest::addColumn<QString>("error");
        QTest::newRow("pending") << 0 << 0.0 << u"…"_s << QString() << false << false << QString();
        QTest::newRow("enough") << 1 << 25000.0 << u"25,000 IQD"_s << u"12,475,000 IQD"_s << false << true << QString();
        // The boundary: a cost equal to the balance leaves 0, which is not short, so the sale
        // stays allowed.
        QTest::newRow("equal") << 1 << 12'500'000.0 << u"12,500,000 IQD"_s << u"0 IQD"_s << false << true << QString();
        QTest::newRow("short") << 1 << 13'000'000.0 << u"13,000,000 IQD"_s << u"-500,000 IQD"_s << true << false
                               << QString();
        // A cost that cannot be told does not block the sale: the amount reads "unknown" and no
        // remaining balance is shown.
        QTest::newRow("unknown") << 2 << 0.0 << u"unknown"_s << QString() << false << true << QString();
        QTest::newRow("failed") << 3 << 0.0 << u"unknown"_s << QString() << false << true
                                << u"Cost refused by Earthlink"_s;
    }
    void costAndBalanceStates()
    {
        QFETCH(int, costKind);
        QFETCH(double, cost);
        QFETCH(QString, costText);
        QFETCH(QString, afterText);
        QFETCH(bool, isShort);
        QFETCH(bool, confirmEnabled);
        QFETCH(QString, error);
        Window w;
        // No account index is given, because the cost loader is replaced on the next lines by the
        // one the row asks for.
        ElChargeSetup setup = w.refill(u"el1001"_s, std::nullopt);
        setup.cost = costKind == 0 ? neverCost()
            : costKind == 1        ? fixedCost(cost)
            : costKind == 2        ? fixedCost(std::nullopt)
                                   : failingCost();
        w.open(std::move(setup));
        DepositChargeSheet* sheet = w.sheet();
        // The pending row never settles, so waiting for it would only run into the timeout.
        if (costKind != 0)
            QTRY_VERIFY(sheet->costSettled());
        QCOMPARE(labelText(sheet, u"cost"_s), costText);
        QCOMPARE(labelText(sheet, u"balance"_s), u"12,500,000 IQD"_s);
        QCOMPARE(labelText(sheet, u"after"_s), afterText);
        QCOMPARE(sheet->findChild<QLabel*>(u"short"_s)->isVisibleTo(sheet), isShort);
        QCOMPARE(sheet->confirmButton()->isEnabled(), confirmEnabled);
        QCOMPARE(sheet->errorText(), error);
        if (!isShort)
            return;
        // A refresh that raises the balance enables the sale without reopening the sheet.
        w.account().balance = 14'000'000;
        // The new balance exists only at the panel until this refresh brings it into the session.
        // The open sheet must then work out 14,000,000 - 13,000,000 = 1,000,000 by itself.
        QCoro::waitFor(w.session->refresh());
        QCOMPARE(labelText(sheet, u"after"_s), u"1,000,000 IQD"_s);
        QVERIFY(!sheet->findChild<QLabel*>(u"short"_s)->isVisibleTo(sheet));
        QVERIFY(sheet->confirmButton()->isEnabled());
    }

    // Walks one sheet through an empty, a wrong, a nearly right and the right password, then opens
    // a second one to see the kept password used and forgotten. Invoices at the panel are the
    // proof of what was really sold.
    void theDepositPasswordIsAskedCheckedAndKept()
    {
        Window w;
        // A baseline, since the sample account may already hold invoices; later checks compare
        // against it.
        const qint64 invoices = w.account().invoices.size();
        auto result = w.open(w.refill(u"el1001"_s, 1));
        DepositChargeSheet* sheet = w.sheet();
        QTRY_VERIFY(sheet->costSettled());
        QCOMPARE(sheet->cost(), std::optional<double>(25000));
        w.shoot(u"en_light_enough"_s);

        // Nothing typed: nothing sent.
        sheet->confirmButton()->click();
        QCOMPARE(sheet->errorText(), u"Type the deposit password."_s);
        QCOMPARE(w.account().invoices.size(), invoices);

        // A refused password is forgotten and the field emptied; the sheet stays.
        w.session->keepDepositPassword(u"9999"_s);
        // The sheet was opened with no password kept and nothing is typed, so "9999" can only come
        // from the session: confirm() looks there when it runs, not when the sheet opens. Waiting
        // for it means the refusal has been dealt with before the checks.
        QCoro::waitFor(sheet->confirm());
        QCOMPARE(sheet->errorText(), u"The deposit password is incorrect."_s);
        QCOMPARE(w.session->keptDepositPassword(), QString());
        QVERIFY(sheet->passwordField()->isVisibleTo(sheet));
        QVERIFY(!sheet->isBusy());
        // A refusal does not answer the caller; the sheet stays open for another try.
        QVERIFY(!result->has_value());

        // Typed exactly: the panel takes "4321" only.
        sheet->passwordField()->setText(u"4321 "_s);
        // The trailing space must reach the panel. If the sheet trimmed the field, this sale would
        // go through and the refusal expected next would not come.
        QCoro::waitFor(sheet->confirm());
        QCOMPARE(sheet->errorText(), u"The deposit password is incorrect."_s);
        sheet->passwordField()->setText(u"4321"_s);
        sheet->confirmButton()->click();
        QTRY_COMPARE(*result, std::optional<bool>(true));
        // A typed password is kept only after the panel has accepted it; the two refused ones
        // before it left nothing behind.
        QCOMPARE(w.session->keptDepositPassword(), u"4321"_s);
        QCOMPARE(w.account().invoices.size(), invoices + 1);
        QCOMPARE(w.account().balance, 12'500'000 - 25'000);

        // The next sale uses the kept password; "Change" forgets it at once.
        result = w.open(w.refill(u"el1002"_s, 2));
        // The first sheet has closed, so the pointer must be fetched again before it is used.
        sheet = w.sheet();
        QTRY_VERIFY(sheet->costSettled());
        QVERIFY(sheet->showsKeptPassword());
        QVERIFY(!sheet->passwordField()->isVisibleTo(sheet));
        w.shoot(u"en_light_kept"_s);
        sheet->changeButton()->click();
        // Forgotten on the click itself, without waiting for another sale or for the sheet to
        // close.
        QCOMPARE(w.session->keptDepositPassword(), QString());
        QVERIFY(sheet->passwordField()->isVisibleTo(sheet));
        // The back action leaves it as "Cancel" does.
        QTest::keyClick(ModalRoute::of(sheet), Qt::Key_Escape);
        QTRY_COMPARE(*result, std::optional<bool>(false));
        QCOMPARE(w.session->keptDepositPassword(), QString());
        // Still one invoice more than at the start: the second sheet sold nothing.
        QCOMPARE(w.account().invoices.size(), invoices + 1);
    }

    // A sale whose answer never came: not done, said so in the charged wording, the session and the
    // debts refreshed, nothing sent again, the kept password left as it was.
    void anUnknownOutcomeClosesWithTheNotice()
    {
        Window w;
        ToastLog toasts;
        // Takes the place of the panel for the sale alone. The session keeps its own client to the
        // sample panel, so the refresh that follows the unknown outcome can still succeed.
        FakeBackend silent;
        silent.setDefault(u"api/reseller/user/newrefilldeposit"_s, FakeReply::stall());
        auto client = EarthlinkClient::create(u"t"_s, {silent.baseUrl() + u"api/reseller/"_s, nullptr});
        w.session->keepDepositPassword(u"4321"_s);
        const std::optional<QDateTime> refreshedAt = w.session->state().lastRefresh;
        ElChargeSetup setup = w.refill(u"el1001"_s, std::nullopt);
        setup.action = [client](QString password) { return refillFromBalance(client, u"el1001"_s, password); };
        auto result = w.open(std::move(setup));
        w.sheet()->confirmButton()->click();
        // The stalled request ends only when the client gives up waiting, which can take longer
        // than the five seconds QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown<ElNoAnswerNotice>() != nullptr, 15000);
        QCOMPARE(*result, std::nullopt); // the sheet's caller hears once the notice is closed
        ElNoAnswerNotice* notice = w.shown<ElNoAnswerNotice>();
        QVERIFY(notice->bodyText().contains(u"been charged"_s));
        w.shoot(u"en_light_no_answer"_s);
        // The refresh and the debts reload are checked while the notice is still open, so they
        // must not wait for the OK button.
        QTRY_VERIFY(w.session->state().lastRefresh != refreshedAt);
        QTRY_COMPARE(w.forcedSyncs, 1);
        QTRY_COMPARE(w.reloads, 1);
        notice->okButton()->click();
        QTRY_COMPARE(*result, std::optional<bool>(false));
        // One request in all: a sale that may have been charged must not be repeated, or the
        // subscriber could be charged twice.
        QCOMPARE(silent.count(u"api/reseller/user/newrefilldeposit"_s), 1);
        QCOMPARE(w.session->keptDepositPassword(), u"4321"_s);
        // The notice replaces the error toast; showing both would report one sale twice.
        QVERIFY(toasts.entries().isEmpty());
    }

    // The password is forgotten only for the panel's wrong-password answer. The notice depends on
    // the outcomeUnknown flag, which the test sets separately from the message.
    void handleElFailureSaysWhatHappened_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<bool>("forgets");
        QTest::addColumn<bool>("notice");
        QTest::newRow("refused") << u"Not allowed now"_s << false << false << false;
        QTest::newRow("password") << u"Wrong Password"_s << false << true << false;
        QTest::newRow("unknown") << u"Earthlink did not answer in time."_s << true << false << true;
    }
    void handleElFailureSaysWhatHappened()
    {
        QFETCH(QString, message);
        QFETCH(bool, unknown);
        QFETCH(bool, forgets);
        QFETCH(bool, notice);
        Window w;
        ToastLog toasts;
        w.session->keepDepositPassword(u"4321"_s);
        EarthlinkError e(message);
        e.outcomeUnknown = unknown;
        // The task is held without being awaited, so that the test can press OK in the notice
        // while the handling is still running.
        auto handling = handleElFailure(w.home, w.hooks(), e);
        if (notice) {
            QTRY_VERIFY(w.shown<ElNoAnswerNotice>() != nullptr);
            // Called without word of a charge, the notice opens with the general wording, unlike
            // the "been charged" text of the deposit sheet.
            QVERIFY(w.shown<ElNoAnswerNotice>()->bodyText().startsWith(u"It may have gone through. Check"_s));
            w.shown<ElNoAnswerNotice>()->okButton()->click();
        }
        QCoro::waitFor(std::move(handling));
        QCOMPARE(w.session->keptDepositPassword(), forgets ? QString() : u"4321"_s);
        // A failure is told in one way only: by the notice when the outcome is unknown, by one
        // error toast otherwise.
        QCOMPARE(toasts.entries().size(), notice ? 0 : 1);
        if (!notice)
            QCOMPARE(toasts.entries().first().type, ToastType::error);
    }

    // The sale's month shows on the second try; "paid" marks it at the backend.
    void theSalesMonthIsFoundAndMarkedPaid()
    {
        Window w;
        ToastLog toasts;
        FakeBackend backend;
        // Must come before hooks() is called below, since that call copies the address.
        w.backendBase = backend.baseUrl();
        const QString routerId = makeEarthlinkRouterId(u"1"_s, u"elreseller"_s);
        const QDateTime sale = w.clock.now();
        // The reply differs from the sale on purpose: the debts name "el1001~1" and the sale
        // "EL1001", so the match must ignore letter case and the "~1" ending. The activation time
        // lies 5 s after the sale, so it need not be exact either.
        const JsonObject found{{"router", JsonObject{{"id", routerId.toStdString()}}},
            {"debts",
                JsonArray{JsonObject{{"username", "el1001~1"}, {"display_name", ""},
                    {"unpaid_items",
                        JsonArray{JsonObject{{"type", "monthly"}, {"month_key", "2026-12"}, {"amount_k", 25},
                            {"activation_date",
                                sale.addSecs(5).toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString()}}}}}}}};
        // The queued reply is used up first and the default answers after it: the first try finds
        // no debts, the second finds the month.
        backend.enqueue(u"orvex-api/debts/list.php"_s,
            FakeReply::success(
                JsonObject{{"router", JsonObject{{"id", routerId.toStdString()}}}, {"debts", JsonArray{}}}));
        backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(found));
        backend.setDefault(u"orvex-api/debts/mark_month_paid.php"_s, FakeReply::success());
        detach(addDebtAfterSale(w.home, w.hooks(), sale, u"EL1001"_s));
        QTRY_VERIFY(w.shown<ElSaleDebtDialog>() != nullptr);
        // The question appears only after the second try, and there is a pause before that one,
        // hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown<PaymentConfirmation>() != nullptr, 15000);
        QCOMPARE(backend.count(u"orvex-api/debts/list.php"_s), 2);
        QCOMPARE(backend.last().queryValue(u"router_id"_s), routerId);
        // One forced sync for each of the two tries.
        QCOMPARE(w.forcedSyncs, 2);
        PaymentConfirmation* question = w.shown<PaymentConfirmation>();
        QCOMPARE(question->priceText().isEmpty(), false);
        w.shoot(u"en_light_payment_question"_s);
        question->paidButton()->click();
        QTRY_COMPARE(backend.count(u"orvex-api/debts/mark_month_paid.php"_s), 1);
        const RecordedRequest marked = backend.requestsTo(u"orvex-api/debts/mark_month_paid.php"_s).first();
        QCOMPARE(marked.field(u"router_id"_s), routerId);
        // The payment is marked under the name the debts use, not the one typed for the sale,
        // because that is the entry the backend knows.
        QCOMPARE(marked.field(u"username"_s), u"el1001~1"_s);
        QCOMPARE(marked.field(u"month_key"_s), u"2026-12"_s);
        QTRY_COMPARE(toasts.entries().size(), 1);
        QCOMPARE(toasts.entries().first().type, ToastType::success);
        // Nothing awaits the detached step, so the test waits for the reload before the Window
        // goes away.
        QTRY_COMPARE(w.reloads, 1);
    }

    // Two ways to give up: the backend answers at once but without the month, which ends after
    // three tries, or it never answers, which ends at the time limit.
    void withoutTheMonthTheDebtsTellLater_data()
    {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("three tries") << false;
        QTest::newRow("forty seconds") << true;
    }
    void withoutTheMonthTheDebtsTellLater()
    {
        QFETCH(bool, stalls);
        Window w;
        ToastLog toasts;
        FakeBackend backend;
        w.backendBase = backend.baseUrl();
        backend.setDefault(u"orvex-api/debts/list.php"_s,
            stalls ? FakeReply::stall() : FakeReply::success(JsonObject{{"debts", JsonArray{}}}));
        // Measured on the window's clock, the same one that gives the sale its time, so the limits
        // below are in that clock's milliseconds.
        const qint64 started = w.clock.now().toMSecsSinceEpoch();
        auto recording = addDebtAfterSale(w.home, w.hooks(), w.clock.now(), u"el1001"_s);
        // The dialog waits through the back action.
        QTRY_VERIFY(w.shown<ElSaleDebtDialog>() != nullptr);
        QTest::keyClick(ModalRoute::of(w.shown<ElSaleDebtDialog>()), Qt::Key_Escape);
        // Escape must not even begin to close the dialog, since the search behind it is still
        // running.
        QVERIFY(!ModalRoute::of(w.shown<ElSaleDebtDialog>())->isClosing());
        QCoro::waitFor(std::move(recording));
        const qint64 took = w.clock.now().toMSecsSinceEpoch() - started;
        QCOMPARE(toasts.entries().size(), 1);
        QCOMPARE(toasts.entries().first().text, u"Done; it shows in the debts at the next sync."_s);
        QCOMPARE(w.reloads, 1);
        // Timers may fire a little early (coarse timers, by up to 5 %).
        if (stalls) {
            // Brackets the 40 s limit: a timer 5 % early would fire at 38,000 ms, still inside the
            // range.
            QVERIFY2(took >= 37000 && took < 47000, QByteArray::number(took));
        } else {
            QCOMPARE(backend.count(u"orvex-api/debts/list.php"_s), 3);
            // The lower bound shows that the tries are spaced out; the upper one, where the other
            // row's range begins, shows that the third try ended the search and not the time
            // limit.
            QVERIFY2(took >= 5500 && took < 37000, QByteArray::number(took));
        }
    }

    // English light is absent here because the tests above already save their pictures in that
    // look.
    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("ar dark") << u"ar"_s << false;
        QTest::newRow("en dark") << u"en"_s << false;
    }
    void pictures()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only");
        // Replaces the look set by init(). It comes before the Window and the setups, whose titles
        // are picked by language at the moment they are built.
        applyElLook(lang, light);
        const QString tag = lang + (light ? u"_light"_s : u"_dark"_s);
        Window w;
        ElChargeSetup pending = w.refill(u"el1001"_s, std::nullopt);
        pending.cost = neverCost();
        w.open(std::move(pending));
        w.shoot(tag + u"_pending"_s);
        closeRoute(w.sheet(), QVariant(false));
        // open() waits for a sheet to be there, so one that has not yet gone would satisfy it at
        // once and the next picture would show the wrong state.
        QTRY_VERIFY(w.sheet() == nullptr);
        ElChargeSetup tooMuch = w.refill(u"el1001"_s, std::nullopt);
        tooMuch.cost = fixedCost(13'000'000);
        w.open(std::move(tooMuch));
        w.shoot(tag + u"_short"_s);
        closeRoute(w.sheet(), QVariant(false));
        QTRY_VERIFY(w.sheet() == nullptr);
        w.session->keepDepositPassword(u"4321"_s);
        w.open(w.refill(u"el1001"_s, 1));
        w.shoot(tag + u"_kept"_s);
        closeRoute(w.sheet(), QVariant(false));
        QTRY_VERIFY(w.sheet() == nullptr);
        FakeBackend silent;
        // The stalled list keeps the recording dialog on screen long enough for its picture; the
        // step then ends at its time limit.
        silent.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::stall());
        w.backendBase = silent.baseUrl();
        auto recording = addDebtAfterSale(w.home, w.hooks(), w.clock.now(), u"el1001"_s);
        w.shoot(tag + u"_recording"_s);
        QCoro::waitFor(std::move(recording));
        auto noticed = showElNoAnswerNotice(w.home, true);
        w.shoot(tag + u"_no_answer"_s);
        closeRoute(w.shown<ElNoAnswerNotice>());
        QCoro::waitFor(std::move(noticed));
        // A draft made by hand, so the payment question can be pictured without a sale or a
        // backend.
        DebtDraft draft{u"Ali Al-Saadi"_s, u"el1001"_s, u"2027-01-01 12:00:00"_s, u"el-1-elreseller"_s, u"2026-12"_s,
            u"25"_s, false};
        auto asking = showPaymentConfirmDialog(w.home, nullptr, draft);
        w.shoot(tag + u"_payment_question"_s);
        closeRoute(w.shown<PaymentConfirmation>());
        QCoro::waitFor(std::move(asking));
    }
};

QTEST_MAIN(TestElChargeSheet)
#include "tst_el_charge_sheet.moc"
