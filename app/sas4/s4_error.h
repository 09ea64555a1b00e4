#pragma once

// The one failure a SAS4 panel call throws: a text that can be shown as it is, the panel's or the
// HTTP status, and what kind of failure it was.

#include "app/base/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace orvex {

class Sas4Error : public std::exception
{
public:
    Sas4Error(QString message, int code = 0, QString kind = {}, bool network = false)
        : message(std::move(message)), code(code), kind(std::move(kind)), network(network)
    {
        m_what = this->message.toStdString();
    }
    const char* what() const noexcept override { return m_what.c_str(); }

    // In the SAS4 language.
    QString message;
    // The panel's status, the HTTP status or 0.
    int code = 0;
    // "cloudflare", "not_sas", "redirect", "otp", "otp_wrong", "unauthorized", "orvex_unauthorized",
    // "panel_changed", the panel's own message key, or empty.
    QString kind;
    // The panel could not be reached or did not answer.
    bool network = false;
    // The decoded answer of a refusal.
    std::optional<JsonObject> body;

private:
    std::string m_what;
};

} // namespace orvex
