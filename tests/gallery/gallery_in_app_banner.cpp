// Gallery pages of the in-app banner: on a screen as the debt screens show it, its variants, and
// its countdown ring and undo button at fixed points.

#include "app/base/in_app_banner.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/overlay_host.h"
#include "tests/gallery/gallery.h"

#include <QPainter>
#include <QTimer>

namespace orvex::gallery {
namespace {

// Shows the banner in three ways, from the full path down to its painted parts. The first page
// sends a banner through the shared InAppBanner to a host on a screen, the second builds the views
// directly from their content, and the third paints the ring and the undo button with a plain
// painter. Only the first needs its countdown held, since the ring sheet is given fixed values and
// nothing on it moves.
QWidget* makeBannerOnScreenPage()
{
    QWidget* root = makeScreenRoot(tr2("الديون", "Debts"));
    installInAppBannerHost(OverlayHost::install(root), InAppBanner::instance());
    // Registered before the banner exists: the hook looks for new banner views on each settling
    // pass and stops the countdown at 0.08, so the pictures show the same ring.
    holdBannerCountdowns(root);
    // Runs from the event loop, once the gallery has sized and shown the root. With root as
    // context, it is dropped if root goes first.
    QTimer::singleShot(0, root, [] {
        showUndoBanner(tr2("علي حسن · تشرين الثاني · 25,000 د.ع", "Ali Hassan · November · 25,000 IQD"),
            QStringLiteral("paid:ali:2026-11"), tr2("تم تسجيل الدفعة", "Marked as paid"), nullptr, nullptr);
    });
    return root;
}

QWidget* makeBannerVariantsPage()
{
    QVBoxLayout* v = nullptr;
    QWidget* page = canvas(v, 0);
    // Replaces the canvas margins of 18, so the views get the full width of the page.
    v->setContentsMargins(0, 8, 0, 8);
    const QString undo = translate("undo_short");
    // An invalid QColor names no colour of its own; only the deletion passes one. The last text is
    // long on purpose of the layout, to show how it wraps or is cut.
    const QList<InAppBannerContent> variants{
        {tr2("تم تسجيل الدفعة", "Marked as paid"), QString(), undo, Icon::checkCircle, QColor()},
        {tr2("تم حذف الدين الخاص", "Special debt deleted"),
            tr2("كيبل وراوتر جديد · 35,000 د.ع", "Cable and new router · 35,000 IQD"), undo, Icon::trash,
            appColors().error},
        {tr2("تم تسجيل دفعة جزئية للمشترك محمد عبد الكريم الجبوري",
             "Partial payment recorded for subscriber Mohammed Abdulkareem Al-Jubouri"),
            tr2("15,000 د.ع من أصل 40,000 د.ع · سيتم إرسال إيصال عبر واتساب إلى الرقم المسجل لدى المشترك بعد التأكيد",
                "15,000 IQD of 40,000 IQD · a receipt will be sent on WhatsApp to the subscriber's number on file once "
                "confirmed"),
            undo, Icon::accountBalanceWallet, QColor()},
    };
    for (const InAppBannerContent& content : variants) {
        auto* view = new InAppBannerView(content, nullptr, nullptr, page);
        // Measured for a width of 420, the width this page is registered with, then made 8 less: a
        // placement 100 high gives a view of 92. A change of the page width must be made here too.
        view->setFixedHeight(view->placementIn(QRect(0, 0, 420, 800)).height() - 8);
        v->addWidget(view);
    }
    v->addStretch(1);
    return page;
}

// The ring at four points of its countdown and the button at rest and pressed.
class RingSheet final : public QWidget
{
public:
    RingSheet()
    {
        // paintEvent draws no background, so Qt has to fill it from the palette's Window colour.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, appColors().surface);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal points[] = {0.1, 0.5, 0.93, 1.0};
        // Rings are 40 wide and 48 apart, with 8 more between the colours: the first four start at
        // 24, 72, 120 and 168, the next at 224, 272, 320 and 368. The last ends at 408, inside the
        // 460 of the page.
        qreal x = 24;
        for (const QColor& color : {appColors().success, appColors().error}) {
            for (qreal d : points) {
                BannerCountdownRing{d, Icon::checkCircle, color}.paint(p, QRectF(x, 20, 40, 40));
                x += 48;
            }
            x += 8;
        }
        const BannerUndoButton button{translate("undo_short")};
        // The width depends on the translated label, so the pressed button is placed from it, 16
        // to the right of where the first one ends.
        const QSizeF s = button.size();
        button.paint(p, QRectF(QPointF(24, 80), s), false, layoutDirection());
        button.paint(p, QRectF(QPointF(40 + s.width(), 80), s), true, layoutDirection());
    }
};

GalleryRegistrar bannerOnScreen{{QStringLiteral("in-app-banner"), makeBannerOnScreenPage, {420, 300}}};
GalleryRegistrar bannerVariants{{QStringLiteral("in-app-banner-variants"), makeBannerVariantsPage, {420, 300}}};
GalleryRegistrar bannerRing{
    {QStringLiteral("in-app-banner-ring"), [] { return static_cast<QWidget*>(new RingSheet); }, {460, 140}}};

} // namespace
} // namespace orvex::gallery
