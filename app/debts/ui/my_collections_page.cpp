/*
 * Lists the signed-in user's collection requests and lets one be cancelled while its time runs.
 * load() stores the reply together with the clock offset, startTicker() starts a one-second timer
 * if some request still has time, and rebuild() swaps the whole body view for a spinner, an error
 * with a retry button, or the list. tick() rewrites the countdown labels in place and calls
 * rebuild() only when a row gains or loses its cancel part. cancel() asks first, keeps the id in
 * m_cancelling while the call runs, and then reloads silently. Both coroutines can outlive the
 * screen, so they hold a QPointer to it and test it after waiting.
 */
#include "app/debts/ui/my_collections_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/collectors_api.h"
#include "app/debts/ui/collection_request_tile.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace ds = debts_style;

MyCollectionsScreen::MyCollectionsScreen(AppController* controller, QWidget* parent)
    : PageFrame(translate("col_my_collections"), parent), m_controller(controller), m_language(languageCodeOf())
{
    setObjectName(u"MyCollectionsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    connect(this, &PageFrame::backRequested, this, [this] {
        // When closeRoute() returns false the page hides itself, so the back button has an effect
        // either way.
        if (!closeRoute(this))
            hide();
    });
    auto* host = new QWidget;
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    setBody(host);
    setTimerInterval(m_ticker, 1s);
    connect(&m_ticker, &QTimer::timeout, this, &MyCollectionsScreen::tick);
    // m_loading starts as true, so this first rebuild shows the spinner; the load() that follows
    // finds the flag set and does not rebuild a second time.
    rebuild();
    detach(load());
}

qint64 MyCollectionsScreen::remainingSeconds(const CollectionRequest& request) const
{
    // Worked out from the clock on each call instead of counted down, so a late or skipped tick
    // cannot make the countdown drift.
    return cancelSecondsLeft(request, m_offsetMs, appClock().now());
}

// Returns true for a 401 even when the controller is gone, so callers stop in both cases and show
// no error of their own.
bool MyCollectionsScreen::expireIfUnauthorized(const ApiError& error)
{
    if (error.code != 401)
        return false;
    if (m_controller)
        detach(m_controller->expireSession(error));
    return true;
}

QCoro::Task<> MyCollectionsScreen::load(bool silent)
{
    if (!m_controller)
        co_return;
    QPointer<MyCollectionsScreen> self(this);
    // Only a screen without data goes back to the spinner, as on a retry after a failed first
    // load. A refresh over an existing list leaves the rows in place until the reply comes.
    if (!silent && !m_data && !m_loading) {
        m_loading = true;
        rebuild();
    }
    // Remembered to recognise a reply that belongs to an earlier session: if the token differs
    // after the wait, the result is dropped.
    const QString token = m_controller->sessionToken();
    const CollectorsApi api(m_controller->client());
    auto fetching = api.fetchMyCollections();
    const ApiResult<PendingCollections> result = co_await fetching;
    if (!self || !m_controller || m_controller->sessionToken() != token)
        co_return;
    if (result.isSuccess()) {
        m_data = result.value();
        m_loading = false;
        m_error.reset();
        // Has to be set before startTicker() and rebuild(), since both reach remainingSeconds(),
        // which reads the offset.
        m_offsetMs = serverClockOffsetMs(m_data->serverTime, appClock().now());
        startTicker();
    } else {
        if (expireIfUnauthorized(result.error()))
            co_return;
        m_loading = false;
        const QString message = result.error().message.trimmed();
        // rebuild() shows this text only while there is no data; after a failed refresh the old
        // list stays on screen.
        m_error = message.isEmpty() ? u"Unexpected error"_s : message;
    }
    rebuild();
    emit loaded();
}

// Takes the request by value because the coroutine waits twice, and the row and the m_data entry
// it came from may be replaced meanwhile.
QCoro::Task<> MyCollectionsScreen::cancel(CollectionRequest request)
{
    if (!m_controller || m_cancelling.contains(request.id))
        co_return;
    QPointer<MyCollectionsScreen> self(this);
    // Refers to a member of the screen, so after each wait it may be read only once self has been
    // tested.
    const QString& language = m_language;
    auto asking = showConfirmDialog(
        this, ds::dangerRed(), Icon::cancel, appText(language, "col_cancel_q"), appText(language, "col_cancel"));
    const bool confirmed = co_await asking;
    // The id is looked up again because another cancel of the same request may have started while
    // the dialog was open.
    if (!confirmed || !self || !m_controller || m_cancelling.contains(request.id))
        co_return;
    m_cancelling.insert(request.id);
    // Builds the row again with its cancel button disabled, as listBody() checks m_cancelling.
    rebuild();
    const CollectorsApi api(m_controller->client());
    auto cancelling = api.cancelCollection(request.id);
    const CommandResult result = co_await cancelling;
    if (!self)
        co_return;
    m_cancelling.remove(request.id);
    rebuild();
    if (result.isSuccess()) {
        showToast(appText(language, "col_cancelled"), ToastType::success);
    } else {
        if (expireIfUnauthorized(result.error()))
            co_return;
        const QString message = result.error().message.trimmed();
        showToast(message.isEmpty() ? u"Unexpected error"_s : message, ToastType::error);
    }
    // Runs after a failure too, since the request may have changed on the server; only a 401
    // leaves earlier.
    auto reloading = load(true);
    co_await reloading;
}

void MyCollectionsScreen::startTicker()
{
    // Stopped first, so a reply in which no request has time left ends a ticker started for the
    // previous one.
    m_ticker.stop();
    if (!m_data)
        return;
    for (const CollectionRequest& r : m_data->collections) {
        if (remainingSeconds(r) > 0) {
            m_ticker.start();
            return;
        }
    }
}

void MyCollectionsScreen::tick()
{
    bool any = false;
    bool rowsChanged = false;
    const QString& language = m_language;
    if (m_data) {
        for (const CollectionRequest& r : m_data->collections) {
            const qint64 left = remainingSeconds(r);
            any = any || left > 0;
            const QPointer<QLabel> label = m_countdowns.value(r.id);
            // A label should exist exactly while time is left. With 5 seconds left and a label,
            // only the text changes; at 0 the label is still there, the two sides differ, and the
            // row must be rebuilt without its cancel part.
            if ((left > 0) != !label.isNull()) {
                rowsChanged = true;
            } else if (label) {
                label->setText(appText(language, "col_cancel_left").replace(u"%s"_s, countdownText(left)));
            }
        }
    }
    if (!any)
        m_ticker.stop();
    if (rowsChanged)
        rebuild();
    emit ticked();
}

QList<CollectionRequestTile*> MyCollectionsScreen::tiles() const
{
    // Searches the current view only, because a replaced one can live on until its deleteLater()
    // is carried out.
    return m_view ? m_view->findChildren<CollectionRequestTile*>() : QList<CollectionRequestTile*>();
}

QString MyCollectionsScreen::countdownOf(const QString& id) const
{
    const QPointer<QLabel> label = m_countdowns.value(id);
    return label ? label->text() : QString();
}

QString MyCollectionsScreen::emptyText() const
{
    if (!m_view)
        return {};
    auto* label = m_view->findChild<QLabel*>(u"emptyText"_s);
    return label ? label->text() : QString();
}

void MyCollectionsScreen::rebuild()
{
    auto* scroll = qobject_cast<QScrollArea*>(m_view.data());
    const int scrolled = scroll ? scroll->verticalScrollBar()->value() : 0;
    // Emptied before listBody() fills it again, so no entry points at a label of the old view.
    m_countdowns.clear();
    QWidget* next = nullptr;
    if (m_loading && !m_data) {
        auto* box = new QWidget;
        box->setObjectName(u"loadingView"_s);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new CircularSpinner(30, 3), 0, Qt::AlignCenter);
        next = box;
    } else if (m_error && !m_data) {
        auto* retry = new RetryButton;
        retry->setObjectName(u"retryButton"_s);
        QPointer<MyCollectionsScreen> self(this);
        connect(retry, &QAbstractButton::clicked, this, [self] {
            if (self)
                detach(self->load());
        });
        next = collectionsEmptyView(Icon::cloudOff, *m_error, 100, retry);
    } else {
        next = listBody();
    }
    if (QWidget* old = m_view.data()) {
        // The old view is not deleted on the spot: rebuild() can run inside the click of its own
        // retry button.
        old->hide();
        old->deleteLater();
    }
    body()->layout()->addWidget(next);
    m_view = next;
    if (auto* list = qobject_cast<QScrollArea*>(next)) {
        list->verticalScrollBar()->setValue(scrolled);
        QPointer<MyCollectionsScreen> self(this);
        installPullToRefresh(list, [self] {
            if (self)
                detach(self->load());
        });
    }
}

QWidget* MyCollectionsScreen::listBody()
{
    const QString& language = m_language;
    if (!m_data || m_data->collections.isEmpty())
        return collectionsEmptyView(Icon::receipt, appText(language, "col_empty_mine"), 120);
    QList<QWidget*> rows;
    for (const CollectionRequest& r : m_data->collections) {
        const qint64 left = remainingSeconds(r);
        QWidget* actions = nullptr;
        // For whole seconds this is the same test as the left > 0 in tick(). If the two disagreed,
        // tick() would find a mismatch and rebuild the list every second.
        if (left >= 1) {
            actions = new QWidget;
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            QLabel* countdown
                = plainTextLabel(appText(language, "col_cancel_left").replace(u"%s"_s, countdownText(left)), 12.5, 700,
                    appColors().amber);
            countdown->setObjectName(u"countdown"_s);
            row->addWidget(countdown, 1);
            auto* cancel = new CollectionActionButton(
                appText(language, "col_cancel"), Icon::cancel, ds::dangerRed, CollectionActionButton::Look::text);
            cancel->setObjectName(u"cancelButton"_s);
            cancel->setEnabled(!m_cancelling.contains(r.id));
            QPointer<MyCollectionsScreen> self(this);
            // The request is captured by value, as a reload replaces m_data while this button may
            // still be on screen.
            connect(cancel, &QAbstractButton::clicked, this, [self, r] {
                if (self)
                    detach(self->cancel(r));
            });
            row->addWidget(cancel);
            m_countdowns.insert(r.id, countdown);
        }
        rows << new CollectionRequestTile(r, false, actions, m_language);
    }
    return collectionsList(rows);
}

} // namespace orvex
