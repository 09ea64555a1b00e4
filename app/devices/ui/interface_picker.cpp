/*
 * Lets the user pick one of the network interfaces that a device reports, in a bottom sheet.
 * showInterfacePicker() wraps the picker in a sheet and waits; the picker starts a read in its
 * constructor, and a click on a row closes the route with that row's result. The state is the
 * loading flag, the error key and the last reply. load() changes these and emits changed(), and
 * rebuild() redraws the header and the list from them, so new state must be set before the signal
 * is emitted.
 */
#include "app/devices/ui/interface_picker.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/devices_api.h"
#include "app/devices/ui/device_form_controls.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// There is no default label, so a compiler that checks enum switches can point out a kind added
// later. Until it gets a case, such a kind falls through to the cable icon, as `other` does.
Icon kindIcon(InterfaceKind kind)
{
    switch (kind) {
    case InterfaceKind::ethernet:
        return Icon::settingsEthernet;
    case InterfaceKind::bridge:
        return Icon::hub;
    case InterfaceKind::wireless:
        return Icon::wifi;
    case InterfaceKind::vlan:
        return Icon::lan;
    case InterfaceKind::lte:
        return Icon::signalCellularAlt;
    case InterfaceKind::tunnel:
        return Icon::vpnLock;
    case InterfaceKind::other:
        break;
    }
    return Icon::cable;
}

// The grey state dot uses the same two greys the other way round, which makes it fainter than this
// text in both themes.
QColor textGrey()
{
    return appColors().light ? QColor(0x52, 0x52, 0x5B) : QColor(0xA1, 0xA1, 0xAA);
}

// For `none` the result is an invalid colour, not a transparent dot, so paintEvent tests for
// `none` before it asks for a colour or reserves space.
QColor dotColor(InterfaceRow::Dot dot)
{
    const bool light = appColors().light;
    switch (dot) {
    case InterfaceRow::Dot::green:
        return light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
    case InterfaceRow::Dot::red:
        return light ? QColor(0xEF, 0x44, 0x44) : QColor(0xF8, 0x71, 0x71);
    case InterfaceRow::Dot::grey:
        return light ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x52, 0x52, 0x5B);
    case InterfaceRow::Dot::none:
        break;
    }
    return {};
}

// One selectable row: icon box, title and subtitle, state dot and selection mark.
class InterfaceOptionRow final : public QAbstractButton
{
public:
    InterfaceOptionRow(InterfaceRow row, QWidget* parent) : QAbstractButton(parent), m_row(std::move(row))
    {
        setCursor(Qt::PointingHandCursor);
        // The title is painted by hand and never set as the button's text, so assistive tools need
        // it given to them here.
        setAccessibleName(m_row.title);
        // These heights fit the offsets in paintEvent. In a 60 px row the box spans 1 to 59, the
        // title 11 to 31 and the subtitle 31 to 49, which leaves 10 px above and below. Change
        // them together.
        setFixedHeight(m_row.subtitle.isEmpty() ? 52 : 60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset by one pixel keeps the outline, which is centred on the path, from being
        // clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_row.selected ? style::withAlpha(c.accent, 0.45) : c.border, 1));
        p.setBrush(m_row.selected ? style::withAlpha(c.accent, 0.12) : c.card);
        p.drawRoundedRect(box, 12, 12);
        const Qt::LayoutDirection dir = layoutDirection();
        // All positions below are worked out for left to right and mirrored here when the row runs
        // right to left. In a row 400 wide, the icon box at x 11 with width 32 moves to 400 - 11 -
        // 32 = 357. A rectangle that skips this helper would stay on the wrong side.
        const auto visual = [&](const QRectF& r) { return QRectF(QStyle::visualRect(dir, rect(), r.toRect())); };
        const QColor iconColour = m_row.selected ? c.accent : textGrey();
        const QRectF iconBox = visual(QRectF(box.left() + 10, box.center().y() - 16, 32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(iconColour, 0.12));
        p.drawRoundedRect(iconBox, 9, 9);
        paintIcon(p, iconBox, kindIcon(m_row.kind), iconColour, 18);
        // `end` is the right limit still free for the text, and each mark drawn moves it inwards.
        // In a selected row 400 wide with a dot it goes from 389 to 361 after the check mark and
        // to 343 after the dot. The text starts at 53, so it gets 290 px; with neither mark it
        // gets 336.
        qreal end = box.right() - 10;
        if (m_row.selected) {
            paintIcon(p, visual(QRectF(end - 20, box.top(), 20, box.height())), Icon::checkCircle, c.accent, 19);
            end -= 28;
        }
        if (m_row.dot != InterfaceRow::Dot::none) {
            p.setPen(Qt::NoPen);
            p.setBrush(dotColor(m_row.dot));
            p.drawEllipse(visual(QRectF(end - 9, box.center().y() - 4.5, 9, 9)));
            end -= 18;
        }
        // Must come after both marks, because its width depends on the final `end`. The text is
        // elided to this width so that it can't run under them.
        const QRectF textBox = visual(QRectF(box.left() + 52, box.top(), end - box.left() - 52, box.height()));
        p.setFont(appFont(13, 700));
        p.setPen(c.text);
        const qreal titleTop = m_row.subtitle.isEmpty() ? textBox.top() : textBox.top() + 10;
        const qreal titleHeight = m_row.subtitle.isEmpty() ? textBox.height() : 20;
        p.drawText(QRectF(textBox.left(), titleTop, textBox.width(), titleHeight), Qt::AlignVCenter | Qt::AlignLeading,
            QFontMetricsF(p.font()).elidedText(m_row.title, Qt::ElideRight, textBox.width()));
        if (!m_row.subtitle.isEmpty()) {
            p.setFont(appFont(11, 500));
            p.setPen(textGrey());
            p.drawText(QRectF(textBox.left(), titleTop + 20, textBox.width(), 18), Qt::AlignVCenter | Qt::AlignLeading,
                QFontMetricsF(p.font()).elidedText(m_row.subtitle, Qt::ElideRight, textBox.width()));
        }
    }

private:
    InterfaceRow m_row;
};

QPushButton* headerButton(const QString& label, Icon icon, QWidget* parent)
{
    auto* button = new QPushButton(iconChar(icon) + u"  "_s + label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

InterfacePicker::InterfacePicker(
    InterfaceProbe probe, QString current, ClientSource clients, bool earthlink, QWidget* parent)
    : QWidget(parent),
      m_probe(std::move(probe)),
      m_current(std::move(current)),
      m_clients(std::move(clients)),
      m_earthlink(earthlink),
      m_language(LanguageScope::current().code())
{
    setObjectName(u"InterfacePicker"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);
    auto* handle = new SheetDragHandle(this);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    m_header = new QWidget(this);
    column->addWidget(m_header);
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    column->addWidget(sheetScrollArea(content, this), 1);
    // Connected before load(), which emits changed() before it returns, both for its early errors
    // and for the loading state. The header and the list layout must exist by then too, as
    // rebuild() uses them without a check.
    connect(this, &InterfacePicker::changed, this, [this] { rebuild(); });
    rebuild();
    load();
}

// Worked out afresh on each call. A failed retry doesn't clear the stored reply, so the rows of an
// earlier successful read remain available.
QList<InterfaceRow> InterfacePicker::rows() const
{
    return interfacePickerRows(m_reply, m_current, m_probe.type, m_language);
}

// The checks run before the loading flag is raised, so their early returns have nothing to undo.
// Each path out sets an error key or starts a read, and then emits changed() to have it drawn.
void InterfacePicker::load()
{
    const QString host = m_probe.host.trimmed();
    const QString user = m_probe.username.trimmed();
    if (host.isEmpty()) {
        m_errorKey = u"dm_iface_need_ip"_s;
        emit changed();
        return;
    }
    // A "cisco" device may be read without a user name; for other types a blank one, or one of
    // spaces only, stops the read here. The comparison is case-sensitive.
    if (m_probe.type != u"cisco" && user.isEmpty()) {
        m_errorKey = u"dm_iface_need_login"_s;
        emit changed();
        return;
    }
    const std::shared_ptr<BackendClient> client = m_clients ? m_clients() : nullptr;
    if (!client) {
        m_errorKey = u"dm_iface_failed"_s;
        emit changed();
        return;
    }
    m_loading = true;
    m_errorKey.reset();
    emit changed();
    // Only the copy that is sent gets the trimmed host and user name; m_probe keeps what was
    // passed in.
    InterfaceProbe sent = m_probe;
    sent.host = host;
    sent.username = user;
    auto reading = DevicesApi(client).deviceInterfaces(sent);
    // The lambda captures nothing and takes what it needs as parameters, because those are moved
    // into the coroutine's frame and survive the suspension. Captures would belong to the
    // temporary lambda object, which is gone by the time the reply arrives.
    detach([](QPointer<InterfacePicker> self, QCoro::Task<ApiResult<DeviceInterfacesReply>> task) -> QCoro::Task<> {
        const ApiResult<DeviceInterfacesReply> result = co_await task;
        // The sheet may have been closed during the wait. Past this point members are reached only
        // through `self`, which the check has shown to be alive.
        if (!self)
            co_return;
        self->m_loading = false;
        // There are three outcomes: the call itself failed, the server answered with an error of
        // its own, or it answered with a list. An empty list is stored as a reply and still gets a
        // notice; a filled one clears the error.
        if (result.isFailure()) {
            self->m_errorKey = u"dm_iface_failed"_s;
        } else if (!result.value().ok) {
            self->m_errorKey
                = interfaceErrorKey(result.value().error, self->m_earthlink, self->m_probe.isNew, self->m_probe.type);
        } else {
            self->m_reply = result.value();
            self->m_errorKey
                = self->m_reply->interfaces.isEmpty() ? std::optional<QString>(u"dm_iface_none"_s) : std::nullopt;
        }
        emit self->changed();
    }(QPointer<InterfacePicker>(this), std::move(reading)));
}

void InterfacePicker::rebuild()
{
    const AppColors& c = appColors();
    const QString& lang = m_language;
    // The retry button that asked for this rebuild is still on the stack: its row goes later.
    delete m_header->layout();
    for (QWidget* old : m_header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deletion is deferred, so without hiding them the old widgets would still be painted
        // among the new ones until the event loop removes them. Direct children are enough, since
        // deeper ones go with their parents.
        old->hide();
        old->deleteLater();
    }
    // A widget accepts one layout at a time, so this relies on the old one having been deleted
    // above.
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* glyph = new IconLabel(Icon::cable, 20, m_header);
    glyph->setColor(c.accent);
    glyph->setFixedSize(38, 38);
    header->addWidget(glyph);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(plainTextLabel(appText(lang, "dm_iface_pick"), 15, 800, c.text, m_header));
    if (!m_probe.host.trimmed().isEmpty()) {
        QLabel* address = plainTextLabel(m_probe.host.trimmed(), 11.5, 600, textGrey(), m_header);
        // An address must read left to right even though the sheet runs right to left. With a
        // direction of its own, the label no longer inherits the sheet's.
        address->setLayoutDirection(Qt::LeftToRight);
        address->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        titles->addWidget(address);
    }
    header->addLayout(titles, 1);
    // With a missing host or user name a retry could only fail again, because m_probe doesn't
    // change while the picker is open. The keys must match those set in load(). The button is also
    // left out during a read, so it can't start a second one.
    const bool needsInput = m_errorKey == u"dm_iface_need_ip" || m_errorKey == u"dm_iface_need_login";
    if (!m_loading && !needsInput) {
        QPushButton* retry = headerButton(appText(lang, "retry"), Icon::refresh, m_header);
        retry->setObjectName(u"ifaceRetry"_s);
        connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
        header->addWidget(retry);
    }
    QPushButton* close = headerButton(appText(lang, "close"), Icon::close, m_header);
    close->setObjectName(u"ifaceClose"_s);
    connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    header->addWidget(close);

    QWidget* listWidget = m_list->parentWidget();
    discardLayoutItems(m_list);
    // While a read runs, the spinner replaces everything, including rows from an earlier reply.
    if (m_loading) {
        auto* spinner = new CircularSpinner(26, 2.6, listWidget);
        m_list->addSpacing(24);
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        QLabel* reading = plainTextLabel(appText(lang, "dm_iface_reading"), 12.5, 600, textGrey(), listWidget);
        reading->setAlignment(Qt::AlignCenter);
        m_list->addWidget(reading);
        m_list->addStretch(1);
        return;
    }
    // There is no return after the notice: the rows follow below it, so a failed retry doesn't
    // take away choices already read.
    if (m_errorKey) {
        auto* notice = new QWidget(listWidget);
        notice->setObjectName(u"ifaceNotice"_s);
        notice->setAutoFillBackground(true);
        QPalette palette = notice->palette();
        palette.setColor(QPalette::Window, style::withAlpha(c.amber, 0.12));
        notice->setPalette(palette);
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(12, 10, 12, 10);
        auto* warn = new IconLabel(Icon::warning, 18, notice);
        warn->setColor(c.amber);
        row->addWidget(warn, 0, Qt::AlignTop);
        QLabel* text = wrappedTextLabel(appText(lang, *m_errorKey), 12.5, 600, c.text, notice);
        text->setObjectName(u"ifaceNoticeText"_s);
        row->addWidget(text, 1);
        m_list->addWidget(notice);
    }
    int index = 0;
    for (const InterfaceRow& row : rows()) {
        auto* option = new InterfaceOptionRow(row, listWidget);
        option->setObjectName(u"ifaceRow:"_s + QString::number(index++));
        // The result is copied into the handler because `row` refers to an element of a temporary
        // list that is gone after the loop.
        connect(option, &QAbstractButton::clicked, this, [this, result = row.result] { closeRoute(this, result); });
        m_list->addWidget(option);
    }
    m_list->addStretch(1);
}

QCoro::Task<std::optional<QString>> showInterfacePicker(
    QWidget* context, QString current, InterfaceProbe probe, InterfacePicker::ClientSource clients, bool earthlink)
{
    auto* picker = new InterfacePicker(std::move(probe), std::move(current), std::move(clients), earthlink);
    picker->setLayoutDirection(Qt::RightToLeft);
    auto* frame = new BottomSheetFrame(editorSheetColor(), 22);
    // The scroll area is created in the picker's constructor, so the lookup works only once the
    // picker exists.
    frame->setContent(picker, picker->findChild<QScrollArea*>());
    frame->setExtent({0.7, 0.45, 0.95});
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await showing;
    // An empty string converts and is returned as a real value, which keeps choosing the default
    // apart from closing the sheet. A missing result, or a variant that can't become a string,
    // gives none.
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace orvex
