// Gallery page of the navigator caught in the middle of a push: the new page sliding in from the end
// side (from the left in Arabic) over the list it was opened from.

#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_frames.h"
#include "tests/gallery/gallery.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;

namespace {

QLabel* text(const QString& s, qreal size, int weight, const QColor& color)
{
    auto* l = new QLabel(s);
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// A card row: a tinted icon, a title with a line under it, and a trailing value.
AppCard* row(Icon icon, const QColor& tint, const QString& title, const QString& subtitle, const QString& value)
{
    const AppColors& c = appColors();
    auto* body = new QWidget;
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* ic = new IconLabel(icon, 22);
    ic->setColor(tint);
    h->addWidget(ic);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(text(title, 14, 700, c.text));
    lines->addWidget(text(subtitle, 12, 500, c.secondaryText));
    h->addLayout(lines, 1);
    // An address runs left to right but sits at the start of the line in Arabic too.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft && !subtitle.isRightToLeft()) {
        auto* address = static_cast<QLabel*>(lines->itemAt(1)->widget());
        address->setLayoutDirection(Qt::LeftToRight);
        address->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    }
    h->addWidget(text(value, 13, 800, tint));
    auto* card = new AppCard(body);
    card->setPadding(14);
    return card;
}

QWidget* page(const QString& title, bool back, const QList<AppCard*>& cards)
{
    auto* frame = new PageFrame(title);
    frame->appBar()->setBackVisible(back);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(12);
    for (AppCard* card : cards)
        v->addWidget(card);
    v->addStretch(1);
    frame->setBody(body);
    return frame;
}

QWidget* makeNavigatorSlidePage()
{
    const AppColors& c = appColors();
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new AppNavigator(root);
    layout->addWidget(nav);
    OverlayHost::install(root);
    nav->setHome(page(tr2("الراوترات", "Routers"), false,
        {row(Icon::router, c.accent, tr2("برج الشمال", "North tower"), QStringLiteral("10.0.0.1"),
             tr2("١٢٤ متصل", "124 online")),
            row(Icon::router, c.accent, tr2("حي الجامعة", "University district"), QStringLiteral("10.0.4.1"),
                tr2("٨٧ متصل", "87 online")),
            row(Icon::router, c.error, tr2("السوق القديم", "Old market"), QStringLiteral("10.0.9.1"),
                tr2("غير متصل", "Offline")),
            row(Icon::router, c.accent, tr2("المنطقة الصناعية", "Industrial area"), QStringLiteral("10.0.12.1"),
                tr2("٤٣ متصل", "43 online"))}));
    // Pushed once the window shows (a hidden navigator lands at once), then held part way.
    QTimer::singleShot(0, nav, [nav] {
        const AppColors& c = appColors();
        nav->push(page(tr2("برج الشمال", "North tower"), true,
            {row(Icon::wifi, c.success, tr2("المشتركون المتصلون", "Online subscribers"), tr2("من أصل ٣١٠", "of 310"),
                 QStringLiteral("124")),
                row(Icon::speed, c.accent, tr2("سرعة الخط", "Line speed"), tr2("آخر دقيقة", "Last minute"),
                    QStringLiteral("86 Mb/s")),
                row(Icon::schedule, c.amber, tr2("مدة التشغيل", "Uptime"),
                    tr2("منذ آخر إعادة تشغيل", "Since the last restart"), tr2("١٢ يوم", "12 days"))}));
        nav->holdTransition(0.2);
    });
    return root;
}

GalleryRegistrar navigatorSlide{{QStringLiteral("navigator-slide"), makeNavigatorSlidePage, {420, 560}}};

} // namespace
