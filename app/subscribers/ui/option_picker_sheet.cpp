/*
 * Shows a bottom sheet in which one text is picked from a list, and returns the confirmed text to
 * the awaiting caller. A tap on a row only marks it: the list widget keeps the choice, renames the
 * head, builds the rows anew and folds. Nothing leaves the sheet until the confirm button closes
 * the route with the marked text; cancelling closes it without one. The fold is a single animated
 * value between 0 and 1, and each of its steps resizes the scroll area and has the surrounding
 * modal route lay itself out again.
 */
#include "app/subscribers/ui/option_picker_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/haptics.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/subscribers/ui/ppp_profile_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

// Used for both the fixed height and the size hint of the head, so the two cannot disagree.
constexpr int kPlanHeadHeight = 68;

// One plan of the list: a round marker (a filled accent circle with a tick when marked), the name
// and, for the router's free plans, their description.
class PlanOptionRow final : public QWidget
{
public:
    // A row's marked state is fixed for its life; when the choice changes, rebuildRows replaces
    // the rows instead of updating them.
    PlanOptionRow(const QString& name, bool selected, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_selected(selected), m_onTap(std::move(onTap))
    {
        setObjectName(u"planOption"_s);
        // Name and state are also dynamic properties, because the class is local to this file and
        // code elsewhere cannot ask it for them.
        setProperty("plan", name);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        const AppColors& c = appColors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 11, 14, 11);
        row->setSpacing(12);
        // With the margin of 14 the texts start at 48: the marker covers 14 to 36, then come 12 of
        // gap.
        row->addSpacing(22 + 12); // the marker, painted, and its gap (a spacer takes no spacing)
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = new ElidedLabel(name, 2);
        label->setFont(appFont(14, selected ? 800 : 600));
        label->setColor(selected ? c.accent : c.text);
        texts->addWidget(label);
        // A name without a description keeps a single label, so its row is lower than the others.
        if (const std::optional<QString> description = profileDescription(name)) {
            auto* line = new ElidedLabel(*description, 4);
            line->setFont(appFont(12, 500));
            line->setColor(c.secondaryText);
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected)
            p.fillRect(rect(), style::withAlpha(c.accent, 0.10));
        // The marker is placed as if the layout ran left to right and then mirrored: in a row 300
        // wide laid out right to left, its left edge moves from 14 to 264.
        const QRect logical(14, (height() - 22) / 2, 22, 22);
        const QRectF marker = QRectF(QStyle::visualRect(layoutDirection(), rect(), logical)).adjusted(1, 1, -1, -1);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawEllipse(marker);
            paintIcon(p, marker, Icon::check, c.onAccent, 15);
        } else {
            p.setPen(QPen(c.secondaryText, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(marker);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A tap counts on release and only while the pointer is still over the row, so a press
        // dragged off it chooses nothing.
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    bool m_selected;
    std::function<void()> m_onTap;
};

// A thin line between two plans, indented 14 at both ends.
class PlanDivider final : public QWidget
{
public:
    PlanDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The gaps are equal at both ends, so the line needs no mirroring for right-to-left
        // layouts.
        p.fillRect(QRectF(14, 0, width() - 28, 1), style::withAlpha(appColors().border, 0.8));
    }
};

// The colours are written into the style sheet when the button is made. It has no parent yet; the
// layout it is added to gives it one.
QPushButton* sheetButton(const QString& text, bool filled)
{
    auto* b = new QPushButton(text);
    b->setFont(appFont(style::kButtonTextSize, 700));
    b->setMinimumHeight(46);
    b->setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    b->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:0 18px;}"_s.arg(
                c.accent.name(), c.onAccent.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
              "padding:0 18px;}"_s.arg(c.text.name(), c.border.name()));
    return b;
}

} // namespace

// ---- head ------------------------------------------------------------------------------------

SelectedPlanHeader::SelectedPlanHeader(QWidget* parent)
    : QWidget(parent), m_turn(new ValueAnimation(this, 0)), m_tint(new ValueAnimation(this, 0))
{
    setObjectName(u"selectedPlanHeader"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kPlanHeadHeight);
    repaintOnThemeChange(this);
}

void SelectedPlanHeader::setName(const QString& name)
{
    // An empty name is accepted; it is painted as a dash.
    m_name = name;
    update();
}

void SelectedPlanHeader::setOpen(bool open)
{
    // Without this return, setting the same state again would restart both animations.
    if (open == m_open)
        return;
    m_open = open;
    m_turn->animateTo(open ? 1 : 0, 220ms, easingCurve(Curve::easeOutCubic));
    m_tint->animateTo(open ? 1 : 0, 200ms, easingCurve(Curve::easeOutCubic));
}

QString SelectedPlanHeader::actionText() const
{
    // Follows the flag and not the animation, so the word changes at once while the arrow and the
    // tint are still moving.
    return translate(m_open ? "done" : "change");
}

QSize SelectedPlanHeader::sizeHint() const
{
    return {280, kPlanHeadHeight};
}

void SelectedPlanHeader::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    const qreal open = m_tint->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.75 keeps the whole outline inside the widget: a pen 1.2 wide reaches 0.6
    // beyond the box.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // Border and fill are blended between their folded and open strengths. Halfway, with open at
    // 0.5, the border has an alpha of 0.435 and the fill 0.13.
    p.setPen(QPen(style::withAlpha(c.accent, 0.32 + (0.55 - 0.32) * open), 1.2));
    p.setBrush(style::withAlpha(c.accent, 0.10 + (0.16 - 0.10) * open));
    p.drawRoundedRect(box, 14, 14);

    const Qt::LayoutDirection dir = layoutDirection();
    // Boxes below are written in left-to-right coordinates and pass through here to be mirrored
    // when the layout runs the other way.
    const auto place = [&](const QRect& logical) { return QRectF(QStyle::visualRect(dir, rect(), logical)); };
    const int h = height();
    // The plan icon in its square at the start.
    const QRectF square = place(QRect(12, (h - 36) / 2, 36, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.accent, 0.16));
    p.drawRoundedRect(square, 10, 10);
    paintIcon(p, square, Icon::category, c.accent, 20);
    // At the end the arrow, turning half a turn as the list opens, and the action word before it.
    const QRectF arrow = place(QRect(width() - 12 - 22, (h - 22) / 2, 22, 22));
    p.save();
    // Rotation turns about the painter's origin, so the origin first moves to the arrow's centre
    // and the icon is drawn around zero. The restore afterwards keeps the texts from being turned
    // too.
    p.translate(arrow.center());
    p.rotate(180 * m_turn->value());
    paintIcon(p, QRectF(-11, -11, 22, 22), Icon::expandMore, c.accent, 22);
    p.restore();
    const QFont actionFont = appFont(13, 800);
    const QString action = actionText();
    // Measured before the name is laid out, because a longer action word leaves less room for the
    // name.
    const int actionWidth = qCeil(QFontMetricsF(actionFont).horizontalAdvance(action)) + 2;
    const QRectF actionBox = place(QRect(width() - 12 - 22 - 6 - actionWidth, 0, actionWidth, h));
    p.setFont(actionFont);
    p.setPen(c.accent);
    p.drawText(actionBox, Qt::AlignCenter, action);
    // Between them the caption over the plan's name.
    const int textStart = 12 + 36 + 12;
    // What remains between the icon and the action word: in a head 350 wide with an action 40
    // wide, 350 - 60 - 12 - 22 - 6 - 40 - 10 = 200. A very narrow head gives 0 instead of a
    // negative width.
    const int textWidth = qMax(0, width() - textStart - 12 - 22 - 6 - actionWidth - 10);
    // Mirroring moves a box but does not settle the side of the text inside it, so that is picked
    // here from the same direction.
    const Qt::Alignment align = Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QFont caption = appFont(11.5, 600);
    const QFont nameFont = appFont(16, 800);
    const qreal captionHeight = QFontMetricsF(caption).height();
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    // Centres caption and name as one block: with heights of 14 and 20 in 68, the caption starts
    // at 17 and the name at 31.
    const qreal top = (h - captionHeight - nameHeight) / 2;
    p.setFont(caption);
    p.setPen(c.secondaryText);
    p.drawText(place(QRect(textStart, int(top), textWidth, int(std::ceil(captionHeight)))), align,
        translate("selected_plan_label"));
    p.setFont(nameFont);
    p.setPen(c.accent);
    const QString shown
        = QFontMetricsF(nameFont).elidedText(m_name.isEmpty() ? u"—"_s : m_name, Qt::ElideRight, textWidth);
    p.drawText(place(QRect(textStart, int(top + captionHeight), textWidth, int(std::ceil(nameHeight)))), align, shown);
}

void SelectedPlanHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint()))
        emit tapped();
}

// ---- the list --------------------------------------------------------------------------------

ProfileChoiceList::ProfileChoiceList(
    QStringList options, const QString& current, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      m_options(std::move(options)),
      m_chosen(m_options.contains(current) || m_options.isEmpty() ? current : m_options.first()),
      m_fold(new ValueAnimation(this, 0))
{
    // The marked text is settled by now: `current` if it is among the options or there are none,
    // else the first option. With options A and B and a current X, confirming without a tap
    // returns A. The choice reads m_options, since the parameter has been moved from, so m_options
    // must stay declared before m_chosen.
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 0, 18, 18);
    column->setSpacing(12);
    column->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new IconLabel(Icon::category, 22);
    badge->setColor(c.accent);
    badge->setFixedSize(40, 40);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ElidedLabel(title, 2);
    titleLabel->setFont(appFont(16, 800));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ElidedLabel(subtitle, 2);
    subtitleLabel->setFont(appFont(12.5, 500));
    subtitleLabel->setColor(c.secondaryText);
    texts->addWidget(subtitleLabel);
    header->addLayout(texts, 1);
    auto* count = new QLabel(QString::number(m_options.size()));
    count->setObjectName(u"optionCount"_s);
    count->setTextFormat(Qt::PlainText);
    count->setAlignment(Qt::AlignCenter);
    count->setFont(appFont(12, 800));
    count->setMinimumSize(30, 26);
    // HexArgb keeps the alpha of 0.14 in the style sheet; a plain name() would drop it and put
    // accent digits on a solid accent ground.
    count->setStyleSheet(u"QLabel{background:%1;color:%2;border-radius:13px;padding:0 8px;}"_s.arg(
        style::withAlpha(c.accent, 0.14).name(QColor::HexArgb), c.accent.name()));
    header->addWidget(count, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* divider = new PlanDivider;
    column->addWidget(divider);

    m_head = new SelectedPlanHeader;
    m_head->setName(m_chosen);
    // The head only reports the tap; its own open state comes back to it through setListOpen.
    connect(m_head, &SelectedPlanHeader::tapped, this, [this] {
        Haptics::instance().play(HapticKind::lightImpact);
        setListOpen(!m_open);
    });
    column->addWidget(m_head);

    m_scroll = new QScrollArea;
    // Lets the row container follow the width of the scroll area, so long names are wrapped or
    // elided instead of scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);
    m_scroll->setObjectName(u"optionList"_s);
    m_scroll->setFixedHeight(0); // folded at first
    column->addWidget(m_scroll);
    rebuildRows();
    connect(m_fold, &ValueAnimation::valueChanged, this, [this] { placeList(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = sheetButton(translate("cancel"), false);
    cancel->setObjectName(u"cancelButton"_s);
    auto* confirm = sheetButton(translate("confirm"), true);
    confirm->setObjectName(u"confirmButton"_s);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 2);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ProfileChoiceList::cancelled);
    // m_chosen is read at the click, so the text marked last is the one sent.
    connect(confirm, &QPushButton::clicked, this, [this] { emit confirmed(m_chosen); });
}

int ProfileChoiceList::openListHeight(int windowHeight) const
{
    // A window 900 high gives 485, cut to its half, 450; one 600 high gives 230; one 400 high
    // gives 60, raised to 180. The inner qMax keeps the upper bound from falling below 180 in
    // windows lower than 360, as qBound needs ordered bounds.
    const int cap = qBound(180, int(0.85 * windowHeight) - 280, qMax(180, windowHeight / 2));
    return qMin(m_list->sizeHint().height(), cap);
}

void ProfileChoiceList::placeList()
{
    // Worked out at each step, so the height follows the window even if it is resized during the
    // fold.
    const int full = openListHeight(window() ? window()->height() : 900);
    // The height must be set before the route is asked to lay out, or it would measure the
    // previous step. With a full height of 450 and the fold at 0.5 it is 225.
    m_scroll->setFixedHeight(qRound(full * m_fold->value()));
    updateGeometry();
    if (ModalRoute* route = ModalRoute::of(this))
        route->relayoutContent();
}

void ProfileChoiceList::choose(const QString& option)
{
    // `option` may refer to the copy held by the tapped row. It stays valid through this method
    // because rebuildRows only schedules that row for deletion.
    Haptics::instance().play(HapticKind::lightImpact);
    // Set before the rows are rebuilt, since they take their mark from it.
    m_chosen = option;
    m_head->setName(option);
    rebuildRows();
    setListOpen(false);
}

void ProfileChoiceList::setListOpen(bool open)
{
    // m_open changes only in this method, which keeps the head's word and arrow in step with the
    // list.
    if (open == m_open)
        return;
    m_open = open;
    m_head->setOpen(open);
    // Opens and folds from the top, over 240 ms.
    m_fold->animateTo(open ? 1 : 0, kFold, easingCurve(Curve::easeOutCubic));
}

void ProfileChoiceList::rebuildRows()
{
    // A widget holds one layout at a time, so the old one must go before a new one is installed.
    // Deleting it leaves the row widgets alive; on the first call there is none and this does
    // nothing.
    delete m_list->layout();
    // A row may be the one whose tap runs this; it goes once its event is done.
    for (QWidget* row : m_list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden at once, so old rows do not show among the new ones until they are deleted.
        row->hide();
        row->deleteLater();
    }
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        const QString& option = m_options[i];
        if (i > 0)
            rows->addWidget(new PlanDivider);
        // The mark goes by comparing texts, so equal options would all be ticked. The lambda holds
        // its own copy of the text.
        rows->addWidget(new PlanOptionRow(option, option == m_chosen, [this, option] { choose(option); }));
    }
    // Takes up spare height, so the rows are not stretched.
    rows->addStretch(1);
}

// The parameters are taken by value because the coroutine may outlive the caller's variables while
// the sheet is open.
QCoro::Task<std::optional<QString>> showOptionPickerSheet(
    QWidget* context, QString current, QStringList options, QString subtitle, QString title)
{
    auto* list = new ProfileChoiceList(options, current, title, subtitle);
    list->setLayoutDirection(Qt::RightToLeft);
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setLayoutDirection(Qt::RightToLeft);
    frame->setContent(list, list->optionList());
    // The list is also the context of both connections, so they end with it and the captured
    // pointer is not used after its death.
    QObject::connect(list, &ProfileChoiceList::confirmed, list,
        [list](const QString& option) { closeRoute(list, QVariant(option)); });
    QObject::connect(list, &ProfileChoiceList::cancelled, list, [list] { closeRoute(list); });
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // A sheet closed without a value and a value that is not text both count as nothing picked.
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace orvex
