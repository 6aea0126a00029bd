#pragma once
// Background threads give way to the interface thread: when both cores are busy, painting and
// input must still get the processor at once, and an idle machine gives the background every
// cycle all the same.

namespace pictaro {

// The calling thread's own priority on Linux, where a thread's nice value is its own; 0 is the
// interface thread's, higher is lower. Does nothing elsewhere, or when the system refuses.
void SetCurrentThreadNice(int nice);

// Nice values of the program's background work: the preview being read (the user waits for it)
// before the thumbnails.
inline constexpr int kPreviewReadNice = 5;
inline constexpr int kThumbnailNice = 10;

}  // namespace pictaro
