/*
 * Provides the shared pieces of the agent tools' sheets: colours, the sheet's frame, buttons,
 * fields, option cards, chips, notice lines and a busy cover. A tool builds its body, wraps it in
 * a ToolSheetScaffold and passes that to showToolSheet, which puts it in a modal bottom sheet and
 * waits for it to close. The cards and chips paint themselves in left-to-right coordinates and
 * mirror each rectangle for right-to-left languages, so their size and paint methods must agree on
 * the same numbers.
 */
#include "app/agent/ui/agent_pieces.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

QColor agentDangerRed()
{
    return QColor(0xEF, 0x44, 0x44);
}

QColor agentGreen()
{
    return QColor(0x22, 0xC5, 0x5E);
}

QColor agentAmber()
{
    return QColor(0xF5, 0x9E, 0x0B);
}

// The style hint makes Qt look for a fixed-width font when no family called "monospace" exists.
// Sizes are rounded to whole pixels, 12.5 to 13, and held at 1 or more because setPixelSize needs
// a positive value.
QFont agentMonoFont(qreal pixelSize, int weight)
{
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(qMax(1, qRound(pixelSize)));
    mono.setWeight(QFont::Weight(weight));
    return mono;
}

// Stacks the drag handle, the header and a scroll area that takes over the body, so only the body
// scrolls and the title stays in view. Without an accent the theme's own is used.
ToolSheetScaffold::ToolSheetScaffold(
    const QString& title, Icon icon, std::optional<QColor> accent, QWidget* body, QWidget* parent)
    : QWidget(parent), m_body(body), m_accent(accent.value_or(appColors().accent))
{
    setObjectName(u"toolSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    m_header = new QWidget;
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    auto* badge = new IconLabel(icon, 20);
    badge->setColor(m_accent);
    badge->setFixedSize(36, 36);
    badge->setAutoFillBackground(false);
    badge->setStyleSheet(
        u"background:%1;border-radius:10px;"_s.arg(style::withAlpha(m_accent, 0.16).name(QColor::HexArgb)));
    row->addWidget(badge);
    auto* heading = plainTextLabel(title, 16, 800, appColors().text);
    heading->setObjectName(u"toolSheetTitle"_s);
    heading->setWordWrap(true);
    row->addWidget(heading, 1);
    column->addWidget(m_header);
    // A body taller than the sheet scrolls; the sheet's pull takes over at its top.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"toolSheetScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the sheet; with the horizontal bar off, anything wider
    // would be cut.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
}

// Adds up the constructor's layout: top margin 8, 5 for the handle, spacing 12, header, spacing
// 12, body, bottom margin 16. A header of 40 and a body of 300 give 393. The 32 taken off the
// width are the two side margins, so a change of margins or spacing must be made here as well.
int ToolSheetScaffold::heightForWidth(int width) const
{
    const int inner = width - 32;
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(inner) : m_body->sizeHint().height();
    return 8 + 5 + 12 + m_header->sizeHint().height() + 12 + bodyHeight + 16;
}

GradientButton* toolSheetButton(const QString& label, Icon icon, const QColor& color)
{
    auto* button = new GradientButton(label);
    // The same colour at both ends turns the gradient into a plain fill.
    button->setColors(QList<QColor>{color, color});
    button->setIconGlyph(icon);
    button->setButtonHeight(48);
    // The tools screen turns these off while an action runs.
    button->setProperty("agentSheetAction", true);
    return button;
}

BoxedTextField* toolTextField(const QString& label, const QString& text, bool obscured)
{
    auto* field = new BoxedTextField(label);
    field->setText(text);
    if (obscured && field->lineEdit())
        field->lineEdit()->setEchoMode(QLineEdit::Password);
    return field;
}

// A radio-like card. Auto-exclusive buttons exclude each other only under the same parent, so the
// cards of one choice must share a parent widget.
ToolOptionCard::ToolOptionCard(std::optional<Icon> icon, QString title, QString description, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_title(std::move(title)), m_description(std::move(description))
{
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // The card paints m_title itself; the button text is set as well so that accessibility tools
    // have a name to read.
    setText(m_title);
    repaintOnThemeChange(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag layouts would not ask heightForWidth, and a wrapped description would not
    // get its height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ToolOptionCard::heightForWidth(int width) const
{
    // Fits a title alone: paintEvent centres its 22 pixels, which leaves 14 above and below.
    if (m_description.isEmpty())
        return 50;
    // The font and the 28 pixels of side padding must match paintEvent, or the description gets
    // cut. A text 30 high gives 14 + 22 + 6 + 30 + 14 = 86.
    const QFontMetricsF metrics(appFont(12, 400));
    const QRectF text = metrics.boundingRect(QRectF(0, 0, width - 28, 1000), Qt::TextWordWrap, m_description);
    return int(14 + 22 + 6 + text.height() + 14);
}

void ToolOptionCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    // The pen is centred on the box's edge, so the inset leaves room for its outer half.
    const QRectF box = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
    p.setPen(chosen ? QPen(c.accent, 1.8) : QPen(c.border, 1));
    p.setBrush(chosen ? style::withAlpha(c.accent, 0.08) : c.card);
    p.drawRoundedRect(box, 12, 12);
    // Mirrors a rectangle in right-to-left layouts. In a card 300 wide, the radio mark at x 12
    // with width 22 moves to x 266.
    const auto at = [this](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const int top = m_description.isEmpty() ? (height() - 22) / 2 : 14;
    paintIcon(p, at(QRect(12, top, 22, 22)), chosen ? Icon::radioChecked : Icon::radioUnchecked,
        chosen ? c.accent : c.secondaryText, 22);
    // Past the radio mark: 12 + 22 and a gap of 8. An icon pushes the title 30 further, its 22 and
    // another 8.
    int x = 42;
    if (m_icon) {
        paintIcon(p, at(QRect(x, top, 22, 22)), *m_icon, chosen ? c.accent : c.text, 20);
        x += 30;
    }
    p.setFont(appFont(13.5, 800));
    p.setPen(c.text);
    p.drawText(at(QRect(x, top, width() - x - 12, 22)), Qt::AlignLeading | Qt::AlignVCenter, m_title);
    if (m_description.isEmpty())
        return;
    p.setFont(appFont(12, 400));
    p.setPen(c.secondaryText);
    p.drawText(
        at(QRect(14, top + 28, width() - 28, height() - top - 28)), Qt::AlignLeading | Qt::TextWordWrap, m_description);
}

// A dimming cover with a spinner over another widget. It is a child of that widget and starts
// hidden, so the owner shows it while work runs.
AgentBusyLayer::AgentBusyLayer(QWidget* covered, qreal alpha) : QWidget(covered), m_covered(covered), m_alpha(alpha)
{
    setObjectName(u"agentBusyLayer"_s);
    auto* spinner = new CircularSpinner(32, 3, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // A child gets no resize of its own when its parent grows, so the cover watches the parent's
    // resize events to keep its size.
    covered->installEventFilter(this);
    setGeometry(covered->rect());
    hide();
}

bool AgentBusyLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_covered && event->type() == QEvent::Resize)
        setGeometry(m_covered->rect());
    // The event is only observed; returning true would keep it from the covered widget.
    return false;
}

void AgentBusyLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * m_alpha)));
}

void AgentBusyLayer::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from travelling on to the covered parent.
    event->accept();
}

// Shows the content as a modal bottom sheet and gives back the result it closes with, if there is
// one.
QCoro::Task<std::optional<QVariant>> showToolSheet(
    QWidget* context, QWidget* content, std::optional<SheetExtent> extent)
{
    auto* frame = new BottomSheetFrame(appColors().surface, style::kSheetRadius);
    auto* scaffold = qobject_cast<ToolSheetScaffold*>(content);
    // A scaffold hands over its scroll area so that the frame can tell scrolling from pulling the
    // sheet; other content has none to give.
    frame->setContent(content, scaffold ? scaffold->scrollArea() : nullptr);
    if (extent)
        frame->setExtent(*extent);
    auto shown = showModalBottomSheet(context, frame);
    co_return co_await shown;
}

AgentChip::AgentChip(QString text, QColor color, std::optional<Icon> icon, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_color(std::move(color)), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AgentChip::setText(const QString& text)
{
    m_text = text;
    // The width depends on the text, so the layout must ask sizeHint again; a new colour only
    // needs a repaint.
    updateGeometry();
    QWidget::update();
}

void AgentChip::setColor(const QColor& color)
{
    m_color = color;
    QWidget::update();
}

// Text width plus 16 of padding, and 16 more for an icon: a text 40 wide with an icon gives 72 by
// 22. The font must be the one paintEvent draws with.
QSize AgentChip::sizeHint() const
{
    const qreal w = QFontMetricsF(appFont(10.5, 800)).horizontalAdvance(m_text);
    return {int(w + 16 + (m_icon ? 16 : 0)), 22};
}

void AgentChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(m_color, 0.35), 1));
    p.setBrush(style::withAlpha(m_color, 0.13));
    // A radius of half the height rounds the ends fully into a pill.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    int x = 8;
    const auto at = [this](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    if (m_icon) {
        paintIcon(p, at(QRect(x - 1, 4, 14, 14)), *m_icon, m_color, 13);
        x += 16;
    }
    p.setPen(m_color);
    p.setFont(appFont(10.5, 800));
    p.drawText(at(QRect(x, 0, width() - x - 6, height())), Qt::AlignLeading | Qt::AlignVCenter, m_text);
}

QWidget* agentNoticeLine(Icon icon, const QString& text, const QColor& color, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* glyph = new IconLabel(icon, 18);
    glyph->setColor(color);
    // Keeps the icon beside the first line when the text wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* label = wrappedTextLabel(text, 12.5, 600, color);
    row->addWidget(alignToLanguageStart(label), 1);
    return line;
}

} // namespace orvex
