/*
 * Asks whether an activation has been paid and returns the message that the answer leads to.
 * showPaymentConfirmDialog() opens the card as a modal dialog and waits; a click on either button
 * runs mark(), which waits for the caller's own marking function or, without one, for the payments
 * API. mark() then closes the route with a PaymentConfirmationOutcome, and the waiting function
 * unpacks it. A failed marking also closes the dialog and travels back as a warning, so showing
 * the text is left to the caller. While a marking runs, setBusy() keeps a second answer out.
 */
#include "app/debts/ui/payment_confirmation.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/payments_api.h"
#include "app/debts/receipts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {
constexpr qreal kCardRadius = 20;

// Looks the colour up on every call, so the pulsing icon takes on a changed theme with its next
// frame.
QColor green()
{
    return appColors().success;
}

// The payment icon in a green disc with a soft pulse behind it (1.7 s, forth and back).
class PulsingPaymentIcon final : public QWidget
{
public:
    explicit PulsingPaymentIcon(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(52, 52);
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The phase runs from 0 to 2, one unit for each direction. A step of 40/1700 takes 85
            // ticks for the full round, which is 3.4 s for growing and shrinking together.
            m_phase = std::fmod(m_phase + 40.0 / 1700.0, 2.0);
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Folds the phase into a way there and back: 0.5 gives 0.5, and 1.5 gives 0.5 again on the
        // return. Without the fold the halo would jump back at the end of each round.
        const qreal forth = m_phase <= 1 ? m_phase : 2 - m_phase;
        const qreal t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(forth);
        const QColor g = green();
        const QPointF c = QRectF(rect()).center();
        // The radius grows from 21, the edge of the disc, to 25 while the opacity falls from 0.18
        // to 0. The centre lies 26 px from each side of the 52 px widget, so the largest halo
        // still fits.
        const qreal halo = (42 + 8 * t) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(g, 0.18 * (1 - t)));
        p.drawEllipse(c, halo, halo);
        QRadialGradient fill(c, 21);
        fill.setColorAt(0, style::withAlpha(g, 0.34));
        fill.setColorAt(1, style::withAlpha(g, 0.14));
        p.setBrush(fill);
        p.setPen(QPen(style::withAlpha(g, 0.55), 1.2));
        p.drawEllipse(c, 21, 21);
        paintIcon(p, QRectF(c.x() - 11, c.y() - 11, 22, 22), Icon::payments, g, 22);
    }

private:
    QTimer m_timer;
    qreal m_phase = 0;
};

// One date of the activation row: label, date (monospace, left to right) and time.
QWidget* dateTile(const QString& label, const QString& date, const QString& time, std::function<QColor()> color,
    Icon icon, QWidget* parent)
{
    auto* tile = new TintedPanel(color, 11, 0.08, 0.3, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    // The value of an Icon is the character code of its glyph, so a label in the icon font can
    // show it as text.
    auto* glyph = new QLabel(QString(QChar(char16_t(icon))), tile);
    glyph->setFont(iconFont(14));
    recolorLabel(glyph, color());
    head->addWidget(glyph);
    head->addWidget(plainLabel(label, 11, 700, color, tile), 1);
    column->addLayout(head);
    auto* dateLabel = plainLabel(
        date, 13, 700, [] { return appColors().text; }, tile);
    QFont mono = dateLabel->font();
    // Qt goes down this list until it finds an installed family; the last name is the generic one.
    mono.setFamilies({u"Noto Sans Mono"_s, u"DejaVu Sans Mono"_s, u"monospace"_s});
    dateLabel->setFont(mono);
    // Stops the right-to-left dialog from reordering the parts of the date.
    dateLabel->setLayoutDirection(Qt::LeftToRight);
    dateLabel->setWordWrap(false);
    column->addWidget(dateLabel);
    auto* timeLabel = plainLabel(
        time, 11, 500, [] { return appColors().secondaryText; }, tile);
    timeLabel->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(timeLabel);
    return tile;
}
} // namespace

// The activation time shown is the moment this widget is constructed; the draft supplies only the
// expiry.
PaymentConfirmation::PaymentConfirmation(
    AppController* controller, DebtDraft draft, PaymentMark onMark, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_draft(std::move(draft)),
      m_onMark(std::move(onMark)),
      m_activatedAt(QDateTime::currentDateTime())
{
    setObjectName(u"paymentConfirmation"_s);
    // The corners outside the rounded card drawn in paintEvent() have to stay see-through;
    // otherwise the widget would show as a full rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    const QString language = languageCodeOf();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new PulsingPaymentIcon(this), 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    // The column stands at the dialog's right whatever the script of its texts: Qt would put an
    // English title or a Latin name at the far side, away from the username under them.
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
    auto* title = plainLabel(
        translate("payment_confirmation_title"), 15, 800, [] { return appColors().text; }, this);
    title->setAlignment(start);
    who->addWidget(title);
    // A name that is empty or only spaces is replaced by the username. The comparison further down
    // then leaves out the username line, so the same text does not appear twice.
    const QString name = m_draft.name.trimmed().isEmpty() ? m_draft.username : m_draft.name;
    auto* nameLabel = plainLabel(
        name, 13.5, 600, [] { return appColors().text; }, this);
    nameLabel->setAlignment(start);
    // Room for two lines of text and 2 px more: a line spacing of 18 gives 38 px. A longer name is
    // cut off instead of stretching the dialog.
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 2);
    who->addWidget(nameLabel);
    if (name != m_draft.username) {
        auto* user = plainLabel(
            m_draft.username, 11.5, 500, [] { return appColors().secondaryText; }, this);
        // The username reads left to right. In that direction AlignRight is the real right side,
        // so the label lines up with the title and name without the absolute flag.
        user->setLayoutDirection(Qt::LeftToRight);
        user->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        who->addWidget(user);
    }
    top->addLayout(who, 1);
    if (!m_draft.price.trimmed().isEmpty()) {
        m_price = formatPriceText(m_draft.price);
        auto* badge = new TintedPanel([] { return appColors().amber; }, 10, 0.14, 0.4, this);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 4, 8, 4);
        badgeRow->setSpacing(4);
        if (m_draft.discounted) {
            auto* tag = new QLabel(QString(QChar(char16_t(Icon::label))), badge);
            tag->setFont(iconFont(13));
            recolorLabel(tag, appColors().amber);
            badgeRow->addWidget(tag);
        }
        badgeRow->addWidget(plainLabel(
            m_price, 13, 800, [] { return appColors().amber; }, badge));
        top->addWidget(badge, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    // An expiry that cannot be parsed gives no value, and both the date and the time then show a
    // dash.
    const std::optional<QDateTime> expiry = parseExpirationText(m_draft.expiration);
    m_expirationDate = expiry ? expiry->toString(u"yyyy-MM-dd"_s) : u"—"_s;
    m_expirationTime = expiry ? formatClockTime(expiry->time(), language) : u"—"_s;
    auto* dates = new QHBoxLayout;
    dates->setSpacing(6);
    dates->addWidget(
        dateTile(translate("payment_confirmation_activation_date"), m_activatedAt.toString(u"yyyy-MM-dd"_s),
            formatClockTime(m_activatedAt.time(), language), green, Icon::eventAvailable, this),
        1);
    // The row runs from right to left with the activation first, so the back arrow points from it
    // towards the expiry on the left.
    auto* arrow = new QLabel(QString(QChar(char16_t(Icon::arrowBack))), this);
    arrow->setFont(iconFont(18));
    recolorLabel(arrow, appColors().secondaryText);
    dates->addWidget(arrow, 0, Qt::AlignVCenter);
    dates->addWidget(dateTile(
                         translate("payment_confirmation_expiration_date"), m_expirationDate, m_expirationTime,
                         [] { return appColors().error; }, Icon::eventBusy, this),
        1);
    column->addLayout(dates);

    auto* question = new TintedPanel([] { return appColors().secondaryText; }, 12, 0.08, 0, this);
    auto* questionRow = new QHBoxLayout(question);
    questionRow->setContentsMargins(12, 10, 12, 10);
    auto* questionText = plainLabel(
        translate("payment_confirmation_question"), 13, 700, [] { return appColors().text; }, question);
    questionText->setAlignment(Qt::AlignCenter);
    questionRow->addWidget(questionText);
    column->addWidget(question);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_no = new GradientButton(translate("btn_no_unpaid"), this);
    m_no->setObjectName(u"unpaid"_s);
    m_no->setColors(QList<QColor>{QColor(0xEF, 0x44, 0x44), QColor(0xDC, 0x26, 0x26)});
    m_no->setButtonHeight(42);
    m_yes = new GradientButton(translate("btn_yes_paid"), this);
    m_yes->setObjectName(u"paid"_s);
    m_yes->setColors(QList<QColor>{QColor(0x22, 0xC5, 0x5E), QColor(0x16, 0xA3, 0x4A)});
    m_yes->setButtonHeight(42);
    // Added first, so it stands at the right in this right-to-left layout. The stretches of 3 and
    // 2 share the width: of 300 px it gets about 180 and the other 120, if the minimum sizes
    // allow.
    buttons->addWidget(m_no, 3);
    buttons->addWidget(m_yes, 2);
    column->addSpacing(2);
    column->addLayout(buttons);
    connect(m_yes, &QAbstractButton::clicked, this, [this] { detach(mark(true)); });
    connect(m_no, &QAbstractButton::clicked, this, [this] { detach(mark(false)); });
    // The card's background and border are painted by hand in paintEvent(), so a theme change has
    // to ask for a repaint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });
}

// Both buttons are disabled together, but only the one that was pressed shows itself as busy: paid
// selects m_yes, otherwise it is m_no.
void PaymentConfirmation::setBusy(bool busy, bool paid)
{
    m_busy = busy;
    m_yes->setEnabled(!busy);
    m_no->setEnabled(!busy);
    m_yes->setBusy(busy && paid);
    m_no->setBusy(busy && !paid);
}

QCoro::Task<> PaymentConfirmation::mark(bool paid)
{
    // A further click that still gets through while a marking is under way ends here, so one
    // dialog never has two markings running.
    if (m_busy)
        co_return;
    setBusy(true, paid);
    QPointer<PaymentConfirmation> self(this);
    // No value means success. A value means failure, even when the string is empty, in which case
    // the general failure text is used below.
    std::optional<QString> failure;
    if (m_onMark) {
        // Copied into the coroutine, because the function and whatever it captured must stay alive
        // during the wait even if the dialog, and m_onMark with it, is destroyed.
        const PaymentMark onMark = m_onMark;
        auto marking = onMark(paid);
        failure = co_await marking;
    } else if (m_controller) {
        const PaymentsApi api(m_controller->client());
        auto marking = api.markPayment(paid, m_draft.monthKey, m_draft.routerId, m_draft.username);
        const CommandResult result = co_await marking;
        if (result.isFailure())
            failure = result.error().message;
    } else {
        // With neither a marking function nor a controller nothing was recorded, so this counts as
        // a failure without a text of its own.
        failure = QString();
    }
    // The marking itself has finished by now; if the dialog is gone, only the outcome is lost, as
    // there is no route left to close.
    if (!self)
        co_return;
    setBusy(false, paid);
    PaymentConfirmationOutcome outcome;
    if (failure) {
        outcome.text = failure->trimmed().isEmpty() ? translate("payment_status_failed") : *failure;
        outcome.kind = ToastType::warning;
    } else if (paid) {
        // The controller is tested again because it may have gone away during the wait. A
        // collector gets a different text for the same answer, and only when it is "paid".
        const bool collector = m_controller && m_controller->isCollector();
        outcome.text = translate(collector ? "col_sent" : "payment_marked_paid_toast");
        outcome.kind = ToastType::success;
    } else {
        outcome.text = translate("payment_marked_unpaid_toast");
        outcome.kind = ToastType::info;
    }
    // The variant must hold exactly this type, since showPaymentConfirmDialog() treats anything
    // else as no answer.
    closeRoute(this, QVariant::fromValue(outcome));
}

void PaymentConfirmation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset leaves room for the outline: the 0.8 px pen reaches 0.4 px to each side of a path
    // at 0.5, so it covers 0.1 to 0.9 and is not clipped at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.fillPath(shape, appColors().surface);
    p.setPen(QPen(appColors().border, 0.8));
    p.drawPath(shape);
}

QCoro::Task<std::optional<PaymentConfirmationOutcome>> showPaymentConfirmDialog(
    QWidget* context, AppController* controller, DebtDraft draft, PaymentMark onMark)
{
    auto* dialog = new PaymentConfirmation(controller, std::move(draft), std::move(onMark));
    ModalLook look;
    look.scrimOpacity = 0.55;
    look.duration = 360ms;
    look.scale = true;
    look.scaleFrom = 0.92;
    look.maxWidth = 380;
    auto shown = showAppDialog(context, dialog, true, look);
    const std::optional<QVariant> result = co_await shown;
    // No result, as when the dialog is dismissed, and a result of another type both become
    // nullopt, so the caller can tell "not answered" from a failed marking, which does arrive as
    // an outcome.
    if (!result || result->metaType() != QMetaType::fromType<PaymentConfirmationOutcome>())
        co_return std::nullopt;
    co_return result->value<PaymentConfirmationOutcome>();
}

} // namespace orvex
