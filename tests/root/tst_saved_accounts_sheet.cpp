/*
 * Drives the saved-accounts sheet in a real widget window, with a started controller and a fake
 * backend behind it, and checks both what the user sees and what the controller and the store hold
 * afterwards. Each test builds its own Window, whose constructor seeds the store, signs account 15
 * in and opens the sheet. The test then taps a row or a button and follows the result through
 * dialogs, toasts and navigation, mostly with retrying checks because these steps take time. The
 * navigator starts two pages deep, so a depth of 1 later means the app went back home.
 */
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/shell/account_pieces.h"
#include "app/shell/paragraph.h"
#include "app/shell/saved_accounts_sheet.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

// The body me.php gives for an accepted token: an admin with this id and an empty router list.
JsonValue meReply(const QString& id)
{
    JsonObject me;
    me["user"] = userJson(id, u"admin"_s);
    me["routers"] = JsonArray{};
    return me;
}

// Manager 15 signed in, three saved accounts (16 the newest, 17 without a token), a window with
// an overlay and the root navigator holding one page over the home.
struct Window
{
    // Members are destroyed in reverse order, so the fixture, declared first, outlives the root
    // widget and the widgets that work on its controller.
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;
    AppNavigator* navigator = nullptr;
    // Turns null by itself once the sheet is deleted, which lets a test wait for the end of the
    // closing with !sheet.
    QPointer<SavedAccountsSheet> sheet;

    explicit Window(QList<PendingOperation> outbox = {})
    {
        // The number after the token orders the list: 9, 5 and 1 put 16 first, then 15, then 17.
        f.store->upsertSavedAccount(savedAccount(u"15"_s, u"tok-a"_s, 5));
        f.store->upsertSavedAccount(savedAccount(u"16"_s, u"tok-b"_s, 9));
        f.store->upsertSavedAccount(savedAccount(u"17"_s, QString(), 1, u"collector"_s));
        f.store->saveOutbox(outbox);
        // A profile request with no queued reply gets this failure; the start-up reload is the
        // first to meet it.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        c = &f.start(u"tok-a"_s, {}, SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object()));
        // The start-up reload has to reach the backend before a test queues a reply. Otherwise the
        // reload could take the reply meant for the switch, and a later count of 1 would prove
        // nothing.
        if (!QTest::qWaitFor([&] { return f.backend.count(u"orvex-api/auth/me.php"_s) == 1; }))
            qFatal("no start-up user reload");

        root.resize(420, 820);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        [[maybe_unused]] auto pushed = navigator->push(new QWidget, u"/tabs"_s);
        setRootNavigator(navigator);
        // modal() reads the modal layer from the host of this same root, so the host is in place
        // before the sheet opens.
        OverlayHost::install(&root);
        root.show();
        open();
    }
    ~Window()
    {
        // The toast center and the root navigator are shared by the whole process. Both are
        // cleared so that the next Window meets no old toast and no pointer to a navigator that
        // dies with root.
        ToastCenter::instance().hide();
        setRootNavigator(nullptr);
    }

    // Also opens the sheet a second time after the store has changed. A first row with a height
    // shows that the layout has run, so clicks have real positions; the store must hold at least
    // one account.
    void open()
    {
        sheet = showSavedAccountsSheet(&root, *c);
        if (!sheet || !QTest::qWaitFor([&] { return sheet->isVisible() && sheet->rows().value(0)->height() > 0; }))
            qFatal("the sheet did not open");
    }

    // Gives null when no row belongs to the user, so callers ask for accounts that are on the
    // list.
    SavedAccountRow* row(const QString& userId) const
    {
        for (SavedAccountRow* r : sheet->rows())
            if (r->account().userId == userId)
                return r;
        return nullptr;
    }

    // The click is delivered to the row itself and not to its trailing widget, so it means
    // choosing the account.
    void tap(const QString& userId) const
    {
        SavedAccountRow* r = row(userId);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() / 2, 20));
    }

    // True as soon as the route starts closing, so it can be checked right after a tap, while the
    // sheet object may still live until its closing ends.
    bool sheetClosed() const { return !sheet || ModalRoute::of(sheet)->isClosing(); }

    // Finds the open modal whose content is a T. Routes that are already closing are passed over,
    // so a dismissed dialog counts as gone before its object is deleted.
    template <typename T> T* modal() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* content = qobject_cast<T*>(route->content()))
                    return content;
        return nullptr;
    }

    QString toastText() const { return toasts.lastText(); }
    // With no toast logged this gives success, so the type says something only after the text has
    // matched.
    ToastType toastType() const
    {
        return toasts.entries().isEmpty() ? ToastType::success : toasts.entries().last().type;
    }

    ToastLog toasts;
};

QStringList idsOf(const QList<SavedAccountRow*>& rows)
{
    QStringList ids;
    for (SavedAccountRow* r : rows)
        ids << r->account().userId;
    return ids;
}

} // namespace

// The account switcher as the user meets it: its rows, a switch with its progress dialog and
// result toast, the refusals, removing an account and leaving to add one.
class TestSavedAccountsSheet : public QObject
{
    Q_OBJECT
private slots:
    // The language scope is shared and one test switches it to Arabic, while the others compare
    // English texts.
    void init() { LanguageScope::current().setCode(u"en"_s); }

    void rowsShowTheCurrentAccountWithoutRemoveWhileSignedIn()
    {
        Window w;
        QCOMPARE(idsOf(w.sheet->rows()), (QStringList{u"16"_s, u"15"_s, u"17"_s}));
        QCOMPARE(w.sheet->layoutDirection(), Qt::RightToLeft);
        // The trailing widget tells the rows apart: the current account has a role chip inside it,
        // the others have a button to remove them.
        auto* chip = qobject_cast<RoleChip*>(w.row(u"15"_s)->trailing()->findChild<RoleChip*>());
        QVERIFY(chip);
        QCOMPARE(chip->label(), u"Current"_s);
        for (const QString& other : {u"16"_s, u"17"_s})
            QVERIFY(qobject_cast<QAbstractButton*>(w.row(other)->trailing()));
        QCOMPARE(w.row(u"17"_s)->subtitle(), u"Session ended — password needed once"_s);

        // Signed out, no row is current and every row can be removed.
        await(w.c->leaveForSignIn(std::nullopt));
        // The sheet stays open through the sign-out and the saved accounts stay too; 15 just
        // trades its chip for a button.
        QCOMPARE(w.sheet->rows().size(), 3);
        for (SavedAccountRow* r : w.sheet->rows())
            QVERIFY(qobject_cast<QAbstractButton*>(r->trailing()));
    }

    // A list that fits at its full width never keeps a scroll bar, even where a long Arabic name
    // would wrap in the room a bar leaves: every row shows whole.
    void aListThatFitsShowsEveryRowWhole()
    {
        LanguageScope::current().setCode(u"ar"_s);
        Window w;
        // Both widths come from a laid-out sheet, since they depend on the layout and the style.
        // That sheet is then closed so that a new one can show the changed name.
        const int listWidth = w.sheet->scrollArea()->width();
        const int barWidth = w.sheet->scrollArea()->verticalScrollBar()->sizeHint().width();
        closeRoute(w.sheet);
        QTRY_VERIFY(!w.sheet);
        // The name that just fits the row at the list's width and wraps once a bar narrows it.
        SavedAccount noor = savedAccount(u"17"_s, QString(), 1, u"super_admin"_s);
        const QString words = u"فريق دعم شبكة النور للإنترنت والاتصالات في بغداد والبصرة"_s;
        bool found = false;
        // Tries ever longer beginnings of the text, from 4 characters up, and stops at the first
        // whose row is lower at the full width than beside a bar. With such a name a bar, once
        // shown, could make itself needed.
        for (qsizetype n = 4; n <= words.size() && !found; ++n) {
            noor.displayName = words.left(n);
            SavedAccountRow probe(
                noor, false, [] {}, [] {});
            probe.setLayoutDirection(Qt::RightToLeft);
            found = probe.heightForWidth(listWidth) < probe.heightForWidth(listWidth - barWidth);
        }
        QVERIFY(found);
        // The same id replaces the saved 17, and its order number 1 keeps it the last row.
        w.f.store->upsertSavedAccount(noor);
        w.open();
        // Positions are compared only once the entrance has finished, when the sheet no longer
        // moves.
        QTRY_COMPARE(ModalRoute::of(w.sheet)->entrance(), 1.0);
        auto* scroll = w.sheet->scrollArea();
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        SavedAccountRow* last = w.sheet->rows().last();
        QCOMPARE(last->account().userId, u"17"_s);
        QVERIFY(last->mapTo(scroll->viewport(), QPoint(0, last->height())).y() <= scroll->viewport()->height());
    }

    void tappingTheCurrentAccountOnlyCloses()
    {
        Window w;
        w.tap(u"15"_s);
        QVERIFY(w.sheetClosed());
        QTRY_VERIFY(!w.sheet);
        // The one request is the start-up reload, so the tap sent no token check.
        QCOMPARE(w.f.backend.count(u"orvex-api/auth/me.php"_s), 1);
        QCOMPARE(w.c->state().token, u"tok-a"_s);
        QCOMPARE(w.navigator->depth(), 2);
    }

    void switchShowsProgressThenGoesHomeWithTheSuccessToast()
    {
        Window w;
        // The delay of 1.5 seconds keeps the switch waiting long enough to look at the progress
        // dialog and press back.
        w.f.backend.enqueue(
            u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s)).after(std::chrono::milliseconds(1500)));
        w.tap(u"16"_s);
        QVERIFY(w.sheetClosed());

        // The progress stays over the application while the token is checked; back does not close it.
        QTRY_VERIFY(w.modal<BusyDialog>());
        BusyDialog* busy = w.modal<BusyDialog>();
        QCOMPARE(busy->findChild<Paragraph*>()->text(), u"Signing in to Name 16…"_s);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(ModalRoute::of(busy), &back);
        QVERIFY(!ModalRoute::of(busy)->isClosing());
        // The old token stays in use until the server has accepted the new one.
        QCOMPARE(w.c->state().token, u"tok-a"_s);

        QTRY_COMPARE(w.toastText(), u"Switched to Name 16"_s);
        QCOMPARE(w.toastType(), ToastType::success);
        QCOMPARE(w.c->state().token, u"tok-b"_s);
        QVERIFY(!w.modal<BusyDialog>());
        QTRY_COMPARE(w.navigator->depth(), 1);
    }

    void failedSwitchesExplainWhy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("home");
        // An httpStatus of 0 queues no reply. The home column tells whether the switch ends signed
        // out at home, with the username handed to the sign-in, or leaves the current session and
        // page as they were.
        QTest::newRow("no saved token") << u"17"_s << false << 0 << ToastType::info
                                        << u"Enter this account's password once and it will be saved again"_s << true;
        QTest::newRow("payments waiting")
            << u"16"_s << true << 0 << ToastType::warning
            << u"You have payments that have not been sent yet. Send them first, then switch"_s << false;
        QTest::newRow("token refused") << u"16"_s << false << 401 << ToastType::warning
                                       << u"This account's session has ended. Enter its password once and it will "
                                          u"be saved again"_s
                                       << true;
        QTest::newRow("server failure") << u"16"_s << false << 500 << ToastType::warning << u"Maintenance"_s << false;
    }
    void failedSwitchesExplainWhy()
    {
        QFETCH(QString, target);
        QFETCH(bool, queued);
        QFETCH(int, httpStatus);
        QFETCH(ToastType, type);
        QFETCH(QString, text);
        QFETCH(bool, home);
        // One operation waiting in the outbox is enough to refuse the switch.
        Window w(queued ? QList<PendingOperation>{operation(u"op1"_s, 0, false)} : QList<PendingOperation>{});
        if (httpStatus)
            w.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"Maintenance"_s, httpStatus));

        w.tap(target);

        QTRY_COMPARE(w.toastText(), text);
        QCOMPARE(w.toastType(), type);
        QCOMPARE(w.c->state().token.isEmpty(), home);
        if (home) {
            QTRY_COMPARE(w.navigator->depth(), 1);
            // For target 17 the expected name is "user17", so only the password is left to enter.
            QCOMPARE(AppControllerTest::pendingSignInUsername(*w.c), std::optional<QString>(u"user"_s + target));
        } else {
            QCOMPARE(w.navigator->depth(), 2);
        }
        QTRY_VERIFY(!w.modal<BusyDialog>());
    }

    void removingAsksFirstThenReloadsTheList()
    {
        Window w;
        // Looks the row up at each call, because reloading the list may replace the row widgets.
        // It suits accounts other than the current one, whose trailing widget is no button.
        auto removeButton = [&](const QString& id) { return qobject_cast<QAbstractButton*>(w.row(id)->trailing()); };

        removeButton(u"16"_s)->click();
        QTRY_VERIFY(w.modal<ConfirmDialog>());
        QCOMPARE(w.modal<ConfirmDialog>()->message(),
            u"Remove Name 16 from the accounts on this phone? The account itself is not deleted and can be "
            u"added again with its password."_s);
        QCOMPARE(w.modal<ConfirmDialog>()->confirmLabel(), u"Remove"_s);
        w.modal<ConfirmDialog>()->cancelButton()->click();
        QTRY_VERIFY(!w.modal<ConfirmDialog>());
        // Cancelling leaves the store as it was, so the second round starts from the same three
        // accounts.
        QCOMPARE(w.f.store->readSavedAccounts().size(), 3);

        removeButton(u"16"_s)->click();
        QTRY_VERIFY(w.modal<ConfirmDialog>());
        w.modal<ConfirmDialog>()->confirmButton()->click();
        QTRY_COMPARE(idsOf(w.sheet->rows()), (QStringList{u"15"_s, u"17"_s}));
        QCOMPARE(w.f.store->readSavedAccounts().size(), 2);
        QVERIFY(!w.sheetClosed());
    }

    void addAccountLeavesForAnEmptySignIn()
    {
        Window w;
        w.sheet->addButton()->click();
        QVERIFY(w.sheetClosed());
        QTRY_VERIFY(w.c->state().token.isEmpty());
        // No username is handed over here, unlike after a refused switch, where the chosen
        // account's name is.
        QCOMPARE(AppControllerTest::pendingSignInUsername(*w.c), std::nullopt);
        QTRY_COMPARE(w.navigator->depth(), 1);
        QCOMPARE(w.f.store->readSavedAccounts().size(), 3);
    }
};

QTEST_MAIN(TestSavedAccountsSheet)
#include "tst_saved_accounts_sheet.moc"
