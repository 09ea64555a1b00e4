/*
 * Builds the choice screen in a window over a store file and real notifiers, so a test can open
 * the same path again and see what an earlier screen left. The order counts: the store opens
 * first, both notifiers follow the user, and the screen comes last, handed notifiers that already
 * know who is signed in.
 */
#pragma once

#include "app/base/texts.h"
#include "app/kit/overlay_host.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/system_choice_screen.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex::test {

// The store, the notifiers and a choice screen over them in a window with its overlay, signed in
// as one user; `fetch` answers the account's systems record.
struct ChoiceScreenFixture
{
    std::shared_ptr<LocalStore> store;
    DefaultSystemNotifier defaultSystem;
    SystemChoiceLoadedNotifier loaded;
    std::unique_ptr<ManagementSystemNotifier> systems;
    std::unique_ptr<AccountSystemsNotifier> accountSystems;
    std::unique_ptr<QWidget> window;
    SystemChoiceScreen* screen = nullptr;

    ChoiceScreenFixture(const QString& path, SecretVault* vault, const SessionUser& user, AccountSystemsFetch fetch)
    {
        store = QCoro::waitFor(LocalStore::open(path, vault));
        systems = std::make_unique<ManagementSystemNotifier>(store, defaultSystem, loaded);
        accountSystems = std::make_unique<AccountSystemsNotifier>(store, std::move(fetch));
        // Following the id starts the first systems fetch, so `fetch` is called before the window
        // exists.
        systems->followUserId(user.id);
        accountSystems->followUserId(user.id);
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        window->setLayoutDirection(textDirectionOf());
        OverlayHost::install(window.get());
        screen = new SystemChoiceScreen(*systems, defaultSystem, *accountSystems, window.get());
        screen->setGeometry(0, 0, 480, 900);
        screen->setUser(user);
    }
    // The window takes its child screen with it while the notifiers handed to that screen still
    // live.
    ~ChoiceScreenFixture()
    {
        window.reset();
        accountSystems.reset();
        systems.reset();
    }
};

} // namespace orvex::test
