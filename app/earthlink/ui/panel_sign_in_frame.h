#pragma once

#include "app/kit/icons.h"
#include "app/kit/panel_sign_in.h"
#include "app/net/api_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class ElLogoGlow;
class ElNoticeBox;
class ElTextButton;
class ErrorBox;
class PasswordField;
class PanelAccountTile;
class ValueAnimation;

// The sign-in both panels' management shares (EarthLink's and SAS4's): the logo's glow, title and
// notice over a card with two faces (the form, or the remembered account that one tap signs in),
// the errors with a shake and the offer to unlink the account this Orvex account is linked to,
// and the footer. A panel's screen adds its own fields and says what its state is.
class PanelSignInFrame : public QWidget
{
    Q_OBJECT
public:
    ~PanelSignInFrame() override;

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
    QString noticeText() const;
    bool offersUnlink() const;

signals:
    // A sign-in, removal or unlink ended (tests wait on it).
    void settled();

protected:
    struct Look
    {
        PanelSignInButton::Brand brand = PanelSignInButton::Brand::earthlink;
        // The logo's resource and name; empty: EarthLink's.
        QString logo;
        QString logoName;
        int maxWidth = 440;
        Icon noticeIcon = Icon::linkOff;
        // The notice sits in the header and enters with it, or under it and shows at once.
        bool noticeInHeader = true;
        // The tile ends in an arrow, its spinner in the arrow's place.
        bool tileArrow = false;
        QString prefix; // of the pieces' object names: "el", "s4"
    };

    // What the system's screen puts into the form, in its order.
    struct Fields
    {
        QList<QWidget*> beforeUsername;
        QList<QWidget*> afterPassword;
        // Under the sign-in button, before "Saved account".
        QList<QWidget*> afterSubmit;
        // The linked account's key over the offer to unlink it, under the form's and the tile's
        // error (none: the offer alone).
        QWidget* formBoundKey = nullptr;
        QWidget* savedBoundKey = nullptr;
    };

    // What the frame shows at a refresh.
    struct View
    {
        QString notice;
        bool savedFace = false;
        // The remembered account on the tile, and its line while not busy.
        std::optional<QString> savedAccount;
        QString savedLine;
        bool offerBackToSaved = false;
        // Non-empty: an error offers to unlink this account.
        QString boundAccount;
        // The submit's label, and what it says beside its spinner while busy (empty: the spinner alone).
        QString submitText;
        QString busyText = {};
    };

    struct Texts
    {
        QString title;
        QString subtitle;
        QString anotherAccount;
        QString footer;
    };

    struct UnlinkQuestion
    {
        QString text;
        QString title;
        // When given: a widget under the text (the dialog takes it) and a second text under that.
        std::function<QWidget*()> content = {};
        QString after = {};
    };

    PanelSignInFrame(Look look, QWidget* parent);

    // Builds the frame with the system's fields; `top` (may be null) stands above the scroll.
    void buildFrame(const std::function<Fields(QWidget* form)>& makeFields, QWidget* top = nullptr);
    DecoratedTextField* makeTextField(Icon icon, const QString& objectName, QWidget* parent) const;
    void retranslateFrame(const Texts& texts);
    void refreshFrame(const View& view);
    // The error under the form or the tile; a new one shakes the card (never under reduced motion).
    void showError(const QString& error, bool shake = true);
    void setBusy(bool busy);

    // The system's side.
    virtual void refresh() = 0;
    virtual QCoro::Task<std::optional<QString>> signInSavedNow() = 0;
    virtual void forgetSaved() = 0;
    virtual QString boundAccount() const = 0;
    virtual UnlinkQuestion unlinkQuestion(const QString& account) const = 0;
    virtual QCoro::Task<CommandResult> unlinkNow(QString account) = 0;
    // "Another account" and "Saved account" chose a face.
    virtual void chooseForm(bool form) = 0;

    Look m_look;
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
    QWidget* m_formBoundKey = nullptr;
    QWidget* m_savedBoundKey = nullptr;
    ElTextButton* m_formUnlink = nullptr;
    ElTextButton* m_savedUnlink = nullptr;
    PanelSignInButton* m_submit = nullptr;
    ElTextButton* m_backToSaved = nullptr;
    QLabel* m_savedCaption = nullptr;
    PanelAccountTile* m_tile = nullptr;
    ElTextButton* m_another = nullptr;
    ElTextButton* m_remove = nullptr;
    QWidget* m_shield = nullptr;
    QLabel* m_product = nullptr;
    bool m_busy = false;
    QString m_error;
    int m_errorCount = 0;
};

} // namespace orvex
