/*
 * Builds a text input with a label above a box that holds an icon, a gap and an editor. The line
 * count given at construction decides whether the editor is a QLineEdit or a TextArea, and later
 * calls branch on which one exists. Focus, error, icon and theme changes lead to refresh(), which
 * sets the colours and asks the box to repaint. One event filter serves both sides: it notices
 * focus changes of the editor and replaces the box's painting with paintBox(). LabeledTextField
 * adds a change callback and decides what Return does.
 */
#include "app/kit/boxed_field.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvex {

namespace {
constexpr qreal kBoxRadius = 14;
// Least height of the box around a one-line editor; setMinimumBoxHeight() cannot go below it.
constexpr int kSingleLineBox = 48;

} // namespace

// The field's icon, following the focus colour.
class BoxIcon final : public QWidget
{
public:
    // The fixed size matches the size of 20 passed to paintIcon().
    explicit BoxIcon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }
    void set(Icon icon, const QColor& color)
    {
        m_icon = icon;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, rect(), m_icon, m_color, 20);
    }

private:
    Icon m_icon = Icon::edit;
    QColor m_color;
};

BoxedTextField::BoxedTextField(const QString& label, std::optional<Icon> icon, int lines, QWidget* parent)
    : QWidget(parent), m_iconGlyph(icon), m_lines(std::max(1, lines))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new QLabel(label, this);
    // Plain text keeps QLabel from reading markup in a label as formatting.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(appFont(12, 600));
    m_label->setContentsMargins(2, 0, 2, 0);
    // A hidden label drops out of the layout together with the spacing below it, so an unlabelled
    // field is only as tall as its box.
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label);

    m_box = new QWidget(this);
    m_box->installEventFilter(this);
    m_row = new QHBoxLayout(m_box);
    m_row->setContentsMargins(14, 10, 14, 10);
    m_row->setSpacing(0);
    m_icon = new BoxIcon(m_box);
    m_row->addWidget(m_icon, 0, m_lines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    // This gap has to stay the second item of the row, because refresh() finds it at index 1.
    m_row->addSpacing(10);
    if (m_lines > 1) {
        m_area = new TextArea(m_box);
        makeBoxlessEditor(m_area);
        m_area->setFont(appFont(14, 500));
        m_area->document()->setDocumentMargin(0);
        const int lineHeight = QFontMetrics(m_area->font()).lineSpacing();
        // Tall enough for the given number of lines, with 4 pixels to spare. The document margin
        // is set to 0 above so that it takes none of this height.
        m_area->setFixedHeight(lineHeight * m_lines + 4);
        m_area->installEventFilter(this);
        // QTextEdit's signal carries no text, so it is read here to give both editors the same
        // textChanged signal. Both also report changes made through setText().
        connect(m_area, &QTextEdit::textChanged, this, [this] { emit textChanged(text()); });
        m_row->addWidget(m_area, 1);
    } else {
        m_line = new QLineEdit(m_box);
        makeBoxlessEditor(m_line);
        m_line->setFont(appFont(14, 600));
        m_line->installEventFilter(this);
        connect(m_line, &QLineEdit::textChanged, this, &BoxedTextField::textChanged);
        m_row->addWidget(m_line, 1);
        m_box->setMinimumHeight(kSingleLineBox);
    }
    column->addWidget(m_box);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    alignEditor();
    // Comes last because it uses the label, icon, row and editor created above.
    refresh();
}

QWidget* BoxedTextField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_area;
}

QString BoxedTextField::text() const
{
    return m_line ? m_line->text() : m_area->toPlainText();
}

void BoxedTextField::setText(const QString& text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_area->setPlainText(text);
}

void BoxedTextField::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

void BoxedTextField::setHint(const QString& hint)
{
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_area->setPlaceholderText(hint);
}

void BoxedTextField::setIcon(std::optional<Icon> icon)
{
    m_iconGlyph = icon;
    refresh();
}

void BoxedTextField::setTrailing(QWidget* trailing)
{
    // Without this check, passing the current widget again would delete it and then add it to the
    // row. A different widget replaces the old one, which is deleted; null only removes it.
    if (trailing == m_trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (trailing) {
        m_row->addSpacing(6);
        m_row->addWidget(trailing, 0, m_lines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    }
}

void BoxedTextField::setMinimumBoxHeight(int height)
{
    // A height of 30 becomes 48 for a one-line field but stays 30 for a multi-line one.
    m_box->setMinimumHeight(std::max(height, m_line ? kSingleLineBox : 0));
}

void BoxedTextField::setErrorState(bool error)
{
    if (error == m_error)
        return;
    m_error = error;
    refresh();
}

// An error takes precedence over focus for the colour, while focus still sets the width: 1.5 with
// focus and 1 without, with or without an error.
QPen BoxedTextField::borderPen() const
{
    const AppColors& c = appColors();
    if (m_error)
        return QPen(c.error, m_focused ? 1.5 : 1);
    if (m_focused)
        return QPen(c.accent, 1.5);
    return QPen(c.light ? QColor(0xD4D6DD) : style::withAlpha(Qt::white, 0.14), 1);
}

void BoxedTextField::refresh()
{
    const AppColors& c = appColors();
    const QColor active = m_error ? c.error : c.accent;
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, m_focused ? active : c.secondaryText);
    m_label->setPalette(lp);
    m_icon->setVisible(m_iconGlyph.has_value());
    if (m_iconGlyph)
        m_icon->set(*m_iconGlyph, m_focused ? active : c.secondaryText);
    // Without an icon its gap goes too.
    if (QLayoutItem* gap = m_row->itemAt(1); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(m_iconGlyph ? 10 : 0, 0);
    // A changed spacer size takes effect only once the layout is invalidated.
    m_row->invalidate();
    QPalette ep = editor()->palette();
    ep.setColor(QPalette::Text, c.text);
    ep.setColor(QPalette::PlaceholderText, c.secondaryText);
    editor()->setPalette(ep);
    // Leads to a paint event of the box, which eventFilter() hands to paintBox().
    m_box->update();
}

bool BoxedTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Asks the editor instead of trusting the event type, so a FocusOut sent while the editor
        // keeps the focus, as when a popup opens, changes nothing. The colours are updated before
        // focusChanged() is emitted.
        const bool focused = editor()->hasFocus();
        if (focused != m_focused) {
            m_focused = focused;
            refresh();
            emit focusChanged(focused);
        }
    } else if (watched == m_box && event->type() == QEvent::Paint) {
        paintBox();
        // Returning true ends the event here, so the box does not paint itself over the result.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BoxedTextField::alignEditor()
{
    // Start-aligned in the reading direction, also for digits and addresses in an Arabic form;
    // an editor given its own direction (amounts) keeps its own alignment.
    if (m_line && !m_line->testAttribute(Qt::WA_SetLayoutDirection))
        m_line->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void BoxedTextField::changeEvent(QEvent* event)
{
    // The direction can change after construction, and the absolute alignment does not follow by
    // itself.
    if (event->type() == QEvent::LayoutDirectionChange)
        alignEditor();
    QWidget::changeEvent(event);
}

void BoxedTextField::paintBox()
{
    QPainter p(m_box);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QPen pen = borderPen();
    // The outline is centred on its path, so the rectangle is inset by half the pen's width: 0.75
    // for a pen of 1.5. Otherwise the outer half would be cut off at the box's edge.
    const QRectF r
        = QRectF(m_box->rect()).adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c.inputFill);
    p.drawRoundedRect(r, kBoxRadius, kBoxRadius);
    // The focus tint is translucent and lies over the plain fill; the outline comes last so that
    // neither covers it.
    if (m_focused) {
        p.setBrush(style::withAlpha(m_error ? c.error : c.accent, c.light ? 0.04 : 0.08));
        p.drawRoundedRect(r, kBoxRadius, kBoxRadius);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, kBoxRadius, kBoxRadius);
}

// ---------------------------------------------------------------------------------------------

LabeledTextField::LabeledTextField(
    const QString& label, const QString& hint, std::optional<Icon> icon, int lines, QWidget* parent)
    : BoxedTextField(label, icon, lines, parent)
{
    setHint(hint);
    connect(this, &BoxedTextField::textChanged, this, [this](const QString& text) {
        // The callback is looked up at each change, so it can be set after construction or left
        // empty.
        if (m_onChanged)
            m_onChanged(text);
    });
    // Only a one-line field has this signal; in a multi-line one Return starts a new line. The
    // action is read when the key is pressed, and any action but `done` moves the focus on.
    if (QLineEdit* edit = lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (m_action == Action::done)
                emit submitted(text());
            else
                focusNextChild();
        });
}

void LabeledTextField::setObscured(bool obscured)
{
    // A multi-line field has no line edit, so the call does nothing there.
    if (QLineEdit* edit = lineEdit())
        edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void LabeledTextField::setInputHints(Qt::InputMethodHints hints)
{
    // Replaces the whole set of hints, including those QLineEdit adds for password entry, so it
    // matters whether this runs before or after setObscured().
    editor()->setInputMethodHints(hints);
}

} // namespace orvex
