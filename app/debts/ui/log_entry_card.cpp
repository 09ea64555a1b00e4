/*
 * Turns operation log entries into text, colours and icons, and shows them as a scrolling list of
 * cards grouped under day headings, with a header of filters. Rows enter through
 * LogListView::setRows; buildAhead then makes widgets in batches, and reportScroll asks for the
 * next batch as the view nears the end of what is built. Each card takes its wording from
 * describeLogEntry and formatLogTime, and its colour and icon from the entry's kind. Filter pills
 * and the search field only emit signals through LogFilterHeader, and their labels change when
 * setFilters is called with the resulting query. Painted widgets read the theme colours on each
 * paint, while style sheets and pixmaps are rebuilt in restyle.
 */
#include "app/debts/ui/log_entry_card.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/formatting.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor cyan()
{
    return appColors().light ? QColor(0x08, 0x91, 0xB2) : QColor(0x22, 0xD3, 0xEE);
}

bool inKinds(const QString& kind, std::initializer_list<const char16_t*> kinds)
{
    for (const char16_t* k : kinds)
        if (kind == QStringView(k))
            return true;
    return false;
}

// A missing key and a value that isn't a string both come back as an empty string, so callers need
// only one isEmpty test before they add a detail.
QString metaText(const JsonObject& meta, std::string_view key)
{
    const JsonValue* v = member(meta, key);
    return v && v->is_string() ? textOf(v).trimmed() : QString();
}

} // namespace

// Splits at the placeholders instead of replacing them one after the other, so a "%s" inside a
// value is not taken for a placeholder. "from %s to %s" splits into "from ", " to " and "", and
// with A and B gives "from A to B".
QString formatLogChange(const QString& format, const QString& from, const QString& to)
{
    const QStringList parts = format.split(u"%s"_s);
    // Fewer than two placeholders leave no place for both values, so the format is dropped and the
    // values are joined by an ellipsis.
    if (parts.size() < 3)
        return from + u" … "_s + to;
    // Placeholders after the second are put back as literal text by the join.
    return parts[0] + from + parts[1] + to + parts.mid(2).join(u"%s"_s);
}

// Details are appended in a fixed order: package, days, rename, month, remaining amount, note,
// router. Each is skipped when its source is empty, so the card can join the list without checking
// for blanks.
LogEntrySummary describeLogEntry(const OperationLogEntry& entry, const QString& language)
{
    LogEntrySummary s;
    const QString name = entry.name.trimmed();
    const QString username = entry.username.trimmed();
    if (!name.isEmpty() && !username.isEmpty() && name != username) {
        // The name in its own script, the user name left to right, the line in the language's
        // direction: "نور الزيدي (noor240)" in English, not "(noor240) نور الزيدي".
        const QChar lineMark = textDirectionOf(language) == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
        s.title = lineMark + isolatedName(name) + u" ("_s + leftToRightIsolated(isolatedName(username)) + u')';
    } else
        s.title = isolatedName(name.isEmpty() ? username : name);

    const QString changeFormat = appText(language, "op_log_change_fmt");
    const QString package = appText(language, "op_log_field_package") + u": "_s;
    QString previous = entry.previousProfile.trimmed();
    const QString current = entry.profile.trimmed();
    // A previous profile of "expired" counts as none: with a current profile of "Gold" the line
    // reads as plain "Gold" and not as a change from "expired".
    if (previous.compare(u"expired"_s, Qt::CaseInsensitive) == 0)
        previous.clear();
    // Names that differ only in case are no change and show the current one alone. A previous
    // profile without a current one is shown just for deletions; other kinds then get no package
    // detail.
    if (!previous.isEmpty() && !current.isEmpty() && previous.compare(current, Qt::CaseInsensitive) != 0)
        s.details.append(package + formatLogChange(changeFormat, isolatedName(previous), isolatedName(current)));
    else if (!current.isEmpty())
        s.details.append(package + isolatedName(current));
    else if (!previous.isEmpty() && entry.opType == u"delete")
        s.details.append(package + isolatedName(previous));
    if (entry.meta) {
        const JsonObject& meta = *entry.meta;
        // A count that is missing, not a number, zero or negative adds no detail.
        if (const JsonValue* days = member(meta, "days"); days && days->is_number() && realNumberOr(days) > 0)
            s.details.append(
                appText(language, "op_log_days_n").replace(u"%d"_s, QString::number(truncatedNumberOr(days))));
        // The entry stores only the old user name in its metadata; the new one is the entry's own
        // username.
        if (const QString renamed = metaText(meta, "renamed_from"); !renamed.isEmpty())
            s.details.append(appText(language, "op_log_field_username") + u": "_s
                + formatLogChange(changeFormat, isolatedName(renamed), isolatedName(username)));
        if (const QString month = metaText(meta, "month"); !month.isEmpty())
            // Isolated, so "2025-03" keeps its order inside a right-to-left line.
            s.details.append(appText(language, "op_log_field_month") + u": "_s + leftToRightIsolated(month));
        // The value is held in thousands, so 12.5 is formatted as 12500. Unlike the day count, a
        // remaining amount of zero is still shown.
        if (const JsonValue* remaining = member(meta, "remaining_k"); remaining && remaining->is_number())
            s.details.append(appText(language, "op_log_field_remaining") + u": "_s
                + formatThousands(realNumberOr(remaining) * 1000));
    }
    if (const QString note = entry.note.trimmed(); !note.isEmpty())
        s.details.append(note);
    if (const QString router = entry.routerName.trimmed(); !router.isEmpty())
        s.details.append(isolatedName(router));

    // The new expiry wins. A deletion that yields no new label falls back to the expiry the
    // subscriber had before, and for other kinds the field stays empty.
    const QString after = formatExpiryLabel(entry.newExpiry, language);
    if (!after.isEmpty())
        s.expiry = after;
    else if (entry.opType == u"delete")
        s.expiry = formatExpiryLabel(entry.previousExpiry, language);
    return s;
}

// Gives a 12-hour time with an Arabic or Latin day period, remembered per language and timestamp
// because cards ask for it each time they are built. The cache is a plain static hash without a
// lock, so calls must stay on one thread.
QString formatLogTime(const QString& createdAt, const QString& language)
{
    static QHash<QString, QString> cache;
    const QString key = language + u'|' + createdAt;
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    // Text that can't be parsed is returned as it came, and that result is cached too.
    QString text = createdAt;
    QString iso = createdAt;
    // Only the first blank is replaced, so "2025-03-07 14:05:00" is parsed as
    // "2025-03-07T14:05:00".
    if (const qsizetype blank = iso.indexOf(u' '); blank >= 0)
        iso[blank] = u'T';
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODate);
    if (time.isValid()) {
        const int hour = time.time().hour();
        const bool arabic = language.trimmed().toLower().startsWith(u"ar"_s);
        const QString period = hour >= 12 ? (arabic ? u"م"_s : u"PM"_s) : (arabic ? u"ص"_s : u"AM"_s);
        // Hours 0 and 12 both show as 12, and minutes are padded to two digits: 14:05 becomes
        // "2:05 PM" and 00:30 becomes "12:30 AM".
        text = u"%1:%2 %3"_s.arg(hour % 12 == 0 ? 12 : hour % 12)
                   .arg(time.time().minute(), 2, 10, QChar(u'0'))
                   .arg(period);
    }
    // The whole cache is dropped once it has passed 512 entries, which bounds it at 513 without
    // tracking which entries are old.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, text);
    return text;
}

// Matching is exact and case-sensitive, and a kind in none of the lists, such as "disconnect",
// gets the secondary text colour. The colour is a copy from the current theme, so a caller that
// stores it keeps the old shade after a theme change.
QColor logKindColor(const QString& kind)
{
    const AppColors& c = appColors();
    if (inKinds(kind, {u"create", u"discount", u"price_change", u"extend", u"edit", u"edit_special"}))
        return c.accent;
    if (inKinds(kind, {u"activate", u"enable", u"pay_month", u"pay_special", u"pay_remaining"}))
        return c.success;
    if (inKinds(kind, {u"profile_change", u"collection_request"}))
        return c.secondAccent;
    if (inKinds(kind, {u"delete", u"delete_special", u"add_special", u"collection_reject"}))
        return c.error;
    if (inKinds(kind, {u"disable", u"undo_payment", u"partial_payment"}))
        return c.amber;
    return c.secondaryText;
}

Icon logKindIcon(const QString& kind)
{
    // Built once, on the first call. A new kind needs an entry here and, if it should stand out,
    // one in logKindColor; without them it shows the history icon in the secondary colour.
    static const QHash<QString, Icon> icons{
        {u"create"_s, Icon::personAdd},
        {u"activate"_s, Icon::checkCircle},
        {u"extend"_s, Icon::eventAvailable},
        {u"profile_change"_s, Icon::swapHoriz},
        {u"edit"_s, Icon::edit},
        {u"delete"_s, Icon::trash},
        {u"disable"_s, Icon::lock},
        {u"enable"_s, Icon::lockOpen},
        {u"disconnect"_s, Icon::wifiOff},
        {u"price_change"_s, Icon::priceCheck},
        {u"pay_month"_s, Icon::payments},
        {u"pay_special"_s, Icon::receipt},
        {u"partial_payment"_s, Icon::savings},
        {u"pay_remaining"_s, Icon::doneAll},
        {u"add_special"_s, Icon::addCircle},
        {u"edit_special"_s, Icon::requestQuote},
        {u"delete_special"_s, Icon::removeCircle},
        {u"undo_payment"_s, Icon::undo},
        {u"discount"_s, Icon::label},
        {u"collection_request"_s, Icon::hourglassEmpty},
        {u"collection_cancel"_s, Icon::undo},
        {u"collection_reject"_s, Icon::cancel},
    };
    return icons.value(kind, Icon::history);
}

// The tolerance keeps tiny floating-point remainders from counting as an amount. The sign does not
// matter, so -5000 counts just as 5000 does.
bool hasLogAmount(const OperationLogEntry& entry)
{
    return std::abs(entry.amount) > 0.0001;
}

// --- LogFilterPill -------------------------------------------------------------------------

LogFilterPill::LogFilterPill(Icon icon, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// The label is painted by hand, so the accessible name is set along with it to keep screen readers
// in step with what is drawn.
void LogFilterPill::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    update();
}

void LogFilterPill::setActive(bool active)
{
    m_active = active;
    update();
}

void LogFilterPill::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// Positions are written for a left-to-right pill and passed through visualRect, which places them
// for the widget's layout direction. New elements must go through it too, or they end up on the
// wrong side in Arabic.
void LogFilterPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor tint = m_active ? m_color : c.secondaryText;
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, from being
    // cut at the widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_active ? style::withAlpha(m_color, 0.5) : c.border, 1));
    p.setBrush(m_active ? style::withAlpha(m_color, 0.10) : c.card);
    p.drawRoundedRect(box, 12, 12);
    const Qt::LayoutDirection dir = layoutDirection();
    const QRectF frame(rect());
    paintIcon(p, visualRect(dir, frame, QRectF(10, 10, 20, 20)), m_icon, tint, 18);
    paintIcon(p, visualRect(dir, frame, QRectF(width() - 28, 10, 20, 20)), Icon::keyboardArrowDown, tint, 18);
    p.setFont(appFont(13, 700));
    p.setPen(m_active ? m_color : c.text);
    // Leaves room for the kind icon before the text and the arrow after it. In a pill 160 wide the
    // text runs from 34 to 130 and the arrow starts at 132.
    const QRectF textRect = visualRect(dir, frame, QRectF(34, 0, width() - 64, height()));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
        p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

// --- LogDayHeader --------------------------------------------------------------------------

LogDayHeader::LogDayHeader(const QString& day, QWidget* parent) : QWidget(parent), m_day(day)
{
    setFixedHeight(30);
    repaintOnThemeChange(this);
}

void LogDayHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppColors& c = appColors();
    p.setFont(appFont(12, 800));
    // The measured text decides where the rule begins. With a width of 300 and text 60 wide, the
    // rule starts at 74 and is 224 long, ending 2 pixels before the edge.
    const int textWidth = p.fontMetrics().horizontalAdvance(m_day);
    const QRectF frame(rect());
    const QRectF textRect = visualRect(layoutDirection(), frame, QRectF(2, 0, textWidth + 2, height()));
    p.setPen(c.secondaryText);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_day);
    const QRectF line
        = visualRect(layoutDirection(), frame, QRectF(textWidth + 14, height() / 2.0, width() - textWidth - 16, 1));
    p.fillRect(line, c.border);
}

// --- LogErrorView --------------------------------------------------------------------------

LogErrorView::LogErrorView(Icon icon, const QString& title, const QString& message, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(8);
    column->addStretch(1);
    auto* glyph = new IconLabel(icon, 64);
    glyph->setColor(style::withAlpha(c.secondaryText, 0.4));
    glyph->setFixedSize(72, 72);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* titleLabel = wrappedTextLabel(title, 16, 700, c.text);
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);
    QLabel* messageLabel = wrappedTextLabel(message, 13, 400, c.secondaryText);
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setLayoutDirection(textDirectionOf());
    column->addWidget(messageLabel);
    // With one part of stretch above and two below, the content sits above the middle, a third of
    // the free space from the top.
    column->addStretch(2);
}

// --- LogActorChip --------------------------------------------------------------------------

LogActorChip::LogActorChip(const QString& name, bool collector, const QString& language, QWidget* parent)
    : QWidget(parent), m_text(appText(language, "op_log_by").replace(u"%s"_s, name)), m_collector(collector)
{
    setFixedHeight(20);
    // Maximum lets the chip shrink below its size hint but not grow past it, so spare room in the
    // row goes to the stretch beside it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize LogActorChip::sizeHint() const
{
    // The 30 extra pixels cover the 27 that paintEvent sets aside for the icon and margins, with 3
    // to spare so rounding doesn't elide a fitting name. Text 100 wide asks for 130; text 200 wide
    // is capped at 180 and elided to 153.
    return {std::min(180, QFontMetrics(appFont(11, 600)).horizontalAdvance(m_text) + 30), 20};
}

void LogActorChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor tint = m_collector ? cyan() : c.secondaryText;
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(tint, m_collector ? 0.14 : 0.10));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    const QRectF frame(rect());
    paintIcon(p, visualRect(layoutDirection(), frame, QRectF(5, 3, 14, 14)),
        m_collector ? Icon::accountBalanceWallet : Icon::person, tint, 13);
    p.setFont(appFont(11, 600));
    p.setPen(tint);
    const QRectF textRect = visualRect(layoutDirection(), frame, QRectF(22, 0, width() - 27, height()));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
        p.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textRect.width())));
}

// --- LogEntryCard --------------------------------------------------------------------------

namespace {

// The tinted square with the kind's icon at the start of a card. It keeps the kind and not the
// colour, so each paint looks the colour up in the current theme.
class KindTile final : public QWidget
{
public:
    KindTile(const QString& kind, QWidget* parent) : QWidget(parent), m_kind(kind) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = logKindColor(m_kind);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(color, 0.13));
        p.drawRoundedRect(QRectF(rect()), 11, 11);
        // The undo arrow points along the reading direction, so it alone is flipped in a
        // right-to-left layout.
        const bool mirror = logKindIcon(m_kind) == Icon::undo && layoutDirection() == Qt::RightToLeft;
        if (mirror) {
            // The origin moves to the right edge before the axis is flipped, so x lands at width -
            // x: 10 becomes 28 in a tile 38 wide. Scaling alone would draw the icon outside the
            // tile.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        paintIcon(p, QRectF(rect()), logKindIcon(m_kind), color, 20);
    }

private:
    QString m_kind;
};

// Limits a label by height or by width, depending on the number of lines. For two lines with a
// spacing of 16 the height is capped at 34.
QLabel* elidedLine(const QString& text, qreal size, int weight, const QColor& color, int lines)
{
    QLabel* label = lines > 1 ? wrappedTextLabel(text, size, weight, color) : plainTextLabel(text, size, weight, color);
    if (lines > 1) {
        const QFontMetrics fm(label->font());
        label->setMaximumHeight(fm.lineSpacing() * lines + 2);
    } else {
        label->setMinimumWidth(10);
        // Ignored stops the text's full width from counting as the label's wish, so a long line
        // can't push the card wider than the list.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return label;
}

} // namespace

LogEntryCard::LogEntryCard(const OperationLogEntry& entry, const QString& language, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    const QColor kindColor = logKindColor(entry.opType);
    const LogEntrySummary summary = describeLogEntry(entry, language);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new KindTile(entry.opType, this), 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    // The text key is built from the kind, and LogFilterHeader::setFilters builds it the same way,
    // so a new kind needs one "op_log_" text for both places.
    QLabel* kind = plainTextLabel(appText(language, u"op_log_"_s + entry.opType), 13, 700, kindColor);
    kind->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    first->addWidget(kind);
    if (const QString by = entry.by.trimmed(); !by.isEmpty())
        first->addWidget(new LogActorChip(by, entry.byRole == u"collector", language, this));
    first->addStretch(1);
    middle->addLayout(first);
    if (!summary.title.isEmpty()) {
        QLabel* title = elidedLine(summary.title, 13, 700, c.text, 2);
        // Names in either script start at the card's reading edge.
        title->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (textDirectionOf(language) == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        middle->addWidget(title);
    }
    if (!summary.details.isEmpty()) {
        QLabel* details = elidedLine(summary.details.join(u"  ·  "_s), 11.5, 400, c.secondaryText, 1);
        // The line on the card may be cut short, so the tooltip carries the same details in full,
        // one per line.
        details->setToolTip(summary.details.join(u"\n"_s));
        middle->addWidget(details);
    }
    if (!summary.expiry.isEmpty())
        middle->addWidget(elidedLine(summary.expiry, 12, 700, c.success, 1));
    row->addLayout(middle, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(3);
    // Any source other than "app" is shown with the web icon and text, an empty one included.
    const bool fromApp = entry.source == u"app";
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(3);
    sourceRow->addStretch(1);
    auto* sourceIcon = new IconLabel(fromApp ? Icon::phone : Icon::globe, 12);
    sourceIcon->setColor(c.secondaryText);
    sourceIcon->setFixedSize(14, 14);
    sourceRow->addWidget(sourceIcon);
    sourceRow->addWidget(
        plainTextLabel(appText(language, fromApp ? "op_log_src_app" : "op_log_src_web"), 11, 600, c.secondaryText));
    trailing->addLayout(sourceRow);
    QLabel* time = plainTextLabel(formatLogTime(entry.createdAt, language), 11, 600, c.secondaryText);
    time->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    trailing->addWidget(time);
    if (hasLogAmount(entry)) {
        // The sign is dropped for display, so a stored -5000 reads as 5000; the kind's label and
        // colour tell the direction.
        QLabel* amount = plainTextLabel(formatThousands(std::abs(entry.amount)), 13, 800, c.amber);
        amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        trailing->addWidget(amount);
    }
    trailing->addStretch(1);
    row->addLayout(trailing);
    repaintOnThemeChange(this);
}

void LogEntryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// --- LogFilterHeader -----------------------------------------------------------------------

LogFilterHeader::LogFilterHeader(bool withSearch, const QString& language, QWidget* parent)
    : QWidget(parent), m_language(language)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 10);
    column->setSpacing(8);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_month = new LogFilterPill(Icon::calendarToday, appColors().amber, this);
    m_month->setObjectName(u"logMonthChip"_s);
    // The month pill is highlighted from the start and setFilters never changes that, while the
    // kind pill lights up only when a kind is chosen.
    m_month->setActive(true);
    m_kind = new LogFilterPill(Icon::filterList, appColors().accent, this);
    m_kind->setObjectName(u"logKindChip"_s);
    auto* clear = new QPushButton(this);
    clear->setObjectName(u"logClearFilters"_s);
    clear->setText(appText(language, "op_log_clear_filters"));
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFlat(true);
    clear->setFont(appFont(12, 700));
    m_clear = clear;
    chips->addWidget(m_month, 1);
    chips->addWidget(m_kind, 1);
    chips->addWidget(m_clear);
    column->addLayout(chips);
    connect(m_month, &QAbstractButton::clicked, this, &LogFilterHeader::monthTapped);
    connect(m_kind, &QAbstractButton::clicked, this, &LogFilterHeader::kindTapped);
    connect(m_clear, &QAbstractButton::clicked, this, &LogFilterHeader::clearTapped);
    // Without search, no field or icon is created, which is why restyle checks both before using
    // them.
    if (withSearch) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(u"logSearch"_s);
        m_search->setFixedHeight(40);
        m_search->setFont(appFont(13));
        m_search->setClearButtonEnabled(true);
        m_search->setPlaceholderText(appText(language, "debts_log_search_hint"));
        m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
        column->addWidget(m_search);
        connect(m_search, &QLineEdit::textChanged, this, &LogFilterHeader::searchChanged);
    }
    // Must come after the pills and the clear button exist, since restyle uses them without a
    // check.
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &LogFilterHeader::restyle);
}

// Colours written into style sheets, icons and pills are copies that don't follow the theme, so
// each theme change has to set them again.
void LogFilterHeader::restyle()
{
    const AppColors& c = appColors();
    m_month->setColor(c.amber);
    m_kind->setColor(c.accent);
    m_clear->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 0 6px; }"_s.arg(c.error.name()));
    m_clear->setIcon(fontIcon(Icon::clear, c.error, 16));
    m_clear->setIconSize(QSize(16, 16));
    if (m_searchIcon) {
        QPixmap glyph(QSize(36, 36));
        // A 36-pixel pixmap at ratio 2 is 18 units wide to the painter, so the glyph is drawn at
        // 18 and stays sharp on dense screens.
        glyph.setDevicePixelRatio(2);
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        paintIcon(p, QRectF(0, 0, 18, 18), Icon::search, c.secondaryText, 18);
        // Painting has to be finished before the pixmap is copied into the icon.
        p.end();
        m_searchIcon->setIcon(QIcon(glyph));
    }
    if (m_search)
        m_search->setStyleSheet(
            u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
            " padding: 0 8px; }"_s.arg(c.inputFill.name(QColor::HexArgb), c.text.name(), c.border.name()));
}

// Brings the labels in line with the query; it emits nothing and leaves the search text alone.
// Month "2025-03" with day "7" reads "2025-03-07", and an empty day leaves the month by itself.
void LogFilterHeader::setFilters(const LogQuery& query, bool hasFilters)
{
    QString monthLabel = query.month;
    if (!query.day.isEmpty())
        monthLabel += u'-' + query.day.rightJustified(2, u'0');
    m_month->setLabel(monthLabel);
    m_kind->setLabel(query.kind.isEmpty() ? appText(m_language, "op_log_all_types")
                                          : appText(m_language, u"op_log_"_s + query.kind));
    m_kind->setActive(!query.kind.isEmpty());
    m_clear->setVisible(hasFilters);
}

void LogFilterHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), appColors().border);
}

// --- LogListView ---------------------------------------------------------------------------

LogListView::LogListView(const QString& language, QWidget* parent)
    : QScrollArea(parent),
      m_language(language),
      m_canvas(new QWidget),
      m_column(new QVBoxLayout(m_canvas)),
      m_more(new CircularSpinner(20, 2.2))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_column->setContentsMargins(14, 10, 14, 16);
    m_column->setSpacing(8);
    // Rows are inserted ahead of the spinner, so it stays below the last card, and the stretch
    // after it holds a short list at the top.
    m_column->addWidget(m_more, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    m_more->hide();
    setWidget(m_canvas);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LogListView::reportScroll);
    // New cards change the scroll range once they are laid out, often without moving the position.
    // Listening to the range lets building continue until enough is made, even if the user never
    // scrolls.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &LogListView::reportScroll);
    // Wheel events arrive at the viewport and not at the scroll area itself, so eventFilter has to
    // watch it there.
    viewport()->installEventFilter(this);
}

// Expects the complete list each time, not just the new page. The size is compared first because
// std::equal would read past the end of a shorter list. Passing the same rows again keeps all
// widgets and only updates the spinner.
void LogListView::setRows(const QList<OperationLogEntry>& rows, bool loadingMore)
{
    // A list that grew at its end keeps its widgets; anything else is built again.
    const bool appended = rows.size() >= m_shown.size() && std::equal(m_shown.cbegin(), m_shown.cend(), rows.cbegin());
    if (!appended) {
        // Deletion waits for the event loop, so the old widgets are still in the layout for a
        // moment; new rows go in at index 0, ahead of them.
        for (QWidget* w : std::as_const(m_items))
            w->deleteLater();
        m_items.clear();
        m_lastDay.clear();
        m_built = 0;
        verticalScrollBar()->setValue(0);
    }
    m_shown = rows;
    m_loadingMore = loadingMore;
    buildAhead();
}

void LogListView::buildAhead()
{
    // Heights are known only after layout; a card is never shorter than this.
    constexpr int kMinCardHeight = 56;
    // The goal is three viewport heights beyond the scroll position, counting a viewport as at
    // least 200 so that a list not yet sized still gets cards.
    const int wanted = verticalScrollBar()->value() + 3 * qMax(viewport()->height(), 200);
    const int bottom = m_items.isEmpty() ? 0 : m_items.constLast()->geometry().bottom();
    int insertAt = int(m_items.size());
    // Cards made in this pass have no height yet and count as 56 each. An empty list in a viewport
    // of 600 wants 1800, so 33 cards are made, as 32 cover only 1792. Headings and spacing are
    // left out of the estimate.
    for (int made = 0; m_built < m_shown.size() && bottom + made * kMinCardHeight < wanted; ++made) {
        const OperationLogEntry& row = m_shown[m_built++];
        // The last day is kept between passes, so a day that continues in the next batch gets no
        // second heading. Rows must arrive grouped by day, or a day's heading is repeated.
        if (row.dayKey() != m_lastDay) {
            m_lastDay = row.dayKey();
            auto* header = new LogDayHeader(m_lastDay, m_canvas);
            m_column->insertWidget(insertAt++, header);
            m_items.append(header);
        }
        auto* card = new LogEntryCard(row, m_language, m_canvas);
        m_column->insertWidget(insertAt++, card);
        m_items.append(card);
    }
    // The spinner belongs after the last loaded row, so it stays hidden while rows are still
    // waiting to be built.
    m_more->setVisible(m_loadingMore && m_built >= m_shown.size());
}

void LogListView::reportScroll()
{
    QScrollBar* bar = verticalScrollBar();
    // With a viewport of 600 and a maximum of 3000, building resumes from position 1800 on.
    // Listeners get no scrolled signal until all rows are built.
    if (m_built < m_shown.size()) {
        // Near the end of what is made: make more before the log counts as scrolled to its end.
        if (bar->value() + viewport()->height() * 2 >= bar->maximum())
            buildAhead();
        return;
    }
    emit scrolled(bar->value(), bar->maximum());
}

bool LogListView::eventFilter(QObject* watched, QEvent* event)
{
    // A pull down past the top refreshes.
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (verticalScrollBar()->value() == 0 && wheel->angleDelta().y() > 0) {
            // A common wheel notch reports 120, so about four upward notches at the top add up to
            // 480. Scrolling down, or a wheel event away from the top, starts the sum again.
            m_pull += wheel->angleDelta().y();
            if (m_pull >= 480) {
                // Cleared before the signal goes out, so the next refresh needs another full pull.
                m_pull = 0;
                emit pulledToRefresh();
            }
        } else {
            m_pull = 0;
        }
    }
    // The event is passed on in each case, so normal scrolling goes on while the pull is being
    // counted.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace orvex
