// Gallery page of the account switcher: three saved accounts over a screen, the current one
// marked, a collector and a staff account whose session ended.

#include "app/core/app_controller.h"
#include "app/core/deployment.h"
#include "app/core/local_store.h"
#include "app/core/startup_state.h"
#include "app/core/texts.h"
#include "app/core/ui/saved_accounts_sheet.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::gallery;

namespace {

QCoro::Task<> openStore(QString path, std::shared_ptr<LocalStore>* out)
{
    *out = co_await LocalStore::open(path, nullptr);
}

std::shared_ptr<LocalStore> freshStore()
{
    static QTemporaryDir dir;
    static int n = 0;
    std::shared_ptr<LocalStore> store;
    auto opening = openStore(dir.filePath(QStringLiteral("prefs-%1.sqlite").arg(++n)), &store);
    QElapsedTimer t;
    t.start();
    while (!store && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return store;
}

SavedAccount account(const QString& id, const QString& username, const QString& name, const QString& role,
                     const QString& token, qint64 lastUsedAt)
{
    SavedAccount a;
    a.userId = id;
    a.username = username;
    a.displayName = name;
    a.role = role;
    a.token = token;
    a.lastUsedAt = lastUsedAt;
    return a;
}

QWidget* savedAccountsPage()
{
    QWidget* root = makeScreenRoot(tr2("الديون", "Debts"));
    // Nothing leaves the machine: the session's start-up request goes to a local fake.
    auto* backend = new test::FakeBackend(root);
    DeploymentSettings deployment;
    deployment.backendBaseUrl = backend->baseUrl();
    overrideDeploymentSettingsForTests(deployment);

    std::shared_ptr<LocalStore> store = freshStore();
    if (!store)
        return root;
    store->upsertSavedAccount(account(QStringLiteral("15"), QStringLiteral("ahmed.k"), tr2("أحمد كريم", "Ahmed Karim"),
                                      QStringLiteral("admin"), QStringLiteral("tok-a"), 30));
    store->upsertSavedAccount(account(QStringLiteral("16"), QStringLiteral("sara.collector"),
                                      tr2("سارة علي", "Sara Ali"), QStringLiteral("collector"),
                                      QStringLiteral("tok-b"), 20));
    store->upsertSavedAccount(account(QStringLiteral("17"), QStringLiteral("noor.support"),
                                      tr2("فريق دعم شبكة النور للإنترنت", "Al-Noor Internet support team"),
                                      QStringLiteral("super_admin"), QString(), 10));

    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = QStringLiteral("tok-a");
    startup->settings.language = languageCodeOf();
    SessionUser user;
    user.id = QStringLiteral("15");
    user.username = QStringLiteral("ahmed.k");
    user.role = QStringLiteral("admin");
    user.lang = languageCodeOf();
    startup->user = user;
    AppController::Options options;
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    auto* controller = new AppController(store, startup, options, root);
    QTimer::singleShot(0, root, [root, controller] { showSavedAccountsSheet(root, *controller); });
    return root;
}

GalleryRegistrar sheet{{QStringLiteral("saved-accounts-sheet"), savedAccountsPage, {420, 760}, 300}};

} // namespace
