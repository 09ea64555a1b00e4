/*
 * Puts the account sheet in a real window and checks what it shows and when its actions run. A
 * controller started over a fake backend supplies the user, a root navigator holds the page that
 * opens the sheet, and an overlay host carries the modal routes. A tap starts the close, and its
 * action is looked for only after the event loop has finished that close, so results are mostly
 * polled for. The language scope and the root navigator are shared by the whole process, so they
 * are reset around each test. The header and the change-system button are also tested alone,
 * without that window.
 */
#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"
#include "app/shell/account_pieces.h"
#include "app/shell/account_sheet.h"
#include "app/shell/app_root.h"
#include "app/shell/controller_root_model.h"
#include "app/shell/saved_accounts_sheet.h"
#include "app/shell/system_choice_screen.h"
#include "tests/controller/controller_fixture.h"

#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

// Parses the fixture's JSON into a user. The fixture derives the name from the id, so id 15 is
// shown as "Name 15", which the tests rely on.
SessionUser userOf(const QString& id, const QString& role, const QString& language = u"en"_s)
{
    return SessionUser::fromJson(userJson(id, role, language).get_object());
}

// A signed-in user (or none), a window with an overlay and the root navigator, whose home page is
// the screen that opens the sheet.
struct Window
{
    // Members are destroyed in reverse order, so the window and the widgets below it go before the
    // fixture whose start gave the controller.
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;
    AppNavigator* navigator = nullptr;
    QPointer<QWidget> screen;
    // Turns null when the sheet is deleted; the tests read that as "the sheet has gone", which is
    // stronger than hidden.
    QPointer<AccountSheet> sheet;

    // With no user the controller starts without a token, and no reload of the user is waited for.
    explicit Window(std::optional<SessionUser> user)
    {
        // The reload at start-up is refused, so it brings no user data that could replace the user
        // given to the test.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(u"orvex-api/auth/logout.php"_s, FakeReply::success(js("{}")));
        c = &f.start(user ? u"tok-a"_s : QString(), {}, user);
        // Waits until the reload has reached the backend, so that it doesn't fall into the middle
        // of a test. QVERIFY would only return from the constructor and let the test run on, hence
        // qFatal.
        if (user && !QTest::qWaitFor([&] { return f.backend.count(u"orvex-api/auth/me.php"_s) == 1; }))
            qFatal("no start-up user reload");

        root.resize(420, 820);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        screen = new QWidget;
        navigator->setHome(screen);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
    }
    // Runs before the members are destroyed, so the process-wide pointer is cleared while the
    // navigator still exists.
    ~Window() { setRootNavigator(nullptr); }

    // Waits for the layout as well as for visibility: tap clicks the centre of an entry, and an
    // entry of height 0 has no usable centre.
    bool open()
    {
        sheet = openAccountSheet(screen, *c);
        return sheet && QTest::qWaitFor([&] { return sheet->isVisible() && sheet->entries().value(0)->height() > 0; });
    }

    // Finds the content of type T in a modal route that is still open. A route that is closing is
    // passed over even though it is still in the overlay, so null means "not open" rather than
    // "already deleted".
    template <typename T> T* modal() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* content = route->content()->findChild<T*>())
                    return content; // inside the sheet's frame
        return nullptr;
    }

    // Counts closing routes too, unlike modal(), so it can stay above 0 for a while after a sheet
    // has been closed.
    int modalCount() const { return int(OverlayHost::of(&root)->entries(OverlayLayer::modal).size()); }

    // Needs a sheet that is open and an action the user's role offers: a collector's sheet, for
    // instance, has no profile entry.
    void tap(AccountSheetAction action) const
    {
        AccountSheetEntry* entry = sheet->entry(action);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    }
};

// Keeps the order of the entries, so comparing the lists checks their sequence as well as their
// presence.
QStringList labelsOf(const AccountSheet& sheet)
{
    QStringList labels;
    for (const AccountSheetEntry* e : sheet.entries())
        labels << e->text();
    return labels;
}

} // namespace

// The account sheet: who sees which entry, what the header says, and that an entry's action runs
// only once the sheet has gone.
class TestAccountSheet : public QObject
{
    Q_OBJECT
private slots:
    // Some tests leave the shared language on Arabic, so each one starts again from English.
    void init() { LanguageScope::current().setCode(u"en"_s); }

    // A collector gets three entries, the two manager roles six each. The panel entry belongs to
    // the super admin alone, and Support to the admin alone.
    void entriesFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("collector") << u"collector"_s << u"en"_s
                                   << QStringList{u"App settings"_s, u"Switch account"_s, u"Logout"_s};
        QTest::newRow("super admin") << u"super_admin"_s << u"en"_s
                                     << QStringList{u"Super admin panel"_s, u"My profile"_s, u"WhatsApp link"_s,
                                            u"App settings"_s, u"Switch account"_s, u"Logout"_s};
        QTest::newRow("admin") << u"admin"_s << u"en"_s
                               << QStringList{u"My profile"_s, u"WhatsApp link"_s, u"Support"_s, u"App settings"_s,
                                      u"Switch account"_s, u"Logout"_s};
        QTest::newRow("admin in Arabic") << u"admin"_s << u"ar"_s
                                         << QStringList{u"الملف الشخصي"_s, u"ربط الواتساب"_s, u"الدعم الفني"_s,
                                                u"إعدادات التطبيق"_s, u"تبديل الحساب الفوري"_s, u"تسجيل الخروج"_s};
    }
    void entriesFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        Window w(userOf(u"15"_s, role, language));
        // Set before the sheet opens, so that the labels compared belong to a sheet opened in the
        // row's language.
        LanguageScope::current().setCode(language);
        QVERIFY(w.open());
        QCOMPARE(labelsOf(*w.sheet), labels);
        QCOMPARE(w.sheet->shownName(), u"Name 15"_s);
        QVERIFY(!w.sheet->versionLabel().isEmpty());
        // Only the leading "v" is fixed here, so the check holds for whatever version the build
        // carries.
        QVERIFY(w.sheet->versionLabel().startsWith(u"v"_s));
        const AccountSheetEntry* logout = w.sheet->entry(AccountSheetAction::logout);
        QCOMPARE(logout->tint(), appColors().error);
    }

    void headerNamesTheUserAndHisRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("roleLine");
        QTest::newRow("collector") << u"collector"_s << u"Sara"_s << u"Ahmed Net"_s << u"en"_s << u"Sara"_s
                                   << u"Collector for Ahmed Net"_s;
        QTest::newRow("collector in Arabic")
            << u"collector"_s << u"Sara"_s << u"شبكة أحمد"_s << u"ar"_s << u"Sara"_s << u"محصّل لدى شبكة أحمد"_s;
        // U+202E would force the text after it to run right to left, and the line break would
        // split the line. The expected text has neither: the break has become a space.
        QTest::newRow("owner's name with an override and a line break")
            << u"collector"_s << u"Sara"_s << u"\u202EAhmed\nNet"_s << u"en"_s << u"Sara"_s
            << u"Collector for Ahmed Net"_s;
        // A missing owner leaves the bare prefix, with its trailing space.
        QTest::newRow("collector without owner")
            << u"collector"_s << u"Sara"_s << QString() << u"en"_s << u"Sara"_s << u"Collector for "_s;
        // An empty display name falls back to the username, here "sara.k".
        QTest::newRow("admin without display name")
            << u"admin"_s << QString() << QString() << u"en"_s << u"sara.k"_s << u"Orvex PRO account"_s;
        QTest::newRow("super admin in Arabic")
            << u"super_admin"_s << u"Sara"_s << QString() << u"ar"_s << u"Sara"_s << u"حساب Orvex PRO"_s;
    }
    void headerNamesTheUserAndHisRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, displayName);
        QFETCH(QString, ownerName);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        QFETCH(QString, roleLine);
        SessionUser user;
        user.username = u"sara.k"_s;
        user.displayName = displayName;
        user.role = role;
        user.ownerName = ownerName;
        // Built directly, with no window or controller. The shared language is still English here,
        // so the Arabic rows show that the role line follows the language passed in.
        AccountSheet sheet(user, QString(), language);
        QCOMPARE(sheet.shownName(), shown);
        // The role line may carry invisible direction isolates; they are taken out so that the
        // expected strings can stay plain.
        QCOMPARE(withoutIsolates(sheet.roleLine()), roleLine);
    }

    void nothingOpensWithoutAUser()
    {
        Window w(std::nullopt);
        QVERIFY(!openAccountSheet(w.screen, *w.c));
        QCOMPARE(w.modalCount(), 0);
    }

    void anEntryRunsOnlyOnceTheSheetHasClosed()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        QVERIFY(w.open());
        // Fetched before the tap, while the sheet surely exists; the pointer turns null if the
        // route is deleted.
        QPointer<ModalRoute> route = ModalRoute::of(w.sheet);
        bool routeGoneWhenPushed = false;
        // Looks at the route at the very moment the stack changes. Deleted and merely hidden both
        // count as gone, and depth 2 ties the answer to the pushed page.
        connect(w.navigator, &AppNavigator::stackChanged, w.navigator,
            [&] { routeGoneWhenPushed = w.navigator->depth() == 2 && (!route || !route->isVisible()); });

        w.tap(AccountSheetAction::profile);
        QVERIFY(route->isClosing());
        // Checked with no wait after the tap: the route is already closing, but the page has not
        // been pushed yet.
        QCOMPARE(w.navigator->depth(), 1);
        QTRY_COMPARE(w.navigator->depth(), 2);
        QVERIFY(routeGoneWhenPushed);
        auto* page = qobject_cast<PlaceholderPage*>(w.navigator->currentPage());
        QVERIFY(page);
        QCOMPARE(page->screenName(), u"My profile"_s);
    }

    void switchAccountOpensTheSwitcherAfterTheSheet()
    {
        Window w(userOf(u"15"_s, u"collector"_s));
        QVERIFY(w.open());
        w.tap(AccountSheetAction::switchAccount);
        QTRY_VERIFY(w.modal<SavedAccountsSheet>());
        QVERIFY(!w.modal<AccountSheet>());
        // The account sheet must be deleted by now, not only on its way out.
        QVERIFY(!w.sheet);
    }

    void nothingRunsWhenTheScreenWentMeanwhileOrNothingWasChosen()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        // Stands for a widget that opens the sheet and disappears before the close has finished.
        auto* card = new QWidget(w.screen);
        w.sheet = openAccountSheet(card, *w.c);
        QTRY_VERIFY(w.sheet && w.sheet->isVisible());
        w.tap(AccountSheetAction::appSettings);
        delete card;
        QTRY_VERIFY(!w.sheet);
        // The depth says something only now: while the sheet was closing it would have been 1 in
        // any case.
        QCOMPARE(w.navigator->depth(), 1);

        // The same window serves the second case, where the sheet closes with no entry chosen.
        QVERIFY(w.open());
        closeRoute(w.sheet); // a tap outside or the back action
        QTRY_VERIFY(!w.sheet);
        QCOMPARE(w.navigator->depth(), 1);
        QTRY_COMPARE(w.modalCount(), 0);
    }

    void logoutSignsOut()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        QVERIFY(w.open());
        w.tap(AccountSheetAction::logout);
        QTRY_VERIFY(!w.sheet);
        QTRY_COMPARE(w.c->state().token, QString());
        QVERIFY(!w.c->state().user);
        QCOMPARE(w.f.backend.count(u"orvex-api/auth/logout.php"_s), 1);
    }

    void choiceScreensAccountButtonOpensTheSheet()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        ProviderScope scope;
        scope.overrideWithValue(localStoreProvider, w.f.store);
        // The shared pointer is made with an empty owner, so it refers to the controller without
        // owning it, and the scope can go without deleting it.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), w.c));
        ControllerRootModel model(scope);
        auto* choice = qobject_cast<SystemChoiceScreen*>(model.createPage(HomePage::systemChoice));
        QVERIFY(choice);
        w.navigator->setHome(choice);
        QTest::mouseClick(choice->accountButton(), Qt::LeftButton, {}, choice->accountButton()->rect().center());
        QTRY_VERIFY(w.modal<AccountSheet>());
        QCOMPARE(w.modal<AccountSheet>()->shownName(), u"Name 15"_s);
        delete choice; // before the notifiers it reads go with the scope
    }

    void changeSystemButtonLeavesTheSystemWithoutForgettingIt()
    {
        ControllerFixture f;
        DefaultSystemNotifier defaultSystem;
        SystemChoiceLoadedNotifier loaded;
        ManagementSystemNotifier systems(f.store, defaultSystem, loaded);
        systems.followUserId(u"15"_s);
        // The stored choice of user 15 must have been read before a new one is made.
        QTRY_VERIFY(loaded.state());
        await(systems.choose(ManagementSystem::earthlink));

        ChangeSystemButton button(systems);
        QCOMPARE(button.text(), u"Change management system"_s);
        LanguageScope::current().setCode(u"ar"_s);
        // The same button gives the new text, so it follows the language without being rebuilt.
        QCOMPARE(button.text(), u"تغيير نظام الإدارة"_s);
        button.resize(button.sizeHint());
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(systems.state(), std::nullopt);

        // The last choice stays stored: the user meets it again next time.
        SystemChoiceLoadedNotifier reloaded;
        // A second notifier over the same store, with a loaded flag of its own, plays the next
        // start of the program. It follows the same id, 15, and has to come back with earthlink.
        ManagementSystemNotifier again(f.store, defaultSystem, reloaded);
        again.followUserId(u"15"_s);
        QTRY_VERIFY(reloaded.state());
        QCOMPARE(again.state(), std::optional<ManagementSystem>(ManagementSystem::earthlink));
    }
};

QTEST_MAIN(TestAccountSheet)
#include "tst_account_sheet.moc"
