#pragma once

// What the two VPN sheets of the device monitor share (EarthLink's link and the SAS4 company
// VPN): the heading, the card tinted with the state's tone and its head, and the label and value
// rows.

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace orvex {

// A card tinted with its tone: a faint fill and a border of the colour.
class VpnToneCard final : public QWidget
{
public:
    using QWidget::QWidget;
    QColor color;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sheet's handle, the VPN emblem beside the title, the intro and the muted note under it.
void addVpnSheetHeading(
    QVBoxLayout* column, QWidget* parent, const QString& title, const QString& intro, const QString& note);

// The card's head: a spinner while the state moves, else its icon, beside the title, all in the tone.
QHBoxLayout* vpnCardHead(QWidget* card, bool spinning, Icon icon, const QColor& tone, const QString& title);

struct VpnInfoRowStyle
{
    // The lines the value may take before it is cut.
    int maxLines = 2;
    // The value at the end of the row (else beside its label, filling the row).
    bool valueAtEnd = true;
};

// A label (muted, small) and its value (bold); names and addresses read left to right.
QWidget* vpnInfoRow(
    const QString& label, const QString& value, bool leftToRight, QWidget* parent, VpnInfoRowStyle style = {});

} // namespace orvex
