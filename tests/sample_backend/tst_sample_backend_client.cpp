// The program's own backend client and records against the sample backend on 127.0.0.1: every
// reply the program reads today parses, the odd shapes included, and its writes change the world.

#include "app/admin/admin_api.h"
#include "app/data/data_api.h"
#include "app/debts/collectors_api.h"
#include "app/debts/debt_prices.h"
#include "app/debts/debts_api.h"
#include "app/debts/payments_api.h"
#include "app/devices/devices_api.h"
#include "app/maps/locations_api.h"
#include "app/net/backend_client.h"
#include "app/session/session_api.h"
#include "app/subscribers/subscribers_api.h"
#include "sample_backend/sample_backend.h"

#include <QImage>
#include <QTest>

#include <functional>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Blocks in QCoro::waitFor, which runs a nested event loop until the call has finished. A failure
// is logged with its code and message and marks the test as failed, but the caller goes on with a
// default T, so later checks in the same test may fail as a consequence. Use it where success is
// expected; a refusal that the test wants needs codeOf or a plain waitFor.
template <typename T> T valueOf(QCoro::Task<ApiResult<T>>&& task)
{
    const ApiResult<T> result = QCoro::waitFor(std::move(task));
    if (result.isFailure())
        qWarning("backend call failed: %d %s", result.error().code, qPrintable(result.error().message));
    // QVERIFY returns from the enclosing function without a value, which would not compile in a
    // function returning T. Inside the lambda it leaves just the lambda, so the next line still
    // runs and supplies the fallback.
    [&] { QVERIFY(result.isSuccess()); }();
    return result.isSuccess() ? result.value() : T();
}

// 0 for a success, else the failure's code.
template <typename T> int codeOf(QCoro::Task<ApiResult<T>>&& task)
{
    // Does not mark the test as failed when the call fails, unlike valueOf, so a test can expect a
    // refusal and compare its code.
    const ApiResult<T> result = QCoro::waitFor(std::move(task));
    return result.isSuccess() ? 0 : result.error().code;
}

} // namespace

// Qt Test calls init and cleanup around each test slot, so no slot sees what another one wrote.
// The slots differ in whom they sign in; the shared path is signIn, which stores the token, then
// API objects made over client().
class TestSampleBackendClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<sample::SampleBackend> m_backend;
    // Holds the token of the last sign-in. Clients read it through a callback instead of keeping a
    // copy.
    QString m_token;

    std::shared_ptr<BackendClient> client()
    {
        // The address comes from the current m_backend, so a client has to be made after the
        // backend it should talk to has started. The callback reads m_token when it is called, so
        // a later sign-in is seen without changing the callback.
        return BackendClient::configure(m_backend->baseUrl(), [this] { return m_token; });
    }
    SignInResult signIn(const QString& username, const QString& password)
    {
        // Cleared first so that the sign-in is not sent under the previous user's token. This
        // matters where one test signs in as the manager and then as the collector.
        m_token.clear();
        const SignInResult result = valueOf(SessionApi(client()).signIn(username, password));
        // After a failed sign-in this is the token of a default SignInResult, so the previous
        // session does not come back.
        m_token = result.token;
        return result;
    }

private slots:
    void init()
    {
        sample::SampleBackend::Options options;
        // A fixed day keeps months, debts and expiry dates from depending on when the test runs.
        options.today = QDate(2026, 3, 10);
        m_backend = std::make_unique<sample::SampleBackend>(options);
        // Zero means the backend did not start. A failed check in init makes Qt Test leave out the
        // test slot, so no slot runs against a missing server.
        QVERIFY(m_backend->start() != 0);
    }
    // Runs after failed slots too, so the next init starts with no server left over.
    void cleanup() { m_backend.reset(); }

    // The manager's session as the program reads it: account, systems, each router's dashboard,
    // views and debts, announcements, collections, templates and alert settings.
    void programReadsTheManagersWorld()
    {
        const SignInResult signedIn = signIn(u"manager"_s, u"manager123"_s);
        QVERIFY(!signedIn.token.isEmpty());
        QCOMPARE(signedIn.user.role, u"admin"_s);
        QCOMPARE(signedIn.user.id, u"1"_s);
        QVERIFY(signedIn.user.collectorsEnabled);
        QCOMPARE(signedIn.routers.size(), 3);
        QCOMPARE(signedIn.routers[0].id, u"1"_s);

        const SessionApi session(client());
        const SubscribersApi subscribers(client());
        const DebtsApi debtsApi(client());
        // Compares the whole user record, so the sign-in reply and the current-user reply have to
        // parse into equal values in every field that the comparison covers.
        QCOMPARE(valueOf(session.fetchCurrentUser()).user, signedIn.user);
        const AccountSystemsStatus systems = valueOf(session.fetchAccountSystems());
        QVERIFY(systems.systems.contains(ManagementSystem::orvex));
        QVERIFY(!systems.systems.contains(ManagementSystem::earthlink));

        for (const RouterEntry& router : signedIn.routers) {
            // Router 2 writes its counts as text and its flags as "1" and "0"; router 3 its flags
            // as numbers: the program reads all of them alike.
            const ResellerDashboard dashboard = valueOf(subscribers.fetchResellerDashboard(router.id));
            // The id in the reply must be the one asked for; otherwise the sums below could hold
            // for another router's data.
            QCOMPARE(dashboard.router.id, router.id);
            QVERIFY(dashboard.stats.total > 0);
            // The counts nest: online plus offline gives everyone not expired, and adding the
            // expired gives the total. With 60 online, 30 offline and 10 expired, the two sums
            // must be 90 and 100. A count sent as text and read as 0 would break one of them.
            QCOMPARE(dashboard.stats.online + dashboard.stats.offline, dashboard.stats.allExceptExpired);
            QCOMPARE(dashboard.stats.allExceptExpired + dashboard.stats.expired, dashboard.stats.total);
            QVERIFY(!dashboard.interfaces.isEmpty());
            QVERIFY(dashboard.interfaces.first().running);

            const SubscriberView all = valueOf(subscribers.fetchSubscriberView(router.id, u"users"_s));
            // The "users" view includes expired subscribers, since it must reach the full total.
            // Both its stated total and its number of rows are checked, so a reply cut short would
            // show.
            QCOMPARE(all.total, dashboard.stats.total);
            QCOMPARE(all.users.size(), dashboard.stats.total);
            const SubscriberView online = valueOf(subscribers.fetchSubscriberView(router.id, u"online"_s));
            // The size check finds missing or extra rows, and the loop after it finds rows of the
            // wrong kind. Neither alone would notice an online subscriber swapped for an offline
            // one.
            QCOMPARE(online.users.size(), dashboard.stats.online);
            for (const Subscriber& s : online.users)
                QVERIFY(s.isOnline && !s.isExpired && !s.activeAddress.isEmpty());
            const SubscriberView expired = valueOf(subscribers.fetchSubscriberView(router.id, u"expired"_s));
            // Expired rows are checked in two ways: by the flag and by the profile name, which
            // must agree.
            QCOMPARE(expired.users.size(), dashboard.stats.expired);
            for (const Subscriber& s : expired.users)
                QVERIFY(s.isExpired && s.profile == u"expired");

            const DebtsSnapshot debts = valueOf(debtsApi.fetchDebts(router.id));
            QCOMPARE(debts.router.id, router.id);
            // The summary is compared with the rows it sums up, so the seeded amounts can change
            // without changing this test. The count goes by debtors, not by single debts.
            QCOMPARE(debts.summary.debtorsCount, debts.debts.size());
            // Added up in 64 bits from the full amounts, not the shortened thousands, so no
            // rounding can hide a difference.
            qint64 total = 0;
            for (const Debtor& d : debts.debts)
                total += d.totalDebtFull;
            QCOMPARE(debts.summary.totalDebtsFull, total);

            // Some subscribers of every router have a place on the map.
            const QStringList located = valueOf(LocationsApi(client()).listLocations(router.id));
            QVERIFY(!located.isEmpty());
            // The word must not turn up among the subscribers, as it would if a key around the
            // list were taken for a name.
            QVERIFY(!located.contains(u"locations"_s));
        }

        const QList<Announcement> announcements = valueOf(AdminApi(client()).announcements(u"orvex"_s));
        QCOMPARE(announcements.size(), 2);
        QVERIFY(announcements[0].pinned); // sent as "1"
        QVERIFY(!announcements[1].dismissible);
        // Passing true widens the list: three collections by default and six with it. The pair of
        // calls shows that the argument reaches the backend.
        QCOMPARE(valueOf(debtsApi.fetchPendingCollections()).collections.size(), 3);
        QCOMPARE(valueOf(debtsApi.fetchPendingCollections(true)).collections.size(), 6);
        QVERIFY(valueOf(DataApi(client()).whatsappTemplates(u"1"_s)).sendOnClear); // sent as 1
        QCOMPARE(valueOf(DevicesApi(client()).fetchDeviceAlertSettings()).offlineThresholdSec, 180);
    }

    // The manager's WhatsApp link walks its states as the program calls: a QR code links after it
    // was scanned, a pairing code about ten seconds after it was issued (a number ending in 0000
    // lets its code expire), an unlink makes it idle. The alerts of each system keep what was saved.
    void whatsappLinkWalksItsStates()
    {
        // The backend's clock captures this variable by reference, so assigning to it below moves
        // the backend's time at once and the test never has to sleep.
        QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
        sample::SampleBackend::Options options;
        options.today = QDate(2026, 3, 10);
        options.clock = [&now] { return now; };
        // Replaces the backend that init started, because the clock has to be given in the
        // options. The sign-in and the clients below come after this line, as they need the new
        // address and a token from the new backend.
        m_backend = std::make_unique<sample::SampleBackend>(options);
        QVERIFY(m_backend->start() != 0);
        signIn(u"manager"_s, u"manager123"_s);
        const DataApi wa(client());

        QCOMPARE(valueOf(wa.whatsappSession()).status, u"idle"_s);
        // Messages go out only from a linked number.
        const PaymentsApi messages(client());
        // Awaited directly because the failure is wanted here; valueOf would mark the test as
        // failed.
        const ApiResult<bool> unlinkedSend = QCoro::waitFor(messages.sendWhatsAppMessage(u"07701234567"_s, u"Hi"_s));
        QVERIFY(unlinkedSend.isFailure());
        QCOMPARE(unlinkedSend.error().message, u"WhatsApp is not linked."_s);
        const WhatsAppSession qr = valueOf(wa.whatsappStartQr());
        QCOMPARE(qr.status, u"scan_needed"_s);
        QVERIFY(qr.qr.startsWith(u"data:image/png;base64,"));
        // The text after "base64," is decoded and loaded as a PNG, so a reply with the right
        // prefix but a broken picture fails here.
        QVERIFY(!QImage::fromData(QByteArray::fromBase64(qr.qr.section(u"base64,"_s, 1).toLatin1()), "PNG").isNull());
        // The QR path advances by reads, not by time, since the clock has not moved: the first
        // read after the start still reports scan_needed and the second reports connected. An
        // extra read in between would shift the states that the test expects.
        QCOMPARE(valueOf(wa.whatsappSession()).status, u"scan_needed"_s);
        const WhatsAppSession linked = valueOf(wa.whatsappSession());
        QCOMPARE(linked.status, u"connected"_s);
        QCOMPARE(formatWhatsAppPhone(linked.phone), u"+964 770 123 4567"_s);
        QCOMPARE(valueOf(messages.sendWhatsAppMessage(u"07701234567"_s, u"Hi"_s)), false); // sent now, not later
        // The logout reply is a JSON object, and the test asks just for its "status" key. The
        // state itself is read back on the next line.
        QVERIFY(valueOf(wa.whatsappLogout()).contains("status"));
        const WhatsAppSession unlinked = valueOf(wa.whatsappSession());
        QCOMPARE(unlinked.status, u"idle"_s);
        // Idle alone is not enough: the old number, the old picture and any notice of a lost link
        // must be gone as well, or the screen could show remains of the previous link.
        QVERIFY(unlinked.phone.isEmpty() && unlinked.qr.isEmpty() && unlinked.linkLost.isEmpty());

        const ApiResult<WhatsAppPairing> tooShort = QCoro::waitFor(wa.whatsappPair(u"0771234"_s));
        QVERIFY(tooShort.isFailure());
        // A number with too few digits is refused as invalid input (422) before any code is
        // issued, and the link stays idle for the next attempt.
        QCOMPARE(tooShort.error().code, 422);
        // Spaces in the typed number are accepted. The reply carries an eight-character code for
        // the user to enter on the phone.
        QCOMPARE(valueOf(wa.whatsappPair(u"0780 555 1212"_s)).code.size(), 8);
        QCOMPARE(valueOf(wa.whatsappSession()).status, u"pairing"_s);
        // Ten seconds is the step at which the pairing completes. The status read before it still
        // says pairing, and the one after it says connected.
        now = now.addSecs(10);
        const WhatsAppSession paired = valueOf(wa.whatsappSession());
        QCOMPARE(paired.status, u"connected"_s);
        // The number comes back in international form: the spaces are dropped and the leading 0 is
        // replaced by 964.
        QCOMPARE(paired.phone, u"9647805551212"_s);
        const ApiResult<WhatsAppPairing> again = QCoro::waitFor(wa.whatsappPair(u"0780 555 1212"_s));
        QVERIFY(again.isFailure());
        // The reason is compared through the error's `blocked` field, a fixed word, rather than
        // through a message whose wording or language may change.
        QCOMPARE(again.error().blocked, u"already_linked"_s);

        // The logout has to come first, since a linked number blocks a new pairing, as just shown.
        // The same ten seconds then lead to idle instead of connected because this number ends in
        // 0000.
        valueOf(wa.whatsappLogout());
        valueOf(wa.whatsappPair(u"07805550000"_s));
        now = now.addSecs(10);
        const WhatsAppSession expired = valueOf(wa.whatsappSession());
        QCOMPARE(expired.status, u"idle"_s);
        // The number survives the expired code in savedPhone, in its international form, although
        // nothing was linked.
        QCOMPARE(expired.savedPhone, u"9647805550000"_s);

        // The own system's alerts are seeded on; the saved ones of SAS4 leave EarthLink's alone.
        const WhatsAppAlertSetup own = valueOf(wa.whatsappSetupGet(u"orvex"_s));
        QVERIFY(own.enableExpiryAlert);
        QVERIFY(own.expiryTemplate.contains(u"{expiration_date}"));
        const WhatsAppAlertSetup saved
            = valueOf(wa.whatsappSetupSave(u"sas4"_s, true, u"{name} ends"_s, true, u"{name} on"_s));
        // The values have to match twice: in the reply to the save and in a separate read, which
        // shows that they were stored and not merely echoed.
        QCOMPARE(saved, (WhatsAppAlertSetup{true, u"{name} ends"_s, true, u"{name} on"_s}));
        QCOMPARE(valueOf(wa.whatsappSetupGet(u"sas4"_s)), saved);
        // Saving sas4 switched its activation alert on; the earthlink one must still be off, so
        // the systems do not share one record.
        QVERIFY(!valueOf(wa.whatsappSetupGet(u"earthlink"_s)).enableActivationAlert);

        // A collector may not touch his manager's link.
        signIn(u"collector"_s, u"collector123"_s);
        // signIn has replaced the token, so this client acts as the collector. The refusal is 403,
        // not a session state such as idle.
        QCOMPARE(codeOf(DataApi(client()).whatsappSession()), 403);
    }

    // The collector's permissions come as true, 1 and "1"; he works on his manager's routers and
    // may use only the own system.
    void programReadsTheCollector()
    {
        const SignInResult signedIn = signIn(u"collector"_s, u"collector123"_s);
        const SessionUser& user = signedIn.user;
        QVERIFY(user.isCollector());
        // The owner's id equals the id the manager gets when signing in, which ties the collector
        // to that account.
        QCOMPARE(user.ownerId, u"1"_s);
        // The granted permissions arrive in mixed forms, so one that is parsed wrongly would be
        // missing here. The refused list below covers the opposite mistake, where anything present
        // counts as granted.
        for (const char* granted : {"pay_items", "pay_partial", "send_messages", "edit_location"})
            QVERIFY2(hasPermission(user, QString::fromLatin1(granted)), granted);
        for (const char* refused : {"pay_full", "manage_debts", "view_devices", "delete_subscriber"})
            QVERIFY2(!hasPermission(user, QString::fromLatin1(refused)), refused);
        // The same number of routers as the manager gets, although the collector signs in with an
        // account of his own.
        QCOMPARE(signedIn.routers.size(), 3);

        const DebtsApi debtsApi(client());
        // The collector's systems record comes without the "systems" wrapper.
        const AccountSystemsStatus systems = valueOf(SessionApi(client()).fetchAccountSystems());
        // A missing "systems" wrapper could be read as an empty record, which would fail the first
        // check. A reading that allows everything would fail the second.
        QVERIFY(collectorMayUse(systems, ManagementSystem::orvex));
        QVERIFY(!collectorMayUse(systems, ManagementSystem::earthlink));
        QVERIFY(!valueOf(debtsApi.fetchDebts(u"1"_s)).debts.isEmpty());
        // The same collector may read debts but not the manager's list of pending collections, so
        // the 403 concerns this endpoint and not his session.
        const ApiResult<PendingCollections> managersPage = QCoro::waitFor(debtsApi.fetchPendingCollections());
        QVERIFY(managersPage.isFailure());
        QCOMPARE(managersPage.error().code, 403);
    }

    // The outbox's operations through the program's client: a paid month leaves the list, a
    // changed debt is refused for good (422), a special debt is added.
    void programWritesChangeTheWorld()
    {
        signIn(u"manager"_s, u"manager123"_s);
        const DebtsApi debtsApi(client());
        const DebtsSnapshot before = valueOf(debtsApi.fetchDebts(u"2"_s));
        // Looks for a debtor whose whole debt is one unpaid month, so that one payment removes him
        // from the list. The loop does not stop at a match, so the last one wins. The pointer
        // refers into `before`, which stays unchanged until the end of the test.
        const Debtor* target = nullptr;
        for (const Debtor& d : before.debts) {
            if (!d.partialLocked && d.monthlyDebtCount == 1 && d.specialDebtCount == 0)
                target = &d;
        }
        QVERIFY(target);
        // The first item is the month itself, since the search allowed exactly one monthly debt
        // and no special one.
        const DebtItem& month = target->unpaidItems.first();

        // The row's own username may be absent and is then sent as an empty string. Each write in
        // this test passes a different operation id.
        const CommandResult paid = QCoro::waitFor(debtsApi.markMonthPaid(
            u"2"_s, target->username, *month.monthKey, month.rowUsername.value_or(QString()), u"op-a"_s));
        QVERIFY(paid.isSuccess());
        const DebtsSnapshot after = valueOf(debtsApi.fetchDebts(u"2"_s));
        // Compared with the snapshot taken before: one debtor fewer, and a total lower by exactly
        // his debt. A payment booked to someone else would break the second check.
        QCOMPARE(after.debts.size(), before.debts.size() - 1);
        QCOMPARE(after.summary.totalDebtsFull, before.summary.totalDebtsFull - target->totalDebtFull);

        // Taken from the snapshot after the payment, so the amount is current and the mismatch
        // below is the one made on purpose.
        const Debtor& other = after.debts.first();
        // The expected remainder is 1000 above what is owed, as if the debt had changed since the
        // user saw it. The backend has to refuse instead of paying a different sum.
        const CommandResult stale
            = QCoro::waitFor(debtsApi.payRemaining(u"2"_s, other.username, u"op-b"_s, other.totalDebtFull + 1000));
        QVERIFY(stale.isFailure());
        QCOMPARE(stale.error().code, 422);
        // Not offline means that the backend did answer. The outbox must tell such a refusal from
        // a lost connection, which is worth trying again.
        QVERIFY(!stale.error().offline);

        const CommandResult added = QCoro::waitFor(debtsApi.addSpecialDebt(
            u"2"_s, u"walk-in"_s, 12500, u"Cable"_s, u"زبون عابر"_s, u"07700000009"_s, u"op-c"_s));
        QVERIFY(added.isSuccess());
        const DebtsSnapshot withSpecial = valueOf(debtsApi.fetchDebts(u"2"_s));
        // Found by username, since the position of a new debtor in the list is not part of what is
        // tested.
        const auto walkIn = std::find_if(withSpecial.debts.cbegin(), withSpecial.debts.cend(),
            [](const Debtor& d) { return d.username == u"walk-in"; });
        QVERIFY(walkIn != withSpecial.debts.cend());
        QCOMPARE(walkIn->totalDebtFull, 12500);
        // The short amount is in thousands and keeps its fraction: 12500 / 1000 = 12.5, not 12 or
        // 13.
        QCOMPARE(walkIn->totalDebtK, 12.5);
        // The Arabic name must come back unchanged, which covers the text encoding in both
        // directions.
        QCOMPARE(walkIn->displayName, u"زبون عابر"_s);
        QCOMPARE(walkIn->specialDebtCount, 1);
    }

    // The sample backend reads each endpoint's body only in the encoding the endpoint names (form
    // fields, or a JSON object where it says so) and answers 415 to the other: no write of the
    // program meets that answer. Whether the write itself may go on is for the tests above.
    void everyWriteIsEncodedAsItsEndpointReads()
    {
        signIn(u"manager"_s, u"manager123"_s);
        const DebtsApi debts(client());
        const PaymentsApi payments(client());
        const CollectorsApi collectors(client());
        const QString r = u"2"_s;
        const QString who = u"nobody"_s;
        // The calls return results of different types; wrapping each in codeOf turns them into
        // int, so one table can hold them all. Nothing is sent while the table is built: the
        // lambdas run in the loop below and refer to the locals above. A new write of the program
        // needs a row here.
        const QList<std::pair<const char*, std::function<int()>>> writes{
            {"mark month", [&] { return codeOf(debts.markMonthPaid(r, who, u"2026-03"_s, who, u"op-1"_s)); }},
            {"mark special", [&] { return codeOf(debts.markSpecialPaid(r, who, u"sp_1"_s, u"op-2"_s)); }},
            {"pay remaining", [&] { return codeOf(debts.payRemaining(r, who, u"op-3"_s, 1000)); }},
            {"partial payment",
                [&] { return codeOf(debts.applyPartialPayment(r, who, 1000, u"op-4"_s, u"0770"_s, u"hi"_s)); }},
            {"add special",
                [&] { return codeOf(debts.addSpecialDebt(r, who, 1000, u"n"_s, u"N"_s, u"0770"_s, u"op-5"_s)); }},
            {"delete special", [&] { return codeOf(debts.deleteSpecialDebt(r, who, u"sp_1"_s)); }},
            {"undo month", [&] { return codeOf(debts.undoMonthPaid(r, who, u"2026-03"_s, QString())); }},
            {"undo special", [&] { return codeOf(debts.undoSpecialPaid(r, who, u"sp_1"_s)); }},
            {"edit special", [&] { return codeOf(debts.editSpecialDebt(r, who, u"sp_1"_s, 2000, u"n"_s)); }},
            {"toggle user", [&] { return codeOf(debts.toggleDebtorUser(r, who)); }},
            {"hide refill", [&] { return codeOf(debts.hideRefill(u"s4-1"_s, who)); }},
            {"cancel partials", [&] { return codeOf(payments.cancelPartial(r, who)); }},
            {"cancel one partial", [&] { return codeOf(payments.cancelSinglePartial(r, who, u"1"_s)); }},
            {"mark payment", [&] { return codeOf(payments.markPayment(true, u"2026-03"_s, r, who)); }},
            {"decide collection", [&] { return codeOf(collectors.decideCollection(u"x"_s, u"confirm"_s, r)); }},
            {"update collector",
                [&] {
                    return codeOf(collectors.updateCollector(u"x"_s, {{u"display_name"_s, u"A"_s}}));
                }},
            {"cancel collection", [&] { return codeOf(collectors.cancelCollection(u"x"_s)); }},
            {"push token", [&] { return codeOf(DataApi(client()).registerPushToken(u"1"_s, u"2"_s, u"t"_s)); }},
            {"push token off", [&] { return codeOf(DataApi(client()).unregisterPushToken(u"t"_s)); }},
            {"debt prices", [&] { return codeOf(DebtPricesApi(client()).updateDebtPrices(JsonArray(), r)); }},
            {"alert settings",
                [&] {
                    JsonObject changes;
                    changes["offline_threshold_sec"] = 300;
                    return codeOf(DevicesApi(client()).saveDeviceAlertSettings(std::move(changes)));
                }},
            {"ui prefs",
                [&] {
                    JsonObject prefs;
                    prefs["hero_style"] = "neon";
                    return codeOf(SessionApi(client()).saveUiPrefs(std::move(prefs)));
                }},
            {"sign out", [&] { return codeOf(SessionApi(client()).signOut()); }},
        };
        // The rows run in order within one session. The sign-out stands last because it ends that
        // session; a row after it would no longer be sent as the manager.
        for (const auto& [name, write] : writes) {
            const int code = write();
            // 415 means the wrong encoding, and 400 counts as a failure too. Other codes pass, so
            // a refusal such as 404 for an invented name or id is fine. The message gives the
            // row's name and code, and the first bad row ends the test.
            QVERIFY2(
                code != 415 && code != 400, qPrintable(QString::fromLatin1(name) + u": "_s + QString::number(code)));
        }
    }
};

// Supplies main with the application object and event loop that waitFor needs. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSampleBackendClient)
#include "tst_sample_backend_client.moc"
