#pragma once

class QThreadPool;

namespace orvex {

// The program's own jobs (large replies parsed, lists of thousands merged, edited and let go,
// pictures decoded, waits for the disk) run on this pool, never on Qt's global pool: QtGui splits a
// large fill or image conversion over the global pool and the UI thread waits for its pieces there,
// so a parse of a hundred milliseconds queued before them stalled a paint as long. As many threads
// as cores; waited for with the global pool at the end of the run.
QThreadPool& dataWorkers();

} // namespace orvex
