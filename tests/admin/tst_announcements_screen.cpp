// The staff's announcement screens over the sample backend on 127.0.0.1: the centre's cards and
// filters, its error panel and retry, a card action asked and run (and one declined), and the
// editor picking managers by name and publishing to them.

#include "app/admin/announcements_state.h"
#include "app/admin/ui/announcement_editor.h"
#include "app/admin/ui/announcements_screen.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/overlay_host.h"
#include "app/kit/popup_menu.h"
#include "app/kit/toast_center.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/toast_log.h"

#include "app/kit/text_area.h"
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own started sample backend, a signed-in client and a visible 420 by 900
// window, then adds a screen to that window and drives it through its buttons, menus and dialogs.
// The screens are given a function that returns the client, not the client itself, so a test can
// swap the client under a screen that is already open. Replies arrive on later turns of the event
// loop, so they are awaited before their effects are compared. The checks read both what the
// widgets show and what the screen's state holds.
struct Staff
{
    Staff()
    {
        // The tests compare English texts, so the language is fixed before any screen is built.
        LanguageScope::current().setCode(u"en"_s);
        sample::SampleBackend::Options options;
        // Clock and date are pinned to the same day, so the backend's time does not depend on when
        // the test runs.
        options.clock = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
        options.today = QDate(2026, 3, 10);
        sample = std::make_unique<sample::SampleBackend>(options);
        // A result of 0 means that nothing is listening; qFatal ends the program, because no test
        // here can go on without the server.
        if (sample->start() == 0)
            qFatal("sample backend did not start");
        // Has to follow start(), since the sign-in talks to the backend at its base URL.
        client = signedInSession(sample->baseUrl(), u"staff"_s, u"staff123"_s).client;
        root.resize(420, 900);
        layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        OverlayHost::install(&root);
        // Qt reports a child as invisible while its window is hidden, so without this waitFor
        // would run to its time limit.
        root.show();
    }
    // The toast centre is shared by the whole program and outlives this object; hiding it keeps
    // one test's toast out of the next.
    ~Staff() { ToastCenter::instance().hide(); }

    std::function<std::shared_ptr<BackendClient>()> clients()
    {
        // Captures this and reads the member at each call, so a client assigned later is the one
        // handed out. The function must not be called after this object is gone.
        return [this] { return client; };
    }
    AnnouncementsScreen* centre()
    {
        auto* screen = new AnnouncementsScreen(new AnnouncementsCentreState(clients()), nullptr);
        // The layout makes root the screen's parent, so root deletes it.
        layout->addWidget(screen);
        return screen;
    }
    // Ids in card order, so one comparison checks both which cards are shown and how they are
    // ordered.
    static QList<qint64> shown(AnnouncementsScreen* screen)
    {
        QList<qint64> ids;
        for (AnnouncementListItem* card : screen->cards())
            ids.append(card->item().id);
        return ids;
    }
    // Looks again until a visible T turns up, for at most 5 seconds. After that it returns what
    // the last look gave: null when there is no such child, or one that is still hidden.
    template <class T> T* waitFor(const QString& name = {})
    {
        T* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = name.isEmpty() ? root.findChild<T*>() : root.findChild<T*>(name);
                return found && found->isVisible();
            },
            5000);
        return found;
    }

    // Members are destroyed in reverse order: root with its screens first, then this handle on the
    // client, then the backend, so the widgets are gone before the server stops.
    std::unique_ptr<sample::SampleBackend> sample;
    std::shared_ptr<BackendClient> client;
    QWidget root;
    QVBoxLayout* layout = nullptr;
};

// The colour a menu entry's text is drawn in.
struct MenuProbe : AppMenu
{
    // initStyleOption is protected in QMenu, hence the subclass. It fills the option that painting
    // would use, so the colour can be read without drawing anything.
    QColor textColourOf(QAction* entry) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, entry);
        return option.palette.color(QPalette::Text);
    }
};

} // namespace

class TestAnnouncementsScreen : public QObject
{
    Q_OBJECT

private slots:
    void centreListsAndFilters()
    {
        Staff staff;
        AnnouncementsScreen* screen = staff.centre();
        // No load is asked for here: building the screen starts it, and the sixth card shows that
        // it has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(Staff::shown(screen).size(), 6, 10000);
        // Newest first, as the backend lists them; the client does not sort.
        QCOMPARE(Staff::shown(screen).first(), 8);
        AnnouncementListItem* live = screen->cards().at(1);
        // The menu depends on the status, so this is settled before the labels are compared.
        QCOMPARE(live->item().status, u"live"_s);
        QStringList labels;
        for (const auto& [action, label] : live->menuEntries())
            labels.append(label);
        QCOMPARE(labels,
            (QStringList{u"Edit"_s, u"Pause"_s, u"End now"_s, u"Send push again"_s, u"Duplicate"_s, u"Delete"_s}));
        // The menu draws "Delete" alone in the theme's red.
        MenuProbe menu;
        live->fillMenu(menu);
        QStringList red;
        // An entry's data holds the action's key, not its label, which is why "delete" is expected
        // in lower case.
        for (QAction* entry : menu.actions())
            if (menu.textColourOf(entry) == appColors().error)
                red.append(entry->data().toString());
        QCOMPARE(red, QStringList{u"delete"_s});
        for (AnnouncementListItem* card : screen->cards()) {
            if (card->item().status == u"ended") {
                QCOMPARE(card->menuEntries().at(1).second, u"Republish"_s);
                QVERIFY(card->findChild<QLabel*>(u"endChip"_s)->text().startsWith(u"Ended "_s));
            }
            if (card->item().status == u"scheduled")
                QVERIFY(card->findChild<QLabel*>(u"startChip"_s));
            else
                QVERIFY(!card->findChild<QLabel*>(u"startChip"_s));
        }

        // Filtering works on the items already loaded, so the result can be compared straight
        // after the click.
        screen->findChild<QAbstractButton*>(u"statusFilter-paused"_s)->click();
        QCOMPARE(Staff::shown(screen), QList<qint64>{4});
        // The two filters combine: the paused announcement 4 is not one for this system, so
        // nothing is left.
        screen->findChild<QAbstractButton*>(u"systemFilter-sas4"_s)->click();
        QVERIFY(Staff::shown(screen).isEmpty());
        QTRY_VERIFY(screen->findChild<QLabel*>(u"messageTitle"_s));
        QCOMPARE(screen->findChild<QLabel*>(u"messageTitle"_s)->text(), u"Nothing matches"_s);
        QVERIFY(!screen->findChild<QLabel*>(u"messageSubtitle"_s));
    }

    void aFailedFirstLoadOffersRetry()
    {
        Staff staff;
        const std::shared_ptr<BackendClient> signedIn = staff.client;
        FakeBackend refusing;
        refusing.setFallback(FakeReply::failure(u"Server busy"_s));
        // Swapped in before the screen is built, because building it sends the first request.
        staff.client = BackendClient::configure(refusing.baseUrl(), [] { return u"t"_s; });
        AnnouncementsScreen* screen = staff.centre();
        QAbstractButton* retry = staff.waitFor<QAbstractButton>(u"announcementsRetry"_s);
        QVERIFY(retry);
        QCOMPARE(screen->findChild<QLabel*>(u"messageTitle"_s)->text(), u"Server busy"_s);
        // The retry has to ask for the client again; a screen that had kept the first one would be
        // refused once more.
        staff.client = signedIn;
        retry->click();
        QTRY_COMPARE_WITH_TIMEOUT(Staff::shown(screen).size(), 6, 10000);
    }

    void anActionIsAskedThenRunAndADeclinedOneSendsNothing()
    {
        Staff staff;
        ToastLog toasts;
        AnnouncementsScreen* screen = staff.centre();
        QTRY_COMPARE_WITH_TIMEOUT(Staff::shown(screen).size(), 6, 10000);
        // A copy, so it stays usable when the cards are rebuilt after the action.
        AdminAnnouncementItem seven;
        for (AnnouncementListItem* card : screen->cards())
            if (card->item().id == 7)
                seven = card->item();

        bool finished = false;
        connect(screen, &AnnouncementsScreen::actionFinished, this, [&] { finished = true; });
        const int before = staff.sample->requestsReceived();
        // The task stays open while the dialog waits for an answer. Waiting for it here would
        // block the test before it could press a button.
        auto declined = screen->runAction(seven, u"delete"_s);
        ConfirmDialog* dialog = staff.waitFor<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), u"Delete it for good? Its numbers go with it."_s);
        dialog->cancelButton()->click();
        // A closed dialog may be deleted or merely hidden; either counts.
        QTRY_VERIFY(!staff.root.findChild<ConfirmDialog*>() || !staff.root.findChild<ConfirmDialog*>()->isVisible());
        // The same count as before the question proves that declining sent nothing.
        QCOMPARE(staff.sample->requestsReceived(), before);

        auto ending = screen->runAction(seven, u"end"_s);
        dialog = staff.waitFor<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), u"End it now? It leaves the dashboards."_s);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        QVERIFY(toasts.has(u"Ended"_s));
        // Reads the loaded page rather than a card. If the item were gone, the empty text would
        // fail the comparison.
        const auto statusOfSeven = [&] {
            for (const AdminAnnouncementItem& item : screen->state().page()->items)
                if (item.id == 7)
                    return item.status;
            return QString();
        };
        QCOMPARE(statusOfSeven(), u"ended"_s);
    }

    void theEditorPicksManagersAndPublishes()
    {
        Staff staff;
        ToastLog toasts;
        auto* page = new AnnouncementEditor(new AnnouncementEditorState(staff.clients(), std::nullopt));
        staff.layout->addWidget(page);
        QCOMPARE(page->mainButton()->text(), u"Publish"_s);
        // The first reach count comes without being asked for; waiting for it keeps it apart from
        // the counts that follow.
        QTRY_VERIFY_WITH_TIMEOUT(page->state().reach().has_value(), 10000);

        bool saved = false;
        connect(page, &AnnouncementEditor::saveFinished, this, [&] { saved = true; });
        // With no text the save is refused by a toast, yet saveFinished still fires, so the flag
        // has to be cleared before the real save.
        auto warned = page->save(false);
        QTRY_VERIFY(saved);
        QCOMPARE(toasts.lastText(), u"Write the text."_s);

        // "Picked managers" with nobody picked loads them and opens the picker at once.
        auto choosing = page->chooseAudience(u"selected"_s);
        auto* picker = staff.waitFor<AnnouncementRecipientsPicker>();
        QVERIFY(picker);
        QCOMPARE(picker->selected().size(), 0);
        // Blanks and capitals check that the search trims and ignores case.
        picker->searchField()->setText(u" MANAGER "_s);
        QVERIFY(!picker->shownIds().isEmpty());
        const QString id = picker->shownIds().first();
        picker->toggle(id);
        picker->findChild<QAbstractButton*>(u"pickerDone"_s)->click();
        QTRY_COMPARE(page->state().pickedIds, QSet<QString>{id});
        QTRY_VERIFY_WITH_TIMEOUT(page->reachPill()->text() == u"Reaches 1 managers"_s, 10000);

        page->titleField()->setText(u"Only you"_s);
        page->messageField()->setPlainText(u"Hello"_s);
        saved = false;
        auto publishing = page->save(false);
        QTRY_VERIFY_WITH_TIMEOUT(saved, 10000);
        QCOMPARE(toasts.lastText(), u"Published"_s);
        // One target in the saved reply shows that the picked manager, not the whole audience, was
        // sent.
        QCOMPARE(page->state().saved()->stats.targets, 1);
    }
};

QTEST_MAIN(TestAnnouncementsScreen)
#include "tst_announcements_screen.moc"
