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
class CircularSpinner;
class StyledProgressRing;
class ValueAnimation;

// The online count in the ring's centre: a changed count slides up into place from 45 % of its
// height below while fading in, the old one sinking and fading out (380 ms).
class RingCount final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSwitch{380};

    explicit RingCount(QWidget* parent = nullptr);

    void setLook(const QFont& font, const QColor& color);
    // The first count shows at once; a changed one switches.
    void setCount(qint64 count);
    QString text() const { return m_text; }
    bool isSwitching() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ValueAnimation* m_switch;
    QString m_text;
    QString m_previous;
    bool m_hasCount = false;
    QColor m_color;
};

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
    RingCount* count() const { return m_count; }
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
    // Kept across the centre's rebuilds, so that only a changed count switches.
    RingCount* m_count;
};

// The reseller tab of the own system's shell: the own system's announcements, the dashboard tour,
// the current router's dashboard with its hero ring, the six counters that open the subscriber
// lists and the expiring-soon and recently-expired cards; a spinner, an error with "Retry" or "No
// data yet" with "Load" while there is no dashboard. A pull (or F5) reloads it by force, a spinner
// at the top showing while it runs.
class ResellerTabPage final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { loading, error, noData, content };

    explicit ResellerTabPage(AppController& controller, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    DashboardHeroRing* heroRing() const { return m_ring; }
    // Reloads the dashboard by force, as a pull does.
    void refresh();
    bool showsRefreshing() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void rebuild();
    QWidget* buildContent();
    void placeRefreshSpinner();

    QPointer<AppController> m_controller;
    Mode m_mode = Mode::loading;
    QString m_key;
    std::optional<ResellerDashboard> m_shown;
    QPointer<QWidget> m_body;
    DashboardHeroRing* m_ring = nullptr;
    // The live traffic beside the ring, from the area that provides it (holding the ring then);
    // none: the router's summary stands there.
    QPointer<QWidget> m_traffic;
    QWidget* m_refreshing = nullptr; // a disc holding a spinner
    bool m_everShown = false;
    bool m_rebuildWhenShown = false;
};

} // namespace orvex
