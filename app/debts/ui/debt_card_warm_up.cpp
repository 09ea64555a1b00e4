#include "app/debts/ui/debt_card_warm_up.h"

#include "app/base/texts.h"
#include "app/debts/debt_card_model.h"
#include "app/debts/ui/debt_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/cached_paint.h"
#include "app/session/app_controller.h"

#include <QImage>
#include <QScreen>
#include <QSet>
#include <QStringTokenizer>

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
    QSet<int> looks;
    QList<Debtor> out;
    for (const Debtor& d : debts) {
        const int level = debtSeverityLevel(d);
        if (d.deleted || perLevel.at(level) >= kPerLevel || !d.note.trimmed().isEmpty())
            continue;
        const bool activations = std::any_of(
            d.unpaidItems.cbegin(), d.unpaidItems.cend(), [](const DebtItem& i) { return i.rowUsername.has_value(); });
        // What the chips say: the count of months (one chip text a count), activations or months,
        // special debts, part payments, a disabled user.
        const int look = int(std::min<qint64>(d.monthlyDebtCount, 13)) | int(activations) << 4
            | int(std::min<qint64>(d.specialDebtCount, 6)) << 5 | int(d.partialLocked) << 8
            | int(d.isUserDisabled) << 9;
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

// What a list's names and notes are drawn with, gathered a few thousand debtors a slice: the names'
// characters and distinct words (a letter's shape can hang on its neighbour, as lam before alef
// maksura), the avatars' initials and the notes' characters. The views point into the names of
// `debts`.
struct SeenTexts
{
    static constexpr qsizetype kMostWords = 3000;
    QList<Debtor> debts;
    QSet<QStringView> words;
    QString wordLine;
    QSet<QString> initials;
    QString initialLine;
    std::vector<bool> inNames = std::vector<bool>(0x10000);
    QString nameCharacters; // each once
    QString noteCharacters;

    void addName(QStringView name)
    {
        for (const QStringView word : QStringTokenizer(name, u' ', Qt::SkipEmptyParts)) {
            if (words.contains(word))
                continue;
            for (const QChar c : word) {
                if (!inNames[c.unicode()]) {
                    inNames[c.unicode()] = true;
                    nameCharacters += c;
                }
            }
            if (words.size() < kMostWords) {
                words.insert(word);
                wordLine += word + u' ';
            }
        }
    }
    void addInitials(const QString& letters)
    {
        if (!letters.isEmpty() && !initials.contains(letters)) {
            initials.insert(letters);
            initialLine += letters + u' ';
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
    // Even the choice of debtors waits for the first idle tick: a long list took milliseconds of
    // the tab's opening.
    m_idle.add({[this, debts] { queueSlices(debts); }});
    m_idle.start();
}

void DebtCardWarmUp::queueSlices(const QList<Debtor>& debts)
{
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
    slices.append([this] {
        // A keystroke brings back heads and avatars painted once before, whose pictures it then
        // makes: their memory is touched here instead.
        if (m_standIn) {
            const qreal dpr = m_standIn->devicePixelRatioF();
            reserveOneItemPictures(m_standIn->header()->size(), dpr, 10);
            reserveOneItemPictures(m_standIn->header()->avatar()->size(), dpr, 10);
        }
        m_standIn.reset();
    });
    if (m_screenPieces)
        slices.append(m_screenPieces());

    const auto seen = std::make_shared<SeenTexts>();
    seen->debts = debts;
    constexpr qsizetype kScanned = 2000;
    for (qsizetype from = 0; from < debts.size(); from += kScanned)
        slices.append([seen, from] {
            const QList<Debtor>& all = seen->debts;
            for (qsizetype i = from; i < std::min(all.size(), from + kScanned); ++i) {
                const Debtor& d = all.at(i);
                const QString& name = d.displayName.isEmpty() ? d.username : d.displayName;
                seen->addName(name);
                // Only a name with brackets loses its end for the avatar.
                seen->addInitials(DebtAvatar::initialsOf(name.contains(u'(') ? debtorAvatarName(d) : name));
                if (!d.note.isEmpty())
                    seen->noteCharacters += d.note;
            }
        });
    const QString language = m_controller->state().language;
    const qreal dpr = m_screen->devicePixelRatioF();
    slices.append([this, seen, language, dpr] {
        // In the fonts of debtCardFonts(): name, chips, note, total, currency, buttons, initials.
        const QList<QFont> fonts = debtCardFonts();
        const QString chips = joinedFormsText(QString(chipTexts(language) + u"0123456789"_s));
        const QString currency = joinedFormsText(appText(language, "currency_symbol"));
        QList<IdleWarmUp::Slice> glyphs;
        // Each letter's forms first, in short lines: a line of glyphs new to the cache costs about
        // 30 us a glyph at each of four places. The words then find nearly all of theirs drawn.
        const QString nameForms = joinedFormsText(seen->nameCharacters);
        glyphs << glyphWarmUpSlices({fonts.at(0), fonts.at(6)}, nameForms, dpr, 16)
               << glyphWarmUpSlices({fonts.at(0)}, seen->wordLine, dpr)
               << glyphWarmUpSlices({fonts.at(6)}, seen->initialLine, dpr)
               << glyphWarmUpSlices({fonts.at(1)}, chips, dpr, 16)
               << glyphWarmUpSlices({fonts.at(3)}, u"0123456789,-"_s, dpr)
               << glyphWarmUpSlices({fonts.at(4)}, currency, dpr);
        if (!seen->noteCharacters.isEmpty())
            glyphs << glyphWarmUpSlices({fonts.at(2)}, joinedFormsText(seen->noteCharacters), dpr, 16);
        m_idle.add(std::move(glyphs));
        seen->words.clear(); // its views outlive no slice
    });
    m_idle.add(std::move(slices));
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
    card->setStandInGround(m_cardGround ? m_cardGround() : QColor());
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
