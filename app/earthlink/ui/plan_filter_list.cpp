/*
 * Builds the list of plans a person picks from and runs it in a bottom sheet. The constructor
 * stamps a copy of each plan with its position, groups the copies and makes a chip for each; a
 * tapped chip emits that position through chosen. showPlanPicker turns the signal into the sheet's
 * answer and looks the plan up in its own copy of the list. The plans in groups sit in a reveal
 * box driven by one animation, with m_othersOpen as the state behind both. That part is built when
 * some group holds a plan; otherwise m_picker and m_others stay null.
 */
#include "app/earthlink/ui/plan_filter_list.h"

#include "app/base/texts.h"
#include "app/earthlink/el_plans.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/easing.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_frames.h"
#include "app/kit/panel_rows.h"
#include "app/kit/text_labels.h"
#include "app/kit/value_animation.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A scroll area as tall as its content asks, so that the sheet is no taller than its plans.
class PlanListScroll final : public QScrollArea
{
public:
    // QScrollArea bounds its own hint by a multiple of the font's height, which would cut a long
    // list short. The content's hint is used instead, plus the frame on both sides: a list of 300
    // by 500 with a frame of 1 asks for 302 by 502.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() + QSize(frameWidth() * 2, frameWidth() * 2) : QScrollArea::sizeHint();
    }
};

} // namespace

PlanFilterList::PlanFilterList(const QList<ElAccountType>& plans, const QString& title,
    std::optional<ElAccountType> selected, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_reveal(new ValueAnimation(this, 0))
{
    const AppColors& c = appColors();
    const QString lang = LanguageScope::current().code();
    setObjectName(u"planFilterList"_s);
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 20);
    column->setSpacing(0);
    column->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    QLabel* heading = wrappedTextLabel(title, 17, 900, c.text, this);
    heading->setObjectName(u"title"_s);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        column->addSpacing(4);
        QLabel* sub = wrappedTextLabel(subtitle, 12.5, 600, c.secondaryText, this);
        sub->setObjectName(u"subtitle"_s);
        alignToLanguageStart(sub);
        column->addWidget(sub);
    }
    column->addSpacing(12);
    if (plans.isEmpty()) {
        QLabel* none
            = plainTextLabel(pickByLanguage(u"لا توجد باقات."_s, u"No plans."_s), 14, 700, c.secondaryText, this);
        none->setObjectName(u"noPlans"_s);
        none->setAlignment(Qt::AlignCenter);
        column->addSpacing(20);
        column->addWidget(none);
        column->addSpacing(20);
        // An empty list ends the construction here, so there is no header to open and
        // setOtherPlansOpen does nothing.
        return;
    }
    // The grouping keeps each plan's own record; its position in `plans` is what a tap answers.
    QList<ElAccountType> items;
    for (qsizetype i = 0; i < plans.size(); ++i) {
        ElAccountType item = plans[i];
        // From here on an item's index is a place in `plans`, no longer the plan's own index.
        // Plans indexed 7, 3, 9 become items 0, 1, 2, and plans[1] leads back to the one indexed
        // 3.
        item.accountIndex = i;
        items.append(item);
    }
    const ElGroupedPlans grouped = groupEarthlinkPlans(lang, items);
    // Name and index come from the original record, because the item's index is now a position.
    // When the selected plan has index 3 and stands second, its item carries 1,
    // plans[1].accountIndex is 3 and the chip is marked. The lambda holds the constructor's locals
    // by reference, so it must not be called later; the click handler outlives them and therefore
    // copies the position.
    const auto chip = [&](const ElAccountType& item, QWidget* host) {
        const ElAccountType& plan = plans[item.accountIndex];
        const bool isSelected = selected && selected->accountIndex == plan.accountIndex;
        auto* row = new PanelPlanChip(
            plan.accountName, planTierColor(plan.accountName, !c.light, c.accent), isSelected, host);
        const int position = int(item.accountIndex);
        connect(row, &QAbstractButton::clicked, this, [this, position] { emit chosen(position); });
        return row;
    };
    for (const ElAccountType& item : grouped.main)
        column->addWidget(chip(item, this));
    int groupedCount = 0;
    bool selectedInGroups = false;
    for (const ElPlanGroup& g : grouped.groups)
        for (const ElAccountType& item : g.plans) {
            ++groupedCount;
            selectedInGroups
                = selectedInGroups || (selected && selected->accountIndex == plans[item.accountIndex].accountIndex);
        }
    // Groups that hold no plans count for nothing, so a header that would unfold an empty section
    // is not made.
    if (groupedCount == 0)
        return;
    column->addSpacing(8);
    m_picker = new PlanPicker(this);
    m_picker->setCount(groupedCount);
    column->addWidget(m_picker);
    m_others = new RevealBox(this);
    auto* section = new QWidget;
    auto* sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 6, 0, 0);
    sectionColumn->setSpacing(0);
    for (const ElPlanGroup& g : grouped.groups) {
        QLabel* groupTitle = plainTextLabel(g.title, 12.5, 800, c.secondaryText, section);
        groupTitle->setObjectName(u"groupTitle"_s);
        alignToLanguageStart(groupTitle);
        sectionColumn->addSpacing(8);
        sectionColumn->addWidget(groupTitle);
        sectionColumn->addSpacing(4);
        for (const ElAccountType& item : g.plans)
            sectionColumn->addWidget(chip(item, section));
    }
    m_others->setContent(section);
    column->addWidget(m_others);
    // The box follows the animation's value, 0 closed and 1 open.
    connect(m_reveal, &ValueAnimation::valueChanged, this, [this](qreal share) {
        if (m_others)
            m_others->setShare(share);
    });
    connect(m_picker, &QAbstractButton::clicked, this, [this] { setOtherPlansOpen(!m_othersOpen); });
    // A chosen plan of a family stays in sight, and so do the plans when none stands in a tier (a
    // panel that names its plans its own way).
    m_othersOpen = selectedInGroups || grouped.main.isEmpty();
    m_picker->setExpanded(m_othersOpen);
    // The first state is set without a movement. The box gets its share directly too, so it does
    // not depend on the animation signalling a value it may already have.
    m_reveal->setValue(m_othersOpen ? 1 : 0);
    m_others->setShare(m_othersOpen ? 1 : 0);
}

// A call that asks for the present state returns early and does not restart the animation. The
// flag changes at once, not when the movement ends, so a second tap within the 200 ms already asks
// for the opposite state.
void PlanFilterList::setOtherPlansOpen(bool open)
{
    if (!m_picker || open == m_othersOpen)
        return;
    m_othersOpen = open;
    m_picker->setExpanded(open);
    m_reveal->animateTo(open ? 1 : 0, std::chrono::milliseconds(200), easingCurve(Curve::easeOut));
}

// The plans are taken by value: the coroutine keeps its own copy, which is still there after the
// wait for the sheet, whatever the caller does with its list meanwhile.
QCoro::Task<std::optional<ElAccountType>> showPlanPicker(QWidget* context, QList<ElAccountType> plans, QString title,
    std::optional<ElAccountType> selected, QString subtitle)
{
    auto* list = new PlanFilterList(plans, title, selected, subtitle);
    auto* scroll = new PlanListScroll;
    scroll->setObjectName(u"planPickerScroll"_s);
    // The list is fitted to the viewport's width, so long headings wrap instead of needing the
    // horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    auto* frame = new BottomSheetFrame;
    frame->setObjectName(u"planPickerSheet"_s);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, 0.85});
    // The position travels as the route's answer; closing the frame this way is what resumes the
    // wait below.
    QObject::connect(
        list, &PlanFilterList::chosen, frame, [frame](int position) { closeRoute(frame, QVariant(position)); });
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> answer = co_await showing;
    if (!answer)
        co_return std::nullopt;
    // The position refers to the same order the list was built from, so 2 returns the third plan
    // with its own accountIndex intact. A position outside the list counts as no choice.
    const int position = answer->toInt();
    if (position < 0 || position >= plans.size())
        co_return std::nullopt;
    co_return plans[position];
}

} // namespace orvex
