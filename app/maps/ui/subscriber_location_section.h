#pragma once

#include "app/kit/app_card.h"
#include "app/maps/location_request.h"

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace orvex {

class AppController;
class CircularSpinner;
class TileMapView;

// The location section of a subscriber's form: his saved place under a small map, or a prompt to
// set one; set, open on the map page, navigate, move and delete. The frame: a card of radius 18,
// a header with the red location tile, the title "loc_section" and, while an operation runs, a
// small busy ring at its end (the header keeps its height), a divider and the body.
class SubscriberLocationSection final : public AppCard
{
    Q_OBJECT
public:
    SubscriberLocationSection(AppController& controller, SubscriberLocationRequest request, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    const std::optional<SubscriberLocation>& location() const { return m_location; }
    QWidget* header() const { return m_header; }
    CircularSpinner* busyRing() const { return m_ring; }

    QCoro::Task<> load();
    QCoro::Task<> setOrMove();
    QCoro::Task<> remove();
    QCoro::Task<> openPage();
    QCoro::Task<> navigate();

signals:
    void busyChanged(bool busy);
    // The place was saved (true) or deleted (false) here.
    void locatedChanged(bool located);

private:
    void setBusy(bool busy);
    void rebuild();

    AppController& m_controller;
    SubscriberLocationRequest m_request;
    std::optional<SubscriberLocation> m_location;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_loaded = false;
    QWidget* m_header;
    QLabel* m_title;
    CircularSpinner* m_ring;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
};

} // namespace orvex
