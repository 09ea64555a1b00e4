/*
 * Wraps text into lines for a given width, measures them and draws them. ParagraphLayout does the
 * work in its constructor and keeps only the finished lines, which paint() stacks in boxes of
 * equal height. Paragraph holds the text and its settings and builds a fresh layout for each size
 * query and each paint, so no cached layout can go stale. Setters that can alter the size go
 * through changed(); the others only repaint.
 */
#include "app/shell/paragraph.h"

#include "app/kit/app_theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace orvex {

ParagraphLayout::ParagraphLayout(const QString& text, const Options& options, qreal width)
    : m_options(options), m_width(width)
{
    const QFontMetricsF fm(options.font);
    // pixelSize() is -1 for a font set in points, so the point size is used then. A 16 pixel font
    // with a line height of 1.4 gives a line box of 22.4.
    const qreal pixelSize = options.font.pixelSize() > 0 ? options.font.pixelSize() : options.font.pointSizeF();
    m_lineBox = options.lineHeight > 0 ? pixelSize * options.lineHeight : fm.lineSpacing();

    QTextLayout layout(text, options.font);
    QTextOption option;
    option.setTextDirection(options.direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), since it decides where that line
        // starts.
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();

    // With five wrapped lines and maxLines 2, the second takes all text from its own start and is
    // elided; with maxLines 5 nothing is cut.
    const int limit = options.maxLines > 0 ? options.maxLines : int(lines.size());
    for (int i = 0; i < lines.size() && i < limit; ++i) {
        const QTextLine& line = lines[i];
        Line out;
        if (i == limit - 1 && lines.size() > limit) {
            // The rest of the text squeezed into the last line, cut at its logical end.
            const QString rest = text.mid(line.textStart()).simplified();
            out.text = fm.elidedText(rest, Qt::ElideRight, width);
            m_elided = true;
        } else {
            out.text = text.mid(line.textStart(), line.textLength());
            // Trailing blanks would count in the measured width and push the text off its edge
            // when aligned to the trailing side.
            while (out.text.endsWith(QLatin1Char(' ')) || out.text.endsWith(QLatin1Char('\n')))
                out.text.chop(1);
        }
        out.width = fm.horizontalAdvance(out.text);
        m_natural = std::max(m_natural, std::min(out.width, width));
        m_lines.append(out);
    }
    // Rounded up once for the whole block: three boxes of 22.4 make 67.2, so 68.
    m_height = std::ceil(m_lineBox * qreal(m_lines.size()));
}

void ParagraphLayout::paint(QPainter& painter, const QPointF& topLeft, const QColor& color, bool underline) const
{
    QFont font = m_options.font;
    font.setUnderline(underline);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF fm(font);
    const bool rtl = m_options.direction == Qt::RightToLeft;
    // Leading and trailing follow the text's direction.
    Qt::Alignment h = m_options.alignment & Qt::AlignHorizontal_Mask;
    int align = Qt::AlignLeft;
    // Qt gives AlignLeading and AlignTrailing the values of AlignLeft and AlignRight, so
    // AlignRight lands on the left in right-to-left text. Without a centre or trailing flag the
    // text is leading.
    if (h & Qt::AlignHCenter)
        align = Qt::AlignHCenter;
    else if (h & Qt::AlignTrailing)
        align = rtl ? Qt::AlignLeft : Qt::AlignRight;
    else
        align = rtl ? Qt::AlignRight : Qt::AlignLeft;

    QTextOption option;
    option.setTextDirection(m_options.direction);
    // Absolute: the side was already chosen from the direction above.
    option.setAlignment(Qt::Alignment(align) | Qt::AlignVCenter | Qt::AlignAbsolute);
    // The lines are already broken; wrapping again could split one inside its box.
    option.setWrapMode(QTextOption::NoWrap);
    qreal y = topLeft.y();
    for (const Line& line : m_lines) {
        const QRectF box(topLeft.x(), y, m_width, m_lineBox);
        painter.drawText(box, line.text, option);
        y += m_lineBox;
    }
    painter.restore();
}

Paragraph::Paragraph(QWidget* parent) : QWidget(parent)
{
    // As tall as its lines, never stretched by a layout.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Paragraph::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

// Hides QWidget::setFont, which is not virtual: a call through a QWidget pointer leaves m_font,
// and so the drawn text, as it was.
void Paragraph::setFont(const QFont& font)
{
    m_font = font;
    changed();
}

void Paragraph::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Paragraph::setLineHeight(qreal factor)
{
    m_lineHeight = factor;
    changed();
}

void Paragraph::setMaxLines(int lines)
{
    m_maxLines = lines;
    changed();
}

void Paragraph::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Paragraph::setUnderline(bool underline)
{
    m_underline = underline;
    update();
}

// From here on the widget's layout direction no longer counts, and no setter brings it back.
void Paragraph::setTextDirection(Qt::LayoutDirection direction)
{
    m_direction = direction;
    changed();
}

ParagraphLayout::Options Paragraph::options() const
{
    ParagraphLayout::Options o;
    o.font = m_font;
    o.lineHeight = m_lineHeight;
    o.maxLines = m_maxLines;
    o.direction = m_direction.value_or(layoutDirection());
    o.alignment = m_alignment;
    return o;
}

int Paragraph::heightForWidth(int width) const
{
    return int(std::ceil(ParagraphLayout(m_text, options(), width).height()));
}

QSize Paragraph::sizeHint() const
{
    // A width so large that ordinary text is not wrapped, which makes the hint the unwrapped
    // width. Rounding up keeps 120.3 from being cut to 120, where the last word would wrap.
    const ParagraphLayout one(m_text, options(), 100000);
    return {int(std::ceil(one.naturalWidth())), int(std::ceil(one.height()))};
}

QSize Paragraph::minimumSizeHint() const
{
    // Zero width lets a layout narrow the text and wrap it; the height follows the current width,
    // taken as at least 1.
    return {0, heightForWidth(std::max(width(), 1))};
}

void Paragraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ParagraphLayout layout(m_text, options(), width());
    const QColor color = m_color.isValid() ? m_color : appColors().text;
    // Centred vertically when the layout gives more room than the lines need.
    const qreal top = std::max<qreal>(0, (height() - layout.height()) / 2);
    // Lines of 48 in a height of 60 start at 6; when they need more than the height they start at
    // 0, so the first line stays in view.
    layout.paint(p, QPointF(0, top), color, m_underline);
}

void Paragraph::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange && !m_direction)
        changed();
    QWidget::changeEvent(event);
}

void Paragraph::changed()
{
    // The parent layout has to ask for the size again; the repaint is requested too, as the size
    // may turn out the same.
    updateGeometry();
    update();
}

} // namespace orvex
