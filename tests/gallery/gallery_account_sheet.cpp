// Gallery pages of the account sheet over a screen: a manager's entries and a collector's, and
// the change-system button.

#include "app/core/app_controller.h"
#include "app/core/deployment.h"
#include "app/core/local_store.h"
#include "app/core/management_system.h"
#include "app/core/startup_state.h"
#include "app/core/texts.h"
#include "app/core/ui/account_sheet.h"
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
    auto opening = openStore(dir.filePath(QStringLiteral("account-%1.sqlite").arg(++n)), &store);
    QElapsedTimer t;
    t.start();
    while (!store && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return store;
}

QWidget* accountSheetPage(const QString& role, const QString& name, const QString& owner)
{
    QWidget* root = makeScreenRoot(tr2("اختر نظام الإدارة", "Choose a management system"));
    // Nothing leaves the machine: the session's start-up requests go to a local fake.
    auto* backend = new test::FakeBackend(root);
    DeploymentSettings deployment;
    deployment.backendBaseUrl = backend->baseUrl();
    overrideDeploymentSettingsForTests(deployment);

    std::shared_ptr<LocalStore> store = freshStore();
    if (!store)
        return root;
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = QStringLiteral("tok-a");
    startup->settings.language = languageCodeOf();
    SessionUser user;
    user.id = QStringLiteral("15");
    user.username = role == u"collector" ? QStringLiteral("sara.collector") : QStringLiteral("ahmed.k");
    user.displayName = name;
    user.role = role;
    user.ownerName = owner;
    user.lang = languageCodeOf();
    startup->user = user;
    AppController::Options options;
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    auto* controller = new AppController(store, startup, options, root);
    QTimer::singleShot(0, root, [root, controller] { openAccountSheet(root, *controller); });
    return root;
}

QWidget* changeSystemPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = canvas(layout, 12);
    auto* defaultSystem = new DefaultSystemNotifier;
    auto* loaded = new SystemChoiceLoadedNotifier;
    defaultSystem->setParent(page);
    loaded->setParent(page);
    auto* systems = new ManagementSystemNotifier(freshStore(), *defaultSystem, *loaded, page);
    layout->addWidget(new ChangeSystemButton(*systems, page), 0, Qt::AlignHCenter);
    return page;
}

GalleryRegistrar admin{{QStringLiteral("account-sheet-admin"),
                        [] { return accountSheetPage(QStringLiteral("admin"), tr2("أحمد كريم", "Ahmed Karim"), {}); },
                        {420, 760},
                        300}};
GalleryRegistrar collector{{QStringLiteral("account-sheet-collector"),
                            [] {
                                return accountSheetPage(QStringLiteral("collector"),
                                                        tr2("سارة علي الجبوري", "Sara Ali Al-Jubouri"),
                                                        tr2("شبكة النور للإنترنت", "Al-Noor Internet"));
                            },
                            {420, 760},
                            300}};
GalleryRegistrar changeSystem{{QStringLiteral("change-system-button"), changeSystemPage, {420, 0}}};

} // namespace
