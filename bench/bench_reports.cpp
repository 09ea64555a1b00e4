// With ORVEX_REPORT_SAMPLES=<folder> it writes the three reports of a smaller book there instead, in
// Arabic and (under "en/") English, to look at.
//
// With BENCH_FIRST=cold or BENCH_FIRST=warm it makes the process's first 2,000-row report on the
// report writer and then a second one, and prints "first_ms=... first_cpu_ms=... second_ms=...
// second_cpu_ms=... kb=..." (the "_cpu_ms" figures are the writer's own time; one fresh process a
// round: bench/reports_first_figures.sh). Cold: nothing read before it; warm: after the warm-up
// the debts tab starts.
//
// The all-debts report of 2,000 debtors with Arabic names, A5, to PDF bytes ("reports/own_engine",
// to stay under 300 ms), and the same table as HTML laid out and printed to an A5 QPdfWriter by
// QTextDocument ("reports/html_document"), the usual way of making a PDF table in Qt.

#include "app/debts/debt_reports.h"
#include "app/subscribers/subscriber_list.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTextDocument>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <utility>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

const QStringList kFirst{u"محمد"_s, u"علي"_s, u"حسين"_s, u"زينب"_s, u"فاطمة"_s, u"عباس"_s, u"مصطفى"_s, u"نور"_s};
const QStringList kLast{u"الجبوري"_s, u"العبيدي"_s, u"الساعدي"_s, u"الموسوي"_s, u"الكعبي"_s, u"التميمي"_s};

QList<Debtor> debtors(int count)
{
    QList<Debtor> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Debtor d;
        d.username = u"user"_s + QString::number(i);
        d.displayName = kFirst[i % kFirst.size()] + u' ' + kLast[(i / 8) % kLast.size()];
        DebtItem month;
        month.type = u"monthly"_s;
        month.monthKey = u"2025-0"_s + QString::number(1 + i % 3);
        month.amountFull = 25000 + (i % 7) * 5000;
        d.unpaidItems.append(month);
        if (i % 3 == 0) {
            DebtItem special;
            special.type = u"special"_s;
            special.dateAdded = u"2025-02-11 10:00:00"_s;
            special.note = u"تركيب راوتر"_s;
            special.amountFull = 15000;
            d.unpaidItems.append(special);
        }
        qint64 total = 0;
        for (const DebtItem& item : d.unpaidItems)
            total += item.amountFull;
        d.partialPaidK = i % 5 == 0 ? 10.0 : 0.0;
        d.totalDebtFull = total - qint64(d.partialPaidK * 1000);
        out.append(d);
    }
    return out;
}

ReportHeaderInfo header()
{
    return {u"إدارة Orvex - البرج الشمالي"_s, u"manager"_s, QDateTime::currentDateTime(), true};
}

void ownEngine(benchmark::State& state)
{
    const QList<Debtor> list = debtors(2000);
    qint64 bytes = 0;
    for (auto _ : state) {
        const ReportPdf pdf = buildAccumulatedDebtsPdf(header(), list);
        if (!pdf.ok())
            state.SkipWithError(pdf.error.toStdString().c_str());
        bytes = pdf.bytes.size();
    }
    state.counters["kB"] = double(bytes) / 1024;
}

void htmlDocument(benchmark::State& state)
{
    const QList<DebtsReportEntry> entries = debtsReportEntries(debtors(2000), {});
    QString html = u"<html dir=\"rtl\"><body style=\"font-family: 'Noto Naskh Arabic'; font-size: 7pt\">"
                   u"<h2>تقرير كل الديون المتراكمة</h2><table width=\"100%\" cellpadding=\"4\" border=\"0\">"
                   u"<thead><tr bgcolor=\"#1E3A8A\" style=\"color: white\"><th>#</th><th>المشترك</th>"
                   u"<th>تفاصيل الدين</th><th>المتبقي</th></tr></thead>"_s;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DebtsReportEntry& e = entries[i];
        html += u"<tr bgcolor=\""_s + (i % 2 ? u"#F8FAFC"_s : u"#FFFFFF"_s) + u"\"><td>"_s + QString::number(i + 1)
            + u"</td><td><b>"_s + e.debtor.displayName.toHtmlEscaped() + u"</b><br/><small>"_s + e.debtor.username
            + u"</small></td><td>"_s;
        for (const ItemRemainder& r : e.items)
            html += (r.item.type == u"special" ? u"دين خاص: "_s + r.item.note.value_or(QString())
                                               : u"اشتراك "_s + formatMonthKeyLabel(*r.item.monthKey))
                + u" "_s + groupThousands(r.remaining) + u"<br/>"_s;
        html += u"</td><td><b>"_s + groupThousands(e.total) + u"</b></td></tr>"_s;
    }
    html += u"</table></body></html>"_s;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
            QMarginsF(25.51, 25.51, 25.51, 25.51), QPageLayout::Point));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
        bytes = out.size();
    }
    state.counters["kB"] = double(bytes) / 1024;
}

// The three reports of 60 debtors and 40 subscriptions.
int writeSamples(const QString& folder)
{
    const QList<Debtor> book = debtors(60);
    QList<ArchiveUser> users;
    for (int i = 0; i < 40; ++i) {
        ArchiveUser u;
        u.username = u"user"_s + QString::number(i);
        u.displayName = i % 7 == 3 ? u"Mustafa Kamal"_s : kFirst[i % kFirst.size()] + u' ' + kLast[i % kLast.size()];
        u.profileName = i % 4 ? u"Plus 40M"_s : u"باقة الذهب"_s;
        u.activationDate
            = u"2025-03-%1 %2:15:00"_s.arg(1 + i % 28, 2, 10, QChar(u'0')).arg(8 + i % 12, 2, 10, QChar(u'0'));
        u.amountFull = 25000 + (i % 3) * 10000;
        u.isPaid = i % 3 != 1;
        users.append(u);
    }
    for (const bool arabic : {true, false}) {
        ReportHeaderInfo h = header();
        h.arabic = arabic;
        h.title = arabic ? u"إدارة Orvex — البرج الشمالي"_s : u"Orvex management — North tower"_s;
        h.manager = arabic ? u"أحمد الساعدي"_s : u"Ahmed Alsaadi"_s;
        const QDir dir(arabic ? folder : folder + u"/en"_s);
        QDir().mkpath(dir.path());
        const QList<std::pair<QString, ReportPdf>> files{
            {*inventoryReportFileName(u"2025-03"_s), buildInventoryPdf(h, u"2025-03"_s, users)},
            {*monthDebtsReportFileName(u"2025-02"_s), buildAccumulatedDebtsPdf(h, book, u"2025-02"_s)},
            {allDebtsReportFileName(QDate::currentDate()), buildAccumulatedDebtsPdf(h, book)}};
        for (const auto& [name, pdf] : files) {
            QFile file(dir.filePath(name));
            if (!pdf.ok() || !file.open(QIODevice::WriteOnly) || file.write(pdf.bytes) != pdf.bytes.size())
                return 1;
        }
    }
    return 0;
}

int firstOfProcess(bool warm)
{
    const QList<Debtor> list = debtors(2000);
    // Waiting on a future would run a task that has not started yet on this thread (the pool
    // lends it to the waiter), away from the writer's fonts: tasks are waited for with a semaphore.
    const auto onWriter = [](const std::function<void()>& task) {
        QSemaphore done;
        reportWriter().start([&] {
            task();
            done.release();
        });
        done.acquire();
    };
    if (warm) {
        warmReportsInBackground();
        onWriter([] {}); // the warm-up has run
    }
    // Wall time, and the writer's own CPU time: what a loaded machine does not explain.
    const auto timed = [&list, &onWriter](qint64* bytes, double* cpuMs) {
        QElapsedTimer clock;
        clock.start();
        onWriter([&] {
            timespec start{};
            timespec end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            const ReportPdf made = buildAccumulatedDebtsPdf(header(), list);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            *bytes = made.ok() ? made.bytes.size() : -1;
            *cpuMs = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
        });
        return double(clock.nsecsElapsed()) / 1e6;
    };
    qint64 bytes = 0;
    double firstCpu = 0;
    double secondCpu = 0;
    const double first = timed(&bytes, &firstCpu);
    const double second = timed(&bytes, &secondCpu);
    std::printf("first_ms=%.1f first_cpu_ms=%.1f second_ms=%.1f second_cpu_ms=%.1f kb=%lld\n", first, firstCpu, second,
        secondCpu, static_cast<long long>(bytes / 1024));
    return bytes < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const QString first = qEnvironmentVariable("BENCH_FIRST"); !first.isEmpty())
        return firstOfProcess(first == u"warm");
    if (!loadReportFonts())
        return 1;
    if (const QString samples = qEnvironmentVariable("ORVEX_REPORT_SAMPLES"); !samples.isEmpty())
        return writeSamples(samples);
    const auto settle = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->ComputeStatistics(
                "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
    };
    settle(benchmark::RegisterBenchmark("reports/own_engine_2000_rows", ownEngine));
    settle(benchmark::RegisterBenchmark("reports/html_document_2000_rows", htmlDocument));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
