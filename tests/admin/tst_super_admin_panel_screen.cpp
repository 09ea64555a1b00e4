// The staff's panel screen over the sample backend on 127.0.0.1: the managers it lists under a
// system chip and a counter, a manager deactivated and reactivated by his row's actions, and a
// refused action reaching the screen as an error toast.

#include "app/admin/super_admin_panel_state.h"
#include "app/admin/ui/super_admin_panel_screen.h"
#include "app/base/texts.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/store/prefs_store.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/signed_in_session.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the panel screen by pressing its named widgets, then compares rows, stored filter,
// manager records and toasts with what the sample backend answered. Building a Panel signs in,
// shows the screen in a window and returns once the first load has ended, so a test starts with
// rows in place. Row actions mostly go through run, which starts the action, lets the caller
// answer its dialog and waits for actionFinished. Each test builds its own Panel, with its own
// backend object and preferences folder.
struct Panel
{
    Panel()
    {
        LanguageScope::current().setCode(u"en"_s);
        // qFatal ends the whole program. A QVERIFY would return from the constructor alone, and
        // the test would carry on with a half-built Panel.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        prefs = PrefsStore::open(dir.filePath(u"prefs.db"_s));
        root.resize(420, 900);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        OverlayHost::install(&root);
        screen = new SuperAdminPanelScreen(
            new SuperAdminPanelState([this] { return client; }, prefs, std::nullopt), false);
        layout->addWidget(screen);
        root.show();
        // Nothing here asks for the load; it begins with the screen. The wait keeps the event loop
        // running for up to 10 s until it is over.
        if (!QTest::qWaitFor([this] { return !screen->state().loading(); }, 10000))
            qFatal("the panel did not load");
    }
    // The toast center is shared by the whole program. This body runs before the members are
    // destroyed, so the toast is hidden while root still exists.
    ~Panel() { ToastCenter::instance().hide(); }

    // The usernames of the rows on screen, in their order.
    QStringList rows() const
    {
        QStringList out;
        for (const ManagerSummary& m : screen->state().visible())
            if (screen->findChild<QWidget*>(u"manager-"_s + m.id))
                out << m.username;
        return out;
    }
    // Searches the full list, not the filtered one, so it also finds managers without a row on
    // screen. It returns a copy, which keeps its old values after a later reload.
    ManagerSummary manager(const QString& username) const
    {
        for (const ManagerSummary& m : screen->state().managers()->admins)
            if (m.username == username)
                return m;
        qFatal("no such manager");
    }
    void click(const QString& name)
    {
        auto* button = screen->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        // Presses the button by code, without a mouse position, so a control scrolled out of sight
        // works too.
        button->click();
    }
    // Runs a row action to its end, answering what it asks on the way.
    bool run(const ManagerSummary& m, const QString& action, const std::function<void()>& answer)
    {
        bool finished = false;
        // Connected before the action starts, so an early end is not missed.
        const auto c = QObject::connect(screen, &SuperAdminPanelScreen::actionFinished, [&] { finished = true; });
        auto task = screen->runAction(m, action);
        // Called while the action is waiting for its dialog. The answer must find that dialog
        // itself, and run then waits up to 10 s for the end.
        answer();
        const bool done = QTest::qWaitFor([&] { return finished; }, 10000);
        // The handler refers to the local variable finished, so it must be gone before this method
        // returns.
        QObject::disconnect(c);
        return done;
    }
    // Waits up to 3 s for a visible dialog. If none comes it presses nothing, the action stays
    // unfinished and run returns false.
    void confirm()
    {
        ConfirmDialog* dialog = nullptr;
        if (QTest::qWaitFor([&] { return (dialog = root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000))
            dialog->confirmButton()->click();
    }
    static QString toast()
    {
        ToastView* view = ToastCenter::instance().current();
        return view ? view->text() : QString();
    }

    QTemporaryDir dir;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<PrefsStore> prefs;
    // Declared after the client, the store and the backend, so it is destroyed before them, and
    // the screen inside it never outlives what its state uses.
    QWidget root;
    SuperAdminPanelScreen* screen = nullptr;
};

} // namespace

class TestSuperAdminPanelScreen : public QObject
{
    Q_OBJECT

private slots:
    void chipsCountersAndSearchChooseTheRows()
    {
        Panel p;
        const QStringList all = p.rows();
        // Without a filter every manager in the loaded list must have a row widget.
        QCOMPARE(all.size(), p.screen->state().managers()->admins.size());
        // Active managers lead.
        QCOMPARE(p.manager(all.first()).status, u"active"_s);

        p.click(u"chip-earthlink"_s);
        QStringList el = p.rows();
        QVERIFY(!el.isEmpty());
        for (const QString& u : el)
            QVERIFY2(p.manager(u).isMemberOf(ManagementSystem::earthlink), qPrintable(u));
        QVERIFY(!el.contains(u"basra.fiber"_s));
        // An active account whose EarthLink membership is not active is inactive there.
        QVERIFY(el.contains(u"samawah.sky"_s));
        QCOMPARE(p.manager(u"samawah.sky"_s).status, u"active"_s);
        // The strip for managers without a system is left out while a system is chosen; it is back
        // below, once "all" is pressed.
        QVERIFY(!p.screen->findChild<QWidget*>(u"newManagersStrip"_s));
        QCOMPARE(p.prefs->value(QString::fromLatin1(SuperAdminPanelState::kSystemKey)), u"earthlink"_s);

        p.click(u"counter-inactive"_s);
        const QStringList inactive = p.rows();
        QVERIFY(inactive.contains(u"samawah.sky"_s));
        QVERIFY(!inactive.contains(u"alnoor.net"_s));
        // The number on the counter must agree with the rows it leads to, under the chosen system
        // as well.
        QCOMPARE(p.screen->findChild<QLabel*>(u"count-inactive"_s)->text(), QString::number(inactive.size()));

        p.screen->searchField()->setText(u"  SAMAWAH "_s);
        // The search ignores outer spaces and letter case, and works on top of the chip and
        // counter still in force.
        QCOMPARE(p.rows(), QStringList{u"samawah.sky"_s});
        p.screen->searchField()->setText(u"no-such-manager"_s);
        QVERIFY(p.rows().isEmpty());
        QVERIFY(p.screen->findChild<QWidget*>(u"noManagers"_s));

        // Search, system and counter are each undone, as they add up and would otherwise narrow
        // the steps that follow.
        p.screen->searchField()->clear();
        p.click(u"chip-all"_s);
        p.click(u"counter-all"_s);
        QVERIFY(p.screen->findChild<QWidget*>(u"newManagersStrip"_s));
        p.click(u"newManagersStrip"_s);
        for (const QString& u : p.rows())
            QVERIFY(p.manager(u).noSystem);
    }

    void deactivateThenReactivateThroughTheRowActions()
    {
        Panel p;
        const ManagerSummary basra = p.manager(u"basra.fiber"_s);
        QCOMPARE(basra.status, u"active"_s);
        QVERIFY(p.run(basra, u"deactivate"_s, [&] {
            QWidget* sheet = nullptr;
            // The sheet appears only as the event loop runs, so it is awaited before its fields
            // are filled.
            QVERIFY(
                QTest::qWaitFor([&] { return (sheet = p.root.findChild<QWidget*>(u"deactivateSheet"_s)) != nullptr; }));
            sheet->findChild<QTextEdit*>(u"deactivationMessage"_s)->setPlainText(u"  Please renew  "_s);
            sheet->findChild<QAbstractButton*>(u"confirmDeactivation"_s)->click();
        }));
        QCOMPARE(Panel::toast(), translate("admin_deactivated_success"));
        // Read again from the state, because basra is a copy from before the action and still says
        // active.
        const ManagerSummary off = p.manager(u"basra.fiber"_s);
        QCOMPARE(off.status, u"inactive"_s);
        // Entered as "  Please renew  " and kept without the outer spaces.
        QCOMPARE(off.inactiveMessage, u"Please renew"_s);
        QVERIFY(off.isManuallyDisabled);
        // Active managers come first, so he can no longer lead the list.
        QVERIFY(!p.rows().startsWith(u"basra.fiber"_s));

        QVERIFY(p.run(off, u"reactivate"_s, [&] { p.confirm(); }));
        QCOMPARE(Panel::toast(), translate("admin_reactivated_success"));
        QCOMPARE(p.manager(u"basra.fiber"_s).status, u"active"_s);
    }

    void aRefusedActionShowsItsErrorAndKeepsTheRow()
    {
        Panel p;
        // A row read before another staff member deactivated him still offers deactivation.
        const ManagerSummary stale = p.manager(u"najaf.wifi"_s);
        QCOMPARE(stale.status, u"inactive"_s);
        // The action is started directly with the record, so the request is made although he is
        // already inactive, and the refusal comes back as the toast checked below.
        QVERIFY(p.run(stale, u"deactivate"_s, [&] {
            QWidget* sheet = nullptr;
            QVERIFY(
                QTest::qWaitFor([&] { return (sheet = p.root.findChild<QWidget*>(u"deactivateSheet"_s)) != nullptr; }));
            sheet->findChild<QAbstractButton*>(u"confirmDeactivation"_s)->click();
        }));
        QVERIFY(ToastCenter::instance().current());
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::error);
        QCOMPARE(Panel::toast(), u"Only an active manager can be deactivated."_s);
        QCOMPARE(p.manager(u"najaf.wifi"_s).status, u"inactive"_s);

        // A cancelled confirmation calls nothing.
        bool finished = false;
        connect(p.screen, &SuperAdminPanelScreen::actionFinished, this, [&] { finished = true; });
        // Started without run, which waits for actionFinished: a cancelled action does not send
        // it, so run would use up its 10 s and report failure.
        auto task = p.screen->runAction(p.manager(u"alnoor.net"_s), u"delete"_s);
        ConfirmDialog* dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = p.root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }));
        dialog->cancelButton()->click();
        // The end of the task shows that the cancel has been dealt with; only then does an unset
        // finished mean anything.
        QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }));
        QVERIFY(!finished);
        QVERIFY(p.rows().contains(u"alnoor.net"_s));
    }
};

QTEST_MAIN(TestSuperAdminPanelScreen)
#include "tst_super_admin_panel_screen.moc"
