/*
 * Pieces for a panel's pages: a titled section, a card of label and value rows, and a tappable
 * card that paints itself. The functions return widgets without a parent, which the caller places,
 * and they take most colours from the theme at the time of the call. panelInfoCard() also records
 * what it shows in the caller's hash. The debt and location cards are PanelTapCards with set
 * looks, and the caller connects their clicks.
 */
#include "app/earthlink/ui/panel_page_rows.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// The gap is the room above the heading. The section becomes the parent of content, so content is
// deleted with it.
QWidget* panelPageSection(const QString& title, QWidget* content, int gap)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(8);
    auto* heading = plainTextLabel(title, 13, 800, appColors().secondaryText);
    alignToLanguageStart(heading);
    heading->setContentsMargins(4, 0, 4, 0);
    column->addWidget(heading);
    column->addWidget(content);
    return box;
}

AppCard* panelInfoCard(const QList<PanelInfoRow>& rows, QHash<QString, QString>& shown, const QString& language)
{
    const AppColors& c = appColors();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const PanelInfoRow& row : rows) {
        // The raw value is recorded, so an empty one stays empty here although the row shows a
        // dash. Of two rows with the same label, the hash keeps the later value.
        shown.insert(row.label, row.value);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = plainTextLabel(row.label, 13, 500, c.secondaryText);
        alignToLanguageStart(name);
        line->addWidget(name);
        auto* value = plainTextLabel(row.value.isEmpty() ? u"—"_s : row.value, 13.5, 700, c.text);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // At the row's end in either direction, whatever the script of the value.
        value->setAlignment(visualAlignment(textDirectionOf(language), Qt::AlignTrailing | Qt::AlignVCenter));
        line->addWidget(value, 1);
        // The dash that stands for an empty value is never offered for copying.
        if (row.copyable && !row.value.isEmpty()) {
            auto* copy = new IconButton(Icon::contentCopy, 16);
            copy->setColor(c.secondaryText);
            copy->setDiameter(28);
            // Drops one leading left-to-right mark, an invisible character that would otherwise go
            // to the clipboard: the mark followed by 12:34 is copied as 12:34. Marks further in
            // are kept.
            const QString plain = row.value.startsWith(QChar(0x200E)) ? row.value.mid(1) : row.value;
            QObject::connect(copy, &QAbstractButton::clicked, copy, [plain, language] {
                QGuiApplication::clipboard()->setText(plain);
                showToast(pickByLanguage(language, u"تم النسخ"_s, u"Copied"_s));
            });
            line->addWidget(copy);
        }
        column->addLayout(line);
    }
    auto* card = new AppCard(inner);
    card->setPlain(true);
    card->setPadding(QMargins(16, 14, 12, 14));
    return card;
}

PanelTapCard::PanelTapCard(Icon icon, const QColor& iconColor, const QString& title, const QString& trailing,
    const QColor& trailingColor, std::optional<QColor> outline, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_iconColor(iconColor),
      m_trailing(trailing),
      m_trailingColor(trailingColor),
      m_outline(outline)
{
    // The title is kept as the button's own text, where accessibility tools find it too;
    // paintEvent() draws it from there.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelTapCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_outline ? style::withAlpha(*m_outline, 0.5) : c.border, m_outline ? 1.5 : 1));
    p.setBrush(isDown() ? style::mixColors(c.card, c.text, 0.05) : c.card);
    // The inset is half of the thicker pen, 1.5 / 2 = 0.75, so the outline is not cut off at the
    // widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    const Qt::LayoutDirection dir = layoutDirection();
    // The rectangles below are laid out left to right and mirrored only when drawn: in a card 320
    // wide, the tile at x = 14 moves to 320 - 14 - 34 = 272.
    const auto at = [&](const QRect& r) { return QStyle::visualRect(dir, rect(), r); };
    const QRect tile(14, (height() - 34) / 2, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_iconColor, 0.14));
    p.drawRoundedRect(at(tile), 10, 10);
    paintIcon(p, at(tile), m_icon, m_iconColor, 20);
    const QFont titleFont = appFont(14, 700);
    const QFont trailingFont = appFont(12.5, 700);
    const int trailingW = QFontMetrics(trailingFont).horizontalAdvance(m_trailing);
    const QRect chevron(width() - 34, 0, 22, height());
    // Mirroring moves the box but does not turn the picture, so the arrow is chosen by direction.
    paintIcon(p, at(chevron), dir == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight, c.secondaryText, 20);
    // Placed from the chevron backwards. At a width of 320 the chevron starts at 286, so a text 80
    // wide starts at 286 - 6 - 80 = 200. An empty text has no width and leaves its room to the
    // title.
    const QRect trailing(chevron.left() - 6 - trailingW, 0, trailingW, height());
    p.setFont(trailingFont);
    p.setPen(m_trailingColor);
    p.drawText(at(trailing), Qt::AlignVCenter | Qt::AlignHCenter, m_trailing);
    // Begins 12 after the tile's last pixel and stops 8 before the trailing text. With the tile
    // ending at 47 and the trailing text at 200, it starts at 59 and is 200 - 47 - 20 = 133 wide;
    // a longer title is elided.
    const QRect title(tile.right() + 12, 0, trailing.left() - tile.right() - 20, height());
    p.setFont(titleFont);
    p.setPen(c.text);
    // Absolute: the painter would turn a plain right round again in a right-to-left program.
    p.drawText(at(title), Qt::AlignVCenter | startAlignment(dir),
        QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, title.width()));
}

// Only a debt above zero gets the error colour and the outline; zero and negative amounts look
// settled. debtText is shown as given, so the caller has to word it to match.
PanelTapCard* panelDebtCard(qint64 debt, const QString& debtText, const QString& language)
{
    const AppColors& c = appColors();
    return new PanelTapCard(debt > 0 ? Icon::payments : Icon::checkCircle, debt > 0 ? c.error : c.success, debtText,
        pickByLanguage(language, u"إدارة الدين"_s, u"Manage debt"_s), alertColor(),
        debt > 0 ? std::optional<QColor>(c.error) : std::nullopt);
}

PanelTapCard* panelLocationCard(const QString& language)
{
    const AppColors& c = appColors();
    // With no trailing text, the title runs nearly up to the chevron, and the trailing colour has
    // nothing to paint.
    return new PanelTapCard(Icon::locationOn, c.error,
        pickByLanguage(language, u"موقع المشترك على الخريطة"_s, u"Subscriber's location on the map"_s), QString(),
        c.secondaryText, std::nullopt);
}

} // namespace orvex
