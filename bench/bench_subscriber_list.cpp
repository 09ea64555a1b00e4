// The subscribers list over 20,000 subscribers, each figure beside the naive way (a
// QSortFilterProxyModel that filters and sorts the rows with the same rules):
// - a search keystroke (display list built with matching, filters and sort): the worst of 1,000;
// - opening the screen on a cached view of 20,000 until its first frame is painted;
// - one frame of the visible cards while scrolling.
// A timed program, not a test: it prints the figures. Arguments pick parts: "search", "open",
// "scroll" (all by default); "--no-naive" leaves the proxy's figures out; "--rounds=N" repeats.

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/json.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/subscribers/ppp_list_options.h"
#include "app/subscribers/subscriber_list.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "app/subscribers/ui/subscriber_list_viewport.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "tests/support/shell_areas.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Context::users, the row indices in runScroll and the upper bound checked in runSearch are all
// sized by this number, so it can be changed here alone.
constexpr int kSubscribers = 20000;
constexpr int kKeystrokes = 1000;
int benchmarkSink = 0;

// The seed is fixed, so names, phones and plans repeat from run to run of the same build. Values
// are drawn in sequence from one generator: adding or removing a draw shifts those that come after
// it and changes the data being measured. Expiry dates are the exception, as they hang on the
// current time.
QList<Subscriber> makeSubscribers()
{
    const QStringList first{u"Ali"_s, u"Omar"_s, u"Hasan"_s, u"Zainab"_s, u"Mustafa"_s, u"علي"_s, u"حسين"_s, u"زينب"_s,
        u"مصطفى"_s, u"فاطمة"_s};
    const QStringList last{u"Kareem"_s, u"Saadi"_s, u"الجبوري"_s, u"العبيدي"_s, u"Jabbar"_s, u"الكبيسي"_s};
    const QStringList plans{u"Basic"_s, u"Light"_s, u"Economy"_s, u"Plus"_s, u"Standard"_s, u"Turbo"_s, u"More"_s,
        u"Business"_s, u"ADMIN"_s, u"default"_s};
    QRandomGenerator rng(7);
    const QDateTime now = QDateTime::currentDateTime();
    QList<Subscriber> users;
    users.reserve(kSubscribers);
    for (int i = 0; i < kSubscribers; ++i) {
        Subscriber s;
        // The index in hexadecimal after a star: subscriber 255 gets "*ff".
        s.id = u"*%1"_s.arg(i, 0, 16);
        s.username = u"user%1"_s.arg(i);
        s.subscriberName = first[rng.bounded(first.size())] + u' ' + last[rng.bounded(last.size())];
        // One draw in five leaves the phone empty. The others have 11 digits, because the base of
        // 700000000 keeps the random part at nine: a draw of 0 gives 07700000000.
        s.phone = rng.bounded(5) ? u"07%1"_s.arg(700000000 + rng.bounded(99999999)) : QString();
        s.profile = plans[rng.bounded(plans.size())];
        s.userNote = rng.bounded(6) == 0 ? u"Pays on the 5th, tower %1"_s.arg(rng.bounded(40)) : QString();
        // Spreads expiry from 30 days ago to just under 30 days ahead, so that the list mixes
        // expired and running subscriptions. A draw of 0 lands 30 days back, a draw of 2,592,000
        // seconds lands on now.
        s.expirationDate
            = now.addSecs(qint64(rng.bounded(60 * 24 * 3600)) - 30LL * 24 * 3600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        s.isOnline = rng.bounded(2);
        users.append(s);
    }
    return users;
}

// What a user types: words grown a letter at a time, taken back, another field now and then.
QList<std::pair<QString, SearchField>> keystrokes()
{
    const QStringList words{u"ali"_s, u"user12"_s, u"0770"_s, u"حسين"_s, u"tower 1"_s, u"zainab k"_s, u"الجبوري"_s};
    QList<std::pair<QString, SearchField>> out;
    SearchField field = SearchField::all;
    int w = 0;
    while (out.size() < kKeystrokes) {
        const QString word = words[w++ % words.size()];
        // w has already moved past the word just taken, so the fifth word is the first to change
        // the field, using index 5 modulo the number of fields. The new field then stays for the
        // next words until w reaches a multiple of five again.
        if (w % 5 == 0)
            field = allSearchFields()[w % allSearchFields().size()];
        // "ali" gives "a", "al", "ali" here and "al", "a", "" in the loop below, six strokes in
        // all. Both loops test the size too, so the list stops at exactly kKeystrokes even in the
        // middle of a word.
        for (int i = 1; i <= word.size() && out.size() < kKeystrokes; ++i)
            out.append({word.left(i), field});
        for (int i = word.size() - 1; i >= 0 && out.size() < kKeystrokes; --i)
            out.append({word.left(i), field});
    }
    return out;
}

// Summary of one series of timings, in milliseconds.
struct Figures
{
    double worst = 0;
    double median = 0;
    double p99 = 0;
    double best = 0;
};

// The calling thread's CPU time: what a keystroke costs without the time the machine gave others.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2500. The
    // starting point means nothing by itself, so callers subtract two readings taken on the same
    // thread.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Takes the list by value, so sorting leaves the caller's order alone; runOpen still reads the
// first run from its own list afterwards. The list must not be empty. With 600 values the median
// is index 300 and p99 index 594; with 5 values they are index 2 and index 4, so p99 is then the
// same as the worst.
Figures summarise(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.last(), ms[ms.size() / 2], ms[qMin(ms.size() - 1, ms.size() * 99 / 100)], ms.first()};
}

// The naive way: every row through a proxy's filter and sort, lower-casing on each call.
class SubscriberModel final : public QAbstractListModel
{
public:
    explicit SubscriberModel(const QList<Subscriber>& users) : m_users(users) { }
    int rowCount(const QModelIndex& = {}) const override { return int(m_users.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_users[index.row()].username) : QVariant();
    }
    // No range check: the proxy and its callbacks pass source rows, which lie within rowCount().
    const Subscriber& at(int row) const { return m_users[row]; }

private:
    // A reference, not a copy: the list must outlive the model and keep its size while the model
    // is in use. The callers pass Context::users, which lives in main.
    const QList<Subscriber>& m_users;
};

// The source model must be a SubscriberModel, since the callbacks cast to it unchecked. Set the
// inputs and the time before the rows are first asked for; a later change to them takes effect
// through apply().
class NaiveProxy final : public QSortFilterProxyModel
{
public:
    DisplayInputs in;
    QDateTime now;
    void apply()
    {
        // The proxy can't see that its public inputs changed, so the old mapping has to be dropped
        // by hand or the rows of the previous query would remain.
        invalidate();
        // Until sort() is called a proxy has no sort column and keeps the source order. runOpen
        // and runScroll don't call apply(), so their proxies filter but don't sort.
        if (in.options.sortByProfile || in.options.expSort != PppListViewOptions::ExpSort::none)
            sort(0);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        const Subscriber& s = static_cast<SubscriberModel*>(sourceModel())->at(row);
        // Window views search in all fields whatever field was chosen, and a row must also fall
        // inside the view's window of days to be accepted.
        const SearchField field = isWindowView(in.view) ? SearchField::all : in.field;
        return matchesSearch(s, in.query.toLower(), field, in.options.hideFree)
            && (!isWindowView(in.view) || inWindow(s, in.view, in.windowDays, now));
    }
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        auto* model = static_cast<SubscriberModel*>(sourceModel());
        // Both indexes belong to the source model, so their rows address the subscribers directly
        // without mapping. A negative result means that a comes first; equal rows must give false,
        // as a sort needs a strict order.
        return compareSubscribers(model->at(a.row()), model->at(b.row()), in.options) < 0;
    }
};

// Draws each visible row as a card widget rendered on the spot: the naive delegate.
class CardDelegate final : public QStyledItemDelegate
{
public:
    explicit CardDelegate(const QList<Subscriber>& users) : m_users(users) { }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* proxy = static_cast<const QSortFilterProxyModel*>(index.model());
        // The index holds the row's place after filtering, while m_users is in source order, so
        // the row has to be mapped back first. The view's model must be the proxy itself for the
        // cast above to hold.
        SubscriberCard card(m_users[proxy->mapToSource(index).row()]);
        // Leaves a margin of 12 px left and right and 5 px above and below, matching the offset
        // given to render(): a row 480 px wide holds a card of 456 px.
        card.resize(option.rect.width() - 24, option.rect.height() - 10);
        // Must be set before show(): the card then goes through showing and layout as a visible
        // widget would, but no window appears for it.
        card.setAttribute(Qt::WA_DontShowOnScreen);
        card.show();
        card.render(p, option.rect.topLeft() + QPoint(12, 5), QRegion(), QWidget::DrawChildren);
    }
    // A constant height, which is what lets the views below turn on uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {456, 140}; }

private:
    const QList<Subscriber>& m_users;
};

// Turns the asynchronous open into a blocking call by running the event loop until the coroutine
// has set done. The application object must exist by then.
std::shared_ptr<LocalStore> openStore(const QString& path)
{
    std::shared_ptr<LocalStore> store;
    bool done = false;
    // The lambda captures nothing and takes its inputs as parameters, because a coroutine keeps
    // its parameters in its own frame, whereas captures would stay in the lambda object. The two
    // pointers refer to locals of openStore, which remain alive as the loop below doesn't end
    // before done is set.
    auto run = [](QString p, std::shared_ptr<LocalStore>* out, bool* d) -> QCoro::Task<> {
        *out = co_await LocalStore::open(p, nullptr);
        *d = true;
    };
    auto task = run(path, &store, &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return store;
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"?"_s;
    // The file reads like "0.52 0.58 0.59 1/467 1234"; the first three fields are the averages
    // over 1, 5 and 15 minutes.
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The offscreen platform warns once per shown window that it ignores size hints.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(u"propagateSizeHints"_s))
        return;
    qt_message_output(type, context, message);
}

// Paints at once on the calling thread instead of queuing an update, so a timer stopped right
// after the call covers the whole painting. Parts of the widget beyond the image are cut off.
void renderFrame(QWidget& widget, QImage& image)
{
    QPainter p(&image);
    widget.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// Built once in main and passed as const to the three parts. Row i of users and row i of the view
// are the same subscriber, so both ways work on equal data.
struct Context
{
    QList<Subscriber> users;
    std::shared_ptr<const SubscriberView> view;
    QDateTime now;
    bool naive = true;
};

// Shows the view once, hands over the search texts, then times the keystrokes one by one. The
// naive proxy runs last, with the same options, and only when it is wanted.
void runSearch(const Context& cx)
{
    const auto strokes = keystrokes();
    // Options on: hide free, profile tier, expiry ascending.
    DisplayInputs in;
    in.view = u"users"_s;
    in.options.hideFree = true;
    in.options.sortByProfile = true;
    in.options.expSort = PppListViewOptions::ExpSort::asc;
    SubscriberDisplayList list;
    QElapsedTimer t;
    const double openCpu = threadCpuMs();
    t.start();
    list.setView(cx.view);
    list.rows(in, cx.now); // what the screen does when it shows the view
    const double openBuild = t.nsecsElapsed() / 1e6;
    const double openBuildCpu = threadCpuMs() - openCpu;
    // The screen's worker builds the search texts while the view is shown.
    t.restart();
    // The figure covers building the texts and handing them over. Both happen before the first
    // timed keystroke, so no stroke pays for them.
    list.setSearchTexts(cx.view, SubscriberDisplayList::buildSearchTexts(*cx.view));
    const double textsAhead = t.nsecsElapsed() / 1e6;
    QList<double> fast;
    QList<double> cpu;
    QList<std::pair<double, int>> slowest;
    for (const auto& [query, field] : strokes) {
        in.query = query;
        in.field = field;
        const double cpuBefore = threadCpuMs();
        t.restart();
        const QList<int>& rows = list.rows(in, cx.now);
        fast.append(t.nsecsElapsed() / 1e6);
        cpu.append(threadCpuMs() - cpuBefore);
        // The stroke's index travels with its time, so that the query and field can be found again
        // after sorting.
        slowest.append({fast.last(), int(fast.size() - 1)});
        if (rows.size() > kSubscribers)
            std::exit(1);
    }
    // Longest time first; the pair's index only decides between equal times.
    std::sort(slowest.begin(), slowest.end(), std::greater<>());
    const Figures f = summarise(fast);
    std::printf("search keystroke over %d subscribers (%d keystrokes; hide free, tier and expiry order on)\n",
        kSubscribers, kKeystrokes);
    std::printf("  display list:         worst %7.3f ms  median %7.3f ms  (view indexed and sorted once on "
                "showing: %.1f ms, CPU %.1f ms)\n",
        f.worst, f.median, openBuild, openBuildCpu);
    std::printf("  the same keystrokes in the thread's CPU time: worst %7.3f ms  median %7.3f ms\n",
        summarise(cpu).worst, summarise(cpu).median);
    std::printf("  search texts built ahead in a worker: %.1f ms (off the UI thread)\n", textsAhead);
    std::printf("  slowest keystrokes:");
    for (int i = 0; i < 4; ++i) {
        const auto& [query, field] = strokes[slowest[i].second];
        std::printf(" #%d \"%s\" (%s) %.2f ms;", slowest[i].second, qPrintable(query),
            qPrintable(searchFieldKey(field)), slowest[i].first);
    }
    std::printf("\n");
    if (!cx.naive)
        return;
    // Declared before the proxy, so that the proxy is destroyed first and doesn't outlive its
    // source.
    SubscriberModel model(cx.users);
    NaiveProxy proxy;
    proxy.setSourceModel(&model);
    // Carries over the view and options. The query and field left from the last timed stroke come
    // along too, but the loop replaces them before each apply().
    proxy.in = in;
    proxy.now = cx.now;
    QList<double> naive;
    // The proxy sorts the whole view again on every keystroke: 20 of them tell enough.
    for (const auto& [query, field] : strokes.mid(0, 20)) {
        // These 20 strokes are "ali" (6), "user12" (12), then "0" and "07", all in the starting
        // field, as the field first changes at the fifth word.
        proxy.in.query = query;
        proxy.in.field = field;
        t.restart();
        proxy.apply();
        // The proxy maps lazily: asking for the rows makes it filter.
        if (proxy.rowCount() > 0)
            benchmarkSink += proxy.index(0, 0).row();
        naive.append(t.nsecsElapsed() / 1e6);
    }
    const Figures n = summarise(naive);
    std::printf("  QSortFilterProxyModel (20 keystrokes): worst %7.3f ms  median %7.3f ms\n", n.worst, n.median);
}

// Opening the screen on a cached view of 20,000 until the first frame is painted.
void runOpen(const Context& cx)
{
    // Declared first, so that the folder is removed only after the store and controller below are
    // gone.
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(u"prefs.sqlite"_s));
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.routerId = u"1"_s;
    startup->settings.routerName = u"Tower"_s;
    // Puts a copy of the view in the startup state under "users", the name the screens below are
    // opened with, so that they start from a cached list.
    startup->routerCaches.insert(
        QByteArray(SubscribersNotifier::kSessionPartName), SubscribersCaches{std::nullopt, {{u"users"_s, *cx.view}}});
    AppController::Options options;
    // Answers true at once, which keeps a real connection check out of the run.
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    AppController controller(store, startup, test::shellAreas(), options);
    QList<double> opens;
    QImage frame(QSize(480, 900), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    for (int i = 0; i < 5; ++i) {
        QWidget window;
        window.resize(480, 900);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Starts after the window and layout exist: what is timed is building the screen, showing
        // it and painting it once.
        t.start();
        auto* screen = new SubscribersListScreen(controller, u"users"_s);
        // The layout makes the window the screen's parent, so the screen is deleted with the
        // window at the end of each run and the next run builds a new one.
        layout->addWidget(screen);
        window.show();
        renderFrame(window, frame);
        opens.append(t.nsecsElapsed() / 1e6);
        // The frame that was timed, to look at: ORVEX_BENCH_FRAME=<file.png>.
        if (i == 0 && qEnvironmentVariableIsSet("ORVEX_BENCH_FRAME"))
            frame.save(qEnvironmentVariable("ORVEX_BENCH_FRAME"));
        // What follows the first frame (the worker's texts, the cached reload) is not timed.
        QCoreApplication::processEvents();
    }
    // The same with the user's stored order: profile tier, then expiry.
    PppListViewOptions sorted;
    sorted.sortByProfile = true;
    sorted.expSort = PppListViewOptions::ExpSort::asc;
    // Has to be stored before the screens of the second loop are built, as they take their order
    // from it.
    controller.store().setText(pppListPrefsKey(QString()), writeJsonText(JsonValue(sorted.toJson())));
    QList<double> sortedOpens;
    for (int i = 0; i < 5; ++i) {
        QWidget window;
        window.resize(480, 900);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        t.start();
        auto* screen = new SubscribersListScreen(controller, u"users"_s);
        layout->addWidget(screen);
        window.show();
        renderFrame(window, frame);
        sortedOpens.append(t.nsecsElapsed() / 1e6);
        // Stops the program if the screen didn't pick up the stored order, since the figure would
        // otherwise describe an unsorted opening.
        if (!screen->options().sortByProfile)
            std::exit(1);
        QCoreApplication::processEvents();
    }
    controller.store().setText(pppListPrefsKey(QString()), QString());
    std::printf("opening the screen on a cached view of %d until the first painted frame (5 runs)\n", kSubscribers);
    std::printf("  list screen:           worst %7.2f ms  median %7.2f ms  (first %.2f ms)\n", summarise(opens).worst,
        summarise(opens).median, opens.first());
    std::printf("  list screen, stored tier and expiry order: worst %7.2f ms  median %7.2f ms  best %7.2f ms\n",
        summarise(sortedOpens).worst, summarise(sortedOpens).median, summarise(sortedOpens).best);
    if (!cx.naive)
        return;
    QList<double> naiveOpens;
    for (int i = 0; i < 5; ++i) {
        // Building the view, model, proxy and delegate is part of the time, as building the screen
        // is in the runs above.
        t.start();
        QListView listView;
        listView.resize(480, 900);
        listView.setAttribute(Qt::WA_DontShowOnScreen);
        SubscriberModel m(cx.users);
        NaiveProxy p;
        p.setSourceModel(&m);
        p.in.view = u"users"_s;
        p.now = cx.now;
        CardDelegate delegate(cx.users);
        listView.setItemDelegate(&delegate);
        // Lets the view take one row's size for all, rather than asking the delegate about 20,000
        // rows while laying out.
        listView.setUniformItemSizes(true);
        listView.setModel(&p);
        listView.show();
        renderFrame(listView, frame);
        naiveOpens.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("  QListView + proxy + card delegate: worst %7.2f ms  median %7.2f ms\n", summarise(naiveOpens).worst,
        summarise(naiveOpens).median);
}

// One frame while scrolling: a scroll step and the repaint of the visible cards.
void runScroll(const Context& cx)
{
    QElapsedTimer t;
    SubscriberListViewport viewport;
    viewport.resize(480, 760);
    viewport.setAttribute(Qt::WA_DontShowOnScreen);
    viewport.show();
    // Row i shows subscriber i: no filter or order, so that only scrolling and painting are
    // measured.
    QList<int> all(kSubscribers);
    for (int i = 0; i < kSubscribers; ++i)
        all[i] = i;
    viewport.setRows(cx.view, all, SubscriberListViewport::Hold::top);
    QImage scrollFrame(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    QList<double> frames;
    for (int i = 0; i < 600; ++i) {
        // The list draws no background of its own: the page's, as under it on screen.
        scrollFrame.fill(appColors().pageBackground);
        t.start();
        // 600 steps of 24 px travel 14,400 px in all. The scroll bar would clamp the value at its
        // maximum, after which nothing would move.
        viewport.verticalScrollBar()->setValue(viewport.verticalScrollBar()->value() + 24);
        renderFrame(viewport, scrollFrame);
        frames.append(t.nsecsElapsed() / 1e6);
        // Saves a frame from the middle of the scroll beside the one runOpen saves: "a.png"
        // becomes "a-scroll.png". Saving comes after the time is taken.
        if (i == 300 && qEnvironmentVariableIsSet("ORVEX_BENCH_FRAME"))
            scrollFrame.save(qEnvironmentVariable("ORVEX_BENCH_FRAME").replace(u".png"_s, u"-scroll.png"_s));
    }
    // What a frame costs on screen: the step, then the window paints what changed.
    SubscriberListViewport shown;
    shown.resize(480, 760);
    shown.show();
    shown.setRows(cx.view, all, SubscriberListViewport::Hold::top);
    // Gets the showing and the first paint done before any frame is timed.
    QCoreApplication::processEvents();
    QList<double> shownFrames;
    QList<double> shownCpu;
    for (int i = 0; i < 600; ++i) {
        // On screen the event loop turns between frames: the list builds its next cards then.
        QCoreApplication::processEvents();
        const double cpuBefore = threadCpuMs();
        t.start();
        shown.verticalScrollBar()->setValue(shown.verticalScrollBar()->value() + 24);
        // Delivers what the scroll step queued while the timer still runs, so that this work
        // counts towards the frame.
        QCoreApplication::sendPostedEvents();
        // Only the 24 px at the bottom are painted, the height of one step: with a viewport 760 px
        // high that is y 736 to 759. repaint() paints at once, unlike update(), so the time
        // includes it.
        shown.viewport()->repaint(shown.viewport()->visibleRegion().boundingRect().intersected(
            QRect(0, shown.viewport()->height() - 24, shown.viewport()->width(), 24)));
        shownFrames.append(t.nsecsElapsed() / 1e6);
        shownCpu.append(threadCpuMs() - cpuBefore);
    }
    std::printf("one frame while scrolling %d (600 steps of 24 px, the whole viewport painted)\n", kSubscribers);
    // Counts frames strictly above 8 ms; one of exactly 8 ms is left out.
    const auto over
        = [](const QList<double>& ms) { return std::count_if(ms.cbegin(), ms.cend(), [](double v) { return v > 8; }); };
    std::printf("  list viewport:         worst %7.2f ms  p99 %7.2f ms  median %7.2f ms  (%d of 600 over 8 ms)\n",
        summarise(frames).worst, summarise(frames).p99, summarise(frames).median, int(over(frames)));
    std::printf("  list viewport on screen, the event loop turning between frames, step and the strip that came "
                "into view: worst %7.2f ms  p99 %7.2f ms  median %7.2f "
                "ms  (%d over 8 ms)\n",
        summarise(shownFrames).worst, summarise(shownFrames).p99, summarise(shownFrames).median,
        int(over(shownFrames)));
    std::printf(
        "    the same frames in the thread's CPU time: worst %7.2f ms  p99 %7.2f ms  median %7.2f ms  (%d over 8 "
        "ms)\n",
        summarise(shownCpu).worst, summarise(shownCpu).p99, summarise(shownCpu).median, int(over(shownCpu)));
    if (!cx.naive)
        return;
    QListView naiveView;
    naiveView.resize(480, 760);
    naiveView.setAttribute(Qt::WA_DontShowOnScreen);
    SubscriberModel m(cx.users);
    NaiveProxy p;
    p.setSourceModel(&m);
    p.in.view = u"users"_s;
    CardDelegate delegate(cx.users);
    naiveView.setItemDelegate(&delegate);
    naiveView.setUniformItemSizes(true);
    // A list view scrolls by whole items by default, where adding 24 would jump 24 rows instead of
    // 24 px.
    naiveView.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    naiveView.setModel(&p);
    naiveView.show();
    QList<double> naiveFrames;
    for (int i = 0; i < 600; ++i) {
        scrollFrame.fill(appColors().pageBackground);
        t.start();
        naiveView.verticalScrollBar()->setValue(naiveView.verticalScrollBar()->value() + 24);
        renderFrame(naiveView, scrollFrame);
        naiveFrames.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("  QListView + card delegate: worst %7.2f ms  p99 %7.2f ms  median %7.2f ms\n",
        summarise(naiveFrames).worst, summarise(naiveFrames).p99, summarise(naiveFrames).median);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is built, because the platform is chosen in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    DeploymentSettings settings;
    // A loopback address, set before any controller exists, keeps backend requests on this
    // machine.
    settings.backendBaseUrl = u"http://127.0.0.1:9/"_s;
    overrideDeploymentSettingsForTests(settings);
    installAppFonts();
    QStringList parts;
    Context cx;
    int rounds = 1;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg == u"--no-naive")
            cx.naive = false;
        else if (arg.startsWith(u"--rounds="))
            rounds = qMax(1, arg.mid(9).toInt());
        else
            parts.append(arg);
    }
    // Any argument that isn't an option fills parts, even an unknown name, and so turns this
    // default off.
    if (parts.isEmpty())
        parts = {u"search"_s, u"open"_s, u"scroll"_s};
    cx.users = makeSubscribers();
    // Needs the users from the line above; the view is const from here on and shared by the parts.
    cx.view = std::make_shared<const SubscriberView>(SubscriberView{u"users"_s, kSubscribers, cx.users});
    cx.now = QDateTime::currentDateTime();
    for (int round = 0; round < rounds; ++round) {
        // The load is read anew for each round, so that a slow round can be set against how busy
        // the machine was.
        std::printf("-- round %d, load average %s\n", round + 1, qPrintable(loadAverage()));
        if (parts.contains(u"search"_s))
            runSearch(cx);
        if (parts.contains(u"open"_s))
            runOpen(cx);
        if (parts.contains(u"scroll"_s))
            runScroll(cx);
        // Output sent to a file or pipe is held in a buffer; flushing shows each round as soon as
        // it ends.
        std::fflush(stdout);
    }
    return 0;
}
