/*
 * Turns debtors and archived subscriptions into report page sets and PDFs. For debts,
 * remainingPerItem spreads a partial payment over a debtor's items, debtsReportEntries chooses and
 * sums what is listed, and accumulatedDebtsPageSet makes rows, stats and totals of it; an empty
 * month key selects the report of all debts. The inventory goes straight from its user list to a
 * page set. Both PDF builders end in renderAndFreeLater, which relies on the report writer having
 * a single thread that runs its tasks in order.
 */
#include "app/debts/debt_reports.h"

#include "app/debts/debt_card_model.h"
#include "app/debts/inventory.h"
#include "app/subscribers/subscriber_list.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Only this exact type is special: an item of another type sorts, is labelled and is summed as a
// subscription.
bool isSpecial(const DebtItem& item)
{
    return item.type == u"special";
}

QString pick(bool arabic, const QString& ar, const QString& en)
{
    return arabic ? ar : en;
}

} // namespace

QString itemMonthOf(const DebtItem& item)
{
    if (item.type == u"monthly") {
        const QString key = item.monthKey.value_or(QString());
        // A key longer than seven characters is cut to its month, so "2025-01-15" gives "2025-01".
        return key.size() < 7 ? key : key.left(7);
    }
    const QString date = item.dateAdded.value_or(QString());
    return date.size() < 7 ? QString() : date.left(7);
}

qint64 partialPaidFull(const Debtor& debtor)
{
    return wholeFromThousands(debtor.partialPaidK);
}

// Works in two passes: sort the items oldest first, then let each take what it can from a pool of
// paid money. With 25000 for 2025-01, 30000 for 2025-02 and 35000 paid, the first item takes 25000
// and keeps 0, the second takes the last 10000 and keeps 20000.
QList<ItemRemainder> remainingPerItem(const Debtor& debtor)
{
    QList<ItemRemainder> items;
    items.reserve(debtor.unpaidItems.size());
    for (const DebtItem& item : debtor.unpaidItems)
        items.append({item, item.amountFull});
    // Month keys compare as text, which is date order for "YYYY-MM": "2024-12" comes before
    // "2025-01". An item without a month has an empty key, so it sorts first and is paid off
    // first. The stable sort keeps the given order among items of the same month and kind.
    std::stable_sort(items.begin(), items.end(), [](const ItemRemainder& a, const ItemRemainder& b) {
        const QString ma = itemMonthOf(a.item);
        const QString mb = itemMonthOf(b.item);
        if (ma != mb)
            return ma < mb;
        return !isSpecial(a.item) && isSpecial(b.item);
    });
    qint64 pool = 0;
    // The partial payment is the pool only while something is owed. Otherwise the pool is the sum
    // of the items, because the recorded partial payment need not reach that sum and would leave
    // settled items looking unpaid.
    if (debtor.totalDebtFull > 0) {
        pool = partialPaidFull(debtor);
    } else {
        for (const ItemRemainder& r : items)
            pool += r.item.amountFull;
    }
    for (ItemRemainder& r : items) {
        // The inner limit stops an item from taking more than its amount; the outer one turns a
        // negative pool or amount into a take of 0, so that a take cannot make the pool grow.
        // Money left after the last item is dropped.
        const qint64 take = qMax<qint64>(0, qMin(pool, r.item.amountFull));
        r.remaining = r.item.amountFull - take;
        pool -= take;
    }
    return items;
}

QStringList monthsWithRemainingDebts(const QList<Debtor>& debtors)
{
    QSet<QString> months;
    for (const Debtor& debtor : debtors) {
        if (debtor.totalDebtFull < 1)
            continue;
        for (const ItemRemainder& r : remainingPerItem(debtor)) {
            // Months reach file names and the month sheet: only a real "YYYY-MM" is offered.
            const QString month = itemMonthOf(r.item);
            // An item that the partial payment covers fully does not put its month on offer. The
            // set keeps a month once however many debtors owe for it.
            if (r.remaining > 0 && isMonthKey(month))
                months.insert(month);
        }
    }
    QStringList sorted(months.begin(), months.end());
    // Descending text order is newest first, since isMonthKey let through only keys of one fixed
    // form.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

// The mode decides where the partial payment shows. For one month it is already taken off each
// listed remainder; for all debts the items keep their full amounts and the payment is handed on
// in entry.partial.
QList<DebtsReportEntry> debtsReportEntries(const QList<Debtor>& debtors, const QString& monthKey)
{
    const bool monthMode = !monthKey.isEmpty();
    QList<DebtsReportEntry> entries;
    for (const Debtor& debtor : debtors) {
        if (debtor.totalDebtFull < 1)
            continue;
        DebtsReportEntry entry;
        entry.debtor = debtor;
        entry.partial = partialPaidFull(debtor);
        // The payment is spread over all the debtor's items before the month is picked out,
        // because older months use it up first. Filtering first would take the whole payment off
        // the chosen month.
        const QList<ItemRemainder> remainders = remainingPerItem(debtor);
        if (monthMode) {
            for (const ItemRemainder& r : remainders) {
                if (r.remaining > 0 && itemMonthOf(r.item) == monthKey) {
                    entry.items.append(r);
                    entry.total += r.remaining;
                }
            }
            // A debtor with nothing left in this month gets no row, even while owing for other
            // months.
            if (entry.items.isEmpty())
                continue;
        } else {
            // The remainder is replaced by the full amount here, as debtDetailsCell gives the
            // partial payment a line of its own; keeping the remainder would count the payment
            // twice.
            for (const ItemRemainder& r : remainders)
                entry.items.append({r.item, r.item.amountFull});
            // The total is the debtor's own figure, not a sum of the items listed above.
            entry.total = debtor.totalDebtFull;
        }
        entries.append(entry);
    }
    // Debtors with equal totals stay in the order in which they were given.
    std::stable_sort(entries.begin(), entries.end(),
        [](const DebtsReportEntry& a, const DebtsReportEntry& b) { return a.total > b.total; });
    return entries;
}

ReportElement debtDetailsCell(const QList<ItemRemainder>& listed, qint64 partial, bool monthMode, bool arabic)
{
    QList<ReportElement> lines;
    for (const ItemRemainder& r : listed) {
        const bool special = isSpecial(r.item);
        QString label;
        if (special) {
            label = pick(arabic, u"دين خاص"_s, u"Special"_s);
            // A note of blanks only is treated as no note, so the label does not end in a bare
            // colon.
            const QString note = r.item.note.value_or(QString()).trimmed();
            if (!note.isEmpty())
                label += u": "_s + note;
        } else {
            label = pick(arabic, u"اشتراك"_s, u"Subscription"_s) + u' '
                + formatMonthKeyLabel(r.item.monthKey.value_or(QString()));
        }
        // This shows only in a month's report, for an item paid in part: 20000 remaining of 30000
        // adds the 30000 to the label. In the report of all debts both amounts are equal.
        if (r.remaining < r.item.amountFull)
            label += pick(arabic, u" (الباقي من "_s, u" (left of "_s) + groupThousands(r.item.amountFull) + u')';
        const QColor color = special ? reportcolors::amber() : reportcolors::blue();
        lines.append(ReportElement::row(
            {ReportElement::dot(3.2, color),
                pdfText(label, {7, special ? reportcolors::amber() : reportcolors::dark(), false}, std::nullopt, 2),
                pdfText(groupThousands(r.remaining), {7, reportcolors::grey(), false}, Qt::LeftToRight)},
            3, 1, false));
    }
    // A month's remainders already have the payment taken off, so the line would deduct it a
    // second time there.
    if (!monthMode && partial > 0) {
        lines.append(ReportElement::row(
            {ReportElement::space(9.2 - 3),
                pdfText(pick(arabic, u"دفعة جزئية مستلمة"_s, u"Partial payment received"_s),
                    {7, reportcolors::green(), false}),
                pdfText(u"-"_s + groupThousands(partial), {7, reportcolors::green(), false}, Qt::LeftToRight)},
            3));
    }
    return ReportElement::column(lines, 1.5);
}

ReportPageSet accumulatedDebtsPageSet(
    const ReportHeaderInfo& header, const QList<Debtor>& debtors, const QString& monthKey)
{
    const bool ar = header.arabic;
    const bool monthMode = !monthKey.isEmpty();
    const QList<DebtsReportEntry> entries = debtsReportEntries(debtors, monthKey);

    qint64 subscriptions = 0;
    qint64 special = 0;
    qint64 owed = 0;
    qint64 partials = 0;
    bool anyPartial = false;
    // In a month's report the two sums add up to owed. In the report of all debts they hold full
    // amounts: items of 25000 and 30000 with 35000 paid and a total of 20000 give 55000 for
    // subscriptions but 20000 owed. The hint under the remaining amount names the partial payments
    // for that reason.
    for (const DebtsReportEntry& e : entries) {
        for (const ItemRemainder& r : e.items)
            (isSpecial(r.item) ? special : subscriptions) += r.remaining;
        owed += e.total;
        partials += e.partial;
        anyPartial = anyPartial || e.partial > 0;
    }

    ReportPageSet set;
    set.header = header;
    set.columns
        = {{u"#"_s, 5, ReportAlign::center}, {pick(ar, u"المشترك"_s, u"Subscriber"_s), 29, ReportAlign::centerRight},
            {pick(ar, u"تفاصيل الدين"_s, u"What is owed"_s), 46, ReportAlign::centerRight},
            {monthMode ? pick(ar, u"المبلغ"_s, u"Amount"_s) : pick(ar, u"المتبقي"_s, u"Remaining"_s), 20,
                ReportAlign::center}};
    set.rows.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DebtsReportEntry& e = entries[i];
        // The cells match set.columns by position, so a column added or moved there needs the same
        // change here. Numbers follow the sorted entries, which makes row 1 the largest debt.
        set.rows.append({pdfText(QString::number(i + 1), {7, reportcolors::grey(), false}, Qt::LeftToRight),
            reportSubscriberCell(e.debtor.displayName, e.debtor.username),
            debtDetailsCell(e.items, e.partial, monthMode, ar),
            pdfText(groupThousands(e.total), {8, reportcolors::red(), true}, Qt::LeftToRight)});
    }
    const QString monthLabel = formatMonthKeyLabel(monthKey);
    if (monthMode) {
        set.title = pick(ar, u"تقرير ديون شهر"_s, u"Debts of a month"_s);
        set.subtitle = monthLabel + u"  -  "_s + pick(ar, u"المتبقي فقط"_s, u"Remaining only"_s);
        set.stats = {{pick(ar, u"المشتركون"_s, u"Subscribers"_s), QString::number(entries.size()),
                         reportcolors::darkBlue(), reportcolors::lightBlue(), {}},
            {pick(ar, u"اشتراكات"_s, u"Subscriptions"_s), groupThousands(subscriptions), reportcolors::blue(),
                reportcolors::veryLightBlue(), {}},
            {pick(ar, u"ديون خاصة"_s, u"Special debts"_s), groupThousands(special), reportcolors::amber(),
                reportcolors::lightAmber(), {}},
            {pick(ar, u"المجموع"_s, u"Total"_s), groupThousands(owed), reportcolors::red(), reportcolors::lightRed(),
                {}}};
        // One listed debtor with a partial payment is enough for the note, even if older months
        // used up that payment.
        if (anyPartial)
            set.note = pick(ar,
                u"الدفعة الجزئية تُخصم من أقدم ديون المشترك أولاً، فيظهر هنا ما بقي من هذا الشهر بعدها."_s,
                u"A partial payment is taken off the subscriber's oldest debts first; what this month still holds after it is shown."_s);
        set.emptyText = pick(
            ar, u"لا توجد ديون متبقية من "_s + monthLabel + u'.', u"Nothing is still owed from "_s + monthLabel + u'.');
    } else {
        set.title = pick(ar, u"تقرير كل الديون المتراكمة"_s, u"All accumulated debts report"_s);
        set.subtitle = pick(ar, u"كل الديون المتبقية لكل الأشهر"_s, u"Everything still owed, every month"_s);
        const QString hint = partials >= 1 ? pick(ar, u"بعد "_s + groupThousands(partials) + u" جزئي"_s,
                                 u"after "_s + groupThousands(partials) + u" partial"_s)
                                           : QString();
        set.stats = {{pick(ar, u"المدينون"_s, u"Debtors"_s), QString::number(entries.size()), reportcolors::darkBlue(),
                         reportcolors::lightBlue(), {}},
            {pick(ar, u"اشتراكات"_s, u"Subscriptions"_s), groupThousands(subscriptions), reportcolors::blue(),
                reportcolors::veryLightBlue(), {}},
            {pick(ar, u"ديون خاصة"_s, u"Special debts"_s), groupThousands(special), reportcolors::amber(),
                reportcolors::lightAmber(), {}},
            {pick(ar, u"المتبقي"_s, u"Remaining"_s), groupThousands(owed), reportcolors::red(),
                reportcolors::lightRed(), hint}};
        set.emptyText = pick(ar, u"لا توجد ديون متبقية."_s, u"Nothing is owed."_s);
    }
    set.totals
        = {{pick(ar, u"مجموع الديون المتبقية"_s, u"Total still owed"_s), formatIqd(owed, ar), reportcolors::red()}};
    return set;
}

namespace {

// Guards writerPool, which reportWriter creates on its first call.
QMutex writerMutex;
QThreadPool* writerPool = nullptr;
// Each thread has its own copy, and only the writer's thread sets it to true, so
// renderAndFreeLater can tell where it runs.
thread_local bool onReportWriter = false;

// A report's page set and laid-out pages, freed once the bytes are back with whoever asked: on
// the report writer after the task in hand (its one thread made them), elsewhere at once.
ReportPdf renderAndFreeLater(ReportPageSet pageSet)
{
    if (!onReportWriter)
        return renderReportPdf(pageSet);
    auto set = std::make_shared<const ReportPageSet>(std::move(pageSet));
    // Collects what the renderer hands over while laying out, as untyped shared pointers: holding
    // them is enough to keep the pages alive, and their own deleters free them.
    auto held = std::make_shared<std::vector<std::shared_ptr<const void>>>();
    ReportPdf pdf = renderReportPdf(
        *set, ReportPdfEngine::own, [&held](std::shared_ptr<const void> laid) { held->push_back(std::move(laid)); });
    // Moved only after the render, which reads the page set through this pointer.
    held->push_back(std::move(set));
    // This task cannot start until the one now running on the single thread has ended. By then the
    // local reference to held is gone, so the reset in the task drops the last one and the freeing
    // happens there.
    reportWriter().start([held]() mutable { held.reset(); });
    return pdf;
}

} // namespace

ReportPdf buildAccumulatedDebtsPdf(
    const ReportHeaderInfo& header, const QList<Debtor>& debtors, const QString& monthKey)
{
    return renderAndFreeLater(accumulatedDebtsPageSet(header, debtors, monthKey));
}

QThreadPool& reportWriter()
{
    const QMutexLocker lock(&writerMutex);
    if (!writerPool) {
        writerPool = new QThreadPool;
        // More than one thread would let a freeing task run beside the report that queued it, and
        // on a thread other than the one that made the pages.
        writerPool->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread from expiring. A replacement thread would start
        // with onReportWriter false, since the flag is set just once, and without the font caches
        // built up so far.
        writerPool->setExpiryTimeout(-1);
        // Queued before the pool is handed out, and still under the lock, so the flag is set
        // before the first report runs.
        writerPool->start([] { onReportWriter = true; });
        // Stopped with the application, as the global pool is.
        qAddPostRoutine([] {
            const QMutexLocker end(&writerMutex);
            delete std::exchange(writerPool, nullptr);
        });
    }
    return *writerPool;
}

void warmReportsInBackground()
{
    static std::once_flag once;
    // Later calls queue nothing. The caller waits only for the task to be queued, not for the
    // reports to be made.
    std::call_once(once, [] {
        reportWriter().start([] {
            // The letters in their joined forms, the Latin letters and the digits in the styles of
            // the table, so that the glyphs of the first report's rows are mostly met before.
            QString arabic;
            // Three of a letter in a row bring out its initial, middle and final forms where it
            // has them; the single one after the blank gives the isolated form.
            for (const QChar letter : u"ابتثجحخدذرزسشصضطظعغفقكلمنهويةىءأإآؤئ"_s)
                arabic += QString(3, letter) + u' ' + letter + u' ';
            // Lam followed by alef is drawn as a joined glyph of its own, which repeating single
            // letters does not produce.
            arabic += u"لا لأ لإ لآ"_s;
            const QString latin = u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
            QList<Debtor> debtors;
            for (const QString& name : {arabic, latin}) {
                Debtor debtor;
                debtor.username = u"user_0123456789.-@"_s;
                debtor.displayName = name;
                DebtItem month;
                month.type = u"monthly"_s;
                month.monthKey = u"2025-01"_s;
                month.amountFull = 1234567890;
                DebtItem special;
                special.type = u"special"_s;
                special.dateAdded = u"2025-01-15 10:00:00"_s;
                special.note = name;
                special.amountFull = 9876543210;
                debtor.unpaidItems = {month, special};
                // 1000 thousands are the 1000000 dinars taken off the total below. A partial
                // payment above 0 brings in the partial payment line, and a total above 0 keeps
                // debtsReportEntries from skipping the debtor.
                debtor.partialPaidK = 1000;
                debtor.totalDebtFull = month.amountFull + special.amountFull - 1000000;
                debtors.append(debtor);
            }
            // Both languages are built because their labels differ. The PDFs are discarded; only
            // what the writer's thread has loaded on the way is of use.
            for (const bool inArabic : {true, false})
                buildAccumulatedDebtsPdf(
                    {u"إدارة Orvex"_s, u"Orvex"_s, QDateTime::currentDateTime(), inArabic}, debtors);
        });
    });
}

// Sorts a copy by activation text, then by display name, so the caller's list keeps its order.
// Both compare by character code, not by the rules of a language, and activation dates fall in
// time order only if their text starts with the year.
ReportPageSet inventoryPageSet(const ReportHeaderInfo& header, const QString& monthKey, const QList<ArchiveUser>& users)
{
    const bool ar = header.arabic;
    QList<ArchiveUser> sorted = users;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ArchiveUser& a, const ArchiveUser& b) {
        if (a.activationDate != b.activationDate)
            return a.activationDate < b.activationDate;
        return a.displayName < b.displayName;
    });
    qint64 paidCount = 0;
    qint64 paidSum = 0;
    qint64 unpaidCount = 0;
    qint64 unpaidSum = 0;
    // Each subscription lands in exactly one of the two groups, so the paid and unpaid sums add up
    // to the month's total and the two counts to the number of rows.
    for (const ArchiveUser& u : sorted) {
        if (u.isPaid) {
            ++paidCount;
            paidSum += u.amountFull;
        } else {
            ++unpaidCount;
            unpaidSum += u.amountFull;
        }
    }
    const qint64 total = paidSum + unpaidSum;

    ReportPageSet set;
    set.header = header;
    set.columns
        = {{u"#"_s, 5, ReportAlign::center}, {pick(ar, u"المشترك"_s, u"Subscriber"_s), 28, ReportAlign::centerRight},
            {pick(ar, u"الباقة"_s, u"Plan"_s), 14, ReportAlign::centerRight},
            {pick(ar, u"التاريخ"_s, u"Date"_s), 16, ReportAlign::center},
            {pick(ar, u"المبلغ"_s, u"Amount"_s), 18, ReportAlign::center},
            {pick(ar, u"الحالة"_s, u"Status"_s), 15, ReportAlign::center}};
    set.rows.reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const ArchiveUser& u = sorted[i];
        // A subscription without a plan name shows its original code instead.
        const QString plan = u.profileName.isEmpty() ? u.originalCode : u.profileName;
        const ReportElement status = ReportElement::box(
            pdfText(u.isPaid ? pick(ar, u"مدفوع"_s, u"Paid"_s) : pick(ar, u"غير مدفوع"_s, u"Unpaid"_s),
                {7, u.isPaid ? reportcolors::green() : reportcolors::red(), true}),
            u.isPaid ? reportcolors::lightGreen() : reportcolors::lightRed(), 8, 5, 1.5);
        // These six cells follow the order of set.columns, and the numbering follows the sorted
        // list.
        set.rows.append({pdfText(QString::number(i + 1), {7, reportcolors::grey(), false}, Qt::LeftToRight),
            reportSubscriberCell(u.displayName, u.username),
            pdfText(plan, {7, reportcolors::dark(), false}, std::nullopt, 2),
            pdfText(inventoryDateText(u.activationDate, monthKey), {7, reportcolors::grey(), false}, Qt::LeftToRight),
            pdfText(groupThousands(u.amountFull), {8, reportcolors::dark(), true}, Qt::LeftToRight), status});
    }
    const QString monthLabel = formatMonthKeyLabel(monthKey);
    set.title = pick(ar, u"تقرير الجرد الشهري"_s, u"Monthly inventory report"_s);
    set.subtitle = monthLabel + u"  -  "_s + pick(ar, u"الاشتراكات فقط"_s, u"Subscriptions only"_s);
    set.stats = {{pick(ar, u"الاشتراكات"_s, u"Subscriptions"_s), QString::number(sorted.size()),
                     reportcolors::darkBlue(), reportcolors::lightBlue(), formatIqd(total, ar)},
        {pick(ar, u"المدفوع"_s, u"Paid"_s), groupThousands(paidSum), reportcolors::green(), reportcolors::lightGreen(),
            QString::number(paidCount) + pick(ar, u" اشتراك"_s, u" subscriptions"_s)},
        {pick(ar, u"غير المدفوع"_s, u"Unpaid"_s), groupThousands(unpaidSum), reportcolors::red(),
            reportcolors::lightRed(), QString::number(unpaidCount) + pick(ar, u" اشتراك"_s, u" subscriptions"_s)}};
    set.totals = {{pick(ar, u"مجموع الشهر"_s, u"Month total"_s), formatIqd(total, ar), reportcolors::darkBlue()}};
    set.emptyText
        = pick(ar, u"لا توجد اشتراكات في "_s + monthLabel + u'.', u"No subscriptions in "_s + monthLabel + u'.');
    set.note = pick(ar, u"التاريخ: يوم تفعيل الاشتراك. الديون الخاصة لا تدخل في الجرد."_s,
        u"Date: the day the subscription was activated. Special debts are not part of the inventory."_s);
    return set;
}

ReportPdf buildInventoryPdf(const ReportHeaderInfo& header, const QString& monthKey, const QList<ArchiveUser>& users)
{
    return renderAndFreeLater(inventoryPageSet(header, monthKey, users));
}

// Only the day comes from the activation; month and year come from the key. "2025-01-15 10:00:00"
// with "2025-01" gives "15/01/2025".
QString inventoryDateText(const QString& activation, const QString& monthKey)
{
    QString text = activation;
    const qsizetype space = text.indexOf(u' ');
    // Only the first blank, the one between date and time, becomes the ISO separator; text without
    // a blank is parsed as it stands.
    if (space >= 0)
        text[space] = u'T';
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    const QStringList parts = monthKey.split(u'-');
    // The size check also protects parts[1] below, since a key without a dash splits into a single
    // part.
    if (!date.isValid() || parts.size() < 2)
        return {};
    // The day is padded to two digits, so 5 becomes "05"; month and year are copied from the key
    // as written.
    return QString::number(date.date().day()).rightJustified(2, u'0') + u'/' + parts[1] + u'/' + parts[0];
}

} // namespace orvex
