/*
 * Stores services by name in a vector that owns them, and keeps one file-level pointer to the
 * registry in use, which falls back to an empty one and so is never null.
 */
#include "app/platform/plugin_registry.h"

#include <algorithm>

namespace orvex {

void PluginRegistrar::publish(std::unique_ptr<Plugin> plugin)
{
    m_registry->add(m_name, std::move(plugin));
}

void PluginRegistry::add(const QByteArray& name, std::unique_ptr<Plugin> plugin)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    // Assigning destroys the service held before, so pointers that findByName gave out for this
    // name stop being valid.
    if (it != m_entries.end())
        it->plugin = std::move(plugin);
    else
        m_entries.push_back({name, std::move(plugin)});
}

Plugin* PluginRegistry::findByName(const char* name) const
{
    for (const Entry& e : m_entries) {
        // QByteArray compares the characters here, not the addresses.
        if (e.name == name)
            return e.plugin.get();
    }
    return nullptr;
}

QList<QByteArray> PluginRegistry::names() const
{
    QList<QByteArray> names;
    for (const Entry& e : m_entries)
        names.append(e.name);
    return names;
}

namespace {
PluginRegistry g_emptyRegistry;
PluginRegistry* g_registry = &g_emptyRegistry;
} // namespace

PluginRegistry& pluginRegistry()
{
    return *g_registry;
}

void setPluginRegistry(PluginRegistry* registry)
{
    g_registry = registry ? registry : &g_emptyRegistry;
}

} // namespace orvex
