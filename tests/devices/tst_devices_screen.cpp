// The devices tab over a controller signed in to the sample backend as its manager: the pages and
// their counts, the long-down group, the search, a live panel, and the menu's mute.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/devices_view.h"
#include "app/devices/ui/device_cards.h"
#include "app/devices/ui/device_menu_sheet.h"
#include "app/devices/ui/device_pieces.h"
#include "app/devices/ui/devices_screen.h"
#include "app/devices/ui/devices_tours.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/overlay_host.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/sample_controller_fixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWheelEvent>

using namespace orvex;
using namespace orvex::test;

namespace {

// The tab over a controller signed in to the sample backend.
struct ScreenFixture : SampleControllerFixture
{
    // The filter and the tower action live in the fixture because the screen gets plain pointers
    // to them. A test must therefore destroy its screen before the fixture, which declaring the
    // fixture first ensures.
    DevicesFilterNotifier filter;
    ManageTowersAction towers;

    using SampleControllerFixture::SampleControllerFixture;

    // Makes a new screen over the same controller, filter and tower action, so several screens can
    // share one fixture, one after another or at the same time. The caller owns the result.
    std::unique_ptr<DevicesScreen> show()
    {
        auto screen = std::make_unique<DevicesScreen>(controller.get(), &filter, &towers);
        screen->resize(460, 900);
        OverlayHost::install(screen.get());
        screen->show();
        // QVERIFY returns without a value when it fails, so it cannot be used in a function that
        // returns a pointer. qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qFatal("screen not shown");
        return screen;
    }
};

void applyLook(const QString& language, bool light)
{
    test::applyLook(Look{language, light});
}

// isVisible() is also false when an ancestor is hidden, so widgets on a page that is not showing
// are left out. Plain findChild, used elsewhere in these tests, finds hidden widgets too.
template <typename T> QList<T*> visibleChildren(QWidget* root)
{
    QList<T*> out;
    for (T* w : root->findChildren<T*>())
        if (w->isVisible())
            out.append(w);
    return out;
}

} // namespace

class TestDevicesScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }
    // Runs after each test function, failed ones included, so a look set by one test does not
    // reach the next.
    void cleanup() { applyLook(u"en"_s, true); }

    // Walks one screen through its pages, the search and the menus, once for each pairing of
    // language and light or dark. Each round gets a new screen but the same fixture, so whatever a
    // round opens in the shared filter it must close again.
    void pagesGroupsAndSearch()
    {
        ScreenFixture f;
        const std::pair<QString, bool> looks[] = {{u"ar"_s, false}, {u"ar"_s, true}, {u"en"_s, true}, {u"en"_s, false}};
        for (const auto& [language, light] : looks) {
            applyLook(language, light);
            auto screen = f.show();
            QVERIFY(QTest::qWaitFor([&] { return !visibleChildren<DeviceCard>(screen.get()).isEmpty(); }, 8000));
            // The layout runs right to left in every round, the English ones included.
            QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
            const QString look = language + (light ? u"_light"_s : u"_dark"_s);
            // The old sector is down for ten days: it waits in the closed long-down group.
            auto* group = screen->findChild<QAbstractButton*>(u"long-down"_s);
            QVERIFY(group);
            // findChild also returns hidden widgets, so a null result means that the card of a
            // closed group has not been made, not just that it is out of sight.
            QVERIFY(!screen->findChild<DeviceCard*>(u"sector-14"_s));
            shoot(screen.get(), u"devices_broadcast_"_s + look);
            group->click();
            QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-14"_s));
            shoot(screen.get(), u"devices_longdown_"_s + look);
            // Closes the group that the click opened, so the later steps start from the closed
            // state again.
            screen->state().toggleLongDown();

            screen->setCategory(1);
            QTRY_VERIFY(!visibleChildren<LinkPairCard>(screen.get()).isEmpty());
            auto* lone = screen->findChild<LinkPairCard*>(u"link-35-none"_s);
            QVERIFY(lone);
            // detach starts the request without waiting for it. The waiting is done below, where
            // QTRY_VERIFY keeps the event loop running until no panel is marked as loading and the
            // picture can be taken.
            detach(screen->state().toggleLiveTraffic(lone->link().master));
            auto* hop = screen->findChild<LinkPairCard*>(u"link-31-32"_s);
            detach(screen->state().toggleLiveTraffic(hop->link().master));
            QTRY_VERIFY(screen->state().expandLoadingIds().isEmpty());
            shoot(screen.get(), u"devices_links_open_"_s + look);
            screen->setCategory(2);
            QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-21"_s));
            QVERIFY(screen->findChild<DeviceCard*>(u"sector-21"_s)->chipTexts().contains(u"5/24"_s));
            shoot(screen.get(), u"devices_switches_"_s + look);

            screen->setCategory(0);
            // Cards are made again when the counts change: each step finds the card anew.
            QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-11"_s));
            // The device is copied out of its card, since the card may be replaced while the panel
            // loads. The same copy serves to open the panel here and to close it again below.
            const MonitoredDevice north = screen->findChild<DeviceCard*>(u"sector-11"_s)->device();
            detach(screen->state().toggleLiveTraffic(north));
            // Looks the card up on every call and gives null while it is missing or its panel is
            // closed. Callers must test the result before using it, as the check of the traffic
            // text does.
            const auto openCard = [&] {
                auto* card = screen->findChild<DeviceCard*>(u"sector-11"_s);
                return card && card->panel()->isVisible() ? card : nullptr;
            };
            QTRY_VERIFY(openCard());
            QTRY_VERIFY(openCard() && openCard()->panel()->txText().endsWith(u"Mbps"_s));
            shoot(screen.get(), u"devices_card_open_"_s + look);
            detach(screen->state().toggleLiveTraffic(north));

            // The search: a filter of the down devices, then a query that matches nothing.
            f.filter.toggleSearch();
            // The filter is set from outside the screen, through the shared notifier. The sector
            // in the long-down group now shows without a click, while "sector-11" must disappear.
            f.filter.setFilter(DevicesFilter::down);
            QTRY_VERIFY(!screen->findChild<DeviceCard*>(u"sector-11"_s));
            QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-14"_s)); // no group while filtering
            shoot(screen.get(), u"devices_search_down_"_s + look);
            f.filter.setQuery(u"zzz"_s);
            QTRY_VERIFY(screen->findChild<QWidget*>(u"noMatch"_s));
            shoot(screen.get(), u"devices_no_match_"_s + look);
            // Closing the search and opening it again must drop both "zzz" and the down filter,
            // leaving an open search with no query and all devices. The last toggle closes it for
            // the rest of this round.
            f.filter.toggleSearch();
            f.filter.toggleSearch();
            QCOMPARE(f.filter.state(), (DevicesFilterState{true, QString(), DevicesFilter::all}));
            f.filter.toggleSearch();

            // The menus of an unmuted and a muted device.
            QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-11"_s));
            const MonitoredDevice device = screen->findChild<DeviceCard*>(u"sector-11"_s)->device();
            // The sheet gets the current time along with the device, because a mute is an end time
            // that has to be compared with it. An unmuted device is offered mute lengths such as
            // 10080 minutes and no unmute.
            DeviceMenuSheet unmuted(device, language, screen->state().nowSecs());
            unmuted.resize(440, 360);
            QVERIFY(unmuted.findChild<QAbstractButton*>(u"mute:10080"_s));
            QVERIFY(!unmuted.findChild<QAbstractButton*>(u"option:unmute"_s));
            shoot(&unmuted, u"devices_menu_unmuted_"_s + look);
            // Muted only in this local copy, for one hour from the screen's time. The backend is
            // not asked, so the next round finds the device unmuted again. The sheet swaps the
            // mute lengths for the unmute option.
            MonitoredDevice muted = device;
            muted.mutedUntil = screen->state().nowSecs() + 3600;
            DeviceMenuSheet mutedSheet(muted, language, screen->state().nowSecs());
            mutedSheet.resize(440, 300);
            QVERIFY(mutedSheet.findChild<QAbstractButton*>(u"option:unmute"_s));
            QVERIFY(!mutedSheet.findChild<QAbstractButton*>(u"mute:60"_s));
            shoot(&mutedSheet, u"devices_menu_muted_"_s + look);
        }
    }

    // The list's scroll bar stands at the screen's edge, as other lists' do, and at a narrow
    // window the chips wrap rather than cut their texts.
    void scrollBarAtTheEdgeAndChipsWhole()
    {
        ScreenFixture f;
        for (const Look& look : kLooks) {
            test::applyLook(look);
            for (const int width : {360, 460}) {
                auto screen = f.show();
                screen->resize(width, 700);
                QVERIFY(QTest::qWaitFor([&] { return screen->findChild<DeviceCard*>(u"sector-11"_s); }, 8000));
                auto* page = screen->findChild<QAbstractScrollArea*>(u"devicesPage:0"_s);
                QVERIFY(page);
                // The bar appears only once the cards have been laid out in the lower window, so
                // this is waited for before the bar's position is read.
                QTRY_VERIFY(page->verticalScrollBar()->isVisible());
                // Right to left in both languages: the bar at the left edge, the cards 12 from the right.
                const QScrollBar* bar = page->verticalScrollBar();
                QCOMPARE(bar->mapTo(screen.get(), QPoint(0, 0)).x(), 0);
                auto* card = screen->findChild<DeviceCard*>(u"sector-11"_s);
                // The mapped point lies just past the card's right edge. In a window 360 wide it
                // must come to 348, which leaves the margin of 12.
                QTRY_COMPARE(screen->width() - card->mapTo(screen.get(), QPoint(card->width(), 0)).x(), 12);
                QVERIFY(card->chipTexts().contains(u"866.7 Mbps"_s));
                QTRY_VERIFY(card->findChild<DeviceChip*>());
                // Every visible chip on every visible card must be at least as wide as its size
                // hint, or its text would be cut, and must lie wholly inside its card, or it would
                // run over the edge. The message names the chip and the window width.
                for (const DeviceCard* shown : visibleChildren<DeviceCard>(screen.get()))
                    for (const DeviceChip* chip : shown->findChildren<DeviceChip*>())
                        if (chip->isVisible())
                            QVERIFY2(chip->width() >= chip->sizeHint().width()
                                    && shown->rect().contains(QRect(chip->mapTo(shown, QPoint(0, 0)), chip->size())),
                                qPrintable(chip->text() + u" at "_s + QString::number(width)));
                shoot(screen.get(), u"devices_cards_"_s + QString::number(width) + u'_' + look.suffix());
            }
        }
    }

    // More towers than the width holds: the strip shows no scroll bar and scrolls with the wheel.
    void towerStripScrollsWithTheWheelWithoutABar()
    {
        ScreenFixture f;
        sample::World& world = f.sample.world();
        // This is the backend's own network for the manager, held by reference, so the towers
        // appended below are part of what the screen loads. They have to be added before show().
        sample::DevicesNetwork& network
            = world.devices().networkOf(world.userByUsername(u"manager"_s)->id, world.now().toSecsSinceEpoch());
        for (int t = 4; t <= 9; ++t)
            network.towers.append({QString::number(t), u"Tower on the hill %1"_s.arg(t)});
        auto screen = f.show();
        screen->resize(360, 700);
        QWidget* chips = nullptr;
        // The lambda stores what it finds in "chips" as it polls, so the pointer is set once the
        // wait has succeeded.
        QVERIFY(QTest::qWaitFor([&] { return (chips = screen->findChild<QWidget*>(u"towerStrip"_s)); }, 8000));
        // A scroll area's content is a child of its viewport, and the viewport is a child of the
        // area, hence two steps up from the chips.
        auto* strip = qobject_cast<QAbstractScrollArea*>(chips->parentWidget()->parentWidget());
        QVERIFY(strip);
        QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);
        // The bar is hidden but still holds the range and the position, which is why the test can
        // go on reading its value.
        QVERIFY(!strip->horizontalScrollBar()->isVisible());
        // Only 4 pixels are allowed beyond the chips' own height, so no room is kept for a hidden
        // bar.
        QCOMPARE(strip->height(), chips->sizeHint().height() + 4);
        const int before = strip->horizontalScrollBar()->value();
        const QPointF at = strip->viewport()->rect().center();
        // One notch of an ordinary vertical wheel, with an angle delta of -120. The strip must
        // turn it into 120 pixels of sideways movement, so a start at 0 ends at 120.
        QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
        QCOMPARE(strip->horizontalScrollBar()->value(), before + 120);
    }

    void toursFindTheirAnchorsAndTheTowersActionIsTheTabs()
    {
        ScreenFixture f;
        auto screen = f.show();
        QVERIFY(QTest::qWaitFor([&] { return screen->findChild<DeviceCard*>(u"sector-11"_s); }, 8000));
        QTRY_VERIFY(f.towers.isSet());
        auto* tours = screen->findChild<GuideTourLauncher*>(u"tour:devices"_s);
        QVERIFY(tours && screen->findChild<GuideTourLauncher*>(u"tour:devices_card"_s));
        QCOMPARE(tours->viewer().userId, f.controller->state().user->id);
        const QWidget* route = guideRouteOf(screen.get());
        // The anchors are looked up within this screen's own route. Each is waited for, as it may
        // appear only after the cards have been built.
        for (const QString& key : devicesTour().anchorKeys + devicesCardTour().anchorKeys)
            QTRY_VERIFY2(findGuideAnchor(key, route), qPrintable(key));
        // The card steps light up the first broadcast card's own controls.
        for (const char* key : {"dev.add", "dev.edit", "dev.clients", "dev.via"})
            QTRY_VERIFY2(findGuideAnchor(QString::fromLatin1(key), route), key);
        const QWidget* card = findGuideAnchor(u"dev.card"_s, route);
        QVERIFY(card->isAncestorOf(findGuideAnchor(u"dev.edit"_s, route)));
        // Several cards are on the page, but only one may register this anchor, or a tour step
        // would have more than one target.
        QCOMPARE(guideAnchorsFor(u"dev.card"_s).size(), 1);

        // A second view of the tab (a notification's page) that closes first leaves the tab's action.
        {
            auto page = f.show();
            QTRY_VERIFY(f.towers.isSet());
        }
        // Both screens were given the same action object. The one that closed must not clear what
        // the tab still uses; only the destruction of the tab's own screen, next, leaves it unset.
        QVERIFY(f.towers.isSet());
        screen.reset();
        QVERIFY(!f.towers.isSet());
    }

    void muteReachesTheBackendAndTheCard()
    {
        ScreenFixture f;
        auto screen = f.show();
        QVERIFY(QTest::qWaitFor([&] { return screen->findChild<DeviceCard*>(u"sector-11"_s); }, 8000));
        const MonitoredDevice device = screen->findChild<DeviceCard*>(u"sector-11"_s)->device();
        // Makes sure the device starts unmuted, as the check after the call would otherwise prove
        // nothing.
        QVERIFY(!device.isMuted(screen->state().nowSecs()));
        auto muting = screen->state().setMute(device, 240);
        QCoro::waitFor(muting);
        // Finishing the call is not enough: the card may be rebuilt afterwards, so it is looked up
        // again on each try until it carries a device muted at the screen's time.
        QTRY_VERIFY(screen->findChild<DeviceCard*>(u"sector-11"_s)
            && screen->findChild<DeviceCard*>(u"sector-11"_s)->device().isMuted(screen->state().nowSecs()));
        QVERIFY(screen->findChild<DeviceCard*>(u"sector-11"_s)->findChild<QWidget*>(u"mutedMark"_s)->isVisible());
    }

    void errorStateAndRetry()
    {
        // A collector without the right to see devices: the backend refuses the list.
        ScreenFixture f(u"collector"_s);
        applyLook(u"en"_s, false);
        auto screen = f.show();
        // The wait is 20 seconds, well above QTRY_VERIFY's usual five, and ends as soon as the
        // error widget exists.
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QWidget*>(u"devicesError"_s), 20000);
        shoot(screen.get(), u"devices_error_en_dark"_s);
    }
};

QTEST_MAIN(TestDevicesScreen)
#include "tst_devices_screen.moc"
