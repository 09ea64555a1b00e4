#pragma once

#include "app/agent/agent_records.h"
#include "app/net/area_api.h"
#include "app/routers/routers_api.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace orvex {

// The fields of one agent command after router_id and action, in the order they are sent.
using AgentFields = QList<std::pair<QString, QString>>;

// The agent tools' endpoints: the router's agent info, the one command endpoint and the backup.
class AgentApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<AgentInfo>> info(const QString& routerId) const;
    // The command endpoint reads its own envelope: any status, "success" gives the data (empty
    // when it is none) with "message" set to the reply's message.
    QCoro::Task<ApiResult<JsonObject>> action(
        const QString& routerId, const QString& action, AgentFields data = {}, AgentActionOptions options = {}) const;
    QCoro::Task<ApiResult<QList<BackupSubscriber>>> backupSubscribers(const QString& routerId) const;
    // The backup file itself. Only a successful reply that is no envelope and no page is the file;
    // anything else is an error with its message.
    QCoro::Task<ApiResult<QByteArray>> downloadBackup(
        const QString& routerId, const QString& fileName, const std::optional<QStringList>& names) const;
};

// What a download's reply is: the file, or the failure to show.
ApiResult<QByteArray> backupFileOf(const HttpResult& result);

} // namespace orvex
