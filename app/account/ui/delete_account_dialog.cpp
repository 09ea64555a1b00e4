/*
 * Builds the dialog that asks for the password before an account is deleted, and turns its result
 * into an optional string. The dialog closes its route with a string when confirmed and with the
 * bool false when cancelled, and askDeleteAccountPassword() tells the two apart by the variant's
 * type. Nothing is deleted or checked against the account here; that is left to the caller.
 */
#include "app/account/ui/delete_account_dialog.h"

#include "app/account/ui/account_widgets.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

class DeleteAccountDialog final : public QWidget
{
public:
    explicit DeleteAccountDialog(const QString& language, QWidget* parent = nullptr) : QWidget(parent)
    {
        // The direction follows the language passed in, like the texts, so both match even when
        // the rest of the window runs the other way.
        setLayoutDirection(textDirectionOf(language));
        setFixedWidth(340);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(20, 20, 20, 16);
        col->setSpacing(12);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        titleRow->addWidget(new IconBadge(Icon::warning, 36, 20, colorOf(TextRole::error)));
        titleRow->addWidget(new ThemedLabel(appText(language, "delete_account_title"), 16, 800, TextRole::primary), 1);
        col->addLayout(titleRow);
        auto* warning = new ThemedLabel(appText(language, "delete_account_warning"), 12.5, 500, TextRole::secondary);
        col->addWidget(warning);
        m_password = new PasswordField(appText(language, "delete_account_password_label"));
        col->addWidget(m_password);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        auto* cancel = new AccountPageButton(appText(language, "cancel"), AccountPageButton::Look::outlined);
        cancel->setColor(appColors().secondaryText);
        m_confirm = new AccountPageButton(appText(language, "delete_account_confirm"), AccountPageButton::Look::filled);
        m_confirm->setColor(colorOf(TextRole::error));
        // textChanged is not emitted for a field that starts empty, so the button has to begin
        // disabled.
        m_confirm->setEnabled(false);
        actions->addWidget(cancel);
        actions->addWidget(m_confirm);
        col->addLayout(actions);
        // Just the test is trimmed: "   " keeps the button disabled, while " a " enables it and is
        // handed over with its spaces.
        connect(m_password->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_confirm->setEnabled(!text.trimmed().isEmpty()); });
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
        connect(m_confirm, &QAbstractButton::clicked, this, [this] {
            // The password goes out as typed.
            closeRoute(this, QVariant(m_password->text()));
        });
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
        p.fillPath(shape, appColors().surface);
    }

private:
    PasswordField* m_password;
    AccountPageButton* m_confirm;
};

} // namespace

// Created without a parent, so whoever calls this has to put it into a route or a parent widget.
QWidget* createDeleteAccountDialog(const QString& language)
{
    return new DeleteAccountDialog(language);
}

// The language is taken by value, so the coroutine holds its own copy while it is suspended.
QCoro::Task<std::optional<QString>> askDeleteAccountPassword(QWidget* context, QString language)
{
    QWidget* dialog = createDeleteAccountDialog(language);
    auto showing = showAppDialog(context, dialog, true, style::kDialogRadius);
    const std::optional<QVariant> answer = co_await showing;
    // The type has to be tested before the conversion: QVariant(false).toString() gives "false",
    // and a cancel would pass for a typed password. An empty answer, from a dialog closed without
    // a result, also ends here.
    if (!answer || answer->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer->toString();
}

} // namespace orvex
