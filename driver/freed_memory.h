// Large blocks kept apart from the allocator's heap, so that freeing them gives their memory
// back to the system at once and what is made later does not add to a peak already past.
#pragma once

// Once, before a program is read. Compiler mode frees the program's text, its names and its
// findings before the listing is made; in the shared heap their space would stay with the
// process (the allocator lets large blocks into it once a large block was freed) and count
// again in the peak when the bits table, mapped apart, grows beside it.
void KeepLargeBlocksApart();
