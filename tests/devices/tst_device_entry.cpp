// The device editors' rules: addresses, names, the Cisco SNMP text, the forms from their inputs to
// their drafts and probes, and the interface picker's rows and error keys.

#include "app/devices/device_forms.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Feeds plain form values to the functions behind the device and link editors and compares what
// comes back with a whole expected struct, so no widget is shown and no device is asked. The table
// tests pair a `_data` slot, which fills the rows, with the slot of the same name, which fetches
// the columns by name and runs once per row. Inputs start from the editors' own initial forms and
// are then changed step by step, so the expected drafts also pin down the defaults of each type.
// The metatype declarations let form values and drafts be columns of those tables.
Q_DECLARE_METATYPE(orvex::DeviceFormValues)
Q_DECLARE_METATYPE(orvex::DeviceDraft)
Q_DECLARE_METATYPE(orvex::LinkFormValues)
Q_DECLARE_METATYPE(orvex::LinkDraft)

namespace {

// Name, user and password differ from what a new form fills in, so a draft holding `stored-user`
// can only have taken it from the device. Tower `2` is in kTowers and differs from the `1` that
// tests pass in, which shows which of the two wins.
MonitoredDevice storedDevice(const QString& type)
{
    MonitoredDevice d;
    d.id = u"7"_s;
    d.name = u"Stored"_s;
    d.type = type;
    d.ipAddress = u"10.0.0.7"_s;
    d.username = u"stored-user"_s;
    d.password = u"stored-pass"_s;
    d.towerId = u"2"_s;
    return d;
}

// The towers a draft may refer to. A choice outside this list, such as `99` in the `unlisted
// tower` row, leaves the draft without a tower id.
const QList<Tower> kTowers{{u"1"_s, u"Centre"_s}, {u"2"_s, u"North"_s}};

// Goes through changeDeviceType instead of writing the type, because that step also swaps the
// untouched default user: `ubnt` turns the new form's `admin` into `ubnt`. The address stays as
// typed; it is split into host and port when the draft or probe is made.
DeviceFormValues typed(const QString& type, const QString& address)
{
    DeviceFormValues v = initialDeviceForm(std::nullopt, u"1"_s);
    changeDeviceType(v, type);
    v.address = address;
    return v;
}

} // namespace

// Holds no data members, so no slot depends on what an earlier one left behind.
class TestDeviceEntry : public QObject
{
    Q_OBJECT

private slots:
    // Splitting and checking are separate steps: a refused text can still give a host, as the rows
    // with both a host and an error show. Port 0 means that no usable port was typed.
    void addressesAreReadAndChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        const QString required = u"Required"_s;
        const QString invalid = u"Not a valid address"_s;
        QTest::newRow("scheme, port, path") << u" http://10.0.0.5:880/status "_s << u"10.0.0.5"_s << 880 << QString();
        QTest::newRow("bare") << u"10.0.0.5"_s << u"10.0.0.5"_s << 0 << QString();
        // Several colons are not read as host and port. Cutting at the last one would give host
        // `fe80:` and port 1. The text is kept whole and then refused as an address.
        QTest::newRow("ipv6 stays whole") << u"fe80::1"_s << u"fe80::1"_s << 0 << invalid;
        // A port that cannot be read is dropped without an error: the host is kept and the port is
        // 0.
        QTest::newRow("port not a number") << u"10.0.0.1:abc"_s << u"10.0.0.1"_s << 0 << QString();
        // With nothing before the colon there is no host to split off, so the text stays whole and
        // fails the check instead of becoming an empty host with port 80.
        QTest::newRow("leading colon") << u":80"_s << u":80"_s << 0 << invalid;
        // Digits in four groups are judged as an IPv4 address, so 256 fails here and is not let
        // through as a host name.
        QTest::newRow("group above 255") << u"192.168.1.256"_s << u"192.168.1.256"_s << 0 << invalid;
        // Padded groups pass, and the host keeps its zeros as typed.
        QTest::newRow("leading zeros") << u"192.168.001.020"_s << u"192.168.001.020"_s << 0 << QString();
        // Groups of digits alone must be exactly four. Three, and five in the next row, do not
        // fall back to the host name rule.
        QTest::newRow("three groups") << u"10.1.1"_s << u"10.1.1"_s << 0 << invalid;
        QTest::newRow("five groups") << u"1.2.3.4.5"_s << u"1.2.3.4.5"_s << 0 << invalid;
        QTest::newRow("host name") << u"router-1.local"_s << u"router-1.local"_s << 0 << QString();
        // A dash is fine inside a name, as in `router-1.local`, but not at either end.
        QTest::newRow("leading dash") << u"-router"_s << u"-router"_s << 0 << invalid;
        QTest::newRow("trailing dash") << u"router-"_s << u"router-"_s << 0 << invalid;
        QTest::newRow("empty") << QString() << QString() << 0 << required;
        // Trimming comes before the check for emptiness, so blanks are reported as missing and not
        // as invalid.
        QTest::newRow("blanks") << u"   "_s << QString() << 0 << required;
        QTest::newRow("scheme only") << u"http://"_s << QString() << 0 << required;
    }
    void addressesAreReadAndChecked()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        // The parentheses around the expected value keep the comma inside its braces from being
        // taken as a separator of the macro's arguments.
        QCOMPARE(parseDeviceAddress(text), (DeviceAddress{host, port}));
        // A passing address gives no value; value_or turns that into the empty string the rows use
        // for no error.
        QCOMPARE(validateDeviceAddress(text, u"en").value_or(QString()), error);
    }

    // Sets the forgiving label lookup against the exact ones. An unknown type such as `airmax` is
    // labelled by its own text, while the other lookups fall back to user and password, no default
    // user and port 161.
    void typeRulesCompareExactlyButTheLabel()
    {
        QCOMPARE(brandLabelOf(u"MikroTik"_s), u"MikroTik"_s);
        QCOMPARE(brandLabelOf(u"airmax"_s), u"airmax"_s);
        // A capitalised type is labelled by its brand but otherwise is a type outside the table.
        QCOMPARE(signInModeOf(u"MikroTik"_s), SignInMode::userpass);
        QCOMPARE(defaultUserOf(u"MikroTik"_s), QString());
        QCOMPARE(defaultPortOf(u"MikroTik"_s), 161);
        QCOMPARE(portLabelOf(u"MikroTik"_s, u"en"), u"Port (optional)"_s);
        // tplink has a port label of its own, and the second argument picks the language.
        QCOMPARE(portLabelOf(u"tplink"_s, u"ar"), u"منفذ واجهة الويب"_s);
        // The default name is the brand label, a blank and the address. Without an address the
        // label stands alone, with no blank at its end.
        QCOMPARE(defaultNameOf(u"mikrotik"_s, u"192.168.1.20"_s), u"MikroTik 192.168.1.20"_s);
        QCOMPARE(defaultNameOf(u"ubnt"_s, QString()), u"UBNT"_s);
    }

    // One text field carries both SNMP versions: a plain community, or `v3|auth|privacy|password`.
    // The prefix `v3|` tells them apart. The v3 user is not part of it and travels in the draft's
    // own user field.
    void ciscoSnmpPacksAndDecodes()
    {
        // An empty community packs to `public`, so v2c is not sent without one.
        QCOMPARE(packCiscoSnmp({}), u"public"_s);
        QCOMPARE(packCiscoSnmp({false, u" net-ro "_s, {}, {}, {}}), u"net-ro"_s);
        // In v3 mode the community is left out. The password goes last and untrimmed, so its
        // blanks and bars survive.
        QCOMPARE(packCiscoSnmp({true, u"ignored"_s, u"SHA256"_s, u"DES"_s, u" a|b "_s}), u"v3|SHA256|DES| a|b "_s);
        // The bar before an empty password stays, which keeps the number of leading fields the
        // same.
        QCOMPARE(packCiscoSnmp({true, {}, u"MD5"_s, u"AES"_s, {}}), u"v3|MD5|AES|"_s);

        // Missing parts decode to SHA and AES. The next case has an empty first part and a given
        // second one, so only the first takes its default: SHA with DES.
        QCOMPARE(decodeCiscoSnmp(u"v3|"_s), (CiscoSnmp{true, {}, u"SHA"_s, u"AES"_s, {}}));
        QCOMPARE(decodeCiscoSnmp(u"v3||DES"_s), (CiscoSnmp{true, {}, u"SHA"_s, u"DES"_s, {}}));
        // Only the first three bars separate fields; the rest is the password, here `p|a|ss`. This
        // is what lets a password with bars come back unchanged.
        QCOMPARE(decodeCiscoSnmp(u"v3|MD5|AES|p|a|ss"_s), (CiscoSnmp{true, {}, u"MD5"_s, u"AES"_s, u"p|a|ss"_s}));
        // Text without the prefix is a community. The protocols still get their defaults, so they
        // are already set if the form is switched to v3.
        QCOMPARE(decodeCiscoSnmp(u"private"_s), (CiscoSnmp{false, u"private"_s, u"SHA"_s, u"AES"_s, {}}));
    }

    // A new form takes its values from the type and from the tower it was opened for. For an
    // existing device its own values win, its tower included.
    void deviceFormsStartFromTheDevice()
    {
        const DeviceFormValues added = initialDeviceForm(std::nullopt, u"1"_s);
        QCOMPARE(added.type, u"mikrotik"_s);
        QCOMPARE(added.user, u"admin"_s);
        QCOMPARE(added.towerChoice, u"1"_s);
        QVERIFY(!added.advancedOpen && added.port.isEmpty() && added.address.isEmpty());

        MonitoredDevice cisco = storedDevice(u"cisco"_s);
        // The form shows the parts, not the packed text: MD5, DES and `secret` land in their own
        // fields, and the community field stays empty.
        cisco.snmpCommunity = u"v3|MD5|DES|secret"_s;
        cisco.port = 0;
        const DeviceFormValues edited = initialDeviceForm(cisco, u"1"_s);
        QCOMPARE(edited.towerChoice, u"2"_s);
        QVERIFY(edited.snmpV3);
        QCOMPARE(edited.authProtocol, u"MD5"_s);
        QCOMPARE(edited.privacyProtocol, u"DES"_s);
        QCOMPARE(edited.privacyPassword, u"secret"_s);
        QVERIFY(edited.community.isEmpty());
        QVERIFY(!edited.advancedOpen);
        // A stored port opens the advanced part, so a setting already in use is in sight; port 0
        // above kept it closed.
        cisco.port = 1161;
        QVERIFY(initialDeviceForm(cisco, {}).advancedOpen);

        // A default user that was not typed over follows the type; a typed one stays.
        DeviceFormValues v = added;
        // `admin` is still mikrotik's default at this point, so it is replaced by ubnt's default,
        // `ubnt`.
        changeDeviceType(v, u"ubnt"_s);
        QCOMPARE(v.user, u"ubnt"_s);
        // `me` is not the default of ubnt, the type being left, so the next change must keep it.
        // The community is decided apart from the user and is `public` after the change.
        v.user = u"me"_s;
        changeDeviceType(v, u"ruijie"_s);
        QCOMPARE(v.user, u"me"_s);
        QCOMPARE(v.community, u"public"_s);
    }

    // DeviceDraft is filled by position: tower id, new tower name, type, name, address, user,
    // password, SNMP text, port, interface. Most neighbours are strings, so two values in the
    // wrong order would still compile.
    void deviceDraftsFollowTheType_data()
    {
        QTest::addColumn<DeviceFormValues>("values");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<DeviceDraft>("draft");

        // Shows what is trimmed and what is not. The password keeps its blanks, the interface
        // loses them, and a name of blanks counts as empty and becomes the default name. Port 880
        // comes from the address, as the port field is empty.
        DeviceFormValues mikrotik = typed(u"mikrotik"_s, u"http://10.1.1.1:880/"_s);
        mikrotik.password = u" pw "_s;
        mikrotik.name = u"   "_s;
        mikrotik.interfaceName = u" ether2 "_s;
        QTest::newRow("mikrotik: address port, default name")
            << mikrotik << false
            << DeviceDraft{u"1"_s, {}, u"mikrotik"_s, u"MikroTik 10.1.1.1"_s, u"10.1.1.1"_s, u"admin"_s, u" pw "_s, {},
                   880, u"ether2"_s};
        // The row above holds its own copy, so changing the values here does not alter it. The
        // typed port is trimmed to 8729 and wins over the address's 880.
        mikrotik.port = u" 8729 "_s;
        QTest::newRow("typed port wins") << mikrotik << false
                                         << DeviceDraft{u"1"_s, {}, u"mikrotik"_s, u"MikroTik 10.1.1.1"_s,
                                                u"10.1.1.1"_s, u"admin"_s, u" pw "_s, {}, 8729, u"ether2"_s};

        // A v2c device signs in with its community alone, so a user and password left in the form
        // are not sent. The blank community becomes `public`.
        DeviceFormValues v2c = typed(u"cisco"_s, u"10.0.0.2"_s);
        v2c.community = u"  "_s;
        v2c.user = u"left"_s;
        v2c.password = u"over"_s;
        QTest::newRow("cisco v2c: public, no login")
            << v2c << false
            << DeviceDraft{u"1"_s, {}, u"cisco"_s, u"Cisco 10.0.0.2"_s, u"10.0.0.2"_s, {}, {}, u"public"_s, 0, {}};

        // In v3 the login is sent again: the user trimmed, the password as typed. Only the
        // authentication protocol was changed, so AES is the default, and the empty privacy
        // password leaves the text ending in a bar.
        DeviceFormValues v3 = typed(u"cisco"_s, u"10.0.0.2"_s);
        v3.snmpV3 = true;
        v3.user = u" snmpuser "_s;
        v3.password = u"authpw"_s;
        v3.authProtocol = u"SHA256"_s;
        QTest::newRow("cisco v3: packed, ends in |")
            << v3 << false
            << DeviceDraft{u"1"_s, {}, u"cisco"_s, u"Cisco 10.0.0.2"_s, u"10.0.0.2"_s, u"snmpuser"_s, u"authpw"_s,
                   u"v3|SHA256|AES|"_s, 0, {}};

        // Unlike cisco, an emptied ruijie community stays empty. Both ports, 9999 in the address
        // and 1234 in the field, are dropped and 0 is sent; the interface and the user are dropped
        // too.
        DeviceFormValues ruijie = typed(u"ruijie"_s, u"10.0.0.3:9999"_s);
        ruijie.community = u"  "_s;
        ruijie.port = u"1234"_s;
        ruijie.interfaceName = u"eth1"_s;
        ruijie.user = u"x"_s;
        QTest::newRow("ruijie: emptied community, port 0")
            << ruijie << false
            << DeviceDraft{u"1"_s, {}, u"ruijie"_s, u"Ruijie 10.0.0.3"_s, u"10.0.0.3"_s, {}, {}, {}, 0, {}};

        DeviceFormValues mimosa = initialDeviceForm(storedDevice(u"mimosa"_s), {});
        mimosa.password.clear();
        // Mimosa signs in with a web password only. When editing, the draft still carries the
        // stored device's user, so saving does not wipe it.
        mimosa.password = u"web"_s;
        mimosa.interfaceName = u"eth0"_s;
        QTest::newRow("mimosa edit keeps its user")
            << mimosa << true
            << DeviceDraft{u"2"_s, {}, u"mimosa"_s, u"Stored"_s, u"10.0.0.7"_s, u"stored-user"_s, u"web"_s, {}, 0, {}};
        // The same values without a device: the name and tower still come from the form, but no
        // user is sent.
        QTest::newRow("mimosa add sends no user")
            << mimosa << false
            << DeviceDraft{u"2"_s, {}, u"mimosa"_s, u"Stored"_s, u"10.0.0.7"_s, {}, u"web"_s, {}, 0, {}};

        DeviceFormValues newTower = typed(u"ubnt"_s, u"10.0.0.9"_s);
        // A new tower sends its trimmed name and leaves the tower id empty, so a draft does not
        // name an old and a new tower at once.
        newTower.towerChoice = QString(kNewTowerChoice);
        newTower.newTowerName = u"  Hill  "_s;
        QTest::newRow("new tower") << newTower << false
                                   << DeviceDraft{{}, u"Hill"_s, u"ubnt"_s, u"UBNT 10.0.0.9"_s, u"10.0.0.9"_s,
                                          u"ubnt"_s, {}, {}, 0, {}};
        // Shown as no tower, so sent as none.
        DeviceFormValues gone = typed(u"ubnt"_s, u"10.0.0.9"_s);
        gone.towerChoice = u"99"_s;
        QTest::newRow("unlisted tower") << gone << false
                                        << DeviceDraft{{}, {}, u"ubnt"_s, u"UBNT 10.0.0.9"_s, u"10.0.0.9"_s, u"ubnt"_s,
                                               {}, {}, 0, {}};
    }
    void deviceDraftsFollowTheType()
    {
        QFETCH(DeviceFormValues, values);
        QFETCH(bool, editing);
        QFETCH(DeviceDraft, draft);
        // Only rows marked as editing get a device. It is built anew from the row's type, which is
        // why its user is `stored-user` whatever the form holds.
        const std::optional<MonitoredDevice> device
            = editing ? std::optional<MonitoredDevice>(storedDevice(values.type)) : std::nullopt;
        QCOMPARE(deviceDraftOf(values, device, kTowers), draft);
    }

    // Each type asks for something different: mimosa and tplink for a password, cisco v3 for a
    // user, a new tower for its name. The form is valid once no such demand is open.
    void deviceFormsRefuseWhatTheyNeed()
    {
        DeviceFormValues v = typed(u"mimosa"_s, u"10.0.0.1"_s);
        QCOMPARE(deviceFormErrors(v, u"en").password, u"Required"_s);
        v.password = u" "_s; // a password of blanks is a password
        QVERIFY(isDeviceFormValid(v));
        // TP-Link asks for its password and says so, as Mimosa does.
        changeDeviceType(v, u"tplink"_s);
        // Emptied first, since the single blank typed above counted as a password.
        v.password.clear();
        QCOMPARE(deviceFormErrors(v, u"ar").password, u"مطلوب"_s);
        v = typed(u"cisco"_s, u"10.0.0.1"_s);
        QVERIFY(isDeviceFormValid(v));
        v.snmpV3 = true;
        // The v3 user is judged after trimming, unlike the password, so blanks are refused.
        v.user = u"  "_s;
        QVERIFY(deviceFormErrors(v, u"en").v3User);
        QVERIFY(!isDeviceFormValid(v));
        v = typed(u"ubnt"_s, u"10.0.0.1"_s);
        v.towerChoice = QString(kNewTowerChoice);
        QVERIFY(deviceFormErrors(v, u"en").newTowerName);
        // ubnt may be saved without a password, so the missing tower name is not joined by a
        // second error.
        QVERIFY(!deviceFormErrors(v, u"en").password);
        v.newTowerName = u"T"_s;
        // The tower now has its name, which leaves the address as the reason for refusal: 300 is
        // above 255.
        v.address = u"10.0.0.300"_s;
        QCOMPARE(deviceFormErrors(v, u"en").address, u"Not a valid address"_s);
        QVERIFY(!isDeviceFormValid(v));
    }

    // farType() follows the master until setFarOtherBrand turns that off, so the far end's type
    // has to be read through it after each change.
    void linkFormsStartAndChangeType()
    {
        const LinkFormValues added = initialLinkForm(std::nullopt, {});
        QCOMPARE(added.farType(), u"mikrotik"_s);
        QCOMPARE(added.master.user, u"admin"_s);
        QCOMPARE(added.far.user, u"admin"_s);
        QVERIFY(added.bothAlike && added.sameSignIn() && !added.hasFarEnd());

        DeviceLink link{storedDevice(u"ubnt"_s), storedDevice(u"ubnt"_s)};
        // The two ends share type and user but not the password. That difference alone must open
        // the form with bothAlike off, or the far end's own password would be replaced by the
        // master's on saving.
        link.slave->id = u"8"_s;
        link.slave->password = u"other"_s;
        const LinkFormValues edited = initialLinkForm(link, u"1"_s);
        QVERIFY(!edited.bothAlike);
        QCOMPARE(edited.towerChoice, u"2"_s);
        QCOMPARE(edited.far.password, u"other"_s);

        LinkFormValues v = added;
        // A typed far user has to survive each change of type and brand below.
        v.far.user = u"typed"_s;
        setFarOtherBrand(v, true);
        changeFarType(v, u"ubnt"_s);
        QCOMPARE(v.far.user, u"typed"_s);
        // Switching the other brand off returns the far end to the master's mikrotik, although
        // ubnt had been picked for it.
        setFarOtherBrand(v, false);
        QCOMPARE(v.farType(), u"mikrotik"_s);
        QCOMPARE(v.far.user, u"typed"_s);
        // While the far end follows, a master change refreshes only the master's user.
        changeMasterType(v, u"ubnt"_s);
        QCOMPARE(v.master.user, u"ubnt"_s);
        QCOMPARE(v.farType(), u"ubnt"_s);
        QCOMPARE(v.far.user, u"typed"_s);
        changeMasterType(v, u"ruijie"_s);
        QCOMPARE(v.master.community, u"public"_s);
    }

    // A LinkDraft is the tower id, a new tower name and two ends, each filled by position: type,
    // name, address, user, password, SNMP text, port, interface.
    void linkDraftsFollowTheEnds_data()
    {
        QTest::addColumn<LinkFormValues>("values");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<LinkDraft>("draft");

        LinkFormValues lone = initialLinkForm(std::nullopt, u"1"_s);
        lone.master.address = u"10.2.0.1:8729"_s;
        lone.master.password = u"pw"_s;
        // Without a far address or name there is no far end: the draft's second half holds only
        // the type and port 0, and this leftover user is not sent.
        lone.far.user = u"left over"_s;
        QTest::newRow("no far end") << lone << false
                                    << LinkDraft{u"1"_s, {},
                                           {u"mikrotik"_s, u"MikroTik 10.2.0.1"_s, u"10.2.0.1"_s, u"admin"_s, u"pw"_s,
                                               {}, 8729, {}},
                                           {u"mikrotik"_s, {}, {}, {}, {}, {}, 0, {}}};

        LinkFormValues same = lone;
        // The far end gets the master's `admin` and `pw` in place of its own leftover user. Port
        // 9000 is cut from its address and not sent, while the master keeps its 8729.
        same.far.address = u"10.2.0.2:9000"_s;
        same.master.interfaceName = u" wlan1 "_s;
        same.far.interfaceName = u"wlan1"_s;
        QTest::newRow("far end signs in as the master, no port")
            << same << false
            << LinkDraft{u"1"_s, {},
                   {u"mikrotik"_s, u"MikroTik 10.2.0.1"_s, u"10.2.0.1"_s, u"admin"_s, u"pw"_s, {}, 8729, u"wlan1"_s},
                   {u"mikrotik"_s, u"MikroTik 10.2.0.2"_s, u"10.2.0.2"_s, u"admin"_s, u"pw"_s, {}, 0, u"wlan1"_s}};

        LinkFormValues ruijie = initialLinkForm(std::nullopt, {});
        changeMasterType(ruijie, u"ruijie"_s);
        ruijie.master.address = u"10.3.0.1"_s;
        ruijie.master.community = u" ro "_s;
        ruijie.far.address = u"10.3.0.2"_s;
        ruijie.far.community = u"own"_s;
        // ruijie takes no port, so 161 is typed here and 0 is expected.
        ruijie.master.port = u"161"_s;
        // Copied so that the two rows differ in bothAlike alone: alike sends the master's trimmed
        // `ro` for both ends, apart sends the far end's `own`.
        LinkFormValues ruijieOwn = ruijie;
        ruijieOwn.bothAlike = false;
        QTest::newRow("ruijie alike: the master's community")
            << ruijie << false
            << LinkDraft{{}, {}, {u"ruijie"_s, u"Ruijie 10.3.0.1"_s, u"10.3.0.1"_s, {}, {}, u"ro"_s, 0, {}},
                   {u"ruijie"_s, u"Ruijie 10.3.0.2"_s, u"10.3.0.2"_s, {}, {}, u"ro"_s, 0, {}}};
        QTest::newRow("ruijie apart: its own")
            << ruijieOwn << false
            << LinkDraft{{}, {}, {u"ruijie"_s, u"Ruijie 10.3.0.1"_s, u"10.3.0.1"_s, {}, {}, u"ro"_s, 0, {}},
                   {u"ruijie"_s, u"Ruijie 10.3.0.2"_s, u"10.3.0.2"_s, {}, {}, u"own"_s, 0, {}}};

        // Mimosa ends keep their stored users; another brand at the far end signs in its own way.
        LinkFormValues mimosa = initialLinkForm(DeviceLink{storedDevice(u"mimosa"_s), std::nullopt}, {});
        mimosa.master.password = u"web"_s;
        // Turned on before the far type is picked, as the far end would otherwise follow the
        // master's mimosa. Ends of different brands do not share a sign-in, so the far password
        // `fp` is sent.
        setFarOtherBrand(mimosa, true);
        changeFarType(mimosa, u"ubnt"_s);
        mimosa.far.address = u"10.0.0.8"_s;
        mimosa.far.name = u" Far "_s;
        mimosa.far.password = u"fp"_s;
        mimosa.towerChoice = QString(kNewTowerChoice);
        mimosa.newTowerName = u" Ridge "_s;
        QTest::newRow("mimosa edit, far end of another brand")
            << mimosa << true
            << LinkDraft{{}, u"Ridge"_s,
                   {u"mimosa"_s, u"Stored"_s, u"10.0.0.7"_s, u"stored-user"_s, u"web"_s, {}, 0, {}},
                   {u"ubnt"_s, u"Far"_s, u"10.0.0.8"_s, u"ubnt"_s, u"fp"_s, {}, 0, {}}};
    }
    void linkDraftsFollowTheEnds()
    {
        QFETCH(LinkFormValues, values);
        QFETCH(bool, editing);
        QFETCH(LinkDraft, draft);
        // The link is rebuilt with a stored master and no far end, so a far user in the draft can
        // only come from the form.
        const std::optional<DeviceLink> link = editing
            ? std::optional<DeviceLink>(DeviceLink{storedDevice(values.masterType), std::nullopt})
            : std::nullopt;
        // Checked first, so each expected draft is one the form would really let through.
        QVERIFY(isLinkFormValid(values));
        QCOMPARE(linkDraftOf(values, link, kTowers), draft);
    }

    void linkFormsRefuseWhatTheyNeed()
    {
        LinkFormValues v = initialLinkForm(std::nullopt, {});
        v.master.address = u"10.0.0.1"_s;
        // The far end is optional: a master's address is enough for a mikrotik link.
        QVERIFY(isLinkFormValid(v));
        // A far name without a far address.
        v.far.name = u"Far"_s;
        QCOMPARE(linkFormErrors(v, u"en").farAddress, u"Required"_s);
        v.far.name.clear();
        // Both Mimosa and alike: only the master's web password is asked for.
        changeMasterType(v, u"mimosa"_s);
        // The far address makes a far end exist; without one its password would not be in question
        // at all.
        v.far.address = u"10.0.0.2"_s;
        LinkFormErrors e = linkFormErrors(v, u"en");
        QVERIFY(e.masterPassword && !e.farPassword);
        v.master.password = u"pw"_s;
        QVERIFY(isLinkFormValid(v));
        // Shows why one password is enough: with the ends alike, the far half of the draft is
        // given the master's.
        QCOMPARE(linkDraftOf(v, std::nullopt, {}).slave.password, u"pw"_s);
        v.bothAlike = false;
        QVERIFY(linkFormErrors(v, u"en").farPassword);
    }

    // A probe asks the device with what is in the form now, before any save. The address is split
    // and the typed port 1161 wins over 99, but the user keeps its blanks, where a draft would
    // trim them.
    void probesCarryTheFieldsAsTyped()
    {
        DeviceFormValues v = typed(u"cisco"_s, u"http://10.0.0.2:99/x"_s);
        v.user = u" u "_s;
        v.port = u" 1161 "_s;
        QCOMPARE(
            deviceProbeOf(v, true), (InterfaceProbe{u"cisco"_s, u"10.0.0.2"_s, u" u "_s, {}, 1161, true, u"public"_s}));
        changeDeviceType(v, u"mikrotik"_s);
        // A typed port that cannot be read gives 0; the 99 in the address does not take its place.
        // The community is not sent for a mikrotik either.
        v.port = u"x"_s;
        QCOMPARE(deviceProbeOf(v, false).snmp, QString());
        QCOMPARE(deviceProbeOf(v, false).port, 0);

        LinkFormValues l = initialLinkForm(std::nullopt, {});
        // Alike ends are probed with the master's `admin` and `m`, not the far user, and port 80
        // is cut from the far address and dropped.
        l.master.password = u"m"_s;
        l.far.user = u"far"_s;
        l.far.address = u"10.0.0.9:80"_s;
        QCOMPARE(farProbeOf(l, false), (InterfaceProbe{u"mikrotik"_s, u"10.0.0.9"_s, u"admin"_s, u"m"_s, 0, true, {}}));
        l.bothAlike = false;
        QCOMPARE(farProbeOf(l, true).username, u"far"_s);
        // The flag runs the other way from deviceProbeOf: true there gave a new device, true here
        // gives one that is not new.
        QVERIFY(!farProbeOf(l, true).isNew);
    }

    void interfaceErrorsHaveTheirKeys()
    {
        // Columns are the code, earthlink, isNew, the type and the expected key. `api_closed` has
        // a special key only when both flags are true and the type is mikrotik; the three rows
        // after it break one condition each. The unknown code `boom` falls back to the general
        // failure.
        const std::tuple<QString, bool, bool, QString, QString> table[] = {
            {u"unreachable"_s, false, true, u"mikrotik"_s, u"dm_iface_unreachable"_s},
            {u"api_closed"_s, true, true, u"mikrotik"_s, u"dm_iface_api_closed_el"_s},
            {u"api_closed"_s, true, false, u"mikrotik"_s, u"dm_iface_api_closed"_s},
            {u"api_closed"_s, false, true, u"mikrotik"_s, u"dm_iface_api_closed"_s},
            {u"api_closed"_s, true, true, u"ubnt"_s, u"dm_iface_api_closed"_s},
            {u"auth"_s, false, false, u"ubnt"_s, u"dm_iface_auth"_s},
            {u"unsupported"_s, false, false, u"ubnt"_s, u"dm_iface_unsupported"_s},
            {u"tunnel_down"_s, false, false, u"ubnt"_s, u"dm_iface_tunnel"_s},
            {u"boom"_s, false, false, u"ubnt"_s, u"dm_iface_failed"_s},
        };
        for (const auto& [code, earthlink, isNew, type, key] : table)
            QCOMPARE(interfaceErrorKey(code, earthlink, isNew, type), key);
    }

    void pickerRowsShowDefaultMissingAndInterfaces()
    {
        JsonObject json;
        json["ok"] = true;
        JsonArray list;
        list.push_back(JsonObject{{"name", "ether1"}, {"type", "ether"}, {"running", true}});
        list.push_back(JsonObject{
            {"name", "ether2"}, {"type", "ether"}, {"running", 1}, {"disabled", true}, {"comment", "spare"}});
        list.push_back(7); // not an object: skipped
        // An empty type must not leave a separator at the front of the subtitle, which is just `no
        // link`.
        list.push_back(JsonObject{{"name", "wg0"}, {"type", ""}, {"running", false}});
        json["interfaces"] = std::move(list);
        const DeviceInterfacesReply reply = DeviceInterfacesReply::fromJson(json);
        QVERIFY(reply.ok);
        // Four entries went in and three come out, because the bare number is left out.
        QCOMPARE(reply.interfaces.size(), 3);

        // `ether5` is not in the reply, so it gets a row of its own after the default: one
        // default, one missing and three interfaces make five.
        const QList<InterfaceRow> rows = interfacePickerRows(reply, u"ether5"_s, u"cisco"_s, u"en");
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].title, u"Default (uplink)"_s);
        QVERIFY(!rows[0].selected);
        QCOMPARE(rows[1],
            (InterfaceRow{u"ether5"_s, u"Not found on the device"_s, InterfaceKind::other, InterfaceRow::Dot::grey,
                true, u"ether5"_s}));
        QCOMPARE(rows[2].dot, InterfaceRow::Dot::green);
        QCOMPARE(rows[2].subtitle, u"ether"_s);
        // Disabled wins over not running; JSON 1 is not true.
        QCOMPARE(rows[3].subtitle, u"ether · spare · disabled"_s);
        QCOMPARE(rows[3].dot, InterfaceRow::Dot::grey);
        QCOMPARE(rows[4].subtitle, u"no link"_s);
        QCOMPARE(rows[4].dot, InterfaceRow::Dot::red);

        // `ether2` is in the reply, so no extra row is added. With the default at 0 and `ether1`
        // at 1, it is found at 2.
        const QList<InterfaceRow> current = interfacePickerRows(reply, u"ether2"_s, u"mikrotik"_s, u"en");
        QCOMPARE(current.size(), 4);
        QVERIFY(current[2].selected && !current[0].selected);
        JsonObject withDefault = json;
        // A default named by the device replaces the type's own wording, and an empty current
        // choice selects that first row.
        withDefault["default"] = "sfp1";
        const QList<InterfaceRow> fresh
            = interfacePickerRows(DeviceInterfacesReply::fromJson(withDefault), {}, u"mikrotik"_s, u"en");
        QCOMPARE(fresh[0].title, u"Default (sfp1)"_s);
        QVERIFY(fresh[0].selected);
        // Without a reply there is no missing row.
        QCOMPARE(interfacePickerRows(std::nullopt, u"ether9"_s, u"ruijie"_s, u"en"),
            (QList<InterfaceRow>{{u"Default (eth0)"_s, {}, InterfaceKind::other, InterfaceRow::Dot::none, false, {}}}));
    }
};

// No GUI application is started, as nothing here draws. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceEntry)
#include "tst_device_entry.moc"
