#pragma once

#include <QWidget>

#include <functional>

namespace orvex {

class LiveTrafficModel;
class RateRow;
class TrafficChart;
class ValueAnimation;

// The live chart of the dashboard's hero: the kit's traffic chart of the model's series with the
// RX and TX readout, and a red dot while the latest sample failed. A sample repaints the chart and
// the readout alone. A tap runs `onTap` (none: the card takes no taps).
class LiveTrafficCard final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGutter = 72;
    static constexpr int kReadoutLeft = 84;
    static constexpr std::chrono::milliseconds kEntrance{900};

    explicit LiveTrafficCard(LiveTrafficModel& model, QWidget* parent = nullptr);

    void setChartStyle(const QString& style);
    void setOnTap(std::function<void()> onTap);
    bool takesTaps() const { return bool(m_onTap); }
    // Runs the chart's entrance again (another interface, router or look).
    void restartEntrance();

    TrafficChart* chart() const { return m_chart; }
    RateRow* readout() const { return m_readout; }
    bool showsFailure() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();

    LiveTrafficModel& m_model;
    TrafficChart* m_chart;
    RateRow* m_readout;
    QWidget* m_failure;
    ValueAnimation* m_entrance;
    std::function<void()> m_onTap;
};

} // namespace orvex
