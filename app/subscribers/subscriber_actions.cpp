/*
 * Works out which actions a subscriber can be offered, and turns replies and outside text into
 * results and links. A Subscriber is first reduced to state flags; the flags and the permissions
 * then choose the groups of actions, and each action maps to a text key for its label. The reply
 * to a finished action becomes a SubscriberActionResult. Nothing is remembered between calls, so
 * the flags must be derived again when the record changes.
 */
#include "app/subscribers/subscriber_actions.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

SubscriberStateFlags SubscriberStateFlags::of(const Subscriber& s)
{
    SubscriberStateFlags f;
    f.disabled = s.isManuallyDisabled || s.disabled;
    // A plain isExpired counts only while neither disabled flag is set; isTrulyExpired counts
    // regardless, so a record can be disabled and expired at once.
    f.expired = s.isTrulyExpired || (s.isExpired && !s.isManuallyDisabled && !s.disabled);
    f.offline = !s.isOnline;
    f.hasPhone = !s.phone.isEmpty();
    return f;
}

// With every permission, an online, unexpired subscriber with a phone gets four groups:
// renewMonth, extendDay; changeProfile, editData, location; routerPage, call, whatsapp;
// disconnect, disable, remove. Disabled, the same one gets only enable and remove, each in its own
// group.
QList<QList<SubscriberAction>> subscriberActionGroups(const SubscriberStateFlags& st, const SubscriberPermissions& can)
{
    using A = SubscriberAction;
    QList<QList<A>> groups;
    const auto push = [&groups](QList<A> group) {
        if (!group.isEmpty())
            groups.append(std::move(group));
    };

    QList<A> renew;
    if (st.disabled && can.toggle)
        renew << A::enable;
    if (!st.disabled && can.activate)
        renew << A::renewMonth << A::extendDay;
    push(renew);

    if (!st.disabled) {
        QList<A> manage;
        if (can.activate || can.edit)
            manage << A::changeProfile;
        if (can.edit)
            manage << A::editData;
        // Needs no permission, so this group is never empty for an enabled subscriber.
        manage << A::location;
        push(manage);

        QList<A> reach;
        if (!st.offline && !st.expired)
            reach << A::routerPage;
        if (st.hasPhone)
            reach << A::call << A::whatsapp;
        push(reach);
    }

    QList<A> danger;
    if (can.toggle && !st.offline && !st.disabled && !st.expired)
        danger << A::disconnect;
    if (can.toggle && !st.disabled && !st.expired)
        danger << A::disable;
    if (can.remove)
        danger << A::remove;
    push(danger);
    return groups;
}

QString subscriberActionKey(SubscriberAction action)
{
    // There is no default case, so a compiler can warn when a new action has no key here.
    switch (action) {
    case SubscriberAction::enable:
        return u"undo_disable"_s;
    case SubscriberAction::renewMonth:
        return u"renew_month"_s;
    case SubscriberAction::extendDay:
        return u"extend_1_day"_s;
    case SubscriberAction::changeProfile:
        return u"change_profile"_s;
    case SubscriberAction::editData:
        return u"edit_data"_s;
    case SubscriberAction::location:
        return u"loc_section"_s;
    case SubscriberAction::routerPage:
        return u"open_router_page"_s;
    case SubscriberAction::call:
        return u"call_phone"_s;
    case SubscriberAction::whatsapp:
        return u"whatsapp_chat"_s;
    case SubscriberAction::disconnect:
        return u"disconnect"_s;
    case SubscriberAction::disable:
        return u"disable"_s;
    case SubscriberAction::remove:
        return u"delete_user"_s;
    }
    return {};
}

SubscriberActionResult subscriberActionOutcome(
    const ApiResult<JsonObject>& reply, const QString& successText, const QString& language)
{
    SubscriberActionResult r;
    // Set for failures too: callers must read isError to tell the outcomes apart.
    r.done = true;
    if (reply.isSuccess()) {
        r.payment = parsePaymentModalData(member(reply.value(), "payment_modal_data"));
        r.message = successText;
        return r;
    }
    r.isError = true;
    r.message = reply.error().message;
    // A failure without a message must not read as a success.
    if (r.message.trimmed().isEmpty())
        r.message = appText(language, "action_failed");
    return r;
}

QString fillText(const QString& language, const char* key, const QString& value)
{
    QString text = appText(language, key);
    text.replace(u"%s"_s, value);
    return text;
}

QUrl telLink(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url;
    url.setScheme(u"tel"_s);
    // In DecodedMode a "%" in the phone is a plain character, not the start of an escape.
    url.setPath(trimmed, QUrl::DecodedMode);
    return url;
}

QUrl routerPageLink(const QString& address)
{
    // The address comes from the router: only a host and an optional port may come through.
    static const QRegularExpression hostAndPort(uR"(^([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(?::(\d{1,5}))?$)"_s);
    const auto m = hostAndPort.match(address.trimmed());
    if (!m.hasMatch())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    QString host = m.captured(1);
    // Brackets keep the colons of an IPv6 address apart from the port's colon; they are cut off
    // here, "[::1]" becoming "::1".
    if (host.startsWith(u'['))
        host = host.mid(1, host.size() - 2);
    url.setHost(host, QUrl::StrictMode);
    if (!m.captured(2).isEmpty()) {
        // The pattern admits up to five digits, so 0 and 65536 to 99999 still have to be refused
        // here.
        const int port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return {};
        url.setPort(port);
    }
    // The pattern checks characters, not the structure of the host; a host that QUrl refuses is
    // caught here.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

} // namespace orvex
