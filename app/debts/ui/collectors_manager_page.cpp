/*
 * Shows a manager's collection requests, collectors and request history on three tabs and keeps
 * them in step with the server. load() runs three fetches, stores what arrived in optional members
 * and calls rebuild(), which replaces the body with whatever tabBody() makes of those members.
 * Clicks in that body come back through decide() and openEditor(), which call load() again once
 * something may have changed. The coroutines hold a QPointer to the screen and test it after
 * waiting, since the screen can be closed meanwhile. m_busyIds carries a decision under way across
 * rebuilds, and m_changed carries a finished one to the destructor.
 */
#include "app/debts/ui/collectors_manager_page.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/collectors_api.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/collection_request_tile.h"
#include "app/debts/ui/collector_editor.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/haptics.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace ds = debts_style;

namespace {

// One segment of the tab switch; the chosen one is filled with the accent.
class SegmentButton final : public QAbstractButton
{
public:
    explicit SegmentButton(const QString& text)
    {
        setText(text);
        setCheckable(true);
        // Auto-exclusive buttons under one parent uncheck one another, so the segments in a track
        // act as a radio group.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    // The 20 pixels added here exceed the 12 that painting keeps free, so the label is not elided
    // at its hinted width.
    QSize sizeHint() const override { return {QFontMetrics(appFont(13, 800)).horizontalAdvance(text()) + 20, 38}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An unchecked segment paints no ground of its own and lets the track behind it show
        // through.
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 10, 10);
        }
        p.setFont(appFont(13, 800));
        p.setPen(isChecked() ? c.onAccent : c.secondaryText);
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
            QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, width() - 12));
    }
};

// The rounded track behind the segments.
class SegmentTrack final : public QWidget
{
public:
    SegmentTrack() { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        // The half-pixel inset centres the 1-pixel pen on the outermost pixels, which keeps the
        // border sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    }
};

// A message of nothing but spaces counts as missing, so a toast or the error view has some text to
// show.
QString failureText(const ApiError& error)
{
    const QString message = error.message.trimmed();
    return message.isEmpty() ? u"Unexpected error"_s : message;
}

// Climbs the parents and takes the nearest navigator, so a screen inside a nested one pushes its
// editor there. The root navigator is the fallback, and the caller still tests the result for
// null.
AppNavigator* navigatorOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<AppNavigator*>(w))
            return navigator;
    return rootNavigator();
}

} // namespace

// The order matters here: the three segments and the layout of m_host must exist before the first
// rebuild(), which indexes the one and fills the other. m_loading starts as true, so that first
// round shows the spinner while load() runs detached.
CollectorsManagerScreen::CollectorsManagerScreen(AppController* controller, QWidget* parent)
    : PageFrame(translate("collectors"), parent),
      m_controller(controller),
      m_language(languageCodeOf()),
      m_host(new QWidget)
{
    setObjectName(u"CollectorsManagerScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    // When closeRoute() reports false the screen hides itself instead, so going back has an effect
    // either way.
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* track = new SegmentTrack;
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* segment = new SegmentButton(QString());
        segment->setObjectName(u"segment%1"_s.arg(i));
        // The index is captured by value and doubles as the Tab value: segment 1 opens peopleTab.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { setTab(i); });
        segments->addWidget(segment);
        m_segments.append(segment);
    }
    auto* trackRow = new QHBoxLayout;
    trackRow->setContentsMargins(14, 4, 14, 8);
    trackRow->addWidget(track);
    column->addLayout(trackRow);
    auto* hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_host, 1);
    setBody(body);

    rebuild();
    detach(load());
}

// m_controller is a QPointer, so a controller destroyed first reads as null and nothing is
// refreshed. The refresh is detached because a destructor cannot wait for it.
CollectorsManagerScreen::~CollectorsManagerScreen()
{
    // A decision changed the debts; the list behind this screen catches up.
    if (m_changed && m_controller)
        detach(debtsOf(m_controller->registry()).refreshDebts(false));
}

// A list is overwritten only by a successful answer, so a failed reload leaves the earlier rows on
// show. m_error takes the first failure of the pending and collectors calls and is replaced by
// each load that gets this far, which clears an old error after a success. m_loading is not raised
// again, so a reload does not bring the spinner back.
QCoro::Task<> CollectorsManagerScreen::load()
{
    if (!m_controller)
        co_return;
    QPointer<CollectorsManagerScreen> self(this);
    // Read before the first wait, so that the later comparison sets the account that asked against
    // the one signed in when the answers are in.
    const QString token = m_controller->sessionToken();
    const DebtsApi debtsApi(m_controller->client());
    const CollectorsApi collectorsApi(m_controller->client());
    // The three start together; each is awaited in turn.
    auto pendingCall = debtsApi.fetchPendingCollections(false);
    auto collectorsCall = collectorsApi.fetchCollectors();
    auto historyCall = debtsApi.fetchPendingCollections(true);
    const ApiResult<PendingCollections> pendingResult = co_await pendingCall;
    const ApiResult<CollectorsOverview> collectorsResult = co_await collectorsCall;
    const ApiResult<PendingCollections> historyResult = co_await historyCall;
    // Another account's lists are no answer for this one.
    if (!self || !m_controller || m_controller->sessionToken() != token)
        co_return;
    std::optional<QString> error;
    if (pendingResult.isSuccess())
        m_pending = pendingResult.value();
    else
        error = failureText(pendingResult.error());
    if (collectorsResult.isSuccess())
        m_overview = collectorsResult.value();
    else if (!error)
        error = failureText(collectorsResult.error());
    if (historyResult.isSuccess())
        m_history = historyResult.value();
    m_error = error;
    m_loading = false;
    rebuild();
    emit loaded();
}

// Asks, marks the request busy, sends the decision and reloads whether or not it succeeded. The
// parameters are taken by value because the coroutine goes on after the click that supplied them
// has returned.
QCoro::Task<> CollectorsManagerScreen::decide(CollectionRequest request, QString action)
{
    if (!m_controller || m_busyIds.contains(request.id))
        co_return;
    QPointer<CollectorsManagerScreen> self(this);
    const QString& language = m_language;
    const bool confirm = action == u"confirm";
    const QString amount = formatThousands(request.amount) + u' ' + appText(language, "currency_symbol");
    QString question = appText(language, confirm ? "col_mgr_confirm_q" : "col_mgr_reject_q");
    // The placeholders are filled one at a time: the first %s takes the amount, and the second
    // search then finds the one for the name. A text with fewer of them leaves the value out. The
    // reject question is used as it stands.
    if (confirm) {
        if (const qsizetype at = question.indexOf(u"%s"_s); at >= 0)
            question.replace(at, 2, amount);
        if (const qsizetype at = question.indexOf(u"%s"_s); at >= 0)
            question.replace(at, 2, isolatedName(request.collectorName));
    }
    auto asking = showConfirmDialog(this, confirm ? ds::payGreen() : ds::dangerRed(),
        confirm ? Icon::checkCircle : Icon::cancel, question,
        appText(language, confirm ? "col_mgr_confirm" : "col_mgr_reject"));
    const bool confirmed = co_await asking;
    // The dialog can stay open for long, so what was checked before it is checked again. The busy
    // test stops a second dialog for the same request from sending a second decision.
    if (!confirmed || !self || !m_controller || m_busyIds.contains(request.id))
        co_return;
    // The rebuild that follows reads this set and disables both buttons of the request until the
    // reply.
    m_busyIds.insert(request.id);
    rebuild();
    const CollectorsApi api(m_controller->client());
    auto deciding = api.decideCollection(request.id, action, request.routerId);
    const CommandResult result = co_await deciding;
    if (!self)
        co_return;
    // Released on failure as well, so the request's buttons work again and the decision can be
    // retried.
    m_busyIds.remove(request.id);
    if (result.isSuccess()) {
        playHaptic(HapticKind::lightImpact);
        m_changed = true;
        showToast(appText(language, confirm ? "col_mgr_confirmed" : "col_mgr_rejected"), ToastType::success);
    } else {
        showToast(failureText(result.error()), ToastType::error);
    }
    rebuild();
    auto reloading = load();
    co_await reloading;
}

// Waits until the editor's route ends and reloads only if it returned a value that converts to
// true. Closing it with no result leaves the lists alone.
QCoro::Task<> CollectorsManagerScreen::openEditor(Collector collector)
{
    AppNavigator* navigator = navigatorOf(this);
    if (!navigator || !m_controller)
        co_return;
    QPointer<CollectorsManagerScreen> self(this);
    auto* editor = new CollectorEditorScreen(m_controller, collector);
    auto editing = navigator->push(editor);
    const std::optional<QVariant> result = co_await editing;
    if (!self || !result || !result->toBool())
        co_return;
    auto reloading = load();
    co_await reloading;
}

// Out-of-range values are ignored, and so is the current tab, so a click on the chosen segment
// does not rebuild the body.
void CollectorsManagerScreen::setTab(int tab)
{
    if (tab < pendingTab || tab > historyTab || tab == m_tab)
        return;
    m_tab = tab;
    rebuild();
}

// m_view is null while the spinner shows, because rebuild() sets it only when the body is a scroll
// area; the list is then empty.
QList<CollectionRequestTile*> CollectorsManagerScreen::requestTiles() const
{
    return m_view ? m_view->findChildren<CollectionRequestTile*>() : QList<CollectionRequestTile*>();
}

QList<CollectorTile*> CollectorsManagerScreen::collectorTiles() const
{
    return m_view ? m_view->findChildren<CollectorTile*>() : QList<CollectorTile*>();
}

// The label is found by its object name, so the view that shows the text has to keep that name.
QString CollectorsManagerScreen::emptyText() const
{
    if (!m_view)
        return {};
    auto* label = m_view->findChild<QLabel*>(u"emptyText"_s);
    return label ? label->text() : QString();
}

// Renames the segments and swaps the one widget in m_host for a newly built one.
void CollectorsManagerScreen::rebuild()
{
    const QString& language = m_language;
    QString pendingLabel = appText(language, "col_mgr_pending");
    // With three requests waiting the label ends in “ (3)”; with none it has no number.
    if (m_pending && !m_pending->collections.isEmpty())
        pendingLabel += u" ("_s + QString::number(m_pending->collections.size()) + u')';
    const QString labels[] = {pendingLabel, appText(language, "col_mgr_people"), appText(language, "col_mgr_history")};
    for (int i = 0; i < 3; ++i) {
        m_segments[i]->setText(labels[i]);
        // Qt refuses to uncheck the chosen button of an exclusive group. Going from tab 0 to 2,
        // the call for 0 does nothing, and checking 2 then unchecks it.
        m_segments[i]->setChecked(i == m_tab);
    }

    const int scrolled = m_view ? m_view->verticalScrollBar()->value() : 0;
    QWidget* next = nullptr;
    if (m_loading) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new CircularSpinner(30, 3), 0, Qt::AlignCenter);
        next = box;
    } else {
        next = tabBody();
    }
    // The constructor gave m_host this layout, and it holds at most one view, hence the single
    // takeAt(0).
    auto* layout = static_cast<QVBoxLayout*>(m_host->layout());
    if (QLayoutItem* old = layout->takeAt(0)) {
        // Later: the old view may hold the button whose click led here.
        if (QWidget* gone = old->widget()) {
            // Until the event loop deletes it the old view is still a child of m_host, so it is
            // hidden to keep it from showing beside the new one.
            gone->hide();
            gone->deleteLater();
        }
        // A layout item does not own its widget, so it is deleted separately.
        delete old;
    }
    layout->addWidget(next);
    m_view = qobject_cast<QScrollArea*>(next);
    if (m_view) {
        m_view->verticalScrollBar()->setValue(scrolled);
        QPointer<CollectorsManagerScreen> self(this);
        // Each rebuild makes a new scroll area, so the gesture has to be installed again.
        installPullToRefresh(m_view, [self] {
            if (self)
                detach(self->load());
        });
    }
}

// Builds from the stored lists and touches no state; rebuild() puts the result into the layout.
// The error takes over the body only while neither requests nor collectors have loaded, so after
// one good answer a later failure leaves the tabs usable.
QWidget* CollectorsManagerScreen::tabBody()
{
    const QString& language = m_language;
    if (m_error && !m_pending && !m_overview)
        return collectionsEmptyView(Icon::cloudOff, *m_error);

    QList<QWidget*> rows;
    if (m_tab == pendingTab) {
        const QList<CollectionRequest> requests = m_pending ? m_pending->collections : QList<CollectionRequest>();
        if (requests.isEmpty())
            return collectionsEmptyView(Icon::doneAll, appText(language, "col_mgr_no_pending"));
        for (const CollectionRequest& r : requests) {
            auto* actions = new QWidget;
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            const bool busy = m_busyIds.contains(r.id);
            auto* confirm = new CollectionActionButton(
                appText(language, "col_mgr_confirm"), Icon::check, ds::payGreen, CollectionActionButton::Look::filled);
            confirm->setObjectName(u"confirm"_s);
            auto* reject = new CollectionActionButton(appText(language, "col_mgr_reject"), Icon::close, ds::dangerRed,
                CollectionActionButton::Look::outlined);
            reject->setObjectName(u"reject"_s);
            confirm->setEnabled(!busy);
            reject->setEnabled(!busy);
            row->addWidget(confirm, 1);
            row->addWidget(reject, 1);
            QPointer<CollectorsManagerScreen> self(this);
            // The lambda keeps its own copy of the request, since a load() may replace m_pending
            // while the button is on show.
            connect(confirm, &QAbstractButton::clicked, this, [self, r] {
                if (self)
                    detach(self->decide(r, u"confirm"_s));
            });
            connect(reject, &QAbstractButton::clicked, this, [self, r] {
                if (self)
                    detach(self->decide(r, u"reject"_s));
            });
            rows << new CollectionRequestTile(r, true, actions, m_language);
        }
    } else if (m_tab == peopleTab) {
        if (!m_overview || m_overview->collectors.isEmpty())
            return collectionsEmptyView(Icon::group, appText(language, "col_mgr_no_collectors"));
        QLabel* count = plainTextLabel(
            appText(language, "col_mgr_count").replace(u"%s"_s, QString::number(m_overview->collectors.size())), 13,
            700, appColors().secondaryText);
        count->setObjectName(u"collectorsCount"_s);
        alignToStart(count, layoutDirection());
        rows << count;
        for (const Collector& collector : m_overview->collectors) {
            auto* tile = new CollectorTile(collector, m_language);
            QPointer<CollectorsManagerScreen> self(this);
            connect(tile, &CollectorTile::clicked, this, [self, collector] {
                if (self)
                    detach(self->openEditor(collector));
            });
            rows << tile;
        }
    } else {
        const QList<CollectionRequest> requests = m_history ? m_history->collections : QList<CollectionRequest>();
        if (requests.isEmpty())
            return collectionsEmptyView(Icon::history, appText(language, "col_mgr_no_pending"));
        // History rows are given no actions widget, so they carry no confirm and reject buttons.
        for (const CollectionRequest& r : requests)
            rows << new CollectionRequestTile(r, true, nullptr, m_language);
    }
    return collectionsList(rows);
}

} // namespace orvex
