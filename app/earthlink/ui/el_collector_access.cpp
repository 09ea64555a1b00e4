/*
 * Fits the shared collector access row to EarthLink by supplying its texts, its dialogs and its
 * hooks. The card translates its own Hooks into those of PanelCollectorAccessRow, whose toggle()
 * is the entry to the switch. Dialogs and sending are coroutines, and an empty optional differs in
 * meaning between them: no password was given by the dialog, but success from the sending. Strings
 * and functions are passed to them by value, since they have to outlive each co_await.
 */
#include "app/earthlink/ui/el_collector_access.h"

#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The password dialog's content.
class ElPasswordAsk final : public QWidget
{
public:
    ElPasswordAsk(const QString& account, QWidget* parent = nullptr) : QWidget(parent)
    {
        const AppColors& c = appColors();
        setObjectName(u"elPasswordAsk"_s);
        // paintEvent() fills just a rounded rectangle, so the corners outside it have to stay
        // transparent.
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(textDirectionOf());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(22, 22, 22, 14);
        column->setSpacing(14);
        column->addWidget(alignToLanguageStart(
            wrappedTextLabel(pickByLanguage(u"كلمة مرور "_s, u"Password of "_s) + account, 16, 900, c.text, this)));
        m_field = new PasswordField(pickByLanguage(u"كلمة مرور حساب إيرثلنك"_s, u"Earthlink account password"_s), this);
        m_field->setObjectName(u"elPassword"_s);
        m_field->setFixedWidth(330);
        column->addWidget(m_field);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new DialogTextButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), this);
        cancel->setObjectName(u"cancel"_s);
        // Closes without a value, which is how askEarthlinkPasswordDialog() tells Cancel from
        // Continue.
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        actions->addWidget(cancel);
        auto* next = new GradientButton(pickByLanguage(u"متابعة"_s, u"Continue"_s), this);
        next->setObjectName(u"continue"_s);
        next->setButtonHeight(44);
        // The text goes back as typed, without trimming. An empty field still counts as an answer
        // and returns an empty string.
        connect(next, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text())); });
        // Enter clicks the button, so both ways of continuing run the same code.
        connect(m_field->lineEdit(), &QLineEdit::returnPressed, next, &QAbstractButton::click);
        actions->addWidget(next);
        column->addLayout(actions);
        // The focus is set on the next turn of the event loop, after the constructor has returned.
        // With the line edit as context, the call is dropped if the field is gone by then.
        QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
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
    PasswordField* m_field;
};

} // namespace

QCoro::Task<std::optional<QString>> askEarthlinkPasswordDialog(QWidget* context, QString account)
{
    auto shown = showAppDialog(context, new ElPasswordAsk(account), true);
    const std::optional<QVariant> answer = co_await shown;
    // A dismissed dialog may leave no answer or an invalid QVariant, which does not convert to a
    // string; both become nullopt. An empty typed text does convert, so the caller gets an
    // optional holding "".
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    co_return std::optional<QString>(answer->toString());
}

namespace {

// The values go in by position, so their order has to follow Look. The accent is passed as a
// function and can be read again later, while the texts are picked by language once, here.
PanelCollectorAccessRow::Look earthlinkAccessLook()
{
    return {Icon::group, [] { return appColors().accent; },
        pickByLanguage(u"دخول المحصّلين إلى إدارة إيرثلنك"_s, u"Collector access to Earthlink management"_s),
        pickByLanguage(u"كلٌّ حسب صلاحياته، والتفعيل بكلمة مرور الإيداع."_s,
            u"Each within their permissions; activations need the deposit password."_s),
        u"elCollectorAccess"_s, u"collectorAccessSwitch"_s};
}

// Returns nullopt on success and the text to show on failure, so a filled result means the switch
// was not accepted. The function is taken by value to stay alive in the coroutine while the
// request runs.
QCoro::Task<std::optional<QString>> sendEarthlinkAccess(
    std::function<QCoro::Task<ApiResult<bool>>(bool, QString)> send, bool enable, QString password)
{
    auto sending = send(enable, password);
    const ApiResult<bool> result = co_await sending;
    if (result.isSuccess())
        co_return std::nullopt;
    // A refused password gets its own wording in the user's language; other failures show the
    // message that came with the error.
    co_return result.error().blocked == u"refused"_s
        ? pickByLanguage(u"رفضت إيرثلنك كلمة المرور."_s, u"Earthlink refused the password."_s)
        : result.error().message;
}

// Optional hooks are tested before they are called, because calling an empty std::function throws.
PanelCollectorAccessRow::Hooks earthlinkAccessHooks(const EarthlinkCollectorAccessCard::Hooks& el)
{
    PanelCollectorAccessRow::Hooks hooks;
    hooks.value = el.value;
    hooks.account = el.account;
    hooks.rememberedPassword = [remembered = el.remembered, account = el.account]() -> std::optional<QString> {
        const std::optional<std::pair<QString, QString>> login = remembered ? remembered() : std::nullopt;
        const QString name = account ? account() : QString();
        // The remembered password is used for the same account alone, ignoring case: "Ali" matches
        // "ali", while "ali" against "omar" gives nullopt. Without an account hook the name is
        // empty, so a login with a user name does not match either.
        if (!login || login->first.compare(name, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return login->second;
    };
    hooks.confirm = &confirmEarthlinkCollectorAccess;
    hooks.askPassword = &askEarthlinkPasswordDialog;
    // Wrapped only when there is something to call, so the row's hook stays empty otherwise. The
    // row passes a third argument that has no use here and is dropped.
    if (el.send)
        hooks.send = [send = el.send](bool enable, QString password, QString) {
            return sendEarthlinkAccess(send, enable, std::move(password));
        };
    hooks.refreshSystems = el.refreshSystems;
    return hooks;
}

} // namespace

// The base gets hooks translated from a const reference, so the parameter is still whole when the
// body reads hooks.watch.
EarthlinkCollectorAccessCard::EarthlinkCollectorAccessCard(Hooks hooks, QWidget* parent)
    : PanelCollectorAccessRow(earthlinkAccessLook(), earthlinkAccessHooks(hooks), parent)
{
    // The card passes itself as owner to bound the watch's lifetime. The callback also holds a
    // weak pointer, so a late call after the card's deletion does nothing.
    if (hooks.watch)
        hooks.watch(this, [self = QPointer<EarthlinkCollectorAccessCard>(this)] {
            if (self)
                self->follow();
        });
}

// Both directions ask first, in the success colour for letting collectors in and the error colour
// for shutting them out. The account is named in the first text alone; the second has no use for
// it.
QCoro::Task<bool> confirmEarthlinkCollectorAccess(QWidget* context, bool enable, QString account)
{
    const AppColors& c = appColors();
    auto asking = enable
        ? showConfirmDialog(context, c.success, Icon::group,
            pickByLanguage(u"سيُحفظ باسورد حساب "_s + account
                    + u" في خادم Orvex PRO مشفّراً، ليعمل المحصّلون على إدارة إيرثلنك دون معرفته — كلٌّ حسب الصلاحيات التي تحددها له.\n\nالتفعيل من الرصيد يبقى بحاجة إلى كلمة مرور الإيداع في كل مرة، ولا تُحفظ أبداً."_s,
                u"The password of "_s + account
                    + u" will be kept on the Orvex PRO server, encrypted, so your collectors can work in Earthlink management without knowing it — each within the permissions you give them.\n\nActivations from the balance still ask for the deposit password every time; it is never kept."_s),
            pickByLanguage(u"السماح للمحصّلين"_s, u"Let collectors in"_s), pickByLanguage(u"سماح"_s, u"Allow"_s))
        : showConfirmDialog(context, c.error, Icon::group,
            pickByLanguage(u"سيُحذف الباسورد من الخادم، ولن يتمكن المحصّلون من فتح إدارة إيرثلنك."_s,
                u"The password will be removed from the server, and collectors will no longer open Earthlink management."_s),
            pickByLanguage(u"إيقاف دخول المحصّلين"_s, u"Stop collector access"_s),
            pickByLanguage(u"إيقاف"_s, u"Stop"_s));
    // Passes the user's answer on unchanged; the switch itself is not touched here.
    co_return co_await asking;
}

} // namespace orvex
