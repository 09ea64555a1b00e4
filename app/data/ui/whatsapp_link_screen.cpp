/*
 * Shows the state of a WhatsApp link and lets the user link, unlink and, outside link-only mode,
 * edit two automatic message templates. Session answers from polling, the QR start and the unlink
 * are stored in m_session and handed to the status card, which rebuilds its buttons to fit;
 * tickets from m_reads keep a late answer from overwriting a newer one. The alert setup is loaded
 * once into m_saved, the two switches and the two editors, and Save is offered while these differ.
 * rebuildBody() creates the page for the current state, and refreshAlerts() then brings warning,
 * cards and Save in line with the fields. Each coroutine tests a QPointer after a wait before
 * touching the screen, which may have been closed meanwhile.
 */
#include "app/data/ui/whatsapp_link_screen.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/ui/whatsapp_pair_sheet.h"
#include "app/data/ui/whatsapp_template_widgets.h"
#include "app/data/whatsapp_placeholders.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_frames.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

QColor toneColor(LinkTone tone)
{
    switch (tone) {
    case LinkTone::grey:
        return waGrey();
    case LinkTone::green:
        return whatsAppGreen();
    case LinkTone::accent:
        return appColors().accent;
    case LinkTone::amber:
        return waAmber();
    case LinkTone::red:
        return waRed();
    }
    // Reached if the value matches none of the cases, so an unexpected tone is drawn grey.
    return waGrey();
}

// The expiry card's chips, one list for every system.
QStringList expiryPlaceholders()
{
    return {u"{name}"_s, u"{username}"_s, u"{profile}"_s, u"{price}"_s, u"{expiration_date}"_s, u"{expiration_time}"_s};
}

// Returns the scroll area and hands its inner layout back through `column`. The scroll area has no
// parent yet, so the caller must put it in a layout, which then owns it and the content.
QWidget* scrollingColumn(QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so wrapped labels break to fit. With the
    // horizontal bar switched off, a wider content could not be reached by scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 24);
    column->setSpacing(12);
    // The layout has to be on the content before this call; Qt does not show a content widget
    // whose layout is added afterwards.
    scroll->setWidget(content);
    return scroll;
}

// A thin indeterminate bar in WhatsApp green.
LinearProgressBar* greenBar()
{
    auto* bar = new LinearProgressBar;
    bar->setFixedHeight(3);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Highlight, whatsAppGreen());
    bar->setPalette(pal);
    return bar;
}

} // namespace

// The circle with the look's icon, the title and the subtitle.
class StatusHeader final : public QWidget
{
public:
    StatusHeader()
    {
        setMinimumHeight(48);
        repaintOnThemeChange(this);
    }
    // Stores what paintEvent() draws and asks for a repaint. The card's title() and subtitle()
    // read the same stored look, so they report what is on display.
    void set(const LinkStatusLook& look, Icon icon, bool phone)
    {
        m_look = look;
        m_icon = icon;
        m_phone = phone;
        update();
    }
    const LinkStatusLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qt::LayoutDirection dir = layoutDirection();
        const QColor color = toneColor(m_look.tone);
        // Centred vertically at the leading edge: with a height of 66 the top is (66 - 44) / 2 =
        // 11. visualRect() mirrors it for right-to-left, so in a width of 300 the circle moves
        // from x = 0 to x = 256.
        const QRect circle = QStyle::visualRect(dir, rect(), QRect(0, (height() - 44) / 2, 44, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(color, 0.12));
        p.drawEllipse(circle);
        paintIcon(p, circle, m_icon, color, 22);
        // Text starts after the 44 px circle and a 12 px gap; the rectangles below are mirrored in
        // the same way as the circle.
        const int x = 56;
        const int w = width() - x;
        const bool two = !m_look.subtitle.isEmpty();
        p.setPen(appColors().text);
        p.setFont(appFont(15, 700));
        // With a subtitle the title takes the band from y = 2 to 24 and the subtitle starts at 24.
        // Without one, the title is centred over the whole height.
        p.drawText(QStyle::visualRect(dir, rect(), QRect(x, two ? 2 : 0, w, two ? 22 : height())),
            Qt::AlignLeading | Qt::AlignVCenter, m_look.title);
        if (!two)
            return;
        const QRect sub = QStyle::visualRect(dir, rect(), QRect(x, 24, w, height() - 24));
        if (m_phone) {
            p.setPen(appColors().text);
            p.setFont(appFont(16, 700));
            // The number reads left to right whatever the screen's direction.
            p.drawText(sub, Qt::AlignLeading | Qt::AlignTop, u"\u2066"_s + m_look.subtitle + u"\u2069"_s);
        } else {
            p.setPen(appColors().secondaryText);
            p.setFont(appFont(12, 500));
            p.drawText(sub, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, m_look.subtitle);
        }
    }

private:
    LinkStatusLook m_look;
    Icon m_icon = Icon::chat;
    bool m_phone = false;
};

WhatsAppStatusCard::WhatsAppStatusCard(const QString& language, Actions actions, QWidget* parent)
    : QWidget(parent), m_language(language), m_actions(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new OutlinedPanel(16);
    outer->addWidget(m_panel);
    m_header = new StatusHeader;
    m_header->setMinimumHeight(66);
    m_panel->column()->addWidget(m_header);
    // m_session is already empty here, but m_body is still null, so setSession() does not take its
    // early return and builds the first body with the waiting bar. The header and panel must exist
    // by now.
    setSession(std::nullopt);
}

QString WhatsAppStatusCard::title() const
{
    return m_header->look().title;
}

QString WhatsAppStatusCard::subtitle() const
{
    return m_header->look().subtitle;
}

// Collects the object names of the buttons found at any depth below the current body. While the
// body holds just the progress bar there are no action buttons to name.
QStringList WhatsAppStatusCard::shownActions() const
{
    QStringList names;
    if (!m_body)
        return names;
    for (const QAbstractButton* b : m_body->findChildren<QAbstractButton*>())
        names.append(b->objectName());
    return names;
}

// Updates the header and replaces the whole button area for the new session. An empty optional
// means that no session has been read yet, which is different from a session that is not linked.
void WhatsAppStatusCard::setSession(const std::optional<WhatsAppSession>& session)
{
    // The poll delivers a session every few seconds, mostly unchanged. Skipping equal ones keeps
    // the QR image and the buttons from being recreated under the user's finger; the very first
    // call must still build the body.
    const bool first = !m_body;
    if (!first && session == m_session)
        return;
    m_session = session;
    const LinkStatusLook look = linkStatusLook(session, m_language);
    // With no session the status is empty and matches none of the named states, so the tests below
    // need no further null check on it.
    const QString status = session ? session->status : QString();
    Icon icon = Icon::chat;
    if (status == u"connected")
        icon = Icon::check;
    else if (session && !session->linkLost.isEmpty())
        icon = Icon::linkOff;
    // The third argument marks the subtitle as a phone number, which the header draws larger, in
    // one line and left to right.
    m_header->set(look, icon, status == u"connected");
    // Without a subtitle 48 px hold the circle and a centred title. A phone number needs 52, and
    // other subtitles get 66, which leaves 66 - 24 = 42 px below the title for wrapped text.
    m_header->setMinimumHeight(look.subtitle.isEmpty() ? 48 : (status == u"connected" ? 52 : 66));

    // Deleting the old body also takes it out of the panel's layout and destroys its buttons with
    // their connections. On the first call the pointer is null and the delete does nothing.
    delete m_body;
    m_body = new QWidget;
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const bool arabic = m_language == u"ar";
    // Wraps an action in a slot that holds its own copy of the function. An action left empty
    // makes the button do nothing, where calling an empty std::function would throw.
    const auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };
    // Nothing can be chosen while the first read is pending or the link is coming up by itself, so
    // these states show a moving bar and no buttons.
    if (!session || status == u"initializing" || status == u"reconnecting") {
        col->addWidget(greenBar());
    } else if (status == u"connected") {
        auto* unlink
            = new WaButton(arabic ? u"إلغاء الربط"_s : u"Unlink"_s, WaButton::Look::text, waRed(), Icon::linkOff);
        unlink->setObjectName(u"unlink"_s);
        connect(unlink, &QAbstractButton::clicked, this, call(m_actions.unlink));
        col->addWidget(unlink, 0, Qt::AlignLeading);
    } else if (status == u"scan_needed" && !session->qr.isEmpty()) {
        // Reached only when the session waits for a scan and has a code to show. A "scan_needed"
        // session with an empty code gets the link buttons of the last branch instead.
        col->addWidget(new WhatsAppQrImage(session->qr), 0, Qt::AlignHCenter);
        auto* row = new QHBoxLayout;
        auto* share
            = new WaButton(appText(m_language, "wa_share_qr"), WaButton::Look::text, whatsAppGreen(), Icon::share);
        share->setObjectName(u"shareQr"_s);
        // Takes the code from m_session at the moment of the click. A new code goes through
        // setSession(), which replaces this button too, so the shared code matches the picture
        // above it.
        connect(share, &QAbstractButton::clicked, this, [this] {
            if (m_session)
                shareWhatsAppQr(this, m_session->qr);
        });
        row->addWidget(share);
        auto* byPhone = new WaButton(arabic ? u"الربط برقم الهاتف"_s : u"Link by phone number"_s, WaButton::Look::text,
            appColors().accent, Icon::phone);
        byPhone->setObjectName(u"linkByPhone"_s);
        connect(byPhone, &QAbstractButton::clicked, this, call(m_actions.linkByPhone));
        row->addWidget(byPhone);
        col->addLayout(row);
    } else {
        // The fallback for the remaining states, including idle, a scan state without a code and
        // any status not named above, so there is still a way to start linking.
        auto* now
            = new WaButton(appText(m_language, "wa_link_now"), WaButton::Look::filled, whatsAppGreen(), Icon::link);
        now->setObjectName(u"linkNow"_s);
        now->setButtonHeight(46);
        // Uses the same action as the "linkByPhone" button beside the QR code: both open the
        // pairing sheet.
        connect(now, &QAbstractButton::clicked, this, call(m_actions.linkByPhone));
        col->addWidget(now);
        auto* qr = new WaButton(arabic ? u"الربط برمز QR بدلاً من ذلك"_s : u"Link with a QR code instead"_s,
            WaButton::Look::text, appColors().secondaryText, Icon::qrCode);
        qr->setObjectName(u"linkByQr"_s);
        connect(qr, &QAbstractButton::clicked, this, call(m_actions.linkByQr));
        col->addWidget(qr, 0, Qt::AlignHCenter);
    }
    m_panel->column()->addWidget(m_body);
}

// Equal stretches above and below keep the icon, message and button in the middle. The retry
// function is copied into the click handler, and an empty one is tolerated.
WhatsAppErrorPanel::WhatsAppErrorPanel(
    const QString& message, const QString& language, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(12);
    col->addStretch(1);
    auto* icon = new IconLabel(Icon::error, 48);
    icon->setColor(waRed());
    col->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = wrappedTextLabel(message, 13.5, 500, appColors().secondaryText);
    text->setAlignment(Qt::AlignCenter);
    text->setObjectName(u"errorMessage"_s);
    col->addWidget(text);
    auto* retry = new WaButton(appText(language, "retry"), WaButton::Look::filled, appColors().accent, Icon::refresh);
    retry->setObjectName(u"retry"_s);
    retry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(retry, &QAbstractButton::clicked, this, [onRetry] {
        if (onRetry)
            onRetry();
    });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
}

// The language is taken once here and used for all later texts. Link-only mode has no setup to
// fetch, so it starts with m_loading false and goes straight to the status card, while the full
// mode starts with the spinner.
WhatsAppLinkScreen::WhatsAppLinkScreen(AppController& controller, QString system, bool linkOnly, QWidget* parent)
    : PageFrame(QString(), parent),
      m_controller(&controller),
      m_client(controller.client()),
      m_system(std::move(system)),
      m_linkOnly(linkOnly),
      m_language(controller.state().displayLanguage()),
      m_loading(!linkOnly),
      m_expiryEditor(new TemplateTextEdit),
      m_activationEditor(new TemplateTextEdit)
{
    const QString lang = m_language;
    const bool arabic = lang == u"ar";
    setLayoutDirection(textDirectionOf(lang));
    setTitle(linkOnly ? (arabic ? u"ربط الواتساب"_s : u"WhatsApp link"_s)
                      : (arabic ? u"رسائل الواتساب"_s : u"WhatsApp messages"_s));
    auto* how = new WaButton(
        arabic ? u"كيف يعمل"_s : u"How it works"_s, WaButton::Look::text, appColors().accent, Icon::helpOutline);
    how->setObjectName(u"howItWorks"_s);
    connect(how, &QAbstractButton::clicked, this, &WhatsAppLinkScreen::showHowItWorks);
    appBar()->setActions({how});
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    // Key events go to the widget with focus, so without a focus policy keyPressEvent() could miss
    // Escape and Back.
    setFocusPolicy(Qt::StrongFocus);

    // The editors were created without a parent. Owned by the screen, they are freed with it even
    // in link-only mode, where no card takes them.
    m_expiryEditor->setParent(this);
    m_activationEditor->setParent(this);
    // Built before any request starts, so an answer finds a page to update.
    rebuildBody();

    setTimerInterval(m_poll, 3s);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        // Only while shown and in the foreground, and never on top of its own read.
        if (m_pollReading || !isVisible() || !AppForeground::instance().value())
            return;
        // Set before the read starts and cleared when it ends, whether it succeeded or not. A read
        // slower than 3 s therefore makes later ticks skip rather than pile up.
        m_pollReading = true;
        // The screen is passed as a parameter because parameters are kept in the coroutine's own
        // frame, while captures live in the lambda object, which is gone once this slot returns.
        // The QPointer turns null if the screen is destroyed during the read.
        auto poll = [](QPointer<WhatsAppLinkScreen> screen) -> QCoro::Task<> {
            auto reading = screen->loadSession();
            co_await reading;
            if (screen)
                screen->m_pollReading = false;
        };
        detach(poll(this));
    });
    m_poll.start();
    if (!linkOnly)
        detach(loadSetup());
    // Fills the card without waiting for the first tick. This read does not set m_pollReading, so
    // a tick may overlap it; the tickets in loadSession() then decide which answer counts.
    detach(loadSession());
}

WhatsAppLinkScreen::~WhatsAppLinkScreen() = default;

void WhatsAppLinkScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the event stops it here, so a parent widget does not react to the same key
        // press as well.
        event->accept();
        closeRoute(this);
        return;
    }
    PageFrame::keyPressEvent(event);
}

// Replaces the page according to the fields, tested in this order: loading, failed, link-only,
// full. Set the fields first and call this afterwards. User input survives because it lives in the
// fields and the editors, not in the cards.
void WhatsAppLinkScreen::rebuildBody()
{
    const QString lang = m_language;
    const bool arabic = lang == u"ar";
    // The editors live on through rebuilds: they are the screen's.
    m_expiryEditor->setParent(this);
    m_activationEditor->setParent(this);
    m_expiryEditor->hide();
    m_activationEditor->hide();
    // Three of the four page kinds leave early without some or all of these widgets. Null pointers
    // tell refreshAlerts(), toggleEditor() and loadSession() what is absent; stale ones would
    // point into the previous page.
    m_status = nullptr;
    m_warning = nullptr;
    m_expiryCard = nullptr;
    m_activationCard = nullptr;
    m_save = nullptr;
    auto* page = new QWidget;
    auto* pageCol = new QVBoxLayout(page);
    pageCol->setContentsMargins(0, 0, 0, 0);
    pageCol->setSpacing(0);
    if (m_loading) {
        auto* spinner = new CircularSpinner(32, 3);
        pageCol->addStretch(1);
        pageCol->addWidget(spinner, 0, Qt::AlignHCenter);
        pageCol->addStretch(1);
        setBody(page);
        return;
    }
    if (!m_error.isEmpty()) {
        pageCol->addWidget(new WhatsAppErrorPanel(m_error, lang, [this] {
            // m_error still holds the old message here, but rebuildBody() tests m_loading first,
            // so the spinner shows. loadSetup() later clears or replaces the message.
            m_loading = true;
            rebuildBody();
            detach(loadSetup());
        }));
        setBody(page);
        return;
    }
    // Sets m_column to the layout inside the scroll area. The stretch of 1 gives it the free
    // height, so the Save bar added later stays at the bottom and does not scroll.
    pageCol->addWidget(scrollingColumn(m_column), 1);
    QPointer<WhatsAppLinkScreen> self(this);
    // The functions fill Actions by position: phone, QR, unlink. Swapping two of them would still
    // compile, as all three have the same type.
    m_status = new WhatsAppStatusCard(lang,
        {[self] {
             if (self)
                 detach(self->openPairSheet());
         },
            [self] {
                if (self)
                    detach(self->startQr());
            },
            [self] {
                if (self)
                    detach(self->unlink());
            }});
    // A new card starts with the waiting bar, so it is given the last known session at once
    // instead of waiting for the next read.
    m_status->setSession(m_session);
    m_column->addWidget(m_status);
    if (m_linkOnly) {
        m_column->addWidget(wrappedTextLabel(arabic
                ? u"رقم واحد لكل أنظمة الإدارة. تُضبط رسائل التفعيل والتذكير من قائمة كل نظام."_s
                : u"One number for every management system. Activation and reminder messages are set in each system's menu."_s,
            11.5, 500, appColors().secondaryText));
        m_column->addStretch(1);
        setBody(page);
        return;
    }
    m_warning
        = new WarningNote(arabic ? u"الرسائل المفعّلة لن تُرسل حتى يُربط رقم واتساب."_s
                                 : u"The messages turned on will not go out until a WhatsApp number is linked."_s);
    m_column->addWidget(m_warning);
    m_column->addWidget(
        new WaSectionTitle(arabic ? u"تُرسل للمشترك تلقائياً"_s : u"Sent to the subscriber automatically"_s));
    // The system changes the wording of both cards here and the placeholders offered for the
    // activation message; the expiry chips are the same for all systems.
    const bool earthlink = m_system == u"earthlink";
    m_activationCard = new AlertToggleCard(
        {Icon::bolt, whatsAppGreen(), arabic ? u"رسالة التفعيل"_s : u"Activation message"_s,
            earthlink ? (arabic
                    ? u"عند تفعيل اشتراكه أو تجديده — خلال دقيقتين من التطبيق، وخلال ساعة من إيرثلنك نفسها."_s
                    : u"When their subscription is activated or renewed — within two minutes from the app, within an hour from Earthlink itself."_s)
                      : (arabic ? u"فور تفعيل اشتراكه أو تجديده."_s
                                : u"As soon as their subscription is activated or renewed."_s),
            activationAlertPlaceholders(!earthlink), lang},
        m_activationEditor);
    m_activationCard->setObjectName(u"activationCard"_s);
    m_expiryCard = new AlertToggleCard(
        {Icon::schedule, waAmber(), arabic ? u"تذكير قبل الانتهاء"_s : u"Expiry reminder"_s,
            earthlink ? (arabic ? u"مرة واحدة، في آخر يوم قبل انتهاء اشتراكه، بين 10 صباحاً و9 مساءً."_s
                                : u"Once, in the last day before their subscription ends, between 10 AM and 9 PM."_s)
                      : (arabic ? u"الساعة 12 ظهراً، عندما ينتهي اشتراكه خلال 24 ساعة."_s
                                : u"At noon, when their subscription ends within 24 hours."_s),
            expiryPlaceholders(), lang},
        m_expiryEditor);
    m_expiryCard->setObjectName(u"expiryCard"_s);
    m_expiryCard->toggle()->setObjectName(u"expiryToggle"_s);
    m_activationCard->toggle()->setObjectName(u"activationToggle"_s);
    // Undoes the hide() at the top of this method. A widget hidden explicitly stays hidden when
    // its parent is shown, so the editors would otherwise be missing from their cards.
    m_expiryEditor->show();
    m_activationEditor->show();
    // Connects a card to the screen's fields. A switch changes only m_expiryOn or m_activationOn,
    // and typing only the editor; nothing is sent until Save.
    const auto wire = [this](AlertToggleCard* card, bool expiry) {
        card->setOnToggle([this, expiry](bool on) {
            (expiry ? m_expiryOn : m_activationOn) = on;
            refreshAlerts();
        });
        card->setOnEditToggle([this, expiry] { toggleEditor(expiry ? u"expiry"_s : u"activation"_s); });
        card->setOnChanged([this] { refreshAlerts(); });
    };
    wire(m_activationCard, false);
    wire(m_expiryCard, true);
    m_column->addWidget(m_activationCard);
    m_column->addWidget(m_expiryCard);
    m_column->addStretch(1);

    auto* bar = new QWidget;
    auto* barCol = new QVBoxLayout(bar);
    barCol->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 12);
    m_save = new WaButton(appText(lang, "saved"), WaButton::Look::filled, appColors().accent, Icon::done);
    m_save->setObjectName(u"saveSetup"_s);
    connect(m_save, &QAbstractButton::clicked, this, [this] { detach(saveSetup()); });
    barCol->addWidget(m_save);
    pageCol->addWidget(bar);
    setBody(page);
    // m_openEditor outlives the page, so a rebuild opens the same editor again.
    m_activationCard->setEditorOpen(m_openEditor == u"activation");
    m_expiryCard->setEditorOpen(m_openEditor == u"expiry");
    // Comes last because it needs the warning, both cards and Save to exist. It sets the switches,
    // the previews, the warning's visibility and the button's state.
    refreshAlerts();
}

// Keeps at most one editor open. With "expiry" open, asking for "expiry" again empties
// m_openEditor and closes it, while asking for "activation" closes the expiry editor and opens the
// other.
void WhatsAppLinkScreen::toggleEditor(const QString& which)
{
    m_openEditor = m_openEditor == which ? QString() : which;
    if (m_activationCard)
        m_activationCard->setEditorOpen(m_openEditor == u"activation");
    if (m_expiryCard)
        m_expiryCard->setEditorOpen(m_openEditor == u"expiry");
}

// Compares by value, so a change that is undone stops counting. The editors show placeholder names
// in the user's language; they are converted back first, or an untouched Arabic template would
// look edited.
bool WhatsAppLinkScreen::isDirty() const
{
    return m_expiryOn != m_saved.enableExpiryAlert || m_activationOn != m_saved.enableActivationAlert
        || canonicalPlaceholders(m_expiryEditor->toPlainText()) != m_saved.expiryTemplate
        || canonicalPlaceholders(m_activationEditor->toPlainText()) != m_saved.activationTemplate;
}

bool WhatsAppLinkScreen::warningShown() const
{
    // isHidden() reports the warning's own state. isVisible() would also be false whenever the
    // screen itself is not shown.
    return m_warning && !m_warning->isHidden();
}

// Brings the widgets in line with the fields and can be called at any time, as widgets absent from
// the current page are skipped. Call it after changing a switch, the session, m_saved or m_saving.
void WhatsAppLinkScreen::refreshAlerts()
{
    if (m_warning) {
        const QString status = m_session ? m_session->status : QString();
        const bool working = status == u"connected" || status == u"initializing" || status == u"reconnecting";
        // Needs a known session, so the warning does not flash before the first read. With one
        // alert on, an idle session shows it and "reconnecting" does not, since that link is
        // expected to return by itself.
        m_warning->setVisible(m_session && !working && (m_expiryOn || m_activationOn));
    }
    if (m_expiryCard) {
        m_expiryCard->setEnabledValue(m_expiryOn);
        m_expiryCard->refreshPreview();
    }
    if (m_activationCard) {
        m_activationCard->setEnabledValue(m_activationOn);
        m_activationCard->refreshPreview();
    }
    if (m_save) {
        const bool dirty = isDirty();
        m_save->setBusy(m_saving);
        // Disabled during a save as well, so the same settings are not sent twice; the label
        // depends on unsaved changes alone.
        m_save->setEnabled(dirty && !m_saving);
        m_save->setText(appText(m_language, dirty ? "save_settings" : "saved"));
    }
}

// Reads the session and passes it to the card and the warning. A failed read changes nothing, so a
// short network loss leaves the last known state on display.
QCoro::Task<> WhatsAppLinkScreen::loadSession()
{
    QPointer<WhatsAppLinkScreen> guard(this);
    // Taken before the request goes out, so tickets follow the order in which reads started, not
    // the order in which answers arrive.
    const quint64 ticket = m_reads.begin();
    const DataApi api(m_client);
    auto reading = api.whatsappSession();
    const auto result = co_await reading;
    // A reply older than the newest read started is dropped: it may predate an unlink.
    if (!guard || !result.isSuccess() || !m_reads.isNewest(ticket))
        co_return;
    m_session = result.value();
    if (m_status)
        m_status->setSession(m_session);
    refreshAlerts();
}

// Fetches the saved alerts and rebuilds the page with them or with the error panel. Success
// overwrites switches and editors, so calling it over unsaved edits would lose them.
QCoro::Task<> WhatsAppLinkScreen::loadSetup()
{
    QPointer<WhatsAppLinkScreen> guard(this);
    const DataApi api(m_client);
    auto reading = api.whatsappSetupGet(m_system);
    const auto result = co_await reading;
    if (!guard)
        co_return;
    m_loading = false;
    if (result.isSuccess()) {
        // m_saved keeps the templates as the server sent them, for isDirty() to compare with; the
        // editors get a copy with placeholder names in the user's language.
        m_saved = result.value();
        m_expiryOn = m_saved.enableExpiryAlert;
        m_activationOn = m_saved.enableActivationAlert;
        m_expiryEditor->setPlainText(localizedPlaceholders(m_saved.expiryTemplate, m_language));
        m_activationEditor->setPlainText(localizedPlaceholders(m_saved.activationTemplate, m_language));
        m_error.clear();
    } else {
        m_error = result.error().message;
    }
    rebuildBody();
}

QCoro::Task<> WhatsAppLinkScreen::saveSetup()
{
    if (!isDirty() || m_saving)
        co_return;
    // Set before the first wait, so a second call during the request returns at the test above.
    m_saving = true;
    refreshAlerts();
    QPointer<WhatsAppLinkScreen> guard(this);
    const DataApi api(m_client);
    auto saving = api.whatsappSetupSave(m_system, m_expiryOn, canonicalPlaceholders(m_expiryEditor->toPlainText()),
        m_activationOn, canonicalPlaceholders(m_activationEditor->toPlainText()));
    const auto result = co_await saving;
    if (!guard)
        co_return;
    m_saving = false;
    if (result.isSuccess()) {
        // The server's answer becomes the new reference, and the editors are left alone. Text
        // typed while the request was running still differs from it, so Save is offered again.
        // After a failure m_saved is unchanged and the edits can be retried.
        m_saved = result.value();
        showToast(appText(m_language, "settings_saved"));
    } else {
        const QString message = result.error().message;
        showToast(message.isEmpty()
                ? (m_language == u"ar" ? u"تعذّر الحفظ. حاول مجدداً."_s : u"Could not save. Try again."_s)
                : message,
            ToastType::error);
    }
    refreshAlerts();
}

// Asks for a QR session. The answer is a session like that of a read, so it takes a ticket too,
// and a poll started earlier cannot overwrite it. On failure the card stays as it was.
QCoro::Task<> WhatsAppLinkScreen::startQr()
{
    QPointer<WhatsAppLinkScreen> guard(this);
    const quint64 ticket = m_reads.begin();
    const DataApi api(m_client);
    auto starting = api.whatsappStartQr();
    const auto result = co_await starting;
    if (!guard || !result.isSuccess())
        co_return;
    if (m_reads.isNewest(ticket)) {
        m_session = result.value();
        if (m_status)
            m_status->setSession(m_session);
        refreshAlerts();
    }
    // Reads again after 800 ms rather than waiting for the next 3 s tick, because the code may not
    // be in the first answer. It runs even if that answer was outdated by a newer read.
    runAfter(this, 800ms, [this] { detach(loadSession()); });
}

QCoro::Task<> WhatsAppLinkScreen::unlink()
{
    QPointer<WhatsAppLinkScreen> guard(this);
    const bool arabic = m_language == u"ar";
    auto asking = showConfirmDialog(this, waRed(), Icon::linkOff,
        arabic ? u"تتوقف الرسائل التلقائية حتى تربطه من جديد."_s
               : u"Automatic messages stop until you link it again."_s,
        arabic ? u"إلغاء ربط الواتساب؟"_s : u"Unlink WhatsApp?"_s, arabic ? u"إلغاء الربط"_s : u"Unlink"_s);
    const bool confirmed = co_await asking;
    // Closing the screen while the dialog is open and declining both end here, before anything is
    // sent.
    if (!guard || !confirmed)
        co_return;
    const DataApi api(m_client);
    auto logout = api.whatsappLogout();
    co_await logout;
    if (!guard)
        co_return;
    // Reads still running began before the unlink: their answers no longer count.
    m_reads.supersede();
    // Shows the unlinked state at once; the read below then brings the server's own view.
    m_session = WhatsAppSession::idle();
    if (m_status)
        m_status->setSession(m_session);
    refreshAlerts();
    // Must start after supersede(), otherwise its own answer would be discarded along with the
    // older ones.
    detach(loadSession());
}

QString WhatsAppLinkScreen::proposedPhone() const
{
    if (m_session) {
        const QString saved = normalizeWhatsAppPhone(m_session->savedPhone);
        // A saved number shorter than 10 characters after normalizing is treated as missing, and
        // the locally stored one is tried instead. The result may be empty.
        if (saved.size() >= 10)
            return saved;
    }
    if (!m_controller)
        return {};
    return m_controller->store().text(waLinkPhoneKey(m_controller->state().user)).value_or(QString());
}

QCoro::Task<> WhatsAppLinkScreen::openPairSheet()
{
    if (!m_controller)
        co_return;
    QPointer<WhatsAppLinkScreen> guard(this);
    const QString proposed = proposedPhone();
    QString phone = proposed;
    // With no known number, the username is tried as one. It must have at least 12 characters
    // after normalizing, a stricter test than the 10 for a saved number: a result of 11 leaves the
    // field empty.
    if (phone.isEmpty() && m_controller->state().user) {
        const QString fromName = normalizeWhatsAppPhone(m_controller->state().user->username);
        if (fromName.size() >= 12)
            phone = fromName;
    }
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 20);
    // The last argument tells the sheet whether the number was already known. It is false for a
    // number taken from the username, even though `phone` is then filled in.
    auto* sheet = new WhatsAppPairSheet(*m_controller, phone, !proposed.isEmpty());
    sheet->setObjectName(u"pairSheet"_s);
    frame->setContent(sheet);
    auto shown = showModalBottomSheet(this, frame);
    const std::optional<QVariant> answer = co_await shown;
    if (!guard)
        co_return;
    // Read again whatever the answer, as the session may have changed while the sheet was open.
    // The toast needs an explicit true; a sheet closed without an answer shows none.
    detach(loadSession());
    if (answer && answer->toBool())
        showToast(appText(m_language, "wa_link_done"));
}

void WhatsAppLinkScreen::showHowItWorks()
{
    const QString lang = m_language;
    const bool arabic = lang == u"ar";
    const bool earthlink = m_system == u"earthlink";
    // Picks one of two ready texts. Both are built before the choice, which is fine for a sheet
    // opened by hand.
    const auto pick = [arabic](const QString& ar, const QString& en) { return arabic ? ar : en; };
    auto* content = new QWidget;
    // The content has no parent yet from which to inherit a direction, so it is set here.
    content->setLayoutDirection(textDirectionOf(lang));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    QVBoxLayout* col = nullptr;
    QWidget* scroll = scrollingColumn(col);
    outer->addWidget(scroll, 1);
    col->addWidget(
        plainTextLabel(pick(u"كيف تعمل رسائل الواتساب"_s, u"How WhatsApp messages work"_s), 17, 800, appColors().text));
    const QString linking = pick(
        u"تربط رقمك مرة واحدة، ويُستخدم لإدارة ORVEX وإيرثلنك معاً. «ربط الواتساب» يطلب كود ربط وينسخه، ثم في واتساب: ⋮ ← الأجهزة المرتبطة ← ربط جهاز ← «الربط برقم الهاتف بدلاً من ذلك»، والصق الكود. الكود صالح نحو دقيقة."_s,
        u"Your number is linked once and serves both Orvex and Earthlink. "_s + u"\"Link WhatsApp\""_s
            + u" asks for a link code and copies it; then in WhatsApp: ⋮ → Linked devices → Link a device → "_s
            + u"\"Link with phone number instead\""_s + u", and paste it. A code lasts about a minute."_s);
    // Pairs of heading and text, shown in this order. The linking and variables sections are
    // shared by all systems; the other three have their own wording for "earthlink", matching the
    // cards on the page.
    const QList<std::pair<QString, QString>> sections = {
        {pick(u"ربط الواتساب"_s, u"Linking WhatsApp"_s), linking},
        {pick(u"تذكير قبل الانتهاء"_s, u"Expiry reminder"_s),
            earthlink ? pick(
                u"تُرسل مرة واحدة للمشترك خلال آخر يوم قبل انتهاء اشتراكه، بين 10 صباحاً و9 مساءً، بحسب آخر مزامنة للتطبيق (كل ساعة تقريباً)."_s,
                u"Sent once to the subscriber in the last day before the expiry, between 10 AM and 9 PM, from the app's latest sync (about hourly)."_s)
                      : pick(u"تُرسل يومياً الساعة 12 ظهراً للمشتركين الذين ينتهي اشتراكهم خلال 24 ساعة."_s,
                          u"Sent daily at noon to the subscribers whose subscription ends within 24 hours."_s)},
        {pick(u"رسالة التفعيل"_s, u"Activation message"_s),
            earthlink ? pick(
                u"تُرسل للمشترك عند تفعيل اشتراكه أو تجديده: خلال دقيقتين إذا كان التفعيل من التطبيق، وخلال ساعة تقريباً إذا كان من إيرثلنك نفسها."_s,
                u"Sent to the subscriber when their subscription is activated or renewed: within two minutes from the app, within about an hour from Earthlink itself."_s)
                      : pick(u"تُرسل للمشترك بعد تفعيل أو تجديد اشتراكه."_s,
                          u"Sent to the subscriber after their subscription is activated or renewed."_s)},
        {pick(u"المتغيرات"_s, u"Variables"_s),
            pick(
                u"الكلمات بين { } تُستبدل عند الإرسال ببيانات كل مشترك، مثل {الاسم} و{تاريخ الانتهاء}. أضفها بالضغط عليها تحت النص."_s,
                u"Words in { } are replaced by each subscriber's details when sent, like {name} and {expiration_date}. Tap one under the text to add it."_s)},
        {pick(u"رقم المشترك"_s, u"The subscriber's number"_s),
            earthlink ? pick(u"تُرسل الرسالة إلى رقم المشترك المسجّل في إيرثلنك."_s,
                u"Messages go to the subscriber's number registered at Earthlink."_s)
                      : pick(u"تُرسل الرسالة إلى رقم الهاتف المحفوظ للمشترك."_s,
                          u"Messages go to the phone number saved for the subscriber."_s)},
    };
    for (const auto& [title, text] : sections) {
        col->addSpacing(6);
        col->addWidget(plainTextLabel(title, 14, 700, appColors().text));
        col->addWidget(wrappedTextLabel(text, 13, 500, appColors().secondaryText));
    }
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 20);
    frame->setExtent(kDragSheetExtent);
    // scrollingColumn() returns its QScrollArea as a plain QWidget, so the cast succeeds and gives
    // the frame the area that scrolls inside the sheet.
    frame->setContent(content, qobject_cast<QAbstractScrollArea*>(scroll));
    // Not awaited, because nothing has to happen after this sheet closes and it gives no answer to
    // act on.
    [[maybe_unused]] auto shown = showModalBottomSheet(this, frame);
}

} // namespace orvex
