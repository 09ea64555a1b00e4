#include "app/kit/haptics.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/session/app_state_provider.h"
#include "app/shell/controller_root_model.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/toast_log.h"

using namespace orvex;
using namespace orvex::test;

namespace {

const QString kMarkPaid = u"orvex-api/debts/mark_month_paid.php"_s;

// A signed-in manager on router 7 whose queued payment the backend refuses on the start-up
// replay, the root's model over his controller, and a window whose overlay shows the toasts.
struct Root
{
    ControllerFixture f;
    AppController* c = nullptr;
    ProviderScope scope;
    std::unique_ptr<ControllerRootModel> model;
    QWidget window;

    Root()
    {
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::failure(u"Month already paid"_s, 400));
        f.store->saveOutbox({operation(u"op-1"_s, 0, true, u"Ali Hasan"_s)});
        window.resize(420, 760);
        OverlayHost::install(&window);
        window.show();
        c = &f.start(u"tok"_s, u"7"_s, SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object()));
        scope.overrideWithValue(localStoreProvider, f.store);
        scope.overrideWithValue(appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), c));
        model = std::make_unique<ControllerRootModel>(scope);
    }
};

} // namespace

// The root's model over the running controller: what it makes of the controller's notices.
class TestControllerRootModel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ToastCenter::instance().hide();
        Haptics::instance().resetCounts();
    }

    // A replayed payment that the backend refused comes as an error notice, and the user sees an
    // error toast; a plain notice is a success toast and a quiet one shows nothing.
    void noticesBecomeToastsOfTheirKind()
    {
        ToastLog toasts;
        Root r;
        QTRY_VERIFY(!toasts.entries().isEmpty());
        QVERIFY(toasts.has(u"Ali Hasan: Month already paid"_s, ToastType::error));
        QVERIFY(r.c->state().outbox.isEmpty());

        ToastCenter::instance().hide();
        AppControllerTest::postNotice(*r.c, u"Router list failed"_s, true);
        QVERIFY(!ToastCenter::instance().current());
        AppControllerTest::postNotice(*r.c, u"Settings saved"_s);
        QVERIFY(ToastCenter::instance().current());
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::success);
        QCOMPARE(ToastCenter::instance().current()->text(), u"Settings saved"_s);
    }
};

QTEST_MAIN(TestControllerRootModel)
#include "tst_controller_root_model.moc"
