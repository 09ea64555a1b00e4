#pragma once

#include "app/devices/device_entry.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

class BackendClient;

// The interfaces a device reports, read with the form's current sign-in data, the default first.
// It reads once when it opens and again on retry; a reply after it closed is dropped.
class InterfacePicker final : public QWidget
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    // `earthlink`: the current management system is EarthLink.
    InterfacePicker(
        InterfaceProbe probe, QString current, ClientSource clients, bool earthlink, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    const std::optional<DeviceInterfacesReply>& reply() const { return m_reply; }
    QList<InterfaceRow> rows() const;
    void load();

signals:
    // One redraw.
    void changed();

private:
    void rebuild();

    InterfaceProbe m_probe;
    QString m_current;
    ClientSource m_clients;
    bool m_earthlink;
    std::optional<DeviceInterfacesReply> m_reply;
    std::optional<QString> m_errorKey;
    bool m_loading = false;
    QString m_language;
    QWidget* m_header;
    QVBoxLayout* m_list;
};

// Shows the picker as a sheet: the chosen name, the empty text for the default, none when closed.
QCoro::Task<std::optional<QString>> showInterfacePicker(
    QWidget* context, QString current, InterfaceProbe probe, InterfacePicker::ClientSource clients, bool earthlink);

} // namespace orvex
