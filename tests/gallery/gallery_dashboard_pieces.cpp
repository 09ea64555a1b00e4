// Gallery pages of the small dashboard pieces: the link strip, VPN and small icons, rate cells,
// panel cards and list tiles, the panel sign-in pieces and the scrambling caption.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/painters/backdrop_painters.h"
#include "app/kit/painters/link_flow.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/panel_cards.h"
#include "app/kit/panel_sign_in.h"
#include "app/kit/rate_pieces.h"
#include "app/kit/scramble_line.h"
#include "tests/gallery/gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::gallery;

namespace {

// Lays out five gallery pages of dashboard widgets, each fed with hand-picked values that bring
// out ordinary, extreme and empty cases. The page functions follow one pattern: canvas supplies
// the page and its layout, the widgets are created and configured, and the layouts they are added
// to take them into the page. The note helper captions the samples, and names supplies people for
// the list cards. Nothing here loads data or reacts to input, and the callbacks passed to widgets
// are empty. The registrars at the end tie each page function to its gallery name.
QLabel* note(const QString& s)
{
    auto* l = new QLabel(s);
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(11, 700));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, appColors().secondaryText);
    l->setPalette(p);
    return l;
}

QWidget* linksPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 10);
    l->addWidget(note(tr2("رابط واحد", "One link")));
    auto* one = new LinkFlowStrip;
    one->setItems({{u"ether1"_s, u"tx"_s, 3, 42}});
    l->addWidget(one);
    l->addWidget(note(tr2("أربعة روابط، أحدها خامل", "Four links, one idle")));
    auto* four = new LinkFlowStrip;
    four->setSourceAt(0.3);
    // The entry with both numbers at 0 is the idle link of the caption. The 950 beside values as
    // small as 1 and 2 shows how the strip copes with rates that lie far apart.
    four->setItems({{u"ether1"_s, u"tx"_s, 2, 48}, {u"sector-2"_s, u"rx"_s, 12, 1}, {u"backhaul"_s, u"rx"_s, 0, 0},
        {u"ether5"_s, u"rx"_s, 950, 20}});
    l->addWidget(four);
    l->addWidget(note(tr2("ثمانية روابط", "Eight links")));
    auto* eight = new LinkFlowStrip;
    QList<LinkRate> items;
    // Even indexes give tx and odd ones rx, so the directions alternate. The first item is link1,
    // tx, 1 and 0, and the last is link8, rx, 8 and 21.
    for (int i = 0; i < 8; ++i)
        items.append({u"link%1"_s.arg(i + 1), i % 2 ? u"rx"_s : u"tx"_s, 1.0 + i, 3.0 * i});
    eight->setItems(items);
    l->addWidget(eight);
    return page;
}

QWidget* iconsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    const AppColors& c = appColors();
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    struct State
    {
        const char* ar;
        const char* en;
        QColor colour;
        // The order matters: the list below fills these fields by position, and since all four are
        // bool, two swapped values would still compile.
        bool glowing, busy, badge, dimmed;
    };
    // "Needs setup" and "Off" both set the badge, so dimmed is the only flag that separates them.
    // "No state" leaves all four flags off and shows the bare icon in the accent colour.
    const QList<State> states{
        {"متصل", "Connected", c.success, true, false, false, false},
        {"يتصل", "Connecting", c.amber, false, true, false, false},
        {"يحتاج إعداد", "Needs setup", c.error, false, false, true, false},
        {"مطفأ", "Off", c.secondaryText, false, false, true, true},
        {"بلا حالة", "No state", c.accent, false, false, false, false},
    };
    for (const State& s : states) {
        auto* col = new QVBoxLayout;
        auto* icon = new VpnStatusIcon;
        icon->setState(s.colour, s.glowing, s.busy, s.badge, s.dimmed);
        // The alignment keeps the icon at its own width, centred above its caption. Without it the
        // layout could stretch the icon across the column.
        col->addWidget(icon, 0, Qt::AlignHCenter);
        col->addWidget(note(tr2(s.ar, s.en)), 0, Qt::AlignHCenter);
        row->addLayout(col);
    }
    row->addStretch(1);
    l->addLayout(row);
    auto* small = new QHBoxLayout;
    small->setSpacing(18);
    small->addWidget(new TrafficUsageIcon(17));
    small->addWidget(new TrafficUsageIcon(15));
    small->addWidget(new WhatsAppGlyph(24, QColor(0x25D366)));
    small->addWidget(new WhatsAppGlyph(18, c.text));
    small->addWidget(new VpnEmblem(32, false));
    small->addWidget(new VpnEmblem(32, true));
    small->addStretch(1);
    l->addLayout(small);
    return page;
}

QWidget* ratesPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    l->addWidget(new RateRow(48.6, 3.2));
    l->addWidget(new RateRow(1530, 0.42));
    // A wrapper limits the width to 120 so that the long value 987654.3 has to be shown in a tight
    // cell.
    auto* narrow = new QWidget;
    narrow->setFixedWidth(120);
    auto* nl = new QVBoxLayout(narrow);
    // Zero margins give the row the full 120 pixels. The style's default margins would make the
    // cell narrower than intended.
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(new RateRow(987654.3, 0));
    l->addWidget(narrow);
    auto* tags = new QHBoxLayout;
    tags->addWidget(new MetaLine(Icon::schedule, u"3d 4h"_s, appColors().secondaryText));
    tags->addWidget(new MetaLine(Icon::speed, u"1G"_s, appColors().accent));
    tags->addStretch(1);
    l->addLayout(tags);
    auto* prompt = new TrafficPromptTile(84,
        tr2("اختر جهازاً (مايكروتك أو UBNT) لعرض سحبه هنا",
            "Choose a device (MikroTik or UBNT) to show its traffic here"),
        [] {});
    // Fixes the height at 110, so the layout can neither stretch nor squeeze the tile.
    prompt->setFixedHeight(110);
    l->addWidget(prompt);
    return page;
}

// Returns n entries by walking through the pool and starting again at its end. The pool holds ten
// names, so names(10) uses each one once, names(12) would repeat the first two, and names(0) gives
// an empty list. Account-style names are the same in both languages, which mixes Latin text into
// the Arabic page.
QList<NameChipEntry> names(int n)
{
    const QStringList pool{tr2("علي حسن", "Ali Hassan"), tr2("زينب كريم", "Zainab Karim"), u"ahmed.net"_s,
        tr2("مصطفى", "Mustafa"), tr2("نور الهدى", "Noor Alhuda"), u"user-7788"_s, tr2("حيدر", "Haider"),
        tr2("سارة", "Sara"), u"omar12"_s, tr2("رسل", "Rusul")};
    QList<NameChipEntry> out;
    for (int i = 0; i < n; ++i)
        out.append({pool[i % pool.size()], {}});
    return out;
}

QWidget* panelCardsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    const AppColors& c = appColors();
    auto* stats = new AppCard;
    stats->setPadding(QMargins(14, 4, 14, 4));
    // With no spacing the rows touch, so any gap seen between them belongs to the rows themselves.
    stats->contentLayout()->setSpacing(0);
    // The sample counts agree with one another and should be changed together: 1120 active plus
    // 164 expired make 1284 in all, and 987 online plus 133 offline make the 1120 active.
    stats->contentLayout()->addWidget(new DashboardStatRow(
        Icon::people, std::nullopt, std::nullopt, tr2("كل المشتركين", "All subscribers"), std::nullopt, 1284, false));
    stats->contentLayout()->addWidget(new DashboardStatRow(Icon::checkCircle, std::nullopt, std::nullopt,
        tr2("الفعّالون", "Active"), tr2("غير المنتهين", "Not expired"), 1120, false));
    stats->contentLayout()->addWidget(
        new DashboardStatRow(Icon::wifi, std::nullopt, c.success, tr2("متصل", "Online"), std::nullopt, 987, false));
    stats->contentLayout()->addWidget(new DashboardStatRow(Icon::wifiOff, std::nullopt, c.secondaryText,
        tr2("غير متصل", "Offline"), tr2("فعّال لكن غير متصل الآن", "Active but not connected now"), 133, false));
    stats->contentLayout()->addWidget(new DashboardStatRow(
        Icon::eventBusy, std::nullopt, c.error, tr2("منتهون", "Expired"), std::nullopt, 164, true));
    l->addWidget(stats);
    l->addWidget(new NameListCard(
        tr2("ينتهون قريباً", "Expiring soon"), std::nullopt, c.amber, Icon::schedule, names(10), [] {}));
    // The empty braces pass a list without names, which shows the card with nothing to list, next
    // to the full card above.
    l->addWidget(new NameListCard(
        tr2("منتهون حديثاً", "Recently expired"), tr2("آخر 7 أيام", "Last 7 days"), c.error, Icon::history, {}, [] {}));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(new ListMenuTile(tr2("كل المشتركين", "All subscribers"), Icon::people, c.accent, 1284));
    // A count of 0 covers the tile for an empty list.
    tiles->addWidget(new ListMenuTile(tr2("المعطّلون", "Disabled"), Icon::cancel, c.secondaryText, 0));
    l->addLayout(tiles);
    return page;
}

QWidget* signInPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    // Both strings are fixed and skip tr2, so the Arabic and the Latin text appear whatever
    // language the gallery runs in.
    l->addWidget(new ScrambleLine(QString::fromUtf8("يوزر المدير"), u"username"_s, appColors().secondaryText));
    auto* el = new PanelSignInButton(PanelSignInButton::Brand::earthlink, tr2("تسجيل الدخول", "Sign in"));
    l->addWidget(el);
    auto* s4 = new PanelSignInButton(PanelSignInButton::Brand::sas4, tr2("تسجيل الدخول", "Sign in"));
    l->addWidget(s4);
    auto* busy = new PanelSignInButton(PanelSignInButton::Brand::sas4, tr2("تسجيل الدخول", "Sign in"));
    busy->setBusy(true);
    l->addWidget(busy);
    // Left without a setState call to show the field as it is when first constructed. The two
    // fields below show it with a company and with the first flag set instead.
    auto* pick = new Sas4CompanyField;
    l->addWidget(pick);
    auto* chosen = new Sas4CompanyField;
    chosen->setState(
        Sas4CompanyField::Company{tr2("شبكة النور", "Alnoor Net"), u"https://panel.alnoor.iq/admin"_s}, false, true);
    l->addWidget(chosen);
    auto* manual = new Sas4CompanyField;
    manual->setState(std::nullopt, true, true);
    l->addWidget(manual);
    return page;
}

// Only the construction of these objects matters, as no code in this file reads them afterwards.
const GalleryRegistrar links{{u"link-flow-strip"_s, linksPage, {420, 0}}};
const GalleryRegistrar icons{{u"vpn-and-small-icons"_s, iconsPage, {420, 0}}};
const GalleryRegistrar rates{{u"rate-pieces"_s, ratesPage, {420, 0}}};
const GalleryRegistrar cards{{u"panel-cards"_s, panelCardsPage, {420, 0}}};
const GalleryRegistrar signIn{{u"panel-sign-in-pieces"_s, signInPage, {420, 0}}};

} // namespace
