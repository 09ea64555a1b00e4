// Gallery pages of the guided tours over the system choice screen: the intro notice counting
// down and ready, and tour steps with the card below and above its anchor.

#include "app/base/texts.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/guide_tour_overlay.h"
#include "app/kit/overlay_host.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/system_choice_screen.h"
#include "tests/gallery/gallery.h"
#include "tests/support/memory_vault.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::gallery;

namespace {

// The store and notifiers behind one choice screen; goes after the screen.
class ChooserModel final : public QObject
{
public:
    explicit ChooserModel(QObject* parent) : QObject(parent)
    {
        store = QCoro::waitFor(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), &vault));
        systems = std::make_unique<ManagementSystemNotifier>(store, defaultSystem, loaded);
        accountSystems = std::make_unique<AccountSystemsNotifier>(
            store, []() -> QCoro::Task<std::optional<AccountSystemsStatus>> { co_return std::nullopt; });
        systems->followUserId(u"g1"_s);
        accountSystems->followUserId(u"g1"_s);
    }

    QTemporaryDir dir;
    test::MemoryVault vault;
    std::shared_ptr<LocalStore> store;
    DefaultSystemNotifier defaultSystem;
    SystemChoiceLoadedNotifier loaded;
    std::unique_ptr<ManagementSystemNotifier> systems;
    std::unique_ptr<AccountSystemsNotifier> accountSystems;
};

// A window-like root with the choice screen of a signed-in manager; `then` runs once it is shown.
QWidget* chooserRoot(std::function<void(QWidget* root, SystemChoiceScreen* screen)> then)
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(root); // the screen is made once the model exists
    layout->addWidget(holder);
    auto* model = new ChooserModel(root);
    auto* screen = new SystemChoiceScreen(*model->systems, model->defaultSystem, *model->accountSystems);
    delete layout->replaceWidget(holder, screen); // the holder's item is ours to delete
    delete holder;
    model->setParent(nullptr);
    QObject::connect(root, &QObject::destroyed, model, [model] { delete model; });
    SessionUser user;
    user.id = u"g1"_s;
    user.username = u"ahmed"_s;
    user.displayName = tr2("أحمد كريم", "Ahmed Karim");
    user.role = u"admin"_s;
    screen->setUser(user);
    OverlayHost::install(root);
    // After the entrance has landed.
    whenSettled(root, [root, screen, then] { then(root, screen); });
    return root;
}

QWidget* makeIntroPage(bool counting)
{
    return chooserRoot([counting](QWidget* root, SystemChoiceScreen* screen) {
        [](QWidget* c) -> QCoro::Task<> {
            auto intro = showGuideIntro(c);
            co_await std::move(intro);
        }(screen);
        auto* notice = root->findChild<GuideIntroNotice*>();
        if (!counting || !notice)
            return;
        // Held halfway through its seconds, as the reader sees it then.
        for (ValueAnimation* countdown : notice->findChildren<ValueAnimation*>(Qt::FindDirectChildrenOnly))
            QObject::connect(countdown, &ValueAnimation::valueChanged, countdown, [countdown](qreal value) {
                if (value >= 0.5 && !countdown->isHeld())
                    countdown->holdAt(0.5);
            });
    });
}

QWidget* makeTourPage(int step)
{
    return chooserRoot([step](QWidget* root, SystemChoiceScreen* screen) {
        LanguageScope::current();
        auto* route = new GuideTourRoute(systemChooserTour().buildSteps(screen), root);
        OverlayHost::of(root)->insert(route, OverlayLayer::modal);
        whenSettled(route, [route, step] { route->overlay()->goToStep(step); });
    });
}

// The pointer on its own, a few seconds into its run over the cards.
GalleryRegistrar pointer{
    {u"guide-pointer-chooser"_s, [] { return chooserRoot([](QWidget*, SystemChoiceScreen*) {}); }, {480, 900},
        [](QWidget* root) {
            const auto* pointer = root->findChild<GuidePointer*>();
            return pointer && pointer->model()->phase() >= GuidePointerModel::Phase::orbit;
        }}};
GalleryRegistrar introCounting{{u"guide-intro"_s, [] { return makeIntroPage(true); }, {480, 900}}};
GalleryRegistrar introReady{{u"guide-intro-ready"_s, [] { return makeIntroPage(false); }, {480, 900}}};
GalleryRegistrar tourCard{{u"guide-tour-card"_s, [] { return makeTourPage(1); }, {480, 900}}};
GalleryRegistrar tourAccount{{u"guide-tour-account"_s, [] { return makeTourPage(3); }, {480, 900}}};

} // namespace
