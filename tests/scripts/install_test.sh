#!/usr/bin/env bash
# `make install` puts the programs into $(DESTDIR)$(PREFIX)/bin and the documents under
# share/doc: the install line of the Makefile is run as `make install DESTDIR=... PREFIX=/usr`
# would run it, on the build that made the binary under test, and the installed binary runs.
source_dir=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib.sh"
build_dir=$(dirname "$binary")
stage="$work/stage"

# What `make install` would run, without building: its last command, with this build.
recipe=$(make -s -n -C "$source_dir" install DESTDIR="$stage" PREFIX=/usr | tail -n 1)
check "make install calls cmake --install with DESTDIR and PREFIX" \
  test "$recipe" = "DESTDIR=\"$stage\" cmake --install build/release --prefix \"/usr\""
DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr >install.log 2>&1
check "cmake --install succeeds" test $? -eq 0

installed="$stage/usr/bin/korvane-compile"
check "the binary is in bin/" test -x "$installed"
check "korvane-sim's live server beside korvane-sim" test -x "$stage/usr/bin/korvane-sim-serve"
check "formats.md is under share/doc" test -f "$stage/usr/share/doc/korvane-compile/formats.md"
check "nothing is installed outside the prefix" \
  test "$(cd "$stage" && find . -mindepth 1 -maxdepth 1)" = "./usr"

cp "$source_dir/examples/blink.ld" .
"$installed" --check --xref blink.ld >xref.txt 2>err.txt
check "the installed binary compiles the example" test $? -eq 0
check "and prints its cross-reference" grep -q '^Xstart  *input  *PortD:#2 ' xref.txt
check "its version" test "$("$installed" --version)" = "korvane-compile 1.0.0"
finish
