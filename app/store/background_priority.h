#pragma once

namespace orvex {

// The store's workers (cache encodes and merges, the file's writes) give way to the UI thread when
// both want the same core: their own thread runs at a nice value of `kBackgroundNice`. Qt's thread
// priorities change nothing for ordinary threads on Linux, so the thread's nice is set directly
// (elsewhere nothing changes). Once per thread; later calls on the same thread do nothing, and so
// does a call on the application's own thread.
void lowerThisThreadForBackgroundWork();

// The nice value of the calling thread (0 where the system has none per thread).
int thisThreadNice();

inline constexpr int kBackgroundNice = 10;

} // namespace orvex
