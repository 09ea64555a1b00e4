/*
 * Turns the keys of an announcement (status, audience, system, type, end preset) into the words,
 * colours and icons of the staff's screens, and builds the chip and the preview they share. The
 * label functions compare exact keys and end in a fallback, so an unknown key gets an ordinary
 * look instead of an error. Palette colours are read at the call, so a caller that keeps one must
 * ask again after a theme change. The chip animates one value between its two looks, and painting
 * mixes its colours by that value. The preview reuses the managers' own card, so both show the
 * same design.
 */
#include "app/admin/ui/announcement_look.h"

#include "app/admin/announcements_state.h"
#include "app/admin/ui/announcement_strip.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both texts are plain QStrings, so a swapped pair would compile: the Arabic one comes first.
QString pickStaff(const QString& arabic, const QString& english)
{
    return englishOrArabic(arabic, english);
}

} // namespace

AnnouncementStatusLook announcementStatusLook(const QString& status)
{
    const AppColors& c = appColors();
    if (status == u"scheduled")
        return {pickStaff(u"مجدول"_s, u"Scheduled"_s), c.accent};
    if (status == u"paused")
        return {pickStaff(u"متوقف"_s, u"Paused"_s), c.amber};
    if (status == u"ended")
        return {pickStaff(u"منتهٍ"_s, u"Ended"_s), c.secondaryText};
    // Everything else lands here, not just "live": the filter key "all" also gets this look, so
    // its caller must put its own label and colour in place.
    return {pickStaff(u"معروض الآن"_s, u"Live"_s), c.success};
}

QString audienceLabel(const QString& audience)
{
    if (audience == u"support")
        return pickStaff(u"مشتركو الدعم الفني"_s, u"With support"_s);
    if (audience == u"no_support")
        return pickStaff(u"غير المشتركين بالدعم"_s, u"Without support"_s);
    if (audience == u"selected")
        return pickStaff(u"وكلاء محددون"_s, u"Picked managers"_s);
    return pickStaff(u"كل الوكلاء"_s, u"Every manager"_s);
}

QString systemLabel(const QString& system)
{
    if (system == u"earthlink")
        return pickStaff(u"إيرثلنك"_s, u"Earthlink"_s);
    if (system == u"sas4")
        return pickStaff(u"ساس 4"_s, u"SAS4"_s);
    // "orvex" and unknown systems share this fallback; the colour and the icon fall back the same
    // way, so the three stay in step.
    return u"Orvex"_s;
}

QColor systemColour(const QString& system)
{
    if (system == u"earthlink")
        return QColor(0x0EA5E9);
    if (system == u"sas4")
        return QColor(0xF97316);
    return QColor(0x8B5CF6);
}

Icon systemIcon(const QString& system)
{
    if (system == u"earthlink")
        return Icon::globe;
    if (system == u"sas4")
        return Icon::storage;
    return Icon::router;
}

QString announcementTypeLabel(const QString& type)
{
    if (type == u"warning")
        return pickStaff(u"تنبيه"_s, u"Warning"_s);
    if (type == u"success")
        return pickStaff(u"خبر سار"_s, u"Good news"_s);
    if (type == u"urgent")
        return pickStaff(u"عاجل"_s, u"Urgent"_s);
    return pickStaff(u"معلومة"_s, u"Info"_s);
}

QColor announcementTypeColour(const QString& type)
{
    // Taken from the banner's style, so a type chip changes along with the card, light and dark
    // shades included.
    return announcementStyle(type).color;
}

QString endPresetLabel(int preset)
{
    // The presets count hours: 72 is 3 days, 168 a week and 720 a month of 30 days. 0 means no
    // end, and a number without a case reads "Set time".
    switch (preset) {
    case 0:
        return pickStaff(u"بلا انتهاء"_s, u"No end"_s);
    case 1:
        return pickStaff(u"ساعة"_s, u"1 h"_s);
    case 6:
        return pickStaff(u"6 ساعات"_s, u"6 h"_s);
    case 24:
        return pickStaff(u"يوم"_s, u"1 day"_s);
    case 72:
        return pickStaff(u"3 أيام"_s, u"3 days"_s);
    case 168:
        return pickStaff(u"أسبوع"_s, u"1 week"_s);
    case 720:
        return pickStaff(u"شهر"_s, u"1 month"_s);
    default:
        return pickStaff(u"وقت محدد"_s, u"Set time"_s);
    }
}

QString announcementPushLabel(const AdminAnnouncementItem& item)
{
    // Tested first, so an announcement with push off reads "No push" even if one was sent earlier.
    // A count of 0 or 1 gives plain "Sent", 3 gives "Sent ×3".
    if (!item.push)
        return pickStaff(u"بلا إشعار"_s, u"No push"_s);
    if (item.pushSentAt.isEmpty())
        return pickStaff(u"عند البدء"_s, u"At start"_s);
    const QString sent = pickStaff(u"أُرسل"_s, u"Sent"_s);
    return item.pushCount >= 2 ? sent + u" ×"_s + QString::number(item.pushCount) : sent;
}

QString audienceChipText(const AdminAnnouncementItem& item)
{
    if (item.audience != u"selected")
        return audienceLabel(item.audience);
    if (item.pickedManagers.size() == 1)
        return item.pickedManagers.first().second;
    // An empty pick also comes here and reads "0 managers".
    return QString::number(item.pickedManagers.size()) + u' ' + pickStaff(u"وكلاء"_s, u"managers"_s);
}

// ---- chip ------------------------------------------------------------------------------------

AnnouncementCenterTile::AnnouncementCenterTile(const QString& label, std::optional<qint64> count,
    std::optional<Icon> icon, bool selected, QColor colour, QWidget* parent)
    : QAbstractButton(parent),
      m_count(count),
      m_icon(icon),
      m_selected(selected),
      m_colour(colour),
      m_look(new ValueAnimation(this, selected ? 1.0 : 0.0))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(selected);
    repaintOnThemeChange(this);
}

AnnouncementCenterTile::~AnnouncementCenterTile() = default;

void AnnouncementCenterTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
    m_look->animateTo(selected ? 1.0 : 0.0, std::chrono::milliseconds(200));
}

QString AnnouncementCenterTile::chipText() const
{
    return m_count ? text() + u"  "_s + QString::number(*m_count) : text();
}

QSize AnnouncementCenterTile::sizeHint() const
{
    // 28 is the room at both ends, 22 the icon with its gap. A 60 px text with an icon gives 110;
    // painting starts the text at 36 and keeps 12 free after it, which leaves 62 px, 2 to spare.
    const qreal textWidth = QFontMetricsF(appFont(12.5, 800)).horizontalAdvance(chipText());
    return {int(std::ceil(textWidth + 28 + (m_icon ? 22 : 0))), 34};
}

void AnnouncementCenterTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const qreal t = m_look->value();
    // The inset keeps the 1.2 px frame, half of which lies outside the path, within the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(style::mixColors(c.border, m_colour, t), 1.2));
    p.setBrush(style::mixColors(c.card, style::withAlpha(m_colour, 0.16), t));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = style::mixColors(c.secondaryText, m_colour, t);
    int x = 14;
    if (m_icon) {
        paintIcon(p, QStyle::visualRect(layoutDirection(), rect(), QRect(x, 8, 18, 18)), *m_icon, ink, 17);
        x += 22;
    }
    p.setFont(appFont(12.5, 800));
    p.setPen(ink);
    p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, width() - x - 12, height())),
        Qt::AlignLeading | Qt::AlignVCenter, chipText());
}

QWidget* makeAnnouncementPreview(const Announcement& announcement, std::optional<int> maxLines)
{
    Announcement shown = announcement;
    shown.message = announcementPreviewMessage(announcement.message, maxLines);
    shown.startsAt.clear();
    shown.endsAt.clear();
    shown.updatedAt.clear();
    // The empty function is still a callable, so the card adds its close button; nullptr leaves
    // the button out.
    auto* card = new AnnouncementCard(shown, shown.dismissible ? std::function<void()>([] {}) : nullptr);
    card->setObjectName(u"announcementPreview"_s);
    return card;
}

} // namespace orvex
