/*
 * Builds the account menu and acts on the row chosen in it. The rows themselves run nothing: a
 * click closes the sheet with the entry's key, and openPanelAccountMenu, which waits for that key,
 * then resets the management system or runs the matching entry's action. Entries come as one flat
 * list in which a child names its group, and the menu turns it into rows and folding boxes. Texts,
 * counts and balance are taken once at opening and do not follow later changes.
 */
#include "app/earthlink/ui/el_account_menu.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/earthlink/el_news.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/el_news_provider.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"
#include "app/net/session_user.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A menu row: the icon in a tinted 32 x 32 box, the label in bold and a red count pill; inside a
// group it starts further in. A group's row carries a chevron that turns while it is open.
class ElMenuRow final : public QAbstractButton
{
public:
    // An entry without a colour gets the secondary text colour, and one without a label shows its
    // key.
    ElMenuRow(const MenuEntry& entry, const QString& language, bool inGroup, bool isGroup)
        : m_icon(entry.icon),
          m_color(entry.color ? entry.color() : appColors().secondaryText),
          m_inGroup(inGroup),
          m_isGroup(isGroup)
    {
        setText(entry.label ? entry.label(language) : entry.key);
        setObjectName(u"elMenu_"_s + entry.key);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(46);
        repaintOnThemeChange(this);
    }
    void setOpen(bool open)
    {
        m_open = open;
        update();
    }
    void setCount(int count)
    {
        m_count = count;
        // The exact count goes to assistive tools, even where the pill is cut to "99+".
        setAccessibleDescription(count > 0 ? QString::number(count) : QString());
        update();
    }

protected:
    // Positions are worked out as if for left to right and mirrored by visualRect. The trailing
    // space grows with each thing drawn at the end of the row, and the label gets what remains. In
    // a group row 300 wide with a count of 5, the chevron takes trailing from 16 to 42 and the
    // pill to 72, leaving the label 300 - 60 - 72 = 168.
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.text, 0.05));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 12, 12);
        }
        const Qt::LayoutDirection dir = layoutDirection();
        const int lead = m_inGroup ? 34 : 16;
        // In a row 300 wide the box starts at 16, or at 300 - 16 - 32 = 252 when read from right
        // to left.
        const QRect box = QStyle::visualRect(dir, rect(), QRect(lead, (height() - 32) / 2, 32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(box, 10, 10);
        paintIcon(p, box, m_icon, m_color, 18);
        const int textStart = lead + 32 + 12;
        int trailing = 16;
        if (m_isGroup) {
            const QRect chevron
                = QStyle::visualRect(dir, rect(), QRect(width() - 16 - 22, (height() - 22) / 2, 22, 22));
            p.save();
            // The origin moves to the chevron's centre so that it turns in place; restore then
            // brings back the row's coordinates for the pill and the label.
            p.translate(QRectF(chevron).center());
            p.rotate(m_open ? 180 : 0);
            paintIcon(p, QRectF(-11, -11, 22, 22), Icon::keyboardArrowDown, c.secondaryText, 20);
            p.restore();
            trailing += 26;
        }
        if (m_count > 0) {
            const QString label = m_count > 99 ? u"99+"_s : QString::number(m_count);
            p.setFont(appFont(11, 800));
            // One digit still gets a pill 22 wide; longer labels widen it by their text plus 12.
            const int pillWidth = std::max(22, int(QFontMetricsF(p.font()).horizontalAdvance(label)) + 12);
            const QRect pill = QStyle::visualRect(
                dir, rect(), QRect(width() - trailing - pillWidth, (height() - 20) / 2, pillWidth, 20));
            p.setPen(Qt::NoPen);
            p.setBrush(c.error);
            p.drawRoundedRect(pill, 10, 10);
            p.setPen(Qt::white);
            p.drawText(pill, Qt::AlignCenter, label);
            trailing += pillWidth + 8;
        }
        const QRect textRect
            = QStyle::visualRect(dir, rect(), QRect(textStart, 0, width() - textStart - trailing, height()));
        p.setPen(c.text);
        p.setFont(appFont(13, 700));
        // The rectangle is already mirrored, so the alignment is made absolute to keep Qt from
        // flipping it a second time.
        p.drawText(textRect,
            int((dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute),
            text());
    }

private:
    Icon m_icon;
    QColor m_color;
    bool m_inGroup;
    bool m_isGroup;
    bool m_open = false;
    int m_count = 0;
};

class ElMenuDivider final : public QWidget
{
public:
    ElMenuDivider() { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(appColors().border, 0.6));
        p.drawLine(QPointF(12, height() / 2.0), QPointF(width() - 12, height() / 2.0));
    }
};

// As tall as the menu asks (the sheet caps it), so a folded group opening grows the sheet.
class ElMenuScroll final : public QScrollArea
{
public:
    // The default hint of a scroll area is limited to a size based on the font height, which would
    // keep a long menu short. The frame is added on both sides.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() + QSize(frameWidth() * 2, frameWidth() * 2) : QScrollArea::sizeHint();
    }
};

QLabel* plainLabel(const QString& text, qreal px, int weight, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(px, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The build number is read from a property of the application object; when it is not set, the
// label carries the version alone.
QString currentVersionLabel()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return elVersionLabel(
        QCoreApplication::applicationVersion(), app ? app->property("orvexBuild").toString() : QString());
}

} // namespace

// With no user known, the logs and activation entries are allowed and the collector flag is off;
// the permissions are tested only for a known user.
MenuAudience elMenuAudienceOf(const std::optional<SessionUser>& user)
{
    MenuAudience audience;
    audience.collector = user && user->isCollector();
    audience.mayViewLogs = !user || hasPermission(*user, u"view_logs"_s);
    audience.mayActivate = !user || hasPermission(*user, u"activate"_s);
    return audience;
}

// An unknown balance is a dash without a unit, while a known zero is written as an amount.
QString elMenuBalanceText(const std::optional<double>& balance, const QString& language)
{
    if (!balance)
        return u"—"_s;
    return formatThousands(*balance) + u' ' + pickByLanguage(language, u"د.ع"_s, u"IQD"_s);
}

// Version "1.2" with build "34" gives "v1.2 (34)", and without a build "v1.2". An empty version
// gives an empty label, for which the menu adds no line at all.
QString elVersionLabel(const QString& version, const QString& build)
{
    if (version.isEmpty())
        return {};
    return build.isEmpty() ? u"v"_s + version : u"v%1 (%2)"_s.arg(version, build);
}

// Lays out the header, the entries in their given order, the row that changes the system and the
// version line. Only one level of groups is drawn: a child appears only if its group is itself a
// top-level entry of the list.
EarthlinkAccountMenu::EarthlinkAccountMenu(const QString& language, const QString& username,
    const std::optional<double>& balance, const QList<MenuEntry>& entries, const QString& versionLabel,
    const QHash<QString, int>& counts, QWidget* parent)
    : QWidget(parent),
      m_balanceText(elMenuBalanceText(balance, language)),
      m_hasVersion(!versionLabel.isEmpty()),
      m_counts(counts)
{
    setObjectName(u"elAccountMenu"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(2);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);

    // The account: its icon, the EarthLink user name (left to right) and the balance in green.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 10);
    headerRow->setSpacing(12);
    auto* icon = new IconLabel(Icon::accountCircle, 34);
    icon->setColor(c.accent);
    headerRow->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* user = plainLabel(username.isEmpty() ? u"—"_s : leftToRightIsolated(username), 15, 800, c.text);
    user->setObjectName(u"elMenuUser"_s);
    names->addWidget(user);
    auto* money = plainLabel(m_balanceText, 13, 700, c.success);
    money->setObjectName(u"elMenuBalance"_s);
    // At the start of the line whatever the amount's unit reads like.
    const Qt::LayoutDirection dir = textDirectionOf(language);
    money->setAlignment(
        (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    user->setAlignment(
        (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    names->addWidget(money);
    headerRow->addLayout(names, 1);
    column->addWidget(header);

    // Children are gathered before any row is made, so a child may stand before its group in the
    // list; within a group they keep the list's order.
    QHash<QString, QList<MenuEntry>> children;
    for (const MenuEntry& entry : entries)
        if (!entry.group.isEmpty())
            children[entry.group].append(entry);
    // The key becomes the result of the sheet that the opener waits for, so each row that leads
    // somewhere must close with a key the opener can find.
    const auto closeWith = [this](const QString& key) { closeRoute(this, QVariant(key)); };
    for (const MenuEntry& entry : entries) {
        if (!entry.group.isEmpty())
            continue;
        // The divider comes before the test below, so it is drawn even when its entry is then left
        // out.
        if (entry.dividerBefore)
            column->addWidget(new ElMenuDivider);
        const QList<MenuEntry> inside = children.value(entry.key);
        if (inside.isEmpty() && !entry.open)
            continue; // a group none of whose entries the user sees
        m_topKeys.append(entry.key);
        auto* row = new ElMenuRow(entry, language, false, !inside.isEmpty());
        row->setCount(counts.value(entry.key));
        column->addWidget(row);
        // Having children decides how a row behaves: with none, a click closes the menu with the
        // key; with some, it only folds, and an action the group entry might carry is not run.
        if (inside.isEmpty()) {
            connect(row, &QAbstractButton::clicked, this, [closeWith, key = entry.key] { closeWith(key); });
            continue;
        }
        // A group opens and closes in place.
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(2);
        QStringList keys;
        for (const MenuEntry& child : inside) {
            auto* childRow = new ElMenuRow(child, language, true, false);
            childRow->setCount(counts.value(child.key));
            connect(childRow, &QAbstractButton::clicked, this, [closeWith, key = child.key] { closeWith(key); });
            boxColumn->addWidget(childRow);
            keys.append(child.key);
        }
        m_groups.insert(entry.key, keys);
        // Starts folded, matching the row's chevron, which starts unturned.
        box->hide();
        column->addWidget(box);
        connect(row, &QAbstractButton::clicked, this, [row, box] {
            // The box's visibility is the one record of the fold; the chevron is set from it after
            // the change, so the two cannot drift apart.
            box->setVisible(!box->isVisible());
            row->setOpen(box->isVisible());
        });
    }
    column->addWidget(new ElMenuDivider);
    // Added here and not taken from the entries, so it is offered whatever the user may see. It
    // has no action of its own because the opener recognises its key.
    MenuEntry change{.system = u"earthlink"_s,
        .key = QString(kChangeSystemKey),
        .icon = Icon::swapHoriz,
        .color = [] { return appColors().accent; },
        .label =
            [](const QString& lang) {
                return pickByLanguage(lang, u"تغيير نظام الإدارة"_s, u"Change management system"_s);
            },
        .position = 0,
        .dividerBefore = false,
        .shown = {},
        .open = {}};
    auto* changeRow = new ElMenuRow(change, language, false, false);
    connect(changeRow, &QAbstractButton::clicked, this, [closeWith] { closeWith(QString(kChangeSystemKey)); });
    column->addWidget(changeRow);
    if (!versionLabel.isEmpty()) {
        auto* version = plainLabel(versionLabel, 11.5, 500, c.secondaryText);
        version->setObjectName(u"versionLabel"_s);
        version->setAlignment(Qt::AlignCenter);
        version->setContentsMargins(0, 10, 0, 0);
        column->addWidget(version);
    }
}

// Does nothing when there is no widget to open over or the registry holds no EarthLink part.
QCoro::Task<> openEarthlinkAccountMenu(QWidget* context, ProviderScope& scope)
{
    EarthlinkSessionPart* part = scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
    if (!context || !part)
        co_return;
    auto opening = openPanelAccountMenu(context, scope, u"earthlink"_s, part->state().username, part->state().balance);
    co_await opening;
}

// The system, user name and balance are taken by value because the coroutine outlives the call
// while the sheet is open.
QCoro::Task<> openPanelAccountMenu(
    QWidget* context, ProviderScope& scope, QString system, QString username, std::optional<double> balance)
{
    AppController& controller = scope.read(appStateProvider);
    if (!context)
        co_return;
    const QString version = currentVersionLabel();
    const QString language = languageCodeOf();
    // This list is kept until the sheet closes and is searched again for the chosen key, so the
    // action run belongs to the same entries the user saw.
    const QList<MenuEntry> entries
        = scope.read(areaRegistryProvider).menuOf(system, elMenuAudienceOf(controller.state().user));
    QPointer<QWidget> guard(context);
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    // EarthLink's news entry carries the count of unseen news that the menu button marks.
    QHash<QString, int> counts;
    // For another system the table stays empty, and each row reads a count of 0 and draws no pill.
    if (system == u"earthlink"_s)
        counts.insert(u"news"_s, scope.read(elNewsUnseenProvider).count());
    auto* menu = new EarthlinkAccountMenu(language, username, balance, entries, version, counts);
    auto* scroll = new ElMenuScroll;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(menu);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns this fill on; otherwise the menu would cover the sheet's
    // own colour.
    menu->setAutoFillBackground(false);
    frame->setContent(scroll, scroll);
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await shown;
    // Ends here when the sheet closed without a choice, or when the widget it was opened over was
    // destroyed in the meantime.
    if (!chosen || !guard)
        co_return;
    const QString key = chosen->toString();
    // Tested before the entries, so this key leads to the reset even if an entry carried the same
    // one.
    if (key == EarthlinkAccountMenu::kChangeSystemKey) {
        scope.read(managementSystemProvider).resetToNull();
        co_return;
    }
    // Groups and children share the flat list, so one pass finds either; an entry without an
    // action closes the menu and does nothing more.
    for (const MenuEntry& entry : entries)
        if (entry.key == key && entry.open)
            entry.open(scope);
}

} // namespace orvex
