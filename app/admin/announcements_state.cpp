/*
 * Holds the logic behind the staff's announcement list and editor, apart from widgets. Free
 * functions filter, rank, shorten and wrap text without touching state; the two state objects hold
 * what the screens show and signal after changes. Requests run as coroutines that recheck, after
 * each wait, that their object still exists. List loads and reach counts also carry a generation
 * number, so only the newest request's answer is used. In the editor, targeting changes made
 * through its methods start a timer that leads to a new reach count.
 */
#include "app/admin/announcements_state.h"

#include "app/admin/admin_api.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

QList<AdminAnnouncementItem> visibleAnnouncements(
    const QList<AdminAnnouncementItem>& items, const QString& statusFilter, const QString& systemFilter)
{
    QList<AdminAnnouncementItem> out;
    for (const AdminAnnouncementItem& item : items) {
        if ((statusFilter == u"all" || item.status == statusFilter)
            && (systemFilter == u"all" || item.systems.contains(systemFilter)))
            out.append(item);
    }
    return out;
}

QStringList announcementMenuActions(const QString& status)
{
    const bool running = status == u"live" || status == u"scheduled";
    QStringList out{u"edit"_s};
    if (status == u"paused" || status == u"ended")
        out.append(u"resume"_s);
    if (running)
        out.append({u"pause"_s, u"end"_s});
    if (status == u"live")
        out.append(u"push"_s);
    out.append({u"duplicate"_s, u"delete"_s});
    return out;
}

QString announcementPreviewMessage(const QString& message, std::optional<int> maxLines)
{
    // Without a line limit the 220-character cut does not apply either.
    if (!maxLines)
        return message;
    const QStringList lines = message.split(u'\n');
    QString shown = lines.mid(0, *maxLines).join(u'\n');
    bool cut = lines.size() > *maxLines;
    // The line breaks put back by join count towards the 220, and the "…" comes on top, so a cut
    // preview can reach 221 characters.
    if (shown.size() > 220) {
        shown.truncate(220);
        cut = true;
    }
    if (!cut)
        return shown;
    // Trailing space is dropped only from a cut text, so "…" follows the last visible character
    // directly; if nothing but space is left, "…" stands alone.
    qsizetype end = shown.size();
    while (end > 0 && shown.at(end - 1).isSpace())
        --end;
    return shown.left(end) + u"…"_s;
}

// Wrapping 6 to 11 of "hello world" in "**" gives "hello **world**" with the selection at 8 to 13,
// the word without its marks.
WrappedText wrapSelection(const QString& text, qsizetype start, qsizetype end, const QString& prefix,
    const QString& suffix, const QString& placeholder)
{
    // One negative offset is enough to discard both and insert at the end.
    if (start < 0 || end < 0) {
        start = text.size();
        end = text.size();
    }
    // Clamping keeps offsets from an older, longer text in range; the swap below accepts a
    // selection made backwards.
    start = qMin(start, text.size());
    end = qMin(end, text.size());
    if (start > end)
        std::swap(start, end);
    const QString inner = start != end ? text.mid(start, end - start) : placeholder;
    WrappedText out;
    out.text = text.left(start) + prefix + inner + suffix + text.mid(end);
    out.selectionStart = start + prefix.size();
    out.selectionEnd = out.selectionStart + inner.size();
    return out;
}

bool usesChosenSystem(const AnnouncementTarget& manager, const QStringList& systems)
{
    for (const QString& s : manager.systems) {
        if (systems.contains(s))
            return true;
    }
    return false;
}

QList<AnnouncementTarget> pickerRows(const QList<AnnouncementTarget>& managers, const QSet<QString>& pickedAtOpening,
    const QStringList& systems, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    QList<std::pair<int, AnnouncementTarget>> ranked;
    for (const AnnouncementTarget& m : managers) {
        // The needle is matched against name and username joined by a space, so it may span the
        // end of one and the start of the other.
        if (!needle.isEmpty() && !(m.name + u' ' + m.username).toLower().contains(needle))
            continue;
        // Ranks run 0 for picked and using a chosen system, 1 for picked only, 2 for using one
        // only, 3 for neither. The weight of 2 puts every picked manager before the rest.
        const int rank = (pickedAtOpening.contains(m.id) ? 0 : 2) + (usesChosenSystem(m, systems) ? 0 : 1);
        ranked.append({rank, m});
    }
    // Has to be a stable sort, or managers of equal rank would lose their received order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<AnnouncementTarget> out;
    out.reserve(ranked.size());
    for (const auto& [rank, m] : ranked)
        out.append(m);
    return out;
}

// ---- centre ----------------------------------------------------------------------------------

AnnouncementsCentreState::AnnouncementsCentreState(ClientSource clients, QObject* parent)
    : QObject(parent), m_clients(std::move(clients))
{ }

QCoro::Task<> AnnouncementsCentreState::load()
{
    // Raising the counter makes an earlier load still waiting drop its answer, even if it arrives
    // last.
    const quint64 generation = ++m_generation;
    // Only a load without a page shows as loading; a reload leaves the current page in place.
    if (!m_page)
        m_loading = true;
    m_error.clear();
    emit changed();
    QPointer<AnnouncementsCentreState> self(this);
    const AdminApi api(m_clients());
    auto loading = api.adminAnnouncements();
    ApiResult<AdminAnnouncementsPage> result = co_await loading;
    // A newer load answers for the screen.
    if (!self || generation != m_generation)
        co_return;
    // Reached by the newest load alone. On failure the error is set but the last good page stays
    // available.
    m_loading = false;
    if (result.isSuccess())
        m_page = std::move(result.value());
    else
        m_error = result.error().message;
    emit changed();
}

void AnnouncementsCentreState::setStatusFilter(const QString& status)
{
    m_statusFilter = status;
    emit changed();
}

void AnnouncementsCentreState::setSystemFilter(const QString& system)
{
    m_systemFilter = system;
    emit changed();
}

QList<AdminAnnouncementItem> AnnouncementsCentreState::visibleItems() const
{
    return m_page ? visibleAnnouncements(m_page->items, m_statusFilter, m_systemFilter)
                  : QList<AdminAnnouncementItem>();
}

// The "all" count is the size of the whole page, and neither kind of count follows the system
// filter.
qint64 AnnouncementsCentreState::chipCount(const QString& status) const
{
    if (!m_page)
        return 0;
    return status == u"all" ? m_page->items.size() : m_page->counts.value(status, 0);
}

// ---- editor ----------------------------------------------------------------------------------

AnnouncementEditorState::AnnouncementEditorState(
    ClientSource clients, std::optional<AdminAnnouncementItem> item, QObject* parent)
    : QObject(parent), m_clients(std::move(clients)), m_item(std::move(item))
{
    // Single shot, so a burst of changes ends in one request rather than a repeating one.
    m_reachTimer.setSingleShot(true);
    setTimerInterval(m_reachTimer, std::chrono::milliseconds(300));
    connect(&m_reachTimer, &QTimer::timeout, this, [this] { detach(updateReach()); });
    // A new announcement starts with all systems chosen and the field defaults for the rest. No
    // count is asked here, so reach() is empty until scheduleReach or updateReach has led to an
    // answer.
    if (!m_item) {
        systems = announcementSystemKeys();
        return;
    }
    const AdminAnnouncementItem& a = *m_item;
    title = a.title;
    message = a.message;
    type = a.type;
    systems = a.systems;
    audience = a.audience;
    pickedIds = QSet<QString>(a.adminIds.begin(), a.adminIds.end());
    // The start is carried over for a scheduled item only; otherwise it stays unset.
    if (a.status == u"scheduled")
        start = parseAnnouncementDate(a.startsAt);
    end = parseAnnouncementDate(a.endsAt);
    // -1 marks an end given by `end` itself; saveProblem refuses -1 without a date, so the two
    // must be set together.
    endPreset = end ? -1 : 0;
    pinned = a.pinned;
    dismissible = a.dismissible;
    push = a.push;
}

void AnnouncementEditorState::toggleSystem(const QString& key)
{
    if (systems.contains(key))
        systems.removeAll(key);
    else
        systems.append(key);
    // The timer starts before the signal, so listeners already see reachPending() as true.
    scheduleReach();
    emit changed();
}

bool AnnouncementEditorState::allSystemsChosen() const
{
    for (const QString& key : announcementSystemKeys()) {
        if (!systems.contains(key))
            return false;
    }
    return true;
}

void AnnouncementEditorState::toggleAllSystems()
{
    // Only a complete choice is cleared. From a partial one the missing systems are appended,
    // which keeps the order of those already chosen.
    if (allSystemsChosen()) {
        systems.clear();
    } else {
        for (const QString& key : announcementSystemKeys()) {
            if (!systems.contains(key))
                systems.append(key);
        }
    }
    scheduleReach();
    emit changed();
}

void AnnouncementEditorState::setType(const QString& key)
{
    type = key;
    // An urgent new one is pinned (it can be unpinned again).
    if (key == u"urgent" && !editing())
        pinned = true;
    emit changed();
}

void AnnouncementEditorState::setAudience(const QString& key)
{
    audience = key;
    scheduleReach();
    emit changed();
}

void AnnouncementEditorState::setPicked(const QSet<QString>& ids)
{
    pickedIds = ids;
    scheduleReach();
    emit changed();
}

bool AnnouncementEditorState::offersRepush() const
{
    return m_item && !m_item->pushSentAt.isEmpty();
}

void AnnouncementEditorState::scheduleReach()
{
    // Starting a running QTimer restarts its interval, so changes at 0, 100 and 200 ms lead to one
    // request at about 500 ms.
    m_reachTimer.start();
}

QCoro::Task<> AnnouncementEditorState::updateReach()
{
    // Raised before the early return as well; otherwise a late answer to an older targeting could
    // replace the 0 set below.
    const quint64 generation = ++m_reachGeneration;
    if (systems.isEmpty() || (audience == u"selected" && pickedIds.isEmpty())) {
        m_reach = 0;
        emit reachChanged();
        co_return;
    }
    QStringList ids(pickedIds.begin(), pickedIds.end());
    // QSet has no defined order; sorting gives the same request for the same picks.
    ids.sort();
    QPointer<AnnouncementEditorState> self(this);
    const AdminApi api(m_clients());
    auto asking = api.announcementReach(systems, audience, ids);
    const ApiResult<qint64> result = co_await asking;
    // The count of an older targeting never overwrites a newer one.
    if (!self || generation != m_reachGeneration || !result.isSuccess())
        co_return;
    m_reach = result.value();
    emit reachChanged();
}

QCoro::Task<> AnnouncementEditorState::loadManagers()
{
    if (m_managers)
        co_return;
    QPointer<AnnouncementEditorState> self(this);
    const AdminApi api(m_clients());
    auto loading = api.announcementTargets();
    ApiResult<QList<AnnouncementTarget>> result = co_await loading;
    // Two overlapping calls may both ask; the first success is kept and the later answer dropped.
    if (!self || m_managers || !result.isSuccess())
        co_return;
    m_managers = std::move(result.value());
    emit changed();
}

// Later checks overwrite earlier ones: with an empty message and no system chosen, the system
// warning is returned.
QString AnnouncementEditorState::saveProblem(const QString& language) const
{
    QString problem;
    if (message.trimmed().isEmpty())
        problem = englishOrArabic(language, u"اكتب نص الإعلان."_s, u"Write the text."_s);
    if (systems.isEmpty())
        problem = englishOrArabic(language, u"اختر إدارة واحدة على الأقل."_s, u"Pick a system."_s);
    if (audience == u"selected" && pickedIds.isEmpty())
        problem = englishOrArabic(language, u"اختر وكيلاً واحداً على الأقل."_s, u"Pick a manager."_s);
    if (endPreset == -1 && !end)
        problem = englishOrArabic(language, u"اختر وقت الانتهاء."_s, u"Pick the end time."_s);
    return problem;
}

AnnouncementSave AnnouncementEditorState::saveRequest(bool draft) const
{
    AnnouncementSave s;
    // An id of 0 marks a new announcement.
    s.id = m_item ? m_item->id : 0;
    s.title = title;
    s.message = message;
    s.type = type;
    s.systems = systems;
    s.audience = audience;
    s.adminIds = QStringList(pickedIds.begin(), pickedIds.end());
    s.adminIds.sort();
    s.start = start;
    s.endPreset = endPreset;
    s.end = end;
    s.pinned = pinned;
    s.dismissible = dismissible;
    s.push = push;
    s.repush = repush;
    s.draft = draft;
    return s;
}

// Does not run saveProblem itself, so the caller has to check first. A second call while one is
// under way returns without sending.
QCoro::Task<> AnnouncementEditorState::save(bool draft)
{
    if (m_busy)
        co_return;
    m_busy = true;
    // The last outcome is cleared before the signal, so listeners cannot take an old result for
    // this save's.
    m_saved.reset();
    m_saveError.clear();
    emit changed();
    QPointer<AnnouncementEditorState> self(this);
    const AdminApi api(m_clients());
    // The request is built before the wait, so edits made while it runs are not part of it.
    auto saving = api.saveAnnouncement(saveRequest(draft));
    ApiResult<AdminAnnouncementItem> result = co_await saving;
    if (!self)
        co_return;
    // Cleared on success and failure alike, so a failed save can be tried again.
    m_busy = false;
    if (result.isSuccess())
        m_saved = std::move(result.value());
    else
        m_saveError = result.error().message;
    emit changed();
}

} // namespace orvex
