// The SAS4 company VPN on screen: the status button and banner for each kind of status, the
// button's poll that pauses while unseen or in the background, the sheet's size limits for the
// profile and its companion files, and the sheet's whole walk against the sample backend on
// 127.0.0.1: a profile with problems, one that asks for its key file and login, a refused
// password that opens the login form, the right one that connects, and unlinking.
// ORVEX_SHOTS_DIR=<folder> saves the button states, the banner and the sheet in both languages and looks.

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/base/vpn_link.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/small_icons.h"
#include "app/platform/file_selection.h"
#include "app/sas4/ui/sas4_vpn_indicators.h"
#include "app/sas4/ui/sas4_vpn_sheet.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"orvex-api/sas4/vpn.php"_s;

JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

QString lookName(const QString& language, bool light)
{
    return language + (light ? u"_light"_s : u"_dark"_s);
}

std::shared_ptr<BackendClient> clientOf(const QString& base, const QString& token = u"t"_s)
{
    return BackendClient::configure(base, [token] { return token; });
}

void shoot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300);
    w->grab().save(folder + u"/s4_vpn_"_s + name + u".png"_s);
}

// The picker hands out the files queued for it, one per pick.
class QueuedFileSelection final : public FileSelection
{
public:
    QList<PickedFile> queue;
    int picks = 0;
    QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(QString, QList<FileTypeFilter>, bool) override
    {
        ++picks;
        if (queue.isEmpty())
            co_return PlatformResult<std::optional<PickedFile>>::success(std::nullopt);
        co_return PlatformResult<std::optional<PickedFile>>::success(queue.takeFirst());
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString, QString, QList<FileTypeFilter>, QByteArray) override
    {
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(ImageSource, ImagePickOptions) override
    {
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    }
};

QByteArray profileText()
{
    return QByteArray("client\ndev tun\nproto udp\nremote vpn.example-company.net 1194\n"
                      "remote vpn2.example-company.net 1194\nauth-user-pass\nkey client.key\ntls-crypt ta.key\n"
                      "route 10.20.0.0 255.255.0.0\nroute 10.30.0.0 255.255.0.0\n"
                      "<ca>\n-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n</ca>\n"
                      "<cert>\nsubject=CN=noc-monitor\n-----BEGIN CERTIFICATE-----\nREVG\n-----END CERTIFICATE-----\n"
                      "</cert>\n<tls-crypt>\n-----BEGIN OpenVPN Static key V1-----\nAA\n"
                      "-----END OpenVPN Static key V1-----\n</tls-crypt>\n");
}

QByteArray keyText()
{
    return QByteArray("-----BEGIN PRIVATE KEY-----\nR0hJ\n-----END PRIVATE KEY-----\n");
}

// Where ".ovpn" stands in a right-to-left line: the dot must lie left of its "o", as a file name reads.
bool extensionReadsLeftToRight(const QString& text, const QFont& font)
{
    const qsizetype dot = text.indexOf(u".ovpn"_s);
    if (dot < 0)
        return true;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(int(dot)) < line.cursorToX(int(dot) + 1);
}

void clickOn(QAbstractButton* button)
{
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestS4VpnScreens : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppForeground::instance().setValue(true);
        applyLook(u"ar"_s, true);
        setPluginRegistry(nullptr);
    }

    // The button and banner for each kind of status, in both languages and looks.
    void indicatorsFollowTheStatus_data()
    {
        QTest::addColumn<QByteArray>("data"); // empty: no status yet
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("action"); // empty: the chevron
        QTest::newRow("none yet") << QByteArray() << false << false << false << false << QString();
        QTest::newRow("unlinked") << QByteArray(R"({"linked":false,"state":"unlinked"})") << true << true << false
                                  << true << u"Import"_s;
        QTest::newRow("connecting") << QByteArray(R"({"linked":true,"state":"connecting","name":"office.ovpn"})")
                                    << true << false << true << true << QString();
        QTest::newRow("dropped") << QByteArray(R"({"linked":true,"state":"reconnecting","connected_at":5})") << true
                                 << false << true << true << QString();
        QTest::newRow("refused") << QByteArray(R"({"linked":true,"state":"auth_failed","error":"auth"})") << true
                                 << true << false << true << u"Fix"_s;
        QTest::newRow("hard error") << QByteArray(R"({"linked":true,"state":"error","error":"tls_auth"})") << true
                                    << true << false << true << u"Fix"_s;
        QTest::newRow("connected") << QByteArray(
            R"({"linked":true,"state":"connected","name":"office.ovpn","tunnel_ip":"10.8.0.6"})")
                                   << true << false << false << false << QString();
    }
    void indicatorsFollowTheStatus()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, tappable);
        QFETCH(bool, dot);
        QFETCH(bool, spinner);
        QFETCH(bool, banner);
        QFETCH(QString, action);
        ScaledClock clock{100};
        FakeBackend backend;
        backend.setResponder([&data](const RecordedRequest&) -> std::optional<FakeReply> {
            if (data.isEmpty())
                return FakeReply::raw(500, "{}", "application/json");
            return FakeReply::success(parse(data));
        });
        for (const auto& [lang, light] : {std::pair{u"en"_s, true}, std::pair{u"ar"_s, true}, std::pair{u"en"_s, false},
                 std::pair{u"ar"_s, false}}) {
            applyLook(lang, light);
            CompanyVpnHub hub([client = clientOf(backend.baseUrl())] { return client; });
            std::shared_ptr<CompanyVpnNotifier> notifier = hub.watch();
            QCoro::waitFor(notifier->refresh());
            QCOMPARE(notifier->status().has_value(), !data.isEmpty());
            QWidget window;
            window.setLayoutDirection(textDirectionOf(lang));
            window.resize(420, 150);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, appColors().pageBackground);
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&window);
            auto* head = new QHBoxLayout;
            auto* button = new CompanyVpnStatusButton(notifier, &window);
            head->addWidget(button);
            head->addStretch(1);
            column->addLayout(head);
            auto* shown = new CompanyVpnBanner(notifier, &window);
            column->addWidget(shown);
            column->addStretch(1);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(button->cursor().shape() == Qt::PointingHandCursor, tappable);
            QCOMPARE(button->icon()->hasBadge(), dot);
            QCOMPARE(button->icon()->isBusy(), spinner);
            QCOMPARE(shown->isVisible(), banner);
            if (banner && lang == u"en"_s) {
                QCOMPARE(shown->actionButton()->isVisible(), !action.isEmpty());
                if (!action.isEmpty())
                    QCOMPARE(static_cast<GradientButton*>(shown->actionButton())->text(), action);
            }
            shoot(&window,
                u"indicators_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u'_'
                    + lookName(lang, light));
        }
    }

    // The banner alone loads the status once, though it takes no room without one, and never polls.
    void bannerAloneLoadsOnce()
    {
        ScaledClock clock{100};
        FakeBackend backend;
        int reads = 0;
        backend.setResponder([&reads](const RecordedRequest&) -> std::optional<FakeReply> {
            ++reads;
            return FakeReply::success(parse(R"({"linked":true,"state":"connecting"})"));
        });
        CompanyVpnHub hub([client = clientOf(backend.baseUrl())] { return client; });
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* banner = new CompanyVpnBanner(hub.watch(), &window);
        column->addWidget(banner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(reads, 1);
        // Two 4 s periods pass without another read.
        QVERIFY(!QTest::qWaitFor([&reads] { return reads > 1; }, 100));
    }

    // The button's poll: no timer while its tab is away or the program in the background; back in
    // the tab it reads at once, back in the foreground it waits a period; the period is 4 s while
    // nothing is held or the tunnel settles, 30 s otherwise, and a new error alone keeps it.
    void pollPausesWhileUnseen_data()
    {
        QTest::addColumn<QByteArray>("data"); // empty: every read fails
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<int>("periodSeconds");
        QTest::addColumn<bool>("readAtOnce");
        const QByteArray connected = R"({"linked":true,"state":"connected"})";
        const QByteArray settling = R"({"linked":true,"state":"error","error":"unreachable"})";
        QTest::newRow("no status yet") << QByteArray() << u"none"_s << true << 4 << false;
        QTest::newRow("settling") << settling << u"none"_s << true << 4 << false;
        QTest::newRow("connected") << connected << u"none"_s << true << 30 << false;
        QTest::newRow("needs a login") << QByteArray(R"({"linked":true,"state":"auth_failed"})") << u"none"_s << true
                                       << 30 << false;
        QTest::newRow("unlinked") << QByteArray(R"({"linked":false})") << u"none"_s << true << 30 << false;
        QTest::newRow("tab away") << connected << u"tabAway"_s << false << 30 << false;
        QTest::newRow("background") << connected << u"background"_s << false << 30 << false;
        QTest::newRow("tab back") << connected << u"tabBack"_s << true << 30 << true;
        QTest::newRow("foreground back") << connected << u"foreground"_s << true << 30 << false;
        QTest::newRow("the error moves to a hard one") << settling << u"errorMoves"_s << true << 4 << false;
    }
    void pollPausesWhileUnseen()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, act);
        ScaledClock clock{20};
        FakeBackend backend;
        int reads = 0;
        backend.setResponder([&](const RecordedRequest&) -> std::optional<FakeReply> {
            ++reads;
            if (data.isEmpty())
                return FakeReply::raw(500, "{}", "application/json");
            return FakeReply::success(parse(data));
        });
        CompanyVpnHub hub([client = clientOf(backend.baseUrl())] { return client; });
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* tab = new QWidget(&window);
        auto* tabColumn = new QVBoxLayout(tab);
        auto* button = new CompanyVpnStatusButton(hub.watch(), tab);
        tabColumn->addWidget(button);
        column->addWidget(tab);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first frame's read.
        QTRY_VERIFY(reads >= 1 && !button->notifier()->loading());
        int before = reads;
        if (act == u"tabAway"_s) {
            setSubtreeAnimationsEnabled(tab, false);
        } else if (act == u"background"_s) {
            AppForeground::instance().setValue(false);
        } else if (act == u"tabBack"_s) {
            setSubtreeAnimationsEnabled(tab, false);
            QVERIFY(!button->poller().timerRunning());
            before = reads;
            setSubtreeAnimationsEnabled(tab, true);
        } else if (act == u"foreground"_s) {
            AppForeground::instance().setValue(false);
            QVERIFY(!button->poller().timerRunning());
            before = reads;
            AppForeground::instance().setValue(true);
        } else if (act == u"errorMoves"_s) {
            data = R"({"linked":true,"state":"error","error":"cert"})";
            QCoro::waitFor(button->notifier()->refresh());
            QCOMPARE(button->notifier()->status()->error, u"cert"_s);
        }
        QTEST(button->poller().timerRunning(), "timer");
        if (button->poller().timerRunning())
            QTEST(int(std::chrono::duration_cast<std::chrono::seconds>(button->poller().period()).count()),
                "periodSeconds");
        // At once: within a fifth of the 30 s period (the shortest wait the test allows for).
        QFETCH(bool, readAtOnce);
        if (readAtOnce)
            QTRY_VERIFY_WITH_TIMEOUT(reads > before, 300);
        else if (act == u"foreground"_s || act == u"tabAway"_s || act == u"background"_s)
            QVERIFY(!QTest::qWaitFor([&] { return reads > before; }, 300));
    }

    // The profile may be at most 262,144 bytes and a companion file 65,536; what is over, or
    // empty, is refused before any request. A second file for one name replaces the first.
    void sizeLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("inspected");
        QTest::addColumn<QString>("error");
        QTest::newRow("profile at the limit") << u"profile"_s << 262144 << true << QString();
        QTest::newRow("profile over it") << u"profile"_s << 262145 << false
                                         << u"The file is too large to be a VPN profile."_s;
        QTest::newRow("empty profile") << u"profile"_s << 0 << false << u"The file could not be read."_s;
        QTest::newRow("companion at the limit") << u"companion"_s << 65536 << true << QString();
        QTest::newRow("companion over it")
            << u"companion"_s << 65537 << false << u"The file “my.key” could not be read."_s;
        QTest::newRow("empty companion") << u"companion"_s << 0 << false << u"The file “my.key” could not be read."_s;
    }
    void sizeLimits()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(bool, inspected);
        QFETCH(QString, error);
        applyLook(u"en"_s, true);
        ScaledClock clock{100};
        FakeBackend backend;
        QList<QByteArray> actions;
        backend.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.method == "GET")
                return FakeReply::success(parse(R"({"linked":false})"));
            actions.append(r.body);
            return FakeReply::success(
                parse(R"({"profile":{"ok":true,"needs":{"files":[{"name":"client.key","for":"key"}]}}})"));
        });
        PluginRegistry plugins;
        auto picker = std::make_unique<QueuedFileSelection>();
        QueuedFileSelection* files = picker.get();
        plugins.add(std::move(picker));
        setPluginRegistry(&plugins);
        CompanyVpnHub hub([client = clientOf(backend.baseUrl())] { return client; });
        std::shared_ptr<CompanyVpnNotifier> notifier = hub.watch();
        QCoro::waitFor(notifier->refresh());
        CompanyVpnPage page(notifier);
        if (kind == u"companion"_s) {
            files->queue.append({u"office.ovpn"_s, QString(), QByteArray("client\n")});
            QCoro::waitFor(page.pickProfile());
            QVERIFY(page.picked());
            actions.clear();
            files->queue.append({u"my.key"_s, QString(), QByteArray(size, 'k')});
            QCoro::waitFor(page.pickCompanionFile(u"client.key"_s));
        } else {
            files->queue.append({u"office.ovpn"_s, QString(), QByteArray(size, 'p')});
            QCoro::waitFor(page.pickProfile());
        }
        QCOMPARE(actions.size(), inspected ? 1 : 0);
        QCOMPARE(page.errorText(), error);
        QVERIFY(!page.busy());
        if (kind == u"companion"_s && inspected) {
            QCOMPARE(page.picked()->files.size(), 1);
            // A second file for the same name replaces the first, and the profile is inspected
            // again with every file given so far.
            files->queue.append({u"other.key"_s, QString(), QByteArray("second")});
            QCoro::waitFor(page.pickCompanionFile(u"client.key"_s));
            QCOMPARE(actions.size(), 2);
            QCOMPARE(page.picked()->files.value(u"client.key"_s), QString::fromLatin1(QByteArray("second").toBase64()));
            const JsonObject sent = parse(actions.last());
            QCOMPARE(sent.at("files").as_array().size(), size_t(1));
        }
    }

    // The whole sheet against the sample backend, in each language and look.
    void sheetWalk_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("en light") << u"en"_s << true;
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("en dark") << u"en"_s << false;
        QTest::newRow("ar dark") << u"ar"_s << false;
    }
    void sheetWalk()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        applyLook(lang, light);
        const QString look = lookName(lang, light);
        const bool en = lang == u"en"_s;
        // Slow enough that the connecting sheet can be seen before the tunnel settles.
        ScaledClock clock{5};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        QVERIFY(server.start() != 0);
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        PluginRegistry plugins;
        auto picker = std::make_unique<QueuedFileSelection>();
        QueuedFileSelection* files = picker.get();
        plugins.add(std::move(picker));
        setPluginRegistry(&plugins);
        CompanyVpnHub hub([client = clientOf(server.baseUrl(), token)] { return client; });
        std::shared_ptr<CompanyVpnNotifier> watched = hub.watch();
        QCoro::waitFor(watched->refresh());
        QVERIFY(watched->status() && !watched->status()->linked);

        QWidget root;
        root.resize(430, 900);
        // An opaque page under the sheet, as the program's navigator gives it.
        auto* rootColumn = new QVBoxLayout(&root);
        rootColumn->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new AppNavigator(&root);
        rootColumn->addWidget(navigator);
        navigator->setHome(new QWidget);
        OverlayHost::install(&root);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        ToastLog toasts;
        const auto openSheet = [&]() -> CompanyVpnPage* {
            detach(showCompanyVpnPage(&root, watched));
            CompanyVpnPage* page = nullptr;
            const bool up = QTest::qWaitFor([&] {
                page = root.findChild<CompanyVpnPage*>();
                return page && page->isVisible();
            });
            return up ? page : nullptr;
        };
        CompanyVpnPage* page = openSheet();
        QVERIFY(page);
        QVERIFY(page->importMode());
        shoot(&root, u"sheet_import_"_s + look);
        if (!en) {
            int named = 0;
            for (const QLabel* label : page->findChildren<QLabel*>()) {
                named += label->text().contains(u".ovpn"_s);
                QVERIFY2(extensionReadsLeftToRight(label->text(), label->font()), qPrintable(label->text()));
            }
            for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                named += button->text().contains(u".ovpn"_s);
                QVERIFY2(extensionReadsLeftToRight(button->text(), button->font()), qPrintable(button->text()));
            }
            QCOMPARE_GE(named, 2);
        }

        // A profile with problems: its errors and warning are listed, and only another file helps.
        files->queue.append({u"home-router.ovpn"_s, QString(),
            QByteArray("client\nremote 192.168.1.5 1194\nhttp-proxy proxy.local 8080\n")});
        QCoro::waitFor(page->pickProfile());
        QVERIFY(page->picked() && !page->picked()->report.ok);
        QCOMPARE(page->picked()->report.errors.size(), 2);
        QCOMPARE(page->picked()->report.warnings.size(), 1);
        QVERIFY(!page->profileReady());
        QVERIFY(page->findChild<QAbstractButton*>(u"vpnImport"_s)->isVisible());
        QVERIFY(!page->findChild<QAbstractButton*>(u"vpnConnect"_s)->isVisible());
        shoot(&root, u"sheet_report_issues_"_s + look);

        // A good profile asks for its key file; given, the login fields show.
        files->queue.append({u"office.ovpn"_s, QString(), profileText()});
        QCoro::waitFor(page->pickProfile());
        QVERIFY(page->picked() && page->picked()->report.ok);
        QCOMPARE(page->picked()->report.files.size(), 1);
        QVERIFY(!page->profileReady());
        QVERIFY(!page->usernameField()->isVisible());
        shoot(&root, u"sheet_report_files_"_s + look);
        files->queue.append({u"client.key"_s, QString(), keyText()});
        QCoro::waitFor(page->pickCompanionFile(u"client.key"_s));
        QVERIFY(page->profileReady());
        QVERIFY(page->usernameField()->isVisible() && page->passwordField()->isVisible());
        QVERIFY(!page->passphraseField()->isVisible());

        // Blanks are no username: both fields turn red.
        page->usernameField()->setText(u"   "_s);
        page->passwordField()->setText(u"x"_s);
        QCoro::waitFor(page->saveProfile());
        QCOMPARE(page->errorCode(), u"missing_auth"_s);
        if (en)
            QCOMPARE(page->errorText(), u"Type the username and password."_s);
        QVERIFY(page->usernameField()->isMarked() && page->passwordField()->isMarked());
        shoot(&root, u"sheet_login_missing_"_s + look);

        // A wrong password: saved, the password leaves its field, the sheet follows the tunnel until
        // the company refuses it, and the login form opens marked.
        page->usernameField()->setText(u" noc "_s);
        page->passwordField()->setText(u"wrong"_s);
        detach(page->saveProfile());
        QVERIFY(page->passwordField()->text().isEmpty());
        QTRY_VERIFY(page->connecting());
        QVERIFY(page->clockRunning());
        // The filled button says what runs beside its spinner, and keeps its own label for after.
        int filled = 0;
        for (GradientButton* b : page->findChildren<GradientButton*>())
            if (b->isVisibleTo(page)) {
                ++filled;
                QVERIFY(b->isBusy() && !b->isEnabled());
                QCOMPARE(b->busyText(), en ? u"Connecting to the company network…"_s : u"جارٍ الاتصال بشبكة الشركة…"_s);
                QVERIFY(!b->text().isEmpty() && b->text() != b->busyText());
            }
        QVERIFY(filled > 0);
        shoot(&root, u"sheet_connecting_"_s + look);
        QTRY_VERIFY_WITH_TIMEOUT(!page->connecting(), 8000);
        QVERIFY(!page->clockRunning());
        QVERIFY(!page->importMode());
        QVERIFY(page->editingLogin());
        QCOMPARE(page->errorCode(), u"auth"_s);
        QCOMPARE(page->errorText(), companyVpnErrorText(*watched->status(), lang));
        QVERIFY(page->passwordField()->isVisible() && page->passwordField()->isMarked());
        QCOMPARE(watched->status()->loginUser, u"noc"_s);
        QVERIFY(!toasts.has(u"Connected to the company network."_s));
        shoot(&root, u"sheet_login_refused_"_s + look);

        // The right one connects.
        page->passwordField()->setText(u"vpn123"_s);
        detach(page->saveLogin());
        QVERIFY(page->passwordField()->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(watched->status()->connected() && !page->connecting(), 8000);
        if (en)
            QVERIFY(toasts.has(u"Connected to the company network."_s));
        QVERIFY(!page->editingLogin());
        QVERIFY(!page->findChild<QAbstractButton*>(u"vpnReconnect"_s)->isVisible());
        QVERIFY(page->findChild<QAbstractButton*>(u"vpnChangeLogin"_s)->isVisible());
        shoot(&root, u"sheet_connected_"_s + look);

        // Unlinking asks first, then closes the sheet.
        detach(page->unlink());
        QTRY_VERIFY(root.findChild<ConfirmDialog*>());
        QTest::qWait(300);
        GradientButton* confirm = root.findChild<ConfirmDialog*>()->findChild<GradientButton*>();
        clickOn(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(!root.findChild<CompanyVpnPage*>(), 5000);
        if (en)
            QVERIFY(toasts.has(u"Unlinked."_s));
        QVERIFY(watched->status() && !watched->status()->linked);
    }
};

QTEST_MAIN(TestS4VpnScreens)
#include "tst_s4_vpn_screens.moc"
