/*
 * Shows the compensation tool as one page whose view is chosen by the stage of its
 * CompensationFlow: form, preview, progress, stopped or result. The flow holds the entered values,
 * the preview, the job and the error text; the widgets send input to it and are filled from it.
 * Its changed signal leads to render(), which either patches the form in place or builds a new
 * view for the stage. Preview, apply, polling and finishing are coroutines started through
 * detach(), and the page reads their outcome from the flow instead of from a returned value.
 */
#include "app/agent/agent_rules.h"
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tool_pages.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/haptics.h"
#include "app/kit/page_frames.h"
#include "app/kit/segmented_switch.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include "app/kit/text_area.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString compText(const char* key)
{
    return translate(key);
}

// The style rule is tied to the box's object name, so the border and tint stay on the box and do
// not cascade to the label inside it.
QWidget* compErrorBox(const QString& text)
{
    auto* box = new QWidget;
    box->setObjectName(u"compError"_s);
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(u"#compError{border:1px solid %1;border-radius:10px;background:%2;}"_s.arg(
        appColors().error.name(), style::withAlpha(appColors().error, 0.06).name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* label = wrappedTextLabel(text, 12.5, 600, appColors().error);
    label->setObjectName(u"compErrorText"_s);
    layout->addWidget(alignToLanguageStart(label));
    return box;
}

// The direction follows the current language instead of the page, whose body is fixed right to
// left, so the icon sits at the side where the text starts.
QWidget* compLine(const QString& text, const QColor& color, Icon icon = Icon::info)
{
    auto* line = agentNoticeLine(icon, text, color);
    line->setLayoutDirection(textDirectionOf(languageCodeOf()));
    return line;
}

// The name serves both as object name and as the style selector, so it has to be a plain
// identifier that is valid after '#'. The selector keeps the border off the content's own widgets.
// Without a border colour the theme's is used. The content becomes a child of the card through its
// layout.
QWidget* compCard(QWidget* content, const QString& name, std::optional<QColor> border = std::nullopt)
{
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(u"#%1{background:%2;border:1px solid %3;border-radius:14px;}"_s.arg(
        name, appColors().card.name(QColor::HexArgb), border.value_or(appColors().border).name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(content);
    return card;
}

// Works on its own copy of the text and replaces every occurrence of each name, one pair after
// another. With "{n}" mapped to 12, "{n} users" becomes "12 users". Names absent from the text are
// ignored, and a value that itself contains a later name would be replaced too, so the order of
// pairs can matter.
QString placeholder(QString text, std::initializer_list<std::pair<const char*, QString>> values)
{
    for (const auto& [name, value] : values)
        text.replace(QString::fromLatin1(name), value);
    return text;
}

// Without a job the count is 0, so the progress view can be built before the first job data has
// arrived.
qint64 jobCount(const std::optional<JsonObject>& job, std::string_view key)
{
    return job ? intFromNumberOrText(member(*job, key)) : 0;
}

// The job's progress: filled to its ratio.
class CompensationRatioBar final : public QWidget
{
public:
    // The ratio is used as given when painting, so the caller must pass 0 to 1; buildProgress()
    // clamps it first. The fixed height of 8 matches the corner radius of 4, which makes the ends
    // fully round.
    explicit CompensationRatioBar(double ratio) : m_ratio(ratio) { setFixedHeight(8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(appColors().accent, 0.15));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // At a width of 200 and a ratio of 0.25 the fill is 50 wide and covers 0 to 50. In a right
        // to left layout it is moved to cover 150 to 200, so the bar grows from the reading side.
        QRectF filled(0, 0, width() * m_ratio, height());
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(width());
        p.setBrush(appColors().accent);
        p.drawRoundedRect(filled, 4, 4);
    }

private:
    double m_ratio;
};

// The preview's items, drawn only as they come into view.
class CompensationItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Must hold one item per model row, in the model's order, because paint() indexes it directly
    // with the row number.
    QList<CompensationPreviewItem> items;
    // The size is the same for every row, which the list's uniform item sizes setting depends on.
    // The width is only a hint; painting uses the rectangle the view hands over.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {300, 58}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CompensationPreviewItem& item = items.at(index.row());
        const AppColors& c = appColors();
        // The view uses one painter for its rows, so the font, pen and brush set here have to be
        // undone before the next row is drawn.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Taking 3 off the top and bottom leaves a gap of 6 between neighbouring boxes and a box
        // 52 high from the 58 of the row.
        const QRectF box = QRectF(option.rect).adjusted(0, 3, 0, -3);
        p->setPen(QPen(item.crosses ? agentAmber() : c.border, 1));
        p->setBrush(c.card);
        p->drawRoundedRect(box, 10, 10);
        p->setPen(c.text);
        p->setFont(appFont(13, 700));
        const QRect nameRect = box.toRect().adjusted(10, 4, -10, -26);
        // The username stands in for an empty name. The text is cut 110 short of the full width,
        // whether or not the row has a badge, so a long name cannot run under the badge at the
        // other end.
        p->drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter,
            p->fontMetrics().elidedText(
                item.name.isEmpty() ? item.username : item.name, Qt::ElideRight, nameRect.width() - 110));
        if (item.crosses) {
            p->setPen(agentAmber());
            p->setFont(appFont(10, 800));
            p->drawText(nameRect, Qt::AlignTrailing | Qt::AlignVCenter, translate("comp_cross_badge"));
        }
        p->setPen(c.secondaryText);
        p->setFont(agentMonoFont(11.5, 600));
        // The dates read left to right at the row's start side.
        QTextOption dates(option.direction == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
        // Without a fixed direction, a right to left context could reorder the two dates around
        // the arrow and make the new end look like the old one.
        dates.setTextDirection(Qt::LeftToRight);
        p->drawText(QRectF(box.toRect().adjusted(10, 28, -10, -4)),
            shortEnd(item.oldEnd) + u"  →  "_s + shortEnd(item.newEnd), dates);
        p->restore();
    }
};

} // namespace

// The layout has to exist before the closing render() call, because that call adds the first view
// to it. The signals are connected before it as well, so no change of the flow after the first
// build is missed.
CompensationPage::CompensationPage(SessionContext& session, QString routerName, QWidget* parent)
    : PageFrame(translate("comp_tool_title"), parent), m_flow(session), m_routerName(std::move(routerName))
{
    setObjectName(u"compensationPage"_s);
    auto* host = new QWidget;
    // Child widgets inherit this direction unless they set their own, which is why the digits, the
    // router name and the language dependent lines each override it.
    host->setLayoutDirection(Qt::RightToLeft);
    m_layout = new QVBoxLayout(host);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setBody(host);
    // Going back is refused while a preview or apply runs.
    AppNavigator::setPopGuard(this, [this] { return m_flow.mayLeave(); });
    connect(&m_flow, &CompensationFlow::changed, this, &CompensationPage::render);
    connect(&m_flow, &CompensationFlow::jobDone, this, [] { showToast(translate("comp_done")); });
    render();
}

// Starts the job polling on the first show only; m_started keeps later shows, such as returning to
// the page, from starting a second poll.
void CompensationPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The zero timer lets the show event finish before polling begins. With the page as context
    // object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The page is passed as a parameter instead of being captured, because parameters are
        // copied into the coroutine's frame while the captures of this temporary lambda would be
        // gone after the first suspension.
        detach([](QPointer<CompensationPage> page) -> QCoro::Task<> {
            if (page)
                co_await page->m_flow.pollJob();
        }(this));
    });
}

// Used by the form and the progress view. An empty router name leaves out its line instead of
// keeping a blank one.
QWidget* CompensationPage::headerCard()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainTextLabel(translate("comp_tool_title"), 15, 800, appColors().text));
    if (!m_routerName.isEmpty()) {
        auto* name = plainTextLabel(m_routerName, 12, 600, appColors().secondaryText);
        name->setFont(agentMonoFont(12));
        // Keeps a name with digits or punctuation in its written order inside the right to left
        // page.
        name->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(name);
    }
    return compCard(box, u"compHeader"_s);
}

// Runs on each change of the flow. While the form is on screen and stays the stage, only the
// preview button, error, amount, template visibility and reset button are updated, so focus,
// cursor and scroll position survive. These widgets are found by object name, so the names must
// match those given in buildForm(). A true "rebuildForm" property forces a full rebuild once.
void CompensationPage::render()
{
    // The form keeps its fields while typing; every other change rebuilds the view.
    if (m_built && m_flow.stage() == CompensationStage::form && m_shownStage == CompensationStage::form && m_view
        && !property("rebuildForm").toBool()) {
        if (auto* preview = m_view->findChild<GradientButton*>(u"compPreview"_s)) {
            preview->setBusy(m_flow.busy());
            preview->setText(translate(m_flow.busy() ? "comp_loading" : "comp_preview_btn"));
        }
        if (auto* error = m_view->findChild<QWidget*>(u"compErrorHost"_s)) {
            auto* layout = error->layout();
            // takeAt() hands the layout item over to the caller, and deleting the item does not
            // delete its widget, so both are deleted here. Afterwards the host is empty, and it
            // stays that way if the flow has no error.
            while (QLayoutItem* item = layout->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            if (m_flow.errorText())
                layout->addWidget(compErrorBox(*m_flow.errorText()));
        }
        // The text is set only when it differs, because setText() would otherwise move the cursor
        // at each keystroke. It also does not emit textEdited, so the value is not sent back to
        // the flow.
        if (auto* amount = m_view->findChild<QLineEdit*>(u"compAmount"_s);
            amount && amount->text() != m_flow.amountText()) {
            amount->setText(m_flow.amountText());
            amount->setCursorPosition(int(amount->text().size()));
        }
        if (auto* templateHost = m_view->findChild<QWidget*>(u"compTemplateHost"_s))
            templateHost->setVisible(m_flow.sendMessage());
        // Resetting is offered only when the server supplied a template and the current text
        // differs from it.
        if (auto* reset = m_view->findChild<QWidget*>(u"compTemplateReset"_s))
            reset->setVisible(!m_flow.serverTemplate().isEmpty() && m_flow.templateText() != m_flow.serverTemplate());
        return;
    }
    setProperty("rebuildForm", false);
    // The change may come from a button inside the old view, such as back or apply. Deleting it at
    // once would destroy the button while its click is still being handled, so removal waits for
    // the event loop.
    if (m_view)
        m_view->deleteLater();
    // Remembered so the next call can tell whether the view on screen is already the form.
    m_shownStage = m_flow.stage();
    switch (m_flow.stage()) {
    case CompensationStage::form:
        m_view = buildForm();
        break;
    case CompensationStage::preview:
        m_view = buildPreview();
        break;
    case CompensationStage::progress:
        m_view = buildProgress();
        break;
    case CompensationStage::stopped:
        m_view = buildEnd(true);
        break;
    case CompensationStage::result:
        m_view = buildEnd(false);
        break;
    }
    m_built = true;
    m_layout->addWidget(m_view);
}

// Builds the form from the flow's current values, so returning from the preview shows what was
// entered before. Each input writes straight back to the flow, which makes the flow the one place
// the request reads from.
QWidget* CompensationPage::buildForm()
{
    const AppColors& c = appColors();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"compForm"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so wrapped texts break to fit; the horizontal scroll
    // bar is off and could not reveal anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 12, 14, 20);
    column->setSpacing(10);
    column->addWidget(headerCard());
    column->addWidget(compLine(compText("comp_intro"), QColor(0x3B, 0x82, 0xF6)));
    column->addWidget(plainTextLabel(compText("comp_amount_label"), 13, 800, c.text));
    auto* amountRow = new QHBoxLayout;
    auto* amount = new QLineEdit(m_flow.amountText());
    amount->setObjectName(u"compAmount"_s);
    amount->setMaxLength(3);
    amount->setAlignment(Qt::AlignCenter);
    amount->setLayoutDirection(Qt::LeftToRight);
    amount->setInputMethodHints(Qt::ImhDigitsOnly);
    // Accepts an empty field up to "999". The empty case must stay allowed, or the user could not
    // clear the field to type a new number. Any narrower limit is not applied by the field itself.
    amount->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), amount));
    amount->setFont(agentMonoFont(18, 800));
    amount->setMinimumHeight(46);
    amount->setMaximumWidth(110);
    // textEdited fires for the user's input only, unlike textChanged, so the amount written by
    // render() does not loop back here.
    connect(amount, &QLineEdit::textEdited, this, [this](const QString& text) { m_flow.setAmountText(text); });
    amountRow->addWidget(amount);
    // The chosen unit's accent slides over in 160 ms.
    auto* units = new SegmentedSwitch({u"days"_s, u"hours"_s}, {compText("comp_days"), compText("comp_hours")},
        m_flow.unit(), std::chrono::milliseconds(160), body);
    units->setObjectName(u"compUnit"_s);
    units->setMinimumHeight(46);
    // The signal delivers the key, "days" or "hours", not the translated label, so the flow's unit
    // does not depend on the language.
    connect(units, &SegmentedSwitch::chosen, this, [this](const QString& unit) {
        playHaptic(HapticKind::selectionClick);
        m_flow.setUnit(unit);
    });
    amountRow->addWidget(units, 1);
    column->addLayout(amountRow);
    column->addWidget(plainTextLabel(compText("comp_max_hint"), 11.5, 500, c.secondaryText));

    auto* sendBox = new QWidget;
    auto* sendColumn = new QVBoxLayout(sendBox);
    sendColumn->setContentsMargins(0, 0, 0, 0);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(plainTextLabel(compText("comp_send_label"), 13.5, 800, c.text), 1);
    auto* send = new AppSwitch;
    send->setObjectName(u"compSend"_s);
    send->setChecked(m_flow.sendMessage());
    // Connected after the initial setChecked(), so building the form does not report a change to
    // the flow.
    connect(send, &QAbstractButton::toggled, this, [this](bool on) { m_flow.setSendMessage(on); });
    sendRow->addWidget(send);
    sendColumn->addLayout(sendRow);
    sendColumn->addWidget(
        alignToLanguageStart(wrappedTextLabel(compText("comp_send_hint"), 11.5, 500, c.secondaryText)));
    column->addWidget(compCard(sendBox, u"compSendCard"_s));

    auto* templateHost = new QWidget;
    templateHost->setObjectName(u"compTemplateHost"_s);
    auto* templateColumn = new QVBoxLayout(templateHost);
    templateColumn->setContentsMargins(0, 0, 0, 0);
    auto* templateTop = new QHBoxLayout;
    templateTop->addWidget(plainTextLabel(compText("comp_template_label"), 13, 800, c.text), 1);
    auto* reset = new QPushButton(compText("comp_template_reset"));
    reset->setObjectName(u"compTemplateReset"_s);
    reset->setFlat(true);
    reset->setVisible(!m_flow.serverTemplate().isEmpty() && m_flow.templateText() != m_flow.serverTemplate());
    templateTop->addWidget(reset);
    templateColumn->addLayout(templateTop);
    auto* editor = new TextArea;
    editor->setPlainText(m_flow.templateText());
    editor->setObjectName(u"compTemplate"_s);
    editor->setPlaceholderText(compText("comp_template_hint"));
    editor->setLayoutDirection(Qt::RightToLeft);
    editor->setMinimumHeight(4 * 20);
    editor->setMaximumHeight(8 * 22);
    // Connected after the first setPlainText() for the same reason: filling the editor must not
    // count as an edit.
    connect(editor, &QTextEdit::textChanged, this, [this, editor] { m_flow.setTemplateText(editor->toPlainText()); });
    // Reset changes only the editor; the resulting textChanged carries the server's text on to the
    // flow. The template is read at the time of the click, so a later loaded one is used.
    connect(reset, &QAbstractButton::clicked, this, [this, editor] { editor->setPlainText(m_flow.serverTemplate()); });
    templateColumn->addWidget(editor);
    // Wrapped: on one line the hint would widen the whole form past the window.
    templateColumn->addWidget(wrappedTextLabel(compText("comp_template_hint"), 11, 500, c.secondaryText));
    templateHost->setVisible(m_flow.sendMessage());
    column->addWidget(templateHost);

    // The host is added even without an error, as an empty widget, so render() has a fixed place
    // to show one later without rebuilding the form.
    auto* errorHost = new QWidget;
    errorHost->setObjectName(u"compErrorHost"_s);
    auto* errorLayout = new QVBoxLayout(errorHost);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    if (m_flow.errorText())
        errorLayout->addWidget(compErrorBox(*m_flow.errorText()));
    column->addWidget(errorHost);

    auto* preview = new GradientButton(compText(m_flow.busy() ? "comp_loading" : "comp_preview_btn"));
    preview->setObjectName(u"compPreview"_s);
    preview->setIconGlyph(Icon::search);
    preview->setBusy(m_flow.busy());
    // Focus is taken from the amount field and from whichever child of the page still has it, such
    // as the template editor, before the request starts. The captured field belongs to the same
    // view as the button, so it lives as long as this connection can fire.
    connect(preview, &QAbstractButton::clicked, this, [this, amount] {
        amount->clearFocus();
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        detach(m_flow.requestPreview());
    });
    column->addWidget(preview);
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Shows what an apply would cover: the counts, the skipped users, those marked as crossing, a
// sample message and the list of items. The view is rebuilt on every change in this stage,
// including when busy turns on or off, so the buttons read their state once here.
QWidget* CompensationPage::buildPreview()
{
    const AppColors& c = appColors();
    // If the flow has no preview, an empty one is used: the summary counts 0 items and the apply
    // button is disabled.
    const CompensationPreview preview = m_flow.previewData().value_or(CompensationPreview{});
    auto* view = new QWidget;
    view->setObjectName(u"compPreviewView"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    auto* summary = new QWidget;
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    auto* summaryText
        = plainTextLabel(placeholder(compText("comp_summary"),
                             {{"{n}", QString::number(preview.items.size())}, {"{amount}", preview.amountText}}),
            14, 800, c.text);
    summaryText->setObjectName(u"compSummary"_s);
    summaryText->setWordWrap(true);
    summaryColumn->addWidget(summaryText);
    summaryColumn->addWidget(plainTextLabel(
        placeholder(compText("comp_skipped"),
            {{"{expired}", QString::number(preview.expired)}, {"{disabled}", QString::number(preview.disabled)},
                {"{unlimited}", QString::number(preview.unlimited)}}),
        12, 600, c.secondaryText));
    column->addWidget(compCard(summary, u"compSummaryCard"_s));
    if (preview.crossing > 0) {
        auto* cross = new QWidget;
        auto* crossColumn = new QVBoxLayout(cross);
        crossColumn->setContentsMargins(0, 0, 0, 0);
        crossColumn->addWidget(
            compLine(placeholder(compText("comp_cross_title"), {{"{n}", QString::number(preview.crossing)}}),
                agentAmber(), Icon::warning));
        crossColumn->addWidget(compLine(compText("comp_cross_explain"), c.secondaryText));
        column->addWidget(compCard(cross, u"compCrossCard"_s, agentAmber()));
    }
    // The sample message appears only when there is at least one item and sending is switched on;
    // with no items the notice takes its place.
    if (preview.items.isEmpty()) {
        auto* none = plainTextLabel(compText("comp_none"), 13, 700, c.secondaryText);
        none->setObjectName(u"compNone"_s);
        column->addWidget(none);
    } else if (m_flow.sendMessage()) {
        auto* message = new QWidget;
        auto* messageColumn = new QVBoxLayout(message);
        messageColumn->setContentsMargins(0, 0, 0, 0);
        messageColumn->addWidget(plainTextLabel(compText("comp_msg_preview"), 12.5, 800, c.text));
        auto* text = wrappedTextLabel(m_flow.messagePreview(), 12.5, 500, c.text);
        text->setObjectName(u"compMessagePreview"_s);
        text->setLayoutDirection(Qt::RightToLeft);
        text->setAlignment(Qt::AlignRight);
        messageColumn->addWidget(text);
        column->addWidget(compCard(message, u"compMessageCard"_s));
    }
    auto* list = new QListView;
    list->setObjectName(u"compItems"_s);
    list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and reuse the result, which keeps long lists quick to lay out.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    auto* model = new QStringListModel(list);
    QStringList rows;
    rows.reserve(preview.items.size());
    for (const CompensationPreviewItem& item : preview.items)
        rows.append(item.username);
    model->setStringList(rows);
    auto* delegate = new CompensationItemDelegate(list);
    // The delegate draws from this copy; the model's strings mainly give the view its row count.
    // Both come from the same list in the same order, and must be changed together.
    delegate->items = preview.items;
    // A view does not take ownership of its delegate or model; both were created with the list as
    // parent, so they go when the list does.
    list->setItemDelegate(delegate);
    list->setModel(model);
    // The list takes the remaining height and scrolls by itself, so the buttons below stay visible
    // however many items there are.
    column->addWidget(list, 1);

    if (m_flow.errorText())
        column->addWidget(compErrorBox(*m_flow.errorText()));
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(compText("comp_back"));
    back->setObjectName(u"compBack"_s);
    back->setEnabled(!m_flow.busy());
    back->setMinimumHeight(48);
    connect(back, &QAbstractButton::clicked, this, [this] { m_flow.back(); });
    bar->addWidget(back);
    auto* apply = new GradientButton(compText(m_flow.busy() ? "comp_applying" : "comp_apply_btn"));
    apply->setObjectName(u"compApply"_s);
    apply->setIconGlyph(Icon::check);
    apply->setBusy(m_flow.busy());
    apply->setEnabled(!preview.items.isEmpty());
    connect(apply, &QAbstractButton::clicked, this, [this] { detach(confirmAndApply()); });
    bar->addWidget(apply, 1);
    column->addLayout(bar);
    return view;
}

// Asks for confirmation, then starts the apply. The page may be closed while the dialog is open,
// so the guarded pointer is checked before any member is used again. The question shows the
// numbers of a copied preview, while applyConfirmed() takes no arguments and works on what the
// flow holds at that moment.
QCoro::Task<> CompensationPage::confirmAndApply()
{
    QPointer<CompensationPage> self(this);
    // Checked again here in addition to the button's state, so an empty preview or a running
    // operation never reaches the dialog.
    if (!m_flow.previewData() || m_flow.previewData()->items.isEmpty() || m_flow.busy())
        co_return;
    const CompensationPreview preview = *m_flow.previewData();
    auto asking = showConfirmDialog(this, appColors().accent, Icon::eventAvailable,
        placeholder(compText("comp_confirm"),
            {{"{n}", QString::number(preview.items.size())}, {"{amount}", preview.amountText}}),
        compText("comp_confirm_title"));
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    playHaptic(HapticKind::mediumImpact);
    co_await m_flow.applyConfirmed();
}

// Rebuilt from the flow at each change, so nothing here updates itself. Without a ratio the
// percentage is left out and a LinearProgressBar stands in for the ratio bar.
QWidget* CompensationPage::buildProgress()
{
    const AppColors& c = appColors();
    const std::optional<JsonObject>& job = m_flow.job();
    auto* view = new QWidget;
    view->setObjectName(u"compProgressView"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    column->addWidget(headerCard());
    const std::optional<double> ratio = m_flow.progressRatio();
    auto* labelRow = new QHBoxLayout;
    auto* label = plainTextLabel(m_flow.progressLabel(languageCodeOf()), 13.5, 700, c.text);
    label->setObjectName(u"compProgressLabel"_s);
    labelRow->addWidget(label, 1);
    if (ratio) {
        // Clamped before rounding: 0.426 shows 43%, and a ratio of 1.2 shows 100%.
        auto* percent = plainTextLabel(
            QString::number(std::lround(std::clamp(*ratio, 0.0, 1.0) * 100)) + u"%"_s, 13.5, 800, c.accent);
        percent->setObjectName(u"compPercent"_s);
        labelRow->addWidget(percent);
    }
    column->addLayout(labelRow);
    // The casts give both branches the common type that the conditional operator needs.
    QWidget* bar = ratio ? static_cast<QWidget*>(new CompensationRatioBar(std::clamp(*ratio, 0.0, 1.0)))
                         : static_cast<QWidget*>(new LinearProgressBar);
    bar->setObjectName(u"compBar"_s);
    column->addWidget(bar);
    // The flow's offset is added to the job's own count: 12 done with an offset of 30 shows 42.
    auto* done = plainTextLabel(
        placeholder(compText("comp_res_done"), {{"{n}", QString::number(jobCount(job, "done") + m_flow.doneOffset())}}),
        13, 700, c.success);
    done->setObjectName(u"compDone"_s);
    column->addWidget(done);
    // The changed count is shown only while the offset is 0, whereas the failed count below is
    // shown with any offset.
    if (jobCount(job, "changed") > 0 && m_flow.doneOffset() == 0)
        column->addWidget(
            compLine(placeholder(compText("comp_res_changed"), {{"{n}", QString::number(jobCount(job, "changed"))}}),
                agentAmber()));
    if (jobCount(job, "failed") > 0)
        column->addWidget(
            compLine(placeholder(compText("comp_res_failed"), {{"{n}", QString::number(jobCount(job, "failed"))}}),
                agentAmber()));
    // One missed poll is enough to replace the usual note with the offline one; it returns once
    // the flow's counter is back at 0.
    auto* note = m_flow.missedPolls() == 0 ? compLine(compText("comp_prog_note"), QColor(0x3B, 0x82, 0xF6))
                                           : compLine(compText("comp_prog_offline"), agentAmber(), Icon::cloudOff);
    note->setObjectName(u"compNote"_s);
    column->addWidget(note);
    column->addStretch(1);
    return view;
}

// Serves both final stages. A stopped job gets the reason, the done count and, if possible, a
// button to finish the rest; a completed one gets the message counts and a button for a new round.
QWidget* CompensationPage::buildEnd(bool stopped)
{
    const AppColors& c = appColors();
    // A missing result is read as an empty object, so the view can still be built.
    const JsonObject result = m_flow.jobResult().value_or(JsonObject{});
    const auto count = [&](std::string_view key) { return intFromNumberOrText(member(result, key)); };
    auto* view = new QWidget;
    view->setObjectName(stopped ? u"compStoppedView"_s : u"compResultView"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(10);
    auto* mark = new IconLabel(stopped ? Icon::warning : Icon::checkCircle, 46);
    mark->setColor(stopped ? agentAmber() : c.success);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    const QString doneText = placeholder(compText("comp_res_done"), {{"{n}", QString::number(count("done"))}});
    auto* title = plainTextLabel(stopped ? compText("comp_stopped_title") : doneText, 16, 800, c.text);
    title->setObjectName(u"compEndTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    if (stopped) {
        const QString error = m_flow.job() ? textOf(member(*m_flow.job(), "error")) : QString();
        // An unknown code, an empty one or a missing job ends at the generic text, so a new code
        // from the backend still gives a readable reason.
        const char* key = error == u"router_timeout" ? "comp_err_timeout"
            : error == u"router_lost"                ? "comp_err_lost"
            : error == u"stalled"                    ? "comp_err_stalled"
            : error == u"router_unreachable"         ? "comp_err_unreachable"
                                                     : "comp_err_generic";
        auto* why = compLine(compText(key), agentAmber(), Icon::warning);
        why->setObjectName(u"compStopReason"_s);
        column->addWidget(why);
        auto* done = plainTextLabel(doneText, 13, 700, c.success);
        done->setObjectName(u"compDone"_s);
        column->addWidget(done);
    } else if (count("changed") > 0 && m_flow.doneOffset() == 0) {
        column->addWidget(compLine(
            placeholder(compText("comp_res_changed"), {{"{n}", QString::number(count("changed"))}}), agentAmber()));
    }
    if (count("failed") > 0)
        column->addWidget(compLine(
            placeholder(compText("comp_res_failed"), {{"{n}", QString::number(count("failed"))}}), agentAmber()));
    if (stopped) {
        column->addWidget(compLine(compText("comp_finish_hint"), QColor(0x3B, 0x82, 0xF6)));
        if (m_flow.errorText())
            column->addWidget(compErrorBox(*m_flow.errorText()));
        // The flow decides whether the rest can be finished; otherwise the stopped view offers
        // closing only.
        if (m_flow.canFinishRest()) {
            auto* finish = new GradientButton(compText("comp_finish_rest"));
            finish->setObjectName(u"compFinishRest"_s);
            finish->setBusy(m_flow.busy());
            connect(finish, &QAbstractButton::clicked, this, [this] { detach(m_flow.finishRest()); });
            column->addWidget(finish);
        }
    } else {
        const JsonObject* messages = objectIfAny(result, "messages");
        const JsonObject noMessages;
        // Both choices are objects that live until the function returns, so the reference stays
        // valid and nothing is copied.
        const JsonObject& m = messages ? *messages : noMessages;
        QWidget* line = nullptr;
        if (isJsonTrue(member(m, "off"))) {
            line = compLine(compText("comp_res_msgs_off"), c.secondaryText);
        } else {
            line = compLine(placeholder(compText("comp_res_msgs"),
                                {{"{queued}", QString::number(intFromNumberOrText(member(m, "queued")))},
                                    {"{waiting}", QString::number(intFromNumberOrText(member(m, "waiting")))},
                                    {"{nophone}", QString::number(intFromNumberOrText(member(m, "no_phone")))}}),
                c.secondaryText);
        }
        line->setObjectName(u"compMessages"_s);
        column->addWidget(line);
        // Warns only when "linked" is present and is a real false. A missing value or another type
        // gives no warning, and neither does sending that is off.
        if (!isJsonTrue(member(m, "off")) && member(m, "linked") && member(m, "linked")->is_bool()
            && !member(m, "linked")->get_bool())
            column->addWidget(compLine(compText("comp_res_not_linked"), agentAmber(), Icon::warning));
    }
    auto* closeButton = new QPushButton(compText("comp_close"));
    closeButton->setObjectName(u"compClose"_s);
    closeButton->setMinimumHeight(46);
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        // The navigator is looked up at the click and may be absent, in which case closing does
        // nothing.
        if (AppNavigator* navigator = AppNavigator::of(this))
            navigator->popPage(this);
    });
    // A new round can be started only after a completed job. The close button is added in both
    // branches so that it comes before the new round button.
    if (!stopped) {
        auto* again = new QPushButton(compText("comp_new_round"));
        again->setObjectName(u"compNewRound"_s);
        again->setFlat(true);
        connect(again, &QAbstractButton::clicked, this, [this] { m_flow.newRound(); });
        column->addWidget(closeButton);
        column->addWidget(again);
    } else {
        column->addWidget(closeButton);
    }
    column->addStretch(1);
    return view;
}

} // namespace orvex
