/*
 * Supplies the SAS4 side of the shared collector access row: its look, the hooks that read state
 * and send the change, and the two dialogs that confirm it and ask for the password. The account
 * travels between these steps as one key string, built from the session's username and panel and
 * split again where it is shown. The hooks hold guarded pointers to the controller, the systems
 * notifier and the session, so each one checks that its object still exists before using it. A
 * change of the account systems makes the row follow the held state again.
 */
#include "app/sas4/ui/sas4_collector_access.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/net/system_membership.h"
#include "app/sas4/s4_collector_access.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_account_key_card.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Handed to the look as a function rather than a colour, so the shade can be worked out again when
// the theme changes.
QColor s4Teal()
{
    return appColors().light ? QColor(0x0d, 0x94, 0x88) : QColor(0x2d, 0xd4, 0xbf);
}

// The password dialog: the account, a hidden field, Cancel and Continue.
class S4PasswordDialog final : public QWidget
{
public:
    explicit S4PasswordDialog(const QString& key)
    {
        setObjectName(u"s4PasswordDialog"_s);
        setLayoutDirection(textDirectionOf());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(12);
        auto* title = plainTextLabel(
            pickByLanguage(u"كلمة مرور حساب SAS4"_s, u"The SAS4 account password"_s), 17, 800, appColors().text);
        alignToLanguageStart(title);
        column->addWidget(title);
        column->addWidget(new Sas4AccountKeyCard(key));
        m_field = new PasswordField(pickByLanguage(u"كلمة مرور حساب اللوحة"_s, u"Panel account password"_s));
        m_field->setObjectName(u"s4AccessPassword"_s);
        column->addWidget(m_field);
        auto* buttons = new QHBoxLayout;
        auto* cancel
            = new ElTextButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), [] { return appColors().secondaryText; });
        cancel->setObjectName(u"s4AccessCancel"_s);
        // Closes without a value, which keeps cancelling distinct from continuing with an empty
        // field.
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        buttons->addWidget(cancel);
        buttons->addStretch();
        auto* go = new GradientButton(pickByLanguage(u"متابعة"_s, u"Continue"_s));
        go->setObjectName(u"s4AccessContinue"_s);
        // The text is wrapped in a QVariant even when empty; askSas4AccountPassword unwraps it for
        // its caller.
        connect(go, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text())); });
        buttons->addWidget(go, 1);
        column->addLayout(buttons);
    }
    PasswordField* field() const { return m_field; }

protected:
    // A plain QWidget subclass draws no background of its own, so the rounded surface is filled
    // here.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), style::kConfirmDialogRadius, style::kConfirmDialogRadius);
        p.fillPath(shape, appColors().surface);
    }

private:
    PasswordField* m_field;
};

} // namespace

namespace {

PanelCollectorAccessRow::Look sas4AccessLook()
{
    return {Icon::people, &s4Teal,
        pickByLanguage(u"دخول المحصّلين إلى إدارة SAS4"_s, u"Collector access to SAS4 management"_s),
        pickByLanguage(u"كلٌّ ضمن صلاحياته؛ تُحفظ كلمة المرور مشفّرة على الخادم"_s,
            u"Each within their permissions; the password is kept encrypted on the server"_s),
        u"s4CollectorAccessRow"_s, u"s4CollectorAccessSwitch"_s};
}

// Returns nullopt on success and a failure text otherwise. The strings are taken by value because
// the coroutine frame must own them while the request is pending; references could dangle after
// the first suspension.
QCoro::Task<std::optional<QString>> sendSas4Access(
    QPointer<AppController> controller, bool enable, QString password, QString key)
{
    // With the controller gone there is nothing to report, yet the action did not succeed: an
    // empty text says so, where nullopt would read as success. The controller is not touched after
    // the await, so one check is enough.
    if (!controller)
        co_return std::optional<QString>(QString());
    const Sas4CollectorAccessApi api(controller->client());
    auto sending = api.setAccess(key, enable, password);
    const CommandResult result = co_await sending;
    if (result.isSuccess())
        co_return std::nullopt;
    co_return sas4CollectorAccessFailureText(result.error().blocked, result.error().message, languageCodeOf());
}

// The references are used only while the hooks are built; the lambdas capture QPointer copies,
// which turn null when the object is destroyed.
PanelCollectorAccessRow::Hooks sas4AccessHooks(ProviderScope& scope, Sas4SessionPart& part)
{
    QPointer<AppController> controller(&scope.read(appStateProvider));
    QPointer<AccountSystemsNotifier> systems(&scope.read(accountSystemsProvider));
    QPointer<Sas4SessionPart> session(&part);
    PanelCollectorAccessRow::Hooks hooks;
    // Reads as off until the account systems are known, and also once the notifier is gone.
    hooks.value = [systems] {
        return systems && systems->state()
            && systemRecordFor(*systems->state(), ManagementSystem::sas4).collectorAccess;
    };
    hooks.account
        = [session] { return session ? sas4AccountKey(session->state().username, session->state().panel) : QString(); };
    // Looks up the password under the session's current username and panel, the same pair the
    // account hook builds its key from.
    hooks.rememberedPassword = [session]() -> std::optional<QString> {
        if (!session)
            return std::nullopt;
        return rememberedSas4PasswordFor(*session->host(), session->state().username, session->state().panel);
    };
    hooks.confirm = &confirmSas4CollectorAccess;
    hooks.askPassword = &askSas4AccountPassword;
    // Forwards to a free coroutine, so the controller, password and key live in that coroutine's
    // frame and do not depend on this lambda staying alive.
    hooks.send = [controller](bool enable, QString password, QString key) {
        return sendSas4Access(controller, enable, std::move(password), std::move(key));
    };
    // This lambda is itself a coroutine, and its captures live in the hook object, not in the
    // coroutine frame. The notifier is therefore used only before the await; code added after it
    // would need a local copy.
    hooks.refreshSystems = [systems]() -> QCoro::Task<> {
        if (systems) {
            auto refreshing = systems->refresh();
            co_await refreshing;
        }
    };
    return hooks;
}

} // namespace

Sas4CollectorAccessRow::Sas4CollectorAccessRow(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : PanelCollectorAccessRow(sas4AccessLook(), sas4AccessHooks(scope, part), parent)
{
    // With the row as context object, the connection ends when the row is destroyed.
    connect(&scope.read(accountSystemsProvider), &AccountSystemsNotifier::changed, this, [this] { follow(); });
}

void Sas4CollectorAccessRow::setHooks(Hooks hooks)
{
    // Only the two dialog hooks are replaced; the other members of the argument are ignored, so
    // reading state and sending stay wired to the session. An empty function here overwrites the
    // working one. The class qualifier is needed because the parameter hides the accessor of the
    // same name.
    PanelCollectorAccessRow::hooks().confirm = std::move(hooks.confirm);
    PanelCollectorAccessRow::hooks().askPassword = std::move(hooks.askPassword);
}

QCoro::Task<bool> confirmSas4CollectorAccess(QWidget* context, bool enable, QString key)
{
    const auto [username, panel] = splitSas4AccountKey(key);
    // The isolation keeps a Latin username in its own order inside an Arabic sentence.
    QString account = pickByLanguage(u"اسم المستخدم: "_s, u"Username: "_s) + leftToRightIsolated(username);
    if (!panel.isEmpty())
        account += u'\n' + pickByLanguage(u"اللوحة: "_s, u"Panel: "_s) + leftToRightIsolated(panel);
    // Only the enabling text names the account, since that is when its password is about to be
    // stored; the disabling text just tells what will stop.
    const QString message = enable
        ? pickByLanguage(u"ستُحفظ كلمة مرور هذا الحساب على خادم Orvex PRO مشفّرة، ليعمل محصّلوك في إدارة SAS4 دون أن "
                         u"يعرفوها — كلٌّ ضمن الصلاحيات التي تمنحها له."_s,
              u"The password of this account will be kept on the Orvex PRO server, encrypted, so your collectors can "
              u"work in SAS4 management without knowing it — each within the permissions you give them."_s)
            + u"\n\n"_s + account
        : pickByLanguage(u"ستُحذف كلمة المرور من الخادم، ولن يفتح المحصّلون إدارة SAS4 بعد الآن."_s,
            u"The password will be removed from the server, and collectors will no longer open SAS4 management."_s);
    auto asking = showConfirmDialog(context, enable ? appColors().success : appColors().error,
        enable ? Icon::lockOpen : Icon::lock, message,
        enable ? pickByLanguage(u"السماح بدخول المحصّلين"_s, u"Let collectors in"_s)
               : pickByLanguage(u"إيقاف دخول المحصّلين"_s, u"Stop collector access"_s),
        enable ? pickByLanguage(u"السماح"_s, u"Allow"_s) : pickByLanguage(u"إيقاف"_s, u"Stop"_s));
    co_return co_await asking;
}

// Returns nullopt when the dialog closes without an answer, else the text as typed. An empty text
// is passed on as an answer, so the caller has to tell the two apart.
QCoro::Task<std::optional<QString>> askSas4AccountPassword(QWidget* context, QString key)
{
    auto* dialog = new S4PasswordDialog(key);
    auto shown = showAppDialog(context, dialog);
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

} // namespace orvex
