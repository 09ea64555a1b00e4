/*
 * Draws icon-font glyphs for painters, QIcons and IconLabel. On the application's thread
 * paintIcon() takes a shaped glyph run from a hash keyed by code point and rounded size, shaping
 * it on first use; elsewhere, or once the hash has been dropped at shutdown, it draws the
 * character as text. fontIcon() renders through it into pixmaps, and IconLabel calls it, or
 * paintIconInDirection(), with its stored icon, size and colour.
 */
#include "app/kit/icons.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/directional_icons.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QThread>

#include <utility>

namespace orvex {

QString iconFontFamily()
{
    return QStringLiteral("Material Icons");
}

QFont iconFont(qreal pixelSize)
{
    installAppFonts();
    QFont font(iconFontFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not fall back to a letter
    return font;
}

namespace {

// An icon's glyph at one size, shaped once: drawing text shaped the same glyph again at every paint.
struct IconGlyph
{
    QGlyphRun run;
    qreal advance = 0;
    qreal width = 0; // the ink's natural width, for the clip
    qreal height = 0;
};

// The UI thread's glyphs (a run holds its thread's font engine); they go with the application,
// before its fonts do.
QHash<quint32, IconGlyph>* g_iconGlyphs = nullptr;
bool g_iconGlyphsEnded = false;

void dropIconGlyphs()
{
    delete std::exchange(g_iconGlyphs, nullptr);
    // Stays set, so an icon painted later during shutdown takes the text path in paintIcon() and
    // does not build a hash that nothing would delete.
    g_iconGlyphsEnded = true;
}

const IconGlyph* iconGlyph(Icon icon, qreal pixelSize)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_iconGlyphsEnded || QThread::currentThread() != app->thread())
        return nullptr;
    if (!g_iconGlyphs) {
        g_iconGlyphs = new QHash<quint32, IconGlyph>;
        qAddPostRoutine(dropIconGlyphs);
    }
    const int size = qMax(1, qRound(pixelSize));
    // The code point sits above the low 12 bits, which hold the size: arrowBack (0xe5c4) at 22
    // pixels gives 0xe5c4016.
    const quint32 key = quint32(char16_t(icon)) << 12 | quint32(qMin(size, 4095));
    if (const auto it = g_iconGlyphs->constFind(key); it != g_iconGlyphs->cend())
        return &*it;
    QTextLayout layout(QString(iconChar(icon)), iconFont(size));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000); // one unbroken line, as a centred text of one character
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    IconGlyph glyph;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!runs.isEmpty())
        glyph.run = runs.first();
    glyph.advance = line.horizontalAdvance();
    glyph.width = line.naturalTextWidth();
    glyph.height = line.ascent() + line.descent();
    // The pointer leads into the hash and holds until the next insertion, so callers use it at
    // once and don't keep it.
    return &*g_iconGlyphs->insert(key, glyph);
}

} // namespace

void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, qreal pixelSize)
{
    painter.save();
    painter.setPen(color);
    if (const IconGlyph* glyph = iconGlyph(icon, pixelSize)) {
        // Where a centred one-line text puts its line, clipped to the rectangle as such a text is.
        const qreal top = rect.y() + (rect.height() - glyph->height) / 2;
        const QRectF bounds(rect.x() + (rect.width() - glyph->width) / 2, top, glyph->width, glyph->height);
        if (!rect.contains(bounds))
            painter.setClipRect(rect, Qt::IntersectClip);
        // The run's positions already include the line's ascent, so the origin passed is the
        // line's top left, not its baseline.
        painter.drawGlyphRun(QPointF(rect.x() + (rect.width() - glyph->advance) / 2, top), glyph->run);
    } else {
        painter.setFont(iconFont(pixelSize));
        painter.drawText(rect, Qt::AlignCenter, QString(iconChar(icon)));
    }
    painter.restore();
}

IconLabel::IconLabel(Icon icon, qreal pixelSize, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_pixelSize(pixelSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
}

void IconLabel::setIcon(Icon icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

QIcon fontIcon(Icon icon, const QColor& color, qreal pixelSize, const QColor& checkedColor)
{
    QIcon out;
    const int side = qCeil(pixelSize);
    for (const bool checked : {false, true}) {
        // Without a valid checkedColor no On pixmaps are added, and QIcon shows the Off ones for a
        // checked button.
        if (checked && !checkedColor.isValid())
            break;
        for (const qreal ratio : {1.0, 2.0}) {
            // At 22 pixels and ratio 2 the pixmap has 44 device pixels a side, while painting
            // still uses the 22-pixel rectangle.
            QPixmap pixmap(QSize(side, side) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paintIcon(painter, QRectF(0, 0, side, side), icon, checked ? checkedColor : color, pixelSize);
            painter.end();
            out.addPixmap(pixmap, QIcon::Normal, checked ? QIcon::On : QIcon::Off);
        }
    }
    return out;
}

void IconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconLabel::setPixelSize(qreal pixelSize)
{
    m_pixelSize = pixelSize;
    // The hint follows the size, so layouts must ask again; a repaint alone would keep the old
    // space.
    updateGeometry();
    update();
}

QSize IconLabel::sizeHint() const
{
    const int side = qCeil(m_pixelSize);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved at paint time, so a label with no colour of its own takes the accent of a changed
    // theme.
    const QColor color = m_color.isValid() ? m_color : appColors().accent;
    if (m_turnsWithReading)
        paintIconInDirection(painter, rect(), m_icon, color, m_pixelSize, layoutDirection());
    else
        paintIcon(painter, rect(), m_icon, color, m_pixelSize);
}

void IconLabel::setTurnsWithReading(bool turns)
{
    m_turnsWithReading = turns;
    update();
}

} // namespace orvex
