#pragma once

#include "app/nano/nano_discover_model.h"
#include "app/nano/nano_settings.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class GradientButton;
class NanoChoiceTile;
class ProviderScope;

// The form of the common Nano login: user name, password, where the subscriptions dial, and its
// save button. Its owner (the prompt or the Nano panel) keeps the values and saves them.
class NanoLoginFields final : public QWidget
{
    Q_OBJECT
public:
    explicit NanoLoginFields(QWidget* parent = nullptr);

    QLineEdit* usernameEdit() const { return m_username; }
    QLineEdit* passwordEdit() const { return m_password; }
    GradientButton* saveButton() const { return m_save; }
    void setMode(const QString& mode);
    void setBusy(bool busy);

signals:
    void modeChosen(const QString& mode);
    void saveRequested();

private:
    QLineEdit* m_username;
    QLineEdit* m_password;
    NanoChoiceTile* m_nano;
    NanoChoiceTile* m_router;
    GradientButton* m_save;
};

// The prompt that asks for the common Nano login when it has none; closes itself once saved.
class NanoSettingsSheet final : public QWidget
{
    Q_OBJECT
public:
    // With a router id, the mode "router" offers the search of the subscribers' Nano IPs by MAC.
    NanoSettingsSheet(std::shared_ptr<BackendClient> client, NanoSettings settings, NanoReadingsNotifier* readings,
        NanoSettingsAccess access, QString routerId = {}, QWidget* parent = nullptr);

    NanoLoginPromptModel& model() { return m_model; }
    NanoLoginFields* fields() const { return m_fields; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* discoverButton() const { return m_discover; }
    QString errorText() const;

    // Keeps the login with the mode "router" when anything changed, closes and opens the search.
    QCoro::Task<> findByMac();

private:
    void refresh();

    NanoLoginPromptModel m_model;
    NanoLoginFields* m_fields;
    QLabel* m_error;
    QPushButton* m_later;
    QPushButton* m_discover;
    NanoSettings m_initial;
    QString m_routerId;
};

// Shows the prompt as a bottom sheet; completes when it closes.
QCoro::Task<> showNanoSettingsSheet(QWidget* context, ProviderScope& scope, NanoSettings settings);

// Loads the common login into the run's holder and, for a manager whose login names no user,
// asks for it. A failure does nothing. The subscriber lists run it when they open.
QCoro::Task<> loadNanoSettings(QWidget* context, ProviderScope& scope);

} // namespace orvex
