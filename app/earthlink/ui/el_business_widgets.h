#pragma once

// Small widgets of the EarthLink business pages: a tinted chip, a section heading, the bordered
// card their rows sit in and a round avatar of a name's first letters in a colour.

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace orvex {

// A pill of a text in a colour on that colour's 12 % tint; the colour is read again on a theme change.
class ElTintChip final : public QWidget
{
    Q_OBJECT
public:
    ElTintChip(const QString& text, std::function<QColor()> color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    // A chip with an action reacts to taps.
    void setTapAction(std::function<void()> onTap);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    std::function<QColor()> m_color;
    std::function<void()> m_onTap;
};

// The heading of a list section: bold on one line, 18 px above and 8 px below.
QLabel* elSectionHeading(const QString& text, QWidget* parent = nullptr);

// A rounded card on the card colour with a thin border around its padded content; it reacts to
// taps only when given an action.
class ElPressableCard : public QWidget
{
    Q_OBJECT
public:
    explicit ElPressableCard(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return m_layout; }
    void setBorderColor(std::function<QColor()> color) { m_border = std::move(color); }
    void setTapAction(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* m_layout;
    std::function<void()> m_onTap;
    std::function<QColor()> m_border;
};

// A circle of the colour at 18 % with the name's first two characters in bold; "؟" when blank.
class ElLettersAvatar final : public QWidget
{
    Q_OBJECT
public:
    ElLettersAvatar(const QString& name, std::function<QColor()> color, qreal size, QWidget* parent = nullptr);
    static QString lettersOf(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letters;
    std::function<QColor()> m_color;
};

// A filled field (corners 14, no border line) that shows its label over the chosen text with a
// prefix icon and opens its choice when tapped.
class ElPickField final : public QAbstractButton
{
    Q_OBJECT
public:
    ElPickField(const QString& label, Icon icon, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    Icon m_icon;
    QString m_value;
};

// The warning amber, green and red of the business pages in the current theme.
QColor elWarningAmber();
QColor elGoodGreen();
QColor elBadRed();

} // namespace orvex
