/*
 * Collects the panel address, the account and, when the panel asks, a one-time code or an image
 * code, and hands them to the session, which does the sign-in. The screen's state is a few flags
 * and values (busy, code stage, manual address, chosen company, captcha bytes); handlers change
 * them and `refresh()` redraws the widgets from them and from the session part's state. `submit()`
 * checks the input, starts a coroutine and, from what its callbacks recorded, ends in the code
 * stage, with a new captcha, or with the result. Questions about the panel's encryption and
 * certificate come back through one asker, shared by the typed and the saved sign-in. Tasks that
 * wait hold a guarded pointer, because the screen can close before they finish.
 */
#include "app/sas4/ui/sas4_sign_in_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/panel_sign_in.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_account_key_card.h"
#include "app/sas4/ui/sas4_company_picker.h"

#include <QBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString s4tr(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

// Left to right inside a text that may read right to left.
QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// "ab:cd:…" in four lines of eight pairs.
QString groupedFingerprint(const QString& hex)
{
    // Takes plain hex digits without separators: "a1b2c3" becomes "A1:B2:C3". 64 digits make 32
    // pairs, hence four lines; a lone last digit is dropped and an empty text stays empty.
    QStringList pairs;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    QStringList lines;
    // Lines are isolated one by one because a line break ends a paragraph, and a direction isolate
    // does not reach past it.
    for (int i = 0; i < pairs.size(); i += 8)
        lines << isolated(pairs.mid(i, 8).join(u':'));
    return lines.join(u'\n');
}

// The captcha image with rounded corners, or a broken-image mark when it cannot be drawn.
class S4CaptchaPicture final : public QLabel
{
public:
    explicit S4CaptchaPicture(QWidget* parent) : QLabel(parent) { setFixedSize(120, 50); }
    void setImage(const QByteArray& bytes)
    {
        // Empty or undecodable bytes give a null image, which `paintEvent` answers with the mark.
        m_image = QImage::fromData(bytes);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(clip);
        p.fillRect(rect(), appColors().inputFill);
        if (m_image.isNull()) {
            paintIcon(p, QRectF(rect()), Icon::image, appColors().secondaryText, 24);
            return;
        }
        // Keeps the proportions and centres the rest: a 200 by 50 image becomes 120 by 30 and is
        // drawn 10 pixels from the top.
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }

private:
    QImage m_image;
};

} // namespace

// Accepts bare base64 or a data URL and returns empty bytes for whatever does not decode, so
// callers have one failure value to test.
QByteArray decodeCaptchaImage(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(u"data:")) {
        // "data:image/png;base64,AAAA" is cut to "AAAA". Without a comma the text stays whole, and
        // its colon then makes the strict decoding fail.
        const qsizetype comma = rest.indexOf(u',', 1);
        if (comma > 0)
            rest = rest.mid(comma + 1);
    }
    // The strict decoding below stops at characters outside the alphabet, line breaks included, so
    // wrapped base64 has to be joined first.
    static const QRegularExpression blanks(u"\\s+"_s);
    rest.remove(blanks);
    if (rest.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(rest.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// The order in the body matters: the frame and its fields are built first, then filled from the
// session state and the remembered account, and texts and visibility are set last by
// `retranslate()`.
Sas4SignInScreen::Sas4SignInScreen(Sas4SessionPart& part, Sas4SignInContext context, QWidget* parent)
    : PanelSignInFrame(Look{.brand = PanelSignInButton::Brand::sas4,
                           .logo = u":/assets/images/systems/sas.png"_s,
                           .logoName = u"SAS4"_s,
                           .maxWidth = 420,
                           .noticeIcon = Icon::info,
                           .noticeInHeader = false,
                           .tileArrow = true,
                           .prefix = u"s4"_s},
        parent),
      m_part(&part),
      m_context(std::move(context))
{
    setObjectName(u"s4SignInScreen"_s);
    // Made once and kept, so `submit()` and `signInSavedNow()` put the same questions.
    m_asker = dialogAsker();
    m_changeSystem = new ElTextButton(
        QString(), [] { return appColors().accent; }, Icon::swapHoriz);
    m_changeSystem->setObjectName(u"s4ChangeSystem"_s);
    connect(m_changeSystem, &QAbstractButton::clicked, this, [this] {
        if (m_context.changeSystem)
            m_context.changeSystem();
    });
    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(12, 10, 12, 0);
    topLayout->addWidget(m_changeSystem);
    topLayout->addStretch();
    top->setVisible(bool(m_context.changeSystem));
    // Calls back into `buildFields()`, so the address, code and captcha fields exist from here on;
    // `m_submit` is connected after it for the same reason.
    buildFrame([this](QWidget* form) { return buildFields(form); }, top);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { submit(); });
    const Sas4SessionState& state = part.state();
    // A first filling from the session; `readRemembered()` below replaces both fields when an
    // account is remembered for this user.
    m_address->setText(state.panel);
    m_username->setText(state.username);
    // The list at hand makes the picker usable at once; a fetched one replaces it later through
    // `setCompanies()`.
    m_companies = loadSas4Directory(*part.host());
    matchCompany();
    readRemembered();
    connect(
        &part, &Sas4SessionPart::changed, this, [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
            // The redraw reads just these two values from the session, so its other changes are
            // passed over.
            if (previous.notice != next.notice || previous.boundAccount != next.boundAccount)
                refresh();
        });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    retranslate();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda at the first wait. The coroutines in
    // `openCompanyPicker()` and `submit()` are written the same way.
    if (m_context.backend)
        detach([](QPointer<Sas4SignInScreen> self, std::shared_ptr<BackendClient> backend,
                   std::shared_ptr<ElSessionHost> host) -> QCoro::Task<> {
            auto fetching = fetchSas4Directory(std::move(backend), std::move(host));
            const std::optional<QList<Sas4Company>> list = co_await fetching;
            // A failed fetch gives no list and leaves the present one in place.
            if (self && list)
                self->setCompanies(*list);
        }(QPointer<Sas4SignInScreen>(this), m_context.backend, part.host()));
}

Sas4SignInScreen::~Sas4SignInScreen() = default;

// Runs inside `buildFrame()`, when the frame has already made `m_username` and `m_password`. It
// creates the fields special to SAS4 and returns them grouped by their place; the frame lays them
// out. Labels are left empty here, since `retranslate()` sets them.
PanelSignInFrame::Fields Sas4SignInScreen::buildFields(QWidget* form)
{
    const auto leftAligned = [](DecoratedTextField* field) {
        field->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return field;
    };
    m_company = new Sas4CompanyField(form);
    m_company->setObjectName(u"s4Company"_s);
    connect(m_company, &QAbstractButton::clicked, this, [this] { openCompanyPicker(); });
    m_address = leftAligned(makeTextField(Icon::link, u"s4Address"_s, form));
    m_address->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // The example address shows while the field has the focus and is taken away when it leaves;
    // the username and code fields do the same.
    connect(m_address, &DecoratedTextField::focusChanged, this,
        [this](bool focused) { m_address->setHint(focused ? u"panel.company.iq"_s : QString()); });
    leftAligned(m_username);
    connect(m_username, &DecoratedTextField::focusChanged, this,
        [this](bool focused) { m_username->setHint(focused ? u"admin"_s : QString()); });
    m_otp = leftAligned(makeTextField(Icon::key, u"s4Otp"_s, form));
    m_otp->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_otp, &DecoratedTextField::focusChanged, this,
        [this](bool focused) { m_otp->setHint(focused ? u"123456"_s : QString()); });
    m_captchaRow = new QWidget(form);
    auto* captchaLayout = new QHBoxLayout(m_captchaRow);
    captchaLayout->setContentsMargins(0, 0, 0, 0);
    captchaLayout->setSpacing(10);
    m_captchaPicture = new S4CaptchaPicture(m_captchaRow);
    m_captchaPicture->setLayoutDirection(Qt::LeftToRight);
    captchaLayout->addWidget(m_captchaPicture);
    m_captcha = leftAligned(makeTextField(Icon::image, u"s4Captcha"_s, m_captchaRow));
    captchaLayout->addWidget(m_captcha, 1);
    // Return moves on from the address to the username, but submits from the password, the
    // one-time code and the image code.
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_username->lineEdit()->setFocus(); });
    for (DecoratedTextField* f : {static_cast<DecoratedTextField*>(m_password), m_otp, m_captcha})
        connect(f->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_password->revealButton(), &QAbstractButton::toggled, this, [this] { retranslate(); });
    connect(m_password->revealButton(), &QAbstractButton::clicked, this, [this] { retranslate(); });
    m_back = new ElTextButton(
        QString(), [] { return appColors().accent; }, Icon::arrowBack, form);
    // Leaves the code stage without touching the address, the username or the password, so the
    // account can be corrected and sent again.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        m_codeStage = false;
        m_otp->lineEdit()->clear();
        refresh();
    });
    m_formKey = new Sas4AccountKeyCard(QString(), form);
    m_formKey->setObjectName(u"s4FormBoundKey"_s);
    m_savedKey = new Sas4AccountKeyCard;
    m_savedKey->setObjectName(u"s4SavedBoundKey"_s);
    return Fields{.beforeUsername = {m_company, m_address},
        .afterPassword = {m_otp, m_captchaRow},
        .afterSubmit = {m_back},
        .formBoundKey = m_formKey,
        .savedBoundKey = m_savedKey};
}

// Sets the texts that depend on the language alone and ends in `refresh()`, which sets those that
// also depend on the stage, such as the submit button's.
void Sas4SignInScreen::retranslate()
{
    m_changeSystem->setText(s4tr(u"تغيير نظام الإدارة"_s, u"Change management system"_s));
    retranslateFrame({.title = s4tr(u"إدارة SAS4"_s, u"SAS4 management"_s),
        .subtitle = s4tr(u"سجّل الدخول بحسابك في لوحة ساس"_s, u"Sign in with your account at the SAS panel"_s),
        .anotherAccount = s4tr(u"حساب آخر"_s, u"Another account"_s),
        .footer = s4tr(u"مباشرة إلى اللوحة — كلمة المرور لا تغادر هاتفك"_s,
            u"Straight to the panel — the password never leaves your phone"_s)});
    m_address->setLabel(s4tr(u"عنوان لوحة ساس"_s, u"SAS panel address"_s));
    m_otp->setLabel(s4tr(u"الرمز لمرة واحدة (OTP)"_s, u"One-time code (OTP)"_s));
    m_captcha->setLabel(s4tr(u"رمز الصورة"_s, u"Image code"_s));
    m_back->setText(s4tr(u"رجوع"_s, u"Back"_s));
    refresh();
}

// The same session stage reads differently in the code stage, where what is being sent is the
// one-time code.
QString Sas4SignInScreen::stageText() const
{
    switch (m_stage) {
    case Sas4SignInStage::reachingPanel:
        return s4tr(u"جارٍ الوصول إلى اللوحة…"_s, u"Reaching the panel…"_s);
    case Sas4SignInStage::signingIn:
        return m_codeStage ? s4tr(u"جارٍ التحقق من الرمز…"_s, u"Checking the code…"_s)
                           : s4tr(u"جارٍ تسجيل الدخول…"_s, u"Signing in…"_s);
    case Sas4SignInStage::checkingAccount:
        return s4tr(u"جارٍ التحقق من الحساب…"_s, u"Checking the account…"_s);
    }
    // Reached just for a value outside the enum; the switch has no default.
    return {};
}

// Redraws from the flags and can be called at any time after the fields are built. Code that
// changes a flag has to call it, directly or through the frame, or the screen keeps the old look.
void Sas4SignInScreen::refresh()
{
    // A copy, empty when the session part is gone, so the lines below need no further check.
    const Sas4SessionState state = m_part ? m_part->state() : Sas4SessionState{};
    QString savedLine;
    if (m_remembered) {
        const QUrl url(m_remembered->first);
        savedLine = url.host().isEmpty() ? m_remembered->first : url.host();
    }
    // The saved account's face needs a remembered account and no wish for another one. The way
    // back to it is withheld in the code stage, where a sign-in is half done.
    refreshFrame({.notice = state.notice,
        .savedFace = m_remembered && !m_anotherAccount,
        .savedAccount = m_remembered ? std::optional<QString>(m_remembered->second) : std::nullopt,
        .savedLine = savedLine,
        .offerBackToSaved = !m_codeStage && m_remembered.has_value(),
        .boundAccount = state.boundAccount,
        .submitText
        = m_codeStage ? s4tr(u"تأكيد الرمز"_s, u"Confirm the code"_s) : s4tr(u"تسجيل الدخول"_s, u"Sign in"_s),
        .busyText = stageText()});

    // Three cases: a chosen company, a manual address, or neither yet. The last argument follows
    // the same condition that `openCompanyPicker()` checks.
    m_company->setState(m_selected ? std::optional<Sas4CompanyField::Company>(
                            Sas4CompanyField::Company{m_selected->name, companyHostLabel(*m_selected)})
                                   : std::nullopt,
        m_manual, !m_busy && !m_codeStage);
    m_address->setVisible(m_manual);
    m_otp->setVisible(m_codeStage);
    // Tests the bytes, not whether they decode, so an unreadable picture still brings up the row
    // and its field.
    m_captchaRow->setVisible(!m_captchaImage.isEmpty());
    static_cast<S4CaptchaPicture*>(m_captchaPicture)->setImage(m_captchaImage);
    // The one-time code belongs to the account just sent, so address, username and password stay
    // fixed in the code stage. The code and the image code remain open there and lock just during
    // a request.
    const bool locked = m_busy || m_codeStage;
    for (DecoratedTextField* f : {m_address, m_username, static_cast<DecoratedTextField*>(m_password)})
        f->lineEdit()->setReadOnly(locked);
    m_password->revealButton()->setEnabled(!locked);
    m_otp->lineEdit()->setReadOnly(m_busy);
    m_captcha->lineEdit()->setReadOnly(m_busy);
    m_back->setVisible(m_codeStage);
    m_back->setEnabled(!m_busy);
    m_formKey->setKey(state.boundAccount);
    m_savedKey->setKey(state.boundAccount);
}

void Sas4SignInScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves for the choice of system, but not during a sign-in; without that hook, or
    // while busy, the key goes on to QWidget.
    if (event->key() == Qt::Key_Escape && !m_busy && m_context.changeSystem) {
        m_context.changeSystem();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The remembered pair is address first, username second. With nothing remembered,
// `m_anotherAccount` turns true and the plain form is shown. It does not redraw; the constructor
// does so afterwards.
void Sas4SignInScreen::readRemembered()
{
    if (!m_part)
        return;
    m_remembered = m_part->session().rememberedAddressFor(m_context.appUserId);
    m_anotherAccount = !m_remembered;
    if (m_remembered) {
        m_address->setText(m_remembered->first);
        m_username->setText(m_remembered->second);
        // Called after the address is set, because the match reads the field.
        matchCompany();
    }
}

// Derives the chosen company and the manual mode from the address field. An exact address wins,
// then the looser lookup; an address that neither knows switches to manual, so its text stays
// visible.
void Sas4SignInScreen::matchCompany()
{
    const QString typed = m_address->text().trimmed();
    // With an empty field there is nothing to match, and the present choice and mode stay as they
    // are.
    if (typed.isEmpty())
        return;
    // A company whose own address it is comes first: two panels may share a host.
    const auto bare = [](QString a) {
        a = a.trimmed().toLower();
        while (a.endsWith(u'/'))
            a.chop(1);
        return a;
    };
    // Cleared first, so a company missing from a newly fetched list does not stay selected.
    m_selected.reset();
    for (const Sas4Company& c : m_companies)
        if (bare(c.url) == bare(typed)) {
            m_selected = c;
            break;
        }
    if (!m_selected)
        m_selected = companyForTypedAddress(m_companies, typed);
    m_manual = !m_selected;
}

// Matches again because the selection is a copy of an entry in the old list.
void Sas4SignInScreen::setCompanies(QList<Sas4Company> companies)
{
    m_companies = std::move(companies);
    matchCompany();
    refresh();
}

// Empty when neither a company nor a manual address is set; `submit()` turns that into a request
// to pick one.
QString Sas4SignInScreen::typedAddress() const
{
    return m_manual ? m_address->text().trimmed() : (m_selected ? m_selected->url : QString());
}

// A given company wins over `manual`; with neither, just the error is cleared and the screen
// redrawn.
void Sas4SignInScreen::chooseCompany(const std::optional<Sas4Company>& company, bool manual)
{
    m_error.clear();
    if (company) {
        m_selected = company;
        m_manual = false;
        // The hidden field follows the choice, so `matchCompany()` finds the same company again
        // when a new list arrives.
        m_address->setText(company->url);
    } else if (manual) {
        // Coming from a company, its address is removed from the field; an address typed in manual
        // mode is kept.
        if (m_selected)
            m_address->lineEdit()->clear();
        m_selected.reset();
        m_manual = true;
    }
    refresh();
    // The focus is queued, to be set after `refresh()` has made the field visible and the current
    // event is done.
    if (manual && !company)
        QMetaObject::invokeMethod(
            this, [this] { m_address->lineEdit()->setFocus(); }, Qt::QueuedConnection);
}

void Sas4SignInScreen::openCompanyPicker()
{
    if (m_busy || m_codeStage)
        return;
    setFocus();
    detach([](QPointer<Sas4SignInScreen> self) -> QCoro::Task<> {
        // A QCoro task runs at once up to its first wait, so `self` is still alive here; after the
        // wait it has to be checked.
        auto picking = pickSas4Company(self, self->m_companies, self->m_selected);
        const Sas4CompanyChoice choice = co_await picking;
        // A picker closed without a choice returns neither a company nor manual, and nothing
        // changes.
        if (!self || (!choice.company && !choice.manual))
            co_return;
        self->chooseCompany(choice.company, choice.manual);
    }(QPointer<Sas4SignInScreen>(this)));
}

// Returns the function through which a sign-in asks the user about the panel's security; false
// means refused. The number of confirmations grows with the risk: one for plain http or a
// certificate seen for the first time, two for a certificate that changed. The running task reads
// `self` from the closure, so the function object must live until the task ends.
S4TrustAsker Sas4SignInScreen::dialogAsker()
{
    return [self = QPointer<Sas4SignInScreen>(this)](S4TrustQuestion q) -> QCoro::Task<bool> {
        // With no screen to ask on, the answer is a refusal.
        if (!self)
            co_return false;
        const QString where = isolated(q.host + u':' + QString::number(q.port));
        using Kind = S4TrustQuestion::Kind;
        if (q.kind == Kind::unencrypted) {
            auto asking = showConfirmDialog(self, appColors().amber, Icon::lockOpen,
                s4tr(u"اللوحة %1 تجيب عبر http فقط، بلا تشفير: كلمة المرور ستعبر الشبكة مقروءة لمن في الطريق. "
                     u"ادخل هكذا فقط إن كنت على شبكة شركتك الموثوقة."_s,
                    u"The panel %1 answers over plain http only: the password crosses the network readable to anyone "
                    u"in the path. Sign in like this only on your company's trusted network."_s)
                    .arg(where),
                s4tr(u"دخول بلا تشفير"_s, u"Unencrypted sign-in"_s), s4tr(u"ادخل بلا تشفير"_s, u"Sign in anyway"_s));
            co_return co_await asking;
        }
        // No earlier fingerprint exists in this case, so just the new one is shown, for comparison
        // with what the company gives.
        if (q.kind == Kind::firstPin) {
            auto asking = showConfirmDialog(self, appColors().amber, Icon::shield,
                s4tr(u"شهادة اللوحة %1 لا تصدّقها جهة معروفة. ثق بها فقط إن كانت لوحة شركتك، وقارن البصمة بما "
                     u"تعطيك الشركة:\n\n%2"_s,
                    u"No known authority vouches for the certificate of %1. Trust it only if it is your company's "
                    u"panel, and compare its fingerprint with the one your company gives you:\n\n%2"_s)
                    .arg(where, groupedFingerprint(q.fingerprint)),
                s4tr(u"الثقة بهذه اللوحة؟"_s, u"Trust this panel?"_s), s4tr(u"ثق بها"_s, u"Trust"_s));
            co_return co_await asking;
        }
        // What remains is a changed certificate. Both fingerprints are shown, kept and new, and
        // both questions must be answered with yes.
        auto warning = showConfirmDialog(self, appColors().error, Icon::warning,
            s4tr(u"تغيّرت شهادة اللوحة %1 عمّا وثقتَ به. قد يكون أحدٌ في الطريق يتنصّت. لا تتابع إلا إن أكّدت "
                 u"الشركة أنها غيّرت شهادتها.\n\nالمحفوظة:\n%2\n\nالجديدة:\n%3"_s,
                u"The certificate of %1 is not the one you trusted. Someone in the path may be listening. Go on only "
                u"if your company confirms it changed its certificate.\n\nKept:\n%2\n\nNow:\n%3"_s)
                .arg(where, groupedFingerprint(q.previous), groupedFingerprint(q.fingerprint)),
            s4tr(u"تغيّرت شهادة اللوحة"_s, u"The panel's certificate changed"_s), s4tr(u"متابعة"_s, u"Continue"_s));
        // The first dialog's wait may outlast the screen, which the second one needs as its
        // parent.
        if (!co_await warning || !self)
            co_return false;
        auto second = showConfirmDialog(self, appColors().error, Icon::warning,
            s4tr(u"استبدال الشهادة المحفوظة بالجديدة وإرسال كلمة المرور إلى هذه اللوحة؟"_s,
                u"Replace the kept certificate with the new one and send the password to this panel?"_s),
            s4tr(u"الكلمة الأخيرة"_s, u"Last word"_s), s4tr(u"استبدال"_s, u"Replace"_s));
        co_return co_await second;
    };
}

// Checks the address, then the account, then the code, and stops at the first one missing. These
// refusals emit `settled()` just as a finished attempt does, so a listener hears of them too; a
// call while busy returns silently.
void Sas4SignInScreen::submit()
{
    if (m_busy || !m_part)
        return;
    const QString address = typedAddress();
    if (address.isEmpty()) {
        showError(m_manual ? s4tr(u"أدخل عنوان لوحة ساس."_s, u"Enter the SAS panel address."_s)
                           : s4tr(u"اختر شركتك من القائمة، أو اختر «عنوان آخر» واكتبه."_s,
                               u"Pick your company from the list, or choose \"another address\" and type it."_s),
            true);
        emit settled();
        return;
    }
    if (m_username->text().trimmed().isEmpty() || m_password->text().isEmpty()) {
        showError(s4tr(u"أدخل اسم المستخدم وكلمة المرور."_s, u"Enter the username and the password."_s), true);
        emit settled();
        return;
    }
    // Brings the field in line with the company's address, which is the one sent.
    if (!m_manual)
        m_address->setText(address);
    if (m_codeStage && m_otp->text().trimmed().isEmpty()) {
        showError(s4tr(u"أدخل الرمز لمرة واحدة."_s, u"Enter the one-time code."_s), true);
        emit settled();
        return;
    }
    setFocus();
    m_error.clear();
    // Set before the busy state is shown, so the text does not start with the last stage of an
    // earlier attempt.
    m_stage = Sas4SignInStage::reachingPanel;
    setBusy(true);
    detach([](QPointer<Sas4SignInScreen> self, QString address) -> QCoro::Task<> {
        // Shared with the callbacks, which are stored in the options and may be copied along with
        // them; callbacks and coroutine still see the same values.
        auto captcha = std::make_shared<QByteArray>();
        auto codeAsked = std::make_shared<bool>(false);
        Sas4Session::SignInOptions options;
        options.otp = self->m_otp->text().trimmed();
        options.captcha = self->m_captcha->text().trimmed();
        // Non-empty bytes double as the sign that the panel asked for an image code, which is
        // tested after the wait.
        options.onCaptcha = [captcha](QString image) {
            *captcha = decodeCaptchaImage(image);
            // Bytes that are no picture still bring the image row (its broken-image mark).
            if (captcha->isEmpty())
                *captcha = QByteArray(1, '\0');
        };
        options.onOtpRequired = [codeAsked] { *codeAsked = true; };
        // A stage reported after the attempt has ended is dropped, so it cannot change the text of
        // an idle form.
        options.onStage = [self](Sas4SignInStage stage) {
            if (!self || !self->m_busy)
                return;
            self->m_stage = stage;
            self->refresh();
        };
        options.ask = self->m_asker;
        auto signingIn
            = self->m_part->session().signIn(address, self->m_username->text(), self->m_password->text(), options);
        const std::optional<QString> error = co_await signingIn;
        if (!self)
            co_return;
        // Cleared first, so the redraws below already see the form unlocked.
        self->m_busy = false;
        // Text typed for the previous picture cannot fit the new one.
        if (!captcha->isEmpty()) {
            self->m_captchaImage = *captcha;
            self->m_captcha->lineEdit()->clear();
        }
        // A request for the code is not shown as an error. The method returns before the password
        // is cleared, because the next submit sends it again together with the code.
        if (*codeAsked) {
            self->m_codeStage = true;
            self->m_otp->lineEdit()->clear();
            self->showError(QString(), false);
            self->m_otp->lineEdit()->setFocus();
            emit self->settled();
            co_return;
        }
        // When a new picture came, the password stays and just the image code has to be typed.
        // Without one, the old picture is removed, and its row disappears with it.
        if (captcha->isEmpty()) {
            self->m_password->lineEdit()->clear();
            self->m_captchaImage.clear();
            self->m_captcha->lineEdit()->clear();
        }
        // A code is good for one attempt, so it is not left in the field.
        self->m_otp->lineEdit()->clear();
        self->showError(error.value_or(QString()), captcha->isEmpty());
        if (!self->m_captchaImage.isEmpty())
            self->m_captcha->lineEdit()->setFocus();
        emit self->settled();
    }(QPointer<Sas4SignInScreen>(this), address));
}

// Signs in with what the session has remembered instead of the form's fields. It uses the same
// asker, so a changed certificate is questioned here as well.
QCoro::Task<std::optional<QString>> Sas4SignInScreen::signInSavedNow()
{
    if (!m_part)
        co_return std::nullopt;
    auto signingIn = m_part->session().autoSignIn(m_asker);
    co_return co_await signingIn;
}

// Drops the remembered account in the session and on this screen, and turns to the form. The text
// in the fields stays, and the redraw is left to the caller.
void Sas4SignInScreen::forgetSaved()
{
    if (!m_part)
        return;
    m_part->session().forgetRemembered();
    m_remembered.reset();
    m_anotherAccount = true;
}

QString Sas4SignInScreen::boundAccount() const
{
    return m_part ? m_part->state().boundAccount : QString();
}

// `content` is a factory, run after this method has returned, so it captures the account by value.
// Each call makes a new card without a parent, which the caller has to place and own.
PanelSignInFrame::UnlinkQuestion Sas4SignInScreen::unlinkQuestion(const QString& account) const
{
    return {.text = s4tr(u"سيُفصل هذا الحساب عن حسابك:"_s, u"This account will be unlinked from yours:"_s),
        .title = s4tr(u"فك ارتباط حساب SAS4"_s, u"Unlink the SAS4 account"_s),
        .content =
            [account] {
                auto* card = new Sas4AccountKeyCard(account);
                card->setObjectName(u"s4UnlinkKey"_s);
                return card;
            },
        .after = s4tr(u"ديون هذه الصفحة ودفعاتها وملاحظاتها ومواقع مشتركيها تبقى مع حساب SAS4، وتنتقل كما هي للمدير "
                      u"التالي الذي يربطه — وقد تكون أنت.\n\nأجهزتك وربط الـVPN وواتساب ومحصّلوك يبقون معك."_s,
            u"This page's debts, payments, notes and subscriber locations stay with the SAS4 account and go, as they "
            u"are, to the next manager who links it — that may be you.\n\nYour devices, VPN link, WhatsApp and "
            u"collectors stay with you."_s)};
}

// The account passed in is ignored: the session part unlinks the account it holds itself. If the
// part is gone, the result is a transport failure, so the caller still has an error to show.
QCoro::Task<CommandResult> Sas4SignInScreen::unlinkNow(QString)
{
    if (!m_part)
        co_return CommandResult(ApiFailure{ApiError::transportFailure()});
    auto unlinking = m_part->unlink();
    co_return co_await unlinking;
}

} // namespace orvex
