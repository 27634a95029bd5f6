#!/usr/bin/env bash
# Checks that our passes find an element's kind by switching over kind(), which the build
# checks for completeness, never by type tests that let a forgotten kind build. Usage:
# check_kinds.sh SOURCE_DIR
set -euo pipefail
cd "$1"

found=$(grep -nE 'dynamic_cast<(const )?ELEM|typeid\(' \
  checks/*.cpp diagram/*.cpp driver/*.cpp sim/*.cpp machine/*.cpp live/*.cpp \
  tests/ladder_evaluator.cpp 2>/dev/null || true)
if [[ -n $found ]]; then
  echo "$found" >&2
  echo "these find an element's kind by a type test: switch over element.kind() instead" >&2
  exit 1
fi

# How strictly a reading reads is injected (ReadingRules); the rooms below the driver never ask
# which program runs them.
found=$(grep -nE '\b(compilerMode|isCompilerMode|consoleRun)\b' \
  elements/*.h elements/*.cpp reader/*.h reader/*.cpp writer/*.cpp compile/*.cpp 2>/dev/null || true)
if [[ -n $found ]]; then
  echo "$found" >&2
  echo "these read a mode flag: inject the rule they need instead (reader/reading_rules.h)" >&2
  exit 1
fi
