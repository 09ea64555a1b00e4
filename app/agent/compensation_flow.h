#pragma once

#include "app/agent/agent_api.h"

#include "app/net/session_context.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

struct CompensationPreviewItem
{
    QString username;
    QString name;
    QString oldEnd;
    QString newEnd;
    bool crosses = false;

    static CompensationPreviewItem parse(const JsonObject& json);
    bool operator==(const CompensationPreviewItem&) const = default;
};

// The backend's preview of a compensation: who gets it and who is left out.
struct CompensationPreview
{
    qint64 amount = 0;
    QString unit = QStringLiteral("days");
    QString amountText;
    qint64 crossing = 0;
    qint64 expired = 0;
    qint64 disabled = 0;
    qint64 unlimited = 0;
    QString templateText;
    QList<CompensationPreviewItem> items;

    static CompensationPreview parse(const JsonObject& data);
    bool operator==(const CompensationPreview&) const = default;
};

enum class CompensationStage { form, preview, progress, stopped, result };

// The compensation tool's state: the form, the preview, the apply that starts the backend's job,
// the polls that follow the job until it ends (700 ms, then every second, 2 to 5 s after misses),
// and the outcome. The job belongs to the backend: a new state finds a running job again.
class CompensationFlow final : public QObject
{
    Q_OBJECT
public:
    explicit CompensationFlow(SessionContext& session, QObject* parent = nullptr);

    // The form's inputs.
    const QString& amountText() const { return m_amountText; }
    const QString& unit() const { return m_unit; }
    bool sendMessage() const { return m_sendMessage; }
    const QString& templateText() const { return m_templateText; }
    // An amount above the unit's maximum becomes the maximum; an error shown is cleared.
    void setAmountText(const QString& text);
    void setUnit(const QString& unit);
    void setSendMessage(bool on);
    void setTemplateText(const QString& text);

    CompensationStage stage() const { return m_stage; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    const std::optional<CompensationPreview>& previewData() const { return m_preview; }
    const std::optional<JsonObject>& job() const { return m_job; }
    const std::optional<JsonObject>& jobResult() const { return m_jobResult; }
    const QString& serverTemplate() const { return m_serverTemplate; }
    int missedPolls() const { return m_missedPolls; }
    qint64 doneOffset() const { return m_doneOffset; }
    bool canFinishRest() const { return m_appliedExpect.has_value(); }
    bool pollScheduled() const { return m_pollTimer.isActive() || m_pollDeferred; }
    bool pollWaitsForForeground() const { return m_pollDeferred; }
    // Going back is refused while a preview or apply runs.
    bool mayLeave() const { return !m_busy; }

    // One status read without token (the page's start, a failed apply): follows a running job.
    QCoro::Task<bool> pollJob();
    QCoro::Task<> requestPreview();
    // The manager confirmed the preview: compensates its items.
    QCoro::Task<> applyConfirmed();
    QCoro::Task<> finishRest();
    void back();
    void newRound();

    // What the progress view shows of the followed job.
    QString progressLabel(const QString& language) const;
    std::optional<double> progressRatio() const;
    // The template with the first item's values, as the first subscriber would read it.
    QString messagePreview() const;

    // The name, amount and end dates as the expected ends that go with an apply.
    static QString expectJson(const QList<std::pair<QString, QString>>& expect);

signals:
    void changed();
    // A followed job ended done.
    void jobDone();

private:
    QString sessionLanguage() const { return m_session ? m_session->language() : QStringLiteral("ar"); }
    QCoro::Task<> applyCompensation(CompensationPreview preview, QList<std::pair<QString, QString>> expect);
    void followJob(const JsonObject& job);
    QCoro::Task<> watchJob();
    void schedulePoll(std::chrono::milliseconds wait);
    QCoro::Task<ApiResult<JsonObject>> agentCall(
        QString action, AgentFields data, std::chrono::milliseconds timeout, bool idempotent = false);

    QPointer<SessionContext> m_session;
    QString m_amountText = QStringLiteral("1");
    QString m_unit = QStringLiteral("days");
    bool m_sendMessage = true;
    QString m_templateText;
    CompensationStage m_stage = CompensationStage::form;
    bool m_busy = false;
    std::optional<QString> m_errorText;
    std::optional<CompensationPreview> m_preview;
    std::optional<JsonObject> m_jobResult;
    QString m_serverTemplate;
    std::optional<JsonObject> m_job;
    QTimer m_pollTimer;
    bool m_pollDeferred = false; // a poll fell due in the background
    int m_missedPolls = 0;
    std::optional<QList<std::pair<QString, QString>>> m_appliedExpect;
    std::optional<CompensationPreview> m_appliedPreview;
    qint64 m_doneOffset = 0;
};

} // namespace orvex
