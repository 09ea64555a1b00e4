#pragma once

// The SAS4 dashboard: the ring of active subscribers online, five counts and the two name cards
// (expiring soon, recently expired), each opening its ready-made list, and when the lists were
// read. Every figure is counted on the device from the session's lists; a pull refreshes them.

#include "app/sas4/s4_classify.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class DashboardStatRow;
class NameListCard;
class OnlineCountRing;
class ProviderScope;
class Sas4SessionPart;
struct Sas4SessionState;

class Sas4Dashboard final : public QWidget
{
    Q_OBJECT
public:
    Sas4Dashboard(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent = nullptr);

    const Sas4DashboardStats& stats() const { return m_stats; }
    int statsComputed() const { return m_computed; }
    bool showsOnlySpinner() const;
    QString updatedText() const;
    QList<DashboardStatRow*> statRows() const { return m_rows; }
    NameListCard* soonCard() const { return m_soon; }
    NameListCard* recentCard() const { return m_recent; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void sessionChanged(const Sas4SessionState& previous, const Sas4SessionState& next);
    void rebuildFigures();
    void showState();

    ProviderScope& m_scope;
    QPointer<Sas4SessionPart> m_part;
    Sas4DashboardStats m_stats;
    int m_computed = 0;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    OnlineCountRing* m_ring = nullptr;
    QLabel* m_account = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<DashboardStatRow*> m_rows;
    QVBoxLayout* m_cardsColumn = nullptr;
    NameListCard* m_soon = nullptr;
    NameListCard* m_recent = nullptr;
    QLabel* m_updated = nullptr;
};

// Sets the list's filter and opens the subscriber list.
void openSas4List(ProviderScope& scope, S4UsersFilter filter);
void openSas4SubscriberPage(const Sas4Subscriber& subscriber);
// The lists sheet: every ready-made list with its count when it opens; the chosen list opens.
QCoro::Task<> openSas4ListsSheet(QWidget* context, ProviderScope& scope);

} // namespace orvex
