#pragma once

#include <QObject>

namespace orvex {

// One app-wide navigation choice of the panel shells (a tab, a list's filter); each area offers its
// own as providers.
class NavigationChoiceBase : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

template <typename E> class NavigationChoice final : public NavigationChoiceBase
{
public:
    explicit NavigationChoice(E initial) : m_value(initial) { }
    E state() const { return m_value; }
    void set(E value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed();
    }

private:
    E m_value;
};

} // namespace orvex
