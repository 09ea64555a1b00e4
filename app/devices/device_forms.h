#pragma once

#include "app/devices/device_entry.h"
#include "app/devices/device_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// What the device and link forms hold, apart from their widgets: the fields as typed and the
// choices, how they start, what a change of type does, when they may be saved, their errors and
// the drafts and interface probes they hand on. Pure.

inline const QString kNewTowerChoice = QStringLiteral("__new__");

// A tower choice that names no listed tower shows, and is sent, as no tower.
QString effectiveTowerChoice(const QString& choice, const QList<Tower>& towers);

// The types a form offers, in order; a stored type outside them is offered too.
QStringList deviceTypeChoices(bool isSwitch);
QStringList linkTypeChoices();

struct DeviceFormValues
{
    QString towerChoice;
    QString type = QStringLiteral("mikrotik");
    bool advancedOpen = false;
    bool snmpV3 = false;
    QString authProtocol = QStringLiteral("SHA");
    QString privacyProtocol = QStringLiteral("AES");
    QString newTowerName;
    QString name;
    QString address;
    QString user; // the SNMP v3 user too
    QString password; // the auth password too
    QString community;
    QString port;
    QString interfaceName;
    QString privacyPassword;
    bool operator==(const DeviceFormValues&) const = default;
};

DeviceFormValues initialDeviceForm(const std::optional<MonitoredDevice>& device, const QString& initialTowerId);
// An untouched default user follows the type; Ruijie and Cisco get "public" in a blank community.
void changeDeviceType(DeviceFormValues& values, const QString& type);
CiscoSnmp ciscoSnmpOf(const DeviceFormValues& values);

// The messages under the fields once the form was submitted; none where a field is fine.
struct DeviceFormErrors
{
    std::optional<QString> address;
    std::optional<QString> v3User;
    std::optional<QString> password; // Mimosa's web password and TP-Link's password
    std::optional<QString> newTowerName;
    bool any() const { return address || v3User || password || newTowerName; }
};
DeviceFormErrors deviceFormErrors(const DeviceFormValues& values, QStringView language);
bool isDeviceFormValid(const DeviceFormValues& values);
DeviceDraft deviceDraftOf(
    const DeviceFormValues& values, const std::optional<MonitoredDevice>& editing, const QList<Tower>& towers);
InterfaceProbe deviceProbeOf(const DeviceFormValues& values, bool isNew);

// One end's fields as typed; the far end has no port.
struct LinkEndFields
{
    QString name;
    QString address;
    QString user;
    QString password;
    QString community;
    QString port;
    QString interfaceName;
    bool operator==(const LinkEndFields&) const = default;
};

struct LinkFormValues
{
    QString towerChoice;
    QString masterType = QStringLiteral("mikrotik");
    QString chosenFarType = QStringLiteral("mikrotik");
    bool farOtherBrand = false;
    bool bothAlike = true;
    bool advancedOpen = false;
    QString newTowerName;
    LinkEndFields master;
    LinkEndFields far;

    // The far type in effect: the master's while the far end is not another brand.
    QString farType() const { return farOtherBrand ? chosenFarType : masterType; }
    bool sameSignIn() const { return bothAlike && signInModeOf(masterType) == signInModeOf(farType()); }
    bool hasFarEnd() const { return !parseDeviceAddress(far.address).host.isEmpty(); }
    bool operator==(const LinkFormValues&) const = default;
};

LinkFormValues initialLinkForm(const std::optional<DeviceLink>& link, const QString& initialTowerId);
void changeMasterType(LinkFormValues& values, const QString& type);
void changeFarType(LinkFormValues& values, const QString& type);
// Off puts the far type back to the master's; no field is cleared.
void setFarOtherBrand(LinkFormValues& values, bool on);

struct LinkFormErrors
{
    std::optional<QString> masterAddress;
    std::optional<QString> farAddress;
    std::optional<QString> masterPassword;
    std::optional<QString> farPassword;
    std::optional<QString> newTowerName;
    bool any() const { return masterAddress || farAddress || masterPassword || farPassword || newTowerName; }
};
LinkFormErrors linkFormErrors(const LinkFormValues& values, QStringView language);
bool isLinkFormValid(const LinkFormValues& values);
LinkDraft linkDraftOf(
    const LinkFormValues& values, const std::optional<DeviceLink>& editing, const QList<Tower>& towers);
InterfaceProbe masterProbeOf(const LinkFormValues& values, bool isNew);
InterfaceProbe farProbeOf(const LinkFormValues& values, bool hasStoredSlave);

} // namespace orvex
