// The EarthLink news card and page: which chip and parts they show, the picture fetched over
// HTTP from 127.0.0.1 (and nothing in its place when it fails), and a link the launcher cannot
// open reaching the screen as an error toast.

#include "app/admin/ui/news_item_card.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "tests/support/fake_backend.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Checks the news card and page as real widgets, found by object name, with a picture served over
// local HTTP and links sent to a launcher that opens nothing. RecordingLauncher notes each address
// and mode and answers with the result it was built with, so a test chooses between success and
// failure. A link test hands it to a local PluginRegistry, makes that registry the current one and
// sets the pointer back to null at its end. The cases share one item from newsItem and change
// single fields of it.
class RecordingLauncher final : public UrlLauncher
{
public:
    explicit RecordingLauncher(bool opens) : m_opens(opens) { }
    QList<QUrl> asked;
    QList<LaunchMode> modes;
    bool canOpen(const QUrl&) const override { return m_opens; }
    // The address is taken by value, so the coroutine owns its copy for as long as it runs.
    QCoro::Task<bool> open(QUrl url, LaunchMode mode) override
    {
        asked.append(url);
        modes.append(mode);
        co_return m_opens;
    }

private:
    bool m_opens;
};

// Filled by position, so the order here must follow the fields of ElNewsItem. The id 12 is what
// the tap test looks for on the opened page.
ElNewsItem newsItem()
{
    return {12, u"Prices"_s, u"New prices from Friday."_s, u"2026/12/18"_s, u"2026/12/18  9:30 AM"_s, true, QString(),
        u"https://example.com/p"_s, QString()};
}

} // namespace

class TestNewsItemCard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The tests compare English texts such as
    // "Announcement", so the language must be set first.
    void init() { LanguageScope::current().setCode(u"en"_s); }

    void chipsAndParts()
    {
        // New and pinned: the card shows "New" alone, the page "Pinned".
        NewsItemCard card(newsItem(), true);
        QVERIFY(card.findChild<QLabel*>(u"newsNew"_s));
        QVERIFY(!card.findChild<QLabel*>(u"newsPinned"_s));
        QVERIFY(card.findChild<QAbstractButton*>(u"newsLink"_s));
        // The page is given no "new" flag, unlike the card with its second argument, so the item's
        // pinned mark is what shows.
        NewsItemPage page(newsItem());
        QVERIFY(page.findChild<QLabel*>(u"newsPinned"_s));
        QVERIFY(page.findChild<QAbstractButton*>(u"newsOpenLink"_s));

        // An address without its scheme is no web address: no link, no picture; an empty body
        // shows nothing on the card and "—" on the page; an empty title reads "Announcement".
        ElNewsItem bare = newsItem();
        bare.title.clear();
        bare.body.clear();
        bare.link = u"example.com/p"_s;
        bare.image = u"example.com/p.png"_s;
        NewsItemCard plain(bare, false);
        QVERIFY(!plain.findChild<QAbstractButton*>(u"newsLink"_s));
        QVERIFY(!plain.findChild<QLabel*>(u"newsBody"_s));
        QCOMPARE(plain.findChild<QLabel*>(u"newsTitle"_s)->text(), u"Announcement"_s);
        NewsItemPage barePage(bare);
        QCOMPARE(barePage.findChild<QLabel*>(u"newsBody"_s)->text(), u"—"_s);
        // An unusable address makes no picture widget at all. A usable one whose picture fails
        // does have the widget, with no height, as the next test shows.
        QVERIFY(!barePage.findChild<QWidget*>(u"newsPicture"_s));
        QVERIFY(!barePage.findChild<QAbstractButton*>(u"newsOpenLink"_s));
    }

    void thePictureComesOverHttpAndAFailureLeavesNothing()
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file name from which QImage could tell it.
        image.save(&buffer, "PNG");
        FakeBackend server;
        server.setDefault(u"p.png"_s, FakeReply::raw(200, png, "image/png"));
        // Status and content type are those of a good picture, so the failure can only come from
        // decoding the bytes.
        server.setDefault(u"broken.png"_s, FakeReply::raw(200, "not a picture", "image/png"));

        ElNewsItem item = newsItem();
        item.image = server.baseUrl() + u"p.png"_s;
        NewsItemPage page(item);
        QWidget* picture = page.findChild<QWidget*>(u"newsPicture"_s);
        QVERIFY(picture);
        page.resize(420, 800);
        page.show();
        // The picture arrives through the event loop, so the check is repeated until it has a
        // height instead of being made once.
        QTRY_VERIFY(picture->height() > 0);
        // The picture takes its room: what follows it moves down.
        QLabel* body = page.findChild<QLabel*>(u"newsBody"_s);
        QTRY_VERIFY(body->y() > picture->geometry().bottom());

        item.image = server.baseUrl() + u"broken.png"_s;
        NewsItemPage broken(item);
        QWidget* nothing = broken.findChild<QWidget*>(u"newsPicture"_s);
        // Waits for the load to end. Checked earlier, the height would say nothing about how a
        // broken picture is treated.
        QTRY_VERIFY(nothing->property("settled").toBool());
        QCOMPARE(nothing->height(), 0);
    }

    void aLinkThatDoesNotOpenSaysSo()
    {
        PluginRegistry registry;
        auto launcher = std::make_unique<RecordingLauncher>(false);
        // The registry takes ownership of the launcher on the next line; this plain pointer is for
        // reading its records and is valid only while the registry keeps it.
        RecordingLauncher* seen = launcher.get();
        registry.add(std::move(launcher));
        setPluginRegistry(&registry);
        ToastLog toasts;
        QWidget root;
        OverlayHost::install(&root);
        // A child of root, so it is freed with root and becomes invisible when root is hidden,
        // which the last step relies on.
        auto* card = new NewsItemCard(newsItem(), false, &root);
        root.show();
        QCoro::waitFor(openNewsLink(card, u"https://example.com/p"_s));
        QCOMPARE(seen->asked, QList<QUrl>{QUrl(u"https://example.com/p"_s)});
        QVERIFY(toasts.has(u"Could not open the page."_s));
        // Only http and https with a host reach the launcher.
        toasts.clear();
        QCoro::waitFor(openNewsLink(card, u"file:///etc/passwd"_s));
        // Still the one request from before: the file address was turned down ahead of the
        // launcher, yet the user gets the same message.
        QCOMPARE(seen->asked.size(), 1);
        QVERIFY(toasts.has(u"Could not open the page."_s, ToastType::error));
        // Once the screen is gone, a failure shows nothing.
        toasts.clear();
        root.hide();
        QCoro::waitFor(openNewsLink(card, u"https://example.com/p"_s));
        QVERIFY(toasts.entries().isEmpty());
        // The registry is a local of this test, so the global pointer to it must be cleared before
        // it goes out of scope.
        setPluginRegistry(nullptr);
        ToastCenter::instance().hide();
    }

    void aTapOpensThePageAndTheLinkButtonOnlyTheLink()
    {
        PluginRegistry registry;
        auto launcher = std::make_unique<RecordingLauncher>(true);
        RecordingLauncher* seen = launcher.get();
        registry.add(std::move(launcher));
        setPluginRegistry(&registry);
        QWidget root;
        root.resize(420, 800);
        auto* layout = new QVBoxLayout(&root);
        auto* navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        auto* card = new NewsItemCard(newsItem(), false);
        column->addWidget(card);
        column->addStretch(1);
        navigator->setHome(list);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // Mouse events are sent to positions inside widgets, so the window has to be on screen and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        QTest::mouseClick(card->findChild<QAbstractButton*>(u"newsLink"_s), Qt::LeftButton);
        QTRY_COMPARE(seen->asked.size(), 1);
        QCOMPARE(seen->asked.first(), QUrl(u"https://example.com/p"_s));
        QCOMPARE(seen->modes.first(), LaunchMode::InAppBrowserView);
        // The depth of 1 is the home list alone: the click on the link button did not also count
        // as a tap on the card.
        QCOMPARE(navigator->depth(), 1);

        // Aims at the middle of the card's width, 20 pixels from its top, to hit the card itself
        // and not the link button.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
        QTRY_COMPARE(navigator->depth(), 2);
        auto* page = qobject_cast<NewsItemPage*>(navigator->currentPage());
        QVERIFY(page);
        QCOMPARE(page->item().id, 12);
        // Lets the opening slide end, so Escape is tried on a page at rest.
        QTRY_VERIFY(!navigator->isSliding());
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), 1);
        // The navigator goes with root at the end of this test, and the registry is a local too,
        // so neither may stay set globally.
        setRootNavigator(nullptr);
        setPluginRegistry(nullptr);
    }
};

QTEST_MAIN(TestNewsItemCard)
#include "tst_news_item_card.moc"
