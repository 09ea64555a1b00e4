#pragma once

#include <QObject>

namespace orvex {

// The platform's accessibility wish for reduced motion. The desktop offers nothing to read, so it
// starts off; a setting or a test switches it, and decorative motion follows at once.
class ReducedMotion final : public QObject
{
    Q_OBJECT
public:
    static ReducedMotion& instance();

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void changed(bool value);

private:
    ReducedMotion() = default;
    bool m_value = false;
};

inline bool reducedMotion()
{
    return ReducedMotion::instance().value();
}

} // namespace orvex
