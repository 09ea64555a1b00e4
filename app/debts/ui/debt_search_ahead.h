#pragma once

#include "app/debts/debts_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvex {

class AppController;
class DebtorHeaderRow;

// While a search is typed, what the next letters would show is pictured in the turns between the
// keystrokes: the heads (with their avatars) of each letter's first rows, the letters that find the
// most rows first, up to `kMostBytes` of heads and `kMostLetters` letters; then the header's numbers
// of up to `kMostNumbers` letters, small pictures. The keystroke that shows them then copies them
// instead of drawing each new debtor's head. A turn spends at most `kTurnBudget`, so a key that comes
// meanwhile waits no longer.
class DebtSearchAhead final : public QObject
{
public:
    static constexpr std::chrono::microseconds kTurnBudget{500};
    // How long the typing pauses before the next letters are readied: less than a person leaves
    // between two keys, more than a burst (a held key, a paste) does.
    static constexpr std::chrono::milliseconds kTypingPause{40};
    static constexpr qsizetype kMostBytes = 3 * 1024 * 1024;
    static constexpr int kMostLetters = 16;
    static constexpr int kMostNumbers = 48;

    struct Hooks
    {
        std::function<int()> headWidth; // of the heads on screen (0: none laid out yet)
        std::function<int()> rowsInView; // how many rows a search's first screen shows
        std::function<void(const DebtsHeaderNumbers&)> pictureNumbers;
        std::function<bool()> showing; // the list on screen
    };

    DebtSearchAhead(AppController* controller, QWidget* screen, Hooks hooks);
    ~DebtSearchAhead() override;

    // Starts over for `search` over `debts` after `delay` (the same search of the same list keeps
    // what it did). The list must stay the one shown until the next start or `stop`.
    void restart(const QList<Debtor>& debts, const QString& search, SortMode mode, std::chrono::milliseconds delay);
    void stop();
    bool finished() const { return m_finished; }

private:
    void turn();
    void planPictures();
    void pictureRow(qsizetype row);

    QPointer<AppController> m_controller;
    QPointer<QWidget> m_screen;
    Hooks m_hooks;
    QTimer m_timer;
    QList<Debtor> m_debts;
    QString m_search;
    SortMode m_mode = SortMode::debtDesc;
    std::unique_ptr<NextLetterScan> m_scan;
    int m_waits = 0; // turns spent waiting for the list's search texts
    // What is left to picture: a row of the list, or (-1 - i) the numbers of letter i.
    QList<qsizetype> m_jobs;
    QList<NextLetter> m_letters;
    bool m_planned = false;
    bool m_finished = false;
    std::unique_ptr<DebtorHeaderRow> m_standIn;
};

} // namespace orvex
