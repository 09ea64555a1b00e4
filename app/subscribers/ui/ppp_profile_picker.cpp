/*
 * Draws a button-like field showing one chosen profile name and lets the user change it from a
 * sheet. The setters store their value and end in sync(), which brings the spinner, enabled state,
 * cursor, geometry and picture in line with the fields. heightForWidth() and paintEvent() lay out
 * the same stack of caption, name and description, so a change to a font or gap in one must be
 * made in the other. A choice travels out through `changed` alone: pick() leaves m_value as it is,
 * and the shown name follows once setValue() is called.
 */
#include "app/subscribers/ui/ppp_profile_picker.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/ui/option_picker_sheet.h"

#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both the measuring and the painting code build the text column from these: 14 + 26 plus a gap of
// 10 puts it 50 px in from each side.
constexpr int kPad = 14;
constexpr int kIconBox = 26;

} // namespace

// The comparison is case-sensitive, so "Default" or "admin" gets no description, and neither does
// the "—" shown for an empty value.
std::optional<QString> profileDescription(const QString& profile)
{
    if (profile == u"default")
        return translate("profile_default_desc");
    if (profile == u"ADMIN")
        return translate("profile_admin_desc");
    return std::nullopt;
}

PppProfilePicker::PppProfilePicker(const QString& label, QWidget* parent) : QAbstractButton(parent), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    m_spinner = new CircularSpinner(18, 2, this);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &PppProfilePicker::pick);
    repaintOnThemeChange(this);
    // With no profiles yet, this first sync() leaves the field disabled and replaces the hand
    // cursor set above with the arrow.
    sync();
}

void PppProfilePicker::setValue(const std::optional<QString>& value)
{
    m_value = value;
    sync();
}

void PppProfilePicker::setProfiles(const QStringList& profiles)
{
    m_profiles = profiles;
    sync();
}

void PppProfilePicker::setLoading(bool loading)
{
    m_loading = loading;
    sync();
}

// An empty string counts as no value. With no profiles either, value(0) gives an empty string
// instead of reading out of range.
QString PppProfilePicker::currentOption() const
{
    if (m_value && !m_value->isEmpty())
        return *m_value;
    return m_profiles.value(0);
}

void PppProfilePicker::sync()
{
    m_spinner->setVisible(m_loading);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // Nothing to choose from: the field only shows.
    setEnabled(!m_loading && !m_profiles.isEmpty());
    // Read after setEnabled(), since isEnabled() also turns false when a parent is disabled.
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The height depends on the value, its description and the loading state, so the layout has to
    // ask again after a change to them.
    updateGeometry();
    update();
}

// The height is worked out for the present width, but never for less than 240, so a field not laid
// out yet does not ask for the height of a very narrow one.
QSize PppProfilePicker::sizeHint() const
{
    return {240, heightForWidth(qMax(240, width()))};
}

int PppProfilePicker::heightForWidth(int width) const
{
    if (m_loading)
        return 56;
    // Same column as in paintEvent(): 14, 26 and 10 on both sides take 100 px, so a width of 240
    // leaves 140. Below a width of 180 the floor of 80 applies.
    const int textWidth = qMax(80, width - 2 * kPad - 2 * kIconBox - 20);
    int h = 10 + QFontMetrics(appFont(11.5, 600)).height() + 2;
    const QFontMetrics valueMetrics(appFont(15, 800));
    const QString value = m_value && !m_value->isEmpty() ? *m_value : u"—"_s;
    // A long name wraps but counts for two lines at most; paintEvent() applies the same cap.
    h += qMin(2 * valueMetrics.height(),
        valueMetrics.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, value).height());
    if (const auto description = profileDescription(value)) {
        const QFontMetrics small(appFont(11.5, 500));
        h += 2
            + qMin(2 * small.height(),
                small.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, *description).height());
    }
    // The closing 10 px mirrors the top margin, and 56 is also the height while loading, so the
    // field does not shrink below it when the profiles arrive.
    return qMax(56, h + 10);
}

void PppProfilePicker::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline's pen stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? c.accent : c.border, hasFocus() ? 1.5 : 1));
    p.setBrush(c.inputFill);
    p.drawRoundedRect(box, 12, 12);
    if (m_loading) {
        // Centred again here because sync() may have run at another width and no resize handler
        // moves the spinner.
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Rectangles are written for left to right and mirrored as a whole: at width 240 the icon box
    // from 14 to 40 lands at 200 to 226.
    const auto place = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r; };
    paintIcon(p, place(QRectF(kPad, 0, kIconBox, height())), Icon::workspacePremium, c.accent, 22);
    paintIcon(p, place(QRectF(width() - kPad - kIconBox, 0, kIconBox, height())), Icon::expandMore,
        isEnabled() ? c.secondaryText : style::withAlpha(c.secondaryText, 0.4), 22);
    const qreal left = kPad + kIconBox + 10;
    const qreal textWidth = width() - 2 * left;
    // The side is already chosen from the direction; AlignAbsolute keeps Qt from flipping it a
    // second time under a right-to-left layout.
    const int align = int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute) | Qt::TextWordWrap;
    qreal y = 10;
    const QFont labelFont = appFont(11.5, 600);
    p.setFont(labelFont);
    p.setPen(c.secondaryText);
    const int labelHeight = QFontMetrics(labelFont).height();
    p.drawText(place(QRectF(left, y, textWidth, labelHeight)), align, m_label);
    y += labelHeight + 2;
    const QString value = m_value && !m_value->isEmpty() ? *m_value : u"—"_s;
    const QFont valueFont = appFont(15, 800);
    const QFontMetrics valueMetrics(valueFont);
    const int valueHeight = qMin(2 * valueMetrics.height(),
        valueMetrics.boundingRect(QRect(0, 0, int(textWidth), 1000), Qt::TextWordWrap, value).height());
    p.setFont(valueFont);
    p.setPen(c.text);
    p.drawText(place(QRectF(left, y, textWidth, valueHeight)), align, value);
    y += valueHeight + 2;
    if (const auto description = profileDescription(value)) {
        p.setFont(appFont(11.5, 500));
        p.setPen(c.secondaryText);
        p.drawText(place(QRectF(left, y, textWidth, height() - y - 6)), align, *description);
    }
}

void PppProfilePicker::pick()
{
    if (m_loading || m_profiles.isEmpty())
        return;
    // The lambda captures nothing and takes the picker as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    detach([](PppProfilePicker* self) -> QCoro::Task<> {
        QPointer<PppProfilePicker> guard(self);
        const QString title = self->m_title.isEmpty() ? self->m_label : self->m_title;
        auto sheet = showOptionPickerSheet(
            self, self->currentOption(), self->m_profiles, translate("change_profile_subtitle"), title);
        const std::optional<QString> chosen = co_await sheet;
        // The field may be destroyed while the sheet is open, so after the wait only the guard is
        // touched, not `self`. A sheet closed without a choice emits nothing.
        if (guard && chosen)
            emit guard->changed(*chosen);
    }(this));
}

} // namespace orvex
