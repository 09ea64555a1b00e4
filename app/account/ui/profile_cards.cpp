/*
 * Draws and runs the profile screen's cards: the account settings form and the account deletion
 * card, along with the language chips and dropdowns they use. The settings card holds the user,
 * the chosen language and the backup time, and pushes them into its controls through
 * setLanguage(), syncTime() and retext(). Edits flow back through the chip clicks and the time
 * boxes, while the header follows the name as it is typed. The cards send no request themselves:
 * their buttons emit signals, and setBusy() lets the owner block them meanwhile.
 */
#include "app/account/ui/profile_cards.h"

#include "app/account/ui/account_widgets.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/ui_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace orvex {

// The order here is the order of the chips on the settings card. The names are in their own
// language, so they are not translated.
const QList<LanguageOption>& profileLanguages()
{
    static const QList<LanguageOption> languages{{u"ar"_s, u"العربية"_s}, {u"en"_s, u"English"_s}};
    return languages;
}

// The look is driven by m_shown, from 0 (not chosen) to 1 (chosen). The animation moves it and
// repaints at every step, so painting doesn't depend on the checked state directly.
LanguageChip::LanguageChip(const LanguageOption& option, QWidget* parent) : QAbstractButton(parent), m_option(option)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
    m_fade.setDuration(200);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toReal();
        update();
    });
    // Choosing a language fades the chip into its new look; a chip not on show yet takes it at once.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_fade.stop();
        if (!isVisible()) {
            m_shown = on ? 1.0 : 0.0;
            return;
        }
        // Starts from what is on screen, not from the far end: a chip unchecked at 0.4 on its way
        // up fades from 0.4 back to 0 without a jump.
        m_fade.setStartValue(m_shown);
        m_fade.setEndValue(on ? 1.0 : 0.0);
        m_fade.start();
    });
}

QSize LanguageChip::sizeHint() const
{
    const QFontMetrics metrics(appFont(13, 700));
    // Left margin 12, badge 22, gap 8, the name and a right margin of 14: a name 40 wide gives 96.
    // paintEvent() uses the same offsets, so change both together.
    return {12 + 22 + 8 + metrics.horizontalAdvance(m_option.nativeLabel) + 14, 40};
}

void LanguageChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const qreal t = selection();
    // The pen is at most 1.2 wide and half of it falls outside the outline, so an inset of 0.6
    // keeps the border within the widget.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setPen(QPen(style::mixColors(c.border, c.accent, t), 0.8 + 0.4 * t));
    p.setBrush(style::mixColors(c.card, style::mixColors(c.card, c.accent, 0.14), t));
    p.drawRoundedRect(box, 12, 12);
    // Positions are worked out for left to right and mirrored by visualRect(): in a chip 100 wide
    // the badge starts at 12, or at 66 when the layout runs right to left.
    const QRect badge = QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - 22) / 2, 22, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(style::mixColors(style::mixColors(c.card, c.secondaryText, 0.18), c.accent, t));
    p.drawRoundedRect(badge, 6, 6);
    p.setPen(style::mixColors(c.secondaryText, QColor(Qt::white), t));
    p.setFont(appFont(9.5, 800));
    p.drawText(badge, Qt::AlignCenter, m_option.code.toUpper());
    // Starts at 42, after margin, badge and gap, and stops 12 before the far edge. sizeHint()
    // reserves 14 there, which leaves the name 2 spare pixels.
    const QRect label
        = QStyle::visualRect(layoutDirection(), rect(), QRect(12 + 22 + 8, 0, width() - 42 - 12, height()));
    p.setPen(style::mixColors(c.secondaryText, c.text, t));
    p.setFont(appFont(13, 700));
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading, m_option.nativeLabel);
}

// Avatar with the initial, the name and the role pill.
class ProfileHeader final : public QWidget
{
public:
    explicit ProfileHeader(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(56);
        repaintOnThemeChange(this);
    }
    // Takes finished texts: the fallback for a missing name and the translated role are worked out
    // in AccountSettingsCard.
    void set(const QString& name, const QString& role)
    {
        m_name = name;
        m_role = role;
        update();
    }
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const Qt::LayoutDirection dir = layoutDirection();
        const QRect avatar = QStyle::visualRect(dir, rect(), QRect(0, 3, 50, 50));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.accent, 0.18));
        p.drawEllipse(avatar);
        p.setPen(c.accent);
        p.setFont(appFont(20, 800));
        // The dash is what headerName() returns when there is neither a typed name nor a username.
        // It makes a poor initial, so a question mark stands in the avatar instead; the two places
        // must use the same character.
        const QString initial = m_name == u"—"_s ? u"؟"_s : m_name.left(1).toUpper();
        p.drawText(avatar, Qt::AlignCenter, initial);

        const int textX = 50 + 12;
        const QRect nameRect = QStyle::visualRect(dir, rect(), QRect(textX, 4, width() - textX, 24));
        p.setPen(c.text);
        p.setFont(appFont(15, 800));
        // A long name is cut with an ellipsis to the room beside the avatar, which starts at 62
        // (50 for the avatar and a gap of 12).
        const QString elided = QFontMetrics(p.font()).elidedText(m_name, Qt::ElideRight, nameRect.width());
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeading, elided);

        p.setFont(appFont(11, 700));
        // The pill is as wide as the role text plus 8 on either side, so it has to be measured
        // with the pill's font, set just before.
        const int pillWidth = QFontMetrics(p.font()).horizontalAdvance(m_role) + 16;
        const QRect pill = QStyle::visualRect(dir, rect(), QRect(textX, 31, pillWidth, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.accent, 0.16));
        p.drawRoundedRect(pill, 10, 10);
        p.setPen(c.accent);
        p.drawText(pill, Qt::AlignCenter, m_role);
    }

private:
    QString m_name;
    QString m_role;
};

QComboBox* choiceDropdown(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setFont(appFont(13, 600));
    box->setMinimumHeight(42);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The style sheet holds fixed colour values, so a theme change can't reach it by a repaint;
    // the whole text is built again. HexArgb keeps the alpha of the translucent colours.
    auto restyle = [box] {
        const AppColors& c = appColors();
        box->setStyleSheet(
            u"QComboBox { border: 1px solid %1; border-radius: 11px; padding: 4px 10px;"
            " background: %2; color: %3; }"
            " QComboBox::drop-down { border: none; width: 18px; }"
            " QComboBox QAbstractItemView { background: %4; color: %3; selection-background-color: %5; }"_s.arg(
                c.border.name(QColor::HexArgb), c.inputFill.name(QColor::HexArgb), c.text.name(), c.surface.name(),
                style::withAlpha(c.accent, 0.3).name(QColor::HexArgb)));
    };
    restyle();
    // The box is the context of the connection, so Qt drops it with the box and restyle is not
    // called on a deleted pointer.
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, box, restyle);
    return box;
}

namespace {

QString profileTwoDigits(int value)
{
    return u"%1"_s.arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

AccountSettingsCard::AccountSettingsCard(const SessionUser& user, QWidget* parent)
    : AppCard(nullptr, parent), m_user(user)
{
    setPadding(16);
    QVBoxLayout* col = contentLayout();
    col->setSpacing(0);
    // Adds an empty caption and remembers it in m_labels. retext() fills the captions by position,
    // so the order of the label() calls must match its list of keys.
    auto label = [this, col](int gapBefore) {
        col->addSpacing(gapBefore);
        auto* l = new ThemedLabel(QString(), 11.5, 800, TextRole::secondary);
        QFont font = l->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        l->setFont(font);
        m_labels << l;
        col->addWidget(l);
        col->addSpacing(6);
    };

    m_header = new ProfileHeader;
    col->addWidget(m_header);

    label(14);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const LanguageOption& option : profileLanguages()) {
        auto* chip = new LanguageChip(option);
        // A click on the chip already chosen unchecks it first; setLanguage() checks it again, so
        // one language stays chosen. Listening to clicked rather than toggled keeps the
        // setChecked() calls there from coming back here.
        connect(chip, &QAbstractButton::clicked, this, [this, code = option.code] { setLanguage(code); });
        m_chips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);

    label(14);
    m_displayName = new DecoratedTextField(fieldDecoration(QString(), Icon::badge));
    connect(m_displayName->lineEdit(), &QLineEdit::textChanged, this, [this] { refreshHeader(); });
    col->addWidget(m_displayName);

    label(10);
    m_email = new DecoratedTextField(fieldDecoration(QString(), Icon::mail));
    m_email->setHint(u"name@example.com"_s);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    col->addWidget(m_email);

    label(10);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    m_hour = choiceDropdown(this);
    for (int hour = 1; hour <= 12; ++hour)
        m_hour->addItem(profileTwoDigits(hour), hour);
    m_minute = choiceDropdown(this);
    for (int minute : {0, 15, 30, 45})
        m_minute->addItem(profileTwoDigits(minute), minute);
    m_ampm = choiceDropdown(this);
    // The texts are left empty for retext(), which names these entries by index: AM must stay 0
    // and PM 1.
    m_ampm->addItem(QString(), u"AM"_s);
    m_ampm->addItem(QString(), u"PM"_s);
    for (QComboBox* box : {m_hour, m_minute, m_ampm}) {
        timeRow->addWidget(box, 1);
        // activated comes from the user's choice, not from setCurrentIndex(), so syncTime() can
        // set the boxes one by one without a half-updated time being written to m_time.
        connect(box, &QComboBox::activated, this, [this] {
            BackupTime time;
            time.hour = m_hour->currentData().toInt();
            time.minute = m_minute->currentData().toInt();
            time.ampm = m_ampm->currentData().toString();
            m_time = time;
        });
    }
    col->addLayout(timeRow);

    label(10);
    m_newPassword = new PasswordField(QString());
    m_newPassword->setIcon(Icon::lock);
    col->addWidget(m_newPassword);

    label(10);
    m_confirmPassword = new PasswordField(QString());
    m_confirmPassword->setIcon(Icon::lockOpen);
    // The one eye button governs both fields.
    m_confirmPassword->revealButton()->hide();
    connect(m_newPassword->revealButton(), &QAbstractButton::clicked, this,
        [this] { m_confirmPassword->setRevealed(m_newPassword->isRevealed()); });
    col->addWidget(m_confirmPassword);

    col->addSpacing(18);
    m_save = new AccountPageButton(QString(), AccountPageButton::Look::filled, Icon::checkCircle);
    m_save->setButtonHeight(48);
    connect(m_save, &QAbstractButton::clicked, this, &AccountSettingsCard::saveRequested);
    col->addWidget(m_save);

    // Runs last because these calls reach into the chips, boxes, captions and buttons created
    // above.
    setLanguage(m_language);
    syncTime();
    retext();
}

// Changes the header and the language of the texts but leaves the fields alone, so what the user
// is typing survives. fillFrom() is the one that overwrites the name, the e-mail and the language
// choice.
void AccountSettingsCard::setUser(const SessionUser& user)
{
    m_user = user;
    retext();
}

void AccountSettingsCard::fillFrom(const SessionUser& user)
{
    // Assigned first: setting the name below can fire textChanged, and refreshHeader() then reads
    // m_user.
    m_user = user;
    m_displayName->setText(user.displayName);
    m_email->setText(user.email);
    setLanguage(normalizeProfileLanguage(user.lang));
    retext();
}

void AccountSettingsCard::setLanguage(const QString& code)
{
    m_language = code;
    // The chips form no button group, so the single choice is kept here. A code that matches no
    // chip leaves them all unchecked.
    for (LanguageChip* chip : m_chips)
        chip->setChecked(chip->code() == code);
}

void AccountSettingsCard::setBackupTime(const BackupTime& time)
{
    m_time = time;
    syncTime();
}

void AccountSettingsCard::syncTime()
{
    // findData() gives -1 for an unknown value, and qMax turns that into the first entry. This
    // affects the display alone; m_time keeps the loaded value until the user picks something.
    m_hour->setCurrentIndex(qMax(0, m_hour->findData(m_time.hour)));
    // A loaded minute off the quarter hours shows as an extra entry rather than as another time.
    int minuteIndex = m_minute->findData(m_time.minute);
    // Minute 20, for example, is added as "20" after the four quarter hours and selected at index
    // 4. The entry stays in the box, so loading 20 again finds it and adds no duplicate.
    if (minuteIndex < 0) {
        m_minute->addItem(profileTwoDigits(m_time.minute), m_time.minute);
        minuteIndex = m_minute->count() - 1;
    }
    m_minute->setCurrentIndex(minuteIndex);
    m_ampm->setCurrentIndex(qMax(0, m_ampm->findData(m_time.ampm)));
}

// Blocks just the save button; the fields can still be edited while a request runs.
void AccountSettingsCard::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
}

void AccountSettingsCard::clearPasswords()
{
    m_newPassword->setText(QString());
    m_confirmPassword->setText(QString());
}

// The typed name wins, then the username, then a dash. A name of spaces counts as not typed.
QString AccountSettingsCard::headerName() const
{
    const QString typed = m_displayName->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    return m_user.username.isEmpty() ? u"—"_s : m_user.username;
}

void AccountSettingsCard::refreshHeader()
{
    const QString lang = m_user.lang;
    m_header->set(headerName(), appText(lang, m_user.role == u"super_admin"_s ? "role_super_admin" : "role_admin"));
}

// Texts follow the language stored with the user, not the chip just clicked, so choosing a chip
// changes them once setUser() or fillFrom() brings a user with that language.
void AccountSettingsCard::retext()
{
    const QString lang = m_user.lang;
    const char* keys[] = {
        "preferred_language", "agent_name", "email", "backup_email_time_label", "new_password", "confirm_new_password"};
    // Bounded by both lists, so a caption without a key stays empty and a key without a caption is
    // skipped.
    for (int i = 0; i < m_labels.size() && i < int(std::size(keys)); ++i)
        m_labels[i]->setText(appText(lang, keys[i]));
    m_newPassword->setHint(appText(lang, "keep_current_password"));
    m_ampm->setItemText(0, appText(lang, "time_am"));
    m_ampm->setItemText(1, appText(lang, "time_pm"));
    m_save->setText(appText(lang, "update_profile"));
    // The new text may need another width, so the layout is told to ask for the size again.
    m_save->updateGeometry();
    refreshHeader();
}

// A super admin gets an explanation in place of the button, so from that card deleteRequested
// can't be triggered by a click.
DeleteAccountCard::DeleteAccountCard(bool superAdmin, const QString& language, QWidget* parent)
    : AppCard(nullptr, parent)
{
    setPadding(16);
    QVBoxLayout* col = contentLayout();
    col->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* icon = new IconBadge(Icon::trash, 28, 17, colorOf(TextRole::error));
    titleRow->addWidget(icon);
    auto* title = new ThemedLabel(appText(language, "delete_account_title"), 15, 800, TextRole::error);
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    m_text = new ThemedLabel(
        appText(language, superAdmin ? "delete_account_super_blocked_app" : "delete_account_subtitle"), 11.5, 500,
        TextRole::secondary);
    // Set before the leading alignment takes effect in use: leading then means the right edge for
    // a right-to-left language, whatever the direction of the card.
    m_text->setLayoutDirection(textDirectionOf(language));
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    col->addWidget(m_text);
    if (!superAdmin) {
        m_button = new AccountPageButton(
            appText(language, "delete_account_button"), AccountPageButton::Look::outlined, Icon::trash);
        m_button->setColor(colorOf(TextRole::error));
        connect(m_button, &QAbstractButton::clicked, this, &DeleteAccountCard::deleteRequested);
        col->addWidget(m_button);
    }
}

void DeleteAccountCard::setBusy(bool busy)
{
    // The super admin's card has no button to disable.
    if (m_button)
        m_button->setEnabled(!busy);
}

QString DeleteAccountCard::text() const
{
    return m_text->text();
}

} // namespace orvex
