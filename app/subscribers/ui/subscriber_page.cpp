/*
 * Shows what can be done with one subscriber and carries out the choice on the backend. rebuild()
 * turns the subscriber's state and the permissions into groups of rows, a tap goes through
 * handle(), and that starts a coroutine which may ask, load or send before it ends in close(). The
 * result travels through the route back to openSubscriberPage, which returns it to its caller. Two
 * flags are shared by these coroutines: m_busy stops a second action from starting, and m_closed,
 * together with a QPointer to the page, tells a resumed coroutine to stop. Rows are never switched
 * on or off in place; a change of state builds them again.
 */
#include "app/subscribers/ui/subscriber_page.h"
#include "app/base/clock.h"
#include "app/base/phone_links.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/location_request.h"
#include "app/net/session_user.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscriber_edit_rules.h"
#include "app/subscribers/ui/option_picker_sheet.h"
#include "app/subscribers/ui/subscriber_edit_screen.h"
#include "app/subscribers/ui/subscriber_header.h"
#include "app/subscribers/ui/subscribers_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace ss = subscribers_style;

namespace {

// One row of a group: icon in its colour, bold label, forward chevron.
class ActionRow final : public QWidget
{
public:
    // An empty handler makes an inert row: grey icon and text, an arrow cursor and no reaction to
    // a tap. This is settled when the row is built.
    ActionRow(Icon icon, const QColor& color, const QString& label, std::function<void()> handler)
        : m_handler(std::move(handler))
    {
        // shownLabels finds rows by this name and reads their text from the "label" property.
        setObjectName(u"actionRow"_s);
        setProperty("label", label);
        const bool live = bool(m_handler);
        setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 11, 12, 11);
        row->setSpacing(12);
        auto* iconLabel = new IconLabel(icon, 21);
        iconLabel->setColor(live ? color : appColors().secondaryText);
        row->addWidget(iconLabel);
        auto* text = new ElidedLabel(label, 2);
        text->setFont(appFont(14, 700));
        text->setColor(live ? appColors().text : appColors().secondaryText);
        row->addWidget(text, 1);
        auto* chevron = new IconLabel(Icon::chevronRight, 20);
        chevron->setColor(appColors().secondaryText);
        row->addWidget(chevron);
        m_chevron = chevron;
        mirrorChevron();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the row does nothing, so a press can be called off by dragging away.
        // The handler may rebuild the page and retire this very row, so nothing should follow the
        // call.
        if (m_handler && rect().contains(e->position().toPoint()))
            m_handler();
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutDirectionChange)
            mirrorChevron();
        QWidget::changeEvent(e);
    }

private:
    void mirrorChevron()
    {
        // The chevron points towards the end of the line, which is to the left in a right-to-left
        // layout.
        m_chevron->setIcon(layoutDirection() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight);
    }

    std::function<void()> m_handler;
    IconLabel* m_chevron = nullptr;
};

// How an action's row looks while it is live; an inert row keeps the icon but not the colour.
struct ActionLook
{
    Icon icon;
    QColor color;
};

// Reads the current theme, so the colours are those of the moment the rows are built.
ActionLook subscriberLookOf(SubscriberAction a)
{
    const AppColors& c = appColors();
    switch (a) {
    case SubscriberAction::enable:
        return {Icon::restartAlt, c.success};
    case SubscriberAction::renewMonth:
        return {Icon::eventAvailable, c.success};
    case SubscriberAction::extendDay:
        return {Icon::today, c.success};
    case SubscriberAction::changeProfile:
        return {Icon::swapHoriz, c.accent};
    case SubscriberAction::editData:
        return {Icon::edit, c.accent};
    case SubscriberAction::location:
        return {Icon::locationOn, ss::locationRed()};
    case SubscriberAction::routerPage:
        return {Icon::router, c.accent};
    case SubscriberAction::call:
        return {Icon::phone, c.accent};
    case SubscriberAction::whatsapp:
        return {Icon::chat, ss::whatsappGreen()};
    case SubscriberAction::disconnect:
        return {Icon::powerSettingsNew, c.error};
    case SubscriberAction::disable:
        return {Icon::cancel, c.amber};
    case SubscriberAction::remove:
        return {Icon::trash, c.error};
    }
    // Reached just for a value that no case names; the switch has no default, so the compiler can
    // warn about a newly added action.
    return {Icon::info, c.accent};
}

} // namespace

SubscriberActionGroup::SubscriberActionGroup(QWidget* parent) : QWidget(parent)
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
    repaintOnThemeChange(this);
}

// The group takes ownership of the row through its layout. The returned pointer goes stale when
// the page rebuilds its rows.
QWidget* SubscriberActionGroup::addButton(
    Icon icon, const QColor& color, const QString& label, std::function<void()> handler)
{
    auto* row = new ActionRow(icon, color, label, std::move(handler));
    m_rows->addWidget(row);
    ++m_count;
    return row;
}

void SubscriberActionGroup::paintEvent(QPaintEvent*)
{
    // A group without rows draws no empty card.
    if (m_count == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(c.card);
    // The half-pixel inset keeps the thin outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.setPen(QPen(style::withAlpha(c.border, 0.8), 0.6));
    // Stops before the last row, so three rows get two separators.
    for (int i = 0; i + 1 < m_rows->count(); ++i) {
        const QWidget* w = m_rows->itemAt(i)->widget();
        if (!w)
            continue;
        // bottom() is the last pixel inside the row: one that starts at 2 and is 43 high gives 44,
        // and the line runs at 44.5, through the middle of that pixel.
        const qreal y = w->geometry().bottom() + 0.5;
        p.drawLine(QPointF(48, y), QPointF(width() - 14, y));
    }
}

// The progress bar and the actions widget have to exist before rebuild() runs, and the live
// address comes last because its reply rebuilds the rows.
SubscriberPage::SubscriberPage(QString routerId, Subscriber subscriber, SubscriberPermissions can,
    std::shared_ptr<BackendClient> client, QWidget* parent)
    : QWidget(parent),
      m_routerId(std::move(routerId)),
      m_subscriber(std::move(subscriber)),
      m_can(can),
      m_api(std::move(client))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    const SubscriberStateFlags st = SubscriberStateFlags::of(m_subscriber);
    // The user name stands in when no subscriber name is set.
    const QString display = m_subscriber.subscriberName.isEmpty() ? m_subscriber.username : m_subscriber.subscriberName;
    column->addWidget(new SubscriberHeader(display, m_subscriber.username, statePillOf(st)));
    m_progress = new QProgressBar;
    // An empty range makes the bar show endless motion instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->setVisible(false);
    column->addWidget(m_progress);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // openSubscriberPage looks the scroll area up by this name to hand it to the sheet's frame.
    scroll->setObjectName(u"actionsScroll"_s);
    m_actions = new QWidget;
    auto* groups = new QVBoxLayout(m_actions);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(12);
    scroll->setWidget(m_actions);
    column->addWidget(scroll, 1);
    rebuild();

    if (m_subscriber.isOnline) {
        // A QCoro task starts at once and keeps running when its Task object is dropped, so the
        // reply still arrives. handle() starts its actions in the same way.
        auto fetch = fetchLiveAddress();
        Q_UNUSED(fetch);
    }
}

// Gives the labels group by group, as they are on screen. The cursor tells a live row from an
// inert one, so while the page is busy each label carries the "(inert)" mark.
QList<QStringList> SubscriberPage::shownLabels() const
{
    QList<QStringList> out;
    for (const SubscriberActionGroup* g : m_groups) {
        QStringList labels;
        for (const QWidget* row : g->findChildren<QWidget*>(u"actionRow"_s, Qt::FindDirectChildrenOnly))
            labels << row->property("label").toString()
                    + (row->cursor().shape() == Qt::PointingHandCursor ? u""_s : u" (inert)"_s);
        out << labels;
    }
    return out;
}

// Throws the groups away and builds them from m_subscriber, m_can, m_liveAddress and m_busy. Call
// it after changing one of these, or the rows go on showing the old state.
void SubscriberPage::rebuild()
{
    // The cast holds because the constructor gives m_actions a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_actions->layout());
    // The row whose tap started this may still be running its handler.
    for (SubscriberActionGroup* g : std::as_const(m_groups)) {
        g->hide();
        g->deleteLater();
    }
    m_groups.clear();
    // Deletes the layout items, including the stretch from the last run, but not the widgets they
    // point to; those were handed to deleteLater above.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    const QString language = languageCodeOf();
    const SubscriberStateFlags st = SubscriberStateFlags::of(m_subscriber);
    for (const QList<SubscriberAction>& actions : subscriberActionGroups(st, m_can)) {
        auto* group = new SubscriberActionGroup;
        for (const SubscriberAction a : actions) {
            QString label = appText(language, subscriberActionKey(a));
            std::function<void()> handler = [this, a] { handle(a); };
            if (a == SubscriberAction::routerPage) {
                // Until the address is known the label ends in " (...)" and the row is inert, as
                // there is no link to open yet.
                label += m_liveAddress.isEmpty() ? u" (...)"_s : u" ("_s + m_liveAddress + u')';
                if (m_liveAddress.isEmpty())
                    handler = nullptr;
            }
            // Comes after the other choices, so that it overrides them for each action.
            if (m_busy)
                handler = nullptr;
            const ActionLook look = subscriberLookOf(a);
            group->addButton(look.icon, look.color, label, std::move(handler));
        }
        layout->addWidget(group);
        m_groups << group;
    }
    // Takes up the spare height, which keeps the groups together at the top.
    layout->addStretch(1);
}

void SubscriberPage::setBusy(bool busy)
{
    // Without this check a repeated call would rebuild the rows and emit the signal for nothing.
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_progress->setVisible(busy);
    // This replaces the row whose tap may have led here, so a row's handler must not count on its
    // own row staying in the page.
    rebuild();
    emit busyChanged(busy);
}

void SubscriberPage::close(const SubscriberActionResult& result)
{
    // Set first, so a coroutine that resumes while the page is closing stops at its check.
    // finished() goes out before the route closes, while the page is still there.
    m_closed = true;
    emit finished(result);
    closeRoute(this, QVariant::fromValue(result));
}

SubscriberActionResult SubscriberPage::closeResult(bool forceDone) const
{
    SubscriberActionResult r;
    // done is also true when an earlier action on this page has already changed something.
    r.done = forceDone || m_changed;
    return r;
}

QCoro::Task<> SubscriberPage::fetchLiveAddress()
{
    QPointer<SubscriberPage> self(this);
    auto task = m_api.fetchUserStatus(m_routerId, m_subscriber.username);
    const ApiResult<PppSessionStatus> status = co_await task;
    // The page may have been deleted during the wait. self has to be tested before m_closed, which
    // is a member of the page; the other coroutines here keep to the same order.
    if (!self || m_closed)
        co_return;
    // A failed call, an offline session or an empty address leaves the router row inert and shows
    // no message.
    if (status.isSuccess() && status.value().online && !status.value().address.isEmpty()) {
        m_liveAddress = status.value().address;
        // Works during an action as well, since rebuild() takes m_busy into account.
        rebuild();
    }
}

// Sends one action and closes the page with its outcome, success or failure. The parameters are
// taken by value because the coroutine outlives the caller's temporaries. If another action is
// running it returns without sending, so callers have to clear m_busy first.
QCoro::Task<> SubscriberPage::runAction(QString action, QString successText, QString profile, int days)
{
    if (m_busy)
        co_return;
    QPointer<SubscriberPage> self(this);
    setBusy(true);
    // Copied now because it is needed after the wait, when the page may be gone.
    const QString username = m_subscriber.username;
    auto task = m_api.userAction(m_routerId, m_subscriber.id, action, profile, days);
    const ApiResult<JsonObject> reply = co_await task;
    // Placed before the check of self on purpose: the reminder is dropped even if the user has
    // closed the page meanwhile. A kick just ends the session, so it leaves the reminder alone.
    if (action != u"kick"_s)
        cancelSubscriberReminder(username);
    if (!self || m_closed)
        co_return;
    setBusy(false);
    m_changed = true;
    // The reply is turned into the result's message here, so the page shows no toast of its own
    // and leaves that to whoever receives the result.
    close(subscriberActionOutcome(reply, successText, languageCodeOf()));
}

// Starts the coroutine for an action and returns without waiting for it. Enable, disable and
// disconnect run straight away, while deleting and extending ask first and the two profile actions
// open a picker.
void SubscriberPage::handle(SubscriberAction action)
{
    if (m_busy)
        return;
    const QString lang = languageCodeOf();
    const QString user = m_subscriber.username;
    switch (action) {
    case SubscriberAction::enable: {
        auto t = runAction(u"enable"_s, fillText(lang, "user_enabled_successfully", user));
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::disable: {
        auto t = runAction(u"disable"_s, fillText(lang, "user_disabled_successfully", user));
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::disconnect: {
        auto t = runAction(u"kick"_s, fillText(lang, "user_disconnected", user));
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::remove: {
        // 0 stands for deleting, 1 for extending by a day.
        auto t = confirmAndRun(0);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::extendDay: {
        auto t = confirmAndRun(1);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::renewMonth: {
        // true activates the subscription with the chosen profile, false just changes the profile.
        auto t = pickProfileAndRun(true);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::changeProfile: {
        auto t = pickProfileAndRun(false);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::routerPage: {
        // The one link that reports a failure: the sheet then stays open under a toast, whereas
        // the phone and chat links close it either way.
        auto t = openLink(routerPageLink(m_liveAddress), true, true);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::call: {
        auto t = openLink(telLink(m_subscriber.phone), true, false);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::whatsapp: {
        auto t = openLink(whatsAppChatLink(m_subscriber.phone), true, false);
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::editData: {
        auto t = openEdit();
        Q_UNUSED(t);
        return;
    }
    case SubscriberAction::location:
        // The maps area's page, by route; its placeholder stands in while no area provides it, in
        // view rather than under this sheet.
        pushPageOrPlaceholder(QString(routes::subscriberLocation), appText(u"ar", "loc_of_subscriber"),
            appText(u"en", "loc_of_subscriber"),
            SubscriberLocationRequest{m_routerId, locationUsernameOf(std::nullopt, m_routerId, m_subscriber.username),
                m_subscriber.subscriberName.trimmed().isEmpty() ? m_subscriber.username : m_subscriber.subscriberName,
                m_subscriber.phone, std::nullopt, std::nullopt});
        // Closes the route directly, so unlike close() it emits no finished() and passes no
        // SubscriberActionResult.
        closeRoute(this);
        return;
    }
}

QCoro::Task<> SubscriberPage::openEdit()
{
    QPointer<SubscriberPage> self(this);
    // The form is a page under the overlay: the sheet steps aside while it is up, and stays alive to
    // hand on the form's result (dismissing it would lose the reload and the payment question).
    QPointer<ModalRoute> sheet = ModalRoute::of(this);
    // The pointer is null when the page is not inside a modal route, and there is nothing to hide
    // then.
    if (sheet)
        sheet->hide();
    auto form = openSubscriberEditForm(this, m_routerId, m_subscriber.id, m_subscriber.username, m_api.client());
    const SubscriberEditOutcome outcome = co_await form;
    if (!self || m_closed)
        co_return;
    // Reports a change when the form made one or when the page had made one before.
    SubscriberActionResult r = closeResult(outcome.changed);
    // An activation from the form proposes the payment as the page's own actions do.
    r.payment = outcome.payment;
    r.message = outcome.message;
    r.isError = outcome.isError;
    // Runs even if the form changed nothing, because the sheet is hidden by now and would
    // otherwise stay open unseen.
    close(r);
}

// Asks first and sends the action after a yes: 0 deletes, another value extends by one day. A
// refusal leaves the page open as it was.
QCoro::Task<> SubscriberPage::confirmAndRun(int which)
{
    QPointer<SubscriberPage> self(this);
    const QString lang = languageCodeOf();
    const QString user = m_subscriber.username;
    const QString display = m_subscriber.subscriberName.isEmpty() ? user : m_subscriber.subscriberName;
    if (which == 0) {
        auto ask = showConfirmDialog(this, appColors().error, Icon::trash, fillText(lang, "confirm_delete_user", user),
            appText(lang, "confirm_delete_title"), appText(lang, "delete"));
        const bool yes = co_await ask;
        // The dialog can stay up for a long time, so the page is checked again before its members
        // are used.
        if (!yes || !self || m_closed)
            co_return;
        auto run = runAction(u"delete"_s, fillText(lang, "user_deleted_successfully", user));
        co_await run;
        co_return;
    }
    auto ask = showConfirmDialog(this, appColors().success, Icon::today,
        fillText(lang, "extend_1_day_confirm_message", display), appText(lang, "extend_1_day_confirm_title"),
        appText(lang, "confirm_extend"), Qt::RightToLeft); // right to left in both languages
    const bool yes = co_await ask;
    if (!yes || !self || m_closed)
        co_return;
    // Extending needs no profile, so that argument is empty and the count of days is 1.
    auto run = runAction(u"extend"_s, fillText(lang, "user_extended_successfully", user), QString(), 1);
    co_await run;
}

// Loads the profiles, lets the user pick one and then either activates or changes the profile. A
// missing choice, at whatever step, leaves the page open and the subscriber unchanged.
QCoro::Task<> SubscriberPage::pickProfileAndRun(bool renew)
{
    if (m_busy)
        co_return;
    QPointer<SubscriberPage> self(this);
    // Busy lasts for the loading only, so no other action can start meanwhile.
    setBusy(true);
    auto load = m_api.fetchProfiles(m_routerId);
    const ApiResult<QStringList> names = co_await load;
    if (!self || m_closed)
        co_return;
    // Has to be cleared before the picker: runAction returns without sending while m_busy is set,
    // and the user's choice would be lost.
    setBusy(false);
    if (names.isFailure())
        co_return;
    const QString lang = languageCodeOf();
    const QStringList choices = orderProfileChoices(names.value());
    if (choices.isEmpty()) {
        showToast(appText(lang, "no_profiles_available"), ToastType::warning);
        co_return;
    }
    // The base profile is preferred over the current one. If the router does not offer it, the
    // first choice is selected; the list is known to hold at least one entry here.
    QString preselect = m_subscriber.baseProfileName.isEmpty() ? m_subscriber.profile : m_subscriber.baseProfileName;
    if (!choices.contains(preselect))
        preselect = choices.first();
    auto pick = showOptionPickerSheet(this, preselect, choices, appText(lang, "change_profile_subtitle"),
        appText(lang, renew ? "activate_subscription" : "change_profile_title"));
    const std::optional<QString> chosen = co_await pick;
    // An empty optional means that the picker was closed without a choice.
    if (!chosen || !self || m_closed)
        co_return;
    const QString user = m_subscriber.username;
    if (renew) {
        auto run = runAction(u"activate"_s, fillText(lang, "user_activated_successfully", user), *chosen);
        co_await run;
        co_return;
    }
    auto change = changeProfileTo(*chosen);
    co_await change;
}

// Takes one of three ways: the current profile gives a toast and no request, an expired subscriber
// is activated with the new profile after a confirmation, and otherwise the profile is updated by
// itself.
QCoro::Task<> SubscriberPage::changeProfileTo(QString profile)
{
    QPointer<SubscriberPage> self(this);
    const QString lang = languageCodeOf();
    // Compared with the profile in force, not with the base profile that the picker may have
    // preselected; the two can differ.
    if (profile == m_subscriber.profile) {
        showToast(appText(lang, "profile_same_as_current"), ToastType::info);
        co_return;
    }
    const QString user = m_subscriber.username;
    if (m_subscriber.isTrulyExpired) {
        const QString display = m_subscriber.subscriberName.isEmpty() ? user : m_subscriber.subscriberName;
        QString message = appText(lang, "expired_change_profile_message");
        message.replace(u"%name"_s, display).replace(u"%plan"_s, profile);
        auto ask = showConfirmDialog(this, appColors().success, Icon::eventBusy, message,
            appText(lang, "expired_change_profile_title"), appText(lang, "confirm_activate_now"), Qt::RightToLeft);
        const bool yes = co_await ask;
        if (!yes || !self || m_closed)
            co_return;
        // The request carries the new profile, so one call both activates the subscriber and
        // changes the plan.
        auto run = runAction(u"activate"_s, fillText(lang, "user_activated_successfully", user), profile);
        co_await run;
        co_return;
    }
    // runAction makes this check for itself, but the update below calls the backend directly and
    // needs its own.
    if (m_busy)
        co_return;
    setBusy(true);
    auto send = m_api.updateUser(profileChangeUpdate(m_routerId, m_subscriber, profile, appClock().now()));
    const ApiResult<JsonObject> reply = co_await send;
    if (!self || m_closed)
        co_return;
    setBusy(false);
    m_changed = true;
    SubscriberActionResult r;
    r.done = true;
    // On success the message names the new profile. On failure just the error text is taken from
    // subscriberActionOutcome, which is why its success text is left empty.
    if (reply.isSuccess()) {
        r.message = fillText(lang, "profile_changed_success", profile);
    } else {
        r.isError = true;
        r.message = subscriberActionOutcome(reply, QString(), lang).message;
    }
    close(r);
}

// Opens a link outside the app, then either closes the page, reports the failure or does nothing.
// url is a copy, as the caller's temporary is gone after the first wait.
QCoro::Task<> SubscriberPage::openLink(QUrl url, bool closeAfter, bool reportFailure)
{
    QPointer<SubscriberPage> self(this);
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    bool opened = false;
    // An empty or invalid link, for instance, or a platform without a launcher counts as not
    // opened.
    if (url.isValid() && !url.isEmpty() && launcher && launcher->canOpen(url)) {
        try {
            auto open = launcher->open(url, LaunchMode::ExternalApplication);
            opened = co_await open;
        } catch (...) {
            // An exception from the platform is treated like a refusal, so it cannot escape from a
            // task that nobody awaits.
            opened = false;
        }
    }
    if (!self || m_closed)
        co_return;
    // With reportFailure the page stays open, so the user can try again. Without it a failed
    // launch falls through to closing, with no message.
    if (!opened && reportFailure) {
        showToast(translate("could_not_open_router_page"), ToastType::error);
        co_return;
    }
    if (closeAfter)
        close(closeResult());
}

SubscriberPermissions subscriberPermissionsOf(const std::optional<SessionUser>& user)
{
    SubscriberPermissions can;
    // Without a signed-in user the permissions keep the defaults of SubscriberPermissions.
    if (!user)
        return can;
    can.activate = hasPermission(*user, u"activate"_s);
    can.toggle = hasPermission(*user, u"toggle_subscriber"_s);
    can.edit = hasPermission(*user, u"edit_subscriber"_s);
    can.remove = hasPermission(*user, u"delete_subscriber"_s);
    return can;
}

// Shows the page in a bottom sheet and waits until it is closed. The arguments are taken by value,
// since the coroutine is suspended for as long as the sheet is up.
QCoro::Task<std::optional<SubscriberActionResult>> openSubscriberPage(QWidget* context, QString routerId,
    Subscriber subscriber, SubscriberPermissions can, std::shared_ptr<BackendClient> client)
{
    auto* page = new SubscriberPage(std::move(routerId), std::move(subscriber), can, std::move(client));
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    // The frame gets the inner scroll area besides the page; it is found by the object name set in
    // the page's constructor, so the two names must match.
    frame->setContent(page, page->findChild<QAbstractScrollArea*>(u"actionsScroll"_s));
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // A sheet that ends without a value, or with one of another type, gives nullopt, which the
    // caller can tell apart from a result whose done is false.
    if (!result || !result->canConvert<SubscriberActionResult>())
        co_return std::nullopt;
    co_return result->value<SubscriberActionResult>();
}

} // namespace orvex
