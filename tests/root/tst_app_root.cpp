/*
 * Drives the root window through a fake model: a test changes plain fields, emits changed(), and
 * checks what the root made of the difference. Covered are the choice of home page, language and
 * direction, theme, the resets after a change of system, panel session or user, banners, the start
 * splash and named routes. Nothing in the fake notifies by itself except clearWelcome, so fields
 * must be set before the signal. Theme, language and default locale belong to the whole process
 * and outlive each root. A separate test follows an AppFrame's session past the frame's deletion.
 */
#include "app/shell/app_root.h"

#include "app/base/run_end_holds.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/floating_logo.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/modal_route.h"
#include "app/shell/app_start.h"
#include "app/shell/sign_in_screen.h"

#include <QTest>
#include <QTimer>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Lets a login screen exist without a controller behind it: no error, no remembered pair, no
// pending name, and requests that do nothing.
class NullSignIn final : public SignInPort
{
public:
    SignInView view() const override { return {}; }
    void signIn(const QString&, const QString&, bool) override { }
    void signInWithGoogle() override { }
    QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() override { co_return std::nullopt; }
    QString takePendingSignInUsername() override { return {}; }
    int savedAccountsCount() const override { return 0; }
    void showSavedAccounts(QWidget*) override { }
};

// A known starting point, dark and Arabic; a test changes only the fields it is about.
RootFrameState initialState()
{
    RootFrameState s;
    s.themeMode = u"dark"_s;
    s.appLanguage = u"ar"_s;
    return s;
}

// The root's inputs as plain fields, and a log of what the root asked for.
class FakeRootModel final : public RootModel
{
public:
    // The root reads these through the getters below. A change made after the root was built has
    // no effect until changed() is emitted.
    RootFrameState state = initialState();
    bool loaded = true;
    std::optional<ManagementSystem> system;
    std::optional<CollectorSystemAccess> access;
    std::optional<QString> panelLang;
    bool el = false;
    bool s4 = false;
    // Handed out by address, so the model must outlive the root. The tests declare the model
    // first, which destroys it last.
    NullSignIn signInPortValue;

    // Holds the router, system and user calls in the order they came. Toasts and the system name
    // are kept apart so that they don't disturb comparisons of the log.
    QStringList log;
    QString systemName;
    QStringList toasts;

    RootFrameState frame() const override { return state; }
    bool systemChoiceLoaded() const override { return loaded; }
    std::optional<ManagementSystem> currentSystem() const override { return system; }
    std::optional<CollectorSystemAccess> collectorAccess() const override { return access; }
    std::optional<QString> panelLanguage() const override { return panelLang; }
    bool earthlinkSignedIn() const override { return el; }
    bool sas4SignedIn() const override { return s4; }
    SignInPort* signInPort() override { return &signInPortValue; }
    // Null means the model offers no page; the chooser then shows a PlaceholderPage, while the
    // splash and login pages appear without the model's help.
    QWidget* createPage(HomePage) override { return nullptr; }
    // Clearing the router passes an empty id, which is logged as "activeRouter:" with nothing
    // after it.
    void setActiveRouterId(const QString& id) override { log << u"activeRouter:"_s + id; }
    void onSystemChosen() override { log << u"systemChosen"_s; }
    void onUserSwitched() override { log << u"userSwitched"_s; }
    // Signals from inside the root's own handling of the welcome, so the root is entered a second
    // time and must find the text already empty.
    void clearWelcome() override
    {
        state.welcome.clear();
        emit changed();
    }
    void showSuccessToast(QWidget*, const QString& text) override { toasts << text; }
    void setCurrentSystemName(const QString& name) override { systemName = name; }

    // Only sets the fields of a signed-in manager with id 7. The caller still has to emit
    // changed() or build the root afterwards.
    void signInManager()
    {
        state.gate = {.signedIn = true, .hasRouters = true, .hasRouter = true, .isCollector = false};
        state.userId = u"7"_s;
        state.nonCollectorUser = true;
    }
};

} // namespace

class TestAppRoot : public QObject
{
    Q_OBJECT

private slots:
    // A frame that goes (the window closed, SIGTERM) while an operation only memory holds is on its
    // way keeps its session until the end of the run has waited for that operation; with nothing
    // on its way the session goes with the frame.
    void frameKeepsItsSessionForAnOperationOnItsWay()
    {
        // Reports its own destruction through the pointer, which makes the end of the session
        // visible to the test.
        struct Session
        {
            explicit Session(bool* gone) : gone(gone) { }
            ~Session() { *gone = true; }
            bool* gone;
        };
        static const Provider<Session> sessionProvider("session");
        bool gone = false;
        auto* frame = new AppFrame;
        // The scope gets the only reference the test makes, so the flag flips when the last holder
        // after the scope lets go.
        frame->scope().overrideWithValue(sessionProvider, std::make_shared<Session>(&gone));
        // As long as this object lives, an operation counts as being on its way.
        auto onItsWay = std::make_unique<RunEndHold>();
        delete frame;
        QVERIFY(!gone);
        // The timer can fire only while an event loop runs, so it is the wait below that lets the
        // hold go. Twenty seconds is the limit of that wait, not its expected length.
        QTimer::singleShot(20, this, [&] { onItsWay.reset(); });
        endLingeringSession(std::chrono::seconds(20));
        QVERIFY(!onItsWay);
        QVERIFY(gone);

        // The first session has set the flag, so it is cleared for the case without a hold.
        gone = false;
        frame = new AppFrame;
        frame->scope().overrideWithValue(sessionProvider, std::make_shared<Session>(&gone));
        delete frame;
        QVERIFY(gone);
    }

    // Walks through the decisions in turn: choice not loaded gives the splash, no user gives
    // login, a manager without a system gives the system choice, and the orvex system gives its
    // own shell.
    void homeFollowsTheGate()
    {
        FakeRootModel model;
        model.loaded = false;
        AppRoot root(&model);
        QVERIFY(qobject_cast<SplashPage*>(root.homeChooser()->pageWidget()));
        model.loaded = true;
        emit model.changed();
        auto* login = qobject_cast<LoginScreen*>(root.homeChooser()->pageWidget());
        QVERIFY(login);
        emit model.changed(); // same inputs: the same screen stays
        // Compares the object and not only its type: a rebuilt login screen would lose what the
        // user had typed.
        QCOMPARE(root.homeChooser()->pageWidget(), login);
        model.signInManager();
        emit model.changed();
        QCOMPARE(root.homeChooser()->page(), HomePage::systemChoice);
        QVERIFY(qobject_cast<PlaceholderPage*>(root.homeChooser()->pageWidget()));
        model.system = ManagementSystem::orvex;
        emit model.changed();
        QCOMPARE(root.homeChooser()->page(), HomePage::ownSystemShell);
    }

    // Frame language, direction and locale are separate results. Kurdish shows why: the frame
    // keeps "ku" and runs left to right, while the locale falls back to Arabic.
    void languageAndDirection_data()
    {
        QTest::addColumn<QString>("appLanguage");
        QTest::addColumn<std::optional<ManagementSystem>>("system");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("frameLanguage");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("locale");
        // Typed on purpose: a row's value must have exactly the column's type, and a bare
        // std::nullopt doesn't.
        const std::optional<ManagementSystem> none;
        QTest::newRow("arabic") << u"ar"_s << none << QString() << u"ar"_s << Qt::RightToLeft << u"ar"_s;
        QTest::newRow("english") << u"en"_s << none << QString() << u"en"_s << Qt::LeftToRight << u"en"_s;
        QTest::newRow("kurdish falls back") << u"ku"_s << none << QString() << u"ku"_s << Qt::LeftToRight << u"ar"_s;
        // With earthlink the panel's language wins over the app's: "ar" with an English panel
        // gives an English frame, left to right.
        QTest::newRow("earthlink panel english") << u"ar"_s << std::optional(ManagementSystem::earthlink) << u"en"_s
                                                 << u"en"_s << Qt::LeftToRight << u"en"_s;
        QTest::newRow("own system ignores panel")
            << u"ar"_s << std::optional(ManagementSystem::orvex) << u"en"_s << u"ar"_s << Qt::RightToLeft << u"ar"_s;
    }

    void languageAndDirection()
    {
        QFETCH(QString, appLanguage);
        QFETCH(std::optional<ManagementSystem>, system);
        QFETCH(QString, panel);
        QFETCH(QString, frameLanguage);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, locale);
        FakeRootModel model;
        model.state.appLanguage = appLanguage;
        model.system = system;
        // An empty string in the row stands for "no panel language", which the model expresses as
        // an unset optional.
        if (!panel.isEmpty())
            model.panelLang = panel;
        // No signal follows: building the root is enough to apply the language.
        AppRoot root(&model);
        QCOMPARE(root.language(), frameLanguage);
        QCOMPARE(languageCodeOf(), frameLanguage);
        QCOMPARE(root.layoutDirection(), direction);
        // A locale name has the form "ar_EG", so its first two letters are the language code.
        QCOMPARE(QLocale().name().left(2), locale);
        // The toolkit's own dialogs (printing) speak the same language.
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print") != u"Print"_s, locale == u"ar");
    }

    void offlineTurnsTheAccentRed()
    {
        FakeRootModel model;
        // The blanks and the capital letter are deliberate: the mode has to be recognised in spite
        // of them.
        model.state.themeMode = u" Light "_s;
        AppRoot root(&model);
        QVERIFY(AppTheme::instance().isLight());
        const int revision = AppTheme::instance().themeRevision();
        model.state.online = false;
        emit model.changed();
        QVERIFY(AppTheme::instance().isOffline());
        // One change of state may cost exactly one new theme revision.
        QCOMPARE(AppTheme::instance().themeRevision(), revision + 1);
        QCOMPARE(appColors().accent, QColor(0xDC, 0x26, 0x26));
        // The theme outlives this root, so it is brought back online; otherwise later tests would
        // start with the red accent.
        model.state.online = true;
        emit model.changed();
    }

    void systemChangeResetsRouterAndRoutes()
    {
        FakeRootModel model;
        model.signInManager();
        model.system = ManagementSystem::earthlink;
        AppRoot root(&model);
        // The system's name is passed on while the root is being built, unlike the calls in the
        // log, which wait for a change.
        QCOMPARE(model.systemName, u"earthlink"_s);
        QVERIFY(model.log.isEmpty()); // listeners never fire for the first values
        root.pushNamed(u"/routers"_s);
        QCOMPARE(root.depth(), 2);
        root.resize(400, 700);
        root.show();
        QPointer<QWidget> sheet = new QWidget;
        sheet->setMinimumHeight(200);
        auto shown = showModalBottomSheet(&root, sheet, false);
        QVERIFY(sheet->isVisible());
        model.system = ManagementSystem::orvex;
        emit model.changed();
        // The order counts: the old router is cleared before the new system is announced.
        QCOMPARE(model.log, QStringList({u"activeRouter:"_s, u"systemChosen"_s}));
        QCOMPARE(model.systemName, u"orvex"_s);
        // The routes need turns of the event loop to go, so both results are polled for.
        QTRY_COMPARE(root.depth(), 1);
        QTRY_VERIFY(!sheet); // even a sheet that the user may not dismiss
        // A collector's change of system loads nothing of the manager's.
        model.log.clear();
        model.state.nonCollectorUser = false;
        model.system = std::nullopt;
        emit model.changed();
        QCOMPARE(model.log, QStringList({u"activeRouter:"_s}));
    }

    // A session that begins clears nothing; each one that ends clears the router once. Earthlink's
    // end does so although the other panel is still signed in, so two ends give two entries.
    void panelSessionsEndingClearTheActiveRouter()
    {
        FakeRootModel model;
        model.signInManager();
        model.el = true;
        AppRoot root(&model);
        model.s4 = true;
        emit model.changed();
        QVERIFY(model.log.isEmpty());
        model.el = false;
        emit model.changed();
        model.s4 = false;
        emit model.changed();
        QCOMPARE(model.log, QStringList({u"activeRouter:"_s, u"activeRouter:"_s}));
    }

    // The id goes from empty to 7 and then to 8. Only the second step replaces one user with
    // another, so it alone is logged.
    void userSwitchSignsPanelsOut()
    {
        FakeRootModel model;
        AppRoot root(&model);
        model.signInManager(); // from no user to a user: nothing to sign out
        emit model.changed();
        QVERIFY(!model.log.contains(u"userSwitched"_s));
        model.state.userId = u"8"_s;
        emit model.changed();
        QCOMPARE(model.log.count(u"userSwitched"_s), 1);
    }

    void welcomeShownOnceAndCleared()
    {
        FakeRootModel model;
        AppRoot root(&model);
        model.state.welcome = u"Welcome Ali"_s;
        emit model.changed();
        QCOMPARE(model.toasts, QStringList{u"Welcome Ali"_s});
        QVERIFY(model.state.welcome.isEmpty());
        // A further signal with the welcome now empty must not add a toast.
        emit model.changed();
        QCOMPARE(model.toasts.size(), 1);
    }

    // The undo banner of the debt screens shows over the root the moment the root exists.
    void bannersShowOverTheRoot()
    {
        FakeRootModel model;
        AppRoot root(&model);
        root.resize(400, 700);
        root.show();
        bool dismissed = false;
        showUndoBanner(
            u"Payment recorded"_s, u"pay-1"_s, u"Ali"_s, [&] { dismissed = true; }, [] {});
        QVERIFY(!dismissed);
        // The view may be created later, so it is looked up afresh at each poll.
        QTRY_VERIFY(root.findChild<InAppBannerView*>() && root.findChild<InAppBannerView*>()->isVisible());
    }

    void splashFadesAfterTheFirstFrame()
    {
        FakeRootModel model;
        AppRoot root(&model);
        root.resize(400, 700);
        root.coverWithSplash();
        QVERIFY(root.splashShowing());
        // The first frame is the splash alone: the home page under it is neither laid out nor
        // painted before the fade starts, and shows from then on.
        auto* home = root.findChild<HomeChooser*>();
        QVERIFY(home && home->pageWidget());
        // Counts paint events and returns false for every event, so that the page still handles
        // them itself.
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        home->pageWidget()->installEventFilter(&counter);
        auto* splash = root.findChild<SplashFadeOverlay*>();
        QVERIFY(splash);
        // -1 stands for "the fade has not started", which keeps it apart from a true count of 0.
        int paintsBeforeFade = -1;
        // Copies the count at the moment the fade starts; paints after that are expected and must
        // not be included.
        connect(splash, &SplashFadeOverlay::fadeStarting, this, [&] { paintsBeforeFade = counter.paints; });
        root.show();
        QTRY_VERIFY(paintsBeforeFade >= 0);
        QCOMPARE(paintsBeforeFade, 0);
        QTRY_VERIFY(counter.paints > 0);
        QTRY_VERIFY(!root.splashShowing());
        root.update(); // later frames never bring it back
        QVERIFY(!root.splashShowing());
    }

    // With this start the chooser keeps following the model but builds no page until the splash
    // fades, so a decision overtaken in the meantime costs nothing.
    void homeUnderTheStartSplashIsBuiltWhenItFades()
    {
        FakeRootModel model;
        model.loaded = false;
        AppRoot root(&model, nullptr, AppRoot::Start::underSplash);
        root.resize(400, 700);
        QVERIFY(root.splashShowing());
        HomeChooser* home = root.homeChooser();
        int built = 0;
        connect(home, &HomeChooser::pageChanged, this, [&] { ++built; });
        // The decisions are followed while held, and no page is built for any of them.
        QCOMPARE(home->page(), HomePage::splash);
        model.loaded = true;
        emit model.changed();
        QCOMPARE(home->page(), HomePage::login);
        QVERIFY(!home->pageWidget());
        // The splash's first frame has no page under it; the fade brings the page.
        struct FirstPaint : QObject
        {
            HomeChooser* home = nullptr;
            // Stays unset until the first paint and is written once. Had the splash never been
            // painted, the comparison with false below would fail as well.
            std::optional<bool> pageThen;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && !pageThen)
                    pageThen = home->pageWidget() != nullptr;
                return false;
            }
        } firstPaint;
        firstPaint.home = home;
        auto* splash = root.findChild<SplashFadeOverlay*>();
        QVERIFY(splash);
        splash->installEventFilter(&firstPaint);
        root.show();
        QTRY_VERIFY(home->pageWidget());
        QCOMPARE(firstPaint.pageThen, std::optional<bool>(false));
        QWidget* pageAtFade = home->pageWidget();
        QVERIFY(qobject_cast<LoginScreen*>(pageAtFade));
        // Two decisions were made under the splash, first splash and then login, and only login
        // was built.
        QCOMPARE(built, 1); // only the latest decision, once
        QVERIFY(pageAtFade->isVisible());
        // After the fade a new decision brings its page at once, as in a root started without the
        // splash.
        model.signInManager();
        emit model.changed();
        QCOMPARE(home->page(), HomePage::systemChoice);
        QVERIFY(qobject_cast<PlaceholderPage*>(home->pageWidget()));
    }

    void routes()
    {
        FakeRootModel model;
        AppRoot root(&model);
        for (const QString& route : appRouteNames())
            QVERIFY2(root.buildRoute(route) != nullptr, qPrintable(route));
        // An unknown name gives null instead of a substitute page.
        QVERIFY(!root.buildRoute(u"/nowhere"_s));
        QVERIFY(qobject_cast<LoginScreen*>(root.pushNamed(u"/login"_s)));
        // The first pop takes away the login page pushed above and reports success.
        QVERIFY(root.pop());
        QVERIFY(!root.pop()); // the home never pops
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
