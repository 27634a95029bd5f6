// How strictly a reading treats text it could read more than one way. The defaults are the
// console run's lenient reading; a caller that wants every finding injects stricter rules.
#pragma once

struct ReadingRules {
  // A malformed line is reported and reading goes on with the next, so one reading shows every
  // malformed line; an element's fields are checked before it is made. Otherwise the first
  // malformed line ends the reading.
  bool recoverAfterMalformedLine = false;
  // A line a letter case or two letters away from a keyword is reported as the error it is,
  // with the keyword it most likely meant, and read as that keyword; unknown lines get a
  // "did you mean" hint.
  bool reportNearMisses = false;
  // Open blocks are tracked with where they were opened, so a RUNG or PROGRAM line inside an
  // open block ends it (reported at the block most likely missing its END), and element
  // lines between rungs are reported as strays.
  bool trackOpenBlocks = false;
  // A file that ends inside a block is an error rather than a warning.
  bool truncatedFileIsError = false;
  // A finding reported at the line being read does not copy the line: whoever shows it reads
  // the text again and attaches the line then (a file may give a warning on every line).
  bool linesAttachedLater = false;
};
