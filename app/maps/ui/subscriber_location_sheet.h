#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace orvex {

class AppController;

// A subscriber's location sheet (from a debtor's card): his place under a small map with his debt,
// or the prompt to set it; open his location page, navigate there, set or move it. What it opens
// comes once the sheet has gone. Completes with whether his place changed.
QCoro::Task<bool> showSubscriberLocationSheet(QWidget* context, AppController& controller, QString displayName,
    QString phone, QString routerId, QString locationUsername, std::optional<qint64> debt = std::nullopt);

} // namespace orvex
