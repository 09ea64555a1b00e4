#pragma once

#include "app/data/whatsapp_link.h"
#include "app/kit/page_frames.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace orvex {

class AlertToggleCard;
class AppController;
class BackendClient;
class OutlinedPanel;
class TemplateTextEdit;
class WaButton;
class WarningNote;

// The link status card: the look of the session and the actions that fit it. It sends nothing.
class WhatsAppStatusCard final : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> linkByPhone;
        std::function<void()> linkByQr;
        std::function<void()> unlink;
    };
    WhatsAppStatusCard(const QString& language, Actions actions, QWidget* parent = nullptr);
    void setSession(const std::optional<WhatsAppSession>& session);
    QString title() const;
    QString subtitle() const;
    // The named action buttons shown now ("unlink", "linkNow", "linkByQr", "shareQr", "linkByPhone").
    QStringList shownActions() const;

private:
    QString m_language;
    Actions m_actions;
    std::optional<WhatsAppSession> m_session;
    OutlinedPanel* m_panel;
    QWidget* m_body = nullptr;
    class StatusHeader* m_header;
};

// A centred failure with its message and a retry.
class WhatsAppErrorPanel final : public QWidget
{
    Q_OBJECT
public:
    WhatsAppErrorPanel(
        const QString& message, const QString& language, std::function<void()> onRetry, QWidget* parent = nullptr);
};

// Where the manager links his WhatsApp number and, unless `linkOnly`, sets the automatic alerts of
// one management system ("orvex", "earthlink", "sas4"). Reads the session every 3 s while shown
// and in the foreground.
class WhatsAppLinkScreen final : public PageFrame
{
    Q_OBJECT
public:
    WhatsAppLinkScreen(AppController& controller, QString system, bool linkOnly, QWidget* parent = nullptr);
    ~WhatsAppLinkScreen() override;

    const std::optional<WhatsAppSession>& session() const { return m_session; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString error() const { return m_error; }
    bool isDirty() const;
    WhatsAppStatusCard* statusCard() const { return m_status; }
    AlertToggleCard* expiryCard() const { return m_expiryCard; }
    AlertToggleCard* activationCard() const { return m_activationCard; }
    TemplateTextEdit* expiryEditor() const { return m_expiryEditor; }
    TemplateTextEdit* activationEditor() const { return m_activationEditor; }
    WaButton* saveButton() const { return m_save; }
    bool warningShown() const;
    QString openEditor() const { return m_openEditor; }

    QCoro::Task<> loadSession();
    QCoro::Task<> loadSetup();
    QCoro::Task<> saveSetup();
    QCoro::Task<> startQr();
    QCoro::Task<> unlink();
    QCoro::Task<> openPairSheet();
    void showHowItWorks();
    // The phone the pairing sheet proposes: the session's saved one, else the one stored for the user.
    QString proposedPhone() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildBody();
    void refreshAlerts();
    void toggleEditor(const QString& which);

    QPointer<AppController> m_controller;
    std::shared_ptr<BackendClient> m_client;
    QString m_system;
    bool m_linkOnly;
    QString m_language;
    bool m_loading;
    bool m_saving = false;
    QString m_error;
    bool m_expiryOn = false;
    bool m_activationOn = false;
    QString m_openEditor;
    WhatsAppAlertSetup m_saved;
    std::optional<WhatsAppSession> m_session;
    SessionReadOrder m_reads;
    bool m_pollReading = false;
    QTimer m_poll;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_bottom = nullptr;
    WhatsAppStatusCard* m_status = nullptr;
    WarningNote* m_warning = nullptr;
    AlertToggleCard* m_expiryCard = nullptr;
    AlertToggleCard* m_activationCard = nullptr;
    TemplateTextEdit* m_expiryEditor;
    TemplateTextEdit* m_activationEditor;
    WaButton* m_save = nullptr;
};

} // namespace orvex
