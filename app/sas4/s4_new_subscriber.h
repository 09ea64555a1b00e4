#pragma once

// The SAS4 new-subscriber form as the reseller's panel describes it: its fields (or the built-in
// nineteen when the panel sends no usable form), the choices they need (words, plans, managers,
// groups, sites; each read with its own fallback), which fields this account sees and their first
// values, the checks before sending, the request, and the panel clock's offset measured from the
// activation the panel recorded for the new subscriber.

#include "app/base/json.h"
#include "app/sas4/s4_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class Sas4Client;
class Sas4Session;

struct Sas4Choice
{
    qint64 id = 0;
    QString name;
    bool operator==(const Sas4Choice&) const = default;
};

// The built-in form, in its order.
QList<JsonObject> defaultSas4UserForm();
// "text", "password", "textarea", "number", "email".
bool isTextFieldType(const QString& type);
// Trimmed text of a field's member (a number as its digits), "" when absent.
QString sas4FieldText(const JsonObject& field, std::string_view key);
bool keepSas4FormField(const std::optional<Sas4Account>& account, const JsonObject& field);
// "parent_id": the account's id; "profile_id", "site_id", "group_id": none (the user picks); any
// other key: the field's "value" as it stands.
std::optional<JsonValue> initialSelectValue(const std::optional<Sas4Account>& account, const JsonObject& field);
// The first "user_form" of the panel's forms, when its fields hold a username; else the built-in.
QList<JsonObject> chooseSas4UserForm(const std::optional<QList<JsonObject>>& forms, bool* fromPanel = nullptr);

struct Sas4FormState
{
    QHash<QString, QString> words;
    QList<Sas4Plan> plans;
    QList<Sas4Choice> managers;
    QList<Sas4Choice> groups;
    QList<Sas4Choice> sites;
    QList<JsonObject> fields;
    // Switches and choices by key.
    QHash<QString, JsonValue> values;
    // Text fields by key.
    QHash<QString, QString> texts;
    bool fromPanel = false;
    bool loading = true;
};
// Steps after the reads: the form, the shown fields and their first values.
Sas4FormState buildSas4FormState(const std::optional<Sas4Account>& account,
    const std::optional<QList<JsonObject>>& forms, QHash<QString, QString> words, QList<Sas4Plan> plans,
    std::optional<QList<Sas4Choice>> managers, std::optional<QList<Sas4Choice>> groups,
    std::optional<QList<Sas4Choice>> sites);

QCoro::Task<QList<JsonObject>> fetchSas4Forms(std::shared_ptr<Sas4Client> client);
// "list/profile/5"; empty or refused: the full plan list.
QCoro::Task<QList<Sas4Plan>> fetchSas4FormPlans(std::shared_ptr<Sas4Client> client);
QCoro::Task<QList<Sas4Choice>> fetchSas4IdNames(
    std::shared_ptr<Sas4Client> client, QString path, QList<std::string> nameKeys);
// The six reads at once, each falling back on any failure (plans: `sessionPlans`).
QCoro::Task<Sas4FormState> loadSas4UserForm(
    std::shared_ptr<Sas4Client> client, std::optional<Sas4Account> account, QList<Sas4Plan> sessionPlans);

// The label of a field: the panel's word for its label key, else a readable form of the key.
QString sas4FieldLabel(const Sas4FormState& state, const JsonObject& field, const QString& language);

// The first problem of the shown values in form order, or none: a required field left empty, a
// text that does not match its pattern as a whole, no plan. Texts in `language`.
std::optional<QString> checkSas4Form(const Sas4FormState& state, const QString& language);
// The body sent to "user": every shown field's value (texts as typed, switches as 1 or 0, choices
// as their ids), the confirmation of the password beside it.
JsonObject sas4UserBody(const Sas4FormState& state);
// The new subscriber's id in the panel's answer, 0 when it names none.
qint64 newSas4UserId(const JsonObject& answer);

// Whole minutes of (local - panel) when within 840 either way and within 3 of a multiple of 15,
// rounded to that multiple; else none.
std::optional<int> plausibleSas4ClockOffset(const QDateTime& local, const QDateTime& panelWallTime);
// Reads the panel's last activations, finds the new subscriber's and keeps the offset it shows
// when it changed; false on every other path (a panel failure included).
QCoro::Task<bool> measureClockOffset(Sas4Session& session, qint64 userId, QDateTime localBefore);

} // namespace orvex
