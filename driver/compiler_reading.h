// Compiler mode's reading: every finding is reported, with hints, and reading recovers from a
// misplaced line where the tree may differ from the console run's (nothing is written for a
// file with an error).
#pragma once
#include "reader/reading_rules.h"

inline constexpr ReadingRules kCompilerReading{
    .recoverAfterMalformedLine = true,
    .reportNearMisses = true,
    .trackOpenBlocks = true,
    .truncatedFileIsError = true,
    .linesAttachedLater = true,  // by SourceLines, when the findings are printed
};
