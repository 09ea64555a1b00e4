#pragma once

// A phone-sized window for the EarthLink screens over the sample backend on 127.0.0.1: a navigator
// with an empty home under an overlay, the panel's session when a test opens one, and pictures for
// review when ORVEX_SHOTS_DIR names a folder. Tests that include it link orvex_earthlink_ui and
// orvex_sample_backend_lib.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/overlay_host.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/navigator_root.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace orvex::test {

// The language, direction and theme of a look.
inline void applyScreenLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

// A look for screens that draw the panel's own texts as well.
inline void applyElLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    setEarthlinkUiLanguage(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

// The `nth` visible button of that object name under `in`.
inline QAbstractButton* buttonNamed(QWidget* in, const QString& name, int nth = 0)
{
    int seen = 0;
    for (QAbstractButton* b : in->findChildren<QAbstractButton*>(name))
        if (b->isVisible() && seen++ == nth)
            return b;
    return nullptr;
}

inline void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

struct ElScreenOptions
{
    double clockScale = 10;
    // From now when the sample panel's expiries must lie around today.
    bool clockFromNow = false;
    sample::SampleBackend::Options world{};
    // The pictures' names start with it.
    QString shotPrefix{};
};

struct ElScreenWindow
{
    ScaledClock clock;
    sample::SampleBackend server;
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    // Opened by `openSession`.
    std::unique_ptr<EarthlinkSession> session;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget& root = *window;
    AppNavigator* navigator = nullptr;
    QWidget* home = nullptr;
    QString shotPrefix;

    explicit ElScreenWindow(const ElScreenOptions& options = {})
        : clock(options.clockScale), server(worldAfterClock(clock, options)), shotPrefix(options.shotPrefix)
    {
        if (server.start() == 0)
            qFatal("sample backend did not start");
    }
    // The window goes before the session and the backend, as the pages it holds use them.
    ~ElScreenWindow() { closeWindow(); }
    ElScreenWindow(const ElScreenWindow&) = delete;
    ElScreenWindow& operator=(const ElScreenWindow&) = delete;

    // The clock is set before the world is seeded by it.
    static const sample::SampleBackend::Options& worldAfterClock(ScaledClock& clock, const ElScreenOptions& options)
    {
        if (options.clockFromNow)
            clock.advance(std::chrono::milliseconds(clock.now().msecsTo(QDateTime::currentDateTime())));
        return options.world;
    }

    QString panelBase() const { return server.baseUrl() + QStringLiteral("earthlink/api/reseller/"); }

    // A client of the sample panel, signed in to nothing.
    std::shared_ptr<EarthlinkClient> panelClient(const QString& base = {}) const
    {
        return EarthlinkClient::create({}, {base.isEmpty() ? panelBase() : base, nullptr});
    }

    // The panel's session over `client`, for owner "1".
    void openSession(std::shared_ptr<EarthlinkClient> client)
    {
        session = std::make_unique<EarthlinkSession>(host, std::move(client));
        session->ownerIdOf = [] { return QStringLiteral("1"); };
    }
    void signInSession(const QString& account = QStringLiteral("elreseller"))
    {
        if (QCoro::waitFor(session->signInWithPassword(account, QStringLiteral("el123"))))
            qFatal("EarthLink sign-in failed");
    }
    void awaitBalance()
    {
        if (!QTest::qWaitFor([&] { return session->state().balance.has_value() && !session->state().busy; }, 20000))
            qFatal("no balance");
    }

    void showWindow()
    {
        navigator = fillRootWithNavigator(root);
        home = new QWidget;
        navigator->setHome(home);
        root.show();
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
    }
    // A test's window whose pages use its own members closes it in its destructor.
    void closeWindow()
    {
        if (!window)
            return;
        setRootNavigator(nullptr);
        navigator = nullptr;
        home = nullptr;
        window.reset();
    }

    // Pushes the page and waits until it shows.
    template <typename W> W* push(W* page)
    {
        detach(navigator->push(page));
        if (!QTest::qWaitFor([page] { return page->isVisible(); }))
            qFatal("page not shown");
        return page;
    }
    // Pushes the page and waits until it is on top and still; nullptr when it never is.
    template <typename W> W* pushSettled(W* page)
    {
        [[maybe_unused]] auto pushed = navigator->push(page);
        if (!QTest::qWaitFor([&] { return navigator->currentPage() == page && !navigator->isSliding(); }))
            return nullptr;
        return page;
    }
    template <typename W> W* shown() const
    {
        for (W* w : root.findChildren<W*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(450); // pages, sheets and dialogs finish their entrance
        root.grab().save(folder + u'/' + shotPrefix + name + QStringLiteral(".png"));
    }
};

} // namespace orvex::test
