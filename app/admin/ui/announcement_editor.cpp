/*
 * Builds the page on which staff write or edit an announcement, and the sheet on which they pick
 * its recipients. The editor's state object holds the values: the text fields are built once and
 * write into it, while chips, rows and buttons are replaced whenever it emits changed(). Reach,
 * counter and preview have refreshes of their own, so typing does not rebuild the page. Pickers,
 * dialogs and saving are coroutines that check that the editor still exists before they touch it
 * after a wait.
 */
#include "app/admin/ui/announcement_editor.h"

#include "app/admin/announcements_state.h"
#include "app/admin/ui/announcement_look.h"
#include "app/admin/ui/announcements_screen.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/date_time_wheel_picker.h"
#include "app/kit/flow_row.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/setting_switch_row.h"
#include "app/kit/text_area.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kAnnouncementTitleLimit = 120;
// Enforced by the textChanged handler of the message field, as a QTextEdit has no maximum length
// of its own. refreshCounter() writes the same number out as text, so the two must change
// together.
constexpr int kAnnouncementMessageLimit = 4000;

// The Arabic text comes first, the reverse of the order in the helper's name. Both are plain
// strings, so swapped arguments would compile and show the wrong language.
QString editorText(const QString& arabic, const QString& english)
{
    return englishOrArabic(arabic, english);
}

// A numbered section: the number in a tinted disc, the title and an optional line under it.
AppCard* editorSection(int number, const QString& title, const QString& subtitle, QWidget* trailing = nullptr)
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    card->setPadding(QMargins(14, 12, 14, 14));
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* disc = plainTextLabel(QString::number(number), 12, 900, c.accent);
    disc->setAlignment(Qt::AlignCenter);
    // The radius of 12 in the style sheet is half this size, which turns the square into a disc.
    disc->setFixedSize(24, 24);
    disc->setStyleSheet(
        u"background:%1;border-radius:12px"_s.arg(style::withAlpha(c.accent, 0.14).name(QColor::HexArgb)));
    head->addWidget(disc, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(alignToLanguageStart(plainTextLabel(title, 14.5, 900, c.text)));
    if (!subtitle.isEmpty())
        texts->addWidget(alignToLanguageStart(wrappedTextLabel(subtitle, 11.5, 600, c.secondaryText)));
    head->addLayout(texts, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    // Only the heading is placed here. The callers add their content below it, through hostIn() or
    // straight into the card's layout.
    card->contentLayout()->setSpacing(10);
    card->contentLayout()->addLayout(head);
    return card;
}

// Adds an inner widget to a card and returns its layout. rebuild() can empty and refill that
// layout without touching the heading or the lasting fields in the same card, such as the title
// and the message.
QVBoxLayout* hostIn(AppCard* card)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    card->contentLayout()->addWidget(host);
    return layout;
}

// One option row with a radio mark, its title and its description.
class AudienceRow final : public QAbstractButton
{
public:
    // The selection is fixed for the row's life. There is no setter, because rebuild() makes new
    // rows from the state after a change.
    AudienceRow(const QString& title, const QString& description, bool selected, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_description(description), m_selected(selected)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // Holds both text bands of paintEvent(): the title from 5 to 31 and the description from
        // 31 to 53.
        setFixedHeight(58);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        if (m_selected) {
            p.setPen(QPen(style::withAlpha(c.accent, 0.5), 1));
            p.setBrush(style::withAlpha(c.accent, 0.08));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        // Positions are written for left to right and mirrored by visualRect(): in a row 300 wide
        // the mark at x = 10 moves to 300 - 10 - 22 = 268 in an Arabic layout.
        paintIcon(p, QStyle::visualRect(layoutDirection(), rect(), QRect(10, 14, 22, 22)),
            m_selected ? Icon::radioChecked : Icon::radioUnchecked, m_selected ? c.accent : c.secondaryText, 22);
        // Arabic lines stand taller: each text keeps a band of its own.
        const QRect title = QStyle::visualRect(layoutDirection(), rect(), QRect(42, 5, width() - 50, 26));
        const QRect line = QStyle::visualRect(layoutDirection(), rect(), QRect(42, 31, width() - 50, 22));
        p.setFont(appFont(13.5, 800));
        p.setPen(c.text);
        p.drawText(title, Qt::AlignLeading | Qt::AlignVCenter, text());
        p.setFont(appFont(11.5, 600));
        p.setPen(c.secondaryText);
        p.drawText(line, Qt::AlignLeading | Qt::AlignVCenter, m_description);
    }

private:
    QString m_description;
    bool m_selected;
};

// A system tile of the editor: the system's icon and name in its colour, a check when chosen.
class SystemTile final : public QAbstractButton
{
public:
    SystemTile(const QString& key, bool chosen, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_key(key), m_chosen(chosen)
    {
        setText(systemLabel(key));
        setCursor(Qt::PointingHandCursor);
        // paintEvent() draws from m_chosen and not from the checked state, so a click alone does
        // not change the look; that comes with the new tile rebuild() makes.
        setCheckable(true);
        setChecked(chosen);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QColor colour = systemColour(m_key);
        // The inset is half of the widest pen, 1.5, so the outline is not clipped at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(m_chosen ? colour : c.border, m_chosen ? 1.5 : 1));
        p.setBrush(m_chosen ? style::withAlpha(colour, 0.14) : c.card);
        p.drawRoundedRect(box, 14, 14);
        paintIcon(p, QRectF(0, 8, width(), 24), systemIcon(m_key), m_chosen ? colour : c.secondaryText, 22);
        p.setFont(appFont(12.5, 800));
        p.setPen(m_chosen ? colour : c.secondaryText);
        p.drawText(QRect(0, 34, width(), 22), Qt::AlignCenter, text());
        if (m_chosen)
            paintIcon(p, QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 24, 6, 18, 18)),
                Icon::checkCircle, colour, 16);
    }

private:
    QString m_key;
    bool m_chosen;
};

// Labels the chip that opens the start picker: the chosen moment once there is one, else the
// invitation to schedule.
QString startLabel(const std::optional<QDateTime>& start)
{
    return start ? announcementDateLabel(formatAnnouncementDate(*start)) : editorText(u"جدولة"_s, u"Schedule"_s);
}

} // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid. Some entries end in U+FE0F, which asks for the colour form of a character that also
// has a plain text form.
const QStringList& announcementEmoji()
{
    static const QStringList list{u"📢"_s, u"🔔"_s, u"⚡"_s, u"🎉"_s, u"✅"_s, u"❌"_s, u"⚠\uFE0F"_s, u"💡"_s, u"🔥"_s,
        u"❤\uFE0F"_s, u"👍"_s, u"⭐"_s, u"📌"_s, u"🚀"_s, u"💰"_s, u"🎁"_s, u"📅"_s, u"🔧"_s, u"📞"_s, u"💬"_s, u"🛠\uFE0F"_s,
        u"🌐"_s, u"📶"_s, u"🕒"_s};
    return list;
}

// ---- recipients picker -----------------------------------------------------------------------

AnnouncementRecipientsPicker::AnnouncementRecipientsPicker(const QList<AnnouncementTarget>& managers,
    const QSet<QString>& pickedIds, const QStringList& systems, QWidget* parent)
    : QWidget(parent), m_managers(managers), m_pickedAtOpening(pickedIds), m_systems(systems), m_selected(pickedIds)
{
    // The picked ids are held twice. m_selected changes with each tick, while m_pickedAtOpening
    // stays as given and is what pickerRows() receives, so a tick changes nothing in the input the
    // list is made from.
    setObjectName(u"recipientsPicker"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    head->addWidget(
        alignToLanguageStart(plainTextLabel(editorText(u"اختر الوكلاء"_s, u"Pick managers"_s), 16, 900, c.text)));
    m_count = plainTextLabel(QString(), 15, 900, c.accent);
    m_count->setObjectName(u"pickedCount"_s);
    head->addWidget(m_count);
    head->addStretch(1);
    auto* done = new GradientButton(editorText(u"تم"_s, u"Done"_s));
    done->setObjectName(u"pickerDone"_s);
    done->setButtonHeight(38);
    connect(done, &QAbstractButton::clicked, this, [this] {
        // A set has no stable order, so the ids are sorted before they leave as a QStringList, the
        // form that pickAnnouncementRecipients() unpacks.
        QStringList ids(m_selected.begin(), m_selected.end());
        ids.sort();
        closeRoute(this, QVariant(ids));
    });
    head->addWidget(done);
    column->addLayout(head);
    m_search = new QLineEdit;
    m_search->setObjectName(u"pickerSearch"_s);
    m_search->setPlaceholderText(editorText(u"ابحث عن وكيل…"_s, u"Find a manager…"_s));
    m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    column->addWidget(m_search);
    column->addWidget(
        wrappedTextLabel(editorText(u"الوكيل الباهت لا يستعمل أياً من الإدارات المختارة، فلن يصله الإعلان."_s,
                             u"A faded manager uses none of the chosen systems."_s),
            11.5, 600, c.secondaryText));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the viewport from filling itself, so the sheet's own colour shows behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    // Each keystroke makes the rows anew. The ticks survive because they live in m_selected and
    // not in the checkboxes, so a manager hidden by the search stays picked.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildRows(); });
    rebuildRows();
}

// Mirrors the rows of the last rebuildRows(), in their order on screen and with the search
// applied.
QStringList AnnouncementRecipientsPicker::shownIds() const
{
    return m_shown;
}

// Flips one id and rebuilds the list. The rebuild discards the very row that was clicked, so the
// click handlers come here through a zero timer, after the row has finished with its own event.
void AnnouncementRecipientsPicker::toggle(const QString& id)
{
    if (m_selected.contains(id))
        m_selected.remove(id);
    else
        m_selected.insert(id);
    rebuildRows();
}

void AnnouncementRecipientsPicker::rebuildRows()
{
    // Counts the whole selection, including managers the search hides at the moment.
    m_count->setText(QString::number(m_selected.size()));
    discardLayoutItems(m_rows);
    m_shown.clear();
    const AppColors& c = appColors();
    for (const AnnouncementTarget& m : pickerRows(m_managers, m_pickedAtOpening, m_systems, m_search->text())) {
        m_shown.append(m.id);
        auto* row = new QWidget;
        // eventFilter() cuts the id back out of this name, so the prefix and the length of 8 used
        // there must change together.
        row->setObjectName(u"pickRow-"_s + m.id);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(10);
        auto* box = new QCheckBox;
        box->setChecked(m_selected.contains(m.id));
        const QString id = m.id;
        // The checkbox accepts its own mouse events, so a click on it does not go on to the row's
        // event filter and the id is flipped once, not twice.
        connect(
            box, &QCheckBox::clicked, this, [this, id] { QTimer::singleShot(0, this, [this, id] { toggle(id); }); });
        line->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(alignToLanguageStart(plainTextLabel(m.name, 13.5, 800, c.text)));
        QLabel* user = plainTextLabel(m.username, 11.5, 600, c.secondaryText);
        // A user name reads left to right in the Arabic interface too, while its label still lines
        // up with the name above.
        user->setLayoutDirection(Qt::LeftToRight);
        texts->addWidget(alignToLanguageStart(user));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(4);
        for (const QString& system : m.systems) {
            // Any key but these two is labelled and coloured as the own system.
            const QString key = system == u"earthlink" || system == u"sas4" ? system : u"orvex"_s;
            QLabel* chip = plainTextLabel(systemLabel(key), 10.5, 800, systemColour(key));
            chip->setStyleSheet(u"background:%1;border-radius:6px;padding:1px 6px"_s.arg(
                style::withAlpha(systemColour(key), 0.14).name(QColor::HexArgb)));
            chips->addWidget(chip);
        }
        if (m.hasSupport) {
            auto* support = new IconLabel(Icon::supportAgent, 15);
            support->setColor(c.success);
            chips->addWidget(support);
        }
        chips->addStretch(1);
        texts->addLayout(chips);
        line->addLayout(texts, 1);
        // Fading is only a hint. The row can still be ticked, and a manager picked earlier stays
        // picked even when the chosen systems no longer include his.
        if (!usesChosenSystem(m, m_systems)) {
            auto* faded = new QGraphicsOpacityEffect(row);
            faded->setOpacity(0.45);
            row->setGraphicsEffect(faded);
        }
        row->installEventFilter(this);
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so a short search result stays at the top instead of spreading
    // out.
    m_rows->addStretch(1);
}

// Makes the whole row clickable, since a plain QWidget has no clicked signal. The labels inside
// let mouse events through to the row, so a release over the name or the chips counts as well.
bool AnnouncementRecipientsPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString name = watched->objectName();
        if (name.startsWith(u"pickRow-")) {
            const QString id = name.mid(8);
            // With the picker as the timer's context, the call is dropped if the picker is
            // destroyed before the timer fires.
            QTimer::singleShot(0, this, [this, id] { toggle(id); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives nullopt when the sheet closes without a result, and an empty set when Done was pressed
// with nobody ticked; callers have to keep the two apart. The lists come by value because a
// coroutine's reference parameters could dangle while it waits.
QCoro::Task<std::optional<QSet<QString>>> pickAnnouncementRecipients(
    QWidget* context, QList<AnnouncementTarget> managers, QSet<QString> pickedIds, QStringList systems)
{
    auto* frame = new BottomSheetFrame(appColors().surface, style::kSheetRadius);
    frame->setContent(new AnnouncementRecipientsPicker(managers, pickedIds, systems));
    frame->setExtent({0.85, 0.5, 0.95});
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await showing;
    if (!result)
        co_return std::nullopt;
    const QStringList ids = result->toStringList();
    co_return QSet<QString>(ids.begin(), ids.end());
}

// ---- editor ----------------------------------------------------------------------------------

AnnouncementEditor::AnnouncementEditor(AnnouncementEditorState* state, QWidget* parent)
    : PageFrame(QString(), parent), m_state(state)
{
    setObjectName(u"AnnouncementEditor"_s);
    // Ownership passes to the editor. The state is destroyed with it, so one check of a guarded
    // pointer to the editor covers both.
    m_state->setParent(this);
    setTitle(m_state->editing()
            ? editorText(u"تعديل إعلان"_s, u"Edit announcement"_s) + u" #"_s + QString::number(m_state->item()->id)
            : editorText(u"إعلان جديد"_s, u"New announcement"_s));
    connect(this, &PageFrame::backRequested, this, [this] {
        // When closeRoute() returns false the editor hides itself instead, so the back button
        // still has an effect.
        if (!closeRoute(this))
            hide();
    });
    const AppColors& c = appColors();
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"editorScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 8, 14, 20);
    column->setSpacing(12);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // The lambdas below run later, so they capture this guarded pointer and test it before they
    // reach the state.
    QPointer<AnnouncementEditor> self(this);
    auto* allButton = new QPushButton;
    allButton->setObjectName(u"systemsAll"_s);
    allButton->setFlat(true);
    allButton->setCursor(Qt::PointingHandCursor);
    connect(allButton, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->m_state->toggleAllSystems();
    });
    AppCard* systems = editorSection(1, editorText(u"الإدارة"_s, u"Management system"_s),
        editorText(u"يظهر في لوحة الإدارات المختارة فقط"_s, u"Shows only on these dashboards"_s), allButton);
    m_systems = hostIn(systems);
    column->addWidget(systems);

    AppCard* audience = editorSection(2, editorText(u"من يرى الإعلان"_s, u"Who sees it"_s), {});
    m_audience = hostIn(audience);
    // The ellipsis stands until refreshReach() has a number to show.
    m_reach = plainTextLabel(u"…"_s, 12, 800, c.success);
    m_reach->setObjectName(u"reachPill"_s);
    m_reach->setStyleSheet(u"background:%1;border-radius:11px;padding:3px 12px"_s.arg(
        style::withAlpha(c.success, 0.14).name(QColor::HexArgb)));
    audience->contentLayout()->addWidget(m_reach, 0, Qt::AlignLeading);
    column->addWidget(audience);

    AppCard* message = editorSection(3, editorText(u"الرسالة"_s, u"Message"_s), {});
    m_types = hostIn(message);
    m_title = new QLineEdit(m_state->title);
    m_title->setObjectName(u"announcementTitle"_s);
    m_title->setMaxLength(kAnnouncementTitleLimit);
    m_title->setPlaceholderText(editorText(u"العنوان (اختياري)"_s, u"Title (optional)"_s));
    m_title->setMinimumHeight(42);
    message->contentLayout()->addWidget(m_title);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    // Adds one button to the message toolbar. The inner lambda copies run, because it outlives
    // this helper, whose own captures are references to the constructor's locals.
    const auto tool = [&](const QString& name, Icon icon, auto run) {
        auto* b = new IconButton(icon, 20);
        b->setObjectName(name);
        connect(b, &QAbstractButton::clicked, this, [self, run] {
            if (self)
                run(self.data());
        });
        tools->addWidget(b);
    };
    tool(u"toolBold"_s, Icon::formatBold,
        [](AnnouncementEditor* e) { e->wrapMessageSelection(u"**"_s, u"**"_s, editorText(u"نص عريض"_s, u"bold"_s)); });
    tool(u"toolItalic"_s, Icon::formatItalic,
        [](AnnouncementEditor* e) { e->wrapMessageSelection(u"_"_s, u"_"_s, editorText(u"نص مائل"_s, u"italic"_s)); });
    // A slot cannot await a coroutine, so those tools that open a dialog or a sheet are handed to
    // detach().
    tool(u"toolLink"_s, Icon::link, [](AnnouncementEditor* e) { detach(e->insertLink()); });
    tool(u"toolEmoji"_s, Icon::mood, [](AnnouncementEditor* e) { detach(e->insertEmoji()); });
    tools->addStretch(1);
    m_counter = plainTextLabel(QString(), 11.5, 700, c.secondaryText);
    m_counter->setObjectName(u"messageCounter"_s);
    tools->addWidget(m_counter);
    message->contentLayout()->addLayout(tools);
    m_message = new TextArea;
    // Set before textChanged is connected further down, so loading the stored text is not taken
    // for an edit.
    m_message->setPlainText(m_state->message);
    m_message->setObjectName(u"announcementMessage"_s);
    m_message->setPlaceholderText(editorText(u"نص الإعلان…"_s, u"The text…"_s));
    // The field grows between four and ten lines of its own font, plus 16 pixels: a line spacing
    // of 20 gives heights from 96 to 216.
    const int line = QFontMetrics(m_message->font()).lineSpacing();
    m_message->setMinimumHeight(line * 4 + 16);
    m_message->setMaximumHeight(line * 10 + 16);
    message->contentLayout()->addWidget(m_message);
    column->addWidget(message);

    AppCard* timing = editorSection(4, editorText(u"التوقيت"_s, u"Timing"_s), {});
    m_timing = hostIn(timing);
    column->addWidget(timing);
    AppCard* options = editorSection(5, editorText(u"خيارات"_s, u"Options"_s), {});
    m_options = hostIn(options);
    column->addWidget(options);

    column->addWidget(alignToLanguageStart(plainTextLabel(
        editorText(u"معاينة كما يراها الوكيل"_s, u"Preview, as managers see it"_s), 13, 800, c.secondaryText)));
    auto* previewHost = new QWidget;
    m_preview = new QVBoxLayout(previewHost);
    m_preview->setContentsMargins(0, 0, 0, 0);
    column->addWidget(previewHost);
    column->addStretch(1);

    // Added to the outer layout and not to the scrolled column, so the save buttons stay in view
    // however long the form is.
    auto* foot = new QWidget;
    foot->setObjectName(u"editorFooter"_s);
    m_footer = new QVBoxLayout(foot);
    m_footer->setContentsMargins(14, 8, 14, 12);
    outer->addWidget(foot);
    setBody(body);

    // Stores the title without emitting changed(). Only the preview depends on it, and a full
    // rebuild at each key would replace every chip and button for nothing.
    connect(m_title, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (!self)
            return;
        self->m_state->title = text;
        self->refreshPreview();
    });
    connect(m_message, &QTextEdit::textChanged, this, [self] {
        if (!self)
            return;
        QString text = self->m_message->toPlainText();
        if (text.size() > kAnnouncementMessageLimit) {
            // No more characters than the limit: what goes beyond is cut.
            const int cursor = qMin(self->m_message->textCursor().position(), kAnnouncementMessageLimit);
            text.truncate(kAnnouncementMessageLimit);
            // setPlainText() would emit textChanged and enter this handler again. It also moves
            // the cursor to the start, so the position noted before is put back: a paste that ends
            // at 4100 leaves the cursor at 4000.
            const QSignalBlocker block(self->m_message);
            self->m_message->setPlainText(text);
            QTextCursor c = self->m_message->textCursor();
            c.setPosition(cursor);
            self->m_message->setTextCursor(c);
        }
        self->m_state->message = text;
        self->refreshCounter();
        self->refreshPreview();
    });
    // changed() replaces everything that depends on a choice, while reachChanged() touches the
    // pill alone, so a count that arrives late does not replace buttons the user is about to
    // press.
    connect(m_state, &AnnouncementEditorState::changed, this, &AnnouncementEditor::rebuild);
    connect(m_state, &AnnouncementEditorState::reachChanged, this, &AnnouncementEditor::refreshReach);
    // The first fill is done by hand, as no signal has come yet. It has to stay below the
    // construction above: rebuild() fills the hosts, and refreshCounter() reads the message field.
    rebuild();
    refreshCounter();
    refreshPreview();
    // Only the hand-picked audience uses the managers, so the editor opens without loading them
    // for the others.
    if (m_state->audience == u"selected")
        detach(m_state->loadManagers());
    m_state->scheduleReach();
}

// Makes every part that shows a choice anew, from the system tiles to the footer, and leaves the
// title and message fields alone, so their cursor and focus survive. It reads from the state only:
// a handler has to store its value there before it emits changed(), or the new widgets show the
// old one.
void AnnouncementEditor::rebuild()
{
    const AppColors& c = appColors();
    QPointer<AnnouncementEditor> self(this);
    AnnouncementEditorState& s = *m_state;
    // This button sits in the card's heading, outside the refilled hosts, so it stays and only its
    // text changes. No member holds it, hence the search by name.
    if (auto* all = findChild<QPushButton*>(u"systemsAll"_s))
        all->setText(s.allSystemsChosen() ? editorText(u"إلغاء الكل"_s, u"Clear"_s) : editorText(u"الكل"_s, u"All"_s));

    discardLayoutItems(m_systems);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (const QString& key : announcementSystemKeys()) {
        auto* tile = new SystemTile(key, s.systems.contains(key));
        tile->setObjectName(u"systemTile-"_s + key);
        connect(tile, &QAbstractButton::clicked, this, [self, key] {
            if (self)
                self->m_state->toggleSystem(key);
        });
        tiles->addWidget(tile);
    }
    m_systems->addLayout(tiles);

    discardLayoutItems(m_audience);
    // The first string of each entry is the value kept in the state, and "selected" is also tested
    // by name here, in the constructor and in chooseAudience(). The texts are only the
    // descriptions; the titles come from audienceLabel().
    const std::array<std::tuple<QString, QString, QString>, 4> audiences{{
        {u"all"_s, u"كل وكيل يستعمل الإدارة المختارة"_s, u"Everyone using the chosen systems"_s},
        {u"support"_s, u"الوكلاء الذين عليهم علامة الدعم الفني"_s, u"Managers marked with support"_s},
        {u"no_support"_s, u"الوكلاء بلا علامة الدعم الفني"_s, u"Managers without the support mark"_s},
        {u"selected"_s, u"تختارهم بالاسم"_s, u"You pick them by name"_s},
    }};
    for (const auto& [key, arabic, english] : audiences) {
        auto* row = new AudienceRow(audienceLabel(key), editorText(arabic, english), s.audience == key);
        row->setObjectName(u"audience-"_s + key);
        const QString chosen = key;
        connect(row, &QAbstractButton::clicked, this, [self, chosen] {
            if (self)
                detach(self->chooseAudience(chosen));
        });
        m_audience->addWidget(row);
    }
    if (s.audience == u"selected") {
        // With three managers picked the button reads "Picked: 3 — change"; with none it invites
        // to pick.
        auto* pick = new QPushButton(s.pickedIds.isEmpty() ? editorText(u"اختر الوكلاء"_s, u"Pick managers"_s)
                                                           : editorText(u"المختارون"_s, u"Picked"_s) + u": "_s
                    + QString::number(s.pickedIds.size()) + u" — "_s + editorText(u"تعديل"_s, u"change"_s));
        pick->setObjectName(u"pickRecipients"_s);
        pick->setFlat(true);
        pick->setCursor(Qt::PointingHandCursor);
        connect(pick, &QAbstractButton::clicked, this, [self] {
            if (self)
                detach(self->pickRecipients());
        });
        m_audience->addWidget(pick, 0, Qt::AlignLeading);
    }

    discardLayoutItems(m_types);
    auto* typeRow = new QWidget;
    auto* typeFlow = new FlowRow(typeRow, 8);
    for (const QString& key : {u"info"_s, u"warning"_s, u"success"_s, u"urgent"_s}) {
        auto* chip = new AnnouncementCenterTile(
            announcementTypeLabel(key), std::nullopt, std::nullopt, s.type == key, announcementTypeColour(key));
        chip->setObjectName(u"type-"_s + key);
        connect(chip, &QAbstractButton::clicked, this, [self, key] {
            if (self)
                self->m_state->setType(key);
        });
        typeFlow->addWidget(chip);
    }
    m_types->addWidget(typeRow);

    discardLayoutItems(m_timing);
    m_timing->addWidget(
        alignToLanguageStart(plainTextLabel(editorText(u"البدء"_s, u"Start"_s), 12.5, 800, c.secondaryText)));
    auto* startRow = new QWidget;
    auto* startFlow = new FlowRow(startRow, 8);
    auto* now
        = new AnnouncementCenterTile(editorText(u"الآن"_s, u"Now"_s), std::nullopt, std::nullopt, !s.start, c.accent);
    now->setObjectName(u"startNow"_s);
    connect(now, &QAbstractButton::clicked, this, [self] {
        if (!self)
            return;
        // No start means at once. Clearing it marks this chip, gives the other one its "Schedule"
        // text back and, for a new announcement, turns the main button from Schedule to Publish.
        // The field is plain data, so changed() has to be emitted by hand.
        self->m_state->start.reset();
        emit self->m_state->changed();
    });
    startFlow->addWidget(now);
    auto* later = new AnnouncementCenterTile(
        startLabel(s.start), std::nullopt, Icon::calendarToday, s.start.has_value(), c.accent);
    later->setObjectName(u"startLater"_s);
    connect(later, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->pickStart());
    });
    startFlow->addWidget(later);
    m_timing->addWidget(startRow);
    m_timing->addWidget(
        alignToLanguageStart(plainTextLabel(editorText(u"الانتهاء"_s, u"End"_s), 12.5, 800, c.secondaryText)));
    auto* endRow = new QWidget;
    auto* endFlow = new FlowRow(endRow, 8);
    // The value -1 stands for an end picked by hand: its chip has the calendar icon and opens
    // pickEnd(). The other values go into the state as they are.
    for (int preset : {0, 1, 6, 24, 72, 168, 720, -1}) {
        const bool fixed = preset == -1;
        // The state can still hold a date from an earlier pick after another preset was chosen.
        // Testing endPreset as well keeps that old date off the chip.
        const QString label = fixed && s.endPreset == -1 && s.end
            ? announcementDateLabel(formatAnnouncementDate(*s.end))
            : endPresetLabel(preset);
        auto* chip = new AnnouncementCenterTile(label, std::nullopt,
            fixed ? std::optional(Icon::calendarToday) : std::nullopt, s.endPreset == preset, c.accent);
        chip->setObjectName(u"endPreset-"_s + QString::number(preset));
        connect(chip, &QAbstractButton::clicked, this, [self, preset] {
            if (!self)
                return;
            // Nothing is stored yet, because the user may still cancel. pickEnd() sets -1 together
            // with the date, so a cancelled picker leaves the earlier preset marked.
            if (preset == -1) {
                detach(self->pickEnd());
                return;
            }
            self->m_state->endPreset = preset;
            emit self->m_state->changed();
        });
        endFlow->addWidget(chip);
    }
    m_timing->addWidget(endRow);

    discardLayoutItems(m_options);
    // Adds one switch row. Flipping it stores the value without emitting changed(), so the row is
    // not replaced in the middle of its own change; the preview is the only other part that shows
    // an option.
    const auto option = [&](const QString& name, Icon icon, const QColor& colour, const QString& title,
                            const QString& line, bool value, std::function<void(bool)> set) {
        auto* row = new SettingSwitchRow(icon, colour, title, line);
        row->setObjectName(name);
        row->setValue(value);
        row->setOnChange([self, set](bool on) {
            if (!self)
                return;
            set(on);
            // Waits until the switch has finished its own handling of the flip. The editor is the
            // timer's context, so the call is dropped if it goes first.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->refreshPreview();
            });
        });
        m_options->addWidget(row);
    };
    // The setters passed from here on capture the editor directly. They are reached only through
    // the callback above, which tests self first.
    option(u"optionPinned"_s, Icon::pushPin, c.amber, editorText(u"تثبيت في الأعلى"_s, u"Pin to the top"_s),
        editorText(u"يظهر قبل باقي الإعلانات"_s, u"Shows above the others"_s), s.pinned,
        [this](bool on) { m_state->pinned = on; });
    option(u"optionDismissible"_s, Icon::close, c.accent,
        editorText(u"يمكن للوكيل إغلاقه"_s, u"Managers can dismiss it"_s),
        editorText(u"عند الإيقاف يبقى ظاهراً حتى ينتهي"_s, u"Off: it stays until it ends"_s), s.dismissible,
        [this](bool on) { m_state->dismissible = on; });
    option(u"optionPush"_s, Icon::notificationsActive, c.success,
        editorText(u"إشعار على الهاتف"_s, u"Phone notification"_s),
        editorText(
            u"مرة واحدة عند بدء الإعلان، للوكلاء المستهدفين"_s, u"Once when it starts, to the targeted managers"_s),
        s.push, [this](bool on) { m_state->push = on; });
    if (s.offersRepush())
        option(u"optionRepush"_s, Icon::send, c.error,
            editorText(u"أرسل الإشعار مرة أخرى بعد الحفظ"_s, u"Send the push again after saving"_s),
            editorText(u"مفيد عند تعديل مهم"_s, u"For an important edit"_s), s.repush,
            [this](bool on) { m_state->repush = on; });

    discardLayoutItems(m_footer);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // A draft can be saved only while the announcement is new; in edit mode the main button has
    // the footer to itself.
    if (!s.editing()) {
        auto* draft = new QPushButton(editorText(u"مسودة"_s, u"Draft"_s));
        draft->setObjectName(u"saveDraft"_s);
        draft->setMinimumHeight(48);
        draft->setEnabled(!s.busy());
        draft->setCursor(Qt::PointingHandCursor);
        connect(draft, &QAbstractButton::clicked, this, [self] {
            if (self)
                detach(self->save(true));
        });
        buttons->addWidget(draft, 1);
    }
    // Editing is tested before the start, so an edited announcement that has a start time still
    // reads "Save changes". The icon below follows the same order.
    const QString mainLabel = s.editing() ? editorText(u"حفظ التعديل"_s, u"Save changes"_s)
        : s.start                         ? editorText(u"جدولة الإعلان"_s, u"Schedule"_s)
                                          : editorText(u"نشر الإعلان"_s, u"Publish"_s);
    m_main = new GradientButton(mainLabel);
    m_main->setObjectName(u"saveMain"_s);
    const QColor typeColour = announcementTypeColour(s.type);
    m_main->setColors(QList<QColor>{typeColour, typeColour});
    m_main->setIconGlyph(s.editing() ? Icon::check : (s.start ? Icon::schedule : Icon::send));
    m_main->setBusy(s.busy());
    // Both buttons are off during a save, and save() tests busy() once more for a call that still
    // gets through.
    m_main->setEnabled(!s.busy());
    connect(m_main, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->save(false));
    });
    buttons->addWidget(m_main, 2);
    m_footer->addLayout(buttons);
    // The preview is not among the hosts refilled above, yet it shows the type and the options, so
    // it is drawn again as well.
    refreshPreview();
}

void AnnouncementEditor::refreshReach()
{
    // A missing number shows as an ellipsis and not as 0, which would read as a real answer.
    const std::optional<qint64> reach = m_state->reach();
    m_reach->setText(reach ? editorText(u"سيصل إلى"_s, u"Reaches"_s) + u' ' + QString::number(*reach) + u' '
                + editorText(u"وكيل"_s, u"managers"_s)
                           : u"…"_s);
}

void AnnouncementEditor::refreshCounter()
{
    // Code units, as the limit counts them.
    m_counter->setText(QString::number(m_message->toPlainText().size()) + u"/4000"_s);
}

// Builds a fresh preview from the unsaved values in the state. It runs at each edit of the title
// or the message, after a switch is flipped and at the end of rebuild().
void AnnouncementEditor::refreshPreview()
{
    discardLayoutItems(m_preview);
    const AnnouncementEditorState& s = *m_state;
    // Spaces and line breaks alone count as empty, so the hint is shown instead of a blank
    // announcement.
    if (s.title.trimmed().isEmpty() && s.message.trimmed().isEmpty()) {
        QLabel* empty
            = wrappedTextLabel(editorText(u"اكتب نص الإعلان لترى شكله هنا"_s, u"Write the text to see it here"_s), 12.5,
                500, appColors().secondaryText);
        empty->setObjectName(u"previewEmpty"_s);
        QFont italic = empty->font();
        italic.setItalic(true);
        empty->setFont(italic);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(64);
        empty->setStyleSheet(u"border:1px dashed %1;border-radius:14px"_s.arg(appColors().border.name()));
        m_preview->addWidget(empty);
        return;
    }
    Announcement a;
    a.title = s.title.trimmed();
    a.message = s.message;
    a.type = s.type;
    a.pinned = s.pinned;
    a.dismissible = s.dismissible;
    a.version = 1;
    m_preview->addWidget(makeAnnouncementPreview(a, std::nullopt));
}

// Puts marks around the selected text by replacing the whole content: wrapSelection() works out
// the new text and the selection to leave, and the field takes both. setPlainText() emits
// textChanged, which carries the result into the state, applies the length limit and refreshes the
// counter and the preview.
void AnnouncementEditor::wrapMessageSelection(const QString& prefix, const QString& suffix, const QString& placeholder)
{
    QTextCursor cursor = m_message->textCursor();
    // A cursor at 0 with neither focus nor selection is taken as not placed by the user, and -1
    // for both ends passes that on. A cursor further in still counts after a click on a tool has
    // taken the focus.
    const bool focused = m_message->hasFocus() || cursor.hasSelection() || cursor.position() > 0;
    const qsizetype start = focused ? cursor.selectionStart() : -1;
    const qsizetype end = focused ? cursor.selectionEnd() : -1;
    const WrappedText wrapped = wrapSelection(m_message->toPlainText(), start, end, prefix, suffix, placeholder);
    m_message->setPlainText(wrapped.text);
    QTextCursor next = m_message->textCursor();
    // The textChanged handler may have cut the text in the meantime, so offsets are held within
    // what the field has now. Bold marks around 3998 characters make 4002, which is cut to 4000,
    // and an offset of 4002 would become 4000.
    next.setPosition(int(qMin<qsizetype>(wrapped.selectionStart, m_message->toPlainText().size())));
    // Moving with the anchor kept turns the stretch between the two offsets into the selection, so
    // typing replaces it.
    next.setPosition(
        int(qMin<qsizetype>(wrapped.selectionEnd, m_message->toPlainText().size())), QTextCursor::KeepAnchor);
    m_message->setTextCursor(next);
    m_message->setFocus();
}

// Asks for an address in a small dialog and writes a link into the message around the selected
// text. Cancelling leaves the message as it was.
QCoro::Task<> AnnouncementEditor::insertLink()
{
    const AppColors& c = appColors();
    auto* dialog = new QWidget;
    dialog->setObjectName(u"linkDialog"_s);
    dialog->setAutoFillBackground(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, c.surface);
    dialog->setPalette(pal);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(12);
    column->addWidget(alignToLanguageStart(plainTextLabel(editorText(u"الرابط"_s, u"Link"_s), 16, 900, c.text)));
    auto* field = new QLineEdit(u"https://"_s);
    field->setObjectName(u"linkAddress"_s);
    // An address is typed left to right in the Arabic interface too.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setMinimumHeight(40);
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(translate("cancel"));
    cancel->setObjectName(u"linkCancel"_s);
    cancel->setFlat(true);
    connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    buttons->addWidget(cancel);
    auto* ok = new QPushButton(u"OK"_s);
    ok->setObjectName(u"linkOk"_s);
    connect(ok, &QAbstractButton::clicked, dialog, [dialog, field] { closeRoute(dialog, field->text().trimmed()); });
    // Enter goes through the button's click, so both ways of confirming take the same path.
    connect(field, &QLineEdit::returnPressed, ok, &QAbstractButton::click);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // The focus is asked for when the event loop runs again, after the dialog has been shown. With
    // the field as context, nothing happens if the dialog has gone by then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    QPointer<AnnouncementEditor> self(this);
    auto showing = showAppDialog(this, dialog);
    const std::optional<QVariant> result = co_await showing;
    if (!self || !result)
        co_return;
    const QString address = result->toString();
    // The scheme is filled in beforehand, so a field left untouched counts as no address, like an
    // empty one.
    if (address.isEmpty() || address == u"https://")
        co_return;
    // The address travels in the suffix: wrapping the word "site" with an address A gives
    // [site](A).
    wrapMessageSelection(u"["_s, u"]("_s + address + u')', editorText(u"اضغط هنا"_s, u"click here"_s));
}

QCoro::Task<> AnnouncementEditor::insertEmoji()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(u"emojiSheet"_s);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 10, 16, 18);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* grid = new QWidget;
    auto* flow = new FlowRow(grid, 8, true);
    QFont emojiFont = appFont(24, 400);
    // The colour emoji family is tried first, and the app's own font stays as the fallback where
    // it is not installed.
    emojiFont.setFamilies({u"Noto Color Emoji"_s, emojiFont.family()});
    for (const QString& emoji : announcementEmoji()) {
        auto* tile = new QPushButton(emoji);
        tile->setObjectName(u"emoji-"_s + emoji);
        tile->setFixedSize(52, 52);
        tile->setFont(emojiFont);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        connect(tile, &QAbstractButton::clicked, sheet, [sheet, emoji] { closeRoute(sheet, emoji); });
        flow->addWidget(tile);
    }
    column->addWidget(grid);
    auto* frame = new BottomSheetFrame(appColors().surface, style::kSheetRadius);
    frame->setContent(sheet);
    QPointer<AnnouncementEditor> self(this);
    // Where the cursor stood before the sheet took the focus.
    const QTextCursor before = m_message->textCursor();
    auto showing = showModalBottomSheet(this, frame);
    const std::optional<QVariant> chosen = co_await showing;
    if (!self || !chosen)
        co_return;
    // wrapMessageSelection() takes the place from the field's cursor, so the cursor is restored
    // first. Focus makes a cursor at 0 count as placed.
    m_message->setTextCursor(before);
    m_message->setFocus();
    // The emoji goes in as a prefix with nothing behind it, so it stands before a selected text
    // instead of replacing it.
    wrapMessageSelection(chosen->toString(), QString(), QString());
}

// Loads the managers before the sheet opens, because the sheet is given a finished copy of the
// list and does not follow later changes. If there is still no list after the load, the sheet does
// not open.
QCoro::Task<> AnnouncementEditor::pickRecipients()
{
    QPointer<AnnouncementEditor> self(this);
    auto loading = m_state->loadManagers();
    co_await loading;
    if (!self || !m_state->managers())
        co_return;
    auto picking = pickAnnouncementRecipients(this, *m_state->managers(), m_state->pickedIds, m_state->systems);
    const std::optional<QSet<QString>> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // A sheet closed without a result has returned above and keeps the earlier picks. An empty set
    // does arrive here, and replaces them with none.
    m_state->setPicked(*picked);
}

// The key comes by value: the click's lambda belongs to a row that may be replaced while this
// coroutine waits, and a reference into it could dangle.
QCoro::Task<> AnnouncementEditor::chooseAudience(QString key)
{
    m_state->setAudience(key);
    if (key != u"selected")
        co_return;
    QPointer<AnnouncementEditor> self(this);
    // The sheet opens by itself only when nobody is picked yet. Coming back to earlier picks keeps
    // them and just loads the managers, without holding anything up.
    if (m_state->pickedIds.isEmpty()) {
        auto picking = pickRecipients();
        co_await picking;
    } else {
        detach(m_state->loadManagers());
    }
}

// Asks for the day, then for the time, and joins the two into one moment in local time. Cancelling
// either step gives nullopt, so callers never get a day without its time.
QCoro::Task<std::optional<QDateTime>> AnnouncementEditor::pickDateTime(std::optional<QDateTime> initial)
{
    const QDateTime now = appClock().now();
    // Without a given moment the wheels start an hour ahead: at 14:20 they offer 15:20, and at
    // 23:30 they offer 00:30 on the next day.
    const QDateTime start = initial.value_or(now.addSecs(3600));
    DateTimePickerOptions day;
    day.dateMode = true;
    day.first = now.date();
    day.last = now.date().addDays(366);
    // A stored moment that has passed may lie before the first day allowed, so the day step then
    // starts today. The time step still offers the stored hour and minute.
    day.initial = start >= now ? start : now;
    QPointer<AnnouncementEditor> self(this);
    auto pickingDay = showDateTimePicker(this, day);
    const std::optional<QDateTime> pickedDay = co_await pickingDay;
    if (!self || !pickedDay)
        co_return std::nullopt;
    DateTimePickerOptions time;
    time.dateMode = false;
    time.initial = QDateTime(pickedDay->date(), QTime(start.time().hour(), start.time().minute()));
    auto pickingTime = showDateTimePicker(this, time);
    const std::optional<QDateTime> pickedTime = co_await pickingTime;
    if (!self || !pickedTime)
        co_return std::nullopt;
    // The day is taken from the first step and the hour and minute from the second, with the
    // seconds set to zero: 12 May and 09:30:42 give 12 May, 09:30:00.
    co_return QDateTime(pickedDay->date(), QTime(pickedTime->time().hour(), pickedTime->time().minute(), 0));
}

QCoro::Task<> AnnouncementEditor::pickStart()
{
    QPointer<AnnouncementEditor> self(this);
    auto picking = pickDateTime(m_state->start);
    const std::optional<QDateTime> picked = co_await picking;
    // A cancelled picker leaves the start as it was, whether that was a date or none.
    if (!self || !picked)
        co_return;
    m_state->start = picked;
    emit m_state->changed();
}

QCoro::Task<> AnnouncementEditor::pickEnd()
{
    QPointer<AnnouncementEditor> self(this);
    // Without an end yet the picker starts a day ahead: opened on 3 June at 10:00, it offers 4
    // June at 10:00.
    auto picking = pickDateTime(m_state->end ? m_state->end : std::optional(appClock().now().addSecs(24 * 3600)));
    const std::optional<QDateTime> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // The two fields belong together, as -1 says that the date in end counts. Both are set before
    // changed() goes out, so rebuild() marks the right chip and shows the new date on it.
    m_state->endPreset = -1;
    m_state->end = picked;
    emit m_state->changed();
}

// Checks the form, saves through the state and reports the outcome in a toast. saveFinished()
// follows a refused form, a failed save and a successful one, but not a call made during a running
// save or an editor that closed while waiting. Only success closes the page, so after a failure
// the typed text is still there.
QCoro::Task<> AnnouncementEditor::save(bool draft)
{
    if (m_state->busy())
        co_return;
    const QString problem = m_state->saveProblem(languageCodeOf());
    if (!problem.isEmpty()) {
        showToast(problem, ToastType::warning);
        emit saveFinished();
        co_return;
    }
    QPointer<AnnouncementEditor> self(this);
    auto saving = m_state->save(draft);
    co_await saving;
    if (!self)
        co_return;
    // The outcome is read from the state: without a saved announcement the attempt failed, and
    // saveError() has the text to show.
    if (!m_state->saved()) {
        showToast(m_state->saveError(), ToastType::error);
        emit saveFinished();
        co_return;
    }
    // Apart from a draft, the message follows the status of the announcement as saved and not the
    // button that was pressed, so a paused one is not reported as published.
    const QString status = m_state->saved()->status;
    const QString text = draft   ? editorText(u"حُفظت المسودة"_s, u"Draft saved"_s)
        : status == u"scheduled" ? editorText(u"جُدول الإعلان"_s, u"Scheduled"_s)
        : status == u"paused"    ? editorText(u"حُفظ الإعلان (متوقف)"_s, u"Saved (paused)"_s)
                                 : editorText(u"نُشر الإعلان"_s, u"Published"_s);
    showToast(text, ToastType::success);
    // Emitted before the route closes, since closing may take the editor with it.
    emit saveFinished();
    // The value true sets a close after saving apart from the back button, which closes without a
    // value.
    closeRoute(this, QVariant(true));
}

// Makes the editor with its state; without an item it opens on a new announcement. The state gets
// a function instead of a client, so each call asks the controller for its current one and gets
// null once the controller has gone. The state is created without a parent, and the editor's
// constructor adopts it.
QWidget* makeAnnouncementEditor(AppController* controller, std::optional<AdminAnnouncementItem> item)
{
    QPointer<AppController> owner(controller);
    return new AnnouncementEditor(new AnnouncementEditorState(
        [owner]() -> std::shared_ptr<BackendClient> { return owner ? owner->client() : nullptr; }, std::move(item)));
}

} // namespace orvex
