/*
 * Builds the account sheet, opens it over a screen and carries out what the user picks there.
 * Opening copies the signed-in user out of the controller's state, lays out the entries his role
 * allows, and starts a coroutine that waits for the modal sheet to close. A tap closes the sheet
 * with the action stored as an int; the coroutine turns it back into an action and only then
 * pushes a page, shows the saved accounts or signs out. The button that resets the management
 * system stands apart and shares only the mirroring and painting helpers.
 */
#include "app/shell/account_sheet.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/formatting.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/management_system.h"
#include "app/shell/account_pieces.h"
#include "app/shell/app_root.h"
#include "app/shell/saved_accounts_sheet.h"
#include "app/shell/sign_in_screen.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// All sizes of the sheet are here because they are used twice: the widgets fix their heights with
// them, and AccountSheet::heightForWidth adds up the vertical ones. A height written directly into
// a widget would make that sum wrong.
constexpr int kSideMargin = 16;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 14;
constexpr int kHandleGap = 14;
constexpr int kHeaderHeight = 74;
constexpr int kHeaderGap = 12;
constexpr int kEntryHeight = 54;
constexpr int kDividerHeight = 17;
constexpr int kVersionHeight = 30;
constexpr qreal kHeaderAvatar = 44;
constexpr qreal kIconBox = 38;

// QColor takes a plain RGB number as fully opaque; entries thin it with withAlpha for the icon's
// box.
const QColor kWhatsAppGreen(0x25D366);

// Callers compute every rectangle as if the layout ran left to right and pass it through here. In
// a right-to-left widget 360 wide, a box from 14 to 58 moves to 360 - 58 = 302 and ends at 346,
// keeping its size and its 14 px margin.
QRectF accountMirrored(const QWidget* widget, const QRectF& r)
{
    if (widget->layoutDirection() != Qt::RightToLeft)
        return r;
    return QRectF(widget->width() - r.right(), r.top(), r.width(), r.height());
}

// Absolute, since the rectangles are already mirrored and the painter would mirror a bare side again.
Qt::Alignment startAlignment(const QWidget* widget)
{
    return Qt::AlignAbsolute | (widget->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// The user's card at the top: avatar, name over the role line, and the user name at the row's end.
class AccountHeaderCard final : public QWidget
{
public:
    // The strings are copies taken when the sheet opens, so the card does not follow later changes
    // of the user. Only the colours are read again on each paint, which is why a theme change
    // needs no more than a repaint.
    AccountHeaderCard(QString name, QString roleLine, QString username, QWidget* parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_role(std::move(roleLine)), m_username(std::move(username))
    {
        setObjectName(u"accountSheetHeader"_s);
        setFixedHeight(kHeaderHeight);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the 1 px border lies on whole pixels and is not cut off
        // at the widget's edge.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.light ? QColor(0xE6E8EE) : QColor(255, 255, 255, 26), 1));
        p.setBrush(c.light ? QColor(0xF6F7FA) : QColor(255, 255, 255, 10));
        p.drawRoundedRect(card, 16, 16);

        const qreal pad = 14;
        const QRectF avatar
            = accountMirrored(this, QRectF(pad, (height() - kHeaderAvatar) / 2, kHeaderAvatar, kHeaderAvatar));
        // The avatar is painted straight into the card instead of being a child widget, so the
        // rectangle must already be mirrored here.
        AccountAvatar::paintAt(p, avatar, m_name);

        // The user name is set left to right and takes at most a third of the row.
        const QFont userFont = appFont(12, 600);
        const QFontMetricsF userMetrics(userFont);
        // What remains after both pads, the avatar and its 12 px gap. In a card 388 wide that is
        // 388 - 28 - 44 - 12 = 304, so the user name gets at most about 101 px. The 2 px added to
        // the measured text keep rounding from eliding a name that fits.
        const qreal available = width() - 2 * pad - kHeaderAvatar - 12;
        const QString shownUser = isolatedName(m_username);
        const qreal userWidth
            = shownUser.isEmpty() ? 0 : qMin(userMetrics.horizontalAdvance(shownUser) + 2, available / 3);
        const QString user = userMetrics.elidedText(shownUser, Qt::ElideRight, userWidth);
        const QRectF userRect = accountMirrored(this, QRectF(width() - pad - userWidth, 0, userWidth, height()));
        p.setFont(userFont);
        p.setPen(c.secondaryText);
        QTextOption userOption(Qt::AlignVCenter | Qt::AlignHCenter);
        userOption.setTextDirection(Qt::LeftToRight);
        userOption.setWrapMode(QTextOption::NoWrap);
        p.drawText(userRect, user, userOption);

        const qreal textStart = pad + kHeaderAvatar + 12;
        // The name and the role line share what the user name leaves. With 304 px free and a user
        // name 80 wide, 304 - 80 - 10 = 214 remain; without a user name the 10 px gap goes as
        // well. The floor of 0 keeps a very narrow card from asking for a negative width.
        const qreal textWidth = qMax<qreal>(0, width() - textStart - pad - (userWidth > 0 ? userWidth + 10 : 0));
        const QFont nameFont = appFont(15.5, 800);
        const QFont roleFont = appFont(12.5, 500);
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        const qreal roleHeight = QFontMetricsF(roleFont).height();
        // Centres the two lines and the 3 px between them as one block, using the real font
        // heights, so the block stays in the middle when the font changes.
        const qreal top = (height() - nameHeight - 3 - roleHeight) / 2;
        const Qt::Alignment align = startAlignment(this) | Qt::AlignVCenter;
        p.setFont(nameFont);
        p.setPen(c.text);
        p.drawText(accountMirrored(this, QRectF(textStart, top, textWidth, nameHeight)), int(align),
            QFontMetricsF(nameFont).elidedText(isolatedName(m_name), Qt::ElideRight, textWidth));
        p.setFont(roleFont);
        p.setPen(c.secondaryText);
        p.drawText(accountMirrored(this, QRectF(textStart, top + nameHeight + 3, textWidth, roleHeight)), int(align),
            QFontMetricsF(roleFont).elidedText(m_role, Qt::ElideRight, textWidth));
    }

private:
    QString m_name;
    QString m_role;
    QString m_username;
};

// A hairline in the border colour, set in 4 px at both ends. Its fixed height is mostly empty
// space that separates the groups of entries.
class DividerLine final : public QWidget
{
public:
    explicit DividerLine(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(kDividerHeight);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(4, height() / 2.0, width() - 8, 1), appColors().border);
    }
};

// The version text, centred under the entries. It is placed 8 px below the widget's top, so the
// gap to the last entry is part of this widget's own height.
class VersionLine final : public QWidget
{
public:
    explicit VersionLine(QString text, QWidget* parent = nullptr) : QWidget(parent), m_text(std::move(text))
    {
        setFixedHeight(kVersionHeight);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(appFont(11.5, 500));
        p.setPen(style::withAlpha(appColors().secondaryText, 0.8));
        p.drawText(QRectF(rect()).adjusted(0, 8, 0, 0), int(Qt::AlignHCenter | Qt::AlignTop), m_text);
    }

private:
    QString m_text;
};

// The area's page of `route` where one is registered, else a page that names the screen.
void pushPage(QLatin1StringView route, const QString& arabic, const QString& english)
{
    // A registered page takes precedence. The placeholder is built only when none was pushed and a
    // root navigator exists; without a navigator the call does nothing.
    if (pushRegisteredPage(route))
        return;
    if (AppNavigator* navigator = rootNavigator()) {
        [[maybe_unused]] auto pushed = navigator->push(new PlaceholderPage(arabic, english));
    }
}

// Looks the key up in both languages, not just the current one, because the placeholder page takes
// both titles.
void pushPage(QLatin1StringView route, const char* key)
{
    pushPage(route, appText(u"ar", key), appText(u"en", key));
}

// Waits for the sheet to finish closing, so the next screen or sheet does not meet it on its way out.
QCoro::Task<> runWhenClosed(
    QCoro::Task<std::optional<QVariant>> shown, QPointer<QWidget> context, QPointer<AppController> controller)
{
    // The parameters are taken by value because the coroutine outlives the call that started it:
    // references to the caller's locals would be dangling once this wait resumes.
    const std::optional<QVariant> chosen = co_await shown;
    // An empty result means the sheet closed without a choice. The two pointers are tested after
    // the wait, since the screen or the controller may have been destroyed while the sheet was
    // open.
    if (!chosen || !context || !controller)
        co_return;
    runAccountSheetAction(AccountSheetAction(chosen->toInt()), context, *controller);
}

} // namespace

QList<AccountSheetAction> accountSheetActions(const SessionUser& user)
{
    using A = AccountSheetAction;
    const bool collector = user.isCollector();
    const bool superAdmin = user.role == u"super_admin";
    QList<A> actions;
    // The order of these appends is the order on screen. A collector ends up with three entries; a
    // super admin who is not a collector has six, as does an ordinary user, the panel standing
    // where the other has support.
    if (superAdmin)
        actions << A::superAdminPanel;
    if (!collector)
        actions << A::profile << A::whatsAppLink;
    if (!collector && !superAdmin)
        actions << A::support;
    // These three are in every list. AccountSheet puts its divider before switchAccount and
    // heightForWidth counts exactly one divider, so a list without switchAccount would make the
    // sheet 17 px too tall.
    actions << A::appSettings << A::switchAccount << A::logout;
    return actions;
}

QString accountShownName(const SessionUser& user)
{
    return user.displayName.isEmpty() ? user.username : user.displayName;
}

QString accountRoleLine(const SessionUser& user, QStringView language)
{
    if (user.isCollector())
        return pickByLanguage(language, u"محصّل لدى "_s, u"Collector for "_s) + isolatedName(user.ownerName);
    return pickByLanguage(language, u"حساب Orvex PRO"_s, u"Orvex PRO account"_s);
}

QString accountSheetLabel(AccountSheetAction action, QStringView language)
{
    // There is no default case, so a compiler that checks enum switches can point out a new action
    // that has no label. The empty string after the switch serves only values outside the enum.
    switch (action) {
    case AccountSheetAction::superAdminPanel:
        return appText(language, "super_admin_panel");
    case AccountSheetAction::profile:
        return appText(language, "my_profile");
    case AccountSheetAction::whatsAppLink:
        // The same pair of texts is passed as the page title in runAccountSheetAction; change both
        // together.
        return pickByLanguage(language, u"ربط الواتساب"_s, u"WhatsApp link"_s);
    case AccountSheetAction::support:
        return appText(language, "support_center");
    case AccountSheetAction::appSettings:
        return appText(language, "app_settings");
    case AccountSheetAction::switchAccount:
        return appText(language, "switch_account");
    case AccountSheetAction::logout:
        return appText(language, "logout");
    }
    return {};
}

// ---- AccountSheetEntry -----------------------------------------------------------------------

AccountSheetEntry::AccountSheetEntry(AccountSheetAction action, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_action(action)
{
    // Indexed by the enum's numeric value: support is 3 and picks the fourth name. A new action
    // needs its name at the same position here, or the lookup gives a wrong name or reads past the
    // end.
    static const char16_t* const names[]
        = {u"superAdminPanel", u"profile", u"whatsAppLink", u"support", u"appSettings", u"switchAccount", u"logout"};
    setObjectName(u"accountEntry_"_s + QString::fromUtf16(names[int(action)]));
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover highlight in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kEntryHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Worked out anew on each paint instead of being stored, so the row follows the theme and the
// accent colour. Actions without a colour of their own fall through to the accent.
QColor AccountSheetEntry::tint() const
{
    const AppColors& c = appColors();
    switch (m_action) {
    case AccountSheetAction::superAdminPanel:
    case AccountSheetAction::logout:
        return c.error;
    case AccountSheetAction::whatsAppLink:
        return kWhatsAppGreen;
    case AccountSheetAction::support:
        return c.amber;
    case AccountSheetAction::appSettings:
        return c.light ? QColor(0x5C6B7A) : QColor(0x9AA7B4);
    case AccountSheetAction::profile:
    case AccountSheetAction::switchAccount:
        break;
    }
    return accentColor();
}

Icon AccountSheetEntry::icon() const
{
    switch (m_action) {
    case AccountSheetAction::superAdminPanel:
        return Icon::adminPanelSettings;
    case AccountSheetAction::profile:
        return Icon::person;
    case AccountSheetAction::whatsAppLink:
        return Icon::chat;
    case AccountSheetAction::support:
        return Icon::supportAgent;
    case AccountSheetAction::appSettings:
        return Icon::settings;
    case AccountSheetAction::switchAccount:
        return Icon::manageAccounts;
    case AccountSheetAction::logout:
        return Icon::logout;
    }
    return Icon::info;
}

QSize AccountSheetEntry::sizeHint() const
{
    // Measured with the font that paintEvent uses. A label 100 wide gives 38 + 14 + 100 + 24 =
    // 176; painting then leaves 176 - 60 - 8 = 108 for the text, so it is not elided at this size.
    const int label = QFontMetrics(appFont(14.5, 700)).horizontalAdvance(text());
    return {int(kIconBox) + 14 + label + 24, kEntryHeight};
}

void AccountSheetEntry::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    if (isDown() || underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.text, isDown() ? 0.08 : 0.04));
        // The highlight stops 2 px short of the top and bottom, so those of two neighbouring rows
        // stay 4 px apart.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 14, 14);
    }
    const QRectF box = accountMirrored(this, QRectF(8, (height() - kIconBox) / 2, kIconBox, kIconBox));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(color, c.light ? 0.12 : 0.18));
    p.drawRoundedRect(box, 11, 11);
    paintIcon(p, box, icon(), color, 21);

    const qreal textStart = 8 + kIconBox + 14;
    const QFont font = appFont(14.5, 700);
    const qreal textWidth = qMax<qreal>(0, width() - textStart - 8);
    p.setFont(font);
    // Logout alone has its label in the tint as well; the other entries colour only the icon and
    // its box.
    p.setPen(m_action == AccountSheetAction::logout ? color : c.text);
    p.drawText(accountMirrored(this, QRectF(textStart, 0, textWidth, height())),
        int(startAlignment(this) | Qt::AlignVCenter),
        QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textWidth));
}

// ---- AccountSheet ----------------------------------------------------------------------------

AccountSheet::AccountSheet(
    const SessionUser& user, const QString& versionLabel, const QString& language, QWidget* parent)
    : QWidget(parent),
      m_shownName(accountShownName(user)),
      m_roleLine(accountRoleLine(user, language)),
      m_version(versionLabel)
{
    setObjectName(u"accountSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    // No spacing from the layout itself: every gap is added by hand, so that heightForWidth can
    // account for each one.
    column->setSpacing(0);
    column->addWidget(new SheetDragHandle(this));
    column->addSpacing(kHandleGap);
    column->addWidget(new AccountHeaderCard(m_shownName, m_roleLine, user.username, this));
    column->addSpacing(kHeaderGap);

    for (AccountSheetAction action : accountSheetActions(user)) {
        if (action == AccountSheetAction::switchAccount)
            column->addWidget(new DividerLine(this));
        auto* entry = new AccountSheetEntry(action, accountSheetLabel(action, language), this);
        // Indexed by the enum's value like the array in the entry's constructor, so a new action
        // goes into both at the same position.
        static const char* const names[]
            = {"superAdminPanel", "profile", "whatsAppLink", "support", "appSettings", "switchAccount", "logout"};
        entry->setObjectName(u"accountEntry_"_s + QLatin1StringView(names[int(action)]));
        connect(entry, &QAbstractButton::clicked, this, [this, action] {
            // The route is looked up at the time of the tap, because the sheet is built before it
            // is put into one. Without a route the tap is handled as usual.
            const ModalRoute* route = ModalRoute::of(this);
            if (route && route->isClosing())
                return; // a second tap while the sheet leaves
            // Listeners hear of the choice while the sheet is still open, before the action has
            // run. They must not delete the sheet in their slot, as closeRoute still uses it.
            emit chosen(action);
            // Stored as an int because runWhenClosed reads the result back with toInt.
            closeRoute(this, QVariant(int(action)));
        });
        column->addWidget(entry);
        m_entries.append(entry);
    }
    if (!m_version.isEmpty())
        column->addWidget(new VersionLine(m_version, this));
}

QList<AccountSheetAction> AccountSheet::actions() const
{
    QList<AccountSheetAction> out;
    for (const AccountSheetEntry* e : m_entries)
        out << e->action();
    return out;
}

// Gives nullptr for an action this user was not offered, such as support for a collector, so
// callers have to check.
AccountSheetEntry* AccountSheet::entry(AccountSheetAction action) const
{
    for (AccountSheetEntry* e : m_entries)
        if (e->action() == action)
            return e;
    return nullptr;
}

int AccountSheet::heightForWidth(int) const
{
    // The width plays no part, as no row wraps. For a collector with a version line the sum is 10
    // + 14 + 74 + 12 + 3 * 54 + 17 + 30 + 14 = 333 plus the drag handle's height. Anything added
    // to the column in the constructor must be added here too.
    return kTopMargin + SheetDragHandle::kHeight + kHandleGap + kHeaderHeight + kHeaderGap
        + int(m_entries.size()) * kEntryHeight + kDividerHeight + (m_version.isEmpty() ? 0 : kVersionHeight)
        + kBottomMargin;
}

QSize AccountSheet::sizeHint() const
{
    return {420, heightForWidth(420)};
}

// ---- opening and actions ---------------------------------------------------------------------

AccountSheet* openAccountSheet(QWidget* context, AppController& controller)
{
    const QString version = currentAppVersionLabel();
    if (!context || !OverlayHost::of(context))
        return nullptr;
    // A copy, so the sheet does not depend on the controller's state staying as it is.
    const std::optional<SessionUser> user = controller.state().user;
    if (!user)
        return nullptr;
    // The widgets are created only after every check has passed, so the early returns leave no
    // parentless widget behind.
    auto* sheet = new AccountSheet(*user, version, languageCodeOf());
    auto* frame = new BottomSheetFrame(appColors().card, style::kSheetRadius);
    frame->setContent(sheet);
    auto shown = showModalBottomSheet(context, frame);
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    // Dropping the task does not stop it: a QCoro coroutine runs on after its Task object is gone.
    // This function therefore returns while the sheet is still open.
    [[maybe_unused]] auto running = runWhenClosed(std::move(shown), contextGuard, controllerGuard);
    return sheet;
}

void runAccountSheetAction(AccountSheetAction action, QWidget* context, AppController& controller)
{
    // The pages go through the root navigator and ignore the context. Only switchAccount uses it,
    // to know where to show the next sheet.
    switch (action) {
    case AccountSheetAction::superAdminPanel:
        pushPage(routes::superAdmin, "super_admin_panel");
        return;
    case AccountSheetAction::profile:
        pushPage(routes::profile, "my_profile");
        return;
    case AccountSheetAction::whatsAppLink:
        pushPage(routes::whatsAppLink, u"ربط الواتساب"_s, u"WhatsApp link"_s);
        return;
    case AccountSheetAction::support:
        pushPage(routes::support, "support_center");
        return;
    case AccountSheetAction::appSettings:
        pushPage(routes::appSettings, "app_settings");
        return;
    case AccountSheetAction::switchAccount:
        showSavedAccountsSheet(context, controller);
        return;
    case AccountSheetAction::logout: {
        // The result is not waited for, so the caller gets control back without learning how the
        // sign-out ended.
        [[maybe_unused]] auto signingOut = controller.signOut();
        return;
    }
    }
}

// ---- ChangeSystemButton ----------------------------------------------------------------------

ChangeSystemButton::ChangeSystemButton(ManagementSystemNotifier& systems, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(u"changeSystemButton"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    repaintOnThemeChange(this);
    // The notifier is the connection's context object, so the connection ends when it is destroyed
    // and the captured reference is not used after that.
    connect(this, &QAbstractButton::clicked, &systems, [&systems] { systems.resetToNull(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    retranslate();
}

void ChangeSystemButton::retranslate()
{
    setText(pickByLanguage(u"تغيير نظام الإدارة"_s, u"Change management system"_s));
    // The size hint depends on the label's length, so the layout has to ask for it again after a
    // language change.
    updateGeometry();
    update();
}

QSize ChangeSystemButton::sizeHint() const
{
    const int label = QFontMetrics(appFont(style::kTextButtonTextSize, 700)).horizontalAdvance(text());
    // Padding, icon, gap, label, padding: a label 150 wide gives 12 + 18 + 6 + 150 + 12 = 198. The
    // same 18 and 6 appear in paintEvent and must stay equal to these.
    return {12 + 18 + 6 + label + 12, 40};
}

void ChangeSystemButton::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.secondaryText, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()), style::kTextButtonRadius, style::kTextButtonRadius);
    }
    const QFont font = appFont(style::kTextButtonTextSize, 700);
    // One pixel more than measured, so rounding does not cut the last letter.
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text()) + 1;
    const qreal total = 18 + 6 + textWidth;
    // Centres icon and label as one group. At 198 wide with a text width of 151 the group takes
    // 175 and starts at 11.5, and the label begins 24 further on, at 35.5. Mirroring afterwards
    // puts the icon to the right of the label in right-to-left layouts.
    const qreal start = (width() - total) / 2;
    const QRectF icon = accountMirrored(this, QRectF(start, (height() - 18) / 2.0, 18, 18));
    const QRectF label = accountMirrored(this, QRectF(start + 24, 0, textWidth, height()));
    paintIcon(p, icon, Icon::swapHoriz, c.secondaryText, 18);
    p.setFont(font);
    p.setPen(c.secondaryText);
    p.drawText(label, int(Qt::AlignCenter), text());
}

} // namespace orvex
