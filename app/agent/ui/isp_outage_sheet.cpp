/*
 * Builds the bottom sheet where a user edits a planned connection outage: a cut-off time, a
 * restore time, a list of dates and an on/off switch. The sheet keeps no copy of these values;
 * handlers pass edits to the model, and its changed signal makes render() rebuild the visible
 * content from the model's current state. Picking a time, adding a date and saving are coroutines
 * that wait for a result and check that the sheet still exists before touching it. Loading starts
 * the first time the sheet is shown, and a successful save reports its message and closes the
 * sheet.
 */
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tool_pages.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/date_time_wheel_picker.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A fixed accent that does not come from appColors(), so it stays the same whatever palette the
// other colours are taken from.
const QColor kOutageOrange(0xF9, 0x73, 0x16);

// Wraps content in a rounded, bordered box. The name serves both as object name and as the #id
// selector in the style sheet, which keeps the border off the child widgets, so it must be a valid
// style sheet identifier.
QWidget* outageCard(QWidget* content, const QString& name)
{
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(u"#%1{background:%2;border:1px solid %3;border-radius:16px;}"_s.arg(
        name, appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(content);
    return card;
}

// Makes a large button showing a caption and a time. The button has no text of its own: a layout
// of labels sits on top of it, so those labels must let mouse events through. The value is fixed
// at construction, and a new time appears when render() builds a new tile.
QWidget* outageTimeTile(const QString& label, Icon icon, const QColor& color, const QString& value, bool enabled,
    const QString& name, std::function<void()> onTap)
{
    auto* tile = new QPushButton;
    tile->setObjectName(name);
    tile->setEnabled(enabled);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(84);
    tile->setStyleSheet(u"QPushButton{background:%1;border:1px solid %2;border-radius:14px;}"_s.arg(
        style::withAlpha(color, 0.07).name(QColor::HexArgb), style::withAlpha(color, 0.35).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    auto* top = new QHBoxLayout;
    auto* glyph = new IconLabel(icon, 16);
    glyph->setColor(color);
    // Presses on the icon go straight to the button underneath; the caption and the figure below
    // get the same treatment.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(glyph);
    auto* caption = plainTextLabel(label, 12, 700, appColors().secondaryText);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(caption, 1);
    column->addLayout(top);
    auto* figure = plainTextLabel(value, 26, 800, appColors().text);
    // This replaces the font the label was created with, so size 26 and weight 800 have to be
    // repeated here.
    figure->setFont(agentMonoFont(26, 800));
    figure->setAlignment(Qt::AlignCenter);
    figure->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(figure);
    // Using the tile as context ties the callback's lifetime to the tile, so it goes away when a
    // rebuild deletes the tile.
    QObject::connect(tile, &QAbstractButton::clicked, tile, std::move(onTap));
    return tile;
}

} // namespace

// Connects the model before the first render(), which gives the sheet content even though nothing
// has been loaded yet. Refused and failed both end as error toasts and do not rebuild the content
// themselves.
IspOutageSheet::IspOutageSheet(SessionContext& session, std::function<void(const QString&)> toastOk, QWidget* parent)
    : QWidget(parent), m_model(session), m_toastOk(std::move(toastOk))
{
    setObjectName(u"ispOutageSheet"_s);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(14, 8, 14, 14);
    m_body->setSpacing(10);
    connect(&m_model, &IspOutageModel::changed, this, &IspOutageSheet::render);
    connect(&m_model, &IspOutageModel::refused, this, [](const QString& text) { showToast(text, ToastType::error); });
    connect(&m_model, &IspOutageModel::failed, this, [](const QString& text) { showToast(text, ToastType::error); });
    render();
}

void IspOutageSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once; the flag limits the automatic load to the first time,
    // so showing the sheet again does not start another load.
    if (m_started)
        return;
    m_started = true;
    // The zero timer lets the show event finish before loading begins, and with the sheet as
    // context the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { detach(m_model.loadConfig()); });
}

// Discards the current content and builds a new tree from the model. The header is built every
// time, followed by one of three bodies: spinner, error text or form. Anything that must survive a
// rebuild has to live in the model or the sheet, not in these widgets.
void IspOutageSheet::render()
{
    const AppColors& c = appColors();
    // Deletion is deferred because a rebuild may be triggered from a handler of a widget inside
    // the old content, which must stay valid until that handler returns. On the first call there
    // is nothing to delete.
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    auto* badge = new IconLabel(Icon::eventBusy, 20);
    badge->setColor(kOutageOrange);
    header->addWidget(badge);
    header->addWidget(plainTextLabel(translate("isp_outage_modal_title"), 16, 800, c.text), 1);
    auto* reload = new IconButton(Icon::refresh, 22);
    reload->setObjectName(u"outageReload"_s);
    reload->setToolTip(translate("refresh"));
    // Blocks starting a load from here while a save is running. The state is read at build time,
    // so it takes another render() to enable the button again.
    reload->setEnabled(!m_model.saving());
    connect(reload, &QAbstractButton::clicked, this, [this] { detach(m_model.loadConfig()); });
    header->addWidget(reload);
    auto* close = new IconButton(Icon::close, 22);
    // Closing stays possible during a save, which is why save() checks for the sheet after its
    // wait.
    connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    header->addWidget(close);
    column->addLayout(header);

    // Loading is tested before the error, so a retry shows the spinner even if an earlier error is
    // still set.
    if (m_model.loading()) {
        auto* box = new QVBoxLayout;
        box->addStretch(1);
        box->addWidget(new CircularSpinner(28, 3), 0, Qt::AlignCenter);
        auto* text = plainTextLabel(translate("isp_outage_loading"), 13, 600, c.secondaryText);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        box->addStretch(1);
        column->addLayout(box, 1);
    } else if (m_model.error()) {
        auto* text = wrappedTextLabel(*m_model.error(), 14, 600, c.error);
        text->setObjectName(u"outageError"_s);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // Makes the form follow the viewport's width, so the wrapped hints break to fit it.
        scroll->setWidgetResizable(true);
        auto* form = new QWidget;
        auto* formColumn = new QVBoxLayout(form);
        formColumn->setContentsMargins(0, 0, 0, 0);
        formColumn->setSpacing(10);
        // Read once so that the form controls built in this pass agree on whether they are
        // enabled.
        const bool saving = m_model.saving();

        const OutageBanner banner = m_model.banner();
        const QColor bannerColor = banner == OutageBanner::pppoeOff ? c.error
            : banner == OutageBanner::inactive                      ? c.secondaryText
                                                                    : c.success;
        auto* bannerBox = new QWidget;
        bannerBox->setObjectName(u"outageBanner"_s);
        // The chosen translation key is stored as a property and read back below for the banner
        // text, so the text follows this one choice.
        bannerBox->setProperty("bannerKey",
            banner == OutageBanner::pppoeOff       ? u"isp_outage_banner_pppoe_off"_s
                : banner == OutageBanner::inactive ? u"isp_outage_banner_inactive"_s
                                                   : u"isp_outage_banner_active"_s);
        bannerBox->setAttribute(Qt::WA_StyledBackground, true);
        bannerBox->setStyleSheet(u"#outageBanner{background:%1;border-radius:12px;}"_s.arg(
            style::withAlpha(bannerColor, 0.10).name(QColor::HexArgb)));
        auto* bannerLayout = new QVBoxLayout(bannerBox);
        bannerLayout->setContentsMargins(12, 10, 12, 10);
        bannerLayout->addWidget(agentNoticeLine(banner == OutageBanner::active ? Icon::checkCircle : Icon::warning,
            translate(bannerBox->property("bannerKey").toString()), bannerColor));
        formColumn->addWidget(bannerBox);

        auto* times = new QWidget;
        auto* timesColumn = new QVBoxLayout(times);
        timesColumn->setContentsMargins(0, 0, 0, 0);
        timesColumn->addWidget(agentNoticeLine(Icon::schedule, translate("isp_outage_times_title"), c.text));
        auto* tiles = new QHBoxLayout;
        // The flag passed to pickTime() selects which time is edited: true for the cut-off, false
        // for the restore time in the next tile.
        tiles->addWidget(
            outageTimeTile(translate("isp_outage_disconnect_time"), Icon::powerSettingsNew, c.error,
                formatHm(m_model.downTime()), !saving, u"outageDown"_s, [this] { detach(pickTime(true)); }),
            1);
        tiles->addWidget(outageTimeTile(translate("isp_outage_restore_time"), Icon::playArrow, c.success,
                             formatHm(m_model.upTime()), !saving, u"outageUp"_s, [this] { detach(pickTime(false)); }),
            1);
        timesColumn->addLayout(tiles);
        timesColumn->addWidget(
            alignToLanguageStart(wrappedTextLabel(translate("isp_outage_time_hint"), 11.5, 500, c.secondaryText)));
        formColumn->addWidget(outageCard(times, u"outageTimes"_s));

        auto* dates = new QWidget;
        auto* datesColumn = new QVBoxLayout(dates);
        datesColumn->setContentsMargins(0, 0, 0, 0);
        auto* datesTop = new QHBoxLayout;
        datesTop->addWidget(plainTextLabel(translate("isp_outage_dates_title"), 14, 800, c.text));
        // Counts the whole list, past dates included, which matches the rows drawn below.
        datesTop->addWidget(new AgentChip(QString::number(m_model.dates().size()), kOutageOrange));
        datesTop->addStretch(1);
        auto* add = new QPushButton(translate("isp_outage_add_date"));
        add->setObjectName(u"outageAddDate"_s);
        add->setEnabled(!saving);
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QAbstractButton::clicked, this, [this] { detach(addDate()); });
        datesTop->addWidget(add);
        datesColumn->addLayout(datesTop);
        if (m_model.dates().isEmpty()) {
            auto* none = new QVBoxLayout;
            auto* faded = new IconLabel(Icon::calendarToday, 40);
            faded->setColor(style::withAlpha(c.secondaryText, 0.4));
            none->addWidget(faded, 0, Qt::AlignCenter);
            auto* text = wrappedTextLabel(translate("isp_outage_no_dates"), 12.5, 500, c.secondaryText);
            text->setAlignment(Qt::AlignCenter);
            none->addWidget(text);
            datesColumn->addLayout(none);
        }
        const QString language = languageCodeOf();
        for (const QString& date : m_model.dates()) {
            // The tag drives the whole look of the row: today gets the success colour with a
            // stronger fill and border, past dates turn grey, and the rest use the orange accent.
            const OutageDateTag tag = outageDateTag(date, m_model.today());
            const QColor tone = tag == OutageDateTag::today ? c.success
                : tag == OutageDateTag::past                ? c.secondaryText
                                                            : kOutageOrange;
            auto* row = new QWidget;
            row->setObjectName(u"outageDate"_s);
            // The rows share one object name, so this property tells them apart. The shared name
            // does not mix their colours, because each row carries its own style sheet.
            row->setProperty("date", date);
            row->setAttribute(Qt::WA_StyledBackground, true);
            row->setStyleSheet(u"#outageDate{background:%1;border:1px solid %2;border-radius:10px;}"_s.arg(
                style::withAlpha(tone, tag == OutageDateTag::today ? 0.10 : 0.05).name(QColor::HexArgb),
                style::withAlpha(tone, tag == OutageDateTag::today ? 0.6 : 0.25).name(QColor::HexArgb)));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(10, 6, 6, 6);
            auto* glyph = new IconLabel(Icon::event, 18);
            glyph->setColor(tone);
            rowLayout->addWidget(glyph);
            auto* dateText = plainTextLabel(date, 13.5, 700, tag == OutageDateTag::past ? tone : c.text);
            dateText->setFont(agentMonoFont(13.5, 700));
            rowLayout->addWidget(dateText);
            rowLayout->addWidget(plainTextLabel(weekdayName(date, language), 12, 600, c.secondaryText));
            if (tag == OutageDateTag::today)
                rowLayout->addWidget(new AgentChip(translate("isp_outage_today_tag"), c.success));
            if (tag == OutageDateTag::past)
                rowLayout->addWidget(new AgentChip(translate("isp_outage_past_tag"), c.secondaryText));
            rowLayout->addStretch(1);
            auto* remove = new IconButton(Icon::trash, 18);
            remove->setEnabled(!saving);
            // The date is captured by value because the click comes long after the loop variable
            // is gone.
            connect(remove, &QAbstractButton::clicked, this, [this, date] { m_model.removeDate(date); });
            rowLayout->addWidget(remove);
            // The effect fades the entire row, including the remove button, which still works so
            // that old dates can be deleted.
            if (tag == OutageDateTag::past) {
                auto* faded = new QGraphicsOpacityEffect(row);
                faded->setOpacity(0.6);
                row->setGraphicsEffect(faded);
            }
            datesColumn->addWidget(row);
        }
        formColumn->addWidget(outageCard(dates, u"outageDates"_s));

        auto* switchBox = new QWidget;
        auto* switchColumn = new QVBoxLayout(switchBox);
        switchColumn->setContentsMargins(0, 0, 0, 0);
        auto* switchRow = new QHBoxLayout;
        auto* onIcon = new IconLabel(m_model.enabled() ? Icon::eventAvailable : Icon::eventBusy, 20);
        onIcon->setColor(m_model.enabled() ? c.success : c.secondaryText);
        switchRow->addWidget(onIcon);
        switchRow->addWidget(plainTextLabel(translate("isp_outage_enable_label"), 14, 800, c.text), 1);
        auto* toggle = new AppSwitch;
        toggle->setObjectName(u"outageEnabled"_s);
        toggle->setChecked(m_model.enabled());
        toggle->setEnabled(!saving);
        // Connected after setChecked() so that setting the initial state does not send a change
        // back to the model. The zero timer lets the switch finish its own signal before the model
        // changes, since a resulting rebuild would replace the switch.
        connect(toggle, &QAbstractButton::toggled, this,
            [this](bool on) { QTimer::singleShot(0, this, [this, on] { m_model.setEnabled(on); }); });
        switchRow->addWidget(toggle);
        switchColumn->addLayout(switchRow);
        switchColumn->addWidget(
            alignToLanguageStart(wrappedTextLabel(translate("isp_outage_enable_hint"), 11.5, 500, c.secondaryText)));
        formColumn->addWidget(outageCard(switchBox, u"outageSwitch"_s));

        auto* save = toolSheetButton(translate("isp_outage_save_btn"), Icon::check, kOutageOrange);
        save->setObjectName(u"outageSave"_s);
        save->setEnabled(!saving);
        // The explicit this-> is required: the local button named save hides the method of the
        // same name.
        connect(save, &QAbstractButton::clicked, this, [this] { detach(this->save()); });
        formColumn->addWidget(save);
        // Takes up spare height when the viewport is taller than the form, so the cards stay at
        // the top instead of stretching.
        formColumn->addStretch(1);
        scroll->setWidget(form);
        if (saving) {
            auto* dim = new AgentBusyLayer(form, 0.22);
            dim->show();
        }
        column->addWidget(scroll, 1);
    }
    m_body->addWidget(m_content, 1);
}

// Runs the model's save and closes the sheet only when a message comes back. Without one the sheet
// stays open with the edits still in the model.
QCoro::Task<> IspOutageSheet::save()
{
    QPointer<IspOutageSheet> self(this);
    auto saving = m_model.save();
    const std::optional<QString> message = co_await saving;
    // The sheet, and the model inside it, may be destroyed during the wait, so no member may be
    // touched before this check.
    if (!self || !message)
        co_return;
    // The callback is optional, and calling an empty std::function would throw. It runs before
    // closeRoute() because closing may end the life of the sheet that owns it.
    if (m_toastOk)
        m_toastOk(*message);
    closeRoute(this);
}

// Offers dates from 1 January of last year to 1 January five years ahead; in 2025 that is 1
// January 2024 to 1 January 2030. Cancelling changes nothing. Duplicates are not checked here: the
// picked date goes to the model as it is.
QCoro::Task<> IspOutageSheet::addDate()
{
    QPointer<IspOutageSheet> self(this);
    const QDate today = appClock().now().date();
    DateTimePickerOptions options;
    options.initial = QDateTime(today, QTime(0, 0));
    options.first = QDate(today.year() - 1, 1, 1);
    options.last = QDate(today.year() + 5, 1, 1);
    auto picking = showDateTimePicker(this, options);
    const std::optional<QDateTime> picked = co_await picking;
    if (!self || !picked)
        co_return;
    m_model.addDate(picked->date());
}

// Edits one of the two times through a 24-hour dial. The result is written to the model rather
// than to a tile, so a rebuild while the picker is open does no harm.
QCoro::Task<> IspOutageSheet::pickTime(bool disconnect)
{
    QPointer<IspOutageSheet> self(this);
    const TimeOfDay current = disconnect ? m_model.downTime() : m_model.upTime();
    DateTimePickerOptions options;
    options.dateMode = false;
    options.twentyFourHour = true;
    options.dial = true;
    // The modulo keeps QTime valid: an hour of 24 becomes 0, so 24:00 opens the picker at 00:00.
    // The date part is only filler, as just the hour and minute are read back.
    options.initial = QDateTime(appClock().now().date(), QTime(current.hour % 24, current.minute % 60));
    auto picking = showDateTimePicker(this, options);
    const std::optional<QDateTime> picked = co_await picking;
    if (!self || !picked)
        co_return;
    const TimeOfDay time{picked->time().hour(), picked->time().minute()};
    if (disconnect)
        m_model.setDownTime(time);
    else
        m_model.setUpTime(time);
}

// Creates the sheet without a parent, hands it to showToolSheet() and finishes when that task
// does. The callback moves into the sheet, where save() calls it on success.
QCoro::Task<> showIspOutageSheet(QWidget* context, SessionContext& session, std::function<void(const QString&)> toastOk)
{
    auto* sheet = new IspOutageSheet(session, std::move(toastOk));
    auto shown = showToolSheet(context, sheet, SheetExtent{0.92, 0.5, 0.92});
    co_await shown;
}

} // namespace orvex
