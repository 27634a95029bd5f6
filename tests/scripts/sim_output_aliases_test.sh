#!/usr/bin/env bash
# korvane-sim's outputs (--vcd, --html) are planned by what the files are, as korvane-compile's
# are: an output that is the program or the stimulus under any spelling, or that is the other
# output, is refused with exit 1 before anything is read or written; a link to a file that is
# no input is written through and stays.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

program() {
  printf 'Korvane0.1\r\nMICRO=Atmel AVR ATmega8 28-PDIP\r\nCYCLE=10000\r\nIO LIST\r\n    Xa at 2\r\n'
  printf '    Yb at 14\r\nEND\r\nPROGRAM\r\nRUNG\r\n    CONTACTS Xa 0\r\n    COIL Yb 0 0 0\r\nEND\r\n'
}
mkdir ref && program > ref/p.ld && printf '0 Xa=1\n1 expect Yb=1\n' > ref/p.stim
(cd ref && timeout 60 "$sim" --vcd p.vcd p.ld p.stim </dev/null >/dev/null)
check "reference run ends with 0" test $? -eq 0

fresh() {
  cd "$work" && rm -rf case && mkdir case && cd case && cp "$work/ref/p.ld" "$work/ref/p.stim" .
}
run() {
  timeout 60 "$sim" "$@" </dev/null >run.out 2>run.err
  rc=$?
}
# Every file and link of the case folder with its digest, to show that nothing changed.
state() { find . -path ./run.out -prune -o -path ./run.err -prune -o -print0 | LC_ALL=C sort -z |
  xargs -0 stat -c '%n %F %s' | while read -r name rest; do
    if [[ -f $name && ! -L $name ]]; then echo "$name $rest $(md5sum <"$name")"; else echo "$name $rest"; fi
  done; }
# refused CASE MESSAGE ARGS...: exit 1, the one message, nothing on standard output, nothing
# written or changed.
refused() {
  local name=$1 message=$2 before
  shift 2
  before=$(state)
  run "$@"
  check "$name: exit code 1 (got $rc)" test "$rc" -eq 1
  check "$name: says \"$message\" ($(head -c 300 run.err))" \
    test "$(cat run.err)" == "korvane-sim: error: $message; nothing written"
  check "$name: no trace printed" test ! -s run.out
  check "$name: nothing written or changed" test "$before" == "$(state)"
}

fresh && ln -s p.ld wave.vcd
refused "link to the program" "p.ld: output wave.vcd would overwrite the input p.ld" \
  --vcd wave.vcd p.ld p.stim
ln -s p.stim page.html
refused "link to the stimulus" "p.ld: output page.html would overwrite the input p.stim" \
  --html page.html p.ld p.stim
ln p.ld hard.vcd
refused "hard link to the program" "p.ld: output hard.vcd would overwrite the input p.ld" \
  --vcd hard.vcd p.ld
mkdir -p real/sub && cp p.ld real/prog.ld && ln -s real/sub lnk
refused "through a linked folder" \
  "real/prog.ld: output lnk/../prog.ld would overwrite the input real/prog.ld" \
  --vcd lnk/../prog.ld real/prog.ld
refused "two outputs that are one file" "p.ld: the waveform same.out and the page same.out are one file" \
  --vcd same.out --html same.out p.ld
ln -s w.out ln.out
refused "two outputs, one through a link" "p.ld: the waveform w.out and the page ./ln.out are one file" \
  --vcd w.out --html ./ln.out p.ld

# A link to a file that is no input: the file at its end gets the waveform, the link stays.
fresh && mkdir keep && printf 'old\n' > keep/real.vcd && ln -s keep/real.vcd wave.vcd
run --vcd wave.vcd p.ld p.stim
check "link to another file: exit code 0 (got $rc)" test "$rc" -eq 0
check "link to another file: the target holds the waveform" cmp -s keep/real.vcd "$work/ref/p.vcd"
check "link to another file: the link stays" test "$(readlink wave.vcd)" == keep/real.vcd
check "link to another file: the program is intact" cmp -s p.ld "$work/ref/p.ld"
finish
