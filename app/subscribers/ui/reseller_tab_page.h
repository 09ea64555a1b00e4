#pragma once

#include "app/subscribers/dashboard_ring.h"

#include <QPointer>
#include <QString>

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace orvex {

class AppController;
class StyledProgressRing;
class ValueAnimation;

// Opens the subscribers list on `view` (the counters, the expiring cards and the view sheet).
void openSubscribersView(AppController& controller, const QString& view);

// The ring of the dashboard: the share of subscribers online, green while the device is online;
// a full red ring with "Your phone is offline" while it is not. A tap opens the look sheet.
class DashboardHeroRing final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{700};

    explicit DashboardHeroRing(std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setState(const SubscriberStats& stats, bool online, const QString& heroStyle);
    const HeroRingMotion& motion() const { return m_motion; }
    StyledProgressRing* ring() const { return m_ring; }
    bool isAnimating() const;
    QSize sizeHint() const override { return {152, 152}; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showCentre(const SubscriberStats& stats, bool online);

    std::function<void()> m_onTap;
    StyledProgressRing* m_ring;
    ValueAnimation* m_progress;
    HeroRingMotion m_motion;
    QString m_centreKey;
};

// The reseller tab of the own system's shell: the current router's dashboard with its hero ring,
// the six counters that open the subscriber lists and the expiring-soon and recently-expired cards;
// a spinner, an error with "Retry" or "No data yet" with "Load" while there is no dashboard.
class ResellerTabPage final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { loading, error, noData, content };

    explicit ResellerTabPage(AppController& controller, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    DashboardHeroRing* heroRing() const { return m_ring; }

private:
    void follow();
    void rebuild();
    QWidget* buildContent();
    void refresh();

    QPointer<AppController> m_controller;
    Mode m_mode = Mode::loading;
    QString m_key;
    std::optional<ResellerDashboard> m_shown;
    QPointer<QWidget> m_body;
    DashboardHeroRing* m_ring = nullptr;
};

} // namespace orvex
