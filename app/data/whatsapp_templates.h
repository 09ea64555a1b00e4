#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// A router's WhatsApp debt texts (canonical placeholders) and the two automatic-receipt switches.
struct WhatsAppTemplates
{
    bool sendOnClear = false;
    QString clearTemplate;
    QString reminderTemplate;
    bool sendOnPartial = false;
    QString partialTemplate;

    static WhatsAppTemplates fromJson(const JsonObject& json);
    JsonObject toJson() const;
    // The flags of this record with three new texts.
    WhatsAppTemplates copy(const QString& clear, const QString& partial, const QString& reminder) const;
    bool operator==(const WhatsAppTemplates&) const = default;
};

} // namespace orvex
