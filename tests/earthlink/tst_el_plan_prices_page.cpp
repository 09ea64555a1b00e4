// The EarthLink debt prices page over the sample backend on 127.0.0.1, in a window with a
// navigator and an overlay: the main tiers and the folded families, the editor's save and reset,
// a refused save kept on screen, and the back action.
// ORVEX_SHOTS_DIR=<folder> saves the page and its editor in Arabic and English, light and dark.

#include "app/base/texts.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/overlay_host.h"
#include "app/kit/panel_rows.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The two counters record what the page asks of the debts. The hooks reach them and routerId
// through this, so a Window must outlive the pages it opens.
struct Window : ElScreenWindow
{
    QString routerId = makeEarthlinkRouterId(u"1"_s, u"elreseller"_s);
    int forcedSyncs = 0;
    int reloads = 0;

    Window() : ElScreenWindow({.shotPrefix = u"el_plan_prices_"_s}) { showWindow(); }
    // The destructor body runs before the members are destroyed, so the window closes while
    // routerId and the counters still exist.
    ~Window() { closeWindow(); }

    ElPlanPricesState::Hooks hooks(const QString& user = u"manager"_s)
    {
        // The user must exist in the sample's world, as the pointer is used without a check. The
        // token is copied into the client's lambda and stays the same for the whole test.
        const QString token = server.world().userByUsername(user)->token;
        auto client = BackendClient::configure(server.baseUrl(), [token] { return token; });
        ElPlanPricesState::Hooks h;
        h.client = [client] { return client; };
        h.routerId = [this] { return routerId; };
        // Finishes without suspending and counts only forced syncs, the kind that a save asks for.
        h.debtsSync = [this](bool force) -> QCoro::Task<> {
            forcedSyncs += force ? 1 : 0;
            co_return;
        };
        h.refreshDebts = [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
        return h;
    }
    ElPlanPricesPage* open(const QString& user = u"manager"_s)
    {
        // QVERIFY returns without a value and so cannot be used in a function that returns a page;
        // qFatal stops the run instead.
        auto* page = pushSettled(new ElPlanPricesPage(hooks(user)));
        if (!page)
            qFatal("page did not come up");
        // Either result ends the wait, so a page whose load was refused is also returned and the
        // test can look at its error.
        if (!QTest::qWaitFor([&] { return page->state()->plans() || !page->state()->error().isEmpty(); }))
            qFatal("prices did not load");
        return page;
    }
    // Gives null while no editor is on screen. Tests ask again after each opening, since a closed
    // editor's pointer must not be reused.
    ElPlanPriceEditor* editor() const { return shown<ElPlanPriceEditor>(); }
};

QStringList shownRowNames(ElPlanPricesPage* page)
{
    QStringList out;
    // A folded row can still count as visible in Qt while its parent clips it away, so the height
    // of the region really drawn is checked as well.
    for (QAbstractButton* row : page->planRows())
        if (row->isVisible() && row->height() > 0 && row->visibleRegion().boundingRect().height() > 0)
            out.append(row->accessibleName());
    return out;
}

// Searches the folded rows too, so a name found here need not be on screen. The first match wins,
// and no match gives null.
QAbstractButton* rowNamed(ElPlanPricesPage* page, const QString& name)
{
    for (QAbstractButton* row : page->planRows())
        if (row->accessibleName() == name)
            return row;
    return nullptr;
}

// A missing row or label gives an empty text, so the comparison in the test fails with a message
// instead of a crash.
QString priceShown(ElPlanPricesPage* page, const QString& name)
{
    QAbstractButton* row = rowNamed(page, name);
    QLabel* price = row ? row->findChild<QLabel*>(u"price"_s) : nullptr;
    return price ? price->text() : QString();
}

} // namespace

class TestElPlanPricesPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and brings back English and light, which pictures changes.
    void init() { applyScreenLook(u"en"_s, true); }

    void tiersFirstFamiliesFolded()
    {
        Window w;
        ElPlanPricesPage* page = w.open();
        // Priced main tiers, cheapest first; the numbered plans wait under "Other plans".
        QTRY_COMPARE(
            shownRowNames(page), (QStringList{u"Economy"_s, u"Plus"_s, u"Standard"_s, u"Turbo"_s, u"Business Pro"_s}));
        PlanPicker* picker = page->otherPlansHeader();
        QVERIFY(picker);
        QCOMPARE(picker->count(), 7);
        click(picker);
        QVERIFY(page->state()->otherPlansOpen());
        // Folding is animated, so the rows and the arrow's half turn are waited for and not
        // compared at once.
        QTRY_VERIFY(shownRowNames(page).contains(u"Manasa 15"_s));
        QTRY_COMPARE(picker->turn(), 0.5);
        click(picker);
        QTRY_VERIFY(!shownRowNames(page).contains(u"Manasa 15"_s));
    }

    void saveAndResetThroughTheEditor()
    {
        Window w;
        ToastLog toasts;
        ElPlanPricesPage* page = w.open();
        QCOMPARE(priceShown(page, u"Plus"_s), u"30,000 IQD"_s);
        click(rowNamed(page, u"Plus"_s));
        QTRY_VERIFY(w.editor());
        ElPlanPriceEditor* editor = w.editor();
        QVERIFY(!editor->resetButton()); // EarthLink's own price: nothing to reset
        QCOMPARE(editor->field()->text(), u"30000"_s);
        // The field takes a typed thousands comma: 32,500 is saved as 32500.
        editor->field()->setText(u"32,500"_s);
        w.shoot(u"editor_en_light"_s);
        click(editor->saveButton());
        QTRY_COMPARE(priceShown(page, u"Plus"_s), u"32,500 IQD"_s);
        // The row can show the new price while the save is still busy, so the counters are read
        // only after saving has ended.
        QTRY_VERIFY(!page->state()->saving());
        QCOMPARE(w.forcedSyncs, 1);
        QCOMPARE(w.reloads, 1);

        // A decimal price saves nothing.
        click(rowNamed(page, u"Plus"_s));
        // The price now differs from EarthLink's, so this time the editor must offer the reset.
        QTRY_VERIFY(w.editor() && w.editor()->resetButton());
        w.editor()->field()->setText(u"12.5"_s);
        click(w.editor()->saveButton());
        // The editor closes even though 12.5 is no whole price; the unchanged sync count and row
        // show that nothing was sent.
        QTRY_VERIFY(!w.editor());
        QCOMPARE(w.forcedSyncs, 1);
        QCOMPARE(priceShown(page, u"Plus"_s), u"32,500 IQD"_s);

        // Back to EarthLink's price.
        click(rowNamed(page, u"Plus"_s));
        QTRY_VERIFY(w.editor() && w.editor()->resetButton());
        click(w.editor()->resetButton());
        QTRY_COMPARE(priceShown(page, u"Plus"_s), u"30,000 IQD"_s);
        QVERIFY(toasts.entries().isEmpty());
    }

    void refusedSaveStaysOnScreen()
    {
        Window w;
        ToastLog toasts;
        ElPlanPricesPage* page = w.open(u"collector"_s);
        QVERIFY(rowNamed(page, u"Plus"_s));
        click(rowNamed(page, u"Plus"_s));
        QTRY_VERIFY(w.editor());
        w.editor()->field()->setText(u"1000"_s);
        click(w.editor()->saveButton());
        const QString refused = u"You do not have permission for this action."_s;
        // The refusal is shown twice, as a passing toast and as a label that remains on the page.
        QTRY_VERIFY(toasts.has(refused, ToastType::error));
        QLabel* error = page->findChild<QLabel*>(u"error"_s);
        QVERIFY(error && error->text() == refused);
        QCOMPARE(priceShown(page, u"Plus"_s), u"30,000 IQD"_s);
        // A refused save must not start a debts sync, because no price has changed.
        QCOMPARE(w.forcedSyncs, 0);
    }

    void escapeLeaves()
    {
        Window w;
        ElPlanPricesPage* page = w.open();
        QTest::keyClick(page, Qt::Key_Escape);
        // The old page is only compared as an address, so this holds even if leaving has already
        // deleted it.
        QTRY_VERIFY(w.navigator->currentPage() != page);
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only for review (ORVEX_SHOTS_DIR)");
        for (const auto& [language, light] : {std::pair{u"ar"_s, true}, std::pair{u"ar"_s, false},
                 std::pair{u"en"_s, true}, std::pair{u"en"_s, false}}) {
            // The look is applied before the window is built, so the widgets are created in the
            // right language and colours.
            applyScreenLook(language, light);
            const QString look = language + (light ? u"_light"_s : u"_dark"_s);
            Window w;
            ElPlanPricesPage* page = w.open();
            // An edited Turbo price makes the pictures show a changed row and an editor with its
            // reset button.
            QVERIFY(QCoro::waitFor(page->state()->save(u"Turbo"_s, 60000)));
            click(page->otherPlansHeader());
            // Gives the unfolding time to finish, so the picture does not catch it halfway.
            QTest::qWait(300);
            w.shoot(look);
            click(rowNamed(page, u"Turbo"_s));
            QTRY_VERIFY(w.editor());
            w.shoot(u"editor_"_s + look);
        }
    }
};

// The page is made of widgets, so this test needs a full QApplication, unlike the two guiless ones
// beside it.
QTEST_MAIN(TestElPlanPricesPage)
#include "tst_el_plan_prices_page.moc"
