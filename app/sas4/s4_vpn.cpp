/*
 * Reads, words and changes the state of the company VPN that the backend keeps for SAS4. Answers
 * come as JSON objects and become a status or a profile report; the text functions put these into
 * Arabic or English, and the status also sets how often to poll. The notifier holds the last
 * status: a refresh or a successful save, login, reconnect or removal replaces it, and it signals
 * only when the value differs. The hub gives its watchers one shared notifier, which lives as long
 * as one of them holds it.
 */
#include "app/sas4/s4_vpn.h"

#include "app/base/json_read.h"
#include "app/base/vpn_link.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One path serves every VPN call: a GET reads the status, and a POST names what it wants in the
// body's "action".
const QString kCompanyVpnPath = u"orvex-api/sas4/vpn.php"_s;
// What the Arabic texts put before ".ovpn" so that it reads left to right.
const QString kLrm = QString(QChar(0x200E));

QString textAt(const JsonObject& o, std::string_view key)
{
    return textOf(member(o, key));
}

qint64 intAt(const JsonObject& o, std::string_view key)
{
    return intFromNumberOrText(member(o, key));
}

// A key that is missing or holds no list gives an empty list, so callers need no check of their
// own.
QStringList textsAt(const JsonObject& o, std::string_view key)
{
    QStringList out;
    if (const JsonArray* list = arrayIfAny(o, key))
        for (const JsonValue& item : *list)
            out.append(textOf(&item));
    return out;
}

QList<VpnProfileIssue> issuesAt(const JsonObject& o, std::string_view key)
{
    return readObjectList<VpnProfileIssue>(arrayIfAny(o, key), [](const JsonObject& item) {
        return VpnProfileIssue{textAt(item, "code"), textAt(item, "detail")};
    });
}

bool isOneOf(const QString& value, std::initializer_list<QStringView> options)
{
    for (const QStringView option : options)
        if (value == option)
            return true;
    return false;
}

// Text of another direction inside a sentence, isolated so that it cannot reorder the sentence.
QString isolated(const QString& text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it; without the closing mark the rest
    // of the Arabic sentence would be laid out inside the isolate.
    return QChar(0x2066) + text + QChar(0x2069);
}

// " (server:port)", " (server)" without a port, nothing without a server.
QString whereText(const CompanyVpnStatus& s, bool ar = false)
{
    if (s.server.isEmpty())
        return {};
    // Server and port are isolated as one piece, so "host:1194" keeps its order in Arabic. The
    // leading space belongs to the result: callers append it straight to a word, and an empty
    // result leaves no gap before the full stop.
    const QString inside = s.server + (s.port >= 1 ? u":"_s + QString::number(s.port) : QString());
    return u" ("_s + (ar ? isolated(inside) : inside) + u")"_s;
}

JsonObject filesJson(JsonObject body, const QList<VpnUploadFile>& files)
{
    JsonArray list;
    for (const VpnUploadFile& f : files) {
        JsonObject item;
        setText(item, "name", f.name);
        setText(item, "b64", f.b64);
        list.push_back(std::move(item));
    }
    // Written even when no file was added, so the body then carries an empty list.
    body["files"] = std::move(list);
    return body;
}

JsonObject actionBody(const QString& action)
{
    JsonObject body;
    setText(body, "action", action);
    return body;
}

JsonObject loginFields(JsonObject body, const QString& username, const QString& password, const QString& keyPass)
{
    setText(body, "username", username);
    setText(body, "password", password);
    setText(body, "key_pass", keyPass);
    return body;
}

} // namespace

CompanyVpnStatus CompanyVpnStatus::fromJson(const JsonObject& data)
{
    CompanyVpnStatus s;
    s.linked = isJsonTrue(member(data, "linked"));
    s.state = textOr(member(data, "state"), u"unlinked"_s);
    s.error = textAt(data, "error");
    s.detail = textAt(data, "detail");
    s.name = textAt(data, "name");
    s.loginUser = textAt(data, "login_user");
    // Stands in when the answer has no profile, so the reads below need no branch. Static, because
    // `profile` is a reference and must not point to a temporary.
    static const JsonObject kNoProfile;
    const JsonObject* profileObject = objectIfAny(data, "profile");
    const JsonObject& profile = profileObject ? *profileObject : kNoProfile;
    s.server = textAt(profile, "server");
    s.port = intAt(profile, "port");
    s.proto = textAt(profile, "proto");
    s.login = textAt(profile, "login");
    s.keyLocked = isJsonTrue(member(profile, "key_locked"));
    s.tunnelIp = textAt(data, "tunnel_ip");
    s.gateway = textAt(data, "gateway");
    s.routes = textsAt(data, "routes");
    s.compat = intAt(data, "compat");
    s.rx = intAt(data, "rx");
    s.tx = intAt(data, "tx");
    // All four times come from the backend's clock, and only their differences are kept, so a
    // wrong clock on this device does not distort them. With server_time 1000 and since 940,
    // `stateAge` becomes 60; a missing, equal or later `since` leaves it unset by this step.
    const qint64 server = intAt(data, "server_time");
    const qint64 since = intAt(data, "since");
    const qint64 connectedAt = intAt(data, "connected_at");
    const qint64 retryAt = intAt(data, "retry_at");
    if (server > 0 && since > 0 && since < server)
        s.stateAge = server - since;
    if (server > 0 && connectedAt > 0 && connectedAt < server)
        s.connectedFor = server - connectedAt;
    // Set even when the two times give no usable duration. The summary needs it to tell a dropped
    // connection from a first one.
    s.wasConnected = connectedAt > 0;
    // Accepts only a retry that lies ahead by less than a week (604,800 seconds). With server_time
    // 1000, a retry_at of 1030 gives 30, while 1000 or earlier gives no countdown.
    if (server > 0 && server < retryAt && retryAt < server + 604'800)
        s.retryIn = retryAt - server;
    return s;
}

bool CompanyVpnStatus::needsLogin() const
{
    // The error counts only in the state "error"; "auth_failed" is enough by itself, whatever the
    // error says.
    return state == u"auth_failed"_s || (state == u"error"_s && (error == u"secret"_s || error == u"key_pass"_s));
}

bool CompanyVpnStatus::isHardError() const
{
    // Errors outside this list, such as "unreachable" or "no_answer", leave a linked VPN settling,
    // so it is still polled at the short period. "secret" and "key_pass" are left out because
    // `needsLogin` claims them; the two tests never hold together.
    return state == u"error"_s
        && isOneOf(
            error, {u"profile", u"remote_private", u"options", u"challenge", u"cert", u"tls_auth", u"tls", u"cipher"});
}

bool CompanyVpnStatus::isSettling() const
{
    // What remains of a linked VPN once the other outcomes are excluded, so an unknown state or
    // error also counts as settling.
    return linked && !connected() && !needsLogin() && !isHardError();
}

bool CompanyVpnStatus::loginNeedsCredentials() const
{
    // A certificate alone needs nothing typed, unless its private key is locked: then the
    // passphrase is still needed.
    return login == u"password"_s || login == u"cert_password"_s || keyLocked;
}

// Errors and warnings stay as codes with a detail and are worded later by `vpnProfileErrorText`.
// What the user still has to supply is read from the nested "needs" object; the facts about the
// profile come from the top level.
VpnProfileReport VpnProfileReport::fromJson(const JsonObject& p)
{
    VpnProfileReport r;
    r.ok = isJsonTrue(member(p, "ok"));
    r.errors = issuesAt(p, "errors");
    r.warnings = issuesAt(p, "warnings");
    static const JsonObject kNothingNeeded;
    const JsonObject* needsObject = objectIfAny(p, "needs");
    const JsonObject& needs = needsObject ? *needsObject : kNothingNeeded;
    r.needsAuth = isJsonTrue(member(needs, "auth"));
    r.needsKeyPass = isJsonTrue(member(needs, "key_pass"));
    r.files = readObjectList<VpnCompanionFile>(arrayIfAny(needs, "files"), [](const JsonObject& item) {
        return VpnCompanionFile{textAt(item, "name"), textAt(item, "for")};
    });
    r.authUser = textAt(needs, "auth_user");
    r.server = textAt(p, "server");
    r.port = intAt(p, "port");
    r.proto = textAt(p, "proto");
    r.servers = intAt(p, "servers");
    r.login = textAt(p, "login");
    r.keyLocked = isJsonTrue(member(p, "key_locked"));
    r.tlsAuth = textAt(p, "tls_auth");
    r.certName = textAt(p, "cert_name");
    r.routes = textsAt(p, "routes");
    return r;
}

// Turns an issue's code into a sentence in `lang`, where any value but "ar" means English. Not
// every sentence uses the detail; those that do put it in as it came, isolated in Arabic.
QString vpnProfileErrorText(const QString& code, const QString& rawDetail, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    // In an Arabic sentence a host, option or file part keeps its own direction.
    const QString detail = ar && !rawDetail.isEmpty() ? isolated(rawDetail) : rawDetail;
    const auto pick = [ar](const QString& arabic, const QString& english) { return ar ? arabic : english; };
    if (code == u"too_large"_s)
        return pick(u"الملف أكبر من أن يكون ملف VPN."_s, u"The file is too large to be a VPN profile."_s);
    // These three codes mean the same to the user, so they share one sentence.
    if (isOneOf(code, {u"empty", u"binary", u"profile_read"}))
        return pick(u"هذا ليس ملف VPN نصياً ("_s + kLrm + u".ovpn)."_s, u"This is not a text VPN profile (.ovpn)."_s);
    if (code == u"not_client"_s)
        return pick(u"هذا إعداد خادم VPN وليس ملف اتصال. اطلب من الشركة ملف العميل ("_s + kLrm + u".ovpn)."_s,
            u"This is a VPN server config, not a connection profile. Ask the company for the client file (.ovpn)."_s);
    if (code == u"no_remote"_s)
        return pick(u"الملف لا يذكر أي خادم VPN."_s, u"The profile names no VPN server."_s);
    if (code == u"remote_private"_s)
        return pick(u"خادم الـVPN في الملف ("_s + detail + u") عنوان داخلي لا يمكن الوصول إليه من الإنترنت."_s,
            u"The VPN server in the profile ("_s + detail
                + u") is an internal address, not reachable from the internet."_s);
    if (code == u"unresolved"_s)
        return pick(u"تعذر إيجاد اسم الخادم ("_s + detail + u") الآن. سيواصل الخادم المحاولة."_s,
            u"The server name ("_s + detail + u") cannot be found right now. The server will keep trying."_s);
    if (code == u"static_key"_s)
        return pick(u"يستخدم الملف وضع المفتاح الثابت القديم الذي لم يعد OpenVPN يدعمه. اطلب من الشركة ملفاً بشهادة."_s,
            u"The profile uses the old static key mode OpenVPN no longer supports. Ask the company for a certificate profile."_s);
    if (code == u"hardware_token"_s)
        return pick(u"يحتاج الملف مفتاحاً على بطاقة ذكية أو جهاز، ولا يمكن استخدامه على الخادم."_s,
            u"The profile needs a key on a smart card or token; it cannot be used on the server."_s);
    if (code == u"challenge"_s)
        return pick(u"هذا الحساب يطلب رمزاً لمرة واحدة عند كل اتصال، فلا يصلح للمراقبة على مدار الساعة."_s,
            u"This account asks for a one-time code at every connection, so it cannot be used for round-the-clock monitoring."_s);
    if (code == u"no_ca"_s)
        return pick(u"لا يحوي الملف شهادة الشركة (CA)."_s, u"The profile has no company certificate (CA)."_s);
    if (code == u"no_key"_s)
        return pick(
            u"في الملف شهادة بلا مفتاحها الخاص."_s, u"The profile has a certificate without its private key."_s);
    if (code == u"no_cert"_s)
        return pick(u"في الملف مفتاح خاص بلا شهادته."_s, u"The profile has a private key without its certificate."_s);
    if (code == u"bad_block"_s)
        return pick(u"الجزء «"_s + detail + u"» من الملف تالف أو ناقص."_s,
            u"The “"_s + detail + u"” part of the file is damaged or incomplete."_s);
    if (code == u"bad_option"_s)
        return pick(u"إعداد غير صالح في الملف: "_s + detail, u"An invalid setting in the file: "_s + detail);
    if (code == u"bad_line"_s)
        return pick(u"تم تخطي سطر غير مقروء: "_s + detail, u"An unreadable line was skipped: "_s + detail);
    if (code == u"proxy"_s)
        return pick(u"يطلب الملف وسيطاً ("_s + detail + u") — تم تجاهله، وقد لا يعمل الاتصال."_s,
            u"The profile asks for a proxy ("_s + detail + u") — it was ignored, and the connection may not work."_s);
    if (code == u"cert_expired"_s)
        return pick(u"انتهت صلاحية شهادة العميل في الملف."_s, u"The client certificate in the profile has expired."_s);
    if (code == u"ca_expired"_s)
        return pick(u"انتهت صلاحية شهادة الشركة في الملف."_s, u"The company certificate in the profile has expired."_s);
    if (code == u"obsolete"_s)
        return pick(u"تم تجاهل إعداد قديم: "_s + detail, u"An obsolete setting was ignored: "_s + detail);
    if (code == u"service"_s)
        return pick(u"خدمة نفق SAS4 غير جاهزة على الخادم."_s, u"The SAS4 tunnel service is not ready on the server."_s);
    // A code without a sentence is shown as it is, so that an issue never disappears: "mtu" with
    // the detail "9000" gives "mtu: 9000", and without a detail just "mtu".
    return rawDetail.isEmpty() ? code : code + u": "_s + detail;
}

// Words the error of a status. Unlike `vpnProfileErrorText`, it gives an empty text for an unknown
// or absent error, and the summary relies on that to choose its own line instead.
QString companyVpnErrorText(const CompanyVpnStatus& s, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    const auto pick = [ar](const QString& arabic, const QString& english) { return ar ? arabic : english; };
    const QString& e = s.error;
    if (e == u"auth"_s)
        return pick(u"رفض خادم الشركة اسم المستخدم أو كلمة المرور."_s,
            u"The company's server refused the username or password."_s);
    if (e == u"key_pass"_s)
        return pick(u"عبارة مرور المفتاح الخاص غير صحيحة."_s, u"The private key passphrase is wrong."_s);
    if (e == u"secret"_s)
        return pick(u"أدخل بيانات الدخول مرة أخرى."_s, u"Enter the login again."_s);
    if (e == u"unreachable"_s) {
        // A name that cannot be resolved gets its own sentence; any other detail falls through to
        // the general one, which asks to check the company's server.
        if (s.detail == u"dns"_s)
            return pick(u"تعذر إيجاد اسم خادم الـVPN"_s + whereText(s, true) + u"."_s,
                u"The VPN server name"_s + whereText(s) + u" cannot be found."_s);
        return pick(u"تعذر الوصول إلى خادم الـVPN"_s + whereText(s, true) + u". تأكد من أن خادم الشركة يعمل."_s,
            u"The VPN server"_s + whereText(s) + u" cannot be reached. Check that the company's server is up."_s);
    }
    if (e == u"no_answer"_s)
        return pick(
            u"خادم الـVPN"_s + whereText(s, true) + u" لا يجيب — قد يكون المنفذ أو البروتوكول في الملف مختلفاً."_s,
            u"The VPN server"_s + whereText(s)
                + u" does not answer — the port or protocol in the profile may be different."_s);
    if (e == u"cert"_s)
        return pick(u"لم تُقبل شهادة خادم الـVPN — ربما الملف قديم؛ اطلب من الشركة ملفاً جديداً."_s,
            u"The VPN server's certificate was not accepted — the profile may be old; ask the company for a new one."_s);
    if (e == u"tls_auth"_s)
        return pick(u"مفتاح tls-auth / tls-crypt في الملف لا يطابق الخادم."_s,
            u"The profile's tls-auth / tls-crypt key does not match the server."_s);
    if (e == u"tls"_s)
        return pick(u"فشلت المصافحة الآمنة مع الخادم حتى في وضع التوافق."_s,
            u"The secure handshake with the server failed even in compatibility mode."_s);
    if (e == u"cipher"_s)
        return pick(u"لا يوجد تشفير مشترك مع الخادم."_s, u"No common cipher with the server."_s);
    if (e == u"options"_s)
        return pick(u"يطلب الخادم أو الملف إعداداً غير مدعوم: "_s + isolated(s.detail),
            u"The server or profile wants an unsupported setting: "_s + s.detail);
    if (e == u"challenge"_s)
        return vpnProfileErrorText(u"challenge"_s, QString(), lang);
    // Here the status's detail is itself a profile code: error "profile" with detail "no_ca" gives
    // the sentence about the missing company certificate. It is used up as the code, so no detail
    // is passed on.
    if (e == u"profile"_s)
        return vpnProfileErrorText(s.detail, QString(), lang);
    // In this case the detail is the address the sentence has to name, so it goes along as the
    // detail.
    if (e == u"remote_private"_s)
        return vpnProfileErrorText(u"remote_private"_s, s.detail, lang);
    // This and "reconnect" report progress. Neither is a hard error, so in the state "error" the
    // summary shows them in its dropped or connecting row.
    if (e == u"compat"_s)
        return pick(
            u"خادم أقدم — جارٍ الاتصال في وضع التوافق…"_s, u"An older server — connecting in compatibility mode…"_s);
    if (e == u"reconnect"_s)
        return pick(
            u"انقطع الاتصال — تتم إعادة الاتصال تلقائياً."_s, u"The connection dropped — reconnecting by itself."_s);
    return {};
}

// Chooses one row by the first test that holds, so the order matters: the link comes before any
// state, and only what is neither connected, waiting for a login nor failed for good reaches the
// last two rows. The third value is true in the rows where something is still under way: no status
// yet, dropped and connecting.
CompanyVpnSummary companyVpnSummary(const std::optional<CompanyVpnStatus>& status, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    const auto pick = [ar](const QString& arabic, const QString& english) { return ar ? arabic : english; };
    using Row = CompanyVpnSummary::Row;
    using Tone = CompanyVpnSummary::Tone;
    CompanyVpnSummary out;
    // Nothing has been read yet, which is not the same as unlinked: no import is offered before
    // the backend has answered.
    if (!status) {
        out = {Row::none, Tone::neutral, true, pick(u"VPN الشركة"_s, u"Company VPN"_s), QString()};
        return out;
    }
    const CompanyVpnStatus& s = *status;
    const QString errorText = companyVpnErrorText(s, lang);
    if (!s.linked) {
        out = {Row::unlinked, Tone::amber, false,
            pick(u"مراقب الأجهزة غير متصل بـVPN الشركة"_s, u"The monitor is not connected to the company VPN"_s),
            pick(u"استورد ملف VPN شركتك ("_s + kLrm + u".ovpn) ليرى الخادم الأجهزة خلفه"_s,
                u"Import your company's VPN profile (.ovpn) so the server can see the devices behind it"_s)};
    } else if (s.connected()) {
        // Only the parts that are present are joined, so a missing name or tunnel address leaves
        // no stray separator.
        QStringList parts;
        for (const QString& part : {s.name, s.tunnelIp})
            if (!part.isEmpty())
                parts.append(part);
        out = {Row::connected, Tone::green, false, pick(u"متصل بـVPN الشركة"_s, u"Connected to the company VPN"_s),
            parts.join(u"  ·  "_s)};
    } else if (s.needsLogin()) {
        // The error itself is the title here, and the second line tells what to do; a hard error
        // has them the other way round.
        out = {Row::needsLogin, Tone::red, false, errorText,
            pick(u"المراقبة متوقفة — اضغط لتصحيحها"_s, u"Monitoring is paused — tap to correct it"_s)};
    } else if (s.isHardError()) {
        out = {Row::hardError, Tone::red, false,
            pick(u"تعذر الاتصال بـVPN الشركة"_s, u"Cannot connect to the company VPN"_s), errorText};
    } else if (s.wasConnected) {
        // The tunnel was up before, so the row speaks of a drop. An error text, when there is one,
        // replaces the reassuring second line.
        out = {Row::dropped, Tone::amber, true, pick(u"انقطع VPN الشركة"_s, u"The company VPN dropped"_s),
            errorText.isEmpty() ? pick(u"تتم إعادة الاتصال تلقائياً · حالة الأجهزة محفوظة"_s,
                u"Reconnecting by itself · device states are held"_s)
                                : errorText};
    } else {
        // A first connection: the second line is the profile's name until there is an error to
        // show.
        out = {Row::connecting, Tone::accent, true,
            pick(u"جارٍ الاتصال بـVPN الشركة…"_s, u"Connecting to the company VPN…"_s),
            errorText.isEmpty() ? s.name : errorText};
    }
    return out;
}

// Only three kinds are known; any other value, an empty one included, reads as no login. The note
// on the locked key is added to whichever kind was chosen: "cert" with a locked key gives
// "Certificate only · key locked with a passphrase".
QString loginKindText(const QString& login, bool keyLocked, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    const auto pick = [ar](const QString& arabic, const QString& english) { return ar ? arabic : english; };
    QString text;
    if (login == u"cert_password"_s)
        text = pick(u"شهادة + اسم مستخدم وكلمة مرور"_s, u"Certificate + username and password"_s);
    else if (login == u"cert"_s)
        text = pick(u"شهادة فقط"_s, u"Certificate only"_s);
    else if (login == u"password"_s)
        text = pick(u"اسم مستخدم وكلمة مرور"_s, u"Username and password"_s);
    else
        text = pick(u"بلا تسجيل دخول"_s, u"No login"_s);
    if (keyLocked)
        text += u" · "_s + pick(u"المفتاح مقفل بعبارة مرور"_s, u"key locked with a passphrase"_s);
    return text;
}

QString durationText(qint64 s, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    // Each is the whole duration in its unit, rounded down, so the lines below take a remainder
    // for the smaller unit. 3,725 seconds give m = 62 and h = 1, shown as "1h 2m"; 90,000 give h =
    // 25 and d = 1, shown as "1d 1h".
    const qint64 m = s / 60;
    const qint64 h = s / 3600;
    const qint64 d = s / 86400;
    const auto n = [](qint64 v) { return QString::number(v); };
    if (s < 60)
        return ar ? n(s) + u" ث"_s : n(s) + u"s"_s;
    if (m < 60)
        return ar ? n(m) + u" د"_s : n(m) + u"m"_s;
    if (h < 24)
        return ar ? n(h) + u" س "_s + n(m % 60) + u" د"_s : n(h) + u"h "_s + n(m % 60) + u"m"_s;
    return ar ? n(d) + u" يوم "_s + n(h % 24) + u" س"_s : n(d) + u"d "_s + n(h % 24) + u"h"_s;
}

QString formatVpnBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    static const QStringList kUnits{u"KB"_s, u"MB"_s, u"GB"_s, u"TB"_s};
    double v = double(bytes) / 1024.0;
    qsizetype unit = 0;
    // Stops at the last unit, so the index stays inside the list and very large amounts remain in
    // TB. 1,536 bytes leave at once as 1.5 KB; 1,048,576 start as 1,024 KB and become 1.0 MB.
    while (v >= 1024.0 && unit + 1 < kUnits.size()) {
        v /= 1024.0;
        ++unit;
    }
    // The C locale keeps the decimal point and digits the same in both languages. One decimal is
    // shown below 10 and none from there on: "1.5 KB", but "10 KB".
    return QLocale::c().toString(v, 'f', v < 10.0 ? 1 : 0) + u' ' + kUnits[unit];
}

std::chrono::milliseconds companyVpnPollPeriod(const std::optional<CompanyVpnStatus>& status)
{
    // Asks every 4 seconds while there is no status or the connection is still settling. Unlinked,
    // connected, waiting for a login and failed for good are asked every 30 seconds.
    if (!status || status->isSettling())
        return std::chrono::seconds(4);
    return std::chrono::seconds(30);
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::status() const
{
    ApiRequest request = ApiRequest::get(kCompanyVpnPath).forSystem(u"sas4"_s);
    // A poll's read: the next tick asks afresh.
    request.once();
    // The object is passed on unread: the notifier makes the status of it. The calls below do the
    // same, and `inspect` there takes only the "profile".
    return runRequest<JsonObject>(call(std::move(request)), [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::inspect(
    const QString& profileB64, const QString& name, const QList<VpnUploadFile>& files) const
{
    JsonObject body = actionBody(u"inspect"_s);
    setText(body, "profile_b64", profileB64);
    setText(body, "name", name);
    return runRequest<JsonObject>(
        call(ApiRequest::post(kCompanyVpnPath, filesJson(std::move(body), files)).forSystem(u"sas4"_s)),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::save(const QString& profileB64, const QString& name,
    const QList<VpnUploadFile>& files, const QString& username, const QString& password, const QString& keyPass) const
{
    JsonObject body = actionBody(u"save"_s);
    setText(body, "profile_b64", profileB64);
    setText(body, "name", name);
    // The companion files go in first and the login on top, so one request carries the profile and
    // all it needs to connect.
    body = loginFields(filesJson(std::move(body), files), username, password, keyPass);
    return runRequest<JsonObject>(call(ApiRequest::post(kCompanyVpnPath, std::move(body)).forSystem(u"sas4"_s)),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::login(
    const QString& username, const QString& password, const QString& keyPass) const
{
    // Carries only the login, without the profile or its files.
    JsonObject body = loginFields(actionBody(u"login"_s), username, password, keyPass);
    return runRequest<JsonObject>(call(ApiRequest::post(kCompanyVpnPath, std::move(body)).forSystem(u"sas4"_s)),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::reconnect() const
{
    return runRequest<JsonObject>(
        call(ApiRequest::post(kCompanyVpnPath, actionBody(u"reconnect"_s)).forSystem(u"sas4"_s)),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> Sas4VpnApi::remove() const
{
    return runRequest<JsonObject>(call(ApiRequest::post(kCompanyVpnPath, actionBody(u"remove"_s)).forSystem(u"sas4"_s)),
        [](const JsonObject& data) { return data; });
}

// The client comes from a function that is asked anew for each request, so a request uses the
// client of that moment.
CompanyVpnNotifier::CompanyVpnNotifier(ClientSource client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{ }

void CompanyVpnNotifier::setStatus(CompanyVpnStatus status)
{
    // An equal status stops here, so a poll that brings nothing new does not make the listeners
    // redraw.
    if (m_status == status)
        return;
    m_status = std::move(status);
    emit changed();
}

QCoro::Task<> CompanyVpnNotifier::refresh()
{
    // A poll that comes while a read is running is dropped rather than queued; the next tick asks
    // again.
    if (m_loading || m_disposed)
        co_return;
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // Leaves before `m_loading` is set; otherwise a refresh without a client would block all later
    // ones.
    if (!client)
        co_return;
    QPointer<CompanyVpnNotifier> guard(this);
    m_loading = true;
    ++m_reads;
    // The api object and its task are locals of this coroutine, so both live until the answer has
    // come.
    Sas4VpnApi api(client);
    auto reading = api.status();
    const ApiResult<JsonObject> result = co_await reading;
    // The notifier may have been deleted during the wait; no member may be touched before this
    // check.
    if (!guard)
        co_return;
    m_loading = false;
    if (m_disposed)
        co_return;
    // A failed read keeps the held status, silently.
    if (result.isSuccess())
        setStatus(CompanyVpnStatus::fromJson(result.value()));
}

// Shared end of save, login, reconnect and remove. A successful answer is read as a full status,
// so the screens change without waiting for the next poll; a failure keeps the held status and
// returns its message and reason. None means success, or that the notifier was disposed meanwhile.
std::optional<VpnActionFailure> CompanyVpnNotifier::takeReply(const ApiResult<JsonObject>& reply)
{
    if (m_disposed)
        return std::nullopt;
    if (!reply.isSuccess())
        return VpnActionFailure{reply.error().message, reply.error().blocked};
    setStatus(CompanyVpnStatus::fromJson(reply.value()));
    return std::nullopt;
}

// Has three outcomes: a message on failure, a report on success, and neither when the answer holds
// no profile. It leaves the held status alone and touches no member after the wait, so it needs no
// guard, unlike the actions below.
QCoro::Task<VpnInspection> CompanyVpnNotifier::inspect(QString profileB64, QString name, QList<VpnUploadFile> files)
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // Having no client is told to the user with the same text as a network failure.
    if (!client)
        co_return VpnInspection{ApiError::transportFailure().message, std::nullopt};
    Sas4VpnApi api(client);
    auto inspecting = api.inspect(profileB64, name, files);
    const ApiResult<JsonObject> result = co_await inspecting;
    if (!result.isSuccess())
        co_return VpnInspection{result.error().message, std::nullopt};
    const JsonObject* profile = objectIfAny(result.value(), "profile");
    if (!profile)
        co_return VpnInspection{};
    co_return VpnInspection{QString(), VpnProfileReport::fromJson(*profile)};
}

// The parameters are taken by value so that the coroutine owns them: the api call takes
// references, which must stay valid during the wait.
QCoro::Task<std::optional<VpnActionFailure>> CompanyVpnNotifier::save(
    QString profileB64, QString name, QList<VpnUploadFile> files, QString username, QString password, QString keyPass)
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return VpnActionFailure{ApiError::transportFailure().message, QString()};
    QPointer<CompanyVpnNotifier> guard(this);
    Sas4VpnApi api(client);
    auto saving = api.save(profileB64, name, files, username, password, keyPass);
    const ApiResult<JsonObject> result = co_await saving;
    // With the notifier gone no one is left to show a failure, so the caller gets none, as after a
    // success.
    if (!guard)
        co_return std::nullopt;
    co_return takeReply(result);
}

QCoro::Task<std::optional<VpnActionFailure>> CompanyVpnNotifier::login(
    QString username, QString password, QString keyPass)
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return VpnActionFailure{ApiError::transportFailure().message, QString()};
    QPointer<CompanyVpnNotifier> guard(this);
    Sas4VpnApi api(client);
    auto sending = api.login(username, password, keyPass);
    const ApiResult<JsonObject> result = co_await sending;
    if (!guard)
        co_return std::nullopt;
    // An accepted login replaces the status at once, so a row that asked for it follows the new
    // state.
    co_return takeReply(result);
}

QCoro::Task<std::optional<VpnActionFailure>> CompanyVpnNotifier::reconnect()
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return VpnActionFailure{ApiError::transportFailure().message, QString()};
    QPointer<CompanyVpnNotifier> guard(this);
    Sas4VpnApi api(client);
    auto sending = api.reconnect();
    const ApiResult<JsonObject> result = co_await sending;
    if (!guard)
        co_return std::nullopt;
    // The answer is a snapshot: if it still shows the tunnel settling, the short poll period
    // applies and later reads follow it up.
    co_return takeReply(result);
}

QCoro::Task<std::optional<VpnActionFailure>> CompanyVpnNotifier::remove()
{
    std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return VpnActionFailure{ApiError::transportFailure().message, QString()};
    QPointer<CompanyVpnNotifier> guard(this);
    Sas4VpnApi api(client);
    auto sending = api.remove();
    const ApiResult<JsonObject> result = co_await sending;
    if (!guard)
        co_return std::nullopt;
    // The status after a removal also comes from the answer; nothing is cleared here by hand.
    co_return takeReply(result);
}

// Watchers share one notifier, and with it one status and one running read. The hub keeps only a
// weak pointer, so it does not prolong the notifier's life; a watch after the last release makes a
// new one.
std::shared_ptr<CompanyVpnNotifier> CompanyVpnHub::watch()
{
    if (std::shared_ptr<CompanyVpnNotifier> live = m_current.lock())
        return live;
    // The last watcher's release disposes it; deletion waits for the event loop, so a signal
    // that is being delivered finishes first.
    std::shared_ptr<CompanyVpnNotifier> made(new CompanyVpnNotifier(m_client), [](CompanyVpnNotifier* n) {
        // Disposed first, because the object still exists until the event loop deletes it and an
        // answer may arrive in between.
        n->dispose();
        n->deleteLater();
    });
    m_current = made;
    return made;
}

} // namespace orvex
