#pragma once

#include "app/debts/debts_snapshot.h"
#include "app/debts/report_document.h"
#include "app/kit/page_frames.h"

#include <QAbstractButton>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace orvex {

class AppController;
struct AppState;
class CircularSpinner;

// The header of a report: the system's title, the signed-in manager and the screen's language.
ReportHeaderInfo reportHeaderInfoOf(const AppState& state);
// The debtors of the debts router read again for a report; the loaded ones when the read fails.
QCoro::Task<QList<Debtor>> fetchDebtorsForReport(QPointer<AppController> controller);

// A numbered step of the page: a glowing disc with the number, the title and "(subtitle)".
class ReportStepBadge final : public QWidget
{
    Q_OBJECT
public:
    ReportStepBadge(const QString& number, const QColor& color, const QString& title, const QString& subtitle,
        QWidget* parent = nullptr);
};

// The choice of a report's month: the month as MM/YYYY in a chip; a tap opens the month sheet.
class ReportActionRow final : public QAbstractButton
{
    Q_OBJECT
public:
    ReportActionRow(const QString& label, const QString& monthKey, const QColor& color, QWidget* parent = nullptr);
    QString monthKey() const { return m_monthKey; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_monthKey;
    QColor m_color;
};

// The button that takes a report: badge, label and arrow, or a progress ring while it is made.
class ReportOptionTile final : public QAbstractButton
{
    Q_OBJECT
public:
    ReportOptionTile(const QString& label, const QColor& color, bool busy, bool darkText, QWidget* parent = nullptr);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor contentColor() const;

    QColor m_color;
    bool m_busy;
    bool m_darkText;
    CircularSpinner* m_spinner = nullptr;
};

struct ReportOption
{
    QString label;
    QString value;
    QColor valueColor;
};

// One report's card: a drawing of a report page with its tag, title, description, what the report
// will hold, an optional month row and the button that takes it.
class ReportSectionCard final : public QWidget
{
    Q_OBJECT
public:
    ReportSectionCard(const QColor& color, const QString& tag, const QString& title, const QString& description,
        ReportActionRow* monthRow, const QList<ReportOption>& options, ReportOptionTile* action,
        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The reports section: all accumulated debts, the remaining debts of a month and, for managers,
// the monthly inventory; one report is made at a time and shown in the preview.
class DebtReportsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit DebtReportsScreen(AppController* controller, QWidget* parent = nullptr);

    QString inventoryMonth() const { return m_inventoryMonth; }
    QString debtsMonth() const { return m_debtsMonth; }
    QStringList archiveMonths() const { return m_archiveMonths; }
    QString busyKey() const { return m_busyKey; }
    bool archiveMonthsLoaded() const { return m_archiveLoaded; }

    // Runs the report of "all", "month" or "inv" and shows it until its preview closes.
    QCoro::Task<> makeDebtsReport(QString key);
    QCoro::Task<> loadArchiveMonths();
    QCoro::Task<> pickDebtsMonth();
    QCoro::Task<> pickInventoryMonth();

signals:
    // A report's preview page is up (tests look at it).
    void previewOpened(QWidget* page);

private:
    bool isCollector() const;
    QString language() const;
    void rebuild();

    QPointer<AppController> m_controller;
    QScrollArea* m_scroll;
    QString m_inventoryMonth;
    QString m_debtsMonth;
    QStringList m_archiveMonths;
    QStringList m_debtsMonths; // as of the last rebuild
    QString m_busyKey;
    bool m_archiveLoaded = false;
    QString m_builtFrom;
};

// The month sheet of the reports: a month of `months` (the logs' month sheet without the day);
// none when dismissed.
QCoro::Task<std::optional<QString>> openReportMonthSheet(QWidget* context, QString month, QStringList months);

} // namespace orvex
