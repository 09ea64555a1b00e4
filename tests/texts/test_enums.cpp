#include "app/base/enums.h"

#include <QTest>

using namespace orvex;

namespace {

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
    void sortModeStoredText_data();
    void sortModeStoredText();
};

// Names that are stored or sent: their spelling and order are data.
void TestEnums::storedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("roundTrip");
    QTest::newRow("ManagementSystem") << namesOf<ManagementSystem>() << QStringLiteral("orvex,earthlink,sas4")
                                      << roundTrips<ManagementSystem>();
    QTest::newRow("AppTab") << namesOf<AppTab>() << QStringLiteral("debts,reseller,devices,admin")
                            << roundTrips<AppTab>();
    QTest::newRow("SortMode") << namesOf<SortMode>() << QStringLiteral("debtDesc,debtAsc,nameAsc,notesAsc")
                              << roundTrips<SortMode>();
    QTest::newRow("S4PanelChoice") << namesOf<S4PanelChoice>() << QStringLiteral("https,http,httpsPinned,none")
                                   << roundTrips<S4PanelChoice>();
    QTest::newRow("ElUsersFilter") << namesOf<ElUsersFilter>()
                                   << QStringLiteral("all,online,offline,active,soon,recent,expired,disabled")
                                   << roundTrips<ElUsersFilter>();
    QTest::newRow("Kind") << namesOf<Kind>()
                          << QStringLiteral("refillDeposit,refillPrepay,createDeposit,createPrepay,other")
                          << roundTrips<Kind>();
    QTest::newRow("Period") << namesOf<Period>() << QStringLiteral("today,yesterday,d7,month,lastMonth,d30,custom")
                            << roundTrips<Period>();
    QTest::newRow("Phase") << namesOf<Phase>() << QStringLiteral("circle,drop,orbit,fly") << roundTrips<Phase>();
    QTest::newRow("ProfileView") << namesOf<ProfileView>() << QStringLiteral("account") << roundTrips<ProfileView>();
}

void TestEnums::storedNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QFETCH(bool, roundTrip);
    QCOMPARE(names.join(u','), expected);
    QVERIFY(roundTrip);
}

void TestEnums::lookupIsExact()
{
    QCOMPARE(enumFromName<AppTab>(u"reseller"), AppTab::reseller);
    QCOMPARE(enumFromName<AppTab>(u"Reseller"), std::nullopt);
    QCOMPARE(enumFromName<AppTab>(u" debts"), std::nullopt);
    QCOMPARE(enumFromName<AppTab>(u""), std::nullopt);
    QCOMPARE(enumFromName(u"nowhere", AppTab::debts), AppTab::debts);
    QCOMPARE(enumName(AppTab(17)), QString());
    QCOMPARE(enumCount<ToastType>(), 4);
    static_assert(enumNameView(PositionFailure::deniedForever) == "deniedForever");
}

void TestEnums::textForm()
{
    QCOMPARE(enumText(SortMode::debtDesc), QStringLiteral("SortMode.debtDesc"));
    QCOMPARE(enumText(Tpl::partial), QStringLiteral("_Tpl.partial"));
}

void TestEnums::sortModeStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<SortMode>("mode");
    QTest::newRow("default") << QStringLiteral("DebtDesc") << SortMode::debtDesc;
    QTest::newRow("notes") << QStringLiteral("NotesAsc") << SortMode::notesAsc;
    QTest::newRow("lower first letter also reads") << QStringLiteral("nameAsc") << SortMode::nameAsc;
    QTest::newRow("other case") << QStringLiteral("DEBTASC") << SortMode::debtDesc;
    QTest::newRow("empty") << QString() << SortMode::debtDesc;
}

void TestEnums::sortModeStoredText()
{
    QFETCH(QString, stored);
    QFETCH(SortMode, mode);
    QCOMPARE(sortModeFromStoredText(stored), mode);
    for (SortMode m : enumValues<SortMode>())
        QCOMPARE(sortModeFromStoredText(orvex::sortModeStoredText(m)), m);
    QCOMPARE(orvex::sortModeStoredText(SortMode::debtAsc), QStringLiteral("DebtAsc"));
}

QTEST_GUILESS_MAIN(TestEnums)
#include "test_enums.moc"
