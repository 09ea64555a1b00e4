#pragma once

#include <QSizeF>

class QPainter;

namespace orvex {

// A round person mark: a white disc, orange round a keyhole-shaped opening (head and shoulders),
// a grey keyhole inside it. Drawn in the smaller side's circle; it never changes.
struct PersonAvatarPainter
{
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const PersonAvatarPainter&) const { return false; }
};

// The VPN emblem is the same keyhole mark.
using KeyholeEmblemPainter = PersonAvatarPainter;

// A red page with a folded corner; `outlined` adds a white rim for placing it over pictures.
struct PdfFileBadgePainter
{
    bool outlined = false;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const PdfFileBadgePainter& old) const { return old.outlined != outlined; }
};

} // namespace orvex
