/*
 * Builds a rounded panel that asks a yes-or-no question and turns the reply into an awaitable
 * bool. The buttons only emit answered(); the coroutine that opens the panel connects that signal
 * to closeRoute(), waits on the route and reads the value it was closed with. Layout and fonts are
 * set once in the constructor, while theme colours are applied by restyle() for the labels and
 * looked up at paint time for the panel and the cancel button. The overload with extra content
 * adds it before the wait starts.
 */
#include "app/kit/confirm_dialog.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Also the minimum height of the title, so a title of one line sits level with the disc.
constexpr int kIconDisc = 40;

// The icon on a disc of its colour at 15 %.
class IconDisc final : public QWidget
{
public:
    IconDisc(QColor color, Icon icon, QWidget* parent) : QWidget(parent), m_color(color), m_icon(icon)
    {
        setFixedSize(kIconDisc, kIconDisc);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.15));
        p.drawEllipse(rect());
        paintIcon(p, rect(), m_icon, m_color, 22);
    }

private:
    QColor m_color;
    Icon m_icon;
};

// The grey text button of the dialog.
class TextButton final : public QPushButton
{
public:
    TextButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(appFont(style::kTextButtonTextSize, 700));
        setMinimumHeight(50);
        setFlat(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        // Pressed wins over hovered: 16 % instead of 8 %. The highlight stops 4 short of the
        // button at the top and at the bottom, so a button 50 high shows one of 42.
        if (isDown() || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(
                QRectF(rect()).adjusted(0, 4, 0, -4), style::kTextButtonRadius, style::kTextButtonRadius);
            p.fillPath(path, style::withAlpha(c.secondaryText, isDown() ? 0.16 : 0.08));
        }
        p.setFont(font());
        p.setPen(c.secondaryText);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 32, 50}; }
};

} // namespace

ConfirmDialog::ConfirmDialog(QColor color, Icon icon, const QString& message, const QString& title,
    const QString& confirmLabel, const QString& cancelLabel, QWidget* parent)
    : QWidget(parent), m_color(color)
{
    // Lets what lies behind show through outside the rounded corners, which paintEvent() leaves
    // unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(18);
    auto* layout = new QVBoxLayout;
    m_body = layout;
    layout->setContentsMargins(24, 24, 24, 0);
    layout->setSpacing(14);
    outer->addLayout(layout);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // Aligned to the top so that the disc stays beside the first line when a long title wraps.
    titleRow->addWidget(new IconDisc(color, icon, this), 0, Qt::AlignTop);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText); // titles may carry names from the backend
    m_title->setWordWrap(true);
    m_title->setFont(appFont(style::kDialogTitleSize, 700));
    m_title->setMinimumHeight(kIconDisc);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);

    m_message = new QLabel(message, this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(appFont(style::kBodySize));
    // The message follows the user's language even where the opening screen runs left to right.
    const Qt::LayoutDirection textDirection = textDirectionOf();
    // A direction set on the label itself is not replaced when runConfirmDialog() later sets one
    // on the whole dialog.
    m_message->setLayoutDirection(textDirection);
    m_message->setAlignment(Qt::AlignTop | startAlignment(textDirection));
    m_message->setContentsMargins(0, 0, 6, 0);
    layout->addWidget(m_message);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 0, 16, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new TextButton(cancelLabel, this);
    actions->addWidget(m_cancel);
    m_confirm = new GradientButton(confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirmDialogConfirm"));
    m_confirm->setColors(QList<QColor>{color, style::withAlpha(color, 0.7)});
    m_confirm->setButtonHeight(50);
    m_confirm->setFixedSize(130, 50);
    actions->addWidget(m_confirm);
    outer->addLayout(actions);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] { emit answered(false); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { emit answered(true); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
    // Must come after both labels exist, since restyle() uses them without a check; m_after is
    // still null here.
    restyle();
}

void ConfirmDialog::addContent(QWidget* content, const QString& after)
{
    // The title row is item 0 and the message item 1, so the content goes in at 2 and the second
    // text at 3. Looking the message up keeps this right if rows are added above it.
    const int at = m_body->indexOf(m_message) + 1;
    m_body->insertWidget(at, content);
    if (after.isEmpty())
        return;
    m_after = new QLabel(after, this);
    m_after->setTextFormat(Qt::PlainText);
    m_after->setWordWrap(true);
    m_after->setFont(m_message->font());
    m_after->setLayoutDirection(m_message->layoutDirection());
    m_after->setAlignment(m_message->alignment());
    m_after->setContentsMargins(m_message->contentsMargins());
    m_body->insertWidget(at + 1, m_after);
    // The constructor's restyle() ran before this label existed, so its colour is set here.
    restyle();
}

void ConfirmDialog::restyle()
{
    const AppColors& c = appColors();
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, c.text);
    m_title->setPalette(titlePalette);
    QPalette messagePalette = m_message->palette();
    messagePalette.setColor(QPalette::WindowText, c.secondaryText);
    m_message->setPalette(messagePalette);
    if (m_after)
        m_after->setPalette(messagePalette);
    // The background colour is read in paintEvent(), so a theme change also needs a repaint.
    update();
}

int ConfirmDialog::heightForWidth(int width) const
{
    // The texts wrap, so a narrower dialog needs more height; the layout adds up the rows for the
    // given width.
    return layout()->totalHeightForWidth(width);
}

QString ConfirmDialog::message() const
{
    return m_message->text();
}

QString ConfirmDialog::confirmLabel() const
{
    return m_confirm->text();
}

QString ConfirmDialog::cancelLabel() const
{
    return m_cancel->text();
}

QAbstractButton* ConfirmDialog::confirmButton() const
{
    return m_confirm;
}

QAbstractButton* ConfirmDialog::cancelButton() const
{
    return m_cancel;
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kConfirmDialogRadius, style::kConfirmDialogRadius);
    p.fillPath(shape, appColors().surface);
}

namespace {

QCoro::Task<bool> runConfirmDialog(
    QWidget* context, ConfirmDialog* dialog, std::optional<Qt::LayoutDirection> direction)
{
    // An explicit direction wins over the opener's; with neither, the dialog keeps the one it has.
    if (direction)
        dialog->setLayoutDirection(*direction);
    else if (context)
        dialog->setLayoutDirection(context->layoutDirection()); // the dialog keeps its opener's direction
    // The dialog is also the receiver, so the connection ends with it.
    QObject::connect(dialog, &ConfirmDialog::answered, dialog,
        [dialog](bool confirmed) { closeRoute(dialog, QVariant(confirmed)); });
    auto answer = co_await showAppDialog(context, dialog, true, style::kConfirmDialogRadius);
    // A route closed without a value counts as a refusal, just like an answer of false.
    co_return answer.has_value() && answer->toBool();
}

} // namespace

QCoro::Task<bool> showConfirmDialog(QWidget* context, QColor color, Icon icon, QString message, QString title,
    std::optional<QString> confirmLabel, std::optional<Qt::LayoutDirection> direction,
    std::optional<QString> cancelLabel)
{
    // Only an absent label falls back to the translation; an empty string that was passed in is
    // used as it is.
    auto* dialog = new ConfirmDialog(color, icon, message, title, confirmLabel.value_or(translate("confirm")),
        cancelLabel.value_or(translate("cancel")));
    co_return co_await runConfirmDialog(context, dialog, direction);
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, QColor color, Icon icon, QString message, QWidget* content,
    QString after, QString title, std::optional<QString> confirmLabel)
{
    auto* dialog = new ConfirmDialog(
        color, icon, message, title, confirmLabel.value_or(translate("confirm")), translate("cancel"));
    // Added before the dialog is shown, so that its size counts when the dialog is laid out.
    dialog->addContent(content, after);
    co_return co_await runConfirmDialog(context, dialog, std::nullopt);
}

} // namespace orvex
