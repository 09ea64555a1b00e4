#pragma once

#include <QAbstractButton>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class AppController;
struct AppState;

// What the options sheet is worked out from when it opens: the system of the router in view,
// whether a collector looks at it, and the route of the debt prices page he may open (empty: none).
struct DebtsOptionsContext
{
    QString system; // "orvex", "earthlink" or "sas4"
    bool collector = false;
    QString pricesRoute;
    // The row another area places under the collectors entry (a panel's collector access switch).
    QString collectorsRowRoute;
};
DebtsOptionsContext debtsOptionsContextOf(const AppState& state);

// The sheet's entries in order: "reports", "prices", "sas4_restore", "my_collections",
// "collectors".
QStringList debtsOptionEntries(const DebtsOptionsContext& context);

// One row of the sheet: a tinted icon box, a bold title and an optional subtitle.
class DebtsOptionRow final : public QAbstractButton
{
    Q_OBJECT
public:
    DebtsOptionRow(const QString& id, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QString id() const { return m_id; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QString m_subtitle;
};

// The content of the sheet; a tap on a row closes the sheet with the row's id.
class DebtsOptionsSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit DebtsOptionsSheet(const DebtsOptionsContext& context, QWidget* parent = nullptr);
    QList<DebtsOptionRow*> rows() const;
};

// Opens the sheet over `context` and, once it closed, runs the chosen entry from the debts screen
// (pages go on the screen's navigator, not the sheet's).
QCoro::Task<> showDebtsOptions(QWidget* context, AppController* controller);
// Runs one entry as the sheet does after it closed.
void runDebtsOption(const QString& id, const DebtsOptionsContext& context);

} // namespace orvex
