/*
 * Shows the activity log as a scrolling list of events grouped under day headings, with filter
 * chips above and a footer below. ElPagedList fetches and holds the raw rows; its signals drive
 * the page, with rowsReset leading to rebuild, rowsAppended to append and changed to
 * refreshFooter. Filtering happens here over the rows already loaded, so switching a chip rebuilds
 * the widgets without starting a new load. rebuild and append share the counters m_placed,
 * m_shownEvents and m_lastDay, which describe what the current content widget holds and must be
 * reset together with it. Loading starts at the first show, not in the constructor.
 */
#include "app/earthlink/ui/el_activity_page.h"

#include "app/base/texts.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_activity_item.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/subscribers/ui/subscribers_list_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The client is taken by value, so the coroutine's frame keeps it alive while the request is
// pending. A null client throws inside the coroutine, so the error reaches whoever awaits the task
// and not the code that merely calls it.
QCoro::Task<ElListPage> auditPageOf(std::shared_ptr<EarthlinkClient> client, qint64 start)
{
    if (!client)
        throw EarthlinkError(arOrEn(u"لست مسجلاً في إيرثلنك."_s, u"Not signed in to Earthlink."_s));
    auto reading = fetchAuditLog(client, 50, start);
    co_return co_await reading;
}

} // namespace

ElActivityPage::ElActivityPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent)
    : PageFrame(QString(), parent), m_lang(LanguageScope::current().code())
{
    setObjectName(u"elActivityPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(text(u"سجل النشاطات"_s, u"Activity log"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    // The provider is called again for each page, so a load uses the client that is current at
    // that moment. An empty provider counts as no client and ends in the error of auditPageOf.
    m_list = new ElPagedList(
        [client = std::move(client)](qint64 start) { return auditPageOf(client ? client() : nullptr, start); },
        {50, 500}, this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(48);
    chipScroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(16, 4, 16, 4);
    chips->setSpacing(8);
    for (ActivityLogFilter f : kActivityLogFilters) {
        auto* chip = new ListChip(activityFilterIcon(f), activityFilterLabel(m_lang, f), appColors().accent);
        chip->setObjectName(u"activityChip"_s);
        chip->setSelected(f == m_filter);
        connect(chip, &QAbstractButton::clicked, this, [this, f] { setFilter(f); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    column->addWidget(chipScroll);

    m_scroll = makePlainScroll();
    column->addWidget(m_scroll, 1);
    setBody(body);
    // A refresh while a page loads leaves that load alone.
    installPullToRefresh(m_scroll, [this] {
        if (!m_list->loading())
            m_list->start(true);
    });
    watchNearEnd(m_scroll, m_list);
    connect(m_list, &ElPagedList::rowsReset, this, &ElActivityPage::rebuild);
    connect(m_list, &ElPagedList::rowsAppended, this, &ElActivityPage::append);
    connect(m_list, &ElPagedList::changed, this, &ElActivityPage::refreshFooter);
    // Comes last because it needs m_scroll and m_list. With no rows loaded yet it still creates
    // the footer, spinner and empty note that refreshFooter works on.
    rebuild();
}

QString ElActivityPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

void ElActivityPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // A widget gets a show event each time it is shown again, for instance when its window is
    // restored. The flag keeps those from starting the list over.
    if (m_opened)
        return;
    m_opened = true;
    m_list->start();
}

void ElActivityPage::setFilter(ActivityLogFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // m_chips was filled in the order of kActivityLogFilters, so the same index names a chip and
    // its filter. Chips must not be added or reordered apart from that list.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(kActivityLogFilters[i] == m_filter);
    rebuild();
}

QStringList ElActivityPage::headings() const
{
    QStringList out;
    for (QLabel* h : m_headings)
        out << h->text();
    return out;
}

// Builds a fresh content widget and replays the loaded rows into it through append. The heading
// pointers are dropped first, since those labels belong to the content being replaced.
void ElActivityPage::rebuild()
{
    const AppColors& c = appColors();
    m_headings.clear();
    m_lastDay.clear();
    m_placed = 0;
    m_shownEvents = 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 24);
    column->setSpacing(8);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    m_footerText = wrappedTextLabel(QString(), 12, 600, c.secondaryText, content);
    m_footerText->setObjectName(u"activityFooter"_s);
    m_footerText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_footerText);
    m_spinner = new CircularSpinner(22, 2.4, content);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_empty = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 40, 0, 0);
    auto* icon = new IconLabel(Icon::history, 40, m_empty);
    icon->setColor(c.secondaryText);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* note = plainTextLabel(text(u"لا توجد نشاطات."_s, u"No activity."_s), 14, 600, c.secondaryText, m_empty);
    note->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(note);
    column->addWidget(m_empty);
    column->addStretch(1);
    // setWidget would delete the previous content at once. Taking it out first and using
    // deleteLater lets it live until control is back in the event loop, in case a call from one of
    // its widgets is still running.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    append(0, m_list->rows().size());
}

// Places the rows from first up to first + count, skipping those already placed. With m_placed at
// 50, a call for 0 and 60 starts at row 50 and adds ten, and a call for 0 and 50 adds nothing.
void ElActivityPage::append(qsizetype first, qsizetype count)
{
    const AppColors& c = appColors();
    QWidget* content = m_scroll->widget();
    for (qsizetype i = std::max(first, m_placed); i < first + count && i < m_list->rows().size(); ++i) {
        const ElAuditRow row = ElAuditRow::fromJson(m_list->rows()[i]);
        // Counted before the filter is applied, so m_placed is a position in the raw list. After
        // 50 rows of which 3 match, m_placed is 50 and m_shownEvents is 3.
        m_placed = i + 1;
        if (!activityShownUnder(m_filter, row))
            continue;
        const QString day = activityDayKey(row.date);
        // The count check gives the first event its heading even if its day key is empty and so
        // equals the cleared m_lastDay. Filtered rows never get this far, so a day without
        // matching events has no heading.
        if (m_shownEvents == 0 || day != m_lastDay) {
            QLabel* heading = plainTextLabel(day, 12.5, 800, c.secondaryText, content);
            heading->setObjectName(u"dayHeading"_s);
            heading->setLayoutDirection(Qt::LeftToRight);
            // At the end side, whatever the script of the day.
            heading->setAlignment(
                Qt::AlignAbsolute | Qt::AlignVCenter | (m_lang == u"ar" ? Qt::AlignLeft : Qt::AlignRight));
            m_rows->addWidget(heading);
            m_headings.append(heading);
            m_lastDay = day;
        }
        m_rows->addWidget(new ActivityLogItem(row, m_lang, content));
        ++m_shownEvents;
    }
    refreshFooter();
}

QString ElActivityPage::footerText() const
{
    if (!m_list->error().isEmpty())
        return m_list->error();
    if (m_list->loading())
        return QString();
    // The count compares loaded rows, not shown ones, with the total: 100 loaded of 340 reads "100
    // of 340" even if the filter shows only 3. Without a total the footer stays blank.
    if (m_shownEvents > 0)
        return m_list->total()
            ? QString::number(m_list->rows().size()) + text(u" من "_s, u" of "_s) + QString::number(*m_list->total())
            : QString();
    return text(u"لا توجد نشاطات."_s, u"No activity."_s);
}

// At most one of footer, spinner and empty note is visible. An error wins over loading, and
// loading over the empty note, so "No activity" does not appear while rows may still arrive.
void ElActivityPage::refreshFooter()
{
    if (!m_footerText)
        return;
    const AppColors& c = appColors();
    const bool failed = !m_list->error().isEmpty();
    const bool empty = !failed && !m_list->loading() && m_shownEvents == 0;
    QPalette pal = m_footerText->palette();
    pal.setColor(QPalette::WindowText, failed ? c.error : c.secondaryText);
    m_footerText->setPalette(pal);
    m_footerText->setText(footerText());
    // In the empty state m_empty already carries the same words as footerText, so the footer is
    // hidden to avoid showing them twice.
    m_footerText->setVisible(!empty && !footerText().isEmpty());
    m_spinner->setVisible(!failed && m_list->loading());
    m_empty->setVisible(empty);
}

} // namespace orvex
