#pragma once

#include "app/kit/route_result.h"
#include "app/kit/value_animation.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvex {

// The application's stack of pages: named routes, push with an awaitable result, pop with a
// result, pop to the first page. A pushed page slides in from the end side (from the left in a
// right-to-left layout) over the page below it, which drifts a little the other way and dims.
// Covered pages are hidden once the transition ends and their animations are switched off.
// Every pushed page can be left: one without a back control of its own (a PageBackButton) gets a
// floating one, and the back action (Escape, Alt+Left, the back key or the mouse's back button)
// anywhere in the window goes back as goBack does.
class AppNavigator : public QWidget
{
    Q_OBJECT
public:
    using RouteFactory = std::function<QWidget*()>;

    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    void setRoutes(QHash<QString, RouteFactory> routes) { m_routes = std::move(routes); }
    void addRoute(const QString& name, RouteFactory factory) { m_routes.insert(name, std::move(factory)); }
    bool hasRoute(const QString& name) const { return m_routes.contains(name); }

    // Replaces the whole stack by `page` as its first page (the home); earlier pages complete with
    // none.
    void setHome(QWidget* page);

    // Pushes `page` over the current one and resolves with the result it is popped with (none for
    // a pop without a result, or when the navigator goes away).
    QCoro::Task<std::optional<QVariant>> push(QWidget* page, const QString& name = {});
    // Pushes the page that the named route builds; an unknown name resolves to none at once.
    QCoro::Task<std::optional<QVariant>> pushNamed(const QString& name);
    // push with the result converted to T (none when absent or of another type).
    template <typename T> QCoro::Task<std::optional<T>> pushFor(QWidget* page, QString name = {})
    {
        const auto result = co_await push(page, name);
        if (!result || !result->template canConvert<T>())
            co_return std::nullopt;
        co_return result->template value<T>();
    }

    // Pops the top page with `result`; the first page never pops.
    bool pop(std::optional<QVariant> result = std::nullopt);
    // Pops unless the top page's guard refuses.
    bool maybePop(std::optional<QVariant> result = std::nullopt);
    // Takes `page` off the stack wherever it is, completing it with `result`.
    bool popPage(QWidget* page, std::optional<QVariant> result = std::nullopt);
    // Pops every page above the first one, and closes the sheets and dialogs over the window.
    void popToFirst();

    // A guard that a page can set to refuse being popped by maybePop (a form with unsaved input).
    static void setPopGuard(QWidget* page, std::function<bool()> guard);

    int depth() const { return int(m_pages.size()); }
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;
    // The page of this navigator that holds `widget`, or nullptr.
    QWidget* pageOf(const QWidget* widget) const;
    // Whether `page` is still on the stack.
    bool isShown(const QWidget* page) const;
    // Whether `page` is the top page and no sheet or dialog is open over it.
    bool isCurrent(const QWidget* page) const;

    // The nearest navigator above `widget`, or nullptr.
    static AppNavigator* of(const QWidget* widget);

    // Whether a page is sliding in or out.
    bool isSliding() const { return m_sliding; }
    // Holds a running slide at `progress` (0..1) of its time, as a still frame (previews).
    void holdTransition(qreal progress) { m_transition.holdAt(progress); }

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Page
    {
        QPointer<QWidget> widget;
        QString name;
        RouteResult* result;
    };

    void startTransition(bool forward);
    void layoutPages();
    void settle();
    void removeAt(int index, std::optional<QVariant> result);

    QHash<QString, RouteFactory> m_routes;
    QList<Page> m_pages;
    QPointer<QWidget> m_leaving; // the page sliding out during a pop
    ValueAnimation m_transition;
    bool m_forward = true;
    bool m_sliding = false;
    QWidget* m_shade;
};

// The application's root navigator, the one whose first page is the home chooser. The app root
// registers it; nullptr while there is none (or after it is gone).
void setRootNavigator(AppNavigator* navigator);
AppNavigator* rootNavigator();

// Brings the application back to its home: every page above the root navigator's first one and
// every sheet and dialog over the window are closed, so the home shows what the state now calls
// for. Nothing when there is no root navigator.
void resetToHome();

// The back action in the window of `within`: the topmost sheet, dialog or tour takes it, else the
// top page of the window's navigator is popped as maybePop does (its guard may refuse; the first
// page stays). Answers whether anything went back or took the action.
bool goBack(const QWidget* within);

} // namespace orvex
