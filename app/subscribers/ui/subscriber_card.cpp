/*
 * Draws one subscriber as a list card with an expiry box, and supplies the guided tour of such
 * cards. The constructor runs build() once, which turns the subscriber into a SubscriberCardModel
 * and fills the labels, badges and expiry box from it. setFirst() and bindNano() adjust the
 * finished card afterwards. The expiry box derives its height from its width and paints through a
 * cache, and clicks leave the card as signals.
 */
#include "app/subscribers/ui/subscriber_card.h"

#include "app/nano/ui/nano_signal_badge.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/elided_label.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/ui/subscriber_card_parts.h"
#include "app/subscribers/ui/subscribers_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace ss = subscribers_style;

namespace {

QColor toneColour(ExpiryTone tone)
{
    switch (tone) {
    case ExpiryTone::green:
        return appColors().success;
    case ExpiryTone::red:
        return appColors().error;
    case ExpiryTone::grey:
        break;
    }
    return appColors().secondaryText;
}

} // namespace

SubscriberExpiryBox::SubscriberExpiryBox(QWidget* parent) : QWidget(parent)
{
    m_countdown = new ExpiryCountdownLabel(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void SubscriberExpiryBox::setModel(const SubscriberCardModel& model)
{
    m_model = model;
    m_countdown->setVisible(model.countdown.has_value());
    if (model.countdown)
        m_countdown->setCountdown(*model.countdown, toneColor());
    // A countdown that comes, goes or wraps differently changes heightForWidth(), so the layout
    // has to measure again; update() alone would repaint within the old height.
    updateGeometry();
    update();
}

QColor SubscriberExpiryBox::toneColor() const
{
    return toneColour(m_model.expiryTone);
}

// An empty dateText means that the raw expiry text is drawn instead, and that may wrap, so two
// lines are reserved. Measuring, placing the countdown and painting all take the height from here,
// which keeps them in step.
int SubscriberExpiryBox::lineHeight() const
{
    if (m_model.dateText.isEmpty()) {
        const QFontMetrics fm(appFont(12, 600));
        return fm.height() * 2;
    }
    return QFontMetrics(appFont(13, 800)).height();
}

// The 16 is 8 px above and 8 px below the line. The countdown adds a 4 px gap and its own height,
// measured at the width left after 6 px on either side, but at no less than 60 px. A line of 17 px
// and a countdown of 30 px give 16 + 17 + 4 + 30 = 67 px.
int SubscriberExpiryBox::heightForWidth(int width) const
{
    int h = 16 + lineHeight();
    if (m_model.countdown)
        h += 4 + m_countdown->heightForWidth(qMax(60, width - 12));
    return h;
}

QSize SubscriberExpiryBox::sizeHint() const
{
    return {150, heightForWidth(qMax(150, width()))};
}

QSize SubscriberExpiryBox::minimumSizeHint() const
{
    return {90, sizeHint().height()};
}

void SubscriberExpiryBox::resizeEvent(QResizeEvent*)
{
    // Uses the same 8 and 4 px that heightForWidth() counts. A 17 px line gives top = 29, and a 67
    // px box then leaves 67 - 29 - 6 = 32 px for a countdown that asked for 30.
    const int top = 8 + lineHeight() + 4;
    m_countdown->setGeometry(6, top, width() - 12, qMax(0, height() - top - 6));
}

void SubscriberExpiryBox::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    // Holds each text and colour that paintBox() draws with; a new input there has to join the
    // key, or the cached picture could outlive a change.
    const QByteArray key = paintKey(m_model.dateText, m_model.timeText, m_model.rawExpiry, toneColor().rgba(),
        c.secondaryText.rgba(), c.text.rgba());
    QPainter painter(this);
    m_cache.paint(painter, *this, key, [this](QPainter& p) { paintBox(p); });
}

void SubscriberExpiryBox::paintBox(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = toneColor();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(tone, 0.45), 1));
    p.setBrush(style::withAlpha(tone, 0.10));
    p.drawRoundedRect(box, ss::kExpiryBoxRadius, ss::kExpiryBoxRadius);

    const QRectF line(8, 8, width() - 16, lineHeight());
    if (m_model.dateText.isEmpty()) {
        p.setFont(appFont(12, 600));
        p.setPen(appColors().secondaryText);
        // The backend's own text ("up-" for no expiry) reads left to right: not "-up" in Arabic.
        p.drawText(line, Qt::AlignCenter | Qt::TextWordWrap, leftToRightIsolated(m_model.rawExpiry));
        return;
    }
    // "02:07 PM | 2025-03-05", left to right in both languages, scaled down to fit the width.
    const QFont timeFont = appFont(12, 600);
    const QFont dateFont = appFont(13, 800);
    const QString time = m_model.timeText;
    const qreal gap = time.isEmpty() ? 0 : 13;
    const qreal natural = (time.isEmpty() ? 0 : QFontMetricsF(timeFont).horizontalAdvance(time)) + gap
        + QFontMetricsF(dateFont).horizontalAdvance(m_model.dateText);
    // Shrinks but does not enlarge. A box 150 px wide leaves a line of 134 px, so texts with a
    // natural width of 160 px get the scale 134 / 160, about 0.84; shorter ones keep 1.0.
    const qreal scale = natural > line.width() ? line.width() / natural : 1.0;
    p.save();
    // With the origin at the line's centre the scaled texts stay centred: 160 px start at -80,
    // which lands 67 px left of the centre at that scale.
    p.translate(line.center());
    p.scale(scale, scale);
    qreal x = -natural / 2;
    const qreal h = line.height();
    if (!time.isEmpty()) {
        p.setFont(timeFont);
        p.setPen(appColors().secondaryText);
        const qreal w = QFontMetricsF(timeFont).horizontalAdvance(time);
        p.drawText(QRectF(x, -h / 2, w, h), Qt::AlignCenter, time);
        x += w + gap / 2;
        p.setPen(QPen(style::withAlpha(appColors().secondaryText, 0.5), 1.2));
        p.drawLine(QPointF(x, -h / 2 + 3), QPointF(x, h / 2 - 3));
        x += gap / 2;
    }
    p.setFont(dateFont);
    p.setPen(appColors().text);
    // AlignAbsolute keeps Qt from mirroring AlignLeft in a right-to-left layout, which would push
    // the date away from the divider.
    p.drawText(QRectF(x, -h / 2, natural, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, m_model.dateText);
    p.restore();
}

SubscriberCard::SubscriberCard(
    const Subscriber& subscriber, bool showNote, std::optional<QString> debtText, QWidget* parent)
    : AppCard(nullptr, parent), m_subscriber(subscriber), m_showNote(showNote), m_debtText(std::move(debtText))
{
    setCursor(Qt::PointingHandCursor);
    setRadius(ss::kCardRadius);
    setPadding(ss::kCardPadding);
    build();
}

QWidget* SubscriberCard::optionsButton() const
{
    return m_options;
}

// Re-keys the anchors that exist by now. A badge made later gets m_first from bindNano(), so the
// two may be called in either order.
void SubscriberCard::setFirst(bool first)
{
    m_first = first;
    m_cardAnchor->reconfigure(u"subs.card"_s, first);
    m_optionsAnchor->reconfigure(u"subs.options"_s, first);
    if (m_nanoAnchor)
        m_nanoAnchor->reconfigure(u"subs.nano"_s, first);
}

// The badge is made the first time a notifier arrives and reused from then on, so its tapped
// connection and its anchor exist once however often the card is bound again. A null notifier
// unbinds an existing badge and creates none.
void SubscriberCard::bindNano(NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target)
{
    if (!notifier) {
        if (m_nano)
            m_nano->bind(nullptr, std::nullopt);
        return;
    }
    if (!m_nano) {
        m_nano = new NanoSignalBadge;
        m_nano->setObjectName(u"nanoBadge"_s);
        connect(m_nano, &NanoSignalBadge::tapped, this, &SubscriberCard::nanoTapped);
        // Before the settings button, so the tile sits in the card's top corner beside it.
        m_top->insertWidget(m_top->indexOf(m_options), m_nano, 0, Qt::AlignTop);
        m_nanoAnchor = new GuideAnchor(u"subs.nano"_s, m_nano, m_first);
    }
    m_nano->bind(notifier, target);
}

GuideTour subscriberCardTour()
{
    GuideTour tour;
    tour.id = u"subscribers_card"_s;
    tour.anchorKeys = {u"subs.card"_s};
    // The colours and the language are read when this function runs, not when the tour is set up,
    // so a switch of theme or language in between is respected.
    tour.buildSteps = [](QWidget*) {
        const AppColors& c = appColors();
        const auto step = [](const char* key, Icon icon, const QColor& color, bool circular, QString titleAr,
                              QString titleEn, QString bodyAr, QString bodyEn) {
            GuideStep s{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn),
                pickByLanguage(bodyAr, bodyEn), circular};
            s.padding = 8;
            return s;
        };
        return QList<GuideStep>{
            step("subs.card", Icon::person, c.accent, false, u"بطاقة المشترك"_s, u"A subscriber's card"_s,
                u"اضغط على البطاقة لتعرض حالة المشترك: متصل أم لا، وجلسته الحالية واستهلاكه، وعنوانه، وآخر خروج "
                u"وسببه، واشتراكه ورقم هاتفه."_s,
                u"Tap the card for the subscriber's status: online or not, the current session and its usage, the "
                u"address, the last logout and why, the subscription and the phone."_s),
            step("subs.options", Icon::settings, c.accent, true, u"خيارات المشترك"_s, u"The subscriber's options"_s,
                u"زر الإعدادات يفتح العمليات: تفعيل أو تجديد شهر، وتمديد يوم، وتغيير الباقة، وتعديل البيانات، "
                u"والموقع، والاتصال والواتساب، وقطع الاتصال، والتعطيل، والحذف."_s,
                u"The settings button opens the actions: activate or renew a month, extend a day, change the "
                u"package, edit the details, location, call and WhatsApp, disconnect, disable and delete."_s),
            step("subs.nano", Icon::wifi, c.success, true, u"إشارة النانو"_s, u"The Nano's signal"_s,
                u"قراءة جهاز النانو عند المشترك: قوة الإشارة وجودتها وسرعة الكيبل. اضغط عليها لتعرضها "
                u"بالتفصيل."_s,
                u"The reading of the subscriber's Nano: signal strength, its quality and the cable speed. Tap it "
                u"for the full detail."_s),
            step("subs.tune", Icon::tune, c.amber, true, u"الترتيب والعرض"_s, u"Sort and show"_s,
                u"رتّب القائمة حسب تاريخ الانتهاء أو الباقة، وأخفِ الحسابات المجانية، واختر إظهار الملاحظة على "
                u"البطاقة."_s,
                u"Sort the list by expiry or package, hide the free accounts, and choose to show the note on the "
                u"card."_s),
        };
    };
    return tour;
}

// Language and clock are read here and nowhere else in the card, so its texts and countdown start
// from the moment it was made; a changed subscriber takes a new card.
void SubscriberCard::build()
{
    const QString language = languageCodeOf();
    m_model = SubscriberCardModel::of(m_subscriber, m_showNote, m_debtText, language, appClock().now());
    const AppColors& c = appColors();

    QVBoxLayout* column = contentLayout();
    column->setSpacing(8);

    // Kept in m_top as well, because bindNano() inserts the badge into this row later.
    auto* top = new QHBoxLayout;
    m_top = top;
    top->setSpacing(8);
    auto* dot = new SubscriberStatusDot(m_model.dot);
    top->addWidget(dot, 0, Qt::AlignTop);
    auto* name = new ElidedLabel(isolatedName(m_model.displayName), 4);
    name->setFont(appFont(ss::kNameSize, 800));
    top->addWidget(name, 1);
    m_options = new IconButton(Icon::settings, 20);
    m_options->setColor(c.secondaryText);
    m_options->setToolTip(appText(language, "options"));
    connect(m_options, &QAbstractButton::clicked, this, &SubscriberCard::optionsRequested);
    top->addWidget(m_options, 0, Qt::AlignTop);
    m_cardAnchor = new GuideAnchor(u"subs.card"_s, this, m_first);
    m_optionsAnchor = new GuideAnchor(u"subs.options"_s, m_options, m_first);
    column->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    auto* details = new QVBoxLayout;
    details->setSpacing(5);
    auto* user = new ElidedLabel(m_model.username, 2);
    user->setFont(appFont(ss::kDetailSize, 600));
    user->setColor(c.secondaryText);
    details->addWidget(user);
    if (!m_model.note.isEmpty()) {
        auto* noteRow = new QHBoxLayout;
        noteRow->setSpacing(4);
        auto* icon = new IconLabel(Icon::label, 14);
        icon->setColor(c.amber);
        noteRow->addWidget(icon, 0, Qt::AlignTop);
        auto* note = new ElidedLabel(m_model.note, 2);
        note->setFont(appFont(11.5, 600));
        note->setColor(c.amber);
        noteRow->addWidget(note, 1);
        details->addLayout(noteRow);
    }
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    auto* plan = new SubscriberCardBadge(m_model.profileLabel, ss::tierColour(m_model.profileTier));
    plan->setObjectName(u"planBadge"_s);
    badges->addWidget(plan, 2);
    if (m_model.debtText) {
        auto* debt = new SubscriberCardBadge(debtBadgeText(*m_model.debtText, language), c.error);
        debt->setObjectName(u"debtBadge"_s);
        // The debt gives way before the plan does.
        debt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The Ignored width policy makes the layout disregard this badge's size hint and its 44 px
        // minimum, so in a tight row the debt can be squeezed below that while the plan keeps its
        // own minimum.
        badges->addWidget(debt, 1);
    }
    badges->addStretch(0);
    details->addLayout(badges);
    details->addStretch(1);
    body->addLayout(details, 1);

    auto* expiry = new SubscriberExpiryBox;
    expiry->setModel(m_model);
    body->addWidget(expiry, 1);
    column->addLayout(body);
    applyLook();
}

// Tints a disabled subscriber's card red, with half the fill on a light theme (0.06 against 0.12),
// and otherwise clears the three overrides again.
void SubscriberCard::applyLook()
{
    if (m_model.looksDisabled) {
        const QColor red = appColors().error;
        setBackground(style::withAlpha(red, appColors().light ? 0.06 : 0.12));
        setBorderColor(style::withAlpha(red, 0.55));
        setGlowColor(style::withAlpha(red, 0.35));
    } else {
        setBackground(std::nullopt);
        setBorderColor(std::nullopt);
        setGlowColor(std::nullopt);
    }
}

// applyLook() hands the card finished tints computed from the current theme, so a palette change
// has to compute them again.
void SubscriberCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyLook();
    AppCard::changeEvent(event);
}

// A tap needs a left press and a left release, both on the card. Each press overwrites m_pressed,
// so pressing another button while the left one is held cancels the tap.
void SubscriberCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SubscriberCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // The slots run before the last two lines, which still use the card and the event, so a
    // receiver must not delete the card directly; deleteLater() suits.
    if (m_pressed && inside && event->button() == Qt::LeftButton)
        emit tapped();
    m_pressed = false;
    event->accept();
}

} // namespace orvex
