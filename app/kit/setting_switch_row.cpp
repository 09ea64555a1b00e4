/*
 * Lays out a settings row with its icon square, texts and switch, and routes taps on either the
 * switch or the row to one stored callback. The switch's checked state is the row's value, and no
 * tap changes it for good: the callback receives the wanted value, and the display follows when
 * setValue is called. The callback also decides the look, since setOnChange enables or fades the
 * row.
 */
#include "app/kit/setting_switch_row.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/ui_style.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace orvex {

namespace {

constexpr int kSwitchRowPadding = 14;
constexpr int kSwitchRowIconBox = 36;

QLabel* rowLabel(const QString& text, qreal size, int weight, bool wrap)
{
    auto* label = new QLabel(text);
    // Plain text keeps a title holding angle brackets or ampersands from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, weight));
    label->setWordWrap(wrap);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

SettingSwitchRow::SettingSwitchRow(Icon icon, QColor color, QString title, QString subtitle, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color))
{
    auto* row = new QHBoxLayout(this);
    // The icon's room is an item of the row, not a margin: margins stay put in right-to-left.
    row->setContentsMargins(kSwitchRowPadding, 12, kSwitchRowPadding, 12);
    row->setSpacing(6);
    row->addSpacing(kSwitchRowIconBox + 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = rowLabel(title, 13.5, 700, true);
    texts->addWidget(m_title);
    m_subtitle = rowLabel(subtitle, 11.5, 500, true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    m_note = rowLabel(QString(), 11.5, 500, true);
    m_note->hide();
    texts->addWidget(m_note);
    row->addLayout(texts, 1);
    m_switch = new AppSwitch;
    m_switch->setCheckable(true);
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // The switch shows the held value; the action decides what it becomes.
        const bool asked = m_switch->isChecked();
        // A checkable button has already toggled when clicked arrives, so this puts the old state
        // back. With the switch off, a tap gives asked = true, the switch returns to off and the
        // callback gets true.
        m_switch->setChecked(!asked);
        if (m_onChange)
            m_onChange(asked);
    });
    row->addWidget(m_switch);
    // Starts without an action: the switch is disabled and the row faded until the owner sets one.
    setOnChange({});
    recolor();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { recolor(); });
}

void SettingSwitchRow::recolor()
{
    setLabelColor(m_title, appColors().text);
    setLabelColor(m_subtitle, appColors().secondaryText);
    setLabelColor(m_note, appColors().secondaryText);
    update();
}

void SettingSwitchRow::setValue(bool value)
{
    m_switch->setChecked(value);
}

bool SettingSwitchRow::value() const
{
    return m_switch->isChecked();
}

void SettingSwitchRow::setNote(const QString& note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString SettingSwitchRow::note() const
{
    // isVisible also counts hidden ancestors, so the note reads as empty while the row itself is
    // not shown.
    return m_note->isVisible() ? m_note->text() : QString();
}

void SettingSwitchRow::setInfoAction(std::function<void()> onInfo)
{
    if (!m_info) {
        auto* info = new IconButton(Icon::info, 20);
        info->setColor(appColors().secondaryText);
        info->setToolTip(m_title->text());
        m_info = info;
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->insertWidget(row->indexOf(m_switch), info);
    }
    // Drops the previous handler first; otherwise a second call would leave both actions running
    // on one tap.
    disconnect(m_info, &QAbstractButton::clicked, this, nullptr);
    connect(m_info, &QAbstractButton::clicked, this, [onInfo = std::move(onInfo)] {
        if (onInfo)
            onInfo();
    });
}

void SettingSwitchRow::setOnChange(std::function<void(bool)> onChange)
{
    m_onChange = std::move(onChange);
    const bool enabled = bool(m_onChange);
    m_switch->setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A row without an action is faded to read as out of reach.
    if (enabled) {
        // The widget owns its effect, so setting null or a new one deletes the one before.
        setGraphicsEffect(nullptr);
    } else {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    }
    update();
}

void SettingSwitchRow::flip()
{
    // Asks for the opposite of the shown value and leaves the switch alone, as a tap on the switch
    // does.
    if (m_onChange)
        m_onChange(!m_switch->isChecked());
}

void SettingSwitchRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        flip();
}

void SettingSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Mirrors the box to the right edge in right-to-left, where the layout also puts its reserved
    // spacing.
    const QRect box = QStyle::visualRect(layoutDirection(), rect(),
        QRect(kSwitchRowPadding, (height() - kSwitchRowIconBox) / 2, kSwitchRowIconBox, kSwitchRowIconBox));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_color, 0.15));
    p.drawRoundedRect(box, 10, 10);
    paintIcon(p, box, m_icon, m_color, box.width() * 0.55);
}

} // namespace orvex
