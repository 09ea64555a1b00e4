#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/report_text.h"
#include "app/debts/ui/pdf_preview_page.h"
#include "app/debts/ui/reports_section.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/platform/printing.h"
#include "app/platform/sharing.h"
#include "tests/controller/controller_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

const QString kDebts = u"orvex-api/debts/list.php"_s;
const QString kMonths = u"orvex-api/inventory/archive_list.php"_s;
// Window sets no default reply for this path, so a test that makes the inventory report enqueues
// its own.
const QString kMonth = u"orvex-api/inventory/archive_get.php"_s;

SessionUser user(const QString& role)
{
    return SessionUser::fromJson(userJson(u"15"_s, role).get_object());
}

// The figures agree with each other. Ali owes 25,000 + 15,000 = 40,000. Zaid's months come to
// 25,000, less 10.0 thousand already paid, which leaves 15,000. Together that is the summary's
// 55,000. Ali's special debt has no month key, only a date in March 2025, and it is the only debt
// of that month; the page's default month and its count of one debtor both rest on it.
JsonValue debtsReply()
{
    return js("{'router':{'id':'7','name':'North'},'summary':{'debtors_count':2,'total_debts_full':55000},"
              "'debts':[{'username':'ali','display_name':'Ali','total_debt_full':40000,'partial_paid_k':0,"
              "'unpaid_items':[{'type':'monthly','month_key':'2025-02','amount_full':25000},"
              "{'type':'special','date_added':'2025-03-04 10:00:00','amount_full':15000,'note':'Router'}]},"
              "{'username':'zaid','display_name':'Zaid','total_debt_full':15000,'partial_paid_k':10.0,"
              "'unpaid_items':[{'type':'monthly','month_key':'2025-01','amount_full':10000},"
              "{'type':'monthly','month_key':'2025-02','amount_full':15000}]}]}");
}

// The reports page on a navigator over a live controller and the fake backend.
struct Window
{
    // Declared first and so destroyed last: members go in reverse order, and the widgets under
    // root must be gone before the controller they were built on.
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;
    AppNavigator* navigator = nullptr;
    // The navigator deletes the page after a pop, so a QPointer is held; it turns null, which is
    // how a test sees that the page is really gone. The previews are held the same way.
    QPointer<DebtReportsScreen> screen;
    QList<QPointer<QWidget>> previews;

    explicit Window(const QString& role = u"admin"_s)
    {
        // A failed reply carries no user, so the role given to Window is the one the page goes by.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsReply()));
        // The list holds one entry that is no month key, and the current month, 2025-04, is not
        // among the archived ones. The page has to drop the first and move off the second.
        f.backend.setDefault(kMonths,
            FakeReply::success(js("{'months':[{'month_key':'2025-03'},{'month_key':'../x'},{'month_key':'2025-02'}],"
                                  "'current_month_key':'2025-04'}")));
        c = &f.start(u"tok"_s, u"7"_s, user(role));
        // The debts are loaded before the page exists, so its cards and default month can be
        // checked without waiting for another load.
        await(debtsOf(c->registry()).refreshDebts(true));
        if (!QTest::qWaitFor([&] { return debtsOf(c->registry()).state().debts.size() == 2; }, 5000))
            qFatal("debts did not load");
        root.resize(420, 820);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // The toast center outlives each test; a toast left from the one before would be read by
        // toast() as this one's.
        ToastCenter::instance().hide();
        // Must stay after the debts load and before the page is built: later, it could also drop
        // the page's own request for the months.
        f.backend.clearRequests();
        screen = new DebtReportsScreen(c);
        // Connected before any report can be made, so no preview is missed. The page is the
        // context object, so the connection ends with it.
        QObject::connect(screen, &DebtReportsScreen::previewOpened, screen, [this](QWidget* p) { previews.append(p); });
        [[maybe_unused]] auto pushed = navigator->push(screen);
        // Waits for the slide to end as well, so clicks and pops do not land in the middle of a
        // transition.
        if (!QTest::qWaitFor([&] { return navigator->currentPage() == screen && !navigator->isSliding(); }))
            qFatal("page did not come up");
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the navigator
    // still exists.
    ~Window() { setRootNavigator(nullptr); }

    QAbstractButton* button(const QString& name) const { return screen->findChild<QAbstractButton*>(name); }
    // Null before the first preview, and null again once the newest one is deleted, since its
    // entry stays in the list as an empty QPointer.
    ReportPreviewPage* preview() const
    {
        return previews.isEmpty() ? nullptr : qobject_cast<ReportPreviewPage*>(previews.last().data());
    }
    QString toast() const
    {
        ToastView* view = ToastCenter::instance().current();
        return view ? view->text() : QString();
    }
};

// Keeps nothing and opens nothing: answers as the desktop does when no program opens the copy.
class KeptButNotOpened final : public Sharing
{
public:
    QCoro::Task<PlatformResult<QString>> shareFile(SharedFile file, QString) override
    {
        // The failure carries two things: the marker that the copy was saved but not opened, and
        // the full path under the home folder, which the user is shown shortened to "~".
        co_return PlatformResult<QString>::failure(
            {Sharing::kSavedNotOpened.toString(), QDir::home().filePath(u"Documents/Orvex Pro/"_s + file.fileName)});
    }
};

// What the preview handed the platform's print dialog and share sheet.
struct HandedOver
{
    QList<SharedFile> files;
    QList<PdfPageFormat> formats;
};

// Prints (or is cancelled) and keeps what it was given.
class KeptPrint final : public Printing
{
public:
    // Keeps a reference, so the HandedOver must outlive the registry that owns this plugin; the
    // test declares it first for that reason.
    KeptPrint(HandedOver& seen, bool printed) : m_seen(seen), m_printed(printed) { }
    QCoro::Task<PlatformResult<bool>> printPdf(QByteArray pdf, QString documentName, PdfPageFormat format) override
    {
        // The document name goes where a shared file's name would, so one comparison serves both
        // print and share.
        m_seen.files.append({pdf, documentName, QString()});
        m_seen.formats.append(format);
        // A cancelled print is a success holding false, not a failure.
        co_return PlatformResult<bool>::success(m_printed);
    }

private:
    HandedOver& m_seen;
    bool m_printed;
};

class KeptShare final : public Sharing
{
public:
    explicit KeptShare(HandedOver& seen) : m_seen(seen) { }
    QCoro::Task<PlatformResult<QString>> shareFile(SharedFile file, QString) override
    {
        m_seen.files.append(file);
        co_return PlatformResult<QString>::success(u"/tmp/"_s + file.fileName);
    }

private:
    HandedOver& m_seen;
};

} // namespace

// The reports page over a live controller: what the cards count, the months offered, one report
// at a time with its preview, and failures that reach the user.
class TestReportsSection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    void managerPageOffersTheBackendsMonths()
    {
        Window w;
        QVERIFY(QTest::qWaitFor([&] { return w.screen->archiveMonthsLoaded(); }, 5000));
        QCOMPARE(w.f.backend.count(kMonths), 1);
        QCOMPARE(w.f.backend.requestsTo(kMonths).first().queryValue(u"router_id"_s), u"7"_s);
        // Only real month keys are kept; the inventory month moves to the newest of them.
        QCOMPARE(w.screen->archiveMonths(), (QStringList{u"2025-03"_s, u"2025-02"_s}));
        QCOMPARE(w.screen->inventoryMonth(), u"2025-03"_s);
        // The debts month is the newest month that still owes: Ali's special debt of March.
        QCOMPARE(w.screen->debtsMonth(), u"2025-03"_s);
        QVERIFY(w.button(u"reportAction_inv"_s));
        QStringList values;
        for (QLabel* label : w.screen->findChildren<QLabel*>(u"reportOptionValue"_s))
            values.append(label->text());
        // Amount and debtors of all debts; debtors of March.
        QCOMPARE(values, (QStringList{u"55,000"_s, u"2"_s, u"1"_s}));
    }

    void collectorHasNoInventory()
    {
        Window w(u"collector"_s);
        // Gives a request for the months time to go out, if the page were to make one, before it
        // is counted as zero.
        QTest::qWait(100);
        QVERIFY(!w.button(u"reportAction_inv"_s));
        QVERIFY(!w.button(u"monthRow_inv"_s));
        QVERIFY(w.button(u"reportAction_month"_s));
        QCOMPARE(w.f.backend.count(kMonths), 0);
    }

    void oneReportAtATimeUntilItsPreviewCloses()
    {
        Window w;
        w.button(u"reportAction_all"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return w.preview() != nullptr; }, 10000));
        ReportPreviewPage* preview = w.preview();
        QCOMPARE(preview->fileName(), allDebtsReportFileName(QDate::currentDate()));
        QVERIFY(preview->bytes().startsWith("%PDF"));
        // The debts are read again for the report.
        QCOMPARE(w.f.backend.count(kDebts), 1);
        // The key stays set after the report is made, for as long as the preview is open; this is
        // what turns away a second report.
        QCOMPARE(w.screen->busyKey(), u"all"_s);
        QVERIFY(QTest::qWaitFor([&] { return w.navigator->currentPage() == preview && !w.navigator->isSliding(); }));

        // Another report's tap while the preview is open does nothing.
        [[maybe_unused]] auto tapped = w.screen->makeDebtsReport(u"month"_s);
        // The report was asked for by a direct call, as the preview covers the page's buttons. The
        // wait lets a wrong second request or preview show itself before the counts.
        QTest::qWait(50);
        QCOMPARE(w.previews.size(), 1);
        QCOMPARE(w.f.backend.count(kDebts), 1);

        w.navigator->pop();
        QVERIFY(QTest::qWaitFor([&] { return w.screen->busyKey().isEmpty(); }, 5000));
        QVERIFY(w.button(u"reportAction_month"_s)->isEnabled());
        w.button(u"reportAction_month"_s)->click();
        // The closed preview keeps its place in the list, so the second one makes the size 2.
        QVERIFY(QTest::qWaitFor([&] { return w.previews.size() == 2 && w.preview(); }, 10000));
        // A month's report is named by the month chosen on the page, while the report of all debts
        // is named by today's date.
        QCOMPARE(w.preview()->fileName(), u"debts_2025-03.pdf"_s);
    }

    // A copy kept but opened by nothing: the user learns where it is, in his language, not the
    // platform's message.
    void shareSaysWhereTheCopyWasKept_data()
    {
        // The %1 in the expected text is replaced by the preview's file name in the test.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << u"en"_s << u"Saved to ~/Documents/Orvex Pro/%1, but no program here opens PDF files"_s;
        QTest::newRow("ar") << u"ar"_s
                            << u"حُفظ الملف في ~/Documents/Orvex Pro/%1، لكن لا يوجد برنامج هنا يفتح ملفات PDF"_s;
    }
    void shareSaysWhereTheCopyWasKept()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        PluginRegistry registry;
        registry.add(std::make_unique<KeptButNotOpened>());
        setPluginRegistry(&registry);
        // Declared after the registry and before the Window, so the Window goes first, then the
        // registry is unset, and only then destroyed. English is put back because other tests
        // compare English toasts.
        const auto restore = qScopeGuard([] {
            setPluginRegistry(nullptr);
            LanguageScope::current().setCode(u"en"_s);
        });
        Window w;
        LanguageScope::current().setCode(language);
        w.button(u"reportAction_all"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return w.preview() != nullptr; }, 10000));
        ReportPreviewPage* preview = w.preview();
        preview->findChild<QAbstractButton*>(u"reportShare"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return !w.toast().isEmpty(); }, 5000));
        // The toast wraps parts of its text in invisible direction marks; they are taken out so
        // that plain text can be compared.
        QCOMPARE(withoutIsolates(w.toast()), expected.arg(preview->fileName()));
    }

    // Print and Share hand the platform the report's bytes and name as they are, A4 with 2 cm
    // margins proposed to the printer; a cancelled print shows nothing, and either runs again.
    void printAndShareHandTheReportOverAsItIs_data()
    {
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("printed");
        QTest::newRow("print") << false << true;
        QTest::newRow("print cancelled") << false << false;
        // The share plugin never looks at printed; the value only fills the row.
        QTest::newRow("share") << true << true;
    }
    void printAndShareHandTheReportOverAsItIs()
    {
        QFETCH(bool, share);
        QFETCH(bool, printed);
        HandedOver seen;
        PluginRegistry registry;
        registry.add(std::make_unique<KeptPrint>(seen, printed));
        registry.add(std::make_unique<KeptShare>(seen));
        setPluginRegistry(&registry);
        const auto restore = qScopeGuard([] { setPluginRegistry(nullptr); });
        // Not a document the viewer reads: what is handed over is the bytes, a zero among them.
        const QByteArray bytes = QByteArray("%PDF-1.4\n", 9) + QByteArray(1, '\0') + QByteArray("\xd8\xaf tail");
        ReportPreviewPage preview(u"Debts"_s, u"debts_2025-03.pdf"_s, bytes);
        QSignalSpy toasts(&ToastCenter::instance(), &ToastCenter::toastShown);
        // The second round shows that a finished or cancelled run leaves the page ready for
        // another. The size equals the round, so each run hands over exactly one file.
        for (qsizetype round = 1; round <= 2; ++round) {
            auto running = share ? preview.share() : preview.print();
            QCoro::waitFor(running);
            QCOMPARE(seen.files.size(), round);
            QCOMPARE(seen.files.last().bytes, bytes);
            QCOMPARE(seen.files.last().fileName, u"debts_2025-03.pdf"_s);
        }
        if (share) {
            QCOMPARE(seen.files.last().mimeType, u"application/pdf"_s);
        } else {
            // Points at 72 to the inch: 210 mm / 25.4 * 72 = 595.28, 297 mm gives 841.89, and the
            // 20 mm margin 56.69.
            QCOMPARE(seen.formats.last().widthPt, 595.28);
            QCOMPARE(seen.formats.last().heightPt, 841.89);
            QCOMPARE(seen.formats.last().marginPt, 56.69);
        }
        QCOMPARE(preview.bytes(), bytes);
        QCOMPARE(toasts.count(), 0);
    }

    void failedInventoryReachesTheUser()
    {
        Window w;
        // The click must come after the months have loaded, as only then is the inventory month
        // 2025-03.
        QVERIFY(QTest::qWaitFor([&] { return w.screen->archiveMonthsLoaded(); }, 5000));
        w.f.backend.enqueue(kMonth, FakeReply::failure(u"No inventory for this month"_s, 404));
        w.button(u"reportAction_inv"_s)->click();
        // The busy key is also empty before a report starts, so the request count is part of the
        // condition.
        QVERIFY(QTest::qWaitFor([&] { return w.f.backend.count(kMonth) == 1 && w.screen->busyKey().isEmpty(); }, 5000));
        QCOMPARE(w.f.backend.requestsTo(kMonth).first().queryValue(u"month_key"_s), u"2025-03"_s);
        QVERIFY(w.previews.isEmpty());
        QCOMPARE(w.toast(), u"Could not make the report: No inventory for this month"_s);
        QVERIFY(w.button(u"reportAction_inv"_s)->isEnabled());
    }

    void closingThePageWhileAReportIsMadeShowsNothing()
    {
        Window w;
        FakeReply slow = FakeReply::success(debtsReply());
        slow.delay = std::chrono::milliseconds(3000);
        w.f.backend.enqueue(kDebts, slow);
        w.button(u"reportAction_all"_s)->click();
        // The page may be closed only once the request is on its way; otherwise the test would not
        // cover a report in progress.
        QVERIFY(w.f.backend.waitForRequests(1, 5000));
        w.navigator->pop();
        QVERIFY(QTest::qWaitFor([&] { return w.screen.isNull(); }, 5000));
        // The slow reply (300 ms at the test's clock) arrives after the page is gone.
        QTest::qWait(600);
        QVERIFY(w.previews.isEmpty());
        QVERIFY(!qobject_cast<ReportPreviewPage*>(w.navigator->currentPage()));
        QVERIFY(w.toast().isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates and the guiless one does not.
QTEST_MAIN(TestReportsSection)
#include "tst_reports_section.moc"
