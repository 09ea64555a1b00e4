#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace orvex {

// Asks for the account's password before its deletion. The password as typed when the user
// confirmed; none on cancel or a tap outside. Confirming needs a password that is not blank.
QCoro::Task<std::optional<QString>> askDeleteAccountPassword(QWidget* context, QString language);

// The dialog's content, for the gallery.
QWidget* createDeleteAccountDialog(const QString& language);

} // namespace orvex
