/*
 * Draws the controls of a navigation bar: count badges, tabs that open to show their label, a
 * theme button and icon buttons with an optional corner dot. Each control paints itself from the
 * theme colours and a few values of its own, some of them animated. At rest the look is put into a
 * key and the painting goes through paintCached; in motion tabs and the theme button paint
 * directly. A key must therefore name everything its painting depends on apart from size and pixel
 * ratio, which are passed beside it.
 */
#include "app/kit/shell_nav_controls.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/cached_paint.h"
#include "app/kit/covered_paint.h"
#include "app/kit/direction.h"
#include "app/kit/haptics.h"
#include "app/kit/ui_style.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qreal kTabRadius = 22;
constexpr qreal kTabIcon = 22;
constexpr qreal kLabelGap = 8;
constexpr qreal kLabelSize = 13;
constexpr qreal kShellBoxRadius = 13;
constexpr qreal kBoxIcon = 20;
constexpr qreal kDotSize = 9;

QColor badgeRed()
{
    return appColors().light ? QColor(0xEF4444) : QColor(0xF87171);
}

QFont badgeFont()
{
    return appFont(9, 900);
}

QFont tabLabelFont(bool ownShell)
{
    // Used both to measure the label and to draw it, so the width a tab opens to fits its text.
    QFont f = appFont(kLabelSize, 800);
    if (ownShell)
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return f;
}

// The red dot of the menu button: a sibling drawn over the button's top-end corner, outside its
// box, following the button wherever it goes.
class CornerDot final : public QWidget
{
public:
    // Expects a button that already has a parent, because the dot becomes its sibling; as the
    // button's child it would be clipped to the button's box.
    explicit CornerDot(QWidget* button) : QWidget(button->parentWidget()), m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        button->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutDirectionChange:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QRectF dot = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setBrush(badgeRed());
        p.setPen(QPen(c.light ? QColor(Qt::white) : QColor(0x0A0B0F), 1.5));
        p.drawEllipse(dot);
    }

private:
    void follow()
    {
        if (!m_button)
            return;
        const QRect b = m_button->geometry();
        // 9 plus 3 gives a square of 12; paintEvent insets it by 1.5 on each side, leaving the 9
        // pixel dot and room for the outer half of its 1.5 outline.
        const int side = qCeil(kDotSize + 3);
        const bool rtl = m_button->layoutDirection() == Qt::RightToLeft;
        // 3 above the box and 4 beyond its end edge, measured to the dot itself.
        const int x = rtl ? b.left() - 4 - 1 : b.right() + 1 + 4 - side + 1;
        // QRect::right is left + width - 1, hence the extra 1. A button at x 100 and 40 wide puts
        // the square at 133 to 145 in left-to-right and 95 to 107 in right-to-left, 5 beyond the
        // box either way.
        setGeometry(x, b.top() - 3 - 1, side, side);
        setVisible(m_button->isVisible());
        raise();
    }

    QPointer<QWidget> m_button;
};

} // namespace

// ---- badges ----

QString navBadgeText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QSizeF countBadgeSize(int count)
{
    // Every redraw of the window passes under the bar and its badge: the count is measured once.
    static QHash<int, qreal> widths;
    auto it = widths.constFind(count);
    if (it == widths.cend()) {
        if (widths.size() >= 256)
            widths.clear();
        const QFontMetricsF fm(badgeFont());
        // Padding of 4 a side and twice the 1.4 outline go around the text: 15 wide gives 25.8,
        // while a digit 5 wide gives 15.8 and is raised to 16, a circle.
        it = widths.insert(count, qMax<qreal>(16, fm.horizontalAdvance(navBadgeText(count)) + 2 * 4 + 2.8));
    }
    return {*it, 16};
}

void paintCountBadge(QPainter& painter, QPointF topEnd, int count, bool glow, Qt::LayoutDirection direction)
{
    if (count <= 0)
        return;
    const QSizeF size = countBadgeSize(count);
    // The given point is the top right corner in left-to-right and the top left in right-to-left,
    // so the pill grows inward from it as the count gets longer.
    const qreal left = direction == Qt::RightToLeft ? topEnd.x() : topEnd.x() - size.width();
    const QRectF pill(QPointF(left, topEnd.y()), size);
    const QColor red = badgeRed();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (glow)
        paintBoxShadows(painter, pill, 99, {BoxShadow{style::withAlpha(red, 0.5), QPointF(0, 0), 6, -1}});
    const qreal radius = pill.height() / 2;
    painter.setBrush(red);
    painter.setPen(QPen(appColors().light ? QColor(Qt::white) : QColor(0x1B1E27), 1.4));
    // Inset by half the 1.4 pen so the outline stays within the pill.
    painter.drawRoundedRect(pill.adjusted(0.7, 0.7, -0.7, -0.7), radius, radius);
    painter.setPen(Qt::white);
    painter.setFont(badgeFont());
    painter.setLayoutDirection(Qt::LeftToRight); // "99+", not "+99", in Arabic too
    painter.drawText(pill, Qt::AlignCenter, navBadgeText(count));
    painter.restore();
}

NavCountBadge::NavCountBadge(int count, QWidget* parent) : QWidget(parent), m_count(count)
{
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
}

void NavCountBadge::setCount(int count)
{
    m_count = count;
    updateGeometry();
    update();
}

QSize NavCountBadge::sizeHint() const
{
    // A count of zero or less is sized like 1, although paintCountBadge draws nothing for it.
    return countBadgeSize(qMax(1, m_count)).toSize() + QSize(8, 8); // room for the glow
}

NavCountBadge::Look NavCountBadge::look() const
{
    // Gathers what the cached picture depends on; a new influence on the badge's painting has to
    // join both this and the key.
    return {m_count, appColors().light, badgeRed().rgba(), layoutDirection()};
}

void NavCountBadge::paintEvent(QPaintEvent*)
{
    if (takePaintCover(this, redirected(nullptr)))
        return;
    QPainter p(this);
    const QSizeF s = countBadgeSize(m_count);
    // Centres the pill: in a widget 28 wide a 20 wide pill spans 4 to 24, so the anchor is 24, or
    // 4 in right-to-left.
    const QPointF topEnd = layoutDirection() == Qt::RightToLeft ? QPointF((width() - s.width()) / 2, 4)
                                                                : QPointF((width() + s.width()) / 2, 4);
    // Every redraw of the window passes under the bar: the badge comes from a picture.
    const Look l = look();
    const QString key = u"navCountBadge|"_s + QString::number(l.count) + u'|' + QString::number(int(l.light)) + u'|'
        + QString::number(l.red, 16) + u'|' + QString::number(int(l.direction));
    paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), key,
        [&](QPainter& into) { paintCountBadge(into, topEnd, m_count, true, layoutDirection()); });
}

// ---- BottomTabItem ----

BottomTabItem::BottomTabItem(Icon icon, Icon selectedIcon, const QString& label, bool ownShell, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_selectedIcon(selectedIcon),
      m_label(label),
      m_ownShell(ownShell),
      m_selection(this, 0),
      m_inkSpread(this, 0),
      m_inkOpacity(this, 0)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setText(label);
    // The tap's own feedback plays before the shell's handler runs.
    connect(this, &QAbstractButton::clicked, this, [] { playHaptic(HapticKind::selectionClick); });
    connect(this, &QAbstractButton::pressed, this, [this] { startInk(); });
    // Release fades only the opacity, so the spread still runs on beneath it after a short tap.
    connect(this, &QAbstractButton::released, this,
        [this] { m_inkOpacity.animateTo(0, kInkFade, easingCurve(Curve::easeOut)); });
    // The width, shadow and badge place all derive from the selection value and move with it on
    // each step.
    connect(&m_selection, &ValueAnimation::valueChanged, this, [this] {
        updateGeometry();
        refreshShadow();
        placeBadge();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        refreshShadow();
        update();
    });
    // In this mode the badge is a child widget with a glow; otherwise paintFace draws it into the
    // tab, and m_badge being null tells the two apart.
    if (m_ownShell) {
        m_shadow = new ShadowCaster(this);
        m_badge = new NavCountBadge(0, this);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap on it is a tap on the tab
        m_badge->hide();
    }
    refreshShadow();
}

void BottomTabItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // The flag, and with it the icon and its colour, changes at once; the capsule, label and width
    // follow the animation.
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    m_selection.animateTo(selected ? 1 : 0, kAnimation, easingCurve(Curve::easeOutCubic));
}

void BottomTabItem::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    if (m_badge) {
        m_badge->setCount(count);
        m_badge->setVisible(count > 0);
        placeBadge();
    }
    update();
}

void BottomTabItem::setLabel(const QString& label)
{
    // Comparing text as well lets the same label through when the button's own text is empty.
    if (label == m_label && !text().isEmpty())
        return;
    m_label = label;
    m_labelWidth = -1;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

qreal BottomTabItem::labelWidth() const
{
    if (m_labelWidth < 0)
        m_labelWidth = QFontMetricsF(tabLabelFont(m_ownShell)).horizontalAdvance(m_label);
    return m_labelWidth;
}

QSize BottomTabItem::sizeHint() const
{
    const qreal s = m_selection.value();
    const qreal inset = 13 + 2 * s;
    // Closed, s = 0 gives 2 * 13 + 22 = 48. Open with a label 40 wide gives 2 * 15 + 22 + 48 =
    // 100, and halfway 2 * 14 + 22 + 24 = 74.
    const qreal w = 2 * inset + kTabIcon + s * (kLabelGap + labelWidth());
    return {qCeil(w), kHeight};
}

void BottomTabItem::refreshShadow()
{
    if (!m_shadow)
        return;
    const qreal s = m_selection.value();
    if (s <= 0.001) {
        m_shadow->setShadows({}, kTabRadius);
        return;
    }
    m_shadow->setShadows(
        {BoxShadow{style::withAlpha(appColors().accent, 0.30 * s), QPointF(0, 4), 14, -3}}, kTabRadius);
}

QRectF BottomTabItem::iconRect() const
{
    // Logical layout: the icon at the start, then the label opening towards the end.
    const qreal inset = 13 + 2 * m_selection.value();
    QRectF r(inset, (height() - kTabIcon) / 2.0, kTabIcon, kTabIcon);
    // Mirrored by hand, since the tab paints itself: in a tab 100 wide with inset 15 the icon
    // starts at 63.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - inset - kTabIcon);
    return r;
}

void BottomTabItem::placeBadge()
{
    if (!m_badge || m_count <= 0)
        return;
    // Over the icon's top-end corner: 5 above its top and 7 beyond its end edge; the widget keeps
    // 4 around the pill for its glow.
    const QRectF icon = iconRect();
    const QSizeF pill = countBadgeSize(m_count);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal pillLeft = rtl ? icon.left() - 7 : icon.right() + 7 - pill.width();
    const QSize size = m_badge->sizeHint();
    // The widget is larger than the pill by its glow margin, so it starts half the difference
    // earlier: a pill of 16 at x 26 in a widget of 24 starts at 22.
    m_badge->setGeometry(
        qRound(pillLeft - (size.width() - pill.width()) / 2), qRound(icon.top() - 5 - 4), size.width(), size.height());
    m_badge->raise();
}

void BottomTabItem::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void BottomTabItem::changeEvent(QEvent* event)
{
    // The mirrored icon moves to the other side without a resize, so the badge must be placed
    // again here.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeBadge();
    QAbstractButton::changeEvent(event);
}

void BottomTabItem::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base handler runs, because that emits pressed and so calls startInk at
    // once; cleared afterwards so that a later keyboard press does not reuse the point.
    if (event->button() == Qt::LeftButton)
        m_pressPoint = event->position();
    QAbstractButton::mousePressEvent(event);
    m_pressPoint.reset();
}

void BottomTabItem::startInk()
{
    // From the press point; a press by keyboard spreads from the middle.
    m_inkOrigin = m_pressPoint.value_or(QRectF(rect()).center());
    // Both values jump first, so a quick second tap starts a new full-strength ink instead of
    // continuing the fading one.
    m_inkSpread.setValue(0);
    m_inkOpacity.setValue(1);
    m_inkSpread.animateTo(1, kInkGrow, easingCurve(Curve::easeOut));
}

std::optional<BottomTabItem::Look> BottomTabItem::settledLook() const
{
    const qreal s = m_selection.value();
    // No picture while the ink shows or the selection is between its ends: each frame then
    // differs, and caching them would fill the cache with pictures used once.
    if (m_inkOpacity.value() > 0.001 || (s > 0.001 && s < 1))
        return std::nullopt;
    const AppColors& c = appColors();
    return Look{m_label, m_selected ? m_selectedIcon : m_icon, s >= 1, m_selected, m_ownShell, c.light,
        layoutDirection(), c.accent.rgba(), m_count, !m_badge};
}

void BottomTabItem::paintEvent(QPaintEvent*)
{
    if (takePaintCover(this, redirected(nullptr)))
        return;
    QPainter p(this);
    // Every redraw of the window passes under the bar: a settled tab comes from a picture.
    if (const std::optional<Look> l = settledLook()) {
        const QString key = u"bottomTab|"_s + l->label + u'|' + QString::number(int(l->icon)) + u'|'
            + QString::number(int(l->open)) + QString::number(int(l->selected)) + QString::number(int(l->ownShell))
            + QString::number(int(l->light)) + QString::number(int(l->direction)) + u'|'
            + QString::number(l->accent, 16) + u'|' + QString::number(l->count) + QString::number(int(l->inlineBadge));
        paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& into) { paintFace(into); });
        return;
    }
    paintFace(p);
}

// Paints from back to front: capsule, ink, icon, label, badge. A settled tab's picture and an
// animated frame both come from here, so they match where the animation ends.
void BottomTabItem::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppColors& c = appColors();
    const qreal s = m_selection.value();
    const QRectF capsule(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4));
    const qreal radius = qMin(kTabRadius, capsule.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);

    if (s > 0.001) {
        QLinearGradient fill(capsule.topLeft(), capsule.bottomLeft());
        fill.setColorAt(0, style::withAlpha(c.accent, (c.light ? 0.20 : 0.28) * s));
        fill.setColorAt(1, style::withAlpha(c.accent, (c.light ? 0.12 : 0.16) * s));
        p.fillPath(shape, fill);
        p.setPen(QPen(style::withAlpha(c.accent, 0.45 * s), 0.8));
        p.drawPath(shape);
    }
    if (const qreal ink = m_inkOpacity.value(); ink > 0.001) {
        // The ink reaches the capsule's farthest corner from where it started.
        const QPointF o = m_inkOrigin;
        const qreal full = std::max({QLineF(o, rect().topLeft()).length(), QLineF(o, rect().topRight()).length(),
            QLineF(o, rect().bottomLeft()).length(), QLineF(o, rect().bottomRight()).length()});
        // Starts at 15 % of the distance so that ink shows at once. Pressed in a corner of an 80
        // by 60 tab, the distance is 100 and the radius runs from 15 to 100.
        const qreal r = full * (0.15 + 0.85 * m_inkSpread.value());
        p.save();
        p.setClipPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.accent, (c.light ? 0.16 : 0.22) * ink));
        p.drawEllipse(o, r, r);
        p.restore();
    }

    const QColor inactive
        = c.light ? style::withAlpha(QColor(0x52525B), 0.90) : style::withAlpha(QColor(0xA1A1AA), 0.95);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon = iconRect();
    paintIcon(p, icon, m_selected ? m_selectedIcon : m_icon, m_selected ? c.accent : inactive, kTabIcon);

    if (s > 0.001) {
        const qreal full = labelWidth();
        const qreal visible = full * s;
        const qreal inset = 13 + 2 * s;
        // The clip opens with the selection while the text keeps its full width. At s = 0.5 in a
        // tab 74 wide with a label of 40 it spans 40 to 60, and mirrored 14 to 34.
        QRectF clip(inset + kTabIcon + kLabelGap * s, 0, visible, height());
        if (rtl)
            clip.moveLeft(width() - clip.left() - clip.width());
        p.save();
        p.setClipRect(clip);
        p.setFont(tabLabelFont(m_ownShell));
        p.setPen(c.accent);
        // Anchored at the clip's start edge, so the glyphs do not shift within the clip as it
        // widens.
        QRectF textRect(clip.left(), 0, full, height());
        if (rtl)
            textRect.moveRight(clip.right()); // aligned at the start (the right in right-to-left)
        p.drawText(textRect, int(Qt::AlignVCenter | startAlignment(layoutDirection())), m_label);
        p.restore();
    }

    if (m_count > 0 && !m_badge) {
        // Over the icon's top-end corner: 5 above its top and 7 beyond its end edge.
        const QPointF topEnd
            = rtl ? QPointF(icon.left() - 7, icon.top() - 5) : QPointF(icon.right() + 7, icon.top() - 5);
        paintCountBadge(p, topEnd, m_count, false, layoutDirection());
    }
}

// ---- ThemeModeButton ----

ThemeModeButton::ThemeModeButton(bool lightTheme, Variant variant, QWidget* parent)
    : QAbstractButton(parent), m_light(lightTheme), m_variant(variant), m_switch(this, 1)
{
    // The switch animation starts at 1, its settled end, so a new button shows its icon without a
    // turn.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_shadow = new ShadowCaster(this);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { refresh(); });
    refresh();
}

QColor ThemeModeButton::tint() const
{
    const AppColors& c = appColors();
    return m_light ? c.amber : c.accent;
}

Icon ThemeModeButton::currentIcon() const
{
    return m_light ? Icon::lightMode : Icon::darkMode;
}

void ThemeModeButton::setLightTheme(bool lightTheme)
{
    if (lightTheme == m_light)
        return;
    m_light = lightTheme;
    // Back to 0 before animating, so that the old icon leaves and the new one arrives; a change
    // during a turn starts over.
    m_switch.setValue(0);
    m_switch.animateTo(1, kSwitchDuration);
    refresh();
}

void ThemeModeButton::refresh()
{
    // The tooltip names the mode a tap leads to, not the current one, and doubles as the
    // accessible name; it depends on the language, which is why a language change also calls this.
    if (m_variant == Variant::ownShell)
        setToolTip(translate(m_light ? "switch_to_dark" : "switch_to_light"));
    else
        setToolTip(m_light ? pickByLanguage(QStringLiteral("الوضع الداكن"), QStringLiteral("Dark mode"))
                           : pickByLanguage(QStringLiteral("الوضع الساطع"), QStringLiteral("Light mode")));
    setAccessibleName(toolTip());
    m_shadow->setShadows({BoxShadow{style::withAlpha(tint(), 0.20), QPointF(0, 4), 12, -4}}, kShellBoxRadius);
    update();
}

void ThemeModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor t = tint();
    // Settled, the button is one picture; only the switch's turn is drawn frame by frame.
    if (m_switch.value() >= 1) {
        const QString key = u"themeModeButton|"_s + QString::number(int(currentIcon())) + u'|'
            + QString::number(t.rgba(), 16) + u'|' + QString::number(int(isDown()));
        paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& p) { paintLook(p); });
        return;
    }
    paintLook(painter);
}

void ThemeModeButton::paintLook(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor t = tint();
    const QRectF box(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4));
    QPainterPath path;
    path.addRoundedRect(box, kShellBoxRadius, kShellBoxRadius);
    p.fillPath(path, style::withAlpha(t, isDown() ? 0.22 : 0.14));
    p.setPen(QPen(style::withAlpha(t, 0.45), 0.8));
    p.drawPath(path);

    const qreal v = m_switch.value();
    const QPointF centre = box.center();
    const auto drawTurned = [&](Icon icon, qreal scale, qreal turns) {
        if (scale <= 0.001)
            return;
        p.save();
        p.translate(centre);
        p.rotate(turns * 360);
        p.scale(scale, scale);
        paintIcon(p, QRectF(-kBoxIcon, -kBoxIcon, 2 * kBoxIcon, 2 * kBoxIcon), icon, t, kBoxIcon);
        p.restore();
    };
    if (v >= 1) {
        drawTurned(currentIcon(), 1, 0);
        return;
    }
    const qreal in = easingCurve(Curve::easeOut).valueForProgress(v);
    const qreal out = easingCurve(Curve::easeIn).valueForProgress(v);
    const Icon previous = m_light ? Icon::darkMode : Icon::lightMode;
    // The old icon shrinks to nothing while turning from 360 to 216 degrees, and the new one grows
    // from 216 to 360, which is upright, so the last frame meets the settled picture.
    drawTurned(previous, 1 - out, 1.0 - 0.4 * out);
    drawTurned(currentIcon(), in, 0.6 + 0.4 * in);
}

// ---- ShellIconButton ----

ShellIconButton::ShellIconButton(Icon icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_glyph(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    m_shadow = new ShadowCaster(this);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    refresh();
}

void ShellIconButton::setIconColor(const QColor& color)
{
    // An invalid colour makes paintEvent fall back to the theme's accent.
    m_color = color;
    update();
}

void ShellIconButton::setShowDot(bool show)
{
    m_showDot = show;
    if (show && !m_dot && parentWidget())
        m_dot = new CornerDot(this);
    // Not shown while the button is hidden; the dot's event filter shows it together with the
    // button.
    if (m_dot)
        m_dot->setVisible(show && isVisible());
    if (!show && m_dot) {
        m_dot->deleteLater();
        // Cleared at once although the deletion waits for the event loop, so a show that follows
        // makes a new dot.
        m_dot = nullptr;
    }
}

void ShellIconButton::refresh()
{
    const bool light = appColors().light;
    m_shadow->setShadows({BoxShadow{QColor(0, 0, 0, light ? 13 : 26), QPointF(0, 6), 10, -6}}, kShellBoxRadius);
    // The dot has no theme connection of its own and repaints from here.
    if (m_dot)
        m_dot->update();
    update();
}

void ShellIconButton::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    const QColor glyph = m_color.isValid() ? m_color : c.accent;
    QPainter painter(this);
    // The accent is in the key apart from the glyph colour because the pressed tint uses it.
    const QString key = u"shellIconButton|"_s + QString::number(int(m_glyph)) + u'|' + QString::number(glyph.rgba(), 16)
        + u'|' + QString::number(c.accent.rgba(), 16) + u'|' + QString::number(int(c.light))
        + QString::number(int(isDown()));
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4));
        QPainterPath path;
        path.addRoundedRect(box, kShellBoxRadius, kShellBoxRadius);
        p.fillPath(path, c.light ? QColor(255, 255, 255, 209) : QColor(0x272A33));
        if (isDown())
            p.fillPath(path, style::withAlpha(c.accent, 0.10));
        p.setPen(QPen(c.light ? QColor(0xE2E4EA) : QColor(255, 255, 255, 31), 0.8));
        p.drawPath(path);
        paintIcon(p, box, m_glyph, glyph, kBoxIcon);
    });
}

} // namespace orvex
