/*
 * Provides the frames of pages: an app bar with a back button, a page column that holds bar and
 * body, variants with a progress line and a bottom action, and a card whose content folds away. A
 * click on the back button closes its modal route or pops its page, and the bar and frame then
 * pass it on as their backRequested signal. Setters that replace a widget delete the old one, so a
 * caller must not use it afterwards. Colours are mostly read from the theme while painting, so a
 * theme change mainly needs a repaint. In the card, sync() turns state into targets for two
 * animations, which drive the chevron and the height of a clipping box.
 */
#include "app/kit/page_frames.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvex {

namespace {

constexpr int kAppBarHeight = 56;

// Opens its own painter on the widget, so call it from that widget's paintEvent() and with no
// other painter active on it.
void fillBackground(QWidget* w)
{
    QPainter p(w);
    p.fillRect(w->rect(), appColors().pageBackground);
}

} // namespace

// ---------------------------------------------------------------------------------------------

LinearProgressBar::LinearProgressBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sweep.setStartValue(0.0);
    m_sweep.setEndValue(1.0);
    m_sweep.setDuration(1600);
    // Loops until stopped. It is not started here but in showEvent(), so a hidden bar causes no
    // repaints.
    m_sweep.setLoopCount(-1);
    connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void LinearProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor accent = appColors().accent;
    p.fillRect(rect(), style::withAlpha(accent, 0.22));
    // A segment that grows while it crosses, then leaves, like the platform's indeterminate bar.
    const qreal t = m_sweep.currentValue().toReal();
    const qreal w = width();
    // The head runs during the first 80% of a cycle and the tail during the last 80%: at t = 0.2
    // the head is on its way while the tail still stands at 0. Both travel to 1.2 times the width,
    // so they leave the bar before their curves have ended.
    const qreal head = easingCurve(Curve::fastOutSlowIn).valueForProgress(std::min(1.0, t * 1.25)) * w * 1.2;
    const qreal tail = easingCurve(Curve::easeIn).valueForProgress(std::max(0.0, t * 1.25 - 0.25)) * w * 1.2;
    // Clamping both ends to the width makes the segment empty at t = 0 and at t = 1, which hides
    // the jump when the loop restarts.
    QRectF bar(std::min(tail, w), 0, std::max(0.0, std::min(head, w) - std::min(tail, w)), height());
    // Mirrors the segment: 20 to 50 in a bar 200 wide becomes 150 to 180.
    if (layoutDirection() == Qt::RightToLeft)
        bar.moveLeft(w - bar.right());
    p.fillRect(bar, accent);
}

void LinearProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_sweep.start();
}

void LinearProgressBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sweep.stop();
}

// ---------------------------------------------------------------------------------------------

PageBackButton::PageBackButton(QWidget* parent, Look look)
    : IconButton(Icon::arrowBack, style::kIconSize, parent), m_look(look)
{
    setObjectName(QStringLiteral("pageBackButton"));
    setMirroredInRtl(true);
    setDiameter(44);
    setToolTip(translate("back"));
    // Route and navigator are looked up at the click, since the button may be moved under another
    // parent after construction. A route goes first. Without one, a page is popped only while it
    // is the current one, so a click on a page that is no longer on top does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (ModalRoute* route = ModalRoute::of(this)) {
            route->maybeClose();
            return;
        }
        AppNavigator* navigator = AppNavigator::of(this);
        if (navigator && navigator->pageOf(this) == navigator->currentPage())
            navigator->maybePop();
    });
    // The floating button belongs to no layout, so it watches its parent and places itself.
    if (look == Look::floating && parent) {
        parent->installEventFilter(this);
        place();
    }
}

void PageBackButton::place()
{
    QWidget* page = parentWidget();
    if (!page)
        return;
    constexpr int kInset = 10;
    const QRect logical(kInset, kInset, width(), height());
    // visualRect() mirrors the inset right to left: in a page 400 wide, a button of 44 stands at x
    // = 10 or at x = 346.
    move(QStyle::visualRect(page->layoutDirection(), page->rect(), logical).topLeft());
    // raise() changes the stacking order without adding a child, so answering ChildAdded with it
    // does not loop.
    raise();
}

bool PageBackButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange:
        case QEvent::ChildAdded: // content added later stays under it
            place();
            break;
        default:
            break;
        }
    }
    // The events are only watched here; the base class still gets to filter them.
    return IconButton::eventFilter(watched, event);
}

void PageBackButton::paintEvent(QPaintEvent* event)
{
    if (m_look == Look::floating) {
        // This painter must be gone before the base class paints, because a widget takes one
        // active painter at a time; the block ends it in time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        // The inset leaves room for the outline and part of the shadow. The shadow goes first so
        // that the disc covers its middle, and the icon is painted last by the base class.
        const QRectF disc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        paintBoxShadows(
            p, disc, disc.width() / 2, {BoxShadow{QColor(0, 0, 0, c.light ? 30 : 90), QPointF(0, 2), 8, 0}});
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        p.drawEllipse(disc);
    }
    IconButton::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------

PageAppBar::PageAppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kAppBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(4);
    auto* back = new PageBackButton(this);
    m_back = back;
    // The button connected its own handler earlier, and slots run in the order of connection, so
    // the route or navigator is asked to close before backRequested is emitted.
    connect(back, &QAbstractButton::clicked, this, &PageAppBar::backRequested);
    row->addWidget(back);
    m_title = new QLabel(title, this);
    // Titles often come from a panel or the backend: never rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(appFont(style::kAppBarTitleSize, 800));
    // An ignored width keeps a long title from widening the bar; the label gets what the buttons
    // leave and is cut there.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addSpacing(6);
    row->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(2);
    row->addLayout(m_actions);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });
}

void PageAppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PageAppBar::setTitleIcon(Icon icon, const QColor& color)
{
    // The label is created at the first call; later calls only change its icon and colour.
    if (!m_titleIcon) {
        m_titleIcon = new IconLabel(icon, 22, this);
        m_titleIcon->setObjectName(QStringLiteral("appBarTitleIcon"));
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->insertWidget(row->indexOf(m_title), m_titleIcon);
        // The title has moved one place on by now, so asking for its index again puts the gap
        // between icon and title.
        row->insertSpacing(row->indexOf(m_title), 8);
    }
    m_titleIcon->setIcon(icon);
    m_titleIcon->setColor(color);
}

QString PageAppBar::title() const
{
    return m_title->text();
}

// The former actions are deleted at once, so the new list must not contain any of them, and an
// action should not trigger this call from its own signal.
void PageAppBar::setActions(const QList<QWidget*>& actions)
{
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget* a : actions)
        m_actions->addWidget(a);
}

void PageAppBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void PageAppBar::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void PageAppBar::paintEvent(QPaintEvent*)
{
    QPalette pal = m_title->palette();
    // The palette is set only when the colour differs: setting it repaints the label, and doing so
    // on each paint could keep the bar repainting.
    if (pal.color(QPalette::WindowText) != appColors().text) {
        pal.setColor(QPalette::WindowText, appColors().text);
        m_title->setPalette(pal);
    }
    // Left unpainted, the bar shows what its parent has drawn behind it.
    if (!m_transparent)
        fillBackground(this);
}

// ---------------------------------------------------------------------------------------------

PageFrame::PageFrame(const QString& title, QWidget* parent)
    : QWidget(parent), m_appBar(new PageAppBar(title, this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_appBar);
    connect(m_appBar, &PageAppBar::backRequested, this, &PageFrame::backRequested);
    repaintOnThemeChange(this);
}

void PageFrame::setTitle(const QString& title)
{
    m_appBar->setTitle(title);
}

void PageFrame::setBody(QWidget* body)
{
    if (body == m_body)
        return;
    // The index is taken before the delete, because deleting the old body removes its item from
    // the layout.
    const int index = m_body ? m_layout->indexOf(m_body) : -1;
    delete m_body;
    m_body = body;
    if (!body)
        return;
    // A replacement takes the old place. A first body goes right under the app bar at index 1 in a
    // plain frame, or to index 2 when more is in the column, which in a ProgressPageFrame is
    // between the progress line and the bottom host.
    if (index >= 0)
        m_layout->insertWidget(index, body, 1);
    else
        m_layout->insertWidget(m_layout->count() > 1 ? 2 : 1, body, 1);
}

void PageFrame::paintEvent(QPaintEvent*)
{
    fillBackground(this);
}

TitledFormPage::TitledFormPage(const QString& title, QWidget* body, const QList<QWidget*>& actions, QWidget* parent)
    : PageFrame(title, parent)
{
    appBar()->setActions(actions);
    setBody(body);
}

ProgressPageFrame::ProgressPageFrame(const QString& title, QWidget* body, QWidget* bottomAction, QWidget* parent)
    : PageFrame(title, parent), m_progress(new LinearProgressBar(this)), m_bottomHost(new QWidget(this))
{
    // The progress line and the bottom host must be in the column before setBody() is called
    // below, since it picks the place of the body by the number of items.
    pageLayout()->insertWidget(1, m_progress);
    m_progress->hide();
    auto* bottom = new QVBoxLayout(m_bottomHost);
    bottom->setContentsMargins(14, 6, 14, 10);
    pageLayout()->addWidget(m_bottomHost);
    // Hidden here because setBottomAction() returns early for a null action and would leave an
    // empty strip with its margins.
    m_bottomHost->hide();
    setBody(body);
    setBottomAction(bottomAction);
}

void ProgressPageFrame::setBusy(bool busy)
{
    // Visibility also controls the animation, which the bar starts when shown and stops when
    // hidden.
    m_busy = busy;
    m_progress->setVisible(busy);
}

void ProgressPageFrame::setBottomAction(QWidget* action)
{
    if (action == m_bottom)
        return;
    delete m_bottom;
    m_bottom = action;
    if (action)
        m_bottomHost->layout()->addWidget(action);
    // Hiding the host along with its action gives back the room its margins take.
    m_bottomHost->setVisible(action != nullptr);
}

AgentToolsPage::AgentToolsPage(QWidget* panel, QWidget* parent) : PageFrame(translate("agent_tools"), parent)
{
    appBar()->setTransparent(true);
    setBody(panel);
    // The title is translated text stored in a label, so it has to be set again when the language
    // changes.
    connect(
        &LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { setTitle(translate("agent_tools")); });
}

// ---------------------------------------------------------------------------------------------

void RevealBox::setContent(QWidget* content)
{
    // The content is a plain child without a layout around it. The event filter is how the box
    // learns that the content wants another size.
    m_content = content;
    content->setParent(this);
    content->installEventFilter(this);
    updateGeometry();
}

void RevealBox::setShare(qreal share)
{
    // The parent layout is told of the new height, and the content is placed again at its full
    // height.
    m_share = share;
    updateGeometry();
    layoutContent();
}

int RevealBox::heightForWidth(int w) const
{
    // Content 200 high at a share of 0.25 makes the box 50 high.
    return qRound(contentHeight(w) * m_share);
}

QSize RevealBox::sizeHint() const
{
    const QSize hint = m_content ? m_content->sizeHint() : QSize();
    return {hint.width(), qRound(contentHeight(hint.width()) * m_share)};
}

QSize RevealBox::minimumSizeHint() const
{
    // The minimum equals the wanted height, so a tight parent layout does not squeeze the box
    // below its share. The width may shrink to 0.
    return {0, heightForWidth(width())};
}

bool RevealBox::eventFilter(QObject* watched, QEvent* event)
{
    // A LayoutRequest arrives when something inside the content changes size, such as a label that
    // wraps to another line.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layoutContent();
    }
    return false;
}

int RevealBox::contentHeight(int w) const
{
    if (!m_content)
        return 0;
    // Content with wrapping text depends on the width; for other content the size hint is enough.
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
}

void RevealBox::layoutContent()
{
    // The content keeps its full height whatever the share is, and the box cuts off the rest. It
    // is thus uncovered from the top instead of being squashed during the animation.
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

namespace {
// The expand chevron, turned by the section's animation.
class Chevron final : public QWidget
{
public:
    // The animation is borrowed, not owned. The card that creates the chevron is the parent of
    // both.
    Chevron(const ValueAnimation* turn, QWidget* parent) : QWidget(parent), m_turn(turn) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre, turns, and moves it back, so the icon spins in place. A
        // value of 0.5 is half a turn, which makes the arrow point up.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn->value() * 360);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintIcon(p, rect(), Icon::expandMore, appColors().secondaryText, 24);
    }

private:
    const ValueAnimation* m_turn;
};

// The tinted icon box of a section header.
class IconBox final : public QWidget
{
public:
    IconBox(Icon icon, const QColor& color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(QRectF(rect()), 11, 11);
        paintIcon(p, rect(), m_icon, m_color, 20);
    }

private:
    Icon m_icon;
    QColor m_color;
};
} // namespace

CollapsibleSectionCard::CollapsibleSectionCard(
    Icon icon, const QColor& color, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_turn(new ValueAnimation(this, 0)), m_height(new ValueAnimation(this, 1))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_header = new QWidget(this);
    // Without this attribute Qt sends no HoverEnter and HoverLeave, which the event filter needs
    // for the tint.
    m_header->setAttribute(Qt::WA_Hover);
    m_header->installEventFilter(this);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(13, 11, 9, 11); // inside the 1 px border
    m_headerRow->setSpacing(0);
    m_headerRow->addWidget(new IconBox(icon, color, m_header), 0, Qt::AlignVCenter);
    m_headerRow->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, m_header);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(appFont(14.5, 900));
    m_subtitle = new ElidedLabel({}, 2, m_header);
    m_subtitle->setFont(appFont(11.5, 400));
    m_subtitle->setLineHeight(1.35);
    texts->addWidget(titleLabel);
    texts->addWidget(m_subtitle);
    m_headerRow->addLayout(texts, 1);
    m_chevron = new Chevron(m_turn, m_header);
    m_headerRow->addSpacing(6);
    m_headerRow->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Shown by sync() once there is a toggle handler, so a card that cannot be folded has no
    // arrow.
    m_chevron->hide();
    column->addWidget(m_header);

    m_reveal = new RevealBox(this);
    // Created without a parent, as setContent() hands it to the box.
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(13, 0, 13, 13);
    m_contentLayout->setSpacing(10);
    m_reveal->setContent(m_content);
    column->addWidget(m_reveal);
    connect(m_height, &ValueAnimation::valueChanged, this, [this](qreal v) { m_reveal->setShare(v); });
    // A folded box is hidden once the animation ends, so that its content is out of the tab order;
    // hiding it earlier would cut the closing movement short.
    connect(m_height, &ValueAnimation::finished, this, [this] {
        m_reveal->setShare(m_height->target());
        m_reveal->setVisible(m_height->target() > 0);
    });

    // The labels hold their own colours, so a repaint alone would not update them. It is called
    // once by hand because the signal only reports later changes.
    auto recolour = [this, titleLabel] {
        QPalette p = titleLabel->palette();
        p.setColor(QPalette::WindowText, appColors().text);
        titleLabel->setPalette(p);
        m_subtitle->setColor(appColors().secondaryText);
        update();
    };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, recolour);
    setSubtitle(subtitle);
    // Comes last, since it uses the header, the box and the animations built above, and puts them
    // in their initial state without movement.
    sync(false);
}

void CollapsibleSectionCard::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // An empty subtitle is hidden so that the title stands centred beside the icon.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void CollapsibleSectionCard::setOnToggle(std::function<void()> onToggle)
{
    // A click only calls this handler. The card does not change its own state, so the handler has
    // to lead to setExpanded() for it to open or close.
    m_onToggle = std::move(onToggle);
    m_header->setCursor(m_onToggle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    sync(false);
}

void CollapsibleSectionCard::setExpanded(bool expanded)
{
    // Setting the same state again must not restart a running animation.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    sync(true);
}

void CollapsibleSectionCard::setTrailing(QWidget* trailing)
{
    if (trailing == m_trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    // The item before the chevron is its 6 px gap, so inserting at that index puts the widget
    // ahead of the gap: icon, gap, texts, trailing widget, gap, chevron.
    if (trailing)
        m_headerRow->insertWidget(m_headerRow->indexOf(m_chevron) - 1, trailing, 0, Qt::AlignVCenter);
}

void CollapsibleSectionCard::setChildren(const QList<QWidget*>& children)
{
    // The pointers are guarded, so a child deleted elsewhere reads as null and deleting it does
    // nothing. Children from the previous call must not be passed in again.
    for (const QPointer<QWidget>& c : std::as_const(m_children))
        delete c.data();
    m_children.clear();
    for (QWidget* c : children) {
        m_contentLayout->addWidget(c);
        m_children.append(c);
    }
    // Jumps to the new state, since a card that loses its last child has nothing to show and one
    // that gains its first may open.
    sync(false);
}

qreal CollapsibleSectionCard::revealed() const
{
    return m_reveal->share();
}

qreal CollapsibleSectionCard::chevronTurn() const
{
    return m_turn->value();
}

void CollapsibleSectionCard::sync(bool animate)
{
    m_chevron->setVisible(bool(m_onToggle));
    // A card without children keeps a share of 0 even when expanded, so no empty padding opens
    // below the header. The chevron follows the expanded state alone.
    const qreal targetShare = isOpen() && !m_children.isEmpty() ? 1 : 0;
    const qreal targetTurn = m_expanded ? 0.5 : 0;
    m_content->setVisible(true);
    // Share and visibility are set directly here, so the result does not depend on signals of the
    // animation.
    if (!animate) {
        m_turn->setValue(targetTurn);
        m_height->setValue(targetShare);
        m_reveal->setShare(targetShare);
        m_reveal->setVisible(targetShare > 0);
        return;
    }
    m_turn->animateTo(targetTurn, std::chrono::milliseconds(200), easingCurve(Curve::linear));
    // An opening box is shown before its height grows. A closing one stays visible, and the
    // handler of the finished signal hides it.
    if (targetShare > 0)
        m_reveal->setVisible(true);
    m_height->animateTo(targetShare, std::chrono::milliseconds(220), easingCurve(Curve::easeOutCubic));
}

bool CollapsibleSectionCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            m_hovered = event->type() == QEvent::HoverEnter;
            update();
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            // The release counts only inside the header, so a press can be called off by dragging
            // away from it.
            if (m_onToggle && me->button() == Qt::LeftButton && m_header->rect().contains(me->position().toPoint())) {
                m_onToggle();
                // Returns right after the handler without touching the card again, and keeps the
                // release from going on to the header.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CollapsibleSectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // Half a pixel of inset puts the 1 px border on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.light ? QColor(Qt::white) : QColor(0x1E2129));
    p.drawRoundedRect(box, 16, 16);
    if (m_onToggle && m_hovered) {
        // The header is a plain rectangle, so without the clip its tint would show outside the
        // rounded corners of the card.
        QPainterPath clip;
        clip.addRoundedRect(box, 16, 16);
        p.setClipPath(clip);
        p.fillRect(m_header->geometry(), style::withAlpha(c.text, 0.035));
    }
}

} // namespace orvex
