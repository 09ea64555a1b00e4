/*
 * Checks the display list logic without any widgets: searching, day windows, sorting, merging a
 * reload and formatting debts. Small in-memory subscribers go through two routes, the plain
 * functions such as buildDisplayList, which work from scratch, and SubscriberDisplayList, which
 * remembers its last result. The larger tests hold the second route against the first, so the
 * plain functions serve as the reference and have their own tables of expected values. Time is
 * passed in as a fixed moment, and expiry texts are written relative to it.
 */
#include "app/subscribers/subscriber_list.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The fixed "now" handed to the code under test, so no result depends on the day or hour at which
// the tests run.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0));

// The profile defaults to Plus, which is not one of the free plans, so a row that is not about
// hiding free users has to ask for a free plan by name.
Subscriber sub(const QString& username, const QString& name = {}, const QString& phone = {}, const QString& note = {},
    const QString& profile = u"Plus"_s, const QString& expiry = {})
{
    Subscriber s;
    s.username = username;
    s.subscriberName = name;
    s.phone = phone;
    s.userNote = note;
    s.profile = profile;
    s.expirationDate = expiry;
    return s;
}

// Gives an expiry text relative to kNow; negative minutes lie in the past. at(23 * 60) is
// "2025-03-11 11:00:00" and at(-1) is "2025-03-10 11:59:00".
QString at(qint64 minutesFromNow)
{
    return kNow.addSecs(minutesFromNow * 60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Reduces a list to its user names in order, so one comparison checks both who is listed and
// where. It identifies rows only as long as a test gives each subscriber a different user name.
QStringList names(const QList<Subscriber>& list)
{
    QStringList out;
    for (const Subscriber& s : list)
        out << s.username;
    return out;
}

// Declared here and still accepted by debtTextsOf, which therefore depends on these two field
// names and not on one particular row type.
struct Debt
{
    QString username;
    qint64 totalDebtFull;
};

} // namespace

// Lets a test table hold a Subscriber for QFETCH. The macro belongs at global scope, which is why
// it follows the closing of the unnamed namespace.
Q_DECLARE_METATYPE(orvex::Subscriber)

// The display list of the subscribers screen: who matches a search, a day window, the sort
// orders, the remembered list and the merge that keeps cards in place.
class TestSubscriberList : public QObject
{
    Q_OBJECT

private slots:
    void matchesSearchByField_data()
    {
        QTest::addColumn<Subscriber>("s");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hideFree");
        QTest::addColumn<bool>("expected");

        // "full" has text in each searchable field and "bare" has neither phone nor note, so the
        // rows can tell a field that does not match from a field that is empty.
        const Subscriber full = sub(u"ali99"_s, u"Ali Hasan"_s, u"0770 555"_s, u"Pays Friday"_s);
        const Subscriber bare = sub(u"omar"_s, u"عمر الكبيسي"_s);
        QTest::newRow("all, empty query") << bare << u""_s << u"all"_s << false << true;
        QTest::newRow("all, user name") << full << u"li9"_s << u"all"_s << false << true;
        QTest::newRow("all, name any case") << full << u"hasan"_s << u"all"_s << false << true;
        QTest::newRow("all, Arabic name") << bare << u"الكبيسي"_s << u"all"_s << false << true;
        QTest::newRow("all, phone") << full << u"555"_s << u"all"_s << false << true;
        QTest::newRow("all, note") << full << u"friday"_s << u"all"_s << false << true;
        QTest::newRow("all, nothing") << full << u"zzz"_s << u"all"_s << false << false;
        QTest::newRow("name ignores user name") << full << u"ali99"_s << u"name"_s << false << false;
        QTest::newRow("user name ignores name") << full << u"hasan"_s << u"username"_s << false << false;
        QTest::newRow("phone") << full << u"0770"_s << u"phone"_s << false << true;
        QTest::newRow("no phone never matches") << bare << u"0"_s << u"phone"_s << false << false;
        // With the note field an empty query is still a filter: it keeps those who have a note and
        // drops "bare" in the next row.
        QTest::newRow("note, empty query, has note") << full << u""_s << u"note"_s << false << true;
        QTest::newRow("note, empty query, no note") << bare << u""_s << u"note"_s << false << false;
        QTest::newRow("note, query") << full << u"pays"_s << u"note"_s << false << true;
        // The empty query matches this user, so the free plan alone can cause the refusal. The
        // spellings "ADMIN" and "Admin" both have to count as free.
        QTest::newRow("hide free: ADMIN") << sub(u"a"_s, {}, {}, {}, u"ADMIN"_s) << u""_s << u"all"_s << true << false;
        QTest::newRow("hide free: Admin") << sub(u"a"_s, {}, {}, {}, u"Admin"_s) << u""_s << u"all"_s << true << false;
        QTest::newRow("hide free: default")
            << sub(u"a"_s, {}, {}, {}, u"default"_s) << u""_s << u"all"_s << true << false;
        QTest::newRow("free shown when not hidden")
            << sub(u"a"_s, {}, {}, {}, u"default"_s) << u""_s << u"all"_s << false << true;
    }
    void matchesSearchByField()
    {
        QFETCH(Subscriber, s);
        QFETCH(QString, query);
        QFETCH(QString, field);
        QFETCH(bool, hideFree);
        QFETCH(bool, expected);
        // The key may be unknown, so the result is checked before it is dereferenced.
        const auto f = searchFieldFromKey(field);
        QVERIFY(f);
        // The query is handed over in lower case while the subscriber keeps its own case, so
        // "hasan" has to find "Ali Hasan".
        QCOMPARE(matchesSearch(s, query.toLower(), *f, hideFree), expected);
    }

    void storedSearchFieldNames()
    {
        QCOMPARE(searchFieldFromKey(u"phone"_s), SearchField::phone);
        // An unknown key gives no value instead of a default field, and the case matters: "Phone"
        // is as unknown as "email".
        QVERIFY(!searchFieldFromKey(u"email"_s));
        QVERIFY(!searchFieldFromKey(u"Phone"_s));
        // Taking each field to its key and back catches a field that was added to one direction of
        // the mapping only.
        for (SearchField f : allSearchFields())
            QCOMPARE(searchFieldFromKey(searchFieldKey(f)), f);
    }

    void dayWindows_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("expected");
        // A day is 24 hours, not a calendar date: 23 and 25 hours after noon both fall on 11
        // March, yet only the first is inside a one-day window.
        QTest::newRow("soon, 1 day, in 23 h") << u"expiring_soon"_s << 1 << at(23 * 60) << true;
        QTest::newRow("soon, 1 day, in 25 h") << u"expiring_soon"_s << 1 << at(25 * 60) << false;
        QTest::newRow("soon, expired a minute ago") << u"expiring_soon"_s << 1 << at(-1) << false;
        // The present moment belongs to the expiring side, while one minute earlier, in the row
        // above, is already outside it.
        QTest::newRow("soon, now counts") << u"expiring_soon"_s << 7 << at(0) << true;
        // Three days are 72 hours back from now, so 71 hours is inside and 73 is outside.
        QTest::newRow("recent, 3 days, 71 h ago") << u"recently_expired"_s << 3 << at(-71 * 60) << true;
        QTest::newRow("recent, 3 days, 73 h ago") << u"recently_expired"_s << 3 << at(-73 * 60) << false;
        QTest::newRow("recent, later today") << u"recently_expired"_s << 3 << at(60) << false;
        // Neither "up-" nor a text that is no date falls into a window, even one of 30 days.
        QTest::newRow("no expiry") << u"expiring_soon"_s << 30 << u"up-"_s << false;
        QTest::newRow("unreadable expiry") << u"recently_expired"_s << 30 << u"soon"_s << false;
    }
    void dayWindows()
    {
        QFETCH(QString, view);
        QFETCH(int, days);
        QFETCH(QString, expiry);
        QFETCH(bool, expected);
        QCOMPARE(inWindow(sub(u"u"_s, {}, {}, {}, u"Plus"_s, expiry), view, days, kNow), expected);
    }

    void sortOrders_data()
    {
        QTest::addColumn<int>("expSort");
        QTest::addColumn<bool>("byProfile");
        QTest::addColumn<QStringList>("expected");
        using E = PppListViewOptions::ExpSort;
        // Backend order: d, b, a, c, e; d and e have no expiry and tie on it, so names decide.
        QTest::newRow("no option keeps the backend's order")
            << int(E::none) << false << QStringList{u"d"_s, u"b"_s, u"a"_s, u"c"_s, u"e"_s};
        // Expiries lie 10, 60 and 600 minutes ahead for a, b and c. Of the two without one, e has
        // no name and sorts by its user name "e", ahead of "zed".
        QTest::newRow("expiry ascending, none last")
            << int(E::asc) << false << QStringList{u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"d"_s};
        // Only the dated part turns round. Those without an expiry stay at the end and keep their
        // ascending name order, e before d.
        QTest::newRow("expiry descending, none still last")
            << int(E::desc) << false << QStringList{u"c"_s, u"b"_s, u"a"_s, u"e"_s, u"d"_s};
        // Tiers: Business(a) first, "business"(c) counts as unknown after Basic(b); unknown ones
        // by profile name, then display name.
        QTest::newRow("profile tier") << int(E::none) << true << QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s, u"e"_s};
    }
    void sortOrders()
    {
        QFETCH(int, expSort);
        QFETCH(bool, byProfile);
        QFETCH(QStringList, expected);
        // The list stands in the backend's order, which the row without options expects back
        // untouched.
        const QList<Subscriber> users{
            sub(u"d"_s, u"Zed"_s, {}, {}, u"ADMIN"_s, u"up-"_s),
            sub(u"b"_s, u"Bob"_s, {}, {}, u"Basic"_s, at(60)),
            sub(u"a"_s, u"amy"_s, {}, {}, u"Business"_s, at(10)),
            sub(u"c"_s, u"Cat"_s, {}, {}, u"business"_s, at(600)),
            sub(u"e"_s, u""_s, {}, {}, u"default"_s, u""_s),
        };
        DisplayInputs in;
        in.view = u"users"_s;
        in.options.expSort = PppListViewOptions::ExpSort(expSort);
        in.options.sortByProfile = byProfile;
        QCOMPARE(names(buildDisplayList(users, in, kNow)), expected);
    }

    // None of the three has an expiry, so the ascending sort ties throughout and names alone
    // decide. In lower case "é" has code 233 and "z" has 122, which puts "émile" after "zoe".
    void namesCompareByCharacterCodesInLowerCase()
    {
        // "Émile" sorts after "zoe" by code; the display name is the user name when empty.
        const QList<Subscriber> users{sub(u"x"_s, u"Émile"_s), sub(u"zoe"_s), sub(u"y"_s, u"Adam"_s)};
        PppListViewOptions o;
        o.expSort = PppListViewOptions::ExpSort::asc;
        DisplayInputs in;
        in.options = o;
        // The parentheses around the braced list keep its commas from being read as separators
        // between the macro's arguments.
        QCOMPARE(names(buildDisplayList(users, in, kNow)), (QStringList{u"y"_s, u"zoe"_s, u"x"_s}));
    }

    // The remembered list must give what the plain rules give, keystroke after keystroke, also
    // when it narrows its last result or takes it back.
    void rememberedListFollowsTheRules_data()
    {
        QTest::addColumn<bool>("textsAhead");
        QTest::newRow("search texts built on the first keystroke") << false;
        QTest::newRow("search texts built ahead by a worker") << true;
    }
    // One SubscriberDisplayList lives through the whole series of steps, so each result may be
    // derived from the one before it. The expected list is built anew from all users at each step,
    // which exposes rows wrongly kept or lost while narrowing or going back.
    void rememberedListFollowsTheRules()
    {
        QFETCH(bool, textsAhead);
        QList<Subscriber> users;
        const QStringList plans{u"Basic"_s, u"Plus"_s, u"ADMIN"_s, u"default"_s, u"Turbo"_s, u"Gold"_s};
        // Names whose lower case is longer than they are, or that only the full mapping lowers.
        const QStringList odd{u"İBRAHİM Öz"_s, u"ΣΟΦΙΑ"_s, u"Straße ÄLI"_s};
        for (int i = 0; i < 400; ++i) {
            // Dated expiries spread over 4000 minutes on either side of now, under three days. A
            // one-day window of 1440 minutes therefore cuts through them, while 7 and 30 days take
            // in all the future ones.
            const QString expiry = i % 9 == 0 ? u"up-"_s : at((i * 137 % 8000) - 4000);
            const QString name = i % 37 == 0 ? odd[i % odd.size()]
                : i % 3                      ? u"Ali %1"_s.arg(i % 50)
                                             : u"حسين %1"_s.arg(i % 40);
            // The periods 4, 5 and 6 for missing phones, notes and plans overlap differently, so
            // many combinations of filled and empty fields occur among the 400 users.
            users << sub(u"user%1"_s.arg(i), name, i % 4 ? u"0770%1"_s.arg(i) : QString(),
                i % 5 == 0 ? u"note %1"_s.arg(i % 7) : QString(), plans[i % plans.size()], expiry);
        }
        auto view = std::make_shared<const SubscriberView>(SubscriberView{u"users"_s, 400, users});
        SubscriberDisplayList list;
        list.setView(view);
        if (textsAhead) {
            // Texts made for another view never stand in for the shown one's.
            const auto other = std::make_shared<const SubscriberView>(SubscriberView{u"users"_s, 1, {users[1]}});
            list.setSearchTexts(other, SubscriberDisplayList::buildSearchTexts(*other));
            QVERIFY(!list.hasSearchTexts());
            // Accepted because the texts come with the very view that was set, unlike the pair
            // offered before.
            list.setSearchTexts(view, SubscriberDisplayList::buildSearchTexts(*view));
            QVERIFY(list.hasSearchTexts());
        }

        QList<DisplayInputs> steps;
        DisplayInputs in;
        in.view = u"users"_s;
        // Typed, taken back, typed again; a few left after narrowing; the same query in each field.
        for (const QString& q : {u"a"_s, u"al"_s, u"ali"_s, u"ali 1"_s, u"ali 12"_s, u"ali 1"_s, u"ali"_s, u"al"_s,
                 u"ali 3"_s, u""_s, u"07"_s, u"0770"_s, u"07701"_s, u"7701"_s, u"0"_s, u"ALI"_s, u"i̇"_s, u"σοφια"_s,
                 u"strasse"_s, u"straße ä"_s, u"\u0001"_s, u"1\u0002"_s, u"حس"_s, u"ين 1"_s})
            steps << (in.query = q, in);
        // Each comma expression changes `in` and then yields it, and << appends a copy before the
        // next one is evaluated. The three copies thus hold "1", "12" and "1" in the same field.
        for (SearchField f : allSearchFields())
            steps << (in.field = f, in.query = u"1"_s, in) << (in.query = u"12"_s, in) << (in.query = u"1"_s, in);
        in.field = SearchField::all;
        in.field = SearchField::note;
        // Starts from the empty query, which in this field already leaves out everyone without a
        // note, and narrows from there.
        for (const QString& q : {u""_s, u"n"_s, u"note 3"_s})
            steps << (in.query = q, in);
        in.field = SearchField::all;
        // From here the options change one at a time under the same query, and then the query
        // narrows while both sorts are on.
        in.query = u"1"_s;
        in.options.hideFree = true;
        steps << in;
        in.options.sortByProfile = true;
        steps << in;
        in.options.expSort = PppListViewOptions::ExpSort::desc;
        steps << in;
        in.query = u"12"_s;
        steps << in;
        in.view = u"expiring_soon"_s;
        in.query = u""_s;
        for (int days : {1, 7, 30})
            steps << (in.windowDays = days, in);
        in.view = u"recently_expired"_s;
        // Drops the sorts and the hiding of free users that were carried along from the earlier
        // steps.
        in.options = {};
        for (int days : {3, 30})
            steps << (in.windowDays = days, in);
        in.query = u"حسين"_s;
        steps << in;

        for (const DisplayInputs& step : steps) {
            const QList<Subscriber> expected = buildDisplayList(users, step, kNow);
            QCOMPARE(names(list.subscribers(step, kNow)), names(expected));
        }
    }

    // A first frame's list: its head in the full list's order, the same rows in all.
    void firstRowsFollowTheFullOrder_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("byProfile");
        QTest::addColumn<int>("expSort");
        QTest::addColumn<bool>("hideFree");
        QTest::addColumn<QString>("field");
        // The number is cast to ExpSort in the test, and 0 has to mean no expiry sort, because the
        // expected answer of waitsForSort is computed from it.
        QTest::newRow("tier") << u"users"_s << true << 0 << false << u"all"_s;
        QTest::newRow("expiry ascending, free hidden") << u"users"_s << false << 1 << true << u"all"_s;
        QTest::newRow("tier and expiry descending") << u"users"_s << true << 2 << false << u"all"_s;
        QTest::newRow("notes only") << u"users"_s << true << 1 << false << u"note"_s;
        QTest::newRow("expiring window") << u"expiring_soon"_s << false << 1 << false << u"all"_s;
        QTest::newRow("no sort") << u"users"_s << false << 0 << false << u"all"_s;
    }
    void firstRowsFollowTheFullOrder()
    {
        QFETCH(QString, view);
        QFETCH(bool, byProfile);
        QFETCH(int, expSort);
        QFETCH(bool, hideFree);
        QFETCH(QString, field);
        QList<Subscriber> users;
        const QStringList plans{u"Basic"_s, u"plus"_s, u"Plus"_s, u"ADMIN"_s, u"Gold"_s, u"Turbo"_s};
        for (int i = 0; i < 300; ++i) {
            // Few names and expiries: ties decided by the name, then by the backend's order.
            const QString expiry = i % 7 == 0 ? u"up-"_s : at((i % 23) * 600 - 3000);
            // "Ali 1" and "ALI 1" are equal in lower case, so users of both spellings tie on the
            // name as well.
            users << sub(u"u%1"_s.arg(i), i % 4 ? u"Ali %1"_s.arg(i % 5) : u"ALI %1"_s.arg(i % 3), {},
                i % 3 ? QString() : u"n"_s, plans[i % plans.size()], expiry);
        }
        const auto shown = std::make_shared<const SubscriberView>(SubscriberView{view, 300, users});
        DisplayInputs in;
        in.view = view;
        in.field = *searchFieldFromKey(field);
        in.options.sortByProfile = byProfile;
        in.options.expSort = PppListViewOptions::ExpSort(expSort);
        in.options.hideFree = hideFree;
        SubscriberDisplayList first;
        first.setView(shown);
        // Waiting is expected exactly when a sort by tier or by expiry is asked for; filters alone
        // do not call for it.
        QCOMPARE(first.waitsForSort(in, kNow), byProfile || expSort != 0);
        QList<int> head = first.firstRowsInOrder(in, kNow, 40);
        // A second list computes the full order, so neither result can lean on what the other has
        // remembered.
        SubscriberDisplayList full;
        full.setView(shown);
        QList<int> all = full.rows(in, kNow);
        // Only the first 40 rows must be in their final order. mid() stops at the end of a shorter
        // list, so a filter that leaves fewer rows needs no special case.
        QCOMPARE(head.mid(0, 40), all.mid(0, 40));
        // What follows the head may come in any order, so both lists are sorted before checking
        // that they hold the same rows.
        std::sort(head.begin(), head.end());
        std::sort(all.begin(), all.end());
        QCOMPARE(head, all);
    }

    void rememberedListIsBuiltOnlyWhenItsInputsChange()
    {
        auto view = std::make_shared<const SubscriberView>(
            SubscriberView{u"users"_s, 2, {sub(u"a"_s, {}, {}, u"n"_s), sub(u"b"_s)}});
        SubscriberDisplayList list;
        list.setView(view);
        DisplayInputs in;
        list.rows(in, kNow);
        in.options.showNotes = true;
        list.rows(in, kNow);
        // Switching the notes on changes how a card looks, not who is listed, so the first build
        // still serves.
        QCOMPARE(list.builds(), 1);
        in.query = u"a"_s;
        QCOMPARE(list.rows(in, kNow).size(), 1);
        // The copy has equal contents but is another object, and that is enough for a rebuild: the
        // query made the second build, this view the third.
        list.setView(std::make_shared<const SubscriberView>(*view));
        list.rows(in, kNow);
        QCOMPARE(list.builds(), 3);
        // A window's list is kept through the day, not into the next.
        in = {};
        in.view = u"expiring_soon"_s;
        list.rows(in, kNow);
        // A minute later on the same date the window's list is reused, although its limits have
        // strictly moved.
        list.rows(in, kNow.addSecs(60));
        QCOMPARE(list.builds(), 4);
        list.rows(in, kNow.addDays(1));
        QCOMPARE(list.builds(), 5);
    }

    void reloadsKeepTheOrderShown()
    {
        // Merging "fresh" into "old" drops c, keeps a before b as shown, takes a's new data and
        // appends the newcomers d and e. The total is the fresh 4, not the old 3.
        const SubscriberView old{u"users"_s, 3, {sub(u"c"_s), sub(u"a"_s), sub(u"b"_s)}};
        Subscriber aNew = sub(u"a"_s, u"Changed"_s);
        const SubscriberView fresh{u"users"_s, 4, {aNew, sub(u"b"_s), sub(u"d"_s), sub(u"e"_s)}};
        const SubscriberView merged = mergeKeepingOrder(old, fresh);
        QCOMPARE(names(merged.users), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"e"_s}));
        QCOMPARE(merged.users.first().subscriberName, u"Changed"_s);
        QCOMPARE(merged.total, 4);
        // With nothing shown before, whether no view or an empty one, the fresh order stands as it
        // came.
        QCOMPARE(names(mergeKeepingOrder(std::nullopt, fresh).users), names(fresh.users));
        QCOMPARE(names(mergeKeepingOrder(SubscriberView{}, fresh).users), names(fresh.users));
        // The same people in another order stay where they were.
        const SubscriberView shuffled{u"users"_s, 3, {sub(u"b"_s), sub(u"c"_s), sub(u"a"_s)}};
        QCOMPARE(names(mergeKeepingOrder(old, shuffled).users), names(old.users));
    }

    void debtTexts()
    {
        const QList<Debt> debts{{u"zero"_s, 0}, {u"some"_s, 1500}, {u"lots"_s, 1234567}, {u"one"_s, 1}};
        const QHash<QString, QString> texts = debtTextsOf(debts);
        // A debt of zero gets no entry, so its lookup finds nothing rather than "0".
        QVERIFY(!texts.contains(u"zero"_s));
        QCOMPARE(texts.value(u"some"_s), u"1,500"_s);
        QCOMPARE(texts.value(u"lots"_s), u"1,234,567"_s);
        QCOMPARE(texts.value(u"one"_s), u"1"_s);
        QCOMPARE(groupThousands(25000), u"25,000"_s);
        QCOMPARE(groupThousands(999), u"999"_s);
        // The sign does not count as a digit when groups of three are formed. The next but one
        // line needs 64 bits, being far beyond what an int holds.
        QCOMPARE(groupThousands(-1000), u"-1,000"_s);
        QCOMPARE(groupThousands(9000000000000LL), u"9,000,000,000,000"_s);
    }
};

// Starts with a QCoreApplication and no GUI, which suffices because nothing here creates a widget.
// The .moc include is needed since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubscriberList)
#include "tst_subscriber_list.moc"
