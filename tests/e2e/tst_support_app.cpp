// A support ticket end to end: the sample manager opens it in the running program (the test build
// with the hook, against the sample backend on 127.0.0.1), the staff answer and close it through
// the backend, and the manager's chat shows the answer and the closed ticket by its own polls.

#include "app/session/session_api.h"
#include "app/support/support_api.h"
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

class TestSupportApp : public QObject
{
    Q_OBJECT

private slots:
    void managerOpensATicketTheStaffAnswerAndCloseIt()
    {
        QTemporaryDir home;
        sample::SampleBackend backend(sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        const QString hookName = u"orvex-e2e-support-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);

        // Past the first run's guided tours and the backup e-mail reminder.
        signInPastTheFirstRun(hook);

        // The manager's new ticket, from the support centre.
        QCOMPARE(hook.ask(u"route /support"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell /support"_s, 20000);
        // A click is asked once: a waiting macro evaluates its expression more than once.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find supportNewTicket"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"click supportNewTicket"_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click supportCategory-server_issue"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set supportSubject The third router restarts"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set supportBody It restarts every evening at eight."_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click supportSubmit"_s), u"ok"_s);
        const auto& tickets = backend.world().supportDesk.tickets;
        QTRY_COMPARE_WITH_TIMEOUT(tickets.size(), 4, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!hook.ask(u"find newSupportTicket"_s).contains(u"visible"_s), 20000);
        const sample::SupportTicketRecord opened = tickets.last();
        QCOMPARE(opened.subject, u"The third router restarts"_s);
        QCOMPARE(opened.category, u"server_issue"_s);
        const QString card = u"supportTicket-"_s + QString::number(opened.id);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find "_s + card), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        const QString clicked = hook.ask(u"click "_s + card);
        QVERIFY2(clicked == u"ok",
            qPrintable(clicked + u" on "_s + hook.ask(u"page"_s) + u": "_s + hook.ask(u"find "_s + card)));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find supportComposer"_s), u"visible"_s, 20000);

        // The staff answer through the backend; the chat's poll brings it.
        auto signIn = SessionApi(BackendClient::configure(backend.baseUrl(), [] {
            return QString();
        })).signIn(u"staff"_s, u"staff123"_s);
        const auto signedIn = QCoro::waitFor(std::move(signIn));
        QVERIFY(signedIn.isSuccess());
        const QString token = signedIn.value().token;
        const SupportApi staff(BackendClient::configure(backend.baseUrl(), [token] { return token; }));
        auto answering = staff.reply(QString::number(opened.id), u"We see it, a power plan of the router."_s, false);
        const ApiResult<SupportReplyOutcome> answer = QCoro::waitFor(std::move(answering));
        QVERIFY(answer.isSuccess());
        const QString bubble = u"supportBubble-"_s + answer.value().reply->id;
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find "_s + bubble), u"visible"_s, 20000);
        shoot(hook, u"support_chat_answered"_s);

        auto closing = staff.reply(QString::number(opened.id), QString(), true);
        QVERIFY(QCoro::waitFor(std::move(closing)).isSuccess());
        QCOMPARE(backend.world().supportDesk.tickets.last().status, u"resolved"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find supportResolved"_s), u"visible"_s, 20000);
        QVERIFY(hook.ask(u"find supportComposer"_s).startsWith(u"hidden"_s));
        shoot(hook, u"support_chat_closed"_s);
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestSupportApp)
#include "tst_support_app.moc"
