#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvex {

// The initial of a name: "?" for a blank name, else its first character upper-cased.
QString nameInitial(const QString& name);

// A round avatar with the initials of a name on a gradient chosen from the name.
class ShadowCaster;

class InitialsAvatar final : public QWidget
{
    Q_OBJECT
public:
    InitialsAvatar(const QString& name, qreal diameter, QWidget* parent = nullptr);
    // "؟" for a blank name; the first two letters of a single word; else the first letter of the
    // first and of the second word. Upper-cased.
    static QString initialsOf(const QString& name);
    // The colour pair of a name: a hash over its UTF-16 units, untrimmed, the same in every run.
    static int colourIndexOf(const QString& name, int count);
    // The avatar's eight pairs (top-left, bottom-right).
    static std::pair<QColor, QColor> colourPair(int index);
    // What casts its shadow (the first colour at 35 %, blur 12).
    ShadowCaster* shadow() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QPointer<ShadowCaster> m_shadow;
};

} // namespace orvex
