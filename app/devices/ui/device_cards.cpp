/*
 * Builds the two cards that show monitored devices and fills them from their readings: one card
 * for a single device, and one for a link with a master end and an optional slave end.
 * Construction lays out the lasting parts once from the device record; the later reading calls
 * update texts, colours and panels, and rebuild a chip row when a key made of its values changes.
 * Both cards take presses through one shared surface, which tells a tap from a hold with a timer.
 * Taps, holds and buttons end in optional callbacks of the card's action set, so a card asks for a
 * change and shows it once the next reading call brings it.
 */
#include "app/devices/ui/device_cards.h"

#include "app/base/texts.h"
#include "app/devices/device_texts.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/guide_tour.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A left press that lasts this long becomes a hold; one released sooner can still be a tap.
constexpr std::chrono::milliseconds kHoldTime{500};

QLabel* firmwareLabel(QWidget* parent)
{
    QLabel* label = plainTextLabel({}, 10, 400, QColor(0x71, 0x71, 0x7A), parent);
    // font() returns a read-only reference, so the italic style goes onto a copy that is then set
    // back.
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// A null reading and a version made of blanks both end as an empty text. The label is then hidden,
// so the column keeps no empty line for it.
void showFirmware(QLabel* label, const DeviceStatus* status)
{
    const QString version = status ? status->version.trimmed() : QString();
    label->setText(version);
    label->setVisible(!version.isEmpty());
}

void clearRow(QLayout* row)
{
    // takeAt hands over the layout item but not the widget in it, so both are released here. The
    // widget goes through deleteLater and stays valid until control is back in the event loop,
    // even when the clearing was started from one of its own handlers.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// With port ether1 and a normalized rate R the text is "ether1 · R"; without a port it is R alone.
// Without a rate it is empty even when the port is known, and the caller then adds no speed chip.
QString speedTextOf(const DeviceStatus& status)
{
    const QString speed = normalizeRateText(status.etherSpeed);
    if (!status.trafficPort.isEmpty() && !speed.isEmpty())
        return status.trafficPort + u" · "_s + speed;
    return speed;
}

DeviceChip* readMethodBadge(const QString& via, QWidget* parent)
{
    // The comparison is exact and in lower case: "api" gives API and "snmp" gives SNMP, both in
    // accent, while any other text gives an amber PING. Both callers leave the badge out for an
    // empty value, so a missing method does not read as PING.
    const bool read = via == u"api" || via == u"snmp";
    auto* badge = new DeviceChip(Icon::info, read ? via.toUpper() : u"PING"_s,
        read ? appColors().accent : appColors().amber, DeviceChip::Size::mini, parent);
    badge->setGlyphShown(false);
    return badge;
}

} // namespace

// --- press surface

PressSurface::PressSurface(QWidget* parent) : AppCard(nullptr, parent)
{
    // Single shot, so one press can report at most one hold however long the button stays down.
    m_hold.setSingleShot(true);
    m_hold.setInterval(int(kHoldTime.count()));
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // Set before the callback runs, so a release delivered while the callback is still busy
        // already counts as the end of a hold and not as a tap.
        m_held = true;
        if (onHold)
            onHold();
    });
}

void PressSurface::mousePressEvent(QMouseEvent* event)
{
    // A right click is the same request as a hold, made at once and without starting the timer.
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onHold)
            onHold();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Clears what an earlier hold left behind; otherwise the tap after a hold would be
        // swallowed.
        m_held = false;
        m_hold.start();
        event->accept();
        return;
    }
    AppCard::mousePressEvent(event);
}

void PressSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        AppCard::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Must be read before the timer is stopped, since a stopped timer looks like one that has run
    // out. A release after 200 ms finds the timer active and the flag clear, so it is a tap; after
    // 700 ms the timer has fired and it is not. A release without a left press before it finds no
    // running timer and is ignored too.
    const bool wasHeld = m_held || !m_hold.isActive();
    m_hold.stop();
    // The position is relative to this widget, so dragging off the card before letting go cancels
    // the tap.
    if (!wasHeld && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

// --- device card

DeviceCard::DeviceCard(MonitoredDevice device, bool showClients, DeviceCardActions actions, QWidget* parent)
    : PressSurface(parent), m_device(std::move(device)), m_showClients(showClients), m_actions(std::move(actions))
{
    setObjectName(u"sector-"_s + m_device.id);
    setRadius(18);
    setPadding(10);
    setGlow(3);
    // Its ground is opaque: the glow under it is drawn only around it.
    setProperty("orvexOpaqueBox", true);
    const AppColors& c = appColors();
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    m_avatar = new DeviceAvatar(84, this);
    top->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(3);
    m_title = plainTextLabel(m_device.title(), 13.5, 900, c.text, this);
    m_title->setObjectName(u"deviceTitle"_s);
    m_title->setMinimumWidth(40);
    // Ignored makes the layout disregard the text's own width, so a long name cannot push the
    // buttons out or widen the card. The minimum above keeps a little of the title in a narrow
    // one.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    m_mutedMark = new IconLabel(Icon::notificationsOff, 15, this);
    m_mutedMark->setColor(c.secondaryText);
    m_mutedMark->setToolTip(translate("dm_muted"));
    m_mutedMark->setObjectName(u"mutedMark"_s);
    titleRow->addWidget(m_mutedMark);
    // Read from the member, because the constructor's device argument has already been moved from.
    const MonitoredDevice& d = m_device;
    m_edit = new CardIconButton(Icon::edit, c.accent, translate("edit"), [this] {
        if (m_actions.edit)
            m_actions.edit(m_device);
    });
    titleRow->addWidget(m_edit);
    titleRow->addWidget(new CardIconButton(Icon::trash, c.error, translate("delete"), [this] {
        if (m_actions.remove)
            m_actions.remove(m_device);
    }));
    column->addLayout(titleRow);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(deviceAddressLink(d.ipAddress, this));
    addressRow->addStretch(1);
    m_chevron = new IconLabel(Icon::expandMore, 16, this);
    m_chevron->setColor(c.secondaryText);
    addressRow->addWidget(m_chevron);
    column->addLayout(addressRow);

    m_statusLine = new DeviceStatusLine(false, this);
    column->addWidget(m_statusLine);
    m_version = firmwareLabel(this);
    column->addWidget(m_version);
    column->addSpacing(4);
    // The chips wrap onto a second line; the read method stays at the row's end.
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(6);
    // Made without a parent: adding it to the chip row below gives it its owner.
    m_chips = new FlowRow(nullptr, 6);
    m_chipRow->addLayout(m_chips, 1);
    column->addLayout(m_chipRow);
    m_problem = plainTextLabel({}, 10, 700, c.amber, this);
    m_problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_problem);
    top->addLayout(column, 1);
    contentLayout()->addLayout(top);
    m_panel = new TxRxPanel(this);
    contentLayout()->addWidget(m_panel);
    m_panel->hide();

    // The card does not open its own panel. It passes the request on, and the new state comes back
    // as the expanded argument of setReading.
    onTap = [this] {
        if (m_actions.toggle)
            m_actions.toggle(m_device);
    };
    onHold = [this] {
        if (m_actions.menu)
            m_actions.menu(m_device);
    };
}

// A null status means there is no reading for the device, and each step below has to cope with
// that. The pointer is used only during the call; what must be compared later is copied into the
// snapshot.
void DeviceCard::setReading(
    const DeviceStatus* status, bool expanded, bool loading, const QString& language, qint64 nowSecs)
{
    const AppColors& c = appColors();
    // Stands before the early return, so the avatar is given the reading on every call, even when
    // the rest of the card is left alone.
    m_avatar->setDevice(m_device, status);
    // A poll sets every built card again: one whose reading says what it showed touches nothing.
    // The clock reaches the card only through the muted mark and the minutes since it went down.
    const qint64 downMinutes = status && status->status == u"offline" && status->since > 0 && status->since < nowSecs
        ? (nowSecs - status->since) / 60
        : -1;
    // The minutes are whole ones, so a device that stays down refreshes its card once a minute and
    // not on every poll: down since 1000, the value is 2 at 1120 and still 2 at 1179, then 3 at
    // 1180. It is -1 when the device is not offline or its start time is unset or not yet past.
    // Direction and theme are part of the snapshot, so a change of either alone also gets past the
    // comparison.
    Shown shown{status ? std::optional<DeviceStatus>(*status) : std::nullopt, expanded, loading, language,
        m_device.isMuted(nowSecs), downMinutes, layoutDirection(), c.light};
    // The first call has nothing to compare with and therefore goes through.
    if (m_shown && *m_shown == shown)
        return;
    m_shown = std::move(shown);
    // A Latin name or firmware keeps its own reading order but stands at the card's start side.
    const Qt::Alignment start = startAlignment(layoutDirection()) | Qt::AlignVCenter;
    for (QLabel* label : {m_title, m_version, m_problem})
        label->setAlignment(start);
    m_mutedMark->setVisible(m_shown->muted);
    m_chevron->setIcon(expanded ? Icon::expandLess : Icon::expandMore);
    m_statusLine->setStatus(status, m_device.type, language, nowSecs);
    showFirmware(m_version, status);
    const bool online = status && status->status == u"online";
    // Only the exact status "online" tints the border and glow; a missing reading or any other
    // status passes no colour.
    setBorderColor(online ? std::optional<QColor>(style::withAlpha(c.success, 0.32)) : std::nullopt);
    setGlowColor(online ? std::optional<QColor>(style::withAlpha(c.success, 0.10)) : std::nullopt);

    // The chips are made again only when what they say changes.
    const QString speed = status ? speedTextOf(*status) : QString();
    // Eight ports with three up, twelve clients, rate R, no phyRate and "api" give
    // "8|3|12|R||api". The texts go in through a single arg call, so a percent sign inside one of
    // them is not taken for a placeholder. A value newly shown in a chip must be added here, or
    // its change will not rebuild the row.
    const QString key = status ? u"%1|%2|%3|%4|%5|%6"_s.arg(status->portsTotal)
                                     .arg(status->portsUp)
                                     .arg(status->clientsCount)
                                     .arg(speed, status->phyRate, status->via)
                               : u"none"_s;
    if (key != m_chipKey) {
        m_chipKey = key;
        clearRow(m_chips);
        // The chip was just released with the row, so the pointer is dropped before anchorChips
        // could use it.
        m_clientsChip = nullptr;
        // The read method sits in the outer row, which clearRow does not reach, so it is taken out
        // and released by hand.
        if (m_readMethod) {
            m_chipRow->removeWidget(m_readMethod);
            m_readMethod->deleteLater();
            m_readMethod = nullptr;
        }
        // A known port count wins over the client count: three of eight ports up read "3/8 ports",
        // even on a card that shows clients. Without ports, the clients chip appears if asked for
        // and counts 0 while there is no reading. Either chip opens the clients action.
        if (status && status->portsTotal > 0) {
            auto* ports = new DeviceChip(Icon::lan,
                u"%1/%2 %3"_s.arg(status->portsUp).arg(status->portsTotal).arg(pickByLanguage(u"منفذ"_s, u"ports"_s)),
                c.success, DeviceChip::Size::normal, this);
            ports->setOnTap([this] {
                if (m_actions.clients)
                    m_actions.clients(m_device);
            });
            m_chips->addWidget(ports);
        } else if (m_showClients) {
            auto* clients = new DeviceChip(Icon::people,
                u"%1 %2"_s.arg(status ? status->clientsCount : 0).arg(translate("clients")), c.accent,
                DeviceChip::Size::normal, this);
            clients->setObjectName(u"clientsChip"_s);
            m_clientsChip = clients;
            clients->setOnTap([this] {
                if (m_actions.clients)
                    m_actions.clients(m_device);
            });
            m_chips->addWidget(clients);
        }
        if (!speed.isEmpty())
            m_chips->addWidget(new DeviceChip(Icon::settingsEthernet, speed, c.secondaryText, DeviceChip::Size::mini));
        if (status && !status->phyRate.isEmpty())
            m_chips->addWidget(
                new DeviceChip(Icon::speed, status->phyRate + u" Mbps"_s, c.accent, DeviceChip::Size::mini));
        if (status && !status->via.isEmpty()) {
            m_readMethod = readMethodBadge(status->via, this);
            // Top alignment keeps the badge beside the first line of chips when they wrap.
            m_chipRow->addWidget(m_readMethod, 0, Qt::AlignTop);
        }
        // The rebuilt chips are new widgets without guide anchors, so a guided card has to attach
        // them again after each rebuild.
        anchorChips();
    }

    const QString problem = status ? deviceProblemText(*status, language) : QString();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_panel->setVisible(expanded);
    // A closed panel is not fed. Opening it changes the snapshot, so the same call that shows the
    // panel also gets here and fills it.
    if (expanded)
        m_panel->setReading(status, loading);
}

void DeviceCard::markForGuide()
{
    // Set before anchorChips, which does nothing without it. The flag stays on, so later chip
    // rebuilds are anchored as well.
    m_guided = true;
    new GuideAnchor(u"dev.card"_s, this);
    new GuideAnchor(u"dev.edit"_s, m_edit);
    anchorChips();
}

void DeviceCard::anchorChips()
{
    if (!m_guided)
        return;
    // There is no clients chip when the ports chip took its place or the card does not show
    // clients; that step of the guide then gets no anchor.
    if (m_clientsChip)
        new GuideAnchor(u"dev.clients"_s, m_clientsChip);
    if (m_readMethod)
        new GuideAnchor(u"dev.via"_s, m_readMethod);
}

// Joins the chip texts in reading order, with the read method last because it lives outside the
// flow row. An item without a chip, or a missing badge, fails the cast and is skipped.
QString DeviceCard::chipTexts() const
{
    QStringList out;
    for (int i = 0; i < m_chips->count(); ++i)
        if (auto* chip = qobject_cast<DeviceChip*>(m_chips->itemAt(i)->widget()))
            out.append(chip->text());
    if (auto* via = qobject_cast<DeviceChip*>(m_readMethod))
        out.append(via->text());
    return out.join(u" | "_s);
}

// --- link pair card

namespace {

// The strip between the two ends: amber to accent with a green dot while both answer, red otherwise.
class LinkConnector final : public QWidget
{
public:
    explicit LinkConnector(QWidget* parent) : QWidget(parent) { setFixedWidth(12); }
    void setBothOnline(bool both)
    {
        m_both = both;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the fixed width of 12 the centre is x = 6, so the halo of radius 6 drawn below just
        // touches both sides.
        const qreal x = width() / 2.0;
        QLinearGradient line(0, 0, 0, height());
        line.setColorAt(0, m_both ? style::withAlpha(c.amber, 0.65) : style::withAlpha(c.error, 0.3));
        line.setColorAt(1, m_both ? style::withAlpha(c.accent, 0.65) : style::withAlpha(c.error, 0.3));
        p.setPen(QPen(QBrush(line), 2));
        p.drawLine(QPointF(x, 8), QPointF(x, height() - 8));
        const QColor dot = m_both ? c.success : c.error;
        // Without this the two circles would be outlined with the gradient pen of the line.
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(dot, 0.3));
        p.drawEllipse(QPointF(x, height() / 2.0), 6, 6);
        p.setBrush(dot);
        p.drawEllipse(QPointF(x, height() / 2.0), 4, 4);
    }

private:
    // False until the first readings arrive, so a new strip starts out red.
    bool m_both = false;
};

// The end's role badge without a glyph.
DeviceChip* roleBadge(const QString& label, const QColor& color, QWidget* parent)
{
    auto* badge = new DeviceChip(Icon::info, label.toUpper(), color, DeviceChip::Size::mini, parent);
    badge->setGlyphShown(false);
    return badge;
}

} // namespace

// What setReadings needs to update one end. The widgets belong to the card through their Qt
// parents and the pointers here only refer to them; the struct itself is owned by m_ends.
struct LinkPairCard::End
{
    MonitoredDevice device;
    PressSurface* tile = nullptr;
    DeviceAvatar* avatar = nullptr;
    IconLabel* muted = nullptr;
    DeviceStatusLine* statusLine = nullptr;
    QLabel* version = nullptr;
    FlowRow* chips = nullptr; // wraps in a half-width end rather than cutting a chip
    IconLabel* chevron = nullptr;
    TxRxPanel* panel = nullptr;
    // Empty until the first reading call. A built key is never empty, being "none" or holding
    // separators, so that first call always makes the chips.
    QString chipKey;
};

LinkPairCard::LinkPairCard(DeviceLink link, DeviceCardActions actions, QWidget* parent)
    : AppCard(nullptr, parent), m_link(std::move(link)), m_actions(std::move(actions))
{
    // Ids 7 and 9 give "link-7-9"; a link without a slave gives "link-7-none".
    setObjectName(u"link-"_s + m_link.master.id + u'-' + (m_link.slave ? m_link.slave->id : u"none"_s));
    setRadius(18);
    setPadding(10);
    setGlow(3);
    setProperty("orvexOpaqueBox", true);
    const AppColors& c = appColors();

    auto* header = new QHBoxLayout;
    auto* glyph = new IconLabel(Icon::link, 18, this);
    glyph->setColor(c.accent);
    header->addWidget(glyph);
    header->addWidget(plainTextLabel(translate("link_pair"), 13.5, 800, c.text, this), 1);
    // Editing a link always passes the master, while deleting, opening and the hold menu act on
    // the end they were used on.
    header->addWidget(new CardIconButton(
        Icon::edit, c.accent, translate("edit"),
        [this] {
            if (m_actions.edit)
                m_actions.edit(m_link.master);
        },
        26, 13, this));
    contentLayout()->addLayout(header);

    // Builds one end and registers it. The handlers capture the device by value, so they keep
    // their own copy and do not depend on the reference passed in; the colours are captured by
    // reference, which is enough because the lambda runs only inside this constructor.
    const auto makeEnd = [this, &c](const MonitoredDevice& device, const QString& role, const QColor& roleColor) {
        auto* end = new End;
        end->device = device;
        end->tile = new PressSurface(this);
        // The tile is there for its presses: plain and transparent, it lets the two ends look like
        // parts of one card.
        end->tile->setPlain(true);
        end->tile->setBackground(QColor(Qt::transparent));
        end->tile->setBorderColor(QColor(Qt::transparent));
        end->tile->setPadding(2);
        end->tile->setObjectName(u"linkEnd-"_s + device.id);
        QVBoxLayout* column = end->tile->contentLayout();
        column->setSpacing(3);
        auto* top = new QHBoxLayout;
        top->addWidget(roleBadge(role, roleColor, end->tile));
        top->addStretch(1);
        top->addWidget(new CardIconButton(Icon::trash, c.error, translate("delete"), [this, device] {
            if (m_actions.remove)
                m_actions.remove(device);
        }));
        column->addLayout(top);
        end->avatar = new DeviceAvatar(84, end->tile);
        column->addWidget(end->avatar, 0, Qt::AlignHCenter);
        auto* titleRow = new QHBoxLayout;
        titleRow->addStretch(1);
        QLabel* title = plainTextLabel(device.title(), 12.5, 800, c.text, end->tile);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setAlignment(Qt::AlignCenter);
        // The stretches 1, 10 and 1 give the title about ten twelfths of the width the muted mark
        // leaves over, and keep the pair centred.
        titleRow->addWidget(title, 10);
        end->muted = new IconLabel(Icon::notificationsOff, 13, end->tile);
        end->muted->setColor(c.secondaryText);
        end->muted->setToolTip(translate("dm_muted"));
        titleRow->addWidget(end->muted);
        titleRow->addStretch(1);
        column->addLayout(titleRow);
        column->addWidget(deviceAddressLink(device.ipAddress, end->tile), 0, Qt::AlignHCenter);
        end->statusLine = new DeviceStatusLine(true, end->tile);
        column->addWidget(end->statusLine);
        end->version = firmwareLabel(end->tile);
        end->version->setAlignment(Qt::AlignCenter);
        column->addWidget(end->version);
        end->chips = new FlowRow(nullptr, 4, true);
        column->addLayout(end->chips);
        end->chevron = new IconLabel(Icon::expandMore, 16, end->tile);
        end->chevron->setColor(c.secondaryText);
        column->addWidget(end->chevron, 0, Qt::AlignHCenter);
        end->panel = new TxRxPanel(end->tile);
        end->panel->hide();
        column->addWidget(end->panel);
        end->tile->onTap = [this, device] {
            if (m_actions.toggle)
                m_actions.toggle(device);
        };
        end->tile->onHold = [this, device] {
            if (m_actions.menu)
                m_actions.menu(device);
        };
        // setReadings walks this list and the destructor frees it, so an end left out would
        // neither be updated nor released.
        m_ends.append(end);
        return end;
    };

    End* master = makeEnd(m_link.master, translate("master"), c.amber);
    // With a slave the two tiles share the width equally around the fixed strip. Without one the
    // master takes the full width and a notice below says that the counterpart is missing.
    if (m_link.slave) {
        End* slave = makeEnd(*m_link.slave, translate("slave"), c.accent);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(master->tile, 1);
        auto* connector = new LinkConnector(this);
        m_connector = connector;
        row->addWidget(connector);
        row->addWidget(slave->tile, 1);
        contentLayout()->addLayout(row);
    } else {
        contentLayout()->addWidget(master->tile);
        auto* notice = new QHBoxLayout;
        auto* icon = new IconLabel(Icon::linkOff, 16, this);
        icon->setColor(c.amber);
        notice->addWidget(icon);
        notice->addWidget(wrappedTextLabel(translate("no_counterpart_device"), 11.5, 600, c.secondaryText, this), 1);
        contentLayout()->addLayout(notice);
    }
}

LinkPairCard::~LinkPairCard()
{
    // Frees the structs only; their widgets go with the card as its Qt children. The destructor
    // has to stand after the definition of End, because deleting it needs the complete type.
    qDeleteAll(m_ends);
}

// Looks up each end by device id, where a null result means no reading. Unlike the single card
// there is no early return for the whole card: labels, marks and panels are set on every call, and
// only the chips are guarded by a key.
void LinkPairCard::setReadings(const std::function<const DeviceStatus*(const QString&)>& statusOf,
    const QSet<QString>& expanded, const QSet<QString>& loading, const QString& language, qint64 nowSecs)
{
    const AppColors& c = appColors();
    for (End* end : std::as_const(m_ends)) {
        const DeviceStatus* status = statusOf(end->device.id);
        end->avatar->setDevice(end->device, status);
        end->muted->setVisible(end->device.isMuted(nowSecs));
        end->statusLine->setStatus(status, end->device.type, language, nowSecs);
        showFirmware(end->version, status);
        const bool open = expanded.contains(end->device.id);
        end->chevron->setIcon(open ? Icon::expandLess : Icon::expandMore);
        end->panel->setVisible(open);
        if (open)
            end->panel->setReading(status, loading.contains(end->device.id));
        const QString speed = status ? normalizeRateText(status->etherSpeed) : QString();
        const QString ccq = status ? status->ccq.trimmed() : QString();
        // A lone "-" counts as no value, just like a blank text, so neither gets a CCQ chip.
        const bool hasCcq = !ccq.isEmpty() && ccq != u"-";
        const QString key
            = status ? u"%1|%2|%3|%4|%5"_s.arg(ccq, status->phyRate, status->signal, speed, status->via) : u"none"_s;
        // Skips the chips alone, so anything that must follow every reading belongs above this
        // line.
        if (key == end->chipKey)
            continue;
        end->chipKey = key;
        clearRow(end->chips);
        if (hasCcq) {
            auto* chip = new DeviceChip(Icon::info, u"CCQ "_s + status->ccq, c.success, DeviceChip::Size::mini);
            chip->setGlyphShown(false);
            end->chips->addWidget(chip);
        }
        if (status && !status->phyRate.isEmpty())
            end->chips->addWidget(
                new DeviceChip(Icon::speed, status->phyRate + u" Mbps"_s, c.accent, DeviceChip::Size::mini));
        // Signal and rate keep their places with a dash when unknown, while the other chips appear
        // only with a value. An end without a reading therefore shows exactly two dashes.
        end->chips->addWidget(new DeviceChip(Icon::signalCellularAlt,
            status && !status->signal.isEmpty() ? status->signal : u"—"_s, c.amber, DeviceChip::Size::mini));
        end->chips->addWidget(new DeviceChip(
            Icon::settingsEthernet, speed.isEmpty() ? u"—"_s : speed, c.secondaryText, DeviceChip::Size::mini));
        if (status && !status->via.isEmpty())
            end->chips->addWidget(readMethodBadge(status->via, end->tile));
    }
    const DeviceStatus* master = statusOf(m_link.master.id);
    const DeviceStatus* slave = m_link.slave ? statusOf(m_link.slave->id) : nullptr;
    // Both ends need a reading that says "online". A link without a slave never meets this, so its
    // border and glow stay untinted.
    m_bothOnline = master && master->status == u"online" && slave && slave->status == u"online";
    // LinkConnector is local to this code and has no Q_OBJECT, so qobject_cast cannot be used. The
    // static cast holds because the constructor stores nothing but a LinkConnector here, and only
    // for a link with a slave.
    if (auto* connector = static_cast<LinkConnector*>(m_connector))
        connector->setBothOnline(m_bothOnline);
    setBorderColor(m_bothOnline ? std::optional<QColor>(style::withAlpha(c.success, 0.32)) : std::nullopt);
    setGlowColor(m_bothOnline ? std::optional<QColor>(style::withAlpha(c.success, 0.10)) : std::nullopt);
}

} // namespace orvex
