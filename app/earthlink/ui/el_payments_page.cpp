/*
 * Shows invoices grouped by month under a search field and kind chips. ElPaymentsState holds the
 * data; the model only turns its view into rows, and the delegate draws those rows straight from
 * the state. When the state signals a change, render resets the model, keeps the scroll position,
 * runs or stops the spinner and brings the chips up to date. A tap goes from the delegate to
 * openInvoice as an index into the state's invoices.
 */
#include "app/earthlink/ui/el_payments_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_plans.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_invoice_sheet.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/invoice_row.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"
#include "app/subscribers/ui/subscribers_list_controls.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kSummaryHeight = 86;
constexpr int kMonthHeight = 40;
// The footer's height while it shows an error or the spinner; sizeHint gives other heights to the
// empty and the idle footer. The offsets in paint are measured against these constants, so change
// them together.
constexpr int kFooterHeight = 96;
constexpr int kEmptyHeight = 180;

// Built once at the first call, since paint asks for fonts for every row. The index is not checked
// and must be a value of the enum below.
const QFont& paymentsFont(int which)
{
    static const QFont fonts[]
        = {appFont(12, 700), appFont(17, 900), appFont(14, 800), appFont(12, 700), appFont(13, 700), appFont(12, 500)};
    return fonts[which];
}
// The order must match the array above: monthFont is 2 and picks the 14 point font, footerFont is
// 4 and picks the 13 point one.
enum PaymentsFont { summaryLabelFont, summaryValueFont, monthFont, monthFiguresFont, footerFont, progressFont };

QIcon paymentsSearchIcon(const QColor& color)
{
    QPixmap pixmap(QSize(40, 40));
    // 40 pixels at a ratio of 2 make a 20 x 20 icon that stays sharp on dense screens. The ratio
    // is set before the painter starts, so the drawing below is in logical units.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintIcon(p, QRectF(0, 0, 20, 20), Icon::search, color, 20);
    return QIcon(pixmap);
}

// Mirrors a rectangle laid out left to right inside its container when the language runs the other
// way. In a container 100 wide, a box at 0 with width 45 moves to 55; left to right it stays put.
QRect paymentsTurned(const QRect& r, const QRect& within, bool rightToLeft)
{
    return QStyle::visualRect(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, within, r);
}

} // namespace

QColor invoiceKindColor(ElInvoiceKind kind)
{
    const AppColors& c = appColors();
    switch (kind) {
    case ElInvoiceKind::refillDeposit:
        return QColor(c.light ? u"#22C55E"_s : u"#34D399"_s);
    case ElInvoiceKind::refillPrepay:
        return c.accent;
    case ElInvoiceKind::createDeposit:
        return alertColor();
    case ElInvoiceKind::createPrepay:
        return QColor(u"#06B6D4"_s);
    case ElInvoiceKind::other:
        // Leaves the switch for the neutral grey at the end, as would a value that matches no
        // case.
        break;
    }
    return QColor(c.light ? u"#52525B"_s : u"#A1A1AA"_s);
}

// An error wins over everything else. Once loading has ended, only an empty view has a text; while
// it runs, the text is the progress, such as "40 of 120", if the total is known and not yet
// reached.
QString paymentsFooterText(const ElPaymentsState& state, const QString& lang)
{
    if (!state.error().isEmpty())
        return state.error();
    if (!state.loading())
        return state.view().rows.isEmpty() ? pickByLanguage(lang, u"لا توجد عمليات."_s, u"No operations."_s)
                                           : QString();
    if (state.total() && state.invoices().size() < *state.total())
        return QString::number(state.invoices().size()) + pickByLanguage(lang, u" من "_s, u" of "_s)
            + QString::number(*state.total());
    return QString();
}

// The model ---------------------------------------------------------------------------------------

ElPaymentsModel::ElPaymentsModel(const ElPaymentsState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state)
{ }

int ElPaymentsModel::rowCount(const QModelIndex& parent) const
{
    // The two extra rows are the summary at the top and the footer at the bottom. Five view rows
    // give 7: row 0 is the summary, 1 to 5 are the view's and 6 is the footer. An empty view still
    // has 2.
    return parent.isValid() ? 0 : int(m_state.view().rows.size()) + 2;
}

QVariant ElPaymentsModel::data(const QModelIndex&, int) const
{
    // The model offers no roles, because the delegate reads the state itself.
    return {};
}

ElPaymentsModel::Item ElPaymentsModel::itemAt(int row) const
{
    if (row <= 0)
        return Item::summary;
    // Has to be tested before the lookup below, where the footer's row would be past the end of
    // the list.
    if (row > m_state.view().rows.size())
        return Item::footer;
    return m_state.view().rows[row - 1].header ? Item::month : Item::invoice;
}

// What the number points into depends on the row: the view's months for a month heading, the
// state's invoices for an invoice. The summary and the footer give -1, which callers must check
// for.
int ElPaymentsModel::indexAt(int row) const
{
    if (row <= 0 || row > m_state.view().rows.size())
        return -1;
    return m_state.view().rows[row - 1].index;
}

// Nothing happens between the two calls because the data lives in the state and has already
// changed; this only tells the view to ask again. It also invalidates persistent indexes, so a
// press that was under way during a change no longer counts as a tap.
void ElPaymentsModel::reset()
{
    beginResetModel();
    endResetModel();
}

// The delegate ------------------------------------------------------------------------------------

ElPaymentsDelegate::ElPaymentsDelegate(
    const ElPaymentsState& state, const ElPaymentsModel& model, QString language, QObject* parent)
    : QStyledItemDelegate(parent), m_state(state), m_model(model), m_language(std::move(language))
{ }

QSize ElPaymentsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = qMax(200, option.rect.width());
    switch (m_model.itemAt(index.row())) {
    case ElPaymentsModel::Item::summary:
        return {width, kSummaryHeight};
    case ElPaymentsModel::Item::month:
        return {width, kMonthHeight};
    case ElPaymentsModel::Item::invoice:
        return {width, invoicerow::kHeight};
    case ElPaymentsModel::Item::footer:
        break;
    }
    // An idle footer is tall when it carries the empty note, and otherwise just 24 of blank space
    // under the last invoice.
    if (m_state.error().isEmpty() && !m_state.loading())
        return {width, m_state.view().rows.isEmpty() ? kEmptyHeight : 24};
    return {width, kFooterHeight};
}

// Draws one row according to its kind. Rows are laid out left to right and mirrored by
// paymentsTurned, and the text alignment follows the direction separately. Cases leave by break,
// not return, so that the painter's state is restored at the end.
void ElPaymentsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPainter& p = *painter;
    const AppColors& c = appColors();
    const QRect row = option.rect;
    const bool rtl = option.direction == Qt::RightToLeft;
    const auto pick = [this](const QString& ar, const QString& en) { return pickByLanguage(m_language, ar, en); };
    // AlignAbsolute stops Qt from flipping left and right again for right-to-left text; the
    // direction is already settled here.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (m_model.itemAt(index.row())) {
    case ElPaymentsModel::Item::summary: {
        // Two boxes side by side: the count and the amount.
        const QRect box = row.adjusted(16, 6, -16, -12);
        // A row 400 wide leaves a box of 368, so each half is 179 with a gap of 10 between them,
        // and the second starts 189 from the box's left edge.
        const int half = (box.width() - 10) / 2;
        const QString labels[] = {pick(u"العمليات"_s, u"Operations"_s), pick(u"المبلغ"_s, u"Amount"_s)};
        const QString values[] = {
            formatThousands(m_state.view().shownCount), formatIqdForLang(m_language, double(m_state.view().shownSum))};
        const QColor tints[] = {c.accent, QColor(c.light ? u"#22C55E"_s : u"#34D399"_s)};
        for (int i = 0; i < 2; ++i) {
            const QRect logical(box.left() + i * (half + 10), box.top(), half, box.height());
            // The halves swap places in a right-to-left language, which puts the count on the
            // right.
            const QRect r = paymentsTurned(logical, box, rtl);
            p.setPen(QPen(style::withAlpha(tints[i], 0.30), 0.8));
            p.setBrush(style::withAlpha(tints[i], c.light ? 0.08 : 0.14));
            // Moved in by half of the 0.8 pen, so the outline stays inside the rectangle and is
            // not cut off.
            p.drawRoundedRect(QRectF(r).adjusted(0.4, 0.4, -0.4, -0.4), 14, 14);
            const QRect inner = r.adjusted(14, 10, -14, -10);
            p.setFont(paymentsFont(summaryLabelFont));
            p.setPen(c.secondaryText);
            p.drawText(QRect(inner.left(), inner.top(), inner.width(), 20), start, labels[i]);
            p.setFont(paymentsFont(summaryValueFont));
            p.setPen(tints[i]);
            p.drawText(QRect(inner.left(), inner.top() + 24, inner.width(), 28), start,
                QFontMetrics(paymentsFont(summaryValueFont)).elidedText(values[i], Qt::ElideRight, inner.width()));
        }
        break;
    }
    case ElPaymentsModel::Item::month: {
        const int at = m_model.indexAt(index.row());
        if (at < 0 || at >= m_state.view().months.size())
            break;
        const ElInvoiceMonth& month = m_state.view().months[at];
        const QRect line = row.adjusted(20, 10, -20, -6);
        const QString figures
            = formatThousands(month.count) + u" · "_s + formatIqdForLang(m_language, double(month.sum));
        // The figures are measured first because the month's name gets what remains: a line of 360
        // with 120 for the figures leaves 232 for the name after a gap of 8. The extra 4 is slack
        // for the measurement.
        const int figuresWidth = QFontMetrics(paymentsFont(monthFiguresFont)).horizontalAdvance(figures) + 4;
        p.setFont(paymentsFont(monthFiguresFont));
        p.setPen(c.secondaryText);
        p.drawText(
            paymentsTurned(QRect(line.right() - figuresWidth, line.top(), figuresWidth, line.height()), line, rtl), end,
            figures);
        p.setFont(paymentsFont(monthFont));
        p.setPen(c.text);
        p.drawText(
            paymentsTurned(QRect(line.left(), line.top(), line.width() - figuresWidth - 8, line.height()), line, rtl),
            start, invoiceMonthLabel(m_language, month.key));
        break;
    }
    case ElPaymentsModel::Item::invoice: {
        const int at = m_model.indexAt(index.row());
        if (at < 0 || at >= m_state.invoices().size())
            break;
        const ElInvoice& invoice = m_state.invoices()[at];
        InvoiceRowLook look;
        // An invoice without a display name uses the user name as its title.
        look.title = invoice.displayName.isEmpty() ? invoice.userId : invoice.displayName;
        look.price = formatIqdForLang(m_language, double(invoice.price));
        look.userId = invoice.userId;
        look.kindLabel = invoiceKindLabel(m_language, invoice.kind, invoice.kindText);
        look.kindColor = invoiceKindColor(invoice.kind);
        look.plan = invoice.plan;
        look.planColor = planTierColor(invoice.plan, !c.light, c.accent);
        look.period = invoice.period;
        look.dateText = localizeAmPm(invoice.dateText, m_language);
        look.rightToLeft = rtl;
        // Compared with a persistent index, so the pressed look lasts only as long as that index
        // is valid.
        look.pressed = m_pressed.isValid() && m_pressed.row() == index.row();
        invoicerow::paint(p, row, look);
        break;
    }
    case ElPaymentsModel::Item::footer: {
        const QString text = paymentsFooterText(m_state, m_language);
        // The order of these branches matches paymentsFooterText, where an error also comes before
        // loading. An idle footer under existing rows draws nothing.
        if (!m_state.error().isEmpty()) {
            p.setFont(paymentsFont(footerFont));
            p.setPen(c.error);
            p.drawText(row.adjusted(24, 8, -24, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
        } else if (m_state.loading()) {
            const QRectF ring(row.center().x() - 11, row.top() + 16, 22, 22);
            p.setPen(QPen(c.accent, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, counterclockwise. The minus makes the
            // ring turn clockwise as m_angle grows, and 270 * 16 draws three quarters of a circle.
            p.drawArc(ring, int(-m_angle * 16), 270 * 16);
            if (!text.isEmpty()) {
                p.setFont(paymentsFont(progressFont));
                p.setPen(c.secondaryText);
                p.drawText(QRect(row.left(), int(ring.bottom()) + 8, row.width(), 20), Qt::AlignCenter, text);
            }
        } else if (m_state.view().rows.isEmpty()) {
            paintIcon(p, QRectF(row.center().x() - 22, row.top() + 40, 44, 44), Icon::receipt, c.secondaryText, 44);
            p.setFont(paymentsFont(footerFont));
            p.setPen(c.secondaryText);
            p.drawText(QRect(row.left(), row.top() + 96, row.width(), 24), Qt::AlignCenter, text);
        }
        break;
    }
    }
    p.restore();
}

// Recognises a tap as a left press and release on the same invoice card. Rows of other kinds are
// turned away at the start, so they give no tap.
bool ElPaymentsDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton || m_model.itemAt(index.row()) != ElPaymentsModel::Item::invoice)
        return false;
    // Tested against the card and not the whole row, so the space around the card does not open an
    // invoice.
    const bool inside = invoicerow::cardRect(option.rect).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // A press beside the card clears the mark, so that sliding onto the card before letting go
        // is not a tap.
        m_pressed = inside ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // Letting go on a different invoice from the one pressed opens nothing.
    const bool same = m_pressed.isValid() && m_pressed == index;
    // Used up by the release. The second click of a double click arrives as another event type and
    // sets no new mark, so a double click gives one tap.
    m_pressed = QPersistentModelIndex();
    if (!same || !inside)
        return false;
    emit invoiceTapped(m_model.indexAt(index.row()));
    return true;
}

// The page ----------------------------------------------------------------------------------------

ElPaymentsPage::ElPaymentsPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent)
    : PageFrame(QString(), parent),
      m_lang(LanguageScope::current().code()),
      m_state(new ElPaymentsState(std::move(client), this))
{
    // The state has to exist before the model and the delegate, which keep references to it. No
    // data is asked for here; that waits for showEvent.
    setObjectName(u"elPaymentsPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(text(u"المدفوعات"_s, u"Payments"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_search = new QLineEdit;
    m_search->setObjectName(u"elPaymentsSearch"_s);
    m_search->setFixedHeight(44);
    m_search->setFont(appFont(14, 500));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(
        text(u"بحث بالاسم أو اسم المستخدم أو الرقم التسلسلي"_s, u"Search name, username or serial"_s));
    m_search->addAction(paymentsSearchIcon(c.secondaryText), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:0 6px;}"
                            "QLineEdit:focus{border:1.5px solid %4;}"_s.arg(
                                c.card.name(), c.text.name(), c.border.name(), c.accent.name()));
    connect(m_search, &QLineEdit::textChanged, m_state, &ElPaymentsState::setSearch);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 4, 16, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    auto* chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(46);
    chipScroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chipRow);
    m_chipRow->setContentsMargins(16, 4, 16, 4);
    m_chipRow->setSpacing(8);
    // The stretch stays the last item and pushes the chips to the start; renderChips inserts in
    // front of it.
    m_chipRow->addStretch(1);
    chipScroll->setWidget(chipRow);
    m_chipBar = chipScroll;
    m_chipBar->hide();
    column->addWidget(m_chipBar);

    m_model = new ElPaymentsModel(*m_state, this);
    m_delegate = new ElPaymentsDelegate(*m_state, *m_model, m_lang, this);
    m_view = new QListView;
    m_view->setObjectName(u"elPaymentsList"_s);
    m_view->setFrameShape(QFrame::NoFrame);
    // Rows differ a lot in height, so scrolling by whole items would jump.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalScrollBar()->setSingleStep(24);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    connect(m_delegate, &ElPaymentsDelegate::invoiceTapped, this, &ElPaymentsPage::openInvoice);
    installPullToRefresh(m_view, [this] { detach(m_state->load()); });
    column->addWidget(m_view, 1);
    setBody(body);

    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    // Repeats until render stops it.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_delegate->setSpinnerAngle(v.toReal());
        // The footer is the last row, and there are always at least two. Repainting only its
        // rectangle keeps the animation from redrawing the invoices on each step.
        const QModelIndex footer = m_model->index(m_model->rowCount() - 1);
        m_view->viewport()->update(m_view->visualRect(footer));
    });
    connect(m_state, &ElPaymentsState::changed, this, &ElPaymentsPage::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        // Chips take their colour when they are made, so they are rebuilt; the rows read colours
        // while painting and need only a repaint.
        renderChips();
        m_view->viewport()->update();
    });
    render();
}

QString ElPaymentsPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

QString ElPaymentsPage::footerText() const
{
    return paymentsFooterText(*m_state, m_lang);
}

// Starts the first load when the page appears. Show events come again each time the page returns
// to view, so m_loadAsked limits this to once; later loads come from the pull.
void ElPaymentsPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(m_state->load());
}

// Brings the widgets in line with the state after any change, and once at the end of construction.
void ElPaymentsPage::render()
{
    // Read before the reset, which can lose the position, and put back after it. setValue clamps,
    // so a shorter list ends up at its end.
    const int scrolled = m_view->verticalScrollBar()->value();
    m_model->reset();
    m_view->verticalScrollBar()->setValue(scrolled);
    // Changes can arrive while a load is running; the check leaves a ring that already turns
    // alone.
    if (m_state->loading() && m_spin.state() != QAbstractAnimation::Running)
        m_spin.start();
    else if (!m_state->loading())
        m_spin.stop();
    // The chips must be absent exactly when there are fewer than two kinds, and a mismatch also
    // forces a rebuild. Otherwise only the selection changes, which leaves a chip alive while its
    // own click is being handled.
    if (m_chipKinds != m_state->view().kinds || m_chips.isEmpty() != (m_state->view().kinds.size() < 2))
        renderChips();
    else
        for (qsizetype i = 0; i < m_chips.size(); ++i)
            m_chips[i]->setSelected(i == 0 ? !m_state->kindFilter() : m_state->kindFilter() == m_chipKinds[i - 1]);
}

// Deletes the chips and makes them anew; a deleted widget leaves its layout by itself. One kind or
// none leaves nothing to filter, so the bar is hidden. Two kinds give three chips, with "All"
// first.
void ElPaymentsPage::renderChips()
{
    for (ListChip* chip : m_chips)
        delete chip;
    m_chips.clear();
    m_chipKinds = m_state->view().kinds;
    m_chipBar->setVisible(m_chipKinds.size() >= 2);
    if (m_chipKinds.size() < 2)
        return;
    const auto add = [this](std::optional<ElInvoiceKind> kind) {
        // There is no invoice to take a kind text from here, so an empty one is passed and the
        // other kind gets a fixed word.
        const QString label = !kind         ? text(u"الكل"_s, u"All"_s)
            : *kind == ElInvoiceKind::other ? text(u"أخرى"_s, u"Other"_s)
                                            : invoiceKindLabel(m_lang, *kind, QString());
        auto* chip = new ListChip(std::nullopt, label, kind ? invoiceKindColor(*kind) : appColors().accent);
        chip->setObjectName(kind ? u"kindChip"_s : u"kindChipAll"_s);
        // Two empty optionals compare equal, which selects "All" when no filter is set.
        chip->setSelected(m_state->kindFilter() == kind);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { m_state->setKindFilter(kind); });
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        m_chips.append(chip);
    };
    add(std::nullopt);
    for (ElInvoiceKind k : m_chipKinds)
        add(k);
}

// Takes an index into the state's invoices, not a row of the list. The check turns away the -1 of
// rows without an invoice and an index beyond the present list.
void ElPaymentsPage::openInvoice(int invoiceIndex)
{
    if (invoiceIndex < 0 || invoiceIndex >= m_state->invoices().size())
        return;
    detach(showInvoiceDetails(this, m_state->invoices()[invoiceIndex], m_lang));
}

} // namespace orvex
