/*
 * Builds the reports page of the debts section and runs the reports asked for on it. The screen
 * draws its cards from the app and debts state and replaces them whole whenever a month, the
 * language, the role, the debts or the theme changes. A click on a tile sets the busy key, fetches
 * the data, has the PDF laid out on the report writer's threads and pushes a preview page, or
 * shows a toast on failure. The waits are coroutines that can outlive the page or the controller,
 * so both are held through QPointer and checked again before use after a wait.
 */
#include "app/debts/ui/reports_section.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debt_reports.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/inventory_api.h"
#include "app/debts/ui/log_filter_sheets.h"
#include "app/debts/ui/pdf_badge.h"
#include "app/debts/ui/pdf_preview_page.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/router_ref.h"
#include "app/session/app_controller.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One colour runs through a card, from its tag to its button: red for accumulated debts, amber for
// one month's, blue for the inventory. QColor takes such a number as fully opaque, so fainter
// shades go through withAlpha.
const QColor kRed(0xE5484D);
const QColor kAmber(0xF5A524);
const QColor kBlue(0x3B82F6);

// The colour comes in by value, so the shared constants keep their own alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Plain text keeps a sign such as "<" from being read as markup. The colour is written into the
// palette here and does not follow a later change of theme, which is why the screen builds its
// labels anew then.
QLabel* textLabel(const QString& text, qreal px, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(px, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Where `rect` (laid out from the left) stands in `widget`'s direction.
QRectF visual(const QWidget* widget, const QRectF& rect)
{
    // toAlignedRect grows the rectangle outward to whole pixels before it is mirrored. In a widget
    // 240 wide, a box from 12 to 32 stays there left to right and stands from 208 to 228 right to
    // left.
    return QStyle::visualRect(widget->layoutDirection(), widget->rect(), rect.toAlignedRect());
}

// Without a user the answer is false, which gives the manager's view.
bool isCollectorUser(const AppState& state)
{
    return state.user && state.user->role == u"collector";
}

// A small drawing of a report page with the report's tag across its top.
class ReportTagPage final : public QWidget
{
public:
    ReportTagPage(const QColor& color, const QString& tag, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color), m_tag(tag)
    {
        // The 70 x 95.2 page is drawn at (4, 3), leaving 4 pixels on either side, 3 above and 4.8
        // below for its shadow. The equal side margins also matter to the mirrored bars: they land
        // on the page in both directions.
        setFixedSize(70 + 8, qRound(95.2) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF page(4, 3, 70, 95.2);
        paintBoxShadows(p, page, 5.6, {{QColor(0, 0, 0, 40), QPointF(0, 2), 8, 0}});
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 5.6, 5.6);
        const QRectF inner = page.adjusted(7, 7, -7, -7);
        const qreal h = page.height();
        const QRectF strip(inner.left(), inner.top(), inner.width(), 0.16 * h);
        p.setBrush(m_color);
        p.drawRoundedRect(strip, 3.5, 3.5);
        QFont font = appFont(11, 900);
        const QFontMetricsF fm(font);
        const qreal textWidth = fm.horizontalAdvance(m_tag);
        const qreal room = strip.width() - 4;
        p.save();
        p.translate(strip.center());
        // A long tag is shrunk evenly about the strip's centre and a short one keeps its size. The
        // strip is 56 wide, which leaves 52 for text: a tag 65 wide is drawn at 0.8.
        if (textWidth > room)
            p.scale(room / textWidth, room / textWidth);
        p.setFont(font);
        p.setPen(Qt::white);
        p.setLayoutDirection(Qt::LeftToRight);
        // Drawn around the origin, since the painter was moved to the strip's centre. The 2 extra
        // units on each side keep rounding from clipping the text.
        p.drawText(QRectF(-textWidth / 2 - 2, -fm.height() / 2, textWidth + 4, fm.height()), Qt::AlignCenter, m_tag);
        p.restore();
        // The page is paper, white in either look: its lines are the light look's faded text.
        p.setBrush(style::mixWithWhite(AppColors::make(true, false).secondaryText, 0.7));
        // Each bar 0.045 of the page height under what stands above it.
        qreal y = strip.bottom();
        // Widths are shares of the 56 inner units: 56, 44.8, 51.52 and 39.2. With a page height of
        // 95.2 each gap is 4.284 and each bar 3.332 high, before rounding to whole pixels. Right
        // to left, the short bars end up against the right edge.
        for (const qreal share : {1.0, 0.8, 0.92, 0.7}) {
            y += 0.045 * h;
            const QRectF line(inner.left(), y, inner.width() * share, 0.035 * h);
            p.drawRoundedRect(visual(this, line), 1, 1);
            y += 0.035 * h;
        }
        p.setBrush(m_color);
        const qreal w = inner.width() * 0.45;
        // At the end side of the page.
        const QRectF endLine(inner.right() - w, inner.bottom() - 0.035 * h, w, 0.035 * h);
        p.drawRoundedRect(visual(this, endLine), 1, 1);
    }

private:
    QColor m_color;
    QString m_tag;
};

// A numbered disc, 30 across in a 42 pixel square; the 6 pixels left around it are room for the
// blurred glow, which the widget's edge would otherwise cut off.
class StepDisc final : public QWidget
{
public:
    StepDisc(const QString& number, const QColor& color, QWidget* parent = nullptr)
        : QWidget(parent), m_number(number), m_color(color)
    {
        setFixedSize(42, 42);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(6, 6, 30, 30);
        QPainterPath circle;
        circle.addEllipse(disc);
        paintBlurredFill(p, circle, withAlpha(m_color, 0.45), 4);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(disc);
        p.setFont(appFont(14, 900));
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
    QColor m_color;
};

// Fetches the data for one report and has its PDF written, with every failure returned in the
// result's error. The key and month are taken by value because the coroutine's frame has to keep
// them across the waits. Any key other than "inv" takes the debts path.
QCoro::Task<ReportPdf> buildReport(QPointer<AppController> controller, QString key, QString month)
{
    if (!controller)
        co_return ReportPdf{{}, u"Unexpected error"_s};
    if (key == u"inv") {
        const QString routerId = controller->state().debtsRouterId();
        const InventoryApi api(controller->client());
        auto fetching = api.fetchArchiveMonth(routerId, month);
        const ApiResult<ArchiveMonth> result = co_await fetching;
        // The controller may have gone during the fetch, and its state is read for the header just
        // below.
        if (!controller)
            co_return ReportPdf{{}, u"Unexpected error"_s};
        if (result.isFailure())
            co_return ReportPdf{{}, result.error().message};
        // The header is made when the month has arrived; thousands of rows are laid out in a worker,
        // so that the screen stays live meanwhile.
        QFuture<ReportPdf> writing = QtConcurrent::run(
            &reportWriter(), [header = reportHeaderInfoOf(controller->state()), month, users = result.value().users] {
                // The lambda owns copies of the header, month and rows, so the worker thread does
                // not touch the controller or the screen's state.
                return buildInventoryPdf(header, month, users);
            });
        co_return co_await writing;
    }
    // For the debts reports the header is made before the debtors are asked for.
    const ReportHeaderInfo header = reportHeaderInfoOf(controller->state());
    auto fetching = fetchDebtorsForReport(controller);
    const QList<Debtor> debtors = co_await fetching;
    // The month is handed on only for the "month" key; for the other debts report an empty string
    // goes in its place. The controller is not needed from here on, so it is not checked again
    // after the wait.
    QFuture<ReportPdf> writing
        = QtConcurrent::run(&reportWriter(), [header, debtors, month = key == u"month" ? month : QString()] {
              return buildAccumulatedDebtsPdf(header, debtors, month);
          });
    co_return co_await writing;
}

} // namespace

// Collects what the report's head says about its source, its manager and its time. It reads live
// application state, so it is called on the coroutine's side and only the finished value goes to
// the worker.
ReportHeaderInfo reportHeaderInfoOf(const AppState& state)
{
    ReportHeaderInfo info;
    info.arabic = state.language == u"ar";
    const QString system = RouterRef::fromId(state.debtsRouterId()).systemName();
    if (system == u"earthlink") {
        info.title = info.arabic ? u"إدارة إيرثلنك"_s : u"Earthlink management"_s;
    } else if (system == u"sas4") {
        info.title = info.arabic ? u"إدارة ساس 4"_s : u"SAS4 management"_s;
    } else {
        // Any other system falls back to the app's own name, and only here is the router's name
        // added, when there is one.
        info.title = info.arabic ? u"إدارة Orvex"_s : u"Orvex management"_s;
        if (!state.routerName.isEmpty())
            info.title += u" — "_s + state.routerName;
    }
    if (state.user) {
        // A display name of nothing but spaces is empty once trimmed, so the username stands in
        // for it. Without a user the manager keeps its default.
        const QString name = state.user->displayName.trimmed();
        info.manager = name.isEmpty() ? state.user->username : name;
    }
    // The time is that of this call: after the fetch for the inventory report, before it for the
    // debts reports.
    info.generatedAt = QDateTime::currentDateTime();
    return info;
}

// Asks for a fresh list of debtors and falls back to the one in memory. The caller cannot tell
// which it got, and a controller already gone gives an empty list.
QCoro::Task<QList<Debtor>> fetchDebtorsForReport(QPointer<AppController> controller)
{
    if (!controller)
        co_return QList<Debtor>();
    // Copied before the wait, so the fallback needs neither the controller nor the notifier
    // afterwards and is the list as it stood when the report was asked for.
    const QList<Debtor> loaded = debtsOf(controller->registry()).state().debts;
    const QString routerId = controller->state().debtsRouterId();
    if (routerId.isEmpty())
        co_return loaded;
    const DebtsApi api(controller->client());
    auto fetching = api.fetchDebts(routerId);
    const ApiResult<DebtsSnapshot> result = co_await fetching;
    // A failed read is no error: the report takes the debts already loaded.
    if (result.isFailure())
        co_return loaded;
    co_return result.value().debts;
}

// ReportStepBadge --------------------------------------------------------------------------------

ReportStepBadge::ReportStepBadge(
    const QString& number, const QColor& color, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    // The disc and labels are made without a parent; the layout installed on this widget adopts
    // them, and the labels in the inner column follow when that column is added to the row.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(6);
    row->addWidget(new StepDisc(number, color));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(textLabel(title, 15.5, 900, appColors().text));
    texts->addWidget(textLabel(u"("_s + subtitle + u")"_s, 11.5, 700, color));
    row->addLayout(texts, 1);
}

// ReportActionRow --------------------------------------------------------------------------------

ReportActionRow::ReportActionRow(const QString& label, const QString& monthKey, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_monthKey(monthKey), m_color(color)
{
    // Row and label are fixed for the widget's life: a new month is shown by building a new row,
    // not by updating this one.
    setCursor(Qt::PointingHandCursor);
    setText(label);
}

QSize ReportActionRow::sizeHint() const
{
    return {240, 50};
}

void ReportActionRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward on each side centres the 1 pixel border on pixel middles, so it stays
    // sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_color, 0.35), 1));
    p.setBrush(underMouse() ? withAlpha(m_color, 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(box, 14, 14);

    const qreal h = height();
    // Positions are worked out as if left to right and turned by visual() for Arabic. At a height
    // of 50 the 20 pixel icon starts at 15.
    paintIcon(p, visual(this, QRectF(12, (h - 20) / 2, 20, 20)), Icon::calendarToday, m_color, 20);
    const QFont labelFont = appFont(12, 700);
    p.setFont(labelFont);
    p.setPen(c.secondaryText);
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(m_label) + 4;
    p.drawText(visual(this, QRectF(40, 0, labelWidth, h)), Qt::AlignVCenter | Qt::AlignLeading, m_label);

    paintIcon(p, visual(this, QRectF(width() - 32, (h - 20) / 2, 20, 20)), Icon::expandMore, c.secondaryText, 20);
    const QFont chipFont = appFont(15, 900);
    const QString month = formatMonthKeyLabel(m_monthKey);
    const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(month) + 20;
    // The chip ends 6 pixels before the arrow, which starts at width - 32. In a row 240 wide, a
    // month text of 60 makes a chip of 80, from 122 to 202.
    const QRectF chip = visual(this, QRectF(width() - 38 - chipWidth, (h - 32) / 2, chipWidth, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_color, 0.15));
    p.drawRoundedRect(chip, 9, 9);
    p.setFont(chipFont);
    p.setPen(c.text);
    // Set only now, after the label is drawn: the label needs the widget's own direction for its
    // leading alignment, while the month reads left to right in both languages.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(chip, Qt::AlignCenter, month);
}

// ReportOptionTile -------------------------------------------------------------------------------

ReportOptionTile::ReportOptionTile(const QString& label, const QColor& color, bool busy, bool darkText, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_busy(busy), m_darkText(darkText)
{
    // Whether the tile shows a spinner or its badge, text and arrow is settled here once. A change
    // of the busy state therefore takes a new tile, which the screen's rebuild makes.
    setText(label);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A disabled button sends no click. This covers the busy tile alone; the others stay enabled,
    // and makeDebtsReport turns their clicks away while a report is under way.
    setEnabled(!busy);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (busy) {
        m_spinner = new CircularSpinner(20, 2.4);
        m_spinner->setColor(contentColor());
        row->addWidget(m_spinner);
    } else {
        row->addWidget(new PdfBadge(20, true));
        auto* text = textLabel(label, 13.5, 900, contentColor());
        // The text and the arrow let the mouse through, so a press on them lands on the tile
        // itself.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        // Forward points the way the page reads.
        auto* arrow = new IconLabel(layoutDirection() == Qt::RightToLeft ? Icon::arrowBack : Icon::arrowForward, 18);
        arrow->setColor(contentColor());
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow);
    }
    row->addStretch(1);
}

QColor ReportOptionTile::contentColor() const
{
    // Dark text is asked for by the amber tile, where white would stand out poorly; the red and
    // blue tiles take white.
    return m_darkText ? QColor(0x1F1300) : QColor(Qt::white);
}

QSize ReportOptionTile::sizeHint() const
{
    return {240, 48};
}

void ReportOptionTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A factor of 110 divides the brightness by 1.1, about 9 percent darker while pressed: the
    // red's 229 falls to 208.
    p.setBrush(isDown() ? m_color.darker(110) : m_color);
    p.drawRoundedRect(QRectF(rect()), 15, 15);
}

// ReportSectionCard ------------------------------------------------------------------------------

ReportSectionCard::ReportSectionCard(const QColor& color, const QString& tag, const QString& title,
    const QString& description, ReportActionRow* monthRow, const QList<ReportOption>& options, ReportOptionTile* action,
    QWidget* parent)
    : QWidget(parent), m_color(color)
{
    // The month row and the action are made by the caller and pass to this card through its
    // layout. The month row may be null, as for the accumulated debts, and an empty option list
    // leaves out the whole option row.
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(new ReportTagPage(color, tag), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(textLabel(title, 15, 900, c.text));
    auto* about = textLabel(description, 11.5, 400, c.secondaryText);
    about->setWordWrap(true);
    texts->addWidget(about);
    if (!options.isEmpty()) {
        texts->addSpacing(6);
        auto* optionRow = new QHBoxLayout;
        optionRow->setSpacing(14);
        for (const ReportOption& option : options) {
            auto* pair = new QVBoxLayout;
            pair->setSpacing(0);
            pair->addWidget(textLabel(option.label, 10.5, 700, c.secondaryText));
            // An option without a valid colour takes the normal text colour.
            auto* value = textLabel(option.value, 16, 900, option.valueColor.isValid() ? option.valueColor : c.text);
            value->setLayoutDirection(Qt::LeftToRight);
            value->setObjectName(u"reportOptionValue"_s);
            // The value label itself reads left to right, but its place follows the card: at the
            // right under its caption in Arabic. Without the alignment it would fill the column
            // and its text would sit at the left.
            pair->addWidget(value, 0, Qt::AlignLeading);
            optionRow->addLayout(pair);
        }
        optionRow->addStretch(1);
        texts->addLayout(optionRow);
    }
    // The spare height goes below the texts, so they stay level with the top of the page drawing
    // when that is the taller of the two.
    texts->addStretch(1);
    top->addLayout(texts, 1);
    column->addLayout(top);
    if (monthRow)
        column->addWidget(monthRow);
    column->addWidget(action);
}

void ReportSectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);
    p.fillPath(shape, appColors().light ? QColor(Qt::white) : QColor(0x1B1E27));
    p.save();
    // The glow's circle reaches past the corner, so it is clipped to the card's rounded shape.
    p.setClipPath(shape);
    // The faint glow over the top left corner.
    QRadialGradient glow(QPointF(-40 + 85, -40 + 85), 85);
    // The circle spans -40 to 130 both ways around (45, 45). Its colour reaches zero alpha exactly
    // at the radius of 85, so no rim shows.
    glow.setColorAt(0, withAlpha(m_color, 0.12));
    glow.setColorAt(1, withAlpha(m_color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(-40, -40, 170, 170));
    p.restore();
    // The border comes last, with the clip lifted: under the clip the outer half of its line would
    // be cut, and drawn earlier it would be covered by the glow.
    p.setPen(QPen(withAlpha(m_color, 0.3), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// DebtReportsScreen ------------------------------------------------------------------------------

DebtReportsScreen::DebtReportsScreen(AppController* controller, QWidget* parent)
    : PageFrame(QString(), parent),
      m_controller(controller),
      m_scroll(new QScrollArea),
      m_inventoryMonth(currentMonthKey()),
      m_debtsMonth(currentMonthKey())
{
    // The signals are joined first and the first build comes after the debts month is chosen, so
    // that build already shows the right month. Both months start as the current one.
    setObjectName(u"DebtReportsScreen"_s);
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    setBody(m_scroll);
    if (m_controller) {
        // The controller reports many changes; only the role and the language alter what is built
        // here from its state.
        connect(m_controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
            if (isCollectorUser(previous) != isCollectorUser(next) || previous.language != next.language)
                rebuild();
        });
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this,
            [this](const DebtsState& previous, const DebtsState& next) {
                // Other changes of the debts state leave the cards as they are, which spares a
                // full rebuild.
                if (previous.debts != next.debts)
                    rebuild();
            });
    }
    // Label colours are fixed when the labels are made, so a new theme needs new cards and not
    // just a repaint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_builtFrom.clear();
        rebuild();
    });
    // A QCoro task runs at once up to its first real wait, so the request is already out while the
    // page is being built; its answer brings a rebuild of its own.
    detach(loadArchiveMonths());
    if (m_controller) {
        // The first month that still has something owed replaces the current one, which might give
        // an empty report. With no such month the current one stays.
        const QStringList months = monthsWithRemainingDebts(debtsOf(m_controller->registry()).state().debts);
        if (!months.isEmpty())
            m_debtsMonth = months.first();
    }
    rebuild();
    // The report writer readies itself while the page is read, if the debts tab has not had it do so.
    warmReportsInBackground();
}

bool DebtReportsScreen::isCollector() const
{
    // Without a signed-in user the page is a manager's.
    return m_controller && isCollectorUser(m_controller->state());
}

QString DebtReportsScreen::language() const
{
    return m_controller ? m_controller->state().language : languageCodeOf();
}

// Makes all the cards anew from the current state and swaps them in, keeping the scroll position.
// Nothing on the page is updated in place, so code that changes a month or the busy key has to
// call this for the change to show.
void DebtReportsScreen::rebuild()
{
    const QList<Debtor> debts = m_controller ? debtsOf(m_controller->registry()).state().debts : QList<Debtor>();
    const QString lang = language();
    const auto t = [&lang](const QString& ar, const QString& en) { return pickByLanguage(lang, ar, en); };
    const bool collector = isCollector();
    const AppColors& c = appColors();
    setTitle(t(u"قسم التقارير"_s, u"Reports"_s));

    qint64 amount = 0;
    qint64 debtors = 0;
    qint64 monthDebtors = 0;
    for (const Debtor& d : debts) {
        if (d.totalDebtFull > 0) {
            amount += d.totalDebtFull;
            ++debtors;
        }
        if (d.totalDebtFull >= 1) {
            // Sums what is left of this debtor's items in the chosen month, so a debtor counts
            // once however many items are open: remainders of 5,000 and 10,000 make 15,000 and one
            // debtor.
            qint64 left = 0;
            for (const ItemRemainder& r : remainingPerItem(d)) {
                if (itemMonthOf(r.item) == m_debtsMonth)
                    left += r.remaining;
            }
            if (left > 0)
                ++monthDebtors;
        }
    }
    // Kept for pickDebtsMonth, so the sheet offers the months of the debts these cards were built
    // from.
    m_debtsMonths = monthsWithRemainingDebts(debts);

    // Read before the old content is taken out, since the scroll bar's range changes with the
    // content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 28);
    column->setSpacing(14);

    column->addWidget(new ReportStepBadge(u"1"_s, kRed, t(u"سحب تقارير الديون فقط"_s, u"Debts-only reports"_s),
        t(u"سحب الديون المتبقية فقط"_s, u"Only what is still owed"_s)));

    // The key "all" ties the tile to its report: the click passes it to makeDebtsReport, which
    // stores it as the busy key, and the comparison here turns the tile into a spinner. The
    // "month" and "inv" tiles work the same way, so a key has to change in all these places
    // together.
    auto* allAction = new ReportOptionTile(
        t(u"سحب كل الديون المتراكمة"_s, u"Take all accumulated debts"_s), kRed, m_busyKey == u"all", false);
    allAction->setObjectName(u"reportAction_all"_s);
    connect(allAction, &QAbstractButton::clicked, this, [this] { detach(makeDebtsReport(u"all"_s)); });
    column->addWidget(new ReportSectionCard(kRed, t(u"ديون متراكمة"_s, u"Accumulated"_s),
        t(u"كل الديون المتراكمة"_s, u"All accumulated debts"_s),
        t(u"كل الديون المتبقية لكل الأشهر، كما في صفحة الديون: الاشتراكات والديون الخاصة وغيرها."_s,
            u"Everything still owed, every month, as on the debts page: subscriptions, special debts and the rest."_s),
        nullptr,
        {{appText(lang, "amount"), formatThousands(amount), kRed},
            {t(u"المدينون"_s, u"Debtors"_s), QString::number(debtors), c.text}},
        allAction));

    auto* monthRow = new ReportActionRow(t(u"الشهر"_s, u"Month"_s), m_debtsMonth, kAmber);
    monthRow->setObjectName(u"monthRow_month"_s);
    connect(monthRow, &QAbstractButton::clicked, this, [this] { detach(pickDebtsMonth()); });
    auto* monthAction = new ReportOptionTile(
        t(u"سحب ديون الشهر"_s, u"Take the month's report"_s), kAmber, m_busyKey == u"month", true);
    monthAction->setObjectName(u"reportAction_month"_s);
    connect(monthAction, &QAbstractButton::clicked, this, [this] { detach(makeDebtsReport(u"month"_s)); });
    column->addWidget(new ReportSectionCard(kAmber, formatMonthKeyLabel(m_debtsMonth),
        t(u"الديون المتبقية من شهر معين"_s, u"Remaining debts of one month"_s),
        t(u"ما بقي غير مدفوع من الشهر الذي تختاره: اشتراكاته والديون الخاصة المضافة فيه."_s,
            u"What is still unpaid from the month you pick: its subscriptions and the special debts added in it."_s),
        monthRow, {{t(u"المدينون"_s, u"Debtors"_s), QString::number(monthDebtors), c.text}}, monthAction));

    // Collectors get no inventory section; loadArchiveMonths and makeDebtsReport check the role as
    // well, so the three have to agree.
    if (!collector) {
        column->addSpacing(6);
        column->addWidget(
            new ReportStepBadge(u"2"_s, kBlue, t(u"سحب تقارير الجرد الشهري"_s, u"Monthly inventory reports"_s),
                t(u"سحب كل ديون الاشتراكات المدفوعة وغير المدفوعة"_s, u"Every subscription debt, paid and unpaid"_s)));
        auto* invRow = new ReportActionRow(t(u"الشهر"_s, u"Month"_s), m_inventoryMonth, kBlue);
        invRow->setObjectName(u"monthRow_inv"_s);
        connect(invRow, &QAbstractButton::clicked, this, [this] { detach(pickInventoryMonth()); });
        auto* invAction = new ReportOptionTile(
            t(u"سحب الجرد الشهري"_s, u"Take the inventory report"_s), kBlue, m_busyKey == u"inv", false);
        invAction->setObjectName(u"reportAction_inv"_s);
        connect(invAction, &QAbstractButton::clicked, this, [this] { detach(makeDebtsReport(u"inv"_s)); });
        column->addWidget(new ReportSectionCard(kBlue, formatMonthKeyLabel(m_inventoryMonth),
            appText(lang, "monthly_inventory"),
            t(u"كل اشتراكات الشهر، المدفوع منها وغير المدفوع."_s, u"Every subscription of the month, paid or not."_s),
            invRow, {}, invAction));
    }
    column->addStretch(1);

    // The old content may hold the button whose click is running: it goes once the event is done.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // setWidget deletes at once any widget the area still holds, so the old content has to be
    // taken out before this.
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Reads which months the archive holds, for the inventory picker. Collectors and an empty router
// id make no request.
QCoro::Task<> DebtReportsScreen::loadArchiveMonths()
{
    if (!m_controller || isCollector())
        co_return;
    const QString routerId = m_controller->state().debtsRouterId();
    if (routerId.isEmpty())
        co_return;
    QPointer<DebtReportsScreen> guard(this);
    const InventoryApi api(m_controller->client());
    auto fetching = api.fetchArchiveMonths(routerId);
    const ApiResult<ArchiveMonthIndex> result = co_await fetching;
    // The answer is dropped if the router was switched during the wait, since its months belong to
    // the former one.
    if (!guard || !m_controller || m_controller->state().debtsRouterId() != routerId)
        co_return;
    // Set before the failure check, so a failed read counts as well.
    m_archiveLoaded = true;
    if (result.isFailure())
        co_return;
    QStringList months;
    for (const ArchiveMonthEntry& entry : result.value().months) {
        if (isMonthKey(entry.monthKey))
            months.append(entry.monthKey);
    }
    m_archiveMonths = months;
    // If the archive does not list the chosen month, the first one listed takes its place. After a
    // failure or an empty list the choice stays as it was.
    if (!months.isEmpty() && !months.contains(m_inventoryMonth))
        m_inventoryMonth = months.first();
    rebuild();
}

QCoro::Task<> DebtReportsScreen::pickDebtsMonth()
{
    // With no month owing anything, the sheet still offers the one shown. The list is a copy, so a
    // rebuild while the sheet is open does not alter it.
    const QStringList months = m_debtsMonths.isEmpty() ? QStringList{m_debtsMonth} : m_debtsMonths;
    QPointer<DebtReportsScreen> guard(this);
    auto choosing = openReportMonthSheet(this, m_debtsMonth, months);
    const std::optional<QString> chosen = co_await choosing;
    // No value means the sheet was left without a choice, and the month stays.
    if (!guard || !chosen)
        co_return;
    m_debtsMonth = *chosen;
    rebuild();
}

QCoro::Task<> DebtReportsScreen::pickInventoryMonth()
{
    // Until the archive's months arrive, or if they never do, the month shown is the only one
    // offered.
    const QStringList months = m_archiveMonths.isEmpty() ? QStringList{m_inventoryMonth} : m_archiveMonths;
    QPointer<DebtReportsScreen> guard(this);
    auto choosing = openReportMonthSheet(this, m_inventoryMonth, months);
    const std::optional<QString> chosen = co_await choosing;
    if (!guard || !chosen)
        co_return;
    m_inventoryMonth = *chosen;
    rebuild();
}

// Runs one report from click to preview. The name and month are settled before anything is marked
// busy, so those early exits have nothing to undo; past that point each exit either clears the
// busy key or finds the page gone.
QCoro::Task<> DebtReportsScreen::makeDebtsReport(QString key)
{
    // One report at a time: the key stays set through the fetch, the writing and the showing of
    // the preview.
    if (!m_busyKey.isEmpty() || !m_controller)
        co_return;
    const QString lang = language();
    const auto t = [&lang](const QString& ar, const QString& en) { return pickByLanguage(lang, ar, en); };
    QString title;
    QString month;
    std::optional<QString> fileName;
    if (key == u"all") {
        title = t(u"كل الديون المتراكمة"_s, u"All accumulated debts"_s);
        fileName = allDebtsReportFileName(QDate::currentDate());
    } else if (key == u"month") {
        title = t(u"ديون شهر"_s, u"Debts of a month"_s);
        month = m_debtsMonth;
        fileName = monthDebtsReportFileName(month);
    } else if (key == u"inv" && !isCollector()) {
        // The role is asked again at the click, and a collector's "inv" falls through to the plain
        // return below.
        title = t(u"تقرير الجرد الشهري"_s, u"Monthly inventory"_s);
        month = m_inventoryMonth;
        fileName = inventoryReportFileName(month);
    } else {
        co_return;
    }
    const QString failed = t(u"تعذّر إنشاء التقرير: "_s, u"Could not make the report: "_s);
    if (!fileName) {
        showToast(failed + appText(lang, "report_month_invalid"), ToastType::error);
        co_return;
    }

    // Set before the rebuild, which reads it to draw this tile as a spinner.
    m_busyKey = key;
    rebuild();
    QPointer<DebtReportsScreen> guard(this);
    // The month was copied above, so picking another one while the report is being made does not
    // change it.
    auto building = buildReport(m_controller, key, month);
    ReportPdf pdf = co_await building;
    if (!guard)
        co_return;
    if (pdf.ok()) {
        AppNavigator* navigator = rootNavigator();
        if (navigator) {
            // The preview gets its own copy of the bytes, and listeners hear of the page before it
            // is pushed.
            auto* page = new ReportPreviewPage(title, *fileName, pdf.bytes);
            emit previewOpened(page);
            auto showing = navigator->push(page);
            co_await showing;
            // The screen may have been closed while the preview was shown, and the lines below
            // touch its members.
            if (!guard)
                co_return;
        } else {
            // A finished PDF with nowhere to show it is reported through the same toast as a
            // failed one.
            pdf.error = appText(lang, "report_no_page");
        }
    }
    if (!pdf.ok())
        showToast(failed + pdf.error, ToastType::error);
    m_busyKey.clear();
    rebuild();
}

QCoro::Task<std::optional<QString>> openReportMonthSheet(QWidget* context, QString month, QStringList months)
{
    // The logs' month sheet without its day wheel.
    auto choosing = showLogMonthDaySheet(context, month, QString(), months, false);
    // Only the month of the choice is used. A sheet closed without one gives no value, which both
    // pickers take as "leave it".
    const std::optional<LogMonthDayChoice> choice = co_await choosing;
    if (!choice)
        co_return std::nullopt;
    co_return choice->month;
}

} // namespace orvex
