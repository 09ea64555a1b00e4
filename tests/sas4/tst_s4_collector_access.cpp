// The switch that lets a manager's collectors into his SAS4 panel, against the sample backend on
// 127.0.0.1: which password is sent (the remembered sign-in's only for the same account and
// panel, else the one typed; nothing without one), the refusals' texts, the disabling that sends
// no password, and the switch that follows the backend's record only.
// ORVEX_SHOTS_DIR=<folder> saves the row in the debts options sheet and both dialogs in Arabic and
// English, light and dark.

#include "app/base/detach.h"
#include "app/debts/ui/debts_options_sheet.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/sas4/s4_directory.h"
#include "app/sas4/ui/sas4_collector_access.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"
#include "sample_backend/sample_request.h"
#include "tests/sas4/s4_window.h"
#include "tests/support/toast_log.h"

#include <QSignalSpy>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Adds to S4Window a log of the requests for the collectors' switch and a scripted password
// dialog. A test sets typed, drives the row through run(), then compares sent and asked with what
// it expects.
struct AccessWindow : S4Window
{
    QList<QString> sent; // the bodies of collector_access.php
    // Counts the calls of the password hook, so a test can tell a remembered password from a typed
    // one even where both have the same text.
    int asked = 0;
    // No value stands for a cancelled dialog; an empty string stands for a dialog confirmed with
    // nothing typed.
    std::optional<QString> typed;

    AccessWindow()
    {
        f.sample.setObserver([this](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/sas4/collector_access.php")
                sent.append(u"action=%1 password=%2 account=%3"_s.arg(
                    r.text(u"action"), r.field(u"password").value_or(u"<none>"_s), r.text(u"account")));
        });
    }
    Sas4CollectorAccessRow* row()
    {
        auto* row = new Sas4CollectorAccessRow(scope, *part, &root);
        // The first hook accepts each confirmation at once, so no dialog has to be clicked. The
        // second answers with typed and captures this, so the window must outlive a running
        // toggle.
        row->setHooks({[](QWidget*, bool, QString) -> QCoro::Task<bool> { co_return true; },
            [this](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
                // Counted before the answer is given, so a cancelled dialog counts as asked too.
                ++asked;
                co_return typed;
            }});
        return row;
    }
    // Refreshes the account's systems and tells whether they hold a value. Call it again after
    // changing the sample's world, or the row is built on the state loaded before the change.
    bool systemsLoaded()
    {
        AccountSystemsNotifier& systems = scope.read(accountSystemsProvider);
        QCoro::waitFor(systems.refresh());
        return systems.state().has_value();
    }
};

bool run(Sas4CollectorAccessRow* row, bool enable)
{
    // The spy must exist before toggle() starts, since a toggle that never suspends emits settled
    // inside the call. In that case count() is already 1, and wait(), which looks only for a new
    // emission, would run to its 15 seconds.
    QSignalSpy settled(row, &Sas4CollectorAccessRow::settled);
    detach(row->toggle(enable));
    return settled.count() > 0 || settled.wait(15'000);
}

} // namespace

// Each test builds its own AccessWindow, so neither the sample's records nor the request log carry
// over from one to the next.
class TestS4CollectorAccess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The English look matters to
    // refusalsAndDisabling(), which compares an English toast.
    void init() { applyLook({u"en"_s, true}); }

    void passwordChoice_data()
    {
        QTest::addColumn<QString>("rememberedUser"); // "" nothing remembered
        QTest::addColumn<QString>("rememberedPanelSuffix"); // after the panel address signed in
        QTest::addColumn<QString>("typed"); // "<none>": the dialog cancelled
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("sent"); // "" nothing sent
        // The dialog is set to cancel here, so the password that arrives can only be the
        // remembered one: S4Manager has to match s4manager.
        QTest::newRow("same account, other case")
            << u"S4Manager"_s << QString() << u"<none>"_s << 0 << u"action=enable password=s4pass"_s;
        // The account matches but the address differs by its slash, so the password is asked for.
        // Both passwords read s4pass; only the count of 1 shows which way was taken.
        QTest::newRow("panel with a trailing slash")
            << u"s4manager"_s << u"/"_s << u"s4pass"_s << 1 << u"action=enable password=s4pass"_s;
        QTest::newRow("nothing remembered, typed")
            << QString() << QString() << u"s4pass"_s << 1 << u"action=enable password=s4pass"_s;
        QTest::newRow("dialog cancelled") << QString() << QString() << u"<none>"_s << 1 << QString();
        // The dialog is answered, not cancelled, but with nothing in it: asked is 1 and still no
        // request goes out.
        QTest::newRow("empty password") << QString() << QString() << QString() << 1 << QString();
    }
    void passwordChoice()
    {
        QFETCH(QString, rememberedUser);
        QFETCH(QString, rememberedPanelSuffix);
        QFETCH(QString, typed);
        QFETCH(int, asked);
        QFETCH(QString, sent);
        AccessWindow w;
        QVERIFY(w.signIn());
        QVERIFY(w.systemsLoaded());
        // Clears what is remembered for this host first, so the rows with no remembered user
        // really start without one.
        forgetRememberedSas4Login(*w.part->host());
        if (!rememberedUser.isEmpty())
            rememberSas4Login(*w.part->host(), w.part->state().panel + rememberedPanelSuffix, rememberedUser,
                u"s4pass"_s, w.f.controller->state().user->id);
        w.typed = typed == u"<none>" ? std::nullopt : std::optional<QString>(typed);
        // The record is written to the sample as off after the systems were loaded, so they are
        // loaded once more before the row is made.
        w.f.sample.world().sas4Panel.collectorAccess.insert(w.f.controller->state().user->id.toLongLong(), false);
        QVERIFY(w.systemsLoaded());
        Sas4CollectorAccessRow* row = w.row();
        QVERIFY(!row->shownValue());
        QVERIFY(run(row, true));
        QCOMPARE(w.asked, asked);
        // The account is the same for each data row, in lower case even where S4Manager was
        // remembered.
        const QString account = u" account=s4manager@127.0.0.1"_s;
        QCOMPARE(w.sent, sent.isEmpty() ? QList<QString>() : QList<QString>{sent + account});
        // The switch may turn on only where a request went out; a cancelled or empty dialog leaves
        // it off.
        QCOMPARE(row->shownValue(), !sent.isEmpty());
        QVERIFY(!row->busy());
    }

    // A refusal shows its reason's text and the switch stays; disabling sends no password.
    void refusalsAndDisabling()
    {
        AccessWindow w;
        QVERIFY(w.signIn());
        QVERIFY(w.systemsLoaded());
        ToastLog toasts;
        forgetRememberedSas4Login(*w.part->host());
        const qint64 owner = w.f.controller->state().user->id.toLongLong();
        w.f.sample.world().sas4Panel.collectorAccess.insert(owner, false);
        QVERIFY(w.systemsLoaded());
        Sas4CollectorAccessRow* row = w.row();
        w.typed = u"wrong"_s;
        QVERIFY(run(row, true));
        QCOMPARE(toasts.lastText(), u"The panel refused the password."_s);
        QCOMPARE(toasts.entries().last().type, ToastType::error);
        QVERIFY(!row->shownValue());
        // The same row is used again after the refusal, which also shows that a refused try
        // doesn't block the next one.
        w.typed = u"s4pass"_s;
        QVERIFY(run(row, true));
        QVERIFY(row->shownValue());
        w.sent.clear();
        const int asked = w.asked;
        QVERIFY(run(row, false));
        QCOMPARE(w.sent, QList<QString>{u"action=disable password=<none> account=s4manager@127.0.0.1"_s});
        QCOMPARE(w.asked, asked);
        QVERIFY(!row->shownValue());
    }

    // The options sheet of a SAS4 page holds the row under its collectors entry.
    void optionsSheetHoldsTheRow()
    {
        AccessWindow w;
        QVERIFY(w.signIn());
        AppState state = w.f.controller->state();
        // Put on a copy of the state; the context made from it must name sas4 as its system before
        // the sheet is worth checking.
        state.activeRouterId = u"s4-1-s4manager_127.0.0.1"_s;
        state.user->collectorsEnabled = true;
        const DebtsOptionsContext context = debtsOptionsContextOf(state);
        QCOMPARE(context.system, u"sas4"_s);
        DebtsOptionsSheet sheet(context);
        QVERIFY(sheet.findChild<Sas4CollectorAccessRow*>());
        // Only this flag differs between the two sheets, so the row's absence from the second one
        // is due to it.
        state.user->collectorsEnabled = false;
        DebtsOptionsSheet without(debtsOptionsContextOf(state));
        QVERIFY(!without.findChild<Sas4CollectorAccessRow*>());
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR names no folder");
        for (const Look& look : kLooks) {
            applyLook(look);
            AccessWindow w;
            QVERIFY(w.signIn());
            QVERIFY(w.systemsLoaded());
            AppState state = w.f.controller->state();
            state.activeRouterId = u"s4-1-s4manager_127.0.0.1"_s;
            state.user->collectorsEnabled = true;
            // The sheet as the debts tab opens it, over a page.
            auto* home = new QWidget;
            w.showHome(home);
            auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 18);
            frame->setContent(new DebtsOptionsSheet(debtsOptionsContextOf(state)));
            auto showing = showModalBottomSheet(home, frame);
            // Gives the sheet time to open before the picture is taken.
            QTest::qWait(400);
            shoot(&w.root, u"s4_access_sheet_"_s + look.suffix());
            // Closed before the next dialog opens, so that each picture shows one of them.
            w.closeModals();
            auto confirming = confirmSas4CollectorAccess(&w.root, true, u"s4manager@panel.example.net"_s);
            shoot(&w.root, u"s4_access_confirm_"_s + look.suffix());
            w.closeModals();
            auto asking = askSas4AccountPassword(&w.root, u"s4manager@panel.example.net"_s);
            shoot(&w.root, u"s4_access_password_"_s + look.suffix());
            w.closeModals();
        }
    }
};

QTEST_MAIN(TestS4CollectorAccess)
#include "tst_s4_collector_access.moc"
