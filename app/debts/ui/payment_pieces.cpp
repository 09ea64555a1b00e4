/*
 * Paints the tinted panel, chip and text button of the payment dialog and makes its labels.
 * Colours come in as functions: the panel and chip call theirs in paintEvent(), so a theme change
 * needs just a repaint, while a label keeps its colour in its palette and has to be recoloured
 * when themeChanged arrives.
 */
#include "app/debts/ui/payment_pieces.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>
#include <QPainterPath>

namespace orvex {

TintedPanel::TintedPanel(
    std::function<QColor()> color, qreal radius, qreal fillOpacity, qreal borderOpacity, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_radius(radius), m_fill(fillOpacity), m_border(borderOpacity)
{
    repaintOnThemeChange(this);
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    // The half-pixel inset keeps the outline inside the widget: a 0.8 wide pen reaches 0.4 to
    // either side of the path, so 0.1 is left over.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    p.fillPath(path, style::withAlpha(c, m_fill));
    if (m_border > 0) {
        p.setPen(QPen(style::withAlpha(c, m_border), 0.8));
        p.drawPath(path);
    }
}

PillChip::PillChip(const QString& text, std::function<QColor()> color, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_icon(icon)
{
    setText(text);
    setFont(appFont(12, 700));
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

// The widths mirror paintEvent(): 12 of padding at each end, and 16 for the icon plus a gap of 4.
// Text 60 wide asks for 84, or 104 with an icon. Change both places together.
QSize PillChip::sizeHint() const
{
    const int iconWidth = m_icon ? 20 : 0;
    return {fontMetrics().horizontalAdvance(text()) + 24 + iconWidth, 32};
}

void PillChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, style::withAlpha(c, isDown() ? 0.26 : underMouse() ? 0.2 : 0.14));
    p.setPen(QPen(style::withAlpha(c, 0.45), 0.8));
    p.drawPath(path);
    QRectF inner = box.adjusted(12, 0, -12, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_icon) {
        // The icon takes the leading end, the right one in a right-to-left layout, and the text is
        // then centred in what remains.
        const QRectF iconBox = rtl ? QRectF(inner.right() - 16, inner.center().y() - 8, 16, 16)
                                   : QRectF(inner.left(), inner.center().y() - 8, 16, 16);
        paintIcon(p, iconBox, *m_icon, c, 15);
        inner = rtl ? inner.adjusted(0, 0, -20, 0) : inner.adjusted(20, 0, 0, 0);
    }
    p.setFont(font());
    p.setPen(c);
    p.drawText(inner, Qt::AlignCenter, text());
}

DialogTextButton::DialogTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(appFont(style::kTextButtonTextSize, 700));
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

QSize DialogTextButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 32, 46};
}

void DialogTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    if (isDown() || underMouse()) {
        QPainterPath path;
        // At the hinted height of 46 the highlight is 38 high, 4 short at top and bottom.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 4, 0, -4), style::kTextButtonRadius, style::kTextButtonRadius);
        p.fillPath(path, style::withAlpha(c.secondaryText, isDown() ? 0.16 : 0.08));
    }
    p.setFont(font());
    p.setPen(c.secondaryText);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// QLabel draws plain text with WindowText; starting from the label's own palette leaves its other
// colours as they were.
void recolorLabel(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* iconLabel(Icon icon, qreal size, std::function<QColor()> color, QWidget* parent)
{
    auto* label = new QLabel(QString(QChar(char16_t(icon))), parent);
    label->setFont(iconFont(size));
    recolorLabel(label, color());
    // The label is the connection's context, so the handler goes away with it and never runs on a
    // deleted label.
    QObject::connect(
        &AppTheme::instance(), &AppTheme::themeChanged, label, [label, color] { recolorLabel(label, color()); });
    return label;
}

QLabel* plainLabel(const QString& text, qreal size, int weight, std::function<QColor()> color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, weight));
    label->setWordWrap(true);
    recolorLabel(label, color());
    // color is moved into the handler here, so the direct call of it has to come before.
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, label,
        [label, color = std::move(color)] { recolorLabel(label, color()); });
    return label;
}

} // namespace orvex
