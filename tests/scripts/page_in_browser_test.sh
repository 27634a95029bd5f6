#!/usr/bin/env bash
# The web page of examples/blink.ld, opened in headless Chromium: a script run by the browser
# measures every rung's SVG (present, drawn, inside the viewport at a laptop's width and a
# phone's) and reads the cross-reference, and writes what it found into the page, which the
# browser then prints (--dump-dom). The simulator's page of blink.ld run on blink.stim: a
# script moves its scan slider and reads the colour the browser gives the lamp's coil, and on
# a long run jumps back and forth and reads the watched values against the trace's. Also
# screenshots and a print to PDF on A4. Skipped (77) where Chromium is not installed.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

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

# A copy of page $1 with script $2 added at its end, where it runs once the page is laid out
# and the page's own script has run; what it reports goes into <pre id="browser-check">.
with_script() {
  grep -v -e '^</body>$' -e '^</html>$' "$1"
  echo "<script>"
  cat "$2"
  cat <<'END'
</script>
</body>
</html>
END
}

# What the script wrote into the page opened at file $1 with the window size $2.
browser_report() {
  run_browser --window-size="$2" --dump-dom "file://$work/$1" > dom.html
  sed -n '/<pre id="browser-check">/,/<\/pre>/p' dom.html | sed 's/<[^>]*>//g'
}

# Measures every rung's SVG, and the cross-reference's rows and where their links lead.
cat > measure.js <<'SCRIPT'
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
  const rows = document.querySelectorAll("#xref table.xref tbody tr");
  const targets = [...document.querySelectorAll("#xref td.lines a")].map(a => a.getAttribute("href"));
  out.push("xref rows " + rows.length + " lines " + targets.length + " leading nowhere " +
           targets.filter(href => !document.getElementById(href.slice(1))).length);
  const ylamp = document.getElementById("name-Ylamp");
  if (ylamp) out.push("xref Ylamp " + [...ylamp.cells].map(cell => cell.textContent).join("|"));
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = out.join("\n");
  document.body.append(pre);
})();
SCRIPT

# Each page at a laptop's width and at the narrowest a headless window takes (500 pixels).
for visit in blink:1280,900 blink:420,900 line:420,900; do
  program=${visit%%:*} size=${visit#*:}
  with_script $program.html measure.js > check.html
  rungs=$(grep -c '^RUNG$' $program.ld)
  report=$(browser_report check.html "$size")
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
# blink.ld names Xstart Xstop Ylamp Ybuzzer Rrun Rblink Ton Cblinks Tbuzz; every line of the
# cross-reference leads to a rung of the page.
check "the cross-reference has a row for each of the 9 names" grep -q '^xref rows 9 ' <<< "$blink_report"
check "every line of it leads to a rung on the page" grep -qE '^xref rows 9 lines [1-9][0-9]* leading nowhere 0$' <<< "$blink_report"
check "Ylamp: an output at PortB:#1, declared on line 10, read nowhere, written on line 30" \
  grep -qx 'xref Ylamp Ylamp|output|PortB:#1|10|-|30' <<< "$blink_report"


# The listing and the links the page's script builds. The listing, spelled out block by block,
# is the listing -o writes, byte for byte, also for comments holding markup, quotes, a
# backslash, runs of blanks, tabs and characters beyond ASCII; a rung's comment shows as its
# text. Following rung 2's "listing lines" link shows its block, numbered as the link says;
# following the cross-reference's line of Ylamp's coil shows rung 3.
cat > odd.ld <<'LD'
Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
IO LIST
    Xin at 4
    Yout at 15
END
PROGRAM
RUNG
    COMMENT </script><b>"quoted" \ back  two  blanks & été ‘x’ end
    CONTACTS Xin 0
    COIL Yout 0 0 0
END
RUNG
    COMMENT 	tab	and trailing   
    CONTACTS Yout 1
    COIL Rx 0 0 0
END
LD
cat > listing.js <<'SCRIPT'
(() => {
  const out = [];
  const bytes = Uint8Array.from(atob(expectedListing), c => c.charCodeAt(0));
  const expected = new TextDecoder().decode(bytes).split("\n");
  expected.pop();  // after the last line end
  const got = [];
  for (const block of document.querySelectorAll("#listing-text > span")) {
    const [numbers, text] = block.querySelectorAll(":scope > span");
    if (numbers.textContent !== "") got.push(...text.textContent.split("\n"));
  }
  const differs = expected.findIndex((line, i) => got[i] !== line);
  out.push(differs < 0 && got.length === expected.length ? "listing same " + got.length + " lines"
           : "listing differs at line " + (differs + 1) + ": " + JSON.stringify(got[differs]) + " for " +
             JSON.stringify(expected[differs]) + " (" + got.length + " of " + expected.length + " lines)");
  const comment = expected.find(line => line.includes("; COMMENT ")).split("; COMMENT ")[1];
  const shown = document.querySelector("#rung-1 .cmt");
  out.push("comment " + (shown && shown.textContent === comment ? "same" : "differs: " + (shown && shown.textContent)));
  const follow = link => {
    link.click();
    const target = document.querySelector(":target");
    return location.hash + " target " + (target ? target.id : "none");
  };
  const caption = document.querySelector("#rung-2 a.ll");
  if (caption) {
    const block = document.getElementById("listing-rung-2");
    const numbers = block.querySelector(".ln").textContent.split("\n");
    out.push("caption " + caption.textContent + " follows " + follow(caption) + " numbered " + numbers[0] +
             "-" + numbers[numbers.length - 1] + " first " +
             block.querySelector(":scope > span:last-child").textContent.split("\n")[0].trim());
    const back = block.querySelector("a.back");
    out.push("back " + back.textContent + " follows " + follow(back));
  }
  const ylamp = document.getElementById("name-Ylamp");
  if (ylamp) out.push("xref Ylamp written " + follow(ylamp.cells[5].querySelector("a")));
  // A box that several kinds share is named by its element's kind.
  const compare = document.querySelector("g.el.compare");
  if (compare) out.push("compare " + compare.id + " glyph " + compare.dataset.glyph + " box " + compare.querySelector("text.bx").textContent);
  // Before printing, every line gets an element of its own with its number, for wrapping.
  dispatchEvent(new Event("beforeprint"));
  const printed = [...document.querySelectorAll("#listing-text .pl")];
  const wrong = printed.findIndex((line, i) => line.dataset.n !== String(i + 1) || line.textContent !== expected[i]);
  out.push("printed " + printed.length + " lines, " + (wrong < 0 ? "each numbered" : "wrong at " + (wrong + 1)));
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = out.join("\n");
  document.body.append(pre);
})();
SCRIPT
for program in blink odd; do
  "$binary" -w -o $program.lst --html=$program.html $program.ld </dev/null >/dev/null 2>&1
  # The expected listing, in base64, goes in before the checking script.
  { echo "const expectedListing = \"$(base64 -w0 $program.lst)\";"; cat listing.js; } > listing-$program.js
  with_script $program.html listing-$program.js > listing-$program.html
  report=$(browser_report listing-$program.html 1280,900)
  echo "$report" | sed 's/^/   /'
  check "the listing on the page of $program.ld is the listing -o writes" \
    grep -qE "^listing same $(wc -l < $program.lst) lines$" <<< "$report"
  check "rung 1's comment on the page of $program.ld shows as its text" grep -qx 'comment same' <<< "$report"
  check "before printing, each line of the listing stands on its own with its number: $program.ld" \
    grep -qx "printed $(wc -l < $program.lst) lines, each numbered" <<< "$report"
  [[ $program == blink ]] && listing_report=$report
done
check "rung 2's link leads to its listing block, numbered as the link says" \
  grep -qx 'caption listing lines 20–43 follows #listing-rung-2 target listing-rung-2 numbered 20-43 first ; = RUNG =' <<< "$listing_report"
check "blink's EQU (rung 5) is a compare box named equ" grep -qx 'compare r5e0 glyph equ box EQU' <<< "$listing_report"
check "the block leads back to rung 2" grep -qx 'back ↑ rung 2 follows #rung-2 target rung-2' <<< "$listing_report"
check "Ylamp's written line 30 leads to rung 3, which holds it" \
  grep -qx 'xref Ylamp written #rung-3 target rung-3' <<< "$listing_report"

# Opened at the address of a listing block, which the script makes while the page is read, the
# page shows that block at the top, below the bar of links.
cat > at-block.js <<'SCRIPT'
addEventListener("load", () => setTimeout(() => {
  const block = document.getElementById("listing-rung-4"), target = document.querySelector(":target");
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = "target " + (target ? target.id : "none") + " top " + Math.round(block.getBoundingClientRect().top);
  document.body.append(pre);
}, 500));
SCRIPT
with_script blink.html at-block.js > at-block.html
run_browser --virtual-time-budget=3000 --window-size=1280,900 --dump-dom "file://$work/at-block.html#listing-rung-4" > dom.html
report=$(sed -n '/<pre id="browser-check">/,/<\/pre>/p' dom.html | sed 's/<[^>]*>//g')
echo "   $report"
check "opened at #listing-rung-4, the page shows that block under the bar of links" \
  grep -qE '^target listing-rung-4 top (4[0-9]|5[0-9])$' <<< "$report"

run_browser --window-size=1280,900 --screenshot="$work/page.png" "file://$work/blink.html" > /dev/null
check "a screenshot is taken" test "$(head -c 8 page.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a

# The run on the page: blink's lamp is on for the one scan 50 (0.50 s) and off at 49 and 51.
cp "$source_dir/examples/blink.stim" blink.stim
"$sim" --html=sim.html blink.ld blink.stim </dev/null >out.txt 2>err.txt
check "korvane-sim writes the page of its run (exit 0)" test $? -eq 0
check "and says nothing on standard error" test ! -s err.txt
size=$(wc -c < sim.html)
check "the page of the run of blink.ld is under 100 KB ($size bytes)" test "$size" -lt 102400
# Moves the slider as a user does (its value, then an input event) and reads, at each scan,
# the stroke the browser computes for the lamp coil's symbol, its classes, and the watched value.
cat > slide.js <<'SCRIPT'
(() => {
  const out = [];
  const slider = document.getElementById("sim-slider");
  const coil = document.querySelector('g.el.coil[data-name="Ylamp"]');
  const cell = [...document.querySelectorAll("#simulation tr")].find(row => row.cells[0].textContent === "Ylamp");
  out.push("slider " + (slider ? slider.min + ".." + slider.max : "none") + " coil " + (coil ? coil.id : "none"));
  for (const scan of [49, 50, 51, 50]) {
    slider.value = scan;
    slider.dispatchEvent(new Event("input"));
    out.push(["scan", scan, "stroke", getComputedStyle(coil.querySelector(".s")).stroke.replace(/ /g, ""),
              "class", coil.getAttribute("class").replace(/ /g, "."), "watched", cell.cells[1].textContent,
              "shown", document.getElementById("sim-scan").textContent].join(" "));
  }
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = out.join("\n");
  document.body.append(pre);
})();
SCRIPT
with_script sim.html slide.js > slide.html
report=$(browser_report slide.html 1280,900)
echo "$report" | sed 's/^/   /'
check "the page has a slider over scans 0..826 and the lamp's coil (rung 3)" \
  grep -qx 'slider 0..826 coil r3e2' <<< "$report"
off=$(awk '$2 == 49 { print $4 }' <<< "$report")
on=$(awk '$2 == 50 { print $4; exit }' <<< "$report")
check "moving the slider from scan 49 to 50 changes the coil's colour ($off to $on)" \
  test -n "$off" -a -n "$on" -a "$off" != "$on"
check "at scan 50 the coil carries power and its bit is set; Ylamp shows 1" \
  grep -qx "scan 50 stroke $on class el.coil.on.set watched 1 shown 50" <<< "$report"
check "at scans 49 and 51 it does not; Ylamp shows 0" \
  test "$(grep -cx "scan 49 stroke $off class el.coil watched 0 shown 49\|scan 51 stroke $off class el.coil watched 0 shown 51" <<< "$report")" -eq 2

# A long run (1,192 scans that change something, so the script keeps many points to seek
# from): the slider jumps back and forth, and at every scan it shows the watched values that
# korvane-sim's trace prints for it.
watch=Ylamp,Rblink,Ybuzzer,Cblinks
"$sim" --html=long.html --scans 20000 --watch $watch blink.ld blink.stim </dev/null >/dev/null 2>err.txt
check "korvane-sim writes the page of a run of 20,000 scans (exit 0)" test $? -eq 0
"$sim" --trace all --scans 20000 --watch $watch blink.ld blink.stim </dev/null >trace.txt 2>>err.txt
cat > seek.js <<'SCRIPT'
(() => {
  const out = [];
  const slider = document.getElementById("sim-slider");
  const rows = [...document.querySelectorAll("#simulation tr")].filter(row => row.cells[1] && row.cells[1].dataset.signal);
  for (const scan of [19999, 0, 12322, 12321, 466, 470, 3391, 3390, 52, 7777, 7776, 12010, 1, 9999]) {
    slider.value = scan;
    slider.dispatchEvent(new Event("input"));
    out.push(["scan", scan, ...rows.map(row => row.cells[1].textContent)].join(" "));
  }
  const pre = document.createElement("pre");
  pre.id = "browser-check";
  pre.textContent = out.join("\n");
  document.body.append(pre);
})();
SCRIPT
with_script long.html seek.js > seek.html
browser_report seek.html 1280,900 | grep '^scan' > seen.txt
awk 'NR == FNR { want[$2] = 1; next } FNR > 1 && ($1 in want) { print "scan", $1, $3, $4, $5, $6 }' seen.txt trace.txt > traced.txt
check "seeking over the long run shows at 14 scans what the trace prints there" \
  eval '[[ $(wc -l < seen.txt) -eq 14 ]] && diff <(sort -u seen.txt) <(sort -u traced.txt)'
run_browser --window-size=1280,900 --screenshot="$work/sim.png" "file://$work/sim.html#scan=50" > /dev/null
check "a screenshot of the run is taken" test "$(head -c 8 sim.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a

# Printed, the page comes out on A4 pages (595 by 842 points).
run_browser --no-pdf-header-footer --print-to-pdf="$work/page.pdf" "file://$work/blink.html" > /dev/null
check "the page prints to a PDF" test "$(head -c 4 page.pdf)" = "%PDF"
check "on A4 paper" grep -aqE '/MediaBox \[0 0 59[45]\.[0-9]+ 84[12]\.[0-9]+\]' page.pdf
finish
