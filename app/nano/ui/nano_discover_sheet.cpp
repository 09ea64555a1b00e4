/*
 * Shows the search for subscribers' Nano addresses in a bottom sheet and lets the found ones be
 * saved. The constructor builds a fixed header over a scroll area, starts the search in the model
 * and draws once. After that the model's change signal leads to rebuild(), which throws the
 * scrolled body away and builds it again as a loading text, an error or the results. The buttons
 * call the model and leave the widgets alone, so the model is the one place that holds the state.
 * The sheet's height follows the content through heightForWidth() and a relayout that runs after
 * each rebuild.
 */
#include "app/nano/ui/nano_discover_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/haptics.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_setup_model.h"
#include "app/nano/nano_text.h"
#include "app/nano/ui/nano_blocks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QWidget* countChip(const QString& text, const QColor& color)
{
    auto* chip = new AppCard;
    chip->setPlain(true);
    chip->setRadius(14);
    chip->setPadding(QMargins(10, 4, 10, 4));
    chip->setBackground(style::withAlpha(color, 0.12));
    chip->setBorderColor(style::withAlpha(color, 0.35));
    QLabel* label = plainTextLabel(text, 12, 800, color);
    label->setObjectName(u"countChip"_s);
    chip->contentLayout()->addWidget(label);
    return chip;
}

// The word stands before the number in Arabic and after it in English: n = 3 with " found" gives
// "3 found". The space between them belongs to the passed word.
QString countText(qint64 n, const QString& arabicBefore, const QString& englishAfter)
{
    return pickByLanguage(arabicBefore + QString::number(n), QString::number(n) + englishAfter);
}

QLabel* sectionTitle(const QString& text, const QColor& color)
{
    QLabel* label = wrappedTextLabel(text, 13, 900, color);
    label->setObjectName(u"discoverSection"_s);
    return label;
}

} // namespace

NanoDiscoverSheet::NanoDiscoverSheet(NanoScreenContext context, QString routerId, QWidget* parent)
    : QWidget(parent), m_model(context.client, std::move(routerId), context.readings)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    auto* again = nanoTextButton(pickByLanguage(u"ابحث مجدداً"_s, u"Search again"_s), c.accent);
    again->setObjectName(u"discoverAgain"_s);
    connect(again, &QPushButton::clicked, this, [this] { detach(m_model.findAllNanoRadios()); });
    m_searchAgain = again;
    m_header = nanoSheetHeader(pickByLanguage(u"آيبيات نانو المشتركين"_s, u"Subscribers' Nano IPs"_s),
        pickByLanguage(u"بماك كل مشترك متصل، في سكاتراتك وأجهزتك"_s,
            u"By each online subscriber's MAC, in your sectors and devices"_s),
        {again}, Icon::radar);
    column->addWidget(m_header);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"nanoDiscoverScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    scroll->setWidget(body);
    clearScrollBackground(scroll);
    column->addWidget(scroll, 1);
    // Connected before the search starts, because a QCoro task runs at once up to its first
    // suspension and may signal a change within the call. The header button and the body layout
    // must exist by then, since rebuild() uses both.
    connect(&m_model, &NanoDiscoverModel::changed, this, &NanoDiscoverSheet::rebuild);
    connect(&m_model, &NanoDiscoverModel::rowsAdded, this, [] { playHaptic(HapticKind::mediumImpact); });
    detach(m_model.findAllNanoRadios());
    // Draws the state that first step left behind, whether or not a signal came.
    rebuild();
}

// Chooses one of three bodies, and the order of the tests matters: loading wins over a result that
// may still be there from an earlier search, then a missing result shows the model's error. An
// error that comes together with a result is shown by buildResults() instead.
void NanoDiscoverSheet::rebuild()
{
    const AppColors& c = appColors();
    // Hidden while a search runs, so that a second one can't be started from the header.
    m_searchAgain->setVisible(!m_model.loading());
    // The old body goes first, spacing and stretch included; otherwise each change would stack
    // another copy under the last one.
    discardLayoutItems(m_bodyLayout);
    if (m_model.loading()) {
        auto* ring = new CircularSpinner(32);
        ring->setColor(c.accent);
        m_bodyLayout->addSpacing(24);
        m_bodyLayout->addWidget(ring, 0, Qt::AlignHCenter);
        QLabel* text = wrappedTextLabel(
            pickByLanguage(
                u"يأخذ ماك كل مشترك متصل ويبحث عن آيبي النانو المطابق له في سكاتراتك وأجهزتك، ويتأكد من كل عنوان…"_s,
                u"Taking each online subscriber's MAC and finding the matching Nano IP in your sectors and devices, checking each address…"_s),
            13, 600, c.text);
        text->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(text);
        QLabel* wait
            = wrappedTextLabel(pickByLanguage(u"قد يأخذ دقيقة أو دقيقتين."_s, u"This may take a minute or two."_s), 12,
                500, c.secondaryText);
        wait->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(wait);
    } else if (!m_model.result()) {
        AppCard* note = nanoNote(Icon::error, m_model.error(), nano_colors::red());
        // The lookup relies on the name nanoNote() gives its label, so that name has to stay the
        // same there. The new name tells this error apart from other notes.
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"discoverError"_s);
        m_bodyLayout->addWidget(note);
    } else {
        m_bodyLayout->addWidget(buildResults());
    }
    // Takes up the spare height, so a short body stays at the top of the scroll area.
    m_bodyLayout->addStretch(1);
    // The sheet follows the new height once the new pieces are polished.
    QTimer::singleShot(0, this, [this] {
        // With the sheet as the timer's context, the call is dropped if the sheet is destroyed
        // first. The route is looked up at this moment and may be absent, as when the sheet has
        // not been put into one yet.
        updateGeometry();
        if (ModalRoute* route = ModalRoute::of(this))
            route->relayoutContent();
    });
}

// Adds up header and body by hand, because the body sits in a scroll area, whose own size hint
// does not follow the full height of its content. At a width of 420 the side margins of 16 leave
// 388 for both parts, and the height is 4 + header + 10 + body + 16, cut at 1600. A width below 32
// counts as an inner width of 0 rather than a negative one.
int NanoDiscoverSheet::heightForWidth(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    const int header = m_header->hasHeightForWidth() ? m_header->heightForWidth(inner) : m_header->sizeHint().height();
    const QLayout* body = m_bodyLayout;
    const int content = body->hasHeightForWidth() ? body->totalHeightForWidth(inner) : body->totalSizeHint().height();
    return std::min(margins.top() + header + layout()->spacing() + content + margins.bottom(), 1600);
}

// Builds the results from top to bottom: count chips, a possible warning, the button that adds the
// confirmed rows, then the rows grouped by status. It dereferences the model's result, so it may
// run only while there is one; rebuild() checks that. The chips take their numbers from the
// result's counters, while the groups come from the model's row lists.
QWidget* NanoDiscoverSheet::buildResults()
{
    const AppColors& c = appColors();
    const NanoDiscoveryResult& r = *m_model.result();
    auto* results = new QWidget;
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // These two chips appear even at zero; the three after them need a count above zero.
    QList<QWidget*> counts{countChip(countText(r.online, u"متصلون "_s, u" online"_s), c.secondaryText),
        countChip(countText(r.found, u"وُجد "_s, u" found"_s), nano_colors::green())};
    if (r.maybe > 0)
        counts << countChip(countText(r.maybe, u"غير مؤكد "_s, u" unconfirmed"_s), nano_colors::amber());
    if (r.none > 0)
        counts << countChip(countText(r.none, u"لم يُعثر "_s, u" not found"_s), c.secondaryText);
    if (r.ok > 0)
        counts << countChip(countText(r.ok, u"مضبوط مسبقاً "_s, u" set already"_s), c.accent);
    // Three a row: five chips in one row do not fit a narrow window.
    auto* chips = new QGridLayout;
    chips->setSpacing(6);
    // Fills the grid row by row: with five chips, 0 to 2 take the first row, and 3 and 4 take the
    // first two columns of the second.
    for (int i = 0; i < counts.size(); ++i)
        chips->addWidget(counts.at(i), i / 3, i % 3);
    column->addLayout(chips);

    // A result can carry an error beside it. It is then an amber warning above the rows, which
    // stay usable.
    if (!m_model.error().isEmpty()) {
        AppCard* note = nanoNote(Icon::warning, m_model.error(), nano_colors::amber());
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"discoverError"_s);
        column->addWidget(note);
    }
    const QList<NanoDiscoveryRow> confirmed = m_model.confirmedRows();
    if (!confirmed.isEmpty()) {
        const QString n = QString::number(confirmed.size());
        GradientButton* all = nanoFilledButton(
            pickByLanguage(u"إضافة كل الآيبيات المؤكدة ("_s + n + u")"_s, u"Add all confirmed IPs ("_s + n + u")"_s),
            nano_colors::green(), Icon::doneAll);
        all->setObjectName(u"discoverAddAll"_s);
        // Disabled as well as busy during the run, so a second tap can't start it again.
        all->setEnabled(!m_model.addingAll());
        all->setBusy(m_model.addingAll());
        connect(all, &QAbstractButton::clicked, this, [this] { detach(m_model.addAllConfirmed()); });
        column->addWidget(all);
    }
    const QList<NanoDiscoveryRow> found = m_model.rowsOf(u"found"_s);
    const QList<NanoDiscoveryRow> maybe = m_model.rowsOf(u"maybe"_s);
    const QList<NanoDiscoveryRow> none = m_model.rowsOf(u"none"_s);
    const QList<NanoDiscoveryRow> ok = m_model.rowsOf(u"ok"_s);
    // Unconfirmed rows count as news too, so the note needs both lists empty. Its text then
    // depends on the addresses set already: with none of them it says nothing was found and names
    // the number of devices searched, with one or more it says that what was found is set already.
    if (found.isEmpty() && maybe.isEmpty()) {
        const QString text = r.ok < 1
            ? pickByLanguage(u"لم يُعثر على آيبيات نانو في "_s + QString::number(r.devices) + u" جهاز من أجهزتك."_s,
                u"No Nano IPs were found in "_s + QString::number(r.devices) + u" of your devices."_s)
            : pickByLanguage(
                u"لا آيبيات جديدة — كل ما وُجد مضبوط مسبقاً."_s, u"No new IPs — everything found is set already."_s);
        AppCard* note = nanoNote(Icon::info, text, c.accent);
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"discoverEmpty"_s);
        column->addWidget(note);
    }
    if (!found.isEmpty()) {
        column->addWidget(sectionTitle(pickByLanguage(u"وُجد النانو"_s, u"Nano found"_s), nano_colors::green()));
        for (const NanoDiscoveryRow& row : found)
            column->addWidget(buildRow(row));
    }
    if (!maybe.isEmpty()) {
        column->addWidget(sectionTitle(
            pickByLanguage(u"عنوان غير مؤكد — افحصه قبل الإضافة"_s, u"Unconfirmed address — check it before adding"_s),
            nano_colors::amber()));
        for (const NanoDiscoveryRow& row : maybe)
            column->addWidget(buildRow(row));
    }
    if (!none.isEmpty()) {
        column->addWidget(
            sectionTitle(pickByLanguage(u"لم يُعثر على آيبي النانو"_s, u"Nano IP not found"_s), c.secondaryText));
        for (const NanoDiscoveryRow& row : none)
            column->addWidget(buildRow(row));
    }
    // Whether this group is open is kept in the model, because the button and its rows are
    // replaced at each rebuild and could not remember it.
    if (!ok.isEmpty()) {
        const QString n = QString::number(ok.size());
        QPushButton* toggle = nanoTextButton(
            pickByLanguage(u"المضبوطون مسبقاً ويعملون ("_s + n + u")"_s, u"Set already and working ("_s + n + u")"_s),
            c.accent);
        toggle->setObjectName(u"discoverSetAlready"_s);
        toggle->setIcon(QIcon());
        const bool rtl = textDirectionOf(languageCodeOf()) == Qt::RightToLeft;
        // Open, the arrow points down; closed, it points the way the text runs, so to the left in
        // a right-to-left language.
        const QString chevron = m_model.showSetAlready() ? u"▾ "_s : (rtl ? u"◂ "_s : u"▸ "_s);
        toggle->setText(chevron + toggle->text());
        connect(toggle, &QPushButton::clicked, &m_model, &NanoDiscoverModel::toggleSetAlready);
        column->addWidget(toggle, 0, Qt::AlignLeading);
        if (m_model.showSetAlready())
            for (const NanoDiscoveryRow& row : ok)
                column->addWidget(buildRow(row));
    }
    return results;
}

// Draws one row as a card: name, address, status and details on one side, and on the other an
// added mark, an add button or nothing. The grey colour and the "no IP" text set at the start
// remain for a status other than the three tested below.
QWidget* NanoDiscoverSheet::buildRow(const NanoDiscoveryRow& row)
{
    const AppColors& c = appColors();
    // Being added is kept apart from the row's status: it tints the card green and puts a mark in
    // place of the button, while the status line goes on showing what the search said.
    const bool added = m_model.added().contains(row.u);
    QColor statusColor = c.secondaryText;
    QString status = pickByLanguage(u"لم يظهر له آيبي في شبكتك"_s, u"No IP for it in your network"_s);
    if (row.status == u"found"_s) {
        statusColor = nano_colors::green();
        QString arabic = u"نانو "_s + nanoMakeName(row.brand);
        if (!row.model.isEmpty() && row.brand != u"airos"_s)
            arabic += u' ' + ltrIsolate(row.model);
        status = pickByLanguage(arabic, u"A "_s + nanoMakeName(row.brand) + u" Nano"_s);
    } else if (row.status == u"maybe"_s) {
        statusColor = nano_colors::amber();
        status = pickByLanguage(u"لم يتأكد أنه نانو"_s, u"Not confirmed as a Nano"_s);
    } else if (row.status == u"ok"_s) {
        statusColor = c.accent;
        status = pickByLanguage(u"مضبوط ويعمل"_s, u"Set and working"_s);
    }
    auto* card = new AppCard;
    card->setObjectName(u"discoverRow"_s);
    card->setProperty("username", row.u);
    card->setPlain(true);
    card->setRadius(12);
    card->setPadding(QMargins(12, 10, 12, 10));
    card->setBackground(added ? style::withAlpha(nano_colors::green(), 0.10) : nano_colors::plainTile());
    card->setBorderColor(added ? style::withAlpha(nano_colors::green(), 0.6) : nano_colors::plainBorder());
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* title = wrappedTextLabel(row.name.isEmpty() ? row.u : row.name, 13.5, 800, c.text);
    // Room for two lines and 2 pixels to spare, so a long name is cut there and can't stretch the
    // card.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    if (!row.ip.isEmpty()) {
        // Read left to right, placed at the start side like the name above it.
        QLabel* ip = plainTextLabel(ltrIsolate(row.ip), 15, 900, statusColor);
        texts->addWidget(ip);
    }
    texts->addWidget(wrappedTextLabel(status, 12, 700, statusColor));
    // Collects the details that exist before joining them, so a missing one leaves no stray
    // separator: sector S1 and signal -60 read as "sector S1 · -60 dBm", and the signal alone as
    // "-60 dBm".
    QStringList parts;
    if (!row.sector.isEmpty())
        parts << pickByLanguage(u"السكتر "_s + ltrIsolate(row.sector), u"sector "_s + row.sector);
    if (!row.signal.isEmpty())
        parts << ltrIsolate(row.signal + u" dBm"_s);
    // A saved address is reported as not working if it differs from the found one, which includes
    // a row where none was found. An equal address or a row that is set and working has nothing to
    // report.
    if (!row.savedIp.isEmpty() && row.savedIp != row.ip && row.status != u"ok"_s)
        parts << pickByLanguage(u"المضبوط حالياً "_s + ltrIsolate(row.savedIp) + u" لا يعمل"_s,
            u"set now: "_s + row.savedIp + u", not working"_s);
    if (!parts.isEmpty()) {
        QLabel* detail = wrappedTextLabel(parts.join(u" · "_s), 11.5, 500, c.secondaryText);
        detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 4 + 2);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    if (added) {
        auto* done = new QHBoxLayout;
        done->setSpacing(4);
        auto* mark = new IconLabel(Icon::checkCircle, 18);
        mark->setColor(nano_colors::green());
        done->addWidget(mark);
        QLabel* text = plainTextLabel(pickByLanguage(u"أُضيف"_s, u"Added"_s), 12.5, 800, nano_colors::green());
        text->setObjectName(u"rowAdded"_s);
        done->addWidget(text);
        line->addLayout(done);
    } else if (isAddableNanoRow(row)) {
        // Among the rows that can be added, one that is not confirmed gets the amber of its
        // warning instead of green.
        const QColor color = row.status == u"found"_s ? nano_colors::green() : nano_colors::amber();
        GradientButton* add = nanoFilledButton(pickByLanguage(u"إضافة"_s, u"Add"_s), color);
        add->setObjectName(u"rowAdd"_s);
        add->setButtonHeight(34);
        // Locked while this row is being saved and also while the add-all run goes on, so the same
        // row isn't sent twice from here. The busy look belongs to this row's own save.
        add->setEnabled(!m_model.isAdding(row.u) && !m_model.addingAll());
        add->setBusy(m_model.isAdding(row.u));
        // The row is captured by copy: the reference points into a list local to buildResults(),
        // which is gone long before a tap.
        connect(add, &QAbstractButton::clicked, this, [this, row] { detach(m_model.addRows({row})); });
        line->addWidget(add, 0, Qt::AlignVCenter);
    }
    card->contentLayout()->addLayout(line);
    return card;
}

// Not a coroutine itself: it reads the scope right away and hands on the other overload's task, so
// the waiting coroutine holds no reference to the scope.
QCoro::Task<> showNanoDiscoverSheet(QWidget* context, ProviderScope& scope, QString routerId)
{
    return showNanoDiscoverSheet(context, NanoScreenContext::of(scope), std::move(routerId));
}

// The context and the router id come by value, since a coroutine's reference parameters could end
// before it resumes. The sheet may grow to 0.92 of the window's height.
QCoro::Task<> showNanoDiscoverSheet(QWidget* context, NanoScreenContext nano, QString routerId)
{
    auto* sheet = new NanoDiscoverSheet(std::move(nano), std::move(routerId));
    auto shown = showModalBottomSheet(context, nanoSheetFrame(sheet, 0.92));
    co_await shown;
}

QString nanoFindByMacText()
{
    return pickByLanguage(u"ابحث لي عن آيبيات نانو المشتركين بالماك"_s, u"Find my subscribers' Nano IPs by MAC"_s);
}

} // namespace orvex
