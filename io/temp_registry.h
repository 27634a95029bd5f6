// The temporary files being written right now, in a fixed table a signal handler can walk:
// a run stopped by a signal removes them without allocating, locking or calling into C++.
#pragma once

namespace temp_registry {

// Keeps a copy of `path` until Forget; returns its slot, or -1 when the table is full or the
// path longer than any the system accepts (the file is then simply not removed on a signal).
int Remember(const char* path);
void Forget(int slot);
// Unlinks every remembered path. Async-signal-safe; the table is left as it was.
void UnlinkAll();

}  // namespace temp_registry
