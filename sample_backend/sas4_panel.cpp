// The sample SAS4 panels: the login resources, the sign-in with its one-time code and captcha, the
// captcha image (digits drawn into a PNG here), the signed-in manager, the paged subscribers and
// online sessions, the plans and the panel's words. Bodies come encrypted as the panels take them.
// Accounts (password "s4pass" each): "s4manager", "s4otp" (one-time code 123456) and "s4bound"
// (linked to another Orvex account).

#include "sample_backend/sas4_panel.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Plays a SAS4 panel from memory: every account, token and captcha code sits in `world.sas4Panel`,
// filled on first use. `answerSas4Panel` takes a request from outside and decrypts its payload,
// while `performWrappedSas4Request` unwraps a call made through the proxy; both end in `s4Answer`.
// That one answers the resources, the captcha and the sign-in without a token, then turns the
// bearer token into an account and leaves the rest to `s4Signed`. On the captcha panel the image
// must be fetched before the sign-in, because `s4Login` compares the text with the code stored for
// that session. Answers are JSON with a status of their own beside the HTTP one.
const QString kS4Plain = u"sas4/"_s;
// Neither prefix begins the other, since "sas4" is followed by a slash in one and a dash in the
// other, so a path can match only one panel.
const QString kS4Captcha = u"sas4-captcha/"_s;
// Follows either prefix; what comes after it is the short path, such as "index/user", that
// `s4Answer` and `s4Signed` compare.
const QString kS4Api = u"admin/api/index.php/api/"_s;

// A row of the fixed plan table. `price` and `userPrice` both go out in "index/profile", but
// `sas4SamplePlans` hands on `userPrice` alone.
struct S4Plan
{
    int id;
    const char* name;
    double price;
    double userPrice;
};
// Subscribers store the id, not the position, and `s4PlanOf` finds the row again by that id. Zero
// must stay unused: `s4AddUser` reads a missing plan as 0 and refuses it because no row matches.
constexpr S4Plan kS4Plans[] = {{1, "Fiber 25", 20000, 25000}, {2, "Fiber 50", 30000, 35000},
    {3, "Fiber 100", 45000, 50000}, {4, "Wireless 10", 12000, 15000}};

// Both name lists are read as Latin-1 when seeding, so a name outside that set would come out
// garbled.
constexpr const char* kS4Given[]
    = {"Ali", "Hussein", "Zainab", "Mustafa", "Fatima", "Omar", "Noor", "Karrar", "Maryam", "Haider", "Sara"};
constexpr const char* kS4Family[] = {"Al-Saadi", "Kadhim", "Jassim", "Al-Obaidi", "Hamid", "Salman"};

// Runs its body once per world. `s4Answer` and `sas4SampleAccount` both call it first, so either
// may be the one that fills the panel. The accounts are appended only here, which keeps the
// account pointers handed out later pointing at the same entries.
void seedSas4(World& world)
{
    Sas4PanelWorld& panel = world.sas4Panel;
    if (panel.seeded)
        return;
    panel.seeded = true;
    // Dates count from the world's seeding time and the other values from the row's index, with no
    // randomness, so the same settings give the same subscribers again.
    const QDateTime noon = world.seededAt();
    // One counter runs through all the accounts, so a subscriber id is unique in the whole panel.
    // An account inserted between two others shifts the ids of those after it.
    qint64 nextId = 1;
    const auto drawn = [&](int count, const QString& prefix) {
        QList<S4SampleSubscriber> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i) {
            S4SampleSubscriber s;
            s.id = nextId++;
            s.username = prefix + QString::number(1000 + i);
            s.firstname = QString::fromLatin1(kS4Given[i % std::size(kS4Given)]);
            s.lastname = QString::fromLatin1(kS4Family[(i / 3) % std::size(kS4Family)]);
            // The remainder keeps the number between 1000000 and 9999999, thus always seven
            // digits: row 1 gives 1007919 and the phone 07801007919.
            s.phone = u"0780%1"_s.arg(1000000 + (i * 7919) % 9000000, 7, 10, QChar(u'0'));
            s.planId = kS4Plans[i % std::size(kS4Plans)].id;
            // Spreads the expiry from 21 days before the seeding time to 30 days after, plus up to
            // 8 hours. Row 0 gives -21 days, row 1 gives 37 - 21 = 16, row 2 gives 74 % 52 - 21 =
            // 1, so expired and running subscribers are mixed.
            s.expiration = noon.addDays((i * 37) % 52 - 21).addSecs((i % 9) * 3600);
            // Disabled and online are drawn apart: row 19 is disabled yet online, as 19 % 3 is 1.
            s.enabled = i % 19 != 0;
            s.online = i % 3 != 0;
            // The last part runs from 1 to 250, so row 250 moves on to 10.60.1.1. The index
            // restarts with each account, so rows at the same place in two accounts share an
            // address, and a MAC as well.
            s.ip = u"10.60.%1.%2"_s.arg((i / 250) % 250).arg(i % 250 + 1);
            // The row index in three hex bytes: row 300 is 1 * 256 + 44 and ends in 00:01:2C. The
            // hex digits come out in lower case, hence `toUpper`.
            s.mac = u"AA:BB:CC:%1:%2:%3"_s.arg(i / 65536 % 256, 2, 16, QChar(u'0'))
                        .arg(i / 256 % 256, 2, 16, QChar(u'0'))
                        .arg(i % 256, 2, 16, QChar(u'0'))
                        .toUpper();
            out.append(s);
        }
        return out;
    };
    // The last value is the permission list. Left empty it means no limits: `can` in `s4Signed`
    // then grants whatever it is asked, and "auth" reports the sysadmin right.
    panel.accounts.append({u"s4manager"_s, u"s4pass"_s, false, {}, 101, u"Sample"_s, u"Manager"_s, 1'750'000,
        drawn(panel.subscribersPerAccount, u"s4u"_s), {}});
    panel.accounts.append(
        {u"s4otp"_s, u"s4pass"_s, true, {}, 102, u"Code"_s, u"Reseller"_s, 250'000, drawn(40, u"s4o"_s), {}});
    panel.accounts.append({u"s4bound"_s, u"s4pass"_s, false, u"another.manager"_s, 103, u"Bound"_s, u"Reseller"_s,
        90'000, drawn(8, u"s4b"_s), {}});
    // A reseller's earlier page, whose debts the restore takes back (sample_backend/sas4_restore.cpp).
    panel.accounts.append(
        {u"s4former"_s, u"s4pass"_s, false, {}, 104, u"Former"_s, u"Page"_s, 0, drawn(12, u"s4p"_s), {}});
    // A sub-reseller who may not pick a manager, a group or a site, nor lock a MAC.
    panel.accounts.append({u"s4limited"_s, u"s4pass"_s, false, {}, 105, u"Limited"_s, u"Reseller"_s, 60'000,
        drawn(20, u"s4l"_s), QStringList{u"prm_users_create"_s}});
}

Reply s4Reply(json::object body, int status = 200)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Keeps two codes apart: `status` is the HTTP one, `panelStatus` the one inside the body. A wrong
// password answers HTTP 200 with -1 in the body, so a caller that reads the HTTP code alone would
// take it for a success.
Reply s4Refusal(const char* key, int status = 200, int panelStatus = -1)
{
    json::object o;
    o["status"] = panelStatus;
    o["message"] = key;
    return s4Reply(std::move(o), status);
}

// An invalid time becomes the all-zero date rather than an empty text. The text carries no time
// zone.
QString s4Time(const QDateTime& t)
{
    return t.isValid() ? t.toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"0000-00-00 00:00:00"_s;
}

// The PNG of a few digits: 3 x 5 glyphs scaled up, grey noise lines, no compression tricks.
QByteArray captchaPng(const QString& code)
{
    // Indexed by the digit; each string holds fifteen cells, row after row, and the cell at column
    // `lx` and row `ly` is character `ly * 3 + lx`.
    static constexpr std::array<const char*, 10> glyphs
        = {"111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
            "111100111001111", "111100111101111", "111001010010010", "111101111101111", "111101111001111"};
    // A cell is four units wide for a glyph of three, which leaves a blank column between digits.
    // Four digits give a width of 4 * 24 + 8 = 104 pixels.
    constexpr int scale = 6, cell = 4 * scale, height = 44;
    const int width = int(code.size()) * cell + 8;
    QByteArray raw;
    raw.reserve((width + 1) * height);
    for (int y = 0; y < height; ++y) {
        // PNG wants a filter byte before each row of pixels. Zero means unfiltered, so the bytes
        // that follow are the shades themselves; the `+ 1` in the reserve above counts this byte.
        raw.append(char(0));
        for (int x = 0; x < width; ++x) {
            uchar shade = 245;
            // Turns a pixel into digit, column and row: x = 30, y = 15 gives gx = 26 / 24 = 1, lx
            // = 2 / 6 = 0, ly = 8 / 6 = 1. Division rounds towards zero, so pixels in the left
            // margin also give gx = 0, and y = 1 gives ly = -1; the tests on x and y below keep
            // these from reaching the glyph.
            const int gx = (x - 4) / cell, lx = ((x - 4) % cell) / scale, ly = (y - 7) / scale;
            if (x >= 4 && gx < code.size() && lx < 3 && y >= 7 && ly < 5) {
                const int digit = code.at(gx).digitValue();
                // `digitValue` is -1 for a character that is no digit; its cell then stays blank
                // instead of indexing outside the table.
                if (digit >= 0 && glyphs[size_t(digit)][ly * 3 + lx] == '1')
                    shade = 40;
            }
            // Two sets of slanted lines cross the image. Over a digit the line is 90 and over the
            // background 170, so the digit stays the darker one where a line runs through it.
            if ((x + 2 * y) % 23 == 0 || (3 * x - y) % 31 == 0)
                shade = uchar(shade == 40 ? 90 : 170);
            raw.append(char(shade));
        }
    }
    // The lookup table for CRC-32 in its reflected form, which PNG chunks use. It's built on the
    // first call and kept for later ones.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // PNG stores its numbers with the highest byte first, whatever the machine's own order.
    const auto be32 = [](quint32 v) -> QByteArray {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (24 - 8 * i)) & 0xFF);
        return b;
    };
    // Lays out a chunk as length, type, data and checksum. The length counts the data alone, while
    // the checksum covers the type too, so the two are taken from different byte arrays.
    const auto chunk = [&](const char* type, const QByteArray& data) -> QByteArray {
        QByteArray typed = QByteArray(type) + data;
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : typed)
            crc = table[(crc ^ uchar(c)) & 0xFF] ^ (crc >> 8);
        return be32(quint32(data.size())) + typed + be32(crc ^ 0xFFFFFFFFu);
    };
    // The header must be thirteen bytes: width, height, then 8 bits per sample, greyscale, and
    // zeros for compression, filter and interlace. This is why a pixel takes a single byte in
    // `raw`; another colour type would need the loop above changed with it.
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // qCompress writes a zlib stream after four bytes of length.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(raw).mid(4))
        + chunk("IEND", {});
}

// Null when the header lacks the exact "Bearer " start, the token is unknown, or its user has no
// account. The token maps to a user name rather than a pointer, so the account is looked up anew
// on each call.
S4SampleAccount* s4AccountOfToken(World& world, const QByteArray& authorization)
{
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const QString token = QString::fromUtf8(authorization.mid(7));
    const auto it = world.sas4Panel.tokens.constFind(token);
    return it == world.sas4Panel.tokens.cend() ? nullptr : sas4SampleAccount(world, *it);
}

// The counter goes into the hash, so signing in twice gives two different tokens, and the earlier
// one stays valid. The text is "s4-" and the first 28 of the 40 hex digits.
QString s4IssueToken(World& world, const QString& username)
{
    Sas4PanelWorld& panel = world.sas4Panel;
    const QString token = u"s4-"_s
        + QString::fromLatin1(
            QCryptographicHash::hash((username + QString::number(++panel.issued)).toUtf8(), QCryptographicHash::Sha1)
                .toHex()
                .left(28));
    panel.tokens.insert(token, username);
    return token;
}

// Accepts a number sent as text too. The fallback covers a missing key and other types such as a
// fraction or null, but text that is no number gives 0: a page of "abc" arrives as 0, and `s4Page`
// raises it to 1.
qint64 s4Number(const json::object& body, const char* key, qint64 fallback)
{
    const json::value* v = body.if_contains(key);
    if (!v)
        return fallback;
    if (v->is_int64())
        return v->get_int64();
    if (v->is_uint64())
        return qint64(v->get_uint64());
    if (v->is_string())
        return toQString(v->get_string()).toLongLong();
    return fallback;
}

// A missing key reads as empty text, so the callers' `isEmpty` checks cover absence too.
QString s4Text(const json::object& body, const char* key)
{
    const json::value* v = body.if_contains(key);
    return v ? scalarText(*v) : QString();
}

// One page of `total` rows; only the page's rows are built, so a page of a large list costs what
// a page costs.
Reply s4Page(qint64 total, const json::object& body, const std::function<json::object(qint64)>& rowAt)
{
    // Keeps the count between 1 and 1000, which also keeps the division for `last_page` away from
    // zero. For 25 rows at 10 a page, page 3 builds rows 20 to 24 and the last page is (25 + 9) /
    // 10 = 3. A page past the end gets an empty list, and an empty list still has one page.
    const qint64 count = std::clamp<qint64>(s4Number(body, "count", 10), 1, 1000);
    const qint64 page = std::max<qint64>(1, s4Number(body, "page", 1));
    json::array data;
    for (qint64 i = (page - 1) * count; i < std::min(total, page * count); ++i)
        data.push_back(rowAt(i));
    json::object o;
    o["status"] = 200;
    o["data"] = std::move(data);
    o["total"] = total;
    o["current_page"] = page;
    o["last_page"] = std::max<qint64>(1, (total + count - 1) / count);
    return s4Reply(std::move(o));
}

// For rows that are already built. Holding `rows` by reference is enough, as the other overload
// calls the function before it returns.
Reply s4Page(const QList<json::object>& rows, const json::object& body)
{
    return s4Page(rows.size(), body, [&rows](qint64 i) { return rows[i]; });
}

// Points into the constant table, so the result stays valid; null for an unknown id, which the
// callers test.
const S4Plan* s4PlanOf(int id)
{
    for (const S4Plan& p : kS4Plans)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Checks the captcha first, then the name and password, then the one-time code. Nothing is kept
// between two attempts but the stored captcha codes, so the program must send the whole form again
// after a refusal.
Reply s4Login(World& world, bool captchaPanel, const json::object& form)
{
    Sas4PanelWorld& panel = world.sas4Panel;
    if (captchaPanel) {
        const QString session = s4Text(form, "session_id");
        // `take` removes the code, so an image serves for one attempt, right or wrong, and the
        // next needs a new one. An unknown session gives an empty code; without the `isEmpty`
        // test, an empty answer would match it.
        const QString shown = panel.captchas.take(session);
        if (shown.isEmpty() || s4Text(form, "captcha_text").trimmed() != shown)
            return s4Refusal("rsp_invalid_captcha");
    }
    S4SampleAccount* account = sas4SampleAccount(world, s4Text(form, "username").trimmed());
    if (!account || account->password != s4Text(form, "password"))
        return s4Refusal("rsp_invalid_username_or_password");
    // A missing code answers -10 and a wrong one -11, which lets the program tell "ask for the
    // code" from "ask again". Both come only after the password has matched. On the captcha panel
    // the next attempt needs a fresh image as well.
    if (account->wantsOtp) {
        const QString otp = s4Text(form, "otp").trimmed();
        if (otp.isEmpty())
            return s4Refusal("rsp_otp_required", 200, -10);
        if (otp != u"123456")
            return s4Refusal("rsp_otp_wrong", 200, -11);
    }
    json::object o;
    o["status"] = 200;
    // The token is tied to the account's own spelling of the name, not to what was typed, which
    // may differ in case.
    o["token"] = jsonText(s4IssueToken(world, account->username));
    return s4Reply(std::move(o));
}

// Builds one row of "index/user". The caller passes `now` so that all the rows of a page count
// their days from the same moment.
json::object s4SubscriberRow(const S4SampleSubscriber& s, const QString& parent, const QDateTime& now)
{
    const S4Plan* plan = s4PlanOf(s.planId);
    json::object profile;
    profile["id"] = s.planId;
    profile["name"] = plan ? plan->name : "";
    json::object row;
    row["id"] = s.id;
    row["username"] = jsonText(s.username);
    row["firstname"] = jsonText(s.firstname);
    row["lastname"] = jsonText(s.lastname);
    row["phone"] = jsonText(s.phone);
    row["expiration"] = jsonText(s4Time(s.expiration));
    // `daysTo` counts calendar days, not spans of 24 hours: from 23:55 to 00:05 the next day is 1.
    // It's negative after the expiry, so the row shows 0 instead.
    row["remaining_days"] = std::max<qint64>(0, now.daysTo(s.expiration));
    row["profile_id"] = s.planId;
    row["profile_details"] = std::move(profile);
    // The panel's numbers come as text on some rows.
    if (s.id % 2 == 0)
        row["enabled"] = s.enabled ? "1" : "0";
    else
        row["enabled"] = s.enabled ? 1 : 0;
    row["online_status"] = s.online ? 1 : 0;
    row["balance"] = "0.00";
    row["parent_username"] = jsonText(parent);
    row["static_ip"] = "";
    row["mac"] = jsonText(s.mac);
    row["city"] = "Baghdad";
    row["created_at"] = jsonText(s4Time(s.expiration.addDays(-400)));
    return row;
}

// The `acl` key is left out when no right is needed, while `value` is always there and is null for
// a field without a default.
json::object s4Field(const char* key, const char* type, const char* label, bool required = false, const char* acl = "",
    json::value value = nullptr)
{
    json::object f;
    f["key"] = key;
    f["type"] = type;
    f["label"] = label;
    f["required"] = required;
    if (*acl)
        f["acl"] = acl;
    f["value"] = std::move(value);
    return f;
}

// The plain panel describes its own form; the other's form has no username field, so the program
// falls back to its built-in one.
Reply s4Forms(bool captchaPanel)
{
    json::array form;
    if (!captchaPanel)
        form.push_back(s4Field("username", "text", "user_form_label_username", true));
    form.push_back(s4Field("password", "password", "user_form_label_password", true));
    form.push_back(s4Field("confirm_password", "password", "user_form_label_password_confirm"));
    // The defaults differ in type: text "1" here, false for the MAC lock, true for the notes. A
    // reader can't count on one type.
    form.push_back(s4Field("enabled", "switch", "user_form_label_enabled", false, "", "1"));
    form.push_back(s4Field("profile_id", "select2", "user_form_label_profile", true));
    // The rights named on these three fields are the ones `s4Signed` checks before it gives out
    // the managers, groups and sites. Change both together, or a form will offer a list that is
    // then refused.
    form.push_back(s4Field("parent_id", "select2", "user_form_label_parent", true, "prm_users_change_parent"));
    form.push_back(s4Field("group_id", "select2", "user_form_label_group", false, "prm_groups_assign"));
    form.push_back(s4Field("site_id", "select2", "user_form_label_site", false, "prm_sites_management"));
    form.push_back(s4Field("mac_auth", "switch", "user_form_label_mac_lock", false, "prm_users_mac_lock", false));
    form.push_back(s4Field("separator_1", "separator", ""));
    form.push_back(s4Field("firstname", "text", "user_form_label_firstname"));
    form.push_back(s4Field("lastname", "text", "user_form_label_lastname"));
    form.push_back(s4Field("phone", "text", "user_form_label_phone", false, "", "07"));
    form.push_back(s4Field("allowed_macs", "textarea", "user_form_label_allowed_macs"));
    form.push_back(s4Field("notes", "textarea", "user_form_label_notes", false, "", true));
    json::object userForm;
    userForm["name"] = "user_form";
    userForm["form"] = std::move(form);
    json::object other;
    other["name"] = "manager_form";
    other["form"] = json::array{s4Field("username", "text", "manager_form_label_username", true)};
    json::object o;
    o["status"] = 200;
    // The wanted form is second and the last entry is a bare string, so a reader has to look for
    // "user_form" by name and check each entry's type.
    o["data"] = json::array{std::move(other), std::move(userForm), "not a form"};
    return s4Reply(std::move(o));
}

// The id is any JSON value, so a row can carry a number or a text; `key` picks the field that
// holds the name.
json::object s4IdName(json::value id, const char* key, const QString& name)
{
    json::object o;
    o["id"] = std::move(id);
    o[key] = jsonText(name);
    return o;
}

// "user": a new subscriber from the form's values; a taken or missing username is refused.
Reply s4AddUser(World& world, S4SampleAccount& account, const json::object& body)
{
    const QString username = s4Text(body, "username").trimmed();
    if (username.isEmpty())
        return s4Refusal("rsp_username_required", 422, -1);
    // The name must be new in the whole panel, not just in this account, and case doesn't count:
    // "S4U1000" clashes with "s4u1000".
    for (const S4SampleAccount& a : world.sas4Panel.accounts)
        for (const S4SampleSubscriber& s : a.subscribers)
            if (s.username.compare(username, Qt::CaseInsensitive) == 0)
                return s4Refusal("rsp_username_taken", 422, -2);
    const qint64 planId = s4Number(body, "profile_id", 0);
    if (!s4PlanOf(int(planId)))
        return s4Refusal("rsp_profile_required", 422, -3);
    // Takes the highest id of all accounts plus one, carrying on the numbering of `seedSas4`: with
    // 120 as the highest, the new row gets 121.
    qint64 id = 0;
    for (const S4SampleAccount& a : world.sas4Panel.accounts)
        for (const S4SampleSubscriber& s : a.subscribers)
            id = std::max(id, s.id);
    S4SampleSubscriber s;
    s.id = id + 1;
    s.username = username;
    s.firstname = s4Text(body, "firstname");
    s.lastname = s4Text(body, "lastname");
    s.phone = s4Text(body, "phone");
    s.planId = int(planId);
    s.expiration = world.now().addMonths(1);
    const json::value* enabled = body.if_contains("enabled");
    // Enabled unless told otherwise: a missing key counts as on, a bool is taken as it is, and of
    // the texts only "0" switches the subscriber off.
    s.enabled = !enabled || (enabled->is_bool() ? enabled->as_bool() : s4Text(body, "enabled") != u"0");
    // The append may move the rows, so a reference into this account's subscribers must not be
    // kept across it.
    account.subscribers.append(s);
    Sas4PanelWorld& panel = world.sas4Panel;
    // Reached only when the subscriber was accepted. The text keeps the body whole, with fields
    // the record above doesn't take, such as the group.
    panel.addedUsers.append(QString::fromStdString(json::serialize(body)));
    json::object data;
    data["id"] = s.id;
    json::object o;
    o["status"] = 200;
    o["message"] = "rsp_success";
    o["data"] = std::move(data);
    return s4Reply(std::move(o));
}

// Picks the answer by the path alone; the caller has already settled who is signed in. Lists are
// drawn from this account's own subscribers, so one account never sees another's rows here.
Reply s4Signed(World& world, S4SampleAccount& account, const QString& path, const json::object& body)
{
    const auto can = [&account](const char* right) {
        return account.permissions.isEmpty() || account.permissions.contains(QLatin1StringView(right));
    };
    if (path == u"user")
        return s4AddUser(world, account, body);
    // The new subscriber form's plan list (5) and the whole plan list (0) hold the same plans here.
    if (path == u"list/profile/5" || path == u"list/profile/0") {
        json::array data;
        for (const S4Plan& p : kS4Plans) {
            json::object o;
            o["id"] = p.id;
            o["name"] = p.name;
            data.push_back(std::move(o));
        }
        json::object o;
        o["status"] = 200;
        o["data"] = std::move(data);
        return s4Reply(std::move(o));
    }
    if (path == u"site" || path == u"group" || path == u"index/manager") {
        // Each list needs its own right. The account "s4limited" holds only the right to create
        // users, so all three answer 403 for it.
        if ((path == u"site" && !can("prm_sites_management")) || (path == u"group" && !can("prm_groups_assign"))
            || (path == u"index/manager" && !can("prm_users_change_parent")))
            return s4Refusal("rsp_permission_denied", 403, 403);
        json::array data;
        if (path == u"site") {
            // The ids come as the number 1, the text "2" and 0, and the groups below include the
            // id "x". A reader has to take an id in either form and cope with one that is no
            // number.
            data.push_back(s4IdName(1, "name", u"Main tower"_s));
            data.push_back(s4IdName("2", "name", u"North district"_s));
            data.push_back(s4IdName(0, "name", u"(none)"_s));
        } else if (path == u"group") {
            data.push_back(s4IdName(7, "name", u"Home users"_s));
            data.push_back(s4IdName("x", "name", u"Broken row"_s));
            data.push_back(s4IdName(8, "name", u"Business"_s));
        } else {
            data.push_back(s4IdName(account.id, "username", account.username));
            data.push_back(s4IdName(201, "username", u"sub.reseller"_s));
        }
        json::object o;
        o["status"] = 200;
        o["data"] = std::move(data);
        return s4Reply(std::move(o));
    }
    if (path == u"auth") {
        json::object client;
        client["id"] = account.id;
        client["username"] = jsonText(account.username);
        client["firstname"] = jsonText(account.firstname);
        client["lastname"] = jsonText(account.lastname);
        // The 'f' format with two decimals gives "1750000.00"; the default format would write a
        // sum of this size with an exponent.
        client["balance"] = jsonText(QString::number(account.balance, 'f', 2));
        json::object o;
        o["status"] = 200;
        o["client"] = std::move(client);
        json::array rights;
        // Mirrors `can`: an empty permission list means full rights, and the program is told so
        // through this single right.
        if (account.permissions.isEmpty())
            rights.push_back("prm_managers_sysadmin");
        for (const QString& p : account.permissions)
            rights.push_back(jsonText(p));
        o["permissions"] = std::move(rights);
        return s4Reply(std::move(o));
    }
    if (path == u"index/user") {
        const QDateTime now = world.now();
        return s4Page(account.subscribers.size(), body,
            [&](qint64 i) { return s4SubscriberRow(account.subscribers[i], account.username, now); });
    }
    if (path == u"index/online") {
        // Collects positions rather than copies, so the total and the pages count only those
        // online. With rows 0 and 3 offline the list is 1, 2, 4, 5, and place 2 leads to row 4.
        QList<qsizetype> online;
        for (qsizetype i = 0; i < account.subscribers.size(); ++i)
            if (account.subscribers[i].online)
                online.append(i);
        return s4Page(online.size(), body, [&](qint64 at) {
            const S4SampleSubscriber& s = account.subscribers[online[at]];
            json::object user;
            user["id"] = s.id;
            user["username"] = jsonText(s.username);
            json::object row;
            row["radacctid"] = s.id * 10;
            row["username"] = jsonText(s.username);
            row["framedipaddress"] = jsonText(s.ip);
            row["callingstationid"] = jsonText(s.mac);
            // The remainder applies to `s.id * 97` alone, so a session lasts from 3600 to 89999
            // seconds: id 1 gives 3697.
            row["acctsessiontime"] = 3600 + s.id * 97 % 86400;
            row["acctoutputoctets"] = s.id * 1'048'576;
            row["acctinputoctets"] = s.id * 262'144;
            row["shortname"] = "NAS-1";
            row["user_details"] = std::move(user);
            return row;
        });
    }
    if (path == u"index/profile") {
        QList<json::object> rows;
        for (const S4Plan& p : kS4Plans) {
            json::object o;
            // The id goes out as text here, whereas "list/profile" sends the same id as a number.
            o["id"] = QString::number(p.id).toStdString();
            o["name"] = p.name;
            o["price"] = p.price;
            o["user_price"] = p.userPrice;
            rows.append(std::move(o));
        }
        return s4Page(rows, body);
    }
    if (path.startsWith(u"user/overview/")) {
        // 14 is the length of "user/overview/". Text that is no number gives 0, which no
        // subscriber has since ids start at 1, so it ends as not found, as does the id of another
        // account's subscriber.
        const qint64 id = path.mid(14).toLongLong();
        for (const S4SampleSubscriber& sub : account.subscribers) {
            if (sub.id != id)
                continue;
            const S4Plan* plan = s4PlanOf(sub.planId);
            json::object data;
            data["username"] = jsonText(sub.username);
            data["profile_name"] = plan ? plan->name : "";
            data["status"] = sub.enabled ? "active" : "disabled";
            data["expiration"] = jsonText(s4Time(sub.expiration));
            data["remaining_days"] = std::max<qint64>(0, world.now().daysTo(sub.expiration));
            data["balance"] = "0.00";
            json::object traffic;
            traffic["download"] = jsonText(QString::number(sub.id * 3) + u" GB"_s);
            traffic["upload"] = jsonText(QString::number(sub.id) + u" GB"_s);
            data["traffic"] = std::move(traffic);
            json::object o;
            o["status"] = 200;
            o["data"] = std::move(data);
            return s4Reply(std::move(o));
        }
        return s4Refusal("rsp_user_not_found", 404);
    }
    // Asked last, after the paths above have had their turn. An empty result means the path is no
    // debt read, and the call is then unknown.
    if (std::optional<Reply> debts = answerSas4DebtReads(world, account, path, body))
        return *debts;
    return s4Refusal("rsp_not_found", 404);
}

// One panel call; `body` is the decrypted (or, through the proxy, plain) body.
Reply s4Answer(World& world, bool captchaPanel, const QByteArray& method, const QString& path,
    const QByteArray& authorization, const json::object& body)
{
    seedSas4(world);
    const bool post = method == "POST";
    // The routes from here to the forms need no token. Each also tests the method, so a call with
    // the wrong one falls through to the token check below.
    if (path == u"resources/login" && !post) {
        json::object site;
        site["company_name"] = captchaPanel ? "Sample Fiber (فايبر تجريبي)" : "Sample Net (نت تجريبي)";
        json::object data;
        data["site"] = std::move(site);
        data["site_currency"] = "IQD";
        data["requires_captcha"] = captchaPanel ? 1 : 0;
        json::object o;
        o["status"] = 200;
        o["data"] = std::move(data);
        return s4Reply(std::move(o));
    }
    if (path.startsWith(u"resources/language/") && !post) {
        // Any language but "ar" gets the English words. This answer has no status of its own, only
        // the words.
        const bool ar = path.endsWith(u"/ar");
        json::object words;
        words["rsp_not_found"] = ar ? "غير موجود" : "Not found";
        words["rsp_invalid_payload"] = ar ? "طلب غير مفهوم" : "Unreadable request";
        json::object o;
        o["words"] = std::move(words);
        return s4Reply(std::move(o));
    }
    if (path == u"login" && post)
        return s4Login(world, captchaPanel, body);
    if (path.startsWith(u"login/captcha/") && !post) {
        // The caller chooses the session name, and `s4Login` must get the same one as
        // "session_id". Asking again for a session replaces its code, so only the latest image
        // counts.
        const QString session = path.mid(int(qstrlen("login/captcha/")));
        QString code;
        // The code is text, so a leading zero survives: 0, 4, 0, 7 stays "0407".
        for (int i = 0; i < 4; ++i)
            code += QChar(u'0' + QRandomGenerator::global()->bounded(10));
        world.sas4Panel.captchas.insert(session, code);
        json::object o;
        o["status"] = 200;
        o["data"] = jsonText(u"data:image/png;base64,"_s + QString::fromLatin1(captchaPng(code).toBase64()));
        return s4Reply(std::move(o));
    }
    if (path == u"resources/forms" && !post)
        return s4Forms(captchaPanel);
    // From here on a valid token is required; both the HTTP code and the body's status say 401
    // without one.
    S4SampleAccount* account = s4AccountOfToken(world, authorization);
    if (!account)
        return s4Refusal("Unauthenticated.", 401, 401);
    return s4Signed(world, *account, path, body);
}

} // namespace

// Undoes the OpenSSL salted format: "Salted__", eight bytes of salt, then the AES-256-CBC data.
// Any failure gives an empty result rather than partial text, so callers have a single case to
// test.
std::optional<QByteArray> decryptSas4Body(const QByteArray& base64, const QByteArray& passphrase)
{
    const QByteArray raw = QByteArray::fromBase64(base64.trimmed());
    // 32 bytes is the least possible: 16 for the mark and the salt, and one cipher block of 16.
    if (raw.size() < 32 || !raw.startsWith("Salted__") || passphrase.isEmpty())
        return std::nullopt;
    const QByteArray salt = raw.mid(8, 8);
    const QByteArray cipher = raw.mid(16);
    unsigned char key[32], iv[16];
    // Derives the key and the start vector together from the passphrase and salt, with MD5 and one
    // round. It returns the key length, so anything but 32 is a failure.
    if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), reinterpret_cast<const unsigned char*>(salt.constData()),
            reinterpret_cast<const unsigned char*>(passphrase.constData()), int(passphrase.size()), 1, key, iv)
        != 32)
        return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The update call may write up to one block more than it was given, hence the 16 spare bytes.
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0, last = 0;
    // The chain stops at the first step that fails. The final step checks the padding, so a wrong
    // passphrase usually shows there and not earlier.
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &written,
               reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()))
            == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &last) == 1;
    // Freed before the result is looked at, so success and failure both release it.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    // Cuts off the spare room and the padding, which would otherwise trail the JSON and spoil its
    // parsing.
    plain.resize(written + last);
    return plain;
}

// Compares names without regard to case. The pointer leads into the world's own list, so changes
// made through it last; null means no such account.
S4SampleAccount* sas4SampleAccount(World& world, const QString& username)
{
    seedSas4(world);
    for (S4SampleAccount& a : world.sas4Panel.accounts)
        if (a.username.compare(username, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// False for an unknown token. It reads the tokens alone and needs no seeded accounts.
bool sas4TokenIsFor(World& world, const QString& token, const QString& username)
{
    const auto it = world.sas4Panel.tokens.constFind(token);
    return it != world.sas4Panel.tokens.cend() && it->compare(username, Qt::CaseInsensitive) == 0;
}

// An empty result means the path belongs to neither panel, as against a refusal, which is an
// answer. A path that ends right after the API prefix counts as not belonging too.
std::optional<Reply> answerSas4Panel(World& world, const SampleRequest& request)
{
    const QString& full = request.path();
    bool captchaPanel = false;
    QString path;
    for (const QString& prefix : {kS4Plain, kS4Captcha}) {
        if (full.startsWith(prefix + kS4Api)) {
            captchaPanel = prefix == kS4Captcha;
            path = full.mid(prefix.size() + kS4Api.size());
        }
    }
    if (path.isEmpty())
        return std::nullopt;
    json::object body;
    // A request with a payload is decrypted and parsed here; one without goes on with an empty
    // body, unless it is a POST.
    if (const json::value* payload = request.jsonMember("payload")) {
        const std::optional<QByteArray> plain = payload->is_string()
            ? decryptSas4Body(toQString(payload->get_string()).toLatin1(), world.sas4Panel.passphrase.toUtf8())
            : std::nullopt;
        boost::system::error_code error;
        const json::value decoded
            = plain ? json::parse(std::string_view(plain->constData(), size_t(plain->size())), error) : json::value();
        // Bad encryption, bad JSON and JSON that is no object get the same refusal. The parser
        // reports through `error` instead of throwing, so it must be tested along with the value.
        if (!plain || error || !decoded.is_object())
            return s4Refusal("rsp_invalid_payload", 422);
        body = decoded.get_object();
    } else if (request.method() == "POST") {
        // The panels take nothing but encrypted bodies from outside.
        return s4Refusal("rsp_invalid_payload", 422);
    }
    return s4Answer(world, captchaPanel, request.method(), path, request.header("Authorization"), body);
}

// Serves a call that arrives inside another: "m" is the method, "p" the short path without a
// prefix, "b" the body. A value that is missing or not text reads as empty, and a body that is no
// object as an empty one.
Reply performWrappedSas4Request(
    World& world, const json::object& wrapped, const QString& panelUrl, const QString& username)
{
    const auto text = [&wrapped](const char* key) {
        const json::value* v = wrapped.if_contains(key);
        return v && v->is_string() ? toQString(v->get_string()) : QString();
    };
    // The panel is told by its address, since the wrapped path doesn't carry the prefix.
    const bool captchaPanel = QUrl(panelUrl).path().contains(u"sas4-captcha");
    json::object body;
    if (const json::value* b = wrapped.if_contains("b"); b && b->is_object()) {
        body = b->get_object();
        // The sign-in goes encrypted end to end, through the proxy too.
        if (const json::value* payload = body.if_contains("payload"); payload && payload->is_string()) {
            const std::optional<QByteArray> plain
                = decryptSas4Body(toQString(payload->get_string()).toLatin1(), world.sas4Panel.passphrase.toUtf8());
            boost::system::error_code error;
            const json::value decoded = plain
                ? json::parse(std::string_view(plain->constData(), size_t(plain->size())), error)
                : json::value();
            if (!plain || error || !decoded.is_object())
                return s4Refusal("rsp_invalid_payload", 422);
            body = decoded.get_object();
        }
    }
    // One token of the proxy's own per account, not one per call.
    QString token = world.sas4Panel.tokens.key(username);
    // The lookup above goes from user name to token and matches case exactly; it may find one from
    // an ordinary sign-in. For a name without an account a token is still issued, but
    // `s4AccountOfToken` finds nobody behind it and the call gets 401.
    if (token.isEmpty())
        token = s4IssueToken(world, username);
    return s4Answer(world, captchaPanel, text("m").toUtf8(), text("p"), "Bearer " + token.toUtf8(), body);
}

// The plan table for callers outside, who can't see `S4Plan`; the prices are the users' ones.
QList<Sas4SamplePlan> sas4SamplePlans()
{
    QList<Sas4SamplePlan> out;
    for (const S4Plan& p : kS4Plans)
        out.append({p.id, QString::fromLatin1(p.name), p.userPrice});
    return out;
}

// `baseUrl` has to end in a slash, since the panel's name is joined straight to it. The accounts
// are written out by hand, so a change in `seedSas4` needs one here.
QStringList sas4SignInLines(const QString& baseUrl)
{
    return {u"  SAS4 (its own sign-in, in the SAS4 system; pick the company or type the address):"_s,
        u"  Sample Net     %1sas4"_s.arg(baseUrl),
        u"  Sample Fiber   %1sas4-captcha   (asks for the code in an image)"_s.arg(baseUrl),
        u"  s4manager / s4pass       reseller with subscribers, plans and online sessions"_s,
        u"  s4otp     / s4pass       asks for a one-time code: 123456"_s,
        u"  s4bound   / s4pass       reseller already linked to another Orvex account"_s,
        u"  s4former  / s4pass       an earlier page of s4manager's reseller: Debts > options > Debts from another SAS "
        u"page, sign in to it"_s,
        u"  s4limited / s4pass       sub-reseller without the manager, group and site rights"_s};
}

} // namespace orvex::sample
