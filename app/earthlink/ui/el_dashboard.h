#pragma once

// The EarthLink dashboard on the panels' shared frame (panel_dashboard.h): the session's notice and
// the announcements above the hero, a line under the ring, EarthLink's rule and words. Every figure
// is counted on the device from the session's lists; a pull refreshes the session.

#include "app/earthlink/el_classify.h"
#include "app/kit/guide_tour.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace orvex {

class DashboardStatRow;
class EarthlinkSessionPart;
class NameListCard;
class HeroDeviceCard;
class OnlineCountRing;
class PanelDashboardFrame;
class ProviderScope;
struct EarthlinkSessionState;

// The tour of the dashboard and the shell around it.
GuideTour elDashboardTour();

class EarthlinkDashboard final : public QWidget
{
    Q_OBJECT
public:
    EarthlinkDashboard(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent = nullptr);

    const EarthlinkDashboardStats& stats() const { return m_stats; }
    // How many times the figures were counted (they are only when a list changed).
    int statsComputed() const { return m_computed; }
    bool showsOnlySpinner() const;
    QString messageText() const;
    QString updatedText() const;
    QList<DashboardStatRow*> statRows() const;
    NameListCard* soonCard() const;
    NameListCard* recentCard() const;
    OnlineCountRing* ring() const;
    HeroDeviceCard* deviceCard() const;
    QScrollArea* scrollArea() const;
    // The pull's refresh.
    void refresh();
    // Marks the shell's controls around the dashboard for its tour (found on its page by name).
    void anchorShellControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sessionChanged(const EarthlinkSessionState& previous, const EarthlinkSessionState& next);
    void rebuildFigures();
    void showState();

    ProviderScope& m_scope;
    QPointer<EarthlinkSessionPart> m_part;
    EarthlinkDashboardStats m_stats;
    int m_computed = 0;
    PanelDashboardFrame* m_frame = nullptr;
    QWidget* m_messageCard = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_messageSpinner = nullptr;
    QWidget* m_messageError = nullptr;
};

} // namespace orvex
