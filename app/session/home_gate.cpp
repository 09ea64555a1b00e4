/*
 * Decides which home page to show from plain inputs, and derives the language and system names
 * that go with it. The checks run in a fixed order: system choice loaded, signed in, collector's
 * access, then the chosen system.
 */
#include "app/session/home_gate.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both facts are needed: a current router without a router list still leads to the router choice.
HomePage ownSystemPage(const RootGateInputs& gate)
{
    return gate.hasRouters && gate.hasRouter ? HomePage::ownSystemShell : HomePage::routerChoice;
}

} // namespace

HomePage chooseHomePage(const HomeGateInputs& in)
{
    // Comes before the sign-in check, so the login page does not appear while the choice is still
    // being read.
    if (!in.systemChoiceLoaded)
        return HomePage::splash;
    if (!in.gate.signedIn)
        return HomePage::login;

    if (in.gate.isCollector) {
        // Until the systems status is known a collector works in the own system, whatever he chose.
        if (!in.collectorAccess)
            return ownSystemPage(in.gate);
        const CollectorSystemAccess& access = *in.collectorAccess;
        // An empty system compares unequal to every value, so no choice falls past both panel
        // checks.
        if (in.system == ManagementSystem::earthlink && access.earthlink)
            return HomePage::earthlinkGate;
        if (in.system == ManagementSystem::sas4 && access.sas4)
            return HomePage::sas4Gate;
        // Catches no choice as well as a system that is not open to him: with sas4 chosen but
        // access.sas4 false, the result is systemChoice.
        if (in.system != ManagementSystem::orvex || !access.own)
            return HomePage::systemChoice;
        return ownSystemPage(in.gate);
    }

    if (!in.system)
        return HomePage::systemChoice;
    switch (*in.system) {
    case ManagementSystem::earthlink:
        return HomePage::earthlinkGate;
    case ManagementSystem::sas4:
        return HomePage::sas4Gate;
    case ManagementSystem::orvex:
        break;
    }
    return ownSystemPage(in.gate);
}

QString resolveAppLocale(QStringView languageCode)
{
    // Only whole codes match after trimming and lower-casing: " EN " gives "en", but "en-US" gives
    // "ar".
    const QString code = languageCode.trimmed().toString().toLower();
    static const QStringList supported = {u"ar"_s, u"en"_s, u"fa"_s, u"hi"_s, u"tr"_s};
    return supported.contains(code) ? code : u"ar"_s;
}

QString frameLanguage(
    const QString& appLanguage, std::optional<ManagementSystem> system, const std::optional<QString>& panelLanguage)
{
    const bool panelSystem = system == ManagementSystem::earthlink || system == ManagementSystem::sas4;
    // A panel system without a chosen panel language falls back to the app language.
    return panelSystem && panelLanguage ? *panelLanguage : appLanguage;
}

QString systemNameOf(std::optional<ManagementSystem> system)
{
    return enumName(system.value_or(ManagementSystem::orvex));
}

} // namespace orvex

namespace orvex {

QString homePageName(HomePage page)
{
    switch (page) {
    case HomePage::splash:
        return u"splash"_s;
    case HomePage::login:
        return u"login"_s;
    case HomePage::earthlinkGate:
        return u"earthlinkGate"_s;
    case HomePage::sas4Gate:
        return u"sas4Gate"_s;
    case HomePage::systemChoice:
        return u"systemChoice"_s;
    case HomePage::ownSystemShell:
        return u"ownSystemShell"_s;
    case HomePage::routerChoice:
        return u"routerChoice"_s;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace orvex
