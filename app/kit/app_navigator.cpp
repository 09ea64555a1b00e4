#include "app/kit/app_navigator.h"

#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_frames.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace orvex {

namespace {

constexpr qreal kParallax = 0.3;
constexpr qreal kEdgeShadow = 18;

// Lies between the sliding page and the page below it while a slide runs. It dims the page below
// as the other covers it, gives the sliding page the page background (pages draw only their
// content over the navigator's background) and a soft shadow along its leading edge.
class TransitionShade final : public QWidget
{
public:
    explicit TransitionShade(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void follow(QWidget* moving, qreal cover)
    {
        m_moving = moving ? moving->geometry() : QRect();
        m_cover = qBound<qreal>(0, cover, 1);
        setGeometry(parentWidget()->rect());
        if (moving)
            stackUnder(moving);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_moving.isEmpty())
            return;
        QPainter p(this);
        const AppColors& c = appColors();
        const QColor shade(0, 0, 0);
        p.fillRect(rect(), style::withAlpha(shade, (c.light ? 0.12 : 0.30) * m_cover));
        p.fillRect(m_moving, c.pageBackground);
        // The leading edge faces the page below: the left one when pages enter from the right.
        const bool fromRight = layoutDirection() == Qt::LeftToRight;
        const qreal edge = fromRight ? m_moving.left() : m_moving.right() + 1;
        const qreal outer = fromRight ? edge - kEdgeShadow : edge + kEdgeShadow;
        QLinearGradient g(edge, 0, outer, 0);
        g.setColorAt(0, style::withAlpha(shade, c.light ? 0.10 : 0.28));
        g.setColorAt(1, style::withAlpha(shade, 0));
        p.fillRect(QRectF(std::min(edge, outer), 0, kEdgeShadow, height()), g);
    }

private:
    QRect m_moving;
    qreal m_cover = 0;
};

QPointer<AppNavigator>& rootNavigatorSlot()
{
    static QPointer<AppNavigator> slot;
    return slot;
}

// The navigator that the back action of `window` pops: the root one when it is there, else the
// outermost one in the window.
AppNavigator* navigatorOfWindow(const QWidget* window)
{
    AppNavigator* root = rootNavigatorSlot().data();
    if (root && root->window() == window)
        return root;
    return window ? window->findChild<AppNavigator*>() : nullptr;
}

// The back action wherever it happens in a window with a navigator. Escape counts once nothing under
// the window took it (a field or an open sheet may use it itself), that is when it reaches the
// window. The back key, Alt+Left and the mouse's back button count wherever they are given: no
// widget has a use for them, and a focused button would take Alt+Left for moving the focus.
class BackActionFilter final : public QObject
{
public:
    using QObject::QObject;

    static void installOnce()
    {
        static QPointer<BackActionFilter> installed;
        if (installed || !qApp)
            return;
        installed = new BackActionFilter(qApp);
        qApp->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !isBackAction(event))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const bool escape
            = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape && !widget->isWindow())
            return false;
        if (!navigatorOfWindow(widget->window()))
            return false;
        const bool took = goBack(widget);
        // The others go no further either way: they would come here again on every parent they
        // propagate to, and a page's guard would be asked each time.
        return took || !escape;
    }
};

// Holds a page's pop guard as a child of the page, so that it goes with the page.
class PopGuard final : public QObject
{
public:
    PopGuard(QObject* page, std::function<bool()> guard) : QObject(page), guard(std::move(guard)) { }
    std::function<bool()> guard;

    // Found by its type: without a meta-object of its own, findChild would take any child for one.
    static PopGuard* of(const QObject* page)
    {
        if (!page)
            return nullptr;
        for (QObject* child : page->children()) {
            if (auto* guard = dynamic_cast<PopGuard*>(child))
                return guard;
        }
        return nullptr;
    }
};

} // namespace

AppNavigator::AppNavigator(QWidget* parent) : QWidget(parent), m_transition(this, 1), m_shade(new TransitionShade(this))
{
    // It fills all of itself: what lies under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintOnThemeChange(this);
    BackActionFilter::installOnce();
    connect(&m_transition, &ValueAnimation::valueChanged, this, [this] { layoutPages(); });
    connect(&m_transition, &ValueAnimation::finished, this, [this] { settle(); });
}

AppNavigator::~AppNavigator()
{
    for (const Page& p : std::as_const(m_pages))
        p.result->complete(std::nullopt);
}

AppNavigator* AppNavigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<AppNavigator*>(const_cast<QWidget*>(w)))
            return nav;
    }
    return nullptr;
}

void AppNavigator::setPopGuard(QWidget* page, std::function<bool()> guard)
{
    if (!page)
        return;
    delete PopGuard::of(page);
    if (guard)
        new PopGuard(page, std::move(guard));
}

QWidget* AppNavigator::currentPage() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().widget.data();
}

QWidget* AppNavigator::pageAt(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].widget.data() : nullptr;
}

QWidget* AppNavigator::pageOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == this && isShown(w))
            return const_cast<QWidget*>(w);
    }
    return nullptr;
}

bool AppNavigator::isShown(const QWidget* page) const
{
    return page && std::any_of(m_pages.cbegin(), m_pages.cend(), [page](const Page& p) { return p.widget == page; });
}

bool AppNavigator::isCurrent(const QWidget* page) const
{
    if (!page || page != currentPage())
        return false;
    // A sheet or dialog over the window takes the user's attention from the page below it.
    if (OverlayHost* host = OverlayHost::of(this)) {
        for (OverlayEntry* entry : host->entries(OverlayLayer::modal)) {
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                return false;
        }
    }
    return true;
}

void AppNavigator::setHome(QWidget* page)
{
    m_transition.stop();
    m_sliding = false;
    m_shade->hide();
    const QList<Page> old = m_pages;
    m_pages.clear();
    for (const Page& p : old) {
        p.result->complete(std::nullopt);
        if (p.widget && p.widget != page)
            p.widget->deleteLater();
    }
    if (m_leaving)
        m_leaving->deleteLater();
    if (page) {
        page->setParent(this);
        m_pages.append(Page{page, QString(), new RouteResult});
        page->setGeometry(rect());
        page->show();
        setSubtreeAnimationsEnabled(page, true);
    }
    m_transition.setValue(1);
    emit stackChanged();
}

QCoro::Task<std::optional<QVariant>> AppNavigator::push(QWidget* page, const QString& name)
{
    if (!page)
        co_return std::nullopt;
    auto* result = new RouteResult;
    page->setParent(this);
    if (!page->findChild<PageBackButton*>())
        (new PageBackButton(page, PageBackButton::Look::floating))->show();
    m_pages.append(Page{page, name, result});
    page->setGeometry(rect());
    setSubtreeAnimationsEnabled(page, true);
    page->show();
    page->raise();
    startTransition(true);
    emit stackChanged();
    co_return co_await awaitRoute(result);
}

QCoro::Task<std::optional<QVariant>> AppNavigator::pushNamed(const QString& name)
{
    const auto it = m_routes.constFind(name);
    if (it == m_routes.cend()) {
        qWarning("navigator: no route named %s", qPrintable(name));
        return []() -> QCoro::Task<std::optional<QVariant>> { co_return std::nullopt; }();
    }
    return push((*it)(), name);
}

bool AppNavigator::pop(std::optional<QVariant> result)
{
    if (m_pages.size() <= 1)
        return false;
    removeAt(int(m_pages.size()) - 1, std::move(result));
    return true;
}

bool AppNavigator::maybePop(std::optional<QVariant> result)
{
    if (m_pages.size() <= 1)
        return false;
    if (auto* guard = PopGuard::of(currentPage())) {
        if (guard->guard && !guard->guard())
            return false;
    }
    return pop(std::move(result));
}

bool AppNavigator::popPage(QWidget* page, std::optional<QVariant> result)
{
    for (int i = 1; i < m_pages.size(); ++i) {
        if (m_pages[i].widget == page) {
            removeAt(i, std::move(result));
            return true;
        }
    }
    return false;
}

void AppNavigator::popToFirst()
{
    if (OverlayHost* host = OverlayHost::of(this)) {
        for (OverlayEntry* entry : host->entries(OverlayLayer::modal)) {
            if (auto* route = qobject_cast<ModalRoute*>(entry))
                route->closeWith();
        }
    }
    while (m_pages.size() > 2)
        removeAt(1, std::nullopt);
    pop();
}

void AppNavigator::removeAt(int index, std::optional<QVariant> result)
{
    const Page page = m_pages.takeAt(index);
    page.result->complete(std::move(result));
    const bool wasTop = index == m_pages.size();
    if (!wasTop || !page.widget) {
        if (page.widget)
            page.widget->deleteLater();
        emit stackChanged();
        return;
    }
    if (m_transition.isRunning()) {
        m_transition.stop();
        settle();
    }
    if (m_leaving)
        m_leaving->deleteLater();
    m_leaving = page.widget;
    setSubtreeAnimationsEnabled(m_leaving, false);
    if (QWidget* top = currentPage()) {
        top->setGeometry(rect());
        top->show();
        setSubtreeAnimationsEnabled(top, true);
    }
    m_leaving->raise();
    startTransition(false);
    emit stackChanged();
}

void AppNavigator::startTransition(bool forward)
{
    if (forward && m_transition.isRunning()) {
        m_transition.stop();
        settle();
    }
    m_forward = forward;
    m_sliding = true;
    m_transition.setValue(forward ? 0 : 1);
    layoutPages();
    m_transition.animateTo(
        forward ? 1 : 0, std::chrono::milliseconds(style::kPageTransitionMs), easingCurve(Curve::easeOutCubic));
}

void AppNavigator::layoutPages()
{
    const int n = int(m_pages.size());
    const qreal w = width();
    const qreal s = layoutDirection() == Qt::RightToLeft ? -1 : 1; // new pages come in from the end side
    const qreal v = m_transition.value();
    QWidget* moving = m_forward ? currentPage() : m_leaving.data();
    QWidget* under = m_forward ? pageAt(n - 2) : currentPage();
    if (moving)
        moving->setGeometry(QRect(qRound((1 - v) * w * s), 0, width(), height()));
    if (under && under != moving)
        under->setGeometry(QRect(qRound(-v * kParallax * w * s), 0, width(), height()));
    if (m_sliding) {
        static_cast<TransitionShade*>(m_shade)->follow(moving, v);
        m_shade->show();
    }
    update();
}

void AppNavigator::settle()
{
    m_sliding = false;
    m_shade->hide();
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    const int n = int(m_pages.size());
    for (int i = 0; i < n; ++i) {
        QWidget* w = m_pages[i].widget;
        if (!w)
            continue;
        const bool top = i == n - 1;
        w->setGeometry(rect());
        setSubtreeAnimationsEnabled(w, top);
        w->setVisible(top);
    }
    m_forward = true;
    m_transition.setValue(1);
}

void AppNavigator::resizeEvent(QResizeEvent*)
{
    if (m_transition.isRunning())
        layoutPages();
    else
        settle();
}

void AppNavigator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors().pageBackground);
}

void setRootNavigator(AppNavigator* navigator)
{
    rootNavigatorSlot() = navigator;
}

AppNavigator* rootNavigator()
{
    return rootNavigatorSlot().data();
}

void resetToHome()
{
    if (AppNavigator* navigator = rootNavigator())
        navigator->popToFirst();
}

bool goBack(const QWidget* within)
{
    if (!within)
        return false;
    const QWidget* window = within->window();
    if (OverlayHost* host = OverlayHost::of(within); host && host->root()->window() == window && host->handleBack())
        return true;
    AppNavigator* navigator = navigatorOfWindow(window);
    return navigator && navigator->maybePop();
}

} // namespace orvex
