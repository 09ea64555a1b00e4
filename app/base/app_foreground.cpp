#include "app/base/app_foreground.h"

namespace orvex {

AppForeground& AppForeground::instance()
{
    static AppForeground* foreground = new AppForeground; // lives for the whole run
    return *foreground;
}

void AppForeground::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

} // namespace orvex
