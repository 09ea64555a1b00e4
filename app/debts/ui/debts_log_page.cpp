/*
 * Runs a filterable operation log as one screen over an OperationLogState, which holds the query,
 * the rows and the loading and error flags. User input from the header and the list goes into the
 * state; each change of the state comes back through render, which picks one of three stacked
 * views: spinner, list or message. The filter sheets are coroutines that hold the screen weakly
 * and hand their choice to the state. The two concrete pages differ just in their setup and in the
 * fetch function they pass down.
 */
#include "app/debts/ui/debts_log_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/inventory.h"
#include "app/debts/ui/log_entry_card.h"
#include "app/debts/ui/log_filter_sheets.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Opens the month and day sheet with the current query preselected, waits for it and passes the
// choice to the state.
QCoro::Task<> runMonthDayPick(QPointer<OperationLogScreen> screen)
{
    OperationLogState* state = screen->state();
    auto sheet = showLogMonthDaySheet(screen, state->query().month, state->query().day, state->page().months, true);
    const std::optional<LogMonthDayChoice> choice = co_await sheet;
    // The screen may be gone once the sheet closes, so the weak pointer is tested before the state
    // is reached again through it. Without a choice the filters stay as they are.
    if (!screen || !choice)
        co_return;
    screen->state()->pickMonthDay(choice->month, choice->day);
}

// The kinds are taken by value: the coroutine outlives the call that started it, so its frame
// needs a copy of its own.
QCoro::Task<> runKindPick(QPointer<OperationLogScreen> screen, QStringList kinds)
{
    auto sheet = showLogKindPicker(screen, screen->state()->query().kind, kinds);
    const std::optional<QString> kind = co_await sheet;
    if (!screen || !kind)
        co_return;
    screen->state()->pickKind(*kind);
}

} // namespace

// The initializers follow the declaration order of the members. The language must come before the
// header and the list, which are built from it, and the state starts on the month of the app
// clock's current date.
OperationLogScreen::OperationLogScreen(const LogScreenSetup& setup, OperationLogState::Fetch fetch, QWidget* parent)
    : PageFrame(translate(setup.titleKey), parent),
      m_setup(setup),
      m_language(languageCodeOf()),
      m_state(new OperationLogState(std::move(fetch), monthKeyOf(appClock().now().date()), this)),
      m_header(new LogFilterHeader(setup.withSearch, m_language)),
      m_list(new LogListView(m_language)),
      m_badge(new QLabel),
      m_stack(new QStackedLayout),
      m_loadingView(new QWidget),
      m_messageHost(new QWidget)
{
    setLayoutDirection(textDirectionOf(m_language));
    m_badge->setObjectName(u"logTotalBadge"_s);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFont(appFont(12, 800));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(30);
    m_badge->setFixedHeight(24);
    appBar()->setActions({m_badge});

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    auto* spinnerColumn = new QVBoxLayout(m_loadingView);
    spinnerColumn->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    // The host starts with an empty layout; render puts the message view into it when one is first
    // needed.
    new QVBoxLayout(m_messageHost);
    m_messageHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_messageHost);
    column->addLayout(m_stack, 1);
    setBody(body);

    // These connections must stand before loadFirstPage is called at the end, or changes made by
    // that first load would not reach render.
    connect(m_state, &OperationLogState::changed, this, &OperationLogScreen::render);
    connect(m_list, &LogListView::scrolled, m_state, &OperationLogState::onScroll);
    connect(m_list, &LogListView::pulledToRefresh, m_state, &OperationLogState::loadFirstPage);
    connect(m_header, &LogFilterHeader::monthTapped, this, &OperationLogScreen::pickMonthDay);
    connect(m_header, &LogFilterHeader::kindTapped, this, &OperationLogScreen::pickKind);
    connect(m_header, &LogFilterHeader::clearTapped, m_state, &OperationLogState::clearFilters);
    connect(m_header, &LogFilterHeader::searchChanged, m_state, &OperationLogState::onSearchChanged);
    // When the state drops the search by itself, the text in the field has to follow. A log set up
    // without search may have no field, hence the null test.
    connect(m_state, &OperationLogState::searchCleared, this, [this] {
        if (QLineEdit* search = m_header->searchField())
            search->clear();
    });
    // The style sheet and the title icon hold colour values fixed when they are set, so both are
    // built again at each theme change. The title tone is a member pointer, resolved against the
    // palette in force at that moment.
    const auto restyle = [this] {
        const AppColors& c = appColors();
        appBar()->setTitleIcon(m_setup.icon, c.*m_setup.titleTone);
        m_badge->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 12px; padding: 0 8px; }"_s.arg(
            c.accent.name(), style::withAlpha(c.accent, 0.14).name(QColor::HexArgb)));
    };
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, restyle);
    render();
    m_state->loadFirstPage();
}

QString OperationLogScreen::totalBadgeText() const
{
    // isVisible is also false while the whole screen is not shown, so the loading flag decides in
    // that case. The result is empty only when the badge is not visible and the state is loading.
    return m_badge->isVisible() || !m_state->loading() ? m_badge->text() : QString();
}

void OperationLogScreen::pickMonthDay()
{
    detach(runMonthDayPick(QPointer<OperationLogScreen>(this)));
}

void OperationLogScreen::pickKind()
{
    detach(runKindPick(QPointer<OperationLogScreen>(this), m_setup.kinds));
}

// Brings all widgets in line with the state; it keeps nothing between calls except the last
// message view and its key.
void OperationLogScreen::render()
{
    m_header->setFilters(m_state->query(), m_state->hasFilters());
    m_badge->setVisible(!m_state->loading());
    m_badge->setText(QString::number(m_state->page().total));
    // Reuses the message view while key and text stay the same, so repeated renders of one error
    // don't rebuild it. For example "error" followed by a new text gives another key, and the old
    // view is replaced.
    const auto showMessage = [this](Icon icon, const QString& key, const QString& title, const QString& message) {
        if (m_message && m_messageKey == key + message) {
            m_stack->setCurrentWidget(m_messageHost);
            return;
        }
        delete m_message;
        m_message = new LogErrorView(icon, title, message, m_messageHost);
        m_messageKey = key + message;
        m_messageHost->layout()->addWidget(m_message);
        m_stack->setCurrentWidget(m_messageHost);
    };
    // The order of the cases is a priority: loading hides everything else, and an error hides rows
    // that are already there. The empty message is reached only with no load running, no error and
    // no rows.
    if (m_state->loading()) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (!m_state->error().isEmpty()) {
        showMessage(Icon::error, u"error"_s, translate("error"), m_state->error());
    } else if (!m_state->rows().isEmpty()) {
        m_list->setRows(m_state->rows(), m_state->loadingMore());
        m_stack->setCurrentWidget(m_list);
    } else {
        showMessage(m_setup.icon, u"empty"_s, translate(m_setup.emptyTitleKey), translate(m_setup.emptySubKey));
    }
}

// Needs a non-null controller. The router id is captured once here, so the page keeps asking for
// the router that was active when it was opened, even after a switch.
DebtsLogPage::DebtsLogPage(AppController* controller, QWidget* parent)
    : OperationLogScreen(
        {"debts_log_title", Icon::history, debtLogKinds(), true, "debts_log_empty_title", "debts_log_empty_sub"},
        [client = controller->client(), routerId = controller->state().activeRouterId](
            LogQuery query, int page) { return DebtsLogApi(client).debtsLog(query, routerId, page); },
        parent)
{
    setObjectName(u"debtsLogPage"_s);
}

// Needs a non-null controller. Unlike the debts log, its fetch passes no router id, and it has
// neither a search field nor the default title tone.
OperationsLogPage::OperationsLogPage(AppController* controller, QWidget* parent)
    : OperationLogScreen(
        {"operations_log_title", Icon::history, operationLogKinds(), false, "op_log_empty_title", "op_log_empty_sub",
            &AppColors::amber},
        [client = controller->client()](
            LogQuery query, int page) { return DebtsLogApi(client).operationsLog(query, page); },
        parent)
{
    setObjectName(u"operationsLogPage"_s);
}

} // namespace orvex
