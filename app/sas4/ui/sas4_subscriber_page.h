#pragma once

// One SAS4 subscriber in full: the header with his standing, plan and remaining time, his debt with
// the way to the debts tab, his place on the map, his record as the session holds it, and the
// panel's overview, read when the page opens and on "Try again". The panel offers no action here.

#include "app/base/json.h"
#include "app/earthlink/ui/panel_page_rows.h"
#include "app/kit/page_frames.h"
#include "app/sas4/s4_records.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvex {

class Sas4SessionPart;

struct Sas4SubscriberPageHooks
{
    // His debt in whole dinars (0 without one), and a call back when the debts may have changed.
    std::function<qint64(const QString& username)> debtOf;
    std::function<void(QObject* owner, std::function<void()> changed)> watchDebts;
    // The debts tab searching for him.
    std::function<void(const QString& username)> manageDebt;
    std::function<void(const Sas4Subscriber& subscriber, qint64 debt)> openLocation;
};

class Sas4SubscriberPage final : public PageFrame
{
    Q_OBJECT
public:
    Sas4SubscriberPage(
        Sas4SessionPart& part, Sas4Subscriber subscriber, Sas4SubscriberPageHooks hooks, QWidget* parent = nullptr);

    // Reads the overview; a reply for another session (a sign-in or sign-out meanwhile) is dropped.
    QCoro::Task<> loadOverview();
    const std::optional<JsonObject>& overview() const { return m_overview; }
    const QString& errorText() const { return m_error; }
    bool loading() const { return m_loading; }
    // The value of a shown row by its label, "" when not shown.
    QString rowValue(const QString& label) const { return m_rowValues.value(label); }
    QString debtText() const { return m_debtText; }
    QAbstractButton* debtButton() const { return m_debtButton; }
    QAbstractButton* locationButton() const { return m_locationButton; }
    const Sas4Subscriber& subscriber() const { return m_subscriber; }

private:
    void render();
    void followSession();
    QWidget* section(const QString& title, QWidget* content);
    QWidget* infoRows(const QList<PanelInfoRow>& rows);
    QString text(const QString& arabic, const QString& english) const;

    QPointer<Sas4SessionPart> m_part;
    Sas4Subscriber m_subscriber;
    Sas4SubscriberPageHooks m_hooks;
    QString m_lang;
    std::optional<JsonObject> m_overview;
    QString m_error;
    bool m_loading = false;
    QHash<QString, QString> m_rowValues;
    QString m_debtText;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QAbstractButton* m_debtButton = nullptr;
    QAbstractButton* m_locationButton = nullptr;
};

} // namespace orvex
