/*
 * Building the fixture starts the backend, points the deployment settings at it and hands the
 * controller a start-up state that already holds the user's token, so no sign-in by password takes
 * place here. A test then goes through kLooks, calling applyLook for each and shoot with a name
 * that carries the look's suffix.
 */
#pragma once

// Screens over a controller signed in to the sample backend on 127.0.0.1 (router 1), shown in the
// four looks, with pictures for review when ORVEX_SHOTS_DIR names a folder. Tests that include it
// link orvex_sample_backend_lib.

#include "tests/controller/controller_fixture.h"
#include "tests/support/shell_areas.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "sample_backend/sample_backend.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

namespace orvex::test {

struct SampleControllerFixture
{
    // Members are destroyed in reverse order: the controller goes first, then the fixture's hold
    // on the store, and this folder with the database last.
    QTemporaryDir dir;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    ScriptedProbe probe;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;

    explicit SampleControllerFixture(
        const QString& username = QStringLiteral("manager"), const sample::SampleBackend::Options& world = {})
        : sample(world)
    {
        // The backend must be running before its address is read below; port 0 means it failed,
        // and the test program aborts.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        DeploymentSettings settings;
        settings.backendBaseUrl = sample.baseUrl();
        settings.earthlinkApiBase = sample.baseUrl() + QStringLiteral("earthlink/api/reseller/");
        overrideDeploymentSettingsForTests(settings);
        store = await(LocalStore::open(dir.filePath(QStringLiteral("prefs.sqlite")), nullptr));
        const sample::User* user = sample.world().userByUsername(username);
        if (!user)
            qFatal("no such sample user");
        const QString token = user->token;
        // The same token goes into the store and the start-up settings, so both describe one
        // session.
        store->saveToken(token);
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        startup->settings.token = token;
        startup->settings.routerId = QStringLiteral("1");
        // Any user who is not a collector is given the admin role.
        startup->user = SessionUser::fromJson(userJson(
            QString::number(user->id), user->isCollector() ? QStringLiteral("collector") : QStringLiteral("admin"))
                                                  .get_object());
        AppController::Options options;
        options.probe = probe.probe();
        controller = std::make_unique<AppController>(store, startup, shellAreas(), options);
    }
};

struct Look
{
    QString language;
    bool light;
    // For example, Arabic with light false gives "ar_dark".
    QString suffix() const { return language + (light ? QStringLiteral("_light") : QStringLiteral("_dark")); }
};
// Neighbouring looks differ in one thing only, language or brightness.
inline const QList<Look> kLooks{{QStringLiteral("ar"), false}, {QStringLiteral("ar"), true},
    {QStringLiteral("en"), true}, {QStringLiteral("en"), false}};

// Changes application-wide state, which lasts until the next call.
inline void applyLook(const Look& look)
{
    LanguageScope::current().setCode(look.language);
    QGuiApplication::setLayoutDirection(textDirectionOf(look.language));
    AppTheme::instance().setLight(look.light);
}

// A picture of the widget's window for review when ORVEX_SHOTS_DIR names a folder.
inline void shoot(QWidget* widget, const QString& name)
{
    // Without a folder it returns before the wait, so ordinary runs lose no time.
    const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(350); // let sheets and dialogs finish their entrance
    widget->window()->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace orvex::test
