/*
 * Draws the shell's account widgets: welcome header, initial circles, account button, role chips,
 * saved-account rows and a busy panel, along with a logo, a glow and a plain background. Shapes
 * and icons are painted by hand while longer texts sit in Paragraph children placed by layouts, so
 * layout margins and painted geometry have to agree. Setters store a value and call update(), and
 * the next paint reads it. Painted positions are measured from the start side and mirrored for
 * right-to-left layouts. Taps leave through the button's clicked signal or the row's callbacks.
 */
#include "app/shell/account_pieces.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/icon_button.h"
#include "app/kit/ui_style.h"
#include "app/shell/paragraph.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QColor kOwnAccent(0x43B649);
const QColor kWelcomeEnd(0x2A7FD4);

// The gradient runs between the corners of r, so the full colour range spans the shape whatever
// its size.
QLinearGradient welcomeGradient(const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kOwnAccent);
    g.setColorAt(1, kWelcomeEnd);
    return g;
}

// Saves and restores the painter because AccountButton goes on drawing with the same one. The pen
// is off for the disc, to avoid an outline, and white for the letter, since drawText takes its
// colour from the pen.
void paintInitialCircle(QPainter& p, const QRectF& circle, const QString& name, qreal fontSize)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(welcomeGradient(circle));
    p.drawEllipse(circle);
    p.setPen(Qt::white);
    p.setFont(appFont(fontSize, 900));
    p.drawText(circle, int(Qt::AlignCenter), nameInitial(name));
    p.restore();
}

} // namespace

// ---- WelcomeHeader ---------------------------------------------------------------------------

WelcomeHeader::WelcomeHeader(const QString& name, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(52 + 14, 0, 0, 0);
    row->setSpacing(0);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    m_greeting = new Paragraph(this);
    m_greeting->setFont(appFont(13, 500));
    m_nameText = new Paragraph(this);
    m_nameText->setFont(appFont(20, 900));
    m_nameText->setMaxLines(2);
    // The stretches above and below centre the two texts when the 52 high circle is taller than
    // they are.
    col->addStretch();
    col->addWidget(m_greeting);
    col->addWidget(m_nameText);
    col->addStretch();
    row->addLayout(col, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth, and a name wrapping to a second
    // line would not get the height it needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setName(name);
    placeColumn();
    repaintOnThemeChange(this);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_greeting->setColor(appColors().secondaryText);
        m_nameText->setColor(appColors().text);
    });
    // The connection above covers later theme changes only, so the first colours are set here.
    m_greeting->setColor(appColors().secondaryText);
    m_nameText->setColor(appColors().text);
}

// Also picks the greeting again, so a call after a language change brings both texts up to date.
void WelcomeHeader::setName(const QString& name)
{
    m_name = name;
    m_greeting->setText(pickByLanguage(u"أهلاً بك"_s, u"Welcome"_s));
    m_nameText->setText(isolatedName(name));
    update();
}

void WelcomeHeader::placeColumn()
{
    // The circle sits on the start side; the text column keeps clear of it. Box layouts do not
    // mirror their margins, so the side is chosen here.
    const int clear = 52 + 14;
    if (layoutDirection() == Qt::RightToLeft)
        layout()->setContentsMargins(0, 0, clear, 0);
    else
        layout()->setContentsMargins(clear, 0, 0, 0);
}

// The text width leaves out the circle and its gap: a width of 300 gives 234. With a greeting 18
// high and a name of 26 the column is 18 + 2 + 26 = 46, so the circle's 52 wins; a name of 52
// gives 72. The lower bound of 1 keeps very narrow widths from producing a zero or negative text
// width.
int WelcomeHeader::heightForWidth(int width) const
{
    const int text = std::max(1, width - 52 - 14);
    const int column = m_greeting->heightForWidth(text) + 2 + m_nameText->heightForWidth(text);
    return std::max(52, column);
}

// Centres the circle vertically on the start side. In a header 300 wide and 72 high it lies at y
// 10, with x 0 left to right and x 248 right to left.
QRectF WelcomeHeader::circle() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRectF(rtl ? width() - 52 : 0, (height() - 52) / 2.0, 52, 52);
}

QList<BoxShadow> WelcomeHeader::circleShadows()
{
    return {BoxShadow{style::withAlpha(kOwnAccent, 0.28), QPointF(0, 6), 16, 0}};
}

void WelcomeHeader::setCastsShadow(bool casts)
{
    m_castsShadow = casts;
    update();
}

void WelcomeHeader::changeEvent(QEvent* event)
{
    // The layout margins have to be swapped by hand here, whereas circle() reads the direction at
    // each paint.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeColumn();
    QWidget::changeEvent(event);
}

void WelcomeHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = this->circle();
    // The corner radius 26 is half of 52, which makes the shadow's box the same circle as the one
    // painted over it.
    if (m_castsShadow)
        paintBoxShadows(p, circle, 26, circleShadows());
    paintInitialCircle(p, circle, m_name, 21);
}

// ---- ChoiceScreenLogo ------------------------------------------------------------------------

ChoiceScreenLogo::ChoiceScreenLogo(QWidget* parent) : QWidget(parent)
{
    setFixedSize(54, 54);
    // Lets clicks through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChoiceScreenLogo::paintEvent(QPaintEvent*)
{
    // Loaded at the first paint and then shared by all instances. A QPixmap needs the GUI
    // application to exist, so it must not become a global.
    static const QPixmap logo(u":/assets/images/clean_logo.png"_s);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(0, 0, 54, 54), logo, logo.rect());
}

// ---- BackgroundGlow --------------------------------------------------------------------------

BackgroundGlow::BackgroundGlow(const QColor& color, qreal diameter, qreal opacity, QWidget* parent)
    : QWidget(parent), m_color(color), m_opacity(opacity)
{
    // Widget sizes are whole numbers, so a diameter of 119.6 becomes 120 and the gradient follows
    // the rounded size.
    const int d = int(std::round(diameter));
    setFixedSize(d, d);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackgroundGlow::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BackgroundGlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The key holds the colour and the opacity because the drawing depends on both; a further
    // value used inside the lambda would have to join the key.
    m_picture.paint(painter, *this, paintKey(m_color, m_opacity), [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QRadialGradient g(r.center(), r.width() / 2);
        g.setColorAt(0, style::withAlpha(m_color, m_opacity));
        // The colour reaches full transparency exactly at the ellipse's edge, so no rim is
        // visible.
        g.setColorAt(1, style::withAlpha(m_color, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(r);
    });
}

// ---- AccountAvatar ---------------------------------------------------------------------------

AccountAvatar::AccountAvatar(const QString& name, qreal diameter, QWidget* parent) : QWidget(parent), m_name(name)
{
    const int d = int(std::round(diameter));
    setFixedSize(d, d);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountAvatar::setName(const QString& name)
{
    m_name = name;
    update();
}

// Static, so that other widgets can draw an avatar without creating a child. The letter scales
// with the circle: the 30 wide one in AccountButton gets a font size of 0.42 * 30 = 12.6.
void AccountAvatar::paintAt(QPainter& painter, const QRectF& circle, const QString& name)
{
    paintInitialCircle(painter, circle, name, 0.42 * circle.width());
}

void AccountAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintAt(p, QRectF(rect()), m_name);
}

// ---- AccountButton ---------------------------------------------------------------------------

AccountButton::AccountButton(const QString& displayName, QWidget* parent) : QWidget(parent), m_name(displayName)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(pickByLanguage(u"الحساب"_s, u"Account"_s));
    setFixedSize(sizeHint());
    repaintOnThemeChange(this);
}

// Only the initial is drawn from the name, so a new name leaves the button's fixed width as it is.
void AccountButton::setDisplayName(const QString& name)
{
    m_name = name;
    update();
}

void AccountButton::setPendingDot(bool shown)
{
    m_dot = shown;
    update();
}

// The sum follows the order of painting: inset, avatar, gap, label, gap, arrow, end inset. A label
// 50 wide gives 5 + 30 + 8 + 50 + 4 + 16 + 8 = 121. Changing one of these numbers means changing
// paintEvent as well.
QSize AccountButton::sizeHint() const
{
    const QString label = pickByLanguage(u"الحساب"_s, u"Account"_s);
    const qreal text = QFontMetricsF(appFont(13, 800)).horizontalAdvance(label);
    return {int(std::ceil(5 + 30 + 8 + text + 4 + 16 + 8)), 40};
}

void AccountButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A 1 wide pen is centred on its path, so the half-pixel inset keeps the border sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().card);
    p.drawRoundedRect(box, 20, 20);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(appColors().accent, 0.06));
        p.drawRoundedRect(box, 20, 20);
    }

    // Converts an offset from the start side to a painter x. In a button 121 wide the avatar's
    // offset of 5 stays 5 left to right and becomes 121 - 5 - 30 = 86 right to left.
    auto logical = [&](qreal x, qreal w) { return rtl ? width() - x - w : x; };
    const QRectF avatar(logical(5, 30), 5, 30, 30);
    AccountAvatar::paintAt(p, avatar, m_name);
    if (m_dot) {
        // Sits in the avatar's top corner on the end side: x 26 to 35 left to right, and from
        // avatar.left() right to left. The outline in the card colour sets it off from the avatar.
        const QRectF dot(rtl ? avatar.left() : avatar.right() - 9, avatar.top(), 9, 9);
        p.setPen(QPen(appColors().card, 1.5));
        p.setBrush(QColor(0xEF4444));
        p.drawEllipse(dot);
    }
    const QString label = pickByLanguage(u"الحساب"_s, u"Account"_s);
    const QFont f = appFont(13, 800);
    // The extra 1 gives the label some slack and comes out of the gap of 4 counted in sizeHint,
    // which is why only 3 is added before the arrow.
    const qreal tw = QFontMetricsF(f).horizontalAdvance(label) + 1;
    p.setFont(f);
    p.setPen(appColors().text);
    p.drawText(QRectF(logical(5 + 30 + 8, tw), 0, tw, height()), int(Qt::AlignCenter), label);
    paintIcon(p, QRectF(logical(5 + 30 + 8 + tw + 3, 16), 12, 16, 16), Icon::expandMore, appColors().secondaryText, 16);
}

void AccountButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the button cancels the click, as with ordinary buttons.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void AccountButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

void AccountButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void AccountButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// ---- RoleChip --------------------------------------------------------------------------------

RoleChip::RoleChip(const QString& label, const QColor& color, std::optional<Icon> icon, QWidget* parent)
    : QWidget(parent), m_label(label), m_color(color), m_icon(icon)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps layouts at exactly sizeHint, on which paintEvent relies when it gives the label
    // whatever width remains.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A label 40.3 wide needs 7 + 40.3 + 7 = 54.3, rounded up to 55; an icon adds 15 and makes it 70.
// Rounding down could cut the text.
QSize RoleChip::sizeHint() const
{
    const qreal text = QFontMetricsF(appFont(10, 800)).horizontalAdvance(m_label);
    const qreal icon = m_icon ? 12 + 3 : 0;
    return {int(std::ceil(7 + icon + text + 7)), 2 + 16 + 2};
}

void RoleChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_color, 0.15));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = 7;
    auto logical = [&](qreal lx, qreal w) { return rtl ? width() - lx - w : lx; };
    if (m_icon) {
        paintIcon(p, QRectF(logical(x, 12), (height() - 12) / 2.0, 12, 12), *m_icon, m_color, 12);
        // Moves past the 12 wide icon and its gap of 3, matching sizeHint.
        x += 15;
    }
    p.setFont(appFont(10, 800));
    p.setPen(m_color);
    const qreal w = width() - x - 7;
    p.drawText(QRectF(logical(x, w), 0, w, height()), int(Qt::AlignCenter), m_label);
}

// ---- SavedAccountRow -------------------------------------------------------------------------

SavedAccountRow::SavedAccountRow(const SavedAccount& account, bool current, std::function<void()> onTap,
    std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent),
      m_account(account),
      m_current(current),
      m_onTap(std::move(onTap)),
      m_onRemove(std::move(onRemove))
{
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    // The gap between rows belongs to the widget itself, so paintEvent has to leave these 8 out of
    // the card.
    outer->setContentsMargins(0, 0, 0, 8); // 8 below the card
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 4, 10);
    row->setSpacing(12);
    outer->addLayout(row);

    const QString shownName = account.displayName.isEmpty() ? account.username : account.displayName;
    row->addWidget(new InitialsAvatar(account.displayName.isEmpty() ? account.username : account.displayName, 44, this),
        0, Qt::AlignVCenter);

    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* name = new Paragraph(this);
    name->setFont(appFont(14.5, 800));
    name->setMaxLines(2);
    name->setText(isolatedName(shownName));
    first->addWidget(name, 1);
    // Other roles get no chip, and m_roleChip is then left unset.
    if (account.role == u"super_admin"_s)
        m_roleChip = new RoleChip(translate("switch_role_super"), accentColor(), std::nullopt, this);
    else if (account.role == u"collector"_s)
        m_roleChip = new RoleChip(translate("col_role"), QColor(0x00BCD4), std::nullopt, this);
    if (m_roleChip)
        first->addWidget(m_roleChip, 0, Qt::AlignVCenter);
    col->addLayout(first);

    m_subtitle = new Paragraph(this);
    m_subtitle->setFont(appFont(11.5, 400));
    m_subtitle->setMaxLines(2);
    // The mark keeps "@" before a Latin user name in a right-to-left row.
    m_subtitle->setText(account.token.isEmpty() ? subtitle() : u"\u200E"_s + subtitle());
    // An empty token means the account has been signed out: the row shows the password notice in
    // amber instead of the user name.
    m_subtitle->setColor(account.token.isEmpty() ? appColors().amber : appColors().secondaryText);
    col->addWidget(m_subtitle);
    row->addLayout(col, 1);

    // The current account gets the check chip and no remove button, even when onRemove was given.
    // With neither case true the row has no trailing widget.
    if (current) {
        auto* chip = new RoleChip(translate("switch_current"), appColors().success, Icon::check, this);
        auto* holder = new QWidget(this);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(10, 0, 10, 0);
        h->addWidget(chip);
        m_trailing = holder;
    } else if (m_onRemove) {
        auto* remove = new IconButton(Icon::trash, 22, this);
        remove->setColor(style::withAlpha(appColors().error, 0.85));
        remove->setToolTip(translate("switch_remove_title"));
        remove->setAccessibleName(translate("switch_remove_title"));
        // The row is the connection's context object, so the lambda cannot run once the row is
        // destroyed.
        connect(remove, &QAbstractButton::clicked, this, [this] {
            if (m_onRemove)
                m_onRemove();
        });
        m_trailing = remove;
    }
    if (m_trailing)
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    repaintOnThemeChange(this);
}

QString SavedAccountRow::subtitle() const
{
    return m_account.token.isEmpty() ? translate("switch_needs_password_row") : u"@"_s + m_account.username;
}

void SavedAccountRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is the 8 margin plus half a pixel for the border: in a row 72 high the card
    // runs from 0.5 to 63.5.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -8.5);
    const QColor accent = accentColor();
    if (m_current) {
        p.setBrush(style::withAlpha(accent, 0.12));
        p.setPen(QPen(style::withAlpha(accent, 0.55), 1));
    } else {
        p.setBrush(appColors().card);
        p.setPen(QPen(appColors().border, 0.6));
    }
    p.drawRoundedRect(card, style::kCardRadius, style::kCardRadius);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(accent, 0.05));
        p.drawRoundedRect(card, style::kCardRadius, style::kCardRadius);
    }
}

void SavedAccountRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole widget counts as the target, including the 8 below the card. A click on the remove
    // button is taken by that button and does not reach this handler.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void SavedAccountRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void SavedAccountRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// ---- BusyDialog ------------------------------------------------------------------------------

BusyDialog::BusyDialog(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 22, 20, 22);
    row->setSpacing(16);
    auto* spinner = new CircularSpinner(22, 2.4, this);
    spinner->setColor(accentColor());
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    auto* label = new Paragraph(this);
    label->setFont(appFont(14, 700));
    label->setText(text);
    // The stretch factor hands the label all the width the spinner leaves, so long texts have room
    // to wrap.
    row->addWidget(label, 1, Qt::AlignVCenter);
    repaintOnThemeChange(this);
}

void BusyDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    // Only the rounded panel is filled; the corners outside the radius are left unpainted.
    p.drawRoundedRect(QRectF(rect()), 18, 18);
}

// ---- BottomInsetBackground -------------------------------------------------------------------

BottomInsetBackground::BottomInsetBackground(QWidget* content, QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Adding content to the layout makes it a child of this widget, which from then on owns and
    // deletes it.
    l->addWidget(content);
    repaintOnThemeChange(this);
}

void BottomInsetBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills the full rectangle behind the content, so the surface colour shows wherever the
    // content paints nothing.
    p.fillRect(rect(), appColors().surface);
}

} // namespace orvex
