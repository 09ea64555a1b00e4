/*
 * Checks the rules behind a subscriber's page, its list options and its outgoing links without
 * opening any window. Most tests build a small record or JSON object, pass it to one function and
 * compare the returned value. The two larger rule sets are data-driven: a method ending in "_data"
 * fills a table, and Qt Test runs the method of the same name once for each row. The helpers at
 * the top build JSON values and API errors, and turn action groups into text so that a mismatch
 * can be read. The tests share no state, so each one can run alone.
 */
#include "app/base/phone_links.h"
#include "app/subscribers/ppp_list_options.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/subscriber_edit_rules.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {
// The parse result is dereferenced without a check, so the text passed in has to be well-formed
// JSON.
JsonValue json(const char* text)
{
    return *parseJson(std::string_view(text));
}

// The code is the same for each error built here; the tests vary only the message, including a
// null one that exercises the fallback text.
ApiError failure(const QString& message)
{
    ApiError e;
    e.code = 500;
    e.message = message;
    return e;
}

// "renew_month extend_1_day | location" for a failure message that reads.
QString describe(const QList<QList<SubscriberAction>>& groups)
{
    QStringList out;
    for (const auto& group : groups) {
        QStringList keys;
        for (const SubscriberAction a : group)
            keys << subscriberActionKey(a);
        out << keys.join(u' ');
    }
    // Both the order of the groups and the order of actions inside a group end up in the text, so
    // a reordered menu fails the comparison too. An empty list of groups gives an empty string.
    return out.join(u" | "_s);
}

} // namespace

using A = SubscriberAction;
using Groups = QList<QList<SubscriberAction>>;
// QTest::addColumn and QFETCH carry values through QVariant, which needs these declarations at
// global scope. The nested list type Groups needs no line of its own, because Qt registers a QList
// of a known type by itself.
Q_DECLARE_METATYPE(orvex::SubscriberAction)
Q_DECLARE_METATYPE(SubscriberStateFlags)
Q_DECLARE_METATYPE(SubscriberPermissions)

// Which actions the subscriber page offers, what a finished action reports and which links leave.
class TestSubscriberActions : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs one state with one set of permissions, so a difference between two rows with
    // the same state comes from the permissions alone.
    void offersActionsByStateAndPermission_data()
    {
        QTest::addColumn<SubscriberStateFlags>("state");
        QTest::addColumn<SubscriberPermissions>("can");
        QTest::addColumn<Groups>("groups");
        // disabled, expired, offline, hasPhone
        const SubscriberStateFlags onlineWithPhone{false, false, false, true};
        // This is the only state here without a phone, which is why its rows expect neither call
        // nor whatsapp.
        const SubscriberStateFlags offline{false, false, true, false};
        // Expired is combined with offline, so the expired rows also lose the router page and
        // disconnect, which appear only in the online rows.
        const SubscriberStateFlags expired{false, true, true, true};
        const SubscriberStateFlags disabled{true, false, false, true};
        // Default-constructed permissions act as the full set: the manager rows below expect
        // actions from all the groups.
        const SubscriberPermissions all;
        // The flags are positional. In the rows below the second one alone brings disconnect and
        // disable, and the third alone brings changeProfile and editData.
        const SubscriberPermissions none{false, false, false, false};
        const SubscriberPermissions toggleOnly{false, true, false, false};
        const SubscriberPermissions editOnly{false, false, true, false};

        QTest::newRow("online, manager") << onlineWithPhone << all
                                         << Groups{{A::renewMonth, A::extendDay},
                                                {A::changeProfile, A::editData, A::location},
                                                {A::routerPage, A::call, A::whatsapp},
                                                {A::disconnect, A::disable, A::remove}};
        QTest::newRow("offline, manager") << offline << all
                                          << Groups{{A::renewMonth, A::extendDay},
                                                 {A::changeProfile, A::editData, A::location}, {A::disable, A::remove}};
        // An expired line keeps renewal and editing but is not offered disable; of the last group
        // only remove is left.
        QTest::newRow("expired, manager")
            << expired << all
            << Groups{{A::renewMonth, A::extendDay}, {A::changeProfile, A::editData, A::location},
                   {A::call, A::whatsapp}, {A::remove}};
        // Being disabled outweighs the rest: the state has a phone and a session, yet even a
        // manager gets only enable and remove.
        QTest::newRow("disabled, manager") << disabled << all << Groups{{A::enable}, {A::remove}};
        // Groups that would have no action are left out altogether, so the expected value is an
        // empty list and not a list of empty groups.
        QTest::newRow("disabled, nothing") << disabled << none << Groups{};
        // Location, the router page and the contact actions need no permission, so they remain
        // when all four flags are off.
        QTest::newRow("online, collector without rights")
            << onlineWithPhone << none << Groups{{A::location}, {A::routerPage, A::call, A::whatsapp}};
        QTest::newRow("online, toggle only")
            << onlineWithPhone << toggleOnly
            << Groups{{A::location}, {A::routerPage, A::call, A::whatsapp}, {A::disconnect, A::disable}};
        // The toggle right adds nothing here: the line is offline, so there is no disconnect, and
        // expired, so there is no disable.
        QTest::newRow("expired, toggle only") << expired << toggleOnly << Groups{{A::location}, {A::call, A::whatsapp}};
        QTest::newRow("offline, edit only")
            << offline << editOnly << Groups{{A::changeProfile, A::editData, A::location}};
    }
    void offersActionsByStateAndPermission()
    {
        QFETCH(SubscriberStateFlags, state);
        QFETCH(SubscriberPermissions, can);
        QFETCH(Groups, groups);
        // Comparing the described texts makes a failure print the action keys instead of an
        // unreadable nested list.
        QCOMPARE(describe(subscriberActionGroups(state, can)), describe(groups));
    }

    // The same record is changed step by step, so each check builds on the flags set before it.
    void derivesTheStateFromTheRecord()
    {
        Subscriber s;
        s.isExpired = true;
        s.isOnline = true;
        SubscriberStateFlags f = SubscriberStateFlags::of(s);
        QVERIFY(f.expired && !f.disabled && !f.offline && !f.hasPhone);
        s.isManuallyDisabled = true; // a hand-disabled line is disabled, not expired
        f = SubscriberStateFlags::of(s);
        QVERIFY(f.disabled && !f.expired);
        // True expiry wins over the hand-disabled flag, which is still set at this point, so
        // expired becomes true again.
        s.isTrulyExpired = true;
        QVERIFY(SubscriberStateFlags::of(s).expired);
    }

    // Covers the three results a caller can get: success with a payment draft, success without
    // one, and failure.
    void reportsAFinishedAction()
    {
        // The draft's name comes from "username" and its discounted flag from "is_discounted".
        JsonObject data;
        data["payment_modal_data"] = json(
            R"({"username": "ali", "month_key": "2026-06", "router_id": "7", "price": "25000", "is_discounted": true})");
        const auto success
            = subscriberActionOutcome(ApiSuccess<JsonObject>{data}, u"Subscriber ali activated"_s, u"en"_s);
        QVERIFY(success.done && !success.isError);
        QCOMPARE(success.message, u"Subscriber ali activated"_s);
        QVERIFY(success.payment);
        QCOMPARE(success.payment->name, u"ali"_s);
        QVERIFY(success.payment->discounted);

        // A missing or incomplete draft does not turn the success into an error; the outcome
        // simply carries no payment. The partial object below lacks the month and the price.
        const auto noDraft = subscriberActionOutcome(ApiSuccess<JsonObject>{JsonObject{}}, u"ok"_s, u"en"_s);
        QVERIFY(!noDraft.payment);
        JsonObject partial;
        partial["payment_modal_data"] = json(R"({"username": "ali", "router_id": "7"})");
        QVERIFY(!subscriberActionOutcome(ApiSuccess<JsonObject>{partial}, u"ok"_s, u"en"_s).payment);

        // The server's own message replaces the success text, and done is set even though the
        // action failed.
        const auto withMessage = subscriberActionOutcome(ApiFailure{failure(u"Router busy"_s)}, u"ok"_s, u"en"_s);
        QVERIFY(withMessage.done && withMessage.isError);
        QCOMPARE(withMessage.message, u"Router busy"_s);

        // A failure without a message must not say the action was completed.
        for (const QString& language : {u"en"_s, u"ar"_s}) {
            // The null message forces the fallback, which must be non-empty and differ from the
            // completion text of both languages, whichever one is asked for.
            const auto silent = subscriberActionOutcome(ApiFailure{failure(QString())}, u"ok"_s, language);
            QVERIFY(silent.isError);
            QVERIFY(!silent.message.isEmpty());
            QVERIFY(silent.message != u"Action completed."_s);
            QVERIFY(silent.message != u"تم تنفيذ العملية."_s);
        }
    }

    // A profile change from the page keeps the record but starts a month when a paid plan replaces
    // an always-on one, and sends "up-" for an always-on plan; between paid plans the expiry stays.
    void profileChangeFollowsTheFormsExpiryRule_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("sent");
        // With the fixed clock at 2026-01-31 09:15, one month ahead would be 31 February, so the
        // date becomes the 28th and the time of day is kept.
        QTest::newRow("free to paid") << u"up-"_s << u"Plus"_s << u"2026-02-28 09:15:00"_s;
        // A stored expiry counts as always-on by its "up-" prefix, whatever its case and whatever
        // follows it.
        QTest::newRow("free to paid, any case") << u"UP-2025"_s << u"Turbo"_s << u"2026-02-28 09:15:00"_s;
        QTest::newRow("no expiry to paid") << QString() << u"Plus"_s << u"2026-02-28 09:15:00"_s;
        // The stored text is sent back unchanged; no month is added to 10 February.
        QTest::newRow("paid to paid") << u"2026-02-10 08:00:00"_s << u"Turbo"_s << u"2026-02-10 08:00:00"_s;
        QTest::newRow("paid to free") << u"2026-02-10 08:00:00"_s << u"default"_s << u"up-"_s;
        QTest::newRow("paid to admin") << u"2026-02-10 08:00:00"_s << u"ADMIN"_s << u"up-"_s;
    }
    void profileChangeFollowsTheFormsExpiryRule()
    {
        QFETCH(QString, stored);
        QFETCH(QString, profile);
        QFETCH(QString, sent);
        Subscriber s;
        s.id = u"*4"_s;
        s.username = u"ali"_s;
        // The record says "default" in each row, even in those named "paid to paid". The expected
        // result therefore depends on the stored expiry and the new profile, not on the profile
        // the record had.
        s.profile = u"default"_s;
        s.subscriberName = u"Ali"_s;
        s.phone = u"0770"_s;
        s.userNote = u"gate"_s;
        s.expirationDate = stored;
        // The 31st of January: a month ahead is clamped to February's last day.
        const QDateTime now(QDate(2026, 1, 31), QTime(9, 15));
        // The clock is a parameter, so the month calculation gives the same result on any day the
        // test runs.
        const PppUserUpdate u = profileChangeUpdate(u"7"_s, s, profile, now);
        QCOMPARE(u.expirationDate, sent);
        QCOMPARE(u.profile, profile);
        // The password stays empty, while the identifying and contact fields below are copied over
        // as they were.
        QCOMPARE(u.password, QString());
        QCOMPARE((QStringList{u.routerId, u.id, u.username, u.subscriberName, u.phoneNumber, u.userNote}),
            (QStringList{u"7"_s, u"*4"_s, u"ali"_s, u"Ali"_s, u"0770"_s, u"gate"_s}));
    }

    void ordersProfileChoices()
    {
        // Unknown names such as "10M" are dropped, "basic" is taken as a repeat of "Basic", and
        // Basic comes before Turbo although the input has them the other way round.
        QCOMPARE(orderProfileChoices({u"Turbo"_s, u"10M"_s, u"Basic"_s, u"default"_s, u"basic"_s}),
            (QStringList{u"Basic"_s, u"Turbo"_s, u"default"_s}));
        QVERIFY(orderProfileChoices({u"Gold"_s}).isEmpty());
        // Blanks around the name are ignored but case is not: "ADMIN" is free, "admin" is not.
        QVERIFY(isFreeProfile(u" ADMIN "_s) && !isFreeProfile(u"admin"_s));
        QVERIFY(isExpiredProfileName(u" Expired"_s));
    }

    void listOptionsKeepTheirStoredForm()
    {
        // Default options count as inactive, and a single switch is enough to make them active.
        PppListViewOptions o;
        QVERIFY(!o.isActive());
        o.showNotes = true;
        QVERIFY(o.isActive());
        o.expSort = PppListViewOptions::ExpSort::desc;
        QCOMPARE(PppListViewOptions::fromJson(o.toJson()), o);
        // Stored values of the wrong kind fall back to the defaults: an unknown sort word becomes
        // none, and neither the string "true" nor the number 1 counts as true. The valid member
        // beside them is still read.
        const auto odd = PppListViewOptions::fromJson(
            json(R"({"exp_sort": "sideways", "hide_free": "true", "sort_by_profile": 1, "show_notes": true})")
                .get_object());
        QVERIFY(odd.expSort == PppListViewOptions::ExpSort::none);
        QVERIFY(!odd.hideFree && !odd.sortByProfile && odd.showNotes);
        QCOMPARE(pppListPrefsKey(u"ali"_s), u"ppp_list_prefs_ali"_s);
        // An empty user name is replaced by "_guest", which explains the double underscore after
        // the prefix.
        QCOMPARE(pppListPrefsKey(QString()), u"ppp_list_prefs__guest"_s);
    }

    void buildsLinksFromOutsideTextSafely()
    {
        // Only the digits reach the chat link, so "+964 770-123 4567" becomes 9647701234567. Text
        // without digits gives an invalid URL.
        QCOMPARE(whatsAppChatLink(u"+964 770-123 4567"_s).toString(), u"https://wa.me/9647701234567"_s);
        QVERIFY(!whatsAppChatLink(u"call me"_s).isValid());
        QCOMPARE(telLink(u"+964 770"_s).scheme(), u"tel"_s);
        // Unlike the chat link, the phone link keeps the plus sign and the blank.
        QCOMPARE(telLink(u"+964 770"_s).path(), u"+964 770"_s);
        QVERIFY(telLink(u"  "_s).isEmpty());

        QCOMPARE(routerPageLink(u"10.0.0.9"_s).toString(), u"http://10.0.0.9"_s);
        QCOMPARE(routerPageLink(u"10.0.0.9:8080"_s).toString(), u"http://10.0.0.9:8080"_s);
        QCOMPARE(routerPageLink(u"[fe80::1]"_s).host(), u"fe80::1"_s);
        // A router address may hold only a host and an optional port. Paths, user names, blanks,
        // schemes and ports above 65535 must give an empty link, and the failing input is printed.
        for (const QString& bad : {u""_s, u"10.0.0.9/admin?x=1"_s, u"evil.com@10.0.0.9"_s, u"a b"_s,
                 u"10.0.0.9:99999"_s, u"javascript:alert(1)"_s, u"10.0.0.9;rm -rf"_s})
            QVERIFY2(routerPageLink(bad).isEmpty(), qPrintable(bad));
    }
};

// No widgets are created, so an application object without a GUI is enough. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubscriberActions)
#include "tst_subscriber_actions.moc"
