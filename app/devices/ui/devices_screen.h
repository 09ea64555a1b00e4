#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvex {

class AnchoredRowList;
class AnimationActivity;
class BackendClient;
class AppController;
class DevicesFilterNotifier;
class DeviceEditing;
class DevicesScreenState;
class ManageTowersAction;
struct MonitoredDevice;

// The devices tab: the tower strip, the search bar with its chips, the three category tabs with
// their counts and add button, and the pages of device and link cards with the long-down group.
// Laid out right to left in both languages. Polls only while it can be seen.
class DevicesScreen final : public QWidget
{
    Q_OBJECT
public:
    DevicesScreen(AppController* controller, DevicesFilterNotifier* filter, ManageTowersAction* towers,
        QWidget* parent = nullptr);
    ~DevicesScreen() override;

    DevicesScreenState& state() const { return *m_state; }
    DeviceEditing& editing() const { return *m_editing; }
    int currentCategory() const { return m_category; }
    void setCategory(int index);

private:
    void rebuild();
    void refreshReadings();
    // Shows the current reading on a device or link card of the lists.
    void applyReading(QWidget* row, const QString& language, qint64 nowSecs) const;
    QWidget* buildBody();
    QWidget* buildTowerStrip();
    QWidget* buildSearchBar();
    QWidget* buildCategoryTabs();
    QWidget* buildPage(int index);
    void openMenu(const MonitoredDevice& device);
    void openClientsOrPorts(const MonitoredDevice& device);
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    ClientSource clientSource() const;
    void openTowers();
    void editDevice(const MonitoredDevice& device);
    QString language() const;

    QPointer<AppController> m_controller;
    QPointer<DevicesFilterNotifier> m_filter;
    QPointer<ManageTowersAction> m_towers;
    DevicesScreenState* m_state;
    std::unique_ptr<DeviceEditing> m_editing;
    AnimationActivity* m_activity;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    QStackedWidget* m_pages = nullptr;
    int m_category = 0;
    QString m_shapeKey;
    QString m_countsKey;
    // The pages' lists: only the cards near the view are built.
    QList<QPointer<AnchoredRowList>> m_lists;
};

} // namespace orvex
