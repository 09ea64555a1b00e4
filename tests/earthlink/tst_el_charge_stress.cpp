// Sales and refills confirmed one after another in the deposit charge sheet against a faulty
// EarthLink on 127.0.0.1: now and then the connection is refused, the panel charges and never
// answers, charges and answers too late, answers slowly, or refuses. A confirmed sale was charged
// exactly once, nothing is charged twice or sent again by the sheet, and every sale that may have
// gone through ends with the "No answer" notice and a refresh of the session and the debts.
// ORVEX_EL_CHARGE_STRESS=<n> sets the number of sales (200 by default, 500 for the full run); the counts
// are printed.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Wraps a value in the envelope of a successful panel answer, so each reply below only has to name
// its value.
FakeReply elValue(const JsonValue& value)
{
    return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}});
}

} // namespace

class TestElChargeStress : public QObject
{
    Q_OBJECT

private slots:
    void confirmedSalesAreChargedOnce()
    {
        // The checks at the end compare against this number, so they hold for a run of any length.
        const int sales = qEnvironmentVariableIsSet("ORVEX_EL_CHARGE_STRESS")
            ? qEnvironmentVariableIntValue("ORVEX_EL_CHARGE_STRESS")
            : 200;
        // Declared before the panel, the session and the widgets, and therefore destroyed after
        // them.
        ScaledClock clock(40);
        setEarthlinkUiLanguage(u"en"_s);
        LanguageScope::current().setCode(u"en"_s);
        // The fixed seed makes the draws repeatable. The loop and the panel's responder share this
        // generator, so the order of requests decides who gets which number, and an extra request
        // would shift all later draws.
        QRandomGenerator random(20261219);
        FakeBackend panel;
        panel.setDefault(u"api/reseller/token"_s,
            FakeReply::json(JsonObject{{"access_token", "t"}, {"token_type", "bearer"}, {"expires_in", 86399}}));
        // A constant answer that no sale lowers, and far above the price of 25,000, so no sheet is
        // blocked for a short balance.
        panel.setDefault(u"api/reseller/affiliate/deposit/balance"_s, elValue(900'000'000));
        panel.setDefault(u"api/reseller/accounts/all"_s, elValue(JsonArray{}));
        panel.setDefault(
            u"api/reseller/user/all"_s, elValue(JsonObject{{"itemsList", JsonArray{}}, {"totalCount", 0}}));
        panel.setDefault(
            u"api/reseller/usersession/active"_s, elValue(JsonObject{{"itemsList", JsonArray{}}, {"totalCount", 0}}));
        // What the panel did with each sale: charged it, how often it was asked.
        QHash<QString, int> charged;
        // Kept apart from the charges: a refused sale that is sent again shows up here although it
        // was charged at most once.
        QHash<QString, int> asked;
        int chargedSilent = 0, chargedLate = 0, slow = 0, refusedByPanel = 0;
        // Returning nullopt hands a request to the default replies above, so only the sale itself
        // is made faulty.
        panel.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (!r.path.endsWith(u"user/newrefilldeposit"_s))
                return std::nullopt;
            // Cuts the name out of the raw body: what follows "UserID":" up to the next quote, so
            // {"UserID":"sale7"} gives sale7.
            const QString sale = QString::fromUtf8(r.body).section(u"\"UserID\":\""_s, 1).section(u'"', 0, 0);
            asked[sale] += 1;
            // One draw from 0 to 99 picks the fault: 0-5 refused, 6-13 charged without an answer,
            // 14-21 charged but answered late, 22-31 answered slowly, and 32-99 answered at once.
            const int roll = int(random.bounded(100));
            if (roll < 6) {
                ++refusedByPanel;
                return FakeReply::json(JsonObject{{"isSuccessful", false}, {"error", "Not allowed now."}}, 400);
            }
            // Counted after the refusal but before the reply is chosen: the charge stands even
            // when its answer is late or never comes, which is the case the sheet must not mistake
            // for a failure.
            charged[sale] += 1;
            if (roll < 14) {
                ++chargedSilent;
                return FakeReply::stall();
            }
            if (roll < 22) {
                ++chargedLate;
                // Meant to arrive after the client has stopped waiting, while the 6 s reply below
                // is meant to arrive in time.
                return elValue(true).after(45s);
            }
            if (roll < 32) {
                ++slow;
                return elValue(true).after(6s);
            }
            return elValue(true);
        });

        auto host = std::make_shared<MemoryElHost>();
        EarthlinkSession session(host, EarthlinkClient::create({}, {panel.baseUrl() + u"api/reseller/"_s, nullptr}));
        session.ownerIdOf = [] { return u"1"_s; };
        QCOMPARE(QCoro::waitFor(session.signInWithPassword(u"elreseller"_s, u"pw"_s)), std::nullopt);
        QTRY_VERIFY(session.state().balance.has_value());
        // With the password kept, each sheet can be confirmed with one click and no typing.
        session.keepDepositPassword(u"4321"_s);
        // EarthLink cannot be reached at all for some sales.
        auto unreachable = EarthlinkClient::create(u"t"_s, {u"http://127.0.0.1:9/api/reseller/"_s, nullptr});

        QWidget root;
        root.resize(430, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        auto* page = new QWidget;
        navigator->setHome(page);
        OverlayHost::install(&root);
        root.show();
        // The sheets are looked up by visibility, so the window has to be on screen before the
        // first one opens.
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        int refreshes = 0;
        // Only the session and the debts sync are set. The sync reports false here, and its forced
        // calls are counted to be matched with the unknown sales at the end.
        ElSalesHooks hooks;
        hooks.session = [&session] { return &session; };
        hooks.debtsSync = [&refreshes](bool force) -> QCoro::Task<bool> {
            refreshes += force ? 1 : 0;
            co_return false;
        };
        // The argument is a null pointer that only carries the widget type. Widgets whose route is
        // closing are passed over, so a sheet on its way out is not taken for the next one.
        const auto visible = [&root]<typename W>(W*) -> W* {
            for (W* w : root.findChildren<W*>())
                if (w->isVisible() && !(ModalRoute::of(w) && ModalRoute::of(w)->isClosing()))
                    return w;
            return nullptr;
        };

        int done = 0, unknown = 0, failed = 0, notices = 0, unreachableSales = 0;
        QSet<QString> unknownSales;
        for (int n = 0; n < sales; ++n) {
            // The name is the key in both tables, so it must be different for each sale.
            const QString sale = u"sale%1"_s.arg(n);
            // About 8 in 100 sales use the client that cannot connect. The panel never sees those,
            // so they must end with no charge.
            const bool cutOff = random.bounded(100) < 8;
            unreachableSales += cutOff ? 1 : 0;
            auto client = cutOff ? unreachable : session.client();
            ElChargeSetup setup;
            setup.title = u"Refill subscription"_s;
            setup.rows = {{u"Username"_s, sale}};
            setup.cost = []() -> QCoro::Task<std::optional<double>> { co_return 25000.0; };
            setup.confirmLabel = u"Refill"_s;
            setup.action = [client, sale](QString password) { return refillFromBalance(client, sale, password); };
            auto result = std::make_shared<std::optional<bool>>();
            // The values go in as parameters so that they live in the coroutine's frame; the
            // lambda object itself is gone after this statement.
            detach([](QWidget* ctx, ElSalesHooks h, ElChargeSetup s,
                       std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
                auto charging = runDepositCharge(ctx, std::move(h), std::move(s));
                *out = co_await charging;
            }(page, hooks, std::move(setup), result));
            QTRY_VERIFY(visible(static_cast<DepositChargeSheet*>(nullptr)) != nullptr);
            DepositChargeSheet* sheet = visible(static_cast<DepositChargeSheet*>(nullptr));
            // The button stays disabled until the cost has arrived, and a click before that would
            // do nothing.
            QTRY_VERIFY(sheet->confirmButton()->isEnabled());
            sheet->confirmButton()->click();
            // Becomes null when a finished sale deletes the sheet, so the wait below can test it
            // without touching a dead object.
            QPointer<DepositChargeSheet> alive(sheet);
            // A sale ends in one of three ways: the caller has its answer, the notice is up, or
            // the sheet is idle again with an error. The busy check keeps a sale still under way
            // from counting as refused.
            QTRY_VERIFY_WITH_TIMEOUT(result->has_value() || visible(static_cast<ElNoAnswerNotice*>(nullptr))
                    || (alive && !alive->isBusy() && !alive->errorText().isEmpty()),
                60000);
            if (ElNoAnswerNotice* notice = visible(static_cast<ElNoAnswerNotice*>(nullptr))) {
                ++notices;
                QVERIFY(notice->bodyText().contains(u"been charged"_s));
                notice->okButton()->click();
                QTRY_VERIFY(result->has_value());
                // An unknown outcome is reported as not done, whether or not the panel charged it.
                QCOMPARE(**result, false);
                ++unknown;
                unknownSales.insert(sale);
            } else if (result->has_value()) {
                QCOMPARE(**result, true);
                ++done;
                QCOMPARE(charged.value(sale), 1);
            } else {
                // Refused: shown in the sheet, which the reseller leaves; nothing ran.
                ++failed;
                // A sale missing from the table reads as 0, which covers both a refusal by the
                // panel and a connection that failed.
                QCOMPARE(charged.value(sale), 0);
                // The wait ended on its third condition, so the sheet still exists and has to be
                // left by hand.
                alive->cancelButton()->click();
                QTRY_VERIFY(result->has_value());
                QCOMPARE(**result, false);
            }
            // The next round looks sheets up by type alone, so this one must be out of the way
            // first.
            QTRY_VERIFY(visible(static_cast<DepositChargeSheet*>(nullptr)) == nullptr);
        }
        // One forced refresh for each unknown sale. The last may still be running when the loop
        // ends, hence a wait and not a plain comparison.
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, unknown, 60000);

        int twice = 0, resent = 0;
        for (auto it = charged.cbegin(); it != charged.cend(); ++it)
            twice += it.value() > 1;
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            resent += it.value() > 1;
        // Printed but not checked: an unknown sale may or may not have been charged, and both are
        // right.
        int chargedUnknown = 0;
        for (const QString& s : unknownSales)
            chargedUnknown += charged.value(s) > 0;
        qInfo("sales %d: confirmed %d, no answer %d (%d of them charged), refused %d; EarthLink unreachable %d, "
              "charged without an answer %d, charged and answered too late %d, answered slowly %d, refused by "
              "EarthLink %d; charged twice %d, sent twice %d",
            sales, done, unknown, chargedUnknown, failed, unreachableSales, chargedSilent, chargedLate, slow,
            refusedByPanel, twice, resent);
        // Each sale fell into exactly one of the three outcomes.
        QCOMPARE(done + unknown + failed, sales);
        QCOMPARE(notices, unknown);
        QCOMPARE(twice, 0);
        QCOMPARE(resent, 0);
        // Neither the refusals nor the unanswered sales may cost the reseller the kept password,
        // since none of them said that it was wrong.
        QCOMPARE(session.keptDepositPassword(), u"4321"_s);
    }
};

QTEST_MAIN(TestElChargeStress)
#include "tst_el_charge_stress.moc"
