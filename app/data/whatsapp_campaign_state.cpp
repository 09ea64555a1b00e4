/*
 * Loads a router's running campaign or, when there is none, its debtors and reminder template,
 * then handles selection, start, stop and polling. load() asks for the campaign first and falls
 * through to loadDebtors(). Both raise m_generation; a coroutine notes the number before it waits
 * and compares it afterwards, together with the router id, so a late answer cannot overwrite newer
 * state. The coroutines also hold a QPointer to the object, which may be destroyed while they
 * wait. Views learn of new state through changed() and read it back through the getters.
 */
#include "app/data/whatsapp_campaign_state.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/data/whatsapp_placeholders.h"
#include "app/debts/debts_api.h"
#include "app/net/session_context.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

WhatsAppCampaignState::WhatsAppCampaignState(
    SessionContext& session, std::function<bool()> blockedByPermission, QObject* parent)
    : QObject(parent), m_session(&session), m_blockedByPermission(std::move(blockedByPermission))
{
    setTimerInterval(m_timer, kPollEvery);
    connect(&m_timer, &QTimer::timeout, this, &WhatsAppCampaignState::pollTick);
    // Going to the background stops the timer and coming back starts it again, if polling is still
    // wanted.
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this] { reconsiderTimer(); });
    // Another router under the page: its debtors, never the last one's.
    connect(m_session, &SessionContext::changed, this, [this](SessionContext::Changes what) {
        // The ids are compared because a router change may be reported for the router already
        // shown; reloading then would throw away the user's selection and edited text.
        if (what.testFlag(SessionContext::Change::router) && m_session->router().id != m_routerId)
            detach(load());
    });
}

bool WhatsAppCampaignState::isCollector() const
{
    return m_session->isCollector();
}

QString WhatsAppCampaignState::language() const
{
    return m_session->language();
}

bool WhatsAppCampaignState::hasPhone(const Debtor& debtor)
{
    return !debtor.phoneNumber.trimmed().isEmpty();
}

QList<Debtor> WhatsAppCampaignState::selectedRecipients() const
{
    QList<Debtor> out;
    out.reserve(m_selected.size());
    for (const Debtor& d : m_debtors)
        if (m_selected.contains(d.username) && hasPhone(d))
            out.append(d);
    return out;
}

WhatsAppCampaignState::SelectAll WhatsAppCampaignState::selectAllState() const
{
    // Tested first, so a list where nobody has a phone reads as none and not as all: 0 >= 0 would
    // hold below.
    if (m_selected.isEmpty())
        return SelectAll::none;
    // Comparing sizes is enough because only debtors with a phone ever enter m_selected;
    // loadDebtors(), toggle() and toggleAll() all check that. With 5 reachable debtors, 3 selected
    // is some and 5 is all.
    return m_selected.size() >= m_withPhone ? SelectAll::all : SelectAll::some;
}

void WhatsAppCampaignState::setTemplateText(const QString& localized)
{
    // Unchanged text emits nothing, so a field that writes back what it was just given cannot set
    // off another round.
    if (localized == m_templateText)
        return;
    m_templateText = localized;
    emit changed();
}

// Shows the message of the first selected debtor with a phone. With none selected it takes the
// first debtor with a phone, and with no such debtor the template itself, placeholders unfilled.
QString WhatsAppCampaignState::previewText() const
{
    const QString language = m_session->language();
    const Debtor* shown = nullptr;
    const Debtor* firstWithPhone = nullptr;
    for (const Debtor& d : m_debtors) {
        if (!hasPhone(d))
            continue;
        // Remembered during the same pass, in case the loop ends without finding a selected
        // debtor.
        if (!firstWithPhone)
            firstWithPhone = &d;
        if (m_selected.contains(d.username)) {
            shown = &d;
            break;
        }
    }
    if (!shown)
        shown = firstWithPhone;
    if (!shown)
        return canonicalPlaceholders(m_templateText);
    return buildReminderMessage(*shown, m_templateText, language);
}

bool WhatsAppCampaignState::current(int generation) const
{
    // The generation catches a newer load of the same router; the router id catches a switch in
    // the session that no load here has followed yet.
    return generation == m_generation && m_session->router().id == m_routerId;
}

void WhatsAppCampaignState::setCampaign(std::optional<WhatsAppCampaign> next)
{
    // Most polls bring nothing new; stopping here spares the views a redraw.
    if (next == m_campaign)
        return;
    m_campaign = std::move(next);
    emit changed();
}

QCoro::Task<> WhatsAppCampaignState::load()
{
    QPointer<WhatsAppCampaignState> self(this);
    // Makes every answer still on its way stale, including those of a poll, a start or a stop.
    const int generation = ++m_generation;
    // Must be set before the wait: current() compares it with the session's router, and an old id
    // would make this load drop its own answer.
    m_routerId = m_session->router().id;
    // The old campaign is not polled while the new answer is awaited; startPolling() turns this on
    // again if a campaign is running.
    m_pollWanted = false;
    reconsiderTimer();
    m_loading = true;
    m_errorText.clear();
    emit changed();
    auto task = DataApi(m_session->client()).whatsappCampaign();
    const auto result = co_await task;
    if (!self || !current(generation))
        co_return;
    // A failed read, no campaign and a finished campaign all lead on to the debtors, so a failure
    // here is not shown as an error.
    if (result.isSuccess() && result.value() && result.value()->isRunning()) {
        m_campaign = result.value();
        m_loading = false;
        emit changed();
        startPolling();
        co_return;
    }
    co_await loadDebtors();
}

QCoro::Task<> WhatsAppCampaignState::loadDebtors()
{
    QPointer<WhatsAppCampaignState> self(this);
    // Raised here as well because this can be called without load(). When load() is the caller,
    // its own number goes stale, which does no harm as it does nothing after this call.
    const int generation = ++m_generation;
    m_routerId = m_session->router().id;
    // Coming from load(), the flag is already set and announced, so a second changed() is spared.
    if (!m_loading) {
        m_loading = true;
        emit changed();
    }
    const QString routerId = m_routerId;
    const std::shared_ptr<BackendClient> client = m_session->client();
    // Both at once, then joined.
    auto debtsTask = DebtsApi(client).fetchDebts(routerId);
    auto templatesTask = DataApi(client).whatsappTemplates(routerId);
    const auto debts = co_await debtsTask;
    const auto templates = co_await templatesTask;
    if (!self || !current(generation))
        co_return;
    if (!debts.isSuccess()) {
        m_loading = false;
        m_errorText = debts.error().message;
        emit changed();
        co_return;
    }
    QList<Debtor> owing;
    // Debtors with nothing left to pay are dropped here and never reach the selection.
    for (const Debtor& d : debts.value().debts)
        if (d.totalDebtFull > 0)
            owing.append(d);
    // Reachable debtors first, each group by what they owe, most first.
    std::stable_sort(owing.begin(), owing.end(), [](const Debtor& a, const Debtor& b) {
        // Debts of 500 with a phone, 900 without and 700 with one are listed as 700, 500, 900. The
        // sort is stable, so equal debts keep the order of the answer.
        const bool pa = hasPhone(a);
        const bool pb = hasPhone(b);
        if (pa != pb)
            return pa;
        return a.totalDebtFull > b.totalDebtFull;
    });
    m_debtors = std::move(owing);
    // Each load starts over with every reachable debtor selected; an earlier choice is not carried
    // along.
    m_selected.clear();
    m_withPhone = 0;
    for (const Debtor& d : m_debtors) {
        if (hasPhone(d)) {
            m_selected.insert(d.username);
            ++m_withPhone;
        }
    }
    // A failed template read does not fail the page. The text below then comes from what
    // m_templates holds, or from the default if its reminder is empty.
    if (templates.isSuccess()) {
        m_templates = templates.value();
        m_templatesLoaded = true;
    }
    const QString language = m_session->language();
    const QString reminder = m_templates.reminderTemplate.isEmpty() ? appText(language, "default_reminder_template")
                                                                    : m_templates.reminderTemplate;
    m_templateText = localizedPlaceholders(reminder, language);
    // Taken from the localized text and not from the raw reminder, because startCampaign()
    // converts the editor's text the same way. An untouched template therefore compares equal and
    // is not saved.
    m_savedTemplate = canonicalPlaceholders(m_templateText);
    m_loading = false;
    m_campaign.reset();
    m_pollWanted = false;
    reconsiderTimer();
    // Sent once all fields are set, so a slot of either signal reads the finished state.
    emit templateReset();
    emit changed();
}

void WhatsAppCampaignState::toggle(const QString& username)
{
    const auto it
        = std::find_if(m_debtors.cbegin(), m_debtors.cend(), [&](const Debtor& d) { return d.username == username; });
    // Refusing debtors without a phone keeps them out of m_selected, which selectAllState() relies
    // on.
    if (it == m_debtors.cend() || !hasPhone(*it))
        return;
    // remove() tells whether the name was in the set; if it was not, this click selects it.
    if (!m_selected.remove(username))
        m_selected.insert(username);
    emit changed();
}

void WhatsAppCampaignState::toggleAll()
{
    if (m_withPhone == 0)
        return;
    // Only a full selection is cleared. With 3 of 5 selected, the first click selects all 5 and
    // the next one none.
    if (selectAllState() == SelectAll::all) {
        m_selected.clear();
    } else {
        m_selected.reserve(m_withPhone);
        for (const Debtor& d : m_debtors)
            if (hasPhone(d))
                m_selected.insert(d.username);
    }
    emit changed();
}

QCoro::Task<> WhatsAppCampaignState::startCampaign()
{
    QPointer<WhatsAppCampaignState> self(this);
    // A copy taken before the first wait, so toggling during the save cannot change who gets a
    // message. The template text below is fixed early for the same reason.
    const QList<Debtor> recipients = selectedRecipients();
    if (recipients.isEmpty() || m_starting)
        co_return;
    // The right may have been withdrawn while the page was open.
    if (m_blockedByPermission && m_blockedByPermission())
        co_return;
    // Noted but not raised: a start belongs to the load on screen and goes stale when another load
    // begins.
    const int generation = m_generation;
    const QString routerId = m_routerId;
    const std::shared_ptr<BackendClient> client = m_session->client();
    const QString language = m_session->language();
    m_starting = true;
    emit changed();

    const QString canonical = canonicalPlaceholders(m_templateText);
    // A collector's edited text still goes out in the messages; it is just not stored as the
    // router's template.
    if (!isCollector() && canonical != m_savedTemplate) {
        // The save carries the clear receipt as the backend gave it: never the defaults of a
        // failed load.
        if (!m_templatesLoaded) {
            auto loadTask = DataApi(client).whatsappTemplates(routerId);
            const auto loaded = co_await loadTask;
            if (!self || !current(generation)) {
                if (self)
                    m_starting = false;
                co_return;
            }
            if (loaded.isSuccess()) {
                m_templates = loaded.value();
                m_templatesLoaded = true;
            }
        }
        if (m_templatesLoaded) {
            auto saveTask = DataApi(client).saveWhatsAppTemplates(
                m_templates.clearTemplate, canonical, routerId, m_templates.sendOnClear);
            const auto saved = co_await saveTask;
            if (!self)
                co_return;
            // A failed save does not hold up the campaign. m_savedTemplate then keeps its old
            // value, so the next start tries to save again.
            if (saved.isSuccess() && current(generation)) {
                m_templates = saved.value();
                m_savedTemplate = canonical;
            }
        }
    }

    QList<CampaignOutgoing> outgoing;
    outgoing.reserve(recipients.size());
    const QString currency = appText(language, "currency_symbol");
    const QString specialNote = appText(language, "default_special_debt_note");
    // An empty display name may be passed on as it is; campaignRecipientsJson() puts the user name
    // in its place.
    for (const Debtor& d : recipients)
        outgoing.append(
            {d.username, d.displayName, d.phoneNumber, reminderMessageFor(d, canonical, currency, specialNote)});
    auto startTask = DataApi(client).startWhatsAppCampaign(routerId, campaignRecipientsJson(outgoing));
    const auto started = co_await startTask;
    if (!self)
        co_return;
    // Cleared before the check for a newer load; otherwise a start overtaken by one would leave
    // the flag set and block every later start.
    m_starting = false;
    if (!current(generation)) {
        emit changed();
        co_return;
    }
    if (started.isSuccess()) {
        m_campaign = started.value();
        emit changed();
        startPolling();
        co_return;
    }
    emit changed();
    const QString blocked = started.error().blocked;
    if (blocked == u"not_linked") {
        emit startRefused(pickByLanguage(language, u"اربط رقم الواتساب أولاً من «ربط الواتساب» في قائمة الحساب."_s,
            u"Link a WhatsApp number first (WhatsApp link, in the account menu)."_s));
    } else if (blocked == u"running") {
        emit startRefused(
            pickByLanguage(language, u"هناك تذكير قيد الإرسال الآن."_s, u"A reminder campaign is sending now."_s));
        // Finds the campaign that is already running, shows it and follows it by polling.
        co_await load();
    } else {
        emit startRefused(started.error().message);
    }
}

QCoro::Task<> WhatsAppCampaignState::stopCampaign()
{
    QPointer<WhatsAppCampaignState> self(this);
    if (!m_campaign)
        co_return;
    const int generation = m_generation;
    auto task = DataApi(m_session->client()).cancelWhatsAppCampaign(m_campaign->id);
    const auto result = co_await task;
    if (!self || !current(generation))
        co_return;
    if (result.isSuccess() && result.value()) {
        // A read sent before the stop's answer would show the campaign running again.
        ++m_campaignEpoch;
        // The timer is not stopped here: once the campaign is no longer running, the next tick
        // ends the polling.
        setCampaign(result.value());
    }
}

void WhatsAppCampaignState::setPageVisible(bool visible)
{
    if (m_pageVisible == visible)
        return;
    m_pageVisible = visible;
    reconsiderTimer();
}

void WhatsAppCampaignState::startPolling()
{
    m_pollWanted = true;
    // reconsiderTimer() leaves an active timer alone, so it is stopped first to give the new
    // campaign a full interval before its first poll.
    m_timer.stop();
    reconsiderTimer();
}

void WhatsAppCampaignState::reconsiderTimer()
{
    // m_pollWanted outlives hiding the page or leaving the foreground, so polling picks up again
    // once all three hold.
    const bool run = m_pollWanted && m_pageVisible && AppForeground::instance().value();
    if (!run) {
        m_timer.stop();
        return;
    }
    // Restarting an active timer would push its next tick back with every call.
    if (!m_timer.isActive())
        m_timer.start();
}

void WhatsAppCampaignState::pollTick()
{
    if (!m_campaign || !m_campaign->isRunning()) {
        m_pollWanted = false;
        m_timer.stop();
        return;
    }
    // The read still running answers for this tick.
    if (m_pollInFlight)
        return;
    detach(poll());
}

QCoro::Task<> WhatsAppCampaignState::poll()
{
    QPointer<WhatsAppCampaignState> self(this);
    // Both numbers are noted before the wait. The caller must have checked m_campaign, since its
    // id is read below without a test; pollTick() does so.
    const int generation = m_generation;
    const int epoch = m_campaignEpoch;
    m_pollInFlight = true;
    ++m_pollsSent;
    auto task = DataApi(m_session->client()).whatsappCampaign(m_campaign->id);
    const auto result = co_await task;
    if (!self)
        co_return;
    // Cleared before the stale check: a dropped reply that left it set would make pollTick() skip
    // every later tick.
    m_pollInFlight = false;
    if (!current(generation) || epoch != m_campaignEpoch || !m_campaign)
        co_return;
    // A failed read changes nothing on screen, and the next tick asks again.
    if (result.isSuccess() && result.value())
        setCampaign(result.value());
}

} // namespace orvex
