#pragma once

#include "app/debts/debts_log.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QScrollArea>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvex {

class CircularSpinner;

// The text of a log entry's card.
struct LogEntrySummary
{
    QString title;
    QStringList details;
    QString expiry;
};

LogEntrySummary describeLogEntry(const OperationLogEntry& entry, const QString& language);
// "h:mm AM" from "YYYY-MM-DD HH:MM:SS" (Arabic periods for "ar"); the text itself when it does
// not read. Remembered per language and text (at most 513).
QString formatLogTime(const QString& createdAt, const QString& language);
// The change through a format with two "%s"; "from … to" when the format lacks them.
QString formatLogChange(const QString& format, const QString& from, const QString& to);
QColor logKindColor(const QString& kind);
Icon logKindIcon(const QString& kind);
bool hasLogAmount(const OperationLogEntry& entry);

// A filter chip of the log headers: icon, label and a drop-down mark, tinted while active.
class LogFilterPill final : public QAbstractButton
{
    Q_OBJECT
public:
    LogFilterPill(Icon icon, const QColor& color, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setActive(bool active);
    void setColor(const QColor& color);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override { return {120, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    bool m_active = false;
};

// The day text in bold followed by a thin rule.
class LogDayHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit LogDayHeader(const QString& day, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 30}; }
    const QString& day() const { return m_day; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_day;
};

// The empty and error states of the logs: a large icon, a title and a message.
class LogErrorView final : public QWidget
{
    Q_OBJECT
public:
    LogErrorView(Icon icon, const QString& title, const QString& message, QWidget* parent = nullptr);
};

// Who did an operation: a small chip, cyan for a collector.
class LogActorChip final : public QWidget
{
    Q_OBJECT
public:
    LogActorChip(const QString& name, bool collector, const QString& language, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_collector;
};

// One log entry: the kind's tile, what was done to whom, the details and the source and time.
class LogEntryCard final : public QWidget
{
    Q_OBJECT
public:
    LogEntryCard(const OperationLogEntry& entry, const QString& language, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The filter header of the logs: the month chip, the kind chip, "clear" while a filter is set,
// and, for the debts log, the search field under them.
class LogFilterHeader final : public QWidget
{
    Q_OBJECT
public:
    LogFilterHeader(bool withSearch, const QString& language, QWidget* parent = nullptr);

    void setFilters(const LogQuery& query, bool hasFilters);
    QLineEdit* searchField() const { return m_search; }
    LogFilterPill* monthChip() const { return m_month; }
    LogFilterPill* kindChip() const { return m_kind; }
    QAbstractButton* clearButton() const { return m_clear; }

signals:
    void monthTapped();
    void kindTapped();
    void clearTapped();
    void searchChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString m_language;
    LogFilterPill* m_month;
    LogFilterPill* m_kind;
    QAbstractButton* m_clear;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
};

// The grouped list of a log: day headers and entry cards in the order they came, a small
// spinner at the end while a further page loads. Reports its scroll position for paging.
class LogListView final : public QScrollArea
{
    Q_OBJECT
public:
    explicit LogListView(const QString& language, QWidget* parent = nullptr);

    // Shows the rows; rows that were already shown in the same order stay as they are. Cards are
    // made as they scroll into view, so a long page costs only what is on screen.
    void setRows(const QList<OperationLogEntry>& rows, bool loadingMore);
    int itemCount() const { return int(m_items.size()); }
    int builtRows() const { return m_built; }

signals:
    void scrolled(int offset, int maxExtent);
    void pulledToRefresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes cards until they reach two screens below the visible part, or every row has one.
    void buildAhead();
    void reportScroll();

    QString m_language;
    QWidget* m_canvas;
    QVBoxLayout* m_column;
    QList<OperationLogEntry> m_shown;
    QList<QWidget*> m_items;
    QString m_lastDay;
    int m_built = 0;
    bool m_loadingMore = false;
    CircularSpinner* m_more;
    qreal m_pull = 0;
};

} // namespace orvex
