/*
 * Lets the user pick one of several values on a track with a sliding accent. Invisible child
 * buttons take the clicks and give the layout its geometry, while the parent paints the track, the
 * accent and the words. The selection changes at once, and an animated position, counted in
 * segment indexes, follows it; painting reads only that position. Values and segments share the
 * same order, so an index into one is valid for the other.
 */
#include "app/kit/segmented_switch.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qreal kTrackRadius = 12;
constexpr int kInset = 3;

// A transparent tap target; the track paints the accent and the words.
class SwitchSegment final : public QAbstractButton
{
public:
    SwitchSegment(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAccessibleName(text);
    }
    // Uses the same font as the parent's paintEvent. Of the 24 spare pixels painting takes 12 as
    // side margins, so a word 50 wide hints 74 and has 62 to be drawn in.
    QSize sizeHint() const override { return {QFontMetrics(appFont(13, 700)).horizontalAdvance(text()) + 24, 40}; }

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

// An unknown selection falls back to the first value. The slide starts at the selected index, so
// nothing animates on first show; with no values it starts at 0.
SegmentedSwitch::SegmentedSwitch(const QStringList& values, const QStringList& labels, const QString& selected,
    std::chrono::milliseconds slide, QWidget* parent)
    : QWidget(parent),
      m_values(values),
      m_selected(values.contains(selected) ? selected : values.value(0)),
      m_duration(slide),
      m_slide(this, qMax(0, values.indexOf(m_selected)))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A value without a label shows itself.
        auto* segment = new SwitchSegment(labels.value(i, values[i]), this);
        segment->setObjectName(u"segment:"_s + values[i]);
        connect(segment, &QAbstractButton::clicked, this, [this, value = values[i]] {
            // This test must come before setSelected, which updates m_selected; afterwards the two
            // would be equal and chosen would not be emitted.
            if (value == m_selected)
                return;
            setSelected(value);
            emit chosen(value);
        });
        row->addWidget(segment, 1);
        m_segments.append(segment);
    }
    repaintOnThemeChange(this);
}

// Doesn't emit chosen, so code can set the value without being told of its own change. Unknown
// values are ignored.
void SegmentedSwitch::setSelected(const QString& value)
{
    const qsizetype index = m_values.indexOf(value);
    if (index < 0 || value == m_selected)
        return;
    m_selected = value;
    m_slide.animateTo(qreal(index), m_duration, easingCurve(Curve::easeOutCubic));
}

QAbstractButton* SegmentedSwitch::segment(const QString& value) const
{
    const qsizetype index = m_values.indexOf(value);
    return index < 0 ? nullptr : m_segments[index];
}

QSize SegmentedSwitch::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QAbstractButton* s : m_segments) {
        width += s->sizeHint().width();
        height = qMax(height, s->sizeHint().height());
    }
    // Three segments of 70 by 40 give 216 by 46.
    return {width + 2 * kInset, height + 2 * kInset};
}

// Interpolates between the two segments around a fractional position. With segments 80 wide at x 3
// and 83, position 0.25 gives x = 3 + 80 * 0.25 = 23. Widths are blended too, so the accent fits
// segments of different sizes.
QRectF SegmentedSwitch::segmentRect(qreal position) const
{
    if (m_segments.isEmpty())
        return {};
    const qsizetype last = m_segments.size() - 1;
    const qreal clamped = qBound<qreal>(0, position, qreal(last));
    const qsizetype from = qsizetype(std::floor(clamped));
    // At the last segment both ends are the same one, which keeps the index in range.
    const qsizetype to = qMin(from + 1, last);
    const qreal t = clamped - qreal(from);
    const QRectF a = m_segments[from]->geometry();
    const QRectF b = m_segments[to]->geometry();
    // Geometry already follows the layout's direction, so the slide mirrors with it.
    return {a.x() + (b.x() - a.x()) * t, a.y(), a.width() + (b.width() - a.width()) * t, a.height()};
}

void SegmentedSwitch::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius, kTrackRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? c.accent : c.secondaryText);
    // Taking the inset off the radius (12 - 3 = 9) keeps the accent's corners parallel to the
    // track's.
    p.drawRoundedRect(segmentRect(m_slide.value()), kTrackRadius - kInset, kTrackRadius - kInset);

    p.setFont(appFont(13, 700));
    const QFontMetrics metrics(p.font());
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        // The words take the accent's colour in step with how much of it lies under them.
        const qreal under = qBound<qreal>(0, 1 - std::abs(m_slide.value() - qreal(i)), 1);
        // At slide position 0.25 the first word is 75% of the way to the on-accent colour, the
        // second 25%, and a third stays at the plain text colour.
        const QColor off = c.text;
        const QColor on = c.onAccent;
        const QColor ink = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * under,
            off.greenF() + (on.greenF() - off.greenF()) * under, off.blueF() + (on.blueF() - off.blueF()) * under);
        p.setPen(ink);
        const QRect box = m_segments[i]->geometry().adjusted(6, 0, -6, 0);
        p.drawText(box, Qt::AlignCenter, metrics.elidedText(m_segments[i]->text(), Qt::ElideRight, box.width()));
    }
}

} // namespace orvex
