/*
 * Shows the router screens and forms over a real controller and a scripted backend, and checks
 * what the user would see and what is sent. Most tests script their replies, start a signed-in
 * session with no router chosen through session, build the screen and then wait with the QTRY
 * macros, because replies arrive through the event loop. Widgets are found by object name or type,
 * so those names are part of what the tests rely on. The delete dialog is tested without a
 * session, and the status poller without a screen.
 */
#include "../controller/controller_fixture.h"

#include "app/base/app_foreground.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/icon_button.h"
#include "app/routers/ppp_status_poller.h"
#include "app/routers/ui/router_choice_screen.h"
#include "app/routers/ui/router_forms.h"
#include "app/routers/ui/router_validation_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

const QString kList = u"orvex-api/router/list.php"_s;

SessionUser userWithRole(const QString& role)
{
    return SessionUser::fromJson(userJson(u"15"_s, role).get_object());
}

// Ids run from 1 to count, with names such as "Router 1". A count of 0 gives an empty array, which
// is a successful reply and not a failed load.
JsonValue listJson(int count)
{
    JsonArray list;
    for (int i = 1; i <= count; ++i)
        list.push_back(routerJson(QString::number(i), u"Router "_s + QString::number(i)));
    JsonObject data;
    data["routers"] = list;
    return data;
}

AppController& session(ControllerFixture& f, const QString& role = u"admin"_s)
{
    f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
    f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"1"_s, {})));
    f.backend.setDefault(u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(js("{}")));
    // The language is fixed before any screen is built, since the tests compare English texts such
    // as "Required".
    LanguageScope::current().setCode(u"en"_s);
    return f.start(u"tok"_s, QString(), userWithRole(role));
}

// Searches the whole tree below root and returns null when nothing matches, so it also serves to
// check that a widget is absent.
template <typename T> T* child(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

} // namespace

// The router screens over the controller and a scripted backend.
class TestRouterScreens : public QObject
{
    Q_OBJECT
private slots:
    void actionsFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("manages");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("manager") << u"admin"_s << true << false;
        QTest::newRow("collector") << u"collector"_s << false << false;
        QTest::newRow("super admin") << u"super_admin"_s << true << true;
    }
    void actionsFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, manages);
        QFETCH(bool, superAdmin);
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson(2)));
        auto& c = session(f, role);
        RouterChoiceScreen screen(c, nullptr);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 2);
        // A button the role may not use is not created at all, so its absence is checked rather
        // than its visibility.
        QCOMPARE(child<QWidget>(&screen, u"addRouterButton"_s) != nullptr, manages);
        QCOMPARE(child<QWidget>(&screen, u"superAdminButton"_s) != nullptr, superAdmin);
        QVERIFY(child<QWidget>(&screen, u"changeSystemButton"_s));
        for (RouterTile* tile : screen.tiles())
            QCOMPARE(tile->menuButton() != nullptr, manages);

        // Anyone may choose; the choice becomes current.
        QSignalSpy chosen(screen.tiles().first(), &RouterTile::chosen);
        QTest::mouseClick(screen.tiles().first(), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        // The click emits chosen at once, but the session takes over the router later, so the
        // state and the tile's mark are polled.
        QTRY_COMPARE(c.state().routerId, u"1"_s);
        QTRY_VERIFY(screen.tiles().first()->isCurrent());
    }

    // A list rebuilt while a router's menu is open (a reply, a theme or connectivity change) closed
    // the menu's tile under it: the menu, its child, was freed inside its own event loop.
    void aListRebuiltUnderAnOpenMenuClosesIt()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson(2)));
        auto& c = session(f);
        RouterChoiceScreen screen(c, nullptr);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 2);
        // QPointer turns null when the tile is destroyed, which lets the test see the old tile go
        // without touching freed memory.
        QPointer<RouterTile> tile = screen.tiles().first();
        QSignalSpy chosen(tile.data(), &RouterTile::actionChosen);
        bool menuWasOpen = false;
        bool leftOpen = false;
        // Has to be queued before the click, because the click returns only when the menu has
        // closed. The zero timer fires inside the menu's own event loop.
        QTimer::singleShot(0, &screen, [&] {
            menuWasOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
            // The theme signal makes the screen rebuild its list while the menu is still open.
            emit AppTheme::instance().themeChanged(0);
            // Should the menu outlive the rebuild, the test must still end.
            QTimer::singleShot(2000, &screen, [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    leftOpen = true;
                    popup->close();
                }
            });
        });
        // Blocks until the menu closes, either through the rebuild or through the fallback timer,
        // which sets leftOpen.
        tile->menuButton()->click();
        QVERIFY(menuWasOpen);
        // The old tile may be destroyed a little later than the rebuild, once control is back in
        // the event loop, so this waits.
        QTRY_VERIFY(!tile);
        QVERIFY(!leftOpen);
        // A menu closed by the rebuild must not count as a chosen action. The two tiles found next
        // belong to the new list.
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(screen.tiles().size(), 2);
    }

    void aFailedFirstLoadOffersARetry()
    {
        ControllerFixture f;
        f.backend.enqueue(kList, FakeReply::failure(u"Server down"_s, 500));
        f.backend.setDefault(kList, FakeReply::success(listJson(1)));
        auto& c = session(f);
        RouterChoiceScreen screen(c, nullptr);
        screen.show();
        QTRY_VERIFY(child<QWidget>(&screen, u"routersError"_s));
        // A failed load must not look like an empty list, or the user would be invited to add
        // routers that may already exist.
        QVERIFY(!child<QWidget>(&screen, u"routersEmpty"_s));
        auto* retry = child<QAbstractButton>(&screen, u"retryButton"_s);
        QVERIFY(retry);
        // The queued failure is used up, so the retry gets the default reply with one router.
        retry->click();
        QTRY_COMPARE(screen.tiles().size(), 1);
    }

    void anEmptyListInvitesTheManagerToAdd()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson(0)));
        auto& c = session(f);
        RouterChoiceScreen screen(c, nullptr);
        screen.show();
        // Waits for the one list request first; the empty state is then expected from its reply.
        QTRY_COMPARE(f.backend.count(kList), 1);
        QTRY_VERIFY(child<QWidget>(&screen, u"routersEmpty"_s));
        QVERIFY(child<QWidget>(&screen, u"emptyAddButton"_s));
    }

    void aWrongSecretCodeShowsOnTheScreen()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson(1)));
        f.backend.enqueue(u"orvex-api/router/delete.php"_s, FakeReply::failure(u"Wrong secret code"_s, 403));
        auto& c = session(f);
        RouterChoiceScreen screen(c, nullptr);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 1);
        // Calls the step behind the dialog directly, with the code already given. After the
        // refusal the server's message is kept and the tile stays.
        await(screen.deleteWithCode(screen.tiles().first()->router(), u"0000"_s));
        QCOMPARE(screen.lastError(), u"Wrong secret code"_s);
        QCOMPARE(screen.tiles().size(), 1);
    }

    void theDeleteDialogSendsOnlyATrimmedCode()
    {
        DeleteRouterDialog dialog(u"en"_s, u"Main"_s);
        auto* field = child<DecoratedTextField>(&dialog, u"secretCode"_s);
        auto* button = child<QAbstractButton>(&dialog, u"deleteButton"_s);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        // Spaces alone trim to nothing, so the button stays disabled; " 42 " enables it and is
        // handed over as "42".
        field->lineEdit()->setText(u"   "_s);
        QVERIFY(!button->isEnabled());
        field->lineEdit()->setText(u" 42 "_s);
        QVERIFY(button->isEnabled());
        QCOMPARE(dialog.code(), u"42"_s);
    }

    void theAddFormShowsTestResultsAndRefusals()
    {
        ControllerFixture f;
        // The identity is a single space and counts as missing, so the result card gets no row for
        // it.
        f.backend.setDefault(u"orvex-api/router/test_connection.php"_s,
            FakeReply::success(js("{'reachable':true,'latency_ms':4,'identity':' '}")));
        f.backend.enqueue(u"orvex-api/router/add.php"_s, FakeReply::failure(u"Router unreachable"_s, 422));
        auto& c = session(f);
        AddRouterForm form(c);
        form.show();

        // Nothing typed: the name, address and password fail; nothing is sent.
        await(form.submit());
        QCOMPARE(form.nameField()->errorText(), u"Required"_s);
        QCOMPARE(form.ipField()->errorText(), u"Required"_s);
        QCOMPARE(form.passwordField()->errorText(), u"Required"_s);
        QCOMPARE(f.backend.count(u"orvex-api/router/add.php"_s), 0);

        // The last group, 300, is above 255, so the test ends with the form's own message and
        // without a result.
        form.ipField()->setText(u"10.0.0.300"_s);
        form.passwordField()->setText(u"pw"_s);
        await(form.testConnection());
        QCOMPARE(form.errorText(), u"Invalid IP address."_s);
        form.ipField()->setText(u"10.0.0.1"_s);
        // The name is still empty here: testing the connection does not ask for it, while
        // submitting does.
        await(form.testConnection());
        QVERIFY(form.testResult());
        QCOMPARE(form.findChild<ConnectionTestCard*>()->detailRows(), 1); // latency only

        form.nameField()->setText(u"Main"_s);
        await(form.submit());
        QCOMPARE(form.errorText(), u"Router unreachable"_s);
        // After a refusal the form stays open with its button enabled, so the typed values can be
        // corrected and sent again.
        QVERIFY(form.isVisible());
        QVERIFY(form.addButton()->isEnabled());
    }

    void editingWaitsForTheStoredValues()
    {
        ControllerFixture f;
        const QString details = u"orvex-api/router/details.php"_s;
        const QString update = u"orvex-api/router/update.php"_s;
        // The first read of the stored values fails and the second, started by the retry button,
        // succeeds.
        f.backend.enqueue(details, FakeReply::failure(u"Not reachable"_s, 500));
        f.backend.enqueue(details,
            FakeReply::success(
                js("{'name':'Main','ip_address':'','api_username':'api','monitor_interface':'ether2'}")));
        f.backend.setDefault(update, FakeReply::success(js("{'name':'Main 2'}")));
        auto& c = session(f);
        RouterEditForm form(c, u"7"_s);
        form.show();
        QTRY_VERIFY(!form.isLoading());
        QCOMPARE(form.errorText(), u"Not reachable"_s);
        QVERIFY(!form.saveButton()->isEnabled());
        QVERIFY(form.retryButton()->isVisible());
        // Submitting directly goes past the disabled button and must still send nothing, since the
        // fields do not hold the stored values yet and would overwrite them.
        await(form.submit());
        QCOMPARE(f.backend.count(update), 0);

        form.retryButton()->click();
        QTRY_VERIFY(form.isLoaded());
        QVERIFY(form.saveButton()->isEnabled());
        QCOMPARE(form.userField()->text(), u"api"_s);
        // An empty stored address is shown as empty and does not keep the form from loading or
        // saving.
        QCOMPARE(form.ipAddress(), QString());
        form.nameField()->setText(u"  Main 2 "_s);
        await(form.submit());
        const RecordedRequest sent = f.backend.requestsTo(update).first();
        QCOMPARE(sent.field(u"name"_s), u"Main 2"_s);
        // No password was typed, so the request leaves the field out instead of sending an empty
        // one.
        QVERIFY(sent.field(u"api_password"_s).isNull());
        // The test never sets this value: it comes from the loaded details and must go back
        // unchanged, or saving a new name would lose it.
        QCOMPARE(sent.field(u"monitor_interface"_s), u"ether2"_s);
        QVERIFY(form.isHidden());
    }

    void systemErrorsFilterBySeverity()
    {
        ControllerFixture f;
        f.backend.enqueue(u"orvex-api/router/logs.php"_s,
            FakeReply::success(js("{'logs':[{'level':'error','topics':['a','b','c','d','e'],'message':'x'},"
                                  "{'level':'info','message':'y'}]}")));
        f.backend.enqueue(u"orvex-api/router/logs.php"_s, FakeReply::failure(u"down"_s, 500));
        auto& c = session(f);
        SystemErrorsScreen screen(c, u"7"_s);
        screen.show();
        QTRY_VERIFY(screen.logs().has_value());
        QCOMPARE(screen.findChildren<RouterLogCard*>().size(), 2);
        // The entry has five topics and its card shows three at most.
        QCOMPARE(screen.findChildren<RouterLogCard*>().first()->topicCount(), 3);
        screen.setFilter(u"warning"_s);
        // The loaded lines are an error and an info, so the warning filter matches none and shows
        // its own text, distinct from an empty log.
        QVERIFY(child<QWidget>(&screen, u"noLogsForFilter"_s));
        screen.setFilter(u"error"_s);
        QCOMPARE(screen.findChildren<RouterLogCard*>().size(), 1);
        // A failed reload keeps the lines.
        screen.refreshButton()->click();
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.error(), u"down"_s);
        // One card and not two: the error filter chosen before the reload still applies to the
        // lines that were kept.
        QCOMPARE(screen.findChildren<RouterLogCard*>().size(), 1);
        // The message panel would take the place of the lines, so it must not appear while there
        // are lines to show.
        QVERIFY(!child<QWidget>(&screen, u"messagePanel"_s));
    }

    void validationShowsItsGroupsAndErrors()
    {
        ControllerFixture f;
        f.backend.enqueue(u"orvex-api/router/validate_settings.php"_s,
            FakeReply::success(js("{'all_ok':false,'profiles':{'required':['A','b'],'present':['A','B'],"
                                  "'missing':['b']},'queue_types':{'count_total':4}}")));
        f.backend.enqueue(u"orvex-api/router/validate_settings.php"_s, FakeReply::failure(u"No route"_s, 500));
        auto& c = session(f);
        RouterValidationScreen screen(c, u"7"_s);
        screen.show();
        QTRY_VERIFY(screen.result().has_value());
        // Required are "A" and "b", present are "A" and "B". Only "A" matches exactly, which gives
        // one present chip and one absent chip.
        QCOMPARE(screen.findChildren<TintChip*>(u"presentChip"_s).size(), 1);
        QCOMPARE(screen.findChildren<TintChip*>(u"absentChip"_s).size(), 1); // "b" is not "B"
        QCOMPARE(screen.findChildren<TintChip*>(u"missingChip"_s).size(), 1);
        QStringList pills;
        for (TintChip* pill : screen.findChildren<TintChip*>(u"groupPill"_s))
            pills << pill->text();
        QVERIFY(pills.contains(u"Missing: 1"_s));
        // Only the profiles part of the reply names a missing entry. The two other pills read
        // "Nothing missing", because a list that is not in the reply counts as empty.
        QCOMPARE(pills.count(u"Nothing missing"_s), 2);

        screen.refreshButton()->click();
        // The button is disabled as soon as a load starts, so a second click cannot start another
        // one beside it.
        QVERIFY(!screen.refreshButton()->isEnabled());
        QTRY_VERIFY(!screen.isLoading());
        // Here a failed reload does bring up the message panel, although an earlier result had
        // been shown.
        QVERIFY(child<QWidget>(&screen, u"messagePanel"_s));
    }

    void theLiveStatusPollRestsWhileHiddenOrBusy()
    {
        ControllerFixture f;
        const QString status = u"orvex-api/reseller/user_status.php"_s;
        // The first reply is held back long enough for several ticks to pass while the read is
        // still running.
        f.backend.enqueue(status, FakeReply::success(js("{'status':'online'}")).after(10s));
        f.backend.setDefault(status, FakeReply::success(js("{'status':'offline'}")));
        auto& c = session(f);
        PppStatusPoller poller(c.client(), u"7"_s, u"ali"_s);
        // Creating the poller starts nothing; it waits until its page is reported visible.
        QVERIFY(!poller.isPolling());
        QCOMPARE(poller.loadsStarted(), 0);

        poller.setPageVisible(true);
        QVERIFY(poller.isPolling());
        // The first read starts as soon as the page becomes visible, without waiting for a tick.
        QCOMPARE(poller.loadsStarted(), 1);
        // Ticks pass while the first read still runs: none starts another.
        QTRY_VERIFY(poller.ticks() >= 2);
        QCOMPARE(poller.loadsStarted(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(poller.status().has_value(), 3000);
        QVERIFY(poller.status()->online);
        // Once the slow read has ended, a later tick may start the next one.
        QTRY_VERIFY(poller.loadsStarted() >= 2);

        // Polling needs both the app in the foreground and the page visible. Losing either stops
        // it, and it resumes by itself when the app returns while the page is still visible.
        AppForeground::instance().setValue(false);
        QVERIFY(!poller.isPolling());
        AppForeground::instance().setValue(true);
        QVERIFY(poller.isPolling());
        poller.setPageVisible(false);
        QVERIFY(!poller.isPolling());
    }
};

QTEST_MAIN(TestRouterScreens)
#include "tst_router_screens.moc"
