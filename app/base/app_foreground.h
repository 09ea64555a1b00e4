#pragma once

#include <QObject>

namespace orvex {

// Whether the application is in the foreground (resumed or inactive). The shared ticker and every
// poller read it and stop while it is false. One instance for the whole run.
class AppForeground final : public QObject
{
    Q_OBJECT
public:
    static AppForeground& instance();

    bool value() const { return m_value; }
    // Emits valueChanged only when the value really changes.
    void setValue(bool value);

signals:
    void valueChanged(bool value);

private:
    AppForeground() = default;
    bool m_value = true;
};

} // namespace orvex
