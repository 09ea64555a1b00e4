#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// The rules the device and link forms share about device types: how a type is shown and signs
// in, its default user and port, how the address field is read and checked, the default name and
// the Cisco SNMP text. Pure. Types compare exactly, except `brandLabelOf`, which lower-cases.

enum class SignInMode { userpass, password, snmp };

QString brandLabelOf(const QString& type);
SignInMode signInModeOf(const QString& type);
QString defaultUserOf(const QString& type);
int defaultPortOf(const QString& type);
QString portLabelOf(const QString& type, QStringView language);
// The interface a device of the type carries its traffic on when none is named.
QString defaultInterfaceFor(const QString& type);

struct DeviceAddress
{
    QString host;
    int port = 0;
    bool operator==(const DeviceAddress&) const = default;
};

// "scheme://10.0.0.5:880/status" gives 10.0.0.5 and 880; two colons (an IPv6 address) stay whole.
DeviceAddress parseDeviceAddress(const QString& text);
// None when the host is a dotted quad of at most 255 each or a host name; else the message.
std::optional<QString> validateDeviceAddress(const QString& text, QStringView language);
// The brand label, a blank and the host ("UBNT" alone without a host).
QString defaultNameOf(const QString& type, const QString& host);

// A Cisco device's SNMP settings as the form holds them.
struct CiscoSnmp
{
    bool v3 = false;
    QString community; // v2c
    QString authProtocol = QStringLiteral("SHA"); // "MD5", "SHA", "SHA256"
    QString privacyProtocol = QStringLiteral("AES"); // "AES", "DES"
    QString privacyPassword; // as typed
    bool operator==(const CiscoSnmp&) const = default;
};

// The stored text: the community ("public" when blank) or "v3|auth|priv|password".
QString packCiscoSnmp(const CiscoSnmp& snmp);
// A stored community read back; "v3|..." turns v3 on and leaves the community empty.
CiscoSnmp decodeCiscoSnmp(const QString& stored);

// What the interface picker signs in with: the form's fields at the moment it is opened.
struct InterfaceProbe
{
    QString type;
    QString host;
    QString username; // as typed
    QString password; // as typed
    int port = 0;
    bool isNew = false;
    QString snmp; // a Cisco device's SNMP text, else empty
    bool operator==(const InterfaceProbe&) const = default;
};

// What the device form hands its save callback.
struct DeviceDraft
{
    QString towerId; // empty for no tower and for a new one
    QString newTowerName;
    QString type;
    QString name;
    QString host;
    QString username;
    QString password;
    QString snmpCommunity;
    int port = 0; // 0: the type's default
    QString interfaceName;
    bool operator==(const DeviceDraft&) const = default;
};

struct LinkEndDraft
{
    QString type;
    QString name;
    QString host;
    QString username;
    QString password;
    QString snmpCommunity;
    int port = 0;
    QString interfaceName;
    bool operator==(const LinkEndDraft&) const = default;
};

struct LinkDraft
{
    QString towerId;
    QString newTowerName;
    LinkEndDraft master;
    LinkEndDraft slave;
    bool operator==(const LinkDraft&) const = default;
};

// One interface a device reported.
struct DeviceInterface
{
    QString name;
    QString type;
    bool running = false;
    bool disabled = false;
    QString comment;
    bool operator==(const DeviceInterface&) const = default;
};

// The reply of "interfaces.php": ok only for the JSON true.
struct DeviceInterfacesReply
{
    bool ok = false;
    QString error;
    QString defaultName;
    QList<DeviceInterface> interfaces;

    static DeviceInterfacesReply fromJson(const JsonObject& json);
    bool operator==(const DeviceInterfacesReply&) const = default;
};

// The text key for a failed read; "api_closed" of a new MikroTik in the EarthLink system has a
// key of its own (its API is closed by that network's default).
QString interfaceErrorKey(const QString& code, bool earthlink, bool isNew, const QString& type);

enum class InterfaceKind { ethernet, bridge, wireless, vlan, lte, tunnel, other };
InterfaceKind interfaceKindOf(const QString& type);

// One row of the interface picker.
struct InterfaceRow
{
    enum class Dot { none, grey, green, red };
    QString title;
    QString subtitle;
    InterfaceKind kind = InterfaceKind::other;
    Dot dot = Dot::none;
    bool selected = false;
    QString result; // what the sheet closes with
    bool operator==(const InterfaceRow&) const = default;
};

// The default row, the row of a current name the device does not report, then one per interface.
QList<InterfaceRow> interfacePickerRows(const std::optional<DeviceInterfacesReply>& reply, const QString& current,
    const QString& type, QStringView language);

} // namespace orvex
