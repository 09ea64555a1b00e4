#pragma once

#include "app/base/clock.h"
#include "app/sectors/sector_records.h"
#include "app/sectors/sectors_api.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class InteractionDebouncer;

enum class SectorToast { success, info, warning, error };

// One line of a change as the apply-change sheet lists it.
struct SectorChangeRow
{
    QString prop;
    std::optional<QString> old;
    QString value;
    bool operator==(const SectorChangeRow&) const = default;
};

// A change handed to the confirmation and then to the backend.
struct SectorChange
{
    QList<SectorChangeRow> rows;
    bool disconnects = false;
    QStringList fixIds;
    QString preview;
    QString title;
    qint64 frequency = 0;
    qint64 txpower = 0;
};

// What the apply-change sheet is opened with.
struct ApplyChangeRequest
{
    QString title;
    QList<SectorChangeRow> rows;
    QString preview;
    bool disconnects = false;
    bool isFrequency = false;
    bool ubnt = false;
    qint64 frequency = 0;
    bool autoUndoOffered = false;
    bool autoUndoUnavailable = false;
    bool regulatoryDomain = false;
};

struct ApplyChangeResult
{
    bool autoRevert = true;
};

// What a scan settings sheet is opened for: the site survey of a UBNT sector (with or without its
// spectrum analyser) or the frequency scan of a MikroTik one.
struct ScanSheetRequest
{
    bool ubnt = false;
    bool airview = false;
    bool supportsBackgroundScan = false;
    SectorRadioConfig iface;
};

// The history and clients prepared for their rows.
struct ChangeLogItem
{
    SectorChangeEntry entry;
    QString timeText;
    bool operator==(const ChangeLogItem&) const = default;
};

struct SectorClientItem
{
    SectorStation station;
    QString uptimeText;
    QString rateText;
    bool operator==(const SectorClientItem&) const = default;
};

// The state of one sector's screen: the stored reading first, then live readings every 10 s
// (UBNT) or 5 s (MikroTik), backing off to 15, 30 and 60 s after failures, only while the screen is
// shown and the program in the foreground; new readings held back while the user scrolls; one
// backend job at a time, followed every 2 s to its outcome. The confirmations come in as awaitable
// functions (the screen's sheets; a test's answers), the toasts and tab changes go out as signals.
class SectorFixScreenState final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{1000};
    static constexpr std::chrono::milliseconds kJobPoll{2000};
    // Polls of a job that keep failing (not with 404) are given up after this long.
    static constexpr std::chrono::seconds kGiveUpAfter{60};
    static constexpr int kFrequencyTab = 2;
    static constexpr int kClientsTab = 1;

    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    using LanguageSource = std::function<QString()>;
    using ApplySheet = std::function<QCoro::Task<std::optional<ApplyChangeResult>>(ApplyChangeRequest)>;
    using UndoDialog = std::function<QCoro::Task<bool>(SectorChangeEntry)>;
    using ScanSheet = std::function<QCoro::Task<std::optional<ScanSettings>>(ScanSheetRequest)>;

    struct Confirmations
    {
        ApplySheet applySheet;
        UndoDialog undoDialog;
        ScanSheet scanSheet;
    };

    SectorFixScreenState(QString id, QString name, QString ip, ClientSource clients, LanguageSource language,
        bool collector, Clock& clock = appClock(), QObject* parent = nullptr);
    ~SectorFixScreenState() override;

    void setConfirmations(Confirmations confirmations) { m_confirm = std::move(confirmations); }
    // Whether the screen can be seen on top (no page, sheet or dialog over it).
    void setShown(bool shown) { m_shown = shown; }
    // Starts the ticker and the first load (the screen calls it after its first frame).
    void start();

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& ip() const { return m_ip; }
    const std::optional<SectorDiagnosis>& diagnosis() const { return m_diagnosis; }
    bool loading() const { return m_loading; }
    const QString& errorText() const { return m_errorText; }
    const QString& refreshError() const { return m_refreshError; }
    const QString& chosenIface() const { return m_chosenIface; }
    const QString& readIface() const { return m_readIface; }
    int failureCount() const { return m_failureCount; }
    bool refreshInFlight() const { return m_refreshInFlight; }
    bool hasHeldDiagnosis() const { return m_heldDiagnosis.has_value(); }
    const std::optional<SectorScan>& shownScan() const { return m_shownScan; }
    const QString& scanAgeText() const { return m_scanAgeText; }
    bool rankingExpanded() const { return m_rankingExpanded; }
    void setRankingExpanded(bool expanded);
    const QString& lastReadText() const { return m_lastReadText; }
    const QList<ChangeLogItem>& changeItems() const { return m_changeItems; }
    const QList<SectorClientItem>& clientItems() const { return m_clientItems; }
    const std::optional<SectorFixJob>& followedJob() const { return m_followedJob; }
    const QString& givenUpJobId() const { return m_givenUpJobId; }
    bool jobTimerRunning() const { return m_jobTimer.isActive(); }
    InteractionDebouncer& debouncer() { return *m_debouncer; }
    // How many times the history rows were rebuilt (they are kept while the history stays).
    int historyBuilds() const { return m_historyBuilds; }

    // One tick of each timer (the timers call them; tests drive them on their own clock).
    void tick();
    QCoro::Task<> pollJob(QString jobId);
    QCoro::Task<> loadInitial();
    QCoro::Task<> refresh();

    // The actions.
    bool canStartAction();
    QCoro::Task<> applyChange(SectorChange change);
    QCoro::Task<> changeFrequency(qint64 frequency);
    QCoro::Task<> applyFix(SectorFix fix);
    QCoro::Task<> fixAll();
    QCoro::Task<> runStep(SectorPlanStep step);
    QCoro::Task<> revertChange(SectorChangeEntry entry);
    QCoro::Task<> startScan();
    void pickInterface(const QString& name);
    void retryFirstRead();
    void retryRefresh();

    // What an action would send, for the confirmations and their tests.
    static SectorChange frequencyChange(const SectorDiagnosis& d, qint64 frequency, const QString& language);
    static SectorChange fixChange(const SectorFix& fix);
    // The fix-all change; none when no finding carries one of its fixes.
    static std::optional<SectorChange> fixAllChange(const SectorDiagnosis& d, const QString& language);
    static ApplyChangeRequest applyRequest(const std::optional<SectorDiagnosis>& d, const SectorChange& change);
    static QString undoLine(const SectorChangeEntry& entry, const QString& prop, const QString& value);

signals:
    // One redraw.
    void changed();
    // The followed job changed (the job panel, the pill and the history listen).
    void jobChanged();
    void toast(const QString& text, orvex::SectorToast kind);
    void tabRequested(int index);

private:
    void applyDiagnosis(const SectorDiagnosis& d);
    void followJob(const SectorFixJob& job);
    void stopFollowing();
    void giveUpJob(const QString& jobId);
    void reportJob(const SectorFixJob& job);
    void followStartedJob(ApiResult<QString> result, QString kind);
    QString lang() const { return m_language ? m_language() : QStringLiteral("ar"); }
    QString pick(const QString& ar, const QString& en) const { return lang() == u"ar" ? ar : en; }
    SectorsApi api() const;
    qint64 nowSecs() const { return m_clock.now().toSecsSinceEpoch(); }

    QString m_id;
    QString m_name;
    QString m_ip;
    ClientSource m_clients;
    LanguageSource m_language;
    bool m_collector = false;
    Clock& m_clock;
    Confirmations m_confirm;
    bool m_shown = true;

    std::optional<SectorDiagnosis> m_diagnosis;
    bool m_loading = true;
    QString m_errorText;
    QString m_refreshError;
    QString m_chosenIface;
    QString m_readIface;
    int m_failureCount = 0;
    QDateTime m_lastRefreshAt = QDateTime::fromSecsSinceEpoch(0);
    bool m_refreshInFlight = false;
    std::optional<SectorDiagnosis> m_heldDiagnosis;
    std::optional<SectorScan> m_shownScan;
    QString m_scanAgeText;
    bool m_rankingExpanded = false;
    QString m_lastReadText;
    QList<ChangeLogItem> m_changeItems;
    QList<SectorClientItem> m_clientItems;
    int m_historyBuilds = 0;
    std::optional<SectorFixJob> m_followedJob;
    QString m_givenUpJobId;
    bool m_pollInFlight = false;
    std::optional<QDateTime> m_pollFailingSince;
    QTimer m_ticker;
    QTimer m_jobTimer;
    InteractionDebouncer* m_debouncer;
};

} // namespace orvex
