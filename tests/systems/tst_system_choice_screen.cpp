/*
 * Puts the choice screen through its states in a real window: which cards a role and a record
 * give, what taps and refreshes do, how it looks and what it repaints when idle. The fixture's
 * systems fetch stays open until a test answers its gate, so the states before and after a reply
 * can be checked apart. A test usually builds the fixture, shows the window, waits for the
 * entrance to end and only then clicks or grabs pixels. Two tests work on the image or the paint
 * events themselves, and the last one saves pictures. Language and theme are global and are reset
 * before each test.
 */
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/shared_ticker.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/account_pieces.h"
#include "app/shell/system_cards.h"
#include "app/shell/system_choice_screen.h"
#include "tests/support/memory_vault.h"
#include "tests/support/scaled_clock.h"
#include "tests/systems/choice_screen_fixture.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;

namespace {

// Keeps fetches suspended until answered, and counts both ends: `calls` minus `resolved` is how
// many still wait.
class FetchGate final : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    int resolved = 0;
    // Answers every fetch waiting now and lets them finish before anything else is asked.
    void answer(std::optional<AccountSystemsStatus> status)
    {
        emit answered(status);
        // The target is fixed here, so a fetch asked for during the wait below does not hold it
        // up. If the count is not reached in time there is only a warning, and the test goes on to
        // its own checks.
        const int target = calls;
        if (!QTest::qWaitFor([&] { return resolved == target; }))
            qWarning("a fetch was not resolved");
    }
signals:
    void answered(std::optional<orvex::AccountSystemsStatus> status);
};

QCoro::Task<std::optional<AccountSystemsStatus>> waitForAnswer(FetchGate* gate)
{
    ++gate->calls;
    auto result = co_await qCoro(gate, &FetchGate::answered);
    // Counted before the result goes back to the notifier, so tests still wait on the notifier's
    // or the screen's state after an answer.
    ++gate->resolved;
    co_return result;
}

// The fixed id "u1" is the ending of the store keys that the tests read and seed; only the role
// varies.
SessionUser userWithRole(const QString& role)
{
    SessionUser u;
    u.id = u"u1"_s;
    u.username = u"ahmed"_s;
    u.displayName = u"Ahmed Karim"_s;
    u.role = role;
    return u;
}

// Builds a record from pairs of system and collector access. An entry with false is not the same
// as no entry, and the card tests use both.
AccountSystemsStatus status(std::initializer_list<std::pair<ManagementSystem, bool>> entries)
{
    AccountSystemsStatus s;
    for (const auto& [system, access] : entries)
        s.systems.insert(system, SystemMembership{{}, access, {}});
    return s;
}

// Keeps the cards' order, so comparing with a list checks the order on screen as well.
QList<ManagementSystem> systemsOf(const QList<SystemCard*>& cards)
{
    QList<ManagementSystem> out;
    for (SystemCard* c : cards)
        out.append(c->entry().system);
    return out;
}

// The gate is a base so that it exists before the screen's first fetch asks it.
struct GateHolder
{
    FetchGate gate;
};

// The choice screen whose systems record arrives when the test answers the gate.
struct Fixture : GateHolder, ChoiceScreenFixture
{
    // The lambda reaches the gate through this while the second base is still being built. That
    // works because bases are built in the order listed, and destroyed in reverse, so the gate
    // outlives the notifiers too.
    Fixture(const QString& path, SecretVault* vault, const SessionUser& user)
        : ChoiceScreenFixture(path, vault, user, [this] { return waitForAnswer(&gate); })
    { }
    // A fetch still waiting ends with the test, while the screen is there: never answered, it
    // stayed suspended for ever with the notifier's frames awaiting it.
    ~Fixture()
    {
        window.reset(); // its screen would ask again meanwhile
        // The base's notifiers are still alive in this destructor, so a waiting fetch can return
        // to them. The nullopt ends it as a failed refresh.
        if (gate.resolved < gate.calls)
            gate.answer(std::nullopt);
    }
};

// Collects, in window coordinates, what the pointer painted and what every other widget did.
class RegionCounter final : public QObject
{
public:
    // Watches the window and the children it has now. Widgets made later go unseen, so the counter
    // belongs after the screen is complete.
    RegionCounter(QWidget* window, QWidget* pointer) : m_window(window), m_pointer(pointer)
    {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int pointerPaints = 0;
    int otherPaints = 0;
    // Both regions grow over the whole count and are not reset for each frame.
    QRegion underPointer;
    QRegion others;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // A paint region is in the widget's own coordinates. For a card at (20, 100) in the
        // window, a dirty area at (0, 0) is recorded at (20, 100), which makes regions of
        // different widgets comparable.
        const QRegion r = static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(m_window, QPoint()));
        if (w == m_pointer) {
            ++pointerPaints;
            underPointer += r;
        } else {
            ++otherPaints;
            others += r;
        }
        // The event is only observed; returning true would stop the widget from painting.
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_pointer;
};

} // namespace

// Which cards the choice screen offers, what their taps do, and how it looks.
class TestSystemChoiceScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MemoryVault m_vault;
    int m_run = 0;
    std::unique_ptr<ScaledClock> m_clock;

    // A new directory for each call, so a default or a last choice never carries over to another
    // test.
    QString nextPath() { return m_dir.filePath(QString::number(++m_run) + u"/prefs.sqlite"_s); }

private slots:
    void initTestCase()
    {
        installAppFonts();
        // Waits run forty times faster than real time.
        m_clock = std::make_unique<ScaledClock>(40.0);
    }
    // Tests below switch language and theme for the whole process; without this reset the next one
    // would inherit them.
    void init()
    {
        LanguageScope::current().setCode(u"en"_s);
        AppTheme::instance().setLight(true);
    }

    // An admin gets all three cards whatever the record says, even none. A collector gets only
    // what the record opens, and so nothing while it is unknown.
    void cardsFollowRoleAndAccess_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<AccountSystemsStatus>>("record");
        QTest::addColumn<QList<ManagementSystem>>("expected");
        const QList<ManagementSystem> all{ManagementSystem::orvex, ManagementSystem::earthlink, ManagementSystem::sas4};
        QTest::newRow("admin, record unknown") << u"admin"_s << std::optional<AccountSystemsStatus>() << all;
        QTest::newRow("admin, empty record") << u"admin"_s << std::optional(AccountSystemsStatus{}) << all;
        QTest::newRow("collector, record unknown")
            << u"collector"_s << std::optional<AccountSystemsStatus>() << QList<ManagementSystem>{};
        // The orvex card is shown with its access flag false, its entry being enough, while sas4
        // with the same flag is left out.
        QTest::newRow("collector, own entry and earthlink opened")
            << u"collector"_s
            << std::optional(status({{ManagementSystem::orvex, false}, {ManagementSystem::earthlink, true},
                   {ManagementSystem::sas4, false}}))
            << QList<ManagementSystem>{ManagementSystem::orvex, ManagementSystem::earthlink};
        QTest::newRow("collector, nothing opened")
            << u"collector"_s << std::optional(status({{ManagementSystem::sas4, false}})) << QList<ManagementSystem>{};
    }
    void cardsFollowRoleAndAccess()
    {
        QFETCH(QString, role);
        QFETCH(std::optional<AccountSystemsStatus>, record);
        QFETCH(QList<ManagementSystem>, expected);
        Fixture f(nextPath(), &m_vault, userWithRole(role));
        // Without a record the gate stays closed, which is the "unknown" state; the fixture's
        // destructor then ends the waiting fetch.
        if (record)
            f.gate.answer(*record);
        QTRY_COMPARE(f.accountSystems->state(), record);
        QCOMPARE(systemsOf(f.screen->visibleCards()), expected);
        // The empty message and the cards exclude each other.
        QCOMPARE(f.screen->isEmptyMessageShown(), expected.isEmpty());
    }

    // Built in Arabic, the screen turns with a change of language as the root turns the window:
    // direction and every text, the cards' included.
    void followsALanguageChange()
    {
        LanguageScope::current().setCode(u"ar"_s);
        Fixture f(nextPath(), &m_vault, userWithRole(u"admin"_s));
        f.gate.answer(AccountSystemsStatus{});
        QTRY_VERIFY(!f.screen->visibleCards().isEmpty());
        QCOMPARE(f.screen->layoutDirection(), Qt::RightToLeft);
        LanguageScope::current().setCode(u"en"_s);
        // The direction is set on the window alone; Qt passes it down to children that have set
        // none of their own.
        f.window->setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(f.screen->layoutDirection(), Qt::LeftToRight);
        const SystemCard* card = f.screen->visibleCards().constFirst();
        QCOMPARE(card->helpButton()->toolTip(), u"What is this?"_s);
        QCOMPARE(card->defaultButton()->toolTip(), u"Set as default"_s);
        QCOMPARE(card->accessibleName(), card->entry().nameEn);
    }

    // Counts the fetches along the way: the first comes from following the user, the second from
    // opening the screen and the third from the pull.
    void collectorSeesCardsOnceRefreshBringsAccess()
    {
        Fixture f(nextPath(), &m_vault, userWithRole(u"collector"_s));
        f.window->show();
        f.gate.answer(status({}));
        QTRY_VERIFY(f.screen->isEmptyMessageShown());
        // Opening the screen refreshes once after its first frame; pulling refreshes again.
        QTRY_COMPARE(f.gate.calls, 2);
        // The opening refresh is answered before the pull, so the third call can come only from
        // pullToRefresh.
        f.gate.answer(status({}));
        f.screen->pullToRefresh();
        QVERIFY(f.screen->isRefreshing());
        // The pull asks within the call itself, so no waiting is needed here.
        QCOMPARE(f.gate.calls, 3);
        f.gate.answer(status({{ManagementSystem::sas4, true}}));
        QTRY_VERIFY(!f.screen->isRefreshing());
        QCOMPARE(systemsOf(f.screen->visibleCards()), QList<ManagementSystem>{ManagementSystem::sas4});
        QVERIFY(!f.screen->isEmptyMessageShown());

        // A failed refresh stops the indicator and keeps the cards.
        f.screen->pullToRefresh();
        f.gate.answer(std::nullopt);
        QTRY_VERIFY(!f.screen->isRefreshing());
        QCOMPARE(systemsOf(f.screen->visibleCards()), QList<ManagementSystem>{ManagementSystem::sas4});
    }

    // The star of a card and the card itself are separate targets: the first only stores a
    // default, the second makes the system current.
    void tapsChooseAndToggleDefault()
    {
        Fixture f(nextPath(), &m_vault, userWithRole(u"admin"_s));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Clicks and scale checks wait until the cards have finished their entrance.
        QTRY_VERIFY(f.screen->isEntranceDone());
        for (SystemCard* c : f.screen->visibleCards())
            QVERIFY(!c->isDefault());

        SystemCard* earthlink = f.screen->cardFor(ManagementSystem::earthlink);
        QTest::mouseClick(earthlink->defaultButton(), Qt::LeftButton, {}, earthlink->defaultButton()->rect().center());
        QCOMPARE(f.defaultSystem.state(), std::optional(ManagementSystem::earthlink));
        QVERIFY(earthlink->isDefault());
        QCOMPARE(f.systems->state(), std::nullopt); // the default does not open anything
        QCOMPARE(f.store->text(u"management_system_default_v3_u1"_s), std::optional<QString>(u"earthlink"_s));

        SystemCard* sas4 = f.screen->cardFor(ManagementSystem::sas4);
        QTest::mouseClick(sas4->defaultButton(), Qt::LeftButton, {}, sas4->defaultButton()->rect().center());
        QVERIFY(sas4->isDefault());
        // There is one default at most, so giving it to sas4 takes it from earthlink.
        QVERIFY(!earthlink->isDefault());
        // The same button again clears the default, and its key is removed from the store.
        QTest::mouseClick(sas4->defaultButton(), Qt::LeftButton, {}, sas4->defaultButton()->rect().center());
        QCOMPARE(f.defaultSystem.state(), std::nullopt);
        QCOMPARE(f.store->text(u"management_system_default_v3_u1"_s), std::nullopt);

        // Pressing a card shrinks it; releasing restores it and opens the system.
        SystemCard* own = f.screen->cardFor(ManagementSystem::orvex);
        // Half the width across and 20 px above the bottom edge, a point used for both press and
        // release so that the release counts as a tap.
        const QPoint inside(own->width() / 2, own->height() - 20);
        QTest::mousePress(own, Qt::LeftButton, {}, inside);
        QVERIFY(own->pressed());
        QTRY_COMPARE(own->scale(), 0.975);
        // Pressing alone opens nothing; the system becomes current on release.
        QCOMPARE(f.systems->state(), std::nullopt);
        QTest::mouseRelease(own, Qt::LeftButton, {}, inside);
        QTRY_COMPARE(own->scale(), 1.0);
        QCOMPARE(f.systems->state(), std::optional(ManagementSystem::orvex));
        QCOMPARE(f.store->text(u"management_system_last_v3_u1"_s), std::optional<QString>(u"orvex"_s));
    }

    void helpOpensExplanation()
    {
        Fixture f(nextPath(), &m_vault, userWithRole(u"admin"_s));
        f.window->show();
        SystemCard* sas4 = f.screen->cardFor(ManagementSystem::sas4);
        QTest::mouseClick(sas4->helpButton(), Qt::LeftButton, {}, sas4->helpButton()->rect().center());
        QTRY_VERIFY(f.window->findChild<SystemExplanationDialog*>());
        // The help button lies on the card, yet its click must not also choose the system.
        QCOMPARE(f.systems->state(), std::nullopt);
        // Over a black barrier at 55 %, growing from 0.94 as it fades in over 220 ms.
        const ModalRoute* route = ModalRoute::of(f.window->findChild<SystemExplanationDialog*>());
        QVERIFY(route);
        QCOMPARE(route->look().scrimOpacity, 0.55);
        QVERIFY(route->look().scale);
        QCOMPARE(route->look().scaleFrom, 0.94);
        QCOMPARE(route->look().duration, std::chrono::milliseconds(220));
    }

    void explanationsAndSiteLink()
    {
        QCOMPARE(systemExplanations(ManagementSystem::earthlink)->features.size(), 7);
        QCOMPARE(systemExplanations(ManagementSystem::sas4)->features.size(), 6);
        // The two lists share this title at different places: second for sas4, first for
        // earthlink.
        QCOMPARE(systemExplanations(ManagementSystem::sas4)->features[1].titleEn,
            systemExplanations(ManagementSystem::earthlink)->features[0].titleEn);
        QVERIFY(systemExplanations(ManagementSystem::earthlink)->siteAddress.isEmpty());
        QVERIFY(systemExplanations(ManagementSystem::sas4)->siteAddress.isEmpty());
        QCOMPARE(displaySiteAddress(u"https://orvex.example/"_s), u"orvex.example"_s);
        QCOMPARE(displaySiteAddress(u"https://orvex.example/a/"_s), u"orvex.example/a"_s);
    }

    // The name is trimmed before its first letter is taken and upper-cased, so " ahmed " gives
    // "A"; a name of spaces only gives "?".
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << u" ahmed "_s << u"A"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        QTest::newRow("arabic") << u"علي"_s << u"ع"_s;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(nameInitial(name), initial);
    }

    void savedAccountRows()
    {
        SavedAccount ended{u"2"_s, u"sara"_s, u""_s, u"collector"_s, u""_s, {}, {}, 0};
        SavedAccountRow row(ended, false, [] {});
        // A collector's row carries a role chip; the admin's row further down has none.
        QVERIFY(row.roleChip());
        QCOMPARE(row.roleChip()->label(), translate("col_role"));
        QCOMPARE(row.subtitle(), translate("switch_needs_password_row"));
        QVERIFY(!row.trailing()); // no remove action, not current

        SavedAccount admin{u"3"_s, u"ali"_s, u"Ali"_s, u"admin"_s, u"tok"_s, {}, {}, 0};
        // A remove action is passed here, but being the current account goes before it.
        SavedAccountRow current(
            admin, true, [] {}, [] {});
        QVERIFY(!current.roleChip());
        QCOMPARE(current.subtitle(), u"@ali"_s);
        QVERIFY(qobject_cast<QAbstractButton*>(current.trailing()) == nullptr); // the chip, no remove button
    }

    // Pictures of the screen and of an explanation, in both languages and both themes.
    void shadowsReachPastTheirItems_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    // The welcome circle's green shadow shows beside the circle on the start side, where the
    // header's own edge used to cut it off; every shown card's shadow is drawn whole, past the
    // gap below it.
    void shadowsReachPastTheirItems()
    {
        QFETCH(QString, language);
        LanguageScope::current().setCode(language);
        Fixture f(nextPath(), &m_vault, userWithRole(u"admin"_s));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.screen->isEntranceDone());
        const QImage image = f.window->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        // How far green exceeds red at a point given in window coordinates. A neutral grey gives 0
        // and a green tint a positive number. The point is scaled first because the image is in
        // device pixels: at a ratio of 2, (10, 10) is pixel (20, 20).
        const auto greenLead = [&](QPointF at) {
            const QColor c = image.pixelColor((at * dpr).toPoint());
            return c.green() - c.red();
        };

        WelcomeHeader* welcome = f.screen->welcomeHeader();
        // The circle is in the header's coordinates and the image shows the whole window, so it
        // has to be moved.
        const QRectF circle = welcome->circle().translated(welcome->mapTo(f.window.get(), QPointF(0, 0)));
        const bool rtl = language == u"ar"_s;
        // Two pixels outside the circle on the side where a line starts: right in Arabic, left in
        // English.
        const QPointF beside(rtl ? circle.right() + 2 : circle.left() - 2, circle.center().y() + 6);
        // Sixteen pixels further out at the same height, so the two samples differ by the shadow
        // and not by their place down the page.
        const QPointF clear(rtl ? beside.x() + 16 : beside.x() - 16, beside.y()); // where the shadow has faded
        // The lead of more than 6 keeps small colour differences in the background from passing as
        // a shadow; a failure prints both values.
        QVERIFY2(greenLead(beside) > greenLead(clear) + 6,
            qPrintable(u"%1 vs %2"_s.arg(greenLead(beside)).arg(greenLead(clear))));

        const QList<std::pair<QRectF, qreal>> painted = f.screen->paintedShadows();
        // An admin has three cards here, so four shadows are expected.
        QCOMPARE(painted.size(), 1 + f.screen->visibleCards().size());
        for (SystemCard* card : f.screen->visibleCards()) {
            // Shadows are compared in the page's coordinates, and the rectangle must match the
            // card's box exactly.
            const QRectF box(card->mapTo(f.screen->page(), QPointF(0, 0)), card->size());
            const auto it = std::find_if(painted.begin(), painted.end(), [&](const auto& s) { return s.first == box; });
            QVERIFY(it != painted.end());
            QCOMPARE(it->second, 1.0);
            // The card's parent must hold no shadow widget of its own, so the shadow comes from
            // the painted list just checked.
            QVERIFY(!card->parentWidget()->findChild<ShadowCaster*>());
        }
    }

    // Left alone, the signed-in choice screen repaints nothing but what lies under the guide
    // pointer's moving pieces, and those frames come from the shared decorative tick.
    void idleScreenRepaintsOnlyUnderThePointer()
    {
        Fixture f(nextPath(), &m_vault, userWithRole(u"admin"_s));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.screen->isEntranceDone());
        GuidePointer* pointer = f.screen->guidePointer();
        QTRY_VERIFY(pointer->isTicking());
        QVERIFY(SharedTicker::instance().isRunning());

        // Installed only after the entrance is over and the pointer ticks, so paints from the
        // opening are not counted.
        RegionCounter counter(f.window.get(), pointer);
        // Forty pointer paints give its pieces time to move; the 20 s limit allows for a slow
        // machine.
        QVERIFY(QTest::qWaitFor([&] { return counter.pointerPaints >= 40; }, 20000));
        QVERIFY(counter.otherPaints > 0); // the cards under the comet's path are painted with it
        // What is left was painted by another widget at a place the pointer did not paint at any
        // time during the count, so a single stray repaint is enough to fail.
        const QRegion outside = counter.others - counter.underPointer;
        QVERIFY2(outside.isEmpty(),
            qPrintable(u"painted outside the pointer's pieces: %1,%2 %3x%4"_s.arg(outside.boundingRect().x())
                           .arg(outside.boundingRect().y())
                           .arg(outside.boundingRect().width())
                           .arg(outside.boundingRect().height())));
    }

    // Every pairing of the two languages with the two themes; the row's name becomes part of the
    // picture's file name.
    void pictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("light");
        QTest::newRow("ar-light") << u"ar"_s << true;
        QTest::newRow("ar-dark") << u"ar"_s << false;
        QTest::newRow("en-light") << u"en"_s << true;
        QTest::newRow("en-dark") << u"en"_s << false;
    }
    void pictures()
    {
        QFETCH(QString, language);
        QFETCH(bool, light);
        LanguageScope::current().setCode(language);
        AppTheme::instance().setLight(light);
        // Hands the chosen theme to the application before the window is built.
        AppTheme::instance().applyToApplication();
        const QString path = nextPath();
        {
            // Seeds a default for the same user and path before the fixture opens them, so the
            // pictures show earthlink's card as the default. The block lets go of this store
            // first.
            auto store = QCoro::waitFor(LocalStore::open(path, &m_vault));
            store->setText(u"management_system_default_v3_u1"_s, u"earthlink"_s);
        }
        Fixture f(path, &m_vault, userWithRole(u"admin"_s));
        f.screen->setPendingCollections(2);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.screen->isEntranceDone());
        // Saving a picture does not create missing directories. The path is a string macro that
        // the build must define.
        QDir().mkpath(QStringLiteral(ORVEX_PICTURES_DIR));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The row "ar-light" is saved as system_choice-ar-light.png, so the rows do not overwrite
        // each other.
        QVERIFY(f.window->grab().save(QStringLiteral(ORVEX_PICTURES_DIR) + u"/system_choice-"_s + tag + u".png"_s));

        SystemCard* own = f.screen->cardFor(ManagementSystem::orvex);
        QTest::mouseClick(own->helpButton(), Qt::LeftButton, {}, own->helpButton()->rect().center());
        QTRY_VERIFY(f.window->findChild<SystemExplanationDialog*>());
        auto* dialog = f.window->findChild<SystemExplanationDialog*>();
        // Its entrance has landed: faded in and grown to full size.
        QTRY_VERIFY(ModalRoute::of(dialog) && ModalRoute::of(dialog)->entrance() >= 1.0);
        QVERIFY(
            f.window->grab().save(QStringLiteral(ORVEX_PICTURES_DIR) + u"/system_explanation-"_s + tag + u".png"_s));
    }
};

// Widgets, fonts and window grabs need a QApplication.
QTEST_MAIN(TestSystemChoiceScreen)
#include "tst_system_choice_screen.moc"
