#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace orvex {

class AppSwitch;

// An on/off option of a settings card: the icon in a tinted square, the title, an optional
// subtitle and note, an optional info button and the switch. A tap anywhere on the row flips it
// like the switch. Without an action the row is disabled and drawn faded.
class SettingSwitchRow final : public QWidget
{
    Q_OBJECT
public:
    SettingSwitchRow(Icon icon, QColor color, QString title, QString subtitle = {}, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const;
    void setNote(const QString& note);
    QString note() const;
    void setOnChange(std::function<void(bool)> onChange);
    // Shows the info button, which runs `onInfo`.
    void setInfoAction(std::function<void()> onInfo);
    AppSwitch* toggle() const { return m_switch; }
    // nullptr until an info action is set.
    QAbstractButton* infoButton() const { return m_info; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void flip();
    void recolor();
    Icon m_icon;
    QColor m_color;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_note;
    AppSwitch* m_switch;
    QAbstractButton* m_info = nullptr;
    std::function<void(bool)> m_onChange;
};

} // namespace orvex
