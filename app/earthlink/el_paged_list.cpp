/*
 * Runs the page loads of one scrolling list and tells its view what changed. Scrolling leads
 * through the near-end test to a load, whose reply is appended to the rows held, and the footer is
 * derived from the error and the loading flag. Loads share a generation number: after its wait, a
 * load checks that the object still lives and that no reset has overtaken it before it touches any
 * member.
 */
#include "app/earthlink/el_paged_list.h"

#include "app/base/detach.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace orvex {

ElListPage elListPageOf(const JsonValue& answer)
{
    ElListPage page;
    page.rows = unwrapEarthlinkList(answer);
    page.total = totalCountOf(answer, page.rows.size());
    return page;
}

bool elPageEnds(int pageSize, qsizetype pageRows, qsizetype held, std::optional<qint64> total)
{
    if (pageSize <= 0 || pageRows < pageSize)
        return true;
    // A full page alone does not prove the end: 50 rows with 100 held go on when the total is 120
    // or unknown, and stop when it is 100.
    return total && held >= *total;
}

ElPagedList::ElPagedList(ElPageLoader loader, Options options, QObject* parent)
    : QObject(parent), m_loader(std::move(loader)), m_options(options)
{ }

QCoro::Task<void> ElPagedList::load(bool reset)
{
    if (!reset && (m_loading || m_reachedEnd))
        co_return;
    if (reset)
        ++m_generation;
    const quint64 generation = m_generation;
    m_loading = true;
    m_error.clear();
    if (reset) {
        m_rows.clear();
        m_reachedEnd = false;
        emit rowsReset();
    }
    emit changed();

    const qsizetype start = m_rows.size();
    QPointer<ElPagedList> self(this);
    // A copy: the loader's captures must outlive this object when the page closes mid-request.
    const ElPageLoader loader = m_loader;
    std::optional<ElListPage> page;
    QString failure;
    try {
        auto task = loader(start);
        page = co_await task;
    } catch (const EarthlinkError& e) {
        failure = e.message;
    } catch (const std::exception& e) {
        // Not EarthLink's own failure, but it still ends the load on screen rather than leaving
        // the spinner turning.
        failure = QString::fromUtf8(e.what());
    }
    // The pointer is tested first, because members may only be read while the object lives. A
    // superseded load leaves the loading flag alone, since it now belongs to the newer load.
    if (!self || generation != m_generation)
        co_return;

    if (page) {
        const qsizetype first = m_rows.size();
        m_rows += page->rows;
        if (page->total)
            m_total = page->total;
        m_reachedEnd = elPageEnds(m_options.pageSize, page->rows.size(), m_rows.size(), m_total);
        if (!page->rows.isEmpty())
            emit rowsAppended(first, page->rows.size());
    } else {
        // A failure without words still has to show as one.
        m_error = failure.isEmpty() ? arOrEn(u"تعذّر التحميل."_s, u"Could not load."_s) : failure;
    }
    m_loading = false;
    emit changed();
}

void ElPagedList::start(bool reset)
{
    detach(load(reset));
}

bool ElPagedList::nearEnd(double position, double maxExtent) const
{
    // With an extent of 2000 and 300 pixels this holds above 1700. A list too short to scroll has
    // extent 0 and passes at position 0.
    return position > maxExtent - m_options.nearEndPixels;
}

void ElPagedList::onScrolled(double position, double maxExtent)
{
    if (canLoadMore() && nearEnd(position, maxExtent))
        start(false);
}

ElListFooter ElPagedList::footer(qsizetype visibleRows) const
{
    if (!m_error.isEmpty())
        return ElListFooter::error;
    if (m_loading)
        return ElListFooter::loading;
    return visibleRows > 0 ? ElListFooter::gap : ElListFooter::empty;
}

} // namespace orvex
