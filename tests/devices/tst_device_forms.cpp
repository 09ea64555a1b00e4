// The device editors on screen: the forms' errors and failed saves, the tab's add, edit and
// delete against the sample backend, the towers sheet's changed flag and the interface picker.

#include "app/base/detach.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/ui/device_cards.h"
#include "app/devices/ui/device_editing.h"
#include "app/devices/ui/device_form.h"
#include "app/devices/ui/devices_screen.h"
#include "app/devices/ui/interface_picker.h"
#include "app/devices/ui/towers_sheet.h"
#include "app/kit/app_fonts.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "tests/support/sample_controller_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoro/QCoroSignal>

using namespace orvex;
using namespace orvex::test;

namespace {

// Drives the editor widgets with clicks and key strokes and checks what they show and send.
// HeldSave keeps a form busy until a test answers it, while ScreenFixture puts the whole devices
// screen on the sample controller, so saves and deletes show up in the screen's own list. Forms
// open, close and save over several turns of the event loop, so QTRY macros wait for such results,
// and plain checks cover what must change at once. A screen borrows the fixture's controller,
// filter and towers action, so the fixture must outlive it.
struct ScreenFixture : SampleControllerFixture
{
    DevicesFilterNotifier filter;
    ManageTowersAction towers;

    // Returns only once the device list has arrived, because callers dereference devicesList()
    // straight away. Each call builds a new screen on the same controller.
    std::unique_ptr<DevicesScreen> show()
    {
        auto screen = std::make_unique<DevicesScreen>(controller.get(), &filter, &towers);
        screen->resize(460, 900);
        // Installed before the screen is shown, so forms and dialogs have their overlay when a
        // test opens one.
        OverlayHost::install(screen.get());
        screen->show();
        // qFatal ends the run here because QVERIFY returns without a value, which a function with
        // a result cannot do.
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qFatal("screen not shown");
        if (!QTest::qWaitFor([&] { return screen->state().devicesList().has_value(); }, 8000))
            qFatal("no device list");
        return screen;
    }
};

// A save callback the test answers: it holds the draft and waits for `answer`.
class HeldSave : public QObject
{
    Q_OBJECT
public:
    // Counts saves that were started, answered or not. A click the form refuses, or one made while
    // it is busy, leaves the number as it was.
    int calls = 0;
    // The draft of the latest save, empty until there has been one, so check `calls` before
    // reading through it.
    std::optional<DeviceDraft> device;
    std::optional<LinkDraft> link;
    // Must follow the click that starts a save: the signal is lost if no save is waiting for it.
    void answer(bool ok) { emit answered(ok); }

    DeviceSaveCallback deviceCallback()
    {
        // Captures `this`, so the HeldSave has to outlive the form; the tests declare it first.
        // The count and the draft are set before the wait begins, so they can be read right after
        // the click.
        return [this](DeviceDraft draft) {
            ++calls;
            device = draft;
            return wait(this);
        };
    }
    LinkSaveCallback linkCallback()
    {
        return [this](LinkDraft draft) {
            ++calls;
            link = draft;
            return wait(this);
        };
    }

signals:
    void answered(bool ok);

private:
    // A static coroutine with its argument by value: the pointer lives in the coroutine's own
    // frame and does not depend on the lambda that started it.
    static QCoro::Task<bool> wait(QPointer<HeldSave> self)
    {
        auto answer = qCoro(self.data(), &HeldSave::answered);
        const std::optional<bool> ok = co_await answer;
        // A wait that ends without an answer counts as a failed save.
        co_return ok.value_or(false);
    }
};

// Uses key events in place of setText, so the field reports edits as it does for a user and the
// form checks itself as the text grows.
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Gives null both for a widget that does not exist and for one that is not on screen. isVisible
// also needs the parents to be shown, so a row inside a hidden list does not count.
template <typename T> T* shown(QWidget* root, const QString& name)
{
    T* w = root->findChild<T*>(name);
    return w && w->isVisible() ? w : nullptr;
}

} // namespace

class TestDeviceForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts are installed once, before the first widget is made.
        installAppFonts();
        applyLook({u"en"_s, true});
    }
    // Runs after each test. The expected texts are English, so a look left behind by another test
    // would make them fail.
    void cleanup() { applyLook({u"en"_s, true}); }

    void deviceFormShowsErrorsFromTheFirstSaveAndKeepsInputsOnFailure()
    {
        HeldSave held;
        const QList<Tower> towers{{u"1"_s, u"Centre"_s}};
        DeviceForm form(towers, std::nullopt, u"1"_s, false, held.deviceCallback(), {});
        form.resize(440, 1400);
        form.show();
        // The empty address is already refused at this point, but the form keeps quiet until a
        // save is tried.
        QVERIFY(form.addressField()->errorText().isEmpty());
        form.submitButton()->click();
        QCOMPARE(form.addressField()->errorText(), u"Required"_s);
        // The refused click must stop at the form; the save callback is not called.
        QCOMPARE(held.calls, 0);
        // After the first try the error follows the text without another click: 300 is above 255,
        // so `Required` becomes the other message.
        type(form.addressField()->lineEdit(), u"10.0.0.300"_s);
        QCOMPARE(form.addressField()->errorText(), u"Not a valid address"_s);
        type(form.addressField()->lineEdit(), u"10.0.0.30:8729"_s);
        QVERIFY(form.addressField()->errorText().isEmpty());
        // The suggested name uses the host alone, so the typed port 8729 is not in it.
        QCOMPARE(form.nameField()->supportingText(), u"Left empty, it is named: MikroTik 10.0.0.30"_s);

        // TP-Link needs its password and says so under the field.
        form.typePicker()->tile(u"tplink"_s)->click();
        // The new type's demand shows at once, since a save has already been tried. Going back to
        // mikrotik takes it away, as that type may be saved without a password.
        QCOMPARE(form.passwordField()->errorText(), u"Required"_s);
        form.typePicker()->tile(u"mikrotik"_s)->click();
        QVERIFY(form.passwordField()->errorText().isEmpty());
        type(form.passwordField()->lineEdit(), u"pw"_s);
        form.submitButton()->click();
        QCOMPARE(held.calls, 1);
        // Checked without waiting: the form must be busy as soon as the click returns, or a second
        // click could start a second save.
        QVERIFY(form.isBusy());
        QCOMPARE(form.submitButton()->text(), u"Saving..."_s);
        form.submitButton()->click(); // while busy: nothing
        QCOMPARE(held.calls, 1);
        // The port field is empty, so this port was split from the address.
        QCOMPARE(held.device->port, 8729);
        QCOMPARE(held.device->towerId, u"1"_s);
        // A refused save must bring the form back to where it was: open, with its inputs and its
        // button text.
        held.answer(false);
        QTRY_VERIFY(!form.isBusy());
        QVERIFY(form.isVisible());
        QCOMPARE(form.addressField()->text(), u"10.0.0.30:8729"_s);
        QCOMPARE(form.passwordField()->text(), u"pw"_s);
        QCOMPARE(form.submitButton()->text(), u"Add the device"_s);
    }

    void deviceFormShowsTheFieldsOfItsType()
    {
        MonitoredDevice cisco;
        cisco.id = u"21"_s;
        cisco.type = u"cisco"_s;
        cisco.category = u"switch"_s;
        cisco.ipAddress = u"10.0.0.2"_s;
        // A packed v3 text with an empty privacy password. It makes the form open on v3 with no
        // click.
        cisco.snmpCommunity = u"v3|SHA|DES|"_s;
        // This test does not save, so an empty callback is enough.
        DeviceForm form({}, cisco, {}, true, {}, {});
        form.resize(440, 1400);
        form.show();
        QCOMPARE(form.typePicker()->types(),
            (QStringList{u"cisco"_s, u"mikrotik"_s, u"ruijie"_s, u"tplink"_s, u"ubnt"_s, u"mimosa"_s}));
        QCOMPARE(form.typePicker()->rowCount(), 2);
        QVERIFY(form.versionChoice()->isVisible());
        QCOMPARE(form.versionChoice()->selected(), u"v3"_s);
        // v3 signs in with a user and v2c with a community, so just one of the two fields is on
        // show; switching the version below swaps them.
        QVERIFY(form.userField()->isVisible() && !form.communityField()->isVisible());
        QCOMPARE(form.userField()->field()->lineEdit()->parentWidget()->isVisible(), true);
        form.versionChoice()->segment(u"v2c"_s)->click();
        QVERIFY(form.communityField()->isVisible() && !form.userField()->isVisible());
        form.typePicker()->tile(u"ruijie"_s)->click();
        // A ruijie draft carries neither port nor interface, so the panel that holds them goes
        // away whole.
        QVERIFY(!form.advancedPanel()->isVisible());
        QVERIFY(!form.passwordField()->isVisible());
        form.typePicker()->tile(u"mimosa"_s)->click();
        // isHidden reads the field's own flag. isVisible would also be false inside a closed panel
        // and so would prove nothing here.
        QVERIFY(form.advancedPanel()->isVisible() && form.interfaceField()->isHidden());
        // A mimosa signs in by password alone; its stored user is carried along by the draft
        // without being shown.
        QVERIFY(!form.userField()->isVisible());
    }

    void linkFormFollowsItsEnds()
    {
        HeldSave held;
        LinkForm form({}, std::nullopt, {}, held.linkCallback(), {});
        form.resize(440, 1600);
        form.show();
        // Alike by default: the far card asks only for its address and name.
        QVERIFY(form.alikeRow()->isVisible());
        // With the ends alike the far one uses the master's sign-in, so there is nothing to ask
        // for.
        QVERIFY(!form.far().user->isVisible() && !form.far().password->isVisible());
        QVERIFY(!form.farTypePicker()->isVisible());
        // A name alone is enough to start a far end, which makes its address required and the
        // first save a refused one.
        type(form.far().name->lineEdit(), u"Far"_s);
        type(form.master().address->lineEdit(), u"10.5.0.1"_s);
        form.submitButton()->click();
        QCOMPARE(held.calls, 0);
        QCOMPARE(form.far().address->errorText(), u"Required"_s);
        type(form.far().address->lineEdit(), u"10.5.0.2"_s);
        QVERIFY(!form.farInterface()->isHidden());
        // The far end still follows the master here. The other brand is switched on next, and only
        // then does the far end have a type picker of its own.
        form.masterTypePicker()->tile(u"ruijie"_s)->click();
        form.otherBrandRow()->click();
        QVERIFY(form.farTypePicker()->isVisible());
        form.farTypePicker()->tile(u"mikrotik"_s)->click();
        // Sharing a sign-in makes sense only between ends of one type, so the choice goes away for
        // ruijie and mikrotik.
        QVERIFY(!form.alikeRow()->isVisible());
        // Port and interface belong to the type of each end: ruijie has neither, while the
        // mikrotik at the far end keeps its interface field.
        QVERIFY(form.masterPortField()->isHidden() && form.masterInterface()->isHidden());
        QVERIFY(!form.farInterface()->isHidden());
        form.submitButton()->click();
        // The first save that gets through, as the earlier click stopped at the missing far
        // address.
        QCOMPARE(held.calls, 1);
        QCOMPARE(held.link->master.snmpCommunity, u"public"_s);
        // Neither value was typed: `public` comes with ruijie and `admin` with mikrotik, each end
        // taking its own type's defaults.
        QCOMPARE(held.link->slave.username, u"admin"_s);
        // Answered so that the waiting save finishes before the form and the HeldSave are
        // destroyed.
        held.answer(true);
        QTRY_VERIFY(!form.isBusy());
    }

    void theTabAddsEditsAndDeletesThroughTheBackend()
    {
        ScreenFixture f;
        auto screen = f.show();
        // The duplicate's refusal is told; the form stays open with what was typed.
        const QString taken = screen->state().devicesList()->sectors.first().ipAddress;
        screen->findChild<QAbstractButton*>(u"addToCategory"_s)->click();
        DeviceForm* form = nullptr;
        // The form opens on a later turn of the event loop, so the search is repeated until it
        // finds one. The inner parentheses make the assignment itself the tested value.
        QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
        type(form->addressField()->lineEdit(), taken);
        type(form->passwordField()->lineEdit(), u"pw"_s);
        form->towerPicker()->pill(QString(kNewTowerChoice))->click();
        type(form->newTowerField()->lineEdit(), u"Hill"_s);
        // Set up before the click, so the refusal cannot be missed.
        QSignalSpy failures(&screen->state(), &DevicesScreenState::actionFailed);
        form->submitButton()->click();
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().contains(taken));
        // Both the form and the screen must leave their busy state, or the second try below would
        // be ignored.
        QTRY_VERIFY(!form->isBusy());
        QVERIFY(!screen->state().actionBusy());
        QCOMPARE(form->addressField()->text(), taken);
        QCOMPARE(form->newTowerField()->text(), u"Hill"_s);

        // The same form is sent again with a free address; the password and the new tower are
        // still those typed before.
        type(form->addressField()->lineEdit(), u"10.77.0.1"_s);
        form->submitButton()->click();
        // The form is gone from here on, so `form` must not be used until it is set again below.
        QTRY_VERIFY(!screen->window()->findChild<DeviceForm*>());
        // The name field was left empty, so the device arrives under its default name. The list is
        // reloaded after the save, hence the wait.
        QTRY_VERIFY(std::any_of(screen->state().devicesList()->sectors.cbegin(),
            screen->state().devicesList()->sectors.cend(),
            [](const MonitoredDevice& d) { return d.ipAddress == u"10.77.0.1" && d.name == u"MikroTik 10.77.0.1"; }));
        // The refused first save must not have used up the new tower: it is made together with the
        // device that was accepted.
        QCOMPARE(screen->state().devicesList()->towers.last().name, u"Hill"_s);

        // The switches' add makes a switch; the links' add opens the link form.
        screen->setCategory(2);
        // The same button serves each category; which form it opens depends on the category set
        // just before.
        screen->findChild<QAbstractButton*>(u"addToCategory"_s)->click();
        QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
        QCOMPARE(form->values().type, u"mikrotik"_s);
        QVERIFY(form->typePicker()->tile(u"cisco"_s));
        closeRoute(form, QVariant(false));
        // Waits until the old form is really gone, as a later search could otherwise find it
        // again.
        QTRY_VERIFY(!screen->window()->findChild<DeviceForm*>());
        screen->setCategory(1);
        screen->findChild<QAbstractButton*>(u"addToCategory"_s)->click();
        LinkForm* link = nullptr;
        QTRY_VERIFY((link = screen->window()->findChild<LinkForm*>()));
        closeRoute(link, QVariant(false));
        QTRY_VERIFY(!screen->window()->findChild<LinkForm*>());

        // A confirmed delete removes the device.
        screen->setCategory(0);
        MonitoredDevice added;
        // Looks the device up by address to learn the id it was given on saving; the card and the
        // delete below need that id.
        for (const MonitoredDevice& d : screen->state().devicesList()->sectors)
            if (d.ipAddress == u"10.77.0.1")
                added = d;
        // Selects the device's tower so that its card is on show.
        screen->state().selectTower(added.towerId);
        DeviceCard* card = nullptr;
        QTRY_VERIFY((card = screen->findChild<DeviceCard*>(u"sector-"_s + added.id)));
        // This object is a temporary and ends with the statement, while the dialog is answered
        // later. The delete must therefore not depend on it staying alive.
        DeviceEditing(screen.get(), f.controller.get(), &screen->state()).deleteDevice(added);
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = screen->window()->findChild<ConfirmDialog*>()));
        confirm->findChild<GradientButton*>()->click();
        // Compared by id, so another device with the same address or name would not confuse the
        // check.
        QTRY_VERIFY(std::none_of(screen->state().devicesList()->sectors.cbegin(),
            screen->state().devicesList()->sectors.cend(), [&](const MonitoredDevice& d) { return d.id == added.id; }));
    }

    void towersSheetAnswersItsChangesHoweverItCloses()
    {
        ScreenFixture f;
        auto screen = f.show();
        int renames = 0;
        bool renameOk = true;
        // Counts at once and returns a task from an inner coroutine without captures. `ok` is
        // passed by value, so the running task keeps its own copy when renameOk is changed later.
        TowerRenameCallback rename = [&](Tower, QString) -> QCoro::Task<bool> {
            ++renames;
            return [](bool ok) -> QCoro::Task<bool> { co_return ok; }(renameOk);
        };
        // A delete that fails each time, for the case where the sheet has to stay open.
        TowerDeleteCallback remove
            = [](Tower) -> QCoro::Task<bool> { return []() -> QCoro::Task<bool> { co_return false; }(); };
        const QList<Tower> towers = screen->state().devicesList()->towers;
        // The task is kept, because its result is the sheet's answer and is read at the very end.
        auto showing = showTowersSheet(screen.get(), towers, rename, remove);
        TowersSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = screen->window()->findChild<TowersSheet*>()));
        // A blank name is not sent.
        sheet->nameField(u"1"_s)->setText(u"   "_s);
        sheet->saveButton(u"1"_s)->click();
        QCOMPARE(renames, 0);
        sheet->nameField(u"1"_s)->setText(u"Centre"_s);
        sheet->saveButton(u"1"_s)->click();
        // Read straight away: the click itself starts the rename, whatever its outcome will be.
        QCOMPARE(renames, 1);
        QTRY_VERIFY(sheet->changed());
        // A rename that fails after a good one must not take back the changed flag.
        renameOk = false;
        sheet->saveButton(u"2"_s)->click();
        // Being busy is tracked per tower, so the wait is for the row that was clicked.
        QTRY_VERIFY(!sheet->isBusy(u"2"_s));
        QVERIFY(sheet->changed());
        // A failed delete leaves the sheet open.
        sheet->deleteButton(u"2"_s)->click();
        QTRY_VERIFY(!sheet->isBusy(u"2"_s));
        QVERIFY(screen->window()->findChild<TowersSheet*>());
        // The frame's close button after a saved rename still says there was a change.
        closeRoute(screen->window()->findChild<QWidget*>(u"formClose"_s), QVariant(false));
        // Runs the event loop until the sheet's task has finished, then gives its result.
        QVERIFY(QCoro::waitFor(showing));
    }

    void towersThroughTheTabRenameAndDelete()
    {
        ScreenFixture f;
        auto screen = f.show();
        // The screen fills in this action itself, so it may be run only once it is set.
        QTRY_VERIFY(f.towers.isSet());
        f.towers.run();
        TowersSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = screen->window()->findChild<TowersSheet*>()));
        sheet->nameField(u"2"_s)->setText(u"Ridge"_s);
        sheet->saveButton(u"2"_s)->click();
        QTRY_VERIFY(sheet->changed());
        // Through the tab a delete asks first, so nothing is removed until the dialog's button is
        // clicked.
        sheet->deleteButton(u"3"_s)->click();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = screen->window()->findChild<ConfirmDialog*>()));
        confirm->findChild<GradientButton*>()->click();
        // A delete that succeeds closes the sheet, unlike the failed one in the test before.
        QTRY_VERIFY(!screen->window()->findChild<TowersSheet*>());
        // With tower 3 gone, the renamed tower 2 is the last of two, so one check covers both
        // changes.
        QTRY_VERIFY(screen->state().devicesList()->towers.size() == 2
            && screen->state().devicesList()->towers.last().name == u"Ridge");
    }

    void interfacePickerReadsWithTheFormsFields()
    {
        ScreenFixture f;
        auto screen = f.show();
        applyLook({u"en"_s, true});
        // Asks the session for its client at the moment a picker needs one and does not hold on to
        // it. The fixture is captured by reference and outlives the pickers.
        const auto clients = [&f]() -> std::shared_ptr<BackendClient> { return f.controller->session().client(); };
        const auto pickerFor = [&](InterfaceProbe probe, const QString& current, bool earthlink = false) {
            auto picker = std::make_unique<InterfacePicker>(probe, current, clients, earthlink);
            picker->resize(440, 700);
            picker->show();
            return picker;
        };
        // The blanks around the address and the user come from probes that carry fields as typed;
        // the picker must read the device all the same.
        auto picker = pickerFor({u"mikrotik"_s, u" 10.0.0.9 "_s, u" admin "_s, u"p"_s, 0, true, {}}, u"ether5"_s);
        // Checked without waiting, since the reply needs the event loop and cannot be there yet.
        QVERIFY(picker->isLoading());
        QTRY_VERIFY(!picker->isLoading());
        QVERIFY(!picker->errorKey());
        const QList<InterfaceRow> rows = picker->rows();
        QCOMPARE(rows[0].title, u"Default (ether1)"_s);
        // The current choice is not among the device's interfaces, so it stands right after the
        // default and is marked as missing.
        QCOMPARE(rows[1].title, u"ether5"_s);
        QCOMPARE(rows[1].subtitle, u"Not found on the device"_s);
        // Rows added to a shown list appear on the next turn of the event loop.
        QTRY_VERIFY(shown<QWidget>(picker.get(), u"ifaceRow:3"_s));

        auto unreachable = pickerFor({u"ubnt"_s, u"192.0.2.1"_s, u"ubnt"_s, {}, 0, true, {}}, {});
        // An error that came from asking the device offers another try, which is the retry button
        // waited for below.
        QTRY_COMPARE(unreachable->errorKey().value_or(QString()), u"dm_iface_unreachable"_s);
        QTRY_VERIFY(shown<QWidget>(unreachable.get(), u"ifaceRetry"_s));
        // A user of blanks counts as missing. The error is there at once because nothing was
        // asked, and no retry is offered, as the same fields would fail again.
        auto login = pickerFor({u"ubnt"_s, u"10.0.0.9"_s, u"  "_s, {}, 0, true, {}}, {});
        QCOMPARE(login->errorKey().value_or(QString()), u"dm_iface_need_login"_s);
        QVERIFY(!shown<QWidget>(login.get(), u"ifaceRetry"_s));
        auto address = pickerFor({u"cisco"_s, u" "_s, {}, {}, 0, true, {}}, {});
        QCOMPARE(address->errorKey().value_or(QString()), u"dm_iface_need_ip"_s);
        // The default can still be picked when nothing was read, so its row remains.
        QCOMPARE(address->rows().size(), 1);
    }

    // The forms, the towers sheet and the picker in the four looks, for review (ORVEX_SHOTS_DIR).
    void pictures()
    {
        ScreenFixture f;
        for (const Look& look : kLooks) {
            // Set before the screen is built, so the widgets are created in this language and
            // theme.
            applyLook(look);
            auto screen = f.show();
            const QString suffix = u"_"_s + look.suffix();
            // Closing finishes later, so this waits until no section is left; the next search
            // would otherwise return a form on its way out.
            const auto closeAll = [&] {
                for (QWidget* section : screen->window()->findChildren<FormSection*>())
                    closeRoute(section, QVariant(false));
                QTRY_VERIFY(!screen->window()->findChild<FormSection*>());
            };
            screen->editing().openDeviceForm(std::nullopt);
            DeviceForm* form = nullptr;
            QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
            // Saved empty on purpose, so the picture shows the error texts.
            form->submitButton()->click();
            QVERIFY(!form->addressField()->errorText().isEmpty());
            shoot(screen.get(), u"form_errors"_s + suffix);
            type(form->addressField()->lineEdit(), u"10.0.0.20"_s);
            // Opened once, before the types change, so the pictures show its fields for the types
            // that have them.
            form->advancedPanel()->header()->click();
            // Inside this loop `type` is the text and hides the helper function of that name.
            for (const QString& type : {u"mikrotik"_s, u"mimosa"_s, u"ruijie"_s}) {
                form->typePicker()->tile(type)->click();
                shoot(screen.get(), u"form_"_s + type + suffix);
            }
            // The bottom of the form: the advanced panel open, the tower pills and the save button.
            form->typePicker()->tile(u"mikrotik"_s)->click();
            auto* scroll = screen->window()->findChild<FormSection*>()->scrollArea();
            // Gives the layout time to take its new height; maximum() read too early could stop
            // short of the form's end.
            QTest::qWait(250);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shoot(screen.get(), u"form_bottom"_s + suffix);
            closeAll();
            MonitoredDevice core;
            // Keeps the last cisco among the sectors. The sample data has to hold one, or the form
            // would open on an empty device.
            for (const MonitoredDevice& d : screen->state().devicesList()->sectors)
                if (d.type == u"cisco")
                    core = d;
            screen->editing().openDeviceForm(core);
            QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
            shoot(screen.get(), u"form_cisco_v2c"_s + suffix);
            form->versionChoice()->segment(u"v3"_s)->click();
            shoot(screen.get(), u"form_cisco_v3"_s + suffix);
            closeAll();
            screen->editing().openDeviceForm(std::nullopt, u"switch"_s);
            QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
            shoot(screen.get(), u"form_switch"_s + suffix);
            closeAll();

            // Needs at least two links in the sample data, as the index is not checked.
            const DeviceLink hop = screen->state().devicesList()->links[1];
            screen->editing().openLinkForm(hop);
            LinkForm* link = nullptr;
            QTRY_VERIFY((link = screen->window()->findChild<LinkForm*>()));
            // Must come before the far type is picked, because its picker is on show only for
            // another brand.
            link->otherBrandRow()->click();
            link->farTypePicker()->tile(u"mimosa"_s)->click();
            link->advancedPanel()->header()->click();
            shoot(screen.get(), u"link_other_brand"_s + suffix);
            closeAll();

            screen->editing().manageTowers();
            QTRY_VERIFY(screen->window()->findChild<TowersSheet*>());
            shoot(screen.get(), u"towers"_s + suffix);
            closeAll();

            screen->editing().openDeviceForm(screen->state().devicesList()->sectors.first());
            QTRY_VERIFY((form = screen->window()->findChild<DeviceForm*>()));
            // An interface that the device does not list, set before the picker opens, so the
            // picture has a missing row.
            form->interfaceField()->setValue(u"ether9"_s);
            form->interfaceField()->pick();
            InterfacePicker* picker = nullptr;
            // Waits for the reply as well as the picker, so the picture shows rows and not the
            // loading state.
            QTRY_VERIFY((picker = screen->window()->findChild<InterfacePicker*>()) && picker->reply());
            shoot(screen.get(), u"picker_missing"_s + suffix);
            closeRoute(picker);
            QTRY_VERIFY(!screen->window()->findChild<InterfacePicker*>());
            // The form behind the picker is still open. The next pick reads the fields again and
            // so asks this new address.
            type(form->addressField()->lineEdit(), u"192.0.2.9"_s);
            form->interfaceField()->pick();
            QTRY_VERIFY((picker = screen->window()->findChild<InterfacePicker*>()) && picker->errorKey());
            shoot(screen.get(), u"picker_error"_s + suffix);
            closeRoute(picker);
            QTRY_VERIFY(!screen->window()->findChild<InterfacePicker*>());
            closeAll();
        }
    }
};

// Starts a full GUI application, which widgets need. The moc file included below covers HeldSave
// as well as the test class.
QTEST_MAIN(TestDeviceForms)
#include "tst_device_forms.moc"
