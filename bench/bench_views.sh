# The views of a program: the text diagram (--diagram) and the web page (--html) of programs
# of 10,000 and 100,000 rungs, each beside the listing alone (-o) of the same program; how
# their time grows with ten times the rungs; what a rung costs on the pages of 20,000 rungs
# (the compiler's, the simulator's and the live monitor's);
# a diagram of rungs of very different widths at --width 1000000; the size of
# examples/blink.ld's page; and korvane-sim's page of blink.ld run for 100,000 and 1,000,000
# scans.
# Sourced by run_bench.sh.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# views_program RUNGS: blink's five rungs and a rung of nested branches, over and over, each
# copy with names of its own, after blink's target section.
views_program() {
  sed -n '1,/^PROGRAM/p' "$src/../examples/blink.ld"
  awk -v rungs="$1" 'BEGIN {
    for (i = 0; i < rungs; i++) {
      k = int(i / 6); s = i % 6
      print "RUNG"
      if (s == 0) { print "    COMMENT copy " k " of the blink rungs"; print "    CONTACTS Xstart_" k " 0"; print "    CONTACTS Xstop_" k " 1"; print "    COIL Rrun_" k " 0 1 0" }
      if (s == 1) { print "    CONTACTS Rrun_" k " 0"; print "    CONTACTS Rblink_" k " 1"; print "    TON Ton_" k " 500000"; print "    COIL Rblink_" k " 0 0 0" }
      if (s == 2) { print "    CONTACTS Rrun_" k " 0"; print "    CONTACTS Rblink_" k " 0"; print "    COIL Ylamp_" k " 0 0 0" }
      if (s == 3) { print "    CONTACTS Rblink_" k " 0"; print "    OSR"; print "    CTC Cblinks_" k " 9" }
      if (s == 4) { print "    EQU Cblinks_" k " 9"; print "    SERIES"; print "        CONTACTS Rrun_" k " 0"; print "        TOF Tbuzz_" k " 2000000"; print "    END"; print "    COIL Ybuzzer_" k " 0 0 0" }
      if (s == 5) {
        print "    PARALLEL"; print "        SERIES"; print "            CONTACTS Xa_" k " 0"
        print "            PARALLEL"; print "                CONTACTS Xb_" k " 0"; print "                CONTACTS Xc_" k " 1"; print "            END"
        print "        END"; print "        CONTACTS Rrun_" k " 0"; print "    END"
        print "    PARALLEL"; print "        COIL Ya_" k " 0 0 0"; print "        MOVE Vcount_" k " " k; print "    END"
      }
      print "END"
    }
  }'
}

declare -A med_view peak_view

# bench_view LABEL PROGRAM OUTPUT ARGS...: median time and peak memory of one view.
bench_view() {
  local label=$1 program=$2 output=$3
  shift 3
  local program_tool=${view_tool:-$tool}
  timed "$output" "$program_tool" "$@" "$program" 2> "$scratch/views/stderr.txt"
  (( run_status == 0 )) || fail "$(basename "$program_tool") $* exited with $run_status: $(head -n1 "$scratch/views/stderr.txt")"
  runs_within "$run_us" "views:$label"
  local times=() peak=0 i
  for (( i = 0; i < n; i++ )); do
    timed "$output" "$program_tool" "$@" "$program" 2> /dev/null
    times+=("$run_us")
    (( run_kib > peak )) && peak=$run_kib
  done
  stats "${times[@]}"
  med_view[$label]=$stat_med
  peak_view[$label]=$peak
  echo "   $label: $(stat_text)  peak $(fmt_mib $(( peak * 1024 )))"
}

bench_views() {
  echo "== views: --diagram and --html"
  local dir=$scratch/views rungs
  rm -rf "$dir"
  mkdir -p "$dir"
  cd "$dir"
  for rungs in 10000 100000; do
    views_program "$rungs" > "p$rungs.ld"
    echo "   program of $rungs rungs: $(lines_of "p$rungs.ld") lines, $(size_of "p$rungs.ld") bytes"
    bench_view "listing-$rungs" "p$rungs.ld" "$dir/listing.out" -o "p$rungs.lst"
    bench_view "diagram-$rungs" "p$rungs.ld" "$dir/diagram.out" --diagram --width 100
    echo "      diagram $(size_of diagram.out) bytes, $(lines_of diagram.out) lines"
    bench_view "html-$rungs" "p$rungs.ld" "$dir/html.out" "--html=p$rungs.html"
    echo "      page $(size_of "p$rungs.html") bytes"
  done
  local view ratio
  for view in listing diagram html; do
    ratio=$(ratio_x100 "${med_view[$view-100000]}" "${med_view[$view-10000]}")
    judge "views:$view-linearity" test "$ratio" -le 1100
    echo "   $view: time(100,000 rungs)/time(10,000 rungs) = $(fmt_x100 "$ratio") (target <= 11): $verdict"
  done
  cp "$src/../examples/blink.ld" blink.ld
  bench_page_per_rung
  bench_wide_and_narrow
  "$tool" --html=blink.html blink.ld || fail "the page of blink.ld was not written"
  local page
  page=$(size_of blink.html)
  judge "views:blink-page-size" test "$page" -lt 102400
  echo "   page of examples/blink.ld: $page bytes (target < 100 KB): $verdict"
  bench_sim_page
  cd "$scratch"
}

# korvane-sim --html on blink.ld and its stimulus, run long: the page holds the run's changes
# only, so its size and time grow with the scans and no faster.
bench_sim_page() {
  local view_tool=$build/korvane-sim scans ratio size
  declare -A sim_size
  cp "$src/../examples/blink.stim" blink.stim
  for scans in 100000 1000000; do
    bench_view "sim-$scans" blink.stim "$dir/sim.out" --scans "$scans" "--html=sim$scans.html" blink.ld
    sim_size[$scans]=$(size_of "sim$scans.html")
    echo "      page ${sim_size[$scans]} bytes for $scans scans ($(( sim_size[$scans] * 100 / scans )) bytes per 100 scans)"
  done
  ratio=$(ratio_x100 "${med_view[sim-1000000]}" "${med_view[sim-100000]}")
  judge "views:sim-linearity" test "$ratio" -le 1100
  echo "   sim page: time(1,000,000 scans)/time(100,000 scans) = $(fmt_x100 "$ratio") (target <= 11): $verdict"
  size=$(ratio_x100 "${sim_size[1000000]}" "${sim_size[100000]}")
  judge "views:sim-size" test "$size" -le 1100
  echo "   sim page: size(1,000,000 scans)/size(100,000 scans) = $(fmt_x100 "$size") (target <= 11): $verdict"
}

# The page of 20,000 rungs, the compiler's, the simulator's and the live monitor's: its size,
# and what a rung costs in all and in its drawing alone (the Rungs section: the rungs'
# descriptions and the script that draws them), its cross-reference and its listing.
bench_page_per_rung() {
  local rungs=20000 size drawing per_rung view_tool
  views_program $rungs > "p$rungs.ld"
  bench_view "html-$rungs" "p$rungs.ld" "$dir/html.out" "--html=p$rungs.html"
  size=$(size_of "p$rungs.html")
  drawing=$(awk '/^<section id="rungs">$/ { on = 1 } /^<section id="xref">$/ { on = 0 } on' "p$rungs.html" | wc -c)
  per_rung=$(( drawing / rungs ))
  echo "      page $size bytes, $(( size / rungs )) bytes per rung; the drawing $drawing bytes, $per_rung per rung"
  local part part_size
  # A section and its data: the listing's goes ahead of the sections, as it is made first.
  for part in xref listing; do
    part_size=$(awk -v id="$part" '/^<section id="/ { on = ($0 == "<section id=\"" id "\">") }
      $0 ~ "^<script type=\"application/json\" id=\"" id "-data\">" { data = 1 }
      on || data { print } data && /<\/script>$/ { data = 0 }' "p$rungs.html" | wc -c)
    echo "      the $part $part_size bytes, $(( part_size / rungs )) per rung"
  done
  judge "views:page-per-rung" test $(( size / rungs )) -le 2048
  echo "   page of 20,000 rungs: $(( size / rungs )) bytes per rung (target <= 2048): $verdict"
  judge "views:drawing-per-rung" test "$per_rung" -le 2048
  echo "   drawing of a rung on the page: $per_rung bytes (target <= 2048): $verdict"
  view_tool=$build/korvane-sim
  bench_view_peaks "p$rungs.ld" "p$rungs.html"
  bench_view "sim-html-$rungs" "p$rungs.ld" "$dir/sim.out" --scans 10 "--html=s$rungs.html"
  size=$(size_of "s$rungs.html")
  judge "views:sim-page-per-rung" test $(( size / rungs )) -le 2048
  echo "   simulation page of 20,000 rungs: $size bytes, $(( size / rungs )) per rung (target <= 2048): $verdict"
  bench_live_page "p$rungs.ld" "$rungs"
}

# What the views add to the peak of the listing alone (-o) on PROGRAM ($1, whose page is $2),
# against the largest rung's drawing: its text in the diagram, its description on the page.
# Peaks are read in KiB and move by some pages from run to run: a difference within 256 KiB
# of the target counts as met, and is printed as measured. The page keeps the names for its
# cross-reference (what -o --xref costs too) and the table of the listing's pieces.
bench_view_peaks() {
  local program=$1 page=$2 view_tool=$tool largest_text largest_page added names
  echo "   peaks of the views beside -o alone:"
  bench_view "peak-o" "$program" "$dir/null.out" -o p.lst
  bench_view "peak-xref" "$program" "$dir/null.out" -o p.lst --xref=p.xref
  bench_view "peak-diagram" "$program" "$dir/null.out" -o p.lst --diagram=p.txt --width 100
  bench_view "peak-html" "$program" "$dir/null.out" -o p.lst --html=peak.html
  largest_text=$(awk '/^Rung [0-9]+/ { if (n > m) m = n; n = 0 } { n += length($0) + 1 } END { if (n > m) m = n; print m }' p.txt)
  largest_page=$(awk '/id="rungs-data">/ { on = 1; next } on && /<\/script>/ { on = 0 } on { if (length($0) > m) m = length($0) } END { print m + 0 }' "$page")
  added=$(( (peak_view[peak-diagram] - peak_view[peak-o]) * 1024 ))
  judge "views:diagram-peak" test "$added" -le $(( largest_text + 256 * 1024 ))
  echo "   peak(-o --diagram) - peak(-o) = $(( added / 1024 )) KiB (target <= the largest rung's text, $largest_text bytes): $verdict"
  added=$(( (peak_view[peak-html] - peak_view[peak-o]) * 1024 ))
  names=$(( (peak_view[peak-xref] - peak_view[peak-o]) * 1024 ))
  judge "views:html-peak" test "$added" -le $(( largest_page + 256 * 1024 ))
  echo "   peak(-o --html) - peak(-o) = $(( added / 1024 )) KiB (target <= the largest rung's description, $largest_page bytes): $verdict"
  echo "      of which the names and their cross-reference, as -o --xref holds them: $(( names / 1024 )) KiB;"
  echo "      the listing's table of pieces: $(awk '/"table":\[/ { print length($0) }' "$page") bytes on the page"
}

# The live monitor's page of PROGRAM ($1, of $2 rungs), as a browser receives it from
# korvane-sim --serve, which is then stopped with SIGINT.
bench_live_page() {
  local program=$1 rungs=$2 address size
  if ! command -v curl > /dev/null; then
    echo "   live page: not measured (curl is not installed)"
    return
  fi
  coproc live { exec "$build/korvane-sim" --serve "$program" 2> /dev/null; }
  local pid=$live_PID
  read -r -t 60 address <&"${live[0]}" || address=""
  if [[ $address != http://* ]]; then
    kill -INT "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    fail "korvane-sim --serve $program gave no address"
  fi
  curl -sS -o live.html "$address" || fail "the live page of $program could not be fetched"
  kill -INT "$pid"
  wait "$pid" || fail "korvane-sim --serve did not end with 0 on SIGINT"
  size=$(size_of live.html)
  judge "views:live-page-per-rung" test $(( size / rungs )) -le 2048
  echo "   live page of 20,000 rungs: $size bytes, $(( size / rungs )) per rung (target <= 2048): $verdict"
}

# One rung of 4,000 contacts and 20,000 rungs of two elements, drawn at --width 1000000: each
# rung is as wide as it needs, so the diagram and its memory follow the rungs themselves.
bench_wide_and_narrow() {
  {
    sed -n '1,/^PROGRAM/p' blink.ld
    awk 'BEGIN {
      print "RUNG"; for (i = 0; i < 4000; i++) print "    CONTACTS Xwide_" i " 0"; print "    COIL Ywide 0 0 0"; print "END"
      for (i = 0; i < 20000; i++) { print "RUNG"; print "    CONTACTS Xs_" i " 0"; print "    COIL Ys_" i " 0 0 0"; print "END" }
    }'
  } > wide.ld
  echo "   program of one 4,000-contact rung and 20,000 two-element rungs: $(size_of wide.ld) bytes"
  bench_view "diagram-wide" wide.ld "$dir/diagram.out" -w --diagram --width 1000000
  local size
  size=$(size_of diagram.out)
  echo "      diagram $size bytes, $(lines_of diagram.out) lines, longest $(awk '{ if (length($0) > m) m = length($0) } END { print m }' diagram.out) columns"
  judge "views:diagram-wide-size" test "$size" -le $(( 20 * $(size_of wide.ld) ))
  echo "   diagram of it: $size bytes (target <= 20 times the program): $verdict"
}
