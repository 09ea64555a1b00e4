/*
 * Draws the list of routers and runs the actions on them: choose, add, edit, validate, delete and
 * reload. Data flows one way: a change of the application state is reduced to a RouterChoiceView,
 * and when that differs from the last one the whole page is built again from it. The tiles and
 * buttons only report clicks; the screen's coroutines do the work through the controller and the
 * session's RouterListFeed. Since a page can close during a wait, the coroutines that use their
 * members after one hold a QPointer to the screen and check it first.
 */
#include "app/routers/ui/router_choice_screen.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/popup_menu.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/routers/router_list_feed.h"
#include "app/routers/ui/router_forms.h"
#include "app/routers/ui/router_validation_screen.h"
#include "app/routers/ui/router_widgets.h"
#include "app/routers/ui/routers_style.h"
#include "app/session/app_controller.h"
#include "app/session/management_system.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;

namespace {

// The session's router list (none while the session keeps none: nothing is then asked).
RouterListFeed* sessionRouterList(AppController* controller)
{
    return controller ? controller->registry().part<RouterListFeed>() : nullptr;
}

// Shared by the screen's own reload and by the add and edit flows. Without a session list it
// finishes at once, so callers need no check of their own.
QCoro::Task<> refreshSessionRouters(AppController* controller)
{
    if (RouterListFeed* routers = sessionRouterList(controller)) {
        auto refreshing = routers->refresh();
        co_await refreshing;
    }
}

} // namespace

// Reduces the state to the values the page depends on, so that comparing two views tells whether a
// redraw is needed. A value that the page starts to draw must be added here too, or its changes
// will not trigger a render. Without a user both role flags are false.
RouterChoiceView RouterChoiceView::of(const AppState& state)
{
    RouterChoiceView v;
    v.isCollector = state.user && state.user->isCollector();
    v.isSuperAdmin = state.user && state.user->role == u"super_admin";
    v.language = state.user ? state.user->lang : state.language;
    // A user can be present with no language set: with an empty user language and "ar" in the
    // state, the page still comes out in "ar".
    if (v.language.isEmpty())
        v.language = state.language;
    v.routers = state.routers;
    v.currentId = state.routerId;
    v.routersError = state.routersError;
    v.busy = state.busy;
    return v;
}

// ---------------------------------------------------------------------------------------------

RouterTile::RouterTile(const RouterEntry& router, bool isCurrent, bool showActions, QWidget* parent)
    : QWidget(parent), m_router(router), m_current(isCurrent)
{
    const AppColors& c = appColors();
    setObjectName(u"routerTile_"_s + router.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Hover events repaint the tile when the pointer enters or leaves, which paintEvent needs for
    // its hover shade.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(12);
    // An empty widget that only reserves the room. paintEvent looks it up by its object name and
    // paints the glyph at its place, so the name must stay the same in both.
    auto* icon = new QWidget;
    icon->setFixedSize(routers_style::kTileIconBox, routers_style::kTileIconBox);
    icon->setObjectName(u"routerIcon"_s);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(isolatedName(router.name), 15, 700, c.text));
    if (!router.ipAddress.isEmpty()) {
        auto* ip = plainLabel(router.ipAddress, 12.5, 400, c.secondaryText);
        readLeftToRight(ip, textDirectionOf());
        texts->addWidget(ip);
    }
    row->addLayout(texts, 1);
    if (isCurrent) {
        auto* check = new IconLabel(Icon::checkCircle, 22);
        check->setColor(c.success);
        check->setObjectName(u"currentMark"_s);
        row->addWidget(check);
    }
    if (showActions) {
        m_menu = new IconButton(Icon::moreVert, 22);
        m_menu->setObjectName(u"routerMenu_"_s + router.id);
        m_menu->setToolTip(u"…"_s);
        row->addWidget(m_menu);
        connect(m_menu, &QAbstractButton::clicked, this, [this] {
            QMenu menu;
            // The colours are read again when the menu opens; the constructor's reference is a
            // local that this later call cannot use.
            const AppColors& colors = appColors();
            menu.setStyleSheet(
                u"QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px; }"
                "QMenu::item { padding: 8px 18px; border-radius: 8px; }"
                "QMenu::item:selected { background: %4; }"_s.arg(cssColor(colors.surface), cssColor(colors.text),
                    cssColor(colors.border), cssColor(withAlpha(colors.accent, 0.15))));
            menu.setFont(appFont(13, 500));
            const auto add = [&](Icon glyph, const char* key, const QString& value, const QColor& color) {
                QPixmap pm(18, 18);
                pm.fill(Qt::transparent);
                QPainter p(&pm);
                paintIcon(p, QRectF(0, 0, 18, 18), glyph, color, 18);
                // Painting has to end before the pixmap is handed to the icon.
                p.end();
                QAction* a = menu.addAction(QIcon(pm), translate(key));
                // The action carries a fixed word beside its translated text, so the handler in
                // buildBody can compare it whatever the language is.
                a->setData(value);
            };
            add(Icon::edit, "edit_router", u"edit"_s, colors.text);
            add(Icon::checklist, "validate_router_settings", u"validate"_s, colors.text);
            add(Icon::trash, "delete_router", u"delete"_s, colors.error);
            // A dismissed menu gives no action, and nothing is then emitted.
            if (QAction* chosen = execMenuFor(this, menu, m_menu->mapToGlobal(QPoint(0, m_menu->height()))))
                emit actionChosen(chosen->data().toString());
        });
    }
}

// Paints the card, its border and the icon by hand; the labels and buttons are child widgets drawn
// on top. The current router differs by the accent colour and a thicker border.
void RouterTile::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the middle of a one pixel pen on pixel centres, so
    // the border stays sharp and is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_current ? c.accent : c.border, m_current ? 1.6 : 1));
    // A factor of 100 leaves the colour as it is, so hovering changes nothing in the light theme;
    // 112 makes the card 12% brighter in the other one.
    p.setBrush(underMouse() ? c.card.lighter(c.light ? 100 : 112) : c.card);
    p.drawRoundedRect(box, routers_style::kTileRadius, routers_style::kTileRadius);
    if (const QWidget* icon = findChild<QWidget*>(u"routerIcon"_s)) {
        const QRectF r = QRectF(icon->geometry());
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.accent, routers_style::kTintStrong));
        p.drawRoundedRect(r, 12, 12);
        paintIcon(p, r, Icon::router, c.accent, 24);
    }
}

// The choice is made on release, so a press can still be called off by dragging out of the tile
// before letting go. Other mouse buttons are ignored.
void RouterTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton)
        emit chosen();
}

// Gives the keyboard the same choice as a click. Other keys go to the base class, which passes
// them on to the parent; that is how F5 and Escape reach the screen while a tile has the focus.
void RouterTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit chosen();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

DeleteRouterDialog::DeleteRouterDialog(const QString& language, const QString& routerName, QWidget* parent)
    : QWidget(parent)
{
    const AppColors& c = appColors();
    setFixedWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 18);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(appText(language, "delete_router"), style::kDialogTitleSize, 700, c.text));
    // The translated sentence holds the mark %s, which is replaced by the router's name.
    layout->addWidget(
        plainLabel(appText(language, "delete_router_confirm").replace(u"%s"_s, routerName), 13, 400, c.secondaryText));
    m_field = routerFormField(appText(language, "enter_secret_code"), Icon::lock, true);
    m_field->setObjectName(u"secretCode"_s);
    layout->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = new ActionButton(appText(language, "cancel"), Icon::close, false);
    cancel->setColor(c.secondaryText);
    m_delete = new ActionButton(appText(language, "delete"), Icon::trash, true);
    m_delete->setColor(c.error);
    m_delete->setObjectName(u"deleteButton"_s);
    // Starts disabled because the field is empty; each text change then asks canDelete again.
    m_delete->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    connect(m_delete, &QAbstractButton::clicked, this, &DeleteRouterDialog::submit);
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, [this] { m_delete->setEnabled(canDelete()); });
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &DeleteRouterDialog::submit);
    // Focus is set from the event loop, once the constructor has returned. With the line edit as
    // the timer's context, the call is dropped if the dialog is destroyed before that.
    QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
}

// Outer spaces do not count: " 42 " gives "42", and a field of spaces alone gives an empty code.
QString DeleteRouterDialog::code() const
{
    return m_field->text().trimmed();
}

bool DeleteRouterDialog::canDelete() const
{
    return !code().isEmpty();
}

// Reached from the button and from the Return key. The key does not pass through the button's
// disabled state, so the check is repeated here.
void DeleteRouterDialog::submit()
{
    if (!canDelete())
        return;
    // Copied before the field is cleared, as clearing it empties what code() reads. The copy
    // becomes the route's result, which confirmDelete is waiting for.
    const QString typed = code();
    // The field lets go of the code as soon as it is handed over.
    m_field->lineEdit()->clear();
    closeRoute(this, QVariant(typed));
}

// The dialog content draws its own rounded surface behind the children.
void DeleteRouterDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    p.drawRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
}

// ---------------------------------------------------------------------------------------------

RouterChoiceScreen::RouterChoiceScreen(AppController& controller, ManagementSystemNotifier* systems, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_systems(systems),
      m_view(RouterChoiceView::of(controller.state())),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(u"routerChoiceScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The state also changes for reasons this page does not draw. Comparing the views first avoids
    // rebuilding the widgets, and losing their focus, for nothing.
    connect(&controller, &AppController::changed, this, [this](const AppState&, const AppState& next) {
        const RouterChoiceView view = RouterChoiceView::of(next);
        if (view == m_view)
            return;
        m_view = view;
        render();
    });
    // Colours are not part of the view, so a change of theme would pass the comparison above
    // unnoticed and needs its own render.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { render(); });
    render();
}

QList<RouterTile*> RouterChoiceScreen::tiles() const
{
    return findChildren<RouterTile*>();
}

// Only the first showing renders and reloads; when the screen is shown again later, it keeps what
// it has.
void RouterChoiceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    render(); // the back control depends on where the screen was placed
    // After the first frame, as the screen's reload should not hold it back.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void RouterChoiceScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        refresh();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Pushed over another page: Escape leaves; as the home it is the way back to the system choice.
        const AppNavigator* navigator = AppNavigator::of(this);
        // With two pages open and this one on top, Escape closes it. If this is the bottom page,
        // whatever the depth, closing would not lead back to a page below, so the management
        // system is reset instead. buildTopBar shows the back button under the same condition, and
        // the two must agree.
        if (navigator && navigator->depth() > 1 && navigator->pageOf(this) != navigator->pageAt(0))
            closeRoute(this);
        else if (m_systems)
            m_systems->resetToNull();
        return;
    }
    QWidget::keyPressEvent(event);
}

// For use after a wait: the controller may be gone, or the user may have moved to another page
// while this one still exists.
bool RouterChoiceScreen::isStillShown() const
{
    return m_controller && isVisible();
}

// Reloads the list and shows that it runs. The new routers are not returned here: they arrive
// through the controller's change signal, which updates m_view. The flag keeps one reload at a
// time, so a pull, F5 and the retry button cannot overlap.
QCoro::Task<> RouterChoiceScreen::refresh()
{
    if (!m_controller || m_refreshing)
        co_return;
    QPointer<RouterChoiceScreen> guard(this);
    m_refreshing = true;
    render();
    auto refreshing = refreshSessionRouters(m_controller);
    co_await refreshing;
    // The screen may have been destroyed during the wait. The guard lives in the coroutine's
    // frame, so it can be asked before any member is touched.
    if (!guard)
        co_return;
    m_refreshing = false;
    // Needed even when the reload brought no change: the view is then equal, no other render
    // follows, and the spinner would stay.
    render();
}

// Builds the whole page anew from m_view and m_refreshing. Nothing kept only in a child widget,
// such as focus or scroll position, is carried over.
void RouterChoiceScreen::render()
{
    setLayoutDirection(textDirectionOf(m_view.language));
    // Deleted later and not at once, because render can run inside a click on one of these very
    // widgets: the retry button calls refresh, which renders before its first wait.
    if (m_topBar)
        m_topBar->deleteLater();
    if (m_body)
        m_body->deleteLater();
    // Deletes the layout's items only. An item does not own its widget, and the widgets are
    // already due for deletion above.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    buildTopBar(m_layout);
    m_body = buildBody();
    m_layout->addWidget(m_body, 1);
}

void RouterChoiceScreen::buildTopBar(QVBoxLayout* layout)
{
    const AppColors& c = appColors();
    const QString lang = m_view.language;
    m_topBar = new QWidget;
    auto* row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(6);
    const AppNavigator* navigator = AppNavigator::of(this);
    // The same condition as for Escape. During the constructor the screen has no place in a
    // navigator yet, which is why showEvent renders once more.
    if (navigator && navigator->depth() > 1 && navigator->pageOf(this) != navigator->pageAt(0)) {
        auto* back = new IconButton(Icon::arrowBack, 22);
        back->setMirroredInRtl(true);
        back->setObjectName(u"backButton"_s);
        connect(back, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        row->addWidget(back);
    }
    auto* logo = new QLabel;
    const QPixmap pixmap(u":/assets/images/clean_logo.png"_s);
    if (!pixmap.isNull()) {
        // The logo is scaled in device pixels and then marked with the ratio: at a ratio of 2 it
        // becomes 60 pixels high and is still laid out as 30, but sharp.
        const qreal dpr = devicePixelRatioF();
        QPixmap scaled = pixmap.scaledToHeight(int(30 * dpr), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        logo->setPixmap(scaled);
    }
    row->addWidget(logo);
    auto* title = new ElidedLabel(appText(lang, "select_router"), 2);
    title->setFont(appFont(style::kAppBarTitleSize, 700));
    title->setColor(c.text);
    row->addWidget(title, 1);
    if (m_view.isSuperAdmin) {
        auto* admin = new IconButton(Icon::adminPanelSettings, 22);
        admin->setColor(c.error);
        admin->setToolTip(appText(lang, "super_admin_panel"));
        admin->setObjectName(u"superAdminButton"_s);
        connect(admin, &QAbstractButton::clicked, this, [] { pushRegisteredPage(QString(routes::superAdmin)); });
        row->addWidget(admin);
    }
    auto* system = new IconButton(Icon::swapHoriz, 22);
    // This text has just two forms: Arabic for "ar" and English for any other language.
    system->setToolTip(lang == u"ar" ? u"تغيير نظام الإدارة"_s : u"Change management system"_s);
    system->setObjectName(u"changeSystemButton"_s);
    connect(system, &QAbstractButton::clicked, this, [this] {
        if (m_systems)
            m_systems->resetToNull();
    });
    row->addWidget(system);
    if (!m_view.isCollector) {
        auto* add = new IconButton(Icon::add, 24);
        add->setColor(c.accent);
        add->setToolTip(appText(lang, "add_router"));
        add->setObjectName(u"addRouterButton"_s);
        connect(add, &QAbstractButton::clicked, this, [this] { openAddRouter(); });
        row->addWidget(add);
    }
    layout->addWidget(m_topBar);
}

// Returns one of three bodies: the error with a retry, the empty message, or the list. An error is
// looked at only when there are no routers, so a failed reload does not take away a list that is
// already there.
QWidget* RouterChoiceScreen::buildBody()
{
    const AppColors& c = appColors();
    const QString lang = m_view.language;
    if (m_view.routers.isEmpty()) {
        QWidget* button = nullptr;
        if (!m_view.routersError.isEmpty()) {
            // A failed load is not an empty list: say so and offer the load again.
            auto* retry = new ActionButton(appText(lang, "retry"), Icon::refresh, true);
            retry->setObjectName(u"retryButton"_s);
            retry->setMinimumWidth(180);
            // This body has no spinner of its own, so the button shows the running reload.
            retry->setBusy(m_refreshing);
            connect(retry, &QAbstractButton::clicked, this, [this] { refresh(); });
            button = retry;
            auto* body = centredMessage(Icon::cloudOff, c.error, m_view.routersError, {}, button);
            body->setObjectName(u"routersError"_s);
            return body;
        }
        // A collector gets the empty message without a button, just as the top bar leaves out his
        // add button.
        if (!m_view.isCollector) {
            auto* add = new ActionButton(appText(lang, "add_new_router"), Icon::add, true);
            add->setObjectName(u"emptyAddButton"_s);
            add->setMinimumWidth(220);
            connect(add, &QAbstractButton::clicked, this, [this] { openAddRouter(); });
            button = add;
        }
        auto* body = centredMessage(
            Icon::router, c.accent, appText(lang, "no_routers"), appText(lang, "no_routers_long"), button);
        body->setObjectName(u"routersEmpty"_s);
        return body;
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(style::kPagePadding, 4, style::kPagePadding, style::kPagePadding);
    column->setSpacing(10);
    if (m_refreshing) {
        // The pull's indicator, until the reload returns.
        auto* spinner = new CircularSpinner(22, 2.4);
        spinner->setObjectName(u"routersRefreshing"_s);
        spinner->setColor(c.accent);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    for (const RouterEntry& router : m_view.routers) {
        auto* tile = new RouterTile(router, router.id == m_view.currentId, !m_view.isCollector);
        // The router is captured by value. A reference would point into m_view, whose list is
        // replaced on the next state change. The same holds for the menu's handler.
        connect(tile, &RouterTile::chosen, this, [this, router] { chooseRouter(router); });
        connect(tile, &RouterTile::actionChosen, this, [this, router](const QString& action) {
            if (action == u"edit")
                openEditRouter(router.id);
            else if (action == u"validate")
                openValidation(router.id);
            else if (action == u"delete")
                confirmDelete(router);
        });
        column->addWidget(tile);
    }
    // Takes up the spare height, so a few tiles stay together at the top.
    column->addStretch(1);
    auto* area = scrollBody(list);
    area->setObjectName(u"routerList"_s);
    installPullToRefresh(area, [this] { detach(refresh()); });
    return area;
}

// The router comes by value, so it lives in the coroutine's frame even if a render deletes the
// clicked tile during the wait. The home is opened only if the screen is still visible; a user who
// has left meanwhile is not pulled away from where he went.
QCoro::Task<> RouterChoiceScreen::chooseRouter(RouterEntry router)
{
    if (!m_controller)
        co_return;
    QPointer<RouterChoiceScreen> guard(this);
    auto selecting = m_controller->selectRouter(router);
    co_await selecting;
    if (!guard || !isStillShown())
        co_return;
    resetToHome();
}

namespace {
// A screen outside any navigator falls back to the root one. That can be missing too, so callers
// check for null.
AppNavigator* navigatorFor(QWidget* widget)
{
    if (AppNavigator* n = AppNavigator::of(widget))
        return n;
    return rootNavigator();
}
} // namespace

// Pushes the form and waits until it closes. AddRouterForm leaves with true after a successful
// add; a form closed without a result, or with another one, causes no reload.
QCoro::Task<> RouterChoiceScreen::openAddRouter()
{
    AppNavigator* navigator = navigatorFor(this);
    if (!navigator || !m_controller)
        co_return;
    QPointer<RouterChoiceScreen> guard(this);
    auto pushing = navigator->push(new AddRouterForm(*m_controller));
    const std::optional<QVariant> result = co_await pushing;
    // The guard must come first: m_controller is a member and cannot be read once the screen is
    // gone.
    if (!guard || !m_controller || !result || !result->toBool())
        co_return;
    auto refreshing = refreshSessionRouters(m_controller);
    co_await refreshing;
}

// Works as openAddRouter does. The id is taken by value, as the tile that supplied it may be
// deleted while the form is open.
QCoro::Task<> RouterChoiceScreen::openEditRouter(QString routerId)
{
    AppNavigator* navigator = navigatorFor(this);
    if (!navigator || !m_controller)
        co_return;
    QPointer<RouterChoiceScreen> guard(this);
    auto pushing = navigator->push(new RouterEditForm(*m_controller, routerId));
    const std::optional<QVariant> result = co_await pushing;
    if (!guard || !m_controller || !result || !result->toBool())
        co_return;
    auto refreshing = refreshSessionRouters(m_controller);
    co_await refreshing;
}

// Nothing is awaited: whatever happens on the validation page, closing it does not reload the list
// from here.
void RouterChoiceScreen::openValidation(const QString& routerId)
{
    AppNavigator* navigator = navigatorFor(this);
    if (!navigator || !m_controller)
        return;
    [[maybe_unused]] auto pushed = navigator->push(new RouterValidationScreen(*m_controller, routerId));
}

// Asks for the secret code and passes it on. Cancelling gives no result, which ends the flow
// without a request.
QCoro::Task<> RouterChoiceScreen::confirmDelete(RouterEntry router)
{
    QPointer<RouterChoiceScreen> guard(this);
    auto* dialog = new DeleteRouterDialog(m_view.language, router.name);
    auto showing = showAppDialog(this, dialog);
    const std::optional<QVariant> result = co_await showing;
    if (!guard || !result)
        co_return;
    // The dialog already trims and refuses an empty code; the check here keeps that rule for any
    // other way the dialog may close.
    const QString code = result->toString().trimmed();
    if (code.isEmpty())
        co_return;
    auto deleting = deleteWithCode(router, code);
    co_await deleting;
}

// Sends the delete through the session's list and keeps its error for lastError. It starts no
// reload itself; the tile goes when the changed state arrives.
QCoro::Task<> RouterChoiceScreen::deleteWithCode(RouterEntry router, QString code)
{
    if (!m_controller)
        co_return;
    QPointer<RouterChoiceScreen> guard(this);
    RouterListFeed* routers = sessionRouterList(m_controller);
    if (!routers)
        co_return;
    auto deleting = routers->deleteRouter(router.id, router.name, code);
    // Cleared before the wait, so this frame does not hold the code while the request runs.
    code.clear();
    const RouterChangeOutcome outcome = co_await deleting;
    if (!guard)
        co_return;
    // Set after each finished delete, so an older error does not outlive a later success that
    // brings none. The toast appears only for a failure with a message.
    m_lastError = outcome.error;
    if (!outcome.done && !outcome.error.isEmpty())
        showToast(outcome.error, ToastType::error);
}

} // namespace orvex
