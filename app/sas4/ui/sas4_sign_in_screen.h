#pragma once

#include "app/earthlink/ui/panel_sign_in_frame.h"
#include "app/sas4/s4_directory.h"
#include "app/sas4/s4_probe.h"
#include "app/sas4/s4_session.h"

#include <QPointer>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

class QLabel;

namespace orvex {

class BackendClient;
class DecoratedTextField;
class ElTextButton;
class Sas4AccountKeyCard;
class Sas4CompanyField;
class Sas4SessionPart;

// What the SAS4 sign-in knows of the Orvex side.
struct Sas4SignInContext
{
    QString appUserId;
    // The backend's client, for the company directory; none: the stored or built-in list alone.
    std::shared_ptr<BackendClient> backend;
    // Back to the choice of management system (the top corner's button and Escape); none: no button.
    std::function<void()> changeSystem;
};

// The SAS4 sign-in: the company (picked from the directory, or an address typed by hand), the
// username and password, the one-time code or the captcha when the panel asks for them; the
// remembered account of this Orvex user (one tap signs in); the questions before a panel's
// certificate is trusted or a password crosses unencrypted; the session's sign-out notice; the
// errors with a shake, and the offer to unlink the SAS4 account this Orvex account is linked to.
class Sas4SignInScreen final : public PanelSignInFrame
{
    Q_OBJECT
public:
    Sas4SignInScreen(Sas4SessionPart& part, Sas4SignInContext context, QWidget* parent = nullptr);
    ~Sas4SignInScreen() override;

    void submit();
    void openCompanyPicker();
    // The picker's answer: a company, or the manual address.
    void chooseCompany(const std::optional<Sas4Company>& company, bool manual);
    void setCompanies(QList<Sas4Company> companies);

    // How the screen asks its questions of trust; tests and pictures answer in its place.
    void setTrustAsker(S4TrustAsker asker) { m_asker = std::move(asker); }
    // The screen's own dialogs.
    S4TrustAsker dialogAsker();

    // For tests and pictures.
    Sas4CompanyField* companyField() const { return m_company; }
    DecoratedTextField* addressField() const { return m_address; }
    DecoratedTextField* otpField() const { return m_otp; }
    DecoratedTextField* captchaField() const { return m_captcha; }
    int shakeCount() const { return errorCount(); }
    bool inCodeStage() const { return m_codeStage; }
    bool hasCaptcha() const { return !m_captchaImage.isEmpty(); }
    bool manualAddress() const { return m_manual; }
    std::optional<Sas4Company> selectedCompany() const { return m_selected; }
    QList<Sas4Company> companies() const { return m_companies; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Fields buildFields(QWidget* form);
    void retranslate();
    void refresh() override;
    QCoro::Task<std::optional<QString>> signInSavedNow() override;
    void forgetSaved() override;
    QString boundAccount() const override;
    UnlinkQuestion unlinkQuestion(const QString& account) const override;
    QCoro::Task<CommandResult> unlinkNow(QString account) override;
    void chooseForm(bool form) override { m_anotherAccount = form; }
    void readRemembered();
    void matchCompany();
    QString typedAddress() const;
    // What the sign-in button says beside its spinner at the running stage.
    QString stageText() const;

    QPointer<Sas4SessionPart> m_part;
    Sas4SignInContext m_context;
    S4TrustAsker m_asker;
    Sas4CompanyField* m_company = nullptr;
    DecoratedTextField* m_address = nullptr;
    DecoratedTextField* m_otp = nullptr;
    QWidget* m_captchaRow = nullptr;
    QLabel* m_captchaPicture = nullptr;
    DecoratedTextField* m_captcha = nullptr;
    ElTextButton* m_back = nullptr;
    ElTextButton* m_changeSystem = nullptr;
    Sas4AccountKeyCard* m_formKey = nullptr;
    Sas4AccountKeyCard* m_savedKey = nullptr;

    QList<Sas4Company> m_companies;
    std::optional<Sas4Company> m_selected;
    bool m_manual = false;
    bool m_codeStage = false;
    Sas4SignInStage m_stage = Sas4SignInStage::reachingPanel;
    QByteArray m_captchaImage;
    std::optional<std::pair<QString, QString>> m_remembered;
    bool m_anotherAccount = false;
};

// The captcha as the panel sends it (Base64, maybe a data URI) as bytes; empty when it is not one.
QByteArray decodeCaptchaImage(const QString& text);

} // namespace orvex
