/*
 * Shows the monitored devices as three pages (broadcast devices, links, switches) under a tower
 * strip, a search bar and category tabs. The screen state loads and polls the data; its changes,
 * the filter's, the language's and the theme's all lead to rebuild(). That compares a key of what
 * is laid out with the last one: a new key replaces the whole body, the same key just updates the
 * counts and the readings of cards already built. The lists make their cards on demand through a
 * row factory. Card actions come back to the screen, which opens menus, sheets and forms or passes
 * the work to the state.
 */
#include "app/devices/ui/devices_screen.h"

#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/devices/device_watch.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/devices_view.h"
#include "app/devices/ui/connected_clients_dialog.h"
#include "app/devices/ui/device_cards.h"
#include "app/devices/ui/device_editing.h"
#include "app/devices/ui/device_history_sheet.h"
#include "app/devices/ui/device_image_diagnostics_dialog.h"
#include "app/devices/ui/device_menu_sheet.h"
#include "app/devices/ui/device_picture.h"
#include "app/devices/ui/devices_header.h"
#include "app/devices/ui/devices_header_slot.h"
#include "app/devices/ui/devices_tours.h"
#include "app/devices/ui/switch_ports_sheet.h"
#include "app/kit/anchored_row_list.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/chip_strip.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/guide_tour.h"
#include "app/kit/icons.h"
#include "app/kit/page_table.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/session_context.h"
#include "app/routers/ui/collector_guard.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Between the screen's edges and its chips, tabs and cards.
constexpr int kSideMargin = 12;

// A rounded chip of the tower strip and the filter row: selected, its colour's fill and ring;
// else plain with a thin grey ring.
class ToggleChip final : public QAbstractButton
{
public:
    // Tower names are cut at 130 px; a wider chip (the long-down group's header) passes its own.
    ToggleChip(QString label, QColor color, bool selected, QWidget* parent, qreal maxText = 130)
        : QAbstractButton(parent), m_color(std::move(color)), m_selected(selected), m_maxText(maxText)
    {
        // The button's own text holds the full label, so cutting happens at paint time and a
        // reader of text() still gets the whole name.
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
    }
    QSize sizeHint() const override
    {
        // Measured with the font paintEvent() uses; the two must change together. The 26 px are
        // the room around the text: a name 200 px wide gives 130 + 26 = 156, one of 60 px gives
        // 86.
        const qreal w = QFontMetricsF(appFont(11.5, 800)).horizontalAdvance(text());
        return {int(std::min<qreal>(w, m_maxText) + 26), 30};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel in from the edge, so the smoothed ring is not clipped by the widget's bounds.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_selected ? style::withAlpha(m_color, 0.55) : c.border, m_selected ? 1.2 : 0.8));
        p.setBrush(m_selected ? style::withAlpha(m_color, 0.18) : Qt::transparent);
        p.drawRoundedRect(box, 15, 15);
        p.setFont(appFont(11.5, 800));
        p.setPen(m_selected ? m_color : c.secondaryText);
        const QFontMetricsF fm(p.font());
        // The text is cut by the smaller of the chip's limit and its real width. At 156 px the box
        // is 154, which leaves 142, so the limit of 130 decides; in a chip squeezed to 100 px the
        // box is 98 and the text gets 86.
        p.drawText(
            box, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, std::min<qreal>(m_maxText, box.width() - 12)));
    }

private:
    QColor m_color;
    bool m_selected;
    qreal m_maxText;
};

// One category tab: the name with its count, and the online and offline counts under it.
class CategoryTab final : public QAbstractButton
{
public:
    CategoryTab(QString label, CategoryCounts counts, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_counts(counts), m_selected(selected)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setCounts(CategoryCounts counts)
    {
        // New counts make a new key in paintEvent(), so the repaint draws them instead of reusing
        // the former picture.
        m_counts = counts;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A poll that changes no count repaints the tabs from their picture.
        const AppColors& c = appColors();
        QPainter painter(this);
        // The key has to tell apart the pictures paintTab() can draw: the same name with 12
        // devices, 10 online and 2 offline differs from 12, 9 and 3. Something new that paintTab()
        // depends on must join the key, or a picture drawn before the change would be shown again.
        // The size and the pixel ratio go in as arguments of their own.
        const QString key = u"categoryTab|"_s + text() + u'|' + QString::number(m_counts.count) + u'|'
            + QString::number(m_counts.online) + u'|' + QString::number(m_counts.offline) + u'|'
            + QString::number(int(m_selected)) + u'|' + QString::number(c.accent.rgba(), 16) + u'|'
            + QString::number(c.text.rgba(), 16) + u'|' + QString::number(int(c.light));
        paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& p) { paintTab(p); });
    }

private:
    void paintTab(QPainter& p) const
    {
        const AppColors& c = appColors();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_selected) {
            p.setPen(QPen(style::withAlpha(c.accent, 0.45), 1));
            p.setBrush(style::withAlpha(c.accent, 0.14));
            p.drawRoundedRect(box, 12, 12);
        }
        const QString title = text() + u"  "_s + QString::number(m_counts.count);
        p.setFont(appFont(12, 800));
        p.setPen(m_selected ? c.accent : c.text);
        const QFontMetricsF fm(p.font());
        // The title takes the upper half and the dots the lower. In a tab 44 px high the box runs
        // from 2 to 42, the title from 4 to 22, the numbers from 22 to 40 and the dots are centred
        // at 31.
        p.drawText(box.adjusted(4, 2, -4, -box.height() / 2), Qt::AlignCenter,
            fm.elidedText(title, Qt::ElideRight, box.width() - 8));
        // Online in green, offline in red; a zero count in grey with its dot still coloured.
        const QColor zero = c.light ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x52, 0x52, 0x5B);
        // `cx` is a reference point between dot and number: the dot's centre lies 9 px left of it
        // and the number starts 4 px left of it. In a tab 120 px wide the online pair has cx 46,
        // so its dot is at 37 and its number starts at 42; the offline pair has cx 78, so 69 and
        // 74.
        const auto dot = [&](qreal cx, int n, const QColor& color) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(cx - 9, box.bottom() - 11), 3.5, 3.5);
            p.setPen(n == 0 ? zero : color);
            p.setFont(appFont(10.5, 800));
            p.drawText(QRectF(cx - 4, box.bottom() - 20, 30, 18), Qt::AlignVCenter | Qt::AlignLeft, QString::number(n));
        };
        dot(box.center().x() - 14, m_counts.online, c.success);
        dot(box.center().x() + 18, m_counts.offline, c.error);
    }

    CategoryCounts m_counts;
    bool m_selected;
};

// Wraps a column so that it takes the viewport's width and scrolls vertically. The scroll area
// takes ownership of `content`; the area itself comes back without a parent, so the caller has to
// put it into a layout or a stack. With the horizontal bar off, content that cannot shrink to the
// width is cut at the side, which is why texts in it should wrap.
QScrollArea* scrollingColumn(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The empty view of a category: a large grey glyph in a bordered circle, the message, and a
// tinted button that adds to the category.
QWidget* categoryEmptyView(Icon icon, const QString& message, const QString& button, std::function<void()> onTap)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    box->setObjectName(u"categoryEmpty"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 60, 24, 24);
    column->setSpacing(12);
    auto* glyph = new IconLabel(icon, 38);
    glyph->setColor(c.secondaryText);
    glyph->setFixedSize(84, 84);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* text = wrappedTextLabel(message, 13.5, 600, c.secondaryText);
    text->setObjectName(u"emptyText"_s);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // Built as selected to get the tinted look; it has no state to toggle and just reports the
    // click.
    auto* action = new ToggleChip(button, c.accent, true, box);
    action->setObjectName(u"emptyAction"_s);
    // `onTap` is copied into the connection, so it outlives the caller's argument; an empty
    // function makes the button do nothing.
    QObject::connect(action, &QAbstractButton::clicked, box, [onTap] {
        if (onTap)
            onTap();
    });
    column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

} // namespace

// Builds the parts in the order they need each other: the state first, then the editing helper
// that is given the state, then the connections, then the first rebuild(). The loading itself
// waits for the event loop, so the first body is drawn from a state that has no list yet.
DevicesScreen::DevicesScreen(
    AppController* controller, DevicesFilterNotifier* filter, ManageTowersAction* towers, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_filter(filter), m_towers(towers)
{
    setObjectName(u"DevicesScreen"_s);
    // Right to left whatever the language.
    setLayoutDirection(Qt::RightToLeft);
    // The client is asked for at each use rather than kept, so the state works with the session's
    // present client, and gets null once the controller is gone instead of following a dangling
    // pointer.
    QPointer<AppController> guard(controller);
    m_state = new DevicesScreenState(
        [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; }, appClock(),
        this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // The notice goes into the outer column, above the body. rebuild() replaces the body alone, so
    // the notice is built once and keeps its place and its own state through polls.
    if (const auto notice = findService<DevicesHeaderNotices>()) {
        if (QWidget* shown = notice->build(this)) {
            auto* slot = new QWidget(this);
            slot->setObjectName(u"devicesHeaderNotice"_s);
            auto* slotLayout = new QVBoxLayout(slot);
            slotLayout->setContentsMargins(12, 8, 12, 0);
            // The notice was built with the screen as its parent; moving it into the slot gives it
            // the slot's margins, and without a notice no empty strip is left at the top.
            shown->setParent(slot);
            slotLayout->addWidget(shown);
            m_column->addWidget(slot);
        }
    }
    // Made after the state because it is handed the pointer.
    m_editing = std::make_unique<DeviceEditing>(this, controller, m_state);
    connect(m_state, &DevicesScreenState::changed, this, [this] { rebuild(); });
    // A refused save, delete or tower change says why (a duplicate address, a tower that is gone).
    connect(m_state, &DevicesScreenState::actionFailed, this,
        [](const QString& message) { showToast(message, ToastType::error); });
    // One raster a turn of the event loop, so a long list never holds the screen.
    connect(m_state, &DevicesScreenState::picturesWanted, this, [this](const QStringList& paths) {
        // Path i waits i milliseconds: three pictures start at 0, 1 and 2 ms, with room for input
        // and painting between them. The timers have the screen as context, so those still waiting
        // are dropped when it is destroyed.
        for (int i = 0; i < paths.size(); ++i)
            QTimer::singleShot(i, this, [path = paths[i]] { precacheDevicePicture(path); });
    });
    connect(m_state, &DevicesScreenState::muteFinished, this, [this](bool ok, qint64 minutes, const QString& message) {
        // Less than one minute means the mute was lifted, matching the 0 that openMenu() sends for
        // "unmute"; a 60 gets the text for a mute. The message is used for failures alone.
        if (ok)
            showToast(appText(language(), minutes < 1 ? "dm_unmute_done" : "dm_mute_done"), ToastType::success);
        else
            showToast(message, ToastType::error);
    });
    if (m_filter)
        connect(m_filter, &DevicesFilterNotifier::changed, this, [this] { rebuild(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] {
        // Language and theme are not part of the shape key, and texts and chip colours are fixed
        // when the widgets are built. Clearing the key forces the full rebuild: a computed key
        // starts with "loading", "none", "error" or "list", so it cannot equal an empty one.
        m_shapeKey.clear();
        rebuild();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_shapeKey.clear();
        rebuild();
    });
    m_activity = new AnimationActivity(this);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) { m_state->setActive(active); });
    // The signal tells of changes from here on; this call gives the state its starting value.
    m_state->setActive(m_activity->isActive());
    rebuild();
    installScreenTours(this, controller, {devicesTour(), devicesCardTour()});
    // Queued, so the load and the towers action begin after the constructor has returned. The
    // screen may be deleted before the call runs, hence the pointer check; the towers callback
    // checks again because it can be called much later.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<DevicesScreen>(this)] {
            if (!self)
                return;
            detach(self->m_state->loadList());
            if (self->m_towers)
                self->m_towers->set(self, [self] {
                    if (self)
                        self->openTowers();
                });
        },
        Qt::QueuedConnection);
}

DevicesScreen::~DevicesScreen()
{
    // The queued call gave the towers action a callback into this screen, with the screen as its
    // owner; it is withdrawn under the same owner. The check covers a screen made without a towers
    // action.
    if (m_towers)
        m_towers->clear(this);
}

void DevicesScreen::openTowers()
{
    m_editing->manageTowers();
}

// A link's edit comes with its master: the link form; any other device its own form.
void DevicesScreen::editDevice(const MonitoredDevice& device)
{
    // Only the master's id is compared, so the slave of a link falls through to the plain device
    // form, as does a device in no link. Before a list has loaded there is nothing to search and
    // the device form opens as well.
    if (m_state->devicesList())
        for (const DeviceLink& link : m_state->devicesList()->links)
            if (link.master.id == device.id) {
                m_editing->openLinkForm(link);
                return;
            }
    m_editing->openDeviceForm(device);
}

// The language the texts of the table are shown in (the root keeps it with the user's choice).
QString DevicesScreen::language() const
{
    return LanguageScope::current().code();
}

void DevicesScreen::setCategory(int index)
{
    // Keeps the index within the three pages: 5 becomes 2, and -1 becomes 0. The rest of the class
    // uses m_category as an index without checking it again.
    m_category = std::clamp(index, 0, 2);
    // The clearing makes a tap on the tab already open rebuild the body too, though the key would
    // be the same.
    m_shapeKey.clear();
    rebuild();
}

DevicesScreen::ClientSource DevicesScreen::clientSource() const
{
    // As in the constructor, the source guards the controller and fetches the client when called,
    // so a sheet can hold it longer than the screen lives.
    QPointer<AppController> guard(m_controller);
    return [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; };
}

// A switch gets its ports sheet, any other device its connected clients; both keep the device
// watched (details now and every 3 s) while they are open.
void DevicesScreen::openClientsOrPorts(const MonitoredDevice& device)
{
    // A device that has not been polled yet has no status, and the sheet starts with none. A held
    // status is copied, so the sheet does not depend on the state's pointer; later readings reach
    // it through the watch hooks.
    const DeviceStatus* held = m_state->statusOf(device.id);
    const std::optional<DeviceStatus> status = held ? std::optional<DeviceStatus>(*held) : std::nullopt;
    if (device.type == u"cisco")
        detach(showSwitchPortsSheet(this, device.title(), device.id, status, deviceWatchHooks(m_state)));
    else
        detach(showConnectedClientsDialog(this, device.title(), device.id, status, deviceWatchHooks(m_state)));
}

void DevicesScreen::openMenu(const MonitoredDevice& device)
{
    QPointer<DevicesScreen> self(this);
    const QString lang = language();
    const qint64 now = m_state->nowSecs();
    // The coroutine gets what it needs as parameters, not captures. Parameters are copied into its
    // frame and live until it ends, while captures would belong to the temporary lambda, which is
    // gone after this statement, long before the user chooses. For the same reason the device is
    // taken by value.
    detach([](QPointer<DevicesScreen> self, MonitoredDevice device, QString lang, qint64 now) -> QCoro::Task<> {
        auto showing = showDeviceMenuSheet(self, device, lang, now);
        const std::optional<QString> choice = co_await showing;
        // The screen can be destroyed while the menu is open, so `self` is checked before the
        // state is touched. No choice ends it without an action.
        if (!self || !choice)
            co_return;
        if (*choice == u"history") {
            detach(showDeviceHistorySheet(self, device, self->clientSource()));
        } else if (*choice == u"diag") {
            // Looked up now and not before the menu opened, so the diagnostics start from the
            // latest status.
            const DeviceStatus* status = self->m_state->statusOf(device.id);
            detach(showDeviceImageDiagnostics(
                self, device, status ? std::optional<DeviceStatus>(*status) : std::nullopt, self->clientSource()));
        } else if (*choice == u"unmute" || choice->startsWith(u"mute:")) {
            // A true result means the user may not do this, and it ends before setMute().
            if (guardCollectorPermission(self->m_controller, std::nullopt))
                co_return;
            // The minutes follow the five characters of "mute:", so "mute:60" gives 60. Text that
            // is no number would give 0, which is the value for lifting the mute; the menu's
            // choices must keep this form.
            const qint64 minutes = *choice == u"unmute" ? 0 : choice->mid(5).toLongLong();
            auto muting = self->m_state->setMute(device, minutes);
            co_await muting;
        }
    }(self, device, lang, now));
}

// The one way the screen follows its data, called on polls, filter changes and taps. It first
// describes the wanted layout as text, then either updates in place or builds anew. What the built
// widgets copy and do not re-read has to be in the key, or its change stays unseen; what
// applyReading() and setCounts() bring should stay out, or polls would rebuild the cards again.
void DevicesScreen::rebuild()
{
    const DevicesScreenState& s = *m_state;
    const DevicesFilterState filter = m_filter ? m_filter->state() : DevicesFilterState{};
    const qint64 now = s.nowSecs();
    QString key;
    DevicesPages pages;
    if (!s.devicesList()) {
        // Without a list the key names the placeholder buildBody() will show. The error text is
        // part of it, so a different error replaces the view while the same one repeated leaves it
        // alone.
        key = s.loading() ? u"loading"_s : s.error().isEmpty() ? u"none"_s : u"error|"_s + s.error();
    } else {
        pages = devicesPages(*s.devicesList(), s.statuses(), s.selectedTowerId(), filter, now);
        // One string for the rows' identity, written in place: this runs on every poll.
        const bool filtering = isFilteringActive(filter);
        key = u"list|"_s;
        // A first estimate to avoid regrowing the string: 500 sectors and 20 links reserve 24 *
        // 520 + 64 = 12544 characters. A longer key still works, it just allocates again.
        key.reserve(24 * (s.devicesList()->sectors.size() + s.devicesList()->links.size()) + 64);
        QList<const MonitoredDevice*> longDown;
        // Writes the rows in their shown order, so a reordering counts as a change. Devices a and
        // b, b muted until 1700, and c long down give "a,b@1700,|ld|c,". A device that becomes
        // long down moves behind "|ld|" and so forces a rebuild, while plain online and offline
        // changes leave its id where it was. The condition must match the split in buildPage(),
        // where filtering also turns the group off.
        const auto add = [&](const QList<const MonitoredDevice*>& list) {
            longDown.clear();
            for (const MonitoredDevice* d : list) {
                if (!filtering && isLongDown(s.statusOf(d->id), now)) {
                    longDown.append(d);
                    continue;
                }
                key += d->id;
                if (d->mutedUntil != 0)
                    key += u'@' + QString::number(d->mutedUntil);
                key += u',';
            }
            key += u"|ld|"_s;
            for (const MonitoredDevice* d : std::as_const(longDown))
                key += d->id + u',';
        };
        add(pages.broadcast);
        add(pages.switches);
        // A link without a slave is written with nothing after the dash, so pairing it later
        // changes the key.
        for (const DeviceLink* l : std::as_const(pages.links))
            key += l->master.id + u'-' + (l->slave ? l->slave->id : QString()) + u',';
        key += u'|';
        for (const Tower& t : s.devicesList()->towers)
            key += t.id + u'=' + t.name + u',';
        // The filter's query is not written: it shows in the key through the rows it leaves.
        // Typing that matches the same rows therefore keeps the search field and its cursor
        // untouched.
        key += u"|%1|%2|%3|%4|%5"_s.arg(s.selectedTowerId())
                   .arg(m_category)
                   .arg(s.longDownExpanded())
                   .arg(filter.searchOpen)
                   .arg(int(filter.filter));
    }
    // Kept apart from the shape key because the counts can be changed in place. Twelve broadcast
    // devices, 10 online, with three links and one switch all online give "12/10/2 1/1/0 3/3/0".
    const QString countsKey = u"%1/%2/%3 %4/%5/%6 %7/%8/%9"_s.arg(pages.broadcastCounts.count)
                                  .arg(pages.broadcastCounts.online)
                                  .arg(pages.broadcastCounts.offline)
                                  .arg(pages.switchCounts.count)
                                  .arg(pages.switchCounts.online)
                                  .arg(pages.switchCounts.offline)
                                  .arg(pages.linkCounts.count)
                                  .arg(pages.linkCounts.online)
                                  .arg(pages.linkCounts.offline);
    // Statuses that only move the counts repaint the tabs and the cards they touch: rebuilding
    // every card for them took a quarter of a second with 500 devices.
    if (key == m_shapeKey) {
        if (countsKey != m_countsKey) {
            m_countsKey = countsKey;
            // In tab order, broadcast, links, switches, as in buildCategoryTabs(); countsKey lists
            // switches before links, which matters to nobody but itself.
            const CategoryCounts counts[] = {pages.broadcastCounts, pages.linkCounts, pages.switchCounts};
            // CategoryTab has no Q_OBJECT, so a tab is found as a plain button by its name and
            // cast. That holds as long as names of the form "category:0" are given to CategoryTab
            // widgets alone.
            for (int i = 0; i < 3; ++i)
                if (auto* tab = findChild<QAbstractButton*>(u"category:"_s + QString::number(i)))
                    static_cast<CategoryTab*>(tab)->setCounts(counts[i]);
        }
        refreshReadings();
        return;
    }
    m_shapeKey = key;
    m_countsKey = countsKey;
    if (m_body) {
        // Hidden at once so the old and new bodies do not share the column for a moment, but
        // deleted later: the rebuild may come from a click on a tab or chip inside this body, and
        // that button is still in its own signal.
        m_body->hide();
        m_body->deleteLater();
    }
    // buildPage() appends the new lists, so the old ones must be out first.
    m_lists.clear();
    m_body = buildBody();
    m_column->addWidget(m_body, 1);
    // Cards already made get the present readings; those made later read theirs in the row
    // factory.
    refreshReadings();
}

// Only the built cards show the new readings; the others read them when they come into view.
void DevicesScreen::refreshReadings()
{
    // The time and language are read once: a local time costs a look at the time zone.
    const QString lang = language();
    const qint64 now = m_state->nowSecs();
    // Includes the lists of the two pages not in front, so switching pages has no stale cards to
    // correct. The guarded pointers skip a list that has been deleted.
    for (const QPointer<AnchoredRowList>& list : std::as_const(m_lists))
        if (list)
            for (QWidget* row : list->builtRows())
                applyReading(row, lang, now);
}

void DevicesScreen::applyReading(QWidget* row, const QString& lang, qint64 now) const
{
    const DevicesScreenState& s = *m_state;
    // Handles the two card types; the long-down header is neither and passes through unchanged. A
    // device without a status gives the card null, and the expanded and loading flags come from
    // the state's id sets, so a rebuilt card opens as it was.
    if (auto* card = qobject_cast<DeviceCard*>(row)) {
        const QString& id = card->device().id;
        card->setReading(s.statusOf(id), s.expandedIds().contains(id), s.expandLoadingIds().contains(id), lang, now);
    } else if (auto* link = qobject_cast<LinkPairCard*>(row)) {
        // A link has two devices, so the card gets a lookup by id instead of a single status. The
        // lookup borrows the state by reference and is meant for use during this call.
        link->setReadings(
            [&s](const QString& id) { return s.statusOf(id); }, s.expandedIds(), s.expandLoadingIds(), lang, now);
    }
}

// Makes one of two bodies: without a list a spinner, an error view or nothing, and with a list the
// head and the three pages. rebuild() owns the result through m_body and calls this after a key
// change.
QWidget* DevicesScreen::buildBody()
{
    const DevicesScreenState& s = *m_state;
    const AppColors& c = appColors();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSideMargin, 8, kSideMargin, 0);
    column->setSpacing(8);
    if (!s.devicesList()) {
        if (s.loading()) {
            auto* spinner = new CircularSpinner(28, 2.6, body);
            spinner->setObjectName(u"devicesLoading"_s);
            column->addStretch(1);
            column->addWidget(spinner, 0, Qt::AlignCenter);
            column->addStretch(1);
        } else if (!s.error().isEmpty()) {
            // The button's callback guards the state by pointer, since it is kept by the view. The
            // view sits in a scroll area so that pulling down works on an error too, beside the
            // retry button.
            auto* error = new ErrorRetryView(s.error(), [state = QPointer<DevicesScreenState>(m_state)] {
                if (state)
                    detach(state->loadList());
            });
            error->setObjectName(u"devicesError"_s);
            QScrollArea* scroll = scrollingColumn(error);
            installPullToRefresh(scroll, [state = QPointer<DevicesScreenState>(m_state)] {
                if (state)
                    detach(state->refresh());
            });
            column->addWidget(scroll, 1);
        }
        return body;
    }
    // The pages reach the screen's edges, so their scroll bar stands at the edge as other lists'
    // do, not beside the cards; the cards keep the margin inside the list.
    column->setContentsMargins(0, 8, 0, 0);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    head->setSpacing(8);
    if (!s.devicesList()->towers.isEmpty())
        head->addWidget(buildTowerStrip());
    // This check is also buildSearchBar()'s precondition: it uses m_filter without testing it.
    if (m_filter && m_filter->state().searchOpen)
        head->addWidget(buildSearchBar());
    head->addWidget(buildCategoryTabs());
    column->addLayout(head);
    // Set before the loop because buildPage() parents its lists to m_pages.
    m_pages = new QStackedWidget(body);
    // Pages are added in index order, so a page's place in the stack equals its category. The
    // unseen pages are laid out as well, but their cards are left to the lists.
    for (int i = 0; i < 3; ++i)
        m_pages->addWidget(buildPage(i));
    m_pages->setCurrentIndex(m_category);
    column->addWidget(m_pages, 1);
    Q_UNUSED(c);
    return body;
}

QWidget* DevicesScreen::buildTowerStrip()
{
    const DevicesScreenState& s = *m_state;
    const AppColors& c = appColors();
    auto* strip = new QWidget;
    strip->setObjectName(u"towerStrip"_s);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString lang = language();
    // A tap only tells the state; its change signal brings rebuild(), and the new strip shows the
    // selection. "all" is an id like the towers' own here, so the same comparison marks the first
    // chip.
    const auto chip = [&](const QString& id, const QString& label, const QColor& color) {
        auto* button = new ToggleChip(label, color, s.selectedTowerId() == id, strip);
        button->setObjectName(u"tower:"_s + id);
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_state->selectTower(id); });
        row->addWidget(button);
    };
    chip(u"all"_s, appText(lang, "all"), c.accent);
    // A tower without a name is shown by the word for tower and its id, so its chip is not blank.
    for (const Tower& t : s.devicesList()->towers)
        chip(t.id, t.name.isEmpty() ? appText(lang, "tower") + u' ' + t.id : t.name, c.amber);
    row->addStretch(1);
    return new ChipStrip(strip);
}

// Shows the query and the filter chips from the notifier's state. It is called while search is
// open and m_filter is set.
QWidget* DevicesScreen::buildSearchBar()
{
    const AppColors& c = appColors();
    const DevicesFilterState filter = m_filter->state();
    const QString lang = language();
    auto* bar = new QWidget;
    bar->setObjectName(u"deviceSearchBar"_s);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* field = new QLineEdit(bar);
    field->setObjectName(u"deviceSearchField"_s);
    field->setPlaceholderText(appText(lang, "dm_search_hint"));
    field->setClearButtonEnabled(true);
    // Set before textChanged is connected, so restoring the query does not send it back to the
    // notifier and start another rebuild.
    field->setText(filter.query);
    field->setFixedHeight(40);
    field->setStyleSheet(
        u"QLineEdit { background: %1; color: %2; border: none; border-radius: 12px; padding: 0 12px; "
        "font-size: 13px; }"_s.arg((c.light ? QColor(Qt::white) : QColor(0x1E, 0x21, 0x29)).name(), c.text.name()));
    field->addAction(new QAction(iconChar(Icon::search), field), QLineEdit::LeadingPosition);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_filter)
            m_filter->setQuery(text);
    });
    column->addWidget(field);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    const std::tuple<DevicesFilter, const char*, QColor> table[] = {
        {DevicesFilter::all, "dm_filter_all", c.accent},
        {DevicesFilter::down, "dm_filter_down", c.error},
        {DevicesFilter::unstable, "dm_filter_unstable", c.amber},
        {DevicesFilter::muted, "dm_filter_muted", c.secondaryText},
    };
    for (const auto& [value, labelKey, color] : table) {
        auto* chip = new ToggleChip(appText(lang, labelKey), color, filter.filter == value, bar);
        chip->setObjectName(u"filter:"_s + QString::fromLatin1(labelKey));
        // The chip does not mark itself: setFilter() goes to the notifier, whose change leads to
        // rebuild(), and the key's filter number makes new chips.
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            if (m_filter)
                m_filter->setFilter(value);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // Typing that changes the rows replaces this field in the middle of a word. The new one takes
    // the focus with the cursor at the end, once it is placed in the window, so typing goes on.
    // The call belongs to the field and is dropped if the field is deleted first.
    if (!filter.query.isEmpty() || filter.searchOpen)
        QMetaObject::invokeMethod(
            field,
            [field] {
                field->setFocus();
                field->end(false);
            },
            Qt::QueuedConnection);
    return bar;
}

// Makes the tabs with their first counts; later counts arrive through setCounts() in rebuild().
// The add button beside them is made for the open category, which works because setCategory()
// rebuilds the row.
QWidget* DevicesScreen::buildCategoryTabs()
{
    const DevicesScreenState& s = *m_state;
    const AppColors& c = appColors();
    const DevicesFilterState filter = m_filter ? m_filter->state() : DevicesFilterState{};
    const DevicesPages pages = devicesPages(*s.devicesList(), s.statuses(), s.selectedTowerId(), filter, s.nowSecs());
    const QString lang = language();
    auto* box = new QWidget;
    box->setObjectName(u"categoryTabs"_s);
    box->setFixedHeight(50);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const std::pair<const char*, CategoryCounts> tabs[] = {{"broadcast_devices", pages.broadcastCounts},
        {"links", pages.linkCounts}, {"net_switches", pages.switchCounts}};
    for (int i = 0; i < 3; ++i) {
        auto* tab = new CategoryTab(appText(lang, tabs[i].first), tabs[i].second, i == m_category, box);
        // rebuild() finds the tab by this name, so the two must stay alike.
        tab->setObjectName(u"category:"_s + QString::number(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i] { setCategory(i); });
        row->addWidget(tab, 1);
    }
    const Icon icon = m_category == 1 ? Icon::addLink : Icon::add;
    const QColor color = m_category == 1 ? c.accent : c.success;
    const char* tip = m_category == 0 ? "add_device" : m_category == 1 ? "add_link_pair" : "add_net_switch";
    auto* add = new DeviceRoundButton(icon, color, appText(lang, tip), 32, box);
    add->setObjectName(u"addToCategory"_s);
    new GuideAnchor(u"dev.tabs"_s, box);
    new GuideAnchor(u"dev.add"_s, add);
    connect(add, &QAbstractButton::clicked, this, [this] { m_editing->addInSection(m_category); });
    row->addWidget(add);
    return box;
}

// Prepares one page as keys with their data, not as cards. Each rebuild makes it anew for the
// three categories; an empty category gives a message page, which has no row list and so is not
// added to m_lists.
QWidget* DevicesScreen::buildPage(int index)
{
    const DevicesScreenState& s = *m_state;
    const AppColors& c = appColors();
    const DevicesFilterState filter = m_filter ? m_filter->state() : DevicesFilterState{};
    const qint64 now = s.nowSecs();
    const DevicesPages pages = devicesPages(*s.devicesList(), s.statuses(), s.selectedTowerId(), filter, now);
    const QString lang = language();
    QPointer<DevicesScreen> self(this);
    // The callbacks are copied into the row factory and the cards. They guard the screen by
    // pointer because a card can call them from a menu or a delayed event.
    DeviceCardActions actions;
    actions.toggle = [self](const MonitoredDevice& d) {
        if (self)
            detach(self->m_state->toggleLiveTraffic(d));
    };
    actions.menu = [self](const MonitoredDevice& d) {
        if (self)
            self->openMenu(d);
    };
    actions.clients = [self](const MonitoredDevice& d) {
        if (!self)
            return;
        self->openClientsOrPorts(d);
    };
    actions.edit = [self](const MonitoredDevice& d) {
        if (self)
            self->editDevice(d);
    };
    actions.remove = [self](const MonitoredDevice& d) {
        if (self)
            self->m_editing->deleteDevice(d);
    };

    // Gives the empty page and the card list the same behaviour: pull to refresh, and word to the
    // state on scrolling. The index in the name tells the three pages apart.
    const auto asPage = [this, index](QAbstractScrollArea* scroll) {
        scroll->setObjectName(u"devicesPage:"_s + QString::number(index));
        installPullToRefresh(scroll, [state = QPointer<DevicesScreenState>(m_state)] {
            if (state)
                detach(state->refresh());
        });
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_state->noteScroll(); });
        return scroll;
    };
    const bool filtering = isFilteringActive(filter);
    // While filtering, an empty page says that nothing matches and offers no add button, since the
    // category itself may hold devices. Otherwise it shows the category's own message, and its
    // button adds to this page's index.
    const auto emptyPage = [&](Icon icon, const char* message, const char* button) -> QWidget* {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(kSideMargin, 2, kSideMargin, 122);
        if (filtering) {
            auto* none = new QWidget;
            none->setObjectName(u"noMatch"_s);
            auto* v = new QVBoxLayout(none);
            v->setContentsMargins(24, 60, 24, 24);
            auto* glyph = new IconLabel(Icon::searchOff, 40);
            glyph->setColor(c.secondaryText);
            v->addWidget(glyph, 0, Qt::AlignHCenter);
            QLabel* text = wrappedTextLabel(appText(lang, "dm_no_match"), 13.5, 600, c.secondaryText);
            text->setAlignment(Qt::AlignCenter);
            v->addWidget(text);
            column->addWidget(none);
        } else {
            column->addWidget(categoryEmptyView(icon, appText(lang, message), appText(lang, button), [self, index] {
                if (self)
                    self->m_editing->addInSection(index);
            }));
        }
        column->addStretch(1);
        return asPage(scrollingColumn(content));
    };

    // What each row of the page shows, by its key; cards are built from it as they come near the view.
    struct PageRow
    {
        // Copies, not the pointers devicesPages() returned: cards are built while scrolling, long
        // after this function has ended.
        MonitoredDevice device;
        std::optional<DeviceLink> link;
        qsizetype group = 0; // the long-down group's header: the devices in it
        bool guide = false; // the first broadcast card carries the guide's anchors
    };
    // Shared with the row factory, which keeps the table alive as long as the list may ask for
    // cards.
    auto rows = std::make_shared<QHash<QString, PageRow>>();
    QStringList keys;
    if (index == 1) {
        if (pages.links.isEmpty())
            return emptyPage(Icon::link, "no_links_in_category", "add_link_pair");
        for (const DeviceLink* link : pages.links) {
            // The prefixes keep the kinds of row apart: "l:5-7" is a link, "l:5-" one without a
            // slave, "d:5" a device, and none can equal the group's "long-down".
            const QString key = u"l:"_s + link->master.id + u'-' + (link->slave ? link->slave->id : QString());
            rows->insert(key, PageRow{{}, *link});
            keys.append(key);
        }
    } else {
        const QList<const MonitoredDevice*>& devices = index == 0 ? pages.broadcast : pages.switches;
        if (devices.isEmpty())
            return emptyPage(index == 0 ? Icon::cellTower : Icon::deviceHub,
                index == 0 ? "no_devices_in_category" : "no_net_switches",
                index == 0 ? "add_device" : "add_net_switch");
        // While filtering, the matches stay together in one run, so a device that has long been
        // down is not hidden in a closed group.
        const LongDownSplit split = filtering ? LongDownSplit{devices, {}} : splitLongDown(devices, s.statuses(), now);
        const auto addDevice = [&](const MonitoredDevice* d, bool guide) {
            const QString key = u"d:"_s + d->id;
            rows->insert(key, PageRow{*d, std::nullopt, 0, guide});
            keys.append(key);
        };
        // The guide's card is the first normal one of the broadcast page; if the devices there are
        // all long down, no card carries the anchors.
        for (const MonitoredDevice* d : split.normal)
            addDevice(d, index == 0 && d == split.normal.first());
        if (!split.longDown.isEmpty()) {
            // The header exists only for a group with devices, so its count is above 0, and the
            // factory knows it by that. Four such devices add one row while closed and five while
            // open.
            rows->insert(u"long-down"_s, PageRow{{}, std::nullopt, split.longDown.size()});
            keys.append(u"long-down"_s);
            if (s.longDownExpanded())
                for (const MonitoredDevice* d : split.longDown)
                    addDevice(d, false);
        }
    }

    // Parented at once: the cards built now take the screen's direction.
    auto* list = new AnchoredRowList(m_pages);
    list->setSpacing(kSideMargin, 2, index == 1 ? 12 : 10, 122);
    const bool showClients = index == 0;
    // Called for a key when its row is needed. The key picks the type: a link, then the group's
    // header, then a device. An unknown key gives null. New widgets are parented to the list's
    // canvas.
    list->setRowFactory([this, list, rows, actions, showClients](const QString& key, int) -> QWidget* {
        const auto it = rows->constFind(key);
        if (it == rows->cend())
            return nullptr;
        QWidget* canvas = list->widget();
        if (it->link) {
            auto* card = new LinkPairCard(*it->link, actions, canvas);
            // The card missed the polls before it was built, so it gets its reading here; without
            // this it would stay blank until the next one.
            applyReading(card, language(), m_state->nowSecs());
            return card;
        }
        if (it->group > 0) {
            const AppColors& c = appColors();
            const bool open = m_state->longDownExpanded();
            auto* group
                = new ToggleChip(appText(language(), "dm_long_down").replace(u"%s"_s, QString::number(it->group))
                        + (open ? u"  ▲"_s : u"  ▼"_s),
                    c.error, open, canvas, 2000);
            group->setObjectName(u"long-down"_s);
            // Overrides the 30 px the chip's constructor fixed.
            group->setFixedHeight(40);
            connect(group, &QAbstractButton::clicked, this, [this] { m_state->toggleLongDown(); });
            return group;
        }
        auto* card = new DeviceCard(it->device, showClients, actions, canvas);
        if (it->guide)
            card->markForGuide();
        applyReading(card, language(), m_state->nowSecs());
        return card;
    });
    // After the factory is set, because the rows are built through it.
    list->resetRows(keys);
    // Puts the list within reach of refreshReadings(); without it the cards would keep their first
    // reading until the next rebuild.
    m_lists.append(list);
    return asPage(list);
}

} // namespace orvex
