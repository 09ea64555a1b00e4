/*
 * Checks the pure functions that pick the home page, the app language, the frame language and the
 * system name. The page and language choices are tables: small builders assemble the inputs of a
 * row, and one slot compares the result with the expected page or code. The rows vary sign-in,
 * role, chosen system, routers and the collector's access record, which shows the precedence among
 * them. Nothing is shared between rows, so they can be read and extended one by one.
 */
#include "app/session/home_gate.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Needed before the type can be a column of a data table and be fetched from it. The macro has to
// stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(orvex::HomeGateInputs)
Q_DECLARE_METATYPE(orvex::HomePage)

namespace {

using MS = ManagementSystem;

// Builds a signed-in manager. The two flags are separate facts, whether there are routers at all
// and whether one is current, so rows can also combine them inconsistently.
RootGateInputs manager(bool hasRouters, bool hasRouter)
{
    return {.signedIn = true, .hasRouters = hasRouters, .hasRouter = hasRouter, .isCollector = false};
}

// Routers default to present and chosen, so a row that does not mention them tests access alone.
RootGateInputs collector(bool hasRouters = true, bool hasRouter = true)
{
    return {.signedIn = true, .hasRouters = hasRouters, .hasRouter = hasRouter, .isCollector = true};
}

// Leaving out the access record means that it is not known, which is not the same as a known
// record that allows nothing. With earthlink chosen, the first leads a collector to ownSystemShell
// and the second to systemChoice.
HomeGateInputs in(std::optional<MS> system, RootGateInputs gate,
    std::optional<CollectorSystemAccess> access = std::nullopt, bool loaded = true)
{
    return {.systemChoiceLoaded = loaded, .system = system, .gate = gate, .collectorAccess = access};
}

constexpr CollectorSystemAccess kEarthlinkOnly{.earthlink = true, .sas4 = false, .own = false};
constexpr CollectorSystemAccess kOwnOnly{.earthlink = false, .sas4 = false, .own = true};
constexpr CollectorSystemAccess kNothing{};

} // namespace

class TestHomeGate : public QObject
{
    Q_OBJECT

private slots:
    void chooser_data();
    void chooser();
    void locale_data();
    void locale();
    void frameLanguageFollowsPanelSystems();
    void systemName();
};

void TestHomeGate::chooser_data()
{
    QTest::addColumn<HomeGateInputs>("inputs");
    QTest::addColumn<HomePage>("page");

    // The splash wins over everything, even a signed-in user with a system.
    QTest::newRow("choice not loaded") << in(MS::earthlink, manager(true, true), {}, false) << HomePage::splash;
    // Default gate inputs mean signed out, and then a stored system makes no difference: the page
    // is login.
    QTest::newRow("signed out") << in(MS::orvex, RootGateInputs{}) << HomePage::login;
    QTest::newRow("signed out, no system") << in(std::nullopt, RootGateInputs{}) << HomePage::login;

    QTest::newRow("manager, no system") << in(std::nullopt, manager(true, true)) << HomePage::systemChoice;
    // The earthlink and sas4 gates do not look at routers: both flags are false here and the page
    // is still the gate.
    QTest::newRow("manager, earthlink") << in(MS::earthlink, manager(false, false)) << HomePage::earthlinkGate;
    QTest::newRow("manager, sas4") << in(MS::sas4, manager(false, false)) << HomePage::sas4Gate;
    QTest::newRow("manager, own, router chosen") << in(MS::orvex, manager(true, true)) << HomePage::ownSystemShell;
    QTest::newRow("manager, routers but none current") << in(MS::orvex, manager(true, false)) << HomePage::routerChoice;
    // A current router is not enough by itself. With hasRouter true but hasRouters false the user
    // still has to choose.
    QTest::newRow("manager, stored router but no routers")
        << in(MS::orvex, manager(false, true)) << HomePage::routerChoice;
    // A manager's access record is irrelevant to him.
    QTest::newRow("manager ignores collector access")
        << in(MS::sas4, manager(true, true), kNothing) << HomePage::sas4Gate;

    QTest::newRow("collector, earthlink allowed")
        << in(MS::earthlink, collector(), kEarthlinkOnly) << HomePage::earthlinkGate;
    // A stored choice that the access record forbids sends the collector back to choosing, not to
    // an error or to another system.
    QTest::newRow("collector, sas4 not allowed") << in(MS::sas4, collector(), kEarthlinkOnly) << HomePage::systemChoice;
    QTest::newRow("collector, sas4 allowed")
        << in(MS::sas4, collector(), CollectorSystemAccess{.sas4 = true}) << HomePage::sas4Gate;
    QTest::newRow("collector, own without access")
        << in(MS::orvex, collector(), kEarthlinkOnly) << HomePage::systemChoice;
    QTest::newRow("collector, own with access") << in(MS::orvex, collector(), kOwnOnly) << HomePage::ownSystemShell;
    // Access is settled first and the router after it: the own system is allowed, so the missing
    // router decides the page.
    QTest::newRow("collector, own, no router")
        << in(MS::orvex, collector(true, false), kOwnOnly) << HomePage::routerChoice;
    QTest::newRow("collector, no system, access known")
        << in(std::nullopt, collector(), kOwnOnly) << HomePage::systemChoice;
    QTest::newRow("collector, nothing allowed") << in(MS::earthlink, collector(), kNothing) << HomePage::systemChoice;
    // Unknown access: the own system's pages, whatever was chosen.
    QTest::newRow("collector, unknown access, earthlink") << in(MS::earthlink, collector()) << HomePage::ownSystemShell;
    QTest::newRow("collector, unknown access, none") << in(std::nullopt, collector()) << HomePage::ownSystemShell;
    // With unknown access the chosen sas4 is ignored, but the own system's router rule still
    // applies, so no current router gives routerChoice.
    QTest::newRow("collector, unknown access, no router")
        << in(MS::sas4, collector(true, false)) << HomePage::routerChoice;
}

void TestHomeGate::chooser()
{
    QFETCH(HomeGateInputs, inputs);
    QFETCH(HomePage, page);
    QCOMPARE(chooseHomePage(inputs), page);
}

void TestHomeGate::locale_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar") << u"ar"_s << u"ar"_s;
    QTest::newRow("en") << u"en"_s << u"en"_s;
    // The code is trimmed and lower-cased before it is matched, so "  EN " gives "en".
    QTest::newRow("upper-case, spaces") << u"  EN "_s << u"en"_s;
    QTest::newRow("fa") << u"fa"_s << u"fa"_s;
    QTest::newRow("hi") << u"hi"_s << u"hi"_s;
    QTest::newRow("tr") << u"Tr"_s << u"tr"_s;
    // Codes outside the supported ones fall back to Arabic, and so does an empty code.
    QTest::newRow("ku") << u"ku"_s << u"ar"_s;
    QTest::newRow("de") << u"de"_s << u"ar"_s;
    // The match is on the whole code. "en_US" is not shortened to "en", so it falls back to Arabic
    // as well.
    QTest::newRow("regional en") << u"en_US"_s << u"ar"_s;
    QTest::newRow("empty") << QString() << u"ar"_s;
}

void TestHomeGate::locale()
{
    QFETCH(QString, code);
    QFETCH(QString, locale);
    QCOMPARE(resolveAppLocale(code), locale);
}

// The arguments are the app language, the chosen system and the panel language. Under earthlink
// and sas4 the panel language wins if it is known; under the own system, or with none chosen, the
// app language stays even though a panel language is given.
void TestHomeGate::frameLanguageFollowsPanelSystems()
{
    QCOMPARE(frameLanguage(u"ar"_s, MS::earthlink, u"en"_s), u"en"_s);
    QCOMPARE(frameLanguage(u"ar"_s, MS::sas4, u"en"_s), u"en"_s);
    QCOMPARE(frameLanguage(u"ar"_s, MS::orvex, u"en"_s), u"ar"_s);
    QCOMPARE(frameLanguage(u"ar"_s, std::nullopt, u"en"_s), u"ar"_s);
    QCOMPARE(frameLanguage(u"en"_s, MS::earthlink, std::nullopt), u"en"_s); // not loaded yet
}

void TestHomeGate::systemName()
{
    // No chosen system shares the name of the own system, so callers always get a non-empty name
    // here.
    QCOMPARE(systemNameOf(std::nullopt), u"orvex"_s);
    QCOMPARE(systemNameOf(MS::earthlink), u"earthlink"_s);
    QCOMPARE(systemNameOf(MS::sas4), u"sas4"_s);
}

QTEST_GUILESS_MAIN(TestHomeGate)
#include "test_home_gate.moc"
