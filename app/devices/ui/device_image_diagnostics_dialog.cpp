/*
 * Builds and shows the right-to-left dialog that explains a device's picture. The facts and the
 * API test live in DeviceImageDiagnosticsState, which the dialog creates and owns; the widgets
 * here only read it. The constructor makes the frame once (title with spinner, scroll area,
 * buttons), and rebuild refills the scrolled body whenever the state or the theme changes. The
 * test button starts testApi without waiting for it, so news of it reaches the screen through the
 * state's changed signal. showDeviceImageDiagnostics opens the dialog as a modal and finishes when
 * that modal does.
 */
#include "app/devices/ui/device_image_diagnostics_dialog.h"

#include "app/base/detach.h"
#include "app/devices/device_image_diagnostics.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor toneColor(DiagnosticTone tone)
{
    const AppColors& c = appColors();
    switch (tone) {
    case DiagnosticTone::good:
        return c.success;
    case DiagnosticTone::warn:
        return c.amber;
    case DiagnosticTone::bad:
        return c.error;
    case DiagnosticTone::plain:
        break;
    }
    // Reached by plain, and also by a value outside the enum, so a colour is returned in each
    // case.
    return c.text;
}

// Makes a parentless monospace label whose text can be selected for copying; the layout it is
// added to gives it its parent.
QLabel* selectableMono(const QString& text, qreal px, int weight, const QColor& color, bool leftToRight = true)
{
    auto* label = new QLabel(text);
    // Forced plain text, since QLabel would otherwise detect markup in a payload or an error and
    // render it instead of showing the characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(deviceMonoFont(px, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // The payload and errors read left to right whatever the dialog's direction; a row's value
    // stands at the start, beside its label.
    if (leftToRight) {
        // A direction set on the label itself is not replaced by the one it would inherit from the
        // right-to-left dialog, and it keeps Qt from mirroring AlignLeft to the right.
        label->setLayoutDirection(Qt::LeftToRight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        // Latin and Arabic values alike start beside the label, whatever their own direction.
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

// A box with a fill (and an optional border) around one child.
class FilledBox final : public QWidget
{
public:
    FilledBox(QWidget* child, QColor fill, std::optional<QColor> border = std::nullopt)
        : m_fill(std::move(fill)), m_border(std::move(border))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        // Adding the child makes this box its parent, so the two are deleted together.
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_border ? QPen(*m_border, 0.8) : Qt::NoPen);
        p.setBrush(m_fill);
        // The 0.8 pen is centred on the outline and reaches 0.4 past it; the 0.5 inset keeps the
        // whole stroke inside the widget instead of clipped at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_border;
};

// A text button with a glyph in one colour, dimmed while disabled.
class DialogTextButton final : public QAbstractButton
{
public:
    DialogTextButton(std::optional<Icon> icon, QString label, QColor color, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
    }
    QSize sizeHint() const override
    {
        // Must use the font and insets of paintEvent or the text gets cut: 10 at each side, plus
        // 24 for an 18 wide glyph and its gap of 6. A label 70.2 wide with an icon gives 114.2,
        // rounded up to 115.
        const qreal w = QFontMetricsF(appFont(13, 800)).horizontalAdvance(text()) + (m_icon ? 24 : 0) + 20;
        return {int(std::ceil(w)), 36};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The texts are Arabic in both languages: read them in the button's direction.
        p.setLayoutDirection(layoutDirection());
        const QColor color = isEnabled() ? m_color : style::withAlpha(m_color, 0.4);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(m_color, 0.08));
        QRectF area = QRectF(rect()).adjusted(10, 0, -10, 0);
        p.setFont(appFont(13, 800));
        p.setPen(color);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (m_icon) {
            // The glyph stands at the start of the text, so its side follows the direction. In a
            // button 120 wide the area is 10 to 110: right to left, the glyph takes 92 to 110 and
            // the text is left 10 to 86.
            const QRectF glyph(rtl ? area.right() - 18 : area.left(), (height() - 18) / 2.0, 18, 18);
            paintIcon(p, glyph, *m_icon, color, 17);
            area = rtl ? area.adjusted(0, 0, -24, 0) : area.adjusted(24, 0, 0, 0);
        }
        p.drawText(area, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }

private:
    std::optional<Icon> m_icon;
    QColor m_color;
};

QWidget* thinDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(18);
    line->setObjectName(u"diagDivider"_s);
    return line;
}

} // namespace

DiagnosticRow::DiagnosticRow(const QString& label, const QString& value, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);
    QLabel* name = plainTextLabel(label, 12, 500, QColor(0x71, 0x71, 0x7A), this);
    // One fixed width lets the values of successive rows start at the same edge, however long
    // their labels are.
    name->setFixedWidth(110);
    name->setAlignment(Qt::AlignTop | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    row->addWidget(name, 0, Qt::AlignTop);
    m_value = selectableMono(value, 12.5, 700, color.value_or(appColors().text), false);
    m_value->setObjectName(u"diagValue"_s);
    m_value->setAccessibleName(label);
    row->addWidget(m_value, 1);
}

DeviceImageDiagnostics::DeviceImageDiagnostics(MonitoredDevice device, std::optional<DeviceStatus> status,
    std::function<std::shared_ptr<BackendClient>()> clients, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"DeviceImageDiagnostics"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Made before the connections and the first rebuild, which both use it. The dialog is its
    // parent, so it lives exactly as long as the widgets that read it.
    m_state = new DeviceImageDiagnosticsState(
        std::move(device), std::move(status), std::move(clients), deviceIconResolver(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 10);
    column->setSpacing(10);
    const AppColors& c = appColors();

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* icon = new IconLabel(Icon::image, 22, this);
    icon->setColor(c.accent);
    title->addWidget(icon);
    title->addWidget(plainTextLabel(u"تشخيص الصورة"_s, 16, 800, c.text, this), 1);
    m_spinner = new CircularSpinner(16, 2, this);
    m_spinner->setObjectName(u"diagSpinner"_s);
    title->addWidget(m_spinner);
    column->addLayout(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    // Stays empty here; rebuild expects to find a QVBoxLayout on the body and casts to it without
    // a check.
    new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    // The scroll area fills what it holds with the window colour; the card shows through instead.
    m_body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    auto* test = new DialogTextButton(Icon::playArrow, u"اختبار الـ API الآن"_s, c.amber, this);
    test->setObjectName(u"diagTest"_s);
    m_testButton = test;
    // The click handler cannot wait for a coroutine, so the test is detached. rebuild keeps this
    // button disabled while testing() holds, which stops a second click from starting an
    // overlapping test.
    connect(test, &QAbstractButton::clicked, this, [this] { detach(m_state->testApi()); });
    auto* closeButton = new DialogTextButton(std::nullopt, u"إغلاق"_s, c.accent, this);
    closeButton->setObjectName(u"diagClose"_s);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    actions->addWidget(test);
    actions->addStretch(1);
    actions->addWidget(closeButton);
    column->addLayout(actions);

    connect(m_state, &DeviceImageDiagnosticsState::changed, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    // Comes last because rebuild uses the state, the spinner, the test button and the body's
    // layout without checking them.
    rebuild();
}

QSize DeviceImageDiagnostics::sizeHint() const
{
    // The 110 covers what surrounds the body: margins of 18 and 10, two spacings of 10 and the 36
    // high buttons make 84, leaving 26 for the title. A body of 300 asks for 410; one of 700 is
    // capped at 760 and scrolls.
    return {420, std::min(110 + m_body->sizeHint().height(), 760)};
}

// Throws the body's rows away and makes them anew from the state. Pointers to rows, or to the
// hint, error and payload labels, do not outlive a call, while the title and the buttons stay.
void DeviceImageDiagnostics::rebuild()
{
    const AppColors& c = appColors();
    const DeviceImageDiagnosticsState& s = *m_state;
    m_spinner->setVisible(s.testing());
    m_testButton->setEnabled(!s.testing());
    // The layout is emptied and reused, because a widget that already has a layout does not accept
    // another.
    QLayout* old = m_body->layout();
    discardLayoutItems(old);
    auto* column = static_cast<QVBoxLayout*>(old);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const DiagnosticLine& line : s.lines()) {
        if (line.divider) {
            column->addWidget(thinDivider());
            continue;
        }
        // A plain line passes no colour and DiagnosticRow then falls back to the text colour of
        // the current theme.
        column->addWidget(new DiagnosticRow(line.label, line.value,
            line.tone == DiagnosticTone::plain ? std::nullopt : std::optional<QColor>(toneColor(line.tone))));
    }
    const QColor well = c.light ? QColor(0xF6, 0xF7, 0xFA) : QColor(0x0A, 0x0B, 0x0F);
    column->addSpacing(10);
    QLabel* hint = wrappedTextLabel(s.hint(), 11.5, 500, c.secondaryText);
    hint->setObjectName(u"diagHint"_s);
    column->addWidget(new FilledBox(hint, style::withAlpha(well, 0.5)));
    // The error and the payload are tested separately, so one, both or neither may follow the
    // hint.
    if (s.errorText()) {
        column->addSpacing(10);
        QLabel* error = selectableMono(*s.errorText(), 11, 500, c.error);
        error->setObjectName(u"diagError"_s);
        column->addWidget(new FilledBox(error, style::withAlpha(c.error, 0.10), style::withAlpha(c.error, 0.40)));
    }
    if (s.rawPayload()) {
        column->addSpacing(10);
        column->addWidget(plainTextLabel(u"الـ payload الخام من الـ API:"_s, 11, 800, QColor(0x71, 0x71, 0x7A)));
        column->addSpacing(4);
        QLabel* payload = selectableMono(diagnosticsPayloadText(*s.rawPayload()), 10.5, 500, c.text);
        payload->setObjectName(u"diagPayload"_s);
        column->addWidget(new FilledBox(payload, well));
    }
    // Takes up spare height when the viewport is taller than the content, so the rows stay
    // together at the top.
    column->addStretch(1);
    // New content changes the body's height and with it sizeHint, so the modal has to be laid out
    // again.
    relayoutRouteLater(this);
}

void DeviceImageDiagnostics::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    // The card is painted here, and it shows behind the rows only because the viewport and the
    // body do not fill their backgrounds.
    p.fillPath(shape, appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27));
}

QCoro::Task<> showDeviceImageDiagnostics(QWidget* context, MonitoredDevice device, std::optional<DeviceStatus> status,
    std::function<std::shared_ptr<BackendClient>()> clients)
{
    auto* dialog = new DeviceImageDiagnostics(std::move(device), std::move(status), std::move(clients));
    ModalLook look;
    look.maxWidth = 460;
    look.margin = 12;
    auto showing = showAppDialog(context, dialog, true, look);
    // Suspends until the modal is done; the dialog gives no result.
    co_await showing;
}

} // namespace orvex
