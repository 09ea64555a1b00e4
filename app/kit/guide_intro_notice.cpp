#include "app/kit/guide_intro_notice.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/formatting.h"
#include "app/kit/guide_painters.h"
#include "app/kit/haptics.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kGlow = 16; // room around the card for its glow
constexpr qreal kCardRadius = 28;
constexpr int kCardMaxWidth = 400;
constexpr int kScreenMargin = 22;
constexpr int kHeaderHeight = 150;
constexpr qreal kGuideButtonRadius = 16;

QColor cardFill()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B1E27);
}

// The header band's gradient: the accent at the top right fading into the card at the bottom left.
QLinearGradient introBandGradient(const QRectF& band)
{
    const QColor accent = accentColor();
    QLinearGradient g(band.topRight(), band.bottomLeft());
    g.setColorAt(0, style::withAlpha(accent, 0.95));
    g.setColorAt(0.55, style::withAlpha(accent, 0.45));
    g.setColorAt(1, style::withAlpha(cardFill(), 0));
    return g;
}

// The amber of the warning's text: deeper on white so that it stays readable.
QColor warningText()
{
    return appColors().light ? QColor(0xB45309) : appColors().amber;
}

// The header's disc with its glyph and three white rings expanding behind it, on a strip of the
// header that paints the card's fill and the band's gradient under them itself: opaque, so that a
// frame of the rings repaints this strip alone, not the card, the scrim and the screen beneath.
// What stands still (the strip's background, the disc) and each ring's size are drawn once into
// images: the raster engine fills a large antialiased stroke in pooled threads, and waking them
// for every ring of every frame cost more than the drawing.
class IntroRings final : public QWidget
{
public:
    static constexpr int kWidth = 2 * 82; // the rings' widest, the disc's glow inside it

    IntroRings(const SawtoothLoop* ripple, QWidget* header) : QWidget(header), m_ripple(ripple)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
            m_back = m_disc = QImage();
            update();
        });
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_back = m_disc = QImage(); }
    void paintEvent(QPaintEvent*) override
    {
        const qreal dpr = devicePixelRatioF();
        if (m_back.isNull() || m_back.devicePixelRatio() != dpr)
            drawStill(dpr);
        QPainter p(this);
        p.drawImage(0, 0, m_back);
        const qreal t = m_ripple ? m_ripple->value() : 0;
        for (int i = 0; i < 3; ++i) {
            const qreal m = std::fmod(t + i / 3.0, 1.0);
            const QImage& ring = ringOf(qRound(70 + 90 * m), dpr);
            p.setOpacity((1 - m) * 0.35);
            p.drawImage(QPointF(width() - ring.width() / dpr, height() - ring.height() / dpr) / 2, ring);
        }
        p.setOpacity(1);
        p.drawImage(0, 0, m_disc);
    }

private:
    QImage blank(qreal dpr) const
    {
        QImage image(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        return image;
    }
    void drawStill(qreal dpr)
    {
        m_rings.clear();
        m_back = blank(dpr);
        {
            // What the notice paints here: its fill and the band's gradient over the whole header.
            QPainter p(&m_back);
            const QRectF band = QRectF(parentWidget()->rect()).translated(-pos());
            p.fillRect(rect(), cardFill());
            p.fillRect(rect(), introBandGradient(band));
        }
        m_disc = blank(dpr);
        QPainter p(&m_disc);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const QColor accent = accentColor();
        const QRectF disc(centre.x() - 37, centre.y() - 37, 74, 74);
        paintBoxShadows(p, disc, 37, {BoxShadow{style::withAlpha(accent, 0.45), QPointF(0, 6), 18, 0}});
        p.setPen(QPen(style::withAlpha(Qt::white, 0.55), 2));
        p.setBrush(accent);
        p.drawEllipse(disc);
        paintIcon(p, disc, Icon::tipsAndUpdates, Qt::white, 38);
    }
    // A white ring of `diameter` logical pixels, at full opacity.
    const QImage& ringOf(int diameter, qreal dpr)
    {
        auto it = m_rings.find(diameter);
        if (it != m_rings.end())
            return *it;
        const int side = diameter + 4;
        QImage image(QSize(qCeil(side * dpr), qCeil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), diameter / 2.0, diameter / 2.0);
        p.end();
        return *m_rings.insert(diameter, image);
    }

    const SawtoothLoop* m_ripple;
    QImage m_back;
    QImage m_disc;
    QHash<int, QImage> m_rings; // by diameter: 70..160, about 2 MB at most
};

// The header band; the rings stand in its middle.
class IntroHeader final : public QWidget
{
public:
    IntroHeader(const SawtoothLoop* ripple, QWidget* parent) : QWidget(parent), m_rings(new IntroRings(ripple, this))
    {
        setFixedHeight(kHeaderHeight);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    IntroRings* rings() const { return m_rings; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int w = qMin(IntroRings::kWidth, width());
        m_rings->setGeometry((width() - w) / 2, 0, w, height());
    }

private:
    IntroRings* m_rings;
};

// The amber box with its glyph and the once-only warning.
class WarningBox final : public QWidget
{
public:
    WarningBox(ElidedLabel* text, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        m_icon = new IconLabel(Icon::warning, 20, this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        text->setParent(this);
        row->addWidget(text, 1);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void restyle() { m_icon->setColor(appColors().amber); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor amber = appColors().amber;
        p.setPen(QPen(style::withAlpha(amber, 0.45), 1));
        p.setBrush(style::withAlpha(amber, appColors().light ? 0.1 : 0.12));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    IconLabel* m_icon;
};

} // namespace

QString guideIntroButtonLabel(qreal countdown)
{
    if (countdown >= 1)
        return pickByLanguage(u"فهمت، لنبدأ"_s, u"Got it, let's start"_s);
    const qreal secondsLeft = (1 - std::max<qreal>(0, countdown)) * (kGuideIntroCountdown.count() / 1000.0);
    const int n = std::max(1, int(std::ceil(secondsLeft - 1e-9)));
    return pickByLanguage(u"اقرأ الرسالة… ("_s, u"Read the notice… ("_s) + QString::number(n) + u')';
}

GuideIntroButton::GuideIntroButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedHeight(52);
    setFont(appFont(15, 700));
    setCursor(Qt::PointingHandCursor);
    setEnabled(false);
    setText(guideIntroButtonLabel(0));
    // It stands on the notice's card and paints the card's fill under itself: each step of the
    // countdown then repaints the button alone, not the card, the scrim and the screen beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintOnThemeChange(this);
}

void GuideIntroButton::setCountdown(qreal value)
{
    value = qBound<qreal>(0, value, 1);
    if (value == m_countdown)
        return;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto edge = [&](qreal v) {
        return layoutDirection() == Qt::RightToLeft ? box.right() - box.width() * v : box.left() + box.width() * v;
    };
    const qreal from = edge(m_shownCountdown);
    const qreal to = edge(value);
    m_countdown = value;
    const QString label = guideIntroButtonLabel(value);
    if (label != text() || isReady() != isEnabled()) {
        setText(label);
        setEnabled(isReady());
        m_shownCountdown = value;
        update();
        return;
    }
    // Only the fill's edge moved: the strip it passed over is all that changed. Each repaint of it
    // repaints the screen under the notice too, so the edge moves in steps of three pixels, not at
    // every frame of the animation.
    if (std::abs(to - from) < 3)
        return;
    m_shownCountdown = value;
    update(QRectF(std::min(from, to) - 2, 0, std::abs(to - from) + 4, height()).toAlignedRect());
}

void GuideIntroButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), cardFill());
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kGuideButtonRadius, kGuideButtonRadius);
    p.fillPath(shape, style::withAlpha(accent, appColors().light ? 0.12 : 0.18));

    // The fill grows from the side the reading starts on.
    const qreal fillWidth = box.width() * m_shownCountdown;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF fill(rtl ? box.right() - fillWidth : box.left(), box.top(), fillWidth, box.height());
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, accent);
    g.setColorAt(1, accent.darker(118));
    p.save();
    p.setClipPath(shape);
    p.fillRect(fill, g);
    p.restore();
    if (isDown() && isReady())
        p.fillPath(shape, QColor(0, 0, 0, 28));

    // Label and glyph: in the accent over the track, white over the fill.
    const Icon glyph = isReady() ? Icon::checkCircle : Icon::hourglassEmpty;
    const QFontMetricsF fm(font());
    const qreal gap = 8;
    const qreal iconSize = 20;
    const qreal contentWidth = iconSize + gap + fm.horizontalAdvance(text());
    const qreal startX = box.center().x() - contentWidth / 2;
    const QRectF iconRect(
        rtl ? startX + contentWidth - iconSize : startX, box.center().y() - iconSize / 2, iconSize, iconSize);
    const QRectF textRect(
        rtl ? startX : startX + iconSize + gap, box.top(), contentWidth - iconSize - gap, box.height());
    const auto drawContent = [&](const QColor& color) {
        paintIcon(p, iconRect, glyph, color, iconSize);
        p.setFont(font());
        p.setPen(color);
        p.drawText(textRect, Qt::AlignCenter, text());
    };
    p.save();
    p.setClipRegion(QRegion(rect()).subtracted(QRegion(fill.toRect())));
    drawContent(accent);
    p.restore();
    p.save();
    p.setClipRect(fill);
    drawContent(Qt::white);
    p.restore();
}

GuideIntroNotice::GuideIntroNotice(QWidget* parent) : QWidget(parent), m_countdown(this, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf());
    m_ripple = new SawtoothLoop(this, std::chrono::milliseconds(2400));
    // Only the rings move: a step repaints their strip, never the whole notice.
    m_ripple->setRepaintsOwner(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kGlow, kGlow, kGlow, kGlow);
    outer->setSpacing(0);
    m_header = new IntroHeader(m_ripple, this);
    connect(m_ripple, &SawtoothLoop::valueChanged, static_cast<IntroHeader*>(m_header)->rings(),
        qOverload<>(&QWidget::update));
    outer->addWidget(m_header);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(22, 18, 22, 22);
    inner->setSpacing(0);
    outer->addLayout(inner);

    m_title = new QLabel(pickByLanguage(u"اقرأ الإرشادات بعناية"_s, u"Read the guides carefully"_s), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(appFont(19, 800));
    inner->addWidget(m_title);
    inner->addSpacing(10);

    m_body = new ElidedLabel(
        pickByLanguage(u"ستظهر لك الآن بطاقات قصيرة تشرح أهم أجزاء التطبيق: تخصيص لوحة التحكم، والديون، ومراقب "
                       u"الأجهزة، وغيرها. يظهر كل دليل عند فتح قسمه لأول مرة."_s,
            u"Short cards will now walk you through the key parts of the app: customising the dashboard, "
            u"the debts, the device monitor and more. Each guide appears the first time you open its "
            u"section."_s),
        12, this);
    m_body->setFont(appFont(14, 400));
    m_body->setLineHeight(1.6);
    m_body->setAlignment(Qt::AlignHCenter);
    inner->addWidget(m_body);
    inner->addSpacing(16);

    m_warningText = new ElidedLabel(
        pickByLanguage(u"هذه الإرشادات تظهر مرة واحدة فقط ولن تتكرر، فلا تتخطَّها قبل قراءتها."_s,
            u"These guides appear only once and will not come back, so read each one before moving on."_s),
        8);
    m_warningText->setFont(appFont(13, 600));
    m_warningText->setLineHeight(1.5);
    m_warning = new WarningBox(m_warningText, this);
    inner->addWidget(m_warning);
    inner->addSpacing(18);

    m_button = new GuideIntroButton(this);
    m_button->setObjectName(QStringLiteral("guideIntroButton"));
    inner->addWidget(m_button);

    // The button repaints itself as the seconds pass; the rest of the notice stays still.
    m_countdown.setRepaintsOwner(false);
    connect(&m_countdown, &ValueAnimation::valueChanged, m_button, &GuideIntroButton::setCountdown);
    connect(&m_countdown, &ValueAnimation::finished, m_button, [this] { m_button->setCountdown(m_countdown.value()); });
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (!m_button->isReady())
            return;
        playHaptic(HapticKind::lightImpact);
        emit closed();
        closeRoute(this);
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
    restyle();
}

qreal GuideIntroNotice::ripple() const
{
    return m_ripple->value();
}

void GuideIntroNotice::restyle()
{
    const AppColors& c = appColors();
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, c.text);
    m_title->setPalette(pal);
    m_body->setColor(c.secondaryText);
    m_warningText->setColor(warningText());
    static_cast<WarningBox*>(m_warning)->restyle();
    update();
}

void GuideIntroNotice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The back action and the barrier never close it; only the button does.
    if (ModalRoute* route = ModalRoute::of(this))
        route->setCloseGuard([] { return false; });
    m_countdown.setValue(0);
    m_countdown.animateTo(1, kGuideIntroCountdown);
}

int GuideIntroNotice::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize GuideIntroNotice::sizeHint() const
{
    const int w = kCardMaxWidth + 2 * kGlow;
    return {w, heightForWidth(w)};
}

void GuideIntroNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor();
    const QRectF card = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    paintBoxShadows(p, card, kCardRadius,
        {BoxShadow{style::withAlpha(accent, appColors().light ? 0.22 : 0.3), QPointF(0, 4), 28, -2},
            BoxShadow{QColor(0, 0, 0, appColors().light ? 26 : 90), QPointF(0, 10), 24, -6}});
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    p.fillPath(shape, cardFill());

    const QRectF band(card.left(), card.top(), card.width(), kHeaderHeight);
    p.save();
    p.setClipPath(shape);
    p.fillRect(band, introBandGradient(band));
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(style::withAlpha(accent, 0.35), 1.2));
    p.drawRoundedRect(card.adjusted(0.6, 0.6, -0.6, -0.6), kCardRadius, kCardRadius);
}

QCoro::Task<> showGuideIntro(QWidget* context)
{
    auto* notice = new GuideIntroNotice;
    if (context)
        notice->setLayoutDirection(textDirectionOf());
    ModalLook look;
    look.scrimOpacity = 0.72;
    look.duration = std::chrono::milliseconds(320);
    look.scale = true;
    look.scaleFrom = 0.9;
    look.scaleCurve = cubicCurve(0.175, 0.885, 0.32, 1.275);
    look.maxWidth = kCardMaxWidth + 2 * kGlow;
    look.margin = kScreenMargin - kGlow;
    auto shown = showAppDialog(context, notice, false, look);
    co_await std::move(shown);
}

} // namespace orvex
