// Gallery pages of the shared card, the gradient button and the small animated indicators.

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/gradient_button.h"
#include "app/kit/status_indicators.h"
#include "tests/gallery/gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Builds three gallery pages that show shared widgets in several variants, filled with fixed
// sample data. Each page function gets a page and its layout from canvas, fills the layout from
// top to bottom and returns the page, while the text and sampleCard helpers supply captions and
// cards. The registrars at the end receive the page functions themselves, so no widget exists
// until one of them is called. Colours are read from appColors while a page is being built, so the
// values passed on belong to the theme in force at that moment.
QLabel* text(const QString& s, qreal size, int weight, const QColor& color)
{
    auto* l = new QLabel(s);
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(size, weight));
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// A card with a title and a line under it, as screens fill them.
AppCard* sampleCard(const QString& title, const QString& body, qreal glow, bool plain = false)
{
    auto* card = new AppCard;
    card->setPadding(14);
    card->setGlow(glow);
    card->setPlain(plain);
    card->contentLayout()->setSpacing(4);
    card->contentLayout()->addWidget(text(title, 14.5, 800, appColors().text));
    card->contentLayout()->addWidget(text(body, 12.5, 500, appColors().secondaryText));
    return card;
}

QWidget* cardsPage()
{
    // Null until canvas sets it through a reference, so canvas has to run before anything is added
    // to l.
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    l->addWidget(sampleCard(tr2("المشتركون الفعّالون", "Active subscribers"),
        tr2("بطاقة بتوهج افتراضي (6)", "Card with the default glow (6)"), 6));
    l->addWidget(sampleCard(tr2("الديون هذا الشهر", "Debts this month"),
        tr2("توهج أخف (3) لمظهر مسطح", "A lighter glow (3) for a flatter look"), 3));
    l->addWidget(sampleCard(tr2("جهاز غير محدد", "Unselected device"),
        tr2("بدون توهج: حد وتعبئة فقط", "No glow: border and fill only"), 0));
    // Uses the same glow of 6 as the first card, which leaves the plain flag as the only setting
    // that differs between the two.
    l->addWidget(sampleCard(tr2("بطاقة ثابتة", "Plain card"),
        tr2("لا تتبع تغيّر اللوحة بنفسها", "Does not follow palette changes by itself"), 6, true));
    auto* tinted = sampleCard(tr2("بطاقة ملوّنة", "Tinted card"),
        tr2("خلفية وحد يحددهما المستدعي", "Background and border chosen by the caller"), 2);
    // The tint must suit the theme, very pale or very dark, because the title and body on top of
    // it take their colours from appColors too.
    tinted->setBackground(appColors().light ? QColor(0xF5F3FF) : QColor(0x16233A));
    // The accent is rebuilt channel by channel to give it an alpha of 80 out of 255, about 31
    // percent.
    tinted->setBorderColor(QColor(appColors().accent.red(), appColors().accent.green(), appColors().accent.blue(), 80));
    l->addWidget(tinted);
    l->addStretch(1);
    return page;
}

QWidget* buttonsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    l->setSpacing(18);
    auto* save = new GradientButton(tr2("حفظ التغييرات", "Save changes"));
    save->setIconGlyph(Icon::check);
    l->addWidget(save);
    auto* pay = new GradientButton(tr2("تسديد الدين", "Pay the debt"));
    pay->setIconGlyph(Icon::payments);
    pay->setColors(QList<QColor>{QColor(0x22C55E), QColor(0x15803D)});
    l->addWidget(pay);
    auto* busy = new GradientButton(tr2("جارٍ الحفظ", "Saving"));
    busy->setBusy(true);
    l->addWidget(busy);
    auto* disabled = new GradientButton(tr2("إرسال", "Send"));
    disabled->setIconGlyph(Icon::send);
    disabled->setEnabled(false);
    l->addWidget(disabled);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* del = new GradientButton(tr2("حذف", "Delete"));
    // darker(125) divides the HSV value by 1.25, so the red channel drops from 239 to about 191
    // while the hue stays the same.
    del->setColors(QList<QColor>{QColor(0xEF4444), QColor(0xEF4444).darker(125)});
    del->setButtonHeight(50);
    del->setFixedWidth(130);
    // The stretch goes in before the button and pushes it to the end of the row, which is the left
    // side in a right-to-left layout.
    row->addStretch(1);
    row->addWidget(del);
    l->addLayout(row);
    l->addStretch(1);
    return page;
}

QWidget* indicatorsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 16);
    auto* dots = new AppCard;
    dots->setPadding(16);
    dots->contentLayout()->setSpacing(14);
    dots->contentLayout()->addWidget(text(tr2("حالة الأجهزة", "Device status"), 14.5, 800, appColors().text));
    // "online" is listed twice because instability is a separate flag, not a status of its own.
    const QList<std::tuple<const char*, bool, const char*, const char*>> states{{"online", false, "متصل", "Online"},
        {"online", true, "متصل وغير مستقر", "Online, unstable"}, {"offline", false, "غير متصل", "Offline"},
        {"unknown", false, "غير معروف", "Unknown"}};
    for (const auto& [status, unstable, ar, en] : states) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new StatusDot(QString::fromUtf8(status), unstable));
        row->addWidget(text(tr2(ar, en), 13, 600, appColors().text));
        row->addStretch(1);
        dots->contentLayout()->addLayout(row);
    }
    l->addWidget(dots);

    auto* badges = new AppCard;
    badges->setPadding(16);
    badges->contentLayout()->setSpacing(14);
    badges->contentLayout()->addWidget(text(tr2("قراءة النانو", "Nano reading"), 14.5, 800, appColors().text));
    // One live reading with age 0, then three that are not live with growing ages. Every entry has
    // to deduce to pair<bool, int>, since the braced list becomes a single initializer_list.
    for (const auto& [live, age] :
        {std::pair{true, 0}, std::pair{false, 42}, std::pair{false, 185}, std::pair{false, 7300}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(text(QStringLiteral("-61 dBm"), 15, 800, appColors().text));
        row->addStretch(1);
        row->addWidget(new NanoLiveBadge(live, age));
        badges->contentLayout()->addLayout(row);
    }
    l->addWidget(badges);

    auto* chat = new AppCard;
    chat->setPadding(16);
    auto* typing = new QHBoxLayout;
    typing->setSpacing(8);
    typing->addWidget(new TypingDots(appColors().accent));
    typing->addWidget(text(translate("support_typing"), 12.5, 600, appColors().secondaryText));
    typing->addStretch(1);
    chat->contentLayout()->addLayout(typing);
    l->addWidget(chat);
    l->addStretch(1);
    return page;
}

// Namespace-scope objects are constructed during static initialisation, when a QApplication may
// not exist yet, so they must be given functions and not finished widgets.
GalleryRegistrar cards{{QStringLiteral("app-card"), cardsPage, {420, 0}}};
GalleryRegistrar buttons{{QStringLiteral("gradient-button"), buttonsPage, {420, 0}}};
GalleryRegistrar indicators{{QStringLiteral("status-indicators"), indicatorsPage, {420, 0}}};

} // namespace
