/*
 * Turns raw invoice rows into typed invoices and builds the grouped, filtered list that the
 * payments page draws. A load fetches pages in turn, converts their rows, sorts the collection and
 * rebuilds the view; a change of search or kind rebuilds the view from the invoices already held.
 * Sorting has to come before grouping, because a month header is opened only where the month
 * differs from the one before. View entries are indices into the held invoices, so the two must be
 * replaced together.
 */
#include "app/earthlink/el_payments.h"

#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"
#include "app/subscribers/subscriber_format.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

ElInvoiceKind invoiceKindOf(const QString& text)
{
    const QString t = text.toLower();
    if (t == u"refill_deposit")
        return ElInvoiceKind::refillDeposit;
    if (t == u"refill_prepay")
        return ElInvoiceKind::refillPrepay;
    if (t == u"create_deposit")
        return ElInvoiceKind::createDeposit;
    if (t == u"create_prepay")
        return ElInvoiceKind::createPrepay;
    return ElInvoiceKind::other;
}

QString invoiceKindLabel(const QString& lang, ElInvoiceKind kind, const QString& kindText)
{
    switch (kind) {
    case ElInvoiceKind::refillDeposit:
        return pickByLanguage(lang, u"تجديد من الرصيد"_s, u"Refill (balance)"_s);
    case ElInvoiceKind::refillPrepay:
        return pickByLanguage(lang, u"تجديد بكارت"_s, u"Refill (card)"_s);
    case ElInvoiceKind::createDeposit:
        return pickByLanguage(lang, u"جديد من الرصيد"_s, u"New (balance)"_s);
    case ElInvoiceKind::createPrepay:
        return pickByLanguage(lang, u"جديد بكارت"_s, u"New (card)"_s);
    case ElInvoiceKind::other:
        break;
    }
    // The replacement works in place, so it needs a copy; a raw type such as "gift_card" reads
    // "gift card".
    QString raw = kindText;
    return raw.replace(u'_', u' ');
}

QString invoiceMonthLabel(const QString& lang, int key)
{
    if (key == 0)
        return pickByLanguage(lang, u"بلا تاريخ"_s, u"No date"_s);
    // The key 202405 splits into the year 2024 and the month 5.
    const int year = key / 100;
    const int month = key % 100;
    if (lang == u"ar") {
        static const QString names[] = {u"كانون الثاني"_s, u"شباط"_s, u"آذار"_s, u"نيسان"_s, u"أيار"_s, u"حزيران"_s,
            u"تموز"_s, u"آب"_s, u"أيلول"_s, u"تشرين الأول"_s, u"تشرين الثاني"_s, u"كانون الأول"_s};
        // A month outside 1 to 12 would index past the names, so its number is printed instead.
        const QString name = month >= 1 && month <= 12 ? names[month - 1] : QString::number(month);
        return name + u' ' + QString::number(year);
    }
    // A fixed locale keeps the month names English whatever the system's language is.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate first(year, month, 1);
    return first.isValid() ? english.toString(first, u"MMMM yyyy"_s) : QString::number(key);
}

ElInvoice ElInvoice::fromJson(const JsonObject& row)
{
    // A description like "Plus for period [2024/05/01 - 2024/06/01] serial A12" yields the plan
    // "Plus", the serial "A12" and the period between the brackets.
    static const QRegularExpression serialPattern(u"serial\\s+(\\S+)"_s);
    static const QRegularExpression periodPattern(u"\\[(\\d{4}/\\d{2}/\\d{2})\\s*-\\s*(\\d{4}/\\d{2}/\\d{2})\\]"_s);
    ElInvoice i;
    i.invoiceId = readJsonString(row, {"invoinceID", "invoiceID", "InvoiceID", "invoiceId"});
    i.userId = readJsonString(row, {"userID", "UserID", "userId"});
    i.displayName = readJsonString(row, {"displayName", "DisplayName"});
    i.description = readJsonString(row, {"invoiceDescription", "InvoiceDescription"});
    if (const qsizetype at = i.description.indexOf(u" for period"); at >= 0)
        i.plan = i.description.left(at).trimmed();
    // Covers both a description without the phrase and one with no text before it.
    if (i.plan.isEmpty())
        i.plan = readJsonString(row, {"accountName", "AccountName"});
    i.serial = serialPattern.match(i.description).captured(1);
    if (i.serial.isEmpty())
        i.serial = readJsonString(row, {"referenceRecord", "ReferenceRecord"});
    i.kindText = readJsonString(row, {"invoiceType", "InvoiceType"});
    i.kind = invoiceKindOf(i.kindText);
    const double price = readJsonDouble(row, {"retailPrice", "RetailPrice", "salePrice", "SalePrice"}).value_or(0);
    // Rounding has no usable result for NaN or infinity, so these become 0; 12500.6 becomes 12501.
    i.price = std::isfinite(price) ? std::llround(price) : 0;
    i.date = parseEarthlinkDate(readJsonString(row, {"recordDate", "RecordDate"}));
    i.dateText = i.date ? formatElDate(i.date, true) : QString();
    if (const QRegularExpressionMatch m = periodPattern.match(i.description); m.hasMatch())
        i.period = m.captured(1) + u" - "_s + m.captured(2);
    // Built last, because it joins fields filled above. Lower-casing here lets the view compare it
    // directly with a lower-cased query.
    i.searchText = QStringList{i.displayName, i.userId, i.serial, i.plan, i.invoiceId}.join(u' ').toLower();
    return i;
}

int ElInvoice::monthKey() const
{
    if (!date || !date->isValid())
        return 0;
    const QDate d = date->date();
    return d.year() * 100 + d.month();
}

QList<ElDetailRow> invoiceDetailRows(const QString& lang, const ElInvoice& i)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return pickByLanguage(lang, ar, en); };
    return {
        {pick(u"رقم الفاتورة"_s, u"Invoice no."_s), i.invoiceId, true},
        {pick(u"المشترك"_s, u"Subscriber"_s), i.displayName, false},
        {pick(u"اسم المستخدم"_s, u"Username"_s), i.userId, true},
        {pick(u"النوع"_s, u"Kind"_s), invoiceKindLabel(lang, i.kind, i.kindText), false},
        {pick(u"الباقة"_s, u"Plan"_s), i.plan, false},
        {pick(u"الفترة"_s, u"Period"_s), i.period, true},
        {pick(u"الرقم التسلسلي"_s, u"Serial"_s), i.serial, true},
        {pick(u"السعر"_s, u"Price"_s), formatIqdForLang(lang, double(i.price)), false},
        {pick(u"تاريخ العملية"_s, u"Date"_s), localizeAmPm(i.dateText, lang), true},
        {pick(u"الوصف"_s, u"Description"_s), i.description, true},
    };
}

void sortInvoicesNewestFirst(QList<ElInvoice>& invoices)
{
    // One key per invoice, so that 6,000 invoices sort without converting dates in the comparisons.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(invoices.size());
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const std::optional<QDateTime>& d = invoices[i].date;
        // A missing or invalid date gets the smallest key, which the descending comparison puts at
        // the end; the stable sort then leaves equal keys as they came.
        keys.append({d && d->isValid() ? d->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<ElInvoice> sorted;
    sorted.reserve(invoices.size());
    for (const auto& [key, index] : keys)
        sorted.append(std::move(invoices[index]));
    invoices = std::move(sorted);
}

ElPaymentsView buildPaymentsView(
    const QList<ElInvoice>& invoices, std::optional<ElInvoiceKind> kind, const QString& query)
{
    ElPaymentsView view;
    const QString q = query.trimmed().toLower();
    // Indexed by the enumerator's value, so kElInvoiceKinds must list every kind and the values
    // must run from 0 without gaps.
    bool present[std::size(kElInvoiceKinds)] = {};
    for (int i = 0; i < invoices.size(); ++i) {
        const ElInvoice& invoice = invoices[i];
        // Marked before the filters, so that choosing one kind does not take the others out of the
        // choice.
        present[int(invoice.kind)] = true;
        if ((kind && *kind != invoice.kind) || (!q.isEmpty() && !invoice.searchText.contains(q)))
            continue;
        const int key = invoice.monthKey();
        // Compares with the last group only: invoices in the order May, April, May would open May
        // twice. A month whose invoices are all filtered out gets no header.
        if (view.months.isEmpty() || view.months.last().key != key) {
            view.months.append({key, 0, 0});
            view.rows.append({true, int(view.months.size() - 1)});
        }
        ElInvoiceMonth& month = view.months.last();
        month.count += 1;
        month.sum += invoice.price;
        view.rows.append({false, i});
        view.shownCount += 1;
        view.shownSum += invoice.price;
    }
    for (ElInvoiceKind k : kElInvoiceKinds)
        if (present[int(k)])
            view.kinds.append(k);
    return view;
}

ElPaymentsState::ElPaymentsState(std::function<std::shared_ptr<EarthlinkClient>()> client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{ }

void ElPaymentsState::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    // The view is rebuilt before the signal, so a listener already reads the new one.
    rebuildView();
    emit changed();
}

void ElPaymentsState::setKindFilter(std::optional<ElInvoiceKind> kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    rebuildView();
    emit changed();
}

void ElPaymentsState::rebuildView()
{
    m_view = buildPaymentsView(m_invoices, m_kind, m_search);
}

QCoro::Task<> ElPaymentsState::load()
{
    QPointer<ElPaymentsState> guard(this);
    // Taking a new number makes any load still waiting for a page stale.
    const int g = ++m_generation;
    // Decided once, before any page arrives: the first page fills the list, and a later test would
    // take the rest of the same load for a reload.
    const bool firstLoad = m_invoices.isEmpty();
    m_loading = true;
    m_error.clear();
    emit changed();
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    // The pointer is tested first, since m_generation may not be read once the object is gone.
    const auto current = [&] { return guard && m_generation == g; };
    QList<ElInvoice> collected;
    try {
        // Thrown inside the try so that a missing sign-in is reported the same way as a failed
        // request.
        if (!client)
            throw EarthlinkError(arOrEn(u"لست مسجلاً في إيرثلنك."_s, u"Not signed in to Earthlink."_s));
        for (int start = 0; start < kMaxInvoices; start += kPageRows) {
            auto reading = fetchInvoices(client, start);
            const ElInvoicePage page = co_await reading;
            if (!current())
                co_return;
            for (const JsonObject& row : page.rows)
                collected.append(ElInvoice::fromJson(row));
            // The last test makes the page starting at 5900 the final one. Without it a reload of
            // a longer list would leave the loop at the limit without ever publishing what it
            // collected.
            const bool done
                = page.rows.size() < kPageRows || collected.size() >= page.total || start + kPageRows >= kMaxInvoices;
            if (firstLoad || done) {
                sortInvoicesNewestFirst(collected);
                m_invoices = collected;
                m_total = page.total;
                rebuildView();
                emit changed();
            }
            if (done)
                break;
        }
    } catch (const EarthlinkError& e) {
        // Invoices already shown stay. The loading flag is cleared after the try block, which this
        // path still reaches.
        if (current()) {
            m_error = e.message;
            emit changed();
        }
    } catch (...) {
        // Rethrowing skips the code below, so the loading flag has to be cleared here.
        if (current()) {
            m_loading = false;
            emit changed();
        }
        throw;
    }
    if (current()) {
        m_loading = false;
        emit changed();
    }
}

} // namespace orvex
