/*
 * Builds the cards, chips and action buttons of the collection screens, plus the scroll views that
 * hold them. The card constructors turn a request or a collector into labels once, and the object
 * names given there are how alignToStart and the texts methods find those labels again. Label
 * colours are read at construction, while the chips and action buttons keep a colour function and
 * ask it in each paint. Layout mirroring moves widgets to the other side, but the text inside
 * labels is aligned absolutely, so the cards realign it whenever their direction changes.
 */
#include "app/debts/ui/collection_request_tile.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/icon_button.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The symbol follows the number after a plain space, with no direction marks in the string. Where
// the order on screen matters, the caller has to set it, as the request tile does on its amount
// label.
QString amountText(qint64 amount, QStringView language)
{
    return formatThousands(amount) + u' ' + appText(language, "currency_symbol");
}

// The label is created without a parent and gets one when its layout is attached to a widget. The
// optional name is what makes it reachable through findChild later.
QLabel* label(const QString& text, qreal size, int weight, const QColor& color, const char* name = nullptr)
{
    QLabel* l = wrappedTextLabel(text, size, weight, color);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The round avatar of a collector.
class CollectorAvatar final : public QWidget
{
public:
    CollectorAvatar() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.accent, 0.15));
        // The circle is inset by one pixel on each side, 42 across in a 44 box, so its antialiased
        // edge is not cut off at the widget's border.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintIcon(p, QRectF(rect()), Icon::person, c.accent, 24);
    }
};

} // namespace

void alignToStart(QWidget* tile, std::optional<Qt::LayoutDirection> direction)
{
    // An explicit direction wins over the widget's own.
    const Qt::LayoutDirection reading = direction.value_or(tile->layoutDirection());
    // AlignAbsolute stops Qt from mirroring the value a second time. Without it, AlignRight on a
    // label laid out right to left would be drawn at the left.
    const Qt::Alignment start = (reading == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // The search is recursive, so labels inside an actions widget are aligned too. It returns
    // descendants only, which is why a tile that is itself a label is appended separately.
    QList<QLabel*> labels = tile->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(tile))
        labels << self;
    for (QLabel* l : std::as_const(labels))
        if (l->objectName() != u"amount")
            l->setAlignment(start | Qt::AlignVCenter);
}

QColor collectionToneColor(CollectionTone tone)
{
    const AppColors& c = appColors();
    // Pending leaves the switch and takes the amber below, as would a value outside the
    // enumerators. With no default case, a compiler that checks enum switches can point out a
    // newly added tone.
    switch (tone) {
    case CollectionTone::confirmed:
        return c.success;
    case CollectionTone::rejected:
        return c.error;
    case CollectionTone::cancelled:
        return c.secondaryText;
    case CollectionTone::pending:
        break;
    }
    return c.amber;
}

// --- StatusChip

StatusChip::StatusChip(const QString& text, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color))
{
    // The chip stays at its size hint, so a wide or tall row does not stretch the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize StatusChip::sizeHint() const
{
    // This must be the same font that paintEvent uses, or the text will not fit. The padding is 10
    // on each side and 4 above and below: a text 40 wide and 14 high gives a chip of 60 by 22.
    const QFontMetrics fm(appFont(11, 800));
    return {fm.horizontalAdvance(m_text) + 20, fm.height() + 8};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    // The function is called without a check, so a chip must be given a callable one.
    const QColor color = m_color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(color, 0.15));
    // A radius of half the height turns the short ends into half circles at any font height.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setFont(appFont(11, 800));
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// --- CollectionRequestTile

CollectionRequestTile::CollectionRequestTile(
    const CollectionRequest& request, bool showCollector, QWidget* actions, const QString& language, QWidget* parent)
    : AppCard(nullptr, parent), m_request(request), m_actions(actions)
{
    setObjectName(u"collectionTile:"_s + request.id);
    setPadding(QMargins(14, 12, 14, 12));
    setGlow(3);
    const AppColors& c = appColors();

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* start = new QVBoxLayout;
    start->setSpacing(3);
    start->addWidget(label(isolatedName(request.subscriberLabel()), 14.5, 800, c.text, "subscriber"));
    // The text key is built from the request's kind, so a new kind needs a matching col_kind_
    // text. The item label is isolated so that its direction cannot reorder the words around it.
    QString kind = appText(language, u"col_kind_"_s + request.kind);
    if (!request.itemLabel.isEmpty())
        kind += u" · "_s + isolatedName(request.itemLabel);
    start->addWidget(label(kind, 12.5, 600, c.secondaryText, "kind"));
    if (showCollector && !request.collectorName.isEmpty())
        start->addWidget(label(appText(language, "col_mgr_by").replace(u"%s"_s, isolatedName(request.collectorName)),
            12.5, 700, c.accent, "collector"));
    // Joining a list puts the separator only between parts that exist: date and router give "date
    // · router", one of them alone gives no dot, and with neither the line is left out.
    QStringList meta;
    if (!request.createdAt.isEmpty())
        meta << leftToRightIsolated(shortStamp(request.createdAt));
    if (const QString router = collectionRouterLabel(request, language); !router.isEmpty())
        meta << router;
    if (!meta.isEmpty())
        start->addWidget(label(meta.join(u" · "_s), 11.5, 500, c.secondaryText, "meta"));
    if (!request.note.isEmpty())
        start->addWidget(label(request.note, 12, 500, c.text, "note"));
    row->addLayout(start, 1);

    auto* end = new QVBoxLayout;
    end->setSpacing(6);
    auto* amount = plainTextLabel(amountText(request.amount, language), 15, 900, c.text);
    amount->setObjectName(u"amount"_s);
    // Fixed left to right so that the number stays before the currency symbol in a right-to-left
    // tile as well.
    amount->setLayoutDirection(Qt::LeftToRight);
    // Trailing is mirrored by the layout: the right edge when reading left to right, the left edge
    // otherwise.
    end->addWidget(amount, 0, Qt::AlignTrailing);
    const CollectionTone tone = collectionToneOf(request.status);
    // An empty status is shown with the pending text. Any other value becomes part of the key, so
    // each status needs its own col_status_ text.
    const QString status
        = appText(language, u"col_status_"_s + (request.status.isEmpty() ? u"pending"_s : request.status));
    // The tone is captured by value, because the chip calls the function at paint time, long after
    // the request reference may have ended.
    auto* chip = new StatusChip(status, [tone] { return collectionToneColor(tone); });
    chip->setObjectName(u"status"_s);
    end->addWidget(chip, 0, Qt::AlignTrailing);
    end->addStretch(1);
    row->addLayout(end);
    contentLayout()->addLayout(row);
    // Adding the widget to the layout hands it to the card, which then deletes it with its other
    // children. Null means a tile without actions.
    if (actions) {
        contentLayout()->addSpacing(6);
        contentLayout()->addWidget(actions);
    }
    // This has to come after the row is attached to the card. Until then the labels have no parent
    // and findChildren would not see them.
    alignToStart(this);
}

void CollectionRequestTile::changeEvent(QEvent* event)
{
    // Absolute alignment does not follow a new direction by itself, for instance when the tile is
    // put into a parent that reads the other way.
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStart(this);
    AppCard::changeEvent(event);
}

QStringList CollectionRequestTile::texts() const
{
    QStringList out;
    // The order of this list is the order of the result, and labels that were not created are
    // skipped. Isolation marks are removed so that callers can compare plain text. A label added
    // to the tile must be named here to be included.
    for (const char* name : {"subscriber", "kind", "collector", "meta", "note", "amount"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            out << withoutIsolates(l->text());
    if (auto* chip = findChild<StatusChip*>(u"status"_s))
        out << chip->text();
    return out;
}

// --- CollectorTile

CollectorTile::CollectorTile(const Collector& collector, const QString& language, QWidget* parent)
    : AppCard(nullptr, parent), m_collector(collector)
{
    setObjectName(u"collectorTile:"_s + collector.id);
    setPadding(QMargins(14, 12, 14, 12));
    setGlow(3);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy the tile would not receive the keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    const AppColors& c = appColors();

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new CollectorAvatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(label(isolatedName(collector.label()), 14.5, 800, c.text, "name"));
    QString ids = isolatedName(collector.username);
    if (!collector.phone.isEmpty())
        ids += u" · "_s + isolatedName(collector.phone);
    // Sign-in names and phone numbers read left to right in both languages.
    column->addWidget(label(leftToRightIsolated(ids), 12, 600, c.secondaryText, "ids"));
    const QString lastLogin = collector.lastLoginAt.isEmpty()
        ? appText(language, "col_mgr_never")
        : appText(language, "col_mgr_last_login")
              .replace(u"%s"_s, leftToRightIsolated(shortStamp(collector.lastLoginAt)));
    column->addWidget(label(lastLogin, 11.5, 500, c.secondaryText, "lastLogin"));
    // The total is shown only together with a positive count. A count of 3 reads as the pending
    // text, then ": 3 · " and the amount.
    if (collector.pendingCount > 0) {
        const QString pending = appText(language, "col_status_pending") + u": "_s
            + QString::number(collector.pendingCount) + u" · "_s + amountText(collector.pendingTotal, language);
        column->addWidget(label(pending, 12, 700, c.amber, "pending"));
    }
    row->addLayout(column, 1);
    // One copied flag picks both the chip's text and its colour, so the two cannot disagree.
    const bool active = collector.isActive();
    auto* chip = new StatusChip(appText(language, active ? "col_status_active" : "col_status_inactive"),
        [active] { return active ? appColors().success : appColors().error; });
    chip->setObjectName(u"status"_s);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    auto* arrow = new IconButton(Icon::chevronRight, 22);
    arrow->setColor(c.secondaryText);
    arrow->setMirroredInRtl(true);
    // Clicks on the arrow fall through to the tile, which would otherwise lose them to the button.
    // Refusing focus as well keeps the tile a single stop for the keyboard.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setFocusPolicy(Qt::NoFocus);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    alignToStart(this);
}

void CollectorTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStart(this);
    AppCard::changeEvent(event);
}

QStringList CollectorTile::texts() const
{
    QStringList out;
    for (const char* name : {"name", "ids", "lastLogin", "pending"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            out << withoutIsolates(l->text());
    if (auto* chip = findChild<StatusChip*>(u"status"_s))
        out << chip->text();
    return out;
}

void CollectorTile::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, which cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CollectorTile::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // The exchange stands first so that the flag is cleared on every release, even one outside the
    // tile. A click needs a left press and a left release that both land on it, so dragging off
    // cancels.
    if (std::exchange(m_pressed, false) && inside && event->button() == Qt::LeftButton)
        emit clicked();
    event->accept();
}

void CollectorTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    AppCard::keyPressEvent(event);
}

// --- CollectionActionButton

CollectionActionButton::CollectionActionButton(
    const QString& label, Icon icon, std::function<QColor()> color, Look look, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color)), m_look(look)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Text buttons keep their hinted width, while filled and outlined ones share the free width of
    // the row.
    setSizePolicy(look == Look::text ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize CollectionActionButton::sizeHint() const
{
    const QFontMetrics fm(appFont(13, 800));
    // Icon 18, gap 6 and 12 of padding on each side: a label 60 wide asks for 108. The icon size
    // and gap are repeated in paintEvent and must change together with it.
    return {fm.horizontalAdvance(text()) + 18 + 6 + 24, 40};
}

void CollectionActionButton::paintEvent(QPaintEvent*)
{
    QColor color = m_color();
    if (!isEnabled())
        color = style::withAlpha(color, 0.4);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is just over half of the 1.4 outline, which keeps the stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor content = color;
    if (m_look == Look::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? color.darker(115) : color);
        p.drawRoundedRect(box, 12, 12);
        // White replaces the colour for icon and text here, since they stand on a box of that same
        // colour.
        content = Qt::white;
    } else if (m_look == Look::outlined) {
        p.setPen(QPen(color, 1.4));
        p.setBrush(isDown() ? style::withAlpha(color, 0.12) : Qt::transparent);
        // The text look has no box at rest and gets a tint only while it is held down.
        p.drawRoundedRect(box, 12, 12);
    } else if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(color, 0.12));
        p.drawRoundedRect(box, 10, 10);
    }
    const QFont font = appFont(13, 800);
    const QFontMetricsF fm(font);
    // Of the 40 held back, 24 go to icon and gap, leaving at least 8 on each side. At width 148 a
    // label of 200 is cut to 108, so the group is 132 wide and starts at 8.
    const qreal textW = std::min(fm.horizontalAdvance(text()), width() - 40.0);
    const qreal total = 18 + 6 + textW;
    const qreal left = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and text swap ends for right to left. With left 12 and a 60 wide label the total is 84:
    // the icon starts at 78 and the text runs from 12 to 72, keeping the gap of 6.
    const QRectF iconBox(rtl ? left + total - 18 : left, (height() - 18) / 2.0, 18, 18);
    const QRectF textBox(rtl ? left : left + 24, 0, textW, height());
    paintIcon(p, iconBox, m_icon, content, 18);
    p.setFont(font);
    p.setPen(content);
    // The extra unit keeps a label that fits exactly from being elided through rounding.
    p.drawText(textBox, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, textW + 1));
}

// --- lists

QScrollArea* collectionsList(const QList<QWidget*>& rows)
{
    // Returned without a parent, so the caller must place it or delete it. The rows passed in
    // become children of the inner widget.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(14, 10, 14, 24);
    column->setSpacing(10);
    for (QWidget* row : rows)
        column->addWidget(row);
    // The stretch takes up spare height, so a short list stays at the top with its rows at their
    // natural size.
    column->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

QScrollArea* collectionsEmptyView(Icon icon, const QString& text, int topGap, QWidget* below)
{
    auto* box = new QWidget;
    box->setObjectName(u"collectionsEmpty"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, topGap, 24, 24);
    column->setSpacing(12);
    auto* glyph = new IconLabel(icon, 48);
    glyph->setColor(style::withAlpha(appColors().secondaryText, 0.6));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* message = wrappedTextLabel(text, 14, 600, appColors().secondaryText);
    message->setObjectName(u"emptyText"_s);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    if (below)
        column->addWidget(below, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // An empty list is made only for its scroll settings. Setting the new widget deletes the empty
    // one it held.
    QScrollArea* scroll = collectionsList({});
    scroll->setWidget(box);
    return scroll;
}

} // namespace orvex
