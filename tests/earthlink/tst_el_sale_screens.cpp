// The new-subscriber page, the plan picker and the card refill over the sample EarthLink API on
// 127.0.0.1 (a fake panel where a refill must go unanswered), in a window with a navigator and an
// overlay: the customer found by phone, the domain shown, the plans offered per mode, a sale
// confirmed in the deposit charge sheet and handed to the debts step, a test user made from the
// credit, the plan picker's groups and answer, and the card checked, refused when used, spent on
// a refill, or left without an answer.
// ORVEX_SHOTS_DIR=<folder> saves the form, the picker and the refill in Arabic and English, light
// and dark.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_after_sale_dialog.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/earthlink/ui/plan_filter_list.h"
#include "app/earthlink/ui/prepaid_refill_sheet.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/error_box.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/panel_rows.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/fake_backend.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Signs in to the sample server, builds a session part from the stored token, loads it and only
// then shows the window. A test that makes one starts with plans, subscribers and a balance in
// place.
struct Window : ElScreenWindow
{
    SessionContext context{std::make_shared<ClientContext>()};
    std::unique_ptr<EarthlinkSessionPart> part;
    // The panel's requests in order of arrival, without the leading part of the path:
    // "/api/reseller/user/newuserdeposit" is cut at its slashes and kept from the fourth piece on,
    // as "user/newuserdeposit". Signing in and loading are logged too, so a test clears the list
    // before the step it measures.
    QStringList panelCalls;

    Window()
    {
        server.setObserver(
            [this](const sample::SampleRequest& r) { panelCalls.append(r.path().section(u'/', 3, -1)); });
        // Two subscribers of one domain and one of another: the first is the form's domain.
        sample::ElSampleAccount* account = sample::earthlinkSampleAccount(server.world(), u"elreseller"_s);
        // Each new subscriber is a copy of the first with its own id and index. The copy is made
        // before the append, which may move the list's storage, and the index grows with the list,
        // so the three differ.
        for (const QString& id : {u"ali@fiber.iq"_s, u"zahra@fiber.iq"_s, u"omar@wifi.iq"_s}) {
            sample::ElSampleSubscriber s = account->subscribers.first();
            s.userIndex = 9000 + int(account->subscribers.size());
            s.userId = id;
            account->subscribers.append(s);
        }
        const QString base = panelBase();
        auto client = panelClient();
        client->setLanguage(u"en"_s);
        const QString token = QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s));
        // With the token and the username already in the host's store, the session can start
        // signed in and needs no password.
        host->keys.insert(elkeys::token, token);
        host->keys.insert(elkeys::username, u"elreseller"_s);
        // The lambda holds its own copy of base, because it may be called after this constructor's
        // locals are gone.
        part = std::make_unique<EarthlinkSessionPart>(context, host, [base] {
            auto c = EarthlinkClient::create({}, {base, nullptr});
            c->setLanguage(u"en"_s);
            return c;
        });
        part->session().start();
        QCoro::waitFor(part->session().ready());
        QCoro::waitFor(part->session().refresh());
        // QVERIFY only returns from the function it stands in, which here would let the test go on
        // with a half-built window; qFatal stops the run.
        if (part->state().accountTypes.isEmpty())
            qFatal("the session did not load");
        showWindow();
    }
    // The window closes before the members are destroyed, because the pages in it were built on
    // part.
    ~Window() { closeWindow(); }

    // Looked up again on every call, so a test reads what the server holds at that moment.
    sample::ElSampleAccount& account() { return *sample::earthlinkSampleAccount(server.world(), u"elreseller"_s); }
    // The sales' hooks over the session alone: no debts behind it.
    ElSalesHooks hooks()
    {
        // Only the session hook is set. It captures this Window, so the hooks must not be used
        // after the Window is gone.
        ElSalesHooks h;
        h.session = [this]() -> EarthlinkSession* { return &part->session(); };
        return h;
    }
    // Returns once the affiliates have loaded or the form shows an error, so a caller can use the
    // form at once but may still find an error in it.
    ElNewSubscriberPage* open(bool test)
    {
        auto* page = pushSettled(new ElNewSubscriberPage(*part, hooks(), test));
        if (!page)
            qFatal("page did not come up");
        if (!QTest::qWaitFor([&] { return !page->form()->affiliates().isEmpty() || !page->form()->error().isEmpty(); }))
            qFatal("affiliates did not load");
        return page;
    }
    // A route that is closing can still be in the widget tree, so it is passed over; otherwise a
    // sheet just dismissed would count as the one on top.
    ModalRoute* topRoute() const
    {
        const QList<ModalRoute*> routes = root.findChildren<ModalRoute*>();
        for (ModalRoute* r : routes)
            if (!r->isClosing())
                return r;
        return nullptr;
    }
    // What the top sheet or dialog holds.
    template <typename T> T* shown() const
    {
        // Looks for the type among the descendants of the content first, then tries the content
        // itself. The result is null while nothing is open or something else is, so it can be
        // polled with QTRY_VERIFY until the sheet comes up.
        ModalRoute* r = topRoute();
        return r ? r->content()->findChild<T*>() ? r->content()->findChild<T*>() : qobject_cast<T*>(r->content())
                 : nullptr;
    }
};

// Types with key events, because QLineEdit emits textEdited for typed text but not for setText(),
// and the form may react to either. The old text is cleared first.
void type(DecoratedTextField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestElSaleScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function. Language and theme outlast a single window, so every test
    // starts from English and light whatever the one before it set.
    void init() { applyScreenLook(u"en"_s, true); }

    void depositFormFindsTheCustomer()
    {
        Window w;
        ElNewSubscriberPage* page = w.open(false);
        ElNewSubscriberForm* form = page->form();
        QCOMPARE(form->defaultDomain(), u"@fiber.iq"_s);
        QCOMPARE(form->affiliates().size(), 2);
        QVERIFY(page->findChild<QWidget*>(u"affiliateField"_s)->isVisible());
        QCOMPARE(form->password().size(), 6);
        QVERIFY(page->findChild<QLabel*>(u"domainSuffix"_s)->isVisible());

        // Submitting before the look-up says so and sends nothing.
        type(page->phoneField(), u"07701112233"_s);
        // Emptied right before the click, so the check below proves that this click sent no
        // request.
        w.panelCalls.clear();
        page->mainButton()->click();
        QTRY_COMPARE(page->findChild<ErrorBox*>(u"formError"_s)->message(), u"Look the customer up by phone first."_s);
        QVERIFY(w.panelCalls.isEmpty());

        page->findChild<QAbstractButton*>(u"lookUp"_s)->click();
        // A single match is taken without asking: its id is set, its name fills the display name,
        // and the field for a new customer's name is hidden.
        QTRY_COMPARE(form->customerId(), std::optional<qint64>(7001));
        QCOMPARE(page->displayNameField()->text(), u"علي حسين كاظم"_s);
        QVERIFY(!page->customerNameField()->isVisible());
        QVERIFY(page->findChild<QWidget*>(u"customersFound"_s));
        QVERIFY(page->findChild<ErrorBox*>(u"formError"_s)->message().isEmpty());

        // A username with its own domain hides the suffix; a taken one is marked.
        type(page->usernameField(), u"el1001@x"_s);
        QVERIFY(!page->findChild<QLabel*>(u"domainSuffix"_s)->isVisible());
        type(page->usernameField(), u"ali"_s);
        QVERIFY(page->findChild<QLabel*>(u"domainSuffix"_s)->isVisible());
        page->findChild<QAbstractButton*>(u"checkFree"_s)->click();
        QTRY_COMPARE(form->usernameFree(), std::optional<bool>(false));
        QVERIFY(page->findChild<QWidget*>(u"freeMark"_s)->isVisible());
        type(page->usernameField(), u"newsub"_s);
        // Editing the username drops the answer, because it was about the name typed before.
        QCOMPARE(form->usernameFree(), std::nullopt);

        // Two customers of one phone wait for a choice.
        type(page->phoneField(), u"07704445566"_s);
        page->findChild<QAbstractButton*>(u"lookUp"_s)->click();
        QTRY_COMPARE(page->findChildren<QAbstractButton*>(u"customerChoice"_s).size(), 2);
        // With two matches none is chosen, and the customer found earlier is dropped too, so a
        // sale cannot go to the customer of the previous number.
        QCOMPARE(form->customerId(), std::nullopt);
        QVERIFY(page->customerNameField()->isVisible());
        w.shoot(u"el_new_subscriber_two_customers"_s);
    }

    void planPicker()
    {
        Window w;
        ElNewSubscriberPage* page = w.open(false);
        page->planField()->click();
        PlanFilterList* list = nullptr;
        // The picker opens as a layer over the page and appears some time after the click, so it
        // is searched from the root and waited for.
        QTRY_VERIFY((list = w.root.findChild<PlanFilterList*>()));
        // The tiers stand first; the families wait under "Other plans".
        PlanPicker* others = list->otherPlansHeader();
        QVERIFY(others && !list->otherPlansOpen());
        QCOMPARE(others->count(), 7);
        const QList<PanelPlanChip*> chips = list->findChildren<PanelPlanChip*>();
        // The chips of the closed group exist as well, so their number equals all the plans and a
        // chip can be found before its group is opened.
        QCOMPARE(chips.size(), int(w.part->state().accountTypes.size()));
        QCOMPARE(chips.first()->name(), u"Economy"_s);
        others->click();
        QVERIFY(list->otherPlansOpen());
        w.shoot(u"el_plan_picker"_s);
        PanelPlanChip* turbo = nullptr;
        for (PanelPlanChip* c : chips)
            if (c->name() == u"Turbo"_s)
                turbo = c;
        QVERIFY(turbo && !turbo->isSelected());
        turbo->click();
        QTRY_VERIFY(page->form()->plan() && page->form()->plan()->accountName == u"Turbo"_s);
        // Waits until the first picker has closed, so that the search further down finds the new
        // list and not the old one.
        QTRY_VERIFY(!w.topRoute());

        // Opened again, the plan chosen is marked.
        page->planField()->click();
        QTRY_VERIFY((list = w.root.findChild<PlanFilterList*>()));
        int marked = 0;
        // A marked Turbo adds 1 and any other marked chip adds 100, so a sum of exactly 1 proves
        // that Turbo is marked and nothing else is; Turbo with one other would give 101.
        for (PanelPlanChip* c : list->findChildren<PanelPlanChip*>())
            marked += c->isSelected() ? (c->name() == u"Turbo"_s ? 1 : 100) : 0;
        QCOMPARE(marked, 1);
    }

    void depositSaleGoesThroughTheChargeSheet()
    {
        Window w;
        auto* page = new ElNewSubscriberPage(*w.part, w.hooks(), false);
        [[maybe_unused]] auto pushed = w.navigator->push(page);
        // Waits for the page and for its affiliates, since the form cannot be filled before both
        // are there.
        QTRY_VERIFY(w.navigator->currentPage() == page && !page->form()->affiliates().isEmpty());
        type(page->phoneField(), u"07701112233"_s);
        page->findChild<QAbstractButton*>(u"lookUp"_s)->click();
        QTRY_VERIFY(page->form()->customerId());
        type(page->usernameField(), u"sold1"_s);
        page->form()->setPlan(w.part->state().accountTypes.at(1));
        const double before = *w.part->state().balance;
        w.panelCalls.clear();
        page->mainButton()->click();

        // The sheet asks the plan's cost and shows the balance after it.
        DepositChargeSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = w.shown<DepositChargeSheet>()));
        // The sheet appears before the cost is known. The cost is an optional and must not be read
        // until it has settled.
        QTRY_VERIFY(sheet->costSettled());
        QVERIFY(w.panelCalls.contains(u"affiliate/deposit/accountCost"_s));
        QVERIFY(sheet->cost() && *sheet->cost() > 0);
        const double cost = *sheet->cost();
        QCOMPARE(*sheet->balanceAfter(), before - cost);

        // A wrong password stays in the sheet; the right one sells once and is kept.
        sheet->passwordField()->setText(u"0000"_s);
        sheet->confirmButton()->click();
        // Waits for the attempt to end with an error, not just for the first moment when the sheet
        // is idle.
        QTRY_VERIFY(!sheet->isBusy() && !sheet->errorText().isEmpty());
        // The wrong password did reach the panel, as one request, and the check below shows that
        // it sold nothing.
        QCOMPARE(w.panelCalls.count(u"user/newuserdeposit"_s), 1);
        QVERIFY(w.account().subscribers.last().userId != u"sold1@fiber.iq"_s);
        // Made before the click that completes the sale, so that the toast is already being logged
        // when it appears.
        ToastLog toasts;
        sheet->passwordField()->setText(w.account().depositPassword);
        sheet->confirmButton()->click();

        // Then the debts step, before the form closes.
        QTRY_VERIFY(w.shown<ElSaleDebtDialog>());
        QVERIFY(w.navigator->currentPage() == page);
        // Allows 20 seconds, more than the usual 5 of QTRY_VERIFY, because the debts step has to
        // finish before the page closes.
        QTRY_VERIFY_WITH_TIMEOUT(w.navigator->currentPage() != page, 20000);
        QCOMPARE(toasts.lastText(), u"Done; it shows in the debts at the next sync."_s);
        // One refused request and one accepted: the right password sent the sale a single time.
        QCOMPARE(w.panelCalls.count(u"user/newuserdeposit"_s), 2);
        QCOMPARE(w.account().subscribers.last().userId, u"sold1@fiber.iq"_s);
        QCOMPARE(w.account().balance, before - cost);
        // The deposit password is kept in the session after the panel has accepted it.
        QCOMPARE(w.part->session().keptDepositPassword(), w.account().depositPassword);
    }

    void testUserFromTheCredit()
    {
        Window w;
        ElNewSubscriberPage* page = w.open(true);
        ElNewSubscriberForm* form = page->form();
        QTRY_COMPARE(form->testCredit(), std::optional<qint64>(5));
        // Another affiliate's credit is its own.
        form->setAffiliateIndex(12);
        // The credit has to be read again for each affiliate: 5 for the first, 0 for affiliate 12,
        // and 5 again after going back to 11.
        QTRY_COMPARE(form->testCredit(), std::optional<qint64>(0));
        form->setAffiliateIndex(11);
        QTRY_COMPARE(form->testCredit(), std::optional<qint64>(5));
        // No customer section in test mode, and only the plans that allow a test.
        QVERIFY(!page->findChild<QAbstractButton*>(u"lookUp"_s));
        QVERIFY(!page->findChild<QWidget*>(u"noTestPlan"_s)->isVisible());
        // Checks the plans offered, not the whole list, so a plan that allows no test would fail
        // here if the form let it through.
        for (const ElAccountType& t : form->offeredPlans(w.part->state().accountTypes))
            QVERIFY(t.canTest);
        type(page->phoneField(), u"07701234567"_s);
        type(page->usernameField(), u"trial7"_s);
        type(page->displayNameField(), u"Trial seven"_s);
        form->setPlan(form->offeredPlans(w.part->state().accountTypes).first());
        ToastLog toasts;
        page->mainButton()->click();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = w.shown<ConfirmDialog>()));
        // The question names the full username: what was typed plus the default domain.
        QVERIFY(confirm->message().contains(u"Username: trial7@fiber.iq"_s));
        confirm->confirmButton()->click();
        QTRY_VERIFY(w.navigator->currentPage() != page);
        // The marks U+2066 and U+2069 around the username keep it left to right, and the expected
        // text must contain them.
        QTRY_COMPARE(toasts.lastText(), u"Test user \u2066trial7@fiber.iq\u2069 created"_s);
        // The test user costs one credit of the chosen affiliate, so 5 becomes 4.
        QCOMPARE(w.account().testCredit.value(11), 4);
        QCOMPARE(w.account().subscribers.last().userId, u"trial7@fiber.iq"_s);
    }

    void cardRefill()
    {
        Window w;
        const ElSubscriber subscriber = w.part->state().subscribers.first();
        auto* sheet = new PrepaidRefillSheet(w.hooks(), subscriber);
        // Keeps the task of the open dialog, so the test can work the sheet and collect its answer
        // at the end.
        auto showing = showAppDialog(w.navigator, sheet, false);
        PrepaidRefill* refill = sheet->refill();
        // One button does both steps: it checks the card while the card is unchecked, and spends
        // it once the check has passed.
        const auto main = [&] { sheet->mainButton()->click(); };

        // Five characters are refused before any request.
        type(sheet->cardField(), u"12 345"_s);
        w.panelCalls.clear();
        main();
        // Compared at once, without waiting, because this refusal comes from the sheet itself and
        // not from the panel.
        QCOMPARE(refill->error(), u"Type the card number."_s);
        QVERIFY(w.panelCalls.isEmpty());

        type(sheet->cardField(), u"9999 0000 1111"_s);
        main();
        QTRY_COMPARE(refill->error(), u"The card was used already."_s);
        QVERIFY(!refill->checked());

        // A card whose information cannot be read can still be used.
        type(sheet->cardField(), u"4444 5555 6666"_s);
        main();
        QTRY_VERIFY(refill->checked());
        // Only the first line is shown. With readable information, as in the later case, the plan
        // and the status follow on lines of their own.
        QCOMPARE(refill->result(), u"The card can be used"_s);

        // Pasting replaces the number and undoes the check; a blank clipboard changes nothing.
        QGuiApplication::clipboard()->setText(u"   "_s);
        sheet->paste();
        QVERIFY(refill->checked());
        QGuiApplication::clipboard()->setText(u" 1111 2222 3333 "_s);
        sheet->paste();
        // The spaces around the pasted number are removed, and those between its groups stay.
        QCOMPARE(sheet->cardField()->text(), u"1111 2222 3333"_s);
        // The check belonged to the number before, so the next press of the button has to check
        // again and must not spend the new card.
        QVERIFY(!refill->checked());
        main();
        QTRY_VERIFY(refill->checked());
        QCOMPARE(refill->result(), u"The card can be used\nPlan: Plus\nStatus: Valid"_s);
        QCOMPARE(sheet->mainButton()->text(), u"Refill with the card"_s);
        w.shoot(u"el_card_checked"_s);

        // A copy of the expiry before the refill, for the comparison after it.
        const QDateTime before = w.account().subscribers.first().expiresAt;
        main();
        // Waits for the sheet to close. The task is moved into waitFor, so showing cannot be used
        // afterwards.
        const std::optional<QVariant> answer = QCoro::waitFor(std::move(showing));
        QVERIFY(answer && answer->toBool());
        QCOMPARE(w.account().subscribers.first().plan, u"Plus"_s);
        QVERIFY(w.account().subscribers.first().expiresAt > before);
        QVERIFY(w.panelCalls.contains(u"user/newrefillprepay"_s));
    }

    void cardRefillWithoutAnAnswer()
    {
        ScaledClock clock(40);
        // Wraps a value in the envelope of a successful answer, {"isSuccessful": true, "value":
        // ...}, as the replies below need it.
        const auto value = [](const JsonValue& v) {
            return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", v}});
        };
        FakeBackend panel;
        // These replies cover the sign-in and the loading after it: the token, the balance, the
        // plans, the subscribers and the active sessions. The lists are empty because this test
        // brings its own subscriber.
        panel.setDefault(u"api/reseller/token"_s,
            FakeReply::json(JsonObject{{"access_token", "t"}, {"token_type", "bearer"}, {"expires_in", 86399}}));
        panel.setDefault(u"api/reseller/affiliate/deposit/balance"_s, value(900'000));
        panel.setDefault(u"api/reseller/accounts/all"_s, value(JsonArray{}));
        panel.setDefault(u"api/reseller/user/all"_s, value(JsonObject{{"itemsList", JsonArray{}}, {"totalCount", 0}}));
        panel.setDefault(
            u"api/reseller/usersession/active"_s, value(JsonObject{{"itemsList", JsonArray{}}, {"totalCount", 0}}));
        panel.setDefault(u"api/reseller/prepaycard/validate"_s, value(true));
        panel.setDefault(u"api/reseller/prepaycard/cardinfo"_s, value(JsonObject{{"accountName", "Plus"}}));
        // EarthLink takes the card and never answers.
        panel.setDefault(u"api/reseller/user/newrefillprepay"_s, FakeReply::stall());
        auto host = std::make_shared<MemoryElHost>();
        EarthlinkSession session(host, EarthlinkClient::create({}, {panel.baseUrl() + u"api/reseller/"_s, nullptr}));
        session.ownerIdOf = [] { return u"1"_s; };
        QCOMPARE(QCoro::waitFor(session.signInWithPassword(u"elreseller"_s, u"pw"_s)), std::nullopt);
        // The sign-in can return while the session is still loading, so the test waits until it is
        // idle.
        QTRY_VERIFY(!session.state().busy);
        // Kept so that the last check can show that a refill without an answer does not make the
        // session forget it.
        session.keepDepositPassword(u"4321"_s);

        QWidget root;
        root.resize(430, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        auto* page = new QWidget;
        navigator->setHome(page);
        OverlayHost::install(&root);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        int forcedSyncs = 0;
        ElSalesHooks hooks;
        hooks.session = [&session] { return &session; };
        // Counts only the forced calls, so an ordinary sync does not change the number the test
        // expects.
        hooks.debtsSync = [&forcedSyncs](bool force) -> QCoro::Task<bool> {
            forcedSyncs += force ? 1 : 0;
            co_return true;
        };
        ElSubscriber subscriber;
        subscriber.userIndex = 7;
        subscriber.userId = u"ali"_s;
        // Shared by the test and the coroutine, so it stays valid for whichever ends last. The
        // outer optional is empty until the sheet has returned.
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes everything as parameters. Parameters live in the
        // coroutine's frame, while captures live in the lambda object, a temporary that is gone
        // when the coroutine resumes after its first wait.
        detach([](QWidget* ctx, ElSalesHooks h, ElSubscriber s,
                   std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await showPrepaidRefillSheet(ctx, std::move(h), std::move(s));
        }(page, hooks, subscriber, result));
        PrepaidRefillSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = root.findChild<PrepaidRefillSheet*>()));
        type(sheet->cardField(), u"1111 2222 3333"_s);
        sheet->mainButton()->click();
        QTRY_VERIFY(sheet->refill()->checked());
        // While the card is used, the back action does not close the sheet.
        sheet->mainButton()->click();
        QTRY_VERIFY(sheet->refill()->busy());
        // Sent while the refill is under way; the sheet has to stay, since its result is still
        // open.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(root.findChild<PrepaidRefillSheet*>());

        ElNoAnswerNotice* notice = nullptr;
        // Waits up to 60 seconds, because the notice can only come after the client has given up
        // on the stalled request.
        QTRY_VERIFY_WITH_TIMEOUT((notice = root.findChild<ElNoAnswerNotice*>()), 60000);
        QVERIFY(notice->bodyText().contains(u"been charged"_s));
        // The debts are synced by force while the notice is still open, since the card may have
        // been used even though no answer came.
        QTRY_COMPARE(forcedSyncs, 1);
        // The caller gets no result until the notice is dismissed, and then gets false, as success
        // was never confirmed.
        QVERIFY(!result->has_value());
        notice->okButton()->click();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, false);
        // The refill is sent once and not repeated, because a second request could charge again.
        QCOMPARE(panel.count(u"api/reseller/user/newrefillprepay"_s), 1);
        // Not a password error: the kept password stays.
        QCOMPARE(session.keptDepositPassword(), u"4321"_s);
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR not set");
        // Four rounds, each language in light and dark; the suffix, such as "_ar_light", keeps the
        // pictures of one round from replacing those of another.
        for (const QString& lang : {u"ar"_s, u"en"_s})
            for (const bool light : {true, false}) {
                applyScreenLook(lang, light);
                const QString suffix = u"_"_s + lang + (light ? u"_light"_s : u"_dark"_s);
                {
                    // Each group of pictures has a block of its own, so its Window, server data
                    // and open sheets are gone before the next one starts.
                    Window w;
                    ElNewSubscriberPage* page = w.open(false);
                    type(page->phoneField(), u"07701112233"_s);
                    page->findChild<QAbstractButton*>(u"lookUp"_s)->click();
                    QTRY_VERIFY(page->form()->customerId());
                    type(page->usernameField(), u"hassan"_s);
                    page->form()->setPlan(w.part->state().accountTypes.at(5));
                    w.shoot(u"el_new_subscriber_found"_s + suffix);
                    type(page->phoneField(), u"07712345678"_s);
                    page->findChild<QAbstractButton*>(u"lookUp"_s)->click();
                    // An empty list and no list differ: the list is there once the look-up has
                    // answered, and empty when the phone belongs to nobody. The first condition
                    // keeps the second from reading an optional without a value.
                    QTRY_VERIFY(page->form()->customers() && page->form()->customers()->isEmpty());
                    type(page->customerNameField(), u"Ali"_s);
                    page->mainButton()->click();
                    QTRY_VERIFY(!page->form()->error().isEmpty());
                    w.shoot(u"el_new_subscriber_error"_s + suffix);
                }
                {
                    Window w;
                    ElNewSubscriberPage* page = w.open(true);
                    QTRY_VERIFY(page->form()->testCredit());
                    w.shoot(u"el_new_test_user"_s + suffix);
                    page->planField()->click();
                    QTRY_VERIFY(w.root.findChild<PlanFilterList*>());
                    w.shoot(u"el_plan_picker_test"_s + suffix);
                }
                {
                    Window w;
                    auto* sheet = new PrepaidRefillSheet(w.hooks(), w.part->state().subscribers.first());
                    // The task is not awaited, as only the open sheet is wanted; the sheet goes
                    // when the Window closes at the end of the block.
                    auto showing = showAppDialog(w.navigator, sheet, false);
                    type(sheet->cardField(), u"1111 2222 3333"_s);
                    sheet->mainButton()->click();
                    QTRY_VERIFY(sheet->refill()->checked());
                    w.shoot(u"el_card_refill"_s + suffix);
                }
            }
        // Puts the look back for whatever runs next. If a check above returns early this line is
        // not reached, and init() does the same before the next test.
        applyScreenLook(u"en"_s, true);
    }
};

// These tests show widgets, so they need the QApplication that this macro creates, unlike the
// tests started with the GUI-less one.
QTEST_MAIN(TestElSaleScreens)
#include "tst_el_sale_screens.moc"
