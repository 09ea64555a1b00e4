#pragma once

#include "app/kit/page_frames.h"
#include "app/maps/debtors_map.h"

#include <QCoro/QCoroTask>

#include <QHash>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvex {

class AppController;
class DecoratedTextField;
class LocatedPeople;
class MapStage;
class TileMapView;

// The map of the shown router's located debtors, coloured by what they owe, with its legend; or,
// as the second mode, of every located subscriber. A search, nearest or highest first, and the
// counts; a tap on a pin or a row opens that subscriber's location page.
class LocationsMapScreen final : public PageFrame
{
    Q_OBJECT
public:
    enum class Mode { debtors, all };

    LocationsMapScreen(AppController& controller, LocatedPeople* people, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void setQuery(const QString& query);
    void setOrder(MapOrder order);
    const DebtorsMapView& view() const { return m_view; }
    bool loading() const { return m_loading; }
    TileMapView* map() const;
    QCoro::Task<> reload();
    QCoro::Task<> openEntry(QString username);

    static QColor levelColor(DebtLevel level);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshView(bool fit);
    void rebuildList();
    QCoro::Task<> locateQuietly();
    QCoro::Task<> loadAll();

    AppController& m_controller;
    LocatedPeople* m_people;
    Mode m_mode = Mode::debtors;
    MapOrder m_order = MapOrder::highest;
    QString m_query;
    QString m_routerId;
    QHash<QString, SubscriberLocation> m_places;
    QList<MapPerson> m_all;
    bool m_allLoaded = false;
    bool m_loading = false;
    bool m_located = false;
    std::optional<QString> m_error;
    std::optional<GeoPoint> m_user;
    DebtorsMapView m_view;
    int m_generation = 0;
    MapStage* m_stage;
    DecoratedTextField* m_search;
    QWidget* m_modeRow;
    QWidget* m_legend;
    QLabel* m_counts;
    QPushButton* m_orderChip;
    QVBoxLayout* m_list;
};

} // namespace orvex
