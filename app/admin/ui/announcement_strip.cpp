/*
 * Draws announcements on a dashboard: one tinted card each, stacked in a column for one system.
 * The feed's board holds the items; when this system's items change, or the user or the language
 * does, the banner rebuilds and keeps the cards whose id and version are unchanged. A close click
 * runs a callback that asks the feed to dismiss the id, and the card goes only when a later
 * rebuild no longer finds it. Cards take their colours from the type and the palette, and work
 * them out again on a theme change.
 */
#include "app/admin/ui/announcement_strip.h"

#include "app/admin/announcement_feed.h"
#include "app/admin/announcement_text.h"
#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/icon_button.h"
#include "app/kit/ui_style.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/session/app_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// The fixed colours have a darker shade for the light palette and a paler one for the dark. An
// unknown or empty type takes the accent and the campaign icon.
AnnouncementStyle announcementStyle(const QString& type)
{
    const bool light = appColors().light;
    if (type == u"warning"_s)
        return {light ? QColor(0xD97706) : QColor(0xFBBF24), Icon::warning};
    if (type == u"success"_s)
        return {light ? QColor(0x16A34A) : QColor(0x34D399), Icon::checkCircle};
    if (type == u"urgent"_s)
        return {light ? QColor(0xDC2626) : QColor(0xF87171), Icon::reportProblem};
    return {appColors().accent, Icon::campaign};
}

namespace {

constexpr int kPadding = 12;
constexpr int kIconBox = 30;

class PinMark final : public QWidget
{
public:
    explicit PinMark(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    // Invalid until the card's restyle() sets it, which its constructor does before the first
    // paint.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintIcon(p, rect(), Icon::pushPin, color, 15);
    }
};

// The url comes by value because the coroutine may outlive the caller's copy. Without a registered
// launcher it ends and does nothing.
QCoro::Task<> launch(QUrl url)
{
    if (UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>()) {
        auto opening = launcher->open(url, LaunchMode::ExternalApplication);
        co_await opening;
    }
}

} // namespace

bool AnnouncementCard::openLink(const QString& address)
{
    const std::optional<QUrl> url = announcementLinkUrl(address);
    if (!url)
        return false;
    // Runs detached, so true means the address was accepted, not that a browser opened.
    detach(launch(*url));
    return true;
}

AnnouncementCard::AnnouncementCard(const Announcement& announcement, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_announcement(announcement)
{
    // AnnouncementBanner::rebuild() builds the same key to find a card again, so the two formats
    // must match. Id 7 in version 2 is "ann-7-2".
    setObjectName(u"ann-%1-%2"_s.arg(announcement.id).arg(announcement.version));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    const QString title = announcement.title.trimmed();
    // A pinned announcement without a title still gets the header row, with the stretch holding
    // the pin at the start.
    if (!title.isEmpty() || announcement.pinned) {
        auto* header = new QHBoxLayout;
        header->setSpacing(5);
        if (announcement.pinned) {
            m_pin = new PinMark(this);
            header->addWidget(m_pin, 0, Qt::AlignTop);
        }
        if (!title.isEmpty()) {
            m_title = new QLabel(isolatedName(title));
            m_title->setTextFormat(Qt::PlainText);
            m_title->setWordWrap(true);
            m_title->setFont(appFont(13.5, 800));
            header->addWidget(m_title, 1);
        } else {
            header->addStretch(1);
        }
        col->addLayout(header);
    }
    if (!announcement.message.trimmed().isEmpty()) {
        m_message = new QLabel;
        // Rich text built from escaped pieces: the backend's text cannot bring markup of its own.
        m_message->setTextFormat(Qt::RichText);
        m_message->setWordWrap(true);
        m_message->setFont(appFont(12.5, 500));
        // With this off a click only emits linkActivated, so openLink() checks the address before
        // it is opened.
        m_message->setOpenExternalLinks(false);
        m_message->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(m_message, &QLabel::linkActivated, this, [](const QString& link) { openLink(link); });
        col->addWidget(m_message);
    }
    row->addLayout(col, 1);
    if (onDismiss) {
        auto* close = new IconButton(Icon::close, 18);
        close->setDiameter(30);
        close->setToolTip(appText(languageCodeOf(), "banner_dismiss"));
        connect(close, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] { onDismiss(); });
        m_dismiss = close;
        row->addWidget(close, 0, Qt::AlignTop);
    }
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
    // Comes after the labels and the button exist: the margins depend on m_dismiss, the alignment
    // on both labels.
    applyMargins();
    restyle();
}

void AnnouncementCard::applyMargins()
{
    // A layout's margins do not follow the reading direction: the room for the icon box does.
    const int start = kPadding + kIconBox + 10;
    // The 30 px button has about 6 px of room around its 18 px icon, so with 4 px more the icon
    // stands some 10 px from the edge, close to the usual 12.
    const int end = m_dismiss ? 4 : kPadding;
    if (layoutDirection() == Qt::RightToLeft)
        layout()->setContentsMargins(end, kPadding, start, kPadding);
    else
        layout()->setContentsMargins(start, kPadding, end, kPadding);
    // A label aligns a paragraph by its own script: an English title would stand at the far side
    // of an Arabic card, away from its icon.
    for (QLabel* label : {m_title, m_message}) {
        if (label)
            label->setAlignment(Qt::AlignTop | startAlignment(layoutDirection()));
    }
}

void AnnouncementCard::changeEvent(QEvent* event)
{
    // Margins and alignment are stored values and must be set again; iconBox() reads the direction
    // each time.
    if (event->type() == QEvent::LayoutDirectionChange)
        applyMargins();
    QWidget::changeEvent(event);
}

QRect AnnouncementCard::iconBox() const
{
    // In a card 200 px wide the box starts at x 12, or at 158 when read from right to left.
    return QStyle::visualRect(layoutDirection(), rect(), QRect(kPadding, kPadding, kIconBox, kIconBox));
}

void AnnouncementCard::restyle()
{
    const AnnouncementStyle look = announcementStyle(m_announcement.type);
    if (m_title) {
        QPalette pal = m_title->palette();
        pal.setColor(QPalette::WindowText, appColors().text);
        m_title->setPalette(pal);
    }
    if (m_message) {
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, look.color);
        m_message->setPalette(pal);
        // The colour goes into the HTML itself, so the palette alone would not change all of it:
        // the text is built anew.
        m_message->setText(announcementHtml(m_announcement.message, look.color.name()));
    }
    // PinMark has no Q_OBJECT, so qobject_cast cannot be used; m_pin is either null or a PinMark.
    if (auto* pin = static_cast<PinMark*>(m_pin))
        pin->color = look.color;
    if (auto* close = qobject_cast<IconButton*>(m_dismiss))
        close->setColor(look.color);
    update();
}

void AnnouncementCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AnnouncementStyle look = announcementStyle(m_announcement.type);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Stronger at the left edge whatever the reading direction.
    QLinearGradient fill(frame.topLeft(), frame.topRight());
    fill.setColorAt(0, style::withAlpha(look.color, appColors().light ? 0.16 : 0.22));
    fill.setColorAt(1, style::withAlpha(look.color, 0.05));
    p.setPen(QPen(style::withAlpha(look.color, 0.55), 1));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 14, 14);
    const QRect box = iconBox();
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(look.color, 0.18));
    p.drawRoundedRect(box, 9, 9);
    paintIcon(p, box, look.icon, look.color, 18);
}

AnnouncementBanner::AnnouncementBanner(AppController& controller, QString systemKey, int bottomGap, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_systemKey(std::move(systemKey)), m_bottomGap(bottomGap)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        if (previous.user != next.user || previous.language != next.language)
            rebuild();
    });
    if (AnnouncementFeed* feed = controller.registry().part<AnnouncementFeed>()) {
        m_feed = feed;
        connect(feed, &AnnouncementFeed::changed, this, [this] {
            // Compared with the unfiltered list of the last rebuild, so a change to another
            // system's items does not rebuild this strip.
            const QList<Announcement> items = m_feed->board().items.value(m_systemKey);
            if (items != m_shownItems)
                rebuild();
        });
    }
    rebuild();
}

QList<AnnouncementCard*> AnnouncementBanner::cards() const
{
    QList<AnnouncementCard*> shown;
    for (const QPointer<AnnouncementCard>& card : m_cards) {
        if (card)
            shown << card;
    }
    return shown;
}

void AnnouncementBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the "orvex" strip asks for a refresh, and once in its life. The flag is set before the
    // timer fires, so showing the strip again at once queues no second one.
    if (m_refreshed || m_systemKey != u"orvex"_s)
        return;
    m_refreshed = true;
    QTimer::singleShot(0, this, [this] {
        if (m_feed) {
            [[maybe_unused]] auto refreshing = m_feed->refresh(false, u"orvex"_s);
        }
    });
}

void AnnouncementBanner::rebuild()
{
    if (!m_controller)
        return;
    const AppState& state = m_controller->state();
    const bool collector = state.user && state.user->isCollector();
    // Kept before filtering, because the feed's handler compares it with the raw board.
    m_shownItems = m_feed ? m_feed->board().items.value(m_systemKey) : QList<Announcement>();
    QList<Announcement> items;
    if (!collector) {
        for (const Announcement& a : std::as_const(m_shownItems)) {
            if (!a.title.trimmed().isEmpty() || !a.message.trimmed().isEmpty())
                items << a;
        }
    }
    // Cards whose key is still wanted stay as they are; a new version is a new card.
    QHash<QString, AnnouncementCard*> kept;
    for (const QPointer<AnnouncementCard>& card : std::as_const(m_cards)) {
        if (card)
            kept.insert(card->objectName(), card);
    }
    // takeAt() gives up the item, not the widget: a card stays a child of the strip and can go
    // back in. The gap at the foot is an item without a widget.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (item->widget())
            item->widget()->hide();
        delete item;
    }
    QList<QPointer<AnnouncementCard>> next;
    for (const Announcement& a : items) {
        const QString key = u"ann-%1-%2"_s.arg(a.id).arg(a.version);
        // Taking the card out leaves only the unwanted ones in kept. When id 7 goes from version 2
        // to 3, "ann-7-2" stays behind and is deleted below.
        AnnouncementCard* card = kept.take(key);
        if (!card) {
            std::function<void()> dismiss;
            if (a.dismissible) {
                // The callback holds the feed weakly and the id by value, so it needs neither the
                // strip nor the announcement.
                QPointer<AnnouncementFeed> feed = m_feed;
                dismiss = [feed, id = a.id] {
                    if (feed) {
                        [[maybe_unused]] auto dismissing = feed->dismiss(id);
                    }
                };
            }
            card = new AnnouncementCard(a, std::move(dismiss), this);
        }
        m_column->addWidget(card);
        card->show();
        next << card;
    }
    // Deleted later, so a rebuild reached from a card's own close click does not destroy the
    // button while it is still emitting.
    for (AnnouncementCard* stale : std::as_const(kept))
        stale->deleteLater();
    m_cards = next;
    if (!next.isEmpty())
        m_column->addSpacing(m_bottomGap);
    updateGeometry();
}

} // namespace orvex
