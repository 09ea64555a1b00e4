/*
 * Animates a caption that alternates between two wordings by scrambling letters, drawn like a
 * terminal prompt. One loop drives the text: each value goes through step, which builds a frame
 * and repaints only if the result differs from what is shown. A second loop drives the cursor's
 * fade and causes its own repaints, so paintEvent must work from the stored frame; building one
 * there would draw new random letters on every blink step.
 */
#include "app/kit/scramble_line.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/guide_painters.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds kCycle{6400};
constexpr std::chrono::milliseconds kBlinkCycle{1200}; // 600 ms in, 600 ms out
constexpr qreal kScrambleTextSize = 12.5;

const QString& latinAlphabet()
{
    static const QString letters = u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789#%&*<>/|=+"_s;
    return letters;
}

// Both alphabets are picked from one QChar at a time, so each must be non-empty and hold only
// characters that fit in a single QChar.
const QString& arabicAlphabet()
{
    static const QString letters = QString::fromUtf8("أبجدهوزحطيكلمنسعفصقرشتثخذضظغ٠١٢٣٤٥٦٧٨٩");
    return letters;
}

QFont textFont()
{
    QFont f = appFont(kScrambleTextSize, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return f;
}

} // namespace

QString scrambleTowards(const QString& target, bool latin, qreal progress, QRandomGenerator& random)
{
    const QString& alphabet = latin ? latinAlphabet() : arabicAlphabet();
    const int n = int(target.size());
    const int settled = int(std::floor(std::clamp<qreal>(progress, 0, 1) * n));
    QString out;
    out.reserve(n);
    for (int j = 0; j < n; ++j) {
        if (target[j] == u' ')
            out += u' ';
        else if (j < settled)
            out += target[j];
        else
            out += alphabet[int(random.bounded(quint32(alphabet.size())))];
    }
    return out;
}

ScrambleLine::ScrambleLine(const QString& arabicText, const QString& englishText, const QColor& color, QWidget* parent)
    : QWidget(parent),
      m_arabic(arabicText),
      m_english(englishText),
      m_color(color),
      m_random(QRandomGenerator::global()->generate()),
      m_cycle(new SawtoothLoop(this, kCycle)),
      m_blink(new SawtoothLoop(this, kBlinkCycle))
{
    // The cycle repaints only when what it shows changed; the cursor's fade repaints every step.
    m_cycle->setRepaintsOwner(false);
    connect(m_cycle, &SawtoothLoop::valueChanged, this, [this](qreal t) { step(t); });
    // Stepping at the current value rebuilds the key, which includes the accent colour, so
    // standing text is repainted when the accent changes.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { step(m_cycle->value()); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The cache key stays empty here, so the first step differs from it and repaints.
    m_shown = frameAt(0); // a line always starts with the Arabic text
}

void ScrambleLine::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    step(m_cycle->value());
}

// Not const, because scrambling draws from m_random. Each phase includes its start and excludes
// its end; t = 0.36 is halfway through the first scramble, (0.36 - 0.30) / 0.12 = 0.5. The
// direction switches when a scramble begins, not when it ends, so the letters already run the way
// of the wording they settle into.
ScrambleLine::Frame ScrambleLine::frameAt(qreal t)
{
    const QString english = m_english.toUpper();
    if (t < 0.30)
        return {m_arabic, false, true};
    if (t < 0.42)
        return {scrambleTowards(english, true, (t - 0.30) / 0.12, m_random), true, false};
    if (t < 0.72)
        return {english, false, false};
    if (t < 0.84)
        return {scrambleTowards(m_arabic, false, (t - 0.72) / 0.12, m_random), true, true};
    return {m_arabic, false, true};
}

QColor ScrambleLine::colourOf(const Frame& frame) const
{
    return frame.scrambling ? appColors().success : m_color;
}

void ScrambleLine::step(qreal t)
{
    const Frame frame = frameAt(t);
    const QString key = frame.text + u'|' + QString::number(frame.scrambling) + u'|'
        + QString::number(frame.rightToLeft) + u'|' + m_color.name(QColor::HexArgb) + accentColor().name();
    // While the text stands still, successive steps build the same key and stop here.
    if (key == m_cacheKey)
        return;
    m_cacheKey = key;
    m_shown = frame;
    update();
}

QSize ScrambleLine::sizeHint() const
{
    return {240, int(std::ceil(kScrambleTextSize * 1.25))};
}

QSize ScrambleLine::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void ScrambleLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = colourOf(m_shown);
    const QFont promptFont = appFont(kScrambleTextSize, 900);
    const QFont font = textFont();
    const QFont cursorFont = appFont(12, 900);
    const QString prompt = u"> "_s;
    const QString cursor = QString(QChar(0x258C));
    const qreal promptWidth = QFontMetricsF(promptFont).horizontalAdvance(prompt);
    const qreal cursorWidth = QFontMetricsF(cursorFont).horizontalAdvance(cursor) + 2;
    // Prompt and cursor are given their width first; text wider than the rest is clipped, so the
    // cursor stays visible.
    const qreal room = std::max<qreal>(0, width() - promptWidth - cursorWidth);
    const qreal textWidth = std::min(room, QFontMetricsF(font).horizontalAdvance(m_shown.text));
    const bool rtl = m_shown.rightToLeft;
    const qreal h = height();
    // Laid out from the start edge of the text's own direction: prompt, text, cursor.
    const auto place
        = [&](qreal from, qreal w) { return rtl ? QRectF(width() - from - w, 0, w, h) : QRectF(from, 0, w, h); };
    p.setPen(colour);
    p.setFont(promptFont);
    // The prompt is laid out left to right even beside Arabic, since ">" would be mirrored to "<"
    // in right-to-left text.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(place(0, promptWidth), Qt::AlignVCenter | Qt::AlignLeft, prompt);
    // The saved state confines the clip to the text; otherwise the cursor, which lies outside it,
    // would be cut off.
    p.save();
    const QRectF textBox = place(promptWidth, textWidth);
    p.setClipRect(textBox);
    p.setFont(font);
    p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(textBox,
        Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::TextSingleLine,
        m_shown.text);
    p.restore();
    // The cursor fades in and out, 600 ms each way.
    const qreal b = m_blink->value();
    // Turns the rising 0..1 value into a triangle: 0 gives 0, 0.25 gives 0.5, 0.5 gives 1 and 0.75
    // gives 0.5 again.
    p.setOpacity(1 - std::abs(2 * b - 1));
    p.setFont(cursorFont);
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(place(promptWidth + textWidth + 2, cursorWidth), Qt::AlignVCenter | Qt::AlignLeft, cursor);
}

} // namespace orvex
