#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvex::sample {

// One profile's queues as the speed tool reads them.
struct AgentProfile
{
    QString name;
    bool found = true;
    QString dlId;
    QString ulId;
    QString dlRate;
    QString ulRate;
    QString nightRate;
    QString dayBurst;
    QString nightBurst;
};

struct AgentRoutingGroup
{
    QString key;
    int count = 1;
    QString state; // "on", "mixed", "off"
};

// A compensation job of the sample backend: its progress is read from the clock.
struct AgentCompensationJob
{
    QString token;
    QDateTime startedAt;
    QList<QString> usernames; // those to compensate
    int changed = 0; // left alone: their end moved since the preview
    qint64 amountSeconds = 0;
    bool sendMessage = false;
    bool stalls = false; // this router stops answering half way
    bool applied = false; // the new ends are written
};

// What the agent tools change on one router of the sample world.
struct AgentRouterState
{
    bool stopped = false;
    QString nanoUsername = QStringLiteral("ubnt");
    QString nanoPassword = QStringLiteral("ubnt-pass");
    QString nanoMode = QStringLiteral("nano");
    QList<AgentProfile> profiles;
    int percentage = 35;
    int dayBurst = 30;
    int nightBurst = 5;
    QString nightStart = QStringLiteral("00:30");
    QString nightEnd = QStringLiteral("07:00");
    QList<AgentRoutingGroup> groups;
    QStringList outageDates;
    QString downTime = QStringLiteral("02:00");
    QString upTime = QStringLiteral("05:30");
    bool outageEnabled = true;
    QString unifiedTime;
    QList<AgentCompensationJob> jobs;
};

class AgentWorld
{
public:
    AgentRouterState& of(qint64 routerId);

private:
    QHash<qint64, AgentRouterState> m_routers;
};

} // namespace orvex::sample
