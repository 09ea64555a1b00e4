// The payment confirmation that the subscriber screens open with the debt the backend proposes
// after an activation or a new subscriber, over a controller and a backend on 127.0.0.1.

#include "../controller/controller_fixture.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/debts_registration.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/toast_center.h"
#include "app/session/app_state_provider.h"
#include "app/shell/area_registration.h"
#include "app/shell/own_shell.h"
#include "app/shell/shell_routes.h"
#include "app/subscribers/ui/add_pppoe_user_screen.h"
#include "app/subscribers/ui/dashboard_actions.h"
#include "app/subscribers/ui/payment_hand_over.h"
#include "app/subscribers/ui/subscriber_edit_screen.h"
#include "app/subscribers/ui/subscriber_page.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "app/subscribers/ui/subscribers_registration.h"
#include "tests/support/navigator_root.h"
#include "tests/support/toast_log.h"

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

// Each path is the key under which a test scripts the backend's reply and later looks up what it
// received. The request count for kMark tells an answered question from a dismissed one.
const QString kMark = u"orvex-api/reseller/mark_payment.php"_s;
const QString kAction = u"orvex-api/reseller/user_action.php"_s;
const QString kDetails = u"orvex-api/reseller/user.php"_s;

// The language matches the one that init() sets and text() looks up, so the toasts compared below
// are English.
SessionUser manager()
{
    SessionUser u;
    u.id = u"1"_s;
    u.username = u"boss"_s;
    u.role = u"admin"_s;
    u.lang = u"en"_s;
    return u;
}

// The reply that makes the screens ask about a payment: the draft sits under payment_modal_data.
// The month is fixed at 2026-12, which the list test expects back in the mark request, and the
// price is text, not a number.
JsonValue proposal(const QString& username, const QString& routerId)
{
    JsonObject draft;
    draft["username"] = jsonString(username);
    draft["month_key"] = "2026-12";
    draft["router_id"] = jsonString(routerId);
    draft["price"] = "25";
    JsonObject data;
    data["payment_modal_data"] = draft;
    return data;
}

// A signed-in manager on router 7, the pages of the subscribers and debts areas in the scope, a
// window with the root navigator and an overlay.
struct Session
{
    // Members are destroyed in reverse order, so the fixture must stay first: the scope keeps a
    // pointer to the controller that the fixture started, and the widgets use both.
    ControllerFixture f;
    AppController* c = nullptr;
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;

    Session()
    {
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMark, FakeReply::success(js("{}")));
        // Exactly one subscriber, so a test can wait for a list of size 1 and then take the first
        // entry without searching.
        JsonObject view;
        view["view"] = "users";
        view["total"] = 1;
        view["users"] = js("[{'id':'*1','username':'ali','subscriber_name':'Ali','profile':'Plus'}]");
        f.backend.setDefault(u"orvex-api/reseller/users.php"_s, FakeReply::success(view));
        // The default replies are set before start(), so a request sent during the start already
        // finds its answer.
        c = &f.start(u"tok"_s, u"7"_s, manager());
        scope.overrideWithValue(localStoreProvider, f.store);
        // An aliasing shared_ptr with an empty owner: get() returns c, but nothing is counted and
        // nothing is deleted when the last copy goes. The provider only borrows the controller,
        // which has to outlive the scope.
        scope.overrideWithValue(appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), c));
        registerOwnFrame(scope.read(areaRegistryProvider));
        registerSubscribers(scope.read(areaRegistryProvider));
        registerDebts(scope.read(areaRegistryProvider));
        navigator = fillRootWithNavigator(root);
    }
    ~Session()
    {
        // The global pointer is cleared before the navigator it names is deleted. Both happen in
        // the destructor's body, while the root widget, the scope and the fixture still exist. The
        // toast center is shared by all tests, so its toast is hidden lest it reach the next one.
        setRootNavigator(nullptr);
        delete navigator;
        ToastCenter::instance().hide();
    }

    // Looks through the modal layer for a route that holds a PaymentConfirmation and skips routes
    // already closing, so a question that was just answered does not count as open. Returns null
    // when there is none, which lets the tests poll it.
    PaymentConfirmation* confirmation() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* dialog = qobject_cast<PaymentConfirmation*>(route->content()))
                    return dialog;
        return nullptr;
    }
};

QString text(const char* key)
{
    return appText(u"en"_s, key);
}

} // namespace

class TestPaymentHandOver : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, because the language is global state that
    // an earlier test could have changed.
    void init() { LanguageScope::current().setCode(u"en"_s); }

    // A renewal on the list's subscriber page closes the sheet with the backend's proposed month;
    // the list asks about it and shows the answer's toast, or the action's own message when the
    // question is dismissed.
    void aListActionAsksAboutTheProposedMonth_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastType>("kind");
        QTest::addColumn<QString>("isPaid"); // "": nothing sent
        QTest::newRow("paid") << u"paid"_s << text("payment_marked_paid_toast") << ToastType::success << u"true"_s;
        QTest::newRow("not paid") << u"unpaid"_s << text("payment_marked_unpaid_toast") << ToastType::info
                                  << u"false"_s;
        // The expected toast is the message that the test passes to runAction(). The null isPaid
        // turns the later check into "no request at all".
        QTest::newRow("dismissed") << u"dismiss"_s << u"Renewed ali"_s << ToastType::success << QString();
    }
    void aListActionAsksAboutTheProposedMonth()
    {
        QFETCH(QString, answer);
        QFETCH(QString, toast);
        QFETCH(ToastType, kind);
        QFETCH(QString, isPaid);
        Session s;
        s.f.backend.setDefault(kAction, FakeReply::success(proposal(u"ali"_s, u"7"_s)));
        auto* list = new SubscribersListScreen(*s.c, u"users"_s);
        s.navigator->setHome(list);
        s.root.show();
        QVERIFY(QTest::qWaitFor([&] { return list->displayedSubscribers().size() == 1; }));

        // Detached rather than awaited, because the test itself still has to act on the page that
        // this call opens.
        detach(list->openSubscriberPage(list->displayedSubscribers().first()));
        SubscriberPage* page = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (page = s.root.findChild<SubscriberPage*>()) != nullptr; }));
        detach(page->runAction(u"activate"_s, u"Renewed ali"_s, u"Plus"_s));
        QVERIFY(QTest::qWaitFor([&] { return s.confirmation() != nullptr; }));
        PaymentConfirmation* dialog = s.confirmation();
        // The log is created before the answer is given, so the toast that follows cannot be
        // missed.
        ToastLog toasts;
        if (answer == u"paid")
            dialog->paidButton()->click();
        else if (answer == u"unpaid")
            dialog->unpaidButton()->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);

        // The wait looks for the text alone and the kind is checked afterwards, so a right text
        // with a wrong kind fails at once instead of running into the timeout.
        QVERIFY(QTest::qWaitFor([&] { return toasts.has(toast); }));
        QVERIFY(toasts.has(toast, kind));
        // Read only after the toast, when the answer has been dealt with: one request for either
        // button, zero for Escape.
        QCOMPARE(s.f.backend.count(kMark), isPaid.isEmpty() ? 0 : 1);
        if (!isPaid.isEmpty()) {
            // Router, name and month must come back just as the proposal gave them; is_paid alone
            // depends on the button.
            const RecordedRequest sent = s.f.backend.requestsTo(kMark).first();
            QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
            QCOMPARE(sent.field(u"username"_s), u"ali"_s);
            QCOMPARE(sent.field(u"month_key"_s), u"2026-12"_s);
            QCOMPARE(sent.field(u"is_paid"_s), isPaid);
        }
    }

    // "Edit data" on the list's subscriber page: the sheet steps aside for the form and, when the
    // form activates the expired subscriber, closes with the proposed month, which the list asks about.
    void theEditFormFromThePageHandsItsPaymentToTheList()
    {
        Session s;
        // The subscriber starts on the profile 'expired', so choosing 'Plus' in the form later
        // turns the save into an activation.
        s.f.backend.setDefault(kDetails,
            FakeReply::success(js("{'user':{'id':'*1','username':'ali','password':'p','profile':'expired',"
                                  "'expiration_date':'2026-11-01 00:00:00'},'profiles':['Plus','expired']}")));
        s.f.backend.setDefault(kAction, FakeReply::success(proposal(u"ali"_s, u"7"_s)));
        auto* list = new SubscribersListScreen(*s.c, u"users"_s);
        s.navigator->setHome(list);
        s.root.show();
        QVERIFY(QTest::qWaitFor([&] { return list->displayedSubscribers().size() == 1; }));
        // The list has loaded by now, so a higher count at the end can only come from a later
        // load.
        const int listLoads = s.f.backend.count(u"orvex-api/reseller/users.php"_s);

        detach(list->openSubscriberPage(list->displayedSubscribers().first()));
        // A QPointer becomes null if the page is deleted, which is what the check behind the open
        // form relies on.
        QPointer<SubscriberPage> page;
        QVERIFY(QTest::qWaitFor([&] { return (page = s.root.findChild<SubscriberPage*>()) != nullptr; }));
        QWidget* edit = nullptr;
        // The rows share one object name, so the translated label picks the right one. Without a
        // match edit stays null and the next check stops the test before the click.
        for (QWidget* row : page->findChildren<QWidget*>(u"actionRow"_s))
            if (row->property("label").toString() == text("edit_data"))
                edit = row;
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        SubscriberEditScreen* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = s.root.findChild<SubscriberEditScreen*>()) != nullptr; }));
        // The profile may be selected only once the subscriber's details are in the form.
        QVERIFY(QTest::qWaitFor([&] { return !form->isLoading(); }));
        // The sheet's entry may remain in the modal layer while the form is open, but it must not
        // be visible.
        for (OverlayEntry* entry : OverlayHost::of(&s.root)->entries(OverlayLayer::modal))
            QVERIFY2(!entry->isVisible(), "a sheet covers the edit form");
        QVERIFY(page); // behind the form, to hand on its result

        form->selectProfile(u"Plus"_s);
        // Saving stops at a confirmation dialog that the test has to answer, so awaiting it here
        // would never get that far.
        detach(form->save());
        ConfirmDialog* ask = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ask = s.root.findChild<ConfirmDialog*>()) != nullptr; }));
        ask->confirmButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return s.confirmation() != nullptr; }));
        // Only the home page is left, so the form has closed by the time the question appears; the
        // question is an overlay entry and adds no page.
        QCOMPARE(s.navigator->depth(), 1);
        ToastLog toasts;
        s.confirmation()->paidButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return toasts.has(text("payment_marked_paid_toast")); }));
        QCOMPARE(s.f.backend.requestsTo(kMark).first().field(u"username"_s), u"ali"_s);
        // Waited for separately, since the toast does not show that the list's new request has
        // already reached the backend.
        QVERIFY(QTest::qWaitFor(
            [&] { return s.f.backend.count(u"orvex-api/reseller/users.php"_s) > listLoads; })); // reloaded
    }

    // The shell's add flow: the new subscriber's first month is asked about once the form closes.
    void aNewSubscriberIsAskedAboutHisFirstMonth()
    {
        Session s;
        s.f.backend.setDefault(
            u"orvex-api/reseller/profiles.php"_s, FakeReply::success(js("{'profiles':['Basic','Plus']}")));
        // The proposal names the same subscriber that the form is filled with below, as the mark
        // request is checked for that name.
        s.f.backend.setDefault(u"orvex-api/reseller/add_user.php"_s, FakeReply::success(proposal(u"new1"_s, u"7"_s)));
        // The shell is built through the page table by its route, which works because Session
        // registered the areas first. The cast gives null if the route yields another widget.
        auto* shell
            = qobject_cast<OwnShell*>(s.scope.read(pageTableProvider).build(shell_routes::ownSystemShell, s.scope));
        s.navigator->setHome(shell);
        s.root.show();
        detach(openAddSubscriber(shell, *s.c));
        UserTypeSheet* types = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (types = s.root.findChild<UserTypeSheet*>()) != nullptr; }));
        // Closes the sheet with 'monthly' as its result, standing in for a tap on that type; the
        // add form opens in response.
        closeRoute(types, QVariant(u"monthly"_s));
        AddPppoeUserScreen* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = s.root.findChild<AddPppoeUserScreen*>()) != nullptr; }));
        // Submitting waits until the profiles have arrived; the test fills in only the name and
        // the password and leaves the profile as the form has it.
        QVERIFY(QTest::qWaitFor([&] { return !form->profilesLoading(); }));
        form->usernameField()->setText(u"new1"_s);
        form->passwordField()->setText(u"pw"_s);
        detach(form->submit());

        QVERIFY(QTest::qWaitFor([&] { return s.confirmation() != nullptr; }));
        // As after an edit, the form must be gone and the home page alone remain when the question
        // opens.
        QCOMPARE(s.navigator->depth(), 1);
        ToastLog toasts;
        s.confirmation()->paidButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return toasts.has(text("payment_marked_paid_toast")); }));
        QCOMPARE(s.f.backend.count(kMark), 1);
        const RecordedRequest sent = s.f.backend.requestsTo(kMark).first();
        QCOMPARE(sent.field(u"username"_s), u"new1"_s);
        QCOMPARE(sent.field(u"is_paid"_s), u"true"_s);
    }
};

// This main creates an application object that can show widgets, which the windows and dialogs
// here need.
QTEST_MAIN(TestPaymentHandOver)
#include "tst_payment_hand_over.moc"
