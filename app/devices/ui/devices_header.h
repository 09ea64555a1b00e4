#pragma once

#include "app/kit/icons.h"
#include "app/kit/shell_pieces.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>

namespace orvex {

class ProviderScope;

// A round control of the devices tab (its header and its add button): the colour's fill and ring,
// stronger while `strong`, and a soft glow of the colour when asked.
class DeviceRoundButton final : public QAbstractButton
{
    Q_OBJECT
public:
    DeviceRoundButton(Icon icon, QColor color, QString tooltip, int size, QWidget* parent = nullptr);
    void setStrong(bool strong);
    void setGlow(bool glow);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    int m_size;
    bool m_strong = false;
    bool m_glow = false;
};

// The sector fixer's pill: an accent gradient with its icon and name; compact, a round button with
// the icon alone (the name stays its tooltip and accessible name), which the app bar asks for when
// it leaves the title too little room.
class SectorFixButton final : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)
public:
    SectorFixButton(QString label, QWidget* parent = nullptr);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_compact = false;
};

// The tab's header controls in the shell's app bar: the search toggle, the sector fixer (not for
// collectors), the towers button while the open tab offers one, and the alerts bell.
QList<ShellBarAction> devicesHeaderActions(ProviderScope& scope);

} // namespace orvex
