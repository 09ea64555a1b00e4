/*
 * Keeps the list of all sectors current and shapes it for display as rows, tower tallies, filter
 * counts and a flat list of headings and rows. A ticker reloads the list and from time to time
 * asks the backend to read all sectors again; while such a read runs, the list follows the
 * kFastListMs pace. Each page goes through applyPage, which refills m_rows, and then rebuildList,
 * which derives the rest from m_rows and the user's choices. Changing a choice reruns only
 * rebuildList and asks the backend nothing. A page that arrives during interaction is held until
 * the debouncer calls back.
 */
#include "app/sectors/sectors_overview_state.h"

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/devices/device_texts.h"
#include "app/sectors/sectors_api.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Only the exact code "ar" selects Arabic; any other language gets the English text.
QString pickIn(const QString& language, const QString& ar, const QString& en)
{
    return language == u"ar" ? ar : en;
}

// Arabic has own words for one and two, without a digit. Above that the last two digits decide: 3
// to 10 take the plural, the rest the singular, so 103 is plural while 11 and 100 are singular.
QString moreProblemsArabic(qint64 n)
{
    if (n == 1)
        return u"ومشكلة أخرى"_s;
    if (n == 2)
        return u"ومشكلتان أخريان"_s;
    // The second modulo keeps the tail within 0 to 99 for a negative count too: -5 gives 95.
    const qint64 tail = ((n % 100) + 100) % 100;
    return u"و"_s + QString::number(n) + u' ' + (tail >= 3 && tail <= 10 ? u"مشاكل أخرى"_s : u"مشكلة أخرى"_s);
}

QString noTowerName(const QString& language)
{
    return pickIn(language, u"بلا برج"_s, u"No tower"_s);
}

} // namespace

// A suffix of C, e and X letters stands for one 20 MHz channel per letter, so "20/40mhz-Ce" gives
// 2 * 20 = 40 MHz. It must be tried before the digits, which would stop at the first number and
// answer 20. Without a suffix the first number counts, and text without digits is shown as it is.
QString channelWidthLabel(const QString& width)
{
    static const QRegularExpression letters(u"-([CeX]+)$"_s);
    static const QRegularExpression digits(u"\\d+"_s);
    if (const auto m = letters.match(width); m.hasMatch())
        return u"%1 MHz"_s.arg(m.capturedLength(1) * 20);
    if (const auto m = digits.match(width); m.hasMatch())
        return m.captured(0) + u" MHz"_s;
    return width.isEmpty() ? u"—"_s : width;
}

// The filters down, needs and good never overlap, but they don't cover everything: an answering
// sector without a read error and without a health value matches only "all".
bool sectorMatchesFilter(SectorFilter filter, const SectorFixEntry& entry, bool hasReadError)
{
    const bool answering = entry.answers();
    switch (filter) {
    case SectorFilter::all:
        return true;
    case SectorFilter::needs:
        // One issue is enough at any health, and low health is enough without issues. With no
        // issues, 64 lands here and 65 counts as good.
        return answering && !hasReadError && entry.health && (entry.issues > 0 || *entry.health < 65);
    case SectorFilter::down:
        return !answering || hasReadError;
    case SectorFilter::good:
        return answering && !hasReadError && entry.health && entry.issues < 1 && *entry.health > 64;
    }
    return false;
}

// The order of the branches is the priority of the status: running work hides an offline state,
// which hides a read error, which hides the problems found. The backend's clock stamps checkedAt,
// startedAt and pageNow, while nowSecs is local; clockOffset is backend time minus local time.
SectorRow buildSectorRow(const SectorFixEntry& entry, qint64 startedAt, qint64 pageNow, qint64 clockOffset,
    const QString& language, qint64 nowSecs)
{
    SectorRow row;
    row.entry = entry;
    row.hasReadError = !entry.readError.isEmpty();
    const bool answering = entry.answers();
    // While a read of all sectors runs, a reading older than its start means this sector's turn is
    // still to come. Callers pass 0 for startedAt when no read runs.
    row.pendingInRead = startedAt > 0 && answering && entry.checkedAt < startedAt;
    // Subtracting the offset moves the reading onto the local clock. With the backend 60 seconds
    // ahead, a reading at 970 becomes 910, which is 30 seconds old at local time 940.
    const QString age
        = entry.checkedAt < 1 ? QString() : formatTimeAgo(entry.checkedAt - clockOffset, nowSecs, language);
    const QString ageSuffix
        = age.isEmpty() ? QString() : pickIn(language, u" · آخر قراءة "_s, u" · last read "_s) + age;
    if (entry.busy) {
        row.statusLabel = pickIn(language, u"عملية تعمل عليه الآن…"_s, u"Working on it now…"_s);
        row.tone = u"busy"_s;
    } else if (!answering) {
        row.statusLabel = pickIn(language, u"غير متصل"_s, u"Offline"_s) + ageSuffix;
        row.tone = u"down"_s;
    } else if (row.hasReadError) {
        row.statusLabel = entry.readError + ageSuffix;
        row.tone = u"down"_s;
    } else if (entry.checkedAt != 0 && !entry.top.isEmpty()) {
        row.statusLabel = entry.top;
        if (entry.more != 0)
            row.statusLabel
                += u" · "_s + (language == u"ar" ? moreProblemsArabic(entry.more) : u"%1 more"_s.arg(entry.more));
        row.tone = entry.topSev.isEmpty() ? u"warning"_s : entry.topSev;
    } else if (entry.checkedAt != 0 && entry.issues < 1) {
        // A missing health counts as 100, so a sector that was read and has no issues is then
        // shown as healthy.
        const qint64 h = entry.health.value_or(100);
        row.statusLabel
            = h > 64 ? pickIn(language, u"سليم"_s, u"Healthy"_s) : pickIn(language, u"الصحة منخفضة"_s, u"Low health"_s);
        row.tone = h > 64 ? u"ok"_s : u"critical"_s;
    } else if (entry.checkedAt != 0) {
        // Reached when there are issues but the backend named no top one, so only their number can
        // be shown.
        row.statusLabel = language == u"ar"
            ? arabicCount(entry.issues, u"مشكلة واحدة"_s, u"مشكلتان"_s, u"مشاكل"_s, u"مشكلة"_s)
            : u"%1 issues"_s.arg(entry.issues);
        row.tone = u"warning"_s;
    } else {
        row.statusLabel = row.pendingInRead ? pickIn(language, u"يُقرأ الآن…"_s, u"Reading now…"_s)
                                            : pickIn(language, u"لم يُقرأ بعد"_s, u"Not read yet"_s);
        row.tone = u"none"_s;
    }
    // The age is left out where the status already carries it, during work, and for readings up to
    // 120 seconds old: one from 1000 stays quiet at 1120 and shows its age from 1121. Both times
    // are the backend's, so no offset is needed.
    const bool quietAge
        = row.tone == u"down" || row.tone == u"busy" || entry.checkedAt < 1 || pageNow - entry.checkedAt < 121;
    row.readAge = quietAge ? QString() : pickIn(language, u"قُرئ "_s, u"read "_s) + age;
    if (entry.frequency >= 1) {
        QString line = QString::number(entry.frequency);
        if (!entry.width.isEmpty())
            line += u" · "_s + channelWidthLabel(entry.width);
        row.frequencyLine = isolateLtr(line);
    }
    row.address = isolateLtr(entry.ip);
    // Lowered once here, because rebuildList compares it with an equally lowered query.
    row.searchKey
        = (entry.name + u' ' + entry.ip + u' ' + entry.tower + u' ' + QString::number(entry.frequency)).toLower();
    return row;
}

SectorsOverviewState::SectorsOverviewState(
    ClientSource clients, LanguageSource language, bool collector, Clock& clock, QObject* parent)
    : QObject(parent),
      m_clients(std::move(clients)),
      m_language(std::move(language)),
      m_collector(collector),
      m_clock(clock)
{
    // QTimer takes its interval as an int, so a longer duration is capped before the cast.
    m_ticker.setInterval(int(std::min<qint64>(m_clock.realDuration(kTick).count(), INT_MAX)));
    connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
    m_debouncer = new InteractionDebouncer(
        [this] {
            if (!m_heldPage)
                return;
            // The page is copied and the slot emptied first, so nothing is held any more when
            // applyPage emits changed().
            const SectorsPage held = *m_heldPage;
            m_heldPage.reset();
            applyPage(held);
        },
        m_clock, InteractionDebouncer::kQuiet, this);
    if (m_collector)
        m_error = appText(lang(), "col_not_permitted");
}

SectorsOverviewState::~SectorsOverviewState() = default;

void SectorsOverviewState::start()
{
    // A collector who reached the screen sees the refusal and nothing is asked.
    if (m_collector)
        return;
    // Both start together: the list brings what the backend already holds, and the overview
    // request makes it read anew.
    detach(loadSectors());
    detach(requestOverview());
    m_ticker.start();
}

bool SectorsOverviewState::canAutoRefresh() const
{
    return m_shown && AppForeground::instance().value();
}

void SectorsOverviewState::tick()
{
    if (m_collector || !canAutoRefresh())
        return;
    const bool running = reading();
    const qint64 now = nowMs();
    // The time is stamped when a request starts, so a failed one also waits the full interval
    // before the next.
    if (!running && now - m_lastOverviewRequestMs >= kOverviewEveryMs)
        detach(requestOverview());
    if (now - m_lastSectorsLoadMs >= (running ? kFastListMs : kSlowListMs))
        detach(loadSectors());
}

// Only one load runs at a time; a call made during another returns at once.
QCoro::Task<> SectorsOverviewState::loadSectors()
{
    const std::shared_ptr<BackendClient> c = client();
    if (m_loading || m_collector || !c)
        co_return;
    // The screen may close while the reply is awaited. After the co_await no member may be touched
    // until this pointer has been checked.
    QPointer<SectorsOverviewState> self(this);
    m_loading = true;
    m_lastSectorsLoadMs = nowMs();
    auto call = SectorsApi(c).sectors(lang());
    const ApiResult<SectorsPage> result = co_await call;
    if (!self)
        co_return;
    // Cleared before the result is looked at, since a failure that left it set would block every
    // later load.
    m_loading = false;
    if (result.isSuccess()) {
        m_refreshFailed = false;
        m_lastUpdate = isolateLtr(formatClockTime(m_clock.now().toSecsSinceEpoch()).left(5));
        // The first page is applied even during interaction, as there is no list yet to disturb.
        // Later ones wait, and a newer page replaces the held one, so only the latest gets shown.
        if (m_debouncer->busy() && m_loaded)
            m_heldPage = result.value();
        else
            applyPage(result.value());
        co_return;
    }
    // Before the first page each failure puts its message in m_error. Afterwards the old list
    // stays, and only the first failure in a row is announced.
    if (!m_loaded) {
        m_error = result.error().message;
        emit changed();
    } else if (!m_refreshFailed) {
        m_refreshFailed = true;
        emit changed();
    }
}

// A failure is silent here: the list keeps its rows and a later tick asks again.
QCoro::Task<> SectorsOverviewState::requestOverview()
{
    const std::shared_ptr<BackendClient> c = client();
    if (m_collector || !c)
        co_return;
    QPointer<SectorsOverviewState> self(this);
    m_lastOverviewRequestMs = nowMs();
    auto call = SectorsApi(c).overview(lang());
    const ApiResult<QString> result = co_await call;
    if (!self || result.isFailure())
        co_return;
    // Zero marks the list as overdue. If a load is already under way, the call below does nothing,
    // and a later tick then fetches the list.
    m_lastSectorsLoadMs = 0;
    detach(loadSectors());
}

// Finishes once the overview request is answered; the list load that follows it is detached and
// may still be running.
QCoro::Task<> SectorsOverviewState::refreshNow()
{
    auto task = requestOverview();
    co_await task;
}

void SectorsOverviewState::applyPage(const SectorsPage& page)
{
    const QString language = lang();
    const qint64 localNow = m_clock.now().toSecsSinceEpoch();
    m_loaded = true;
    m_error.clear();
    m_overview = page.overview;
    // Without a backend time the offset is 0 and both clocks are taken as equal.
    m_clockOffset = page.now < 1 ? 0 : page.now - localNow;
    const qint64 startedAt = m_overview && m_overview->running ? m_overview->startedAt : 0;
    m_rows.clear();
    m_rows.reserve(page.sectors.size());
    for (const SectorFixEntry& e : page.sectors)
        m_rows.append(buildSectorRow(e, startedAt, page.now, m_clockOffset, language, localNow));
    m_mikrotikCount
        = int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const SectorRow& r) { return !r.entry.isUbnt(); }));
    m_ubntCount = int(m_rows.size()) - m_mikrotikCount;
    // Until the user picks a brand, a page with only UBNT sectors switches to them. It works one
    // way: a later page with other sectors does not switch back.
    if (!m_brandChosen && m_mikrotikCount == 0 && m_ubntCount > 0)
        m_brand = SectorBrand::ubnt;
    if (!m_overview || !m_overview->running) {
        qint64 last = 0;
        for (const SectorRow& r : m_rows)
            last = std::max(last, r.entry.checkedAt);
        m_liveLine = last < 1 ? pickIn(language, u"مباشر"_s, u"Live"_s)
                              : pickIn(language, u"مباشر · آخر قراءة "_s, u"Live · last read "_s)
                + formatTimeAgo(last - m_clockOffset, localNow, language);
    } else if (m_overview->total < 1) {
        m_liveLine = pickIn(language, u"يقرأ السكاتر…"_s, u"Reading the sectors…"_s);
    } else {
        m_liveLine = pickIn(language, u"يقرأ السكاتر · %1 من %2"_s, u"Reading the sectors · %1 of %2"_s)
                         .arg(m_overview->done)
                         .arg(m_overview->total);
    }
    // Must follow the new rows and the brand choice, as it reads both.
    rebuildList();
    emit changed();
}

void SectorsOverviewState::rebuildList()
{
    const QString language = lang();
    const bool ubnt = m_brand == SectorBrand::ubnt;
    m_brandRows.clear();
    for (const SectorRow& r : m_rows)
        if (r.entry.isUbnt() == ubnt)
            m_brandRows.append(r);

    // Groups in the page's order; towers by lower-case name, equal names by id so that the order
    // holds from poll to poll; the sectors without a tower last.
    QList<QString> towerIds;
    // The groups point into m_brandRows, so that list must stay unchanged from here until the rows
    // have been copied into m_items.
    QHash<QString, QList<const SectorRow*>> groups;
    for (const SectorRow& r : m_brandRows) {
        if (!groups.contains(r.entry.towerId))
            towerIds.append(r.entry.towerId);
        groups[r.entry.towerId].append(&r);
    }
    std::sort(towerIds.begin(), towerIds.end(), [&groups](const QString& a, const QString& b) {
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        const QString nameA = groups.value(a).first()->entry.tower.toLower();
        const QString nameB = groups.value(b).first()->entry.tower.toLower();
        if (nameA != nameB)
            return nameA < nameB;
        return a < b;
    });

    // Tallies cover every tower of the brand, whatever the selection, filter or query, so that a
    // tower not selected can still be picked.
    m_towerTallies.clear();
    for (const QString& id : towerIds) {
        const QList<const SectorRow*>& group = groups[id];
        TowerTally t;
        t.towerId = id;
        t.name = id.isEmpty() ? noTowerName(language) : group.first()->entry.tower;
        t.count = int(group.size());
        for (const SectorRow* r : group)
            t.needsFixing += sectorMatchesFilter(SectorFilter::needs, r->entry, r->hasReadError) ? 1 : 0;
        m_towerTallies.append(t);
    }
    // A selected tower that has left the page is dropped. If it stayed as the only selection, it
    // would match no row and leave the list empty.
    for (auto it = m_selectedTowers.begin(); it != m_selectedTowers.end();)
        it = groups.contains(*it) ? std::next(it) : m_selectedTowers.erase(it);

    const auto selected = [this](const SectorRow& r) {
        return m_selectedTowers.isEmpty() || m_selectedTowers.contains(r.entry.towerId);
    };
    // Counts and totals follow the brand and the selected towers but not the filter or the query,
    // so each filter shows how many sectors it would match.
    m_filterCounts.clear();
    m_healthBuckets = {0, 0, 0, 0};
    m_totalClients = 0;
    m_onlineCount = 0;
    for (const SectorRow& r : m_brandRows) {
        if (!selected(r))
            continue;
        for (SectorFilter f : {SectorFilter::all, SectorFilter::needs, SectorFilter::down, SectorFilter::good})
            if (sectorMatchesFilter(f, r.entry, r.hasReadError))
                ++m_filterCounts[int(f)];
        const bool answering = r.entry.answers();
        if (answering && !r.hasReadError && r.entry.health) {
            const qint64 h = *r.entry.health;
            // 85 and above goes to bucket 0, 65 to 84 to bucket 1, anything lower to bucket 2.
            // Bucket 3 takes the sectors that are offline, failed to read or have no health.
            ++m_healthBuckets[h > 84 ? 0 : h >= 65 ? 1 : 2];
        } else {
            ++m_healthBuckets[3];
        }
        // A read error does not matter here: a sector that answers still adds its clients.
        if (answering) {
            m_totalClients += int(r.entry.clients);
            ++m_onlineCount;
        }
    }

    const QString q = m_query.trimmed().toLower();
    const bool arabic = language == u"ar";
    m_items.clear();
    m_visibleCount = 0;
    for (const QString& id : towerIds) {
        if (!m_selectedTowers.isEmpty() && !m_selectedTowers.contains(id))
            continue;
        QList<const SectorRow*> members;
        for (const SectorRow* r : groups[id])
            if ((q.isEmpty() || r->searchKey.contains(q)) && sectorMatchesFilter(m_filter, r->entry, r->hasReadError))
                members.append(r);
        // A tower whose sectors are all filtered out gets no heading.
        if (members.isEmpty())
            continue;
        // The heading sums up only the sectors that passed the filter and the query. Offline ones
        // count as sectors but add neither clients nor health.
        qint64 healthSum = 0;
        int healthCount = 0;
        qint64 clients = 0;
        for (const SectorRow* r : members) {
            if (!r->entry.answers())
                continue;
            clients += r->entry.clients;
            if (r->entry.health) {
                healthSum += *r->entry.health;
                ++healthCount;
            }
        }
        const qint64 n = members.size();
        TowerHeading heading;
        heading.towerName = id.isEmpty() ? noTowerName(language) : members.first()->entry.tower;
        heading.countLine = arabic ? arabicCount(n, u"سكتر واحد"_s, u"سكتران"_s, u"سكاتر"_s, u"سكتراً"_s) + u" · "_s
                + arabicCount(clients, u"مشترك واحد"_s, u"مشتركان"_s, u"مشتركين"_s, u"مشتركاً"_s)
                                   : u"%1 sector%2 · %3 client%4"_s.arg(n)
                                         .arg(n == 1 ? QString() : u"s"_s)
                                         .arg(clients)
                                         .arg(clients == 1 ? QString() : u"s"_s);
        // Avoids a division by zero when no member has a health. Halves round up: 80 and 91
        // average 85.5, shown as 86.
        if (healthCount > 0)
            heading.averageHealth = std::llround(double(healthSum) / healthCount);
        m_items.append(heading);
        for (const SectorRow* r : members)
            m_items.append(*r);
        m_visibleCount += int(n);
    }
}

// A lone group of sectors without a tower offers nothing to choose between, so the bar needs a
// real tower or two groups.
bool SectorsOverviewState::showsTowersBar() const
{
    return m_towerTallies.size() >= 2 || (m_towerTallies.size() == 1 && !m_towerTallies.first().towerId.isEmpty());
}

// Towers and filter belong to the brand being left and are reset, while the query stays. The
// choice also ends the automatic brand switch in applyPage.
void SectorsOverviewState::selectBrand(SectorBrand brand)
{
    m_brand = brand;
    m_brandChosen = true;
    m_selectedTowers.clear();
    m_filter = SectorFilter::all;
    rebuildList();
    emit changed();
}

void SectorsOverviewState::selectFilter(SectorFilter filter)
{
    // Picking the active filter again turns it off.
    m_filter = filter == m_filter ? SectorFilter::all : filter;
    rebuildList();
    emit changed();
}

void SectorsOverviewState::toggleTower(const std::optional<QString>& towerId)
{
    // No id stands for all towers, which is the same as an empty selection.
    if (!towerId)
        m_selectedTowers.clear();
    else if (m_selectedTowers.contains(*towerId))
        m_selectedTowers.remove(*towerId);
    else
        m_selectedTowers.insert(*towerId);
    rebuildList();
    emit changed();
}

void SectorsOverviewState::setQuery(const QString& text)
{
    // Kept as typed; rebuildList trims and lowers its own copy.
    m_query = text;
    rebuildList();
    emit changed();
}

// Brand and query are kept, so a typed search still narrows the list.
void SectorsOverviewState::showAllSectors()
{
    m_selectedTowers.clear();
    m_filter = SectorFilter::all;
    rebuildList();
    emit changed();
}

void SectorsOverviewState::retryFirstLoad()
{
    if (m_collector)
        return;
    // The old message goes before the reply is there, so listeners see the error cleared while the
    // load runs. Another failure sets it again.
    m_error.clear();
    emit changed();
    detach(loadSectors());
}

} // namespace orvex
