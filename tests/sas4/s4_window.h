/*
 * Puts a running controller, its provider scope, a root widget and a navigator into one object
 * that a test keeps alive while it works on a screen. Construction fixes the language, passphrase
 * and overrides first, then registers the areas and finds the SAS4 part. A test then usually calls
 * signIn, which also waits for the lists, makes a page with build, shows it with showHome and
 * finds open dialogs with modal. Some state is global to the process, such as settings, pins and
 * the root navigator, so two windows should not exist at once.
 */
#pragma once

// The SAS4 screens over a controller signed in to the sample backend on 127.0.0.1, its SAS4
// panel at "sas4/" signed in as the sample reseller, the areas registered as the program does.

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/shell/area_registration.h"
#include "tests/support/navigator_root.h"
#include "tests/support/sample_controller_fixture.h"

#include <QTest>
#include <QVBoxLayout>

namespace orvex::test {

// The backend options and the program's deployment settings both take this value; the two sides
// have to agree on the passphrase.
inline const QString kS4TestPass = QStringLiteral("screens-pass-5");

inline sample::SampleBackend::Options s4World(int subscribers = 300, std::chrono::milliseconds delay = {})
{
    sample::SampleBackend::Options o;
    o.sas4Passphrase = kS4TestPass;
    o.subscribers = subscribers;
    o.delay = delay;
    return o;
}

struct S4Window
{
    // The look's language, which the controller's start would set back to its stored one.
    QString language = languageCodeOf();
    // Stays after `language`: members are initialised in declaration order, so the language is
    // read before this fixture starts the controller.
    SampleControllerFixture f;
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;
    Sas4SessionPart* part = nullptr;

    explicit S4Window(
        const QString& user = QStringLiteral("manager"), int subscribers = 300, std::chrono::milliseconds delay = {})
        : f(user, s4World(subscribers, delay))
    {
        // The screens speak the signed-in user's language, as the backend gives it.
        f.sample.world().userByUsername(user)->lang = language;
        LanguageScope::current().setCode(language);
        // Changes a copy of the current settings, so everything except the passphrase keeps its
        // value.
        DeploymentSettings settings = deploymentSettings();
        settings.sas4PayloadPassphrase = kS4TestPass;
        overrideDeploymentSettingsForTests(settings);
        s4pins::clearForTests();
        setSas4Language(languageCodeOf());
        scope.overrideWithValue(localStoreProvider, f.store);
        // A shared_ptr with an empty owner: it points to the controller but never deletes it,
        // since the fixture owns it. The scope is declared after the fixture and is therefore
        // destroyed before it.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), f.controller.get()));
        registerAreas(scope.read(areaRegistryProvider));
        part = f.controller->registry().part<Sas4SessionPart>();
        navigator = fillRootWithNavigator(root);
    }
    ~S4Window()
    {
        // The global pointer is cleared before the navigator is deleted, so nothing can reach a
        // deleted one through it. The delete comes while the root widget still exists.
        setRootNavigator(nullptr);
        delete navigator;
        s4pins::setWriter({});
    }
    QString panelUrl() const { return f.sample.baseUrl() + QStringLiteral("sas4"); }
    // Signs the sample reseller in and waits for the four lists.
    bool signIn()
    {
        // Starts as a failure text, and an empty value means success, so a sign-in that never
        // finished cannot pass for a good one.
        std::optional<QString> failed = QStringLiteral("not run");
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            auto signing = part->session().signIn(panelUrl(), QStringLiteral("s4manager"), QStringLiteral("s4pass"));
            failed = co_await signing;
            done = true;
        };
        auto task = run();
        if (!QTest::qWaitFor([&] { return done; }, 20'000) || failed)
            return false;
        return waitForLists();
    }
    bool waitForLists()
    {
        // Both conditions count: a refresh must have completed, and none may be running, or a test
        // could read lists that are about to change.
        return QTest::qWaitFor([&] { return part->state().lastRefresh.has_value() && !part->state().busy; }, 20'000);
    }
    QWidget* build(QLatin1StringView route, const std::any& argument = {})
    {
        return scope.read(pageTableProvider).build(QString(route), scope, argument);
    }
    void showHome(QWidget* home)
    {
        navigator->setHome(home);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
    template <typename T> T* modal() const
    {
        // Dialogs that are already closing are passed over. findChild searches below the content
        // widget, so a T that is itself the content is not found. The cast is needed because this
        // method is const and the host lookup takes a plain pointer.
        for (OverlayEntry* entry : OverlayHost::of(const_cast<QWidget*>(&root))->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* content = route->content()->findChild<T*>())
                    return content;
        return nullptr;
    }
    void closeModals()
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry))
                route->closeWith(std::nullopt);
        // Closed routes may stay in the host for a while, so this waits up to three seconds for
        // the layer to be empty before the test opens another dialog.
        QVERIFY(QTest::qWaitFor([&] { return OverlayHost::of(&root)->entries(OverlayLayer::modal).isEmpty(); }, 3000));
    }
};

} // namespace orvex::test
