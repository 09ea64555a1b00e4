/*
 * Shows the management systems a user may open as a column of cards, and explains one of them in a
 * dialog. A change of user, default system or account status ends in rebuild(), which filters the
 * entries, reuses the cards already built and hands their places to the entrance and the guide
 * pointer. One animation value drives the fade and slide of the items, while a layer beneath the
 * column paints their shadows from the items' current position, scale and opacity. Refreshing goes
 * the other way: a pull, the wheel or a key asks the account notifier for new data, and its change
 * signal brings the result back to rebuild().
 */
#include "app/shell/system_choice_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/modal_route.h"
#include "app/kit/paint_cache.h"
#include "app/kit/ui_style.h"
#include "app/session/local_store.h"
#include "app/shell/account_pieces.h"
#include "app/shell/paragraph.h"
#include "app/shell/system_cards.h"
#include "app/store/guide_seen_store.h"

#include <QDataStream>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kMaxContentWidth = 460;
// Both the y of the spinner's centre and the unit of the pull thresholds: a drag must pass 2 x 40
// = 80 pixels, the wheel's sum 3 x 40 = 120.
constexpr qreal kRefreshDisplacement = 40;
const QColor kOwnAccent(0x43B649);

// Fades an item in and slides it up from 0.12 of its height over its part of the entrance.
class EntranceItem final : public QWidget
{
public:
    // Takes the child over by reparenting it and copies its size policy, so the column's layout
    // treats the wrapper as it would have treated the child.
    EntranceItem(QWidget* child, qreal begin, qreal end, QWidget* parent)
        : QWidget(parent), m_child(child), m_begin(begin), m_end(end)
    {
        child->setParent(this);
        m_effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_effect);
        QSizePolicy policy = child->sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Starts the item transparent and displaced. This has to follow the creation of the
        // effect, because apply() writes to it.
        apply(0);
    }

    void apply(qreal t)
    {
        // Progress comes first, since the opacity, the effect's enabled state and the offset in
        // place() are all derived from it.
        m_progress = intervalValue(t, m_begin, m_end, easingCurve(Curve::easeOutCubic));
        m_effect->setOpacity(m_progress);
        // Fully in: drop the effect so the item paints crisp and cheap.
        m_effect->setEnabled(m_progress < 1.0);
        place();
    }

    // Only stores the new interval; the item keeps its present look until the next apply().
    // rebuild() therefore applies the current entrance value after setting the intervals.
    void setInterval(qreal begin, qreal end)
    {
        m_begin = begin;
        m_end = end;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The slide offset is left out on purpose of the height, so the layout stays still while
        // the child moves inside the wrapper. A child without height-for-width falls back to its
        // hinted height.
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        const QSize s = m_child->sizeHint();
        // Once the item has a width, the height is computed for that width, so wrapped text is
        // measured as it is shown; before that the child's hinted width serves. The lower bound of
        // 1 keeps a zero width out of the height calculation.
        return {s.width(), heightForWidth(std::max(1, width() > 0 ? width() : s.width()))};
    }
    // A minimum width of 0 lets the column shrink with a narrow window, while the minimum height
    // still protects the content from being squeezed vertically.
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(1, width()))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        // For a height of 200 the child starts 24 pixels down, is 12 down at progress 0.5 and sits
        // at 0 when done. Its lowest part is clipped by the wrapper meanwhile, as the wrapper
        // itself does not move.
        const int offset = int(std::round((1.0 - m_progress) * 0.12 * height()));
        m_child->setGeometry(0, offset, width(), height());
    }

    QWidget* m_child;
    QGraphicsOpacityEffect* m_effect;
    qreal m_begin;
    qreal m_end;
    qreal m_progress = 0;
};

} // namespace

// Paints the shadows of the column's items under the column. Each item is clipped to its own
// bounds and the cards sit closer together than their shadows reach, so a shadow drawn by its
// item would be cut off at the item's edges.
class ShadowLayer final : public QWidget
{
public:
    // The two callbacks may capture the target as a raw pointer: placed() tests the QPointer
    // before box() is called, and the paint code asks for shadows() only after placed() has
    // returned a value.
    struct Caster
    {
        QPointer<QWidget> target;
        std::function<QRectF()> box; // in the target's coordinates
        std::function<QList<BoxShadow>()> shadows;
        qreal radius = 0;
    };

    explicit ShadowLayer(QWidget* page) : QWidget(page), m_page(page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The layer is not in a layout, so it watches the page's resizes to keep covering it.
        page->installEventFilter(this);
        setGeometry(page->rect());
        // Siblings created earlier would lie below a new widget; lowering puts the layer under the
        // column. Mouse input passes through it because of the attribute set above.
        lower();
    }

    void add(Caster caster)
    {
        // A move of the target or of any wrapper between it and the page moves its shadow.
        for (QWidget* w = caster.target; w && w != m_page; w = w->parentWidget())
            w->installEventFilter(this);
        m_casters.append(std::move(caster));
        update();
    }

    const QList<Caster>& casters() const { return m_casters; }

    // Where a caster's box lies on the page and how opaque its shadow is now (its entrance fade).
    std::optional<std::pair<QRectF, qreal>> placed(const Caster& c) const
    {
        // isVisibleTo asks whether the target would show if the page did, so the answer does not
        // depend on the page being on screen. A card hidden through its wrapper casts no shadow.
        if (!c.target || !c.target->isVisibleTo(m_page))
            return std::nullopt;
        qreal opacity = 1;
        // A widget's own effect does not tell how opaque it looks, since its wrappers can fade it
        // too, so the opacities multiply up to the page. Two enabled effects of 0.5 would give
        // 0.25; a disabled effect counts as 1, which matches a finished entrance.
        for (QWidget* w = c.target; w && w != m_page; w = w->parentWidget())
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
                effect && effect->isEnabled())
                opacity *= effect->opacity();
        // Mapping the target's origin takes in the offsets of its wrappers, so the shadow follows
        // the slide and not just the final layout position.
        const QPointF origin = c.target->mapTo(m_page, QPointF(0, 0));
        return std::pair{c.box().translated(origin), opacity};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            if (watched == m_page)
                setGeometry(m_page->rect());
            update();
            break;
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        default:
            break;
        }
        // The filter only observes. Returning true would swallow the events of the page and the
        // watched items.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        struct Placed
        {
            QRectF box;
            qreal opacity;
            qreal radius;
            QList<BoxShadow> shadows;
        };
        QList<Placed> shown;
        // The key collects the values the picture is drawn from: place, opacity, radius and the
        // shadow parameters. A new drawing input has to be added here too, or a cached picture
        // could outlive the change.
        QByteArray key;
        QDataStream out(&key, QIODevice::WriteOnly);
        for (const Caster& c : std::as_const(m_casters)) {
            const auto at = placed(c);
            // Skipped casters stay out of the key as well as out of the picture, so an item that
            // is still fully transparent costs nothing.
            if (!at || at->second <= 0)
                continue;
            shown.append({at->first, at->second, c.radius, c.shadows()});
            out << at->first << at->second << c.radius;
            for (const BoxShadow& s : std::as_const(shown.last().shadows))
                out << s.color << s.offset << s.blurRadius << s.spread;
        }
        // Kept as one picture: the guide pointer's frames repaint pieces of it all the time.
        QPainter painter(this);
        m_picture.paint(painter, *this, key, [&shown](QPainter& p) {
            for (const Placed& s : std::as_const(shown)) {
                // The opacity is set afresh for each caster, so the value left by the previous one
                // does not carry over.
                p.setOpacity(s.opacity);
                paintBoxShadows(p, s.box, s.radius, s.shadows);
            }
        });
    }

private:
    QWidget* m_page;
    QList<Caster> m_casters;
    PaintCache m_picture;
};

namespace {

// The centred message for a collector to whom no system is open.
QString emptyMessageText()
{
    return pickByLanguage(u"لا يوجد نظام إدارة متاح لك الآن. اطلب من مديرك تفعيله."_s,
        u"No management system is open to you now. Ask your manager."_s);
}
Paragraph* emptyMessage(QWidget* parent)
{
    auto* p = new Paragraph(parent);
    // The language handler finds the paragraph again by this name, so both strings must stay
    // equal.
    p->setObjectName(u"emptyMessage"_s);
    p->setFont(appFont(14, 600));
    p->setLineHeight(1.5);
    p->setAlignment(Qt::AlignHCenter);
    p->setText(emptyMessageText());
    return p;
}

// "choose." + the system's name: "choose.orvex", "choose.earthlink", "choose.sas4".
QString guideKeyOf(ManagementSystem system)
{
    // The tour's steps and the anchors on the cards both build their key here; a key made
    // differently on one side would leave a step without its card.
    return u"choose."_s + enumName(system);
}

} // namespace

GuideTour systemChooserTour()
{
    GuideTour tour;
    tour.id = u"chooser"_s;
    // The account button is the one anchor that exists whichever systems are offered; the cards
    // depend on the user's role and status.
    tour.anchorKeys = {u"choose.account"_s};
    // Texts and accent colours are picked while this runs, not when the tour object is made, so
    // the steps follow the language and theme in effect at that moment.
    tour.buildSteps = [](QWidget*) {
        const auto step
            = [](ManagementSystem system, Icon icon, QString titleAr, QString titleEn, QString bodyAr, QString bodyEn) {
                  return GuideStep{guideKeyOf(system), icon, systemEntryFor(system).accent,
                      pickByLanguage(titleAr, titleEn), pickByLanguage(bodyAr, bodyEn)};
              };
        return QList<GuideStep>{
            step(ManagementSystem::orvex, Icon::router, u"إدارة Orvex · لأصحاب سيرفرات المايكروتك"_s,
                u"Orvex management · for MikroTik server owners"_s,
                u"نظام إدارة يعمل من داخل سيرفر المايكروتك نفسه، بلا راديوس ولا سيرفر وسيط: مشتركوك وباقاتهم "
                u"وسرعاتهم، والديون، ومراقب الأجهزة — من أي مكان وبدون VPN."_s,
                u"Runs inside your own MikroTik server, with no RADIUS and no server in between: your subscribers, "
                u"their plans and speeds, debts and the devices monitor — from anywhere, without a VPN."_s),
            step(ManagementSystem::earthlink, Icon::globe, u"إدارة إيرثلنك · لوكلاء إيرثلنك"_s,
                u"Earthlink management · for Earthlink resellers"_s,
                u"ادخل بحساب الوكيل نفسه الذي تستخدمه في لوحة إيرثلنك: تفعيل المشتركين وتجديدهم بلمسة، كشف الحساب "
                u"والتقارير، دفتر ديون يُبنى تلقائياً، رسائل واتساب، ومراقب أجهزة عبر الـVPN."_s,
                u"Sign in with the reseller account you use on Earthlink's panel: activate and renew subscribers in "
                u"a tap, your statement and reports, a debts book that builds itself, WhatsApp messages and a "
                u"devices monitor over the VPN."_s),
            step(ManagementSystem::sas4, Icon::hub, u"إدارة SAS4 · لوكلاء لوحات ساس"_s,
                u"SAS4 management · for SAS panel resellers"_s,
                u"اختر شركتك من القائمة وادخل بحساب الوكيل في لوحتها: إضافة المشتركين وتفعيلهم من رصيدك أو ببطاقة، "
                u"الديون والمحصّلون، رسائل واتساب، ومراقب أجهزة عبر VPN شركتك."_s,
                u"Pick your company and sign in with your reseller account on its panel: add subscribers and "
                u"activate them from your balance or with a card, debts and collectors, WhatsApp messages, and a "
                u"devices monitor over your company's VPN."_s),
            GuideStep{u"choose.account"_s, Icon::manageAccounts, accentColor(),
                pickByLanguage(u"حساب Orvex PRO"_s, u"Your Orvex PRO account"_s),
                pickByLanguage(u"ملفك الشخصي، وإعدادات التطبيق، وتبديل الحساب أو الخروج — وكل ما يخص حسابك، "
                               u"لكل الأنظمة."_s,
                    u"Your profile, the app's settings, switching account or signing out — "
                    u"everything about your account, for every system."_s)},
        };
    };
    return tour;
}

QList<SystemEntry> systemEntriesFor(
    const std::optional<SessionUser>& user, const std::optional<AccountSystemsStatus>& status)
{
    // Only the collector role is filtered. Other roles, and a missing user, get the complete list,
    // and the order of systemEntries() is kept in either case.
    const bool collector = user && user->role == u"collector"_s;
    QList<SystemEntry> out;
    for (const SystemEntry& entry : systemEntries()) {
        if (!collector || collectorMayUse(status, entry.system))
            out.append(entry);
    }
    return out;
}

SystemChoiceScreen::SystemChoiceScreen(ManagementSystemNotifier& systems, DefaultSystemNotifier& defaultSystem,
    AccountSystemsNotifier& accountSystems, QWidget* parent)
    : QWidget(parent),
      m_systems(systems),
      m_default(defaultSystem),
      m_accountSystems(accountSystems),
      m_entrance(this, 0)
{
    setAutoFillBackground(false);
    // Lets the screen take the keyboard focus itself, so the refresh keys reach keyPressEvent
    // without a focused child.
    setFocusPolicy(Qt::StrongFocus);

    m_ownGlow = new BackgroundGlow(kOwnAccent, 360, 0.16, this);
    m_accentGlow = new BackgroundGlow(accentColor(), 400, 0.13, this);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The glows lie behind the scroll area, so the viewport and the page must not paint a
    // background over them.
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(20, 14, 20, 24);
    pageRow->addStretch(1);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(kMaxContentWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 on either side gives the column nearly the whole row until it
    // reaches its maximum width; beyond that the two side stretches share the rest and centre it.
    pageRow->addWidget(m_column, 100);
    pageRow->addStretch(1);
    m_scroll->setWidget(page);

    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Header: the logo in the middle, the account button at the end side.
    auto* header = new QWidget;
    header->setFixedHeight(54);
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(0, 0, 0, 0);
    m_logo = new ChoiceScreenLogo(header);
    m_accountButton = new AccountButton(QString(), header);
    m_accountButton->setObjectName(u"accountButton"_s);
    // Both widgets occupy the same grid cell, so the logo is centred in the full header width and
    // not in what the button leaves. The trailing alignment puts the button on the left in a
    // right-to-left layout.
    headerGrid->addWidget(m_logo, 0, 0, Qt::AlignCenter);
    headerGrid->addWidget(m_accountButton, 0, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    connect(m_accountButton, &AccountButton::clicked, this, &SystemChoiceScreen::accountRequested);
    new GuideAnchor(u"choose.account"_s, m_accountButton);
    auto* headerItem = new EntranceItem(header, 0.0, 0.5, m_column);
    col->addWidget(headerItem);
    col->addSpacing(26);

    // The layer belongs to the page and not to the column, because placed() maps the targets into
    // page coordinates and a shadow may reach past the column's edges.
    m_shadows = new ShadowLayer(page);
    m_welcome = new WelcomeHeader(QString());
    // The layer paints this shadow, so the header's own must be off or it would be drawn twice.
    m_welcome->setCastsShadow(false);
    m_shadows->add({m_welcome, [w = m_welcome] { return w->circle(); }, &WelcomeHeader::circleShadows, 26});
    auto* welcomeItem = new EntranceItem(m_welcome, 0.08, 0.58, m_column);
    col->addWidget(welcomeItem);
    col->addSpacing(22);

    auto* messageBox = new QWidget;
    auto* messageLayout = new QVBoxLayout(messageBox);
    messageLayout->setContentsMargins(30, 0, 30, 0);
    messageLayout->addWidget(emptyMessage(messageBox));
    // Uses the interval of the first card, 0.18 to 0.72, since the message stands where the cards
    // would when there are none.
    m_message = new EntranceItem(messageBox, 0.18, 0.72, m_column);
    col->addWidget(m_message);

    // The cards get a nested layout so that rebuild() can take them out and add them again while
    // the header, the message and the closing stretch keep their places.
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(0);
    col->addLayout(m_cardsLayout);
    col->addStretch(1);

    // The list is typed as plain widgets but cast statically to EntranceItem, so nothing else may
    // be put into it.
    m_entranceItems = {headerItem, welcomeItem, m_message};

    m_spinner = new CircularSpinner(24, 2.5, this);
    m_spinner->hide();
    m_pointer = new GuidePointer(page, m_logo, kOwnAccent, {});

    connect(&m_entrance, &ValueAnimation::valueChanged, this, [this](qreal t) {
        for (QWidget* item : std::as_const(m_entranceItems))
            static_cast<EntranceItem*>(item)->apply(t);
        // A change of an effect's opacity sends none of the events the layer watches, so the fade
        // of the shadows needs this explicit repaint.
        m_shadows->update();
    });
    connect(&m_default, &DefaultSystemNotifier::changed, this, [this] { rebuild(); });
    connect(&m_accountSystems, &AccountSystemsNotifier::changed, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_shadows->update();
        m_accentGlow->setColor(accentColor());
        m_spinner->setColor(accentColor());
        update();
    });
    // Comes after the layouts, the shadow layer, the message and the pointer exist, because
    // rebuild() uses all of them. The connections above may call it again at later changes.
    rebuild();
    // The screen reads in the language's direction, whatever its parent was built with, and
    // follows a change of language while it stands (a profile edit, the account's language read
    // after a start).
    setLayoutDirection(textDirectionOf());
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] {
        setLayoutDirection(textDirectionOf());
        if (auto* text = findChild<Paragraph*>(u"emptyMessage"_s))
            text->setText(emptyMessageText());
        for (SystemCard* card : std::as_const(m_cards))
            card->retranslate();
        m_welcome->setName(displayName());
        update();
    });
}

SystemChoiceScreen::~SystemChoiceScreen() = default;

void SystemChoiceScreen::setUser(const std::optional<SessionUser>& user)
{
    // Stored before anything else, because displayName() and rebuild() read it.
    m_user = user;
    // Replaces the viewer's id but passes on the store that setGuideStore() supplied. Without a
    // user the id is empty.
    if (m_launcher)
        m_launcher->setViewer(GuideViewer{m_user ? m_user->id : QString(), m_launcher->viewer().store});
    const QString name = displayName();
    m_welcome->setName(name);
    m_accountButton->setDisplayName(name);
    rebuild();
}

void SystemChoiceScreen::setPendingCollections(int count)
{
    m_accountButton->setPendingDot(count > 0);
}

void SystemChoiceScreen::setGuideStore(const LocalStore& store)
{
    // The launcher is created on the first call and kept; later calls only give it a new viewer.
    // The user may be set before or after this, since setUser() updates the id of an existing
    // launcher.
    if (!m_launcher)
        m_launcher = new GuideTourLauncher(systemChooserTour(), this);
    m_launcher->setViewer(
        GuideViewer{m_user ? m_user->id : QString(), std::make_shared<GuideSeenStore>(store.prefs())});
}

QString SystemChoiceScreen::displayName() const
{
    if (!m_user)
        return {};
    // An empty display name falls back to the username; without a user the result is an empty
    // string.
    return m_user->displayName.isEmpty() ? m_user->username : m_user->displayName;
}

QList<SystemCard*> SystemChoiceScreen::visibleCards() const
{
    QList<SystemCard*> out;
    // Goes through the offered entries and not through m_cards, which also keeps the cards of
    // systems that are no longer offered and has no display order.
    for (const SystemEntry& entry : systemEntriesFor(m_user, m_accountSystems.state()))
        if (SystemCard* card = m_cards.value(entry.system))
            out.append(card);
    return out;
}

QList<std::pair<QRectF, qreal>> SystemChoiceScreen::paintedShadows() const
{
    QList<std::pair<QRectF, qreal>> out;
    for (const ShadowLayer::Caster& c : m_shadows->casters())
        if (const auto at = m_shadows->placed(c))
            out.append(*at);
    return out;
}

QWidget* SystemChoiceScreen::page() const
{
    return m_scroll->widget();
}

bool SystemChoiceScreen::isEmptyMessageShown() const
{
    // Tests the explicit hidden state and not isVisible(), so the answer is right even before the
    // screen itself is shown.
    return !m_message->isHidden();
}

// Brings the column in line with the user, status and default system. It can run at any point of
// the entrance: the existing cards are taken out, those offered now are put back in order, and
// missing ones are built on the way.
void SystemChoiceScreen::rebuild()
{
    const QList<SystemEntry> entries = systemEntriesFor(m_user, m_accountSystems.state());
    const std::optional<ManagementSystem> defaultSystem = m_default.state();
    m_message->setVisible(entries.isEmpty());

    // Cards are built once per system and kept; the list shows those offered now, in order.
    for (QWidget* item : std::as_const(m_cardItems)) {
        // Taking an item out of a layout neither hides nor deletes it; without hide() a withdrawn
        // card would stay on screen at its old place.
        m_cardsLayout->removeWidget(item);
        item->hide();
    }
    const QList<QWidget*> cardItems = m_cardItems.values();
    // The offered cards are appended again below, so the old entries have to go first or they
    // would pile up with each rebuild. The header, the welcome and the message are not in
    // cardItems and stay.
    m_entranceItems.removeIf([&cardItems](QWidget* w) { return cardItems.contains(w); });
    int k = 0;
    QList<GuidePointer::Target> pointerTargets;
    for (const SystemEntry& entry : entries) {
        const ManagementSystem system = entry.system;
        if (!m_cards.contains(system)) {
            // The help callback keeps this guard and its own copy of the entry, because the loop's
            // reference ends with the entries list while the card lives on.
            QPointer<SystemChoiceScreen> guard(this);
            auto* card = new SystemCard(
                entry, false, [this, system] { detach(m_systems.choose(system)); },
                [guard, entry] {
                    if (guard)
                        detach(showSystemExplanation(guard, entry));
                },
                [this, system] {
                    // The default is read at the tap and not captured when the card is built.
                    // Tapping the current default clears it with nullopt; tapping another system
                    // makes that one the default.
                    const bool isDefault = m_default.state() == system;
                    detach(m_systems.setDefault(isDefault ? std::nullopt : std::optional(system)));
                });
            card->setCastsShadow(false);
            m_shadows->add({card,
                [card] {
                    // Shrinks the box around its centre to match the pressed card: 400 x 200 at
                    // scale 0.98 gives 392 x 196 with its corner at (4, 2). The k inside is the
                    // scale, not the card's index outside.
                    const QRectF r(card->rect());
                    const qreal k = card->scale();
                    return QRectF(r.center() - QPointF(r.width() * k, r.height() * k) / 2, r.size() * k);
                },
                [card] { return card->shadows(); }, SystemCard::cornerRadius});
            // The press scale changes neither geometry nor visibility, so the layer's event filter
            // would miss it.
            connect(card, &SystemCard::shadowChanged, m_shadows, qOverload<>(&QWidget::update));
            auto* holder = new QWidget;
            auto* l = new QVBoxLayout(holder);
            // The 14 pixels between cards belong to the item and not to the layout's spacing, so a
            // hidden card takes its gap with it.
            l->setContentsMargins(0, 0, 0, 14);
            l->addWidget(card);
            new GuideAnchor(guideKeyOf(system), card);
            m_cards.insert(system, card);
            m_cardItems.insert(system, new EntranceItem(holder, 0, 1, m_column));
        }
        SystemCard* card = m_cards.value(system);
        // Cards are built with false, so this line gives both new and reused cards their real
        // state. An empty default matches no system.
        card->setIsDefault(defaultSystem == system);
        auto* item = static_cast<EntranceItem*>(m_cardItems.value(system));
        // Card k enters over 0.18 + 0.12 k .. 0.72 + 0.09 k of the entrance.
        item->setInterval(0.18 + 0.12 * k, 0.72 + 0.09 * k);
        m_cardsLayout->addWidget(item);
        item->show();
        m_entranceItems.append(item);
        pointerTargets.append({card, entry.accent});
        ++k;
    }
    m_pointer->setTargets(pointerTargets);
    // Puts the cards at the entrance's current value: one that arrives after the end appears at
    // once, and one built before the first show stays transparent.
    for (QWidget* item : std::as_const(m_entranceItems))
        static_cast<EntranceItem*>(item)->apply(m_entrance.value());
}

void SystemChoiceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The entrance and the refresh below run on the first show only; showing the screen again
    // leaves it as it was.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_entrance.setValue(0);
    m_entrance.animateTo(1, std::chrono::milliseconds(750));
    // After the first frame: the cards should reflect the backend's latest record.
    QPointer<SystemChoiceScreen> guard(this);
    // A zero timer waits for the event loop. If the screen has been hidden again by then, no
    // refresh is started.
    QTimer::singleShot(0, this, [guard] {
        if (guard && guard->isVisible())
            detach(guard->m_accountSystems.refresh());
    });
}

QCoro::Task<> SystemChoiceScreen::pullToRefresh()
{
    // Pulls, wheel and keys can all lead here, so the flag is set before the first suspension and
    // a second call returns at once while a refresh runs.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    m_spinner->setColor(accentColor());
    m_spinner->show();
    m_spinner->raise();
    // Positions the spinner too, for the current width.
    placeBackground();
    QPointer<SystemChoiceScreen> guard(this);
    AccountSystemsNotifier* notifier = &m_accountSystems;
    auto refreshing = notifier->refresh();
    co_await std::move(refreshing);
    // The screen may have been deleted while the coroutine was suspended, so no member may be
    // touched before this test.
    if (!guard)
        co_return;
    m_refreshing = false;
    m_spinner->hide();
}

void SystemChoiceScreen::keyPressEvent(QKeyEvent* event)
{
    // F5 is tested on its own because the platform's Refresh sequence does not have to include it.
    if (event->key() == Qt::Key_F5 || (event->matches(QKeySequence::Refresh))) {
        detach(pullToRefresh());
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SystemChoiceScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Pulling the list down past its top, with the mouse or the wheel, refreshes it.
    if (watched == m_scroll->viewport()) {
        // The value is also 0 when the content fits without scrolling, so a short list can be
        // pulled as well.
        const bool atTop = m_scroll->verticalScrollBar()->value() == 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragStart = static_cast<QMouseEvent*>(event)->position();
            break;
        case QEvent::MouseMove:
            if (m_dragStart && atTop) {
                // Measured from the point of the press: pressed at y 100, the drag fires once it
                // passes 180.
                m_pull = static_cast<QMouseEvent*>(event)->position().y() - m_dragStart->y();
                if (m_pull > kRefreshDisplacement * 2 && !m_refreshing) {
                    // Dropping the start point lets one drag refresh only once, however far it
                    // goes on; the next needs a new press.
                    m_dragStart.reset();
                    detach(pullToRefresh());
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragStart.reset();
            m_pull = 0;
            break;
        case QEvent::Wheel:
            if (atTop && static_cast<QWheelEvent*>(event)->angleDelta().y() > 0) {
                // A usual wheel notch reports 120, in eighths of a degree, and so adds 15. Eight
                // notches make exactly 120, which is not enough; the ninth reaches 135 and
                // refreshes. Turning the other way, or away from the top, starts the sum again.
                m_pull += static_cast<QWheelEvent*>(event)->angleDelta().y() / 8.0;
                if (m_pull > kRefreshDisplacement * 3 && !m_refreshing) {
                    m_pull = 0;
                    detach(pullToRefresh());
                }
            } else {
                m_pull = 0;
            }
            break;
        default:
            break;
        }
    }
    // The base returns false, so the viewport still handles the events and normal scrolling goes
    // on.
    return QWidget::eventFilter(watched, event);
}

void SystemChoiceScreen::resizeEvent(QResizeEvent* event)
{
    // The screen has no layout of its own; the scroll area, the glows and the spinner are placed
    // by hand on each resize.
    m_scroll->setGeometry(rect());
    placeBackground();
    QWidget::resizeEvent(event);
}

void SystemChoiceScreen::placeBackground()
{
    // One glow beyond the top right corner, one beyond the bottom left.
    m_ownGlow->move(width() - m_ownGlow->width() / 2 - 20, -m_ownGlow->height() / 2 + 20);
    m_accentGlow->move(-m_accentGlow->width() / 2 + 20, height() - m_accentGlow->height() / 2 - 20);
    m_ownGlow->lower();
    m_accentGlow->lower();
    m_spinner->move((width() - m_spinner->width()) / 2, int(kRefreshDisplacement) - m_spinner->height() / 2);
}

void SystemChoiceScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().pageBackground);
}

// ---- explanation dialog ----------------------------------------------------------------------

SystemExplanationDialog::SystemExplanationDialog(const SystemEntry& entry, QWidget* parent)
    : QWidget(parent), m_entry(entry)
{
    setLayoutDirection(textDirectionOf());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_header = new QWidget(this);
    auto* h = new QVBoxLayout(m_header);
    h->setContentsMargins(20, 22, 20, 14);
    h->setSpacing(10);
    h->addWidget(new SystemBadge(entry, 68, m_header), 0, Qt::AlignHCenter);
    auto* name = new Paragraph(m_header);
    name->setFont(appFont(19, 900));
    name->setAlignment(Qt::AlignHCenter);
    name->setText(entry.name());
    h->addWidget(name);
    col->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    m_body = new QWidget;
    auto* b = new QVBoxLayout(m_body);
    b->setContentsMargins(22, 4, 22, 8);
    // A system without an explanation gets an icon and a short notice in place of the text, so the
    // dialog can open for any entry.
    if (const auto explanation = systemExplanations(entry.system)) {
        b->addWidget(new SystemExplanation(*explanation, entry.accent, m_body));
    } else {
        auto* icon = new IconLabel(Icon::hourglassEmpty, 28, m_body);
        icon->setColor(entry.accent);
        b->addWidget(icon, 0, Qt::AlignHCenter);
        auto* soon = new Paragraph(m_body);
        soon->setFont(appFont(13.5, 500));
        soon->setAlignment(Qt::AlignHCenter);
        soon->setText(
            pickByLanguage(u"سيُضاف شرح هذا النظام قريباً."_s, u"An explanation of this system is coming soon."_s));
        b->addWidget(soon);
    }
    b->addStretch(1);
    m_scroll->verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 0; }"
        u"QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px; min-height: 42px; }"
        u"QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page "
        u"{ height: 0; background: transparent; }"_s);
    m_scroll->setWidget(m_body);
    // Only the body stretches, so in a low window the text scrolls while the header and the OK
    // button stay in view.
    col->addWidget(m_scroll, 1);

    m_footer = new QWidget(this);
    auto* f = new QVBoxLayout(m_footer);
    f->setContentsMargins(20, 8, 20, 20);
    auto* ok = new GradientButton(pickByLanguage(u"حسناً"_s, u"OK"_s), m_footer);
    ok->setColors(QList<QColor>{entry.accent, entry.accent});
    f->addWidget(ok);
    col->addWidget(m_footer);
    connect(ok, &QAbstractButton::clicked, this, [this] {
        // Emitted before the route is closed, so listeners hear of it while the dialog is still
        // up.
        emit closeRequested();
        closeRoute(this);
    });
    repaintOnThemeChange(this);
}

int SystemExplanationDialog::heightForWidth(int width) const
{
    const int bodyWidth = std::max(1, width);
    // The body is measured through its own layout, because a scroll area's size hint is capped and
    // does not follow wrapped text. The dialog can thus ask for the full text height, and it
    // scrolls when it gets less.
    const int body = m_body->layout()->hasHeightForWidth() ? m_body->layout()->totalHeightForWidth(bodyWidth)
                                                           : m_body->sizeHint().height();
    const int header = m_header->layout()->totalHeightForWidth(width);
    const int footer = m_footer->sizeHint().height();
    return header + body + footer;
}

QSize SystemExplanationDialog::sizeHint() const
{
    // The same 420 as the maximum width given in showSystemExplanation(), so the hinted height
    // fits the width the dialog has at its widest.
    return {420, heightForWidth(420)};
}

void SystemExplanationDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 26, 26);
    p.fillPath(shape, appColors().light ? QColor(Qt::white) : QColor(0x1B1E27));
    const QRectF head(0, 0, width(), m_header->height());
    QLinearGradient g(head.topLeft(), head.bottomLeft());
    g.setColorAt(0, style::withAlpha(m_entry.accent, 0.16));
    g.setColorAt(1, style::withAlpha(m_entry.accent, 0));
    // The clip keeps the square header tint inside the rounded top corners. It is set after the
    // shape is filled, so the antialiased outline is not cut by it.
    p.setClipPath(shape);
    p.fillRect(head, g);
}

// The entry is taken by value because a coroutine keeps its value parameters in its own frame,
// whereas a reference could dangle once the caller has detached the task and returned.
QCoro::Task<> showSystemExplanation(QWidget* context, SystemEntry entry)
{
    if (!context)
        co_return;
    auto* dialog = new SystemExplanationDialog(entry);
    // Black barrier at 55 %, and the dialog fades in while it grows from 0.94 over 220 ms.
    ModalLook look;
    look.scrimOpacity = 0.55;
    look.duration = std::chrono::milliseconds(220);
    look.scale = true;
    look.scaleFrom = 0.94;
    look.scaleCurve = easingCurve(Curve::easeOutCubic);
    look.maxWidth = 420;
    look.margin = 24;
    auto showing = showAppDialog(context, dialog, true, look);
    co_await std::move(showing);
}

} // namespace orvex
