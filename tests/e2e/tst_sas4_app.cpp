// The real program against the sample backend and its sample SAS4 panel on 127.0.0.1, driven
// through the test hook: the sample manager chooses SAS4, picks the sample company from the
// backend's directory and signs in with his panel account, and a restart finds him still signed in;
// then his collector enters SAS4 through the backend's proxy, in the manager's account, without a
// panel sign-in of his own. A new page's first sync asks where its debts start: "Start from now"
// and its debts are listed; then the debts of the sample's earlier page (s4former) are taken back
// and the restore is undone.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The sample manager on SAS4's sign-in, the sample company picked and his panel account typed in.
void fillSas4SignIn(Hook& hook)
{
    signInAsSampleManager(hook);
    QCOMPARE(hook.ask(u"click systemCard_sas4"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Company"_s), u"visible"_s, 20000);
    QCOMPARE(hook.ask(u"click s4Company"_s), u"ok"_s);
    QVERIFY(clickWhenShown(hook, u"s4Company_sample-net"_s));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4CompanyPicker"_s), u"absent"_s, 20000);
    QCOMPARE(hook.ask(u"set s4Username s4manager"_s), u"ok"_s);
    QCOMPARE(hook.ask(u"set s4Password s4pass"_s), u"ok"_s);
}

// The sample manager on SAS4, signed in with his panel account, his shell shown.
void enterSas4(Hook& hook)
{
    fillSas4SignIn(hook);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(hook.ask(u"click s4SignIn"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Shell"_s), u"visible"_s, 20000);
}

} // namespace

class TestSas4App : public QObject
{
    Q_OBJECT

private slots:
    void aNewPageStartsItsDebtsAndTakesBackAnEarlierPagesDebts();

    void managerStaysSignedInAndHisCollectorWorksThroughTheProxy()
    {
        const QString passphrase = u"e2e-sas4-passphrase"_s;
        qputenv("ORVEX_SAS4_PAYLOAD_PASSPHRASE", passphrase.toUtf8());
        orvex::sample::SampleBackend::Options options;
        options.sas4Passphrase = passphrase;
        orvex::sample::SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        int logins = 0;
        int links = 0;
        int proxied = 0;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"sas4/admin/api/index.php/api/login")
                ++logins;
            if (r.path() == u"orvex-api/systems/link.php")
                ++links;
            if (r.path() == u"orvex-api/sas4/proxy.php")
                ++proxied;
        });
        const QString hookName = u"orvex-e2e-s4-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);

        QTemporaryDir managerHome;
        {
            QProcess app;
            launchProgram(app, hook, managerHome.path(), backend.baseUrl(), hookName);
            fillSas4SignIn(hook);
            if (QTest::currentTestFailed())
                return;
            shoot(hook, u"sas4-sign-in"_s);
            QCOMPARE(hook.ask(u"click s4SignIn"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4SignInScreen"_s), u"absent"_s, 20000);
            QCOMPARE(logins, 1);
            QCOMPARE(links, 1);
            // The token and the remembered sign-in are the keychain's, never the preferences'.
            QTRY_VERIFY_WITH_TIMEOUT(hook.secrets.contains(u"s4_token_v1"_s), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(hook.secrets.contains(u"s4_remember_pass_v1"_s), 20000);
            stopProgram(app, hook);
        }
        {
            QProcess app;
            launchProgram(app, hook, managerHome.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Shell"_s), u"visible"_s, 20000);
            QCOMPARE(hook.ask(u"find s4SignInScreen"_s), u"absent"_s);
            QCOMPARE(logins, 1);
            // The entry checks once that the kept account is still linked to him.
            QTRY_COMPARE_WITH_TIMEOUT(links, 2, 20000);

            // The dashboard's lists and a subscriber's page.
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Dashboard"_s), u"visible"_s, 20000);
            QVERIFY(clickWhenShown(hook, u"s4Stat_online"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate /sas4/subscribers"_s, 20000);
            shoot(hook, u"sas4-online-list"_s);
            QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);
            QVERIFY(clickWhenShown(hook, u"s4SoonCard_chip0"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate /sas4/subscriber"_s, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4SubscriberName"_s), u"visible"_s, 20000);
            QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);

            // A new subscriber from the panel's own form, found in the list after the refresh.
            QVERIFY(clickWhenShown(hook, u"s4.add"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate /sas4/new-subscriber"_s, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Field_username"_s), u"visible"_s, 20000);
            QCOMPARE(hook.ask(u"set s4Field_username e2e.new"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set s4Field_password e2e-pass"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click s4Field_profile_id"_s), u"ok"_s);
            QVERIFY(clickWhenShown(hook, u"s4Choice_2"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4ChoiceSheet"_s), u"absent"_s, 20000);
            QCOMPARE(hook.ask(u"click s4FormSubmit"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);
            QCOMPARE(backend.world().sas4Panel.addedUsers.size(), 1);
            QVERIFY(clickWhenShown(hook, u"s4Stat_all"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate /sas4/subscribers"_s, 20000);
            QCOMPARE(hook.ask(u"set elListSearch e2e.new"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elSubscriberCards"_s), u"visible"_s, 20000);
            shoot(hook, u"sas4-new-subscriber-listed"_s);
            stopProgram(app, hook);
        }

        // The collector, on a device of his own.
        QTemporaryDir collectorHome;
        hook.secrets.clear();
        {
            QProcess app;
            launchProgram(app, hook, collectorHome.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QCOMPARE(hook.ask(u"set usernameEdit collector"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set passwordEdit collector123"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
            QVERIFY(clickWhenShown(hook, u"systemCard_sas4"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"sas4Gate"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(proxied > 0, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4Shell"_s), u"visible"_s, 20000);
            QCOMPARE(hook.ask(u"find s4SignInScreen"_s), u"absent"_s);
            QCOMPARE(hook.ask(u"find s4CollectorGate"_s), u"absent"_s);
            QCOMPARE(logins, 1);
            QCOMPARE(links, 2);
            QVERIFY(!hook.secrets.contains(u"s4_token_v1"_s));
            stopProgram(app, hook);
        }
    }
};

void TestSas4App::aNewPageStartsItsDebtsAndTakesBackAnEarlierPagesDebts()
{
    const QString passphrase = u"e2e-sas4-passphrase"_s;
    qputenv("ORVEX_SAS4_PAYLOAD_PASSPHRASE", passphrase.toUtf8());
    orvex::sample::SampleBackend::Options options;
    options.sas4Passphrase = passphrase;
    orvex::sample::SampleBackend backend(options);
    QVERIFY(backend.start() != 0);
    int starts = 0;
    backend.setObserver([&](const orvex::sample::SampleRequest& r) {
        if (r.path() == u"orvex-api/sas4/debts_start.php")
            ++starts;
    });
    const QString hookName = u"orvex-e2e-s4d-"_s + QUuid::createUuid().toString(QUuid::Id128);
    Hook hook(hookName);
    QTemporaryDir home;
    QProcess app;
    launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
    enterSas4(hook);
    if (QTest::currentTestFailed())
        return;
    const auto startedPages = [&] {
        int n = 0;
        for (const auto& page : std::as_const(backend.world().sas4Panel.debtPages))
            n += page.startAt.has_value() && page.account.startsWith(u"s4manager@"_s) ? 1 : 0;
        return n;
    };
    QCOMPARE(startedPages(), 0);

    // The debts tab: the first sync asks where the page's debts start.
    QCOMPARE(hook.ask(u"click shell.tab.debts-tab"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4DebtsStartSheet"_s), u"visible"_s, 30000);
    QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
    shoot(hook, u"sas4-debts-start"_s);
    QCOMPARE(hook.ask(u"click s4StartNow"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(starts, 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(startedPages(), 1, 20000);
    // The page's debts from now on are listed.
    QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find emptyTitle"_s).startsWith(u"hidden"_s), 30000);
    QCOMPARE(hook.ask(u"find s4DebtsStartSheet"_s), u"absent"_s);
    shoot(hook, u"sas4-debts-listed"_s);

    // The earlier page: signed in to, previewed with a price for its unpriced plan, taken back.
    QCOMPARE(hook.ask(u"click debtsOptions"_s), u"ok"_s);
    QVERIFY(clickWhenShown(hook, u"option:sas4_restore"_s));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find anotherPage"_s), u"visible"_s, 20000);
    QCOMPARE(hook.ask(u"click anotherPage"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find s4OtherPageSignIn"_s), u"visible"_s, 20000);
    QCOMPARE(hook.ask(u"set address "_s + backend.baseUrl() + u"sas4"_s), u"ok"_s);
    QCOMPARE(hook.ask(u"set username s4former"_s), u"ok"_s);
    QCOMPARE(hook.ask(u"set password s4pass"_s), u"ok"_s);
    QCOMPARE(hook.ask(u"click submit"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find price:Night_8"_s), u"visible"_s, 30000);
    const QString before = hook.ask(u"text commit"_s);
    QCOMPARE(hook.ask(u"set price:Night_8 9000"_s), u"ok"_s);
    QCOMPARE(hook.ask(u"click updatePreview"_s), u"ok"_s);
    QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"text commit"_s) != before, 20000);
    QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
    shoot(hook, u"sas4-restore-preview"_s);
    QCOMPARE(hook.ask(u"click commit"_s), u"ok"_s);
    // Two confirmations, one after the other: the second is the one whose button reads otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find confirmDialogConfirm"_s), u"visible"_s, 20000);
    const QString first = hook.ask(u"text confirmDialogConfirm"_s);
    QCOMPARE(hook.ask(u"click confirmDialogConfirm"_s), u"ok"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString shown = hook.ask(u"text confirmDialogConfirm"_s);
            return shown != first && shown != u"missing"_s;
        }(),
        20000);
    QCOMPARE(hook.ask(u"click confirmDialogConfirm"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(backend.world().sas4Panel.restoreBatches.size(), 1, 30000);
    const auto& batch = backend.world().sas4Panel.restoreBatches.first();
    QVERIFY(batch.people > 0 && batch.total > 0 && !batch.undone);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find undo"_s), u"visible"_s, 30000);
    shoot(hook, u"sas4-restore-batches"_s);

    // And undone: the debts go back where they were.
    QCOMPARE(hook.ask(u"click undo"_s), u"ok"_s);
    QVERIFY(clickWhenShown(hook, u"confirmDialogConfirm"_s));
    QTRY_VERIFY_WITH_TIMEOUT(backend.world().sas4Panel.restoreBatches.first().undone, 30000);
    stopProgram(app, hook);
}

QTEST_GUILESS_MAIN(TestSas4App)
#include "tst_sas4_app.moc"
