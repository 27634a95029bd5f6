#!/usr/bin/env bash
# Compiler mode's outputs under other names and on special files, all made in this test's own
# scratch folder: an output that is an input or another output under any spelling is refused
# and nothing is written for that input; a symlink is written through and stays; a FIFO, a
# device and a descriptor are written into, never replaced; a replaced file keeps its
# permission bits; a long name works.
source "$(dirname "$0")/lib.sh"

program() {
  printf 'Korvane0.1\r\nMICRO=Atmel AVR ATmega8 28-PDIP\r\nIO LIST\r\n    Xa at 2\r\n'
  printf '    Yb at 14\r\nEND\r\nPROGRAM\r\nRUNG\r\n    CONTACTS Xa 0\r\n    COIL Yb 0 0 0\r\nEND\r\n'
}
mkdir ref && program > ref/a.ld
(cd ref && timeout 60 "$binary" -o a.lst --ld2 a.ld </dev/null)
check "reference run ends with 0" test $? -eq 0
ref=$work/ref

# Every case runs in a fresh folder holding a.ld; `run ARGS...` leaves rc, run.out, run.err.
fresh() {
  cd "$work" && rm -rf case && mkdir case && cd case && cp "$ref/a.ld" a.ld
}
run() {
  timeout 60 "$binary" "$@" </dev/null >run.out 2>run.err
  rc=$?
}
# Digests of every file and link in the case folder, to show that nothing changed.
state() { find . -path ./run.out -prune -o -path ./run.err -prune -o -print0 | LC_ALL=C sort -z |
  xargs -0 stat -c '%n %F %a %s' | while read -r name rest; do
    if [[ -f $name && ! -L $name ]]; then echo "$name $rest $(md5sum <"$name")"; else echo "$name $rest"; fi
  done; }
no_temps() { [[ -z $(find "$work/case" -name 'korvane-tmp-*') ]]; }
said() { grep -qxF -- "$1" run.err; }
# refused CASE MESSAGE ARGS...: exit 1, the message, nothing written or changed.
refused() {
  local name=$1 message=$2 before
  shift 2
  before=$(state)
  run "$@"
  check "$name: exit code 1 (got $rc)" test "$rc" -eq 1
  check "$name: says \"$message\"" said "korvane-compile: error: $message; nothing written for it"
  check "$name: nothing written or changed" test "$before" == "$(state)"
}

fresh
mkdir proj && cp "$ref/a.ld2" proj/m.ld2 && cp "$ref/a.ld" proj/m.ld && ln -s proj out
refused "folder link, -d" "proj/m.ld2: output out/m.ld2 would overwrite the input proj/m.ld2" \
  -d out proj/m.ld2
refused "folder link, -o" "proj/m.ld2: output out/m.ld2 would overwrite the input proj/m.ld2" \
  -o out/m.ld2 proj/m.ld2
before=$(cd proj && state)
run --ld2 out/m.ld proj/m.ld2 a.ld
check "folder link, --ld2 onto the next input: refused" \
  said "korvane-compile: error: out/m.ld: output out/m.ld2 would overwrite the input proj/m.ld2; nothing written for it"
check "folder link, --ld2 onto the input itself: refused" \
  said "korvane-compile: error: proj/m.ld2: output proj/m.ld2 would overwrite the input proj/m.ld2; nothing written for it"
check "folder link, --ld2: the other input goes on" eval 'cmp -s run.out "$ref/a.lst" && cmp -s a.ld2 "$ref/a.ld2"'
check "folder link, --ld2: exit code 1" test "$rc" -eq 1
check "folder link, --ld2: nothing written in the linked folder" test "$before" == "$(cd proj && state)"

fresh && mkdir dir
refused "dir/../a" "a.ld: output dir/../a.ld would overwrite the input a.ld" -o dir/../a.ld a.ld
refused "./a" "a.ld: output ./a.ld would overwrite the input a.ld" -o ./a.ld a.ld
ln a.ld hard.lst
refused "hard link" "a.ld: output hard.lst would overwrite the input a.ld" -o hard.lst a.ld
ln -s a.ld soft.lst
refused "link to the input" "a.ld: output soft.lst would overwrite the input a.ld" -o soft.lst a.ld
refused "-o = --ld2=" "a.ld: the listing o and the 2.0 file o are one file" -o o --ld2=o a.ld
refused "-o = the default --ld2 name" "a.ld: the listing a.ld2 and the 2.0 file a.ld2 are one file" \
  -o a.ld2 --ld2 a.ld

# Links to files: the file at the end is replaced, the link stays, no temporary anywhere.
fresh && mkdir keep && printf 'old\n' > keep/real.lst && printf 'old\n' > keep/real.ld2
ln -s keep/real.lst link.lst && ln -s keep/real.ld2 via.ld2 && ln -s via.ld2 chain.ld2
ln -s keep/new.lst dangling.lst
run -o link.lst --ld2=chain.ld2 a.ld
check "links to files: exit code 0" test "$rc" -eq 0
check "link to a file: the target holds the listing" cmp -s keep/real.lst "$ref/a.lst"
check "two links to a file: the target holds the 2.0 text" cmp -s keep/real.ld2 "$ref/a.ld2"
check "links to files: the links stay" \
  test "$(readlink link.lst) $(readlink via.ld2) $(readlink chain.ld2)" == "keep/real.lst keep/real.ld2 via.ld2"
run -o dangling.lst a.ld
check "dangling link: its target is created" cmp -s keep/new.lst "$ref/a.lst"
check "dangling link: the link stays" test "$(readlink dangling.lst)" == keep/new.lst
check "links: no temporary left" no_temps

# A FIFO with a reader gets the bytes and stays a FIFO.
fresh && mkfifo fifo
timeout 60 cat fifo > got &
reader=$!
run -o fifo a.ld
wait "$reader"
check "FIFO: exit code 0" test "$rc" -eq 0
check "FIFO: the reader got the listing" cmp -s got "$ref/a.lst"
check "FIFO: still a FIFO" test -p fifo

# A character device made here: one that takes everything, one that is always full. Where
# devices cannot be made, a link to the machine's own (as a normal user only, who could not
# replace them anyway).
fresh
if mknod null c 1 3 2>/dev/null && mknod full c 1 7 2>/dev/null; then
  where="made here"
elif ((EUID != 0)); then
  ln -s /dev/null null && ln -s /dev/full full
  where="linked to /dev"
fi
if [[ -n ${where:-} ]]; then
  before=$(state)
  run -o null --ld2=null a.ld
  check "device ($where): written to, exit code 0 (got $rc)" test "$rc" -eq 0
  run -o full a.ld
  check "full device ($where): exit code 1" test "$rc" -eq 1
  check "full device ($where): says so" said "korvane-compile: error: cannot write full: No space left on device"
  check "devices ($where): still what they were" test "$before" == "$(state)"
else
  echo "ok: devices: skipped, no device can be made here"
fi

# A descriptor named as a file: written through the descriptor, so an appended log stays.
fresh && printf 'earlier run\n' > log
run -o /proc/self/fd/9 a.ld 9>>log
check "descriptor: exit code 0" test "$rc" -eq 0
check "descriptor: appended after what the log held" \
  eval '{ echo "earlier run"; cat "$ref/a.lst"; } | cmp -s - log'
# The listing and the page into one FIFO, or one descriptor: the listing goes as it is made,
# so the page waits whole until it is done; the reader gets one after the other, never mixed
# (the program is long enough for each to be written in several pieces, which would mix if
# both went as they are made). The listing on a FIFO with the image made from it: both whole.
{ program; for ((i = 0; i < 10000; i++)); do printf 'RUNG\r\n    CONTACTS Xa 0\r\n    COIL R%d 0 0 0\r\nEND\r\n' "$i"; done; } > "$ref/big.ld"
(cd "$ref" && timeout 60 "$binary" -o big.lst --html=big.html --image=big.img big.ld </dev/null)
fresh && cp "$ref/big.ld" big.ld && mkfifo fifo
timeout 60 cat fifo > got &
reader=$!
run -o fifo --html=fifo big.ld
wait "$reader"
check "listing and page on one FIFO: exit code 0" test "$rc" -eq 0
check "listing and page on one FIFO: the listing, then the page" \
  eval 'cat "$ref/big.lst" "$ref/big.html" | cmp -s - got'
fresh && cp "$ref/big.ld" big.ld && printf 'earlier run\n' > log
run -o /proc/self/fd/9 --html=/proc/self/fd/9 big.ld 9>>log
check "listing and page on one descriptor: the listing, then the page" \
  eval '{ echo "earlier run"; cat "$ref/big.lst" "$ref/big.html"; } | cmp -s - log'
fresh && cp "$ref/big.ld" big.ld && mkfifo fifo
timeout 60 cat fifo > got &
reader=$!
run -o fifo --image=big.img big.ld
wait "$reader"
check "listing on a FIFO and the image: exit code 0" test "$rc" -eq 0
check "listing on a FIFO and the image: both whole" eval 'cmp -s got "$ref/big.lst" && cmp -s big.img "$ref/big.img"'

fresh
ln -s /proc/self/fd/1 stdout
timeout 60 "$binary" -o stdout a.ld </dev/null 2>run.err | cat > got
check "link to standard output (a pipe): the listing comes through" cmp -s got "$ref/a.lst"
check "link to standard output: the link stays" test "$(readlink stdout)" == /proc/self/fd/1

# Names as long as a folder allows.
fresh
long=$(printf 'n%.0s' {1..251})
run -o "$long.lst" --ld2="$long.ld2" a.ld
check "255-byte names: exit code 0 ($(head -c 200 run.err))" test "$rc" -eq 0
check "255-byte names: both written" eval 'cmp -s "$long.lst" "$ref/a.lst" && cmp -s "$long.ld2" "$ref/a.ld2"'

# Permission bits: kept when replaced; a new file follows the umask; a file the user may not
# write is refused as opening it would be.
fresh && printf 'old\n' > private.lst && chmod 600 private.lst
printf 'old\n' > readonly.lst && chmod 444 readonly.lst
run -o private.lst a.ld
check "0600 file: replaced" cmp -s private.lst "$ref/a.lst"
check "0600 file: still 0600" test "$(stat -c %a private.lst)" == 600
(umask 027 && run -o new.lst a.ld)
check "new file: 0666 less the umask" test "$(stat -c %a new.lst)" == 640
run -o readonly.lst a.ld
if [[ -w readonly.lst ]]; then  # root may write it
  check "0444 file (writable by root): replaced" cmp -s readonly.lst "$ref/a.lst"
  check "0444 file (writable by root): still 0444" test "$(stat -c %a readonly.lst)" == 444
else
  check "0444 file: refused" said "korvane-compile: error: cannot write readonly.lst: Permission denied"
  check "0444 file: untouched" eval '[[ $(cat readonly.lst) == old ]]'
fi
# The same as a normal user, when this test runs as root and can become one. The probe runs
# what the check runs, from where it runs it: a clone under a folder closed to other users
# (mode 700, as mktemp -d makes) lets nobody start neither the binary nor timeout on it.
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
chmod 755 "$work"
fresh && printf 'old\n' > readonly.lst && chmod 444 readonly.lst
chmod 777 . && chmod 644 a.ld
unable=""
if ((EUID != 0)); then
  unable="this test does not run as root, so it cannot become a normal user"
elif ! command -v setpriv >/dev/null; then
  unable="setpriv is not installed"
else
  as_nobody timeout 60 "$binary" --version </dev/null >/dev/null 2>probe.err
  probe_rc=$?
  ((probe_rc == 0)) || unable="the normal user cannot run $binary through timeout (exit $probe_rc: $(head -c 200 probe.err)); a folder above it may be closed to other users"
fi
if [[ -z $unable ]]; then
  as_nobody timeout 60 "$binary" -o readonly.lst a.ld </dev/null >run.out 2>run.err
  rc=$?
  check "0444 file as a normal user: exit code 1" test "$rc" -eq 1
  check "0444 file as a normal user: refused" \
    said "korvane-compile: error: cannot write readonly.lst: Permission denied"
  check "0444 file as a normal user: untouched" eval '[[ $(cat readonly.lst) == old ]]'
else
  echo "ok: 0444 file as a normal user: skipped: $unable"
fi
chmod 700 "$work"
check "no temporary left" no_temps
finish
