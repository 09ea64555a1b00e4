/*
 * Shows a debt-reminder campaign: first a composer where debtors are picked and the text is
 * edited, then the progress of the sending, recipient by recipient. All data lives in
 * `WhatsAppCampaignState`; clicks go to it, and its `changed` signal brings control back to
 * `refresh`, which picks the page and fills it. Both lists keep a real widget in row 0 as a
 * scrolling header, with the painted rows under it, so the two models insert and remove rows from
 * 1 on and the delegate measures row 0 by its widget. One bottom button starts, stops or leaves a
 * campaign, depending on the state.
 */
#include "app/data/ui/whatsapp_campaign_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/ui/whatsapp_template_widgets.h"
#include "app/data/whatsapp_campaign_state.h"
#include "app/debts/receipts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/directional_icons.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/flow_row.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/net/session_context.h"
#include "app/session/app_controller.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

constexpr int kRowHeight = 64;
constexpr int kRowGap = 8;
constexpr int kSide = style::kPagePadding;

// The switch has no default, so a compiler can warn when a tone is added. The return after it
// covers values outside the enumeration, which the cast from int in `paintRecipient` could bring.
QColor campaignToneColor(CampaignTone tone)
{
    switch (tone) {
    case CampaignTone::green:
        return appColors().success;
    case CampaignTone::accent:
        return appColors().accent;
    case CampaignTone::red:
        return waRed();
    case CampaignTone::amber:
        return waAmber();
    case CampaignTone::grey:
        return waGrey();
    }
    return waGrey();
}

// A state not listed here falls through to the clock, so a new state still gets an icon.
Icon stateIcon(const QString& state)
{
    if (state == u"sent")
        return Icon::doneAll;
    if (state == u"queued")
        return Icon::send;
    if (state == u"failed")
        return Icon::cancel;
    if (state == u"skipped")
        return Icon::info;
    if (state == u"cancelled")
        return Icon::stop;
    return Icon::schedule;
}

QString pick(const QString& language, const QString& arabic, const QString& english)
{
    return pickByLanguage(language, arabic, english);
}

// A question of the screen; true only for its confirm button. The buttons carry object names, so the
// program can be driven from outside.
QCoro::Task<bool> askCampaign(QWidget* context, QColor color, Icon icon, QString message, QString title,
    QString confirmLabel, QString cancelLabel, QString confirmName)
{
    // Everything is taken by value because this is a coroutine: the copies live in its frame while
    // the dialog is open, where references to the caller's temporaries would dangle.
    auto* dialog = new ConfirmDialog(color, icon, message, title, confirmLabel, cancelLabel);
    dialog->setLayoutDirection(context->layoutDirection());
    dialog->confirmButton()->setObjectName(confirmName);
    // The name "campaignConfirmStop" gives "campaignConfirmStopCancel" for the other button.
    dialog->cancelButton()->setObjectName(confirmName + u"Cancel"_s);
    QObject::connect(
        dialog, &ConfirmDialog::answered, dialog, [dialog](bool yes) { closeRoute(dialog, QVariant(yes)); });
    auto asking = showAppDialog(context, dialog, true, style::kConfirmDialogRadius);
    const auto answer = co_await asking;
    // A dialog closed without an answer carries no value and counts as a no.
    co_return answer.has_value() && answer->toBool();
}

// A row's card: rounded, in the card colour, with an optional border.
void paintRowCard(QPainter& p, const QRectF& box, std::optional<QColor> border)
{
    p.setPen(border ? QPen(*border, 1.4) : QPen(style::withAlpha(appColors().border, 0.6), 1));
    p.setBrush(appColors().card);
    p.drawRoundedRect(box, 14, 14);
}

} // namespace

// --- the pacing note

CampaignNoteBox::CampaignNoteBox(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(10);
    auto* icon = new IconLabel(Icon::info, 20);
    icon->setColor(whatsAppGreen());
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_label = wrappedTextLabel(text, 12.5, 400, appColors().text);
    m_label->setObjectName(u"campaignNote"_s);
    // Line height 1.6.
    m_label->setText(text);
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label, 1);
    repaintOnThemeChange(this);
}

QString CampaignNoteBox::text() const
{
    return m_label->text();
}

void CampaignNoteBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = whatsAppGreen();
    p.setPen(QPen(style::withAlpha(green, 0.35), 0.8));
    p.setBrush(style::withAlpha(green, 0.10));
    // The outline is 0.8 wide and centred on the path, so the box is drawn 0.4 inside the widget;
    // otherwise half the stroke would be cut off at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 14, 14);
}

// --- the thin progress bar

class CampaignProgressBar final : public QWidget
{
public:
    CampaignProgressBar() { setFixedHeight(6); }
    void set(double fraction, QColor color)
    {
        // Kept within 0 and 1, so a count above the total cannot draw the fill past the track.
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.15));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (m_fraction <= 0)
            return;
        // The fill is measured from the left and then mirrored for right-to-left reading. With a
        // width of 300 and a fraction of 0.25 it is 75 wide and starts at 0, or at 225 when
        // mirrored.
        const QRect filled(0, 0, int(width() * m_fraction), height());
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(QStyle::visualRect(layoutDirection(), rect(), filled)), 3, 3);
    }

private:
    double m_fraction = 0;
    QColor m_color;
};

// --- the models

DebtorPickModel::DebtorPickModel(const WhatsAppCampaignState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state)
{ }

// `m_rows` counts the debtors alone and the header's row is added here, so an empty list still has
// row 0 for its widget. `CampaignRecipientModel` counts the header inside its own `m_rows`.
int DebtorPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows + 1;
}

QVariant DebtorPickModel::data(const QModelIndex& index, int role) const
{
    // Row 1 is debtor 0. The row is checked against the state's list as well as `m_rows`, because
    // the state can hold a new, shorter list before `reload` has told the view about it.
    if (index.row() < 1 || index.row() > m_rows || index.row() > m_state.debtors().size())
        return {};
    const Debtor& d = m_state.debtors()[index.row() - 1];
    switch (role) {
    case nameRole:
        return d.displayName.isEmpty() ? d.username : d.displayName;
    case phoneRole:
        return d.phoneNumber.trimmed();
    case amountRole:
        return groupedAmount(d.totalDebtFull);
    case selectedRole:
        return m_state.selected().contains(d.username);
    case hasPhoneRole:
        return WhatsAppCampaignState::hasPhone(d);
    case usernameRole:
        return d.username;
    default:
        return {};
    }
}

// `previousRows` must be the number of debtor rows the model announces at that moment. Going from
// 3 debtors to 5 removes rows 1 to 3 and then inserts rows 1 to 5; the bounds are inclusive, and
// `m_rows` changes between each begin and end call, as Qt requires.
void DebtorPickModel::reload(int previousRows)
{
    // Row 0 holds the header's widget, which a reset of the model would delete: only the rows under
    // it go and come.
    if (previousRows > 0) {
        beginRemoveRows({}, 1, previousRows);
        m_rows = 0;
        endRemoveRows();
    }
    const int rows = int(m_state.debtors().size());
    if (rows > 0) {
        beginInsertRows({}, 1, rows);
        m_rows = rows;
        endInsertRows();
    }
}

// The model stores no selection: `data` asks the state when the row is painted, so announcing the
// role is enough to bring the check boxes up to date.
void DebtorPickModel::selectionChanged()
{
    if (m_rows > 0)
        emit dataChanged(index(1), index(m_rows), {selectedRole});
}

CampaignRecipientModel::CampaignRecipientModel(const WhatsAppCampaignState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state)
{ }

int CampaignRecipientModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant CampaignRecipientModel::data(const QModelIndex& index, int role) const
{
    // Items are read straight from the state's campaign, so the campaign may have gone or shrunk
    // since the last `refresh`; such a row gives an empty value instead of reading out of range.
    // Row 1 is item 0.
    const auto& campaign = m_state.campaign();
    if (!campaign || index.row() < 1 || index.row() > campaign->items.size())
        return {};
    const CampaignRecipient& r = campaign->items[index.row() - 1];
    const QString language = m_state.language();
    switch (role) {
    case nameRole:
        return r.shownName();
    // A recipient's error text takes the place of the phone number. `errorRole` repeats the same
    // test, so the delegate knows which of the two it was given.
    case detailRole: {
        const QString error = campaignErrorText(r.error, language);
        return error.isEmpty() ? r.phone : error;
    }
    case errorRole:
        return !campaignErrorText(r.error, language).isEmpty();
    case labelRole:
        return campaignStateLabel(r.state, language);
    case toneRole:
        return int(campaignStateTone(r.state));
    case Qt::UserRole:
        return r.state;
    default:
        return {};
    }
}

// Brings the row count in line with the campaign by adding or removing rows at the end. A first
// campaign of 5 items makes 6 rows, so rows 1 to 5 are inserted; without a campaign the target is
// 1 and just the header stays.
void CampaignRecipientModel::refresh()
{
    const auto& campaign = m_state.campaign();
    const int rows = campaign ? int(campaign->items.size()) + 1 : 1;
    // Row 0 keeps the summary's widget: rows under it are removed and inserted, never reset.
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // States change while the count stays the same, so the rows under the header are announced as
    // changed on every call.
    if (rows > 1)
        emit dataChanged(index(1), index(rows - 1));
}

// --- the delegate

CampaignRowDelegate::CampaignRowDelegate(Kind kind, QListView* view, QWidget* header, QString language, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_view(view), m_header(header), m_language(std::move(language))
{
    // The height of row 0 depends on the header's contents and on the viewport's width, and the
    // view learns of neither by itself. Both are watched, and `eventFilter` turns their events
    // into `headerChanged`.
    header->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

QSize CampaignRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    if (index.row() == 0) {
        // Wrapped labels make the header's height depend on its width, so it is asked for the
        // viewport's width where the layout supports that. The result is kept at 1 or more. The
        // other rows are 64 + 8 = 72 high, the gap being part of the row.
        const int h = m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
        return {width, std::max(h, 1)};
    }
    return {width, kRowHeight + kRowGap};
}

void CampaignRowDelegate::headerChanged()
{
    // Once a turn of the event loop, whatever changed meanwhile.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a change that the new layout itself causes can queue
        // another turn instead of being swallowed.
        m_pending = false;
        if (m_view->model() && m_view->model()->rowCount() > 0)
            emit sizeHintChanged(m_view->model()->index(0, 0));
    });
}

// Qt sends a `LayoutRequest` when something inside the header changes its size, and a new viewport
// width rewraps its text. The events are watched, not consumed: the base class still decides the
// result.
bool CampaignRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        headerChanged();
    else if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        headerChanged();
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Row 0 is left unpainted because the header widget covers it. For the others the gap is taken off
// the bottom, leaving a card 64 high. Save and restore matter here: `paintDebtor` lowers the
// opacity and does not set it back, which would fade whatever is painted next.
void CampaignRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() == 0)
        return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(m_view->layoutDirection());
    const QRect rect = option.rect.adjusted(kSide, 0, -kSide, -kRowGap);
    if (m_kind == Kind::debtor)
        paintDebtor(p, rect, index);
    else
        paintRecipient(p, rect, index);
    p.restore();
}

// A debtor without a phone is drawn at half opacity with a notice in place of the number, matching
// the click handler, which ignores such rows.
void CampaignRowDelegate::paintDebtor(QPainter& p, const QRect& rect, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = m_view->layoutDirection();
    const bool hasPhone = index.data(DebtorPickModel::hasPhoneRole).toBool();
    const bool selected = index.data(DebtorPickModel::selectedRole).toBool();
    const AppColors& c = appColors();
    p.setOpacity(hasPhone ? 1.0 : 0.5);
    paintRowCard(p, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), selected ? std::optional(c.accent) : std::nullopt);

    // The check box at the start.
    const QRect local(0, 0, rect.width(), rect.height());
    // Positions are written for left-to-right reading inside the card, then mirrored and moved to
    // the row's place. In a card 300 wide the check box at 14, 20 wide, lands at 300 - 14 - 20 =
    // 266 for right-to-left.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(dir, local, r).translated(rect.topLeft()); };
    const QRect box = place(QRect(14, (rect.height() - 20) / 2, 20, 20));
    p.setPen(QPen(selected ? c.accent : c.secondaryText, 1.6));
    p.setBrush(selected ? c.accent : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 5, 5);
    if (selected)
        paintIcon(p, box, Icon::check, c.onAccent, 16);

    // The debt at the end.
    const QString amount
        = index.data(DebtorPickModel::amountRole).toString() + u' ' + appText(m_language, "currency_symbol");
    p.setFont(appFont(14, 700));
    // The amount is measured before the name is placed, because the name gets the width that is
    // left. The 4 extra pixels keep the text from touching its box.
    const int amountWidth = p.fontMetrics().horizontalAdvance(amount) + 4;
    const QRect amountBox = place(QRect(rect.width() - 14 - amountWidth, 0, amountWidth, rect.height()));
    p.setPen(c.error);
    p.drawText(amountBox, Qt::AlignVCenter | Qt::AlignHCenter, amount);

    // The name over the phone.
    const int textLeft = 14 + 20 + 12;
    // With a card 360 wide and an amount of 80, the text starts at 46 and gets 360 - 46 - 80 - 14
    // - 10 = 210. The floor of 10 keeps the width positive in a very narrow window.
    const int textWidth = std::max(10, rect.width() - textLeft - amountWidth - 14 - 10);
    const Qt::Alignment start = Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(appFont(14, 700));
    p.setPen(c.text);
    const QString name = index.data(DebtorPickModel::nameRole).toString();
    p.drawText(
        place(QRect(textLeft, 10, textWidth, 22)), start, p.fontMetrics().elidedText(name, Qt::ElideRight, textWidth));
    p.setFont(appFont(12.5, 400));
    const QString phone = index.data(DebtorPickModel::phoneRole).toString();
    if (hasPhone) {
        p.setPen(c.secondaryText);
        // Written left to right whatever the language.
        p.drawText(place(QRect(textLeft, 33, textWidth, 20)), start,
            u"\u2066"_s + p.fontMetrics().elidedText(phone, Qt::ElideRight, textWidth) + u"\u2069"_s);
    } else {
        p.setPen(c.error);
        p.drawText(place(QRect(textLeft, 33, textWidth, 20)), start,
            pick(m_language, u"لا يوجد رقم هاتف"_s, u"No phone number"_s));
    }
}

// Uses the debtor row's geometry with a round state icon at the start and the state's label at the
// end. The icon, the label and an error text share the tone's colour, which travels through the
// model as an int.
void CampaignRowDelegate::paintRecipient(QPainter& p, const QRect& rect, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = m_view->layoutDirection();
    const AppColors& c = appColors();
    const QColor tone = campaignToneColor(CampaignTone(index.data(CampaignRecipientModel::toneRole).toInt()));
    paintRowCard(p, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), std::nullopt);
    const QRect local(0, 0, rect.width(), rect.height());
    const auto place = [&](const QRect& r) { return QStyle::visualRect(dir, local, r).translated(rect.topLeft()); };

    const QRect circle = place(QRect(12, (rect.height() - 36) / 2, 36, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(tone, 0.14));
    p.drawEllipse(circle);
    paintIconInDirection(p, circle, stateIcon(index.data(Qt::UserRole).toString()), tone, 19, dir);

    const QString label = index.data(CampaignRecipientModel::labelRole).toString();
    p.setFont(appFont(13, 700));
    const int labelWidth = p.fontMetrics().horizontalAdvance(label) + 4;
    p.setPen(tone);
    p.drawText(place(QRect(rect.width() - 14 - labelWidth, 0, labelWidth, rect.height())), Qt::AlignCenter, label);

    const int textLeft = 12 + 36 + 12;
    // The same sum as for a debtor, with the text starting at 12 + 36 + 12 = 60 because the icon
    // circle is wider than the check box.
    const int textWidth = std::max(10, rect.width() - textLeft - labelWidth - 14 - 10);
    const Qt::Alignment start = Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(appFont(14, 700));
    p.setPen(c.text);
    p.drawText(place(QRect(textLeft, 10, textWidth, 22)), start,
        p.fontMetrics().elidedText(index.data(CampaignRecipientModel::nameRole).toString(), Qt::ElideRight, textWidth));
    p.setFont(appFont(12.5, 400));
    const bool error = index.data(CampaignRecipientModel::errorRole).toBool();
    const QString detail = p.fontMetrics().elidedText(
        index.data(CampaignRecipientModel::detailRole).toString(), Qt::ElideRight, textWidth);
    p.setPen(error ? tone : c.secondaryText);
    // A phone number is isolated as left-to-right; an error is a sentence in the user's language
    // and keeps its own direction.
    p.drawText(place(QRect(textLeft, 33, textWidth, 20)), start, error ? detail : u"\u2066"_s + detail + u"\u2069"_s);
}

// --- the screen

namespace {

// Scrolling goes by pixel because row 0 can be taller than the window, and scrolling by item would
// jump over it. The view's own selection is off, since the picks are kept in the state, and it
// takes no focus, which stays with the screen and its controls.
QListView* campaignListView()
{
    auto* view = new QListView;
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setResizeMode(QListView::Adjust);
    view->setMouseTracking(false);
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->verticalScrollBar()->setSingleStep(24);
    return view;
}

} // namespace

WhatsAppCampaignScreen::WhatsAppCampaignScreen(AppController& controller, QString system, QWidget* parent)
    : WhatsAppCampaignScreen(
        controller.session(),
        [guard = QPointer<AppController>(&controller)] {
            // True means blocked. The controller is held weakly because the callback is kept by
            // the state and may run after the controller has gone; that case counts as blocked.
            return !guard || guard->guardCollectorPermission(u"send_messages"_s);
        },
        std::move(system), parent)
{ }

// The order matters: the state comes first because the editor's handler, both models and the
// headers use it, and the editor comes before `buildComposerHeader`, which puts it in the template
// box. The closing `refresh` runs before anything is loaded and chooses the first page.
WhatsAppCampaignScreen::WhatsAppCampaignScreen(
    SessionContext& session, std::function<bool()> blockedByPermission, QString system, QWidget* parent)
    : PageFrame(QString(), parent), m_system(std::move(system)), m_language(session.language())
{
    const QString lang = m_language;
    setLayoutDirection(textDirectionOf(lang));
    setTitle(pick(lang, u"تذكير أصحاب الديون"_s, u"Debt reminders"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    setFocusPolicy(Qt::StrongFocus);

    m_state = new WhatsAppCampaignState(session, std::move(blockedByPermission), this);

    m_editor = new TemplateTextEdit(this);
    m_editor->setObjectName(u"campaignTemplate"_s);
    m_editor->setVisibleLines(5, 10);
    connect(m_editor, &QTextEdit::textChanged, this, [this] { m_state->setTemplateText(m_editor->toPlainText()); });

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_stack = new QStackedWidget;
    col->addWidget(m_stack, 1);

    m_spinnerPage = new QWidget;
    auto* spinCol = new QVBoxLayout(m_spinnerPage);
    spinCol->addStretch(1);
    spinCol->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignHCenter);
    spinCol->addStretch(1);
    m_stack->addWidget(m_spinnerPage);

    m_errorView = new ErrorRetryView(QString(), [this] { detach(m_state->load()); });
    m_stack->addWidget(m_errorView);

    m_composerList = campaignListView();
    m_composerList->setObjectName(u"campaignComposer"_s);
    m_debtorModel = new DebtorPickModel(*m_state, this);
    m_composerList->setModel(m_debtorModel);
    m_composerHeader = buildComposerHeader();
    m_composerDelegate = new CampaignRowDelegate(
        CampaignRowDelegate::Kind::debtor, m_composerList, m_composerHeader, m_language, this);
    m_composerList->setItemDelegate(m_composerDelegate);
    // The model must already be set on the view, since the widget is tied to an index of that
    // model. The view owns the widget from here on and deletes it when its row goes, which is why
    // the models leave row 0 alone.
    m_composerList->setIndexWidget(m_debtorModel->index(0), m_composerHeader);
    // Clicks on the header's row and on debtors without a phone do nothing. The pick is passed on
    // by username, not by row number, so it stays with the person when the list is reloaded.
    connect(m_composerList, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() > 0 && index.data(DebtorPickModel::hasPhoneRole).toBool())
            m_state->toggle(index.data(DebtorPickModel::usernameRole).toString());
    });
    m_stack->addWidget(m_composerList);

    m_progressList = campaignListView();
    m_progressList->setObjectName(u"campaignProgress"_s);
    m_recipientModel = new CampaignRecipientModel(*m_state, this);
    m_progressList->setModel(m_recipientModel);
    m_progressHeader = buildProgressHeader();
    m_progressDelegate = new CampaignRowDelegate(
        CampaignRowDelegate::Kind::recipient, m_progressList, m_progressHeader, m_language, this);
    m_progressList->setItemDelegate(m_progressDelegate);
    m_progressList->setIndexWidget(m_recipientModel->index(0), m_progressHeader);
    m_stack->addWidget(m_progressList);

    m_bottomBar = new QWidget;
    auto* bottomRow = new QVBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(kSide, 10, kSide, 14);
    m_bottom = new WaButton(QString(), WaButton::Look::filled, appColors().accent, Icon::send);
    m_bottom->setObjectName(u"campaignBottomButton"_s);
    m_bottom->setButtonHeight(50);
    // The same three cases, tested in the same order, give the button its text and look in
    // `refreshBottom`; a change to one needs the other. After a campaign has ended, the press
    // loads the debtors for a new one.
    connect(m_bottom, &QAbstractButton::clicked, this, [this] {
        if (!m_state->campaign())
            detach(startCampaign());
        else if (m_state->campaign()->isRunning())
            detach(stopCampaign());
        else
            detach(m_state->loadDebtors());
    });
    bottomRow->addWidget(m_bottom);
    // Placed under the stack and not inside a page, so one button serves both lists and stays in
    // view while they scroll.
    col->addWidget(m_bottomBar);
    setBody(body);

    connect(m_state, &WhatsAppCampaignState::changed, this, &WhatsAppCampaignScreen::refresh);
    // Not blocked: the field fits its height to the text on its own change signal, and the state
    // ignores a text it already holds.
    connect(m_state, &WhatsAppCampaignState::templateReset, this,
        [this] { m_editor->setPlainText(m_state->templateText()); });
    connect(m_state, &WhatsAppCampaignState::startRefused, this,
        [](const QString& text) { showToast(text, ToastType::error); });
    refresh();
}

WhatsAppCampaignScreen::~WhatsAppCampaignScreen() = default;

// Built once and kept for the screen's whole life; `refreshComposer` later fills in the labels,
// the preview and the check box. Texts picked here by language are not set again.
QWidget* WhatsAppCampaignScreen::buildComposerHeader()
{
    const QString lang = m_language;
    const AppColors& c = appColors();
    auto* header = new QWidget;
    header->setObjectName(u"composerHeader"_s);
    header->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(kSide, 12, kSide, 12);
    col->setSpacing(12);

    // The figures are plain text and are not read from any setting, so a change in the server's
    // pacing has to be written into both languages here, and into the question in `startCampaign`,
    // which repeats the pause after every 5.
    col->addWidget(new CampaignNoteBox(pick(lang,
        u"لحماية رقمك من الحظر لا تُرسل الرسائل دفعة واحدة: يرسلها الخادم واحدة تلو الأخرى، بفاصل 7 إلى 16 ثانية "
        u"واستراحة بعد كل 5 رسائل، وبحد أقصى 60 رسالة في الساعة. يمكنك إغلاق التطبيق والإرسال يستمر."_s,
        u"To keep your number from being banned, messages never go out all at once: the server sends them one by "
        u"one, 7–16 s apart with a pause after every 5, at most 60 an hour. You can close the app; sending goes on."_s)));

    auto* card = new AppCard;
    card->setPadding(style::kCardPadding);
    card->contentLayout()->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(
        alignToLanguageStart(plainTextLabel(pick(lang, u"نص التذكير"_s, u"The reminder"_s), 15, 700, c.text)), 1);
    m_editToggle = new WaButton(pick(lang, u"تعديل"_s, u"Edit"_s), WaButton::Look::text, c.accent, Icon::edit);
    m_editToggle->setObjectName(u"campaignEditToggle"_s);
    connect(m_editToggle, &QAbstractButton::clicked, this, [this] { setEditorOpen(!m_editorOpen); });
    titleRow->addWidget(m_editToggle);
    card->contentLayout()->addLayout(titleRow);
    m_preview = new ChatBubblePreview;
    m_preview->setObjectName(u"campaignPreview"_s);
    card->contentLayout()->addWidget(m_preview);
    m_editorBox = new QWidget;
    auto* editorCol = new QVBoxLayout(m_editorBox);
    editorCol->setContentsMargins(0, 0, 0, 0);
    m_templateEditor
        = new CampaignTemplateEditor(m_editor, [this] { m_state->setTemplateText(m_editor->toPlainText()); });
    editorCol->addWidget(m_templateEditor);
    // Starts closed: hidden and limited to height 0, in step with the animation's first value of
    // 0.
    m_editorBox->setMaximumHeight(0);
    m_editorBox->hide();
    card->contentLayout()->addWidget(m_editorBox);
    m_editorGrow = new ValueAnimation(m_editorBox, 0);
    // The animated value is the share of the full height: with a full height of 240, a value of
    // 0.5 allows 120. The full height is asked for at each step, so text that grows meanwhile is
    // counted.
    connect(m_editorGrow, &ValueAnimation::valueChanged, this, [this](qreal v) {
        const int full = m_editorBox->layout()->sizeHint().height();
        m_editorBox->setMaximumHeight(int(full * v));
    });
    // Once open, the limit is lifted so the box can grow with the text being typed. Once closed,
    // the box is hidden, which takes it out of the layout and the tab order.
    connect(m_editorGrow, &ValueAnimation::finished, this, [this] {
        if (m_editorOpen)
            m_editorBox->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            m_editorBox->hide();
    });
    col->addWidget(card);

    auto* selectRow = new QHBoxLayout;
    selectRow->setContentsMargins(4, 0, 4, 0);
    m_selectAll = new QCheckBox(pick(lang, u"تحديد الكل"_s, u"Select all"_s));
    m_selectAll->setObjectName(u"campaignSelectAll"_s);
    m_selectAll->setTristate(true);
    m_selectAll->setFont(appFont(14, 600));
    // `clicked` comes from the user and not from `setCheckState`, so showing the state in
    // `refreshComposer` cannot trigger another toggle.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { m_state->toggleAll(); });
    selectRow->addWidget(m_selectAll);
    selectRow->addStretch(1);
    m_selectCount = plainTextLabel(QString(), 13, 600, c.secondaryText);
    m_selectCount->setObjectName(u"campaignSelectCount"_s);
    selectRow->addWidget(m_selectCount);
    col->addLayout(selectRow);
    m_expected = alignToLanguageStart(plainTextLabel(QString(), 12.5, 500, c.secondaryText));
    m_expected->setObjectName(u"campaignExpected"_s);
    col->addWidget(m_expected);

    // Part of the header because, without debtors, row 0 is the only row left to carry the
    // message.
    m_nobody = new QWidget;
    auto* nobodyCol = new QVBoxLayout(m_nobody);
    nobodyCol->setContentsMargins(0, 30, 0, 30);
    auto* check = new IconLabel(Icon::checkCircle, 64);
    check->setColor(c.success);
    check->setFixedSize(64, 64);
    nobodyCol->addWidget(check, 0, Qt::AlignHCenter);
    auto* nobodyText
        = plainTextLabel(pick(lang, u"لا يوجد مشتركون عليهم ديون الآن."_s, u"Nobody owes anything right now."_s), 14,
            600, c.secondaryText);
    nobodyText->setObjectName(u"campaignNobody"_s);
    nobodyText->setAlignment(Qt::AlignCenter);
    nobodyCol->addWidget(nobodyText);
    col->addWidget(m_nobody);
    return header;
}

// Like the composer's header, built once with empty texts; `refreshProgress` fills it. The spinner
// must stay a `CircularSpinner`, because that method casts `m_runningSpinner` back to it.
QWidget* WhatsAppCampaignScreen::buildProgressHeader()
{
    const AppColors& c = appColors();
    auto* header = new QWidget;
    header->setObjectName(u"progressHeader"_s);
    auto* outer = new QVBoxLayout(header);
    outer->setContentsMargins(kSide, 12, kSide, 12);
    auto* card = new AppCard;
    card->setPadding(style::kCardPadding);
    card->contentLayout()->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_sentCount = plainTextLabel(QString(), 26, 800, c.text);
    m_sentCount->setObjectName(u"campaignSentCount"_s);
    top->addWidget(m_sentCount);
    top->addStretch(1);
    auto* spinner = new CircularSpinner(18, 2.2);
    m_runningSpinner = spinner;
    top->addWidget(spinner, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(top);
    card->contentLayout()->addWidget(alignToLanguageStart(
        plainTextLabel(pick(m_language, u"وصلتهم الرسالة"_s, u"got the message"_s), 12.5, 500, c.secondaryText)));
    m_bar = new CampaignProgressBar;
    card->contentLayout()->addWidget(m_bar);
    m_chips = new QWidget;
    m_chips->setObjectName(u"campaignChips"_s);
    // The layout attaches itself to `m_chips`, and `refreshProgress` gets it back with a cast of
    // `m_chips->layout()`; another layout type here would break that cast.
    new FlowRow(m_chips, 6);
    card->contentLayout()->addWidget(m_chips);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_statusGlyph = new IconLabel(Icon::info, 18);
    m_statusGlyph->setTurnsWithReading(true);
    m_statusGlyph->setFixedSize(18, 18);
    statusRow->addWidget(m_statusGlyph, 0, Qt::AlignTop);
    m_statusText = wrappedTextLabel(QString(), 13, 600, c.text);
    m_statusText->setObjectName(u"campaignStatusLine"_s);
    statusRow->addWidget(m_statusText, 1);
    card->contentLayout()->addLayout(statusRow);
    outer->addWidget(card);
    return header;
}

QAbstractButton* WhatsAppCampaignScreen::editButton() const
{
    return m_editToggle;
}

// A collector's request to open is turned into a close, so the editor stays shut for them whoever
// calls. A call that changes nothing returns before it restarts the animation.
void WhatsAppCampaignScreen::setEditorOpen(bool open)
{
    if (m_state->isCollector())
        open = false;
    if (open == m_editorOpen)
        return;
    m_editorOpen = open;
    m_editToggle->setText(open ? pick(m_language, u"إخفاء"_s, u"Hide"_s) : pick(m_language, u"تعديل"_s, u"Edit"_s));
    if (open) {
        // The limit goes to 0 before the box is shown, so it does not flash at full height ahead
        // of the first step.
        m_editorBox->setMaximumHeight(0);
        m_editorBox->show();
    } else {
        // An open box has no height limit, so it is pinned to its present height to give the
        // shrinking a real starting point.
        m_editorBox->setMaximumHeight(m_editorBox->height());
    }
    m_editorGrow->animateTo(open ? 1.0 : 0.0, 220ms, QEasingCurve(QEasingCurve::OutCubic));
}

QString WhatsAppCampaignScreen::previewShown() const
{
    return m_preview ? m_preview->bubble()->shownText() : QString();
}

QString WhatsAppCampaignScreen::summaryCountText() const
{
    return m_sentCount->text();
}

QString WhatsAppCampaignScreen::statusLineText() const
{
    return m_statusText->text();
}

QStringList WhatsAppCampaignScreen::chipTexts() const
{
    QStringList out;
    for (QLabel* chip : m_chips->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        out.append(chip->text());
    return out;
}

QString WhatsAppCampaignScreen::currentView() const
{
    if (m_stack->currentWidget() == m_spinnerPage)
        return u"loading"_s;
    if (m_stack->currentWidget() == m_errorView)
        return u"error"_s;
    return m_stack->currentWidget() == m_composerList ? u"composer"_s : u"progress"_s;
}

// True when the header has the height its width calls for and an open editor has finished growing.
// The limit is lifted when the animation ends, so finding it lifted shows that the opening is
// over.
bool WhatsAppCampaignScreen::composerHeaderSettled() const
{
    const int width = m_composerList->viewport()->width();
    return m_composerHeader->height() == m_composerHeader->heightForWidth(width)
        && (!m_editorOpen || m_editorBox->maximumHeight() == QWIDGETSIZE_MAX);
}

// Runs on every change of the state, and the order of the tests is the priority: loading hides an
// error, and an error hides both lists. A page is filled before it is brought to the front, so old
// contents do not show.
void WhatsAppCampaignScreen::refresh()
{
    const WhatsAppCampaignState& s = *m_state;
    if (s.isLoading()) {
        m_stack->setCurrentWidget(m_spinnerPage);
    } else if (!s.errorText().isEmpty()) {
        m_errorView->setMessage(s.errorText());
        m_stack->setCurrentWidget(m_errorView);
    } else if (!s.campaign()) {
        refreshComposer();
        m_stack->setCurrentWidget(m_composerList);
    } else {
        refreshProgress();
        m_stack->setCurrentWidget(m_progressList);
    }
    refreshBottom();
}

void WhatsAppCampaignScreen::refreshComposer()
{
    const WhatsAppCampaignState& s = *m_state;
    QList<QString> usernames;
    usernames.reserve(s.debtors().size());
    for (const Debtor& d : s.debtors())
        usernames.append(d.username);
    // Rows are rebuilt just when the usernames or their order differ; a toggled pick leaves the
    // list alone and keeps the scroll position. `m_shownUsernames` is replaced together with the
    // reload, so its old size is the number of rows the model still announces.
    if (usernames != m_shownUsernames) {
        const int previous = int(m_shownUsernames.size());
        m_shownUsernames = usernames;
        m_debtorModel->reload(previous);
    } else {
        m_debtorModel->selectionChanged();
    }
    const bool collector = s.isCollector();
    m_editToggle->setVisible(!collector);
    if (collector && m_editorOpen)
        setEditorOpen(false);
    m_preview->setText(s.previewText());
    const qsizetype selected = s.selectedCount();
    const qsizetype withPhone = s.withPhoneCount();
    {
        // A click moves a three-state box one step on its own, which need not match the real
        // selection. Here it is set to what the state reports, with its signals held back. It is
        // disabled when nobody has a phone, as there is then nobody to pick.
        const QSignalBlocker quiet(m_selectAll);
        m_selectAll->setEnabled(withPhone > 0);
        switch (s.selectAllState()) {
        case WhatsAppCampaignState::SelectAll::all:
            m_selectAll->setCheckState(Qt::Checked);
            break;
        case WhatsAppCampaignState::SelectAll::some:
            m_selectAll->setCheckState(Qt::PartiallyChecked);
            break;
        case WhatsAppCampaignState::SelectAll::none:
            m_selectAll->setCheckState(Qt::Unchecked);
            break;
        }
    }
    // The second number counts the debtors with a phone, not all of them: of 15 debtors, 12 with a
    // phone and 3 picked, it reads "3 of 12".
    m_selectCount->setText(
        QString::number(selected) + pick(m_language, u" من "_s, u" of "_s) + QString::number(withPhone));
    m_expected->setVisible(selected >= 1);
    m_expected->setText(
        pick(m_language, u"المدة المتوقعة: "_s, u"Expected time: "_s) + estimateSendingTime(selected, m_language));
    m_nobody->setVisible(s.debtors().isEmpty());
}

// Needs a campaign: the pointer is followed without a check, and `refresh` calls this only in the
// branch where one exists.
void WhatsAppCampaignScreen::refreshProgress()
{
    const WhatsAppCampaign& campaign = *m_state->campaign();
    const CampaignStatusLine line = campaignStatusLine(campaign, m_language);
    const QColor color = campaignToneColor(line.tone);
    // The isolate marks keep sent before total in Arabic too, where "12 / 40" could otherwise
    // appear the other way round.
    m_sentCount->setText(u"\u2066"_s + QString::number(campaign.count(u"sent"_s)) + u" / "_s
        + QString::number(campaign.total) + u"\u2069"_s);
    m_runningSpinner->setVisible(campaign.isRunning());
    static_cast<CircularSpinner*>(m_runningSpinner)->setColor(color);
    m_bar->set(campaign.progress(), color);

    auto* flow = static_cast<FlowRow*>(m_chips->layout());
    // The old chips are deleted at once, not later, so neither the layout nor `chipTexts` sees
    // them beside the new ones. The search returns a separate list, so deleting during the loop is
    // fine.
    for (QLabel* old : m_chips->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete old;
    for (const QString& state : campaignCountedStates()) {
        const qint64 n = campaign.count(state);
        // States that nobody is in get no chip.
        if (n <= 0)
            continue;
        const QColor tint = campaignToneColor(campaignStateTone(state));
        auto* chip = plainTextLabel(campaignChipLabel(state, m_language) + u"  "_s + QString::number(n), 12, 700, tint);
        // The tint set after the theme's own restyling; a style sheet is the simplest tool here.
        chip->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; }"_s.arg(
            tint.name(QColor::HexRgb), style::withAlpha(tint, 0.13).name(QColor::HexArgb)));
        flow->addWidget(chip);
    }
    // While running, an amber tone shows the hourglass and other tones the sending icon. After the
    // end, "cancelled" shows the stop icon, and any other status the check mark.
    m_statusGlyph->setIcon(campaign.isRunning() ? (line.tone == CampaignTone::amber ? Icon::hourglassEmpty : Icon::send)
                                                : (campaign.status == u"cancelled" ? Icon::stop : Icon::checkCircle));
    m_statusGlyph->setColor(color);
    m_statusText->setText(line.text);
    m_statusText->setStyleSheet(u"QLabel { color: %1; }"_s.arg(color.name(QColor::HexRgb)));
    m_recipientModel->refresh();
    // Chips and status text can change the header's height, so a new measurement is asked for here
    // as well as through the event filter; repeated requests in one turn become one.
    m_progressDelegate->headerChanged();
}

// Sets every property again in each branch because the three cases share one button: after a
// start, for instance, the busy look has to be cleared by the branch for a running campaign. The
// bar is hidden while loading and on an error, when neither list is in front.
void WhatsAppCampaignScreen::refreshBottom()
{
    const WhatsAppCampaignState& s = *m_state;
    m_bottomBar->setVisible(!s.isLoading() && s.errorText().isEmpty());
    const AppColors& c = appColors();
    if (!s.campaign()) {
        const qsizetype n = s.selectedCount();
        m_bottom->setText(n >= 1 ? pick(m_language, u"إرسال التذكير إلى "_s + QString::number(n) + u" مشترك"_s,
                              u"Remind "_s + QString::number(n) + u" subscribers"_s)
                                 : pick(m_language, u"اختر المشتركين"_s, u"Pick subscribers"_s));
        m_bottom->setLook(WaButton::Look::filled);
        m_bottom->setColor(c.accent);
        m_bottom->setIconShown(true);
        // With nobody picked the button asks for a choice and cannot be pressed; while a start is
        // under way it is disabled too, so a second press cannot start another.
        m_bottom->setEnabled(n >= 1 && !s.isStarting());
        m_bottom->setBusy(s.isStarting());
    } else if (s.campaign()->isRunning()) {
        m_bottom->setText(pick(m_language, u"إيقاف الإرسال"_s, u"Stop sending"_s));
        m_bottom->setLook(WaButton::Look::outlined);
        m_bottom->setColor(waRed());
        m_bottom->setIconShown(false);
        m_bottom->setBusy(false);
        m_bottom->setEnabled(true);
    } else {
        m_bottom->setText(pick(m_language, u"تذكير جديد"_s, u"New reminder"_s));
        m_bottom->setLook(WaButton::Look::filled);
        m_bottom->setColor(c.accent);
        m_bottom->setIconShown(false);
        m_bottom->setBusy(false);
        m_bottom->setEnabled(true);
    }
}

QCoro::Task<> WhatsAppCampaignScreen::startCampaign()
{
    QPointer<WhatsAppCampaignScreen> self(this);
    const qsizetype n = m_state->selectedRecipients().size();
    // Checked here as well as on the button, so a call made some other way with nobody picked, or
    // during a start, ends before the question appears.
    if (n == 0 || m_state->isStarting())
        co_return;
    const QString count = QString::number(n);
    const QString estimate = estimateSendingTime(n, m_language);
    const QString message = pick(m_language,
        u"لن تُرسل الرسائل دفعة واحدة: يرسلها الخادم واحدة بعد أخرى، بفاصل زمني بين كل رسالة واستراحة بعد كل 5 رسائل، "
        u"لكي لا يُحظر رقمك.\n\nالمدة المتوقعة: "_s
            + estimate + u". يمكنك إغلاق التطبيق، فالإرسال يستمر، وتتابع من هنا من وصلته الرسالة."_s,
        u"The messages will not go out all at once: the server sends them one after another, spaced out, with a "
        u"pause after every 5, so your number is not banned.\n\nExpected time: "_s
            + estimate + u". You can close the app — sending goes on — and follow here who got it."_s);
    auto asking = askCampaign(this, appColors().accent, Icon::send, message,
        pick(m_language, u"إرسال التذكير إلى "_s + count + u" مشترك؟"_s, u"Remind "_s + count + u" subscribers?"_s),
        pick(m_language, u"ابدأ الإرسال"_s, u"Start sending"_s), pick(m_language, u"إلغاء"_s, u"Cancel"_s),
        u"campaignConfirmStart"_s);
    const bool yes = co_await asking;
    // The screen can be closed and deleted while the question is open, so the weak pointer is
    // tested before any member is touched; without it `m_state` would be read from a dead object.
    if (!self || !yes)
        co_return;
    auto starting = m_state->startCampaign();
    co_await starting;
}

QCoro::Task<> WhatsAppCampaignScreen::stopCampaign()
{
    // Taken before the wait, as in `startCampaign`: after the answer it tells whether the screen
    // still exists. Just the confirm button leads on to the stop; closing the dialog lets the
    // sending go on.
    QPointer<WhatsAppCampaignScreen> self(this);
    auto asking = askCampaign(this, waRed(), Icon::stop,
        pick(m_language, u"من لم تُرسل له الرسالة بعد لن تصله."_s, u"Whoever has not been sent to yet will not be."_s),
        pick(m_language, u"إيقاف الإرسال؟"_s, u"Stop sending?"_s), pick(m_language, u"إيقاف"_s, u"Stop"_s),
        pick(m_language, u"متابعة الإرسال"_s, u"Keep sending"_s), u"campaignConfirmStop"_s);
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    auto stopping = m_state->stopCampaign();
    co_await stopping;
}

void WhatsAppCampaignScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeRoute(this);
        return;
    }
    PageFrame::keyPressEvent(event);
}

// Qt sends show events again, for example when the window is restored, so the visible flag is set
// each time but the first load is started once, guarded by `m_started`. The load waits for the
// next turn of the event loop, letting the page finish showing first.
void WhatsAppCampaignScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    m_state->setPageVisible(true);
    if (!m_started) {
        m_started = true;
        QPointer<WhatsAppCampaignScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                detach(self->m_state->load());
        });
    }
}

// The counterpart of `showEvent`: the state is told that the page is out of sight, while the
// loaded data and `m_started` stay as they are, so coming back does not load from the start.
void WhatsAppCampaignScreen::hideEvent(QHideEvent* event)
{
    PageFrame::hideEvent(event);
    m_state->setPageVisible(false);
}

} // namespace orvex
