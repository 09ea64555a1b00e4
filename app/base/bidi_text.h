#pragma once

#include <QString>
#include <QStringView>

namespace orvex {

// Texts from outside (the backend's messages, a panel's names, what users typed) set inside a
// paragraph of the other direction. Without a mark an English message in the Arabic program reads
// ".The secret code is wrong" and a name in Arabic reorders the English line around it.

// Laid out in the direction of its own first strong letter, whatever the paragraph's direction
// (a first-strong isolate).
QString inOwnDirection(const QString& text);

// Always laid out left to right, as user names, addresses, phone numbers and dates read (a
// left-to-right isolate).
QString leftToRightIsolated(const QString& text);

// A name from outside (the backend, a panel, a router) as a label shows it: line breaks and
// other control characters become spaces, so it stays on its line; its own embeddings, overrides
// and isolates go, so they reverse neither the name nor what follows; and it stands in a
// first-strong isolate led by a mark of its direction, so that it reads in its own direction
// within a line of either language and a label holding it alone aligns as the name does. Only
// for showing: what is sent or stored keeps the name as it came.
QString isolatedName(QStringView name);

// The text without the isolate marks the three above add (for comparing or copying).
QString withoutIsolates(QString text);

} // namespace orvex
