// EarthLink's plans as the lists group and colour them, the debt prices' texts and readers, the
// EarthLink router id, and the debt prices page's state against the sample backend on 127.0.0.1.

#include "app/base/texts.h"
#include "app/earthlink/el_plan_prices.h"
#include "app/earthlink/el_plans.h"
#include "app/earthlink/el_router_id.h"
#include "app/net/session_user.h"
#include "sample_backend/sample_backend.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Indexes count up from 0 in the order given, so the input order is known and a test can show that
// the grouping changed it. The names are read as UTF-8 because some are Arabic.
QList<ElAccountType> plans(const QList<std::pair<const char*, double>>& rows)
{
    QList<ElAccountType> out;
    qint64 i = 0;
    for (const auto& [name, price] : rows)
        out.append({.accountIndex = i++, .accountName = QString::fromUtf8(name), .price = price, .canTest = false});
    return out;
}

QStringList names(const QList<ElAccountType>& list)
{
    QStringList out;
    for (const ElAccountType& p : list)
        out.append(p.accountName);
    return out;
}

// Flattens a group to one text such as "Ta3leem: Ta'leem 25, TA3LEEM 50", so titles, members and
// their order are checked in a single comparison.
QStringList groupsText(const ElGroupedPlans& g)
{
    QStringList out;
    for (const ElPlanGroup& group : g.groups)
        out.append(group.title + u": "_s + names(group.plans).join(u", "_s));
    return out;
}

// For fixed texts in the tests: the result is used without a check, so the text must be a valid
// JSON object.
JsonObject object(const char* text)
{
    return parseJson(QByteArray(text))->as_object();
}

// A Fixture has its own sample backend and its own counters. The hooks hold this, so it must be
// declared before the state that uses them and outlive it.
struct Fixture
{
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    QString routerId = makeEarthlinkRouterId(u"1"_s, u"elreseller"_s);
    int syncs = 0;
    int forcedSyncs = 0;
    int reloads = 0;

    // A start result of 0 means that no port was opened; a constructor cannot fail a Qt test, so
    // the run stops here.
    Fixture()
    {
        if (sample.start() == 0)
            qFatal("sample backend did not start");
    }
    // Each call makes a client signed in as that user, so one backend can be asked with different
    // permissions. An unknown name would be a null pointer here.
    ElPlanPricesState::Hooks hooksFor(const QString& user)
    {
        const QString token = sample.world().userByUsername(user)->token;
        auto client = BackendClient::configure(sample.baseUrl(), [token] { return token; });
        ElPlanPricesState::Hooks hooks;
        hooks.client = [client] { return client; };
        hooks.routerId = [this] { return routerId; };
        hooks.debtsSync = [this](bool force) -> QCoro::Task<> {
            // Every sync is counted, and forced ones a second time: a plain load moves only the
            // first counter, a save both.
            ++syncs;
            forcedSyncs += force ? 1 : 0;
            co_return;
        };
        hooks.refreshDebts = [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
        return hooks;
    }
};

// The pointer leads into the list itself, so it is looked up again after each save, when the state
// may hold a new list.
const ElPlanPrice* planNamed(const std::optional<QList<ElPlanPrice>>& list, const QString& name)
{
    if (!list)
        return nullptr;
    for (const ElPlanPrice& p : *list)
        if (p.plan == name)
            return &p;
    return nullptr;
}

} // namespace

class TestElPlans : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<QList<ElAccountType>>("input");
        QTest::addColumn<QStringList>("main");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("no prices: tier order") << plans({{"Turbo", 0}, {"Economy", 0}, {"Plus", 0}})
                                               << QStringList{u"Economy"_s, u"Plus"_s, u"Turbo"_s} << QStringList{};
        // Turbo is the highest tier here but costs 10,000 and so comes first; Economy and Plus tie
        // at 20,000 and fall back to their tiers.
        QTest::newRow("price before tier, equal prices keep tier")
            << plans({{"Economy", 20000}, {"Turbo", 10000}, {"Plus", 20000}})
            << QStringList{u"Turbo"_s, u"Economy"_s, u"Plus"_s} << QStringList{};
        // Business ranks with unknown names such as Abc, after Business Pro. Within that rank the
        // name decides, not the input order, so Abc precedes Business.
        QTest::newRow("Business alone is no tier word")
            << plans({{"Business", 0}, {"Business Pro", 0}, {"Abc", 0}})
            << QStringList{u"Business Pro"_s, u"Abc"_s, u"Business"_s} << QStringList{};
        // Within a family the number decides, not the text: Manasa counts as 0, then 200, then
        // 1,500. Plans for several months go by their base plan first, so Economy 6 months
        // precedes Plus 3 months, and one without a base comes last. شهر 3 has its number after
        // the word and lands in Other.
        QTest::newRow("families") << plans({{"Plus", 0}, {"Manasa", 0}, {"Ta'leem 25", 0}, {"TA3LEEM 50", 0},
            {"Manasa 1,500", 0}, {"Manasa 200", 0}, {"Plus 3 months", 0}, {"Economy 6 months", 0}, {"3 اشهر", 0},
            {"شهر 3", 0}, {"Gift 10", 0}, {"Economy", 0}})
                                  << QStringList{u"Economy"_s, u"Plus"_s}
                                  << QStringList{u"AlManasa: Manasa, Manasa 200, Manasa 1,500"_s,
                                         u"Ta3leem: Ta'leem 25, TA3LEEM 50"_s,
                                         u"Several months: Economy 6 months, Plus 3 months, 3 اشهر"_s,
                                         u"Other: Gift 10, شهر 3"_s};
    }
    void grouping()
    {
        QFETCH(QList<ElAccountType>, input);
        QFETCH(QStringList, main);
        QFETCH(QStringList, groups);
        const ElGroupedPlans g = groupEarthlinkPlans(u"en"_s, input);
        QCOMPARE(names(g.main), main);
        QCOMPARE(groupsText(g), groups);
    }

    void groupTitlesFollowTheLanguage()
    {
        const ElGroupedPlans g = groupEarthlinkPlans(u"ar"_s, plans({{"Manasa 5", 0}, {"Gift 1", 0}}));
        QCOMPARE(groupsText(g), (QStringList{u"المنصة: Manasa 5"_s, u"أخرى: Gift 1"_s}));
    }

    void pieces()
    {
        // Spaces and case do not matter for the rank. Business Pro is 5, and a name that matches
        // no tier, such as Business, gets 6.
        QCOMPARE(planTierRank(u" business pro "_s), 5);
        QCOMPARE(planTierRank(u"Business"_s), 6);
        // The comma is read as a thousands separator, giving 1500 and not 1. A name without a
        // number gives 0, and so does X5, where the digit is stuck to a letter.
        QCOMPARE(planNumberOf(u"Manasa 1,500"_s), 1500.0);
        QCOMPARE(planNumberOf(u"Manasa"_s), 0.0);
        QCOMPARE(planNumberOf(u"X5"_s), 0.0);
        // The bases are in lower case and the plan name is matched against them without case. A
        // name with no known base gets the list's size, here 2, which sorts it after those that
        // have one.
        const QStringList bases{u"economy"_s, u"plus"_s};
        QCOMPARE(planBaseIndex(u"Plus 3 months"_s, bases), 1);
        QCOMPARE(planBaseIndex(u"3 months"_s, bases), 2);
        QCOMPARE(planBaseIndex(u"Gold 3 months"_s, bases), 2);
        // Manasa carries no number but belongs to a family, so it does not count as an unnumbered
        // plan; Economy does.
        QVERIFY(!isUnnumberedPlanName(u"Manasa"_s));
        QVERIFY(isUnnumberedPlanName(u"Economy"_s));
    }

    void tierColours()
    {
        // The accent differs from the fixed colours expected below, so the Plus check proves that
        // the caller's colour is passed through.
        const QColor accent(u"#7C3AED"_s);
        // The flag picks between two shades for the same tier, and the tier is found even with a
        // number after the name.
        QCOMPARE(planTierColor(u"Economy 35"_s, false, accent), QColor(u"#F59E0B"_s));
        QCOMPARE(planTierColor(u"Economy 35"_s, true, accent), QColor(u"#FBBF24"_s));
        // A name of spaces alone gets a neutral grey rather than a palette colour.
        QCOMPARE(planTierColor(u"  "_s, false, accent), QColor(u"#52525B"_s));
        QCOMPARE(planTierColor(u"Plus"_s, false, accent), accent);
        QCOMPARE(planTierColor(u"Business"_s, true, accent), QColor(u"#34D399"_s));
        // The Arabic family names have colours of their own too, with or without a number.
        QCOMPARE(planTierColor(u"تعليم 5"_s, false, accent), QColor(u"#F97316"_s));
        QCOMPARE(planTierColor(u"منصة"_s, false, accent), QColor(u"#A78BFA"_s));
        // The same letters in another order: the same palette colour.
        QCOMPARE(planTierColor(u"Gift"_s, false, accent), planTierColor(u"tfig"_s, false, accent));
    }

    void priceTexts()
    {
        QCOMPARE(planPriceText(u"en"_s, 25000), u"25,000 IQD"_s);
        QCOMPARE(planPriceText(u"ar"_s, 1250000), u"1,250,000 د.ع"_s);
        QCOMPARE(planPriceText(u"en"_s, 500), u"500 IQD"_s);
        QCOMPARE(planPriceText(u"en"_s, 0), u"0 IQD"_s);
        // Thousands commas and Arabic digits are accepted. Decimals, zero, negatives, an empty
        // text and words give no price, and the editor then has nothing to save.
        const QList<std::pair<QString, std::optional<qint64>>> typed{{u"25,000"_s, 25000}, {u"٢٥٠٠٠"_s, 25000},
            {u"12.5"_s, std::nullopt}, {u"0"_s, std::nullopt}, {u"-3"_s, std::nullopt}, {u""_s, std::nullopt},
            {u"abc"_s, std::nullopt}};
        for (const auto& [text, want] : typed)
            QVERIFY2(typedPlanPrice(text) == want, qPrintable(text));
    }

    void planPriceRows()
    {
        // The price comes once as a text and once as a number with a fraction, and the bare 7 is
        // no object, so it is skipped and two rows remain.
        const QList<ElPlanPrice> rows = planPricesFromData(object(
            R"({"plans":[{"plan":"Plus","price_iqd":"30000","company_price_iqd":28000,"edited":true},7,
                {"plan":"Turbo","price_iqd":55000.7}]})"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].price, 30000);
        QCOMPARE(rows[0].priceText, u"30000"_s);
        QCOMPARE(rows[0].priceNumber, 0.0); // a text counts only for the shown price
        QVERIFY(rows[0].edited);
        // The fraction is cut off, not rounded: 55000.7 becomes 55000 and not 55001.
        QCOMPARE(rows[1].price, 55000);
        // Keys that are missing fall back to 0 and false.
        QCOMPARE(rows[1].companyPrice, 0);
        QVERIFY(!rows[1].edited);
        // An object where the array should be, or no plans key at all, gives an empty list and no
        // failure.
        QVERIFY(planPricesFromData(object(R"({"plans":{}})")).isEmpty());
        QVERIFY(planPricesFromData(object(R"({})")).isEmpty());
    }

    void routerIds()
    {
        // The id drops the user_ prefix and puts the reseller's name in lower case, with the dot
        // and the at sign turned into underscores; a hyphen stays.
        QCOMPARE(makeEarthlinkRouterId(u"user_42"_s, u"Ali.Reseller@x"_s), u"el-42-ali_reseller_x"_s);
        // Only the first user_ is dropped, so user_user_7 keeps user_7.
        QCOMPARE(makeEarthlinkRouterId(u"user_user_7"_s, u"A-b"_s), u"el-user_7-a-b"_s);
        SessionUser manager;
        manager.id = u"1"_s;
        manager.role = u"admin"_s;
        SessionUser collector;
        collector.id = u"2"_s;
        collector.role = u"collector"_s;
        collector.ownerId = u"1"_s;
        QCOMPARE(earthlinkRouterIdOf(&manager, u"elreseller"_s), u"el-1-elreseller"_s);
        // A collector's debts are his manager's.
        QCOMPARE(earthlinkRouterIdOf(&collector, u"elreseller"_s), u"el-1-elreseller"_s);
        // With nobody signed in there is no owner to build from, so the id is empty.
        QCOMPARE(earthlinkRouterIdOf(nullptr, u"elreseller"_s), QString());
    }

    // Load, save and reset against the sample backend; the debts follow only a save it took.
    void pricesPageState()
    {
        Fixture f;
        ElPlanPricesState state(f.hooksFor(u"manager"_s));
        QCoro::waitFor(state.load());
        QVERIFY2(state.error().isEmpty(), qPrintable(state.error()));
        // A load asks for one sync of the debts but does not force it; only a save the backend
        // took does that.
        QCOMPARE(f.syncs, 1);
        QCOMPARE(f.forcedSyncs, 0);
        const ElPlanPrice* plus = planNamed(state.plans(), u"Plus"_s);
        QVERIFY(plus);
        QCOMPARE(plus->price, 30000);
        QVERIFY(!plus->edited);

        QVERIFY(QCoro::waitFor(state.save(u"Plus"_s, 32000)));
        // The save has brought in a new list, so the earlier pointer must not be read again.
        plus = planNamed(state.plans(), u"Plus"_s);
        QCOMPARE(plus->price, 32000);
        // EarthLink's own price stays beside the edited one, and that is what the reset below
        // returns to.
        QCOMPARE(plus->companyPrice, 30000);
        QVERIFY(plus->edited);
        QCOMPARE(f.forcedSyncs, 1);
        QCOMPARE(f.reloads, 1);
        QVERIFY(!state.saving());

        // No price means reset: the plan goes back to 30000 and is no longer marked as edited.
        QVERIFY(QCoro::waitFor(state.save(u"Plus"_s, std::nullopt)));
        plus = planNamed(state.plans(), u"Plus"_s);
        QCOMPARE(plus->price, 30000);
        QVERIFY(!plus->edited);

        // A refused save keeps the list, says why and syncs nothing.
        const std::optional<QList<ElPlanPrice>> before = state.plans();
        QVERIFY(!QCoro::waitFor(state.save(u"No such plan"_s, 1000)));
        QCOMPARE(state.plans(), before);
        QCOMPARE(state.error(), u"No such plan."_s);
        // The two are the save and the reset before it; the refused save added nothing to either
        // counter.
        QCOMPARE(f.forcedSyncs, 2);
        QCOMPARE(f.reloads, 2);
        QVERIFY(!state.saving());
    }

    void refusalsKeepTheList()
    {
        Fixture f;
        ElPlanPricesState state(f.hooksFor(u"manager"_s));
        QCoro::waitFor(state.load());
        // A copy and not a reference, so it still holds the first list when it is compared after
        // the refused load.
        const std::optional<QList<ElPlanPrice>> before = state.plans();
        QVERIFY(before && !before->isEmpty());
        // Another manager's EarthLink debts: refused, and the list shown stays.
        f.routerId = makeEarthlinkRouterId(u"9"_s, u"elreseller"_s);
        QCoro::waitFor(state.load());
        QCOMPARE(state.plans(), before);
        QCOMPARE(state.error(), u"This EarthLink account is not yours."_s);

        // A collector without the debts permission reads but may not save.
        Fixture c;
        // This runs on a second backend with fresh counters, so the manager's loads above cannot
        // affect the sync count checked at the end.
        ElPlanPricesState collector(c.hooksFor(u"collector"_s));
        QCoro::waitFor(collector.load());
        QVERIFY(collector.plans() && !collector.plans()->isEmpty());
        QVERIFY(!QCoro::waitFor(collector.save(u"Plus"_s, 1000)));
        QCOMPARE(collector.error(), u"You do not have permission for this action."_s);
        QCOMPARE(c.forcedSyncs, 0);
    }

    // An answer for an account that is no longer the current one is dropped.
    void answerForAnotherAccountIsDropped()
    {
        Fixture f;
        ElPlanPricesState state(f.hooksFor(u"manager"_s));
        auto hooks = f.hooksFor(u"manager"_s);
        int asked = 0;
        // The state asks for the router id once for the request and again when the answer arrives.
        // The counter gives the real id first and another reseller's after that, which imitates an
        // account change in between.
        hooks.routerId = [&f, &asked] {
            // The second question comes when the answer is in: the reseller has signed in as another.
            return ++asked == 1 ? f.routerId : makeEarthlinkRouterId(u"1"_s, u"other"_s);
        };
        ElPlanPricesState switching(hooks);
        QCoro::waitFor(switching.load());
        QVERIFY(!switching.plans());
        // The dropped answer leaves no error either, since nothing went wrong for the account that
        // is now current.
        QVERIFY(switching.error().isEmpty());
    }
};

// QColor is a plain value that works without a GUI application, so the colour tests can run here
// as well.
QTEST_GUILESS_MAIN(TestElPlans)
#include "tst_el_plans.moc"
