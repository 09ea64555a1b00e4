#pragma once

// The two sheets that act on one EarthLink ticket: a reply to support, and a rating with stars per
// criterion and an optional comment (one request per criterion, in order). Both close with true
// after a successful send and keep the error in red otherwise. Their openers read the ticket number
// and show the success toast.

#include "app/base/json.h"
#include "app/earthlink/el_tickets.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace orvex {

class BoxedTextField;
class CircularSpinner;
class EarthlinkClient;
class GradientButton;
class IconButton;

// The EarthLink session's client at the moment of a call; nullptr once the session is gone.
using TicketClientSource = std::function<std::shared_ptr<EarthlinkClient>()>;

class ReplySheet final : public QWidget
{
    Q_OBJECT
public:
    ReplySheet(TicketClientSource client, qint64 ticket, bool closed, QWidget* parent = nullptr);

    BoxedTextField* replyField() const { return m_reply; }
    QAbstractButton* sendButton() const;
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    bool showsClosedNote() const;

    // "Send": nothing for a blank reply; else the request, then the sheet closes with true.
    QCoro::Task<> addTicketResponse();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    TicketClientSource m_client;
    qint64 m_ticket;
    QString m_lang;
    bool m_sending = false;
    QString m_error;
    QLabel* m_closedNote = nullptr;
    BoxedTextField* m_reply;
    QLabel* m_errorLabel;
    GradientButton* m_send;
    bool m_focused = false;
};

class RatingSheet final : public QWidget
{
    Q_OBJECT
public:
    RatingSheet(TicketClientSource client, qint64 ticket, double rating, QWidget* parent = nullptr);

    // None while the criteria load.
    const std::optional<QList<RateCriterion>>& criteria() const { return m_criteria; }
    const QHash<qint64, qint64>& stars() const { return m_stars; }
    // A tap on star `j` of a criterion (ignored while sending).
    void chooseStars(qint64 criterion, qint64 j);
    BoxedTextField* commentField() const { return m_comment; }
    QAbstractButton* sendButton() const;
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }

    // The criteria, once, as the sheet is first shown.
    QCoro::Task<> load();
    // "Send the rating": the check, then one request per criterion in order.
    QCoro::Task<> rateTicket();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void buildCriteria();
    void refreshStars();

    struct StarButton
    {
        qint64 criterion;
        qint64 stars;
        IconButton* button;
    };

    TicketClientSource m_client;
    qint64 m_ticket;
    double m_rating;
    QString m_lang;
    std::optional<QList<RateCriterion>> m_criteria;
    QHash<qint64, qint64> m_stars;
    bool m_sending = false;
    QString m_error;
    bool m_loadAsked = false;
    CircularSpinner* m_spinner;
    QWidget* m_rows;
    QVBoxLayout* m_rowList;
    QList<StarButton> m_starButtons;
    BoxedTextField* m_comment;
    QLabel* m_errorLabel;
    GradientButton* m_send;
};

// The "Comment" action under a ticket: the reply sheet for its number; true when a reply was sent.
QCoro::Task<bool> openReplySheet(QWidget* context, TicketClientSource client, JsonObject ticket);
// The rating action: refused with a notice while EarthLink takes no rating; true when it was sent.
QCoro::Task<bool> openRatingSheet(QWidget* context, TicketClientSource client, JsonObject ticket);

} // namespace orvex
