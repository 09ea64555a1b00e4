/*
 * Builds the amount dialog from a PaymentRequest and keeps its lines, chips and confirm button in
 * step with the amount field. Typing and chip taps both act on the field; its callback hands an
 * optional amount and a message to changed(), which stores them, rewrites the panel, replaces the
 * suggestion chip and enables or disables confirm. confirm() works from that stored state and
 * closes the route with a result, while cancel closes it without one. The constructor has to make
 * the children before its first call of changed(), which uses them.
 */
#include "app/debts/ui/payment_dialog.h"

#include "app/base/texts.h"
#include "app/debts/amount_words.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/amount_field.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kDialogCardRadius = 20;

// A limit of 0 or less, or a step of 1 or less, counts as not given and leaves the AmountRules
// default in place. With minAmount 0 and maxAmount 50000 just the maximum is set.
AmountRules rulesOf(const PaymentRequest& r)
{
    AmountRules rules;
    if (r.maxAmount > 0)
        rules.maximum = r.maxAmount;
    rules.maximumLabel = r.maxLabel;
    if (r.minAmount > 0)
        rules.minimum = r.minAmount;
    rules.minimumNote = r.minNote;
    if (r.step > 1)
        rules.step = r.step;
    return rules;
}

QString paymentMoney(qint64 amount)
{
    return formatThousands(amount) + u' ' + translate("currency_symbol");
}
} // namespace

// The body reads m_request throughout, since the request parameter has been moved from. The
// translucent background goes with paintEvent(), which fills a rounded card and leaves the corners
// to what lies behind.
PaymentDialog::PaymentDialog(PaymentRequest request, QWidget* parent) : QWidget(parent), m_request(std::move(request))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The dialog reads right to left in both languages, as its callers' sheets do.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(u"paymentDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 12);
    column->setSpacing(12);

    auto* title = plainLabel(
        m_request.title, style::kDialogTitleSize, 800, [] { return appColors().text; }, this);
    column->addWidget(title);

    m_amount = new AppTextField(QString(), Icon::payments, this);
    m_amount->setObjectName(u"amount"_s);
    m_amount->setCompact(false);
    m_amount->setShowsMessage(false);
    m_amount->setHint(u"0"_s);
    m_amount->setRules(rulesOf(m_request));
    m_amount->setMinimumWidth(300);
    column->addWidget(m_amount);

    // The colour is worked out at paint time from m_message, so a change of message shows up once
    // the panel repaints; changed() asks for that.
    m_panel = new TintedPanel(
        [this] { return m_message.isEmpty() ? appColors().accent : appColors().error; }, 12, 0.08, 0.0, this);
    auto* panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(12, 10, 12, 10);
    panelColumn->setSpacing(6);
    m_owed = plainLabel(
        {}, 12.5, 600, [] { return appColors().text; }, m_panel);
    panelColumn->addWidget(m_owed);
    m_wordsRow = new QWidget(m_panel);
    auto* wordsLine = new QHBoxLayout(m_wordsRow);
    wordsLine->setContentsMargins(0, 0, 0, 0);
    wordsLine->setSpacing(6);
    auto* wordsIcon = new QLabel(m_wordsRow);
    wordsIcon->setFont(iconFont(16));
    wordsIcon->setText(QString(QChar(char16_t(Icon::receipt))));
    recolorLabel(wordsIcon, appColors().accent);
    wordsLine->addWidget(wordsIcon, 0, Qt::AlignTop);
    m_words = plainLabel(
        {}, 13, 700, [] { return appColors().text; }, m_wordsRow);
    wordsLine->addWidget(m_words, 1);
    panelColumn->addWidget(m_wordsRow);
    m_left = plainLabel(
        {}, 12.5, 600, [] { return appColors().secondaryText; }, m_panel);
    panelColumn->addWidget(m_left);
    m_messageLabel = plainLabel(
        {}, 12.5, 700, [] { return appColors().error; }, m_panel);
    m_messageLabel->setObjectName(u"amountMessage"_s);
    panelColumn->addWidget(m_messageLabel);
    column->addWidget(m_panel);

    m_chips = new QHBoxLayout;
    m_chips->setSpacing(8);
    for (const QuickAmount& quick : m_request.quickAmounts) {
        auto* chip = new PillChip(
            quick.label + u" · "_s + formatThousands(quick.amount), [] { return appColors().accent; }, Icon::bolt,
            this);
        const qint64 amount = quick.amount;
        connect(chip, &QAbstractButton::clicked, this, [this, amount] { putAmount(amount); });
        m_quick.append(chip);
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
    column->addLayout(m_chips);

    // Without a note field m_note stays nullptr, and confirm() returns the request's initial note
    // instead.
    if (m_request.withNote) {
        m_note = new LabeledTextField(QString(), translate("optional_note"), Icon::edit, 1, this);
        m_note->setObjectName(u"note"_s);
        m_note->setText(m_request.initialNote);
        m_note->setMinimumBoxHeight(50);
        column->addWidget(m_note);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new DialogTextButton(translate("cancel"), this);
    m_cancel->setObjectName(u"cancel"_s);
    actions->addWidget(m_cancel);
    m_confirm
        = new GradientButton(m_request.confirmLabel.isEmpty() ? translate("confirm") : m_request.confirmLabel, this);
    m_confirm->setObjectName(u"confirm"_s);
    m_confirm->setIconGlyph(Icon::checkCircle);
    m_confirm->setButtonHeight(46);
    m_confirm->setFixedSize(140, 46);
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    connect(m_confirm, &QAbstractButton::clicked, this, &PaymentDialog::confirm);
    // With a note below, Enter moves on instead of confirming.
    if (!m_request.withNote)
        connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, &PaymentDialog::confirm);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });

    // The callback is set before the initial amount goes in. changed() is then called by hand, so
    // the panel and the confirm button match the field from the start even when no initial amount
    // was put in.
    m_amount->setOnChanged([this](std::optional<qint64> amount, const QString& message) { changed(amount, message); });
    if (m_request.initialAmount >= 1)
        m_amount->setText(QString::number(m_request.initialAmount));
    changed(m_amount->amount(), m_amount->message());
    m_amount->lineEdit()->setFocus();
}

// An empty value gives none. The range test keeps the product between 1000 and 999000, so it can't
// overflow, and limits of 0 or less are ignored as in rulesOf(). A value of 25 suggests 25000,
// unless maxAmount is, say, 20000 or minAmount 30000.
std::optional<qint64> PaymentDialog::suggestionFor(std::optional<qint64> value, const PaymentRequest& r)
{
    if (!value || *value < 1 || *value > 999)
        return std::nullopt;
    const qint64 suggestion = *value * 1000;
    if (r.minAmount > 0 && suggestion < r.minAmount)
        return std::nullopt;
    if (r.maxAmount > 0 && suggestion > r.maxAmount)
        return std::nullopt;
    return suggestion;
}

// m_value and m_message are stored first because rebuildSuggestion() and the panel's colour read
// them.
void PaymentDialog::changed(std::optional<qint64> amount, const QString& message)
{
    m_value = amount;
    m_message = message;
    const QString language = languageCodeOf();
    const bool owed = m_request.owedAmount.has_value();
    m_owed->setVisible(owed);
    if (owed)
        m_owed->setText(
            pickByLanguage(u"الدين المتبقي"_s, u"Still owed"_s) + u": "_s + paymentMoney(*m_request.owedAmount));
    const QString words = amount && *amount >= 1 ? amountInWords(*amount, language) : QString();
    m_words->setText(words);
    m_wordsRow->setVisible(!words.isEmpty());
    // The remainder is shown just for an amount that came without a message. With 30000 owed,
    // 10000 leaves 20000; 30000 or more gives zero or less and shows the debt as cleared.
    const bool showLeft = message.isEmpty() && owed && amount;
    m_left->setVisible(showLeft);
    if (showLeft) {
        const qint64 left = *m_request.owedAmount - *amount;
        if (left > 0) {
            m_left->setText(pickByLanguage(u"يبقى عليه بعدها"_s, u"Left after it"_s) + u": "_s + paymentMoney(left));
            recolorLabel(m_left, appColors().secondaryText);
        } else {
            m_left->setText(pickByLanguage(u"يُسدَّد الدين كاملاً"_s, u"Clears the whole debt"_s));
            recolorLabel(m_left, appColors().success);
        }
    }
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
    m_panel->setVisible(!words.isEmpty() || !message.isEmpty() || owed);
    m_panel->update();
    rebuildSuggestion();
    m_confirm->setEnabled(amount && *amount >= 1 && message.isEmpty());
    if (auto* route = ModalRoute::of(this))
        route->relayoutContent();
}

// Works from m_value, so changed() has to store the new amount before calling it.
void PaymentDialog::rebuildSuggestion()
{
    const std::optional<qint64> suggestion = suggestionFor(m_value, m_request);
    delete std::exchange(m_suggestion, nullptr);
    if (!suggestion)
        return;
    const QString number = formatThousands(*suggestion);
    m_suggestion = new PillChip(
        pickByLanguage(u"هل تقصد "_s + number + u"؟"_s, u"Did you mean "_s + number + u"?"_s),
        [] { return appColors().amber; }, Icon::tipsAndUpdates, this);
    m_suggestion->setObjectName(u"suggestion"_s);
    const qint64 amount = *suggestion;
    connect(m_suggestion, &QAbstractButton::clicked, this, [this, amount] { putAmount(amount); });
    m_chips->insertWidget(0, m_suggestion);
}

// m_value isn't touched here: the amount is written as grouped text and comes back through the
// field's callback, as a typed one does. The cursor goes to the end so that typing can carry on
// there.
void PaymentDialog::putAmount(qint64 amount)
{
    QLineEdit* edit = m_amount->lineEdit();
    edit->setText(groupThousands(QString::number(amount)));
    edit->setCursorPosition(int(edit->text().size()));
}

// Enter and direct calls get here without passing the button's disabled state, so it is tested
// again. The test of m_value guards the dereference below.
void PaymentDialog::confirm()
{
    if (!m_confirm->isEnabled() || !m_value)
        return;
    PaymentDialogResult result{*m_value, m_note ? m_note->text().trimmed() : m_request.initialNote.trimmed()};
    closeRoute(this, QVariant::fromValue(result));
}

// isVisibleTo() tells whether the line would show along with the dialog, so the text can be read
// before the dialog itself is on screen; isVisible() would be false then.
QString PaymentDialog::owedLine() const
{
    return m_owed->isVisibleTo(this) ? m_owed->text() : QString();
}
// changed() hides the whole row, icon included, so the row is asked and not m_words.
QString PaymentDialog::wordsLine() const
{
    return m_wordsRow->isVisibleTo(this) ? m_words->text() : QString();
}
QString PaymentDialog::leftLine() const
{
    return m_left->isVisibleTo(this) ? m_left->text() : QString();
}
QString PaymentDialog::messageLine() const
{
    return m_messageLabel->isVisibleTo(this) ? m_messageLabel->text() : QString();
}

void PaymentDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kDialogCardRadius, kDialogCardRadius);
    p.fillPath(shape, appColors().surface);
}

} // namespace orvex
