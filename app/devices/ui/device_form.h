#pragma once

#include "app/devices/device_forms.h"
#include "app/devices/ui/device_form_controls.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace orvex {

class GradientButton;
class PasswordField;

using DeviceSaveCallback = std::function<QCoro::Task<bool>(DeviceDraft)>;
using LinkSaveCallback = std::function<QCoro::Task<bool>(LinkDraft)>;

QString deviceFormTitle(bool editing, bool isSwitch, QStringView language);
QString linkFormTitle(bool editing, QStringView language);

// The add and edit form of a broadcast device or switch. Errors show from the first save tap on;
// the save runs the callback once at a time and closes the sheet with true only when it gave true,
// else every input stays as typed.
class DeviceForm final : public QWidget
{
    Q_OBJECT
public:
    DeviceForm(QList<Tower> towers, std::optional<MonitoredDevice> device, const QString& initialTowerId, bool isSwitch,
        DeviceSaveCallback save, InterfacePickerOpener picker, QWidget* parent = nullptr);

    const DeviceFormValues& values() const { return m_values; }
    bool isBusy() const { return m_busy; }
    bool isSubmitted() const { return m_submitted; }
    void save();

    DeviceTypePicker* typePicker() const { return m_typePicker; }
    DeviceFormField* addressField() const { return m_address; }
    DeviceFormField* userField() const { return m_user; }
    PasswordField* passwordField() const { return m_password; }
    DeviceFormField* communityField() const { return m_community; }
    DeviceFormField* nameField() const { return m_name; }
    DeviceFormField* newTowerField() const { return m_newTower; }
    DeviceFormField* portField() const { return m_port; }
    SegmentedChoice* versionChoice() const { return m_version; }
    TowerPicker* towerPicker() const { return m_towers; }
    AdvancedSettingsPanel* advancedPanel() const { return m_advanced; }
    InterfaceField* interfaceField() const { return m_interface; }
    GradientButton* submitButton() const { return m_submit; }

private:
    void refresh();
    void pickType(const QString& type);

    QList<Tower> m_towerList;
    std::optional<MonitoredDevice> m_device;
    bool m_isSwitch;
    DeviceSaveCallback m_save;
    QString m_language;
    DeviceFormValues m_values;
    bool m_busy = false;
    bool m_submitted = false;
    bool m_filling = true;

    DeviceTypePicker* m_typePicker;
    DeviceTypeNote* m_note;
    DeviceFormField* m_address;
    SegmentedChoice* m_version;
    DeviceFormField* m_community;
    DeviceFormField* m_user;
    PasswordField* m_password;
    SegmentedChoice* m_auth;
    PasswordField* m_privacyPassword;
    SegmentedChoice* m_privacy;
    DeviceFormField* m_name;
    TowerPicker* m_towers;
    DeviceFormField* m_newTower;
    AdvancedSettingsPanel* m_advanced;
    DeviceFormField* m_port;
    InterfaceField* m_interface;
    GradientButton* m_submit;
};

// One end's fields of the link form.
struct LinkEndWidgets
{
    LinkEndCard* card = nullptr;
    DeviceFormField* address = nullptr;
    DeviceFormField* community = nullptr;
    PasswordField* password = nullptr;
    DeviceFormField* user = nullptr;
    DeviceFormField* name = nullptr;
};

// The add and edit form of a point-to-point link: a master end and an optional far end.
class LinkForm final : public QWidget
{
    Q_OBJECT
public:
    LinkForm(QList<Tower> towers, std::optional<DeviceLink> link, const QString& initialTowerId, LinkSaveCallback save,
        InterfacePickerOpener picker, QWidget* parent = nullptr);

    const LinkFormValues& values() const { return m_values; }
    bool isBusy() const { return m_busy; }
    void save();

    DeviceTypePicker* masterTypePicker() const { return m_masterTypes; }
    DeviceTypePicker* farTypePicker() const { return m_farTypes; }
    FormSwitchRow* otherBrandRow() const { return m_otherBrand; }
    FormSwitchRow* alikeRow() const { return m_alike; }
    const LinkEndWidgets& master() const { return m_master; }
    const LinkEndWidgets& far() const { return m_far; }
    TowerPicker* towerPicker() const { return m_towers; }
    DeviceFormField* newTowerField() const { return m_newTower; }
    AdvancedSettingsPanel* advancedPanel() const { return m_advanced; }
    DeviceFormField* masterPortField() const { return m_masterPort; }
    InterfaceField* masterInterface() const { return m_masterInterface; }
    InterfaceField* farInterface() const { return m_farInterface; }
    GradientButton* submitButton() const { return m_submit; }

private:
    void refresh();
    LinkEndWidgets buildEnd(bool master, LinkEndFields& fields);

    QList<Tower> m_towerList;
    std::optional<DeviceLink> m_link;
    LinkSaveCallback m_save;
    QString m_language;
    LinkFormValues m_values;
    bool m_busy = false;
    bool m_submitted = false;
    bool m_filling = true;

    DeviceTypePicker* m_masterTypes;
    DeviceTypeNote* m_note;
    FormSwitchRow* m_otherBrand;
    DeviceTypePicker* m_farTypes;
    FormSwitchRow* m_alike;
    LinkEndWidgets m_master;
    LinkEndWidgets m_far;
    TowerPicker* m_towers;
    DeviceFormField* m_newTower;
    AdvancedSettingsPanel* m_advanced;
    DeviceFormField* m_masterPort;
    InterfaceField* m_masterInterface;
    InterfaceField* m_farInterface;
    GradientButton* m_submit;
};

// The forms as sheets; true when saved.
QCoro::Task<bool> showDeviceForm(QWidget* context, QList<Tower> towers, std::optional<MonitoredDevice> device,
    QString initialTowerId, bool isSwitch, DeviceSaveCallback save, InterfacePickerOpener picker);
QCoro::Task<bool> showLinkForm(QWidget* context, QList<Tower> towers, std::optional<DeviceLink> link,
    QString initialTowerId, LinkSaveCallback save, InterfacePickerOpener picker);

} // namespace orvex
