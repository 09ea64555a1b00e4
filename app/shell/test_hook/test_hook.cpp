#include "app/shell/test_hook/test_hook.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/in_app_banner.h"
#include "app/base/texts.h"
#include "app/data/local_notifier.h"
#include "app/kit/app_navigator.h"
#include "app/kit/elided_label.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_tour_overlay.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/modal_route.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/toast_center.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/secure_storage.h"
#include "app/routers/ui/router_choice_screen.h"
#include "app/session/app_state_provider.h"
#include "app/session/home_gate.h"
#include "app/shell/app_root.h"
#include "app/shell/sign_in_screen.h"
#include "app/shell/system_choice_screen.h"
#include "app/subscribers/subscribers_api.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "app/subscribers/ui/subscriber_details_sheet.h"
#include "app/subscribers/ui/subscriber_edit_screen.h"
#include "app/subscribers/ui/subscriber_page.h"
#include "app/subscribers/ui/subscribers_list_screen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <QCoro/QCoroLocalSocket>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

QWidget* findVisible(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* w : top->findChildren<QWidget*>(name)) {
            if (w->isVisible())
                return w;
        }
    }
    return nullptr;
}

AppRoot* findRoot()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* root = top->findChild<AppRoot*>())
            return root;
    }
    return nullptr;
}

void click(QWidget* w, const QPointF& local)
{
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(w, &release);
}

void click(QWidget* w)
{
    click(w, QRectF(w->rect()).center());
}

// Picks the entry `name` of the next menu that shows: made active and taken with Return, so the
// menu's own loop ends with it.
class MenuChoice final : public QObject
{
public:
    explicit MenuChoice(QString name) : QObject(qApp), m_name(std::move(name)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::Show)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, menu, [menu, name = m_name] {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == name) {
                    menu->setActiveAction(action);
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &press);
                    return;
                }
            }
            menu->close();
        });
        deleteLater();
        return false;
    }

private:
    QString m_name;
};

void armMenuChoice(const QString& name)
{
    new MenuChoice(name);
}

// The back action delivered the way the window system delivers it: a key to the focused widget (or
// the window without one), a mouse button to the widget under the pointer.
bool sendBackAction(AppRoot* root, const QString& action)
{
    QWidget* window = root->window();
    if (action == u"mouseback") {
        const QPoint at = window->rect().center();
        QWidget* under = window->childAt(at);
        QWidget* target = under ? under : window;
        const QPointF local = target->mapFrom(window, QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, window->mapToGlobal(QPointF(at)), Qt::BackButton,
            Qt::BackButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return true;
    }
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (action == u"escape") {
        key = Qt::Key_Escape;
    } else if (action == u"alt+left") {
        key = Qt::Key_Left;
        modifiers = Qt::AltModifier;
    } else if (action == u"back") {
        key = Qt::Key_Back;
    } else {
        return false;
    }
    QWidget* focused = QApplication::focusWidget();
    QWidget* target = focused && focused->window() == window ? focused : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

bool hasArabic(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.direction() == QChar::DirAL || c.direction() == QChar::DirR; });
}

// Where the window does not read in its language's direction.
QString directionFaults(AppRoot* root)
{
    QStringList faults;
    const Qt::LayoutDirection want = root->layoutDirection();
    const auto name
        = [](const QObject* o) { return QString::fromLatin1(o->metaObject()->className()).section(u"::"_s, -1); };
    if (QGuiApplication::layoutDirection() != want)
        faults << u"the application reads the other way"_s;
    if (OverlayHost* host = OverlayHost::of(root)) {
        for (OverlayEntry* entry : host->entries()) {
            if (entry->isVisible() && entry->layoutDirection() != want)
                faults << name(entry) + u" reads the other way"_s;
        }
    }
    // A label's alignment counts in the direction it lays its text out in: a QLabel's comes from
    // its text, an ElidedLabel's from the widget.
    const auto startsWrong = [want](Qt::LayoutDirection direction, Qt::Alignment alignment) {
        const Qt::Alignment side = QStyle::visualAlignment(direction, alignment) & (Qt::AlignLeft | Qt::AlignRight);
        return side == (want == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    };
    for (QWidget* w : root->window()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && hasArabic(label->text())) {
            const Qt::LayoutDirection direction = label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            if (direction != Qt::RightToLeft || startsWrong(direction, label->alignment()))
                faults << name(label)
                        + u" "
                          "_s + label->text().left(24) + u"
                          " starts at the wrong side"_s;
        } else if (auto* elided = qobject_cast<ElidedLabel*>(w); elided && hasArabic(elided->text())) {
            if (elided->layoutDirection() != Qt::RightToLeft
                || startsWrong(elided->layoutDirection(), elided->alignment()))
                faults << name(elided)
                        + u" "
                          "_s + elided->text().left(24) + u"
                          " starts at the wrong side"_s;
        }
    }
    return faults.isEmpty() ? u"ok"_s : faults.join(u"; "_s);
}

// What the last "subscriber" command came to: "opening", "shown" or why it could not.
QString& subscriberOutcome()
{
    static QString outcome = QStringLiteral("none");
    return outcome;
}

// Opens one subscriber of the current router by user name, the way the list opens him: his action
// sheet, his details, his edit form, or his card alone saved as a picture.
QCoro::Task<> openSubscriber(QString kind, QString username, QString file)
{
    QPointer<AppRoot> root = findRoot();
    if (!root || !ProviderScope::hasCurrent()) {
        subscriberOutcome() = u"no window"_s;
        co_return;
    }
    AppController& controller = ProviderScope::current().read(appStateProvider);
    const QString routerId = controller.state().routerId;
    const std::shared_ptr<BackendClient> client = controller.client();
    const SubscribersApi api(client);
    auto fetching = api.fetchSubscriberView(routerId, u"users"_s);
    const ApiResult<SubscriberView> view = co_await fetching;
    if (!root) {
        subscriberOutcome() = u"no window"_s;
        co_return;
    }
    if (!view.isSuccess()) {
        subscriberOutcome() = u"the list did not load"_s;
        co_return;
    }
    const auto found = std::find_if(view.value().users.cbegin(), view.value().users.cend(),
        [&](const Subscriber& s) { return s.username == username; });
    if (found == view.value().users.cend()) {
        subscriberOutcome() = u"no such subscriber"_s;
        co_return;
    }
    const Subscriber subscriber = *found;
    subscriberOutcome() = u"shown"_s;
    if (kind == u"card") {
        // On the page's background, as wide as the window's list would lay it out.
        QWidget holder;
        holder.setLayoutDirection(root->layoutDirection());
        holder.setAutoFillBackground(true);
        QPalette palette = holder.palette();
        palette.setColor(QPalette::Window, root->palette().color(QPalette::Window));
        holder.setPalette(palette);
        auto* card = new SubscriberCard(subscriber, true, std::nullopt, &holder);
        const int width = 420;
        card->setGeometry(12, 12, width - 24,
            card->heightForWidth(width - 24) > 0 ? card->heightForWidth(width - 24) : card->sizeHint().height());
        holder.resize(width, card->height() + 24);
        holder.ensurePolished();
        subscriberOutcome() = holder.grab().save(file) ? u"shown"_s : u"not saved"_s;
        co_return;
    }
    if (kind == u"page") {
        auto opening
            = openSubscriberPage(root, routerId, subscriber, subscriberPermissionsOf(controller.state().user), client);
        co_await opening;
    } else if (kind == u"details") {
        auto opening = openSubscriberDetails(root, routerId, subscriber, client);
        co_await opening;
    } else if (kind == u"edit") {
        auto opening = openSubscriberEditForm(root, routerId, subscriber.id, subscriber.username, client);
        co_await opening;
    }
}

QString run(const QString& line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString target = line.section(u' ', 1, 1);
    if (command == u"page") {
        AppRoot* root = findRoot();
        if (!root || !root->homeChooser()->page())
            return u"none"_s;
        QString answer = homePageName(*root->homeChooser()->page());
        if (root->depth() > 1) {
            QWidget* top = root->currentPage();
            const QString route = top->property("orvexRoute").toString();
            answer += u' '
                + (route.isEmpty() ? QString::fromLatin1(top->metaObject()->className()).section(u"::"_s, -1) : route);
        }
        return answer;
    }
    if (command == u"settled") {
        // The splash has gone and the screen on show has finished its entrance.
        AppRoot* root = findRoot();
        if (!root || root->splashShowing())
            return u"no: splash"_s;
        QWidget* page = root->depth() > 1 ? root->currentPage() : root->homeChooser()->pageWidget();
        if (auto* login = qobject_cast<LoginScreen*>(page); login && !login->isEntranceDone())
            return u"no: sign-in entrance"_s;
        if (auto* choice = qobject_cast<SystemChoiceScreen*>(page); choice && !choice->isEntranceDone())
            return u"no: chooser entrance"_s;
        // A page pushed or popped, or a shell's tab change, slides across: mid-slide the picture holds two.
        for (const AppNavigator* navigator : root->findChildren<AppNavigator*>()) {
            if (navigator->isSliding())
                return u"no: page sliding"_s;
        }
        for (const ShellPageStack* stack : page ? page->findChildren<ShellPageStack*>() : QList<ShellPageStack*>()) {
            if (stack->isSliding())
                return u"no: tab sliding"_s;
        }
        if (OverlayHost* host = OverlayHost::of(root)) {
            for (OverlayEntry* entry : host->entries(OverlayLayer::modal)) {
                if (auto* route = qobject_cast<ModalRoute*>(entry); route && route->entrance() < 1)
                    return u"no: entrance of "_s
                        + QString::fromLatin1(
                            route->content() ? route->content()->metaObject()->className() : "a dialog");
            }
        }
        return u"yes"_s;
    }
    if (command == u"guide") {
        // The guided tour on show: its intro notice, a tour step, or nothing.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (auto* intro : top->findChildren<GuideIntroNotice*>()) {
                if (intro->isVisible())
                    return u"intro"_s;
            }
            for (auto* overlay : top->findChildren<GuideTourOverlay*>()) {
                if (overlay->isVisible())
                    return u"tour"_s;
            }
        }
        return u"none"_s;
    }
    if (command == u"toast") {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (ToastView* toast : top->findChildren<ToastView*>()) {
                if (toast->isVisible())
                    return toast->text();
            }
        }
        return u"none"_s;
    }
    if (command == u"shot" || command == u"shown") {
        // The root's window, or whatever window is on show when start-up stopped before the root.
        QWidget* window = nullptr;
        if (AppRoot* root = findRoot())
            window = root->window();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!window && top->isVisible())
                window = top;
        }
        if (!window)
            return u"missing"_s;
        // "shown": the window as it stands on the screen (offscreen, its backing store), with what
        // earlier paints left there; "shot" renders it anew.
        if (command == u"shown")
            return window->screen()->grabWindow(window->winId()).save(line.section(u' ', 1)) ? u"ok"_s : u"failed"_s;
        return window->grab().save(line.section(u' ', 1)) ? u"ok"_s : u"failed"_s;
    }
    if (command == u"key") {
        AppRoot* root = findRoot();
        return root && sendBackAction(root, target) ? u"ok"_s : u"unknown"_s;
    }
    if (command == u"direction") {
        AppRoot* root = findRoot();
        return root ? directionFaults(root) : u"missing"_s;
    }
    if (command == u"banner") {
        showUndoBanner(
            pickByLanguage(u"علي حسن · تشرين الثاني · 25,000 د.ع"_s, u"Ali Hassan · November · 25,000 IQD"_s),
            u"hook"_s, pickByLanguage(u"تم تسجيل الدفعة."_s, u"Payment recorded."_s), [] {}, [] {});
        return u"ok"_s;
    }
    if (command == u"bannerkey") {
        // The key of the undo banner on show ("payAll:<user name>", ...), "none" without one.
        return InAppBanner::instance().key().value_or(u"none"_s);
    }
    if (command == u"error") {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* login = top->findChild<LoginScreen*>())
                return login->shownError();
        }
        return u"none"_s;
    }
    if (command == u"route") {
        // A registered page pushed over the home, as another area would open it.
        AppRoot* root = findRoot();
        return root && root->pushNamed(target) ? u"ok"_s : u"unknown"_s;
    }
    if (command == u"subscriber") {
        // subscriber page|details|edit|card <user name> [picture file for the card]
        const QString kind = target;
        if (kind != u"page" && kind != u"details" && kind != u"edit" && kind != u"card")
            return u"unknown"_s;
        subscriberOutcome() = u"opening"_s;
        detach(openSubscriber(kind, line.section(u' ', 2, 2), line.section(u' ', 3)));
        return u"ok"_s;
    }
    if (command == u"routeraction") {
        // routeraction <router id> edit|validate|delete: the entry of a router's menu, chosen.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (RouterTile* tile : top->findChildren<RouterTile*>(u"routerTile_"_s + target)) {
                if (tile->isVisible()) {
                    emit tile->actionChosen(line.section(u' ', 2, 2));
                    return u"ok"_s;
                }
            }
        }
        return u"missing"_s;
    }
    if (command == u"menu") {
        // menu <entry name>: the next popup menu to show chooses that entry, as a user would pick it
        // (a row's menu runs its own loop until then).
        armMenuChoice(target);
        return u"ok"_s;
    }
    if (command == u"schedule") {
        // schedule <block>: the keys pending in that block of the schedule, sorted, "," between
        // ("none" without one); schedule <block> <key> due: that entry, as the program filed it,
        // falls due in a second (so a reminder of days ahead shows now).
        LocalNotifier* notifier = currentLocalNotifier();
        bool isBlock = false;
        const int block = target.toInt(&isBlock);
        if (!notifier || !isBlock)
            return u"unknown"_s;
        const QString key = line.section(u' ', 2, 2);
        if (key.isEmpty()) {
            QStringList keys = notifier->pendingKeys(block).values();
            keys.sort();
            return keys.isEmpty() ? u"none"_s : keys.join(u',');
        }
        const std::optional<NotificationEntry> entry = notifier->entry(block, key);
        if (!entry || line.section(u' ', 3, 3) != u"due")
            return u"missing"_s;
        return notifier->scheduleAt(block, key, entry->title, entry->body, appClock().now().addSecs(1), entry->payload)
            ? u"ok"_s
            : u"refused"_s;
    }
    if (command == u"listview") {
        // The view of the subscribers list on show ("recently_expired"), "none" without one.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (auto* list : top->findChildren<SubscribersListScreen*>()) {
                if (list->isVisible())
                    return list->view();
            }
        }
        return u"none"_s;
    }
    if (command == u"subscribed")
        return subscriberOutcome();
    if (command == u"find") {
        // Why a widget cannot be clicked: each one of that name with its hidden ancestors.
        QStringList found;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QWidget* w : top->findChildren<QWidget*>(target)) {
                QStringList hidden;
                for (QWidget* a = w; a; a = a->parentWidget()) {
                    if (a->isHidden())
                        hidden << QString::fromLatin1(a->metaObject()->className()) + u':' + a->objectName();
                }
                found << (w->isVisible() ? u"visible"_s : u"hidden by "_s + hidden.join(u'<'));
            }
        }
        return found.isEmpty() ? u"absent"_s : found.join(u" | "_s);
    }
    QWidget* w = findVisible(target);
    if (!w)
        return u"missing"_s;
    if (command == u"set") {
        // A field of the kit names its frame; its line edit is inside. A text area takes the text
        // whole, "\n" as a line break.
        if (auto* area = qobject_cast<QTextEdit*>(w)) {
            area->setPlainText(line.section(u' ', 2).replace(u"\\n"_s, u"\n"_s));
            return u"ok"_s;
        }
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            edit = w->findChild<QLineEdit*>();
        if (edit) {
            edit->setText(line.section(u' ', 2));
            return u"ok"_s;
        }
        // A multi-line field (a description, a reply).
        auto* area = qobject_cast<QTextEdit*>(w);
        if (!area)
            area = w->findChild<QTextEdit*>();
        if (!area)
            return u"not an edit"_s;
        area->setPlainText(line.section(u' ', 2));
        return u"ok"_s;
    }
    if (command == u"text") {
        // What a label, field, button or preview shows (its "text", else its "plainText").
        const QVariant text = w->property("text");
        return text.isValid() ? text.toString() : w->property("plainText").toString();
    }
    if (command == u"count") {
        // The number a painted counter shows (a dashboard row, a lists sheet's tile).
        const QVariant count = w->property("count");
        return count.isValid() ? count.toString() : u"no count"_s;
    }
    if (command == u"click") {
        click(w);
        return u"ok"_s;
    }
    if (command == u"accept") {
        // A dialog's accept, as its default button gives it (the file dialog after "set").
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog)
            return u"not a dialog"_s;
        dialog->accept();
        return u"ok"_s;
    }
    if (command == u"clickrow") {
        // clickrow <view> <row>: a click in the middle of that row of an item view, on its viewport,
        // where a delegate hears it.
        auto* view = qobject_cast<QAbstractItemView*>(w);
        bool isRow = false;
        const int row = line.section(u' ', 2, 2).toInt(&isRow);
        if (!view || !view->model() || !isRow || row < 0 || row >= view->model()->rowCount())
            return u"no such row"_s;
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (!rect.isValid())
            return u"no such row"_s;
        click(view->viewport(), QPointF(rect.center()));
        return u"ok"_s;
    }
    if (command == u"scroll") {
        // scroll <name> <dy> <steps>: the largest list shown in it, by dy px in even steps, each
        // step painted before the next, as a wheel's turns are.
        const auto size = [](const QWidget* a) { return a ? a->width() * a->height() : 0; };
        QAbstractScrollArea* area = qobject_cast<QAbstractScrollArea*>(w);
        for (auto* inner : w->findChildren<QAbstractScrollArea*>()) {
            if (inner->isVisible() && size(inner) > size(area))
                area = inner;
        }
        const int dy = line.section(u' ', 2, 2).toInt();
        const int steps = std::max(1, line.section(u' ', 3, 3).toInt());
        if (!area)
            return u"not a list"_s;
        QScrollBar* bar = area->verticalScrollBar();
        for (int i = 0; i < steps; ++i) {
            bar->setValue(bar->value() + dy / steps);
            QCoreApplication::sendPostedEvents();
        }
        return QString::number(bar->value());
    }
    if (command == u"pull") {
        // A pull at the top of a list, as the wheel gives it.
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area)
            area = w->findChild<QAbstractScrollArea*>();
        if (!area)
            return u"not a list"_s;
        const QPointF at(area->viewport()->width() / 2.0, 20);
        QWheelEvent pull(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &pull);
        return u"ok"_s;
    }
    return u"unknown"_s;
}

// Secrets kept by the test process, one short connection per operation.
class TestHookSecureStorage final : public SecureStorage
{
public:
    explicit TestHookSecureStorage(QString server) : m_server(std::move(server)) { }

    bool isPersistent() const override { return true; }

    QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) override
    {
        auto asking = ask(u"get "_s + key);
        const std::optional<QString> answer = co_await asking;
        if (!answer)
            co_return PlatformResult<std::optional<QString>>::failure(PlatformError::unavailable());
        if (*answer == u"-")
            co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
        co_return PlatformResult<std::optional<QString>>::success(
            QString::fromUtf8(QByteArray::fromBase64(answer->toLatin1())));
    }
    QCoro::Task<PlatformStatus> write(QString key, QString value) override
    {
        auto asking = ask(u"put "_s + key + u' ' + QString::fromLatin1(value.toUtf8().toBase64()));
        const auto answer = co_await asking;
        co_return answer ? PlatformStatus::success() : PlatformStatus::failure(PlatformError::unavailable());
    }
    QCoro::Task<PlatformStatus> remove(QString key) override
    {
        auto asking = ask(u"del "_s + key);
        const auto answer = co_await asking;
        co_return answer ? PlatformStatus::success() : PlatformStatus::failure(PlatformError::unavailable());
    }

private:
    QCoro::Task<std::optional<QString>> ask(QString request)
    {
        QLocalSocket socket;
        socket.connectToServer(m_server);
        auto connecting = qCoro(socket).waitForConnected(5s);
        if (!co_await connecting)
            co_return std::nullopt;
        socket.write(request.toUtf8() + '\n');
        QByteArray reply;
        while (!reply.contains('\n')) {
            auto reading = qCoro(socket).waitForReadyRead(5s);
            if (!co_await reading)
                co_return std::nullopt;
            reply += socket.readAll();
        }
        co_return QString::fromUtf8(reply.left(reply.indexOf('\n')));
    }

    QString m_server;
};

} // namespace

void installTestHookFromEnvironment()
{
    const QString name = qEnvironmentVariable("ORVEX_TEST_HOOK");
    if (name.isEmpty())
        return;
    pluginRegistry().add<SecureStorage>(std::make_unique<TestHookSecureStorage>(name + u"-secrets"_s));

    auto* socket = new QLocalSocket(qApp);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        while (socket->canReadLine()) {
            const QString line = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write(run(line).toUtf8() + '\n');
        }
    });
    socket->connectToServer(name);
}

} // namespace orvex
