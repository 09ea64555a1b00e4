/*
 * Shows the plans with their debt prices and lets the user change one or return it to the
 * company's price. The first showEvent() starts the state's load, and the state's changed signal
 * makes render() build the whole list anew from the plans, the error and the saving flag. A click
 * on a row runs edit(), a coroutine that opens the editor, waits for its answer, parses it and
 * hands it to the state's save(). PlanPricesLook supplies the wording and may replace the dot
 * colour, the amount format and the price parser. Opening the other plans is the one change that
 * keeps the built widgets.
 */
#include "app/earthlink/ui/el_plan_prices_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/panel_rows.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The editor's answer is a string either way, the typed price or this word, so edit() compares
// with it before it tries to parse a price.
const QString kReset = u"reset"_s;

// Marks the price of an edited plan; keptColor() marks the others. Rows read these once when
// built, so a theme change reaches them only through a new render().
QColor changedColor()
{
    return QColor(appColors().light ? u"#F59E0B"_s : u"#FBBF24"_s);
}

QColor keptColor()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

// One plan: its tier dot, name and where its price comes from, the price and an
// edit mark.
class PlanPriceRow final : public QAbstractButton
{
public:
    PlanPriceRow(const ElPlanPrice& plan, const QString& lang, const PlanPricesLook& look, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
        const auto amount
            = [&](qint64 value) { return look.amount ? look.amount(lang, value) : planPriceText(lang, value); };
        const AppColors& c = appColors();
        setObjectName(u"planRow"_s);
        setAccessibleName(plan.plan);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        const QColor dot = look.dot ? look.dot(plan.plan) : planTierColor(plan.plan, !c.light, c.accent);
        row->addWidget(new PlanTierDot(dot, 10, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* name = new ElidedLabel(plan.plan, 2, this);
        name->setFont(appFont(14.5, 800));
        name->setColor(c.text);
        texts->addWidget(name);
        // An edited plan keeps the company's price in view: with a company price of 35,000 and a
        // debt price of 30,000, the subtitle carries 35,000 and the price label 30,000. A plan not
        // edited names only the price's source.
        const QString subtitle = plan.edited ? pick(look.companyPrice.first, look.companyPrice.second) + u": "_s
                + amount(plan.companyPrice) + u" · "_s + pick(u"معدّل للديون"_s, u"changed for debts"_s)
                                             : pick(look.companyUserPrice.first, look.companyUserPrice.second);
        QLabel* sub = wrappedTextLabel(subtitle, 11.5, 600, c.secondaryText, this);
        // Inside a button a label would take the button's text colour.
        sub->setForegroundRole(QPalette::WindowText);
        alignToLanguageStart(sub);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        QLabel* price = plainTextLabel(amount(plan.price), 14, 900, plan.edited ? changedColor() : keptColor(), this);
        price->setObjectName(u"price"_s);
        price->setForegroundRole(QPalette::WindowText);
        // Keeps the parts of the amount in left-to-right order on an Arabic page too.
        price->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(price, 0, Qt::AlignVCenter);
        auto* edit = new IconLabel(Icon::edit, 18, this);
        edit->setColor(c.secondaryText);
        row->addWidget(edit, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fades the card alone; the labels are child widgets and paint themselves.
        p.setOpacity(isEnabled() ? 1.0 : 0.55);
        QPainterPath shape;
        // Half a pixel inwards, the 0.8 wide border covers 0.1 to 0.9 from the edge and is not cut
        // off by the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, isDown() ? style::withAlpha(c.accent, 0.08) : c.card);
        p.setPen(QPen(c.border, 0.8));
        p.drawPath(shape);
    }
};

} // namespace

// Only collects an answer and neither checks nor saves it: closing the route with kReset asks for
// the company's price, with the field's text for a new price, and Cancel closes it without a
// value. The reset button exists only for an edited plan, as another has nothing to undo.
ElPlanPriceEditor::ElPlanPriceEditor(
    const ElPlanPrice& plan, const QString& lang, const PlanPricesLook& look, QWidget* parent)
    : QWidget(parent)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
    setObjectName(u"planPriceEditor"_s);
    // The widget's own background must stay clear, so that the corners outside the rounded shape
    // of paintEvent() show what lies behind the dialog.
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 14);
    column->setSpacing(16);
    QLabel* title = wrappedTextLabel(plan.plan, 17, 900, appColors().text, this);
    alignToLanguageStart(title);
    column->addWidget(title);
    m_field
        = new DecoratedTextField(fieldDecoration(pick(u"السعر (د.ع)"_s, u"Price (IQD)"_s), Icon::attachMoney), this);
    m_field->setObjectName(u"priceField"_s);
    m_field->setText(plan.priceText);
    m_field->setFixedWidth(340);
    m_field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_field->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_field);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    if (plan.edited) {
        auto* reset = new DialogTextButton(pick(look.companyPrice.first, look.companyPrice.second), this);
        reset->setObjectName(u"reset"_s);
        connect(reset, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(kReset)); });
        m_reset = reset;
        actions->addWidget(reset);
    }
    actions->addStretch(1);
    auto* cancel = new DialogTextButton(pick(u"إلغاء"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"cancel"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    actions->addWidget(cancel);
    auto* save = new GradientButton(pick(u"حفظ"_s, u"Save"_s), this);
    save->setObjectName(u"save"_s);
    save->setButtonHeight(44);
    connect(save, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text())); });
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, save, &QAbstractButton::click);
    m_save = save;
    actions->addWidget(save);
    column->addLayout(actions);
}

void ElPlanPriceEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

ElPlanPricesPage::ElPlanPricesPage(ElPlanPricesState::Hooks hooks, PlanPricesLook look, QWidget* parent)
    : PageFrame(QString(), parent),
      m_lang(LanguageScope::current().code()),
      m_look(std::move(look)),
      m_state(new ElPlanPricesState(std::move(hooks), this)),
      m_reveal(new ValueAnimation(this, 0))
{
    setObjectName(m_look.objectName);
    setTitle(text(u"أسعار الديون"_s, u"Debt prices"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_progress = new LinearProgressBar(this);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    pageLayout()->insertWidget(1, m_progress);

    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(m_state->load()); });
    // The animation outlives the section it folds, since render() builds a new one; m_others is
    // therefore looked up at each value instead of being captured.
    connect(m_reveal, &ValueAnimation::valueChanged, this, [this](qreal share) {
        if (m_others)
            m_others->setShare(share);
    });
    connect(m_state, &ElPlanPricesState::changed, this, &ElPlanPricesPage::render);
    // Colours are fixed in the labels when they are built, so a new theme needs a rebuild, not
    // just a repaint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ElPlanPricesPage::render);
    render();
}

QString ElPlanPricesPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

void ElPlanPricesPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // A page can be shown many times, for instance after being covered; only the first time loads,
    // and later loads come from the pull to refresh.
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(m_state->load());
}

QList<QAbstractButton*> ElPlanPricesPage::planRows() const
{
    // These pointers hold only until the next full render(), which deletes the rows.
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : findChildren<QAbstractButton*>(u"planRow"_s))
        out.append(b);
    return out;
}

QAbstractButton* ElPlanPricesPage::planRow(const ElPlanPrice& plan)
{
    auto* row = new PlanPriceRow(plan, m_lang, m_look);
    row->setEnabled(!m_state->saving());
    // The plan is captured by value, because the state's list may be replaced while the row lives.
    // Saving is checked again at the click, as the enabled state dates from the last render().
    connect(row, &QAbstractButton::clicked, this, [this, plan] {
        if (!m_state->saving())
            detach(edit(plan));
    });
    return row;
}

void ElPlanPricesPage::render()
{
    // Opening or closing the other plans only turns the arrow and folds the
    // section.
    if (m_toggling && m_picker && m_others) {
        const bool open = m_state->otherPlansOpen();
        m_picker->setExpanded(open);
        m_reveal->animateTo(open ? 1 : 0, std::chrono::milliseconds(200), easingCurve(Curve::easeOut));
        return;
    }
    const AppColors& c = appColors();
    m_progress->setVisible(m_state->saving());
    // Read before the old content goes and set again at the end, so that a rebuild after a save
    // does not throw the user back to the top.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 8, 16, 24);
    m_list->setSpacing(8);

    QLabel* explanation = wrappedTextLabel(
        text(m_look.explanation.first, m_look.explanation.second), 12.5, 500, c.secondaryText, content);
    explanation->setObjectName(u"explanation"_s);
    alignToLanguageStart(explanation);
    m_list->addWidget(explanation);
    m_list->addSpacing(4);

    if (!m_state->error().isEmpty()) {
        QLabel* error = wrappedTextLabel(m_state->error(), 13, 700, c.error, content);
        error->setObjectName(u"error"_s);
        alignToLanguageStart(error);
        m_list->addWidget(error);
    }
    // No list means not loaded yet, an empty one means loaded without plans. Without a list the
    // spinner shows only while there is no error; with a list, an error stands above the plans and
    // does not replace them.
    const std::optional<QList<ElPlanPrice>>& plans = m_state->plans();
    if (!plans && m_state->error().isEmpty()) {
        auto* spinner = new CircularSpinner(28, 2.6, content);
        spinner->setObjectName(u"spinner"_s);
        m_list->addSpacing(40);
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (plans && plans->isEmpty()) {
        QLabel* empty
            = wrappedTextLabel(text(m_look.empty.first, m_look.empty.second), 14, 700, c.secondaryText, content);
        empty->setObjectName(u"empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(40);
        m_list->addWidget(empty);
    } else if (plans && !m_look.grouped) {
        for (const ElPlanPrice& p : *plans)
            m_list->addWidget(planRow(p));
    } else if (plans) {
        // A later plan of the same name wins.
        QHash<QString, ElPlanPrice> byName;
        // Grouping works on account types, which lack the edited flag and the company's price, so
        // byName leads from a grouped name back to its full plan. If a name comes twice, with
        // 30,000 and then 35,000, its rows show 35,000.
        QList<ElAccountType> items;
        for (qsizetype i = 0; i < plans->size(); ++i) {
            const ElPlanPrice& p = plans->at(i);
            byName.insert(p.plan, p);
            items.append({.accountIndex = i, .accountName = p.plan, .price = p.priceNumber, .canTest = false});
        }
        const ElGroupedPlans grouped = groupEarthlinkPlans(m_lang, items);
        for (const ElAccountType& item : grouped.main)
            m_list->addWidget(planRow(byName.value(item.accountName)));
        // Groups of 3 and 2 plans give a count of 5 on the picker; at 0 neither the picker nor the
        // folding section is made.
        int groupedCount = 0;
        for (const ElPlanGroup& g : grouped.groups)
            groupedCount += int(g.plans.size());
        if (groupedCount > 0) {
            m_list->addSpacing(6);
            m_picker = new PlanPicker(content);
            m_picker->setCount(groupedCount);
            m_picker->setExpanded(m_state->otherPlansOpen());
            connect(m_picker, &QAbstractButton::clicked, this, [this] {
                // The flag makes render() take its short path, which works because the changed
                // signal arrives before setOtherPlansOpen() returns. Without it the section would
                // be rebuilt at its end position and not slide.
                m_toggling = true;
                m_state->setOtherPlansOpen(!m_state->otherPlansOpen());
                m_toggling = false;
            });
            m_list->addWidget(m_picker);
            m_others = new RevealBox(content);
            auto* section = new QWidget;
            auto* sectionColumn = new QVBoxLayout(section);
            sectionColumn->setContentsMargins(0, 6, 0, 0);
            sectionColumn->setSpacing(8);
            for (const ElPlanGroup& g : grouped.groups) {
                QLabel* title = plainTextLabel(g.title, 12.5, 800, c.secondaryText, section);
                title->setObjectName(u"groupTitle"_s);
                alignToLanguageStart(title);
                sectionColumn->addSpacing(4);
                sectionColumn->addWidget(title);
                for (const ElAccountType& item : g.plans)
                    sectionColumn->addWidget(planRow(byName.value(item.accountName)));
            }
            m_others->setContent(section);
            const qreal share = m_state->otherPlansOpen() ? 1 : 0;
            // A rebuild shows the section at once in its current state. The animation gets the
            // same share, so that the next toggle starts from what is on screen.
            m_reveal->setValue(share);
            m_others->setShare(share);
            m_list->addWidget(m_others);
        }
    }
    m_list->addStretch(1);
    // takeWidget() gives the old content back to the caller, so it must be deleted here, along
    // with its rows; on the first render() it is null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The plan is taken by value, as a reference could dangle while the coroutine waits. The page may
// also be closed during a wait, so guard is checked after each co_await before any member is
// touched.
QCoro::Task<> ElPlanPricesPage::edit(ElPlanPrice plan)
{
    QPointer<ElPlanPricesPage> guard(this);
    auto* editor = new ElPlanPriceEditor(plan, m_lang, m_look);
    ModalLook look;
    look.maxWidth = 400;
    auto shown = showAppDialog(this, editor, true, look);
    const std::optional<QVariant> answer = co_await shown;
    if (!guard || !answer)
        co_return;
    // Stays empty for a reset, which is how save() is told to drop the debt price. Typed text that
    // yields no price ends here, so it cannot pass for a reset.
    std::optional<qint64> price;
    if (answer->toString() != kReset) {
        price = m_look.typedPrice ? m_look.typedPrice(answer->toString()) : typedPlanPrice(answer->toString());
        if (!price)
            co_return;
    }
    auto saving = m_state->save(plan.plan, price);
    const bool saved = co_await saving;
    if (!guard)
        co_return;
    // The guard check above must come first, since the state is the page's child and goes with it.
    if (!saved && !m_state->error().isEmpty())
        showToast(m_state->error(), ToastType::error);
}

} // namespace orvex
