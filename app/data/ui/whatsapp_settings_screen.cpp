/*
 * Edits three message texts and two sending switches for one router, with a live preview. Texts
 * travel in a circle: syncFromState() copies them from the shared feed into the editors with
 * localized placeholders, and isDirty(), previewText() and save() turn them back into canonical
 * form. An edit, a switch, a tab change or a feed signal ends in refresh(), which recomputes what
 * is shown but does not write to the editors, so it cannot set off their textChanged signal again.
 * m_filledFor ties the editors to the router they were filled for, and save() passes it along.
 */
#include "app/data/ui/whatsapp_settings_screen.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/ui/data_routes.h"
#include "app/data/ui/whatsapp_campaign_screen.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/ui/whatsapp_template_widgets.h"
#include "app/data/whatsapp_templates_feed.h"
#include "app/debts/receipts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/setting_switch_row.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/net/router_ref.h"
#include "app/session/app_controller.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One monthly and one special debt, so the preview shows both kinds of line. The K fields hold the
// same amounts in thousands (35 and 35000). The two full amounts add up to 60000, a total that
// whatsAppSettingsPreview() has written out as a number, so a change here must be carried over
// there.
QList<DebtItem> sampleItems(const QString& language, const QDateTime& now)
{
    DebtItem monthly;
    monthly.type = u"monthly"_s;
    monthly.monthKey = now.toString(u"yyyy-MM"_s);
    monthly.amountK = 35;
    monthly.amountFull = 35000;
    // addMonths() moves to the last day of the next month if that month is too short for the
    // current day.
    monthly.activationDate = now.date().addMonths(1).toString(u"yyyy-MM-dd"_s) + u" 20:30:00"_s;
    DebtItem special;
    special.type = u"special"_s;
    special.note = language == u"ar" ? u"راوتر"_s : u"Router"_s;
    special.amountK = 25;
    special.amountFull = 25000;
    return {monthly, special};
}

QString sampleName(const QString& language)
{
    return language == u"ar" ? u"أحمد علي"_s : u"Ahmed Ali"_s;
}

const QString kSampleUser = u"ahmed.ali"_s;

QFrame* rowDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // A plain widget does not paint its palette's Window colour unless it fills its own
    // background; without this the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, style::withAlpha(appColors().border, 0.7));
    line->setPalette(pal);
    return line;
}

const char* fieldLabelKey(WhatsAppTemplateKind kind)
{
    switch (kind) {
    case WhatsAppTemplateKind::reminder:
        return "whatsapp_debt_reminder_template";
    case WhatsAppTemplateKind::partial:
        return "whatsapp_debt_partial_template";
    case WhatsAppTemplateKind::clear:
        return "whatsapp_debt_clear_template";
    }
    // Reached only by a value outside the enum, since each case returns; it falls back to the
    // reminder's label.
    return "whatsapp_debt_reminder_template";
}

} // namespace

// Works from its arguments and the sample data alone, without the screen or the feed. It expects
// canonical placeholders, so callers must convert an editor's text first.
QString whatsAppSettingsPreview(
    WhatsAppTemplateKind kind, const QString& canonicalText, const QString& language, const QDateTime& now)
{
    const QString currency = appText(language, "currency_symbol");
    const QList<DebtItem> items = sampleItems(language, now);
    const QString name = sampleName(language);
    switch (kind) {
    case WhatsAppTemplateKind::reminder: {
        // Each item becomes one line: the month for a monthly debt or the note for another, then
        // the amount and currency. A missing value gives an empty label.
        QStringList lines;
        for (const DebtItem& item : items)
            lines.append((item.type == u"monthly" ? item.monthKey.value_or(QString()) : item.note.value_or(QString()))
                + u": "_s + groupedAmount(item.amountFull) + u' ' + currency);
        return fillReceiptTemplate(
            canonicalText, name, kSampleUser, 1, lines.join(u'\n'), groupedAmount(60000), currency)
            .trimmed();
    }
    case WhatsAppTemplateKind::partial: {
        // The sample payment is 25000 of 60000, which leaves 35000. These three figures are also
        // filled in below for placeholders still in the text after buildPartialReceipt();
        // replacing one that is absent does nothing.
        QString text = buildPartialReceipt(items, language, name, 25000, canonicalText, kSampleUser, now);
        text.replace(u"{total}"_s, groupedAmount(60000));
        text.replace(u"{paid_total}"_s, groupedAmount(25000));
        text.replace(u"{remaining}"_s, groupedAmount(35000));
        return text;
    }
    case WhatsAppTemplateKind::clear:
        // A cleared debt has no item lines left and an amount of zero.
        return fillReceiptTemplate(canonicalText, name, kSampleUser, 0, QString(), u"0"_s, currency).trimmed();
    }
    return {};
}

WhatsAppSettingsScreen::WhatsAppSettingsScreen(AppController& controller, QWidget* parent)
    : PageFrame(QString(), parent), m_controller(&controller), m_language(controller.state().displayLanguage())
{
    const QString lang = m_language;
    setLayoutDirection(textDirectionOf(lang));
    setTitle(appText(lang, "whatsapp_settings"));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    setFocusPolicy(Qt::StrongFocus);
    // The editors come first because the chips and refresh() look them up through editorOf(). That
    // uses the enum value as the index, so the kinds must be numbered 0 to 2, and
    // kWhatsAppTemplateKinds must list them in that order for the object names to fit.
    for (int i = 0; i < 3; ++i) {
        TemplateTextEdit*& editor = m_editors[i];
        editor = new TemplateTextEdit;
        editor->setObjectName(
            u"templateEditor_"_s + QString::fromLatin1(templateKindTextKey(kWhatsAppTemplateKinds[i])));
        editor->setVisibleLines(7, 8);
        editor->setMinimumHeight(160);
        connect(editor, &QTextEdit::textChanged, this, [this] { refresh(); });
    }

    auto* page = new QWidget;
    auto* pageCol = new QVBoxLayout(page);
    pageCol->setContentsMargins(0, 0, 0, 0);
    m_spinner = new CircularSpinner(32, 3);
    // While the content is hidden, the two equal stretches centre the spinner. Once it is shown,
    // its stretch of 100 against 1 and 1 gives it nearly all the spare height.
    pageCol->addStretch(1);
    pageCol->addWidget(m_spinner, 0, Qt::AlignHCenter);
    pageCol->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 24);
    col->setSpacing(12);
    scroll->setWidget(content);
    m_content = scroll;
    pageCol->addWidget(scroll, 100);

    col->addWidget(new WhatsAppSettingsHeader);
    QPointer<WhatsAppSettingsScreen> self(this);
    col->addWidget(new BulkReminderCard([self] {
        // The router is looked up when the card is pressed, not when the page is built, so the
        // campaign opens for the router in effect at that moment.
        if (self && self->m_controller)
            pushRegisteredPage(QString(data_routes::whatsAppCampaign),
                CampaignPageRequest{RouterRef::fromId(self->m_controller->state().effectiveRouterId()).systemName()});
    }));

    auto* switches = new AppCard;
    switches->setPadding(0);
    switches->contentLayout()->setSpacing(0);
    m_partialRow = new SettingSwitchRow(Icon::receipt, appColors().accent, appText(lang, "whatsapp_send_on_partial"),
        appText(lang, "whatsapp_send_on_partial_hint"));
    m_partialRow->setObjectName(u"sendOnPartial"_s);
    m_partialRow->setOnChange([this](bool on) {
        // Switching on also brings up the matching text, so the user sees what will be sent;
        // switching off leaves the tab alone. refresh() is still needed, because setKind() returns
        // early when that kind is already selected.
        m_sendOnPartial = on;
        if (on)
            setKind(WhatsAppTemplateKind::partial);
        refresh();
    });
    m_clearRow = new SettingSwitchRow(Icon::checkCircle, appColors().accent, appText(lang, "whatsapp_send_on_clear"),
        appText(lang, "whatsapp_send_on_clear_hint"));
    m_clearRow->setObjectName(u"sendOnClear"_s);
    m_clearRow->setOnChange([this](bool on) {
        m_sendOnClear = on;
        if (on)
            setKind(WhatsAppTemplateKind::clear);
        refresh();
    });
    switches->contentLayout()->addWidget(m_partialRow);
    switches->contentLayout()->addWidget(rowDivider());
    switches->contentLayout()->addWidget(m_clearRow);
    col->addWidget(switches);

    m_tabs = new TemplateKindTabs(m_kind, [this](WhatsAppTemplateKind k) { setKind(k); });
    col->addWidget(m_tabs);
    m_chipsBox = new QVBoxLayout;
    m_chipsBox->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_chipsBox);

    auto* editorCard = new AppCard;
    editorCard->setPadding(style::kCardPadding);
    m_fieldLabel = plainTextLabel(QString(), 12.5, 700, appColors().text);
    editorCard->contentLayout()->addWidget(m_fieldLabel);
    auto* box = new QWidget;
    box->setObjectName(u"templateBox"_s);
    m_editorBox = new QVBoxLayout(box);
    m_editorBox->setContentsMargins(8, 6, 8, 6);
    // All three editors share one box and refresh() shows one of them, so unsaved text in the
    // others survives a change of tab.
    for (TemplateTextEdit* editor : m_editors) {
        m_editorBox->addWidget(editor);
        editor->hide();
    }
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, appColors().inputFill);
    box->setPalette(pal);
    editorCard->contentLayout()->addWidget(box);
    m_counter = plainTextLabel(QString(), 11, 500, appColors().secondaryText);
    m_counter->setObjectName(u"templateCounter"_s);
    editorCard->contentLayout()->addWidget(m_counter);
    col->addWidget(editorCard);

    m_preview = new ReceiptPreviewCard;
    col->addWidget(m_preview);

    m_save = new GradientButton(appText(lang, "saved"));
    m_save->setObjectName(u"saveTemplates"_s);
    m_save->setColors(QList<QColor>{QColor(0x25D366), QColor(0x128C7E)});
    m_save->setIconGlyph(Icon::done);
    m_save->setButtonHeight(50);
    connect(m_save, &QAbstractButton::clicked, this, &WhatsAppSettingsScreen::save);
    col->addWidget(m_save);
    col->addStretch(1);
    setBody(page);

    if (auto* feed = controller.registry().part<WhatsAppTemplatesFeed>()) {
        // The feed reports a change of its state here. Syncing comes first, so that refresh()
        // compares the editors with the texts they now hold.
        connect(feed, &WhatsAppTemplatesFeed::changed, this, [this] {
            syncFromState();
            refresh();
        });
    }
    rebuildChips();
    // This has to follow the building of all widgets: setPlainText() emits textChanged at once,
    // and that runs refresh(), which uses the preview, the counter and the save button.
    syncFromState();
    refresh();
}

WhatsAppSettingsScreen::~WhatsAppSettingsScreen() = default;

// Only the first showing asks for a load, and only if the feed has no texts yet. Until they arrive
// the page shows its spinner. The timer is bound to this screen, so it does not fire after the
// screen is gone.
void WhatsAppSettingsScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_controller)
            return;
        if (auto* feed = m_controller->registry().part<WhatsAppTemplatesFeed>(); feed && !feed->loaded())
            detach(feed->load());
    });
}

void WhatsAppSettingsScreen::keyPressEvent(QKeyEvent* event)
{
    // Key_Back is the back key on Android and closes the page just as Escape does.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        closeRoute(this);
        return;
    }
    PageFrame::keyPressEvent(event);
}

TemplateTextEdit* WhatsAppSettingsScreen::editorOf(WhatsAppTemplateKind kind) const
{
    return m_editors[int(kind)];
}

void WhatsAppSettingsScreen::syncFromState()
{
    if (!m_controller)
        return;
    const auto* feed = m_controller->registry().part<WhatsAppTemplatesFeed>();
    if (!feed || !feed->loaded())
        return;
    // Filled once per router: a reload of the same router's texts leaves the edits alone, another
    // router's texts replace them, so they are never saved to the wrong router.
    if (m_synced && feed->loadedRouterId() == m_filledFor)
        return;
    // Filling replaces the contents of all three editors, including unsaved edits. Each
    // setPlainText() triggers a refresh() while the rest is still old, so callers refresh once
    // more afterwards.
    const WhatsAppTemplates& t = feed->templates();
    m_filledFor = feed->loadedRouterId();
    editorOf(WhatsAppTemplateKind::reminder)->setPlainText(localizedPlaceholders(t.reminderTemplate, m_language));
    editorOf(WhatsAppTemplateKind::partial)->setPlainText(localizedPlaceholders(t.partialTemplate, m_language));
    editorOf(WhatsAppTemplateKind::clear)->setPlainText(localizedPlaceholders(t.clearTemplate, m_language));
    m_sendOnClear = t.sendOnClear;
    m_sendOnPartial = t.sendOnPartial;
    // Set last: on the first fill isDirty() stays false until the texts and both switches are in
    // place.
    m_synced = true;
}

void WhatsAppSettingsScreen::setKind(WhatsAppTemplateKind kind)
{
    if (kind == m_kind)
        return;
    // m_kind changes first, because rebuildChips() and refresh() both read it to find the current
    // editor.
    m_kind = kind;
    m_tabs->setKind(kind);
    rebuildChips();
    refresh();
}

void WhatsAppSettingsScreen::rebuildChips()
{
    // The chips are bound to one editor and one kind, so a change of kind needs new ones. Deleting
    // the old widget also takes it out of the layout, and on the first call the null pointer is
    // harmless. The chips' callback must not lead back here, or they would be deleted while still
    // handling their own click.
    delete m_chips;
    m_chips = new PlaceholderChips(editorOf(m_kind), m_kind, [this] { refresh(); });
    m_chipsBox->addWidget(m_chips);
}

// Compares contents instead of noting that something was typed, so undoing an edit by hand makes
// the page unchanged again. This relies on canonicalPlaceholders() reversing
// localizedPlaceholders(); otherwise an untouched text would count as edited.
bool WhatsAppSettingsScreen::isDirty() const
{
    if (!m_controller || !m_synced)
        return false;
    // Texts of another router than the editors' cannot be compared with them.
    const auto* feed = m_controller->registry().part<WhatsAppTemplatesFeed>();
    if (!feed || feed->loadedRouterId() != m_filledFor)
        return true;
    const WhatsAppTemplates& t = feed->templates();
    return m_sendOnClear != t.sendOnClear || m_sendOnPartial != t.sendOnPartial
        || canonicalPlaceholders(editorOf(WhatsAppTemplateKind::reminder)->toPlainText()) != t.reminderTemplate
        || canonicalPlaceholders(editorOf(WhatsAppTemplateKind::partial)->toPlainText()) != t.partialTemplate
        || canonicalPlaceholders(editorOf(WhatsAppTemplateKind::clear)->toPlainText()) != t.clearTemplate;
}

QString WhatsAppSettingsScreen::previewText() const
{
    return whatsAppSettingsPreview(
        m_kind, canonicalPlaceholders(editorOf(m_kind)->toPlainText()), m_language, appClock().now());
}

QString WhatsAppSettingsScreen::counterText() const
{
    // size() counts UTF-16 units, so most emoji count as two. Lines are the newlines plus one:
    // "a", newline, "b" gives 3 characters and 2 lines, and an empty text gives 0 and 1.
    const QString text = editorOf(m_kind)->toPlainText();
    return appText(m_language, "characters") + u": "_s + QString::number(text.size()) + u" • "_s
        + appText(m_language, "lines") + u": "_s + QString::number(text.count(u'\n') + 1);
}

void WhatsAppSettingsScreen::refresh()
{
    if (!m_controller)
        return;
    const auto* feed = m_controller->registry().part<WhatsAppTemplatesFeed>();
    // What counts is that the editors have been filled, not that the feed is loaded, so empty
    // editors are never presented as the router's texts.
    const bool loaded = m_synced;
    m_spinner->setVisible(!loaded);
    m_content->setVisible(loaded);
    for (int i = 0; i < 3; ++i)
        m_editors[i]->setVisible(i == int(m_kind));
    m_partialRow->setValue(m_sendOnPartial);
    m_clearRow->setValue(m_sendOnClear);
    m_fieldLabel->setText(appText(m_language, fieldLabelKey(m_kind)));
    m_counter->setText(counterText());
    m_preview->setText(previewText());
    const bool saving = feed && feed->saving();
    const bool dirty = isDirty();
    // Saving takes precedence over unsaved edits. The button can be pressed only with edits and no
    // save under way, so a second press cannot send the texts twice.
    m_save->setText(appText(m_language, saving ? "saving" : (dirty ? "save_edits" : "saved")));
    m_save->setEnabled(dirty && !saving);
    m_save->setBusy(saving);
}

void WhatsAppSettingsScreen::save()
{
    if (!m_controller)
        return;
    // A collector may read the texts but never change them.
    if (m_controller->guardCollectorPermission(std::nullopt))
        return;
    auto* feed = m_controller->registry().part<WhatsAppTemplatesFeed>();
    // save() is public and can be called without the button, so the conditions that enable the
    // button are checked again.
    if (!feed || !isDirty() || feed->saving())
        return;
    // The values are matched by position, so their order must follow the fields of
    // WhatsAppTemplates; two swapped texts would still compile. All three texts are sent, not just
    // the visible one.
    const WhatsAppTemplates sent{m_sendOnClear,
        canonicalPlaceholders(editorOf(WhatsAppTemplateKind::clear)->toPlainText()),
        canonicalPlaceholders(editorOf(WhatsAppTemplateKind::reminder)->toPlainText()), m_sendOnPartial,
        canonicalPlaceholders(editorOf(WhatsAppTemplateKind::partial)->toPlainText())};
    // The id of the router the editors were filled for goes with the texts, because the router in
    // effect may have changed since.
    detach(feed->save(sent, m_filledFor));
}

} // namespace orvex
