/*
 * Draws the cards that open a system, with their badge and two round buttons, and the explanation
 * panel with its feature list and site link. In a card the buttons are real child widgets that
 * take clicks and focus, but the card paints them itself, so they scale with it and belong to the
 * same cached picture. One measuring function serves the height, the button positions and the
 * painting, which keeps the three in step. Changes of default, language or theme go through
 * refreshLook, which renews the toggle and the shadow and asks for a repaint. Actions leave
 * through callbacks, apart from the site link, which starts a coroutine.
 */
#include "app/shell/system_cards.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/ui_style.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/shell/paragraph.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qreal kCardRadius = SystemCard::cornerRadius;
constexpr qreal kCardPadding = 16;
constexpr qreal kBadgeSize = 62;
constexpr qreal kBadgeGap = 14;
constexpr qreal kRoundButton = 36;
constexpr qreal kRoundButtonGap = 4;
constexpr qreal kPressedScale = 0.975;

// `over` laid over an opaque `under`.
QColor over(const QColor& top, const QColor& under)
{
    // The alpha of `top` becomes the mixing weight and the result is opaque: an alpha of 0.07
    // gives 7% of `top` and 93% of `under`.
    return style::mixColors(under, QColor(top.red(), top.green(), top.blue()), top.alphaF());
}

QColor roundButtonFill()
{
    return appColors().light ? QColor(0xFAFBFD) : QColor(0x272A33);
}

QPixmap logoPixmap(const QString& asset)
{
    QPixmap pm;
    // The pixmap cache is shared and limited in size, so an entry may be gone by the next call;
    // the image is then loaded and stored again.
    if (!QPixmapCache::find(asset, &pm)) {
        pm.load(asset);
        QPixmapCache::insert(asset, pm);
    }
    return pm;
}

// Turns a box given in left-to-right coordinates into its place on a right-to-left card. On a card
// 400 wide, a box at 16 with width 62 ends at 78 and moves to 322, which leaves the same 16 pixels
// at the other edge.
QRectF mirrored(const QRectF& r, qreal width, bool rtl)
{
    if (!rtl)
        return r;
    return QRectF(width - r.right(), r.top(), r.width(), r.height());
}

} // namespace

// ---- SystemBadge ---------------------------------------------------------------------------

SystemBadge::SystemBadge(const SystemEntry& entry, qreal size, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_size(size)
{
    // Clicks on the badge pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room below for the shadow.
    setFixedSize(int(std::ceil(size + 20)), int(std::ceil(size + 20)));
    repaintOnThemeChange(this);
}

QSize SystemBadge::sizeHint() const
{
    return size();
}

// Static, so a card can draw a badge straight into its own picture without a child widget.
// Measures are fractions of the box: a box of 62 gets a corner radius of 17.36.
void SystemBadge::paint(QPainter& painter, const QRectF& box, const SystemEntry& entry)
{
    const qreal s = box.width();
    const qreal radius = 0.28 * s;
    const bool light = appColors().light;
    // The shadow has to be drawn before the clip is set, because the clip would cut off the part
    // outside the box.
    paintBoxShadows(painter, box, radius, {BoxShadow{QColor(0, 0, 0, light ? 26 : 89), QPointF(0, 4), 12, -3}});

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    // A full-bleed logo is scaled to cover its area, so no backing is painted for it. Other logos
    // get the entry's gradient, or white when it has no stops.
    if (!entry.fullBleedLogo) {
        if (!entry.badgeGradient.isEmpty()) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setStops(entry.badgeGradient);
            painter.fillPath(clip, g);
        } else {
            painter.fillPath(clip, Qt::white);
        }
    }
    const QPixmap logo = logoPixmap(entry.logoAsset);
    // When the image did not load, the badge stays as backing and shadow.
    if (!logo.isNull()) {
        const QRectF area
            = box.adjusted(entry.logoInset * s, entry.logoInset * s, -entry.logoInset * s, -entry.logoInset * s);
        QSizeF fitted = logo.size();
        // Both modes keep the logo's proportions. A 200 by 100 logo in a 50 by 50 area becomes 50
        // by 25 when fitted inside and 100 by 50 when it must cover; the rounded clip then trims
        // what lies outside the box.
        fitted.scale(area.size(), entry.fullBleedLogo ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawPixmap(target, logo, logo.rect());
    }
    painter.restore();
}

void SystemBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The badge is centred across but sits 6 pixels from the top, so for a size of 62 in a widget
    // of 82 there are 10 pixels at either side and 14 below for the shadow, which falls downwards.
    const qreal x = (width() - m_size) / 2;
    paint(p, QRectF(x, 6, m_size, m_size), m_entry);
}

// ---- round buttons ---------------------------------------------------------------------------

SystemHelpButton::SystemHelpButton(const QColor& color, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setToolTip(label);
    // The button shows just an icon, so the label has to reach assistive tools as the accessible
    // name.
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QSize SystemHelpButton::sizeHint() const
{
    return {48, 48}; // the touch circle of radius 24
}

// Limits clicks to the circle. The corners of the 48 pixel square are about 34 from the centre and
// do not count.
bool SystemHelpButton::hitButton(const QPoint& pos) const
{
    return QLineF(pos, rect().center()).length() <= 24;
}

// Takes the centre and the hover and press states as arguments, so that a card can draw the button
// at its own coordinates while the button widget keeps the state.
void SystemHelpButton::paintAt(QPainter& painter, const QPointF& centre, const QColor& color, bool hovered, bool down)
{
    const qreal r = kRoundButton / 2;
    const QRectF ring(centre - QPointF(r, r), QSizeF(kRoundButton, kRoundButton));
    paintBoxShadows(painter, ring, r, {BoxShadow{style::withAlpha(color, 0.45), QPointF(0, 0), 12, -3}});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The sweep starts at the top and runs counter-clockwise, so the lighter stop at 0.25 falls on
    // the left and the darker one at 0.75 on the right. The first and last stops are the same
    // colour, which hides the seam.
    QConicalGradient sweep(centre, 90);
    sweep.setColorAt(0.0, color);
    sweep.setColorAt(0.25, style::mixColors(color, Qt::white, 0.45));
    sweep.setColorAt(0.5, color);
    sweep.setColorAt(0.75, style::mixColors(color, Qt::black, 0.20));
    sweep.setColorAt(1.0, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sweep);
    painter.drawEllipse(ring);
    // The inner disc covers the sweep except for a rim 2 pixels wide.
    const QRectF inner = ring.adjusted(2, 2, -2, -2);
    painter.setBrush(roundButtonFill());
    painter.drawEllipse(inner);
    if (hovered || down) {
        painter.setBrush(style::withAlpha(color, down ? 0.18 : 0.09));
        painter.drawEllipse(inner);
    }
    painter.restore();
    paintIcon(painter, inner, Icon::helpOutline, color, 17);
}

void SystemHelpButton::paintEvent(QPaintEvent*)
{
    // An embedded button leaves its drawing to the card but still handles clicks, focus, hover and
    // its tooltip.
    if (m_embedded)
        return;
    QPainter p(this);
    paintAt(p, QRectF(rect()).center(), m_color, underMouse(), isDown());
}

DefaultToggleButton::DefaultToggleButton(
    Icon icon, const QColor& color, const QString& label, qreal iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_iconSize(iconSize)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

// Changes icon, colour and words together, so the tooltip and accessible name stay true to the
// icon on show.
void DefaultToggleButton::setLook(Icon icon, const QColor& color, const QString& label)
{
    m_icon = icon;
    m_color = color;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

QSize DefaultToggleButton::sizeHint() const
{
    return {44, 44}; // the touch circle of radius 22
}

bool DefaultToggleButton::hitButton(const QPoint& pos) const
{
    return QLineF(pos, rect().center()).length() <= 22;
}

void DefaultToggleButton::paintAt(
    QPainter& painter, const QPointF& centre, Icon icon, const QColor& color, qreal iconSize, bool hovered, bool down)
{
    const qreal r = kRoundButton / 2;
    const QRectF circle(centre - QPointF(r, r), QSizeF(kRoundButton, kRoundButton));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(roundButtonFill());
    // The outline is 1 pixel wide and centred on its path; moving the path in by half a pixel
    // keeps the line inside the circle's box.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hovered || down) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style::withAlpha(color, down ? 0.18 : 0.09));
        painter.drawEllipse(circle);
    }
    painter.restore();
    paintIcon(painter, circle, icon, color, iconSize);
}

void DefaultToggleButton::paintEvent(QPaintEvent*)
{
    if (m_embedded)
        return;
    QPainter p(this);
    paintAt(p, QRectF(rect()).center(), m_icon, m_color, m_iconSize, underMouse(), isDown());
}

// ---- SystemCard ------------------------------------------------------------------------------

struct SystemCard::Geometry
{
    // The laid-out texts are kept along with the measures, so the painting draws the same line
    // breaks that gave the height.
    ParagraphLayout name;
    ParagraphLayout tagline;
    qreal row1 = 0; // height of the first row
    qreal textLeft = 0; // logical x of the text column
    qreal textWidth = 0;
    qreal footerTop = 0;
    qreal height = 0;
};

namespace {
constexpr qreal kFooterHeight = 22;
}

SystemCard::SystemCard(const SystemEntry& entry, bool isDefault, std::function<void()> onOpen,
    std::function<void()> onHelp, std::function<void()> onToggleDefault, QWidget* parent)
    : QWidget(parent),
      m_entry(entry),
      m_isDefault(isDefault),
      m_onOpen(std::move(onOpen)),
      m_onHelp(std::move(onHelp)),
      m_onToggleDefault(std::move(onToggleDefault)),
      m_scale(this, 1.0)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and a card whose text wraps would
    // not get the height it needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(entry.name());
    setObjectName(u"systemCard_"_s + enumName(entry.system));

    // Both buttons start with an empty label, and the toggle with an invalid colour; retranslate,
    // called further down, fills these in before the card is shown.
    m_help = new SystemHelpButton(entry.accent, QString(), this);
    m_help->setEmbedded(true);
    m_toggle = new DefaultToggleButton(Icon::starOutline, QColor(), QString(), 22, this);
    m_toggle->setEmbedded(true);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_help), static_cast<QAbstractButton*>(m_toggle)})
        b->installEventFilter(this);
    connect(m_help, &QAbstractButton::clicked, this, [this] {
        if (m_onHelp)
            m_onHelp();
    });
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_onToggleDefault)
            m_onToggleDefault();
    });

    // Must come before retranslate, which reaches refreshLook and gives the caster its first
    // shadows there.
    m_shadow = new ShadowCaster(this);
    retranslate();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refreshLook(); });
    // Runs on each step of the press animation, so that the shadow shrinks and grows along with
    // the card. The caster is tested because setCastsShadow may have removed it.
    connect(&m_scale, &ValueAnimation::valueChanged, this, [this](qreal v) {
        if (m_shadow)
            m_shadow->setBoxScale(v);
        emit shadowChanged();
    });
}

SystemCard::~SystemCard()
{
    delete m_shadow;
}

void SystemCard::setIsDefault(bool isDefault)
{
    if (isDefault == m_isDefault)
        return;
    m_isDefault = isDefault;
    refreshLook();
}

// Call this when the language changes. The help button's words are set here; the toggle's depend
// on the default state too, so refreshLook chooses them.
void SystemCard::retranslate()
{
    setAccessibleName(m_entry.name());
    const QString help = pickByLanguage(u"ما هذا النظام؟"_s, u"What is this?"_s);
    m_help->setToolTip(help);
    m_help->setAccessibleName(help);
    refreshLook();
}

// The toggle stores its colour instead of reading it while painting, so a theme change must come
// through here as well as a change of default. Its label names what a click will do: a card that
// is the default says "Remove default".
void SystemCard::refreshLook()
{
    const bool light = appColors().light;
    if (m_isDefault)
        m_toggle->setLook(Icon::star, appColors().amber, pickByLanguage(u"إلغاء الافتراضي"_s, u"Remove default"_s));
    else
        m_toggle->setLook(Icon::starOutline, light ? QColor(0xA1A1AA) : QColor(0x52525B),
            pickByLanguage(u"اجعله افتراضياً"_s, u"Set as default"_s));
    if (m_shadow)
        m_shadow->setShadows(shadows(), kCardRadius);
    update();
    emit shadowChanged();
}

// The same list is used for a new caster and for a refreshed one. It depends on the theme, with an
// alpha of 15 when light and 71 when dark.
QList<BoxShadow> SystemCard::shadows() const
{
    const bool light = appColors().light;
    return {BoxShadow{QColor(0, 0, 0, light ? 15 : 71), QPointF(0, 10), 22, -6}};
}

// Adds or removes the caster at run time; asking for the present state does nothing.
void SystemCard::setCastsShadow(bool casts)
{
    if (casts == bool(m_shadow))
        return;
    if (casts) {
        m_shadow = new ShadowCaster(this);
        m_shadow->setShadows(shadows(), kCardRadius);
        // A caster made in the middle of a press takes the scale of that moment, or its shadow
        // would be larger than the card until the next animation step.
        m_shadow->setBoxScale(m_scale.value());
    } else {
        delete m_shadow;
    }
}

// The one source of the card's measures, in left-to-right coordinates; callers mirror them. At
// width 420 the text starts at 16 + 62 + 14 = 92, the two buttons with their gaps take 80, and 420
// - 16 - 92 - 80 leaves 232 for the text.
SystemCard::Geometry SystemCard::geometryFor(int width) const
{
    Geometry g;
    const Qt::LayoutDirection dir = layoutDirection();
    g.textLeft = kCardPadding + kBadgeSize + kBadgeGap;
    const qreal buttons = 2 * (kRoundButtonGap + kRoundButton);
    // The floor of 40 keeps the text width positive on a very narrow card, though the text may
    // then run under the buttons.
    g.textWidth = std::max<qreal>(40, width - kCardPadding - g.textLeft - buttons);

    ParagraphLayout::Options nameOptions{appFont(17.5, 900), 0, 2, dir, Qt::AlignLeading};
    g.name = ParagraphLayout(m_entry.name(), nameOptions, g.textWidth);
    ParagraphLayout::Options tagOptions{appFont(12.5, 700), 0, 2, dir, Qt::AlignLeading};
    g.tagline = ParagraphLayout(m_entry.tagline(), tagOptions, g.textWidth);
    const qreal column = g.name.height() + 2 + g.tagline.height();
    // The tallest of badge, text column and button sets the row, so longer text makes the card
    // grow.
    g.row1 = std::max({kBadgeSize, column, kRoundButton});
    // The row is followed by a gap of 14, the divider of 1 and a gap of 10; paintCard uses the
    // same 14 for the divider. With a row of 62 the footer starts at 103, and the height is 103 +
    // 22 + 16 = 141.
    g.footerTop = kCardPadding + g.row1 + 14 + 1 + 10;
    g.height = std::ceil(g.footerTop + kFooterHeight + kCardPadding);
    return g;
}

int SystemCard::heightForWidth(int width) const
{
    return int(geometryFor(width).height);
}

QSize SystemCard::sizeHint() const
{
    return {420, heightForWidth(420)};
}

QSize SystemCard::minimumSizeHint() const
{
    // Measured at the present width but at no less than 240, since a narrower measure could wrap
    // the text further and ask for too much height.
    return {240, heightForWidth(std::max(width(), 240))};
}

// Puts the invisible button widgets over the circles that paintCard draws. Both methods work out
// the centres with the same formulas, so a change in one must be made in the other or clicks will
// miss the picture. At width 420 the centres are 346 and 386, or 74 and 34 from right to left.
void SystemCard::placeButtons()
{
    const Geometry g = geometryFor(width());
    const qreal cy = kCardPadding + g.row1 / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Logical centres: the toggle at the end, the help button before it.
    const qreal toggleX = width() - kCardPadding - kRoundButton / 2;
    const qreal helpX = toggleX - kRoundButton - kRoundButtonGap;
    auto place = [&](QWidget* w, qreal logicalX) {
        const qreal x = rtl ? width() - logicalX : logicalX;
        // Centres the whole widget, 48 or 44 pixels wide, on the 36 pixel circle, so the touch
        // area reaches past the drawing on all sides.
        w->move(int(std::round(x - w->width() / 2.0)), int(std::round(cy - w->height() / 2.0)));
    };
    place(m_help, helpX);
    place(m_toggle, toggleX);
}

void SystemCard::resizeEvent(QResizeEvent* event)
{
    placeButtons();
    QWidget::resizeEvent(event);
}

void SystemCard::changeEvent(QEvent* event)
{
    // A change of direction need not change the size, so no resize event can be relied on to move
    // the buttons to the other side.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeButtons();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void SystemCard::paintEvent(QPaintEvent*)
{
    // The key gathers the values that alter the drawing. When paintCard starts to depend on
    // another changing value, add it here, or the stored picture may be shown again with the old
    // look.
    QPainter painter(this);
    // The guide pointer flies over the cards all the time: its frames copy the card's picture.
    const QByteArray key = paintKey(m_scale.value(), m_pressed, m_hovered, m_isDefault, hasFocus(),
        m_help->underMouse(), m_help->isDown(), m_toggle->underMouse(), m_toggle->isDown(), int(m_toggle->glyph()),
        m_toggle->color(), m_entry.name(), m_entry.tagline(), m_entry.accent);
    m_picture.paint(painter, *this, key, [this](QPainter& p) { paintCard(p); });
}

void SystemCard::paintCard(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Geometry g = geometryFor(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool light = appColors().light;
    const qreal w = width();

    const qreal s = m_scale.value();
    // Scales about the centre: at 0.975 a card 400 wide is drawn 390 wide, 5 pixels in from each
    // side. The widget itself keeps its size, so layout and hit testing do not move.
    if (!qFuzzyCompare(s, 1.0)) {
        p.translate(w / 2, height() / 2.0);
        p.scale(s, s);
        p.translate(-w / 2, -height() / 2.0);
    }

    const QRectF card(0, 0, w, height());
    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    const QColor base = appColors().card;
    // The gradient runs from the top start corner to the bottom end corner.
    QLinearGradient tint(rtl ? card.topRight() : card.topLeft(), rtl ? card.bottomLeft() : card.bottomRight());
    // The accent is mixed into the card colour first, so both gradient stops are opaque as long as
    // the card colour is.
    tint.setColorAt(0, over(style::withAlpha(m_entry.accent, light ? 0.07 : 0.10), base));
    tint.setColorAt(1, base);
    p.fillPath(shape, tint);
    // A press wins over hover: 10% of the accent instead of 5%, not the sum of the two.
    if (m_pressed || m_hovered)
        p.fillPath(shape, style::withAlpha(m_entry.accent, m_pressed ? 0.10 : 0.05));
    if (m_isDefault)
        p.setPen(QPen(style::withAlpha(m_entry.accent, 0.85), 1.5));
    else
        p.setPen(QPen(appColors().border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(style::withAlpha(m_entry.accent, 0.6), 2, Qt::DotLine));
        // The focus ring lies 3 pixels inside the edge, with its radius smaller by the same 3, so
        // its corners run parallel to the card's.
        p.drawRoundedRect(card.adjusted(3, 3, -3, -3), kCardRadius - 3, kCardRadius - 3);
    }

    // First row.
    const qreal top = kCardPadding;
    const QRectF badge
        = mirrored(QRectF(kCardPadding, top + (g.row1 - kBadgeSize) / 2, kBadgeSize, kBadgeSize), w, rtl);
    SystemBadge::paint(p, badge, m_entry);
    const qreal column = g.name.height() + 2 + g.tagline.height();
    // A text column lower than the row is centred in it: with a row of 62 and a column of 40 it
    // starts 11 pixels down, which lines it up with the badge and the buttons.
    const qreal columnTop = top + (g.row1 - column) / 2;
    const QRectF textBox = mirrored(QRectF(g.textLeft, columnTop, g.textWidth, column), w, rtl);
    g.name.paint(p, textBox.topLeft(), appColors().text);
    g.tagline.paint(p, QPointF(textBox.left(), columnTop + g.name.height() + 2), appColors().secondaryText);

    const qreal cy = top + g.row1 / 2;
    const qreal toggleX = w - kCardPadding - kRoundButton / 2;
    const qreal helpX = toggleX - kRoundButton - kRoundButtonGap;
    // The state comes from the embedded widgets and the position from this method, so the circles
    // shrink with the rest of the card while it is pressed.
    SystemHelpButton::paintAt(
        p, QPointF(rtl ? w - helpX : helpX, cy), m_entry.accent, m_help->underMouse(), m_help->isDown());
    DefaultToggleButton::paintAt(p, QPointF(rtl ? w - toggleX : toggleX, cy), m_toggle->glyph(), m_toggle->color(), 22,
        m_toggle->underMouse(), m_toggle->isDown());

    // Divider.
    const qreal dividerY = top + g.row1 + 14;
    p.fillRect(QRectF(kCardPadding, dividerY, w - 2 * kCardPadding, 1), appColors().border);

    // Footer: the default's note at the start, "Open" and the arrow at the end.
    const qreal fy = g.footerTop;
    const QRectF footer(kCardPadding, fy, w - 2 * kCardPadding, kFooterHeight);
    if (m_isDefault) {
        const QRectF icon = mirrored(QRectF(footer.left(), fy + 2, 18, 18), w, rtl);
        paintIcon(p, icon, Icon::rocketLaunch, appColors().amber, 15);
        const QFont f = appFont(12, 800);
        p.setFont(f);
        p.setPen(appColors().amber);
        const QString note = pickByLanguage(u"يفتح تلقائياً"_s, u"Opens on launch"_s);
        // The note starts 22 pixels in, after the 18 pixel icon and a gap of 4, and has half the
        // footer's width, which leaves the other end to "Open".
        const QRectF noteBox = mirrored(QRectF(footer.left() + 22, fy, footer.width() / 2, kFooterHeight), w, rtl);
        p.drawText(noteBox, int(startAlignment(layoutDirection()) | Qt::AlignVCenter), note);
    }
    const QRectF arrow = mirrored(QRectF(footer.right() - 18, fy + 2, 18, 18), w, rtl);
    p.save();
    if (rtl) {
        // The forward arrow points the way of reading.
        p.translate(arrow.center());
        // Flips the arrow about its own centre, so it turns round without leaving its box. The
        // save and restore around it keep the flip from the text drawn next.
        p.scale(-1, 1);
        p.translate(-arrow.center());
    }
    paintIcon(p, arrow, Icon::arrowForward, m_entry.accent, 18);
    p.restore();
    const QFont openFont = appFont(14, 900);
    p.setFont(openFont);
    p.setPen(m_entry.accent);
    const QString open = pickByLanguage(u"دخول"_s, u"Open"_s);
    // The 2 extra pixels give the text some room, as its measured width is fractional.
    const qreal openWidth = QFontMetricsF(openFont).horizontalAdvance(open) + 2;
    // Worked back from the end of the footer. At width 420 the footer ends at 404, the arrow takes
    // 386 to 404, and the word ends at 382.
    const QRectF openBox = mirrored(QRectF(footer.right() - 18 - 4 - openWidth, fy, openWidth, kFooterHeight), w, rtl);
    p.drawText(openBox, int(Qt::AlignCenter), open);
}

bool SystemCard::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons are painted by the card; repaint it when their hover or press changes.
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The filter runs before the button handles the event, but update just schedules a paint,
        // so the button has its new state by the time the card is drawn.
        update();
        break;
    default:
        break;
    }
    // The event is passed on, not swallowed; otherwise the buttons would stop reacting to clicks.
    return QWidget::eventFilter(watched, event);
}

void SystemCard::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    // Shared by press, drag and release, so the shrinking and the return both take 120
    // milliseconds. The early return above keeps a repeated call from starting the animation
    // again.
    m_scale.animateTo(pressed ? kPressedScale : 1.0, std::chrono::milliseconds(120), easingCurve(Curve::easeOut));
    update();
}

void SystemCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setPressed(true);
    // Other buttons are accepted too, so a press on the card does not travel on to its parent.
    event->accept();
}

void SystemCard::mouseMoveEvent(QMouseEvent* event)
{
    // Sliding off the card cancels the press. Coming back does not restore it, because the pressed
    // state is set in mousePressEvent alone.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
}

void SystemCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Remembered first, because setPressed clears the flag that decides whether this release
    // counts as a click.
    const bool wasPressed = m_pressed;
    setPressed(false);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
}

void SystemCard::keyPressEvent(QKeyEvent* event)
{
    // Keys open the card on the press, without the shrinking. Other keys, and these too when there
    // is no callback, go to the base class, so a parent can still use them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && m_onOpen) {
        m_onOpen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SystemCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SystemCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- SystemExplanation ----------------------------------------------------------------------

QString displaySiteAddress(const QString& address)
{
    // Shortens the address for display; opening uses the full one. The 8 is the length of the
    // prefix being removed, an "http" address keeps its scheme, and one closing slash is dropped.
    QString shown = address;
    if (shown.startsWith(u"https://"_s))
        shown = shown.mid(8);
    if (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    return shown;
}

namespace {

// A row of the feature list: a dot in the system's colour, then the title and the body.
class FeatureRow final : public QWidget
{
public:
    // Language and colours are read once, when the row is made, so a later change of either needs
    // a new row.
    FeatureRow(const SystemFeature& feature, const QColor& color, Qt::LayoutDirection dir, QWidget* parent)
        : QWidget(parent), m_color(color)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* dot = new QWidget(this);
        dot->setFixedSize(7, 14);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dot = dot;
        row->addWidget(dot, 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        const bool ar = languageCodeOf() == u"ar"_s;
        auto* title = new Paragraph(this);
        title->setTextDirection(dir);
        title->setFont(appFont(14, 900));
        title->setText(ar ? feature.titleAr : feature.titleEn);
        auto* body = new Paragraph(this);
        body->setTextDirection(dir);
        body->setFont(appFont(12.5, 400));
        body->setLineHeight(1.45);
        body->setColor(appColors().secondaryText);
        body->setText(ar ? feature.bodyAr : feature.bodyEn);
        col->addWidget(title);
        col->addWidget(body);
        row->addLayout(col, 1);
        // The dot is a plain widget without a class of its own; the row catches its paint event
        // and draws it there.
        dot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dot && event->type() == QEvent::Paint) {
            QPainter p(m_dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            // A 7 pixel circle in the lower half of a widget 14 high, which brings it down from
            // the top of the row towards the middle of the title's first line.
            p.drawEllipse(QRectF(0, 7, 7, 7));
            // Ends the paint event here, so the dot's own handler does not run after the drawing.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QColor m_color;
    QWidget* m_dot = nullptr;
};

// The tappable site block: a label with an icon and, under it, the address.
class SiteLink final : public QWidget
{
public:
    SiteLink(const QString& address, const QColor& color, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_color(color), m_address(displaySiteAddress(address)), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // The tooltip gives the whole address, as the painted one may have lost its scheme and
        // closing slash.
        setToolTip(address);
        // Padding of 6, a label line of 20, a gap of 2, an address line of 20 and padding of 6
        // make 54. paintEvent places its boxes by the same numbers, so change them together.
        setFixedHeight(6 + 20 + 2 + 20 + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(m_color, 0.08));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QFont f = appFont(12.5, 800);
        const QString label = pickByLanguage(
            u"مئات الخصائص والمميزات في الموقع الرسمي"_s, u"Hundreds more features on the official site"_s);
        const qreal labelWidth = QFontMetricsF(f).horizontalAdvance(label);
        // Icon, gap and label are centred as one group. With a width of 400 and a label of 250 the
        // total is 272 and the group starts at 64; the label then starts at 86, while from right
        // to left the icon goes to 320 and the label starts at 64.
        const qreal total = 16 + 6 + labelWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = (width() - total) / 2;
        const QRectF iconBox = rtl ? QRectF(start + total - 16, 6 + 2, 16, 16) : QRectF(start, 6 + 2, 16, 16);
        paintIcon(p, iconBox, Icon::globe, m_color, 16);
        p.setFont(f);
        p.setPen(m_color);
        const QRectF labelBox = rtl ? QRectF(start, 6, labelWidth + 1, 20) : QRectF(start + 22, 6, labelWidth + 1, 20);
        p.drawText(labelBox, int(Qt::AlignCenter), label);
        QFont addressFont = f;
        addressFont.setUnderline(true);
        p.setFont(addressFont);
        p.setLayoutDirection(Qt::LeftToRight); // an address reads left to right in every language
        QTextOption option(Qt::AlignCenter);
        option.setTextDirection(Qt::LeftToRight);
        p.drawText(QRectF(0, 6 + 20 + 2, width(), 20), m_address, option);
    }
    // The hover tint depends on underMouse, so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on the release, and only inside the block, so sliding off before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onTap)
            m_onTap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    QColor m_color;
    QString m_address;
    std::function<void()> m_onTap;
};

// The address is taken by value because the coroutine can outlive the call that started it; a
// reference to the caller's local would dangle after the first suspension. If no launcher is
// registered, it ends without opening anything.
QCoro::Task<> launchSite(QUrl url)
{
    if (UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>()) {
        auto opening = launcher->open(url, LaunchMode::ExternalApplication);
        co_await std::move(opening);
    }
}

} // namespace

// Lays out the intro, one row per feature and, when there is an address, the link. Language,
// direction and colours are read here once, so the panel has to be made again to follow a change
// in them.
SystemExplanation::SystemExplanation(const SystemExplanationText& explanation, const QColor& color, QWidget* parent)
    : QWidget(parent), m_site(explanation.siteAddress)
{
    const Qt::LayoutDirection dir = textDirectionOf();
    setLayoutDirection(dir);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* intro = new Paragraph(this);
    intro->setTextDirection(dir);
    intro->setFont(appFont(13.5, 500));
    intro->setLineHeight(1.6);
    intro->setColor(appColors().secondaryText);
    intro->setAlignment(Qt::AlignHCenter);
    intro->setText(pickByLanguage(explanation.introAr, explanation.introEn));
    col->addWidget(intro);
    col->addSpacing(12);
    for (const SystemFeature& feature : explanation.features) {
        col->addWidget(new FeatureRow(feature, color, dir, this));
        col->addSpacing(9);
    }
    // Without an address the link is left out, so openSite is not reached from this panel's own
    // widgets.
    if (!m_site.isEmpty())
        col->addWidget(new SiteLink(
            m_site, color, [this] { openSite(); }, this));
}

void SystemExplanation::openSite()
{
    // Strict parsing makes a malformed address invalid instead of quietly repairing it, and the
    // check below then turns it away.
    const QUrl url(m_site, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses leave the application.
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return;
    // Returns at once while the launch goes on by itself; nothing here waits for its result.
    detach(launchSite(url));
}

} // namespace orvex
