/*
 * Offers the debts options in a bottom sheet and opens the page of the chosen one. The app state
 * is first reduced to a DebtsOptionsContext, which decides the entries and the routes behind them.
 * The sheet builds one painted row per entry id, and a tap closes the sheet with that id as its
 * result. showDebtsOptions awaits this result and passes it, with the same context, to
 * runDebtsOption. The id strings tie the steps together: a new entry needs its place in the entry
 * list, the look, the title and the dispatch.
 */
#include "app/debts/ui/debts_options_sheet.h"

#include "app/base/providers.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/debts/ui/debts_options_slot.h"
#include "app/debts/ui/debts_routes.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/net/router_ref.h"
#include "app/net/session_user.h"
#include "app/session/app_controller.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Pages of the other debts screens, opened by route; a placeholder names them while none is there.
constexpr QLatin1StringView kReportsRoute("/debt-reports");
constexpr QLatin1StringView kSas4RestoreRoute("/sas4/debts-restore");

struct EntryLook
{
    Icon icon;
    QColor tint;
};

// Any id not named here gets the last look. That covers "reports", whose row uses just the tint
// for its icon box, as the page itself is drawn by paintPdfPage.
EntryLook lookOf(const QString& id)
{
    if (id == u"prices")
        return {Icon::priceCheck, QColor(0x22, 0xC5, 0x5E)};
    if (id == u"sas4_restore")
        return {Icon::restartAlt, QColor(0xF5, 0x9E, 0x0B)};
    if (id == u"my_collections")
        return {Icon::receipt, QColor(0x8B, 0x5C, 0xF6)};
    if (id == u"collectors")
        return {Icon::group, QColor(0x3B, 0x82, 0xF6)};
    return {Icon::pictureAsPdf, QColor(0xE5, 0x25, 0x2A)};
}

// The PDF page: red, its top end corner cut and folded, "PDF" across it.
void paintPdfPage(QPainter& p, const QRectF& box)
{
    // The page is four fifths as wide as it is high and centred in the box: a 22 by 22 box gives a
    // page 17.6 wide and 22 high, with a cut of about 6 and corners rounded by about 2.5.
    const qreal w = box.height() * 0.8;
    const qreal h = box.height();
    const QRectF page(box.center().x() - w / 2, box.top(), w, h);
    const qreal cut = 0.34 * w;
    const qreal round = 0.14 * w;
    QPainterPath outline;
    // Runs clockwise from just after the top left corner. The straight line from the top edge to
    // the right edge makes the cut; the other three corners are curves. The cut stays on the right
    // in both layout directions.
    outline.moveTo(page.left() + round, page.top());
    outline.lineTo(page.right() - cut, page.top());
    outline.lineTo(page.right(), page.top() + cut);
    outline.lineTo(page.right(), page.bottom() - round);
    outline.quadTo(page.bottomRight(), QPointF(page.right() - round, page.bottom()));
    outline.lineTo(page.left() + round, page.bottom());
    outline.quadTo(page.bottomLeft(), QPointF(page.left(), page.bottom() - round));
    outline.lineTo(page.left(), page.top() + round);
    outline.quadTo(page.topLeft(), QPointF(page.left() + round, page.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x25, 0x2A));
    p.drawPath(outline);
    // The flap fills the inner side of the cut: down from its upper end, round the inner corner,
    // then out to its lower end. Closing the path draws the diagonal that meets the outline.
    QPainterPath flap;
    flap.moveTo(page.right() - cut, page.top());
    flap.lineTo(page.right() - cut, page.top() + 0.72 * cut);
    flap.quadTo(QPointF(page.right() - cut, page.top() + cut), QPointF(page.right() - 0.72 * cut, page.top() + cut));
    flap.lineTo(page.right(), page.top() + cut);
    flap.closeSubpath();
    p.setBrush(QColor(0xFF, 0x8A, 0x8C));
    p.drawPath(flap);
    p.setFont(appFont(0.3 * h, 900));
    p.setPen(Qt::white);
    // Moving only the top edge down shifts the centre of the text by half as much, about 1.8 for a
    // page 22 high, which keeps it lower than the fold.
    p.drawText(page.adjusted(0, cut * 0.6, 0, 0), Qt::AlignCenter, u"PDF"_s);
}

// Ids not named here, "reports" among them, get the reports title.
QString titleOf(const QString& id, const QString& language)
{
    if (id == u"prices")
        return appText(language, "debt_prices");
    if (id == u"sas4_restore")
        return pickByLanguage(language, u"استرداد الديون من صفحة ساس أخرى"_s, u"Debts from another SAS page"_s);
    if (id == u"my_collections")
        return appText(language, "col_my_collections");
    if (id == u"collectors")
        return appText(language, "collectors");
    return pickByLanguage(language, u"قسم التقارير"_s, u"Reports"_s);
}

} // namespace

// Works out what this user may open on the effective router. An empty route means that the entry
// or the extra row is left out. With no user the collector flag is false, so the rules for
// non-collectors apply.
DebtsOptionsContext debtsOptionsContextOf(const AppState& state)
{
    DebtsOptionsContext context;
    context.system = RouterRef::fromId(state.effectiveRouterId()).systemName();
    context.collector = state.user && state.user->isCollector();
    if (context.system == u"earthlink") {
        // On this system the permission alone decides, so a collector who holds it gets the prices
        // too. On the others the role decides.
        if (userHasPermission(state.user, u"manage_debts"_s))
            context.pricesRoute = QString(routes::earthlinkDebtPrices);
    } else if (!context.collector) {
        context.pricesRoute = QString(context.system == u"sas4" ? routes::sas4DebtPrices : debts_routes::debtPrices);
    }
    // The extra row needs all of these together: the sas4 system, a signed-in user who is not a
    // collector, and collectors enabled on his account.
    if (context.system == u"sas4" && !context.collector && state.user && state.user->collectorsEnabled)
        context.collectorsRowRoute = QString(routes::sas4CollectorAccessRow);
    return context;
}

// The order here is the order on the sheet. A non-collector on sas4 gets reports, prices,
// sas4_restore and collectors; a collector there gets reports and my_collections. On earthlink a
// collector with the debts permission gets reports, prices and my_collections.
QStringList debtsOptionEntries(const DebtsOptionsContext& context)
{
    QStringList entries{u"reports"_s};
    if (!context.pricesRoute.isEmpty())
        entries << u"prices"_s;
    if (context.system == u"sas4" && !context.collector)
        entries << u"sas4_restore"_s;
    entries << (context.collector ? u"my_collections"_s : u"collectors"_s);
    return entries;
}

// --- DebtsOptionRow

DebtsOptionRow::DebtsOptionRow(const QString& id, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_id(id), m_subtitle(subtitle)
{
    setObjectName(u"option:"_s + id);
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colours are read from the theme while painting, so a repaint is enough to follow a theme
    // change.
    repaintOnThemeChange(this);
}

QSize DebtsOptionRow::sizeHint() const
{
    // The vertical size policy is fixed, so this is the height the row really gets; the two-line
    // layout in paintEvent counts on 64.
    return {280, m_subtitle.isEmpty() ? 56 : 64};
}

void DebtsOptionRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so that the border, one pixel wide, falls on whole pixels
    // and is not clipped at the edge.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(isDown() ? style::withAlpha(c.accent, 0.08) : c.card);
    p.drawRoundedRect(all, 14, 14);

    const Qt::LayoutDirection dir = layoutDirection();
    // Positions below are written for left to right and mirrored here. In a row 328 wide, the icon
    // box at 12 with width 32 moves to 284 in right to left, again 12 from its edge.
    const auto place = [&](const QRectF& r) { return QRectF(QStyle::visualRect(dir, rect(), r.toRect())); };
    const EntryLook look = lookOf(m_id);
    const QRectF iconBox = place(QRectF(12, (height() - 32) / 2.0, 32, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(look.tint, 0.14));
    p.drawRoundedRect(iconBox, 9, 9);
    if (m_id == u"reports")
        paintPdfPage(p, QRectF(iconBox.center().x() - 11, iconBox.center().y() - 11, 22, 22));
    else
        paintIcon(p, iconBox, look.icon, look.tint, 20);

    // The text starts at 56, after margin, icon and gap, and leaves 40 at the end for the chevron.
    // In a row 280 wide it gets 184 and ends at 240, while the chevron begins at 246.
    const qreal textStart = 12 + 32 + 12;
    const qreal textWidth = width() - textStart - 40;
    // The painter mirrors a leading alignment in right to left by itself.
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    const QFont titleFont = appFont(14, 800);
    p.setFont(titleFont);
    p.setPen(c.text);
    if (m_subtitle.isEmpty()) {
        p.drawText(place(QRectF(textStart, 0, textWidth, height())), align,
            QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, textWidth));
    } else {
        // Title from 10 to 34 and subtitle from 34 to 54 leave 10 above and below in a row 64
        // high.
        p.drawText(place(QRectF(textStart, 10, textWidth, 24)), align,
            QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, textWidth));
        const QFont subFont = appFont(11.5, 500);
        p.setFont(subFont);
        p.setPen(c.secondaryText);
        p.drawText(place(QRectF(textStart, 34, textWidth, 20)), align,
            QFontMetricsF(subFont).elidedText(m_subtitle, Qt::ElideRight, textWidth));
    }
    const QRectF chevron = place(QRectF(width() - 34, (height() - 22) / 2.0, 22, 22));
    // Mirroring moves the rectangle but does not turn the picture, so the icon that points towards
    // the end side is chosen by direction.
    paintIcon(p, chevron, dir == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight, c.secondaryText, 22);
}

// --- DebtsOptionsSheet

DebtsOptionsSheet::DebtsOptionsSheet(const DebtsOptionsContext& context, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"DebtsOptionsSheet"_s);
    const QString language = languageCodeOf();
    setLayoutDirection(textDirectionOf());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 22);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    QLabel* title = plainTextLabel(appText(language, "debts_options"), 16, 800, appColors().text);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(4);
    for (const QString& id : debtsOptionEntries(context)) {
        const QString subtitle = id == u"reports"
            ? pickByLanguage(language, u"الجرد الشهري والديون بملف PDF"_s, u"Monthly inventory and debts as PDF"_s)
            : QString();
        auto* row = new DebtsOptionRow(id, titleOf(id, language), subtitle);
        // The id is captured by value, since the loop variable is gone by the time of the tap.
        // Closing the route with it is what resumes showDebtsOptions.
        connect(row, &QAbstractButton::clicked, this, [this, id] { closeRoute(this, QVariant(id)); });
        column->addWidget(row);
        // The extra widget sits directly under the collectors entry, so it is added inside the
        // loop. Without a provider scope there is no page table to build it from, and a null
        // result adds nothing.
        if (id == u"collectors" && !context.collectorsRowRoute.isEmpty() && ProviderScope::hasCurrent()) {
            ProviderScope& scope = ProviderScope::current();
            if (QWidget* extra = scope.read(pageTableProvider).build(context.collectorsRowRoute, scope))
                column->addWidget(extra);
        }
    }
    // The card is optional twice over: the service may not be registered, and it may build nothing
    // for this system and role.
    if (const auto card = findService<DebtsOptionsCard>())
        if (QWidget* shown = card->build(context.system, context.collector, this))
            column->addWidget(shown);
}

// Searches the widget tree instead of keeping a list; the rows became children of the sheet when
// its layout took them in.
QList<DebtsOptionRow*> DebtsOptionsSheet::rows() const
{
    return findChildren<DebtsOptionRow*>();
}

// An unknown id, or "prices" without a route, does nothing. The first three entries pass a title
// in both languages for the placeholder; the collector entries go through pushRegisteredPage and
// pass none.
void runDebtsOption(const QString& id, const DebtsOptionsContext& context)
{
    if (id == u"reports")
        pushPageOrPlaceholder(QString(kReportsRoute), u"قسم التقارير"_s, u"Reports"_s);
    else if (id == u"prices" && !context.pricesRoute.isEmpty())
        pushPageOrPlaceholder(context.pricesRoute, appText(u"ar", "debt_prices"), appText(u"en", "debt_prices"));
    else if (id == u"sas4_restore")
        pushPageOrPlaceholder(
            QString(kSas4RestoreRoute), u"استرداد الديون من صفحة ساس أخرى"_s, u"Debts from another SAS page"_s);
    else if (id == u"my_collections")
        pushRegisteredPage(QString(debts_routes::myCollections));
    else if (id == u"collectors")
        pushRegisteredPage(QString(routes::collectorsManager));
}

QCoro::Task<> showDebtsOptions(QWidget* context, AppController* controller)
{
    if (!controller)
        co_return;
    // Worked out at each opening: a change of router or role shows at once.
    const DebtsOptionsContext options = debtsOptionsContextOf(controller->state());
    auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 18);
    frame->setContent(new DebtsOptionsSheet(options));
    // The widget that opened the sheet can be destroyed while the sheet is up. In that case, or
    // when the sheet closes without a result, no page is opened.
    QPointer<QWidget> screen(context);
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await showing;
    if (!screen || !chosen)
        co_return;
    // Uses the context the sheet was built from, so the route opened is the one that was offered,
    // even if the state changed in the meantime.
    runDebtsOption(chosen->toString(), options);
}

} // namespace orvex
