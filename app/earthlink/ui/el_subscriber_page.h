#pragma once

// One EarthLink subscriber in full: the header with his standing, plan and remaining time and the
// action tiles, his debt, his place on the map, the subscription, the connection with Disconnect,
// and his details. It loads "user/<index>" when it opens and on a pull, and follows the session for
// his connection.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_subscriber_detail.h"
#include "app/earthlink/ui/panel_page_rows.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class EarthlinkSession;
struct EarthlinkSessionState;

struct ElSubscriberPageHooks
{
    // His debt in whole dinars (0 without one), and a call back when the debts may have changed.
    std::function<qint64(const QString& userId)> debtOf;
    std::function<void(QObject* owner, std::function<void()> changed)> watchDebts;
    // The debts tab searching for him.
    std::function<void(const QString& userId)> manageDebt;
    std::function<void(const ElSubscriber& subscriber, qint64 debt)> openLocation;
    // "refill", "extend", "password" or "more" for him, over `context`, with his raw detail and the MAC
    // of his running session when loaded; true when his detail should be read again.
    std::function<QCoro::Task<bool>(
        QWidget* context, QString action, ElSubscriber subscriber, std::optional<JsonObject> raw, QString currentMac)>
        runAction;
};

class ElSubscriberPage final : public PageFrame
{
    Q_OBJECT
public:
    ElSubscriberPage(
        EarthlinkSession& session, ElSubscriber row, ElSubscriberPageHooks hooks, QWidget* parent = nullptr);

    // Reads "user/<index>"; a reply for another EarthLink session than the one it asked in is dropped.
    QCoro::Task<> loadDetail();
    QCoro::Task<> disconnectNow();

    const std::optional<ElSubscriberDetail>& detail() const { return m_detail; }
    const QString& errorText() const { return m_error; }
    // The subscriber shown: the detail's once loaded, else the row.
    const ElSubscriber& shown() const { return m_detail ? m_detail->subscriber : m_row; }
    ElConn connection() const;
    // The action tiles shown now, by action name.
    QStringList tiles() const;
    // The text of a row of a section ("Plan", "IP address", ...), "" when not shown.
    QString rowValue(const QString& label) const;
    QString debtText() const;
    QAbstractButton* disconnectButton() const { return m_disconnect; }
    QAbstractButton* debtCard() const { return m_debtCard; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString text(const QString& arabic, const QString& english) const;
    QWidget* headerCard();
    QWidget* section(const QString& title, QWidget* content);
    QWidget* infoRows(const QList<PanelInfoRow>& rows);
    void act(const QString& action);

    EarthlinkSession& m_session;
    ElSubscriber m_row;
    ElSubscriberPageHooks m_hooks;
    QString m_lang;
    std::optional<ElSubscriberDetail> m_detail;
    QString m_error;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_content;
    QPointer<QAbstractButton> m_disconnect;
    QPointer<QAbstractButton> m_debtCard;
    QStringList m_tiles;
    QHash<QString, QString> m_rowValues;
    QString m_debtText;
    bool m_loadAsked = false;
};

} // namespace orvex
