/*
 * Paints a strip with a picture of the router board and, near its lower edge, one centred line
 * with CPU load and uptime. setValues stores the three texts and asks for a repaint; paintEvent
 * then looks up the picture by board name and takes it from one of two caches, for SVG drawings or
 * raster images. Without a usable picture it paints a router icon. Painting fills the caches,
 * which are static and shared between cards.
 */
#include "app/routers/ui/router_header_card.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/routers/router_header.h"
#include "app/routers/ui/routers_style.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Decoded board pictures, kept for the run like the look-ups behind them.
const QImage& boardImage(const QString& path)
{
    // A failed read is stored too, as a null image, so a bad file is tried once and paintEvent
    // falls back to the icon. The reference points into the hash and a later insert may move the
    // value, so do not keep it.
    static QHash<QString, QImage> images;
    auto it = images.find(path);
    if (it == images.end()) {
        QImageReader reader(path);
        const QSize size = reader.size();
        // The size is set before the read, so a wide picture enters the cache already reduced: 640
        // x 480 is kept as 320 x 240. Height alone does not trigger scaling.
        if (size.isValid() && size.width() > 320)
            reader.setScaledSize(size.scaled(320, 320, Qt::KeepAspectRatio));
        it = images.insert(path, reader.read());
    }
    return *it;
}

// Parsed board drawings, kept for the run: a paint draws from the tree instead of reading and
// parsing the file again.
QSvgRenderer* boardDrawing(const QString& path)
{
    // QSvgRenderer cannot be copied, so the hash holds shared pointers. It keeps ownership, and
    // callers must not delete what they get.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> drawings;
    auto it = drawings.find(path);
    if (it == drawings.end())
        it = drawings.insert(path, std::make_shared<QSvgRenderer>(path));
    return it->get();
}

} // namespace

RouterHeaderCard::RouterHeaderCard(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(routers_style::kHeaderHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(u"MikroTik"_s);
    repaintOnThemeChange(this);
}

QSize RouterHeaderCard::sizeHint() const
{
    return {160, routers_style::kHeaderHeight};
}

void RouterHeaderCard::setValues(const QString& boardName, const QString& cpuLoad, const QString& uptime)
{
    m_board = boardName.trimmed();
    m_cpu = cpuLoadText(cpuLoad);
    m_uptime = compactUptime(uptime);
    setToolTip(m_board.isEmpty() ? u"MikroTik"_s : m_board);
    update();
}

void RouterHeaderCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(rect());
    p.save();
    p.setClipRect(area);
    bool drawn = false;
    if (const std::optional<BoardLogo> logo = boardLogoFor(m_board)) {
        // Fitted without cropping, then enlarged by a fifth and clipped to the strip.
        const auto fitted = [&](QSizeF size) {
            // For a 200 x 100 strip and a square picture the fit gives 100 x 100, enlarged to 120
            // x 120 around the centre, so the clip cuts 10 pixels at the top and at the bottom.
            size.scale(area.size(), Qt::KeepAspectRatio);
            size *= 1.2;
            return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
        };
        if (logo->isSvg) {
            QSvgRenderer* svg = boardDrawing(logo->path);
            if (svg->isValid()) {
                svg->render(&p, fitted(svg->defaultSize()));
                drawn = true;
            }
        } else if (const QImage& image = boardImage(logo->path); !image.isNull()) {
            p.drawImage(fitted(image.size()), image);
            drawn = true;
        }
    }
    if (!drawn)
        paintIcon(p, area, Icon::router, c.accent, 26);
    p.restore();
    if (!showsStrip())
        return;
    // One line over the picture with a halo in the page colour, so that it reads over anything.
    const QFont font = appFont(12, 700); // 9 pt
    const QFontMetricsF fm(font);
    const qreal iconSize = 11;
    // Summed before drawing so that the line can be centred; it must match the steps that move x
    // below. Texts 30 and 50 wide give 44 + 15 + 64 = 123, so x starts 61.5 left of the centre.
    qreal width = 0;
    if (!m_cpu.isEmpty())
        width += iconSize + 3 + fm.horizontalAdvance(m_cpu);
    if (!m_cpu.isEmpty() && !m_uptime.isEmpty())
        width += 15;
    if (!m_uptime.isEmpty())
        width += iconSize + 3 + fm.horizontalAdvance(m_uptime);
    const qreal baselineY = area.bottom() - 2 - fm.descent();
    qreal x = area.center().x() - width / 2;
    const qreal mid = baselineY - fm.ascent() / 2 + 1;
    // Both lambdas move x past what they drew, so they must be called from left to right. The halo
    // is stroked first, because the fill then covers the half of it that lies inside the glyphs.
    const auto drawText = [&](const QString& text, const QColor& color) {
        QPainterPath path;
        path.addText(QPointF(x, baselineY), font, text);
        p.setPen(QPen(c.pageBackground, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
        x += fm.horizontalAdvance(text);
    };
    const auto drawIcon = [&](Icon icon, const QColor& color) {
        paintIcon(p, QRectF(x, mid - iconSize / 2, iconSize, iconSize), icon, color, iconSize);
        x += iconSize + 3;
    };
    if (!m_cpu.isEmpty()) {
        drawIcon(Icon::memory, c.accent);
        drawText(m_cpu, c.text);
    }
    if (!m_cpu.isEmpty() && !m_uptime.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.secondaryText);
        p.drawEllipse(QPointF(x + 7.5, mid), 1.5, 1.5);
        x += 15;
    }
    if (!m_uptime.isEmpty()) {
        drawIcon(Icon::schedule, c.success);
        drawText(m_uptime, c.text);
    }
}

} // namespace orvex
