// Gallery pages of the widget kit's foundation: palette, type and icons, toasts, the confirmation
// dialog, a bottom sheet and the shell's navigation controls.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "tests/gallery/gallery.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Plain text is forced because QLabel otherwise guesses, and a message containing tags would be
// rendered as rich text. `parent` may stay null when the label goes into a layout: the widget that
// layout is installed on then adopts it.
QLabel* text(const QString& s, qreal size, int weight, QColor color, QWidget* parent = nullptr)
{
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// A swatch of one palette colour with its name.
class Swatch final : public QWidget
{
public:
    // The fixed size has to hold what paintEvent() draws: a 38-pixel chip, a gap of 4 and a
    // 20-pixel label, 62 of the 64 pixels.
    Swatch(QString name, QColor color) : m_name(std::move(name)), m_color(color) { setFixedSize(120, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF chip(0, 0, width(), 38);
        p.setBrush(m_color);
        p.setPen(QPen(appColors().border, 1));
        // A one-pixel pen is centred on the outline, so the rectangle is pulled in by half a pixel
        // on each side. From 0.5 to 119.5 the stroke covers exactly 0 to 120; without this its
        // outer half would be clipped.
        p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(appFont(11, 700));
        p.setPen(appColors().secondaryText);
        p.drawText(QRectF(0, 42, width(), 20), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
    QColor m_color;
};

QWidget* makePalettePage()
{
    const AppColors& c = appColors();
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(10);
    v->addWidget(text(tr2("الألوان والخطوط", "Colours and type"), 20, 800, c.text));
    v->addWidget(
        text(tr2("لوحة الألوان المشتركة لكل الشاشات", "The palette every screen shares"), 13, 400, c.secondaryText));
    auto* grid = new QGridLayout;
    // Three swatches of 120 with two gaps of 10 make 380, exactly the 420-pixel page less its two
    // 20-pixel margins. A wider swatch or gap would no longer fit.
    grid->setSpacing(10);
    const QList<std::pair<QString, QColor>> swatches{{QStringLiteral("accent"), c.accent},
        {QStringLiteral("alert"), c.alert}, {QStringLiteral("success"), c.success}, {QStringLiteral("amber"), c.amber},
        {QStringLiteral("error"), c.error}, {QStringLiteral("surface"), c.surface}, {QStringLiteral("card"), c.card},
        {QStringLiteral("text"), c.text}, {QStringLiteral("secondary"), c.secondaryText}};
    // Fills the grid row by row, three to a row: index 5, "surface", goes to row 1, column 2. A
    // colour added to the list finds its place without further changes.
    for (int i = 0; i < swatches.size(); ++i)
        grid->addWidget(new Swatch(swatches[i].first, swatches[i].second), i / 3, i % 3);
    v->addLayout(grid);
    v->addSpacing(6);
    v->addWidget(text(tr2("عنوان الصفحة", "Page headline"), 22, 800, c.text));
    v->addWidget(text(tr2("عنوان القسم", "Section title"), 16, 700, c.text));
    v->addWidget(text(tr2("نص عادي لشرح الحالة للمستخدم بوضوح.", "Body text that explains a state to the user."), 13,
        400, c.secondaryText));
    auto* icons = new QHBoxLayout;
    icons->setSpacing(12);
    for (Icon icon : {Icon::router, Icon::spaceDashboard, Icon::accountBalanceWallet, Icon::adminPanelSettings,
             Icon::checkCircle, Icon::info, Icon::warning, Icon::error, Icon::menu, Icon::lightMode, Icon::darkMode}) {
        auto* l = new IconLabel(icon, 24, root);
        icons->addWidget(l);
    }
    icons->addStretch(1);
    // Installing the row in the page's layout is what puts the icons under the root's layout; the
    // stretch before it keeps them together at the leading edge.
    v->addLayout(icons);
    v->addStretch(1);
    return root;
}

// The toasts are laid out as ordinary widgets in a column, without going through showToast(), so
// that all four types are visible at once.
QWidget* makeToastsPage()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(0, 12, 0, 12);
    v->setSpacing(0);
    const QList<std::pair<ToastType, QString>> toasts{
        {ToastType::success, tr2("تم تحديث الملف الشخصي بنجاح!", "Profile updated successfully!")},
        {ToastType::info, tr2("تم الإرسال — بانتظار تأكيد المدير", "Sent — waiting for the manager to confirm")},
        {ToastType::warning,
            tr2("الاتصال بالخادم بطيء، ستتم إعادة المحاولة تلقائياً بعد قليل.",
                "The server is slow to answer; the app will try again shortly.")},
        {ToastType::error, tr2("تعذر الاتصال بالشبكة", "Could not connect to network")}};
    for (const auto& [type, message] : toasts) {
        auto* view = new ToastView(message, type);
        view->setParent(root);
        // A toast in a layout is not placed over a host, so its height is asked for directly,
        // using an area as wide as the 420-pixel page. It is worked out for each toast because the
        // messages differ in length, and then fixed so that the layout cannot stretch it.
        view->setFixedHeight(view->placementIn(QRect(0, 0, 420, 800)).height() - 8);
        v->addWidget(view);
    }
    v->addStretch(1);
    return root;
}

QWidget* makeConfirmPage()
{
    QWidget* root = makeScreenRoot(tr2("الوكيل", "Agent tools"));
    // The zero timer puts the dialog off until the event loop runs, after this function has
    // returned the page, because a dialog opened now would cover a root not yet shown or sized.
    // Passing `root` as the context cancels the call if the root is destroyed first, so the
    // captured pointer is not used after that.
    QTimer::singleShot(0, root, [root] {
        showConfirmDialog(root, appColors().error, Icon::trash,
            tr2("سيتم حذف الراوتر \"برج الشمال\" وكل بياناته. لا يمكن التراجع عن هذا.",
                "The router \"North tower\" and all its data will be deleted. This cannot be undone."),
            tr2("حذف الراوتر؟", "Delete router?"), tr2("حذف", "Delete"));
    });
    return root;
}

// The harmless counterpart of makeConfirmPage(): success colour, and no label for the confirming
// button, so that the dialog's default label appears.
QWidget* makeConfirmGreenPage()
{
    QWidget* root = makeScreenRoot(tr2("التحصيلات", "Collections"));
    QTimer::singleShot(0, root, [root] {
        showConfirmDialog(root, appColors().success, Icon::checkCircle,
            tr2("تأكيد استلام 35,000 د.ع من المحصل أحمد؟", "Confirm receiving 35,000 IQD from collector Ahmed?"),
            tr2("تأكيد التحصيل", "Confirm collection"));
    });
    return root;
}

// The content of a demonstration sheet: a grab handle, a title and a few option rows.
QWidget* makeSheetContent()
{
    const AppColors& c = appColors();
    // The dark colour is a plain 0xRRGGBB number. QColor ignores the alpha bits of such a value,
    // so the sheet is opaque although none are given.
    auto* frame = new BottomSheetFrame(c.light ? QColor(Qt::white) : QColor(0x1B1E27), style::kSheetRadius);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(20, 10, 20, 24);
    v->setSpacing(12);
    auto* handle = new QWidget(body);
    handle->setFixedSize(40, 4);
    // The handle is a bare widget with no painting of its own. It shows only because auto-fill
    // draws its Window colour, here the secondary text colour thinned to 0.35.
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, style::withAlpha(c.secondaryText, 0.35));
    handle->setPalette(hp);
    v->addWidget(handle, 0, Qt::AlignHCenter);
    v->addWidget(text(tr2("ترتيب القائمة", "Sort the list"), 17, 800, c.text));
    // The list is a temporary, but a range-based for keeps it alive until the loop ends, so the
    // references to icon and label stay valid in the body.
    for (const auto& [icon, label] :
        QList<std::pair<Icon, QString>>{{Icon::trendingDown, tr2("الدين: الأعلى أولاً", "Debt: highest first")},
            {Icon::trendingUp, tr2("الدين: الأقل أولاً", "Debt: lowest first")},
            {Icon::person, tr2("الاسم: أ إلى ي", "Name: A to Z")}, {Icon::label, tr2("الملاحظات", "Notes")}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* ic = new IconLabel(icon, 22, body);
        row->addWidget(ic);
        // The stretch of 1 gives the label all the remaining width, which keeps the icons of the
        // rows in one column.
        row->addWidget(text(label, 14, 600, c.text), 1);
        v->addLayout(row);
    }
    // Done last, when the rows are complete. From here on the frame holds the body, and the caller
    // deals with the frame alone.
    frame->setContent(body);
    return frame;
}

QWidget* makeSheetPage()
{
    QWidget* root = makeScreenRoot(tr2("الديون", "Debts"));
    // The content is created inside the callback, not before it. If the root goes away first, no
    // sheet was built that would be left without an owner.
    QTimer::singleShot(0, root, [root] { showModalBottomSheet(root, makeSheetContent()); });
    return root;
}

// A stand-in page of a shell tab.
QWidget* makeTabPage(const QString& title, Icon icon)
{
    const AppColors& c = appColors();
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(16, 8, 16, 8);
    auto* ic = new IconLabel(icon, 56, page);
    // This stretch and the equal one at the end share the spare height, which keeps the icon and
    // title in the vertical middle.
    v->addStretch(1);
    v->addWidget(ic, 0, Qt::AlignHCenter);
    auto* l = text(title, 18, 800, c.text, page);
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
    v->addStretch(1);
    return page;
}

// Draws both shells from one structure. `panel` changes only details: the title, where the menu's
// label comes from, the theme button's variant, the dot on the menu button, the look of the tabs
// and the debts count. A change to the common layout therefore shows in both pictures.
QWidget* makeShellPage(bool panel)
{
    const AppColors& c = appColors();
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 14, 16, 10);
    bar->setSpacing(6);
    // Created without a parent. The bar layout is not yet installed on a widget, so the label is
    // adopted only when the bar is added to the root's layout below.
    bar->addWidget(text(panel ? tr2("إيرث لينك", "EarthLink") : tr2("برج الشمال", "North tower"), 17, 800, c.text));
    bar->addStretch(1);
    auto* menu = new ShellIconButton(Icon::menu, panel ? tr2("القائمة", "Menu") : translate("menu"), root);
    menu->setIconColor(c.accent);
    bar->addWidget(menu);
    bar->addWidget(new ThemeModeButton(
        c.light, panel ? ThemeModeButton::Variant::panelShell : ThemeModeButton::Variant::ownShell, root));
    v->addLayout(bar);
    // The dot is switched on from the event loop, after the page has been handed over, as a change
    // to a button already in place. The button is the timer's context, so the call is dropped if
    // it is gone.
    if (panel)
        QTimer::singleShot(0, menu, [menu] { menu->setShowDot(true); });

    // Nothing connects this stack to the tab bar below. The selected tab is marked by hand, so a
    // change of the page on view needs a matching change there.
    auto* stack = new ShellPageStack(root);
    stack->addPage(1, 1, makeTabPage(tr2("لوحة التحكم", "Dashboard"), Icon::spaceDashboard));
    stack->addPage(0, 0, makeTabPage(tr2("الديون", "Debts"), Icon::accountBalanceWallet));
    stack->addPage(2, 2, makeTabPage(tr2("مراقب الأجهزة", "Devices"), Icon::router));
    // Only the stack has a stretch factor, so it takes up the height left over while the two bars
    // keep their own.
    v->addWidget(stack, 1);

    auto* nav = new QWidget(root);
    nav->setAutoFillBackground(true);
    QPalette np = nav->palette();
    np.setColor(QPalette::Window, c.surface);
    nav->setPalette(np);
    auto* h = new QHBoxLayout(nav);
    h->setContentsMargins(12, 10, 12, 14);
    h->setSpacing(0);
    auto* devices = new BottomTabItem(Icon::router, Icon::router, tr2("مراقب الأجهزة", "Devices"), !panel, nav);
    // The one tab given two different icons, so it is where a mix-up between them would show.
    auto* dash = new BottomTabItem(Icon::dashboard, Icon::spaceDashboard, tr2("لوحة التحكم", "Dashboard"), !panel, nav);
    auto* debts = new BottomTabItem(
        Icon::accountBalanceWallet, Icon::accountBalanceWallet, tr2("الديون", "Debts"), !panel, nav);
    // The administration tab has no page in the stack: four tabs stand against three pages, which
    // is enough for a picture in which no tab is pressed.
    auto* admin = new BottomTabItem(
        Icon::adminPanelSettings, Icon::adminPanelSettings, translate("super_admin_tab"), !panel, nav);
    // Three digits in one shell and one in the other, so the two pictures cover a wide and a
    // narrow count.
    debts->setCount(panel ? 120 : 7);
    dash->setSelected(true);
    const QList<BottomTabItem*> tabs{devices, dash, debts, admin};
    // A stretch before each tab and one after the last make five equal gaps around four tabs, so
    // the outer margins match the spaces between.
    for (BottomTabItem* t : tabs) {
        h->addStretch(1);
        h->addWidget(t);
    }
    h->addStretch(1);
    v->addWidget(nav);
    return root;
}

// A bar of the own shell's tabs with a finger held on the debts tab: its ink has spread over the
// capsule from the press point.
QWidget* makeTabInkPage()
{
    // Set by canvas(), which hands back the layout of the root it creates; it must not be used
    // before that call.
    QVBoxLayout* v = nullptr;
    QWidget* root = canvas(v, 12);
    v->addWidget(text(tr2("الضغط على تبويب", "A tab under the finger"), 14, 700, appColors().secondaryText));
    auto* bar = new QWidget(root);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 6, 0, 6);
    auto* devices = new BottomTabItem(Icon::router, Icon::router, tr2("مراقب الأجهزة", "Devices"), true, bar);
    auto* dash
        = new BottomTabItem(Icon::spaceDashboard, Icon::spaceDashboard, tr2("لوحة التحكم", "Dashboard"), true, bar);
    auto* debts
        = new BottomTabItem(Icon::accountBalanceWallet, Icon::accountBalanceWallet, tr2("الديون", "Debts"), true, bar);
    dash->setSelected(true);
    debts->setCount(7);
    for (BottomTabItem* t : {devices, dash, debts}) {
        h->addStretch(1);
        h->addWidget(t);
    }
    h->addStretch(1);
    v->addWidget(bar);
    v->addStretch(1);
    // Put off to the event loop because the press point is a share of the tab's size, which is
    // settled only after layout. A tab of 60 by 50 would be pressed at (18, 35), off centre, so
    // the ink visibly starts from the finger.
    QTimer::singleShot(0, debts, [debts] {
        const QPointF at(debts->width() * 0.3, debts->height() * 0.7);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, debts->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once and does not take ownership, so an event on the stack is
        // right here. No release follows: the tab stays held, and sending one would end the state
        // the picture is about.
        QApplication::sendEvent(debts, &press);
    });
    return root;
}

GalleryRegistrar palette{{QStringLiteral("foundation-palette"), makePalettePage, {420, 520}}};
GalleryRegistrar toasts{{QStringLiteral("toasts"), makeToastsPage, {420, 430}}};
GalleryRegistrar confirm{{QStringLiteral("confirm-dialog"), makeConfirmPage, {420, 640}}};
GalleryRegistrar confirmGreen{{QStringLiteral("confirm-dialog-green"), makeConfirmGreenPage, {420, 640}}};
GalleryRegistrar sheet{{QStringLiteral("bottom-sheet"), makeSheetPage, {420, 640}}};
// makeShellPage() takes an argument, so the two shell pages wrap it in a captureless lambda to get
// the parameterless function that the other pages pass directly.
GalleryRegistrar shellOwn{{QStringLiteral("shell-own"), [] { return makeShellPage(false); }, {420, 560}}};
GalleryRegistrar tabInk{{QStringLiteral("shell-tab-ink"), makeTabInkPage, {420, 120}}};
GalleryRegistrar shellPanel{{QStringLiteral("shell-panel"), [] { return makeShellPage(true); }, {420, 560}}};

} // namespace

namespace {

// A toast shown the way screens show it, over a screen.
QWidget* makeToastOnScreenPage()
{
    QWidget* root = makeScreenRoot(pickByLanguage(QStringLiteral("المشتركون"), QStringLiteral("Subscribers")));
    // showToast() is given no host, so the screen must already be up when it runs; hence the
    // timer. The root is only the timer's context here, and the lambda does not use it.
    QTimer::singleShot(0, root, [] {
        showToast(pickByLanguage(QStringLiteral("تمت إضافة الراوتر \"برج الشمال\" بنجاح."),
            QStringLiteral("Router \"North tower\" added successfully.")));
    });
    return root;
}

// This is the same unnamed namespace as the one above, opened again, so names here must differ
// from those there, `toasts` for instance.
GalleryRegistrar toastOnScreen{{QStringLiteral("toast-on-screen"), makeToastOnScreenPage, {420, 300}}};

} // namespace
