/*
 * Draws an animated ring of online over total and keeps its look in step with one process-wide
 * setting. HeroLook::setStyle emits changed, and each ring's followLook then copies the style into
 * itself and its phase object and repaints. setCounts starts the value animation, while paintEvent
 * reads the animated value, the phase and the theme colours afresh and hands them to a
 * HeroRingFrame, which paints below and above the three lines of text.
 */
#include "app/kit/painters/online_count_ring.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/styled_progress_ring.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

QColor ringGreen()
{
    return appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
}

} // namespace

HeroLook& HeroLook::instance()
{
    static HeroLook look;
    return look;
}

void HeroLook::setStyle(const QString& style)
{
    if (style == m_style)
        return;
    m_style = style;
    emit changed();
}

OnlineCountRing::OnlineCountRing(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_value(this, 0), m_phase(new HeroRingPhase(this))
{
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { update(); });
    connect(&HeroLook::instance(), &HeroLook::changed, this, [this] { followLook(); });
    // The signal only reports later changes, so the look in force at construction has to be
    // fetched here.
    followLook();
}

void OnlineCountRing::followLook()
{
    m_style = HeroLook::instance().style();
    m_phase->setStyle(m_style);
    update();
}

qreal OnlineCountRing::ratio(int online, int total)
{
    // The cast avoids integer division: 3 of 4 gives 0.75. More online than the total, say 5 of 4,
    // is held at 1.
    return total > 0 ? qBound(0.0, qreal(online) / total, 1.0) : 0.0;
}

QString OnlineCountRing::countsLine() const
{
    return QString::number(m_online) + u" / "_s + QString::number(m_total);
}

void OnlineCountRing::setCounts(int online, int total)
{
    if (online == m_online && total == m_total)
        return;
    m_online = online;
    m_total = total;
    // Only the arc is animated. Going from 0 of 0 to 30 of 40 prints the new numbers at the next
    // paint, while the arc still travels from 0 to 0.75.
    m_value.animateTo(ratio(online, total), 700ms, easingCurve(Curve::easeOutCubic));
    update();
}

void OnlineCountRing::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The look's square, scaled down so that its overlays and pulse keep inside the widget.
    const qreal side = qMin(width(), height()) - 2 * HeroRingFrame::kBleed;
    if (side <= 0)
        return;
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect()).center());
    HeroRingFrame frame;
    frame.style = normalizeHeroStyle(m_style);
    frame.value = qBound<qreal>(0, m_value.value(), 1);
    frame.color = ringGreen();
    frame.light = c.light;
    frame.phase = m_phase->value();
    frame.paintUnder(p, square);

    // Font sizes and offsets below are meant for a ring of side kSide; k keeps them in proportion
    // at other widget sizes.
    const qreal k = side / HeroRingFrame::kSide;
    const QRectF disc = frame.discRect(square);
    const QPointF centre = disc.center();
    // Without this, a right-to-left layout could show "3 / 10" with its two numbers swapped.
    p.setLayoutDirection(Qt::LeftToRight);
    p.setPen(frame.color);
    p.setFont(appFont(26 * k, 900));
    p.drawText(
        QRectF(disc.left(), centre.y() - 30 * k, disc.width(), 32 * k), Qt::AlignCenter, QString::number(m_online));
    p.setPen(c.text);
    p.setFont(appFont(11.5 * k, 700));
    p.drawText(QRectF(disc.left(), centre.y() + 2 * k, disc.width(), 16 * k), Qt::AlignCenter,
        pickByLanguage(u"متصل"_s, u"Online"_s));
    p.setPen(c.secondaryText);
    p.setFont(appFont(10 * k, 600));
    p.drawText(QRectF(disc.left(), centre.y() + 18 * k, disc.width(), 15 * k), Qt::AlignCenter, countsLine());
    frame.paintOver(p, square);
}

void OnlineCountRing::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the widget is ignored, so a press can be called off by dragging away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace orvex
