/*
 * Puts together the settings sheet of the live chart, the picker of a new feeder and the label
 * dialog, and writes what is chosen there to a LiveTrafficModel. The model holds the state: an
 * edit goes to it first, and the sheet's lists are then thrown away and rebuilt from it.
 * openGraphSettings sets the search pointer and places the lists, so it has to do its work before
 * the sheet's methods run. Sheets and dialogs are awaited by coroutines, and the sheet or the
 * model may go away meanwhile, so both are held by QPointer and tested again after a wait.
 */
#include "app/traffic/ui/graph_settings_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/form_fields.h"
#include "app/kit/haptics.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/traffic/live_traffic_model.h"
#include "app/traffic/ui/traffic_look.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Takes the platform's fixed-pitch font. Pixel sizes are whole numbers, so a fractional `px` is
// rounded: 12.5 gives 13.
QFont monoFont(qreal px, int weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Appends both labels to `into` itself, so the place of the call decides where the section stands
// in the sheet.
QLabel* sectionHead(const QString& title, const QString& hint, QVBoxLayout* into)
{
    QLabel* head = plainTextLabel(title, 14, 800, appColors().text);
    into->addWidget(head);
    QLabel* sub = wrappedTextLabel(hint, 11.5, 500, appColors().secondaryText);
    into->addWidget(sub);
    return head;
}

// The drag handle and the title with its icon.
QWidget* sheetTitle(const QString& title)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 4);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new IconLabel(Icon::showChart, 20);
    icon->setColor(appColors().accent);
    row->addWidget(icon);
    row->addWidget(plainTextLabel(title, 16, 900, appColors().text), 1);
    column->addLayout(row);
    return box;
}

// A sheet's scrolling column, its frame with the given extent.
BottomSheetFrame* sheetFrame(QWidget* content, const SheetExtent& extent, QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"graphSheetScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width. With the horizontal bar off, this is what
    // makes long hints wrap instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    // Handed back through the reference: callers add their rows to it after the frame is already
    // complete.
    column = new QVBoxLayout(inner);
    column->setContentsMargins(18, 0, 18, 24);
    column->setSpacing(10);
    scroll->setWidget(inner);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* frame = new BottomSheetFrame(trafficSheetColour(), 18);
    frame->setContent(content, scroll);
    frame->setExtent(extent);
    // Opened from the hero, which is laid out left to right: the sheet reads in the language.
    frame->setLayoutDirection(textDirectionOf());
    return frame;
}

// One feeder of the sheet: its label over its interface, the current rate, rename and delete.
class GraphInterfaceRow final : public QWidget
{
public:
    // The row keeps no link to the model. `rate` is the value at construction, so a new rate needs
    // a new row, and the two callbacks are moved straight into the buttons' connections.
    GraphInterfaceRow(const TrafficFeeder& feeder, double rate, std::function<void()> onEdit,
        std::function<void()> onDelete, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(u"graphFeeder-"_s + feeder.name);
        const AppColors& c = appColors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 4, 8);
        row->setSpacing(8);
        // Whatever is not "tx" counts as the received direction, the same split rebuildFeeders
        // uses to choose the rate.
        auto* icon = new IconLabel(feeder.metric == u"tx" ? Icon::arrowDownward : Icon::arrowUpward, 18);
        icon->setColor(c.accent);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* label = plainTextLabel(feeder.displayName(), 13, 800, c.text);
        label->setObjectName(u"feederLabel"_s);
        texts->addWidget(label);
        QLabel* name = plainTextLabel(feeder.name, 11, 500, c.secondaryText);
        // Set explicitly, so the name does not inherit a right-to-left direction from the sheet's
        // frame.
        name->setLayoutDirection(Qt::LeftToRight);
        texts->addWidget(name);
        row->addLayout(texts, 1);
        // Without a positive rate no label is made at all; the stretch on the texts keeps the
        // buttons at the row's end.
        if (rate > 0) {
            QLabel* value = plainTextLabel(formatFeederRowRate(rate), 12.5, 800, trafficGreen());
            value->setObjectName(u"feederRate"_s);
            row->addWidget(value);
        }
        auto* edit = new IconButton(Icon::edit, 18);
        edit->setObjectName(u"feederEdit"_s);
        edit->setToolTip(translate("graph_feeder_label"));
        connect(edit, &QAbstractButton::clicked, this, std::move(onEdit));
        row->addWidget(edit);
        auto* remove = new IconButton(Icon::trash, 18);
        remove->setObjectName(u"feederDelete"_s);
        remove->setColor(trafficRed());
        remove->setToolTip(translate("delete"));
        connect(remove, &QAbstractButton::clicked, this, std::move(onDelete));
        row->addWidget(remove);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(trafficNeutralBorder(), 0.6));
        p.setBrush(appColors().card);
        // The half-pixel inset keeps the 0.6 wide outline inside the widget: its outer edge lies
        // at 0.5 - 0.3 = 0.2.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// ---- pick row --------------------------------------------------------------------------------

InterfacePickRow::InterfacePickRow(const RouterInterface& iface, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_iface(iface), m_selected(selected)
{
    setObjectName(u"pick-"_s + iface.name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A repaint is enough for a new theme, because paintEvent reads its colours afresh.
    repaintOnThemeChange(this);
}

// `disabled` is tested before `running`, so an interface with both set reads as disabled.
// statusColour tests in the same order; change both together or the word and its colour disagree.
QString InterfacePickRow::statusWord() const
{
    if (m_iface.disabled)
        return translate("disabled");
    return translate(m_iface.running ? "status_up" : "status_down");
}

QColor InterfacePickRow::statusColour() const
{
    if (m_iface.disabled)
        return trafficRed();
    return m_iface.running ? trafficGreen() : trafficGrey();
}

// Must agree with paintEvent: with a type, the second line starts at 8 + 20 = 28 and ends at 44,
// which leaves 10 of the 54 below it. The vertical policy is Fixed, so this height is what the row
// gets in a layout.
QSize InterfacePickRow::sizeHint() const
{
    return {280, m_iface.type.isEmpty() ? 44 : 54};
}

// Positions are worked out as if the row read left to right, and `logical` mirrors each rectangle
// when it reads right to left. Anything new drawn here has to pass through `logical` too.
void InterfacePickRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    if (m_selected) {
        p.setPen(QPen(c.accent, 1.2));
        p.setBrush(style::withAlpha(c.accent, 0.08));
    } else {
        p.setPen(QPen(trafficNeutralBorder(), 0.6));
        p.setBrush(style::withAlpha(c.card, isDown() ? 0.6 : 1));
    }
    p.drawRoundedRect(box, 12, 12);
    const QColor status = statusColour();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a row 280 wide the dot spans 14 to 22; mirrored, it starts at 280 - 22 = 258.
    const auto logical
        = [&](const QRectF& r) { return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r; };
    // The dot with a soft glow of its own colour.
    const QRectF dot = logical(QRectF(14, height() / 2.0 - 4, 8, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(status, 0.25));
    p.drawEllipse(dot.adjusted(-3, -3, 3, 3));
    p.setBrush(status);
    p.drawEllipse(dot);

    const QFont wordFont = appFont(11, 800);
    const QString word = statusWord();
    const qreal wordWidth = QFontMetricsF(wordFont).horizontalAdvance(word);
    const qreal checkWidth = m_selected ? 24 : 0;
    const qreal textLeft = 32;
    // Works inward from the far edge: margin, check, status word, gap. In a selected row 280 wide
    // with a word of 40, this is 280 - 14 - 24 - 40 - 10 = 192, so the name gets 160.
    const qreal textRight = width() - 14 - checkWidth - wordWidth - 10;
    const QFont nameFont = monoFont(13, 700);
    p.setFont(nameFont);
    p.setPen(c.text);
    const qreal nameTop = m_iface.type.isEmpty() ? (height() - 18) / 2.0 : 8;
    const QString name = QFontMetricsF(nameFont).elidedText(m_iface.name, Qt::ElideRight, textRight - textLeft);
    p.drawText(logical(QRectF(textLeft, nameTop, textRight - textLeft, 18)), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!m_iface.type.isEmpty()) {
        p.setFont(appFont(10.5, 500));
        p.setPen(c.secondaryText);
        p.drawText(logical(QRectF(textLeft, nameTop + 20, textRight - textLeft, 16)), Qt::AlignLeft | Qt::AlignVCenter,
            m_iface.type);
    }
    p.setFont(wordFont);
    p.setPen(status);
    p.drawText(
        logical(QRectF(width() - 14 - checkWidth - wordWidth, 0, wordWidth + 1, height())), Qt::AlignCenter, word);
    // In a row 280 wide the check spans 248 to 268 while the word's text ends at 242; the 24
    // reserved in `checkWidth` keeps them apart.
    if (m_selected)
        paintIcon(p, logical(QRectF(width() - 12 - 20, height() / 2.0 - 10, 20, 20)), Icon::check, c.accent, 20);
}

// ---- search ----------------------------------------------------------------------------------

InterfaceSearch::InterfaceSearch(QList<RouterInterface> interfaces, QString selected, QWidget* parent)
    : QWidget(parent),
      m_interfaces(std::move(interfaces)),
      m_selected(std::move(selected)),
      m_field(new DecoratedTextField(fieldDecoration(translate("graph_search_interface"), Icon::search))),
      m_list(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_field->setObjectName(u"graphSearch"_s);
    m_field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    auto* clear = new IconButton(Icon::close, 18);
    clear->setObjectName(u"graphSearchClear"_s);
    clear->hide();
    m_clear = clear;
    m_field->setTrailing(clear);
    // Clearing the text fires textChanged, which hides this button and rebuilds the list, so
    // nothing more is needed here.
    connect(clear, &QAbstractButton::clicked, this, [this] { m_field->lineEdit()->clear(); });
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is not trimmed here but is in rebuild: typing only blanks shows the button
        // while the list still shows the hint.
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    column->addWidget(m_field);
    m_list->setSpacing(6);
    column->addLayout(m_list);
    // The first fill is explicit, since textChanged has not fired yet.
    rebuild();
}

// Leaves the typed query alone: rebuild reads it from the field again and filters the new list by
// it.
void InterfaceSearch::setInterfaces(QList<RouterInterface> interfaces, QString selected)
{
    m_interfaces = std::move(interfaces);
    m_selected = std::move(selected);
    rebuild();
}

// Read back from the layout, so the order is the one on screen. The hint and the "no match" label
// fail the cast and are skipped, which makes the result empty while nothing is typed.
QList<InterfacePickRow*> InterfaceSearch::rows() const
{
    QList<InterfacePickRow*> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* row = qobject_cast<InterfacePickRow*>(m_list->itemAt(i)->widget()))
            out.append(row);
    return out;
}

void InterfaceSearch::rebuild()
{
    // A pick in the settings sheet comes back here from inside a row's own clicked signal (picked,
    // choose, rebuildCurrent, setInterfaces). A discarded row therefore has to outlive that
    // signal.
    discardLayoutItems(m_list);
    const QString query = m_field->text();
    if (query.trimmed().isEmpty()) {
        // The number is that of the whole list, not of matches: with 12 interfaces, "%d" becomes
        // "12".
        QLabel* hint
            = wrappedTextLabel(translate("graph_type_to_search").replace(u"%d"_s, QString::number(m_interfaces.size())),
                12, 600, appColors().secondaryText);
        hint->setObjectName(u"graphTypeToSearch"_s);
        m_list->addWidget(hint);
        return;
    }
    const QList<RouterInterface> matches = filterInterfaces(m_interfaces, query);
    if (matches.isEmpty()) {
        QLabel* none = wrappedTextLabel(translate("graph_no_match"), 12, 600, appColors().secondaryText);
        none->setObjectName(u"graphNoMatch"_s);
        m_list->addWidget(none);
        return;
    }
    for (const RouterInterface& i : matches) {
        auto* row = new InterfacePickRow(i, i.name == m_selected);
        // The name is copied into the lambda, because `matches` is gone by the time the row is
        // clicked.
        connect(row, &QAbstractButton::clicked, this, [this, name = i.name] { emit picked(name); });
        m_list->addWidget(row);
    }
}

// ---- main sheet ------------------------------------------------------------------------------

GraphSettingsSheet::GraphSettingsSheet(LiveTrafficModel& model, QWidget* parent)
    : QWidget(parent), m_model(&model), m_search(nullptr), m_current(new QVBoxLayout), m_feeders(new QVBoxLayout)
{
    // The sheet is not usable yet: m_search is still null and neither list is in a layout.
    // openGraphSettings has to supply these before rebuildCurrent, which uses m_search without a
    // test.
    setObjectName(u"graphSettingsSheet"_s);
}

// Refreshes the search as well as the current row, so one call is enough after the main interface
// changes. With the model gone it only empties the row's layout.
void GraphSettingsSheet::rebuildCurrent()
{
    discardLayoutItems(m_current);
    if (!m_model)
        return;
    const QList<RouterInterface> sorted = sortedRouterInterfaces(m_model->inputs().interfaces);
    // This changes the search's rows but not its text, so it does not fire textChanged, which is
    // connected to this method, and cannot loop.
    m_search->setInterfaces(sorted, m_model->interfaceName());
    // The current interface stands above the search while nothing is typed.
    m_current->setSpacing(6);
    // Once something is typed the current interface appears only among the matches, where its row
    // is marked as selected.
    if (!m_search->field()->text().trimmed().isEmpty())
        return;
    for (const RouterInterface& i : sorted) {
        if (i.name == m_model->interfaceName()) {
            // No click is connected, so this row only displays. The object name set next replaces
            // the "pick-" one and tells it apart from the same interface's row in the search.
            auto* row = new InterfacePickRow(i, true);
            row->setObjectName(u"graphCurrent"_s);
            m_current->addWidget(row);
        }
    }
}

// Runs after each edit of the feeders here and on every change of their rates, replacing the rows
// whole. State kept in a row would be lost at the next sample, so it belongs in the model.
void GraphSettingsSheet::rebuildFeeders()
{
    discardLayoutItems(m_feeders);
    if (!m_model)
        return;
    m_feeders->setSpacing(6);
    if (m_model->feeders().isEmpty()) {
        QLabel* none = plainTextLabel(translate("graph_no_feeders"), 12, 600, appColors().secondaryText);
        none->setObjectName(u"graphNoFeeders"_s);
        m_feeders->addWidget(none);
        return;
    }
    QPointer<GraphSettingsSheet> self(this);
    for (const TrafficFeeder& f : m_model->feeders()) {
        // Only the counted direction is shown: a feeder with the metric "tx" gives its transmit
        // rate, any other its receive rate.
        const double rate = f.metric == u"tx" ? m_model->feederTx(f.name) : m_model->feederRx(f.name);
        m_feeders->addWidget(new GraphInterfaceRow(
            f, rate,
            [self, name = f.name] {
                // A click handler cannot wait for the dialog, so the coroutine is started detached
                // and goes on after the handler returns.
                if (self)
                    detach(self->rename(name));
            },
            [self, name = f.name] {
                if (self)
                    self->remove(name);
            }));
    }
}

void GraphSettingsSheet::choose(const QString& name)
{
    if (!m_model)
        return;
    // Picking the interface already in use does not choose it again in the model, but the feeder
    // check and both rebuilds still run.
    if (name != m_model->interfaceName())
        m_model->chooseInterface(name);
    const QList<TrafficFeeder>& feeders = m_model->feeders();
    // The main interface may not be a feeder as well, so a feeder of that name is dropped. That is
    // why both lists are rebuilt below.
    if (std::any_of(feeders.cbegin(), feeders.cend(), [&](const TrafficFeeder& f) { return f.name == name; }))
        m_model->removeFeeder(name);
    rebuildCurrent();
    rebuildFeeders();
}

// `name` is taken by value because the coroutine outlives its caller: a rate change during the
// dialog discards the row whose click supplied it.
QCoro::Task<> GraphSettingsSheet::rename(QString name)
{
    QPointer<GraphSettingsSheet> self(this);
    QString current;
    for (const TrafficFeeder& f : m_model ? m_model->feeders() : QList<TrafficFeeder>{})
        if (f.name == name)
            current = f.label;
    auto asking = askFeederLabel(this, current, name);
    const std::optional<QString> label = co_await asking;
    // `self` has to be tested first, since m_model is a member of the sheet and may be read only
    // while the sheet exists. No label means the dialog was cancelled.
    if (!self || !label || !m_model)
        co_return;
    // The list is read again after the dialog, so changes made while it was open are kept. If the
    // feeder has gone by then, the loop matches nothing and no feeder is added back.
    QList<TrafficFeeder> feeders = m_model->feeders();
    for (TrafficFeeder& f : feeders)
        if (f.name == name)
            f.label = *label;
    m_model->setFeeders(feeders);
    rebuildFeeders();
}

void GraphSettingsSheet::remove(const QString& name)
{
    if (!m_model)
        return;
    // `name` may refer into the lambda of the row that was clicked, so do not read it after
    // rebuildFeeders has discarded that row.
    m_model->removeFeeder(name);
    rebuildFeeders();
}

QCoro::Task<> openGraphSettings(QWidget* context, QPointer<LiveTrafficModel> model)
{
    if (!model || model->inputs().interfaces.isEmpty())
        co_return;
    auto* sheet = new GraphSettingsSheet(*model);
    QVBoxLayout* column = nullptr;
    BottomSheetFrame* frame = sheetFrame(sheet, {0.72, 0.45, 0.95}, column);
    column->addWidget(sheetTitle(translate("graph_settings_title")));
    sectionHead(translate("graph_main_interface"), translate("graph_main_interface_hint"), column);
    column->addLayout(sheet->m_current);
    // Starts with no interfaces; the rebuildCurrent call further down supplies the list and the
    // selected name.
    sheet->m_search = new InterfaceSearch({}, QString());
    QObject::connect(sheet->m_search, &InterfaceSearch::picked, sheet, &GraphSettingsSheet::choose);
    // The search's own handler was connected first and so runs first; this one then shows or hides
    // the current row. With `sheet` as the context object the connection ends with the sheet,
    // which makes the plain pointer in the lambda valid.
    QObject::connect(
        sheet->m_search->field()->lineEdit(), &QLineEdit::textChanged, sheet, [sheet] { sheet->rebuildCurrent(); });
    column->addWidget(sheet->m_search);
    column->addSpacing(8);
    sectionHead(translate("graph_feeder_interfaces"), translate("graph_feeder_hint"), column);
    column->addLayout(sheet->m_feeders);
    auto* add = new QPushButton(translate("graph_add_feeder"));
    add->setObjectName(u"graphAddFeeder"_s);
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(appFont(13, 800));
    // Both "%1" marks, border and text, are filled by the single accent argument.
    add->setStyleSheet(
        u"QPushButton{border:1px solid %1;border-radius:12px;padding:10px;color:%1;background:transparent}"_s.arg(
            appColors().accent.name()));
    QPointer<GraphSettingsSheet> guard(sheet);
    QObject::connect(add, &QPushButton::clicked, sheet, [guard] {
        if (!guard)
            return;
        // The sheet is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, which is destroyed at the
        // end of this statement, long before the coroutine resumes.
        detach([](QPointer<GraphSettingsSheet> s) -> QCoro::Task<> {
            auto adding = addFeederFlow(s, s ? s->m_model : nullptr);
            const bool added = co_await adding;
            // The settings sheet may have closed during the picker or the label dialog, and
            // cancelling either leaves nothing to refresh.
            if (s && added)
                s->rebuildFeeders();
        }(guard));
    });
    column->addWidget(add);
    column->addStretch(1);
    sheet->rebuildCurrent();
    sheet->rebuildFeeders();
    // The feeders' rates follow the samples while the sheet is up.
    QObject::connect(model, &LiveTrafficModel::feederRatesChanged, sheet, [guard] {
        if (guard)
            guard->rebuildFeeders();
    });
    auto shown = showModalBottomSheet(context, frame);
    // Nothing after this wait touches `sheet` or `frame`, which may no longer exist once the route
    // has closed.
    co_await shown;
}

QCoro::Task<bool> addFeederFlow(QWidget* context, QPointer<LiveTrafficModel> model)
{
    if (!model)
        co_return false;
    // Worked out once, before the picker opens; the picker's list does not follow later changes of
    // the model.
    const QList<RouterInterface> candidates
        = feederCandidates(model->inputs().interfaces, model->interfaceName(), model->feeders());
    if (candidates.isEmpty()) {
        showToast(translate("graph_no_more_interfaces"), ToastType::info);
        co_return false;
    }
    // The picker can stay open for long, and the caller's widget is needed again afterwards as the
    // context of the label dialog.
    QPointer<QWidget> caller(context);
    auto* picker = new QWidget;
    picker->setObjectName(u"feederPicker"_s);
    QVBoxLayout* column = nullptr;
    BottomSheetFrame* frame = sheetFrame(picker, {0.65, 0.40, 0.92}, column);
    column->addWidget(sheetTitle(translate("graph_pick_feeder")));
    auto* search = new InterfaceSearch(candidates, QString());
    // Apart from the settings' own search under it, so that the two fields are told apart.
    search->field()->setObjectName(u"feederSearch"_s);
    // The picked name travels as the route's result, so the rest of the flow continues after the
    // wait below and not in this handler.
    QObject::connect(search, &InterfaceSearch::picked, picker,
        [picker](const QString& name) { closeRoute(picker, QVariant(name)); });
    column->addWidget(search);
    column->addStretch(1);
    auto picking = showModalBottomSheet(context, frame);
    const std::optional<QVariant> picked = co_await picking;
    const QString name = picked ? picked->toString() : QString();
    // Closing the picker without a pick ends up here with an empty name.
    if (name.isEmpty() || !model || !caller)
        co_return false;
    auto asking = askFeederLabel(caller, QString(), name);
    const std::optional<QString> label = co_await asking;
    // Cancelling the label drops the picked interface too. `caller` is not tested again, as
    // nothing below uses it.
    if (!label || !model)
        co_return false;
    // Fetched only now, so that feeders changed during the two waits are not overwritten; the new
    // one goes last.
    QList<TrafficFeeder> feeders = model->feeders();
    feeders.append(TrafficFeeder{name, *label, u"tx"_s});
    model->setFeeders(feeders);
    co_return true;
}

// The strings are taken by value, so they stay valid in the coroutine while the dialog is up.
QCoro::Task<std::optional<QString>> askFeederLabel(QWidget* context, QString initial, QString name)
{
    const AppColors& c = appColors();
    auto* dialog = new QWidget;
    dialog->setObjectName(u"feederLabelDialog"_s);
    dialog->setLayoutDirection(textDirectionOf());
    dialog->setFixedWidth(320);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(8);
    column->addWidget(plainTextLabel(translate("graph_feeder_label"), 16, 900, c.text));
    QLabel* iface = plainTextLabel(name, 11, 500, trafficGrey());
    iface->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(iface);
    auto* field = new DecoratedTextField(fieldDecoration(translate("graph_feeder_label_hint"), std::nullopt));
    field->setObjectName(u"feederLabelField"_s);
    field->lineEdit()->setMaxLength(24);
    field->setText(initial);
    column->addWidget(field);
    const auto [cancel, save] = addCancelSaveRow(column, u"feederLabelCancel"_s, u"feederLabelSave"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeRoute(dialog, std::nullopt); });
    // Shared by the save button and the Enter key, so both return the same result.
    const auto done = [dialog, field] { closeRoute(dialog, QVariant(field->text())); };
    QObject::connect(save, &QPushButton::clicked, dialog, done);
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, dialog, done);
    // A zero timer waits for the next turn of the event loop, when the dialog has been handed to
    // showAppDialog. The field is the timer's context, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, field->lineEdit(), [edit = field->lineEdit()] { edit->setFocus(); });
    auto shown = showAppDialog(context, dialog);
    const std::optional<QVariant> result = co_await shown;
    // Cancelled and saved empty are different: an empty string is still a valid QVariant, passes
    // this test and becomes the interface's name.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return feederLabelOrName(result->toString(), name);
}

} // namespace orvex
