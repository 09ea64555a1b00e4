/*
 * Draws three small widgets: a flat text button, a tinted notice box and a glowing logo. The
 * button and the box take their colour as a function and call it again at each paint; the box's
 * icon and label hold copies, which refreshColors() renews. The logo moves through follow(), which
 * joins or leaves the shared ticker as the page's activity or the reduced motion setting changes.
 * Each tick advances m_phase, and paintEvent() turns that into the glow's size and strength.
 */
#include "app/earthlink/ui/el_pieces.h"

#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/directional_icons.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/ui_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

ElTextButton::ElTextButton(
    const QString& text, std::function<QColor()> color, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_icon(icon)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    repaintOnThemeChange(this);
}

QSize ElTextButton::sizeHint() const
{
    // The font must match the one in paintEvent(), or the measured width would not fit the text.
    // The last 24 is free space, 12 a side: a text 60 wide with an icon asks for 60 + 24 + 24 =
    // 108.
    const QFontMetrics metrics(appFont(14, 600));
    const int iconWidth = m_icon ? 24 : 0;
    return {metrics.horizontalAdvance(text()) + iconWidth + 24, 40};
}

void ElTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? (m_color ? m_color() : appColors().accent) : appColors().secondaryText;
    const QFont font = appFont(14, 600);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    const int iconWidth = m_icon ? 24 : 0;
    const qreal start = (width() - textWidth - iconWidth) / 2.0;
    // Logical order: icon, then text; mirrored in right to left.
    QRectF iconRect(start, 0, iconWidth, height());
    QRectF textRect(start + iconWidth, 0, textWidth, height());
    if (layoutDirection() == Qt::RightToLeft) {
        // Reflected about the button's middle, a rectangle's old right edge gives its new left.
        // With width 120, text 60 and an icon, start is 18: the icon spans 18 to 42 and the text
        // 42 to 102; mirrored, the icon spans 78 to 102 and the text 18 to 78.
        iconRect.moveLeft(width() - iconRect.right());
        textRect.moveLeft(width() - textRect.right());
    }
    if (isDown())
        p.fillRect(rect(), style::mixColors(Qt::transparent, color, 0.08));
    if (m_icon)
        paintIconInDirection(p, iconRect, *m_icon, color, 18, layoutDirection());
    p.setFont(font);
    p.setPen(color);
    p.drawText(textRect, Qt::AlignCenter, text());
}

ElNoticeBox::ElNoticeBox(Icon icon, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_color(std::move(color))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    m_icon = new IconLabel(icon, 20, this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(appFont(13, 700));
    column->addWidget(m_text);
    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    // The leading stretch pushes the buttons to the end side. The row stays hidden until
    // addAction(), so an empty one takes no space.
    actions->addStretch();
    m_actions->hide();
    column->addWidget(m_actions);
    row->addLayout(column, 1);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refreshColors(); });
    refreshColors();
}

void ElNoticeBox::setText(const QString& text)
{
    m_text->setText(text);
}

QString ElNoticeBox::text() const
{
    return m_text->text();
}

void ElNoticeBox::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    refreshColors();
}

void ElNoticeBox::setIcon(Icon icon)
{
    m_icon->setIcon(icon);
}

void ElNoticeBox::addAction(QWidget* button)
{
    m_actions->layout()->addWidget(button);
    m_actions->show();
}

void ElNoticeBox::refreshColors()
{
    const QColor color = m_color ? m_color() : appColors().amber;
    m_icon->setColor(color);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    update();
}

void ElNoticeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color ? m_color() : appColors().amber;
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.40);
    paint::strokedBox(p, rect(), fill, border);
}

ElLogoGlow::ElLogoGlow(QWidget* parent) : ElLogoGlow(u":/assets/images/systems/earthlink.png"_s, u"Earthlink"_s, parent)
{ }

ElLogoGlow::ElLogoGlow(const QString& logo, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), m_activity(new AnimationActivity(this))
{
    m_logo = QPixmap(logo);
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { follow(); });
    // A wish for reduced motion stops the pulse at once, not at the next page change.
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { follow(); });
    repaintOnThemeChange(this);
    follow();
}

ElLogoGlow::~ElLogoGlow()
{
    // The activity is a child that the base class deletes after this class's part is gone, so its
    // signal must no longer reach follow(). The ticker's callback holds a bare this and has to
    // leave too.
    disconnect(m_activity, nullptr, this, nullptr);
    SharedTicker::instance().remove(this);
}

void ElLogoGlow::setBusy(bool busy)
{
    // Needs no restart: the tick callback asks periodMs() each time, so the speed changes at the
    // next tick and the phase does not jump.
    m_busy = busy;
}

void ElLogoGlow::follow()
{
    const bool run = !reducedMotion() && m_activity->isActive();
    // A signal may leave the result unchanged; returning here keeps the widget from joining the
    // ticker twice.
    if (run == m_ticking)
        return;
    m_ticking = run;
    if (!run) {
        SharedTicker::instance().remove(this);
        // 0.5 is the top of the wave, so a resting logo shows its full glow, not wherever the
        // pulse stopped.
        m_phase = 0.5;
        update();
        return;
    }
    SharedTicker::instance().add(this, [this] {
        const qreal period = periodMs();
        // Adds the tick's share of the period: a 38 ms tick would add 0.01 while idle. fmod
        // carries the part beyond 1 into the next pulse.
        m_phase = std::fmod(m_phase + qreal(SharedTicker::kPeriod.count()) / period, 1.0);
        update();
    });
}

void ElLogoGlow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Up and down once a run: 0 .. 1 .. 0.
    const qreal wave = 1 - qAbs(m_phase * 2 - 1);
    const QPointF centre = QRectF(rect()).center();
    // At a width of 132 the radius runs from 54.12 to 66, the widget's edge, as the wave rises
    // from 0 to 1.
    const qreal radius = width() / 2.0 * (0.82 + 0.18 * wave);
    QColor glow = appColors().accent;
    glow.setAlphaF(0.18 + 0.22 * wave);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, glow);
    glow.setAlphaF(0);
    gradient.setColorAt(1, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
    const qreal side = width() * 0.56;
    const QRectF logoRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
    QPainterPath clip;
    clip.addRoundedRect(logoRect, side * 0.24, side * 0.24);
    // Set only after the glow is drawn, which the clip would otherwise cut down to the logo's
    // rounded square.
    p.setClipPath(clip);
    if (!m_logo.isNull())
        p.drawPixmap(logoRect, m_logo, QRectF(m_logo.rect()));
}

} // namespace orvex
