#pragma once

#include "app/kit/app_card.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

// The faint text tone of the panel screens: #A1A1AA light, #52525B dark.
QColor faintTextColor();

// One subscriber of a name list: the name it shows and what a tap on its chip opens.
struct NameChipEntry
{
    QString name;
    std::function<void()> open;
};

// One tappable name, tinted with the card's colour.
class NameChip final : public QAbstractButton
{
    Q_OBJECT
public:
    NameChip(const NameChipEntry& entry, const QColor& color, QWidget* parent = nullptr);
    // Another name in the same place: the card keeps its chips when its names change.
    void setEntry(const NameChipEntry& entry, const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    std::function<void()> m_open;
};

// A card with a title, the total, and chips of the first six names, with "+n more..." for the rest
// ("Nobody here." when empty); a tap outside the chips opens the full list.
class NameListCard final : public AppCard
{
    Q_OBJECT
public:
    static constexpr int kShown = 6;

    NameListCard(const QString& title, std::optional<QString> subtitle, const QColor& color, Icon icon,
        QList<NameChipEntry> entries, std::function<void()> onTap, QWidget* parent = nullptr);
    // Of `total` names, `first` (at least the first six, when there are so many) make the chips.
    NameListCard(const QString& title, std::optional<QString> subtitle, const QColor& color, Icon icon, qsizetype total,
        QList<NameChipEntry> first, std::function<void()> onTap, QWidget* parent = nullptr);

    // New words, colour and names in the widgets the card has: a refresh lays out no new card.
    void setNames(const QString& title, std::optional<QString> subtitle, const QColor& color, qsizetype total,
        const QList<NameChipEntry>& first);

    QList<NameChip*> chips() const { return m_chips; }
    // The "+n more..." text, or "" when every name has its chip.
    QString moreText() const { return m_more; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_head = nullptr;
    QWidget* m_nobody = nullptr;
    QWidget* m_flow = nullptr;
    QWidget* m_moreChip = nullptr;
    QList<NameChip*> m_chips;
    QString m_more;
    std::function<void()> m_onTap;
};

// One counter row of a panel dashboard's statistics card: an icon or a glowing dot, the title and
// subtitle, the count in the emphasis colour and a chevron.
class DashboardStatRow final : public QAbstractButton
{
    Q_OBJECT
public:
    DashboardStatRow(Icon icon, std::optional<QColor> iconColor, std::optional<QColor> dotColor, const QString& title,
        std::optional<QString> subtitle, qint64 count, bool isLast, QWidget* parent = nullptr);

    // New words, colours and count in place (a refresh or a theme change).
    void setFigure(std::optional<QColor> iconColor, std::optional<QColor> dotColor, const QString& title,
        std::optional<QString> subtitle, qint64 count);
    qint64 count() const { return m_count; }

    // The dot's colour, else the icon's, else the accent.
    QColor emphasisColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    std::optional<QColor> m_iconColor;
    std::optional<QColor> m_dotColor;
    QString m_title;
    std::optional<QString> m_subtitle;
    qint64 m_count;
    bool m_isLast;
};

// One tile of the shells' "Subscriber lists" sheet: a tinted icon, the label and the count.
class ListMenuTile final : public QAbstractButton
{
    Q_OBJECT
public:
    ListMenuTile(const QString& label, Icon icon, const QColor& color, qint64 count, QWidget* parent = nullptr);

    // Faint for nothing, primary for a grey tile, else the tile's colour.
    QColor countColor() const;
    QSize sizeHint() const override { return {200, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    Icon m_icon;
    QColor m_color;
    qint64 m_count;
};

} // namespace orvex
