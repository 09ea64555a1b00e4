#include "app/kit/reduced_motion.h"

namespace orvex {

ReducedMotion& ReducedMotion::instance()
{
    static ReducedMotion* motion = new ReducedMotion; // lives for the whole run
    return *motion;
}

void ReducedMotion::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

} // namespace orvex
