/*
 * Builds the sign-in page for a second SAS panel and runs the exchange in one coroutine. submit()
 * checks the fields and hooks, probes the typed address, points the page's own client at it, signs
 * in there, then has the backend prove the account with the token that came back. A panel that
 * wants a captcha stops the first pass, and the next press sends the typed code. Errors of the
 * exchange gather in one local text shown at the end, while success emits the account key and
 * closes the route with it. A wait can outlive the page, so a guarded pointer is tested before
 * widgets are used again.
 */
#include "app/sas4/ui/sas4_other_page_sign_in.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_probe.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_restore.h"
#include "app/sas4/ui/sas4_sign_in_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Left-to-right is set on the inner line edit alone, so addresses and codes read in their own
// order on an Arabic page.
DecoratedTextField* signInField(const QString& label, Icon icon, QWidget* parent, bool ltr = true)
{
    auto* field = new DecoratedTextField(fieldDecoration(label, icon), parent);
    if (ltr)
        field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    return field;
}

} // namespace

// The language code is read once here, so the texts and direction stay as they were when the page
// opened. The client lives as long as the page and is kept between attempts, so a captcha answer
// goes out through the client that fetched the image.
OtherSas4PageSignIn::OtherSas4PageSignIn(Hooks hooks, QWidget* parent)
    : PageFrame(QString(), parent),
      m_hooks(std::move(hooks)),
      m_lang(LanguageScope::current().code()),
      m_client(Sas4Client::create())
{
    const auto tr = [this](const QString& ar, const QString& en) { return m_lang == u"ar" ? ar : en; };
    setObjectName(u"s4OtherPageSignIn"_s);
    setTitle(tr(u"الدخول إلى صفحة ساس أخرى"_s, u"Sign in to another SAS page"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_progress = new LinearProgressBar(this);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    pageLayout()->insertWidget(1, m_progress);

    auto* scroll = makePlainScroll();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 14, 18, 24);
    column->setSpacing(12);
    QLabel* intro = wrappedTextLabel(
        tr(u"سجّل الدخول إلى صفحتك السابقة ليتأكد Orvex PRO أنها لك. لا تُرسل كلمة المرور إلا إلى لوحتها."_s,
            u"Sign in to your earlier page so that Orvex PRO knows it is yours. The password goes to its panel only."_s),
        13, 500, appColors().secondaryText, content);
    alignToLanguageStart(intro);
    column->addWidget(intro);
    m_address = signInField(tr(u"عنوان اللوحة"_s, u"Panel address"_s), Icon::language, content);
    m_address->setObjectName(u"address"_s);
    m_username = signInField(tr(u"اسم المستخدم"_s, u"Username"_s), Icon::person, content);
    m_username->setObjectName(u"username"_s);
    m_password = signInField(tr(u"كلمة المرور"_s, u"Password"_s), Icon::lock, content);
    m_password->setObjectName(u"password"_s);
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    // The image, its code and the one-time code start hidden and take no room in the column until
    // the panel asks for them.
    m_captchaImage = new QLabel(content);
    m_captchaImage->setObjectName(u"captchaImage"_s);
    m_captchaImage->setAlignment(Qt::AlignCenter);
    m_captchaImage->setMinimumHeight(56);
    m_captchaImage->hide();
    m_captcha = signInField(tr(u"الرمز في الصورة"_s, u"Code in the image"_s), Icon::shield, content);
    m_captcha->setObjectName(u"captcha"_s);
    m_captcha->hide();
    m_otp = signInField(tr(u"رمز التحقق"_s, u"One-time code"_s), Icon::vpnKey, content);
    m_otp->setObjectName(u"otp"_s);
    m_otp->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_otp->hide();
    m_errorLabel = wrappedTextLabel(QString(), 13, 700, appColors().error, content);
    m_errorLabel->setObjectName(u"error"_s);
    alignToLanguageStart(m_errorLabel);
    m_errorLabel->hide();
    m_submit = new GradientButton(tr(u"تحقّق وتابع"_s, u"Verify and continue"_s), content);
    m_submit->setObjectName(u"submit"_s);
    m_submit->setButtonHeight(48);
    // The casts give the braced list one element type; its order is the form's order from top to
    // bottom.
    for (QWidget* w : {static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_username),
             static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_captchaImage), static_cast<QWidget*>(m_captcha),
             static_cast<QWidget*>(m_otp), static_cast<QWidget*>(m_errorLabel), static_cast<QWidget*>(m_submit)})
        column->addWidget(w);
    column->addStretch(1);
    // The content was made without a parent; the scroll area owns it from here on.
    scroll->setWidget(content);
    setBody(scroll);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { detach(submit()); });
    // Enter goes through the button because click() does nothing while the button is disabled.
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, m_submit, &QAbstractButton::click);
}

OtherSas4PageSignIn::~OtherSas4PageSignIn() = default;

void OtherSas4PageSignIn::showError(const QString& text)
{
    // The text is kept apart from the label for error(); an empty one hides the label and so
    // clears the last failure.
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void OtherSas4PageSignIn::setBusy(bool busy)
{
    m_busy = busy;
    m_progress->setVisible(busy);
    for (QWidget* w :
        {static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_username), static_cast<QWidget*>(m_password),
            static_cast<QWidget*>(m_captcha), static_cast<QWidget*>(m_otp), static_cast<QWidget*>(m_submit)})
        w->setEnabled(!busy);
}

QCoro::Task<> OtherSas4PageSignIn::freshCaptcha()
{
    QPointer<OtherSas4PageSignIn> self(this);
    // This copy keeps the client alive through the wait even if the page, and its own pointer, go
    // first.
    std::shared_ptr<Sas4Client> client = m_client;
    auto fetching = client->fetchCaptcha();
    const QString image = co_await fetching;
    if (!self)
        co_return;
    QPixmap pixmap;
    pixmap.loadFromData(decodeCaptchaImage(image));
    m_captchaImage->setPixmap(pixmap);
    m_captchaImage->show();
    // A code typed for the previous image cannot match the new one, so the field is emptied with
    // each image.
    m_captcha->setText(QString());
    m_captcha->show();
}

QCoro::Task<> OtherSas4PageSignIn::submit()
{
    QPointer<OtherSas4PageSignIn> self(this);
    const auto tr = [this](const QString& ar, const QString& en) { return m_lang == u"ar" ? ar : en; };
    // submit() is public and can be called without the button, so the disabled button alone would
    // not stop a second run.
    if (m_busy)
        co_return;
    const QString typed = m_address->text().trimmed();
    const QString username = m_username->text().trimmed();
    // The password is not trimmed, since spaces may be part of it; an address of only spaces
    // counts as empty below.
    const QString password = m_password->text();
    if (typed.isEmpty() || username.isEmpty() || password.isEmpty()) {
        showError(tr(
            u"أدخل عنوان اللوحة واسم المستخدم وكلمة المرور."_s, u"Enter the panel address, username and password."_s));
        co_return;
    }
    // Either hook may be unset, hence the tests before the calls. Both results are needed for the
    // proof at the end, so they are checked before anything goes to the panel.
    std::shared_ptr<BackendClient> backend = m_hooks.client ? m_hooks.client() : nullptr;
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    if (!backend || routerId.isEmpty()) {
        showError(tr(u"سجّل الدخول إلى صفحة SAS أولاً."_s, u"Sign in to the SAS page first."_s));
        co_return;
    }
    showError({});
    setBusy(true);
    std::shared_ptr<Sas4Client> client = m_client;
    // Read before the first wait, as freshCaptcha() shows the field later in this same run. It
    // tells whether the user had an image to answer when he pressed the button.
    const bool captchaShown = m_captcha->isVisible();
    QString failure;
    QString provenKey;
    try {
        auto probing = probePanelAddress(typed);
        const QString base = co_await probing;
        if (!self)
            co_return;
        // A retry on the same panel leaves the client as it is.
        if (client->panel() != base)
            client->setPanel(base);
        if (!captchaShown) {
            auto reading = client->fetchLoginResources();
            const JsonObject resources = co_await reading;
            if (!self)
                co_return;
            // The flags may sit inside a "data" object or at the top level:
            // {"data":{"requires_captcha":true}} and {"requires_captcha":true} give the same
            // result.
            const JsonValue* data = resources.if_contains("data");
            const JsonObject& fields = data && data->is_object() ? data->get_object() : resources;
            if (sas4FieldBool(fields, {"requires_captcha"})) {
                // The first pass ends here with the password still in its field. The next press
                // finds the captcha shown, skips this block and goes on to the login.
                auto captcha = freshCaptcha();
                co_await captcha;
                if (!self)
                    co_return;
                setBusy(false);
                showError(tr(u"اكتب الرمز الظاهر في الصورة."_s, u"Type the code shown in the image."_s));
                co_return;
            }
        }
        // The password leaves its field once sent, whatever the panel answers.
        m_password->setText(QString());
        // Hidden fields are read too; one that was never filled gives an empty string.
        auto signing = client->login(username, password, m_otp->text().trimmed(), m_captcha->text().trimmed());
        const QString token = co_await signing;
        if (!self)
            co_return;
        // The key is built from the panel address the client holds, not from the typed text, and
        // the same address goes to the backend with it.
        const QString key = sas4AccountKey(username, client->panel());
        auto proving = Sas4RestoreApi(backend).prove(routerId, key, client->panel(), username, token);
        const ApiResult<Sas4RestoreSource> answer = co_await proving;
        if (!self)
            co_return;
        if (answer.isFailure())
            failure = answer.error().message;
        else
            provenKey = key;
    } catch (const PanelAddressError&) {
        failure = tr(u"أدخل عنوان لوحة SAS."_s, u"Enter the SAS panel address."_s);
    } catch (const Sas4Error& e) {
        failure = e.message;
        // The password field is empty by now, so the next attempt needs the password again along
        // with the one-time code.
        if (self && e.kind == u"otp")
            m_otp->show();
        // co_await is not allowed inside a catch block, so the new image is fetched detached. A
        // failure while loading the very first image does not come here, because captchaShown is
        // still false then.
        if (self && captchaShown && e.kind.contains(u"captcha"))
            detach(freshCaptcha());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The handlers above do not return when the page is gone, so this test guards everything
    // below.
    if (!self)
        co_return;
    setBusy(false);
    if (!provenKey.isEmpty()) {
        // The signal goes out before the route closes; whoever awaits the pushed page gets the
        // same key as its result.
        emit proven(provenKey);
        closeRoute(this, QVariant(provenKey));
        co_return;
    }
    showError(failure);
}

} // namespace orvex
