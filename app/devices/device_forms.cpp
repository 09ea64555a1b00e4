/*
 * Holds the logic of the device and link forms: it fills the values from a stored record or from
 * defaults, applies changes of type, checks the fields, and builds the drafts to save and the
 * probes for the interface picker. The form values carry the state, and the change functions edit
 * them in place while the others read them and return something new. Validation and drafts are
 * separate steps: building a draft does not check anything, so callers should ask for validity
 * first. What is sent depends on the type, so text typed into a field the type does not use is
 * dropped from the draft.
 */
#include "app/devices/device_forms.h"

#include "app/base/texts.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A trimmed decimal number, 0 when it is none.
int portNumberOf(const QString& text)
{
    bool ok = false;
    // Blank text, other characters and a number too large for int all give 0, which the forms take
    // to mean that no port was typed.
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : 0;
}

// The typed port, else the one written after the address.
int portOrAddressPort(const QString& port, const QString& address)
{
    const int typed = portNumberOf(port);
    return typed >= 1 ? typed : parseDeviceAddress(address).port;
}

QString portText(qint64 port)
{
    // Port 0 is shown as an empty field, which reads back as 0.
    return port >= 1 ? QString::number(port) : QString();
}

// A default user that was not typed over follows the type.
void followDefaultUser(QString& user, const QString& oldType, const QString& newType)
{
    // Going from mikrotik to ubnt turns "admin" or a blank user into "ubnt", while "operator"
    // stays. The old type is needed for the comparison, so callers run this before they store the
    // new one.
    const QString trimmed = user.trimmed();
    if (trimmed.isEmpty() || trimmed == defaultUserOf(oldType))
        user = defaultUserOf(newType);
}

// Passwords are passed with `trim` off, because blanks can be part of them; a password of two
// blanks counts as filled in.
std::optional<QString> requiredIfBlank(const QString& text, QStringView language, bool trim = true)
{
    if ((trim ? text.trimmed() : text).isEmpty())
        return appText(language, "required_field");
    return std::nullopt;
}

QString towerIdOf(const QString& choice, const QList<Tower>& towers)
{
    // The marker for a new tower must not leave the form as an id; the draft carries the new name
    // instead.
    return choice == kNewTowerChoice ? QString() : effectiveTowerChoice(choice, towers);
}

} // namespace

QString effectiveTowerChoice(const QString& choice, const QList<Tower>& towers)
{
    // No tower and a new tower are valid choices that no list entry backs, so they pass before the
    // lookup.
    if (choice.isEmpty() || choice == kNewTowerChoice)
        return choice;
    const bool listed = std::any_of(towers.cbegin(), towers.cend(), [&](const Tower& t) { return t.id == choice; });
    return listed ? choice : QString();
}

// Cisco is offered for switches alone, at the head of their list; other devices get the same types
// as links.
QStringList deviceTypeChoices(bool isSwitch)
{
    if (isSwitch)
        return {u"cisco"_s, u"mikrotik"_s, u"ruijie"_s, u"tplink"_s, u"ubnt"_s, u"mimosa"_s};
    return linkTypeChoices();
}

QStringList linkTypeChoices()
{
    return {u"mikrotik"_s, u"ubnt"_s, u"mimosa"_s, u"ruijie"_s, u"tplink"_s};
}

DeviceFormValues initialDeviceForm(const std::optional<MonitoredDevice>& device, const QString& initialTowerId)
{
    DeviceFormValues v;
    v.towerChoice = device && !device->towerId.isEmpty() ? device->towerId : initialTowerId;
    if (device && !device->type.isEmpty())
        v.type = device->type;
    if (device) {
        v.name = device->name;
        v.address = device->ipAddress;
        v.password = device->password;
        v.community = device->snmpCommunity;
        v.interfaceName = device->interfaceName;
        v.port = portText(device->port);
        v.user = device->username;
    } else {
        v.user = defaultUserOf(v.type);
    }
    // The packed text is spread over the v3 fields and the community is emptied. Otherwise turning
    // v3 off would show the packed text as a community.
    if (v.type == u"cisco" && v.community.startsWith(u"v3|")) {
        const CiscoSnmp snmp = decodeCiscoSnmp(v.community);
        v.snmpV3 = true;
        v.authProtocol = snmp.authProtocol;
        v.privacyProtocol = snmp.privacyProtocol;
        v.privacyPassword = snmp.privacyPassword;
        v.community.clear();
    }
    // The section starts open when it holds a value, so a stored port or interface is not hidden.
    v.advancedOpen = !v.port.isEmpty() || !v.interfaceName.isEmpty();
    return v;
}

void changeDeviceType(DeviceFormValues& values, const QString& type)
{
    // Picking the current type again must change nothing; without this return, a user the operator
    // had cleared would be filled in again.
    if (type == values.type)
        return;
    followDefaultUser(values.user, values.type, type);
    if ((type == u"ruijie" || type == u"cisco") && values.community.trimmed().isEmpty())
        values.community = u"public"_s;
    values.type = type;
}

CiscoSnmp ciscoSnmpOf(const DeviceFormValues& values)
{
    // The values are matched by position to the fields of CiscoSnmp. Several are strings, so a
    // wrong order would still compile.
    return {values.snmpV3, values.community, values.authProtocol, values.privacyProtocol, values.privacyPassword};
}

DeviceFormErrors deviceFormErrors(const DeviceFormValues& values, QStringView language)
{
    DeviceFormErrors e;
    e.address = validateDeviceAddress(values.address, language);
    // The user field is required for v3; with a plain community it is neither checked nor sent.
    if (values.type == u"cisco" && values.snmpV3)
        e.v3User = requiredIfBlank(values.user, language);
    // TP-Link signs in with its password too: it says so under the field, as Mimosa's does.
    if (values.type == u"mimosa" || values.type == u"tplink")
        e.password = requiredIfBlank(values.password, language, false);
    if (values.towerChoice == kNewTowerChoice)
        e.newTowerName = requiredIfBlank(values.newTowerName, language);
    return e;
}

bool isDeviceFormValid(const DeviceFormValues& values)
{
    // The language affects just the wording of the messages, and here it matters only whether
    // there are some.
    return !values.type.trimmed().isEmpty() && !deviceFormErrors(values, u"en").any();
}

DeviceDraft deviceDraftOf(
    const DeviceFormValues& v, const std::optional<MonitoredDevice>& editing, const QList<Tower>& towers)
{
    DeviceDraft d;
    const bool newTower = v.towerChoice == kNewTowerChoice;
    d.towerId = towerIdOf(v.towerChoice, towers);
    d.newTowerName = newTower ? v.newTowerName.trimmed() : QString();
    d.type = v.type;
    d.host = parseDeviceAddress(v.address).host;
    d.name = v.name.trimmed().isEmpty() ? defaultNameOf(v.type, d.host) : v.name.trimmed();
    const bool ruijie = v.type == u"ruijie";
    const bool cisco = v.type == u"cisco";
    // Ruijie and Cisco without v3 are read by community, so a typed user and password are left
    // out. Cisco with v3 keeps both, the password being the authentication one.
    const bool noLogin = ruijie || (cisco && !v.snmpV3);
    // A Mimosa device keeps the user name it was stored with, whatever the user field holds; a new
    // one gets none.
    if (noLogin)
        d.username.clear();
    else if (v.type == u"mimosa")
        d.username = editing ? editing->username : QString();
    else
        d.username = v.user.trimmed();
    d.password = noLogin ? QString() : v.password;
    // Cisco goes through packing, which turns a blank community into "public". Ruijie's is just
    // trimmed and may stay empty.
    d.snmpCommunity = cisco ? packCiscoSnmp(ciscoSnmpOf(v)) : ruijie ? v.community.trimmed() : QString();
    d.port = ruijie ? 0 : portOrAddressPort(v.port, v.address);
    d.interfaceName = ruijie || v.type == u"mimosa" ? QString() : v.interfaceName.trimmed();
    return d;
}

InterfaceProbe deviceProbeOf(const DeviceFormValues& v, bool isNew)
{
    // The SNMP text is packed the same way as for the draft, so the picker signs in with what
    // would be saved.
    return {v.type, parseDeviceAddress(v.address).host, v.user, v.password, portNumberOf(v.port), isNew,
        v.type == u"cisco" ? packCiscoSnmp(ciscoSnmpOf(v)) : QString()};
}

LinkFormValues initialLinkForm(const std::optional<DeviceLink>& link, const QString& initialTowerId)
{
    LinkFormValues v;
    const MonitoredDevice* master = link ? &link->master : nullptr;
    // A slave exists only inside a link, so a non-null slave implies a non-null master. The
    // comparison of sign-ins below relies on that.
    const MonitoredDevice* slave = link && link->slave ? &*link->slave : nullptr;
    v.towerChoice = master && !master->towerId.isEmpty() ? master->towerId : initialTowerId;
    if (master && !master->type.isEmpty())
        v.masterType = master->type;
    v.chosenFarType = slave && !slave->type.isEmpty() ? slave->type : v.masterType;
    // Whether the far end is another brand is not stored but derived from the two types.
    v.farOtherBrand = v.chosenFarType != v.masterType;
    // The shared sign-in is derived too: user, password and community must all match, and a link
    // without a far end counts as alike.
    v.bothAlike = !slave
        || (slave->username == master->username && slave->password == master->password
            && slave->snmpCommunity == master->snmpCommunity);
    if (master) {
        // These lists are positional and must follow the order of LinkEndFields. The far end
        // passes an empty string in the place of the port.
        v.master = {master->name, master->ipAddress, master->username, master->password, master->snmpCommunity,
            portText(master->port), master->interfaceName};
    } else {
        v.master.user = defaultUserOf(v.masterType);
    }
    if (slave)
        v.far = {slave->name, slave->ipAddress, slave->username, slave->password, slave->snmpCommunity, QString(),
            slave->interfaceName};
    else
        v.far.user = defaultUserOf(v.farType());
    v.advancedOpen = !v.master.port.isEmpty() || !v.master.interfaceName.isEmpty() || !v.far.interfaceName.isEmpty();
    return v;
}

void changeMasterType(LinkFormValues& values, const QString& type)
{
    if (type == values.masterType)
        return;
    followDefaultUser(values.master.user, values.masterType, type);
    if (type == u"ruijie" && values.master.community.trimmed().isEmpty())
        values.master.community = u"public"_s;
    values.masterType = type;
    // Keeping the stored far type in step means that turning on another brand later starts from
    // the current master type.
    if (!values.farOtherBrand)
        values.chosenFarType = type;
}

void changeFarType(LinkFormValues& values, const QString& type)
{
    // The comparison uses the type in effect, which may differ from the chosen one while the far
    // end follows the master.
    if (type == values.farType())
        return;
    followDefaultUser(values.far.user, values.farType(), type);
    if (type == u"ruijie" && values.far.community.trimmed().isEmpty())
        values.far.community = u"public"_s;
    values.chosenFarType = type;
}

void setFarOtherBrand(LinkFormValues& values, bool on)
{
    values.farOtherBrand = on;
    // After mikrotik with a far ubnt, switching off and on again shows mikrotik for both; the
    // earlier far choice is not remembered.
    if (!on)
        values.chosenFarType = values.masterType;
}

LinkFormErrors linkFormErrors(const LinkFormValues& v, QStringView language)
{
    LinkFormErrors e;
    e.masterAddress = validateDeviceAddress(v.master.address, language);
    // The far end is optional and is checked once it has an address or a name. A name such as
    // "Roof" with no address therefore reports the address as required.
    if (v.hasFarEnd() || !v.far.name.trimmed().isEmpty())
        e.farAddress = validateDeviceAddress(v.far.address, language);
    if (signInModeOf(v.masterType) == SignInMode::password)
        e.masterPassword = requiredIfBlank(v.master.password, language, false);
    // No far password is asked for when the master's sign-in serves both ends.
    if (v.hasFarEnd() && !v.sameSignIn() && signInModeOf(v.farType()) == SignInMode::password)
        e.farPassword = requiredIfBlank(v.far.password, language, false);
    if (v.towerChoice == kNewTowerChoice)
        e.newTowerName = requiredIfBlank(v.newTowerName, language);
    return e;
}

bool isLinkFormValid(const LinkFormValues& values)
{
    return !linkFormErrors(values, u"en").any();
}

namespace {

// One end's sign-in by its type; "password" keeps the stored user of that end.
void signInOf(LinkEndDraft& end, const LinkEndFields& f, const QString& storedUser)
{
    // The mode comes from `end.type`, which must be set before the call. Fields a mode does not
    // assign keep their empty defaults, so a community is not sent along with a password.
    switch (signInModeOf(end.type)) {
    case SignInMode::userpass:
        end.username = f.user.trimmed();
        end.password = f.password;
        break;
    case SignInMode::password:
        end.username = storedUser;
        end.password = f.password;
        break;
    case SignInMode::snmp:
        end.snmpCommunity = f.community.trimmed();
        break;
    }
}

} // namespace

LinkDraft linkDraftOf(const LinkFormValues& v, const std::optional<DeviceLink>& editing, const QList<Tower>& towers)
{
    LinkDraft d;
    d.towerId = towerIdOf(v.towerChoice, towers);
    d.newTowerName = v.towerChoice == kNewTowerChoice ? v.newTowerName.trimmed() : QString();
    LinkEndDraft& m = d.master;
    m.type = v.masterType;
    m.host = parseDeviceAddress(v.master.address).host;
    m.name = v.master.name.trimmed().isEmpty() ? defaultNameOf(m.type, m.host) : v.master.name.trimmed();
    signInOf(m, v.master, editing ? editing->master.username : QString());
    const SignInMode masterMode = signInModeOf(m.type);
    // An end read by SNMP sends port 0 even if one was typed.
    m.port = masterMode == SignInMode::snmp ? 0 : portOrAddressPort(v.master.port, v.master.address);
    m.interfaceName = masterMode == SignInMode::userpass ? v.master.interfaceName.trimmed() : QString();
    LinkEndDraft& s = d.slave;
    s.type = v.farType();
    // Without a far host the slave carries its type and nothing else, so an empty host tells that
    // there is no far end.
    if (!v.hasFarEnd())
        return d;
    s.host = parseDeviceAddress(v.far.address).host;
    s.name = v.far.name.trimmed().isEmpty() ? defaultNameOf(s.type, s.host) : v.far.name.trimmed();
    // The values come from the finished master draft, already trimmed and reduced to what its mode
    // uses. That fits because both ends must have the same mode for a shared sign-in.
    if (v.sameSignIn()) {
        s.username = m.username;
        s.password = m.password;
        s.snmpCommunity = m.snmpCommunity;
    } else {
        signInOf(s, v.far, editing && editing->slave ? editing->slave->username : QString());
    }
    s.interfaceName = signInModeOf(s.type) == SignInMode::userpass ? v.far.interfaceName.trimmed() : QString();
    return d;
}

InterfaceProbe masterProbeOf(const LinkFormValues& v, bool isNew)
{
    return {v.masterType, parseDeviceAddress(v.master.address).host, v.master.user, v.master.password,
        portNumberOf(v.master.port), isNew, QString()};
}

InterfaceProbe farProbeOf(const LinkFormValues& v, bool hasStoredSlave)
{
    // With a shared sign-in the far end is reached at its own address but with the master's user
    // and password.
    const LinkEndFields& login = v.sameSignIn() ? v.master : v.far;
    // Whether the far end is new depends on a stored slave, not on the link: an existing link may
    // be gaining its first far end.
    return {
        v.farType(), parseDeviceAddress(v.far.address).host, login.user, login.password, 0, !hasStoredSlave, QString()};
}

} // namespace orvex
