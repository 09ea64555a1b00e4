/*
 * Wraps a page and keeps its account's debts in step with the SAS4 session, with a notice or
 * banner laid over the page's lower end. firstFrame waits for a signed-in account, then registers
 * the page's sync with the debts notifier. From then on the notifier's calls and finished session
 * refreshes lead to runPageSync, after which publish shows the verdicts. If the sync still waits
 * for a starting point, the debts tab asks for one in a sheet, and answerSas4DebtsStart carries
 * out the answer. The waiting steps hold the host, part and controller in QPointers, since these
 * can go in the meantime.
 */
#include "app/sas4/ui/sas4_debts_sync_host.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/debts/debts_notifier.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Measuring and painting both use these numbers; a size changed in one of them alone would cut the
// text off or leave a gap.
constexpr int kOverlaySide = 12;
constexpr int kCardPadding = 12;
constexpr int kCardIcon = 22;

QString hostText(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

// The card's text area at `width`: the icon and paddings off.
int overlayTextWidth(int width)
{
    // A card 360 wide leaves 360 - 24 - 22 - 10 = 304 for text. The floor of 40 keeps the wrapping
    // workable while the widget has little or no width.
    return std::max(40, width - 2 * kCardPadding - kCardIcon - 10);
}

// The height of 10'000 is just ample room to wrap in; what comes back is the height the wrapped
// lines take up.
int wrappedHeight(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, text).height();
}

void paintOverlayCard(QWidget* w, const QColor& tone, Icon icon, const QString& title, const QString& body)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The half pixel puts the 1 px border on pixel centres, so it is drawn sharp and stays inside
    // the widget.
    const QRectF card = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(tone, 0.55), 1));
    p.setBrush(style::mixColors(c.surface, tone, 0.12));
    p.drawRoundedRect(card, 14, 14);
    const QRect inner = w->rect().adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    // Positions are written from left to right and mirrored by visualRect: in a card 360 wide the
    // icon's left edge moves from 12 to 360 - 12 - 22 = 326 for Arabic.
    const QRect iconRect
        = QStyle::visualRect(w->layoutDirection(), w->rect(), QRect(inner.left(), inner.top(), kCardIcon, kCardIcon));
    paintIcon(p, iconRect, icon, tone, kCardIcon);
    const QRect textArea = QStyle::visualRect(w->layoutDirection(), w->rect(),
        QRect(inner.left() + kCardIcon + 10, inner.top(), overlayTextWidth(w->width()), inner.height()));
    // Leading has the same value as left; visualAlignment turns it into right when the widget runs
    // from right to left.
    const Qt::Alignment align = Qt::AlignTop | Qt::AlignLeading;
    int y = textArea.top();
    if (!title.isEmpty()) {
        p.setFont(appFont(14, 700));
        p.setPen(c.text);
        const int h = wrappedHeight(p.font(), title, textArea.width());
        p.drawText(QRect(textArea.left(), y, textArea.width(), h),
            int(QStyle::visualAlignment(w->layoutDirection(), align)) | Qt::TextWordWrap, title);
        y += h + 2;
    }
    p.setFont(appFont(13));
    p.setPen(c.secondaryText);
    p.drawText(QRect(textArea.left(), y, textArea.width(), textArea.bottom() - y),
        int(QStyle::visualAlignment(w->layoutDirection(), align)) | Qt::TextWordWrap, body);
}

// Has to follow paintOverlayCard step by step: the same fonts, text width and gap of 2 under a
// title. Without a title, a body 16 high needs 24 + 16 = 40, and the floor raises that to 46 so
// that the 22 px icon keeps its padding.
int overlayCardHeight(const QString& title, const QString& body, int width)
{
    const int tw = overlayTextWidth(width);
    int h = 2 * kCardPadding;
    if (!title.isEmpty())
        h += wrappedHeight(appFont(14, 700), title, tw) + 2;
    h += wrappedHeight(appFont(13), body, tw);
    return std::max(h, kCardIcon + 2 * kCardPadding);
}

// One answer of the start question: a coloured icon, a title and a line under
// it.
class StartOption final : public QAbstractButton
{
public:
    // The tone comes as a function and is called at each paint, so the colour follows the theme
    // where a stored one would go stale.
    StartOption(Icon icon, std::function<QColor()> tone, const QString& title, const QString& subtitle,
        QWidget* parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_tone(std::move(tone)), m_title(title), m_subtitle(subtitle)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // paintEvent draws m_title itself; the button's own text is what accessibility tools read
        // as its name.
        setText(title);
        repaintOnThemeChange(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Margins of 14 on both sides, the 40 px box and a gap of 12 come off: 320 leaves 240 for
        // the text. The floor of 68 is the box with its margins, 40 + 28. A title 20 high over a
        // subtitle of 48 gives 28 + 20 + 4 + 48 = 100.
        const int tw = std::max(40, width - 2 * 14 - 40 - 12);
        return std::max(68,
            2 * 14 + wrappedHeight(appFont(15, 700), m_title, tw) + 4 + wrappedHeight(appFont(12.5), m_subtitle, tw));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QColor tone = m_tone();
        p.setPen(QPen(isDown() ? tone : c.border, 1));
        p.setBrush(isDown() ? style::mixColors(c.card, tone, 0.10) : c.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        const QRect box = QStyle::visualRect(layoutDirection(), rect(), QRect(14, 14, 40, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(tone, 0.16));
        p.drawRoundedRect(box, 12, 12);
        paintIcon(p, box, m_icon, tone, 22);
        // The same sum as in heightForWidth. If the two differ, the lines wrap differently from
        // how they were measured and the subtitle is cut.
        const int tw = std::max(40, width() - 2 * 14 - 40 - 12);
        const QRect text = QStyle::visualRect(layoutDirection(), rect(), QRect(14 + 40 + 12, 14, tw, height() - 28));
        const int align
            = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignTop | Qt::AlignLeading)) | Qt::TextWordWrap;
        p.setFont(appFont(15, 700));
        p.setPen(c.text);
        const int th = wrappedHeight(p.font(), m_title, tw);
        p.drawText(QRect(text.left(), text.top(), tw, th), align, m_title);
        p.setFont(appFont(12.5));
        p.setPen(c.secondaryText);
        p.drawText(QRect(text.left(), text.top() + th + 4, tw, text.height() - th - 4), align, m_subtitle);
    }

private:
    Icon m_icon;
    std::function<QColor()> m_tone;
    QString m_title;
    QString m_subtitle;
};

// The label has no parent yet; the layout it is added to passes it to the sheet. Its colour is
// taken once, when it is made.
QLabel* sheetLabel(const QString& text, const QFont& font, bool muted)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, muted ? appColors().secondaryText : appColors().text);
    label->setPalette(pal);
    return label;
}

} // namespace

int listBottomInset(const QWidget*)
{
    // No safe area on the desktop: the bottom navigation and the space over it.
    return 70 + 44;
}

UnpricedPlansBanner::UnpricedPlansBanner(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(u"s4UnpricedPlansBanner"_s);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this,
        [] { pushPageOrPlaceholder(QString(routes::sas4DebtPrices), u"أسعار الديون"_s, u"Debt prices"_s); });
    repaintOnThemeChange(this);
}

// The plans are stored first, because text() builds the sentence from them. The height depends on
// that sentence, hence the new geometry as well as the repaint.
void UnpricedPlansBanner::setPlans(const QStringList& plans)
{
    m_plans = plans;
    setText(text());
    updateGeometry();
    update();
}

// Built afresh at each call, so that measuring and painting use the current language. Plans A and
// B give "Plans without a debt price: A, B. Tap to set their prices."
QString UnpricedPlansBanner::text() const
{
    // Plan names keep their own direction inside the sentence.
    QStringList isolated;
    for (const QString& plan : m_plans)
        isolated.append(QChar(0x2068) + plan + QChar(0x2069));
    const QString list = isolated.join(hostText(u"، "_s, u", "_s));
    return hostText(u"باقات بلا سعر في الديون: "_s, u"Plans without a debt price: "_s) + list
        + hostText(u". اضغط لتحديد أسعارها."_s, u". Tap to set their prices."_s);
}

// Measures with the same empty title and text that paintEvent draws. The host calls this itself to
// place the banner, which stands in no layout.
int UnpricedPlansBanner::heightForWidth(int width) const
{
    return overlayCardHeight({}, text(), width);
}

QSize UnpricedPlansBanner::sizeHint() const
{
    return {360, heightForWidth(360)};
}

void UnpricedPlansBanner::paintEvent(QPaintEvent*)
{
    paintOverlayCard(this, appColors().amber, Icon::priceCheck, {}, text());
}

Sas4PageMovedNotice::Sas4PageMovedNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"s4PageMovedNotice"_s);
    repaintOnThemeChange(this);
}

void Sas4PageMovedNotice::setMessage(const QString& message)
{
    m_message = message;
    updateGeometry();
    update();
}

// The title is part of the height, so it has to stay the same as the one in paintEvent.
int Sas4PageMovedNotice::heightForWidth(int width) const
{
    return overlayCardHeight(hostText(u"انتقلت هذه الصفحة"_s, u"This page moved"_s), m_message, width);
}

QSize Sas4PageMovedNotice::sizeHint() const
{
    return {360, heightForWidth(360)};
}

void Sas4PageMovedNotice::paintEvent(QPaintEvent*)
{
    paintOverlayCard(
        this, appColors().error, Icon::warning, hostText(u"انتقلت هذه الصفحة"_s, u"This page moved"_s), m_message);
}

Sas4DebtsSyncHost::Sas4DebtsSyncHost(ProviderScope& scope, QWidget* child, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_controller(&scope.read(appStateProvider)),
      m_child(child),
      m_banner(new UnpricedPlansBanner(this)),
      m_notice(new Sas4PageMovedNotice(this)),
      m_memory(std::make_shared<Sas4PageSyncMemory>())
{
    setObjectName(u"s4DebtsSyncHost"_s);
    // setParent hides a widget, so the child has to be shown again. It also lands above the banner
    // and notice made earlier, which placeOverlay raises over it later.
    m_child->setParent(this);
    m_child->show();
    m_banner->hide();
    m_notice->hide();
    // Without a controller or debts part the host still shows its child, but nothing is connected
    // to a session and firstFrame returns at once.
    m_part = m_controller ? m_controller->registry().part<Sas4DebtsPart>() : nullptr;
    m_askTimer.setSingleShot(true);
    setTimerInterval(m_askTimer, kAskDelay);
    // The tab is checked again when the delay ends, as the user may have moved on; otherwise the
    // question would open over another tab.
    connect(&m_askTimer, &QTimer::timeout, this, [this] {
        if (debtsTabShown())
            detach(askStart());
        else
            m_askedStart = false; // asked again on the next visit of the debts tab
    });
    if (m_part) {
        connect(&m_part->sync(), &Sas4DebtsSync::verdictsChanged, this, [this] { publish(); });
        connect(&m_part->sessionPart(), &Sas4SessionPart::changed, this,
            [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
                // A new refresh time means that a refresh has ended. Other session changes leave
                // it alone, and a time that is cleared starts no sync.
                if (next.lastRefresh && next.lastRefresh != previous.lastRefresh)
                    detach(syncAfterRefresh());
                // Covers an account that signs in after the first attempt: firstFrame is tried
                // again as soon as a username is there.
                if (!m_installed && !next.username.isEmpty())
                    firstFrame();
            });
    }
    NavigationChoice<S4Tab>& tabs = scope.read(s4TabProvider);
    connect(&tabs, &NavigationChoiceBase::changed, this, [this] {
        if (debtsTabShown())
            maybeAskStart();
    });
    // Runs once control is back in the event loop, when the constructor has finished. With `this`
    // as context, the call is dropped if the host is destroyed first.
    QTimer::singleShot(0, this, [this] { firstFrame(); });
}

Sas4DebtsSyncHost::~Sas4DebtsSyncHost() = default;

bool Sas4DebtsSyncHost::debtsTabShown() const
{
    return m_scope.read(s4TabProvider).state() == S4Tab::debts;
}

// Does its work once per host. With a blank username or an empty account key it returns without
// setting m_installed, so a later session change can try again.
void Sas4DebtsSyncHost::firstFrame()
{
    if (m_installed || !m_controller || !m_part)
        return;
    const Sas4SessionState& s = m_part->sessionPart().state();
    if (sas4AccountKey(s.username, s.panel).isEmpty() || s.username.trimmed().isEmpty())
        return;
    // The notifier keeps this hook and may call it after the host is gone; it then ends without
    // doing anything.
    QPointer<Sas4DebtsSyncHost> self(this);
    // `self` is used only before the wait. Captures live in the lambda object, not in the
    // coroutine, so they should not be read after it.
    debtsOf(m_controller->registry()).setPanelDebtsSync([self](bool force) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto syncing = self->runPageSync(force);
        co_await syncing;
    });
    // Set before the steps below, so that a session change they cause cannot install the hook a
    // second time.
    m_installed = true;
    publish();
    detach(m_controller->setActiveRouterId(m_part->routerId()));
}

// Returns whether the part really ran a sync, even if the host has gone meanwhile. The verdicts
// are published and the start question considered in either case, because a skipped run can still
// leave a verdict or an open question to show.
QCoro::Task<bool> Sas4DebtsSyncHost::runPageSync(bool force)
{
    QPointer<Sas4DebtsSyncHost> self(this);
    QPointer<Sas4DebtsPart> part = m_part;
    if (!part)
        co_return false;
    auto syncing = part->runFromPage(m_memory, force);
    const bool ran = co_await syncing;
    if (!self)
        co_return ran;
    publish();
    maybeAskStart();
    co_return ran;
}

QCoro::Task<> Sas4DebtsSyncHost::syncAfterRefresh()
{
    QPointer<Sas4DebtsSyncHost> self(this);
    QPointer<AppController> controller = m_controller;
    auto syncing = runPageSync(false);
    const bool ran = co_await syncing;
    // A sync that was skipped brought nothing new, so the list is reloaded only after one that
    // ran, and only once it has ended.
    if (!self || !ran || !controller)
        co_return;
    auto reloading = debtsOf(controller->registry()).refreshDebts(false);
    co_await reloading;
}

// Reached after a sync and on a change of tab. The flag is set before the timer starts, so that a
// second call during the delay does not restart it. It is cleared only if the delay ends on
// another tab; an answer of "Later" is therefore not followed by a new question from this host.
void Sas4DebtsSyncHost::maybeAskStart()
{
    if (!m_part || !m_part->sync().startPending() || m_askedStart || !debtsTabShown())
        return;
    m_askedStart = true;
    m_askTimer.start();
}

QCoro::Task<> Sas4DebtsSyncHost::askStart()
{
    if (!m_controller)
        co_return;
    auto answering = answerSas4DebtsStart(this, *m_controller);
    co_await answering;
}

QCoro::Task<> answerSas4DebtsStart(QWidget* context, AppController& owner)
{
    QPointer<QWidget> self(context);
    QPointer<AppController> controller(&owner);
    auto asking = askDebtsStart(context);
    const QString answer = co_await asking;
    // The part is looked up after the answer, not before the sheet opens, since it can be replaced
    // or removed while the question stands.
    QPointer<Sas4DebtsPart> part = controller ? controller->registry().part<Sas4DebtsPart>() : nullptr;
    if (!self || !part)
        co_return;
    if (answer == u"restore") {
        pushPageOrPlaceholder(
            QString(routes::sas4DebtsRestore), u"استرداد الديون من صفحة ساس أخرى"_s, u"Debts from another SAS page"_s);
        co_return;
    }
    // "Later" and a dismissed sheet both arrive as an empty string and change nothing.
    if (answer != u"now")
        co_return;
    auto starting = part->startNow();
    const CommandResult result = co_await starting;
    // From here on the page is no longer needed, only the controller: if the page closes during
    // the start, the debts are still synced and listed.
    if (!controller)
        co_return;
    if (result.isFailure()) {
        showToast(result.error().message, ToastType::error);
        co_return;
    }
    // The debts from now on: synced (through the page's sync, which shows its verdicts) and listed.
    if (const DebtsNotifier::PanelDebtsSync sync = debtsOf(controller->registry()).panelDebtsSync()) {
        // `sync` is a local copy of the hook, so it lasts through the wait even if another page
        // registers its own. The argument true is the force flag that firstFrame's hook hands to
        // runPageSync.
        auto syncing = sync(true);
        co_await syncing;
    }
    if (!controller)
        co_return;
    // Comes after the sync, so that the list is read with what the sync brought. Without a
    // registered hook this reload is the only step.
    auto reloading = debtsOf(controller->registry()).refreshDebts(false);
    co_await reloading;
}

// A moved page outranks missing prices: with a moved message and two unpriced plans, only the
// notice is shown. Texts and visibility are set before placeOverlay, which needs the first for the
// heights and the second for the room.
void Sas4DebtsSyncHost::publish()
{
    if (!m_part)
        return;
    const Sas4DebtsSync& sync = m_part->sync();
    const bool moved = !sync.pageMovedMessage().isEmpty();
    const bool unpriced = !moved && !sync.unpricedPlans().isEmpty();
    m_notice->setMessage(sync.pageMovedMessage());
    m_banner->setPlans(sync.unpricedPlans());
    m_notice->setVisible(moved);
    m_banner->setVisible(unpriced);
    placeOverlay();
}

void Sas4DebtsSyncHost::placeOverlay()
{
    // In a host 400 wide and 800 high the cards are 376 wide and end at 800 - 114 - 10 = 676, so
    // one 46 high starts at 630.
    const int width = std::max(0, this->width() - 2 * kOverlaySide);
    const int bottom = height() - listBottomInset(this) - 10;
    int room = 0;
    // Both are placed, the hidden one too, so that it already has its position when it is shown.
    // publish lets at most one of them appear, which is why they can share the same spot.
    for (QWidget* w : {static_cast<QWidget*>(m_notice), static_cast<QWidget*>(m_banner)}) {
        const int h = w->heightForWidth(width);
        w->setGeometry(kOverlaySide, bottom - h, width, h);
        w->raise();
        // isHidden tells whether the widget itself was hidden. isVisible would also be false while
        // the host is not on screen yet, and no room would be kept. A card 46 high asks for 66:
        // itself, the 10 below it and 10 above.
        if (!w->isHidden())
            room = h + 20;
    }
    // The pages end that much higher, so that it covers nothing they show: their ends already keep
    // the bottom bar's room, which the notice and banner stand above.
    if (room != m_room) {
        // Stored before the signal, so that a receiver whose new layout leads back here finds no
        // difference and the signal does not repeat. When neither card is shown, the room goes
        // back to 0.
        m_room = room;
        emit overlayRoomChanged(room);
    }
}

void Sas4DebtsSyncHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child is in no layout, so it is sized here. It fills the whole host, also under the
    // cards, which have to be placed again for the new size.
    m_child->setGeometry(rect());
    placeOverlay();
}

Sas4DebtsStartSheet::Sas4DebtsStartSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"s4DebtsStartSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 18);
    column->setSpacing(12);
    column->addWidget(new SheetHandle);
    column->addWidget(sheetLabel(
        hostText(u"من أين تبدأ ديون هذه الصفحة؟"_s, u"Where do this page's debts start?"_s), appFont(18, 800), false));
    column->addWidget(sheetLabel(hostText(u"صفحة ساس هذه جديدة في التطبيق؛ ما فُعّل قبل ربطها لا يُحسب ديناً."_s,
                                     u"This SAS page is new in the app; what was activated before it was "
                                     u"linked "
                                     u"counts as no debt."_s),
        appFont(13), true));
    auto* now = new StartOption(
        Icon::schedule, [] { return appColors().success; }, hostText(u"البدء من الآن"_s, u"Start from now"_s),
        hostText(u"تبدأ الديون من لحظة ربط الصفحة."_s, u"The debts start the moment the page was linked."_s));
    now->setObjectName(u"s4StartNow"_s);
    auto* restore = new StartOption(
        Icon::history, [] { return appColors().amber; },
        hostText(u"استرداد الديون من صفحة إدارة ساس أخرى في Orvex PRO"_s,
            u"Take the debts back from another SAS management page in Orvex PRO"_s),
        hostText(u"جئت من شركة أخرى؟ تنتقل ديون مشتركيك المحفوظة في التطبيق لصفحتك هناك."_s,
            u"Came from another company? Your subscribers' debts kept in the app for your page there come over."_s));
    restore->setObjectName(u"s4StartRestore"_s);
    auto* later = new ElTextButton(hostText(u"لاحقاً"_s, u"Later"_s), [] { return appColors().secondaryText; });
    later->setObjectName(u"s4StartLater"_s);
    column->addWidget(now);
    column->addWidget(restore);
    column->addWidget(later, 0, Qt::AlignHCenter);
    // "now" and "restore" are the words answerSas4DebtsStart compares with; a change here has to
    // be made there too.
    connect(now, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(u"now"_s)); });
    connect(restore, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(u"restore"_s)); });
    connect(later, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    m_now = now;
    m_restore = restore;
    m_later = later;
}

QCoro::Task<QString> askDebtsStart(QWidget* context)
{
    auto* frame = new BottomSheetFrame(QColor(), 22);
    frame->setContent(new Sas4DebtsStartSheet);
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> answer = co_await shown;
    // A sheet closed without an answer becomes an empty string, so the caller has one case for it
    // and for "Later".
    co_return answer ? answer->toString() : QString();
}

} // namespace orvex
