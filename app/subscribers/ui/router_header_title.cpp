/*
 * Copies the dashboard's board name, CPU load and uptime into the header card it hosts, reading
 * the state afresh on each change signal and once at construction.
 */
#include "app/subscribers/ui/router_header_title.h"

#include "app/routers/ui/router_header_card.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QHBoxLayout>

namespace orvex {

RouterHeaderTitle::RouterHeaderTitle(SubscribersNotifier& subscribers, QWidget* parent)
    : QWidget(parent), m_subscribers(&subscribers), m_card(new RouterHeaderCard(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    connect(&subscribers, &SubscribersNotifier::changed, this, [this] { follow(); });
    follow();
}

void RouterHeaderTitle::follow()
{
    if (!m_subscribers)
        return;
    const auto& dashboard = m_subscribers->state().dashboard;
    const QString board = dashboard ? dashboard->system.boardName.trimmed() : QString();
    const QString cpu = dashboard ? dashboard->system.cpuLoad.trimmed() : QString();
    const QString uptime = dashboard ? dashboard->system.uptime.trimmed() : QString();
    // The joined texts tell whether the card is out of date. Without a dashboard the key is two
    // line breaks, which differs from the empty m_key, so the first call still sets the card.
    const QString key = board + u'\n' + cpu + u'\n' + uptime;
    if (key == m_key)
        return;
    m_key = key;
    m_card->setValues(board, cpu, uptime);
}

} // namespace orvex
