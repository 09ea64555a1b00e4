/*
 * Builds the shell's menu as a bottom sheet and runs what the user picks from it. openShellMenu
 * asks the registry for the entries that suit the current user, shows them in a sheet and suspends
 * until the sheet closes. A tapped row closes the route with its key as the result; the coroutine
 * then looks that key up among the same entries and calls the entry's action. The sheet itself
 * knows nothing of what an entry opens, so the key is the one link between the two halves.
 */
#include "app/shell/shell_menu_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/direction.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/system_providers.h"
#include "app/shell/sign_in_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

class MenuDivider final : public QWidget
{
public:
    MenuDivider() { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(appColors().border, 0.6));
        p.drawLine(QPointF(8, height() / 2.0), QPointF(width() - 8, height() / 2.0));
    }
};

} // namespace

ShellMenuEntry::ShellMenuEntry(QString key, const QString& label, Icon icon, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_key(std::move(key)), m_icon(icon), m_color(std::move(color))
{
    setText(label);
    // Built from m_key because key was moved from in the initialiser list and may be empty by now.
    setObjectName(u"menu_"_s + m_key);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(52);
    repaintOnThemeChange(this);
}

void ShellMenuEntry::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read afresh on each paint; WA_Hover, set in the constructor, brings the repaint when the
    // pointer enters or leaves.
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.text, 0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
    }
    // Placed as for left to right and mirrored once; the label's alignment is absolute so the
    // painter does not turn it round again.
    const Qt::LayoutDirection dir = layoutDirection();
    const QRectF frame(rect());
    const QRectF box = visualRect(dir, frame, QRectF(12, (height() - 32) / 2.0, 32, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_color, 0.16));
    p.drawRoundedRect(box, 9, 9);
    paintIcon(p, box, m_icon, m_color, 18);
    // The label starts after a 12 px margin, the 32 px box and a 12 px gap. In a 320 px row the
    // box covers 12 to 44 and the label 56 to 308; mirrored, the box covers 276 to 308 and the
    // label 12 to 264.
    const QRectF textRect = visualRect(dir, frame, QRectF(12 + 32 + 12, 0, width() - (12 + 32 + 12) - 12, height()));
    p.setPen(c.text);
    p.setFont(appFont(14.5, 700));
    p.drawText(textRect, int(startAlignment(dir) | Qt::AlignVCenter), text());
}

ShellMenuSheet::ShellMenuSheet(
    const QString& language, const QList<MenuEntry>& entries, const QString& versionLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"shellMenuSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 16);
    column->setSpacing(2);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(appText(language, "menu"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(appFont(17, 800));
    title->setContentsMargins(0, 10, 0, 8);
    column->addWidget(title);
    for (const MenuEntry& item : entries) {
        if (item.dividerBefore)
            column->addWidget(new MenuDivider);
        // An entry without a colour function takes the secondary text colour, and one without a
        // label function shows its key.
        const QColor color = item.color ? item.color() : appColors().secondaryText;
        auto* entry = new ShellMenuEntry(item.key, item.label ? item.label(language) : item.key, item.icon, color);
        // The key is copied into the handler, since item refers to the loop's current entry and
        // the click comes after the loop has ended.
        connect(entry, &QAbstractButton::clicked, this, [this, key = item.key] { closeRoute(this, QVariant(key)); });
        column->addWidget(entry);
    }
    if (!versionLabel.isEmpty()) {
        auto* version = new QLabel(versionLabel);
        version->setObjectName(u"versionLabel"_s);
        version->setTextFormat(Qt::PlainText);
        version->setAlignment(Qt::AlignCenter);
        version->setFont(appFont(11.5, 500));
        QPalette pal = version->palette();
        pal.setColor(QPalette::WindowText, appColors().secondaryText);
        version->setPalette(pal);
        version->setContentsMargins(0, 10, 0, 0);
        column->addWidget(version);
    }
}

QStringList ShellMenuSheet::keys() const
{
    QStringList out;
    for (const ShellMenuEntry* entry : findChildren<ShellMenuEntry*>())
        out << entry->key();
    return out;
}

// Without a signed-in user both flags are false, while the router count still comes from the
// state.
MenuAudience menuAudienceOf(const AppController& controller)
{
    const AppState& s = controller.state();
    MenuAudience audience;
    audience.collector = s.user && s.user->isCollector();
    audience.mayViewLogs = s.user && hasPermission(*s.user, u"view_logs"_s);
    audience.routerCount = int(s.routers.size());
    return audience;
}

QCoro::Task<> openShellMenu(QWidget* context, AppController& controller, ProviderScope& scope)
{
    const QString language = controller.state().displayLanguage();
    const QList<MenuEntry> entries
        = scope.read(areaRegistryProvider).menuOf(QString(kOwnSystem), menuAudienceOf(controller));
    const QString version = currentAppVersionLabel();
    if (!context)
        co_return;
    // The window or the controller may go away while the sheet is open, so both are watched by
    // pointers that turn null on destruction.
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(new ShellMenuSheet(language, entries, version));
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await shown;
    // A sheet dismissed without a choice gives no value and ends here.
    if (!chosen || !contextGuard || !controllerGuard)
        co_return;
    const QString key = chosen->toString();
    // An entry that has no action just closes the menu.
    for (const MenuEntry& entry : entries)
        if (entry.key == key && entry.open)
            entry.open(scope);
}

} // namespace orvex
