// The sector fixer's screen over the sample backend on 127.0.0.1, as a manager uses it: the list and
// its read of all sectors coming in, the brand switch, a filter, a tower, the search, and the refusal a
// collector meets.

#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/placeholder_page.h"
#include "app/net/backend_client.h"
#include "app/sectors/sectors_overview_state.h"
#include "app/sectors/ui/sectors_overview_screen.h"
#include "app/sectors/ui/sectors_registration.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The state's own clock: its ticker never fires, so the test decides when the list is read.
class HeldClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds realDuration(std::chrono::milliseconds) const override { return std::chrono::hours(1); }
};

struct Screen
{
    Screen(const QString& user, const QString& password, bool collector)
    {
        LanguageScope::current().setCode(u"en"_s);
        QVERIFY(sample.start() != 0);
        client = signedInSession(sample.baseUrl(), user, password).client;
        auto* state = new SectorsOverviewState(
            [this] { return client; }, [] { return LanguageScope::current().code(); }, collector, held);
        screen = new SectorsOverviewScreen(state);
        navigator.setHome(screen);
        navigator.resize(420, 860);
        navigator.show();
        setRootNavigator(&navigator);
    }
    ~Screen() { setRootNavigator(nullptr); }
    QStringList shownNames() const
    {
        QApplication::processEvents(); // new rows show on the next turn
        QStringList out;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->objectName().startsWith(u"sf-name-"_s) && label->isVisibleTo(screen))
                out.append(label->objectName().mid(8));
        out.sort();
        return out;
    }
    void click(const QString& name)
    {
        auto* button = screen->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
        QApplication::processEvents();
    }

    ScaledClock clock{100};
    HeldClock held;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    AppNavigator navigator;
    SectorsOverviewScreen* screen = nullptr;
};

} // namespace

class TestSectorsOverviewScreen : public QObject
{
    Q_OBJECT

private slots:
    void aManagerWorksThroughTheList()
    {
        Screen s(u"manager"_s, u"manager123"_s, false);
        SectorsOverviewState& state = s.screen->state();
        QVERIFY(QTest::qWaitFor([&] { return state.loaded() && state.reading(); }, 5000));
        // The read of all sectors moves with each list call until it ends.
        for (int i = 0; i < 10 && state.reading(); ++i) {
            auto load = state.loadSectors();
            QCoro::waitFor(load);
        }
        QVERIFY(!state.reading());
        QCOMPARE(s.shownNames(), (QStringList{u"11"_s, u"41"_s, u"43"_s, u"44"_s}));
        QCOMPARE(s.screen->findChild<QLabel*>(u"sf-summary-line"_s)->text(), u"4 sectors · 3 online · 42 clients"_s);

        s.click(u"sf-filter-down"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"41"_s, u"43"_s}));
        s.click(u"sf-filter-down"_s); // again: all
        s.click(u"sf-tower-2"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"43"_s, u"44"_s}));
        QVERIFY(s.screen->findChild<QAbstractButton*>(u"sf-show-all"_s));
        s.click(u"sf-show-all"_s);
        QCOMPARE(s.shownNames().size(), 4);

        s.click(u"sf-brand-ubnt"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"12"_s, u"42"_s, u"45"_s}));
        s.click(u"sf-search"_s);
        QVERIFY(s.screen->searchOpen());
        state.setQuery(u"farm"_s);
        QApplication::processEvents();
        QCOMPARE(s.shownNames(), QStringList{u"45"_s});
        s.click(u"sf-search"_s); // closing clears the search
        QCOMPARE(s.shownNames().size(), 3);
    }

    void aSectorOpensAndTheListIsReadWhenItCloses()
    {
        Screen s(u"manager"_s, u"manager123"_s, false);
        int lists = 0;
        int reads = 0;
        s.sample.setObserver([&](const sample::SampleRequest& r) {
            lists += r.text(u"action") == u"sectors" ? 1 : 0;
            reads += r.text(u"action") == u"overview" ? 1 : 0;
        });
        SectorsOverviewState& state = s.screen->state();
        QVERIFY(QTest::qWaitFor([&] { return state.loaded() && reads == 1 && !state.isLoading(); }, 5000));
        QApplication::processEvents();
        QWidget* card = s.screen->findChild<QWidget*>(u"sf-card-11"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return s.navigator.depth() == 2; }, 5000));
        QVERIFY(qobject_cast<PlaceholderPage*>(s.navigator.currentPage()));
        // Nothing is read while the sector's page covers the list; closing it reads the list.
        QVERIFY(QTest::qWaitFor([&] { return !s.navigator.isSliding() && !state.isLoading(); }, 5000));
        const int before = lists;
        s.navigator.pop();
        QVERIFY(QTest::qWaitFor([&] { return lists > before; }, 5000));
    }

    void theDevicesTabsButtonFindsTheOverview()
    {
        PageTable pages;
        ServiceRegistry services;
        AreaRegistry registry(pages, services);
        registerSectors(registry);
        QVERIFY(pages.has(QString(routes::sectorsOverview)));
    }

    void aCollectorIsRefusedOnTheScreen()
    {
        Screen s(u"collector"_s, u"collector123"_s, true);
        const int before = s.sample.requestsReceived();
        QTest::qWait(50);
        QCOMPARE(s.sample.requestsReceived(), before);
        QVERIFY(s.screen->state().refused());
        QVERIFY(!s.screen->findChild<QAbstractButton*>(u"sf-retry"_s));
    }
};

QTEST_MAIN(TestSectorsOverviewScreen)
#include "tst_sectors_overview_screen.moc"
