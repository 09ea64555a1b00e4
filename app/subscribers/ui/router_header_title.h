#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvex {

class RouterHeaderCard;
class SubscribersNotifier;

// The shell's title while the own system's control panel is open: follows the dashboard's board,
// CPU load and uptime.
class RouterHeaderTitle final : public QWidget
{
    Q_OBJECT
public:
    explicit RouterHeaderTitle(SubscribersNotifier& subscribers, QWidget* parent = nullptr);
    RouterHeaderCard* card() const { return m_card; }

private:
    void follow();

    QPointer<SubscribersNotifier> m_subscribers;
    RouterHeaderCard* m_card;
    QString m_key;
};

} // namespace orvex
