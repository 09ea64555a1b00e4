#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::data_routes {
inline constexpr QLatin1StringView whatsAppMessages("/whatsapp");
// The debt-reminder campaign, from the WhatsApp message settings.
inline constexpr QLatin1StringView whatsAppCampaign("/whatsapp-campaign");
// The WhatsApp link of the EarthLink system, from its account menu.
inline constexpr QLatin1StringView earthlinkWhatsAppLink("/whatsapp-link/earthlink");
} // namespace orvex::data_routes
