// Gallery pages of the debt reports: the manager's and the collector's reports section, its month
// sheet and the preview of a report.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debt_reports.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/pdf_preview_page.h"
#include "app/debts/ui/reports_section.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QPdfView>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Gives the same debts to two users: reportsController wraps the text in an envelope for the fake
// backend, and previewPage parses it directly into a snapshot. The summary is kept by hand: 82000
// + 60000 + 25000 + 20000 = 187000.
QString reportDebtsJson()
{
    const bool ar = languageCodeOf() == u"ar";
    const auto n = [ar](const char* a, const char* e) { return QString::fromUtf8(ar ? a : e); };
    // Each total follows from its items: ali.hassan has 3 x 25000 + 7000 = 82000, and noor has
    // 35000 + 40000 less 15 thousand paid, so 60000. In Arabic, kareem's name mixes both scripts,
    // which puts right-to-left and left-to-right text on one line.
    return uR"({"router":{"id":"7","name":"Tower"},"summary":{"debtors_count":4,"total_debts_full":187000},"debts":[
{"username":"ali.hassan","display_name":")"_s
        + n("علي حسن (محل الجسر)", "Ali Hassan (bridge shop)")
        + uR"(","total_debt_full":82000,"partial_paid_k":0,"unpaid_items":[
 {"type":"monthly","month_key":"2026-10","amount_full":25000},{"type":"monthly","month_key":"2026-11","amount_full":25000},
 {"type":"monthly","month_key":"2026-12","amount_full":25000},{"type":"special","date_added":"2026-12-02 11:00:00","note":")"_s
        + n("راوتر جديد", "New router") + uR"(","amount_full":7000}]},
{"username":"noor","display_name":")"_s
        + n("نور الهدى", "Noor Alhuda") + uR"(","total_debt_full":60000,"partial_paid_k":15.0,"unpaid_items":[
 {"type":"monthly","month_key":"2026-11","amount_full":35000},{"type":"monthly","month_key":"2026-12","amount_full":40000}]},
{"username":"kareem","display_name":")"_s
        + n("كريم Sami", "Kareem Sami") + uR"(","total_debt_full":25000,"unpaid_items":[
 {"type":"monthly","month_key":"2026-12","amount_full":25000}]},
{"username":"hadi","display_name":"","total_debt_full":20000,"unpaid_items":[
 {"type":"special","date_added":"2026-11-20 09:00:00","amount_full":20000}]}]})"_s;
}

// Works without a network: the debts and the archive months come from prepared replies. The load
// is started here but not awaited; reportsPage does the waiting.
AppController* reportsController(QWidget* owner, const QString& role)
{
    SessionUser user;
    user.id = u"g9"_s;
    user.username = u"ahmed"_s;
    user.displayName = languageCodeOf() == u"ar" ? u"أحمد الساعدي"_s : u"Ahmed Alsaadi"_s;
    user.role = role;
    auto* controller = galleryController(
        owner, freshGalleryStore(), user,
        [](FakeBackend& backend) {
            backend.setDefault(u"orvex-api/debts/list.php"_s,
                FakeReply::raw(200, R"({"status":"success","message":"","data":)" + reportDebtsJson().toUtf8() + "}",
                    "application/json"));
            // The month sheet's choices come from this reply: three months, newest first, with the
            // current one equal to the first.
            backend.setDefault(u"orvex-api/inventory/archive_list.php"_s,
                FakeReply::raw(200,
                    R"({"status":"success","data":{"months":[{"month_key":"2026-12"},{"month_key":"2026-11"},{"month_key":"2026-10"}],"current_month_key":"2026-12"}})",
                    "application/json"));
            // A failure here means no user record arrives that could replace the role under test.
            backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        },
        onGalleryTower);
    detach(debtsOf(controller->registry()).refreshDebts(true));
    return controller;
}

// Returns an empty frame at first; the reports screen is added once the notifier's debts are no
// longer empty. The prepared reply must therefore hold at least one debtor, or the screen would
// never be made.
QWidget* reportsPage(const QString& role, bool monthSheet)
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    AppController* controller = reportsController(root, role);
    // The page is made once the debts are in, as when it is opened from the debts screen.
    whenSettled(
        root,
        [root, column, controller, monthSheet] {
            auto* screen = new DebtReportsScreen(controller);
            column->addWidget(screen);
            if (monthSheet) {
                // The host goes in before the sheet is asked for. The sheet waits in a second
                // settled step tied to the new screen, because that screen did not exist when the
                // first step was registered.
                OverlayHost::install(root);
                whenSettled(screen, [screen] { detach(screen->pickDebtsMonth()); });
            }
        },
        [controller] { return !debtsOf(controller->registry()).state().debts.isEmpty(); });
    return root;
}

// Builds the PDF straight from fixed data, with no controller or backend. The inventory branch
// uses generated users, the other one the debts of reportDebtsJson.
QWidget* previewPage(bool inventory)
{
    const bool ar = languageCodeOf() == u"ar";
    // The date is fixed and not taken from the clock, so the printed header is the same on each
    // run.
    const ReportHeaderInfo header{ar ? u"إدارة Orvex — البرج الشمالي"_s : u"Orvex management — North tower"_s,
        ar ? u"أحمد الساعدي"_s : u"Ahmed Alsaadi"_s, QDateTime(QDate(2026, 12, 17), QTime(21, 40)), ar};
    ReportPdf pdf;
    if (inventory) {
        QList<ArchiveUser> users;
        const QStringList names{u"زينب علي"_s, u"Mustafa Kamal"_s, u"حسين Ali"_s, u"فاطمة الكعبي"_s};
        // Values are derived from the index, so the 14 rows vary but repeat exactly from run to
        // run.
        for (int i = 0; i < 14; ++i) {
            ArchiveUser u;
            u.username = u"user"_s + QString::number(i);
            // The four names repeat in turn: row 5 gets names[1], the same as rows 1, 9 and 13.
            u.displayName = names[i % names.size()];
            u.profileName = i % 3 ? u"Plus 40M"_s : u"باقة 20 ميغا"_s;
            // The first value is the day padded to two digits; the second is the last digit of an
            // hour from 10 to 19, and % 10 keeps it to one digit. Row 3 gives 2026-12-04 13:05:00
            // and row 12 gives 2026-12-13 12:05:00.
            u.activationDate = u"2026-12-%1 1%2:05:00"_s.arg(1 + i, 2, 10, QChar(u'0')).arg(i % 10);
            // The amounts run 25000, 35000, 45000 and start again. Since paid rows are also chosen
            // by i % 3, it is the 25000 rows, 0, 3, 6, 9 and 12, that are paid.
            u.amountFull = 25000 + (i % 3) * 10000;
            u.isPaid = i % 3 == 0;
            users.append(u);
        }
        pdf = buildInventoryPdf(header, u"2026-12"_s, users);
    } else {
        // The parsed result is used directly as an object, so reportDebtsJson has to stay valid
        // JSON with an object at the top.
        const DebtsSnapshot snapshot = DebtsSnapshot::fromJson(parseJson(reportDebtsJson().toUtf8())->as_object());
        pdf = buildAccumulatedDebtsPdf(header, snapshot.debts);
    }
    return new ReportPreviewPage(
        ar ? u"كل الديون المتراكمة"_s : u"All accumulated debts"_s, u"debts_all_2026-12-17.pdf"_s, pdf.bytes);
}

// The renderer draws the pages on a thread of its own: the report's blue title band is on screen.
bool firstPageDrawn(QWidget* root)
{
    const auto* view = root->findChild<QPdfView*>();
    if (!view)
        return false;
    // Only the viewport is grabbed, so the preview's own buttons and title cannot pass for the
    // report's band.
    const QImage shot = view->viewport()->grab().toImage();
    // Looking at every fourth pixel both ways reads about one in sixteen, which is enough to meet
    // a wide band.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            // Blue must be strong and also well above red. White has 255 in both, a difference of
            // 0, and fails, as does any grey; a colour with red 30 and blue 160 passes with 130.
            if (c.blue() > 120 && c.blue() - c.red() > 80)
                return true;
        }
    return false;
}

const GalleryRegistrar manager{
    {u"debts-reports-manager"_s, [] { return reportsPage(u"admin"_s, false); }, {480, 1180}}};
const GalleryRegistrar collector{
    {u"debts-reports-collector"_s, [] { return reportsPage(u"collector"_s, false); }, {480, 820}}};
// Same page as the manager's, with the flag that installs the overlay host and opens the month
// sheet.
const GalleryRegistrar monthSheet{
    {u"debts-reports-month-sheet"_s, [] { return reportsPage(u"admin"_s, true); }, {480, 900}}};
// firstPageDrawn is the ready test here, because the preview widget exists before its pages have
// been painted.
const GalleryRegistrar preview{
    {u"debts-reports-preview"_s, [] { return previewPage(false); }, {480, 900}, firstPageDrawn}};
const GalleryRegistrar previewInventory{
    {u"debts-reports-preview-inventory"_s, [] { return previewPage(true); }, {480, 900}, firstPageDrawn}};

} // namespace
