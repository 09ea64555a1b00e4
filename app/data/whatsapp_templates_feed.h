#pragma once

#include "app/data/whatsapp_templates.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

class SessionContext;
class SessionRegistry;

// The shown router's WhatsApp texts with their loaded and saving marks. A text the router leaves
// empty, or all of them when the load fails or the collector may not send messages, is the
// language's default. A reply for another token or router is dropped. A part the data area keeps
// for the session (`whatsAppTemplatesOf`). UI thread.
class WhatsAppTemplatesFeed final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "WhatsAppTemplatesFeed";

    explicit WhatsAppTemplatesFeed(SessionContext& session, QObject* parent = nullptr);

    QCoro::Task<> load();
    // The last loaded texts; they stay while another router's load runs.
    const WhatsAppTemplates& templates() const { return m_templates; }
    // Whether the shown router's texts are loaded; a router change clears it.
    bool loaded() const { return m_loaded; }
    bool saving() const { return m_saving; }
    // The router whose texts are held now; empty before the first load.
    const QString& loadedRouterId() const { return m_loadedFor; }

    // Saves the texts to `routerId`, the router they were loaded for (empty: the shown router);
    // nothing without a router. On success the feed holds exactly what was sent, while that router
    // is still shown; a failure is told as an error notice.
    QCoro::Task<> save(WhatsAppTemplates sent, QString routerId = {});

    // Drops what the signed-out session held.
    void forget();

signals:
    void changed();

private:
    void take(const WhatsAppTemplates& templates, const QString& routerId);
    void setSaving(bool saving);

    SessionContext& m_session;
    WhatsAppTemplates m_templates;
    bool m_loaded = false;
    bool m_saving = false;
    QString m_loadedFor;
};

WhatsAppTemplatesFeed& whatsAppTemplatesOf(const SessionRegistry& registry);

} // namespace orvex
