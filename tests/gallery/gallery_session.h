#pragma once

#include "app/net/session_user.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvex {
class AppController;
class LocalStore;
struct StartupState;
namespace test {
class FakeBackend;
}
} // namespace orvex

namespace orvex::gallery {

// A store of its own in a temporary folder of the gallery run; nullptr when it did not open.
std::shared_ptr<LocalStore> freshGalleryStore();

// A controller signed in as `user` over `store`, living with `owner`. Nothing leaves the machine:
// the session's start-up requests go to a local fake backend owned by `owner` too.
// `script` sets the fake backend's answers before the controller starts.
AppController* galleryController(QWidget* owner, std::shared_ptr<LocalStore> store, SessionUser user,
    const std::function<void(test::FakeBackend&)>& script = {},
    const std::function<void(StartupState&)>& startWith = {});

// Starts a gallery session on router "7", "Tower", the router of the debts pictures.
void onGalleryTower(StartupState& startup);

} // namespace orvex::gallery
