/*
 * Gives gallery pages a local store and a signed-in controller over a fake backend. A page opens
 * the store first, fills it if needed and passes it on with its user. The backend address is set
 * before the controller is built.
 */
#include "tests/gallery/gallery_session.h"

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "tests/support/fake_backend.h"
#include "tests/support/shell_areas.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTask>

namespace orvex::gallery {

std::shared_ptr<LocalStore> freshGalleryStore()
{
    // One temporary directory serves all stores until the program ends, and the counter gives each
    // call its own file: prefs-1.sqlite, then prefs-2.sqlite.
    static QTemporaryDir dir;
    static int n = 0;
    auto opening = LocalStore::open(dir.filePath(QStringLiteral("prefs-%1.sqlite").arg(++n)), nullptr);
    return QCoro::waitFor(std::move(opening));
}

AppController* galleryController(QWidget* owner, std::shared_ptr<LocalStore> store, SessionUser user,
    const std::function<void(test::FakeBackend&)>& script, const std::function<void(StartupState&)>& startWith)
{
    auto* backend = new test::FakeBackend(owner);
    if (script)
        script(*backend);
    DeploymentSettings deployment;
    deployment.backendBaseUrl = backend->baseUrl();
    overrideDeploymentSettingsForTests(deployment);

    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = QStringLiteral("tok-a");
    startup->settings.language = languageCodeOf();
    user.lang = languageCodeOf();
    startup->user = user;
    // Runs after the defaults, so a page can replace the token, language or user set above.
    if (startWith)
        startWith(*startup);
    AppController::Options options;
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    return new AppController(std::move(store), startup, test::shellAreas(), options, owner);
}

void onGalleryTower(StartupState& startup)
{
    startup.settings.routerId = QStringLiteral("7");
    startup.settings.routerName = QStringLiteral("Tower");
}

} // namespace orvex::gallery
