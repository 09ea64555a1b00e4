// What the EarthLink entry shows and which tab it opens again, as tables.

#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_gate.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// QTest columns go through Qt's meta-type system, so the column types used below are declared to
// it before the tables are built.
Q_DECLARE_METATYPE(std::optional<SystemMembership>)
Q_DECLARE_METATYPE(ElGateFace)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<ElTab>)

namespace {
// Sets only the two fields the gate tables vary; the rest of the membership keeps its defaults.
SystemMembership record(const QString& account, bool collectorAccess)
{
    SystemMembership m;
    m.account = account;
    m.collectorAccess = collectorAccess;
    return m;
}
} // namespace

class TestElGate : public QObject
{
    Q_OBJECT

private slots:
    // The first four columns are the inputs of decideElGate and the last two its expected answer.
    // An unset proxyWith means that no proxy entry is asked for.
    void faces_data()
    {
        QTest::addColumn<bool>("collector");
        QTest::addColumn<std::optional<SystemMembership>>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("lastProxy");
        QTest::addColumn<ElGateFace>("face");
        QTest::addColumn<std::optional<QString>>("proxyWith");
        const SystemMembership open = record(u"elreseller"_s, true);
        const SystemMembership closed = record(u"elreseller"_s, false);
        const SystemMembership noAccount = record(QString(), true);
        const std::optional<QString> none;
        // A manager's face follows the sign-in alone: an open record doesn't let a signed-out
        // manager past signIn, and a missing record doesn't hold back a signed-in one.
        QTest::newRow("manager signed out")
            << false << std::optional(open) << false << QString() << ElGateFace::signIn << none;
        QTest::newRow("manager signed in")
            << false << std::optional<SystemMembership>() << true << QString() << ElGateFace::shell << none;
        QTest::newRow("collector, systems unknown")
            << true << std::optional<SystemMembership>() << false << QString() << ElGateFace::collectorGate << none;
        // signedIn is true here and the gate still shows, so for a collector switched-off access
        // outweighs a live sign-in.
        QTest::newRow("collector, access off")
            << true << std::optional(closed) << true << QString() << ElGateFace::collectorGate << none;
        // Access without an account name leaves nothing to enter with, so it counts as no access.
        QTest::newRow("collector, access on but no account")
            << true << std::optional(noAccount) << false << QString() << ElGateFace::collectorGate << none;
        QTest::newRow("collector enters") << true << std::optional(open) << false << QString() << ElGateFace::waiting
                                          << std::optional(u"elreseller"_s);
        // lastProxy equals the record's account, so the shell shows and no second entry is asked
        // for.
        QTest::newRow("collector in, same account")
            << true << std::optional(open) << true << u"elreseller"_s << ElGateFace::shell << none;
        // lastProxy is "older" while the record says "elreseller": the shell stays up and the
        // decision also asks to enter with the new account.
        QTest::newRow("collector in, manager's account changed")
            << true << std::optional(open) << true << u"older"_s << ElGateFace::shell << std::optional(u"elreseller"_s);
    }
    void faces()
    {
        QFETCH(bool, collector);
        QFETCH(std::optional<SystemMembership>, record);
        QFETCH(bool, signedIn);
        QFETCH(QString, lastProxy);
        QFETCH(ElGateFace, face);
        QFETCH(std::optional<QString>, proxyWith);
        const ElGateDecision d = decideElGate(collector, record, signedIn, lastProxy);
        QCOMPARE(d.face, face);
        // Both sides are optionals, so an unset account and a set but empty one would not compare
        // equal.
        QCOMPARE(d.enterProxyWith, proxyWith);
    }

    void lastTab_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<ElTab>>("tab");
        QTest::newRow("debts") << std::optional(u"debts"_s) << std::optional(ElTab::debts);
        QTest::newRow("devices") << std::optional(u"devices"_s) << std::optional(ElTab::devices);
        QTest::newRow("dashboard") << std::optional(u"dashboard"_s) << std::optional(ElTab::dashboard);
        QTest::newRow("admin is never opened again") << std::optional(u"admin"_s) << std::optional<ElTab>();
        // Matching is case-sensitive: "debts" restores a tab and "Debts" gives none.
        QTest::newRow("unknown") << std::optional(u"Debts"_s) << std::optional<ElTab>();
        QTest::newRow("missing") << std::optional<QString>() << std::optional<ElTab>();
    }
    void lastTab()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<ElTab>, tab);
        QCOMPARE(elTabToRestore(stored), tab);
    }
};

// Only plain functions are called, so no GUI application is created; a test that builds a widget
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestElGate)
#include "tst_el_gate.moc"
