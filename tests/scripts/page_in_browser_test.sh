#!/usr/bin/env bash
# The web page of examples/blink.ld, opened in headless Chromium: a script run by the browser
# measures every rung's SVG (present, drawn, inside the viewport at a laptop's width and a
# phone's) and writes what it found into the page, which the browser then prints (--dump-dom).
# Also a screenshot and a print to PDF on A4. Skipped (77) where Chromium is not installed.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"

browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $browser ]]; then
  echo "skipped: Chromium is not installed (tools/install-deps.sh browser installs Debian's package)"
  exit 77
fi
cp "$source_dir/examples/blink.ld" blink.ld
# A rung too wide for a phone, from the diagram goldens: its page must shrink it to fit.
cp "$source_dir/tests/golden/diagram_cut_by_width/input/line.ld" line.ld
for program in blink line; do
  # -w: line.ld's made-up inputs are warned about (no coil sets them); the page is the point.
  "$binary" -w --html=$program.html $program.ld </dev/null >out.txt 2>err.txt
  check "the page of $program.ld is written (exit 0)" test $? -eq 0
  check "nothing on standard output or error" test ! -s out.txt -a ! -s err.txt
done
size=$(wc -c < blink.html)
check "the page of blink.ld is under 100 KB ($size bytes)" test "$size" -lt 102400

# The flags that keep Chromium off the network and out of the machine's profile.
run_browser() {
  rm -rf profile
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars "$@" 2>>browser.log
}

# The measuring script, added at the end of a copy of the page: it runs once the page is laid out.
measure() {
  grep -v -e '^</body>$' -e '^</html>$' "$1"
  cat <<'SCRIPT'
<script>
(() => {
  const width = document.documentElement.clientWidth;
  const out = ["viewport " + width];
  for (const figure of document.querySelectorAll("figure.rung")) {
    const svgs = figure.querySelectorAll("svg.ladder");
    if (svgs.length === 0) out.push(figure.id + " no-svg");
    for (const svg of svgs) {
      const box = svg.getBoundingClientRect();
      const drawn = svg.querySelectorAll("path, rect").length;
      const names = [...svg.querySelectorAll("text.nm")].map(t => t.textContent).join(",");
      out.push([figure.id, "left", Math.floor(box.left), "right", Math.ceil(box.right), "width",
                Math.round(box.width), "height", Math.round(box.height), "drawn", drawn, "names", names].join(" "));
    }
  }
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = out.join("\n");
  document.body.append(pre);
})();
</script>
</body>
</html>
SCRIPT
}

# Each page at a laptop's width and at the narrowest a headless window takes (500 pixels).
for visit in blink:1280,900 blink:420,900 line:420,900; do
  program=${visit%%:*} size=${visit#*:}
  measure $program.html > check.html
  rungs=$(grep -c '^RUNG$' $program.ld)
  run_browser --window-size="$size" --dump-dom "file://$work/check.html" > dom.html
  report=$(sed -n '/<pre id="browser-check">/,/<\/pre>/p' dom.html | sed 's/<[^>]*>//g')
  echo "$report" | sed 's/^/   /'
  [[ $program == blink ]] && blink_report=$report
  viewport=$(echo "$report" | awk '$1 == "viewport" { print $2 }')
  at="$program.ld at $size"
  check "the browser measured the page of $at (viewport ${viewport:-none})" test -n "$viewport"
  figures=$(echo "$report" | awk '$1 ~ /^rung-/ { print $1 }' | sort -u | wc -l)
  check "every one of the $rungs rungs has its SVG: $at" test "$figures" -eq "$rungs"
  check "no rung without an SVG: $at" test -z "$(echo "$report" | grep no-svg)"
  bad=$(echo "$report" | awk -v vw="${viewport:-0}" '$1 ~ /^rung-/ &&
          ($3 < 0 || $5 > vw || $7 <= 0 || $9 <= 0 || $11 <= 0 || $13 == "") { print $1 }')
  check "every SVG is drawn, named and inside the viewport: $at${bad:+ (not: $bad)}" test -z "$bad"
done
check "rung 1 shows its names as text" grep -q 'rung-1 .* names Xstart,Xstop,Rrun$' <<< "$blink_report"

run_browser --window-size=1280,900 --screenshot="$work/page.png" "file://$work/blink.html" > /dev/null
check "a screenshot is taken" test "$(head -c 8 page.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a

# Printed, the page comes out on A4 pages (595 by 842 points).
run_browser --no-pdf-header-footer --print-to-pdf="$work/page.pdf" "file://$work/blink.html" > /dev/null
check "the page prints to a PDF" test "$(head -c 4 page.pdf)" = "%PDF"
check "on A4 paper" grep -aqE '/MediaBox \[0 0 59[45]\.[0-9]+ 84[12]\.[0-9]+\]' page.pdf
finish
