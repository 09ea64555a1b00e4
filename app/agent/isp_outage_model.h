#pragma once

#include "app/agent/agent_rules.h"
#include "app/net/api_result.h"

#include "app/net/session_context.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The ISP outage schedule of the current router as the sheet edits it: dates, the disconnect and
// restore times of every date, the on/off switch, and what the router reported of its PPPoE servers.
class IspOutageModel final : public QObject
{
    Q_OBJECT
public:
    explicit IspOutageModel(SessionContext& session, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& error() const { return m_error; }
    const QStringList& dates() const { return m_dates; }
    TimeOfDay downTime() const { return m_downTime; }
    TimeOfDay upTime() const { return m_upTime; }
    bool enabled() const { return m_enabled; }
    const QString& today() const { return m_today; }
    qint64 pppoeTotal() const { return m_pppoeTotal; }
    qint64 pppoeDisabled() const { return m_pppoeDisabled; }
    OutageBanner banner() const { return outageBanner(m_pppoeTotal, m_pppoeDisabled, m_enabled); }

    QCoro::Task<> loadConfig();
    // Checks the times and writes the schedule: the reply's message on success, none otherwise
    // (after `refused` or `failed`).
    QCoro::Task<std::optional<QString>> save();
    // Adds a picked date; false (after `refused`) when it is already listed.
    bool addDate(const QDate& date);
    void removeDate(const QString& date);
    void setDownTime(TimeOfDay time);
    void setUpTime(TimeOfDay time);
    void setEnabled(bool on);

    // The form fields of a save, after router_id and action.
    QList<std::pair<QString, QString>> saveFields() const;

signals:
    void changed();
    // A check refused the edit; a save failed: the text to show.
    void refused(const QString& message);
    void failed(const QString& message);

private:
    QString sessionLanguage() const { return m_session ? m_session->language() : QStringLiteral("ar"); }

    QPointer<SessionContext> m_session;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    QStringList m_dates;
    TimeOfDay m_downTime{6, 0};
    TimeOfDay m_upTime{12, 0};
    bool m_enabled = true;
    QString m_today;
    qint64 m_pppoeTotal = 0;
    qint64 m_pppoeDisabled = 0;
};

} // namespace orvex
