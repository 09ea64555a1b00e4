#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orvex {

class AppController;

// One entry of the view options sheet: the subscriber view it opens, its label, icon and colour.
struct ShellViewOption
{
    QString viewKey;
    QString label;
    Icon icon;
    QColor color;
};

// The eight subscriber views the shell offers, in the order shown, labelled in `language`.
QList<ShellViewOption> shellViewOptions(const QString& language);

// The sheet of the shell's list button: the eight views in rows of two; a tap closes the sheet
// with the view's key.
class ViewOptionsSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ViewOptionsSheet(const QString& language, QWidget* parent = nullptr);
};

// The choice between a one-day test user and a monthly subscriber; closes with "test" or "monthly".
class UserTypeSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit UserTypeSheet(const QString& language, QWidget* parent = nullptr);
};

// Shows the view options and opens the subscribers list on the chosen view.
QCoro::Task<> openViewOptionsSheet(QWidget* context, AppController& controller);
// The add-subscriber flow of the shell: the user type, then the add form for the current router;
// an added subscriber reloads the dashboard.
QCoro::Task<> openAddSubscriber(QWidget* context, AppController& controller);

} // namespace orvex
