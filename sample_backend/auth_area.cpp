// Sign-in and the session: auth/login, google, me, logout, profile, ui_prefs, register, setup
// and delete_account.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

// Builds the account object shared by the session, me, profile and registration answers. The owner
// and permission members are added for collectors only, so a reader must expect them to be missing
// for other roles.
json::object userJson(World& world, const User& user)
{
    json::object o;
    o["id"] = user.id; // a number: the program reads it as text
    o["username"] = text(user.username);
    o["display_name"] = text(user.displayName);
    o["role"] = text(user.role);
    o["status"] = text(user.status);
    o["lang"] = text(user.lang);
    o["theme_mode"] = text(user.themeMode);
    o["email"] = text(user.email);
    o["collectors_enabled"] = user.collectorsEnabled;
    o["collectors_limit"] = user.collectorsLimit;
    if (user.isCollector()) {
        // Sent as text, while the account's own id above goes out as a number.
        o["owner_id"] = text(QString::number(user.ownerId));
        const User* owner = world.userById(user.ownerId);
        // An owner that is no longer found gives an empty name instead of a null dereference.
        o["owner_name"] = text(owner ? owner->displayName : QString());
        // Granted permissions come as true, 1 or "1", the three forms the backend writes.
        json::object permissions;
        // Counts granted permissions only, so a denied one does not shift the cycle of forms.
        int granted = 0;
        for (const Permission& p : user.permissions) {
            const QByteArray key = p.key.toUtf8();
            json::value& v = permissions[std::string_view(key.constData(), size_t(key.size()))];
            // A denied permission is still listed, as false; its key is never left out.
            if (!p.granted) {
                v = false;
                continue;
            }
            // The remainder picks the form: the first granted permission is true, the second "1",
            // the third 1, and the fourth true again.
            const int form = granted++ % 3;
            v = form == 0 ? json::value(true) : form == 1 ? json::value("1") : json::value(1);
        }
        o["permissions"] = std::move(permissions);
    }
    return o;
}

// Lists the routers an account works with. The owner id is resolved first, so the lookup goes by
// the owner and not by the account's own id; staff get an empty list.
json::array accountRoutersJson(World& world, const User& user)
{
    json::array list;
    if (user.isStaff())
        return list;
    for (const Router* r : world.routersOf(world.ownerIdOf(user))) {
        json::object o;
        o["id"] = r->id;
        o["name"] = text(r->name);
        o["ip_address"] = text(r->ipAddress);
        list.emplace_back(std::move(o));
    }
    return list;
}

namespace {

// Declared ahead because signIn uses it before its definition below.
json::object sessionData(World& world, const User& user);

// Checks the credentials first and the account's status after, so the pending and stopped messages
// reach only a caller who sent the right password.
Reply signIn(const Call& call)
{
    // The name is trimmed but the password is compared exactly as sent, spaces included.
    const QString username = call.text(u"username").trimmed();
    const QString password = call.text(u"password");
    if (username.isEmpty() || password.isEmpty())
        return Reply::unprocessable(u"Username and password are required."_s);
    User* user = call.world.userByUsername(username);
    // An unknown name, a wrong password and a deleted account share one answer, so the reply does
    // not tell which it was.
    if (!user || user->password != password || user->status == u"deleted")
        return Reply::failure(401, u"Invalid username or password."_s);
    if (user->status == u"pending")
        return Reply::forbidden(u"Your account is waiting for the administrator's approval."_s);
    // Comes after the pending check, since a pending account would otherwise get the message for a
    // stopped one.
    if (!user->isActive())
        return Reply::forbidden(u"Your account has been stopped by your manager."_s);
    // Turns the account's token on; logout and account deletion turn the same flag off.
    user->tokenLive = true;
    user->lastLoginAt = stamp(call.world.now());
    return Reply::success(sessionData(call.world, *user), u"Signed in."_s);
}

// What a sign-in answers, and the first setup too.
json::object sessionData(World& world, const User& user)
{
    json::object data;
    data["token"] = text(user.token);
    data["token_mode"] = "bearer";
    // Seconds since the epoch, thirty days ahead on the world's clock, not the machine's.
    data["expires_at"] = world.now().addDays(30).toSecsSinceEpoch();
    data["user"] = userJson(world, user);
    data["routers"] = accountRoutersJson(world, user);
    return data;
}

// The rule the registration screen checks while the name is typed, checked again here.
std::optional<QString> usernameFault(const QString& username)
{
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression kLettersAndDigits(u"^[A-Za-z0-9]+$"_s);
    if (username.size() < 5)
        return u"Username must be at least 5 characters long."_s;
    // The anchors make the whole name match, so "user_1" is refused for its underscore.
    if (!kLettersAndDigits.match(username).hasMatch())
        return u"Username may only contain English letters and digits."_s;
    // Runs after the pattern, so isDigit can only meet 0 to 9 here, not digits of other scripts.
    // "admin" passes the first two checks and fails this one; "admin1" passes all three.
    if (!std::any_of(username.cbegin(), username.cend(), [](QChar c) { return c.isDigit(); }))
        return u"Username must contain at least one digit."_s;
    // No value means the name is acceptable; callers test the optional and send its text when
    // there is one.
    return std::nullopt;
}

// Shared by registration and the first setup. The mismatch is reported before the length, and an
// empty password is refused by both callers before they get here.
std::optional<QString> passwordFault(const Call& call)
{
    if (call.text(u"password") != call.text(u"confirm_password"))
        return u"Passwords do not match."_s;
    if (call.text(u"password").size() < 6)
        return u"Password must be at least 6 characters long."_s;
    return std::nullopt;
}

// A new manager waits for the maker's approval: the account is kept pending and nobody is signed in.
Reply registerManager(const Call& call)
{
    const QString username = call.text(u"username").trimmed();
    const QString displayName = call.text(u"display_name").trimmed();
    // The password is tested untrimmed, so one made of spaces counts as filled in, while a name
    // made of spaces does not.
    if (displayName.isEmpty() || username.isEmpty() || call.text(u"password").isEmpty())
        return Reply::unprocessable(u"All fields are required."_s);
    if (const auto fault = usernameFault(username))
        return Reply::unprocessable(*fault);
    if (const auto fault = passwordFault(call))
        return Reply::unprocessable(*fault);
    // Asked only once the name is well formed, and answered with 409 so that a taken name differs
    // from a malformed one.
    if (call.world.userByUsername(username))
        return Reply::failure(409, u"This username is already taken."_s);
    User user;
    user.username = username;
    user.password = call.text(u"password");
    user.displayName = displayName;
    user.role = u"admin"_s;
    user.status = u"pending"_s;
    user.routerLimit = 1;
    // Any language other than "en" leaves the default of User in place.
    if (call.text(u"lang") == u"en")
        user.lang = u"en"_s;
    // Everything but "light" becomes dark, a missing field included.
    user.themeMode = call.text(u"theme_mode") == u"light" ? u"light"_s : u"dark"_s;
    // The local user is moved from here, so the code below works on the reference to the stored
    // account.
    User& added = call.world.addUser(std::move(user));
    // Keeps the new account signed out; the answer below carries the user but no token.
    added.tokenLive = false;
    json::object data;
    data["user"] = userJson(call.world, added);
    data["pending_approval"] = true;
    return Reply::success(std::move(data), u"Registration received; it waits for approval."_s);
}

// Open to callers without a session, as it must be answerable before an account exists. Both flags
// come from the same staff check and are always opposites.
Reply setupStatus(const Call& call)
{
    json::object data;
    data["setup_required"] = !call.world.hasStaff();
    data["super_admin_exists"] = call.world.hasStaff();
    return Reply::success(std::move(data));
}

// The first super admin of a fresh backend, once, with the setup key of the installation.
Reply createSuperAdmin(const Call& call)
{
    // Checked before the fields are read, so once there is staff every attempt gets 409, whatever
    // it sends.
    if (call.world.hasStaff())
        return Reply::failure(409, u"The super admin has been created already."_s);
    const QString username = call.text(u"username").trimmed();
    const QString displayName = call.text(u"display_name").trimmed();
    if (displayName.isEmpty() || username.isEmpty() || call.text(u"password").isEmpty()
        || call.text(u"setup_key").isEmpty())
        return Reply::unprocessable(u"All fields are required."_s);
    // An installation without a setup key refuses everyone instead of accepting a match.
    if (call.world.setupKey.isEmpty() || call.text(u"setup_key") != call.world.setupKey)
        return Reply::forbidden(u"The setup key is wrong."_s);
    if (const auto fault = passwordFault(call))
        return Reply::unprocessable(*fault);
    if (call.world.userByUsername(username))
        return Reply::failure(409, u"This username is already taken."_s);
    User user;
    user.username = username;
    user.password = call.text(u"password");
    user.displayName = displayName;
    user.role = u"super_admin"_s;
    User& added = call.world.addUser(std::move(user));
    // The answer below is a full session, as after signIn, so the sign-in time is recorded here
    // too.
    added.lastLoginAt = stamp(call.world.now());
    return Reply::success(sessionData(call.world, added), u"Super admin created."_s);
}

Reply currentAccount(const Call& call)
{
    json::object data;
    data["user"] = userJson(call.world, *call.user);
    data["routers"] = accountRoutersJson(call.world, *call.user);
    return Reply::success(std::move(data));
}

Reply profile(const Call& call)
{
    json::object data;
    data["user"] = userJson(call.world, *call.user);
    return Reply::success(std::move(data));
}

// All refusals come before the first assignment, so a rejected request changes nothing. Empty or
// unknown values are mostly skipped, not reported, and the stored ones stay.
Reply updateProfile(const Call& call)
{
    User& user = *call.user;
    const QString displayName = call.text(u"display_name").trimmed();
    const QString newPassword = call.text(u"new_password");
    if (newPassword != call.text(u"confirm_new_password"))
        return Reply::unprocessable(u"The passwords do not match."_s);
    // An empty new password means that the password is kept, so the length rule applies only to a
    // filled one.
    if (!newPassword.isEmpty() && newPassword.size() < 6)
        return Reply::unprocessable(u"The password must have at least 6 characters."_s);
    const QString username = call.text(u"username").trimmed();
    // The form may send the name back, even in other letter case: "Admin1" is accepted for
    // "admin1", but the stored spelling stays.
    if (!username.isEmpty() && username.compare(user.username, Qt::CaseInsensitive) != 0)
        return Reply::unprocessable(u"The user name cannot be changed."_s);
    if (!displayName.isEmpty())
        user.displayName = displayName;
    if (!newPassword.isEmpty())
        user.password = newPassword;
    static const QStringList kLanguages{u"ar"_s, u"en"_s, u"fa"_s, u"hi"_s, u"tr"_s, u"ku"_s};
    const QString lang = call.text(u"preferred_lang").trimmed();
    // A language outside the list is ignored without an error.
    if (kLanguages.contains(lang))
        user.lang = lang;
    const QString theme = call.text(u"theme_mode").trimmed();
    if (theme == u"light" || theme == u"dark")
        user.themeMode = theme;
    // Here a missing field and an empty one differ: missing keeps the address, empty clears it.
    if (const auto email = call.request.field(u"email"))
        user.email = email->trimmed();
    json::object data;
    data["user"] = userJson(call.world, user);
    return Reply::success(std::move(data), u"Profile updated."_s);
}

Reply uiPrefs(const Call& call)
{
    json::object data;
    data["prefs"] = call.user->uiPrefs;
    return Reply::success(std::move(data));
}

// Merges by top-level key instead of replacing: with {"a":1,"b":2} stored, sending {"a":5} leaves
// {"a":5,"b":2}. A nested object is replaced whole, and a null is stored as null, not taken as a
// removal.
Reply saveUiPrefs(const Call& call)
{
    const json::value* prefs = call.request.jsonMember("prefs");
    if (!prefs || !prefs->is_object())
        return Reply::unprocessable(u"\"prefs\" must be an object."_s);
    for (const auto& member : prefs->get_object())
        call.user->uiPrefs[member.key()] = member.value();
    // Answers with the merged preferences, not just the ones sent.
    return uiPrefs(call);
}

// Marks the account instead of removing it, so records that point at its id can still find it.
// signIn then treats it like an unknown name, and the collector list skips it.
Reply deleteAccount(const Call& call)
{
    if (call.user->isStaff())
        return Reply::forbidden(u"Support staff accounts are deleted from the panel."_s);
    if (call.text(u"password") != call.user->password)
        return Reply::unprocessable(u"Wrong password."_s);
    call.user->status = u"deleted"_s;
    call.user->tokenLive = false;
    json::object data;
    data["deleted"] = true;
    return Reply::success(std::move(data), u"Account deleted."_s);
}

} // namespace

// The access level is part of each handler's contract: those registered as open never touch
// call.user, while the signedIn ones use it without a null check.
void addAuthRoutes(Routes& routes)
{
    // The sign-ins, the sign-out and the UI preferences send a JSON object.
    routes.postJson(u"orvex-api/auth/login.php"_s, Access::open, signIn);
    routes.postJson(u"orvex-api/auth/google.php"_s, Access::open,
        [](const Call&) { return Reply::badRequest(u"Google sign-in is not set up on the sample backend."_s); });
    routes.get(u"orvex-api/auth/me.php"_s, Access::signedIn, currentAccount);
    routes.postJson(u"orvex-api/auth/logout.php"_s, Access::signedIn, [](const Call& call) {
        // Only the flag is cleared; the token text stays, and signIn makes the same token live
        // again.
        call.user->tokenLive = false;
        return Reply::success({}, u"Signed out."_s);
    });
    routes.get(u"orvex-api/auth/profile.php"_s, Access::signedIn, profile);
    routes.post(u"orvex-api/auth/profile.php"_s, Access::signedIn, updateProfile);
    routes.get(u"orvex-api/auth/ui_prefs.php"_s, Access::signedIn, uiPrefs);
    routes.postJson(u"orvex-api/auth/ui_prefs.php"_s, Access::signedIn, saveUiPrefs);
    routes.post(u"orvex-api/auth/register.php"_s, Access::open, registerManager);
    routes.get(u"orvex-api/auth/setup.php"_s, Access::open, setupStatus);
    routes.post(u"orvex-api/auth/setup.php"_s, Access::open, createSuperAdmin);
    routes.post(u"orvex-api/auth/delete_account.php"_s, Access::signedIn, deleteAccount);
}

} // namespace orvex::sample
