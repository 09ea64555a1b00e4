#pragma once

#include "app/net/session_user.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// How the session tells the backend the signed-in user's look: the profile's endpoint is the
// account area's, which keeps this for the session (found with `part<ThemeSync>()`).
struct ThemeSync
{
    static constexpr const char* kSessionPartName = "ThemeSync";
    // Sends `user`'s names and language with `themeMode` through `client`: the profile as the
    // backend then holds it, none when it was not saved.
    std::function<QCoro::Task<std::optional<SessionUser>>(
        std::shared_ptr<BackendClient> client, SessionUser user, QString themeMode)>
        send;
};

} // namespace orvex
