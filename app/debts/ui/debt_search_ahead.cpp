#include "app/debts/ui/debt_search_ahead.h"

#include "app/debts/ui/debt_card.h"
#include "app/session/app_controller.h"

#include <QElapsedTimer>
#include <QScreen>

namespace orvex {

namespace {
// Rows read a step, between two looks at the clock.
constexpr qsizetype kRowsAStep = 256;
// While the list's search texts are made on a worker: a look every so often, a few times.
constexpr std::chrono::milliseconds kWaitForTexts{100};
constexpr int kMostWaits = 20;
} // namespace

DebtSearchAhead::DebtSearchAhead(AppController* controller, QWidget* screen, Hooks hooks)
    : QObject(screen), m_controller(controller), m_screen(screen), m_hooks(std::move(hooks))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DebtSearchAhead::turn);
}

DebtSearchAhead::~DebtSearchAhead() = default;

void DebtSearchAhead::restart(
    const QList<Debtor>& debts, const QString& search, SortMode mode, std::chrono::milliseconds delay)
{
    const bool same = m_scan && debts.constData() == m_debts.constData() && debts.size() == m_debts.size()
        && search == m_search && mode == m_mode;
    if (same && (m_finished || m_timer.isActive()))
        return;
    stop();
    if (debts.isEmpty()) {
        // A list let go of (the session's end) is held here no longer.
        m_debts = {};
        m_standIn.reset();
        return;
    }
    m_debts = debts;
    m_search = search;
    m_mode = mode;
    m_scan = std::make_unique<NextLetterScan>(m_debts, search, mode, std::max(1, m_hooks.rowsInView()));
    m_timer.start(delay);
}

void DebtSearchAhead::stop()
{
    m_timer.stop();
    m_scan.reset();
    m_jobs.clear();
    m_letters.clear();
    m_planned = false;
    m_finished = false;
    m_waits = 0;
}

void DebtSearchAhead::turn()
{
    // Off screen nothing is readied; the next search shown starts again.
    if (!m_scan || !m_controller || !m_screen || !m_hooks.showing()) {
        stop();
        return;
    }
    QElapsedTimer spent;
    spent.start();
    const auto within = [&] { return spent.nsecsElapsed() < std::chrono::nanoseconds(kTurnBudget).count(); };
    while (!m_scan->done() && within()) {
        if (!m_scan->scan(kRowsAStep) && m_scan->waitingForTexts()) {
            // The list's texts are not made yet.
            if (++m_waits > kMostWaits) {
                stop();
                return;
            }
            m_timer.start(kWaitForTexts);
            return;
        }
    }
    if (m_scan->done() && !m_planned)
        planPictures();
    while (m_planned && !m_jobs.isEmpty() && within()) {
        const qsizetype job = m_jobs.takeFirst();
        if (job >= 0)
            pictureRow(job);
        else if (m_hooks.pictureNumbers) {
            const NextLetter& letter = m_letters.at(-1 - job);
            m_hooks.pictureNumbers(DebtsHeaderNumbers{letter.total, letter.count, true});
        }
    }
    if (m_planned && m_jobs.isEmpty()) {
        m_finished = true;
        m_standIn.reset();
        return;
    }
    m_timer.start(0);
}

void DebtSearchAhead::planPictures()
{
    m_planned = true;
    m_letters = m_scan->letters();
    const int width = m_hooks.headWidth ? m_hooks.headWidth() : 0;
    if (width <= 0) {
        m_letters.clear();
        return;
    }
    // A head of the common height stands for each in the budget.
    const qreal dpr = m_screen->devicePixelRatioF();
    const qsizetype headBytes = qsizetype(width * dpr) * qsizetype(47 * dpr) * 4;
    qsizetype bytes = 0;
    qsizetype headed = 0;
    for (; headed < std::min<qsizetype>(m_letters.size(), kMostLetters); ++headed) {
        const NextLetter& letter = m_letters.at(headed);
        if (bytes + letter.first.size() * headBytes > kMostBytes)
            break;
        bytes += letter.first.size() * headBytes;
        m_jobs.append(-1 - headed);
        m_jobs.append(letter.first);
    }
    // The numbers of the letters after them: one picture each, of the header's size.
    m_letters.resize(std::min<qsizetype>(m_letters.size(), kMostNumbers));
    for (qsizetype i = headed; i < m_letters.size(); ++i)
        m_jobs.append(-1 - i);
}

void DebtSearchAhead::pictureRow(qsizetype row)
{
    if (row < 0 || row >= m_debts.size())
        return;
    const int width = m_hooks.headWidth ? m_hooks.headWidth() : 0;
    if (width <= 0)
        return;
    if (!m_standIn) {
        // Never shown: it paints only into the pictures the cards' heads copy.
        m_standIn = std::make_unique<DebtorHeaderRow>();
        m_standIn->setAttribute(Qt::WA_DontShowOnScreen);
        if (QScreen* screen = m_screen->screen())
            m_standIn->setScreen(screen);
    }
    m_standIn->setLayoutDirection(m_screen->layoutDirection());
    m_standIn->setDebtor(m_debts.at(row), m_controller->state().language);
    m_standIn->resize(width, m_standIn->heightForWidth(width));
    m_standIn->pictureAhead();
}

} // namespace orvex
