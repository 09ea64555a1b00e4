#pragma once

#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sector_fix_views.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class QVBoxLayout;

// The confirmations of one sector's screen: the last look before a change, the undo question and
// the scan settings.
namespace orvex::sectorui {

// What will change, the command, what it does to the subscribers and the automatic-undo switch.
class ApplyChangeSheet final : public QWidget
{
public:
    ApplyChangeSheet(ApplyChangeRequest request, const QString& language, QWidget* parent = nullptr);
    bool autoRevert() const { return m_autoRevert; }
    void setAutoRevert(bool on);

private:
    void build();
    ApplyChangeRequest m_request;
    QString m_language;
    bool m_autoRevert = true;
    QVBoxLayout* m_column;
};

// The site survey of a UBNT sector, with its spectrum analyser where it has one.
class SiteSurveySheet final : public QWidget
{
public:
    SiteSurveySheet(bool airview, const QString& language, QWidget* parent = nullptr);
    bool useAnalyser() const { return m_useAnalyser; }
    void setUseAnalyser(bool on);

private:
    void build();
    bool m_airview;
    QString m_language;
    bool m_useAnalyser;
    QVBoxLayout* m_column;
};

// The frequency scan of a MikroTik sector: length, what to measure, background scanning.
class FrequencyScanSheet final : public QWidget
{
public:
    FrequencyScanSheet(bool backgroundAllowed, const QString& language, QWidget* parent = nullptr);
    const sectorview::FrequencyScanChoices& choices() const { return m_choices; }
    void setSeconds(int seconds);
    void setNetworks(bool on);
    void setUsage(bool on);
    void setBackground(bool on);

private:
    void build();
    bool m_backgroundAllowed;
    QString m_language;
    sectorview::FrequencyScanChoices m_choices;
    QVBoxLayout* m_column;
};

QCoro::Task<std::optional<ApplyChangeResult>> showApplyChangeSheet(
    QWidget* context, ApplyChangeRequest request, QString language);
QCoro::Task<std::optional<ScanSettings>> showScanSettingsSheet(
    QWidget* context, ScanSheetRequest request, QString language);
QCoro::Task<bool> showUndoDialog(QWidget* context, SectorChangeEntry entry, QString language);

} // namespace orvex::sectorui
