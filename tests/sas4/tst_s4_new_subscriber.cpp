// The SAS4 new-subscriber form: which fields an account sees and their first values, the panel's
// form or the built-in one, the clock offset's plausibility, and the screen against the sample
// backend's panel on 127.0.0.1: the six reads, a permission-limited account, the checks before
// sending, one post of the shown values, the panel's refusal shown as it stands, and a success
// that refreshes the session.
// ORVEX_SHOTS_DIR=<folder> saves the form loading, full and permission-limited in Arabic and
// English, light and dark.

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/kit/page_frames.h"
#include "app/sas4/s4_new_subscriber.h"
#include "app/sas4/ui/sas4_new_subscriber_form.h"
#include "app/sas4/ui/sas4_routes.h"
#include "tests/sas4/s4_window.h"

#include <QAbstractButton>
#include <QSignalSpy>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Tests the form on two levels. The rules for kept fields, first values, the choice of form and
// the clock offset are called directly with small JSON literals and made-up accounts. The rest
// opens the real form in an S4Window: signInAs() or the window's own signIn() comes first, then a
// home page, then openForm(), and the form's loaded signal must arrive before its fields are read.
// Submitting is checked from the form, from the sample panel's record of added users and from the
// session's subscriber list.
JsonObject field(const QString& text)
{
    return parseJson(text.toUtf8())->get_object();
}

// Keeps the order of the array, which matters because the first form named user_form decides. The
// text must be a JSON array that holds only objects.
QList<JsonObject> objectsOf(const QString& text)
{
    // The parsed value has a name so that it outlives the loop; looping straight over the array of
    // a temporary would leave the loop reading freed memory.
    const std::optional<JsonValue> parsed = parseJson(text.toUtf8());
    QList<JsonObject> out;
    for (const JsonValue& v : parsed->get_array())
        out.append(v.get_object());
    return out;
}

// The id 77 is there to be recognised: it appears in no JSON literal, so finding it in a form's
// values shows that it came from the account.
Sas4Account accountWith(QStringList permissions)
{
    Sas4Account a;
    a.id = 77;
    a.permissions = std::move(permissions);
    return a;
}

// Signs in as a chosen panel user and returns true only when the sign-in finished within 20
// seconds, gave no error and the lists arrived as well.
bool signInAs(S4Window& w, const QString& user)
{
    // An empty optional means success, so the variable starts with a text; a sign-in that never
    // ran cannot pass for a good one.
    std::optional<QString> failed = u"not run"_s;
    bool done = false;
    // The lambda is a coroutine and reads its captures from the closure object, so it is kept in a
    // named variable until the wait is over.
    auto run = [&]() -> QCoro::Task<> {
        auto signing = w.part->session().signIn(w.panelUrl(), user, u"s4pass"_s);
        failed = co_await signing;
        done = true;
    };
    auto task = run();
    return QTest::qWaitFor([&] { return done; }, 20'000) && !failed && w.waitForLists();
}

Sas4NewSubscriberForm* openForm(S4Window& w)
{
    // The form is built through its route, as the app would open it; the result is null if the
    // route gives another kind of page.
    auto* form = qobject_cast<Sas4NewSubscriberForm*>(w.build(routes::sas4NewSubscriber));
    if (!form)
        return nullptr;
    // The push is not waited for, so the form may still be moving in when it is returned. The
    // navigator's window owns it from here.
    detach(w.navigator->push(form));
    return form;
}

} // namespace

// The first four tests need no window or backend and check plain functions; the others sign in to
// the sample panel.
class TestS4NewSubscriber : public QObject
{
    Q_OBJECT

private slots:
    void init() { applyLook({u"en"_s, true}); }

    void keptFields_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rights"); // "none": no account signed in
        QTest::addColumn<bool>("kept");
        const QStringList sysadmin{u"prm_managers_sysadmin"_s};
        const QStringList plain{u"prm_users_create"_s};
        const QStringList none{u"none"_s};
        QTest::newRow("text") << u"{\"key\":\"firstname\",\"type\":\"text\"}"_s << plain << true;
        // The type has spaces around it and must still be recognised.
        QTest::newRow("textarea") << u"{\"key\":\"notes\",\"type\":\" textarea \"}"_s << plain << true;
        QTest::newRow("select2") << u"{\"key\":\"profile_id\",\"type\":\"select2\"}"_s << plain << true;
        QTest::newRow("switch") << u"{\"key\":\"enabled\",\"type\":\"switch\"}"_s << plain << true;
        QTest::newRow("empty key") << u"{\"key\":\" \",\"type\":\"text\"}"_s << plain << false;
        // Even a system administrator does not get this field or the next one, so both are left
        // out by key and not by rights.
        QTest::newRow("confirm") << u"{\"key\":\"confirm_password\",\"type\":\"password\"}"_s << sysadmin << false;
        QTest::newRow("allowed macs") << u"{\"key\":\"allowed_macs\",\"type\":\"textarea\"}"_s << sysadmin << false;
        // The flag is the text "1", not a boolean, and still hides the field.
        QTest::newRow("hidden as text") << u"{\"key\":\"x\",\"type\":\"text\",\"hidden\":\"1\"}"_s << plain << false;
        QTest::newRow("separator") << u"{\"key\":\"s\",\"type\":\"separator\"}"_s << plain << false;
        QTest::newRow("label") << u"{\"key\":\"l\",\"type\":\"label\"}"_s << plain << false;
        QTest::newRow("unknown type") << u"{\"key\":\"d\",\"type\":\"date\"}"_s << plain << false;
        // The same field twice: dropped when the account lacks the right named in acl, kept in the
        // next row when it holds it.
        QTest::newRow("acl missing")
            << u"{\"key\":\"parent_id\",\"type\":\"select2\",\"acl\":\"prm_users_change_parent\"}"_s << plain << false;
        QTest::newRow("acl held")
            << u"{\"key\":\"parent_id\",\"type\":\"select2\",\"acl\":\"prm_users_change_parent\"}"_s
            << QStringList{u"prm_users_change_parent"_s} << true;
        // The system administrator right stands in for every acl, so the account need not hold the
        // one named.
        QTest::newRow("sysadmin sees all")
            << u"{\"key\":\"site_id\",\"type\":\"select2\",\"acl\":\"prm_sites_management\"}"_s << sysadmin << true;
        // With no account there are no rights to compare, and the field is kept instead of
        // dropped.
        QTest::newRow("no account") << u"{\"key\":\"site_id\",\"type\":\"select2\",\"acl\":\"prm_sites_management\"}"_s
                                    << none << true;
    }
    void keptFields()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, rights);
        QFETCH(bool, kept);
        // The word "none" is turned into an empty optional here, which differs from an account
        // with no permissions.
        const std::optional<Sas4Account> account
            = rights == QStringList{u"none"_s} ? std::nullopt : std::optional<Sas4Account>(accountWith(rights));
        QCOMPARE(keepSas4FormField(account, field(json)), kept);
    }

    // The first values by type: texts from their default (not a boolean), switches by the flag
    // rule, the manager as the account, the plan, site and group left to pick.
    void initialValues()
    {
        const QString form = uR"([{"name":"user_form","form":[
            {"key":"username","type":"text","value":true},
            {"key":"phone","type":"text","value":"07"},
            {"key":"count","type":"number","value":5},
            {"key":"enabled","type":"switch","value":"1"},
            {"key":"mac_auth","type":"switch","value":false},
            {"key":"parent_id","type":"select2","value":3},
            {"key":"profile_id","type":"select2","value":2},
            {"key":"color","type":"select","value":4}]}])"_s;
        const QList<JsonObject> forms = objectsOf(form);
        // The absent lists are passed as empty optionals; first values must come from the form and
        // the account alone.
        const Sas4FormState state = buildSas4FormState(
            accountWith({u"prm_managers_sysadmin"_s}), forms, {}, {}, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(state.fromPanel);
        // The panel sent true for a text field, and a boolean is no text, so the field starts
        // empty instead of showing "true".
        QCOMPARE(state.texts.value(u"username"_s), QString());
        QCOMPARE(state.texts.value(u"phone"_s), u"07"_s);
        // A number does become text: 5 is shown as "5".
        QCOMPARE(state.texts.value(u"count"_s), u"5"_s);
        QCOMPARE(state.values.value(u"enabled"_s), JsonValue(true));
        QCOMPARE(state.values.value(u"mac_auth"_s), JsonValue(false));
        // The form said 3, but the signed-in account's id wins over the panel's default.
        QCOMPARE(state.values.value(u"parent_id"_s), JsonValue(qint64(77)));
        // The default of 2 is dropped so that the user has to pick a plan, while the ordinary
        // select below keeps its 4.
        QVERIFY(!state.values.contains(u"profile_id"_s));
        QCOMPARE(state.values.value(u"color"_s), JsonValue(4));
    }

    void chosenForm_data()
    {
        QTest::addColumn<QString>("forms");
        QTest::addColumn<bool>("fromPanel");
        QTest::addColumn<int>("fields");
        // The form has three entries, and the bare 7 is not an object, so two fields remain.
        QTest::newRow("panel form") << uR"([{"name":"user_form","form":[{"key":"username"},{"key":"a"},7]}])"_s << true
                                    << 2;
        // A panel form without a username field is not usable, so the built-in form with its 19
        // fields takes its place.
        QTest::newRow("no username") << uR"([{"name":"user_form","form":[{"key":"email"}]}])"_s << false << 19;
        // The name matches after trimming, so the first entry decides. It has no username, and the
        // second, complete one is not tried.
        QTest::newRow("first user_form only")
            << uR"([{"name":" user_form ","form":[{"key":"email"}]},{"name":"user_form","form":[{"key":"username"}]}])"_s
            << false << 19;
        QTest::newRow("another form") << uR"([{"name":"manager_form","form":[{"key":"username"}]}])"_s << false << 19;
        QTest::newRow("none read") << QString() << false << 19;
    }
    void chosenForm()
    {
        QFETCH(QString, forms);
        QFETCH(bool, fromPanel);
        QFETCH(int, fields);
        // An empty text in the row stands for forms that could not be read, which is passed as an
        // empty optional and not as an empty list.
        std::optional<QList<JsonObject>> list;
        if (!forms.isEmpty())
            list = objectsOf(forms);
        // Starts as the opposite of the expected value, so the check passes only if the function
        // writes the flag itself.
        bool panel = !fromPanel;
        QCOMPARE(chooseSas4UserForm(list, &panel).size(), fields);
        QCOMPARE(panel, fromPanel);
    }

    void clockOffset_data()
    {
        QTest::addColumn<int>("seconds"); // local minus panel
        QTest::addColumn<int>("offset"); // -1000: refused
        // Offsets are whole quarter hours in minutes, so 20 seconds of drift count as none.
        QTest::newRow("same clock") << 20 << 0;
        QTest::newRow("three hours ahead") << 3 * 3600 + 50 << 180;
        QTest::newRow("two minutes off a quarter") << 182 * 60 << 180;
        // 183.5 minutes is still taken as 180, but the next row, with 184, is refused: the
        // tolerance around a quarter hour ends between these two.
        QTest::newRow("three minutes off") << 183 * 60 + 30 << 180;
        QTest::newRow("four minutes off") << 184 * 60 << -1000;
        // Works the same below zero: 61 minutes behind becomes -60.
        QTest::newRow("behind") << -(61 * 60) << -60;
        QTest::newRow("at the limit") << -840 * 60 << -840;
        // 855 is an exact quarter hour (57 times 15), so it is the limit of 840 that refuses it
        // and not the tolerance.
        QTest::newRow("beyond the limit") << 855 * 60 << -1000;
    }
    void clockOffset()
    {
        QFETCH(int, seconds);
        QFETCH(int, offset);
        const QDateTime panel(QDate(2026, 12, 1), QTime(9, 0));
        const std::optional<int> got = plausibleSas4ClockOffset(panel.addSecs(seconds), panel);
        // -1000 stands for "no offset" and lies outside the accepted range, so it cannot be
        // mistaken for a real result.
        QCOMPARE(got.value_or(-1000), offset);
    }

    // The sample panel's own form, all six reads, a refused post shown as it stands, then a
    // success: posted once, the new subscriber in the session.
    void panelFormAddsASubscriber()
    {
        S4Window w;
        QVERIFY(w.signIn());
        // The form is pushed over this page, which leaves something to return to when a success
        // closes it.
        w.showHome(new QWidget);
        Sas4NewSubscriberForm* form = openForm(w);
        QVERIFY(form);
        QSignalSpy loaded(form, &Sas4NewSubscriberForm::loaded);
        // The load may end before the wait begins, and wait() sees only later signals, so the
        // count is read first.
        QVERIFY(loaded.count() > 0 || loaded.wait(15'000));
        QVERIFY(form->state().fromPanel);
        // Compares the order as well as the keys, so the form must follow the panel's own order.
        QCOMPARE(form->fieldKeys(),
            QStringList({u"username"_s, u"password"_s, u"enabled"_s, u"profile_id"_s, u"parent_id"_s, u"group_id"_s,
                u"site_id"_s, u"mac_auth"_s, u"firstname"_s, u"lastname"_s, u"phone"_s, u"notes"_s}));
        QCOMPARE(form->state().plans.size(), 4);
        QCOMPARE(form->state().managers.size(), 2);
        // Rows with an id of 0 or none that reads as a number are left out.
        QCOMPARE(form->state().sites.size(), 2);
        QCOMPARE(form->state().groups.size(), 2);
        QCOMPARE(form->state().values.value(u"parent_id"_s), JsonValue(qint64(101)));
        QCOMPARE(form->state().texts.value(u"notes"_s), QString());

        form->setText(u"username"_s, u"s4u1000"_s);
        form->setText(u"password"_s, u"pw-1"_s);
        QSignalSpy submitted(form, &Sas4NewSubscriberForm::submitted);
        detach(form->submit());
        // Read straight after the call with no event loop in between: the check has to fail before
        // the submit first waits for anything.
        QVERIFY(!form->errorText().isEmpty()); // no plan yet: nothing sent
        QCOMPARE(form->posts(), 0);
        form->setValue(u"profile_id"_s, JsonValue(2));
        detach(form->submit());
        QVERIFY(submitted.wait(15'000));
        QCOMPARE(submitted.last().first().toBool(), false);
        // The attempt without a plan does not count, so this is the first post. The panel refused
        // it, and the form must be free for another try.
        QCOMPARE(form->posts(), 1);
        QVERIFY(!form->errorText().isEmpty());
        QVERIFY(!form->busy());

        // Only these two texts change. The password and the plan must survive the refusal, as the
        // body checked below still carries both.
        form->setText(u"username"_s, u"new.one"_s);
        form->setText(u"firstname"_s, u"Nour"_s);
        // A success closes the form and may delete it, so from here it is reached only through a
        // guarded pointer.
        QPointer<Sas4NewSubscriberForm> guard(form);
        detach(form->submit());
        QVERIFY(submitted.wait(20'000));
        QCOMPARE(submitted.last().first().toBool(), true);
        // One entry after two posts: the refused one added nothing.
        QCOMPARE(w.f.sample.world().sas4Panel.addedUsers.size(), 1);
        const JsonObject sent = parseJson(w.f.sample.world().sas4Panel.addedUsers.first().toUtf8())->get_object();
        QCOMPARE(textOf(sent.if_contains("username")), u"new.one"_s);
        // No such field is shown; the value is copied from the password when the body is built.
        QCOMPARE(textOf(sent.if_contains("confirm_password")), u"pw-1"_s);
        QCOMPARE(textOf(sent.if_contains("profile_id")), u"2"_s);
        QCOMPARE(textOf(sent.if_contains("enabled")), u"1"_s);
        QVERIFY(!sent.contains("allowed_macs"));
        // Looks in the session's list and not in the form, which shows that the success brought
        // fresh data.
        bool listed = false;
        for (const Sas4Subscriber& s : w.part->state().subscribers)
            listed = listed || s.username == u"new.one";
        QVERIFY(listed);
        // Closing takes a moment, and a deleted form is as good as a hidden one, so either ends
        // the wait.
        QVERIFY(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 3000));
    }

    // An account without the manager, group and site rights sees none of their fields.
    void limitedAccountSeesLess()
    {
        S4Window w;
        QVERIFY(signInAs(w, u"s4limited"_s));
        w.showHome(new QWidget);
        Sas4NewSubscriberForm* form = openForm(w);
        QSignalSpy loaded(form, &Sas4NewSubscriberForm::loaded);
        QVERIFY(loaded.count() > 0 || loaded.wait(15'000));
        const QStringList keys = form->fieldKeys();
        for (const QString& hidden : {u"parent_id"_s, u"group_id"_s, u"site_id"_s, u"mac_auth"_s})
            QVERIFY2(!keys.contains(hidden), qPrintable(hidden));
        // The lists are empty too, so the choices are absent from the form's state and not merely
        // kept off the screen.
        QVERIFY(form->state().managers.isEmpty() && form->state().groups.isEmpty() && form->state().sites.isEmpty());
        // Without this, a form that had loaded no fields at all would pass the checks above.
        QVERIFY(keys.contains(u"username"_s));
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR names no folder");
        for (const Look& look : kLooks) {
            applyLook(look);
            for (const QString& user : {u"s4manager"_s, u"s4limited"_s}) {
                // The manager's panel answers slowly: his form shows its wait first.
                const bool slow = user == u"s4manager";
                // The 700 ms delay leaves time to take the loading picture; the limited account
                // gets none, as only its finished form is wanted.
                S4Window w(u"manager"_s, 300, std::chrono::milliseconds(slow ? 700 : 0));
                QVERIFY(signInAs(w, user));
                w.showHome(new QWidget);
                Sas4NewSubscriberForm* form = openForm(w);
                QSignalSpy loaded(form, &Sas4NewSubscriberForm::loaded);
                if (slow)
                    shoot(&w.root, u"s4_form_loading_"_s + look.suffix());
                // The form may finish loading while the first picture is being taken, so a signal
                // that has already come counts.
                QVERIFY(loaded.count() > 0 || loaded.wait(30'000));
                shoot(&w.root, (slow ? u"s4_form_full_"_s : u"s4_form_limited_"_s) + look.suffix());
            }
        }
    }
};

// The test class is declared in this source file, so its moc output is included below; without it
// the class would not link.
QTEST_MAIN(TestS4NewSubscriber)
#include "tst_s4_new_subscriber.moc"
