/*
 * Keeps the view of one router's routing switches and changes it by agent commands. Loading and
 * toggling both send through sendAction and write through update, which compares the views and
 * signals real changes only. A toggle marks its key busy, sends the wanted state and takes over
 * the groups from the reply; some failures trigger a quiet reload instead. Both coroutines hold a
 * guarded pointer to the object, because it may be destroyed while they wait.
 */
#include "app/routers/routing_switches_state.h"

#include "app/base/json_read.h"
#include "app/net/session_context.h"
#include "app/routers/routers_api.h"

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The groups of a reply's data, or the reason they cannot be read.
std::variant<QList<RoutingSwitchGroup>, QString> groupsOfReply(const JsonObject& data)
{
    // Turns the parser's exception into text, so a malformed list can be shown like any other load
    // error.
    try {
        return parseRoutingSwitchGroups(member(data, "groups"));
    } catch (const JsonFormatError& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

RoutingSwitchesState::RoutingSwitchesState(SessionContext& session, QObject* parent)
    : QObject(parent), m_session(&session)
{ }

// A "mixed" group counts as on: states on, mixed and off give 2.
int RoutingSwitchesState::groupsOn() const
{
    return int(std::count_if(
        m_view.groups.cbegin(), m_view.groups.cend(), [](const RoutingSwitchGroup& g) { return g.state != u"off"; }));
}

void RoutingSwitchesState::update(const std::function<void(RoutingSwitchesView&)>& change)
{
    // The change works on a copy, so the old view stays available for the comparison and the
    // signal.
    RoutingSwitchesView next = m_view;
    change(next);
    if (next == m_view)
        return;
    // The new view is in place before the signal, so a slot that reads the state already sees it.
    const RoutingSwitchesView previous = std::exchange(m_view, next);
    emit changed(previous, m_view);
}

// The parameters are taken by value because a coroutine may outlive the caller's temporaries. With
// no session or client it fails at once without sending anything.
QCoro::Task<ApiResult<JsonObject>> RoutingSwitchesState::sendAction(
    QString action, QList<std::pair<QString, QString>> data)
{
    if (!m_session || !m_session->client())
        co_return ApiFailure{ApiError::transportFailure()};
    const RoutersApi api(m_session->client());
    auto sending = api.agentAction(m_session->router().id, action, data);
    co_return co_await sending;
}

QCoro::Task<> RoutingSwitchesState::load(bool initial)
{
    QPointer<RoutingSwitchesState> self(this);
    // A quiet reload skips this and keeps the present loading and error values until its reply
    // arrives.
    if (initial)
        update([](RoutingSwitchesView& v) {
            v.loading = true;
            v.error.reset();
        });
    auto reading = sendAction(u"routing_switches_list"_s);
    const ApiResult<JsonObject> reply = co_await reading;
    if (!self)
        co_return;
    // Groups already shown and their errors are kept; only the general error is set.
    if (reply.isFailure()) {
        update([&](RoutingSwitchesView& v) {
            v.loading = false;
            v.error = reply.error().message;
        });
        co_return;
    }
    const auto groups = groupsOfReply(reply.value());
    if (const auto* why = std::get_if<QString>(&groups)) {
        update([&](RoutingSwitchesView& v) {
            v.loading = false;
            v.error = *why;
        });
        co_return;
    }
    // A successful load also clears the errors of single groups, which is why toggle saves them
    // before it reloads.
    update([&](RoutingSwitchesView& v) {
        v.loading = false;
        v.error.reset();
        v.groups = std::get<QList<RoutingSwitchGroup>>(groups);
        v.groupErrors.clear();
    });
}

QCoro::Task<> RoutingSwitchesState::toggle(RoutingSwitchGroup group)
{
    // Only the same service is refused while its command runs; other services can be toggled
    // meanwhile.
    if (m_view.busyKeys.contains(group.key))
        co_return;
    QPointer<RoutingSwitchesState> self(this);
    // A "mixed" group is switched fully on; only "on" leads to off.
    const bool on = group.state != u"on";
    update([&](RoutingSwitchesView& v) {
        v.busyKeys.insert(group.key);
        v.groupErrors.remove(group.key);
    });
    auto sending = sendAction(u"routing_switch_set"_s, {{u"key"_s, group.key}, {u"on"_s, on ? u"1"_s : u"0"_s}});
    const ApiResult<JsonObject> reply = co_await sending;
    if (!self)
        co_return;
    // The busy mark goes in the same update that records the error, so listeners get one change,
    // not two.
    if (reply.isFailure()) {
        const ApiError error = reply.error();
        update([&](RoutingSwitchesView& v) {
            v.busyKeys.remove(group.key);
            v.groupErrors.insert(group.key, error.message);
        });
        if (error.offline || error.code == 404) {
            // Read what the router now reports, keeping the failures under the fresh states.
            const QMap<QString, QString> failures = m_view.groupErrors;
            auto reading = load(false);
            co_await reading;
            if (!self)
                co_return;
            // Puts the saved errors back after the reload, including those of other services. If
            // the reload failed, they were never cleared and this changes nothing.
            update([&](RoutingSwitchesView& v) {
                for (auto it = failures.cbegin(); it != failures.cend(); ++it)
                    v.groupErrors.insert(it.key(), it.value());
            });
        }
        co_return;
    }
    const JsonObject& data = reply.value();
    const JsonValue* listed = member(data, "groups");
    // Empty when the reply has no list; in that case, and when the list cannot be read, the groups
    // shown stay as they were.
    const auto groups = listed && listed->is_array() ? std::optional(groupsOfReply(data)) : std::nullopt;
    update([&](RoutingSwitchesView& v) {
        v.busyKeys.remove(group.key);
        if (groups)
            if (const auto* list = std::get_if<QList<RoutingSwitchGroup>>(&*groups))
                v.groups = *list;
    });
    // Comes after the update, so the key is no longer busy when listeners react. The value is the
    // direction that was asked for, not one read from the reply.
    emit switched(on);
}

} // namespace orvex
