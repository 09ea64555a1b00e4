#pragma once

#include "app/debts/debts_log.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/page_frames.h"

#include <QPointer>

class QLabel;
class QStackedLayout;

namespace orvex {

class AppController;
class LogFilterHeader;
class LogListView;

// What tells one log screen from the other.
struct LogScreenSetup
{
    const char* titleKey;
    Icon icon;
    QStringList kinds;
    bool withSearch = false;
    const char* emptyTitleKey;
    const char* emptySubKey;
    const QColor AppColors::*titleTone = &AppColors::accent;
};

// A log screen: the title with the number of rows, the filter header and the grouped list that
// loads 60 rows a page as it is scrolled.
class OperationLogScreen : public PageFrame
{
    Q_OBJECT
public:
    OperationLogScreen(const LogScreenSetup& setup, OperationLogState::Fetch fetch, QWidget* parent = nullptr);

    OperationLogState* state() const { return m_state; }
    LogFilterHeader* header() const { return m_header; }
    LogListView* list() const { return m_list; }
    QString totalBadgeText() const;

    void pickMonthDay();
    void pickKind();

private:
    void render();

    LogScreenSetup m_setup;
    QString m_language;
    OperationLogState* m_state;
    LogFilterHeader* m_header;
    LogListView* m_list;
    QLabel* m_badge;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_messageHost;
    QPointer<QWidget> m_message;
    QString m_messageKey;
};

// The debt operations of the manager's account.
class DebtsLogPage final : public OperationLogScreen
{
    Q_OBJECT
public:
    explicit DebtsLogPage(AppController* controller, QWidget* parent = nullptr);
};

// The subscriber operations of the agent tools.
class OperationsLogPage final : public OperationLogScreen
{
    Q_OBJECT
public:
    explicit OperationsLogPage(AppController* controller, QWidget* parent = nullptr);
};

} // namespace orvex
