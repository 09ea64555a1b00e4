// Gallery pages of the subscribers' radios: cards with their live Nano tile in each state, and the
// Nano panel's signal card, meter, message badge and placeholder.

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_text.h"
#include "app/nano/ui/nano_signal_card.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "tests/gallery/gallery.h"

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

NanoReading good()
{
    NanoReading r;
    r.status = u"online"_s;
    r.signal = u"-58"_s;
    r.signalDbm = -58.2;
    r.noiseFloor = u"-95"_s;
    r.ccq = u"94"_s;
    r.ccqPct = 94;
    r.txRate = u"144.4"_s;
    r.rxRate = u"130"_s;
    r.etherSpeed = u"100Mbps"_s;
    r.etherMbps = 100;
    r.etherDuplex = u"full"_s;
    r.mac = u"F4:92:BF:12:34:56"_s;
    r.model = u"LiteBeam 5AC Gen2"_s;
    r.firmware = u"WA.ar934x.v8.7.11.46972.220614.0420"_s;
    r.ssid = u"قطاع الجنوب"_s;
    r.apName = u"AP-South-3"_s;
    r.snrDb = 36.8;
    r.latency = 3;
    r.age = 42;
    return r;
}

QWidget* cardsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    auto* notifier = new NanoReadingsNotifier([] { return std::shared_ptr<BackendClient>(); }, page);
    const QString expiry = appClock().now().addDays(9).toString(u"yyyy-MM-dd HH:mm:ss"_s);

    const auto add = [&](const char* ar, const char* en, const QString& user, const QString& plan,
                         std::optional<NanoReading> reading) {
        Subscriber s;
        s.id = u"*1"_s;
        s.subscriberName = tr2(ar, en);
        s.username = user;
        s.profile = plan;
        s.expirationDate = expiry;
        s.isOnline = true;
        s.activeAddress = u"10.10.100."_s + QString::number(l->count() + 2);
        const NanoTarget target{u"orvex"_s, s.activeAddress, u"1"_s, user};
        if (reading)
            notifier->storeReading(target.key(), *reading);
        auto* card = new SubscriberCard(s);
        card->bindNano(notifier, target);
        l->addWidget(card);
    };
    add("علي حسن", "Ali Hassan", u"ali.hassan"_s, u"Plus"_s, good());

    NanoReading weak = good();
    weak.signalDbm = -79.6;
    weak.ccqPct = 66;
    weak.etherMbps = 10;
    add("عمر خالد", "Omar Khalid", u"omar_77"_s, u"Economy"_s, weak);

    NanoReading capacity = good();
    capacity.signalDbm = -69;
    capacity.ccqPct.reset();
    capacity.capacityMbps = 186;
    capacity.etherMbps = 1000;
    capacity.age = 2400;
    add("زينب كاظم", "Zainab Kadhim", u"zainab.k"_s, u"Standard"_s, capacity);

    NanoReading offline;
    offline.status = u"offline"_s;
    offline.lastOk = NanoLastOk{-67, 88, std::nullopt, 100, 5400};
    add("مصطفى جاسم", "Mustafa Jasim", u"mustafa.j"_s, u"Turbo"_s, offline);

    NanoReading refused;
    refused.status = u"auth_error"_s;
    add("سارة عبد الله", "Sara Abdullah", u"sara"_s, u"Light"_s, refused);

    NanoReading unreachable;
    unreachable.status = u"offline"_s;
    add("حيدر علي", "Haidar Ali", u"haidar"_s, u"Basic"_s, unreachable);
    return page;
}

QWidget* signalCardPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    l->addWidget(new NanoSignalCard(good(), u"4C:5E:0C:11:22:33"_s, true));
    NanoReading refused;
    refused.status = u"auth_error"_s;
    l->addWidget(new NanoStatusBadge(Icon::warning, appColors().error, nanoCheckMessage(languageCodeOf(), refused)));
    NanoReading weak = good();
    weak.status = u"online"_s;
    weak.signal = u"-81"_s;
    weak.ssid = u"Sector-East 5G"_s;
    weak.apName.clear();
    weak.ccq = u"-"_s;
    weak.capacityMbps = 74.2;
    weak.brand = u"mikrotik"_s;
    weak.model = u"SXTsq 5 ac"_s;
    weak.firmware = u"RouterOS 7.12.1"_s;
    weak.age = 320;
    l->addWidget(new NanoSignalCard(weak, u"F4-92-BF-12-34-56"_s, false));
    l->addWidget(new NanoReadingSkeleton);
    return page;
}

const GalleryRegistrar cards{{u"nano_cards"_s, cardsPage, {420, 0}}};
const GalleryRegistrar signalCard{{u"nano_signal_card"_s, signalCardPage, {420, 0}}};

} // namespace
