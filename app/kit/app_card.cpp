/*
 * Paints a rounded, bordered card behind the widgets in its layout and keeps a ShadowCaster
 * supplied with the glow around it. Setters store a value, then repaint for the fill or border, or
 * go through refreshShadows for anything that alters the glow. Unset fill and border colours are
 * read from the palette at paint time, whereas shadows are computed ahead and handed over, so a
 * palette change has to refresh both.
 */
#include "app/kit/app_card.h"

#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kBorderWidth = 0.6;
}

AppCard::AppCard(QWidget* child, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    // setPlain(false) is what makes the palette connection; the member's default alone would not.
    // The caster comes first because refreshShadows skips a null one.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    setAttribute(Qt::WA_TranslucentBackground);
    m_caster = new ShadowCaster(this);
    setChild(child);
    setPlain(false);
    refreshShadows();
}

AppCard::~AppCard()
{
    delete m_caster;
}

void AppCard::setChild(QWidget* child)
{
    if (m_child == child)
        return;
    // The old child is destroyed at once, so pointers to it must not be used afterwards. Passing
    // null just empties the card.
    delete m_child;
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void AppCard::setRadius(qreal radius)
{
    m_radius = radius;
    refreshShadows();
    update();
}

// A reading that leaves the look as it was repaints nothing: a poll sets every built card again.
void AppCard::setBackground(std::optional<QColor> color)
{
    if (color == m_background)
        return;
    m_background = color;
    update();
}

void AppCard::setBorderColor(std::optional<QColor> color)
{
    if (color == m_border)
        return;
    m_border = color;
    update();
}

void AppCard::setGlowColor(std::optional<QColor> color)
{
    if (color == m_glowColor)
        return;
    m_glowColor = color;
    refreshShadows();
}

void AppCard::setGlow(qreal glow)
{
    m_glow = glow;
    refreshShadows();
}

void AppCard::setPadding(const QMargins& padding)
{
    m_layout->setContentsMargins(padding);
}

void AppCard::setPlain(bool plain)
{
    m_plain = plain;
    // Dropping the previous connection first keeps repeated setPlain(false) calls from stacking
    // handlers.
    QObject::disconnect(m_themeConnection);
    // Only a glowing card follows the palette by itself; a plain one keeps what it was built with
    // until its screen repaints it, which keeps long lists of plain cards cheap.
    if (!plain)
        m_themeConnection = connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
            refreshShadows();
            update();
        });
    refreshShadows();
}

QColor AppCard::fillColor() const
{
    return m_background.value_or(appColors().light ? QColor(0xFFFFFF) : QColor(0x1E2129));
}

QColor AppCard::strokeColor() const
{
    return m_border.value_or(appColors().light ? QColor(0xE2E4EA) : QColor(255, 255, 255, 0x1F));
}

QList<BoxShadow> AppCard::glowShadows(qreal glow, std::optional<QColor> glowColor, bool light, bool offline)
{
    // The negated test also turns away NaN.
    if (!(glow > 0))
        return {};
    QColor color = glowColor.value_or(QColor());
    // An invalid colour counts as unset and gets the palette's default.
    if (!color.isValid()) {
        if (light)
            color = offline ? QColor::fromRgba(0x1FDC2626) : QColor::fromRgba(0x1F6D28D9);
        else
            color = offline ? QColor::fromRgba(0x3DFF6B6B) : QColor::fromRgba(0x3D3D9EFF);
    }
    // With the default glow of 6 the offset is (0, 3) and the third value 9.6; the dark shadow
    // added on light palettes gets 12 and an alpha of 15.
    QList<BoxShadow> out{{color, QPointF(0, glow / 2), 1.6 * glow, -1}};
    if (light)
        out.append({QColor(0x0F, 0x17, 0x2A, qRound(0.06 * 255)), QPointF(0, glow / 2), 2 * glow, 0});
    return out;
}

QList<BoxShadow> AppCard::shadows() const
{
    if (m_plain)
        return {};
    return glowShadows(m_glow, m_glowColor, appColors().light, appColors().offline);
}

void AppCard::refreshShadows()
{
    if (m_caster)
        m_caster->setShadows(shadows(), m_radius);
}

void AppCard::paintEvent(QPaintEvent*)
{
    // A card's ground is drawn once a look: a large antialiased fill costs more than the copy.
    QPainter painter(this);
    const QColor stroke = strokeColor();
    const QColor fill = fillColor();
    // The key holds what the lambda draws with besides size and pixel ratio, for example
    // "card|18|ffe2e4ea|ffffffff"; a new drawing input must join it.
    const QString key = u"card|"_s + QString::number(m_radius) + u'|' + QString::number(stroke.rgba(), 16) + u'|'
        + QString::number(fill.rgba(), 16);
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // The pen straddles its path, so insetting by half its width, 0.3, keeps the whole border
        // inside the widget.
        const QRectF box
            = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
        p.setPen(QPen(stroke, kBorderWidth));
        p.setBrush(fill);
        p.drawRoundedRect(box, m_radius, m_radius);
    });
}

} // namespace orvex
