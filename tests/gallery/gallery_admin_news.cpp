// The EarthLink news cards (new, pinned, plain, a link without its own title) and the page of one
// item with its picture fetched from a local server, and one with no body.

#include "app/admin/ui/news_item_card.h"
#include "app/kit/overlay_host.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Builds the news cards and the single-item pages from three fixed items: one with a titled link,
// one without a link, and one with neither title nor body. The list page stacks a card for each of
// them. The picture page paints a PNG in memory, serves it from a fake backend and is registered
// with a predicate that waits until the picture has settled. All three pages sit under an overlay
// host.
QList<ElNewsItem> sampleNews()
{
    return {
        {41, u"تحديث أسعار الباقات"_s, u"تبدأ الأسعار الجديدة للباقات من أول الشهر القادم لكل الوكلاء."_s,
            u"2026/12/18"_s, u"2026/12/18  9:30 AM"_s, true, QString(), u"https://example.com/prices"_s,
            u"قائمة الأسعار"_s},
        {40, u"Scheduled maintenance of the reseller panel tonight"_s,
            u"The panel is down for twenty minutes tonight while the servers move.\nRenewals made before then are "
            "kept."_s,
            u"2026/12/15"_s, u"2026/12/15  11:05 PM"_s, true, QString(), QString(), QString()},
        {39, QString(), QString(), u"2026/12/01"_s, u"2026/12/01  8:00 AM"_s, false, QString(),
            u"https://example.com/news/39"_s, QString()},
    };
}

QByteArray samplePicture()
{
    QImage image(640, 320, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 640, 320);
    sky.setColorAt(0, QColor(0x1E3A8A));
    sky.setColorAt(1, QColor(0xF97316));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(470, 120), 60, 60);
    // The painter has to let go of the image before it is encoded below.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into png, and the image can be saved to it only once it is open
    // for writing.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QWidget* hostedNews(QWidget* page)
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

QWidget* newsList()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    const QList<ElNewsItem> items = sampleNews();
    // The card's second argument is true for the first item alone, so one card differs from the
    // others in that flag.
    for (int i = 0; i < items.size(); ++i)
        column->addWidget(new NewsItemCard(items[i], i == 0));
    // The stretch takes the spare height, so the cards keep their own height at the top.
    column->addStretch(1);
    return hostedNews(list);
}

// The server comes first because the item's image address needs its base URL. It gets its parent
// last, as root does not exist until the page is built; from then on it lives as long as root and
// can still answer when the picture is fetched.
QWidget* newsPageWithPicture()
{
    auto* server = new test::FakeBackend;
    server->setDefault(u"news.png"_s, test::FakeReply::raw(200, samplePicture(), "image/png"));
    ElNewsItem item = sampleNews().first();
    // The path must match the one the reply was set for. The item is a copy, so the other pages
    // keep theirs without an image.
    item.image = server->baseUrl() + u"news.png"_s;
    QWidget* root = hostedNews(new NewsItemPage(item));
    server->setParent(root);
    return root;
}

// Without a picture widget, or before its property is set, this is false and the page counts as
// not ready. The page with the empty body is therefore registered without it.
bool pictureSettled(QWidget* root)
{
    QWidget* picture = root->findChild<QWidget*>(u"newsPicture"_s);
    return picture && picture->property("settled").toBool();
}

GalleryRegistrar newsCards{{u"earthlink_news_cards"_s, [] { return newsList(); }, QSize(420, 640)}};
GalleryRegistrar newsPage{{u"earthlink_news_page"_s, [] { return newsPageWithPicture(); }, QSize(420, 720),
    [](QWidget* root) { return pictureSettled(root); }}};
GalleryRegistrar newsEmptyPage{{u"earthlink_news_page_empty_body"_s,
    [] { return hostedNews(new NewsItemPage(sampleNews().last())); }, QSize(420, 500)}};

} // namespace

} // namespace orvex::gallery
