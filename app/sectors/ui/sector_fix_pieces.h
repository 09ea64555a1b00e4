#pragma once

#include "app/kit/icons.h"
#include "app/sectors/sector_fix_views.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

// The small views that the cards of one sector's screen are built from.
namespace orvex::sectorui {

QColor roleColor(sectorview::Role role);
Qt::LayoutDirection directionOf(const QString& language);
QString pick(const QString& language, const QString& ar, const QString& en);

// A box on the sector card surface: untinted, or tinted at 7 % with a 35 % border; or a fill and a
// border of its own (the cards whose band and border have their own strengths).
class Surface : public QWidget
{
public:
    explicit Surface(std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    void setBorder(std::optional<QColor> border);
    void setFill(std::optional<QColor> fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_tint;
    std::optional<QColor> m_border;
    std::optional<QColor> m_fill;
};

// A text that wraps and stands at the start side of the screen.
QLabel* text(const QString& text, qreal size, int weight, const QColor& colour, const QString& language);
// A figure, frequency or address: left to right, at the screen's start side.
QLabel* figure(const QString& text, qreal size, int weight, const QColor& colour, const QString& language);
// A name from outside: read in its own direction, at the screen's start side.
QLabel* name(const QString& text, qreal size, int weight, const QColor& colour, const QString& language);

// A round badge around an icon: the colour at 15 %, the icon at 0.56 of the size.
class IconBadge final : public QWidget
{
public:
    IconBadge(Icon icon, const QColor& colour, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_colour;
};

class Dot final : public QWidget
{
public:
    Dot(const QColor& colour, int size, bool glow = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_glow;
};

// The buttons of the sector tools: filled in a colour, outlined, or text only.
class Button final : public QAbstractButton
{
public:
    enum class Kind { filled, outlined, text };
    Button(Kind kind, const QString& label, const QColor& colour, std::optional<Icon> icon = std::nullopt,
        QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QColor m_colour;
    std::optional<Icon> m_icon;
};

// A tinted notice row: icon, text that wraps, an optional action at the end.
QWidget* noticeRow(const QColor& colour, Icon icon, const QString& text, const QString& actionLabel,
    std::function<void()> action, const QString& language);

// A section heading of a tab.
QLabel* sectionTitle(const QString& text, const QString& language);

// Label over a bold value that shrinks to fit; an optional sub line under it.
QWidget* valueCell(const QString& label, const QString& value, const QColor& valueColour, qreal valueSize,
    const QString& language, const QString& sub = {}, const QColor& subColour = {}, bool leftToRight = true);

// The measured values behind an issue: five at first and "Show all (n)" when there are more than six.
class DetailItemList final : public QWidget
{
public:
    DetailItemList(const QList<SectorDetailItem>& items, const QString& language, QWidget* parent = nullptr);
    bool showsAll() const { return m_showAll; }
    void showAll();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QList<SectorDetailItem> m_items;
    QString m_language;
    bool m_showAll = false;
    QVBoxLayout* m_column;
};

// A badge as wide as its text in a role colour.
QWidget* badge(
    const QString& label, const QColor& colour, std::optional<Icon> icon = std::nullopt, bool leftToRight = false);

// The columns and margins of a card.
QVBoxLayout* cardColumn(QWidget* card, int margin = 14, int spacing = 8);

} // namespace orvex::sectorui
