// The staff's manager form and its collectors card over the sample backend on 127.0.0.1: the
// checks that stop a save, what a save sends in each mode, a refused save reaching the screen, and
// the collectors' stepper, add area, operations and their failures.

#include "app/admin/admin_api.h"
#include "app/admin/manager_collectors.h"
#include "app/admin/ui/manager_collectors_view.h"
#include "app/admin/ui/manager_edit_screen.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/overlay_host.h"
#include "app/kit/setting_switch_row.h"
#include "app/kit/toast_center.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/toast_log.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Fixture for the form tests. The members are destroyed in reverse order of declaration, so root
// goes first with the widgets under it, and the client and the sample backend they talk to go
// after it.
struct Form
{
    // A failed set-up ends the program with qFatal. A QVERIFY here would only return from the
    // constructor, and the test would go on with a half-built fixture.
    Form()
    {
        LanguageScope::current().setCode(u"en"_s);
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        // Keeps what each save carried, refused saves included. A field absent from the request
        // gets no key, so contains() tells "not sent" from "sent empty".
        sample.setObserver([this](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/admin/save.php") {
                QMap<QString, QString> fields;
                for (const char* name : {"mode", "admin_id", "username", "password", "confirm_password", "display_name",
                         "wa_phone", "email", "price_note", "status", "disable_encryption"})
                    if (const std::optional<QString> v = r.field(QString::fromLatin1(name)))
                        fields.insert(QString::fromLatin1(name), *v);
                saves.append(fields);
            }
            if (r.path() == u"orvex-api/admin/collectors.php" && r.method() == "POST")
                ops.append(r.text(u"op"));
        });
        // The staff session and the list are ready before any window exists, since open() hands
        // the form a manager taken from this list.
        client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        const ApiResult<ManagerList> list = QCoro::waitFor(AdminApi(client).listManagers());
        if (!list.isSuccess())
            qFatal("no managers list");
        managers = list.value().admins;
        root.resize(420, 900);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator;
        // A bare page at the bottom of the stack, so the form is pushed over something and has a
        // page to close back to.
        navigator->setHome(new QWidget);
        layout->addWidget(navigator);
        OverlayHost::install(&root);
        root.show();
    }
    // The toast center is a shared instance that outlives this fixture, so its toast is hidden
    // here and doesn't stay up into the next test.
    ~Form() { ToastCenter::instance().hide(); }

    // Returns a copy from the list read at set-up, so a test may change it freely. It doesn't show
    // what a later save did to the manager.
    ManagerSummary manager(const QString& username) const
    {
        for (const ManagerSummary& m : managers)
            if (m.username == username)
                return m;
        qFatal("no such manager");
    }
    // No manager opens the form in add mode, a manager in edit mode. The push ends only when the
    // page closes, so it is detached, and the wait is for the page to be visible with its slide
    // over before a test clicks in it.
    ManagerEditScreen* open(std::optional<ManagerSummary> m)
    {
        screen = new ManagerEditScreen(std::move(m), [this] { return client; });
        detach(push(screen));
        if (!QTest::qWaitFor([this] { return screen->isVisible() && !navigator->isSliding(); }, 3000))
            qFatal("the form did not open");
        return screen;
    }
    // Stays suspended for as long as the page is open. The closed flag is set next to the result
    // because an empty result alone can't tell a page still open from one closed without an
    // answer.
    QCoro::Task<> push(QWidget* page)
    {
        auto pushing = navigator->push(page);
        result = co_await pushing;
        closed = true;
    }
    // True means the attempt ended, not that the manager was saved: a form stopped by its own
    // checks and a refusal from the backend count too. Callers look at the saves, the toasts and
    // the errors for the outcome.
    bool save()
    {
        bool finished = false;
        // Connected before the click, because checks that stop a save may finish inside click()
        // itself. The lambda writes to a local of this call, so it is disconnected before the
        // return.
        const auto c = QObject::connect(screen, &ManagerEditScreen::saveFinished, [&] { finished = true; });
        screen->saveButton()->click();
        const bool done = QTest::qWaitFor([&] { return finished; }, 10000);
        QObject::disconnect(c);
        return done;
    }

    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    QList<ManagerSummary> managers;
    QList<QMap<QString, QString>> saves;
    // The "op" of each collectors POST in the order sent. The GET that loads the card is not in
    // it.
    QStringList ops;
    QWidget root;
    // Every toast shown: one on screen may have left by the time a loaded machine checks.
    ToastLog toasts;
    AppNavigator* navigator = nullptr;
    // The page opened last; save() clicks its button, so open() has to come first.
    ManagerEditScreen* screen = nullptr;
    std::optional<QVariant> result;
    bool closed = false;
};

// Builds an overview without a backend: overviewOf(true, 3, 2) is allowed, has a limit of 3 and
// holds the collectors c1 and c2 with the ids "1" and "2".
CollectorsOverview overviewOf(bool enabled, qint64 limit, int collectors)
{
    CollectorsOverview o;
    o.enabled = enabled;
    o.limit = limit;
    for (int i = 0; i < collectors; ++i) {
        Collector c;
        c.id = QString::number(i + 1);
        c.username = u"c%1"_s.arg(i + 1);
        o.collectors.append(c);
    }
    return o;
}

} // namespace

class TestManagerEditScreen : public QObject
{
    Q_OBJECT

private slots:
    // The first three columns are what the backend saved, the next two what the staff chose since
    // then, and the last four what the card should allow.
    void theCollectorsCardAllows_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("collectors");
        QTest::addColumn<qint64>("limitChoice");
        QTest::addColumn<bool>("enabledChoice");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("addArea");
        using A = ManagerCollectorsCard::AddArea;
        // The limit can't go below 0, and no collectors against a limit of 0 already counts as
        // full.
        QTest::newRow("at 0") << true << qint64(0) << 0 << qint64(0) << true << false << true << false << int(A::full);
        // 50 is the top of the stepper, so only lowering is left.
        QTest::newRow("at 50") << true << qint64(50) << 2 << qint64(50) << true << true << false << false
                               << int(A::add);
        QTest::newRow("room left") << true << qint64(3) << 2 << qint64(3) << true << true << true << false
                                   << int(A::add);
        // Fullness goes by the choice on screen: 2 collectors fit the saved limit of 3, yet with 2
        // chosen there is no room for another.
        QTest::newRow("count reaches the choice")
            << true << qint64(3) << 2 << qint64(2) << true << true << true << true << int(A::full);
        // Whether there is an add area at all goes by the saved switch. Turning it on counts as a
        // change to save, but nobody can be added until it is saved.
        QTest::newRow("not allowed, switch on unsaved")
            << false << qint64(3) << 0 << qint64(3) << true << true << true << true << int(A::none);
    }
    void theCollectorsCardAllows()
    {
        QFETCH(bool, enabled);
        QFETCH(qint64, limit);
        QFETCH(int, collectors);
        QFETCH(qint64, limitChoice);
        QFETCH(bool, enabledChoice);
        ManagerCollectorsCard card;
        card.take(overviewOf(enabled, limit, collectors));
        // take() sets both choices to the saved values, so a fresh card has nothing to save.
        QCOMPARE(card.configChanged(), false);
        card.limitChoice = limitChoice;
        card.enabledChoice = enabledChoice;
        QTEST(card.canLower(), "lower");
        QTEST(card.canRaise(), "raise");
        QTEST(card.configChanged(), "changed");
        QTEST(int(card.addArea()), "addArea");
        // Busy, nothing moves.
        card.busy = true;
        QVERIFY(!card.canLower() && !card.canRaise());
    }

    void theCollectorsBodies()
    {
        // The switch and the limit travel as texts, the switch as "1" or "0".
        QCOMPARE(collectorsConfigFields(true, 7), (Fields{{u"enabled"_s, u"1"_s}, {u"limit"_s, u"7"_s}}));
        QCOMPARE(collectorsConfigFields(false, 0), (Fields{{u"enabled"_s, u"0"_s}, {u"limit"_s, u"0"_s}}));
        // Everything typed is trimmed except the password, whose spaces are part of it.
        QCOMPARE(collectorCreateFields(u" ali "_s, u" pw "_s, u" Ali "_s, u" 0770 "_s),
            (Fields{{u"username"_s, u"ali"_s}, {u"password"_s, u" pw "_s}, {u"display_name"_s, u"Ali"_s},
                {u"phone"_s, u"0770"_s}}));
        QCOMPARE(collectorDeleteFields(u"12"_s), (Fields{{u"collector_id"_s, u"12"_s}}));
        // Moving away and back leaves nothing to save.
        ManagerCollectorsCard card;
        // From 4 up to 5 and back to 4: a change is found by comparing the choice with the saved
        // value, not by remembering that a button was pressed.
        card.take(overviewOf(true, 4, 1));
        card.raise();
        QVERIFY(card.configChanged());
        card.lower();
        QVERIFY(!card.configChanged());
    }

    void addModeChecksBeforeItSends()
    {
        Form f;
        ManagerEditScreen* s = f.open(std::nullopt);
        // A manager not saved yet has no collectors, so add mode builds no card for them.
        QVERIFY(!s->collectors());
        QCOMPARE(s->draft().status, u"pending"_s);
        // The row shows encryption as on, while the field sent is disable_encryption, so the two
        // are opposites.
        QVERIFY(s->encryptionRow()->value());
        // An email may be left empty, but one that is typed must be well formed. The other fields
        // stay empty so that every error shows in one attempt.
        s->field(u"email"_s)->setText(u"no-at-sign.iq"_s);
        QVERIFY(f.save());
        QCOMPARE(s->field(u"display_name"_s)->errorText(), translate("required_field"));
        QCOMPARE(s->field(u"username"_s)->errorText(), translate("required_field"));
        QCOMPARE(s->field(u"email"_s)->errorText(), translate("invalid_email"));
        QCOMPARE(s->passwordField()->errorText(), translate("required_field"));
        QCOMPARE(s->confirmationField()->errorText(), translate("required_field"));

        // The names carry spaces around them to show, further down, that they are sent trimmed.
        s->field(u"display_name"_s)->setText(u" New Net "_s);
        s->field(u"username"_s)->setText(u" new.net "_s);
        s->field(u"email"_s)->setText(QString());
        s->passwordField()->setText(u"secret1"_s);
        s->confirmationField()->setText(u"secret2"_s);
        QVERIFY(f.save());
        // Passwords that differ are reported by a toast, not under a field. By then the errors of
        // the first attempt are gone, and neither attempt has reached the backend.
        QVERIFY(f.toasts.has(translate("passwords_do_not_match"), ToastType::error));
        QVERIFY(f.saves.isEmpty());
        QVERIFY(s->field(u"display_name"_s)->errorText().isEmpty());

        s->confirmationField()->setText(u"secret1"_s);
        s->statusChip(u"active"_s)->click();
        // One click turns encryption off, which is sent as disable_encryption "1".
        s->encryptionRow()->toggle()->click();
        QVERIFY(f.save());
        QCOMPARE(f.saves.size(), 1);
        const QMap<QString, QString> sent = f.saves.first();
        QCOMPARE(sent.value(u"mode"_s), u"add"_s);
        QVERIFY(!sent.contains(u"admin_id"_s));
        QCOMPARE(sent.value(u"username"_s), u"new.net"_s);
        QCOMPARE(sent.value(u"display_name"_s), u"New Net"_s);
        QCOMPARE(sent.value(u"password"_s), u"secret1"_s);
        QCOMPARE(sent.value(u"status"_s), u"active"_s);
        QCOMPARE(sent.value(u"disable_encryption"_s), u"1"_s);
        // The page may still be closing when saveFinished arrives, so its end is waited for. It
        // closes with true as its result.
        QVERIFY(QTest::qWaitFor([&] { return f.closed; }, 3000));
        QCOMPARE(f.result, std::optional(QVariant(true)));
        QVERIFY(f.toasts.has(translate("admin_added"), ToastType::success));
    }

    void editModeKeepsThePasswordAndShowsARefusal()
    {
        Form f;
        const ManagerSummary m = f.manager(u"kufa.link"_s);
        ManagerEditScreen* s = f.open(m);
        QVERIFY(s->collectors());
        QCOMPARE(s->field(u"username"_s)->text(), m.username);
        QCOMPARE(s->draft().status, m.status);
        QCOMPARE(s->encryptionRow()->value(), !m.disableEncryption);

        // Another manager's username: refused, the page stays with what was typed.
        s->field(u"username"_s)->setText(u"alnoor.net"_s);
        QVERIFY(f.save());
        QVERIFY(f.toasts.has(u"This username is taken."_s, ToastType::error));
        QVERIFY(!f.closed);
        // A refusal has to release the saving state, or the corrected form could not be sent
        // again.
        QVERIFY(!s->saving() && s->saveButton()->isEnabled());
        QCOMPARE(s->field(u"username"_s)->text(), u"alnoor.net"_s);

        s->field(u"username"_s)->setText(u"kufa.link2"_s);
        QVERIFY(f.save());
        // The refused save is the first of the two, so the last one is the accepted edit.
        QCOMPARE(f.saves.size(), 2);
        const QMap<QString, QString> sent = f.saves.last();
        QCOMPARE(sent.value(u"mode"_s), u"edit"_s);
        QCOMPARE(sent.value(u"admin_id"_s), m.id);
        // Password boxes left empty mean "keep his password", so neither field goes out, not even
        // as an empty text.
        QVERIFY(!sent.contains(u"password"_s));
        QVERIFY(!sent.contains(u"confirm_password"_s));
        QVERIFY(QTest::qWaitFor([&] { return f.closed; }, 3000));
        QCOMPARE(f.result, std::optional(QVariant(true)));
    }

    void emptyStatusOpensPending()
    {
        Form f;
        ManagerSummary m = f.manager(u"kufa.link"_s);
        // Only the copy loses its status. The form has no chip for an empty one and starts from
        // pending, as it does for a new manager.
        m.status.clear();
        QCOMPARE(f.open(m)->draft().status, u"pending"_s);
    }

    void collectorsAreConfiguredCreatedAndDeleted()
    {
        Form f;
        ManagerEditScreen* s = f.open(f.manager(u"kufa.link"_s));
        ManagerCollectorsView* view = s->collectors();
        // The card loads on its own after the form opens, and there is no overview to look at
        // until that has finished.
        QVERIFY(QTest::qWaitFor([&] { return !view->card().loading; }, 10000));
        QVERIFY(!view->card().overview->enabled);
        QVERIFY(!view->findChild<QPushButton*>(u"addCollector"_s));
        // Finds the button anew by its object name at each press, as buttons come and go with the
        // state of the card.
        const auto press = [&](const QString& name) {
            auto* b = view->findChild<QAbstractButton*>(name);
            QVERIFY2(b && b->isEnabled(), qPrintable(name));
            b->click();
        };
        // Connects first, then acts, then waits for the reply. Like Form::save(), it is true for a
        // refusal as well.
        const auto answered = [&](const std::function<void()>& act) {
            bool done = false;
            const auto c = QObject::connect(view, &ManagerCollectorsView::answered, [&] { done = true; });
            act();
            const bool ok = QTest::qWaitFor([&] { return done; }, 10000);
            QObject::disconnect(c);
            return ok;
        };
        // He starts at a limit of 0, where there is nothing to lower.
        auto* minus = view->findChild<QAbstractButton*>(u"limitMinus"_s);
        QVERIFY(!minus->isEnabled());
        // The switch and the step from 0 to 1 change only the choices on the card. The single
        // "config" in the ops shows that nothing was sent before the save button.
        press(u"collectorsEnabled"_s);
        press(u"limitPlus"_s);
        QVERIFY(answered([&] { press(u"saveCollectorsConfig"_s); }));
        QCOMPARE(f.ops, QStringList{u"config"_s});
        QVERIFY(f.toasts.has(translate("col_admin_saved"), ToastType::success));
        QVERIFY(view->card().overview->enabled);
        QCOMPARE(view->card().overview->limit, 1);

        press(u"addCollector"_s);
        view->newField(u"username"_s)->setText(u"kufa.col"_s);
        // No password: the backend refuses, and what was typed stays.
        QVERIFY(answered([&] { press(u"createCollector"_s); }));
        QCOMPARE(f.toasts.entries().last().type, ToastType::error);
        QCOMPARE(view->newField(u"username"_s)->text(), u"kufa.col"_s);
        view->newField(u"password"_s)->setText(u"pw123"_s);
        QVERIFY(answered([&] { press(u"createCollector"_s); }));
        QVERIFY(f.toasts.has(translate("col_admin_created"), ToastType::success));
        // A created collector closes the entry fields, so looking one up gives null.
        QVERIFY(!view->newField(u"username"_s));
        QCOMPARE(view->card().overview->collectors.size(), 1);
        // The limit is reached.
        auto* full = view->findChild<QPushButton*>(u"addCollector"_s);
        QVERIFY(full && !full->isEnabled());
        QCOMPARE(full->text(), translate("col_admin_full"));

        // Named by the username when the display name is empty; a cancel sends nothing.
        const Collector made = view->card().overview->collectors.first();
        // Waits for the dialog of a remove() already under way, checks whom it names and presses
        // one of its buttons.
        const auto answer = [&](bool yes) {
            ConfirmDialog* dialog = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (dialog = f.root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000));
            QVERIFY(dialog->messageLabel()->text().contains(made.username));
            if (yes)
                dialog->confirmButton()->click();
            else
                dialog->cancelButton()->click();
        };
        const int before = int(f.ops.size());
        // remove() doesn't finish until the dialog is answered, so it is detached and the answer
        // is given from here.
        detach(view->remove(made));
        answer(false);
        // The cancelled dialog must be gone before the next remove(), or answer() could find the
        // old one.
        QVERIFY(QTest::qWaitFor([&] { return !f.root.findChild<ConfirmDialog*>(); }, 3000));
        QCOMPARE(f.ops.size(), before);
        QVERIFY(answered([&] {
            detach(view->remove(made));
            answer(true);
        }));
        QCOMPARE(f.ops.last(), u"delete"_s);
        QVERIFY(view->card().overview->collectors.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets here need.
QTEST_MAIN(TestManagerEditScreen)
#include "tst_manager_edit_screen.moc"
