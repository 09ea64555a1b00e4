// The EarthLink subscriber actions sheet over the sample backend's EarthLink panel on 127.0.0.1:
// the entries a manager and a collector see from the page, each change confirmed, sent and
// reported once (and nothing sent when cancelled or unchanged), the plan picker, the passwords
// sheet and a refill from the balance through the charge sheet.
// ORVEX_SHOTS_DIR=<folder> saves the sheet (manager, collector), the plan picker, the text dialog
// and the passwords in Arabic and English, light and dark.

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_actions_sheet.h"
#include "app/earthlink/ui/el_after_sale_dialog.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_passwords_card.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/panel_rows.h"
#include "app/net/session_user.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the subscriber actions sheet end to end and checks what the user is told against what the
// panel holds. Apart from the test that shows the passwords card alone, tests work on a Window,
// which signs a session in to an in-process sample server and hosts a page under a navigator. They
// open the sheet for one listed subscriber, pick an entry by its visible text and answer the
// dialogs that follow. Everything advances through the event loop, so a dialog is awaited before
// it is touched. Language, direction and theme are shared by the whole process and set again
// before each test.
void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    // The EarthLink texts take their language through a call of their own, so both settings must
    // change together or the labels would mix languages.
    setEarthlinkUiLanguage(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

// Completes at once with false and opens nothing. The manager's list expects the prepaid card
// entry, but no test chooses it.
class FakeCardRefill final : public ElCardRefill
{
public:
    QCoro::Task<bool> refill(QWidget*, ElSalesHooks, ElSubscriber) override { co_return false; }
};

// Member order matters, because members are destroyed in reverse: the widgets under root go first,
// then the session, then the server it talks to. navigator and page are plain pointers to widgets
// inside root's tree and are not deleted here.
struct Window
{
    ScaledClock clock{10};
    ProviderScope scope;
    sample::SampleBackend server{sample::SampleBackend::Options{}};
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    std::unique_ptr<EarthlinkSession> session;
    // Unset stands for the manager: the user hook then returns null, and the tests expect the full
    // list of entries. A test sets a collector here before it opens the sheet.
    std::optional<SessionUser> user;
    // Counts only the debts syncs asked for with force set; an unforced call leaves it as it is.
    int forcedSyncs = 0;
    QWidget root;
    AppNavigator* navigator = nullptr;
    QWidget* page = nullptr;

    // Setup failures end the process through qFatal, since a QVERIFY here would merely return from
    // the constructor and let the test run on with a half-built window.
    Window()
    {
        scope.read(serviceRegistryProvider).provide<ElCardRefill>(std::make_shared<FakeCardRefill>());
        if (server.start() == 0)
            qFatal("sample backend did not start");
        // The API path is joined straight to the server's URL, so the server has to be started
        // before the client is created.
        session = std::make_unique<EarthlinkSession>(
            host, EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr}));
        session->ownerIdOf = [] { return u"1"_s; };
        // A result that tests true is a failed sign-in, so the condition is not inverted.
        if (QCoro::waitFor(session->signInWithPassword(u"elreseller"_s, u"el123"_s)))
            qFatal("no EarthLink sign-in");
        // Signing in is not enough: listed() and the plan picker read lists that arrive
        // afterwards. The wait ends when there are plans and the session is no longer busy, or
        // gives up after 20 seconds.
        if (!QTest::qWaitFor([&] { return !session->state().accountTypes.isEmpty() && !session->state().busy; }, 20000))
            qFatal("no lists");
        root.resize(430, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        page = new QWidget;
        navigator->setHome(page);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // shown() goes by isVisible(), so no lookup could succeed before the window is really on
        // screen.
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
    }
    // Runs before root deletes the navigator, so the shared root navigator is never left pointing
    // at a deleted widget.
    ~Window() { setRootNavigator(nullptr); }

    sample::ElSampleAccount& account() { return *sample::earthlinkSampleAccount(server.world(), u"elreseller"_s); }
    // Hands out the server's live record, not a copy. Writing to it changes what the panel answers
    // next, and a test that needs the old values must copy them before it acts.
    sample::ElSampleSubscriber& sampled(const QString& id)
    {
        for (sample::ElSampleSubscriber& s : account().subscribers)
            if (s.userId == id)
                return s;
        qFatal("no such subscriber");
    }
    // Returns a copy of what the session has loaded, which is the app's view of the subscriber. An
    // edit made through sampled() does not alter it by itself.
    ElSubscriber listed(const QString& id) const
    {
        for (const ElSubscriber& s : session->state().subscribers)
            if (s.userId == id)
                return s;
        qFatal("not listed");
    }
    // Asks the panel anew on each call, so edits made through sampled() beforehand are in the
    // answer. The request goes by the numeric userIndex of the listed entry, not by the user name.
    JsonObject detail(const QString& id)
    {
        return QCoro::waitFor(session->client()->getJson(u"user/"_s + QString::number(listed(id).userIndex)))
            .as_object();
    }

    // Builds the callbacks the sheet works through. Several capture this, so the Window must
    // outlive any action started with them; session and user are looked up at each call, so a
    // later change of w.user is seen.
    ElSalesHooks hooks()
    {
        ElSalesHooks h;
        h.session = [this] { return session.get(); };
        // Backend calls carry the manager's token even when w.user is a collector. Only the user
        // hook tells the sheet about the collector's role and permissions.
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        const QString base = server.baseUrl();
        h.backend = [base, token] { return BackendClient::configure(base, [token] { return token; }); };
        h.user = [this]() -> const SessionUser* { return user ? &*user : nullptr; };
        h.routerId = [] { return makeEarthlinkRouterId(u"1"_s, u"elreseller"_s); };
        // Reports success without contacting the server, which leaves the tests with just the
        // number of forced calls to check.
        h.debtsSync = [this](bool force) -> QCoro::Task<bool> {
            forcedSyncs += force ? 1 : 0;
            co_return true;
        };
        h.refreshDebts = []() -> QCoro::Task<> { co_return; };
        return h;
    }

    // Finds the first visible widget of type W under root, or null. A sheet that is closing can
    // still be in the tree and visible, so it is skipped; otherwise a test could click a sheet on
    // its way out. A widget without a modal route counts by visibility alone.
    template <typename W> W* shown() const
    {
        for (W* w : root.findChildren<W*>())
            if (w->isVisible() && !(ModalRoute::of(w) && ModalRoute::of(w)->isClosing()))
                return w;
        return nullptr;
    }

    // Opens the sheet; `done` turns true when the chosen action has finished.
    std::shared_ptr<bool> open(const QString& id, ElActionsOptions options)
    {
        // The flag is shared because the coroutine may still be running when the caller drops its
        // copy.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and takes everything as parameters: those are moved or
        // copied into the coroutine's frame, whereas captures would die with the temporary lambda
        // at the first suspension.
        detach([](QWidget* ctx, ElSalesHooks h, ElSubscriber s, ElActionsOptions o,
                   std::shared_ptr<bool> out) -> QCoro::Task<> {
            auto running = openElSubscriberActions(ctx, std::move(h), std::move(s), std::move(o));
            co_await running;
            *out = true;
        }(page, hooks(), listed(id), std::move(options), done));
        // Returns as soon as the sheet is visible, with the action still pending, so the caller
        // can choose an entry straight away and wait on the flag later.
        if (!QTest::qWaitFor([&] { return shown<ElSubscriberActionsSheet>() != nullptr; }))
            qFatal("sheet did not open");
        return done;
    }
    // Lists the entries in the sheet's own order, so comparisons check order as well as presence.
    // Direction isolates are stripped to let plain literals match. A sheet must be open, since the
    // lookup is not tested for null.
    QStringList labels() const
    {
        QStringList out;
        for (QAbstractButton* b : shown<ElSubscriberActionsSheet>()->entryButtons())
            out << withoutIsolates(b->text());
        return out;
    }
    void choose(const QString& label)
    {
        for (QAbstractButton* b : shown<ElSubscriberActionsSheet>()->entryButtons())
            if (withoutIsolates(b->text()) == label) {
                // Leaves right after the click, because the click may close the sheet whose
                // buttons are being walked.
                b->click();
                return;
            }
        qFatal("no such entry");
    }
    void confirm(bool yes = true)
    {
        // The confirmation opens some turns of the event loop after the entry is chosen or the
        // text is saved, hence the wait before looking it up.
        if (!QTest::qWaitFor([&] { return shown<ElConfirmSheet>() != nullptr; }))
            qFatal("no confirmation");
        ElConfirmSheet* d = shown<ElConfirmSheet>();
        (yes ? d->confirmButton() : d->cancelButton())->click();
    }
    void answer(const QString& text)
    {
        if (!QTest::qWaitFor([&] { return shown<ElAskTextDialog>() != nullptr; }))
            qFatal("no question");
        ElAskTextDialog* d = shown<ElAskTextDialog>();
        // Replaces the whole content of the field, so nothing the dialog may have filled in
        // beforehand is mixed into the answer.
        d->field()->setText(text);
        d->saveButton()->click();
    }
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Keeps the event loop running for a moment so that the grab shows the opened sheet
        // painted. The name en_light_manager, for example, is saved as
        // el_actions_en_light_manager.png.
        QTest::qWait(450);
        root.grab().save(folder + u"/el_actions_"_s + name + u".png"_s);
    }
};

} // namespace

class TestElActionsSheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row too, so a picture row that switched to Arabic or
    // dark cannot affect the tests that compare English texts.
    void init() { applyLook(u"en"_s, true); }

    // The same subscriber is opened twice: with no user set, eleven entries are expected; for a
    // collector allowed only toggle_subscriber, just the manual suspension is left.
    void entriesOfTheManagerAndTheCollector()
    {
        Window w;
        ElActionsOptions fromPage;
        fromPage.detail = w.detail(u"el1002"_s);
        fromPage.currentMac = u"AA:BB:CC:00:03:EA"_s;
        // An empty callable is enough here, as the page entry is only listed and never chosen.
        fromPage.openPage = [] {};
        w.open(u"el1002"_s, fromPage);
        QCOMPARE(w.labels(),
            (QStringList{u"Refill"_s, u"Refill with a prepaid card"_s, u"Extend 24 h"_s, u"Passwords"_s,
                u"Change plan"_s, u"Change router password"_s, u"Change account password"_s, u"Edit display name"_s,
                u"Lock to the current device"_s, u"Suspend manually"_s, u"Subscriber page"_s}));
        closeRoute(w.shown<ElSubscriberActionsSheet>());
        // The first sheet has to be gone before the second is opened, or shown() could hand back
        // the manager's sheet and labels() would read the wrong list.
        QTRY_VERIFY(w.shown<ElSubscriberActionsSheet>() == nullptr);

        SessionUser collector;
        collector.id = u"4"_s;
        collector.role = u"collector"_s;
        collector.permissions.insert(u"toggle_subscriber"_s, true);
        w.user = collector;
        // The lock is set before the detail is fetched again, so the collector's sheet receives a
        // locked subscriber and must still offer no lock entry.
        w.sampled(u"el1002"_s).deviceLock = u"11:22:33:44:55:66"_s;
        fromPage.detail = w.detail(u"el1002"_s);
        fromPage.openPage = {};
        w.open(u"el1002"_s, fromPage);
        QCOMPARE(w.labels(), QStringList{u"Suspend manually"_s});
    }

    void changesReachThePanelOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed"); // askText's answer; empty: none asked
        // Read only in rows with nothing typed. The password rows are confirmed whatever it says,
        // and a rename has no confirmation at all.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("toast"); // empty: nothing happens
        QTest::newRow("extend") << u"Extend 24 h"_s << QString() << true << u"Extended by 24 hours"_s;
        QTest::newRow("extend cancelled") << u"Extend 24 h"_s << QString() << false << QString();
        QTest::newRow("suspend") << u"Suspend manually"_s << QString() << true << u"Suspended"_s;
        QTest::newRow("lock") << u"Lock to the current device"_s << QString() << true << u"Locked to the device"_s;
        QTest::newRow("router password") << u"Change router password"_s << u"n3w-pass"_s << true
                                         << u"Password changed"_s;
        QTest::newRow("account password")
            << u"Change account password"_s << u"n3w-acct"_s << true << u"Password changed"_s;
        // The spaces on both sides are deliberate: the panel must end up with the trimmed name,
        // Ali Hassan.
        QTest::newRow("rename") << u"Edit display name"_s << u"  Ali Hassan  "_s << false << u"Name changed"_s;
        // Differs from the current name only by the trailing space, so after trimming nothing has
        // changed and neither a toast nor a sync may follow.
        QTest::newRow("rename to the same") << u"Edit display name"_s << u"Hussein Al-Saadi "_s << false << QString();
    }
    void changesReachThePanelOnce()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        QFETCH(QString, toast);
        Window w;
        ToastLog toasts;
        // A copy is needed, because sampled() refers to the record that the action is about to
        // change.
        const sample::ElSampleSubscriber before = w.sampled(u"el1002"_s);
        ElActionsOptions fromPage;
        fromPage.detail = w.detail(u"el1002"_s);
        fromPage.currentMac = u"AA:BB:CC:00:03:EA"_s;
        auto done = w.open(u"el1002"_s, fromPage);
        w.choose(entry);
        if (!typed.isEmpty())
            w.answer(typed);
        // Three paths: a password is typed and then confirmed, a rename is finished by its text
        // alone, and the remaining entries go straight to the confirmation, which the row accepts
        // or cancels.
        if (!typed.isEmpty() && entry.startsWith(u"Change"_s))
            w.confirm(true);
        else if (typed.isEmpty())
            w.confirm(confirmed);
        QTRY_VERIFY(*done);
        const sample::ElSampleSubscriber& after = w.sampled(u"el1002"_s);
        // Covers the cancelled extension and the unchanged name. Both must finish the action while
        // leaving expiry, name and sync count alone.
        if (toast.isEmpty()) {
            QVERIFY(toasts.entries().isEmpty());
            QCOMPARE(after.expiresAt, before.expiresAt);
            QCOMPARE(after.displayName, before.displayName);
            QCOMPARE(w.forcedSyncs, 0);
            return;
        }
        QCOMPARE(toasts.entries().size(), 1);
        QCOMPARE(toasts.entries().first().text, toast);
        QCOMPARE(toasts.entries().first().type, ToastType::success);
        // Waited for instead of compared at once, since the forced sync may come after the action
        // has finished.
        QTRY_COMPARE(w.forcedSyncs, 1);
        if (entry == u"Extend 24 h"_s)
            QCOMPARE(after.expiresAt, std::max(before.expiresAt, w.server.world().now()).addDays(1));
        else if (entry == u"Suspend manually"_s)
            QVERIFY(after.suspendedByHand);
        else if (entry.startsWith(u"Lock"_s))
            QCOMPARE(after.deviceLock, u"AA:BB:CC:00:03:EA"_s);
        else if (entry == u"Change router password"_s)
            QCOMPARE(after.routerPassword, typed);
        else if (entry == u"Change account password"_s)
            QCOMPARE(after.accountPassword, typed);
        else
            QCOMPARE(after.displayName, typed.trimmed());
    }

    // The two typed characters still get as far as the confirmation, and the refusal comes back as
    // a single error toast. The stored password must be untouched afterwards. The sheet is opened
    // with default options, without a detail or device address.
    void aRefusedChangeIsShownAsAnError()
    {
        Window w;
        ToastLog toasts;
        w.open(u"el1002"_s, {});
        w.choose(u"Change router password"_s);
        w.answer(u"ab"_s); // the panel wants four characters
        w.confirm(true);
        QTRY_COMPARE(toasts.entries().size(), 1);
        QCOMPARE(toasts.entries().first().type, ToastType::error);
        QCOMPARE(toasts.entries().first().text, u"The new password must have at least 4 characters."_s);
        QCOMPARE(w.sampled(u"el1002"_s).routerPassword, u"r-pass"_s);
    }

    void thePlanIsChosenFromTheOthers()
    {
        Window w;
        ToastLog toasts;
        auto done = w.open(u"el1001"_s, {});
        w.choose(u"Change plan"_s);
        QTRY_VERIFY(w.shown<ElPlanChoiceSheet>() != nullptr);
        ElPlanChoiceSheet* picker = w.shown<ElPlanChoiceSheet>();
        QStringList names;
        for (QAbstractButton* row : picker->planRows())
            names << row->accessibleName();
        // Every plan but the current one.
        QVERIFY(!names.contains(u"Fiber 25"_s));
        // Together with the missing Fiber 25 this shows that exactly one plan is left out; a
        // picker that dropped others as well would fail here.
        QCOMPARE(names.size(), w.session->state().accountTypes.size() - 1);
        QVERIFY(picker->otherPlansHeader());
        for (QAbstractButton* row : picker->planRows())
            if (row->accessibleName() == u"Fiber 100"_s)
                row->click();
        // Clicking a row changes nothing yet; the plan is sent only after this confirmation.
        w.confirm(true);
        QTRY_VERIFY(*done);
        QCOMPARE(w.sampled(u"el1001"_s).plan, u"Fiber 100"_s);
        QCOMPARE(toasts.lastText(), u"Plan changed to Fiber 100"_s);
    }

    void thePasswordsSheetShowsBoth()
    {
        Window w;
        // Set before the sheet is opened, so the value on display must have come from the panel
        // and not from a default.
        w.sampled(u"el1001"_s).routerPassword = u"r-1001"_s;
        w.open(u"el1001"_s, {});
        w.choose(u"Passwords"_s);
        QTRY_VERIFY(w.shown<ElPasswordsCard>() != nullptr);
        ElPasswordsCard* sheet = w.shown<ElPasswordsCard>();
        // The two passwords are waited for one by one, as neither is known to arrive first.
        QTRY_COMPARE(sheet->routerPasswordText(), u"r-1001"_s);
        QTRY_COMPARE(sheet->accountPasswordText(), u"a-pass"_s);
        // Both at once, as a reseller hands them on.
        ToastLog toasts;
        QTRY_VERIFY(sheet->copyBothButton()->isEnabled());
        sheet->copyBothButton()->click();
        // The text is the user name, a line break and the router password; the account password is
        // not part of it.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"el1001\nr-1001"_s);
        QCOMPARE(toasts.lastText(), u"username and password copied"_s);
    }

    // The copy of both waits for a router password: not while it loads, not for an empty or a
    // refused one; a refusal shows in its block only.
    void thePasswordsCardCopiesOnlyARouterPassword_data()
    {
        QTest::addColumn<QString>("router");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("copies");
        QTest::newRow("a password") << u"r-7"_s << false << u"r-7"_s << true;
        // An empty password is shown as a dash, yet the dash must not count as something to copy.
        QTest::newRow("empty") << QString() << false << u"—"_s << false;
        QTest::newRow("refused") << QString() << true << u"Not allowed."_s << false;
    }
    void thePasswordsCardCopiesOnlyARouterPassword()
    {
        QFETCH(QString, router);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(bool, copies);
        // The router password answers only when the test lets it (the timer is started anew).
        QTimer answer;
        answer.setSingleShot(true);
        // An hour is far longer than the test, so the router request stays suspended until the
        // timer is restarted below.
        answer.start(std::chrono::hours(1));
        // Captures by reference, which holds because the timer and the row's values are declared
        // before the card and outlive it.
        const auto routerRequest = [&]() -> QCoro::Task<QString> {
            co_await qCoro(answer).waitForTimeout();
            if (refused)
                throw EarthlinkError(u"Not allowed."_s);
            co_return router;
        };
        const auto accountRequest = []() -> QCoro::Task<QString> { co_return u"a-7"_s; };
        ElSubscriber s;
        s.userId = u"ali"_s;
        ElPasswordsCard card(s, routerRequest, accountRequest);
        card.show();
        // The account password appears while the router request is still held back, which shows
        // that the blocks load independently and that the copy button waits for the router one.
        QTRY_COMPARE(card.accountPasswordText(), u"a-7"_s);
        QVERIFY(card.routerPasswordText().isEmpty());
        QVERIFY(!card.copyBothButton()->isEnabled());
        // Restarting with zero makes the timer fire on the next turn of the event loop, which
        // resumes the waiting request with either a value or an error.
        answer.start(0);
        QTRY_COMPARE(card.routerPasswordText(), shown);
        QCOMPARE(card.copyBothButton()->isEnabled(), copies);
        QCOMPARE(card.accountPasswordText(), u"a-7"_s);
    }

    // A refill from the sheet costs the plan, lowers the balance once and goes on to the debts.
    void aRefillGoesThroughTheChargeSheet()
    {
        Window w;
        ToastLog toasts;
        // Taken before the sheet opens, so the later checks count only invoices made by this
        // refill.
        const qsizetype invoices = w.account().invoices.size();
        ElActionsOptions fromPage;
        fromPage.detail = w.detail(u"el1002"_s);
        auto done = w.open(u"el1002"_s, fromPage);
        w.choose(u"Refill"_s);
        QTRY_VERIFY(w.shown<DepositChargeSheet>() != nullptr);
        DepositChargeSheet* sheet = w.shown<DepositChargeSheet>();
        // The price is not there as soon as the sheet opens; it is compared and confirmed only
        // once it has settled.
        QTRY_VERIFY(sheet->costSettled());
        QCOMPARE(sheet->cost(), std::optional<double>(35000));
        sheet->passwordField()->setText(u"4321"_s);
        sheet->confirmButton()->click();
        QTRY_VERIFY(w.shown<ElSaleDebtDialog>() != nullptr);
        QCOMPARE(w.account().invoices.size(), invoices + 1);
        // 12,500,000 less 35,000 leaves 12,465,000. A second charge would leave 12,430,000 and
        // fail.
        QCOMPARE(w.account().balance, 12'500'000 - 35'000);
        // The debt dialog is left unanswered: the action has to finish without another click,
        // within 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(*done, 20000);
        QVERIFY(toasts.has(u"Done; it shows in the debts at the next sync."_s, ToastType::info));
        // Checked again at the end, because the debts step that follows the sale must not create a
        // second invoice.
        QCOMPARE(w.account().invoices.size(), invoices + 1);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("en light") << u"en"_s << true;
        QTest::newRow("en dark") << u"en"_s << false;
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("ar dark") << u"ar"_s << false;
    }
    void pictures()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only");
        // Comes before the Window so that its widgets are built in the row's language, direction
        // and theme, replacing what init() set.
        applyLook(lang, light);
        const QString tag = lang + (light ? u"_light"_s : u"_dark"_s);
        Window w;
        w.sampled(u"el1003"_s).deviceLock = u"11:22:33:44:55:66"_s;
        ElActionsOptions fromPage;
        fromPage.detail = w.detail(u"el1003"_s);
        fromPage.openPage = [] {};
        w.open(u"el1003"_s, fromPage);
        w.shoot(tag + u"_manager"_s);
        closeRoute(w.shown<ElSubscriberActionsSheet>());
        QTRY_VERIFY(w.shown<ElSubscriberActionsSheet>() == nullptr);
        SessionUser collector;
        collector.role = u"collector"_s;
        collector.permissions.insert(u"activate"_s, true);
        collector.permissions.insert(u"toggle_subscriber"_s, true);
        w.user = collector;
        w.open(u"el1003"_s, fromPage);
        w.shoot(tag + u"_collector"_s);
        // Entries are found by their visible text, so the label has to be picked in the language
        // of the row.
        w.choose(pickByLanguage(u"تغيير الباقة"_s, u"Change plan"_s));
        QTRY_VERIFY(w.shown<ElPlanChoiceSheet>() != nullptr);
        w.shown<ElPlanChoiceSheet>()->otherPlansHeader()->click();
        w.shoot(tag + u"_plan_picker"_s);
        closeRoute(w.shown<ElPlanChoiceSheet>());
        QTRY_VERIFY(w.shown<ElPlanChoiceSheet>() == nullptr);
        // Back to the manager for the remaining pictures, which use entries the collector is not
        // given permissions for here.
        w.user.reset();
        w.open(u"el1003"_s, fromPage);
        w.choose(pickByLanguage(u"تعديل الاسم"_s, u"Edit display name"_s));
        QTRY_VERIFY(w.shown<ElAskTextDialog>() != nullptr);
        w.shoot(tag + u"_ask_text"_s);
        closeRoute(w.shown<ElAskTextDialog>());
        // Each sheet or dialog must be gone before the next one opens, so that the lookups and the
        // picture concern only the new one.
        QTRY_VERIFY(w.shown<ElAskTextDialog>() == nullptr);
        w.open(u"el1003"_s, fromPage);
        w.choose(pickByLanguage(u"كلمات المرور"_s, u"Passwords"_s));
        QTRY_VERIFY(w.shown<ElPasswordsCard>() != nullptr);
        // Waits for a loaded value, so the picture does not catch the card while it is still
        // fetching.
        QTRY_COMPARE(w.shown<ElPasswordsCard>()->accountPasswordText(), u"a-pass"_s);
        w.shoot(tag + u"_passwords"_s);
        closeRoute(w.shown<ElPasswordsCard>());
        QTRY_VERIFY(w.shown<ElPasswordsCard>() == nullptr);
        w.open(u"el1003"_s, fromPage);
        w.choose(pickByLanguage(u"تمديد 24 ساعة"_s, u"Extend 24 h"_s));
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        w.shoot(tag + u"_confirm_extend"_s);
        // Cancels, so taking pictures never extends the subscriber.
        w.confirm(false);
    }
};

// Creates a QApplication, which the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestElActionsSheet)
#include "tst_el_actions_sheet.moc"
