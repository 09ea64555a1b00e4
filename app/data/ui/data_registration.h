#pragma once

namespace orvex {

class AreaRegistry;

// The own system's subscriber expiry reminders, over the program's notification schedule, and
// the WhatsApp link, alerts and message settings pages.
void registerData(AreaRegistry& registry);

} // namespace orvex
