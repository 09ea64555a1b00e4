#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orvex {

class ProviderScope;

// Raised when a provider is read that has neither an override nor a way to create its value.
class ProviderError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// A lazily created value, one per scope, with an optional default factory. Declared once as a
// process-wide constant (`inline const Provider<AppController> appStateProvider{...}`) and read
// through the ProviderScope: `scope.read(appStateProvider)`.
template <typename T> class Provider
{
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderScope&)>;

    // A provider that must be overridden; reading it without an override fails with `missingMessage`.
    explicit Provider(const char* name, QString missingMessage = QStringLiteral("Override in main()"))
        : m_name(name), m_missingMessage(std::move(missingMessage))
    { }
    Provider(const char* name, Factory create) : m_name(name), m_create(std::move(create)) { }

    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const char* name() const { return m_name; }
    const Factory& factory() const { return m_create; }
    const QString& missingMessage() const { return m_missingMessage; }

private:
    const char* m_name;
    Factory m_create;
    QString m_missingMessage;
};

// A provider of one value per argument (`scope.read(subscriberProvider, username)`); `Arg` needs
// operator<.
template <typename T, typename Arg> class ProviderFamily
{
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderScope&, const Arg&)>;

    ProviderFamily(const char* name, Factory create) : m_name(name), m_create(std::move(create)) { }
    explicit ProviderFamily(const char* name, QString missingMessage = QStringLiteral("Override in main()"))
        : m_name(name), m_missingMessage(std::move(missingMessage))
    { }

    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const char* name() const { return m_name; }
    const Factory& factory() const { return m_create; }
    const QString& missingMessage() const { return m_missingMessage; }

private:
    const char* m_name;
    Factory m_create;
    QString m_missingMessage;
};

// Holds the values of providers for one run of the UI (AppRoot owns the application's scope; each
// test builds its own). Values are created on first read, kept until the scope goes, and destroyed
// in the reverse order of their creation, so a value outlives everything created after it.
// The scope created last is `current()`, for code that has no scope at hand. UI thread only.
class ProviderScope
{
public:
    ProviderScope() : m_previous(s_current) { s_current = this; }
    ~ProviderScope()
    {
        clear();
        if (s_current == this)
            s_current = m_previous;
    }
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;

    // The innermost live scope; fails when there is none.
    static ProviderScope& current()
    {
        if (!s_current)
            throw ProviderError("No ProviderScope exists: create one in main() or in the test");
        return *s_current;
    }
    static bool hasCurrent() { return s_current != nullptr; }

    // Overrides, set before the first read of the provider.
    template <typename T> void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value)
    {
        m_overrides[&provider] = [value](ProviderScope&) -> std::shared_ptr<void> { return value; };
    }
    template <typename T> void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory create)
    {
        m_overrides[&provider] = [create](ProviderScope& scope) -> std::shared_ptr<void> { return create(scope); };
    }
    template <typename T, typename Arg>
    void overrideWith(const ProviderFamily<T, Arg>& family, typename ProviderFamily<T, Arg>::Factory create)
    {
        m_familyOverrides[&family] = std::make_shared<typename ProviderFamily<T, Arg>::Factory>(std::move(create));
    }

    template <typename T> T& read(const Provider<T>& provider)
    {
        if (auto it = m_values.find(&provider); it != m_values.end())
            return *static_cast<T*>(it.value().get());
        std::shared_ptr<void> value;
        if (auto over = m_overrides.find(&provider); over != m_overrides.end())
            value = over.value()(*this);
        else if (provider.factory())
            value = provider.factory()(*this);
        else
            throw ProviderError(std::string(provider.name()) + ": " + provider.missingMessage().toStdString());
        if (!value)
            throw ProviderError(std::string(provider.name()) + ": created no value");
        return *static_cast<T*>(store(&provider, std::move(value)));
    }

    template <typename T, typename Arg> T& read(const ProviderFamily<T, Arg>& family, const Arg& arg)
    {
        using Members = std::map<Arg, std::shared_ptr<void>>;
        auto& slot = m_families[&family];
        if (!slot)
            slot = std::make_shared<Members>();
        auto& members = *static_cast<Members*>(slot.get());
        if (auto it = members.find(arg); it != members.end())
            return *static_cast<T*>(it->second.get());

        std::shared_ptr<T> value;
        if (auto over = m_familyOverrides.find(&family); over != m_familyOverrides.end())
            value = (*static_cast<typename ProviderFamily<T, Arg>::Factory*>(over.value().get()))(*this, arg);
        else if (family.factory())
            value = family.factory()(*this, arg);
        else
            throw ProviderError(std::string(family.name()) + ": " + family.missingMessage().toStdString());
        if (!value)
            throw ProviderError(std::string(family.name()) + ": created no value");
        T* raw = value.get();
        members.emplace(arg, value);
        m_order.append(value); // keeps creation order for teardown
        return *raw;
    }

    template <typename T> bool contains(const Provider<T>& provider) const { return m_values.contains(&provider); }

    // Drops the value so the next read creates it again.
    template <typename T> void invalidate(const Provider<T>& provider)
    {
        if (auto it = m_values.find(&provider); it != m_values.end()) {
            const std::shared_ptr<void> value = it.value();
            m_values.erase(it);
            m_order.removeOne(value);
        }
    }

    // Destroys every value, the newest first.
    void clear()
    {
        m_values.clear();
        m_families.clear();
        while (!m_order.isEmpty())
            m_order.removeLast();
    }

private:
    void* store(const void* key, std::shared_ptr<void> value)
    {
        void* raw = value.get();
        m_values.insert(key, value);
        m_order.append(std::move(value));
        return raw;
    }

    inline static ProviderScope* s_current = nullptr;
    ProviderScope* m_previous;
    QHash<const void*, std::function<std::shared_ptr<void>(ProviderScope&)>> m_overrides;
    QHash<const void*, std::shared_ptr<void>> m_familyOverrides;
    QHash<const void*, std::shared_ptr<void>> m_values;
    QHash<const void*, std::shared_ptr<void>> m_families;
    QList<std::shared_ptr<void>> m_order;
};

} // namespace orvex
