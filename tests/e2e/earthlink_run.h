#pragma once

// The running program's EarthLink runs against the sample backend on 127.0.0.1: the backend with
// the program's panel pointed at it, a hook name of the run's own, and the sign-in up to the panel's
// dashboard. Tests that include it link orvex_sample_backend_lib.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QTest>
#include <QUuid>

namespace orvex::test {

// Starts the backend and points the program's EarthLink panel at it.
inline bool startEarthlinkBackend(sample::SampleBackend& backend)
{
    if (backend.start() == 0)
        return false;
    qputenv("ORVEX_EARTHLINK_API_BASE", (backend.baseUrl() + QStringLiteral("earthlink/api/reseller/")).toUtf8());
    return true;
}

// A hook name no other run shares; `tag` tells the runs apart when one is left behind.
inline QString e2eHookName(const QString& tag)
{
    return QStringLiteral("orvex-e2e-") + tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
}

// On the panel's sign-in screen: the sample reseller signs in and the dashboard shows.
inline void signInToEarthlinkPanel(Hook& hook)
{
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("find elUsername")), QStringLiteral("visible"), 20000);
    QCOMPARE(hook.ask(QStringLiteral("set elUsername elreseller")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("set elPassword el123")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("click elSignIn")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("find elDashboard")), QStringLiteral("visible"), 20000);
}

// The sample manager signs in, chooses EarthLink and signs in to the panel as the sample reseller.
inline void signInToEarthlink(Hook& hook)
{
    signInAsSampleManager(hook);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(clickWhenShown(hook, QStringLiteral("systemCard_earthlink")));
    signInToEarthlinkPanel(hook);
}

} // namespace orvex::test
