#pragma once

#include "app/debts/debts_snapshot.h"
#include "app/kit/idle_warm_up.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orvex {

class AppController;
class DebtListEntry;

// What a search's new cards draw for the first time, readied while the tab is idle: through a card
// that is never shown, each severity's box, the chips, currency and buttons and the totals' digits in
// the current look, language and width (the very pictures the cards then take from the caches); and
// every glyph of the names and the cards' texts in the cards' fonts, in each joined form and each
// place within a pixel.
class DebtCardWarmUp final : public QObject
{
    Q_OBJECT
public:
    // `cardWidth` gives the width the list's cards have now (0: none laid out yet).
    DebtCardWarmUp(AppController* controller, QWidget* screen, std::function<int()> cardWidth);
    ~DebtCardWarmUp() override;

    // Readies the current look and language over `debts`; what was pending for the last is dropped.
    void restart(const QList<Debtor>& debts);
    // What the screen around the cards adds to each start (what a search without a match shows).
    void setScreenPieces(std::function<QList<IdleWarmUp::Slice>()> pieces) { m_screenPieces = std::move(pieces); }
    // What the list's cards stand on: the stand-in paints their boxes on it.
    void setCardGround(std::function<QColor()> ground) { m_cardGround = std::move(ground); }
    IdleWarmUp& idle() { return m_idle; }

private:
    void queueSlices(const QList<Debtor>& debts);
    void paintStandIn(const Debtor& debtor, bool boxOnly);

    QPointer<AppController> m_controller;
    QPointer<QWidget> m_screen;
    std::function<int()> m_cardWidth;
    std::function<QList<IdleWarmUp::Slice>()> m_screenPieces;
    std::function<QColor()> m_cardGround;
    IdleWarmUp m_idle;
    std::unique_ptr<DebtListEntry> m_standIn;
};

} // namespace orvex
