/*
 * Shows one month of activations at a time, with month chips on top, then totals, price chips,
 * filters and the list of users. InventoryState holds the data and does the changes; its changed
 * signal leads to render(), which picks the page to show and goes on to renderMonth() and
 * renderList(). The filters live in the screen and touch what is drawn, not the state. Rows and
 * totals are built anew from the state rather than updated in place, while the search field and
 * the two combo boxes stay for the screen's life. User actions run as coroutines that open a
 * sheet, ask for an amount or a confirmation, and then call the state.
 */
#include "app/debts/ui/inventory_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debt_card.h"
#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/ui/debts_routes.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/formatting.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/router_ref.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Amounts ending in K are thousands: 12.5 becomes 12500 before formatting. Rounding, not cutting,
// keeps a product that lands just under a whole number from losing one unit.
QString moneyText(double amountK)
{
    return formatThousands(qint64(std::llround(amountK * 1000.0)));
}

QWidget* hline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Lets the bare widget paint the background its style sheet names.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(u"background: %1;"_s.arg(appColors().border.name()));
    return line;
}

// Returns the scroll area and, through row, the layout the caller fills with chips. The scroll
// area owns the canvas and the canvas owns the layout, so row is valid just as long as the strip
// lives.
QScrollArea* chipStrip(QHBoxLayout** row, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The height of a 36 pixel chip plus the row's margins of 8 above and 8 below.
    scroll->setFixedHeight(52);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    *row = new QHBoxLayout(canvas);
    (*row)->setContentsMargins(14, 8, 14, 8);
    (*row)->setSpacing(8);
    scroll->setWidget(canvas);
    return scroll;
}

// Empties a layout for refilling, going down into nested layouts. Widgets go through deleteLater
// because a rebuild can start from the click of a chip that sits in this very layout: a price chip
// calls setPriceFilter(), which clears m_monthTop. Until the event loop runs, the old widgets are
// still children of their parent, so a search by object name may meet them.
void inventoryClearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* inner = item->layout())
            inventoryClearLayout(inner);
        // For a nested layout the item is the layout itself, which is why it had to be emptied
        // first: deleting a layout does not delete the widgets in it. Spacers match neither branch
        // and just end here.
        delete item;
    }
}

// The day header of the list: a pill between two fading lines.
class InventoryDayHeader final : public QWidget
{
public:
    InventoryDayHeader(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) { setFixedHeight(30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        p.setFont(appFont(12, 800));
        // The font has to be set on the painter before this line, or the pill would be measured
        // with another one. The 24 extra pixels leave 12 on each side of the text.
        const qreal textWidth = p.fontMetrics().horizontalAdvance(m_text) + 24;
        const QRectF pill((width() - textWidth) / 2.0, 3, textWidth, 24);
        const qreal mid = height() / 2.0;
        QLinearGradient left(0, 0, pill.left(), 0);
        left.setColorAt(0, style::withAlpha(c.border, 0));
        left.setColorAt(1, c.border);
        p.fillRect(QRectF(8, mid, pill.left() - 14, 1), left);
        QLinearGradient right(pill.right(), 0, width(), 0);
        right.setColorAt(0, c.border);
        right.setColorAt(1, style::withAlpha(c.border, 0));
        p.fillRect(QRectF(pill.right() + 6, mid, width() - pill.right() - 14, 1), right);
        p.setPen(QPen(style::withAlpha(c.accent, 0.35), 1));
        p.setBrush(style::withAlpha(c.accent, 0.10));
        p.drawRoundedRect(pill, 12, 12);
        p.setPen(c.accent);
        p.drawText(pill, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// One tile of the totals card.
QWidget* totalTile(Icon icon, qint64 count, double amountK, const QString& label, const QColor& color)
{
    // The tile is made without a parent; the layout that the caller adds it to takes it over.
    const AppColors& c = appColors();
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    auto* glyph = new IconLabel(icon, 20);
    glyph->setColor(color);
    glyph->setFixedSize(24, 24);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* countLabel = plainTextLabel(QString::number(count), 22, 900, color);
    countLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(countLabel);
    QLabel* amount = wrappedTextLabel(moneyText(amountK) + u' ' + translate("currency_symbol"), 11.5, 700, c.text);
    amount->setAlignment(Qt::AlignCenter);
    // Room for two lines and 2 spare pixels, so a long amount wraps once and cannot stretch the
    // card further.
    amount->setMaximumHeight(QFontMetrics(amount->font()).lineSpacing() * 2 + 2);
    column->addWidget(amount);
    QLabel* caption = plainTextLabel(label, 11, 600, c.secondaryText);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return tile;
}

// A rounded box behind other widgets. An invalid colour, the default, stands for the theme's card
// or border colour, looked up at each paint; a colour passed in stays as it was given.
class CardBox final : public QWidget
{
public:
    explicit CardBox(QColor fill = {}, QColor border = {}, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(fill), m_border(border)
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        p.setPen(QPen(m_border.isValid() ? m_border : c.border, 1));
        p.setBrush(m_fill.isValid() ? m_fill : c.card);
        // The half pixel inset puts the centre of the 1 pixel pen inside the widget, so the
        // outline is neither cut off nor smeared over two pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// One entry of the user actions sheet: the icon in a tinted box at the start, the label after it.
class UserActionEntry final : public QAbstractButton
{
public:
    UserActionEntry(Icon icon, const QString& label, QColor color, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
    {
        // The label is kept as the button's own text, which paintEvent() reads back.
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(style::withAlpha(m_color, 0.3), 1));
        // The fill doubles in strength while the entry is held down, which is its sole pressed
        // look.
        p.setBrush(style::withAlpha(m_color, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const Qt::LayoutDirection dir = layoutDirection();
        const QRectF frame(rect());
        // Positions are written for left to right and mirrored inside the frame. In an entry 300
        // wide the box starts at 10, or at 258 when the direction is right to left.
        const QRectF box = visualRect(dir, frame, QRectF(10, (height() - 32) / 2.0, 32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(box, 9, 9);
        paintIcon(p, box, m_icon, m_color, 20);
        // The amber of the discount reads poorly on white: the label takes the theme's text colour
        // there, the icon keeps the entry's colour.
        p.setPen(c.light && m_color == c.amber ? c.text : m_color);
        p.setFont(appFont(14, 700));
        // Starts at 54, which is the box's offset and width plus a gap of 12, and leaves 14 free
        // at the far end.
        const QRectF label = visualRect(dir, frame, QRectF(10 + 32 + 12, 0, width() - (10 + 32 + 12) - 14, height()));
        p.drawText(label, int(startAlignment(dir) | Qt::AlignVCenter), text());
    }

private:
    Icon m_icon;
    QColor m_color;
};

// The sheet of a user's actions: discount (apply or remove) and removal from the month.
class UserActionsSheet final : public QWidget
{
public:
    // Offers the actions for one user and closes its route with the chosen action's string as the
    // answer. It changes nothing itself.
    UserActionsSheet(const ArchiveUser& user, QWidget* parent = nullptr) : QWidget(parent)
    {
        // Laid out right to left whatever the language.
        setLayoutDirection(Qt::RightToLeft);
        const AppColors& c = appColors();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 16);
        column->setSpacing(8);
        column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
        column->addSpacing(4);
        QLabel* name = plainTextLabel(user.shownName(), 15, 800, c.text);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        // The result string is a contract: runUserActions() compares the route's answer with these
        // same words, and the button's object name is made from it too. A new entry needs a
        // matching branch there.
        const auto entry = [&](Icon icon, const char* key, const QColor& color, const QString& result) {
            auto* button = new UserActionEntry(icon, translate(key), color);
            button->setObjectName(u"action_"_s + result);
            connect(button, &QAbstractButton::clicked, this, [this, result] { closeRoute(this, QVariant(result)); });
            column->addWidget(button);
        };
        // The discount entry depends on the user's present state, so a sheet holds one of the two,
        // never both.
        if (!user.isDiscounted)
            entry(Icon::label, "inventory_apply_discount", c.amber, u"apply_discount"_s);
        else
            entry(Icon::label, "inventory_remove_discount", c.amber, u"remove_discount"_s);
        entry(Icon::trash, "inventory_delete_user", c.error, u"delete"_s);
    }
};

} // namespace

// --- InventoryChip -------------------------------------------------------------------------

InventoryChip::InventoryChip(const QString& text, bool historical, QWidget* parent)
    : QAbstractButton(parent), m_historical(historical)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    // Month chips are kept when a theme change leaves their list as it was, so they have to
    // repaint by themselves.
    repaintOnThemeChange(this);
}

void InventoryChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// The 30 pixels are the padding that paintEvent() takes off again: 1 of inset and 14 of margin on
// each side. A text 40 wide gives a chip of 70, a box of 68 and exactly 40 for the text. A
// historical chip adds 48, which covers the mark and leaves 4 to spare. Change these numbers
// together with the ones in paintEvent().
QSize InventoryChip::sizeHint() const
{
    const int textWidth = QFontMetrics(appFont(13, 700)).horizontalAdvance(text());
    return {textWidth + (m_historical ? 48 : 30), 36};
}

void InventoryChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, c.accent);
        fill.setColorAt(1, style::mixColors(c.accent, QColor(Qt::black), 0.25));
        p.setPen(Qt::NoPen);
        // A faint accent shape 1.5 pixels lower serves as the shadow; it must be drawn before the
        // fill that covers most of it.
        p.setBrush(style::withAlpha(c.accent, 0.25));
        p.drawRoundedRect(box.translated(0, 1.5), 18, 18);
        p.setBrush(fill);
        p.drawRoundedRect(box, 18, 18);
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        p.drawRoundedRect(box, 18, 18);
    }
    const QColor ink = m_selected ? c.onAccent : c.text;
    QRectF textBox = box.adjusted(14, 0, -14, 0);
    if (m_historical) {
        // The mark takes 10 to 26 from the box's start and the text begins at 30. Both rectangles
        // are mirrored alike, so they stay clear of each other in a right-to-left layout.
        const QRectF mark = visualRect(layoutDirection(), box, QRectF(box.left() + 10, box.center().y() - 8, 16, 16));
        paintIcon(p, mark, Icon::history, m_selected ? c.onAccent : c.amber, 15);
        textBox = visualRect(layoutDirection(), box, box.adjusted(30, 0, -12, 0));
    }
    p.setFont(appFont(13, 700));
    p.setPen(ink);
    p.drawText(textBox, Qt::AlignCenter, text());
}

// --- InventoryUserRow ----------------------------------------------------------------------

InventoryUserRow::InventoryUserRow(const ArchiveUser& user, int position, const QString& timeText, bool historical,
    bool busy, const QString& language, QWidget* parent)
    : QWidget(parent),
      m_isPaid(user.isPaid),
      m_paid(new IconButton(user.isPaid ? Icon::checkCircle : Icon::checkCircle, 24)),
      m_more(new IconButton(Icon::moreVert, 22))
{
    // The row is a snapshot: paid, busy and historical are read here and not followed later. A
    // change of state shows because renderList() builds new rows.
    const AppColors& c = appColors();
    const QColor green = debts_style::payGreen();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 6, 10);
    row->setSpacing(8);

    QLabel* badge = plainTextLabel(QString::number(position), 11, 800, c.secondaryText);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(26, 26);
    // A radius of 13 on a 26 pixel square makes a circle. The colour is written as HexArgb because
    // the plain name() drops the alpha and would give a solid disc.
    badge->setStyleSheet(u"QLabel { background: %1; border-radius: 13px; }"_s.arg(
        style::withAlpha(c.secondaryText, 0.14).name(QColor::HexArgb)));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* bar = new QWidget;
    bar->setFixedSize(4, 30);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg((user.isPaid ? green : c.error).name()));
    row->addWidget(bar, 0, Qt::AlignVCenter);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    // Names in either script start at the row's reading edge.
    const Qt::Alignment edge = Qt::AlignAbsolute | Qt::AlignVCenter
        | (textDirectionOf(language) == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QLabel* name = wrappedTextLabel(user.shownName(), 14, 700, c.text);
    // AlignAbsolute is part of edge because Qt otherwise swaps left and right in a right-to-left
    // widget, which would put the names at the wrong side.
    name->setAlignment(edge);
    // At most two lines and 2 spare pixels, so a very long name cannot make the row grow without
    // limit.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    middle->addWidget(name);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    QLabel* plan = wrappedTextLabel(user.profileName, 12, 500, c.secondaryText);
    plan->setAlignment(edge);
    plan->setMaximumHeight(QFontMetrics(plan->font()).lineSpacing() * 2 + 2);
    second->addWidget(plan);
    // The bullet belongs to the time: without a time neither is added, and the plan stands alone.
    if (!timeText.isEmpty()) {
        second->addWidget(plainTextLabel(u"•"_s, 12, 500, c.secondaryText));
        QLabel* time = plainTextLabel(timeText, 12, 600, c.secondaryText);
        QFont mono = time->font();
        mono.setFamilies({u"DejaVu Sans Mono"_s, u"monospace"_s});
        time->setFont(mono);
        // Keeps the time's parts in left-to-right order even when the row runs the other way.
        time->setLayoutDirection(Qt::LeftToRight);
        second->addWidget(time);
    }
    // Takes up the spare width, so that the plan and the time stay together at the start.
    second->addStretch(1);
    middle->addLayout(second);
    row->addLayout(middle, 1);

    auto* price = new QVBoxLayout;
    price->setSpacing(1);
    QLabel* amount = plainTextLabel(formatThousands(user.amountFull), 14, 800, user.isDiscounted ? c.amber : c.text);
    amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    price->addWidget(amount);
    // The struck price and the tag need a known base price. With amountFull 20000 and
    // basePriceFull 25000 the column shows 20000 in amber, 25000 struck out and the tag; with
    // basePriceFull 0 the amber amount is the one sign of the discount.
    if (user.isDiscounted && user.basePriceFull > 0) {
        QLabel* base = plainTextLabel(formatThousands(user.basePriceFull), 11, 500, c.secondaryText);
        QFont struck = base->font();
        struck.setStrikeOut(true);
        base->setFont(struck);
        base->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        price->addWidget(base);
        QLabel* tag = plainTextLabel(translate("discount_label"), 10, 800, c.amber);
        tag->setAlignment(Qt::AlignCenter);
        tag->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 1px 6px; }"_s.arg(
            style::withAlpha(c.amber, 0.15).name(QColor::HexArgb)));
        price->addWidget(tag, 0, Qt::AlignTrailing);
    }
    row->addLayout(price);

    m_paid->setObjectName(u"paidButton"_s);
    m_paid->setToolTip(translate(user.isPaid ? "mark_unpaid" : "mark_paid"));
    m_paid->setColor(user.isPaid ? green : c.secondaryText);
    // Busy blocks the paid button alone; the menu button depends on the month being historical.
    m_paid->setEnabled(!busy);
    row->addWidget(m_paid);
    m_more->setObjectName(u"moreButton"_s);
    m_more->setToolTip(translate("more"));
    // A historical month's users have no menu. openUserActions() makes the same check for calls
    // that do not come from this button.
    m_more->setEnabled(!historical);
    m_more->setColor(historical ? style::withAlpha(c.secondaryText, 0.35) : c.secondaryText);
    row->addWidget(m_more);
    // The row passes clicks on as signals and knows no user name; renderList() ties them to the
    // user.
    connect(m_paid, &QAbstractButton::clicked, this, &InventoryUserRow::paidTapped);
    connect(m_more, &QAbstractButton::clicked, this, &InventoryUserRow::moreTapped);
}

void InventoryUserRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor green = debts_style::payGreen();
    // A paid row gets a light wash of green over the card colour, 10 percent on the light theme
    // and 12 on the dark, with a matching border.
    paint::strokedBox(p, rect(), m_isPaid ? style::mixColors(c.card, green, c.light ? 0.10 : 0.12) : c.card,
        m_isPaid ? style::withAlpha(green, 0.45) : c.border);
}

// --- MonthlyInventoryScreen ----------------------------------------------------------------

MonthlyInventoryScreen::MonthlyInventoryScreen(AppController* controller, QWidget* parent)
    : PageFrame(translate("monthly_inventory"), parent),
      m_controller(controller),
      m_language(languageCodeOf()),
      m_pricesButton(new IconButton(Icon::priceCheck, 22)),
      m_refreshButton(new IconButton(Icon::refresh, 22)),
      m_bodyStack(new QStackedLayout),
      m_loadingView(new QWidget),
      m_errorLabel(new QLabel),
      m_content(new QWidget),
      m_monthStack(new QStackedLayout),
      m_monthLoading(new QWidget),
      m_noData(new QLabel),
      m_monthView(new QWidget),
      m_monthTop(new QVBoxLayout),
      m_search(new QLineEdit),
      m_status(new QComboBox),
      m_day(new QComboBox),
      m_listScroll(new QScrollArea)
{
    setObjectName(u"monthlyInventoryScreen"_s);
    // The direction follows the language read at construction. m_language is also what later goes
    // to the rows and to the day grouping, so the whole screen keeps to one language.
    setLayoutDirection(textDirectionOf(m_language));
    // The controller must not be null here; it is used directly, unlike in openDebtPrices(), which
    // checks it.
    const AppState& s = controller->state();
    DebtsNotifier::PanelDebtsSync sync = s.isPanelDebts() ? debtsOf(controller->registry()).panelDebtsSync() : nullptr;
    InventoryState::PanelSync panelSync;
    // Left empty unless panel debts are in use and a sync function was given. The function is
    // copied into the wrapper, which calls it with true each time.
    if (sync)
        panelSync = [sync] { return sync(true); };
    m_state = new InventoryState(controller->client(), s.debtsRouterId(), std::move(panelSync), this);

    m_pricesButton->setObjectName(u"inventoryPrices"_s);
    m_pricesButton->setToolTip(translate("debt_prices"));
    m_refreshButton->setObjectName(u"inventoryRefresh"_s);
    appBar()->setActions({m_pricesButton, m_refreshButton});
    connect(m_pricesButton, &QAbstractButton::clicked, this, &MonthlyInventoryScreen::openDebtPrices);
    connect(m_refreshButton, &QAbstractButton::clicked, this, &MonthlyInventoryScreen::refresh);

    auto* body = new QWidget;
    body->setLayout(m_bodyStack);
    auto* spinner = new QVBoxLayout(m_loadingView);
    spinner->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    m_errorLabel->setObjectName(u"inventoryError"_s);
    // The message is shown as it comes; with automatic detection, text that looks like markup
    // would be rendered as rich text.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setFont(appFont(14, 600));
    m_errorLabel->setContentsMargins(24, 24, 24, 24);
    // Three pages share the body: loading, error and content. Inside the content a second stack
    // does the same for the month, so the month chips stay in view while a month loads.
    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorLabel);
    m_bodyStack->addWidget(m_content);

    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // Sets m_monthChips, which renderMonthChips() fills; it has to happen before the first
    // render() at the end of this constructor.
    content->addWidget(chipStrip(&m_monthChips, m_content));
    content->addWidget(hline(m_content));
    content->addLayout(m_monthStack, 1);
    auto* monthSpinner = new QVBoxLayout(m_monthLoading);
    monthSpinner->addWidget(new CircularSpinner(28, 3), 0, Qt::AlignCenter);
    m_noData->setText(translate("no_data"));
    m_noData->setAlignment(Qt::AlignCenter);
    m_noData->setFont(appFont(14, 600));
    m_monthStack->addWidget(m_monthLoading);
    m_monthStack->addWidget(m_noData);
    m_monthStack->addWidget(m_monthView);

    auto* view = new QVBoxLayout(m_monthView);
    view->setContentsMargins(0, 8, 0, 0);
    view->setSpacing(8);
    m_monthTop->setContentsMargins(0, 0, 0, 0);
    m_monthTop->setSpacing(8);
    // This part is cleared and refilled by renderMonth(). The filters below are outside it, so the
    // search field keeps its focus and cursor while the totals are rebuilt.
    view->addLayout(m_monthTop);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(14, 0, 14, 0);
    filters->setSpacing(6);
    m_search->setObjectName(u"inventorySearch"_s);
    m_search->setFixedHeight(40);
    m_search->setFont(appFont(13));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(translate("inventory_search_placeholder"));
    filters->addWidget(m_search, 1);
    m_status->setObjectName(u"inventoryStatus"_s);
    m_status->setToolTip(translate("inventory_status_filter"));
    // The data strings, not the labels, are what m_filters.status holds and what renderMonth()
    // looks up to select the entry.
    m_status->addItem(translate("inventory_all_status"), u"all"_s);
    m_status->addItem(translate("inventory_only_checked"), u"paid"_s);
    m_status->addItem(translate("inventory_only_unchecked"), u"unpaid"_s);
    m_status->setFixedHeight(40);
    filters->addWidget(m_status);
    m_day->setObjectName(u"inventoryDay"_s);
    m_day->setToolTip(translate("inventory_day_filter"));
    m_day->setFixedHeight(40);
    filters->addWidget(m_day);
    view->addLayout(filters);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->viewport()->setAutoFillBackground(false);
    view->addWidget(m_listScroll, 1);
    setBody(body);

    // Typing rebuilds the list alone; the totals and price chips do not depend on the query.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filters.query = text;
        renderList();
    });
    // activated reports the user's choice and not changes made by code. renderMonth() refills and
    // selects in these boxes, and with currentIndexChanged that would call back into the filters.
    connect(m_status, &QComboBox::activated, this,
        [this](int index) { setStatusFilter(m_status->itemData(index).toString()); });
    connect(m_day, &QComboBox::activated, this, [this](int index) {
        const QVariant day = m_day->itemData(index);
        // The entry for all days carries an invalid QVariant, which becomes an empty filter here;
        // a day entry carries its number.
        setDayFilter(day.isValid() && day.toInt() > 0 ? std::optional<int>(day.toInt()) : std::nullopt);
    });
    connect(m_state, &InventoryState::changed, this, &MonthlyInventoryScreen::render);
    connect(
        m_state, &InventoryState::failed, this, [](const QString& message) { showToast(message, ToastType::error); });
    // Besides the style sheets this renders again, because totals, rows and labels take their
    // colours when they are built.
    const auto restyle = [this] {
        const AppColors& c = appColors();
        m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(c.secondaryText.name()));
        m_noData->setStyleSheet(u"color: %1;"_s.arg(c.secondaryText.name()));
        const QString field
            = u"background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 0 8px;"_s.arg(
                c.inputFill.name(QColor::HexArgb), c.text.name(), c.border.name());
        m_search->setStyleSheet(u"QLineEdit { "_s + field + u" }"_s);
        // The drop-down part drawn by the style has square corners over the rounded box.
        const QString combo = u"QComboBox { "_s + field
            + u" } QComboBox::drop-down { border: none; background: transparent; width: 22px; }"
              u" QComboBox::down-arrow { image: url(:/assets/icons/combo_arrow.svg); width: 12px; height: 12px; }"_s;
        m_status->setStyleSheet(combo);
        m_day->setStyleSheet(combo);
        render();
    };
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, restyle);
    // themeChanged reports later changes only, so the first styling and the first render are made
    // by hand, with the signals already connected.
    restyle();
    // Nothing waits for the load here; its outcome arrives through the state's signals.
    detach(m_state->loadMonths());
}

QList<ArchiveUser> MonthlyInventoryScreen::visibleUsers() const
{
    // A null pointer stands for no loaded month, so the filters can be used before one has
    // arrived.
    return visibleArchiveUsers(m_state->month() ? &*m_state->month() : nullptr, m_filters);
}

// Gives the rows now in the list, or an empty list before the first renderList(). The pointers are
// good until the next one, which replaces the canvas and its rows. Direct children are enough, as
// the rows are created with the canvas as their parent.
QList<InventoryUserRow*> MonthlyInventoryScreen::userRows() const
{
    return m_listCanvas ? m_listCanvas->findChildren<InventoryUserRow*>(Qt::FindDirectChildrenOnly)
                        : QList<InventoryUserRow*>();
}

void MonthlyInventoryScreen::setStatusFilter(const QString& status)
{
    // An empty status counts as "all", so the filter holds a usable word.
    m_filters.status = status.isEmpty() ? u"all"_s : status;
    renderList();
}

void MonthlyInventoryScreen::setPriceFilter(std::optional<double> priceK)
{
    m_filters.priceK = priceK;
    // Redraws the month and not just the list, since the price chips above must show the new
    // choice.
    renderMonth();
}

void MonthlyInventoryScreen::setDayFilter(std::optional<int> day)
{
    m_filters.day = day;
    renderList();
}

// A historical month has its month list loaded again, while any other is refreshed through
// refreshFromRouter(). render() words the button's tooltip by the same test.
void MonthlyInventoryScreen::refresh()
{
    if (m_state->isHistoricalShown())
        detach(m_state->loadMonths());
    else
        detach(m_state->refreshFromRouter());
}

void MonthlyInventoryScreen::openDebtPrices()
{
    if (!m_controller)
        return;
    // The page to open follows from the system in the state's router id, not from whatever router
    // the controller has current.
    const QString routerId = m_state->routerId();
    const bool collector = m_controller->isCollector();
    const RouterSystem system = RouterRef::fromId(routerId).system;
    // Here a collector may pass if the guard for manage_debts lets him: a true answer from it
    // means stop. The other two branches turn collectors away without asking the guard.
    if (system == RouterSystem::earthlink) {
        if (!m_controller || !m_controller->guardCollectorPermission(u"manage_debts"_s))
            pushPageOrPlaceholder(
                QString(routes::earthlinkDebtPrices), appText(u"ar", "debt_prices"), appText(u"en", "debt_prices"));
    } else if (system == RouterSystem::sas4) {
        if (!collector)
            pushPageOrPlaceholder(
                QString(routes::sas4DebtPrices), appText(u"ar", "debt_prices"), appText(u"en", "debt_prices"));
    } else if (!collector) {
        pushRegisteredPage(QString(debts_routes::debtPrices));
    }
}

void MonthlyInventoryScreen::openUserActions(const QString& username)
{
    // Checked before the coroutine starts, so neither the sheet nor a change can be reached from a
    // historical month.
    if (m_state->isHistoricalShown()) {
        showToast(translate("inventory_historical_warning"), ToastType::warning);
        return;
    }
    detach(runUserActions(username));
}

// Shows the sheet, then runs the chosen action to its end. The name is taken by value because a
// reference could die while the coroutine is suspended, for instance with the row that was
// clicked.
QCoro::Task<> MonthlyInventoryScreen::runUserActions(QString username)
{
    // The screen may be closed while a sheet or dialog is up. After each wait for an answer, self
    // is tested before any member is touched; a new step that waits needs the same test.
    QPointer<MonthlyInventoryScreen> self(this);
    const ArchiveUser* found = m_state->month() ? m_state->month()->user(username) : nullptr;
    if (!found)
        co_return;
    // found points into the month's data, which a reload can replace, so the sheet is given a
    // copy. After the first wait the code goes by the user name alone.
    const ArchiveUser user = *found;
    auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 22);
    frame->setContent(new UserActionsSheet(user));
    auto sheet = showModalBottomSheet(this, frame);
    const std::optional<QVariant> picked = co_await sheet;
    // No answer means the sheet was closed without a choice, and nothing is changed.
    if (!self || !picked)
        co_return;
    const QString action = picked->toString();
    const AppColors& c = appColors();
    if (action == u"apply_discount") {
        PaymentRequest request;
        request.title = translate("inventory_apply_discount");
        request.confirmLabel = translate("save");
        // The minimum is 1 because 0 has its own meaning: the removal branch passes 0 to
        // setDiscount().
        request.minAmount = 1;
        request.step = 1000;
        auto ask = askPaymentAmount(this, request);
        const std::optional<PaymentDialogResult> result = co_await ask;
        if (!self || !result)
            co_return;
        auto change = m_state->setDiscount(username, result->amount);
        co_await change;
    } else if (action == u"remove_discount") {
        auto ask = showConfirmDialog(this, c.amber, Icon::label, translate("inventory_remove_discount_confirm"),
            translate("inventory_remove_discount"), translate("confirm"));
        const bool confirmed = co_await ask;
        if (!self || !confirmed)
            co_return;
        auto change = m_state->setDiscount(username, 0);
        co_await change;
    } else if (action == u"delete") {
        auto ask = showConfirmDialog(this, c.error, Icon::trash, translate("inventory_delete_user_confirm"),
            translate("inventory_delete_user"), translate("delete"));
        const bool confirmed = co_await ask;
        if (!self || !confirmed)
            co_return;
        auto change = m_state->deleteUser(username);
        co_await change;
    }
}

// Chooses the page in a fixed order: months loading, then an error, then the month loading, then
// no month, then the month itself. The first case that holds ends the method, so the later steps
// can count on the earlier ones being settled.
void MonthlyInventoryScreen::render()
{
    const bool historical = m_state->isHistoricalShown();
    m_refreshButton->setToolTip(translate(historical ? "refresh" : "refresh_from_router"));
    if (m_state->loadingMonths()) {
        m_bodyStack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_state->error()) {
        m_errorLabel->setText(*m_state->error());
        m_bodyStack->setCurrentWidget(m_errorLabel);
        return;
    }
    m_bodyStack->setCurrentWidget(m_content);
    // Comes before the check for a loading month, so the newly picked chip is already marked while
    // its data is on the way.
    renderMonthChips();
    if (m_state->loadingMonth()) {
        m_monthStack->setCurrentWidget(m_monthLoading);
        return;
    }
    if (!m_state->month()) {
        m_monthStack->setCurrentWidget(m_noData);
        return;
    }
    m_monthStack->setCurrentWidget(m_monthView);
    renderMonth();
}

void MonthlyInventoryScreen::renderMonthChips()
{
    // The key sums up all that the chips show. With month "5" selected, "5" current and "4"
    // historical it reads "5|5c4h". If it equals the last one, the chips stay, and so does the
    // strip's scroll position. Anything new that a chip displays must go into the key, or it will
    // not be refreshed.
    QString key = m_state->selectedMonthKey() + u'|';
    const QList<ArchiveMonthEntry> months = m_state->index() ? m_state->index()->months : QList<ArchiveMonthEntry>();
    for (const ArchiveMonthEntry& e : months)
        key += e.monthKey + (e.isHistorical ? u"h"_s : u"c"_s);
    if (key == m_renderedMonthChips)
        return;
    m_renderedMonthChips = key;
    inventoryClearLayout(m_monthChips);
    for (const ArchiveMonthEntry& e : months) {
        auto* chip = new InventoryChip(e.monthKey, e.isHistorical);
        chip->setObjectName(u"month_"_s + e.monthKey);
        chip->setSelected(e.monthKey == m_state->selectedMonthKey());
        // Copied for the lambda, since e ends with the loop while the chip lives on.
        const QString monthKey = e.monthKey;
        connect(chip, &QAbstractButton::clicked, this, [this, monthKey] { detach(m_state->loadMonth(monthKey)); });
        m_monthChips->addWidget(chip);
    }
    // Keeps the chips at the start of the strip; clearing the layout removed the previous stretch
    // as well.
    m_monthChips->addStretch(1);
}

// Three tiles of equal width with a line between them. The first count is the sum of paid and
// unpaid, but its amount is the month's own total, not a sum made here. The figures are for the
// whole month, whatever filters are set.
QWidget* MonthlyInventoryScreen::totalsCard(const ArchiveMonth& month)
{
    const AppColors& c = appColors();
    auto* card = new CardBox;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(4);
    // Makes a new line on each call, because a widget can stand in one place of a layout only.
    const auto divider = [&] {
        auto* line = new QWidget;
        line->setFixedWidth(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(u"background: %1;"_s.arg(c.border.name()));
        return line;
    };
    row->addWidget(
        totalTile(Icon::people, month.paid + month.unpaid, month.totalAmountK, translate("total"), c.accent), 1);
    row->addWidget(divider());
    row->addWidget(totalTile(Icon::hourglassEmpty, month.unpaid, month.unpaidAmountK, translate("unpaid"), c.error), 1);
    row->addWidget(divider());
    row->addWidget(
        totalTile(Icon::checkCircle, month.paid, month.paidAmountK, translate("paid"), debts_style::payGreen()), 1);
    return card;
}

// Rebuilds what stands above the filters, refills the day box, selects the current status and then
// builds the list. setPriceFilter() can call it at any time, so it first makes sure that a month
// is there.
void MonthlyInventoryScreen::renderMonth()
{
    if (!m_state->month())
        return;
    const ArchiveMonth& month = *m_state->month();
    const AppColors& c = appColors();
    inventoryClearLayout(m_monthTop);
    if (month.isHistorical) {
        auto* banner = new CardBox(style::withAlpha(c.amber, 0.12), style::withAlpha(c.amber, 0.4));
        banner->setObjectName(u"historicalBanner"_s);
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 10, 12, 10);
        auto* mark = new IconLabel(Icon::history, 18);
        mark->setColor(c.amber);
        mark->setFixedSize(20, 20);
        row->addWidget(mark);
        row->addWidget(wrappedTextLabel(translate("inventory_historical_warning"), 12.5, 700, c.amber), 1);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(14, 0, 14, 0);
        holder->addWidget(banner);
        m_monthTop->addLayout(holder);
    }
    auto* totals = new QHBoxLayout;
    totals->setContentsMargins(14, 0, 14, 0);
    totals->addWidget(totalsCard(month));
    m_monthTop->addLayout(totals);

    // Grouped from the whole month and not from the filtered users, so the other prices can still
    // be chosen while one is active.
    const QList<ArchiveCodeTotal> groups = archivePriceGroups(month);
    if (!groups.isEmpty()) {
        QHBoxLayout* strip = nullptr;
        m_monthTop->addWidget(chipStrip(&strip, m_monthView));
        auto* all = new InventoryChip(translate("all"), false);
        all->setObjectName(u"price_all"_s);
        all->setSelected(!m_filters.priceK);
        connect(all, &QAbstractButton::clicked, this, [this] { setPriceFilter(std::nullopt); });
        strip->addWidget(all);
        for (const ArchiveCodeTotal& g : groups) {
            // The first arg() fills in the count and the second call the two places left: 3 users
            // at 25000 put 3 before the sign and the formatted 25000 with the currency after it.
            auto* chip = new InventoryChip(
                u"%1 × %2 %3"_s.arg(g.count).arg(formatThousands(g.amountFull), translate("currency_symbol")), false);
            chip->setObjectName(u"price_"_s + QString::number(g.amountFull));
            // Doubles can be compared exactly here because a chip puts its own amountK into the
            // filter unchanged.
            const bool selected = m_filters.priceK && *m_filters.priceK == g.amountK;
            chip->setSelected(selected);
            const double priceK = g.amountK;
            // A click on the selected chip clears the filter. The captured selected stays true to
            // the filter because setPriceFilter() builds new chips.
            connect(chip, &QAbstractButton::clicked, this,
                [this, priceK, selected] { setPriceFilter(selected ? std::nullopt : std::optional<double>(priceK)); });
            strip->addWidget(chip);
        }
        strip->addStretch(1);
    }

    // The box offers just the days that occur in this month, and is hidden when there are none.
    const QList<int> days = archiveActivationDays(month);
    m_day->setVisible(!days.isEmpty());
    m_day->clear();
    m_day->addItem(translate("inventory_all_days"), QVariant());
    for (int d : days)
        m_day->addItem(translate("inventory_day_header").replace(u"%s"_s, QString::number(d)), d);
    const int dayIndex = m_filters.day ? m_day->findData(*m_filters.day) : 0;
    m_day->setCurrentIndex(dayIndex < 0 ? 0 : dayIndex);
    m_status->setCurrentIndex(std::max(0, m_status->findData(m_filters.status)));
    renderList();
}

// Builds a new canvas with the filtered users and swaps it in. It also runs when a filter changes
// with no month loaded, and then shows the empty message.
void MonthlyInventoryScreen::renderList()
{
    // Saved first, because setWidget() puts the scroll bars back to the start. Without this the
    // list would jump to the top whenever a user is marked as paid.
    const int scroll = m_listScroll->verticalScrollBar()->value();
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(14, 4, 14, 16);
    column->setSpacing(6);
    const QList<ArchiveUser> users = visibleUsers();
    const bool historical = m_state->isHistoricalShown();
    if (users.isEmpty()) {
        // Tells a month without users from one whose users are all filtered out, as each has its
        // own message.
        const bool hasUsers = m_state->month() && !m_state->month()->users.isEmpty();
        QLabel* empty = plainTextLabel(translate(hasUsers ? "inventory_no_matches" : "inventory_no_users_in_month"), 14,
            600, appColors().secondaryText);
        empty->setObjectName(u"inventoryEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addSpacing(40);
        column->addWidget(empty);
    }
    for (const InventoryListRow& row : inventoryListRows(users, m_language)) {
        if (row.isHeader) {
            // Users without a known day are headed by a dash.
            const QString text
                = row.day ? translate("inventory_day_header").replace(u"%s"_s, QString::number(*row.day)) : u"—"_s;
            column->addWidget(new InventoryDayHeader(text, canvas));
            continue;
        }
        // userIndex counts in the filtered list that was passed to inventoryListRows(), so it must
        // be looked up in users and not in the month's full list.
        const ArchiveUser& user = users[row.userIndex];
        auto* item = new InventoryUserRow(
            user, row.position, row.timeText, historical, m_state->isBusy(user.username), m_language, canvas);
        // The click handlers keep the name and not the user: by the time of the click the state
        // may hold other data, and it looks the user up again by name.
        const QString username = user.username;
        connect(item, &InventoryUserRow::paidTapped, this, [this, username] { detach(m_state->togglePaid(username)); });
        connect(item, &InventoryUserRow::moreTapped, this, [this, username] { openUserActions(username); });
        column->addWidget(item);
    }
    column->addStretch(1);
    // The scroll area takes over the new canvas and deletes the previous one together with its
    // rows.
    m_listScroll->setWidget(canvas);
    m_listCanvas = canvas;
    // If the new list is shorter, the scroll bar cuts the old position to its own maximum.
    m_listScroll->verticalScrollBar()->setValue(scroll);
}

} // namespace orvex
