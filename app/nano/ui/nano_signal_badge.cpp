/*
 * Turns the latest reading of one Nano device into a small tile: either its picture, perhaps with
 * a warning mark, or three coloured lines of figures. The widget starts and stops a watch on the
 * readings notifier as its page becomes active or its target changes, and listens to that target's
 * reading holder for news. Both paths end in refreshContent, which maps the reading to a plain
 * content value that paintEvent hands to the painter. Mapping and painting are free functions that
 * need no widget. At most one target, m_current, is watched at a time, and it must be unwatched on
 * the notifier that watched it.
 */
#include "app/nano/ui/nano_signal_badge.h"

#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

using Line = NanoTileContent::Line;
using Tone = Line::Tone;

// Compared with >=, so an online reading aged 1800 still paints at full strength and 1801 is the
// first to dim.
constexpr qint64 kOldReadingSeconds = 1801;

const QImage& nanoPicture()
{
    // Loaded and scaled on the first call only; later paints reuse the same image.
    static const QImage picture
        = QImage(u":/assets/images/nano.png"_s).scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QColor toneColor(Tone tone)
{
    const AppColors& c = appColors();
    switch (tone) {
    case Tone::good:
        return c.success;
    case Tone::fair:
        return c.amber;
    case Tone::bad:
        return c.error;
    // Muted leaves the switch for the shared return, so there is no default case to hide a newly
    // added tone from compiler warnings.
    case Tone::muted:
        break;
    }
    return c.secondaryText;
}

NanoTileContent picture(bool faded, bool authError = false, bool offline = false)
{
    NanoTileContent content;
    content.faded = faded;
    content.authError = authError;
    content.offline = offline;
    return content;
}

NanoTileContent metrics(QList<Line> lines, qreal opacity)
{
    NanoTileContent content;
    content.kind = NanoTileContent::Kind::metrics;
    content.lines = std::move(lines);
    content.opacity = opacity;
    return content;
}

} // namespace

// Gives exactly three lines in a fixed order, with a dash where a figure is missing, because
// paintNanoTile divides the height by three. The middle line prefers CCQ and falls back to
// capacity.
QList<Line> nanoMetricsLines(
    double signal, std::optional<double> ccq, std::optional<double> capacity, std::optional<qint64> ether)
{
    QList<Line> lines;
    // The tone is judged on the rounded figure, so it agrees with the number shown: -65.4 becomes
    // -65 and is good, -65.6 becomes -66 and is fair.
    const qint64 s = roundHalfAway(signal);
    lines.append({u"dBm"_s, QString::number(s), s >= -65 ? Tone::good : s >= -75 ? Tone::fair : Tone::bad});
    if (ccq)
        lines.append({u"CCQ"_s, QString::number(roundHalfAway(*ccq)),
            *ccq >= 85       ? Tone::good
                : *ccq >= 70 ? Tone::fair
                             : Tone::bad});
    else if (capacity)
        lines.append({u"CAP"_s, QString::number(roundHalfAway(*capacity)),
            *capacity >= 100      ? Tone::good
                : *capacity >= 40 ? Tone::fair
                                  : Tone::bad});
    else
        lines.append({u"CCQ"_s, u"-"_s, Tone::muted});
    // Missing and zero differ: no value gives a muted dash, zero a bad cross. Otherwise 10 shows
    // as bad, 100 as good, and 1000 is shortened to 1G.
    if (!ether)
        lines.append({u"LAN"_s, u"-"_s, Tone::muted});
    else if (*ether == 0)
        lines.append({u"LAN"_s, u"✕"_s, Tone::bad});
    else
        lines.append({u"LAN"_s, *ether < 1000 ? QString::number(*ether) : QString::number(*ether / 1000) + u"G"_s,
            *ether < 100 ? Tone::bad : Tone::good});
    return lines;
}

// The order of the checks decides what wins. A login error comes first, so it hides any figures
// the reading still carries.
NanoTileContent nanoTileContent(const std::optional<NanoReading>& reading)
{
    if (!reading)
        return picture(false);
    const NanoReading& r = *reading;
    if (r.status == u"auth_error"_s)
        return picture(false, true);
    if (r.isOnline()) {
        // Online but without a signal figure: a faded picture with no mark, since the lines cannot
        // be built without a signal.
        if (!r.signalDbm)
            return picture(true);
        return metrics(nanoMetricsLines(*r.signalDbm, r.ccqPct, r.capacityMbps, r.etherMbps),
            r.age >= kOldReadingSeconds ? 0.7 : 1.0);
    }
    // Not online: the last good figures stay visible at 0.45, fainter than the 0.7 of an old
    // online reading, so the two can be told apart.
    if (r.lastOk)
        return metrics(nanoMetricsLines(r.lastOk->sig, r.lastOk->ccq, r.lastOk->cap, r.lastOk->eth), 0.45);
    return picture(true, false, true);
}

// Draws the picture 22 units square at the centre of rect, whatever the size of rect. If both
// flags are set, the login error dot is drawn and the offline cross is not.
void paintNanoBadgeIcon(QPainter& p, const QRectF& rect, bool faded, bool authError, bool offline)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF image(rect.center() - QPointF(11, 11), QSizeF(22, 22));
    p.setOpacity(faded ? 0.4 : 1.0);
    p.drawImage(image, nanoPicture());
    // Fading applies to the picture alone; the mark is drawn at full strength.
    p.setOpacity(1.0);
    // The mark sits at the picture's top corner on the reading side.
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    const qreal cornerX = rtl ? image.left() : image.right();
    if (authError) {
        p.setPen(QPen(appColors().card, 1.2));
        p.setBrush(appColors().error);
        p.drawEllipse(QPointF(cornerX, image.top() + 1), 3.5, 3.5);
    } else if (offline) {
        const QPointF c(cornerX, image.top() + 2);
        p.setPen(QPen(appColors().card, 1.0));
        p.setBrush(appColors().accent);
        p.drawEllipse(c, 5.5, 5.5);
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
        p.drawLine(c + QPointF(2, -2), c + QPointF(-2, 2));
    }
    p.restore();
}

NanoSignalBadge::NanoSignalBadge(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by click, so a mouse tap does not bring up the focused outline.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(translate("nano_open_signal"));
    setToolTip(accessibleName());
    repaintOnThemeChange(this);
    // It decides what the readings notifier polls: it follows the page, not the sheets over it.
    m_activity = new AnimationActivity(this, AnimationActivity::Follows::page);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { retarget(); });
}

NanoSignalBadge::~NanoSignalBadge()
{
    // A window being destroyed is hidden after this part is gone: its activity must not reach it.
    disconnect(m_activity, nullptr, this, nullptr);
    if (m_notifier && m_current)
        m_notifier->unwatch(*m_current);
}

// Targets are compared by key, so binding an equal key again on the same notifier does nothing and
// keeps the stored target.
void NanoSignalBadge::bind(NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target)
{
    const auto keyOf = [](const std::optional<NanoTarget>& t) { return t ? t->key() : QString(); };
    if (notifier == m_notifier && keyOf(target) == keyOf(m_target))
        return;
    if (notifier != m_notifier) {
        // The old watch must end before m_notifier is replaced. Clearing m_current then makes
        // retarget see a change and watch on the new notifier, even for the same key.
        if (m_notifier && m_current)
            m_notifier->unwatch(*m_current);
        m_current.reset();
        m_notifier = notifier;
    }
    m_target = target;
    retarget();
}

void NanoSignalBadge::retarget()
{
    // An inactive page, no notifier or no target all mean nothing should be watched.
    const std::optional<NanoTarget> desired = m_activity->isActive() && m_notifier ? m_target : std::nullopt;
    const auto keyOf = [](const std::optional<NanoTarget>& t) { return t ? t->key() : QString(); };
    if (keyOf(desired) != keyOf(m_current)) {
        if (m_notifier && m_current)
            m_notifier->unwatch(*m_current);
        m_current = desired;
        if (m_notifier && m_current)
            m_notifier->watch(*m_current);
    }
    // The holder follows the target, not the activity: a kept list still shows what it had.
    NanoReadingHolder* holder = m_notifier && m_target ? m_notifier->readingHolder(m_target->key()) : nullptr;
    // The old connection is dropped first, so a holder left behind can no longer refresh this
    // badge.
    if (holder != m_holder) {
        disconnect(m_holderConnection);
        m_holder = holder;
        if (holder)
            m_holderConnection = connect(holder, &NanoReadingHolder::changed, this, &NanoSignalBadge::refreshContent);
    }
    // Needed even when the holder is unchanged: going from no target to one without a holder still
    // changes the picture from faded to plain.
    refreshContent();
}

void NanoSignalBadge::refreshContent()
{
    NanoTileContent next = m_target ? nanoTileContent(m_holder ? m_holder->reading() : std::nullopt) : picture(true);
    // Equal content skips the repaint.
    if (next == m_content)
        return;
    m_content = std::move(next);
    update();
}

void paintNanoTile(QPainter& p, const QRectF& rect, const NanoTileContent& content, bool focused)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The half-unit inset leaves room for the outline, which is drawn centred on the box edge.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(c.accent, focused ? 0.9 : 0.35), focused ? 1.4 : 0.8));
    p.setBrush(style::withAlpha(c.accent, c.light ? 0.07 : 0.12));
    p.drawRoundedRect(box, 10, 10);

    if (content.kind == NanoTileContent::Kind::picture) {
        paintNanoBadgeIcon(p, box, content.faded, content.authError, content.offline);
        p.restore();
        return;
    }
    // Three lines over the height, each written left to right whatever the language.
    p.setOpacity(content.opacity);
    p.setLayoutDirection(Qt::LeftToRight);
    static const QFont labelFont = appFont(6.5, 600);
    const QRectF inner = box.adjusted(3, 2, -3, -2);
    const qreal lineHeight = inner.height() / 3;
    const QFontMetricsF labelMetrics(labelFont);
    for (int i = 0; i < content.lines.size(); ++i) {
        const Line& line = content.lines[i];
        const QRectF row(inner.left(), inner.top() + i * lineHeight, inner.width(), lineHeight);
        const qreal labelWidth = labelMetrics.horizontalAdvance(line.label) + 2;
        p.setFont(labelFont);
        p.setPen(c.secondaryText);
        p.drawText(
            QRectF(row.left(), row.top(), labelWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, line.label);
        // The value shrinks to the room left.
        const QRectF valueBox(row.left() + labelWidth, row.top(), row.width() - labelWidth, row.height());
        qreal size = 9.5;
        QFont valueFont = appFont(size, 800);
        // Steps down by 0.5 from 9.5 until the value fits, and stops at 5 even if it is still too
        // wide.
        while (size > 5 && QFontMetricsF(valueFont).horizontalAdvance(line.value) > valueBox.width()) {
            size -= 0.5;
            valueFont = appFont(size, 800);
        }
        p.setFont(valueFont);
        p.setPen(toneColor(line.tone));
        p.drawText(valueBox, Qt::AlignRight | Qt::AlignVCenter, line.value);
    }
    p.restore();
}

// Gives the same content as a bound badge would show, but reads the notifier once and starts no
// watch.
NanoTileContent nanoBadgeContent(const NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target)
{
    if (!target)
        return picture(true);
    return nanoTileContent(notifier ? notifier->readingFor(target->key()) : std::nullopt);
}

void NanoSignalBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintNanoTile(p, QRectF(rect()), m_content, hasFocus());
}

void NanoSignalBadge::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A tap needs a left press and a left release inside the badge; dragging out before the release
// cancels it.
void NanoSignalBadge::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (m_pressed && inside && event->button() == Qt::LeftButton)
        emit tapped();
    m_pressed = false;
    event->accept();
}

void NanoSignalBadge::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvex
