#!/usr/bin/env bash
# Installs, with the system package manager and only where missing, what one make target
# needs. Usage: install-deps.sh [run|test|fuzz|browser]   (default: test)
#   run      a C++ compiler, make, CMake, pkg-config, cpp-httplib and nlohmann-json (the live
#            server's HTTP and its requests' JSON), Z3 (korvane-prove's solver), and avr-gcc
#            with avr-libc and binutils-avr (the build compiles the AVR firmware's runtime for
#            every catalogue chip)
#   test     the same, GoogleTest, GTKWave (whose vcd2fst reads the simulator's waveforms),
#            Chromium, Node.js and npm (the pages' browser tests; npm installs their driver),
#            curl (the live server's HTTP tests) and simavr's library (the firmware's tests
#            run it on simulated chips)
#   fuzz     the same and clang with libFuzzer
#   browser  the same as test
# Run as a user who is not root, it uses sudo when that works without a password, and
# otherwise prints the command to run and stops.
set -euo pipefail

target=${1:-test}
missing=()
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v cmake >/dev/null || missing+=(cmake)
command -v pkg-config >/dev/null || missing+=(pkg-config)
[ -e /usr/include/httplib.h ] || missing+=(libcpp-httplib-dev)
[ -e /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -e /usr/include/z3++.h ] || missing+=(libz3-dev)
command -v avr-gcc >/dev/null || missing+=(gcc-avr)
command -v avr-objcopy >/dev/null || missing+=(binutils-avr)
[ -e /usr/lib/avr/include/avr/io.h ] || missing+=(avr-libc)
if [[ $target == test || $target == fuzz || $target == browser ]]; then
  [ -n "$(find /usr/lib /usr/share -name GTestConfig.cmake -print -quit 2>/dev/null)" ] ||
    missing+=(libgtest-dev)
  command -v vcd2fst >/dev/null || missing+=(gtkwave)
  [ -e /usr/include/simavr/sim_avr.h ] || missing+=(libsimavr-dev)
fi
if [[ $target == fuzz ]]; then
  command -v clang++ >/dev/null || missing+=(clang)
  [ -n "$(find /usr/lib -name 'libclang_rt.fuzzer-x86_64.a' -print -quit 2>/dev/null)" ] ||
    missing+=(libclang-rt-dev)
fi
if [[ $target == test || $target == browser ]]; then
  [ -x /usr/bin/chromium ] || missing+=(chromium)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  command -v curl >/dev/null || missing+=(curl)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update -q && apt-get install -y -q ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: missing ${missing[*]}; install them with:" >&2
  echo "  sudo sh -c '$command'" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q </dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null
