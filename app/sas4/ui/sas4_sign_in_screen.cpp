#include "app/sas4/ui/sas4_sign_in_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/error_box.h"
#include "app/kit/form_fields.h"
#include "app/kit/initials_avatar.h"
#include "app/kit/panel_sign_in.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/toast_center.h"
#include "app/kit/value_animation.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_company_picker.h"

#include <QBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kS4ShakeRoom = 10;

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
    QStringList pairs;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    QStringList lines;
    for (int i = 0; i < pairs.size(); i += 8)
        lines << isolated(pairs.mid(i, 8).join(u':'));
    return lines.join(u'\n');
}

class S4AccountTile final : public QWidget
{
public:
    explicit S4AccountTile(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(u"s4SavedTile"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        m_avatarHolder = new QWidget(this);
        m_avatarHolder->setFixedSize(44, 44);
        row->addWidget(m_avatarHolder);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        name = new QLabel(this);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setFont(appFont(15, 700));
        name->setMaximumHeight(QFontMetrics(appFont(15, 700)).lineSpacing() * 2 + 2);
        column->addWidget(name);
        line = new QLabel(this);
        line->setFont(appFont(12, 500));
        line->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(line);
        row->addLayout(column, 1);
        spinner = new CircularSpinner(18, 2, this);
        spinner->hide();
        row->addWidget(spinner);
        arrow = new IconLabel(Icon::chevronRight, 22, this);
        row->addWidget(arrow);
        repaintOnThemeChange(this);
    }

    void setAccount(const QString& account)
    {
        name->setText(account);
        delete m_avatar;
        m_avatar = new InitialsAvatar(account, 44, m_avatarHolder);
        m_avatar->show();
    }

    std::function<void()> onTap;
    QLabel* name;
    QLabel* line;
    CircularSpinner* spinner;
    IconLabel* arrow;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().inputFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QWidget* m_avatarHolder;
    QPointer<InitialsAvatar> m_avatar;
};

class S4Card final : public QWidget
{
public:
    explicit S4Card(QWidget* parent) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    }
};

// The captcha image with rounded corners, or a broken-image mark when it cannot be drawn.
class S4CaptchaPicture final : public QLabel
{
public:
    explicit S4CaptchaPicture(QWidget* parent) : QLabel(parent) { setFixedSize(120, 50); }
    void setImage(const QByteArray& bytes)
    {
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
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }

private:
    QImage m_image;
};

QLabel* s4CentredLabel(qreal size, int weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(size, weight));
    return label;
}

void s4Color(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

DecoratedTextField* s4Field(Icon icon, const char* name, QWidget* parent)
{
    auto* field = new DecoratedTextField(fieldDecoration(QString(), icon), parent);
    // Addresses, names and codes are written left to right in both languages.
    field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    field->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// The bound account under the error: its key as a username row and a panel row.
QWidget* s4BoundBox(QLabel** key, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    *key = new QLabel(box);
    (*key)->setTextFormat(Qt::PlainText);
    (*key)->setWordWrap(true);
    (*key)->setAlignment(Qt::AlignCenter);
    (*key)->setFont(appFont(13, 700));
    layout->addWidget(*key);
    return box;
}

QString boundKeyText(const QString& key)
{
    const qsizetype at = key.lastIndexOf(u'@');
    const QString user = at > 0 ? key.left(at) : key;
    const QString host = at > 0 ? key.mid(at + 1) : QString();
    QString text = s4tr(u"اسم المستخدم: "_s, u"Username: "_s) + isolated(user);
    if (!host.isEmpty())
        text += u'\n' + s4tr(u"اللوحة: "_s, u"Panel: "_s) + isolated(host);
    return text;
}

} // namespace

QByteArray decodeCaptchaImage(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(u"data:")) {
        const qsizetype comma = rest.indexOf(u',', 1);
        if (comma > 0)
            rest = rest.mid(comma + 1);
    }
    static const QRegularExpression blanks(u"\\s+"_s);
    rest.remove(blanks);
    if (rest.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(rest.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

Sas4SignInScreen::Sas4SignInScreen(Sas4SessionPart& part, Sas4SignInContext context, QWidget* parent)
    : QWidget(parent), m_part(&part), m_context(std::move(context))
{
    setAutoFillBackground(true);
    setObjectName(u"s4SignInScreen"_s);
    m_asker = dialogAsker();
    build();
    const Sas4SessionState& state = part.state();
    m_address->setText(state.panel);
    m_username->setText(state.username);
    m_companies = loadSas4Directory(*part.host());
    matchCompany();
    readRemembered();
    connect(
        &part, &Sas4SessionPart::changed, this, [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
            if (previous.notice != next.notice || previous.boundAccount != next.boundAccount)
                refresh();
        });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    retranslate();
    if (m_context.backend)
        detach([](QPointer<Sas4SignInScreen> self, std::shared_ptr<BackendClient> backend,
                   std::shared_ptr<ElSessionHost> host) -> QCoro::Task<> {
            auto fetching = fetchSas4Directory(std::move(backend), std::move(host));
            const std::optional<QList<Sas4Company>> list = co_await fetching;
            if (self && list)
                self->setCompanies(*list);
        }(QPointer<Sas4SignInScreen>(this), m_context.backend, part.host()));
}

Sas4SignInScreen::~Sas4SignInScreen() = default;

void Sas4SignInScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_changeSystem = new ElTextButton(
        QString(), [] { return appColors().accent; }, Icon::swapHoriz, this);
    m_changeSystem->setObjectName(u"s4ChangeSystem"_s);
    connect(m_changeSystem, &QAbstractButton::clicked, this, [this] {
        if (m_context.changeSystem)
            m_context.changeSystem();
    });
    m_changeSystem->setVisible(bool(m_context.changeSystem));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 10, 12, 0);
    top->addWidget(m_changeSystem);
    top->addStretch();
    outer->addLayout(top);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 28, 20, 24);
    auto* entrance = new StaggeredEntrance([this](const StaggeredEntrance::Wrap& wrap) {
        auto* column = new QWidget;
        column->setMaximumWidth(420);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);

        auto* header = new QWidget(column);
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(6);
        m_logo = new ElLogoGlow(u":/assets/images/systems/sas.png"_s, u"SAS4"_s, header);
        headerLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
        m_title = s4CentredLabel(22, 800, header);
        headerLayout->addWidget(m_title);
        m_subtitle = s4CentredLabel(14, 500, header);
        headerLayout->addWidget(m_subtitle);
        layout->addWidget(wrap(0, header));
        // The notice takes no part in the entrance.
        m_notice = new ElNoticeBox(
            Icon::info, [] { return appColors().amber; }, column);
        m_notice->setObjectName(u"s4Notice"_s);
        m_notice->hide();
        layout->addWidget(m_notice);

        auto* card = new S4Card(column);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(18, 18, 18, 18);
        m_faces = new QStackedWidget(card);
        cardLayout->addWidget(m_faces);

        // The form.
        auto* form = new QWidget(m_faces);
        auto* formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->setSpacing(12);
        m_company = new Sas4CompanyField(form);
        m_company->setObjectName(u"s4Company"_s);
        connect(m_company, &QAbstractButton::clicked, this, [this] { openCompanyPicker(); });
        formLayout->addWidget(m_company);
        m_address = s4Field(Icon::link, "s4Address", form);
        m_address->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
        connect(m_address, &DecoratedTextField::focusChanged, this,
            [this](bool focused) { m_address->setHint(focused ? u"panel.company.iq"_s : QString()); });
        formLayout->addWidget(m_address);
        m_username = s4Field(Icon::person, "s4Username", form);
        m_username->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        connect(m_username, &DecoratedTextField::focusChanged, this,
            [this](bool focused) { m_username->setHint(focused ? u"admin"_s : QString()); });
        formLayout->addWidget(m_username);
        m_password = new PasswordField(QString(), form);
        m_password->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        m_password->setObjectName(u"s4Password"_s);
        formLayout->addWidget(m_password);
        m_otp = s4Field(Icon::key, "s4Otp", form);
        m_otp->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_otp, &DecoratedTextField::focusChanged, this,
            [this](bool focused) { m_otp->setHint(focused ? u"123456"_s : QString()); });
        formLayout->addWidget(m_otp);
        m_captchaRow = new QWidget(form);
        auto* captchaLayout = new QHBoxLayout(m_captchaRow);
        captchaLayout->setContentsMargins(0, 0, 0, 0);
        captchaLayout->setSpacing(10);
        m_captchaPicture = new S4CaptchaPicture(m_captchaRow);
        m_captchaPicture->setLayoutDirection(Qt::LeftToRight);
        captchaLayout->addWidget(m_captchaPicture);
        m_captcha = s4Field(Icon::image, "s4Captcha", m_captchaRow);
        captchaLayout->addWidget(m_captcha, 1);
        formLayout->addWidget(m_captchaRow);
        connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_username->lineEdit()->setFocus(); });
        connect(
            m_username->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
        for (DecoratedTextField* f : {static_cast<DecoratedTextField*>(m_password), m_otp, m_captcha})
            connect(f->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(m_password->revealButton(), &QAbstractButton::toggled, this, [this] { retranslate(); });
        connect(m_password->revealButton(), &QAbstractButton::clicked, this, [this] { retranslate(); });
        m_formError = new ErrorBox(form);
        formLayout->addWidget(m_formError);
        m_formBound = s4BoundBox(&m_formBoundKey, form);
        formLayout->addWidget(m_formBound);
        m_formUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, form);
        connect(m_formUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        formLayout->addWidget(m_formUnlink, 0, Qt::AlignHCenter);
        m_submit = new PanelSignInButton(PanelSignInButton::Brand::sas4, QString(), form);
        m_submit->setMinimumHeight(54);
        m_submit->setObjectName(u"s4SignIn"_s);
        connect(m_submit, &QAbstractButton::clicked, this, [this] { submit(); });
        formLayout->addWidget(m_submit);
        m_back = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::arrowBack, form);
        connect(m_back, &QAbstractButton::clicked, this, [this] {
            m_codeStage = false;
            m_otp->lineEdit()->clear();
            refresh();
        });
        formLayout->addWidget(m_back, 0, Qt::AlignHCenter);
        m_backToSaved = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::person, form);
        connect(m_backToSaved, &QAbstractButton::clicked, this, [this] {
            m_anotherAccount = false;
            m_error.clear();
            refresh();
        });
        formLayout->addWidget(m_backToSaved, 0, Qt::AlignHCenter);
        m_faces->addWidget(form);

        // The saved account.
        auto* saved = new QWidget(m_faces);
        auto* savedLayout = new QVBoxLayout(saved);
        savedLayout->setContentsMargins(0, 0, 0, 0);
        savedLayout->setSpacing(12);
        m_savedCaption = new QLabel(saved);
        m_savedCaption->setFont(appFont(13, 600));
        savedLayout->addWidget(m_savedCaption);
        auto* tile = new S4AccountTile(saved);
        tile->onTap = [this] { signInWithSaved(); };
        m_tile = tile;
        savedLayout->addWidget(tile);
        m_savedError = new ErrorBox(saved);
        savedLayout->addWidget(m_savedError);
        m_savedBound = s4BoundBox(&m_savedBoundKey, saved);
        savedLayout->addWidget(m_savedBound);
        m_savedUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, saved);
        connect(m_savedUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        savedLayout->addWidget(m_savedUnlink, 0, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        m_another = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::personAdd, saved);
        connect(m_another, &QAbstractButton::clicked, this, [this] {
            m_anotherAccount = true;
            m_error.clear();
            refresh();
        });
        m_remove = new ElTextButton(
            QString(), [] { return appColors().error; }, std::nullopt, saved);
        connect(m_remove, &QAbstractButton::clicked, this, [this] { removeSaved(); });
        buttons->addWidget(m_another);
        buttons->addStretch();
        buttons->addWidget(m_remove);
        savedLayout->addLayout(buttons);
        m_faces->addWidget(saved);

        m_shakeHolder = new QWidget(column);
        auto* holderLayout = new QVBoxLayout(m_shakeHolder);
        holderLayout->setContentsMargins(kS4ShakeRoom, 0, kS4ShakeRoom, 0);
        holderLayout->addWidget(card);
        m_shake = new ValueAnimation(m_shakeHolder, 1);
        connect(m_shake, &ValueAnimation::valueChanged, m_shakeHolder, [this](qreal t) {
            const int offset = qRound(ShakeOnChange::offsetAt(t));
            m_shakeHolder->layout()->setContentsMargins(kS4ShakeRoom + offset, 0, kS4ShakeRoom - offset, 0);
        });
        layout->addWidget(wrap(1, m_shakeHolder));

        auto* footer = new QWidget(column);
        auto* footerLayout = new QVBoxLayout(footer);
        footerLayout->setContentsMargins(0, 4, 0, 0);
        footerLayout->setSpacing(8);
        auto* shieldRow = new QHBoxLayout;
        shieldRow->addStretch();
        auto* shield = new IconLabel(Icon::shield, 16, footer);
        shield->setColor(appColors().success);
        shieldRow->addWidget(shield);
        m_footer = new QLabel(footer);
        m_footer->setFont(appFont(12, 600));
        m_footer->setWordWrap(true);
        shieldRow->addWidget(m_footer);
        shieldRow->addStretch();
        footerLayout->addLayout(shieldRow);
        auto* productRow = new QHBoxLayout;
        productRow->addStretch();
        auto* mark = new QLabel(footer);
        mark->setPixmap(QPixmap(u":/assets/images/systems/orvex.png"_s)
                            .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        productRow->addWidget(mark);
        m_product = new QLabel(u"Orvex Pro"_s, footer);
        m_product->setFont(appFont(12, 700));
        productRow->addWidget(m_product);
        productRow->addStretch();
        footerLayout->addLayout(productRow);
        layout->addWidget(wrap(2, footer));
        layout->addStretch();
        return column;
    });
    centring->addStretch();
    centring->addWidget(entrance, 1);
    centring->addStretch();
}

void Sas4SignInScreen::retranslate()
{
    m_changeSystem->setText(s4tr(u"تغيير نظام الإدارة"_s, u"Change management system"_s));
    m_title->setText(s4tr(u"إدارة SAS4"_s, u"SAS4 management"_s));
    m_subtitle->setText(s4tr(u"سجّل الدخول بحسابك في لوحة ساس"_s, u"Sign in with your account at the SAS panel"_s));
    m_address->setLabel(s4tr(u"عنوان لوحة ساس"_s, u"SAS panel address"_s));
    m_username->setLabel(s4tr(u"اسم المستخدم"_s, u"Username"_s));
    m_password->setLabel(s4tr(u"كلمة المرور"_s, u"Password"_s));
    m_password->revealButton()->setToolTip(
        m_password->isRevealed() ? s4tr(u"إخفاء"_s, u"Hide"_s) : s4tr(u"إظهار"_s, u"Show"_s));
    m_otp->setLabel(s4tr(u"الرمز لمرة واحدة (OTP)"_s, u"One-time code (OTP)"_s));
    m_captcha->setLabel(s4tr(u"رمز الصورة"_s, u"Image code"_s));
    m_back->setText(s4tr(u"رجوع"_s, u"Back"_s));
    m_backToSaved->setText(s4tr(u"الحساب المحفوظ"_s, u"Saved account"_s));
    m_savedCaption->setText(s4tr(u"حسابك المحفوظ"_s, u"Your saved account"_s));
    m_another->setText(s4tr(u"حساب آخر"_s, u"Another account"_s));
    m_remove->setText(s4tr(u"إزالة من الهاتف"_s, u"Remove from phone"_s));
    m_formUnlink->setText(s4tr(u"فك ارتباط ذلك الحساب"_s, u"Unlink that account"_s));
    m_savedUnlink->setText(m_formUnlink->text());
    m_footer->setText(s4tr(u"مباشرة إلى اللوحة — كلمة المرور لا تغادر هاتفك"_s,
        u"Straight to the panel — the password never leaves your phone"_s));
    refresh();
}

void Sas4SignInScreen::refresh()
{
    const Sas4SessionState state = m_part ? m_part->state() : Sas4SessionState{};
    for (QLabel* l : {m_title, m_tile->findChild<QLabel*>()})
        s4Color(l, appColors().text);
    for (QLabel* l : {m_subtitle, m_savedCaption, m_footer, m_product, m_formBoundKey, m_savedBoundKey})
        s4Color(l, appColors().secondaryText);
    auto* tile = static_cast<S4AccountTile*>(m_tile);
    s4Color(tile->name, appColors().text);
    s4Color(tile->line, appColors().secondaryText);
    tile->arrow->setColor(appColors().secondaryText);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appColors().pageBackground);
    setPalette(palette);

    m_notice->setText(state.notice);
    m_notice->setVisible(!state.notice.isEmpty());
    const bool savedFace = m_remembered && !m_anotherAccount;
    m_faces->setCurrentIndex(savedFace ? 1 : 0);
    for (int i = 0; i < m_faces->count(); ++i)
        m_faces->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == m_faces->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_faces->updateGeometry();

    m_company->setState(m_selected ? std::optional<Sas4CompanyField::Company>(
                            Sas4CompanyField::Company{m_selected->name, companyHostLabel(*m_selected)})
                                   : std::nullopt,
        m_manual, !m_busy && !m_codeStage);
    m_address->setVisible(m_manual);
    m_otp->setVisible(m_codeStage);
    m_captchaRow->setVisible(!m_captchaImage.isEmpty());
    static_cast<S4CaptchaPicture*>(m_captchaPicture)->setImage(m_captchaImage);
    const bool locked = m_busy || m_codeStage;
    for (DecoratedTextField* f : {m_address, m_username, static_cast<DecoratedTextField*>(m_password)})
        f->lineEdit()->setReadOnly(locked);
    m_password->revealButton()->setEnabled(!locked);
    m_otp->lineEdit()->setReadOnly(m_busy);
    m_captcha->lineEdit()->setReadOnly(m_busy);

    m_formError->setMessage(m_error);
    m_savedError->setMessage(m_error);
    const bool bound = !m_error.isEmpty() && !state.boundAccount.isEmpty();
    m_formBoundKey->setText(boundKeyText(state.boundAccount));
    m_savedBoundKey->setText(m_formBoundKey->text());
    for (QWidget* w :
        {m_formBound, m_savedBound, static_cast<QWidget*>(m_formUnlink), static_cast<QWidget*>(m_savedUnlink)})
        w->setVisible(bound);
    m_submit->setText(
        m_codeStage ? s4tr(u"تأكيد الرمز"_s, u"Confirm the code"_s) : s4tr(u"تسجيل الدخول"_s, u"Sign in"_s));
    m_submit->setBusy(m_busy);
    m_back->setVisible(m_codeStage);
    m_backToSaved->setVisible(!m_codeStage && m_remembered.has_value());

    if (m_remembered) {
        tile->setAccount(m_remembered->second);
        const QUrl url(m_remembered->first);
        tile->line->setText(m_busy ? s4tr(u"جارٍ الدخول…"_s, u"Signing in…"_s)
                                   : (url.host().isEmpty() ? m_remembered->first : url.host()));
    }
    tile->spinner->setVisible(m_busy);
    tile->arrow->setVisible(!m_busy);
    for (QWidget* w : {static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_backToSaved),
             static_cast<QWidget*>(m_another), static_cast<QWidget*>(m_remove), static_cast<QWidget*>(m_formUnlink),
             static_cast<QWidget*>(m_savedUnlink), m_tile})
        w->setEnabled(!m_busy);
    m_logo->setBusy(m_busy);
}

void Sas4SignInScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_busy && m_context.changeSystem) {
        m_context.changeSystem();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Sas4SignInScreen::showsSavedFace() const
{
    return m_faces->currentIndex() == 1;
}

QString Sas4SignInScreen::noticeText() const
{
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

bool Sas4SignInScreen::offersUnlink() const
{
    return (showsSavedFace() ? m_savedUnlink : m_formUnlink)->isVisibleTo(this);
}

void Sas4SignInScreen::readRemembered()
{
    if (!m_part)
        return;
    m_remembered = m_part->session().rememberedAddressFor(m_context.appUserId);
    m_anotherAccount = !m_remembered;
    if (m_remembered) {
        m_address->setText(m_remembered->first);
        m_username->setText(m_remembered->second);
        matchCompany();
    }
}

void Sas4SignInScreen::matchCompany()
{
    const QString typed = m_address->text().trimmed();
    if (typed.isEmpty())
        return;
    // A company whose own address it is comes first: two panels may share a host.
    const auto bare = [](QString a) {
        a = a.trimmed().toLower();
        while (a.endsWith(u'/'))
            a.chop(1);
        return a;
    };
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

void Sas4SignInScreen::setCompanies(QList<Sas4Company> companies)
{
    m_companies = std::move(companies);
    matchCompany();
    refresh();
}

QString Sas4SignInScreen::typedAddress() const
{
    return m_manual ? m_address->text().trimmed() : (m_selected ? m_selected->url : QString());
}

void Sas4SignInScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void Sas4SignInScreen::showError(const QString& error, bool shake)
{
    m_error = error;
    if (!error.isEmpty() && shake) {
        ++m_errorCount;
        if (!reducedMotion()) {
            m_shake->setValue(0);
            m_shake->animateTo(1, std::chrono::milliseconds(460));
        }
    }
    refresh();
}

void Sas4SignInScreen::chooseCompany(const std::optional<Sas4Company>& company, bool manual)
{
    m_error.clear();
    if (company) {
        m_selected = company;
        m_manual = false;
        m_address->setText(company->url);
    } else if (manual) {
        if (m_selected)
            m_address->lineEdit()->clear();
        m_selected.reset();
        m_manual = true;
    }
    refresh();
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
        auto picking = pickSas4Company(self, self->m_companies, self->m_selected);
        const Sas4CompanyChoice choice = co_await picking;
        if (!self || (!choice.company && !choice.manual))
            co_return;
        self->chooseCompany(choice.company, choice.manual);
    }(QPointer<Sas4SignInScreen>(this)));
}

S4TrustAsker Sas4SignInScreen::dialogAsker()
{
    return [self = QPointer<Sas4SignInScreen>(this)](S4TrustQuestion q) -> QCoro::Task<bool> {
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
        auto warning = showConfirmDialog(self, appColors().error, Icon::warning,
            s4tr(u"تغيّرت شهادة اللوحة %1 عمّا وثقتَ به. قد يكون أحدٌ في الطريق يتنصّت. لا تتابع إلا إن أكّدت "
                 u"الشركة أنها غيّرت شهادتها.\n\nالمحفوظة:\n%2\n\nالجديدة:\n%3"_s,
                u"The certificate of %1 is not the one you trusted. Someone in the path may be listening. Go on only "
                u"if your company confirms it changed its certificate.\n\nKept:\n%2\n\nNow:\n%3"_s)
                .arg(where, groupedFingerprint(q.previous), groupedFingerprint(q.fingerprint)),
            s4tr(u"تغيّرت شهادة اللوحة"_s, u"The panel's certificate changed"_s), s4tr(u"متابعة"_s, u"Continue"_s));
        if (!co_await warning || !self)
            co_return false;
        auto second = showConfirmDialog(self, appColors().error, Icon::warning,
            s4tr(u"استبدال الشهادة المحفوظة بالجديدة وإرسال كلمة المرور إلى هذه اللوحة؟"_s,
                u"Replace the kept certificate with the new one and send the password to this panel?"_s),
            s4tr(u"الكلمة الأخيرة"_s, u"Last word"_s), s4tr(u"استبدال"_s, u"Replace"_s));
        co_return co_await second;
    };
}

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
    if (!m_manual)
        m_address->setText(address);
    if (m_codeStage && m_otp->text().trimmed().isEmpty()) {
        showError(s4tr(u"أدخل الرمز لمرة واحدة."_s, u"Enter the one-time code."_s), true);
        emit settled();
        return;
    }
    setFocus();
    m_error.clear();
    setBusy(true);
    detach([](QPointer<Sas4SignInScreen> self, QString address) -> QCoro::Task<> {
        auto captcha = std::make_shared<QByteArray>();
        auto codeAsked = std::make_shared<bool>(false);
        Sas4Session::SignInOptions options;
        options.otp = self->m_otp->text().trimmed();
        options.captcha = self->m_captcha->text().trimmed();
        options.onCaptcha = [captcha](QString image) {
            *captcha = decodeCaptchaImage(image);
            // Bytes that are no picture still bring the image row (its broken-image mark).
            if (captcha->isEmpty())
                *captcha = QByteArray(1, '\0');
        };
        options.onOtpRequired = [codeAsked] { *codeAsked = true; };
        options.ask = self->m_asker;
        auto signingIn
            = self->m_part->session().signIn(address, self->m_username->text(), self->m_password->text(), options);
        const std::optional<QString> error = co_await signingIn;
        if (!self)
            co_return;
        self->m_busy = false;
        if (!captcha->isEmpty()) {
            self->m_captchaImage = *captcha;
            self->m_captcha->lineEdit()->clear();
        }
        if (*codeAsked) {
            self->m_codeStage = true;
            self->m_otp->lineEdit()->clear();
            self->showError(QString(), false);
            self->m_otp->lineEdit()->setFocus();
            emit self->settled();
            co_return;
        }
        if (captcha->isEmpty()) {
            self->m_password->lineEdit()->clear();
            self->m_captchaImage.clear();
            self->m_captcha->lineEdit()->clear();
        }
        self->m_otp->lineEdit()->clear();
        self->showError(error.value_or(QString()), captcha->isEmpty());
        if (!self->m_captchaImage.isEmpty())
            self->m_captcha->lineEdit()->setFocus();
        emit self->settled();
    }(QPointer<Sas4SignInScreen>(this), address));
}

void Sas4SignInScreen::signInWithSaved()
{
    if (m_busy || !m_part)
        return;
    setFocus();
    m_error.clear();
    setBusy(true);
    detach([](QPointer<Sas4SignInScreen> self) -> QCoro::Task<> {
        auto signingIn = self->m_part->session().autoSignIn(self->m_asker);
        const std::optional<QString> error = co_await signingIn;
        if (!self)
            co_return;
        self->m_busy = false;
        self->showError(error.value_or(QString()), true);
        emit self->settled();
    }(QPointer<Sas4SignInScreen>(this)));
}

void Sas4SignInScreen::removeSaved()
{
    if (m_busy)
        return;
    detach([](QPointer<Sas4SignInScreen> self) -> QCoro::Task<> {
        auto asking = showConfirmDialog(self, appColors().error, Icon::warning,
            s4tr(u"إزالة هذا الحساب من هذا الهاتف؟ ستحتاج كلمة المرور للدخول مرة أخرى."_s,
                u"Remove this account from this phone? Its password will be needed to sign in again."_s),
            s4tr(u"إزالة من الهاتف"_s, u"Remove from phone"_s), s4tr(u"إزالة"_s, u"Remove"_s));
        const bool confirmed = co_await asking;
        if (!self || !self->m_part)
            co_return;
        if (confirmed) {
            self->m_part->session().forgetRemembered();
            self->m_remembered.reset();
            self->m_anotherAccount = true;
            self->m_error.clear();
            self->refresh();
        }
        emit self->settled();
    }(QPointer<Sas4SignInScreen>(this)));
}

void Sas4SignInScreen::unlinkBound()
{
    if (m_busy || !m_part)
        return;
    const QString account = m_part->state().boundAccount;
    if (account.isEmpty())
        return;
    detach([](QPointer<Sas4SignInScreen> self, QString account) -> QCoro::Task<> {
        auto asking = showConfirmDialog(self, appColors().error, Icon::linkOff,
            s4tr(u"سيُفصل هذا الحساب عن حسابك:\n%1\n\nديون هذه الصفحة ودفعاتها وملاحظاتها ومواقع مشتركيها تبقى مع "
                 u"حساب SAS4، وتنتقل كما هي للمدير التالي الذي يربطه — وقد تكون أنت.\n\nأجهزتك وربط الـVPN وواتساب "
                 u"ومحصّلوك يبقون معك."_s,
                u"This account will be unlinked from yours:\n%1\n\nThis page's debts, payments, notes and subscriber "
                u"locations stay with the SAS4 account and go, as they are, to the next manager who links it — that "
                u"may be you.\n\nYour devices, VPN link, WhatsApp and collectors stay with you."_s)
                .arg(boundKeyText(account)),
            s4tr(u"فك ارتباط حساب SAS4"_s, u"Unlink the SAS4 account"_s), s4tr(u"فك الارتباط"_s, u"Unlink"_s));
        const bool confirmed = co_await asking;
        if (!self || !self->m_part || !confirmed) {
            if (self)
                emit self->settled();
            co_return;
        }
        auto unlinking = self->m_part->unlink();
        const CommandResult result = co_await unlinking;
        if (!self)
            co_return;
        if (result.isSuccess()) {
            self->m_error.clear();
            self->refresh();
        } else {
            showToast(result.error().message, ToastType::error);
        }
        emit self->settled();
    }(QPointer<Sas4SignInScreen>(this), account));
}

} // namespace orvex
