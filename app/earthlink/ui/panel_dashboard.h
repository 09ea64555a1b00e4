#pragma once

// What the EarthLink and SAS4 dashboards share: the body (a spinner for the first load, else a
// scroll with a pull to refresh), the hero card with the ring of active subscribers online beside
// the chosen device's traffic and the five counts under them, the two name cards (expiring soon,
// recently expired), each opening its ready-made list, and when the lists were read; and the lists
// sheet with every ready-made list and its count. Each panel puts its own words, its own pieces
// above the hero and under its ring, and names its widgets with its own prefix ("el", "s4").

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/kit/panel_cards.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class HeroDeviceCard;
class OnlineCountRing;
class ProviderScope;

// The figures a dashboard shows, counted by its panel's rule.
struct PanelDashboardFigures
{
    qint64 all = 0;
    qint64 active = 0;
    qint64 online = 0;
    qint64 activeOffline = 0;
    qint64 expired = 0;
    // How many expire soon and lately, and the chips of the first of them (NameListCard::kShown).
    qint64 soonCount = 0;
    qint64 recentCount = 0;
    QList<NameChipEntry> soon;
    QList<NameChipEntry> recent;
};

// The words that each panel's Arabic puts its own way, in the language shown.
struct PanelDashboardWords
{
    QString active;
    QString activeLine;
    QString offlineLine;
    QString expired;
    QString soon;
    QString recent;
};

struct PanelDashboardParts
{
    // "el" or "s4": the start of every widget's name.
    QString prefix;
    // The device card's scope ("" for EarthLink, "|sas4").
    QString deviceScope;
    // Between the ring and the device card.
    int heroGap = 10;
    std::function<void()> ringTapped;
    std::function<void()> refresh;
    std::function<PanelDashboardWords()> words;
    std::function<void(ElUsersFilter)> openList;
};

class PanelDashboardFrame final : public QWidget
{
    Q_OBJECT
public:
    PanelDashboardFrame(ProviderScope& scope, PanelDashboardParts parts, QWidget* parent = nullptr);

    // Where a panel puts its pieces above the hero, and under the ring and device card.
    QVBoxLayout* aboveHero() const { return m_aboveHero; }
    QVBoxLayout* underRing() const { return m_underRing; }

    // The ring, the counts and the cards; again with the same figures when the theme changes.
    void showFigures(PanelDashboardFigures figures);
    // The spinner alone (the first load), else the figures.
    void showSpinnerOnly(bool spinner);
    void setUpdated(const std::optional<QDateTime>& lastRefresh);

    bool showsOnlySpinner() const;
    QString updatedText() const;
    QList<DashboardStatRow*> statRows() const { return m_rows; }
    QWidget* statsBox() const { return m_statsBox; }
    NameListCard* soonCard() const { return m_soon; }
    NameListCard* recentCard() const { return m_recent; }
    OnlineCountRing* ring() const { return m_ring; }
    HeroDeviceCard* deviceCard() const { return m_deviceCard; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void render();

    PanelDashboardParts m_parts;
    PanelDashboardFigures m_figures;
    std::optional<QDateTime> m_lastRefresh;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_aboveHero = nullptr;
    QVBoxLayout* m_underRing = nullptr;
    OnlineCountRing* m_ring = nullptr;
    HeroDeviceCard* m_deviceCard = nullptr;
    QWidget* m_statsBox = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<DashboardStatRow*> m_rows;
    QVBoxLayout* m_cardsColumn = nullptr;
    QPointer<NameListCard> m_soon;
    QPointer<NameListCard> m_recent;
    QLabel* m_updated = nullptr;
};

// The lists sheet: "All subscribers" across, the other seven two to a row (the odd last one across),
// each tile with its list's count; a tap closes the sheet with the list (as an int). Named
// prefix + "ListsSheet", its tiles prefix + "List_" + the list's name.
class PanelListsSheet final : public QWidget
{
public:
    PanelListsSheet(const std::array<qint64, 8>& counts, const QString& language, const QString& prefix);
};

} // namespace orvex
