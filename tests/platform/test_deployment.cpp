/*
 * Checks how deployment settings are built from an INI file and from environment variables. The
 * cases give the loader a path, either to a small file written into a temporary directory, to a
 * file that does not exist or to the shipped one, and compare the fields that come back. The last
 * case installs settings for the whole process and reads them through the shared accessor. That
 * replacement outlives its slot, so a case added after it must install its own settings before
 * using the accessor.
 */
#include "app/base/deployment.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// A variable that a case sets has to be listed here, or its value leaks into the next row. For
// example, "environment wins" sets ORVEX_BASE_URL, and the row after it expects the URL from the
// file again.
const char* const kEnvNames[] = {
    "ORVEX_BASE_URL",
    "ORVEX_SITE_URL",
    "ORVEX_EARTHLINK_API_BASE",
    "ORVEX_EARTHLINK_PORTAL_URL",
    "ORVEX_HELP_CENTRE_URL",
    "ORVEX_EARTHLINK_CHAT_HOST",
    "ORVEX_GOOGLE_CLIENT_ID",
    "ORVEX_GOOGLE_SERVER_CLIENT_ID",
    "ORVEX_REVIEW_BACKEND_USERS",
    "ORVEX_REVIEW_EARTHLINK_USER",
    "ORVEX_REVIEW_EARTHLINK_PASSWORD",
    "ORVEX_SAS4_PAYLOAD_PASSPHRASE",
    "ORVEX_MAP_TILE_URL",
    "ORVEX_MAP_SATELLITE_TILE_URL",
    "ORVEX_MAP_ATTRIBUTION",
    "ORVEX_DEPLOYMENT_FILE",
};

// Returns the path, or an empty string if the file cannot be opened. The QFile is destroyed on
// return, which flushes and closes it, so the caller reads the full text. The directory must
// outlive the use of the path, because QTemporaryDir deletes its contents.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

} // namespace

class TestDeployment : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The test runner points ORVEX_BASE_URL at a closed local port; start each case clean.
        for (const char* name : kEnvNames)
            qunsetenv(name);
    }

    void readsFileAndEnvironment_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("envName");
        QTest::addColumn<QByteArray>("envValue");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QStringList>("reviewUsers");

        // The user list is untidy on purpose: "Alice, bob ," must load as alice and bob, so
        // entries are trimmed and lower-cased and the empty one after the last comma is dropped.
        const QByteArray ini = "backend_base_url = https://api.one.example/\n"
                               "review_backend_users = Alice, bob ,\n";
        QTest::newRow("file only") << ini << QByteArray() << QByteArray() << u"https://api.one.example/"_s
                                   << QStringList{u"alice"_s, u"bob"_s};
        // The environment wins per setting: the URL changes while the users still come from the
        // file.
        QTest::newRow("environment wins") << ini << QByteArray("ORVEX_BASE_URL") << QByteArray("http://127.0.0.1:8080/")
                                          << u"http://127.0.0.1:8080/"_s << QStringList{u"alice"_s, u"bob"_s};
        // A variable that is set but empty still counts. It clears the list instead of falling
        // back to the file.
        QTest::newRow("empty environment clears") << ini << QByteArray("ORVEX_REVIEW_BACKEND_USERS") << QByteArray("")
                                                  << u"https://api.one.example/"_s << QStringList{};
        QTest::newRow("no file") << QByteArray() << QByteArray() << QByteArray() << QString() << QStringList{};
    }

    void readsFileAndEnvironment()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, envName);
        QFETCH(QByteArray, envValue);
        QFETCH(QString, baseUrl);
        QFETCH(QStringList, reviewUsers);

        QTemporaryDir dir;
        const QString path = ini.isEmpty() ? dir.filePath(QStringLiteral("missing.ini")) : writeIni(dir, ini);
        if (!envName.isEmpty())
            qputenv(envName.constData(), envValue);

        const DeploymentSettings settings = loadDeploymentSettings(path);
        QCOMPARE(settings.backendBaseUrl, baseUrl);
        QCOMPARE(settings.reviewBackendUsers, reviewUsers);
    }

    // The shipped file must parse as INI (URLs hold ':' and '/'), name no backend (run.sh then
    // starts the sample backend) and carry no review credentials.
    void shippedFile()
    {
        const DeploymentSettings settings = loadDeploymentSettings(QStringLiteral(ORVEX_SHIPPED_DEPLOYMENT));
        QVERIFY(settings.backendBaseUrl.isEmpty());
        QVERIFY(settings.siteAddress.startsWith(u"https://"));
        QVERIFY(settings.siteAddress.endsWith(u'/'));
        QCOMPARE(settings.sas4PayloadPassphrase.size(), 32);
        QVERIFY(settings.reviewBackendUsers.isEmpty());
        QVERIFY(settings.reviewEarthlinkUser.isEmpty());
        QVERIFY(settings.reviewEarthlinkPassword.isEmpty());
    }

    void loadsOnceAndCanBeOverridden()
    {
        QTemporaryDir dir;
        qputenv("ORVEX_DEPLOYMENT_FILE", writeIni(dir, "site_address = https://site.example/\n").toUtf8());
        overrideDeploymentSettingsForTests(loadDeploymentSettings(qEnvironmentVariable("ORVEX_DEPLOYMENT_FILE")));
        QCOMPARE(deploymentSettings().siteAddress, u"https://site.example/"_s);

        DeploymentSettings test;
        test.backendBaseUrl = QStringLiteral("http://127.0.0.1:1234/");
        overrideDeploymentSettingsForTests(test);
        // Compares the whole struct, so the site address installed a few lines earlier must be
        // gone too: an override replaces the settings and does not merge into them.
        QCOMPARE(deploymentSettings(), test);
    }
};

QTEST_GUILESS_MAIN(TestDeployment)
#include "test_deployment.moc"
