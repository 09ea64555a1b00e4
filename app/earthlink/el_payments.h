#pragma once

// The reseller's EarthLink payments: every invoice of "userpayment/usersInvoice" read into
// `ElInvoice`, loaded 100 at a time up to 6,000, newest first, and the view the payments page
// shows of them: month groups with their count and sum, narrowed by kind and by a search.

#include "app/base/json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

enum class ElInvoiceKind { refillDeposit, refillPrepay, createDeposit, createPrepay, other };
inline constexpr ElInvoiceKind kElInvoiceKinds[] = {ElInvoiceKind::refillDeposit, ElInvoiceKind::refillPrepay,
    ElInvoiceKind::createDeposit, ElInvoiceKind::createPrepay, ElInvoiceKind::other};

// "refill_deposit", "refill_prepay", "create_deposit", "create_prepay" in any case; `other` else.
ElInvoiceKind invoiceKindOf(const QString& text);
// The kind's label; `other` shows the raw type with "_" as spaces.
QString invoiceKindLabel(const QString& lang, ElInvoiceKind kind, const QString& kindText);
// "May 2024", or "أيار 2024" in Arabic; "No date" for the key 0.
QString invoiceMonthLabel(const QString& lang, int key);

struct ElInvoice
{
    QString invoiceId;
    QString userId;
    QString displayName;
    QString description;
    QString plan;
    QString serial;
    QString kindText;
    ElInvoiceKind kind = ElInvoiceKind::other;
    // Whole dinars.
    qint64 price = 0;
    std::optional<QDateTime> date;
    QString dateText;
    QString period;
    // Name, user id, serial, plan and invoice id, lower-cased.
    QString searchText;

    static ElInvoice fromJson(const JsonObject& row);
    // Year × 100 + month of the date; 0 without one.
    int monthKey() const;
};

struct ElInvoiceMonth
{
    int key = 0;
    int count = 0;
    qint64 sum = 0;
};

// What the list shows: month headers and invoices in order.
struct ElPaymentsView
{
    struct Entry
    {
        // A header's index into `months`, else an invoice's index into the invoices.
        bool header = false;
        int index = 0;
    };
    QList<ElInvoiceMonth> months;
    QList<Entry> rows;
    // Kinds among all invoices, whatever is shown, in the enumeration's order.
    QList<ElInvoiceKind> kinds;
    int shownCount = 0;
    qint64 shownSum = 0;
};

// One line of the invoice details: label, value and whether the value reads left to right.
struct ElDetailRow
{
    QString label;
    QString value;
    bool leftToRight = false;
};
// The details of one invoice in their order, empty values included (the sheet leaves them out).
QList<ElDetailRow> invoiceDetailRows(const QString& lang, const ElInvoice& invoice);

// `invoices` newest first; the query is trimmed and lower-cased here.
ElPaymentsView buildPaymentsView(
    const QList<ElInvoice>& invoices, std::optional<ElInvoiceKind> kind, const QString& query);
// Newest first; invoices without a date last, in the order they came.
void sortInvoicesNewestFirst(QList<ElInvoice>& invoices);

// The payments page's state. A newer load makes an older one drop its pages; the first load shows
// each page as it arrives, a reload keeps the list until it has read everything.
class ElPaymentsState final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxInvoices = 6000;
    static constexpr int kPageRows = 100;

    explicit ElPaymentsState(std::function<std::shared_ptr<EarthlinkClient>()> client, QObject* parent = nullptr);

    QCoro::Task<> load();
    void setSearch(const QString& search);
    void setKindFilter(std::optional<ElInvoiceKind> kind);

    const QList<ElInvoice>& invoices() const { return m_invoices; }
    std::optional<qint64> total() const { return m_total; }
    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    int generation() const { return m_generation; }
    std::optional<ElInvoiceKind> kindFilter() const { return m_kind; }
    const QString& search() const { return m_search; }
    const ElPaymentsView& view() const { return m_view; }

signals:
    void changed();

private:
    void rebuildView();

    std::function<std::shared_ptr<EarthlinkClient>()> m_client;
    QList<ElInvoice> m_invoices;
    std::optional<qint64> m_total;
    bool m_loading = false;
    QString m_error;
    int m_generation = 0;
    std::optional<ElInvoiceKind> m_kind;
    QString m_search;
    ElPaymentsView m_view;
};

} // namespace orvex
