#pragma once

#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sector_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The cards of one sector's screen, each a view of what the screen state holds; the callbacks are
// the screen's actions.
namespace orvex::sectorui {

// The health ring, words and four figures of a sector; the ring moves from `shownScore`.
QWidget* healthHeader(const SectorDiagnosis& d, std::optional<qint64> shownScore, const QString& language);
QWidget* interfaceStrip(const QList<SectorRadioBrief>& ifaces, const QString& current,
    std::function<void(QString)> pick, const QString& language);
QWidget* jobPanel(const SectorFixJob& job, bool ubnt, qint64 nowSecs, const QString& language);

QWidget* likelyCauseCard(const SectorPlan& plan, std::function<void(SectorPlanStep)> runStep, const QString& language);
QWidget* allClearCard(bool settling, const QString& language);
// `fix` only when the issue has a fix; `scan` only when it offers a scan.
QWidget* issueCard(const SectorIssue& issue, qint64 readAt, bool fixOnly, std::function<void()> fix,
    std::function<void()> scan, const QString& language);

// The findings that are neither warnings nor critical, closed at first.
class NotesList final : public QWidget
{
public:
    NotesList(QList<SectorIssue> notes, qint64 readAt, std::function<void(SectorFix)> onFix,
        std::function<void()> onScan, const QString& language, QWidget* parent = nullptr);
    bool expanded() const { return m_expanded; }
    void toggle();

private:
    QList<SectorIssue> m_notes;
    qint64 m_readAt;
    std::function<void(SectorFix)> m_onFix;
    std::function<void()> m_onScan;
    QString m_language;
    bool m_expanded = false;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_column;
};

QWidget* clientRow(const SectorClientItem& item, bool ubnt, qint64 airosMajor, const QString& language);
QWidget* changeLogRow(
    const ChangeLogItem& item, bool first, bool last, std::function<void()> undo, const QString& language);

QWidget* towerFrequencyCard(const SectorDiagnosis& d, qint64 nowSecs, const QString& language);
// The card's button is named "sf-scan-button"; the screen enables it while no job is followed.
QWidget* scanCard(const std::optional<SectorScan>& scan, const QString& age, bool jobFollowed,
    std::function<void()> start, const QString& language);
QWidget* adviceCard(const SectorScan& scan, qint64 current, const QString& age, std::function<void(qint64)> move,
    const QString& language);
QWidget* currentFrequencyCard(const SectorScan& scan, std::function<void(qint64)> move, const QString& language);
QWidget* rankRow(const FrequencyRank& rank, bool isCurrent, bool isCleanest, bool isSuggested,
    std::function<void()> tap, const QString& language);
QWidget* spectrumMapCard(
    const SectorScan& scan, qint64 current, std::pair<double, double> edges, const QString& language);

} // namespace orvex::sectorui
