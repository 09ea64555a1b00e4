/*
 * Asks the panel which fields a new subscriber needs, draws them in foldable sections and posts
 * the result. load() fills m_state, render() turns it into widgets, and every input writes back
 * into m_state, which is what the check and the request body read; the widgets can therefore be
 * thrown away and drawn again. Each coroutine holds the form weakly across its waits, because the
 * user can close it meanwhile. load() and submit() also compare the session's generation, so an
 * answer for an earlier session is not used.
 */
#include "app/sas4/ui/sas4_new_subscriber_form.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/sas4/s4_error.h"
#include "app/sas4/s4_session_part.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The number of a section becomes part of its card's object name: account is 0, access 1, personal
// 2 and other 3. Reordering the values renames the cards.
enum class S4Section { account, access, personal, other };

// Sorts a field by its key alone. A key in none of the three lists goes to "other", so a field
// that only some panels have is still shown: "profile_id" lands in account, while an unlisted
// "color" lands in other.
S4Section sectionOfKey(const QString& key)
{
    static const QStringList account = {u"username"_s, u"password"_s, u"enabled"_s, u"profile_id"_s, u"parent_id"_s};
    static const QStringList access = {u"site_id"_s, u"group_id"_s, u"mac_auth"_s, u"static_ip"_s, u"mac"_s};
    static const QStringList personal = {u"firstname"_s, u"lastname"_s, u"company"_s, u"email"_s, u"phone"_s, u"city"_s,
        u"address"_s, u"contract_id"_s, u"national_id"_s, u"notes"_s};
    if (account.contains(key))
        return S4Section::account;
    if (access.contains(key))
        return S4Section::access;
    if (personal.contains(key))
        return S4Section::personal;
    return S4Section::other;
}

// One choice of a list sheet: its name, marked when chosen.
class S4ChoiceRow final : public QAbstractButton
{
public:
    S4ChoiceRow(const QString& name, bool chosen) : m_chosen(chosen)
    {
        setText(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A chosen row is tinted more strongly than one merely under the pointer, 0.12 against
        // 0.05, so the two stay distinct.
        if (m_chosen || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.accent, m_chosen ? 0.12 : 0.05));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        }
        // Measured for left to right and then mirrored by visualRect. In a row 300 wide the text
        // runs from 16 to 256 and the mark from 262 to 284; in right-to-left layout the mark
        // starts at 16 and the text at 44.
        const QRect textRect = rect().adjusted(16, 0, -44, 0);
        p.setPen(m_chosen ? c.accent : c.text);
        p.setFont(appFont(14, m_chosen ? 800 : 600));
        const Qt::Alignment align = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect), int(align | Qt::AlignVCenter), text());
        if (m_chosen)
            paintIcon(p,
                QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 38, (height() - 22) / 2, 22, 22)),
                Icon::check, c.accent, 20);
    }

private:
    bool m_chosen;
};

// Lists the choices as rows and closes its route with the tapped id. A sheet closed in another way
// gives no value, which pick() takes as "leave it as it was".
class S4ChoiceSheet final : public QWidget
{
public:
    S4ChoiceSheet(const QString& title, const QList<Sas4Choice>& choices, qint64 chosen)
    {
        setObjectName(u"s4ChoiceSheet"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 18);
        column->setSpacing(2);
        column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
        auto* heading = plainTextLabel(title, 16, 800, appColors().text);
        heading->setAlignment(Qt::AlignCenter);
        heading->setContentsMargins(0, 4, 0, 8);
        column->addWidget(heading);
        for (const Sas4Choice& choice : choices) {
            // A choice without a name shows its id, so the row is never blank.
            auto* row = new S4ChoiceRow(
                choice.name.isEmpty() ? QString::number(choice.id) : choice.name, choice.id == chosen);
            row->setObjectName(u"s4Choice_"_s + QString::number(choice.id));
            // The id is copied into the callback, because the list of choices belongs to the
            // caller and does not outlast the constructor.
            connect(row, &QAbstractButton::clicked, this,
                [this, id = choice.id] { closeRoute(this, QVariant(qlonglong(id))); });
            column->addWidget(row);
        }
    }
};

// Opens the choice sheet on a tap of a read-only field.
class S4TapFilter final : public QObject
{
public:
    S4TapFilter(QObject* parent, std::function<void()> onTap) : QObject(parent), m_onTap(std::move(onTap)) { }

protected:
    // Acts on the release and swallows it, so the watched widget does not handle the same tap
    // again. Other events pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onTap();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Builds a stack of two pages and starts loading. The language is taken once, so the form's texts
// and section titles stay in one language for its whole life. load() comes last, since it uses the
// stack, the sections and the submit button.
Sas4NewSubscriberForm::Sas4NewSubscriberForm(Sas4SessionPart& part, QWidget* parent)
    : PageFrame(QString(), parent), m_part(&part), m_lang(languageCodeOf())
{
    setObjectName(u"s4NewSubscriberForm"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(pickByLanguage(m_lang, u"مشترك جديد"_s, u"New subscriber"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_loadingPage = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loadingPage);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new CircularSpinner(30, 3), 0, Qt::AlignCenter);
    auto* loadingText
        = plainTextLabel(pickByLanguage(m_lang, u"جارٍ قراءة نموذج اللوحة…"_s, u"Reading the panel's form…"_s), 13, 600,
            appColors().secondaryText);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch();
    // The order of adding matters: the loading page gets index 0 and is shown first, the form gets
    // index 1, which load() switches to by number.
    m_stack->addWidget(m_loadingPage);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_formPage = new QWidget;
    m_formPage->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_formPage);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    auto* sections = new QWidget;
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(12);
    column->addWidget(sections);
    m_error = wrappedTextLabel(QString(), 13, 700, appColors().error);
    m_error->setObjectName(u"s4FormError"_s);
    m_error->setAlignment(Qt::AlignCenter);
    // Hidden from the start, so an empty message takes no room above the button; showError()
    // brings it back.
    m_error->hide();
    column->addWidget(m_error);
    m_submit = new GradientButton(pickByLanguage(m_lang, u"إضافة المشترك"_s, u"Add the subscriber"_s));
    m_submit->setObjectName(u"s4FormSubmit"_s);
    m_submit->setIconGlyph(Icon::personAdd);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { detach(submit()); });
    column->addWidget(m_submit);
    column->addStretch();
    scroll->setWidget(m_formPage);
    m_stack->addWidget(scroll);
    setBody(body);
    // The cards and labels take their colours when they are made, so a new theme needs a new
    // render. While the form is still loading there is nothing to redraw.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        if (!m_state.loading)
            render();
    });
    detach(load());
}

// Reads the form for the session's account and plans, and shows it only if both the form and the
// same session are still there afterwards.
QCoro::Task<> Sas4NewSubscriberForm::load()
{
    if (!m_part)
        co_return;
    QPointer<Sas4NewSubscriberForm> self(this);
    // Noted before the wait: a sign-out or another sign-in during it gives the session another
    // generation, and the fields would then belong to the wrong panel.
    const quint64 generation = m_part->session().generation();
    auto loading = loadSas4UserForm(m_part->session().client(), m_part->state().account, m_part->state().plans);
    Sas4FormState state = co_await loading;
    if (!self || !self->m_part || self->m_part->session().generation() != generation)
        co_return;
    self->m_state = std::move(state);
    // The fields are drawn before the page is switched, so the user goes from the spinner straight
    // to a filled form.
    self->render();
    self->m_stack->setCurrentIndex(1);
    emit self->loaded();
}

QString Sas4NewSubscriberForm::errorText() const
{
    // Tests whether the label was hidden explicitly, not whether it is on the screen, so the error
    // can also be read while the page itself is not shown.
    return m_error->isHidden() ? QString() : m_error->text();
}

QStringList Sas4NewSubscriberForm::fieldKeys() const
{
    QStringList keys;
    for (const JsonObject& f : m_state.fields)
        keys.append(sas4FieldText(f, "key"));
    return keys;
}

QStringList Sas4NewSubscriberForm::sectionTitles() const
{
    QStringList titles;
    // The title is read from the property that render() sets on each card; the same property is
    // the key under which render() keeps the fold state.
    for (CollapsibleSectionCard* card : m_cards)
        titles.append(card->property("s4Title").toString());
    return titles;
}

// Changes only the state that submit() sends. The input on the screen takes the new text at the
// next render.
void Sas4NewSubscriberForm::setText(const QString& key, const QString& text)
{
    m_state.texts.insert(key, text);
}

// Stores a choice or switch value. For a choice field the shown text is derived from the id, so it
// is worked out again; other keys have no entry in m_choiceFields, and value() then gives null.
void Sas4NewSubscriberForm::setValue(const QString& key, const JsonValue& value)
{
    m_state.values.insert(key, value);
    if (DecoratedTextField* field = m_choiceFields.value(key))
        field->setText(choiceText(key));
}

// Four known keys take their choices from lists that the form state carries. Any other key takes
// the options written inside its own field, and a field without an array of options gives an empty
// list.
QList<Sas4Choice> Sas4NewSubscriberForm::choicesOf(const QString& key) const
{
    if (key == u"profile_id") {
        QList<Sas4Choice> plans;
        for (const Sas4Plan& p : m_state.plans)
            plans.append({p.id, p.name});
        return plans;
    }
    if (key == u"parent_id")
        return m_state.managers;
    if (key == u"group_id")
        return m_state.groups;
    if (key == u"site_id")
        return m_state.sites;
    // A panel's inline options: {"id"|"value", "name"|"label"}.
    QList<Sas4Choice> inline_;
    for (const JsonObject& f : m_state.fields) {
        if (sas4FieldText(f, "key") != key)
            continue;
        if (const JsonValue* options = f.if_contains("options"); options && options->is_array())
            for (const JsonValue& o : options->get_array())
                if (o.is_object()) {
                    // The first of "id" and "value" that is present counts, and an entry without a
                    // positive id is dropped. An option {"value": 3, "label": " Gold "} becomes id
                    // 3 with the name "Gold".
                    const qint64 id = intFromNumberOrText(jsonFirstField(o.get_object(), {"id", "value"}));
                    if (id > 0)
                        inline_.append({id, readJsonString(o.get_object(), {"name", "label"}).trimmed()});
                }
    }
    return inline_;
}

// Turns the stored id into what the field shows: the choice's name, or the digits when it has no
// name or is no longer among the choices. With 7 stored and no choice 7, the field shows "7". A
// null, zero or negative value counts as nothing chosen and shows an empty text.
QString Sas4NewSubscriberForm::choiceText(const QString& key) const
{
    const JsonValue value = m_state.values.value(key);
    const qint64 id = intFromNumberOrText(&value);
    if (value.is_null() || id <= 0)
        return QString();
    for (const Sas4Choice& c : choicesOf(key))
        if (c.id == id)
            return c.name.isEmpty() ? QString::number(id) : c.name;
    return QString::number(id);
}

// The key is taken by value, because the coroutine uses it again after the sheet closes, when the
// caller's string may be gone.
QCoro::Task<> Sas4NewSubscriberForm::pick(QString key)
{
    // A value changed during a post would not be in the request already sent, so no sheet opens
    // while one runs.
    if (m_busy)
        co_return;
    QPointer<Sas4NewSubscriberForm> self(this);
    QString title;
    for (const JsonObject& f : m_state.fields)
        if (sas4FieldText(f, "key") == key)
            title = sas4FieldLabel(m_state, f, m_lang);
    const JsonValue current = m_state.values.value(key);
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(new S4ChoiceSheet(title, choicesOf(key), intFromNumberOrText(&current)));
    auto shown = showModalBottomSheet(this, frame);
    const std::optional<QVariant> chosen = co_await shown;
    // The form may have been closed under the sheet, or the sheet dismissed without a choice; the
    // stored value stays in both cases.
    if (!self || !chosen)
        co_return;
    self->setValue(key, JsonValue(qint64(chosen->toLongLong())));
}

// Picks the input by the field's type; an unknown type becomes a plain text line. Switches and
// choices keep their value in m_state.values, typed inputs in m_state.texts. Each input is filled
// before its signal is connected, so filling it does not write back into the state.
QWidget* Sas4NewSubscriberForm::fieldWidget(const JsonObject& field)
{
    const QString key = sas4FieldText(field, "key");
    const QString type = sas4FieldText(field, "type");
    QString label = sas4FieldLabel(m_state, field, m_lang);
    if (isTrueLike(field.if_contains("required")))
        label += u" *"_s;
    QWidget* widget = nullptr;
    if (type == u"switch") {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 4, 0);
        auto* name = plainTextLabel(label, 14, 600, appColors().text);
        line->addWidget(name, 1);
        auto* toggle = new AppSwitch;
        const JsonValue on = m_state.values.value(key);
        toggle->setChecked(isTrueLike(&on));
        // The key is captured by copy, since the field it was read from is a reference that the
        // callback outlives.
        connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) { m_state.values.insert(key, on); });
        line->addWidget(toggle);
        widget = row;
    } else if (type == u"select" || type == u"select2") {
        auto* choice = new DecoratedTextField(fieldDecoration(label, Icon::expandMore));
        // Read-only, so the value can only be one of the offered choices and not free text.
        choice->lineEdit()->setReadOnly(true);
        choice->setText(choiceText(key));
        // A tap on the field or on its text opens the choices.
        auto* tap = new S4TapFilter(choice, [this, key] { detach(pick(key)); });
        // The line edit covers part of the field and receives its own mouse events, so the filter
        // has to sit on both.
        choice->installEventFilter(tap);
        choice->lineEdit()->installEventFilter(tap);
        // Registered here so that setValue() can find the field by its key and refresh the shown
        // text.
        m_choiceFields.insert(key, choice);
        widget = choice;
    } else if (type == u"password") {
        auto* password = new PasswordField(label);
        password->setText(m_state.texts.value(key));
        connect(password->lineEdit(), &QLineEdit::textChanged, this,
            [this, key](const QString& text) { m_state.texts.insert(key, text); });
        widget = password;
    } else if (type == u"textarea") {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto* name = plainTextLabel(label, 12, 600, appColors().secondaryText);
        alignToLanguageStart(name);
        col->addWidget(name);
        auto* edit = new QPlainTextEdit(m_state.texts.value(key));
        edit->setFixedHeight(84);
        edit->setFont(appFont(13, 500));
        const AppColors& c = appColors();
        // The colours are fixed in the style sheet as plain values; a theme change reaches this
        // box only because render() makes a new one.
        edit->setStyleSheet(
            u"QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:6px;}"_s.arg(
                c.card.name(), c.text.name(), c.border.name()));
        connect(edit, &QPlainTextEdit::textChanged, this,
            [this, key, edit] { m_state.texts.insert(key, edit->toPlainText()); });
        col->addWidget(edit);
        widget = box;
    } else {
        auto* text = new DecoratedTextField(fieldDecoration(label, std::nullopt));
        text->setText(m_state.texts.value(key));
        // These values are Latin text or digits, which would be hard to type and read from the
        // right in an Arabic form.
        if (key == u"username" || key == u"email" || key == u"phone" || type == u"number")
            text->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        connect(text->lineEdit(), &QLineEdit::textChanged, this,
            [this, key](const QString& value) { m_state.texts.insert(key, value); });
        widget = text;
    }
    widget->setObjectName(u"s4Field_"_s + key);
    return widget;
}

// Replaces all cards with new ones built from m_state. What the user typed survives, because the
// inputs write each edit into the state as it happens.
void Sas4NewSubscriberForm::render()
{
    for (CollapsibleSectionCard* card : std::as_const(m_cards)) {
        // The fold state is saved before the card goes. The title works as the key because the
        // form's language does not change while it lives.
        m_open.insert(card->property("s4Title").toString(), card->isExpanded());
        // Deleted later and not at once, so a card is not destroyed while one of its own events is
        // still being handled.
        card->deleteLater();
    }
    m_cards.clear();
    // The old choice fields go with their cards; an entry kept here would make setValue() reach
    // for a deleted widget.
    m_choiceFields.clear();
    const AppColors& c = appColors();
    struct S4SectionLook
    {
        S4Section section;
        Icon icon;
        QColor color;
        QString title;
    };
    const QList<S4SectionLook> looks = {
        {S4Section::account, Icon::person, c.accent, pickByLanguage(m_lang, u"الحساب"_s, u"Account"_s)},
        {S4Section::access, Icon::router, c.success, pickByLanguage(m_lang, u"الوصول"_s, u"Access"_s)},
        {S4Section::personal, Icon::badge, c.amber,
            pickByLanguage(m_lang, u"البيانات الشخصية"_s, u"Personal details"_s)},
        {S4Section::other, Icon::moreHoriz, c.secondaryText, pickByLanguage(m_lang, u"أخرى"_s, u"Other"_s)},
    };
    for (const S4SectionLook& look : looks) {
        QList<QWidget*> children;
        // Goes through the fields once per section, which keeps the panel's own order within each
        // card.
        for (const JsonObject& field : m_state.fields)
            if (sectionOfKey(sas4FieldText(field, "key")) == look.section)
                children.append(fieldWidget(field));
        // A section for which the panel sent no field gets no card.
        if (children.isEmpty())
            continue;
        // The account card carries a fixed line; the others count their fields, so three children
        // give "3 fields".
        auto* card = new CollapsibleSectionCard(look.icon, look.color, look.title,
            look.section == S4Section::account
                ? pickByLanguage(m_lang, u"ما تطلبه اللوحة أولاً"_s, u"What the panel asks first"_s)
                : pickByLanguage(m_lang, u"%1 حقل"_s, u"%1 fields"_s).arg(children.size()));
        card->setProperty("s4Title", look.title);
        card->setObjectName(u"s4Section_"_s + QString::number(int(look.section)));
        card->setChildren(children);
        // The account stays open; the others fold away.
        if (look.section != S4Section::account) {
            // On the first render only the personal section is open among these. Later renders put
            // each card back as the user left it.
            card->setExpanded(m_open.value(look.title, look.section == S4Section::personal));
            // The handler itself flips the card. The account card gets none and so does not fold
            // on a tap.
            card->setOnToggle([card] { card->setExpanded(!card->isExpanded()); });
        }
        m_sections->addWidget(card);
        m_cards.append(card);
    }
    m_submit->setEnabled(!m_busy);
}

// The flag stops submit() and pick() in code, while disabling the form page stops the inputs on
// the screen. Both are lifted together, so every way out of submit() after this was set must call
// it with false.
void Sas4NewSubscriberForm::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_formPage->setEnabled(!busy);
}

// An empty text hides the label, which is how submit() clears an earlier error.
void Sas4NewSubscriberForm::showError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Checks the form, posts it once, then refreshes the session and measures the clock offset with
// the new subscriber. The session work goes on even if the user closes the form after the post, so
// everything that touches the form looks at self first.
QCoro::Task<> Sas4NewSubscriberForm::submit()
{
    if (m_busy || m_state.loading || !m_part)
        co_return;
    // The check runs before the form is locked and before anything is sent, so a problem leaves
    // the user free to correct it at once.
    if (const std::optional<QString> problem = checkSas4Form(m_state, m_lang)) {
        showError(*problem);
        co_return;
    }
    QPointer<Sas4NewSubscriberForm> self(this);
    // A copy outside the form: once the form is deleted, its own m_part can no longer be read, yet
    // the refresh still needs the part.
    QPointer<Sas4SessionPart> part = m_part;
    const quint64 generation = part->session().generation();
    showError(QString());
    setBusy(true);
    // Taken before the post, so it is not later than the moment the panel created the subscriber;
    // measureClockOffset() gets it as its starting point.
    const QDateTime before = appClock().now();
    std::optional<JsonObject> answer;
    QString refusal;
    // Counts attempts and not successes, since it goes up before the answer is known.
    ++m_posts;
    try {
        // Sent once: the panel may have taken it even when no answer came back.
        auto posting = part->session().client()->post(u"user"_s, sas4UserBody(m_state), false);
        answer = co_await posting;
    } catch (const Sas4Error& e) {
        refusal = e.message;
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    // Another session has begun or the part is gone. The answer is then neither reported nor
    // followed by a refresh; the form is only unlocked.
    if (!part || part->session().generation() != generation) {
        if (self)
            self->setBusy(false);
        co_return;
    }
    // No answer means that one of the handlers above ran, so refusal holds the reason. The form
    // stays open with its input, and the user can change it and send again.
    if (!answer) {
        if (self) {
            self->setBusy(false);
            self->showError(refusal);
            emit self->submitted(false);
        }
        co_return;
    }
    const qint64 id = newSas4UserId(*answer);
    // Shown before the refresh, so the success is told without waiting for the lists. It uses the
    // current language and not m_lang, because the form may already be gone.
    showToast(pickByLanguage(u"أُضيف المشترك."_s, u"The subscriber was added."_s));
    auto refreshing = part->session().refresh();
    co_await refreshing;
    // The part is checked again after the refresh, and an answer without a positive id leaves
    // nothing to measure by.
    if (part && id > 0) {
        auto measuring = measureClockOffset(part->session(), id, before);
        co_await measuring;
    }
    // With the form closed there is nobody to notify and no route to close; the toast has already
    // told the result.
    if (!self)
        co_return;
    self->setBusy(false);
    // Listeners hear of the success before the route closes, while the form is still there.
    emit self->submitted(true);
    closeRoute(self);
}

} // namespace orvex
