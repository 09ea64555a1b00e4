#pragma once

#include "app/kit/icons.h"
#include "app/platform/geolocation.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace orvex {

class AppController;
class LocalStore;
class TileMapView;
class TileSource;

// The tile layers of this deployment (`map_tile_url`, `map_satellite_tile_url`); nullptr when the
// address is empty or unusable.
std::shared_ptr<TileSource> streetTileSource();
std::shared_ptr<TileSource> satelliteTileSource();

// The satellite choice, "map_satellite_v1": read once a run and kept; missing or unreadable is false.
bool loadSatellitePreference(const LocalStore* store);
void saveSatellitePreference(LocalStore* store, bool satellite);
// Forgets the kept value (tests).
void resetSatellitePreferenceForTests();

// A round floating button of the maps: an icon on a card-coloured disc; when checked the disc
// takes the accent.
class MapRoundButton final : public QAbstractButton
{
    Q_OBJECT
public:
    MapRoundButton(Icon icon, const QString& tip, QWidget* parent = nullptr);
    void setIcon(Icon icon);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
};

// A rounded action chip of the map pages: an icon and a label in `colour` on a faint fill of it;
// while disabled all of it stands at `kMapChipDimmed` of its strength.
inline constexpr qreal kMapChipDimmed = 0.45;
QPushButton* mapActionChip(Icon icon, const QString& text, const QColor& colour);

// A wrapping row of action chips.
class MapChipRow final : public QWidget
{
public:
    explicit MapChipRow(QWidget* parent = nullptr);
    QPushButton* add(Icon icon, const QString& text, const QColor& colour, const QString& name, bool enabled,
        std::function<void()> action);
};

// Says with a warning why no position came, and opens the settings that can mend it (the
// location service's for "service off", the program's for "denied for ever").
void reportPositionFailure(PositionErrorKind kind);

// Tells the session's located set that a place of the router was saved or deleted.
void noteLocatedChanged(AppController& controller, const QString& routerId, const QString& username, bool located);

// A map filling its box with round buttons floating in its corners, and the satellite switch when
// the deployment has satellite tiles.
class MapStage final : public QWidget
{
    Q_OBJECT
public:
    enum class Corner { topStart, topEnd, bottomStart, bottomEnd };

    // `store` keeps the satellite choice; none: the choice is not kept.
    explicit MapStage(LocalStore* store, QWidget* parent = nullptr);

    TileMapView* map() const { return m_map; }
    void addFloating(QWidget* widget, Corner corner);
    bool satellite() const { return m_satellite; }
    void setSatellite(bool satellite);
    // Null without satellite tiles.
    MapRoundButton* satelliteSwitch() const { return m_switch; }

signals:
    void satelliteChanged(bool satellite);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    LocalStore* m_store;
    TileMapView* m_map;
    MapRoundButton* m_switch = nullptr;
    bool m_satellite = false;
    QList<std::pair<QPointer<QWidget>, Corner>> m_floating;
};

} // namespace orvex
