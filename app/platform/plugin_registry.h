#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

namespace orvex {

// Base of every platform service interface. Each interface names itself with a
// `static constexpr const char* kPluginName`; the registry looks services up by that name rather
// than by type, because the host and app.so are separate binaries that do not share type identity.
class Plugin
{
public:
    virtual ~Plugin() = default;
};

class PluginRegistry;

// What a plug-in's registration entry receives: the place to publish its service under its name.
class PluginRegistrar
{
public:
    PluginRegistrar(PluginRegistry& registry, QByteArray name) : m_registry(&registry), m_name(std::move(name)) { }

    const QByteArray& name() const { return m_name; }
    void publish(std::unique_ptr<Plugin> plugin);

private:
    PluginRegistry* m_registry;
    QByteArray m_name;
};

// The platform services of this run, in the order they were registered. The host owns the
// registry and fills it before the application's entry runs; tests fill one with fakes.
class PluginRegistry
{
public:
    PluginRegistry() = default;
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    PluginRegistrar registrarFor(const char* name) { return PluginRegistrar(*this, QByteArray(name)); }

    // Registers `plugin` as the service `name`. Registering a name again replaces the service in its
    // place, so re-running the registration keeps the order.
    void add(const QByteArray& name, std::unique_ptr<Plugin> plugin);

    template <typename T> void add(std::unique_ptr<T> plugin)
    {
        add(QByteArray(T::kPluginName), std::unique_ptr<Plugin>(std::move(plugin)));
    }

    // The service implementing interface T, or nullptr when none is registered.
    template <typename T> T* find() const { return static_cast<T*>(findByName(T::kPluginName)); }

    Plugin* findByName(const char* name) const;
    // Names in registration order.
    QList<QByteArray> names() const;
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QByteArray name;
        std::unique_ptr<Plugin> plugin;
    };
    std::vector<Entry> m_entries;
};

// The registry the application reads its platform services from: the host's, set by the entry
// point, or a test's. Defaults to an empty registry, in which every lookup finds nothing.
PluginRegistry& pluginRegistry();
// Replaces it (the entry point, tests); nullptr restores the empty default. The caller keeps
// ownership.
void setPluginRegistry(PluginRegistry* registry);

} // namespace orvex
