#pragma once

#include "app/data/whatsapp_templates.h"
#include "app/net/session_user.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class SessionContext;

// The router's WhatsApp texts as the session's state holds them. The fields refer to that state,
// so they always show it as it is now.
struct WhatsAppTemplatesReading
{
    const QString& token;
    const QString& ownRouterId;
    const QString& panelRouterId; // the EarthLink or SAS4 account worked in; empty for the own system
    const std::optional<SessionUser>& user;
    const QString& language;

    const QString& routerId() const { return panelRouterId.isEmpty() ? ownRouterId : panelRouterId; }
};

// What the WhatsApp texts need of the session while it still holds them.
class WhatsAppTemplatesHost
{
public:
    virtual ~WhatsAppTemplatesHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const WhatsAppTemplatesReading& templatesReading() const = 0;
    // The loaded texts, marked loaded.
    virtual void setTemplates(const WhatsAppTemplates& templates) = 0;
    virtual void setTemplatesSaving(bool saving) = 0;
};

// Loads the shown router's WhatsApp texts; a text the router leaves empty, or all of them when the
// load fails or the collector may not send messages, is the language's default. A reply for
// another token or router is dropped. UI thread.
class WhatsAppTemplatesFeed final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "WhatsAppTemplatesFeed";

    WhatsAppTemplatesFeed(SessionContext& session, WhatsAppTemplatesHost& host, QObject* parent = nullptr);

    QCoro::Task<> load();
    // The router whose texts the state holds now; empty before the first load.
    const QString& loadedRouterId() const { return m_loadedFor; }

    // Saves the texts to `routerId`, the router they were loaded for (empty: the shown router);
    // nothing without a router. On success the state holds exactly what was sent, while that router
    // is still shown; a failure is told as an error notice.
    QCoro::Task<> save(WhatsAppTemplates sent, QString routerId = {});

private:
    SessionContext& m_session;
    WhatsAppTemplatesHost& m_host;
    QString m_loadedFor;
};

} // namespace orvex
