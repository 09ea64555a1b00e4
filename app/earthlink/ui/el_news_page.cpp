/*
 * Shows announcements as a scrolling list that grows a page at a time. load is the one place that
 * fetches rows: it asks for those after the ones already held, merges them, raises the stored mark
 * of what was seen, and calls render, which rebuilds the whole content from the members. The
 * constructor, a pull on the list and maybeLoadMore all start load, and m_loading lets only one
 * run at a time.
 */
#include "app/earthlink/ui/el_news_page.h"

#include "app/admin/ui/news_item_card.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

ElNewsItem newsItemOf(const ElAnnouncement& a)
{
    return {a.id, a.title, a.body, a.shortDate, a.longDate, a.pinned, a.image, a.link, a.linkTitle};
}

} // namespace

NewsPage::NewsPage(Hooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(LanguageScope::current().code())
{
    setObjectName(u"elNewsPage"_s);
    setTitle(pickByLanguage(m_lang, u"أخبار إيرثلنك"_s, u"Earthlink news"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(load(true)); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &NewsPage::maybeLoadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NewsPage::maybeLoadMore);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &NewsPage::render);
    // The mark as it was at the opening: what was new stays "New" while the page is open.
    m_seenBefore = readNewsSeenCount(m_hooks.mark);
    // Rendering first gives the scroll area its content even when load returns at once for want of
    // a client.
    render();
    detach(load());
}

// Runs when the bar moves and when its range changes, so a list too short to scroll still gets its
// next page. A failed load stops this automatic loading until load is called again, and an empty
// list is left to the constructor and the pull.
void NewsPage::maybeLoadMore()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (m_reachedEnd || m_loading || !m_error.isEmpty() || m_items.isEmpty())
        return;
    // With a maximum of 1000 the next page is asked for above 600. With a maximum of 300 the limit
    // is -100, so even a bar resting at 0 asks for more.
    if (bar->value() > bar->maximum() - 400)
        detach(load());
}

// A call made while another load runs does nothing, a reset included. Without a client it returns
// before touching any member, so the rows on screen stay.
QCoro::Task<> NewsPage::load(bool reset)
{
    if (m_loading)
        co_return;
    std::shared_ptr<EarthlinkClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (!client)
        co_return;
    // The page can be closed during a wait, so members are touched again only after this guard has
    // been checked.
    QPointer<NewsPage> guard(this);
    m_loading = true;
    m_error.clear();
    if (reset) {
        m_items.clear();
        m_reachedEnd = false;
    }
    ++m_loads;
    // Drawn with m_loading already true, so the bar signals caused by swapping the content cannot
    // start a second load.
    render();
    try {
        // The number of rows held is the offset of the next page: 40 rows ask from 40, and a
        // reset, which has just emptied the list, asks from 0.
        auto fetching = fetchAnnouncements(client, int(m_items.size()));
        ElAnnouncementsPage answer = co_await fetching;
        auto parsing = parseAnnouncements(std::move(answer.rows));
        const QList<ElAnnouncement> page = co_await parsing;
        if (!guard)
            co_return;
        m_items.append(page);
        // The whole list is sorted again, not just the new page; rows that compare equal keep the
        // order they arrived in.
        std::stable_sort(m_items.begin(), m_items.end(), &compareAnnouncements);
        m_total = answer.total;
        m_reachedEnd = page.size() < kElNewsPageRows || m_items.size() >= answer.total;
        if (!page.isEmpty()) {
            // The largest id is searched for, so the order of the rows inside the page does not
            // matter. An empty page leaves the mark as it is.
            qint64 newest = 0;
            for (const ElAnnouncement& a : page)
                newest = std::max(newest, a.id);
            markNewsSeen(m_hooks.mark, newest);
            if (m_hooks.markRaised)
                m_hooks.markRaised();
        }
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_error = e.message;
    }
    // Cleared before render, so that the range change of the longer list can ask for the next
    // page.
    m_loading = false;
    render();
}

// Builds the new content completely, then swaps it for the old one. Colours are read here, which
// is why a theme change calls it again.
void NewsPage::render()
{
    const AppColors& c = appColors();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Read before the swap, because setWidget moves the bar back to 0.
    const int scrolled = bar ? bar->value() : 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    for (const ElAnnouncement& a : std::as_const(m_items)) {
        // With a mark of 40, id 41 is new and id 40 is not. A mark below 1 flags nothing, so a
        // first visit does not show every card as new.
        auto* card = new NewsItemCard(newsItemOf(a), m_seenBefore >= 1 && a.id > m_seenBefore, content);
        card->setObjectName(u"newsCard"_s);
        column->addWidget(card);
    }
    // Exactly one ending follows the cards: the error, the count such as "20 of 57", the empty
    // note or the spinner. The count stays blank while the total is unknown.
    if (!m_error.isEmpty()) {
        QLabel* error = wrappedTextLabel(m_error, 13, 700, QColor(c.light ? u"#EF4444"_s : u"#F87171"_s), content);
        error->setObjectName(u"newsError"_s);
        error->setAlignment(Qt::AlignCenter);
        column->addSpacing(12);
        column->addWidget(error);
    } else if (!m_loading && !m_items.isEmpty()) {
        const QString count = m_total
            ? QString::number(m_items.size()) + pickByLanguage(m_lang, u" من "_s, u" of "_s) + QString::number(*m_total)
            : QString();
        QLabel* footer = plainTextLabel(count, 11.5, 600, c.secondaryText, content);
        footer->setObjectName(u"newsFooter"_s);
        footer->setAlignment(Qt::AlignCenter);
        column->addSpacing(8);
        column->addWidget(footer);
    } else if (!m_loading) {
        column->addWidget(
            new ElEmptyState(Icon::newReleases, pickByLanguage(m_lang, u"لا توجد أخبار."_s, u"No news."_s), content));
    } else {
        auto* spinner = new CircularSpinner(22, 2.2, content);
        column->addSpacing(16);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (bar)
        bar->setValue(scrolled);
}

} // namespace orvex
