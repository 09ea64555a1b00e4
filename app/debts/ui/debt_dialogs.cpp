// First forms of the debts dialogs: plain, working versions that the payment and add-debt
// screens replace.

#include "app/debts/ui/debt_dialogs.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

qint64 digitsOf(const QString& text)
{
    QString digits;
    for (const QChar ch : text) {
        const int v = ch.digitValue();
        if (v >= 0)
            digits += QChar(u'0' + v);
    }
    return digits.isEmpty() || digits.size() > 12 ? -1 : digits.toLongLong();
}

class SimplePaymentSheet final : public QWidget
{
public:
    explicit SimplePaymentSheet(const PaymentRequest& request) : m_request(request)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 16, 18, 18);
        column->setSpacing(10);
        auto* title = new QLabel(request.title);
        title->setTextFormat(Qt::PlainText);
        title->setFont(appFont(16, 800));
        column->addWidget(title);
        m_amount = new QLineEdit;
        m_amount->setObjectName(u"amount"_s);
        m_amount->setLayoutDirection(Qt::LeftToRight);
        m_amount->setPlaceholderText(translate("amount"));
        if (request.initialAmount > 0)
            m_amount->setText(QString::number(request.initialAmount));
        column->addWidget(m_amount);
        if (request.withNote) {
            m_note = new QLineEdit(request.initialNote);
            m_note->setObjectName(u"note"_s);
            column->addWidget(m_note);
        }
        m_error = new QLabel;
        m_error->setTextFormat(Qt::PlainText);
        m_error->setWordWrap(true);
        column->addWidget(m_error);
        auto* confirm
            = new GradientButton(request.confirmLabel.isEmpty() ? translate("confirm") : request.confirmLabel);
        confirm->setObjectName(u"confirm"_s);
        column->addWidget(confirm);
        connect(confirm, &QAbstractButton::clicked, this, [this] { submit(); });
    }

private:
    void submit()
    {
        const qint64 amount = digitsOf(m_amount->text());
        const QString limits = formatThousands(m_request.minAmount) + u" – "_s + formatThousands(m_request.maxAmount);
        if (amount < m_request.minAmount || amount > m_request.maxAmount
            || (m_request.step > 1 && amount % m_request.step != 0)) {
            m_error->setText(limits);
            return;
        }
        PaymentDialogResult result{amount, m_note ? m_note->text().trimmed() : QString()};
        closeRoute(this, QVariant::fromValue(result));
    }

    PaymentRequest m_request;
    QLineEdit* m_amount;
    QLineEdit* m_note = nullptr;
    QLabel* m_error;
};

} // namespace

QCoro::Task<std::optional<PaymentDialogResult>> askPaymentAmount(QWidget* context, PaymentRequest request)
{
    auto* frame = new BottomSheetFrame(QColor(), 24);
    frame->setContent(new SimplePaymentSheet(request));
    auto shown = showModalBottomSheet(context, frame);
    const auto result = co_await shown;
    if (!result || result->metaType() != QMetaType::fromType<PaymentDialogResult>())
        co_return std::nullopt;
    co_return result->value<PaymentDialogResult>();
}

void openDebtsOptions(QWidget*) { }

void openAddDebtSheet(QWidget*) { }

QWidget* createPartialPaymentsSection(const Debtor&, QWidget*)
{
    return nullptr;
}

void updatePartialPaymentsSection(QWidget*, const Debtor&) { }

QWidget* createPendingSyncChip(QWidget*)
{
    return nullptr;
}

QWidget* createCollectorsPendingBanner(QWidget*)
{
    return nullptr;
}

QWidget* createDebtorPendingChip(const QString&, QWidget*)
{
    return nullptr;
}

QWidget* createLocatedBadge(const QString&, QWidget*)
{
    return nullptr;
}

} // namespace orvex
