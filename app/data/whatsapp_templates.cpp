/*
 * Reads and writes a router's message texts and switches under the same five JSON keys, and makes
 * copies with new texts.
 */
#include "app/data/whatsapp_templates.h"

#include "app/base/json_read.h"

namespace orvex {

WhatsAppTemplates WhatsAppTemplates::fromJson(const JsonObject& j)
{
    // The values are matched to the fields by position, so reordering the struct's members would
    // silently swap texts here and in copy().
    return {flexibleBool(member(j, "send_on_clear")), textOf(member(j, "clear_template")),
        textOf(member(j, "reminder_template")), flexibleBool(member(j, "send_on_partial")),
        textOf(member(j, "partial_template"))};
}

JsonObject WhatsAppTemplates::toJson() const
{
    JsonObject o;
    o["send_on_clear"] = sendOnClear;
    setText(o, "clear_template", clearTemplate);
    setText(o, "reminder_template", reminderTemplate);
    o["send_on_partial"] = sendOnPartial;
    setText(o, "partial_template", partialTemplate);
    return o;
}

WhatsAppTemplates WhatsAppTemplates::copy(const QString& clear, const QString& partial, const QString& reminder) const
{
    return {sendOnClear, clear, reminder, sendOnPartial, partial};
}

} // namespace orvex
