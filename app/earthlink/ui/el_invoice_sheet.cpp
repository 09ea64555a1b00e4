/*
 * Shows the details of one invoice in a scrolling bottom sheet, where a tap on a line copies its
 * value and raises a toast. showInvoiceDetails() turns the invoice into label and value rows,
 * ElInvoiceSheet drops the blank ones and makes a button of each remaining row, and the coroutine
 * then waits until the sheet is done. The language is passed in and sets both the texts and the
 * direction of the sheet.
 */
#include "app/earthlink/ui/el_invoice_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One detail: the label in a narrow column, the value in bold; a tap copies the value.
class InvoiceDetailLine final : public QAbstractButton
{
public:
    // `last` suppresses the divider, so the caller must know the final row before it builds the
    // line.
    InvoiceDetailLine(const ElDetailRow& row, bool last, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_last(last)
    {
        const AppColors& c = appColors();
        setObjectName(u"detailLine"_s);
        setAccessibleName(row.label);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(4, 11, 4, 11);
        line->setSpacing(12);
        QLabel* label = plainTextLabel(row.label, 12.5, 700, c.secondaryText, this);
        // The same width in each line makes the values start in one column.
        label->setFixedWidth(104);
        label->setForegroundRole(QPalette::WindowText);
        alignToLanguageStart(label);
        // A value may wrap over several lines; the label then stays beside the first.
        line->addWidget(label, 0, Qt::AlignTop);
        QLabel* value = wrappedTextLabel(row.value, 13.5, 800, c.text, this);
        value->setObjectName(u"value"_s);
        value->setForegroundRole(QPalette::WindowText);
        if (row.leftToRight) {
            value->setLayoutDirection(Qt::LeftToRight);
            // AlignAbsolute stops Qt from mirroring the alignment, so these values stay at the
            // left in a right-to-left sheet too.
            value->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        } else {
            alignToLanguageStart(value);
        }
        line->addWidget(value, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(c.accent, 0.08));
        // A strip 0.6 px high along the bottom edge serves as the divider.
        if (!m_last)
            p.fillRect(QRectF(0, height() - 0.6, width(), 0.6), c.border);
    }

private:
    bool m_last;
};

} // namespace

ElInvoiceSheet::ElInvoiceSheet(
    const QString& title, const QList<ElDetailRow>& rows, const QString& lang, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"elInvoiceSheet"_s);
    setLayoutDirection(textDirectionOf(lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);
    column->addWidget(new SheetHandle(18, 8, this));
    QLabel* heading = wrappedTextLabel(title, 17, 900, appColors().text, this);
    heading->setObjectName(u"title"_s);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(10);
    // Blank rows go before any line is built, so that the last visible one is known: if the third
    // of three rows is blank, the second has no divider. Trimming is only for this test; the value
    // is shown and copied unchanged.
    QList<ElDetailRow> shown;
    for (const ElDetailRow& row : rows)
        if (!row.value.trimmed().isEmpty())
            shown.append(row);
    const QString copied = pickByLanguage(lang, u"تم النسخ"_s, u"Copied"_s);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* line = new InvoiceDetailLine(shown[i], i + 1 == shown.size(), this);
        // The handler outlives `shown`, so it captures its own copy of the value.
        const QString value = shown[i].value;
        connect(line, &QAbstractButton::clicked, this, [value, copied] {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(value);
            showToast(copied, ToastType::success);
        });
        column->addWidget(line);
        m_lines.append(line);
    }
}

// The invoice and language are taken by value, so the coroutine owns them. An invoice without a
// display name is titled with its user id.
QCoro::Task<> showInvoiceDetails(QWidget* context, ElInvoice invoice, QString lang)
{
    const QString title = invoice.displayName.isEmpty() ? invoice.userId : invoice.displayName;
    auto* sheet = new ElInvoiceSheet(title, invoiceDetailRows(lang, invoice), lang);
    auto* frame = new BottomSheetFrame(QColor(), 22);
    auto* scroll = makePlainScroll();
    sheet->setAutoFillBackground(false);
    scroll->setWidget(sheet);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, 0.9});
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

} // namespace orvex
