/*
 * Turns each sector action into one request and pairs its reply with the matching reader: a whole
 * record, an optional one, or just a job id. Every method builds its fields, passes the request
 * through forSessionSystem and call, and lets runRequest apply the parser. The calls that start
 * work return as soon as the backend names a job; the outcome is then asked for through job() with
 * that id. An interface, frequency, power or radio that was not chosen is left out of the request
 * instead of being sent empty or as zero.
 */
#include "app/sectors/sectors_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kSectorFix = u"orvex-api/devices/sector_fix.php"_s;

using Query = QList<std::pair<QString, QString>>;

// An off flag is sent as "0" rather than omitted, so the request states both choices.
QString flagText(bool on)
{
    return on ? u"1"_s : u"0"_s;
}

} // namespace

// The one request here that sets its own wait, kLiveDiagnosisWait (60 seconds).
QCoro::Task<ApiResult<SectorDiagnosis>> SectorsApi::diagnose(
    const QString& id, const QString& lang, const QString& iface) const
{
    Query query{{u"action"_s, u"diagnose"_s}, {u"id"_s, id}, {u"lang"_s, lang}};
    if (!iface.isEmpty())
        query.append({u"iface"_s, iface});
    return runRequest<SectorDiagnosis>(
        call(forSessionSystem(ApiRequest::get(kSectorFix, std::move(query)).waitingUpTo(kLiveDiagnosisWait))),
        &SectorDiagnosis::fromJson);
}

QCoro::Task<ApiResult<std::optional<SectorDiagnosis>>> SectorsApi::diagnoseCached(
    const QString& id, const QString& lang) const
{
    // The action is the same as in diagnose(); only "cached" tells the two apart. Having no stored
    // reading is a success holding none, not an error.
    Query query{{u"action"_s, u"diagnose"_s}, {u"id"_s, id}, {u"lang"_s, lang}, {u"cached"_s, u"1"_s}};
    return runRequest<std::optional<SectorDiagnosis>>(
        call(forSessionSystem(ApiRequest::get(kSectorFix, std::move(query)))), &parseCachedDiagnosis);
}

// A reply without "job" still succeeds, with a record whose state is empty. isRunning() is true
// for that, so a caller polling until it turns false keeps asking.
QCoro::Task<ApiResult<SectorFixJob>> SectorsApi::job(const QString& jobId, const QString& lang) const
{
    Query query{{u"action"_s, u"job"_s}, {u"job_id"_s, jobId}, {u"lang"_s, lang}};
    return runRequest<SectorFixJob>(
        call(forSessionSystem(ApiRequest::get(kSectorFix, std::move(query)))), &parseJobReply);
}

QCoro::Task<ApiResult<SectorsPage>> SectorsApi::sectors(const QString& lang) const
{
    Query query{{u"action"_s, u"sectors"_s}, {u"lang"_s, lang}};
    return runRequest<SectorsPage>(
        call(forSessionSystem(ApiRequest::get(kSectorFix, std::move(query)))), &SectorsPage::fromJson);
}

QCoro::Task<ApiResult<QString>> SectorsApi::overview(const QString& lang) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"overview"_s);
    form.addField(u"lang"_s, lang);
    return runRequest<QString>(call(forSessionSystem(ApiRequest::postForm(kSectorFix, std::move(form)))), &parseJobId);
}

QCoro::Task<ApiResult<QString>> SectorsApi::fix(const QString& id, const QString& lang, const QStringList& fixIds,
    bool autoRevert, qint64 frequency, const QString& iface, qint64 txpower) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"fix"_s);
    form.addField(u"id"_s, id);
    form.addField(u"lang"_s, lang);
    // Several ids travel in one field: "a" and "b" become "a,b". An id must therefore hold no
    // comma.
    form.addField(u"fix_ids"_s, fixIds.join(u','));
    // Zero or less means no value was picked, for the frequency and the power alike.
    if (frequency > 0)
        form.addField(u"frequency"_s, QString::number(frequency));
    if (txpower > 0)
        form.addField(u"txpower"_s, QString::number(txpower));
    form.addField(u"auto_revert"_s, flagText(autoRevert));
    if (!iface.isEmpty())
        form.addField(u"iface"_s, iface);
    return runRequest<QString>(call(forSessionSystem(ApiRequest::postForm(kSectorFix, std::move(form)))), &parseJobId);
}

QCoro::Task<ApiResult<QString>> SectorsApi::revert(const QString& id, const QString& lang, qint64 logId) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"revert"_s);
    form.addField(u"id"_s, id);
    form.addField(u"lang"_s, lang);
    form.addField(u"log_id"_s, QString::number(logId));
    return runRequest<QString>(call(forSessionSystem(ApiRequest::postForm(kSectorFix, std::move(form)))), &parseJobId);
}

QCoro::Task<ApiResult<QString>> SectorsApi::scan(
    const QString& id, const QString& lang, const ScanSettings& settings, const QString& iface) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"scan"_s);
    form.addField(u"id"_s, id);
    form.addField(u"lang"_s, lang);
    // The duration goes out as given, so untouched settings send "0".
    form.addField(u"seconds"_s, QString::number(settings.seconds));
    form.addField(u"networks"_s, flagText(settings.networks));
    form.addField(u"usage"_s, flagText(settings.usage));
    form.addField(u"background"_s, flagText(settings.background));
    if (!iface.isEmpty())
        form.addField(u"iface"_s, iface);
    if (!settings.radio.isEmpty())
        form.addField(u"radio"_s, settings.radio);
    return runRequest<QString>(call(forSessionSystem(ApiRequest::postForm(kSectorFix, std::move(form)))), &parseJobId);
}

} // namespace orvex
