#pragma once

#include "app/net/api_result.h"
#include "app/net/pending_operation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvex {

class BackendClient;

// One kind of queued operation: how the session's outbox sends it again, and how the queue
// shows it.
struct OutboxKind
{
    enum class Tone { neutral, success, accent, amber };
    // Sends the operation with the session's client; its op_id makes a repeat harmless.
    using Replay
        = std::function<QCoro::Task<CommandResult>(std::shared_ptr<BackendClient> client, PendingOperation operation)>;

    QString kind;
    Replay replay;
    const char* labelKey = "pending_sync_label";
    // A glyph of the kit's icon font (a member of `Icon`); 0: the queue's own.
    char16_t icon = 0;
    Tone tone = Tone::neutral;
};

// What the areas hand the session: the kinds of their queued operations and the preference keys
// they forget when the account signs out. Filled once before the session starts, read after.
class SessionRegistry
{
public:
    void addOutboxKind(OutboxKind kind);
    // None: a kind this version does not know (the outbox keeps it for a version that does).
    const OutboxKind* outboxKind(const QString& kind) const;
    const QList<OutboxKind>& outboxKinds() const { return m_outboxKinds; }

    void addSignOutKeys(const QStringList& keys);
    const QStringList& signOutKeys() const { return m_signOutKeys; }

private:
    QList<OutboxKind> m_outboxKinds;
    QStringList m_signOutKeys;
};

} // namespace orvex
