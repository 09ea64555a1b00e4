// The EarthLink subscriber list over the sample panel's reseller with 20,000 subscribers (and his
// active sessions): the page signed in as it runs, then timed as a user works it:
// - a search keystroke (the rows narrowed and the view reset), words typed a letter at a time and
//   taken back;
// - a chip (each ready-made list) and a sort (each expiry order, by plan);
// - one frame of the cards while scrolling (the viewport painted after each step).
// A timed program, not a test: it prints the median and the worst of each.

#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/kit/app_theme.h"
#include "bench/el_bench_timing.h"
#include "sample_backend/sample_backend.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace orvex;
using namespace orvex::bench;
using namespace Qt::StringLiterals;

namespace {

class KeysInMemory final : public ElSessionHost
{
public:
    std::optional<QString> storedText(const QString& key) const override
    {
        return keys.contains(key) ? std::optional<QString>(keys.value(key)) : std::nullopt;
    }
    void storeText(const QString& key, const QString& value) override { keys.insert(key, value); }
    void removeText(const QString& key) override { keys.remove(key); }
    QHash<QString, QString> keys;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sample::SampleBackend::Options options;
    options.earthlinkSubscribers = 20000;
    sample::SampleBackend server(options);
    if (server.start() == 0)
        return 1;
    auto client = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
    EarthlinkSession session(std::make_shared<KeysInMemory>(), client);
    session.ownerIdOf = [] { return u"1"_s; };
    if (QCoro::waitFor(session.signInWithPassword(u"elreseller"_s, u"el123"_s)))
        return 1;
    while (session.state().busy || !session.state().lastRefresh)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%lld subscribers, %lld active sessions\n", qlonglong(session.state().subscribers.size()),
        qlonglong(session.state().activeSessions.size()));

    LanguageScope::current().setCode(u"en"_s);
    ElSubscriberListPage page(session, {});
    page.resize(430, 860);
    page.show();
    QCoreApplication::processEvents();

    Figures keystrokes;
    const QStringList words{u"ali"_s, u"07701"_s, u"zainab kadhim"_s, u"el1999"_s, u"hussein"_s, u"omar al"_s};
    for (int round = 0; round < 5; ++round)
        for (const QString& word : words) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                keystrokes.add(timed([&] { page.setQuery(word.left(n)); }));
            for (qsizetype n = word.size() - 1; n >= 0; --n)
                keystrokes.add(timed([&] { page.setQuery(word.left(n)); }));
        }
    keystrokes.print("search keystroke");

    Figures chips;
    for (int round = 0; round < 5; ++round)
        for (ElUsersFilter f : kElFilterChipOrder)
            chips.add(timed([&] { page.setFilter(f); }));
    page.setFilter(ElUsersFilter::all);
    chips.print("chip (a ready-made list)");

    Figures sorts;
    for (int round = 0; round < 5; ++round)
        for (const ElListPrefs::ExpirySort order :
            {ElListPrefs::ExpirySort::asc, ElListPrefs::ExpirySort::desc, ElListPrefs::ExpirySort::none})
            for (const bool byPlan : {false, true}) {
                ElListPrefs prefs;
                prefs.sort = order;
                prefs.byPlan = byPlan;
                sorts.add(timed([&] { page.applyPrefs(prefs); }));
            }
    page.applyPrefs({});
    sorts.print("sort");

    Figures frames;
    QImage frame(page.view()->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    QScrollBar* bar = page.view()->verticalScrollBar();
    for (int step = 0; step < 400; ++step)
        frames.add(timed([&] {
            bar->setValue(bar->value() + 96);
            QPainter p(&frame);
            page.view()->viewport()->render(&p);
        }));
    frames.print("scroll frame (step and paint)");
    return 0;
}
