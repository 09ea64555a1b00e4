#pragma once

#include "app/devices/device_records.h"
#include "app/kit/app_card.h"

#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace orvex {

class CardIconButton;
class DeviceAvatar;
class DeviceChip;
class DeviceStatusLine;
class FlowRow;
class IconLabel;
class TxRxPanel;

// What a card does on a gesture; the tab's state answers.
struct DeviceCardActions
{
    std::function<void(const MonitoredDevice&)> toggle; // tap: the live panel
    std::function<void(const MonitoredDevice&)> menu; // press and hold, or right click
    std::function<void(const MonitoredDevice&)> clients; // the clients or ports figure
    std::function<void(const MonitoredDevice&)> edit;
    std::function<void(const MonitoredDevice&)> remove;
};

// Tap, press and hold (500 ms) and right click on a surface.
class PressSurface : public AppCard
{
    Q_OBJECT
public:
    explicit PressSurface(QWidget* parent = nullptr);
    std::function<void()> onTap;
    std::function<void()> onHold;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_hold;
    bool m_held = false;
};

// One broadcast device or switch: avatar with its status dot, title with the muted mark and the
// edit and delete buttons, address link, status and firmware lines, the chips, a problem line,
// and while open the live TX/RX panel.
class DeviceCard final : public PressSurface
{
    Q_OBJECT
public:
    DeviceCard(MonitoredDevice device, bool showClients, DeviceCardActions actions, QWidget* parent = nullptr);

    void setReading(const DeviceStatus* status, bool expanded, bool loading, const QString& language, qint64 nowSecs);
    const MonitoredDevice& device() const { return m_device; }
    DeviceStatusLine* statusLine() const { return m_statusLine; }
    TxRxPanel* panel() const { return m_panel; }
    QString chipTexts() const;
    // The guide's anchors of the first broadcast card: the card, its edit button, its clients
    // figure and its read method.
    void markForGuide();

private:
    void anchorChips();

    // What the card shows was read from.
    struct Shown
    {
        std::optional<DeviceStatus> status;
        bool expanded = false;
        bool loading = false;
        QString language;
        bool muted = false;
        qint64 downMinutes = -1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool light = true; // the theme's colours
        bool operator==(const Shown&) const = default;
    };

    MonitoredDevice m_device;
    std::optional<Shown> m_shown;
    bool m_showClients;
    DeviceCardActions m_actions;
    DeviceAvatar* m_avatar;
    QLabel* m_title;
    IconLabel* m_mutedMark;
    IconLabel* m_chevron;
    DeviceStatusLine* m_statusLine;
    QLabel* m_version;
    QHBoxLayout* m_chipRow;
    FlowRow* m_chips; // wraps in a narrow window rather than cutting a chip
    QLabel* m_problem;
    TxRxPanel* m_panel;
    QString m_chipKey;
    QWidget* m_edit = nullptr;
    QWidget* m_clientsChip = nullptr;
    QWidget* m_readMethod = nullptr;
    bool m_guided = false;
};

// A point-to-point link: its header, then the master end and the slave end side by side with a
// connector that glows green while both answer; a link without slave shows the master alone.
class LinkPairCard final : public AppCard
{
    Q_OBJECT
public:
    LinkPairCard(DeviceLink link, DeviceCardActions actions, QWidget* parent = nullptr);
    ~LinkPairCard() override;

    void setReadings(const std::function<const DeviceStatus*(const QString&)>& statusOf, const QSet<QString>& expanded,
        const QSet<QString>& loading, const QString& language, qint64 nowSecs);
    const DeviceLink& link() const { return m_link; }

private:
    struct End;
    DeviceLink m_link;
    DeviceCardActions m_actions;
    QList<End*> m_ends;
    QWidget* m_connector = nullptr;
    bool m_bothOnline = false;
};

} // namespace orvex
