/*
 * Builds the app's settings pages out of switch and link rows grouped on cards, one kind for the
 * start-up and the others for notifications. The switches hold no setting of their own: their
 * callbacks write to the app settings, a panel's reminders or DeviceAlerts. refresh() reads the
 * values back from there when the controller or DeviceAlerts reports a change. The page's kind
 * decides which expiry reminders are meant, and reading and writing must decide alike. The rows
 * and section titles paint themselves for both layout directions, and a switch row's explanation
 * opens in a bottom sheet.
 */
#include "app/account/ui/settings_page.h"

#include "app/base/detach.h"
#include "app/base/enums.h"
#include "app/base/texts.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/devices/device_alerts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

void setOpenOnLastTab(AppController& controller, bool value)
{
    // An unchanged value stops here, so the settings are not set again for nothing.
    if (value == controller.state().appSettings.openOnLastTab)
        return;
    // The settings are handed over as a whole, so the change is made on a copy that carries all
    // the other values along.
    AppSettings next = controller.state().appSettings;
    next.openOnLastTab = value;
    controller.setAppSettings(next);
}

// The own system's expiry reminders on or off; the value already held changes nothing.
void setOwnExpiryReminders(AppController& controller, bool value)
{
    if (value == controller.state().appSettings.notifySubscriberExpiry)
        return;
    AppSettings next = controller.state().appSettings;
    next.notifySubscriberExpiry = value;
    controller.setAppSettings(next);
    // The setting is stored first and the reminders follow it. Off cancels them; on schedules them
    // if a SubscribersNotifier is registered, and otherwise only the setting changes.
    if (!value)
        cancelAllExpiryReminders();
    else if (SubscribersNotifier* subscribers = controller.registry().part<SubscribersNotifier>())
        detach(subscribers->scheduleExpiryReminders());
}

void paintIconBox(QPainter& p, const QRectF& box, Icon icon, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(color, 0.15));
    p.drawRoundedRect(box, 10, 10);
    // The icon takes 55 percent of the box: 19.8 in a box of 36.
    paintIcon(p, box, icon, color, box.width() * 0.55);
}

// The link row and the divider both count with these sizes: the text and the line start at 14 + 36
// + 12 = 62. A change to the gap of 12 has to be made in both.
constexpr int kRowPadding = 14;
constexpr int kIconBox = 36;

// The coloured bar and the section's title.
class SettingsSectionTitle final : public QWidget
{
public:
    SettingsSectionTitle(QString text, QColor color) : m_text(std::move(text)), m_color(std::move(color))
    {
        setFixedHeight(28);
        // The title's colour is read from the theme at each painting, so a new theme needs a
        // repaint to show; the bar keeps the colour it was given.
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The rectangles are written for left to right, and visualRect() mirrors them. In a row
        // 300 wide the bar starts at 4, or at 300 - 4 - 4 = 292 from right to left.
        p.drawRoundedRect(QStyle::visualRect(layoutDirection(), rect(), QRect(4, 8, 4, 14)), 2, 2);
        p.setPen(appColors().secondaryText);
        p.setFont(appFont(12.5, 800));
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(16, 0, width() - 16, height())),
            Qt::AlignVCenter | Qt::AlignLeading, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

// The thin line between two rows, indented past the icons.
class RowDivider final : public QWidget
{
public:
    RowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int indent = kRowPadding + kIconBox + 12;
        p.fillRect(QStyle::visualRect(layoutDirection(), rect(), QRect(indent, 0, width() - indent, 1)),
            style::withAlpha(appColors().border, 0.7));
    }
};

// Sets a divider before each row but the first, so two rows get one line and a single row gets
// none. The card has no padding of its own, which lets the rows reach its edges.
AppCard* sectionCard(const QList<QWidget*>& rows)
{
    auto* card = new AppCard;
    card->setPadding(0);
    card->contentLayout()->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            card->contentLayout()->addWidget(new RowDivider);
        card->contentLayout()->addWidget(rows[i]);
    }
    return card;
}

// A switch row whose explanation opens in the info sheet.
SettingSwitchRow* settingsSwitchRow(Icon icon, const QColor& color, const QString& title, const QString& subtitle)
{
    auto* row = new SettingSwitchRow(icon, color, title);
    // The row is also the context from which the sheet is opened; the texts are copied into the
    // callback, so the caller's strings need not outlive this call.
    row->setInfoAction(
        [row, icon, color, title, subtitle] { showSettingsInfoSheet(row, icon, color, title, subtitle); });
    return row;
}

QColor blue()
{
    // Picked from the theme at the moment of the call; a widget that was given the colour keeps
    // it.
    return appColors().light ? QColor(0x3B82F6) : QColor(0x60A5FA);
}

} // namespace

SettingsLinkRow::SettingsLinkRow(Icon icon, QColor color, QString title, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
{
    // The title is kept as the button's own text, and paintEvent() reads it from there.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(60);
    repaintOnThemeChange(this);
}

void SettingsLinkRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection dir = layoutDirection();
    const QRect box
        = QStyle::visualRect(dir, rect(), QRect(kRowPadding, (height() - kIconBox) / 2, kIconBox, kIconBox));
    paintIconBox(p, box, m_icon, m_color);
    const int textX = kRowPadding + kIconBox + 12;
    // The last 28 leave room for the chevron. In a row 360 wide the text gets 256 and ends at 318,
    // and the chevron starts at 324, which leaves a gap of 6.
    const int textWidth = width() - textX - kRowPadding - 28;
    p.setPen(appColors().text);
    p.setFont(appFont(13.5, 700));
    // Without a note the title is centred over the full height. With one, the title takes 10 to 30
    // and the note 31 to 49, which fits the minimum height of 60.
    if (m_note.isEmpty()) {
        p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, 0, textWidth, height())),
            Qt::AlignVCenter | Qt::AlignLeading, text());
    } else {
        p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, 10, textWidth, 20)),
            Qt::AlignVCenter | Qt::AlignLeading, text());
        p.setPen(appColors().secondaryText);
        p.setFont(appFont(11.5, 500));
        p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, 31, textWidth, 18)),
            Qt::AlignVCenter | Qt::AlignLeading, m_note);
    }
    const QRect chevron
        = QStyle::visualRect(dir, rect(), QRect(width() - kRowPadding - 22, (height() - 22) / 2, 22, 22));
    // Mirroring the rectangle moves the chevron to the other side but does not turn it, so the
    // icon is chosen by direction too.
    paintIcon(
        p, chevron, dir == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight, appColors().secondaryText, 22);
}

void showSettingsInfoSheet(QWidget* context, Icon icon, QColor color, const QString& title, const QString& subtitle)
{
    // The sheet can be opened from any widget, so it asks for the current language itself and sets
    // its own direction.
    const QString language = languageCodeOf();
    auto* content = new QWidget;
    content->setLayoutDirection(textDirectionOf(language));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    col->addWidget(new IconBadge(icon, 56, 30, color), 0, Qt::AlignHCenter);
    auto* titleLabel = new ThemedLabel(title, 16, 800, TextRole::primary);
    titleLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(titleLabel);
    auto* text = new ThemedLabel(subtitle, 13, 500, TextRole::secondary);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    auto* gotIt = new AccountPageButton(appText(language, "got_it"), AccountPageButton::Look::filled);
    // With the content as the connection's context, the handler cannot run after the content is
    // gone.
    QObject::connect(gotIt, &QAbstractButton::clicked, content, [content] { closeRoute(content); });
    col->addWidget(gotIt);
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setContent(content);
    // The sheet only informs, so nobody waits for its result.
    [[maybe_unused]] auto shown = showModalBottomSheet(context, frame);
}

SettingsPage::SettingsPage(AppController& controller, SettingsPageKind kind, QWidget* parent)
    : AccountPage(QString(), parent), m_controller(&controller), m_kind(kind)
{
    const QString lang = controller.state().language;
    setLayoutDirection(textDirectionOf(lang));
    // Holds lang by reference and is therefore only for use inside this constructor; the callbacks
    // that run later must not capture it.
    auto text = [&lang](const char* key) { return appText(lang, key); };
    if (kind == SettingsPageKind::appSettings) {
        setTitle(text("app_settings"));
        column()->addWidget(new SettingsSectionTitle(text("startup_section"), blue()));
        m_lastPage = settingsSwitchRow(
            Icon::history, blue(), text("reopen_last_page_title"), text("reopen_last_page_subtitle"));
        // The callback can run long after the constructor, so it goes through the QPointer and
        // does nothing once the controller is gone.
        m_lastPage->setOnChange([this](bool value) {
            if (m_controller)
                setOpenOnLastTab(*m_controller, value);
        });
        column()->addWidget(sectionCard({m_lastPage}));
    } else {
        setTitle(text("notifications_section"));
        const QColor amber = colorOf(TextRole::amber);
        column()->addWidget(new SettingsSectionTitle(text("notifications_section"), amber));
        m_expiry = settingsSwitchRow(Icon::notificationsActive, amber, text("notify_subscriber_expiry_title"),
            text("notify_subscriber_expiry_subtitle"));
        m_expiry->setObjectName(u"expiryRemindersRow"_s);
        m_expiry->setOnChange([this](bool value) { setExpiryReminders(value); });
        column()->addWidget(sectionCard({m_expiry}));

        const QColor red = colorOf(TextRole::error);
        column()->addWidget(new SettingsSectionTitle(text("device_alerts_section"), red));
        m_deviceAlerts = settingsSwitchRow(
            Icon::sensors, red, text("device_alerts_master_title"), text("device_alerts_master_subtitle"));
        m_deviceAlerts->setOnChange([this](bool value) {
            if (!m_controller)
                return;
            // Only the switched value is put into the change; the other alert settings are not
            // mentioned in it.
            JsonObject change;
            change["enabled"] = value;
            DeviceAlerts* alerts = m_controller->registry().part<DeviceAlerts>();
            if (!alerts)
                return;
            // The running task is moved into a small coroutine of its own. That one touches no
            // member of the page, so it can finish and report a refusal even after the page is
            // closed.
            auto saving = alerts->save(change);
            // A refused save is told here; the switch is already back where it was.
            [[maybe_unused]] auto told = [](QCoro::Task<std::optional<QString>> task) -> QCoro::Task<> {
                const std::optional<QString> failure = co_await task;
                if (failure && !failure->isEmpty())
                    showToast(*failure, ToastType::error);
            }(std::move(saving));
        });
        m_deviceLink = new SettingsLinkRow(Icon::tune, red, text("device_alerts_sheet_title"));
        connect(m_deviceLink, &QAbstractButton::clicked, this, &SettingsPage::openDeviceAlertsSheet);
        column()->addWidget(sectionCard({m_deviceAlerts, m_deviceLink}));
    }
    column()->addStretch(1);
    connect(&controller, &AppController::changed, this, [this] { refresh(); });
    // The alerts change on their own, for instance when load() ends, so the controller's signal is
    // not enough to keep the rows current.
    if (DeviceAlerts* alerts = controller.registry().part<DeviceAlerts>())
        connect(alerts, &DeviceAlerts::changed, this, [this] { refresh(); });
    // Comes last, because the rows must exist before they can take their first values.
    refresh();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    AccountPage::showEvent(event);
    // The app settings show nothing of the device alerts, so they ask for nothing; the other kinds
    // ask on the first showing only.
    if (m_opened || m_kind == SettingsPageKind::appSettings)
        return;
    m_opened = true;
    QTimer::singleShot(0, this, [this] {
        // This runs on a later turn of the event loop, so the controller is tested again.
        if (!m_controller)
            return;
        // The panel systems' pages always ask again; the own one only when nothing is held.
        DeviceAlerts* alerts = m_controller->registry().part<DeviceAlerts>();
        if (alerts && (m_kind != SettingsPageKind::ownNotifications || !alerts->settings())) {
            [[maybe_unused]] auto loading = alerts->load();
        }
    });
}

// Finds the reminders of the panel that the page's kind names. The result is null for the other
// kinds, without a controller, or when no PanelExpiryReminders is registered. The pointer leads
// into that object, so the caller must neither keep nor delete it.
PanelExpiryRemindersNotifier* SettingsPage::panelReminders() const
{
    PanelExpiryReminders* panels = m_controller ? m_controller->registry().part<PanelExpiryReminders>() : nullptr;
    if (!panels)
        return nullptr;
    switch (m_kind) {
    case SettingsPageKind::earthlinkNotifications:
        return &panels->earthlink();
    case SettingsPageKind::sas4Notifications:
        return &panels->sas4();
    default:
        return nullptr;
    }
}

bool SettingsPage::expiryReminders() const
{
    if (!m_controller)
        return false;
    // The two panel kinds are named here, in setExpiryReminders() and in panelReminders(). A new
    // panel kind has to be added to all three, or its switch would read or write the own system's
    // setting.
    if (m_kind == SettingsPageKind::earthlinkNotifications || m_kind == SettingsPageKind::sas4Notifications) {
        const PanelExpiryRemindersNotifier* panel = panelReminders();
        // A panel without its notifier counts as off.
        return panel && panel->state();
    }
    return m_controller->state().appSettings.notifySubscriberExpiry;
}

void SettingsPage::setExpiryReminders(bool value)
{
    if (!m_controller)
        return;
    if (m_kind == SettingsPageKind::earthlinkNotifications || m_kind == SettingsPageKind::sas4Notifications) {
        if (PanelExpiryRemindersNotifier* panel = panelReminders())
            detach(panel->setEnabled(value, m_controller->state().language));
    } else {
        setOwnExpiryReminders(*m_controller, value);
    }
    // Puts the switch on the value really held. If a panel's notifier is missing, nothing was
    // stored, and a switch just turned on goes back to off.
    refresh();
}

void SettingsPage::refresh()
{
    if (!m_controller)
        return;
    const AppState& state = m_controller->state();
    // Each kind creates only some of the rows; those it lacks stay null and are passed over.
    if (m_lastPage)
        m_lastPage->setValue(state.appSettings.openOnLastTab);
    if (m_expiry)
        m_expiry->setValue(expiryReminders());
    if (const DeviceAlerts* alerts = m_controller->registry().part<DeviceAlerts>(); alerts && m_deviceAlerts) {
        // Until the settings have been loaded the switch stands at off.
        m_deviceAlerts->setValue(alerts->settings() ? alerts->settings()->enabled : false);
        // The note is for the first load only. When settings are already held, a reload leaves
        // their value on show without a note.
        const bool loading = alerts->loading() && !alerts->settings();
        m_deviceAlerts->setNote(loading ? appText(state.language, "loading") : QString());
    }
}

void SettingsPage::openDeviceAlertsSheet()
{
    if (!m_controller)
        return;
    // A collector has no device alerts to set.
    if (m_controller->guardCollectorPermission(std::nullopt))
        return;
    pushPageOrPlaceholder(QString(routes::deviceAlerts), u"تنبيهات الأجهزة"_s, u"Device alerts"_s);
}

} // namespace orvex
