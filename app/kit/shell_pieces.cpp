#include "app/kit/shell_pieces.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/cached_paint.h"
#include "app/kit/covered_paint.h"
#include "app/kit/easing.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/ui_style.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

bool tapped(const QWidget* w, QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

} // namespace

ShellViewTile::ShellViewTile(QString label, Icon icon, QColor color, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_icon(icon), m_color(std::move(color)), m_onTap(std::move(onTap))
{
    setFixedHeight(54);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

void ShellViewTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF square(rtl ? width() - 30 : 0, (height() - 30) / 2.0, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_color, 0.16));
    p.drawRoundedRect(square, 9, 9);
    paintIcon(p, square, m_icon, m_color, 16);
    p.setPen(appColors().text);
    p.setFont(appFont(12, 700));
    const QRectF text = rtl ? QRectF(0, 0, width() - 38, height()) : QRectF(38, 0, width() - 38, height());
    // Two lines at most, the second elided.
    const QFontMetricsF fm(p.font());
    QString shown = m_label;
    if (fm.horizontalAdvance(shown) > text.width() * 2)
        shown = fm.elidedText(shown, Qt::ElideRight, text.width() * 2 - 4);
    // Labels may mix Arabic and Latin: laid out in the tile's direction, aligned to its start.
    p.setLayoutDirection(layoutDirection());
    p.drawText(
        text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap, shown);
}

void ShellViewTile::mouseReleaseEvent(QMouseEvent* e)
{
    if (tapped(this, e) && m_onTap)
        m_onTap();
}

ShellBottomNav::ShellBottomNav(std::function<void(const QString&)> onTabChange, QWidget* parent)
    : QWidget(parent), m_onTabChange(std::move(onTabChange))
{
    setObjectName(u"shell.nav"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    repaintOnThemeChange(this);
}

QSize ShellBottomNav::sizeHint() const
{
    return {430, 70 + m_inset + 16};
}

void ShellBottomNav::setBottomInset(int inset)
{
    m_inset = inset;
    setFixedHeight(sizeHint().height());
    layoutItems();
    update();
}

QStringList ShellBottomNav::tabs() const
{
    return m_order;
}

void ShellBottomNav::setEntries(const QList<ShellNavEntry>& entries, const QString& fallback)
{
    m_fallback = fallback;
    QStringList order;
    for (const ShellNavEntry& entry : entries) {
        order << entry.route;
        BottomTabItem* item = m_items.value(entry.route);
        if (!item) {
            // The icon font has no outlined set, so a tab shows one glyph in both states and its
            // colour tells them apart.
            item = new BottomTabItem(entry.icon, entry.icon, {}, true, this);
            // For scripted walks: the route's last part ("shell.tab.debts").
            item->setObjectName(u"shell.tab."_s + entry.route.section(u'/', -1));
            connect(item, &QAbstractButton::clicked, this, [this, route = entry.route] {
                if (m_onTabChange)
                    m_onTabChange(route);
            });
            m_items.insert(entry.route, item);
        }
        item->setLabel(entry.label);
        item->setCount(entry.badge);
        item->show();
    }
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!order.contains(it.key()))
            it.value()->hide();
    }
    m_order = order;
    showSelection();
    layoutItems();
}

void ShellBottomNav::setTab(const QString& route)
{
    if (route == m_tab)
        return;
    m_tab = route;
    showSelection();
}

void ShellBottomNav::showSelection()
{
    const QString shown = m_order.contains(m_tab) ? m_tab : m_fallback;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setSelected(it.key() == shown);
}

QString ShellBottomNav::badgeText(int count)
{
    return count > 0 ? navBadgeText(count) : QString();
}

QRectF ShellBottomNav::barRect() const
{
    const qreal w = qMin<qreal>(390, width() - 40);
    return QRectF((width() - w) / 2, height() - m_inset - 10 - 70, w, 70);
}

QRectF ShellBottomNav::itemRect(const QString& route) const
{
    const QStringList& list = m_order;
    if (!list.contains(route))
        return {};
    // Spaced evenly: the same gap before, between and after the items, from the leading edge (the
    // right one in a right-to-left page).
    const QRectF bar = barRect().adjusted(6, 0, -6, 0);
    qreal used = 0;
    for (const QString& t : list)
        used += item(t)->sizeHint().width();
    const qreal gap = qMax<qreal>(0, (bar.width() - used) / (list.size() + 1));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal start = gap;
    for (const QString& t : list) {
        const qreal w = item(t)->sizeHint().width();
        if (t == route) {
            const qreal x = rtl ? bar.right() - start - w : bar.left() + start;
            return QRectF(x, bar.center().y() - BottomTabItem::kHeight / 2.0, w, BottomTabItem::kHeight);
        }
        start += w + gap;
    }
    return {};
}

void ShellBottomNav::layoutItems()
{
    for (const QString& route : std::as_const(m_order))
        item(route)->setGeometry(itemRect(route).toRect());
}

bool ShellBottomNav::event(QEvent* e)
{
    // An item's width changes while its label opens or closes.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::LayoutDirectionChange)
        layoutItems();
    return QWidget::event(e);
}

void ShellBottomNav::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

void ShellBottomNav::paintFrame(QPainter& painter) const
{
    const AppColors& c = appColors();
    // Every redraw of the window passes under the bar: its frame comes from a picture.
    const QRectF bar = barRect();
    const QString key = u"shellBottomNav|"_s + QString::number(bar.x()) + u',' + QString::number(bar.y()) + u','
        + QString::number(bar.width()) + u'|' + QString::number(int(c.light)) + u'|'
        + QString::number(c.border.rgba(), 16);
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // Floating frame: a soft shadow under a vertical gradient that follows the palette.
        paintBoxShadows(p, bar, 26, {BoxShadow{QColor(0, 0, 0, c.light ? 22 : 90), QPointF(0, 6), 14, -4}});
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, c.light ? QColor(255, 255, 255) : QColor(0x22, 0x26, 0x31));
        g.setColorAt(1, c.light ? QColor(0xF4, 0xF2, 0xFB) : QColor(0x17, 0x1A, 0x22));
        p.setBrush(g);
        p.setPen(QPen(c.border, 1));
        p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
    });
}

namespace {

// A child of the bar as Qt paints it: where it stands and the part of it its ancestors leave in
// view, in the bar's coordinates.
struct NavPiece
{
    QWidget* widget = nullptr;
    QPoint at;
    QRect visible;
};

// The shown children under `parent`, bottom to top in Qt's order of painting (each widget, then
// its children); false when one is painted in a way the bar's picture cannot stand for.
bool collectNavPieces(const QWidget* parent, QPoint offset, const QRect& clip, QList<NavPiece>& out)
{
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        if (!w->updatesEnabled() || w->graphicsEffect() || !w->mask().isEmpty())
            return false;
        const QRect r = w->geometry().translated(offset);
        out.append(NavPiece{w, r.topLeft(), r & clip});
        if (!collectNavPieces(w, r.topLeft(), r & clip, out))
            return false;
    }
    return true;
}

} // namespace

std::optional<ShellBottomNav::Look> ShellBottomNav::onePictureLook() const
{
    // Whole device pixels only: a child at a fractional place is put down where Qt rounds it.
    const qreal dpr = devicePixelRatioF();
    if (dpr != std::round(dpr) || size().isEmpty())
        return std::nullopt;
    QList<NavPiece> pieces;
    if (!collectNavPieces(this, QPoint(), rect(), pieces))
        return std::nullopt;
    const AppColors& c = appColors();
    Look look{size(), qRound(dpr), barRect(), c.light, c.border.rgba(), {}};
    look.pieces.reserve(pieces.size());
    for (const NavPiece& piece : std::as_const(pieces)) {
        const QRect geometry(piece.at, piece.widget->size());
        if (const auto* item = qobject_cast<const BottomTabItem*>(piece.widget)) {
            std::optional<BottomTabItem::Look> l = item->settledLook();
            if (!l)
                return std::nullopt;
            look.pieces.append({geometry, std::move(*l)});
        } else if (const auto* caster = qobject_cast<const ShadowCaster*>(piece.widget)) {
            look.pieces.append({geometry, caster->look()});
        } else if (const auto* badge = qobject_cast<const NavCountBadge*>(piece.widget)) {
            look.pieces.append({geometry, badge->look()});
        } else {
            return std::nullopt;
        }
    }
    return look;
}

bool ShellBottomNav::drawsFromOnePicture() const
{
    return m_onePicture && m_onePicture->look == onePictureLook();
}

void ShellBottomNav::makeOnePicture()
{
    std::optional<Look> look = onePictureLook();
    if (!look || (m_onePicture && m_onePicture->look == *look))
        return;
    const qreal dpr = devicePixelRatioF();
    const int scale = qRound(dpr);
    QImage picture(size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        paintFrame(p);
    }
    QList<NavPiece> pieces;
    collectNavPieces(this, QPoint(), rect(), pieces);
    // A child's pixel folds into the picture where the picture is clear or solid there: put down
    // over anything, it comes out as it did one widget after another. Where it meets a see-through
    // pixel, it and every later child's pixel there wait in `over`, put down after the picture in
    // their order, so that no pixel blends in another order than before.
    QImage mixed(picture.size(), QImage::Format_Grayscale8);
    mixed.fill(0);
    OnePicture made{std::move(*look), {}, {}};
    for (const NavPiece& piece : std::as_const(pieces)) {
        QImage layer(piece.widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        piece.widget->render(&layer, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage over(layer.size(), QImage::Format_ARGB32_Premultiplied);
        over.fill(Qt::transparent);
        QRect overBounds;
        const QRect visible((piece.visible.topLeft() - piece.at) * scale, piece.visible.size() * scale);
        const QPoint origin = piece.at * scale;
        for (int y = 0; y < layer.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
            auto* overLine = reinterpret_cast<QRgb*>(over.scanLine(y));
            for (int x = 0; x < layer.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                if (!visible.contains(x, y)) {
                    line[x] = 0;
                    continue;
                }
                const int px = origin.x() + x;
                const int py = origin.y() + y;
                uchar& mix = mixed.scanLine(py)[px];
                const int below = qAlpha(reinterpret_cast<const QRgb*>(picture.constScanLine(py))[px]);
                if (mix != 0 || (below != 0 && below != 255)) {
                    mix = 1;
                    overLine[x] = line[x];
                    line[x] = 0;
                    overBounds |= QRect(x, y, 1, 1);
                }
            }
        }
        {
            QPainter p(&picture);
            p.drawImage(QPointF(piece.at), layer);
        }
        if (!overBounds.isEmpty()) {
            QImage part = over.copy(overBounds);
            part.setDevicePixelRatio(dpr);
            made.over.append(OnePicture::Layer{QPointF(piece.at) + QPointF(overBounds.topLeft()) / dpr, part});
        }
    }
    made.picture = QPixmap::fromImage(std::move(picture));
    m_onePicture = std::move(made);
}

void ShellBottomNav::paintEvent(QPaintEvent* event)
{
    dropPaintCovers(this);
    QPainter painter(this);
    // At rest the bar and its items go down as one picture: the rows moving under it repaint it
    // with one copy, and the items, covered, draw nothing. A change of any of them changes the look
    // and they draw themselves until the picture is made anew.
    const std::optional<Look> look = onePictureLook();
    if (look && m_onePicture && m_onePicture->look == *look) {
        painter.drawPixmap(QPointF(0, 0), m_onePicture->picture);
        for (const OnePicture::Layer& layer : std::as_const(m_onePicture->over))
            painter.drawImage(layer.at, layer.image);
        QList<NavPiece> pieces;
        collectNavPieces(this, QPoint(), rect(), pieces);
        const QPaintDevice* device = redirected(nullptr);
        for (const NavPiece& piece : std::as_const(pieces))
            if (event->region().intersects(piece.visible))
                markPaintCovered(piece.widget, this, device);
        return;
    }
    paintFrame(painter);
    if (look && !m_onePictureDue) {
        // Making the picture takes one to four milliseconds: not in the turn after a change (a tab
        // opened, a payment's new count), whose own work it would lengthen, but once the bar has
        // been at rest a moment.
        m_onePictureDue = true;
        runAfter(this, std::chrono::milliseconds(250), [this] {
            m_onePictureDue = false;
            makeOnePicture();
        });
    }
}

void ShellBottomNav::mouseReleaseEvent(QMouseEvent* e)
{
    // Taps that land on the bar rather than on an item (events sent to the bar itself).
    if (e->button() != Qt::LeftButton)
        return;
    for (const QString& route : std::as_const(m_order)) {
        if (itemRect(route).contains(e->position())) {
            item(route)->click();
            return;
        }
    }
}

ProfileSectionLabel::ProfileSectionLabel(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize ProfileSectionLabel::sizeHint() const
{
    return {qCeil(QFontMetricsF(appFont(12.5, 800)).horizontalAdvance(m_text)) + 4, 18 + 20 + 8};
}

void ProfileSectionLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(appColors().light ? QColor(0x52, 0x52, 0x5B) : QColor(0xA1, 0xA1, 0xAA));
    p.setFont(appFont(12.5, 800));
    const Qt::Alignment align = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    p.setLayoutDirection(layoutDirection());
    p.drawText(QRectF(0, 18, width(), height() - 26), align | Qt::AlignAbsolute | Qt::AlignVCenter, m_text);
}

PanelLanguagePicker::PanelLanguagePicker(std::function<void(const QString&)> onChoose, QWidget* parent)
    : QWidget(parent),
      m_onChoose(std::move(onChoose)),
      m_selection(this, selectedFor(languageCodeOf()) == u"ar" ? 0 : 1)
{
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this](const QString& code) {
        m_selection.animateTo(selectedFor(code) == u"ar" ? 0 : 1, 200ms, easingCurve(Curve::easeOutCubic));
    });
}

QString PanelLanguagePicker::selectedFor(const QString& languageCode)
{
    return languageCode == u"ar" ? u"ar"_s : u"en"_s;
}

QRectF PanelLanguagePicker::choiceRect(const QString& code) const
{
    const qreal w = (width() - 10) / 2.0;
    // Arabic first on the reading side.
    const bool arabicFirst = layoutDirection() == Qt::RightToLeft;
    const bool left = (code == u"ar") != arabicFirst;
    return QRectF(left ? 0 : w + 10, 0, w, height()).adjusted(0.6, 0.6, -0.6, -0.6);
}

void PanelLanguagePicker::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_selection.value();
    for (const QString& code : {u"ar"_s, u"en"_s}) {
        const qreal s = code == u"ar" ? 1 - t : t; // how selected this choice is
        const QRectF box = choiceRect(code);
        p.setBrush(style::withAlpha(c.accent, 0.18 * s));
        p.setPen(QPen(s > 0.5 ? c.accent : c.border, s > 0.5 ? 1.2 : 0.8));
        p.drawRoundedRect(box, 14, 14);
        const QString label = code == u"ar" ? u"العربية"_s : u"English"_s;
        p.setFont(appFont(13.5, 800));
        const qreal textWidth = QFontMetricsF(p.font()).horizontalAdvance(label);
        const qreal iconWidth = s > 0.01 ? 22 : 0;
        const qreal start = box.left() + (box.width() - textWidth - iconWidth) / 2;
        if (iconWidth > 0) {
            p.setOpacity(s);
            paintIcon(p, QRectF(start, box.top(), 16, box.height()), Icon::checkCircle, alertColor(), 16);
            p.setOpacity(1);
        }
        p.setPen(s > 0.5 ? alertColor() : c.text);
        p.drawText(
            QRectF(start + iconWidth, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
}

void PanelLanguagePicker::mouseReleaseEvent(QMouseEvent* e)
{
    for (const QString& code : {u"ar"_s, u"en"_s}) {
        if (choiceRect(code).contains(e->position()) && m_onChoose) {
            m_onChoose(code); // the selected one is stored again too
            return;
        }
    }
}

} // namespace orvex

#include "app/kit/shell_nav_controls.h"

#include <QHBoxLayout>
#include <algorithm>

namespace orvex {

ShellAppBar::ShellAppBar(
    bool lightTheme, Actions actions, const QList<ShellBarAction>& trailingActions, QWidget* title, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kEdge, 0, kEdge, 0);
    row->setSpacing(0);

    auto* leading = new QWidget(this);
    m_leading = leading;
    leading->setFixedWidth(kSideWidth);
    auto* lead = new QHBoxLayout(leading);
    lead->setContentsMargins(0, 0, 0, 0);
    lead->setSpacing(kGap);
    auto* menu = new ShellIconButton(Icon::menu, translate("menu"), leading);
    menu->setObjectName(u"shell.menu"_s);
    menu->setIconColor(appColors().accent);
    menu->setShowDot(actions.menuDot);
    connect(menu, &QAbstractButton::clicked, this, [open = actions.openMenu] {
        if (open)
            open();
    });
    auto* theme = new ThemeModeButton(lightTheme, ThemeModeButton::Variant::ownShell, leading);
    theme->setObjectName(u"shell.theme"_s);
    connect(theme, &QAbstractButton::clicked, this, [toggle = actions.toggleTheme] {
        if (toggle)
            toggle();
    });
    lead->addWidget(menu);
    lead->addWidget(theme);
    lead->addStretch();
    row->addWidget(leading);

    m_title = title;
    if (title) {
        title->setParent(this);
        m_titleFont = title->font();
        row->addWidget(title, 1,
            title->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? Qt::Alignment(Qt::AlignVCenter)
                                                                           : Qt::Alignment(Qt::AlignCenter));
    } else {
        row->addStretch(1);
    }

    auto* trailing = new QWidget(this);
    m_trailing = trailing;
    auto* trail = new QHBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->setSpacing(kGap);
    trail->addStretch();
    for (const ShellBarAction& action : trailingActions) {
        if (action.build) {
            if (QWidget* own = action.build(trailing)) {
                if (!action.objectName.isEmpty())
                    own->setObjectName(action.objectName);
                if (own->metaObject()->indexOfProperty("compact") >= 0)
                    m_compactable.append(own);
                trail->addWidget(own);
            }
            continue;
        }
        auto* button = new ShellIconButton(action.icon, action.tooltip, trailing);
        button->setObjectName(action.objectName);
        button->setIconColor(action.color);
        connect(button, &QAbstractButton::clicked, this, [run = action.run] {
            if (run)
                run();
        });
        trail->addWidget(button);
    }
    // As wide as the leading area, which keeps the title centred, or as the tab's controls need.
    m_fullTrailing = trailingWidth();
    trailing->setFixedWidth(m_fullTrailing);
    row->addWidget(trailing);
}

int ShellAppBar::trailingWidth() const
{
    m_trailing->layout()->invalidate();
    return std::max(kSideWidth, m_trailing->layout()->sizeHint().width());
}

void ShellAppBar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (QWidget* control : std::as_const(m_compactable))
        control->setProperty("compact", compact);
    m_trailing->setFixedWidth(compact ? trailingWidth() : m_fullTrailing);
}

void ShellAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_title)
        return;
    // Decided on the roomy form's widths alone, so that the choice does not flip back and forth.
    if (m_title->font() != m_titleFont)
        m_title->setFont(m_titleFont);
    setTightness(0);
    const int need = m_title->sizeHint().width();
    if (!m_compactable.isEmpty())
        setCompact(width() - 2 * kEdge - kSideWidth - m_fullTrailing < need);
    const int trailing = m_trailing->maximumWidth();
    const int buttons = m_leading->layout()->sizeHint().width();
    const int trailingGaps = std::max(0, m_trailing->layout()->count() - 2); // after the stretch
    // What the title can have beside the leading buttons alone. A crowded bar narrows the gaps
    // between its controls and at its edges, a pixel a step, as far as the title lacks room.
    const auto freeAt = [&](int steps) {
        return width() - 2 * (kEdge - steps) - std::max(int(kSideWidth), trailing - steps * trailingGaps)
            - (buttons - steps);
    };
    int steps = 0;
    while (steps < kMaxTightness && freeAt(steps) < need)
        ++steps;
    setTightness(steps);
    const int free = freeAt(steps);
    // The leading area's width beyond its buttons only keeps the title centred: a crowded bar gives
    // the title as much of it as the title lacks.
    m_leading->setFixedWidth(
        std::clamp(free + buttons - steps - need, std::min(buttons - steps, int(kSideWidth)), int(kSideWidth)));
    // Last, the title's type steps down as far as it must, to no less than 13 in 16.
    QFont font = m_titleFont;
    const bool pixels = font.pixelSize() > 0;
    const qreal base = pixels ? font.pixelSize() : font.pointSizeF();
    for (qreal size = base - 1; m_title->sizeHint().width() > free && size >= base * 13 / 16 - 0.01; size -= 1) {
        if (pixels)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size);
        m_title->setFont(font);
    }
}

void ShellAppBar::setTightness(int steps)
{
    if (steps == m_tightness)
        return;
    m_tightness = steps;
    layout()->setContentsMargins(kEdge - steps, 0, kEdge - steps, 0);
    m_leading->layout()->setSpacing(kGap - steps);
    m_trailing->layout()->setSpacing(kGap - steps);
    m_trailing->setFixedWidth(trailingWidth());
}

} // namespace orvex
