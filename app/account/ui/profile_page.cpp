/*
 * Shows the signed-in user's own profile and carries out its reloading, saving and deletion.
 * rebuild() alone turns the controller's state into widgets, and the constructor, a state change,
 * a finished reload and a finished save all lead to it. m_builtForUser tells whether the cards
 * must be made anew, m_formFilled whether the fields must be filled from the user again. The
 * requests run as coroutines that hold a QPointer to the page and test it before touching members
 * again, because the page can be closed while an answer is awaited.
 */
#include "app/account/ui/profile_page.h"

#include "app/account/account_api.h"
#include "app/account/ui/delete_account_dialog.h"
#include "app/account/ui/profile_cards.h"
#include "app/base/enums.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/session/app_controller.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ProfilePage::ProfilePage(AppController& controller, QWidget* parent)
    : AccountPage(QString(), parent), m_controller(&controller)
{
    connect(&controller, &AppController::changed, this, &ProfilePage::onStateChanged);
    rebuild();
}

void ProfilePage::showEvent(QShowEvent* event)
{
    AccountPage::showEvent(event);
    // A page gets a show event each time it becomes visible; the flag keeps the two requests to
    // the first one.
    if (m_opened)
        return;
    m_opened = true;
    // After the first frame, neither waiting for the other.
    QTimer::singleShot(0, this, [this] {
        // Dropping the returned task does not stop it: a QCoro task starts at once and runs on
        // without its handle.
        [[maybe_unused]] auto reloading = reloadProfile();
        [[maybe_unused]] auto timing = loadBackupTime();
    });
}

void ProfilePage::onStateChanged(const AppState& previous, const AppState& next)
{
    // Other parts of the state do not appear on this page, so a change to them leaves the widgets
    // alone.
    if (previous.busy == next.busy && previous.language == next.language && previous.user == next.user)
        return;
    rebuild();
}

void ProfilePage::rebuild()
{
    if (!m_controller)
        return;
    const AppState& state = m_controller->state();
    setLayoutDirection(textDirectionOf(state.language));
    const std::optional<SessionUser>& user = state.user;
    // Joins what the cards are built from, for example "7|super_admin|ar". A changed name or
    // e-mail leaves the key as it is, so the cards survive and only take the new user.
    const QString userKey = user ? user->id + u'|' + user->role + u'|' + user->lang : QString();
    if (userKey != m_builtForUser) {
        // A new user (or none, or a changed language or role): the cards start again.
        m_builtForUser = userKey;
        delete m_settings;
        delete m_delete;
        delete m_empty;
        m_settings = nullptr;
        m_delete = nullptr;
        m_empty = nullptr;
        m_formFilled = false;
        // takeAt() hands the item over to the caller, so it must be deleted here; that frees the
        // item, not a widget.
        while (QLayoutItem* item = column()->takeAt(0))
            delete item;
        if (!user) {
            m_empty = new ThemedLabel(appText(state.language, "no_user_data"), 14, 600, TextRole::secondary);
            m_empty->setAlignment(Qt::AlignCenter);
            column()->addStretch(1);
            column()->addWidget(m_empty);
            column()->addStretch(1);
        } else {
            m_settings = new AccountSettingsCard(*user);
            connect(m_settings, &AccountSettingsCard::saveRequested, this,
                [this] { [[maybe_unused]] auto saving = saveProfile(); });
            m_delete = new DeleteAccountCard(user->role == u"super_admin"_s, state.language);
            connect(m_delete, &DeleteAccountCard::deleteRequested, this,
                [this] { [[maybe_unused]] auto deleting = confirmDeleteAccount(); });
            column()->addWidget(m_settings);
            column()->addWidget(m_delete);
            column()->addStretch(1);
        }
    }
    setTitle(appText(user ? user->lang : state.language, "my_profile"));
    if (m_settings && user) {
        m_settings->setUser(*user);
        // The busy state going on and off also comes through here. Without the flag each such pass
        // would write the stored values over what is being typed.
        if (!m_formFilled) {
            m_settings->fillFrom(*user);
            m_formFilled = true;
        }
        m_settings->setBusy(state.busy);
    }
    if (m_delete)
        m_delete->setBusy(state.busy);
    setBusyCover(state.busy);
}

QCoro::Task<> ProfilePage::reloadProfile()
{
    if (!m_controller || m_controller->state().token.isEmpty())
        co_return;
    QPointer<ProfilePage> guard(this);
    // Remembered to compare after the wait: if another session has begun meanwhile, the answer
    // belongs to the old one and is dropped.
    const QString token = m_controller->state().token;
    const AccountApi accountApi(m_controller->client());
    auto fetching = accountApi.fetchProfile<SessionUser>(&SessionUser::fromJson);
    const ApiResult<SessionUser> result = co_await fetching;
    if (!guard || !m_controller || m_controller->state().token != token || result.isFailure())
        co_return;
    m_controller->applyProfile(result.value());
    // Makes the rebuild fill the fields once more, now from the fetched profile.
    m_formFilled = false;
    rebuild();
}

QCoro::Task<> ProfilePage::loadBackupTime()
{
    if (!m_controller || m_controller->state().token.isEmpty())
        co_return;
    QPointer<ProfilePage> guard(this);
    const AccountApi accountApi(m_controller->client());
    auto asking = accountApi.backupEmailStatus();
    const ApiResult<JsonObject> result = co_await asking;
    // m_settings is tested again because a rebuild during the request may have removed the card.
    if (!guard || !m_settings || result.isFailure())
        co_return;
    if (const std::optional<BackupTime> parsed = parseBackupTime(textOf(member(result.value(), "backup_time"))))
        m_settings->setBackupTime(*parsed);
}

QCoro::Task<> ProfilePage::saveProfile()
{
    if (!m_controller || !m_settings || !m_controller->state().user)
        co_return;
    const SessionUser user = *m_controller->state().user;
    const QString displayName = m_settings->displayNameField()->text();
    const QString newPassword = m_settings->newPasswordField()->text();
    const QString confirm = m_settings->confirmPasswordField()->text();
    // The check yields the key of a text; with one, nothing is sent.
    if (const auto error = profileFormError(displayName, newPassword, confirm)) {
        showFormError(appText(user.lang, *error));
        co_return;
    }
    const QString email = m_settings->emailField()->text().trimmed();
    const BackupTime time = m_settings->backupTime();
    ProfileUpdate change;
    change.displayName = displayName.trimmed();
    // The form has no field for the user name or the theme mode, so both go back as the session
    // holds them.
    change.username = user.username;
    change.newPassword = newPassword;
    change.confirmPassword = confirm;
    change.lang = m_settings->language();
    change.themeMode = user.themeMode;
    change.email = email;
    QPointer<ProfilePage> guard(this);
    QPointer<AppController> controller = m_controller;
    auto saving = m_controller->updateProfile(change);
    const std::optional<QString> failure = co_await saving;
    if (!guard || !controller)
        co_return;
    // An empty text is a failure too: it brings no toast, but the passwords stay and the form is
    // not refilled.
    if (failure) {
        // The update failed: the page says so; the fields keep what was typed.
        if (!failure->isEmpty())
            showToast(*failure, ToastType::error);
        co_return;
    }
    if (!email.isEmpty()) {
        // Runs on its own; the profile is saved whatever it answers, but a refused backup address
        // is told, or the manager would believe his backups are on their way.
        const AccountApi accountApi(controller->client());
        // The task comes in as a parameter because parameters live in the coroutine's frame, while
        // captures would die with the lambda object at the end of this statement.
        [[maybe_unused]] auto backup = [](QCoro::Task<ApiResult<JsonObject>> saving) -> QCoro::Task<> {
            const ApiResult<JsonObject> result = co_await saving;
            if (result.isFailure())
                showToast(result.error().message.trimmed().isEmpty() ? translate("backup_email_required")
                                                                     : result.error().message,
                    ToastType::error);
        }(accountApi.saveBackupEmail(email, time));
    }
    // The state may have changed during the update, and a rebuild may have removed the card.
    if (!m_settings)
        co_return;
    // The refill does not cover the password fields, so they are emptied separately.
    m_settings->clearPasswords();
    m_formFilled = false;
    rebuild();
}

QCoro::Task<> ProfilePage::confirmDeleteAccount()
{
    const QString language = m_controller ? m_controller->state().language : languageCodeOf();
    QPointer<ProfilePage> guard(this);
    auto asking = askDeleteAccountPassword(this, language);
    const std::optional<QString> password = co_await asking;
    // No value means that the dialog gave no password, and nothing is deleted.
    if (!guard || !password)
        co_return;
    auto deleting = deleteWithPassword(*password);
    co_await deleting;
}

QCoro::Task<> ProfilePage::deleteWithPassword(QString password)
{
    if (!m_controller)
        co_return;
    // Read before the wait, so the final message keeps the language in which the deletion was
    // asked for.
    const QString language = m_controller->state().language;
    QPointer<ProfilePage> guard(this);
    auto deleting = m_controller->deleteAccount(password);
    const std::optional<QString> failure = co_await deleting;
    if (!guard)
        co_return;
    // No value is success, a text is the reason for a refusal, and an empty text ends without a
    // message.
    if (!failure)
        showToast(appText(language, "delete_account_done_app"), ToastType::success);
    else if (!failure->isEmpty())
        showToast(*failure, ToastType::error);
}

} // namespace orvex
