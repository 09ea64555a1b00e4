// The support screens over the sample backend on 127.0.0.1: the centre of a manager and of the
// staff (cards, unread pill, manager's name, filters, the manage sheet and its two-step delete),
// the new-ticket sheet, and the chat (sides, seen ticks, typing, the composer by state).
// ORVEX_SHOTS_DIR=<folder> saves the screens in Arabic and English, light and dark.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/net/open_support_tickets.h"
#include "app/session/session_api.h"
#include "app/support/support_api.h"
#include "app/support/ui/new_ticket_sheet.h"
#include "app/support/ui/support_center_screen.h"
#include "app/support/ui/support_chat_screen.h"
#include "app/support/ui/support_registration.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/navigator_root.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include "app/kit/text_area.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Blocks until the sign-in has ended, so the server must already be running. The token is copied
// into the client's token source, which therefore needs nothing from this function once it has
// returned.
std::shared_ptr<BackendClient> signedInClient(const QString& baseUrl, const QString& user, const QString& password)
{
    auto signIn = SessionApi(BackendClient::configure(baseUrl, [] { return QString(); })).signIn(user, password);
    const auto result = QCoro::waitFor(std::move(signIn));
    const QString token = result.isSuccess() ? result.value().token : QString();
    return BackendClient::configure(baseUrl, [token] { return token; });
}

// Language, layout direction and theme belong to the whole process, not to a window. Call it
// before the widgets are built, so that they come up in this look; cleanup() sets it back after
// each test.
void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

// A window with a navigator and an overlay, as the program's root holds them.
struct Window
{
    ScaledClock clock{10};
    // Declared before the root widget, so the pages inside the root are destroyed while the server
    // still exists.
    sample::SampleBackend server{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> manager;
    std::shared_ptr<BackendClient> staff;
    QWidget root;
    // Points into the root widget's content and is not deleted here.
    AppNavigator* navigator = nullptr;

    Window()
    {
        if (server.start() == 0)
            qFatal("sample backend did not start");
        manager = signedInClient(server.baseUrl(), u"manager"_s, u"manager123"_s);
        staff = signedInClient(server.baseUrl(), u"staff"_s, u"staff123"_s);
        navigator = fillRootWithNavigator(root);
        // An empty page at the bottom, so each screen under test is pushed over something and can
        // be popped again.
        navigator->setHome(new QWidget);
        root.show();
        // Clicks and visibility checks need a window that is really on the screen; without one the
        // run ends here, since a constructor cannot fail a test cleanly.
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
    }
    // Runs before the root member is destroyed, so the program is not left with a pointer to a
    // navigator that is gone.
    ~Window() { setRootNavigator(nullptr); }
    // Copies the shared pointer into the function, so a screen keeps its client alive by itself.
    SupportClient as(const std::shared_ptr<BackendClient>& client) const
    {
        return [client] { return client; };
    }
    // Returns only when the page is the current one and the slide has ended: a click aims at a
    // widget's position, which still moves during the slide. The page is handed back so that a
    // test can create and push it in one line.
    template <typename Page> Page* push(Page* page)
    {
        [[maybe_unused]] auto pushed = navigator->push(page);
        if (!QTest::qWaitFor([&] { return navigator->currentPage() == page && !navigator->isSliding(); }))
            qFatal("page did not come up");
        return page;
    }
    // Finds the first visible widget of this type, and of this name if one is given, or null.
    // Several pages can hold widgets of the same name, and those on a hidden page are passed over.
    // The content is built again after loads, so look a widget up anew after each change instead
    // of keeping the pointer.
    template <typename T> T* shown(const QString& name = {}) const
    {
        for (T* w : root.findChildren<T*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Does nothing unless the folder is set, so the tests can call it freely without slowing a
    // normal run.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(400); // sheets and pages finish their entrance
        root.grab().save(folder + u"/support_"_s + name + u".png"_s);
    }
};

void await(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// The check returns from this helper only: with a null widget the failure is recorded and nothing
// is clicked, but the calling test goes on to its next line.
void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

// Each test opens its own window with a fresh server, so tickets changed or deleted in one test
// are back in the next. Screens load and redraw in the event loop, so the checks wait with QTRY_
// wherever a result comes from a request.
class TestSupportScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }
    // Runs after each test, failed ones too, so a test that sets no look of its own does not
    // inherit Arabic or the dark theme.
    void cleanup() { applyLook(u"en"_s, true); }

    void managersCentreAndNewTicket()
    {
        applyLook(u"en"_s, true);
        Window w;
        ToastLog toasts;
        auto* centre = w.push(new SupportCenterScreen(w.as(w.manager), false));
        QTRY_VERIFY(!centre->model().isLoading());
        QTRY_VERIFY(w.shown<QWidget>(u"supportNewTicket"_s));
        QVERIFY(!w.shown<QWidget>(u"supportFilters"_s));
        SupportTicketCard* open = w.shown<SupportTicketCard>(u"supportTicket-1"_s);
        QVERIFY(open);
        // The pill shows the ticket's unread count. A ticket with nothing unread has no pill at
        // all, not one that reads 0.
        QCOMPARE(open->findChild<QLabel*>(u"ticketUnread"_s)->text(), u"2"_s);
        QVERIFY(!w.shown<SupportTicketCard>(u"supportTicket-2"_s)->findChild<QLabel*>(u"ticketUnread"_s));
        QVERIFY(!open->findChild<QLabel*>(u"ticketAdmin"_s)); // a manager never sees the name
        // A long press does nothing in a manager's view.
        emit open->longPressed();
        // The absence of the sheet proves something only after it has had time to appear.
        QTest::qWait(50);
        QVERIFY(!w.shown<QWidget>(u"supportManageSheet"_s));

        click(w.shown<QWidget>(u"supportNewTicket"_s));
        NewSupportTicketSheet* sheet = nullptr;
        // The assignment inside the check is meant: it is repeated until the sheet is there, and
        // the pointer is then ready for the lines below.
        QTRY_VERIFY((sheet = w.shown<NewSupportTicketSheet>()));
        QCOMPARE(sheet->subjectEdit()->maxLength(), 120);
        // Each missing piece gives the same line, and nothing is sent.
        const int before = int(w.server.world().supportDesk.tickets.size());
        // Nothing is filled in yet, so the sheet refuses by itself.
        click(w.shown<QWidget>(u"supportSubmit"_s));
        QCOMPARE(sheet->error(), translate("support_fill_required"));
        click(w.shown<QWidget>(u"supportCategory-server_issue"_s));
        click(w.shown<QWidget>(u"supportCategory-server_issue"_s)); // tapped again, still chosen
        QCOMPARE(sheet->category(), u"server_issue"_s);
        // The blanks around the subject are there on purpose: the backend's record further down
        // must hold the text without them.
        sheet->subjectEdit()->setText(u"  Router 2 is slow  "_s);
        // Category and subject are now good, so the refusal can only come from the body: blanks
        // alone count as empty.
        sheet->bodyEdit()->setPlainText(u"   "_s);
        click(w.shown<QWidget>(u"supportSubmit"_s));
        QCOMPARE(sheet->error(), translate("support_fill_required"));
        QCOMPARE(int(w.server.world().supportDesk.tickets.size()), before);
        sheet->bodyEdit()->setPlainText(QString(3100, u'x'));
        // Of 3100 characters 3000 stay: the field cuts the text when it is set, before anything is
        // sent.
        QCOMPARE(sheet->bodyEdit()->toPlainText().size(), 3000);
        sheet->bodyEdit()->setPlainText(u"Pages take ten seconds since this morning."_s);
        w.shoot(u"new_ticket_en_light"_s);
        click(w.shown<QWidget>(u"supportSubmit"_s));
        QTRY_VERIFY(toasts.has(translate("support_created_ok"), ToastType::success));
        // Read straight from the backend's records, so it shows that one ticket was really stored
        // and not only announced.
        QCOMPARE(int(w.server.world().supportDesk.tickets.size()), before + 1);
        QCOMPARE(w.server.world().supportDesk.tickets.last().subject, u"Router 2 is slow"_s);
        // The list is read again: the new ticket comes first.
        QTRY_COMPARE(centre->model().tickets()->tickets.size(), before + 1);
        QCOMPARE(centre->model().tickets()->tickets.first().subject, u"Router 2 is slow"_s);
    }

    // The staff's panel counts the open tickets through the service the area provides.
    void theOpenTicketsAreCountedForThePanel()
    {
        Window w;
        PageTable table;
        ServiceRegistry services;
        AreaRegistry registry(table, services);
        // Fills both tables through the registry: the staff's page under its route, and the
        // counter as a service that the panel finds by its type alone.
        registerSupport(registry);
        QVERIFY(table.has(QString(routes::supportStaff)));
        const std::shared_ptr<OpenSupportTickets> counter = services.find<OpenSupportTickets>();
        QVERIFY(counter);
        const ApiResult<SupportTicketList> listed = QCoro::waitFor(SupportApi(w.staff).tickets());
        // At least one ticket must be open, otherwise the comparison below could be met by a
        // counter that answers 0 to everything.
        QVERIFY(listed.isSuccess() && listed.value().openCount > 0);
        QCOMPARE(QCoro::waitFor(counter->openCount(w.staff)), std::optional(listed.value().openCount));
        // A client for an address where no server is expected to answer. The counter must then
        // give no number at all, because a 0 would tell the panel that no ticket is open.
        const auto closed = BackendClient::configure(u"http://127.0.0.1:9/"_s, [] { return QString(); });
        QCOMPARE(QCoro::waitFor(counter->openCount(closed)), std::nullopt);
    }

    void staffCentreManagesTickets()
    {
        applyLook(u"en"_s, true);
        Window w;
        ToastLog toasts;
        auto* centre = w.push(new SupportCenterScreen(w.as(w.staff), true));
        QTRY_VERIFY(w.shown<QWidget>(u"supportFilters"_s));
        QVERIFY(!w.shown<QWidget>(u"supportNewTicket"_s));
        QTRY_VERIFY(w.shown<SupportTicketCard>(u"supportTicket-1"_s));
        // The same card that hides the manager's name in his own view carries it here.
        QVERIFY(w.shown<SupportTicketCard>(u"supportTicket-1"_s)->findChild<QLabel*>(u"ticketAdmin"_s));
        click(w.shown<QWidget>(u"supportFilter-in_progress"_s));
        QTRY_VERIFY(w.shown<SupportTicketCard>(u"supportTicket-2"_s));
        QVERIFY(!w.shown<SupportTicketCard>(u"supportTicket-1"_s));
        click(w.shown<QWidget>(u"supportFilter-all"_s));

        // The manage sheet: the current state cannot be chosen; another one is set and reported.
        QTRY_VERIFY(w.shown<SupportTicketCard>(u"supportTicket-1"_s));
        // The signal is sent directly, so the test does not have to hold the mouse down for the
        // time of a long press.
        emit w.shown<SupportTicketCard>(u"supportTicket-1"_s)->longPressed();
        QTRY_VERIFY(w.shown<QWidget>(u"supportManageSheet"_s));
        QVERIFY(!w.shown<QWidget>(u"manageStatus-open"_s)->isEnabled());
        QVERIFY(w.shown<QWidget>(u"manageStatus-resolved"_s)->isEnabled());
        w.shoot(u"manage_en_light"_s);
        click(w.shown<QWidget>(u"manageStatus-in_progress"_s));
        QTRY_VERIFY(toasts.has(translate("support_status_changed"), ToastType::success));
        // The toast alone does not show that the list is current, so the test also waits for the
        // reloaded ticket to carry the new state.
        QTRY_COMPARE(centre->model().tickets()->tickets.first().status, u"in_progress"_s);

        // Deleting takes the sheet and a confirmation; cancel sends nothing.
        QTRY_VERIFY(!w.shown<QWidget>(u"supportManageSheet"_s));
        // The change reloads the list: wait for the card to be built again before pressing it.
        QTRY_VERIFY(w.shown<SupportTicketCard>(u"supportTicket-1"_s));
        emit w.shown<SupportTicketCard>(u"supportTicket-1"_s)->longPressed();
        QTRY_VERIFY(w.shown<QWidget>(u"manageDelete"_s));
        click(w.shown<QWidget>(u"manageDelete"_s));
        ConfirmDialog* asking = nullptr;
        QTRY_VERIFY((asking = w.shown<ConfirmDialog>()));
        click(asking->cancelButton());
        QTRY_VERIFY(!w.shown<ConfirmDialog>());
        // A deletion sent by mistake would need a moment to reach the server, so the count is
        // taken only after this pause.
        QTest::qWait(100);
        QCOMPARE(w.server.world().supportDesk.tickets.size(), 3);
        QTRY_VERIFY(w.shown<SupportTicketCard>(u"supportTicket-1"_s));
        emit w.shown<SupportTicketCard>(u"supportTicket-1"_s)->longPressed();
        QTRY_VERIFY(w.shown<QWidget>(u"manageDelete"_s));
        click(w.shown<QWidget>(u"manageDelete"_s));
        // The pointer from the cancelled dialog is replaced here; the second round gets a dialog
        // of its own.
        QTRY_VERIFY((asking = w.shown<ConfirmDialog>()));
        click(asking->confirmButton());
        QTRY_VERIFY(toasts.has(translate("support_deleted_ok"), ToastType::success));
        // Three tickets less the confirmed one.
        QTRY_COMPARE(centre->model().tickets()->tickets.size(), 2);
    }

    void chatShowsBothSides()
    {
        applyLook(u"en"_s, true);
        Window w;
        auto* chat = w.push(new SupportChatScreen(w.as(w.manager), u"1"_s, false));
        QTRY_VERIFY(chat->model().thread());
        QTRY_VERIFY(w.shown<QWidget>(u"supportBubble-2"_s));
        // The manager's own bubble stands at the end side, the staff's at the start.
        const QWidget* mine = w.shown<QWidget>(u"supportBubble-2"_s);
        const QWidget* theirs = w.shown<QWidget>(u"supportBubble-1"_s);
        QVERIFY(mine->property("mine").toBool() && !theirs->property("mine").toBool());
        // Both positions are measured in the root, because positions within different parents
        // cannot be compared. English runs from left to right, so the end side has the larger x.
        QVERIFY(mine->mapTo(&w.root, QPoint()).x() > theirs->mapTo(&w.root, QPoint()).x());
        // Before the first poll no seen stamp is known, so the manager's reply has the single
        // tick. The staff's bubble has neither tick, since ticks belong to one's own replies.
        QVERIFY(mine->findChild<QWidget*>(u"sentTick"_s));
        QVERIFY(!theirs->findChild<QWidget*>(u"sentTick"_s) && !theirs->findChild<QWidget*>(u"seenTick"_s));
        QVERIFY(w.shown<QWidget>(u"supportComposer"_s));
        QVERIFY(!w.shown<QWidget>(u"supportCloseTicket"_s));
        // A poll brings the staff's seen stamp (a double tick) and their typing.
        await(chat->model().poll());
        QTRY_VERIFY(w.shown<QWidget>(u"supportTyping"_s));
        // The bubble is looked up again: the poll rebuilt the list, so the pointer taken above
        // must not be used any more.
        QTRY_VERIFY(w.shown<QWidget>(u"supportBubble-2"_s)->findChild<QWidget*>(u"seenTick"_s));
        // Taken once the seen tick is on the screen, so the rebuild caused by the first poll is
        // already in the number and a second poll without news must leave it unchanged.
        const int builds = chat->listBuilds();
        await(chat->model().poll());
        QCOMPARE(chat->listBuilds(), builds);
        // Typing changes the composer, not the list.
        chat->replyEdit()->setPlainText(u"Thank you"_s);
        QCOMPARE(chat->listBuilds(), builds);
        w.shoot(u"chat_manager_en_light"_s);
        click(w.shown<QWidget>(u"supportSend"_s));
        QTRY_VERIFY(chat->replyEdit()->toPlainText().isEmpty());
        // Four seeded replies and the one just sent.
        QTRY_COMPARE(chat->model().replies().size(), 5);
    }

    void staffChatClosesTheTicket()
    {
        applyLook(u"en"_s, true);
        Window w;
        ToastLog toasts;
        auto* chat = w.push(new SupportChatScreen(w.as(w.staff), u"2"_s, true));
        QPushButton* close = nullptr;
        QTRY_VERIFY((close = w.shown<QPushButton>(u"supportCloseTicket"_s)));
        // The button's text follows the composer: with no text it offers to close, with text to
        // reply and close.
        QVERIFY(close->text().contains(translate("support_close_ticket")));
        chat->replyEdit()->setPlainText(u"Fixed tonight."_s);
        QVERIFY(close->text().contains(translate("support_reply_and_close")));
        click(close);
        QTRY_VERIFY(toasts.has(translate("support_closed_ok"), ToastType::success));
        QCOMPARE(chat->model().status(), u"resolved"_s);
        QTRY_VERIFY(w.shown<QWidget>(u"supportResolved"_s));
        QVERIFY(!w.shown<QWidget>(u"supportCloseTicket"_s));
        QVERIFY(w.shown<QWidget>(u"supportComposer"_s)); // the staff may still write
        // A manager on the resolved ticket: the banner and no composer.
        auto* his = w.push(new SupportChatScreen(w.as(w.manager), u"2"_s, false));
        QTRY_VERIFY(his->model().thread());
        QTRY_VERIFY(w.shown<QWidget>(u"supportResolved"_s));
        // The staff's page below still has a composer of the same name; it does not count because
        // only visible widgets are found.
        QVERIFY(!w.shown<QWidget>(u"supportComposer"_s));
    }

    void pictures()
    {
        // Without a folder there is nowhere to save to, and the test has no other purpose, so it
        // is reported as skipped and not as passed.
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only for review (ORVEX_SHOTS_DIR)");
        for (const auto& [language, light] : {std::pair{u"ar"_s, true}, std::pair{u"ar"_s, false},
                 std::pair{u"en"_s, true}, std::pair{u"en"_s, false}}) {
            applyLook(language, light);
            const QString look = language + (light ? u"_light"_s : u"_dark"_s);
            Window w;
            w.push(new SupportCenterScreen(w.as(w.manager), false));
            QTest::qWait(300);
            w.shoot(u"centre_manager_"_s + look);
            // Back to the empty home page, so the staff's centre does not come up on top of the
            // manager's.
            w.navigator->pop();
            w.push(new SupportCenterScreen(w.as(w.staff), true));
            QTest::qWait(300);
            w.shoot(u"centre_staff_"_s + look);
            auto* chat = w.push(new SupportChatScreen(w.as(w.manager), u"1"_s, false));
            QTRY_VERIFY(chat->model().thread());
            // Brings the seen tick and the typing line into the picture, since both come only with
            // a poll.
            await(chat->model().poll());
            w.shoot(u"chat_manager_"_s + look);
            w.push(new SupportChatScreen(w.as(w.staff), u"1"_s, true));
            QTest::qWait(300);
            w.shoot(u"chat_staff_"_s + look);
        }
    }
};

// Widgets need the full application object, unlike the tests of the records and the endpoints.
QTEST_MAIN(TestSupportScreens)
#include "tst_support_screens.moc"
