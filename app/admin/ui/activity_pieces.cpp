/*
 * Supplies the small drawn parts of the activity screens: glyph icons, level colours, usage bars
 * and tinted pills. The bar painter works on any QPainter, and ActivityBars wraps it as a widget
 * that adds sizing and placement. Bars read the theme at each paint, while an icon or a pill keeps
 * the colours it was built with.
 */
#include "app/admin/ui/activity_pieces.h"

#include "app/kit/app_theme.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

QIcon glyphIcon(Icon icon, const QColor& color, int pixels)
{
    QIcon out;
    // Sharp on a scaled screen too.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(pixels, pixels) * ratio);
        // Lets the painting below stay in logical pixels: a 20-pixel icon at ratio 2 has a 40 by
        // 40 pixmap, yet is still drawn as 20 by 20.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QRectF(0, 0, pixels, pixels), icon, color, pixels);
        out.addPixmap(pixmap);
    }
    return out;
}

QColor levelColour(ActivityLevel level)
{
    const AppColors& c = appColors();
    switch (level) {
    case ActivityLevel::today:
        return c.success;
    case ActivityLevel::week:
        return c.accent;
    case ActivityLevel::month:
        return c.amber;
    case ActivityLevel::dormant:
        return c.error;
    case ActivityLevel::signupOnly:
        break;
    }
    return c.secondaryText;
}

void paintActivityBars(QPainter& p, QPointF origin, const QString& codes, qreal barWidth, qreal barHeight, qreal gap)
{
    const AppColors& c = appColors();
    QColor opened = c.accent;
    opened.setAlphaF(0.6);
    QColor none = c.secondaryText;
    none.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    qreal x = origin.x();
    for (const QChar code : codes) {
        // A day without use still gets a faint bar, so the later days keep their places.
        p.setBrush(code == u'2' ? c.success : code == u'1' ? opened : none);
        p.drawRoundedRect(QRectF(x, origin.y(), barWidth, barHeight), 1.5, 1.5);
        x += barWidth + gap;
    }
}

ActivityBars::ActivityBars(QString codes, qreal barWidth, qreal barHeight, QWidget* parent)
    : QWidget(parent), m_codes(std::move(codes)), m_width(barWidth), m_height(barHeight)
{
    setSizePolicy(barWidth > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(barHeight));
}

qreal ActivityBars::fittedBarWidth(qreal available)
{
    // Reckons with 30 bars and a gap of 2 for each, 60 in all: 360 pixels give a width of 10,
    // while 100 would give 1.33 and are raised to 3.
    return qBound(3.0, (available - 60) / 30, 14.0);
}

qreal ActivityBars::barWidth() const
{
    return m_width > 0 ? m_width : fittedBarWidth(width());
}

QSize ActivityBars::sizeHint() const
{
    // A chart that fits itself has no width to report, so 10 a bar is assumed: 30 codes ask for
    // 360.
    const qreal w = m_width > 0 ? m_width : 10;
    return QSize(int(m_codes.size() * (w + 2)), int(m_height));
}

void ActivityBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The days run left to right in both languages; a fixed strip stands at the row's end.
    const qreal w = barWidth();
    // No gap follows the last bar: 7 bars of 6 span 7 * 8 - 2 = 54.
    const qreal span = m_codes.size() * (w + 2) - 2;
    const qreal x0 = m_width > 0 && layoutDirection() == Qt::LeftToRight ? width() - span : 0;
    // When the strip is wider than the widget, x0 is negative; holding it at 0 keeps the first
    // bars visible.
    paintActivityBars(p, QPointF(qMax<qreal>(0, x0), 0), m_codes, w, m_height, 2);
}

QWidget* activityPill(const QString& text, const QColor& color, bool leftToRight)
{
    auto* pill = new QWidget;
    pill->setObjectName(u"activityPill"_s);
    pill->setAttribute(Qt::WA_StyledBackground);
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.35);
    // Selecting by object name keeps the fill and the border off the label inside the pill.
    pill->setStyleSheet(u"#activityPill{background:%1;border:1px solid %2;border-radius:9px;}"_s.arg(
        fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(8, 2, 8, 2);
    auto* label = plainTextLabel(text, 11.5, 700, color);
    label->setObjectName(u"pillText"_s);
    if (leftToRight)
        label->setLayoutDirection(Qt::LeftToRight);
    h->addWidget(label);
    return pill;
}

} // namespace orvex
