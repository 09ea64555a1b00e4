#include "app/kit/haptics.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/session/app_state_provider.h"
#include "app/shell/controller_root_model.h"
#include "tests/controller/controller_fixture.h"

using namespace orvex;
using namespace orvex::test;

Q_DECLARE_METATYPE(orvex::NoticeKind)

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

    void noticesBecomeToastsOfTheirKind_data()
    {
        QTest::addColumn<NoticeKind>("kind");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<std::optional<ToastType>>("toast");
        QTest::newRow("success") << NoticeKind::success << false << std::optional(ToastType::success);
        // A replayed debt operation that the backend refused.
        QTest::newRow("warning") << NoticeKind::warning << false << std::optional(ToastType::warning);
        QTest::newRow("quiet warning") << NoticeKind::warning << true << std::optional<ToastType>();
    }
    void noticesBecomeToastsOfTheirKind()
    {
        QFETCH(NoticeKind, kind);
        QFETCH(bool, quiet);
        QFETCH(std::optional<ToastType>, toast);
        ControllerFixture f;
        AppController& controller = f.start();
        ProviderScope scope;
        scope.overrideWithValue(localStoreProvider, f.store);
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), &controller));
        ControllerRootModel model(scope);
        QWidget window;
        window.resize(420, 760);
        OverlayHost::install(&window);
        window.show();

        controller.pushNotice(
            Notice{.text = u"Payment for ali was refused"_s, .quiet = quiet, .haptic = false, .kind = kind});

        ToastView* shown = ToastCenter::instance().current();
        QCOMPARE(shown != nullptr, toast.has_value());
        if (!shown)
            return;
        QCOMPARE(shown->type(), *toast);
        QCOMPARE(shown->text(), u"Payment for ali was refused"_s);
    }
};

QTEST_MAIN(TestControllerRootModel)
#include "tst_controller_root_model.moc"
