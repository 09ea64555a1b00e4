// A debt-reminder campaign end to end: the sample manager, his WhatsApp linked, opens the campaign
// from the message settings of the running program (the test build with the hook, against the
// sample backend on 127.0.0.1), starts it for the three debtors of his first router and follows it
// to the end by the screen's own polls while the backend's clock moves on.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestCampaignApp : public QObject
{
    Q_OBJECT

private slots:
    void managerRemindsThreeDebtorsAndWatchesTheEnd()
    {
        QTemporaryDir home;
        // The backend's time stands still until the test moves it; its world is the one of a fixed
        // day: two drawn debtors and the shop every start seeds on the first router.
        const QDateTime start(QDate(2026, 3, 10), QTime(15, 20));
        std::atomic<qint64> aheadMs{0};
        sample::SampleBackend::Options options;
        options.firstRouterDebtors = 2;
        options.today = start.date();
        options.clock = [&] { return start.addMSecs(aheadMs.load()); };
        sample::SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        sample::World& world = backend.world();
        const sample::User* manager = nullptr;
        for (const sample::User& u : world.users())
            if (u.username == u"manager")
                manager = &u;
        QVERIFY(manager);
        world.whatsappLink(manager->id).status = u"connected"_s;

        const QString hookName = u"orvex-e2e-campaign-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);

        // Past the first run's guided tours and the backup e-mail reminder.
        signInPastTheFirstRun(hook);

        // From the message settings' bulk card to the composer, every debtor with a phone ticked (the sample manager
        // reads Arabic).
        QCOMPARE(hook.ask(u"route /whatsapp-settings"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find sendBulkNow"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click sendBulkNow"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find campaignComposer"_s), u"visible"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text campaignSelectCount"_s), u"3 من 3"_s, 20000);
        QCOMPARE(hook.ask(u"text campaignBottomButton"_s), u"إرسال التذكير إلى 3 مشترك"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click campaignBottomButton"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find campaignConfirmStart"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click campaignConfirmStart"_s), u"ok"_s);

        // The backend holds one message per debtor, the phone as the debts list gave it.
        QTRY_COMPARE_WITH_TIMEOUT(world.whatsappCampaigns().size(), 1, 20000);
        const sample::WhatsAppCampaignRun run = world.whatsappCampaigns().value(manager->id);
        QCOMPARE(run.recipients.size(), 3);
        for (const auto& r : run.recipients) {
            const sample::Debtor* d = world.debtor(1, r.username);
            QVERIFY(d);
            QCOMPARE(r.phone, d->phone);
            QVERIFY2(r.message.contains(r.name), qPrintable(r.message));
        }
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find campaignProgress"_s), u"visible"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text campaignBottomButton"_s), u"إيقاف الإرسال"_s, 20000);

        // Six seconds on: every recipient had his turn; the next poll shows the end.
        aheadMs = 6000;
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text campaignStatusLine"_s), u"اكتمل الإرسال."_s, 20000);
        QCOMPARE(hook.ask(u"text campaignSentCount"_s), u"\u20663 / 3\u2069"_s);
        QCOMPARE(hook.ask(u"text campaignBottomButton"_s), u"تذكير جديد"_s);
        shoot(hook, u"campaign_done"_s);
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestCampaignApp)
#include "tst_campaign_app.moc"
