/*
 * Builds the deployment settings from an ini file and the environment, and keeps them after the
 * first use. One table of fields drives both passes: the file is read first, then each variable
 * that is set replaces the file's value. Where the file lies depends on the data folder unless a
 * variable names it, so setDataFolder has to run before the first call of deploymentSettings to
 * have a say in that.
 */
#include "app/base/deployment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace orvex {

namespace {

// Empty until the first read or an override for tests; from then on neither the file nor the
// environment is read again through deploymentSettings.
std::optional<DeploymentSettings> g_settings;
QString g_dataFolder;

// The pointer to member lets one loop fill every text setting, so a new one needs only a row in
// the table below.
struct Field
{
    const char* iniKey;
    const char* envName;
    QString DeploymentSettings::*member;
};

const Field kTextFields[] = {
    {"backend_base_url", "ORVEX_BASE_URL", &DeploymentSettings::backendBaseUrl},
    {"site_address", "ORVEX_SITE_URL", &DeploymentSettings::siteAddress},
    {"probe_host", "ORVEX_PROBE_HOST", &DeploymentSettings::probeHost},
    {"earthlink_api_base", "ORVEX_EARTHLINK_API_BASE", &DeploymentSettings::earthlinkApiBase},
    {"earthlink_tickets_portal_url", "ORVEX_EARTHLINK_PORTAL_URL", &DeploymentSettings::earthlinkTicketsPortalUrl},
    {"help_centre_url", "ORVEX_HELP_CENTRE_URL", &DeploymentSettings::helpCentreUrl},
    {"earthlink_chat_host", "ORVEX_EARTHLINK_CHAT_HOST", &DeploymentSettings::earthlinkChatHost},
    {"google_client_id", "ORVEX_GOOGLE_CLIENT_ID", &DeploymentSettings::googleClientId},
    {"google_server_client_id", "ORVEX_GOOGLE_SERVER_CLIENT_ID", &DeploymentSettings::googleServerClientId},
    {"review_earthlink_user", "ORVEX_REVIEW_EARTHLINK_USER", &DeploymentSettings::reviewEarthlinkUser},
    {"review_earthlink_password", "ORVEX_REVIEW_EARTHLINK_PASSWORD", &DeploymentSettings::reviewEarthlinkPassword},
    {"sas4_payload_passphrase", "ORVEX_SAS4_PAYLOAD_PASSPHRASE", &DeploymentSettings::sas4PayloadPassphrase},
    {"map_tile_url", "ORVEX_MAP_TILE_URL", &DeploymentSettings::mapTileUrl},
    {"map_satellite_tile_url", "ORVEX_MAP_SATELLITE_TILE_URL", &DeploymentSettings::mapSatelliteTileUrl},
    {"map_attribution", "ORVEX_MAP_ATTRIBUTION", &DeploymentSettings::mapAttribution},
};
constexpr const char* kReviewUsersKey = "review_backend_users";
constexpr const char* kReviewUsersEnv = "ORVEX_REVIEW_BACKEND_USERS";

// An environment variable that is set, even to an empty text, wins over the file.
std::optional<QString> fromEnvironment(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

QStringList userNames(const QString& commaSeparated)
{
    QStringList names;
    for (const QString& part : commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        // Splitting drops empty parts but not blank ones, so " One, ,TWO" still yields a blank
        // part, which goes here; the result is "one" and "two".
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// QSettings turns a comma-separated value into a list; take it back as one text.
QString iniText(const QSettings& ini, const char* key)
{
    const QVariant value = ini.value(QLatin1String(key));
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    // A key the file does not have gives an invalid value and so an empty text.
    return value.toString().trimmed();
}

} // namespace

DeploymentSettings loadDeploymentSettings(const QString& iniPath)
{
    DeploymentSettings settings;
    if (!iniPath.isEmpty() && QFileInfo::exists(iniPath)) {
        const QSettings ini(iniPath, QSettings::IniFormat);
        for (const Field& field : kTextFields)
            settings.*field.member = iniText(ini, field.iniKey);
        settings.reviewBackendUsers = userNames(iniText(ini, kReviewUsersKey));
    }
    // Runs after the file so that the environment wins, and also when there is no file at all.
    for (const Field& field : kTextFields) {
        if (auto value = fromEnvironment(field.envName))
            settings.*field.member = value->trimmed();
    }
    if (auto value = fromEnvironment(kReviewUsersEnv))
        settings.reviewBackendUsers = userNames(*value);
    return settings;
}

const DeploymentSettings& deploymentSettings()
{
    if (!g_settings) {
        QString path = qEnvironmentVariable("ORVEX_DEPLOYMENT_FILE");
        // Here an empty variable counts as unset, unlike those of the single fields.
        if (path.isEmpty())
            path = QDir(dataFolder()).filePath(QStringLiteral("deployment.ini"));
        g_settings = loadDeploymentSettings(path);
    }
    return *g_settings;
}

void overrideDeploymentSettingsForTests(const DeploymentSettings& settings)
{
    g_settings = settings;
}

QString dataFolder()
{
    // The program's own folder is known only once the application object exists; before that, an
    // unset data folder comes back empty.
    if (g_dataFolder.isEmpty() && QCoreApplication::instance())
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    return g_dataFolder;
}

void setDataFolder(const QString& folder)
{
    g_dataFolder = folder;
}

} // namespace orvex
