#include "app/earthlink/ui/earthlink_sign_in_screen.h"

#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/earthlink/el_demo_start.h"
#include "app/earthlink/el_session_part.h"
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

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The card's sideways room for its shake (the swing is at most 9 px).
constexpr int kShakeRoom = 10;

QString tr2(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

// The saved account's tile: avatar, name and "Tap to sign in" (or a ring and "Signing in…").
class ElAccountTile final : public QWidget
{
public:
    explicit ElAccountTile(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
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
        name->setMaximumHeight(QFontMetrics(appFont(15, 700)).lineSpacing() * 2 + 2);
        name->setFont(appFont(15, 700));
        name->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(name);
        auto* lineRow = new QHBoxLayout;
        lineRow->setSpacing(6);
        spinner = new CircularSpinner(14, 2, this);
        spinner->hide();
        lineRow->addWidget(spinner);
        line = new QLabel(this);
        line->setFont(appFont(12, 500));
        lineRow->addWidget(line, 1);
        column->addLayout(lineRow);
        row->addLayout(column, 1);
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

// The card that holds the two faces.
class ElCard final : public QWidget
{
public:
    explicit ElCard(QWidget* parent) : QWidget(parent) { repaintOnThemeChange(this); }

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

QLabel* centredLabel(qreal size, int weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(size, weight));
    return label;
}

void colorLabel(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

EarthlinkSignInScreen::EarthlinkSignInScreen(EarthlinkSessionPart& part, ElSignInContext context, QWidget* parent)
    : QWidget(parent), m_part(&part), m_context(std::move(context))
{
    setAutoFillBackground(true);
    setObjectName(u"elSignInScreen"_s);
    build();
    const EarthlinkSessionState& state = part.state();
    m_username->setText(!state.username.isEmpty() ? state.username : m_context.linkedAccount);
    readSaved();
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            if (previous.signOutNotice != next.signOutNotice || previous.boundAccount != next.boundAccount)
                refresh();
        });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    retranslate();
}

EarthlinkSignInScreen::~EarthlinkSignInScreen() = default;

void EarthlinkSignInScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 28, 20, 24);
    auto* entrance = new StaggeredEntrance([this](const StaggeredEntrance::Wrap& wrap) {
        auto* column = new QWidget;
        column->setMaximumWidth(440);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);

        auto* header = new QWidget(column);
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(6);
        m_logo = new ElLogoGlow(header);
        headerLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
        m_title = centredLabel(22, 800, header);
        headerLayout->addWidget(m_title);
        m_subtitle = centredLabel(14, 500, header);
        headerLayout->addWidget(m_subtitle);
        m_notice = new ElNoticeBox(
            Icon::linkOff, [] { return appColors().amber; }, header);
        m_notice->hide();
        headerLayout->addSpacing(6);
        headerLayout->addWidget(m_notice);
        layout->addWidget(wrap(0, header));

        auto* card = new ElCard(column);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(18, 18, 18, 18);
        m_faces = new QStackedWidget(card);
        cardLayout->addWidget(m_faces);

        // The form.
        auto* form = new QWidget(m_faces);
        auto* formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->setSpacing(12);
        m_username = new DecoratedTextField(fieldDecoration(QString(), Icon::person), form);
        m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        m_username->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        // The example shows once the label has floated up, never under it.
        connect(m_username, &DecoratedTextField::focusChanged, this,
            [this](bool focused) { m_username->setHint(focused ? u"name@earthlink.iq"_s : QString()); });
        m_username->setObjectName(u"elUsername"_s);
        formLayout->addWidget(m_username);
        m_password = new PasswordField(QString(), form);
        m_password->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        m_password->setObjectName(u"elPassword"_s);
        formLayout->addWidget(m_password);
        connect(
            m_username->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
        connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(m_password->revealButton(), &QAbstractButton::toggled, this, [this] { retranslate(); });
        connect(m_password->revealButton(), &QAbstractButton::clicked, this, [this] { retranslate(); });
        m_formError = new ErrorBox(form);
        formLayout->addWidget(m_formError);
        m_formUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, form);
        connect(m_formUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        formLayout->addWidget(m_formUnlink, 0, Qt::AlignHCenter);
        m_submit = new PanelSignInButton(PanelSignInButton::Brand::earthlink, QString(), form);
        m_submit->setMinimumHeight(54);
        m_submit->setObjectName(u"elSignIn"_s);
        connect(m_submit, &QAbstractButton::clicked, this, [this] { submit(); });
        formLayout->addWidget(m_submit);
        m_backToSaved = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::person, form);
        connect(m_backToSaved, &QAbstractButton::clicked, this, [this] {
            m_showForm = false;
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
        auto* tile = new ElAccountTile(saved);
        tile->onTap = [this] { signInWithSaved(); };
        m_tile = tile;
        m_tileName = tile->name;
        m_tileLine = tile->line;
        savedLayout->addWidget(tile);
        m_savedError = new ErrorBox(saved);
        savedLayout->addWidget(m_savedError);
        m_savedUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, saved);
        connect(m_savedUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        savedLayout->addWidget(m_savedUnlink, 0, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        m_another = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::personAdd, saved);
        connect(m_another, &QAbstractButton::clicked, this, [this] {
            m_showForm = true;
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

        // Shaken through its margins: a second graphics effect inside the entrance's would paint
        // the card with two painters at once.
        m_shakeHolder = new QWidget(column);
        auto* holderLayout = new QVBoxLayout(m_shakeHolder);
        holderLayout->setContentsMargins(kShakeRoom, 0, kShakeRoom, 0);
        holderLayout->addWidget(card);
        m_shake = new ValueAnimation(m_shakeHolder, 1);
        connect(m_shake, &ValueAnimation::valueChanged, m_shakeHolder, [this](qreal t) {
            const int offset = qRound(ShakeOnChange::offsetAt(t));
            m_shakeHolder->layout()->setContentsMargins(kShakeRoom + offset, 0, kShakeRoom - offset, 0);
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

void EarthlinkSignInScreen::retranslate()
{
    m_title->setText(tr2(u"إدارة إيرثلنك"_s, u"Earthlink management"_s));
    m_subtitle->setText(tr2(u"سجّل الدخول بحساب الوكيل الخاص بك"_s, u"Sign in with your reseller account"_s));
    m_username->setLabel(tr2(u"اسم المستخدم"_s, u"Username"_s));
    m_password->setLabel(tr2(u"كلمة المرور"_s, u"Password"_s));
    m_password->revealButton()->setToolTip(
        m_password->isRevealed() ? tr2(u"إخفاء"_s, u"Hide"_s) : tr2(u"إظهار"_s, u"Show"_s));
    m_submit->setText(tr2(u"تسجيل الدخول"_s, u"Sign in"_s));
    m_backToSaved->setText(tr2(u"الحساب المحفوظ"_s, u"Saved account"_s));
    m_savedCaption->setText(tr2(u"حسابك المحفوظ"_s, u"Your saved account"_s));
    m_another->setText(tr2(u"الدخول بحساب آخر"_s, u"Another account"_s));
    m_remove->setText(tr2(u"إزالة من الهاتف"_s, u"Remove from phone"_s));
    m_formUnlink->setText(tr2(u"فك ارتباط ذلك الحساب"_s, u"Unlink that account"_s));
    m_savedUnlink->setText(m_formUnlink->text());
    m_footer->setText(tr2(u"اتصال مباشر بخوادم إيرثلنك"_s, u"Straight to Earthlink"_s));
    refresh();
}

void EarthlinkSignInScreen::refresh()
{
    const EarthlinkSessionState state = m_part ? m_part->state() : EarthlinkSessionState{};
    colorLabel(m_title, appColors().text);
    colorLabel(m_subtitle, appColors().secondaryText);
    colorLabel(m_savedCaption, appColors().secondaryText);
    colorLabel(m_footer, appColors().secondaryText);
    colorLabel(m_product, appColors().secondaryText);
    colorLabel(m_tileName, appColors().text);
    colorLabel(m_tileLine, appColors().secondaryText);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appColors().pageBackground);
    setPalette(palette);

    m_notice->setText(state.signOutNotice);
    m_notice->setVisible(!state.signOutNotice.isEmpty());
    const bool savedFace = m_saved && !m_showForm;
    m_faces->setCurrentIndex(savedFace ? 1 : 0);
    // The card is as tall as the face on show, not as the taller of the two.
    for (int i = 0; i < m_faces->count(); ++i)
        m_faces->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == m_faces->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_faces->updateGeometry();
    m_formError->setMessage(m_error);
    m_savedError->setMessage(m_error);
    const bool unlink = !m_error.isEmpty() && !state.boundAccount.isEmpty();
    m_formUnlink->setVisible(unlink);
    m_savedUnlink->setVisible(unlink);
    m_backToSaved->setVisible(m_saved.has_value());
    if (m_saved)
        static_cast<ElAccountTile*>(m_tile)->setAccount(*m_saved);
    m_tileLine->setText(m_busy ? tr2(u"جارٍ الدخول…"_s, u"Signing in…"_s) : tr2(u"اضغط للدخول"_s, u"Tap to sign in"_s));
    static_cast<ElAccountTile*>(m_tile)->spinner->setVisible(m_busy);

    m_username->lineEdit()->setReadOnly(m_busy);
    m_password->lineEdit()->setReadOnly(m_busy);
    m_password->revealButton()->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
    for (QWidget* w :
        {static_cast<QWidget*>(m_backToSaved), static_cast<QWidget*>(m_another), static_cast<QWidget*>(m_remove),
            static_cast<QWidget*>(m_formUnlink), static_cast<QWidget*>(m_savedUnlink), m_tile})
        w->setEnabled(!m_busy);
    m_logo->setBusy(m_busy);
}

bool EarthlinkSignInScreen::showsSavedFace() const
{
    return m_faces->currentIndex() == 1;
}

QString EarthlinkSignInScreen::noticeText() const
{
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

bool EarthlinkSignInScreen::offersUnlink() const
{
    return (showsSavedFace() ? m_savedUnlink : m_formUnlink)->isVisibleTo(this);
}

void EarthlinkSignInScreen::readSaved()
{
    if (!m_part)
        return;
    const std::optional<QString> saved = m_part->session().rememberedUserFor(m_context.appUserId);
    m_saved = saved && !saved->isEmpty() ? saved : std::nullopt;
    m_showForm = !m_saved;
    if (m_saved)
        m_username->setText(*m_saved);
}

void EarthlinkSignInScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void EarthlinkSignInScreen::showError(const QString& error)
{
    m_error = error;
    if (!error.isEmpty()) {
        ++m_errorCount;
        if (!reducedMotion()) {
            m_shake->setValue(0);
            m_shake->animateTo(1, std::chrono::milliseconds(460));
        }
    }
    refresh();
}

void EarthlinkSignInScreen::submit()
{
    if (m_busy || !m_part)
        return;
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text();
    if (username.isEmpty() || password.isEmpty()) {
        showError(tr2(u"أدخل اسم المستخدم وكلمة المرور."_s, u"Enter the username and password."_s));
        emit settled();
        return;
    }
    setFocus();
    m_error.clear();
    setBusy(true);
    QPointer<EarthlinkSignInScreen> self(this);
    detach([](QPointer<EarthlinkSignInScreen> self, QString username, QString password) -> QCoro::Task<> {
        std::optional<QString> error;
        EarthlinkSession& session = self->m_part->session();
        const std::shared_ptr<EarthlinkDemoStart> demo = findService<EarthlinkDemoStart>();
        if (demo && demo->isReviewDemoSignIn(self->m_context.appUsername, username, password)) {
            auto starting = demo->start(session);
            co_await starting;
        } else {
            auto signingIn = session.signInWithPassword(username, password);
            error = co_await signingIn;
        }
        if (!self)
            co_return;
        self->m_password->lineEdit()->clear();
        self->m_busy = false;
        self->showError(error.value_or(QString()));
        emit self->settled();
    }(self, username, password));
}

void EarthlinkSignInScreen::signInWithSaved()
{
    if (m_busy || !m_part)
        return;
    setFocus();
    m_error.clear();
    setBusy(true);
    detach([](QPointer<EarthlinkSignInScreen> self) -> QCoro::Task<> {
        auto signingIn = self->m_part->session().signInWithRemembered();
        const std::optional<QString> error = co_await signingIn;
        if (!self)
            co_return;
        self->m_busy = false;
        self->showError(error.value_or(QString()));
        emit self->settled();
    }(QPointer<EarthlinkSignInScreen>(this)));
}

void EarthlinkSignInScreen::removeSaved()
{
    if (m_busy)
        return;
    detach([](QPointer<EarthlinkSignInScreen> self) -> QCoro::Task<> {
        auto asking = showConfirmDialog(self, appColors().error, Icon::warning,
            tr2(u"إزالة هذا الحساب من هذا الهاتف؟ ستحتاج كلمة المرور للدخول مرة أخرى."_s,
                u"Remove this account from this phone? Its password will be needed to sign in again."_s),
            tr2(u"إزالة من الهاتف"_s, u"Remove from phone"_s), tr2(u"إزالة"_s, u"Remove"_s));
        const bool confirmed = co_await asking;
        if (!self || !self->m_part)
            co_return;
        if (confirmed) {
            self->m_part->session().forgetRememberedLogin();
            self->m_saved.reset();
            self->m_showForm = true;
            self->m_error.clear();
            self->refresh();
        }
        emit self->settled();
    }(QPointer<EarthlinkSignInScreen>(this)));
}

void EarthlinkSignInScreen::unlinkBound()
{
    if (m_busy || !m_part)
        return;
    const QString account = m_part->state().boundAccount;
    if (account.isEmpty())
        return;
    detach([](QPointer<EarthlinkSignInScreen> self, QString account) -> QCoro::Task<> {
        auto asking = showConfirmDialog(self, appColors().error, Icon::linkOff,
            tr2(u"سيُفصل الحساب %1 عن حسابك في Orvex PRO.\n\nالديون والأجهزة والإعدادات تبقى محفوظة مع حساب "
                u"إيرثلنك، وتنتقل كما هي لأول مدير يربطه بعدك — وقد تكون أنت."_s,
                u"The account %1 will be unlinked from your Orvex PRO account.\n\nIts debts, devices and settings "
                u"stay with the Earthlink account and go, as they are, to the next manager who links it — that "
                u"may be you."_s)
                .arg(account),
            tr2(u"فك ارتباط حساب إيرثلنك"_s, u"Unlink the Earthlink account"_s), tr2(u"فك الارتباط"_s, u"Unlink"_s));
        const bool confirmed = co_await asking;
        if (!self || !self->m_part || !confirmed) {
            if (self)
                emit self->settled();
            co_return;
        }
        auto unlinking = self->m_part->unlink(account);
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
    }(QPointer<EarthlinkSignInScreen>(this), account));
}

} // namespace orvex
