/*
 * Shows two pages about one router: a check of its required settings and a list of its log lines.
 * Both follow the same cycle: load sets the loading flag, renders, awaits the backend, stores a
 * result or an error text and renders again. render builds a new body from the stored state each
 * time, so a change to that state becomes visible only through another render. The pages differ
 * during a reload: the settings page shows just a spinner, while the log page keeps its older
 * lines and filter chips on view.
 */
#include "app/routers/ui/router_validation_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/flow_row.h"
#include "app/kit/icon_button.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/ui_style.h"
#include "app/routers/routers_api.h"
#include "app/routers/ui/routers_style.h"
#include "app/session/app_controller.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;

namespace {

QWidget* centredSpinner()
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    auto* spinner = new CircularSpinner(36, 3);
    spinner->setColor(appColors().accent);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

// An icon on a small square tinted with its colour.
class TintedSquare final : public QWidget
{
public:
    TintedSquare(Icon icon, const QColor& color, int size) : m_icon(icon), m_color(color) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, routers_style::kTintStrong));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The icon takes 60 percent of the side, so a 40 pixel square holds a 24 pixel icon.
        paintIcon(p, QRectF(rect()), m_icon, m_color, width() * 0.6);
    }

private:
    Icon m_icon;
    QColor m_color;
};

// Builds the centred text with a retry button below it. The callback is copied into the click
// handler, so the caller's function object need not outlive this call. isError changes only the
// icon and its colour; the retry button is there in both cases.
QWidget* messagePanel(const QString& text, bool isError, std::function<void()> onRetry)
{
    const AppColors& c = appColors();
    auto* retry = new ActionButton(translate("retry"), Icon::refresh, true);
    retry->setObjectName(u"retryButton"_s);
    retry->setMinimumWidth(180);
    QObject::connect(retry, &QAbstractButton::clicked, retry, [onRetry] { onRetry(); });
    auto* panel
        = centredMessage(isError ? Icon::error : Icon::info, isError ? c.error : c.secondaryText, {}, text, retry);
    panel->setObjectName(u"messagePanel"_s);
    return panel;
}

// Creates the refresh button, puts it in the page's app bar and hands it back through the pointer
// reference. The page is the context of the connection, so the callback is no longer called once
// the page is gone.
void addRefresh(RouterPageFrame* page, IconButton*& button, std::function<void()> onRefresh)
{
    button = new IconButton(Icon::refresh, 22);
    button->setToolTip(translate("refresh"));
    button->setObjectName(u"refreshButton"_s);
    QObject::connect(button, &QAbstractButton::clicked, page, [onRefresh] { onRefresh(); });
    page->appBar()->setActions({button});
}

} // namespace

// ---------------------------------------------------------------------------------------------

RouterValidationScreen::RouterValidationScreen(AppController& controller, QString routerId, QWidget* parent)
    : RouterPageFrame(translate("router_settings_validation"), parent),
      m_controller(&controller),
      m_routerId(std::move(routerId))
{
    setObjectName(u"routerValidationScreen"_s);
    // The order matters: render uses m_refresh, which has no value until addRefresh sets it.
    // m_loading starts true, so the first render shows the spinner.
    addRefresh(this, m_refresh, [this] { load(); });
    render();
    load();
}

void RouterValidationScreen::keyPressEvent(QKeyEvent* event)
{
    // F5 starts a reload only when none is running, which matches the disabled refresh button.
    // During a load the key goes on to the base class like any other.
    if (event->key() == Qt::Key_F5 && !m_loading) {
        load();
        return;
    }
    RouterPageFrame::keyPressEvent(event);
}

// Fetches the check result and redraws before and after the wait. If the controller is already
// gone it returns at once and leaves the state as it was. The method does not itself refuse a
// second call during a load; the callers see to that through the disabled button, the F5 test and
// the body that is swapped for a spinner.
QCoro::Task<> RouterValidationScreen::load()
{
    if (!m_controller)
        co_return;
    m_loading = true;
    m_error.clear();
    render();
    // The page may be destroyed while the request is pending. The guard lives in the coroutine
    // frame, not in the page, so it can still be tested after the wait; no member may be touched
    // between the co_await and that test.
    QPointer<RouterValidationScreen> guard(this);
    const RoutersApi api(m_controller->client());
    auto loading = api.validateRouterSettings(m_routerId);
    const ApiResult<RouterValidation> result = co_await loading;
    if (!guard)
        co_return;
    m_loading = false;
    // A failure leaves the earlier m_result in place, but render looks at the error first, so the
    // old result is not shown beside it.
    if (result.isSuccess())
        m_result = result.value();
    else
        m_error = result.error().message;
    render();
}

// Builds the card for one group: a head with a pill, then either a plain total or a chip for each
// required name, then the missing names if there are any. With sectors set, the required names are
// not listed and countTotal is shown instead.
QWidget* RouterValidationScreen::groupCard(
    const QString& title, Icon icon, const RouterCheckGroup& group, bool sectors) const
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    card->setPadding(14);
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new TintedSquare(icon, c.accent, 30));
    head->addWidget(plainLabel(title, 14, 700, c.text), 1);
    // The pill and the amber chips follow group.missing, while the green and red chips compare
    // required with present. With A, B and C required, A and C present and B missing, the pill
    // counts 1, B gets a red chip among the three and appears again in amber below.
    const bool missing = !group.missing.isEmpty();
    auto* pill
        = new TintChip(missing ? translate("missing_count").replace(u"%d"_s, QString::number(group.missing.size()))
                               : translate("no_missing_items"),
            missing ? c.amber : c.success);
    pill->setObjectName(u"groupPill"_s);
    head->addWidget(pill);
    rows->addLayout(head);
    if (sectors) {
        rows->addWidget(
            plainLabel(QString::number(group.countTotal) + u' ' + translate("sectors"), 12.5, 500, c.secondaryText));
    } else if (!group.required.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowRow(chips, 6);
        for (const QString& name : group.required) {
            const bool present = group.present.contains(name);
            auto* chip = new TintChip(name, present ? c.success : c.error, present ? Icon::check : Icon::close);
            chip->setObjectName(present ? u"presentChip"_s : u"absentChip"_s);
            flow->addWidget(chip);
        }
        rows->addWidget(chips);
    }
    if (missing) {
        rows->addWidget(plainLabel(translate("show_missing"), 12, 700, c.amber));
        auto* chips = new QWidget;
        auto* flow = new FlowRow(chips, 6);
        for (const QString& name : group.missing) {
            auto* chip = new TintChip(name, c.amber, std::nullopt, true);
            chip->setObjectName(u"missingChip"_s);
            flow->addWidget(chip);
        }
        rows->addWidget(chips);
    }
    return card;
}

// The checks run in order of priority: loading hides everything else, then an error hides a stored
// result, and only then are the cards built. Each early return has already set a body, so the page
// is not left with an outdated one.
void RouterValidationScreen::render()
{
    const AppColors& c = appColors();
    m_refresh->setEnabled(!m_loading);
    if (m_loading) {
        setBody(centredSpinner());
        return;
    }
    if (!m_error.isEmpty()) {
        setBody(messagePanel(m_error, true, [this] { load(); }));
        return;
    }
    if (!m_result) {
        setBody(centredSpinner());
        return;
    }
    const RouterValidation& v = *m_result;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, style::kPagePadding);
    column->setSpacing(12);
    // The headline follows the allOk flag of the result and is not worked out from the missing
    // lists of the three groups below.
    const QColor status = v.allOk ? c.success : c.amber;
    auto* summary = new AppCard;
    summary->setObjectName(u"summaryCard"_s);
    summary->setBorderColor(withAlpha(status, 0.5));
    summary->setPadding(14);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(12);
    summaryRow->addWidget(new TintedSquare(v.allOk ? Icon::checkCircle : Icon::warning, status, 40), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(
        plainLabel(translate(v.allOk ? "all_required_settings_present" : "some_settings_missing"), 14.5, 700, c.text));
    // The address shares a line with the name, so without a name neither is shown.
    if (!v.routerName.isEmpty())
        texts->addWidget(plainLabel(v.routerName + u"  ·  "_s + v.routerIp, 12.5, 400, c.secondaryText));
    summaryRow->addLayout(texts, 1);
    summary->contentLayout()->addLayout(summaryRow);
    column->addWidget(summary);
    column->addWidget(groupCard(translate("ppp_profiles"), Icon::badge, v.profiles, false));
    column->addWidget(groupCard(translate("ip_pools"), Icon::lan, v.pools, false));
    column->addWidget(groupCard(translate("queue_types"), Icon::speed, v.queueTypes, true));
    column->addStretch(1);
    QScrollArea* area = scrollBody(content);
    area->setObjectName(u"validationList"_s);
    // No loading test is needed here, since this scroll area is built only when no load is running
    // and the next load replaces it with the spinner.
    installPullToRefresh(area, [this] { detach(load()); });
    setBody(area);
}

// ---------------------------------------------------------------------------------------------

QColor logLevelColor(const QString& level)
{
    const AppColors& c = appColors();
    // The comparison is exact and case-sensitive, so a level spelled with a capital falls through
    // to the accent colour.
    if (level == u"critical" || level == u"error")
        return c.error;
    if (level == u"warning")
        return c.amber;
    return c.accent;
}

// Critical and error share a colour, so the icon is what tells them apart.
Icon logLevelIcon(const QString& level)
{
    if (level == u"critical")
        return Icon::dangerous;
    if (level == u"error")
        return Icon::error;
    if (level == u"warning")
        return Icon::warning;
    return Icon::info;
}

// Builds the whole card once from the entry and keeps no copy of it; only the number of topic
// chips is stored. The frame is not part of the layout but is drawn in paintEvent.
RouterLogCard::RouterLogCard(const RouterLogEntry& entry, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    const QColor color = logLevelColor(entry.level);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new TintedSquare(logLevelIcon(entry.level), color, routers_style::kLogIconBox));
    auto* time = plainLabel(entry.time, 12.5, 700, c.text);
    time->setWordWrap(false);
    head->addWidget(time, 1);
    // mid returns the whole list when it is shorter than the limit. m_topics counts the chips made
    // here, not the topics of the entry.
    for (const QString& topic : entry.topics.mid(0, routers_style::kMaxTopics)) {
        auto* chip = new TintChip(topic, color);
        chip->setObjectName(u"topicChip"_s);
        head->addWidget(chip);
        ++m_topics;
    }
    column->addLayout(head);
    auto* message = new QLabel(entry.message);
    message->setObjectName(u"logMessage"_s);
    // Without this QLabel would guess the format, and a log line that looks like markup would be
    // rendered instead of shown literally.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    message->setFont(mono);
    // Log text keeps its left-to-right order even when the interface runs right to left. The
    // direction also matters for AlignLeft, which Qt mirrors in a right-to-left widget.
    message->setLayoutDirection(Qt::LeftToRight);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setStyleSheet(
        u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px; }"_s.arg(
            cssColor(c.text), cssColor(c.pageBackground), cssColor(c.border)));
    column->addWidget(message);
}

void RouterLogCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    paint::strokedBox(p, rect(), c.card, c.border);
}

SystemErrorsScreen::SystemErrorsScreen(AppController& controller, QString routerId, QWidget* parent)
    : RouterPageFrame(translate("system_errors"), parent), m_controller(&controller), m_routerId(std::move(routerId))
{
    setObjectName(u"systemErrorsScreen"_s);
    // As on the settings page, the button has to exist before the first render, which enables or
    // disables it.
    addRefresh(this, m_refresh, [this] { load(); });
    render();
    load();
}

void SystemErrorsScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && !m_loading) {
        load();
        return;
    }
    RouterPageFrame::keyPressEvent(event);
}

// Redraws from the lines already held and sends no request, so it also works during a reload. The
// filter is kept in the page and survives later loads.
void SystemErrorsScreen::setFilter(const QString& filter)
{
    m_filter = filter;
    render();
}

// Works like the load of the settings page, with the same guard against a page destroyed during
// the wait. m_logs is not cleared at the start, which is what lets render keep the older lines on
// view.
QCoro::Task<> SystemErrorsScreen::load()
{
    if (!m_controller)
        co_return;
    m_loading = true;
    m_error.clear();
    render();
    QPointer<SystemErrorsScreen> guard(this);
    const RoutersApi api(m_controller->client());
    auto loading = api.routerLogs(m_routerId);
    const ApiResult<RouterLogs> result = co_await loading;
    if (!guard)
        co_return;
    m_loading = false;
    if (result.isSuccess())
        m_logs = result.value();
    else
        m_error = result.error().message;
    render();
}

void SystemErrorsScreen::render()
{
    const AppColors& c = appColors();
    m_refresh->setEnabled(!m_loading);
    // The full-page spinner and the message appear only while no lines have ever arrived. An empty
    // error text gives the neutral "no data" message with the information icon instead of the
    // error look.
    if (!m_logs) {
        if (m_loading)
            setBody(centredSpinner());
        else
            setBody(messagePanel(
                m_error.isEmpty() ? translate("no_data_yet") : m_error, !m_error.isEmpty(), [this] { load(); }));
        return;
    }
    // A reference into m_logs, valid for this call only; the widgets below must not hold on to it.
    const QList<RouterLogEntry>& all = m_logs->logs;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 8);
    chipRow->setSpacing(8);
    // The first of each pair is the filter key, which also names the chip and picks its colour;
    // the second is the visible label. The number beside "all" counts the unfiltered lines, so it
    // stays the same whichever filter is chosen.
    const QList<std::pair<QString, QString>> filters{
        {u"all"_s, translate("all") + u" ("_s + QString::number(all.size()) + u')'},
        {u"critical"_s, translate("critical")}, {u"error"_s, translate("error")}, {u"warning"_s, translate("warning")}};
    for (const auto& [key, label] : filters) {
        auto* chip = new SelectableChip(label, key == u"all" ? c.accent : logLevelColor(key), key == m_filter);
        chip->setObjectName(u"filter_"_s + key);
        // Captured by copy: clang before 16 cannot capture a structured binding.
        connect(chip, &QAbstractButton::clicked, this, [this, key = key] { setFilter(key); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column->addWidget(chips);
    // Reached only on a reload, since a first load has returned above. The small spinner sits
    // between the chips and the older lines.
    if (m_loading) {
        auto* spinner = new CircularSpinner(20, 2.4);
        spinner->setColor(c.accent);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    const QList<RouterLogEntry> shown = logsForFilter(all, m_filter);
    // The lines, or the empty state of the filter, scroll and refresh on a pull.
    QWidget* inside = nullptr;
    // Covers both a router without log lines and a filter that matches none of them. Either way
    // the widget goes into the scroll area, so a pull can still refresh.
    if (shown.isEmpty()) {
        auto* empty = centredMessage(Icon::check, c.success, {}, translate("no_logs_for_filter"));
        empty->setObjectName(u"noLogsForFilter"_s);
        inside = empty;
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(style::kPagePadding, 0, style::kPagePadding, style::kPagePadding);
        rows->setSpacing(10);
        for (const RouterLogEntry& entry : shown)
            rows->addWidget(new RouterLogCard(entry));
        rows->addStretch(1);
        inside = list;
    }
    QScrollArea* area = scrollBody(inside);
    area->setObjectName(u"logList"_s);
    // The loading test is needed here because this list stays usable during a reload, and a second
    // pull would otherwise start another request beside the first.
    installPullToRefresh(area, [this] {
        if (!m_loading)
            detach(load());
    });
    column->addWidget(area, 1);
    setBody(page);
}

} // namespace orvex
