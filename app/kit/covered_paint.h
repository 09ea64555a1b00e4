#pragma once

class QPaintDevice;
class QWidget;

namespace orvex {

// A widget that puts its children's looks down from one picture of its own (the shell's bottom bar)
// marks each child it covered in the paint it is in; that child's paint event in the same pass then
// draws nothing. A mark holds only for the device the parent painted on, so a child painted alone (a
// grab of it) draws itself. `device` is what the painting goes to (a widget's `redirected()`).
void markPaintCovered(const QWidget* child, const QWidget* parent, const QPaintDevice* device);
// In a child's paint event, with the device its painting goes to: true when its parent has put its
// look down there in this pass; the mark is taken.
bool takePaintCover(const QWidget* child, const QPaintDevice* device);
// Drops the marks `parent` left that no paint took.
void dropPaintCovers(const QWidget* parent);

} // namespace orvex
