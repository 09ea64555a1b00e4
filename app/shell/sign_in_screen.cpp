/*
 * Draws the sign-in screen and hands the user's input to a SignInPort, which does the signing in.
 * Taps and Enter reach submit or googleTapped, these call the port, and the port answers through
 * viewChanged, whose view applyView turns into the busy state, the error line and the language.
 * The small widgets paint themselves and report through std::function callbacks, leaving the
 * decisions to LoginScreen. One entrance animation from 0 to 1 drives three EntranceSlots with
 * overlapping intervals. A null port is allowed and gives a screen whose buttons lead nowhere.
 */
#include "app/shell/sign_in_screen.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/floating_logo.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/login_controls.h"
#include "app/kit/painters/backdrop_painters.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/shell/product_title_label.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

constexpr int kColumnMaxWidth = 430;
constexpr auto kEntrance = 680ms;
constexpr auto kShake = 440ms;
constexpr auto kErrorGrow = 260ms;

// The four-colour "G" of Google's sign-in buttons.
constexpr char kGoogleMark[]
    = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">)"
      R"(<path fill="#FFC107" d="M43.6 20.1H42V20H24v8h11.3c-1.6 4.7-6.1 8-11.3 8-6.6 0-12-5.4-12-12s5.4-12 12-12c3.1 0 5.8 1.2 8 3l5.7-5.7C34 6.1 29.3 4 24 4 13 4 4 13 4 24s9 20 20 20 20-9 20-20c0-1.3-.1-2.6-.4-3.9z"/>)"
      R"(<path fill="#FF3D00" d="M6.3 14.7l6.6 4.8C14.7 15.1 19 12 24 12c3.1 0 5.8 1.2 8 3l5.7-5.7C34 6.1 29.3 4 24 4 16.3 4 9.7 8.3 6.3 14.7z"/>)"
      R"(<path fill="#4CAF50" d="M24 44c5.2 0 9.9-2 13.4-5.2l-6.2-5.2C29.2 35.1 26.7 36 24 36c-5.2 0-9.6-3.3-11.3-7.9l-6.5 5C9.5 39.6 16.2 44 24 44z"/>)"
      R"(<path fill="#1976D2" d="M43.6 20.1H42V20H24v8h11.3c-.8 2.2-2.2 4.2-4.1 5.6l6.2 5.2C37 39.2 44 34 44 24c0-1.3-.1-2.6-.4-3.9z"/>)"
      R"(</svg>)";

} // namespace

// The build is trimmed first, so one made of spaces counts as absent: "1.4.0" with "27" gives
// "v1.4.0 (27)", and with " " just "v1.4.0".
QString appVersionLabel(const QString& version, const QString& build)
{
    const QString b = build.trimmed();
    if (b.isEmpty())
        return u"v"_s + version;
    return u"v"_s + version + u" ("_s + b + u")"_s;
}

// A version set on the application at run time wins over the one compiled in. With neither, the
// result is empty rather than a bare "v", so a caller can leave the line out, as the menu sheet
// does.
QString currentAppVersionLabel()
{
    QString version = QCoreApplication::applicationVersion();
#ifdef ORVEX_APP_VERSION
    if (version.isEmpty())
        version = QStringLiteral(ORVEX_APP_VERSION);
#endif
    if (version.isEmpty())
        return {};
    // applicationVersion is static, but a property needs the application object. Without the
    // object or the property the build is an empty string, which drops the brackets.
    const QCoreApplication* app = QCoreApplication::instance();
    return appVersionLabel(version, app ? app->property("orvexBuild").toString() : QString());
}

// Shows its one child faded in and risen from below by the entrance progress of its interval.
// The slot keeps the child's size in the layout; the rise only moves the child inside it.
class EntranceSlot final : public QWidget
{
public:
    // begin and end bound the part of the shared 0 to 1 entrance in which this child appears, and
    // distance is how many pixels below its place it starts. The slot becomes the child's parent
    // and sets it to the start of the entrance, so the child waits there until setProgress moves
    // it on.
    EntranceSlot(QWidget* child, qreal begin, qreal end, qreal distance, QWidget* parent = nullptr)
        : QWidget(parent),
          m_child(child),
          m_begin(begin),
          m_end(end),
          m_distance(distance),
          m_effect(new QGraphicsOpacityEffect(this))
    {
        child->setParent(this);
        child->setGraphicsEffect(m_effect);
        // The slot stands in for the child in the layout, so it takes over the child's size policy
        // here and forwards its size hints and height-for-width below.
        setSizePolicy(child->sizePolicy());
        setProgress(0);
    }

    void setProgress(qreal entrance)
    {
        // t is the child's own progress within its interval. At t = 0.5 and a distance of 20 the
        // child is half opaque and 10 px below its place.
        const qreal t = intervalValue(entrance, m_begin, m_end, easingCurve(Curve::easeOutCubic));
        m_effect->setOpacity(t);
        // An enabled opacity effect draws the child through an off-screen pixmap on each repaint.
        // Once the child is fully opaque the effect is switched off and the child paints directly.
        m_effect->setEnabled(t < 1.0);
        m_offset = (1.0 - t) * m_distance;
        placeChild();
    }

    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return m_child->heightForWidth(w); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeChild();
    }
    bool event(QEvent* e) override
    {
        // The slot has no layout of its own, so Qt sends it this event when the child's size hint
        // changes. Passing it on with updateGeometry lets the outer layout make room, for instance
        // while the error line inside the card grows.
        if (e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(e);
    }

private:
    // Moves the child without shrinking it: it keeps the slot's full size, and while it is lowered
    // its bottom edge is cut off by the slot.
    void placeChild() { m_child->setGeometry(0, qRound(m_offset), width(), height()); }

    QWidget* m_child;
    qreal m_begin;
    qreal m_end;
    qreal m_distance;
    qreal m_offset = 0;
    QGraphicsOpacityEffect* m_effect;
};

// The emblem above the card: a rounded glass tile holding the floating logo.
class LogoEmblem final : public QWidget
{
public:
    explicit LogoEmblem(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(116, 116);
        // The logo is given two thirds of 116 px, about 77, and is centred from the size it really
        // takes, as there is no layout here to do it.
        auto* logo = new FloatingLogo(116.0 * 2 / 3, this);
        logo->move((width() - logo->width()) / 2, (height() - logo->height()) / 2);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Kept as a picture: the floating logo over it repaints it on every frame.
        QPainter painter(this);
        m_picture.paint(painter, *this, {}, [this](QPainter& p) {
            const AppColors& c = appColors();
            p.setRenderHint(QPainter::Antialiasing);
            // The 10 px inset leaves a 96 px tile and keeps room around it for the shadow, which
            // cannot be painted outside the widget.
            const QRectF tile = QRectF(rect()).adjusted(10, 10, -10, -10);
            paintBoxShadows(p, tile, 30, {BoxShadow{style::withAlpha(c.accent, c.light ? 0.30 : 0.45), {0, 8}, 4, 5}});
            QLinearGradient g(tile.topLeft(), tile.bottomRight());
            g.setColorAt(0, c.light ? QColor(255, 255, 255) : QColor(0x23, 0x27, 0x33));
            g.setColorAt(1, c.light ? QColor(0xF1, 0xEC, 0xFF) : QColor(0x16, 0x19, 0x22));
            p.setBrush(g);
            p.setPen(QPen(style::withAlpha(c.accent, 0.35), 1));
            p.drawRoundedRect(tile, 30, 30);
        });
    }

private:
    PaintCache m_picture;
};

// The card that holds the form: a surface with a thin border over a soft shadow.
class SignInCard final : public QWidget
{
public:
    explicit SignInCard(QWidget* parent = nullptr) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawn card is smaller than the widget to leave room for the shadow, with the most
        // space below because the shadow is shifted 10 px down. The form's margins in LoginScreen
        // count from the widget's edge, so 30 px at the left is 22 px inside the card and 30 px at
        // the bottom is 16 px inside it.
        const QRectF card = QRectF(rect()).adjusted(8, 6, -8, -14);
        paintBoxShadows(p, card, 24, {BoxShadow{QColor(0, 0, 0, c.light ? 22 : 120), {0, 10}, 4, 6}});
        QColor fill = c.surface;
        fill.setAlphaF(c.light ? 0.94f : 0.92f);
        p.setBrush(fill);
        p.setPen(QPen(c.border, 1));
        p.drawRoundedRect(card, 24, 24);
    }
};

// The "Continue with Google" button: the four-colour mark and the label on an outlined surface.
class GoogleButton final : public QWidget
{
public:
    explicit GoogleButton(QWidget* parent = nullptr) : QWidget(parent), m_mark(QByteArray(kGoogleMark)), m_hover(this)
    {
        setFixedHeight(50);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        repaintOnThemeChange(this);
    }

    std::function<void()> onTap;

    void setText(const QString& text)
    {
        m_text = text;
        update();
    }

protected:
    void enterEvent(QEnterEvent*) override { m_hover.animateTo(1, 160ms); }
    void leaveEvent(QEvent*) override { m_hover.animateTo(0, 160ms); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Qt sends the release to the widget that was pressed, so the position test lets the user
        // call a tap off by dragging away before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled() && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Other keys go to the base class, which lets them travel on to the parent.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onTap)
            onTap();
        else
            QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::EnabledChange)
            update();
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = c.light ? QColor(255, 255, 255) : QColor(0x22, 0x25, 0x2E);
        // The hover value runs from 0 to 1 and moves the fill by up to 6% and the border by up to
        // 50% towards the accent.
        fill = style::mixColors(fill, c.accent, 0.06 * m_hover.value());
        p.setBrush(fill);
        p.setPen(QPen(style::mixColors(c.border, c.accent, 0.5 * m_hover.value()), 1));
        p.drawRoundedRect(box, 15, 15);

        const QFont font = appFont(14.5, 700);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_text);
        const qreal markSize = 20;
        const qreal gap = 10;
        // Mark, gap and label are centred as one group, with the mark first in reading direction.
        // In a 300 px button with a 150 px label the group is 180 px wide and starts at 60: left
        // to right the mark is at 60 and the label at 90; right to left the label is at 60 and the
        // mark at 220.
        const qreal total = markSize + gap + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = (width() - total) / 2;
        QRectF mark(rtl ? start + textWidth + gap : start, (height() - markSize) / 2, markSize, markSize);
        // The 2 px of slack keeps rounding of the measured width from clipping the last letter.
        QRectF text(rtl ? start : start + markSize + gap, 0, textWidth + 2, height());
        m_mark.render(&p, mark);
        // The painter reads in the application's direction; mixed Arabic and Latin text needs the
        // button's own, or "Google" lands first in the Arabic label.
        p.setLayoutDirection(layoutDirection());
        p.setFont(font);
        p.setPen(c.text);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    QSvgRenderer m_mark;
    ValueAnimation m_hover;
};

// The eye button of the password field; its icon cross-fades between the open and crossed eye.
class EyeButton final : public QWidget
{
public:
    // The fade begins at 1, its finished state, so the first paint shows a single icon.
    explicit EyeButton(QWidget* parent = nullptr) : QWidget(parent), m_fade(this, 1)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    std::function<void()> onTap;

    // m_hidden changes at once while the fade restarts at 0. paintEvent draws the new state's icon
    // at opacity t and the old one's at 1 - t, so the picture begins as the old icon; at t = 0.25
    // the old one still has 0.75. An unchanged value returns early, or the fade would replay.
    void setHidden(bool hidden)
    {
        if (hidden == m_hidden)
            return;
        m_hidden = hidden;
        m_fade.setValue(0);
        m_fade.animateTo(1, 200ms);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = appColors().secondaryText;
        const qreal t = m_fade.value();
        p.setOpacity(t);
        paintIcon(p, QRectF(rect()), m_hidden ? Icon::visibility : Icon::visibilityOff, color, 20);
        p.setOpacity(1 - t);
        paintIcon(p, QRectF(rect()), m_hidden ? Icon::visibilityOff : Icon::visibility, color, 20);
    }

private:
    // Has to match the field's first state, which LoginScreen sets with setObscured(true).
    bool m_hidden = true;
    ValueAnimation m_fade;
};

// The remember-me row: a check box (160 ms) and its text; a tap anywhere on the row toggles it.
class RememberRow final : public QWidget
{
public:
    explicit RememberRow(QWidget* parent = nullptr) : QWidget(parent), m_check(this)
    {
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        // Ticked with the mouse, the row keeps the keys: Enter signs in, as from the fields.
        setFocusPolicy(Qt::StrongFocus);
        repaintOnThemeChange(this);
    }
    std::function<void()> onTap;
    std::function<void()> onSubmit;

    // The row does not tick itself: a tap calls onTap, and the owner, which holds the flag,
    // answers with setChecked. An unchanged value is dropped, so it does not restart the
    // animation.
    void setChecked(bool checked)
    {
        if (checked == m_checked)
            return;
        m_checked = checked;
        m_check.animateTo(checked ? 1 : 0, 160ms, easingCurve(Curve::easeOutCubic));
    }
    void setText(const QString& text)
    {
        m_text = text;
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Space && onTap)
            onTap();
        else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onSubmit)
            onSubmit();
        else
            QWidget::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // One value drives the outline colour, the fill and the check mark, so the three change
        // together; at 0 the fill is fully transparent and the mark is skipped.
        const qreal t = m_check.value();
        const qreal box = 20;
        QRectF square(rtl ? width() - box - 2 : 2, (height() - box) / 2, box, box);
        p.setPen(QPen(style::mixColors(c.secondaryText, c.accent, t), 1.6));
        p.setBrush(style::withAlpha(c.accent, t));
        p.drawRoundedRect(square.adjusted(0.8, 0.8, -0.8, -0.8), 6, 6);
        if (t > 0) {
            p.setOpacity(t);
            paintIcon(p, square, Icon::check, Qt::white, 16);
            p.setOpacity(1);
        }
        p.setFont(appFont(13, 600));
        p.setPen(c.text);
        // The label begins 32 px in: a 2 px margin, the 20 px box and a 10 px gap. The rectangle
        // is a full row wide and so runs 32 px past the far edge, which does no harm to the
        // placing because the text is aligned to the near edge.
        const QRectF text = visualRect(layoutDirection(), rect(), QRectF(2 + box + 10, 0, width(), height()));
        p.drawText(text, Qt::AlignVCenter | startAlignment(layoutDirection()), m_text);
    }

private:
    bool m_checked = false;
    QString m_text;
    ValueAnimation m_check;
};

// The error line: a tinted box with the error icon and text. It grows to its size and shakes
// sideways by sin(t * 6 pi) * 8 * (1 - t) while t runs over the shake.
class ErrorLine final : public QWidget
{
public:
    // The shake value begins at 1, the end of its run, so the line rests without an offset until
    // shake is called. The fixed height begins at 0, so a line without an error takes up no
    // height.
    explicit ErrorLine(QWidget* parent = nullptr)
        : QWidget(parent), m_label(new QLabel(this)), m_reveal(this), m_shake(this, 1)
    {
        m_label->setTextFormat(Qt::PlainText); // the backend's message, shown as it came
        m_label->setWordWrap(true);
        m_label->setFont(appFont(12.5, 600));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
        // Both animations end in relayout because the text is a real child widget: a repaint alone
        // would move the painted box and leave the label behind.
        connect(&m_reveal, &ValueAnimation::valueChanged, this, [this] { relayout(); });
        connect(&m_shake, &ValueAnimation::valueChanged, this, [this] { relayout(); });
        connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
        restyle();
    }

    // Empty as soon as the error is cleared, even while the label still holds the old words during
    // the closing animation.
    QString text() const { return m_text; }

    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        // When the text is cleared the label keeps the old message, so the box closes around it
        // instead of going blank first. A new message is set before relayout, which measures the
        // label to find the height.
        if (!text.isEmpty())
            m_label->setText(text);
        relayout();
        m_reveal.animateTo(text.isEmpty() ? 0 : 1, kErrorGrow, easingCurve(Curve::easeOutCubic));
    }

    void shake()
    {
        // Rewinding to 0 lets each call play the whole shake, even if an earlier one is still
        // running.
        m_shake.setValue(0);
        m_shake.animateTo(1, kShake);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        relayout();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (m_reveal.value() <= 0)
            return;
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_reveal.value());
        const QRectF box = boxRect();
        p.setBrush(style::withAlpha(c.error, c.light ? 0.08 : 0.14));
        p.setPen(QPen(style::withAlpha(c.error, 0.35), 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a box 300 px wide the icon covers 4 to 36 from left to right and 264 to 296 from
        // right to left. It is placed from the box's edges, so it shakes along with the box.
        QRectF icon(rtl ? box.right() - 36 : box.left() + 4, box.top() + 10, 32, 20);
        paintIcon(p, icon, Icon::error, c.error, 18);
    }

private:
    static constexpr int kPad = 10;

    QRectF boxRect() const
    {
        const qreal t = m_shake.value();
        // Three full swings that die away: the first peak, near t = 1/12, is about 8 * 11/12 = 7.3
        // px, and the factor 1 - t brings the box to rest at its own place.
        const qreal dx = std::sin(t * 6 * M_PI) * 8 * (1 - t);
        return QRectF(dx, 0, width(), fullHeight());
    }

    int fullHeight() const
    {
        // 36 px are kept for the icon and 20 px for padding, so a 300 px line leaves 244 px for
        // the text. The lower bound of 40 keeps the wrap width positive while the widget is still
        // very narrow. relayout repeats this formula, and the two must stay equal or the box
        // height would not fit the label.
        const int textWidth = qMax(40, width() - 36 - 2 * kPad);
        return m_label->heightForWidth(textWidth) + 2 * kPad;
    }

    void relayout()
    {
        const QRectF box = boxRect();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int textWidth = qMax(40, width() - 36 - 2 * kPad);
        m_label->setGeometry(int(box.left()) + (rtl ? kPad : 36), kPad, textWidth, m_label->heightForWidth(textWidth));
        // Leading: a label mirrors its alignment in a right-to-left row, so the text sits by the icon.
        m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
        // The height follows the reveal: a 34 px label gives a full height of 54 px, and 27 px at
        // half reveal. setFixedHeight can lead back here through resizeEvent, and the comparison
        // with the current height is what ends that loop.
        const int h = qRound(fullHeight() * m_reveal.value());
        if (h != height())
            setFixedHeight(h);
        m_label->setVisible(m_reveal.value() > 0.05);
        update();
    }

    // The palette is a copy with a fixed colour that does not follow the theme, so this runs once
    // at construction and again on each themeChanged.
    void restyle()
    {
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, appColors().error);
        m_label->setPalette(pal);
        update();
    }

    QString m_text;
    QLabel* m_label;
    ValueAnimation m_reveal;
    ValueAnimation m_shake;
};

// "Saved accounts (n)": a text button with the accounts icon.
class SavedAccountsButton final : public QWidget
{
public:
    explicit SavedAccountsButton(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        repaintOnThemeChange(this);
    }
    std::function<void()> onTap;

    void setText(const QString& text)
    {
        m_text = text;
        // The size hint depends on the text, so the layout has to be told to ask for it again.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        // The 58 px beyond the text are the 20 px icon, the 8 px gap and 15 px at either side.
        // paintEvent centres the group with the same 20 and 8, so these numbers have to change
        // together.
        return QSize(qCeil(QFontMetricsF(appFont(13, 700)).horizontalAdvance(m_text)) + 58, 40);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (isEnabled() && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::EnabledChange)
            update();
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1 : 0.45);
        if (underMouse() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.accent, 0.08));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QFont font = appFont(13, 700);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_text);
        const qreal total = 20 + 8 + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = (width() - total) / 2;
        QRectF icon(rtl ? start + textWidth + 8 : start, 0, 20, height());
        QRectF text(rtl ? start : start + 28, 0, textWidth + 2, height());
        paintIcon(p, icon, Icon::manageAccounts, c.accent, 20);
        p.setLayoutDirection(layoutDirection()); // the count's brackets face the right way in Arabic
        p.setFont(font);
        p.setPen(c.accent);
        p.drawText(text, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The widgets are built first and the port is read last, because applyView, retranslate and
// loadRememberMe reach into the widgets without null checks. A new widget that one of them uses
// has to be created before the port block near the end.
LoginScreen::LoginScreen(SignInPort* port, QWidget* parent) : QWidget(parent), m_port(port)
{
    setObjectName(u"LoginScreen"_s);
    setAutoFillBackground(false);
    repaintOnThemeChange(this);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    m_scroll->setWidget(page);
    page->setAutoFillBackground(false); // setWidget turns it on; the screen paints its own background
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(18, 28, 18, 20);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kColumnMaxWidth);
    pageRow->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // This stretch and its twin at the end of the column share the spare height, which centres the
    // content in a tall window; in a short one the page scrolls. Across, the column stops growing
    // at kColumnMaxWidth.
    col->addStretch(1);

    // Logo.
    auto* emblemHolder = new QWidget;
    auto* emblemRow = new QHBoxLayout(emblemHolder);
    emblemRow->setContentsMargins(0, 0, 0, 0);
    emblemRow->addStretch();
    emblemRow->addWidget(new LogoEmblem);
    emblemRow->addStretch();
    m_logoSlot = new EntranceSlot(emblemHolder, 0.0, 0.5, 26);
    col->addWidget(m_logoSlot);
    col->addSpacing(10);

    // Card.
    auto* card = new SignInCard;
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(30, 26, 30, 30);
    form->setSpacing(0);
    m_title = new QLabel;
    m_title->setFont(appFont(24, 800));
    m_title->setAlignment(Qt::AlignCenter);
    form->addWidget(m_title);
    form->addSpacing(6);
    m_subtitle = new QLabel;
    m_subtitle->setFont(appFont(13, 500));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    form->addWidget(m_subtitle);
    form->addSpacing(20);

    m_google = new GoogleButton;
    m_google->setObjectName(u"googleButton"_s);
    m_google->onTap = [this] { googleTapped(); };
    form->addWidget(m_google);
    form->addSpacing(16);

    auto* divider = new QWidget;
    auto* dividerRow = new QHBoxLayout(divider);
    dividerRow->setContentsMargins(0, 0, 0, 0);
    dividerRow->setSpacing(10);
    auto line = [] {
        auto* l = new QWidget;
        l->setFixedHeight(1);
        l->setAutoFillBackground(true);
        // Both lines share this name, by which retranslate finds them to colour them from the
        // theme.
        l->setObjectName(u"dividerLine"_s);
        return l;
    };
    dividerRow->addWidget(line(), 1);
    m_dividerText = new QLabel;
    m_dividerText->setFont(appFont(12, 600));
    dividerRow->addWidget(m_dividerText);
    dividerRow->addWidget(line(), 1);
    form->addWidget(divider);
    form->addSpacing(14);

    m_username = new LoginInputField(appText(u"ar", "manager_user"), appText(u"en", "manager_user"), Icon::person);
    m_username->lineEdit()->setObjectName(u"usernameEdit"_s);
    form->addWidget(m_username);
    form->addSpacing(14);
    m_password = new LoginInputField(appText(u"ar", "password"), appText(u"en", "password"), Icon::lock);
    m_password->lineEdit()->setObjectName(u"passwordEdit"_s);
    m_password->setObscured(true);
    m_eye = new EyeButton;
    m_eye->setObjectName(u"eyeButton"_s);
    m_eye->onTap = [this] { setPasswordHidden(!m_passwordHidden); };
    m_password->setTrailing(m_eye);
    form->addWidget(m_password);
    form->addSpacing(8);

    m_remember = new RememberRow;
    m_remember->setObjectName(u"rememberRow"_s);
    // The screen holds the flag, which submit passes to the port; the row just displays it.
    m_remember->onTap = [this] {
        m_rememberMe = !m_rememberMe;
        m_remember->setChecked(m_rememberMe);
    };
    m_remember->onSubmit = [this] { submit(); };
    form->addWidget(m_remember);
    form->addSpacing(8);

    m_errorLine = new ErrorLine;
    m_errorLine->setObjectName(u"errorLine"_s);
    form->addWidget(m_errorLine);
    form->addSpacing(10);

    m_submit = new LoginSubmitButton;
    m_submit->setObjectName(u"submitButton"_s);
    form->addWidget(m_submit);

    m_cardSlot = new EntranceSlot(card, 0.32, 0.92, 20);
    col->addWidget(m_cardSlot);

    // Saved accounts, shown at once without the entrance.
    m_savedAccounts = new SavedAccountsButton;
    m_savedAccounts->setObjectName(u"savedAccountsButton"_s);
    // The busy state is read at the moment of the tap, so the account sheet does not open in the
    // middle of a sign-in.
    m_savedAccounts->onTap = [this] {
        if (m_port && !m_view.busy)
            m_port->showSavedAccounts(this);
    };
    auto* savedRow = new QHBoxLayout;
    savedRow->addStretch();
    savedRow->addWidget(m_savedAccounts);
    savedRow->addStretch();
    col->addSpacing(6);
    col->addLayout(savedRow);
    // Stays hidden until retranslate, called at the end of the constructor, finds a count above 0.
    m_savedAccounts->hide();

    m_version = new ProductTitleLabel;
    m_version->setObjectName(u"versionLine"_s);
    m_versionSlot = new EntranceSlot(m_version, 0.58, 1.0, 20);
    col->addSpacing(10);
    col->addWidget(m_versionSlot);
    col->addStretch(1);

    // Keyboard: "next" on the user name, "done" on the password.
    m_username->setNextFocus(m_password->lineEdit());
    m_password->setOnSubmit([this](const QString&) { submit(); });

    m_entrance = new ValueAnimation(this, 0);
    connect(m_entrance, &ValueAnimation::valueChanged, this, [this](qreal t) {
        m_logoSlot->setProgress(t);
        m_cardSlot->setProgress(t);
        m_versionSlot->setProgress(t);
    });

    // retranslate sets the colours as well as the texts, which is why a theme change calls it.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { retranslate(); });

    // Opening: remember-me, the account switcher's pending name, saved accounts and version.
    if (m_port) {
        connect(m_port, &SignInPort::viewChanged, this, [this] {
            if (m_port)
                applyView(m_port->view());
        });
        // A name handed over by the account switcher fills the user name and leaves the password
        // empty for typing. m_pendingUsername has to be set before loadRememberMe starts, since
        // that coroutine tests it before it fills the fields.
        const QString pending = m_port->takePendingSignInUsername();
        if (!pending.isEmpty()) {
            m_pendingUsername = true;
            m_username->lineEdit()->setText(pending);
            m_password->lineEdit()->clear();
            // The screen is not shown yet during construction, so the focus waits for a turn of
            // the event loop. If the screen is still not visible then, the focus is left alone.
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    m_password->lineEdit()->setFocus();
            });
        }
        // Has to be read before retranslate runs, which writes the count into the button and
        // decides by it whether the button is shown.
        m_savedAccountsCount = m_port->savedAccountsCount();
        detach(loadRememberMe());
    }
    m_versionText = currentAppVersionLabel();
    m_version->setSuffix(m_versionText);

    applyView(m_port ? m_port->view() : SignInView{});
    // applyView calls retranslate just when the language differs from the one held before. A first
    // view with the same language as the initial m_view would leave the labels without text, and
    // this call covers that case.
    retranslate();
}

LoginScreen::~LoginScreen() = default;

QLineEdit* LoginScreen::usernameEdit() const
{
    return m_username->lineEdit();
}

QLineEdit* LoginScreen::passwordEdit() const
{
    return m_password->lineEdit();
}

QString LoginScreen::shownError() const
{
    return m_errorLine->text();
}

// Fills in the remembered user name and password once the port has read them. It runs detached
// from the constructor, so the screen may be gone when it resumes: guard has to be tested before a
// member is touched after the wait. With nothing remembered, the fields and the check box stay as
// they are.
QCoro::Task<> LoginScreen::loadRememberMe()
{
    QPointer<LoginScreen> guard(this);
    QPointer<SignInPort> port = m_port;
    auto reading = port->readRememberMe();
    auto remembered = co_await std::move(reading);
    if (!guard || !remembered)
        co_return;
    // A name left by the account switcher wins over the remembered pair.
    if (m_pendingUsername)
        co_return;
    m_username->lineEdit()->setText(remembered->first);
    m_password->lineEdit()->setText(remembered->second);
    m_rememberMe = true;
    m_remember->setChecked(true);
}

// Brings the widgets in line with the port's view. An error shakes the line when its text differs
// from the last one shown, so a view that changes something else and repeats the error does not
// shake it again. An empty error closes the line and forgets the last text: "X", "X", empty, "X"
// shakes twice, at the first and the last.
void LoginScreen::applyView(const SignInView& view)
{
    // Compared before m_view is overwritten, or the change would go unnoticed.
    const bool languageChanged = view.language != m_view.language;
    m_view = view;
    if (!view.error.isEmpty() && view.error != m_lastShownError) {
        m_lastShownError = view.error;
        ++m_shakeCount;
        m_errorLine->setText(view.error);
        m_errorLine->shake();
    } else if (view.error.isEmpty()) {
        m_lastShownError.clear();
        m_errorLine->setText(QString());
    }
    m_google->setEnabled(!view.busy);
    m_submit->setBusy(view.busy);
    // While busy the button gets no action at all, so it looks disabled and ignores taps.
    m_submit->setOnPress(view.busy ? std::function<void()>() : std::function<void()>([this] { submit(); }));
    m_savedAccounts->setEnabled(!view.busy);
    if (languageChanged)
        retranslate();
}

// Sets the texts for the current language and the colours for the current theme, so it has to run
// after a change of either. It can be repeated at will, since it sets everything from m_view, the
// theme and the saved count. A view without a language falls back to languageCodeOf.
void LoginScreen::retranslate()
{
    const QString lang = m_view.language.isEmpty() ? languageCodeOf() : m_view.language;
    const AppColors& c = appColors();
    const auto colorLabel = [](QLabel* label, const QColor& color) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    };
    m_title->setText(appText(lang, "login_title"));
    colorLabel(m_title, c.text);
    m_subtitle->setText(appText(lang, "login_subtitle"));
    colorLabel(m_subtitle, c.secondaryText);
    m_google->setText(pickByLanguage(lang, u"المتابعة باستخدام Google"_s, u"Continue with Google"_s));
    m_dividerText->setText(pickByLanguage(lang, u"أو باسم المستخدم"_s, u"or with your username"_s));
    colorLabel(m_dividerText, c.secondaryText);
    for (auto* line : findChildren<QWidget*>(u"dividerLine"_s)) {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, c.border);
        line->setPalette(pal);
    }
    m_remember->setText(appText(lang, "remember_me"));
    m_submit->setText(appText(lang, "login"));
    // The count takes the place of %s in the text, so three saved accounts put a 3 there; with
    // none the button is hidden.
    m_savedAccounts->setText(
        appText(lang, "switch_saved_accounts").replace(u"%s"_s, QString::number(m_savedAccountsCount)));
    m_savedAccounts->setVisible(m_savedAccountsCount > 0);
    // User names and passwords are Latin: typed left to right whatever the interface language.
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_password->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    // Just the alignment follows the language: in Arabic the text sits at the right edge, next to
    // where reading starts, though it is still typed left to right.
    m_username->lineEdit()->setAlignment(textDirectionOf(lang) == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    m_password->lineEdit()->setAlignment(textDirectionOf(lang) == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    update();
}

// Reached from the button, from Enter in the password field and from Enter on the remember-me row,
// so the busy test has to be here and not just on the button. The port gets the text exactly as
// typed. Nothing is awaited: progress and errors come back through viewChanged and applyView.
void LoginScreen::submit()
{
    if (!m_port || m_view.busy)
        return;
    // Takes the focus off the field, so keys pressed from now on no longer change its text.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_port->signIn(m_username->lineEdit()->text(), m_password->lineEdit()->text(), m_rememberMe);
}

// Has the same guards as submit, but passes on neither the fields nor the remember-me flag.
void LoginScreen::googleTapped()
{
    if (!m_port || m_view.busy)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_port->signInWithGoogle();
}

// Keeps the flag, the field and the eye icon in step; changing the field directly would leave the
// icon showing the other state.
void LoginScreen::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    m_password->setObscured(hidden);
    m_eye->setHidden(hidden);
}

bool LoginScreen::isEntranceDone() const
{
    // The value has to be tested as well: showEvent sets m_entranceStarted one turn of the event
    // loop before the animation runs, and in that gap the animation is not running although
    // nothing has appeared yet.
    return m_entranceStarted && !m_entrance->isRunning() && m_entrance->value() >= 1;
}

// Jumps to the finished look. Marking the entrance as started keeps a later showEvent from playing
// it.
void LoginScreen::finishEntrance()
{
    m_entranceStarted = true;
    m_entrance->setValue(1);
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A screen that is hidden and shown again keeps its state instead of replaying the entrance.
    if (m_entranceStarted)
        return;
    m_entranceStarted = true;
    // After the first frame, so the entrance is seen from its start.
    QTimer::singleShot(0, this, [this] { m_entrance->animateTo(1, kEntrance); });
}

// The scroll area, its viewport and the page are set not to fill their own backgrounds, so the
// picture painted here shows through behind the form.
void LoginScreen::paintEvent(QPaintEvent*)
{
    // Kept as a picture: the floating logo over it repaints pieces of it on every frame.
    QPainter painter(this);
    // The accent glow follows the palette (red while offline).
    m_background.paint(painter, *this, paintKey(accentColor().rgba()),
        [this](QPainter& p) { SignInBackgroundPainter{}.paint(p, QSizeF(size())); });
}

} // namespace orvex
