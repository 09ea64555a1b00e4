#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

class CircularSpinner;
class ElidedLabel;
class ValueAnimation;

// The on/off switch of settings rows, in the theme's colours.
class AppSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    ValueAnimation* m_position;
};

// One row of a grouped list: consecutive frames read as one rounded card with dividers.
class GroupedRowFrame final : public QWidget
{
    Q_OBJECT
public:
    GroupedRowFrame(bool isFirst, bool isLast, QWidget* child, QWidget* parent = nullptr);

    void setPosition(bool isFirst, bool isLast);
    bool isFirst() const { return m_first; }
    bool isLast() const { return m_last; }
    QWidget* child() const { return m_child; }

    // The frame's outline, also its clip.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_first;
    bool m_last;
    QPointer<QWidget> m_child;
};

// The icon of a device type ("mikrotik", "ubnt", ...; compared exactly), generic for the rest.
Icon deviceBrandIcon(const QString& type);

// The row of a device in the list of devices watched for alerts: brand icon, name, address and
// the watch switch (a spinner while its change is saved).
class MonitoredDeviceRow final : public QWidget
{
    Q_OBJECT
public:
    explicit MonitoredDeviceRow(QWidget* parent = nullptr);

    void setDevice(const QString& name, const QString& ipAddress, const QString& type, bool alertMonitored);
    void setBusy(bool busy);
    // Runs with the wanted value of the device's watch flag.
    void setOnChanged(std::function<void(bool)> onChanged) { m_onChanged = std::move(onChanged); }

    bool isBusy() const { return m_busy; }
    AppSwitch* monitoredSwitch() const { return m_switch; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void alignAddress();
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_name;
    QLabel* m_address;
    class BrandBox* m_brand;
    AppSwitch* m_switch;
    CircularSpinner* m_spinner;
    std::function<void(bool)> m_onChanged;
    bool m_busy = false;
    bool m_monitored = false;
};

} // namespace orvex
