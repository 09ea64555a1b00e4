// A small program over the controller and its store, killed at random points by
// tst_outbox_kill: "queue <from> <to>" queues operations while offline and prints "queued <id>"
// once each is on disk; "replay" sends the stored outbox to the backend until it is empty.
#include "controller_fixture.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/shell_areas.h"

#include <QCoreApplication>

#include <cstdio>

using namespace orvex;
using namespace orvex::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    DeploymentSettings settings;
    settings.backendBaseUrl = args.at(2);
    overrideDeploymentSettingsForTests(settings);
    const std::shared_ptr<LocalStore> store = await(LocalStore::open(args.at(1), nullptr));
    if (!store)
        return 3;
    const bool replay = args.at(3) == u"replay"_s;

    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = u"tok"_s;
    startup->settings.routerId = u"7"_s;
    startup->settings.language = u"en"_s;
    startup->user = SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object());
    ScriptedProbe probe;
    probe.answer = replay;
    AppController::Options options;
    options.probe = probe.probe();
    AppController controller(store, startup, shellAreas(), options);

    if (!replay) {
        const int from = args.value(4).toInt();
        const int to = args.value(5).toInt();
        for (int i = from; i < to; ++i) {
            PendingOperation op = operation(u"op-%1"_s.arg(i, 4, 10, QChar(u'0')));
            op.kind = u"applyPartialPayment"_s;
            op.args = JsonObject{{"amount_full", qint64(1000) * (i + 1)}};
            if (await(controller.enqueueOperation(op), 30000))
                std::printf("queued %s\n", qPrintable(op.opId));
            std::fflush(stdout);
        }
        std::printf("end\n");
        std::fflush(stdout);
        return 0;
    }
    while (!controller.state().outbox.isEmpty()) {
        if (!QTest::qWaitFor([&] { return !AppControllerTest::replayRunning(controller); }, 60000))
            return 4;
        await(controller.replayOutbox(false), 60000);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
