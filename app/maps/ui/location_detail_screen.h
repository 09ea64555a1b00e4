#pragma once

#include "app/kit/page_frames.h"
#include "app/maps/location_request.h"
#include "app/platform/geolocation.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace orvex {

class AppController;
class MapStage;
class TileMapView;

// One subscriber's place: the map with his pin and the user's position, the straight line or the
// road between them, and what can be done with it (open it in a map site, copy, share, WhatsApp,
// move, delete). Popped with true when the place was changed or deleted here.
class LocationDetailScreen final : public PageFrame
{
    Q_OBJECT
public:
    LocationDetailScreen(AppController& controller, SubscriberLocationRequest request, QWidget* parent = nullptr);
    ~LocationDetailScreen() override;

    const std::optional<SubscriberLocation>& target() const { return m_target; }
    bool loading() const { return m_loading; }
    bool changed() const { return m_changed; }
    const std::optional<GeoPoint>& userPosition() const { return m_user; }
    const std::optional<MapRoute>& road() const { return m_road; }
    TileMapView* map() const;

    QCoro::Task<> loadTarget();
    QCoro::Task<> focusLocation(bool userAsked = false);
    QCoro::Task<> showRoad();
    QCoro::Task<> moveLocation();
    QCoro::Task<> deleteLocation();
    void onPositionUpdate(const GeoPoint& point);
    void copyCoordinates();
    QCoro::Task<> share();
    QCoro::Task<> openInMapSite();
    QCoro::Task<> sendOnWhatsApp();
    // Pops the page, with true when the place changed here.
    void leave();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void fitCamera();
    void afterChange(bool located);

    AppController& m_controller;
    SubscriberLocationRequest m_request;
    std::optional<SubscriberLocation> m_target;
    std::optional<QString> m_error;
    std::optional<GeoPoint> m_user;
    std::optional<MapRoute> m_road;
    std::optional<PositionErrorKind> m_positionFailure;
    std::unique_ptr<PositionSubscription> m_updates;
    bool m_loading = true;
    bool m_locating = false;
    bool m_busy = false;
    bool m_changed = false;
    bool m_firstShown = false;
    MapStage* m_stage;
    QWidget* m_panel;
    QLabel* m_facts = nullptr;
    QLabel* m_way = nullptr;
};

// Pushes the location page and resolves to whether the place changed there.
QCoro::Task<bool> openLocationPage(SubscriberLocationRequest request);

} // namespace orvex
