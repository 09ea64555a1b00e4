/*
 * Breaks plain text into a limited number of lines, elides the last and paints them one under
 * another. Height questions and painting both go through shownLines, so the measured height and
 * the drawn lines agree for the same width. That method keeps its results in a table shared by all
 * labels, and lineStep gives the distance between lines to both paths. Setters that can change the
 * height call updateGeometry; those for colour and alignment only repaint.
 */
#include "app/kit/elided_label.h"

#include <QFontMetricsF>

#include "app/kit/app_theme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace orvex {

QStringList wrapElided(const QString& text, const QFont& font, qreal width, int maxLines, Qt::LayoutDirection direction)
{
    QStringList lines;
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes everything from its start to the end of the text, and
        // elidedText cuts it only if it is too wide. With maxLines 1 this happens on the first
        // pass. A value of 0 would never match and leave the text unlimited, which is why the
        // label clamps its count to at least 1.
        if (lines.size() == maxLines - 1) {
            lines.append(fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines))
{
    // Ignored lets a layout make the label narrower than its text, which then wraps or elides; the
    // height is asked for through heightForWidth.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ElidedLabel::setLineHeight(qreal factor)
{
    m_lineHeight = factor;
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

qreal ElidedLabel::lineStep() const
{
    const QFontMetricsF fm(font());
    // A factor of 0 means the font's own line spacing. Otherwise the step follows the pixel size:
    // 14 pixels at 1.5 give 21.
    return m_lineHeight > 0 ? font().pixelSize() * m_lineHeight : fm.lineSpacing();
}

QStringList ElidedLabel::shownLines(int width) const
{
    if (m_text.isEmpty() || width <= 0)
        return {};
    // Every repaint and height question lays the text out again otherwise: a window of cards that
    // redraws on each poll spent much of its paint there. Labels of the same text, font, width and
    // direction share the lines (UI thread only).
    static QHash<QString, QStringList> kept;
    // The key has to hold every input of wrapElided; one left out would let labels show each
    // other's lines. The separator keeps neighbouring fields from running together.
    const QString key = m_text + QChar(0x1F) + font().key() + QChar(0x1F) + QString::number(width) + QChar(0x1F)
        + QString::number(m_maxLines) + QChar(0x1F) + QString::number(int(layoutDirection()));
    if (const auto it = kept.constFind(key); it != kept.cend())
        return *it;
    // The whole table is dropped at 2048 entries, which bounds its memory; lines still needed are
    // laid out again on the next request.
    if (kept.size() >= 2048)
        kept.clear();
    const QStringList lines = wrapElided(m_text, font(), width, m_maxLines, layoutDirection());
    kept.insert(key, lines);
    return lines;
}

int ElidedLabel::heightForWidth(int width) const
{
    // An empty text still takes the height of one line, so the label does not collapse.
    const qsizetype count = std::max<qsizetype>(1, shownLines(width).size());
    return int(std::ceil(count * lineStep()));
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const int natural = fm.horizontalAdvance(m_text) + 2;
    return {natural, heightForWidth(natural)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, int(std::ceil(lineStep()))};
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The lines were broken in this label's direction; a painter starts in the application's.
    p.setLayoutDirection(layoutDirection());
    p.setFont(font());
    p.setPen(m_color.isValid() ? m_color : appColors().text);
    const qreal step = lineStep();
    // The result is absolute for left and right, so drawText does not turn the side round again.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment & Qt::AlignHorizontal_Mask);
    qreal y = 0;
    for (const QString& line : shownLines(width())) {
        p.drawText(QRectF(0, y, width(), step), int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line);
        y += step;
    }
}

} // namespace orvex
