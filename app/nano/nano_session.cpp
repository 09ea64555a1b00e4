/*
 * Ties the Nano readings notifier and the common login to the signed-in user, dropping both when
 * one known id gives way to another.
 */
#include "app/nano/nano_session.h"

namespace orvex {

NanoReadingsSession::NanoReadingsSession(NanoReadingsNotifier::ClientSource client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{ }

NanoReadingsNotifier& NanoReadingsSession::notifier()
{
    if (!m_notifier) {
        m_notifier = new NanoReadingsNotifier(m_client, this);
        connect(m_notifier, &NanoReadingsNotifier::versionChanged, this, &NanoReadingsSession::versionChanged);
    }
    return *m_notifier;
}

void NanoReadingsSession::followUserId(const QString& id)
{
    const QString previous = std::exchange(m_userId, id);
    // Going from "" to "7" keeps the notifier, as that is the first id learned; "7" to "8" or to
    // "" discards it.
    if (previous.isEmpty() || previous == id || !m_notifier)
        return;
    m_notifier->dispose();
    delete m_notifier.data();
    // Signalled after the delete, when the QPointer is null, so a listener calling notifier() gets
    // a fresh one.
    emit replaced();
    emit versionChanged(0);
}

void NanoSettingsHolder::set(std::optional<NanoSettings> settings)
{
    if (settings == m_value)
        return;
    m_value = std::move(settings);
    emit changed();
}

void NanoSettingsHolder::followUserId(const QString& id)
{
    const QString previous = std::exchange(m_userId, id);
    if (!previous.isEmpty() && previous != id)
        set(std::nullopt);
}

} // namespace orvex
