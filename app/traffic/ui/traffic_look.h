#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <utility>

class QBoxLayout;
class QPainter;
class QPushButton;

namespace orvex {

// The traffic screens' colours that carry a meaning, for the current palette.
QColor trafficGreen(); // download, running, all clear
QColor trafficRed(); // failure, disabled, new problems
QColor trafficAmber(); // warnings
QColor trafficGrey(); // muted and secondary text
QColor trafficNeutralBorder();
QColor trafficSheetColour();
// A feeder's receive rate: red while offline, else violet or blue.
QColor trafficReceiveColour();

// The download arrow in green and the upload arrow in the accent over it, 0.42 of `size` further
// on: a box 1.25 x `size` wide, laid out left to right.
void paintTrafficMonitorIcon(QPainter& painter, QPointF topLeft, qreal size);

// The small dialogs' flat Cancel and Save buttons at the end of a row added to `column`.
std::pair<QPushButton*, QPushButton*> addCancelSaveRow(
    QBoxLayout* column, const QString& cancelName, const QString& saveName);

} // namespace orvex
