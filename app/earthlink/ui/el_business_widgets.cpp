/*
 * Holds the small painted widgets and the signal colours that the EarthLink pages are put together
 * from. Widgets with their own tint take a function instead of a colour and call it while
 * painting, so the repaint set up in each constructor is enough to follow a theme change. The chip
 * and the card share one press rule: they act when the left button is released inside them.
 */
#include "app/earthlink/ui/el_business_widgets.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// The shade is chosen at the time of the call, so a stored QColor would go stale when the theme
// changes. Pass the function itself, as in &elGoodGreen, wherever a widget accepts one. The same
// holds for the green and the red.
QColor elWarningAmber()
{
    return QColor(appColors().light ? u"#F59E0B"_s : u"#FBBF24"_s);
}

QColor elGoodGreen()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

QColor elBadRed()
{
    return QColor(appColors().light ? u"#EF4444"_s : u"#F87171"_s);
}

// The colour function must not be empty, since paintEvent() calls it without a check.
ElTintChip::ElTintChip(const QString& text, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    repaintOnThemeChange(this);
}

// Must measure with the same font that paintEvent() draws with, or the text no longer fits. It
// leaves 10 on each side of the text: a width of 43.7 gives 63 after the fraction is cut.
QSize ElTintChip::sizeHint() const
{
    const QFontMetricsF fm(appFont(11.5, 700));
    return QSize(int(fm.horizontalAdvance(m_text) + 20), 24);
}

void ElTintChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(c, 0.35), 0.8));
    p.setBrush(style::withAlpha(c, 0.12));
    // Half the height as radius gives round ends: at a height of 24 the inset leaves 23, so the
    // radius is 11.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(c);
    p.setFont(appFont(11.5, 700));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

void ElTintChip::setTapAction(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Releasing outside the chip does nothing, so a press can be called off by dragging away. Other
// releases go to QWidget, which ignores them and so lets the parent handle them.
void ElTintChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QLabel* elSectionHeading(const QString& text, QWidget* parent)
{
    QLabel* heading = plainTextLabel(text, 13, 800, appColors().text, parent);
    heading->setContentsMargins(0, 18, 0, 8);
    alignToLanguageStart(heading);
    return heading;
}

ElPressableCard::ElPressableCard(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_onTap(std::move(onTap))
{
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(6);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

// An empty function switches the press off again and takes the hand cursor away with it.
void ElPressableCard::setTapAction(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ElPressableCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // m_border is optional, unlike the colour functions of the chip and the avatar; without it the
    // theme's border colour is used.
    p.setPen(QPen(m_border ? m_border() : c.border, 0.8));
    p.setBrush(c.card);
    p.drawRoundedRect(r, 16, 16);
}

void ElPressableCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

ElLettersAvatar::ElLettersAvatar(const QString& name, std::function<QColor()> color, qreal size, QWidget* parent)
    : QWidget(parent), m_letters(lettersOf(name)), m_color(std::move(color))
{
    setFixedSize(int(size), int(size));
    repaintOnThemeChange(this);
}

// Cuts by grapheme and not by QChar, so a letter with a combining mark or an emoji is not split. "
// Ali" gives "Al", a single letter gives just itself, and a blank name gives the Arabic question
// mark.
QString ElLettersAvatar::lettersOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"؟"_s;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int cut = 0;
    // For "A" the first step sets cut to 1 and the second returns -1, which ends the loop with cut
    // still 1.
    for (int i = 0; i < 2 && graphemes.toNextBoundary() != -1; ++i)
        cut = int(graphemes.position());
    return trimmed.left(cut > 0 ? cut : trimmed.size());
}

void ElLettersAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c, 0.18));
    p.drawEllipse(QRectF(rect()));
    p.setPen(c);
    p.setFont(appFont(width() * 0.36, 900));
    p.drawText(rect(), Qt::AlignCenter, m_letters);
}

ElPickField::ElPickField(const QString& label, Icon icon, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// The size hint is constant, so a new value needs a repaint but no new layout.
void ElPickField::setValue(const QString& value)
{
    m_value = value;
    update();
}

QSize ElPickField::sizeHint() const
{
    return {240, 58};
}

// Painter coordinates do not follow the layout direction, so each box is mirrored by hand. At a
// width of 240, left to right, the icon takes 12 to 44, the text 48 to 196 and the chevron 204 to
// 232; right to left, the chevron takes 8 to 36, the text 40 to 188 and the icon 196 to 228.
void ElPickField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.inputFill);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? width() - 44 : 12, 0, 32, height());
    paintIcon(p, iconBox, m_icon, c.secondaryText, 20);
    const QRectF chevron(rtl ? 8 : width() - 36, 0, 28, height());
    paintIcon(p, chevron, Icon::keyboardArrowDown, c.secondaryText, 22);
    const QRectF text(rtl ? 40 : 48, 8, width() - 92, height() - 16);
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // Without a value the label acts as a placeholder, larger and centred in height; with one it
    // shrinks to the top edge and the value sits at the bottom.
    if (m_value.isEmpty()) {
        p.setPen(c.secondaryText);
        p.setFont(appFont(13.5, 500));
        p.drawText(text, side | Qt::AlignVCenter, m_label);
        return;
    }
    p.setPen(c.secondaryText);
    p.setFont(appFont(11, 500));
    p.drawText(text, side | Qt::AlignTop, m_label);
    p.setPen(c.text);
    p.setFont(appFont(14, 700));
    // Elided with the painter's current font, so setFont() has to come before this line for the
    // width to be right.
    p.drawText(text, side | Qt::AlignBottom, QFontMetricsF(p.font()).elidedText(m_value, Qt::ElideRight, text.width()));
}

} // namespace orvex
