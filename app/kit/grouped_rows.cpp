/*
 * Draws the pieces of a grouped list: a sliding switch, frames that join into one card, and a
 * device row that asks for changes instead of making them. Each frame knows only whether it is
 * first or last, and rounds, insets and strokes its edges from that. The device row keeps the
 * saved flag; a tap on its switch or its body calls the owner's callback with the wanted value,
 * and the display follows only when the owner calls setDevice again. Between the two, the owner
 * can use setBusy to swap the switch for a spinner and block further taps.
 */
#include "app/kit/grouped_rows.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvex {

namespace {
constexpr qreal kRowRadius = 18;
constexpr qreal kHairline = 0.6;

QColor surfaceColor()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1E2129);
}

// Changes a copy of the label's own palette, so its other colour roles are kept.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
} // namespace

// ---------------------------------------------------------------------------------------------

AppSwitch::AppSwitch(QWidget* parent) : QAbstractButton(parent), m_position(new ValueAnimation(this, 0))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 32);
    repaintOnThemeChange(this);
}

// Qt calls this for setChecked from code, but not for the change made inside nextCheckState. The
// thumb therefore jumps when a value is loaded and slides when the user clicks.
void AppSwitch::checkStateSet()
{
    m_position->setValue(isChecked() ? 1 : 0);
}

void AppSwitch::nextCheckState()
{
    // The base class flips the state first; isChecked below must already give the new value, or
    // the thumb would slide to the wrong end.
    QAbstractButton::nextCheckState();
    m_position->animateTo(isChecked() ? 1 : 0, std::chrono::milliseconds(150), easingCurve(Curve::easeOutCubic));
}

void AppSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const qreal t = m_position->value();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor offTrack = c.light ? QColor(0xEFF1F5) : QColor(0x323641);
    const QColor onTrack = style::withAlpha(c.accent, 0.4);
    const QColor offThumb = c.light ? QColor(0xA1A1AA) : QColor(0x52525B);
    const QRectF track(7, 9, 34, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(style::mixColors(offTrack, onTrack, t));
    p.drawRoundedRect(track, 7, 7);
    // The thumb's centre travels 34 - 14 = 20 pixels: from x 14 to 34 left to right, and from 34
    // to 14 right to left. With its radius of 10 it covers 4 to 44 at most, inside the fixed width
    // of 48.
    const qreal travel = t * (track.width() - 14);
    const qreal cx = rtl ? track.right() - 7 - travel : track.left() + 7 + travel;
    // The same disc one pixel lower, drawn first, acts as the thumb's shadow.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QPointF(cx, track.center().y() + 1), 10, 10);
    // A disabled switch loses the accent on its thumb, but the track colour and thumb position
    // still show its state.
    p.setBrush(isEnabled() ? style::mixColors(offThumb, c.accent, t) : offThumb.lighter(120));
    p.drawEllipse(QPointF(cx, track.center().y()), 10, 10);
}

// ---------------------------------------------------------------------------------------------

GroupedRowFrame::GroupedRowFrame(bool isFirst, bool isLast, QWidget* child, QWidget* parent)
    : QWidget(parent), m_first(isFirst), m_last(isLast), m_child(child)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Adding the child to the layout makes the frame its parent, which
    // MonitoredDeviceRow::paintEvent relies on to find the outline. A null child leaves an empty
    // frame.
    if (child)
        column->addWidget(child);
    // Must follow the creation of the layout, because setPosition changes the margins through
    // layout().
    setPosition(isFirst, isLast);
    repaintOnThemeChange(this);
}

void GroupedRowFrame::setPosition(bool isFirst, bool isLast)
{
    m_first = isFirst;
    m_last = isLast;
    // Room for the borders drawn on the edges, and for the divider under a row that is not last.
    layout()->setContentsMargins(1, isFirst ? 1 : 0, 1, isLast ? 1 : 1);
    update();
}

QPainterPath GroupedRowFrame::shape() const
{
    // Edges that get a stroke move in by half its width, 0.3, so the line is not cut off by the
    // widget's border. Seams are not inset, so neighbouring frames meet without a gap.
    const QRectF r = QRectF(rect()).adjusted(
        kHairline / 2, m_first ? kHairline / 2 : 0, -kHairline / 2, m_last ? -kHairline / 2 : 0);
    const qreal top = m_first ? kRowRadius : 0;
    const qreal bottom = m_last ? kRowRadius : 0;
    QPainterPath path;
    // The path runs clockwise; Qt counts angles anticlockwise, hence the sweeps of -90. In a
    // middle row both radii are 0, the arcs drop out and a plain rectangle remains.
    path.moveTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.lineTo(r.right() - top, r.top());
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.closeSubpath();
    return path;
}

void GroupedRowFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QPainterPath outline = shape();
    p.fillPath(outline, surfaceColor());

    // Sides always; the top edge only on the first row, the bottom edge only on the last, so that
    // stacked rows share their seams.
    const QRectF r = outline.boundingRect();
    const qreal top = m_first ? kRowRadius : 0;
    const qreal bottom = m_last ? kRowRadius : 0;
    QPainterPath edges;
    if (m_first) {
        edges.moveTo(r.left(), r.bottom() - bottom);
        edges.lineTo(r.left(), r.top() + top);
        edges.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
        edges.lineTo(r.right() - top, r.top());
        edges.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
        edges.lineTo(r.right(), r.bottom() - bottom);
    } else {
        edges.moveTo(r.left(), r.top());
        edges.lineTo(r.left(), r.bottom() - bottom);
        edges.moveTo(r.right(), r.top());
        edges.lineTo(r.right(), r.bottom() - bottom);
    }
    // Starts at the height where the sides stopped. A lone row, both first and last, gets its full
    // outline from this block and the one above.
    if (m_last) {
        edges.moveTo(r.right(), r.bottom() - bottom);
        edges.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
        edges.lineTo(r.left() + bottom, r.bottom());
        edges.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
        edges.lineTo(r.left(), r.bottom() - bottom);
    }
    p.setPen(QPen(c.border, kHairline));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edges);

    // The divider lies in the one pixel bottom margin that setPosition reserves, so the child does
    // not cover it. In a frame 300 wide it runs from x 14 to 286.
    if (!m_last)
        p.fillRect(QRectF(14, height() - 1, width() - 28, 1), c.border);
}

// ---------------------------------------------------------------------------------------------

Icon deviceBrandIcon(const QString& type)
{
    if (type == u"mikrotik")
        return Icon::router;
    if (type == u"ubnt")
        return Icon::wifiTethering;
    if (type == u"mimosa")
        return Icon::satelliteAlt;
    if (type == u"ruijie")
        return Icon::lan;
    if (type == u"tplink")
        return Icon::settingsEthernet;
    if (type == u"cisco")
        return Icon::hub;
    return Icon::devices;
}

// The accent-tinted icon box of a device row.
class BrandBox final : public QWidget
{
public:
    explicit BrandBox(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }
    void setIcon(Icon icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = appColors().accent;
        p.setPen(QPen(style::withAlpha(accent, 0.28), 0.6));
        p.setBrush(style::withAlpha(accent, 0.14));
        // Inset by half the 0.6 pen so the whole stroke stays inside the box.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 10, 10);
        paintIcon(p, rect(), m_icon, accent, 16);
    }

private:
    Icon m_icon = Icon::devices;
};

MonitoredDeviceRow::MonitoredDeviceRow(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent only tests underMouse
    // and would otherwise show a stale highlight.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(0);
    m_brand = new BrandBox(this);
    row->addWidget(m_brand, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ElidedLabel({}, 1, this);
    m_name->setFont(appFont(13.5, 800));
    m_address = new QLabel(this);
    // Keeps QLabel from reading an address as rich text.
    m_address->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    m_address->setFont(mono);
    // An address reads left to right in both languages, still placed at the start of the row.
    m_address->setLayoutDirection(Qt::LeftToRight);
    alignAddress();
    texts->addWidget(m_name);
    texts->addWidget(m_address);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_switch = new AppSwitch(this);
    m_spinner = new CircularSpinner(20, 2, this);
    // Switch and spinner share one place at the end of the row: a hidden widget takes no room in
    // the layout, and setBusy shows one of the two at a time.
    m_spinner->hide();
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    // clicked comes from user action and not from setChecked, so neither the reset below nor
    // setDevice reports a change. The wanted value arrives as a copy and survives the reset.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) {
        // The switch shows the saved value until the owner applies the change.
        m_switch->setChecked(m_monitored);
        if (m_onChanged)
            m_onChanged(checked);
    });
    // The label keeps its colour in its palette, so it has to be set again on each theme change,
    // unlike colours read while painting.
    auto recolour = [this] { setTextColor(m_address, appColors().secondaryText); };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, recolour);
}

void MonitoredDeviceRow::setDevice(
    const QString& name, const QString& ipAddress, const QString& type, bool alertMonitored)
{
    m_name->setText(name);
    m_address->setText(ipAddress);
    m_brand->setIcon(deviceBrandIcon(type));
    // The saved flag changes only here. The busy state is not touched, so the owner ends it with
    // its own setBusy call.
    m_monitored = alertMonitored;
    m_switch->setChecked(alertMonitored);
}

void MonitoredDeviceRow::alignAddress()
{
    // The label's direction is fixed, so the side is taken from the row's direction and given as
    // an absolute left or right. changeEvent repeats this when that direction changes.
    m_address->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void MonitoredDeviceRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignAddress();
    QWidget::changeEvent(event);
}

void MonitoredDeviceRow::setBusy(bool busy)
{
    m_busy = busy;
    m_switch->setVisible(!busy);
    m_spinner->setVisible(busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void MonitoredDeviceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row cancels the tap. Taps on the switch are handled by the switch
    // itself, so the callback runs once. The wanted value is the opposite of the saved one: with
    // true saved, repeated taps all ask for false until setDevice is called. The base call follows
    // the callback, so the callback must not delete the row directly.
    if (!m_busy && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onChanged)
        m_onChanged(!m_monitored);
    QWidget::mouseReleaseEvent(event);
}

void MonitoredDeviceRow::paintEvent(QPaintEvent*)
{
    if (m_busy || !underMouse())
        return;
    // The outline is in the frame's coordinates and is shifted back by the row's position: with
    // the row at (1, 1), the frame's point (1, 1) becomes the row's (0, 0). Under any other parent
    // the highlight is a plain rectangle.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside a grouped frame the highlight keeps to the frame's rounded corners.
    if (auto* frame = qobject_cast<GroupedRowFrame*>(parentWidget()))
        p.setClipPath(frame->shape().translated(-QPointF(pos())));
    p.fillRect(rect(), style::withAlpha(appColors().text, 0.03));
}

} // namespace orvex
