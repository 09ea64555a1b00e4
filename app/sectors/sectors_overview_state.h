#pragma once

#include "app/base/clock.h"
#include "app/sectors/sector_records.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orvex {

class BackendClient;
class InteractionDebouncer;

enum class SectorBrand { mikrotik, ubnt };
enum class SectorFilter { all, needs, down, good };

// One sector's card.
struct SectorRow
{
    SectorFixEntry entry;
    QString statusLabel;
    QString tone; // "ok", "warning", "critical", "down", "busy", "none" or the top problem's severity
    QString frequencyLine;
    QString address;
    QString readAge;
    bool hasReadError = false;
    bool pendingInRead = false;
    QString searchKey;
};

// One chip of the towers bar.
struct TowerTally
{
    QString towerId;
    QString name;
    int count = 0;
    int needsFixing = 0;
};

struct TowerHeading
{
    QString towerName;
    QString countLine;
    std::optional<qint64> averageHealth;
};

using SectorListItem = std::variant<TowerHeading, SectorRow>;

// The card of one sector from its entry; `nowSecs` is the local clock.
SectorRow buildSectorRow(const SectorFixEntry& entry, qint64 startedAt, qint64 pageNow, qint64 clockOffset,
    const QString& language, qint64 nowSecs);
bool sectorMatchesFilter(SectorFilter filter, const SectorFixEntry& entry, bool hasReadError);
// "40 MHz" from "20/40mhz-XC", "20 MHz" from "20mhz"; "—" for an empty width.
QString channelWidthLabel(const QString& width);

// The overview of all sectors: the list every 1.5 s while the backend reads them all, else every
// 10 s, and a new read of all sectors at most once a minute, only while the screen is on top and the
// program in the foreground. Pages that come while the user scrolls are held back. What the screen
// draws (rows by brand, tower groups, filters, counts) is derived here, once per page or choice.
class SectorsOverviewState final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{1500};
    static constexpr qint64 kFastListMs = 1500;
    static constexpr qint64 kSlowListMs = 10000;
    static constexpr qint64 kOverviewEveryMs = 60000;

    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    using LanguageSource = std::function<QString()>;

    SectorsOverviewState(ClientSource clients, LanguageSource language, bool collector, Clock& clock = appClock(),
        QObject* parent = nullptr);
    ~SectorsOverviewState() override;

    // The first list and a read of all sectors, then the tick (the screen calls it after its first
    // frame).
    void start();
    // Whether the screen is the current page (nothing pushed over it) and can be seen.
    void setShown(bool shown) { m_shown = shown; }
    bool canAutoRefresh() const;
    void tick();
    QCoro::Task<> loadSectors();
    QCoro::Task<> requestOverview();
    QCoro::Task<> refreshNow();
    void applyPage(const SectorsPage& page);
    void rebuildList();

    // The user's choices.
    void selectBrand(SectorBrand brand);
    void selectFilter(SectorFilter filter);
    void toggleTower(const std::optional<QString>& towerId);
    void setQuery(const QString& text);
    void showAllSectors();
    void retryFirstLoad();

    bool loaded() const { return m_loaded; }
    bool refused() const { return m_collector; }
    const QString& error() const { return m_error; }
    bool refreshFailed() const { return m_refreshFailed; }
    const QString& lastUpdate() const { return m_lastUpdate; }
    const std::optional<SectorFixOverview>& overview() const { return m_overview; }
    bool reading() const { return m_overview && m_overview->running; }
    qint64 clockOffset() const { return m_clockOffset; }
    const QString& liveLine() const { return m_liveLine; }
    const QList<SectorRow>& rows() const { return m_rows; }
    int mikrotikCount() const { return m_mikrotikCount; }
    int ubntCount() const { return m_ubntCount; }
    SectorBrand brand() const { return m_brand; }
    bool isLoading() const { return m_loading; }
    bool hasHeldPage() const { return m_heldPage.has_value(); }
    InteractionDebouncer& debouncer() { return *m_debouncer; }

    const QList<SectorRow>& brandRows() const { return m_brandRows; }
    const QList<TowerTally>& towerTallies() const { return m_towerTallies; }
    const QSet<QString>& selectedTowers() const { return m_selectedTowers; }
    SectorFilter filter() const { return m_filter; }
    const QString& query() const { return m_query; }
    int filterCount(SectorFilter filter) const { return m_filterCounts.value(int(filter), 0); }
    // Excellent, fair, poor, no reading.
    const std::array<int, 4>& healthBuckets() const { return m_healthBuckets; }
    int totalClients() const { return m_totalClients; }
    int onlineCount() const { return m_onlineCount; }
    int visibleCount() const { return m_visibleCount; }
    const QList<SectorListItem>& items() const { return m_items; }
    // The towers bar shows with two towers or more, or one real tower.
    bool showsTowersBar() const;

signals:
    // One redraw.
    void changed();

private:
    QString lang() const { return m_language ? m_language() : QStringLiteral("ar"); }
    QString pick(const QString& ar, const QString& en) const { return lang() == u"ar" ? ar : en; }
    qint64 nowMs() const { return m_clock.now().toMSecsSinceEpoch(); }
    std::shared_ptr<BackendClient> client() const { return m_clients ? m_clients() : nullptr; }

    ClientSource m_clients;
    LanguageSource m_language;
    bool m_collector = false;
    Clock& m_clock;
    bool m_shown = true;
    QTimer m_ticker;
    InteractionDebouncer* m_debouncer;

    bool m_loaded = false;
    QString m_error;
    bool m_refreshFailed = false;
    QString m_lastUpdate;
    std::optional<SectorFixOverview> m_overview;
    qint64 m_clockOffset = 0;
    QString m_liveLine;
    QList<SectorRow> m_rows;
    int m_mikrotikCount = 0;
    int m_ubntCount = 0;
    SectorBrand m_brand = SectorBrand::mikrotik;
    bool m_brandChosen = false;
    bool m_loading = false;
    qint64 m_lastSectorsLoadMs = 0;
    qint64 m_lastOverviewRequestMs = 0;
    std::optional<SectorsPage> m_heldPage;

    QList<SectorRow> m_brandRows;
    QList<TowerTally> m_towerTallies;
    QSet<QString> m_selectedTowers;
    SectorFilter m_filter = SectorFilter::all;
    QString m_query;
    QHash<int, int> m_filterCounts;
    std::array<int, 4> m_healthBuckets{0, 0, 0, 0};
    int m_totalClients = 0;
    int m_onlineCount = 0;
    int m_visibleCount = 0;
    QList<SectorListItem> m_items;
};

} // namespace orvex
