/*
 * Takes a prepaid card by typing or pasting, has it checked and then uses it to refill one
 * subscriber. PrepaidRefill holds the state (busy, checked, result, error); the widget hands it
 * the text, and sync redraws everything from it on each change. One main button serves both steps
 * through runMain, which chooses by whether the card is checked. showPrepaidRefillSheet runs the
 * sheet as a dialog and turns its answer into a bool. A refill whose outcome is unknown leaves its
 * failure in storage shared with that function, which handles it after the dialog has closed.
 */
#include "app/earthlink/ui/prepaid_refill_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The theme is asked at each call, so a repaint after a theme change picks up the other shade.
QColor refillGreen()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

// The green box of a checked card.
class CardResultLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel's own paintEvent opens another; a
            // widget can't have two active painters at once. The box is painted first so that the
            // text lies over it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            // The border is centred on the path, so 0.4 of its 0.8 width falls outside; the inset
            // of 0.5 keeps it within the widget.
            box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            p.fillPath(box, style::withAlpha(refillGreen(), 0.12));
            p.setPen(QPen(style::withAlpha(refillGreen(), 0.4), 0.8));
            p.drawPath(box);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

PrepaidRefillSheet::PrepaidRefillSheet(ElSalesHooks hooks, const ElSubscriber& subscriber, QWidget* parent)
    : QWidget(parent), m_hooks(std::move(hooks)), m_lang(LanguageScope::current().code())
{
    const AppColors& c = appColors();
    setObjectName(u"prepaidRefillSheet"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(m_lang));
    // The refill gets a way to find the client, not the client itself: the session is looked up
    // whenever the lambda is called, and a missing hook or session gives null. The copied hook
    // keeps the lambda independent of the sheet.
    const std::function<EarthlinkSession*()> session = m_hooks.session;
    m_refill = new PrepaidRefill(
        subscriber,
        [session]() -> std::shared_ptr<EarthlinkClient> {
            EarthlinkSession* s = session ? session() : nullptr;
            return s ? s->client() : nullptr;
        },
        m_lang, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 16);
    column->setSpacing(8);
    QLabel* title
        = wrappedTextLabel(text(u"تجديد بكارت دفع مسبق"_s, u"Refill with a prepaid card"_s), 17, 900, c.text, this);
    alignToLanguageStart(title);
    column->addWidget(title);
    // The user id stands in for a missing display name and a dash for a missing plan name, so the
    // line never begins or ends blank for lack of those.
    const QString name = subscriber.displayName.isEmpty() ? subscriber.userId : subscriber.displayName;
    QLabel* who
        = wrappedTextLabel(name + u"  ·  "_s + (subscriber.accountName.isEmpty() ? u"—"_s : subscriber.accountName),
            12.5, 600, c.secondaryText, this);
    who->setObjectName(u"subscriberLine"_s);
    alignToLanguageStart(who);
    column->addWidget(who);
    QLabel* user = plainTextLabel(subscriber.userId, 12, 600, c.secondaryText, this);
    user->setObjectName(u"usernameLine"_s);
    // Read left to right, under the name at the start of the line in both languages.
    user->setLayoutDirection(Qt::LeftToRight);
    alignToLanguageStart(user);
    column->addWidget(user);
    column->addSpacing(6);

    m_card = new DecoratedTextField(fieldDecoration(text(u"رقم الكارت"_s, u"Card number"_s), Icon::creditCard), this);
    m_card->setObjectName(u"cardNumber"_s);
    m_card->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_card->setTextSize(17);
    QFont digits = appFont(17, 800);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    m_card->lineEdit()->setFont(digits);
    // This is a hint for on-screen keyboards and filters nothing: letters typed or pasted still
    // reach setCard.
    m_card->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* paste = new ElTextButton(text(u"لصق"_s, u"Paste"_s), [] { return appColors().accent; });
    paste->setObjectName(u"paste"_s);
    paste->setToolTip(paste->text());
    connect(paste, &QAbstractButton::clicked, this, &PrepaidRefillSheet::paste);
    m_paste = paste;
    m_card->setTrailing(paste);
    // textChanged fires for text set by code as well as for typing, so a card put in by
    // cardReplaced also passes through setCard.
    connect(m_card->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_refill->setCard(t); });
    // Return takes the same path as the main button. detach starts the coroutine without waiting
    // for it, and a press during a running step ends at runMain's busy check.
    connect(m_card->lineEdit(), &QLineEdit::returnPressed, this, [this] { detach(runMain()); });
    column->addWidget(m_card);

    QLabel* note = wrappedTextLabel(text(u"يُستهلك الكارت عند التجديد، ولا يُخصم شيء من رصيدك."_s,
                                        u"The card is used up; nothing comes off your balance."_s),
        12, 600, c.secondaryText, this);
    alignToLanguageStart(note);
    column->addWidget(note);

    m_result = new CardResultLabel(this);
    m_result->setObjectName(u"cardResult"_s);
    // Shown as plain text, so that characters that look like markup in the result appear as they
    // are.
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    m_result->setFont(appFont(13, 700));
    m_result->setContentsMargins(12, 10, 12, 10);
    alignToLanguageStart(m_result);
    m_result->hide();
    column->addWidget(m_result);
    m_error = wrappedTextLabel(QString(), 13, 800, c.error, this);
    m_error->setObjectName(u"refillError"_s);
    alignToLanguageStart(m_error);
    m_error->hide();
    column->addWidget(m_error);

    column->addSpacing(6);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new ElTextButton(text(u"إلغاء"_s, u"Cancel"_s), [] { return appColors().secondaryText; });
    cancel->setObjectName(u"cancel"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
    m_cancel = cancel;
    actions->addWidget(cancel);
    m_main = new GradientButton(QString(), this);
    m_main->setObjectName(u"refillMain"_s);
    m_main->setButtonHeight(44);
    connect(m_main, &QAbstractButton::clicked, this, [this] { detach(runMain()); });
    actions->addWidget(m_main);
    column->addLayout(actions);

    connect(m_refill, &PrepaidRefill::changed, this, &PrepaidRefillSheet::sync);
    // The comparison breaks the circle of setText, textChanged and setCard, and spares the field a
    // needless setText, which would move the cursor to the end.
    connect(m_refill, &PrepaidRefill::cardReplaced, this, [this](const QString& card) {
        if (m_card->text() != card)
            m_card->setText(card);
    });
    repaintOnThemeChange(this);
    // The main button was made without a label; this first call gives it one and sets which lines
    // are visible.
    sync();
}

// The language is the one in force when the sheet was built, and any language but Arabic gets the
// English text.
QString PrepaidRefillSheet::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// The background is translucent, so the corners outside the rounded shape show what lies behind
// the sheet.
void PrepaidRefillSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

// Writes every state-dependent part anew from m_refill, so it can be called at any time and in any
// order. While busy, the field, "Paste" and "Cancel" are disabled and the main button shows its
// busy state. A checked card turns that button green and names the refill; without one it returns
// to the check and the button's default colours.
void PrepaidRefillSheet::sync()
{
    const bool busy = m_refill->busy();
    m_card->setEnabled(!busy);
    m_paste->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_main->setBusy(busy);
    const bool checked = m_refill->checked();
    m_main->setText(
        checked ? text(u"تجديد بالكارت"_s, u"Refill with the card"_s) : text(u"فحص الكارت"_s, u"Check the card"_s));
    m_main->setColors(checked ? std::optional<QList<QColor>>(
                          QList<QColor>{refillGreen(), style::mixColors(refillGreen(), Qt::black, 0.18)})
                              : std::nullopt);
    m_result->setText(m_refill->result());
    m_result->setVisible(!m_refill->result().isEmpty());
    m_error->setText(m_refill->error());
    m_error->setVisible(!m_refill->error().isEmpty());
    // A result or error that appears or goes changes the height the sheet needs, so the route lays
    // it out again. During the constructor's call there is no route yet.
    if (ModalRoute* route = ModalRoute::of(this))
        route->relayoutContent();
}

// The text goes to the refill and not straight into the field; the field changes when cardReplaced
// reports a card. Without a clipboard an empty text is passed on.
void PrepaidRefillSheet::paste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    m_refill->paste(clipboard ? clipboard->text() : QString());
}

// One press does one step: a successful check returns here, and it takes another press to use the
// card. This way the person sees the check's result before the card is spent.
QCoro::Task<> PrepaidRefillSheet::runMain()
{
    if (m_refill->busy())
        co_return;
    if (!m_refill->checked()) {
        m_card->lineEdit()->clearFocus();
        auto checking = m_refill->check();
        co_await checking;
        co_return;
    }
    // The sheet can be destroyed while the refill waits for its answer, so the guard is tested
    // before any member is touched again. The check above needs none, as nothing follows its wait.
    QPointer<PrepaidRefillSheet> guard(this);
    auto refilling = m_refill->refill();
    const PrepaidRefill::Outcome outcome = co_await refilling;
    if (!guard)
        co_return;
    if (outcome == PrepaidRefill::Outcome::done) {
        closeRoute(this, QVariant(true));
    } else if (outcome == PrepaidRefill::Outcome::unknown && m_refill->lastFailure()) {
        // The notice follows over what opened the sheet, once the sheet has gone.
        *m_unknown = *m_refill->lastFailure();
        // The failure is stored before the route closes, because the waiting
        // showPrepaidRefillSheet reads it once the answer arrives. Outcomes other than these two
        // leave the sheet open.
        closeRoute(this, QVariant(false));
    }
}

QCoro::Task<bool> showPrepaidRefillSheet(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber)
{
    // The widget that opened the sheet may go away while the dialog is up; the QPointer then turns
    // null instead of dangling.
    QPointer<QWidget> alive(context);
    auto* sheet = new PrepaidRefillSheet(hooks, subscriber);
    // Taken before the wait, since the sheet may be gone after it. The shared pointer keeps the
    // storage alive beyond the sheet.
    const std::shared_ptr<std::optional<EarthlinkError>> unknown = sheet->unknownOutcome();
    ModalLook look;
    look.maxWidth = 420;
    auto shown = showAppDialog(context, sheet, false, look);
    // The back action cancels like "Cancel", never while the card is checked or used.
    if (ModalRoute* route = ModalRoute::of(sheet)) {
        QPointer<PrepaidRefillSheet> guarded(sheet);
        // A sheet that no longer exists must not hold its route open, so the guard agrees to close
        // in that case.
        route->setCloseGuard([guarded] { return !guarded || !guarded->refill()->busy(); });
    }
    const std::optional<QVariant> answer = co_await shown;
    // Looked at before the answer: an unknown outcome also closes with false, and by the answer
    // alone it would pass for a cancel.
    if (*unknown) {
        auto handling = handleElFailure(alive, hooks, **unknown, true);
        co_await handling;
        co_return false;
    }
    // A dialog closed without an answer counts as false, the same as "Cancel".
    co_return answer && answer->toBool();
}

} // namespace orvex
