/*
 * Builds the rows of a plan list: a header row that shows a count and an open state, and one
 * button per plan. The header paints its whole content by hand from its fields, so its setters end
 * in a repaint or an animation. A chip leaves the dot, name and check mark to child widgets in a
 * layout, and paints only the tint and the ripple behind them. A click changes neither the open
 * state nor the selection: the owner calls setExpanded, or builds a chip with another selected
 * flag.
 */
#include "app/kit/panel_rows.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/icons.h"
#include "app/kit/ink_ripple.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kPickerRadius = 12;
constexpr int kPickerPadding = 12;
constexpr int kPlanChipSide = 12;
constexpr int kPlanChipTopBottom = 13;
// The space under each chip of a list, inside the chip so that a list needs no spacing of its own.
constexpr int kPlanChipGap = 2;
} // namespace

PlanPicker::PlanPicker(QWidget* parent)
    : QAbstractButton(parent), m_turn(new ValueAnimation(this, 0)), m_ink(new InkRipple(this))
{
    setObjectName(u"planPicker"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(pickByLanguage(u"باقات أخرى"_s, u"Other plans"_s));
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void PlanPicker::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void PlanPicker::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The animated value is a fraction of a full turn. paintEvent multiplies it by 360, so 0.5
    // becomes 180 degrees and the arrow points up.
    m_turn->animateTo(expanded ? 0.5 : 0, std::chrono::milliseconds(200), easingCurve(Curve::easeOutCubic));
}

qreal PlanPicker::turn() const
{
    return m_turn->value();
}

QSize PlanPicker::sizeHint() const
{
    // The arrow's 24 px plus the padding above and below give 48. The vertical policy is Fixed, so
    // a layout keeps exactly this height, while 280 is only a preferred width.
    return {280, 24 + 2 * kPickerPadding};
}

void PlanPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_ink->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

void PlanPicker::changeEvent(QEvent* event)
{
    // No child widgets or layout mirror this row. paintEvent works out each position from
    // layoutDirection(), so a change of direction needs a repaint.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

void PlanPicker::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 0.8 px border inside the widget: the stroke covers 0.1 to 0.9
    // px from the edge and is not cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kPickerRadius, kPickerRadius);
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(c.card);
    p.drawPath(clip);
    // The ripple goes over the card but under the icon and texts, which are drawn later, and takes
    // the card's outline as its clip.
    m_ink->paint(p, clip, surfaceInkColor());

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Lays a run of pieces from the start side: `at` is the distance from the start edge.
    const auto place = [&](qreal at, qreal w, qreal h) {
        const qreal y = (height() - h) / 2.0;
        // In a row 280 px wide, the 18 px icon at 12 spans 12 to 30 from left to right, and 250 to
        // 268 when mirrored.
        return rtl ? QRectF(width() - at - w, y, w, h) : QRectF(at, y, w, h);
    };
    qreal at = kPickerPadding;
    paintIcon(p, place(at, 18, 18), Icon::layers, c.accent, 18);
    at += 18 + 10;

    const QString title = pickByLanguage(u"باقات أخرى"_s, u"Other plans"_s);
    const QFont titleFont = appFont(14.5, 800);
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title) + 1;
    p.setFont(titleFont);
    p.setPen(c.text);
    p.drawText(place(at, titleWidth, height()), Qt::AlignVCenter | Qt::AlignHCenter, title);
    at += titleWidth + 8;

    const QString count = QString::number(m_count);
    const QFont countFont = appFont(11.5, 800);
    // Leaves 7 px on each side of the digits, so the pill grows with the count. Its radius of 10
    // is half its height of 20, which makes the ends round.
    const qreal pillWidth = QFontMetricsF(countFont).horizontalAdvance(count) + 14;
    const QRectF pill = place(at, pillWidth, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.accent, 0.16));
    p.drawRoundedRect(pill, 10, 10);
    p.setFont(countFont);
    p.setPen(c.accent);
    p.drawText(pill, Qt::AlignCenter, count);

    // The arrow is placed from the end edge and not from `at`, so it stays put whatever the title
    // and count measure.
    const QRectF arrow = rtl ? QRectF(kPickerPadding, (height() - 24) / 2.0, 24, 24)
                             : QRectF(width() - kPickerPadding - 24, (height() - 24) / 2.0, 24, 24);
    p.save();
    // rotate() turns around the painter's origin, so the origin is moved to the arrow's centre
    // first and moved back before the icon is drawn.
    p.translate(arrow.center());
    p.rotate(m_turn->value() * 360);
    p.translate(-arrow.center());
    paintIcon(p, arrow, Icon::expandMore, c.secondaryText, 24);
    p.restore();
}

PlanTierDot::PlanTierDot(const QColor& color, int size, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFixedSize(size, size);
}

void PlanTierDot::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PlanTierDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

PanelPlanChip::PanelPlanChip(const QString& name, const QColor& tierColor, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_ink(new InkRipple(this))
{
    const AppColors& c = appColors();
    setObjectName(u"planChip"_s);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    // The bottom margin also holds the gap, 13 + 2 = 15, so the content stays centred in the
    // tinted shape, which ends 2 px above the chip's bottom.
    row->setContentsMargins(kPlanChipSide, kPlanChipTopBottom, kPlanChipSide, kPlanChipTopBottom + kPlanChipGap);
    row->setSpacing(12);
    m_dot = new PlanTierDot(tierColor, 10, this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_name = new ElidedLabel(name, 2, this);
    m_name->setFont(appFont(15, 700));
    m_name->setColor(c.text);
    // Presses on the name must reach the button below, or the chip would miss the click and its
    // ripple.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_name, 1);
    // m_check stays null on an unselected chip, so later uses have to test it. m_selected has no
    // setter, which keeps the two in step.
    if (selected) {
        m_check = new IconLabel(Icon::check, 20, this);
        m_check->setColor(c.accent);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_check, 0, Qt::AlignVCenter);
    }
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        const AppColors& now = appColors();
        // The children hold the colours they were given, so the new theme's colours must be set on
        // them again. The dot keeps the tier colour from the constructor.
        m_name->setColor(now.text);
        if (m_check)
            m_check->setColor(now.accent);
        update();
    });
}

QString PanelPlanChip::name() const
{
    return m_name->text();
}

int PanelPlanChip::heightForWidth(int width) const
{
    // The row layout answers for the name label and the margins, so a name that wraps in a narrow
    // list makes the chip taller.
    return layout()->heightForWidth(width);
}

QSize PanelPlanChip::sizeHint() const
{
    return layout()->sizeHint();
}

void PanelPlanChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_ink->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

void PanelPlanChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -kPlanChipGap), 12, 12);
    if (m_selected)
        p.fillPath(shape, style::withAlpha(appColors().accent, 0.12));
    m_ink->paint(p, shape, surfaceInkColor());
}

} // namespace orvex
