/*
 * Shows how managers use each system: cards to choose the system, usage bars, failed sign-ins,
 * filter chips, a search field and a list painted on one canvas. The data sits in a
 * ManagersActivityState that the screen owns. Taps and typing only call that state; its changed
 * signal leads to rebuild(), which reads everything back and refreshes the page. The header parts
 * are thrown away and made anew, except during a search, and their build methods need a report,
 * which rebuild() checks first. A tapped row travels back as an index into the state's visible
 * rows and opens the detail view.
 */
#include "app/admin/ui/managers_activity_screen.h"

#include "app/admin/managers_activity_state.h"
#include "app/admin/ui/activity_pieces.h"
#include "app/admin/ui/manager_activity_detail.h"
#include "app/admin/ui/staff_list_frame.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/popup_menu.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Left-to-right isolate and its terminator. Text between them keeps its own order inside an Arabic
// line, so "@ali" keeps its sign on the left and does not disturb its neighbours.
const QChar kIsolateStart(0x2066);
const QChar kIsolateEnd(0x2069);

// A rounded card drawn selected (accent border and tint) or plain; a tap runs `onTap`.
class SelectCard final : public QAbstractButton
{
public:
    // The selection is fixed when the card is made; a change of selection is shown by building a
    // new card. The usage rows pass an invalid colour and false, which leaves them plain.
    SelectCard(QColor tint, bool selected, std::function<void()> onTap) : m_tint(tint), m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(80, 40); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = c.card;
        QColor border = c.border;
        if (m_selected && m_tint.isValid()) {
            fill = style::mixColors(c.card, m_tint, 0.12);
            border = m_tint;
        }
        p.setPen(QPen(border, m_selected ? 1.5 : 1));
        p.setBrush(fill);
        // The inset is half of the thicker pen, 1.5, so the selected border is not clipped at the
        // widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }

private:
    QColor m_tint;
    bool m_selected;
};

// A bar filled to `fraction` in `color`.
class UsageBar final : public QWidget
{
public:
    // Clamping keeps the bar inside its track when the count exceeds the total: 7 of 5 would be
    // 1.4 and is drawn as full.
    UsageBar(qreal fraction, QColor color) : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_color(color)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = m_color;
        track.setAlphaF(0.14);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // An empty share leaves just the pale track, with no rounded stub at its start.
        if (m_fraction <= 0)
            return;
        const QRectF logical(0, 0, width() * m_fraction, height());
        p.setBrush(m_color);
        // The filled part is worked out from the left and then mirrored for right-to-left. At
        // width 200 and fraction 0.25 it covers 0 to 50 in English and 150 to 200 in Arabic.
        p.drawRoundedRect(visualRect(layoutDirection(), QRectF(rect()), logical), 4, 4);
    }

private:
    qreal m_fraction;
    QColor m_color;
};

// Hands back the card and, through `inner`, the layout to fill. The card has no parent yet, so the
// caller must put it into a layout that takes it over.
QWidget* cardBox(QVBoxLayout** inner)
{
    auto* box = new QWidget;
    box->setObjectName(u"activityCard"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    const AppColors& c = appColors();
    // The style applies by object name, so a card that is renamed loses its background and border.
    // The colours are fixed here; a theme change reaches them because the screen then builds the
    // cards again.
    box->setStyleSheet(
        u"#activityCard{background:%1;border:1px solid %2;border-radius:14px;}"_s.arg(c.card.name(), c.border.name()));
    *inner = new QVBoxLayout(box);
    (*inner)->setContentsMargins(12, 10, 12, 12);
    (*inner)->setSpacing(8);
    return box;
}

QString sortShortName(const QString& language, ActivitySort sort)
{
    const bool ar = language == u"ar";
    switch (sort) {
    case ActivitySort::last:
        return ar ? u"آخر ظهور"_s : u"Last seen"_s;
    case ActivitySort::work:
        return ar ? u"الأكثر عملاً"_s : u"Most work"_s;
    case ActivitySort::days:
        return ar ? u"أيام النشاط"_s : u"Active days"_s;
    // Leaves the switch for the final return, which thus also gives a value outside the
    // enumeration a name.
    case ActivitySort::newest:
        break;
    }
    return ar ? u"الأحدث تسجيلاً"_s : u"Newest"_s;
}

QString sortMenuName(const QString& language, ActivitySort sort)
{
    const bool ar = language == u"ar";
    switch (sort) {
    case ActivitySort::work:
        return ar ? u"الأكثر عملاً (30 يوماً)"_s : u"Most work (30 days)"_s;
    case ActivitySort::newest:
        return ar ? u"الأحدث تسجيلاً"_s : u"Newest sign-ups"_s;
    // The menu has room for a longer wording on two orders only; the rest share the button's short
    // name, so the two stay alike.
    default:
        return sortShortName(language, sort);
    }
}

// Makes the state without a parent; the screen's constructor adopts it. A null controller is
// accepted and leaves the state without a client and preferences.
ManagersActivityState* activityStateOf(AppController* controller, std::optional<ActivityLevel> initialLevel)
{
    QPointer<AppController> owner(controller);
    return new ManagersActivityState(
        [owner]() -> std::shared_ptr<BackendClient> { return owner ? owner->client() : nullptr; },
        [] { return languageCodeOf(); }, controller ? controller->store().prefs() : nullptr, initialLevel);
}

} // namespace

ActivityRowsCanvas::ActivityRowsCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"activityRows"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A repaint is enough for a new theme, as paintRow() takes its colours afresh each time and
    // the rows store none.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });
}

// Replaces the whole list. The height is fixed to fit all rows, so the canvas never scrolls itself
// and the surrounding scroll area does.
void ActivityRowsCanvas::setRows(QList<ActivityRow> rows, QString language)
{
    m_rows = std::move(rows);
    m_language = std::move(language);
    // Must come after m_rows is assigned, since sizeHint() counts the rows.
    setFixedHeight(sizeHint().height());
    // Needed even though the height was set: a new list of the same length changes no size and
    // would otherwise cause no repaint.
    update();
}

QSize ActivityRowsCanvas::sizeHint() const
{
    const int n = int(m_rows.size());
    // There is one gap fewer than rows: three rows take three heights and two gaps. Zero rows are
    // handled apart, because the formula would give minus one gap.
    return QSize(320, n == 0 ? 0 : n * kRowHeight + (n - 1) * kGap);
}

QRect ActivityRowsCanvas::rowRect(int index) const
{
    return QRect(0, index * (kRowHeight + kGap), width(), kRowHeight);
}

// Paints just the rows that touch the exposed area, so scrolling a long list costs no more than
// the part that appears.
void ActivityRowsCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    const QRect area = event->rect();
    const int stride = kRowHeight + kGap;
    const int first = std::max(0, area.top() / stride);
    // Were the stride 100, an exposed band from 250 to 430 would paint rows 2 to 4. With no rows
    // `last` is -1 and the loop does not run.
    const int last = std::min(int(m_rows.size()) - 1, area.bottom() / stride);
    for (int i = first; i <= last; ++i)
        paintRow(p, rowRect(i), m_rows.at(i));
}

void ActivityRowsCanvas::paintRow(QPainter& p, const QRect& card, const ActivityRow& row) const
{
    const AppColors& c = appColors();
    const ActivityMember& m = row.member;
    const Qt::LayoutDirection dir = layoutDirection();
    const QColor level = levelColour(m.level);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF inner = QRectF(card).adjusted(12, 10, -12, -10);
    // Positions below are given as if reading left to right, measured from the card's inner
    // corner; this turns them into screen rectangles and mirrors them for Arabic. Anything drawn
    // without it would stay on the left.
    const auto place = [&](qreal x, qreal y, qreal w, qreal h) {
        return visualRect(dir, inner, QRectF(inner.left() + x, inner.top() + y, w, h));
    };
    const Qt::Alignment start = startAlignment(dir) | Qt::AlignVCenter;
    const Qt::Alignment end = visualAlignment(dir, Qt::AlignTrailing) | Qt::AlignVCenter;

    // Line 1: the level dot, the name and the username, the last-seen text at the end.
    p.setPen(Qt::NoPen);
    p.setBrush(level);
    p.drawEllipse(place(0, 7, 8, 8));
    const QFont small = appFont(11, 500);
    p.setFont(small);
    const QString seen = row.lastSeenText;
    // The last-seen text is measured first because it is never shortened; the name and username
    // share what remains.
    const qreal seenWidth = QFontMetricsF(small).horizontalAdvance(seen) + 4;
    p.setPen(c.secondaryText);
    p.drawText(place(inner.width() - seenWidth, 0, seenWidth, 22), end, seen);
    const qreal nameWidth = inner.width() - seenWidth - 20;
    const QFont bold = appFont(13.5, 800);
    const QString user = kIsolateStart + u"@"_s + m.username + kIsolateEnd;
    // The name may take at most 62% of the shared width, so the username keeps some room. With 300
    // to share, a long name is cut at 186 and leaves 104 for the username; a name 100 wide leaves
    // 190.
    const QString name = QFontMetricsF(bold).elidedText(m.name, Qt::ElideRight, nameWidth * 0.62);
    const qreal nameAdvance = QFontMetricsF(bold).horizontalAdvance(name);
    p.setFont(bold);
    p.setPen(c.text);
    p.drawText(place(16, 0, nameAdvance + 2, 22), start, name);
    p.setFont(small);
    p.setPen(c.secondaryText);
    // Stops at zero on a very narrow card, where the subtraction would give a negative width.
    const qreal userWidth = std::max<qreal>(0, nameWidth - nameAdvance - 10);
    p.drawText(place(16 + nameAdvance + 8, 0, userWidth, 22), start,
        QFontMetricsF(small).elidedText(user, Qt::ElideRight, userWidth));

    // Line 2: badges, the strip at the end.
    qreal x = 0;
    const QFont badgeFont = appFont(10.5, 800);
    // Each badge is as wide as its text plus 14 and moves `x` on by that and a gap of 6. A badge
    // that is skipped therefore leaves no hole, and the order of the calls is the order on screen.
    const auto badge = [&](const QString& text, const QColor& color) {
        const qreal w = QFontMetricsF(badgeFont).horizontalAdvance(text) + 14;
        QColor fill = color;
        fill.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF r = place(x, 28, w, 20);
        p.drawRoundedRect(r, 8, 8);
        p.setFont(badgeFont);
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, text);
        x += w + 6;
    };
    badge(levelLabel(m_language, m.level), level);
    if (m.status != u"active")
        badge(m_language == u"ar" ? u"غير مفعّل"_s : u"Inactive"_s, c.error);
    if (m.appOutdated)
        badge(kIsolateStart + u"v"_s + m.appVersion + kIsolateEnd, c.amber);
    if (!m.strip.isEmpty()) {
        // Bars are 6 wide with 2 between them, so each takes 8 except the last: 7 entries need 54.
        // The numbers passed to paintActivityBars() must agree with this, or the strip misses the
        // card's inner edge.
        const qreal span = m.strip.size() * 8 - 2;
        const QRectF r = place(inner.width() - span, 31, span, 14);
        paintActivityBars(p, r.topLeft(), m.strip, 6, 14, 2);
    }

    // Line 3: the details, two lines at most.
    p.setFont(small);
    p.setPen(c.secondaryText);
    const QRectF details = place(0, 54, inner.width(), inner.height() - 54);
    QTextOption option(start | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(dir);
    const QFontMetricsF fm(small);
    QString text = row.detailsLine;
    // Measures the text wrapped to the card's width and shortens it only if it is too tall. The
    // limit is 1.8 line widths, not 2, because word wrap leaves the first line partly unused: at
    // 400 wide the text is cut to 720.
    if (fm.boundingRect(details, int(option.alignment()) | Qt::TextWordWrap, text).height() > details.height())
        text = fm.elidedText(text, Qt::ElideRight, details.width() * 1.8);
    p.drawText(details, text, option);
}

// Finds the row by arithmetic, as the rows are not widgets. The division also assigns the gap
// below a row to that row, and a release just above the canvas to row 0; the contains() test turns
// both away, as well as a release outside after a drag.
void ActivityRowsCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = int(event->position().y());
    const int index = y / (kRowHeight + kGap);
    if (index >= 0 && index < m_rows.size() && rowRect(index).contains(event->position().toPoint()))
        emit rowTapped(index);
}

ManagersActivityScreen::ManagersActivityScreen(
    AppController* controller, std::optional<ActivityLevel> initialLevel, QWidget* parent)
    : ManagersActivityScreen(activityStateOf(controller, initialLevel), parent)
{ }

ManagersActivityScreen::ManagersActivityScreen(ManagersActivityState* state, QWidget* parent)
    : PageFrame(QString(), parent), m_state(state)
{
    setObjectName(u"ManagersActivityScreen"_s);
    // Takes ownership of the state, which lives as long as the screen. This is also why the
    // lambdas below can use m_state without a check.
    m_state->setParent(this);
    connect(this, &PageFrame::backRequested, this, [this] {
        // When there is no route to close, the screen is simply hidden, so the back button still
        // has an effect.
        if (!closeRoute(this))
            hide();
    });
    m_refresh = new IconButton(Icon::refresh);
    m_refresh->setObjectName(u"refreshActivity"_s);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { detach(m_state->refresh()); });
    appBar()->setActions({m_refresh});

    const AppColors& c = appColors();
    // The frame gets functions, not values, so it can ask for the current loading state and start
    // a refresh of its own accord.
    m_stack = new StaffListFrame([this] { return m_state->loading(); }, [this] { detach(m_state->refresh()); });
    m_stack->messageLabel()->setObjectName(u"activityError"_s);
    QScrollArea* scroll = m_stack->scroll();
    scroll->setObjectName(u"activityScroll"_s);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always shown keeps the width steady, so the cards do not shift when a filter
    // makes the list shorter or longer.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout* column = m_stack->column();
    column->setContentsMargins(12, 8, 12, 24);
    column->setSpacing(12);
    // The replaceable cards have a layout of their own. rebuildHeader() can empty it without
    // touching the title row, search field and list that follow in the column.
    m_header = new QVBoxLayout;
    m_header->setSpacing(12);
    column->addLayout(m_header);

    auto* titleRow = new QHBoxLayout;
    m_title = plainTextLabel(QString(), 15, 800, c.text);
    m_title->setObjectName(u"managersTitle"_s);
    titleRow->addWidget(alignToLanguageStart(m_title), 1);
    m_sort = new QPushButton;
    m_sort->setObjectName(u"sortButton"_s);
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sort->setFlat(true);
    // The menu is made at each click, so its language and its tick match the present state.
    connect(m_sort, &QAbstractButton::clicked, this, [this] {
        QMenu menu;
        const QString lang = languageCodeOf();
        for (ActivitySort sort : {ActivitySort::last, ActivitySort::work, ActivitySort::days, ActivitySort::newest}) {
            QAction* action = menu.addAction(sortMenuName(lang, sort));
            // The order travels through the menu as the action's name and is turned back into the
            // enumeration after the choice. A dismissed menu or an unknown name changes nothing.
            action->setObjectName(enumName(sort));
            action->setCheckable(true);
            action->setChecked(m_state->view().sort == sort);
        }
        if (QAction* chosen = execMenuFor(m_sort, menu, m_sort->mapToGlobal(QPoint(0, m_sort->height()))))
            if (const auto sort = enumFromName<ActivitySort>(chosen->objectName()))
                m_state->selectSort(*sort);
    });
    titleRow->addWidget(m_sort);
    column->addLayout(titleRow);

    m_search = new StaffSearchField(u"activitySearch"_s);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Marks the changes that arrive while setSearch() runs. rebuild() then leaves the header
        // and chips alone and updates just the title and the list for each typed letter.
        m_searching = true;
        m_state->setSearch(text);
        m_searching = false;
    });
    column->addWidget(m_search);
    // Holds the chips' place between the search field and the list, while the strip inside is
    // replaced at each header rebuild.
    m_chipsHolder = new QWidget;
    m_chipsLayout = new QVBoxLayout(m_chipsHolder);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsHolder);

    m_nobody = plainTextLabel(QString(), 14, 600, c.secondaryText);
    m_nobody->setObjectName(u"nobodyHere"_s);
    m_nobody->setAlignment(Qt::AlignCenter);
    m_nobody->setMinimumHeight(80);
    column->addWidget(m_nobody);
    m_canvas = new ActivityRowsCanvas;
    connect(m_canvas, &ActivityRowsCanvas::rowTapped, this, [this](int index) { openRow(index); });
    column->addWidget(m_canvas);
    column->addStretch(1);
    setBody(m_stack);

    connect(m_state, &ManagersActivityState::changed, this, [this] { rebuild(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    // Fills the page once by hand, before start() and with all the signals connected, so the texts
    // and the first page do not wait for a signal.
    rebuild();
    detach(m_state->start());
}

QString ManagersActivityScreen::pick(const QString& arabic, const QString& english) const
{
    // Every language other than Arabic gets the English text.
    return languageCodeOf() == u"ar" ? arabic : english;
}

// The single place where the state reaches the screen; it runs for a change of data, language or
// theme and may be repeated freely. Apart from the search flag it keeps no memory of what was
// shown before.
void ManagersActivityScreen::rebuild()
{
    const QString lang = languageCodeOf();
    setTitle(pick(u"نشاط المدراء"_s, u"Manager activity"_s));
    m_refresh->setToolTip(pick(u"تحديث"_s, u"Refresh"_s));
    m_refresh->setEnabled(!m_state->loading());
    const std::optional<ActivityReport>& report = m_state->report();
    // Without a report the page shows loading or the error, and the return protects the build
    // methods, which dereference the report unchecked. Once there is a report, it stays on screen
    // during a reload, and loading shows only as the disabled button and the thin bar.
    if (!report) {
        if (m_state->loading())
            m_stack->show(StaffListFrame::Page::loading);
        else
            m_stack->showMessage(m_state->error());
        return;
    }
    m_stack->show(StaffListFrame::Page::list);
    if (!m_searching)
        rebuildHeader();
    const QList<ActivityRow>& visible = m_state->visibleRows();
    // The number in brackets counts the rows handed to the canvas below, so it always matches the
    // list. The system comes from the report and not from the current choice.
    m_title->setText(pick(u"مدراء"_s, u"Managers —"_s) + u' ' + activitySystemLabel(lang, report->system) + u" ("_s
        + QString::number(visible.size()) + u')');
    m_nobody->setText(pick(u"لا أحد هنا"_s, u"Nobody here"_s));
    m_nobody->setVisible(visible.isEmpty());
    m_canvas->setRows(visible, lang);
}

void ManagersActivityScreen::rebuildHeader()
{
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    // The old cards have to go first, or each rebuild would add another set below the last.
    discardLayoutItems(m_header);
    m_header->addWidget(buildSystems());
    m_header->addWidget(buildUsage());
    if (QWidget* failed = buildFailedLogins())
        m_header->addWidget(failed);
    m_sort->setToolTip(pick(u"الترتيب"_s, u"Sort"_s));
    // The sort button and the search field are created once and only get new texts and colours
    // here. Replacing them would lose their connections and whatever is typed in the field.
    m_sort->setIcon(glyphIcon(Icon::sort, c.accent, 18));
    m_sort->setIconSize(QSize(18, 18));
    m_sort->setStyleSheet(u"QPushButton{color:%1;border:none;font-weight:700;}"_s.arg(c.accent.name()));
    m_sort->setFont(appFont(12.5, 700));
    m_sort->setText(sortShortName(lang, m_state->view().sort));
    m_search->setPlaceholderText(pick(u"بحث بالاسم أو اسم المستخدم"_s, u"Search by name or username"_s));
    discardLayoutItems(m_chipsLayout);
    m_chipsLayout->addWidget(buildChips());
}

// Needs a report. The highlighted card follows the chosen system in the view, while the numbers
// come from the report's tabs.
QWidget* ManagersActivityScreen::buildSystems()
{
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    const ActivityReport& report = *m_state->report();
    auto* holder = new QWidget;
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const QString& system : {u"orvex"_s, u"earthlink"_s, u"sas4"_s}) {
        const bool on = m_state->view().system == system;
        auto* card = new SelectCard(c.accent, on, [this, system] { detach(m_state->selectSystem(system)); });
        card->setObjectName(u"system-"_s + system);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(2);
        auto* label = plainTextLabel(activitySystemLabel(lang, system), 13.5, 800, on ? c.accent : c.text);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
        // A system the report does not list gets default counts instead of failing.
        const ActivityTabCounts counts = report.tabs.value(system);
        auto* line = new QLabel;
        line->setTextFormat(Qt::RichText);
        line->setFont(appFont(11, 600));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(u"color:%1;"_s.arg(c.secondaryText.name()));
        // Reads like "Today 5 · 12 mgrs", with only the 5 in green; that one coloured number is
        // why the label uses rich text.
        line->setText(pick(u"اليوم"_s, u"Today"_s)
            + u" <span style=\"color:%1\">%2</span> · %3 "_s.arg(
                c.success.name(), QString::number(counts.activeToday), QString::number(counts.members))
            + pick(u"مدير"_s, u"mgrs"_s));
        inner->addWidget(line);
        row->addWidget(card, 1);
    }
    v->addLayout(row);
    if (m_state->loading()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(u"systemLoading"_s);
        // A range of zero to zero makes Qt show a moving busy bar, as there is no progress to
        // measure.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        v->addWidget(bar);
    }
    return holder;
}

QWidget* ManagersActivityScreen::buildUsage()
{
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    const ActivityReport& report = *m_state->report();
    QVBoxLayout* inner = nullptr;
    QWidget* box = cardBox(&inner);
    box->setObjectName(u"activityCard"_s);
    const QString system = activitySystemLabel(lang, report.system);
    inner->addWidget(alignToLanguageStart(plainTextLabel(
        pick(u"من يستخدم"_s, u"Who really uses"_s) + u' ' + system + pick(u" فعلاً؟"_s, u"?"_s), 14.5, 800, c.text)));
    // Avoids dividing by zero: with no managers, 0 of 1 gives empty bars. Otherwise 12 of 40 fills
    // 0.3 of the bar.
    const qint64 managers = report.summary.managers > 0 ? report.summary.managers : 1;
    for (ActivityLevel level : {ActivityLevel::today, ActivityLevel::week, ActivityLevel::month, ActivityLevel::dormant,
             ActivityLevel::signupOnly}) {
        const qint64 count = report.summary.count(level);
        const QColor color = levelColour(level);
        // A tap selects this level as the filter and switches the outdated filter off.
        auto* row = new SelectCard(QColor(), false, [this, level] { m_state->selectFilter(level, false); });
        row->setObjectName(u"usage-"_s + enumName(level));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(6, 4, 6, 4);
        auto* label = plainTextLabel(levelLabel(lang, level), 12, 600, c.text);
        // One width for all labels makes the five bars start at the same place, so their lengths
        // can be compared; the number's minimum width does the same for their ends.
        label->setFixedWidth(118);
        h->addWidget(alignToLanguageStart(label));
        auto* bar = new UsageBar(qreal(count) / qreal(managers), color);
        bar->setObjectName(u"bar"_s);
        h->addWidget(bar, 1);
        auto* number = plainTextLabel(QString::number(count), 12.5, 800, color);
        number->setMinimumWidth(28);
        number->setAlignment(visualAlignment(layoutDirection(), Qt::AlignTrailing | Qt::AlignVCenter));
        h->addWidget(number);
        inner->addWidget(row);
    }
    // The meaning of this level depends on the system: for Orvex it is about adding a router, for
    // the others about linking an account. The text follows the report's system, to which the bars
    // above belong.
    const QString note = report.system == u"orvex"
        ? pick(u"«سجّل فقط»: لم يضف راوتراً، ولم يُجرِ أي عملية، ولم يفتح Orvex في يومين مختلفين."_s,
            u"«Signed up only»: no router, no operation, never opened Orvex on two different days."_s)
        : pick(u"«سجّل فقط»: لم يربط حسابه في "_s + system + u"، ولم يُجرِ أي عملية، ولم يفتحه في يومين مختلفين."_s,
            u"«Signed up only»: never linked a "_s + system
                + u" account, no operation, never opened it on two different days."_s);
    inner->addWidget(alignToLanguageStart(wrappedTextLabel(note, 11, 500, c.secondaryText)));
    return box;
}

QWidget* ManagersActivityScreen::buildFailedLogins()
{
    const ActivityReport& report = *m_state->report();
    // Null tells rebuildHeader() to leave the card out, so a report without failures has no empty
    // box.
    if (report.failedLogins.isEmpty())
        return nullptr;
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    QVBoxLayout* inner = nullptr;
    QWidget* box = cardBox(&inner);
    // Marked by a property because the object name is taken: the card's style is tied to it.
    box->setProperty("failedLogins", true);
    auto* title = plainTextLabel(pick(u"محاولات دخول فاشلة (24 ساعة)"_s, u"Failed sign-ins (24 h)"_s), 14, 800, c.text);
    title->setObjectName(u"failedLoginsTitle"_s);
    inner->addWidget(alignToLanguageStart(title));
    for (const FailedLoginGroup& group : report.failedLogins) {
        auto* h = new QHBoxLayout;
        auto* name = plainTextLabel(kIsolateStart + group.name + kIsolateEnd, 12.5, 700, c.text);
        name->setWordWrap(true);
        // Allows two lines of the name and 2 pixels to spare: with a line spacing of 18 that is
        // 38. A longer name cannot stretch the card.
        name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(alignToLanguageStart(name), 1);
        auto* tail
            = plainTextLabel(QString::number(group.count) + u" · "_s + agoText(lang, group.lastAt, report.generatedAt),
                12, 700, group.count >= 5 ? c.amber : c.secondaryText);
        tail->setObjectName(u"failedTail"_s);
        h->addWidget(tail);
        inner->addLayout(h);
    }
    return box;
}

// Lays the filters out in one row that can be wider than the screen; the scroll area takes the
// excess, with both bars hidden. The chips are built for the current filter and replaced when the
// header is rebuilt.
QWidget* ManagersActivityScreen::buildChips()
{
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    const ActivityView& view = m_state->view();
    const ActivityReport& report = *m_state->report();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(40);
    scroll->viewport()->setAutoFillBackground(false);
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // Each chip carries the complete filter it stands for, a period and the outdated flag, so a
    // tap replaces both parts at once. The look is chosen here from `on`; the button's own
    // toggling does not restyle it.
    const auto chip = [&](const QString& key, const QString& label, qint64 count, const QColor& color, bool on,
                          std::optional<ActivityLevel> period, bool outdated) {
        auto* button = new QPushButton(label + u"  "_s + QString::number(count));
        button->setObjectName(u"chip-"_s + key);
        button->setCheckable(true);
        button->setChecked(on);
        button->setFixedHeight(34);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(appFont(12, 700));
        QColor tint = color;
        tint.setAlphaF(0.12);
        button->setStyleSheet(on
                ? u"QPushButton{background:%1;color:%2;border:1.5px solid %2;border-radius:17px;"
                  "padding:0 12px;}"_s.arg(tint.name(QColor::HexArgb), color.name())
                : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:17px;"
                  "padding:0 12px;}"_s.arg(c.secondaryText.name(), c.border.name()));
        connect(button, &QAbstractButton::clicked, this,
            [this, period, outdated] { m_state->selectFilter(period, outdated); });
        h->addWidget(button);
    };
    // Counts all loaded rows, not the visible ones, so typing a search or choosing a filter does
    // not change the number.
    chip(u"all"_s, pick(u"الكل"_s, u"All"_s), m_state->rows().size(), c.accent, !view.period && !view.outdatedOnly,
        std::nullopt, false);
    for (ActivityLevel level : {ActivityLevel::today, ActivityLevel::week, ActivityLevel::month, ActivityLevel::dormant,
             ActivityLevel::signupOnly})
        chip(enumName(level), levelLabel(lang, level), report.summary.count(level), levelColour(level),
            !view.outdatedOnly && view.period == level, level, false);
    chip(u"outdated"_s, pick(u"تطبيق قديم"_s, u"Old app"_s), outdatedCount(m_state->rows()), c.amber, view.outdatedOnly,
        std::nullopt, true);
    // Takes up the spare width, so a short row of chips stays together at the start and is not
    // spread out.
    h->addStretch(1);
    scroll->setWidget(line);
    return scroll;
}

void ManagersActivityScreen::openRow(int index)
{
    const QList<ActivityRow>& rows = m_state->visibleRows();
    // The index was computed from the canvas's copy of the rows and is looked up in the state's
    // list, so it is checked before use. rebuild() keeps the two equal by handing over the list at
    // each change.
    if (index < 0 || index >= rows.size())
        return;
    // The detail view gets the report's member together with the state's reference time and the
    // chosen system, and opens on its own while this screen carries on.
    detach(openManagerActivityDetail(this, rows.at(index).member, m_state->referenceTime(), m_state->view().system,
        languageCodeOf(), m_state->clients()));
}

} // namespace orvex
