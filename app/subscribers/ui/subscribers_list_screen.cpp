/*
 * Runs the subscribers list page: it picks a view, narrows it by search text, search field, day
 * window and sort options, and shows the result as cards. Loaded data sits in m_shown as an
 * immutable shared view that is replaced, not edited. A change of any choice updates its member
 * and ends in rebuildList, which asks m_display for the rows, hands them to m_list and then lets
 * syncChrome refresh the title, count, chips and stack page. Loads, sheets and subscriber pages
 * are coroutines started with detach; after each wait they check that the screen still exists
 * before they touch its members.
 */
#include "app/subscribers/ui/subscribers_list_screen.h"

#include "app/base/data_workers.h"
#include "app/kit/page_table.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_session.h"
#include "app/nano/nano_sheet_request.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/subscribers/ui/subscriber_card.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/chip_strip.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/guide_tour.h"
#include "app/kit/icons.h"
#include "app/kit/page_frames.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/payment_hand_over.h"
#include "app/subscribers/ui/subscriber_details_sheet.h"
#include "app/subscribers/ui/subscriber_list_viewport.h"
#include "app/subscribers/ui/subscriber_page.h"
#include "app/subscribers/ui/subscribers_list_controls.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Plain text format matters because Qt labels otherwise guess the format, and a text that looks
// like markup would be rendered as rich text. The label has no parent until a layout takes it.
QLabel* plainLabel(const QString& text, qreal size, int weight)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, weight));
    return label;
}

// HexArgb keeps the alpha of the colour, which name() alone would drop. The call replaces the
// label's whole style sheet, so repeated calls do not pile up.
void setLabelColour(QLabel* label, const QColor& colour)
{
    label->setStyleSheet(u"color:%1;background:transparent;"_s.arg(colour.name(QColor::HexArgb)));
}

// Without a user both callers turn the missing name into an empty string, so loading and saving
// the options still agree on one key.
std::optional<QString> usernameOf(const std::optional<SessionUser>& user)
{
    if (!user)
        return std::nullopt;
    return user->username;
}

} // namespace

// The order counts here. build() makes the widgets that later steps dereference, the stored
// choices must be read before the first rebuildList so that the first rows already follow them,
// and a view already held in the subscribers state is shown at once instead of waiting for a load.
SubscribersListScreen::SubscribersListScreen(AppController& controller, const QString& view, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_view(view)
{
    setObjectName(u"subscribersList"_s);
    setLayoutDirection(textDirectionOf());
    // The background is filled in paintEvent, not by a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    build();
    loadStoredChoices();
    const SubscribersState& state = subscribersOf(controller.registry()).state();
    if (state.views.contains(m_view))
        m_shown = std::make_shared<const SubscriberView>(state.views.value(m_view));
    onStateChanged();
    // Runs before the first rebuildList, so the first cards are made with the debt texts already
    // known.
    followDebtTexts();
    connect(&controller, &AppController::changed, this, [this] { onStateChanged(); });
    if (SubscribersNotifier* subscribers = controller.registry().part<SubscribersNotifier>())
        connect(subscribers, &SubscribersNotifier::debtTextsChanged, this, [this] {
            // Every change of the debts list would make the texts of thousands of debtors again for
            // a list nobody sees (the debts tab is where payments are made): it follows on showing.
            if (isVisible())
                followDebtTexts();
            else
                m_debtTextsStale = true;
        });
    rebuildWindowRow();
    rebuildList(Rebuild::toTop);
    // Its anchors are the first card's, so it waits until a card is on screen.
    installScreenTours(this, &controller, {subscriberCardTour()});
}

SubscribersListScreen::~SubscribersListScreen() = default;

// Creates the widgets and their connections. The texts that depend on the view, such as title,
// count and placeholder, are filled by syncChrome, and the day chips by rebuildWindowRow.
void SubscribersListScreen::build()
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: back, the view's icon and label in its colour, the count, refresh and tune.
    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 0, 8, 0);
    barRow->setSpacing(6);
    barRow->addWidget(new PageBackButton);
    m_titleIcon = new IconLabel(Icon::people, 22);
    barRow->addWidget(m_titleIcon);
    m_title = plainLabel({}, 17, 800);
    m_title->setMinimumWidth(40);
    barRow->addWidget(m_title, 0);
    m_count = plainLabel({}, 12.5, 800);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(30);
    m_count->setFixedHeight(24);
    barRow->addWidget(m_count);
    barRow->addStretch(1);
    auto* reload = new IconButton(Icon::refresh, 22);
    reload->setToolTip(translate("refresh"));
    reload->setAccessibleName(translate("refresh"));
    // A reload by hand bypasses the cached copy and takes the loaded order as it comes, going back
    // to the top. F5 does the same.
    connect(reload, &QAbstractButton::clicked, this, [this] { detach(refresh(false, true)); });
    barRow->addWidget(reload);
    m_tune = new ListTuneButton;
    connect(m_tune, &QAbstractButton::clicked, this, [this] { detach(openTuneSheet()); });
    barRow->addWidget(m_tune);
    new GuideAnchor(u"subs.tune"_s, m_tune);
    column->addWidget(bar);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, [this] { detach(refresh(false, true)); });

    // The views row.
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(12, 2, 12, 2);
    chipRow->setSpacing(8);
    for (const SubscriberViewOption& o : subscriberViewOptions()) {
        auto* chip = new ListChip(o.icon, translate(o.labelKey), o.color());
        // syncChrome compares this property with m_view to mark the chosen chip, so it has to hold
        // the same key that the click passes to selectView.
        chip->setProperty("view", o.view);
        connect(chip, &QAbstractButton::clicked, this, [this, key = o.view] { selectView(key); });
        chipRow->addWidget(chip);
        m_viewChips.append(chip);
    }
    chipRow->addStretch(1);
    column->addWidget(new ChipStrip(chips));
    column->addSpacing(8);

    // The search row.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(8);
    m_menu = new SearchFieldMenu;
    m_menu->setFixedHeight(44);
    connect(m_menu, &SearchFieldMenu::fieldSelected, this, &SubscribersListScreen::selectSearchField);
    searchRow->addWidget(m_menu);
    m_search = new QLineEdit;
    m_search->setFixedHeight(44);
    m_search->setFont(appFont(14, 500));
    m_search->setClearButtonEnabled(true);
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2 it is 40 by
    // 40 pixels and still painted as 20 by 20, which keeps the glyph sharp.
    QPixmap glyph(QSize(20, 20) * devicePixelRatioF());
    glyph.setDevicePixelRatio(devicePixelRatioF());
    glyph.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter gp(&glyph);
        paintIcon(gp, QRectF(0, 0, 20, 20), Icon::search, c.secondaryText, 19);
    }
    m_search->addAction(QIcon(glyph), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:0 8px;}"
                            "QLineEdit:focus{border:1.5px solid %4;}"_s.arg(
                                c.card.name(), c.text.name(), c.border.name(), c.accent.name()));
    // This also fires when the text is set from code, so setSearchText must cope with being called
    // back from its own setText.
    connect(m_search, &QLineEdit::textChanged, this, &SubscribersListScreen::setSearchText);
    searchRow->addWidget(m_search, 1);
    column->addLayout(searchRow);

    // The window row of the two time-bound views: the label, then the day chips under it.
    m_windowRow = new QWidget;
    auto* windowColumn = new QVBoxLayout(m_windowRow);
    windowColumn->setContentsMargins(0, 8, 0, 0);
    windowColumn->setSpacing(6);
    auto* windowHead = new QHBoxLayout;
    windowHead->setContentsMargins(14, 0, 14, 0);
    windowHead->setSpacing(6);
    m_windowIcon = new IconLabel(Icon::hourglassEmpty, 18);
    windowHead->addWidget(m_windowIcon);
    m_windowLabel = plainLabel({}, 13, 700);
    setLabelColour(m_windowLabel, c.secondaryText);
    windowHead->addWidget(m_windowLabel, 1);
    windowColumn->addLayout(windowHead);
    auto* windowChips = new QWidget;
    auto* windowChipRow = new QHBoxLayout(windowChips);
    windowChipRow->setContentsMargins(12, 0, 12, 0);
    windowChipRow->setSpacing(6);
    // The stretch stays the last item: rebuildWindowRow inserts the chips by index in front of it,
    // which packs them at the leading edge.
    windowChipRow->addStretch(1);
    // rebuildWindowRow and revealChosenWindow find this strip again as the QScrollArea under
    // m_windowRow, and the former casts the layout of its content to QHBoxLayout. A second scroll
    // area in the row or another layout type would break them.
    windowColumn->addWidget(new ChipStrip(windowChips));
    column->addWidget(m_windowRow);
    column->addSpacing(8);

    // The thin bar of a forced reload, or an empty strip of the same height.
    m_progressStrip = new QWidget;
    // The height belongs to the strip, so hiding or showing the bar inside it does not move the
    // list by three pixels.
    m_progressStrip->setFixedHeight(3);
    auto* stripLayout = new QVBoxLayout(m_progressStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new LinearProgressBar;
    m_progress->setFixedHeight(3);
    m_progress->hide();
    stripLayout->addWidget(m_progress);
    column->addWidget(m_progressStrip);

    m_stack = new QStackedWidget;
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    m_list = new SubscriberListViewport;
    connect(m_list, &SubscriberListViewport::cardTapped, this,
        [this](const Subscriber& s) { detach(openDetailsSheet(s)); });
    connect(m_list, &SubscriberListViewport::optionsRequested, this,
        [this](const Subscriber& s) { detach(openSubscriberPage(s)); });
    connect(m_list, &SubscriberListViewport::rowsEntered, this, &SubscribersListScreen::rowsEntered);
    connect(m_list, &SubscriberListViewport::rowsLeft, this, &SubscribersListScreen::rowsLeft);
    connect(m_list, &SubscriberListViewport::nanoTapped, this, &SubscribersListScreen::openNanoSheet);
    // New reads wait while the list moves.
    connect(m_list, &SubscriberListViewport::scrolled, this, [this] {
        if (m_nanoReadings)
            m_nanoReadings->notifier().holdWhileScrolling();
    });
    auto* emptyPage = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(24, 160, 24, 24);
    auto* emptyIcon = new IconLabel(Icon::search, 40);
    emptyIcon->setColor(style::withAlpha(c.secondaryText, 0.6));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* empty = plainLabel(translate("no_results"), 15, 600);
    empty->setObjectName(u"noResults"_s);
    empty->setAlignment(Qt::AlignCenter);
    setLabelColour(empty, c.secondaryText);
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(1);
    // syncChrome picks the pages by index, so the order is fixed: 0 the spinner, 1 the list, 2 the
    // empty page.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_list);
    m_stack->addWidget(emptyPage);
    column->addWidget(m_stack, 1);
}

// Reads the search field and the sort options back from the local store. The options key is built
// from the username while the search field key is not, so the field is shared by all users of the
// store. Missing, unknown or unparsable values leave the members as they were.
void SubscribersListScreen::loadStoredChoices()
{
    if (!m_controller)
        return;
    LocalStore& store = m_controller->store();
    if (const auto mode = store.text(QString::fromLatin1(storekeys::pppSearchMode)))
        if (const auto field = searchFieldFromKey(*mode))
            m_field = *field;
    const QString key = pppListPrefsKey(usernameOf(m_controller->state().user).value_or(QString()));
    if (const auto stored = store.text(key); stored && !stored->isEmpty()) {
        const auto json = parseJson(stored->toUtf8());
        if (json && json->is_object())
            m_options = PppListViewOptions::fromJson(json->get_object());
    }
    m_menu->setField(m_field);
    m_tune->setOptions(m_options);
}

// Brings a change of router to the nano readings. It does not reload the list.
void SubscribersListScreen::onStateChanged()
{
    if (!m_controller)
        return;
    syncNanoFocus();
}

// Takes over the notifier's debt texts and passes them to the cards. The stale mark is cleared
// first, because this call is the catching up that showEvent waits for.
void SubscribersListScreen::followDebtTexts()
{
    m_debtTextsStale = false;
    SubscribersNotifier* subscribers = m_controller ? m_controller->registry().part<SubscribersNotifier>() : nullptr;
    if (!subscribers)
        return;
    const QHash<QString, QString>& texts = subscribers->debtTexts();
    // Equal texts end here, so an announcement without a real change does not touch the cards.
    if (texts == m_debtTexts)
        return;
    m_debtTexts = texts;
    m_list->setCardExtras(m_options.showNotes, m_debtTexts);
}

// Gathers the choices that decide which rows appear and in what order. A new choice of that kind
// has to be added here, or m_display will not know of it.
DisplayInputs SubscribersListScreen::inputs() const
{
    DisplayInputs in;
    in.view = m_view;
    in.query = m_query;
    in.field = m_field;
    in.windowDays = windowDays();
    in.options = m_options;
    return in;
}

// Any view other than "recently_expired" reads the expiring window, also those without a window
// row. selectWindow writes by the same test, and the two must stay in step.
int SubscribersListScreen::windowDays() const
{
    return m_view == u"recently_expired" ? m_recentWindow : m_expiringWindow;
}

// Works on the view that the last rebuildList gave to m_display, with the current time, so
// time-bound views may differ slightly from the rows drawn earlier.
QList<Subscriber> SubscribersListScreen::displayedSubscribers()
{
    return m_display.subscribers(inputs(), appClock().now());
}

QString SubscribersListScreen::titleText() const
{
    return translate(viewOptionFor(m_view).labelKey);
}

// With a search or a day window the number is that of the rows on screen; otherwise it is the
// total the loaded view carries. For a view with a total of 800, a query matching 12 rows gives
// "12" and an empty query gives "800". An empty string, before any view is there, makes syncChrome
// hide the badge.
QString SubscribersListScreen::countText() const
{
    if (!m_shown)
        return {};
    if (!m_query.isEmpty() || isWindowView(m_view))
        return QString::number(m_list->rowCount());
    return QString::number(m_shown->total);
}

// Recomputes the rows from the current choices and redraws what depends on them. It makes no
// request itself, so it can follow each keystroke. `how` decides whether the list keeps its scroll
// position or jumps to the top.
void SubscribersListScreen::rebuildList(Rebuild how)
{
    m_display.setView(m_shown);
    // A view of a few hundred builds its texts on the first keystroke in no time.
    constexpr qsizetype kPrepareAhead = 500;
    // The comparison with m_searchPreparing keeps a second rebuild of the same view from starting
    // a second worker. A view of 499 users never gets here, one of 500 does.
    if (m_shown && m_shown != m_searchPreparing && !m_display.hasSearchTexts()
        && m_shown->users.size() >= kPrepareAhead)
        detach(prepareSearch(m_shown));
    // A search while the worker makes the texts waits the few ms left for them rather than
    // making them a second time on this thread; the field takes the keystroke meanwhile.
    if (!m_query.isEmpty() && m_shown && m_searchPreparing == m_shown && !m_display.hasSearchTexts()) {
        // A jump to the top asked for meanwhile still happens.
        if (m_rebuildAfterTexts != Rebuild::toTop)
            m_rebuildAfterTexts = how;
        // The old rows and the chrome stay until prepareSearch finishes and calls rebuildList with
        // the remembered mode.
        return;
    }
    // This rebuild covers any postponed one, so the texts arriving later need not trigger another.
    m_rebuildAfterTexts.reset();
    m_list->setCardExtras(m_options.showNotes, m_debtTexts);
    const DisplayInputs in = inputs();
    // One moment is used for the whole rebuild, so the test for a pending sort and the rows
    // themselves judge expiry against the same time.
    const QDateTime now = appClock().now();
    const auto hold
        = how == Rebuild::keepPosition ? SubscriberListViewport::Hold::position : SubscriberListViewport::Hold::top;
    // The screen's first frame shows a large view's first cards in order without waiting for the
    // whole sort, which follows right after that frame.
    constexpr qsizetype kSortAfterFirstFrame = 2000;
    constexpr int kFirstFrameRows = 64;
    // m_painted limits the shortcut to the time before the first paint: a view of 2000 users or
    // more that still needs sorting gets its first 64 rows now, and paintEvent schedules the full
    // rebuild through m_sortAfterFirstFrame. After the first paint the full rows are computed
    // directly.
    if (!m_painted && m_shown && m_shown->users.size() >= kSortAfterFirstFrame && m_display.waitsForSort(in, now)) {
        m_list->setRows(m_shown, m_display.firstRowsInOrder(in, now, kFirstFrameRows), hold);
        m_sortAfterFirstFrame = true;
    } else {
        m_list->setRows(m_shown, m_display.rows(in, now), hold);
    }
    // Has to come after setRows, since the count and the choice between list and empty page read
    // the list's new row count.
    syncChrome();
}

// Builds the search texts of one view on the data workers and returns to this thread to store
// them. The shared pointer is held by the coroutine and the worker, so the view outlives a
// replacement of m_shown, and being const it does not change while the worker reads it.
QCoro::Task<> SubscribersListScreen::prepareSearch(std::shared_ptr<const SubscriberView> view)
{
    m_searchPreparing = view;
    QPointer<SubscribersListScreen> guard(this);
    QFuture<std::shared_ptr<const SubscriberDisplayList::SearchTexts>> building
        = QtConcurrent::run(&dataWorkers(), [view] { return SubscriberDisplayList::buildSearchTexts(*view); });
    auto texts = co_await building;
    // The screen may have been destroyed while the worker ran; from here on members are used.
    if (!guard)
        co_return;
    // If a reload replaced view A by B meanwhile, the mark already names B. Clearing it when A
    // finishes would let the next rebuild start B's texts a second time.
    if (m_searchPreparing == view)
        m_searchPreparing.reset();
    // Texts of a view no longer shown are dropped by the list.
    m_display.setSearchTexts(view, std::move(texts));
    // The mode is passed by value, which matters because rebuildList resets m_rebuildAfterTexts
    // while it runs. If another view is shown by now, the postponed rebuild is left to that view's
    // own texts.
    if (m_rebuildAfterTexts && m_shown == view)
        rebuildList(*m_rebuildAfterTexts);
}

// Rewrites everything around the list from the members, so it can be called at any time after
// build() and needs no knowledge of what changed.
void SubscribersListScreen::syncChrome()
{
    const SubscriberViewOption option = viewOptionFor(m_view);
    const QColor colour = option.color();
    m_titleIcon->setIcon(option.icon);
    m_titleIcon->setColor(colour);
    m_title->setText(translate(option.labelKey));
    setLabelColour(m_title, colour);
    const QString count = countText();
    m_count->setVisible(!count.isEmpty());
    m_count->setText(count);
    m_count->setStyleSheet(
        u"QLabel{color:%1;background:%2;border:1px solid %3;border-radius:12px;padding:0 8px;}"_s.arg(colour.name(),
            style::withAlpha(colour, 0.14).name(QColor::HexArgb),
            style::withAlpha(colour, 0.45).name(QColor::HexArgb)));
    for (ListChip* chip : std::as_const(m_viewChips))
        chip->setSelected(chip->property("view").toString() == m_view);
    const bool window = isWindowView(m_view);
    // The time-bound views hide the field menu and show the general placeholder, but m_field keeps
    // its value and comes back with the next ordinary view.
    m_menu->setVisible(!window);
    m_menu->setField(m_field);
    m_search->setPlaceholderText(
        translate(window || m_field == SearchField::all ? "search_name_user_phone" : searchFieldLabelKey(m_field)));
    m_tune->setOptions(m_options);
    m_progress->setVisible(m_refreshing);
    // Loading goes first, so that "no results" does not appear while the first answer is still on
    // its way.
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_list->rowCount() > 0 ? 1 : 2);
}

// Replaces the day chips with those of the current view. Views without a window lose their chips
// and hide the row.
void SubscribersListScreen::rebuildWindowRow()
{
    const bool window = isWindowView(m_view);
    m_windowRow->setVisible(window);
    for (ListChip* chip : std::as_const(m_windowChips)) {
        // deleteLater leaves the old chips in the layout until the event loop runs; hiding them
        // keeps them from being seen or taking up room beside the new ones.
        chip->hide();
        chip->deleteLater();
    }
    m_windowChips.clear();
    if (!window)
        return;
    const SubscriberViewOption option = viewOptionFor(m_view);
    m_windowIcon->setIcon(option.icon);
    m_windowIcon->setColor(option.color());
    m_windowLabel->setText(translate(m_view == u"expiring_soon" ? "expiring_within" : "expired_within_last"));
    auto* strip = m_windowRow->findChild<QScrollArea*>();
    auto* row = static_cast<QHBoxLayout*>(strip->widget()->layout());
    int at = 0;
    for (int days : windowChoicesOf(m_view)) {
        // One day has a text of its own; other values put the number before the word, so 7 gives
        // "7" followed by the translated "days".
        const QString text = days == 1 ? translate("one_day") : QString::number(days) + u' ' + translate("days");
        auto* chip = new ListChip(std::nullopt, text, option.color());
        chip->setProperty("days", days);
        chip->setSelected(days == windowDays());
        connect(chip, &QAbstractButton::clicked, this, [this, days] { selectWindow(days); });
        // Counting up from 0 keeps the order of the choices and puts the new chips before the
        // stretch and before old ones still waiting for deletion.
        row->insertWidget(at++, chip);
        m_windowChips.append(chip);
    }
    strip->setFixedHeight(40);
    revealChosenWindow();
}

void SubscribersListScreen::revealChosenWindow()
{
    auto* strip = m_windowRow->findChild<QScrollArea*>();
    for (ListChip* chip : std::as_const(m_windowChips)) {
        if (!chip->isSelected())
            continue;
        // Once the strip has laid the chips out: the chosen window stays in view wherever it sits.
        QTimer::singleShot(0, strip, [strip, chosen = QPointer<ListChip>(chip)] {
            // The chip may be gone when the timer fires, because a change of view in between
            // replaces the chips.
            if (chosen)
                strip->ensureWidgetVisible(chosen, 12, 0);
        });
    }
}

QWidget* SubscribersListScreen::searchMenu() const
{
    return m_menu;
}

// Loads the current view and shows it. `cached` accepts a copy up to ten seconds old, otherwise
// the load is forced. `reorder` takes the loaded order and goes to the top; without it the new
// data is merged into the order on screen and the position is kept. Nothing happens without a
// router.
QCoro::Task<> SubscribersListScreen::refresh(bool cached, bool reorder)
{
    QPointer<AppController> controller = m_controller;
    if (!controller || controller->state().routerId.isEmpty())
        co_return;
    // The view and router are remembered because both can change during the wait; afterwards they
    // tell whether the answer still belongs to the screen.
    const QString view = m_view;
    const QString routerId = controller->state().routerId;
    // With nothing to show the spinner page appears, a forced reload over an existing list shows
    // just the thin bar, and a cached load over a list shows neither.
    if (!m_shown)
        m_loading = true;
    else if (!cached)
        m_refreshing = true;
    syncChrome();
    QPointer<SubscribersListScreen> guard(this);
    std::optional<std::chrono::milliseconds> maxAge;
    if (cached)
        maxAge = 10s;
    SubscribersNotifier* subscribers = controller->registry().part<SubscribersNotifier>();
    if (!subscribers)
        co_return;
    auto loadCall = subscribers->loadSubscriberView(view, !cached, maxAge);
    const std::optional<SubscriberView> loaded = co_await loadCall;
    if (!guard || !controller)
        co_return;
    // Another view or router took the screen meanwhile: its own load answers for it.
    if (m_view != view || controller->state().routerId != routerId)
        co_return;
    m_loading = false;
    m_refreshing = false;
    Rebuild how = Rebuild::keepPosition;
    if (loaded) {
        if (reorder) {
            m_shown = std::make_shared<const SubscriberView>(*loaded);
            how = Rebuild::toTop;
        } else {
            // Stays empty on a first load, when there is no earlier order to keep.
            std::optional<SubscriberView> old;
            if (m_shown)
                old = *m_shown;
            m_shown = std::make_shared<const SubscriberView>(mergeKeepingOrder(old, *loaded));
        }
    } else if (const SubscribersState& held = subscribersOf(controller->registry()).state();
               !m_shown && held.views.contains(view)) {
        // The load failed and nothing is on screen, so a copy held in the state is better than an
        // empty page. If a list is already shown, a failure leaves it in place.
        m_shown = std::make_shared<const SubscriberView>(held.views.value(view));
    }
    m_display.dropMemo();
    rebuildList(how);
}

// Switches to another view, keeping the search and the options. A held copy appears immediately;
// without one m_shown is empty and refresh turns on the spinner. Either way a forced load follows,
// merged into the order already shown.
void SubscribersListScreen::selectView(const QString& view)
{
    if (view == m_view || !m_controller)
        return;
    // Set before the steps below, because the window row, the inputs and refresh all read m_view.
    m_view = view;
    if (SubscribersNotifier* subscribers = m_controller->registry().part<SubscribersNotifier>())
        subscribers->selectSubscriberListView(view);
    const SubscribersState& state = subscribersOf(m_controller->registry()).state();
    m_shown = state.views.contains(view) ? std::make_shared<const SubscriberView>(state.views.value(view)) : nullptr;
    rebuildWindowRow();
    rebuildList(Rebuild::toTop);
    detach(refresh(false, false));
}

// Each time-bound view remembers its own window, so switching between them loses neither choice.
// The window filters data already loaded, hence a rebuild without a request.
void SubscribersListScreen::selectWindow(int days)
{
    if (days == windowDays())
        return;
    (m_view == u"recently_expired" ? m_recentWindow : m_expiringWindow) = days;
    for (ListChip* chip : std::as_const(m_windowChips))
        chip->setSelected(chip->property("days").toInt() == days);
    revealChosenWindow();
    rebuildList(Rebuild::toTop);
}

// Compares trimmed texts, so typing a space after "ali" changes nothing and starts no rebuild.
void SubscribersListScreen::setSearchText(const QString& text)
{
    const QString query = text.trimmed();
    if (query == m_query)
        return;
    // Stored before setText below: that call emits textChanged, which comes back into this method
    // and must find the query already equal to stop there.
    m_query = query;
    if (m_search->text().trimmed() != query)
        m_search->setText(text);
    rebuildList(Rebuild::toTop);
}

// The choice is stored at once. The menu's face follows through syncChrome at the end of
// rebuildList.
void SubscribersListScreen::selectSearchField(SearchField field)
{
    if (field == m_field)
        return;
    m_field = field;
    if (m_controller)
        m_controller->store().setText(QString::fromLatin1(storekeys::pppSearchMode), searchFieldKey(field));
    rebuildList(Rebuild::toTop);
}

// Shows the new options and then saves them. Unchanged options return early, without a rebuild or
// a write.
void SubscribersListScreen::applyViewOptions(const PppListViewOptions& options)
{
    if (options == m_options)
        return;
    m_options = options;
    rebuildList(Rebuild::toTop);
    if (!m_controller)
        return;
    // Must be built exactly as in loadStoredChoices, or the saved options would not be found at
    // the next start.
    const QString key = pppListPrefsKey(usernameOf(m_controller->state().user).value_or(QString()));
    m_controller->store().setText(key, writeJsonText(JsonValue(options.toJson())));
    ++m_optionWrites;
}

// The sheet works on its own options, so m_options changes only if it returns a choice; cancelling
// leaves list and store alone.
QCoro::Task<> SubscribersListScreen::openTuneSheet()
{
    QPointer<SubscribersListScreen> guard(this);
    auto sheet = showPppSortSheet(this, m_options);
    const std::optional<PppListViewOptions> chosen = co_await sheet;
    if (!guard || !chosen)
        co_return;
    applyViewOptions(*chosen);
}

// Looks the subscriber up by username in the view shown now and returns a copy, which stays valid
// when a reload replaces m_shown. If the name is no longer there, or no view is loaded, the user
// gets a warning and the caller stops.
std::optional<Subscriber> SubscribersListScreen::findOrWarn(const Subscriber& subscriber)
{
    if (m_shown)
        for (const Subscriber& s : m_shown->users)
            if (s.username == subscriber.username)
                return s;
    showToast(translate("subscriber_state_changed"), ToastType::warning);
    return std::nullopt;
}

// Takes the subscriber by value: a reference from the list's signal could dangle once the
// coroutine is suspended.
QCoro::Task<> SubscribersListScreen::openDetailsSheet(Subscriber subscriber)
{
    if (!m_controller || m_controller->state().routerId.isEmpty())
        co_return;
    const std::optional<Subscriber> record = findOrWarn(subscriber);
    if (!record)
        co_return;
    auto sheet = openSubscriberDetails(this, m_controller->state().routerId, *record, m_controller->client());
    co_await sheet;
}

// Opens the full page of a subscriber and acts on what it returns: a finished action reloads the
// list, a proposed payment is put up for confirmation, and a message is shown as a toast. No
// result means there is nothing to follow up.
QCoro::Task<> SubscribersListScreen::openSubscriberPage(Subscriber subscriber)
{
    QPointer<AppController> controller = m_controller;
    if (!controller || controller->state().routerId.isEmpty())
        co_return;
    const std::optional<Subscriber> record = findOrWarn(subscriber);
    if (!record)
        co_return;
    QPointer<SubscribersListScreen> guard(this);
    // The qualifier is needed because this method has the same name and would hide the free
    // function.
    auto page = orvex::openSubscriberPage(this, controller->state().routerId, *record,
        subscriberPermissionsOf(controller->state().user), controller->client());
    const std::optional<SubscriberActionResult> result = co_await page;
    if (!guard || !controller || !result)
        co_return;
    if (result->done) {
        if (SubscribersNotifier* subscribers = controller->registry().part<SubscribersNotifier>())
            subscribers->forgetSubscriberViewLoadTimes();
        // Not awaited, so a payment confirmation or a message does not wait for the reload.
        detach(refresh(false, false));
    }
    if (result->payment) {
        auto confirm = confirmProposedPayment(this, controller, *result->payment);
        const std::optional<PaymentAnswerToast> shown = co_await confirm;
        if (!guard)
            co_return;
        // The toast of the payment answer takes the place of the action's own message. Without one
        // the code falls through and shows that message.
        if (shown) {
            showToast(shown->first, shown->second);
            co_return;
        }
    }
    showResultMessage(result->message, result->isError);
}

void SubscribersListScreen::showResultMessage(const QString& message, bool isError)
{
    if (message.trimmed().isEmpty())
        return;
    // A refusal is never shown as a success.
    showToast(message, isError ? ToastType::warning : ToastType::success);
}

// Connects the screen to the nano readings and settings; either may be null, and cards are then
// bound without what is missing. Each call adds new connections, so calling it again with the same
// objects would make every signal act twice.
void SubscribersListScreen::setNano(NanoReadingsSession* readings, NanoSettingsHolder* settings)
{
    m_nanoReadings = readings;
    m_nanoSettings = settings;
    if (readings) {
        // Setups, identities and login flags decide the targets; a new notifier rebinds every tile.
        connect(readings, &NanoReadingsSession::versionChanged, this, [this] { m_list->rebindCards(); });
        connect(readings, &NanoReadingsSession::replaced, this, [this] {
            m_list->rebindCards();
            syncNanoFocus();
        });
    }
    if (settings) {
        connect(settings, &NanoSettingsHolder::changed, this, [this] {
            syncNanoFocus();
            m_list->rebindCards();
        });
    }
    m_list->setCardBinder([this](SubscriberCard* card) { bindNanoCard(card); });
    // The constructor ran before these objects were given, so the focus is set here for the
    // current router.
    syncNanoFocus();
}

// Does nothing until the settings are loaded; their changed signal leads back here. An empty
// router id leaves the previous focus standing.
void SubscribersListScreen::syncNanoFocus()
{
    if (!m_nanoReadings || !m_nanoSettings || !m_nanoSettings->value() || !m_controller)
        return;
    const QString routerId = m_controller->state().routerId;
    if (!routerId.isEmpty())
        m_nanoReadings->notifier().setFocus(routerId, u"orvex"_s);
}

// Gives one card its notifier and target. rebindCards is called whenever the inputs of that
// decision change. Without readings or a controller the card is explicitly unbound, so it does not
// keep an earlier binding.
void SubscribersListScreen::bindNanoCard(SubscriberCard* card)
{
    if (!m_nanoReadings || !m_controller) {
        card->bindNano(nullptr, std::nullopt);
        return;
    }
    NanoReadingsNotifier& notifier = m_nanoReadings->notifier();
    const Subscriber& s = card->subscriber();
    const std::optional<NanoSettings> settings = m_nanoSettings ? m_nanoSettings->value() : std::nullopt;
    // An offline subscriber passes an empty address, because the active address in the record
    // belongs to a running session.
    card->bindNano(&notifier,
        nanoTargetFor(s.isOnline ? s.activeAddress : QString(), notifier, m_controller->state().routerId, u"orvex"_s,
            settings, s.username));
}

// Fetches the settings and puts them in the shared holder. A failed request ends quietly and
// leaves the holder as it was.
QCoro::Task<> SubscribersListScreen::loadNanoSettings()
{
    if (!m_controller || !m_nanoSettings)
        co_return;
    QPointer<SubscribersListScreen> guard(this);
    auto request = NanoApi(m_controller->client()).settings();
    const ApiResult<NanoSettings> result = co_await request;
    if (!guard || !m_nanoSettings || result.isFailure())
        co_return;
    const NanoSettings loaded = result.value();
    m_nanoSettings->set(loaded);
    // A manager whose common login names no user is asked for it.
    const std::optional<SessionUser>& user = m_controller->state().user;
    // Collectors are not asked, nor is anyone when a username is already set or there is no
    // current provider scope to open the sheet with.
    if ((user && user->isCollector()) || hasNanoUsername(loaded) || !ProviderScope::hasCurrent())
        co_return;
    auto asking = showNanoSettingsSheet(this, ProviderScope::current(), loaded);
    co_await asking;
}

// Opens the signal page if the notifier has a signal for the subscriber's target, and the setup
// page otherwise. The request carries the same data to both.
void SubscribersListScreen::openNanoSheet(const Subscriber& card)
{
    if (!m_nanoReadings || !m_controller || m_controller->state().routerId.isEmpty())
        return;
    // The card may show an older record: the sheet opens for the one shown now, or not at all.
    const std::optional<Subscriber> record = findOrWarn(card);
    if (!record)
        return;
    const Subscriber& subscriber = *record;
    NanoReadingsNotifier& notifier = m_nanoReadings->notifier();
    const QString routerId = m_controller->state().routerId;
    const QString address = subscriber.isOnline ? subscriber.activeAddress : QString();
    NanoSheetRequest request;
    request.scope = u"orvex"_s;
    request.routerId = routerId;
    request.username = subscriber.username;
    // Subscribers without a name are titled by their username.
    request.displayName = subscriber.subscriberName.isEmpty() ? subscriber.username : subscriber.subscriberName;
    request.target = nanoTargetFor(address, notifier, routerId, u"orvex"_s,
        m_nanoSettings ? m_nanoSettings->value() : std::nullopt, subscriber.username);
    request.sessionAddress = address;
    request.callerId = subscriber.isOnline ? subscriber.callerId : QString();
    // Without a target there is no key to look up, and the request goes out with no reading.
    if (request.target)
        request.reading = notifier.readingFor(request.target->key());
    const bool signal = nanoHasSignal(notifier, request.target);
    if (signal)
        pushPageOrPlaceholder(QString(routes::nanoPanel), appText(u"ar", "nano_signal_title"),
            appText(u"en", "nano_signal_title"), std::move(request));
    else
        pushPageOrPlaceholder(QString(routes::nanoSetup), u"إعداد النانو"_s, u"Nano setup"_s, std::move(request));
}

// Runs at each showing. Debt texts that changed while the screen was hidden are taken over every
// time, while the settings and the first load are started once, guarded by m_started.
void SubscribersListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_debtTextsStale)
        followDebtTexts();
    if (m_started)
        return;
    m_started = true;
    detach(loadNanoSettings());
    // After the first frame: a copy loaded in the last ten seconds is enough.
    QTimer::singleShot(0, this, [this] { detach(refresh(true, false)); });
}

// Fills the background and marks the first frame as painted, which ends the shortened first rows
// in rebuildList.
void SubscribersListScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().pageBackground);
    m_painted = true;
    if (m_sortAfterFirstFrame) {
        // Cleared before the timer is set, so further paints before it fires do not queue the same
        // rebuild again.
        m_sortAfterFirstFrame = false;
        // Once this frame is out; the cards in view stay where they are.
        QTimer::singleShot(0, this, [this] { rebuildList(Rebuild::keepPosition); });
    }
}

// The colours are written into style sheets as text and do not follow a new palette by themselves,
// so syncChrome writes them again. The check of m_title skips events that arrive before the labels
// exist.
void SubscribersListScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && m_title)
        syncChrome();
    QWidget::changeEvent(event);
}

} // namespace orvex
