#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

// Addresses, client ids and store-review values that differ per deployment. None of them is built
// into the code: they come from "deployment.ini" in the data folder, and each can be overridden by
// an environment variable (named beside the field).
struct DeploymentSettings
{
    // The maker's backend, ending in "/" (ORVEX_BASE_URL); the default of the "base_url" preference.
    QString backendBaseUrl;
    // The maker's public site, shown as a link where the app advertises itself (ORVEX_SITE_URL).
    QString siteAddress;
    // The host name whose look-up tells the connectivity check that the Internet answers
    // (ORVEX_PROBE_HOST); empty keeps the client's own.
    QString probeHost;
    // EarthLink's reseller API, ending in "api/reseller/" (ORVEX_EARTHLINK_API_BASE).
    QString earthlinkApiBase;
    // EarthLink's admin portal; "Support/Tickets.aspx" is appended to it (ORVEX_EARTHLINK_PORTAL_URL).
    QString earthlinkTicketsPortalUrl;
    // EarthLink's hosted help centre; "api/v2/help_center/" is appended to it (ORVEX_HELP_CENTRE_URL).
    QString helpCentreUrl;
    // Host of EarthLink's support chat page (ORVEX_EARTHLINK_CHAT_HOST).
    QString earthlinkChatHost;
    // Google sign-in client ids; empty means Google sign-in is unavailable (ORVEX_GOOGLE_CLIENT_ID,
    // ORVEX_GOOGLE_SERVER_CLIENT_ID).
    QString googleClientId;
    QString googleServerClientId;
    // Store-review sign-in: backend user names in lower case (ORVEX_REVIEW_BACKEND_USERS, comma
    // separated), the demo EarthLink user and password (ORVEX_REVIEW_EARTHLINK_USER,
    // ORVEX_REVIEW_EARTHLINK_PASSWORD). All empty disables the review sign-in.
    QStringList reviewBackendUsers;
    QString reviewEarthlinkUser;
    QString reviewEarthlinkPassword;
    // Passphrase of the SAS4 panels' encrypted request bodies (ORVEX_SAS4_PAYLOAD_PASSPHRASE).
    QString sas4PayloadPassphrase;
    // XYZ tile addresses of the maps with "{z}", "{x}" and "{y}" in them (ORVEX_MAP_TILE_URL,
    // ORVEX_MAP_SATELLITE_TILE_URL), and the credit the tiles' maker asks for, drawn on the map
    // (ORVEX_MAP_ATTRIBUTION). Without a tile address the maps draw a plain grid; without a
    // satellite address they offer no satellite view.
    QString mapTileUrl;
    QString mapSatelliteTileUrl;
    QString mapAttribution;

    bool operator==(const DeploymentSettings&) const = default;
};

// The settings of this run, loaded on first use from dataFolder() + "/deployment.ini" (or the file
// named by ORVEX_DEPLOYMENT_FILE) with the environment's overrides applied. A missing file leaves
// every value empty.
const DeploymentSettings& deploymentSettings();

// Reads one settings file and applies the environment; what deploymentSettings() does once.
DeploymentSettings loadDeploymentSettings(const QString& iniPath);

// Replaces the settings of this run (tests).
void overrideDeploymentSettingsForTests(const DeploymentSettings& settings);

// The folder the host loaded the application library from; it holds "deployment.ini". Set by the
// entry point from what the host hands over; defaults to "data" beside the running program.
QString dataFolder();
void setDataFolder(const QString& folder);

} // namespace orvex
