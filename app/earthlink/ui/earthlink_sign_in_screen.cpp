/*
 * Connects the shared sign-in frame to the EarthLink session. The constructor fills the user name,
 * reads the remembered account and then draws. From there refresh rebuilds what the frame shows
 * from the session state, the remembered account and the busy flag. A typed sign-in goes through
 * submit, which runs in a detached coroutine and reports back only if the screen still exists. The
 * session part is held by a weak pointer, so the methods that need it test it first.
 */
#include "app/earthlink/ui/earthlink_sign_in_screen.h"

#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/earthlink/el_demo_start.h"
#include "app/earthlink/el_session_part.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"

#include <QAbstractButton>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvex {

PanelSignInFrame::Look EarthlinkSignInScreen::earthlinkLook()
{
    Look look;
    look.prefix = u"el"_s;
    return look;
}

// The order matters: the frame is built before its fields are used, and the remembered account is
// read before the first drawing, which depends on it.
EarthlinkSignInScreen::EarthlinkSignInScreen(EarthlinkSessionPart& part, ElSignInContext context, QWidget* parent)
    : PanelSignInFrame(earthlinkLook(), parent), m_part(&part), m_context(std::move(context))
{
    setObjectName(u"elSignInScreen"_s);
    buildFrame([](QWidget*) { return Fields{}; });
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    // The example shows once the label has floated up, never under it.
    connect(m_username, &DecoratedTextField::focusChanged, this,
        [this](bool focused) { m_username->setHint(focused ? u"name@earthlink.iq"_s : QString()); });
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_password->revealButton(), &QAbstractButton::toggled, this, [this] { retranslate(); });
    connect(m_password->revealButton(), &QAbstractButton::clicked, this, [this] { retranslate(); });
    connect(m_submit, &QAbstractButton::clicked, this, [this] { submit(); });
    const EarthlinkSessionState& state = part.state();
    // The session's own user name wins over the linked account, and readSaved then replaces either
    // one when an account is remembered.
    m_username->setText(!state.username.isEmpty() ? state.username : m_context.linkedAccount);
    readSaved();
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            // Other state changes, such as a new balance, alter nothing drawn here and cause no
            // refresh.
            if (previous.signOutNotice != next.signOutNotice || previous.boundAccount != next.boundAccount)
                refresh();
        });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    retranslate();
}

EarthlinkSignInScreen::~EarthlinkSignInScreen() = default;

// Ends in refresh because the saved line and the button text depend on the language too.
void EarthlinkSignInScreen::retranslate()
{
    retranslateFrame({.title = pickByLanguage(u"إدارة إيرثلنك"_s, u"Earthlink management"_s),
        .subtitle = pickByLanguage(u"سجّل الدخول بحساب الوكيل الخاص بك"_s, u"Sign in with your reseller account"_s),
        .anotherAccount = pickByLanguage(u"الدخول بحساب آخر"_s, u"Another account"_s),
        .footer = pickByLanguage(u"اتصال مباشر بخوادم إيرثلنك"_s, u"Straight to Earthlink"_s)});
    refresh();
}

void EarthlinkSignInScreen::refresh()
{
    // Once the part is gone a default state stands in, so the frame can still be drawn.
    const EarthlinkSessionState state = m_part ? m_part->state() : EarthlinkSessionState{};
    refreshFrame({.notice = state.signOutNotice,
        .savedFace = m_saved && !m_showForm,
        .savedAccount = m_saved,
        .savedLine = pickByLanguage(u"اضغط للدخول"_s, u"Tap to sign in"_s),
        .offerBackToSaved = m_saved.has_value(),
        .boundAccount = state.boundAccount,
        .submitText = pickByLanguage(u"تسجيل الدخول"_s, u"Sign in"_s)});
    m_username->lineEdit()->setReadOnly(m_busy);
    m_password->lineEdit()->setReadOnly(m_busy);
    m_password->revealButton()->setEnabled(!m_busy);
}

void EarthlinkSignInScreen::readSaved()
{
    if (!m_part)
        return;
    const std::optional<QString> saved = m_part->session().rememberedUserFor(m_context.appUserId);
    // A missing name and an empty one both count as nothing remembered, which makes the form the
    // face shown.
    m_saved = saved && !saved->isEmpty() ? saved : std::nullopt;
    m_showForm = !m_saved;
    if (m_saved)
        m_username->setText(*m_saved);
}

// Both Enter in the password field and the button lead here, so a second call while one sign-in
// runs is dropped.
void EarthlinkSignInScreen::submit()
{
    if (m_busy || !m_part)
        return;
    // Spaces around the user name are cut, but the password is passed on exactly as typed, since a
    // space may belong to it.
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text();
    if (username.isEmpty() || password.isEmpty()) {
        showError(pickByLanguage(u"أدخل اسم المستخدم وكلمة المرور."_s, u"Enter the username and password."_s));
        // Refused input also ends with the signal, so a listener sees an end without any request
        // having been made.
        emit settled();
        return;
    }
    setFocus();
    m_error.clear();
    setBusy(true);
    QPointer<EarthlinkSignInScreen> self(this);
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures die with the lambda object.
    detach([](QPointer<EarthlinkSignInScreen> self, QString username, QString password) -> QCoro::Task<> {
        std::optional<QString> error;
        EarthlinkSession& session = self->m_part->session();
        const std::shared_ptr<EarthlinkDemoStart> demo = findService<EarthlinkDemoStart>();
        // The demo start is asked first; if it takes these credentials, no password sign-in is
        // made and the error stays empty.
        if (demo && demo->isReviewDemoSignIn(self->m_context.appUsername, username, password)) {
            auto starting = demo->start(session);
            co_await starting;
        } else {
            auto signingIn = session.signInWithPassword(username, password);
            error = co_await signingIn;
        }
        // The screen may have been destroyed during the wait, so none of its members may be
        // touched before this test.
        if (!self)
            co_return;
        // The password is emptied after a failure as well as a success; the user name stays for
        // another try.
        self->m_password->lineEdit()->clear();
        self->m_busy = false;
        self->showError(error.value_or(QString()));
        emit self->settled();
    }(self, username, password));
}

QCoro::Task<std::optional<QString>> EarthlinkSignInScreen::signInSavedNow()
{
    if (!m_part)
        co_return std::nullopt;
    auto signingIn = m_part->session().signInWithRemembered();
    co_return co_await signingIn;
}

// The name already in the user name field is left there; only the remembered login and the saved
// face go.
void EarthlinkSignInScreen::forgetSaved()
{
    if (!m_part)
        return;
    m_part->session().forgetRememberedLogin();
    m_saved.reset();
    m_showForm = true;
}

QString EarthlinkSignInScreen::boundAccount() const
{
    return m_part ? m_part->state().boundAccount : QString();
}

PanelSignInFrame::UnlinkQuestion EarthlinkSignInScreen::unlinkQuestion(const QString& account) const
{
    // The account is inserted after the language is picked, so both texts need their %1.
    return {pickByLanguage(u"سيُفصل الحساب %1 عن حسابك في Orvex PRO.\n\nالديون والأجهزة والإعدادات تبقى محفوظة مع حساب "
                           u"إيرثلنك، وتنتقل كما هي لأول مدير يربطه بعدك — وقد تكون أنت."_s,
                u"The account %1 will be unlinked from your Orvex PRO account.\n\nIts debts, devices and settings "
                u"stay with the Earthlink account and go, as they are, to the next manager who links it — that "
                u"may be you."_s)
                .arg(account),
        pickByLanguage(u"فك ارتباط حساب إيرثلنك"_s, u"Unlink the Earthlink account"_s)};
}

// Without the part the answer is a transport failure, so the caller never takes an unlink that did
// not run for a finished one. The account is taken by value to outlive the waits.
QCoro::Task<CommandResult> EarthlinkSignInScreen::unlinkNow(QString account)
{
    if (!m_part)
        co_return CommandResult(ApiFailure{ApiError::transportFailure()});
    auto unlinking = m_part->unlink(account);
    co_return co_await unlinking;
}

} // namespace orvex
