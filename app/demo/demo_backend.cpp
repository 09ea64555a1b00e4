/*
 * Answers the app's backend requests from an in-memory sample world. answerDemoBackend cuts the
 * request path down to its route, compares it with one chain of known paths and returns from the
 * branch that matches, with the data wrapped by demoEnvelope. Debt writes, plan price saves and
 * the linked account change the DemoEarthlinkState passed by reference, so later reads of the same
 * world see them. The chosen theme lives apart, in a process-wide string that the user record
 * reads back. Some other writes, such as a location save, only echo or acknowledge what was sent.
 * A path that no branch knows is logged and gets empty data.
 */
#include "app/demo/demo_backend.h"

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/demo/demo_devices.h"
#include "app/demo/demo_records.h"
#include "app/demo/demo_switch.h"
#include "app/demo/demo_world.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The one place the accepted theme is kept: the profile route writes through this reference and
// demoTheme copies from it. It belongs to the process and not to a world, so a fresh
// DemoEarthlinkState does not reset it.
QString& themeHolder()
{
    static QString theme;
    return theme;
}

// Built anew on each call because theme_mode is read from the stored theme at that moment; a
// cached record would go on showing the old theme after a profile change.
JsonObject userRecord()
{
    return JsonObject{{"id", "oaav_zenyk1g6p79"}, {"username", "zoveviz"}, {"display_name", "شبكة التامق"},
        {"role", "admin"}, {"status", "active"}, {"lang", "ar"}, {"theme_mode", jsonString(demoTheme())}, {"email", ""},
        {"collectors_enabled", false}, {"collectors_limit", 0}};
}

// Reads a field as a finite number, ignoring spaces around it. A missing field, text that is not a
// number and a value that is not finite all give the fallback, so " 32.5 " reads as 32.5 and "abc"
// as the fallback.
double realField(const DemoFields& fields, const QString& name, double fallback)
{
    const std::optional<QString> v = fields.value(name);
    if (!v)
        return fallback;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

const DemoDevice* chosenDevice(const DemoEarthlinkState& world, const DemoFields& fields)
{
    if (const DemoDevice* d = world.deviceById(fields.text(u"id"_s)))
        return d;
    return world.devices.isEmpty() ? nullptr : &world.devices.first();
}

JsonObject statusesOf(const DemoEarthlinkState& world, const QDateTime& now)
{
    JsonObject statuses;
    for (const DemoDevice& d : world.devices) {
        QByteArray holder;
        statuses[jsonKey(d.id, holder)] = demoDeviceStatus(world, d, now);
    }
    return statuses;
}

// The message templates go out with their {placeholders} unfilled. They are null-terminated
// UTF-16, which lets QString::fromUtf16 find their length by itself.
const char16_t* const kClearTemplate
    = u"مرحباً {name} ✅\nتم استلام مبلغ {total} دينار، شكراً لك.\n{details}\nشبكة التامق";
const char16_t* const kReminderTemplate
    = u"تذكير ودّي 🔔\nعزيزي {name}، المبلغ المتبقي {total} دينار.\n{details}\nشبكة التامق";
const char16_t* const kActivationTemplate
    = u"أهلاً {name} 🌐\nتم تفعيل اشتراكك ({profile}) وينتهي في {expiration_date}.\n"
      u"السعر {price} دينار. شكراً لاختيارك شبكتنا.\nشبكة التامق";
const char16_t* const kExpiryTemplate
    = u"عزيزي {name}\nينتهي اشتراكك ({profile}) في {expiration_date} الساعة {expiration_time}.\n"
      u"نرجو التجديد لتبقى متصلاً.\nشبكة التامق";

} // namespace

QString demoTheme()
{
    return themeHolder();
}

// The token sits in a static because callers get a reference, which therefore stays valid after
// the call.
const QString& demoSessionToken()
{
    static const QString token = u"kiosk-visitors-chip"_s;
    return token;
}

// Binds the process's world and the app clock; the other overload takes both as arguments, so its
// result can be had for a chosen world and moment.
JsonObject answerDemoBackend(const DemoRequest& request)
{
    return answerDemoBackend(request, DemoEarthlinkState::instance(), appClock().now());
}

JsonObject answerDemoBackend(const DemoRequest& request, DemoEarthlinkState& world, const QDateTime& now)
{
    QString path = request.path;
    // Keeps what follows the last "orvex-api/", whose length is the 10 added here: a path ending
    // in "orvex-api/auth/me.php" becomes "auth/me.php". A path without that part is compared as it
    // came, so the number must change together with the text.
    if (const qsizetype at = path.lastIndexOf(u"orvex-api/"_s); at >= 0)
        path = path.mid(at + 10);
    const DemoFields fields = requestFields(request);
    const qint64 nowSeconds = epochSeconds(now);
    const auto ok = [](JsonValue data) { return demoEnvelope(std::move(data)); };
    // Read once for the debt and location routes. Depending on the route it holds a subscriber's
    // id or the key of a refill.
    const QString user = fields.text(u"username"_s);

    // Both sign-in routes give the same answer whatever fields were sent. The expiry is 2592000
    // seconds, or 30 days, after the passed time.
    if (path == u"auth/login.php" || path == u"auth/google.php")
        return ok(JsonObject{{"token", jsonString(demoSessionToken())}, {"expires_at", nowSeconds + 2592000},
            {"token_mode", "long"}, {"user", userRecord()}, {"routers", JsonArray()}});
    if (path == u"auth/me.php")
        return ok(JsonObject{{"user", userRecord()}, {"routers", JsonArray()}});
    if (path == u"auth/profile.php") {
        const QString theme = fields.text(u"theme_mode"_s);
        // Other values, an empty one included, leave the stored theme alone. The store has to come
        // before userRecord() below, which reads the theme back into the answer.
        if (theme == u"dark" || theme == u"light")
            themeHolder() = theme;
        return ok(JsonObject{{"user", userRecord()}});
    }
    if (path == u"auth/ui_prefs.php")
        return ok(JsonObject{{"prefs", JsonObject()}, {"updated_at", ""}});
    if (path == u"auth/logout.php" || path == u"devices/register_fcm.php" || path == u"devices/set_alert_monitored.php"
        || path == u"debts/mark_special_paid.php" || path == u"debts/toggle_user.php"
        || path == u"debts/set_discount.php") {
        // Of the paths grouped here only this one changes the world; the rest are just
        // acknowledged.
        if (path == u"debts/mark_special_paid.php") {
            const QString id = fields.text(u"debt_id"_s);
            // The request names a debt and no owner, so the lists of all owners are searched.
            // Binding by reference makes the change land in the world and not in a copy.
            for (auto& [owner, debts] : world.specialDebts.entries())
                for (DemoSpecialDebt& d : debts)
                    if (d.id == id)
                        d.paid = true;
        }
        return ok(JsonObject());
    }
    if (path == u"router/list.php")
        return ok(JsonObject{{"routers", JsonArray()}, {"router_count", 0}});
    if (path == u"systems/link.php") {
        // The account is stored as well as echoed, with the deployment's setting as the default
        // when the request gives none.
        world.linkedAccount = fields.text(u"account"_s, deploymentSettings().reviewEarthlinkUser);
        return ok(JsonObject{{"account", jsonString(world.linkedAccount)}});
    }
    if (path == u"system/app_version.php")
        return ok(JsonObject{{"version_code", 120}, {"version_name", "1.9.0"}, {"url", ""}});
    if (path == u"admin/announcement.php")
        return ok(JsonObject{{"message", ""}, {"type", "info"}});
    if (path == u"backup_email/status.php")
        return ok(JsonObject{{"needs_prompt", false}, {"email", "backup@tamiq.example"}, {"enabled", true}});
    if (path == u"support/list.php")
        return ok(JsonObject{{"tickets", JsonArray()}, {"unread", 0}});
    if (path == u"devices/alert_settings.php")
        return ok(JsonObject{{"enabled", true}, {"offline_threshold_sec", 180}, {"notify_via_whatsapp", true},
            {"notify_via_app", true}, {"notify_on_recovery", true}, {"whatsapp_phone", ""},
            {"updated_at", nowSeconds}});
    if (path == u"devices/list.php")
        return ok(demoDevices(world, now));
    // The full set of statuses goes out each time, marked as full, and next_since lies 3 seconds
    // before now.
    if (path == u"devices/cached_statuses.php")
        return ok(JsonObject{{"statuses", statusesOf(world, now)}, {"next_since", nowSeconds - 3}, {"full", true}});
    if (path == u"devices/statuses.php")
        return ok(JsonObject{{"statuses", statusesOf(world, now)}});
    if (path == u"devices/status.php" || path == u"devices/history.php") {
        // Status and history share the device lookup and its fallback to the first device. Only a
        // status asked for with mode "details" can carry the list of clients.
        const DemoDevice* d = chosenDevice(world, fields);
        if (!d)
            return ok(JsonObject());
        if (path == u"devices/history.php")
            return ok(demoDeviceHistory(*d, now));
        return ok(demoDeviceStatus(world, *d, now, fields.text(u"mode"_s) == u"details"));
    }
    if (path == u"devices/sector_fix.php")
        return ok(demoSectorFix(fields, now));
    if (path == u"devices/health.php")
        return ok(demoNetworkHealth(world, now));
    if (path == u"devices/mute.php")
        return ok(JsonObject{{"muted_until", 0}});
    if (path == u"devices/interfaces.php") {
        JsonArray interfaces;
        for (const char* name : {"ether1", "wlan1", "bridge1"}) {
            QString type = QString::fromLatin1(name);
            // The type is the name without its digits, so "ether1" gives "ether" and "wlan1" gives
            // "wlan".
            type.remove(QRegularExpression(u"\\d"_s));
            interfaces.push_back(JsonObject{
                {"name", name}, {"type", jsonString(type)}, {"running", true}, {"disabled", false}, {"comment", ""}});
        }
        return ok(
            JsonObject{{"ok", true}, {"error", ""}, {"default", "ether1"}, {"interfaces", std::move(interfaces)}});
    }
    // The start times are counted back from now, so the connection looks 259200 seconds, or 3
    // days, old at any moment.
    if (path == u"earthlink/vpn.php")
        return ok(JsonObject{{"linked", true}, {"state", "connected"}, {"error", ""}, {"vpn_user", "tamiq-vpn-01"},
            {"tunnel_ip", "10.192.14.6"}, {"server_time", nowSeconds}, {"since", nowSeconds - 259200},
            {"connected_at", nowSeconds - 259200}});
    if (path == u"earthlink/debts_sync.php")
        return ok(JsonObject{{"refills_received", qint64(world.refills.size())}, {"renamed", 0},
            {"months", JsonObject()}, {"messages_queued", 0}, {"unpriced_plans", JsonArray()}});
    if (path == u"earthlink/plan_prices.php") {
        // A save keeps the reviewer's price for the rest of the run, so the list and the debts show it.
        const QString plan = fields.text(u"plan"_s);
        // Only names found in demoPlans() may change a price. With an unknown or missing plan the
        // request merely reads the list.
        const bool known = std::any_of(
            demoPlans().cbegin(), demoPlans().cend(), [&plan](const DemoPlan& p) { return p.name == plan; });
        // A reset counts by the presence of its field, whatever the value, and wins over a price
        // sent with it. The default of -1 marks a missing price, so a plain list request stores
        // nothing, while a price of 0 is a valid save.
        if (known && fields.value(u"reset"_s))
            world.debtPrices.remove(plan);
        else if (const qint64 price = fields.number(u"price_iqd"_s, -1); known && price >= 0)
            world.debtPrices.insert(plan, price);
        // Built after the change, so the answer already shows it. "edited" means that a saved
        // price exists, even one equal to the plan's own.
        JsonArray plans;
        for (const DemoPlan& p : demoPlans())
            plans.push_back(JsonObject{{"plan", jsonString(p.name)}, {"price_iqd", world.debtPriceOf(p.name)},
                {"earthlink_price", p.price}, {"edited", world.debtPrices.contains(p.name)}});
        return ok(JsonObject{{"plans", std::move(plans)}});
    }
    if (path == u"earthlink/collector_access.php")
        return ok(JsonObject{{"enabled", false}});
    if (path == u"debts/list.php")
        return ok(demoDebts(world, fields.text(u"router_id"_s)));
    if (path == u"debts/subscribers.php") {
        const QString q = fields.text(u"q"_s).toLower();
        JsonArray out;
        for (const auto& s : world.subscribers) {
            // The cap counts subscribers already accepted, not those looked at, so up to 80
            // matches come back however late they stand in the list.
            if (out.size() >= 80)
                break;
            if (!q.isEmpty() && !s->displayName.contains(q) && !s->userId.contains(q))
                continue;
            out.push_back(JsonObject{{"username", jsonString(s->userId)}, {"display_name", jsonString(s->displayName)},
                {"phone_number", jsonString(s->phone)}, {"profile_name", jsonString(s->plan)}});
        }
        return ok(JsonObject{{"subscribers", std::move(out)}});
    }
    // The writes of the debt cards beyond the table's: each changes the world as the backend
    // would, so a change reported as done shows in the next list.
    if (path == u"debts/delete_special.php" || path == u"debts/edit_special.php"
        || path == u"debts/undo_special_paid.php") {
        // One id search serves all three routes. An id that matches nothing leaves the world as it
        // was and gets the same empty answer.
        const QString id = fields.text(u"debt_id"_s);
        for (auto& [owner, debts] : world.specialDebts.entries()) {
            if (path == u"debts/delete_special.php") {
                // Removal works on the whole list at once, and the continue keeps the field edits
                // below from running for this route.
                debts.removeIf([&id](const DemoSpecialDebt& d) { return d.id == id; });
                continue;
            }
            for (DemoSpecialDebt& d : debts) {
                if (d.id != id)
                    continue;
                if (path == u"debts/undo_special_paid.php") {
                    d.paid = false;
                } else {
                    // The current values serve as defaults, so an edit that sends only the note
                    // keeps the amount.
                    d.amount = fields.number(u"amount_full"_s, d.amount);
                    d.note = fields.text(u"note"_s, d.note);
                }
            }
        }
        return ok(JsonObject());
    }
    if (path == u"debts/cancel_partial.php") {
        world.partialPayments.remove(user);
        return ok(JsonObject());
    }
    if (path == u"debts/cancel_single_partial.php") {
        const QString id = fields.text(u"log_id"_s);
        // Looks only in this user's payments, so both the username and the log id must fit for a
        // payment to go.
        world.partialPayments.of(user).removeIf([&id](const DemoPartialPayment& p) { return p.id == id; });
        return ok(JsonObject());
    }
    if (path == u"reseller/mark_payment.php") {
        // Only the exact text "true" marks the refill as paid; any other value, an empty one
        // included, takes the mark away. The username field is used as the refill key here.
        if (fields.text(u"is_paid"_s) == u"true")
            world.paidRefillKeys.insert(user);
        else
            world.paidRefillKeys.remove(user);
        return ok(JsonObject());
    }
    if (path == u"debts/mark_month_paid.php") {
        world.paidRefillKeys.insert(user);
        return ok(JsonObject());
    }
    if (path == u"debts/undo_mark_paid.php") {
        world.paidRefillKeys.remove(user);
        return ok(JsonObject());
    }
    if (path == u"debts/pay_remaining.php") {
        // The username may be a subscriber's id, which settles all of that subscriber's refills,
        // or a refill key, which settles the refills with that key. Special debts and partial
        // payments are then looked up under the same text.
        for (const DemoRefill& r : world.refills)
            if (r.userId == user || r.key == user)
                world.paidRefillKeys.insert(r.key);
        for (DemoSpecialDebt& d : world.specialDebts.of(user))
            d.paid = true;
        world.partialPayments.remove(user);
        return ok(JsonObject());
    }
    if (path == u"debts/add_special.php") {
        // The initializer is positional: id, note, amount, time and the paid flag, which starts as
        // false. Reordering the struct's fields would break it.
        world.specialDebts.of(user).append(
            {world.newRecordId(u"sp_"), fields.text(u"note"_s), fields.number(u"amount_full"_s, 0), now, false});
        return ok(JsonObject());
    }
    if (path == u"debts/apply_partial_payment.php") {
        world.partialPayments.of(user).append({fields.number(u"amount_full"_s, 0), now, world.newRecordId(u"pp_")});
        QString message = fields.text(u"wa_message"_s);
        if (!message.isEmpty()) {
            // The message is only logged, on one line. CRLF must be replaced first: "a\r\nb" gives
            // "a | b", while replacing the two characters one by one would give "a |  | b".
            message.replace(u"\r\n"_s, u" | "_s).replace(u'\n', u" | "_s).replace(u'\r', u" | "_s);
            qDebug().noquote() << u"[PROMO-WA] to "_s + fields.text(u"wa_phone"_s) + u": "_s + message;
        }
        return ok(JsonObject{{"wa", message.isEmpty() ? "" : "queued"}});
    }
    if (path == u"debts/partial_log.php") {
        // Starts from the user's debt and takes off each payment in stored order. With a start of
        // 35000 and payments of 10000 and 5000, remaining_k reads 25.0 and then 20.0. Only the
        // reported value is held at 0; the running one may go below.
        qint64 remaining = remainingDebtOf(world, user);
        JsonArray entries;
        if (const QList<DemoPartialPayment>* payments = world.partialPayments.find(user))
            for (const DemoPartialPayment& p : *payments) {
                remaining -= p.amount;
                entries.push_back(JsonObject{{"id", jsonString(p.id)}, {"amount_k", double(p.amount) / 1000.0},
                    {"amount_full", p.amount}, {"remaining_k", double(std::max<qint64>(remaining, 0)) / 1000.0},
                    {"date", jsonString(demoDateTime(p.date))}});
            }
        // Taken before entries is moved into the answer, so the count never depends on a
        // moved-from array.
        const qint64 count = qint64(entries.size());
        return ok(JsonObject{{"username", jsonString(user)}, {"entries", std::move(entries)}, {"count", count},
            {"total_k", double(partialPaidTotal(world, user)) / 1000.0}});
    }
    if (path == u"debts/log.php" || path == u"debts/payment_log.php")
        return ok(JsonObject{{"items", JsonArray()}, {"total", 0}, {"has_more", false}});
    if (path == u"locations/list.php") {
        JsonObject locations;
        // Subscribers without a sample location are left out of the map instead of being listed
        // with a null.
        for (const auto& s : world.subscribers)
            if (hasDemoLocation(world, *s)) {
                QByteArray holder;
                locations[jsonKey(s->userId, holder)] = demoLocationRecord(*s);
            }
        return ok(JsonObject{{"locations", std::move(locations)}});
    }
    if (path == u"locations/get.php") {
        // An unknown user and a user without a location both get a null location; the pointer is
        // tested before it is dereferenced.
        const DemoSubscriber* s = world.subscriberByUserId(user);
        return ok(JsonObject{
            {"location", s && hasDemoLocation(world, *s) ? JsonValue(demoLocationRecord(*s)) : JsonValue(nullptr)}});
    }
    // Echoes the sent point without storing it, so the location list stays the same afterwards. A
    // coordinate that is missing or unreadable takes the default given here.
    if (path == u"locations/save.php")
        return ok(JsonObject{{"location",
            JsonObject{{"username", jsonString(user)}, {"latitude", realField(fields, u"latitude"_s, 32.6149)},
                {"longitude", realField(fields, u"longitude"_s, 44.0245)},
                {"landmark", jsonString(fields.text(u"landmark"_s))},
                {"source", jsonString(fields.text(u"source"_s, u"map"_s))},
                {"updated_at", jsonString(demoDateTime(now))}}}});
    // Nothing is stored and nothing is run: the sample points and devices stay as they are.
    if (path == u"locations/delete.php" || path == u"devices/action.php")
        return ok(JsonObject());
    // The sample session is linked already; a new link finds it so.
    if (path == u"whatsapp/start_qr.php" || path == u"whatsapp/pair.php")
        return ok(JsonObject{{"status", "connected"}, {"phone", "9647801234567"}, {"saved_phone", "07801234567"},
            {"link_lost", ""}, {"code", ""}});
    if (path == u"whatsapp/session.php")
        return ok(JsonObject{
            {"status", "connected"}, {"phone", "9647801234567"}, {"saved_phone", "07801234567"}, {"link_lost", ""}});
    // Reading and saving share one fixed answer, so submitted settings are not kept; the settings
    // routes below work the same way.
    if (path == u"whatsapp/setup_get.php" || path == u"whatsapp/setup_save.php")
        return ok(JsonObject{{"enable_activation_alert", true},
            {"activation_template", jsonString(QString::fromUtf16(kActivationTemplate))}, {"enable_expiry_alert", true},
            {"expiry_template", jsonString(QString::fromUtf16(kExpiryTemplate))}});
    if (path == u"whatsapp/get_settings.php" || path == u"whatsapp/save_settings.php")
        return ok(JsonObject{{"send_on_clear", true}, {"send_on_partial", true}, {"partial_template", ""},
            {"clear_template", jsonString(QString::fromUtf16(kClearTemplate))},
            {"reminder_template", jsonString(QString::fromUtf16(kReminderTemplate))}});
    if (path == u"whatsapp/campaign.php")
        return ok(JsonObject{{"campaign", nullptr}});
    if (path == u"whatsapp/send_message.php")
        return ok(JsonObject{{"sent", true}});
    if (path == u"reseller/nano.php")
        return ok(demoNanoReadings(world, fields));
    // An unknown path leaves a trace in the log, while the caller still gets an envelope, with an
    // empty object as its data.
    logDemoMiss(request);
    return ok(JsonObject());
}

} // namespace orvex
