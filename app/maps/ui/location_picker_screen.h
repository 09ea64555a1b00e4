#pragma once

#include "app/base/location_draft.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <QTimer>

#include <optional>

class QLabel;

namespace orvex {

class DecoratedTextField;
class GradientButton;
class LocalStore;
class MapStage;
class TileMapView;

// The place picker: the map under a fixed pin, the sources "gps" (the device's position), "map"
// (moving the map), "link" (a pasted map link) and "coords" (typed coordinates), a landmark and
// the confirm button, which pops the page with the picked `LocationDraft`.
class LocationPickerScreen final : public PageFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettleDelay{80};

    LocationPickerScreen(LocalStore* store, const QString& title, const std::optional<LocationDraft>& initial,
        QWidget* parent = nullptr);

    // Where the pin is now, with the source that put it there.
    LocationDraft draft() const;
    const QString& source() const { return m_source; }
    const QString& sourceDetail() const { return m_sourceDetail; }
    bool moving() const { return m_moving; }
    TileMapView* map() const;
    MapStage* stage() const { return m_stage; }

    // The paste box's text as a link or coordinates; false (and "loc_link_bad") when neither.
    bool applyPasted(const QString& text);
    void useClipboard();
    QCoro::Task<> locateMe();
    void confirm();

signals:
    void movingChanged(bool moving);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start(const std::optional<LocationDraft>& initial);
    void setSource(const QString& source);
    void setMoving(bool moving);
    void showPlace();

    LocalStore* m_store;
    MapStage* m_stage;
    QWidget* m_pin;
    QLabel* m_placeLine;
    QLabel* m_sourceLine;
    DecoratedTextField* m_paste;
    DecoratedTextField* m_landmark;
    GradientButton* m_confirm;
    QString m_source = QStringLiteral("map");
    QString m_sourceDetail;
    std::optional<double> m_accuracy;
    bool m_moving = false;
    bool m_locating = false;
    QTimer m_settle;
};

// Pushes the picker with `title`, from `initial` when given; the picked place, none when the user
// leaves without one.
QCoro::Task<std::optional<LocationDraft>> openLocationPicker(
    QWidget* context, QString title, std::optional<LocationDraft> initial);

} // namespace orvex
