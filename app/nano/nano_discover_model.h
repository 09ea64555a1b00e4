#pragma once

#include "app/nano/nano_records.h"
#include "app/nano/nano_settings.h"
#include "app/net/backend_client.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class NanoReadingsNotifier;

// A found address that can be saved: not empty, not the one saved now, found or unconfirmed.
bool isAddableNanoRow(const NanoDiscoveryRow& row);

// The search of every online subscriber's Nano address by the MAC of his subscription, and the
// saving of what was found, all at once or row by row. Replies after the sheet closed are dropped.
class NanoDiscoverModel final : public QObject
{
    Q_OBJECT
public:
    NanoDiscoverModel(std::shared_ptr<BackendClient> client, QString routerId, NanoReadingsNotifier* readings,
        QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    const std::optional<NanoDiscoveryResult>& result() const { return m_result; }
    const QMap<QString, QString>& added() const { return m_added; }
    bool isAdding(const QString& username) const { return m_adding.contains(username); }
    bool addingAll() const { return m_addingAll; }
    bool showSetAlready() const { return m_showSetAlready; }
    // Found rows that may be saved and are not saved yet, in the reply's order.
    QList<NanoDiscoveryRow> confirmedRows() const;
    // Rows of one status, in the reply's order.
    QList<NanoDiscoveryRow> rowsOf(const QString& status) const;

    QCoro::Task<> findAllNanoRadios();
    QCoro::Task<> addRows(QList<NanoDiscoveryRow> rows);
    QCoro::Task<> addAllConfirmed();
    void toggleSetAlready();

signals:
    void changed();
    void rowsAdded();

private:
    std::shared_ptr<BackendClient> m_client;
    QString m_routerId;
    QPointer<NanoReadingsNotifier> m_readings;
    bool m_loading = true;
    QString m_error;
    std::optional<NanoDiscoveryResult> m_result;
    QMap<QString, QString> m_added;
    QSet<QString> m_adding;
    bool m_addingAll = false;
    bool m_showSetAlready = false;
};

// The common login as the prompt edits and saves it.
class NanoLoginPromptModel final : public QObject
{
    Q_OBJECT
public:
    NanoLoginPromptModel(std::shared_ptr<BackendClient> client, NanoSettings initial, NanoReadingsNotifier* readings,
        NanoSettingsAccess settings, QObject* parent = nullptr);

    const NanoSettings& initial() const { return m_initial; }
    QString mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    void setMode(const QString& mode);

    // Blanks alone are no user name; the password goes exactly as typed. Emits `saved`.
    QCoro::Task<> save(QString username, QString password);
    // The same without `saved`; true once the backend kept it.
    QCoro::Task<bool> submit(QString username, QString password);

signals:
    void changed();
    void saved();

private:
    std::shared_ptr<BackendClient> m_client;
    NanoSettings m_initial;
    QPointer<NanoReadingsNotifier> m_readings;
    NanoSettingsAccess m_settings;
    QString m_mode;
    bool m_busy = false;
    QString m_error;
};

} // namespace orvex
