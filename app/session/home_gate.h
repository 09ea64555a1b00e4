#pragma once

#include "app/base/enums.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace orvex {

// The four facts of the application state that the home chooser decides on. The root rebuilds
// the home only when one of them changes.
struct RootGateInputs
{
    bool signedIn = false; // the state holds a token
    bool hasRouters = false; // the account has at least one router
    bool hasRouter = false; // a current router is chosen
    bool isCollector = false; // the signed-in user's role is "collector"

    bool operator==(const RootGateInputs&) const = default;
};

// Which systems a collector's manager opened to him; unknown (none) until the account's systems
// status has been read.
struct CollectorSystemAccess
{
    bool earthlink = false;
    bool sas4 = false;
    bool own = false;

    bool operator==(const CollectorSystemAccess&) const = default;
};

// The pages the home chooser can show.
enum class HomePage {
    splash, // plain page in the theme's background until the system choice is read
    login,
    earthlinkGate,
    sas4Gate,
    systemChoice,
    ownSystemShell, // "/tabs"
    routerChoice, // "/routers"
};

struct HomeGateInputs
{
    bool systemChoiceLoaded = false;
    std::optional<ManagementSystem> system;
    RootGateInputs gate;
    std::optional<CollectorSystemAccess> collectorAccess;

    bool operator==(const HomeGateInputs&) const = default;
};

// The home page for these inputs. Pure: the same inputs always give the same page.
HomePage chooseHomePage(const HomeGateInputs& inputs);

// The locale code of the application for a language code: "ar", "en", "fa", "hi" or "tr";
// "ku" and every other code give "ar".
QString resolveAppLocale(QStringView languageCode);

// The language of the application frame: the panel systems' own language while EarthLink or
// SAS4 is current and one has been chosen there, else the app language.
QString frameLanguage(
    const QString& appLanguage, std::optional<ManagementSystem> system, const std::optional<QString>& panelLanguage);

// The name the backend client sends as the current system: the own system's when none is chosen.
QString systemNameOf(std::optional<ManagementSystem> system);

} // namespace orvex

namespace orvex {

// "splash", "login", "earthlinkGate", "sas4Gate", "systemChoice", "ownSystemShell", "routerChoice".
QString homePageName(HomePage page);

} // namespace orvex
