/*
 * Shows the model's series as a chart, with a readout along its lower edge and a dot at the top
 * while the latest sample is a failed one. Each seriesChanged runs follow, which copies the
 * model's state into the three children. restartAnimation and a change of chart style replay the
 * entrance, which drives only the chart's reveal. The children let the mouse through, so taps end
 * in the card's own handler.
 */
#include "app/traffic/ui/live_traffic_card.h"

#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/kit/rate_pieces.h"
#include "app/kit/value_animation.h"
#include "app/traffic/live_traffic_model.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The mark of a failed sample: a red dot 7 across.
class SampleFailureDot final : public QWidget
{
public:
    explicit SampleFailureDot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"sampleFailedDot"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(7, 7);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor red = appColors().light ? QColor(0xEF, 0x44, 0x44) : QColor(0xF8, 0x71, 0x71);
        red.setAlphaF(0.9);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// The model is held by reference and must outlive the card. The closing follow shows the present
// series without waiting for a sample.
LiveTrafficCard::LiveTrafficCard(LiveTrafficModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_chart(new TrafficChart(this)),
      m_readout(new RateRow(0, 0, this)),
      m_failure(new SampleFailureDot(this)),
      m_entrance(new ValueAnimation(this, 1))
{
    setObjectName(u"liveTrafficCard"_s);
    setLayoutDirection(Qt::LeftToRight);
    m_chart->setObjectName(u"liveTrafficChart"_s);
    m_chart->setGutter(kGutter);
    // The bottom inset leaves room for the readout, which resizeEvent lays over the chart's lower
    // edge.
    m_chart->setInsets(QMarginsF(0, 22, 2, 38));
    m_readout->setObjectName(u"liveTrafficReadout"_s);
    m_readout->setFormat([](qreal mbps) {
        const SpeedText t = formatMbps(mbps);
        return std::pair{t.text, t.unit};
    });
    for (QWidget* w : {static_cast<QWidget*>(m_chart), static_cast<QWidget*>(m_readout)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failure->hide();
    m_entrance->setRepaintsOwner(false);
    connect(m_entrance, &ValueAnimation::valueChanged, this,
        [this](qreal t) { m_chart->setReveal(easingCurve(Curve::easeOutCubic).valueForProgress(t)); });
    connect(&m_model, &LiveTrafficModel::seriesChanged, this, &LiveTrafficCard::follow);
    connect(&m_model, &LiveTrafficModel::restartAnimation, this, &LiveTrafficCard::restartEntrance);
    follow();
}

// Names are compared after normalizing, so another spelling of the current style does not replay
// the entrance.
void LiveTrafficCard::setChartStyle(const QString& style)
{
    if (normalizeChartStyle(style) == m_chart->style())
        return;
    m_chart->setStyle(style);
    restartEntrance();
}

void LiveTrafficCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The value is put back to 0 first; from 1, where the last run ended, there would be nothing to
// animate.
void LiveTrafficCard::restartEntrance()
{
    m_entrance->setValue(0);
    m_entrance->animateTo(1, kEntrance);
}

// Asks whether the dot would show if the card did, so the answer also holds while the card is
// hidden.
bool LiveTrafficCard::showsFailure() const
{
    return m_failure->isVisibleTo(this);
}

void LiveTrafficCard::follow()
{
    const LiveTrafficSeries& s = m_model.series();
    m_chart->setSeries(s.rx, s.tx, s.scaleMax);
    m_chart->setRates(s.rxNow, s.txNow);
    m_chart->setCapacity(m_model.linkSpeed());
    m_readout->setRates(s.rxNow, s.txNow);
    if (s.sampleFailed != m_failure->isVisibleTo(this))
        m_failure->setVisible(s.sampleFailed);
}

void LiveTrafficCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_chart->setGeometry(rect());
    const int readoutHeight = m_readout->sizeHint().height();
    // A card 400 wide gives the readout 400 - 84 - 2 = 314; below 86 the width stays at 0 instead
    // of going negative.
    m_readout->setGeometry(
        kReadoutLeft, height() - 2 - readoutHeight, qMax(0, width() - kReadoutLeft - 2), readoutHeight);
    m_failure->move(kReadoutLeft, 4);
    m_failure->raise();
}

// Acts on release and only inside the card, so dragging out before letting go cancels the tap.
void LiveTrafficCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

} // namespace orvex
