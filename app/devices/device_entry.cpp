/*
 * Answers what the device and link forms ask about a device type, and turns typed or received text
 * into values and back. Type questions run through a chain of comparisons that ends in a fallback,
 * so an unknown type still gets an answer. Address checks and default names build on the parsed
 * host, the two SNMP functions write and read one packed string, and a decoded interface reply
 * feeds the rows of the picker. Nothing is kept between calls; the static locals are constant
 * patterns and lists.
 */
#include "app/devices/device_entry.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

QString brandLabelOf(const QString& type)
{
    // The lower-cased copy serves the comparison alone: "UBNT" finds its label, while an unknown
    // "Acme" comes back as it was passed.
    const QString t = type.toLower();
    if (t == u"mikrotik")
        return u"MikroTik"_s;
    if (t == u"ubnt")
        return u"UBNT"_s;
    if (t == u"mimosa")
        return u"Mimosa"_s;
    if (t == u"ruijie")
        return u"Ruijie"_s;
    if (t == u"tplink")
        return u"TP-Link"_s;
    if (t == u"cisco")
        return u"Cisco"_s;
    return type;
}

// The link form uses this mode to decide which fields are required and sent. The device form tests
// the types itself, because a Cisco device on SNMP v3 does need a user although its mode here is
// snmp.
SignInMode signInModeOf(const QString& type)
{
    if (type == u"mimosa")
        return SignInMode::password;
    if (type == u"ruijie" || type == u"cisco")
        return SignInMode::snmp;
    return SignInMode::userpass;
}

QString defaultUserOf(const QString& type)
{
    if (type == u"mikrotik" || type == u"tplink")
        return u"admin"_s;
    if (type == u"ubnt")
        return u"ubnt"_s;
    // An empty default matters to the forms: changing from a type with a default user to one
    // without clears a user that was left untouched.
    return {};
}

int defaultPortOf(const QString& type)
{
    if (type == u"mikrotik")
        return 8728;
    if (type == u"ubnt")
        return 22;
    if (type == u"mimosa")
        return 80;
    if (type == u"tplink")
        return 443;
    // Ruijie, Cisco and unknown types share the standard SNMP port.
    return 161;
}

QString portLabelOf(const QString& type, QStringView language)
{
    if (type == u"mikrotik")
        return pickByLanguage(language, u"منفذ API"_s, u"API port"_s);
    if (type == u"ubnt")
        return pickByLanguage(language, u"منفذ SSH"_s, u"SSH port"_s);
    if (type == u"mimosa" || type == u"tplink")
        return pickByLanguage(language, u"منفذ واجهة الويب"_s, u"Web interface port"_s);
    if (type == u"cisco")
        return pickByLanguage(language, u"منفذ SNMP"_s, u"SNMP port"_s);
    return appText(language, "port_default");
}

QString defaultInterfaceFor(const QString& type)
{
    if (type == u"mikrotik")
        return u"ether1"_s;
    if (type == u"cisco")
        return u"uplink"_s;
    return u"eth0"_s;
}

DeviceAddress parseDeviceAddress(const QString& text)
{
    QString rest = text.trimmed();
    if (const qsizetype scheme = rest.indexOf(u"://"); scheme >= 0)
        rest = rest.mid(scheme + 3);
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0)
        rest = rest.left(slash);
    int port = 0;
    const qsizetype colon = rest.indexOf(u':');
    // A colon counts as a port separator when it stands alone and has something before it. ":880"
    // therefore stays whole and later fails as a host, and so does "fe80::1".
    if (colon > 0 && rest.count(u':') == 1) {
        bool ok = false;
        const int read = rest.mid(colon + 1).toInt(&ok, 10);
        port = ok ? read : 0;
        rest = rest.left(colon);
    }
    return {rest.trimmed(), port};
}

std::optional<QString> validateDeviceAddress(const QString& text, QStringView language)
{
    const QString host = parseDeviceAddress(text).host;
    if (host.isEmpty())
        return appText(language, "required_field");
    const QString invalid = pickByLanguage(language, u"عنوان غير صالح"_s, u"Not a valid address"_s);
    static const QRegularExpression quad(uR"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)"_s);
    static const QRegularExpression digitsAndDots(uR"(^[\d.]+$)"_s);
    // The optional group lets a single character pass while a longer name must both begin and end
    // with a letter or digit. Colons are outside the set, so an IPv6 address is refused.
    static const QRegularExpression hostName(uR"(^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$)"_s);
    if (const QRegularExpressionMatch m = quad.match(host); m.hasMatch()) {
        for (int group = 1; group <= 4; ++group)
            if (m.captured(group).toInt() > 255)
                return invalid;
        return std::nullopt;
    }
    // This test must stay ahead of the host name test, whose pattern would accept an incomplete
    // address such as "10.0.5".
    if (digitsAndDots.match(host).hasMatch())
        return invalid;
    if (hostName.match(host).hasMatch())
        return std::nullopt;
    return invalid;
}

QString defaultNameOf(const QString& type, const QString& host)
{
    const QString label = brandLabelOf(type);
    return host.isEmpty() ? label : label + u' ' + host;
}

QString packCiscoSnmp(const CiscoSnmp& snmp)
{
    if (!snmp.v3) {
        const QString community = snmp.community.trimmed();
        return community.isEmpty() ? u"public"_s : community;
    }
    // Nothing is escaped, so the free-text password has to stay last; the reader joins whatever
    // follows the third bar. The authentication password is not part of this text.
    return u"v3|"_s + snmp.authProtocol + u'|' + snmp.privacyProtocol + u'|' + snmp.privacyPassword;
}

CiscoSnmp decodeCiscoSnmp(const QString& stored)
{
    CiscoSnmp snmp;
    if (!stored.startsWith(u"v3|")) {
        snmp.community = stored;
        return snmp;
    }
    snmp.v3 = true;
    const QStringList parts = stored.split(u'|');
    // A missing or empty part keeps the default of the struct: "v3|" gives SHA, AES and an empty
    // password.
    if (parts.size() > 1 && !parts[1].isEmpty())
        snmp.authProtocol = parts[1];
    if (parts.size() > 2 && !parts[2].isEmpty())
        snmp.privacyProtocol = parts[2];
    // A password may itself hold bars: "v3|SHA|AES|a|b" splits into five parts, and joining from
    // index 3 restores "a|b".
    if (parts.size() >= 4)
        snmp.privacyPassword = parts.mid(3).join(u'|');
    return snmp;
}

DeviceInterfacesReply DeviceInterfacesReply::fromJson(const JsonObject& json)
{
    DeviceInterfacesReply reply;
    reply.ok = isJsonTrue(member(json, "ok"));
    reply.error = textOf(member(json, "error"));
    reply.defaultName = textOf(member(json, "default"));
    const JsonValue* list = member(json, "interfaces");
    if (list && list->is_array()) {
        for (const JsonValue& entry : list->get_array()) {
            // One malformed entry is skipped and the others are kept, so a partly bad list still
            // fills the picker.
            if (!entry.is_object())
                continue;
            const JsonObject& o = entry.get_object();
            reply.interfaces.append({textOf(member(o, "name")), textOf(member(o, "type")),
                isJsonTrue(member(o, "running")), isJsonTrue(member(o, "disabled")), textOf(member(o, "comment"))});
        }
    }
    return reply;
}

QString interfaceErrorKey(const QString& code, bool earthlink, bool isNew, const QString& type)
{
    if (code == u"unreachable")
        return u"dm_iface_unreachable"_s;
    if (code == u"api_closed")
        return earthlink && isNew && type == u"mikrotik" ? u"dm_iface_api_closed_el"_s : u"dm_iface_api_closed"_s;
    if (code == u"auth")
        return u"dm_iface_auth"_s;
    if (code == u"unsupported")
        return u"dm_iface_unsupported"_s;
    if (code == u"tunnel_down")
        return u"dm_iface_tunnel"_s;
    // Unknown codes, the empty one included, end in the general failure key.
    return u"dm_iface_failed"_s;
}

InterfaceKind interfaceKindOf(const QString& type)
{
    static const QStringList wireless{u"wlan"_s, u"wifi"_s, u"wifiwave2"_s, u"w60g"_s};
    static const QStringList tunnels{u"wg"_s, u"l2tp-out"_s, u"l2tp-in"_s, u"l2tp-ether"_s, u"pppoe-out"_s,
        u"pptp-out"_s, u"sstp-out"_s, u"ovpn-out"_s, u"gre-tunnel"_s, u"eoip"_s, u"ipip-tunnel"_s};
    if (type == u"ether")
        return InterfaceKind::ethernet;
    if (type == u"bridge")
        return InterfaceKind::bridge;
    if (wireless.contains(type))
        return InterfaceKind::wireless;
    if (type == u"vlan")
        return InterfaceKind::vlan;
    if (type == u"lte")
        return InterfaceKind::lte;
    // Names are compared whole, not by prefix: "pppoe-out" is a tunnel, but "pppoe-in" is not
    // listed and ends as other.
    if (tunnels.contains(type))
        return InterfaceKind::tunnel;
    return InterfaceKind::other;
}

QList<InterfaceRow> interfacePickerRows(const std::optional<DeviceInterfacesReply>& reply, const QString& current,
    const QString& type, QStringView language)
{
    // The default reported by the device wins over the one assumed for its type.
    const QString defaultName = reply && !reply->defaultName.isEmpty() ? reply->defaultName : defaultInterfaceFor(type);
    QList<InterfaceRow> rows;
    InterfaceRow fallback;
    fallback.title = appText(language, "dm_iface_default").replace(u"%s"_s, defaultName);
    // This row leaves `result` empty, the same value that marks it as selected, so picking it
    // means no interface is named.
    fallback.selected = current.isEmpty();
    rows.append(fallback);
    // A saved name missing from the reply gets its own selected row, or the picker would show no
    // selection. Without a reply nothing is known to be missing, so the row is left out.
    if (!current.isEmpty() && reply
        && std::none_of(reply->interfaces.cbegin(), reply->interfaces.cend(),
            [&](const DeviceInterface& i) { return i.name == current; })) {
        InterfaceRow missing;
        missing.title = current;
        missing.subtitle = appText(language, "dm_iface_missing");
        missing.dot = InterfaceRow::Dot::grey;
        missing.selected = true;
        missing.result = current;
        rows.append(missing);
    }
    if (!reply)
        return rows;
    for (const DeviceInterface& i : reply->interfaces) {
        InterfaceRow row;
        row.title = i.name;
        // Disabled is tested before the link state, here and for the dot, so a disabled interface
        // is not reported as one without a link.
        const QString state = i.disabled ? appText(language, "dm_iface_disabled")
            : !i.running                 ? appText(language, "dm_iface_no_link")
                                         : QString();
        QStringList parts;
        // Empty parts are left out so the separator does not double: type "ether" without a
        // comment or a state gives just "ether".
        for (const QString& part : {i.type, i.comment, state})
            if (!part.isEmpty())
                parts.append(part);
        row.subtitle = parts.join(u" · "_s);
        row.kind = interfaceKindOf(i.type);
        row.dot = i.disabled ? InterfaceRow::Dot::grey : i.running ? InterfaceRow::Dot::green : InterfaceRow::Dot::red;
        row.selected = i.name == current;
        row.result = i.name;
        rows.append(row);
    }
    return rows;
}

} // namespace orvex
