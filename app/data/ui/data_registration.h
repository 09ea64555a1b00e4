#pragma once

namespace orvex {

class AreaRegistry;

// The own system's subscriber expiry reminders, over the program's notification schedule.
void registerData(AreaRegistry& registry);

} // namespace orvex
