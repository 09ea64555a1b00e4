// Renders every registered page in Arabic and English, light and dark, into PNG files, plus one
// contact sheet per page with the four variants side by side.

#include "app/base/data_workers.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/kit/value_animation.h"
#include "app/net/backend_client.h"
#include "tests/gallery/gallery.h"
#include "tests/support/scaled_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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

namespace {

struct PendingStep
{
    QPointer<QObject> context;
    std::function<void()> run;
    std::function<bool()> until;
};

QList<PendingStep>& pendingSteps()
{
    static QList<PendingStep> steps;
    return steps;
}

QList<PendingStep>& settleHooks()
{
    static QList<PendingStep> hooks;
    return hooks;
}

} // namespace

void whenSettled(QObject* context, std::function<void()> step, std::function<bool()> until)
{
    pendingSteps().append({context, std::move(step), std::move(until)});
}

void duringSettle(QObject* context, std::function<void()> hook)
{
    settleHooks().append({context, std::move(hook), {}});
}

void holdBannerCountdowns(QWidget* root)
{
    duringSettle(root, [root] {
        for (InAppBannerView* view : root->findChildren<InAppBannerView*>()) {
            if (view->property("galleryHeld").toBool())
                continue;
            view->setProperty("galleryHeld", true);
            // The view's own animations: the entrance, then the countdown.
            const QList<ValueAnimation*> own = view->findChildren<ValueAnimation*>(Qt::FindDirectChildrenOnly);
            if (own.size() != 2)
                continue;
            ValueAnimation* countdown = own.last();
            // Past the entrance's length, the ring still showing the whole seconds.
            constexpr qreal kHeldAt = 0.08;
            QObject::connect(countdown, &ValueAnimation::valueChanged, countdown, [countdown](qreal value) {
                if (value >= kHeldAt && !countdown->isHeld())
                    countdown->holdAt(kHeldAt);
            });
        }
    });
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

// A page that is not quiet after this long has an animation or a request that never ends.
constexpr qint64 kGiveUpMs = 30000;
// Quiet on this many passes in a row: a reply's follow-up (a parse on a worker, a zero timer
// that sends the next request) starts within a pass or two.
constexpr int kQuietPasses = 3;

bool requestsInFlight()
{
    const QList<QNetworkReply*> replies = sharedHttpClient().findChildren<QNetworkReply*>();
    return std::any_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isRunning(); });
}

bool quiet(QWidget* page)
{
    if (QThreadPool::globalInstance()->activeThreadCount() > 0 || dataWorkers().activeThreadCount() > 0
        || requestsInFlight())
        return false;
    const QList<ValueAnimation*> animations = page->findChildren<ValueAnimation*>();
    return std::none_of(
        animations.begin(), animations.end(), [](ValueAnimation* a) { return a->isRunning() && !a->isHeld(); });
}

// Runs events until the page is quiet with its steps done and `ready` holds; false when it never is.
bool settle(QWidget* page, const std::function<bool(QWidget*)>& ready)
{
    // Wakes the loop now and then: a worker's end or a finished reply is not always an event here.
    QTimer wake;
    wake.start(2);
    QElapsedTimer t;
    t.start();
    int quietPasses = 0;
    while (t.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QList<PendingStep>& hooks = settleHooks();
        hooks.removeIf([](const PendingStep& h) { return !h.context; });
        for (const PendingStep& hook : QList<PendingStep>(hooks))
            if (hook.context)
                hook.run();
        if (!quiet(page)) {
            quietPasses = 0;
            continue;
        }
        if (++quietPasses < kQuietPasses)
            continue;
        QList<PendingStep>& steps = pendingSteps();
        while (!steps.isEmpty() && !steps.first().context)
            steps.removeFirst();
        if (!steps.isEmpty()) {
            if (steps.first().until && !steps.first().until())
                continue;
            const PendingStep step = steps.takeFirst();
            step.run();
            quietPasses = 0;
            continue;
        }
        if (!ready || ready(page))
            return true;
    }
    pendingSteps().clear();
    settleHooks().clear();
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installAppFonts();
    const QStringList args = app.arguments();
    const QString outDir = args.size() > 1 ? args[1] : QStringLiteral("gallery");
    QString filter = args.size() > 2 ? args[2] : QString();
    // "shard:K/N" renders every N-th page from the K-th, so that the test runs as N parts side by side,
    // each within its own time limit.
    int shard = 0;
    int shards = 1;
    if (filter.startsWith(QStringLiteral("shard:"))) {
        const QStringList parts = filter.mid(6).split(u'/');
        shard = parts.value(0).toInt();
        shards = qMax(1, parts.value(1).toInt());
        filter.clear();
    }
    QDir().mkpath(outDir);
    // Entrances run 20 times faster, so a page settles in a few frames.
    test::ScaledClock clock(20);

    int written = 0;
    int unsettled = 0;
    QElapsedTimer total;
    total.start();
    int index = -1;
    for (const GalleryPage& page : galleryPages()) {
        if (++index % shards != shard)
            continue;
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
                if (!settle(w, page.ready)) {
                    qWarning("gallery: %s (%s) never settled", qPrintable(page.name), qPrintable(lang));
                    ++unsettled;
                }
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
    qInfo("gallery: %d pictures in %s in %lld ms", written, qPrintable(QDir(outDir).absolutePath()), total.elapsed());
    return written > 0 && unsettled == 0 ? 0 : 1;
}
