#pragma once

// The row of one panel payment (an invoice), painted in one pass so that a list of thousands draws
// only the rows in view: the name and price, the user id, the kind chip and the plan chip with the
// period, and the date under a small clock. The screens give it the texts and colours.

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace orvex {

struct InvoiceRowLook
{
    QString title; // the display name, else the user id
    QString price;
    QString userId;
    QString kindLabel;
    QColor kindColor;
    QString plan; // "" shows only the kind chip
    QColor planColor;
    QString period;
    QString dateText;
    bool rightToLeft = false;
    bool pressed = false;
};

namespace invoicerow {
// The row's height, the gap under its card included.
inline constexpr int kHeight = 118;
inline constexpr int kGap = 8;
inline constexpr int kSide = 16;

// The card inside its row.
QRect cardRect(const QRect& row);
void paint(QPainter& painter, const QRect& row, const InvoiceRowLook& look);
// A small chip: the label in its colour on the colour at 14 %, outlined at 35 %.
void paintTagChip(QPainter& painter, const QRect& rect, const QString& label, const QColor& color);
int tagChipWidth(const QString& label);
} // namespace invoicerow

} // namespace orvex
