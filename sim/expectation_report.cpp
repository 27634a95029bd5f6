/*
 * Formats one failed expectation as a single error line, from the stimulus name and line, the
 * watched name with its expected value, the scan's formatted time and number, and the value got.
 */
#include "sim/expectation_report.h"

#include <string>

#include "io/line_writer.h"
#include "text/printable.h"

void ReportFailure(LineWriter& errors, std::string_view stimulusName, const ScanClock& clock,
                   const ExpectationFailure& failure) {
  errors.Put(stimulusName).Put(':').Put(std::to_string(failure.line)).Put(": expected ");
  errors.Put(Printable(failure.name)).Put('=').PutInt(failure.expected).Put(" at ");
  errors.Put(clock.Format(failure.scan)).Put(" (scan ").Put(std::to_string(failure.scan));
  errors.Put("), got ").PutInt(failure.got).EndLine();
}
