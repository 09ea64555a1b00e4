#pragma once

// The EarthLink dashboard: the session's notice, the announcements, the ring of active subscribers
// online, five counts and the two name cards (expiring soon, recently expired), each opening its
// ready-made list, and when the lists were read. Every figure is counted on the device from the
// session's lists; a pull refreshes the session.

#include "app/earthlink/el_classify.h"
#include "app/kit/guide_tour.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class DashboardStatRow;
class EarthlinkSessionPart;
class NameListCard;
class HeroDeviceCard;
class OnlineCountRing;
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
    QList<DashboardStatRow*> statRows() const { return m_rows; }
    NameListCard* soonCard() const { return m_soon; }
    NameListCard* recentCard() const { return m_recent; }
    OnlineCountRing* ring() const { return m_ring; }
    HeroDeviceCard* deviceCard() const { return m_deviceCard; }
    QScrollArea* scrollArea() const { return m_scroll; }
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
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_messageCard = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_messageSpinner = nullptr;
    QWidget* m_messageError = nullptr;
    OnlineCountRing* m_ring = nullptr;
    HeroDeviceCard* m_deviceCard = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<DashboardStatRow*> m_rows;
    QVBoxLayout* m_cardsColumn = nullptr;
    NameListCard* m_soon = nullptr;
    NameListCard* m_recent = nullptr;
    QLabel* m_updated = nullptr;
};

} // namespace orvex
