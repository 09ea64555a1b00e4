/*
 * Supplies the controls with which a subscriber list is filtered, searched and sorted: lookup
 * tables from view ids and search fields to icons and label keys, hand-painted buttons, and a
 * bottom sheet for the sort options. The buttons display state that is pushed in through setters
 * and report clicks by signals, so the owner has to pass an accepted choice back before it shows.
 * The sheet edits a working copy of the options and redraws its tiles and switches from that copy
 * after each tap. Awaiting the sheet yields the applied options, or nothing when it is cancelled
 * or dismissed.
 */
#include "app/subscribers/ui/subscribers_list_controls.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/popup_menu.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The text format is fixed to plain so that translated text holding markup characters is shown
// literally. The label has no parent yet; the layout it is added to hands it to the widget that
// owns the layout.
QLabel* plainText(const QString& text, qreal size, int weight, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, weight));
    // HexArgb keeps the alpha channel of the colour, which the default name() would drop.
    label->setStyleSheet(u"color:%1;"_s.arg(color.name(QColor::HexArgb)));
    return label;
}

QWidget* divider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(u"background:%1;"_s.arg(appColors().border.name(QColor::HexArgb)));
    return line;
}

QPushButton* subscribersSheetButton(const QString& text, bool filled)
{
    const AppColors& c = appColors();
    auto* b = new QPushButton(text);
    b->setMinimumHeight(46);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(appFont(14, 700));
    b->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:0 18px;}"_s.arg(
                c.accent.name(), c.onAccent.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;padding:0 18px;}"_s
                  .arg(c.text.name(), c.border.name()));
    return b;
}

} // namespace

// Resolves the tone against the current theme on each call, so the options can sit in a static
// table without storing colours. There is no default case: accent, and a value outside the enum,
// end at the last return.
QColor SubscriberViewOption::color() const
{
    const AppColors& c = appColors();
    switch (tone) {
    case Tone::green:
        return c.success;
    case Tone::grey:
        return c.secondaryText;
    case Tone::amber:
        return c.amber;
    case Tone::red:
        return c.error;
    case Tone::accent:
        break;
    }
    return c.accent;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Order matters: viewOptionFor falls back to the first entry. The second string is a
// key of its own and may differ from the view id, as "users" has "ppp_management".
const QList<SubscriberViewOption>& subscriberViewOptions()
{
    using T = SubscriberViewOption::Tone;
    static const QList<SubscriberViewOption> options{
        {u"users"_s, "ppp_management", Icon::people, T::accent},
        {u"all_except_expired"_s, "all_users", Icon::checkCircle, T::accent},
        {u"online"_s, "online_users", Icon::wifi, T::green},
        {u"offline"_s, "offline_users", Icon::wifiOff, T::grey},
        {u"expiring_soon"_s, "expiring_soon", Icon::hourglassEmpty, T::amber},
        {u"recently_expired"_s, "recently_expired", Icon::history, T::red},
        {u"expired"_s, "expired_users", Icon::eventBusy, T::red},
        {u"disabled_active_subscription"_s, "disabled_active_subscription", Icon::lock, T::amber},
    };
    return options;
}

// Returns a copy because one of the results is not in the table. An empty or unknown view gives
// the "users" entry, so a caller gets a usable option for whatever id it holds.
SubscriberViewOption viewOptionFor(const QString& view)
{
    for (const SubscriberViewOption& o : subscriberViewOptions())
        if (o.view == view)
            return o;
    // This view is kept out of subscriberViewOptions(), so code that lists the table does not
    // offer it, yet a list already showing it still gets its own label key and icon.
    if (view == u"total_active")
        return {u"total_active"_s, "total_active", Icon::verified, SubscriberViewOption::Tone::accent};
    return subscriberViewOptions().first();
}

// The unrestricted search leaves the switch and takes the last return, as does a value outside the
// enum; searchFieldLabelKey is built the same way, so icon and label agree on the fallback.
Icon searchFieldIcon(SearchField field)
{
    switch (field) {
    case SearchField::name:
        return Icon::person;
    case SearchField::username:
        return Icon::badge;
    case SearchField::phone:
        return Icon::phone;
    case SearchField::note:
        return Icon::label;
    case SearchField::all:
        break;
    }
    return Icon::apps;
}

// Returns an untranslated key, which openMenu passes to translate(). The pointers refer to string
// literals and need no freeing.
const char* searchFieldLabelKey(SearchField field)
{
    switch (field) {
    case SearchField::name:
        return "search_field_name";
    case SearchField::username:
        return "search_field_username";
    case SearchField::phone:
        return "search_field_phone";
    case SearchField::note:
        return "search_field_note";
    case SearchField::all:
        break;
    }
    return "search_field_all";
}

// ListTuneButton ---------------------------------------------------------------------------------

ListTuneButton::ListTuneButton(QWidget* parent) : IconButton(Icon::tune, 22, parent)
{
    setToolTip(translate("sort_filter"));
    setAccessibleName(translate("sort_filter"));
    // Default options put the flag and the icon colour into a matching state before the owner
    // supplies real ones.
    setOptions({});
}

// The answer of isActive() is cached, since paintEvent needs it for the dot and the icon colour
// must change together with it.
void ListTuneButton::setOptions(const PppListViewOptions& options)
{
    m_active = options.isActive();
    setColor(m_active ? appColors().accent : QColor());
    update();
}

void ListTuneButton::paintEvent(QPaintEvent* event)
{
    // The base class paints the icon first, so the dot lies on top of it.
    IconButton::paintEvent(event);
    if (!m_active)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal d = 9;
    // The upper corner at the end of the reading direction.
    const qreal x = layoutDirection() == Qt::RightToLeft ? r.center().x() - 8 - d / 2 : r.center().x() + 8 - d / 2;
    // With d = 9 the dot's left edge is 3.5 px right of the centre in a left-to-right layout and
    // 12.5 px left of it in a right-to-left one, so its middle is 8 px to either side.
    const QRectF dot(x, r.center().y() - 12, d, d);
    // An outline in the page colour cuts the dot off from the icon strokes beneath it.
    p.setPen(QPen(appColors().pageBackground, 1.5));
    p.setBrush(appColors().accent);
    p.drawEllipse(dot);
}

// SearchFieldMenu --------------------------------------------------------------------------------

SearchFieldMenu::SearchFieldMenu(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(translate("search_in"));
    setAccessibleName(translate("search_in"));
    connect(this, &QAbstractButton::clicked, this, &SearchFieldMenu::openMenu);
    repaintOnThemeChange(this);
}

// Emits nothing, so the owner can call it while handling fieldSelected without starting a loop.
void SearchFieldMenu::setField(SearchField field)
{
    m_field = field;
    update();
}

void SearchFieldMenu::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the 1 px outline, which is centred on the path, wholly inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(underMouse() ? style::withAlpha(c.accent, 0.06) : c.card);
    p.drawRoundedRect(box, 12, 12);
    // The accent colour marks a search narrowed to one field; searching in all fields stays grey.
    const QColor tone = m_field == SearchField::all ? c.secondaryText : c.accent;
    QRectF iconRect(0, 0, 26, height());
    QRectF arrowRect(26, 0, width() - 28, height());
    // Mirrors both parts. At a width of 60 the icon spans 0 to 26 and the arrow 26 to 58; right to
    // left, the icon spans 34 to 60 and the arrow 2 to 34.
    if (layoutDirection() == Qt::RightToLeft) {
        iconRect.moveRight(width());
        arrowRect.moveLeft(2);
    }
    paintIcon(p, iconRect.adjusted(4, 0, 0, 0), searchFieldIcon(m_field), tone, 18);
    paintIcon(p, arrowRect, Icon::expandMore, c.secondaryText, 18);
}

// Builds the menu afresh on each click, so colours, translations and the tick match the present
// state. The choice is only announced through fieldSelected; m_field stays as it is until the
// owner calls setField.
void SearchFieldMenu::openMenu()
{
    const AppColors& c = appColors();
    QMenu menu;
    menu.setFont(appFont(14, 500));
    menu.setStyleSheet(u"QMenu{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:4px;}"
                       "QMenu::item{min-height:40px;padding:0 18px 0 10px;border-radius:8px;}"
                       "QMenu::item:selected{background:%4;}"_s.arg(c.surface.name(), c.text.name(), c.border.name(),
                           style::withAlpha(c.accent, 0.12).name(QColor::HexArgb)));
    // Stays null if the current field is not among allSearchFields(); then no entry is
    // preselected.
    QAction* current = nullptr;
    for (SearchField f : allSearchFields()) {
        const bool chosen = f == m_field;
        // The pixmap is sized in device pixels and drawn in logical ones: at a ratio of 2 it holds
        // 40 by 40 pixels for a 20 by 20 glyph, which keeps the icon sharp.
        QPixmap glyph(QSize(20, 20) * devicePixelRatioF());
        glyph.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap has undefined contents, so it has to be cleared before the glyph is drawn.
        glyph.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is copied into a QIcon below.
            QPainter gp(&glyph);
            paintIcon(gp, QRectF(0, 0, 20, 20), searchFieldIcon(f), chosen ? c.accent : c.secondaryText, 18);
        }
        QString label = translate(searchFieldLabelKey(f));
        if (chosen)
            label += u"  ✓"_s;
        QAction* a = menu.addAction(QIcon(glyph), label);
        if (chosen) {
            QFont bold = menu.font();
            bold.setWeight(QFont::Bold);
            a->setFont(bold);
            current = a;
        }
        // The enum travels as an int in the action's data and is cast back after the pick, so the
        // result does not depend on the label or the position in the menu.
        a->setData(int(f));
    }
    // Global position of the button's lower corner at the start of the reading direction: left, or
    // right in a right-to-left layout.
    const QPoint at
        = mapToGlobal(layoutDirection() == Qt::RightToLeft ? QPoint(width(), height()) : QPoint(0, height()));
    menu.setActiveAction(current);
    QAction* picked = execMenuFor(this, menu, at, current);
    // Closing the menu without a choice gives null and emits nothing. Picking the field that is
    // already set does emit.
    if (!picked)
        return;
    const auto field = SearchField(picked->data().toInt());
    emit fieldSelected(field);
}

// ListChip ---------------------------------------------------------------------------------------

ListChip::ListChip(std::optional<Icon> icon, const QString& text, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
{
    setText(text);
    setFont(appFont(13, 600));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    repaintOnThemeChange(this);
}

void ListChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ListChip::setColor(QColor color)
{
    m_color = std::move(color);
    update();
}

// The fixed 26 is the 13 px padding on both sides that paintEvent uses; the optional 26 is the 20
// px icon box plus a 6 px gap. Text 50 px wide asks for 76 px without an icon and 102 px with one.
QSize ListChip::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return {textWidth + (m_icon ? 26 : 0) + 26, 36};
}

void ListChip::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ListChip::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ListChip::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.5 px outline of the selected state, so neither outline is
    // clipped. It is the same in both states, which keeps the shape from jumping on selection.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // Half the height as radius rounds the ends fully into a pill.
    const qreal radius = box.height() / 2;
    if (m_selected) {
        p.setPen(QPen(style::withAlpha(m_color, 0.7), 1.5));
        // The tint is stronger on a dark theme, 0.22 against 0.14.
        p.setBrush(style::withAlpha(m_color, c.light ? 0.14 : 0.22));
    } else {
        p.setPen(QPen(c.border, 1));
        // Hover changes the unselected chip alone; a selected one keeps its tint.
        p.setBrush(m_hover ? style::withAlpha(m_color, 0.06) : c.card);
    }
    p.drawRoundedRect(box, radius, radius);
    QRectF content = box.adjusted(13, 0, -13, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_icon) {
        QRectF iconRect(content.left(), content.top(), 20, content.height());
        if (rtl)
            iconRect.moveRight(content.right());
        paintIcon(p, iconRect, *m_icon, m_selected ? m_color : c.secondaryText, 17);
        // Takes the icon box and its gap off the side where the icon stands, so the text is
        // centred in what remains and not across the whole chip.
        content = rtl ? content.adjusted(0, 0, -26, 0) : content.adjusted(26, 0, 0, 0);
    }
    QFont f = font();
    f.setWeight(m_selected ? QFont::Bold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(m_selected ? c.text : c.secondaryText);
    p.drawText(content, Qt::AlignCenter, text());
}

// PppSortTile ------------------------------------------------------------------------------------

PppSortTile::PppSortTile(const QString& title, Icon icon, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(std::move(accent))
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    repaintOnThemeChange(this);
}

void PppSortTile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Icon and title are centred as one block. The text width is measured with the same font and
// weight that is drawn, since the selected tile uses a heavier one.
void PppSortTile::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected) {
        p.setPen(QPen(style::withAlpha(m_accent, 0.55), 1.6));
        p.setBrush(style::withAlpha(m_accent, 0.14));
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
    }
    p.drawRoundedRect(box, 14, 14);
    const QFont f = appFont(13, m_selected ? 800 : 500);
    const QFontMetricsF fm(f);
    // The cap keeps room for the icon, the gap and a margin. In a box 160 px wide the text gets at
    // most 112, the block is 22 + 8 + 112 = 142, and 9 px stay free on each side.
    const qreal textWidth = qMin(fm.horizontalAdvance(text()), box.width() - 48);
    const qreal total = 22 + 8 + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = box.center().x() - total / 2;
    // Left to right, the icon is at x and the text 30 px further on; right to left, the text
    // starts at x and the icon takes the last 22 px of the block.
    QRectF iconRect(rtl ? x + total - 22 : x, box.top(), 22, box.height());
    QRectF textRect(rtl ? x : x + 30, box.top() + 4, textWidth, box.height() - 8);
    paintIcon(p, iconRect, m_icon, m_selected ? m_accent : c.secondaryText, 20);
    p.setFont(f);
    p.setPen(m_selected ? c.text : c.secondaryText);
    // The limit is nearly twice the line width because the text may wrap onto a second line. With
    // a cap of 112, a title of 200 px passes uncut and one of 300 px is elided to 220.
    const QString shown = fm.elidedText(text(), Qt::ElideRight, textWidth * 2 - 4);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, shown);
}

// PppSortSwitch ----------------------------------------------------------------------------------

PppSortSwitch::PppSortSwitch(Icon icon, QColor accent, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    auto* box = new QWidget;
    box->setFixedSize(34, 34);
    box->setStyleSheet(
        u"background:%1;border-radius:10px;"_s.arg(style::withAlpha(accent, 0.14).name(QColor::HexArgb)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(icon, 19);
    glyph->setColor(accent);
    boxLayout->addWidget(glyph);
    row->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainText(title, 14, 800, appColors().text));
    auto* sub = plainText(subtitle, 11.5, 500, appColors().secondaryText);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The stretch gives the texts the width left over by the icon and the switch, and the subtitle
    // wraps within it.
    row->addLayout(texts, 1);
    m_switch = new AppSwitch;
    m_switch->setAccessibleName(title);
    // The row decides: the switch reports, the row flips.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // The click has already toggled the switch, so it is put back to m_value before the wanted
        // value is reported. Without this the switch could show a state that the owner has not
        // accepted.
        m_switch->setChecked(m_value);
        emit changed(!m_value);
    });
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

// Does not emit changed. Setting the checked state in code does not raise clicked either, so an
// owner may call this from its own changed handler.
void PppSortSwitch::setValue(bool value)
{
    m_value = value;
    m_switch->setChecked(value);
}

// Makes the whole row a target. The release has to be the left button and inside the row, so
// dragging off before letting go cancels the tap. The value is not changed here, just requested.
void PppSortSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit changed(!m_value);
}

// PppSortSheet -----------------------------------------------------------------------------------

PppSortSheet::PppSortSheet(const PppListViewOptions& options, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 10, 18, 18);
    column->setSpacing(10);

    auto* handle = new QWidget;
    handle->setFixedSize(38, 4);
    handle->setStyleSheet(u"background:%1;border-radius:2px;"_s.arg(c.border.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    auto* tune = new IconLabel(Icon::tune, 22);
    tune->setColor(c.accent);
    header->addWidget(tune);
    header->addWidget(plainText(translate("sort_filter"), 17, 800, c.text), 1);
    auto* reset = new QPushButton(translate("reset"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFont(appFont(13, 700));
    reset->setStyleSheet(
        u"QPushButton{background:transparent;border:none;color:%1;padding:4px 8px;}"
        "QPushButton:disabled{color:%2;}"_s.arg(c.error.name(), style::withAlpha(c.error, 0.35).name(QColor::HexArgb)));
    connect(reset, &QPushButton::clicked, this, &PppSortSheet::reset);
    header->addWidget(reset);
    // Kept so that setWorking can enable the button according to the options.
    m_reset = reset;
    column->addLayout(header);
    column->addWidget(divider());

    auto* section = new QHBoxLayout;
    auto* sortIcon = new IconLabel(Icon::sort, 16);
    sortIcon->setColor(c.secondaryText);
    section->addWidget(sortIcon);
    section->addWidget(plainText(translate("sort_by_expiration"), 13, 700, c.secondaryText), 1);
    column->addLayout(section);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_asc = new PppSortTile(translate("exp_asc"), Icon::arrowUpward, c.success);
    m_desc = new PppSortTile(translate("exp_desc"), Icon::arrowDownward, c.amber);
    connect(m_asc, &QAbstractButton::clicked, this, [this] { tapOrder(PppListViewOptions::ExpSort::asc); });
    connect(m_desc, &QAbstractButton::clicked, this, [this] { tapOrder(PppListViewOptions::ExpSort::desc); });
    tiles->addWidget(m_asc, 1);
    tiles->addWidget(m_desc, 1);
    column->addLayout(tiles);

    column->addWidget(divider());
    m_hideFree = new PppSortSwitch(
        Icon::moneyOff, c.accent, translate("hide_free_profiles"), translate("hide_free_profiles_desc"));
    // Flips the flag in a copy of the working options rather than using the signal's argument;
    // setWorking then stores the copy and moves the switch. The two switches below work alike.
    connect(m_hideFree, &PppSortSwitch::changed, this, [this] {
        PppListViewOptions o = m_working;
        o.hideFree = !o.hideFree;
        setWorking(o);
    });
    column->addWidget(m_hideFree);
    column->addWidget(divider());
    m_byProfile = new PppSortSwitch(
        Icon::workspacePremium, c.accent, translate("sort_by_profile_tier"), translate("sort_by_profile_tier_desc"));
    connect(m_byProfile, &PppSortSwitch::changed, this, [this] {
        PppListViewOptions o = m_working;
        o.sortByProfile = !o.sortByProfile;
        setWorking(o);
    });
    column->addWidget(m_byProfile);
    column->addWidget(divider());
    m_notes = new PppSortSwitch(
        Icon::label, c.amber, translate("show_notes_on_cards"), translate("show_notes_on_cards_desc"));
    connect(m_notes, &PppSortSwitch::changed, this, [this] {
        PppListViewOptions o = m_working;
        o.showNotes = !o.showNotes;
        setWorking(o);
    });
    column->addWidget(m_notes);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = subscribersSheetButton(translate("cancel"), false);
    auto* apply = subscribersSheetButton(u"✓  "_s + translate("apply"), true);
    connect(cancel, &QPushButton::clicked, this, &PppSortSheet::cancelled);
    // Reads m_working at the moment of the click, so the signal carries the latest edits and not
    // the options the sheet was opened with.
    connect(apply, &QPushButton::clicked, this, [this] { emit applied(m_working); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 2);
    m_cancel = cancel;
    m_apply = apply;
    column->addSpacing(6);
    column->addLayout(buttons);

    // Has to come last: setWorking uses the tiles, the switches and the reset button, which must
    // all exist by then.
    setWorking(options);
}

// A second tap on the active order clears it. With asc set, tapping asc gives none, while tapping
// desc switches straight to desc.
void PppSortSheet::tapOrder(PppListViewOptions::ExpSort order)
{
    PppListViewOptions o = m_working;
    o.expSort = o.expSort == order ? PppListViewOptions::ExpSort::none : order;
    setWorking(o);
}

// Puts the default options into the working copy. The sheet stays open and nothing reaches the
// caller until apply is pressed.
void PppSortSheet::reset()
{
    setWorking({});
}

// The single path for edits in the sheet: store the options, then derive all controls from them.
// Both tiles compare against the same expSort, so they cannot be selected together. Reset is
// enabled just while isActive() holds.
void PppSortSheet::setWorking(const PppListViewOptions& options)
{
    m_working = options;
    m_asc->setSelected(options.expSort == PppListViewOptions::ExpSort::asc);
    m_desc->setSelected(options.expSort == PppListViewOptions::ExpSort::desc);
    m_hideFree->setValue(options.hideFree);
    m_byProfile->setValue(options.sortByProfile);
    m_notes->setValue(options.showNotes);
    m_reset->setEnabled(options.isActive());
}

// The options are taken by value because a coroutine may outlive the caller's arguments. An empty
// result means "leave the list as it is", which differs from default options: reset followed by
// apply returns those as a real value.
QCoro::Task<std::optional<PppListViewOptions>> showPppSortSheet(QWidget* context, PppListViewOptions options)
{
    auto* sheet = new PppSortSheet(options);
    // Set explicitly on sheet and frame, so the direction holds after reparenting; the child
    // controls inherit it and mirror their painting by it.
    sheet->setLayoutDirection(textDirectionOf());
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setLayoutDirection(textDirectionOf());
    frame->setContent(sheet);
    // The sheet is also the context object, so the connection ends with it. The chosen options
    // travel through the route as a QVariant.
    QObject::connect(sheet, &PppSortSheet::applied, sheet,
        [sheet](const PppListViewOptions& chosen) { closeRoute(sheet, QVariant::fromValue(chosen)); });
    // Closes the route without a value, which the check after the await turns into nullopt.
    QObject::connect(sheet, &PppSortSheet::cancelled, sheet, [sheet] { closeRoute(sheet); });
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // Covers a dismissed sheet, a cancelled one and a value of another type alike.
    if (!result || !result->canConvert<PppListViewOptions>())
        co_return std::nullopt;
    co_return result->value<PppListViewOptions>();
}

} // namespace orvex
