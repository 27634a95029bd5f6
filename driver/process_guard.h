// What the process needs before a run can be trusted with files: the standard descriptors
// taken, signals that would kill it mid-write handled, and a last word when all else fails.
#pragma once
#include <string_view>

// Opens /dev/null, read-only, on each of descriptors 0, 1 and 2 that is closed, so no file the
// run opens can take their numbers; writing to a closed standard stream then simply fails.
// False when that cannot be done.
bool TakeStandardDescriptors();

// Ignores SIGPIPE and SIGXFSZ, so a closed pipe or the file-size limit is a failed write that
// is reported. SIGINT, SIGTERM and SIGHUP (unless ignored already) remove the temporaries of
// the files being written, then end the process as the signal asks.
void HandleSignals();

// Makes std::terminate, the end of a failure that cannot unwind, remove the temporaries and
// report before exiting with 1.
void HandleTerminate();

// The program's name that ReportFatal puts first ("korvane-compile" until set); `name` must
// outlive the process, as a string literal does.
void NameFatalReports(std::string_view name);
std::string_view FatalReportName();

// The program's name, ": ", `text` and `detail` as one line on standard error, without
// allocating: for the failures the run itself could not report, out of memory among them.
void ReportFatal(std::string_view text, std::string_view detail = {});
