/*
 * Shows and edits the Nano setup of one subscriber, with NanoSetupModel holding the state and
 * doing the work. The constructor creates the frame and the input fields, connects them and opens
 * the model; the model's change signal then runs rebuild(). Until a setup is loaded that shows a
 * loading block or the error; after that buildForm() creates the form once and refreshForm()
 * brings it up to date in place. Typing and clicks go to the model, and the widgets take their
 * look from it on the next refresh. The finished signal closes the sheet.
 */
#include "app/nano/ui/nano_setup_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/haptics.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_frames.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_text.h"
#include "app/nano/ui/nano_blocks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// An Arabic text embeds values in isolates; the English one bare.
QString arabicOrEnglish(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

// The icon is aligned to the top so that it stays beside the first line when the text wraps.
QWidget* iconLine(Icon icon, const QString& text, const QColor& color)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* mark = new IconLabel(icon, 16);
    mark->setColor(color);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(text, 12, 600, color);
    label->setObjectName(u"detectionText"_s);
    row->addWidget(label, 1);
    return line;
}

// Empties the host but keeps its layout, so it can be filled again; the host must have a layout,
// as those from makeHost() do.
void clearHost(QWidget* host)
{
    QLayout* layout = host->layout();
    discardLayoutItems(layout);
}

// A container without margins for content that comes and goes. Made without a parent, it belongs
// to nobody until the caller puts it in a layout.
QWidget* makeHost(QWidget* parent = nullptr, int spacing = 8)
{
    auto* host = new QWidget(parent);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return host;
}

} // namespace

NanoSetupSheet::NanoSetupSheet(NanoScreenContext context, NanoSetupParams params, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(context.client, std::move(params), context.readings, context.collector)
{
    const AppColors& c = appColors();
    const NanoSetupParams& p = m_model.params();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    QString subtitle = p.displayName;
    if (!p.currentIp.isEmpty())
        subtitle += u" · "_s + ltrIsolate(p.currentIp);
    column->addWidget(
        nanoSheetHeader(arabicOrEnglish(u"إعداد نانو المشترك"_s, u"Subscriber's Nano setup"_s), subtitle));

    m_busyBar = new LinearProgressBar;
    m_busyBar->setFixedHeight(2);
    m_busyBar->hide();
    column->addWidget(m_busyBar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"nanoSetupScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    // Holds the loading block or the load error until the form replaces it.
    m_stateHost = makeHost();
    m_bodyLayout->addWidget(m_stateHost);
    m_bodyLayout->addStretch(1);
    scroll->setWidget(m_body);
    clearScrollBackground(scroll);
    column->addWidget(scroll, 1);

    // The fields are created here, before the form exists, because rebuild() may fill them first.
    // Until buildForm() places them they are plain children of the sheet outside any layout, so
    // they are hidden to keep them from showing in its corner.
    m_ipEdit = new QLineEdit(this);
    m_ipEdit->setObjectName(u"setupIpEdit"_s);
    m_ipEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only digits and dots as typed; a loaded address keeps what it had until it is edited.
    m_ipEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), m_ipEdit));
    styleNanoField(m_ipEdit, u"192.168.1.20"_s, true);
    m_ipEdit->setEnabled(!m_model.viewOnly());
    m_ipEdit->hide();
    m_userEdit = new QLineEdit(this);
    m_userEdit->setObjectName(u"setupUserEdit"_s);
    styleNanoField(m_userEdit, u"ubnt / admin"_s, true);
    m_userEdit->hide();
    m_passwordRow = new QWidget(this);
    auto* passwordLine = new QHBoxLayout(m_passwordRow);
    passwordLine->setContentsMargins(0, 0, 0, 0);
    passwordLine->setSpacing(6);
    m_passwordEdit = new QLineEdit;
    m_passwordEdit->setObjectName(u"setupPasswordEdit"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    styleNanoField(m_passwordEdit, QString(), true);
    passwordLine->addWidget(m_passwordEdit, 1);
    m_reveal = nanoTextButton(QString(), c.accent);
    m_reveal->setObjectName(u"setupReveal"_s);
    passwordLine->addWidget(m_reveal);
    m_passwordRow->hide();

    // textEdited fires for the user's typing but not for setText(), so the texts rebuild() writes
    // are not sent back to the model as edits.
    connect(m_ipEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setNanoIpText);
    connect(m_userEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setUserText);
    connect(m_passwordEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setPasswordText);
    // Whether the password is readable is the sheet's own state; refreshLoginSection() applies it
    // to the field and the button.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        m_revealed = !m_revealed;
        rebuild();
    });
    connect(&m_model, &NanoSetupModel::changed, this, &NanoSetupSheet::rebuild);
    connect(&m_model, &NanoSetupModel::candidatePicked, this, [] { playHaptic(HapticKind::selectionClick); });
    // The sheet closes whichever way the model finishes, but the success message appears only when
    // something was saved.
    connect(&m_model, &NanoSetupModel::finished, this, [this](bool saved) {
        closeRoute(this);
        if (saved)
            showToast(arabicOrEnglish(u"حُفظ إعداد النانو — تظهر القراءة على البطاقة خلال لحظات."_s,
                          u"Nano setup saved — the card shows its reading in a moment."_s),
                ToastType::success);
    });
    // Opened after the connections so that its signals arrive; the direct rebuild() shows the
    // first state without waiting for one.
    m_model.open();
    rebuild();
}

// Looks for the name refreshForm() gives the model's message, so the refusal and search notes are
// not returned here.
QString NanoSetupSheet::messageText() const
{
    for (const QLabel* label : m_body->findChildren<QLabel*>(u"setupMessage"_s))
        return label->text();
    return {};
}

// The one entry point for showing the model's state. The fields are filled before the form is
// refreshed, because refreshIpSearch() compares the address field's text with the found rows.
void NanoSetupSheet::rebuild()
{
    const NanoSetupModel& m = m_model;
    m_busyBar->setVisible(m.saving() || m.testing());
    // Writes the texts only when the model's revision has moved, which leaves typing and the caret
    // alone on other changes. The password field is not filled: a saved password is only hinted
    // at.
    if (m.fieldsRevision() != m_shownFieldsRevision) {
        m_shownFieldsRevision = m.fieldsRevision();
        m_ipEdit->setText(m.nanoIpText());
        m_userEdit->setText(m.userText());
    }
    // Everything below needs a loaded setup, so until there is one only the loading block or the
    // error is shown.
    if (!m.setup()) {
        clearHost(m_stateHost);
        if (m.loadError().isEmpty())
            m_stateHost->layout()->addWidget(nanoSetupLoadingBlock());
        else
            m_stateHost->layout()->addWidget(nanoNote(Icon::error, m.loadError(), nano_colors::red()));
        return;
    }
    // The form is built once: its tiles, chips and rows change their look in place, and the fields
    // keep their focus and caret while the rest follows the model.
    if (!m_form) {
        // The host is emptied and hidden for good measure of space: a hidden widget adds no gap
        // above the form.
        clearHost(m_stateHost);
        m_stateHost->hide();
        buildForm();
    }
    refreshForm();
}

// Creates the form's widgets and stores those that refreshForm() updates. It must run only once,
// since it moves the input fields into the form and appends to m_chips. View-only users get no
// search block, password fields or buttons, so the refresh methods must skip those for them.
void NanoSetupSheet::buildForm()
{
    const NanoSetupModel& m = m_model;
    const NanoSetupParams& p = m.params();
    const AppColors& c = appColors();
    m_form = new QWidget;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const bool viewOnly = m.viewOnly();
    if (viewOnly)
        column->addWidget(nanoNote(Icon::lock,
            arabicOrEnglish(u"عرض فقط — المدير وحده يغيّر إعداد النانو."_s,
                u"View only — only the manager changes the Nano setup."_s),
            c.secondaryText));

    auto* place
        = new NanoSetupSectionCard(arabicOrEnglish(u"أين الاشتراك؟"_s, u"Where is the subscription?"_s), Icon::router);
    // Taken from the parameters the sheet was opened with, so this line stays the same while the
    // address field is edited.
    const QString now = p.currentIp.isEmpty()
        ? arabicOrEnglish(u"المشترك غير متصل الآن."_s, u"The subscriber is offline now."_s)
        : arabicOrEnglish(u"الآن: "_s + ltrIsolate(p.currentIp), u"Now: "_s + p.currentIp);
    m_placeNano = new NanoChoiceTile(arabicOrEnglish(u"الاشتراك في النانو"_s, u"Subscription in the Nano"_s),
        arabicOrEnglish(u"النانو هو الذي يتصل بالاشتراك؛ عنوانه هو عنوان الجلسة. "_s,
            u"The Nano dials the subscription; its address is the session's. "_s)
            + now,
        m.placement() == u"nano"_s);
    m_placeNano->setObjectName(u"placementNano"_s);
    m_placeRouter = new NanoChoiceTile(arabicOrEnglish(u"الاشتراك في الراوتر"_s, u"Subscription in the router"_s),
        arabicOrEnglish(u"راوتر المشترك يتصل بالاشتراك والنانو جسر بآيبي خاص به."_s,
            u"The subscriber's router dials it; the Nano is a bridge with its own IP."_s),
        m.placement() == u"router"_s);
    m_placeRouter->setObjectName(u"placementRouter"_s);
    // A view-only user still sees which placement is set but cannot click it.
    for (NanoChoiceTile* tile : {m_placeNano, m_placeRouter}) {
        tile->setEnabled(!viewOnly);
        place->body()->addWidget(tile);
    }
    // The click only tells the model; refreshForm() sets the selected look of both tiles, so they
    // cannot disagree.
    connect(m_placeNano, &QAbstractButton::clicked, &m_model, [this] { m_model.setPlacement(u"nano"_s); });
    connect(m_placeRouter, &QAbstractButton::clicked, &m_model, [this] { m_model.setPlacement(u"router"_s); });
    m_ipBox = makeHost();
    m_ipBox->layout()->addWidget(
        plainTextLabel(arabicOrEnglish(u"آيبي النانو"_s, u"Nano IP"_s), 12, 700, c.secondaryText));
    m_ipBox->layout()->addWidget(m_ipEdit);
    // The field was hidden explicitly in the constructor, and being added to a layout does not
    // undo that.
    m_ipEdit->show();
    // refreshForm() calls refreshIpSearch() under the same condition, because the search widgets
    // exist only when this block was built.
    if (!viewOnly)
        m_ipBox->layout()->addWidget(buildIpSearch());
    place->body()->addWidget(m_ipBox);
    column->addWidget(place);

    auto* make = new NanoSetupSectionCard(arabicOrEnglish(u"نوع الجهاز"_s, u"Device make"_s), Icon::memory);
    // Two by two: four makes in one row do not fit a narrow window.
    auto* chips = new QGridLayout;
    chips->setSpacing(6);
    // Counts the chips to place them row by row: index 2 goes to row 1, column 0, and index 3 to
    // row 1, column 1.
    int index = 0;
    for (const QString& brand : {u"auto"_s, u"airos"_s, u"tplink"_s, u"mikrotik"_s}) {
        const QString label = brand == u"auto"_s ? arabicOrEnglish(u"تلقائي"_s, u"Automatic"_s) : nanoMakeName(brand);
        auto* chip = new NanoChoiceChip(label, m.make() == brand);
        chip->setObjectName(u"make_"_s + brand);
        chip->setEnabled(!viewOnly);
        // The brand is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, &m_model, [this, brand] { m_model.setMake(brand); });
        chips->addWidget(chip, index / 2, index % 2);
        // Kept with its brand so that refreshForm() can compare each chip with the model's make.
        m_chips.append({brand, chip});
        ++index;
    }
    make->body()->addLayout(chips);
    // Left empty here; refreshForm() puts a new detection line in it each time.
    m_detectionHost = makeHost();
    make->body()->addWidget(m_detectionHost);
    column->addWidget(make);

    column->addWidget(buildLoginSection());

    m_noticesHost = makeHost(nullptr, 12);
    column->addWidget(m_noticesHost);

    // For a view-only user none of the three buttons is made, and refreshForm() tests m_test
    // before it touches them.
    if (!viewOnly) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_test = nanoFilledButton(arabicOrEnglish(u"فحص الآن"_s, u"Test now"_s), c.accent, Icon::speed);
        m_test->setObjectName(u"setupTest"_s);
        m_save = nanoFilledButton(translate("save"), nano_colors::green(), Icon::done);
        m_save->setObjectName(u"setupSave"_s);
        buttons->addWidget(m_test, 1);
        buttons->addWidget(m_save, 1);
        column->addLayout(buttons);
        connect(m_test, &QAbstractButton::clicked, this, [this] {
            m_ipEdit->clearFocus();
            detach(m_model.test());
        });
        connect(m_save, &QAbstractButton::clicked, this, [this] {
            m_ipEdit->clearFocus();
            detach(m_model.save());
        });
        m_remove = nanoTextButton(arabicOrEnglish(u"إزالة إعداد المشترك (العودة للإعداد العام)"_s,
                                      u"Remove this setup (back to the general one)"_s),
            nano_colors::red());
        m_remove->setObjectName(u"setupRemove"_s);
        // Removing goes through a question first, unlike testing and saving.
        connect(m_remove, &QPushButton::clicked, this, [this] { detach(askAndRemove()); });
        column->addWidget(m_remove, 0, Qt::AlignHCenter);
    }
    // Takes the place right after the hidden state host, which keeps the stretch last so that the
    // form stays at the top.
    m_bodyLayout->insertWidget(m_bodyLayout->indexOf(m_stateHost) + 1, m_form);
}

// Copies the model's state into the existing form. Tiles, chips and buttons change in place; only
// the detection line and the notes, which hold no focus, are made anew.
void NanoSetupSheet::refreshForm()
{
    const NanoSetupModel& m = m_model;
    const bool router = m.placement() == u"router"_s;
    m_placeNano->setSelectedChoice(m.placement() == u"nano"_s);
    m_placeRouter->setSelectedChoice(router);
    // The separate address matters only when the subscriber's router dials; with the Nano
    // dialling, its address is the session's.
    m_ipBox->setVisible(router);
    if (router && !m.viewOnly())
        refreshIpSearch();
    for (const auto& [brand, chip] : std::as_const(m_chips))
        chip->setSelectedChoice(m.make() == brand);
    clearHost(m_detectionHost);
    m_detectionHost->layout()->addWidget(buildDetectionLine());
    refreshLoginSection();

    clearHost(m_noticesHost);
    if (!m.message().isEmpty()) {
        AppCard* note = nanoNote(Icon::warning, m.message(), nano_colors::amber());
        // Given its own name so that messageText() tells it apart from the other notes; the note
        // must contain a "noteText" label.
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"setupMessage"_s);
        m_noticesHost->layout()->addWidget(note);
    }
    if (m.testReading())
        m_noticesHost->layout()->addWidget(
            nanoTestResultCard(*m.testReading(), nanoCheckMessage(languageCodeOf(), *m.testReading())));
    // Hidden when empty, so that the column does not leave a gap for it.
    m_noticesHost->setVisible(m_noticesHost->layout()->count() > 0);

    if (m_test) {
        // Either operation locks both buttons, so a test and a save cannot be started from here at
        // once, while the busy look goes only to the one that runs.
        m_test->setEnabled(!m.saving() && !m.testing());
        m_test->setBusy(m.testing());
        m_save->setEnabled(!m.saving() && !m.testing());
        m_save->setBusy(m.saving());
        // There is something to remove only when the loaded setup has a cfg; without one the
        // subscriber already uses the general setup.
        m_remove->setVisible(m.setup() && m.setup()->cfg);
        m_remove->setEnabled(!m.saving());
    }
}

// Creates the search block's parts once and leaves their texts, visibility and rows to
// refreshIpSearch().
QWidget* NanoSetupSheet::buildIpSearch()
{
    const AppColors& c = appColors();
    auto* block = makeHost();
    block->setObjectName(u"nanoIpSearch"_s);
    block->layout()->setContentsMargins(0, 2, 0, 0);
    m_cannotSearch = wrappedTextLabel(
        arabicOrEnglish(u"البحث عن آيبي النانو يأخذ ماك الاشتراك المتصل — يعمل عندما يكون المشترك متصلاً."_s,
            u"Finding the Nano's IP uses the MAC the subscription is connected from — it works while the subscriber is online."_s),
        11.5, 500, c.secondaryText);
    block->layout()->addWidget(m_cannotSearch);
    m_findIp
        = nanoFilledButton(arabicOrEnglish(u"ابحث عن آيبي النانو"_s, u"Find the Nano's IP"_s), c.accent, Icon::search);
    m_findIp->setObjectName(u"findNanoIp"_s);
    connect(m_findIp, &QAbstractButton::clicked, this, [this] {
        m_ipEdit->clearFocus();
        detach(m_model.findIp());
    });
    block->layout()->addWidget(m_findIp);
    m_searchHelp = wrappedTextLabel(QString(), 11.5, 500, c.secondaryText);
    m_searchHelp->setObjectName(u"searchHelp"_s);
    block->layout()->addWidget(m_searchHelp);
    // The note for an empty result and the found rows have separate hosts, because the note is
    // redrawn on each refresh and the rows are not.
    m_searchNoteHost = makeHost();
    block->layout()->addWidget(m_searchNoteHost);
    m_rowsHost = makeHost();
    block->layout()->addWidget(m_rowsHost);
    return block;
}

// Shows the search in its present phase and then its outcome. When no search is possible, the
// explanation takes the place of the button and the help text.
void NanoSetupSheet::refreshIpSearch()
{
    const NanoSetupModel& m = m_model;
    const bool can = m.canSearchIp();
    m_cannotSearch->setVisible(!can);
    m_findIp->setVisible(can);
    m_searchHelp->setVisible(can);
    // A phase that is not empty means a search is running; the button stays disabled until it is
    // empty again.
    const bool searching = !m.searchPhase().isEmpty();
    m_findIp->setEnabled(!searching);
    m_findIp->setBusy(searching);
    const QString mac = m.subscriptionMac();
    // "cache" and "live" have their own progress text, and any other phase, the empty one
    // included, gets the general explanation. A missing MAC is left out together with its space or
    // brackets, so the sentence still reads well.
    QString help;
    if (m.searchPhase() == u"cache"_s)
        help = arabicOrEnglish(
            u"يبحث بماك الاشتراك "_s + (mac.isEmpty() ? QString() : ltrIsolate(mac) + u' ') + u"في سكاتراتك وأجهزتك…"_s,
            u"Looking for the subscription MAC "_s + (mac.isEmpty() ? QString() : mac + u' ')
                + u"in your sectors and devices…"_s);
    else if (m.searchPhase() == u"live"_s)
        help = arabicOrEnglish(u"يقرأ سكاتراتك الآن… قد يأخذ دقيقة."_s, u"Reading your sectors now… up to a minute."_s);
    else
        help = arabicOrEnglish(u"يأخذ ماك الاشتراك المتصل "_s + (mac.isEmpty() ? QString() : ltrIsolate(mac) + u' ')
                + u"ويبحث عن الآيبي المطابق له في سكاتراتك وأجهزتك (الجيران والديسكفري)."_s,
            u"Takes the MAC the subscription is connected from "_s
                + (mac.isEmpty() ? QString() : u"("_s + mac + u") "_s)
                + u"and finds the IP that goes with it in your sectors and devices (neighbours, discovery)."_s);
    m_searchHelp->setText(help);

    clearHost(m_searchNoteHost);
    // Results count only once the search has ended. No candidate list means there is no outcome to
    // show, while an empty list means that nothing was found and leads to the note below.
    const bool showsCandidates = can && m.candidates() && !searching;
    if (showsCandidates && m.candidates()->isEmpty()) {
        // A known sector gives the more exact answer: the Nano is connected there but no address
        // was seen. Otherwise the note says how many devices were searched, for example 14.
        const QString note = !m.searchSector().isEmpty()
            ? arabicOrEnglish(u"النانو متصل على السكتر "_s + ltrIsolate(m.searchSector())
                    + u" لكن لم يظهر له آيبي في شبكتك — اكتبه يدوياً."_s,
                u"The Nano is on sector "_s + m.searchSector()
                    + u", but no IP for it shows in your network — type it."_s)
            : arabicOrEnglish(u"لم يُعثر على آيبي النانو في "_s + QString::number(m.searchedCount())
                    + u" جهاز من أجهزتك — اكتبه يدوياً."_s,
                u"The Nano's IP was not found in "_s + QString::number(m.searchedCount())
                    + u" of your devices — type it."_s);
        AppCard* card = nanoNote(Icon::warning, note, nano_colors::amber());
        card->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"searchNote"_s);
        m_searchNoteHost->layout()->addWidget(card);
    }
    m_searchNoteHost->setVisible(m_searchNoteHost->layout()->count() > 0);

    // The rows stay while the candidates do, so a pick moves the highlight instead of redrawing.
    QList<NanoIpCandidate> shown;
    // At most the first six are shown: of nine candidates the last three are left out, and a
    // shorter list is taken whole.
    if (showsCandidates)
        shown = m.candidates()->mid(0, 6);
    // The highlight depends on the field's text alone, so an address typed by hand can match a row
    // as well as a picked one.
    const QString typed = m_ipEdit->text().trimmed();
    // Rows are made again only when the list differs from the one on screen. A new search gives an
    // empty list here, which removes the old rows.
    if (shown != m_shownCandidates) {
        clearHost(m_rowsHost);
        // The pointers must go together with the rows just discarded, or the loop below would use
        // deleted widgets.
        m_foundRows.clear();
        m_shownCandidates = shown;
        for (const NanoIpCandidate& candidate : std::as_const(shown)) {
            auto* row = new FoundNanoRow(candidate, typed == candidate.ip);
            // The candidate is copied into the handler, so a later change of the model's list does
            // not affect it.
            connect(row, &QAbstractButton::clicked, &m_model, [this, candidate] { m_model.pickCandidate(candidate); });
            m_rowsHost->layout()->addWidget(row);
            m_foundRows.append(row);
        }
    }
    // Runs on every refresh, also when the rows were kept, to move the highlight to the row whose
    // address is in the field.
    for (FoundNanoRow* row : std::as_const(m_foundRows))
        row->setSelectedRow(typed == row->candidate().ip);
    m_rowsHost->setVisible(!m_foundRows.isEmpty());
}

// Turns the model's detection into one line with an icon and a colour. The cases are tried in
// order: nothing detected yet, a Nano, the subscriber's router, no answer, and last any other
// device. The caller places the new widget.
QWidget* NanoSetupSheet::buildDetectionLine()
{
    const NanoSetupModel& m = m_model;
    const AppColors& c = appColors();
    const std::optional<NanoIdentity> identity = m.detection();
    // Nothing is known about the address yet, so the line tells what a test will do: find the
    // make, or read the device as the chosen one.
    if (!identity) {
        const QString text = m.make() == u"auto"_s
            ? arabicOrEnglish(
                u"يُكتشف النوع من العنوان عند الفحص."_s, u"The make is found from the address when testing."_s)
            : arabicOrEnglish(u"سيُقرأ الجهاز كـ "_s + nanoMakeName(m.make()) + u"."_s,
                u"It will be read as "_s + nanoMakeName(m.make()) + u"."_s);
        return iconLine(Icon::info, text, c.secondaryText);
    }
    const QString label = nanoIdentityLabel(*identity);
    if (isNanoBrand(identity->brand))
        return iconLine(Icon::checkCircle,
            arabicOrEnglish(u"يجيب على العنوان: "_s + ltrIsolate(label), u"Answering there: "_s + label),
            nano_colors::green());
    // Something answers, but it is the wrong device: the Nano is a bridge behind this address, so
    // the line points to the other placement.
    if (identity->brand == u"home_router"_s)
        return iconLine(Icon::warning,
            arabicOrEnglish(u"يجيب راوتر المشترك ("_s + ltrIsolate(label)
                    + u") وليس نانو — اختر «الاشتراك في الراوتر» وابحث عن آيبي النانو."_s,
                u"The subscriber's router answers ("_s + label
                    + u"), not a Nano — choose «in the router» and find the Nano's IP."_s),
            nano_colors::amber());
    // Shown in the neutral colour, not as a warning, since no device contradicts the chosen setup.
    if (identity->brand == u"offline"_s)
        return iconLine(Icon::wifiOff,
            arabicOrEnglish(u"لا شيء يجيب على هذا العنوان."_s, u"Nothing answers at this address."_s), c.secondaryText);
    // With an empty label the brackets are dropped too, giving "An unknown device answers." and
    // not a pair of empty brackets.
    const QString english
        = u"An unknown device answers"_s + (label.isEmpty() ? QString() : u" ("_s + label + u")"_s) + u"."_s;
    const QString arabic
        = u"يجيب جهاز غير معروف"_s + (label.isEmpty() ? QString() : u" ("_s + ltrIsolate(label) + u")"_s) + u"."_s;
    return iconLine(Icon::helpOutline, arabicOrEnglish(arabic, english), nano_colors::amber());
}

// Builds the choice between the shared login and the device's own, with the fields of the latter.
// refreshLoginSection() later decides what is visible.
QWidget* NanoSetupSheet::buildLoginSection()
{
    const NanoSetupModel& m = m_model;
    const AppColors& c = appColors();
    const bool viewOnly = m.viewOnly();
    auto* section = new NanoSetupSectionCard(arabicOrEnglish(u"معلومات الدخول"_s, u"Its login"_s), Icon::key);
    QVBoxLayout* body = section->body();
    // Stands above the choices, so a refused login is read before the tiles that can put it right.
    m_refusalHost = makeHost();
    body->addWidget(m_refusalHost);
    m_loginOne = new NanoChoiceTile(arabicOrEnglish(u"المعلومات الموحدة"_s, u"The one login"_s),
        arabicOrEnglish(u"يدخل بمعلومات الدخول الموحدة لنانوات مشتركيك (من إعدادات النانو)."_s,
            u"Signs in with the one login you use for your subscribers' Nanos (the Nano settings)."_s),
        !m.ownLogin());
    m_loginOne->setObjectName(u"loginOne"_s);
    m_loginOwn = new NanoChoiceTile(arabicOrEnglish(u"معلومات خاصة بهذا الجهاز"_s, u"A login for this device only"_s),
        arabicOrEnglish(u"لهذا النانو اسم مستخدم أو كلمة مرور مختلفة — تُحفظ له وحده ولا تغيّر المعلومات الموحدة."_s,
            u"This Nano has another user or password — kept for it alone; your one login stays as it is."_s),
        m.ownLogin());
    m_loginOwn->setObjectName(u"loginOwn"_s);
    for (NanoChoiceTile* tile : {m_loginOne, m_loginOwn}) {
        tile->setEnabled(!viewOnly);
        body->addWidget(tile);
    }
    connect(m_loginOne, &QAbstractButton::clicked, &m_model, [this] { m_model.setOwnLogin(false); });
    connect(m_loginOwn, &QAbstractButton::clicked, &m_model, [this] { m_model.setOwnLogin(true); });
    // A view-only user gets a sentence in place of the fields. It is stored in the same
    // m_ownLoginBox, so refreshLoginSection() can show or hide either one the same way.
    if (viewOnly) {
        m_ownLoginBox = wrappedTextLabel(
            arabicOrEnglish(u"لهذا الجهاز معلومات دخول خاصة به."_s, u"This device has a login of its own."_s), 12, 600,
            c.secondaryText);
        body->addWidget(m_ownLoginBox);
        return section;
    }
    m_ownLoginBox = makeHost();
    QLayout* fields = m_ownLoginBox->layout();
    fields->addWidget(plainTextLabel(arabicOrEnglish(u"اسم المستخدم"_s, u"User name"_s), 12, 700, c.secondaryText));
    fields->addWidget(m_userEdit);
    // Needed because the constructor hid the field explicitly; the password row below is shown
    // again for the same reason.
    m_userEdit->show();
    fields->addWidget(plainTextLabel(translate("password"), 12, 700, c.secondaryText));
    fields->addWidget(m_passwordRow);
    m_passwordRow->show();
    m_savedPasswordHint = wrappedTextLabel(arabicOrEnglish(u"كلمة المرور محفوظة — اتركها فارغة لتبقى كما هي."_s,
                                               u"A password is saved — leave it empty to keep it."_s),
        11.5, 500, c.secondaryText);
    fields->addWidget(m_savedPasswordHint);
    body->addWidget(m_ownLoginBox);
    return section;
}

// Brings the login section in line with the model: the refusal note, the selected tile, the box
// for the own login and the state of the password field.
void NanoSetupSheet::refreshLoginSection()
{
    const NanoSetupModel& m = m_model;
    clearHost(m_refusalHost);
    if (!m.refusal().isEmpty()) {
        QString text;
        // "own" means the device's own login was refused. Any other refusal concerns the shared
        // login, and the text then asks for a user and password only if the own login is chosen,
        // since only then are the fields visible.
        if (m.refusal() == u"own"_s)
            text = arabicOrEnglish(u"رفض الجهاز معلومات الدخول الخاصة به — تأكد من اسم المستخدم وكلمة المرور."_s,
                u"The device refused its own login — check the user and password."_s);
        else if (m.ownLogin())
            text = arabicOrEnglish(
                u"رفض هذا الجهاز معلومات الدخول الموحدة — اكتب اسم المستخدم وكلمة المرور الخاصة به، تُستخدم له وحده."_s,
                u"This device refused your one Nano login — type its own user and password, used for it alone."_s);
        else
            text = arabicOrEnglish(
                u"رفض هذا الجهاز معلومات الدخول الموحدة."_s, u"This device refused your one Nano login."_s);
        AppCard* note = nanoNote(Icon::error, text, nano_colors::red());
        // Named apart from the "setupMessage" note, so messageText() does not pick it up.
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"refusalText"_s);
        m_refusalHost->layout()->addWidget(note);
    }
    m_refusalHost->setVisible(m_refusalHost->layout()->count() > 0);
    m_loginOne->setSelectedChoice(!m.ownLogin());
    m_loginOwn->setSelectedChoice(m.ownLogin());
    m_ownLoginBox->setVisible(m.ownLogin());
    // The password field, its button and the hint are not part of the view-only form; the hint was
    // not even created, so it must not be touched.
    if (m.viewOnly())
        return;
    m_passwordEdit->setEchoMode(m_revealed ? QLineEdit::Normal : QLineEdit::Password);
    // The dots are only a placeholder that shows a password is saved; the field itself stays
    // empty, and leaving it so keeps the saved one.
    m_passwordEdit->setPlaceholderText(m.passwordSaved() ? u"••••••"_s : QString());
    m_reveal->setText(m_revealed ? arabicOrEnglish(u"إخفاء"_s, u"Hide"_s) : arabicOrEnglish(u"إظهار"_s, u"Show"_s));
    m_savedPasswordHint->setVisible(m.passwordSaved());
}

// Asks before removing and does nothing unless the user confirms. The removal itself is the
// model's work.
QCoro::Task<> NanoSetupSheet::askAndRemove()
{
    QPointer<NanoSetupSheet> self(this);
    auto asking = showConfirmDialog(this, nano_colors::red(), Icon::trash,
        arabicOrEnglish(u"يعود هذا المشترك إلى إعداد النانو العام (نفس الوضع لكل المشتركين)."_s,
            u"This subscriber goes back to the general Nano setup (the same mode as everyone)."_s),
        arabicOrEnglish(u"إزالة إعداد المشترك؟"_s, u"Remove this setup?"_s), arabicOrEnglish(u"إزالة"_s, u"Remove"_s));
    const bool confirmed = co_await asking;
    // The sheet may have been destroyed while the question was open, so m_model may be reached
    // only after this test.
    if (!self || !confirmed)
        co_return;
    auto removing = m_model.removeConfirmed();
    co_await removing;
}

// Takes a ready context, which lets NanoPanel pass on its own; the coroutine completes when the
// sheet closes.
QCoro::Task<> showNanoDeviceSheet(QWidget* context, NanoScreenContext nano, NanoSetupParams params)
{
    auto* sheet = new NanoSetupSheet(std::move(nano), std::move(params));
    auto shown = showModalBottomSheet(context, nanoSheetFrame(sheet, 0.92));
    co_await shown;
}

// For callers that have only a scope: it makes the context from that and hands over to the
// overload above.
QCoro::Task<> showNanoDeviceSheet(QWidget* context, ProviderScope& scope, NanoSetupParams params)
{
    auto shown = showNanoDeviceSheet(context, NanoScreenContext::of(scope), std::move(params));
    co_await shown;
}

} // namespace orvex
