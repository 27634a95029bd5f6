# Shared by the script tests: arguments, a scratch directory, checks that print what they
# check, and the states of the two output files. Source it with the test's "$@".
set -u
shopt -s nullglob

binary=$(realpath "$1")
genprog=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else fail "$1"; fi
}
finish() {
  if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
  exit 0
}

# Old content both outputs get before a run, so a replaced file shows.
plant_old_outputs() {
  printf 'old Test.ld\r\n' > Test.ld
  printf 'old blink.ld2\r\n' > blink.ld2
}
is_old() { [[ $(cat "$1") == "old $1"$'\r' ]]; }
no_temporaries() { local left=(korvane-tmp-*); ((${#left[@]} == 0)); }
# Each output is its old content or, byte for byte, the reference's ($1.ref).
old_or_complete() {
  local file
  for file in Test.ld blink.ld2; do
    is_old "$file" || cmp -s "$file" "$file.ref" || return 1
  done
}

# run_limited KIB ARGS...: the binary on ARGS under an address-space limit of KIB, standard
# error into err; sets rc and at. False when it could not even start: its libraries or its
# first thread's storage did not fit.
run_limited() {
  local kib=$1
  shift
  (ulimit -v "$kib" && exec timeout 300 "$binary" "$@" </dev/null >/dev/null 2>err)
  rc=$?
  at="limit $kib KiB"
  ! { ((rc == 127)) && grep -q -e 'error while loading shared libraries' -e 'cannot allocate TLS' -e '^out of memory$' err; }
}
