// The staff's activity screen and a manager's detail over real HTTP servers on 127.0.0.1: the
// report on screen with its counts under a search and a chip, the failed sign-ins, and signing a
// device out (asked first, its body, its failure kept on screen, an older load never replacing the
// reload after it).

#include "app/admin/managers_activity_state.h"
#include "app/admin/ui/activity_pieces.h"
#include "app/admin/ui/manager_activity_detail.h"
#include "app/admin/ui/managers_activity_screen.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/session/login_device.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture shows the activity screen over a sample backend, waits for its report, and records
// each sign-out request as it reaches the server. Cases read the screen's state and widgets, open
// a row's detail by username, and answer its confirm dialog. The case about late and refused
// answers leaves this fixture aside and scripts its own replies, because the order in which they
// arrive is what it checks. The chart case calls a plain function and needs no window.
struct Revoke
{
    QString userId;
    // Keeps a request without a token apart from one whose token is 0.
    bool hasToken = false;
    qint64 token = 0;
    // Empty when the request did not ask for all devices.
    QString all;
};

// Ready for use once constructed: the report is loaded, so cases can read rows straight away.
struct Activity
{
    Activity()
    {
        LanguageScope::current().setCode(u"en"_s);
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        sample.setObserver([this](const sample::SampleRequest& r) {
            // Signing in and loading the report pass through the same observer and must not count
            // as sign-outs.
            if (r.path() != u"orvex-api/admin/activity_revoke.php")
                return;
            Revoke revoke{r.text(u"user_id"), false, 0, r.text(u"all")};
            // Only a JSON integer is taken. A token sent as a string would leave hasToken false
            // and fail the case that checks it.
            if (const auto* token = r.jsonMember("token_id"); token && token->is_int64()) {
                revoke.hasToken = true;
                revoke.token = token->as_int64();
            }
            revokes.append(revoke);
        });
        client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        root.resize(420, 900);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        OverlayHost::install(&root);
        // The state fetches its client through a callback, so `client` is set before this point.
        screen = new ManagersActivityScreen(
            new ManagersActivityState([this] { return client; }, [] { return u"en"_s; }, nullptr, std::nullopt));
        // Adding the screen to the layout makes it a child of `root`, which deletes it. The
        // `screen` member is just a view of it.
        layout->addWidget(screen);
        root.show();
        if (!QTest::qWaitFor([this] { return screen->state().report().has_value(); }, 10000))
            qFatal("the report did not load");
    }
    ~Activity() { ToastCenter::instance().hide(); }

    QString title() const { return screen->findChild<QLabel*>(u"managersTitle"_s)->text(); }
    QPushButton* chip(const QString& key) const { return screen->findChild<QPushButton*>(u"chip-"_s + key); }
    // The index counts visible rows only, so it changes with the search and the chips. A username
    // that is filtered out gives -1.
    int rowOf(const QString& username) const
    {
        const QList<ActivityRow>& rows = screen->state().visibleRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).member.username == username)
                return i;
        return -1;
    }
    // Waits for the loaded devices, not just the widget. It takes the first detail found under
    // `root`, so an earlier one must be gone before the next is opened.
    ManagerActivityDetail* openDetail(const QString& username)
    {
        screen->openRow(rowOf(username));
        ManagerActivityDetail* detail = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (detail = root.findChild<ManagerActivityDetail*>()) && detail->detail().has_value(); },
                10000))
            return nullptr;
        return detail;
    }
    // A QVERIFY that fails in here marks the case as failed but returns from this helper alone, so
    // the case itself runs on.
    void answer(bool yes)
    {
        ConfirmDialog* dialog = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (dialog = root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000));
        (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    }

    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    QList<Revoke> revokes;
    QWidget root;
    // Every toast shown: one on screen may have left by the time a loaded machine checks.
    ToastLog toasts;
    ManagersActivityScreen* screen = nullptr;
};

JsonObject deviceJson(qint64 id)
{
    return JsonObject{{"id", id}, {"name", jsonString(u"Android phone"_s)}, {"created_at", 1'700'000'000}};
}

// Ids run from 1, so three devices get 1, 2 and 3. The late-answer case recognises a reply by its
// number of devices.
JsonObject detailWith(int devices)
{
    JsonArray list;
    for (int i = 0; i < devices; ++i)
        list.push_back(deviceJson(i + 1));
    return JsonObject{{"devices", std::move(list)}};
}

ActivityMember someone()
{
    ActivityMember m;
    m.id = u"7"_s;
    m.name = u"Ali"_s;
    m.username = u"ali.net"_s;
    return m;
}

} // namespace

class TestManagersActivityScreen : public QObject
{
    Q_OBJECT

private slots:
    void theReportIsShownCountedAndSearched()
    {
        Activity a;
        const qint64 all = a.screen->state().rows().size();
        // With a long list, the single row left by the search below shows real narrowing.
        QVERIFY(all > 10);
        QVERIFY(a.title().endsWith(u"(%1)"_s.arg(all)));
        QCOMPARE(a.chip(u"all"_s)->text(), u"All  %1"_s.arg(all));
        QVERIFY(a.chip(u"all"_s)->isChecked());
        QCOMPARE(a.screen->rowsCanvas()->rows().size(), all);

        // The failed sign-ins: 5 or more in amber, fewer in grey.
        QList<QLabel*> tails = a.screen->findChildren<QLabel*>(u"failedTail"_s);
        QCOMPARE(tails.size(), 2);
        for (QLabel* tail : tails) {
            // The space after the 7 keeps a count such as 70 from matching.
            const bool many = tail->text().startsWith(u"7 "_s);
            QCOMPARE(tail->palette().color(QPalette::WindowText), many ? appColors().amber : appColors().secondaryText);
        }

        // A search narrows the title and the rows; the chips keep their counts.
        a.screen->searchField()->setText(u"  TIKRIT "_s);
        QVERIFY(a.title().endsWith(u"(1)"_s));
        QCOMPARE(a.screen->rowsCanvas()->rows().size(), 1);
        QCOMPARE(a.chip(u"all"_s)->text(), u"All  %1"_s.arg(all));
        // Cleared first, so that the chip is tested without the search also filtering.
        a.screen->searchField()->clear();

        // The old-app chip stands alone.
        a.chip(u"outdated"_s)->click();
        QVERIFY(a.chip(u"outdated"_s)->isChecked());
        QVERIFY(!a.chip(u"all"_s)->isChecked());
        // The level chips are checked one by one, since unchecking "all" does not show that they
        // are off.
        for (ActivityLevel level : {ActivityLevel::today, ActivityLevel::week, ActivityLevel::month,
                 ActivityLevel::dormant, ActivityLevel::signupOnly})
            QVERIFY(!a.chip(enumName(level))->isChecked());
        // Accounts that only signed up are left out of this list even when their app is old.
        for (const ActivityRow& row : a.screen->state().visibleRows())
            QVERIFY(row.member.appOutdated && row.member.level != ActivityLevel::signupOnly);
    }

    void aDeviceIsSignedOutOnlyWhenConfirmed()
    {
        Activity a;
        ManagerActivityDetail* one = a.openDetail(u"alnoor.net"_s);
        QVERIFY(one);
        QCOMPARE(one->detail()->devices.size(), 1);
        // With one device, signing out all would add nothing to its own button, so it is not
        // offered. The manager with three devices below does get it.
        QVERIFY(!one->findChild<QAbstractButton*>(u"signOutAll"_s));
        closeRoute(one);
        // The closed detail must be gone, or the next search could find it instead of the new one.
        QVERIFY(QTest::qWaitFor([&] { return !a.root.findChild<ManagerActivityDetail*>(); }, 3000));

        ManagerActivityDetail* d = a.openDetail(u"tikrit.link"_s);
        QVERIFY(d);
        QCOMPARE(d->detail()->devices.size(), 3);
        QVERIFY(d->findChild<QAbstractButton*>(u"signOutAll"_s));
        // A copy, because the reload after the sign-out replaces the list it comes from.
        const SignedInDevice first = d->detail()->devices.first();
        QCOMPARE(first.name, loginDeviceName());
        QVERIFY(d->findChild<QWidget*>(u"device-%1"_s.arg(first.id))
                    ->findChild<QLabel*>(u"deviceLine"_s)
                    ->text()
                    .startsWith(u"Phone — Orvex PRO app"_s));

        auto* out = d->findChild<QAbstractButton*>(u"signOut-%1"_s.arg(first.id));
        out->click();
        a.answer(false);
        // The dialog has to be gone before the checks, so that they see the state after the
        // refusal: no request sent and the detail free for another try.
        QVERIFY(QTest::qWaitFor([&] { return !a.root.findChild<ConfirmDialog*>(); }, 3000));
        QVERIFY(a.revokes.isEmpty());
        QVERIFY(!d->busy());

        // Waits for an answer that leaves two of the three devices. The success toast alone would
        // not show that the list was loaded again.
        bool reloaded = false;
        const auto c = QObject::connect(
            d, &ManagerActivityDetail::answered, [&] { reloaded = d->detail()->devices.size() == 2; });
        // The button is looked up again instead of reusing `out`, so nothing depends on the old
        // one having survived the cancelled attempt.
        d->findChild<QAbstractButton*>(u"signOut-%1"_s.arg(first.id))->click();
        a.answer(true);
        QVERIFY(QTest::qWaitFor([&] { return reloaded; }, 10000));
        QObject::disconnect(c);
        QCOMPARE(a.revokes.size(), 1);
        // The request must carry the manager's id from the report, not the username that was used
        // to find the row.
        QCOMPARE(a.revokes.first().userId, a.screen->state().visibleRows().at(a.rowOf(u"tikrit.link"_s)).member.id);
        QVERIFY(a.revokes.first().hasToken);
        QCOMPARE(a.revokes.first().token, first.id);
        // Signing out one device must not also carry the flag that signs out all.
        QVERIFY(a.revokes.first().all.isEmpty());
        QVERIFY(a.toasts.has(u"Signed out"_s, ToastType::success));
        QVERIFY(d->revokeError().isEmpty());
    }

    void aRefusedSignOutStaysOnScreenAndAnOlderLoadIsDropped()
    {
        LanguageScope::current().setCode(u"en"_s);
        ToastLog toasts;
        // The first reply is held back for 20 seconds while the wait below allows 10, so the case
        // relies on this clock to shorten the delay.
        ScaledClock clock(20);
        FakeBackend backend;
        int details = 0;
        backend.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            // The member is compared as raw JSON, quotes included, so "all" has to be the string
            // "1" and not a number. That request is refused, and a single device's is accepted.
            if (r.path.endsWith(u"activity_revoke.php"))
                return r.jsonMember("all") == u"\"1\"" ? FakeReply::failure(u"Try again later."_s, 422)
                                                       : FakeReply::success(JsonObject{{"revoked", 1}});
            // The first load answers late, after the reload that follows the sign-out.
            const int n = ++details;
            // Each load has its own device count: three for the first, one for the second, two for
            // any later one. The count on screen therefore tells which reply is being shown.
            return n == 1 ? FakeReply::success(detailWith(3)).after(std::chrono::seconds(20))
                          : FakeReply::success(detailWith(n == 2 ? 1 : 2));
        });
        const auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        QWidget root;
        root.resize(420, 900);
        OverlayHost::install(&root);
        root.show();
        // The callback holds `client` by reference. The detail is a child of `root`, which is
        // declared after `client` and so destroyed before it.
        auto* d = new ManagerActivityDetail(
            someone(), 1'700'000'000, u"orvex"_s, u"en"_s, [&] { return client; }, &root);
        d->show();
        const auto confirm = [&] {
            ConfirmDialog* dialog = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (dialog = root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000));
            dialog->confirmButton()->click();
        };

        int answers = 0;
        QObject::connect(d, &ManagerActivityDetail::answered, [&] { ++answers; });
        // Starts while the first load is still pending. It is detached because it waits for the
        // dialog, which confirm() answers next.
        detach(d->revoke(1));
        confirm();
        // The reload after the sign-out, then the first load's late answer with three devices.
        QVERIFY(QTest::qWaitFor([&] { return answers == 2; }, 10000));
        // Two loads were requested and both were answered. One device on screen means the reload's
        // reply stayed and the late one with three was dropped.
        QCOMPARE(details, 2);
        QCOMPARE(d->detail()->devices.size(), 1);

        // No token means all devices, the request that the responder refuses with 422.
        detach(d->revoke(std::nullopt));
        confirm();
        // The refusal must show in three places: the stored error, the toast and the label in the
        // detail.
        QVERIFY(QTest::qWaitFor([&] { return !d->revokeError().isEmpty(); }, 10000));
        QCOMPARE(d->revokeError(), u"Try again later."_s);
        QVERIFY(toasts.has(u"Try again later."_s, ToastType::error));
        QVERIFY(!d->busy());
        auto* shown = d->findChild<QLabel*>(u"revokeError"_s);
        QVERIFY(shown && shown->text() == u"Try again later."_s);
        // There is no fixture here whose destructor would hide the toast.
        ToastCenter::instance().hide();
    }

    void theChartFitsItsBars_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("bar");
        // The width does not simply scale: in proportion to 10 at 360, a width of 1200 would give
        // about 33 and not 14, and 100 would give about 2.8 and not 3.
        QTest::newRow("360 wide") << 360.0 << 10.0;
        QTest::newRow("narrow") << 100.0 << 3.0;
        QTest::newRow("wide") << 1200.0 << 14.0;
    }
    void theChartFitsItsBars()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, bar);
        QCOMPARE(ActivityBars::fittedBarWidth(width), bar);
    }
};

QTEST_MAIN(TestManagersActivityScreen)
#include "tst_managers_activity_screen.moc"
