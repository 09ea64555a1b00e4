/*
 * Paints the pieces of a usage screen: a choice chip, a row with one interface's totals and a bar
 * chart with a line of figures above it. Chip and row each hold a fixed selected state and a
 * ValueAnimation from 0 to 1, which their painting uses to blend between the plain and the green
 * look. The chart keeps the touched bar as an optional index, and both its text and its bars are
 * drawn from that.
 */
#include "app/traffic/ui/usage_pieces.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/haptics.h"
#include "app/kit/painters/traffic_bars_painter.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/traffic/live_traffic.h"
#include "app/traffic/ui/traffic_look.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr std::chrono::milliseconds kSelectionChange{160};

} // namespace

// ---- chip ------------------------------------------------------------------------------------

TrafficChoiceChip::TrafficChoiceChip(
    const QString& label, std::optional<Icon> icon, bool selected, bool dense, QWidget* parent)
    : QAbstractButton(parent),
      m_label(label),
      m_icon(icon),
      m_selected(selected),
      m_dense(dense),
      m_shown(new ValueAnimation(this, selected ? 1 : 0))
{
    // The animation value already starts at the final state, so a new chip shows its selection
    // without moving unless animateSelectionFrom() is called.
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// A dense chip with an icon and a label 40 px wide measures 40 + 14 + 5 + 20 = 79 by 28; the
// normal size with the same label width is 40 + 16 + 5 + 28 = 89 by 34. Fonts and icon sizes must
// match those in paintEvent().
QSize TrafficChoiceChip::sizeHint() const
{
    const qreal text = QFontMetricsF(appFont(m_dense ? 11 : 12.5, 800)).horizontalAdvance(m_label);
    const qreal icon = m_icon ? (m_dense ? 14 : 16) + 5 : 0;
    return {int(std::ceil(text + icon + (m_dense ? 20 : 28))), m_dense ? 28 : 34};
}

qreal TrafficChoiceChip::selectionShown() const
{
    return m_shown->value();
}

// Jumps to `shown` and runs from there to this chip's own state. A chip that replaces another can
// thus go on from the other's selectionShown().
void TrafficChoiceChip::animateSelectionFrom(qreal shown)
{
    m_shown->setValue(shown);
    m_shown->animateTo(m_selected ? 1 : 0, kSelectionChange);
}

bool TrafficChoiceChip::isAnimating() const
{
    return m_shown->isRunning();
}

void TrafficChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor green = trafficGreen();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal t = m_shown->value();
    p.setPen(QPen(style::mixColors(trafficNeutralBorder(), style::withAlpha(green, 0.7), t), 1));
    p.setBrush(style::mixColors(c.card, style::withAlpha(green, 0.18), t));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const qreal iconSize = m_dense ? 14 : 16;
    const QFont font = appFont(m_dense ? 11 : 12.5, 800);
    const qreal text = QFontMetricsF(font).horizontalAdvance(m_label);
    const qreal content = text + (m_icon ? iconSize + 5 : 0);
    // Icon and label are centred as one block and mirrored by hand for right-to-left. At width 100
    // with a 16 px icon and a 39 px label the block is 60 wide and x is 20: the icon then sits at
    // 64 and the label ends at 59, which keeps the 5 px gap.
    qreal x = (width() - content) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_icon) {
        const QRectF at(rtl ? width() - x - iconSize : x, (height() - iconSize) / 2, iconSize, iconSize);
        paintIcon(p, at, *m_icon, style::mixColors(trafficGrey(), green, t), iconSize);
        x += iconSize + 5;
    }
    p.setFont(font);
    p.setPen(style::mixColors(c.text, green, t));
    p.drawText(QRectF(rtl ? width() - x - text - 1 : x, 0, text + 1, height()), Qt::AlignCenter, m_label);
}

// ---- interface row ---------------------------------------------------------------------------

InterfaceTotalRow::InterfaceTotalRow(const TrafficUsageInterface& iface, double share, std::optional<int> percent,
    bool selected, bool allSubscribers, QWidget* parent)
    : QAbstractButton(parent),
      m_iface(iface),
      m_share(std::clamp(share, 0.0, 1.0)),
      m_percent(percent),
      m_selected(selected),
      m_all(allSubscribers),
      m_shown(new ValueAnimation(this, selected ? 1 : 0))
{
    setObjectName(u"usageRow-"_s + (allSubscribers ? u"__total"_s : iface.name));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QString InterfaceTotalRow::title() const
{
    return m_all ? pickByLanguage(u"إجمالي المشتركين"_s, u"All subscribers"_s)
                 : displayNameOf(m_iface.name, m_iface.label);
}

// The second line needs a label that is neither blank nor equal to the name; paintEvent() repeats
// this test, so change both together. Heights come to 48 for the total row, 60 for an interface
// and 74 for one with a second line.
QSize InterfaceTotalRow::sizeHint() const
{
    const bool subline = !m_all && !m_iface.label.trimmed().isEmpty() && m_iface.label.trimmed() != m_iface.name;
    return {300, (subline ? 62 : 48) + (m_all ? 0 : 12)};
}

qreal InterfaceTotalRow::selectionShown() const
{
    return m_shown->value();
}

void InterfaceTotalRow::animateSelectionFrom(qreal shown)
{
    m_shown->setValue(shown);
    m_shown->animateTo(m_selected ? 1 : 0, kSelectionChange);
}

bool InterfaceTotalRow::isAnimating() const
{
    return m_shown->isRunning();
}

void InterfaceTotalRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor green = trafficGreen();
    // The bottom is drawn in by 3 px more than the other sides, which leaves a gap to the next row
    // inside the widget itself.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -3.5);
    const qreal t = m_shown->value();
    p.setPen(QPen(style::mixColors(trafficNeutralBorder(), style::withAlpha(green, 0.5), t), 1));
    p.setBrush(style::mixColors(style::withAlpha(trafficSheetColour(), 0.5), style::withAlpha(green, 0.08), t));
    p.drawRoundedRect(box, 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions below are written for left to right and mirrored here. In a row 300 wide, a box at
    // 12 with width 100 moves to 300 - 112 = 188.
    const auto logical = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.y(), r.width(), r.height()) : r; };
    const qreal figures = 96;
    const qreal textWidth = width() - 24 - figures;
    const QFont titleFont = appFont(13, 800);
    p.setFont(titleFont);
    p.setPen(c.text);
    p.drawText(logical(QRectF(12, 8, textWidth, 18)), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(title(), Qt::ElideRight, textWidth));
    qreal y = 28;
    if (!m_all && !m_iface.label.trimmed().isEmpty() && m_iface.label.trimmed() != m_iface.name) {
        p.setFont(appFont(10.5, 500));
        p.setPen(c.secondaryText);
        p.save();
        // In a right-to-left painter Qt swaps AlignLeft and AlignRight. With the direction fixed,
        // the side chosen by `rtl` is meant literally, and the interface name itself reads left to
        // right.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(logical(QRectF(12, y, textWidth, 14)), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
            m_iface.name);
        p.restore();
        y += 14;
    }
    // The figures at the row's end, one above the other, left to right.
    p.save();
    p.setLayoutDirection(Qt::LeftToRight);
    const QRectF end = logical(QRectF(width() - 12 - figures, 6, figures, 36));
    p.setFont(appFont(11.5, 800));
    p.setPen(green);
    p.drawText(QRectF(end.x(), end.y(), end.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
        u"↓ "_s + formatBytes(m_iface.down));
    p.setFont(appFont(11, 700));
    p.setPen(c.accent);
    p.drawText(QRectF(end.x(), end.y() + 18, end.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
        u"↑ "_s + formatBytes(m_iface.up));
    p.restore();
    // The total row has no share of anything larger, so it ends without a bar.
    if (m_all)
        return;
    // y is 28, or 42 after a name line; both are below 44, so the bar starts at 48 either way,
    // clear of the figures that end at 42.
    const qreal barTop = std::max(y, 44.0) + 4;
    const qreal percentWidth = m_percent ? 38 : 0;
    const QRectF track = logical(QRectF(12, barTop, width() - 24 - percentWidth, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(green, 0.14));
    p.drawRoundedRect(track, 3, 3);
    // The constructor clamps the share to 0..1, so a share of 1.4 fills the track without running
    // past it.
    const QRectF filled = logical(QRectF(12, barTop, (width() - 24 - percentWidth) * m_share, 6));
    p.setBrush(green);
    p.drawRoundedRect(filled, 3, 3);
    if (m_percent) {
        p.setFont(appFont(10.5, 800));
        p.setPen(trafficGrey());
        p.drawText(logical(QRectF(width() - 12 - percentWidth, barTop - 5, percentWidth, 16)), Qt::AlignCenter,
            QString::number(*m_percent) + u'%');
    }
}

// ---- bar chart -------------------------------------------------------------------------------

UsageBarChart::UsageBarChart(TrafficUsageSeries series, QWidget* parent) : QWidget(parent), m_series(std::move(series))
{
    setObjectName(u"usageBarChart"_s);
    setMouseTracking(false);
    repaintOnThemeChange(this);
}

QString UsageBarChart::infoText() const
{
    // An index beyond the points counts as no selection. The hint to touch a bar appears only if
    // some bucket holds traffic, since otherwise there is no bar to read.
    if (!m_selected || *m_selected >= m_series.points.size()) {
        const bool any = std::any_of(m_series.points.cbegin(), m_series.points.cend(),
            [](const UsageBucket& b) { return b.down != 0 || b.up != 0; });
        return any ? pickByLanguage(u"المس عموداً لرؤية أرقامه"_s, u"Touch a bar for its numbers"_s)
                   : pickByLanguage(u"لا ترفك مسجّل في هذه الفترة بعد"_s, u"No traffic counted in this period yet"_s);
    }
    const UsageBucket& b = m_series.points[*m_selected];
    return chartTimeLabel(m_series.bucket, b.t) + u"  ↓ "_s + formatBytes(b.down) + u"  ↑ "_s + formatBytes(b.up);
}

void UsageBarChart::touchAt(qreal x)
{
    const int n = int(m_series.points.size());
    if (n == 0)
        return;
    const int index = TrafficBarsPainter::indexAt(x, width(), n);
    // Dragging within one bar stops here, so the haptic and the repaint come once per bar entered.
    if (m_selected == index)
        return;
    playHaptic(HapticKind::selectionClick);
    m_selected = index;
    update();
}

void UsageBarChart::mousePressEvent(QMouseEvent* event)
{
    touchAt(event->position().x());
}

void UsageBarChart::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        touchAt(event->position().x());
}

void UsageBarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor green = trafficGreen();
    const QRectF info(0, 0, width(), kInfoHeight - 6);
    if (!m_selected || *m_selected >= m_series.points.size()) {
        p.setFont(appFont(11.5, 600));
        p.setPen(c.secondaryText);
        p.drawText(info, Qt::AlignCenter, infoText());
    } else {
        const UsageBucket& b = m_series.points[*m_selected];
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(green, 0.08));
        p.drawRoundedRect(info, 10, 10);
        p.setFont(appFont(11.5, 800));
        p.setPen(c.text);
        const QRectF inner = info.adjusted(10, 0, -10, 0);
        p.drawText(inner, Qt::AlignLeading | Qt::AlignVCenter, chartTimeLabel(m_series.bucket, b.t));
        p.save();
        p.setLayoutDirection(Qt::LeftToRight);
        const QString up = u"↑ "_s + formatBytes(b.up);
        const qreal upWidth = QFontMetricsF(appFont(11.5, 800)).horizontalAdvance(up);
        // The figures take a 170 px strip at the far end from the time. The upload is drawn first
        // against its right edge and the download ends 10 px before it: an upload 60 px wide moves
        // the download's end 70 px in.
        const QRectF figures = layoutDirection() == Qt::RightToLeft
            ? QRectF(inner.left(), 0, 170, info.height())
            : QRectF(inner.right() - 170, 0, 170, info.height());
        p.setPen(c.accent);
        p.drawText(figures, Qt::AlignRight | Qt::AlignVCenter, up);
        p.setPen(green);
        p.drawText(
            figures.adjusted(0, 0, -upWidth - 10, 0), Qt::AlignRight | Qt::AlignVCenter, u"↓ "_s + formatBytes(b.down));
        p.restore();
    }
    TrafficBarsPainter bars;
    for (const UsageBucket& b : m_series.points)
        bars.points.append(TrafficUsagePoint{b.t, b.down, b.up});
    bars.selectedIndex = m_selected;
    // The bucket is captured by value, so the label function does not depend on the chart.
    bars.label = [bucket = m_series.bucket](const QDateTime& t) { return chartTimeLabel(bucket, t); };
    bars.textFont = appFont(9, 700);
    bars.gridColour = c.light ? QColor(0xE2, 0xE4, 0xEA) : QColor(255, 255, 255, 31);
    bars.labelColour = c.secondaryText;
    bars.downColour = green;
    bars.upColour = c.accent;
    p.save();
    // Moves the bars below the info line but not sideways. touchAt() maps the raw x over the same
    // full width, so a horizontal inset added here would have to be added there too.
    p.translate(0, kInfoHeight);
    p.setLayoutDirection(Qt::LeftToRight);
    bars.paint(p, QSizeF(width(), height() - kInfoHeight));
    p.restore();
}

} // namespace orvex
