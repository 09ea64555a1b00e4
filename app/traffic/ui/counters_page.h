#pragma once

#include "app/kit/page_frames.h"
#include "app/traffic/traffic_usage.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

class BackendClient;

// The text of a period's chip and title.
QString usagePeriodLabel(UsagePeriod period);
// "↓ A  ·  ↑ B" of the daily average, each part in left-to-right isolates.
QString dailyAverageText(const DailyAverage& average);

// The counted traffic of the router's watched interfaces over a chosen period: the period's
// download and upload with a daily average, bars by hour, day or month of the whole or of one
// feeder, and the interfaces with their shares. It reads on opening, on a pull, a period and an
// interface; only the newest read's answers are used.
class TrafficCountersPage final : public PageFrame
{
    Q_OBJECT
public:
    TrafficCountersPage(std::function<std::shared_ptr<BackendClient>()> client, QString routerId, QString routerName,
        std::function<void()> onOpenGraphSettings, QWidget* parent = nullptr);

    UsagePeriod period() const { return m_period; }
    const QString& iface() const { return m_iface; }
    const std::optional<TrafficUsageTotals>& totals() const { return m_totals; }
    const std::optional<TrafficUsageSeries>& series() const { return m_series; }
    bool isLoading() const { return m_loading; }
    bool isSeriesLoading() const { return m_seriesLoading; }
    DateRange range() const;

    QCoro::Task<> load();
    // `custom` asks for the range first; cancelling it changes nothing.
    QCoro::Task<> changePeriod(UsagePeriod period);
    QCoro::Task<> selectInterface(QString name);
    // The range a custom period takes (the dialog's answer, or a test's).
    void setCustomRange(const DateRange& range) { m_custom = range; }

private:
    void rebuild();
    QWidget* periodCard();
    QWidget* chartCard();
    QWidget* interfacesCard();
    void openGraphSettings();

    std::function<std::shared_ptr<BackendClient>()> m_client;
    QString m_routerId;
    QString m_routerName;
    std::function<void()> m_onOpenGraphSettings;
    UsagePeriod m_period = UsagePeriod::today;
    std::optional<DateRange> m_custom;
    QString m_iface = QString(kUsageTotalInterface);
    std::optional<TrafficUsageTotals> m_totals;
    std::optional<TrafficUsageSeries> m_series;
    bool m_loading = true;
    bool m_seriesLoading = false;
    QString m_error;
    int m_generation = 0;
    QVBoxLayout* m_column = nullptr;
};

// The range of a custom period: two days between 1 January two years back and today; none when
// cancelled.
QCoro::Task<std::optional<DateRange>> askUsageRange(QWidget* context, std::optional<DateRange> initial);

} // namespace orvex
