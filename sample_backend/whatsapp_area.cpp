// WhatsApp: a router's debt-message settings, each manager's link (a session that walks its states
// as the program calls: QR or pairing code, then linked) and the alerts of each management system.
// Messages are accepted while the link is connected; the sample world delivers none. A debt-reminder
// campaign walks its recipients by the backend's clock, one every 2 s: waiting, queued, then sent,
// or skipped ("invalid_phone") for a phone of fewer than eight digits.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

// Returns the stored setup itself, so whatsappSetupSave changes it in place. The first access for
// a manager and system creates it from the seeds below, which means a plain read also stores an
// entry.
WhatsAppAlertSetup& World::whatsappAlerts(qint64 ownerId, const QString& system)
{
    const std::pair<qint64, QString> key{ownerId, system};
    auto it = m_whatsappAlerts.find(key);
    if (it == m_whatsappAlerts.end()) {
        WhatsAppAlertSetup seeded;
        // Expiry alerts start switched on for "orvex" alone; the activation flag keeps the default
        // of its type.
        seeded.enableExpiryAlert = system == u"orvex";
        // The names in braces are kept as they stand: the templates are stored and returned here,
        // not filled in.
        seeded.expiryTemplate = u"مرحباً {name}، ينتهي اشتراكك ({profile}) بتاريخ {expiration_date} الساعة "
                                u"{expiration_time}. سعر التجديد {price}."_s;
        seeded.activationTemplate = u"أهلاً {name}، تم تفعيل اشتراكك {profile} حتى {expiration_date}. "
                                    u"اسم المستخدم: {username}"_s;
        it = m_whatsappAlerts.insert(key, seeded);
    }
    return *it;
}

namespace {

// A QR code to scan (it links nothing: the sample link connects after a few reads).
const QString kSampleQrPng
    = u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAHQAAAB0AQAAAAB84SuKAAAAwklEQVR42sWV0Q3EMAhDvYH335INKIZUd/3Ele6iCPH6gcAQinwe/JwBULcdg5lJIeU4jPIicxyPA8E3XKmEzcqkxHjUt+CWMSXlR98N96E+fPV3wUqDUZKUR4ND3QBKUnVlzxmSQu04+S2Zd0GAx6FRVD5VksFVRkEXZrHUVLiSJGgwOqHouA5TVoaY+pbcXdCDUFCDZ55zrME8m+A8ij2j1Yh5Ex5rojXT6bLWgXaSwxrmElMblQbPPkfPo8P//X9d1szvhkrsEZEAAAAASUVORK5CYII="_s;
// Pairing codes ask this long before the manager has typed them into WhatsApp.
constexpr qint64 kPairingTypedAfterSec = 10;
// Session reads after start_qr before the code counts as scanned.
constexpr int kReadsUntilScanned = 2;

// Reduces a typed number to its digits: "+964 770-123" becomes "964770123".
QString waDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // isDigit also accepts the digits of other scripts, so the second test keeps just 0 to 9.
        // Arabic-Indic digits are dropped, not converted.
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    }
    return digits;
}

// The link as it stands now: a scanned QR code or a typed pairing code links.
void advanceLink(WhatsAppLink& link, const QDateTime& now, const QString& managerPhone)
{
    // The counter goes down only while a scan is awaited, because the status is tested first.
    // Starting from 2, the first session read leaves 1 and the second links.
    if (link.status == u"scan_needed" && --link.readsUntilScanned <= 0) {
        link.status = u"connected"_s;
        // A local number gets the country code in place of its leading zero: "0770 123 4567"
        // becomes "9647701234567". A manager without a stored phone links with an empty number.
        link.phone = waDigits(managerPhone);
        if (link.phone.startsWith(u'0'))
            link.phone = u"964"_s + link.phone.mid(1);
        // Kept apart from phone because a logout clears phone but leaves this one.
        link.savedPhone = link.phone;
    } else if (link.status == u"pairing" && link.pairingIssuedAt.secsTo(now) >= kPairingTypedAfterSec) {
        // A number ending in 0000 never types its code: the code expires.
        if (link.pairingPhone.endsWith(u"0000")) {
            // The link falls back to idle and a new code has to be requested; savedPhone still
            // holds the number that was tried.
            link.status = u"idle"_s;
        } else {
            link.status = u"connected"_s;
            // savedPhone needs no update here, since whatsappPair stored the same number when it
            // issued the code.
            link.phone = link.pairingPhone;
        }
    }
}

// The fields depend on the state: the QR image is sent while a scan is awaited and the phone while
// connected, otherwise null. saved_phone is sent in any state, also after a logout.
json::object linkJson(const WhatsAppLink& link)
{
    json::object o;
    o["status"] = text(link.status);
    o["qr"] = link.status == u"scan_needed" ? text(kSampleQrPng) : json::value(nullptr);
    o["phone"] = link.status == u"connected" ? text(link.phone) : json::value(nullptr);
    o["saved_phone"] = link.savedPhone.isEmpty() ? json::value(nullptr) : text(link.savedPhone);
    o["link_lost"] = link.linkLost.isEmpty() ? json::value(nullptr) : text(link.linkLost);
    return o;
}

// The number a QR link connects with. It belongs to the owner of the call and is empty if that
// user is not found.
QString managerPhoneOf(const Call& call)
{
    const User* manager = call.world.userById(call.ownerId);
    return manager ? manager->phone : QString();
}

Reply whatsappSession(const Call& call)
{
    WhatsAppLink& link = call.world.whatsappLink(call.ownerId);
    // POST accepts a logout and nothing else; any other allowed method reads the session.
    if (call.request.method() == "POST") {
        if (call.text(u"op") != u"logout")
            return Reply::badRequest(u"Unknown operation."_s);
        // Logging out works from any state. The pairing fields may keep old values, as they are
        // looked at only in the "pairing" state.
        link.status = u"idle"_s;
        link.phone.clear();
        link.linkLost.clear();
        link.readsUntilScanned = 0;
        json::object o;
        o["status"] = "idle";
        return Reply::success(o, u"Unlinked."_s);
    }
    // Reading is what moves the link. No timer runs: a pairing older than 10 s still counts as
    // unlinked for sendMessage and campaigns until the session is read once.
    advanceLink(link, call.world.now(), managerPhoneOf(call));
    return Reply::success(linkJson(link));
}

// Shared by both ways of linking, so the program can recognise the case by "blocked" without
// reading the message.
Reply alreadyLinked()
{
    json::object data;
    data["blocked"] = "already_linked";
    return Reply::failure(409, u"This account is already linked to WhatsApp."_s, data);
}

Reply whatsappStartQr(const Call& call)
{
    WhatsAppLink& link = call.world.whatsappLink(call.ownerId);
    // Only a finished link blocks a new start. A pending pairing is simply replaced by the QR
    // code, and the other way round in whatsappPair.
    if (link.status == u"connected")
        return alreadyLinked();
    link.status = u"scan_needed"_s;
    link.linkLost.clear();
    // Asking for a new code starts the count again. The reply below does not go through
    // advanceLink, so it does not use up a read.
    link.readsUntilScanned = kReadsUntilScanned;
    return Reply::success(linkJson(link));
}

Reply whatsappPair(const Call& call)
{
    WhatsAppLink& link = call.world.whatsappLink(call.ownerId);
    if (link.status == u"connected")
        return alreadyLinked();
    const QString phone = waDigits(call.text(u"phone_number"));
    // The minimum is also needed by the loop below, which reads the last eight digits without a
    // check of its own.
    if (phone.size() < 10)
        return Reply::unprocessable(u"Enter the full number with the country code."_s);
    link.status = u"pairing"_s;
    link.linkLost.clear();
    link.pairingPhone = phone;
    link.savedPhone = phone;
    // The 10 s wait in advanceLink runs from here, so requesting another code restarts it.
    link.pairingIssuedAt = call.world.now();
    // Eight letters and digits, drawn from the number so that a test knows them.
    const QString letters = u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s;
    QString code;
    for (int i = 0; i < 8; ++i) {
        const int d = phone.at(phone.size() - 1 - i).digitValue();
        code.append(i % 2 == 0 ? letters.at((d * 7 + i) % letters.size()) : QChar(u'0' + (d + i) % 10));
    }
    json::object o;
    o["code"] = text(code);
    o["phone"] = text(phone);
    return Reply::success(o);
}

// A request that names no system means "orvex". An unknown name gives no value and the callers
// refuse it, which keeps whatsappAlerts from seeding setups for made-up systems.
std::optional<QString> alertSystemOf(const Call& call)
{
    const QString system = call.request.field(u"system").value_or(u"orvex"_s);
    if (system == u"orvex" || system == u"earthlink" || system == u"sas4")
        return system;
    return std::nullopt;
}

json::object alertSetupJson(const WhatsAppAlertSetup& s)
{
    // Flags as the texts "1" and "0", as the backend writes them here.
    json::object o;
    // whatsappSettingsJson writes its flags as numbers while these are texts; the two forms must
    // not be mixed up when code is shared.
    o["enable_expiry_alert"] = s.enableExpiryAlert ? "1" : "0";
    o["expiry_template"] = text(s.expiryTemplate);
    o["enable_activation_alert"] = s.enableActivationAlert ? "1" : "0";
    o["activation_template"] = text(s.activationTemplate);
    return o;
}

Reply whatsappSetupGet(const Call& call)
{
    const std::optional<QString> system = alertSystemOf(call);
    if (!system)
        return Reply::badRequest(u"Unknown system."_s);
    // These setups belong to the owner and a system, unlike the debt-message settings, which
    // belong to a router.
    return Reply::success(alertSetupJson(call.world.whatsappAlerts(call.ownerId, *system)));
}

Reply whatsappSetupSave(const Call& call)
{
    const std::optional<QString> system = alertSystemOf(call);
    if (!system)
        return Reply::badRequest(u"Unknown system."_s);
    WhatsAppAlertSetup& s = call.world.whatsappAlerts(call.ownerId, *system);
    // A save replaces both flags and both templates, so the program has to send the complete
    // setup. A flag is on for the exact text "1" and off for anything else.
    s.enableExpiryAlert = call.text(u"enable_expiry_alert") == u"1";
    s.expiryTemplate = call.text(u"expiry_template");
    s.enableActivationAlert = call.text(u"enable_activation_alert") == u"1";
    s.activationTemplate = call.text(u"activation_template");
    return Reply::success(alertSetupJson(s), u"Saved."_s);
}

json::object whatsappSettingsJson(const WhatsAppSettings& s)
{
    // The backend writes these flags as 1 and 0.
    json::object o;
    o["send_on_clear"] = s.sendOnClear ? 1 : 0;
    o["clear_template"] = text(s.clearTemplate);
    o["reminder_template"] = text(s.reminderTemplate);
    o["send_on_partial"] = s.sendOnPartial ? 1 : 0;
    o["partial_template"] = text(s.partialTemplate);
    return o;
}

Reply whatsappSettings(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    // The router is checked before the permission, so a caller who fails both gets the router's
    // refusal.
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    return Reply::success(whatsappSettingsJson(call.world.whatsappSettings(call.router()->id)));
}

Reply whatsappSaveSettings(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    // A reference into the world: the assignments below are the save itself.
    WhatsAppSettings& s = call.world.whatsappSettings(call.router()->id);
    s.sendOnClear = call.text(u"send_on_clear") == u"1";
    s.clearTemplate = call.text(u"clear_template");
    s.reminderTemplate = call.text(u"reminder_template");
    // The two partial-payment fields are optional: if a request leaves them out, the stored values
    // stay. The three fields above are overwritten in every save.
    if (call.request.field(u"send_on_partial"))
        s.sendOnPartial = call.text(u"send_on_partial") == u"1";
    if (call.request.field(u"partial_template"))
        s.partialTemplate = call.text(u"partial_template");
    return Reply::success(whatsappSettingsJson(s), u"Saved."_s);
}

// Receipts and messages go out from the manager's link once it is connected (the sample world
// delivers nothing); before that they are refused.
Reply sendMessage(const Call& call)
{
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    // Trimming serves just the test, so a phone or message of blanks counts as missing.
    if (call.text(u"phone").trimmed().isEmpty())
        return Reply::missingField(u"phone"_s);
    if (call.text(u"message").trimmed().isEmpty())
        return Reply::missingField(u"message"_s);
    // The link used is that of the owner, so a user working under a manager sends through the
    // manager's number. The status is taken as last stored; the link is not advanced here.
    if (call.world.whatsappLink(call.ownerId).status != u"connected")
        return Reply::unprocessable(u"WhatsApp is not linked."_s);
    json::object data;
    data["sent"] = true;
    data["later"] = false;
    return Reply::success(data, u"Message sent."_s);
}

// One recipient every 2 s: the one whose turn it is is "queued", those before him are done.
constexpr qint64 kCampaignStepMs = 2000;

// A phone the sample backend can send to: eight digits at least.
bool usableCampaignPhone(const QString& phone)
{
    return waDigits(phone).size() >= 8;
}

// Recipients done by `at`, and whether the campaign still runs then.
qint64 campaignDone(const WhatsAppCampaignRun& run, const QDateTime& at)
{
    // Time stops for a cancelled run: the earlier of the cancellation and the asked moment counts,
    // so its progress stays frozen in later reads.
    const QDateTime until = run.cancelledAt.isValid() && run.cancelledAt < at ? run.cancelledAt : at;
    // Whole steps only: after 5 s two recipients are done and the third is queued. The lower bound
    // covers a clock that stands before the start; the line below caps the result at the number of
    // recipients.
    const qint64 done = std::max<qint64>(0, run.startedAt.msecsTo(until) / kCampaignStepMs);
    return std::min<qint64>(done, run.recipients.size());
}

// The run stores just its recipients and its start and cancel times. Every state is derived from
// them and the clock at each read, so there is nothing to keep in step.
json::object campaignJson(const WhatsAppCampaignRun& run, const QDateTime& now)
{
    const qint64 done = campaignDone(run, now);
    const bool cancelled = run.cancelledAt.isValid();
    // A run without recipients has nothing left to do and reads as "done" from the start.
    const bool running = !cancelled && done < run.recipients.size();
    QMap<QString, qint64> counts;
    json::array items;
    for (qsizetype i = 0; i < run.recipients.size(); ++i) {
        const WhatsAppCampaignRun::Recipient& r = run.recipients[i];
        QString state = u"waiting"_s;
        QString error;
        // Tested before the cancellation, so recipients finished before it keep "sent" or
        // "skipped" and the rest become "cancelled". With three recipients cancelled after 5 s,
        // the first two keep their result.
        if (i < done) {
            state = usableCampaignPhone(r.phone) ? u"sent"_s : u"skipped"_s;
            if (state == u"skipped")
                error = u"invalid_phone"_s;
        } else if (cancelled) {
            state = u"cancelled"_s;
        } else if (i == done) {
            state = u"queued"_s;
        }
        // A state enters the map when it first occurs, so states nobody is in are missing from the
        // counts instead of being 0.
        counts[state] += 1;
        json::object item;
        item["u"] = text(r.username);
        item["n"] = text(r.name);
        item["p"] = text(r.phone);
        item["s"] = text(state);
        if (!error.isEmpty())
            item["e"] = text(error);
        items.push_back(std::move(item));
    }
    json::object countsJson;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        countsJson[it.key().toStdString()] = it.value();
    json::object o;
    o["id"] = run.id;
    o["status"] = running ? "running" : (cancelled ? "cancelled" : "done");
    o["note"] = nullptr;
    o["total"] = qint64(run.recipients.size());
    o["counts"] = std::move(countsJson);
    o["items"] = std::move(items);
    return o;
}

// A missing campaign is still a success, with "campaign" set to null; that is how a manager who
// has not started one is answered.
Reply campaignReply(const WhatsAppCampaignRun* run, const QDateTime& now, const QString& message = {})
{
    json::object data;
    data["campaign"] = run ? json::value(campaignJson(*run, now)) : json::value(nullptr);
    return Reply::success(data, message);
}

Reply campaignRefused(int status, const QString& message, const char* blocked)
{
    json::object data;
    data["blocked"] = blocked;
    return Reply::failure(status, message, data);
}

Reply whatsappCampaign(const Call& call)
{
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    // There is one run per owner: starting a new one replaces the last, and a finished run stays
    // readable until then.
    auto& campaigns = call.world.whatsappCampaigns();
    const QDateTime now = call.world.now();
    auto current = campaigns.find(call.ownerId);
    const auto isRunning = [&] {
        return current != campaigns.end() && !current->cancelledAt.isValid()
            && campaignDone(*current, now) < current->recipients.size();
    };
    if (call.request.method() == "GET") {
        const QString id = call.text(u"id");
        // Without an id the owner's latest run is returned. With an id it must match, so a program
        // following a replaced run gets null and not someone else's progress.
        if (current == campaigns.end() || (!id.isEmpty() && QString::number(current->id) != id))
            return campaignReply(nullptr, now);
        return campaignReply(&*current, now);
    }
    const QString action = call.text(u"action");
    if (action == u"cancel") {
        // The id must match here as well, so a late cancel meant for an earlier run cannot stop
        // the present one.
        if (current == campaigns.end() || QString::number(current->id) != call.text(u"id"))
            return Reply::notFound(u"No such campaign."_s);
        // A run that has ended is left untouched: setting the time on a finished one would turn
        // its status from "done" to "cancelled".
        if (isRunning())
            current->cancelledAt = now;
        return campaignReply(&*current, now, u"Stopped."_s);
    }
    if (action != u"start")
        return Reply::badRequest(u"Unknown action."_s);
    // Needed for a start alone; reading and cancelling work without a router.
    if (auto refused = call.refuseRouter())
        return *refused;
    // The link is checked at the start and not again. Progress follows the clock, so a later
    // logout does not stop a run.
    if (call.world.whatsappLink(call.ownerId).status != u"connected")
        return campaignRefused(409, u"Link a WhatsApp number first."_s, "not_linked");
    if (isRunning())
        return campaignRefused(409, u"A campaign is already sending."_s, "running");
    boost::system::error_code failed;
    // Kept in a variable because the string_view below points into its bytes; a temporary would be
    // gone before the parse.
    const QByteArray recipientsText = call.text(u"recipients").toUtf8();
    const json::value list
        = json::parse(std::string_view(recipientsText.constData(), size_t(recipientsText.size())), failed);
    if (failed || !list.is_array() || list.as_array().empty())
        return Reply::unprocessable(u"No recipients."_s);
    WhatsAppCampaignRun run;
    run.id = call.world.nextCampaignId();
    run.startedAt = now;
    // Entries that are not objects are passed over and a missing key becomes an empty text. Phones
    // are not checked here; campaignJson marks the unusable ones as skipped when their turn has
    // passed.
    for (const json::value& entry : list.as_array()) {
        if (!entry.is_object())
            continue;
        const json::object& o = entry.as_object();
        const auto field = [&](const char* key) {
            const json::value* v = o.if_contains(key);
            return v ? scalarText(*v) : QString();
        };
        run.recipients.append({field("u"), field("n"), field("p"), field("m")});
    }
    campaigns.insert(call.ownerId, run);
    // The stored run is looked up again because current was found before the insertion and may be
    // the end iterator.
    return campaignReply(&campaigns[call.ownerId], now, u"Started."_s);
}

} // namespace

// The session, linking and setup handlers have no permission check of their own and depend on
// Access::manager given here. The other four are open to signed-in users and test the
// "send_messages" permission themselves, so changing an access level means looking at the handler
// too.
void addWhatsAppRoutes(Routes& routes)
{
    routes.get(u"orvex-api/whatsapp/get_settings.php"_s, Access::signedIn, whatsappSettings);
    routes.post(u"orvex-api/whatsapp/save_settings.php"_s, Access::signedIn, whatsappSaveSettings);
    routes.post(u"orvex-api/whatsapp/send_message.php"_s, Access::signedIn, sendMessage);
    routes.getOrPost(u"orvex-api/whatsapp/campaign.php"_s, Access::signedIn, whatsappCampaign);
    routes.getOrPost(u"orvex-api/whatsapp/session.php"_s, Access::manager, whatsappSession);
    routes.post(u"orvex-api/whatsapp/start_qr.php"_s, Access::manager, whatsappStartQr);
    routes.post(u"orvex-api/whatsapp/pair.php"_s, Access::manager, whatsappPair);
    routes.get(u"orvex-api/whatsapp/setup_get.php"_s, Access::manager, whatsappSetupGet);
    routes.post(u"orvex-api/whatsapp/setup_save.php"_s, Access::manager, whatsappSetupSave);
}

} // namespace orvex::sample
