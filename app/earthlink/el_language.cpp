/*
 * Keeps the chosen language in memory and passes changes to a storage callback. The stored text is
 * read once, in the constructor, and either callback may be empty.
 */
#include "app/earthlink/el_language.h"

namespace orvex {

EarthlinkLanguage::EarthlinkLanguage(
    std::function<std::optional<QString>()> read, std::function<void(const QString&)> write, QObject* parent)
    : QObject(parent), m_write(std::move(write))
{
    // An empty stored text follows the application's language.
    if (read)
        if (const std::optional<QString> stored = read(); stored && !stored->trimmed().isEmpty())
            m_state = stored->trimmed();
}

void EarthlinkLanguage::set(const QString& code)
{
    if (m_state == code)
        return;
    // The state changes before the signal, so a slot that calls state() gets the new code.
    m_state = code;
    emit changed();
    if (m_write)
        m_write(code);
}

} // namespace orvex
