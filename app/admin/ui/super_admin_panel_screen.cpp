/*
 * Lists the managers for the super admin, with activity cards, system chips, status counters and a
 * search field above them, and runs the actions on a manager. Taps on filters go to the panel
 * state, whose changed signal leads to rebuild(), which discards the widgets around the search
 * field and makes them again from the state. Actions, sheets and pushed screens are coroutines
 * started with detach, so the screen may be gone when one resumes, and they hold a QPointer to
 * notice it. What alters data ends in loadDashboard(), which brings the new figures back along the
 * same path.
 */
#include "app/admin/ui/super_admin_panel_screen.h"

#include "app/admin/admin_api.h"
#include "app/admin/managers_activity_state.h"
#include "app/admin/super_admin_panel_state.h"
#include "app/admin/ui/manager_edit_screen.h"
#include "app/admin/ui/manager_sheet.h"
#include "app/admin/ui/managers_activity_screen.h"
#include "app/admin/ui/staff_list_frame.h"
#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/popup_menu.h"
#include "app/kit/text_area.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/net/open_support_tickets.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A rounded card with a tinted fill and border; a tap runs `onTap` when given.
class TintCard final : public QAbstractButton
{
public:
    // An invalid tint means a plain card in the theme's own colours. Without `onTap` there is
    // neither a hand cursor nor a connection, so a click has no effect.
    TintCard(QColor tint, bool strong, std::function<void()> onTap) : m_tint(tint), m_strong(strong)
    {
        if (onTap) {
            setCursor(Qt::PointingHandCursor);
            connect(this, &QAbstractButton::clicked, this, std::move(onTap));
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The button takes its size from the layout put on it; the fixed sizes serve only until there
    // is one.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(80, 40); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_tint.isValid() ? m_tint : c.card;
        if (m_tint.isValid())
            fill.setAlphaF(m_strong ? 0.22 : 0.08);
        QColor border = m_tint.isValid() ? m_tint : c.border;
        if (m_tint.isValid())
            border.setAlphaF(m_strong ? 0.9 : 0.35);
        p.setPen(QPen(border, m_strong ? 1.5 : 1));
        // A tinted card is painted in two layers: the opaque card colour first, then the
        // translucent tint. With the tint alone, the page behind would show through.
        p.setBrush(m_tint.isValid() ? c.card : fill);
        // An inset of 0.75 is half of the thicker 1.5 pen, so the border is not cut off at the
        // widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
        if (m_tint.isValid()) {
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
        }
    }

private:
    QColor m_tint;
    bool m_strong;
};

QLabel* iconLabel(Icon icon, const QColor& color, qreal size)
{
    // The icon's enum value is its character code in the icon font, so the font has to be set as
    // well; in the text font the character would not give the icon.
    auto* label = plainTextLabel(QString(QChar(char16_t(icon))), size, 400, color);
    label->setFont(iconFont(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString failureText(const ApiError& error)
{
    // A message of nothing but spaces counts as none and gives way to the general error text.
    const QString message = error.message.trimmed();
    return message.isEmpty() ? translate("error") : message;
}

// The search starts at the widget itself and goes up, so the nearest navigator wins and an
// embedded panel pushes inside its own area. The root navigator is the fallback; callers still
// check for null.
AppNavigator* navigatorOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<AppNavigator*>(w))
            return navigator;
    return rootNavigator();
}

SuperAdminPanelState* panelStateOf(AppController* controller)
{
    // The state receives a function rather than a client, so the controller is asked again at each
    // use. Once the controller is gone, the QPointer makes the function return null.
    QPointer<AppController> owner(controller);
    SuperAdminPanelState::ClientSource clients
        = [owner]() -> std::shared_ptr<BackendClient> { return owner ? owner->client() : nullptr; };
    // The support area counts the open tickets; without it the badge stays away.
    SuperAdminPanelState::OpenTicketsSource tickets;
    // The lambda holds the service's shared pointer, which keeps the service alive as long as the
    // state can ask for a count.
    if (std::shared_ptr<OpenSupportTickets> service = findService<OpenSupportTickets>())
        tickets = [service, clients]() { return service->openCount(clients()); };
    // Without a controller the state gets no preferences. It is returned without a parent; the
    // screen's constructor takes ownership.
    return new SuperAdminPanelState(
        clients, controller ? controller->store().prefs() : nullptr, std::nullopt, std::move(tickets));
}

QString withName(QString text, const QString& name)
{
    return text.replace(u"%s"_s, name);
}

} // namespace

// Makes the state from the controller and leaves all the set-up to the other constructor.
SuperAdminPanelScreen::SuperAdminPanelScreen(AppController* controller, bool embedded, QWidget* parent)
    : SuperAdminPanelScreen(panelStateOf(controller), embedded, parent)
{ }

SuperAdminPanelScreen::SuperAdminPanelScreen(SuperAdminPanelState* state, bool embedded, QWidget* parent)
    : PageFrame(translate("super_admin_panel"), parent), m_state(state), m_embedded(embedded)
{
    setObjectName(u"SuperAdminPanelScreen"_s);
    // The screen owns the state from here on, also one that the caller made.
    m_state->setParent(this);
    appBar()->setBackVisible(!embedded);
    appBar()->setTransparent(true);
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });

    m_support = new IconButton(Icon::supportAgent);
    m_support->setObjectName(u"supportAction"_s);
    connect(m_support, &QAbstractButton::clicked, this, [this] { detach(openSupport()); });
    // The badge is a child of the support button and in no layout, so rebuild() has to size and
    // place it by hand.
    m_badge = plainTextLabel(QString(), 9.5, 800, Qt::white, m_support);
    m_badge->setObjectName(u"supportBadge"_s);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(u"background:#E53935;border-radius:7px;padding:0 3px;"_s);
    m_badge->hide();
    auto* quick = new IconButton(Icon::apps);
    quick->setObjectName(u"quickActions"_s);
    connect(quick, &QAbstractButton::clicked, this, [this] { detach(openQuickActions()); });
    m_refresh = new IconButton(Icon::refresh);
    m_refresh->setObjectName(u"refreshAction"_s);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { detach(m_state->loadDashboard()); });
    appBar()->setActions({m_support, quick, m_refresh});

    m_stack = new StaffListFrame([this] { return m_state->loading(); }, [this] { detach(m_state->loadDashboard()); });
    m_stack->messageLabel()->setObjectName(u"panelError"_s);
    QVBoxLayout* column = m_stack->column();
    column->setContentsMargins(14, 14, 14, 24);
    column->setSpacing(12);
    m_top = new QVBoxLayout;
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(10);
    column->addLayout(m_top);
    // The field is made once and stays between the two columns that are emptied and refilled. If
    // it were rebuilt with them, typing would lose the focus and the cursor at each change.
    m_search = new StaffSearchField(u"managerSearch"_s);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->setSearch(text); });
    column->addWidget(m_search);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    column->addStretch(1);
    setBody(m_stack);

    connect(m_state, &SuperAdminPanelState::changed, this, [this] { rebuild(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    // The order matters: the signals are connected first so that no change is missed, the screen
    // is then drawn from the state as it stands, and only after that does loading start.
    rebuild();
    detach(m_state->start());
}

QString SuperAdminPanelScreen::pick(const QString& arabic, const QString& english) const
{
    return languageCodeOf() == u"ar" ? arabic : english;
}

// Brings the whole screen in line with the state. The title, tooltips and badge are updated in
// every case; after that the loading, message or list page is shown, and only the list page has
// its contents rebuilt.
void SuperAdminPanelScreen::rebuild()
{
    setTitle(translate("super_admin_panel"));
    m_support->setToolTip(translate("support_manager_tickets_title"));
    m_refresh->setToolTip(translate("refresh"));
    m_refresh->setEnabled(!m_state->loading());
    const qint64 open = m_state->supportOpenCount();
    m_badge->setVisible(open >= 1);
    // 99 is written out and 100 becomes "99+", which keeps the badge small.
    m_badge->setText(open > 99 ? u"99+"_s : QString::number(open));
    // The new text changes the badge's width, and the position depends on it: a badge 22 wide on a
    // button 40 wide goes to x = 18, flush with the right edge.
    m_badge->adjustSize();
    m_badge->move(m_support->width() - m_badge->width(), 0);
    m_search->setPlaceholderText(translate("search_all_visible_data"));

    // The early returns leave the old widgets in place behind the spinner or message. They also
    // keep the builders below from running before the managers are loaded.
    if (m_state->loading()) {
        m_stack->show(StaffListFrame::Page::loading);
        return;
    }
    if (!m_state->error().isEmpty()) {
        m_stack->showMessage(m_state->error());
        return;
    }
    m_stack->show(StaffListFrame::Page::list);
    // takeAt only removes the item from the layout. The widget still belongs to its parent and
    // would stay on screen, so it is deleted separately.
    while (QLayoutItem* item = m_top->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (QWidget* cards = buildCards())
        m_top->addWidget(cards);
    m_top->addWidget(buildChips());
    m_top->addWidget(buildCounters());
    if (QWidget* strip = buildNewStrip())
        m_top->addWidget(strip);
    rebuildRows();
}

QWidget* SuperAdminPanelScreen::buildCards()
{
    const std::optional<AdminOverview>& o = m_state->overview();
    // Without an overview, or with a negative count for today, there are no figures to show, and
    // rebuild() leaves the cards out.
    if (!o || o->activeToday < 0)
        return nullptr;
    const AppColors& c = appColors();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(8);
    const auto card = [&](const char* name, ActivityLevel level, const QColor& color, Icon icon, const QString& title,
                          qint64 big, const QString& first, const QString& second) {
        // `level` is captured by value because the tap comes long after this function and its
        // locals are gone.
        auto* box = new TintCard(color, false, [this, level] { detach(openActivity(level)); });
        box->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(12, 10, 12, 10);
        v->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->addWidget(iconLabel(icon, color, 18));
        head->addWidget(plainTextLabel(title, 12, 700, c.text), 1);
        v->addLayout(head);
        v->addWidget(plainTextLabel(QString::number(big), 24, 900, color));
        if (!first.isEmpty())
            v->addWidget(plainTextLabel(first, 11, 500, c.secondaryText));
        v->addWidget(plainTextLabel(second, 11, 500, c.secondaryText));
        layout->addWidget(box, 1);
    };
    card("activeTodayCard", ActivityLevel::today, c.success, Icon::trendingUp,
        pick(u"نشطون اليوم"_s, u"Active today"_s), o->activeToday,
        pick(u"أمس "_s, u"yesterday "_s) + QString::number(o->activeYesterday),
        pick(u"خلال 7 أيام: "_s, u"In 7 days: "_s) + QString::number(o->active7));
    // The first detail line is passed empty, so this card has one line fewer than its neighbour.
    card("signupOnlyCard", ActivityLevel::signupOnly, c.accent, Icon::hourglassEmpty,
        pick(u"سجّلوا ولم يستخدموا"_s, u"Signed up, never used"_s), o->signupOnly, QString(),
        pick(u"تسجيلات 7 أيام: "_s, u"Sign-ups in 7 days: "_s) + QString::number(o->new7));
    return row;
}

QWidget* SuperAdminPanelScreen::buildChips()
{
    const AppColors& c = appColors();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The bars are hidden, but the row can still be wider than the screen and be scrolled
    // sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(44);
    scroll->viewport()->setAutoFillBackground(false);
    auto* line = new QWidget;
    line->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The list is dereferenced without a check. That relies on rebuild() calling this only past
    // its loading and error returns.
    const ManagerList& list = *m_state->managers();
    const auto chip = [&](const QString& key, const QString& label, qint64 count,
                          std::optional<ManagementSystem> system) {
        auto* button = new QPushButton(label + u"  "_s + QString::number(count));
        button->setObjectName(u"chip-"_s + key);
        button->setCheckable(true);
        // Both sides are optionals, and two empty ones are equal: with no system filter the "all"
        // chip is lit, with sas4 chosen only the SAS one is.
        const bool on = m_state->filter().system == system;
        button->setChecked(on);
        button->setFixedHeight(38);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(appFont(13, 700));
        button->setStyleSheet(on
                ? u"QPushButton{background:%1;color:white;border:none;border-radius:19px;padding:0 14px;}"_s.arg(
                    c.accent.name())
                : u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:19px;padding:0 14px;}"_s.arg(
                    c.card.name(), c.text.name(), c.border.name()));
        connect(button, &QAbstractButton::clicked, this, [this, system] { m_state->setSystemFilter(system); });
        layout->addWidget(button);
    };
    // The number on this chip is the size of the whole list, not of what the search leaves
    // visible.
    chip(u"all"_s, pick(u"كل الأنظمة"_s, u"All systems"_s), list.admins.size(), std::nullopt);
    chip(u"orvex"_s, u"Orvex"_s, systemChipCount(list, ManagementSystem::orvex), ManagementSystem::orvex);
    chip(u"earthlink"_s, pick(u"إيرثلنك"_s, u"Earthlink"_s), systemChipCount(list, ManagementSystem::earthlink),
        ManagementSystem::earthlink);
    chip(u"sas4"_s, pick(u"ساس"_s, u"SAS"_s), systemChipCount(list, ManagementSystem::sas4), ManagementSystem::sas4);
    layout->addStretch(1);
    scroll->setWidget(line);
    return scroll;
}

QWidget* SuperAdminPanelScreen::buildCounters()
{
    const AppColors& c = appColors();
    const SuperAdminPanelState::Counters n = m_state->counters();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // `value` serves three purposes: it is the status filter set by a tap, the test for the strong
    // look, and part of the object names. A changed value must therefore stay one that the state
    // understands.
    const auto tile = [&](const QString& value, const char* label, qint64 count, const QColor& color, Icon icon) {
        auto* box = new TintCard(
            color, m_state->filter().status == value, [this, value] { m_state->setStatusFilter(value); });
        box->setObjectName(u"counter-"_s + value);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(6, 10, 6, 10);
        v->setSpacing(2);
        v->addWidget(iconLabel(icon, color, 20), 0, Qt::AlignHCenter);
        auto* number = plainTextLabel(QString::number(count), 20, 900, color);
        number->setObjectName(u"count-"_s + value);
        number->setAlignment(Qt::AlignCenter);
        v->addWidget(number);
        auto* caption = plainTextLabel(translate(label), 11.5, 600, c.secondaryText);
        caption->setAlignment(Qt::AlignCenter);
        v->addWidget(caption);
        layout->addWidget(box, 1);
    };
    tile(u"all"_s, "total_admins", n.total, c.accent, Icon::people);
    tile(u"active"_s, "active_admins", n.active, c.success, Icon::checkCircle);
    tile(u"inactive"_s, "inactive_admins", n.inactive, c.error, Icon::cancel);
    return row;
}

QWidget* SuperAdminPanelScreen::buildNewStrip()
{
    const qint64 count = m_state->newManagersCount();
    // Hidden while a system is chosen, as the strip is about managers who have none yet, and also
    // when there is nobody to count.
    if (m_state->filter().system || count == 0)
        return nullptr;
    const AppColors& c = appColors();
    const bool on = m_state->filter().status == u"new";
    // A tap switches the filter on, and a second one goes back to "all". `on` is fixed when the
    // strip is built, so the toggle depends on the strip being rebuilt after the filter changes.
    auto* strip = new TintCard(c.amber, on, [this, on] { m_state->setStatusFilter(on ? u"all"_s : u"new"_s); });
    strip->setObjectName(u"newManagersStrip"_s);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(12, 10, 12, 10);
    h->addWidget(iconLabel(Icon::newReleases, c.amber, 18));
    h->addWidget(
        plainTextLabel(pick(u"جدد لم يختاروا نظام إدارة بعد"_s, u"New, no management system yet"_s), 13, 700, c.text),
        1);
    auto* pill = plainTextLabel(QString::number(count), 12, 800, Qt::white);
    pill->setStyleSheet(u"background:%1;border-radius:9px;padding:1px 8px;"_s.arg(c.amber.name()));
    h->addWidget(pill);
    auto* arrow = iconLabel(Icon::chevronRight, c.secondaryText, 18);
    // The arrow is a character, which a layout does not mirror, so the other glyph is set by hand.
    // The direction is the screen's, because the strip has no parent yet.
    if (layoutDirection() == Qt::RightToLeft)
        arrow->setText(QString(QChar(char16_t(Icon::chevronLeft))));
    h->addWidget(arrow);
    return strip;
}

void SuperAdminPanelScreen::rebuildRows()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The state has already applied the search and filters here; an empty result gives a notice in
    // place of rows.
    const QList<ManagerSummary> rows = m_state->visible();
    if (rows.isEmpty()) {
        const AppColors& c = appColors();
        auto* empty = new QWidget;
        empty->setObjectName(u"noManagers"_s);
        auto* h = new QHBoxLayout(empty);
        h->setContentsMargins(24, 48, 24, 48);
        h->addStretch(1);
        h->addWidget(iconLabel(Icon::searchOff, c.secondaryText, 20));
        h->addWidget(plainTextLabel(translate("no_admins"), 14, 600, c.secondaryText));
        h->addStretch(1);
        m_rows->addWidget(empty);
        return;
    }
    for (const ManagerSummary& m : rows)
        m_rows->addWidget(buildRow(m));
    // Shown now rather than on the next turn, so that the list's height counts them at once.
    for (int i = 0; i < m_rows->count(); ++i)
        m_rows->itemAt(i)->widget()->show();
}

QWidget* SuperAdminPanelScreen::buildRow(const ManagerSummary& manager)
{
    const AppColors& c = appColors();
    // Two statuses are at work in a row. The card's red tint comes from listStatus under the
    // chosen system, the avatar's colour from the manager's own status, so the two can differ for
    // the same person.
    const bool inactive = listStatus(manager, m_state->filter().system) == u"inactive";
    auto* card = new TintCard(inactive ? c.error : QColor(), false,
        [this, manager] { detach(openManagerSheet(this, manager, m_state->clients())); });
    card->setObjectName(u"manager-"_s + manager.id);
    auto* grid = new QHBoxLayout(card);
    grid->setContentsMargins(12, 10, 8, 10);
    grid->setSpacing(10);
    // Active is green and pending amber; a status of another kind falls through to the error
    // colour.
    const QColor tint = manager.status == u"active" ? c.success : manager.status == u"pending" ? c.amber : c.error;
    auto* avatar = iconLabel(Icon::person, tint, 22);
    avatar->setFixedSize(42, 42);
    QColor disc = tint;
    disc.setAlphaF(0.16);
    // A radius of 21 is half the 42-pixel side, which makes the background a circle. HexArgb keeps
    // the alpha that the plain colour name would drop.
    avatar->setStyleSheet(u"background:%1;border-radius:21px;"_s.arg(disc.name(QColor::HexArgb)));
    grid->addWidget(avatar, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* name = plainTextLabel(manager.nameForUi(), 14.5, 800, c.text);
    name->setObjectName(u"name-"_s + manager.id);
    head->addWidget(name);
    if (manager.hasSupport) {
        auto* badge = plainTextLabel(pick(u"دعم فني"_s, u"Support"_s), 10.5, 800, c.success);
        badge->setObjectName(u"support-"_s + manager.id);
        badge->setToolTip(pick(u"مشترك بالدعم الفني"_s, u"Has technical support"_s));
        QColor fill = c.success;
        fill.setAlphaF(0.14);
        badge->setStyleSheet(u"background:%1;border-radius:8px;padding:1px 7px;"_s.arg(fill.name(QColor::HexArgb)));
        head->addWidget(badge);
    }
    head->addStretch(1);
    text->addLayout(head);
    auto* user = plainTextLabel(u"@"_s + manager.username, 12, 500, c.secondaryText);
    // A user name with its "@" and a phone number read from left to right in an Arabic layout too;
    // the screen's direction is passed along with the label.
    readLeftToRight(user, layoutDirection());
    text->addWidget(user);
    auto* pill = new QWidget;
    pill->setObjectName(u"phonePill"_s);
    pill->setAttribute(Qt::WA_StyledBackground);
    QColor pillFill = c.secondaryText;
    pillFill.setAlphaF(0.12);
    // The selector by name limits the fill to the pill. A bare rule would pass down to the icon
    // and the number inside it and tint them a second time.
    pill->setStyleSheet(u"#phonePill{background:%1;border-radius:9px;}"_s.arg(pillFill.name(QColor::HexArgb)));
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 2, 9, 2);
    pillRow->setSpacing(4);
    pillRow->addWidget(iconLabel(Icon::phone, c.secondaryText, 13));
    auto* phone = plainTextLabel(manager.waPhone.isEmpty() ? u"-"_s : manager.waPhone, 12, 600, c.text);
    phone->setObjectName(u"phone-"_s + manager.id);
    readLeftToRight(phone, layoutDirection());
    pillRow->addWidget(phone);
    text->addWidget(pill, 0, Qt::AlignLeading);
    if (!manager.inactiveMessage.isEmpty())
        text->addWidget(alignToLanguageStart(wrappedTextLabel(manager.inactiveMessage, 11, 500, c.error)));
    grid->addLayout(text, 1);

    auto* menu = new IconButton(Icon::moreVert);
    menu->setObjectName(u"menu-"_s + manager.id);
    // The button goes along as the anchor, so that the menu opens below it.
    connect(menu, &QAbstractButton::clicked, this, [this, manager, menu] { openMenu(manager, menu); });
    grid->addWidget(menu, 0, Qt::AlignTop);
    return card;
}

// Builds the menu for this manager's present state and waits until it closes. A dismissed menu
// gives null and nothing runs.
void SuperAdminPanelScreen::openMenu(const ManagerSummary& manager, QWidget* anchor)
{
    QMenu menu;
    const auto entry = [&](const QString& key, const QString& label) {
        QAction* action = menu.addAction(label);
        // runAction() compares this key, not the label, so the choice does not depend on the
        // language.
        action->setObjectName(key);
    };
    entry(u"support"_s,
        manager.hasSupport ? pick(u"إيقاف الدعم الفني"_s, u"Turn off technical support"_s)
                           : pick(u"تفعيل الدعم الفني"_s, u"Turn on technical support"_s));
    // Reactivation is offered only to a manager who was disabled by hand. One who is pending, or
    // inactive for another reason, gets neither this entry nor the next.
    if (manager.status == u"inactive" && manager.isManuallyDisabled)
        entry(u"reactivate"_s, translate("reactivate_admin"));
    else if (manager.status == u"active")
        entry(u"deactivate"_s, translate("deactivate_admin"));
    entry(u"edit"_s, translate("edit_admin"));
    entry(u"delete"_s, translate("delete"));
    // The chosen action belongs to the local menu, so its key is read and handed over as a copy
    // before the menu goes.
    if (QAction* chosen = execMenuFor(anchor, menu, anchor->mapToGlobal(QPoint(0, anchor->height()))))
        detach(runAction(manager, chosen->objectName()));
}

// Asks for confirmation, calls the server and reports the outcome. The arguments are copies
// because the coroutine outlives the menu that started it. The support, deactivate, reactivate and
// delete branches fill either `success` or `failure` for the shared ending, while "edit" finishes
// on its own and an unknown key does nothing.
QCoro::Task<> SuperAdminPanelScreen::runAction(ManagerSummary manager, QString action)
{
    QPointer<SuperAdminPanelScreen> self(this);
    const AppColors& c = appColors();
    const QString name = manager.nameForUi();
    // The first call fetches the client source from the state, the second asks that source for the
    // client in use now.
    const AdminApi api(m_state->clients()());
    std::optional<ApiError> failure;
    QString success;
    if (action == u"support") {
        // The action is a switch: the wanted value is the opposite of what the row showed.
        const bool on = !manager.hasSupport;
        auto asking = showConfirmDialog(this, on ? c.success : c.error, Icon::supportAgent,
            on ? pick(u"تفعيل الدعم الفني لـ "_s + name + u"؟"_s, u"Turn on technical support for "_s + name + u"?"_s)
               : pick(u"إيقاف الدعم الفني عن "_s + name + u"؟"_s, u"Turn off technical support for "_s + name + u"?"_s),
            on ? pick(u"تفعيل الدعم الفني"_s, u"Turn on technical support"_s)
               : pick(u"إيقاف الدعم الفني"_s, u"Turn off technical support"_s),
            on ? pick(u"تفعيل"_s, u"Turn on"_s) : pick(u"إيقاف"_s, u"Turn off"_s));
        // The screen can be closed while the dialog is open, so `self` is tested before members
        // are used again. A refusal ends here with no request, toast or signal.
        if (!co_await asking || !self)
            co_return;
        auto calling = api.setManagerSupport(manager.id, on);
        const ApiResult<bool> result = co_await calling;
        // The wording follows the value the server returned, not the one that was asked for.
        if (result.isSuccess())
            success = result.value() ? pick(u"تم تفعيل الدعم الفني لهذا الوكيل"_s, u"Technical support turned on"_s)
                                     : pick(u"تم إيقاف الدعم الفني لهذا الوكيل"_s, u"Technical support turned off"_s);
        else
            failure = result.error();
    } else if (action == u"deactivate") {
        auto* sheet = new QWidget;
        sheet->setObjectName(u"deactivateSheet"_s);
        auto* v = new QVBoxLayout(sheet);
        v->setContentsMargins(18, 18, 18, 18);
        v->setSpacing(10);
        v->addWidget(plainTextLabel(translate("confirm_admin_deactivation_title"), 16, 800, c.text));
        v->addWidget(
            wrappedTextLabel(withName(translate("confirm_admin_deactivation"), name), 13, 500, c.secondaryText));
        v->addWidget(plainTextLabel(translate("deactivation_message"), 12, 700, c.text));
        auto* field = new TextArea;
        field->setObjectName(u"deactivationMessage"_s);
        field->setPlaceholderText(translate("deactivation_message_placeholder"));
        field->setStyleSheet(
            u"QTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:4px;}"_s.arg(
                c.inputFill.name(), c.text.name(), c.border.name()));
        // Room for three lines and 16 pixels more: a line spacing of 18 gives 18 * 3 + 16 = 70.
        field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 3 + 16);
        v->addWidget(field);
        auto* confirm = new QPushButton(translate("confirm_deactivation"));
        confirm->setObjectName(u"confirmDeactivation"_s);
        confirm->setMinimumHeight(46);
        confirm->setStyleSheet(
            u"QPushButton{background:%1;color:white;border:none;border-radius:12px;font-weight:800;}"_s.arg(
                c.error.name()));
        // The trimmed text is the result of the sheet's route, which is what the co_await below
        // receives.
        connect(confirm, &QAbstractButton::clicked, sheet,
            [sheet, field] { closeRoute(sheet, QVariant(field->toPlainText().trimmed())); });
        v->addWidget(confirm);
        auto* frame = new BottomSheetFrame;
        frame->setContent(sheet);
        auto showing = showModalBottomSheet(this, frame);
        const std::optional<QVariant> message = co_await showing;
        // A sheet that was dismissed gives no value at all, while one confirmed with an empty
        // field gives an empty string. Only the first stops the action, so the message is
        // optional.
        if (!message || !self)
            co_return;
        auto calling = api.deactivateManager(manager.id, message->toString());
        const CommandResult result = co_await calling;
        if (result.isSuccess())
            success = translate("admin_deactivated_success");
        else
            failure = result.error();
    } else if (action == u"reactivate" || action == u"delete") {
        // Reactivating and deleting share one path, as both need a plain yes or no; this flag
        // picks the colours, texts and call.
        const bool reactivate = action == u"reactivate";
        auto asking
            = showConfirmDialog(this, reactivate ? c.success : c.error, reactivate ? Icon::restartAlt : Icon::trash,
                withName(translate(reactivate ? "confirm_admin_reactivation" : "confirm_delete_admin"), name),
                translate(reactivate ? "confirm_admin_reactivation_title" : "confirm_deletion_title"),
                translate(reactivate ? "confirm_reactivation" : "delete"));
        if (!co_await asking || !self)
            co_return;
        auto calling = reactivate ? api.reactivateManager(manager.id) : api.deleteManager(manager.id);
        const CommandResult result = co_await calling;
        if (result.isSuccess())
            success = translate(reactivate ? "admin_reactivated_success" : "admin_deleted_success");
        else
            failure = result.error();
    } else if (action == u"edit") {
        // openEditor() reloads after a save by itself, so this branch skips the shared toast and
        // reload.
        co_await openEditor(manager);
        if (self)
            emit actionFinished();
        co_return;
    } else {
        co_return;
    }
    // The request may have outlasted the screen; the call has been made either way, only its
    // report is dropped.
    if (!self)
        co_return;
    // A refused action reaches the screen; the row stays as it was.
    if (failure) {
        showToast(failureText(*failure), ToastType::error);
        emit actionFinished();
        co_return;
    }
    showToast(success, ToastType::success);
    // The reload is awaited, so actionFinished is emitted once the attempt to fetch the new list
    // is over. After a failure there is no reload, and the signal comes at once.
    auto reloading = m_state->loadDashboard();
    co_await reloading;
    if (self)
        emit actionFinished();
}

// Opens the managers' activity, narrowed to `level` when a card was tapped and with no level from
// the quick actions. The coroutine resumes when the pushed screen is closed.
QCoro::Task<> SuperAdminPanelScreen::openActivity(std::optional<ActivityLevel> level)
{
    QPointer<SuperAdminPanelScreen> self(this);
    AppNavigator* navigator = navigatorOf(this);
    if (!navigator)
        co_return;
    // The new screen gets a state of its own, but with this panel's client source and preferences.
    // The language is passed as a function, so it can be asked for again later.
    auto* screen = new ManagersActivityScreen(new ManagersActivityState(
        m_state->clients(), [] { return languageCodeOf(); }, m_state->prefs(), level));
    auto pushing = navigator->push(screen);
    co_await pushing;
    // Figures may have moved in the meantime, so they are fetched again, though only if the panel
    // still exists and is on show.
    if (self && isVisible())
        detach(m_state->loadDashboard());
}

QCoro::Task<> SuperAdminPanelScreen::openSupport()
{
    QPointer<SuperAdminPanelScreen> self(this);
    AppNavigator* navigator = navigatorOf(this);
    // Without a current scope there is no page table to ask, so this is tested before current() is
    // called.
    if (!navigator || !ProviderScope::hasCurrent())
        co_return;
    ProviderScope& scope = ProviderScope::current();
    const QString route(routes::supportStaff);
    // The page is looked up by its route, so this screen does not need to know its class. A null
    // answer means that there is nothing to open.
    QWidget* page = scope.read(pageTableProvider).build(route, scope);
    if (!page)
        co_return;
    auto pushing = navigator->push(page, route);
    co_await pushing;
    // Tickets answered or closed there change the badge.
    if (self && isVisible())
        detach(m_state->loadDashboard());
}

// Serves both uses of the form: with a manager it edits that one, with an empty optional it adds a
// new one.
QCoro::Task<> SuperAdminPanelScreen::openEditor(std::optional<ManagerSummary> manager)
{
    QPointer<SuperAdminPanelScreen> self(this);
    AppNavigator* navigator = navigatorOf(this);
    if (!navigator)
        co_return;
    auto pushing = navigator->push(new ManagerEditScreen(std::move(manager), m_state->clients()));
    const std::optional<QVariant> saved = co_await pushing;
    // Only a save reloads; leaving the form otherwise changes nothing.
    if (self && saved && saved->toBool()) {
        // Awaited rather than detached, so that runAction() emits actionFinished after the reload
        // and not during it.
        auto reloading = m_state->loadDashboard();
        co_await reloading;
    }
}

// Lets the user pick from a bottom sheet and acts only after the sheet has closed.
QCoro::Task<> SuperAdminPanelScreen::openQuickActions()
{
    QPointer<SuperAdminPanelScreen> self(this);
    const AppColors& c = appColors();
    auto* sheet = new QWidget;
    sheet->setObjectName(u"quickActionsSheet"_s);
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(16, 14, 16, 18);
    v->setSpacing(8);
    v->addWidget(plainTextLabel(translate("admin_quick_actions"), 16, 800, c.text));
    const auto row = [&](const QString& key, Icon icon, const QColor& color, const QString& label) {
        // A tap merely closes the sheet with its key as the result. Sheet and key are captured by
        // value, because these handlers run after the coroutine has moved on.
        auto* button = new TintCard(color, false, [sheet, key] { closeRoute(sheet, QVariant(key)); });
        button->setObjectName(u"quick-"_s + key);
        auto* h = new QHBoxLayout(button);
        h->setContentsMargins(12, 10, 12, 10);
        h->addWidget(iconLabel(icon, color, 20));
        h->addWidget(plainTextLabel(label, 14, 700, c.text), 1);
        v->addWidget(button);
    };
    row(u"activity"_s, Icon::barChart, c.success, pick(u"نشاط المدراء"_s, u"Manager activity"_s));
    row(u"announcement"_s, Icon::campaign, c.accent, translate("post_an_announcement"));
    row(u"add"_s, Icon::personAdd, c.accent, translate("add_admin"));
    auto* frame = new BottomSheetFrame;
    frame->setContent(sheet);
    auto showing = showModalBottomSheet(this, frame);
    const std::optional<QVariant> chosen = co_await showing;
    // Ends here when the sheet was dismissed without a choice, or when the panel was destroyed or
    // hidden in the meantime.
    if (!chosen || !self || !isVisible())
        co_return;
    const QString key = chosen->toString();
    // Looked up after the wait rather than before it, so that the widget tree is read as it is
    // now.
    AppNavigator* navigator = navigatorOf(this);
    if (!navigator)
        co_return;
    if (key == u"activity") {
        // The screen may be gone when this returns, so the coroutine ends right after it without
        // touching a member.
        co_await openActivity(std::nullopt);
        co_return;
    }
    if (key == u"add") {
        co_await openEditor(std::nullopt);
        co_return;
    }
    // The announcements page is pushed by its route and not awaited, so no reload follows when it
    // closes.
    if (key == u"announcement")
        pushRegisteredPage(QString(routes::announcements));
}

} // namespace orvex
