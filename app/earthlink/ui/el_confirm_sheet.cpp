/*
 * Asks a yes-or-no question in a modal bottom sheet and hands the answer to a coroutine.
 * showElConfirmSheet() puts an ElConfirmSheet into a frame, shows it and suspends; the two buttons
 * close the route with true or false, and that value resumes the coroutine.
 */
#include "app/earthlink/ui/el_confirm_sheet.h"

#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ElConfirmSheet::ElConfirmSheet(
    QColor color, Icon icon, const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
    : QWidget(parent), m_color(std::move(color))
{
    setObjectName(u"elConfirmSheet"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 10, 22, 20);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* glyph = new IconLabel(icon, 34, this);
    glyph->setColor(m_color);
    column->addWidget(glyph, 0, Qt::AlignHCenter);

    m_title = wrappedTextLabel(title, 17, 800, c.text, this);
    m_title->setObjectName(u"title"_s);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);

    // Centred in the language's direction, with room between its lines.
    m_message = wrappedTextLabel(QString(), 14, 500, c.secondaryText, this);
    m_message->setObjectName(u"message"_s);
    m_message->setTextFormat(Qt::RichText);
    // Rich text is used for the line height, so the message must be escaped before the line breaks
    // are put in; the other way round would escape the <br> tags too. For example, "a<b" and "c"
    // on two lines become "a&lt;b<br>c".
    m_message->setText(
        u"<div style=\"line-height:160%\">"_s + message.toHtmlEscaped().replace(u'\n', u"<br>"_s) + u"</div>"_s);
    // The label's own text is now markup, so message() reads the original words from this
    // property.
    m_message->setProperty("plainMessage", message);
    m_message->setLayoutDirection(textDirectionOf());
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
    column->addSpacing(8);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto* cancel = new DialogTextButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"cancel"_s);
    m_cancel = cancel;
    actions->addWidget(cancel, 1);
    m_confirm = new GradientButton(confirmLabel, this);
    m_confirm->setObjectName(u"confirm"_s);
    m_confirm->setButtonHeight(48);
    // Two equal gradient ends give a flat fill.
    m_confirm->setColors(QList<QColor>{m_color, m_color});
    actions->addWidget(m_confirm, 2);
    column->addLayout(actions);

    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(true)); });
}

QString ElConfirmSheet::title() const
{
    return m_title->text();
}

QString ElConfirmSheet::message() const
{
    return m_message->property("plainMessage").toString();
}

QAbstractButton* ElConfirmSheet::confirmButton() const
{
    return m_confirm;
}

// The strings are taken by value, so the coroutine holds its own copies. Title, message and
// confirm label share one type and come in another order than in the ElConfirmSheet constructor,
// so the compiler will not catch a swap.
QCoro::Task<bool> showElConfirmSheet(
    QWidget* context, QString confirmLabel, QString message, Icon icon, QString title, std::optional<QColor> color)
{
    if (!context)
        co_return false;
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 22);
    frame->setContent(new ElConfirmSheet(color.value_or(appColors().error), icon, title, message, confirmLabel));
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> answer = co_await shown;
    // A sheet closed without a value leaves the optional empty, which counts as false, just like
    // QVariant(false) from the cancel button.
    co_return answer && answer->toBool();
}

} // namespace orvex
