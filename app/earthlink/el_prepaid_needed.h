#pragma once

// What EarthLink says a reseller needs per plan: how many subscribers are about to expire, how
// many prepaid cards he holds and still needs, and a card's price ("home/PrepaidNeeded"). Every
// simple field of a row is shown, labelled from its key.

#include "app/base/json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

// The rows of the answer: its "itemsList", else "items", else its first list member, else none; a
// bare list as it is; only the objects of the list.
QList<JsonObject> prepaidNeededRows(const JsonValue& answer);
QCoro::Task<QList<JsonObject>> fetchPrepaidNeeded(std::shared_ptr<EarthlinkClient> client);

// The plan's name under the first of its seven keys with a value, trimmed; "—" when none.
QString prepaidNeededTitle(const JsonObject& row);
// Whether a field is shown as a line: not a name key, a simple value, its key not ending in "index"
// or "id" (so "paid" is not shown either).
bool prepaidFieldShown(std::string_view key, const JsonValue& value);
// "Cards needed" and the other known keys; any other key with a space before each capital that
// follows a small letter.
QString prepaidFieldLabel(const QString& lang, const QString& key);

class ElPrepaidNeededState final : public QObject
{
    Q_OBJECT
public:
    explicit ElPrepaidNeededState(std::function<std::shared_ptr<EarthlinkClient>()> client, QObject* parent = nullptr);

    // The rows stay while a reload runs; a failure replaces them by its message.
    QCoro::Task<> load();
    // None until the first answer.
    const std::optional<QList<JsonObject>>& rows() const { return m_rows; }
    const QString& error() const { return m_error; }

signals:
    void changed();

private:
    std::function<std::shared_ptr<EarthlinkClient>()> m_client;
    std::optional<QList<JsonObject>> m_rows;
    QString m_error;
};

} // namespace orvex
