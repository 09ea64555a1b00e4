#pragma once

#include <QString>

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

// The text without the isolate marks the two above add (for comparing or copying).
QString withoutIsolates(QString text);

} // namespace orvex
