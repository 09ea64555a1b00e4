// The SAS4 debts' screens against the sample backend and its sample panels on 127.0.0.1, over a
// controller signed in there: the texts (counts, money, typed numbers, dot colours) as a table;
// the page's first sync asking where its debts start, "Start from now" and the debts listed; the
// banner of the unpriced plan opening the debt prices, a price typed in Arabic digits saved and
// synced; the restore from a second page reached by signing in to it, its preview, two
// confirmations, the commit and the undo. With ORVEX_SHOTS_DIR set, pictures in the four looks.

#include "app/base/detach.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debts_options_sheet.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_money.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_debts_sync_host.h"
#include "app/sas4/ui/sas4_other_page_sign_in.h"
#include "app/sas4/ui/sas4_restore_page.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/shell/area_registration.h"
#include "tests/support/navigator_root.h"
#include "tests/support/sample_controller_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Given to both sides: withPassphrase() hands it to the sample backend and S4Window's constructor
// puts it in the app's deployment settings. The two must stay equal.
const QString kPass = u"sample-pass-81"_s;

// A function because the fixture member is initialised before the constructor's body runs, so its
// options must be complete by then.
sample::SampleBackend::Options withPassphrase()
{
    sample::SampleBackend::Options o;
    o.sas4Passphrase = kPass;
    return o;
}

// A signed-in-ready app over the sample backend: controller, provider scope, navigator and the two
// SAS4 parts the tests look into. The order of the members matters: scope holds a pointer to the
// controller that f owns, and members are destroyed in reverse, so f must stay declared before
// scope.
struct S4Window
{
    SampleControllerFixture f{u"manager"_s, withPassphrase()};
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;
    // This and debts are borrowed from the controller's registry; the window doesn't delete them.
    Sas4SessionPart* session = nullptr;
    Sas4DebtsPart* debts = nullptr;
    // Counts the requests to debts_sync.php from the moment the observer is set. Tests compare it
    // with an earlier reading, not with a fixed number.
    int syncPosts = 0;

    // The look's language, read before the controller starts with its own.
    explicit S4Window(const QString& language = languageCodeOf())
    {
        // Changes the passphrase in a copy of the current settings, so the other settings keep
        // their values.
        DeploymentSettings s = deploymentSettings();
        s.sas4PayloadPassphrase = kPass;
        overrideDeploymentSettingsForTests(s);
        // The language is set in three places: the app's scope, the SAS4 texts and the sample's
        // user record. They have to agree, or a picture could mix two languages.
        LanguageScope::current().setCode(language);
        setSas4Language(language);
        f.sample.world().userByUsername(u"manager"_s)->lang = language;
        f.sample.setObserver([this](const sample::SampleRequest& request) {
            if (request.path().endsWith(u"sas4/debts_sync.php"))
                ++syncPosts;
        });
        // The overrides come before the first read from the scope below, so that the areas find
        // the fixture's store and controller.
        scope.overrideWithValue(localStoreProvider, f.store);
        // Built on an empty shared_ptr, this one points to the controller without owning it. The
        // scope therefore never deletes it, and f stays its only owner here.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), f.controller.get()));
        registerAreas(scope.read(areaRegistryProvider));
        session = f.controller->registry().part<Sas4SessionPart>();
        debts = f.controller->registry().part<Sas4DebtsPart>();
        navigator = fillRootWithNavigator(root);
    }
    // The global root navigator is cleared before the object goes, so it never points to a deleted
    // one. This body runs before the members are destroyed, so root, scope and f still stand while
    // the navigator is deleted.
    ~S4Window()
    {
        setRootNavigator(nullptr);
        delete navigator;
    }
    // The call's empty result means success. The checks in here leave only this method when they
    // fail: the test is marked as failed, but its caller goes on to the next line.
    void signIn()
    {
        QCOMPARE(QCoro::waitFor(session->session().signIn(f.sample.baseUrl() + u"sas4"_s, u"s4manager"_s, u"s4pass"_s)),
            std::nullopt);
        // The answer to the sign-in is not enough for the tests; they start from a session that
        // has finished its first refresh and is idle.
        QVERIFY(QTest::qWaitFor(
            [&] { return session->state().lastRefresh.has_value() && !session->state().busy; }, 20'000));
    }
    // The home page is set before the window shows, so that the page is there when the window is
    // first exposed.
    void show(QWidget* home)
    {
        navigator->setHome(home);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
    // Finds the first open modal whose content is a T or holds one somewhere below it. Routes that
    // are closing are skipped, so a wait for nullptr ends when the dialog starts to close, not
    // after its animation.
    template <typename T> T* modal() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing()) {
                if (auto* content = qobject_cast<T*>(route->content()))
                    return content;
                if (auto* content = route->content()->findChild<T*>())
                    return content;
            }
        return nullptr;
    }
    // Answers the dialog that is up.
    void confirm()
    {
        // The dialog may open only after a request has been answered, so it is waited for instead
        // of expected at once.
        QVERIFY(QTest::qWaitFor([&] { return modal<ConfirmDialog>() != nullptr; }, 5000));
        modal<ConfirmDialog>()->confirmButton()->click();
        // Waiting for the dialog to go keeps two calls in a row from answering the same one, as
        // the restore's two confirmations need.
        QVERIFY(QTest::qWaitFor([&] { return modal<ConfirmDialog>() == nullptr; }, 5000));
    }
    // Gives nullptr while a page of another type is on top, so a wait on it means that the page
    // has arrived.
    template <typename T> T* top() const { return qobject_cast<T*>(navigator->currentPage()); }
    qsizetype s4Debtors() const { return debtsOf(f.controller->registry()).state().debts.size(); }
};

} // namespace

// Only texts() works without a window. The other tests build a new S4Window for each look, so no
// debts, links or prices carry over from one look to the next.
class TestS4DebtsScreens : public QObject
{
    Q_OBJECT

private slots:
    // The texts are made here, while the table is filled; texts() only compares the two columns.
    // The functions take their language as an argument or in their name, so no look has to be
    // applied.
    void texts_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 1") << subscribersCountEn(1) << u"1 subscriber"_s;
        QTest::newRow("en 0") << subscribersCountEn(0) << u"0 subscribers"_s;
        QTest::newRow("ar 1") << subscribersCountAr(1) << u"مشترك واحد"_s;
        // The two rows for 2 differ by grammatical case, so swapping the two functions in a
        // sentence gives a wrong word ending.
        QTest::newRow("ar 2 after a preposition") << subscribersCountAr(2) << u"مشتركَين"_s;
        QTest::newRow("ar 2 nominative") << subscribersCountArNominative(2) << u"مشتركان"_s;
        QTest::newRow("ar 3") << subscribersCountAr(3) << u"3 مشتركين"_s;
        QTest::newRow("ar 10") << subscribersCountAr(10) << u"10 مشتركين"_s;
        QTest::newRow("ar 11") << subscribersCountAr(11) << u"11 مشتركاً"_s;
        // The form goes by the last two digits: 102 ends in 02 and takes the same form as 11,
        // while 103 and 110 end in 03 and 10 and take the plural of 3 to 10.
        QTest::newRow("ar 102") << subscribersCountAr(102) << u"102 مشتركاً"_s;
        QTest::newRow("ar 103") << subscribersCountAr(103) << u"103 مشتركين"_s;
        QTest::newRow("ar 110") << subscribersCountAr(110) << u"110 مشتركين"_s;
        QTest::newRow("money en") << formatSas4Money(1250000, u"en"_s) << u"1,250,000 IQD"_s;
        // The currency is compared without its blanks and in any case. The next row shows that
        // another currency keeps its own code, also without the blanks.
        QTest::newRow("money ar, iqd any case") << formatSas4Money(25000, u"ar"_s, u" iQd "_s) << u"25,000 د.ع"_s;
        QTest::newRow("money other currency") << formatSas4Money(900, u"ar"_s, u" USD "_s) << u"900 USD"_s;
        // Writes a refused price as none, so that it can't be mistaken for a price of 0.
        const auto number = [](const QString& typed) {
            const std::optional<qint64> v = typedSas4Price(typed);
            return v ? QString::number(*v) : u"none"_s;
        };
        QTest::newRow("Arabic-Indic with separator") << number(u"٢٥٬٠٠٠"_s) << u"25000"_s;
        QTest::newRow("Persian digits, blanks") << number(u"۳۵ ۰۰۰"_s) << u"35000"_s;
        // 12.5 becomes 13, as halves round away from zero.
        QTest::newRow("Arabic decimal, half away") << number(u"١٢٫٥"_s) << u"13"_s;
        // 0.4 rounds to 0, and 0 doesn't count as a price, so the result is none.
        QTest::newRow("0.4 rounds to nothing") << number(u"0.4"_s) << u"none"_s;
        QTest::newRow("not a number") << number(u"12a"_s) << u"none"_s;
        QTest::newRow("commas") << number(u"1,500"_s) << u"1500"_s;
        // Both sides call planColor(), so this row proves only that the case of the name doesn't
        // matter. The next row pins an actual colour.
        QTest::newRow("dot colour by name in any case")
            << QString::number(planColor(u"Fiber 50"_s), 16) << QString::number(planColor(u"FIBER 50"_s), 16);
        QTest::newRow("dot colour of a name") << QString::number(planColor(u"a"_s), 16) << u"ff5c6bc0"_s;
        // Kept in a variable because formatRestoreDate() takes a pointer. The text is shorter than
        // a full date and has to come back whole.
        const JsonValue shortDate = jsonString(u"2026-1"_s);
        QTest::newRow("short date whole") << formatRestoreDate(&shortDate) << u"2026-1"_s;
        // Here -1 stands for no price. The digits of 25,000 IQD give 25000, while the lone 1 in
        // the next row gives none.
        QTest::newRow("restore price: digits only")
            << QString::number(restorePriceOf(u"25,000 IQD"_s).value_or(-1)) << u"25000"_s;
        QTest::newRow("restore price: 1 left out") << QString::number(restorePriceOf(u"1"_s).value_or(-1)) << u"-1"_s;
        // The values are the account, the number of subscribers, the total and the last sync. The
        // time of day is dropped from the last one.
        QTest::newRow("source line en") << restoreSourceLine({u"a@b"_s, 3, 60000, u"2026-11-28 10:00:00"_s}, u"en"_s)
                                        << u"3 subscribers owe 60,000 IQD · last synced 2026-11-28"_s;
        // The count stands after a preposition here, so 2 takes the same form as in the row for
        // that case above.
        QTest::newRow("source line ar") << restoreSourceLine({u"a@b"_s, 2, 60000, u"2026-11-28 10:00:00"_s}, u"ar"_s)
                                        << u"60,000 د.ع على مشتركَين · آخر مزامنة 2026-11-28"_s;
        QTest::newRow("source with nothing left") << restoreSourceLine({u"a@b"_s, 0, 0, u"2026-11-28"_s}, u"en"_s)
                                                  << u"Nothing left to take · last synced 2026-11-28"_s;
    }
    void texts()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // The first sync of a new page asks where its debts start once the debts tab shows; "Start
    // from now" makes the debts of the link's day, which the debts load lists under the page's id.
    void aNewPageAsksWhereItsDebtsStart()
    {
        // Each look gets its own window and sample. The checks are the same in each, so without a
        // folder for pictures the loop ends after the first look.
        for (const Look& look : kLooks) {
            applyLook(look);
            S4Window w;
            w.signIn();
            auto* body = new QWidget;
            auto* host = new Sas4DebtsSyncHost(w.scope, body);
            // Set before the host is shown, so that the first sync ends while another tab is open
            // and the question has to wait.
            w.scope.read(s4TabProvider).set(S4Tab::dashboard);
            w.show(host);
            QVERIFY(QTest::qWaitFor([&] { return host->installed(); }, 5000));
            // The debts are listed under the page's router id, so the controller has to be on that
            // page before they are counted.
            QVERIFY(QTest::qWaitFor(
                [&] { return w.f.controller->state().effectiveRouterId() == w.debts->routerId(); }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return w.debts->sync().startPending(); }, 20'000));
            // Not on the debts tab: nothing asked yet; the unpriced plan's banner stands.
            QVERIFY(w.modal<Sas4DebtsStartSheet>() == nullptr);
            QVERIFY(host->banner()->isVisible());
            QVERIFY(host->banner()->text().contains(u"Night 8"_s));
            shoot(&w.root, u"s4_unpriced_banner_"_s + look.suffix());
            // Changing the tab is enough to bring up the sheet; no further sync is started by the
            // test.
            w.scope.read(s4TabProvider).set(S4Tab::debts);
            QVERIFY(QTest::qWaitFor([&] { return w.modal<Sas4DebtsStartSheet>() != nullptr; }, 5000));
            shoot(&w.root, u"s4_debts_start_"_s + look.suffix());
            w.modal<Sas4DebtsStartSheet>()->nowOption()->click();
            // Both are needed: the question must be settled, and the debts load that follows must
            // have brought at least one debtor.
            QVERIFY(QTest::qWaitFor([&] { return !w.debts->sync().startPending() && w.s4Debtors() > 0; }, 20'000));
            QVERIFY(!host->askedStart() || w.modal<Sas4DebtsStartSheet>() == nullptr);

            // The page moved: the notice stands in the banner's place.
            w.f.sample.world().sas4Panel.links.insert(w.f.sample.world().userByUsername(u"manager"_s)->id,
                {u"s4otp@127.0.0.1"_s, w.f.sample.baseUrl() + u"sas4/"_s, u"s4otp"_s});
            QVERIFY(!QCoro::waitFor(host->runPageSync(true)));
            QVERIFY(host->notice()->isVisible());
            QVERIFY(!host->banner()->isVisible());
            shoot(&w.root, u"s4_page_moved_"_s + look.suffix());
            if (!qEnvironmentVariableIsSet("ORVEX_SHOTS_DIR"))
                break;
        }
    }

    // "Later" asks nothing of the backend and the question does not come again by itself in this
    // shell; the debts options sheet's start entry asks it.
    void laterAsksNothingAgain()
    {
        applyLook({u"en"_s, true});
        S4Window w;
        w.signIn();
        auto* host = new Sas4DebtsSyncHost(w.scope, new QWidget);
        // The debts tab is open from the start here, so the sheet comes up by itself once the
        // first sync reports a pending start.
        w.scope.read(s4TabProvider).set(S4Tab::debts);
        w.show(host);
        QVERIFY(QTest::qWaitFor([&] { return w.modal<Sas4DebtsStartSheet>() != nullptr; }, 20'000));
        w.modal<Sas4DebtsStartSheet>()->laterButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.modal<Sas4DebtsStartSheet>() == nullptr; }, 5000));
        // Leaving the tab, coming back and forcing a sync are what could bring the question up
        // again, so all three are tried before checking that it stays away.
        w.scope.read(s4TabProvider).set(S4Tab::dashboard);
        w.scope.read(s4TabProvider).set(S4Tab::debts);
        QVERIFY(QCoro::waitFor(host->runPageSync(true)));
        QVERIFY(host->askedStart());
        // Lets a sheet that was queued open first; otherwise its absence below would prove
        // nothing.
        QCoreApplication::processEvents();
        QVERIFY(w.modal<Sas4DebtsStartSheet>() == nullptr);
        // Putting the question off doesn't answer it: the start is still pending, and that is what
        // keeps the entry in the options sheet.
        QVERIFY(w.debts->sync().startPending());

        // The debts options sheet still offers the question; its "Start from now" starts the debts,
        // and then the entry is gone.
        const auto optionsSheet = [&] {
            // Detached so that the test can go on to work with the sheet while the call is still
            // running.
            detach(showDebtsOptions(host, w.f.controller.get()));
            DebtsOptionsSheet* sheet = nullptr;
            // QVERIFY leaves its function with a plain return, which a lambda that returns a
            // pointer can't do, hence the inner lambda without a result. On a timeout the sheet
            // stays nullptr and the caller's own QVERIFY stops the test.
            [&] {
                QVERIFY(QTest::qWaitFor([&] { return (sheet = w.modal<DebtsOptionsSheet>()) != nullptr; }, 5000));
            }();
            return sheet;
        };
        DebtsOptionsSheet* sheet = optionsSheet();
        QVERIFY(sheet);
        // The row is looked up by its object name, which doesn't change with the language as its
        // label would.
        auto* entry = sheet->findChild<DebtsOptionRow*>(u"option:sas4_start"_s);
        QVERIFY(entry);
        entry->click();
        QVERIFY(QTest::qWaitFor([&] { return w.modal<Sas4DebtsStartSheet>() != nullptr; }, 5000));
        w.modal<Sas4DebtsStartSheet>()->nowOption()->click();
        QVERIFY(QTest::qWaitFor([&] { return !w.debts->sync().startPending() && w.s4Debtors() > 0; }, 20'000));
        QVERIFY(QTest::qWaitFor([&] { return w.modal<Sas4DebtsStartSheet>() == nullptr; }, 5000));
        // Opened anew, since the entries are to be checked against the state after the start.
        sheet = optionsSheet();
        QVERIFY(sheet);
        // The restore entry shows that this is still the sheet of a SAS4 page, so the missing
        // start entry can only mean that the start is settled.
        QVERIFY(sheet->findChild<DebtsOptionRow*>(u"option:sas4_restore"_s));
        QVERIFY(!sheet->findChild<DebtsOptionRow*>(u"option:sas4_start"_s));
    }

    // The debt prices: the unpriced plan gets a price typed in Arabic digits; the save forces a
    // sync, and the plan's activations become debts.
    void theUnpricedPlanGetsAPrice()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            S4Window w;
            w.signIn();
            auto* host = new Sas4DebtsSyncHost(w.scope, new QWidget);
            w.show(host);
            QVERIFY(QTest::qWaitFor([&] { return w.debts->sync().startPending(); }, 20'000));
            // Starts the debts through the part itself, without the sheet; the question has its
            // own tests above. It needs the pending start waited for in the line before.
            QVERIFY(QCoro::waitFor(w.debts->startNow()).isSuccess());
            host->banner()->click();
            QVERIFY(QTest::qWaitFor([&] { return w.top<ElPlanPricesPage>() != nullptr; }, 5000));
            ElPlanPricesPage* page = w.top<ElPlanPricesPage>();
            // The page's type comes from the earthlink area and is shared, so the object name is
            // what tells that the SAS4 page was opened.
            QCOMPARE(page->objectName(), u"s4PlanPricesPage"_s);
            QVERIFY(QTest::qWaitFor([&] { return page->state()->plans().has_value(); }, 20'000));
            QCOMPARE(page->planRows().size(), 5);
            shoot(&w.root, u"s4_debt_prices_"_s + look.suffix());
            // Read before the edit, so that only a sync sent after this point satisfies the wait
            // below.
            const int before = w.syncPosts;
            ElPlanPrice night;
            // Takes a copy of the plan for the editor. The copy keeps the old price of 0, so the
            // list is searched again after the save.
            for (const ElPlanPrice& p : *page->state()->plans())
                if (p.plan == u"Night 8")
                    night = p;
            QCOMPARE(night.price, 0);
            detach(page->edit(night));
            QVERIFY(QTest::qWaitFor([&] { return w.modal<ElPlanPriceEditor>() != nullptr; }, 5000));
            // Arabic digits with the Arabic thousands separator: 12,500, which is saved as 12500.
            w.modal<ElPlanPriceEditor>()->field()->setText(u"١٢٬٥٠٠"_s);
            w.modal<ElPlanPriceEditor>()->saveButton()->click();
            // The end of the save alone isn't enough; a further post to debts_sync.php shows that
            // saving a price also starts a sync.
            QVERIFY(QTest::qWaitFor([&] { return !page->state()->saving() && w.syncPosts > before; }, 20'000));
            for (const ElPlanPrice& p : *page->state()->plans())
                if (p.plan == u"Night 8") {
                    QCOMPARE(p.price, 12500);
                    QVERIFY(p.edited);
                }
            // With its price set, Night 8 must have left the list of unpriced plans that the
            // banner was fed from.
            QVERIFY(w.debts->sync().unpricedPlans().isEmpty());
            if (!qEnvironmentVariableIsSet("ORVEX_SHOTS_DIR"))
                break;
        }
    }

    // End to end: the second page, reached by signing in to it, gives its debts back; the undo
    // puts them back where they were.
    void restoreFromTheSecondPageThenUndo()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            S4Window w;
            w.signIn();
            auto* host = new Sas4DebtsSyncHost(w.scope, new QWidget);
            w.show(host);
            QVERIFY(QTest::qWaitFor([&] { return w.debts->sync().startPending(); }, 20'000));
            // Opens the page by its route, which works because the constructor registered the
            // areas.
            QVERIFY(pushRegisteredPage(QString(routes::sas4DebtsRestore)));
            QVERIFY(QTest::qWaitFor([&] { return w.top<Sas4RestoreSourcesScreen>() != nullptr; }, 5000));
            Sas4RestoreSourcesScreen* sources = w.top<Sas4RestoreSourcesScreen>();
            QVERIFY(QTest::qWaitFor([&] { return sources->sources().has_value(); }, 10'000));
            // The sample knows one earlier page, s4old. The page used below isn't in this list,
            // which is why it has to be reached by signing in.
            QCOMPARE(sources->sources()->size(), 1);
            QCOMPARE(sources->sources()->first().account, u"s4old@old-panel.example"_s);
            shoot(&w.root, u"s4_restore_sources_"_s + look.suffix());

            sources->findChild<QAbstractButton*>(u"anotherPage"_s)->click();
            QVERIFY(QTest::qWaitFor([&] { return w.top<OtherSas4PageSignIn>() != nullptr; }, 5000));
            OtherSas4PageSignIn* signIn = w.top<OtherSas4PageSignIn>();
            signIn->addressField()->setText(w.f.sample.baseUrl() + u"sas4"_s);
            signIn->usernameField()->setText(u"s4former"_s);
            signIn->passwordField()->setText(u"wrong"_s);
            // A refused sign-in stays on this page, so it can be waited for to its end.
            QCoro::waitFor(signIn->submit());
            QVERIFY(!signIn->error().isEmpty());
            QVERIFY(signIn->passwordField()->text().isEmpty());
            shoot(&w.root, u"s4_other_page_sign_in_"_s + look.suffix());
            // Only the password is typed again: the refusal emptied that field, while the address
            // and the name are used as they stand.
            signIn->passwordField()->setText(u"s4pass"_s);
            // Detached this time: success leads on to the preview, and the test waits for that
            // page instead.
            detach(signIn->submit());
            QVERIFY(QTest::qWaitFor([&] { return w.top<Sas4RestorePreviewScreen>() != nullptr; }, 20'000));
            Sas4RestorePreviewScreen* preview = w.top<Sas4RestorePreviewScreen>();
            QVERIFY(QTest::qWaitFor([&] { return preview->preview().has_value() && !preview->loading(); }, 10'000));
            QCOMPARE(preview->preview()->peopleCount, 8);
            QVERIFY(!preview->commitButton()->isEnabled()); // Night 8 has no price there
            QVERIFY(preview->priceField(u"Night 8"_s));
            shoot(&w.root, u"s4_restore_preview_"_s + look.suffix());
            // The mode all widens the preview from 8 people to 10. The change loads a new preview,
            // so both the count and the end of loading are waited for.
            preview->setMode(u"all"_s);
            QVERIFY(
                QTest::qWaitFor([&] { return !preview->loading() && preview->preview()->peopleCount == 10; }, 10'000));
            // The typed 9,000 is kept as 9000 under the plan's name. Night 8 was what held the
            // commit back, so the button must be enabled now.
            preview->priceField(u"Night 8"_s)->setText(u"9,000"_s);
            QCoro::waitFor(preview->applyPrices());
            QCOMPARE(preview->prices().value(u"Night 8"_s), 9000);
            QVERIFY(preview->commitButton()->isEnabled());
            // Read before the commit, because the preview page is left afterwards; the batch must
            // later show the same total.
            const qint64 total = preview->preview()->totalIqd;
            // Detached because the commit stops at two confirmations that the next lines answer.
            // Waiting for it here would leave nobody to click them.
            detach(preview->commit());
            w.confirm();
            w.confirm();
            // Compares the pointers: the commit must return to the sources page that was already
            // open, not put a new one on top.
            QVERIFY(QTest::qWaitFor([&] { return w.top<Sas4RestoreSourcesScreen>() == sources; }, 20'000));
            QVERIFY(QTest::qWaitFor([&] { return sources->batches().size() == 1; }, 10'000));
            QCOMPARE(sources->batches().first().totalIqd, total);
            // The batch names the account signed in to on the second page, not s4manager, which
            // received the debts.
            QCOMPARE(sources->batches().first().sourceAccount, u"s4former@127.0.0.1"_s);
            shoot(&w.root, u"s4_restore_batches_"_s + look.suffix());

            detach(sources->undo(sources->batches().first()));
            w.confirm();
            // An undone batch isn't removed from the list but marked as undone, so first() still
            // finds it.
            QVERIFY(QTest::qWaitFor([&] { return !sources->busy() && sources->batches().first().undone; }, 20'000));
            if (!qEnvironmentVariableIsSet("ORVEX_SHOTS_DIR"))
                break;
        }
    }
};

// Makes the application object and runs the private slots as tests. The moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestS4DebtsScreens)
#include "tst_s4_debts_screens.moc"
