#include "app/debts/ui/debts_screen.h"
#include "app/debts/debts_notifier.h"

#include "app/base/data_workers.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debt_reports.h"
#include "app/debts/debts_view.h"
#include "app/debts/ui/debt_card_warm_up.h"
#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/ui/debt_search_ahead.h"
#include "app/debts/ui/debts_routes.h"
#include "app/debts/ui/debts_style.h"
#include "app/debts/ui/debts_tours.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/guide_tour.h"
#include "app/kit/icon_button.h"
#include "app/kit/number_text.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/backdrop_painters.h"
#include "app/kit/popup_menu.h"
#include "app/kit/shaped_lines.h"
#include "app/kit/ui_style.h"
#include "app/maps/located_subscribers.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_controller.h"
#include "app/store/background_priority.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;
namespace ds = debts_style;

namespace {
constexpr int kEmptyIconSize = 54;

QString cssColor(const QColor& c)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// The summary header's ground: the white glow and thin rings of the debts home's header card.
// Every keystroke repaints the total badge over it: it comes from a picture of its size.
class DebtsHeaderGround final : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), u"debtsHeaderGround"_s,
            [this](QPainter& into) { DebtsHeaderPainter{}.paint(into, QSizeF(size())); });
    }
};

// A header button: a rounded square with an icon, and the small PDF badge on the options one.
class DebtsHeaderButton final : public QAbstractButton
{
public:
    DebtsHeaderButton(Icon icon, bool pdfBadge, QColor color = {}, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_badge(pdfBadge), m_color(color)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    void setIcon(Icon icon)
    {
        m_icon = icon;
        update();
    }

protected:
    // From a picture: a toast coming in over the header repaints the buttons under it every frame.
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        const QColor icon = m_color.isValid() ? m_color : c.text;
        const QString key = u"debtsHeaderButton|"_s + QString::number(int(m_icon)) + u'|' + QString::number(m_badge)
            + u'|' + QString::number(c.border.rgba()) + u'|' + QString::number(c.card.rgba()) + u'|'
            + QString::number(icon.rgba()) + u'|' + QString::number(c.accent.rgba()) + u'|'
            + QString::number(int(layoutDirection()));
        QPainter p(this);
        paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& into) { paintFace(into); });
    }

private:
    void paintFace(QPainter& p) const
    {
        const AppColors& c = appColors();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        paintIcon(p, QRectF(rect()), m_icon, m_color.isValid() ? m_color : c.text, 22);
        if (!m_badge)
            return;
        // The PDF page at the upper end corner: red, its top right corner folded, "PDF" across.
        const qreal size = 12;
        const qreal w = 0.8 * size;
        const QRectF page
            = QStyle::visualRect(layoutDirection(), rect(), QRect(int(width() - w - 5), 4, int(w), int(size)));
        QPainterPath outline;
        const qreal cut = 0.34 * w;
        outline.moveTo(page.left(), page.top());
        outline.lineTo(page.right() - cut, page.top());
        outline.lineTo(page.right(), page.top() + cut);
        outline.lineTo(page.right(), page.bottom());
        outline.lineTo(page.left(), page.bottom());
        outline.closeSubpath();
        p.setPen(QPen(Qt::white, 0.12 * w * 1.5));
        p.setBrush(QColor(0xE5, 0x25, 0x2A));
        p.drawPath(outline);
        QFont f = appFont(0.3 * size + 0.4, 900);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(page.adjusted(0, 2, 0, 0), Qt::AlignCenter, u"PDF"_s);
        // The small round badge at the lower corner.
        const QRectF dot = QStyle::visualRect(layoutDirection(), rect(), QRect(6, height() - 14, 9, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(dot);
    }

    Icon m_icon;
    bool m_badge;
    QColor m_color;
};

// The search field's box, painted from a picture: every keystroke repaints the editor inside it,
// and a style sheet's rounded border was drawn anew each time. Focused, the border takes the accent.
class DebtsSearchBox final : public QWidget
{
public:
    explicit DebtsSearchBox(QLineEdit* edit) : m_edit(edit)
    {
        setFixedHeight(46);
        auto* row = new QHBoxLayout(this);
        // The text sits where the style sheet's padding put it: inside the border, 12 px in.
        row->setContentsMargins(13, 1, 13, 1);
        row->addWidget(edit);
        edit->installEventFilter(this);
        repaintOnThemeChange(this);
    }

    // The box's pixels under `area` when they are all solid (its fill is): the field inside puts
    // them down itself. None at a fractional pixel ratio, or where the box lets its ground through.
    const QImage* groundUnder(const QRect& area)
    {
        const qreal dpr = devicePixelRatioF();
        // Asked at every keystroke: numbers, no text.
        const AppColors& c = appColors();
        const bool focused = m_edit->hasFocus();
        const std::array<qint64, 10> key{c.inputFill.rgba(), (focused ? c.accent : c.border).rgba(), focused, width(),
            height(), qRound64(dpr * 1000), area.x(), area.y(), area.width(), area.height()};
        if (key == m_groundKey)
            return m_ground.isNull() ? nullptr : &m_ground;
        m_groundKey = key;
        m_ground = QImage();
        const int scale = qRound(dpr);
        if (dpr != scale || !rect().contains(area))
            return nullptr;
        // As the box's picture is made: a new painter on a clear image of its size.
        QImage look(size() * scale, QImage::Format_ARGB32_Premultiplied);
        look.setDevicePixelRatio(dpr);
        look.fill(Qt::transparent);
        {
            QPainter into(&look);
            paintLook(into);
        }
        QImage part = look.copy(QRect(area.topLeft() * scale, area.size() * scale));
        for (int y = 0; y < part.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if (qAlpha(line[x]) != 255)
                    return nullptr;
        }
        // Solid: its copy into the window's pixels is a plain one.
        part.convertTo(QImage::Format_RGB32);
        part.setDevicePixelRatio(dpr);
        m_ground = part;
        return &m_ground;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            update();
            m_edit->update();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintCached(
            p, QPointF(0, 0), size(), devicePixelRatioF(), lookKey(), [this](QPainter& into) { paintLook(into); });
    }

private:
    QString lookKey() const
    {
        const AppColors& c = appColors();
        const bool focused = m_edit->hasFocus();
        return u"debtsSearchBox|"_s + QString::number(c.inputFill.rgba()) + u'|'
            + QString::number((focused ? c.accent : c.border).rgba()) + u'|' + QString::number(focused ? 1.4 : 1.0);
    }
    void paintLook(QPainter& into) const
    {
        const AppColors& c = appColors();
        const bool focused = m_edit->hasFocus();
        const qreal pen = focused ? 1.4 : 1.0;
        into.setRenderHint(QPainter::Antialiasing);
        into.setPen(QPen(focused ? c.accent : c.border, pen));
        into.setBrush(c.inputFill);
        const qreal half = pen / 2;
        into.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 14, 14);
    }

    QLineEdit* m_edit;
    std::array<qint64, 10> m_groundKey{};
    QImage m_ground;
};

// The search field: over its box's solid fill it puts the box's pixels down itself and stands as
// opaque, so that a keystroke repaints the field alone, not the box and the shell's ground under it.
class DebtsSearchEdit final : public QLineEdit
{
public:
    DebtsSearchEdit()
    {
        // A click where the kept clear button stands unseen reaches the field.
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (m_clear)
                m_clear->setAttribute(Qt::WA_TransparentForMouseEvents, text.isEmpty());
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QLineEdit::showEvent(event);
        // Qt shows the clear button with the first letter and hides it once it has faded out
        // after the last: the showing (a relayout, the button polished, and the field's parents
        // repainted under it) cost that keystroke a fifth of a millisecond. It stays shown,
        // invisible while the field is empty, put back in the turn after Qt hides it; from the
        // turn after the first frame on.
        auto* clear = findChild<QToolButton*>();
        if (!clear || m_clear == clear)
            return;
        m_clear = clear;
        clear->setAttribute(Qt::WA_TransparentForMouseEvents, text().isEmpty());
        clear->installEventFilter(this);
        QTimer::singleShot(0, clear, [clear] {
            if (clear->isHidden())
                clear->show();
        });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_clear && event->type() == QEvent::HideToParent) {
            QTimer::singleShot(0, m_clear, [clear = m_clear.data()] {
                if (clear->isHidden())
                    clear->show();
            });
        }
        return QLineEdit::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        auto* box = dynamic_cast<DebtsSearchBox*>(parentWidget());
        const QImage* ground = box ? box->groundUnder(geometry()) : nullptr;
        if (ground) {
            QPainter p(this);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPointF(0, 0), *ground);
        }
        if (testAttribute(Qt::WA_OpaquePaintEvent) != (ground != nullptr)) {
            // Not in the middle of the window's paint; a field that lets the box through again is
            // painted once more over it.
            QMetaObject::invokeMethod(
                this,
                [this, opaque = ground != nullptr] {
                    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
                    if (!opaque)
                        update();
                },
                Qt::QueuedConnection);
        }
        QLineEdit::paintEvent(event);
    }

private:
    QPointer<QToolButton> m_clear;
};
} // namespace

namespace {
// The list with the empty block over it, each as large as the page. Placed by hand: a layout
// measured the block anew at each showing, its wrapped line laid out again.
class DebtsListPage final : public QWidget
{
public:
    DebtsListPage(QWidget* list, QWidget* block) : m_list(list), m_block(block)
    {
        list->setParent(this);
        block->setParent(this);
        block->raise();
    }
    QSize sizeHint() const override { return m_list->sizeHint().expandedTo(m_block->sizeHint()); }
    QSize minimumSizeHint() const override { return m_list->minimumSizeHint().expandedTo(m_block->minimumSizeHint()); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_list->setGeometry(rect());
        m_block->setGeometry(rect());
    }

private:
    QWidget* m_list;
    QWidget* m_block;
};
} // namespace

// --- DebtsTotalBadge

DebtsTotalBadge::DebtsTotalBadge(QWidget* parent) : QWidget(parent), m_groundRest(new QTimer(this))
{
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    // The ground is made once the badge has been at rest a moment: a slide of the tabs moves it at
    // every frame.
    m_groundRest->setSingleShot(true);
    m_groundRest->setInterval(250);
    connect(m_groundRest, &QTimer::timeout, this, [this] {
        if (!isVisible()) {
            m_groundKey.clear(); // made at the next showing
            return;
        }
        makeGround(groundKey());
        if (m_ground.isNull() && testAttribute(Qt::WA_OpaquePaintEvent))
            update();
        setAttribute(Qt::WA_OpaquePaintEvent, !m_ground.isNull());
    });
}

QList<qint64> DebtsTotalBadge::groundKey() const
{
    QList<qint64> key{AppTheme::instance().themeRevision(), qRound64(devicePixelRatioF() * 1000), width(), height()};
    for (const QWidget* w = this; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        key << w->x() << w->y() << parent->width() << parent->height() << parent->palette().cacheKey()
            << int(parent->layoutDirection()) << int(parent->autoFillBackground());
    }
    return key;
}

void DebtsTotalBadge::makeGround(const QList<qint64>& key)
{
    m_groundKey = key;
    m_ground = QImage();
    const qreal dpr = devicePixelRatioF();
    const int scale = qRound(dpr);
    if (dpr != scale || isWindow())
        return;
    QList<QWidget*> parents; // from the window down
    for (QWidget* w = this; !w->isWindow(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        // A widget under the badge's way that reaches under it is drawn there too: none is made.
        const QRect area(mapTo(parent, QPoint(0, 0)), size());
        for (QObject* o : parent->children()) {
            if (o == w)
                break;
            const auto* below = qobject_cast<const QWidget*>(o);
            if (below && !below->isWindow() && below->isVisible() && below->geometry().intersects(area))
                return;
        }
        parents.prepend(parent);
    }
    QImage ground(size() * scale, QImage::Format_ARGB32_Premultiplied);
    ground.setDevicePixelRatio(dpr);
    ground.fill(Qt::transparent);
    for (QWidget* w : std::as_const(parents))
        w->render(&ground, QPoint(), QRegion(QRect(mapTo(w, QPoint(0, 0)), size())),
            w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    for (int y = 0; y < ground.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(ground.constScanLine(y));
        for (int x = 0; x < ground.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return;
    }
    // In the format of the window's pixels (solid: nothing is lost), the copy is a plain one.
    if (m_windowFormat == QImage::Format_RGB32)
        ground.convertTo(QImage::Format_RGB32);
    m_ground = std::move(ground);
}

void DebtsTotalBadge::setNumbers(const DebtsHeaderNumbers& numbers, const QString& currency)
{
    if (numbers == m_numbers && currency == m_currency)
        return;
    if (currency != m_currency)
        m_currencyWidth = -1;
    m_numbers = numbers;
    m_currency = currency;
    update();
}

QSize DebtsTotalBadge::sizeHint() const
{
    return QSize(200, 44);
}

qreal DebtsTotalBadge::currencyWidth() const
{
    // Shaped once per currency, not with every number.
    if (m_currencyWidth < 0)
        m_currencyWidth = QFontMetricsF(m_fonts[2]).horizontalAdvance(m_currency);
    return m_currencyWidth;
}

void DebtsTotalBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (const QPaintEngine* engine = painter.paintEngine();
        engine && engine->paintDevice() && engine->paintDevice()->devType() == QInternal::Image)
        m_windowFormat = static_cast<const QImage*>(engine->paintDevice())->format();
    const QList<qint64> ground = groundKey();
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    if (ground != m_groundKey) {
        // Opaque, nothing was drawn under it: its ground is made now. See-through until it rests.
        if (opaque) {
            makeGround(ground);
        } else {
            m_groundKey = ground;
            m_ground = QImage();
        }
        m_groundRest->start();
    }
    if (!m_ground.isNull()) {
        if (m_windowFormat == QImage::Format_RGB32 && m_ground.format() != QImage::Format_RGB32)
            m_ground.convertTo(QImage::Format_RGB32);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), m_ground);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (opaque && (m_ground.isNull() || m_groundRest->isActive())) {
        // Not in the middle of the window's paint; a badge that lets its ground through again is
        // painted once more over it.
        QMetaObject::invokeMethod(
            this,
            [this, drawn = !m_ground.isNull()] {
                setAttribute(Qt::WA_OpaquePaintEvent, false);
                if (!drawn)
                    update();
            },
            Qt::QueuedConnection);
    }
    // A search taken back shows numbers it showed before: their picture is kept. Numbers are
    // mostly shown once, while typing: drawn in place then, their picture made in the idle turn
    // after, not in the keystroke that shows them again (a letter taken back).
    const qreal dpr = devicePixelRatioF();
    const QString key = numbersKey(m_numbers);
    if (const QImage* picture = m_pictures.object(key)) {
        painter.drawImage(QPointF(0, 0), *picture);
        return;
    }
    paintCached(
        painter, QPointF(0, 0), size(), dpr, key, [&](QPainter& p) { paintNumbers(p, m_numbers); },
        PictureKeep::oneItemWhenRepainted);
    if (key == m_picturedKey)
        return;
    m_picturedKey = key;
    QTimer::singleShot(0, this, [this, key] {
        if (key == numbersKey(m_numbers)) // no other numbers meanwhile
            pictureAhead(m_numbers);
    });
}

void DebtsTotalBadge::pictureAhead(const DebtsHeaderNumbers& numbers)
{
    if (width() <= 0 || height() <= 0 || m_currency.isEmpty())
        return;
    const QString key = numbersKey(numbers);
    if (m_pictures.contains(key))
        return;
    const qreal dpr = devicePixelRatioF();
    auto* picture = new QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    picture->setDevicePixelRatio(dpr);
    picture->fill(Qt::transparent);
    {
        QPainter into(picture);
        paintNumbers(into, numbers);
    }
    m_pictures.insert(key, picture);
}

QString DebtsTotalBadge::numbersKey(const DebtsHeaderNumbers& numbers) const
{
    const AppColors& c = appColors();
    return u"debtsTotal|"_s + QString::number(numbers.count) + u'|' + QString::number(numbers.total) + u'|'
        + QString::number(int(numbers.searching)) + u'|' + m_currency + u'|' + QString::number(c.accent.rgba()) + u'|'
        + QString::number(c.text.rgba()) + u'|' + QString::number(c.secondaryText.rgba()) + u'|'
        + QString::number(int(layoutDirection())) + u'|' + QString::number(width()) + u'x' + QString::number(height())
        + u'@' + QString::number(qRound(devicePixelRatioF() * 1000));
}

void DebtsTotalBadge::paintNumbers(QPainter& p, const DebtsHeaderNumbers& numbers) const
{
    const AppColors& c = appColors();
    // The texts align as on the widget, whose direction a picture's painter does not take.
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    // Always left to right: count, total, currency.
    const QFont& countFont = m_fonts[0];
    const QFont& totalFont = m_fonts[1];
    const QFont& currencyFont = m_fonts[2];
    const QString count = QString::number(numbers.count);
    const QString total = formatThousands(numbers.total);
    const qreal pillW = numberTextWidth(countFont, count) + 36;
    const qreal totalW = numberTextWidth(totalFont, total);
    const qreal curW = currencyWidth();
    const qreal full = pillW + 8 + totalW + 5 + curW;
    const qreal k = full > width() - 4 ? (width() - 4) / full : 1.0; // the line shrinks to fit
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(k, k);
    p.translate(-full / 2, 0);
    const QRectF pill(0, -13, pillW, 26);
    // The pill and the currency come back with every number: each is drawn once per look and
    // place within a pixel, which the widths of the count and the total decide.
    const Icon icon = numbers.searching ? Icon::search : Icon::people;
    paintCachedPiece(p, pill,
        u"debtsTotalPill|"_s + QString::number(c.accent.rgba()) + u'|' + QString::number(int(icon)),
        [&](QPainter& into, QRectF at) {
            into.setRenderHint(QPainter::Antialiasing);
            into.setPen(Qt::NoPen);
            into.setBrush(withAlpha(c.accent, 0.14));
            into.drawRoundedRect(at, 13, 13);
            paintIcon(into, QRectF(at.left() + 5, at.top() + 4, 18, 18), icon, c.accent, 16);
        });
    p.setFont(countFont);
    p.setPen(c.accent);
    drawNumberText(p, QRectF(pill.left() + 22, pill.top(), pillW - 26, pill.height()), Qt::AlignCenter, count);
    p.setFont(totalFont);
    p.setPen(c.text);
    drawNumberText(p, QRectF(pillW + 8, -20, totalW + 2, 40), Qt::AlignLeft | Qt::AlignVCenter, total);
    paintCachedPiece(p, QRectF(pillW + 8 + totalW + 5, -8, curW + 2, 24),
        u"debtsTotalCurrency|"_s + QString::number(c.secondaryText.rgba()) + u'|' + m_currency,
        [&](QPainter& into, QRectF at) {
            into.setFont(currencyFont);
            into.setPen(c.secondaryText);
            into.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, m_currency);
        });
}

QList<IdleWarmUp::Slice> DebtsTotalBadge::warmUpSlices(const DebtsHeaderNumbers& largest) const
{
    // A search's numbers have at most the digits of the whole list's; each count and total of as
    // many digits as another puts the pill and the currency at the same places.
    const int countDigits = int(QString::number(std::max<qint64>(1, largest.count)).size());
    const int totalDigits = int(QString::number(std::max<qint64>(1, largest.total)).size());
    QList<IdleWarmUp::Slice> slices;
    for (int d = 1; d <= countDigits; ++d) {
        for (int t = 1; t <= totalDigits; ++t) {
            slices.append([self = QPointer<const DebtsTotalBadge>(this), d, t] {
                if (!self || self->width() <= 0)
                    return;
                const qreal dpr = self->devicePixelRatioF();
                QImage image(self->size() * dpr, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                QPainter p(&image);
                const auto tenTo = [](int digits) {
                    qint64 n = 1;
                    for (int i = 1; i < digits; ++i)
                        n *= 10;
                    return n;
                };
                self->paintNumbers(p, DebtsHeaderNumbers{tenTo(t), tenTo(d), true});
            });
        }
    }
    return slices;
}

// --- DebtsShortcutTile

DebtsShortcutTile::DebtsShortcutTile(
    const QString& label, Icon icon, QColor iconColor, bool highlighted, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconColor(iconColor), m_highlighted(highlighted)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(62);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize DebtsShortcutTile::sizeHint() const
{
    return QSize(80, 62);
}

void DebtsShortcutTile::paintEvent(QPaintEvent*)
{
    // From a picture, as the header's buttons: a toast's frames repaint the tiles under it.
    const AppColors& c = appColors();
    const QString key = u"debtsShortcutTile|"_s + text() + u'|' + QString::number(int(m_icon)) + u'|'
        + QString::number(m_iconColor.isValid() ? m_iconColor.rgba() : c.accent.rgba()) + u'|'
        + QString::number(m_highlighted) + u'|' + QString::number(c.text.rgba()) + u'|'
        + QString::number(c.border.rgba()) + u'|' + QString::number(c.card.rgba()) + u'|'
        + QString::number(int(layoutDirection()));
    QPainter p(this);
    paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& into) { paintFace(into); });
}

void DebtsShortcutTile::paintFace(QPainter& p) const
{
    const AppColors& c = appColors();
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor content = c.text;
    QColor icon = m_iconColor.isValid() ? m_iconColor : c.accent;
    if (m_highlighted) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0x7C, 0x3A, 0xED));
        g.setColorAt(1, QColor(0x06, 0xB6, 0xD4));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        content = Qt::white;
        icon = Qt::white;
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
    }
    p.drawRoundedRect(r, 14, 14);
    paintIcon(p, QRectF(0, 8, width(), 24), m_icon, icon, 22);
    QFont f = appFont(11, 700);
    const qreal textW = QFontMetricsF(f).horizontalAdvance(text());
    if (textW > width() - 8)
        f.setPixelSize(std::max(8, int(11 * (width() - 8) / textW)));
    p.setFont(f);
    p.setPen(content);
    p.drawText(QRectF(2, 34, width() - 4, 22), Qt::AlignCenter, text());
}

// --- DebtsScreen

namespace {

// Above this many debtors a change under no search is merged into the rows in a worker.
constexpr qsizetype kRowsMergedInWorker = 1000;

// Each debtor's place in the list by user name.
QHash<QString, qsizetype> rowIndexOf(const QList<Debtor>& debts)
{
    QHash<QString, qsizetype> index;
    index.reserve(debts.size());
    for (qsizetype i = 0; i < debts.size(); ++i)
        index.insert(debts.at(i).username, i);
    return index;
}

// What a worker hands the rows: the list they are built from, its places by user name, and what
// comes and goes.
struct MergedRows
{
    QList<Debtor> from;
    QHash<QString, qsizetype> rowIndex;
    RowChanges changes;
};

MergedRows mergeRows(const QList<Debtor>& debts, SortMode mode, const AnchoredRowList::KeyReader& rows)
{
    const QStringList displayed = rows.keys();
    MergedRows merged;
    merged.from = debts;
    merged.rowIndex = rowIndexOf(debts);
    const QList<qsizetype> order = sortedOrder(debts, mode);
    QList<Debtor> visible;
    visible.reserve(order.size());
    for (const qsizetype i : order)
        visible.append(debts.at(i));
    merged.changes = diffRows(displayed, visible);
    return merged;
}

// Thousands of row data freed on the UI thread held the screen; they go on a worker.
template <typename Held> void releaseInWorker(Held&& held)
{
    dataWorkers().start([doomed = std::exchange(held, {})]() mutable { doomed = {}; });
}

} // namespace

DebtsScreen::DebtsScreen(AppController* controller, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_total(new DebtsTotalBadge),
      m_themeButton(nullptr),
      m_search(new DebtsSearchEdit),
      m_sortButton(new IconButton(Icon::sort, 22)),
      m_list(new AnchoredRowList),
      m_empty(new QWidget),
      m_spinner(new CircularSpinner(30, 3)),
      m_refreshSpinner(new CircularSpinner(20, 2.4)),
      m_cardWarmUp(new DebtCardWarmUp(controller, this, [this] {
          const DebtListEntry* card = laidOutCard();
          return card ? card->width() : 0;
      }))
{
    setObjectName(u"debtsScreen"_s);
    const QString lang = controller ? controller->state().language : languageCodeOf();
    const auto tr = [&lang](const char* key) { return appText(lang, key); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The summary header.
    auto* header = new DebtsHeaderGround;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 8, 14, 10);
    headerColumn->setSpacing(12);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* options = new DebtsHeaderButton(Icon::tune, true);
    options->setObjectName(u"debtsOptions"_s);
    options->setToolTip(tr("debts_options"));
    const bool light = appColors().light;
    auto* theme = new DebtsHeaderButton(light ? Icon::darkMode : Icon::lightMode, false);
    theme->setObjectName(u"themeSwitch"_s);
    theme->setToolTip(tr(light ? "switch_to_dark" : "switch_to_light"));
    auto* whatsapp = new DebtsHeaderButton(Icon::chat, false, QColor(0x25, 0xD3, 0x66));
    whatsapp->setObjectName(u"whatsappSettings"_s);
    whatsapp->setToolTip(tr("whatsapp_debts_settings"));
    first->addWidget(options);
    first->addWidget(theme);
    first->addWidget(m_total, 1);
    first->addWidget(whatsapp);
    headerColumn->addLayout(first);
    new GuideAnchor(u"debts.total"_s, m_total);
    new GuideAnchor(u"debts.whatsapp"_s, whatsapp);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(7);
    const struct
    {
        const char* key;
        const char* action;
        Icon icon;
        QColor color;
        bool highlight;
        int stretch;
    } shortcuts[] = {
        {"monthly_inventory", "inventory", Icon::inventory_2, {}, true, 4},
        {"debts_log_button", "log", Icon::history, {}, false, 3},
        {"loc_button", "map", Icon::locationOn, ds::mapRed(), false, 3},
        {"add_special_debt_short", "add", Icon::addCircle, ds::addGreen(), false, 3},
    };
    for (const auto& shortcut : shortcuts) {
        auto* tile = new DebtsShortcutTile(tr(shortcut.key), shortcut.icon, shortcut.color, shortcut.highlight);
        tile->setObjectName(u"tile:"_s + QString::fromLatin1(shortcut.action));
        const QString action = QString::fromLatin1(shortcut.action);
        connect(tile, &QAbstractButton::clicked, this, [this, action] { runHeaderAction(action); });
        new GuideAnchor(u"debts."_s + action, tile);
        tiles->addWidget(tile, shortcut.stretch);
    }
    headerColumn->addLayout(tiles);
    column->addWidget(header);
    connect(options, &QAbstractButton::clicked, this, [this] { runHeaderAction(u"options"_s); });
    connect(theme, &QAbstractButton::clicked, this, [this] { runHeaderAction(u"theme"_s); });
    connect(whatsapp, &QAbstractButton::clicked, this, [this] { runHeaderAction(u"whatsapp"_s); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, theme, [theme, lang] {
        const bool l = appColors().light;
        theme->setIcon(l ? Icon::darkMode : Icon::lightMode);
        theme->setToolTip(appText(lang, l ? "switch_to_dark" : "switch_to_light"));
    });

    // The search bar.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(14, 0, 14, 10);
    searchRow->setSpacing(8);
    m_search->setObjectName(u"debtsSearch"_s);
    m_search->setFixedHeight(44);
    m_search->setClearButtonEnabled(true);
    m_search->setFont(appFont(14));
    m_search->setFrame(false);
    m_sortButton->setObjectName(u"sortButton"_s);
    m_sortButton->setFixedSize(46, 46);
    m_sortButton->setToolTip(tr("sort_by"));
    auto* searchBox = new DebtsSearchBox(m_search);
    searchRow->addWidget(searchBox, 1);
    new GuideAnchor(u"debts.search"_s, searchBox);
    searchRow->addWidget(m_sortButton);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_controller)
            debtsOf(m_controller->registry()).setSearchText(text);
    });
    connect(m_sortButton, &QAbstractButton::clicked, this, &DebtsScreen::openSortMenu);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        restyleSearch();
        warmCardsForTheLook();
    });

    // In line with the cards below; a hidden one takes no room, its margins included.
    for (QWidget* strip : {createPendingSyncChip(this), createCollectorsPendingBanner(this)}) {
        if (!strip)
            continue;
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(16, 0, 16, 6);
        inset->addWidget(strip);
        column->addLayout(inset);
    }

    m_refreshSpinner->hide();
    column->addWidget(m_refreshSpinner, 0, Qt::AlignHCenter);

    // Rows, empty block, spinner.
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(24, 48, 24, 48);
    emptyColumn->setSpacing(8);
    m_emptyIcon = new IconLabel(Icon::checkCircle, kEmptyIconSize);
    m_emptyIcon->setColor(ds::payGreen());
    m_emptyTitle = new QLabel(tr("no_debts_found"));
    m_emptyTitle->setObjectName(u"emptyTitle"_s);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setFont(appFont(16, 800));
    m_emptySub = new QLabel(tr("success"));
    m_emptySub->setObjectName(u"emptySub"_s);
    m_emptySub->setAlignment(Qt::AlignCenter);
    m_emptySub->setWordWrap(true);
    m_emptySub->setFont(appFont(13));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptySub);
    emptyColumn->addStretch(2);
    auto* spinnerBox = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The empty block stands over the list, which stays shown under it: hiding the list with its
    // cards for a search that finds nobody, and showing it again, cost a keystroke a millisecond.
    auto* listPage = new DebtsListPage(m_list, m_empty);
    m_empty->hide();
    m_listFocus = m_list->focusPolicy();
    auto* stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(listPage);
    m_stack->addWidget(spinnerBox);
    column->addWidget(stackHost, 1);
    connect(m_list, &AnchoredRowList::pulledToRefresh, this, [this] { detach(refreshFromPull()); });
    // The last rows that left (everyone paid) leave the empty block in their place.
    connect(m_list, &AnchoredRowList::removalsSettled, this, &DebtsScreen::updateEmptyState);
    // Cards are built as their rows come near the view, from the row data of their user name.
    m_list->setRowFactory([this](const QString& username, int index) -> QWidget* {
        const Debtor* d = rowDebtor(username, index);
        return d ? makeCard(*d, index == 0) : nullptr;
    });
    // Cards of rows that go serve rows that come: a new search, a sort or a scroll builds no card
    // a settled one can show.
    m_list->setRowRebinder([this](QWidget* row, const QString& username, int index) {
        auto* card = qobject_cast<DebtListEntry*>(row);
        if (!card)
            return false;
        if (username.isEmpty())
            return card->park();
        const Debtor* d = rowDebtor(username, index);
        return d && card->rebind(*d, index == 0);
    });
    // The list's ground is left out under what a card's box paints opaque.
    m_list->setRowCover([](const QWidget* row) {
        const auto* card = qobject_cast<const DebtListEntry*>(row);
        return card ? card->opaqueArea() : QRegion();
    });
    // The visible rows stay put while a debtor above them leaves.
    m_list->setAnchorCapture([](const QList<AnchoredRowList::RowPlace>& rows, qreal scroll, int removed) {
        QList<LaidOutRow> laid;
        laid.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            laid.append(LaidOutRow{int(i), rows.at(i).offset, rows.at(i).height});
        const ScrollAnchorCapture capture = captureScrollAnchor(laid, scroll, removed);
        return AnchoredRowList::Anchor{capture.aboveAnchor, capture.anchorIndex, capture.anchorOffset};
    });
    // An open card, or one whose operation runs, stays built when it scrolls far away.
    m_list->setRowKeeper([](QWidget* row) {
        const auto* card = qobject_cast<DebtListEntry*>(row);
        return card && (card->isExpanded() || card->busyFlags() != DebtCardBusyFlags{});
    });

    m_cardWarmUp->setCardGround([this] { return DebtListEntry::plainGroundOf(m_list->widget()); });
    DebtSearchAhead::Hooks ahead;
    ahead.headWidth = [this] {
        const DebtListEntry* card = laidOutCard();
        return card ? card->header()->width() : 0;
    };
    // The view's height over the lowest card's, and the one cut at the bottom.
    ahead.rowsInView = [this] {
        int least = 0;
        for (QWidget* row : m_list->builtRows())
            if (qobject_cast<DebtListEntry*>(row) && row->height() > 0)
                least = least == 0 ? row->height() : std::min(least, row->height());
        return least > 0 ? m_list->viewport()->height() / least + 1 : 6;
    };
    ahead.pictureNumbers = [this](const DebtsHeaderNumbers& numbers) { m_total->pictureAhead(numbers); };
    ahead.showing = [this] { return isVisible(); };
    m_searchAhead = new DebtSearchAhead(controller, this, std::move(ahead));
    // A search brings the total badge new numbers, and one that finds nobody the empty block with
    // its own icon and lines: glyphs drawn there first.
    m_cardWarmUp->setScreenPieces([this] {
        const QString language = m_controller ? m_controller->state().language : languageCodeOf();
        const qreal dpr = devicePixelRatioF();
        // The block of a search that finds nobody, laid out with its texts: its first showing
        // measures nothing.
        QList<IdleWarmUp::Slice> slices{[this] {
            if (m_empty->isHidden()) {
                setEmptyTexts(true);
                m_empty->layout()->activate();
            }
        }};
        slices << glyphWarmUpSlices({m_emptyTitle->font()}, appText(language, "no_results"), dpr);
        slices << glyphWarmUpSlices({m_emptySub->font()}, appText(language, "debts_no_match"), dpr);
        // The total badge's count and total, new with each search, and its pill and currency at
        // the places their widths put them.
        slices << glyphWarmUpSlices({appFont(12, 800), appFont(24, 900)}, u"0123456789,"_s, dpr);
        if (m_controller) {
            const DebtsState& s = debtsOf(m_controller->registry()).state();
            slices << m_total->warmUpSlices(debtsHeaderNumbers(s.debts, QList<qsizetype>(), s.summary, QString()));
        }
        slices.append([dpr] {
            constexpr int size = kEmptyIconSize + 4;
            QImage image(QSize(size + 2, size) * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // At each place within a pixel the glyph cache keeps.
            for (int place = 0; place < 4; ++place)
                paintIcon(p, QRectF(place / (4 * dpr), 0, size, size), Icon::search, appColors().secondaryText,
                    kEmptyIconSize);
        });
        return slices;
    });
    restyleSearch();
    if (m_controller) {
        connect(m_controller, &AppController::changed, this, &DebtsScreen::onStateChanged);
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this, &DebtsScreen::onStateChanged);
        m_search->setText(debtsOf(m_controller->registry()).state().query);
    }
    installDebtsTours(this, m_controller);
    onStateChanged();
    // Well after the tab's first frame, a worker readies what the first report needs.
    QTimer::singleShot(1000, this, [] { warmReportsInBackground(); });
}

QList<QFont> debtsFirstFrameFonts()
{
    // The total badge, the shortcut tiles, the options button's "PDF", the search, the empty block's
    // line (its labels are measured while hidden); then the cards.
    QList<QFont> fonts{appFont(12, 800), appFont(24, 900), appFont(12, 700), appFont(11, 700), appFont(4, 900),
        appFont(14), appFont(13)};
    fonts.append(debtCardFonts());
    return fonts;
}

void DebtsScreen::restyleSearch()
{
    const AppColors& c = appColors();
    // No box of its own (its box paints it), the text and its placeholder in the text's colour.
    makeSheetlessBoxlessEditor(m_search, c.text);
    m_sortButton->setColor(c.text);
    QPalette pal = palette();
    for (QLabel* label : m_empty->findChildren<QLabel*>()) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, label->objectName() == u"emptyTitle" ? c.text : c.secondaryText);
        label->setPalette(lp);
    }
    setPalette(pal);
    updateEmptyState();
}

DebtListEntry* DebtsScreen::card(const QString& username) const
{
    return qobject_cast<DebtListEntry*>(m_list->row(username));
}

bool DebtsScreen::showsSpinner() const
{
    return m_stack->currentIndex() == 1;
}

bool DebtsScreen::showsEmpty() const
{
    return m_stack->currentIndex() == 0 && !m_empty->isHidden();
}

void DebtsScreen::coverListWithEmptyBlock(bool cover)
{
    if (cover == !m_empty->isHidden())
        return;
    // The list under the block takes no focus, as a hidden one would not.
    m_list->setFocusPolicy(cover ? Qt::NoFocus : m_listFocus);
    if (cover && (m_list->hasFocus() || m_list->isAncestorOf(QApplication::focusWidget())))
        focusNextChild();
    m_empty->setVisible(cover);
}

void DebtsScreen::warmCardsForTheLook()
{
    if (!m_controller || !m_list->hasRows())
        return;
    const AppColors& c = appColors();
    const QString look = m_controller->state().language + u'|' + QString::number(c.card.rgba()) + u'|'
        + QString::number(c.border.rgba()) + u'|' + QString::number(c.accent.rgba()) + u'|'
        + QString::number(c.text.rgba()) + u'|' + QString::number(int(layoutDirection()));
    if (look == m_warmedLook)
        return;
    m_warmedLook = look;
    m_cardWarmUp->restart(debtsOf(m_controller->registry()).state().debts);
}

void DebtsScreen::onStateChanged()
{
    if (!m_controller)
        return;
    warmCardsForTheLook();
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    const bool notesMode = s.sortMode == SortMode::notesAsc;
    m_search->setPlaceholderText(
        appText(m_controller->state().language, notesMode ? "search_in_notes" : "search_name_or_phone"));
    const bool changed = s.debts != m_lastDebts || s.loading != m_lastLoading || s.summary != m_lastSummary
        || !m_appliedSort || *m_appliedSort != s.sortMode || m_appliedQuery != s.query || m_needsFullRebuild
        || m_refreshPending;
    if (!changed)
        return;
    m_lastDebts = s.debts;
    m_lastLoading = s.loading;
    m_lastSummary = s.summary;
    syncDisplayedRows();
}

const DebtListEntry* DebtsScreen::laidOutCard() const
{
    for (QWidget* row : m_list->builtRows())
        if (const auto* card = qobject_cast<const DebtListEntry*>(row); card && card->width() > 0)
            return card;
    return nullptr;
}

DebtListEntry* DebtsScreen::makeCard(const Debtor& debtor, bool firstRow)
{
    auto* card = new DebtListEntry(m_controller, debtor, firstRow, m_cardKeys);
    connect(card, &DebtListEntry::heightChanged, m_list, &AnchoredRowList::requestLayout);
    return card;
}

void DebtsScreen::syncDisplayedRows()
{
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    const bool reorder = m_needsFullRebuild || m_refreshPending || !m_appliedSort || *m_appliedSort != s.sortMode
        || m_appliedQuery != s.query;
    // A payment or a reload of thousands of debtors under no search: the built cards change at
    // once, the rest follows from a worker.
    if (!reorder && m_list->hasRows() && s.query.trimmed().isEmpty() && s.debts.size() > kRowsMergedInWorker) {
        m_total->setNumbers(debtsHeaderNumbers(s.debts, QList<qsizetype>(), s.summary, s.query),
            appText(m_controller->state().language, "currency_symbol"));
        refreshBuiltCards(s.debts);
        mergeRowsInBackground();
        updateEmptyState();
        prepareSearchInBackground();
        readyNextLetters();
        return;
    }
    const DebtorHits visible = visibleDebtorHits(s.debts, s.query, s.sortMode);
    m_total->setNumbers(debtsHeaderNumbers(s.debts, visible, s.summary, s.query),
        appText(m_controller->state().language, "currency_symbol"));
    if (reorder) {
        fullRebuild(visible);
    } else if (!m_list->hasRows() && !visible.isEmpty()) {
        fullRebuild(visible);
    } else {
        // Amounts change at once; rows come and go after this round of events.
        fillRowData();
        for (const qsizetype i : visible.rows()) {
            const Debtor& d = s.debts.at(i);
            if (DebtListEntry* c = card(d.username))
                c->setDebtor(d);
        }
        if (!m_reconcileQueued) {
            m_reconcileQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_reconcileQueued = false;
                reconcileRows();
            });
        }
    }
    updateEmptyState();
    prepareSearchInBackground();
    warmCardsForTheLook();
    readyNextLetters();
}

void DebtsScreen::readyNextLetters()
{
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    // Once the typing pauses (a search cleared too), not between the keys of a burst or a held key;
    // the first letters of a list just shown once the user rests, after what its opening readies.
    const bool typed = !s.query.trimmed().isEmpty();
    const bool cleared = !typed && m_searchTyped;
    m_searchTyped = typed;
    m_searchAhead->restart(s.debts, s.query, s.sortMode,
        typed || cleared ? DebtSearchAhead::kTypingPause : std::chrono::milliseconds(IdleWarmUp::kQuiet));
}

void DebtsScreen::refreshBuiltCards(const QList<Debtor>& debts)
{
    // A card's user name shares its text with the list's debtor it was built from, and a payment's
    // change or a reload keeps that text for every debtor it keeps: found by the text's address,
    // the cards' debtors cost no reading of thousands of names. A card not found so (another list)
    // follows when the worker's rows come.
    QHash<const QChar*, DebtListEntry*> built;
    for (QWidget* row : m_list->builtRows())
        if (auto* c = qobject_cast<DebtListEntry*>(row); c && !c->debtor().username.isEmpty())
            built.insert(c->debtor().username.constData(), c);
    if (built.isEmpty())
        return;
    for (const Debtor& d : debts)
        if (DebtListEntry* c = built.value(d.username.constData()); c && c->debtor().username == d.username)
            c->setDebtor(d);
}

void DebtsScreen::mergeRowsInBackground()
{
    const quint64 generation = ++m_rowsGeneration;
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    auto* watcher = new QFutureWatcher<MergedRows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        MergedRows merged = watcher->future().takeResult();
        // A newer change or a rebuild of the rows came meanwhile: its own work stands.
        if (generation != m_rowsGeneration || !m_controller) {
            releaseInWorker(std::move(merged.rowIndex));
            releaseInWorker(std::move(merged.from));
            return;
        }
        releaseInWorker(std::exchange(m_rowIndex, std::move(merged.rowIndex)));
        releaseInWorker(std::exchange(m_rowDataFrom, std::move(merged.from)));
        m_rowPlaces = {};
        // Cards built meanwhile read the rows' data as it was.
        for (QWidget* row : m_list->builtRows())
            if (auto* c = qobject_cast<DebtListEntry*>(row))
                if (const Debtor* d = rowDebtor(c->debtor().username, -1))
                    c->setDebtor(*d);
        for (int index : std::as_const(merged.changes.removed))
            m_list->removeRow(index);
        for (const QString& username : std::as_const(merged.changes.appended))
            m_list->appendRow(username, true);
        updateEmptyState();
    });
    // The rows' keys come from copies of the names and places only, read whole (those of no search
    // are): safe to read in the worker.
    m_rowPlaces.rows();
    watcher->setFuture(QtConcurrent::run(&dataWorkers(),
        [debts = s.debts, mode = s.sortMode, rows = m_list->keyReader()] { return mergeRows(debts, mode, rows); }));
}

void DebtsScreen::fillRowData()
{
    // Every debtor of the list: the rows shown are among them, and a search over the same list
    // then finds its data in place. Nothing is copied for the rows: a row's debtor is read from
    // its place, or found by name once a row came or went.
    const QList<Debtor>& debts = debtsOf(m_controller->registry()).state().debts;
    if (m_rowDataFrom.constData() == debts.constData() && m_rowDataFrom.size() == debts.size())
        return;
    releaseInWorker(std::exchange(m_rowDataFrom, debts));
    m_rowPlaces = {};
    if (m_rowIndex)
        releaseInWorker(std::exchange(m_rowIndex, std::nullopt));
}

const Debtor* DebtsScreen::rowDebtor(const QString& username, int index)
{
    if (index >= 0 && index < m_rowPlaces.size()) {
        const qsizetype at = m_rowPlaces.at(index);
        if (at >= 0 && at < m_rowDataFrom.size() && m_rowDataFrom.at(at).username == username)
            return &m_rowDataFrom.at(at);
    }
    if (!m_rowIndex)
        m_rowIndex = rowIndexOf(m_rowDataFrom);
    const auto it = m_rowIndex->constFind(username);
    return it == m_rowIndex->cend() ? nullptr : &m_rowDataFrom.at(*it);
}

void DebtsScreen::prepareSearchInBackground()
{
    const QList<Debtor>& debts = debtsOf(m_controller->registry()).state().debts;
    shapeDebtorNamesAhead(debts);
    if (debts.size() <= kRowsMergedInWorker || m_searchPrepared == debts.constData())
        return;
    m_searchPrepared = debts.constData();
    auto* watcher = new QFutureWatcher<std::shared_ptr<const DebtorSearchTexts>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher] {
        watcher->deleteLater();
        std::shared_ptr<const DebtorSearchTexts> texts = watcher->future().takeResult();
        adoptDebtorSearchTexts(texts);
        releaseInWorker(std::move(texts)); // texts of a list searched no more
    });
    // After the frame that shows the rows, below the UI thread and beside the names' shaping: on a
    // small machine a worker at the UI thread's priority takes its core through a reload.
    QTimer::singleShot(0, watcher, [watcher, debts] {
        watcher->setFuture(QtConcurrent::run(&shapingWorker(), [debts] {
            lowerThisThreadForBackgroundWork();
            return makeDebtorSearchTexts(debts);
        }));
    });
}

void DebtsScreen::fullRebuild(const DebtorHits& visible)
{
    ++m_rowsGeneration;
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    m_cardKeys->clear(); // every card starts closed
    fillRowData();
    m_rowPlaces = visible;
    // The rows' user names are read where the list needs them, not copied for every row; the
    // list they were read from before goes on a worker.
    m_list->resetRows(visible.size(), [from = m_rowDataFrom, visible](qsizetype index) {
        const qsizetype at = visible.at(index);
        return at >= 0 ? from.at(at).username : QString();
    });
    if (m_listFrom.constData() != m_rowDataFrom.constData())
        releaseInWorker(std::exchange(m_listFrom, m_rowDataFrom));
    m_appliedSort = s.sortMode;
    m_appliedQuery = s.query;
    m_needsFullRebuild = false;
    m_refreshPending = false;
}

void DebtsScreen::reconcileRows()
{
    if (!m_controller || !m_appliedSort)
        return;
    const DebtsState& s = debtsOf(m_controller->registry()).state();
    if (*m_appliedSort != s.sortMode || m_appliedQuery != s.query)
        return;
    ++m_rowsGeneration;
    const QList<Debtor> visible = visibleDebtors(s.debts, s.query, s.sortMode);
    const RowChanges changes = diffRows(m_list->keys(), visible);
    for (int index : changes.removed)
        m_list->removeRow(index);
    for (const QString& username : changes.appended)
        m_list->appendRow(username, true);
    updateEmptyState();
}

void DebtsScreen::updateEmptyState()
{
    const bool loading = m_controller && debtsOf(m_controller->registry()).state().loading;
    const bool listed = m_list->hasRows() || (!loading && m_list->pendingRemovals() > 0);
    m_stack->setCurrentIndex(listed || !loading ? 0 : 1);
    const bool empty = !listed && !loading;
    // A search that finds nobody is no sign that the debts are settled. The texts are set as the
    // block shows, not while it waits hidden.
    if (empty)
        setEmptyTexts(m_controller && !debtsOf(m_controller->registry()).state().query.trimmed().isEmpty());
    coverListWithEmptyBlock(empty);
}

void DebtsScreen::setEmptyTexts(bool noMatch)
{
    const QString language = m_controller ? m_controller->state().language : languageCodeOf();
    m_emptyIcon->setIcon(noMatch ? Icon::search : Icon::checkCircle);
    m_emptyIcon->setColor(noMatch ? appColors().secondaryText : ds::payGreen());
    // Only texts that change: a label given a text measures it anew when shown, its wrapped line
    // laid out again.
    for (const auto& [label, key] : {std::pair{m_emptyTitle, noMatch ? "no_results" : "no_debts_found"},
             std::pair{m_emptySub, noMatch ? "debts_no_match" : "success"}}) {
        if (const QString text = appText(language, key); label->text() != text)
            label->setText(text);
    }
}

QCoro::Task<> DebtsScreen::refreshFromPull()
{
    if (!m_controller)
        co_return;
    QPointer<DebtsScreen> self(this);
    QPointer<AppController> controller = m_controller;
    const QList<Debtor> before = debtsOf(controller->registry()).state().debts;
    m_refreshPending = true;
    m_refreshSpinner->show();
    if (LocatedSubscribers* located = controller->registry().part<LocatedSubscribers>())
        detach(located->refresh(true));
    auto refreshing = debtsOf(controller->registry()).refreshDebts(false);
    co_await refreshing;
    if (!self)
        co_return;
    m_refreshSpinner->hide();
    // The same list: the load failed or did not run, so later changes animate again.
    if (!controller || debtsOf(controller->registry()).state().debts.constData() == before.constData())
        m_refreshPending = false;
    else if (m_refreshPending)
        syncDisplayedRows();
}

void DebtsScreen::chooseSortMode(SortMode mode)
{
    if (m_controller)
        debtsOf(m_controller->registry()).changeSortMode(mode);
}

void DebtsScreen::openSortMenu()
{
    if (!m_controller)
        return;
    const AppColors& c = appColors();
    const QString lang = m_controller->state().language;
    QMenu menu;
    menu.setStyleSheet(u"QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px; }"
                       "QMenu::item { padding: 14px 18px; border-radius: 8px; }"
                       "QMenu::item:selected { background: %4; }"_s.arg(cssColor(c.surface), cssColor(c.text),
                           cssColor(c.border), cssColor(withAlpha(c.accent, 0.15))));
    menu.setFont(appFont(13, 500));
    const std::pair<const char*, SortMode> entries[]
        = {{"sort_highest_debt", SortMode::debtDesc}, {"sort_amount", SortMode::debtAsc},
            {"sort_alphabetical", SortMode::nameAsc}, {"sort_notes", SortMode::notesAsc}};
    for (const auto& [key, mode] : entries) {
        QAction* action = menu.addAction(appText(lang, key));
        const SortMode chosen = mode;
        connect(action, &QAction::triggered, this, [this, chosen] { chooseSortMode(chosen); });
    }
    execMenuFor(this, menu, m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height())));
}

void DebtsScreen::runHeaderAction(const QString& action)
{
    AppController* c = m_controller;
    if (!c)
        return;
    if (action == u"options") {
        openDebtsOptions(this);
    } else if (action == u"theme") {
        detach(c->setThemeMode(appColors().light ? u"dark"_s : u"light"_s));
    } else if (action == u"whatsapp") {
        if (!c || !c->guardCollectorPermission(u"send_messages"_s))
            pushPageOrPlaceholder(QString(routes::whatsAppSettings), appText(u"ar", "whatsapp_debts_settings"),
                appText(u"en", "whatsapp_debts_settings"));
    } else if (action == u"add") {
        if (!c || !c->guardCollectorPermission(u"manage_debts"_s))
            openAddDebtSheet(this);
    } else if (action == u"inventory") {
        // Without a permission name every collector is blocked: the inventory is the manager's.
        if (!c || !c->guardCollectorPermission(std::nullopt))
            pushRegisteredPage(QString(debts_routes::monthlyInventory));
    } else if (action == u"log") {
        if (!c || !c->guardCollectorPermission(u"view_logs"_s))
            pushRegisteredPage(QString(debts_routes::debtsLog));
    } else if (action == u"map") {
        if (!c->state().effectiveRouterId().isEmpty())
            pushPageOrPlaceholder(
                QString(routes::locationsMap), appText(u"ar", "loc_debtors_map"), appText(u"en", "loc_debtors_map"));
    }
}

void DebtsScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        detach(refreshFromPull());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvex
