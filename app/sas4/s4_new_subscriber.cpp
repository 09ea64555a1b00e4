/*
 * Turns the panel's description of the new-subscriber form into a state to fill in, checks that
 * state and builds the request from it. loadSas4UserForm starts the reads together, each wrapped
 * so that a failure becomes an empty optional, and buildSas4FormState joins the results. Texts
 * live in state.texts, switches and choices in state.values, both by field key. checkSas4Form and
 * sas4UserBody walk state.fields, so a field dropped while building is neither checked nor sent.
 * sas4UserBody checks nothing itself, so checkSas4Form has to come first. newSas4UserId then reads
 * the id by which measureClockOffset finds the activation.
 */
#include "app/sas4/s4_new_subscriber.h"

#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_error.h"
#include "app/sas4/s4_session.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Writes a field in the same shape as the panel's own, so both kinds pass through the same filter,
// checks and request. Optional members are left out when not given; readers take a missing "acl"
// as no right needed and a missing "pattern" as no check.
JsonObject builtInField(const char* key, const char* label, const char* type, bool required = false,
    const char* pattern = "", const char* acl = "", std::optional<JsonValue> value = std::nullopt)
{
    JsonObject f;
    f["key"] = key;
    f["label"] = label;
    f["type"] = type;
    if (required)
        f["required"] = true;
    if (*pattern)
        f["pattern"] = pattern;
    if (*acl)
        f["acl"] = acl;
    if (value)
        f["value"] = *value;
    return f;
}

bool fieldFlag(const JsonObject& field, std::string_view key)
{
    return isTrueLike(field.if_contains(key));
}

// Gives back a reference, not a copy: it points into `o`, or to one static empty object when the
// member is missing or no object. A caller can therefore chain lookups without a null test, but
// must keep `o` alive meanwhile.
const JsonObject& s4ObjectMember(const JsonObject& o, std::string_view key)
{
    static const JsonObject none;
    const JsonValue* v = o.if_contains(key);
    return v && v->is_object() ? v->get_object() : none;
}

// A read that may fail in any way: none then.
template <typename T> QCoro::Task<std::optional<T>> s4Attempt(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so this coroutine's frame owns it until the read ends.
    std::optional<T> out;
    try {
        out = co_await task;
    } catch (const std::exception&) { }
    co_return out;
}

// Stands in for a read the account has no right to: it has the same task type as fetchSas4IdNames,
// so both fit one conditional expression, and it sends no request.
QCoro::Task<QList<Sas4Choice>> noChoices()
{
    co_return QList<Sas4Choice>();
}

} // namespace

QList<JsonObject> defaultSas4UserForm()
{
    // Labels are keys into the panel's words, not texts to show. The username pattern is matched
    // against the whole text: "ali-1@net" passes, "ali 1" does not because of the blank. The
    // pattern's star would accept an empty name, so it is the required flag that refuses one.
    return {builtInField("username", "user_form_label_username", "text", true, "[a-zA-Z.@_0-9:-]*"),
        builtInField("enabled", "user_form_label_enabled", "switch", false, "", "", JsonValue(1)),
        builtInField("password", "user_form_label_password", "password"),
        builtInField("confirm_password", "user_form_label_password_confirm", "password"),
        builtInField("profile_id", "user_form_label_profile", "select2", true),
        builtInField("parent_id", "user_form_label_parent", "select2", true, "", "prm_users_change_parent"),
        builtInField("site_id", "user_form_label_site", "select2", false, "", "prm_sites_management"),
        builtInField(
            "mac_auth", "user_form_label_mac_lock", "switch", false, "", "prm_users_mac_lock", JsonValue(false)),
        builtInField("group_id", "user_form_label_group", "select2", false, "", "prm_groups_assign"),
        builtInField("firstname", "user_form_label_firstname", "text"),
        builtInField("lastname", "user_form_label_lastname", "text"),
        builtInField("company", "user_form_label_company", "text"),
        builtInField("email", "user_form_label_email", "text"), builtInField("phone", "user_form_label_phone", "text"),
        builtInField("city", "user_form_label_city", "text"),
        builtInField("address", "user_form_label_address", "text"),
        builtInField("contract_id", "user_form_label_contract", "text"),
        builtInField("national_id", "user_form_label_national_id", "text"),
        builtInField("notes", "user_form_label_notes", "textarea")};
}

// Decides where a field's value lives: a type accepted here uses state.texts, any other kept type
// uses state.values. Building, checking and sending all branch on it and must agree.
bool isTextFieldType(const QString& type)
{
    return type == u"text" || type == u"password" || type == u"textarea" || type == u"number" || type == u"email";
}

QString sas4FieldText(const JsonObject& field, std::string_view key)
{
    const JsonValue* v = field.if_contains(key);
    // A bool, null, list or object counts as absent, so a malformed member reads as "".
    return v && (v->is_string() || v->is_number()) ? textOf(v).trimmed() : QString();
}

// Decides whether a field is shown, and with that whether it is checked and sent. An unknown type
// is dropped by the last line, because no later step could fill it.
bool keepSas4FormField(const std::optional<Sas4Account>& account, const JsonObject& field)
{
    const QString key = sas4FieldText(field, "key");
    const QString type = sas4FieldText(field, "type");
    // A field without a key could not be stored or sent. The confirmation is not asked for here;
    // sas4UserBody writes it from the password.
    if (key.isEmpty() || key == u"confirm_password" || key == u"allowed_macs")
        return false;
    if (fieldFlag(field, "hidden"))
        return false;
    if (type == u"separator" || type == u"buttonGroup" || type == u"label")
        return false;
    const QString acl = sas4FieldText(field, "acl");
    // Without an account no right can be tested, so the field stays.
    if (!acl.isEmpty() && account && !account->can(acl))
        return false;
    return isTextFieldType(type) || type == u"switch" || type == u"select" || type == u"select2";
}

std::optional<JsonValue> initialSelectValue(const std::optional<Sas4Account>& account, const JsonObject& field)
{
    const QString key = sas4FieldText(field, "key");
    // A new subscriber starts under the signed-in account itself; without an account the choice
    // stays open.
    if (key == u"parent_id")
        return account ? std::optional<JsonValue>(JsonValue(account->id)) : std::nullopt;
    // A "value" the panel sends for these three is ignored, so a required one has to be picked
    // before checkSas4Form passes.
    if (key == u"profile_id" || key == u"site_id" || key == u"group_id")
        return std::nullopt;
    const JsonValue* value = field.if_contains("value");
    return value ? std::optional<JsonValue>(*value) : std::nullopt;
}

QList<JsonObject> chooseSas4UserForm(const std::optional<QList<JsonObject>>& forms, bool* fromPanel)
{
    // Cleared first, so each way to the built-in form reports false; it turns true just before the
    // panel's fields are returned.
    if (fromPanel)
        *fromPanel = false;
    if (forms)
        for (const JsonObject& entry : *forms) {
            if (readJsonString(entry, {"name"}).trimmed() != u"user_form")
                continue;
            // Only the first "user_form" counts.
            QList<JsonObject> fields;
            bool hasUsername = false;
            if (const JsonValue* form = entry.if_contains("form"); form && form->is_array())
                for (const JsonValue& f : form->get_array())
                    if (f.is_object()) {
                        fields.append(f.get_object());
                        hasUsername = hasUsername || sas4FieldText(f.get_object(), "key") == u"username";
                    }
            // Leaves the loop for the built-in form; a later "user_form" entry is not tried, even
            // if it has a username.
            if (!hasUsername)
                break;
            if (fromPanel)
                *fromPanel = true;
            return fields;
        }
    return defaultSas4UserForm();
}

// Joins the reads without any waiting or network, so it can be run on ready-made values. A missing
// list of managers, groups or sites becomes an empty one.
Sas4FormState buildSas4FormState(const std::optional<Sas4Account>& account,
    const std::optional<QList<JsonObject>>& forms, QHash<QString, QString> words, QList<Sas4Plan> plans,
    std::optional<QList<Sas4Choice>> managers, std::optional<QList<Sas4Choice>> groups,
    std::optional<QList<Sas4Choice>> sites)
{
    Sas4FormState state;
    state.words = std::move(words);
    state.plans = std::move(plans);
    state.managers = managers.value_or(QList<Sas4Choice>());
    state.groups = groups.value_or(QList<Sas4Choice>());
    state.sites = sites.value_or(QList<Sas4Choice>());
    // The call also sets state.fromPanel, through the pointer.
    for (const JsonObject& field : chooseSas4UserForm(forms, &state.fromPanel)) {
        if (!keepSas4FormField(account, field))
            continue;
        state.fields.append(field);
        const QString key = sas4FieldText(field, "key");
        const QString type = sas4FieldText(field, "type");
        if (isTextFieldType(type)) {
            const JsonValue* v = field.if_contains("value");
            // Read with textOf and not sas4FieldText, so blanks around a preset text survive.
            state.texts.insert(key, v && (v->is_string() || v->is_number()) ? textOf(v) : QString());
        } else if (type == u"switch") {
            // Stored as a bool whatever form the panel used: the built-in "enabled" has the number
            // 1 and becomes true here, then 1 again in sas4UserBody.
            state.values.insert(key, JsonValue(isTrueLike(field.if_contains("value"))));
        } else if (const std::optional<JsonValue> initial = initialSelectValue(account, field)) {
            // A choice without a first value gets no entry at all. Looking it up later yields a
            // null JsonValue, which checkSas4Form treats as not chosen.
            state.values.insert(key, *initial);
        }
    }
    state.loading = false;
    return state;
}

// Entries that are no objects are skipped, and a missing "data" gives an empty list, for which
// chooseSas4UserForm takes the built-in form.
QCoro::Task<QList<JsonObject>> fetchSas4Forms(std::shared_ptr<Sas4Client> client)
{
    auto reading = client->get(u"resources/forms"_s, false);
    const JsonObject answer = co_await reading;
    QList<JsonObject> forms;
    if (const JsonValue* data = answer.if_contains("data"); data && data->is_array())
        for (const JsonValue& entry : data->get_array())
            if (entry.is_object())
                forms.append(entry.get_object());
    co_return forms;
}

QCoro::Task<QList<Sas4Plan>> fetchSas4FormPlans(std::shared_ptr<Sas4Client> client)
{
    QList<Sas4Plan> plans;
    try {
        auto reading = client->get(u"list/profile/5"_s);
        const JsonObject answer = co_await reading;
        if (const JsonValue* data = answer.if_contains("data"); data && data->is_array())
            for (const JsonValue& row : data->get_array())
                if (row.is_object())
                    plans.append(Sas4Plan::fromRow(row.get_object()));
    } catch (const Sas4Error&) {
        // Drops rows gathered before the failure, so that a partial list is not taken for a full
        // one.
        plans.clear();
    }
    if (!plans.isEmpty())
        co_return plans;
    // This second read stands after the try block because C++ allows no co_await inside a catch
    // handler. Its own failure is thrown to the caller; in loadSas4UserForm that leads to the
    // session's plans.
    auto full = fetchSas4Plans(client);
    co_return co_await full;
}

// Reads id and name pairs from a list. The path and keys are taken by value, since the caller's
// temporaries are gone by the time the answer arrives.
QCoro::Task<QList<Sas4Choice>> fetchSas4IdNames(
    std::shared_ptr<Sas4Client> client, QString path, QList<std::string> nameKeys)
{
    auto reading = client->get(path);
    const JsonObject answer = co_await reading;
    QList<Sas4Choice> out;
    const JsonValue* data = answer.if_contains("data");
    if (!data || !data->is_array())
        co_return out;
    for (const JsonValue& row : data->get_array()) {
        if (!row.is_object())
            continue;
        const JsonObject& o = row.get_object();
        const JsonValue* id = jsonFirstField(o, {"id"});
        std::optional<qint64> value;
        // The id may come as a number or as text: 7 and "7" give the same choice.
        if (id && id->is_number())
            value = truncatedNumberOr(id);
        else if (id && id->is_string())
            value = parseDecimalInt(textOf(id));
        // Ids below 1 or unreadable ones are skipped, as such a row could not be sent as a choice.
        if (!value || *value < 1)
            continue;
        QString name;
        // The first key present in the row decides, even if its text is empty. With "username"
        // before "name", a row holding both shows the username.
        for (const std::string& key : nameKeys)
            if (const JsonValue* v = o.if_contains(key)) {
                name = textOf(v).trimmed();
                break;
            }
        out.append({*value, name});
    }
    co_return out;
}

QCoro::Task<Sas4FormState> loadSas4UserForm(
    std::shared_ptr<Sas4Client> client, std::optional<Sas4Account> account, QList<Sas4Plan> sessionPlans)
{
    // Without an account each right is taken as given, and the panel's answer decides.
    const auto may = [&account](const char* right) { return !account || account->can(QString::fromLatin1(right)); };
    // Tasks start at once: the six reads run side by side.
    auto forms = s4Attempt(fetchSas4Forms(client));
    auto words = s4Attempt(client->loadPanelWords());
    auto plans = s4Attempt(fetchSas4FormPlans(client));
    auto managers
        = s4Attempt(may("prm_users_change_parent") ? fetchSas4IdNames(client, u"index/manager"_s, {"username", "name"})
                                                   : noChoices());
    auto groups = s4Attempt(may("prm_groups_assign") ? fetchSas4IdNames(client, u"group"_s, {"name"}) : noChoices());
    auto sites = s4Attempt(may("prm_sites_management") ? fetchSas4IdNames(client, u"site"_s, {"name"}) : noChoices());
    // Awaiting in turn does not put the reads in sequence, as they are already running; the total
    // wait is about that of the slowest.
    const std::optional<QList<JsonObject>> gotForms = co_await forms;
    const std::optional<QHash<QString, QString>> gotWords = co_await words;
    const std::optional<QList<Sas4Plan>> gotPlans = co_await plans;
    const std::optional<QList<Sas4Choice>> gotManagers = co_await managers;
    const std::optional<QList<Sas4Choice>> gotGroups = co_await groups;
    const std::optional<QList<Sas4Choice>> gotSites = co_await sites;
    // The session's plans replace a failed read only. A read that succeeds with no plans stays
    // empty, and checkSas4Form then refuses the form.
    co_return buildSas4FormState(account, gotForms, gotWords.value_or(QHash<QString, QString>()),
        gotPlans.value_or(sessionPlans), gotManagers, gotGroups, gotSites);
}

QString sas4FieldLabel(const Sas4FormState& state, const JsonObject& field, const QString& language)
{
    const QString label = sas4FieldText(field, "label");
    // A blank word from the panel counts as missing, so the label is never empty space.
    if (const auto it = state.words.constFind(label); it != state.words.cend() && !it->trimmed().isEmpty())
        return it->trimmed();
    // Looked up by the field's key, not its label key. Each pair holds Arabic first, English
    // second, the order pickByLanguage is given below.
    static const QHash<QString, std::pair<QString, QString>> known = {
        {u"username"_s, {u"اسم المستخدم"_s, u"Username"_s}},
        {u"password"_s, {u"كلمة المرور"_s, u"Password"_s}},
        {u"enabled"_s, {u"مفعّل"_s, u"Enabled"_s}},
        {u"profile_id"_s, {u"الباقة"_s, u"Plan"_s}},
        {u"parent_id"_s, {u"المدير"_s, u"Manager"_s}},
        {u"site_id"_s, {u"الموقع"_s, u"Site"_s}},
        {u"group_id"_s, {u"المجموعة"_s, u"Group"_s}},
        {u"mac_auth"_s, {u"قفل MAC"_s, u"MAC lock"_s}},
        {u"firstname"_s, {u"الاسم الأول"_s, u"First name"_s}},
        {u"lastname"_s, {u"اسم العائلة"_s, u"Last name"_s}},
        {u"company"_s, {u"الشركة"_s, u"Company"_s}},
        {u"email"_s, {u"البريد"_s, u"Email"_s}},
        {u"phone"_s, {u"الهاتف"_s, u"Phone"_s}},
        {u"city"_s, {u"المدينة"_s, u"City"_s}},
        {u"address"_s, {u"العنوان"_s, u"Address"_s}},
        {u"contract_id"_s, {u"رقم العقد"_s, u"Contract"_s}},
        {u"national_id"_s, {u"الرقم الوطني"_s, u"National ID"_s}},
        {u"notes"_s, {u"ملاحظات"_s, u"Notes"_s}},
    };
    const QString key = sas4FieldText(field, "key");
    if (const auto it = known.constFind(key); it != known.cend())
        return pickByLanguage(language, it->first, it->second);
    // Last resort for a key the table lacks: "custom_field" becomes "Custom field".
    QString words = key;
    words.replace(u'_', u' ');
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// Stops at the first problem, so the user sees one message at a time. Switches pass unchecked,
// since on and off are both valid.
std::optional<QString> checkSas4Form(const Sas4FormState& state, const QString& language)
{
    // Comes before the fields, as no entry could make up for a missing plan.
    if (state.plans.isEmpty())
        return pickByLanguage(language, u"لا توجد باقات في اللوحة: لا يمكن إضافة مشترك."_s,
            u"The panel has no plans: no subscriber can be added."_s);
    for (const JsonObject& field : state.fields) {
        const QString key = sas4FieldText(field, "key");
        const QString type = sas4FieldText(field, "type");
        const QString label = sas4FieldLabel(state, field, language);
        const bool required = fieldFlag(field, "required");
        if (isTextFieldType(type)) {
            const QString value = state.texts.value(key).trimmed();
            if (required && value.isEmpty())
                return pickByLanguage(language, u"املأ حقل «%1»."_s, u"Fill in “%1”."_s).arg(label);
            const QString pattern = sas4FieldText(field, "pattern");
            // An empty optional text is not held against its pattern; otherwise a pattern such as
            // "[0-9]+" would make the field required.
            if (!value.isEmpty() && !pattern.isEmpty()) {
                // The pattern is the panel's and is anchored to cover the whole text: "[0-9]+"
                // refuses "12a". One that Qt cannot compile is passed over, so it does not block
                // the form.
                const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
                if (re.isValid() && !re.match(value).hasMatch())
                    return pickByLanguage(language, u"قيمة «%1» غير مقبولة."_s, u"“%1” is not accepted as typed."_s)
                        .arg(label);
            }
        } else if ((type == u"select" || type == u"select2") && required) {
            // A key without an entry gives a null value here, the same as a choice never made.
            const JsonValue value = state.values.value(key);
            if (value.is_null() || (value.is_string() && value.get_string().empty()))
                return pickByLanguage(language, u"اختر «%1»."_s, u"Choose “%1”."_s).arg(label);
        }
    }
    return std::nullopt;
}

JsonObject sas4UserBody(const Sas4FormState& state)
{
    JsonObject body;
    for (const JsonObject& field : state.fields) {
        const QString key = sas4FieldText(field, "key");
        const QString type = sas4FieldText(field, "type");
        const std::string name = key.toStdString();
        if (isTextFieldType(type)) {
            // Blanks at the ends may belong to a password, so it is sent exactly as typed; other
            // texts are trimmed.
            const QString text = type == u"password" ? state.texts.value(key) : state.texts.value(key).trimmed();
            body[name] = jsonString(text);
            // Tied to the key, not the type: another field of type "password" gets no
            // confirmation.
            if (key == u"password")
                body["confirm_password"] = jsonString(text);
        } else if (type == u"switch") {
            const JsonValue on = state.values.value(key);
            // The panel is sent 1 or 0, not true or false.
            body[name] = isTrueLike(&on) ? 1 : 0;
        } else if (state.values.contains(key) && !state.values.value(key).is_null()) {
            // A choice not made is left out of the body instead of being sent as null.
            body[name] = state.values.value(key);
        }
    }
    return body;
}

qint64 newSas4UserId(const JsonObject& answer)
{
    // The top level is searched before "data": {"status":200,"data":{"id":"41"}} has no id on top
    // and gives 41. The first id that is a number or text settles the result, so an unreadable
    // text gives 0 without a look into "data".
    for (const JsonObject* o : {&answer, &s4ObjectMember(answer, "data")}) {
        const JsonValue* id = jsonFirstField(*o, {"id", "user_id"});
        if (id && id->is_number())
            return truncatedNumberOr(id);
        if (id && id->is_string())
            return parseDecimalInt(textOf(id)).value_or(0);
    }
    return 0;
}

std::optional<int> plausibleSas4ClockOffset(const QDateTime& local, const QDateTime& panelWallTime)
{
    // Positive when the local clock is ahead. secsTo compares instants, so both times need the
    // same time spec for this to be a difference of wall clocks. The division cuts towards zero:
    // local 12:00:40 against panel 15:02:10 is -10890 seconds, so -181 minutes.
    const qint64 minutes = panelWallTime.secsTo(local) / 60;
    // Tested before rounding: 842 minutes is refused although 840 is within 3 of it.
    if (std::abs(minutes) > 840)
        return std::nullopt;
    // Offsets between time zones fall on quarter hours; the rest is delay or clock drift. -181
    // rounds to -180 and is accepted, being 1 away; 187 also rounds to 180 but is 7 away and gives
    // none.
    const qint64 nearest = qint64(std::lround(double(minutes) / 15.0)) * 15;
    if (std::abs(minutes - nearest) > 3)
        return std::nullopt;
    return int(nearest);
}

// Compares `localBefore` with the time the panel recorded for the activation. Time spent between
// the two enters the difference, and the 3 minutes of tolerance absorb it. An id of 0, as
// newSas4UserId gives when it finds none, ends at once.
QCoro::Task<bool> measureClockOffset(Sas4Session& session, qint64 userId, QDateTime localBefore)
{
    if (!session.state().signedIn() || userId <= 0)
        co_return false;
    // The session may be destroyed or change its generation while the read is waiting. After the
    // co_await, use `guard` and not `session`, and go on only if the generation is still the same,
    // or the offset could land in the wrong sign-in.
    QPointer<Sas4Session> guard(&session);
    const quint64 generation = session.generation();
    std::optional<JsonObject> answer;
    try {
        auto listing = session.client()->listQuery(u"index/activations"_s,
            {u"id"_s, u"user_id"_s, u"username"_s, u"created_at"_s, u"new_expiration"_s, u"user_price"_s}, 10,
            u"desc"_s, u"id"_s, 1);
        answer = co_await listing;
    } catch (const Sas4Error&) {
        co_return false;
    }
    if (!guard || guard->generation() != generation)
        co_return false;
    const JsonValue* data = answer->if_contains("data");
    if (!data || !data->is_array())
        co_return false;
    for (const JsonValue& row : data->get_array()) {
        if (!row.is_object())
            continue;
        const JsonObject& o = row.get_object();
        qint64 rowUser = intFromNumberOrText(o.if_contains("user_id"));
        // Some rows may name the subscriber only inside "user_details".
        if (rowUser <= 0)
            rowUser = intFromNumberOrText(s4ObjectMember(o, "user_details").if_contains("id"));
        if (rowUser != userId)
            continue;
        // The first row of this subscriber decides. If its time is unreadable or implausible the
        // measurement ends, and no further row is tried.
        const std::optional<QDateTime> recorded = parsePanelDateTime(textOf(o.if_contains("created_at")));
        if (!recorded)
            co_return false;
        const std::optional<int> offset = plausibleSas4ClockOffset(localBefore, *recorded);
        if (!offset)
            co_return false;
        // An unchanged offset is not set again, yet the result is still true, because the
        // measurement succeeded.
        if (*offset != guard->clockOffsetMinutes())
            guard->setClockOffset(*offset);
        co_return true;
    }
    co_return false;
}

} // namespace orvex
