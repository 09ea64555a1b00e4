/*
 * Lets the user choose a place by moving the map under a fixed pin; the chosen place is simply the
 * map's centre, read whenever it is needed. Dragging, pasted text, the clipboard and the position
 * service each name a source, which goes into the draft together with the accuracy and the
 * landmark. The last three also move the camera themselves and must do so before the place is
 * shown. Confirming closes the page with the draft, and openLocationPicker hands that to its
 * caller, or nothing when the user backs out.
 */
#include "app/maps/ui/location_picker_screen.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/map_pin_painter.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/locate.h"
#include "app/maps/map_link.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/platform/plugin_registry.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Where a new place starts when nothing is known: the middle of the town the sample world lies in.
constexpr GeoPoint kDefaultCentre{33.3152, 44.3661};
// Used for places that are known; the default centre is shown from farther out, at 13.
constexpr double kPlaceZoom = 17;

// The picker's pin, standing with its tip on the map's centre; lifted while the map moves.
class CentrePin final : public QWidget
{
public:
    explicit CentrePin(QWidget* parent) : QWidget(parent)
    {
        // The pin's widget covers the whole map, so mouse events have to pass through it for the
        // map to be dragged and the buttons to be pressed.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setLifted(bool lifted)
    {
        m_lifted = lifted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF pin(38, 48);
        // The middle of the widget is the map's centre only as long as both have the same
        // geometry, which the screen sees to.
        const QPointF tip(width() / 2.0, height() / 2.0);
        // The spot it will land on.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, m_lifted ? 60 : 90));
        p.drawEllipse(tip, m_lifted ? 5 : 3.5, m_lifted ? 2.5 : 1.8);
        // Moves the origin to the pin's top left corner so that its tip meets the spot. In a 400
        // by 300 widget the tip is at 200, 150 and the corner at 181, 102, or at 181, 90 while
        // lifted.
        p.translate(tip.x() - pin.width() / 2, tip.y() - pin.height() - (m_lifted ? 12 : 0));
        paintMapPin(p, pin, QColor(0xE5, 0x39, 0x35), m_lifted);
    }

private:
    bool m_lifted = false;
};

QString sourceTextKey(const QString& source)
{
    if (source == u"gps")
        return u"loc_src_gps"_s;
    if (source == u"link")
        return u"loc_src_link"_s;
    if (source == u"coords")
        return u"loc_src_coords"_s;
    // Any other source, an unknown one included, reads as picked on the map.
    return u"loc_src_map"_s;
}

} // namespace

// The pin is created as a child of the stage, so m_stage has to be initialised before m_pin.
LocationPickerScreen::LocationPickerScreen(
    LocalStore* store, const QString& title, const std::optional<LocationDraft>& initial, QWidget* parent)
    : PageFrame(title.isEmpty() ? translate("loc_title_pick") : title, parent),
      m_store(store),
      m_stage(new MapStage(store)),
      m_pin(new CentrePin(m_stage)),
      m_placeLine(new QLabel),
      m_sourceLine(new QLabel),
      m_paste(new DecoratedTextField(fieldDecoration(translate("loc_paste_hint"), Icon::link))),
      m_landmark(new DecoratedTextField(fieldDecoration(translate("loc_landmark_hint"), Icon::pushPin))),
      m_confirm(new GradientButton(translate("loc_confirm")))
{
    setObjectName(u"locationPicker"_s);
    const AppColors& c = appColors();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stage->setObjectName(u"pickerMap"_s);
    m_stage->setMinimumHeight(260);
    column->addWidget(m_stage, 1);

    auto* mine = new MapRoundButton(Icon::myLocation, translate("loc_my_location"));
    mine->setObjectName(u"pickerMyLocation"_s);
    connect(mine, &QAbstractButton::clicked, this, [this] { detach(locateMe()); });
    m_stage->addFloating(mine, MapStage::Corner::bottomEnd);

    auto* panel = new QWidget;
    auto* p = new QVBoxLayout(panel);
    p->setContentsMargins(style::kPagePadding, 12, style::kPagePadding, style::kPagePadding);
    p->setSpacing(10);
    auto* hint = plainTextLabel(translate("loc_pick_hint"), 12, 500, c.secondaryText);
    hint->setWordWrap(true);
    p->addWidget(hint);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto* gps = mapActionChip(Icon::myLocation, translate("loc_my_location"), c.accent);
    gps->setObjectName(u"pickerSourceGps"_s);
    connect(gps, &QPushButton::clicked, this, [this] { detach(locateMe()); });
    auto* paste = mapActionChip(Icon::link, translate("loc_paste_clipboard"), c.accent);
    paste->setObjectName(u"pickerSourceClipboard"_s);
    connect(paste, &QPushButton::clicked, this, &LocationPickerScreen::useClipboard);
    chips->addWidget(gps);
    chips->addWidget(paste);
    chips->addStretch(1);
    p->addLayout(chips);

    m_paste->setObjectName(u"pickerPaste"_s);
    // Coordinates and links read left to right, also on a right-to-left page.
    m_paste->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    connect(m_paste->lineEdit(), &QLineEdit::returnPressed, this, [this] { applyPasted(m_paste->text()); });
    // textEdited is sent for the user's own edits and not for setText, so an error stays until he
    // types.
    connect(m_paste->lineEdit(), &QLineEdit::textEdited, this, [this] { m_paste->setErrorText({}); });
    p->addWidget(m_paste);

    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    m_sourceLine->setObjectName(u"pickerSource"_s);
    m_sourceLine->setTextFormat(Qt::PlainText);
    m_sourceLine->setFont(appFont(12, 800));
    m_placeLine->setObjectName(u"pickerPlace"_s);
    m_placeLine->setTextFormat(Qt::PlainText);
    m_placeLine->setFont(appFont(12, 600));
    placeRow->addWidget(m_sourceLine);
    placeRow->addStretch(1);
    placeRow->addWidget(m_placeLine);
    p->addLayout(placeRow);

    m_landmark->setObjectName(u"pickerLandmark"_s);
    p->addWidget(m_landmark);
    m_confirm->setObjectName(u"pickerConfirm"_s);
    m_confirm->setIconGlyph(Icon::check);
    connect(m_confirm, &QAbstractButton::clicked, this, &LocationPickerScreen::confirm);
    p->addWidget(m_confirm);
    column->addWidget(panel);
    setBody(body);

    // Single shot, so the pin is set down once per pause; each new drag stops the timer first.
    m_settle.setSingleShot(true);
    setTimerInterval(m_settle, kSettleDelay);
    connect(&m_settle, &QTimer::timeout, this, [this] { setMoving(false); });

    TileMapView* view = m_stage->map();
    // Moves made by the code are passed over here. Otherwise a fix or a pasted place would lose
    // its source and accuracy as soon as the camera went there.
    view->onMoveStart = [this] {
        if (m_stage->map()->programmaticMove())
            return;
        setSource(u"map"_s);
        m_settle.stop();
        setMoving(true);
    };
    view->onPosition = [this](const GeoPoint&, double) {
        m_pin->setGeometry(m_stage->map()->geometry());
        showPlace();
    };
    // The pin stays lifted for the settle delay, so that it does not bob up and down between two
    // quick drags.
    view->onMoveEnd = [this] { m_settle.start(); };
    start(initial);
}

TileMapView* LocationPickerScreen::map() const
{
    return m_stage->map();
}

// Runs from the constructor and again when the opener hands over a place later, in which case the
// second call replaces the first camera position.
void LocationPickerScreen::start(const std::optional<LocationDraft>& initial)
{
    if (initial) {
        m_stage->map()->setCamera({initial->latitude, initial->longitude}, kPlaceZoom);
        // Written directly, not through setSource, which would clear an accuracy along with the
        // old source. A draft without a source counts as picked on the map.
        m_source = initial->source.isEmpty() ? u"map"_s : initial->source;
        m_accuracy = initial->accuracy;
        m_landmark->setText(initial->landmark);
    } else {
        m_stage->map()->setCamera(kDefaultCentre, 13);
    }
    m_pin->setGeometry(m_stage->rect());
    showPlace();
}

bool LocationPickerScreen::event(QEvent* e)
{
    // The page table's opener hands the title and the starting place over as properties.
    if (e->type() == QEvent::DynamicPropertyChange) {
        // Qt sends this event from within setProperty, so the title or the place is in force when
        // that call returns.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        if (name == "orvexPickerTitle" && !property(name).toString().isEmpty())
            setTitle(property(name).toString());
        else if (name == "orvexPickerInitial" && property(name).canConvert<LocationDraft>())
            start(property(name).value<LocationDraft>());
    } else if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
        // The pin gets its geometry by hand, so it follows the stage here. Raising it keeps it
        // above the stage's other children.
        m_pin->setGeometry(m_stage->rect());
        m_pin->raise();
    }
    return PageFrame::event(e);
}

void LocationPickerScreen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Closes without an answer, which openLocationPicker turns into an empty result.
        closeRoute(this);
        return;
    }
    PageFrame::keyPressEvent(e);
}

// A change of source clears the accuracy and the detail, so callers that know new values must
// store them after this call.
void LocationPickerScreen::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // What the previous source knew (the fix's accuracy, the pasted text) is not this one's.
    m_sourceDetail.clear();
    m_accuracy.reset();
    showPlace();
}

void LocationPickerScreen::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    // The cast relies on the constructor making m_pin a CentrePin.
    static_cast<CentrePin*>(m_pin)->setLifted(moving);
    emit movingChanged(moving);
}

// Writes both lines anew from the map's centre, the accuracy and the source, and so also replaces
// the text shown during a locate.
void LocationPickerScreen::showPlace()
{
    const AppColors& c = appColors();
    const GeoPoint at = m_stage->map()->centre();
    QString place = QString::number(at.latitude, 'f', 6) + u", "_s + QString::number(at.longitude, 'f', 6);
    if (m_accuracy)
        place += u"  ±"_s + QString::number(*m_accuracy, 'f', 0) + u" m"_s;
    // Coordinates read left to right inside a right-to-left row.
    m_placeLine->setText(u"\u2066"_s + place + u"\u2069"_s);
    m_placeLine->setStyleSheet(u"color:%1;"_s.arg(c.text.name()));
    m_sourceLine->setText(translate(sourceTextKey(m_source)));
    m_sourceLine->setStyleSheet(u"color:%1;"_s.arg(c.accent.name()));
}

// Takes the centre at the moment of the call, whether or not the pin has settled.
LocationDraft LocationPickerScreen::draft() const
{
    const GeoPoint at = m_stage->map()->centre();
    return LocationDraft{at.latitude, at.longitude, m_accuracy, m_landmark->text().trimmed(), m_source};
}

bool LocationPickerScreen::applyPasted(const QString& text)
{
    // Plain coordinates are tried first, and the text is read as a map link only when that fails.
    // If both fail, the camera, the source and the accuracy stay as they were.
    std::optional<LocationDraft> place = parseCoordinates(text.trimmed());
    QString source = u"coords"_s;
    if (!place) {
        place = parseMapLink(text);
        source = u"link"_s;
    }
    if (!place) {
        m_paste->setErrorText(translate("loc_link_bad"));
        showToast(translate("loc_link_bad"), ToastType::error);
        return false;
    }
    m_paste->setErrorText({});
    m_stage->map()->setCamera({place->latitude, place->longitude}, kPlaceZoom);
    setSource(source);
    m_sourceDetail = text.trimmed();
    // An earlier drag may still be settling; the pin is set down at once and the pending timeout
    // dropped.
    m_settle.stop();
    setMoving(false);
    // Needed even after setSource, which returns early when the source is the same as before, as
    // with two pasted links in a row.
    showPlace();
    if (source == u"link")
        showToast(translate("loc_link_ok"));
    return true;
}

void LocationPickerScreen::useClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    // The text is shown in the field too, so that the user sees what was read and can correct it.
    m_paste->setText(text.trimmed());
    applyPasted(text);
}

QCoro::Task<> LocationPickerScreen::locateMe()
{
    if (m_locating)
        co_return;
    QPointer<LocationPickerScreen> self(this);
    m_locating = true;
    // Stands in the source line until showPlace writes the source again, hence the calls to it
    // after both a failure and a fix.
    m_sourceLine->setText(translate("loc_locating"));
    auto locating = locateOnce(true);
    const PositionFix fix = co_await locating;
    if (!self)
        co_return;
    m_locating = false;
    if (!fix.position) {
        const PositionErrorKind kind = fix.error ? fix.error->kind : PositionErrorKind::ServiceOff;
        reportPositionFailure(kind);
        // The source and the accuracy are unchanged, so this brings back the line as it was.
        showPlace();
        co_return;
    }
    m_stage->map()->setCamera({fix.position->latitude, fix.position->longitude}, kPlaceZoom);
    setSource(u"gps"_s);
    // Follows setSource, which clears the accuracy when the source changes. Only a value above
    // zero is stored.
    if (fix.position->accuracyMeters > 0)
        m_accuracy = fix.position->accuracyMeters;
    m_sourceDetail = QString::number(fix.position->accuracyMeters, 'f', 1);
    m_settle.stop();
    setMoving(false);
    showPlace();
    showToast(translate("loc_gps_ok"));
}

void LocationPickerScreen::confirm()
{
    closeRoute(this, QVariant::fromValue(draft()));
}

// The title and the place come by value, so the coroutine keeps its own copies while it waits.
QCoro::Task<std::optional<LocationDraft>> openLocationPicker(
    QWidget* context, QString title, std::optional<LocationDraft> initial)
{
    Q_UNUSED(context);
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        co_return std::nullopt;
    // The registered page keeps the satellite choice in the run's store.
    QWidget* page = nullptr;
    if (ProviderScope::hasCurrent()) {
        ProviderScope& scope = ProviderScope::current();
        page = scope.read(pageTableProvider).build(QString(routes::locationPicker), scope);
    }
    auto* picker = qobject_cast<LocationPickerScreen*>(page);
    // The cast gives null for a missing page and for one of another type. Such a page is deleted,
    // and a picker without a store takes its place.
    if (!picker) {
        delete page;
        picker = new LocationPickerScreen(nullptr, title, initial);
    } else {
        picker->setTitle(title.isEmpty() ? translate("loc_title_pick") : title);
        // The table built the page without a starting place; setting the property runs start
        // through the event handler.
        if (initial)
            picker->setProperty("orvexPickerInitial", QVariant::fromValue(*initial));
    }
    auto pushing = navigator->push(picker, QString(routes::locationPicker));
    const std::optional<QVariant> answer = co_await pushing;
    // Backing out, or an answer of another type, counts as nothing picked.
    if (!answer || !answer->canConvert<LocationDraft>())
        co_return std::nullopt;
    co_return answer->value<LocationDraft>();
}

} // namespace orvex
