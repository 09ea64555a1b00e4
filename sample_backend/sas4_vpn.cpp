// "orvex-api/sas4/vpn.php": the backend's tunnel into a SAS4 manager's company network, through
// which the device monitor reaches the devices behind it. "inspect" reads an OpenVPN profile and
// says what it still needs (companion files it refers to, a username and password, a key
// passphrase); "save" keeps it with the login, "login" changes the login, "reconnect" starts
// again, "remove" forgets it all. The tunnel settles after three status reads: connected with the
// password "vpn123" (and the passphrase "key123" for a locked key), refused otherwise. Secrets are
// kept and never sent back.

#include "sample_backend/routes.h"
#include "sample_backend/sas4_panel.h"
#include "sample_backend/world.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

const QString kSampleCompanyPassword = u"vpn123"_s;
const QString kSampleKeyPassphrase = u"key123"_s;
constexpr qsizetype kProfileLimit = 262'144;
constexpr int kReadsToSettle = 3;

// What one profile (with the companion files given so far) says.
struct ProfileFindings
{
    QList<std::pair<QString, QString>> errors;
    QList<std::pair<QString, QString>> warnings;
    QList<std::pair<QString, QString>> missingFiles; // name, for
    bool needsAuth = false;
    QString authUser;
    QList<std::tuple<QString, qint64, QString>> remotes;
    QString login;
    bool keyLocked = false;
    QString tlsAuth;
    QString certName;
    QStringList routes;

    bool ok() const { return errors.isEmpty(); }
};

bool isPrivateHost(const QString& host)
{
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback() || address.isLinkLocal())
        return true;
    const quint32 v4 = address.toIPv4Address();
    return (v4 >> 24) == 10 || (v4 >> 20) == ((172u << 4) | 1u) || (v4 >> 16) == ((192u << 8) | 168u);
}

int prefixOf(const QString& mask)
{
    QHostAddress address;
    if (!address.setAddress(mask))
        return 32;
    quint32 bits = address.toIPv4Address();
    int prefix = 0;
    while (bits & 0x80000000u) {
        ++prefix;
        bits <<= 1;
    }
    return prefix;
}

// A block of PEM text, whole or not.
bool isWholePem(const QByteArray& text)
{
    return text.contains("-----BEGIN") && text.contains("-----END");
}

ProfileFindings readProfile(const QByteArray& raw, const QHash<QString, QByteArray>& files)
{
    ProfileFindings f;
    if (raw.isEmpty()) {
        f.errors.append({u"empty"_s, QString()});
        return f;
    }
    if (raw.size() > kProfileLimit) {
        f.errors.append({u"too_large"_s, QString()});
        return f;
    }
    if (raw.contains('\0')) {
        f.errors.append({u"binary"_s, QString()});
        return f;
    }
    const QStringList lines = QString::fromUtf8(raw).split(u'\n');
    QHash<QString, QByteArray> blocks;
    QString inBlock;
    QByteArray blockText;
    bool client = false;
    bool server = false;
    QString proto = u"udp"_s;
    qint64 port = 1194;
    QHash<QString, QString> referenced; // role -> file name
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (!inBlock.isEmpty()) {
            if (line == u"</"_s + inBlock + u'>') {
                blocks.insert(inBlock, blockText);
                inBlock.clear();
                blockText.clear();
            } else {
                blockText += line.toUtf8() + '\n';
            }
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'<') && line.endsWith(u'>') && !line.startsWith(u"</"_s)) {
            inBlock = line.mid(1, line.size() - 2);
            continue;
        }
        const QStringList w = line.split(blanks, Qt::SkipEmptyParts);
        const QString& key = w.first();
        if (key == u"client"_s || key == u"tls-client"_s)
            client = true;
        else if (key == u"server"_s || (key == u"mode"_s && w.value(1) == u"server"_s))
            server = true;
        else if (key == u"proto"_s)
            proto = w.value(1).left(3);
        else if (key == u"port"_s)
            port = w.value(1).toLongLong();
        else if (key == u"remote"_s && w.size() >= 2)
            f.remotes.append({w[1], w.size() >= 3 ? w[2].toLongLong() : 0, w.size() >= 4 ? w[3].left(3) : QString()});
        else if (key == u"auth-user-pass"_s)
            f.needsAuth = true;
        else if (key == u"secret"_s)
            f.errors.append({u"static_key"_s, QString()});
        else if (key.startsWith(u"pkcs11"_s))
            f.errors.append({u"hardware_token"_s, QString()});
        else if (key == u"static-challenge"_s)
            f.errors.append({u"challenge"_s, QString()});
        else if (key == u"http-proxy"_s || key == u"socks-proxy"_s)
            f.warnings.append({u"proxy"_s, w.mid(1, 2).join(u':')});
        else if (key == u"comp-lzo"_s)
            f.warnings.append({u"obsolete"_s, key});
        else if (key == u"route"_s && w.size() >= 2)
            f.routes.append(w[1] + u'/' + QString::number(prefixOf(w.value(2, u"255.255.255.255"_s))));
        else if ((key == u"ca"_s || key == u"cert"_s || key == u"key"_s || key == u"tls-auth"_s
                     || key == u"tls-crypt"_s)
            && w.size() >= 2)
            referenced.insert(key, w[1]);
    }
    if (!inBlock.isEmpty())
        f.errors.append({u"bad_block"_s, inBlock});
    if (server && !client) {
        f.errors.append({u"not_client"_s, QString()});
        return f;
    }
    for (auto& [host, remotePort, remoteProto] : f.remotes) {
        remotePort = remotePort > 0 ? remotePort : port;
        remoteProto = remoteProto.isEmpty() ? proto : remoteProto;
    }
    if (f.remotes.isEmpty())
        f.errors.append({u"no_remote"_s, QString()});
    else if (isPrivateHost(std::get<0>(f.remotes.first())))
        f.errors.append({u"remote_private"_s, std::get<0>(f.remotes.first())});
    if (blocks.contains(u"auth-user-pass"_s)) {
        f.needsAuth = true;
        f.authUser = QString::fromUtf8(blocks.value(u"auth-user-pass"_s)).section(u'\n', 0, 0).trimmed();
    }
    // A part is there inline, or as a companion file given so far; a file still missing is asked for.
    const auto part = [&](const QString& role) -> std::optional<QByteArray> {
        if (blocks.contains(role))
            return blocks.value(role);
        if (referenced.contains(role)) {
            const QString name = referenced.value(role);
            if (files.contains(name))
                return files.value(name);
            f.missingFiles.append({name, QString(role).replace(u'-', u'_')});
            return QByteArray();
        }
        return std::nullopt;
    };
    const std::optional<QByteArray> ca = part(u"ca"_s);
    const std::optional<QByteArray> cert = part(u"cert"_s);
    const std::optional<QByteArray> key = part(u"key"_s);
    std::optional<QByteArray> tls = part(u"tls-crypt"_s);
    f.tlsAuth = tls ? u"tls-crypt"_s : QString();
    if (!tls) {
        tls = part(u"tls-auth"_s);
        f.tlsAuth = tls ? u"tls-auth"_s : QString();
    }
    for (const auto& [role, text] : {std::pair{u"ca"_s, ca}, std::pair{u"cert"_s, cert}, std::pair{u"key"_s, key}})
        if (text && !text->isEmpty() && !isWholePem(*text))
            f.errors.append({u"bad_block"_s, role});
    if (!ca)
        f.errors.append({u"no_ca"_s, QString()});
    if (cert && !key)
        f.errors.append({u"no_key"_s, QString()});
    if (key && !cert)
        f.errors.append({u"no_cert"_s, QString()});
    f.keyLocked = key && key->contains("ENCRYPTED");
    if (cert) {
        static const QRegularExpression commonName(u"CN\\s*=\\s*([^,/\\n]+)"_s);
        const QRegularExpressionMatch m = commonName.match(QString::fromUtf8(*cert));
        f.certName = m.hasMatch() ? m.captured(1).trimmed() : QString();
    }
    f.login = cert ? (f.needsAuth ? u"cert_password"_s : u"cert"_s) : (f.needsAuth ? u"password"_s : QString());
    return f;
}

json::array issuesJson(const QList<std::pair<QString, QString>>& issues)
{
    json::array out;
    for (const auto& [code, detail] : issues) {
        json::object o;
        o["code"] = jsonText(code);
        o["detail"] = jsonText(detail);
        out.push_back(std::move(o));
    }
    return out;
}

json::array textsJson(const QStringList& texts)
{
    json::array out;
    for (const QString& t : texts)
        out.push_back(jsonText(t));
    return out;
}

json::object reportJson(const ProfileFindings& f)
{
    json::object o;
    o["ok"] = f.ok();
    o["errors"] = issuesJson(f.errors);
    o["warnings"] = issuesJson(f.warnings);
    json::object needs;
    needs["auth"] = f.needsAuth;
    needs["key_pass"] = f.keyLocked;
    json::array files;
    for (const auto& [name, role] : f.missingFiles) {
        json::object file;
        file["name"] = jsonText(name);
        file["for"] = jsonText(role);
        files.push_back(std::move(file));
    }
    needs["files"] = std::move(files);
    needs["auth_user"] = jsonText(f.authUser);
    o["needs"] = std::move(needs);
    if (!f.remotes.isEmpty()) {
        const auto& [host, port, proto] = f.remotes.first();
        o["server"] = jsonText(host);
        o["port"] = port;
        o["proto"] = jsonText(proto);
    }
    o["servers"] = qint64(f.remotes.size());
    o["login"] = jsonText(f.login);
    o["key_locked"] = f.keyLocked;
    o["tls_auth"] = jsonText(f.tlsAuth);
    o["cert_name"] = jsonText(f.certName);
    o["routes"] = textsJson(f.routes);
    return o;
}

json::object companyVpnJson(const S4SampleVpn& v, qint64 now)
{
    json::object o;
    o["linked"] = v.linked;
    o["state"] = jsonText(v.state);
    o["error"] = jsonText(v.error);
    o["detail"] = jsonText(v.detail);
    o["name"] = jsonText(v.name);
    o["login_user"] = jsonText(v.username);
    json::object profile;
    if (v.linked) {
        profile["server"] = jsonText(v.server);
        profile["port"] = v.port;
        profile["proto"] = jsonText(v.proto);
        profile["login"] = jsonText(v.login);
        profile["key_locked"] = v.keyLocked;
    }
    o["profile"] = std::move(profile);
    const bool up = v.linked && v.state == u"connected"_s;
    o["tunnel_ip"] = up ? "10.8.0.6" : "";
    o["gateway"] = up ? "10.8.0.1" : "";
    o["routes"] = up ? textsJson(v.routes) : json::array();
    o["compat"] = 0;
    o["rx"] = v.rx;
    o["tx"] = v.tx;
    o["server_time"] = now;
    o["since"] = v.since;
    // As the backend sends them: texts of digits.
    o["connected_at"] = jsonText(QString::number(v.connectedAt));
    o["retry_at"] = v.retryAt;
    return o;
}

// The companion files of a JSON body's "files": name -> bytes.
QHash<QString, QByteArray> filesOf(const Call& call)
{
    QHash<QString, QByteArray> out;
    const json::value* list = call.request.jsonMember("files");
    if (!list || !list->is_array())
        return out;
    for (const json::value& item : list->get_array()) {
        if (!item.is_object())
            continue;
        const json::object& o = item.get_object();
        const json::value* name = o.if_contains("name");
        const json::value* b64 = o.if_contains("b64");
        if (name && name->is_string() && b64 && b64->is_string())
            out.insert(QString::fromUtf8(name->get_string().data(), qsizetype(name->get_string().size())),
                QByteArray::fromBase64(QByteArray(b64->get_string().data(), qsizetype(b64->get_string().size()))));
    }
    return out;
}

Reply refusedFor(const QString& code, const QString& message)
{
    json::object data;
    data["blocked"] = jsonText(code);
    return Reply::failure(422, message, std::move(data));
}

// The login a save or login brings, against what the profile needs.
std::optional<Reply> refuseLogin(const Call& call, const QString& login, bool keyLocked)
{
    const bool needsAuth = login == u"password"_s || login == u"cert_password"_s;
    if (needsAuth && (call.text(u"username").trimmed().isEmpty() || call.text(u"password").isEmpty()))
        return refusedFor(u"missing_auth"_s, u"The VPN username and password are required."_s);
    if (keyLocked && call.text(u"key_pass").isEmpty())
        return refusedFor(u"missing_key"_s, u"The private key passphrase is required."_s);
    return std::nullopt;
}

void startConnecting(S4SampleVpn& v, const Call& call, qint64 now)
{
    const bool needsAuth = v.login == u"password"_s || v.login == u"cert_password"_s;
    v.username = needsAuth ? call.text(u"username").trimmed() : QString();
    v.password = needsAuth ? call.text(u"password") : QString();
    v.keyPass = v.keyLocked ? call.text(u"key_pass") : QString();
    v.state = u"connecting"_s;
    v.error.clear();
    v.detail.clear();
    v.readsUntilSettled = kReadsToSettle;
    v.since = now;
    v.retryAt = 0;
}

// A status read moves a tunnel that is coming up.
void settle(S4SampleVpn& v, qint64 now)
{
    if (!v.linked)
        return;
    if (v.state == u"connected"_s) {
        v.rx += 48'213;
        v.tx += 9'604;
        return;
    }
    if (v.state != u"connecting"_s || --v.readsUntilSettled > 0)
        return;
    v.since = now;
    const bool needsAuth = v.login == u"password"_s || v.login == u"cert_password"_s;
    if (needsAuth && v.password != kSampleCompanyPassword) {
        v.state = u"auth_failed"_s;
        v.error = u"auth"_s;
        v.retryAt = now + 600;
    } else if (v.keyLocked && v.keyPass != kSampleKeyPassphrase) {
        v.state = u"error"_s;
        v.error = u"key_pass"_s;
    } else {
        v.state = u"connected"_s;
        v.error.clear();
        v.connectedAt = now;
        v.rx = 1'536;
        v.tx = 812;
    }
}

Reply companyVpn(const Call& call)
{
    if (call.user && call.user->role == u"collector"_s && call.request.method() != "GET")
        return Reply::forbidden(u"Only the manager sets the company VPN."_s);
    S4SampleVpn& v = call.world.sas4Panel.vpn[call.ownerId];
    const qint64 now = call.world.now().toSecsSinceEpoch();
    if (call.request.method() == "GET") {
        settle(v, now);
        return Reply::success(companyVpnJson(v, now));
    }
    const QString action = call.text(u"action");
    if (action == u"inspect"_s || action == u"save"_s) {
        const QByteArray raw = QByteArray::fromBase64(call.text(u"profile_b64").toLatin1());
        const ProfileFindings found = readProfile(raw, filesOf(call));
        if (action == u"inspect"_s) {
            json::object data;
            data["profile"] = reportJson(found);
            return Reply::success(std::move(data));
        }
        if (!found.ok())
            return refusedFor(found.errors.first().first, u"The profile cannot be used."_s);
        if (!found.missingFiles.isEmpty())
            return refusedFor(u"files"_s, u"The profile's companion files are missing."_s);
        if (const std::optional<Reply> refused = refuseLogin(call, found.login, found.keyLocked))
            return *refused;
        const auto& [host, port, proto] = found.remotes.first();
        v = S4SampleVpn{};
        v.linked = true;
        v.name = call.text(u"name").trimmed();
        v.server = host;
        v.port = port;
        v.proto = proto;
        v.login = found.login;
        v.keyLocked = found.keyLocked;
        v.routes = found.routes.isEmpty() ? QStringList{u"10.20.0.0/16"_s} : found.routes;
        startConnecting(v, call, now);
        return Reply::success(companyVpnJson(v, now), u"Saved."_s);
    }
    if (action == u"login"_s || action == u"reconnect"_s) {
        if (!v.linked)
            return Reply::unprocessable(u"No company VPN profile is linked."_s);
        if (action == u"login"_s) {
            if (const std::optional<Reply> refused = refuseLogin(call, v.login, v.keyLocked))
                return *refused;
            startConnecting(v, call, now);
        } else {
            v.state = u"connecting"_s;
            v.error.clear();
            v.readsUntilSettled = kReadsToSettle;
            v.since = now;
        }
        return Reply::success(companyVpnJson(v, now));
    }
    if (action == u"remove"_s) {
        v = S4SampleVpn{};
        return Reply::success(companyVpnJson(v, now), u"Removed."_s);
    }
    return Reply::badRequest(u"Unknown action."_s);
}

} // namespace

QList<std::pair<QString, QByteArray>> sas4SampleVpnFiles()
{
    // Placeholders in PEM form: the sample reads the profile's shape, it opens no tunnel.
    const QByteArray profile("# Sample company network for the device monitor (Orvex sample backend)\n"
                             "client\ndev tun\nproto udp\nremote vpn.sample-company.example 1194\n"
                             "remote vpn-backup.sample-company.example 1194\nresolv-retry infinite\nnobind\n"
                             "auth-user-pass\nkey company-client.key\n"
                             "route 10.20.0.0 255.255.0.0\nroute 10.30.0.0 255.255.0.0\n"
                             "<ca>\n-----BEGIN CERTIFICATE-----\nU2FtcGxlIENB\n-----END CERTIFICATE-----\n</ca>\n"
                             "<cert>\nsubject=CN=sample-noc\n-----BEGIN CERTIFICATE-----\nU2FtcGxlIE5PQw==\n"
                             "-----END CERTIFICATE-----\n</cert>\n"
                             "<tls-crypt>\n-----BEGIN OpenVPN Static key V1-----\nc2FtcGxl\n"
                             "-----END OpenVPN Static key V1-----\n</tls-crypt>\n");
    const QByteArray key("-----BEGIN ENCRYPTED PRIVATE KEY-----\nU2FtcGxlIGtleQ==\n"
                         "-----END ENCRYPTED PRIVATE KEY-----\n");
    return {{u"sample-company.ovpn"_s, profile}, {u"company-client.key"_s, key}};
}

QStringList writeSas4SampleVpnFiles(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return {u"  (the company VPN's sample files could not be written to %1)"_s.arg(folder)};
    for (const auto& [name, bytes] : sas4SampleVpnFiles()) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {u"  (the company VPN's sample files could not be written to %1)"_s.arg(folder)};
    }
    return {u"  SAS4 company VPN (devices tab, the VPN button): import %1"_s.arg(
                QDir(folder).filePath(u"sample-company.ovpn"_s)),
        u"    then pick company-client.key beside it; any username, password vpn123, key passphrase key123"_s};
}

void addSas4VpnRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/sas4/vpn.php"_s, Access::signedIn, companyVpn, Body::json);
}

} // namespace orvex::sample
