#pragma once

#include "app/kit/page_frames.h"
#include "app/subscribers/subscribers_api.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace orvex {

class TextArea;

class PppProfilePicker;

class DecoratedTextField;
class GradientButton;
class LocationPickerRow;
class PasswordField;

// The page on which a manager adds a test or monthly PPPoE subscriber to a router. After a
// successful add it closes with true; the backend's proposed first debt travels with it.
class AddPppoeUserScreen final : public PageFrame
{
    Q_OBJECT
public:
    AddPppoeUserScreen(
        QString routerId, QString userType, std::shared_ptr<BackendClient> client, QWidget* parent = nullptr);

    bool isTestUser() const { return m_userType == QLatin1String("test"); }
    bool isSaving() const { return m_saving; }
    bool profilesLoading() const { return m_profilesLoading; }
    QStringList offeredProfiles() const;
    std::optional<QString> selectedProfile() const { return m_selected; }
    QString errorText() const { return m_errorText; }
    std::optional<DebtDraft> proposedPayment() const { return m_payment; }

    DecoratedTextField* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    DecoratedTextField* nameField() const { return m_name; }
    DecoratedTextField* phoneField() const { return m_phone; }
    TextArea* noteField() const { return m_note; }
    LocationPickerRow* locationRow() const { return m_locationRow; }
    const std::optional<LocationDraft>& pickedLocation() const { return m_picked; }
    void setPickedLocation(const std::optional<LocationDraft>& location);
    // The title the location picker opens with: the subscriber's name (or user name) in it.
    QString locationPickerTitle() const;
    QAbstractButton* saveButton() const;

    // Told (router id, trimmed user name) when the backend kept the new subscriber's place, so
    // that he counts as located at once.
    void setOnLocated(std::function<void(const QString&, const QString&)> onLocated)
    {
        m_onLocated = std::move(onLocated);
    }

    QCoro::Task<> loadProfiles();
    QCoro::Task<> submit();
    void selectProfile(const QString& profile);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&, const QString&)> m_onLocated;
    void setErrorText(const QString& text);
    void refreshProfile();
    QCoro::Task<> pickProfile();
    QCoro::Task<> pickLocationOfSubscriber();

    QString m_routerId;
    QString m_userType;
    SubscribersApi m_api;
    QStringList m_profiles;
    std::optional<QString> m_selected;
    bool m_profilesLoading = true;
    bool m_saving = false;
    bool m_closed = false;
    QString m_errorText;
    std::optional<DebtDraft> m_payment;
    std::optional<LocationDraft> m_picked;

    DecoratedTextField* m_username = nullptr;
    PasswordField* m_password = nullptr;
    DecoratedTextField* m_name = nullptr;
    DecoratedTextField* m_phone = nullptr;
    TextArea* m_note = nullptr;
    LocationPickerRow* m_locationRow = nullptr;
    PppProfilePicker* m_profileTile = nullptr;
    QLabel* m_error = nullptr;
    GradientButton* m_save = nullptr;
};

} // namespace orvex
