/*
 * Carries out the devices tab's add, edit and delete actions by joining sheets and questions to
 * DevicesScreenState. An action that opens something first passes refused(), then hands the sheet
 * callbacks that forward its input to the state, and detaches a coroutine that waits for the
 * answer. A true answer leads to a toast and a reload of the list. The tab, the controller and the
 * state are held through QPointer, since a wait can outlast them, so they are tested again before
 * use after one.
 */
#include "app/devices/ui/device_editing.h"

#include "app/base/detach.h"
#include "app/base/providers.h"
#include "app/base/texts.h"
#include "app/devices/devices_screen_state.h"
#include "app/devices/ui/device_form.h"
#include "app/devices/ui/interface_picker.h"
#include "app/devices/ui/towers_sheet.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/icons.h"
#include "app/kit/toast_center.h"
#include "app/net/session_context.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_controller.h"
#include "app/session/system_providers.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor deleteColor()
{
    return appColors().light ? QColor(0xEF, 0x44, 0x44) : QColor(0xF8, 0x71, 0x71);
}

// Read anew on each call, so a toast shown after a long wait follows the language of that moment,
// not the one in force when the sheet opened.
QString language()
{
    return LanguageScope::current().code();
}

// Whether the session runs in the EarthLink system (its MikroTiks have the API closed by default).
bool inEarthlink()
{
    // Without a provider scope, or when the read throws a ProviderError, the answer is false, so a
    // picker can still open.
    if (!ProviderScope::hasCurrent())
        return false;
    try {
        return ProviderScope::current().read(managementSystemProvider).state() == ManagementSystem::earthlink;
    } catch (const ProviderError&) {
        return false;
    }
}

// The client and the EarthLink answer are looked up when the picker opens or asks, not when the
// form is built. A controller that is gone by then gives a null client.
InterfacePickerOpener pickerOver(QPointer<AppController> controller)
{
    return [controller](QWidget* context, QString current, InterfaceProbe probe) {
        return showInterfacePicker(
            context, std::move(current), std::move(probe),
            [controller]() -> std::shared_ptr<BackendClient> {
                return controller ? controller->session().client() : nullptr;
            },
            inEarthlink());
    };
}

// After a sheet said it saved: the toast and a reload, while the tab is there.
QCoro::Task<> afterSheet(QPointer<QWidget> screen, QPointer<DevicesScreenState> state, QCoro::Task<bool> sheet)
{
    // The sheet may stay open for long and the tab may close meanwhile, so both pointers are
    // tested only after this wait.
    const bool saved = co_await sheet;
    if (!saved || !screen || !state)
        co_return;
    showToast(appText(language(), "saved_successfully"), ToastType::success);
    auto reloading = state->loadList();
    co_await reloading;
}

// The save and tower callbacks: free coroutines with their arguments by value, so that nothing
// they use lives in the callback's closure (the form may go, and its callback, while one runs).
QCoro::Task<bool> saveDeviceThrough(
    QPointer<DevicesScreenState> state, std::optional<MonitoredDevice> device, QString category, DeviceDraft draft)
{
    // False keeps the form open with its input, because finishSave() in the form closes the sheet
    // only on true.
    if (!state)
        co_return false;
    auto saving = state->saveDeviceDraft(std::move(device), std::move(category), std::move(draft));
    co_return co_await saving;
}

QCoro::Task<bool> saveLinkThrough(QPointer<DevicesScreenState> state, std::optional<DeviceLink> link, LinkDraft draft)
{
    if (!state)
        co_return false;
    auto saving = state->saveLinkDraft(std::move(link), std::move(draft));
    co_return co_await saving;
}

QCoro::Task<bool> renameTowerThrough(QPointer<DevicesScreenState> state, Tower tower, QString name)
{
    if (!state)
        co_return false;
    auto renaming = state->renameTower(std::move(tower), std::move(name));
    co_return co_await renaming;
}

QCoro::Task<bool> deleteTowerThrough(QPointer<QWidget> screen, QPointer<DevicesScreenState> state, Tower tower)
{
    const QString lang = language();
    auto asking = confirmDeviceAction(
        screen, appText(lang, "confirm_delete_title"), appText(lang, "confirm_delete_tower"), deleteColor());
    // A declined question and a state that went away during it both end as false, without a call
    // to the backend. The toast and reload are left to manageTowers(), which runs them when the
    // sheet itself ends with true.
    if (!co_await asking || !state)
        co_return false;
    auto deleting = state->deleteTower(std::move(tower));
    co_return co_await deleting;
}

QCoro::Task<> deleteDeviceThrough(QPointer<QWidget> screen, QPointer<DevicesScreenState> state, MonitoredDevice device)
{
    const QString lang = language();
    auto asking = confirmDeviceAction(
        screen, appText(lang, "confirm_delete_title"), appText(lang, "are_you_sure"), deleteColor());
    if (!co_await asking || !state)
        co_return;
    auto deleting = state->deleteDevice(std::move(device));
    // No sheet stands behind this delete, so it does the toast and reload itself. The pointers are
    // tested a second time because the backend call is another wait.
    if (!co_await deleting || !screen || !state)
        co_return;
    showToast(appText(language(), "saved_successfully"), ToastType::success);
    auto reloading = state->loadList();
    co_await reloading;
}

} // namespace

DeviceEditing::DeviceEditing(QWidget* screen, AppController* controller, DevicesScreenState* state)
    : m_screen(screen), m_controller(controller), m_state(state)
{ }

bool DeviceEditing::refused() const
{
    // The null tests come first, so the collector guard does not run for a tab that is gone.
    // Callers use m_state without a test of their own once this gave false.
    return !m_state || !m_screen || guardCollectorPermission(m_controller, std::nullopt);
}

QString DeviceEditing::initialTowerId() const
{
    const QString selected = m_state->selectedTowerId();
    // The tab's "all" filter is no tower, so a form opened under it starts with an empty id.
    // m_state must not be null here; both callers pass refused() first.
    return selected == u"all" ? QString() : selected;
}

void DeviceEditing::openDeviceForm(std::optional<MonitoredDevice> device, const QString& category)
{
    if (refused() || !m_state->devicesList())
        return;
    // One result decides both the category that is saved and whether the form is the switch one,
    // so the two cannot disagree.
    const QString chosen = DevicesScreenState::categoryFor(device, category);
    QPointer<DevicesScreenState> state(m_state);
    // A failed save leaves the form open and this callback may run again, so it passes copies of
    // device and chosen and keeps its own.
    DeviceSaveCallback save = [state, device, chosen](DeviceDraft draft) {
        return saveDeviceThrough(state, device, chosen, std::move(draft));
    };
    auto sheet = showDeviceForm(m_screen, m_state->devicesList()->towers, device, initialTowerId(), chosen == u"switch",
        std::move(save), pickerOver(m_controller));
    detach(afterSheet(m_screen, m_state, std::move(sheet)));
}

void DeviceEditing::openLinkForm(std::optional<DeviceLink> link)
{
    if (refused() || !m_state->devicesList())
        return;
    QPointer<DevicesScreenState> state(m_state);
    LinkSaveCallback save = [state, link](LinkDraft draft) { return saveLinkThrough(state, link, std::move(draft)); };
    auto sheet = showLinkForm(
        m_screen, m_state->devicesList()->towers, link, initialTowerId(), std::move(save), pickerOver(m_controller));
    detach(afterSheet(m_screen, m_state, std::move(sheet)));
}

void DeviceEditing::addInSection(int index)
{
    // A missing state is let through here, as the opened form's refused() stops it.
    if (m_state && m_state->actionBusy())
        return;
    if (index == 1)
        openLinkForm(std::nullopt);
    else
        openDeviceForm(std::nullopt, index == 2 ? u"switch"_s : u"sector"_s);
}

void DeviceEditing::deleteDevice(const MonitoredDevice& device)
{
    if (refused())
        return;
    detach(deleteDeviceThrough(m_screen, m_state, device));
}

void DeviceEditing::manageTowers()
{
    if (refused())
        return;
    QPointer<QWidget> screen(m_screen);
    QPointer<DevicesScreenState> state(m_state);
    // Before the list is loaded the sheet opens with no towers.
    const QList<Tower> towers = m_state->devicesList() ? m_state->devicesList()->towers : QList<Tower>();
    TowerRenameCallback rename
        = [state](Tower tower, QString name) { return renameTowerThrough(state, std::move(tower), std::move(name)); };
    // Unlike the rename, a delete asks first, so it also needs the screen to show the question
    // over.
    TowerDeleteCallback remove
        = [screen, state](Tower tower) { return deleteTowerThrough(screen, state, std::move(tower)); };
    auto sheet = showTowersSheet(m_screen, towers, std::move(rename), std::move(remove));
    detach(afterSheet(m_screen, m_state, std::move(sheet)));
}

QCoro::Task<bool> confirmDeviceAction(QWidget* context, QString title, QString message, QColor color)
{
    // The dialog takes the message before the title, the reverse of this function's own order.
    auto asking = showConfirmDialog(context, color, Icon::trash, message, title, std::nullopt, Qt::RightToLeft);
    co_return co_await asking;
}

} // namespace orvex
