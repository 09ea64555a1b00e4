/*
 * Pins the names that enum values turn into and the way back from name to value. Two templates
 * walk enumValues for a type, one collecting the names and one looking each name up again, and the
 * data function stores their results as table rows. The remaining tests cover lookups that must
 * fail, the fallback form and the text that carries the type name.
 */
#include "app/account/account_forms.h"
#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/maps/nav_app.h"
#include "app/sas4/s4_enums.h"

#include <QTest>

using namespace orvex;

namespace {

// Names come out in the order of enumValues, which is what lets the joined string check order as
// well as spelling.
template <NamedEnum E> QStringList namesOf()
{
    QStringList names;
    for (E value : enumValues<E>())
        names << enumName(value);
    return names;
}

template <NamedEnum E> bool roundTrips()
{
    for (E value : enumValues<E>()) {
        // A name that is not found gives an empty optional, which differs from any value, so a
        // failed lookup and a wrong match both end here. Two values sharing one name would be
        // caught too.
        if (enumFromName<E>(enumName(value)) != value)
            return false;
    }
    return true;
}

} // namespace

class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void storedNames_data();
    void storedNames();
    void lookupIsExact();
    void textForm();
};

// Names that are stored or sent: their spelling and order are data.
void TestEnums::storedNames_data()
{
    // The templates need the enum type at compile time, which a table row cannot carry, so they
    // run here and the rows hold plain results.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("roundTrip");
    QTest::newRow("ManagementSystem") << namesOf<ManagementSystem>() << QStringLiteral("orvex,earthlink,sas4")
                                      << roundTrips<ManagementSystem>();
    QTest::newRow("AppTab") << namesOf<AppTab>() << QStringLiteral("debts,reseller,devices,admin")
                            << roundTrips<AppTab>();
    QTest::newRow("S4PanelChoice") << namesOf<S4PanelChoice>() << QStringLiteral("https,http,httpsPinned,none")
                                   << roundTrips<S4PanelChoice>();
    QTest::newRow("ElUsersFilter") << namesOf<ElUsersFilter>()
                                   << QStringLiteral("all,online,offline,active,soon,recent,expired,disabled")
                                   << roundTrips<ElUsersFilter>();
    QTest::newRow("ElRecordKind") << namesOf<ElRecordKind>()
                                  << QStringLiteral("refillDeposit,refillPrepay,createDeposit,createPrepay,other")
                                  << roundTrips<ElRecordKind>();
    QTest::newRow("NavApp") << namesOf<NavApp>() << QStringLiteral("googleMaps,waze") << roundTrips<NavApp>();
    QTest::newRow("ProfileView") << namesOf<ProfileView>() << QStringLiteral("account") << roundTrips<ProfileView>();
}

void TestEnums::storedNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QFETCH(bool, roundTrip);
    // Joining gives one string to compare, so a failure prints the full list. A new, renamed or
    // moved value needs its row changed.
    QCOMPARE(names.join(u','), expected);
    QVERIFY(roundTrip);
}

void TestEnums::lookupIsExact()
{
    QCOMPARE(enumFromName<AppTab>(u"reseller"), AppTab::reseller);
    // Case and surrounding spaces count: "Reseller" and " debts" are both unknown, with no
    // trimming or folding.
    QCOMPARE(enumFromName<AppTab>(u"Reseller"), std::nullopt);
    QCOMPARE(enumFromName<AppTab>(u" debts"), std::nullopt);
    QCOMPARE(enumFromName<AppTab>(u""), std::nullopt);
    // With a second argument an unknown name yields that value instead of an empty optional.
    QCOMPARE(enumFromName(u"nowhere", AppTab::debts), AppTab::debts);
    // 17 lies past the four tabs, and asking for its name must be harmless and give no text.
    QCOMPARE(enumName(AppTab(17)), QString());
    QCOMPARE(enumCount<ToastType>(), 4);
    // Checked while compiling, so enumNameView has to stay usable in constant expressions.
    static_assert(enumNameView(ElTicketFilter::closed) == "closed");
}

void TestEnums::textForm()
{
    // This form puts the type name and a dot before the value, so it is not interchangeable with
    // the stored name, and enumFromName is not tried on it here.
    QCOMPARE(enumText(AppTab::reseller), QStringLiteral("AppTab.reseller"));
    QCOMPARE(enumText(ElRecordKind::createPrepay), QStringLiteral("ElRecordKind.createPrepay"));
}

QTEST_GUILESS_MAIN(TestEnums)
#include "test_enums.moc"
