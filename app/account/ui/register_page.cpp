/*
 * Creates accounts through two pages: a manager's registration and the set-up of the first super
 * admin. Both check the typed values locally, hand them on as one form object and wait for the
 * answer in a coroutine guarded by a QPointer. Both also follow AppController::changed through
 * refresh(), which locks the send button while the controller is busy. The registration ties its
 * button to the user-name check as well and closes itself on success. The set-up first asks the
 * backend whether it is needed, shows one of four views accordingly, and goes to the home page
 * once the super admin exists.
 */
#include "app/account/ui/register_page.h"

#include "app/account/account_api.h"
#include "app/account/account_forms.h"
#include "app/account/account_operations.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/app_controller.h"
#include "app/session/session_api.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both pages use it. The label has no parent yet; the layout that takes it provides one.
ThemedLabel* centredTitle(const QString& text)
{
    auto* title = new ThemedLabel(text, 19, 800, TextRole::primary);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

// The lock is a default that a caller may replace, as buildForm() does for the set-up key.
PasswordField* makePasswordField(const QString& label)
{
    auto* field = new PasswordField(label);
    field->setIcon(Icon::lock);
    return field;
}

} // namespace

// m_lang is read once, so all texts of the page stay in the language it was opened with, even if
// the state's language changes later.
RegisterPage::RegisterPage(AppController& controller, QWidget* parent)
    : AccountPage(QString(), parent), m_controller(&controller), m_lang(controller.state().language)
{
    setLayoutDirection(textDirectionOf(m_lang));
    appBar()->setTransparent(true);
    auto text = [this](const char* key) { return appText(m_lang, key); };
    auto* card = new AppCard;
    card->setPadding(20);
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(12);
    col->addWidget(new IconBadge(Icon::personAdd, 70, 32, colorOf(TextRole::success)), 0, Qt::AlignHCenter);
    col->addWidget(centredTitle(text("register")));
    m_displayName = labeledField(text("display_name"), text("display_name_placeholder"), Icon::badge);
    col->addWidget(m_displayName);
    m_username = labeledField(text("username"), text("username_placeholder"), Icon::person);
    // User names run left to right, also when the page itself is laid out right to left.
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    col->addWidget(m_username);
    m_status = new ThemedLabel(QString(), 11.5, 600, TextRole::secondary);
    // Hidden until the first edit of the user name, so an untouched form carries no remark.
    m_status->hide();
    col->addWidget(m_status);
    m_password = makePasswordField(text("password"));
    col->addWidget(m_password);
    m_confirm = makePasswordField(text("confirm_password"));
    col->addWidget(m_confirm);
    m_error = new ErrorBox;
    col->addWidget(m_error);
    m_submit = new GradientButton(text("register_now"));
    // Names the end-to-end runs fill the form by.
    m_displayName->lineEdit()->setObjectName(u"registerDisplayName"_s);
    m_username->lineEdit()->setObjectName(u"registerUsername"_s);
    m_password->lineEdit()->setObjectName(u"registerPassword"_s);
    m_confirm->lineEdit()->setObjectName(u"registerConfirm"_s);
    m_submit->setObjectName(u"registerSubmit"_s);
    m_submit->setColors(QList<QColor>{QColor(0x22C55E), QColor(0x16A34A)});
    col->addWidget(m_submit);
    auto* loginRow = new QHBoxLayout;
    loginRow->addStretch(1);
    loginRow->addWidget(new ThemedLabel(text("already_have_account"), 12.5, 500, TextRole::secondary));
    m_login = new AccountPageButton(text("login_here"), AccountPageButton::Look::link);
    loginRow->addWidget(m_login);
    loginRow->addStretch(1);
    col->addLayout(loginRow);
    column()->addWidget(card);
    column()->addStretch(1);

    // Enter moves on through the fields, and sends from the last one.
    connect(m_displayName->lineEdit(), &QLineEdit::returnPressed, m_username->lineEdit(),
        [this] { m_username->lineEdit()->setFocus(); });
    connect(m_username->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
    connect(m_username->lineEdit(), &QLineEdit::textChanged, this, &RegisterPage::validateUsername);
    // Enter reaches this handler even while the button is disabled, so the button's state is
    // tested here; otherwise a second request could start during the first.
    connect(m_confirm->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled()) {
            [[maybe_unused]] auto sending = submit();
        }
    });
    connect(m_submit, &QAbstractButton::clicked, this, [this] { [[maybe_unused]] auto sending = submit(); });
    connect(m_login, &QAbstractButton::clicked, this, &AccountPage::leave);
    connect(&controller, &AppController::changed, this, [this] { refresh(); });
    // Sets the starting state: no user name has been checked yet, so the send button begins
    // disabled.
    refresh();
}

void RegisterPage::validateUsername()
{
    // The qualification is needed: the bare name would find this method, which takes no argument,
    // and not the free function.
    const UsernameCheck check = orvex::validateUsername(m_username->text());
    // Kept for refresh(), which enables the button by it, and for submit(), which passes it to the
    // form check.
    m_usernameValid = check.valid;
    m_status->setText(appText(m_lang, check.key));
    m_status->setVisible(true);
    // An empty field is remarked on in the neutral colour whatever the check says; amber is kept
    // for a name that was typed and does not pass.
    if (m_username->text().isEmpty())
        m_status->setRole(TextRole::secondary);
    else
        m_status->setRole(check.valid ? TextRole::success : TextRole::amber);
    refresh();
}

void RegisterPage::refresh()
{
    const bool busy = m_controller && m_controller->state().busy;
    // Both conditions are worked out afresh on each call. A valid name during a request gives a
    // disabled button, and the end of the request enables it only if the name is still valid then.
    m_submit->setEnabled(m_usernameValid && !busy);
    m_submit->setBusy(busy);
    // The link leaves the page, so it is locked while a registration is on its way.
    m_login->setEnabled(!busy);
}

QCoro::Task<> RegisterPage::submit()
{
    if (!m_controller)
        co_return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The user name itself is not passed; the flag from the check made while typing stands for it.
    if (const auto error
        = registrationFormError(m_displayName->text(), m_usernameValid, m_password->text(), m_confirm->text())) {
        showFormError(appText(m_lang, *error));
        co_return;
    }
    RegistrationForm form;
    form.username = m_username->text();
    form.password = m_password->text();
    form.confirmPassword = m_confirm->text();
    form.displayName = m_displayName->text();
    // Takes away the refusal of an earlier attempt, so it does not stand beside the new request.
    m_error->setMessage(QString());
    QPointer<RegisterPage> guard(this);
    auto registering = m_controller->registry().part<AccountOperations>()->registerAccount(form);
    const std::optional<QString> failure = co_await registering;
    if (!guard)
        co_return;
    // No value means the registration was taken. Any value, even an empty one, keeps the page
    // open.
    if (!failure) {
        leave();
        co_return;
    }
    // The refusal stays on the page with everything typed.
    m_error->setMessage(*failure);
}

// Builds the four views at once and then only switches their visibility, so typed values are not
// lost when the view changes. The form has to be built before the first refresh(), which uses the
// button and the error box that buildForm() creates.
SetupPage::SetupPage(AppController& controller, QWidget* parent)
    : AccountPage(QString(), parent), m_controller(&controller), m_lang(controller.state().language)
{
    setLayoutDirection(textDirectionOf(m_lang));
    appBar()->setTransparent(true);
    setTitle(appText(m_lang, "setup_title"));

    auto* checking = new QWidget;
    auto* checkingLayout = new QVBoxLayout(checking);
    checkingLayout->addStretch(1);
    auto* spinner = new CircularSpinner(36, 3);
    checkingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    checkingLayout->addStretch(1);
    checking->setMinimumHeight(360);

    m_retry = new ErrorRetryView(
        appText(m_lang, "setup_status_failed"), [this] { [[maybe_unused]] auto again = checkSetup(); });
    m_retry->setMinimumHeight(360);

    auto* done = new AppCard;
    done->setPadding(24);
    done->contentLayout()->setSpacing(14);
    done->contentLayout()->addWidget(
        new IconBadge(Icon::checkCircle, 64, 48, colorOf(TextRole::success)), 0, Qt::AlignHCenter);
    auto* doneText = centredTitle(appText(m_lang, "super_admin_created"));
    // Replaces the larger font that centredTitle() gave, since this is a sentence and not a
    // heading.
    doneText->setFont(appFont(15, 700));
    done->contentLayout()->addWidget(doneText);
    auto* toSignIn = new AccountPageButton(appText(m_lang, "login_here"), AccountPageButton::Look::filled);
    connect(toSignIn, &QAbstractButton::clicked, this, [] { resetToHome(); });
    done->contentLayout()->addWidget(toSignIn);

    QWidget* form = buildForm();
    // The order must follow the View enum, because showView() uses its number as the index:
    // checking 0, failed 1, notRequired 2, form 3.
    m_views = {checking, m_retry, done, form};
    for (QWidget* view : m_views)
        column()->addWidget(view);
    column()->addStretch(1);
    showView(View::checking);
    connect(&controller, &AppController::changed, this, [this] { refresh(); });
    refresh();
    // Waits for the event loop, so the constructor finishes before the request starts.
    QTimer::singleShot(0, this, [this] { [[maybe_unused]] auto checkingNow = checkSetup(); });
}

// Creates the input fields, the error box and the button that the other methods use through
// members, and returns the card without a parent; the page's column takes it over.
QWidget* SetupPage::buildForm()
{
    auto text = [this](const char* key) { return appText(m_lang, key); };
    auto* card = new AppCard;
    card->setPadding(20);
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(12);
    col->addWidget(new IconBadge(Icon::adminPanelSettings, 70, 32), 0, Qt::AlignHCenter);
    col->addWidget(centredTitle(text("setup_title")));
    auto* subtitle = new ThemedLabel(text("setup_subtitle"), 12, 500, TextRole::secondary);
    subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(subtitle);
    m_displayName = labeledField(text("display_name"), text("display_name_placeholder"), Icon::badge);
    col->addWidget(m_displayName);
    m_username = labeledField(text("username"), text("username_placeholder"), Icon::person);
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    col->addWidget(m_username);
    m_password = makePasswordField(text("password"));
    col->addWidget(m_password);
    m_confirm = makePasswordField(text("confirm_password"));
    // The password's eye shows and hides the confirmation too.
    m_confirm->revealButton()->hide();
    // The confirmation copies the password field's state and does not toggle its own, so the two
    // cannot drift apart.
    connect(m_password->revealButton(), &QAbstractButton::clicked, this,
        [this] { m_confirm->setRevealed(m_password->isRevealed()); });
    col->addWidget(m_confirm);
    m_key = makePasswordField(text("setup_key"));
    // Typed hidden like a password, but with its own icon in place of the lock.
    m_key->setIcon(Icon::vpnKey);
    col->addWidget(m_key);
    m_error = new ErrorBox;
    col->addWidget(m_error);
    m_submit = new GradientButton(text("create_super_admin"));
    m_displayName->lineEdit()->setObjectName(u"setupDisplayName"_s);
    m_username->lineEdit()->setObjectName(u"setupUsername"_s);
    m_password->lineEdit()->setObjectName(u"setupPassword"_s);
    m_confirm->lineEdit()->setObjectName(u"setupConfirm"_s);
    m_key->lineEdit()->setObjectName(u"setupKey"_s);
    m_submit->setObjectName(u"setupSubmit"_s);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { [[maybe_unused]] auto sending = submit(); });
    // The key is the last field, so Enter sends from here, under the same condition as the button.
    connect(m_key->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled()) {
            [[maybe_unused]] auto sending = submit();
        }
    });
    col->addWidget(m_submit);
    return card;
}

// Shows exactly one view and hides the rest. For View::form, which is 3, only m_views[3] passes
// the comparison.
void SetupPage::showView(View view)
{
    m_view = view;
    for (int i = 0; i < m_views.size(); ++i)
        m_views[i]->setVisible(i == int(view));
}

void SetupPage::refresh()
{
    if (!m_controller)
        return;
    const AppState& state = m_controller->state();
    m_submit->setEnabled(!state.busy);
    m_submit->setBusy(state.busy);
    // The box mirrors the state's error on every change. submit() shows nothing itself when the
    // creation fails, so the reason reaches the page this way.
    m_error->setMessage(state.error);
}

// Runs when the page opens and again from the retry button. Each run ends in one of the three
// other views, unless the page is gone by then.
QCoro::Task<> SetupPage::checkSetup()
{
    if (!m_controller)
        co_return;
    // On a retry this puts the spinner back in place of the failure.
    showView(View::checking);
    QPointer<SetupPage> guard(this);
    // Asked through a client without token: the session's client and token stay as they are. A
    // failure is kept as such, never read as "not required".
    const AccountApi accountApi(BackendClient::forToken(QString(), m_controller->session().clientContext()));
    auto asking = accountApi.setupStatus();
    const ApiResult<SetupStatus> result = co_await asking;
    if (!guard)
        co_return;
    if (result.isFailure()) {
        // The bare message is kept for failure(). The view shows the general text first and adds
        // the message on a second line only when there is one.
        m_failure = result.error().message;
        const QString told = appText(m_lang, "setup_status_failed");
        m_retry->setMessage(m_failure.isEmpty() ? told : told + u"\n"_s + m_failure);
        showView(View::failed);
        co_return;
    }
    showView(result.value().setupRequired ? View::form : View::notRequired);
}

QCoro::Task<> SetupPage::submit()
{
    if (!m_controller)
        co_return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // There is no check while typing here, so the user name goes in as text and all five fields
    // are judged together before anything is sent.
    if (const auto error = setupFormError(
            m_displayName->text(), m_username->text(), m_password->text(), m_confirm->text(), m_key->text())) {
        showFormError(appText(m_lang, *error));
        co_return;
    }
    SuperAdminForm form;
    form.username = m_username->text();
    form.password = m_password->text();
    form.confirmPassword = m_confirm->text();
    form.displayName = m_displayName->text();
    form.setupKey = m_key->text();
    QPointer<SetupPage> guard(this);
    auto creating = m_controller->createSuperAdmin(form);
    const bool created = co_await creating;
    // On false the page stays with everything typed. The guard keeps a page closed during the wait
    // from sending the user home.
    if (guard && created)
        resetToHome();
}

} // namespace orvex
