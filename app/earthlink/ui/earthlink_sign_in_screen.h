#pragma once

#include "app/earthlink/ui/panel_sign_in_frame.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace orvex {

class EarthlinkSessionPart;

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
class EarthlinkSignInScreen final : public PanelSignInFrame
{
    Q_OBJECT
public:
    EarthlinkSignInScreen(EarthlinkSessionPart& part, ElSignInContext context, QWidget* parent = nullptr);
    ~EarthlinkSignInScreen() override;

    void submit();

    // For tests and pictures.
    std::optional<QString> savedAccount() const { return m_saved; }

private:
    static Look earthlinkLook();
    void retranslate();
    void refresh() override;
    QCoro::Task<std::optional<QString>> signInSavedNow() override;
    void forgetSaved() override;
    QString boundAccount() const override;
    UnlinkQuestion unlinkQuestion(const QString& account) const override;
    QCoro::Task<CommandResult> unlinkNow(QString account) override;
    void chooseForm(bool form) override { m_showForm = form; }
    void readSaved();

    QPointer<EarthlinkSessionPart> m_part;
    ElSignInContext m_context;
    std::optional<QString> m_saved;
    bool m_showForm = false;
};

} // namespace orvex
