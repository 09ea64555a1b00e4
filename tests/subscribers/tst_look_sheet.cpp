// The dashboard look sheet over a signed-in controller: the selection follows the settings, a tap
// makes a look the setting at once and mirrors it to the server, the previews are live, and "Done"
// closes the sheet.

#include "app/base/texts.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/look_sheet_pieces.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"
#include "tests/controller/controller_fixture.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;

namespace {

const QString kPrefs = u"orvex-api/auth/ui_prefs.php"_s;

SessionUser manager()
{
    SessionUser u;
    u.id = u"15"_s;
    u.username = u"boss"_s;
    u.role = u"admin"_s;
    return u;
}

AppController& signedIn(ControllerFixture& f)
{
    f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
    return f.start(u"tok"_s, u"r1"_s, manager());
}

template <typename Tile> Tile* tileOf(const QList<Tile*>& tiles, const QString& id)
{
    for (Tile* t : tiles) {
        if (t->id() == id)
            return t;
    }
    return nullptr;
}

// The sheet in a shown window of the given width.
std::unique_ptr<DashboardLookSheet> shownSheet(AppController& c)
{
    auto sheet = std::make_unique<DashboardLookSheet>(c);
    sheet->resize(480, 860);
    sheet->show();
    return sheet;
}

QStringList selectedIds(const DashboardLookSheet& sheet)
{
    QStringList ids;
    for (auto* t : sheet.ringTiles())
        if (t->isSelected())
            ids << t->id();
    for (auto* t : sheet.chartTiles())
        if (t->isSelected())
            ids << t->id();
    return ids;
}

} // namespace

class TestLookSheet : public QObject
{
    Q_OBJECT
private slots:
    void init() { LanguageScope::current().setCode(u"en"_s); }

    void anUnknownStoredLookShowsClassicAndTappingItStoresIt()
    {
        ControllerFixture f;
        auto& c = signedIn(f);
        AppSettings settings = c.state().appSettings;
        settings.heroStyle = u"wave"_s; // not a ring look
        settings.chartStyle = u"Bars"_s;
        c.setAppSettings(settings);
        auto sheet = shownSheet(c);
        QCOMPARE(selectedIds(*sheet), (QStringList{u"classic"_s, u"bars"_s}));
        QCOMPARE(sheet->ringHead()->chosen(), u"Classic"_s);

        QTest::mouseClick(tileOf(sheet->ringTiles(), u"classic"_s), Qt::LeftButton);
        QCOMPARE(c.state().appSettings.heroStyle, u"classic"_s);
        QTRY_VERIFY(f.store->readAppSettings().heroStyle == u"classic"_s);
    }

    void aTapChangesTheLookAtOnceAndTheSelectionFollows()
    {
        ControllerFixture f;
        auto& c = signedIn(f);
        auto sheet = shownSheet(c);
        const int before = f.backend.count(kPrefs);

        QTest::mouseClick(tileOf(sheet->ringTiles(), u"neon"_s), Qt::LeftButton);
        QTest::mouseClick(tileOf(sheet->chartTiles(), u"meter"_s), Qt::LeftButton);
        // The setting changed before any reply: the dashboards behind follow at once.
        QCOMPARE(c.state().appSettings.heroStyle, u"neon"_s);
        QCOMPARE(c.state().appSettings.chartStyle, u"meter"_s);
        QCOMPARE(selectedIds(*sheet), (QStringList{u"neon"_s, u"meter"_s}));
        QCOMPARE(sheet->ringHead()->chosen(), u"Neon"_s);
        QCOMPARE(sheet->chartHead()->chosen(), u"Capacity bars"_s);
        // The old tile animates back, the new one to the selected look.
        QTRY_COMPARE(tileOf(sheet->ringTiles(), u"neon"_s)->selection(), 1.0);
        QTRY_COMPARE(tileOf(sheet->ringTiles(), u"classic"_s)->selection(), 0.0);

        // Both choices reach the server as UI preferences.
        QTRY_VERIFY(f.backend.count(kPrefs) >= before + 2);
        QStringList sent;
        for (const RecordedRequest& r : f.backend.requestsTo(kPrefs))
            sent << r.jsonMember("prefs");
        QVERIFY(sent.contains(u"{\"hero_style\":\"neon\"}"_s));
        QVERIFY(sent.contains(u"{\"chart_style\":\"meter\"}"_s));

        // A tap on the current look does nothing more.
        const int after = f.backend.count(kPrefs);
        QTest::mouseClick(tileOf(sheet->ringTiles(), u"neon"_s), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(f.backend.count(kPrefs), after);
    }

    void previewsAreLiveAndShowTheirOwnLook()
    {
        ControllerFixture f;
        auto& c = signedIn(f);
        auto sheet = shownSheet(c);
        QStringList ringIds, chartIds;
        for (auto* t : sheet->ringTiles())
            ringIds << t->id();
        for (auto* t : sheet->chartTiles())
            chartIds << t->id();
        QCOMPARE(ringIds,
            (QStringList{u"classic"_s, u"cockpit"_s, u"pulse"_s, u"orbital"_s, u"segments"_s, u"gauge"_s, u"neon"_s,
                u"liquid"_s}));
        QCOMPARE(chartIds,
            (QStringList{
                u"bars"_s, u"capped"_s, u"wave"_s, u"ecg"_s, u"meter"_s, u"gauges"_s, u"smooth"_s, u"matrix"_s}));

        // The animated rings move on the shared ticker; the still ones do not register.
        auto* liquid = tileOf(sheet->ringTiles(), u"liquid"_s);
        QVERIFY(liquid->phase().isTicking());
        QVERIFY(!tileOf(sheet->ringTiles(), u"gauge"_s)->phase().isTicking());
        const qreal start = liquid->phase().value();
        QTRY_VERIFY(liquid->phase().value() != start);

        // Each chart preview draws its own look from the fixed samples against a 100 Mbps link.
        for (auto* tile : sheet->chartTiles()) {
            const TrafficChartFrame frame = tile->chart()->frame();
            QCOMPARE(frame.style, tile->id());
            QCOMPARE(frame.scale, 100.0);
            QCOMPARE(frame.peak, chartPreviewScale());
            QCOMPARE(frame.rxShown, chartPreviewRx().last());
        }
        // Tiles keep their shapes: rings 0.76 as wide as high, charts 1.38.
        auto* ring = sheet->ringTiles().first();
        auto* chart = sheet->chartTiles().first();
        QVERIFY(std::abs(qreal(ring->width()) / ring->height() - 0.76) < 0.02);
        QVERIFY(std::abs(qreal(chart->width()) / chart->height() - 1.38) < 0.02);
    }

    void arabicNamesAndRightToLeftGrid()
    {
        ControllerFixture f;
        auto& c = signedIn(f);
        LanguageScope::current().setCode(u"ar"_s); // the controller sets its own language first
        auto sheet = std::make_unique<DashboardLookSheet>(c);
        sheet->setLayoutDirection(Qt::RightToLeft);
        sheet->resize(480, 860);
        sheet->show();
        QCOMPARE(sheet->ringHead()->chosen(), QString::fromUtf8("كلاسيكي"));
        QCOMPARE(sheet->chartHead()->chosen(), QString::fromUtf8("أعمدة"));
        QCOMPARE(
            styleLabelDescription(chartStyleLabels(), u"gauges"_s), QString::fromUtf8("عدّاد للاستقبال وآخر للإرسال"));
        // The first tile stands at the right.
        QTRY_VERIFY(sheet->ringTiles()[0]->x() > sheet->ringTiles()[1]->x());
        LanguageScope::current().setCode(u"en"_s);
    }

    void doneClosesTheSheet()
    {
        ControllerFixture f;
        auto& c = signedIn(f);
        QWidget root;
        root.resize(480, 900);
        OverlayHost::install(&root);
        root.show();
        bool closed = false;
        auto runner = [](QWidget* context, AppController* controller, bool* done) -> QCoro::Task<> {
            auto showing = showDashboardLookSheet(context, *controller);
            co_await showing;
            *done = true;
        };
        auto running = runner(&root, &c, &closed);
        DashboardLookSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = root.findChild<DashboardLookSheet*>()));
        QVERIFY(sheet->height() <= int(900 * 0.86) + 1);
        QTRY_VERIFY(sheet->doneButton()->isVisible());
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(closed);
    }
};

QTEST_MAIN(TestLookSheet)
#include "tst_look_sheet.moc"
