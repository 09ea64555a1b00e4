#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace orvex {

class DecoratedTextField;
class EarthlinkSessionPart;
class ElLogoGlow;
class ElNoticeBox;
class ElTextButton;
class ErrorBox;
class PanelSignInButton;
class PasswordField;
class ValueAnimation;

// What the EarthLink sign-in knows of the Orvex side.
struct ElSignInContext
{
    QString appUserId;
    QString appUsername;
    // The EarthLink account the backend records as linked for this Orvex account.
    QString linkedAccount;
};

// The EarthLink sign-in: the remembered account of this Orvex user (one tap signs in) or the user
// name and password form, the session's sign-out notice, the errors with a shake, and the offer to
// unlink the EarthLink account this Orvex account is already linked to.
class EarthlinkSignInScreen final : public QWidget
{
    Q_OBJECT
public:
    EarthlinkSignInScreen(EarthlinkSessionPart& part, ElSignInContext context, QWidget* parent = nullptr);
    ~EarthlinkSignInScreen() override;

    void submit();
    void signInWithSaved();
    void removeSaved();
    void unlinkBound();

    // For tests and pictures.
    DecoratedTextField* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    PanelSignInButton* submitButton() const { return m_submit; }
    QString error() const { return m_error; }
    int errorCount() const { return m_errorCount; }
    bool isBusy() const { return m_busy; }
    bool showsSavedFace() const;
    std::optional<QString> savedAccount() const { return m_saved; }
    QString noticeText() const;
    bool offersUnlink() const;

signals:
    // A sign-in, removal or unlink ended (tests wait on it).
    void settled();

private:
    void build();
    void retranslate();
    void refresh();
    void setBusy(bool busy);
    void showError(const QString& error);
    void readSaved();

    QPointer<EarthlinkSessionPart> m_part;
    ElSignInContext m_context;
    ElLogoGlow* m_logo = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    ElNoticeBox* m_notice = nullptr;
    QStackedWidget* m_faces = nullptr;
    QWidget* m_shakeHolder = nullptr;
    ValueAnimation* m_shake = nullptr;
    DecoratedTextField* m_username = nullptr;
    PasswordField* m_password = nullptr;
    ErrorBox* m_formError = nullptr;
    ErrorBox* m_savedError = nullptr;
    ElTextButton* m_formUnlink = nullptr;
    ElTextButton* m_savedUnlink = nullptr;
    PanelSignInButton* m_submit = nullptr;
    ElTextButton* m_backToSaved = nullptr;
    QLabel* m_savedCaption = nullptr;
    QWidget* m_tile = nullptr;
    QLabel* m_tileName = nullptr;
    QLabel* m_tileLine = nullptr;
    ElTextButton* m_another = nullptr;
    ElTextButton* m_remove = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_product = nullptr;
    bool m_busy = false;
    QString m_error;
    int m_errorCount = 0;
    std::optional<QString> m_saved;
    bool m_showForm = false;
};

} // namespace orvex
