/*
 * Checks the debt and inventory reports from their smallest pieces up to finished PDFs. The early
 * slots feed small values to the text, month-key, payment and pagination functions and compare
 * exact results. The later ones build a page set or a whole PDF from invented debtors, then read
 * the bytes back with poppler's command-line tools and compare the text or the drawn pages. The
 * builders in the unnamed namespace make the input, and PdfProbe holds one PDF in its own
 * temporary directory while it is read. Slots that need poppler do their tool-free checks first
 * and skip only afterwards, so a machine without it still tests the building.
 */
#include "app/debts/debt_reports.h"
#include "app/debts/report_document.h"
#include "app/debts/report_glyph_cache.h"
#include "app/debts/report_text.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace orvex;
using namespace Qt::StringLiterals;

// QTest columns and QFETCH carry their values through Qt's meta-type system, which these two list
// types join here. The macro specialises a template of the global namespace, so it has to stay
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<orvex::ReportTextRun>)
Q_DECLARE_METATYPE(QList<orvex::ReportFlowBlock>)

namespace {

// Keeps the two amounts in step: amountK is amountFull in thousands, so 15000 gives 15.0. The
// division is by 1000.0 to keep fractions of a thousand.
DebtItem monthly(const QString& key, qint64 amount)
{
    DebtItem i;
    i.type = u"monthly"_s;
    i.monthKey = key;
    i.amountFull = amount;
    i.amountK = amount / 1000.0;
    return i;
}

// Leaves monthKey unset, so the month of such an item can come only from dateAdded. The id is made
// from that same date, so two special debts with one date would also share an id.
DebtItem special(const QString& dateAdded, qint64 amount, const QString& note = {})
{
    DebtItem i;
    i.type = u"special"_s;
    i.id = u"s-"_s + dateAdded;
    i.dateAdded = dateAdded;
    i.note = note;
    i.amountFull = amount;
    i.amountK = amount / 1000.0;
    return i;
}

// Nothing is added up here: total is what is still owed after the partial payment, in full units,
// while partialK is in thousands. For a consistent debtor the items must sum to total + partialK *
// 1000. Several tests pass a total of 0 with unpaid items on purpose, to show that the total
// decides.
Debtor debtor(const QString& username, qint64 total, double partialK, QList<DebtItem> items, const QString& name = {})
{
    Debtor d;
    d.username = username;
    d.displayName = name;
    d.totalDebtFull = total;
    d.totalDebtK = total / 1000.0;
    d.partialPaidK = partialK;
    d.unpaidItems = std::move(items);
    return d;
}

// The debtor of the partial-payment example: 40,000 billed, 30,000 paid in part.
Debtor partlyPaid()
{
    // The items sum to 15,000 + 25,000 = 40,000, which is the 10,000 still owed plus 30.0 thousand
    // paid. February stands before January so that the tests notice when the items are not sorted
    // by age.
    return debtor(u"ali"_s, 10000, 30.0, {monthly(u"2025-02"_s, 15000), monthly(u"2025-01"_s, 25000)}, u"علي حسن"_s);
}

// Keeps the order of the items, so comparing the result checks the order of payment as well as the
// amounts.
QList<qint64> remainders(const QList<ItemRemainder>& items)
{
    QList<qint64> out;
    for (const ItemRemainder& r : items)
        out.append(r.remaining);
    return out;
}

// The date and time are fixed, so the header's text does not depend on when the test runs.
ReportHeaderInfo header(bool arabic)
{
    return {arabic ? u"إدارة Orvex - البرج الشمالي"_s : u"Orvex management - North tower"_s, u"manager"_s,
        QDateTime(QDate(2025, 3, 5), QTime(14, 7)), arabic};
}

// Reads a PDF back with poppler's tools; skips when they are not installed.
class PdfProbe
{
public:
    // The file must be closed before any tool is started: another process reads it by name, and
    // bytes still in QFile's buffer would be missing for it.
    explicit PdfProbe(const QByteArray& bytes)
    {
        m_file.setFileName(m_dir.filePath(u"report.pdf"_s));
        m_file.open(QIODevice::WriteOnly);
        m_file.write(bytes);
        m_file.close();
    }
    // Looks for pdftotext alone and lets it stand for all three tools, since poppler-utils ships
    // pdfinfo and pdftoppm with it.
    static bool available() { return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(); }
    QString info() const { return run(u"pdfinfo"_s, {m_file.fileName()}); }
    // The text of a page in logical order. The PDF maps shaped Arabic glyphs to their presentation
    // forms and pdftotext marks embeddings: both are folded away before comparing.
    QString text(int page) const
    {
        // The same number as first and last page limits the output to that page, and the final "-"
        // sends the text to standard output, where run() collects it.
        QString text = run(u"pdftotext"_s,
            {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), m_file.fileName(), u"-"_s});
        text.remove(QRegularExpression(u"[\\x{202A}-\\x{202E}]"_s));
        // Compatibility composition turns presentation forms into plain letters; the single
        // lam-alef glyph U+FEFB, for example, becomes lam followed by alef. Without it a search
        // for an ordinary Arabic word could miss text that is there.
        return text.normalized(QString::NormalizationForm_KC);
    }
    // The whole document as pdftotext reads it in content order, unfolded; only the direction marks
    // it sets around right-to-left words are taken out.
    QString rawText() const
    {
        // With -raw the words come in the order in which the page draws them, not in reading
        // order. No normalisation follows, so a presentation form left in the PDF's text shows up
        // as a mismatch.
        QString text = run(u"pdftotext"_s, {u"-raw"_s, m_file.fileName(), u"-"_s});
        return text.remove(QRegularExpression(u"[\\x{202A}-\\x{202E}]"_s));
    }
    // Page `page` as poppler draws it, in grey levels, or a null image.
    QImage page(int page, int dpi) const
    {
        // With -singlefile the tool adds no page number to the prefix, and -gray makes it a PGM,
        // hence the fixed name "page.pgm". Each call overwrites that file, which does not disturb
        // earlier results, because QImage reads the file into memory when it is constructed.
        const QString prefix = m_dir.filePath(u"page"_s);
        run(u"pdftoppm"_s,
            {u"-gray"_s, u"-singlefile"_s, u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s,
                QString::number(page), m_file.fileName(), prefix});
        return QImage(prefix + u".pgm"_s);
    }

private:
    // A tool that cannot be started, or prints nothing, gives an empty string. Callers see this as
    // missing text, or as -1 from pageCount().
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Declared before m_file so that it is destroyed after it: the file object goes first, then
    // the directory is removed with everything in it.
    QTemporaryDir m_dir;
    QFile m_file;
};

// Without white space: pdftotext spaces separately set pieces as it sees fit.
QString squashed(QString text)
{
    return text.remove(QRegularExpression(u"\\s"_s));
}

// Takes the output of pdfinfo, where the count follows the six characters of "Pages:" and some
// padding. Gives -1 when there is no such line, which fails every lower bound the tests set.
int pageCount(const QString& info)
{
    for (const QString& line : info.split(u'\n')) {
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Two drawings of one page: the same size, and under one pixel in `oneIn` far apart in grey.
bool alike(const QImage& a, const QImage& b, int oneIn)
{
    // The sizes must agree first, because the loops below use the coordinates of `a` to read both
    // images.
    if (a.size() != b.size()) {
        qWarning() << "sizes" << a.size() << b.size();
        return false;
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96 ? 1 : 0;
    // Multiplying instead of dividing keeps the limit exact. For 420 x 595 = 249,900 pixels and
    // oneIn = 100, 2,498 differing pixels pass and 2,499 fail. Two null images fail as well, since
    // 0 >= 0, so drawings that both went wrong are not taken for a match.
    if (differing * oneIn >= a.width() * a.height()) {
        qWarning() << differing << "of" << a.width() * a.height() << "pixels differ";
        return false;
    }
    return true;
}

} // namespace

// QTest runs each private slot as a test of its own. A slot that has a partner ending in _data
// runs once for every row the partner adds, with QFETCH reading the columns of that row by name.
class TestDebtReports : public QObject
{
    Q_OBJECT

private slots:
    void runsOfMixedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("document");
        QTest::addColumn<QList<ReportTextRun>>("runs");
        using Runs = QList<ReportTextRun>;
        // For text whose split must not depend on the document: one case becomes two rows, with
        // the same expected runs in both directions.
        const auto both = [](const char* name, const QString& text, const Runs& runs) {
            QTest::addRow("%s, arabic document", name) << text << Qt::RightToLeft << runs;
            QTest::addRow("%s, english document", name) << text << Qt::LeftToRight << runs;
        };
        both("arabic name then latin and a digit", u"محمد Ali 2"_s,
            {{u"محمد"_s, Qt::RightToLeft}, {u"Ali 2"_s, Qt::LeftToRight}});
        both("latin then arabic", u"Ali محمد"_s, {{u"Ali"_s, Qt::LeftToRight}, {u"محمد"_s, Qt::RightToLeft}});
        // Characters without a direction that stand between two runs follow the document. Here ",
        // " goes to the Arabic run in a right-to-left document, while in the next row ": " goes to
        // the Latin run in a left-to-right one. White space at the edge of a run is cut off, so
        // "Special: " is expected as "Special:".
        QTest::newRow("neutrals after latin start the arabic run in an arabic document")
            << u"Ali, محمد"_s << Qt::RightToLeft << Runs{{u"Ali"_s, Qt::LeftToRight}, {u", محمد"_s, Qt::RightToLeft}};
        QTest::newRow("neutrals after latin end the latin run in an english document")
            << u"Special: ملاحظة"_s << Qt::LeftToRight
            << Runs{{u"Special:"_s, Qt::LeftToRight}, {u"ملاحظة"_s, Qt::RightToLeft}};
        QTest::newRow("neutrals after arabic end the arabic run in an arabic document")
            << u"محمد: Ali"_s << Qt::RightToLeft << Runs{{u"محمد:"_s, Qt::RightToLeft}, {u"Ali"_s, Qt::LeftToRight}};
        QTest::newRow("neutrals after arabic start the latin run in an english document")
            << u"محمد: Ali"_s << Qt::LeftToRight << Runs{{u"محمد"_s, Qt::RightToLeft}, {u": Ali"_s, Qt::LeftToRight}};
        // Brackets are the exception to following the document: the pair stays with the word
        // inside it in both directions, so a bracket is never parted from its partner.
        both("a closing bracket stays with its run", u"(محمد) x"_s,
            {{u"(محمد)"_s, Qt::RightToLeft}, {u"x"_s, Qt::LeftToRight}});
        both("an opening bracket goes with the run it opens", u"Ali (محمد) x"_s,
            {{u"Ali"_s, Qt::LeftToRight}, {u"(محمد)"_s, Qt::RightToLeft}, {u"x"_s, Qt::LeftToRight}});
        // No value means that the run states no direction and takes the document's. It is expected
        // for purely Arabic text and for text without letters, whereas purely Latin text is marked
        // left-to-right even in an Arabic document.
        both("arabic only takes the document's direction", u"علي حسن"_s, {{u"علي حسن"_s, std::nullopt}});
        both("latin only", u"Ali 2"_s, {{u"Ali 2"_s, Qt::LeftToRight}});
        both("no letters", u"-"_s, {{u"-"_s, std::nullopt}});
    }
    void runsOfMixedText()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, document);
        QFETCH(QList<ReportTextRun>, runs);
        QCOMPARE(splitReportRuns(text, document), runs);
    }

    void normalisedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("vowel marks go") << u"مُحَمَّد"_s << u"محمد"_s;
        // Three of the four spaces are doubled: those after the words ending in reh and after the
        // single reh. The word ending in dal keeps its one space, so the rule looks at the last
        // letter before the space and not at the script.
        QTest::newRow("reh zain waw before a space") << u"نور زاد وزير ر x"_s << u"نور  زاد وزير  ر  x"_s;
        // The mark has to be removed before the letter in front of the space is looked at.
        // Otherwise the waw would not be next to the space, and the space would stay single.
        QTest::newRow("a mark between waw and the space") << u"وَ x"_s << u"و  x"_s;
        QTest::newRow("dashes and bullets")
            << u"Orvex management \u2014 A \u2013 B \u2022 C"_s << u"Orvex management - A - B - C"_s;
        QTest::newRow("nothing to change") << u"user12 25,000"_s << u"user12 25,000"_s;
        // The emoji takes two UTF-16 units. The vowel mark after the second one goes without
        // touching either unit, and the waw in the middle still gets its doubled space.
        QTest::newRow("a letter outside the basic plane stays whole")
            << u"\U0001F600 و \U0001F600َ"_s << u"\U0001F600 و  \U0001F600"_s;
    }
    void normalisedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normalizeReportText(text), normalised);
    }

    // Labels are lenient and file names strict. "2025-3" is still shown as 03/2025, but only a
    // well-formed year and month may become part of a file name. A key whose month makes no sense
    // is shown unchanged.
    void monthKeysAndFileNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("debtsFile"); // empty: refused
        QTest::newRow("plain") << u"2025-03"_s << u"03/2025"_s << u"debts_2025-03.pdf"_s;
        QTest::newRow("one-digit month") << u"2025-3"_s << u"03/2025"_s << QString();
        QTest::newRow("with a day") << u"2025-03-15"_s << u"03/2025"_s << QString();
        QTest::newRow("month 13") << u"2025-13"_s << u"2025-13"_s << QString();
        QTest::newRow("no hyphen") << u"202503"_s << u"202503"_s << QString();
        // This key has the same length as "2025-03", so checking the length alone would let it
        // through. The next row also has its hyphen in the right place and a valid month, and is
        // refused for the slash in its year.
        QTest::newRow("a path of seven characters") << u"../../x"_s << u"../../x"_s << QString();
        QTest::newRow("slash in the year") << u"20/5-03"_s << u"03/20/5"_s << QString();
    }
    void monthKeysAndFileNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, debtsFile);
        QCOMPARE(formatMonthKeyLabel(key), label);
        // A refusal is an optional without a value; value_or turns it into the empty string that
        // the table uses for "refused".
        QCOMPARE(monthDebtsReportFileName(key).value_or(QString()), debtsFile);
        // Both kinds of report must accept and refuse the same keys, so the one column decides for
        // the inventory name too.
        QCOMPARE(inventoryReportFileName(key).has_value(), !debtsFile.isEmpty());
        if (!debtsFile.isEmpty())
            QCOMPARE(*inventoryReportFileName(key), u"inventory_"_s + key + u".pdf"_s);
    }

    // Days, months and hours below ten are padded with zeros, and date and time are set two spaces
    // apart. Amounts are grouped with commas, the flag chooses the currency text, and zero is
    // written out as "0" instead of being left empty.
    void smallFormats()
    {
        QCOMPARE(allDebtsReportFileName(QDate(2025, 3, 5)), u"debts_all_2025-03-05.pdf"_s);
        QCOMPARE(currentMonthKey(QDate(2025, 4, 9)), u"2025-04"_s);
        QCOMPARE(formatReportDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"2025-03-05  09:07"_s);
        QCOMPARE(formatIqd(1234567, false), u"1,234,567 IQD"_s);
        QCOMPARE(formatIqd(0, true), u"0 د.ع"_s);
    }

    void inventoryDate_data()
    {
        QTest::addColumn<QString>("activation");
        QTest::addColumn<QString>("monthKey");
        QTest::addColumn<QString>("cell");
        // The activation falls in February but the report is for March: only the day 28 comes from
        // the date, and 03/2025 comes from the key. If either part cannot be read, the cell stays
        // empty.
        QTest::newRow("day from the date, month from the key")
            << u"2025-02-28 23:30:00"_s << u"2025-03"_s << u"28/03/2025"_s;
        QTest::newRow("iso form") << u"2025-03-02T10:00:00"_s << u"2025-03"_s << u"02/03/2025"_s;
        QTest::newRow("unreadable date") << u"soon"_s << u"2025-03"_s << QString();
        QTest::newRow("key without a hyphen") << u"2025-03-02 10:00:00"_s << u"202503"_s << QString();
    }
    void inventoryDate()
    {
        QFETCH(QString, activation);
        QFETCH(QString, monthKey);
        QFETCH(QString, cell);
        QCOMPARE(inventoryDateText(activation, monthKey), cell);
    }

    // A month is the first seven characters of the key or the date. A shorter month key such as
    // "2025-3" comes back as it is, while a special debt whose date is too short has no month at
    // all.
    void itemMonths()
    {
        QCOMPARE(itemMonthOf(monthly(u"2025-03-15"_s, 1)), u"2025-03"_s);
        QCOMPARE(itemMonthOf(monthly(u"2025-3"_s, 1)), u"2025-3"_s);
        QCOMPARE(itemMonthOf(special(u"2025"_s, 1)), QString());
        QCOMPARE(itemMonthOf(special(u"2025-02-11 10:00:00"_s, 1)), u"2025-02"_s);
    }

    void partialPaymentTakesTheOldestFirst()
    {
        // The 30,000 first covers January's 25,000, leaving 0 there. The remaining 5,000 comes off
        // February's 15,000, which leaves 10,000, the debtor's whole total.
        const QList<ItemRemainder> items = remainingPerItem(partlyPaid());
        QCOMPARE(items.size(), 2);
        QCOMPARE(*items[0].item.monthKey, u"2025-01"_s);
        QCOMPARE(remainders(items), (QList<qint64>{0, 10000}));

        // Within one month the subscription is paid off before the special debt.
        const Debtor mixed = debtor(u"m"_s, 5000, 10.0, {special(u"2025-02-03"_s, 5000), monthly(u"2025-02"_s, 10000)});
        const QList<ItemRemainder> sameMonth = remainingPerItem(mixed);
        // The special debt is given first, yet the subscription must come out first. The 10,000
        // paid then covers it exactly, and the special debt keeps its 5,000.
        QCOMPARE(sameMonth[0].item.type, u"monthly"_s);
        QCOMPARE(remainders(sameMonth), (QList<qint64>{0, 5000}));

        // A debtor who owes nothing has every item covered, whatever it holds.
        QCOMPARE(remainders(remainingPerItem(debtor(u"z"_s, 0, 0, {monthly(u"2025-01"_s, 9000)}))), QList<qint64>{0});
    }

    void monthsThatStillOwe()
    {
        const QList<Debtor> debtors{partlyPaid(),
            debtor(u"b"_s, 20000, 0, {monthly(u"2024-12"_s, 10000), special(u"2025-03-01"_s, 10000)}),
            debtor(u"odd"_s, 9000, 0, {monthly(u"2025-3"_s, 4000), monthly(u"../../x"_s, 5000)}),
            debtor(u"paid"_s, 0, 0, {monthly(u"2025-06"_s, 9000)})};
        // Newest first, each month once. 2025-01 is missing because the partial payment covers it,
        // and 2025-06 because that debtor's total is 0. The keys "2025-3" and "../../x" are left
        // out although 9,000 is owed on them, since a report could not be named after them.
        QCOMPARE(monthsWithRemainingDebts(debtors), (QStringList{u"2025-03"_s, u"2025-02"_s, u"2024-12"_s}));
        QCOMPARE(monthsWithRemainingDebts({}), QStringList());
    }

    void entriesOfTheTwoModes()
    {
        const QList<Debtor> debtors{partlyPaid(), debtor(u"big"_s, 60000, 0, {monthly(u"2025-02"_s, 60000)}),
            debtor(u"none"_s, 0, 0, {monthly(u"2025-02"_s, 5000)})};

        // With a month given, an entry holds only that month's items, and its total is what is
        // left of them: 10,000 of the 15,000 billed. The larger total comes first, and the debtor
        // who owes nothing gets no entry.
        const QList<DebtsReportEntry> february = debtsReportEntries(debtors, u"2025-02"_s);
        QCOMPARE(february.size(), 2);
        QCOMPARE(february[0].debtor.username, u"big"_s);
        QCOMPARE(february[1].total, 10000);
        QCOMPARE(february[1].items.size(), 1);
        QCOMPARE(february[1].items[0].item.amountFull, 15000);

        // January is paid off by the partial payment.
        QVERIFY(debtsReportEntries(debtors, u"2025-01"_s).isEmpty());

        // An empty key means all months. The items then keep their full amounts and the payment is
        // given separately: 25,000 + 15,000 - 30,000 = 10,000. Taking the payment off the items as
        // well would count it twice.
        const QList<DebtsReportEntry> all = debtsReportEntries(debtors, {});
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1].total, 10000);
        QCOMPARE(all[1].partial, 30000);
        QCOMPARE(remainders(all[1].items), (QList<qint64>{25000, 15000}));
    }

    void pagination_data()
    {
        QTest::addColumn<QList<ReportFlowBlock>>("blocks");
        QTest::addColumn<QList<QList<int>>>("pages");
        // The fields are the height, whether the block is a mere space, and whether it must stay
        // with the block after it. The test gives the first page a height of 30 and every later
        // page 20.
        const ReportFlowBlock row{10, false, false};
        const ReportFlowBlock head{10, false, true};
        const ReportFlowBlock gap{5, true, false};
        QTest::newRow("rows fill the first page, then the later ones") << QList<ReportFlowBlock>{
            head, row, row, row, row, row, row} << QList<QList<int>>{{0, 1, 2}, {3, 4}, {5, 6}};
        // The header alone would still fit, filling the first page to exactly 30, but its row
        // would not. Both therefore move to page 2, although that leaves a third of page 1 empty.
        QTest::newRow("a header is kept with its first row")
            << QList<ReportFlowBlock>{row, row, head, row} << QList<QList<int>>{{0, 1}, {2, 3}};
        // The three rows fill the first page, so the space would open the second. Its index 3
        // appears on no page, and the row after it starts at the top.
        QTest::newRow("a space at a break is dropped")
            << QList<ReportFlowBlock>{row, row, row, gap, row} << QList<QList<int>>{{0, 1, 2}, {4}};
        QTest::newRow("a block taller than a page stands alone")
            << QList<ReportFlowBlock>{row, {99, false, false}, row} << QList<QList<int>>{{0}, {1}, {2}};
        // No blocks still give one page with nothing on it, not an empty list of pages, so a
        // report without rows has a page to draw on.
        QTest::newRow("nothing") << QList<ReportFlowBlock>{} << QList<QList<int>>{{}};
    }
    void pagination()
    {
        QFETCH(QList<ReportFlowBlock>, blocks);
        QFETCH(QList<QList<int>>, pages);
        QCOMPARE(paginateReportBlocks(blocks, 30, 20), pages);
    }

    void unreadableFontStopsTheReport()
    {
        QString error;
        // Only the first path is wrong, the second being the bold font's own, so one unreadable
        // font is enough to stop the load. The message must name the path, and the failure must
        // not spoil the normal load that follows.
        QVERIFY(!loadReportFontsFrom(u":/no/such/font.ttf"_s, QString::fromLatin1(kReportBoldFontPath), &error));
        QVERIFY(error.contains(u"no/such/font.ttf"));
        QVERIFY(loadReportFonts(&error).has_value());
    }

    // A long Arabic report: A5 pages, the table header and the title again on page 2, the page
    // count in every footer, and Arabic words read back in their logical order.
    void longArabicReportReadsBack()
    {
        QList<Debtor> debtors;
        // The items add up to the total: (50,000 - i) + 50,000 = 100,000 - i. Totals fall with i,
        // so debtor 0, the only one with a mixed Arabic and Latin name, comes first and can be
        // looked for on page 1.
        for (int i = 0; i < 90; ++i)
            debtors.append(debtor(u"user"_s + QString::number(i), 100000 - i, 0,
                {monthly(u"2025-02"_s, 50000 - i), special(u"2025-02-10"_s, 50000, u"تركيب راوتر"_s)},
                i == 0 ? u"حسين Ali"_s : u"مشترك رقم "_s + QString::number(i)));
        const ReportPdf pdf = buildAccumulatedDebtsPdf(header(true), debtors);
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        QVERIFY(pdf.bytes.startsWith("%PDF"));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const PdfProbe probe(pdf.bytes);
        const QString info = probe.info();
        QVERIFY2(info.contains(u"A5"), qPrintable(info));
        const int pages = pageCount(info);
        // With at least three pages, page 2 is neither the first nor the last, so the title and
        // table header found on it can only be there because they are repeated.
        QVERIFY2(pages >= 3, qPrintable(info));

        const QString first = probe.text(1);
        QVERIFY2(first.contains(u"تقرير كل الديون المتراكمة"), qPrintable(first));
        QVERIFY(first.contains(u"حسين"));
        QVERIFY(first.contains(u"Ali"));
        QVERIFY(first.contains(u"تركيب راوتر"));
        QVERIFY(squashed(first).contains(u"صفحة1من"_s + QString::number(pages)));
        const QString second = probe.text(2);
        QVERIFY2(second.contains(u"تقرير كل الديون المتراكمة"), qPrintable(second));
        QVERIFY(second.contains(u"تفاصيل الدين"));
        QVERIFY(squashed(second).contains(u"صفحة2من"_s + QString::number(pages)));
        const QString last = probe.text(pages);
        QVERIFY(last.contains(u"مجموع الديون المتبقية"));
        // The grand total belongs after the last row; finding it on page 1 would mean that it is
        // drawn on every page.
        QVERIFY(!first.contains(u"مجموع الديون المتبقية"));
    }

    // The PDF's text is the characters that were laid out: raw pdftotext gives every Arabic word of
    // the names back as it was sent, lam-alef words included, with no folding.
    void arabicNamesReadBackRaw()
    {
        const QStringList names{u"عبد الله الجبوري"_s, u"سلام العبيدي"_s, u"خلاف الأسدي"_s, u"إيلاف الكبيسي"_s,
            u"لؤي آلاء"_s, u"علاء أبو لإمام"_s, u"حسين Ali"_s};
        QList<Debtor> debtors;
        for (int i = 0; i < 60; ++i)
            debtors.append(debtor(u"user"_s + QString::number(i), 100000 - i, 0, {monthly(u"2025-02"_s, 50000 - i)},
                names.at(i % names.size()) + u" "_s + QString::number(i)));
        const ReportPdf pdf = buildAccumulatedDebtsPdf(header(true), debtors);
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const PdfProbe probe(pdf.bytes);
        // Splitting into whole words makes the check below stricter than a search in the text: a
        // word broken in two, or joined to its neighbour, is no longer in the list.
        const QStringList words = probe.rawText().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        // These two words occur in none of the names, so they check the report's own text besides
        // the debtors'.
        QStringList sent{u"لكل"_s, u"الأشهر"_s};
        for (const QString& name : names)
            sent += name.split(u' ');
        for (const QString& word : std::as_const(sent))
            QVERIFY2(words.contains(word), qPrintable(word + u" not in: "_s + words.mid(0, 200).join(u' ')));
    }

    // A report of 2,000 Arabic names read back with raw pdftotext: every row gives back the words of
    // its name exactly as they were sent, lam-alef words and hamza seats included, with no folding,
    // and the rows come in their order. Raw text keeps the drawing order, and a right-to-left line
    // is drawn from its left end: a name's last word comes first.
    void thousandsOfArabicNamesReadBackWordForWord()
    {
        const QStringList first{u"علاء"_s, u"سلام"_s, u"خلاف"_s, u"إيلاف"_s, u"آلاء"_s, u"لؤي"_s, u"بلال"_s, u"حسين"_s,
            u"مصطفى"_s, u"عبدالله"_s};
        const QStringList middle{u"كمال"_s, u"فلاح"_s, u"طلال"_s, u"جلال"_s, u"نضال"_s, u"صلاح"_s, u"هلال"_s, u"ثائر"_s,
            u"مؤيد"_s, u"رائد"_s};
        const QStringList family{u"الأسدي"_s, u"الجبوري"_s, u"العبيدي"_s, u"الكبيسي"_s, u"لإمام"_s, u"الألوسي"_s,
            u"الآلوسي"_s, u"الخلاني"_s, u"السلامي"_s, u"البلداوي"_s, u"الطائي"_s, u"الزبيدي"_s, u"الدليمي"_s,
            u"الشمري"_s, u"التميمي"_s, u"الربيعي"_s, u"الساعدي"_s, u"الحلاوي"_s, u"الإلهي"_s, u"اللامي"_s};
        constexpr int kRows = 2000;
        QList<Debtor> debtors;
        QList<QStringList> sent;
        QSet<QString> nameWords;
        for (int i = 0; i < kRows; ++i) {
            // The three indexes count like digits, and 10 * 10 * 20 = 2,000 combinations make
            // every name different. Row 1234, for instance, takes first 4, middle 3 and family 12.
            // A row that is swapped or lost therefore cannot pass for another one.
            const QStringList name{first.at(i % 10), middle.at(i / 10 % 10), family.at(i / 100 % 20)};
            // Falling totals keep the rows in the order they were sent.
            debtors.append(debtor(u"user"_s + QString::number(i), 10'000'000 - i, 0,
                {monthly(u"2025-02"_s, 10'000'000 - i)}, name.join(u' ')));
            sent.append(name);
            nameWords.unite(QSet<QString>(name.cbegin(), name.cend()));
        }
        const ReportPdf pdf = buildAccumulatedDebtsPdf(header(true), debtors);
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const QString raw = PdfProbe(pdf.bytes).rawText();
        QStringList read;
        for (const QString& word : raw.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
            if (nameWords.contains(word))
                read.append(word);
        // Only words belonging to some name were kept, three to a row. The count is checked before
        // the rows are cut out by position, because one lost or altered word would shift every row
        // after it.
        QCOMPARE(read.size(), qsizetype(3 * kRows));
        for (int row = 0; row < kRows; ++row) {
            QStringList drawn = sent.at(row);
            std::reverse(drawn.begin(), drawn.end());
            const QStringList got = read.mid(3 * row, 3);
            QVERIFY2(got == drawn,
                qPrintable(u"row %1: read %2, sent %3"_s.arg(row + 1).arg(got.join(u' '), sent.at(row).join(u' '))));
        }
    }

    // The reports' own writer draws what Qt's writer draws: pages alike but for the smoothing of
    // edges, and the same text read back raw.
    void ownWriterDrawsWhatQtsWriterDraws_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("arabic") << true;
        QTest::newRow("english") << false;
    }
    void ownWriterDrawsWhatQtsWriterDraws()
    {
        QFETCH(bool, arabic);
        const QStringList names{u"عبد الله الجبوري"_s, u"علاء أبو لإمام"_s, u"حسين Ali"_s, u"Mustafa (مصطفى) Kamal"_s};
        QList<Debtor> debtors;
        for (int i = 0; i < 30; ++i)
            debtors.append(debtor(u"user"_s + QString::number(i), 100000 - i, i % 4 == 0 ? 5.0 : 0,
                {monthly(u"2025-02"_s, 50000 - i), special(u"2025-02-10"_s, 50000, u"تركيب راوتر"_s)},
                names.at(i % names.size())));
        // Both engines get the same page set, so a difference between the two PDFs comes from the
        // writing and not from the layout.
        const ReportPageSet set = accumulatedDebtsPageSet(header(arabic), debtors);
        const ReportPdf own = renderReportPdf(set);
        const ReportPdf qt = renderReportPdf(set, ReportPdfEngine::qt);
        QVERIFY2(own.ok(), qPrintable(own.error));
        QVERIFY2(qt.ok(), qPrintable(qt.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const PdfProbe ours(own.bytes);
        const PdfProbe theirs(qt.bytes);
        // The producer entry proves that the first PDF really came from the own writer. Had it
        // been handed to Qt's writer, the comparison below would match Qt with itself.
        QVERIFY2(ours.info().contains(QRegularExpression(u"Producer:\\s+Orvex PRO"_s)), qPrintable(ours.info()));
        const int pages = pageCount(ours.info());
        QVERIFY(pages >= 2);
        QCOMPARE(pageCount(theirs.info()), pages);
        for (const int page : {1, pages}) {
            const QImage a = ours.page(page, 60);
            QVERIFY(!a.isNull());
            QVERIFY2(alike(a, theirs.page(page, 60), 500), qPrintable(u"page %1"_s.arg(page)));
        }
        QCOMPARE(ours.rawText(), theirs.rawText());

        // The preview's reader draws it as it draws Qt's (with glyphs fitted to its pixels).
        const auto previewed = [pages](const QByteArray& pdf) {
            // The buffer is declared before the document and so outlives it, which matters because
            // the document reads from it while rendering. A PDF that does not load, or has another
            // number of pages, gives a null image.
            QBuffer bytes;
            bytes.setData(pdf);
            bytes.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&bytes);
            return document.status() == QPdfDocument::Status::Ready && document.pageCount() == pages
                ? document.render(0, QSize(420, 595))
                : QImage();
        };
        const QImage shown = previewed(own.bytes);
        QVERIFY(!shown.isNull());
        QVERIFY(alike(shown, previewed(qt.bytes), 100));
    }

    // Colour emoji have no outlines to embed: such a report is written by Qt's writer.
    void aFaceWithoutOutlinesGoesToQtsWriter()
    {
        if (!QFontDatabase::families().contains(u"Noto Color Emoji"_s))
            QSKIP("no colour emoji font");
        const ReportPdf pdf = buildAccumulatedDebtsPdf(
            header(true), {debtor(u"ali"_s, 50000, 0, {monthly(u"2025-02"_s, 50000)}, u"علي \U0001F981"_s)});
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const PdfProbe probe(pdf.bytes);
        // The missing producer entry shows that Qt's writer took over, and the Arabic part of the
        // name must still be readable in its output.
        QVERIFY2(!probe.info().contains(QRegularExpression(u"Producer:\\s+Orvex PRO"_s)), qPrintable(probe.info()));
        QVERIFY(probe.rawText().contains(u"علي"_s));
    }

    // Digits and Latin letters put together from glyphs met before lie where QTextLayout puts them,
    // in every style of the tables; what the cache cannot vouch for (kerned or joined letters, a
    // line too long) it leaves to QTextLayout, and row numbers, user names and amounts it takes.
    void glyphCacheLaysOutAsQtDoes()
    {
        const std::optional<ReportFonts> fonts = loadReportFonts();
        QVERIFY(fonts);
        // Nothing is painted on this device here. It gives the cache and QTextLayout the same
        // resolution to measure by, 720 dpi or ten units to the point. The buffer belongs to the
        // test object and is freed with it.
        QPdfWriter device(new QBuffer(this));
        device.setResolution(720);
        const QStringList taken{u"1"_s, u"2000"_s, u"1,250,000"_s, u"-35,000"_s, u"10/2026"_s, u"user6388"_s,
            u"muntadhar1234"_s, u"old-shop"_s};
        // The cache may refuse any of these. If it does lay one out, the result must match
        // QTextLayout just as for the strings above.
        const QStringList others{u"AVATAR"_s, u"Type"_s, u"WAVE"_s, u"To:Yo"_s, u"LT.P."_s, u"office"_s, u"fluffy"_s,
            u"Ff"_s, u"r,"_s, u"y."_s, u"(25,000)"_s, u"a@b_c"_s, u"T1"_s};
        for (const auto& [size, bold] :
            {std::pair{6.5, false}, {7.0, false}, {8.0, true}, {10.0, true}, {14.0, true}}) {
            QFont font;
            font.setFamilies({fonts->family, u"Helvetica"_s});
            font.setPointSizeF(size);
            font.setWeight(bold ? QFont::Bold : QFont::Normal);
            font.setHintingPreference(QFont::PreferNoHinting);
            // With kerning on, the width of a pair such as "AV" can differ from the sum of its two
            // letters, which is what a cache of single glyphs could get wrong.
            font.setKerning(true);
            // One cache serves all strings of a style, so later strings can be built from digits
            // and letters met in earlier ones. A new font needs a new cache.
            ReportGlyphCache cache(font, &device);
            for (const QString& text : taken + others) {
                const QString where = u"%1 at %2%3"_s.arg(text).arg(size).arg(bold ? u" bold"_s : QString());
                const qreal width = 2000;
                const std::optional<ReportGlyphCache::Line> fast = cache.layOut(text, width);
                if (taken.contains(text))
                    QVERIFY2(fast, qPrintable(where));
                if (!fast)
                    continue;
                QTextLayout layout(text, font, &device);
                QTextOption option;
                option.setTextDirection(Qt::LeftToRight);
                option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                QTextLine line = layout.createLine();
                line.setLineWidth(width);
                line.setPosition(QPointF(0, 0));
                layout.endLayout();
                // The whole text must lie on this one line; otherwise the width and the glyphs
                // compared below would belong to only a part of it.
                QVERIFY2(line.textLength() == text.size(), qPrintable(where));
                QVERIFY2(qFuzzyCompare(fast->width, line.naturalTextWidth()), qPrintable(where));
                QVERIFY2(qFuzzyCompare(fast->height, line.height()), qPrintable(where));
                // Flattens the runs, so the two sides may divide the same glyphs into runs
                // differently. What must agree is the font family, index and position of every
                // glyph, in order.
                const auto glyphsOf = [](const QList<QGlyphRun>& runs) {
                    QList<std::tuple<QString, quint32, QPointF>> out;
                    for (const QGlyphRun& run : runs)
                        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                            out.append({run.rawFont().familyName(), run.glyphIndexes().at(i), run.positions().at(i)});
                    return out;
                };
                QCOMPARE(glyphsOf(fast->runs), glyphsOf(line.glyphRuns()));
            }
            // Too long for the width, or with a space: left to the line breaker.
            QVERIFY(!cache.layOut(u"1,250,000"_s, 10));
            QVERIFY(!cache.layOut(u"10 IQD"_s, 2000));
            // Arabic letters change shape with their neighbours, so a word cannot be put together
            // from glyphs stored one by one.
            QVERIFY(!cache.layOut(u"علي"_s, 2000));
        }
    }

    // A report is made while every thread of the global pool waits (a store task waiting for the
    // disk): the pages are not packed there.
    void reportIsMadeWhileTheGlobalPoolWaits()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QSemaphore started;
        QSemaphore held;
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                started.release();
                held.acquire();
            });
        // Each task signals once it is running, so this returns only when every thread of the pool
        // is held. Starting the report earlier could leave it a free thread, and the test would
        // prove nothing.
        QVERIFY(started.tryAcquire(threads, 10000));
        std::atomic<bool> made = false;
        // The report needs a thread of its own: the pool has none free, and the test's thread has
        // to go on watching the time limit.
        std::thread maker([&] { made = buildAccumulatedDebtsPdf(header(true), {partlyPaid()}).ok(); });
        // Runs even if the check below fails, and the order matters. A report waiting for the pool
        // could finish only after the tasks are released, so joining first would hang. The guard
        // ends before the semaphores it is declared after, and waitForDone() makes sure that no
        // task still uses them.
        const auto release = qScopeGuard([&] {
            held.release(threads);
            maker.join();
            pool->waitForDone();
        });
        QTRY_VERIFY_WITH_TIMEOUT(made, 20000);
    }

    // In an English report a special debt's Arabic note follows "Special:", the colon at its side.
    void englishSpecialNoteKeepsItsColon()
    {
        const Debtor d = debtor(u"ali"_s, 50000, 0, {special(u"2025-02-10"_s, 50000, u"تركيب راوتر"_s)});
        const ReportPdf pdf = buildAccumulatedDebtsPdf(header(false), {d});
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const QString text = PdfProbe(pdf.bytes).text(1);
        // Checks in a finished PDF what the run splitting promises for English documents: the
        // colon stays with the Latin word, although Arabic follows it.
        QVERIFY2(text.contains(u"Special:"), qPrintable(text));
        QVERIFY(text.contains(u"تركيب راوتر"));
    }

    void emptyEnglishMonthReport()
    {
        // January does hold an item of 25,000, but the partial payment covers it fully. The report
        // is therefore empty, and the text must say so instead of showing a row of 0.
        const ReportPageSet set = accumulatedDebtsPageSet(header(false), {partlyPaid()}, u"2025-01"_s);
        QVERIFY(set.rows.isEmpty());
        QCOMPARE(set.emptyText, u"Nothing is still owed from 01/2025."_s);
        const ReportPdf pdf = renderReportPdf(set);
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const QString text = PdfProbe(pdf.bytes).text(1);
        QVERIFY2(text.contains(u"Nothing is still owed from 01/2025"), qPrintable(text));
        // Without rows the total line is left out, while the footer still counts the page.
        QVERIFY(!text.contains(u"Total still owed"));
        QVERIFY(text.contains(u"Page 1 of 1"));
    }

    void monthReportNotesThePartialPayment()
    {
        const ReportPageSet set = accumulatedDebtsPageSet(header(false), {partlyPaid()}, u"2025-02"_s);
        QCOMPARE(set.rows.size(), 1);
        QVERIFY(set.note.startsWith(u"A partial payment is taken off"));
        // The last figure is what remains of February alone, 15,000 - 5,000 = 10,000. The row's
        // text read back below names the 15,000 it was reduced from.
        QCOMPARE(set.stats.last().value, u"10,000"_s);
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        const QString text = PdfProbe(renderReportPdf(set).bytes).text(1);
        QVERIFY2(text.contains(u"Subscription 02/2025 (left of 15,000)"), qPrintable(text));
        QVERIFY(text.contains(u"10,000 IQD"));
    }

    void inventoryReport()
    {
        const auto user
            = [](const QString& username, const QString& name, const QString& activation, qint64 amount, bool paid) {
                  ArchiveUser u;
                  u.username = username;
                  u.displayName = name;
                  u.activationDate = activation;
                  u.amountFull = amount;
                  u.isPaid = paid;
                  // Only originalCode is filled in to describe the plan, which is how the fallback
                  // to it gets tested.
                  u.originalCode = u"code-"_s + username;
                  return u;
              };
        // Given out of order on purpose. Amy and Zed share one activation time, so the name
        // decides between them, and Late, first in the list, must come last.
        const QList<ArchiveUser> users{user(u"late"_s, u"Late"_s, u"2025-03-10 09:00:00"_s, 25000, true),
            user(u"zed"_s, u"Zed"_s, u"2025-03-02 10:00:00"_s, 30000, false),
            user(u"amy"_s, u"Amy"_s, u"2025-03-02 10:00:00"_s, 20000, false)};
        const ReportPageSet set = inventoryPageSet(header(false), u"2025-03"_s, users);
        QCOMPARE(set.rows.size(), 3);
        // The first figure covers all users, 25,000 + 30,000 + 20,000 = 75,000, the second the one
        // who paid, and the third the two who did not, 30,000 + 20,000 = 50,000.
        QCOMPARE(set.stats[0].value, u"3"_s);
        QCOMPARE(set.stats[0].hint, u"75,000 IQD"_s);
        QCOMPARE(set.stats[1].value, u"25,000"_s);
        QCOMPARE(set.stats[1].hint, u"1 subscriptions"_s);
        QCOMPARE(set.stats[2].value, u"50,000"_s);
        QCOMPARE(set.totals.first().value, u"75,000 IQD"_s);

        const ReportPageSet empty = inventoryPageSet(header(true), u"2025-03"_s, {});
        QCOMPARE(empty.stats[0].value, u"0"_s);
        QCOMPARE(empty.emptyText, u"لا توجد اشتراكات في 03/2025."_s);
        if (!PdfProbe::available())
            QSKIP("poppler-utils is not installed");
        // By activation time as text, then by name; a plan falls back to the original code.
        const QString text = PdfProbe(renderReportPdf(set).bytes).text(1);
        // The search is case-sensitive, so it finds the lower-case user names and codes and not
        // the capitalised display names.
        QVERIFY2(text.indexOf(u"amy") < text.indexOf(u"zed") && text.indexOf(u"zed") < text.indexOf(u"late"),
            qPrintable(text));
        QVERIFY(text.contains(u"code-amy"));
        QVERIFY(text.contains(u"02/03/2025"));
        QVERIFY(text.contains(u"Month total"));
        const QString none = PdfProbe(renderReportPdf(empty).bytes).text(1);
        QVERIFY(none.contains(u"توجد اشتراكات في"));
        QVERIFY(none.contains(u"الديون الخاصة"));
        QVERIFY(!none.contains(u"مجموع الشهر"));
    }
};

// Supplies main() with the application object that fonts and painting need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestDebtReports)
#include "tst_debt_reports.moc"
