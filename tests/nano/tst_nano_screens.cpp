// The Nano screens' logic over real HTTP on 127.0.0.1: the common login, the panel's check loop,
// a subscriber's setup with its IP search, and the discovery of the subscribers' Nano IPs.

#include "app/base/app_foreground.h"
#include "app/base/texts.h"
#include "app/nano/nano_discover_model.h"
#include "app/nano/nano_panel_model.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_screens_api.h"
#include "app/nano/nano_settings.h"
#include "app/nano/nano_setup_model.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The Nano actions share this one path, so the fake backend's queued replies are matched to
// requests by their order and not by action. A test has to queue them in the order the model will
// ask.
const QString kNano = u"orvex-api/reseller/nano.php"_s;

JsonValue json(const char* text)
{
    return *parseJson(std::string_view(text));
}

// Keeps the order in which the parts were sent, so a test can compare the order of the fields as
// well as their presence.
QStringList fieldNames(const RecordedRequest& request)
{
    QStringList names;
    for (const MultipartPart& part : request.parts)
        names << part.name;
    return names;
}

// Looks for the action in the form fields and in the query, so a request counts however it was
// sent. An empty list is the proof used below that a model refused something without asking the
// backend.
QList<RecordedRequest> actionRequests(const FakeBackend& backend, const QString& action)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& r : backend.requestsTo(kNano))
        if (r.field(u"action"_s) == action || r.queryValue(u"action"_s) == action)
            found.append(r);
    return found;
}

// Only the brand varies between callers, because the panel picks the pause between two checks by
// it.
FakeReply onlineReading(const char* brand = "airos")
{
    return FakeReply::success(
        json((std::string(R"({"status": "online", "signal": "-61", "signal_dbm": -61, "brand": ")") + brand + R"("})")
                 .c_str()));
}

// The run's common login as a test holds it.
struct SettingsBox
{
    // Empty means that no common login is known yet; a panel started in that state asks the
    // backend for it first.
    std::optional<NanoSettings> held;
    void set(const NanoSettings& s) { held = s; }
    const std::optional<NanoSettings>& value() const { return held; }
    // Both functions capture this box by pointer, so it has to outlive the models that use it; the
    // tests declare it before them. Models given the same box share one login.
    NanoSettingsAccess access()
    {
        return {[this] { return held; }, [this](const NanoSettings& s) { held = s; }};
    }
};

} // namespace

// Each test runs against its own fake backend and client, built in init() and dropped in
// cleanup(), so queued replies and recorded requests do not leak from one test into the next. The
// models live inside the tests and are gone before cleanup() runs.
class TestNanoScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<BackendClient> client;

    // Builds a panel on the shared client. Without the last arguments it is a manager's panel with
    // the right to edit; collector and mayEdit are separate, since one decides about the login
    // fields and the other about saving an IP. The settings box is required.
    std::unique_ptr<NanoPanelModel> panel(NanoPanelParams params, SettingsBox* settings,
        NanoReadingsNotifier* readings = nullptr, bool collector = false, bool mayEdit = true)
    {
        return std::make_unique<NanoPanelModel>(
            client, std::move(params), readings, settings->access(), collector, mayEdit);
    }

private slots:
    // Some tests compare messages with literal English text, so the language is fixed before the
    // first one runs.
    void initTestCase() { LanguageScope::current().setCode(u"en"_s); }
    void init()
    {
        AppForeground::instance().setValue(true);
        backend = std::make_unique<FakeBackend>();
        client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
    }
    void cleanup()
    {
        // The client goes before the server whose address it was configured with.
        client.reset();
        backend.reset();
        // The foreground state is one object for the whole process. A failing QVERIFY leaves its
        // test at once, possibly while the state is still false, and the next test's check loop
        // would then never start.
        AppForeground::instance().setValue(true);
    }

    // The rule judges the text exactly as given: removing blanks and a scheme is the caller's
    // step, so a text that still has its scheme fails here. The line break and the Arabic-Indic
    // digits are there because a pattern ending in a plain "$", or a digit test that accepts all
    // Unicode digits, would let them through.
    void nanoIpRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"192.168.1.20"_s << true;
        QTest::newRow("edges") << u"0.0.0.255"_s << true;
        QTest::newRow("part above 255") << u"192.168.1.256"_s << false;
        QTest::newRow("three parts") << u"10.0.1"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("trailing line break") << u"10.0.0.1\n"_s << false;
        QTest::newRow("scheme left on") << u"http://10.0.0.1"_s << false;
        QTest::newRow("arabic-indic digits") << u"١٠.٠.٠.١"_s << false;
    }
    void nanoIpRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidNanoIp(text), valid);
    }

    // The panel's IP row follows the setup sheet's rule: the pattern, and nothing sent without the
    // right to edit subscribers.
    void panelSavesOnlyAValidIpAndOnlyWithTheRight()
    {
        SettingsBox settings;
        settings.set({u"ubnt"_s, u"pw"_s, u"router"_s});
        backend->setDefault(kNano, FakeReply::success(json(R"({"nano_ip": "10.1.2.3"})")));
        auto model = panel({u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt}, &settings);

        QCoro::waitFor(model->saveNanoIp(u"  "_s));
        QCOMPARE(model->message(), translate("nano_ip_required"));
        QCoro::waitFor(model->saveNanoIp(u"10.1.2.300"_s));
        QCOMPARE(model->message(), nanoInvalidIpText(false));
        QVERIFY(actionRequests(*backend, u"save_subscriber_ip"_s).isEmpty());

        QSignalSpy saved(model.get(), &NanoPanelModel::ipSaved);
        QCoro::waitFor(model->saveNanoIp(u" HTTPS://10.1.2.3 "_s));
        const auto sent = actionRequests(*backend, u"save_subscriber_ip"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field(u"nano_ip"_s), u"10.1.2.3"_s);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(model->nanoIp(), u"10.1.2.3"_s);

        // This panel lacks the right to edit. The IP it tries is a valid one, so only the missing
        // right can stop it, and the count of 1 below is still the request of the first panel.
        auto viewer = panel({u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt}, &settings, nullptr, true, false);
        QVERIFY(!viewer->showsIpRow());
        QCoro::waitFor(viewer->saveNanoIp(u"10.1.2.4"_s));
        QCOMPARE(actionRequests(*backend, u"save_subscriber_ip"_s).size(), 1);
    }

    // One check at a time, the next one a pause after the last ended; nothing while hidden or in
    // the background, and at once when the panel is back.
    void checkLoopPausesWhileHiddenAndNeverOverlaps()
    {
        // The pauses and the slow reply further down run on this clock. At a scale of 100 the
        // 30,000 ms reply takes about 300 ms, which is why it can end within a wait of 5,000 ms.
        ScaledClock clock(100);
        SettingsBox settings;
        settings.set({u"ubnt"_s, u"pw"_s, u"nano"_s});
        backend->setDefault(kNano, onlineReading());
        auto model = panel(
            {u"7"_s, u"ali"_s, u"Ali"_s, {}, NanoTarget{u"orvex"_s, u"10.0.0.9"_s, u"7"_s, u"ali"_s}}, &settings);
        // start() sets the loop running but does not check by itself: being visible and being in
        // the foreground are both needed before a check goes out.
        model->start();
        QVERIFY(model->isLoopRunning());
        QCOMPARE(model->checksStarted(), 0); // not on screen yet

        model->setPageVisible(true);
        // Three checks show that the loop schedules itself again after a check ends; a single one
        // could come from the panel being shown.
        QVERIFY(QTest::qWaitFor([&] { return model->checksStarted() >= 3; }, 5000));
        QCOMPARE(actionRequests(*backend, u"check"_s).last().field(u"ip"_s), u"10.0.0.9"_s);
        QVERIFY(model->live());

        model->setPageVisible(false);
        // Hiding the panel does not have to cut off a check that is already out. The test waits
        // for it to end first, because the end of a check is the moment at which the next one
        // would be scheduled.
        QVERIFY(QTest::qWaitFor([&] { return !model->isCheckRunning(); }, 2000));
        const int hiddenAt = model->checksStarted();
        QVERIFY(!model->isCheckScheduled()); // nothing left to wake it up while hidden
        QVERIFY(model->isLoopRunning());
        model->setPageVisible(true);
        QVERIFY(QTest::qWaitFor([&] { return model->checksStarted() > hiddenAt; }, 2000));

        // The same sequence for the other condition: the panel stays visible, and only the
        // application leaves the foreground.
        AppForeground::instance().setValue(false);
        QVERIFY(QTest::qWaitFor([&] { return !model->isCheckRunning(); }, 2000));
        const int backgroundAt = model->checksStarted();
        QVERIFY(!model->isCheckScheduled());
        AppForeground::instance().setValue(true);
        QVERIFY(QTest::qWaitFor([&] { return model->checksStarted() > backgroundAt; }, 2000));

        // A new loop while a slow check runs waits for it instead of sending a second one.
        backend->setDefault(kNano, onlineReading().after(std::chrono::milliseconds(30'000)));
        const int before = model->checksStarted();
        // Two more starts are asked for, not one, so that the check now running was surely sent
        // after the slow reply became the default. Being slow, it is still out when the calls
        // below are made.
        QVERIFY(QTest::qWaitFor([&] { return model->checksStarted() > before + 1 && model->isCheckRunning(); }, 5000));
        const int running = model->checksStarted();
        // Called twice on purpose. Neither call may start or schedule a check while one is
        // running, and together they lead to a single follow-up: the count goes from running to
        // running + 1 once the slow reply is in.
        model->startChecking();
        model->startChecking();
        QCOMPARE(model->checksStarted(), running);
        QVERIFY(!model->isCheckScheduled());
        QVERIFY(QTest::qWaitFor([&] { return model->checksStarted() == running + 1; }, 5000));
    }

    // The pause depends on the make in the latest reading. Before there is a reading the ordinary
    // pause applies; after the first "tplink" answer it is the TP-Link one.
    void checkPauseFollowsTheMake()
    {
        SettingsBox settings;
        settings.set({u"ubnt"_s, u"pw"_s, u"nano"_s});
        backend->enqueue(kNano, onlineReading("tplink"));
        auto model = panel(
            {u"7"_s, u"ali"_s, u"Ali"_s, {}, NanoTarget{u"orvex"_s, u"10.0.0.9"_s, u"7"_s, u"ali"_s}}, &settings);
        QCOMPARE(model->nextPause(), NanoPanelModel::kCheckPause);
        model->start();
        model->setPageVisible(true);
        QVERIFY(QTest::qWaitFor([&] { return model->reading().has_value(); }, 3000));
        QCOMPARE(model->nextPause(), NanoPanelModel::kTplinkCheckPause);
    }

    // Failures reach the panel's message; a failed check keeps the reading on show, not live.
    void panelFailuresReachTheMessage()
    {
        SettingsBox settings;
        // The settings box is still empty, so the first request of this panel is the one for the
        // common login, and this queued failure answers it.
        backend->enqueue(kNano, FakeReply::failure(u"Settings are down"_s));
        auto loading = panel({u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt}, &settings);
        loading->start();
        QVERIFY(QTest::qWaitFor([&] { return !loading->resolving(); }, 3000));
        QCOMPARE(loading->message(), u"Settings are down"_s);
        QVERIFY(loading->showsLoginFields()); // no settings: a manager may type them

        // With the login already held, start() has nothing to fetch. That matters for the two
        // replies queued next: a request for the settings would use up the online reading meant
        // for the first check.
        settings.set({u"ubnt"_s, u"pw"_s, u"nano"_s});
        backend->enqueue(kNano, onlineReading());
        // The failure comes with HTTP status 200, so the panel has to go by the reply's own
        // verdict and not by the status.
        backend->enqueue(kNano, FakeReply::failure(u"Radio busy"_s, 200));
        auto checking = panel(
            {u"7"_s, u"ali"_s, u"Ali"_s, {}, NanoTarget{u"orvex"_s, u"10.0.0.9"_s, u"7"_s, u"ali"_s}}, &settings);
        checking->start(); // the loop waits for the panel to be shown; the checks run by hand
        QCoro::waitFor(checking->checkOnce());
        QVERIFY(checking->live());
        QCoro::waitFor(checking->checkOnce());
        QVERIFY(!checking->live());
        QVERIFY(checking->reading().has_value());
        QCOMPARE(checking->message(), u"Radio busy"_s);
    }

    // A user name of two blanks counts as missing. Both panels may edit here, so it is the
    // collector role alone that hides the login fields and changes the message. The reply is a
    // default and not a queued one because both panels ask, in no fixed order.
    void missingLoginTellsManagerAndCollectorApart()
    {
        SettingsBox settings;
        backend->setDefault(kNano, FakeReply::success(json(R"({"username": "  ", "password": "", "mode": "nano"})")));
        auto manager = panel({u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt}, &settings);
        auto collector = panel({u"7"_s, u"ali"_s, u"Ali"_s, {}, std::nullopt}, &settings, nullptr, true, true);
        manager->start();
        collector->start();
        QVERIFY(QTest::qWaitFor([&] { return !manager->resolving() && !collector->resolving(); }, 3000));
        QCOMPARE(manager->message(), translate("nano_missing_settings"));
        QVERIFY(manager->loginOpen() && manager->showsLoginFields());
        QCOMPARE(collector->message(), translate("nano_missing_settings_collector"));
        QVERIFY(!collector->showsLoginFields());
    }

    // The prompt: blanks are no user name; the password goes as typed; a save fills the holder.
    void promptSavesTheCommonLogin()
    {
        SettingsBox holder;
        NanoLoginPromptModel prompt(client, NanoSettings{}, nullptr, holder.access());
        // A blank user name is refused inside the prompt; the backend has recorded no request at
        // all afterwards.
        QCoro::waitFor(prompt.save(u"   "_s, u"x"_s));
        QCOMPARE(prompt.error(), translate("nano_missing_settings"));
        QVERIFY(backend->requests().isEmpty());

        backend->enqueue(kNano, FakeReply::failure(u"Refused"_s, 422));
        // The user name is trimmed to "ubnt" while " p w " keeps its blanks, since blanks can be
        // part of a password. After the refusal the prompt is no longer busy, so the same prompt
        // can save again below.
        QCoro::waitFor(prompt.save(u" ubnt "_s, u" p w "_s));
        QCOMPARE(prompt.error(), u"Refused"_s);
        QVERIFY(!prompt.busy());
        const RecordedRequest sent = backend->last();
        QCOMPARE(fieldNames(sent), (QStringList{u"action"_s, u"username"_s, u"password"_s, u"mode"_s}));
        QCOMPARE(sent.field(u"username"_s), u"ubnt"_s);
        QCOMPARE(sent.field(u"password"_s), u" p w "_s);

        backend->enqueue(
            kNano, FakeReply::success(json(R"({"username": "ubnt", "password": " p w ", "mode": "router"})")));
        prompt.setMode(u"router"_s);
        QSignalSpy saved(&prompt, &NanoLoginPromptModel::saved);
        QCoro::waitFor(prompt.save(u"ubnt"_s, u" p w "_s));
        QCOMPARE(saved.size(), 1);
        // The login reaches the holder through the access functions, so whatever reads the same
        // holder sees it without another request.
        QVERIFY(holder.value() && holder.value()->dialsOnRouter());
    }

    // An address is required and checked only for the router placement; an own login needs a user
    // name, and a password unless one is already saved. Each failing row breaks one of these
    // rules, so a wrong result points at the rule concerned.
    void setupValidation_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("passes");
        QTest::newRow("router, good ip") << u"router"_s << u"10.0.0.2"_s << false << QString() << QString() << false
                                         << true;
        QTest::newRow("router, part above 255")
            << u"router"_s << u"10.0.0.256"_s << false << QString() << QString() << false << false;
        QTest::newRow("router, three parts")
            << u"router"_s << u"10.0.0"_s << false << QString() << QString() << false << false;
        QTest::newRow("router, empty") << u"router"_s << QString() << false << QString() << QString() << false << false;
        QTest::newRow("router, scheme in capitals")
            << u"router"_s << u"HTTP://10.0.0.2"_s << false << QString() << QString() << false << true;
        // Passes although "junk" is no address: with the nano placement the IP text is not used,
        // and buildConfig() leaves it out.
        QTest::newRow("nano, any ip text")
            << u"nano"_s << u"junk"_s << false << QString() << QString() << false << true;
        QTest::newRow("own, no user") << u"nano"_s << QString() << true << u"  "_s << u"p"_s << false << false;
        QTest::newRow("own, no password")
            << u"nano"_s << QString() << true << u"admin"_s << QString() << false << false;
        // The saved column makes the loaded setup report has_password, so an empty password field
        // means that the stored one is kept.
        QTest::newRow("own, password kept")
            << u"nano"_s << QString() << true << u"admin"_s << QString() << true << true;
    }
    void setupValidation()
    {
        QFETCH(QString, placement);
        QFETCH(QString, ip);
        QFETCH(bool, own);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, saved);
        QFETCH(bool, passes);
        QByteArray cfg = R"({"cfg": {"placement": "nano", "own_login": )" + QByteArray(saved ? "1" : "0")
            + R"(, "has_password": )" + QByteArray(saved ? "true" : "false") + R"(, "login_port": 8080}})";
        backend->enqueue(kNano, FakeReply::success(json(cfg.constData())));
        NanoSetupModel model(
            client, {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, QString(), QString(), std::nullopt}, nullptr, false);
        // Loading comes first, so that the model knows the saved password flag and the port 8080
        // before the form is typed over.
        QCoro::waitFor(model.loadRadioConfig());
        model.setPlacement(placement);
        model.setNanoIpText(ip);
        model.setOwnLogin(own);
        model.setUserText(user);
        model.setPasswordText(password);
        QCOMPARE(model.validate().isEmpty(), passes);
        if (passes && placement == u"router"_s)
            QCOMPARE(model.buildConfig().nanoIp, u"10.0.0.2"_s);
        if (placement == u"nano"_s)
            QCOMPARE(model.buildConfig().nanoIp, QString());
        // The test never sets a port, so 8080 can only come from the loaded setup. It is kept
        // while the own login is on and goes back to 0 when it is off.
        QCOMPARE(model.buildConfig().loginPort, own ? 8080 : 0);
    }

    // A manager opening from a refused reading types the device's own login at once; a viewer
    // only sees that it was refused.
    void refusedReadingOpensTheOwnLogin()
    {
        NanoReading refused;
        refused.status = u"auth_error"_s;
        // A default reply, since two models load. With a null cfg the form is filled from the rest
        // of the answer: the placement from mode, the address from legacy_ip.
        backend->setDefault(
            kNano, FakeReply::success(json(R"({"cfg": null, "legacy_ip": "10.9.9.9", "mode": "router"})")));
        NanoSetupModel manager(
            client, {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, QString(), QString(), refused}, nullptr, false);
        // Same parameters and same refused reading as the manager; the last argument alone makes
        // this one a viewer. Any difference below therefore comes from that right.
        NanoSetupModel viewer(
            client, {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, QString(), QString(), refused}, nullptr, true);
        QCoro::waitFor(manager.loadRadioConfig());
        QCoro::waitFor(viewer.loadRadioConfig());
        QCOMPARE(manager.placement(), u"router"_s);
        QCOMPARE(manager.nanoIpText(), u"10.9.9.9"_s);
        QVERIFY(manager.ownLogin());
        QCOMPARE(manager.refusal(), u"one"_s);
        QVERIFY(!viewer.ownLogin());
        QCOMPARE(viewer.refusal(), u"one"_s);
        // Neither call may reach the backend for a viewer. The refusal sits in the model itself,
        // so it holds even when a screen calls these methods directly.
        QCoro::waitFor(viewer.save());
        QCoro::waitFor(viewer.findIp());
        QCOMPARE(actionRequests(*backend, u"save_sub_cfg"_s).size(), 0);
        QCOMPARE(actionRequests(*backend, u"find_ip"_s).size(), 0);
    }

    // The setup's requests: fields in the backend's order, the password only when typed, the
    // current address only when known, a save reply without its setup is a failure.
    void setupRequestsCarryTheConfigFields()
    {
        const NanoScreensApi api(client);
        NanoConfig config;
        config.placement = u"router"_s;
        config.nanoIp = u"10.0.0.2"_s;
        config.brand = u"tplink"_s;
        config.ownLogin = true;
        config.loginUser = u"admin"_s;
        config.loginPort = 8080;
        // The reply reports success but has no cfg in it. Without a setup there is nothing to
        // return as saved, so the call fails and hands on the reply's own message, "Kept".
        backend->enqueue(kNano, FakeReply::success(json(R"({"saved": true})"), u"Kept"_s));
        // The empty QString is the current address and leaves current_ip out of the fields; the
        // password is given and goes out with its blanks.
        const auto failed = QCoro::waitFor(api.saveNanoSubConfig(config, QString(), u" pw "_s, u"7"_s, u"ali"_s));
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.error().message, u"Kept"_s);
        RecordedRequest sent = backend->last();
        QCOMPARE(fieldNames(sent),
            (QStringList{u"action"_s, u"router_id"_s, u"username"_s, u"placement"_s, u"nano_ip"_s, u"brand"_s,
                u"own_login"_s, u"login_user"_s, u"login_pass"_s, u"login_port"_s}));
        QCOMPARE(sent.field(u"login_pass"_s), u" pw "_s);
        QCOMPARE(sent.field(u"own_login"_s), u"1"_s);

        backend->enqueue(kNano, FakeReply::success(json(R"({"cfg": {"placement": "router", "nano_ip": "10.0.0.2"}})")));
        // The reverse case: std::nullopt stands for a password that was not typed and drops
        // login_pass, which differs from sending an empty one. The known address is appended as
        // the last field.
        const auto saved = QCoro::waitFor(api.saveNanoSubConfig(config, u"10.5.5.5"_s, std::nullopt, u"7"_s, u"ali"_s));
        QVERIFY(saved.isSuccess());
        QCOMPARE(saved.value().nanoIp, u"10.0.0.2"_s);
        sent = backend->last();
        QVERIFY(!fieldNames(sent).contains(u"login_pass"_s));
        QCOMPARE(fieldNames(sent).last(), u"current_ip"_s);
    }

    // The IP search: a first answer without a Nano elsewhere asks the sectors live; candidates at
    // the session's address and home routers are left out; a single Nano is taken.
    void ipSearchTakesTheOnlyNano()
    {
        backend->enqueue(kNano, FakeReply::success(json(R"({"cfg": null, "mode": "router"})")));
        NanoSetupModel model(client,
            {u"orvex"_s, u"7"_s, u"ali"_s, u"Ali"_s, u"10.5.5.5"_s, u"aa:bb:cc:dd:ee:ff"_s, std::nullopt}, nullptr,
            false);
        QCoro::waitFor(model.loadRadioConfig());
        backend->enqueue(kNano, FakeReply::success(json(R"({"candidates": [{"ip": "10.5.5.5", "answers": "airos"}],
            "searched": {"sectors": 4}})")));
        backend->enqueue(kNano, FakeReply::success(json(R"({"candidates": [
            {"ip": "10.5.5.5", "answers": "airos"}, {"ip": "10.7.0.3", "answers": "home_router"},
            {"ip": "", "source": "sector", "via": "North"},
            {"ip": "10.7.0.4", "answers": "tplink", "answers_model": "CPE510"},
            {"ip": "10.7.0.5", "answers": "offline"}], "searched": {"sectors": "9"}})")));
        QSignalSpy picked(&model, &NanoSetupModel::candidatePicked);
        QCoro::waitFor(model.findIp());
        const auto searches = actionRequests(*backend, u"find_ip"_s);
        QCOMPARE(searches.size(), 2);
        QCOMPARE(searches.first().field(u"q"_s), u"aa:bb:cc:dd:ee:ff"_s);
        QVERIFY(fieldNames(searches.first()).indexOf(u"live"_s) < 0);
        QCOMPARE(searches.last().field(u"live"_s), u"1"_s);
        QVERIFY(model.candidates());
        QCOMPARE(model.candidates()->size(), 2);
        // The count follows the latest answer: the live search's "9", sent as text, replaces the 4
        // of the first one.
        QCOMPARE(model.searchedCount(), 9);
        QCOMPARE(model.searchSector(), u"North"_s);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(model.nanoIpText(), u"10.7.0.4"_s);
        // Picking a candidate also fills the detection, with the brand from "answers" and the
        // model from "answers_model".
        QCOMPARE(model.detection()->brand, u"tplink"_s);
        QCOMPARE(model.detection()->model, u"CPE510"_s);
        QCOMPARE(model.make(), u"auto"_s); // the chosen make stays

        // A Nano at another address in the first answer: no live search; two Nanos: none taken.
        backend->enqueue(kNano, FakeReply::success(json(R"({"candidates": [
            {"ip": "10.7.0.6", "answers": "airos"}, {"ip": "10.7.0.7", "answers": "mikrotik"}]})")));
        QCoro::waitFor(model.findIp());
        QVERIFY2(model.message().isEmpty(), qPrintable(model.message()));
        // The total goes from 2 to 3, so this search made one request.
        QCOMPARE(actionRequests(*backend, u"find_ip"_s).size(), 3);
        QCOMPARE(model.candidates()->size(), 2);
        QCOMPARE(picked.size(), 1);
    }

    // The search stays on offer without a MAC, and findIp() then explains why it cannot run
    // instead of asking the backend. The phase must be empty afterwards, or the screen would look
    // as if it were still searching.
    void ipSearchWithoutMacAsksNothing()
    {
        backend->enqueue(kNano, FakeReply::success(json(R"({"cfg": null})")));
        NanoSetupModel model(
            client, {u"el"_s, u"el-3"_s, u"ali"_s, u"Ali"_s, u"10.5.5.5"_s, QString(), std::nullopt}, nullptr, false);
        QCoro::waitFor(model.loadRadioConfig());
        QVERIFY(model.canSearchIp());
        QCoro::waitFor(model.findIp());
        QVERIFY(model.message().startsWith(u"The MAC this subscription"_s));
        QCOMPARE(actionRequests(*backend, u"find_ip"_s).size(), 0);
        QVERIFY(model.searchPhase().isEmpty());
    }

    // The discovery: a failed add keeps its rows addable and says why; a successful one marks them.
    void discoveryAddsConfirmedRows()
    {
        backend->enqueue(kNano, FakeReply::success(json(R"({"rows": [
            {"u": "a", "status": "found", "ip": "10.0.0.1"},
            {"u": "b", "status": "found", "ip": "10.0.0.2", "saved_ip": "10.0.0.2"},
            {"u": "c", "status": "maybe", "ip": "10.0.0.3"},
            {"u": "d", "status": "found", "ip": "10.0.0.4"}], "counts": {"found": 3}, "devices": 5})")));
        NanoDiscoverModel model(client, u"7"_s, nullptr);
        QCoro::waitFor(model.findAllNanoRadios());
        // Two rows, although the answer counts three as found: "b" already has this address saved
        // and "c" is only a maybe, which leaves "a" and "d".
        QCOMPARE(model.confirmedRows().size(), 2);

        // The add is refused, so nothing may be marked as added and addingAll has to be cleared;
        // otherwise the two rows could not be tried again.
        backend->enqueue(kNano, FakeReply::failure(u"Locked"_s, 423));
        QCoro::waitFor(model.addAllConfirmed());
        QCOMPARE(model.error(), u"Locked"_s);
        QVERIFY(model.added().isEmpty());
        QVERIFY(!model.addingAll());
        QCOMPARE(model.confirmedRows().size(), 2);
        // Compared as exact text: compact JSON with just the user name and the address of each
        // confirmed row, in the order of the list.
        QCOMPARE(actionRequests(*backend, u"add_found"_s).last().field(u"items"_s),
            u"[{\"u\":\"a\",\"ip\":\"10.0.0.1\"},{\"u\":\"d\",\"ip\":\"10.0.0.4\"}]"_s);

        backend->enqueue(kNano, FakeReply::success(json(R"({"added": 1})")));
        QSignalSpy added(&model, &NanoDiscoverModel::rowsAdded);
        // Row 2 is "c", the maybe. addRows() takes it because it was named explicitly, whereas
        // addAllConfirmed() leaves such rows out.
        QCoro::waitFor(model.addRows({model.result()->rows.at(2)}));
        QCOMPARE(added.size(), 1);
        QCOMPARE(model.added().value(u"c"_s), u"10.0.0.3"_s);
        QCOMPARE(model.confirmedRows().size(), 2); // an unconfirmed row never counts
    }

    // Save, test and remove of a subscriber's setup against the sample backend.
    void setupRoundTripAgainstTheSampleBackend()
    {
        // A fixed day and time keep the sample data the same on whatever day the test runs.
        sample::SampleBackend::Options options;
        options.subscribers = 40;
        options.today = QDate(2026, 12, 1);
        options.clock = [] { return QDateTime(QDate(2026, 12, 1), QTime(12, 0)); };
        sample::SampleBackend sample(options);
        QVERIFY(sample.start() != 0);
        const sample::User* manager = sample.world().userByUsername(u"manager"_s);
        QVERIFY(manager);
        const sample::Subscriber* subscriber = nullptr;
        qint64 routerId = 0;
        // Takes the first online subscriber on a router the manager owns. The callback goes on
        // being called after a hit, so both the outer condition and the callback check that
        // nothing has been found yet; otherwise a later match would replace the subscriber or its
        // router.
        for (const sample::Router& r : sample.world().routers())
            if (r.ownerId == manager->id && !subscriber)
                sample.world().forEachSubscriber(r.id, [&](const sample::Subscriber& s) {
                    if (!subscriber && s.online) {
                        subscriber = &s;
                        routerId = r.id;
                    }
                });
        QVERIFY(subscriber);
        const QString token = manager->token;
        auto real = BackendClient::configure(sample.baseUrl(), [token] { return token; });
        NanoReadingsNotifier readings([real] { return real; });
        // The values are copied out of the sample world here, so the models do not depend on its
        // records once requests start to change them.
        const NanoSetupParams params{u"orvex"_s, QString::number(routerId), subscriber->username, subscriber->name,
            subscriber->address, QString(), std::nullopt};

        NanoSetupModel model(real, params, &readings, false);
        QCoro::waitFor(model.loadRadioConfig());
        QVERIFY2(model.setup().has_value(), qPrintable(model.loadError()));
        model.setPlacement(u"router"_s);
        model.setNanoIpText(u"10.0.0.300"_s);
        QCoro::waitFor(model.save());
        QCOMPARE(model.message(), nanoInvalidIpText(true));

        // The search finds the Nano behind the subscription's MAC (live when the tables miss it).
        QCoro::waitFor(model.findIp());
        QVERIFY(model.searchPhase().isEmpty());
        // Either outcome is accepted, candidates or a message; the point is that the search ends
        // and says something.
        QVERIFY(model.candidates().has_value() || !model.message().isEmpty());
        // Set after the search and not before it, because a search that finds a single Nano writes
        // that address into the field.
        model.setNanoIpText(u"10.20.30.40"_s);
        // Tests what is in the form now: the address has not been saved yet at this point.
        QCoro::waitFor(model.test());
        QVERIFY2(model.testReading().has_value(), qPrintable(model.message()));

        QSignalSpy finished(&model, &NanoSetupModel::finished);
        QCoro::waitFor(model.save());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // The notifier is asked right after the save, with no reload in between, so the save
        // itself has to pass on both the setup and the address.
        QCOMPARE(readings.configFor(u"orvex"_s, params.routerId, params.username)->nanoIp, u"10.20.30.40"_s);
        QCOMPARE(readings.savedIpFor(u"orvex"_s, params.routerId, params.username), u"10.20.30.40"_s);

        // A fresh model with the same parameters loads the setup again, which shows that the
        // address was stored and did not just stay in the first model.
        NanoSetupModel reopened(real, params, &readings, false);
        QCoro::waitFor(reopened.loadRadioConfig());
        QVERIFY(reopened.setup() && reopened.setup()->cfg);
        QCOMPARE(reopened.nanoIpText(), u"10.20.30.40"_s);
        QSignalSpy removed(&reopened, &NanoSetupModel::finished);
        // Removing ends with the same finished signal as saving. It must also clear the notifier's
        // entry, or other screens would keep using a setup that is gone.
        QCoro::waitFor(reopened.removeConfirmed());
        QCOMPARE(removed.size(), 1);
        QVERIFY(!readings.configFor(u"orvex"_s, params.routerId, params.username));

        NanoSetupModel after(real, params, &readings, false);
        QCoro::waitFor(after.loadRadioConfig());
        // The setup still loads after the removal, only without a cfg: "nothing saved" is a normal
        // answer and not a load error.
        QVERIFY(after.setup() && !after.setup()->cfg);
    }
};

// A core application is enough here too, but its event loop is needed: the HTTP requests, the
// timers and the waits in the tests all run on it.
QTEST_GUILESS_MAIN(TestNanoScreens)
#include "tst_nano_screens.moc"
