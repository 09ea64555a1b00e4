// Gallery pages of the PPPoE subscriber's card in each state and with each badge.

#include "app/base/clock.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "tests/gallery/gallery.h"

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Counts from the application's clock rather than the system's, so the dates follow whatever time
// that clock gives. Fractions are allowed and the product is cut to whole seconds; a negative
// value lies in the past. inDays(4) is 345,600 seconds ahead.
QString inDays(double days)
{
    return appClock().now().addSecs(qint64(days * 86400)).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Fills only the text fields. The state flags keep their defaults and are not worked out from
// `expiry`, so each caller must set flags that agree with the date it passes.
Subscriber sample(const QString& name, const QString& user, const QString& profile, const QString& expiry)
{
    Subscriber s;
    s.id = u"*1"_s;
    s.subscriberName = name;
    s.username = user;
    s.profile = profile;
    s.expirationDate = expiry;
    return s;
}

QWidget* statesPage()
{
    // canvas() fills in this pointer along with making the page, so it must run before the first
    // addWidget(). The layout then gives each card to the page.
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);

    Subscriber online = sample(tr2("علي حسن كريم", "Ali Hassan Kareem"), u"ali.hassan"_s, u"Plus"_s, inDays(12.3));
    online.isOnline = true;
    l->addWidget(new SubscriberCard(online));

    // Without a subscriber name the card has only the user name to go by.
    Subscriber offline = sample(QString(), u"omar_77"_s, u"Economy"_s, inDays(1.6));
    l->addWidget(new SubscriberCard(offline));

    Subscriber expired = sample(tr2("مصطفى جاسم", "Mustafa Jasim"), u"mustafa.j"_s, u"Turbo"_s, inDays(-2.2));
    expired.isExpired = true;
    l->addWidget(new SubscriberCard(expired));

    // Expired yet still connected: the profile field holds "expired", so the name of the real plan
    // travels in `baseProfileName`.
    Subscriber expiredOnline = sample(tr2("سارة عبد الله", "Sara Abdullah"), u"sara"_s, u"expired"_s, inDays(-0.2));
    expiredOnline.isExpired = true;
    expiredOnline.isOnline = true;
    expiredOnline.isTrulyExpired = true;
    expiredOnline.baseProfileName = u"Standard"_s;
    l->addWidget(new SubscriberCard(expiredOnline));

    // The date is 20 days ahead, so it is the two flags alone that mark this account as disabled.
    Subscriber disabled = sample(tr2("حيدر علي", "Haidar Ali"), u"haidar"_s, u"Business"_s, inDays(20));
    disabled.disabled = true;
    disabled.isManuallyDisabled = true;
    l->addWidget(new SubscriberCard(disabled));

    // Manually disabled while `disabled` is not set and the line is online, which makes this a
    // different case from the card above.
    Subscriber handOff = sample(tr2("زينب", "Zainab"), u"zainab.k"_s, u"Light"_s, inDays(4));
    handOff.isManuallyDisabled = true;
    handOff.isOnline = true;
    l->addWidget(new SubscriberCard(handOff));
    return page;
}

QWidget* badgesPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);

    // The note has two spaces at each end, so the picture shows what the card does with padding.
    Subscriber debt = sample(tr2("كرار محمد", "Karrar Mohammed"), u"karrar"_s, u"Standard"_s, inDays(25));
    debt.isOnline = true;
    debt.userNote
        = tr2("  البيت الثالث بعد الجامع، يفضّل الاتصال مساءً  ", "  Third house after the mosque; call evenings  ");
    l->addWidget(new SubscriberCard(debt, true, u"25,000"_s));

    // 0.01 of a day is about 864 seconds, so under a quarter of an hour remains. The amount is
    // passed as ready-made text, separators included.
    Subscriber bigDebt = sample(tr2("أحمد", "Ahmed"), u"ahmed.r"_s, u"Gold"_s, inDays(0.01));
    l->addWidget(new SubscriberCard(bigDebt, false, u"1,250,000"_s));

    // "up-" is not in the date format, so the card must cope with an expiry it cannot read as a
    // date.
    Subscriber always = sample(tr2("المدير", "Manager"), u"admin"_s, u"default"_s, u"up-"_s);
    always.isOnline = true;
    l->addWidget(new SubscriberCard(always));

    // Name and profile are both empty and the expiry is a word, the barest record on the page.
    Subscriber foreign = sample(QString(), u"noor"_s, QString(), u"unlimited"_s);
    l->addWidget(new SubscriberCard(foreign));

    // The date passed 9 hours 36 minutes ago, but `isExpired` is deliberately not set, so date and
    // flags disagree.
    Subscriber late = sample(tr2("ياسر", "Yasser"), u"yasser"_s, u"More"_s, inDays(-0.4));
    late.isOnline = true; // the backend has not caught up yet
    l->addWidget(new SubscriberCard(late));
    return page;
}

GalleryRegistrar statesRegistrar{{u"subscriber_card_states"_s, statesPage, {420, 0}}};
GalleryRegistrar badgesRegistrar{{u"subscriber_card_badges"_s, badgesPage, {420, 0}}};

} // namespace
