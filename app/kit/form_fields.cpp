/*
 * Draws outlined text fields with a floating label and runs formatters over what the user types.
 * The field paints fill, border, icon and label itself, while a frameless line edit in a child box
 * holds the text on top. Text, focus, error and theme changes meet in refreshDecoration, which
 * sets the hint and colours and sends the label to its new place; the paint code then reads the
 * animated value from 0 (resting) to 1 (floating). The password field builds on this with a
 * trailing button that switches the echo mode.
 */
#include "app/kit/form_fields.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/icon_button.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace orvex {

namespace {
// Sizes both the child box that holds the editor and the outline painted behind it, so the two
// stay in step.
constexpr int kBoxHeight = 50;
// Room above the box for the half of the floating label that sits over the border.
constexpr int kLabelOverhang = 7;
constexpr int kIconStart = 12;
constexpr int kTextInset = 14;

// The last value a line edit showed, for the formatter's "before" side.
class FormatterHook final : public QObject
{
public:
    // The edit is the parent, so the hook and its share of the formatter live as long as the edit
    // does.
    FormatterHook(QLineEdit* edit, std::shared_ptr<const TextInputFormatter> formatter)
        : QObject(edit), m_edit(edit), m_formatter(std::move(formatter))
    {
        // Gives the first edit a "before" value even if nothing was signalled until then.
        remember();
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_applying)
                remember();
        });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this] {
            if (!m_applying)
                remember();
        });
        connect(edit, &QLineEdit::selectionChanged, this, [this] {
            if (!m_applying)
                remember();
        });
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { apply(text); });
    }

private:
    void remember()
    {
        const int caret = m_edit->cursorPosition();
        const int start = m_edit->hasSelectedText() ? m_edit->selectionStart() : caret;
        m_last = {m_edit->text(), start == caret ? caret : start, caret};
    }

    // Relies on m_last still holding the state before the edit, so textEdited has to arrive before
    // the handlers above store the new text.
    void apply(const QString& text)
    {
        const int caret = m_edit->cursorPosition();
        const TextEditValue edited = TextEditValue::collapsed(text, caret);
        const TextEditValue shown = m_formatter->formatEditUpdate(m_last, edited);
        if (shown != edited) {
            // setText moves the caret to the end and signals the change. The flag keeps remember
            // from storing such half-finished states; textEdited is not emitted for setText, so
            // apply does not call itself again.
            m_applying = true;
            m_edit->setText(shown.text);
            // A negative extent stands for the end of the text and a negative base for the extent,
            // so a formatter that gives neither leaves the caret at the end.
            const int extent = shown.selectionExtent < 0 ? int(shown.text.size()) : shown.selectionExtent;
            const int base = shown.selectionBase < 0 ? extent : shown.selectionBase;
            if (base == extent)
                m_edit->setCursorPosition(extent);
            else
                m_edit->setSelection(base, extent - base);
            m_applying = false;
        }
        remember();
    }

    QLineEdit* m_edit;
    std::shared_ptr<const TextInputFormatter> m_formatter;
    TextEditValue m_last;
    bool m_applying = false;
};

QColor mutedColor()
{
    return appColors().light ? QColor(0x52525B) : QColor(0xA1A1AA);
}
} // namespace

// A second call on the same edit adds another hook beside the first; it does not replace it.
void installInputFormatter(QLineEdit* edit, std::shared_ptr<const TextInputFormatter> formatter)
{
    new FormatterHook(edit, std::move(formatter));
}

// The colours are a snapshot of the palette at the time of the call, so a theme change needs a new
// decoration.
FieldDecoration fieldDecoration(const QString& label, std::optional<Icon> icon)
{
    const AppColors& c = appColors();
    FieldDecoration d;
    d.label = label;
    d.icon = icon;
    d.muted = mutedColor();
    d.fill = style::withAlpha(c.light ? QColor(0xF6F7FA) : QColor(0x0A0B0F), 0.55);
    d.enabledBorder = c.light ? QColor(0xE2E4EA) : style::withAlpha(Qt::white, 0.12);
    d.focusedBorder = c.accent;
    d.errorBorder = c.light ? QColor(0xEF4444) : QColor(0xF87171);
    return d;
}

// ---------------------------------------------------------------------------------------------

DecoratedTextField::DecoratedTextField(const FieldDecoration& decoration, QWidget* parent)
    : QWidget(parent), m_decoration(decoration), m_float(new ValueAnimation(this, 0))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    // The top margin places the child box exactly over the outline that boxRect describes.
    column->setContentsMargins(0, kLabelOverhang, 0, 0);
    column->setSpacing(4);
    auto* box = new QWidget(this);
    box->setFixedHeight(kBoxHeight);
    auto* row = new QHBoxLayout(box);
    row->setSpacing(4);
    m_edit = new QLineEdit(box);
    makeBoxlessEditor(m_edit);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    column->addWidget(box);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(appFont(style::kErrorTextSize, 500));
    m_error->setContentsMargins(kTextInset, 0, kTextInset, 0);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { refreshDecoration(); });
    // Label, icon and error text are carried over; all other values come fresh from
    // fieldDecoration.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        const FieldDecoration fresh = fieldDecoration(m_decoration.label, m_decoration.icon);
        const QString error = m_decoration.errorText;
        m_decoration = fresh;
        m_decoration.errorText = error;
        refreshDecoration();
    });
    setTextSize(m_textSize);
    layoutBox();
    refreshDecoration();
    // A new edit is empty and unfocused, so the label starts at 0, inside the box.
    m_float->setValue(isLabelFloating() ? 1 : 0);
}

// The hint is kept in a property because refreshDecoration blanks the placeholder while the label
// rests there, and needs the text again later.
void DecoratedTextField::setHint(const QString& hint)
{
    m_edit->setProperty("orvexHint", hint);
    refreshDecoration();
}

// A text that is not empty also makes isMarked true, which turns border and label red; an empty
// one clears both unless setMarked still holds.
void DecoratedTextField::setErrorText(const QString& error)
{
    m_decoration.errorText = error;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    refreshDecoration();
}

void DecoratedTextField::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void DecoratedTextField::setLabel(const QString& label)
{
    m_decoration.label = label;
    update();
}

void DecoratedTextField::setIcon(std::optional<Icon> icon)
{
    m_decoration.icon = icon;
    // The text starts further in when there is an icon, so the margins change with it.
    layoutBox();
    update();
}

void DecoratedTextField::setTrailing(QWidget* trailing)
{
    // Without this check, setting the current widget again would delete it and then add the dead
    // pointer to the row.
    if (trailing == m_trailing)
        return;
    // The field owns its trailing widget. The pointer is a QPointer, so one destroyed elsewhere
    // reads as null and the delete does nothing.
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        static_cast<QHBoxLayout*>(m_edit->parentWidget()->layout())->addWidget(trailing, 0, Qt::AlignVCenter);
    layoutBox();
}

void DecoratedTextField::setTextSize(qreal size)
{
    m_textSize = size;
    m_edit->setFont(appFont(size, 600));
}

// Has to run again whenever the icon, the trailing widget or the layout direction changes.
void DecoratedTextField::layoutBox()
{
    // With the default icon size of 18 the text starts at 12 + 18 + 10 = 40, otherwise at 14; the
    // paint code uses the same sum for the resting label.
    const int start = m_decoration.icon ? kIconStart + int(m_decoration.iconSize) + 10 : kTextInset;
    const int end = m_trailing ? 6 : kTextInset;
    // Logical margins: the start is on the right in a right-to-left field.
    const QRect box(0, 0, width(), kBoxHeight);
    const QRect inner = QStyle::visualRect(layoutDirection(), box, box.adjusted(start, 0, -end, 0));
    // In a field 300 wide with icon and trailing widget, the left and right margins are 40 and 6,
    // or 6 and 40 when mirrored.
    m_edit->parentWidget()->layout()->setContentsMargins(inner.left(), 8, box.right() - inner.right(), 4);
    // Start-aligned in the reading direction, also for digits, addresses and passwords in an Arabic
    // form.
    m_edit->setAlignment(Qt::AlignVCenter | startAlignment(layoutDirection()));
}

bool DecoratedTextField::isLabelFloating() const
{
    return m_focused || !m_edit->text().isEmpty();
}

// An error wins over focus, and focus over the plain border; under an error, focus changes only
// the width.
QPen DecoratedTextField::borderPen() const
{
    const FieldDecoration& d = m_decoration;
    if (isMarked())
        return QPen(d.errorBorder, m_focused ? d.focusedErrorBorderWidth : d.errorBorderWidth);
    if (m_focused)
        return QPen(d.focusedBorder, d.focusedBorderWidth);
    return QPen(d.enabledBorder, d.enabledBorderWidth);
}

void DecoratedTextField::refreshDecoration()
{
    // The hint shows only once the label has moved out of the way.
    const QString hint = m_edit->property("orvexHint").toString();
    m_edit->setPlaceholderText(m_focused || m_decoration.label.isEmpty() ? hint : QString());
    QPalette p = m_error->palette();
    p.setColor(QPalette::WindowText, m_decoration.errorBorder);
    m_error->setPalette(p);
    QPalette ep = m_edit->palette();
    ep.setColor(QPalette::PlaceholderText, m_decoration.muted);
    ep.setColor(QPalette::Text, appColors().text);
    m_edit->setPalette(ep);
    const qreal target = isLabelFloating() ? 1 : 0;
    // This runs on each text change, so the target is compared first; otherwise typing would keep
    // restarting the 150 ms move.
    if (m_float->target() != target)
        m_float->animateTo(target, std::chrono::milliseconds(150), easingCurve(Curve::fastOutSlowIn));
    update();
}

bool DecoratedTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Compared with the stored state so that focusChanged is emitted only on a real change,
        // and after m_focused and the look are up to date. The event itself goes on to the edit.
        const bool focused = m_edit->hasFocus();
        if (focused != m_focused) {
            m_focused = focused;
            refreshDecoration();
            emit focusChanged(focused);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DecoratedTextField::changeEvent(QEvent* event)
{
    // The margins and the alignment were computed for the old direction; the painted parts are
    // mirrored anew at each paint.
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutBox();
    QWidget::changeEvent(event);
}

QRectF DecoratedTextField::boxRect() const
{
    // The half pixel centres the thin line on a pixel row and keeps it inside the widget: at width
    // 300 the outline runs from 0.5 to 299.5 across and from 7.5 to 56.5 down.
    return QRectF(0.5, kLabelOverhang + 0.5, width() - 1, kBoxHeight - 1);
}

void DecoratedTextField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const FieldDecoration& d = m_decoration;
    const QRectF box = boxRect();

    p.setPen(Qt::NoPen);
    p.setBrush(d.fill);
    p.drawRoundedRect(box, d.radius, d.radius);

    // The label moves from the text line into the top border and shrinks a little on its way.
    const qreal f = m_float->value();
    const qreal restSize = d.labelSize + 1;
    const qreal floatSize = d.labelSize - 0.5;
    // With the default label size of 12 the text shrinks from 13 to 11.5, and is 12.25 halfway.
    QFont labelFont = appFont(restSize + (floatSize - restSize) * f, f > 0.5 ? 600 : 500);
    const QFontMetricsF fm(labelFont);
    const qreal labelWidth = d.label.isEmpty() ? 0 : fm.horizontalAdvance(d.label);
    const qreal restStart = d.icon ? kIconStart + d.iconSize + 10 : kTextInset;
    const qreal floatStart = kTextInset - 2;
    const qreal start = restStart + (floatStart - restStart) * f;
    // The box's margins of 8 above and 4 below put the typed text 2 px under the middle, and the
    // resting label shares that line. Its centre goes from 34 to the border at 7.5, passing 20.75
    // halfway.
    const qreal restCentre = box.center().y() + 2;
    const qreal centreY = restCentre + (box.top() - restCentre) * f;
    const QRectF labelRect
        = visualRect(layoutDirection(), rect(), QRectF(start, centreY - fm.height() / 2, labelWidth, fm.height()));

    QPen pen = borderPen();
    p.save();
    // The fill is translucent, so the border cannot be painted over behind the label; it is left
    // out there by clipping. The save and restore around it keep the clip from cutting off the
    // label drawn below.
    if (f > 0 && labelWidth > 0) {
        const QRectF gap = labelRect.adjusted(-d.labelGap, 0, d.labelGap, 0);
        QRegion clip(rect());
        clip -= QRegion(gap.toAlignedRect());
        p.setClipRegion(clip);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, d.radius, d.radius);
    p.restore();

    if (d.icon) {
        const QRectF iconRect = visualRect(
            layoutDirection(), rect(), QRectF(kIconStart, box.center().y() - d.iconSize / 2, d.iconSize, d.iconSize));
        paintIcon(p, iconRect, *d.icon, d.muted, d.iconSize);
    }
    if (labelWidth > 0) {
        QColor labelColor = d.muted;
        // Same precedence as borderPen, so label and border agree in colour.
        if (isMarked())
            labelColor = d.errorBorder;
        else if (m_focused)
            labelColor = d.focusedBorder;
        p.setFont(labelFont);
        p.setPen(labelColor);
        p.drawText(labelRect, Qt::AlignCenter, d.label);
    }
}

// ---------------------------------------------------------------------------------------------

PasswordField::PasswordField(const QString& label, QWidget* parent)
    : DecoratedTextField(fieldDecoration(label, Icon::lock), parent)
{
    // The text reads left to right whatever the interface language; the lock, the label and the eye
    // stand where they stand in the fields beside it.
    lineEdit()->setLayoutDirection(Qt::LeftToRight);
    setTextSize(13);
    lineEdit()->setEchoMode(QLineEdit::Password);
    lineEdit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    auto* toggle = new IconButton(Icon::visibility, 19, this);
    toggle->setColor(mutedColor());
    // A click on the eye leaves the focus in the edit, so typing goes on and the label does not
    // move.
    toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle = toggle;
    setTrailing(toggle);
    connect(toggle, &QAbstractButton::clicked, this, [this] { setRevealed(!m_visible); });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // Calling an empty std::function would throw, and the callback is optional.
        if (m_onChanged)
            m_onChanged(text);
    });
    // The keyboard action is "next": Enter moves on to the following field.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, toggle, [toggle] { toggle->setColor(mutedColor()); });
    // Applies the current state again only to pick the tooltip in the new language.
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { setRevealed(m_visible); });
    // Needs m_toggle and gives the button its first icon and tooltip.
    setRevealed(false);
}

// Icon and tooltip name what the next click does, not the present state: a revealed password shows
// the "off" icon and "Hide".
void PasswordField::setRevealed(bool visible)
{
    m_visible = visible;
    lineEdit()->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    auto* toggle = static_cast<IconButton*>(m_toggle);
    toggle->setIcon(visible ? Icon::visibilityOff : Icon::visibility);
    toggle->setToolTip(visible ? pickByLanguage(QStringLiteral("إخفاء"), QStringLiteral("Hide"))
                               : pickByLanguage(QStringLiteral("إظهار"), QStringLiteral("Show")));
}

} // namespace orvex
