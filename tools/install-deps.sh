#!/usr/bin/env bash
# Installs, with the system package manager and only where missing, what building and
# testing korvane-compile needs: a C++20 compiler, CMake, GoogleTest, clang with libFuzzer.
set -euo pipefail

missing=()
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v cmake >/dev/null || missing+=(cmake)
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] ||
  [ -n "$(find /usr/lib /usr/share -name GTestConfig.cmake -print -quit 2>/dev/null)" ] ||
  missing+=(libgtest-dev)
command -v clang++ >/dev/null || missing+=(clang)
[ -n "$(find /usr/lib -name 'libclang_rt.fuzzer-x86_64.a' -print -quit 2>/dev/null)" ] ||
  missing+=(libclang-rt-dev)

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null
  apt-get install -y -q "${missing[@]}" </dev/null
fi
