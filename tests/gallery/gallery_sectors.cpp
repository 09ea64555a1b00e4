// The sector fixer's overview in its states: loading, a failed first load, live, a read of all
// sectors in progress, each brand, each filter, one of two towers chosen, a search without a match.

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "app/sectors/sectors_overview_state.h"
#include "app/sectors/ui/sectors_overview_screen.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

using test::FakeBackend;
using test::FakeReply;
using test::RecordedRequest;

// Starts from a healthy online sector and lays the extra fields over it, so a caller writes only
// what differs. {"health", 58} replaces the 92, while a key without a default, such as "top", is
// added. The address comes from the id: "11" gives 10.10.1.11.
JsonObject sectorJson(const char* id, const char* brand, const QString& name, const char* towerId, const QString& tower,
    JsonObject extra, qint64 now)
{
    JsonObject o{{"id", id}, {"brand", brand}, {"name", name.toStdString()}, {"ip", std::string("10.10.1.") + id},
        {"tower_id", towerId}, {"tower", tower.toStdString()}, {"status", "online"}, {"clients", 12}, {"health", 92},
        {"issues", 0}, {"checked_at", now - 400}, {"frequency", 5180}, {"width", "20/40mhz-XC"}, {"ccq", 91},
        {"noise", -96}, {"noise_sev", "normal"}};
    // Assigning through the key replaces a default of the same name, so the extra fields win.
    for (const auto& [k, v] : extra)
        o[k] = v;
    return o;
}

// Seven sectors in two towers and one without a tower. The flag marks a read of all sectors as
// running and makes the Market sector's last check older.
JsonObject pageJson(bool running)
{
    // All times count from this one value, which is also sent as "now", so the ages inside one
    // answer agree.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString center = tr2("برج المركز", "Center tower");
    const QString north = tr2("البرج الشمالي", "North tower");
    // The rows differ on purpose in form as well as state: one has a read error, one is busy with
    // the flag as the string "1", one is offline. The two UBNT sectors have a null ccq and a
    // capacity instead, once as the number 87.5 and once as the string "64". Market was checked
    // 4000 seconds ago during a run, which is before the run's start 30 seconds ago, and otherwise
    // 60 seconds ago.
    JsonArray sectors{
        sectorJson("11", "mikrotik", u"Sector North 5G"_s, "1", center,
            {{"health", 58}, {"issues", 3},
                {"top", tr2("الضجيج مرتفع على 5180", "The noise is high on 5180").toStdString()},
                {"top_sev", "warning"}, {"more", 2}, {"ccq", 71}, {"noise", -88}, {"noise_sev", "warning"}},
            now),
        sectorJson("41", "mikrotik", u"قطاع الجنوب"_s, "1", center,
            {{"read_error", tr2("رُفض الدخول", "The login was refused").toStdString()}, {"checked_at", now - 1800}},
            now),
        sectorJson(
            "44", "mikrotik", u"North 5G B"_s, "2", north, {{"busy", "1"}, {"health", 81}, {"frequency", 5300}}, now),
        sectorJson("43", "mikrotik", u"North 2G"_s, "2", north,
            {{"status", "offline"}, {"checked_at", now - 7200}, {"frequency", 2437}, {"width", "20mhz"}}, now),
        sectorJson("46", "mikrotik", u"Market"_s, "2", north,
            {{"checked_at", running ? now - 4000 : now - 60}, {"health", 88}, {"frequency", 5220}}, now),
        sectorJson("12", "ubnt", u"Sector East"_s, "1", center,
            {{"ccq", nullptr}, {"capacity", 87.5}, {"health", 88}, {"frequency", 5500}, {"width", "40"}}, now),
        sectorJson("45", "ubnt", u"Farm AP"_s, "", QString(),
            {{"ccq", nullptr}, {"capacity", "64"}, {"health", 71}, {"issues", 1},
                {"top", tr2("القناة ضيقة", "The channel is narrow").toStdString()}, {"top_sev", "critical"}},
            now),
    };
    // The total has to match the seven rows above. Only "running" depends on the flag; the other
    // figures are sent in both cases.
    JsonObject overview{{"running", running}, {"done", 2}, {"total", 7}, {"started_at", now - 30}};
    return JsonObject{{"sectors", sectors}, {"overview", overview}, {"now", now}};
}

// The overview over a local backend that answers the list with `list`.
QWidget* overviewPage(FakeReply list, std::function<void(SectorsOverviewScreen*)> then = {})
{
    auto* backend = new FakeBackend;
    // A request to start an overview gets just a job id. All others get the same reply, captured
    // by value because they come after this function has returned, so on the error page a repeated
    // request fails again.
    backend->setResponder([list](const RecordedRequest& r) -> std::optional<FakeReply> {
        if (r.field(u"action"_s) == u"overview")
            return FakeReply::success(JsonObject{{"job_id", "o1"}});
        return list;
    });
    auto client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
    auto* state
        = new SectorsOverviewState([client] { return client; }, [] { return LanguageScope::current().code(); }, false);
    auto* screen = new SectorsOverviewScreen(state);
    // Hands the backend to the screen, which keeps it alive for its requests and deletes it at the
    // end.
    backend->setParent(screen);
    // The loading and error pages pass no step, so nothing waits there for a list that does not
    // load.
    if (then)
        whenSettled(
            screen, [screen, then] { then(screen); }, [state] { return state->loaded(); });
    return screen;
}

// Does nothing if no button has this name; the page then shows the list without the filter.
void click(QWidget* root, const QString& name)
{
    if (auto* button = root->findChild<QAbstractButton*>(name))
        button->click();
}

const QSize kSize{420, 860};

GalleryRegistrar loading{{u"sectors-overview-loading"_s, [] { return overviewPage(FakeReply::stall()); }, kSize}};
GalleryRegistrar failed{{u"sectors-overview-error"_s,
    [] { return overviewPage(FakeReply::failure(u"The backend could not read the sectors."_s, 422)); }, kSize}};
GalleryRegistrar live{
    {u"sectors-overview-live"_s, [] { return overviewPage(FakeReply::success(pageJson(false))); }, kSize}};
// The running flag also gives Market its older check time, so this page differs from the live one
// in a row as well.
GalleryRegistrar reading{
    {u"sectors-overview-reading"_s, [] { return overviewPage(FakeReply::success(pageJson(true))); }, kSize}};
// By their brand field, two rows belong here: Sector East and Farm AP.
GalleryRegistrar ubnt{{u"sectors-overview-ubnt"_s,
    [] {
        return overviewPage(
            FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) { click(s, u"sf-brand-ubnt"_s); });
    },
    kSize}};
GalleryRegistrar needs{{u"sectors-overview-filter-needs"_s,
    [] {
        return overviewPage(
            FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) { click(s, u"sf-filter-needs"_s); });
    },
    kSize}};
// Only North 2G has the status "offline" in the list.
GalleryRegistrar down{{u"sectors-overview-filter-down"_s,
    [] {
        return overviewPage(
            FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) { click(s, u"sf-filter-down"_s); });
    },
    kSize}};
GalleryRegistrar good{{u"sectors-overview-filter-good"_s,
    [] {
        return overviewPage(
            FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) { click(s, u"sf-filter-good"_s); });
    },
    kSize}};
// The name ends in the tower id. Tower 2 has three sectors: North 5G B, North 2G and Market.
GalleryRegistrar tower{{u"sectors-overview-tower"_s,
    [] {
        return overviewPage(
            FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) { click(s, u"sf-tower-2"_s); });
    },
    kSize}};
GalleryRegistrar noMatch{{u"sectors-overview-no-match"_s,
    [] {
        return overviewPage(FakeReply::success(pageJson(false)), [](SectorsOverviewScreen* s) {
            // The search is opened first because the next line uses the field at once and needs it
            // to exist.
            s->toggleSearch();
            s->findChild<QLineEdit*>(u"sf-search-field"_s)->setText(u"9999"_s);
            // The query also goes to the state directly, so the list does not depend on the field
            // passing its text on. No sector has 9999 in its name, id or address.
            s->state().setQuery(u"9999"_s);
        });
    },
    kSize}};

} // namespace

} // namespace orvex::gallery
