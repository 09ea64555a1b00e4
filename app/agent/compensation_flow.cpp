/*
 * Guides a compensation from the typed amount through a preview to a job on the backend, which is
 * then polled until it ends. The stages run form, preview, progress and then result or stopped.
 * requestPreview() must succeed before applyConfirmed() does anything; a started job goes to
 * followJob(), after which the timer and watchJob() keep each other going. finishRest() sends the
 * remembered apply again after a stop. The members outlive each request but the object may not, so
 * coroutines check a QPointer after a wait before they touch them.
 */
#include "app/agent/compensation_flow.h"

#include "app/agent/agent_rules.h"
#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

qint64 countOf(const JsonObject& json, std::string_view key)
{
    return intFromNumberOrText(member(json, key));
}

// pollJob() takes up a job in one of these states only, while watchJob() stops only on the ended
// ones. A state in neither list is therefore not picked up, but a job already followed goes on
// being polled through it.
bool isRunningJobState(const QString& state)
{
    return state == u"queued" || state == u"reading" || state == u"writing" || state == u"messages";
}

bool isEndedJobState(const QString& state)
{
    return state == u"done" || state == u"failed" || state == u"stalled";
}

} // namespace

CompensationPreviewItem CompensationPreviewItem::parse(const JsonObject& json)
{
    return {textOf(member(json, "username")), textOf(member(json, "name")), textOf(member(json, "old")),
        textOf(member(json, "new")), isJsonTrue(member(json, "crosses"))};
}

CompensationPreview CompensationPreview::parse(const JsonObject& data)
{
    CompensationPreview p;
    p.amount = intFromWholeOrText(member(data, "amount"));
    p.unit = textOr(member(data, "unit"), p.unit);
    p.amountText = textOf(member(data, "amount_text"));
    p.crossing = intFromWholeOrText(member(data, "crossing"));
    // Without a "skipped" object the three counts keep their defaults.
    if (const JsonObject* skipped = objectIfAny(data, "skipped")) {
        p.expired = intFromWholeOrText(member(*skipped, "expired"));
        p.disabled = intFromWholeOrText(member(*skipped, "disabled"));
        p.unlimited = intFromWholeOrText(member(*skipped, "unlimited"));
    }
    p.templateText = textOf(member(data, "template"));
    p.items = readObjectList<CompensationPreviewItem>(arrayIfAny(data, "items"), &CompensationPreviewItem::parse);
    return p;
}

CompensationFlow::CompensationFlow(SessionContext& session, QObject* parent) : QObject(parent), m_session(&session)
{
    // The timer fires once and watchJob() arms it again after its reply, so slow replies do not
    // pile up requests.
    m_pollTimer.setSingleShot(true);
    // In the background the due poll waits until the program is in front again.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!AppForeground::instance().value()) {
            m_pollDeferred = true;
            return;
        }
        detach(watchJob());
    });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this](bool foreground) {
        // The flag is cleared as it is read, so one deferred poll runs once however often the
        // program comes to the front.
        if (foreground && std::exchange(m_pollDeferred, false))
            detach(watchJob());
    });
}

void CompensationFlow::setAmountText(const QString& text)
{
    m_amountText = compensationClampedAmount(text, m_unit);
    m_errorText.reset();
    emit changed();
}

void CompensationFlow::setUnit(const QString& unit)
{
    m_unit = unit;
    // The limit depends on the unit, so a change can lower the amount: "100" hours becomes "7" on
    // switching to days.
    m_amountText = compensationClampedAmount(m_amountText, m_unit);
    emit changed();
}

void CompensationFlow::setSendMessage(bool on)
{
    m_sendMessage = on;
    emit changed();
}

void CompensationFlow::setTemplateText(const QString& text)
{
    m_templateText = text;
    emit changed();
}

// The arguments are taken by value because the coroutine can outlive the caller's temporaries.
QCoro::Task<ApiResult<JsonObject>> CompensationFlow::agentCall(
    QString action, AgentFields data, std::chrono::milliseconds timeout, bool idempotent)
{
    if (!m_session || !m_session->client())
        co_return ApiFailure{ApiError::transportFailure()};
    auto sending
        = AgentApi(m_session->client())
              .action(m_session->router().id, action, std::move(data), AgentActionOptions{timeout, idempotent});
    co_return co_await sending;
}

// Looks for a running job and follows it; true means that the flow is now in the progress stage. A
// failed request, no job and an ended job all give false without a message, so the caller decides
// what to show. The request names no token, unlike the one in watchJob().
QCoro::Task<bool> CompensationFlow::pollJob()
{
    QPointer<CompensationFlow> self(this);
    auto reading = agentCall(u"compensation_status"_s, {}, std::chrono::seconds(15));
    const ApiResult<JsonObject> reply = co_await reading;
    if (!self || reply.isFailure())
        co_return false;
    const JsonObject* job = objectIfAny(reply.value(), "job");
    if (!job || !isRunningJobState(textOf(member(*job, "state"))))
        co_return false;
    followJob(*job);
    co_return true;
}

QCoro::Task<> CompensationFlow::requestPreview()
{
    QPointer<CompensationFlow> self(this);
    const int n = compensationValidAmount(m_amountText, m_unit);
    // An invalid amount is reported without a request, and the stage does not change.
    if (n == 0) {
        m_errorText = appText(sessionLanguage(), "comp_err_amount");
        emit changed();
        co_return;
    }
    m_busy = true;
    m_errorText.reset();
    emit changed();
    // The parsed number is sent, not the typed text, so " 05 " goes out as "5".
    auto reading = agentCall(
        u"compensation_preview"_s, {{u"amount"_s, QString::number(n)}, {u"unit"_s, m_unit}}, std::chrono::seconds(60));
    const ApiResult<JsonObject> reply = co_await reading;
    if (!self)
        co_return;
    m_busy = false;
    if (reply.isFailure()) {
        m_errorText = reply.error().message;
        emit changed();
        co_return;
    }
    m_preview = CompensationPreview::parse(reply.value());
    m_serverTemplate = m_preview->templateText;
    // The server's template fills a blank field only, so a text the user has edited survives
    // another preview.
    if (m_templateText.trimmed().isEmpty())
        m_templateText = m_serverTemplate;
    m_stage = CompensationStage::preview;
    emit changed();
}

// Writes one object with user names as keys and their ends as values, such as {"user1":"2024-06-01
// 13:05"}.
QString CompensationFlow::expectJson(const QList<std::pair<QString, QString>>& expect)
{
    JsonObject object;
    QByteArray holder;
    for (const auto& [username, end] : expect)
        object[jsonKey(username, holder)] = jsonString(end);
    return writeJsonText(JsonValue(std::move(object)));
}

QCoro::Task<> CompensationFlow::applyConfirmed()
{
    // The busy check keeps a second confirmation from starting another apply while the first waits
    // for its reply.
    if (!m_preview || m_preview->items.isEmpty() || m_busy)
        co_return;
    // A fresh confirmation counts from zero; only finishRest() carries an earlier count over.
    m_doneOffset = 0;
    QList<std::pair<QString, QString>> expect;
    for (const CompensationPreviewItem& item : m_preview->items)
        expect.append({item.username, item.oldEnd});
    // The preview goes in as a copy, so a reset of the member during the request does not touch
    // the values in use.
    co_await applyCompensation(*m_preview, std::move(expect));
}

QCoro::Task<> CompensationFlow::applyCompensation(
    CompensationPreview preview, QList<std::pair<QString, QString>> expect)
{
    QPointer<CompensationFlow> self(this);
    m_busy = true;
    m_errorText.reset();
    // Kept before the request is sent, so that finishRest() can repeat the same apply later.
    m_appliedExpect = expect;
    m_appliedPreview = preview;
    emit changed();
    // Each call draws a new token, so a repeat through finishRest() sends the same expected ends
    // under another one. The template goes out empty when no message is wanted.
    const AgentFields fields{{u"amount"_s, QString::number(preview.amount)}, {u"unit"_s, preview.unit},
        {u"token"_s, newRequestToken()}, {u"expect_json"_s, expectJson(expect)},
        {u"send_message"_s, m_sendMessage ? u"1"_s : u"0"_s},
        {u"template"_s, m_sendMessage ? m_templateText : QString()}};
    auto applying = agentCall(u"compensation_apply"_s, fields, std::chrono::seconds(30), true);
    const ApiResult<JsonObject> reply = co_await applying;
    if (!self)
        co_return;
    // The apply reply is itself the job, whereas a status reply holds it under "job".
    if (reply.isSuccess()) {
        followJob(reply.value());
        co_return;
    }
    // The apply may have started the job all the same.
    auto looking = pollJob();
    // The busy mark stays set during this lookup. If a job is found, followJob() has cleared it
    // and the failed apply is not reported.
    const bool found = co_await looking;
    if (!self || found)
        co_return;
    m_busy = false;
    m_errorText = reply.error().message;
    // A failed finishRest() comes from a later stage and returns to the preview if there still is
    // one, otherwise to the form.
    if (m_stage != CompensationStage::preview)
        m_stage = m_preview ? CompensationStage::preview : CompensationStage::form;
    emit changed();
}

void CompensationFlow::followJob(const JsonObject& job)
{
    // A poll still due or deferred from an earlier job is dropped first, or it would run beside
    // the new one.
    m_pollTimer.stop();
    m_pollDeferred = false;
    m_job = ownedCopy(job);
    m_busy = false;
    m_missedPolls = 0;
    m_stage = CompensationStage::progress;
    emit changed();
    // The first look comes sooner than the steady pace of one second.
    schedulePoll(std::chrono::milliseconds(700));
}

void CompensationFlow::schedulePoll(std::chrono::milliseconds wait)
{
    appClock().noteWait(wait);
    setTimerInterval(m_pollTimer, wait);
    // Starting a running timer restarts it, so there is at most one poll due.
    m_pollTimer.start();
}

QCoro::Task<> CompensationFlow::watchJob()
{
    QPointer<CompensationFlow> self(this);
    const QString token = m_job ? textOf(member(*m_job, "token")) : QString();
    auto reading = agentCall(u"compensation_status"_s, {{u"token"_s, token}}, std::chrono::seconds(10));
    const ApiResult<JsonObject> reply = co_await reading;
    if (!self)
        co_return;
    if (reply.isFailure()) {
        // Failed polls are retried without a limit, as the job may go on while the connection is
        // down. The last known job stays on show, with waits of 2, 3, 4 and then 5 seconds.
        ++m_missedPolls;
        emit changed();
        schedulePoll(compensationPollDelay(m_missedPolls));
        co_return;
    }
    const JsonObject* job = objectIfAny(reply.value(), "job");
    if (!job) {
        // A reply without a job counts as a miss too, but waits a flat 2 seconds however many came
        // before.
        ++m_missedPolls;
        emit changed();
        schedulePoll(compensationPollDelay(m_missedPolls, true));
        co_return;
    }
    const QString state = textOf(member(*job, "state"));
    m_job = ownedCopy(*job);
    // One good reply ends the row of misses and brings back the pace of one second.
    m_missedPolls = 0;
    if (!isEndedJobState(state)) {
        emit changed();
        schedulePoll(compensationPollDelay(0));
        co_return;
    }
    JsonObject outcome;
    if (const JsonObject* result = objectIfAny(*job, "result")) {
        outcome = ownedCopy(*result);
    } else {
        // A job that ended without a result still needs one to show, so it is put together from
        // the job's own counters, with messages marked as off.
        outcome["done"] = countOf(*job, "done");
        outcome["changed"] = countOf(*job, "changed");
        outcome["failed"] = countOf(*job, "failed");
        JsonObject messages;
        messages["off"] = true;
        outcome["messages"] = std::move(messages);
    }
    // Adds what earlier runs finished: 40 before the stop and 10 in this run show as 50. The sum
    // is stored, so a further finishRest() starts from 50.
    outcome["done"] = countOf(outcome, "done") + m_doneOffset;
    outcome["failed"] = countOf(outcome, "failed");
    m_jobResult = std::move(outcome);
    // Both "failed" and "stalled" lead to the stopped stage, and jobDone() is not emitted for
    // them.
    m_stage = state == u"done" ? CompensationStage::result : CompensationStage::stopped;
    emit changed();
    if (state == u"done")
        emit jobDone();
}

QCoro::Task<> CompensationFlow::finishRest()
{
    if (!m_appliedPreview || !m_appliedExpect || m_busy)
        co_return;
    // Set and not added, so trying again after a failed apply does not count the same 40 twice.
    m_doneOffset = m_jobResult ? countOf(*m_jobResult, "done") : 0;
    co_await applyCompensation(*m_appliedPreview, *m_appliedExpect);
}

void CompensationFlow::back()
{
    // While a request is out its reply would still set the stage, so going back has to wait.
    if (m_busy)
        return;
    m_errorText.reset();
    m_preview.reset();
    m_stage = CompensationStage::form;
    emit changed();
}

void CompensationFlow::newRound()
{
    m_preview.reset();
    m_jobResult.reset();
    m_job.reset();
    // Without the expected ends finishRest() does nothing, so a new round cannot repeat the old
    // apply. The amount, unit and template stay for the next one.
    m_appliedExpect.reset();
    m_doneOffset = 0;
    m_stage = CompensationStage::form;
    emit changed();
}

QString CompensationFlow::progressLabel(const QString& language) const
{
    const JsonObject job = m_job.value_or(JsonObject{});
    const QString state = textOf(member(job, "state"));
    if (state == u"messages")
        return appText(language, "comp_prog_messages")
            .replace(u"{n}"_s, QString::number(countOf(job, "msg_n")))
            .replace(u"{total}"_s, QString::number(countOf(job, "msg_total")));
    // Every subscriber dealt with counts, whatever the outcome: 5 done, 1 changed and 2 failed
    // show as 8.
    if (state == u"writing")
        return appText(language, "comp_prog_writing")
            .replace(u"{n}"_s, QString::number(countOf(job, "done") + countOf(job, "changed") + countOf(job, "failed")))
            .replace(u"{total}"_s, QString::number(countOf(job, "total")));
    return appText(language, "comp_loading");
}

// Gives the share that progressLabel() shows in words, such as 8 of 20 as 0.4. It is empty for
// states without a count and for a total below 1, which also rules out a division by zero.
std::optional<double> CompensationFlow::progressRatio() const
{
    const JsonObject job = m_job.value_or(JsonObject{});
    const QString state = textOf(member(job, "state"));
    if (state == u"messages") {
        const qint64 total = countOf(job, "msg_total");
        if (total >= 1)
            return double(countOf(job, "msg_n")) / double(total);
    } else if (state == u"writing") {
        const qint64 total = countOf(job, "total");
        if (total >= 1)
            return double(countOf(job, "done") + countOf(job, "changed") + countOf(job, "failed")) / double(total);
    }
    return std::nullopt;
}

QString CompensationFlow::messagePreview() const
{
    if (!m_preview || m_preview->items.isEmpty())
        return {};
    // A copy, because replace() changes the text in place and the template must keep its
    // placeholders. The first subscriber of the preview serves as the sample.
    QString text = m_templateText.trimmed().isEmpty() ? m_preview->templateText : m_templateText;
    const CompensationPreviewItem& first = m_preview->items.first();
    return text.replace(u"{name}"_s, first.name)
        .replace(u"{amount}"_s, m_preview->amountText)
        .replace(u"{old_end}"_s, formatEndForMessage(first.oldEnd))
        .replace(u"{new_end}"_s, formatEndForMessage(first.newEnd));
}

} // namespace orvex
