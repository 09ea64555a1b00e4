/*
 * Loads a router's outage schedule from the backend into editable fields and writes the edited
 * fields back. The setters and date edits change only the local copy; nothing reaches the backend
 * until save sends what saveFields builds. The changed signal tells the view to read the state
 * again, while refused and failed carry the text to show. Both coroutines keep a QPointer to the
 * model, as it can be destroyed while they wait for a reply.
 */
#include "app/agent/isp_outage_model.h"

#include "app/agent/agent_api.h"
#include "app/agent/agent_tools_model.h"
#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

// Today starts from the app's clock, so it has a value before the first reply; loadConfig replaces
// it when the backend sends its own.
IspOutageModel::IspOutageModel(SessionContext& session, QObject* parent)
    : QObject(parent), m_session(&session), m_today(formatYmd(appClock().now().date()))
{ }

QCoro::Task<> IspOutageModel::loadConfig()
{
    QPointer<IspOutageModel> self(this);
    const QString router = m_session ? m_session->router().id : QString();
    if (router.isEmpty()) {
        m_loading = false;
        m_error = appText(sessionLanguage(), "no_router_selected");
        emit changed();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    emit changed();
    auto reading = AgentApi(m_session->client()).action(router, u"isp_outage_get_config"_s);
    const ApiResult<JsonObject> reply = co_await reading;
    // The router may have been switched during the wait. Such a reply is dropped, or one router's
    // schedule would land in the fields of another.
    if (!self || !m_session || m_session->router().id != router)
        co_return;
    m_loading = false;
    if (reply.isFailure()) {
        m_error = reply.error().message;
        emit changed();
        co_return;
    }
    const JsonObject& data = reply.value();
    m_dates.clear();
    if (const JsonArray* dates = arrayIfAny(data, "dates"))
        for (const JsonValue& d : *dates)
            m_dates.append(textOf(&d));
    const JsonValue* down = member(data, "down_time");
    const JsonValue* up = member(data, "up_time");
    // A missing or null time becomes the default, 6:00 for the disconnect and 12:00 for the
    // restore.
    m_downTime = down && !down->is_null() ? parseHm(textOf(down)) : TimeOfDay{6, 0};
    m_upTime = up && !up->is_null() ? parseHm(textOf(up)) : TimeOfDay{12, 0};
    m_enabled = isJsonTrue(member(data, "enabled"));
    if (const QString today = textOf(member(data, "today")); !today.isEmpty())
        m_today = today;
    // Counts sent as decimal text are read too; anything else is 0.
    m_pppoeTotal = intFromNumberOrText(member(data, "pppoe_total"));
    m_pppoeDisabled = intFromNumberOrText(member(data, "pppoe_disabled"));
    emit changed();
}

QList<std::pair<QString, QString>> IspOutageModel::saveFields() const
{
    return {{u"dates"_s, outageDatesJson(m_dates)}, {u"down_time"_s, formatHm(m_downTime)},
        {u"up_time"_s, formatHm(m_upTime)}, {u"enabled"_s, m_enabled ? u"1"_s : u"0"_s}};
}

QCoro::Task<std::optional<QString>> IspOutageModel::save()
{
    QPointer<IspOutageModel> self(this);
    // The test is strict and knows no midnight: equal times are refused, and so is a disconnect at
    // 22:00 with a restore at 02:00.
    if (!(formatHm(m_downTime) < formatHm(m_upTime))) {
        emit refused(appText(sessionLanguage(), "isp_outage_time_order"));
        co_return std::nullopt;
    }
    const QString router = m_session ? m_session->router().id : QString();
    // Without a router, or while an earlier save still runs, this ends with no signal at all.
    if (router.isEmpty() || m_saving)
        co_return std::nullopt;
    m_saving = true;
    emit changed();
    auto saving = AgentApi(m_session->client()).action(router, u"isp_outage_save_config"_s, saveFields());
    const ApiResult<JsonObject> reply = co_await saving;
    if (!self)
        co_return std::nullopt;
    // Cleared before the result is looked at, so a failed save can be tried again.
    m_saving = false;
    emit changed();
    if (reply.isFailure()) {
        emit failed(reply.error().message);
        co_return std::nullopt;
    }
    co_return agentActionMessage(reply.value(), m_session ? m_session->language() : u"ar"_s);
}

bool IspOutageModel::addDate(const QDate& date)
{
    const QString text = formatYmd(date);
    if (m_dates.contains(text)) {
        emit refused(appText(sessionLanguage(), "isp_outage_date_duplicate"));
        return false;
    }
    m_dates.append(text);
    // Sorted after each add, so the order of picking does not matter; removing a date keeps the
    // order.
    std::sort(m_dates.begin(), m_dates.end());
    emit changed();
    return true;
}

void IspOutageModel::removeDate(const QString& date)
{
    m_dates.removeAll(date);
    emit changed();
}

void IspOutageModel::setDownTime(TimeOfDay time)
{
    m_downTime = time;
    emit changed();
}

void IspOutageModel::setUpTime(TimeOfDay time)
{
    m_upTime = time;
    emit changed();
}

void IspOutageModel::setEnabled(bool on)
{
    m_enabled = on;
    emit changed();
}

} // namespace orvex
