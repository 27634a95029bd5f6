// Heap settings for one large, long-lived tree: big blocks stay on the heap, freed memory is
// reused rather than returned, and the heap is backed by transparent huge pages.
#pragma once

// Call once at start-up, before the program allocates in earnest. Harmless where the C
// library or the kernel does not support a setting.
void TuneHeapForOneLargeTree();
