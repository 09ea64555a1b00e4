/*
 * Shows the monitored devices in groups, each with a switch for its alerts. A
 * MonitoredDevicesState holds the devices, the error and the loading and busy flags, and the page
 * redraws from it whenever it signals a change. refresh() picks one of four stacked pages:
 * spinner, error, empty or list. The list is rebuilt only after a load, while other changes update
 * the existing rows in place. Loads start on the first show, from the refresh button or from the
 * error page's retry.
 */
#include "app/devices/ui/monitored_devices_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/monitored_devices.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/net/session_context.h"
#include "app/session/app_controller.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The stretches of 1 and 2 put the child above the middle: with 300 px to spare, 100 go above it
// and 200 below. The box becomes the child's parent through the layout.
QWidget* centred(QWidget* child)
{
    auto* box = new QWidget;
    box->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

} // namespace

MonitoredDevicesPage::MonitoredDevicesPage(AppController& controller, QWidget* parent)
    : PageFrame(appText(LanguageScope::current().code(), "monitored_devices_title"), parent),
      m_controller(&controller),
      m_language(LanguageScope::current().code())
{
    setObjectName(u"MonitoredDevicesPage"_s);
    setLayoutDirection(Qt::RightToLeft);
    // The client is looked up on each call, not stored, so the state uses the session's current
    // one. Once the controller is gone, the guard turns the lookup into null instead of a dangling
    // access.
    QPointer<AppController> guard(&controller);
    m_state = new MonitoredDevicesState(
        [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; }, this);
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });

    auto* reload = new IconButton(Icon::refresh, 22, this);
    reload->setObjectName(u"refresh"_s);
    reload->setToolTip(appText(m_language, "refresh"));
    connect(reload, &QAbstractButton::clicked, this, [this] { detach(m_state->load()); });
    appBar()->setActions({reload});

    const AppColors& c = appColors();
    m_stack = new QStackedWidget;
    auto* spinner = new CircularSpinner(28, 2.6);
    spinner->setColor(c.accent);
    m_spinnerPage = centred(spinner);
    auto* error = new ErrorRetryView(
        {}, [this] { detach(m_state->load()); }, ErrorRetryView::Look::roomy);
    error->setObjectName(u"error"_s);
    m_errorPage = centred(error);
    auto* emptyBox = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    auto* glyph = new IconLabel(Icon::devices, 40, emptyBox);
    glyph->setColor(c.secondaryText);
    emptyColumn->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* emptyText = plainTextLabel(appText(m_language, "monitored_no_devices"), 14, 700, c.secondaryText);
    emptyText->setObjectName(u"emptyText"_s);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    m_emptyPage = centred(emptyBox);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_listPage = scroll;
    for (QWidget* page : {m_spinnerPage, m_errorPage, m_emptyPage, m_listPage})
        m_stack->addWidget(page);
    setBody(m_stack);
    connect(m_state, &MonitoredDevicesState::changed, this, &MonitoredDevicesPage::refresh);
    // Selects the page that fits the initial state, since no signal has been sent yet.
    refresh();
}

// Only the first show starts a load; showing the page again later keeps the data it has.
void MonitoredDevicesPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    // The zero timer lets the show event finish before the load changes pages. With `this` as
    // context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { detach(m_state->load()); });
}

// One id may map to several rows, so callers must update all of them. Rows already destroyed have
// become null and are left out.
QList<MonitoredDeviceRow*> MonitoredDevicesPage::rowsOf(const QString& id) const
{
    QList<MonitoredDeviceRow*> out;
    for (const QPointer<MonitoredDeviceRow>& row : m_rows.values(id))
        if (row)
            out.append(row);
    return out;
}

// The order of the checks matters: loading hides an old error, and an error hides old devices.
// m_wasLoading remembers that a load was seen, and each way a load can end clears it, so one load
// causes at most one rebuild.
void MonitoredDevicesPage::refresh()
{
    if (m_state->loading()) {
        m_wasLoading = true;
        m_stack->setCurrentWidget(m_spinnerPage);
        return;
    }
    if (!m_state->error().isEmpty()) {
        m_wasLoading = false;
        // The retry view sits inside the centring box, so it has to be looked up as a child of the
        // page.
        m_errorPage->findChild<ErrorRetryView*>()->setMessage(m_state->error());
        m_stack->setCurrentWidget(m_errorPage);
        return;
    }
    if (m_state->devices().isEmpty()) {
        m_wasLoading = false;
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    // A finished load builds the list; a switch's change only updates its rows.
    if (m_wasLoading) {
        m_wasLoading = false;
        buildList();
    }
    // Runs after a rebuild as well, because buildList() doesn't set the busy state of the rows it
    // creates.
    for (const MonitoredDevice& device : m_state->devices())
        for (MonitoredDeviceRow* row : rowsOf(device.id)) {
            row->setDevice(device.title(), device.ipAddress, device.type, device.alertMonitored);
            row->setBusy(m_state->isBusy(device.id));
        }
    m_stack->setCurrentWidget(m_listPage);
}

void MonitoredDevicesPage::buildList()
{
    const AppColors& c = appColors();
    // Emptied before the old rows are deleted at the end, so the map refers only to rows of the
    // new list.
    m_rows.clear();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    for (const MonitoredEntry& entry : monitoredEntries(m_state->devices())) {
        switch (entry.kind) {
        case MonitoredEntry::Kind::help: {
            QLabel* help = wrappedTextLabel(appText(m_language, "monitored_help"), 12, 500, c.secondaryText);
            help->setObjectName(u"help"_s);
            column->addWidget(help);
            break;
        }
        case MonitoredEntry::Kind::header: {
            column->addSpacing(12);
            QLabel* header
                = plainTextLabel(appText(m_language, monitoredCategoryLabel(entry.title)), 11.5, 800, c.secondaryText);
            QFont font = header->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            header->setFont(font);
            header->setObjectName(u"header:"_s + entry.title);
            column->addWidget(header);
            column->addSpacing(6);
            break;
        }
        case MonitoredEntry::Kind::device: {
            // A copy, because the switch handler below outlives the list of entries. The handler
            // passes on the device as it was at build time, with the new switch position as a
            // separate argument.
            const MonitoredDevice device = *entry.device;
            auto* row = new MonitoredDeviceRow;
            row->setObjectName(u"monitored-device-"_s + device.id);
            row->setDevice(device.title(), device.ipAddress, device.type, device.alertMonitored);
            row->setOnChanged([this, device](bool monitored) { detach(m_state->toggleMonitored(device, monitored)); });
            m_rows.insert(device.id, row);
            column->addWidget(new GroupedRowFrame(entry.first, entry.last, row));
            break;
        }
        }
    }
    // The scroll area stretches its content to the full view, and this takes up the spare height
    // so that a short list stays at the top.
    column->addStretch(1);
    auto* scroll = static_cast<QScrollArea*>(m_listPage);
    // takeWidget() hands the old content back to the caller, who must delete it; its rows go with
    // it. On the first build it returns null, and deleting null does nothing.
    delete scroll->takeWidget();
    scroll->setWidget(content);
}

} // namespace orvex
