/*
 * Builds small debtor lists in memory, runs them through the debt functions and compares the
 * outcome with literal values or with a slower, simpler calculation of the same answer. A slot
 * whose name ends in _data fills a table, and Qt Test runs the slot of the same name once for each
 * of its rows. The search functions keep texts, orders and hits of a list between calls, so the
 * search slots depend on the order of their calls and on which list objects share storage. Several
 * of them therefore copy, detach or drop lists on purpose, and compare addresses as well as
 * values.
 */
#include "app/base/data_workers.h"
#include "app/base/phone_links.h"
#include "app/base/texts.h"
#include "app/debts/debt_card_model.h"
#include "app/debts/debt_item_title.h"
#include "app/debts/debt_operations.h"
#include "app/debts/debt_sort_mode.h"
#include "app/debts/debts_view.h"

#include <QTest>
#include <QThreadPool>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The amount is given in full units and the thousands are derived from it, so 25000 also sets
// amountK to 25.0. An empty row or id leaves the optional field unset instead of storing an empty
// text, which lets a test tell a missing row user name from a given one.
DebtItem month(const QString& key, qint64 amount, const QString& row = {}, const QString& id = {})
{
    DebtItem i;
    i.type = u"monthly"_s;
    i.monthKey = key;
    i.amountFull = amount;
    i.amountK = amount / 1000.0;
    if (!row.isEmpty())
        i.rowUsername = row;
    if (!id.isEmpty())
        i.id = id;
    return i;
}

// Unlike a month, a special item always gets its id here and has neither a month key nor a row
// user name, so only a matcher that looks at ids can pick it out.
DebtItem special(const QString& id, qint64 amount)
{
    DebtItem i;
    i.type = u"special"_s;
    i.id = id;
    i.amountFull = amount;
    i.amountK = amount / 1000.0;
    return i;
}

// Derives the totals and counts from the items, so a new debtor agrees with itself. They are
// computed just once: a test that later edits the items or a total gets a debtor whose numbers no
// longer match, and several tests rely on that.
Debtor debtor(const QString& username, QList<DebtItem> items, const QString& name = {}, const QString& note = {})
{
    Debtor d;
    d.username = username;
    d.displayName = name;
    d.note = note;
    d.unpaidItems = items;
    // Both units are summed separately. Months of 25000 and 25000 with a special item of 7000 give
    // 57000 full, 57.0 in thousands, two monthly debts and one special. Any type other than
    // monthly counts as special.
    for (const DebtItem& i : items) {
        d.totalDebtFull += i.amountFull;
        d.totalDebtK += i.amountK;
        (i.type == u"monthly" ? d.monthlyDebtCount : d.specialDebtCount) += 1;
    }
    return d;
}

// Keeps the order of the list, so comparing its result checks the sorting as well as who is
// present.
QStringList names(const QList<Debtor>& list)
{
    QStringList out;
    for (const Debtor& d : list)
        out.append(d.username);
    return out;
}

// The search's rule read plainly: the trimmed, lower-cased text inside one field (inside the note
// in notes mode), in the mode's order.
QStringList plainSearch(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    const QString q = search.trimmed().toLower();
    // Each field is lowered and tested by itself, so a match cannot begin in one field and end in
    // the next.
    const auto has = [&q](const QString& field) { return field.toLower().contains(q); };
    QStringList out;
    // sortedOrder yields positions in debts, so walking them and dropping the misses gives the
    // hits already in the mode's order.
    for (const qsizetype i : sortedOrder(debts, mode)) {
        const Debtor& d = debts.at(i);
        // An empty query accepts everybody. The note counts in every mode, while user name,
        // display name and phone number count only outside notes mode.
        if (q.isEmpty() || has(d.note)
            || (mode != SortMode::notesAsc && (has(d.username) || has(d.displayName) || has(d.phoneNumber))))
            out.append(d.username);
    }
    return out;
}

} // namespace

// The pure parts of the debts: optimistic changes, the visible rows, the row diff and the scroll
// anchor, the item titles and what the card derives.
class TestDebtLogic : public QObject
{
    Q_OBJECT
private slots:
    // The sort mode is stored as its name with the first letter upper-cased ("DebtDesc"); the names
    // and their order are data.
    void sortModeStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<SortMode>("mode");
        QTest::newRow("default") << u"DebtDesc"_s << SortMode::debtDesc;
        QTest::newRow("notes") << u"NotesAsc"_s << SortMode::notesAsc;
        QTest::newRow("lower first letter also reads") << u"nameAsc"_s << SortMode::nameAsc;
        // Only the case of the first letter is forgiven. DEBTASC is not read as debtAsc but falls
        // back to debtDesc, the same answer as for an empty text.
        QTest::newRow("other case") << u"DEBTASC"_s << SortMode::debtDesc;
        QTest::newRow("empty") << QString() << SortMode::debtDesc;
    }

    void sortModeStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(SortMode, mode);
        QCOMPARE(sortModeFromStoredText(stored), mode);
        // This local list hides the file's names() helper for the rest of the slot.
        QStringList names;
        for (SortMode m : enumValues<SortMode>()) {
            // Writing a mode and reading it back must return the same mode for every enumerator.
            // The namespace has to be spelled out, because inside the class the bare name finds
            // this test slot, which takes no argument.
            QCOMPARE(sortModeFromStoredText(orvex::sortModeStoredText(m)), m);
            names << enumName(m);
        }
        // Adding, renaming or moving an enumerator fails here, a reminder that texts already
        // stored depend on these names.
        QCOMPARE(names.join(u','), u"debtDesc,debtAsc,nameAsc,notesAsc"_s);
        QCOMPARE(orvex::sortModeStoredText(SortMode::debtAsc), u"DebtAsc"_s);
        QCOMPARE(enumText(SortMode::debtDesc), u"SortMode.debtDesc"_s);
    }

    void removeDebtItemsAdjustsTotalsAndDropsEmptyDebtors()
    {
        DebtsList list;
        list.debts
            = {debtor(u"ali"_s, {month(u"2026-10"_s, 25000), month(u"2026-11"_s, 25000), special(u"s1"_s, 7000)}),
                debtor(u"omar"_s, {month(u"2026-11"_s, 30000)})};
        // Both fields are set so that the removal below can be seen to clear them: once an item is
        // paid, the debtor is neither marked deleted nor left with an amount over his debt.
        list.debts[0].deleted = true;
        list.debts[0].partialOverDebtFull = 500;
        // The summary is taken after the debtors are complete, since the removals are expected to
        // return one that fits the shortened list.
        list.summary = summaryOf(list.debts);

        // Of ali's 57000 the November month of 25000 goes, leaving 32000 with one month and one
        // special item. Together with omar's 30000 the summary becomes 62000. Omar has a November
        // month too, but the user name limits the removal to ali.
        const DebtsList paidMonth = removeDebtItems(list, u"ali"_s, monthItemMatcher(u"2026-11"_s, {}, {}));
        QCOMPARE(paidMonth.debts.size(), 2);
        const Debtor& ali = paidMonth.debts.first();
        QCOMPARE(ali.totalDebtFull, 32000);
        QCOMPARE(ali.monthlyDebtCount, 1);
        QCOMPARE(ali.specialDebtCount, 1);
        QVERIFY(!ali.deleted);
        QCOMPARE(ali.partialOverDebtFull, 0);
        QCOMPARE(paidMonth.summary.totalDebtsFull, 62000);
        QCOMPARE(paidMonth.summary.debtorsCount, 2);

        // The only item paid: the debtor leaves, the order of the others stays.
        const DebtsList omarPaid = removeDebtItems(list, u"omar"_s, monthItemMatcher(u"2026-11"_s, {}, {}));
        QCOMPARE(names(omarPaid.debts), QStringList{u"ali"_s});
        QCOMPARE(omarPaid.summary.debtorsCount, 1);

        // Nothing matches: the list is the same.
        const DebtsList none = removeDebtItems(list, u"ali"_s, specialItemMatcher(u"zz"_s));
        QCOMPARE(none.debts, list.debts);

        // Takes the debtor out whatever items he has: 87000 less ali's 57000 leaves 30000.
        const DebtsList all = removeDebtor(list, u"ali"_s);
        QCOMPARE(names(all.debts), QStringList{u"omar"_s});
        QCOMPARE(all.summary.totalDebtsFull, 30000);
    }

    void totalsNeverGoBelowZero()
    {
        Debtor d = debtor(u"ali"_s, {month(u"2026-10"_s, 25000), month(u"2026-11"_s, 25000)});
        // The items still add up to 50000, so taking 25000 from this total would give -15000, and
        // -15 in thousands. Both must stop at zero, and the debtor stays listed because his
        // November item is still unpaid.
        d.totalDebtFull = 10000; // a partial payment already lowered the total
        d.totalDebtK = 10;
        const DebtsList out = removeDebtItems({{d}, summaryOf({d})}, u"ali"_s, monthItemMatcher(u"2026-10"_s, {}, {}));
        QCOMPARE(out.debts.first().totalDebtFull, 0);
        QCOMPARE(out.debts.first().totalDebtK, 0.0);
    }

    void monthMatcher_data()
    {
        QTest::addColumn<QString>("monthKey");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("kept"); // row user names of the items left
        QTest::newRow("row user name picks exactly its item")
            << u"2026-11"_s << u"r2"_s << QString() << QStringList{u"r1"_s, u"r3"_s, u"r2:2027-01"_s};
        // Activations of one debtor share his row user name: only the month paid goes.
        QTest::newRow("an activation of a row")
            << u"2027-01"_s << u"r2"_s << QString() << QStringList{u"r1"_s, u"r2"_s, u"r3"_s};
        // Without a row user name the month alone decides, so both r1 and r2 of 2026-11 go.
        QTest::newRow("no row: every item of the month")
            << u"2026-11"_s << QString() << QString() << QStringList{u"r3"_s, u"r2:2027-01"_s};
        // Without a row, an item goes if either its id or its month fits: r1 is removed by its id
        // i1 although its month is 2026-11, and r3 by its month 2026-12.
        QTest::newRow("id and month together")
            << u"2026-12"_s << QString() << u"i1"_s << QStringList{u"r2"_s, u"r2:2027-01"_s};
        // Empty arguments must match nothing. If an empty month or id counted as a wildcard, one
        // call would wipe out all of a debtor's items.
        QTest::newRow("nothing names an item")
            << QString() << QString() << QString() << QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r2:2027-01"_s};
    }

    void monthMatcher()
    {
        QFETCH(QString, monthKey);
        QFETCH(QString, row);
        QFETCH(QString, id);
        QFETCH(QStringList, kept);
        // The first item alone has an id, and r2 occurs in two months. Those two details are what
        // separate matching by row, by month and by id in the table above.
        const Debtor d = debtor(u"ali"_s,
            {month(u"2026-11"_s, 1000, u"r1"_s, u"i1"_s), month(u"2026-11"_s, 1000, u"r2"_s),
                month(u"2026-12"_s, 1000, u"r3"_s), month(u"2027-01"_s, 1000, u"r2"_s)});
        const DebtsList out = removeDebtItems({{d}, {}}, u"ali"_s, monthItemMatcher(monthKey, row, id));
        QStringList rows;
        // value(0) gives an empty debtor when the removal took the last item, so the loop then
        // reads nothing instead of going out of range. The month is added to the 2027-01 item
        // because its row user name r2 would otherwise look the same as the other one.
        for (const DebtItem& i : out.debts.value(0).unpaidItems)
            rows.append(*i.monthKey == u"2027-01" ? *i.rowUsername + u':' + *i.monthKey : *i.rowUsername);
        QCOMPARE(rows, kept);
    }

    void busyKeys()
    {
        // The last part of the key is the row user name if there is one, otherwise the id,
        // otherwise nothing. The id 9 is therefore ignored here and used in the next line.
        QCOMPARE(debtkeys::month(u"ali"_s, u"2026-11"_s, u"r1"_s, u"9"_s), u"month:ali:2026-11:r1"_s);
        QCOMPARE(debtkeys::month(u"ali"_s, u"2026-11"_s, {}, u"9"_s), u"month:ali:2026-11:9"_s);
        // With neither row nor id the closing colon stays, whereas the undoMonth key below ends
        // without one when its last argument is empty. Code that builds or compares these keys has
        // to keep that difference.
        QCOMPARE(debtkeys::month(u"ali"_s, u"2026-11"_s, {}, {}), u"month:ali:2026-11:"_s);
        QCOMPARE(debtkeys::undoMonth(u"ali"_s, u"2026-11"_s, {}), u"undoMonth:ali:2026-11"_s);
        // The card's flags see only its own debtor's keys.
        const DebtCardBusyFlags f = debtCardBusyFlags(
            {u"month:ali:2026-11:r1"_s, u"payAll:ali"_s, u"partial:alia"_s, u"toggle:omar"_s}, u"ali"_s);
        // A month key raises the items flag and the payAll key its own flag.
        QVERIFY(f.items && f.payAll);
        // partial:alia begins with partial:ali, so the whole user name has to be compared, not
        // just a prefix. Omar's toggle key likewise leaves ali's card alone.
        QVERIFY(!f.partial && !f.toggle && !f.add);
    }

    void visibleDebtors_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<SortMode>("mode");
        QTest::addColumn<QStringList>("expected");
        // By amount the order is b 50000, c 30000, a 20000, d 10000. The deleted debtor owes
        // least, 5000, and still comes first.
        QTest::newRow("by debt, deleted pinned")
            << QString() << SortMode::debtDesc << QStringList{u"gone"_s, u"b"_s, u"c"_s, u"a"_s, u"d"_s};
        // Turning the direction round reverses the others but leaves the deleted debtor at the
        // top.
        QTest::newRow("ascending") << QString() << SortMode::debtAsc
                                   << QStringList{u"gone"_s, u"d"_s, u"a"_s, u"c"_s, u"b"_s};
        // Capital letters have lower codes than small ones, so ALI precedes Ali and Zaid precedes
        // zaid. A comparison that ignores case or follows the locale would break this order.
        QTest::newRow("names by character codes")
            << QString() << SortMode::nameAsc << QStringList{u"gone"_s, u"b"_s, u"a"_s, u"c"_s, u"d"_s};
        // The note of d is a single space and counts as blank, so d stands with b, who has no
        // note, behind the two who have one.
        QTest::newRow("notes first, blank note last")
            << QString() << SortMode::notesAsc << QStringList{u"gone"_s, u"c"_s, u"a"_s, u"b"_s, u"d"_s};
        QTest::newRow("spaces are no search")
            << u"   "_s << SortMode::debtDesc << QStringList{u"gone"_s, u"b"_s, u"c"_s, u"a"_s, u"d"_s};
        // The search is lowered before comparing, so ALI finds both ALI and Ali, and b comes first
        // because he owes more.
        QTest::newRow("case folded, phone and note searched")
            << u"ALI"_s << SortMode::debtDesc << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("digits in a phone") << u"77"_s << SortMode::debtDesc << QStringList{u"c"_s};
        // The display name of b contains the text as well, but in notes mode only the note of a
        // counts.
        QTest::newRow("notes mode searches notes only") << u"ali"_s << SortMode::notesAsc << QStringList{u"a"_s};
    }

    void visibleDebtors()
    {
        QFETCH(QString, search);
        QFETCH(SortMode, mode);
        QFETCH(QStringList, expected);
        Debtor a = debtor(u"a"_s, {month(u"2026-11"_s, 20000)}, u"Ali"_s, u"owes ali"_s);
        Debtor b = debtor(u"b"_s, {month(u"2026-11"_s, 50000)}, u"ALI"_s);
        Debtor c = debtor(u"c"_s, {month(u"2026-11"_s, 30000)}, u"Zaid"_s, u"a note"_s);
        c.phoneNumber = u"0770 123"_s;
        Debtor d = debtor(u"d"_s, {month(u"2026-11"_s, 10000)}, u"zaid"_s, u" "_s);
        Debtor gone = debtor(u"gone"_s, {month(u"2026-11"_s, 5000)}, u"Sami"_s);
        gone.deleted = true;
        // Copied after deleted was set, so this debtor is deleted too and differs in having been
        // answered.
        Debtor answered = gone;
        answered.username = u"kept"_s;
        answered.deletedAck = true;
        answered.displayName = u"Kept"_s;
        answered.phoneNumber = u"999"_s;
        // "kept" is deleted and answered: it is sorted with the others, and filtered out here
        // only to keep the table short.
        QList<Debtor> all{a, b, c, d, gone};
        // The namespace is needed here as well, because the slot has the same name as the function
        // it tests.
        QCOMPARE(names(orvex::visibleDebtors(all, search, mode)), expected);
        QCOMPARE(names(orvex::visibleDebtors({a, answered}, QString(), SortMode::debtAsc)),
            (QStringList{u"kept"_s, u"a"_s}));
    }

    // The search's lower-cased texts belong to the list they were made from: a new list of the same
    // size, or the same list changed, is searched by its own names; no match spans two fields.
    void searchFollowsTheListItIsGiven()
    {
        // The user name ends in b and the display name begins with c, so a search for bc would
        // succeed only if the two fields were joined without anything between them.
        QList<Debtor> first{debtor(u"ab"_s, {month(u"2026-11"_s, 20000)}, u"cd"_s)};
        QCOMPARE(names(orvex::visibleDebtors(first, u"ab"_s, SortMode::debtDesc)), QStringList{u"ab"_s});
        QVERIFY(orvex::visibleDebtors(first, u"bc"_s, SortMode::debtDesc).isEmpty());
        // The copy shares the storage of first until the next line writes to it. From then on
        // there are two lists of equal size with different names, and each must be searched by its
        // own.
        QList<Debtor> changed = first;
        changed[0].displayName = u"Omar"_s;
        QCOMPARE(names(orvex::visibleDebtors(changed, u"omar"_s, SortMode::debtDesc)), QStringList{u"ab"_s});
        QVERIFY(orvex::visibleDebtors(first, u"omar"_s, SortMode::debtDesc).isEmpty());
        {
            // The inner scope ends this list before the next one is built, so the next may be
            // given the same memory. Kept texts recognised by address and size alone would then
            // answer with hasan's names for sami's list.
            QList<Debtor> other{debtor(u"zz"_s, {month(u"2026-11"_s, 20000)}, u"Hasan"_s)};
            QCOMPARE(names(orvex::visibleDebtors(other, u"hasan"_s, SortMode::debtDesc)), QStringList{u"zz"_s});
        }
        QList<Debtor> again{debtor(u"yy"_s, {month(u"2026-11"_s, 20000)}, u"Sami"_s)};
        QCOMPARE(names(orvex::visibleDebtors(again, u"sami"_s, SortMode::debtDesc)), QStringList{u"yy"_s});
    }

    // Keystrokes that lengthen, shorten and change a search, in each mode, find what a first
    // search of a list of its own finds.
    void keptSearchesAnswerAsAFreshOne()
    {
        QList<Debtor> all;
        for (int i = 0; i < 60; ++i) {
            // Multiplying by 37 and taking the remainder of 23 scatters amounts from 0 to 22000.
            // Sixty rows share those 23 values, so equal debts occur and the order among them is
            // compared too. One name in three is Sami, and one row in four has a note.
            Debtor d = debtor(u"user%1"_s.arg(i), {month(u"2026-11"_s, 1000 * ((i * 37) % 23))},
                i % 3 ? u"Ali %1"_s.arg(i) : u"Sami %1"_s.arg(i), i % 4 ? QString() : u"ali owes %1"_s.arg(i));
            // Rows 0, 17, 34 and 51 are deleted, so the pinned rows are part of the comparison as
            // well.
            d.deleted = i % 17 == 0;
            all.append(d);
        }
        const QStringList typed{u"a"_s, u"al"_s, u"ali"_s, u"ali 1"_s, u"ali"_s, u"a"_s, u"s"_s, u"ali 2"_s, u"li 2"_s,
            QString(), u"1"_s, u"12"_s, u"1"_s};
        const QList<SortMode> modes{SortMode::debtDesc, SortMode::nameAsc, SortMode::notesAsc};
        QList<QStringList> expected;
        for (const SortMode mode : modes) {
            for (const QString& q : typed) {
                QList<Debtor> fresh = all;
                // The copy still shares the storage of all. Detaching gives it its own, so that
                // nothing kept from an earlier search of another list can serve it and the answer
                // is worked out anew.
                fresh.detach();
                expected.append(names(orvex::visibleDebtors(fresh, q, mode)));
            }
        }
        // One list throughout, so that its kept searches serve.
        qsizetype n = 0;
        // Runs through modes and texts in the same nesting as above, since n merely counts along
        // the flat list of expected results.
        for (const SortMode mode : modes)
            for (const QString& q : typed)
                QCOMPARE(names(orvex::visibleDebtors(all, q, mode)), expected.at(n++));
    }

    void typedSearchesFindWhatThePlainRuleFinds_data()
    {
        QTest::addColumn<SortMode>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("narrowing") << SortMode::debtDesc << QStringList{u"a"_s, u"al"_s, u"ali"_s, u"ali h"_s};
        QTest::newRow("widening") << SortMode::debtDesc
                                  << QStringList{u"ali hasan"_s, u"ali h"_s, u"ali"_s, u"al"_s, u"a"_s, QString()};
        QTest::newRow("deleting inside") << SortMode::debtDesc
                                         << QStringList{
                                                u"user"_s, u"user12"_s, u"user2"_s, u"ser2"_s, u"ali"_s, u"li"_s};
        QTest::newRow("pasting") << SortMode::nameAsc
                                 << QStringList{QString(), u"حسين كاظم"_s, u"07701"_s, u"  ALI HASAN "_s, u"z"_s};
        // The plain rule lowers letters but does not unify spellings: the forms of Ahmad with and
        // without hamza are different searches, the shorter text without the first letter finds
        // both, and the last entry, typed in presentation forms, finds nobody.
        QTest::newRow("arabic letters") << SortMode::debtDesc
                                        << QStringList{u"ح"_s, u"حس"_s, u"حسي"_s, u"حسين"_s, u"حسي"_s, u"احمد"_s,
                                               u"أحمد"_s, u"حمد"_s, u"ﺣﺴﻴﻦ"_s};
        QTest::newRow("capitals") << SortMode::debtAsc << QStringList{u"A"_s, u"AL"_s, u"ALI"_s, u"SaMi"_s};
        // No field contains these control characters, so each text holding one must find nobody,
        // whatever the search puts between the fields of a row internally.
        QTest::newRow("marks between fields")
            << SortMode::debtDesc << QStringList{u"a"_s, u"a\x01"_s, u"\x02"_s, u"hasan\x01"_s};
        QTest::newRow("one character") << SortMode::nameAsc
                                       << QStringList{u"z"_s, u"q"_s, u"H"_s, u"7"_s, u"ي"_s, u"ﺣ"_s, u"€"_s, u"\x02"_s,
                                              u" "_s, u"ا"_s};
        // Some pairs appear only where two fields would meet, such as 9a for user9 followed by
        // Ali, or n0 for Hasan followed by a phone number. They must find nothing.
        QTest::newRow("two characters") << SortMode::debtDesc
                                        << QStringList{u"al"_s, u"li"_s, u"zz"_s, u"07"_s, u"حس"_s, u"ين"_s, u"i h"_s,
                                               u"ih"_s, u"aa"_s, u"ﺣﺴ"_s, u"a€"_s, u"LI"_s, u"0\x01"_s, u"9a"_s,
                                               u"n0"_s, u"1ا"_s};
        // r1a is the longer case of the same rule: user1 followed by Ali would contain it, but no
        // single field does.
        QTest::newRow("three characters and more")
            << SortMode::debtDesc
            << QStringList{QString(), u"ali hasan"_s, u"user0"_s, u"user69"_s, u"first"_s, u"sami"_s, u"alix"_s,
                   u"0770"_s, u"07700"_s, u"000"_s, u"اسم"_s, u"سين ك"_s, u"ali€"_s, u"r1a"_s, u"aaa"_s};
        QTest::newRow("notes mode") << SortMode::notesAsc
                                    << QStringList{u"c"_s, u"ca"_s, u"call"_s, u"ي"_s, u"يدفع"_s, u"ali"_s, QString()};
    }

    // Keystrokes typed one after another (the hits of shorter searches narrowing longer ones,
    // longer searches matched at their letter pairs' places, the whole text scanned for letters
    // not marked, row by row when few rows are left) find what the plain rule finds in a list of
    // its own, and the header's total, read with the marks or summed, is what those rows owe.
    void typedSearchesFindWhatThePlainRuleFinds()
    {
        QFETCH(SortMode, mode);
        QFETCH(QStringList, typed);
        const QStringList people{
            u"أحمد جاسم"_s, u"احمد علي"_s, u"Ali Hasan"_s, u"حسين كاظم"_s, u"Sami"_s, u"علي حسين"_s, u"Zaid ALI"_s};
        QList<Debtor> debts;
        for (int i = 0; i < 700; ++i) {
            // Seven names, 29 amounts, five note cases and phones missing on every third row
            // repeat at different intervals, so the 700 rows mix them in many combinations. An
            // amount may be 0.
            Debtor d = debtor(u"user%1"_s.arg(i), {month(u"2026-11"_s, 1000 * ((i * 37) % 29))},
                people.at(i % people.size()),
                i % 5 == 0       ? u"يدفع غدا"_s
                    : i % 5 == 1 ? u"Call Ali first"_s
                                 : QString());
            // The number is padded to four digits, so row 7 gets 07700007. This gives searches
            // like 000 and 07700 many hits.
            d.phoneNumber = i % 3 ? u"0770%1"_s.arg(i, 4, 10, QChar(u'0')) : QString();
            d.deleted = i % 97 == 0;
            debts.append(d);
        }
        // User names are unique here, so the expected total can be summed from the names that the
        // plain search returns.
        QHash<QString, qint64> owed;
        for (const Debtor& d : std::as_const(debts))
            owed.insert(d.username, d.totalDebtFull);
        // The total of 1 cannot be the sum of any rows, as all amounts are multiples of 1000. A
        // header that used the summary by mistake would show at once.
        const DebtsSummary summary{700, 0, 1};
        for (const QString& text : std::as_const(typed)) {
            const QStringList found = plainSearch(debts, text, mode);
            QCOMPARE(names(orvex::visibleDebtors(debts, text, mode)), found);
            qint64 total = 0;
            for (const QString& username : found)
                total += owed.value(username);
            // For a blank search, or one without hits, the header shows the summary's numbers, so
            // there is no sum of rows to compare.
            if (!text.trimmed().isEmpty() && !found.isEmpty())
                QCOMPARE(
                    debtsHeaderNumbers(debts, visibleDebtorIndexes(debts, text, mode), summary, text).total, total);
            // Hits read as a list asks for them: a row here and there, then the rest (those of one
            // and two letters are read from the marks as far as asked), from two copies.
            const DebtorHits hits = visibleDebtorHits(debts, text, mode);
            QCOMPARE(hits.size(), found.size());
            // Each position is read from hits requested anew, so a row far down is asked for
            // without the earlier ones having been read through that object. The bounds check
            // skips 70 in short results and -1 in empty ones.
            for (const qsizetype at : {qsizetype(0), found.size() / 3, qsizetype(70), found.size() - 1})
                if (at >= 0 && at < found.size())
                    QCOMPARE(debts.at(visibleDebtorHits(debts, text, mode).at(at)).username, found.at(at));
            QStringList read;
            // Reading everything after those single reads must still give the complete order, with
            // no row lost or repeated.
            for (const qsizetype i : hits.rows())
                read.append(debts.at(i).username);
            QCOMPARE(read, found);
            if (!text.trimmed().isEmpty() && !found.isEmpty())
                QCOMPARE(debtsHeaderNumbers(debts, hits, summary, text).total, total);
        }
    }

    // What the scan says each next letter shows is what that letter's search shows: the same rows
    // first, as many, owing as much; and no letter whose search finds someone is missing. Read a
    // few rows at a time, in each mode, from no search, one letter, two and a longer one.
    void nextLettersShowWhatTheirSearchesShow()
    {
        const QStringList people{u"أحمد جاسم"_s, u"Ali Hasan"_s, u"علي حسين"_s, u"Zaid ALI"_s, u"Sami"_s};
        QList<Debtor> debts;
        for (int i = 0; i < 300; ++i) {
            // The added 1 keeps every debt above zero, so a row left out of a letter's total
            // changes the sum.
            Debtor d = debtor(u"user%1"_s.arg(i), {month(u"2026-11"_s, 1000 * ((i * 37) % 29 + 1))},
                people.at(i % people.size()), i % 4 == 0 ? u"Call Ali first"_s : QString());
            d.phoneNumber = i % 3 ? u"0770%1"_s.arg(i, 4, 10, QChar(u'0')) : QString();
            debts.append(d);
        }
        // Texts made beforehand are taken only for the list being searched, so this search has to
        // come before they are adopted. Without it the scans below could be left waiting.
        visibleDebtorHits(debts, QString(), SortMode::debtDesc); // the list shown
        adoptDebtorSearchTexts(makeDebtorSearchTexts(debts));
        constexpr qsizetype kFirst = 5;
        for (const SortMode mode : {SortMode::debtDesc, SortMode::nameAsc, SortMode::notesAsc}) {
            for (const QString& search : {QString(), u"a"_s, u"Al"_s, u"077"_s, u"ali h"_s, u"nobody"_s}) {
                NextLetterScan scan(debts, search, mode, kFirst);
                // Seven rows a step means that 300 rows take many steps, so counts and totals have
                // to carry over between calls. The check inside ends the test if the texts are
                // missing, where the loop would otherwise not finish.
                while (!scan.scan(7))
                    QVERIFY(!scan.waitingForTexts());
                QSet<QChar> letters;
                for (const NextLetter& letter : scan.letters()) {
                    letters.insert(letter.letter);
                    // The search is trimmed and lowered first, as the search function does, so Al
                    // and the letter i give ali.
                    const QString longer = search.trimmed().toLower() + letter.letter;
                    const DebtorHits hits = visibleDebtorHits(debts, longer, mode);
                    QCOMPARE(letter.count, hits.size());
                    qint64 total = 0;
                    for (const qsizetype row : hits.rows())
                        total += debts.at(row).totalDebtFull;
                    QCOMPARE(letter.total, total);
                    // A letter carries at most five rows, or all of them if it has fewer, in the
                    // order the full search shows.
                    QCOMPARE(letter.first, hits.rows().mid(0, kFirst));
                }
                // Letters come with the most hits first. The order among equal counts is left
                // open.
                const QList<NextLetter> ranked = scan.letters();
                for (qsizetype i = 1; i < ranked.size(); ++i)
                    QVERIFY(ranked.at(i - 1).count >= ranked.at(i).count);
                // Every character a found row holds after the search is a letter.
                for (const QChar c : u"abcdefghijklmnopqrstuvwxyz0123456789علىحسينأمدجاس"_s) {
                    // Checks both directions: a listed letter must find somebody, and an unlisted
                    // one nobody. After nobody, which matches no row, the list of letters must be
                    // empty.
                    const QString longer = search.trimmed().toLower() + c;
                    QCOMPARE(letters.contains(c), !visibleDebtorHits(debts, longer, mode).isEmpty());
                }
            }
        }
        // A list whose texts are not made waits for them.
        const QList<Debtor> other = debts.mid(0, 10);
        // The shorter list has storage of its own, so the texts adopted for debts do not serve it.
        // The scan returns false although 100 rows would cover all ten, and reports the reason, so
        // a caller can tell waiting from unfinished work.
        NextLetterScan waiting(other, u"a"_s, SortMode::debtDesc, kFirst);
        QVERIFY(!waiting.scan(100));
        QVERIFY(waiting.waitingForTexts());
    }

    void headerNumbers()
    {
        const QList<Debtor> visible{debtor(u"a"_s, {month(u"x"_s, 20000)}), debtor(u"b"_s, {month(u"x"_s, 5000)})};
        const DebtsSummary summary{9, 99.0, 99000};
        // A search of spaces counts as none: the summary's 99000 and 9 are shown, and the flag
        // stays false.
        QCOMPARE(debtsHeaderNumbers(visible, summary, u"  "_s), (DebtsHeaderNumbers{99000, 9, false}));
        // With a real search the rows themselves are summed, 20000 + 5000 for two debtors, and the
        // flag turns true.
        QCOMPARE(debtsHeaderNumbers(visible, summary, u"a"_s), (DebtsHeaderNumbers{25000, 2, true}));
        // A search that finds nobody falls back to the summary instead of showing zero.
        QCOMPARE(debtsHeaderNumbers({}, summary, u"nobody"_s), (DebtsHeaderNumbers{99000, 9, false}));
        // The totals a list's searches keep are that list's: a paid copy sums its own.
        const QList<Debtor> listed{debtor(u"ali"_s, {month(u"x"_s, 20000)}), debtor(u"alia"_s, {month(u"x"_s, 5000)}),
            debtor(u"omar"_s, {month(u"x"_s, 7000)})};
        // The letter occurs in ali, alia and omar, so all three are hits and the total is 32000.
        const QList<qsizetype> hits = visibleDebtorIndexes(listed, u"a"_s, SortMode::debtDesc);
        QCOMPARE(debtsHeaderNumbers(listed, hits, summary, u"a"_s), (DebtsHeaderNumbers{32000, 3, true}));
        QList<Debtor> paid = listed;
        // Writing gives paid its own storage. The positions in hits still fit, but the first
        // debtor now adds nothing, so the sum is 12000. A total kept for listed must not be used
        // here, and the last check shows that listed still has its own.
        paid[0].totalDebtFull = 0;
        QCOMPARE(debtsHeaderNumbers(paid, hits, summary, u"a"_s), (DebtsHeaderNumbers{12000, 3, true}));
        QCOMPARE(debtsHeaderNumbers(listed, hits, summary, u"a"_s), (DebtsHeaderNumbers{32000, 3, true}));
    }

    void rowDiffKeepsPlacesAndAppendsNewcomers()
    {
        const QList<Debtor> visible{debtor(u"new"_s, {}), debtor(u"c"_s, {}), debtor(u"a"_s, {})};
        const RowChanges changes = diffRows({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, visible);
        // The positions refer to the old rows, d at 3 and b at 1, and run from high to low so that
        // taking one out does not shift the ones still to be removed.
        QCOMPARE(changes.removed, (QList<int>{3, 1}));
        // Only the newcomer is reported. That c now precedes a is no change, since rows that
        // remain keep their places.
        QCOMPARE(changes.appended, QStringList{u"new"_s});
        QVERIFY(diffRows({u"a"_s}, {debtor(u"a"_s, {})}).isEmpty());
    }

    // A reload keeps the shown list when it brings the same, and the shown debtors it did not
    // change; its values are the reload's either way.
    void reloadKeepsWhatDidNotChange()
    {
        const QList<Debtor> shown{debtor(u"a"_s, {month(u"x"_s, 20000)}), debtor(u"b"_s, {month(u"x"_s, 5000)}),
            debtor(u"c"_s, {month(u"y"_s, 7000)})};
        // Parsed anew: equal values, texts of their own.
        QList<Debtor> same;
        for (const Debtor& d : shown) {
            Debtor copy = d;
            // Building from the characters makes a deep copy. A plain assignment would share the
            // text with the shown list, and the address checks below would pass without proving
            // anything.
            copy.username = QString(d.username.constData(), d.username.size());
            same.append(copy);
        }
        const ReloadedDebtors unchanged = reuseUnchangedDebtors(shown, same);
        // Equal addresses mean that the returned list is the shown one itself, not merely an equal
        // copy.
        QCOMPARE(unchanged.debts.constData(), shown.constData());
        QVERIFY(!unchanged.newDebtor);

        QList<Debtor> fresh = same;
        fresh.removeAt(1); // paid
        // After the removal above, position 1 holds c.
        fresh[1].note = u"call first"_s; // c changed
        fresh.append(debtor(u"d"_s, {month(u"x"_s, 1000)}));
        const QList<Debtor> expected = fresh;
        const ReloadedDebtors merged = reuseUnchangedDebtors(shown, fresh);
        QCOMPARE(merged.debts, expected);
        QVERIFY(merged.newDebtor);
        // Debtor a did not change, so the shown object is reused along with its text. The next
        // check shows that c, whose note changed, brings the reload's own text by default.
        QCOMPARE(merged.debts.at(0).username.constData(), shown.at(0).username.constData());
        QVERIFY(merged.debts.at(1).username.constData() != shown.at(2).username.constData());
        // Debtors missing from a reload do not count as new: one known debtor alone leaves the
        // flag false.
        QVERIFY(!reuseUnchangedDebtors(shown, {shown.at(2)}).newDebtor);
    }

    // The notifier's reload keeps the shown user name texts of changed debtors too: the screens
    // find a built card's debtor by that text's address.
    void reloadCanKeepTheNameTextsOfChangedDebtors()
    {
        const QList<Debtor> shown{debtor(u"a"_s, {month(u"x"_s, 20000)}), debtor(u"b"_s, {month(u"x"_s, 5000)})};
        QList<Debtor> fresh;
        for (const Debtor& d : shown) {
            Debtor copy = d;
            copy.username = QString(d.username.constData(), d.username.size());
            fresh.append(copy);
        }
        fresh[1].note = u"call first"_s;
        // The third argument asks for the shown name text even where the debtor changed. The
        // values must still be those of the reload, so the new note arrives while the address of
        // the user name stays.
        const ReloadedDebtors merged = reuseUnchangedDebtors(shown, fresh, true);
        QCOMPARE(merged.debts, fresh);
        QCOMPARE(merged.debts.at(1).username.constData(), shown.at(1).username.constData());
    }

    // Search texts and orders a worker made serve only the list they were made of, and only while it
    // is the one searched.
    void searchTextsMadeBeforehandServeOnlyTheirList()
    {
        const QList<Debtor> first{debtor(u"ali"_s, {}), debtor(u"basim"_s, {})};
        const QList<Debtor> second{debtor(u"omar"_s, {}), debtor(u"alia"_s, {})};
        const auto madeForFirst = makeDebtorSearchTexts(first);
        // This search makes second the current list before the texts of first are offered.
        QCOMPARE(visibleDebtorIndexes(second, QString(), SortMode::debtDesc).size(), 2);
        adoptDebtorSearchTexts(madeForFirst); // another list's texts
        // Only alia at position 1 matches. With the texts of first, the answer would have been ali
        // at position 0.
        QCOMPARE(visibleDebtorIndexes(second, u"ali"_s, SortMode::debtDesc), (QList<qsizetype>{1}));
        // Once first is the list searched, the same texts may be adopted for it.
        QCOMPARE(visibleDebtorIndexes(first, QString(), SortMode::debtDesc).size(), 2);
        adoptDebtorSearchTexts(madeForFirst);
        QCOMPARE(visibleDebtorIndexes(first, u"BAS"_s, SortMode::debtDesc), (QList<qsizetype>{1}));
        QCOMPARE(visibleDebtorIndexes(first, u"li"_s, SortMode::debtDesc), (QList<qsizetype>{0}));

        // So do orders: in their mode, for their list and not a changed copy of it.
        const QList<Debtor> priced{debtor(u"a"_s, {month(u"2026-11"_s, 10000)}),
            debtor(u"b"_s, {month(u"2026-11"_s, 30000)}), debtor(u"c"_s, {month(u"2026-11"_s, 20000)})};
        adoptDebtorOrder(makeDebtorOrder(priced, SortMode::debtAsc));
        // The debts are 10000, 30000 and 20000, so ascending gives positions 0, 2, 1. The
        // following line asks for the other mode, which must not be answered with this order.
        QCOMPARE(visibleDebtorIndexes(priced, QString(), SortMode::debtAsc), (QList<qsizetype>{0, 2, 1}));
        QCOMPARE(visibleDebtorIndexes(priced, QString(), SortMode::debtDesc), (QList<qsizetype>{1, 2, 0}));
        QList<Debtor> raised = priced;
        // At 40000 the first debtor now owes most, so descending is 0, 1, 2. The order made for
        // priced would have put him last.
        raised[0].totalDebtFull = 40000;
        adoptDebtorOrder(makeDebtorOrder(priced, SortMode::debtDesc));
        QCOMPARE(visibleDebtorIndexes(raised, QString(), SortMode::debtDesc), (QList<qsizetype>{0, 1, 2}));
    }

    // At the session's end the searches let go of the list they last searched (a large one on a
    // worker), and a later search of it answers as the first did.
    void forgottenSearchesHoldNoList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few") << 3;
        QTest::newRow("thousands") << 1500;
    }
    void forgottenSearchesHoldNoList()
    {
        QFETCH(int, rows);
        QList<Debtor> debts;
        for (int i = 0; i < rows; ++i)
            debts.append(debtor(u"user%1"_s.arg(i), {month(u"2026-11"_s, 1000 + i)}, u"Name %1"_s.arg(i)));
        adoptDebtorSearchTexts(makeDebtorSearchTexts(debts));
        const QList<qsizetype> found = visibleDebtorIndexes(debts, u"name 1"_s, SortMode::debtDesc);
        QVERIFY(!found.isEmpty());
        // The searches hold a share of the list at this point. Unless that is established first,
        // the later check for sole ownership would prove nothing.
        QVERIFY(!debts.isDetached());
        forgetDebtorSearches();
        // A large list is released on a worker, so its share may still exist right after the call.
        // Waiting for the pool makes the next check dependable.
        dataWorkers().waitForDone();
        QVERIFY(debts.isDetached());
        QCOMPARE(visibleDebtorIndexes(debts, u"name 1"_s, SortMode::debtDesc), found);
        // Lets go again, because the search just made took hold of the list once more.
        forgetDebtorSearches();
        dataWorkers().waitForDone();
    }

    void scrollAnchor_data()
    {
        QTest::addColumn<qreal>("scroll");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("above");
        QTest::addColumn<int>("anchor"); // -1: none
        // Rows of 100 at 0, 100, 200, 300.
        QTest::newRow("row above the first visible goes at once") << 150.0 << 0 << true << 1;
        // At scroll 150 row 1 is the first in view. Removing row 2 below it leaves row 1 as the
        // anchor that holds the view still.
        QTest::newRow("a visible row below the anchor animates") << 150.0 << 2 << false << 1;
        // Here the removed row is itself the first in view, with 90 of its 100 still showing, so
        // nothing is anchored.
        QTest::newRow("first visible row mostly shown: no anchor") << 110.0 << 1 << false << -1;
        // Only 30 of the removed row still show, so the row after it becomes the anchor.
        QTest::newRow("first visible row mostly gone: next row anchors") << 170.0 << 1 << false << 2;
        // Same situation at the end of the list, where no later row could take over.
        QTest::newRow("last row mostly gone: nothing to anchor") << 370.0 << 3 << false << -1;
        QTest::newRow("at the top") << 0.0 << 2 << false << 0;
    }

    void scrollAnchor()
    {
        QFETCH(qreal, scroll);
        QFETCH(int, removed);
        QFETCH(bool, above);
        QFETCH(int, anchor);
        // Each row is given as index, start and height, with the starts 100 apart.
        const QList<LaidOutRow> rows{{0, 0.0, 100}, {1, 100.0, 100}, {2, 200.0, 100}, {3, 300.0, 100}};
        const ScrollAnchorCapture capture = captureScrollAnchor(rows, scroll, removed);
        QCOMPARE(capture.aboveAnchor, above);
        QCOMPARE(capture.anchorIndex.value_or(-1), anchor);
        // The offset is where the anchor row starts in the layout, 100 for row 1, and not its
        // distance from the scroll position. It is compared only when there is an anchor.
        if (capture.anchorIndex)
            QCOMPARE(capture.anchorOffset, *capture.anchorIndex * 100.0);
        QVERIFY(!captureScrollAnchor({}, 0, 0).anchorIndex);
    }

    void itemTitles_data()
    {
        QTest::addColumn<QString>("activation");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        // Going back one month from January also changes the year.
        QTest::newRow("own system: one month earlier")
            << u"2024-01-15 10:05:00"_s << false << u"en"_s << u"2023-12-15 10:05 AM"_s;
        QTest::newRow("panel: as it is") << u"2024-01-15 10:05:00"_s << true << u"en"_s << u"2024-01-15 10:05 AM"_s;
        // One month before 31 March would be 31 February. February 2024 has 29 days, so the two
        // extra days lead to 2 March.
        QTest::newRow("31st rolls over") << u"2024-03-31 22:00:00"_s << false << u"en"_s << u"2024-03-02 10:00 PM"_s;
        QTest::newRow("arabic marker, noon") << u"2024-02-10 12:00:00"_s << false << u"ar"_s << u"2024-01-10 12:00 م"_s;
        // An empty title in the table stands for the fallback, the month label followed by the
        // item's month key.
        QTest::newRow("up- is no date") << u"up-2024"_s << false << u"en"_s << QString();
        QTest::newRow("empty is no date") << QString() << false << u"en"_s << QString();
    }

    void itemTitles()
    {
        QFETCH(QString, activation);
        QFETCH(bool, panel);
        QFETCH(QString, language);
        QFETCH(QString, title);
        DebtItem item = month(u"2024-01"_s, 1000);
        // An empty entry leaves the date unset, so that row tests an item with no activation date
        // at all.
        if (!activation.isEmpty())
            item.activationDate = activation;
        const QString expected = title.isEmpty() ? appText(language, "month_label") + u" 2024-01"_s : title;
        QCOMPARE(debtItemTitle(language, item, panel), expected);
        // A plan stands in front, isolated in the text's direction.
        item.plan = u"Gold"_s;
        // English puts plan and title in one left-to-right isolate. Arabic gives each its own
        // isolate, with the direction taken from its first strong character, so that a Latin plan
        // name and a date are not reordered by the text around them.
        if (language == u"en")
            QCOMPARE(debtItemTitle(language, item, panel), u"\u2066Gold · "_s + expected + u"\u2069"_s);
        else
            QCOMPARE(debtItemTitle(language, item, panel), u"\u2068Gold\u2069 · \u2068"_s + expected + u"\u2069"_s);
    }

    void cardChipsAndHint()
    {
        Debtor d = debtor(
            u"ali"_s, {month(u"2026-10"_s, 1000, u"r1"_s), month(u"2026-11"_s, 1000, u"r2"_s), special(u"s"_s, 1000)});
        d.partialLocked = false;
        d.isUserDisabled = true;
        // Two months, one special item and the disabled flag give one chip each, in that order.
        QList<DebtChip> chips = debtCardChips(d, u"en"_s);
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips.at(0), (DebtChip{DebtChipKind::activations, u"2 debts"_s}));
        QCOMPARE(chips.at(1).kind, DebtChipKind::specials);
        QCOMPARE(chips.at(2).kind, DebtChipKind::disabled);
        QVERIFY(showsActivationHint(d));
        // A partial payment lock hides the hint and locks the items, even with both other
        // arguments false.
        d.partialLocked = true;
        QVERIFY(!showsActivationHint(d));
        QVERIFY(debtItemLocked(d, false, false));
        // Takes away the special item and the second month. The stored counts still say two months
        // and one special, so the missing hint below has to come from the items themselves.
        d.unpaidItems.removeLast();
        d.unpaidItems.removeLast();
        d.partialLocked = false;
        QVERIFY(!showsActivationHint(d));
        QVERIFY(!debtItemLocked(d, false, false));
        // The last argument is enough by itself to lock an item of an unlocked debtor.
        QVERIFY(debtItemLocked(d, false, true));

        Debtor named;
        named.displayName = u"Ali Hasan (shop near the bridge)"_s;
        // The avatar gets a shortened name, while the card's name stays complete.
        QCOMPARE(debtorAvatarName(named), u"Ali Hasan"_s);
        QCOMPARE(debtorName(named), named.displayName);
        // Without a display name the user name is shown.
        named.displayName.clear();
        named.username = u"ali99"_s;
        QCOMPARE(debtorName(named), u"ali99"_s);
    }

    void coveredPartAndPayAllLabel()
    {
        Debtor d = debtor(u"ali"_s, {month(u"2026-10"_s, 25000), month(u"2026-11"_s, 25000), special(u"s"_s, 30000)});
        // The payment is kept in thousands, so 5.0 appears as 5,000, behind a true minus sign
        // (U+2212) and not a hyphen. The label also chooses plural or singular by count, for two
        // months and one special.
        d.partialPaidK = 5.0;
        QCOMPARE(payAllTotalLabel(d, u"en"_s),
            u"2 "_s + appText(u"en"_s, "unpaid_month_short_plural") + u" · 1 "_s
                + appText(u"en"_s, "special_debt_short_singular") + u"   "_s + appText(u"en"_s, "partial_payment")
                + u" \u22125,000"_s);
        // The covered part is what the item costs beyond the remaining debt: 30000 - 12000 =
        // 18000.
        d.totalDebtFull = 12000;
        QCOMPARE(partialCoveredPart(d, special(u"s"_s, 30000)), 18000);
        // The difference is only 500 and comes out as 1000, so the result is rounded to whole
        // thousands.
        d.totalDebtFull = 29500;
        QCOMPARE(partialCoveredPart(d, special(u"s"_s, 30000)), 1000);
        // A payment of 0.4 in full units counts as none, so nothing is covered although the
        // difference of 500 is still there.
        d.partialPaidK = 0.0004;
        QCOMPARE(partialCoveredPart(d, special(u"s"_s, 30000)), 0);
    }

    void settleOldest_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("taken");
        // The sums from the oldest item on are 25000, 50000 and 80000, and an amount has to equal
        // one of them. 40000 lies between two and 90000 exceeds the last, so both take nothing.
        QTest::newRow("two oldest exactly") << qint64(50000) << 2;
        QTest::newRow("one oldest exactly") << qint64(25000) << 1;
        QTest::newRow("no exact sum") << qint64(40000) << 0;
        QTest::newRow("more than all") << qint64(90000) << 0;
    }

    void settleOldest()
    {
        QFETCH(qint64, amount);
        QFETCH(int, taken);
        const Debtor d = debtor(u"ali"_s,
            {month(u"2026-09"_s, 25000, u"r1"_s), month(u"2026-10"_s, 25000, u"r2"_s),
                month(u"2026-11"_s, 30000, u"r3"_s)});
        QCOMPARE(oldestItemsMatching(d, amount).size(), taken);
        // Fewer than two candidates with row user names: never.
        const Debtor single = debtor(u"ali"_s, {month(u"2026-09"_s, 25000, u"r1"_s), month(u"2026-10"_s, 25000)});
        QVERIFY(oldestItemsMatching(single, 25000).isEmpty());
    }

    void transferAndLinks()
    {
        // Only the date part is shown. A text too short to hold a full date, or none at all, adds
        // nothing to the line.
        QCOMPARE(transferUntilPart(u"2024-05-01 10:00:00"_s, u"en"_s), u" (until 2024-05-01)"_s);
        QCOMPARE(transferUntilPart(u"2024-05"_s, u"en"_s), QString());
        QCOMPARE(transferUntilPart(std::nullopt, u"en"_s), QString());
        // The phone link keeps the leading plus and drops spaces and hyphens, while the chat link
        // below keeps the digits alone.
        QCOMPARE(phoneCallLink(u"+964 770-123 45"_s).toString(), u"tel:+96477012345"_s);
        QCOMPARE(whatsAppChatLink(u"+964 770-123 45"_s).toString(), u"https://wa.me/96477012345"_s);
        // Nothing but a scheme and digits reaches the link.
        QCOMPARE(whatsAppChatLink(u"x/../?a=b#c 12"_s).toString(), u"https://wa.me/12"_s);
        // A text without a digit gives an invalid link, which a caller can test before opening it.
        QVERIFY(!phoneCallLink(u"call me"_s).isValid());
    }
};

// Runs the slots under a core application, so no display is needed. The moc file has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDebtLogic)
#include "tst_debt_logic.moc"
