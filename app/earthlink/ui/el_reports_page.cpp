/*
 * Builds the reports page out of three sources: the session's subscribers, a subscription report
 * and the affiliate group. The constructor draws at once from what the session holds, then starts
 * loadReport and loadAffiliates, which run independently, store their result in the page and call
 * render. render makes the whole content anew from the stored state, so the loads may end in
 * either order. A changed subscriber list or theme takes the same path. After each wait the
 * coroutines check that the page still exists before they touch a member.
 */
#include "app/earthlink/ui/el_reports_page.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_reports.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A missing figure shows as a dash, which keeps it apart from a real 0.
QString figure(std::optional<qint64> value)
{
    return value ? QString::number(*value) : u"—"_s;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = alignToLanguageStart(plainTextLabel(text, 13, 800, appColors().text, parent));
    label->setContentsMargins(0, 18, 0, 8);
    return label;
}

// The accessible name joins both labels, as in "Active: 12", so that the number is not read
// without its meaning.
QWidget* tile(const QString& label, const QString& value, const QColor& color, QWidget* parent)
{
    auto* card = new AppCard(nullptr, parent);
    card->setPlain(true);
    card->setPadding(QMargins(10, 12, 10, 12));
    QLabel* shown = plainTextLabel(value, 20, 900, color, card);
    shown->setObjectName(u"tileValue"_s);
    shown->setAlignment(Qt::AlignCenter);
    card->contentLayout()->addWidget(shown);
    QLabel* name = wrappedTextLabel(label, 11.5, 600, appColors().secondaryText, card);
    name->setAlignment(Qt::AlignCenter);
    card->contentLayout()->addWidget(name);
    card->setAccessibleName(label + u": "_s + value);
    return card;
}

QWidget* tileRow(const QList<QWidget*>& tiles, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    // The equal stretch gives the tiles the same width. The layout also makes the row their
    // parent, whatever parent they were created with.
    for (QWidget* t : tiles)
        layout->addWidget(t, 1);
    return row;
}

// A titled card of names and counts; with second entries, two columns ("This month", "Last month").
QWidget* countsCard(const QString& title, const QList<ElCount>& first, const QColor& color, const QString& lang,
    QWidget* parent, const QList<ElCount>* second = nullptr)
{
    const AppColors& c = appColors();
    auto* box = new QWidget(parent);
    box->setObjectName(u"countsCard"_s);
    box->setAccessibleName(title);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(alignToLanguageStart(plainTextLabel(title, 12.5, 800, c.secondaryText, box)));
    auto* card = new AppCard(nullptr, box);
    card->setPlain(true);
    card->setPadding(QMargins(14, 10, 14, 10));
    // The names are drawn from both lists together, so that the two columns share one set of
    // lines. Without a second list an empty one stands in.
    const QStringList names = countsCardNames(first, second ? *second : QList<ElCount>{});
    if (names.isEmpty()) {
        QLabel* none = plainTextLabel(
            pickByLanguage(lang, u"لا توجد بيانات."_s, u"No data."_s), 12.5, 600, c.secondaryText, card);
        none->setObjectName(u"noData"_s);
        card->contentLayout()->addWidget(alignToLanguageStart(none));
    } else {
        auto* grid = new QWidget(card);
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setHorizontalSpacing(10);
        layout->setVerticalSpacing(8);
        layout->setColumnStretch(0, 1);
        int line = 0;
        if (second) {
            for (int col = 0; col < 2; ++col) {
                QLabel* head = plainTextLabel(col == 0 ? pickByLanguage(lang, u"هذا الشهر"_s, u"This month"_s)
                                                       : pickByLanguage(lang, u"الشهر الماضي"_s, u"Last month"_s),
                    11, 700, c.secondaryText, grid);
                // The heads and the counts under them have the same fixed width, so they stay
                // centred on each other however long the names are; the name column takes the
                // remaining space.
                head->setFixedWidth(78);
                head->setAlignment(Qt::AlignCenter);
                layout->addWidget(head, 0, col + 1);
            }
            ++line;
        }
        for (const QString& name : names) {
            layout->addWidget(alignToLanguageStart(wrappedTextLabel(name, 13, 600, c.text, grid)), line, 0);
            QLabel* count = plainTextLabel(QString::number(countOf(first, name)), 13, 800, color, grid);
            count->setObjectName(u"count:"_s + name);
            // A single column of counts sits at the trailing edge, which Qt mirrors for a
            // right-to-left language; two columns are centred under their heads.
            count->setAlignment(second ? Qt::AlignCenter : (Qt::AlignTrailing | Qt::AlignVCenter));
            if (second)
                count->setFixedWidth(78);
            layout->addWidget(count, line, 1);
            if (second) {
                QLabel* other = plainTextLabel(QString::number(countOf(*second, name)), 13, 800, c.secondaryText, grid);
                other->setFixedWidth(78);
                other->setAlignment(Qt::AlignCenter);
                layout->addWidget(other, line, 2);
            }
            ++line;
        }
        card->contentLayout()->addWidget(grid);
    }
    column->addWidget(card);
    box->setContentsMargins(0, 0, 0, 10);
    return box;
}

} // namespace

QWidget* affiliateDashboardCard(const JsonObject& row, const QString& lang, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* card = new AppCard(nullptr, parent);
    card->setObjectName(u"affiliateCard"_s);
    card->setPlain(true);
    card->setPadding(QMargins(14, 12, 14, 12));
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(
        alignToLanguageStart(wrappedTextLabel(readJsonString(row, {"affiliateName"}), 14, 800, c.text, card)), 1);
    // Without a balance in the row there is no label at all, so an unknown balance is not taken
    // for zero.
    if (const std::optional<double> balance = readJsonDouble(row, {"depositBalance"})) {
        QLabel* money = plainTextLabel(formatIqdForLang(lang, *balance), 13, 800, c.success, card);
        money->setObjectName(u"affiliateBalance"_s);
        head->addWidget(money);
    }
    card->contentLayout()->addLayout(head);
    const QString hierarchy = readJsonString(row, {"affiliateHierarchy"});
    if (!hierarchy.isEmpty()) {
        QLabel* path = wrappedTextLabel(hierarchy, 11.5, 500, c.secondaryText, card);
        // The path reads from left to right in Arabic too. Both lines are needed: under a
        // right-to-left direction Qt would mirror AlignLeft to the right side.
        path->setLayoutDirection(Qt::LeftToRight);
        path->setAlignment(Qt::AlignLeft);
        card->contentLayout()->addWidget(path);
    }
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    // Each entry pairs the JSON key with its Arabic and English label; the array's order is the
    // order of the columns.
    const std::pair<const char*, std::pair<QString, QString>> items[] = {
        {"activeUsers", {u"فعّال"_s, u"Active"_s}},
        {"online", {u"متصل"_s, u"Online"_s}},
        {"offline", {u"غير متصل"_s, u"Offline"_s}},
        {"testsCredit", {u"رصيد التجربة"_s, u"Test credit"_s}},
    };
    for (const auto& [key, label] : items) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        // A key the row lacks gives a dash through figure, and the column stays, so the cards of a
        // group keep the same four columns.
        QLabel* value = plainTextLabel(figure(readJsonInt(row, {std::string_view(key)})), 15, 900, c.text, card);
        value->setAlignment(Qt::AlignCenter);
        cell->addWidget(value);
        QLabel* name
            = plainTextLabel(pickByLanguage(lang, label.first, label.second), 10.5, 600, c.secondaryText, card);
        name->setAlignment(Qt::AlignCenter);
        cell->addWidget(name);
        figures->addLayout(cell, 1);
    }
    card->contentLayout()->addSpacing(6);
    card->contentLayout()->addLayout(figures);
    return card;
}

EarthlinkReportsScreen::EarthlinkReportsScreen(EarthlinkSessionPart& part, QWidget* parent)
    : PageFrame(QString(), parent), m_part(&part), m_lang(LanguageScope::current().code())
{
    setObjectName(u"elReportsPage"_s);
    setTitle(pickByLanguage(m_lang, u"التقارير"_s, u"Reports"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& before, const EarthlinkSessionState& now) {
            // The test asks only whether both states share the same list data, without comparing
            // subscribers one by one. Changes that leave the list alone thus cost no redraw.
            if (!before.subscribers.isSharedWith(now.subscribers))
                render();
        });
    // The labels get their colours when they are made, so a new theme needs new labels.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &EarthlinkReportsScreen::render);
    // Drawn before the loads start, so the page opens with the session's counts, dashes for the
    // figures only the report has, and a spinner for the affiliates.
    render();
    detach(loadReport());
    detach(loadAffiliates());
}

QCoro::Task<> EarthlinkReportsScreen::loadReport()
{
    if (!m_part)
        co_return;
    // The page can be closed while the answer is on its way, and the coroutine still resumes then;
    // the guard tells whether "this" may be used.
    QPointer<EarthlinkReportsScreen> guard(this);
    JsonObject report;
    try {
        auto reading = fetchSubscriptionReport(m_part->session().client());
        report = co_await reading;
    } catch (const EarthlinkError&) {
        // A failed report falls back to the session's own counts.
    }
    if (!guard)
        co_return;
    // After a failure this stores an empty object, in which no key is found: render then takes its
    // fallback or a dash for each figure.
    m_report = std::move(report);
    render();
}

QCoro::Task<> EarthlinkReportsScreen::loadAffiliates()
{
    if (!m_part)
        co_return;
    QPointer<EarthlinkReportsScreen> guard(this);
    try {
        auto reading = fetchAffiliateGroup(m_part->session().client());
        QList<JsonObject> rows = co_await reading;
        // Checked here and again in the catch, since the wait can end either way and both paths
        // write to the page.
        if (!guard)
            co_return;
        // An empty group is stored too. That sets "loaded, none there" apart from "not loaded
        // yet", where the optional has no value.
        m_affiliates = std::move(rows);
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_affiliatesError = e.message;
    }
    render();
}

void EarthlinkReportsScreen::render()
{
    // If the session part is gone, the page keeps what it last drew.
    if (!m_part)
        return;
    const AppColors& c = appColors();
    const QString& lang = m_lang;
    const auto pick = [&lang](const QString& ar, const QString& en) { return pickByLanguage(lang, ar, en); };
    const EarthlinkSessionState& session = m_part->state();
    // One moment serves both calculations, so the counts and the stats cannot fall on different
    // sides of midnight or of a month's end.
    const QDateTime now = QDateTime::currentDateTime();
    const ElReportCounts counts = countElReports(session.subscribers, now, lang);
    const EarthlinkDashboardStats stats = computeDashboardStats(session.subscribers, session.activeSessions, now);
    // Reads one figure of the report; it has no value when the report failed, has not come yet or
    // lacks the key.
    const auto reported = [this](std::string_view key) { return readJsonInt(m_report, {key}); };

    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Read before the content is replaced and set again at the end, so that a redraw by a late
    // answer can return to the same place.
    const int scrolled = bar ? bar->value() : 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(0);
    column->addWidget(heading(pick(u"حسابي"_s, u"My account"_s), content));
    // The fallback works for each figure alone: with allUsers 120 in the report and 118
    // subscribers in the session's stats the tile shows 120, without that key 118. A report that
    // lacks one key therefore mixes both sources in this row.
    column->addWidget(
        tileRow({tile(pick(u"الكل"_s, u"All"_s), figure(reported("allUsers").value_or(stats.all)), c.text, content),
                    tile(pick(u"فعّال"_s, u"Active"_s), figure(reported("activeUsers").value_or(stats.active)),
                        c.success, content),
                    tile(pick(u"منتهي"_s, u"Expired"_s), figure(reported("expiredUsers").value_or(stats.expired)),
                        c.error, content)},
            content));
    // These three have no counterpart in the session's stats, so they stay dashes until a report
    // brings them.
    column->addWidget(
        tileRow({tile(pick(u"جديد"_s, u"New"_s), figure(reported("newUsers")), c.text, content),
                    tile(pick(u"مجدَّد"_s, u"Renewed"_s), figure(reported("renewedUsers")), c.text, content),
                    tile(pick(u"معطّل يدوياً"_s, u"Manually inactive"_s), figure(reported("manualInactiveUsers")),
                        c.amber, content)},
            content));
    // Counted from the session's subscribers, not from the report, so these are plain numbers and
    // need no dash.
    column->addWidget(tileRow({tile(pick(u"تجديد هذا الشهر"_s, u"Renewed this month"_s),
                                   QString::number(counts.renewedThisMonth), c.accent, content),
                                  tile(pick(u"تجديد الشهر الماضي"_s, u"Renewed last month"_s),
                                      QString::number(counts.renewedLastMonth), c.secondaryText, content)},
        content));
    column->addWidget(
        countsCard(pick(u"حسب حالة إيرثلنك"_s, u"By Earthlink status"_s), counts.byStatus, c.success, lang, content));
    column->addWidget(heading(pick(u"الاشتراكات"_s, u"Subscriptions"_s), content));
    // Passing the address of last month's list is what turns on the second column; the card reads
    // it only during this call.
    column->addWidget(countsCard(pick(u"التجديد حسب الباقة"_s, u"Renewals by plan"_s), counts.renewalsThisMonth,
        c.accent, lang, content, &counts.renewalsLastMonth));
    column->addWidget(
        countsCard(pick(u"المشتركون حسب الباقة"_s, u"Subscribers by plan"_s), counts.byPlan, c.accent, lang, content));
    column->addWidget(heading(pick(u"مجموعة الوكلاء"_s, u"Affiliate group"_s), content));
    // The branches stand for the states of the load: rows, an empty group, a failure, and still
    // waiting. The waiting state is what is left when there is neither a list nor an error text.
    if (m_affiliates && !m_affiliates->isEmpty()) {
        // as_const keeps the loop from detaching the shared list, which would copy it.
        for (const JsonObject& row : std::as_const(*m_affiliates)) {
            column->addWidget(affiliateDashboardCard(row, lang, content));
            column->addSpacing(8);
        }
    } else if (m_affiliates) {
        column->addWidget(new ElEmptyState(Icon::group, pick(u"لا توجد بيانات."_s, u"No data."_s), content));
    } else if (!m_affiliatesError.isEmpty()) {
        QLabel* error = wrappedTextLabel(m_affiliatesError, 13, 700, c.error, content);
        error->setObjectName(u"affiliatesError"_s);
        error->setAlignment(Qt::AlignCenter);
        column->addWidget(error);
    } else {
        column->addWidget(new CircularSpinner(22, 2.2, content), 0, Qt::AlignHCenter);
    }
    // Added below the other cards, which are drawn even when there are no subscribers.
    if (session.subscribers.isEmpty())
        column->addWidget(new ElEmptyState(Icon::barChart, pick(u"لا توجد بيانات بعد."_s, u"No data yet."_s), content));
    column->addStretch(1);
    // takeWidget hands the old content over to the caller, so it is deleted here together with the
    // labels and cards inside it.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (bar)
        bar->setValue(scrolled);
}

} // namespace orvex
