#pragma once

#include "app/subscribers/subscriber.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

#include <memory>
#include <optional>

namespace orvex {

class SubscriberCard;

// The subscribers list: builds cards only for the rows in view (and a few around them), so that
// twenty thousand rows scroll as lightly as twenty. Row heights are measured as rows come into
// view; the rows above the first one shown keep their estimate until then.
class SubscriberListViewport final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kSidePadding = 12;
    static constexpr int kTopPadding = 8;
    static constexpr int kBottomPadding = 32;
    static constexpr int kSpacing = 10;
    // Pixels above and below the viewport whose cards are built in advance.
    static constexpr int kOverscan = 120;
    // Pixels above and below whose cards are built while the list is idle, and kept.
    static constexpr int kPrefetch = 480;

    explicit SubscriberListViewport(QWidget* parent = nullptr);

    enum class Hold { top, position };
    // Shows `rows` (positions into the view's users). `Hold::position` keeps the first card in view
    // where it is (a reload); `Hold::top` starts at the top (another list).
    void setRows(std::shared_ptr<const SubscriberView> view, QList<int> rows, Hold hold);
    // What each card shows besides the record; cards in view are rebuilt when it changes.
    void setCardExtras(bool showNotes, QHash<QString, QString> debtTexts);

    int rowCount() const { return int(m_rows.size()); }
    const Subscriber& subscriberAt(int row) const { return m_view->users[m_rows[row]]; }
    // User names of the rows whose cards are in view now, top to bottom.
    QStringList usernamesInView() const;
    // The card built for a row, or nullptr while it is out of view.
    SubscriberCard* cardAt(int row) const;
    // Scrolls so that the row's top is at the viewport's top.
    void scrollToRow(int row);
    int liveCardCount() const { return int(m_live.size()); }
    // Called for every card as it is built (before it is measured), and again for the cards in
    // view by `rebindCards`: the list binds each card's Nano tile through it.
    using CardBinder = std::function<void(SubscriberCard*)>;
    void setCardBinder(CardBinder binder);
    void rebindCards();

signals:
    void cardTapped(const orvex::Subscriber& subscriber);
    void optionsRequested(const orvex::Subscriber& subscriber);
    void nanoTapped(const orvex::Subscriber& subscriber);
    // Rows that came into view and that left it, by user name.
    void rowsEntered(const QStringList& usernames);
    void rowsLeft(const QStringList& usernames);
    // Every scroll step, for work that should wait while the list moves.
    void scrolled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Live
    {
        SubscriberCard* card = nullptr;
        int height = 0;
        int width = 0; // the width the height was measured at
    };

    int contentWidth() const;
    void rebuildOffsets();
    int rowAtOffset(int y) const;
    void layoutCards();
    SubscriberCard* makeCard(const Subscriber& s);
    void dropAllCards();
    void syncScrollRange();

    std::shared_ptr<const SubscriberView> m_view;
    QList<int> m_rows;
    QList<int> m_heights; // per row: measured, else the estimate
    QList<int> m_offsets; // top of each row, then the end
    QHash<QString, int> m_measured; // user name -> measured height at the current width
    QHash<QString, Live> m_live; // user name -> card in view
    QStringList m_inView;
    bool m_showNotes = false;
    QHash<QString, QString> m_debts;
    CardBinder m_binder;
    int m_estimate = 128;
    int m_estimateWithNote = 150;
    int m_width = -1;
    bool m_laying = false;
    QTimer m_prefetch;
    int m_prefetchBudget = 0; // cards beyond the overscan the next layout may build
    QPalette m_cardsPalette; // what the live cards were built with
    Qt::LayoutDirection m_cardsDirection = Qt::LeftToRight;
};

} // namespace orvex
