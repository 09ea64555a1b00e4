#pragma once

#include "app/debts/debt_sort_mode.h"
#include "app/debts/debts_view.h"
#include "app/debts/ui/debt_card.h"
#include "app/kit/anchored_row_list.h"
#include "app/kit/app_fonts.h"
#include "app/kit/idle_warm_up.h"

#include <QAbstractButton>
#include <QCache>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class QStackedLayout;
class QTimer;
class QLabel;
class QVariantAnimation;

namespace orvex {

class AppController;
class CircularSpinner;
class DebtCardWarmUp;
class DebtSearchAhead;
class IconButton;
class IconLabel;

// The total badge of the header: count, total and currency, always left to right.
class DebtsTotalBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit DebtsTotalBadge(QWidget* parent = nullptr);
    void setNumbers(const DebtsHeaderNumbers& numbers, const QString& currency);
    const DebtsHeaderNumbers& numbers() const { return m_numbers; }
    QSize sizeHint() const override;
    // Draws the line of `numbers` as the badge does, on any painter.
    void paintNumbers(QPainter& p, const DebtsHeaderNumbers& numbers) const;
    // Draws ahead, while idle, the pieces a search's numbers up to `largest` put down.
    QList<IdleWarmUp::Slice> warmUpSlices(const DebtsHeaderNumbers& largest) const;
    // Makes the picture of `numbers` that showing them copies, if none is kept (a likely next
    // search's).
    void pictureAhead(const DebtsHeaderNumbers& numbers);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal currencyWidth() const;
    // Names everything the numbers' look depends on, their size and pixel ratio included.
    QString numbersKey(const DebtsHeaderNumbers& numbers) const;
    // What the window's pixels under the badge depend on: the look, the ratio, the badge's place and
    // size in each of its parents, their sizes, palettes and directions.
    QList<qint64> groundKey() const;
    // The window's pixels under the badge, its parents' own paints one over the other, kept when all
    // are solid: the badge then puts them down itself and stands opaque, so that a search's new
    // numbers repaint the badge alone, not the shell and the header under it.
    void makeGround(const QList<qint64>& key);

    DebtsHeaderNumbers m_numbers;
    QString m_currency;
    mutable qreal m_currencyWidth = -1;
    // The looks of the last numbers shown, each made in the idle turn after its first paint.
    QCache<QString, QImage> m_pictures{64};
    QString m_picturedKey; // the look last painted
    QList<qint64> m_groundKey;
    QImage m_ground;
    QImage::Format m_windowFormat = QImage::Format_Invalid; // of the window's pixels at the last paint
    QTimer* m_groundRest;
    // Count, total, currency.
    const std::array<QFont, 3> m_fonts{appFont(12, 800), appFont(24, 900), appFont(12, 700)};
};

// One of the four shortcut tiles under the header.
class DebtsShortcutTile final : public QAbstractButton
{
    Q_OBJECT
public:
    DebtsShortcutTile(const QString& label, Icon icon, QColor iconColor, bool highlighted, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFace(QPainter& p) const;
    Icon m_icon;
    QColor m_iconColor;
    bool m_highlighted;
};

// The debts screen: the summary header, the search with its sort menu, and one card per debtor.
// The rows on screen are not re-sorted on every change: payments and reloads only animate the
// rows concerned; a new search, a sort change or a pulled refresh puts every row in order again.
class DebtsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit DebtsScreen(AppController* controller, QWidget* parent = nullptr);

    AnchoredRowList* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    DebtsTotalBadge* totalBadge() const { return m_total; }
    QStringList displayedRows() const { return m_list->keys(); }
    DebtListEntry* card(const QString& username) const;
    bool showsSpinner() const;
    bool showsEmpty() const;
    const std::shared_ptr<DebtCardKeys>& cardKeys() const { return m_cardKeys; }
    // Readies the pieces and glyphs a search's new cards draw first, while the tab is idle.
    DebtCardWarmUp* cardWarmUp() const { return m_cardWarmUp; }
    DebtSearchAhead* searchAhead() const { return m_searchAhead; }

    QCoro::Task<> refreshFromPull();
    void chooseSortMode(SortMode mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onStateChanged();
    void syncDisplayedRows();
    void fullRebuild(const DebtorHits& visible);
    void fillRowData();
    // The debtor of the row of `username` at `index` (-1: anywhere) in the rows' list.
    const Debtor* rowDebtor(const QString& username, int index);
    // A worker makes the list's search texts after its first frame, for the first keystroke.
    void prepareSearchInBackground();
    // What the likely next letters of the search show, pictured between keystrokes.
    void readyNextLetters();
    // A built card laid out at the list's width (its cards all have it), if any.
    const DebtListEntry* laidOutCard() const;
    void reconcileRows();
    // Thousands of debtors: the rows' data and what comes and goes are worked out in a worker.
    void mergeRowsInBackground();
    void refreshBuiltCards(const QList<Debtor>& debts);
    void updateEmptyState();
    void coverListWithEmptyBlock(bool cover);
    void setEmptyTexts(bool noMatch);
    void restyleSearch();
    // After the first rows and at a change of look or language.
    void warmCardsForTheLook();
    void openSortMenu();
    DebtListEntry* makeCard(const Debtor& debtor, bool firstRow);
    void runHeaderAction(const QString& action);

    QPointer<AppController> m_controller;
    std::shared_ptr<DebtCardKeys> m_cardKeys = std::make_shared<DebtCardKeys>();
    DebtsTotalBadge* m_total;
    IconButton* m_themeButton;
    QLineEdit* m_search;
    IconButton* m_sortButton;
    QStackedLayout* m_stack;
    AnchoredRowList* m_list;
    QWidget* m_empty;
    Qt::FocusPolicy m_listFocus = Qt::StrongFocus; // the list's own, while no block covers it
    IconLabel* m_emptyIcon;
    QLabel* m_emptyTitle;
    QLabel* m_emptySub;
    CircularSpinner* m_spinner;
    CircularSpinner* m_refreshSpinner;
    DebtCardWarmUp* m_cardWarmUp;
    DebtSearchAhead* m_searchAhead = nullptr;
    bool m_searchTyped = false; // the last rows shown were a search's
    QString m_warmedLook; // the look and language the warm-up last readied; empty: none yet

    // What the rows were last built from.
    std::optional<SortMode> m_appliedSort;
    QString m_appliedQuery;
    bool m_needsFullRebuild = true;
    bool m_refreshPending = false;
    bool m_reconcileQueued = false;
    quint64 m_rowsGeneration = 0; // moves with every change of the rows; a late worker's answer is dropped
    QList<Debtor> m_rowDataFrom; // the list the rows' cards are built from
    DebtorHits m_rowPlaces; // the rows' places in it as last put, while nothing came or went
    std::optional<QHash<QString, qsizetype>> m_rowIndex; // user name -> place in it, made when needed
    QList<Debtor> m_listFrom; // the list the rows' keys are read from
    const void* m_searchPrepared = nullptr; // the list whose search texts a worker made last
    QList<Debtor> m_lastDebts;
    bool m_lastLoading = false;
    DebtsSummary m_lastSummary;
    QString m_lastPalette;
    QString m_lastLanguage;
};

// The fonts of the screen's first frame: its header, search and closed cards.
QList<QFont> debtsFirstFrameFonts();

} // namespace orvex
