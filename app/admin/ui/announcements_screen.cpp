/*
 * Shows the staff's list of announcements: two rows of filter chips, one card per announcement,
 * and the actions on each. AnnouncementsCentreState holds the loaded page and the filters; when it
 * reports a change, the screen throws its column away and builds it again from the state. A card
 * only names the chosen action through callbacks, and the screen's coroutines run it: confirm
 * where needed, call the backend, reload, then refresh the managers' boards. Because a reload
 * replaces the cards and the screen may be closed during a wait, the callbacks hold the screen
 * through a QPointer and copy the item.
 */
#include "app/admin/ui/announcements_screen.h"

#include "app/admin/admin_api.h"
#include "app/admin/announcement_feed.h"
#include "app/admin/announcements_state.h"
#include "app/admin/ui/announcement_look.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/flow_row.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/popup_menu.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString staffText(const QString& arabic, const QString& english)
{
    return englishOrArabic(arabic, english);
}

// A small rounded label in a colour on its light tint.
QLabel* tintedChip(const QString& text, const QColor& colour)
{
    QLabel* chip = plainTextLabel(text, 11, 800, colour);
    // HexArgb keeps the alpha in the name: plain name() drops it, and the tint would turn into the
    // full colour, with the text in that same colour on top.
    chip->setStyleSheet(
        u"background:%1;border-radius:8px;padding:2px 8px"_s.arg(style::withAlpha(colour, 0.14).name(QColor::HexArgb)));
    return chip;
}

// A badge with an icon before its label.
QWidget* iconBadge(Icon icon, const QString& text, const QColor& colour, bool dot = false)
{
    auto* badge = new QWidget;
    badge->setStyleSheet(
        u"background:%1;border-radius:9px"_s.arg(style::withAlpha(colour, 0.14).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    // The dot stands in the icon's place, so with it the icon argument is ignored.
    if (dot) {
        auto* d = new QWidget;
        d->setFixedSize(7, 7);
        d->setStyleSheet(u"background:%1;border-radius:3px"_s.arg(colour.name()));
        row->addWidget(d, 0, Qt::AlignVCenter);
    } else {
        auto* mark = new IconLabel(icon, 13);
        mark->setColor(colour);
        row->addWidget(mark);
    }
    QLabel* label = plainTextLabel(text, 11, 800, colour);
    // The badge's style sheet has no selector, so it reaches its children too: without this the
    // label would lay the tint over the badge a second time.
    label->setStyleSheet(u"background:transparent"_s);
    row->addWidget(label);
    return badge;
}

QWidget* counter(const QString& value, const QString& label, QWidget* extra = nullptr)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* number = plainTextLabel(value, 15, 900, c.text);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    if (extra)
        column->addWidget(extra);
    QLabel* name = plainTextLabel(label, 11, 600, c.secondaryText);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    return box;
}

// The thin bar under "seen": seen over targets, held in 0..1, empty without targets.
class SeenBar final : public QWidget
{
public:
    // The fill is painted as given, so the caller must bound it to 0..1.
    explicit SeenBar(qreal fill, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill)
    {
        setFixedHeight(4);
        setMinimumWidth(36);
    }
    qreal fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QRectF track(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.success, 0.15));
        p.drawRoundedRect(track, 2, 2);
        // The filled part grows from the start of the line and is mirrored from right to left. A
        // fill of 0.25 on an 80 px track is 20 px wide.
        if (m_fill > 0) {
            p.setBrush(c.success);
            p.drawRoundedRect(QStyle::visualRect(layoutDirection(), rect(),
                                  QRect(0, 0, int(std::round(track.width() * m_fill)), height())),
                2, 2);
        }
    }

private:
    qreal m_fill;
};

QString menuLabel(const QString& action, const QString& status)
{
    if (action == u"edit")
        return staffText(u"تعديل"_s, u"Edit"_s);
    // An ended announcement is brought back through the same action and only the word differs; the
    // backend receives "resume" in both cases.
    if (action == u"resume")
        return status == u"ended" ? staffText(u"إعادة نشر"_s, u"Republish"_s) : staffText(u"تشغيل"_s, u"Resume"_s);
    if (action == u"pause")
        return staffText(u"إيقاف مؤقت"_s, u"Pause"_s);
    if (action == u"end")
        return staffText(u"إنهاء الآن"_s, u"End now"_s);
    if (action == u"push")
        return staffText(u"إرسال الإشعار مجدداً"_s, u"Send push again"_s);
    if (action == u"duplicate")
        return staffText(u"نسخ"_s, u"Duplicate"_s);
    // Unknown keys end here as well, so a new action needs its own line above.
    return staffText(u"حذف"_s, u"Delete"_s);
}

QString actionToast(const QString& action, const std::optional<AdminAnnouncementItem>& returned)
{
    if (action == u"pause")
        return staffText(u"أُوقف الإعلان مؤقتاً"_s, u"Paused"_s);
    if (action == u"resume")
        return staffText(u"الإعلان يعمل الآن"_s, u"Running again"_s);
    if (action == u"end")
        return staffText(u"انتهى الإعلان"_s, u"Ended"_s);
    if (action == u"delete")
        return staffText(u"حُذف الإعلان"_s, u"Deleted"_s);
    if (action == u"duplicate")
        return staffText(u"نُسخ الإعلان (متوقف، عدّله ثم شغّله)"_s, u"Duplicated (paused)"_s);
    // What remains is "push". The number of devices is added only when the answer carries it:
    // "Push sent (12 devices)".
    QString text = staffText(u"أُرسل الإشعار"_s, u"Push sent"_s);
    if (returned && returned->pushDevices)
        text += u" ("_s + QString::number(*returned->pushDevices) + u' ' + staffText(u"جهاز"_s, u"devices"_s) + u')';
    return text;
}

} // namespace

// ---- card ------------------------------------------------------------------------------------

AnnouncementListItem::AnnouncementListItem(const AdminAnnouncementItem& item, std::function<void()> onEdit,
    std::function<void(const QString&)> onAction, QWidget* parent)
    : AppCard(nullptr, parent), m_item(item), m_onEdit(std::move(onEdit)), m_onAction(std::move(onAction))
{
    // The texts and badges are made once, here, from the item; the screen replaces the card to
    // show a change.
    setObjectName(u"announcement-"_s + QString::number(item.id));
    setCursor(Qt::PointingHandCursor);
    setPadding(QMargins(14, 12, 14, 12));
    const AppColors& c = appColors();
    QVBoxLayout* column = contentLayout();
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    const AnnouncementStatusLook look = announcementStatusLook(item.status);
    // Only a live one carries the dot.
    QWidget* status = item.status == u"live" ? iconBadge(Icon::info, look.label, look.color, true)
                                             : plainTextLabel(look.label, 11, 800, look.color);
    // The live badge already has its style sheet, and setting another would replace it; the plain
    // label gets its tint here.
    if (item.status != u"live")
        status->setStyleSheet(u"background:%1;border-radius:9px;padding:2px 8px"_s.arg(
            style::withAlpha(look.color, 0.14).name(QColor::HexArgb)));
    status->setObjectName(u"statusBadge"_s);
    header->addWidget(status);
    if (item.pinned) {
        QWidget* pinned = iconBadge(Icon::pushPin, staffText(u"مثبّت"_s, u"Pinned"_s), c.amber);
        pinned->setObjectName(u"pinnedBadge"_s);
        header->addWidget(pinned);
    }
    if (!item.dismissible) {
        QWidget* fixed = iconBadge(Icon::lock, staffText(u"لا يُغلق"_s, u"Fixed"_s), c.secondaryText);
        fixed->setObjectName(u"fixedBadge"_s);
        header->addWidget(fixed);
    }
    header->addStretch(1);
    header->addWidget(plainTextLabel(u"#"_s + QString::number(item.id), 11, 700, c.secondaryText));
    auto* menu = new IconButton(Icon::moreVert, 20);
    menu->setObjectName(u"announcementMenu-"_s + QString::number(item.id));
    menu->setToolTip(staffText(u"خيارات"_s, u"Options"_s));
    // The button takes its own mouse events, so opening the menu does not also count as a click on
    // the card.
    connect(menu, &QAbstractButton::clicked, this, [this, menu] { openMenu(menu); });
    header->addWidget(menu);
    column->addLayout(header);

    column->addWidget(makeAnnouncementPreview(item.asAnnouncement(), 4));

    auto* chips = new QWidget;
    chips->setObjectName(u"announcementChips"_s);
    auto* flow = new FlowRow(chips, 6);
    for (const QString& system : item.systems)
        flow->addWidget(tintedChip(systemLabel(system), systemColour(system)));
    QLabel* audience = tintedChip(audienceChipText(item), c.accent);
    audience->setObjectName(u"audienceChip"_s);
    flow->addWidget(audience);
    if (item.status == u"scheduled") {
        QLabel* starts
            = tintedChip(staffText(u"يبدأ"_s, u"Starts"_s) + u' ' + announcementDateLabel(item.startsAt), c.accent);
        starts->setObjectName(u"startChip"_s);
        flow->addWidget(starts);
    }
    // Independent of the start chip: a scheduled announcement with an end carries both. The word
    // turns to the past once the status is "ended".
    if (!item.endsAt.isEmpty()) {
        const QString word
            = item.status == u"ended" ? staffText(u"انتهى"_s, u"Ended"_s) : staffText(u"ينتهي"_s, u"Ends"_s);
        QLabel* ends = tintedChip(word + u' ' + announcementDateLabel(item.endsAt), c.secondaryText);
        ends->setObjectName(u"endChip"_s);
        flow->addWidget(ends);
    }
    column->addWidget(chips);

    auto* counters = new QHBoxLayout;
    counters->setSpacing(8);
    const AnnouncementTargetStats& stats = item.stats;
    counters->addWidget(counter(QString::number(stats.targets), staffText(u"مستهدف"_s, u"targeted"_s)), 1);
    // The test avoids a division by zero, and the bound holds the bar at full when more have seen
    // it than are targeted: 5 of 20 gives 0.25, 25 of 20 gives 1.
    auto* bar = new SeenBar(stats.targets > 0 ? qBound(0.0, qreal(stats.seen) / qreal(stats.targets), 1.0) : 0.0);
    bar->setObjectName(u"seenBar"_s);
    counters->addWidget(counter(QString::number(stats.seen), staffText(u"شاهده"_s, u"seen"_s), bar), 1);
    counters->addWidget(counter(QString::number(stats.dismissed), staffText(u"أغلقه"_s, u"dismissed"_s)), 1);
    auto* pushBox = new QWidget;
    auto* pushColumn = new QVBoxLayout(pushBox);
    pushColumn->setContentsMargins(0, 0, 0, 0);
    pushColumn->setSpacing(2);
    // The three icons follow the three cases of announcementPushLabel(): off, waiting for the
    // start, sent. The two must test the same fields, or icon and label would disagree.
    auto* pushIcon = new IconLabel(
        !item.push ? Icon::notificationsOff : (item.pushSentAt.isEmpty() ? Icon::schedule : Icon::notificationsActive),
        18);
    pushIcon->setColor(item.push ? c.accent : c.secondaryText);
    pushColumn->addWidget(pushIcon, 0, Qt::AlignHCenter);
    QLabel* pushLabel = plainTextLabel(announcementPushLabel(item), 11, 700, c.secondaryText);
    pushLabel->setObjectName(u"pushState"_s);
    pushLabel->setAlignment(Qt::AlignCenter);
    pushColumn->addWidget(pushLabel);
    counters->addWidget(pushBox, 1);
    column->addLayout(counters);

    // The effect dims the card as a whole, preview and badges included, while its controls keep
    // working.
    if (item.status == u"ended" || item.status == u"paused") {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.8);
        setGraphicsEffect(faded);
    }
}

QList<std::pair<QString, QString>> AnnouncementListItem::menuEntries() const
{
    QList<std::pair<QString, QString>> out;
    for (const QString& action : announcementMenuActions(m_item.status))
        out.append({action, menuLabel(action, m_item.status)});
    return out;
}

void AnnouncementListItem::choose(const QString& action)
{
    // Editing opens a page instead of calling the backend, so it has its own callback; every other
    // key goes to m_onAction unchanged.
    if (action == u"edit") {
        if (m_onEdit)
            m_onEdit();
        return;
    }
    if (m_onAction)
        m_onAction(action);
}

void AnnouncementListItem::fillMenu(AppMenu& menu) const
{
    for (const auto& [action, label] : menuEntries()) {
        QAction* entry = menu.addAction(label);
        // The key travels in the action's data, because the label depends on the language.
        entry->setData(action);
        entry->setObjectName(action);
        if (action == u"delete")
            AppMenu::markDestructive(entry);
    }
}

void AnnouncementListItem::openMenu(QWidget* anchor)
{
    AppMenu menu;
    fillMenu(menu);
    // The menu runs its own event loop, in which a finished load can rebuild the list and destroy
    // this card; self then tells whether the card still exists. The menu stays on the stack until
    // the end, so the chosen QAction is still valid when its data is read.
    QPointer<AnnouncementListItem> self(this);
    QAction* chosen = execMenuFor(this, menu, anchor->mapToGlobal(QPoint(0, anchor->height())));
    if (chosen && self)
        choose(chosen->data().toString());
}

void AnnouncementListItem::mouseReleaseEvent(QMouseEvent* event)
{
    AppCard::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onEdit)
        m_onEdit();
}

void AnnouncementListItem::paintEvent(QPaintEvent* event)
{
    AppCard::paintEvent(event);
}

// ---- screen ----------------------------------------------------------------------------------

namespace {

AnnouncementsCentreState* centreStateOf(AppController* controller)
{
    // The client is looked up at each call of this function, so the state gets the controller's
    // current one, and null once the controller is gone.
    QPointer<AppController> owner(controller);
    return new AnnouncementsCentreState(
        [owner]() -> std::shared_ptr<BackendClient> { return owner ? owner->client() : nullptr; });
}

} // namespace

// Hands a new state to the other constructor, which takes it as its child.
AnnouncementsScreen::AnnouncementsScreen(AppController* controller, QWidget* parent)
    : AnnouncementsScreen(centreStateOf(controller), controller, parent)
{ }

AnnouncementsScreen::AnnouncementsScreen(AnnouncementsCentreState* state, AppController* controller, QWidget* parent)
    : PageFrame(staffText(u"مركز الإعلانات"_s, u"Announcements"_s), parent), m_state(state), m_controller(controller)
{
    setObjectName(u"AnnouncementsScreen"_s);
    // From here the screen owns the state, also one passed in from outside, and deletes it with
    // itself.
    m_state->setParent(this);
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });
    auto* refresh = new IconButton(Icon::refresh);
    refresh->setObjectName(u"announcementsRefresh"_s);
    refresh->setToolTip(staffText(u"تحديث"_s, u"Refresh"_s));
    QPointer<AnnouncementsScreen> self(this);
    connect(refresh, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->m_state->load());
    });
    appBar()->setActions({refresh});

    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"announcementsList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    m_column = new QVBoxLayout(inner);
    // Room at the foot for the floating button.
    m_column->setContentsMargins(14, 8, 14, 90);
    m_column->setSpacing(10);
    scroll->setWidget(inner);
    installPullToRefresh(scroll, [self] {
        if (self)
            detach(self->m_state->load());
    });
    stack->addWidget(scroll);
    setBody(body);

    // A child of the body but in no layout, so it can lie over the list; its geometry has to be
    // set by hand.
    auto* create = new GradientButton(staffText(u"إعلان جديد"_s, u"New"_s), body);
    create->setObjectName(u"announcementsNew"_s);
    create->setIconGlyph(Icon::add);
    create->setButtonHeight(48);
    connect(create, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->openEditor(std::nullopt));
    });
    // The button floats over the list's foot.
    body->installEventFilter(this);
    // At most 260 px wide, with at least 14 px free at each side. A body of 360 by 640 puts it at
    // x 50, y 576, which leaves 16 px below it. raise() keeps it above the list.
    auto place = [body, create] {
        const int w = qMin(body->width() - 28, 260);
        create->setGeometry((body->width() - w) / 2, body->height() - 64, w, 48);
        create->raise();
    };
    connect(m_state, &AnnouncementsCentreState::changed, this, [this, place] {
        rebuild();
        place();
    });
    // The body has no final size until the page has been laid out, so the first placing waits for
    // the event loop.
    QTimer::singleShot(0, this, place);
    m_placeButton = place;
    rebuild();
    detach(m_state->load());
}

bool AnnouncementsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing the body moves no widget that is outside its layout, so the button is placed again
    // here. The event is passed on and the body still handles it.
    if (event->type() == QEvent::Resize && m_placeButton)
        m_placeButton();
    return PageFrame::eventFilter(watched, event);
}

QList<AnnouncementListItem*> AnnouncementsScreen::cards() const
{
    QList<AnnouncementListItem*> out;
    // Chips, messages and the spinner also stand in this column; the cast drops them, and spacers
    // too, which have no widget.
    for (int i = 0; i < m_column->count(); ++i) {
        // The layout holds only the cards of the last rebuild (the old ones are taken out of it).
        if (auto* card = qobject_cast<AnnouncementListItem*>(m_column->itemAt(i)->widget()))
            out.append(card);
    }
    return out;
}

void AnnouncementsScreen::rebuild()
{
    // Shows one of four things below the chips, tested in this order: the spinner, the error, an
    // empty message, the cards. The chips are added before these tests, so a filter can be changed
    // even when nothing is listed.
    discardLayoutItems(m_column);
    m_column->addWidget(statusChips());
    m_column->addWidget(systemChips());
    const AppColors& c = appColors();
    if (m_state->loading()) {
        m_column->addSpacing(60);
        auto* spinner = new CircularSpinner(30, 3);
        spinner->setObjectName(u"announcementsLoading"_s);
        spinner->setColor(c.accent);
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        m_column->addStretch(1);
        return;
    }
    // Only a failure without a page takes the screen over; when an earlier page exists, its items
    // stay listed.
    if (!m_state->error().isEmpty() && !m_state->page()) {
        m_column->addWidget(messagePanel(Icon::error, m_state->error(), {}, true));
        m_column->addStretch(1);
        return;
    }
    const QList<AdminAnnouncementItem> visible = m_state->visibleItems();
    if (visible.isEmpty()) {
        // Here items exist but the filters hide them all; otherwise there is nothing to filter,
        // and the message invites the staff to write a first one.
        if (m_state->page() && !m_state->page()->items.isEmpty())
            m_column->addWidget(
                messagePanel(Icon::campaign, staffText(u"لا إعلانات بهذا الفلتر"_s, u"Nothing matches"_s), {}, false));
        else
            m_column->addWidget(
                messagePanel(Icon::campaign, staffText(u"لا توجد إعلانات بعد"_s, u"No announcements yet"_s),
                    staffText(u"أنشئ إعلاناً واختر الإدارة والوكلاء الذين يصلهم."_s,
                        u"Create one and pick the systems and managers it reaches."_s),
                    false));
    }
    QPointer<AnnouncementsScreen> self(this);
    // Both callbacks carry their own copy of the item, as the list and the card may be gone by the
    // time the coroutine uses it.
    for (const AdminAnnouncementItem& item : visible) {
        auto* card = new AnnouncementListItem(
            item,
            [self, item] {
                if (self)
                    detach(self->openEditor(item));
            },
            [self, item](const QString& action) {
                if (self)
                    detach(self->runAction(item, action));
            });
        m_column->addWidget(card);
    }
    m_column->addStretch(1);
    // A rebuild while the list was hidden posts no layout request to it: without one it would keep
    // the old height and squeeze the new cards.
    if (auto* scroll = findChild<QScrollArea*>(u"announcementsList"_s)) {
        QTimer::singleShot(0, scroll, [scroll] {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(scroll, &request);
        });
    }
}

QWidget* AnnouncementsScreen::statusChips()
{
    auto* row = new QWidget;
    row->setObjectName(u"statusFilters"_s);
    auto* flow = new FlowRow(row, 8);
    const AppColors& c = appColors();
    QPointer<AnnouncementsScreen> self(this);
    for (const QString& key : {u"all"_s, u"live"_s, u"scheduled"_s, u"paused"_s, u"ended"_s}) {
        const bool all = key == u"all";
        // For "all" this returns the fallback look of a live one, so label and colour are replaced
        // below.
        const AnnouncementStatusLook look = announcementStatusLook(key);
        auto* chip = new AnnouncementCenterTile(all ? staffText(u"الكل"_s, u"All"_s) : look.label,
            m_state->chipCount(key), std::nullopt, m_state->statusFilter() == key, all ? c.accent : look.color);
        chip->setObjectName(u"statusFilter-"_s + key);
        // The click only sets the filter in the state; which chip looks selected is decided when
        // the row is built from it.
        connect(chip, &QAbstractButton::clicked, this, [self, key] {
            if (self)
                self->m_state->setStatusFilter(key);
        });
        flow->addWidget(chip);
    }
    return row;
}

QWidget* AnnouncementsScreen::systemChips()
{
    auto* row = new QWidget;
    row->setObjectName(u"systemFilters"_s);
    auto* flow = new FlowRow(row, 8);
    const AppColors& c = appColors();
    QPointer<AnnouncementsScreen> self(this);
    for (const QString& key : {u"all"_s, u"orvex"_s, u"earthlink"_s, u"sas4"_s}) {
        const bool all = key == u"all";
        auto* chip = new AnnouncementCenterTile(all ? staffText(u"كل الإدارات"_s, u"Every system"_s) : systemLabel(key),
            std::nullopt, all ? Icon::apps : systemIcon(key), m_state->systemFilter() == key,
            all ? c.accent : systemColour(key));
        chip->setObjectName(u"systemFilter-"_s + key);
        connect(chip, &QAbstractButton::clicked, this, [self, key] {
            if (self)
                self->m_state->setSystemFilter(key);
        });
        flow->addWidget(chip);
    }
    return row;
}

// retry marks a failure: it turns the icon to the error colour and adds the button that loads
// again. Without it the panel is a plain note.
QWidget* AnnouncementsScreen::messagePanel(Icon icon, const QString& title, const QString& subtitle, bool retry)
{
    const AppColors& c = appColors();
    auto* panel = new QWidget;
    panel->setObjectName(u"announcementsMessage"_s);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 40, 20, 0);
    column->setSpacing(10);
    auto* mark = new IconLabel(icon, 46);
    mark->setColor(retry ? c.error : c.secondaryText);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* heading = wrappedTextLabel(title, 15, 800, c.text);
    heading->setObjectName(u"messageTitle"_s);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = wrappedTextLabel(subtitle, 12.5, 600, c.secondaryText);
        sub->setObjectName(u"messageSubtitle"_s);
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
    }
    if (retry) {
        auto* again = new GradientButton(staffText(u"إعادة المحاولة"_s, u"Retry"_s));
        again->setObjectName(u"announcementsRetry"_s);
        again->setIconGlyph(Icon::refresh);
        QPointer<AnnouncementsScreen> self(this);
        connect(again, &QAbstractButton::clicked, this, [self] {
            if (self)
                detach(self->m_state->load());
        });
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    return panel;
}

void AnnouncementsScreen::refreshBoards()
{
    if (!m_controller)
        return;
    // Without the feed part there is nothing to refresh. Each system is refreshed detached, so one
    // slow answer does not hold up the others.
    if (AnnouncementFeed* feed = m_controller->registry().part<AnnouncementFeed>()) {
        for (const QString& key : announcementSystemKeys())
            detach(feed->refresh(true, key));
    }
}

// Opens the editor for the item, or for a new announcement when there is none. Only a result of
// true, which means saved, reloads the list and the boards.
QCoro::Task<> AnnouncementsScreen::openEditor(std::optional<AdminAnnouncementItem> item)
{
    AppNavigator* navigator = nullptr;
    // The nearest navigator above the screen wins, so the editor opens in the same stack; the root
    // one is the fallback.
    for (QWidget* w = this; w && !navigator; w = w->parentWidget())
        navigator = qobject_cast<AppNavigator*>(w);
    if (!navigator)
        navigator = rootNavigator();
    if (!navigator)
        co_return;
    QPointer<AnnouncementsScreen> self(this);
    auto pushed = navigator->push(makeAnnouncementEditor(m_controller, std::move(item)));
    const std::optional<QVariant> result = co_await pushed;
    // The screen may have been destroyed while the editor was open, so self is tested before a
    // member is touched. A page closed without a result gives nullopt and ends here too.
    if (!self || !result || *result != QVariant(true))
        co_return;
    auto reloading = m_state->load();
    co_await reloading;
    if (self)
        refreshBoards();
}

// Takes item and action by value: the coroutine can outlive the card that started it, since the
// reload below replaces the cards. actionFinished follows a backend answer; a declined question,
// or a screen destroyed during a wait, emits nothing.
QCoro::Task<> AnnouncementsScreen::runAction(AdminAnnouncementItem item, QString action)
{
    if (action == u"edit") {
        auto editing = openEditor(item);
        co_await editing;
        co_return;
    }
    QPointer<AnnouncementsScreen> self(this);
    const AppColors& c = appColors();
    // These three ask first; pause, resume and duplicate run at once.
    if (action == u"delete" || action == u"end" || action == u"push") {
        QString question;
        QColor colour = c.amber;
        Icon icon = Icon::warning;
        if (action == u"delete") {
            question = staffText(u"حذف هذا الإعلان نهائياً؟ تُحذف معه أرقام المشاهدة."_s,
                u"Delete it for good? Its numbers go with it."_s);
            colour = c.error;
            icon = Icon::trash;
        } else if (action == u"end") {
            question = staffText(
                u"إنهاء هذا الإعلان الآن؟ يختفي من لوحات الوكلاء."_s, u"End it now? It leaves the dashboards."_s);
            icon = Icon::stop;
        } else {
            // The number comes from the list as last loaded, so it may differ from what the
            // backend reaches now.
            const QString targets = QString::number(item.stats.targets);
            question = staffText(u"إرسال إشعار هذا الإعلان مرة أخرى إلى "_s + targets + u" وكيل؟"_s,
                u"Send its push again to "_s + targets + u" managers?"_s);
            icon = Icon::notificationsActive;
        }
        auto asking = showConfirmDialog(this, colour, icon, question, staffText(u"تأكيد"_s, u"Confirm"_s));
        const bool confirmed = co_await asking;
        if (!confirmed || !self)
            co_return;
    }
    // The api object is a local of the coroutine, so it lives through the wait. The client is
    // fetched only now, after the question was answered, and not held while the dialog was open.
    const AdminApi api(m_state->clients()());
    auto managing = api.manageAnnouncement(action, item.id);
    const ApiResult<std::optional<AdminAnnouncementItem>> result = co_await managing;
    if (!self)
        co_return;
    // On failure the list stays as it is and nothing is reloaded; the staff see the error's
    // message.
    if (!result.isSuccess()) {
        showToast(result.error().message, ToastType::error);
        emit actionFinished();
        co_return;
    }
    // The toast comes before the reload, so it does not wait for it. The managers' boards follow
    // once the reload has ended.
    showToast(actionToast(action, result.value()), ToastType::success);
    auto reloading = m_state->load();
    co_await reloading;
    if (!self)
        co_return;
    refreshBoards();
    if (action == u"duplicate" && result.value()) {
        // The reloaded page may hold newer data than the action's answer, so the editor gets the
        // listed entry when the id is found, and the answer's copy otherwise.
        std::optional<AdminAnnouncementItem> copy = result.value();
        if (m_state->page()) {
            for (const AdminAnnouncementItem& listed : m_state->page()->items) {
                if (listed.id == copy->id)
                    copy = listed;
            }
        }
        // Emitted before the editor opens, because the wait for openEditor() ends only after that
        // page is closed.
        emit actionFinished();
        auto editing = openEditor(copy);
        co_await editing;
        co_return;
    }
    emit actionFinished();
}

} // namespace orvex
