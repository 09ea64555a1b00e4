/*
 * Draws soft shadows and glows by blurring a shape as an 8-bit mask, colouring the mask and
 * putting the picture down as an image. Boxes pass through blurredRoundedMask() and shadowImage(),
 * paths through blurredPath(), while a disc's mask comes straight from a formula. These results
 * stay in static caches that take no lock, so the drawing belongs on one thread; the moving stroke
 * is blurred anew on each call. ShadowCaster puts the box shadows behind another widget and
 * follows it through an event filter. Image size, drawing origin and widget margins of a box
 * shadow rest on the same padOf() value and have to change together.
 */
#include "app/kit/box_shadow.h"

#include "app/kit/covered_paint.h"

#include <QCache>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstring>
#include <numbers>

namespace orvex {

namespace {

// The design's blur radius as a Gaussian sigma (the usual conversion of UI toolkits).
qreal sigmaOf(qreal blurRadius)
{
    // A blur radius of 24 gives 24 * 0.57735 + 0.5 = 14.36. A radius of zero or less gives exactly
    // 0, which gaussianBlur() takes as no blur and padOf() as no padding.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// The room a blur needs on each side of its shape, in whole pixels: a sigma of 14.36 gives 43.07,
// rounded up to 44. Beyond three sigma a Gaussian has practically faded out.
int padOf(qreal sigma)
{
    return int(std::ceil(sigma * 3));
}

// One pass of a box blur of radius r over every row (or, transposed, column) of an 8-bit mask.
void boxBlurPass(uchar* data, int width, int height, int step, int lineStep, int r)
{
    // A radius of 0 is a window of one pixel, which would leave the mask as it is.
    if (r <= 0)
        return;
    // `step` is the distance in bytes between neighbours on a line and `lineStep` the distance
    // between lines. Rows use 1 and the stride, columns the stride and 1, so a step of 1 tells the
    // two directions apart.
    const int length = step == 1 ? width : height;
    const int lines = step == 1 ? height : width;
    QVarLengthArray<uchar, 1024> line(length);
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        uchar* base = data + qsizetype(l) * lineStep;
        // The line is copied first because the results overwrite the mask in place, and the
        // sliding sum still needs the old values of pixels already written.
        for (int i = 0; i < length; ++i)
            line[i] = base[qsizetype(i) * step];
        int sum = 0;
        // Starts with the window centred on pixel 0. Pixels outside the image count as 0 but still
        // divide the sum, so a shape fades towards the image's border instead of being stretched
        // there.
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            base[qsizetype(i) * step] = uchar(sum / window);
            const int add = i + r + 1;
            const int drop = i - r;
            // Moving the window one pixel adds the value that enters and drops the one that
            // leaves, so the cost does not grow with the radius. With r = 2, the step from pixel 5
            // to 6 adds pixel 8 and drops pixel 3.
            sum += (add < length ? line[add] : 0) - (drop >= 0 ? line[drop] : 0);
        }
    }
}

// Three box blurs approximate a Gaussian of the given sigma.
void gaussianBlur(QImage& mask, qreal sigma)
{
    if (sigma <= 0)
        return;
    // Looks for the box width from sigma, then takes the odd widths around it, since a box needs a
    // middle pixel to keep the shape from shifting. A sigma of 10 gives 20.02: 20 is even, so
    // `lower` becomes 19 and `upper` 21.
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12 * sigma * sigma - 3 * lower * lower - 4 * lower - 3) / (-4 * lower - 4));
    const int w = mask.width();
    const int h = mask.height();
    const qsizetype stride = mask.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        const int size = pass < m ? lower : upper;
        // The widths are odd, so the window of 2 * r + 1 pixels is `size` again: 21 gives r = 10.
        // Rows and columns are blurred one after the other, which equals a square box at far less
        // cost.
        const int r = (size - 1) / 2;
        boxBlurPass(mask.bits(), w, h, 1, int(stride), r);
        boxBlurPass(mask.bits(), w, h, int(stride), 1, r);
    }
}

// The unblurred box, with `pad` clear pixels on each side for the blur to spread into. A
// fractional size is rounded up for the image but drawn as it is, so antialiasing gives the last
// column or row its partial cover.
QImage roundedMask(qreal w, qreal h, qreal radius, int pad)
{
    QImage mask(int(std::ceil(w)) + 2 * pad, int(std::ceil(h)) + 2 * pad, QImage::Format_Alpha8);
    // A new QImage holds undefined pixels, and those outside the box are never drawn, so they have
    // to be cleared first.
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const qreal r = std::clamp<qreal>(radius, 0, std::min(w, h) / 2);
    p.drawRoundedRect(QRectF(pad, pad, w, h), r, r);
    return mask;
}

// Away from its corners a blurred rounded box is the same all along each edge: the box is blurred
// only as large as its corners and one middle line need, and that line is repeated to full size.
// A card's shadow then costs its corners, not its area.
QImage blurredRoundedMask(qreal w, qreal h, qreal radius, int pad, qreal sigma)
{
    // The radius is held to half the shorter side, and a negative one, which a negative spread can
    // cause, becomes 0.
    const qreal r = std::clamp<qreal>(radius, 0, std::min(w, h) / 2);
    const int corner = int(std::ceil(r));
    const int reach = pad + 4; // the three box passes may reach a few pixels past 3 sigma
    // With a radius of 16 and a pad of 44, corner is 16, reach 48 and core 129: both corners with
    // their blur, and one middle pixel that neither corner affects.
    const int core = 2 * (corner + reach) + 1;
    // The fraction of the size is kept so that the far edge has the same partial cover as in the
    // full box: 300.5 becomes 129.5. The test for core + 1 leaves a side alone when shrinking it
    // would save no whole pixel.
    const qreal smallW = w > core + 1 ? core + (w - std::floor(w)) : w;
    const qreal smallH = h > core + 1 ? core + (h - std::floor(h)) : h;
    // Kept apart from the full images: a card whose size animates reuses one blurred core.
    static QCache<QString, QImage> cores(4 * 1024 * 1024);
    const QString key = QStringLiteral("%1x%2:%3:%4:%5").arg(smallW).arg(smallH).arg(r).arg(pad).arg(sigma);
    QImage small;
    if (const QImage* hit = cores.object(key)) {
        small = *hit;
    } else {
        small = roundedMask(smallW, smallH, r, pad);
        gaussianBlur(small, sigma);
        // The cache owns its copy and may delete it at once when it costs more than the limit, so
        // the code goes on with `small`, which shares the pixels. The cost is counted in bytes.
        cores.insert(key, new QImage(small), int(small.sizeInBytes()));
    }
    if (smallW == w && smallH == h)
        return small;
    QImage full(int(std::ceil(w)) + 2 * pad, int(std::ceil(h)) + 2 * pad, QImage::Format_Alpha8);
    const int extraX = full.width() - small.width();
    const int extraY = full.height() - small.height();
    // The column and row of the middle pixel inside the small mask, padding included: 44 + 16 + 48
    // = 108 in the example above.
    const int mid = pad + corner + reach;
    for (int y = 0; y < full.height(); ++y) {
        // Rows before the middle are taken as they are, the middle row is repeated extraY + 1
        // times, and the rows after it are read extraY higher up.
        const int sy = extraY == 0 || y < mid ? y : (y <= mid + extraY ? mid : y - extraY);
        const uchar* from = small.constScanLine(sy);
        uchar* to = full.scanLine(y);
        if (extraX == 0) {
            std::memcpy(to, from, size_t(full.width()));
            continue;
        }
        // The same split along a row. A width of 300.5 makes the full row 389 bytes and the small
        // one 218, so extraX is 171: 108 bytes copied, 172 filled with the middle value and 109
        // copied add up to 389.
        std::memcpy(to, from, size_t(mid));
        std::memset(to + mid, from[mid], size_t(extraX + 1));
        std::memcpy(to + mid + extraX + 1, from + mid + 1, size_t(small.width() - mid - 1));
    }
    return full;
}

// The coloured shadow of a box of this size, ready to draw. The offset is left out of the key
// because it only moves the image, so shadows that differ in nothing else share one picture.
QImage shadowImage(const QSizeF& size, qreal radius, const BoxShadow& shadow)
{
    const qreal sigma = sigmaOf(shadow.blurRadius);
    const int pad = padOf(sigma);
    const qreal w = std::max<qreal>(0, size.width() + 2 * shadow.spread);
    const qreal h = std::max<qreal>(0, size.height() + 2 * shadow.spread);
    const QString key = QStringLiteral("%1x%2:%3:%4:%5")
                            .arg(w)
                            .arg(h)
                            .arg(radius + shadow.spread)
                            .arg(sigma)
                            .arg(shadow.color.rgba(), 0, 16);

    static QCache<QString, QImage> cache(16 * 1024 * 1024);
    if (QImage* hit = cache.object(key))
        return *hit;

    const QImage mask = blurredRoundedMask(w, h, radius + shadow.spread, pad, sigma);
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    // Fills the whole image with the colour, then DestinationIn multiplies it by the mask's alpha.
    // The colour's own alpha is part of the result here, which is why the key holds it.
    image.fill(shadow.color);
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    cache.insert(key, new QImage(image), int(image.sizeInBytes()));
    return image;
}

// An opaque colour through an 8-bit mask.
QImage tinted(const QImage& mask, QColor rgb)
{
    // Alpha is dropped because the callers apply it as painter opacity. A colour that fades in or
    // out can then use the same picture.
    rgb.setAlpha(255);
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(rgb);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return image;
}

// The blurred image of a path in one opaque colour, and where its top-left corner goes.
struct BlurredPath
{
    QImage image;
    QPoint origin;
};

BlurredPath blurredPath(
    const QPainterPath& path, const QColor& rgb, bool stroke, qreal width, Qt::PenCapStyle cap, qreal sigma)
{
    const QRectF controls = path.controlPointRect();
    // Half the pen's width, one pixel for antialiased edges and the blur's padding. Without the
    // padding the blur would end in a hard edge at the image's border.
    const qreal grow = (stroke ? width / 2 + 1 : 1) + padOf(sigma);
    const QPoint origin(int(std::floor(controls.left() - grow)), int(std::floor(controls.top() - grow)));
    const QSize size(int(std::ceil(controls.right() + grow)) - origin.x() + 1,
        int(std::ceil(controls.bottom() + grow)) - origin.y() + 1);

    // The key is the shape relative to its own origin, so a glow that only moves whole pixels
    // comes from the cache too.
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << float(sigma) << stroke << float(width) << int(cap) << rgb.rgb() << size;
    // Moving a path by 3 pixels moves its origin by 3 too, so these differences stay the same and
    // the key matches. A move by 3.5 pixels changes them and makes a new entry.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        out << qint8(e.type) << float(e.x - origin.x()) << float(e.y - origin.y());
    }
    static QCache<QByteArray, QImage> cache(8 * 1024 * 1024);
    if (QImage* hit = cache.object(key))
        return {*hit, origin};

    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-origin);
        if (stroke)
            p.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, cap, Qt::RoundJoin));
        else
            p.fillPath(path, Qt::black);
    }
    gaussianBlur(mask, sigma);
    const QImage image = tinted(mask, rgb);
    cache.insert(key, new QImage(image), int(image.sizeInBytes()));
    return {image, origin};
}

void paintBlurred(QPainter& painter, const QPainterPath& path, const QColor& color, bool stroke, qreal width,
    Qt::PenCapStyle cap, qreal sigma)
{
    if (color.alpha() == 0 || path.isEmpty())
        return;
    QColor rgb = color;
    rgb.setAlpha(255);
    const BlurredPath blurred = blurredPath(path, rgb, stroke, width, cap, sigma);
    const qreal opacity = painter.opacity();
    // The colour's alpha is multiplied into the painter's opacity, which is put back afterwards:
    // an opacity of 0.5 and an alpha of 128 draw at about 0.25.
    painter.setOpacity(opacity * color.alphaF());
    painter.drawImage(blurred.origin, blurred.image);
    painter.setOpacity(opacity);
}

} // namespace

void paintMovingBlurredStroke(
    QPainter& painter, const QPainterPath& path, const QColor& color, qreal width, qreal sigma, Qt::PenCapStyle cap)
{
    if (color.alpha() == 0 || path.isEmpty())
        return;
    // Blurred at half resolution, then brought to full size before it is put down: a scaled
    // image draw would make the raster engine wake its pooled threads on every frame.
    constexpr qreal kScale = 0.5;
    const QRectF controls = path.controlPointRect();
    const qreal grow = width / 2 + 1 + padOf(sigma);
    const QRectF area = controls.adjusted(-grow, -grow, grow, grow);
    // The origin is counted in half-size pixels and rounded down, so doubling it later gives a
    // whole position: a left edge of 101.3 becomes 50, and the image goes to 100.
    const QPoint origin(int(std::floor(area.left() * kScale)), int(std::floor(area.top() * kScale)));
    const QSize size(int(std::ceil(area.right() * kScale)) - origin.x() + 1,
        int(std::ceil(area.bottom() * kScale)) - origin.y() + 1);
    if (size.isEmpty())
        return;
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // The translation comes before the scale because `origin` is already in half-size pixels;
        // after the scale it would move the path only half as far.
        p.translate(-origin);
        p.scale(kScale, kScale);
        p.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, cap, Qt::RoundJoin));
    }
    // Each mask pixel stands for two pixels on screen, so sigma is halved to give the same
    // softness once the image is enlarged.
    gaussianBlur(mask, sigma * kScale);
    const QImage image = tinted(mask, color).scaled(size / kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * color.alphaF());
    painter.drawImage(origin / kScale, image);
    painter.setOpacity(opacity);
}

void paintBlurredDisc(QPainter& painter, const QPointF& centre, qreal radius, const QColor& color, qreal sigma)
{
    if (color.alpha() == 0 || radius <= 0)
        return;
    // Keeps the division by s * s below from dividing by zero when sigma is 0.
    const qreal s = std::max<qreal>(sigma, 0.01);
    // A disc blurred by a Gaussian: its centre keeps 1 - exp(-r^2 / 2 s^2) of the colour, and it
    // falls off like a Gaussian whose variance is the blur's plus the disc's own (r^2 / 4).
    const qreal peak = 1 - std::exp(-radius * radius / (2 * s * s));
    // For a radius and sigma of 4, peak is 1 - exp(-0.5) = 0.39, spread is sqrt(16 + 4) = 4.47 and
    // reach is 16.
    const qreal spread = std::sqrt(s * s + radius * radius / 4);
    const qreal reach = radius + 3 * s;
    const int half = int(std::ceil(reach)) + 1;
    // Its mask is kept by size and quarter-pixel offset and put down unscaled: a gradient fill of
    // a moving dot would wake the raster engine's pooled threads on every frame.
    const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
    // The quarter of the pixel in which the centre lies: 10.6 gives pixel 10 and quarter 2. A
    // centre just below a whole number can round to a fraction of 1, and the limit turns that 4
    // into 3.
    const int qx = std::min(3, int((centre.x() - pixel.x()) * 4));
    const int qy = std::min(3, int((centre.y() - pixel.y()) * 4));
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(radius).arg(s).arg(qx).arg(qy);
    static QCache<QString, QImage> cache(256 * 1024);
    QImage* mask = cache.object(key);
    if (!mask) {
        mask = new QImage(2 * half + 1, 2 * half + 1, QImage::Format_Alpha8);
        // The disc is centred in the middle of its quarter, so it lies at most an eighth of a
        // pixel off: quarter 2 stands for 0.625.
        const QPointF c(half + (qx + 0.5) / 4, half + (qy + 0.5) / 4);
        for (int y = 0; y < mask->height(); ++y) {
            uchar* line = mask->scanLine(y);
            for (int x = 0; x < mask->width(); ++x) {
                const qreal d = std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y());
                const qreal a = d >= reach ? 0 : peak * std::exp(-d * d / (2 * spread * spread));
                line[x] = uchar(std::lround(255 * std::clamp<qreal>(a, 0, 1)));
            }
        }
        cache.insert(key, mask, int(mask->sizeInBytes()));
    }
    // The colour is applied on each call and is not in the key, so discs of different colours
    // share a mask.
    const QImage picture = tinted(*mask, color);
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * color.alphaF());
    painter.drawImage(pixel - QPoint(half, half), picture);
    painter.setOpacity(opacity);
}

void paintBlurredStroke(
    QPainter& painter, const QPainterPath& path, const QColor& color, qreal width, qreal sigma, Qt::PenCapStyle cap)
{
    paintBlurred(painter, path, color, true, width, cap, sigma);
}

void paintBlurredFill(QPainter& painter, const QPainterPath& path, const QColor& color, qreal sigma)
{
    // A fill uses neither width nor cap, but both are in the cache key, so they are passed as
    // fixed values.
    paintBlurred(painter, path, color, false, 0, Qt::FlatCap, sigma);
}

void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const QList<BoxShadow>& shadows)
{
    for (const BoxShadow& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const QImage image = shadowImage(box.size(), radius, s);
        const int pad = padOf(sigmaOf(s.blurRadius));
        // The image starts further out than the box by its spread and padding. A box at (20, 20)
        // with offset (0, 8), spread -2 and pad 44 puts it at (-22, -14). Later shadows in the
        // list are painted over earlier ones.
        const QPointF origin = box.topLeft() + s.offset - QPointF(s.spread + pad, s.spread + pad);
        painter.drawImage(origin, image);
    }
}

QMarginsF shadowExtent(const QList<BoxShadow>& shadows)
{
    // Margins start at 0, so an offset larger than the reach cannot make one negative. A reach of
    // 44 with an offset of 8 downwards gives 36 at the top and 52 at the bottom.
    QMarginsF m;
    for (const BoxShadow& s : shadows) {
        const qreal reach = padOf(sigmaOf(s.blurRadius)) + s.spread;
        m.setLeft(std::max(m.left(), reach - s.offset.x()));
        m.setRight(std::max(m.right(), reach + s.offset.x()));
        m.setTop(std::max(m.top(), reach - s.offset.y()));
        m.setBottom(std::max(m.bottom(), reach + s.offset.y()));
    }
    return m;
}

ShadowCaster::ShadowCaster(QWidget* target) : QWidget(target->parentWidget()), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // The caster is a child of the target's parent, not of the target, so it would outlive the
    // target without this connection.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

ShadowCaster::~ShadowCaster()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void ShadowCaster::setShadows(const QList<BoxShadow>& shadows, qreal radius)
{
    if (shadows == m_shadows && radius == m_radius)
        return;
    m_shadows = shadows;
    m_radius = radius;
    follow();
    update();
}

void ShadowCaster::setBoxScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    // A repaint is enough, since the scale has no part in the geometry that follow() sets.
    update();
}

bool ShadowCaster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The filter only watches: returning false lets the target handle its events. Moving or
    // restacking the caster sends events to the caster itself, so follow() does not call itself
    // through this filter.
    return false;
}

void ShadowCaster::follow()
{
    if (!m_target)
        return;
    QWidget* parent = m_target->parentWidget();
    // setParent() hides a widget, so a caster that changes parent depends on the show() at the
    // end. The parents must match before stackUnder(), which works among siblings.
    if (parent != parentWidget())
        setParent(parent);
    // isVisibleTo() asks whether the target would show once its parent does, so the caster can be
    // made ready while the parent is still hidden.
    if (!parent || m_shadows.isEmpty() || !m_target->isVisibleTo(parent)) {
        hide();
        return;
    }
    const QMarginsF extent = shadowExtent(m_shadows);
    // One pixel more on each side leaves room for a shadow image placed at a fraction of a pixel.
    const QMargins margins(int(std::ceil(extent.left())) + 1, int(std::ceil(extent.top())) + 1,
        int(std::ceil(extent.right())) + 1, int(std::ceil(extent.bottom())) + 1);
    const QRect area = m_target->geometry().marginsAdded(margins);
    if (geometry() != area)
        setGeometry(area);
    stackUnder(m_target);
    if (!isVisible())
        show();
}

ShadowCaster::Look ShadowCaster::look() const
{
    if (!m_target)
        return {geometry(), {}, m_radius, m_scale, false, m_shadows};
    return {
        geometry(), m_target->geometry(), m_radius, m_scale, m_target->property("orvexOpaqueBox").toBool(), m_shadows};
}

void ShadowCaster::paintEvent(QPaintEvent*)
{
    if (!m_target || takePaintCover(this, redirected(nullptr)))
        return;
    QPainter painter(this);
    // The target's geometry is in the parent's coordinates, so the caster's position is taken off
    // to paint in its own.
    QRectF box = QRectF(m_target->geometry()).translated(-pos());
    if (m_scale != 1) {
        const QPointF c = box.center();
        box = QRectF(c.x() - box.width() * m_scale / 2, c.y() - box.height() * m_scale / 2, box.width() * m_scale,
            box.height() * m_scale);
    }
    // A target that says it paints an opaque box over its whole rect (its rounded corners aside)
    // hides the shadow's middle: only the bands around it are put down, a fifth of a card's pixels.
    const qreal inset = m_radius * m_scale * (1 - 1 / std::numbers::sqrt2) + 1;
    const QRectF covered
        = m_target->property("orvexOpaqueBox").toBool() && painter.deviceTransform().type() <= QTransform::TxTranslate
        ? box.adjusted(inset, inset, -inset, -inset)
        : QRectF();
    if (covered.isEmpty()) {
        paintBoxShadows(painter, box, m_radius * m_scale, m_shadows);
        return;
    }
    for (const BoxShadow& s : std::as_const(m_shadows)) {
        if (s.color.alpha() == 0)
            continue;
        const QImage image = shadowImage(box.size(), m_radius * m_scale, s);
        const int pad = padOf(sigmaOf(s.blurRadius));
        // Whole pixels: the engine puts an unscaled image down at the rounded origin.
        const QPointF at = box.topLeft() + s.offset - QPointF(s.spread + pad, s.spread + pad);
        const QPoint origin(qRound(at.x()), qRound(at.y()));
        // Rounded inwards, so a pixel that the box covers only in part keeps its shadow. QRect
        // includes its last pixel, hence the - 1: an edge pair of 10.3 and 90.7 leaves out pixels
        // 11 to 89.
        const QRect inner = QRect(QPoint(int(std::ceil(covered.left())), int(std::ceil(covered.top()))) - origin,
            QPoint(int(std::floor(covered.right())) - 1, int(std::floor(covered.bottom())) - 1) - origin)
                                .intersected(image.rect());
        if (inner.isEmpty()) {
            painter.drawImage(origin, image);
            continue;
        }
        const int w = image.width();
        const int h = image.height();
        // Top and bottom bands take the full width and the side bands only the height between
        // them. The bands must not overlap, or translucent pixels would be blended twice and show
        // darker.
        const QRect bands[] = {QRect(0, 0, w, inner.top()), QRect(0, inner.bottom() + 1, w, h - inner.bottom() - 1),
            QRect(0, inner.top(), inner.left(), inner.height()),
            QRect(inner.right() + 1, inner.top(), w - inner.right() - 1, inner.height())};
        for (const QRect& band : bands)
            if (!band.isEmpty())
                painter.drawImage(origin + band.topLeft(), image, band);
    }
}

} // namespace orvex
