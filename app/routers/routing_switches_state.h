#pragma once

#include "app/net/api_result.h"
#include "app/routers/routing_switches.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class SessionContext;

// What the service routing page shows: the read of the groups, the groups in reply order, the
// groups whose switch runs and the message of each group's last failed switch.
struct RoutingSwitchesView
{
    bool loading = true;
    std::optional<QString> error;
    QList<RoutingSwitchGroup> groups;
    QSet<QString> busyKeys;
    QMap<QString, QString> groupErrors;
    bool operator==(const RoutingSwitchesView&) const = default;
};

// The state of the service routing page over the session: it reads the router's groups and
// switches one group at a time each, always for the router current at the moment of sending.
// Replies that come after the state is gone are dropped.
class RoutingSwitchesState final : public QObject
{
    Q_OBJECT
public:
    explicit RoutingSwitchesState(SessionContext& session, QObject* parent = nullptr);

    const RoutingSwitchesView& view() const { return m_view; }
    // Groups whose state is not "off" ("mixed" counts as on).
    int groupsOn() const;

    // Reads the groups; `initial` shows the placeholders again (start, retry).
    QCoro::Task<> load(bool initial = false);
    // Switches `group` on unless it is exactly "on"; nothing while its switch runs.
    QCoro::Task<> toggle(RoutingSwitchGroup group);
    // One agent command for the router current now.
    QCoro::Task<ApiResult<JsonObject>> sendAction(QString action, QList<std::pair<QString, QString>> data = {});

signals:
    void changed(const orvex::RoutingSwitchesView& previous, const orvex::RoutingSwitchesView& next);
    // A switch succeeded: the page says whether routing went on or off.
    void switched(bool on);

private:
    void update(const std::function<void(RoutingSwitchesView&)>& change);

    QPointer<SessionContext> m_session;
    RoutingSwitchesView m_view;
};

} // namespace orvex
