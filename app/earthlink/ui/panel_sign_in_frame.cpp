/*
 * Lays out and runs a sign-in page whose card has two faces: a form for typing an account and a
 * tile for the remembered one. `buildFrame` has to run before `retranslateFrame` and
 * `refreshFrame`, which write into the widgets it makes. `m_busy` and `m_error` are shared by both
 * faces: an action changes them and calls `refresh`, and `refreshFrame` copies them into the
 * widgets. Signing in, asking and unlinking are awaited in detached coroutines, which look at a
 * guarded pointer after each wait because the page may be gone by then.
 */
#include "app/earthlink/ui/panel_sign_in_frame.h"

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

// The remembered account's tile: avatar, name and its line (or a ring and "Signing in…").
class PanelAccountTile final : public QWidget
{
public:
    // `arrow` picks one of two layouts. With it the line stands under the name, and the spinner
    // and the chevron share the row's end. Without it the spinner stands before the line and the
    // member `arrow` stays null, so its users have to test it.
    PanelAccountTile(bool arrow, QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        // The holder keeps the avatar's place; the avatar itself is the tile's child, so that its glow
        // may spill round it instead of being cut to a square.
        m_avatarHolder = new QWidget(this);
        m_avatarHolder->setFixedSize(44, 44);
        m_avatarHolder->installEventFilter(this);
        row->addWidget(m_avatarHolder);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        name = new QLabel(this);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        // Room for two lines and 2 px to spare; a longer name is cut off there.
        name->setMaximumHeight(QFontMetrics(appFont(15, 700)).lineSpacing() * 2 + 2);
        name->setFont(appFont(15, 700));
        column->addWidget(name);
        line = new QLabel(this);
        line->setFont(appFont(12, 500));
        if (arrow) {
            // The panel's address under the name reads left to right; the spinner takes the arrow's place.
            line->setLayoutDirection(Qt::LeftToRight);
            column->addWidget(line);
            row->addLayout(column, 1);
            spinner = new CircularSpinner(18, 2, this);
            row->addWidget(spinner);
            // The parameter hides the member of the same name, hence `this->`.
            this->arrow = new IconLabel(Icon::chevronRight, 22, this);
            row->addWidget(this->arrow);
        } else {
            name->setLayoutDirection(Qt::LeftToRight);
            auto* lineRow = new QHBoxLayout;
            lineRow->setSpacing(6);
            spinner = new CircularSpinner(14, 2, this);
            lineRow->addWidget(spinner);
            lineRow->addWidget(line, 1);
            column->addLayout(lineRow);
            row->addLayout(column, 1);
        }
        spinner->hide();
        // The tile's own colours are read in `paintEvent`, so a new theme needs only a repaint
        // here; the labels get theirs from `refreshFrame`.
        repaintOnThemeChange(this);
    }

    // Comes with each refresh that has a saved account, so an unchanged name keeps its avatar
    // instead of building a new one. The test for `m_avatar` lets the first call through even when
    // the account equals the label's empty text.
    void setAccount(const QString& account)
    {
        if (m_avatar && name->text() == account)
            return;
        name->setText(account);
        delete m_avatar;
        m_avatar = new InitialsAvatar(account, 44, this);
        // The holder may have its place already, and then no move event would come to bring the
        // new avatar there.
        m_avatar->move(m_avatarHolder->pos());
        // A child added to a parent that is already on show stays hidden until it is shown itself.
        m_avatar->show();
    }

    std::function<void()> onTap;
    QLabel* name;
    QLabel* line;
    CircularSpinner* spinner;
    IconLabel* arrow = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layout knows only the holder, so the avatar has to be moved after it, for instance
        // when the name grows to a second line.
        if (watched == m_avatarHolder && event->type() == QEvent::Move && m_avatar)
            m_avatar->move(m_avatarHolder->pos());
        return QWidget::eventFilter(watched, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release inside the tile counts, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().inputFill);
        // Half a pixel inwards on each side, so that the 1 px outline lies wholly inside the
        // widget and on whole pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QWidget* m_avatarHolder;
    QPointer<InitialsAvatar> m_avatar;
};

namespace {

// The card's sideways room for its shake (the swing is at most 9 px).
constexpr int kFrameShakeRoom = 10;

// The card that holds the two faces.
class FrameCard final : public QWidget
{
public:
    explicit FrameCard(QWidget* parent) : QWidget(parent) { repaintOnThemeChange(this); }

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

// The footer's line: a green shield at the start of a text that wraps in lines centred under
// each other, the shield beside the first, so a long text never leaves the shield beside a gap.
class FrameShieldLine final : public QWidget
{
public:
    explicit FrameShieldLine(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        repaintOnThemeChange(this);
    }

    // A new text may wrap into another number of lines, so the layout is asked to measure again;
    // the repaint is needed as well, since the size may stay the same.
    void setText(const QString& text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    // This override is what makes a layout ask `heightForWidth`, although the size policy doesn't
    // carry the flag for it.
    bool hasHeightForWidth() const override { return true; }
    // Not less than the shield's 16 px, even for an empty text.
    int heightForWidth(int width) const override { return qMax(kShield, textRect(width).height()); }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(appFont(12, 600));
        // The width wanted is that of the text on one line; the height is a guess for a width of
        // 400, which leaves the text 400 - 16 - 6 = 378 px.
        return {kShield + kGap + metrics.horizontalAdvance(m_text), heightForWidth(400)};
    }
    QSize minimumSizeHint() const override { return {kShield + kGap + 40, kShield}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect text = textRect(width());
        // Shield, gap and text are centred as one block. In a width of 300 with a wrapped text of
        // 200, the block is 222 and starts at 39: left to right the shield is at 39 and the text
        // at 61, right to left the text is at 39 and the shield at 245.
        const int block = kShield + kGap + text.width();
        const int left = (width() - block) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QFontMetrics metrics(appFont(12, 600));
        const int shieldX = rtl ? left + block - kShield : left;
        const int textX = rtl ? left : left + kShield + kGap;
        const int shieldY = (metrics.height() - kShield) / 2;
        paintIcon(p, QRectF(shieldX, qMax(0, shieldY), kShield, kShield), Icon::shield, appColors().success, kShield);
        p.setFont(appFont(12, 600));
        p.setPen(appColors().secondaryText);
        p.drawText(QRect(textX, 0, text.width(), text.height()), flags(), m_text);
    }

private:
    static constexpr int kShield = 16;
    static constexpr int kGap = 6;

    // Shared by measuring and painting, so that both follow the same wrapping rules.
    int flags() const { return Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop; }
    // The text's size when wrapped beside the shield. The width that comes back is the widest
    // line's, not the whole room's, and this is what lets `paintEvent` put the shield close to the
    // text. The 10000 merely leaves the height open.
    QRect textRect(int width) const
    {
        const QFontMetrics metrics(appFont(12, 600));
        const int room = qMax(40, width - kShield - kGap);
        return metrics.boundingRect(QRect(0, 0, room, 10000), flags(), m_text);
    }

    QString m_text;
};

QLabel* frameCentredLabel(qreal size, int weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Keeps a text that contains angle brackets from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(size, weight));
    return label;
}

void frameColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

PanelSignInFrame::PanelSignInFrame(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    // A child widget doesn't fill its background by itself, and the `Window` colour that
    // `refreshFrame` sets would not be seen.
    setAutoFillBackground(true);
}

PanelSignInFrame::~PanelSignInFrame() = default;

DecoratedTextField* PanelSignInFrame::makeTextField(Icon icon, const QString& objectName, QWidget* parent) const
{
    // The label starts empty because it depends on the language; the user name's is set in
    // `retranslateFrame`.
    auto* field = new DecoratedTextField(fieldDecoration(QString(), icon), parent);
    // Addresses, names and codes are written left to right in both languages.
    field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    field->setObjectName(objectName);
    return field;
}

// Makes both faces at once, so that a later switch only changes the index. `top`, when given,
// stays above the scroll area and doesn't scroll with the rest. `makeFields` supplies the page's
// own widgets for the form and, if wanted, one bound key for each face.
void PanelSignInFrame::buildFrame(const std::function<Fields(QWidget* form)>& makeFields, QWidget* top)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (top)
        outer->addWidget(top);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long texts wrap instead of running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 28, 20, 24);
    // `makeFields` is captured by reference, so this function must not run after `buildFrame` has
    // returned.
    auto* entrance = new StaggeredEntrance([this, &makeFields](const StaggeredEntrance::Wrap& wrap) {
        auto* column = new QWidget;
        column->setMaximumWidth(m_look.maxWidth);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);

        auto* header = new QWidget(column);
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(6);
        m_logo = m_look.logo.isEmpty() ? new ElLogoGlow(header) : new ElLogoGlow(m_look.logo, m_look.logoName, header);
        headerLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
        m_title = frameCentredLabel(22, 800, header);
        headerLayout->addWidget(m_title);
        m_subtitle = frameCentredLabel(14, 500, header);
        headerLayout->addWidget(m_subtitle);
        // Colours are handed over as functions, not values, so that the present theme's colour can
        // be asked for later.
        m_notice = new ElNoticeBox(
            m_look.noticeIcon, [] { return appColors().amber; }, m_look.noticeInHeader ? header : column);
        m_notice->setObjectName(m_look.prefix + u"Notice"_s);
        m_notice->hide();
        if (m_look.noticeInHeader) {
            headerLayout->addSpacing(6);
            headerLayout->addWidget(m_notice);
        }
        // The numbers 0, 1 and 2 give the header, the card and the footer their places in the
        // staggered entrance. A notice outside the header is added to the column unwrapped, so it
        // has no place in that order.
        layout->addWidget(wrap(0, header));
        if (!m_look.noticeInHeader)
            layout->addWidget(m_notice);

        auto* card = new FrameCard(column);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(18, 18, 18, 18);
        m_faces = new QStackedWidget(card);
        cardLayout->addWidget(m_faces);

        // The form.
        auto* form = new QWidget(m_faces);
        auto* formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->setSpacing(12);
        m_username = makeTextField(Icon::person, m_look.prefix + u"Username"_s, form);
        // Asks an on-screen keyboard for the characters of an email address and stops it from
        // starting with a capital.
        m_username->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        m_password = new PasswordField(QString(), form);
        m_password->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        m_password->setObjectName(m_look.prefix + u"Password"_s);
        // Called once the user name and password fields exist, so `makeFields` may use them. Its
        // lists decide only where the widgets stand in the form; the order within a list is kept.
        const Fields fields = makeFields(form);
        for (QWidget* w : fields.beforeUsername)
            formLayout->addWidget(w);
        formLayout->addWidget(m_username);
        formLayout->addWidget(m_password);
        for (QWidget* w : fields.afterPassword)
            formLayout->addWidget(w);
        // Enter in the user name moves on to the password instead of submitting a half-filled
        // form.
        connect(
            m_username->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
        m_formError = new ErrorBox(form);
        formLayout->addWidget(m_formError);
        // A widget can stand in one place only, so each face has its own bound key and its own
        // unlink button. Either key may be null.
        m_formBoundKey = fields.formBoundKey;
        if (m_formBoundKey)
            formLayout->addWidget(m_formBoundKey);
        m_formUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, form);
        connect(m_formUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        formLayout->addWidget(m_formUnlink, 0, Qt::AlignHCenter);
        // The frame looks after this button's text and busy look; its click is not connected here.
        m_submit = new PanelSignInButton(m_look.brand, QString(), form);
        m_submit->setMinimumHeight(54);
        m_submit->setObjectName(m_look.prefix + u"SignIn"_s);
        formLayout->addWidget(m_submit);
        for (QWidget* w : fields.afterSubmit)
            formLayout->addWidget(w, 0, Qt::AlignHCenter);
        m_backToSaved = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::person, form);
        // Both faces show the same `m_error`, so it is cleared before the switch; otherwise the
        // form's error would appear over the saved account.
        connect(m_backToSaved, &QAbstractButton::clicked, this, [this] {
            m_error.clear();
            chooseForm(false);
            refresh();
        });
        formLayout->addWidget(m_backToSaved, 0, Qt::AlignHCenter);
        // The order of adding sets the index: the form is 0 and the saved account 1, which
        // `refreshFrame` and `showsSavedFace` rely on.
        m_faces->addWidget(form);

        // The saved account.
        auto* saved = new QWidget(m_faces);
        auto* savedLayout = new QVBoxLayout(saved);
        savedLayout->setContentsMargins(0, 0, 0, 0);
        savedLayout->setSpacing(12);
        m_savedCaption = new QLabel(saved);
        m_savedCaption->setFont(appFont(13, 600));
        savedLayout->addWidget(m_savedCaption);
        m_tile = new PanelAccountTile(m_look.tileArrow, saved);
        m_tile->setObjectName(m_look.prefix + u"SavedTile"_s);
        m_tile->onTap = [this] { signInWithSaved(); };
        savedLayout->addWidget(m_tile);
        m_savedError = new ErrorBox(saved);
        savedLayout->addWidget(m_savedError);
        m_savedBoundKey = fields.savedBoundKey;
        if (m_savedBoundKey)
            savedLayout->addWidget(m_savedBoundKey);
        m_savedUnlink = new ElTextButton(
            QString(), [] { return appColors().error; }, Icon::linkOff, saved);
        connect(m_savedUnlink, &QAbstractButton::clicked, this, [this] { unlinkBound(); });
        savedLayout->addWidget(m_savedUnlink, 0, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        m_another = new ElTextButton(
            QString(), [] { return appColors().accent; }, Icon::personAdd, saved);
        connect(m_another, &QAbstractButton::clicked, this, [this] {
            m_error.clear();
            chooseForm(true);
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
        holderLayout->setContentsMargins(kFrameShakeRoom, 0, kFrameShakeRoom, 0);
        holderLayout->addWidget(card);
        // Starts at 1, the end of a run, which is also where each shake comes to rest.
        m_shake = new ValueAnimation(m_shakeHolder, 1);
        connect(m_shake, &ValueAnimation::valueChanged, m_shakeHolder, [this](qreal t) {
            // What one margin gains the other loses, so the card moves without changing its width:
            // an offset of 9 gives 19 and 1, an offset of -9 gives 1 and 19. The room of 10 keeps
            // both above zero.
            const int offset = qRound(ShakeOnChange::offsetAt(t));
            m_shakeHolder->layout()->setContentsMargins(kFrameShakeRoom + offset, 0, kFrameShakeRoom - offset, 0);
        });
        layout->addWidget(wrap(1, m_shakeHolder));

        auto* footer = new QWidget(column);
        auto* footerLayout = new QVBoxLayout(footer);
        footerLayout->setContentsMargins(0, 4, 0, 0);
        footerLayout->setSpacing(8);
        m_shield = new FrameShieldLine(footer);
        m_shield->setObjectName(m_look.prefix + u"Footer"_s);
        footerLayout->addWidget(m_shield);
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
        // Takes up the spare height of a tall page, so that the parts above keep together at the
        // top.
        layout->addStretch();
        return column;
    });
    centring->addStretch();
    centring->addWidget(entrance, 1);
    centring->addStretch();
}

// Sets the texts that depend on the language alone. Those that also depend on the state, such as
// the submit button's and the tile's line, are set in `refreshFrame`, so a change of language
// needs both.
void PanelSignInFrame::retranslateFrame(const Texts& texts)
{
    m_title->setText(texts.title);
    m_subtitle->setText(texts.subtitle);
    m_username->setLabel(pickByLanguage(u"اسم المستخدم"_s, u"Username"_s));
    m_password->setLabel(pickByLanguage(u"كلمة المرور"_s, u"Password"_s));
    // The tip names what a press would do now, so it is right only for the reveal state at the
    // time of this call.
    m_password->revealButton()->setToolTip(
        m_password->isRevealed() ? pickByLanguage(u"إخفاء"_s, u"Hide"_s) : pickByLanguage(u"إظهار"_s, u"Show"_s));
    m_backToSaved->setText(pickByLanguage(u"الحساب المحفوظ"_s, u"Saved account"_s));
    m_savedCaption->setText(pickByLanguage(u"حسابك المحفوظ"_s, u"Your saved account"_s));
    m_another->setText(texts.anotherAccount);
    m_remove->setText(pickByLanguage(u"إزالة من الهاتف"_s, u"Remove from phone"_s));
    m_formUnlink->setText(pickByLanguage(u"فك ارتباط ذلك الحساب"_s, u"Unlink that account"_s));
    m_savedUnlink->setText(m_formUnlink->text());
    // `FrameShieldLine` is known only inside this file, hence the cast; it holds because
    // `buildFrame` puts nothing else into `m_shield`.
    static_cast<FrameShieldLine*>(m_shield)->setText(texts.footer);
}

// Brings the page in line with `view`, `m_error` and `m_busy`. It may run as often as needed and
// writes to the hidden face too, so a switch shows nothing stale. The labels' colours are set here
// as well, so a change of theme has to come through it.
void PanelSignInFrame::refreshFrame(const View& view)
{
    frameColor(m_title, appColors().text);
    for (QLabel* l : {m_subtitle, m_savedCaption, m_product, m_tile->line})
        frameColor(l, appColors().secondaryText);
    frameColor(m_tile->name, appColors().text);
    if (m_tile->arrow)
        m_tile->arrow->setColor(appColors().secondaryText);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appColors().pageBackground);
    setPalette(palette);

    m_notice->setText(view.notice);
    m_notice->setVisible(!view.notice.isEmpty());
    // Has to come before the loop, which reads the current index to pick the face that counts for
    // the height.
    m_faces->setCurrentIndex(view.savedFace ? 1 : 0);
    // The card is as tall as the face on show, not as the taller of the two.
    for (int i = 0; i < m_faces->count(); ++i)
        m_faces->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == m_faces->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Makes the layout around the faces ask for their height again.
    m_faces->updateGeometry();

    m_formError->setMessage(m_error);
    m_savedError->setMessage(m_error);
    // The offer to unlink needs both an error and a bound account, so clearing `m_error` is enough
    // to withdraw it.
    const bool bound = !m_error.isEmpty() && !view.boundAccount.isEmpty();
    for (QWidget* key : {m_formBoundKey, m_savedBoundKey})
        if (key)
            key->setVisible(bound);
    m_formUnlink->setVisible(bound);
    m_savedUnlink->setVisible(bound);
    m_backToSaved->setVisible(view.offerBackToSaved);
    m_submit->setText(view.submitText);
    m_submit->setBusyText(view.busyText);
    m_submit->setBusy(m_busy);

    // Without a saved account the tile is left as it was.
    if (view.savedAccount)
        m_tile->setAccount(*view.savedAccount);
    m_tile->line->setText(m_busy ? pickByLanguage(u"جارٍ الدخول…"_s, u"Signing in…"_s) : view.savedLine);
    m_tile->spinner->setVisible(m_busy);
    if (m_tile->arrow)
        m_tile->arrow->setVisible(!m_busy);
    // While a sign-in runs, the account and the face must not change under it. The submit button
    // isn't in the list because `setBusy` above deals with it. The casts give the list a single
    // element type.
    for (QWidget* w :
        {static_cast<QWidget*>(m_backToSaved), static_cast<QWidget*>(m_another), static_cast<QWidget*>(m_remove),
            static_cast<QWidget*>(m_formUnlink), static_cast<QWidget*>(m_savedUnlink), static_cast<QWidget*>(m_tile)})
        w->setEnabled(!m_busy);
    m_logo->setBusy(m_busy);
}

// Reads the stack, not the choice behind it, so after `chooseForm` the answer changes only with
// the next refresh.
bool PanelSignInFrame::showsSavedFace() const
{
    return m_faces->currentIndex() == 1;
}

QString PanelSignInFrame::noticeText() const
{
    // `isVisibleTo` leaves the page's own visibility out, so the notice counts even while the
    // whole page is hidden.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

bool PanelSignInFrame::offersUnlink() const
{
    // Each face has its own button, and only the one on the current face is asked.
    return (showsSavedFace() ? m_savedUnlink : m_formUnlink)->isVisibleTo(this);
}

void PanelSignInFrame::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// An empty `error` clears both boxes and never shakes. An error that asks for a shake is counted
// even when reduced motion leaves the movement out.
void PanelSignInFrame::showError(const QString& error, bool shake)
{
    m_error = error;
    if (!error.isEmpty() && shake) {
        ++m_errorCount;
        if (!reducedMotion()) {
            // After an earlier shake the value rests at 1, and a run from 1 to 1 would show
            // nothing.
            m_shake->setValue(0);
            m_shake->animateTo(1, std::chrono::milliseconds(460));
        }
    }
    refresh();
}

// Does nothing while busy, so a second tap can't start a second sign-in.
void PanelSignInFrame::signInWithSaved()
{
    if (m_busy)
        return;
    setFocus();
    // Needs no refresh of its own, since `setBusy` on the next line does one.
    m_error.clear();
    setBusy(true);
    // The lambda captures nothing on purpose: it is a temporary that dies with this statement,
    // while its parameters are copied into the coroutine's frame and last through the waits.
    detach([](QPointer<PanelSignInFrame> self) -> QCoro::Task<> {
        auto signingIn = self->signInSavedNow();
        const std::optional<QString> error = co_await signingIn;
        if (!self)
            co_return;
        // Written directly instead of through `setBusy`, because `showError` refreshes anyway. A
        // sign-in without an error passes an empty text, which clears the boxes.
        self->m_busy = false;
        self->showError(error.value_or(QString()));
        emit self->settled();
    }(QPointer<PanelSignInFrame>(this)));
}

// Asks first, and only a yes forgets the account and clears the error. `settled` follows a no as
// well, but not when the page went away during the question.
void PanelSignInFrame::removeSaved()
{
    if (m_busy)
        return;
    detach([](QPointer<PanelSignInFrame> self) -> QCoro::Task<> {
        auto asking = showConfirmDialog(self, appColors().error, Icon::warning,
            pickByLanguage(u"إزالة هذا الحساب من هذا الهاتف؟ ستحتاج كلمة المرور للدخول مرة أخرى."_s,
                u"Remove this account from this phone? Its password will be needed to sign in again."_s),
            pickByLanguage(u"إزالة من الهاتف"_s, u"Remove from phone"_s), pickByLanguage(u"إزالة"_s, u"Remove"_s));
        const bool confirmed = co_await asking;
        if (!self)
            co_return;
        if (confirmed) {
            // Comes before the refresh, so that the page is drawn again without the account.
            self->forgetSaved();
            self->m_error.clear();
            self->refresh();
        }
        emit self->settled();
    }(QPointer<PanelSignInFrame>(this)));
}

// Offers to unlink the account that the last error was about, and does nothing while busy or when
// there is none.
void PanelSignInFrame::unlinkBound()
{
    if (m_busy)
        return;
    // Taken before the dialog and passed along, so the answer applies to the account the question
    // named, even if `boundAccount` changes in the meantime.
    const QString account = boundAccount();
    if (account.isEmpty())
        return;
    const UnlinkQuestion question = unlinkQuestion(account);
    detach([](QPointer<PanelSignInFrame> self, QString account, UnlinkQuestion question) -> QCoro::Task<> {
        const QString confirm = pickByLanguage(u"فك الارتباط"_s, u"Unlink"_s);
        // `content` may be empty and is called only when set; without it the shorter dialog is
        // used and `after` isn't shown.
        auto asking = question.content
            ? showConfirmDialog(self, appColors().error, Icon::linkOff, question.text, question.content(),
                question.after, question.title, confirm)
            : showConfirmDialog(self, appColors().error, Icon::linkOff, question.text, question.title, confirm);
        const bool confirmed = co_await asking;
        // A refusal still emits `settled`; only a page that is gone ends without it.
        if (!self || !confirmed) {
            if (self)
                emit self->settled();
            co_return;
        }
        auto unlinking = self->unlinkNow(account);
        const CommandResult result = co_await unlinking;
        if (!self)
            co_return;
        // On success the cleared error also hides the unlink button and the bound key. On failure
        // the old error stays, so the offer remains for another try, and the reason is shown in a
        // toast instead of replacing it.
        if (result.isSuccess()) {
            self->m_error.clear();
            self->refresh();
        } else {
            showToast(result.error().message, ToastType::error);
        }
        emit self->settled();
    }(QPointer<PanelSignInFrame>(this), account, question));
}

} // namespace orvex
