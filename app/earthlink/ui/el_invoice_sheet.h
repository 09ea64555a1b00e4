#pragma once

// The details of one EarthLink payment in a bottom sheet: the name as its title, then one line per
// detail that has a value; a tap on a line copies its value and says so.

#include "app/earthlink/el_payments.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QAbstractButton;

namespace orvex {

class ElInvoiceSheet final : public QWidget
{
    Q_OBJECT
public:
    ElInvoiceSheet(
        const QString& title, const QList<ElDetailRow>& rows, const QString& lang, QWidget* parent = nullptr);

    // The lines shown, in order (tests tap them).
    QList<QAbstractButton*> lines() const { return m_lines; }

private:
    QList<QAbstractButton*> m_lines;
};

// Opens the details of `invoice` over `context`; completes when the sheet closes.
QCoro::Task<> showInvoiceDetails(QWidget* context, ElInvoice invoice, QString lang);

} // namespace orvex
