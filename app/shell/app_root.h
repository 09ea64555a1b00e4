#pragma once

#include "app/kit/app_navigator.h"
#include "app/kit/floating_logo.h"
#include "app/kit/placeholder_page.h"
#include "app/session/home_gate.h"
#include "app/shell/root_model.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

// The named routes of the root: "/login", "/register", "/setup", "/routers", "/tabs".
QStringList appRouteNames();

// The plain page in the theme's background colour that stands until the system choice is read.
class SplashPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Keeps the home page of the root: decides it from the gate inputs and rebuilds it only when the
// decision changes, so a screen keeps its state while the inputs move within its page.
class HomeChooser final : public QStackedWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(HomePage)>;

    explicit HomeChooser(PageFactory factory, QWidget* parent = nullptr);

    // Decides the page for `inputs`; builds it anew only when the decision changes.
    void refresh(const HomeGateInputs& inputs);
    std::optional<HomePage> page() const { return m_page; }
    QWidget* pageWidget() const { return currentWidget(); }

    // While held, the decisions are kept and no page is built (the splash covers the frame, and
    // the first frame waits for nothing it does not show); letting go builds the latest one.
    void hold() { m_held = true; }
    void letGo();
    bool held() const { return m_held; }

signals:
    void pageChanged(orvex::HomePage page);

private:
    void buildChosen();

    PageFactory m_factory;
    std::optional<HomePage> m_page;
    std::optional<HomePage> m_built;
    bool m_held = false;
};

// The application frame: theme, language and direction, title, the home chooser, the named
// routes over it, and the listeners that react to a change of user, system, panel session or
// welcome text.
class AppRoot final : public QWidget
{
    Q_OBJECT
public:
    // `underSplash`: the splash hand-over covers the frame from the start, and the home page is
    // built only when it starts to fade.
    enum class Start { plain, underSplash };
    explicit AppRoot(RootModel* model, QWidget* parent = nullptr, Start start = Start::plain);
    ~AppRoot() override;

    RootModel* model() const { return m_model; }
    HomeChooser* homeChooser() const { return m_home; }
    QString language() const { return m_language; }

    // The routes: a pushed page covers the home until popped.
    QWidget* pushNamed(const QString& route);
    bool pop();
    void popToFirst();
    int depth() const { return m_navigator->depth(); }
    QWidget* currentPage() const { return m_navigator->currentPage(); }
    AppNavigator* navigator() const { return m_navigator; }

    // Puts the splash hand-over over the frame; it fades once the first frame is drawn. The home
    // page follows the model's decisions again when it starts to fade.
    void coverWithSplash();
    bool splashShowing() const { return m_splash != nullptr; }

    // The page a route builds (nullptr for an unknown name).
    QWidget* buildRoute(const QString& route);

signals:
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* createHomePage(HomePage page);

    QPointer<RootModel> m_model;
    AppNavigator* m_navigator;
    HomeChooser* m_home;
    QPointer<SplashFadeOverlay> m_splash;
    QString m_language;
    std::optional<RootFrameState> m_lastFrame;
    std::optional<ManagementSystem> m_lastSystem;
    bool m_hadSystemValue = false;
    bool m_lastEarthlink = false;
    bool m_lastSas4 = false;
};

} // namespace orvex
