/*
 * Draws one event of the activity log as a card, and maps the log's glyphs, tones and filters to
 * icons and theme colours. The constructor asks activityEventIcon for a glyph and a tone, turns
 * them into an icon and a colour through the mapping functions here, and builds the child widgets
 * once from the row. The row is not kept: of its data only the failed flag stays as a member, and
 * paintEvent reads it to choose the card's fill and border. Text and badge colours are fixed at
 * construction, while the card's own colours are read from the theme at each paint.
 */
#include "app/earthlink/ui/el_activity_item.h"

#include "app/kit/app_theme.h"
#include "app/kit/flow_row.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The badge: the event's colour at 14 % behind its icon.
class ActivityBadge final : public QWidget
{
public:
    ActivityBadge(Icon icon, QColor color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        // The size has to be fixed because the badge has no layout and no size hint of its own; a
        // layout would otherwise be free to shrink it to nothing.
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.14));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        paintIcon(p, QRectF(rect()), m_icon, m_color, 19);
    }

private:
    Icon m_icon;
    QColor m_color;
};

QWidget* activityInfoChip(Icon icon, const QString& value, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* chip = new QWidget(parent);
    chip->setObjectName(u"infoChip"_s);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(3);
    auto* glyph = new IconLabel(icon, 13, chip);
    glyph->setColor(c.secondaryText);
    row->addWidget(glyph);
    QLabel* text = plainTextLabel(value, 11, 600, c.secondaryText, chip);
    // Left to right even on an Arabic page, so that the parts of an address or a reference keep
    // their order.
    text->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(text);
    return chip;
}

} // namespace

// The switch has no default, so a compiler can warn when a new glyph is left out. "other" breaks
// out to the history icon, and so would a value outside the enum.
Icon activityGlyphIcon(ActivityGlyph glyph)
{
    switch (glyph) {
    case ActivityGlyph::failed:
        return Icon::error;
    case ActivityGlyph::login:
        return Icon::key;
    case ActivityGlyph::refill:
        return Icon::refresh;
    case ActivityGlyph::extend:
        return Icon::timer;
    case ActivityGlyph::create:
        return Icon::personAdd;
    case ActivityGlyph::plan:
        return Icon::swapHoriz;
    case ActivityGlyph::money:
        return Icon::accountBalanceWallet;
    case ActivityGlyph::cards:
        return Icon::creditCard;
    case ActivityGlyph::users:
        return Icon::person;
    case ActivityGlyph::other:
        break;
    }
    return Icon::history;
}

// Works like activityGlyphIcon: grey leaves the switch and takes the secondary text colour, which
// is also the fallback for an unlisted value.
QColor activityToneColor(ActivityTone tone)
{
    const AppColors& c = appColors();
    switch (tone) {
    case ActivityTone::error:
        return c.error;
    case ActivityTone::accent:
        return c.accent;
    case ActivityTone::success:
        return c.success;
    case ActivityTone::warning:
        return c.amber;
    case ActivityTone::grey:
        break;
    }
    return c.secondaryText;
}

// "cards" is the case that leaves the switch, so a filter added without its own case would show
// the card icon.
Icon activityFilterIcon(ActivityLogFilter filter)
{
    switch (filter) {
    case ActivityLogFilter::all:
        return Icon::apps;
    case ActivityLogFilter::login:
        return Icon::key;
    case ActivityLogFilter::users:
        return Icon::people;
    case ActivityLogFilter::money:
        return Icon::accountBalanceWallet;
    case ActivityLogFilter::cards:
        break;
    }
    return Icon::creditCard;
}

// The failed flag comes from the subcategory alone, while the badge is chosen from category and
// subcategory together. It is set before the body runs because the label's colour depends on it.
ActivityLogItem::ActivityLogItem(const ElAuditRow& row, const QString& lang, QWidget* parent)
    : QWidget(parent), m_failed(activityFailed(row.subCategory))
{
    const AppColors& c = appColors();
    setObjectName(u"activityItem"_s);
    const ActivityLook look = activityEventIcon(row.category, row.subCategory);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(10);
    line->addWidget(
        new ActivityBadge(activityGlyphIcon(look.glyph), activityToneColor(look.tone), this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* label
        = wrappedTextLabel(activityEventLabel(lang, row.subCategory), 14, 800, m_failed ? c.error : c.text, this);
    label->setObjectName(u"label"_s);
    alignToLanguageStart(label);
    head->addWidget(label, 1);
    QLabel* time = plainTextLabel(activityTimeOf(row.date), 11, 600, c.secondaryText, this);
    time->setObjectName(u"time"_s);
    time->setLayoutDirection(Qt::LeftToRight);
    head->addWidget(time, 0, Qt::AlignTop);
    column->addLayout(head);
    if (!row.description.isEmpty()) {
        QLabel* description = wrappedTextLabel(row.description, 12.5, 500, c.secondaryText, this);
        description->setObjectName(u"description"_s);
        alignToLanguageStart(description);
        column->addWidget(description);
    }
    // The holder is made only when at least one chip will go into it; an empty one would still add
    // its top margin and the column's spacing under the text.
    if (!row.user.isEmpty() || !row.ip.isEmpty() || !row.reference.isEmpty()) {
        auto* holder = new QWidget(this);
        auto* chips = new FlowRow(holder, 4);
        chips->setContentsMargins(0, 2, 0, 0);
        if (!row.user.isEmpty())
            chips->addWidget(activityInfoChip(Icon::person, row.user, holder));
        if (!row.ip.isEmpty())
            chips->addWidget(activityInfoChip(Icon::lan, row.ip, holder));
        if (!row.reference.isEmpty())
            chips->addWidget(activityInfoChip(Icon::label, row.reference, holder));
        column->addWidget(holder);
    }
    line->addLayout(column, 1);
}

void ActivityLogItem::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the border, which is centred on the path, inside the widget; on
    // the outer edge half of its width would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(shape, m_failed ? style::mixColors(c.card, c.error, 0.08) : c.card);
    p.setPen(QPen(m_failed ? style::withAlpha(c.error, 0.40) : c.border, 0.8));
    p.drawPath(shape);
}

} // namespace orvex
