/*
 * Shows the list of support tickets, to a manager with a card for a new ticket, to staff with
 * filter chips and a sheet for managing one ticket. The model holds the tickets, the filter and
 * the loading and error state; when it reports a change, the screen throws its column away and
 * builds it anew. Taps and long presses start coroutines that open a chat, the form or the manage
 * sheet, wait for it to close, then go back to the model. The screen can be destroyed during such
 * a wait, so they check a guarded pointer before going on.
 */
#include "app/support/ui/support_center_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/support/ui/new_ticket_sheet.h"
#include "app/support/ui/support_chat_screen.h"
#include "app/support/ui/support_pieces.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kLongPressMs = 500;

// One of the staff's filter chips: filled with its colour and a white label when chosen.
class SupportFilterChip final : public QAbstractButton
{
public:
    // Painting goes by the selected flag given here, not by the checked state that a click flips,
    // so a chip changes its look only when it is built anew.
    SupportFilterChip(const QString& label, QColor colour, bool selected, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_colour(colour), m_selected(selected)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCheckable(true);
        setChecked(selected);
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override
    {
        // Uses the same font as the painting. 30 px leave 15 at either end, so a label 61.3 px
        // wide gives ceil(91.3) = 92.
        return {int(std::ceil(QFontMetricsF(appFont(12.5, 800)).horizontalAdvance(text()) + 30)), 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_selected ? Qt::NoPen : QPen(c.border, 1));
        p.setBrush(m_selected ? m_colour : c.card);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(appFont(12.5, 800));
        p.setPen(m_selected ? QColor(Qt::white) : c.secondaryText);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_colour;
    bool m_selected;
};

// A row of the manage sheet: a radio mark in the state's colour and its name; or the red delete.
class SupportManageRow final : public QAbstractButton
{
public:
    SupportManageRow(const QString& label, std::optional<Icon> mark, QColor colour, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_mark(mark), m_colour(colour)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the row of the ticket's current state is disabled, so the fading marks the one that
        // cannot be chosen.
        const qreal faded = isEnabled() ? 1.0 : 0.45;
        if (m_mark)
            paintIcon(p, QStyle::visualRect(layoutDirection(), rect(), QRect(4, 13, 22, 22)), *m_mark,
                style::withAlpha(m_colour, faded), 22);
        p.setFont(appFont(14, 800));
        p.setPen(style::withAlpha(m_mark && *m_mark == Icon::trash ? m_colour : appColors().text, faded));
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(38, 0, width() - 42, height())),
            Qt::AlignLeading | Qt::AlignVCenter, text());
    }

private:
    std::optional<Icon> m_mark;
    QColor m_colour;
};

// The staff's sheet of one ticket: its states (the current one not to be chosen) and the delete.
QWidget* supportManageSheet(const SupportTicket& ticket)
{
    // The sheet changes nothing itself. It closes with a text, either a state's code or "delete",
    // and manageTicket acts on it; no state is called "delete", so the two cannot be confused.
    const AppColors& c = appColors();
    auto* sheet = new QWidget;
    sheet->setObjectName(u"supportManageSheet"_s);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(18, 10, 18, 18);
    column->setSpacing(6);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    QLabel* subject = plainTextLabel(ticket.subject, 15, 900, c.text);
    subject->setAlignment(Qt::AlignCenter);
    // A label does not shorten its own text, so a long subject is cut with an ellipsis at 380 px
    // before it can widen the sheet.
    subject->setText(QFontMetricsF(subject->font()).elidedText(ticket.subject, Qt::ElideRight, 380));
    column->addWidget(subject);
    QLabel* change = plainTextLabel(translate("support_change_status"), 12, 700, c.secondaryText);
    change->setAlignment(Qt::AlignCenter);
    column->addWidget(change);
    for (const char* code : kSupportStatuses) {
        const QString status = QString::fromLatin1(code);
        // Exact comparison, unlike the shown name: a ticket whose state is none of the three
        // leaves all rows enabled, so staff can still give it a known one.
        const bool current = ticket.status == status;
        auto* row = new SupportManageRow(translate(supportStatusTextKey(status)),
            current ? Icon::radioChecked : Icon::radioUnchecked, supportStatusColor(status));
        row->setObjectName(u"manageStatus-"_s + status);
        row->setEnabled(!current);
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, status] { closeRoute(sheet, status); });
        column->addWidget(row);
    }
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, c.border);
    divider->setPalette(pal);
    column->addWidget(divider);
    auto* remove = new SupportManageRow(translate("support_delete_ticket"), Icon::trash, c.error);
    remove->setObjectName(u"manageDelete"_s);
    QObject::connect(remove, &QAbstractButton::clicked, sheet, [sheet] { closeRoute(sheet, u"delete"_s); });
    column->addWidget(remove);
    return sheet;
}

} // namespace

// ---- card ------------------------------------------------------------------------------------

SupportTapCard::SupportTapCard(QWidget* parent) : AppCard(nullptr, parent)
{
    setCursor(Qt::PointingHandCursor);
    setPadding(QMargins(14, 12, 14, 12));
    // One press runs the timer once. Firing sets the held flag before the signal goes out, so the
    // release that follows is not also taken for a tap.
    m_hold.setSingleShot(true);
    m_hold.setInterval(kLongPressMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        emit longPressed();
    });
}

// The labels are filled once, here, from the ticket given; newer values show when the screen's
// rebuild makes another card. In the staff's view the manager's name, if there is one, comes
// before the category.
SupportTicketCard::SupportTicketCard(const SupportTicket& ticket, bool staffView, QWidget* parent)
    : SupportTapCard(parent), m_ticket(ticket)
{
    setObjectName(u"supportTicket-"_s + ticket.id);
    const AppColors& c = appColors();
    QVBoxLayout* column = contentLayout();
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* icon = new IconLabel(supportCategoryIcon(ticket.category), 20);
    icon->setColor(c.accent);
    first->addWidget(icon, 0, Qt::AlignTop);
    QLabel* subject = alignToLanguageStart(wrappedTextLabel(ticket.subject, 14, 800, c.text));
    subject->setObjectName(u"ticketSubject"_s);
    // Keeps the wrapped subject to two lines: with a line spacing of 18 px the limit is 18 * 2 + 2
    // = 38.
    subject->setMaximumHeight(QFontMetrics(subject->font()).lineSpacing() * 2 + 2);
    first->addWidget(subject, 1);
    if (ticket.unreadCount > 0) {
        QLabel* unread = plainTextLabel(QString::number(ticket.unreadCount), 11, 900, QColor(Qt::white));
        unread->setObjectName(u"ticketUnread"_s);
        unread->setAlignment(Qt::AlignCenter);
        unread->setMinimumWidth(22);
        unread->setFixedHeight(22);
        unread->setStyleSheet(u"background:%1;border-radius:11px;padding:0 6px"_s.arg(c.error.name()));
        first->addWidget(unread, 0, Qt::AlignTop);
    }
    first->addWidget(new SupportStatusChip(ticket.status), 0, Qt::AlignTop);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    if (staffView && !ticket.adminName.isEmpty()) {
        auto* person = new IconLabel(Icon::person, 15);
        person->setColor(c.secondaryText);
        second->addWidget(person);
        QLabel* admin = alignToLanguageStart(wrappedTextLabel(ticket.adminName, 12, 700, c.secondaryText));
        admin->setObjectName(u"ticketAdmin"_s);
        admin->setMaximumHeight(QFontMetrics(admin->font()).lineSpacing() * 2 + 2);
        second->addWidget(admin);
        second->addWidget(plainTextLabel(u"·"_s, 12, 700, c.secondaryText));
    }
    second->addWidget(plainTextLabel(translate(supportCategoryTextKey(ticket.category)), 12, 600, c.secondaryText));
    second->addStretch(1);
    second->addWidget(supportTimeLabel(ticket.createdAt, 11.5, c.secondaryText));
    column->addLayout(second);
}

void SupportTapCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_held = false;
        m_hold.start();
    }
    AppCard::mousePressEvent(event);
}

void SupportTapCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the timer is stopped, since stopping makes it inactive. Released after 200 ms it
    // is still running and the press is a tap; after 700 ms it has fired and is not.
    const bool wasTap = m_hold.isActive() && !m_held;
    m_hold.stop();
    // Letting go outside the card gives no tap, so a press can be called off by dragging away in
    // time.
    if (event->button() == Qt::LeftButton && wasTap && rect().contains(event->position().toPoint()))
        emit tapped();
    AppCard::mouseReleaseEvent(event);
}

void SupportTapCard::contextMenuEvent(QContextMenuEvent* event)
{
    // A context menu request, such as a right click, stands for the long press; accepting it keeps
    // it from going on to the parent widget.
    event->accept();
    emit longPressed();
}

// ---- screen ----------------------------------------------------------------------------------

SupportCenterScreen::SupportCenterScreen(SupportClient client, bool staffView, QWidget* parent)
    : PageFrame(translate(staffView ? "support_manager_tickets_title" : "support_center"), parent),
      m_client(client),
      m_model(std::move(client), staffView)
{
    setObjectName(u"supportCenter"_s);
    const auto [scroll, column] = makeScrollColumn(u"supportList"_s, {14, 10, 14, 24}, 10);
    m_column = column;
    // The pull callback is handed over as a plain function rather than through connect, so it
    // carries its own check that the screen still exists.
    QPointer<SupportCenterScreen> self(this);
    installPullToRefresh(scroll, [self] {
        // No pull while a failed first load fills the screen.
        if (self && !(self->m_model.tickets() == std::nullopt && !self->m_model.error().isEmpty()))
            detach(self->m_model.load());
    });
    setBody(scroll);
    connect(&m_model, &SupportCenterModel::changed, this, &SupportCenterScreen::rebuild);
    connect(&m_model, &SupportCenterModel::toast, this,
        [](const QString& text, bool error) { showToast(text, error ? ToastType::error : ToastType::success); });
    // The first build comes after the signals are connected and before the load starts, so the
    // page shows the model's state at once and misses no change the load reports.
    rebuild();
    detach(m_model.load());
}

void SupportCenterScreen::rebuild()
{
    // Every pass discards the whole column, so no pointer to a card or chip may be kept from one
    // pass to the next.
    discardLayoutItems(m_column);
    const AppColors& c = appColors();
    // The order of the cases matters: loading hides everything else, and an error fills the page
    // only when the model has no list. An error beside a held list falls through and the list is
    // shown; an empty list still counts as a list and gets the empty notice.
    if (m_model.isLoading()) {
        auto* spinner = new CircularSpinner(30, 3);
        spinner->setObjectName(u"supportLoading"_s);
        spinner->setColor(c.accent);
        m_column->addStretch(1);
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    if (!m_model.error().isEmpty() && !m_model.tickets()) {
        QLabel* error = wrappedTextLabel(m_model.error(), 14, 600, c.secondaryText);
        error->setObjectName(u"supportError"_s);
        error->setAlignment(Qt::AlignCenter);
        m_column->addStretch(1);
        m_column->addWidget(error);
        m_column->addStretch(1);
        return;
    }
    // Added before the check for an empty list, so staff can leave a filter that matches nothing
    // and a manager can write a first ticket.
    m_column->addWidget(m_model.staffView() ? filterChips() : newTicketCard());
    const QList<SupportTicket> visible = m_model.visibleTickets();
    if (visible.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(u"supportEmpty"_s);
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(0, 40, 0, 0);
        v->setSpacing(10);
        auto* icon = new IconLabel(Icon::supportAgent, 44);
        icon->setColor(c.secondaryText);
        v->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* text = plainTextLabel(translate("support_no_tickets"), 14, 700, c.secondaryText);
        text->setAlignment(Qt::AlignCenter);
        v->addWidget(text);
        m_column->addWidget(empty);
    }
    QPointer<SupportCenterScreen> self(this);
    for (const SupportTicket& ticket : visible) {
        auto* card = new SupportTicketCard(ticket, m_model.staffView());
        // The ticket is captured by value because the list it comes from ends with this function,
        // long before a tap.
        connect(card, &SupportTicketCard::tapped, this, [self, ticket] {
            if (self)
                detach(self->openTicket(ticket));
        });
        connect(card, &SupportTicketCard::longPressed, this, [self, ticket] {
            if (self && self->m_model.staffView())
                detach(self->manageTicket(ticket));
        });
        m_column->addWidget(card);
    }
    m_column->addStretch(1);
}

QWidget* SupportCenterScreen::filterChips()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"supportFilters"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Room for a chip: its height of 34 and the row's margins of 2 above and below.
    scroll->setFixedHeight(38);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    const AppColors& c = appColors();
    const std::array<std::tuple<const char*, const char*, QColor>, 4> chips{{
        {"all", "support_filter_all", c.accent},
        {"open", "support_status_open", c.accent},
        {"in_progress", "support_status_in_progress", c.amber},
        {"resolved", "support_status_resolved", c.success},
    }};
    QPointer<SupportCenterScreen> self(this);
    for (const auto& [code, key, colour] : chips) {
        const QString filter = QString::fromLatin1(code);
        // The chosen mark comes from the model's filter, so it survives a rebuild that replaces
        // the chips.
        auto* chip = new SupportFilterChip(translate(key), colour, m_model.filter() == filter);
        chip->setObjectName(u"supportFilter-"_s + filter);
        connect(chip, &QAbstractButton::clicked, this, [self, filter] {
            if (self)
                self->m_model.setFilter(filter);
        });
        line->addWidget(chip);
    }
    line->addStretch(1);
    scroll->setWidget(row);
    return scroll;
}

QWidget* SupportCenterScreen::newTicketCard()
{
    const AppColors& c = appColors();
    // Shares the tickets' tap handling, so a press held for 500 ms or longer is no tap; its long
    // press is connected to nothing.
    auto* card = new SupportTapCard;
    card->setObjectName(u"supportNewTicket"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tile = new QWidget;
    tile->setFixedSize(42, 42);
    // HexArgb is needed for the tint: the colour's plain name leaves the alpha out and would give
    // a solid tile.
    tile->setStyleSheet(
        u"background:%1;border-radius:12px"_s.arg(style::withAlpha(c.accent, 0.14).name(QColor::HexArgb)));
    auto* tileIcon = new IconLabel(Icon::addCircle, 24, tile);
    tileIcon->setColor(c.accent);
    tileIcon->setGeometry(9, 9, 24, 24);
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainTextLabel(translate("support_new_ticket"), 15, 900, c.text));
    texts->addWidget(wrappedTextLabel(translate("support_new_ticket_sub"), 12, 600, c.secondaryText));
    row->addLayout(texts, 1);
    auto* chevron = new IconLabel(textDirectionOf() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight, 22);
    chevron->setColor(c.secondaryText);
    row->addWidget(chevron);
    card->contentLayout()->addLayout(row);
    QPointer<SupportCenterScreen> self(this);
    connect(card, &SupportTapCard::tapped, this, [self] {
        if (self)
            detach(self->openNewTicket());
    });
    return card;
}

// Takes the ticket by value: the coroutine can outlive the card whose handler started it if a
// rebuild happens meanwhile, and a reference could end with that card.
QCoro::Task<> SupportCenterScreen::openTicket(SupportTicket ticket)
{
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        co_return;
    QPointer<SupportCenterScreen> self(this);
    auto pushed = navigator->push(new SupportChatScreen(m_client, ticket.id, m_model.staffView()));
    co_await pushed;
    if (!self)
        co_return;
    auto reloading = m_model.load();
    co_await reloading;
}

QCoro::Task<> SupportCenterScreen::openNewTicket()
{
    auto* sheet = new NewSupportTicketSheet(m_client);
    auto* frame = new BottomSheetFrame(appColors().surface, style::kSheetRadius);
    frame->setContent(sheet);
    QPointer<SupportCenterScreen> self(this);
    auto shown = showModalBottomSheet(this, frame);
    const std::optional<QVariant> result = co_await shown;
    // No result means the sheet was dismissed; only true, sent by the form after the backend took
    // the ticket, leads to the notice and a reload.
    if (!self || !result || !result->toBool())
        co_return;
    showToast(translate("support_created_ok"), ToastType::success);
    auto reloading = m_model.load();
    co_await reloading;
}

QCoro::Task<> SupportCenterScreen::manageTicket(SupportTicket ticket)
{
    // Repeats the check of the card's handler, so a call from elsewhere cannot open the sheet for
    // a manager either.
    if (!m_model.staffView())
        co_return;
    auto* frame = new BottomSheetFrame(appColors().surface, style::kSheetRadius);
    frame->setContent(supportManageSheet(ticket));
    QPointer<SupportCenterScreen> self(this);
    auto shown = showModalBottomSheet(this, frame);
    const std::optional<QVariant> answer = co_await shown;
    if (!self || !answer)
        co_return;
    const QString choice = answer->toString();
    if (choice == u"delete") {
        auto asking = showConfirmDialog(this, appColors().error, Icon::trash, translate("support_delete_confirm"),
            translate("support_delete_ticket"), translate("delete"));
        const bool confirmed = co_await asking;
        // Each wait can outlast the screen, so the pointer is tested again after the question as
        // well; declining it leaves the ticket as it was.
        if (!self || !confirmed)
            co_return;
        auto deleting = m_model.deleteTicket(ticket.id);
        co_await deleting;
        co_return;
    }
    // Any other answer is the code of a state. How it went reaches the screen through the model's
    // signals, so nothing is reloaded or touched after this wait.
    auto changing = m_model.setTicketStatus(ticket.id, choice);
    co_await changing;
}

} // namespace orvex
