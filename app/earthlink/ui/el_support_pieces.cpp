/*
 * Draws and lays out three small widgets from the app's theme colours: a pill button, a centred
 * icon over a text, and a tappable card. The button and the card take their accent as a function
 * and call it again on each paint, so a repaint is enough to pick up another colour. The card
 * splits its work: child widgets in a layout show the icon, texts and chevron, while its own
 * paintEvent draws what lies behind them, including the tint under the icon.
 */
#include "app/earthlink/ui/el_support_pieces.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/elided_label.h"
#include "app/kit/ink_ripple.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ElOutlineButton::ElOutlineButton(
    const QString& text, std::function<QColor()> color, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_icon(icon)
{
    setText(text);
    setFont(appFont(13, 800));
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

// The 36 px are the room for both rounded ends, and the 24 px are an 18 px icon plus a 6 px gap. A
// 60 px text with an icon asks for 60 + 36 + 24 = 120 by 40. paintEvent() counts the icon with the
// same 24, so change both together.
QSize ElOutlineButton::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return {textWidth + 36 + (m_icon ? 24 : 0), 40};
}

void ElOutlineButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? m_color() : appColors().secondaryText;
    // The half-pixel inset puts the 1 px border on pixel centres, so it stays sharp and inside the
    // widget. At 40 px high the box is 39 and the radius 19.5, which makes the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    if (isDown())
        p.setBrush(style::withAlpha(color, 0.10));
    p.setPen(QPen(style::withAlpha(color, 0.55), 1));
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font());
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const qreal contentWidth = textWidth + (m_icon ? 24 : 0);
    // Icon and text are centred as one group. At 120 px wide with a 60 px text and an icon, x is
    // 18: left to right the icon starts at 18 and the text at 42; right to left the text starts at
    // 18 and the icon at 84.
    qreal x = (width() - contentWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_icon) {
        const QRectF iconRect(rtl ? x + textWidth + 6 : x, (height() - 18) / 2.0, 18, 18);
        paintIcon(p, iconRect, *m_icon, color, 18);
        if (!rtl)
            x += 24;
    }
    p.setPen(color);
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignCenter, text());
}

ElEmptyState::ElEmptyState(Icon icon, const QString& text, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 48, 16, 48);
    column->setSpacing(10);
    auto* mark = new IconLabel(icon, 46, this);
    mark->setColor(c.secondaryText);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    m_text = wrappedTextLabel(text, 14, 600, c.secondaryText, this);
    m_text->setObjectName(u"emptyText"_s);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
}

QString ElEmptyState::text() const
{
    return m_text->text();
}

ElCardRow::ElCardRow(
    Icon icon, std::function<QColor()> color, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_subtitleText(subtitle), m_ink(new InkRipple(this))
{
    const AppColors& c = appColors();
    setCursor(Qt::PointingHandCursor);
    // The title goes into a child label and not into the button's own text, so a screen reader
    // gets its name from here.
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* square = new QWidget(this);
    square->setFixedSize(38, 38);
    auto* squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new IconLabel(icon, 20, square);
    mark->setColor(m_color());
    squareLayout->addWidget(mark, 0, Qt::AlignCenter);
    // paintEvent() finds the square by this name to draw the tint behind it; with another name the
    // tint disappears.
    square->setObjectName(u"rowIcon"_s);
    row->addWidget(square, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* titleLabel = wrappedTextLabel(title, 14, 800, c.text, this);
    titleLabel->setObjectName(u"rowTitle"_s);
    titleLabel->setForegroundRole(QPalette::WindowText);
    alignToLanguageStart(titleLabel);
    texts->addWidget(titleLabel);
    // A subtitle of only spaces gets no label, so the title stands alone without a gap below it;
    // subtitle() still returns the string as it was given.
    if (!subtitle.trimmed().isEmpty()) {
        auto* sub = new ElidedLabel(subtitle, 4, this);
        sub->setObjectName(u"rowSubtitle"_s);
        sub->setFont(appFont(12, 500));
        sub->setColor(c.secondaryText);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    m_chevron = new IconLabel(Icon::chevronRight, 20, this);
    m_chevron->setColor(c.secondaryText);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    repaintOnThemeChange(this);
}

void ElCardRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The layout mirrors its children by itself, but a glyph does not turn, so the chevron is
    // swapped to keep pointing forward.
    if (event->type() == QEvent::LayoutDirectionChange)
        m_chevron->setIcon(layoutDirection() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight);
}

void ElCardRow::mousePressEvent(QMouseEvent* event)
{
    m_ink->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

// The order makes the layers: card fill, border, ripple, then the icon's square. Qt paints child
// widgets after their parent, so the icon and texts land on top of all of these.
void ElCardRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(shape, c.card);
    p.setPen(QPen(c.border, 0.8));
    p.drawPath(shape);
    m_ink->paint(p, shape, style::withAlpha(m_color(), 0.12));
    // The tinted square behind the icon.
    if (QWidget* square = findChild<QWidget*>(u"rowIcon"_s)) {
        // The square is a direct child of the row, so its geometry is already in the row's
        // painting coordinates.
        const QRectF r = QRectF(square->geometry());
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color(), 0.14));
        p.drawRoundedRect(r, 12, 12);
    }
}

} // namespace orvex
