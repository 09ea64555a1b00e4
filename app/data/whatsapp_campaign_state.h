#pragma once

#include "app/data/whatsapp_campaign.h"
#include "app/data/whatsapp_templates.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace orvex {

class SessionContext;

// The debt-reminder campaign screen's state: the router's debtors with their selection (a set of
// user names), the reminder template, the start, and the running campaign followed every 4 s while
// the page is shown and the program in the foreground (a tick that finds a read running is skipped;
// a reply that changes nothing redraws nothing). Replies for a router or load no longer current are
// dropped.
class WhatsAppCampaignState final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollEvery{4000};

    // `blockedByPermission`: the collector permission guard of sending messages; true when it refused
    // (it has told the user).
    WhatsAppCampaignState(
        SessionContext& session, std::function<bool()> blockedByPermission, QObject* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QString& errorText() const { return m_errorText; }
    const std::optional<WhatsAppCampaign>& campaign() const { return m_campaign; }
    const QList<Debtor>& debtors() const { return m_debtors; }
    const QSet<QString>& selected() const { return m_selected; }
    bool isStarting() const { return m_starting; }
    bool isCollector() const;
    QString language() const;
    bool templatesLoaded() const { return m_templatesLoaded; }
    const WhatsAppTemplates& templates() const { return m_templates; }
    const QString& savedTemplate() const { return m_savedTemplate; }
    // The router the shown debtors and campaign belong to.
    const QString& routerId() const { return m_routerId; }
    bool isPolling() const { return m_pollWanted; }
    bool isTimerRunning() const { return m_timer.isActive(); }
    bool pollInFlight() const { return m_pollInFlight; }
    int pollsSent() const { return m_pollsSent; }

    static bool hasPhone(const Debtor& debtor);
    qsizetype withPhoneCount() const { return m_withPhone; }
    qsizetype selectedCount() const { return m_selected.size(); }
    // Debtors with a phone that are selected, in list order: the only ones ever sent to.
    QList<Debtor> selectedRecipients() const;
    enum class SelectAll { none, some, all };
    SelectAll selectAllState() const;

    // The editor's text in the form of the language (what the field shows) and as stored.
    const QString& templateText() const { return m_templateText; }
    void setTemplateText(const QString& localized);
    QString previewText() const;

    QCoro::Task<> load();
    QCoro::Task<> loadDebtors();
    void toggle(const QString& username);
    void toggleAll();
    // After the user said yes: saves a changed template (managers only, and only over settings the
    // backend gave), composes every message and starts the campaign.
    QCoro::Task<> startCampaign();
    QCoro::Task<> stopCampaign();

    void setPageVisible(bool visible);
    void startPolling();
    // One tick of the poll.
    void pollTick();

signals:
    void changed();
    // The editor's text was set anew (a load).
    void templateReset();
    // A start refused, for a snack bar.
    void startRefused(const QString& text);

private:
    QCoro::Task<> poll();
    void reconsiderTimer();
    bool current(int generation) const;
    void setCampaign(std::optional<WhatsAppCampaign> next);

    SessionContext* m_session;
    std::function<bool()> m_blockedByPermission;
    bool m_loading = true;
    QString m_errorText;
    std::optional<WhatsAppCampaign> m_campaign;
    QList<Debtor> m_debtors;
    qsizetype m_withPhone = 0;
    QSet<QString> m_selected;
    WhatsAppTemplates m_templates;
    bool m_templatesLoaded = false;
    QString m_templateText;
    QString m_savedTemplate;
    bool m_starting = false;
    QString m_routerId;
    int m_generation = 0;
    // Moves on when a stop's answer is shown: polls sent before it are dropped.
    int m_campaignEpoch = 0;
    QTimer m_timer;
    bool m_pollWanted = false;
    bool m_pageVisible = false;
    bool m_pollInFlight = false;
    int m_pollsSent = 0;
};

} // namespace orvex
