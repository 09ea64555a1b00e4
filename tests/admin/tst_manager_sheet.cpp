// A manager's sheet over the sample backend on 127.0.0.1: the tiles' texts, and the push message:
// refused locally when empty, sent without a blank title, closing the sheet on success, and a
// refusal kept in the sheet and shown as an error toast.

#include "app/admin/admin_api.h"
#include "app/admin/ui/manager_sheet.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/boxed_field.h"
#include "app/kit/gradient_button.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/toast_log.h"

#include <QPointer>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture runs a backend in the test process, signs in as staff, loads the managers and
// provides a shown root window for the sheet to open over. A case picks a manager, opens the
// sheet, fills its fields and presses send. It then compares three records: the requests the
// backend saw, the error text in the sheet, and the toasts. The tile texts need none of this and
// are checked on summaries built by hand.
struct Pushes
{
    Pushes()
    {
        LanguageScope::current().setCode(u"en"_s);
        // A constructor has no result to return, and a port of 0 would leave nothing to talk to,
        // so setup failures abort the whole run.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        // The title is read as an optional, unlike the message, so that a title left out of the
        // request stays distinct from one sent empty.
        sample.setObserver([this](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/admin/send_push.php")
                sent.append({r.text(u"push_message"), r.field(u"push_title")});
        });
        client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        // waitFor runs an event loop until the coroutine ends, so the list is complete before any
        // case asks for a manager.
        const ApiResult<ManagerList> list = QCoro::waitFor(AdminApi(client).listManagers());
        if (!list.isSuccess())
            qFatal("no managers list");
        managers = list.value().admins;
        root.resize(420, 900);
        OverlayHost::install(&root);
        root.show();
    }
    // The toast center is one shared instance that outlives the fixture, so a toast still up is
    // hidden before the next case starts.
    ~Pushes() { ToastCenter::instance().hide(); }

    // Returns a copy, which lets a case alter the summary without touching the loaded list.
    ManagerSummary manager(const QString& username) const
    {
        for (const ManagerSummary& m : managers)
            if (m.username == username)
                return m;
        qFatal("no such manager");
    }
    // Opens the sheet of `m` and answers it once it is up.
    ManagerSheet* open(const ManagerSummary& m)
    {
        // The call is detached because the wait below must run while the sheet is up. The callback
        // reads `client` through the fixture, which therefore has to outlive the sheet.
        detach(openManagerSheet(&root, m, [this] { return client; }));
        ManagerSheet* sheet = nullptr;
        // The search is repeated on each poll, as the sheet may not exist yet. After 3 seconds the
        // caller gets null and fails on its own QVERIFY.
        if (!QTest::qWaitFor([&] { return (sheet = root.findChild<ManagerSheet*>()) && sheet->isVisible(); }, 3000))
            return nullptr;
        return sheet;
    }
    // Presses send and waits for its answer.
    static bool send(ManagerSheet* sheet)
    {
        // True means only that the attempt was answered, be it sent or refused. The connection
        // comes before the click so that a signal emitted during the click counts too, and it is
        // dropped afterwards because the lambda refers to a local.
        bool finished = false;
        const auto c = QObject::connect(sheet, &ManagerSheet::sendFinished, [&] { finished = true; });
        sheet->sendButton()->click();
        const bool done = QTest::qWaitFor([&] { return finished; }, 10000);
        QObject::disconnect(c);
        return done;
    }

    // Members are destroyed in reverse order, so the window and its sheet go before the client and
    // the backend they use.
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    QList<ManagerSummary> managers;
    QList<std::pair<QString, std::optional<QString>>> sent;
    QWidget root;
    // Every toast shown: one on screen may have left by the time a loaded machine checks.
    ToastLog toasts;
};

} // namespace

class TestManagerSheet : public QObject
{
    Q_OBJECT

private slots:
    void tileTexts_data()
    {
        // The cell types must match the columns exactly, hence the qint64 casts in the rows.
        QTest::addColumn<qint64>("devices");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<qint64>("lastSeen");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<bool>("lastSeenShown");
        QTest::addColumn<QString>("address");
        // The backup address wins over the main one and loses its surrounding spaces.
        QTest::newRow("version and build") << qint64(2) << u"2.4.1"_s << u"57"_s << qint64(1700000000)
                                           << u" own@x.iq "_s << u"v2.4.1 (57)"_s << true << u"own@x.iq"_s;
        // Without a build the brackets go too, a time of 0 gives "--", and "configured" is no
        // address, so the trimmed main email is used.
        QTest::newRow("no build") << qint64(1) << u"2.4.1"_s << QString() << qint64(0) << u"configured"_s << u"v2.4.1"_s
                                  << false << u"mail@x.iq"_s;
        // Build 9 is not shown alone: without a version the text is the translated "unknown" one.
        QTest::newRow("no version") << qint64(1) << QString() << u"9"_s << qint64(1700000000) << QString()
                                    << translate("app_version_unknown") << true << u"mail@x.iq"_s;
        // Zero devices outweighs a known version and time, so both are blanked.
        QTest::newRow("no app") << qint64(0) << u"2.4.1"_s << u"57"_s << qint64(1700000000) << QString() << u"—"_s
                                << false << u"mail@x.iq"_s;
    }
    void tileTexts()
    {
        QFETCH(qint64, devices);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(qint64, lastSeen);
        QFETCH(QString, backup);
        QFETCH(QString, versionText);
        QFETCH(bool, lastSeenShown);
        QFETCH(QString, address);
        ManagerSummary m;
        m.appDevices = devices;
        m.appVersion = version;
        m.appBuild = build;
        m.appLastSeenTs = lastSeen;
        m.backupEmail = backup;
        m.email = u" mail@x.iq"_s;
        QCOMPARE(managerVersionText(m), versionText);
        const QString seen = managerLastSeenText(m);
        // The expected text is computed because it depends on the local time zone: 1700000000 is
        // 22:13 in UTC but 01:13 the next day at UTC+3.
        if (lastSeenShown)
            QCOMPARE(seen, QDateTime::fromSecsSinceEpoch(lastSeen).toString(u"yyyy-MM-dd HH:mm"_s));
        else
            QCOMPARE(seen, u"--"_s);
        QCOMPARE(managerBackupAddress(m), address);
    }

    void withoutTheAppTheSheetOnlyTells()
    {
        Pushes p;
        ManagerSheet* sheet = p.open(p.manager(u"najaf.wifi"_s));
        QVERIFY(sheet);
        QCOMPARE(sheet->tileValue(u"version"_s), u"—"_s);
        QCOMPARE(sheet->tileValue(u"platform"_s), u"—"_s);
        QCOMPARE(sheet->tileValue(u"last_seen"_s), u"--"_s);
        // The notice stands in for the form, whose button and message field are null here.
        QVERIFY(sheet->findChild<QWidget*>(u"notInstalled"_s));
        QVERIFY(!sheet->sendButton());
        QVERIFY(!sheet->messageField());
    }

    void aPushIsCheckedSentAndClosesTheSheet()
    {
        Pushes p;
        // The sheet may be deleted once it closes. QPointer then turns null, which the last wait
        // accepts as closed.
        QPointer<ManagerSheet> sheet = p.open(p.manager(u"basra.fiber"_s));
        QVERIFY(sheet);
        QCOMPARE(sheet->tileValue(u"platform"_s), u"iPhone"_s);
        QCOMPARE(sheet->tileValue(u"version"_s), u"v3.4.1 (341)"_s);

        // Blank: refused here, nothing goes out.
        sheet->messageField()->setText(u"   "_s);
        QVERIFY(Pushes::send(sheet));
        QCOMPARE(sheet->errorText(), translate("app_push_message_required"));
        QVERIFY(p.sent.isEmpty());

        sheet->titleField()->setText(u"   "_s);
        sheet->messageField()->setText(u"  Renew before Friday  "_s);
        QVERIFY(Pushes::send(sheet));
        // Exactly one request also proves that the blank attempt never arrived late.
        QCOMPARE(p.sent.size(), 1);
        QCOMPARE(p.sent.first().first, u"Renew before Friday"_s);
        QVERIFY(!p.sent.first().second.has_value());
        QVERIFY(p.toasts.has(translate("app_push_sent_ok"), ToastType::success));
        QVERIFY(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 3000));
    }

    void aRefusedPushStaysInTheSheetAndReachesTheScreen()
    {
        Pushes p;
        // The list still says he has the app; the backend knows better.
        ManagerSummary stale = p.manager(u"najaf.wifi"_s);
        // One device is enough for the sheet to offer the form, so the request goes out and the
        // backend makes the decision.
        stale.appDevices = 1;
        ManagerSheet* sheet = p.open(stale);
        QVERIFY(sheet && sheet->messageField());
        sheet->titleField()->setText(u"Hello"_s);
        sheet->messageField()->setText(u"Your plan ends soon"_s);
        QVERIFY(Pushes::send(sheet));
        QCOMPARE(p.sent.size(), 1);
        QCOMPARE(p.sent.first().second, std::optional(u"Hello"_s));
        const QString refusal = u"This manager has not installed the app."_s;
        QCOMPARE(sheet->errorText(), refusal);
        QVERIFY(p.toasts.has(refusal, ToastType::error));
        QVERIFY(sheet->isVisible());
        // Together these checks mean the manager can be tried again at once, with the typed
        // message still there.
        QVERIFY(!sheet->sending());
        QVERIFY(sheet->sendButton()->isEnabled());
        QCOMPARE(sheet->messageField()->text(), u"Your plan ends soon"_s);
    }
};

QTEST_MAIN(TestManagerSheet)
#include "tst_manager_sheet.moc"
