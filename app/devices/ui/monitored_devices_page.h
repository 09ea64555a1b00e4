#pragma once

#include "app/kit/page_frames.h"

#include <QHash>
#include <QPointer>

class QStackedWidget;
class QVBoxLayout;

namespace orvex {

class AppController;
class MonitoredDeviceRow;
class MonitoredDevicesState;

// The devices whose going down raises an alert, grouped by category, each with its watch switch.
class MonitoredDevicesPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit MonitoredDevicesPage(AppController& controller, QWidget* parent = nullptr);

    MonitoredDevicesState& state() const { return *m_state; }
    // The rows of a device id (a device can be listed twice).
    QList<MonitoredDeviceRow*> rowsOf(const QString& id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void buildList();

    QPointer<AppController> m_controller;
    QString m_language;
    MonitoredDevicesState* m_state;
    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    QWidget* m_errorPage;
    QWidget* m_emptyPage;
    QWidget* m_listPage;
    QVBoxLayout* m_list = nullptr;
    QMultiHash<QString, QPointer<MonitoredDeviceRow>> m_rows;
    bool m_wasLoading = true;
    bool m_loadAsked = false;
};

} // namespace orvex
