// The EarthLink news card and page: which chip and parts they show, the picture fetched over
// HTTP from 127.0.0.1 (and nothing in its place when it fails), and a link the launcher cannot
// open reaching the screen as an error toast.

#include "app/admin/ui/news_item_card.h"
#include "app/base/texts.h"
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

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

class RefusingLauncher final : public UrlLauncher
{
public:
    QList<QUrl> asked;
    bool canOpen(const QUrl&) const override { return false; }
    QCoro::Task<bool> open(QUrl url, LaunchMode) override
    {
        asked.append(url);
        co_return false;
    }
};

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
    void init() { LanguageScope::current().setCode(u"en"_s); }

    void chipsAndParts()
    {
        // New and pinned: the card shows "New" alone, the page "Pinned".
        NewsItemCard card(newsItem(), true);
        QVERIFY(card.findChild<QLabel*>(u"newsNew"_s));
        QVERIFY(!card.findChild<QLabel*>(u"newsPinned"_s));
        QVERIFY(card.findChild<QAbstractButton*>(u"newsLink"_s));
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
        image.save(&buffer, "PNG");
        FakeBackend server;
        server.setDefault(u"p.png"_s, FakeReply::raw(200, png, "image/png"));
        server.setDefault(u"broken.png"_s, FakeReply::raw(200, "not a picture", "image/png"));

        ElNewsItem item = newsItem();
        item.image = server.baseUrl() + u"p.png"_s;
        NewsItemPage page(item);
        QWidget* picture = page.findChild<QWidget*>(u"newsPicture"_s);
        QVERIFY(picture);
        QTRY_VERIFY(picture->height() > 0);

        item.image = server.baseUrl() + u"broken.png"_s;
        NewsItemPage broken(item);
        QVERIFY(server.waitForRequests(2));
        QWidget* nothing = broken.findChild<QWidget*>(u"newsPicture"_s);
        QCoreApplication::processEvents();
        QCOMPARE(nothing->height(), 0);
    }

    void aLinkThatDoesNotOpenSaysSo()
    {
        PluginRegistry registry;
        auto launcher = std::make_unique<RefusingLauncher>();
        RefusingLauncher* seen = launcher.get();
        registry.add(std::move(launcher));
        setPluginRegistry(&registry);
        ToastLog toasts;
        NewsItemCard card(newsItem(), false);
        card.show();
        QCoro::waitFor(openNewsLink(&card, u"https://example.com/p"_s));
        QCOMPARE(seen->asked, QList<QUrl>{QUrl(u"https://example.com/p"_s)});
        QVERIFY(toasts.has(u"Could not open the page."_s));
        // Only http and https with a host reach the launcher.
        QCoro::waitFor(openNewsLink(&card, u"file:///etc/passwd"_s));
        QCOMPARE(seen->asked.size(), 1);
        setPluginRegistry(nullptr);
        ToastCenter::instance().hide();
    }
};

QTEST_MAIN(TestNewsItemCard)
#include "tst_news_item_card.moc"
