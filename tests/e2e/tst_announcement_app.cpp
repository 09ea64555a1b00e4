// An announcement end to end through the screens of the running program (the test build with the
// hook, against the sample backend on 127.0.0.1): the staff write one in the editor for the sample
// manager alone, picked in the recipients picker, and publish it; the manager sees its banner;
// the staff end it from its card's menu, and the manager's banner goes at his next refresh.

#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Maintenance tonight"_s;

// The staff open the announcements centre from the panel's quick actions.
void openTheCentre(Hook& hook)
{
    QCOMPARE(hook.ask(u"route /super-admin"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"routerChoice /super-admin"_s, 20000);
    QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
    QCOMPARE(hook.ask(u"click quickActions"_s), u"ok"_s);
    QVERIFY(clickWhenShown(hook, u"quick-announcement"_s));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find AnnouncementsScreen"_s), u"visible"_s, 20000);
    QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
}

} // namespace

class TestAnnouncementApp : public QObject
{
    Q_OBJECT

private slots:
    void staffPublishToAPickedManagerWhoSeesItUntilTheyEndIt()
    {
        sample::SampleBackend backend(sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        const sample::User* manager = backend.world().userByUsername(u"manager"_s);
        QVERIFY(manager);
        const QString managerId = QString::number(manager->id);
        QStringList saves;
        QStringList actions;
        backend.setObserver([&](const sample::SampleRequest& r) {
            if (r.path() != u"orvex-api/admin/announcements.php" || r.method() != "POST")
                return;
            if (r.text(u"action"_s) == u"save")
                saves.append(r.text(u"audience"_s) + u':' + r.text(u"admin_ids"_s));
            else
                actions.append(r.text(u"action"_s) + u':' + r.text(u"id"_s));
        });
        const auto published = [&]() -> const sample::Announcement* {
            for (const sample::Announcement& a : backend.world().announcements())
                if (a.title == kTitle)
                    return &a;
            return nullptr;
        };

        QTemporaryDir staffHome;
        const QString staffHook = u"orvex-e2e-ann-staff-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook staff(staffHook);
        qint64 id = 0;
        int version = 0;
        {
            QProcess app;
            launchProgram(app, staff, staffHome.path(), backend.baseUrl(), staffHook);
            signInAsSampleStaff(staff);
            openTheCentre(staff);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(staff.ask(u"click announcementsNew"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"find AnnouncementEditor"_s), u"visible"_s, 20000);
            QCOMPARE(waitForAnswer(staff, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(staff.ask(u"set announcementTitle "_s + kTitle), u"ok"_s);
            QCOMPARE(staff.ask(u"set announcementMessage The network rests from 2 to 3 at night."_s), u"ok"_s);
            // Only the sample manager, picked by hand: choosing that audience opens the picker.
            QVERIFY(clickWhenShown(staff, u"audience-selected"_s));
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"find pickRow-"_s + managerId), u"visible"_s, 20000);
            QCOMPARE(waitForAnswer(staff, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(staff.ask(u"click pickRow-"_s + managerId), u"ok"_s);
            QCOMPARE(staff.ask(u"click pickerDone"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"find recipientsPicker"_s), u"absent"_s, 20000);
            // The reach count follows the pick: him alone.
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"text reachPill"_s), u"Reaches 1 managers"_s, 20000);
            QCOMPARE(waitForAnswer(staff, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            shoot(staff, u"announcement_e2e_editor"_s);
            QCOMPARE(staff.ask(u"click saveMain"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(published(), 20000);
            QCOMPARE(saves, QStringList{u"selected:"_s + managerId});
            QCOMPARE(published()->adminIds, QStringList{managerId});
            id = published()->id;
            version = published()->version;
            // Back on the centre, its card.
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"find announcement-"_s + QString::number(id)), u"visible"_s, 20000);
            stopProgram(app, staff);
        }

        // The manager sees it on his dashboard.
        QTemporaryDir managerHome;
        const QString managerHook = u"orvex-e2e-ann-manager-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook reader(managerHook);
        const QString banner = u"ann-%1-%2"_s.arg(id).arg(version);
        {
            QProcess app;
            launchProgram(app, reader, managerHome.path(), backend.baseUrl(), managerHook);
            signInPastTheFirstRun(reader);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(reader.ask(u"find "_s + banner), u"visible"_s, 30000);
            stopProgram(app, reader);
        }

        // The staff end it from its card's menu.
        {
            QProcess app;
            launchProgram(app, staff, staffHome.path(), backend.baseUrl(), staffHook);
            QTRY_VERIFY_WITH_TIMEOUT(staff.ask(u"page"_s).startsWith(u"routerChoice"_s), 20000);
            QCOMPARE(waitForAnswer(staff, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
            openTheCentre(staff);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(staff.ask(u"find announcement-"_s + QString::number(id)), u"visible"_s, 20000);
            QCOMPARE(staff.ask(u"menu end"_s), u"ok"_s);
            QCOMPARE(staff.ask(u"click announcementMenu-"_s + QString::number(id)), u"ok"_s);
            QVERIFY(clickWhenShown(staff, u"confirmDialogConfirm"_s));
            QTRY_COMPARE_WITH_TIMEOUT(actions, QStringList{u"end:"_s + QString::number(id)}, 20000);
            stopProgram(app, staff);
        }

        // The manager's next start refreshes the board: the banner is gone.
        {
            QProcess app;
            launchProgram(app, reader, managerHome.path(), backend.baseUrl(), managerHook);
            QTRY_COMPARE_WITH_TIMEOUT(reader.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QCOMPARE(waitForAnswer(reader, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
            QTRY_COMPARE_WITH_TIMEOUT(reader.ask(u"find "_s + banner), u"absent"_s, 30000);
            stopProgram(app, reader);
        }
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementApp)
#include "tst_announcement_app.moc"
