// Renders every registered page in Arabic and English, light and dark, into PNG files, plus one
// contact sheet per page with the four variants side by side.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "tests/gallery/gallery.h"
#include "tests/support/scaled_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvex::gallery {

QString tr2(const char* ar, const char* en)
{
    return pickByLanguage(QString::fromUtf8(ar), QString::fromUtf8(en));
}

QWidget* canvas(QVBoxLayout*& layout, int spacing)
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, appColors().pageBackground);
    page->setPalette(pal);
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(spacing);
    return page;
}

QList<GalleryPage>& galleryPages()
{
    static QList<GalleryPage> pages;
    return pages;
}

QWidget* makeScreenRoot(const QString& title)
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, root);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(appFont(20, 800));
    layout->addWidget(heading);
    for (int i = 0; i < 4; ++i) {
        auto* card = new QWidget(root);
        card->setMinimumHeight(86);
        card->setAutoFillBackground(true);
        QPalette pal = card->palette();
        pal.setColor(QPalette::Window, appColors().card);
        card->setPalette(pal);
        layout->addWidget(card);
    }
    layout->addStretch(1);
    OverlayHost::install(root);
    return root;
}

} // namespace orvex::gallery

using namespace orvex;
using namespace orvex::gallery;

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installAppFonts();
    const QStringList args = app.arguments();
    const QString outDir = args.size() > 1 ? args[1] : QStringLiteral("gallery");
    const QString filter = args.size() > 2 ? args[2] : QString();
    QDir().mkpath(outDir);
    // Entrances run 20 times faster, so a page settles in a few frames.
    test::ScaledClock clock(20);

    int written = 0;
    for (const GalleryPage& page : galleryPages()) {
        if (!filter.isEmpty() && !page.name.contains(filter))
            continue;
        QList<QImage> shots;
        QStringList captions;
        for (const QString& lang : {QStringLiteral("ar"), QStringLiteral("en")}) {
            for (const bool light : {true, false}) {
                LanguageScope::current().setCode(lang);
                QApplication::setLayoutDirection(textDirectionOf(lang));
                AppTheme::instance().setLight(light);
                AppTheme::instance().applyToApplication();
                QWidget* w = page.make();
                w->setLayoutDirection(textDirectionOf(lang));
                w->ensurePolished();
                if (w->layout())
                    w->layout()->activate();
                QSize size = page.size;
                if (size.height() <= 0)
                    size.setHeight(w->hasHeightForWidth() ? w->heightForWidth(size.width()) : w->sizeHint().height());
                w->resize(size);
                w->setAttribute(Qt::WA_DontShowOnScreen);
                w->show();
                settle(page.settleMs);
                const QImage shot = w->grab().toImage();
                const QString variant = lang + (light ? QStringLiteral("-light") : QStringLiteral("-dark"));
                shot.save(outDir + u'/' + page.name + u'-' + variant + QStringLiteral(".png"));
                shots.append(shot);
                captions.append(variant);
                ToastCenter::instance().hide();
                delete w;
                ++written;
            }
        }
        // The four variants side by side.
        int width = 0, height = 0;
        for (const QImage& s : shots) {
            width += s.width() + 16;
            height = qMax(height, s.height());
        }
        QImage sheet(width + 16, height + 48, QImage::Format_ARGB32);
        sheet.fill(QColor(0x71717A));
        QPainter p(&sheet);
        p.setFont(appFont(14, 700));
        p.setPen(Qt::white);
        int x = 16;
        for (int i = 0; i < shots.size(); ++i) {
            p.drawText(QRect(x, 8, shots[i].width(), 28), Qt::AlignLeft | Qt::AlignVCenter, captions[i]);
            p.drawImage(x, 40, shots[i]);
            x += shots[i].width() + 16;
        }
        p.end();
        sheet.save(outDir + u'/' + page.name + QStringLiteral("-all.png"));
    }
    qInfo("gallery: %d pictures in %s", written, qPrintable(QDir(outDir).absolutePath()));
    return written > 0 ? 0 : 1;
}
