/*
 * Collects outbox kinds and sign-out keys in the order they are added; a repeated key is dropped,
 * while a repeated kind is only asserted against.
 */
#include "app/net/session_registry.h"

#include <QtGlobal>

namespace orvex {

void SessionRegistry::addOutboxKind(OutboxKind kind)
{
    // Two areas claiming one kind would replay each other's operations.
    Q_ASSERT(!outboxKind(kind.kind));
    m_outboxKinds.append(std::move(kind));
}

const OutboxKind* SessionRegistry::outboxKind(const QString& kind) const
{
    // The result points into the list, so it holds only until the next `addOutboxKind`.
    for (const OutboxKind& known : m_outboxKinds)
        if (known.kind == kind)
            return &known;
    return nullptr;
}

void SessionRegistry::addSignOutKeys(const QStringList& keys)
{
    for (const QString& key : keys)
        if (!m_signOutKeys.contains(key))
            m_signOutKeys.append(key);
}

} // namespace orvex
