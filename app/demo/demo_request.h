#pragma once

// One request as the demo answers see it, whichever client it came from, and its fields as texts.

#include "app/base/json.h"
#include "app/net/api_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

namespace orvex {

struct DemoRequest
{
    QByteArray method = "GET";
    // The backend's path from "orvex-api/" on; the panel's path after its base ("token").
    QString path;
    QList<std::pair<QString, QString>> query;
    std::variant<std::monostate, JsonObject, MultipartForm> body;

    static DemoRequest fromApiRequest(const ApiRequest& request);
};

// Field name to text, a later entry replacing an earlier one of the same name in its place.
class DemoFields
{
public:
    void set(const QString& name, const QString& value);
    std::optional<QString> value(const QString& name) const;
    // The field's text, or `fallback` when absent.
    QString text(const QString& name, const QString& fallback = {}) const;
    // The field as a whole number; `fallback` when absent or not a number.
    qint64 number(const QString& name, qint64 fallback) const;
    QStringList names() const;

private:
    QList<std::pair<QString, QString>> m_entries;
};

// The query parameters, then the form's text fields or the body map's entries (files ignored).
DemoFields requestFields(const DemoRequest& request);

} // namespace orvex
