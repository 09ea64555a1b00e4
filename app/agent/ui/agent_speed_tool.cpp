// The speed tool: the MikroTik password that unlocks it for 15 minutes, then the sheet of the
// profiles' speeds and the router's night settings.

#include "app/agent/agent_requests.h"
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tools_screen.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/flow_row.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The unlock sheet: its password and whether a verification runs.
class SpeedToolUnlockSheet final : public QWidget
{
public:
    // Only builds the sheet. The verification is run by unlockSpeedTool(), which connects the
    // button and the Enter key through button() and edit().
    SpeedToolUnlockSheet()
    {
        setObjectName(u"speedUnlockSheet"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 8, 18, 18);
        column->setSpacing(10);
        column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
        auto* lock = new IconLabel(Icon::lock, 34);
        lock->setColor(agentAmber());
        column->addWidget(lock, 0, Qt::AlignHCenter);
        auto* title = plainTextLabel(translate("speed_tool_locked_title"), 17, 800, appColors().text);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* desc = wrappedTextLabel(translate("speed_tool_locked_desc"), 12.5, 500, appColors().secondaryText);
        desc->setAlignment(Qt::AlignCenter);
        column->addWidget(desc);
        m_field = new BoxedTextField(translate("enter_mikrotik_password"), Icon::key);
        m_field->setObjectName(u"mikrotikPassword"_s);
        m_field->lineEdit()->setEchoMode(QLineEdit::Password);
        m_field->lineEdit()->setFont(agentMonoFont(14));
        m_eye = new IconButton(Icon::visibility, 20);
        m_eye->setObjectName(u"passwordEye"_s);
        m_field->setTrailing(m_eye);
        // The flag, the echo mode and the icon must change together. The sheet starts obscured, so
        // the first click shows the text and puts up the crossed icon.
        connect(m_eye, &QAbstractButton::clicked, this, [this] {
            m_obscured = !m_obscured;
            m_field->lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
            m_eye->setIcon(m_obscured ? Icon::visibility : Icon::visibilityOff);
        });
        column->addWidget(m_field);
        column->addWidget(
            agentNoticeLine(Icon::timer, translate("speed_tool_unlock_session_note"), appColors().secondaryText));
        m_button = new GradientButton(translate("unlock_speed_tool"));
        m_button->setObjectName(u"unlockSpeedTool"_s);
        m_button->setIconGlyph(Icon::lockOpen);
        column->addWidget(m_button);
    }
    QString password() const { return m_field->lineEdit()->text(); }
    QLineEdit* edit() const { return m_field->lineEdit(); }
    GradientButton* button() const { return m_button; }
    // Stops a second request while one runs. The field stays editable during a verification and
    // Enter starts the same action as the button, so the button's busy state alone would not be
    // enough.
    bool verifying = false;
    bool verified = false;
    // Change the state through here and not through the flag itself, so that the flag and the
    // button's busy look cannot drift apart.
    void setVerifying(bool on)
    {
        verifying = on;
        m_button->setBusy(on);
    }

private:
    BoxedTextField* m_field;
    IconButton* m_eye;
    GradientButton* m_button;
    bool m_obscured = true;
};

// A filled value field with its label, a tinted icon box and an optional unit.
BoxedTextField* speedValueField(const QString& label, Icon icon, const QString& text, const QString& unit, bool digits)
{
    auto* field = new BoxedTextField(label, icon);
    field->setText(text);
    field->lineEdit()->setFont(agentMonoFont(14, 800));
    // The hint only suggests a keyboard to the input method; no validator is set, so the callers
    // get the text just as it was typed.
    if (digits)
        field->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The percentages pass "%" and the rates "Mbps"; the two night times pass an empty unit and so
    // get no trailing label.
    if (!unit.isEmpty())
        field->setTrailing(plainTextLabel(unit, 12, 700, appColors().secondaryText));
    return field;
}

QWidget* speedSectionTitle(const QString& text, Icon icon)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);
    auto* bar = new QWidget;
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(u"background:%1;border-radius:2px;"_s.arg(appColors().accent.name()));
    layout->addWidget(bar);
    auto* glyph = new IconLabel(icon, 18);
    glyph->setColor(appColors().accent);
    layout->addWidget(glyph);
    // The stretch gives the title the rest of the row, which keeps the bar and the icon together
    // at its start.
    layout->addWidget(plainTextLabel(text.toUpper(), 12.5, 800, appColors().text), 1);
    return row;
}

QWidget* profileValueChip(Icon icon, const QString& label, const QString& value)
{
    auto* chip = new QWidget;
    chip->setObjectName(u"profileChip"_s);
    chip->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the tint on the chip; a rule without it would reach the labels inside
    // as well. The colour is written as ARGB because the plain name() drops the alpha and would
    // give a solid accent instead of a 10 % tint.
    chip->setStyleSheet(u"#profileChip{background:%1;border-radius:8px;}"_s.arg(
        style::withAlpha(appColors().accent, 0.10).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* glyph = new IconLabel(icon, 14);
    glyph->setColor(appColors().accent);
    row->addWidget(glyph);
    row->addWidget(plainTextLabel(label, 10.5, 800, appColors().secondaryText));
    auto* text = plainTextLabel(value, 11, 700, appColors().text);
    text->setFont(agentMonoFont(11, 700));
    row->addWidget(text);
    return chip;
}

// The working texts of the speed sheet, made from the agent info of its opening.
struct SpeedSheetTexts
{
    NightSettingsTexts night;
    QHash<QString, std::pair<QString, QString>> rates; // per profile name: download, upload
};

} // namespace

// Goes in two steps: while the model reports the tool as locked, the unlock sheet has to end with
// an accepted password before the speed sheet is built. During a running unlock the first step is
// skipped.
QCoro::Task<> AgentToolsScreen::openSpeedTool()
{
    // The screen may be destroyed while the unlock sheet is open, so this pointer is tested before
    // a member is touched again.
    QPointer<AgentToolsScreen> self(this);
    if (!m_model.speedToolUnlocked()) {
        auto unlocking = unlockSpeedTool();
        const bool ok = co_await unlocking;
        if (!ok || !self)
            co_return;
    }
    // Read after the unlock and handed over by value, so the sheet works on its own copy whatever
    // the model loads later. A default AgentInfo stands in when nothing is loaded.
    co_await openSpeedToolSheet(m_model.info().value_or(AgentInfo{}));
}

// Shows the unlock sheet and waits until it closes. The result is true only if a password was
// accepted while the sheet was open; dismissing it in any other way leaves the flag at false.
QCoro::Task<bool> AgentToolsScreen::unlockSpeedTool()
{
    auto* sheet = new SpeedToolUnlockSheet;
    QPointer<SpeedToolUnlockSheet> guard(sheet);
    QPointer<AgentToolsScreen> self(this);
    // Shared because the detached verification can outlive this coroutine: a reply that comes
    // after the sheet was dismissed still finds a live flag, though it then leaves it alone.
    auto verified = std::make_shared<bool>(false);
    const auto unlock = [self, guard, verified] {
        if (!guard || guard->verifying || !self)
            return;
        guard->setVerifying(true);
        // The inner lambda captures nothing and takes its state as parameters. Parameters are
        // copied into the coroutine's frame, while captures belong to the lambda object, which is
        // gone by the time the coroutine resumes.
        detach([](QPointer<AgentToolsScreen> screen, QPointer<SpeedToolUnlockSheet> sheet,
                   std::shared_ptr<bool> verified, QString password) -> QCoro::Task<> {
            auto checking
                = screen->m_model.runAgentAction(u"verify_mikrotik_password"_s, verifyPasswordFields(password), false);
            const std::optional<JsonObject> reply = co_await checking;
            // A sheet dismissed meanwhile keeps the tool locked.
            if (!sheet)
                co_return;
            if (reply && screen) {
                // The unlock is recorded before the sheet closes, so the model already knows of it
                // when openSpeedTool() goes on and builds the speed sheet, whose saves ask the
                // model for the password.
                screen->m_model.recordUnlock(password);
                *verified = true;
                // The flag has to be set before this call, since closing the route lets
                // unlockSpeedTool() resume and read it.
                closeRoute(sheet, true);
                co_return;
            }
            // Reached when no reply came back. The sheet stays open with the typed text, and
            // clearing the flag is what lets the next click or Enter past the check at the top of
            // unlock.
            sheet->setVerifying(false);
        }(self, guard, verified, guard->password()));
    };
    // The button and Enter share one closure, so both pass the same check. With the sheet as the
    // context object, the connections end with it.
    connect(sheet->button(), &QAbstractButton::clicked, sheet, unlock);
    connect(sheet->edit(), &QLineEdit::returnPressed, sheet, unlock);
    // A QCoro task starts running at once, so the sheet is already being shown when the focus is
    // set. Awaiting it in this line would delay the focus until the sheet had closed.
    auto shown = showToolSheet(this, sheet);
    sheet->edit()->setFocus();
    co_await shown;
    co_return *verified;
}

// Builds the sheet once from the info of its opening; later loads of the model do not refresh its
// fields. The night fields are made before the profile cards, although they are shown on the
// second page, because the save of each card sends them too.
QCoro::Task<> AgentToolsScreen::openSpeedToolSheet(AgentInfo info)
{
    // Profiles that were not found are dropped here, and the count chip, the cards and the empty
    // notice all go by this list: of five profiles with two found, the chip shows 2 and two cards
    // are made.
    QList<SpeedProfile> listed;
    for (const SpeedProfile& p : info.speed.profiles)
        if (p.found)
            listed.append(p);
    // Refers into the parameter, which lives in the coroutine's frame until the sheet has closed.
    const SpeedSettings& s = info.speed.settings;

    auto* sheet = new QWidget;
    sheet->setObjectName(u"speedToolSheet"_s);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(14, 8, 14, 14);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    auto* icon = new IconLabel(Icon::speed, 24);
    icon->setColor(appColors().accent);
    header->addWidget(icon);
    header->addWidget(plainTextLabel(translate("profile_speed_control_title"), 16, 800, appColors().text), 1);
    if (!listed.isEmpty()) {
        auto* count = new AgentChip(QString::number(listed.size()), appColors().accent);
        count->setObjectName(u"speedProfileCount"_s);
        header->addWidget(count);
    }
    auto* close = new IconButton(Icon::close, 22);
    close->setObjectName(u"speedSheetClose"_s);
    close->setToolTip(translate("close"));
    header->addWidget(close);
    column->addLayout(header);

    auto* tabs = new QHBoxLayout;
    auto* group = new QButtonGroup(sheet);
    auto* pages = new QStackedWidget;
    // The index serves both as the button's id and as the page's position in the stack, so the
    // pages further down must be added in the same order: 0 for the profiles, 1 for the night
    // settings.
    const auto addTab = [&](const char* key, Icon glyph, int index) {
        auto* tab = new QPushButton(translate(key));
        tab->setIcon(fontIcon(glyph, appColors().secondaryText, 18, appColors().accent));
        tab->setIconSize(QSize(18, 18));
        tab->setObjectName(index == 0 ? u"speedTabProfiles"_s : u"speedTabNight"_s);
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(38);
        // The unchecked tab keeps a transparent border of the same 2 px, so its text does not jump
        // when the accent line appears.
        tab->setStyleSheet(u"QPushButton{border:none;border-bottom:2px solid transparent;color:%1;font-weight:700;}"
                           "QPushButton:checked{border-bottom:2px solid %2;color:%2;}"_s.arg(
                               appColors().secondaryText.name(), appColors().accent.name()));
        group->addButton(tab, index);
        tabs->addWidget(tab, 1);
    };
    addTab("profiles_table", Icon::tableChart, 0);
    addTab("global_night_settings_title", Icon::nightlight, 1);
    // The stack shows the first page added to it, so checking tab 0 here makes the tabs agree with
    // the page from the start.
    group->button(0)->setChecked(true);
    column->addLayout(tabs);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background:%1;"_s.arg(appColors().border.name(QColor::HexArgb)));
    column->addWidget(divider);

    // The night settings texts, shared by the profile saves and the night save.
    auto* percentage = speedValueField(
        translate("night_speed_increase"), Icon::darkMode, QString::number(s.percentage), u"%"_s, true);
    percentage->setObjectName(u"nightPercentage"_s);
    auto* dayBurst = speedValueField(
        translate("day_burst_percentage"), Icon::lightMode, QString::number(s.dayBurstPercentage), u"%"_s, true);
    dayBurst->setObjectName(u"dayBurst"_s);
    auto* nightBurst = speedValueField(
        translate("night_burst_percentage"), Icon::bolt, QString::number(s.nightBurstPercentage), u"%"_s, true);
    nightBurst->setObjectName(u"nightBurst"_s);
    auto* nightStart = speedValueField(translate("night_start_time"), Icon::schedule, s.nightStartTime, {}, false);
    nightStart->setObjectName(u"nightStart"_s);
    auto* nightEnd = speedValueField(translate("night_end_time"), Icon::schedule, s.nightEndTime, {}, false);
    nightEnd->setObjectName(u"nightEnd"_s);
    // Copies the field pointers but reads the texts when it is called, so a save sends what stands
    // in the night fields at that moment, including edits made on the other tab and not yet saved.
    const auto nightTexts = [=] {
        return NightSettingsTexts{
            percentage->text(), dayBurst->text(), nightBurst->text(), nightStart->text(), nightEnd->text()};
    };

    // Profiles page: one card per listed profile; two rows of one name share one pair of fields.
    auto* profilesScroll = new QScrollArea;
    profilesScroll->setFrameShape(QFrame::NoFrame);
    profilesScroll->setWidgetResizable(true);
    auto* profilesBody = new QWidget;
    auto* profilesColumn = new QVBoxLayout(profilesBody);
    profilesColumn->setContentsMargins(0, 4, 0, 4);
    profilesColumn->setSpacing(10);
    // Insert replaces an earlier value, so for rows of one name the last one wins: with download
    // rates of 10 and then 20, both cards open with 20.
    QHash<QString, std::pair<QString, QString>> initial;
    for (const SpeedProfile& p : listed)
        initial.insert(p.profile, {p.dlRate, p.ulRate});
    // Holds the fields of the first card of each name; the later cards of that name are tied to
    // them.
    QHash<QString, std::pair<BoxedTextField*, BoxedTextField*>> shared;
    if (listed.isEmpty()) {
        auto* empty = agentNoticeLine(Icon::info, translate("speed_no_active_profiles"), appColors().secondaryText);
        empty->setObjectName(u"speedNoProfiles"_s);
        profilesColumn->addWidget(empty);
    }
    for (const SpeedProfile& p : listed) {
        auto* card = new QWidget;
        card->setObjectName(u"speedProfileCard"_s);
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(u"#speedProfileCard{background:%1;border:1px solid %2;border-radius:14px;}"_s.arg(
            appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 12, 12, 12);
        cardColumn->setSpacing(8);
        auto* top = new QHBoxLayout;
        auto* glyph = new IconLabel(Icon::tune, 20);
        glyph->setColor(appColors().accent);
        top->addWidget(glyph);
        auto* name = plainTextLabel(p.profile, 14, 800, appColors().text);
        name->setWordWrap(true);
        top->addWidget(name, 1);
        top->addWidget(new AgentChip(u"ACTIVE"_s, agentGreen(), Icon::checkCircle));
        cardColumn->addLayout(top);
        // For a name not met before, value() gives a default pair with null pointers, and that is
        // how the first card is recognised.
        auto pair = shared.value(p.profile);
        const bool first = !pair.first;
        auto* download = first ? speedValueField(translate("download_speed"), Icon::download,
                             initial.value(p.profile).first, u"Mbps"_s, false)
                               : new BoxedTextField(translate("download_speed"), Icon::download);
        auto* upload = first ? speedValueField(
                           translate("upload_speed"), Icon::upload, initial.value(p.profile).second, u"Mbps"_s, false)
                             : new BoxedTextField(translate("upload_speed"), Icon::upload);
        if (!first) {
            // A second row of the same name edits the same texts.
            download->setText(pair.first->text());
            upload->setText(pair.second->text());
            // Ties two fields in both directions without a loop, because textEdited is emitted for
            // the user's edits and not for setText(). Each connection has the field it writes to
            // as its context, so it ends when that field goes.
            const auto mirror = [](BoxedTextField* mine, BoxedTextField* theirs) {
                QObject::connect(mine->lineEdit(), &QLineEdit::textEdited, theirs,
                    [theirs](const QString& t) { theirs->setText(t); });
                QObject::connect(
                    theirs->lineEdit(), &QLineEdit::textEdited, mine, [mine](const QString& t) { mine->setText(t); });
            };
            mirror(download, pair.first);
            mirror(upload, pair.second);
        } else {
            shared.insert(p.profile, {download, upload});
        }
        download->setObjectName(u"profileDownload-"_s + p.profile);
        upload->setObjectName(u"profileUpload-"_s + p.profile);
        auto* rates = new QHBoxLayout;
        rates->setSpacing(8);
        rates->addWidget(download, 1);
        rates->addWidget(upload, 1);
        cardColumn->addLayout(rates);
        auto* chips = new QWidget;
        auto* flow = new FlowRow(chips, 6);
        // The chips are fixed labels made from the loaded profile; they do not follow edits in the
        // fields or on the night page.
        flow->addWidget(profileValueChip(Icon::darkMode, u"NIGHT"_s, p.nightRate + u"M"_s));
        flow->addWidget(profileValueChip(Icon::lightMode, u"DAY-B"_s, p.dayBurst + u"%"_s));
        flow->addWidget(profileValueChip(Icon::bolt, u"NIGHT-B"_s, p.nightBurst + u"%"_s));
        cardColumn->addWidget(chips);
        auto* save = toolSheetButton(translate("save_edits"), Icon::check, appColors().accent);
        save->setObjectName(u"profileSave-"_s + p.profile);
        // Sets only the starting state. While the sheet is open, AgentToolsScreen::render()
        // switches the buttons that carry the agentSheetAction property.
        save->setEnabled(!m_model.busy());
        cardColumn->addWidget(save);
        // The profile is copied, since the loop's reference points into a list local to this
        // coroutine, while the password and the texts are read at the click. Unlike the night
        // save, this one leaves the sheet open, so several profiles can be saved in turn.
        connect(save, &QAbstractButton::clicked, card, [this, p, download, upload, nightTexts] {
            detach(m_model.runAgentAction(u"update_profile_queue_speeds"_s,
                profileSpeedFields(m_model.mikrotikPassword(), p, download->text(), upload->text(), nightTexts())));
        });
        profilesColumn->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading over the
    // page.
    profilesColumn->addStretch(1);
    profilesScroll->setWidget(profilesBody);
    pages->addWidget(profilesScroll);

    // Night settings page.
    auto* nightScroll = new QScrollArea;
    nightScroll->setFrameShape(QFrame::NoFrame);
    nightScroll->setWidgetResizable(true);
    auto* nightBody = new QWidget;
    auto* nightColumn = new QVBoxLayout(nightBody);
    nightColumn->setContentsMargins(0, 4, 0, 4);
    nightColumn->setSpacing(10);
    nightColumn->addWidget(speedSectionTitle(translate("night_boost_section"), Icon::darkMode));
    nightColumn->addWidget(percentage);
    nightColumn->addWidget(speedSectionTitle(translate("burst_section"), Icon::bolt));
    auto* bursts = new QHBoxLayout;
    bursts->addWidget(dayBurst, 1);
    bursts->addWidget(nightBurst, 1);
    nightColumn->addLayout(bursts);
    nightColumn->addWidget(speedSectionTitle(translate("night_window_section"), Icon::schedule));
    auto* window = new QHBoxLayout;
    window->addWidget(nightStart, 1);
    window->addWidget(nightEnd, 1);
    nightColumn->addLayout(window);
    nightColumn->addWidget(agentNoticeLine(Icon::info, translate("night_time_format_hint"), appColors().secondaryText));
    auto* saveNight = toolSheetButton(translate("save_night_settings"), Icon::check, appColors().accent);
    saveNight->setObjectName(u"nightSave"_s);
    saveNight->setEnabled(!m_model.busy());
    nightColumn->addWidget(saveNight);
    nightColumn->addStretch(1);
    nightScroll->setWidget(nightBody);
    pages->addWidget(nightScroll);
    column->addWidget(pages, 1);
    connect(group, &QButtonGroup::idClicked, pages, &QStackedWidget::setCurrentIndex);

    QPointer<QWidget> guard(sheet);
    connect(close, &QAbstractButton::clicked, sheet, [guard] {
        if (guard)
            closeRoute(guard);
    });
    // The sheet closes only once the router took the settings, so a refusal keeps what was typed.
    connect(saveNight, &QAbstractButton::clicked, sheet, [this, guard, nightTexts] {
        // The fields are built at the click and passed by value, so typing during the request does
        // not alter it. The sheet may be dismissed while the request runs, hence the test of its
        // pointer before closing.
        detach([](QPointer<AgentToolsScreen> screen, QPointer<QWidget> sheet, AgentFields fields) -> QCoro::Task<> {
            auto saving = screen->m_model.runAgentAction(u"update_night_settings"_s, fields);
            const std::optional<JsonObject> saved = co_await saving;
            if (saved && sheet)
                closeRoute(sheet);
        }(this, guard, nightSettingsFields(m_model.mikrotikPassword(), nightTexts())));
    });
    auto shown = showToolSheet(this, sheet, SheetExtent{0.90, 0.55, 0.96});
    co_await shown;
}

} // namespace orvex
