/*
 * Puts the app's frame on screen from the state of a RootModel. Each RootModel::changed runs
 * AppRoot::rebuild, which applies language, direction and theme, compares the new values with the
 * stored last ones to fire one-off reactions, and hands the gate inputs to HomeChooser. The
 * chooser calls back into createHomePage only when its decision differs from the page it has
 * built. Named routes are pushed over that home page through the navigator and share some of its
 * builders. Under a splash the chooser is held, so decisions collect until the fade begins.
 */
#include "app/shell/app_root.h"

#include "app/kit/page_table.h"
#include "app/kit/toolkit_texts.h"

#include "app/base/detach.h"
#include "app/base/in_app_banner.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/floating_logo.h"
#include "app/kit/icons.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/ui_style.h"
#include "app/shell/sign_in_screen.h"

#include <QLocale>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both names point at zero-terminated literals, so nothing is owned and fromUtf16 finds the end
// without a length.
struct ScreenName
{
    const char16_t* arabic;
    const char16_t* english;
    Icon icon;
};

// Names the placeholder of a home page. Login and splash fall through to empty names because
// createHomePage returns their pages before it asks here.
ScreenName screenNameOf(HomePage page)
{
    switch (page) {
    case HomePage::earthlinkGate:
        return {u"بوابة إيرثلنك", u"EarthLink", Icon::globe};
    case HomePage::sas4Gate:
        return {u"بوابة SAS4", u"SAS4 panel", Icon::storage};
    case HomePage::systemChoice:
        return {u"اختيار نظام الإدارة", u"Management system choice", Icon::apps};
    case HomePage::ownSystemShell:
        return {u"لوحة النظام الخاص", u"Own system shell", Icon::dashboard};
    case HomePage::routerChoice:
        return {u"قائمة الراوترات", u"Router list", Icon::router};
    case HomePage::login:
    case HomePage::splash:
        break;
    }
    return {u"", u"", Icon::info};
}

} // namespace

QStringList appRouteNames()
{
    return {u"/login"_s, u"/register"_s, u"/setup"_s, u"/routers"_s, u"/tabs"_s};
}

SplashPage::SplashPage(QWidget* parent) : QWidget(parent)
{
    repaintOnThemeChange(this);
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().pageBackground);
}

HomeChooser::HomeChooser(PageFactory factory, QWidget* parent) : QStackedWidget(parent), m_factory(std::move(factory))
{ }

// While held, a later decision simply replaces the earlier one: splash, then login, then
// routerChoice builds routerChoice alone once letGo runs.
void HomeChooser::refresh(const HomeGateInputs& inputs)
{
    m_page = chooseHomePage(inputs);
    if (!m_held)
        buildChosen();
}

void HomeChooser::letGo()
{
    m_held = false;
    buildChosen();
}

void HomeChooser::buildChosen()
{
    // With no decision yet there is nothing to build, and with an unchanged one the current screen
    // stays, along with what the user has typed or scrolled.
    if (!m_page || m_built == m_page)
        return;
    // Copied, and noted as built before the factory runs, so a refresh arriving from inside the
    // factory with the same decision returns early instead of building a second page.
    const HomePage next = *m_page;
    m_built = next;
    QWidget* old = currentWidget();
    QWidget* page = m_factory(next);
    addWidget(page);
    setCurrentWidget(page);
    // The new page is already current, so the stack is never empty in between. The old one is
    // deleted later because one of its own handlers, such as a sign-in button's, may have caused
    // the change and still be running.
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
    emit pageChanged(next);
}

// The chooser's factory uses m_model, which is safe to capture here because only buildChosen calls
// it, after the members are set. A null model is allowed: login then gets no port and rebuild does
// nothing.
AppRoot::AppRoot(RootModel* model, QWidget* parent, Start start)
    : QWidget(parent),
      m_model(model),
      m_navigator(new AppNavigator(this)),
      m_home(new HomeChooser([this](HomePage page) { return createHomePage(page); }))
{
    setObjectName(u"AppRoot"_s);
    installAppFonts();
    m_navigator->setHome(m_home);
    setRootNavigator(m_navigator);
    // Each builder keeps its own copy of the route name, since it runs after the loop variable is
    // gone.
    for (const QString& route : appRouteNames())
        m_navigator->addRoute(route, [this, route] { return buildRoute(route); });
    auto* layout = new QStackedLayout(this);
    layout->addWidget(m_navigator);
    // Toasts, banners, sheets and dialogs of every screen stack over the root.
    OverlayHost* overlay = OverlayHost::install(this);
    installInAppBannerHost(overlay, InAppBanner::instance());
    connect(model, &RootModel::changed, this, &AppRoot::rebuild);
    // Must come before the first rebuild: the chooser has to be held when its first decision
    // arrives, or the home page would be built under the splash.
    if (start == Start::underSplash)
        coverWithSplash();
    rebuild();
}

AppRoot::~AppRoot() = default;

QWidget* AppRoot::createHomePage(HomePage page)
{
    if (page == HomePage::splash)
        return new SplashPage;
    if (page == HomePage::login)
        return new LoginScreen(m_model ? m_model->signInPort() : nullptr);
    if (m_model) {
        if (QWidget* real = m_model->createPage(page))
            return real;
    }
    const ScreenName name = screenNameOf(page);
    auto* placeholder = new PlaceholderPage(QString::fromUtf16(name.arabic), QString::fromUtf16(name.english));
    if (m_model)
        placeholder->setActions(m_model->createPlaceholderActions(page));
    return placeholder;
}

// The first three names share the builders of the home pages and never ask the page table. For
// "/register" and "/setup" a page from the table wins, and the placeholder stands in when there is
// no current scope or the table builds nothing.
QWidget* AppRoot::buildRoute(const QString& route)
{
    if (route == u"/login")
        return createHomePage(HomePage::login);
    if (route == u"/routers")
        return createHomePage(HomePage::routerChoice);
    if (route == u"/tabs")
        return createHomePage(HomePage::ownSystemShell);
    if (ProviderScope::hasCurrent()) {
        ProviderScope& scope = ProviderScope::current();
        if (QWidget* page = scope.read(pageTableProvider).build(route, scope))
            return page;
    }
    if (route == u"/register")
        return new PlaceholderPage(u"إنشاء حساب"_s, u"Registration"_s);
    if (route == u"/setup")
        return new PlaceholderPage(u"الإعداد الأول"_s, u"First setup"_s);
    return nullptr;
}

QWidget* AppRoot::pushNamed(const QString& route)
{
    QWidget* page = buildRoute(route);
    if (!page)
        return nullptr;
    page->setProperty("orvexRoute", route);
    detach(m_navigator->push(page, route)); // the result of these pages is not read
    return page;
}

bool AppRoot::pop()
{
    return m_navigator->pop();
}

void AppRoot::popToFirst()
{
    // Sheets and dialogs stand above the pages as routes do: going back to the first route closes
    // them too, so none is left over a system it no longer belongs to.
    if (OverlayHost* host = OverlayHost::of(this)) {
        for (OverlayEntry* entry : host->entries(OverlayLayer::modal)) {
            // One that is already closing is not told to close a second time.
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                route->closeWith();
        }
    }
    m_navigator->popToFirst();
}

void AppRoot::coverWithSplash()
{
    if (m_splash)
        return;
    m_splash = new SplashFadeOverlay(this);
    // The first frame is the splash alone: the pages under it are neither built, laid out nor
    // painted until it starts to fade.
    m_navigator->hide();
    m_home->hold();
    // Runs when the fade starts and again when the splash is destroyed, which also covers a splash
    // that goes without fading. The held() check makes the second run harmless, and the guarded
    // pointers matter when the splash dies while the root is deleting its children.
    const auto reveal = [navigator = QPointer<AppNavigator>(m_navigator), home = QPointer<HomeChooser>(m_home)] {
        if (navigator)
            navigator->show();
        if (home && home->held())
            home->letGo();
    };
    connect(m_splash, &SplashFadeOverlay::fadeStarting, this, reveal);
    connect(m_splash, &QObject::destroyed, this, reveal);
    m_splash->show();
}

void AppRoot::rebuild()
{
    if (!m_model)
        return;
    const RootFrameState frame = m_model->frame();
    const std::optional<ManagementSystem> system = m_model->currentSystem();
    const bool earthlink = m_model->earthlinkSignedIn();
    const bool sas4 = m_model->sas4SignedIn();

    // Language, locale and direction.
    const QString language = frameLanguage(frame.appLanguage, system, m_model->panelLanguage());
    if (language != m_language) {
        m_language = language;
        LanguageScope::current().setCode(language);
        QLocale::setDefault(QLocale(resolveAppLocale(language)));
        useToolkitTexts(resolveAppLocale(language));
        applyLayoutDirection(this, textDirectionOf(language));
        emit titleChanged(appText(language, "app_title"));
    }

    // Theme: light or dark, and the accent turns red while offline.
    AppTheme::instance().setLight(normalizeThemeMode(frame.themeMode) == u"light");
    AppTheme::instance().setOffline(!frame.online);
    // The panel dashboards' rings take the look of the settings as the own hero does.
    if (!frame.heroStyle.isEmpty())
        HeroLook::instance().setStyle(frame.heroStyle);

    m_model->setCurrentSystemName(systemNameOf(system));

    // Listeners: they react to changes, never to the first values.
    if (m_lastFrame) {
        // A sign-out counts as a switch, a sign-in does not: "7" to "" or to "9" calls this, "" to
        // "7" does not.
        if (!m_lastFrame->userId.isEmpty() && m_lastFrame->userId != frame.userId)
            m_model->onUserSwitched();
        if (system != m_lastSystem) {
            m_model->setActiveRouterId(QString());
            // Deferred until this rebuild has given the chooser its new decision; the context
            // object cancels it if the root goes first.
            QTimer::singleShot(0, this, [this] { popToFirst(); });
            if (system) {
                m_model->setCurrentSystemName(systemNameOf(system));
                if (frame.gate.signedIn && frame.nonCollectorUser)
                    m_model->onSystemChosen();
            }
        }
        // Only the step from signed in to signed out clears the router; signing in leaves it
        // alone.
        if (m_lastEarthlink && !earthlink)
            m_model->setActiveRouterId(QString());
        if (m_lastSas4 && !sas4)
            m_model->setActiveRouterId(QString());
    }
    // Worked out before m_lastFrame is overwritten. Unlike the listeners above it also holds on
    // the first run, while a change to an empty text stays silent.
    const bool welcomeChanged = (!m_lastFrame || m_lastFrame->welcome != frame.welcome) && !frame.welcome.isEmpty();
    // Stored before the refresh and the toast, because clearing the welcome can change the model
    // and run rebuild again, which must then compare with these values.
    m_lastFrame = frame;
    m_lastSystem = system;
    m_lastEarthlink = earthlink;
    m_lastSas4 = sas4;

    m_home->refresh(HomeGateInputs{.systemChoiceLoaded = m_model->systemChoiceLoaded(),
        .system = system,
        .gate = frame.gate,
        .collectorAccess = m_model->collectorAccess()});

    if (welcomeChanged) {
        m_model->showSuccessToast(this, frame.welcome);
        m_model->clearWelcome();
    }
}

void AppRoot::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().pageBackground);
}

} // namespace orvex
