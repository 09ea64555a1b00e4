/*
 * Shows one sector's screen: a top bar over a loading page, an error page or a scrolling list that
 * holds the header, job panel, notice, tab bar and the open tab's page. The screen state holds the
 * data and runs the actions; its `changed` signal leads to rebuild(), and `jobChanged` to the
 * lighter refreshJobParts(). Blocks are placed by key along with the value they show, so one whose
 * value is unchanged can stay as it is. Card callbacks go back to the state, which asks the user
 * through the confirmations set in the constructor. buildFrame() has to come before the other
 * steps, and the list parts need a diagnosis.
 */
#include "app/sectors/ui/sector_fix_screen.h"

#include "app/base/detach.h"
#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/layout_reset.h"
#include "app/kit/page_frames.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/sectors/sector_fix_request.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sector_fix_views.h"
#include "app/sectors/ui/keyed_column.h"
#include "app/sectors/ui/sector_fix_cards.h"
#include "app/sectors/ui/sector_fix_pieces.h"
#include "app/sectors/ui/sector_fix_sheets.h"
#include "app/sectors/ui/sector_pieces.h"
#include "app/sectors/ui/sectors_style.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace sv = sectorview;
namespace sui = sectorui;

namespace {

// The state is returned without a parent, and the screen's constructor adopts it. The client and
// the language are asked for again at each call, and the client is null once the controller is
// gone. Whether the user is a collector is read once, here, so a later change of user does not
// reach this state.
SectorFixScreenState* fixStateOf(AppController* controller, const SectorFixRequest& request)
{
    QPointer<AppController> guard(controller);
    const bool collector = controller && controller->state().user && controller->state().user->isCollector();
    return new SectorFixScreenState(
        request.id, request.name, request.ip,
        [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; },
        [] { return LanguageScope::current().code(); }, collector, appClock());
}

// An error leaves the switch and shares the return below with values outside the enumerators, so
// an unknown kind shows as an error.
ToastType toastTypeOf(SectorToast kind)
{
    switch (kind) {
    case SectorToast::success:
        return ToastType::success;
    case SectorToast::info:
        return ToastType::info;
    case SectorToast::warning:
        return ToastType::warning;
    case SectorToast::error:
        break;
    }
    return ToastType::error;
}

// The reading-mode pill of the top bar, sized once for its label. It has no setters: refreshPill()
// compares label() and colour() with the wanted ones and puts a new pill in place when they
// differ.
class ModePill final : public QWidget
{
public:
    ModePill(const QString& label, const QColor& colour) : m_label(label), m_colour(colour)
    {
        setObjectName(u"sf-mode"_s);
        setAccessibleName(label);
        setFixedHeight(26);
        // The 34 px are 24 before the text for the dot, 4 of slack in the text box and 6 after it.
        // A label 40 px wide gives a pill of 74 px, with the text box from 24 to 68.
        setFixedWidth(QFontMetrics(appFont(11.5, 800)).horizontalAdvance(label) + 34);
    }
    QString label() const { return m_label; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(style::withAlpha(m_colour, 0.12));
        p.setPen(QPen(style::withAlpha(m_colour, 0.40), 1));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Mirrors a left-to-right position, so the dot leads the label in a right-to-left layout
        // as well.
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        const QRect dot = place(9, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_colour, 0.3));
        p.drawEllipse(QPointF(dot.center().x() + 0.5, height() / 2.0), 5, 5);
        p.setBrush(m_colour);
        p.drawEllipse(QPointF(dot.center().x() + 0.5, height() / 2.0), 3, 3);
        p.setFont(appFont(11.5, 800));
        p.setPen(m_colour);
        p.drawText(place(24, width() - 30), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_colour;
};

class TabButton final : public QAbstractButton
{
public:
    TabButton(const QString& label, bool selected) : m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setLabel(label);
    }
    void setLabel(const QString& label)
    {
        if (label == text())
            return;
        setText(label);
        setAccessibleName(label);
        // Measured in the bold face that the selected tab is drawn with, though other tabs are
        // drawn lighter. The width therefore does not depend on the selection, and the tabs beside
        // it stay still when it changes.
        setFixedWidth(QFontMetrics(appFont(13, 800)).horizontalAdvance(label) + 28);
    }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setFont(appFont(13, m_selected ? 800 : 600));
        p.setPen(m_selected ? c.accent : c.secondaryText);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

// The four tabs over the pill of the open one, which slides to a new tab over 300 ms on the
// standard ease curve (at once with reduced motion, or while the strip is hidden).
class TabStrip final : public QWidget
{
public:
    static constexpr std::chrono::milliseconds kSlide{300};

    // A click reports its index through `pick` and changes nothing in the strip itself. The
    // selection and the pill move when the owner answers with moveTo(), which lets two strips be
    // kept in step.
    TabStrip(const QStringList& labels, int current, std::function<void(int)> pick)
        : m_slide(new ValueAnimation(this, current)), m_current(current)
    {
        setObjectName(u"sf-tab-strip"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 5, 0, 5);
        row->setSpacing(4);
        for (int i = 0; i < labels.size(); ++i) {
            auto* tab = new TabButton(labels[i], i == current);
            tab->setObjectName(u"sf-tab-%1"_s.arg(i));
            connect(tab, &QAbstractButton::clicked, this, [pick, i] { pick(i); });
            row->addWidget(tab);
            m_tabs.append(tab);
        }
        row->addStretch(1);
    }
    void setLabels(const QStringList& labels)
    {
        for (int i = 0; i < labels.size() && i < m_tabs.size(); ++i)
            m_tabs[i]->setLabel(labels[i]);
        // The pill is painted from the tabs' geometry, so new label widths concern the strip as
        // well as the buttons.
        update();
    }
    // m_current is the target, while m_slide holds the position on the way there. The labels
    // switch at once and the pill follows; a second call for the same target returns early and
    // leaves a running slide alone.
    void moveTo(int current, bool animate)
    {
        if (current == m_current)
            return;
        m_current = current;
        for (int i = 0; i < m_tabs.size(); ++i)
            m_tabs[i]->setSelected(i == current);
        if (animate && !reducedMotion())
            m_slide->animateTo(current, kSlide, cubicCurve(0.25, 0.1, 0.25, 1.0));
        else
            m_slide->setValue(current);
    }
    bool sliding() const { return m_slide->isRunning(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_tabs.isEmpty())
            return;
        const AppColors& c = appColors();
        // The slide's value is a tab index with a fraction, and the pill is mixed from the two
        // tabs around it. At 1.25, with tab 1 at 100 (60 wide) and tab 2 at 164 (80 wide), its
        // left is 100 + 64 * 0.25 = 116 and its width 60 + 20 * 0.25 = 65. The clamp keeps both
        // indexes inside the list, and on the last tab `to` equals `from`.
        const qreal at = std::clamp<qreal>(m_slide->value(), 0, qreal(m_tabs.size() - 1));
        const int from = int(std::floor(at));
        const int to = std::min<int>(from + 1, int(m_tabs.size()) - 1);
        const qreal t = at - from;
        const QRectF a = m_tabs[from]->geometry();
        const QRectF b = m_tabs[to]->geometry();
        const QRectF pill(
            a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t, a.height());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(style::withAlpha(c.accent, 0.18));
        p.setPen(QPen(style::withAlpha(c.accent, 0.55), 1));
        p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    ValueAnimation* m_slide;
    QList<TabButton*> m_tabs;
    int m_current;
};

// The strip inside a tab bar (the bar is a scroll area around it).
TabStrip* stripOf(QWidget* bar)
{
    // The cast is unchecked, so `bar` must be null or come from buildTabBar(). Null gives null
    // back, which lets callers loop over both bars before they are built.
    auto* scroll = static_cast<QScrollArea*>(bar);
    return scroll ? dynamic_cast<TabStrip*>(scroll->widget()) : nullptr;
}

} // namespace

SectorFixScreen::SectorFixScreen(AppController* controller, const SectorFixRequest& request, QWidget* parent)
    : SectorFixScreen(fixStateOf(controller, request), parent)
{ }

// Takes ownership of `state`, which must not be null. Confirmations and connections are in place
// before the first rebuild(), so an action or a signal from the state finds the screen ready.
SectorFixScreen::SectorFixScreen(SectorFixScreenState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"SectorFix"_s);
    m_state->setParent(this);
    QPointer<SectorFixScreen> self(this);
    SectorFixScreenState::Confirmations confirm;
    // The screen and its language are read before the wait, and nothing touches `self` after it,
    // since the screen can be destroyed while the sheet is open. A screen that is already gone
    // answers with nullopt, which stands for no result.
    confirm.applySheet = [self](ApplyChangeRequest r) -> QCoro::Task<std::optional<ApplyChangeResult>> {
        if (!self)
            co_return std::nullopt;
        auto shown = sui::showApplyChangeSheet(self, std::move(r), self->language());
        co_return co_await shown;
    };
    // Here the answer of a vanished screen is false, so the undo counts as not confirmed.
    confirm.undoDialog = [self](SectorChangeEntry e) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto shown = sui::showUndoDialog(self, std::move(e), self->language());
        co_return co_await shown;
    };
    confirm.scanSheet = [self](ScanSheetRequest r) -> QCoro::Task<std::optional<ScanSettings>> {
        if (!self)
            co_return std::nullopt;
        auto shown = sui::showScanSettingsSheet(self, std::move(r), self->language());
        co_return co_await shown;
    };
    m_state->setConfirmations(std::move(confirm));
    buildFrame();
    connect(m_state, &SectorFixScreenState::changed, this, [this] { rebuild(); });
    connect(m_state, &SectorFixScreenState::jobChanged, this, [this] { refreshJobParts(); });
    connect(m_state, &SectorFixScreenState::toast, this,
        [](const QString& text, SectorToast kind) { showToast(text, toastTypeOf(kind)); });
    connect(m_state, &SectorFixScreenState::tabRequested, this, [this](int tab) { selectTab(tab); });
    followSectorScreen(
        this, [this](bool shown) { m_state->setShown(shown); }, [this] { m_state->start(); }, [this] { restyle(); });
    // Comes last because it fills the widgets, layouts and keyed columns that buildFrame()
    // creates. It also gives the screen something to show before a signal arrives.
    rebuild();
}

SectorFixScreen::~SectorFixScreen() = default;

// Asked for at each use and not stored, so the next rebuild() picks up a changed language.
QString SectorFixScreen::language() const
{
    return LanguageScope::current().code();
}

// Creates the fixed skeleton once; rebuild() and its helpers fill it. The order in which slots
// enter m_list is their order on the screen: header, job panel, notice, tab bar, page. The tab bar
// has a slot of its own, since it is made later and replaced by restyle().
void SectorFixScreen::buildFrame()
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout* barRow = sectorTopBar(column, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_title = plainTextLabel(QString(), 18, 900, c.text);
    m_title->setObjectName(u"sf-title"_s);
    // The title takes the width that is left and asks for none, so a long name cannot push the
    // pill out of the bar. rebuild() shortens the text to match.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    m_address = plainTextLabel(QString(), 11.5, 600, c.secondaryText);
    m_address->setObjectName(u"sf-address"_s);
    titles->addWidget(m_address);
    barRow->addLayout(titles, 1);
    m_pillSlot = new QWidget;
    auto* pillRow = new QHBoxLayout(m_pillSlot);
    pillRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(m_pillSlot, 0, Qt::AlignVCenter);

    m_body = new QStackedWidget;
    m_loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    auto* spinner = new CircularSpinner(30, 2.4);
    spinner->setObjectName(u"sf-fix-loading"_s);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_loading->setProperty("sfLoadingText", true);
    QLabel* reading = wrappedTextLabel(QString(), 13, 600, c.secondaryText);
    reading->setObjectName(u"sf-fix-loading-text"_s);
    reading->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(reading);
    loadingColumn->addStretch(2);
    m_body->addWidget(m_loading);
    m_errorPage = new QWidget;
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_errorPage);

    // m_restoring is set while selectTab() resizes the content and moves the scroll bar itself.
    // The callback then does nothing, so those steps neither append rows nor move the pinned bar
    // halfway through.
    const SectorScrollList list = sectorScrollList(
        u"sf-fix-list"_s, 6, m_state->debouncer(), [this] { return m_restoring; },
        [this](int value, int maximum) {
            if (m_restoring)
                return;
            // More rows are added before the end comes into view. With a maximum of 2000, a value
            // of 1501 adds a batch and 1500 does not.
            if (value > maximum - 500)
                appendRows(kRowBatch);
            placePinnedBar();
        });
    m_scroll = list.scroll;
    m_content = list.content;
    m_list = list.list;
    m_header = new QVBoxLayout;
    m_header->setSpacing(10);
    m_list->addLayout(m_header);
    m_jobSlot = new QWidget;
    m_jobSlot->setObjectName(u"sf-job-slot"_s);
    auto* jobColumn = new QVBoxLayout(m_jobSlot);
    jobColumn->setContentsMargins(0, 0, 0, 0);
    // Without a job the slot is closed to zero height; refreshJobSlot() opens it.
    m_jobSlot->setMaximumHeight(0);
    m_list->addWidget(m_jobSlot);
    m_notice = new QVBoxLayout;
    m_list->addLayout(m_notice);
    m_barSlot = new QVBoxLayout;
    m_list->addLayout(m_barSlot);
    m_page = new QVBoxLayout;
    m_page->setSpacing(10);
    m_list->addLayout(m_page);
    // Each keyed column manages the blocks of one layout, so these three layouts should get their
    // widgets through place(), not by direct calls to addWidget().
    m_headerBlocks = std::make_unique<sui::KeyedColumn>(m_header);
    m_noticeBlocks = std::make_unique<sui::KeyedColumn>(m_notice);
    m_pageBlocks = std::make_unique<sui::KeyedColumn>(m_page);
    // Takes up the free height below a short page, so its blocks stay at the top.
    m_list->addStretch(1);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);
}

// Switches the page and keeps the tab bar where the user sees it. An index outside 0 to 3, or that
// of the open tab, is ignored.
void SectorFixScreen::selectTab(int tab)
{
    if (tab == m_tab || tab < 0 || tab > 3)
        return;
    m_tab = tab;
    // A newly opened tab starts again with one batch of rows; scrolling raises the limit through
    // appendRows().
    m_rowLimit = kRowBatch;
    // Before the first reading the choice is just remembered. buildTabBar() later starts its strip
    // on m_tab, and rebuild() places that tab's page.
    if (!m_state->diagnosis())
        return;
    // The page starts at the tab bar: the header stays scrolled away when it was.
    const int barTop = m_inflowBar ? m_inflowBar->mapTo(m_content, QPoint(0, 0)).y() : 0;
    // Has to be read before the page is replaced: a shorter page lowers the scroll maximum, and
    // the old position would be lost.
    const bool pinned = m_scroll->verticalScrollBar()->value() > barTop;
    for (QWidget* bar : {m_inflowBar, m_pinnedBar})
        if (TabStrip* strip = stripOf(bar))
            strip->moveTo(m_tab, true);
    // Painting is held back while blocks come and go, so the half-changed page does not show.
    m_content->setUpdatesEnabled(false);
    placePage();
    m_content->setUpdatesEnabled(true);
    // Both the resize and setValue() can move the scroll bar, which would run the scroll callback
    // in the middle of this step.
    m_restoring = true;
    // Gives the content its new height now and not at the next layout pass, so that the scroll
    // range fits the new page before the position is set.
    m_content->adjustSize();
    // One pixel past the bar, because placePinnedBar() pins when the value is greater than the
    // bar's top, not equal to it. With the bar at 240 the page goes to 241 and the bar stays
    // pinned. Setting a fixed position also makes the new tab start at its first rows, however far
    // the old one was scrolled.
    if (pinned)
        m_scroll->verticalScrollBar()->setValue(barTop + 1);
    m_restoring = false;
    // Called directly, since the scroll callback was held off during the move.
    placePinnedBar();
}

// Also false while the screen itself is hidden, since isVisible() takes the parents into account.
bool SectorFixScreen::tabBarPinned() const
{
    return m_pinnedBar && m_pinnedBar->isVisible();
}

// Either strip counts, because selectTab() moves the strips of both bars and just one of them may
// be animating.
bool SectorFixScreen::tabSliding() const
{
    for (QWidget* bar : {m_inflowBar, m_pinnedBar})
        if (const TabStrip* strip = stripOf(bar); strip && strip->sliding())
            return true;
    return false;
}

int SectorFixScreen::builtBlocks() const
{
    return m_headerBlocks->built() + m_noticeBlocks->built() + m_pageBlocks->built();
}

// Makes one bar; placeTabBars() calls it twice, for the bar in the list and for its pinned twin.
// It reads the tab labels from the diagnosis, so there must be one.
QWidget* SectorFixScreen::buildTabBar()
{
    // The tabs scroll sideways when the four do not fit.
    auto* bar = new QScrollArea;
    bar->setObjectName(u"sf-tabs"_s);
    bar->setFrameShape(QFrame::NoFrame);
    bar->setWidgetResizable(true);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setFixedHeight(46);
    QPalette pal = bar->palette();
    // The bar and its strip are filled with the page colour because the pinned bar lies over the
    // list; without the fill, rows would show through between the tabs.
    pal.setColor(QPalette::Window, appColors().pageBackground);
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    // The switch is queued, so the page is replaced after the button's click handling has ended.
    // With the screen as the receiver, a queued call is dropped if the screen is destroyed first.
    auto* strip = new TabStrip(sv::tabLabels(*m_state->diagnosis(), language()), m_tab, [this](int i) {
        QMetaObject::invokeMethod(
            this, [this, i] { selectTab(i); }, Qt::QueuedConnection);
    });
    strip->setPalette(pal);
    strip->setAutoFillBackground(true);
    bar->setWidget(strip);
    return bar;
}

// The first call builds both bars; later calls change the labels in place, so a running slide goes
// on. Needs a diagnosis.
void SectorFixScreen::placeTabBars()
{
    if (!m_inflowBar) {
        m_inflowBar = buildTabBar();
        m_barSlot->addWidget(m_inflowBar);
        m_pinnedBar = buildTabBar();
        // The twin is a child of the scroll area outside its layout, so it does not scroll with
        // the content. placePinnedBar() has to set its geometry and visibility by hand.
        m_pinnedBar->setParent(m_scroll);
        m_pinnedBar->hide();
        return;
    }
    const QStringList labels = sv::tabLabels(*m_state->diagnosis(), language());
    for (QWidget* bar : {m_inflowBar, m_pinnedBar})
        stripOf(bar)->setLabels(labels);
}

// Shows how the reading stands, from the diagnosis, the followed job and the refresh error.
// Without a diagnosis the slot is emptied. It runs on full rebuilds and on job changes alike.
void SectorFixScreen::refreshPill()
{
    const std::optional<SectorDiagnosis>& d = m_state->diagnosis();
    if (!d) {
        discardLayoutItems(m_pillSlot->layout());
        m_pill = nullptr;
        return;
    }
    const sv::Line label = sv::readingModeLabel(
        sv::readingMode(*d, m_state->followedJob().has_value(), m_state->refreshError()), language());
    // An equal label and colour leave the pill standing. A null m_pill makes the cast null as well
    // and falls through to building one.
    if (auto* shown = dynamic_cast<ModePill*>(m_pill.data());
        shown && shown->label() == label.text && shown->colour() == sui::roleColor(label.role))
        return;
    discardLayoutItems(m_pillSlot->layout());
    m_pill = new ModePill(label.text, sui::roleColor(label.role));
    m_pillSlot->layout()->addWidget(m_pill);
}

// The light answer to a job change: it redraws the pill and the job panel and leaves header and
// notice alone. The scan button is switched in place, without building the frequency page again.
void SectorFixScreen::refreshJobParts()
{
    ++m_jobRedraws;
    refreshPill();
    refreshJobSlot();
    for (QAbstractButton* button : m_content->findChildren<QAbstractButton*>(u"sf-scan-button"_s))
        button->setEnabled(!m_state->followedJob());
    // The change log is placed again because its undo buttons depend on whether a job is followed;
    // its rows carry that in the value they are compared by.
    if (m_tab == 3 && m_state->diagnosis())
        placePage();
}

// Four cases follow from having a job and having a panel: a new job opens the slot, a continuing
// one swaps the panel at full height, an ended one closes the slot, and with neither nothing
// happens. A job without a diagnosis counts as no job here.
void SectorFixScreen::refreshJobSlot()
{
    const std::optional<SectorFixJob>& job = m_state->followedJob();
    auto* slotColumn = static_cast<QVBoxLayout*>(m_jobSlot->layout());
    const bool hadPanel = slotColumn->count() > 0;
    // An animation from an earlier call is removed first. Stopped before its end it does not emit
    // finished(), so the handler of a closing slot cannot throw away the panel of a job that has
    // just begun.
    if (auto* running = m_jobSlot->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    const bool animate = !reducedMotion() && animationsEnabledFor(this) && isVisible();
    // The slot's height moves between nothing and the panel's own over 200 ms.
    const auto resize = [this, animate](bool grow, std::function<void()> done) {
        if (!animate) {
            m_jobSlot->setMaximumHeight(grow ? QWIDGETSIZE_MAX : 0);
            done();
            return;
        }
        // Closing starts from the height of this moment, so a slot that was already closing goes
        // on from there instead of jumping back to full size.
        const int from = grow ? 0 : m_jobSlot->height();
        // A child of the slot, so the next call finds it by type and deletes it, also when it has
        // already ended.
        auto* animation = new QVariantAnimation(m_jobSlot);
        animation->setDuration(200);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, m_jobSlot, [this, grow, from](const QVariant& v) {
            // Opening asks the layout for its height at each step, so a panel whose size hint
            // changes on the way still ends at the right height. For an 80 px panel, a quarter of
            // the time gives 20 px when opening and 60 px when closing.
            const int full = grow ? m_jobSlot->layout()->sizeHint().height() : from;
            m_jobSlot->setMaximumHeight(int(full * (grow ? v.toDouble() : 1 - v.toDouble())));
        });
        connect(animation, &QVariantAnimation::finished, m_jobSlot, [this, grow, done] {
            // The limit is lifted once the slot is open; left at the last step's height it would
            // cut a panel that grows later.
            m_jobSlot->setMaximumHeight(grow ? QWIDGETSIZE_MAX : 0);
            done();
        });
        animation->start();
    };
    if (job && m_state->diagnosis()) {
        discardLayoutItems(slotColumn);
        slotColumn->addWidget(
            sui::jobPanel(*job, m_state->diagnosis()->isUbnt(), appClock().now().toSecsSinceEpoch(), language()));
        // A progress update replaces the panel's content without opening the slot again. It also
        // ends an opening that was still running, at full height.
        if (hadPanel)
            m_jobSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            resize(true, [] {});
    } else if (hadPanel) {
        // The old panel stays in the slot while it closes and is discarded at the end; otherwise
        // the slot would shrink around nothing.
        resize(false, [this] { discardLayoutItems(m_jobSlot->layout()); });
    }
}

// Throws away the built blocks, bars and pill before rebuilding. Blocks are compared by the values
// they show, not by colours, so after a theme change rebuild() alone would keep widgets that hold
// the old ones.
void SectorFixScreen::restyle()
{
    m_headerBlocks->clear();
    m_noticeBlocks->clear();
    m_pageBlocks->clear();
    for (QWidget* bar : {m_inflowBar, m_pinnedBar})
        if (bar) {
            // deleteLater() waits for the event loop, so the old bars are hidden at once and do
            // not show beside the new ones.
            bar->hide();
            bar->deleteLater();
        }
    // Null pointers tell placeTabBars() to build new bars, and hold off placePinnedBar() until
    // then.
    m_inflowBar = nullptr;
    m_pinnedBar = nullptr;
    discardLayoutItems(m_pillSlot->layout());
    m_pill = nullptr;
    rebuild();
}

// Brings the whole screen in line with the state: direction and colours, the top bar, then one of
// the three pages. It can run as often as the state changes, since keyed blocks with equal values
// are kept.
void SectorFixScreen::rebuild()
{
    ++m_fullRedraws;
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorFixScreenState& s = *m_state;
    // Set on the screen and inherited by its children, among them the painted widgets that mirror
    // themselves by layoutDirection().
    setLayoutDirection(sui::directionOf(lang));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c.pageBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);

    // The address stands in for a missing name. 190 px are set aside for the rest of the bar, but
    // the title gets at least 120: a screen 400 px wide gives it 210, one of 250 gives 120. The
    // name is shortened first and isolated afterwards, so the cut cannot remove the isolation
    // marks.
    m_title->setText(isolatedName(
        QFontMetrics(m_title->font())
            .elidedText(s.name().isEmpty() ? s.ip() : s.name(), Qt::ElideRight, std::max(120, width() - 190))));
    m_title->setAlignment(Qt::AlignVCenter | startAlignment(sui::directionOf(lang)));
    m_address->setText(s.ip());
    readLeftToRight(m_address, sui::directionOf(lang));
    refreshPill();

    // Without a diagnosis the method ends here, on the loading page or the error page. The steps
    // below dereference the diagnosis and must stay after this return.
    if (!s.diagnosis()) {
        if (s.loading()) {
            m_loading->findChild<QLabel*>(u"sf-fix-loading-text"_s)
                ->setText(sui::pick(lang, u"قراءة السكتر…"_s, u"Reading the sector…"_s));
            m_body->setCurrentWidget(m_loading);
        } else {
            // The message is built anew each time, since the error text may have changed since the
            // last attempt.
            discardLayoutItems(m_errorPage->layout());
            m_errorPage->layout()->addWidget(sectorMessageState(
                Icon::cloudOff, s.errorText(), sectorstyle::red(), lang, [this] { m_state->retryFirstRead(); }));
            m_body->setCurrentWidget(m_errorPage);
        }
        return;
    }
    m_content->setUpdatesEnabled(false);
    placeHeader();
    placeTabBars();
    refreshJobSlot();
    placePage();
    m_content->setUpdatesEnabled(true);
    m_body->setCurrentWidget(m_scroll);
    // Kept rows hold the list's height, so the scroll position stays without a layout pass here.
    placePinnedBar();
}

// Places the blocks above the tab bar. Each column gets its place() calls and then finish(), and
// the notice column is finished even when no notice was placed, so that one from an earlier error
// does not stay.
void SectorFixScreen::placeHeader()
{
    const QString lang = language();
    const SectorFixScreenState& s = *m_state;
    const SectorDiagnosis& d = *s.diagnosis();
    // What the header shows, not the whole reading: a station's signal leaves it standing.
    auto shown = std::make_tuple(d.health, sv::protocolText(d.iface), sv::healthStatusLine(d, lang),
        sv::identityLine(d), sv::healthFigures(d, lang));
    // The builder receives the score shown before, so after a change from 70 to 85 the ring starts
    // at 70. m_shownScore is therefore updated after this call, not before it; on the first build
    // it is empty.
    m_headerBlocks->place(u"health"_s, std::move(shown), [&] { return sui::healthHeader(d, m_shownScore, lang); });
    m_shownScore = d.health;
    const QList<SectorRadioBrief> ifaces = sv::qualifyingInterfaces(d);
    // A choice of interface is offered when at least two qualify. The current name is part of the
    // compared value, so picking another one builds the strip again.
    if (ifaces.size() > 1)
        m_headerBlocks->place(u"ifaces"_s, std::make_pair(ifaces, d.iface.name), [&] {
            return sui::interfaceStrip(
                ifaces, d.iface.name, [this](const QString& name) { m_state->pickInterface(name); }, lang);
        });
    m_headerBlocks->finish();
    if (!s.refreshError().isEmpty()) {
        // The time of the last reading is part of the text and so of the compared value; when its
        // wording changes, the notice is built again.
        const QString notice = s.refreshError()
            + sui::pick(lang, u" تُعرض آخر قراءة ("_s, u" Showing the last reading ("_s) + s.lastReadText() + u")."_s;
        m_noticeBlocks->place(u"notice"_s, notice, [&] {
            return sui::noticeRow(
                sectorstyle::red(), Icon::cloudOff, notice, sui::pick(lang, u"أعد المحاولة"_s, u"Try again"_s),
                [this] { m_state->retryRefresh(); }, lang);
        });
    }
    m_noticeBlocks->finish();
}

// Places the open tab's blocks in the order they appear. The value given to place() must hold
// whatever the block shows or depends on, or a change would leave an outdated block standing.
// Builders capture locals by reference and so have to run inside place(); the callbacks they hand
// to cards live longer and carry copies and `self` instead. Needs a diagnosis.
void SectorFixScreen::placePage()
{
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorFixScreenState& s = *m_state;
    const SectorDiagnosis& d = *s.diagnosis();
    sui::KeyedColumn& page = *m_pageBlocks;
    // The change log's rows meet along its line.
    m_page->setSpacing(m_tab == 3 ? 0 : 10);
    // Guards the callbacks: one that fires after the screen is gone does nothing.
    QPointer<SectorFixScreen> self(this);
    const auto toFrequencyTab = [self] {
        if (self)
            self->selectTab(SectorFixScreenState::kFrequencyTab);
    };
    const auto applyFix = [self](SectorFix fix) {
        // The state's actions are coroutines that can wait for a sheet or the network, so they are
        // detached and the click returns at once.
        if (self)
            detach(self->m_state->applyFix(std::move(fix)));
    };
    const auto move = [self](qint64 f) {
        if (self)
            detach(self->m_state->changeFrequency(f));
    };
    switch (m_tab) {
    case 0: {
        // The cause card comes first and rules out the all-clear card, even if both conditions
        // hold.
        if (sv::showsCauseCard(d))
            page.place(u"cause"_s, *d.plan, [&] {
                return sui::likelyCauseCard(
                    *d.plan,
                    [self](SectorPlanStep step) {
                        if (self)
                            detach(self->m_state->runStep(std::move(step)));
                    },
                    lang);
            });
        else if (sv::showsAllClear(d))
            page.place(u"all-clear"_s, d.settling, [&] { return sui::allClearCard(d.settling, lang); });
        if (sv::showsFixAll(d)) {
            const QString label = sv::fixAllLabel(d, lang);
            page.place(u"fix-all"_s, label, [&]() -> QWidget* {
                auto* all = new sui::Button(sui::Button::Kind::filled, label, c.accent, Icon::doneAll);
                all->setObjectName(u"sf-fix-all"_s);
                all->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                connect(all, &QAbstractButton::clicked, this, [self] {
                    if (self)
                        detach(self->m_state->fixAll());
                });
                return all;
            });
        }
        // Findings that are not serious are gathered here and placed after the loop. For a note, a
        // serious finding and another note, the page shows the finding's card first and then one
        // list of two notes.
        QList<SectorIssue> notes;
        QStringList notesSeen;
        for (const SectorIssue& issue : d.findings) {
            // This text can change while the finding itself does not, so it is compared along with
            // it, for the single cards and for the notes.
            const QString seen = sv::lastSeenLine(issue, d.readAt, lang);
            if (!sv::isSerious(issue.sev)) {
                notes.append(issue);
                notesSeen.append(seen);
                continue;
            }
            const bool fixOnly = sv::issueIsFixOnly(d, issue);
            page.place(u"finding-"_s + issue.id, std::make_tuple(issue, seen, fixOnly), [&] {
                std::function<void()> fix;
                // The fix is copied into the callback, which can be clicked long after this loop
                // and its reference to the issue have ended.
                if (issue.fix)
                    fix = [applyFix, f = *issue.fix] { applyFix(f); };
                std::function<void()> scan;
                if (issue.action == u"scan")
                    scan = toFrequencyTab;
                QWidget* card = sui::issueCard(issue, d.readAt, fixOnly, fix, scan, lang);
                card->setObjectName(u"finding-"_s + issue.id);
                return card;
            });
        }
        if (!notes.isEmpty()) {
            // Built again for other notes, the list stays open when it was.
            const auto* before = dynamic_cast<const sui::NotesList*>(page.widget(u"notes"_s));
            // Read before place(), because building the list again replaces the widget that knows
            // whether it was open.
            const bool open = before && before->expanded();
            page.place(u"notes"_s, std::make_pair(notes, notesSeen), [&] {
                auto* list = new sui::NotesList(notes, d.readAt, applyFix, toFrequencyTab, lang);
                if (open)
                    list->toggle();
                return list;
            });
        }
        const QString footerText = sv::footerLine(s.lastReadText(), lang);
        page.place(u"footer"_s, footerText, [&] {
            QLabel* footer = wrappedTextLabel(footerText, 11, 500, c.secondaryText);
            footer->setObjectName(u"sf-footer"_s);
            footer->setAlignment(Qt::AlignCenter);
            return footer;
        });
        break;
    }
    case 1: {
        if (s.clientItems().isEmpty()) {
            // A constant 0 as the value marks a block whose content does not vary with the
            // reading, so there is nothing to compare.
            page.place(u"clients-empty"_s, 0, [&] {
                return sectorMessageState(Icon::people,
                    sui::pick(lang, u"لا يوجد مشتركون متصلون بهذا السكتر الآن."_s,
                        u"No clients are connected to this sector right now."_s),
                    c.secondaryText, lang);
            });
            break;
        }
        if (s.chosenIface().isEmpty())
            page.place(u"clients-note"_s, 0, [&] {
                QLabel* note = sui::text(
                    sui::pick(lang, u"الإشارة وCCQ وSNR من قراءات آخر 3 دقائق، فلا تقفز مع كل قراءة."_s,
                        u"Signal, CCQ and SNR are over the last 3 minutes of readings, so they do not jump with every read."_s),
                    11.5, 500, c.secondaryText, lang);
                note->setObjectName(u"sf-clients-note"_s);
                return note;
            });
        const QList<SectorClientItem>& items = s.clientItems();
        // m_rowLimit may exceed the list and is cut to its size here. With 30 clients and a limit
        // of 20, rows 0 to 19 are placed.
        const int end = std::min<int>(int(items.size()), m_rowLimit);
        for (int i = 0; i < end; ++i) {
            const SectorClientItem& item = items[i];
            // Keyed by address, a row belongs to its client even when the order of the list
            // changes. A client without an address is keyed by its position, and the "#" keeps
            // such keys apart from those with an address.
            const QString key = item.station.mac.isEmpty() ? u"client#%1"_s.arg(i) : u"client-"_s + item.station.mac;
            page.place(key, std::make_tuple(item, d.isUbnt(), d.airos),
                [&] { return sui::clientRow(item, d.isUbnt(), d.airos, lang); });
        }
        break;
    }
    case 2: {
        const std::optional<SectorScan>& scan = s.shownScan();
        // A missing or stale scan hides the advice, the spectrum map and the ranking. The scan
        // card is placed either way and receives the scan as it is.
        const bool fresh = scan && !sv::scanIsStale(scan);
        const qint64 current = d.iface.frequency;
        if (std::any_of(
                d.findings.cbegin(), d.findings.cend(), [](const SectorIssue& i) { return i.id == u"off-grid"; }))
            page.place(u"off-grid"_s, 0, [&] {
                return sui::noticeRow(sectorstyle::amber(), Icon::warning,
                    sui::pick(lang, u"التردد الحالي خارج الشبكة القياسية."_s,
                        u"The current frequency is off the standard grid."_s),
                    QString(), {}, lang);
            });
        const bool jobFollowed = s.followedJob().has_value();
        // jobFollowed is compared so that a rebuilt page has the right button state; between
        // rebuilds, refreshJobParts() switches the button directly.
        page.place(u"scan"_s, std::make_tuple(scan, s.scanAgeText(), jobFollowed), [&] {
            return sui::scanCard(
                scan, s.scanAgeText(), jobFollowed,
                [self] {
                    if (self)
                        detach(self->m_state->startScan());
                },
                lang);
        });
        if (fresh) {
            // A scan of the current frequency alone gets its own card and, further down, no
            // spectrum map. The two cards have separate keys, so one cannot be taken for the other
            // when the scope changes.
            const bool currentOnly = scan->scope == u"current";
            page.place(currentOnly ? u"current-frequency"_s : u"advice"_s,
                std::make_tuple(*scan, current, s.scanAgeText()), [&] {
                    return currentOnly ? sui::currentFrequencyCard(*scan, move, lang)
                                       : sui::adviceCard(*scan, current, s.scanAgeText(), move, lang);
                });
            if (!scan->errors.isEmpty())
                page.place(u"scan-errors"_s, scan->errors, [&] {
                    auto* errors = new QWidget;
                    auto* errorColumn = new QVBoxLayout(errors);
                    errorColumn->setContentsMargins(0, 0, 0, 0);
                    for (const QString& e : scan->errors)
                        errorColumn->addWidget(sui::badge(e, sectorstyle::amber(), Icon::warning), 0,
                            startAlignment(sui::directionOf(lang)));
                    return errors;
                });
        }
        if (!d.tower.isEmpty()) {
            const qint64 now = appClock().now().toSecsSinceEpoch();
            // Only a stale sibling shows its age. The others get an empty text, so passing time
            // alone does not change their part of the compared value.
            QStringList ages;
            for (const TowerSibling& t : d.tower)
                ages.append(t.relation == u"stale" ? formatTimeAgo(t.readAt, now, lang) : QString());
            page.place(u"tower"_s, std::make_tuple(d.tower, d.iface, ages),
                [&] { return sui::towerFrequencyCard(d, now, lang); });
        }
        if (fresh && scan->scope != u"current") {
            page.place(u"spectrum-title"_s, 0,
                [&] { return sui::sectionTitle(sui::pick(lang, u"خريطة الطيف"_s, u"Spectrum map"_s), lang); });
            const auto span = sv::spectrumSpan(current, d.iface.channelWidth);
            page.place(u"spectrum"_s, std::make_tuple(*scan, current, span),
                [&] { return sui::spectrumMapCard(*scan, current, span, lang); });
        }
        if (fresh && !scan->ranking.isEmpty()) {
            page.place(u"rank-title"_s, 0,
                [&] { return sui::sectionTitle(sui::pick(lang, u"ترتيب الترددات"_s, u"Frequencies ranked"_s), lang); });
            // The marks are independent of each other: one row can be the current, the cleanest
            // and the suggested frequency at once, and without a suggestion or a best entry that
            // mark is absent.
            const std::optional<qint64> suggested = sv::suggestedFrequency(scan);
            const int shown = sv::rankingShownCount(int(scan->ranking.size()), s.rankingExpanded());
            for (int i = 0; i < shown; ++i) {
                const FrequencyRank& r = scan->ranking[i];
                const bool isCurrent = r.freq == current;
                const bool cleanest = scan->best && scan->best->freq == r.freq;
                const bool isSuggested = suggested && *suggested == r.freq;
                // Keyed by frequency and not by rank, so a row is still matched after a new scan
                // reorders the list.
                page.place(u"rank-%1"_s.arg(r.freq), std::make_tuple(r, isCurrent, cleanest, isSuggested), [&] {
                    std::function<void()> tap;
                    // The current frequency gets no tap action, as there is nothing to move to.
                    if (!isCurrent)
                        tap = [move, f = r.freq] { move(f); };
                    return sui::rankRow(r, isCurrent, cleanest, isSuggested, tap, lang);
                });
            }
            // Offered while some rows are held back. The size of the ranking is the compared value
            // because it is the number on the button.
            if (shown < scan->ranking.size())
                page.place(
                    u"rank-all"_s, int(scan->ranking.size()),
                    [&]() -> QWidget* {
                        auto* all = new sui::Button(sui::Button::Kind::text,
                            sui::pick(lang, u"عرض كل الترددات (%1)"_s, u"Show every frequency (%1)"_s)
                                .arg(scan->ranking.size()),
                            c.accent);
                        all->setObjectName(u"sf-rank-all"_s);
                        connect(all, &QAbstractButton::clicked, this, [self] {
                            if (self)
                                self->m_state->setRankingExpanded(true);
                        });
                        return all;
                    },
                    Qt::AlignHCenter);
        }
        break;
    }
    // Stands for tab 3, the change log, since selectTab() lets no index above it through.
    default: {
        const QList<ChangeLogItem>& items = s.changeItems();
        if (items.isEmpty()) {
            page.place(u"history-empty"_s, 0, [&] {
                return sectorMessageState(Icon::history,
                    sui::pick(
                        lang, u"لا توجد عمليات على هذا السكتر بعد."_s, u"Nothing has been done on this sector yet."_s),
                    c.secondaryText, lang);
            });
            break;
        }
        const int end = std::min<int>(int(items.size()), m_rowLimit);
        const bool jobFollowed = s.followedJob().has_value();
        for (int i = 0; i < end; ++i) {
            const ChangeLogItem& item = items[i];
            const bool first = i == 0;
            // Compared with the whole list, not with `end`. With 30 entries and 20 rows placed,
            // row 19 is not the last one, so the line runs on below it and the row need not change
            // when more are appended.
            const bool last = i == items.size() - 1;
            // No undo is offered while a job is followed. As part of the compared value, this
            // makes the row change when the job begins or ends.
            const bool undoable = !jobFollowed && item.entry.canRevert;
            page.place(u"change-%1"_s.arg(item.entry.id), std::make_tuple(item, first, last, undoable), [&] {
                std::function<void()> undo;
                if (undoable)
                    undo = [self, entry = item.entry] {
                        if (self)
                            detach(self->m_state->revertChange(entry));
                    };
                return sui::changeLogRow(item, first, last, undo, lang);
            });
        }
        break;
    }
    }
    // Stands after the switch so that the empty pages, which leave by `break`, reach it too. A
    // return inside a case would skip it and leave the previous tab's blocks unfinished.
    page.finish();
}

// Called from scrolling near the end. Just the client list and the change log are limited in rows,
// so other tabs return early. The page is placed again with the higher limit, and rows already
// there have equal values. With 30 rows and a limit of 20, a batch of 20 raises the limit to 40,
// and the next call returns because nothing is left.
void SectorFixScreen::appendRows(int count)
{
    if (!m_state->diagnosis() || (m_tab != 1 && m_tab != 3))
        return;
    const qsizetype rows = m_tab == 1 ? m_state->clientItems().size() : m_state->changeItems().size();
    if (m_rowLimit >= rows)
        return;
    m_rowLimit += count;
    placePage();
}

// Shows the twin bar at the top of the viewport once the bar in the list has scrolled past it.
// With that bar at 240, a scroll value of 240 still shows it whole and 241 pins the twin. Does
// nothing until both bars exist.
void SectorFixScreen::placePinnedBar()
{
    if (!m_pinnedBar || !m_inflowBar)
        return;
    const int top = m_inflowBar->mapTo(m_content, QPoint(0, 0)).y();
    const bool pin = m_scroll->verticalScrollBar()->value() > top;
    // The viewport's rectangle is in the scroll area's coordinates, which are also those of the
    // pinned bar as its child. The page padding is taken off on both sides to line it up with the
    // bar in the list.
    const QRect viewport = m_scroll->viewport()->geometry();
    m_pinnedBar->setGeometry(viewport.left() + style::kPagePadding, viewport.top(),
        viewport.width() - 2 * style::kPagePadding, m_inflowBar->height());
    m_pinnedBar->setVisible(pin);
    // Raised above the viewport, a sibling inside the scroll area that could otherwise cover it.
    if (pin)
        m_pinnedBar->raise();
}

// No layout manages the pinned bar, so its width has to be set again whenever the screen's size
// changes.
void SectorFixScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePinnedBar();
}

} // namespace orvex
