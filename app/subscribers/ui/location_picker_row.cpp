/*
 * Lets the user attach a place to a form. The row shows either a pick button or the chosen place,
 * but opens nothing itself: it emits pickRequested or removeRequested and changes only when
 * setLocation() is called. pickLocation() gets the place, from the registered picker page if there
 * is one and otherwise from the CoordinatesEntry dialog. Both answer with a QVariant, which must
 * convert to a LocationDraft or the result is nullopt.
 */
#include "app/subscribers/ui/location_picker_row.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One name for the lookup, the build and the push in pickLocation(), so that the three cannot
// differ.
const QString kPickerRoute = QString(routes::locationPicker);

QPushButton* flatButton(const QString& text, const QColor& color, bool outlined)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(appFont(13, 700));
    // The border colour is written as HexArgb because the plain name() drops the alpha, which
    // would make the 60 % outline solid.
    button->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:%2;border-radius:12px;padding:0 12px;}"_s.arg(
            color.name(), outlined ? u"1px solid "_s + style::withAlpha(color, 0.6).name(QColor::HexArgb) : u"none"_s));
    return button;
}

} // namespace

LocationPickerRow::LocationPickerRow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Replaces the content even when the location is the same, and emits no signal, so a caller can
// use it to answer one without starting a loop.
void LocationPickerRow::setLocation(const std::optional<LocationDraft>& location)
{
    m_location = location;
    rebuild();
}

// A landmark of nothing but blanks counts as none, and the coordinates are shown instead. Without
// a location the text is empty.
QString LocationPickerRow::placeText() const
{
    if (!m_location)
        return {};
    return m_location->landmark.trimmed().isEmpty() ? coordinatesText(*m_location) : m_location->landmark.trimmed();
}

void LocationPickerRow::rebuild()
{
    // Deleting a widget also takes it out of its layout, so the row holds one content widget at a
    // time.
    delete m_content;
    const AppColors& c = appColors();
    if (!m_location) {
        // The button has no text of its own, since the icon and label are laid out inside it; the
        // accessible name below stands in for that text.
        auto* pick = flatButton(QString(), c.accent, true);
        pick->setObjectName(u"locationPickButton"_s);
        pick->setAccessibleName(translate("loc_optional_button"));
        pick->setFixedHeight(46);
        auto* inside = new QHBoxLayout(pick);
        inside->setContentsMargins(12, 0, 12, 0);
        inside->setSpacing(8);
        auto* icon = new IconLabel(Icon::locationOn, 20);
        icon->setColor(c.accent);
        auto* text = plainTextLabel(translate("loc_optional_button"), 13, 700, c.accent);
        // The icon and label lie on top of the button. Letting the mouse through makes a click on
        // them reach it.
        for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(text)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addStretch(1);
        inside->addWidget(icon);
        inside->addWidget(text);
        inside->addStretch(1);
        connect(pick, &QPushButton::clicked, this, &LocationPickerRow::pickRequested);
        m_content = pick;
    } else {
        auto* box = new AppCard;
        box->setPlain(true);
        box->setPadding(10);
        box->setBackground(style::withAlpha(c.success, 0.12));
        box->setBorderColor(style::withAlpha(c.success, 0.45));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon = new IconLabel(Icon::locationOn, 22);
        icon->setColor(c.success);
        row->addWidget(icon);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(plainTextLabel(translate("loc_selected"), 13, 800, c.text));
        // Coordinates read left to right inside a right-to-left row.
        const bool coordinates = m_location->landmark.trimmed().isEmpty();
        // The two characters are Unicode's left-to-right isolate and its end mark, which keep the
        // numbers in order within right-to-left text. They are added only for display; placeText()
        // does not add them.
        auto* place = plainTextLabel(
            coordinates ? u"\u2066"_s + placeText() + u"\u2069"_s : placeText(), 11.5, 500, c.secondaryText);
        // With AlignAbsolute Qt no longer mirrors left and right, so the side is chosen here from
        // the direction at the time of building.
        place->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        place->setObjectName(u"locationPlaceText"_s);
        place->setWordWrap(true);
        // Room for two lines and 2 px more: a line spacing of 15 gives 32. A longer landmark is
        // cut off there.
        place->setMaximumHeight(QFontMetrics(place->font()).lineSpacing() * 2 + 2);
        column->addWidget(place);
        row->addLayout(column, 1);
        auto* change = flatButton(translate("loc_change"), c.accent, false);
        change->setObjectName(u"locationChangeButton"_s);
        connect(change, &QPushButton::clicked, this, &LocationPickerRow::pickRequested);
        row->addWidget(change);
        auto* remove = new IconButton(Icon::close, 20);
        remove->setObjectName(u"locationRemoveButton"_s);
        remove->setToolTip(translate("loc_remove"));
        remove->setColor(c.error);
        connect(remove, &QAbstractButton::clicked, this, &LocationPickerRow::removeRequested);
        row->addWidget(remove);
        box->contentLayout()->addLayout(row);
        m_content = box;
    }
    // Both kinds of content are created without a parent; adding them to the layout makes the row
    // their owner.
    layout()->addWidget(m_content);
}

CoordinatesEntry::CoordinatesEntry(const QString& title, const std::optional<LocationDraft>& initial, QWidget* parent)
    : QWidget(parent)
{
    const AppColors& c = appColors();
    setAttribute(Qt::WA_StyledBackground, true);
    // In a style sheet "--" stands for the "::" of a namespace. Naming the class keeps the
    // background and radius off the child fields, and WA_StyledBackground is what makes a plain
    // QWidget subclass paint them. Renaming the class or namespace means changing this string.
    setStyleSheet(u"orvex--CoordinatesEntry{background:%1;border-radius:%2px;}"_s.arg(
        c.surface.name(), QString::number(int(style::kDialogRadius))));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    auto* heading = plainTextLabel(title, 16, 800, c.text);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    m_coordinates = new DecoratedTextField(fieldDecoration(translate("loc_src_coords"), Icon::myLocation));
    m_coordinates->setObjectName(u"coordinatesField"_s);
    // Coordinates are typed left to right even when the interface runs the other way; the landmark
    // field keeps the normal direction.
    m_coordinates->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_coordinates->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_coordinates);
    m_landmark = new DecoratedTextField(fieldDecoration(translate("loc_landmark_hint"), Icon::pushPin));
    m_landmark->setObjectName(u"landmarkField"_s);
    layout->addWidget(m_landmark);
    // The coordinates become text here and are parsed again in confirm(), so the answer carries
    // what the text holds, and coordinatesText() has to write a form parseCoordinates() accepts.
    if (initial) {
        m_coordinates->setText(coordinatesText(*initial));
        m_landmark->setText(initial->landmark);
    }

    m_confirm = new QPushButton(translate("loc_confirm"));
    m_confirm->setObjectName(u"coordinatesConfirm"_s);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setFixedHeight(44);
    m_confirm->setFont(appFont(14, 700));
    m_confirm->setStyleSheet(u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;}"_s.arg(
        c.accent.name(), c.onAccent.name()));
    connect(m_confirm, &QPushButton::clicked, this, &CoordinatesEntry::confirm);
    connect(m_coordinates->lineEdit(), &QLineEdit::returnPressed, this, &CoordinatesEntry::confirm);
    layout->addWidget(m_confirm);
}

// Runs on the button and on Enter in the coordinates field. Text that cannot be parsed leaves the
// dialog open with an error at the field.
void CoordinatesEntry::confirm()
{
    std::optional<LocationDraft> place = parseCoordinates(m_coordinates->text());
    if (!place) {
        m_coordinates->setErrorText(translate("loc_link_bad"));
        return;
    }
    // The landmark comes from its own field and replaces whatever the parsed place held, so
    // clearing the field removes the old landmark.
    place->landmark = m_landmark->text().trimmed();
    closeRoute(this, QVariant::fromValue(*place));
}

// The title and initial place are taken by value because the coroutine is suspended while the user
// chooses, and references to the caller's temporaries could be gone by then.
QCoro::Task<std::optional<LocationDraft>> pickLocation(
    QWidget* context, QString title, std::optional<LocationDraft> initial)
{
    std::optional<QVariant> answer;
    AppNavigator* navigator = rootNavigator();
    // The order matters: hasCurrent() has to be true before current() is used. Without a scope, a
    // registered route or a navigator, the dialog takes over.
    const bool hasPicker = ProviderScope::hasCurrent()
        && ProviderScope::current().read(pageTableProvider).has(kPickerRoute) && navigator;
    if (hasPicker) {
        // The picker reads its title and starting place from the properties it is built with.
        QWidget* picker
            = ProviderScope::current().read(pageTableProvider).build(kPickerRoute, ProviderScope::current());
        if (picker) {
            picker->setProperty("orvexPickerTitle", title);
            // Without a starting place the property stays unset, and reading it gives an invalid
            // QVariant.
            if (initial)
                picker->setProperty("orvexPickerInitial", QVariant::fromValue(*initial));
            auto pushing = navigator->push(picker, kPickerRoute);
            answer = co_await pushing;
        }
    } else {
        auto showing = showAppDialog(context, new CoordinatesEntry(title, initial));
        answer = co_await showing;
    }
    // Covers closing without a result as well as a result of another type; the caller sees both as
    // nothing chosen.
    if (!answer || !answer->canConvert<LocationDraft>())
        co_return std::nullopt;
    co_return answer->value<LocationDraft>();
}

} // namespace orvex
