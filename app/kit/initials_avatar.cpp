/*
 * Draws a round avatar whose letters and colours both derive from the name it is given, so one
 * name looks the same wherever it appears. The constructor fixes the size and hands the glow to a
 * separate shadow object, while painting adds only the gradient circle and the letters. Both steps
 * pick their colour through the same hash and the same count of 8, which keeps glow and gradient
 * matched.
 */
#include "app/kit/initials_avatar.h"

#include "app/kit/app_fonts.h"
#include "app/kit/box_shadow.h"
#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

// A lone surrogate at the end counts as one unit, so the cut never runs past the text.
// Upper-casing can lengthen the result: "ß" becomes "SS".
QString nameInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // One whole character, also beyond the basic plane.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

InitialsAvatar::InitialsAvatar(const QString& name, qreal diameter, QWidget* parent) : QWidget(parent), m_name(name)
{
    // The widget takes whole pixels, so 40.4 gives 40, and the shadow radius is half of that
    // rounded size to stay on the circle's edge.
    const int d = int(std::round(diameter));
    setFixedSize(d, d);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A glow of the first colour, drawn behind the circle by a sibling so that it may spill over.
    m_shadow = new ShadowCaster(this);
    m_shadow->setShadows({{style::withAlpha(colourPair(colourIndexOf(m_name, 8)).first, 0.35), {}, 12, 0}}, d / 2.0);
}

namespace {

// The first `n` characters as the user sees them (whole graphemes).
QString firstGraphemes(const QString& word, int n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < n; ++i) {
        // A word shorter than `n` ends the loop with -1, and `end` keeps the last good boundary:
        // "a" with n = 2 returns "a".
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return word.left(end);
}

} // namespace

QString InitialsAvatar::initialsOf(const QString& name)
{
    const QStringList words = name.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"؟"_s;
    if (words.size() == 1)
        return firstGraphemes(words.first(), 2).toUpper();
    // Words after the second are ignored, so "red green blue" gives "RG".
    return (firstGraphemes(words.at(0), 1) + firstGraphemes(words.at(1), 1)).toUpper();
}

int InitialsAvatar::colourIndexOf(const QString& name, int count)
{
    if (count <= 0)
        return 0;
    qint64 h = 0;
    // The modulo keeps `h` below 2^31, so the product fits in 64 bits and the index is never
    // negative. "AB" gives 65 * 31 + 66 = 2081, and 2081 % 8 = 1.
    for (const QChar c : name)
        h = (h * 31 + c.unicode()) % (qint64(1) << 31);
    return int(h % count);
}

std::pair<QColor, QColor> InitialsAvatar::colourPair(int index)
{
    static const std::pair<QColor, QColor> kPairs[] = {
        {QColor(0x8B5CF6), QColor(0x6D28D9)},
        {QColor(0xEF4444), QColor(0xB91C1C)},
        {QColor(0x22C55E), QColor(0x15803D)},
        {QColor(0xF59E0B), QColor(0xB45309)},
        {QColor(0xEC4899), QColor(0xBE185D)},
        {QColor(0x14B8A6), QColor(0x0F766E)},
        {QColor(0x06B6D4), QColor(0x0E7490)},
        {QColor(0x6366F1), QColor(0x4338CA)},
    };
    return kPairs[qBound(0, index, 7)];
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    const auto pair = colourPair(colourIndexOf(m_name, 8));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, pair.first);
    g.setColorAt(1, pair.second);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(appFont(r.width() * 0.36, 700));
    p.drawText(r, int(Qt::AlignCenter), initialsOf(m_name));
}

} // namespace orvex
