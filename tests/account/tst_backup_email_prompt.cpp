// The daily backup e-mail reminder against a backend on 127.0.0.1: who is asked and how often, and
// what the sheet's two buttons send.

#include "app/account/ui/account_widgets.h"
#include "app/account/ui/backup_email_prompt.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "tests/controller/controller_fixture.h"

#include <QComboBox>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

const QString kStatus = u"orvex-api/backup_email/status.php"_s;
const QString kSave = u"orvex-api/backup_email/save.php"_s;

// A shown window with an overlay and a controller signed in as `role`.
struct Window
{
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;

    explicit Window(const QString& role)
    {
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        c = &f.start(u"tok"_s, {}, SessionUser::fromJson(userJson(u"15"_s, role).get_object()));
        root.resize(420, 820);
        new QVBoxLayout(&root);
        OverlayHost::install(&root);
        root.show();
        ToastCenter::instance().hide();
    }

    BackupEmailSheet* sheet() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* s = qobject_cast<BackupEmailSheet*>(route->content()))
                    return s;
        return nullptr;
    }

    BackupEmailPromptHost* addHost()
    {
        auto* host = new BackupEmailPromptHost(*c, &root);
        host->show();
        return host;
    }
};

} // namespace

class TestBackupEmailPrompt : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        LanguageScope::current().setCode(u"en"_s);
        BackupEmailPromptHost::startedThisRun() = false;
    }

    // Only a manager whose status says needs_prompt (the JSON true, nothing like it) is asked;
    // collectors and the maker's staff are not even looked up.
    void onlyADueManagerIsAsked_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("prompted");
        QTest::newRow("due manager") << u"admin"_s << u"{'needs_prompt':true}"_s << true << true;
        QTest::newRow("manager, true as text") << u"admin"_s << u"{'needs_prompt':'true'}"_s << true << false;
        QTest::newRow("manager set up") << u"admin"_s << u"{'needs_prompt':false}"_s << true << false;
        QTest::newRow("collector") << u"collector"_s << u"{'needs_prompt':true}"_s << false << false;
        QTest::newRow("super admin") << u"super_admin"_s << u"{'needs_prompt':true}"_s << false << false;
    }
    void onlyADueManagerIsAsked()
    {
        QFETCH(QString, role);
        QFETCH(QString, status);
        QFETCH(bool, asked);
        QFETCH(bool, prompted);
        Window w(role);
        w.f.backend.setDefault(kStatus, FakeReply::success(js(status.toUtf8().constData())));
        BackupEmailPromptHost* host = w.addHost();
        QSignalSpy checked(host, &BackupEmailPromptHost::checked);
        QVERIFY(checked.wait(5000));
        QCOMPARE(checked.first().first().toBool(), prompted);
        QVERIFY(w.f.clock.waits().contains(BackupEmailPromptHost::kDelay));
        QCOMPARE(w.f.backend.count(kStatus), asked ? 1 : 0);
        QVERIFY(QTest::qWaitFor([&] { return (w.sheet() != nullptr) == prompted; }));
    }

    // One check per run of the program, however many shells are built.
    void onlyTheFirstHostOfTheRunAsks()
    {
        Window w(u"admin"_s);
        w.f.backend.setDefault(kStatus, FakeReply::success(js("{'needs_prompt':false}")));
        BackupEmailPromptHost* first = w.addHost();
        QVERIFY(QTest::qWaitFor([&] { return first->hasChecked(); }));
        BackupEmailPromptHost* second = w.addHost();
        QVERIFY(!QTest::qWaitFor([&] { return second->hasChecked(); }, 600));
        QCOMPARE(w.f.backend.count(kStatus), 1);
    }

    // A refused address sends nothing; a padded one is sent trimmed with the default time; a
    // failure keeps the sheet open with the backend's words, a success closes it with its toast.
    void saveChecksAndSends()
    {
        Window w(u"admin"_s);
        detach(showBackupEmailSheet(&w.root, w.c));
        BackupEmailSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = w.sheet()) != nullptr; }));
        for (const QString& bad : {u"name@example"_s, u"na me@example.com"_s, QString()}) {
            sheet->emailField()->setText(bad);
            sheet->saveButton()->click();
            QCOMPARE(sheet->errorText(), appText(u"en", "backup_email_required"));
        }
        QCOMPARE(w.f.backend.count(kSave), 0);

        w.f.backend.enqueue(kSave, FakeReply::failure(u"Mail server refused the address"_s, 422));
        w.f.backend.enqueue(kSave, FakeReply::success(js("{}")));
        sheet->emailField()->setText(u"  boss@example.com "_s);
        sheet->saveButton()->click();
        // While it saves, the ring stands beside the words.
        QVERIFY(sheet->isSaving() && sheet->saveButton()->isBusy());
        QCOMPARE(sheet->saveButton()->busyText(), appText(u"en", "backup_email_saving"));
        QVERIFY(QTest::qWaitFor([&] { return w.f.backend.count(kSave) == 1 && !sheet->isSaving(); }));
        QCOMPARE(sheet->errorText(), u"Mail server refused the address"_s);
        QCOMPARE(w.sheet(), sheet);
        const RecordedRequest sent = w.f.backend.requestsTo(kSave).first();
        QCOMPARE(sent.field(u"backup_email"_s), u"boss@example.com"_s);
        QCOMPARE(sent.field(u"start_hour"_s), u"3"_s);
        QCOMPARE(sent.field(u"start_minute"_s), u"0"_s);
        QCOMPARE(sent.field(u"start_ampm"_s), u"AM"_s);

        sheet->periodBox()->setCurrentIndex(1);
        sheet->saveButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.sheet() == nullptr; }));
        QCOMPARE(w.f.backend.requestsTo(kSave).last().field(u"start_ampm"_s), u"PM"_s);
        QCOMPARE(ToastCenter::instance().current()->text(), appText(u"en", "backup_email_saved_ok"));
    }

    // "Later" closes the sheet and tells the backend, which decides when to ask again.
    void laterSnoozes()
    {
        Window w(u"admin"_s);
        w.f.backend.setDefault(kSave, FakeReply::success(js("{}")));
        detach(showBackupEmailSheet(&w.root, w.c));
        BackupEmailSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = w.sheet()) != nullptr; }));
        sheet->laterButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.sheet() == nullptr && w.f.backend.count(kSave) == 1; }));
        QCOMPARE(w.f.backend.requestsTo(kSave).first().field(u"action"_s), u"snooze"_s);
    }
};

QTEST_MAIN(TestBackupEmailPrompt)
#include "tst_backup_email_prompt.moc"
