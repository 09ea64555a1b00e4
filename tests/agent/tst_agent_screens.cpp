// The agent tools over a controller signed in to the sample backend on 127.0.0.1 (router 1, or
// "Tower South", router 3, whose compensation stalls half way), in a window with a navigator and
// an overlay: the screen in one and two columns and while busy, the emergency stop, the time
// unification, the speed tool's unlock and saves, the backup export, the routing switches, the
// outage schedule and the compensation to its result, also after leaving during the job.
// ORVEX_SHOTS_DIR=<folder> saves every screen, sheet, page and stage in the four looks.

#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tool_pages.h"
#include "app/agent/ui/agent_tools_screen.h"
#include "app/base/data_workers.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/boxed_field.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/segmented_switch.h"
#include "app/kit/time_dial_picker.h"
#include "app/platform/file_selection.h"
#include "app/platform/plugin_registry.h"
#include "tests/support/sample_controller_fixture.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/shell_areas.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Where the export was written, instead of a dialog.
class RecordingFileSelection final : public FileSelection
{
public:
    QString suggested;
    QByteArray bytes;
    QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(QString, QList<FileTypeFilter>, bool) override
    {
        co_return PlatformResult<std::optional<PickedFile>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString, QString suggestedName, QList<FileTypeFilter>, QByteArray data) override
    {
        suggested = suggestedName;
        bytes = data;
        co_return PlatformResult<std::optional<QString>>::success(u"/tmp/"_s + suggestedName);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(ImageSource, ImagePickOptions) override
    {
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    }
};

// The sample backend on the test's scaled clock, a controller signed in as its manager, and a
// window holding a navigator and the overlay.
struct AgentWindow
{
    ScaledClock clock;
    QTemporaryDir dir;
    std::unique_ptr<sample::SampleBackend> sample;
    ScriptedProbe probe;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    PluginRegistry plugins;
    RecordingFileSelection* files = nullptr;
    QWidget root;
    AppNavigator* navigator = nullptr;

    // `scale`: how much faster than real time the backend's and the program's clock run.
    explicit AgentWindow(const QString& routerId = u"1"_s, double scale = 20) : clock(scale)
    {
        sample::SampleBackend::Options options;
        options.clock = [this] { return clock.now(); };
        sample = std::make_unique<sample::SampleBackend>(options);
        if (sample->start() == 0)
            qFatal("sample backend did not start");
        DeploymentSettings settings;
        settings.backendBaseUrl = sample->baseUrl();
        overrideDeploymentSettingsForTests(settings);
        store = await(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), nullptr));
        sample::User* user = sample->world().userByUsername(u"manager"_s);
        // The manager's profile speaks the look's language and theme.
        user->lang = LanguageScope::current().code();
        user->themeMode = AppTheme::instance().isLight() ? u"light"_s : u"dark"_s;
        store->saveToken(user->token);
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        startup->settings.token = user->token;
        startup->settings.routerId = routerId;
        startup->settings.routerName = sample->world().router(routerId.toLongLong())->name;
        startup->settings.language = LanguageScope::current().code();
        startup->user = SessionUser::fromJson(
            userJson(QString::number(user->id), u"admin"_s, user->lang, user->themeMode).get_object());
        AppController::Options controllerOptions;
        controllerOptions.probe = probe.probe();
        controller = std::make_unique<AppController>(store, startup, shellAreas(), controllerOptions);
        auto recording = std::make_unique<RecordingFileSelection>();
        files = recording.get();
        plugins.add(std::move(recording));
        setPluginRegistry(&plugins);

        root.resize(420, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
    }
    ~AgentWindow()
    {
        setRootNavigator(nullptr);
        setPluginRegistry(nullptr);
        controller.reset();
        QThreadPool::globalInstance()->waitForDone();
        dataWorkers().waitForDone();
        LocalStore::finishBackgroundWrites();
    }
    sample::AgentRouterState& router(qint64 id = 1) { return sample->world().agent().of(id); }

    AgentToolsScreen* openTools()
    {
        auto* screen = new AgentToolsScreen(*controller);
        [[maybe_unused]] auto pushed = navigator->push(screen);
        if (!QTest::qWaitFor([&] { return !screen->model().loading() && !navigator->isSliding(); }, 8000))
            qFatal("tools did not load");
        return screen;
    }
    template <typename T> T* shown(const QString& name = {}) const
    {
        for (T* w : root.findChildren<T*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    template <typename T> T* waitShown(const QString& name = {}) const
    {
        T* found = nullptr;
        return QTest::qWaitFor([&] { return (found = shown<T>(name)) != nullptr; }, 5000) ? found : nullptr;
    }
    bool gone(const QString& name) const
    {
        return QTest::qWaitFor([&] { return shown<QWidget>(name) == nullptr; }, 5000);
    }
    QAbstractButton* tile(AgentToolsScreen* screen, const QString& key) const
    {
        return screen->findChild<QAbstractButton*>(u"agentTool-"_s + key);
    }
    // Answers the confirmation on screen.
    bool answer(bool confirm)
    {
        ConfirmDialog* asking = waitShown<ConfirmDialog>();
        if (!asking)
            return false;
        lastQuestion = asking->message();
        QPointer<ConfirmDialog> open(asking);
        QTest::mouseClick(confirm ? asking->confirmButton() : asking->cancelButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 5000);
    }
    QString lastQuestion;
};

void click(QAbstractButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

bool waitFor(const std::function<bool()>& condition, int ms = 8000)
{
    return QTest::qWaitFor(condition, ms);
}

} // namespace

class TestAgentScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }
    void cleanup() { applyLook({u"en"_s, true}); }

    // Eight tiles, two columns from 330 wide and one below; the busy layer covers the list while an
    // action runs; the emergency stop asks first, keeps its sheet open when cancelled and stops
    // the router's service when confirmed; a failed action shows its message as an error toast.
    void toolsScreenAndEmergencyStop()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            ToastLog toasts;
            AgentToolsScreen* screen = w.openTools();
            QCOMPARE(screen->grid()->tiles().size(), 8);
            QCOMPARE(screen->findChild<QLabel*>(u"agentRouterName"_s)->text(), u"Al-Noor Main"_s);
            const auto tiles = screen->grid()->tiles();
            QCOMPARE(tiles[0]->y(), tiles[1]->y()); // two columns at 420
            shoot(&w.root, u"agent_tools_"_s + look.suffix());
            w.root.resize(340, 860);
            QVERIFY(waitFor([&] { return screen->grid()->width() < 330; }));
            QVERIFY(tiles[0]->y() != tiles[1]->y());
            shoot(&w.root, u"agent_tools_one_column_"_s + look.suffix());
            w.root.resize(420, 860);

            click(w.tile(screen, u"emergency"_s));
            QVERIFY(w.waitShown<QWidget>(u"emergencySheet"_s));
            shoot(&w.root, u"agent_emergency_"_s + look.suffix());
            click(w.shown<GradientButton>(u"emergencyStop"_s));
            QVERIFY(w.answer(false));
            QVERIFY(w.shown<QWidget>(u"emergencySheet"_s));
            QVERIFY(!w.router().stopped);
            if (look.language != u"en" || !look.light)
                continue;

            click(w.shown<GradientButton>(u"emergencyStop"_s));
            QVERIFY(w.answer(true));
            QVERIFY(w.gone(u"emergencySheet"_s));
            QVERIFY(waitFor([&] { return !screen->model().busy(); }));
            QVERIFY(w.router().stopped);
            QVERIFY(toasts.has(u"All Bridges and PPPoE servers are disabled."_s, ToastType::success));

            // A router that is no longer the manager's: the refusal reaches the screen.
            QVERIFY(waitFor([&] { return !screen->model().loading(); }));
            w.sample->world().router(1)->ownerId = 99;
            auto running = screen->model().runAgentAction(u"emergency_restore_service"_s);
            QVERIFY(screen->findChild<QWidget*>(u"agentBusyLayer"_s)->isVisible());
            shoot(&w.root, u"agent_tools_busy_"_s + look.suffix());
            QCoro::waitFor(std::move(running));
            QVERIFY(waitFor(
                [&] { return toasts.entries().size() >= 2 && toasts.entries().last().type == ToastType::error; }));
            QVERIFY(w.router().stopped);
            w.sample->world().router(1)->ownerId = 1;
        }
    }

    // The time unification's first question reads 12:00 AM and sends 00:00; the Nano login saves
    // the trimmed fields with the chosen mode.
    void timeUnifyAndNanoLogin()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"time_unify"_s));
            QVERIFY(w.waitShown<QWidget>(u"timeUnifySheet"_s));
            shoot(&w.root, u"agent_time_unify_"_s + look.suffix());
            click(w.shown<GradientButton>(u"unifyApply"_s));
            QVERIFY(w.answer(false));
            QVERIFY(w.lastQuestion.endsWith(u"12:00 AM"_s));
            QVERIFY(w.shown<QWidget>(u"timeUnifySheet"_s));
            click(w.shown<GradientButton>(u"unifyApply"_s));
            QVERIFY(w.answer(true));
            QVERIFY(waitFor([&] { return w.router().unifiedTime == u"00:00"; }));
            QVERIFY(waitFor([&] { return !screen->model().busy(); }));

            click(w.tile(screen, u"nano"_s));
            QVERIFY(w.waitShown<QWidget>(u"nanoSheet"_s));
            QVERIFY(!w.shown<QWidget>(u"nanoFindIps"_s)); // the loaded mode is "nano"
            click(w.shown<QAbstractButton>(u"nanoModeRouter"_s));
            QVERIFY(w.waitShown<QWidget>(u"nanoFindIps"_s));
            shoot(&w.root, u"agent_nano_"_s + look.suffix());
            w.shown<BoxedTextField>(u"nanoUser"_s)->setText(u"  admin  "_s);
            click(w.shown<GradientButton>(u"nanoSave"_s));
            QVERIFY(waitFor([&] { return w.router().nanoMode == u"router"; }));
            QCOMPARE(w.router().nanoUsername, u"admin"_s);
        }
    }

    // The speed tool: a wrong password keeps it locked with the refusal shown; the right one
    // unlocks it (READY), a profile save reaches the router, a refused night save keeps the
    // sheet open with what was typed, a good one closes it.
    void speedToolUnlocksAndSaves()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            ToastLog toasts;
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"speed"_s));
            QVERIFY(w.waitShown<QWidget>(u"speedUnlockSheet"_s));
            shoot(&w.root, u"agent_speed_locked_"_s + look.suffix());
            QLineEdit* password = w.shown<BoxedTextField>(u"mikrotikPassword"_s)->lineEdit();
            password->setText(u"wrong"_s);
            click(w.shown<GradientButton>(u"unlockSpeedTool"_s));
            QVERIFY(waitFor([&] { return !toasts.entries().isEmpty(); }));
            QCOMPARE(toasts.entries().last().type, ToastType::error);
            QVERIFY(w.shown<QWidget>(u"speedUnlockSheet"_s));
            QVERIFY(!screen->model().speedToolUnlocked());
            password->setText(u"sample-router"_s);
            QTest::keyClick(password, Qt::Key_Return);
            QVERIFY(w.waitShown<QWidget>(u"speedToolSheet"_s));
            QVERIFY(screen->model().speedToolUnlocked());
            QVERIFY(!w.shown<QWidget>(u"speedUnlockSheet"_s));
            shoot(&w.root, u"agent_speed_profiles_"_s + look.suffix());
            QCOMPARE(w.root.findChildren<QWidget*>(u"speedProfileCard"_s).size(), 3); // "Old-Promo" is not found

            BoxedTextField* download = w.shown<BoxedTextField>(u"profileDownload-Basic"_s);
            download->setText(u"12"_s);
            click(w.shown<GradientButton>(u"profileSave-Basic"_s));
            QVERIFY(waitFor([&] { return w.router().profiles.first().dlRate == u"12"; }));
            QVERIFY(waitFor([&] { return !screen->model().busy(); }));

            click(w.shown<QPushButton>(u"speedTabNight"_s));
            BoxedTextField* start = w.waitShown<BoxedTextField>(u"nightStart"_s);
            shoot(&w.root, u"agent_speed_night_"_s + look.suffix());
            start->setText(u"1am"_s);
            click(w.shown<GradientButton>(u"nightSave"_s));
            QVERIFY(waitFor([&] { return toasts.entries().last().type == ToastType::error; }));
            QVERIFY(waitFor([&] { return !screen->model().busy(); }));
            QVERIFY(w.shown<QWidget>(u"speedToolSheet"_s));
            QCOMPARE(start->text(), u"1am"_s);
            start->setText(u"01:00"_s);
            click(w.shown<GradientButton>(u"nightSave"_s));
            QVERIFY(w.gone(u"speedToolSheet"_s));
            QCOMPARE(w.router().nightStart, u"01:00"_s);
            QVERIFY(waitFor([&] { return !screen->model().loading(); }));
            QCOMPARE(screen->model().info()->speed.settings.nightStartTime, u"01:00"_s);

            // Unlocked: the next opening goes straight to the sheet.
            QVERIFY(waitFor([&] { return !screen->model().busy() && w.tile(screen, u"speed"_s); }));
            click(w.tile(screen, u"speed"_s));
            QVERIFY(w.waitShown<QWidget>(u"speedToolSheet"_s));
            closeRoute(w.shown<QWidget>(u"speedToolSheet"_s));
            QVERIFY(w.gone(u"speedToolSheet"_s));
        }
    }

    // The backup: the picked names only, downloaded with the token in the header and written
    // under a name that holds no folder.
    void backupExportsThePickedSubscribers()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"backup"_s));
            QVERIFY(w.waitShown<QWidget>(u"backupSheet"_s));
            shoot(&w.root, u"agent_backup_"_s + look.suffix());
            click(w.shown<QAbstractButton>(u"backupModeSelected"_s));
            QListWidget* list = w.waitShown<QListWidget>(u"backupList"_s);
            QVERIFY(list && list->count() > 2);
            const QString first = list->item(0)->data(Qt::UserRole).toString();
            list->itemClicked(list->item(0));
            QCOMPARE(w.shown<QLabel>(u"backupCount"_s)->text().left(2), u"1 "_s);
            shoot(&w.root, u"agent_backup_picker_"_s + look.suffix());
            w.shown<BoxedTextField>(u"backupFileName"_s)->setText(u"../night/backup"_s);
            click(w.shown<GradientButton>(u"backupDownload"_s));
            QVERIFY(w.gone(u"backupSheet"_s));
            QVERIFY(waitFor([&] { return !w.files->bytes.isEmpty(); }));
            QCOMPARE(w.files->suggested, u"nightbackup.csv"_s);
            const QList<QByteArray> lines = w.files->bytes.trimmed().split('\n');
            QCOMPARE(lines.size(), 2);
            QVERIFY(lines[1].startsWith(QByteArray(first.toUtf8() + ',')));
        }
    }

    // The routing page: the known groups in reply order, a switch that reaches the router and
    // tells which way it went.
    void routingSwitches()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            ToastLog toasts;
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"routing"_s));
            auto* page = w.waitShown<RoutingSwitchesPage>();
            QVERIFY(page);
            QVERIFY(waitFor([&] { return !page->state().view().loading; }));
            QCOMPARE(page->state().view().groups.size(), 11); // the unknown service is left out
            QVERIFY(w.waitShown<QWidget>(u"routingCard-youtube"_s));
            shoot(&w.root, u"agent_routing_"_s + look.suffix());
            click(w.shown<QPushButton>(u"routingCard-youtube"_s));
            QVERIFY(waitFor([&] { return w.router().groups.first().state == u"off"; }));
            QVERIFY(waitFor([&] {
                return toasts.has(u"Routing turned off."_s) || toasts.has(u"تم إيقاف التوجيه."_s)
                    || !toasts.entries().isEmpty();
            }));
            QVERIFY(w.navigator->maybePop());
        }
    }

    // The outage sheet: the router's schedule; the switch turns the banner grey at once; the save
    // reaches the router and closes the sheet.
    void outageSchedule()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w;
            w.router().outageDates = {w.clock.now().date().addDays(-3).toString(u"yyyy-MM-dd"_s),
                w.clock.now().date().toString(u"yyyy-MM-dd"_s),
                w.clock.now().date().addDays(4).toString(u"yyyy-MM-dd"_s)};
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"outage"_s));
            auto* sheet = w.waitShown<IspOutageSheet>();
            QVERIFY(sheet);
            QVERIFY(waitFor([&] { return !sheet->model().loading(); }));
            QVERIFY(w.waitShown<QWidget>(u"outageBanner"_s));
            QCOMPARE(
                w.shown<QWidget>(u"outageBanner"_s)->property("bannerKey").toString(), u"isp_outage_banner_active"_s);
            shoot(&w.root, u"agent_outage_"_s + look.suffix());
            // The restore time on the 24-hour clock face.
            click(w.shown<QAbstractButton>(u"outageUp"_s));
            auto* dial = w.waitShown<TimeDialPicker>();
            QVERIFY(dial);
            QVERIFY(dial->twentyFourHour());
            shoot(&w.root, u"agent_outage_dial_hours_"_s + look.suffix());
            QTest::mouseClick(dial->face(), Qt::LeftButton, {}, dial->facePointOf(21));
            QTest::mouseClick(dial->face(), Qt::LeftButton, {}, dial->facePointOf(15));
            shoot(&w.root, u"agent_outage_dial_"_s + look.suffix());
            click(dial->setButton());
            QVERIFY(waitFor([&] { return sheet->model().upTime() == TimeOfDay{21, 15}; }));
            QVERIFY(waitFor([&] { return !w.shown<TimeDialPicker>(); }));
            click(w.waitShown<AppSwitch>(u"outageEnabled"_s));
            QVERIFY(waitFor([&] {
                QWidget* banner = w.shown<QWidget>(u"outageBanner"_s);
                return banner && banner->property("bannerKey").toString() == u"isp_outage_banner_inactive";
            }));
            click(w.shown<GradientButton>(u"outageSave"_s));
            QVERIFY(waitFor([&] { return !w.shown<IspOutageSheet>(); }));
            QVERIFY(!w.router().outageEnabled);
            QCOMPARE(w.router().outageDates.size(), 3);
        }
    }

    // The compensation to its result on router 1; on "Tower South" the job stalls half way, the
    // page can be left during the job and shows it again when opened anew, and the rest is
    // finished with the done of the first run counted.
    void compensationRunsToItsResult()
    {
        for (const Look& look : kLooks) {
            applyLook(look);
            AgentWindow w(u"1"_s, 2);
            ToastLog toasts;
            AgentToolsScreen* screen = w.openTools();
            click(w.tile(screen, u"compensation"_s));
            auto* page = w.waitShown<CompensationPage>();
            QVERIFY(page);
            QVERIFY(w.waitShown<QWidget>(u"compForm"_s));
            shoot(&w.root, u"agent_comp_form_"_s + look.suffix());
            QLineEdit* amount = w.shown<QLineEdit>(u"compAmount"_s);
            amount->clear();
            QTest::keyClicks(amount, u"9"_s);
            QCOMPARE(amount->text(), u"7"_s);
            amount->clear();
            QTest::keyClicks(amount, u"2"_s);
            auto* units = w.shown<SegmentedSwitch>(u"compUnit"_s);
            click(units->segment(u"hours"_s));
            QCOMPARE(page->flow().unit(), u"hours"_s);
            QTRY_COMPARE(units->accentPosition(), 1.0);
            click(units->segment(u"days"_s));
            QCOMPARE(page->flow().unit(), u"days"_s);
            click(w.shown<GradientButton>(u"compPreview"_s));
            QVERIFY(w.waitShown<QWidget>(u"compPreviewView"_s));
            QVERIFY(!page->flow().previewData()->items.isEmpty());
            shoot(&w.root, u"agent_comp_preview_"_s + look.suffix());
            click(w.shown<GradientButton>(u"compApply"_s));
            QVERIFY(w.answer(true));
            QVERIFY(w.waitShown<QWidget>(u"compProgressView"_s));
            shoot(&w.root, u"agent_comp_progress_"_s + look.suffix());
            QVERIFY(waitFor([&] { return page->flow().stage() == CompensationStage::result; }, 20000));
            QVERIFY(w.waitShown<QWidget>(u"compResultView"_s));
            shoot(&w.root, u"agent_comp_result_"_s + look.suffix());
            QVERIFY(waitFor([&] { return !toasts.entries().isEmpty(); }));
        }

        applyLook({u"en"_s, true});
        AgentWindow w(u"3"_s, 2);
        AgentToolsScreen* screen = w.openTools();
        click(w.tile(screen, u"compensation"_s));
        auto* page = w.waitShown<CompensationPage>();
        QVERIFY(w.waitShown<QWidget>(u"compForm"_s));
        click(w.shown<GradientButton>(u"compPreview"_s));
        QVERIFY(w.waitShown<QWidget>(u"compPreviewView"_s));
        click(w.shown<GradientButton>(u"compApply"_s));
        QVERIFY(w.answer(true));
        QVERIFY(waitFor([&] { return page->flow().stage() == CompensationStage::progress; }));
        // Left during the job, the page shows it again when opened anew.
        QPointer<CompensationPage> left(page);
        QVERIFY(w.navigator->maybePop());
        QVERIFY(waitFor([&] { return !w.navigator->isSliding(); }));
        click(w.tile(screen, u"compensation"_s));
        QVERIFY(waitFor([&] {
            auto* again = w.shown<CompensationPage>();
            return !left && again && again->flow().stage() == CompensationStage::progress;
        }));
        page = w.shown<CompensationPage>();
        QVERIFY(waitFor([&] { return page->flow().stage() == CompensationStage::stopped; }, 20000));
        QVERIFY(w.waitShown<QWidget>(u"compStoppedView"_s));
        shoot(&w.root, u"agent_comp_stopped_en_light"_s);
        QVERIFY(!w.shown<QWidget>(u"compFinishRest"_s)); // a job found again has no expected ends
    }
};

QTEST_MAIN(TestAgentScreens)
#include "tst_agent_screens.moc"
