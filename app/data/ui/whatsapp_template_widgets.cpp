/*
 * Builds the widgets for editing message templates and previewing them as chat bubbles. The
 * editors and chips work on a TemplateTextEdit handed in by the caller: a chip tap goes through
 * insertAtCursor, which rewrites the field, and the field's textChanged signal then updates its
 * height, the character count and the alert preview. The previews pass their text to a
 * PreviewBubble, which measures and paints with the same layout steps, so those two must change
 * together. The alert card's switch and edit button, when tapped, just report the wish through
 * callbacks; the caller answers with setEnabledValue or setEditorOpen, which change what is shown.
 * Right-to-left layouts are handled by computing positions left to right and mirroring them when
 * painting or hit-testing.
 */
#include "app/data/ui/whatsapp_template_widgets.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/flow_row.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

bool arabicUi(const QString& language)
{
    return normalizeLanguage(language) == u"ar";
}

// A placeholder chip: a rounded, accent-tinted pill.
class PlaceholderChipButton final : public QAbstractButton
{
public:
    explicit PlaceholderChipButton(const QString& label, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus); // a tap must leave the field's selection as it is
        repaintOnThemeChange(this);
    }
    // Measures with the same font paintEvent draws with; a change to one needs the other. The 22
    // extra pixels leave 11 on either side of the text, and the height of 30 is twice the corner
    // radius of 15, which gives fully round ends.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(appFont(12, 600));
        return {fm.horizontalAdvance(text()) + 22, 30};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = appColors().accent;
        p.setPen(QPen(style::withAlpha(accent, 0.35), 1));
        p.setBrush(style::withAlpha(accent, isDown() ? 0.20 : 0.10));
        // The half-pixel inset centres the one-pixel pen inside the widget, so the outline is
        // neither blurred nor cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        p.setPen(accent);
        p.setFont(appFont(12, 600));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Chips whose label is the very text they insert, in the form the token has in the given language.
QList<ChipWrap::Chip> tokenChips(const QStringList& placeholders, const QString& language)
{
    QList<ChipWrap::Chip> chips;
    for (const QString& placeholder : placeholders) {
        const QString token = placeholderToken(placeholder, language);
        chips.append({token, token});
    }
    return chips;
}

// The bordered box that holds an editor's field, divider and chips.
void paintEditorBox(QWidget* w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().inputFill);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), style::kInputRadius, style::kInputRadius);
}

// Returned without a parent; the layout it is added to gives it one, and with it an owner.
QFrame* thinDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // The line is just a widget filled with its palette's Window colour, so without this flag
    // nothing would be drawn.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, appColors().border);
    line->setPalette(pal);
    return line;
}

QColor chatBackground()
{
    return appColors().light ? QColor(0xEFE7DE) : QColor(0x0B141A);
}

QColor bubbleFill(PreviewBubble::Side side)
{
    const bool light = appColors().light;
    if (side == PreviewBubble::Side::outgoing)
        return light ? QColor(0xD9FDD3) : QColor(0x005C4B);
    return light ? QColor(Qt::white) : QColor(0x202C33);
}

QColor bubbleInk()
{
    return appColors().light ? QColor(0x111B21) : QColor(0xE9EDEF);
}

} // namespace

TemplateTextEdit::TemplateTextEdit(QWidget* parent) : TextArea(parent)
{
    makeBoxlessEditor(this);
    setFont(appFont(13.5, 500));
    // Tab moves on to the next widget instead of putting a tab character into the template.
    setTabChangesFocus(true);
    // Connected before an editor can add its own handler, and Qt runs handlers in connection
    // order, so the height is already fitted when theirs run.
    connect(this, &QTextEdit::textChanged, this, &TemplateTextEdit::fitHeight);
    // No textChanged has fired for the empty field yet, so its first height is set by hand.
    fitHeight();
}

// Before the first focus the selection keeps the defaults of TemplateEdit, because the cursor then
// sits at 0 without the user having put it there.
TemplateEdit TemplateTextEdit::edit() const
{
    TemplateEdit out;
    out.text = toPlainText();
    if (m_hadFocus) {
        const QTextCursor cursor = textCursor();
        out.selectionStart = cursor.selectionStart();
        out.selectionEnd = cursor.selectionEnd();
    }
    return out;
}

// Replaces the whole text, which emits textChanged before the caret is placed; handlers of that
// signal therefore see the new text but not yet the final caret.
void TemplateTextEdit::applyEdit(const TemplateEdit& edit)
{
    setPlainText(edit.text);
    QTextCursor cursor = textCursor();
    // setPlainText resets the cursor, so the caret is set afterwards. The clamp keeps it inside
    // the new text: with 10 characters, an end of 14 becomes 10 and an end of -1 becomes 0. Moving
    // the anchor along with it leaves no selection.
    cursor.setPosition(std::clamp(edit.selectionEnd, 0, int(edit.text.size())));
    setTextCursor(cursor);
}

// Needs minLines <= maxLines, since fitHeight passes both to std::clamp, which is undefined for a
// reversed range.
void TemplateTextEdit::setVisibleLines(int minLines, int maxLines)
{
    m_minLines = minLines;
    m_maxLines = maxLines;
    fitHeight();
}

void TemplateTextEdit::focusInEvent(QFocusEvent* event)
{
    // Set once and not cleared on focus loss, so a caret the user has placed still counts after
    // the focus has moved elsewhere.
    m_hadFocus = true;
    TextArea::focusInEvent(event);
}

// Fixes the height to the wrapped line count, kept within the limits. With limits of 5 and 10, a
// text of 2 lines gets room for 5 and one of 14 lines gets room for 10.
void TemplateTextEdit::fitHeight()
{
    // Arabic lines come from a fallback font that runs taller than the Latin one.
    QTextLayout probe(u"Ag \u0623\u0628"_s, font());
    probe.beginLayout();
    QTextLine probeLine = probe.createLine();
    // Wide enough to keep the short sample on one line; the line has no usable height until it has
    // been given a width.
    probeLine.setLineWidth(1000);
    // Takes the taller of the font's own spacing and the mixed-script sample, so that Arabic lines
    // are not clipped.
    const int lineHeight = std::max(QFontMetrics(font()).lineSpacing(), int(std::ceil(probeLine.height())));
    probe.endLayout();
    const int lines = std::clamp(visualLineCount(), m_minLines, m_maxLines);
    const int margins = int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(lines * lineHeight + margins + 6);
}

// Reads the field's text and selection, lets the overload for TemplateEdit work out the result,
// and writes it back. The callback comes last, so it finds the new text and the caret in place.
void insertAtCursor(TemplateTextEdit* controller, const QString& token, const std::function<void()>& onChanged)
{
    // Chips pass a guarded pointer here, which is null once the field has been destroyed.
    if (!controller)
        return;
    controller->applyEdit(insertAtCursor(controller->edit(), token));
    if (onChanged)
        onChanged();
}

ChipWrap::ChipWrap(
    TemplateTextEdit* controller, const QList<Chip>& chips, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowRow(this, 6);
    // The chips do not own the field, so each click handler holds a QPointer that turns null if
    // the field goes first.
    QPointer<TemplateTextEdit> field(controller);
    for (const Chip& chip : chips) {
        auto* button = new PlaceholderChipButton(chip.label);
        // Lets the inserted text be read from the button even where the label differs from it.
        button->setProperty("token", chip.token);
        // The token is copied into the handler because the loop reference is gone by the time of a
        // click. Naming this widget as the context ends the connection when it is destroyed.
        connect(button, &QAbstractButton::clicked, this,
            [field, token = chip.token, onChanged] { insertAtCursor(field.data(), token, onChanged); });
        flow->addWidget(button);
        m_chips.append(button);
    }
}

CampaignTemplateEditor::CampaignTemplateEditor(
    TemplateTextEdit* controller, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
{
    const QString lang = languageCodeOf();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(8);
    // The field must not be null here. Adding it to the layout below also makes this editor its Qt
    // parent.
    controller->setVisibleLines(5, 10);
    col->addWidget(controller);
    connect(controller, &QTextEdit::textChanged, this, [onChanged] {
        if (onChanged)
            onChanged();
    });
    col->addWidget(thinDivider());
    m_chips = new ChipWrap(controller, tokenChips(reminderPlaceholders(), lang), onChanged);
    col->addWidget(m_chips);
    repaintOnThemeChange(this);
}

void CampaignTemplateEditor::paintEvent(QPaintEvent*)
{
    paintEditorBox(this);
}

AlertTemplateEditor::AlertTemplateEditor(TemplateTextEdit* controller, const QStringList& placeholders,
    const QString& language, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_language(language)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(8);
    // Like the campaign editor, this needs a field that is not null and becomes its Qt parent
    // through the layout.
    controller->setVisibleLines(7, 12);
    col->addWidget(controller);
    col->addWidget(thinDivider());
    m_chips = new ChipWrap(controller, tokenChips(placeholders, language), onChanged);
    col->addWidget(m_chips);
    m_count = plainTextLabel(QString(), 11, 500, appColors().secondaryText);
    m_count->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    col->addWidget(m_count);
    // The count is renewed before the callback, so a caller that reads it there gets the current
    // number.
    connect(controller, &QTextEdit::textChanged, this, [this, onChanged] {
        m_count->setText(countText());
        if (onChanged)
            onChanged();
    });
    // The field may already hold text, and no signal announces that, so the first count is set
    // directly.
    m_count->setText(countText());
    repaintOnThemeChange(this);
}

// Counts UTF-16 units, not visible characters: a line break adds 1 and an emoji outside the basic
// plane adds 2. A destroyed field counts as 0.
QString AlertTemplateEditor::countText() const
{
    const qsizetype length = m_controller ? m_controller->toPlainText().size() : 0;
    return QString::number(length) + u' ' + (arabicUi(m_language) ? u"حرف"_s : u"characters"_s);
}

void AlertTemplateEditor::paintEvent(QPaintEvent*)
{
    paintEditorBox(this);
}

PlaceholderChips::PlaceholderChips(
    TemplateTextEdit* controller, WhatsAppTemplateKind kind, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
{
    const QString lang = languageCodeOf();
    QList<ChipWrap::Chip> chips;
    for (const PlaceholderChip& chip : placeholderChipsOf(kind)) {
        const QString token = placeholderToken(chip.token, lang);
        // Outside Arabic the label joins the translated name and the raw token of the chip, while
        // the text inserted is the one placeholderToken returned for the language.
        const QString label = arabicUi(lang) ? token : appText(lang, chip.labelKey) + u' ' + chip.token;
        chips.append({label, token});
    }
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_chips = new ChipWrap(controller, chips, std::move(onChanged));
    col->addWidget(m_chips);
}

// The slide starts at the number of the given kind, so the highlight is in its place from the
// first paint instead of travelling there.
TemplateKindTabs::TemplateKindTabs(
    WhatsAppTemplateKind kind, std::function<void(WhatsAppTemplateKind)> onSelect, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_onSelect(std::move(onSelect)), m_slide(new ValueAnimation(this, int(kind)))
{
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

TemplateKindTabs::~TemplateKindTabs() = default;

// Does not call the selection callback, so a caller can use it to bring the tabs in line with its
// own state without hearing an echo. Setting the current kind again leaves a running slide alone.
void TemplateKindTabs::setKind(WhatsAppTemplateKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_slide->animateTo(int(kind), 200ms, easingCurve(Curve::easeOutCubic));
}

void TemplateKindTabs::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString lang = languageCodeOf();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().card);
    p.drawRoundedRect(frame, 12, 12);
    // Leaves 4 pixels at both ends and splits the rest in three. At a width of 308 a segment is
    // 100 wide, and a slide value of 0.5 puts the highlight at x = 54, halfway between the first
    // two tabs.
    const qreal segment = (width() - 8) / 3.0;
    const Qt::LayoutDirection dir = layoutDirection();
    const QRectF selected(4 + m_slide->value() * segment, 4, segment, height() - 8);
    QLinearGradient gradient(selected.topLeft(), selected.topRight());
    const QList<QColor> colors = accentGradientColors();
    // Spreads the stops evenly, so three colours land at 0, 0.5 and 1. A single colour gets stop
    // 0, which avoids a division by zero.
    for (int i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0 : qreal(i) / (colors.size() - 1), colors[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QStyle::visualRect(dir, rect(), selected.toRect()), 9, 9);
    // The column comes from the number of the kind, whereas a click looks the kind up by its index
    // in kWhatsAppTemplateKinds. The enum values and the array order must therefore agree, or a
    // tap would choose another tab than the one drawn there.
    for (const WhatsAppTemplateKind k : kWhatsAppTemplateKinds) {
        const QRect cell
            = QStyle::visualRect(dir, rect(), QRectF(4 + int(k) * segment, 4, segment, height() - 8).toRect());
        const bool on = k == m_kind;
        p.setPen(on ? QColor(Qt::white) : appColors().secondaryText);
        p.setFont(appFont(13, on ? 700 : 600));
        p.drawText(cell, Qt::AlignCenter, appText(lang, templateKindTextKey(k)));
    }
}

void TemplateKindTabs::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the tabs cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    qreal x = event->position().x();
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x;
    // Undoes the geometry of paintEvent, with x already mirrored for right-to-left. At a width of
    // 308, x = 150 gives 1, the middle tab; x = 306 lies in the end margin and gives 3, which the
    // clamp brings back to 2.
    const int index = std::clamp(int((x - 4) / ((width() - 8) / 3.0)), 0, 2);
    const WhatsAppTemplateKind chosen = kWhatsAppTemplateKinds[index];
    // The kind is changed before the callback, so kind() already returns the new one there. The
    // callback also runs when the current tab is tapped again.
    setKind(chosen);
    if (m_onSelect)
        m_onSelect(chosen);
}

PreviewBubble::PreviewBubble(Side side, QString emptyText, QWidget* parent)
    : QWidget(parent), m_side(side), m_emptyText(std::move(emptyText))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The text wraps, so the height follows from the width; this makes the layout ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void PreviewBubble::setText(const QString& text)
{
    m_text = text;
    m_rtl = previewIsRightToLeft(shownText());
    // New text can change the needed height, so the layout must ask again; the repaint below
    // covers the case where the size stays the same.
    updateGeometry();
    update();
}

QString PreviewBubble::shownText() const
{
    return m_text.isEmpty() ? m_emptyText : m_text;
}

// One direction and alignment serve the whole message, so a Latin paragraph within a right-to-left
// message still lines up on the right. The wrap mode breaks a long word or link that has no break
// point instead of letting it run out of the bubble.
QTextOption PreviewBubble::textOption() const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(m_rtl ? Qt::AlignRight : Qt::AlignLeft);
    return option;
}

// Returns the space the wrapped text really takes. The loop has to stay the same as the one in
// paintEvent; a different font, option or split would make the text overflow the bubble or leave a
// gap.
QSizeF PreviewBubble::textBlock(int maxTextWidth) const
{
    // Laid out as it is painted, fallback fonts included (Arabic lines run taller).
    const qreal width = std::max(40, maxTextWidth);
    qreal height = 0;
    qreal widest = 0;
    for (const QString& paragraph : shownText().split(u'\n')) {
        // QTextLayout handles one paragraph at a time, hence the split. A blank line is laid out
        // as a space, so that it keeps its height.
        QTextLayout layout(paragraph.isEmpty() ? u" "_s : paragraph, appFont(13.5, 400));
        layout.setTextOption(textOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
            // Uses the width the text fills, not the width on offer, so a short message gets a
            // narrow bubble.
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    // Rounded up with a pixel to spare, so that painting at this width does not wrap a line
    // earlier than measured here.
    return {std::ceil(widest) + 1, std::ceil(height)};
}

QRectF PreviewBubble::bubbleRect(int width) const
{
    const int maxBubble = std::min(width, m_maxWidth);
    // The 24 pixels are the side padding, 12 on either side, that paintEvent takes off again.
    const QSizeF text = textBlock(maxBubble - 24);
    const QFontMetricsF small(appFont(10.5, 500));
    const qreal timeWidth
        = m_time.isEmpty() ? 0 : small.horizontalAdvance(m_time) + (m_side == Side::outgoing ? 22 : 0);
    // The wider of text and time sets the width. In a widget 500 wide with a limit of 320, text
    // wraps at 296; if it fills just 100 and the time is narrower, the bubble is 124 wide and an
    // outgoing one starts at x = 376.
    const qreal w = std::min<qreal>(maxBubble, std::max(text.width(), timeWidth) + 24);
    // 16 is the padding of 8 above and below; a time adds its own line and a gap of 2.
    const qreal h = text.height() + 16 + (m_time.isEmpty() ? 0 : small.height() + 2);
    const bool atEnd = m_side == Side::outgoing;
    // Logical: incoming at the start, outgoing at the end; mirrored when painted.
    const qreal x = atEnd ? width - w : 0;
    return QRectF(x, 0, w, h);
}

int PreviewBubble::heightForWidth(int width) const
{
    // The 2 extra pixels leave room for the shadow, which is painted one pixel lower than the
    // bubble.
    return int(std::ceil(bubbleRect(width).height())) + 2;
}

QSize PreviewBubble::sizeHint() const
{
    return {m_maxWidth, heightForWidth(m_maxWidth)};
}

void PreviewBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect logical = bubbleRect(width()).toRect();
    const QRect box = QStyle::visualRect(layoutDirection(), rect(), logical);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 20));
    // The shadow is drawn first, so the bubble covers all of it but the lower edge.
    p.drawRoundedRect(QRectF(box).translated(0, 1), 10, 10);
    p.setBrush(bubbleFill(m_side));
    p.drawRoundedRect(QRectF(box), 10, 10);
    const QRectF textRect = QRectF(box).adjusted(12, 8, -12, -8);
    p.setPen(m_text.isEmpty() ? style::withAlpha(bubbleInk(), 0.5) : bubbleInk());
    qreal y = textRect.top();
    for (const QString& paragraph : shownText().split(u'\n')) {
        QTextLayout layout(paragraph.isEmpty() ? u" "_s : paragraph, appFont(13.5, 400));
        layout.setTextOption(textOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textRect.width());
            // Lines are placed relative to the top of the text area because draw adds that corner
            // itself. y runs on across paragraphs: after two lines of 18, the next paragraph
            // starts at 36.
            line.setPosition(QPointF(0, y - textRect.top()));
            y += line.height();
        }
        layout.endLayout();
        layout.draw(&p, textRect.topLeft());
    }
    if (m_time.isEmpty())
        return;
    const QFont small = appFont(10.5, 500);
    const QFontMetricsF fm(small);
    p.setFont(small);
    p.setPen(style::withAlpha(bubbleInk(), 0.55));
    const qreal tickRoom = m_side == Side::outgoing ? 20 : 0;
    // Placed from the right edge of the mirrored box, so the time stays at the bottom right in
    // both layout directions.
    const QRectF timeRect(box.right() - 10 - tickRoom - fm.horizontalAdvance(m_time), box.bottom() - 6 - fm.height(),
        fm.horizontalAdvance(m_time), fm.height());
    p.drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, m_time);
    if (m_side == Side::outgoing)
        paintIcon(p, QRectF(timeRect.right() + 2, timeRect.top() - 2, 18, fm.height() + 4), Icon::doneAll,
            QColor(0x53BDEB), 16);
}

ChatBubblePreview::ChatBubblePreview(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    m_bubble = new PreviewBubble(PreviewBubble::Side::outgoing, u"…"_s);
    col->addWidget(m_bubble);
    repaintOnThemeChange(this);
}

void ChatBubblePreview::setText(const QString& text)
{
    m_bubble->setText(text);
}

void ChatBubblePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chatBackground());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

SubscriberViewPreview::SubscriberViewPreview(QWidget* parent) : QWidget(parent)
{
    const QString lang = languageCodeOf();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(6);
    col->addWidget(plainTextLabel(
        arabicUi(lang) ? u"كما تصل للمشترك"_s : u"As the subscriber gets it"_s, 11, 600, appColors().secondaryText));
    m_bubble = new PreviewBubble(PreviewBubble::Side::incoming, u"…"_s);
    // A sample time that does not change. It is set while the widget is being built, because
    // setTime itself neither asks for a new layout nor repaints.
    m_bubble->setTime(u"10:30"_s);
    col->addWidget(m_bubble);
    repaintOnThemeChange(this);
}

void SubscriberViewPreview::setText(const QString& text)
{
    m_bubble->setText(text);
}

void SubscriberViewPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At most 72% of the window it shows in.
    const QWidget* top = window();
    // In a window 1000 wide the limit is 720. bubbleRect also caps the bubble at its own widget's
    // width, so a narrow column still holds it.
    m_bubble->setMaxBubbleWidth(int((top ? top->width() : width()) * 0.72));
}

void SubscriberViewPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chatBackground());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

ReceiptPreviewCard::ReceiptPreviewCard(QWidget* parent) : QWidget(parent)
{
    const QString lang = languageCodeOf();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard;
    card->setPadding(style::kCardPadding);
    outer->addWidget(card);
    auto* title = new QHBoxLayout;
    auto* eye = new IconLabel(Icon::visibility, 18);
    title->addWidget(eye);
    title->addWidget(plainTextLabel(appText(lang, "wa_preview"), 14, 700, appColors().text), 1);
    card->contentLayout()->addLayout(title);
    QLabel* note = wrappedTextLabel(appText(lang, "wa_preview_sample_note"), 11.5, 500, appColors().secondaryText);
    // Keeps the note to two lines of its font, with 2 pixels to spare.
    note->setMaximumHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 2);
    card->contentLayout()->addWidget(note);
    card->contentLayout()->addSpacing(6);
    auto* chat = new QWidget;
    auto* chatCol = new QVBoxLayout(chat);
    chatCol->setContentsMargins(10, 10, 10, 10);
    m_bubble = new PreviewBubble(PreviewBubble::Side::outgoing, u"—"_s);
    m_bubble->setObjectName(u"receiptPreview"_s);
    m_bubble->setMaxBubbleWidth(320);
    const QTime now = appClock().now().time();
    // Turns 24 hours into 12: 0 and 12 both become 12, and 13 becomes 1. With the padded minutes
    // below, 13:05 reads "1:05". The clock is read once, when the card is built.
    const int hour = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    m_bubble->setTime(u"%1:%2"_s.arg(hour).arg(now.minute(), 2, 10, QChar(u'0')));
    chatCol->addWidget(m_bubble);
    chat->setAutoFillBackground(true);
    QPalette pal = chat->palette();
    pal.setColor(QPalette::Window, chatBackground());
    chat->setPalette(pal);
    card->contentLayout()->addWidget(chat);
}

void ReceiptPreviewCard::setText(const QString& text)
{
    m_bubble->setText(text);
}

// Both animations start at 0, which stands for a closed editor and the border colour of a disabled
// alert.
AlertToggleCard::AlertToggleCard(Setup setup, TemplateTextEdit* controller, QWidget* parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_controller(controller),
      m_grow(new ValueAnimation(this, 0)),
      m_border(new ValueAnimation(this, 0))
{
    const bool arabic = arabicUi(m_setup.language);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 12);
    col->setSpacing(10);

    m_header = new QWidget;
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new IconLabel(m_setup.icon, 20);
    icon->setColor(m_setup.color);
    icon->setFixedSize(40, 40);
    // The icon shares the header's filter. Since the filter consumes the release, a tap on the
    // icon does not go on to the header and ask twice.
    icon->installEventFilter(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainTextLabel(m_setup.title, 14, 700, appColors().text));
    texts->addWidget(wrappedTextLabel(m_setup.description, 11.5, 500, appColors().secondaryText));
    row->addLayout(texts, 1);
    m_switch = new AppSwitch;
    m_switch->setCheckable(true);
    // The button has flipped itself by the time this runs, so the wish is noted and the switch put
    // back to the state that holds. Tapping a disabled alert reports true, yet the switch stays
    // off until the owner calls setEnabledValue(true). setChecked does not emit clicked, so this
    // does not call itself.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        const bool asked = m_switch->isChecked();
        m_switch->setChecked(m_enabled);
        if (m_onToggle)
            m_onToggle(asked);
    });
    row->addWidget(m_switch, 0, Qt::AlignTop);
    col->addWidget(m_header);

    m_preview = new SubscriberViewPreview;
    col->addWidget(m_preview);

    m_editButton = new WaButton(QString(), WaButton::Look::text, m_setup.color, Icon::edit);
    m_editButton->setObjectName(u"editToggle"_s);
    m_editButton->setText(arabic ? u"تعديل نص الرسالة"_s : u"Edit the text"_s);
    connect(m_editButton, &QAbstractButton::clicked, this, [this] {
        if (m_onEditToggle)
            m_onEditToggle();
    });
    col->addWidget(m_editButton, 0, Qt::AlignLeading);

    m_editorBox = new QWidget;
    auto* boxCol = new QVBoxLayout(m_editorBox);
    boxCol->setContentsMargins(0, 0, 0, 0);
    // The preview is renewed first, so it matches the field by the time the owner's callback runs.
    m_editor = new AlertTemplateEditor(controller, m_setup.placeholders, m_setup.language, [this] {
        refreshPreview();
        if (m_onChanged)
            m_onChanged();
    });
    boxCol->addWidget(m_editor);
    m_editorBox->setMaximumHeight(0);
    m_editorBox->hide();
    col->addWidget(m_editorBox);
    // Opens the box in step with the animation: with an editor 200 high, a value of 0.5 caps it at
    // 100. At 1 the cap is lifted, so the field can go on growing with its text.
    connect(m_grow, &ValueAnimation::valueChanged, this, [this](qreal v) {
        const int full = m_editor->sizeHint().height();
        m_editorBox->setMaximumHeight(v >= 1 ? QWIDGETSIZE_MAX : int(full * v));
        m_editorBox->setVisible(v > 0);
    });
    // Settles the end state: open without a cap, or closed and hidden.
    connect(m_grow, &ValueAnimation::finished, this, [this] {
        const qreal v = m_grow->value();
        m_editorBox->setMaximumHeight(v >= 1 ? QWIDGETSIZE_MAX : 0);
        m_editorBox->setVisible(v > 0);
    });
    // Must come after the switch, the preview and the border animation exist, as it uses all
    // three.
    setEnabledValue(false);
    refreshPreview();
    repaintOnThemeChange(this);
}

AlertToggleCard::~AlertToggleCard() = default;

// Defined here because the header just declares WaButton, and turning it into its base class needs
// the full type.
QAbstractButton* AlertToggleCard::editToggle() const
{
    return m_editButton;
}

// Applies the state without calling the toggle callback, so an owner can answer a request with it
// and not set off another.
void AlertToggleCard::setEnabledValue(bool enabled)
{
    m_enabled = enabled;
    m_switch->setChecked(enabled);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_preview->graphicsEffect());
    if (enabled) {
        // Removing the effect also deletes it, so the fade pointer must not be used after this.
        m_preview->setGraphicsEffect(nullptr);
    } else if (!fade) {
        // Created when no fade is in place, so disabling twice keeps the first one. The preview
        // takes ownership.
        fade = new QGraphicsOpacityEffect(m_preview);
        fade->setOpacity(0.55);
        m_preview->setGraphicsEffect(fade);
    }
    m_border->animateTo(enabled ? 1 : 0, 200ms);
}

void AlertToggleCard::setEditorOpen(bool open)
{
    const bool arabic = arabicUi(m_setup.language);
    m_open = open;
    if (arabic)
        m_editButton->setText(open ? u"إخفاء المحرر"_s : u"تعديل نص الرسالة"_s);
    else
        m_editButton->setText(open ? u"Hide the editor"_s : u"Edit the text"_s);
    // The two captions differ in length, so the layout has to measure the button again.
    m_editButton->updateGeometry();
    // Shown before the animation starts, so the box can open from zero height. Closing needs no
    // hide here, as the animation's handlers do that on reaching 0.
    if (open)
        m_editorBox->show();
    m_grow->animateTo(open ? 1 : 0, 220ms, easingCurve(Curve::easeOutCubic));
}

// Fills the field's current text for the alert's own language, with today's date from the app
// clock. A destroyed field gives an empty text.
void AlertToggleCard::refreshPreview()
{
    const QString text = m_controller ? m_controller->toPlainText() : QString();
    m_preview->setText(fillAlertPreview(m_setup.language, text, appClock().now().date()));
}

// Serves the header and its icon alike. A left release asks for the opposite of the current state
// and changes nothing itself, just as the switch does; presses and releases end here.
bool AlertToggleCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_onToggle)
            m_onToggle(!m_enabled);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AlertToggleCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor off = appColors().border;
    const QColor on = style::withAlpha(m_setup.color, 0.5);
    // Blends from the plain border to the half-transparent alert colour as the animation runs from
    // 0 to 1.
    const QColor border = style::mixColors(off, on, m_border->value());
    p.setPen(QPen(border, 1.2));
    p.setBrush(appColors().card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 16, 16);
    // Lies behind the icon, so it must match the layout's margin of 14 and the icon's size of 40;
    // mirroring moves it along with the icon in right-to-left layouts.
    const QRect iconCircle = QStyle::visualRect(layoutDirection(), rect(), QRect(14, 14, 40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_setup.color, 0.14));
    p.drawEllipse(iconCircle);
}

} // namespace orvex
