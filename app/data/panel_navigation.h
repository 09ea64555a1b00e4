#pragma once

#include "app/base/enums.h"
#include "app/base/providers.h"

#include <QObject>

namespace orvex {

// One app-wide navigation choice of the panel shells (a tab, a list's filter).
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

// The tab of the EarthLink and SAS4 shells and the filter their subscriber lists start from; a
// tapped notification sets them.
inline const Provider<NavigationChoice<ElTab>> elTabProvider{
    "elTabProvider", [](ProviderScope&) { return std::make_shared<NavigationChoice<ElTab>>(ElTab::dashboard); }};
inline const Provider<NavigationChoice<S4Tab>> s4TabProvider{
    "s4TabProvider", [](ProviderScope&) { return std::make_shared<NavigationChoice<S4Tab>>(S4Tab::dashboard); }};
inline const Provider<NavigationChoice<ElUsersFilter>> elUsersFilterProvider{"elUsersFilterProvider",
    [](ProviderScope&) { return std::make_shared<NavigationChoice<ElUsersFilter>>(ElUsersFilter::all); }};
inline const Provider<NavigationChoice<S4UsersFilter>> s4UsersFilterProvider{"s4UsersFilterProvider",
    [](ProviderScope&) { return std::make_shared<NavigationChoice<S4UsersFilter>>(S4UsersFilter::all); }};

} // namespace orvex
