#pragma once

// The SAS4 dashboard on the panels' shared frame (panel_dashboard.h): the account under the ring,
// the SAS4 rule, lists and words; the ring opens the online list. Every figure is counted on the
// device from the session's lists; a pull refreshes them.

#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_enums.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QScrollArea;

namespace orvex {

class DashboardStatRow;
class HeroDeviceCard;
class NameListCard;
class PanelDashboardFrame;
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
    QList<DashboardStatRow*> statRows() const;
    HeroDeviceCard* deviceCard() const;
    NameListCard* soonCard() const;
    NameListCard* recentCard() const;
    QScrollArea* scrollArea() const;

private:
    void sessionChanged(const Sas4SessionState& previous, const Sas4SessionState& next);
    void rebuildFigures();
    void showState();

    ProviderScope& m_scope;
    QPointer<Sas4SessionPart> m_part;
    Sas4DashboardStats m_stats;
    int m_computed = 0;
    PanelDashboardFrame* m_frame = nullptr;
    QLabel* m_account = nullptr;
};

// Sets the list's filter and opens the subscriber list.
void openSas4List(ProviderScope& scope, S4UsersFilter filter);
void openSas4SubscriberPage(const Sas4Subscriber& subscriber);
// The lists sheet: every ready-made list with its count when it opens; the chosen list opens.
QCoro::Task<> openSas4ListsSheet(QWidget* context, ProviderScope& scope);

} // namespace orvex
