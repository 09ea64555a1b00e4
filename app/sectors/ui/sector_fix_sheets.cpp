/*
 * Builds the sheets and the dialog that ask the user before a sector is changed, scanned or put
 * back, and turns the way they close into a typed answer. A show function makes the widget, hands
 * it to a modal route and awaits it; a button inside calls closeRoute with a QVariant, which the
 * waiting coroutine unpacks. The packing in the button handlers and the unpacking in the show
 * functions must therefore agree. The apply sheet is filled once, while the two scan sheets empty
 * and refill their column whenever a choice changes. The sheets carry out no change or scan
 * themselves: they only return what was chosen.
 */
#include "app/sectors/ui/sector_fix_sheets.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/sectors/ui/sector_fix_pieces.h"
#include "app/sectors/ui/sectors_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex::sectorui {

namespace sv = sectorview;

namespace {

// Qt tries the families in the order listed and takes the first one installed. The pixel size must
// be a whole number, so the fraction is dropped: 12.5 gives 12.
QFont monospaceFont(qreal size = 12)
{
    QFont font(u"monospace"_s);
    font.setFamilies({u"monospace"_s, u"Menlo"_s, u"Courier"_s, u"Roboto"_s});
    font.setPixelSize(int(size));
    return font;
}

// Comes back without a parent, so the caller must put it in a layout, which gives it an owner. The
// icon is aligned to the top to stay level with the first line when the message wraps.
QWidget* sheetNote(Icon icon, const QColor& colour, const QString& message, const QString& language)
{
    auto* box = new QWidget;
    box->setObjectName(u"sf-sheet-note"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* mark = new IconLabel(icon, 17);
    mark->setColor(colour);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = text(message, 12.5, 500, appColors().secondaryText, language);
    label->setObjectName(u"sf-sheet-note-text"_s);
    row->addWidget(label, 1);
    return box;
}

// Picks only the shape; callers take the colour from roleColor with the same role, so the two have
// to be kept in step. A role without a case of its own, including one added later, gets the info
// icon.
Icon noteIcon(sv::Role role)
{
    switch (role) {
    case sv::Role::red:
        return Icon::reportProblem;
    case sv::Role::amber:
        return Icon::warning;
    case sv::Role::green:
        return Icon::checkCircle;
    default:
        return Icon::info;
    }
}

// The scrolling column of a sheet inside its frame.
QVBoxLayout* sheetColumn(QWidget* sheet)
{
    // Installs the sheet's only top-level layout, so it may run once per widget. The layout it
    // returns belongs to the content inside the scroll area; the sheets keep it in m_column, and a
    // rebuild refills that column while the scroll area itself stays.
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea{background:transparent;border:none;}"_s);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 4, 18, 18);
    column->setSpacing(10);
    return column;
}

// Like the notes, the row has no parent until it is added to a column.
QWidget* header(Icon icon, const QString& title, const QString& language)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* mark = new IconLabel(icon, 22);
    mark->setColor(appColors().accent);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = text(title, 16, 900, appColors().text, language);
    label->setObjectName(u"sf-sheet-title"_s);
    row->addWidget(label, 1);
    return box;
}

// A switch row: a title, its explanation and the switch at the end.
QWidget* switchRow(const QString& title, const QString& subtitle, bool emphasised, bool on, const QString& key,
    std::function<void(bool)> changed, const QString& language)
{
    // The key ends both object names: "auto-undo" gives sf-switch-row-auto-undo for the row and
    // sf-switch-auto-undo for the switch. ApplyChangeSheet::setAutoRevert finds its switch by the
    // second name, so changing the prefix or the key breaks that lookup.
    auto* box = new QWidget;
    box->setObjectName(u"sf-switch-row-"_s + key);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(text(title, 13.5, emphasised ? 900 : 700, appColors().text, language));
    QLabel* sub = text(subtitle, 11.5, 500, appColors().secondaryText, language);
    sub->setObjectName(u"sf-switch-subtitle"_s);
    words->addWidget(sub);
    row->addLayout(words, 1);
    auto* toggle = new AppSwitch;
    toggle->setObjectName(u"sf-switch-"_s + key);
    toggle->setChecked(on);
    // Listens to clicked, not toggled: setChecked does not emit clicked, so giving the switch its
    // state in code never calls back into the sheet. With toggled, setting a value could start
    // another change.
    QObject::connect(toggle, &QAbstractButton::clicked, box, [changed](bool value) { changed(value); });
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return box;
}

QWidget* frameSheet(QWidget* sheet)
{
    auto* frame = new BottomSheetFrame(appColors().surface, 22);
    // The sheet must already have its column, because the frame is also given the scroll area
    // found among its children. Before sheetColumn has run, findChild would return null here.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>());
    frame->setExtent({0, 0.5, 0.95});
    return frame;
}

} // namespace

// The order matters: build adds to m_column and reads the request, the language and m_autoRevert,
// so it comes last.
ApplyChangeSheet::ApplyChangeSheet(ApplyChangeRequest request, const QString& language, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_language(language)
{
    setObjectName(u"sf-apply-sheet"_s);
    setLayoutDirection(directionOf(language));
    m_column = sheetColumn(this);
    build();
}

// Changes the answer and the visible switch together without a rebuild. When automatic undo was
// not offered there is no switch to find; the field still changes, and Apply still returns it.
void ApplyChangeSheet::setAutoRevert(bool on)
{
    m_autoRevert = on;
    if (auto* toggle = findChild<QAbstractButton*>(u"sf-switch-auto-undo"_s)) {
        // The field is already up to date, so the switch's listeners are not told about a change
        // that came from code.
        const QSignalBlocker block(toggle);
        toggle->setChecked(on);
    }
}

// Fills the column from top to bottom: the changed values, the command preview, the notes, the
// optional undo switch and the buttons. It only adds and never clears, so a second run on a filled
// column would show everything twice.
void ApplyChangeSheet::build()
{
    const AppColors& c = appColors();
    const QString& lang = m_language;
    m_column->addWidget(new SheetHandle);
    m_column->addWidget(header(Icon::tune, m_request.title, lang));
    auto* changes = new Surface;
    changes->setObjectName(u"sf-apply-changes"_s);
    QVBoxLayout* rows = cardColumn(changes, 12, 8);
    for (const SectorChangeRow& r : m_request.rows) {
        auto* one = new QWidget;
        one->setObjectName(u"sf-apply-row"_s);
        auto* v = new QVBoxLayout(one);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        QLabel* prop = plainTextLabel(r.prop, 12, 500, c.secondaryText);
        prop->setFont(monospaceFont());
        readLeftToRight(prop, directionOf(lang));
        v->addWidget(prop);
        auto* values = new QWidget;
        // Fixed whatever the language, so index 0 of this row is always its left edge. For Arabic
        // the stretch goes in there and pushes old value, arrow and new value to the right;
        // otherwise it goes last and they stay at the left.
        values->setLayoutDirection(Qt::LeftToRight);
        auto* h = new QHBoxLayout(values);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // A row without an old value shows a dash. An old value that is present but empty is not
        // replaced and shows as an empty label.
        QLabel* old = plainTextLabel(r.old.value_or(u"—"_s), 13, 800, sectorstyle::red());
        old->setObjectName(u"sf-apply-old"_s);
        h->addWidget(old);
        // The values read left to right, so the arrow points from the old one to the new one.
        auto* arrow = new IconLabel(Icon::arrowForward, 14);
        arrow->setColor(c.secondaryText);
        h->addWidget(arrow);
        QLabel* value = plainTextLabel(r.value, 13, 900, sectorstyle::green());
        value->setObjectName(u"sf-apply-new"_s);
        h->addWidget(value);
        // The values read left to right and stand at the start side, as their name does.
        if (lang == u"ar")
            h->insertStretch(0, 1);
        else
            h->addStretch(1);
        v->addWidget(values);
        rows->addWidget(one);
    }
    m_column->addWidget(changes);
    auto* preview = new QLabel(m_request.preview);
    preview->setObjectName(u"sf-apply-preview"_s);
    preview->setFont(monospaceFont());
    preview->setWordWrap(true);
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview->setLayoutDirection(Qt::LeftToRight);
    // Qt mirrors AlignLeft for right-to-left text; AlignAbsolute keeps the preview at the physical
    // left even when its text holds Arabic.
    preview->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The colours are copied into the style text as names, so the label keeps those that were
    // current when the sheet was built.
    preview->setStyleSheet(u"QLabel{color:%1;background:%2;border-radius:10px;padding:10px;}"_s.arg(
        c.text.name(), c.pageBackground.name()));
    m_column->addWidget(preview);
    for (const sv::Note& n : sv::applySheetNotes(m_request, lang))
        m_column->addWidget(sheetNote(noteIcon(n.role), roleColor(n.role), n.text, lang));
    // The switch starts from m_autoRevert and writes straight back to it. Nothing else on the
    // sheet depends on the choice, so there is no rebuild and the handler can run inside the
    // click.
    if (m_request.autoUndoOffered) {
        auto* box = new Surface(sectorstyle::green());
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 6, 12, 6);
        inner->addWidget(switchRow(
            pick(lang, u"تراجع تلقائي"_s, u"Automatic undo"_s), sv::autoUndoSubtitle(m_request.ubnt, lang), true,
            m_autoRevert, u"auto-undo"_s, [this](bool on) { m_autoRevert = on; }, lang));
        m_column->addWidget(box);
    }
    m_column->addWidget(sheetNote(Icon::history, c.accent, sv::logNoteText(m_request.ubnt, lang), lang));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* apply = new Button(Button::Kind::filled, pick(lang, u"تطبيق"_s, u"Apply"_s), c.accent, Icon::done);
    apply->setObjectName(u"sf-apply"_s);
    apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field is read when the button is pressed, so the last position of the switch counts.
    // False is a real answer here: apply, without automatic undo.
    connect(apply, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_autoRevert)); });
    buttons->addWidget(apply, 1);
    auto* cancel = new Button(Button::Kind::outlined, pick(lang, u"إلغاء"_s, u"Cancel"_s), c.secondaryText);
    cancel->setObjectName(u"sf-apply-cancel"_s);
    // Passes no value, which keeps cancelling apart from applying with the switch off.
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    buttons->addWidget(cancel);
    m_column->addLayout(buttons);
    // Takes up the spare height when the sheet is taller than its content, so the rows stay
    // together at the top.
    m_column->addStretch(1);
}

// A device with airView starts with the scanning radio chosen, and one without it starts on the
// main radio. Both fields must be set before build, which reads them.
SiteSurveySheet::SiteSurveySheet(bool airview, const QString& language, QWidget* parent)
    : QWidget(parent), m_airview(airview), m_language(language), m_useAnalyser(airview)
{
    setObjectName(u"sf-site-survey"_s);
    setLayoutDirection(directionOf(language));
    m_column = sheetColumn(this);
    build();
}

// Rebuilds everything because the switch's explanation and the note below it both depend on the
// choice. The clicked switch is thrown away with the old rows, so a handler inside the column must
// queue this call, not make it directly.
void SiteSurveySheet::setUseAnalyser(bool on)
{
    m_useAnalyser = on;
    discardLayoutItems(m_column);
    build();
}

void SiteSurveySheet::build()
{
    const AppColors& c = appColors();
    const QString& lang = m_language;
    m_column->addWidget(new SheetHandle);
    m_column->addWidget(header(Icon::radar, pick(lang, u"فحص الشبكات المحيطة"_s, u"Scan the networks around"_s), lang));
    m_column->addWidget(text(
        pick(lang,
            u"يستعمل الفحص أداة "_s + isolateLtr(u"Site Survey"_s)
                + u" في الجهاز نفسه: من يبث حولك، على أي تردد وبأي قوة. ومنها، ومن ترددات سكاتر البرج الأخرى، تُرتَّب الترددات المسموحة في الجهاز."_s,
            u"The scan uses the device's own site survey: who transmits around you, on which frequency and how strong. From that, and the frequencies of the tower's other sectors, the fixer ranks the frequencies the device allows."_s),
        11.5, 500, c.secondaryText, lang));
    // Without airView there is no choice to offer: the card is left out, and m_useAnalyser keeps
    // the false it got in the constructor unless setUseAnalyser is called from outside.
    if (m_airview) {
        auto* card = new Surface;
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 6, 12, 6);
        inner->addWidget(switchRow(
            pick(lang, u"بالراديو المخصص للفحص (airView)"_s, u"With the scanning radio (airView)"_s),
            m_useAnalyser
                ? pick(lang, u"راديو منفصل في الجهاز: لا ينقطع المشتركون."_s,
                    u"A separate radio in the device: the stations stay on."_s)
                : pick(lang, u"بالراديو الرئيسي: يرى ما يسمعه هوائي السكتر نفسه، وينقطع المشتركون لحظات."_s,
                    u"With the main radio: it hears what the sector's own antenna hears; the stations drop for a moment."_s),
            false, m_useAnalyser, u"analyser"_s,
            [self = QPointer<SiteSurveySheet>(this)](bool on) {
                // The row holding the switch goes with the rebuild: after its click has returned.
                QMetaObject::invokeMethod(
                    self,
                    [self, on] {
                        // The call waits in the event queue, and the sheet may be closed and
                        // deleted before it runs; the QPointer is null by then.
                        if (self)
                            self->setUseAnalyser(on);
                    },
                    Qt::QueuedConnection);
            },
            lang));
        m_column->addWidget(card);
    }
    const sv::Note note = sv::siteSurveyNote(m_useAnalyser, lang);
    m_column->addWidget(sheetNote(noteIcon(note.role), roleColor(note.role), note.text, lang));
    auto* start
        = new Button(Button::Kind::filled, pick(lang, u"ابدأ الفحص"_s, u"Start the scan"_s), c.accent, Icon::radar);
    start->setObjectName(u"sf-scan-start"_s);
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(start, &QAbstractButton::clicked, this, [this] {
        // Worked out at the press from the current choice, not when the button was built.
        const ScanSettings s = sv::siteSurveySettings(m_useAnalyser);
        // These five keys are the contract with showScanSettingsSheet, and FrequencyScanSheet
        // sends the same five. A key renamed on one side only would not fail; it would read as
        // zero, false or an empty string.
        closeRoute(this,
            QVariantMap{{u"seconds"_s, s.seconds}, {u"networks"_s, s.networks}, {u"usage"_s, s.usage},
                {u"background"_s, s.background}, {u"radio"_s, s.radio}});
    });
    m_column->addWidget(start);
    m_column->addStretch(1);
}

// backgroundAllowed only affects whether the background row may be shown; the choices themselves
// live in m_choices, which build reads on each run.
FrequencyScanSheet::FrequencyScanSheet(bool backgroundAllowed, const QString& language, QWidget* parent)
    : QWidget(parent), m_backgroundAllowed(backgroundAllowed), m_language(language)
{
    setObjectName(u"sf-frequency-scan"_s);
    setLayoutDirection(directionOf(language));
    m_column = sheetColumn(this);
    build();
}

// Takes any number, but only 10, 20, 30 and 60 have a chip. After setSeconds(45) no chip is
// filled, while Start still works from 45.
void FrequencyScanSheet::setSeconds(int seconds)
{
    m_choices.seconds = seconds;
    discardLayoutItems(m_column);
    build();
}

// Goes through m_choices.setNetworks and does not write the field, so any rule tying the choices
// together stays in one place. The rebuild then shows whatever the choices hold afterwards.
// setUsage works the same way.
void FrequencyScanSheet::setNetworks(bool on)
{
    m_choices.setNetworks(on);
    discardLayoutItems(m_column);
    build();
}

void FrequencyScanSheet::setUsage(bool on)
{
    m_choices.setUsage(on);
    discardLayoutItems(m_column);
    build();
}

// Written directly, unlike the networks and usage choices. The value stays in m_choices even while
// the row for it is not shown.
void FrequencyScanSheet::setBackground(bool on)
{
    m_choices.background = on;
    discardLayoutItems(m_column);
    build();
}

// Draws the whole sheet from m_choices, so chips, switches and the outage note cannot disagree. It
// expects an empty column: the setters clear it first.
void FrequencyScanSheet::build()
{
    const AppColors& c = appColors();
    const QString& lang = m_language;
    // The handlers hold this guarded pointer, through their copy of later, because the change they
    // queue can outlast the sheet.
    QPointer<FrequencyScanSheet> self(this);
    // Each control's row goes with the rebuild: the change comes after its click has returned.
    const auto later = [self](std::function<void(FrequencyScanSheet&)> change) {
        // A press on the 30 chip runs like this: the click posts the change and returns, the event
        // loop then calls setSeconds(30), the old rows are discarded and build draws the 30 chip
        // filled. Calling the setter at once would remove the chip while its own click is still
        // being handled.
        QMetaObject::invokeMethod(
            self,
            [self, change] {
                if (self)
                    change(*self);
            },
            Qt::QueuedConnection);
    };
    m_column->addWidget(new SheetHandle);
    m_column->addWidget(header(Icon::radar, pick(lang, u"فحص الترددات"_s, u"Frequency scan"_s), lang));
    m_column->addWidget(text(pick(lang, u"مدة كل فحص"_s, u"Length of each scan"_s), 12.5, 600, c.secondaryText, lang));
    auto* chips = new QWidget;
    auto* flow = new FlowRow(chips, 8);
    for (int seconds : {10, 20, 30, 60}) {
        const bool selected = seconds == m_choices.seconds;
        auto* chip = new Button(selected ? Button::Kind::filled : Button::Kind::outlined,
            sv::scanLengthChip(seconds, lang), selected ? c.accent : c.secondaryText);
        chip->setObjectName(u"sf-scan-seconds-%1"_s.arg(seconds));
        // A checkable button flips itself when clicked, so pressing the chosen chip again would
        // leave it unchecked. The rebuild that follows sets it from m_choices once more, which is
        // also what keeps exactly one of the offered lengths marked.
        chip->setCheckable(true);
        chip->setChecked(selected);
        connect(chip, &QAbstractButton::clicked, this,
            [later, seconds] { later([seconds](FrequencyScanSheet& s) { s.setSeconds(seconds); }); });
        flow->addWidget(chip);
    }
    m_column->addWidget(chips);
    auto* card = new Surface;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 6, 12, 6);
    inner->addWidget(switchRow(
        pick(lang, u"الشبكات المجاورة"_s, u"Networks around"_s),
        pick(lang, u"من يبث حولك، على أي تردد وبأي قوة."_s,
            u"Who transmits around you, on which frequency and how strong."_s),
        false, m_choices.networks, u"networks"_s,
        [later](bool on) { later([on](FrequencyScanSheet& s) { s.setNetworks(on); }); }, lang));
    inner->addWidget(switchRow(
        pick(lang, u"ازدحام الترددات"_s, u"How busy each frequency is"_s),
        pick(lang, u"نسبة الاستخدام والضجيج على كل تردد."_s, u"Use and noise on every frequency."_s), false,
        m_choices.usage, u"usage"_s, [later](bool on) { later([on](FrequencyScanSheet& s) { s.setUsage(on); }); },
        lang));
    // Asked again on every build, with both the current choices and what the device allows, so the
    // row can come or go after another switch is changed.
    if (m_choices.showsBackground(m_backgroundAllowed))
        inner->addWidget(switchRow(
            pick(lang, u"فحص الشبكات في الخلفية"_s, u"Scan the networks in the background"_s),
            pick(lang, u"لا يفصل المشتركين، لكنه أبطأ وقد يرى شبكات أقل. بعض الإصدارات لا تدعمه."_s,
                u"Keeps the clients on, but is slower and may see fewer networks. Some versions do not support it."_s),
            false, m_choices.background, u"background"_s,
            [later](bool on) { later([on](FrequencyScanSheet& s) { s.setBackground(on); }); }, lang));
    m_column->addWidget(card);
    const sv::Note outage = sv::scanOutageNote(m_choices, lang);
    QWidget* outageRow = sheetNote(noteIcon(outage.role), roleColor(outage.role), outage.text, lang);
    // Replaces the name sheetNote gave the row, so this note can be found apart from the plain one
    // below it. The label inside keeps sf-sheet-note-text.
    outageRow->setObjectName(u"sf-scan-outage"_s);
    m_column->addWidget(outageRow);
    m_column->addWidget(sheetNote(Icon::info, c.accent,
        pick(lang, u"الفحص يقيس الطيف من مكان البرج. التداخل في منطقة مشترك بعينه يظهر أوضح من جهازه (airView)."_s,
            u"The scan measures the spectrum from the tower. Interference at one subscriber's place shows better from their device (airView)."_s),
        lang));
    auto* start
        = new Button(Button::Kind::filled, pick(lang, u"ابدأ الفحص"_s, u"Start the scan"_s), c.accent, Icon::radar);
    start->setObjectName(u"sf-scan-start"_s);
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(start, &QAbstractButton::clicked, this, [this] {
        // Taken from m_choices at the press, after any queued change that has already run. The
        // settings object, not this handler, decides how the choices combine.
        const ScanSettings s = m_choices.settings();
        closeRoute(this,
            QVariantMap{{u"seconds"_s, qint64(s.seconds)}, {u"networks"_s, s.networks}, {u"usage"_s, s.usage},
                {u"background"_s, s.background}, {u"radio"_s, s.radio}});
    });
    m_column->addWidget(start);
    m_column->addStretch(1);
}

// The request and the language are taken by value because a coroutine can outlive its caller's
// variables while it is suspended. The context pointer is used only before the wait, so it need
// not live through it.
QCoro::Task<std::optional<ApplyChangeResult>> showApplyChangeSheet(
    QWidget* context, ApplyChangeRequest request, QString language)
{
    auto* sheet = new ApplyChangeSheet(std::move(request), language);
    auto shown = showModalBottomSheet(context, frameSheet(sheet));
    const std::optional<QVariant> result = co_await shown;
    // Closing without a value gives nullopt, meaning do not apply. Apply gives a result even with
    // the switch off: one that holds false.
    if (!result)
        co_return std::nullopt;
    co_return ApplyChangeResult{result->toBool()};
}

QCoro::Task<std::optional<ScanSettings>> showScanSettingsSheet(
    QWidget* context, ScanSheetRequest request, QString language)
{
    // The two sheets are different types, so one side is cast to QWidget* to give the conditional
    // a common type. The choice of sheet ends here: both answer with the same map, and the code
    // below need not know which was shown.
    QWidget* sheet = request.ubnt ? static_cast<QWidget*>(new SiteSurveySheet(request.airview, language))
                                  : new FrequencyScanSheet(request.supportsBackgroundScan, language);
    auto shown = showModalBottomSheet(context, frameSheet(sheet));
    const std::optional<QVariant> result = co_await shown;
    if (!result)
        co_return std::nullopt;
    // QVariantMap::value gives an empty QVariant for a missing key, which converts to 0, false or
    // an empty string without an error.
    const QVariantMap m = result->toMap();
    co_return ScanSettings{m.value(u"seconds"_s).toLongLong(), m.value(u"networks"_s).toBool(),
        m.value(u"usage"_s).toBool(), m.value(u"background"_s).toBool(), m.value(u"radio"_s).toString()};
}

namespace {

// Everything is laid out in the constructor and the entry is not kept, so the reference only has
// to last until the constructor returns.
class UndoDialogCard final : public QWidget
{
public:
    UndoDialogCard(const SectorChangeEntry& entry, const QString& language)
    {
        const AppColors& c = appColors();
        setObjectName(u"sf-undo-dialog"_s);
        setLayoutDirection(directionOf(language));
        QVBoxLayout* column = cardColumn(this, 20, 10);
        column->addWidget(
            text(pick(language, u"تراجع عن هذا التعديل؟"_s, u"Undo this change?"_s), 16, 900, c.text, language));
        column->addWidget(text(entry.title, 13.5, 800, c.text, language));
        // One line per changed property, in the order the entry holds them, with the wording left
        // to undoLine. An entry without properties shows no lines, yet the dialog still offers the
        // undo.
        for (const auto& [prop, value] : entry.props) {
            QLabel* line
                = plainTextLabel(SectorFixScreenState::undoLine(entry, prop, value), 12.5, 500, c.secondaryText);
            line->setFont(monospaceFont(12.5));
            line->setObjectName(u"sf-undo-line"_s);
            readLeftToRight(line, directionOf(language));
            column->addWidget(line);
        }
        column->addWidget(text(pick(language, u"تعود القيم السابقة، وقد ينقطع المشتركون بضع ثوانٍ."_s,
                                   u"The earlier values come back; the clients may drop for a few seconds."_s),
            12.5, 500, c.secondaryText, language));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new Button(Button::Kind::text, pick(language, u"إلغاء"_s, u"Cancel"_s), c.secondaryText);
        cancel->setObjectName(u"sf-undo-cancel"_s);
        // Cancel answers with an explicit false, where the apply sheet's cancel passes nothing;
        // showUndoDialog treats both alike.
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
        buttons->addWidget(cancel);
        auto* undo = new Button(Button::Kind::filled, pick(language, u"تراجع"_s, u"Undo"_s), c.accent);
        undo->setObjectName(u"sf-undo-confirm"_s);
        connect(undo, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(true)); });
        buttons->addWidget(undo);
        column->addLayout(buttons);
    }

protected:
    // Paints the card's own background: a rounded surface without an outline. The area outside the
    // corners is left unpainted, so what lies behind the dialog can show there.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().surface);
        p.drawRoundedRect(rect(), style::kDialogRadius, style::kDialogRadius);
    }
};

} // namespace

QCoro::Task<bool> showUndoDialog(QWidget* context, SectorChangeEntry entry, QString language)
{
    auto shown = showAppDialog(context, new UndoDialogCard(entry, language));
    const std::optional<QVariant> result = co_await shown;
    // Only the confirm button gives true. Cancel's false and a close without any result both come
    // back as false, so the caller cannot tell them apart and must undo nothing in either case.
    co_return result && result->toBool();
}

} // namespace orvex::sectorui
