/*
 * Shows one subscriber in a bottom sheet: the stored subscription data together with the live
 * state of the PPP session. A PppStatusPoller supplies the live part, and each of its changed
 * signals runs rebuild(), which clears the body and lays it out again from the poller's state and
 * the stored subscriber. Showing and hiding the sheet tells the poller whether the page is
 * visible. The text sections are made from InfoLine records by infoSection(), and
 * openSubscriberDetails() wraps the sheet in a frame and waits for it.
 */
#include "app/subscribers/ui/subscriber_details_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/routers/ppp_status_poller.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/subscriber_format.h"
#include "app/subscribers/ui/subscriber_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One row of a section. An empty onTap makes it a plain row, a set one a TapLine with an icon and
// an underlined value. leftToRight is for values such as phone numbers and addresses, whose order
// must not turn in a right-to-left layout.
struct InfoLine
{
    InfoLine(QString l, QString v, bool ltr = false, std::function<void()> tap = {})
        : label(std::move(l)), value(std::move(v)), leftToRight(ltr), onTap(std::move(tap))
    { }
    QString label;
    QString value;
    bool leftToRight = false;
    std::function<void()> onTap;
};

// A line whose value opens something when tapped.
class TapLine final : public QWidget
{
public:
    explicit TapLine(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing outside the row cancels the tap.
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

AppCard* infoSection(const QString& title, Icon icon, const QColor& color, const QList<InfoLine>& lines)
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    card->setPadding(14);
    card->setGlow(3);
    card->setObjectName(u"infoSection"_s);
    auto* body = card->contentLayout();
    body->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* badge = new IconLabel(icon, 18);
    badge->setColor(color);
    badge->setFixedSize(30, 30);
    head->addWidget(badge);
    head->addWidget(wrappedTextLabel(title, 14, 800, c.text), 1);
    body->addLayout(head);
    for (const InfoLine& line : lines) {
        QWidget* row = line.onTap ? new TapLine(line.onTap) : new QWidget;
        // lineTexts() finds the rows by this name and reads the "line" property set next, so it
        // does not depend on how the labels show the text.
        row->setObjectName(u"infoLine"_s);
        row->setProperty("line", QString(line.label + u": "_s + line.value));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->addWidget(wrappedTextLabel(line.label, 12.5, 600, c.secondaryText));
        rowLayout->addStretch(1);
        if (line.onTap) {
            auto* open = new IconLabel(Icon::share, 14);
            open->setColor(c.accent);
            rowLayout->addWidget(open);
        }
        QLabel* value = wrappedTextLabel(line.value, 13, 800, line.onTap ? c.accent : c.text);
        // Keeps the value whole on one line.
        value->setWordWrap(false);
        if (line.onTap) {
            QFont f = value->font();
            f.setUnderline(true);
            value->setFont(f);
        }
        if (line.leftToRight)
            value->setLayoutDirection(Qt::LeftToRight);
        rowLayout->addWidget(value);
        body->addWidget(row);
    }
    return card;
}

QWidget* rateTile(Icon icon, const QString& label, const QString& value, const QColor& color)
{
    auto* card = new AppCard;
    card->setPlain(true);
    card->setPadding(12);
    card->setBackground(style::withAlpha(color, 0.10));
    card->setBorderColor(style::withAlpha(color, 0.35));
    auto* l = card->contentLayout();
    l->setSpacing(4);
    auto* badge = new IconLabel(icon, 18);
    badge->setColor(color);
    l->addWidget(badge, 0, Qt::AlignLeading);
    l->addWidget(wrappedTextLabel(label, 12, 700, appColors().secondaryText));
    l->addWidget(wrappedTextLabel(value, 16, 800, color));
    return card;
}

} // namespace

// The initialiser of m_poller reads m_routerId and m_subscriber, so the class has to declare both
// before it; the parameters they came from have been moved out by then. The poller is a child of
// the sheet and goes with it.
SubscriberDetailsSheet::SubscriberDetailsSheet(
    QString routerId, Subscriber subscriber, std::shared_ptr<BackendClient> client, QWidget* parent)
    : QWidget(parent),
      m_routerId(std::move(routerId)),
      m_subscriber(std::move(subscriber)),
      m_poller(new PppStatusPoller(std::move(client), m_routerId, m_subscriber.username, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(12);
    const QString display = m_subscriber.subscriberName.isEmpty() ? m_subscriber.username : m_subscriber.subscriberName;
    m_header = new SubscriberHeader(display, m_subscriber.username, sessionPill(online()));
    column->addWidget(m_header);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"detailsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    m_body->layout()->setSpacing(12);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);

    connect(m_poller, &PppStatusPoller::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<PppSessionStatus> SubscriberDetailsSheet::status() const
{
    return m_poller->status();
}

bool SubscriberDetailsSheet::isLoading() const
{
    return m_poller->loading();
}

bool SubscriberDetailsSheet::isRequestRunning() const
{
    return m_poller->isLoadRunning();
}

QString SubscriberDetailsSheet::errorText() const
{
    return m_poller->error();
}

bool SubscriberDetailsSheet::isPolling() const
{
    return m_poller->isPolling();
}

void SubscriberDetailsSheet::pollTick()
{
    m_poller->tick();
}

// A live reading wins over the flag stored with the subscriber: one listed as online whose reading
// says offline counts as offline. The stored flag answers only while there is no reading.
bool SubscriberDetailsSheet::online() const
{
    const std::optional<PppSessionStatus>& live = m_poller->status();
    return live ? live->online : m_subscriber.isOnline;
}

void SubscriberDetailsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poller->setPageVisible(true);
}

void SubscriberDetailsSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poller->setPageVisible(false);
}

// Finishes when the poller's load does. It redraws nothing itself; that is left to the changed
// signal.
QCoro::Task<> SubscriberDetailsSheet::refresh()
{
    auto reading = m_poller->load();
    co_await reading;
}

QStringList SubscriberDetailsSheet::lineTexts() const
{
    QStringList out;
    for (const QWidget* w : m_body->findChildren<QWidget*>(u"infoLine"_s))
        out << w->property("line").toString();
    return out;
}

// Shows at most one status block below the subscription section. Spinner and error need a missing
// reading, so while the poller holds one, a running load or a failure leaves it on screen. An
// online reading gives the current session and an offline one the last logout; without a reading,
// a load or an error the block is left out.
void SubscriberDetailsSheet::rebuild()
{
    const std::optional<PppSessionStatus>& live = m_poller->status();
    const bool loading = m_poller->loading();
    const QString error = m_poller->error();
    const QString lang = languageCodeOf();
    const AppColors& c = appColors();
    m_header->setPill(sessionPill(online()));
    QLayout* layout = m_body->layout();
    discardLayoutItems(layout);

    if (live && live->online) {
        auto* tiles = new QWidget;
        auto* row = new QHBoxLayout(tiles);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The rates are counted from the router's side: what it transmits is the subscriber's
        // download. The totals further down pair sessionTxBytes with the download in the same way.
        row->addWidget(rateTile(Icon::download, appText(lang, "download"), formatBitRate(live->txRateBps), c.success));
        row->addWidget(rateTile(Icon::upload, appText(lang, "upload"), formatBitRate(live->rxRateBps), c.accent));
        layout->addWidget(tiles);
    }

    QList<InfoLine> sub;
    if (!m_subscriber.profile.isEmpty())
        sub << InfoLine{appText(lang, "profile"), m_subscriber.profile};
    if (!m_subscriber.phone.isEmpty())
        sub << InfoLine{appText(lang, "phone_number"), m_subscriber.phone, true};
    // A date that cannot be parsed leaves "-" as the expiry and drops the remaining time, which
    // has nothing to count towards.
    const auto expiry = parseExpirationDate(m_subscriber.expirationDate);
    sub << InfoLine{appText(lang, "expiration_date"), expiry ? formatExpiryDateTime(*expiry, lang) : u"-"_s, true};
    if (expiry)
        sub << InfoLine{appText(lang, "time_remaining"), expiryCountdownText(lang, *expiry)};
    // Either flag alone is enough for the row, which is left out when neither is set.
    if (m_subscriber.disabled || m_subscriber.isManuallyDisabled)
        sub << InfoLine{appText(lang, "user_status"), appText(lang, "disabled")};
    layout->addWidget(infoSection(appText(lang, "subscription_section"), Icon::eventAvailable, c.amber, sub));

    if (loading && !live) {
        layout->addWidget(new CircularSpinner(28));
        // QLayout::addWidget() takes no alignment, so it is set on the item just added, which is
        // the last one.
        layout->itemAt(layout->count() - 1)->setAlignment(Qt::AlignCenter);
    } else if (!error.isEmpty() && !live) {
        auto* box = new AppCard;
        box->setPlain(true);
        box->setPadding(12);
        box->setBackground(style::withAlpha(c.error, 0.10));
        box->setBorderColor(style::withAlpha(c.error, 0.45));
        auto* row = new QHBoxLayout;
        auto* icon = new IconLabel(Icon::error, 20);
        icon->setColor(c.error);
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = wrappedTextLabel(error, 13, 600, c.error);
        text->setObjectName(u"errorText"_s);
        row->addWidget(text, 1);
        box->contentLayout()->addLayout(row);
        layout->addWidget(box);
    } else if (live && live->online) {
        const QString address = live->address;
        // Stays empty without an address, which makes the address a plain row that cannot be
        // tapped.
        std::function<void()> open;
        if (!address.isEmpty())
            open = [this] {
                // A QCoro task starts at once and carries on after its Task object is gone, so the
                // handler can return without waiting.
                auto go = openAddress();
                Q_UNUSED(go);
            };
        QList<InfoLine> session{
            {appText(lang, "address"), address, true, open},
            {u"Caller ID"_s, live->callerId, true},
            {appText(lang, "session_uptime"), live->uptime, true},
            {appText(lang, "total_download"), formatTrafficBytes(live->sessionTxBytes), true},
            {appText(lang, "total_upload"), formatTrafficBytes(live->sessionRxBytes), true},
        };
        layout->addWidget(infoSection(appText(lang, "current_session"), Icon::wifi, c.success, session));
    } else if (live) {
        const QString logout = live->lastLoggedOut.isEmpty() ? u"-"_s : formatExpiryLabel(live->lastLoggedOut, lang);
        const QString reason = live->lastDisconnectReason.isEmpty() ? u"-"_s : live->lastDisconnectReason;
        layout->addWidget(infoSection(appText(lang, "last_logout"), Icon::history, c.secondaryText,
            {{appText(lang, "last_logout"), logout, true}, {appText(lang, "disconnect_reason"), reason}}));
    }
    // Takes up the spare height so the sections stay at the top. The cast holds because the
    // constructor gives m_body a QVBoxLayout; a different layout there would break it.
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

QCoro::Task<> SubscriberDetailsSheet::openAddress()
{
    // The sheet can be destroyed while the launcher is working. The pointer then turns null and
    // the check at the end skips the message, so no member may be touched between the wait and
    // that check.
    QPointer<SubscriberDetailsSheet> self(this);
    const std::optional<PppSessionStatus>& live = m_poller->status();
    const QUrl url = routerPageLink(live ? live->address : QString());
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    // Stays false for an empty link, an absent launcher, one that cannot open the link, a false
    // result or an exception, so each of these ends in the same message.
    bool opened = false;
    if (!url.isEmpty() && launcher && launcher->canOpen(url)) {
        try {
            auto open = launcher->open(url, LaunchMode::ExternalApplication);
            opened = co_await open;
        } catch (...) {
            opened = false;
        }
    }
    if (self && !opened)
        showToast(translate("could_not_open_router_page"), ToastType::error);
}

// The strings, the subscriber and the client are taken by value, because a coroutine can outlive
// the call that started it.
QCoro::Task<> openSubscriberDetails(
    QWidget* context, QString routerId, Subscriber subscriber, std::shared_ptr<BackendClient> client)
{
    auto* sheet = new SubscriberDetailsSheet(std::move(routerId), std::move(subscriber), std::move(client));
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    // The frame also gets the sheet's scroll area, found by the object name set in the
    // constructor; the two strings must stay equal.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>(u"detailsScroll"_s));
    frame->setExtent({0, 0.5, 0.88});
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

} // namespace orvex
