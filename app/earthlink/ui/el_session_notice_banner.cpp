/*
 * Shows the session's notice with the actions that can end it: trying the sign-in again or signing
 * out to sign in anew. What is visible is worked out in refresh() from the part's state and the
 * m_retrying flag, so a change of either, or of the language, has to lead there. retry() sets the
 * flag, waits for the session's attempt, then clears it and emits retried(), whatever the attempt
 * brought.
 */
#include "app/earthlink/ui/el_session_notice_banner.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ElSessionNoticeBanner::ElSessionNoticeBanner(EarthlinkSessionPart& part, QWidget* parent)
    : QWidget(parent), m_part(&part)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 4);
    m_box = new ElNoticeBox(
        Icon::warning, [] { return appColors().amber; }, this);
    layout->addWidget(m_box);
    m_spinner = new CircularSpinner(16, 2, this);
    m_retry = new ElTextButton(
        QString(), [this] { return isRed() ? appColors().error : appColors().amber; }, Icon::refresh, this);
    m_signIn = new ElTextButton(
        QString(), [this] { return isRed() ? appColors().error : appColors().amber; }, Icon::logout, this);
    m_box->addAction(m_spinner);
    m_box->addAction(m_retry);
    m_box->addAction(m_signIn);
    connect(m_retry, &QAbstractButton::clicked, this, [this] { retry(); });
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (m_part)
            m_part->session().signOut();
    });
    connect(&part, &EarthlinkSessionPart::changed, this, [this] { refresh(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { refresh(); });
    refresh();
}

QString ElSessionNoticeBanner::text() const
{
    return m_part ? m_part->state().sessionNotice : QString();
}

bool ElSessionNoticeBanner::isRed() const
{
    return m_part && m_part->state().savedPasswordRefused;
}

bool ElSessionNoticeBanner::offersRetry() const
{
    return !text().isEmpty() && !isRed();
}

void ElSessionNoticeBanner::refresh()
{
    const QString notice = text();
    setVisible(!notice.isEmpty());
    m_box->setText(notice);
    const bool red = isRed();
    // The box gets red as it is now, so it needs a new callback at each refresh; the two text
    // buttons ask isRed() themselves when they fetch their colour.
    m_box->setColor([red] { return red ? appColors().error : appColors().amber; });
    m_box->setIcon(red ? Icon::error : Icon::warning);
    m_retry->setText(pickByLanguage(u"حاول مجدداً"_s, u"Try again"_s));
    m_signIn->setText(pickByLanguage(u"تسجيل الدخول"_s, u"Sign in"_s));
    m_retry->setVisible(!red && !m_retrying);
    m_spinner->setColor(appColors().amber);
    m_spinner->setVisible(!red && m_retrying);
    // The buttons' colour can change while their text stays the same, so a repaint is asked for
    // explicitly.
    m_retry->update();
    m_signIn->update();
}

void ElSessionNoticeBanner::retry()
{
    if (m_retrying || !m_part)
        return;
    m_retrying = true;
    refresh();
    // The banner is passed as a parameter and not captured: parameters are copied into the
    // coroutine frame, while captures would die with this temporary lambda at the first
    // suspension.
    detach([](QPointer<ElSessionNoticeBanner> self) -> QCoro::Task<> {
        auto retrying = self->m_part->session().retrySignInNow();
        co_await retrying;
        // The banner may have been destroyed during the wait.
        if (!self)
            co_return;
        self->m_retrying = false;
        self->refresh();
        emit self->retried();
    }(QPointer<ElSessionNoticeBanner>(this)));
}

} // namespace orvex
