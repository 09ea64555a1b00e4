#pragma once

#include <QString>
#include <QWidget>

namespace orvex {

// The initial of a name: "?" for a blank name, else its first character upper-cased.
QString nameInitial(const QString& name);

// A round avatar with the initials of a name on a gradient chosen from the name.
class InitialsAvatar final : public QWidget
{
    Q_OBJECT
public:
    InitialsAvatar(const QString& name, qreal diameter, QWidget* parent = nullptr);
    // Up to two initials: of the first and the last word.
    static QString initialsOf(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};

} // namespace orvex
