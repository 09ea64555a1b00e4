/*
 * Runs one sector's fix screen: it loads a reading of the radio, keeps it fresh, and carries the
 * user's changes through confirmation to a backend job and its outcome. Readings reach the screen
 * through applyDiagnosis, either straight from a request or after being held while the user is
 * busy. An action builds a SectorChange or scan settings, awaits its sheet or dialog, sends the
 * request and hands the returned job id to followStartedJob. While m_followedJob is set, periodic
 * refreshing and new actions stand still; reportJob or giveUpJob clears it and asks for a new
 * reading. The requests are coroutines on this object, so a QPointer is checked after each wait
 * before members are touched.
 */
#include "app/sectors/sector_fix_state.h"

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/devices/device_texts.h"

#include <QPointer>

#include <array>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// 0 failures: 5 s, 1: 15 s, 2: 30 s, 3 or more: 60 s.
constexpr std::array<int, 4> kBackOff{5, 15, 30, 60};

// An interface that names no protocol counts as plain 802.11; another value, such as nv2, gives
// false. The result goes into the scan sheet's request.
bool supportsBackgroundScan(const SectorRadioConfig& iface)
{
    return iface.protocol.isEmpty() || iface.protocol == u"802.11" || iface.protocol == u"any";
}

// Keeps the order of fix.props and looks each property up in fix.old by name. A property without
// an earlier entry keeps an empty old, which is different from an old value that is an empty
// string.
QList<SectorChangeRow> rowsOfFix(const SectorFix& fix)
{
    QList<SectorChangeRow> rows;
    for (const auto& [prop, value] : fix.props) {
        std::optional<QString> old;
        for (const auto& [oldProp, oldValue] : fix.old)
            if (oldProp == prop) {
                old = oldValue;
                break;
            }
        rows.append({prop, old, value});
    }
    return rows;
}

} // namespace

// Only wires the timers and the debouncer; nothing is requested until start(). The clock is kept
// by reference, so it must outlive this object.
SectorFixScreenState::SectorFixScreenState(QString id, QString name, QString ip, ClientSource clients,
    LanguageSource language, bool collector, Clock& clock, QObject* parent)
    : QObject(parent),
      m_id(std::move(id)),
      m_name(std::move(name)),
      m_ip(std::move(ip)),
      m_clients(std::move(clients)),
      m_language(std::move(language)),
      m_collector(collector),
      m_clock(clock)
{
    // The clock turns a logical period into the real one to wait, and the result is capped because
    // QTimer's interval is an int.
    const auto interval = [this](QTimer& timer, std::chrono::milliseconds logical) {
        timer.setInterval(int(std::min<qint64>(m_clock.realDuration(logical).count(), INT_MAX)));
    };
    interval(m_ticker, kTick);
    interval(m_jobTimer, kJobPoll);
    connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
    connect(&m_jobTimer, &QTimer::timeout, this, [this] {
        if (m_followedJob)
            detach(pollJob(m_followedJob->id));
    });
    // Hands over the reading that refresh() put aside. Each newer reading overwrites the held one,
    // so only the latest is applied. It is copied out before the reset, so m_heldDiagnosis is
    // already empty when applyDiagnosis emits changed().
    m_debouncer = new InteractionDebouncer(
        [this] {
            if (!m_heldDiagnosis)
                return;
            const SectorDiagnosis held = *m_heldDiagnosis;
            m_heldDiagnosis.reset();
            applyDiagnosis(held);
        },
        m_clock, InteractionDebouncer::kQuiet, this);
}

// The timers are members: they stop with the state, and a reply that comes later finds no state.
SectorFixScreenState::~SectorFixScreenState() = default;

// The ticker runs from here on, but tick() does nothing until a first reading has been applied.
void SectorFixScreenState::start()
{
    m_ticker.start();
    detach(loadInitial());
}

void SectorFixScreenState::setRankingExpanded(bool expanded)
{
    if (expanded == m_rankingExpanded)
        return;
    m_rankingExpanded = expanded;
    emit changed();
}

// Built anew for every request, so each one uses the client that the source returns at that
// moment.
SectorsApi SectorFixScreenState::api() const
{
    return SectorsApi(m_clients ? m_clients() : nullptr);
}

// Shows the stored reading first, then asks for a live one. If the stored reading names a running
// job, that job is followed instead, and the live reading is asked for when the job ends or is
// given up.
QCoro::Task<> SectorFixScreenState::loadInitial()
{
    QPointer<SectorFixScreenState> self(this);
    // A collector gets an error text and no request. With m_diagnosis left empty, tick() stays
    // idle as well.
    if (m_collector) {
        m_loading = false;
        m_errorText = appText(lang(), "col_not_permitted");
        emit changed();
        co_return;
    }
    if (!m_clients || !m_clients())
        co_return;
    auto call = api().diagnoseCached(m_id, lang());
    const ApiResult<std::optional<SectorDiagnosis>> stored = co_await call;
    if (!self)
        co_return;
    if (stored.isSuccess() && stored.value()) {
        const SectorDiagnosis& d = *stored.value();
        // A live reading may have arrived during the wait, and an older stored one must not
        // replace it.
        if (!m_diagnosis)
            applyDiagnosis(d);
        if (d.activeJob && d.activeJob->isRunning() && !d.activeJob->id.isEmpty()) {
            followJob(*d.activeJob);
            co_return;
        }
    }
    auto live = refresh();
    co_await live;
}

// Decides once per tick whether a reading is due. A followed job blocks it, as its end brings a
// refresh anyway.
void SectorFixScreenState::tick()
{
    if (m_refreshInFlight || !m_diagnosis || m_followedJob || !AppForeground::instance().value() || !m_shown)
        return;
    // The longer of the two waits wins: UBNT without failures waits max(10, 5) = 10 s, and after
    // one failure max(10, 15) = 15 s. The clamp keeps the index inside the table, so 7 failures
    // use entry 3, which is 60 s.
    const int base = m_diagnosis->isUbnt() ? 10 : 5;
    const int backOff = kBackOff[size_t(std::clamp(m_failureCount, 0, int(kBackOff.size()) - 1))];
    if (m_lastRefreshAt.secsTo(m_clock.now()) >= std::max(base, backOff))
        detach(refresh());
}

// One request at a time: a call made while another is under way returns without asking. The flag
// is cleared as soon as the reply is in, before success and failure part, otherwise no later
// refresh could start.
QCoro::Task<> SectorFixScreenState::refresh()
{
    if (m_refreshInFlight || m_collector || !m_clients || !m_clients())
        co_return;
    QPointer<SectorFixScreenState> self(this);
    m_refreshInFlight = true;
    auto call = api().diagnose(m_id, lang(), m_chosenIface);
    const ApiResult<SectorDiagnosis> result = co_await call;
    if (!self)
        co_return;
    m_refreshInFlight = false;
    // Taken when the reply comes, for failures too, so the next wait counts from the end of this
    // request and a slow device is not asked back to back.
    m_lastRefreshAt = m_clock.now();
    if (result.isFailure()) {
        ++m_failureCount;
        m_loading = false;
        // With a reading on screen, the failure goes beside it and the reading stays; without one,
        // it becomes the screen's main error.
        if (m_diagnosis)
            m_refreshError = result.error().message;
        else
            m_errorText = result.error().message;
        emit changed();
        co_return;
    }
    const SectorDiagnosis& d = result.value();
    m_failureCount = 0;
    // Remembers the interface the backend reads when none is named. Cached replies and replies for
    // a chosen interface say nothing about that, so they are left out. pickInterface() compares
    // against it.
    if (m_chosenIface.isEmpty() && !d.cached)
        m_readIface = d.iface.name;
    // A first reading is applied even while the user is busy, since there is nothing on screen yet
    // that it could disturb.
    if (m_debouncer->busy() && m_diagnosis)
        m_heldDiagnosis = d;
    else
        applyDiagnosis(d);
    // An empty id cannot be asked about: following it would leave the screen working for good.
    if (d.activeJob && !m_followedJob && !d.activeJob->id.isEmpty() && d.activeJob->id != m_givenUpJobId)
        followJob(*d.activeJob);
}

// Makes d the shown reading and prepares its texts and rows, then emits changed() once at the end
// so that listeners see a complete state.
void SectorFixScreenState::applyDiagnosis(const SectorDiagnosis& d)
{
    const QString language = lang();
    const qint64 now = nowSecs();
    m_diagnosis = d;
    m_loading = false;
    m_errorText.clear();
    // A cached reading leaves the refresh error standing; only a live one shows that reading works
    // again.
    if (!d.cached)
        m_refreshError.clear();
    // A reading without a scan keeps the last one shown. The ranking folds only when the scan's
    // time differs; a scan of the same time with other contents is replaced but stays unfolded.
    if (d.lastScan) {
        if (!m_shownScan || !m_shownScan->sameAs(*d.lastScan)) {
            if (!m_shownScan || m_shownScan->at != d.lastScan->at)
                m_rankingExpanded = false;
            m_shownScan = d.lastScan;
        }
    }
    // Worked out again for each reading, so the age moves on even when the scan is the same.
    m_scanAgeText = m_shownScan ? formatTimeAgo(m_shownScan->at, now, language) : QString();
    m_lastReadText = isolateLtr(formatClockTime(d.readAt));
    // Compared whole: a later entry may have lost its undo while the head stayed the same.
    bool sameHistory = m_changeItems.size() == d.history.size();
    // Equal sizes were checked first, so the index is valid in both lists, and the loop ends at
    // the first difference.
    for (qsizetype i = 0; sameHistory && i < d.history.size(); ++i)
        sameHistory = m_changeItems[i].entry == d.history[i];
    if (!sameHistory) {
        m_changeItems.clear();
        for (const SectorChangeEntry& e : d.history)
            m_changeItems.append({e, formatDateMinute(e.at)});
        ++m_historyBuilds;
    }
    m_clientItems.clear();
    const bool arabic = language == u"ar";
    // Client rows are rebuilt with each reading. Uptime is in seconds: 7200 becomes 120 minutes,
    // then words. A missing uptime gives an empty text.
    for (const SectorStation& s : d.clients)
        m_clientItems.append({s, s.uptime ? formatMinutesAsWords(*s.uptime / 60, arabic) : QString(),
            formatRatePair(s.txRate, s.rxRate)});
    emit changed();
}

// Setting m_followedJob is what blocks tick(), pickInterface() and new actions, so each path that
// sets it relies on polling to clear it again. The first poll comes one timer period later, not at
// once.
void SectorFixScreenState::followJob(const SectorFixJob& job)
{
    if (job.id.isEmpty())
        return;
    m_followedJob = job;
    m_pollFailingSince.reset();
    emit jobChanged();
    m_jobTimer.start();
}

void SectorFixScreenState::stopFollowing()
{
    m_jobTimer.stop();
    m_pollFailingSince.reset();
    m_followedJob.reset();
    emit jobChanged();
}

void SectorFixScreenState::giveUpJob(const QString& jobId)
{
    // Remembered before the refresh below: the reading may still list this job as active, and
    // refresh() would otherwise follow it again.
    m_givenUpJobId = jobId;
    stopFollowing();
    emit toast(pick(u"تعذّرت متابعة العملية؛ تُعرض القراءة المباشرة."_s,
                   u"The operation could not be followed; showing the live reading."_s),
        SectorToast::info);
    detach(refresh());
}

// The id is passed by value because m_followedJob can be reset or replaced during the wait. In the
// background no poll is sent, and that does not count as a failure.
QCoro::Task<> SectorFixScreenState::pollJob(QString jobId)
{
    if (m_pollInFlight || !AppForeground::instance().value())
        co_return;
    QPointer<SectorFixScreenState> self(this);
    m_pollInFlight = true;
    auto call = api().job(jobId, lang());
    const ApiResult<SectorFixJob> result = co_await call;
    if (!self)
        co_return;
    m_pollInFlight = false;
    // A reply about a job no longer followed.
    if (!m_followedJob || m_followedJob->id != jobId)
        co_return;
    if (result.isSuccess()) {
        m_pollFailingSince.reset();
        m_followedJob = result.value();
        emit jobChanged();
        if (!result.value().isRunning()) {
            m_jobTimer.stop();
            // Passes the local result, not *m_followedJob, because reportJob() resets that member
            // first.
            reportJob(result.value());
        }
        co_return;
    }
    // The backend does not know this job, so asking again would not help and it is given up at
    // once.
    if (result.error().code == 404) {
        giveUpJob(jobId);
        co_return;
    }
    // Other failures are asked again, but not for ever.
    const QDateTime now = m_clock.now();
    // The first failure only stores its time. If that was 12:00:00, a failure at 12:00:58 waits on
    // and one at 12:01:00 gives up; a successful poll in between starts the count afresh.
    if (!m_pollFailingSince)
        m_pollFailingSince = now;
    else if (m_pollFailingSince->secsTo(now) >= kGiveUpAfter.count())
        giveUpJob(jobId);
}

// Ends the following first, so the refresh at the end and the user's next action are no longer
// blocked, then turns the outcome into one toast.
void SectorFixScreenState::reportJob(const SectorFixJob& job)
{
    stopFollowing();
    const QString language = lang();
    if (job.isFailed()) {
        emit toast(job.errorMessage.isEmpty() ? pick(u"لم تكتمل العملية."_s, u"The operation did not finish."_s)
                                              : job.errorMessage,
            SectorToast::error);
    } else if (job.kind == u"scan") {
        // The scan is shown straight from the job's result, without waiting for the next reading.
        const SectorScan scan = SectorScan::fromJson(job.result);
        m_shownScan = scan;
        m_rankingExpanded = false;
        m_scanAgeText = formatTimeAgo(scan.at, nowSecs(), language);
        emit changed();
        emit tabRequested(kFrequencyTab);
        emit toast(pick(u"انتهى فحص الترددات"_s, u"The frequency scan finished"_s), SectorToast::success);
    } else {
        const JsonObject& r = job.result;
        const qint64 before = sectorjson::intOr(r, "clients_before");
        const qint64 after = sectorjson::intOr(r, "clients_after");
        QString text;
        SectorToast kind = SectorToast::success;
        // The order matters: an unchanged or reverted result must not be reported through the
        // client counts. After those, 0 clients before gives a plain "Applied.", while 12 before
        // and 10 after gives a warning with "10 of 12".
        if (sectorjson::flag(r, "unchanged")) {
            text = sectorjson::textAt(r, "message");
            kind = SectorToast::info;
        } else if (sectorjson::flag(r, "auto_reverted")) {
            text = pick(u"لم يرجع المشتركون بعد التعديل، فأُعيدت القيم السابقة تلقائياً."_s,
                u"The clients did not come back after the change, so the earlier values were put back by themselves."_s);
            kind = SectorToast::warning;
        } else if (before < 1) {
            text = pick(u"تم التطبيق."_s, u"Applied."_s);
        } else {
            kind = after < before ? SectorToast::warning : SectorToast::success;
            text = pick(u"تم. رجع %1 من %2."_s.arg(after).arg(
                            arabicCount(before, u"مشترك واحد"_s, u"مشتركَين"_s, u"مشتركين"_s, u"مشتركاً"_s)),
                u"Done. %1 of %2 clients are back."_s.arg(after).arg(before));
        }
        // Added to whichever text was chosen above; the toast's kind stays as it is.
        if (sectorjson::flag(r, "backup_failed"))
            text += pick(u" (تعذّر حفظ نسخة احتياطية على الجهاز.)"_s, u" (The device could not keep a backup.)"_s);
        emit toast(text, kind);
    }
    detach(refresh());
}

// Tells the user why when it refuses. The actions call it before opening their confirmation and
// again after the answer, as a job may have begun in between.
bool SectorFixScreenState::canStartAction()
{
    if (m_collector) {
        emit toast(appText(lang(), "col_not_permitted"), SectorToast::warning);
        return false;
    }
    if (!m_followedJob)
        return true;
    emit toast(
        pick(u"انتظر حتى تنتهي العملية الحالية."_s, u"Wait for the current operation to finish."_s), SectorToast::info);
    return false;
}

void SectorFixScreenState::followStartedJob(ApiResult<QString> result, QString kind)
{
    if (result.isFailure()) {
        emit toast(result.error().message, SectorToast::error);
        return;
    }
    if (result.value().isEmpty()) {
        // Nothing to ask about: say so and show what the sector reads now.
        emit toast(pick(u"تعذّرت متابعة العملية؛ تُعرض القراءة المباشرة."_s,
                       u"The operation could not be followed; showing the live reading."_s),
            SectorToast::info);
        detach(refresh());
        return;
    }
    // The reply holds only an id, so a queued job is made up around it. It fills the job panel and
    // blocks other actions until the first poll replaces it.
    followJob(SectorFixJob::fromJson(JsonObject{
        {"id", result.value().toStdString()}, {"kind", kind.toStdString()}, {"state", "queued"}, {"step", "queued"}}));
}

ApplyChangeRequest SectorFixScreenState::applyRequest(
    const std::optional<SectorDiagnosis>& d, const SectorChange& change)
{
    const bool ubnt = d && d->isUbnt();
    // The registered count wins over the length of the client list; without a reading the count is
    // 0.
    const qint64 clients = !d ? 0 : d->registeredClients ? *d->registeredClients : d->clients.size();
    const bool widthRow = std::any_of(
        change.rows.cbegin(), change.rows.cend(), [](const SectorChangeRow& r) { return r.prop == u"channel-width"; });
    // Automatic undo applies to a frequency change, a channel-width change or any change on UBNT,
    // and needs at least 2 clients. A frequency change with 5 clients is offered it, with 1 client
    // it is marked unavailable, and a MikroTik change of power alone sets neither flag.
    const bool judgeable = change.frequency > 0 || ubnt || widthRow;
    ApplyChangeRequest request;
    request.title = change.title;
    request.rows = change.rows;
    request.preview = change.preview;
    request.disconnects = change.disconnects;
    request.isFrequency = change.frequency > 0;
    request.ubnt = ubnt;
    request.frequency = change.frequency;
    request.autoUndoOffered = judgeable && clients >= 2;
    request.autoUndoUnavailable = judgeable && clients < 2;
    request.regulatoryDomain = d && !ubnt && d->iface.frequencyMode == u"regulatory-domain";
    return request;
}

QCoro::Task<> SectorFixScreenState::applyChange(SectorChange change)
{
    if (!canStartAction() || !m_confirm.applySheet)
        co_return;
    QPointer<SectorFixScreenState> self(this);
    // The same request serves the sheet and the check after it, so a reading that arrives
    // meanwhile cannot alter what the user was told about undo.
    const ApplyChangeRequest request = applyRequest(m_diagnosis, change);
    auto sheet = m_confirm.applySheet(request);
    const std::optional<ApplyChangeResult> answer = co_await sheet;
    if (!self || !answer)
        co_return;
    // A job may have started while the sheet was open.
    if (!canStartAction())
        co_return;
    // Where the sheet said there is no automatic undo, none is asked for.
    const bool autoRevert = answer->autoRevert && !request.autoUndoUnavailable;
    const QString iface = m_diagnosis ? m_diagnosis->iface.name : QString();
    auto call = api().fix(m_id, lang(), change.fixIds, autoRevert, change.frequency, iface, change.txpower);
    const ApiResult<QString> reply = co_await call;
    if (!self)
        co_return;
    followStartedJob(reply, u"fix"_s);
}

// Writes the change in each platform's own terms: 5180 on wlan1 previews as "/interface wireless
// set wlan1 frequency=5180", on UBNT as "radio.1.freq=5180". The nonzero frequency is what makes
// applyRequest() treat it as a frequency change.
SectorChange SectorFixScreenState::frequencyChange(const SectorDiagnosis& d, qint64 f, const QString& language)
{
    SectorChange c;
    const bool ubnt = d.isUbnt();
    c.rows = {{ubnt ? u"radio.1.freq"_s : u"frequency"_s, QString::number(d.iface.frequency), QString::number(f)}};
    c.preview
        = ubnt ? u"radio.1.freq=%1"_s.arg(f) : u"/interface wireless set %1 frequency=%2"_s.arg(d.iface.name).arg(f);
    c.title = language == u"ar" ? u"تغيير التردد إلى "_s + isolateLtr(u"%1 MHz"_s.arg(f))
                                : u"Change the frequency to %1 MHz"_s.arg(f);
    c.disconnects = true;
    c.fixIds = {u"frequency"_s};
    c.frequency = f;
    return c;
}

QCoro::Task<> SectorFixScreenState::changeFrequency(qint64 frequency)
{
    if (!m_diagnosis)
        co_return;
    auto task = applyChange(frequencyChange(*m_diagnosis, frequency, lang()));
    co_await task;
}

// Leaves frequency at 0, so applyRequest() judges the fix by its platform and its rows alone.
SectorChange SectorFixScreenState::fixChange(const SectorFix& fix)
{
    SectorChange c;
    c.rows = rowsOfFix(fix);
    c.disconnects = fix.disconnects;
    c.fixIds = {fix.id};
    c.preview = fix.preview;
    c.title = fix.label;
    c.txpower = sectorjson::wholeNumberIn(fix.params, u"txpower"_s);
    return c;
}

QCoro::Task<> SectorFixScreenState::applyFix(SectorFix fix)
{
    auto task = applyChange(fixChange(fix));
    co_await task;
}

// Takes only findings whose fix is listed in d.fixIds, in the order of the findings. With fixes a,
// b and c and fixIds a and c, it gets the rows of a and c and the title "Fix 2 problems at once".
// Preview and power come from the reading, which holds them for the whole set.
std::optional<SectorChange> SectorFixScreenState::fixAllChange(const SectorDiagnosis& d, const QString& language)
{
    SectorChange c;
    for (const SectorIssue& issue : d.findings) {
        if (!issue.fix || !d.fixIds.contains(issue.fix->id))
            continue;
        c.rows.append(rowsOfFix(*issue.fix));
        c.fixIds.append(issue.fix->id);
        // One fix that disconnects the clients marks the whole change.
        c.disconnects = c.disconnects || issue.fix->disconnects;
    }
    const qint64 n = c.fixIds.size();
    if (n == 0)
        return std::nullopt;
    c.title = language == u"ar"
        ? u"إصلاح "_s + arabicCount(n, u"مشكلة واحدة"_s, u"مشكلتين"_s, u"مشاكل"_s, u"مشكلة"_s) + u" دفعة واحدة"_s
        : u"Fix %1 %2 at once"_s.arg(n).arg(n == 1 ? u"problem"_s : u"problems"_s);
    c.preview = d.preview;
    c.txpower = sectorjson::wholeNumberIn(d.params, u"txpower"_s);
    return c;
}

QCoro::Task<> SectorFixScreenState::fixAll()
{
    if (!m_diagnosis)
        co_return;
    std::optional<SectorChange> change = fixAllChange(*m_diagnosis, lang());
    if (!change) {
        emit toast(pick(u"لا يوجد إصلاح يُطبَّق على هذه المشاكل دفعة واحدة."_s,
                       u"None of these problems has a fix to apply at once."_s),
            SectorToast::info);
        co_return;
    }
    auto task = applyChange(std::move(*change));
    co_await task;
}

QCoro::Task<> SectorFixScreenState::runStep(SectorPlanStep step)
{
    if (!m_diagnosis)
        co_return;
    if (step.kind == u"fix") {
        // From two ids on, the step goes through fixAll(), which builds its set from the reading
        // rather than from the step.
        if (step.fixIds.size() >= 2) {
            auto task = fixAll();
            co_await task;
            co_return;
        }
        for (const SectorIssue& issue : m_diagnosis->findings)
            if (issue.fix && step.fixIds.contains(issue.fix->id)) {
                auto task = applyFix(*issue.fix);
                co_await task;
                // Must leave here: m_diagnosis may have been replaced during the wait, and the
                // loop would go on over a list that is gone.
                co_return;
            }
    } else if (step.kind == u"move") {
        auto task = changeFrequency(step.frequency);
        co_await task;
    } else if (step.kind == u"try") {
        emit tabRequested(kFrequencyTab);
    } else if (step.kind == u"scan") {
        auto task = startScan();
        co_await task;
    } else if (step.kind == u"visit") {
        emit tabRequested(kClientsTab);
    }
}

// For frequency with value 5180 and old value 5200 this gives "frequency: 5180 → 5200". A dash
// stands where the entry has no old value.
QString SectorFixScreenState::undoLine(const SectorChangeEntry& entry, const QString& prop, const QString& value)
{
    QString old = u"—"_s;
    for (const auto& [oldProp, oldValue] : entry.old)
        if (oldProp == prop) {
            old = oldValue.value_or(u"—"_s);
            break;
        }
    return prop + u": "_s + value + u" → "_s + old;
}

// The entry is taken by value, so it outlives a rebuild of the history rows while the dialog is
// open.
QCoro::Task<> SectorFixScreenState::revertChange(SectorChangeEntry entry)
{
    if (!canStartAction() || !m_confirm.undoDialog)
        co_return;
    QPointer<SectorFixScreenState> self(this);
    auto dialog = m_confirm.undoDialog(entry);
    const bool confirmed = co_await dialog;
    if (!self || !confirmed || !canStartAction())
        co_return;
    auto call = api().revert(m_id, lang(), entry.id);
    const ApiResult<QString> reply = co_await call;
    if (!self)
        co_return;
    followStartedJob(reply, u"revert"_s);
}

QCoro::Task<> SectorFixScreenState::startScan()
{
    if (!m_diagnosis || !canStartAction() || !m_confirm.scanSheet)
        co_return;
    QPointer<SectorFixScreenState> self(this);
    // A copy, since a new reading may land while the sheet is open, and the scan must go to the
    // interface the sheet was opened for.
    const SectorDiagnosis shown = *m_diagnosis;
    const ScanSheetRequest request{shown.isUbnt(), shown.airview, supportsBackgroundScan(shown.iface), shown.iface};
    auto sheet = m_confirm.scanSheet(request);
    const std::optional<ScanSettings> settings = co_await sheet;
    if (!self || !settings || !canStartAction())
        co_return;
    ScanSettings sent = *settings;
    // The radio setting is sent for UBNT sectors only.
    if (!shown.isUbnt())
        sent.radio.clear();
    auto call = api().scan(m_id, lang(), sent, shown.iface.name);
    const ApiResult<QString> reply = co_await call;
    if (!self)
        co_return;
    followStartedJob(reply, u"scan"_s);
}

void SectorFixScreenState::pickInterface(const QString& name)
{
    // While a request is under way, refresh() would return without asking and the coming reply
    // would be for the former interface, so the pick is ignored.
    if (m_refreshInFlight || m_followedJob || (m_diagnosis && name == m_diagnosis->iface.name))
        return;
    // Picking the backend's own default sends no name: with wlan1 as default, wlan1 becomes empty
    // and wlan2 stays "wlan2".
    m_chosenIface = name == m_readIface ? QString() : name;
    m_loading = true;
    emit changed();
    detach(refresh());
}

void SectorFixScreenState::retryFirstRead()
{
    m_loading = true;
    m_errorText.clear();
    emit changed();
    detach(refresh());
}

// Clearing the count also ends the back-off: if this try fails as well, the count is 1 and the
// next wait is 15 s, not 60 s.
void SectorFixScreenState::retryRefresh()
{
    m_failureCount = 0;
    detach(refresh());
}

} // namespace orvex
