#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

inline constexpr const char* kElLanguageKey = "el_lang_v1";

// The language the panel systems' screens use (none: the application's own), kept in the
// preferences store under "el_lang_v1"; the root applies it while EarthLink or SAS4 is current.
class EarthlinkLanguage final : public QObject
{
    Q_OBJECT
public:
    EarthlinkLanguage(std::function<std::optional<QString>()> read, std::function<void(const QString&)> write,
        QObject* parent = nullptr);

    const std::optional<QString>& state() const { return m_state; }
    // At once on screen, then stored.
    void set(const QString& code);

signals:
    void changed();

private:
    std::function<void(const QString&)> m_write;
    std::optional<QString> m_state;
};

} // namespace orvex
