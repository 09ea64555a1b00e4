#pragma once

#include "app/debts/debt_card_model.h"
#include "app/debts/debts_snapshot.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QHBoxLayout;
class QLabel;
class QTimer;
class QPainter;

namespace orvex {

struct PlacedLook;

class AppController;
class DebtListEntry;

// The list's map from user name to the card that is open, so that an open card stays open while
// the list rebuilds its rows.
using DebtCardKeys = QHash<QString, QPointer<DebtListEntry>>;

// A button of the card's action row: icon and label side by side, filled with a gradient or
// tinted; a spinner takes the icon's place while its operation runs, and taps are ignored then.
class DebtCardActionButton final : public QAbstractButton
{
    Q_OBJECT
public:
    DebtCardActionButton(const QString& label, Icon icon, QColor color, bool filled, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setColor(QColor color);
    // The look of its face at rest, the same on every card; empty while busy.
    QString faceKey() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintFace(QPainter& p) const;
    Icon m_icon;
    QColor m_color;
    bool m_filled;
    bool m_busy = false;
    QVariantAnimation m_spin;
};

// The round avatar with the debtor's initials on a gradient chosen by the name.
class DebtAvatar final : public QWidget
{
    Q_OBJECT
public:
    explicit DebtAvatar(QWidget* parent = nullptr);
    void setName(const QString& name);
    QString initials() const { return initialsOf(m_name); }
    // The letters a name's avatar shows: the first of its first two words, in capitals.
    static QString initialsOf(const QString& name);
    // Everything its look shows: its shade and initials.
    QString look() const;
    // Makes the picture its paint copies, if none is kept.
    void pictureAhead() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintLook(QPainter& p) const;
    QString m_name;
};

// The card's head: avatar, name, chips, note, the total in the severity colour and the arrow.
// The whole row opens and closes the card.
class DebtorHeaderRow final : public QWidget
{
    Q_OBJECT
public:
    explicit DebtorHeaderRow(QWidget* parent = nullptr);
    void setDebtor(const Debtor& debtor, const QString& language);
    void setArrowTurn(qreal turn); // 0 closed .. 1 open
    void setToggleBusy(bool busy);
    DebtAvatar* avatar() const { return m_avatar; }
    const QList<DebtChip>& chips() const { return m_chips; }
    // Where the deleted chip stands, in this widget's coordinates; empty when there is none.
    QRectF deletedChipRect() const;
    // Everything its look at rest shows (closed or open); empty while the arrow turns.
    QString restLook() const;
    // Makes the pictures its paint and its avatar's copy at rest, where none is kept.
    void pictureAhead() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void toggled();
    void deletedChipTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Geometry
    {
        QRectF avatar;
        QRectF name;
        QList<QRectF> chips;
        QRectF note;
        QRectF total;
        QRectF currency;
        QRectF arrow;
        qreal height = 0;
    };
    Geometry geometryFor(qreal width) const; // logical, left to right
    Geometry measure(qreal width) const;
    void paintHead(QPainter& p) const;
    QRectF visual(const QRectF& logical) const;

    DebtAvatar* m_avatar;
    Debtor m_debtor;
    QString m_language;
    QList<DebtChip> m_chips;
    // The last geometry measured and its width: layouts ask for it several times a pass.
    mutable std::optional<std::pair<qreal, Geometry>> m_geometry;
    qreal m_turn = 0;
    bool m_toggleBusy = false;
};

// One unpaid item: icon, title, amount and its pay button.
class DebtItemRow final : public QWidget
{
    Q_OBJECT
public:
    DebtItemRow(const DebtItem& item, QWidget* parent = nullptr);
    void setItem(const DebtItem& item, const QString& title, const QString& restoredLine);
    void setState(bool locked, bool busy);
    void setLongPressEnabled(bool enabled) { m_longPress = enabled; }
    const DebtItem& item() const { return m_item; }
    bool isLocked() const { return m_locked; }
    bool isBusy() const { return m_busy; }
    QRectF payButtonRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void payClicked();
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DebtItem m_item;
    QString m_title;
    QString m_restored;
    bool m_locked = false;
    bool m_busy = false;
    bool m_longPress = false;
    bool m_longFired = false;
    QTimer* m_pressTimer;
    QVariantAnimation m_spin;
};

// The panel's move-or-renewal question under an item.
class TransferQuestionRow final : public QWidget
{
    Q_OBJECT
public:
    TransferQuestionRow(const DebtItem& item, const QString& language, QWidget* parent = nullptr);

signals:
    void answered(bool move);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The red cover of a debtor deleted at the panel whose deletion was not answered yet.
class DeletedDebtorOverlay final : public QWidget
{
    Q_OBJECT
public:
    DeletedDebtorOverlay(const Debtor& debtor, const QString& language, QWidget* parent = nullptr);
    void setDebtor(const Debtor& debtor);
    QAbstractButton* keepButton() const { return m_keep; }
    QAbstractButton* dropButton() const { return m_drop; }

signals:
    void keepRequested();
    void dropRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Debtor m_debtor;
    QString m_language;
    QLabel* m_line;
    QAbstractButton* m_keep;
    QAbstractButton* m_drop;
};

// One debtor of the debts screen: closed, who owes how much and how old the debt is, with the
// action row; open, every unpaid item with its own pay button. It listens only to its own busy
// flags and the palette, so an operation on another debtor does not redraw it.
class DebtListEntry final : public QWidget
{
    Q_OBJECT
public:
    DebtListEntry(AppController* controller, const Debtor& debtor, bool firstRow,
        std::shared_ptr<DebtCardKeys> cardKeys, QWidget* parent = nullptr);
    ~DebtListEntry() override;

    const Debtor& debtor() const { return m_debtor; }
    void setDebtor(const Debtor& debtor);
    // Shows `debtor` as a card just built for it at a row of that place would: closed. False when
    // this card is open, opening or closing, or busy, or the debtor's card is to start open.
    bool rebind(const Debtor& debtor, bool firstRow);
    // Readies a card that waits out of view for another debtor; false when it cannot serve one.
    bool park();
    bool isExpanded() const { return m_expanded; }
    void toggleExpanded();
    // What the card's box paints with opaque pixels: all of it on a plain ground (its corners show
    // that ground), else inside its border, clear of its round corners; nothing while it is
    // see-through (a debtor deleted at the panel).
    QRegion opaqueArea() const;
    // The plain colour a card without a parent stands on: a stand-in that paints the list's cards'
    // pictures ahead paints them on the list's ground.
    void setStandInGround(QColor ground) { m_standInGround = ground; }
    // A widget's ground when it is one plain colour that a card's corners may show; else invalid.
    static QColor plainGroundOf(const QWidget* ground);
    DebtCardBusyFlags busyFlags() const { return m_busy; }
    QString language() const;

    // The pieces, for the screen's tests and the tour.
    DebtorHeaderRow* header() const { return m_header; }
    QList<DebtCardActionButton*> actionButtons() const;
    QList<DebtItemRow*> itemRows() const;
    DeletedDebtorOverlay* deletedOverlay() const { return m_overlay; }
    QList<TransferQuestionRow*> transferRows() const;
    bool showsActivationHint() const;
    // Whether its last paint put its children's looks down itself, from their pictures: all of them,
    // or `child`'s.
    bool drawsItsChildren() const { return m_drewChildren; }
    bool drewChild(const QWidget* child) const { return m_drewPieces.contains(child); }

    // The card's actions: confirmations, sheets, the operations and their undo banners.
    QCoro::Task<> payItem(DebtItem item);
    QCoro::Task<> openSpecialDebtMenu(DebtItem item);
    QCoro::Task<> answerTransfer(DebtItem item, bool move);
    QCoro::Task<> openOptions();
    QCoro::Task<> keepDeletedDebt();
    QCoro::Task<> dropDeletedDebt();
    QCoro::Task<> addSpecialDebt();
    QCoro::Task<> payPartial();
    QCoro::Task<> payAll();
    // True when it marked the oldest months paid in place of a part-payment of `amount`.
    QCoro::Task<bool> settleOldestInstead(QWidget* context, Debtor debtor, qint64 amount, QString routerId);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The card's height changed (opening, closing, new items): the list lays itself out again.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A child as Qt paints it: where it stands in the card.
    struct Piece
    {
        QWidget* widget = nullptr;
        QRect rect;
    };
    // The looks of the children a card at rest shows, in Qt's order of painting, with the children
    // they stand for; false when it shows a child whose look they do not name.
    bool addRestLooks(const QWidget* parent, QPoint offset, const QRect& clip, int group, QList<PlacedLook>& looks,
        QList<Piece>& covered) const;
    // Puts down those that have their pictures when the card is at rest; true when every one had.
    bool paintRestLooks(QPainter& p, QList<Piece>& covered) const;
    void paintBox(QPainter& p) const;
    // The severity stripe down the box's start edge.
    QRectF stripeRect() const;
    QColor boxFill() const;
    // The plain colour the card stands on (the list's canvas); invalid on any other ground.
    QColor groundColour() const;
    void onStateChanged();
    void rebuildActions();
    void rebuildBody();
    bool isSettledClosed() const;
    void setFirstRow(bool firstRow);
    void refreshItemStates();
    void applyBodyHeight();
    int bodyHeightNow() const;
    void placeOverlay();
    bool isCollector() const;
    bool permitted(const QString& key) const;

    QPointer<AppController> m_controller;
    Debtor m_debtor;
    bool m_firstRow;
    std::shared_ptr<DebtCardKeys> m_cardKeys;
    bool m_expanded = false;
    DebtCardBusyFlags m_busy;
    QSet<QString> m_itemBusyKeys;
    QString m_paletteKey;
    QString m_permissionsKey;

    QVBoxLayout* m_layout;
    DebtorHeaderRow* m_header;
    QWidget* m_pendingChip = nullptr;
    QWidget* m_locatedBadge = nullptr;
    QList<QPointer<QObject>> m_firstRowAnchors;
    bool m_bodyStale = false; // the body was left as it was while the card stayed closed
    QWidget* m_actions;
    QHBoxLayout* m_actionsLayout;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_partialSection = nullptr;
    QWidget* m_hint = nullptr;
    QList<DebtItemRow*> m_itemRows;
    QList<TransferQuestionRow*> m_transferRows;
    DeletedDebtorOverlay* m_overlay = nullptr;
    DebtCardActionButton* m_addButton = nullptr;
    DebtCardActionButton* m_partialButton = nullptr;
    DebtCardActionButton* m_payAllButton = nullptr;
    QVariantAnimation m_open;
    bool m_drewChildren = false;
    QList<const QWidget*> m_drewPieces;
    QColor m_standInGround;
};

// Asks before a payment: the debtor, the amount in large type and the message, with cancel and a
// green confirm. True only when confirmed.
QCoro::Task<bool> showDebtConfirmSheet(QWidget* context, qint64 amount, Debtor debtor, QString message, QString title,
    QString totalLabel, Icon icon = Icon::payments);

// Shapes the names of `debts` on the UI layer's worker for the cards' heads, once per list: a new
// head's first drawing then lays out no name.
void shapeDebtorNamesAhead(const QList<Debtor>& debts);

// The fonts a closed card draws with: what the tab's first frame needs loaded.
QList<QFont> debtCardFonts();

// Whether the signed-in user may do what `permission` guards (collectors by their map).
bool isActionPermitted(const AppController* controller, const QString& permission);
// Whether subscribers' phone numbers, calls and WhatsApp chats are shown: managers always,
// collectors only with "show_phone".
bool mayShowPhone(const AppController* controller);

} // namespace orvex
