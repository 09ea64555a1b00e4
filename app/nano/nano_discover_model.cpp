/*
 * Keeps the state behind two dialogs, the search for radio addresses and the prompt for the common
 * login, and announces changes through changed(). A search result stays in m_result; the row lists
 * are computed from it on demand, and m_added hides what has been saved since, so saving needs no
 * second search. Both models send their requests from coroutines and hold a QPointer to
 * themselves, because the model may be destroyed while a reply is awaited. A successful save ends
 * in a reset of the shared readings notifier, which makes the lists read again.
 */
#include "app/nano/nano_discover_model.h"

#include "app/base/texts.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_screens_api.h"
#include "app/nano/nano_settings.h"

using namespace Qt::StringLiterals;

namespace orvex {

bool isAddableNanoRow(const NanoDiscoveryRow& row)
{
    return !row.ip.isEmpty() && row.ip != row.savedIp && (row.status == u"found"_s || row.status == u"maybe"_s);
}

NanoDiscoverModel::NanoDiscoverModel(
    std::shared_ptr<BackendClient> client, QString routerId, NanoReadingsNotifier* readings, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_routerId(std::move(routerId)), m_readings(readings)
{ }

// Stricter than isAddableNanoRow: "maybe" rows are left out, so addAllConfirmed does not save them
// and they must be passed to addRows explicitly.
QList<NanoDiscoveryRow> NanoDiscoverModel::confirmedRows() const
{
    QList<NanoDiscoveryRow> rows;
    if (!m_result)
        return rows;
    for (const NanoDiscoveryRow& row : m_result->rows)
        if (row.status == u"found"_s && isAddableNanoRow(row) && !m_added.contains(row.u))
            rows.append(row);
    return rows;
}

QList<NanoDiscoveryRow> NanoDiscoverModel::rowsOf(const QString& status) const
{
    QList<NanoDiscoveryRow> rows;
    if (!m_result)
        return rows;
    for (const NanoDiscoveryRow& row : m_result->rows)
        if (row.status == status)
            rows.append(row);
    return rows;
}

QCoro::Task<> NanoDiscoverModel::findAllNanoRadios()
{
    QPointer<NanoDiscoverModel> self(this);
    m_loading = true;
    m_error.clear();
    emit changed();
    const NanoApi api(m_client);
    auto searching = api.findAll(m_routerId);
    const ApiResult<NanoDiscoveryResult> result = co_await searching;
    if (!self)
        co_return;
    m_loading = false;
    // A failed search leaves the former result in place, so its rows stay available beside the
    // error.
    if (result.isSuccess())
        m_result = result.value();
    else
        m_error = result.error().message;
    emit changed();
}

// The rows come by value because the coroutine needs them again after the wait, when the caller's
// list may be gone.
QCoro::Task<> NanoDiscoverModel::addRows(QList<NanoDiscoveryRow> rows)
{
    if (rows.isEmpty())
        co_return;
    QPointer<NanoDiscoverModel> self(this);
    QList<NanoAddressOf> items;
    for (const NanoDiscoveryRow& row : rows) {
        m_adding.insert(row.u);
        items.append(NanoAddressOf{row.u, row.ip});
    }
    emit changed();
    const NanoApi api(m_client);
    auto adding = api.addFound(m_routerId, items);
    const ApiResult<qint64> result = co_await adding;
    if (!self)
        co_return;
    // The marks go on failure too, so the rows can be tried again; m_added is filled only on
    // success and keeps the others in confirmedRows.
    for (const NanoDiscoveryRow& row : rows)
        m_adding.remove(row.u);
    if (result.isSuccess()) {
        for (const NanoDiscoveryRow& row : rows)
            m_added.insert(row.u, row.ip);
        emit rowsAdded();
    } else {
        m_error = result.error().message;
    }
    emit changed();
    if (result.isSuccess() && m_readings)
        m_readings->reset();
}

QCoro::Task<> NanoDiscoverModel::addAllConfirmed()
{
    if (!m_result || m_addingAll)
        co_return;
    QPointer<NanoDiscoverModel> self(this);
    // Set before the wait so that a second call returns at once; an empty list passes straight
    // through addRows and the flag is cleared again.
    m_addingAll = true;
    emit changed();
    auto adding = addRows(confirmedRows());
    co_await adding;
    if (!self)
        co_return;
    m_addingAll = false;
    emit changed();
}

void NanoDiscoverModel::toggleSetAlready()
{
    m_showSetAlready = !m_showSetAlready;
    emit changed();
}

// m_mode is read from m_initial, not from the parameter, which has been moved from by then; this
// relies on m_initial being declared before m_mode.
NanoLoginPromptModel::NanoLoginPromptModel(std::shared_ptr<BackendClient> client, NanoSettings initial,
    NanoReadingsNotifier* readings, NanoSettingsAccess settings, QObject* parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_initial(std::move(initial)),
      m_readings(readings),
      m_settings(std::move(settings)),
      m_mode(m_initial.mode)
{ }

void NanoLoginPromptModel::setMode(const QString& mode)
{
    // Any text other than "router" becomes "nano", so only these two values can be set here.
    m_mode = mode == u"router"_s ? u"router"_s : u"nano"_s;
    emit changed();
}

QCoro::Task<> NanoLoginPromptModel::save(QString username, QString password)
{
    QPointer<NanoLoginPromptModel> self(this);
    auto submitting = submit(std::move(username), std::move(password));
    const bool kept = co_await submitting;
    if (self && kept)
        emit saved();
}

// False covers a save already running, a blank name, a failed request and a model destroyed
// meanwhile; only the blank name and the failed request leave an error text.
QCoro::Task<bool> NanoLoginPromptModel::submit(QString username, QString password)
{
    if (m_busy)
        co_return false;
    const QString user = username.trimmed();
    if (user.isEmpty()) {
        m_error = translate("nano_missing_settings");
        emit changed();
        co_return false;
    }
    QPointer<NanoLoginPromptModel> self(this);
    m_busy = true;
    m_error.clear();
    emit changed();
    const NanoScreensApi api(m_client);
    auto saving = api.saveNanoLogin(m_mode, password, user);
    const ApiResult<NanoSettings> result = co_await saving;
    if (!self)
        co_return false;
    m_busy = false;
    if (result.isFailure()) {
        m_error = result.error().message;
        emit changed();
        co_return false;
    }
    // The new login is stored before the reset, so that whoever reacts to the emptied readings
    // already finds it.
    m_settings.set(result.value());
    if (m_readings)
        m_readings->reset();
    emit changed();
    co_return true;
}

} // namespace orvex
