// An announcement end to end: the staff publish one for a picked manager through the staff's
// forms of the sample backend (the requests the editor sends), the sample manager sees its banner
// in the running program (the test build with the hook, on 127.0.0.1), the staff end it, and a
// restart's fetch takes the banner away.

#include "app/admin/admin_api.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The first run's tours and the backup e-mail reminder, put away.
bool putAwayFirstRunPrompts(Hook& hook)
{
    return QTest::qWaitFor(
        [&] {
            const QString guide = hook.ask(u"guide"_s);
            if (guide == u"intro")
                hook.ask(u"click guideIntroButton"_s);
            else if (guide == u"tour")
                hook.ask(u"click guideNext"_s);
            else if (hook.ask(u"find backupEmailLater"_s) == u"visible")
                hook.ask(u"click backupEmailLater"_s);
            return guide == u"none" && hook.ask(u"find backupEmailLater"_s) != u"visible";
        },
        60000);
}

} // namespace

class TestAnnouncementApp : public QObject
{
    Q_OBJECT

private slots:
    void staffPublishToAManagerWhoSeesItUntilItEnds()
    {
        QTemporaryDir home;
        sample::SampleBackend backend(sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        auto signIn = SessionApi(BackendClient::configure(backend.baseUrl(), [] {
            return QString();
        })).signIn(u"staff"_s, u"staff123"_s);
        const auto signedIn = QCoro::waitFor(std::move(signIn));
        QVERIFY(signedIn.isSuccess());
        const QString token = signedIn.value().token;
        const AdminApi staff(BackendClient::configure(backend.baseUrl(), [token] { return token; }));

        auto listing = staff.announcementTargets();
        const ApiResult<QList<AnnouncementTarget>> targets = QCoro::waitFor(std::move(listing));
        QVERIFY(targets.isSuccess());
        QString managerId;
        for (const AnnouncementTarget& t : targets.value())
            if (t.username == u"manager")
                managerId = t.id;
        QVERIFY(!managerId.isEmpty());
        AnnouncementSave save;
        save.title = u"Tonight"_s;
        save.message = u"The **north** tower is serviced at 22:00."_s;
        save.type = u"warning"_s;
        save.systems = {u"orvex"_s};
        save.audience = u"selected"_s;
        save.adminIds = {managerId};
        auto saving = staff.saveAnnouncement(save);
        const ApiResult<AdminAnnouncementItem> saved = QCoro::waitFor(std::move(saving));
        QVERIFY(saved.isSuccess());
        QCOMPARE(saved.value().status, u"live"_s);
        const QString card = u"ann-%1-%2"_s.arg(saved.value().id).arg(saved.value().version);

        const QString hookName = u"orvex-e2e-announce-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QCOMPARE(hook.ask(u"set usernameEdit manager"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set passwordEdit manager123"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"settled"_s), u"yes"_s, 60000);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QString guide = hook.ask(u"guide"_s);
                    if (guide == u"intro")
                        hook.ask(u"click guideIntroButton"_s);
                    return guide != u"intro";
                },
                20000));
            QCOMPARE(hook.ask(u"click systemCard_orvex"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QVERIFY(putAwayFirstRunPrompts(hook));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find "_s + card), u"visible"_s, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"settled"_s), u"yes"_s, 60000);
            shoot(hook, u"announcement_banner_for_a_picked_manager"_s);
            stopProgram(app, hook);
        }

        auto ending = staff.manageAnnouncement(u"end"_s, saved.value().id);
        const ApiResult<std::optional<AdminAnnouncementItem>> ended = QCoro::waitFor(std::move(ending));
        QVERIFY(ended.isSuccess() && ended.value());
        QCOMPARE(ended.value()->status, u"ended"_s);

        // The restart shows the cached board first; its fetch takes the ended one away and keeps
        // the others.
        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!hook.ask(u"find "_s + card).startsWith(u"visible"_s), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find ann-7-2"_s), u"visible"_s, 30000);
            stopProgram(app, hook);
        }
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementApp)
#include "tst_announcement_app.moc"
