/*
 * Builds the strip that shows a subscriber: avatar, two lines of text and a coloured state pill.
 * The pill starts as a key and a tone, picked by one of the two free functions below, and setPill
 * turns them into translated text and a style sheet. The constructor ends in that same call, so
 * the first pill and later ones take one path. The avatar and the texts keep what they were built
 * with.
 */
#include "app/subscribers/ui/subscriber_header.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/elided_label.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kAvatar = 52;

// The round avatar with a name's initials.
class Avatar final : public QWidget
{
public:
    explicit Avatar(const QString& initials) : m_initials(initials)
    {
        setFixedSize(kAvatar, kAvatar);
        // The colours are read in paintEvent, so a repaint is enough to pick up a new theme.
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = appColors().accent;
        p.setPen(QPen(style::withAlpha(accent, 0.45), 1.2));
        p.setBrush(style::withAlpha(accent, 0.14));
        // The circle is inset by 1 px because the 1.2 px pen straddles its edge: 0.6 px falls
        // outside, which still fits in the widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(accent);
        p.setFont(appFont(18, 800));
        p.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

// The order decides when several flags are set: a disabled account that has also expired shows
// "disabled".
StatePill statePillOf(const SubscriberStateFlags& st)
{
    if (st.disabled)
        return {u"disabled"_s, StatePill::Tone::red};
    if (st.expired)
        return {u"expired"_s, StatePill::Tone::red};
    if (st.offline)
        return {u"offline"_s, StatePill::Tone::grey};
    return {u"online"_s, StatePill::Tone::green};
}

// Offline is red here, while statePillOf gives it grey.
StatePill sessionPill(bool online)
{
    return online ? StatePill{u"online"_s, StatePill::Tone::green} : StatePill{u"offline"_s, StatePill::Tone::red};
}

SubscriberHeader::SubscriberHeader(
    const QString& displayName, const QString& secondLine, const StatePill& pill, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(new Avatar(subscriberInitials(displayName)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(isolatedName(displayName), 2);
    name->setFont(appFont(17, 800));
    texts->addWidget(name);
    auto* user = new ElidedLabel(secondLine, 1);
    user->setFont(appFont(12.5, 600));
    user->setColor(appColors().secondaryText);
    texts->addWidget(user);
    row->addLayout(texts, 1);
    m_pillLabel = new QLabel;
    m_pillLabel->setTextFormat(Qt::PlainText);
    m_pillLabel->setFont(appFont(12, 800));
    row->addWidget(m_pillLabel, 0, Qt::AlignVCenter);
    // Has to come after the label is created, since setPill writes to it.
    setPill(pill);
}

QColor SubscriberHeader::toneColor() const
{
    switch (m_pill.tone) {
    case StatePill::Tone::green:
        return appColors().success;
    case StatePill::Tone::red:
        return appColors().error;
    case StatePill::Tone::grey:
        break;
    }
    return appColors().secondaryText;
}

void SubscriberHeader::setPill(const StatePill& pill)
{
    m_pill = pill;
    // One tone gives three colours: solid text, a 12% fill and a 40% border. The last two are
    // written as HexArgb because the plain name() drops the alpha.
    const QColor c = toneColor();
    m_pillLabel->setText(u"● "_s + translate(pill.key));
    m_pillLabel->setStyleSheet(
        u"QLabel{color:%1;background:%2;border:1px solid %3;border-radius:12px;padding:3px 10px;}"_s.arg(
            c.name(), style::withAlpha(c, 0.12).name(QColor::HexArgb), style::withAlpha(c, 0.4).name(QColor::HexArgb)));
    update();
}

} // namespace orvex
