#pragma once

#include <QCoro/QCoroTask>

class QDialog;

namespace orvex {

// Opens a heap-allocated dialog without blocking and gives its result. A dialog that goes away
// before it is answered (its window was closed) counts as cancelled. The caller keeps ownership
// and checks a QPointer before reading the dialog afterwards.
QCoro::Task<int> runDialog(QDialog* dialog);

} // namespace orvex
