#!/usr/bin/env bash
# The real programs on a byte-code image: korvane-compile writes it, korvane-sim runs it with the
# program's stimulus and prints the same table as for the program, a damaged image is refused
# with a reason (exit 1), and --html on an image is a usage error.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"
examples="$(dirname "$0")/../../examples"

for name in blink seal_in; do
  cp "$examples/$name.ld" "$examples/$name.stim" .
  timeout 60 "$binary" --image="$name.kbc" -o "$name.lst" "$name.ld" </dev/null
  check "$name: the image is written" test -s "$name.kbc"
  timeout 60 "$sim" "$name.ld" "$name.stim" >program.out 2>program.err </dev/null
  program_rc=$?
  # An image names no elements, so it cannot tell which variables count: it watches the
  # program's default columns, counters included, by name.
  watched=$(head -n 1 program.out | awk '{ for (i = 3; i <= NF; i++) printf "%s%s", (i > 3 ? "," : ""), $i }')
  timeout 60 "$sim" --watch "$watched" "$name.kbc" "$name.stim" >image.out 2>image.err </dev/null
  image_rc=$?
  check "$name: the program's expectations hold" test "$program_rc" -eq 0
  check "$name: the image's run ends as the program's" test "$image_rc" -eq "$program_rc"
  check "$name: the image's table is the program's, byte for byte" cmp -s program.out image.out
done

# The jump of blink's fourth instruction moved far past the end of the code.
cp blink.kbc damaged.kbc
printf '\xff\xff' | dd of=damaged.kbc bs=1 seek=$((32 + 3 * 3 + 1)) conv=notrunc status=none
timeout 60 "$sim" damaged.kbc blink.stim >damaged.out 2>damaged.err </dev/null
rc=$?
check "a damaged image ends with 1" test "$rc" -eq 1
check "and says why" grep -q "korvane-sim: error: damaged.kbc: not a usable image: operand out of range" damaged.err
check "and prints no table" test ! -s damaged.out

timeout 60 "$sim" --html=page.html blink.kbc >html.out 2>html.err </dev/null
check "--html on an image is a usage error" test $? -eq 2
check "that says an image holds no program" grep -q "an image holds none" html.err
finish
