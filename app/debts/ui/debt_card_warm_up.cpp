#include "app/debts/ui/debt_card_warm_up.h"

#include "app/base/texts.h"
#include "app/debts/debt_card_model.h"
#include "app/debts/ui/debt_card.h"
#include "app/kit/app_fonts.h"
#include "app/session/app_controller.h"

#include <QImage>
#include <QScreen>
#include <QSet>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Debtors whose cards differ in what they draw: a few of each severity, each with other chips.
// The cards of most debtors have no note and are not deleted: their heights are the common ones.
QList<Debtor> warmUpSamples(const QList<Debtor>& debts)
{
    constexpr int kPerLevel = 4;
    std::array<int, 4> perLevel{};
    QSet<QString> looks;
    QList<Debtor> out;
    for (const Debtor& d : debts) {
        const int level = debtSeverityLevel(d);
        if (d.deleted || !d.note.trimmed().isEmpty() || perLevel.at(level) >= kPerLevel)
            continue;
        const bool activations = std::any_of(
            d.unpaidItems.cbegin(), d.unpaidItems.cend(), [](const DebtItem& i) { return i.rowUsername.has_value(); });
        const QString look = QString::number(std::min<qint64>(d.monthlyDebtCount, 13)) + u'|'
            + QString::number(int(activations)) + u'|' + QString::number(std::min<qint64>(d.specialDebtCount, 6)) + u'|'
            + QString::number(int(d.partialLocked)) + QString::number(int(d.isUserDisabled));
        if (looks.contains(look))
            continue;
        looks.insert(look);
        ++perLevel[level];
        out.append(d);
        if (out.size() >= 4 * kPerLevel)
            break;
    }
    return out;
}

// The characters a list's names and notes use, gathered a few thousand debtors a slice.
struct SeenCharacters
{
    std::vector<bool> plane = std::vector<bool>(0x10000);
    QSet<char32_t> beyond;
    QString order; // as first seen

    void add(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                const char32_t wide = QChar::surrogateToUcs4(c, text.at(i + 1));
                if (!beyond.contains(wide)) {
                    beyond.insert(wide);
                    order += text.mid(i, 2);
                }
                ++i;
                continue;
            }
            if (!plane[c.unicode()]) {
                plane[c.unicode()] = true;
                order += c;
            }
        }
    }
};

// The chips' texts of every count a card shows, in `language`.
QString chipTexts(const QString& language)
{
    QString out;
    for (int n = 1; n <= 13; ++n) {
        Debtor d;
        d.monthlyDebtCount = n;
        d.specialDebtCount = std::min(n, 6);
        d.partialLocked = n == 1;
        d.isUserDisabled = n == 1;
        for (const DebtChip& chip : debtCardChips(d, language))
            out += chip.text + u' ';
        DebtItem activation;
        activation.rowUsername = u"-"_s;
        d.unpaidItems = {activation};
        for (const DebtChip& chip : debtCardChips(d, language))
            out += chip.text + u' ';
    }
    return out;
}

} // namespace

DebtCardWarmUp::DebtCardWarmUp(AppController* controller, QWidget* screen, std::function<int()> cardWidth)
    : QObject(screen), m_controller(controller), m_screen(screen), m_cardWidth(std::move(cardWidth))
{
    // Many small slices: a tick runs what fits in a millisecond and a half, its last slice past it.
    m_idle.setTickBudget(std::chrono::microseconds(1500));
}

DebtCardWarmUp::~DebtCardWarmUp() = default;

void DebtCardWarmUp::restart(const QList<Debtor>& debts)
{
    m_idle.clear();
    if (!m_controller || !m_screen)
        return;
    const QList<Debtor> samples = warmUpSamples(debts);
    QList<IdleWarmUp::Slice> slices;
    // The boxes first, one severity a slice: each costs about a millisecond the first time.
    QSet<int> boxed;
    for (const Debtor& d : samples) {
        if (boxed.contains(debtSeverityLevel(d)))
            continue;
        boxed.insert(debtSeverityLevel(d));
        slices.append([this, d] { paintStandIn(d, true); });
    }
    for (const Debtor& d : samples)
        slices.append([this, d] { paintStandIn(d, false); });
    slices.append([this] { m_standIn.reset(); });

    const auto seen = std::make_shared<SeenCharacters>();
    const auto notes = std::make_shared<SeenCharacters>();
    constexpr qsizetype kScanned = 4000;
    for (qsizetype from = 0; from < debts.size(); from += kScanned)
        slices.append([seen, notes, debts, from] {
            for (qsizetype i = from; i < std::min(debts.size(), from + kScanned); ++i) {
                const Debtor& d = debts.at(i);
                seen->add(d.displayName.isEmpty() ? d.username : d.displayName);
                if (!d.note.isEmpty())
                    notes->add(d.note);
            }
        });
    const QString language = m_controller->state().language;
    const qreal dpr = m_screen->devicePixelRatioF();
    slices.append([this, seen, notes, language, dpr] {
        // In the fonts of debtCardFonts(): name, chips, note, total, currency, buttons, initials.
        const QList<QFont> fonts = debtCardFonts();
        const QString names = joinedFormsText(seen->order);
        const QString chips = joinedFormsText(QString(chipTexts(language) + u"0123456789"_s));
        const QString digits = u"0123456789,-"_s;
        const QString currency = joinedFormsText(appText(language, "currency_symbol"));
        QList<IdleWarmUp::Slice> glyphs;
        glyphs << glyphWarmUpSlices({fonts.at(0), fonts.at(6)}, names, dpr)
               << glyphWarmUpSlices({fonts.at(1)}, chips, dpr) << glyphWarmUpSlices({fonts.at(3)}, digits, dpr)
               << glyphWarmUpSlices({fonts.at(4)}, currency, dpr);
        if (!notes->order.isEmpty())
            glyphs << glyphWarmUpSlices({fonts.at(2)}, joinedFormsText(notes->order), dpr);
        m_idle.add(std::move(glyphs));
    });
    m_idle.add(std::move(slices));
    m_idle.start();
}

void DebtCardWarmUp::paintStandIn(const Debtor& debtor, bool boxOnly)
{
    const int width = m_cardWidth ? m_cardWidth() : 0;
    if (width <= 0 || !m_controller || !m_screen)
        return;
    if (!m_standIn) {
        // Never shown: it paints only into the pictures the caches keep.
        m_standIn = std::make_unique<DebtListEntry>(m_controller, debtor, false, nullptr);
        m_standIn->setAttribute(Qt::WA_DontShowOnScreen);
        if (QScreen* screen = m_screen->screen())
            m_standIn->setScreen(screen);
    }
    DebtListEntry* card = m_standIn.get();
    card->setLayoutDirection(m_screen->layoutDirection());
    if (!card->rebind(debtor, false))
        return;
    card->resize(width, card->heightForWidth(width));
    const qreal dpr = card->devicePixelRatioF();
    QImage scratch((QSizeF(card->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(dpr);
    scratch.fill(Qt::transparent);
    card->render(&scratch, QPoint(), QRegion(), boxOnly ? QWidget::RenderFlags() : QWidget::DrawChildren);
}

} // namespace orvex
