#pragma once

#include "app/net/area_api.h"
#include "app/sectors/sector_records.h"

#include <chrono>

namespace orvex {

// What a scan settings sheet answers: how long, what to measure, and which radio scans (UBNT only).
struct ScanSettings
{
    qint64 seconds = 0;
    bool networks = true;
    bool usage = true;
    bool background = false;
    QString radio;
};

// The sector tool's one endpoint, "orvex-api/devices/sector_fix.php", and its eight actions. The
// reads are GETs with their fields in the query; the actions that start a backend job are multipart
// POSTs that answer with the job's id.
class SectorsApi : public AreaApi
{
public:
    static constexpr std::chrono::milliseconds kLiveDiagnosisWait{60000};

    using AreaApi::AreaApi;

    // A live reading; "iface" only when one was picked.
    QCoro::Task<ApiResult<SectorDiagnosis>> diagnose(
        const QString& id, const QString& lang, const QString& iface) const;
    // The stored reading; none when the backend holds none.
    QCoro::Task<ApiResult<std::optional<SectorDiagnosis>>> diagnoseCached(const QString& id, const QString& lang) const;
    QCoro::Task<ApiResult<SectorFixJob>> job(const QString& jobId, const QString& lang) const;
    QCoro::Task<ApiResult<SectorsPage>> sectors(const QString& lang) const;
    // Starts a read of all sectors; its job id.
    QCoro::Task<ApiResult<QString>> overview(const QString& lang) const;
    QCoro::Task<ApiResult<QString>> fix(const QString& id, const QString& lang, const QStringList& fixIds,
        bool autoRevert, qint64 frequency, const QString& iface, qint64 txpower) const;
    QCoro::Task<ApiResult<QString>> revert(const QString& id, const QString& lang, qint64 logId) const;
    QCoro::Task<ApiResult<QString>> scan(
        const QString& id, const QString& lang, const ScanSettings& settings, const QString& iface) const;
};

} // namespace orvex
