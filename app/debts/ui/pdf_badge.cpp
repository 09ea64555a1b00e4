/*
 * Paints a page shape with the word PDF fitted onto it. The sizes derive from m_size, the height:
 * the box is 0.8 of it wide and the font starts at 0.3 of it. setOutlined() repaints only when the
 * page painter reports a difference.
 */
#include "app/debts/ui/pdf_badge.h"

#include "app/kit/app_fonts.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

PdfBadge::PdfBadge(qreal size, bool outlined, QWidget* parent) : QWidget(parent), m_size(size), m_page{outlined}
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void PdfBadge::setOutlined(bool outlined)
{
    const PdfFileBadgePainter next{outlined};
    if (!next.shouldRepaint(m_page))
        return;
    m_page = next;
    update();
}

QSize PdfBadge::sizeHint() const
{
    return QSize(int(std::ceil(0.8 * m_size)), int(std::ceil(m_size)));
}

void PdfBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF box(0.8 * m_size, m_size);
    m_page.paint(p, box);

    QFont font = appFont(0.3 * m_size, 900);
    // The floor of 1 is there because setPixelSize() rejects 0, which a tiny badge would round to.
    font.setPixelSize(qMax(1, qRound(0.3 * m_size)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    const QString word = u"PDF"_s;
    const QFontMetricsF fm(font);
    // 6% stays free at each side: a badge of size 40 is 32 wide and leaves 28.16.
    const qreal room = box.width() * (1 - 2 * 0.06);
    const qreal wordWidth = fm.horizontalAdvance(word);
    // Scaled down to the room the page leaves, never up.
    const qreal scale = wordWidth > room ? room / wordWidth : 1.0;
    const qreal height = fm.height() * scale;
    // Vertical alignment 0.42 on the scale from -1 (top) to 1 (bottom).
    const qreal top = (box.height() - height) * (1 + 0.42) / 2;
    p.save();
    // The origin moves to the middle of the word's top edge, so scaling shrinks it evenly about
    // the centre line.
    p.translate(box.width() / 2, top);
    p.scale(scale, scale);
    p.setFont(font);
    p.setPen(Qt::white);
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRectF(-wordWidth / 2 - 2, 0, wordWidth + 4, fm.height()), Qt::AlignCenter, word);
    p.restore();
}

} // namespace orvex
