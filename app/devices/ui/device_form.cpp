/*
 * Builds the form for a device or switch and the form for a two-ended link, and shows each in a
 * bottom sheet whose task gives true once a save succeeded. Handlers write what the user enters
 * into m_values, and refresh() then derives errors, labels, visibility and the button from those
 * values, so the values and not the widgets are the form's state. While m_filling is set, text
 * handlers still store their text but skip refresh(), which lets code fill several fields before
 * one refresh. save() checks the values, marks the form busy and leaves the end to finishSave().
 */
#include "app/devices/ui/device_form.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString leftEmptyNote(QStringView language, const QString& name)
{
    return pickByLanguage(language, u"إن تركته فارغاً يُسمّى: "_s, u"Left empty, it is named: "_s) + name;
}

QString webPasswordLabel(QStringView language)
{
    return pickByLanguage(language, u"كلمة مرور واجهة الويب"_s, u"Web interface password"_s);
}

// Shown only after the first save tap.
std::optional<QString> shownError(bool submitted, const std::optional<QString>& error)
{
    return submitted ? error : std::nullopt;
}

void setPasswordError(PasswordField* field, const std::optional<QString>& error)
{
    // No error is an empty text. An unchanged text is not set again, since refresh() comes here on
    // each keystroke.
    if (field->errorText() != error.value_or(QString()))
        field->setErrorText(error.value_or(QString()));
}

// Puts a value into a field without the field's change running the form's reaction again.
void fill(QLineEdit* edit, const QString& text)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so equal text is
    // left alone. For differing text the callers rely on m_filling to hold refresh() back.
    if (edit->text() != text)
        edit->setText(text);
}

GradientButton* makeSubmitButton(QWidget* parent)
{
    // Made without text, because the label depends on the busy and editing state; refresh() sets
    // it through submitLabel().
    auto* button = new GradientButton(QString(), parent);
    button->setObjectName(u"formSubmit"_s);
    button->setIconGlyph(Icon::checkCircle);
    return button;
}

QString submitLabel(bool busy, bool editing, const QString& adding, QStringView language)
{
    // Busy wins over editing: while a save runs the button reads "saving" both for a new entry and
    // for a changed one.
    if (busy)
        return appText(language, "saving");
    return editing ? pickByLanguage(language, u"حفظ التغييرات"_s, u"Save changes"_s) : adding;
}

DeviceFormField* makeAddressField(QWidget* parent, const QString& hint, QStringView language)
{
    auto* field = new DeviceFormField(pickByLanguage(language, u"عنوان IP"_s, u"IP address"_s), Icon::lan,
        DeviceFormField::Keyboard::address, true, parent);
    field->setHint(hint);
    return field;
}

// Waits for the save callback; while the form is there, clears its busy mark and closes its
// sheet with true when the callback gave true. A failure leaves every input as it is.
QCoro::Task<> finishSave(QPointer<QWidget> form, QCoro::Task<bool> saving, std::function<void()> clearBusy)
{
    // The user can close the sheet while the save runs, which destroys the form, hence the
    // QPointer. clearBusy captures the form as a plain this, so it must not be called before the
    // test below.
    const bool saved = co_await saving;
    if (!form)
        co_return;
    clearBusy();
    // showInSection() receives this QVariant as the sheet's result and turns it into the true that
    // the opener waits for.
    if (saved)
        closeRoute(form, QVariant(true));
}

} // namespace

QString deviceFormTitle(bool editing, bool isSwitch, QStringView language)
{
    if (isSwitch)
        return editing ? pickByLanguage(language, u"تعديل السويتش"_s, u"Edit the switch"_s)
                       : pickByLanguage(language, u"إضافة سويتش"_s, u"Add a switch"_s);
    return editing ? pickByLanguage(language, u"تعديل الجهاز"_s, u"Edit the device"_s)
                   : pickByLanguage(language, u"إضافة جهاز"_s, u"Add a device"_s);
}

QString linkFormTitle(bool editing, QStringView language)
{
    return editing ? pickByLanguage(language, u"تعديل الرابط"_s, u"Edit the link"_s)
                   : pickByLanguage(language, u"إضافة رابط"_s, u"Add a link"_s);
}

// Builds each widget once, in the order shown on screen, including those the current type does not
// need; refresh() decides later what is visible. The initial texts go in at the end, when the
// widgets that refresh() touches exist.
DeviceForm::DeviceForm(QList<Tower> towers, std::optional<MonitoredDevice> device, const QString& initialTowerId,
    bool isSwitch, DeviceSaveCallback save, InterfacePickerOpener picker, QWidget* parent)
    : QWidget(parent),
      m_towerList(std::move(towers)),
      m_device(std::move(device)),
      m_isSwitch(isSwitch),
      m_save(std::move(save)),
      m_language(LanguageScope::current().code())
{
    setObjectName(u"DeviceForm"_s);
    // Has to come before the widgets, as the pickers, the choices and the panel take their
    // starting state from m_values.
    m_values = initialDeviceForm(m_device, initialTowerId);
    const QString& lang = m_language;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Makes a text handler for one member of m_values. The member pointer is captured by value, so
    // the handler stays valid after the constructor returns. The text is stored even during
    // filling; only refresh() is skipped, because it would reach widgets that are not built yet.
    const auto onText = [this](QString DeviceFormValues::*member) {
        return [this, member](const QString& text) {
            m_values.*member = text;
            if (!m_filling)
                refresh();
        };
    };

    column->addWidget(formGroupTitle(Icon::router, pickByLanguage(lang, u"نوع الجهاز"_s, u"Device type"_s), this));
    m_typePicker = new DeviceTypePicker(
        deviceTypeChoices(isSwitch), m_values.type, false, [this](const QString& type) { pickType(type); }, this);
    column->addWidget(m_typePicker);
    m_note = new DeviceTypeNote(m_values.type, this);
    column->addWidget(m_note);

    column->addWidget(
        formGroupTitle(Icon::vpnKey, pickByLanguage(lang, u"العنوان والدخول"_s, u"Address and sign-in"_s), this));
    m_address = makeAddressField(this, u"192.168.1.20"_s, lang);
    m_address->setObjectName(u"address"_s);
    m_address->setOnChange(onText(&DeviceFormValues::address));
    column->addWidget(m_address);
    m_version = new SegmentedChoice(
        {u"v2c"_s, u"v3"_s}, {u"SNMP v2c"_s, u"SNMP v3"_s}, m_values.snmpV3 ? u"v3"_s : u"v2c"_s,
        [this](const QString& value) {
            // The choice works with strings while the form keeps a bool: "v3" gives true, and
            // "v2c" gives false.
            m_values.snmpV3 = value == u"v3";
            refresh();
        },
        this);
    column->addWidget(m_version);
    m_community
        = new DeviceFormField(appText(lang, "snmp_community"), Icon::key, DeviceFormField::Keyboard::text, true, this);
    m_community->setObjectName(u"community"_s);
    m_community->setHint(u"public"_s);
    m_community->setOnChange(onText(&DeviceFormValues::community));
    column->addWidget(m_community);
    m_user = new DeviceFormField(appText(lang, "user"), Icon::person, DeviceFormField::Keyboard::text, true, this);
    m_user->setObjectName(u"user"_s);
    m_user->setOnChange(onText(&DeviceFormValues::user));
    column->addWidget(m_user);
    m_password = formPasswordField(appText(lang, "password"), onText(&DeviceFormValues::password));
    m_password->setObjectName(u"password"_s);
    column->addWidget(m_password);
    // The first list holds the values kept in authProtocol, the second the labels: picking
    // "SHA-256" stores "SHA256". The lists must stay in the same order.
    m_auth = new SegmentedChoice(
        {u"MD5"_s, u"SHA"_s, u"SHA256"_s}, {u"MD5"_s, u"SHA"_s, u"SHA-256"_s}, m_values.authProtocol,
        [this](const QString& value) {
            m_values.authProtocol = value;
            refresh();
        },
        this);
    column->addWidget(m_auth);
    m_privacyPassword = formPasswordField(
        pickByLanguage(lang, u"كلمة مرور التشفير (priv) — اختيارية"_s, u"Privacy password (optional)"_s),
        onText(&DeviceFormValues::privacyPassword));
    m_privacyPassword->setObjectName(u"privacyPassword"_s);
    column->addWidget(m_privacyPassword);
    m_privacy = new SegmentedChoice(
        {u"AES"_s, u"DES"_s}, {u"AES"_s, u"DES"_s}, m_values.privacyProtocol,
        [this](const QString& value) {
            m_values.privacyProtocol = value;
            refresh();
        },
        this);
    column->addWidget(m_privacy);
    m_name = new DeviceFormField(
        pickByLanguage(lang, u"اسم الجهاز (اختياري)"_s, u"Device name (optional)"_s), Icon::label, {}, false, this);
    m_name->setObjectName(u"name"_s);
    m_name->setOnChange(onText(&DeviceFormValues::name));
    column->addWidget(m_name);

    column->addWidget(formGroupTitle(Icon::cellTower, pickByLanguage(lang, u"البرج"_s, u"Tower"_s), this));
    // m_towerList is kept besides the picker, because save() needs it again to build the draft.
    m_towers = new TowerPicker(
        m_towerList, m_values.towerChoice,
        [this](const QString& value) {
            m_values.towerChoice = value;
            refresh();
        },
        this);
    column->addWidget(m_towers);
    m_newTower = new DeviceFormField(appText(lang, "new_tower_name"), Icon::cellTower, {}, false, this);
    m_newTower->setObjectName(u"newTower"_s);
    m_newTower->setOnChange(onText(&DeviceFormValues::newTowerName));
    column->addWidget(m_newTower);

    // The panel does not keep its own open state: a tap flips advancedOpen and refresh() passes it
    // back through setExpanded().
    m_advanced = new AdvancedSettingsPanel(
        m_values.advancedOpen,
        [this] {
            m_values.advancedOpen = !m_values.advancedOpen;
            refresh();
        },
        this);
    // The label stays empty here since it depends on the type; refresh() sets it together with the
    // default port as a hint.
    m_port
        = new DeviceFormField(QString(), Icon::settingsEthernet, DeviceFormField::Keyboard::number, true, m_advanced);
    m_port->setObjectName(u"port"_s);
    m_port->setOnChange(onText(&DeviceFormValues::port));
    m_advanced->fields()->addWidget(m_port);
    // The probe is built when the field asks for it, so it carries the address and sign-in as
    // typed by then. Its second argument is true while a new device is added.
    m_interface = new InterfaceField(
        appText(lang, "traffic_interface"), m_values.type,
        [this] { return deviceProbeOf(m_values, !m_device.has_value()); }, std::move(picker), m_advanced);
    m_interface->setObjectName(u"interface"_s);
    // This handler does not look at m_filling, so setValue() on the field has to wait until the
    // widgets used by refresh() have been built.
    connect(m_interface, &InterfaceField::valueChanged, this, [this](const QString& value) {
        m_values.interfaceName = value;
        refresh();
    });
    m_advanced->fields()->addWidget(m_interface);
    column->addWidget(m_advanced);

    m_submit = makeSubmitButton(this);
    // The constructor's parameter save hides the method of that name, so this-> is needed to reach
    // the method and not the callback.
    connect(m_submit, &QAbstractButton::clicked, this, [this] { this->save(); });
    column->addSpacing(6);
    column->addWidget(m_submit);

    fill(m_address->lineEdit(), m_values.address);
    fill(m_community->lineEdit(), m_values.community);
    fill(m_user->lineEdit(), m_values.user);
    fill(m_password->lineEdit(), m_values.password);
    fill(m_privacyPassword->lineEdit(), m_values.privacyPassword);
    fill(m_name->lineEdit(), m_values.name);
    fill(m_port->lineEdit(), m_values.port);
    m_interface->setValue(m_values.interfaceName);
    // From here on typing triggers refresh(). The call below sets labels, hints and visibility for
    // the first time.
    m_filling = false;
    refresh();
}

void DeviceForm::pickType(const QString& type)
{
    // Tapping the type already chosen must not run changeDeviceType(), which could replace a user
    // or community that was typed in.
    if (type == m_values.type)
        return;
    changeDeviceType(m_values, type);
    // Without the flag, filling the user field could run refresh() while the community field still
    // shows its old text. The fields are brought in line first, then refreshed once.
    m_filling = true;
    fill(m_user->lineEdit(), m_values.user);
    fill(m_community->lineEdit(), m_values.community);
    m_filling = false;
    refresh();
}

// Brings the widgets in line with m_values and may run at any time after construction. For "cisco"
// with snmpV3 set it shows version, user, password, auth and privacy and hides the community; with
// snmpV3 clear the community returns and the auth and privacy rows go.
void DeviceForm::refresh()
{
    const QString& lang = m_language;
    const DeviceFormValues& v = m_values;
    const QString& type = v.type;
    const bool cisco = type == u"cisco";
    // snmpV3 counts for Cisco alone. For another type the v3 rows stay hidden whatever the flag
    // holds.
    const bool v3 = cisco && v.snmpV3;
    const SignInMode mode = signInModeOf(type);
    // Worked out on each refresh but passed through shownError(), so a form nobody has tried to
    // save shows no errors. After the first tap they follow the typing.
    const DeviceFormErrors errors = deviceFormErrors(v, lang);
    m_typePicker->setSelected(type);
    m_note->setType(type);
    m_address->setErrorText(shownError(m_submitted, errors.address));
    m_version->setVisible(cisco);
    m_version->setSelected(v.snmpV3 ? u"v3"_s : u"v2c"_s);
    m_community->setVisible((cisco && !v3) || type == u"ruijie");
    m_user->setVisible(v3 || mode == SignInMode::userpass);
    m_user->field()->setLabel(
        v3 ? pickByLanguage(lang, u"مستخدم SNMP v3"_s, u"SNMP v3 user"_s) : appText(lang, "user"));
    m_user->setErrorText(shownError(m_submitted, errors.v3User));
    m_password->setVisible(v3 || mode != SignInMode::snmp);
    // Mimosa is tested first, then v3, and the plain label is what remains. The same field serves
    // as web password, SNMP v3 auth password or ordinary password.
    m_password->setLabel(type == u"mimosa" ? webPasswordLabel(lang)
            : v3 ? pickByLanguage(lang, u"كلمة مرور المصادقة (auth)"_s, u"Auth password"_s)
                 : appText(lang, "password"));
    setPasswordError(m_password, shownError(m_submitted, errors.password));
    m_auth->setVisible(v3);
    m_auth->setSelected(v.authProtocol);
    m_privacyPassword->setVisible(v3);
    m_privacy->setVisible(v3);
    m_privacy->setSelected(v.privacyProtocol);
    // The default name is made from the type and this host, so the note under the name changes
    // while the address is typed. A name of spaces alone counts as empty.
    const QString host = parseDeviceAddress(v.address).host;
    m_name->setSupportingText(v.name.trimmed().isEmpty() ? leftEmptyNote(lang, defaultNameOf(type, host)) : QString());
    m_towers->setSelected(v.towerChoice);
    m_newTower->setVisible(v.towerChoice == kNewTowerChoice);
    m_newTower->setErrorText(shownError(m_submitted, errors.newTowerName));
    // Hides the port and interface together for Ruijie. advancedOpen keeps its value, so the panel
    // comes back as it was when another type is picked.
    m_advanced->setVisible(type != u"ruijie");
    m_advanced->setExpanded(v.advancedOpen);
    m_port->field()->setLabel(portLabelOf(type, lang));
    // The default port is a hint and not a value, so an untouched port stays empty in m_values.
    m_port->setHint(QString::number(defaultPortOf(type)));
    m_interface->setVisible(type != u"mimosa");
    m_interface->setType(type);
    m_interface->setLabel(cisco ? pickByLanguage(lang, u"منفذ الترفك على البطاقة"_s, u"Port shown on the card"_s)
                                : appText(lang, "traffic_interface"));
    const QString adding = m_isSwitch ? pickByLanguage(lang, u"إضافة السويتش"_s, u"Add the switch"_s)
                                      : pickByLanguage(lang, u"إضافة الجهاز"_s, u"Add the device"_s);
    m_submit->setText(submitLabel(m_busy, m_device.has_value(), adding, lang));
    m_submit->setBusy(m_busy);
}

void DeviceForm::save()
{
    // Set before the check, so that the refresh below shows the errors of an invalid form. It is
    // not cleared again, not even after a failed save.
    m_submitted = true;
    refresh();
    // m_busy stops a second tap from starting a second save while the first still runs.
    if (!isDeviceFormValid(m_values) || m_busy || !m_save)
        return;
    // Must be set before m_save is called. A QCoro task starts running at once, so a callback that
    // finishes without waiting lets finishSave() clear the flag within this same call; setting it
    // afterwards would leave the form busy for good.
    m_busy = true;
    refresh();
    detach(finishSave(this, m_save(deviceDraftOf(m_values, m_device, m_towerList)), [this] {
        m_busy = false;
        refresh();
    }));
}

// Follows the same pattern as DeviceForm, with two ends whose sign-in fields come from buildEnd().
// The advanced panel offers a port for the master end only, but an interface for both.
LinkForm::LinkForm(QList<Tower> towers, std::optional<DeviceLink> link, const QString& initialTowerId,
    LinkSaveCallback save, InterfacePickerOpener picker, QWidget* parent)
    : QWidget(parent),
      m_towerList(std::move(towers)),
      m_link(std::move(link)),
      m_save(std::move(save)),
      m_language(LanguageScope::current().code())
{
    setObjectName(u"LinkForm"_s);
    m_values = initialLinkForm(m_link, initialTowerId);
    const QString& lang = m_language;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(
        formGroupTitle(Icon::link, pickByLanguage(lang, u"نوع أجهزة الرابط"_s, u"Link device type"_s), this));
    // The handler uses m_master, which buildEnd() fills further down, so it must not run before
    // the constructor is past that point. As in DeviceForm::pickType(), the user and community are
    // put back into their fields under m_filling and refreshed once.
    m_masterTypes = new DeviceTypePicker(
        linkTypeChoices(), m_values.masterType, false,
        [this](const QString& type) {
            changeMasterType(m_values, type);
            m_filling = true;
            fill(m_master.user->lineEdit(), m_values.master.user);
            fill(m_master.community->lineEdit(), m_values.master.community);
            m_filling = false;
            refresh();
        },
        this);
    column->addWidget(m_masterTypes);
    m_note = new DeviceTypeNote(m_values.masterType, this);
    column->addWidget(m_note);
    m_otherBrand = new FormSwitchRow(
        pickByLanguage(lang, u"الطرف الثاني من نوع آخر"_s, u"The far end is another brand"_s), m_values.farOtherBrand,
        [this](bool on) {
            setFarOtherBrand(m_values, on);
            refresh();
        },
        this);
    m_otherBrand->setObjectName(u"otherBrand"_s);
    column->addWidget(m_otherBrand);
    m_farTypes = new DeviceTypePicker(
        linkTypeChoices(), m_values.farType(), true,
        [this](const QString& type) {
            changeFarType(m_values, type);
            m_filling = true;
            fill(m_far.user->lineEdit(), m_values.far.user);
            fill(m_far.community->lineEdit(), m_values.far.community);
            m_filling = false;
            refresh();
        },
        this);
    m_farTypes->setObjectName(u"farTypes"_s);
    column->addWidget(m_farTypes);
    m_alike = new FormSwitchRow(
        pickByLanguage(lang, u"نفس بيانات الدخول للطرفين"_s, u"Both ends sign in alike"_s), m_values.bothAlike,
        [this](bool on) {
            m_values.bothAlike = on;
            refresh();
        },
        this);
    m_alike->setObjectName(u"alike"_s);
    column->addWidget(m_alike);

    // The handlers made in buildEnd() keep references into m_values.master and m_values.far, so
    // what is passed here must be part of the form itself and not a local copy.
    m_master = buildEnd(true, m_values.master);
    column->addWidget(m_master.card);
    m_far = buildEnd(false, m_values.far);
    column->addWidget(m_far.card);

    column->addWidget(formGroupTitle(Icon::cellTower, pickByLanguage(lang, u"البرج"_s, u"Tower"_s), this));
    m_towers = new TowerPicker(
        m_towerList, m_values.towerChoice,
        [this](const QString& value) {
            m_values.towerChoice = value;
            refresh();
        },
        this);
    column->addWidget(m_towers);
    m_newTower = new DeviceFormField(appText(lang, "new_tower_name"), Icon::cellTower, {}, false, this);
    m_newTower->setObjectName(u"newTower"_s);
    m_newTower->setOnChange([this](const QString& text) {
        m_values.newTowerName = text;
        if (!m_filling)
            refresh();
    });
    column->addWidget(m_newTower);

    m_advanced = new AdvancedSettingsPanel(
        m_values.advancedOpen,
        [this] {
            m_values.advancedOpen = !m_values.advancedOpen;
            refresh();
        },
        this);
    m_masterPort
        = new DeviceFormField(QString(), Icon::settingsEthernet, DeviceFormField::Keyboard::number, true, m_advanced);
    m_masterPort->setObjectName(u"masterPort"_s);
    m_masterPort->setOnChange([this](const QString& text) {
        m_values.master.port = text;
        if (!m_filling)
            refresh();
    });
    m_advanced->fields()->addWidget(m_masterPort);
    const QString iface = appText(lang, "traffic_interface") + u" — "_s;
    // The picker opener is copied here because the far end's field needs it too; that one takes it
    // by move.
    m_masterInterface = new InterfaceField(
        iface + appText(lang, "master_device"), m_values.masterType,
        [this] { return masterProbeOf(m_values, !m_link.has_value()); }, picker, m_advanced);
    m_masterInterface->setObjectName(u"masterInterface"_s);
    connect(m_masterInterface, &InterfaceField::valueChanged, this, [this](const QString& value) {
        m_values.master.interfaceName = value;
        refresh();
    });
    m_advanced->fields()->addWidget(m_masterInterface);
    // The flag has the opposite sense of the master's: masterProbeOf() gets true for a new link,
    // farProbeOf() gets true when the edited link already has a slave.
    m_farInterface = new InterfaceField(
        iface + appText(lang, "slave_device"), m_values.farType(),
        [this] { return farProbeOf(m_values, m_link && m_link->slave); }, std::move(picker), m_advanced);
    m_farInterface->setObjectName(u"farInterface"_s);
    connect(m_farInterface, &InterfaceField::valueChanged, this, [this](const QString& value) {
        m_values.far.interfaceName = value;
        refresh();
    });
    m_advanced->fields()->addWidget(m_farInterface);
    column->addWidget(m_advanced);

    m_submit = makeSubmitButton(this);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { this->save(); });
    column->addSpacing(6);
    column->addWidget(m_submit);

    // Pairs each end's widgets with its own values, so that both ends are filled by the same
    // lines. The port and interfaces sit outside LinkEndWidgets and follow separately.
    for (auto [widgets, fields] : {std::pair{&m_master, &m_values.master}, std::pair{&m_far, &m_values.far}}) {
        fill(widgets->address->lineEdit(), fields->address);
        fill(widgets->community->lineEdit(), fields->community);
        fill(widgets->password->lineEdit(), fields->password);
        fill(widgets->user->lineEdit(), fields->user);
        fill(widgets->name->lineEdit(), fields->name);
    }
    fill(m_masterPort->lineEdit(), m_values.master.port);
    m_masterInterface->setValue(m_values.master.interfaceName);
    m_farInterface->setValue(m_values.far.interfaceName);
    m_filling = false;
    refresh();
}

// Makes the card and input fields for one end and returns their pointers; visibility and most
// changing labels are left to refresh(). The object names carry the end as a prefix, so
// "master.address" and "far.address" can be told apart.
LinkEndWidgets LinkForm::buildEnd(bool master, LinkEndFields& fields)
{
    const QString& lang = m_language;
    const AppColors& c = appColors();
    LinkEndWidgets w;
    const QString prefix = master ? u"master."_s : u"far."_s;
    w.card = new LinkEndCard(appText(lang, master ? "master_device" : "slave_device"),
        master ? QString() : pickByLanguage(lang, u"اختياري"_s, u"Optional"_s),
        master ? Icon::router : Icon::wifiTethering, master ? c.success : c.accent, this);
    w.card->setObjectName(prefix + u"card"_s);
    // Capturing target by reference binds to the string inside m_values, not to this function's
    // parameter, so the handler outlives buildEnd(). Assigning new text to that string is fine;
    // moving the fields elsewhere would break the handlers.
    const auto onText = [this](QString& target) {
        return [this, &target](const QString& text) {
            target = text;
            if (!m_filling)
                refresh();
        };
    };
    w.address = makeAddressField(w.card, master ? u"192.168.1.20"_s : u"192.168.1.21"_s, lang);
    w.address->setObjectName(prefix + u"address"_s);
    w.address->setOnChange(onText(fields.address));
    w.card->fields()->addWidget(w.address);
    w.community = new DeviceFormField(
        appText(lang, "snmp_community"), Icon::key, DeviceFormField::Keyboard::text, true, w.card);
    w.community->setObjectName(prefix + u"community"_s);
    w.community->setHint(u"public"_s);
    w.community->setOnChange(onText(fields.community));
    w.card->fields()->addWidget(w.community);
    w.user = new DeviceFormField(appText(lang, "user"), Icon::person, DeviceFormField::Keyboard::text, true, w.card);
    w.user->setObjectName(prefix + u"user"_s);
    w.user->setOnChange(onText(fields.user));
    w.card->fields()->addWidget(w.user);
    w.password = formPasswordField(appText(lang, "password"), onText(fields.password));
    w.password->setObjectName(prefix + u"password"_s);
    w.card->fields()->addWidget(w.password);
    w.name = new DeviceFormField(
        pickByLanguage(lang, u"الاسم (اختياري)"_s, u"Name (optional)"_s), Icon::label, {}, false, w.card);
    w.name->setObjectName(prefix + u"name"_s);
    w.name->setOnChange(onText(fields.name));
    w.card->fields()->addWidget(w.name);
    return w;
}

void LinkForm::refresh()
{
    const QString& lang = m_language;
    const LinkFormValues& v = m_values;
    const LinkFormErrors errors = linkFormErrors(v, lang);
    const QString farType = v.farType();
    const SignInMode masterMode = signInModeOf(v.masterType);
    const SignInMode farMode = signInModeOf(farType);
    // When both ends share one sign-in, the far end's sign-in fields are hidden and the master's
    // stand for both.
    const bool same = v.sameSignIn();
    const bool hasFar = v.hasFarEnd();
    m_masterTypes->setSelected(v.masterType);
    m_note->setType(v.masterType);
    m_otherBrand->setValue(v.farOtherBrand);
    m_farTypes->setVisible(v.farOtherBrand);
    m_farTypes->setSelected(farType);
    // Sharing makes sense only if both ends sign in the same way: a community cannot stand in for
    // a user and password, so the switch disappears when the modes differ.
    m_alike->setVisible(masterMode == farMode);
    m_alike->setValue(v.bothAlike);
    // Shows what one mode needs: snmp the community, userpass the user and password, password the
    // password alone under the web label. With shown false the three are hidden whatever the mode.
    const auto showSignIn = [&](const LinkEndWidgets& w, SignInMode mode, bool shown) {
        w.community->setVisible(shown && mode == SignInMode::snmp);
        w.user->setVisible(shown && mode == SignInMode::userpass);
        w.password->setVisible(shown && mode != SignInMode::snmp);
        w.password->setLabel(mode == SignInMode::password ? webPasswordLabel(lang) : appText(lang, "password"));
    };
    showSignIn(m_master, masterMode, true);
    showSignIn(m_far, farMode, !same);
    m_master.address->setErrorText(shownError(m_submitted, errors.masterAddress));
    m_far.address->setErrorText(shownError(m_submitted, errors.farAddress));
    setPasswordError(m_master.password, shownError(m_submitted, errors.masterPassword));
    setPasswordError(m_far.password, shownError(m_submitted, errors.farPassword));
    const QString masterHost = parseDeviceAddress(v.master.address).host;
    const QString farHost = parseDeviceAddress(v.far.address).host;
    m_master.name->setSupportingText(
        v.master.name.trimmed().isEmpty() ? leftEmptyNote(lang, defaultNameOf(v.masterType, masterHost)) : QString());
    // Without a far end there is nothing to name, so the note stays empty even though the name is.
    m_far.name->setSupportingText(
        v.far.name.trimmed().isEmpty() && hasFar ? leftEmptyNote(lang, defaultNameOf(farType, farHost)) : QString());
    m_towers->setSelected(v.towerChoice);
    m_newTower->setVisible(v.towerChoice == kNewTowerChoice);
    m_newTower->setErrorText(shownError(m_submitted, errors.newTowerName));
    // Hidden when the modes rule out everything in the panel: an snmp master has neither port nor
    // interface, and a far end other than userpass has no interface. An snmp master with a
    // userpass far end keeps it, for the far interface.
    m_advanced->setVisible(!(masterMode == SignInMode::snmp && farMode != SignInMode::userpass));
    m_advanced->setExpanded(v.advancedOpen);
    // Wider than the interface below: a master that signs in with a password alone has a port but
    // no interface to choose.
    m_masterPort->setVisible(masterMode != SignInMode::snmp);
    m_masterPort->field()->setLabel(portLabelOf(v.masterType, lang) + u" — "_s + appText(lang, "master_device"));
    m_masterPort->setHint(QString::number(defaultPortOf(v.masterType)));
    m_masterInterface->setVisible(masterMode == SignInMode::userpass);
    m_masterInterface->setType(v.masterType);
    m_farInterface->setVisible(farMode == SignInMode::userpass && hasFar);
    m_farInterface->setType(farType);
    m_submit->setText(
        submitLabel(m_busy, m_link.has_value(), pickByLanguage(lang, u"إضافة الرابط"_s, u"Add the link"_s), lang));
    m_submit->setBusy(m_busy);
}

void LinkForm::save()
{
    m_submitted = true;
    refresh();
    if (!isLinkFormValid(m_values) || m_busy || !m_save)
        return;
    // Set before the callback starts for the same reason as in DeviceForm::save(): the save may
    // finish within the call below.
    m_busy = true;
    refresh();
    detach(finishSave(this, m_save(linkDraftOf(m_values, m_link, m_towerList)), [this] {
        m_busy = false;
        refresh();
    }));
}

namespace {

QCoro::Task<bool> showInSection(QWidget* context, FormSection* section)
{
    // The devices tab's sheets read right to left in both languages.
    section->setLayoutDirection(Qt::RightToLeft);
    auto showing = showModalBottomSheet(context, formSectionFrame(section));
    // Closing the sheet without a save leaves no result or one that is not true, and both count as
    // false. Only finishSave() closes it with true.
    const std::optional<QVariant> result = co_await showing;
    co_return result && result->toBool();
}

} // namespace

QCoro::Task<bool> showDeviceForm(QWidget* context, QList<Tower> towers, std::optional<MonitoredDevice> device,
    QString initialTowerId, bool isSwitch, DeviceSaveCallback save, InterfacePickerOpener picker)
{
    const QString lang = LanguageScope::current().code();
    // The title reads device here because the next statement moves it into the form.
    auto* section = new FormSection(deviceFormTitle(device.has_value(), isSwitch, lang));
    section->body()->addWidget(new DeviceForm(
        std::move(towers), std::move(device), initialTowerId, isSwitch, std::move(save), std::move(picker)));
    auto showing = showInSection(context, section);
    co_return co_await showing;
}

// The link counterpart of showDeviceForm(): a link with a value opens the form for editing,
// std::nullopt for adding. The task ends when the sheet closes, not when a save is tapped, so a
// failed save keeps the caller waiting.
QCoro::Task<bool> showLinkForm(QWidget* context, QList<Tower> towers, std::optional<DeviceLink> link,
    QString initialTowerId, LinkSaveCallback save, InterfacePickerOpener picker)
{
    const QString lang = LanguageScope::current().code();
    auto* section = new FormSection(linkFormTitle(link.has_value(), lang));
    section->body()->addWidget(
        new LinkForm(std::move(towers), std::move(link), initialTowerId, std::move(save), std::move(picker)));
    auto showing = showInSection(context, section);
    co_return co_await showing;
}

} // namespace orvex
