#pragma once

#include "app/subscribers/reseller_dashboard.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class LiveTrafficModel;
QCoro::Task<> openGraphSettings(QWidget* context, QPointer<LiveTrafficModel> model);

// One interface to pick: a status dot (red disabled, green running, grey down), the name in a
// fixed-width face with its type under it, the status word, and a check while it is the selected one.
class InterfacePickRow final : public QAbstractButton
{
    Q_OBJECT
public:
    InterfacePickRow(const RouterInterface& iface, bool selected, QWidget* parent = nullptr);

    const RouterInterface& interface() const { return m_iface; }
    bool isSelected() const { return m_selected; }
    QString statusWord() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor statusColour() const;

    RouterInterface m_iface;
    bool m_selected;
};

// The searchable list of the sheets: a search field with a clear button, then, while the query is
// empty, the hint with the number of interfaces, else the matches or "no match".
class InterfaceSearch final : public QWidget
{
    Q_OBJECT
public:
    InterfaceSearch(QList<RouterInterface> interfaces, QString selected, QWidget* parent = nullptr);

    void setInterfaces(QList<RouterInterface> interfaces, QString selected);
    DecoratedTextField* field() const { return m_field; }
    QList<InterfacePickRow*> rows() const;

signals:
    void picked(const QString& name);

private:
    void rebuild();

    QList<RouterInterface> m_interfaces;
    QString m_selected;
    DecoratedTextField* m_field;
    QWidget* m_clear;
    QVBoxLayout* m_list;
};

// The graph settings over the live card's state: the main interface (the current one, a search
// to choose another), the feeder interfaces with rename and delete, and "Add feeder". Everything
// changes the card at once; the sheet rebuilds and stays open.
class GraphSettingsSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit GraphSettingsSheet(LiveTrafficModel& model, QWidget* parent = nullptr);

    InterfaceSearch* search() const { return m_search; }
    // The manager's pick of the main interface (a feeder of that name stops being one).
    void choose(const QString& name);
    QCoro::Task<> rename(QString name);
    void remove(const QString& name);

private:
    friend QCoro::Task<> openGraphSettings(QWidget* context, QPointer<LiveTrafficModel> model);
    void rebuildCurrent();
    void rebuildFeeders();

    QPointer<LiveTrafficModel> m_model;
    InterfaceSearch* m_search;
    QVBoxLayout* m_current;
    QVBoxLayout* m_feeders;
};

// Shows the graph settings as a sheet (72 % of the window, pulled between 45 % and 95 %) and
// completes when it closes; with no interface listed it opens nothing.
QCoro::Task<> openGraphSettings(QWidget* context, QPointer<LiveTrafficModel> model);
// The picker of a new feeder and its label: true when one was added (with the metric "tx"). With no
// interface left it says so for 4 s and adds nothing.
QCoro::Task<bool> addFeederFlow(QWidget* context, QPointer<LiveTrafficModel> model);
// The feeder label dialog: none when cancelled, else the typed text (its blanks dropped) or the
// interface's name when that leaves nothing.
QCoro::Task<std::optional<QString>> askFeederLabel(QWidget* context, QString initial, QString name);

} // namespace orvex
