/*
 * Lets a user find a subscriber and add a special debt for them, or reach them by phone or chat.
 * The search text goes to the debts notifier, whose state changes come back through `changed` and
 * rebuild the list of rows; without a controller the list comes from `showSubscribers`. Tapping a
 * row closes the sheet and opens the quick actions, carrying along the same add-debt callback.
 * There, a debt amount is asked for first, and the callback runs only after the sheet has been
 * told to close. The asynchronous steps hold a guarded pointer to their sheet, because it can go
 * away while they wait.
 */
#include "app/debts/ui/add_debt_sheet.h"
#include "app/debts/debts_notifier.h"

#include "app/base/detach.h"
#include "app/base/phone_links.h"
#include "app/base/texts.h"
#include "app/debts/ui/debt_card.h"
#include "app/debts/ui/debts_style.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/initials_avatar.h"
#include "app/kit/modal_route.h"
#include "app/kit/quick_action_tile.h"
#include "app/kit/ui_style.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/session/app_controller.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Takes the first character of up to two words: "north gate two" gives "NG" and "north" gives "N".
// A blank title gives "?", so the avatar circle is not left without text. Skipping empty parts is
// what makes `at(0)` valid for each word.
QString initialsOf(const QString& title)
{
    const QStringList words = title.simplified().split(u' ', Qt::SkipEmptyParts);
    QString out;
    for (const QString& w : words) {
        out += w.at(0).toUpper();
        if (out.size() == 2)
            break;
    }
    return out.isEmpty() ? u"?"_s : out;
}

} // namespace

// Builds a `tel:` link from the trimmed number. A blank number gives an empty URL, which
// `openAndClose` takes as nothing to open.
QUrl telLinkOf(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url;
    url.setScheme(u"tel"_s);
    // Decoded mode takes the text literally, so a percent sign in the number is not read as the
    // start of an escape.
    url.setPath(trimmed, QUrl::DecodedMode);
    return url;
}

// ---- row

DebtSubscriberRow::DebtSubscriberRow(const DebtSubscriber& subscriber, QWidget* parent)
    : QAbstractButton(parent), m_subscriber(subscriber)
{
    setCursor(Qt::PointingHandCursor);
    // The row paints its own text, so assistive tools need the title set here to have something to
    // read.
    setAccessibleName(title());
    repaintOnThemeChange(this);
}

// Falls back to the username when there is no name. With both empty the title is empty too, and
// the avatar shows "?".
QString DebtSubscriberRow::title() const
{
    return m_subscriber.subscriberName.isEmpty() ? m_subscriber.pppUsername : m_subscriber.subscriberName;
}

// Gives the username only when the name already fills the title, so the same text is not shown
// twice. An empty result makes the painter centre the title alone.
QString DebtSubscriberRow::subtitle() const
{
    return !m_subscriber.subscriberName.isEmpty() && !m_subscriber.pppUsername.isEmpty() ? m_subscriber.pppUsername
                                                                                         : QString();
}

QSize DebtSubscriberRow::sizeHint() const
{
    return {300, 64};
}

void DebtSubscriberRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The 2.5 inset at top and bottom leaves a 59-high card in a 64-high row, which separates
    // neighbouring cards. The half-pixel inset at the sides keeps the thin border inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    QPainterPath card;
    card.addRoundedRect(box, 14, 14);
    p.fillPath(card, isDown() ? style::withAlpha(c.accent, 0.12) : c.card);
    p.setPen(QPen(c.border, 0.6));
    p.drawPath(card);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are written for left to right and mirrored here. In a row 300 wide, the avatar at
    // 12 to 52 lands at 248 to 288 when the layout is right to left.
    auto visual = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r; };
    const QRectF avatar = visual(QRectF(12, box.center().y() - 20, 40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.accent, 0.16));
    p.drawEllipse(avatar);
    p.setPen(c.accent);
    p.setFont(appFont(14, 800));
    p.drawText(avatar, Qt::AlignCenter, initialsOf(title()));

    const QRectF chevron = visual(QRectF(box.right() - 34, box.center().y() - 12, 24, 24));
    paintIcon(p, chevron, rtl ? Icon::chevronLeft : Icon::chevronRight, c.accent, 22);

    const qreal textLeft = 62;
    // Keeps the text clear of the chevron: at width 300 the card is 299 wide, so the text gets 193
    // and ends at 255, while the chevron starts at 265.5. Changing the avatar or chevron size
    // means changing these numbers too.
    const qreal textWidth = box.width() - textLeft - 44;
    // The side is already chosen from the direction, so the alignment is absolute; otherwise Qt
    // could swap left and right a second time.
    const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QString sub = subtitle();
    p.setPen(c.text);
    p.setFont(appFont(14, 600));
    // Alone, the title is centred over the full card height. With a subtitle it takes the band
    // from 8 to 30 below the card's top, and the subtitle starts at 30.
    const QRectF titleBox = visual(
        QRectF(textLeft, sub.isEmpty() ? box.top() : box.top() + 8, textWidth, sub.isEmpty() ? box.height() : 22));
    p.drawText(titleBox, align, p.fontMetrics().elidedText(title(), Qt::ElideRight, int(textWidth)));
    if (!sub.isEmpty()) {
        p.setPen(c.secondaryText);
        p.setFont(appFont(12));
        p.drawText(visual(QRectF(textLeft, box.top() + 30, textWidth, 20)), align,
            p.fontMetrics().elidedText(sub, Qt::ElideRight, int(textWidth)));
    }
}

// ---- sheet

AddDebtSheet::AddDebtSheet(AppController* controller, AddSpecialDebt addDebt, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_addDebt(std::move(addDebt))
{
    setObjectName(u"addDebtSheet"_s);
    // The sheet reads right to left in both languages, as the debts screen's sheets do.
    setLayoutDirection(Qt::RightToLeft);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 900;
    // The minimum is 85% of the available height, capped at 720: a height of 800 gives 680, and
    // 1000 gives 720 rather than 850. With no screen, the assumed 900 also ends at the cap.
    setMinimumHeight(std::min(720, int(screenHeight * 0.85)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(10);
    auto* handle = new TintedPanel(
        [] { return appColors().light ? QColor(0xE2, 0xE4, 0xEA) : style::withAlpha(Qt::white, 0.12); }, 2, 1, 0, this);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = plainLabel(
        translate("add_debt_for_subscriber"), 16, 800, [] { return appColors().text; }, this);
    title->setContentsMargins(16, 4, 16, 0);
    column->addWidget(title);
    m_search = new BoxedTextField(QString(), Icon::search, 1, this);
    m_search->setObjectName(u"search"_s);
    m_search->setHint(translate("search_name_or_phone"));
    m_search->setContentsMargins(16, 0, 16, 0);
    // The stored query is put back before `textChanged` is connected, so restoring it is not
    // reported to the notifier as a new search.
    if (m_controller)
        m_search->setText(debtsOf(m_controller->registry()).state().subscribersQuery);
    column->addWidget(m_search);
    connect(m_search, &BoxedTextField::textChanged, this, [this](const QString& text) {
        if (m_controller)
            debtsOf(m_controller->registry()).setDebtSubscriberQuery(text);
    });

    m_spinner = new CircularSpinner(26, 2.6, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    auto* emptyIcon = new QLabel(QString(QChar(char16_t(Icon::search))), m_empty);
    emptyIcon->setFont(iconFont(40));
    recolorLabel(emptyIcon, appColors().secondaryText);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(plainLabel(
                               translate("no_results"), 14, 600, [] { return appColors().secondaryText; }, m_empty),
        0, Qt::AlignHCenter);
    column->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because `setWidget` hands its ownership to the scroll area.
    auto* listHolder = new QWidget;
    listHolder->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(16, 4, 16, 24);
    m_list->setSpacing(4);
    // This stretch must stay the last item: it pushes a short list to the top, and `rebuild`
    // inserts rows just before it.
    m_list->addStretch(1);
    m_scroll->setWidget(listHolder);
    column->addWidget(m_scroll, 1);

    if (m_controller) {
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this,
            [this](const DebtsState& before, const DebtsState& now) {
                // The notifier's state covers more than this list, so changes to other parts are
                // ignored here.
                if (before.subscribers != now.subscribers || before.subscribersLoading != now.subscribersLoading)
                    rebuild();
            });
        // The last search shows at once and loads again.
        QPointer<AppController> controller = m_controller;
        // The load starts once control returns to the event loop, after the constructor has
        // finished. Having `this` as context cancels it if the sheet is destroyed first, and the
        // guarded pointer covers a controller that is gone by then.
        QTimer::singleShot(0, this, [controller] {
            if (controller)
                detach(debtsOf(controller->registry()).loadDebtSubscribers());
        });
    }
    rebuild();
}

// `isVisibleTo` reports whether the widget would show along with the sheet, so the answer holds
// even before the sheet itself is on screen. `showsLoading` relies on the same thing.
bool AddDebtSheet::showsEmpty() const
{
    return m_empty->isVisibleTo(this);
}

bool AddDebtSheet::showsLoading() const
{
    return m_spinner->isVisibleTo(this);
}

// Brings the spinner, the empty notice and the rows in line with the current state. It can be
// called at any time, and does little when the list has not changed.
void AddDebtSheet::rebuild()
{
    const bool loading = m_controller && debtsOf(m_controller->registry()).state().subscribersLoading;
    const QList<DebtSubscriber> list = m_controller ? debtsOf(m_controller->registry()).state().subscribers : m_preview;
    m_spinner->setVisible(loading);
    // An empty list counts as "no results" only once loading is over, so the notice and the
    // spinner never show together.
    m_empty->setVisible(!loading && list.isEmpty());
    // The same list keeps its existing rows, so a change in the loading flag alone does not
    // recreate them.
    if (list == m_shown && !m_rows.isEmpty())
        return;
    m_shown = list;
    // Deferred deletion keeps a row alive until control returns to the event loop, even if the
    // rebuild was reached from that row's own signal.
    for (DebtSubscriberRow* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    for (const DebtSubscriber& s : list) {
        auto* row = new DebtSubscriberRow(s);
        // Inserting at count minus one keeps the list's order and leaves the stretch at the end.
        // The layout also gives the parentless row its parent.
        m_list->insertWidget(m_list->count() - 1, row);
        // The subscriber is captured by value because `list` ends with this call.
        connect(row, &QAbstractButton::clicked, this, [this, s] { choose(s); });
        m_rows.append(row);
    }
}

// Has an effect on the rows only when there is no controller; with one, `rebuild` reads the
// notifier's list instead.
void AddDebtSheet::showSubscribers(const QList<DebtSubscriber>& list)
{
    m_preview = list;
    rebuild();
}

void AddDebtSheet::choose(const DebtSubscriber& subscriber)
{
    // The sheet goes first; its quick actions open over the screen it came from.
    QWidget* context = parentWidget() ? window() : nullptr;
    // Copied because the callback has to outlast this sheet: the quick actions call it later,
    // after an amount has been entered.
    AddSpecialDebt addDebt = m_addDebt;
    const bool showPhone = mayShowPhone(m_controller);
    closeRoute(this);
    showSubscriberQuickActions(context, subscriber, addDebt, showPhone);
}

void AddDebtSheet::paintEvent(QPaintEvent*) { }

// ---- quick actions

SubscriberQuickActions::SubscriberQuickActions(
    const DebtSubscriber& subscriber, AddSpecialDebt addDebt, bool showPhone, QWidget* parent)
    : QWidget(parent), m_subscriber(subscriber), m_addDebt(std::move(addDebt))
{
    setObjectName(u"subscriberQuickActions"_s);
    // Right to left whatever the language, as the add-debt sheet it comes from.
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);
    column->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);
    column->addSpacing(14);

    const QString name = subscriber.subscriberName.isEmpty() ? subscriber.pppUsername : subscriber.subscriberName;
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new InitialsAvatar(name, 48, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = plainLabel(
        name, 16, 800, [] { return appColors().text; }, this);
    m_title->setObjectName(u"quickActionsTitle"_s);
    // Beside the avatar whatever script the name is written in.
    m_title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    names->addWidget(m_title);
    if (showPhone && !subscriber.phoneNumber.isEmpty()) {
        auto* phone = plainLabel(
            subscriber.phoneNumber, 12, 500, [] { return appColors().secondaryText; }, this);
        phone->setObjectName(u"quickActionsPhone"_s);
        // A number reads left to right, on the sheet's side.
        phone->setLayoutDirection(Qt::LeftToRight);
        phone->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        names->addWidget(phone);
    }
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(16);

    m_special = new QuickActionTile(Icon::addCircle, translate("add_special_debt"), appColors().amber, this);
    m_special->setObjectName(u"addSpecialDebt"_s);
    column->addWidget(m_special);
    connect(m_special, &QAbstractButton::clicked, this, [this] { detach(addSpecialDebt()); });

    // Trimmed before the test, so a number made only of spaces gets neither the call nor the chat
    // tile.
    const QString phone = subscriber.phoneNumber.trimmed();
    if (showPhone && !phone.isEmpty()) {
        column->addSpacing(10);
        m_call = new QuickActionTile(Icon::phone, translate("call_phone"), appColors().accent, this);
        m_call->setObjectName(u"callPhone"_s);
        column->addWidget(m_call);
        connect(m_call, &QAbstractButton::clicked, this,
            [this] { detach(openAndClose(telLinkOf(m_subscriber.phoneNumber), false)); });
        column->addSpacing(10);
        m_whatsApp = new QuickActionTile(Icon::chat, translate("whatsapp_chat"), QColor(0x25, 0xD3, 0x66), this);
        m_whatsApp->setObjectName(u"whatsAppChat"_s);
        column->addWidget(m_whatsApp);
        connect(m_whatsApp, &QAbstractButton::clicked, this,
            [this] { detach(openAndClose(whatsAppChatLink(m_subscriber.phoneNumber), true)); });
    }
}

QString SubscriberQuickActions::title() const
{
    return m_title->text();
}

// Opens the link if it can, then closes the sheet in either case. The URL is taken by value
// because the caller's temporary would not last across the wait.
QCoro::Task<> SubscriberQuickActions::openAndClose(QUrl url, bool external)
{
    QPointer<SubscriberQuickActions> self(this);
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    // The launcher decides what it may open; a link it refuses is left alone without a word.
    if (url.isValid() && !url.isEmpty() && launcher && launcher->canOpen(url)) {
        // A failed launch is swallowed so that control still reaches the close below.
        try {
            auto opening
                = launcher->open(url, external ? LaunchMode::ExternalApplication : LaunchMode::PlatformDefault);
            co_await opening;
        } catch (...) { }
    }
    if (self)
        closeRoute(self);
}

// Asks for an amount and a note, then closes the sheet and hands the result to the callback. If
// the dialog gives no result, the quick actions stay open.
QCoro::Task<> SubscriberQuickActions::addSpecialDebt()
{
    QPointer<SubscriberQuickActions> self(this);
    PaymentRequest request;
    request.title = translate("add_special_debt");
    request.confirmLabel = translate("add_debt");
    request.withNote = true;
    // These are the only amount limits set here; the result goes on to the callback just as the
    // dialog returns it.
    request.minAmount = 1000;
    request.step = 1000;
    request.maxAmount = 100'000'000;
    auto asking = askPaymentAmount(this, request);
    const std::optional<PaymentDialogResult> result = co_await asking;
    // The guard is tested before any member is touched, since the sheet may have been destroyed
    // while the dialog was open.
    if (!self || !result)
        co_return;
    // Both are copied before closing, so the call below does not read members of a sheet that is
    // on its way out.
    const DebtSubscriber subscriber = m_subscriber;
    const AddSpecialDebt addDebt = m_addDebt;
    closeRoute(this);
    if (addDebt)
        addDebt(subscriber, *result);
}

// Draws nothing itself; the background colour is given to the frame that holds the sheet.
void SubscriberQuickActions::paintEvent(QPaintEvent*) { }

void showAddDebtSheet(QWidget* context, AppController* controller, AddSpecialDebt addDebt)
{
    auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 24);
    auto* sheet = new AddDebtSheet(controller, std::move(addDebt));
    // The frame also receives the list's scroll area, looked up by type. Another scroll area added
    // to the sheet could be found in its place.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>());
    frame->setExtent({0.85, 0.5, 0.95});
    detach(showModalBottomSheet(context, frame));
}

void showSubscriberQuickActions(
    QWidget* context, const DebtSubscriber& subscriber, AddSpecialDebt addDebt, bool showPhone)
{
    // Unlike the add-debt sheet, this one passes no scroll area and sets no extent.
    auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 24);
    frame->setContent(new SubscriberQuickActions(subscriber, std::move(addDebt), showPhone));
    detach(showModalBottomSheet(context, frame));
}

} // namespace orvex
